// TrnTexTask: the texture task's own steps: the shadow and light phases of a chunk's light map, and the last phase that hands textures and material to the chunk.
#include "Engine/Map/Terrain/TrnUpdate.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"
#include "Engine/Map/Terrain/TrnTexMat.h"
#include "Engine/Map/Terrain/TrnTile.h"

#define PHASE_LIGHT         2
#define COST_FINISH_HIGH    500
#define LIGHT_MAP_SIDE      256u
#define LIGHT_MAP_LEVELS    9u
#define CHUNK_TEXTURE_SIDE  1024u
#define CHUNK_TEXTURE_LEVELS 11u
// The distant chunk's texture keeps its top level at every texture detail.
#define CHUNK_TEXTURE_FLAGS (GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FULL_DETAIL)

// What installing a distant chunk's textures costs, by its texture level.
static const u32 s_finishLoCost[TILE_LEVELS] = { 1300, 900, 90, 50 };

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

// The level phase 0 fixed for the task.
static unsigned Level (const TrnChunk * chunk) {
    ASSERT_TEXT(chunk->textureLevel >= 0 && chunk->textureLevel < TILE_LEVELS, "level < TILE_LEVELS");
    return (unsigned)chunk->textureLevel;
}

static inline bool Afford (i64 * allowance, i64 cost) {
    ASSERT(allowance);
    if (*allowance < cost)
        return false;
    *allowance -= cost;
    return true;
}

//============================================================================
// Phases 1 and 2: the light map
//============================================================================
bool TrnTexStepShadow (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnTask * task = Task(terrain);
    TaskChunk(terrain, task);
    if (!Afford(allowance, TRN_TEX_SHADOW_COST))
        return false;
    // A damaged record leaves the chunk lit, unshadowed (logged).
    TrnTexLightShadowMask(state, terrain, Coord2u{ task->x, task->y });
    task->phase = PHASE_LIGHT;
    task->step  = 0;
    return true;
}

bool TrnTexStepLight (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnTask *      task  = Task(terrain);
    TrnChunk *     chunk = TaskChunk(terrain, task);
    const unsigned level = Level(chunk);
    if (task->step < TRN_TEX_STEP_ENCODE) {
        if (!Afford(allowance, TrnTexLightRowCost(level)))
            return false;
        task->step = TrnTexStepLightRows(state, terrain, Coord2u{ task->x, task->y }, level, task->step);
        return true;
    }
    if (task->step > 0x1FFFFu)
        FATAL("No valid case for switch variable 'task->step'");
    if (!Afford(allowance, TrnTexLightEncodeCost(level)))
        return false;
    TrnTexStepLightEncode(state, level);
    task->step  = 0;
    // A near chunk draws the tile atlas: it has no texture of its own to compose.
    task->phase = chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL) ? TRN_TEX_PHASE_FINISH : TRN_TEX_PHASE_BLEND_LO;
    return true;
}

//============================================================================
// Phase 5: the chunk takes its textures and material
//============================================================================
// The pending light map as a texture of the chunk's level; the image is the texture's now.
static HGrTexture TakeLightMap (TrnTexState * state, unsigned level) {
    ASSERT_TEXT(state->m_lightMap, "m_lightMap");
    const u32  side    = LIGHT_MAP_SIDE >> level;
    HGrTexture texture = GrTextureCreate(state->m_lightMap, GR_FORMAT_DXT5, Coord2u{ side, side },
                                         LIGHT_MAP_LEVELS - level, GR_TEXTURE_TRANSFER_OWNERSHIP);
    state->m_lightMap  = nullptr;
    return texture;
}

static void Install (TrnChunk * chunk, HGrTexture lightMap, HGrMaterial material) {
    TrnChunkSetLightMap(chunk, lightMap);
    TrnChunkSetMaterial(chunk, material);
    HandleCloseSafe(material);
    HandleCloseSafe(lightMap);
}

bool TrnTexStepFinishHi (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnChunk *     chunk = TaskChunk(terrain, Task(terrain));
    const unsigned level = Level(chunk);
    if (!Afford(allowance, COST_FINISH_HIGH))
        return false;
    ASSERT_TEXT(level == 0, "level == 0");
    HGrTexture  lightMap = TakeLightMap(state, level);
    HGrMaterial material = TrnTexMaterialChunkHi(state, terrain, chunk, lightMap);
    Install(chunk, lightMap, material);
    return true;
}

bool TrnTexStepFinishLo (TrnTexState * state, TrnTerrain * terrain, i64 * allowance) {
    TrnChunk *     chunk = TaskChunk(terrain, Task(terrain));
    const unsigned level = Level(chunk);
    const u32      cost  = s_finishLoCost[level] < TRN_TEX_STEP_COST_CAP ? s_finishLoCost[level] : TRN_TEX_STEP_COST_CAP;
    if (!Afford(allowance, cost))
        return false;
    ASSERT_TEXT(state->m_loResBuffer, "m_loResBuffer");
    const u32  side         = CHUNK_TEXTURE_SIDE >> level;
    HGrTexture chunkTexture = GrTextureCreate(state->m_loResBuffer, GR_FORMAT_DXT1, Coord2u{ side, side },
                                              CHUNK_TEXTURE_LEVELS - level, CHUNK_TEXTURE_FLAGS);
    state->m_loResBuffer    = nullptr;
    HGrTexture  lightMap    = TakeLightMap(state, level);
    HGrMaterial material    = TrnTexMaterialChunkLo(state, terrain, chunk, chunkTexture, lightMap);
    Install(chunk, lightMap, material);
    HandleCloseSafe(chunkTexture);
    return true;
}
