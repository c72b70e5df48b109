// PathApi: the path layer's entries for the map: walks, routes, prop planes, point tests, obstacles, validity and the tile map.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"

#include <math.h>

// More tiles than a map of the largest size has (2,688 a side) means the
// rectangle is not a map's.
#define TILE_MAP_MAX_TILES (4096u * 4096u)
// World units of a map tile.
#define TILE_UNITS 96.0f

bool PathTraceDir (PathState * path, const MapPoint & start, const Vec2 & direction, float length, u32 flags,
                   unsigned maxCount, unsigned * pathCount, MapPoint * pathArray) {
    ASSERT(path);
    ASSERT(pathCount);
    ASSERT(pathArray);
    return PathDirWalk(path, start, direction, length, flags != 0, maxCount, pathCount, pathArray);
}

bool PathFindRoute (PathState * path, const MapPoint & start, const MapPoint & goal, float limit, unsigned maxCount,
                    unsigned * pathCount, MapPoint * pathArray) {
    ASSERT(path);
    if (pathCount)
        ASSERT(pathArray);
    else
        ASSERT(pathCount);
    return PathSearch(path, start, goal, limit, maxCount, pathCount, pathArray);
}

void PathGetProp (const PathState * path, u32 mapIndex, i32 * propIndex, i32 * propLayer) {
    ASSERT(path);
    ASSERT(propIndex && propLayer);
    const PathStaticData * data = path->staticData;
    if (mapIndex >= data->map.Count()) {
        // Asked for every position the server sends: once per plane.
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "PathGetProp: Map=%d (guid=%08x-%08x-%08x-%08x)", mapIndex,
                     data->guid[0], data->guid[1], data->guid[2], data->guid[3]);
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "PathGetProp: mission=%d map=%d", MapIsCreated() ? MapGetId() : 0,
                     mapIndex);
        // The server named a plane this client's path data lacks: the point
        // is taken to stand on the ground.
        *propIndex = -1;
        *propLayer = -1;
        return;
    }
    *propIndex = data->map[mapIndex].propIndex;
    *propLayer = data->map[mapIndex].propLayer;
}

u32 PathFindPropMap (const PathState * path, u32 propIndex, u32 layer) {
    ASSERT(path);
    u32 key = PATH_PROP_KEY(propIndex, layer);
    const PathPropEntry * entry = static_cast<const PathPropEntry *>(path->staticData->propTable.FindIf(
        HashDword(key), [key](void * node) { return static_cast<const PathPropEntry *>(node)->key == key; }));
    return entry ? entry->mapIndex : 0;
}

void PathSetMapBlocked (PathState * path, u32 mapIndex) {
    ASSERT(path);
    path->mapFlags[mapIndex] |= PATH_MAP_FLAG_BLOCKED;
}

void PathClearMapBlocked (PathState * path, u32 mapIndex) {
    ASSERT(path);
    path->mapFlags[mapIndex] &= ~PATH_MAP_FLAG_BLOCKED;
}

bool PathIsPointValid (PathState * path, const MapPoint & point) {
    ASSERT(path);
    MapPoint located;
    return PathLocatePoint(path, point, &located) != nullptr;
}

bool PathIsPointClear (PathState * path, const float mapRect[4], const MapPoint & point) {
    ASSERT(path);
    MapPoint located;
    if (!PathLocatePoint(path, point, &located))
        return false;
    // A point the location had to move onto the walkable area is not on it.
    if (located.x != point.x || located.y != point.y)
        return false;
    const float xy[2] = { point.x, point.y };
    return !PathObstacleHitsPoint(path->staticData->obstacles, mapRect, xy);
}

float PathCastObstacles (const PathState * path, const float mapRect[4], const float start[2],
                         const float direction[2], float extraRadius, const float limits[4], float obstacleCenter[2],
                         float * obstacleRadius) {
    ASSERT(path);
    ASSERT(obstacleCenter);
    ASSERT(obstacleRadius);
    return PathObstacleRayCast(path->staticData->obstacles, mapRect, start, direction, extraRadius, limits,
                               obstacleCenter, obstacleRadius);
}

bool PathIsValid (const PathState * path) {
    ASSERT(path);
    return path->staticData->mismatch == 0;
}

void PathGetTileMap (PathState * path, const float mapRect[4], Coord2u * tileDims, TArray<u8> * tileMap) {
    ASSERT(path);
    ASSERT(tileDims);
    ASSERT(tileMap);
    *tileDims = Coord2u{ 0, 0 };
    tileMap->SetCount(0);
    float width  = (mapRect[2] - mapRect[0]) / TILE_UNITS;
    float height = (mapRect[3] - mapRect[1]) / TILE_UNITS;
    if (!(width >= 0.0f && height >= 0.0f && width * height <= (float)TILE_MAP_MAX_TILES)) {
        LogPrint(2, "PathGetTileMap: map rectangle %f %f %f %f is no map's", mapRect[0], mapRect[1], mapRect[2],
                 mapRect[3]);
        return;
    }
    *tileDims = Coord2u{ MathRoundPos(width), MathRoundPos(height) };
    u32 count = tileDims->x * tileDims->y;
    tileMap->SetCount(count);
    for (u32 i = 0; i < count; ++i)
        (*tileMap)[i] = 1;
    // A path made from start points alone has no ground map to cover anything.
    if (!count || !path->staticData->map.Count())
        return;
    PathTileCoverage(*path, Vec2{ mapRect[0], mapRect[3] }, *tileDims, tileMap->Data());
}
