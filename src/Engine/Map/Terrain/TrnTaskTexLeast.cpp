// TrnTaskTexLeast: the texturing's steps of the Texture and Light tasks as far as the scheduler needs them: costs charged, a grey material installed.
// LEAST STAND-IN: the texturing (shadow masks, light maps, tile blending,
// chunk materials) replaces this file; until then every phase charges its
// cost and moves on, and the last one installs the chunk material
// (TrnTexMat.h) without textures.
#include "Engine/Map/Terrain/TrnUpdate.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnTexMat.h"

#define LEVELS              4
#define COST_SHADOW         300
#define COST_STEP_CAP       1000
#define COST_BLEND_STEP     1000
#define COST_MIPS           265
#define COST_FINISH_HIGH    500
#define STEP_ENCODE         0x10000u
#define TILE_ROWS           32

static const i64      s_rowStepCost[LEVELS] = { 1500, 1300, 210, 125 };
static const i64      s_encodeCost[LEVELS]  = { 1000, 601, 151, 38 };
static const unsigned s_rowSteps[LEVELS]    = { 2, 1, 1, 1 };
static const unsigned s_blendRows[LEVELS]   = { 1, 4, 16, 32 };
static const i64      s_finishLoCost[LEVELS] = { 1300, 900, 90, 50 };

static inline i64 Capped (i64 cost) {
    return cost < COST_STEP_CAP ? cost : COST_STEP_CAP;
}

static inline bool Afford (i64 * allowance, i64 cost) {
    if (*allowance < cost)
        return false;
    *allowance -= cost;
    return true;
}

static TrnTask * Task (TrnTerrain * terrain) {
    TrnTask * task = TrnTaskHead(&terrain->taskMgr, TASK_TEXTURE);
    ASSERT_TEXT(task, "task");
    return task;
}

static TrnChunk * TaskChunk (TrnTerrain * terrain, const TrnTask * task) {
    TrnChunk * chunk = TrnChunkGet(&terrain->chunkMgr, Coord2u{ task->x, task->y });
    ASSERT_TEXT(chunk, "chunk");
    return chunk;
}

static unsigned Level (const TrnChunk * chunk) {
    const i32 level = chunk->textureLevel;
    return level < 0 ? 0u : level >= LEVELS ? LEVELS - 1u : (unsigned)level;
}

bool TrnTexStepShadow (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnTask * task = Task(terrain);
    if (!Afford(allowance, COST_SHADOW))
        return false;
    task->phase = 2;
    task->step  = 0;
    return true;
}

bool TrnTexStepLight (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnTask *      task  = Task(terrain);
    TrnChunk *     chunk = TaskChunk(terrain, task);
    const unsigned level = Level(chunk);
    if (task->step < STEP_ENCODE) {
        if (!Afford(allowance, Capped(s_rowStepCost[level])))
            return false;
        ++task->step;
        if (task->step >= s_rowSteps[level])
            task->step = STEP_ENCODE;
        return true;
    }
    if (task->step > 0x1FFFFu)
        FATAL("No valid case for switch variable 'task->step'");
    if (!Afford(allowance, s_encodeCost[level]))
        return false;
    task->step  = 0;
    task->phase = chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL) ? 5 : 3;
    return true;
}

bool TrnTexStepBlendLo (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnTask *      task   = Task(terrain);
    TrnChunk *     chunk  = TaskChunk(terrain, task);
    const unsigned offset = task->step >> 16, row = task->step & 0xFFFFu;
    unsigned       level  = Level(chunk) + offset;
    if (level >= LEVELS)
        level = LEVELS - 1;
    if (!Afford(allowance, COST_BLEND_STEP))
        return false;
    const unsigned rows = s_blendRows[level];
    if (row + rows < TILE_ROWS)
        task->step = (row + rows) | offset << 16;
    else if (level == LEVELS - 1) {
        task->step  = 0;
        task->phase = 4;
    }
    else
        task->step = (offset + 1) << 16;
    return true;
}

bool TrnTexStepBlendLoMips (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnTask * task = Task(terrain);
    if (!Afford(allowance, COST_MIPS))
        return false;
    task->phase = 5;
    return true;
}

static void Install (TrnChunk * chunk, HGrMaterial mat) {
    TrnChunkSetMaterial(chunk, mat);
    HandleCloseSafe(mat);
}

bool TrnTexStepFinishHi (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnChunk * chunk = TaskChunk(terrain, Task(terrain));
    if (!Afford(allowance, COST_FINISH_HIGH))
        return false;
    Install(chunk, TrnTexMaterialChunkHi(state, terrain, chunk, nullptr));
    return true;
}

bool TrnTexStepFinishLo (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnChunk * chunk = TaskChunk(terrain, Task(terrain));
    if (!Afford(allowance, Capped(s_finishLoCost[Level(chunk)])))
        return false;
    Install(chunk, TrnTexMaterialChunkLo(state, terrain, chunk, nullptr, nullptr));
    return true;
}

void TrnTexReleaseImages (TrnTexState * state) {
    ASSERT(state);
    TrnTexLightRelease(state);
}
