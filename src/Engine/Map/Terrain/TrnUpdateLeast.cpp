// TrnUpdateLeast: the least of the terrain's update state and task manager: a generation counter, the build radius and an empty queue.
// LEAST STAND-IN: the task scheduler and the per-frame update replace this file.
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

void TrnTaskManagerInit (TrnTaskMgr * tasks) {
    tasks->total = 0;
}

void TrnTaskManagerFree (TrnTaskMgr * tasks) {
    tasks->total = 0;
}

void TrnUpdateInit (TrnUpdateState * update) {
    update->generation  = 0;
    update->buildRadius = TRN_DEFAULT_BUILD_RADIUS;
    update->builtRect   = Rect2u{};
    update->flags       = 0;
    update->budget      = 3;
}

void TrnUpdateFree (TrnUpdateState * update) {
    update->builtRect = Rect2u{};
}

void TrnUpdateQueueRect (TrnTerrain * terrain, const Rect2u & rect, unsigned options) {
    ASSERT(terrain);
    // Nothing is built until the camera is followed: the rectangle is empty.
    (void)rect;
    (void)options;
}

void TrnUpdateProcessPending (TrnTerrain * terrain) {
    ASSERT(terrain);
    if (!terrain->taskMgr.total)
        return;
}

// LEAST STAND-IN: no task is ever queued, so no chunk has work to finish.
void TrnUpdateFlushChunk (TrnTerrain * terrain, const Coord2u & chunk, u32 value) {
    ASSERT(terrain);
    (void)chunk;
    (void)value;
}

void TrnSetBuildRadius (TrnTerrain * terrain, float radius) {
    ASSERT(terrain);
    ASSERT(radius >= 0.0f);
    // A radius wider than any map is as good as the widest.
    const double chunks = floor((double)radius / (CHUNK_SIZE * XY_DIST) + 0.5);
    terrain->update.buildRadius = chunks > 0xFFFF ? 0xFFFFu : chunks > 3 ? (u32)chunks : 3u;
}

void TrnSetBudget (TrnTerrain * terrain, unsigned budget) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(budget < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
    terrain->update.budget = budget;
}

void TrnSetUpdateEnabled (TrnTerrain * terrain, bool enabled) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    if (enabled)
        terrain->update.flags &= ~TRN_UPDATE_DISABLED;
    else
        terrain->update.flags |= TRN_UPDATE_DISABLED;
}
