// TrnTaskRun: the terrain's processing loop: tasks dispatched under the frame's allowance, generations installed together.
#include "Engine/Map/Terrain/TrnUpdate.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnStitch.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"

// Costs in work units.
#define COST_VERTICES           120
#define COST_VERTICES_HIGH      1000
#define COST_GEOSET             100
#define COST_GEOSET_HIGH        130
#define COST_GEOSET_HEIGHTS     970
#define COST_GEOSET_BOTH        1000
#define COST_PREDECIMATE        45
#define COST_SPLIT              5
#define COST_LIGHT              1000
#define COST_CAP                1000

#define LOD_GEOSET_FVF          261
#define HIGH_GEOSET_FVF         3845
#define HIGH_GEOSET_FLAGS       (GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES)

// The flush's allowance whatever the terrain's budget.
#define NO_LIMIT_BUDGET         5000000u

static_assert(LOD_GEOSET_FVF == TRN_FVF_LOD && HIGH_GEOSET_FVF == TRN_FVF_HIGH_DETAIL, "geoset vertex formats");

static TrnChunk * TaskChunk (TrnTerrain * terrain, const TrnTask * task) {
    return TrnChunkGet(&terrain->chunkMgr, Coord2u{ task->x, task->y });
}

static inline bool Afford (i64 * allowance, i64 cost) {
    if (*allowance < cost)
        return false;
    *allowance -= cost;
    return true;
}

void TrnUpdateInstallAdd (TrnTerrain * terrain, TrnChunk * chunk) {
    if (!ChunkIsBuilt(chunk) || chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL))
        return;
    chunk->flags |= CHUNK_FLAG_AWAITING_INSTALL;
    *terrain->update.installList.PushSlot() = TrnChunkCoord{ chunk->coord.x, chunk->coord.y };
}

static void InstallAll (TrnTerrain * terrain) {
    TArray<TrnChunkCoord> & list = terrain->update.installList;
    for (unsigned i = 0; i < list.Count(); ++i) {
        TrnChunk * chunk = TrnChunkGet(&terrain->chunkMgr, Coord2u{ list[i].x, list[i].y });
        ASSERT_TEXT(chunk && ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL),
                    "ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)");
        TrnChunkInstall(chunk, terrain);
    }
    list.SetCount(0);
}

static void ModelAdd (TrnTerrain * terrain, TrnChunk * chunk) {
    if (chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING))
        return;
    chunk->flags |= CHUNK_FLAG_AWAITING_MODELING;
    *terrain->update.modelList.PushSlot() = TrnChunkCoord{ chunk->coord.x, chunk->coord.y };
}

//============================================================================
// Build
//============================================================================
static void BuildChunkFirst (TrnTerrain * terrain, TrnChunk * chunk, const Coord2u & coord) {
    TrnChunkSetOrigin(chunk, coord, terrain->mapRect);
    TrnChunkLinkNeighbours(terrain, terrain->chunks, coord);
    const unsigned x = CHUNK_SIZE * coord.x, y = CHUNK_SIZE * coord.y;
    const float    corners[4] = {
        TrnMapHeight(&terrain->mapMgr, x, y),
        TrnMapHeight(&terrain->mapMgr, x + CHUNK_SIZE, y),
        TrnMapHeight(&terrain->mapMgr, x, y + CHUNK_SIZE),
        TrnMapHeight(&terrain->mapMgr, x + CHUNK_SIZE, y + CHUNK_SIZE),
    };
    TrnChunkSetCorners(chunk, corners);
    u32 level;
    TrnChunkUpdateLevel(chunk, terrain, Vec2{ terrain->update.camera.x, terrain->update.camera.y }, &level);
    chunk->flags |= CHUNK_FLAG_BUILT;
}

static bool RunBuild (TrnTerrain * terrain, TrnTask * task, i64 * allowance) {
    TrnUpdateState * update = &terrain->update;
    TrnChunk *       chunk  = TaskChunk(terrain, task);
    ASSERT_TEXT(chunk, "chunk");
    const Coord2u coord = { task->x, task->y };
    const bool    high  = chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL);

    if (task->phase == 0) {
        if (!Afford(allowance, high ? COST_VERTICES_HIGH : COST_VERTICES))
            return false;
        if (!ChunkIsBuilt(chunk))
            BuildChunkFirst(terrain, chunk, coord);
        // The first classification may have made it a high-detail chunk.
        if (chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL))
            TrnGeoBuildHighVertices(&update->work, terrain, coord);
        else
            TrnGeoBuildLodVertices(&update->work, terrain, coord);
        chunk->flags &= ~CHUNK_FLAG_BUILD_QUEUED;
        chunk->flags |= CHUNK_FLAG_GEOSET_PENDING;
        task->phase = 1;
        return true;
    }

    const bool heights = chunk->FlagTest(CHUNK_FLAG_HEIGHTS_CHANGED);
    const i64  cost    = high ? (heights ? COST_GEOSET_BOTH : COST_GEOSET_HIGH)
                              : (heights ? COST_GEOSET_HEIGHTS : COST_GEOSET);
    if (!Afford(allowance, cost))
        return false;
    ASSERT_TEXT(ChunkIsBuilt(chunk), "ChunkIsBuilt(chunk)");
    if (heights) {
        TrnChunkComputeErrors(terrain, coord);
        TrnChunkComputePeaks(terrain, coord);
        chunk->flags &= ~CHUNK_FLAG_HEIGHTS_CHANGED;
    }
    HandleRec * geoset = nullptr;
    if (high)
        ASSERT_TEXT(update->work.highVerts, "vertex");
    else
        // The vertices are the chunk's: no other build ran between the phases.
        ASSERT(update->work.lodFilled && update->work.lodCoord.x == coord.x && update->work.lodCoord.y == coord.y);
    // A retexture rebuilds every chunk from the same heights: the installed
    // geoset is kept where its vertices came out the same, and installing
    // the generation rebuilds no model around it.
    if (TrnChunkKeepGeoset(chunk, high ? TRN_HIGH_DETAIL_VERTS : TRN_TABLE_VERTS,
                           high ? HIGH_GEOSET_FVF : LOD_GEOSET_FVF,
                           high ? (const void *)update->work.highVerts : (const void *)update->work.lodVerts)) {
        if (high) {
            MemFree(update->work.highVerts);
            update->work.highVerts = nullptr;
        }
    }
    else if (high) {
        u16 * indices = (u16 *)MEM_ALLOC(TRN_QUAD_INDICES * sizeof(u16));
        TrnQuadIndicesFill(indices);
        geoset = GrGeosetCreate(TRN_HIGH_DETAIL_VERTS, HIGH_GEOSET_FVF, update->work.highVerts, TRN_QUAD_INDICES,
                                indices, HIGH_GEOSET_FLAGS);
        // The geoset owns the buffer now.
        update->work.highVerts = nullptr;
    }
    else
        geoset = GrGeosetCreate(TRN_TABLE_VERTS, LOD_GEOSET_FVF, update->work.lodVerts, 0, nullptr, 0);
    if (geoset) {
        TrnChunkSetGeoset(chunk, geoset);
        HandleCloseSafe(geoset);
    }
    chunk->flags &= ~CHUNK_FLAG_GEOSET_PENDING;
    chunk->flags |= CHUNK_FLAG_MODELLED;
    TrnUpdateInstallAdd(terrain, chunk);
    TrnTaskDone(&terrain->taskMgr, TASK_BUILD);
    return true;
}

//============================================================================
// Predecimate and Light
//============================================================================
static bool RunPredecimate (TrnTerrain * terrain, TrnTask * task, i64 * allowance) {
    if (!Afford(allowance, COST_PREDECIMATE))
        return false;
    TrnChunk * chunk = TaskChunk(terrain, task);
    if (chunk && ChunkIsBuilt(chunk)) {
        chunk->flags &= ~CHUNK_FLAG_PREDECIMATE_QUEUED;
        TrnChunkPredecimate(chunk, terrain->update.camera, &terrain->update.triList);
    }
    TrnTaskDone(&terrain->taskMgr, TASK_PREDECIMATE);
    return true;
}

static bool RunLight (TrnTerrain * terrain, TrnTask * task, i64 * allowance) {
    if (!Afford(allowance, COST_LIGHT))
        return false;
    TrnChunk * chunk = TaskChunk(terrain, task);
    if (chunk && ChunkIsBuilt(chunk)) {
        chunk->flags &= ~CHUNK_FLAG_LIGHT_QUEUED;
        chunk->flags |= CHUNK_FLAG_LIGHTING;
        const Rect2u rect = { CHUNK_SIZE * task->x, CHUNK_SIZE * task->y, CHUNK_SIZE * task->x + CHUNK_SIZE + 1,
                              CHUNK_SIZE * task->y + CHUNK_SIZE + 1 };
        TrnTexIntensityChunk(&terrain->texturing, terrain, rect);
        chunk->flags &= ~CHUNK_FLAG_LIGHTING;
    }
    TrnTaskDone(&terrain->taskMgr, TASK_LIGHT);
    return true;
}

//============================================================================
// Decimate: triangulation, splits sent across sides, index arrays
//============================================================================
static inline i64 TriangulateCost (const TrnChunk * chunk) {
    const i64 n    = chunk->boxNext.m_leafCount;
    const i64 cost = (n * 1433 + 204800) >> 10;
    return cost < COST_CAP ? cost : COST_CAP;
}

static inline i64 ModelCost (const TrnChunk * chunk) {
    const i64 cost = (i64)chunk->boxNext.m_leafCount + 100;
    return cost < COST_CAP ? cost : COST_CAP;
}

static void DecimateFinish (TrnTerrain * terrain) {
    TrnUpdateState * update = &terrain->update;
    update->triList.SetCount(0);
    update->splitList.SetCount(0);
    update->modelList.SetCount(0);
    update->listPos[0] = update->listPos[1] = update->listPos[2] = 0;
    TrnTaskDone(&terrain->taskMgr, TASK_DECIMATE);
}

static bool RunDecimate (TrnTerrain * terrain, TrnTask * task, i64 * allowance) {
    TrnUpdateState * update = &terrain->update;
    TrnChunkMgr *    mgr    = &terrain->chunkMgr;
    bool             done   = false;

    if (task->phase == 0) {
        u32 & pos = update->listPos[TRN_LIST_TRIANGULATION];
        // The triangulation may append neighbours to the list it walks.
        for (; pos < update->triList.Count(); ++pos) {
            const TrnChunkCoord at    = update->triList[pos];
            TrnChunk *          chunk = TrnChunkGet(mgr, Coord2u{ at.x, at.y });
            if (!chunk || !ChunkIsBuilt(chunk) || !chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION))
                continue;
            if (!Afford(allowance, TriangulateCost(chunk)))
                return done;
            done = true;
            TrnChunkTriangulate(chunk, terrain->chunks, &update->triList, &update->splitList);
            TrnChunkRequestSplits(chunk, &update->splitList);
            ModelAdd(terrain, chunk);
            TrnUpdateInstallAdd(terrain, chunk);
        }
        task->phase = update->splitList.Count() ? 1 : 2;
        done        = true;
    }
    if (task->phase == 1) {
        u32 & pos = update->listPos[TRN_LIST_SPLITS];
        for (; pos < update->splitList.Count(); ++pos) {
            const TrnSendEntry entry = update->splitList[pos];
            TrnChunk *         chunk = TrnChunkGet(mgr, Coord2u{ entry.x, entry.y });
            if (!chunk || !ChunkIsBuilt(chunk) || entry.direction >= TRN_DIRS)
                continue;
            TrnChunk * neighbour = chunk->neighbours[entry.direction];
            if (!neighbour || !ChunkIsBuilt(neighbour))
                continue;
            if (!Afford(allowance, COST_SPLIT))
                return done;
            done = true;
            TrnChunkApplySplits(chunk, terrain->chunks, neighbour, entry.direction, &update->splitList);
            ModelAdd(terrain, neighbour);
            TrnUpdateInstallAdd(terrain, neighbour);
        }
        task->phase = 2;
        done        = true;
    }
    if (task->phase == 2) {
        u32 & pos = update->listPos[TRN_LIST_MODELLING];
        for (; pos < update->modelList.Count(); ++pos) {
            const TrnChunkCoord at    = update->modelList[pos];
            TrnChunk *          chunk = TrnChunkGet(mgr, Coord2u{ at.x, at.y });
            if (!chunk || !ChunkIsBuilt(chunk) || !chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING))
                continue;
            if (!Afford(allowance, ModelCost(chunk)))
                return done;
            done = true;
            // A second Decimate task of one generation models a chunk whose
            // last array is not installed yet: the newer array replaces it.
            MemFree(chunk->m_indexBuffer.indices);
            chunk->m_indexBuffer.indices = nullptr;
            TrnChunkBuildIndices(chunk);
        }
        DecimateFinish(terrain);
        return true;
    }
    FATAL("No valid case for switch variable 'task->phase'");
}

void TrnUpdateFinishDecimate (TrnTerrain * terrain) {
    TrnTask * task = TrnTaskHead(&terrain->taskMgr, TASK_DECIMATE);
    ASSERT_TEXT(task, "task");
    i64 allowance = 1000 * (i64)NO_LIMIT_BUDGET;
    while (TrnTaskHead(&terrain->taskMgr, TASK_DECIMATE) == task)
        RunDecimate(terrain, task, &allowance);
}

//============================================================================
// Texture: the texturing runs phases 1 to 5 and moves the phase on itself
//============================================================================
static bool RunTexture (TrnTerrain * terrain, TrnTask * task, i64 * allowance) {
    TrnTexState * state = &terrain->texturing;
    TrnChunk *    chunk = TaskChunk(terrain, task);
    switch (task->phase) {
        case 0:
            if (!chunk || !ChunkIsBuilt(chunk)) {
                TrnTaskDone(&terrain->taskMgr, TASK_TEXTURE);
                return true;
            }
            chunk->textureLevel = chunk->distanceLevel;
            chunk->flags &= ~CHUNK_FLAG_TEXTURE_QUEUED;
            chunk->flags |= CHUNK_FLAG_TEXTURING;
            TrnTexCornerCodes(state, terrain, Coord2u{ task->x, task->y });
            task->phase = 1;
            task->step  = 0;
            return true;
        case 1:
            return TrnTexStepShadow(state, terrain, allowance);
        case 2:
            return TrnTexStepLight(state, terrain, allowance);
        case 3:
            return TrnTexStepBlendLo(state, terrain, allowance);
        case 4:
            return TrnTexStepBlendLoMips(state, terrain, allowance);
        case 5: {
            ASSERT_TEXT(chunk, "chunk");
            const bool done = chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL) ? TrnTexStepFinishHi(state, terrain, allowance)
                                                                       : TrnTexStepFinishLo(state, terrain, allowance);
            if (!done)
                return false;
            TrnUpdateInstallAdd(terrain, chunk);
            chunk->flags &= ~CHUNK_FLAG_TEXTURING;
            TrnTaskDone(&terrain->taskMgr, TASK_TEXTURE);
            return true;
        }
        default:
            FATAL("No valid case for switch variable 'task->phase'");
    }
}

//============================================================================
// The loop
//============================================================================
bool TrnUpdateDispatch (TrnTerrain * terrain, i64 * allowance) {
    TrnTaskMgr * tasks = &terrain->taskMgr;
    if (tasks->m_activeTask == TASK_NONE)
        return false;
    TrnTask * task = TrnTaskHead(tasks, tasks->m_activeTask);
    ASSERT_TEXT(task, "task");
    switch (tasks->m_activeTask) {
        case TASK_BUILD:
            return RunBuild(terrain, task, allowance);
        case TASK_PREDECIMATE:
            return RunPredecimate(terrain, task, allowance);
        case TASK_DECIMATE:
            return RunDecimate(terrain, task, allowance);
        case TASK_LIGHT:
            return RunLight(terrain, task, allowance);
        case TASK_TEXTURE:
            return RunTexture(terrain, task, allowance);
        default:
            FATAL("No valid case for switch variable 'm_activeTask'");
    }
}

void TrnUpdateProcess (TrnTerrain * terrain, u32 value) {
    ASSERT(terrain);
    TrnUpdateState * update = &terrain->update;
    TrnTaskMgr *     tasks  = &terrain->taskMgr;
    update->lastAllowance = 0;
    update->lastCharged   = 0;
    if (update->flags & TRN_UPDATE_DISABLED)
        return;
    if (!tasks->total && (update->flags & TRN_UPDATE_REFRESH))
        TrnUpdateRefresh(terrain);
    if (!tasks->total)
        return;

    const u32 own   = update->budget > update->boost ? update->budget : update->boost;
    i64       allowance = 1000 * (i64)(value ? value : own);
    if (update->boost == TRN_BOOST_JUMP)
        update->boost = TRN_BOOST_IDLE;
    else if (update->boost > TRN_BOOST_IDLE)
        --update->boost;
    update->lastAllowance = allowance > 0 ? allowance : 0;
    if (allowance <= 0)
        return;

    const i64 start    = allowance;
    bool      progress = true;
    while (progress && allowance >= 1) {
        const u32 stamp = TrnTaskCurrent(tasks);
        if (stamp != update->installedStamp) {
            // The chunks of a generation appear together.
            InstallAll(terrain);
            update->installedStamp = stamp;
            // The refresh changes chunk levels at once, their rebuilds come
            // with the newest generation: run while older work is still
            // queued, that work would stitch neighbours to levels whose
            // meshes are not built yet, and cracks would be installed.
            if ((update->flags & TRN_UPDATE_REFRESH) && (stamp >= update->generation || !tasks->total))
                TrnUpdateRefresh(terrain);
        }
        progress = TrnUpdateDispatch(terrain, &allowance);
        if (!tasks->total) {
            // What is left on the install list goes in the next round.
            update->generation     = 0;
            update->installedStamp = 0xFFFFFFFFu;
        }
    }
    update->lastCharged = start - allowance;
}

void TrnUpdateProcessPending (TrnTerrain * terrain) {
    ASSERT(terrain);
    if (terrain->taskMgr.total)
        TrnUpdateProcess(terrain, TRN_PENDING_BUDGET);
}

void TrnUpdateFlushChunk (TrnTerrain * terrain, const Coord2u & chunk, u32 value) {
    ASSERT(terrain);
    TrnUpdateState * update = &terrain->update;
    const u32        saved  = update->flags;
    update->flags &= ~TRN_UPDATE_DISABLED;
    if (update->boost == TRN_BOOST_JUMP)
        TrnUpdateProcess(terrain, TRN_BOOST_JUMP);
    else if (chunk.x < terrain->chunks.x && chunk.y < terrain->chunks.y) {
        for (;;) {
            TrnChunk * object = TrnChunkGet(&terrain->chunkMgr, chunk);
            if (!object || !object->FlagTest(CHUNK_FLAG_ALL_EDGES) || !terrain->taskMgr.total)
                break;
            // Every step costs at most 1,000 units: each round gets further.
            TrnUpdateProcess(terrain, value ? value : 1);
        }
    }
    // Only the disabled bit was ours to change.
    update->flags = (update->flags & ~TRN_UPDATE_DISABLED) | (saved & TRN_UPDATE_DISABLED);
}
