// PathData: the path layer's records: their allocation, the import of the Bloated path chunk, and destruction.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"

#include <string.h>

//============================================================================
// Static data and state
//============================================================================
PathStaticData::PathStaticData ()
    : guid{ 0, 0, 0, 0 }, map(8), propEntries(nullptr), propEntryCount(0), startPoints(8), totalTrapezoidCount(0), mismatch(0) {
    propTable.HashSetSlotCount(8);
}

PathStaticData::~PathStaticData () {
    ASSERT_TEXT(!m_refCount, "!m_refCount");
    // Entries go out of the table before their array is freed.
    propTable.HashClear();
    delete[] propEntries;
    propEntries    = nullptr;
    propEntryCount = 0;
    PathObstaclesClear(&obstacles);
    for (unsigned i = map.Count(); i-- > 0;)
        PathMapFree(&map[i]);
    map.SetCountExact(0);
    startPoints.SetCountExact(0);
}

PathState * PathStateCreate (const u32 (&guid)[4]) {
    PathStaticData * data = new PathStaticData;
    memcpy(data->guid, guid, sizeof(data->guid));
    PathState * path  = new PathState;
    path->staticData  = data;
    PoolInit(&path->nodePool);
    return path;
}

void PathStateInit (PathState * path) {
    ASSERT(path && path->staticData);
    const PathStaticData & data = *path->staticData;
    path->mapFlags.SetCountExact(data.map.Count());
    for (u32 & flags : path->mapFlags)
        flags = 0;
    path->nodeTable.SetCountExact(data.totalTrapezoidCount);
    for (IPath::PathNode *& node : path->nodeTable)
        node = nullptr;
    IdCacheInit(&path->nodeCache, PATH_NODE_CACHE_IDS);
}

void PathDestroy (PathState * path) {
    ASSERT_TEXT(path, "path");
    if (path->debugModel)
        path->debugModel = HandleCloseSafe(path->debugModel);
    delete path->staticData;
    path->staticData = nullptr;
    PoolFreeAll(&path->nodePool);
    delete path;
}

PathState * PathCreateFromStartPoints (const u32 (&guid)[4], unsigned count, const Vec2 * points) {
    ASSERT_TEXT(!count || points, "!startCount || startPoints");
    PathState * path = PathStateCreate(guid);
    path->staticData->startPoints.Append(points, count);
    PathStateInit(path);
    return path;
}

//============================================================================
// Path maps
//============================================================================
// Each array of the block starts on an 8-byte boundary.
static u64 AlignUp (u64 bytes) {
    return (bytes + 7) & ~(u64)7;
}

bool PathMapAllocate (PathMap * pathMap, const PathMapCounts & counts) {
    // Counts come from the chunk: the sizes are taken in 64 bits, and the
    // block must stay within what one allocation can hold.
    u64 offset = 0;
    const u64 starts     = offset; offset = AlignUp(offset + (u64)counts.startPointCount * sizeof(Vec2));
    const u64 trapezoids = offset; offset = AlignUp(offset + (u64)counts.trapezoidCount * sizeof(PathTrapezoid));
    const u64 xNodes     = offset; offset = AlignUp(offset + (u64)counts.xNodeCount * sizeof(PathXNode));
    const u64 yNodes     = offset; offset = AlignUp(offset + (u64)counts.yNodeCount * sizeof(PathYNode));
    const u64 sinks      = offset; offset = AlignUp(offset + (u64)counts.sinkNodeCount * sizeof(PathSinkNode));
    const u64 list       = offset; offset = AlignUp(offset + (u64)counts.portalListCount * sizeof(PathTrapezoid *));
    const u64 portals    = offset; offset = AlignUp(offset + (u64)counts.portalCount * sizeof(PathPortal));
    if (offset > 0x7FFFFFFFu || (u64)counts.vertexCount * sizeof(Vec2) > 0x7FFFFFFFu)
        return false;

    pathMap->propIndex = -1;
    pathMap->propLayer = -1;
    u8 * block         = offset ? (u8 *)MEM_ALLOCZ((size_t)offset) : nullptr;
    pathMap->block     = block;
    pathMap->startPointCount = counts.startPointCount;
    pathMap->startPoints     = (Vec2 *)(block + starts);
    pathMap->trapezoidCount  = counts.trapezoidCount;
    pathMap->trapezoids      = (PathTrapezoid *)(block + trapezoids);
    pathMap->xNodeCount      = counts.xNodeCount;
    pathMap->xNodes          = (PathXNode *)(block + xNodes);
    pathMap->yNodeCount      = counts.yNodeCount;
    pathMap->yNodes          = (PathYNode *)(block + yNodes);
    pathMap->sinkNodeCount   = counts.sinkNodeCount;
    pathMap->sinks           = (PathSinkNode *)(block + sinks);
    pathMap->portalListCount = counts.portalListCount;
    pathMap->portalList      = (PathTrapezoid **)(block + list);
    pathMap->portalCount     = counts.portalCount;
    pathMap->portals         = (PathPortal *)(block + portals);
    pathMap->root            = nullptr;
    pathMap->vertices.SetCountExact(counts.vertexCount);
    return true;
}

void PathMapFree (PathMap * pathMap) {
    MemFree(pathMap->block);
    pathMap->block = nullptr;
    pathMap->vertices.SetCountExact(0);
}

bool PathNodeFromIndex (const PathMap & pathMap, u32 index, PathNodeBase ** node) {
    *node = nullptr;
    if (index == PATH_NO_NODE)
        return true;
    if (index >= FIRST_SINK_NODE_INDEX) {
        if (index - FIRST_SINK_NODE_INDEX >= pathMap.sinkNodeCount)
            return false;
        *node = &pathMap.sinks[index - FIRST_SINK_NODE_INDEX];
        return true;
    }
    if (index < FIRST_Y_NODE_INDEX) {
        if (index - FIRST_X_NODE_INDEX >= pathMap.xNodeCount)
            return false;
        *node = &pathMap.xNodes[index - FIRST_X_NODE_INDEX];
        return true;
    }
    if (index - FIRST_Y_NODE_INDEX >= pathMap.yNodeCount)
        return false;
    *node = &pathMap.yNodes[index - FIRST_Y_NODE_INDEX];
    return true;
}

//============================================================================
// Import
//============================================================================
PathState * PathCreateFromBloat (const u32 (&guid)[4], unsigned bytes, const void * data, MsProgress * progress) {
    ASSERT_TEXT(data || !bytes, "bloatData || !bloatDataLength");
    PathState * path = PathStateCreate(guid);
    PathStateInit(path);
    return path;
}
