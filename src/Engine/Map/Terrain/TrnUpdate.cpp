// TrnUpdate: the terrain following the camera: the built rectangle, generations of queued chunk work, the boost and the drawn models.
#include "Engine/Map/Terrain/TrnUpdate.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnLod.h"

#include <math.h>

#define HALF_CELL_UNITS     1536.0
#define CHUNK_UNITS         3072.0
// A camera that moved farther than a half cell since the last frame jumped.
#define JUMP_DISTANCE_SQ    2359296.0f
#define NO_CELL             ((i32)0x80000000)
// Cell numbers beyond any grid keep their sign and stay clear of overflow.
#define CELL_LIMIT          1073741824.0

// The map's visibility grid that stands one bit for a chunk.
#define VIS_CHUNK_LEVEL     4
#define VIS_CHUNK_SPAN      25
#define VIS_CHUNK_OFFSET    12

#define QUEUED_FLAGS (CHUNK_FLAG_BUILD_QUEUED | CHUNK_FLAG_PREDECIMATE_QUEUED | CHUNK_FLAG_LIGHT_QUEUED | \
                      CHUNK_FLAG_TEXTURE_QUEUED)

static void AssertClient (const TrnTerrain * terrain) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
}

//============================================================================
// State
//============================================================================
void TrnUpdateInit (TrnUpdateState * update) {
    update->installedStamp = 0;
    update->builtRect      = Rect2u{};
    update->generation     = 0;
    update->boost          = TRN_BOOST_IDLE;
    update->budget         = 3;
    update->camera         = Vec3{ -50000.0f, 50000.0f, 0.0f };
    update->cameraChunk[0] = update->cameraChunk[1] = NO_CELL;
    update->cameraHalf[0]  = update->cameraHalf[1] = NO_CELL;
    update->flags          = 0;
    update->listPos[0] = update->listPos[1] = update->listPos[2] = 0;
    update->installList.SetCount(0);
    update->modelList.SetCount(0);
    update->triList.SetCount(0);
    update->splitList.SetCount(0);
    TrnGeoWorkInit(&update->work);
    update->buildRadius     = TRN_DEFAULT_BUILD_RADIUS;
    update->badCameraLogged = false;
    update->lastAllowance   = 0;
    update->lastCharged     = 0;
}

void TrnUpdateFree (TrnUpdateState * update) {
    update->installList.Free();
    update->modelList.Free();
    update->triList.Free();
    update->splitList.Free();
    TrnGeoWorkFree(&update->work);
    update->builtRect = Rect2u{};
}

void TrnSetBuildRadius (TrnTerrain * terrain, float radius) {
    ASSERT(terrain);
    ASSERT(radius >= 0.0f);
    // A radius wider than any map is as good as the widest.
    const double chunks = floor((double)radius / CHUNK_UNITS + 0.5);
    terrain->update.buildRadius = chunks > 0xFFFF ? 0xFFFFu : chunks > 3 ? (u32)chunks : 3u;
}

void TrnSetBudget (TrnTerrain * terrain, unsigned budget) {
    AssertClient(terrain);
    ASSERT_TEXT(budget < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
    static const u32 s_values[MAP_TERRAIN_BUDGETS] = { 3, 5, 5000 };
    terrain->update.budget = s_values[budget];
}

void TrnSetUpdateEnabled (TrnTerrain * terrain, bool enabled) {
    AssertClient(terrain);
    if (enabled)
        terrain->update.flags &= ~TRN_UPDATE_DISABLED;
    else
        terrain->update.flags |= TRN_UPDATE_DISABLED;
}

//============================================================================
// Queueing
//============================================================================
static inline bool InRect (const Rect2u & r, unsigned x, unsigned y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// The next built chunk of a walk, or null past its end.
static TrnChunk * NextBuilt (TrnChunkRectIter * iter, Coord2u * coord) {
    TrnChunk * chunk;
    while (TrnChunkRectIterNext(iter, coord, &chunk)) {
        if (chunk && ChunkIsBuilt(chunk))
            return chunk;
    }
    return nullptr;
}

static void QueueChunkWork (TrnTerrain * terrain, TrnChunk * chunk, u32 kinds) {
    const Coord2u coord = chunk->coord;
    const u32     stamp = terrain->update.generation;
    if (kinds & CHUNK_FLAG_BUILD_QUEUED)
        TrnTaskAdd(&terrain->taskMgr, TASK_BUILD, stamp, coord);
    if (kinds & CHUNK_FLAG_PREDECIMATE_QUEUED)
        TrnTaskAdd(&terrain->taskMgr, TASK_PREDECIMATE, stamp, coord);
    if (kinds & CHUNK_FLAG_TEXTURE_QUEUED)
        TrnTaskAdd(&terrain->taskMgr, TASK_TEXTURE, stamp, coord);
    if (kinds & CHUNK_FLAG_LIGHT_QUEUED)
        TrnTaskAdd(&terrain->taskMgr, TASK_LIGHT, stamp, coord);
}

// Queues the chunks of rect outside skip (may be null) for building.
static void QueueBuild (TrnTerrain * terrain, const Rect2u & rect, const Rect2u * skip, unsigned options) {
    bool             queued = false;
    TrnChunkRectIter iter;
    Coord2u          coord;
    TrnChunk *       chunk;
    TrnChunkRectIterInit(&iter, &terrain->chunkMgr, rect);
    while (TrnChunkRectIterNext(&iter, &coord, &chunk)) {
        if (skip && InRect(*skip, coord.x, coord.y))
            continue;
        chunk = TrnChunkGetOrCreate(&terrain->chunkMgr, coord);
        if (chunk->FlagTest(CHUNK_FLAG_BUILD_QUEUED))
            continue;
        // The coordinate is the slot's from the start: tasks and lists name it.
        if (!ChunkIsBuilt(chunk))
            chunk->coord = coord;
        u32 kinds = CHUNK_FLAG_BUILD_QUEUED | CHUNK_FLAG_PREDECIMATE_QUEUED | CHUNK_FLAG_TEXTURE_QUEUED;
        if (options & TRN_QUEUE_LIGHT)
            kinds |= CHUNK_FLAG_LIGHT_QUEUED;
        chunk->flags |= kinds;
        if (options & TRN_QUEUE_HEIGHTS)
            chunk->flags |= CHUNK_FLAG_HEIGHTS_CHANGED;
        QueueChunkWork(terrain, chunk, kinds);
        queued = true;
    }
    if (queued)
        TrnTaskAddDecimate(&terrain->taskMgr, terrain->update.generation);
}

void TrnUpdateQueueRect (TrnTerrain * terrain, const Rect2u & rect, unsigned options) {
    ASSERT(terrain);
    QueueBuild(terrain, rect, nullptr, options);
}

void TrnUpdateRequeueRect (TrnTerrain * terrain, const Rect2u & rect, unsigned options) {
    ASSERT(terrain);
    ++terrain->update.generation;
    bool             built = false;
    TrnChunkRectIter iter;
    Coord2u          coord;
    TrnChunkRectIterInit(&iter, &terrain->chunkMgr, rect);
    while (TrnChunk * chunk = NextBuilt(&iter, &coord)) {
        u32 kinds = 0;
        if (options & TRN_QUEUE_LIGHT)
            kinds |= CHUNK_FLAG_LIGHT_QUEUED;
        if ((options & TRN_QUEUE_HEIGHTS) && chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL) &&
            !chunk->FlagTest(CHUNK_FLAG_BUILD_QUEUED)) {
            kinds |= CHUNK_FLAG_BUILD_QUEUED | CHUNK_FLAG_PREDECIMATE_QUEUED | CHUNK_FLAG_TEXTURE_QUEUED;
            built = true;
        }
        else if (!chunk->FlagTest(CHUNK_FLAG_TEXTURE_QUEUED))
            kinds |= CHUNK_FLAG_TEXTURE_QUEUED;
        // A light task of a requeue leaves its queued flag alone.
        chunk->flags |= kinds & ~CHUNK_FLAG_LIGHT_QUEUED;
        QueueChunkWork(terrain, chunk, kinds);
    }
    if (built)
        TrnTaskAddDecimate(&terrain->taskMgr, terrain->update.generation);
}

void TrnUpdateRefresh (TrnTerrain * terrain) {
    ASSERT(terrain);
    TrnUpdateState * update = &terrain->update;
    update->flags &= ~TRN_UPDATE_REFRESH;
    const Vec2       camera = { update->camera.x, update->camera.y };
    bool             built  = false;
    TrnChunkRectIter iter;
    Coord2u          coord;
    TrnChunkRectIterInit(&iter, &terrain->chunkMgr, update->builtRect);
    while (TrnChunk * chunk = NextBuilt(&iter, &coord)) {
        built = true;
        u32 result;
        TrnChunkUpdateLevel(chunk, terrain, camera, &result);
        u32 kinds = 0;
        if (result == TRN_LEVEL_GEOMETRY) {
            if (!chunk->FlagTest(CHUNK_FLAG_BUILD_QUEUED))
                kinds |= CHUNK_FLAG_BUILD_QUEUED;
            if (!chunk->FlagTest(CHUNK_FLAG_TEXTURE_QUEUED))
                kinds |= CHUNK_FLAG_TEXTURE_QUEUED;
        }
        else if (result == TRN_LEVEL_TEXTURE && !chunk->FlagTest(CHUNK_FLAG_TEXTURE_QUEUED))
            kinds |= CHUNK_FLAG_TEXTURE_QUEUED;
        if (!chunk->FlagTest(CHUNK_FLAG_PREDECIMATE_QUEUED))
            kinds |= CHUNK_FLAG_PREDECIMATE_QUEUED;
        chunk->flags |= kinds;
        QueueChunkWork(terrain, chunk, kinds);
    }
    if (built)
        TrnTaskAddDecimate(&terrain->taskMgr, update->generation);
}

//============================================================================
// Dismantling
//============================================================================
static void InstallListRemove (TArray<TrnChunkCoord> * list, const Coord2u & coord) {
    unsigned i = 0;
    while (i < list->Count() && ((*list)[i].x != coord.x || (*list)[i].y != coord.y))
        ++i;
    ASSERT_TEXT(i < list->Count(), "ptr != term");
    (*list)[i] = (*list)[list->Count() - 1];
    list->SetCount(list->Count() - 1);
}

static bool HeadIs (TrnTaskMgr * tasks, unsigned kind, const Coord2u & coord) {
    const TrnTask * head = TrnTaskHead(tasks, kind);
    return head && head->x == coord.x && head->y == coord.y;
}

void TrnUpdateRemoveRect (TrnTerrain * terrain, const Rect2u & rect) {
    ASSERT(terrain);
    TrnUpdateState * update = &terrain->update;
    TrnTaskMgr *     tasks  = &terrain->taskMgr;
    // The Decimate task's lists may name chunks about to go.
    if (tasks->m_activeTask == TASK_DECIMATE)
        TrnUpdateFinishDecimate(terrain);
    // The texturing's cached corner codes belong to no chunk once theirs goes.
    TrnTexState * tex = &terrain->texturing;
    if (tex->cornerChunk.x >= rect.x0 && tex->cornerChunk.x < rect.x1 && tex->cornerChunk.y >= rect.y0 &&
        tex->cornerChunk.y < rect.y1)
        tex->cornerChunk = Coord2u{ (u32)-1, (u32)-1 };

    TrnChunkRectIter iter;
    Coord2u          coord;
    TrnChunk *       chunk;
    TrnChunkRectIterInit(&iter, &terrain->chunkMgr, rect);
    while (TrnChunkRectIterNext(&iter, &coord, &chunk)) {
        if (!chunk)
            continue;
        if (chunk->FlagTest(CHUNK_FLAG_GEOSET_PENDING)) {
            // Its Build task is between its phases at the head of the queue.
            ASSERT_TEXT(HeadIs(tasks, TASK_BUILD, coord), "task");
            TrnTaskDone(tasks, TASK_BUILD);
            chunk->flags &= ~CHUNK_FLAG_GEOSET_PENDING;
        }
        else if (chunk->FlagTest(CHUNK_FLAG_TEXTURING)) {
            TrnTexReleaseImages(&terrain->texturing);
            ASSERT_TEXT(HeadIs(tasks, TASK_TEXTURE, coord), "task");
            TrnTaskDone(tasks, TASK_TEXTURE);
            chunk->flags &= ~CHUNK_FLAG_TEXTURING;
        }
        // Light tasks of a requeue carry no flag: every kind is searched, so
        // no task outlives its chunk.
        TrnTaskRemoveChunk(tasks, TASK_BUILD, coord);
        TrnTaskRemoveChunk(tasks, TASK_PREDECIMATE, coord);
        TrnTaskRemoveChunk(tasks, TASK_LIGHT, coord);
        TrnTaskRemoveChunk(tasks, TASK_TEXTURE, coord);
        chunk->flags &= ~QUEUED_FLAGS;
        if (chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
            InstallListRemove(&update->installList, coord);
            chunk->flags &= ~CHUNK_FLAG_AWAITING_INSTALL;
        }
        for (unsigned d = 0; d < TRN_DIRS; ++d) {
            TrnChunk * neighbour = chunk->neighbours[d];
            if (!neighbour || !ChunkIsBuilt(neighbour))
                continue;
            if (neighbour->neighbours[d ^ 1] == chunk)
                neighbour->neighbours[d ^ 1] = nullptr;
            neighbour->incomingSplits &= (u8)~(1u << (d ^ 1));
        }
        TrnChunkRelease(&terrain->chunkMgr, coord);
    }
}

//============================================================================
// The camera
//============================================================================
static i32 CellOf (double offset, double size) {
    double cell = floor(offset / size);
    if (cell < -CELL_LIMIT)
        cell = -CELL_LIMIT;
    if (cell > CELL_LIMIT)
        cell = CELL_LIMIT;
    return (i32)cell;
}

static u32 ClampGrid (i64 value, u32 limit) {
    return value < 0 ? 0u : value > (i64)limit ? limit : (u32)value;
}

// The chunks of a minus the chunks of b, as at most four strips.
static unsigned RectMinus (const Rect2u & a, const Rect2u & b, Rect2u strips[4]) {
    const Rect2u in = { a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                        a.y1 < b.y1 ? a.y1 : b.y1 };
    if (in.x0 >= in.x1 || in.y0 >= in.y1) {
        strips[0] = a;
        return a.x0 < a.x1 && a.y0 < a.y1 ? 1 : 0;
    }
    unsigned n = 0;
    const Rect2u candidates[4] = {
        { a.x0, a.y0, a.x1, in.y0 },
        { a.x0, in.y1, a.x1, a.y1 },
        { a.x0, in.y0, in.x0, in.y1 },
        { in.x1, in.y0, a.x1, in.y1 },
    };
    for (const Rect2u & r : candidates) {
        if (r.x0 < r.x1 && r.y0 < r.y1)
            strips[n++] = r;
    }
    return n;
}

static void MoveBuiltRect (TrnTerrain * terrain) {
    TrnUpdateState * update = &terrain->update;
    u32              r      = update->buildRadius * TrnGetDetailLevel();
    if (r > TRN_MAX_BUILD_RADIUS || update->buildRadius > TRN_MAX_BUILD_RADIUS)
        r = TRN_MAX_BUILD_RADIUS;
    const i64    cx = update->cameraChunk[0], cy = update->cameraChunk[1];
    const Rect2u next = {
        ClampGrid(cx - r, terrain->chunks.x), ClampGrid(cy - r, terrain->chunks.y),
        ClampGrid(cx + r + 1, terrain->chunks.x), ClampGrid(cy + r + 1, terrain->chunks.y),
    };
    const Rect2u old = update->builtRect;
    if (next.x0 == old.x0 && next.y0 == old.y0 && next.x1 == old.x1 && next.y1 == old.y1)
        return;
    Rect2u         strips[4];
    const unsigned count = RectMinus(old, next, strips);
    for (unsigned i = 0; i < count; ++i)
        TrnUpdateRemoveRect(terrain, strips[i]);
    QueueBuild(terrain, next, &old, 0);
    update->builtRect = next;
}

// The four chunks nearest the camera, by the quadrant of its chunk.
static bool NearWaitsForDetail (TrnTerrain * terrain, i32 hx, i32 hy) {
    static const int s_offsets[4][4][2] = {
        { { -1, -1 }, { 0, -1 }, { -1, 0 }, { 0, 0 } },
        { { 0, -1 }, { 1, -1 }, { 0, 0 }, { 1, 0 } },
        { { -1, 0 }, { 0, 0 }, { -1, 1 }, { 0, 1 } },
        { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } },
    };
    // Floor division and non-negative remainders.
    const i64 cx = (hx - (hx & 1)) / 2, cy = (hy - (hy & 1)) / 2;
    const unsigned quadrant = (unsigned)(hx & 1) + 2 * (unsigned)(hy & 1);
    for (const auto & offset : s_offsets[quadrant]) {
        const i64 x = cx + offset[0], y = cy + offset[1];
        if (x < 0 || y < 0 || x >= terrain->chunks.x || y >= terrain->chunks.y)
            continue;
        const TrnChunk * chunk = TrnChunkGet(&terrain->chunkMgr, Coord2u{ (u32)x, (u32)y });
        if (chunk && chunk->FlagTest(CHUNK_FLAG_HIGH_DETAIL_PENDING))
            return true;
    }
    return false;
}

void TrnUpdate (TrnTerrain * terrain, const Vec3 & camera, const Vec3 & target, unsigned process) {
    AssertClient(terrain);
    (void)target;
    TrnUpdateState * update = &terrain->update;
    if (!isfinite(camera.x) || !isfinite(camera.y) || !isfinite(camera.z)) {
        // The cells of such a camera are undefined: the last one stays.
        if (!update->badCameraLogged) {
            LogPrint(LOG_ERROR, "Terrain: camera position is not a finite point; the last one is kept.");
            update->badCameraLogged = true;
        }
    }
    else {
        const double ox = (double)camera.x - terrain->mapRect.x0, oy = (double)terrain->mapRect.y1 - camera.y;
        const i32    hx = CellOf(ox, HALF_CELL_UNITS), hy = CellOf(oy, HALF_CELL_UNITS);
        if (NearWaitsForDetail(terrain, hx, hy))
            update->flags |= TRN_UPDATE_HIGH_PENDING;
        else
            update->flags &= ~TRN_UPDATE_HIGH_PENDING;

        const float dx = camera.x - update->camera.x, dy = camera.y - update->camera.y;
        u32         boost = TRN_BOOST_IDLE;
        if (dx * dx + dy * dy > JUMP_DISTANCE_SQ)
            boost = TRN_BOOST_JUMP;
        else if (update->flags & TRN_UPDATE_HIGH_PENDING)
            boost = TRN_BOOST_NEAR;
        if (update->flags & TRN_UPDATE_KEEP_BOOST) {
            boost = boost > update->boost ? boost : update->boost;
            update->flags &= ~TRN_UPDATE_KEEP_BOOST;
        }
        update->boost = boost;
        if (!process)
            update->flags |= TRN_UPDATE_KEEP_BOOST;

        if (hx != update->cameraHalf[0] || hy != update->cameraHalf[1]) {
            ++update->generation;
            update->cameraHalf[0] = hx;
            update->cameraHalf[1] = hy;
            const i32 cx = CellOf(ox, CHUNK_UNITS), cy = CellOf(oy, CHUNK_UNITS);
            // The camera must be stored before the rectangle's new chunks are classified.
            update->camera = camera;
            if (cx != update->cameraChunk[0] || cy != update->cameraChunk[1]) {
                update->cameraChunk[0] = cx;
                update->cameraChunk[1] = cy;
                MoveBuiltRect(terrain);
            }
            update->flags |= TRN_UPDATE_REFRESH;
        }
        update->camera = camera;
    }
    if (process)
        TrnUpdateProcess(terrain, 0);
}

//============================================================================
// Drawing
//============================================================================
void TrnGetRenderModels (TrnTerrain * terrain, unsigned view, TArray<HandleRec *> * models) {
    AssertClient(terrain);
    ASSERT(models);
    TrnUpdateState * update = &terrain->update;
    const Rect2u &   rect   = update->builtRect;

    const u32 * end;
    const u32 * grid  = MapVisGetLevelGrid(view, VIS_CHUNK_LEVEL, &end);
    const u32   words = (VIS_CHUNK_SPAN + 31) / 32;
    const i64   row0  = (i64)update->cameraChunk[1] - VIS_CHUNK_OFFSET;
    const i64   col0  = (i64)update->cameraChunk[0] - VIS_CHUNK_OFFSET;

    TrnChunkRectIter iter;
    Coord2u          coord;
    TrnChunkRectIterInit(&iter, &terrain->chunkMgr, rect);
    while (TrnChunk * chunk = NextBuilt(&iter, &coord)) {
        const i64 r = (i64)coord.y - row0, b = (i64)coord.x - col0;
        if (r < 0 || b < 0 || r >= VIS_CHUNK_SPAN || b >= VIS_CHUNK_SPAN)
            continue;
        const u32 * word = grid + r * words + (b >> 5);
        if (word >= end || !((*word >> (b & 31)) & 1))
            continue;
        TrnChunkBuildBorderModel(chunk, terrain);
        if (chunk->model)
            models->Add(chunk->model);
        if (chunk->debugModel)
            models->Add(chunk->debugModel);
    }
}
