// MapGeometry: the map's extent and loading view, and the walking queries the agents and the game layer ask.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/PathEngine/PathEngine.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnTile.h"

#include <math.h>

// A route search may walk this much further than the distance asked about.
#define DISTANCE_SEARCH_SLACK 500.0f
#define DISTANCE_MAX_POINTS   20
// Two points this close (squared) are one.
#define TRACE_SAME_POINT_SQ   1.1920929e-7f

static Map * CurrentMap () {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT(map);
    return map;
}

static void MapRect (const Map * map, float rect[4]) {
    rect[0] = map->params.x0;
    rect[1] = map->params.y0;
    rect[2] = map->params.x1;
    rect[3] = map->params.y1;
}

static bool HasPathEngine (const Map * map) {
    return map->pathEngine && PeIsLoaded(map->pathEngine);
}

static float Distance2d (const MapPoint & a, const MapPoint & b) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    return sqrtf(dx * dx + dy * dy);
}

void MapGetRect (float rect[4]) {
    MapRect(CurrentMap(), rect);
}

void MapGetBounds (Vec3 * eye, Vec3 * target) {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT(map);
    *eye    = map->mission.viewEye;
    *target = map->mission.viewTarget;
}

void MapGetElementSize (Vec2 * size, unsigned element) {
    ASSERT(size);
    ASSERT(element < MAP_ELEMENTS);
    CurrentMap();
    TrnQueryElementSize(size, element);
}

static TrnTerrain * CurrentTerrain () {
    Map * map = CurrentMap();
    ASSERT(map->terrain);
    return map->terrain;
}

void MapGetVertexRect (Rect2u * rect) {
    TrnQueryVertexRect(rect, CurrentTerrain());
}

int MapGetHeights (const float worldRect[4], unsigned alignment, Rect2u * vertexRect, Coord2u * centre,
                   int windowSize[2]) {
    ASSERT_TEXT(vertexRect, "vertexRect");
    return TrnQueryHeights(CurrentTerrain(), worldRect, alignment, vertexRect, centre, windowSize);
}

void MapGetTerrainRect (TileGridCursor * cursor, const Rect2u & rect) {
    TrnMapGetCellRect(cursor, CurrentTerrain(), rect);
}

void MapGetTerrainVisRect (TileGridCursor * cursor, const Rect2u & rect) {
    TrnMapGetVisRect(cursor, CurrentTerrain(), rect);
}

const u32 * MapTerrainGetTiles (unsigned * count) {
    return TrnMapGetTiles(CurrentTerrain(), count);
}

const u16 * MapTerrainGetTileColors (unsigned * count) {
    return TrnTexGetTileColors(CurrentTerrain(), count);
}

HGrTexture MapTerrainLightSample (const Coord2u & coord) {
    return TrnTexLightSample(CurrentTerrain(), coord, nullptr);
}

unsigned MapTerrainGetDisplayMode (HGrTexture * overlay) {
    return TrnTexGetDisplayMode(CurrentTerrain(), overlay);
}

float MapPathDistance (const MapPoint & a, const MapPoint & b, float limit, bool straight) {
    Map * map = CurrentMap();
    // One order for either call, so that (a, b) and (b, a) search one route.
    const MapPoint * first  = &a;
    const MapPoint * second = &b;
    if (b.plane > a.plane || (b.plane == a.plane && b.y > a.y)) {
        first  = &b;
        second = &a;
    }
    float dx       = second->x - first->x;
    float dy       = second->y - first->y;
    float d2       = dx * dx + dy * dy;
    float distance = limit + 1.0f;
    if ((a.plane == b.plane && d2 <= 1.0f) || straight) {
        distance = sqrtf(d2);
    }
    else {
        MapPoint points[DISTANCE_MAX_POINTS];
        unsigned count = 0;
        // The straight walk a failed search falls back on ends at a wall,
        // not at the goal: its points are no route.
        const bool routed = PathFindRoute(map->path, *first, *second, limit + DISTANCE_SEARCH_SLACK,
                                          DISTANCE_MAX_POINTS, &count, points);
        if (routed && count) {
            distance = Distance2d(*first, points[0]);
            for (unsigned i = 1; i < count; ++i)
                distance += Distance2d(points[i - 1], points[i]);
            distance += Distance2d(points[count - 1], *second);
        }
    }
    // Callers compare against the limit: nothing beyond limit + 1, and a
    // point from outside that is no number answers as unreachable.
    if (!(distance <= limit + 1.0f))
        distance = limit + 1.0f;
    return distance;
}

// The PathEngine mesh answers on the ground: plane 0, no trapezoid.
static void GroundPoints (unsigned count, const Vec2 * from, MapPoint * to) {
    for (unsigned i = 0; i < count; ++i)
        to[i] = MapPoint{ from[i].x, from[i].y, 0, 0 };
}

void MapPathTrace (const MapPoint & start, const Vec2 & vector, u32 flags, unsigned maxCount, unsigned * pathCount,
                   MapPoint * pathArray) {
    ASSERT(maxCount);
    ASSERT(pathCount);
    ASSERT(pathArray);
    Map * map = CurrentMap();
    if (HasPathEngine(map)) {
        Vec2 points[2];
        PePathTrace(map->pathEngine, Vec2{ start.x, start.y }, vector, flags != 0, maxCount < 2 ? maxCount : 2,
                    pathCount, points);
        GroundPoints(*pathCount, points, pathArray);
    }
    else if (vector.x == 0.0f && vector.y == 0.0f) {
        *pathCount   = 1;
        pathArray[0] = start;
    }
    else {
        float length = sqrtf(vector.x * vector.x + vector.y * vector.y);
        Vec2  unit   = { vector.x / length, vector.y / length };
        PathTraceDir(map->path, start, unit, length + 0.5f, flags, maxCount, pathCount, pathArray);
    }
    ASSERT(*pathCount <= maxCount);
}

void MapPathTraceTo (const MapPoint & start, const MapPoint & target, float limit, unsigned maxCount,
                     unsigned * pathCount, MapPoint * pathArray) {
    ASSERT(maxCount);
    ASSERT(pathCount);
    ASSERT(pathArray);
    Map * map = CurrentMap();
    float dx  = target.x - start.x;
    float dy  = target.y - start.y;
    float d2  = dx * dx + dy * dy;
    if (d2 <= TRACE_SAME_POINT_SQ) {
        *pathCount   = 1;
        pathArray[0] = target;
        return;
    }
    if (HasPathEngine(map)) {
        TArray<Vec2> points;
        points.SetCount(maxCount);
        PePathTraceTo(map->pathEngine, Vec2{ start.x, start.y }, Vec2{ target.x, target.y }, maxCount, pathCount,
                      points.Data());
        GroundPoints(*pathCount, points.Data(), pathArray);
        return;
    }

    // Straight toward the target first: when nothing stands between, the
    // walk reaches it without a search.
    float distance = sqrtf(d2);
    Vec2  unit     = { dx / distance, dy / distance };
    *pathCount     = 0;
    PathTraceDir(map->path, start, unit, distance + 0.5f, 1, maxCount, pathCount, pathArray);
    if (*pathCount) {
        unsigned         count = *pathCount;
        const MapPoint & last  = pathArray[count - 1];
        if (Distance2d(start, last) >= distance && last.plane == target.plane &&
            PathIsPointValid(map->path, target)) {
            pathArray[count - 1] = target;
            while (count >= 2 && pathArray[count - 2].x == target.x && pathArray[count - 2].y == target.y) {
                u32 plane            = pathArray[count - 2].plane;
                pathArray[count - 2] = pathArray[count - 1];
                pathArray[count - 2].plane = plane;
                --count;
            }
            *pathCount = count;
            return;
        }
    }
    *pathCount = 0;
    PathFindRoute(map->path, start, target, limit, maxCount, pathCount, pathArray);
}

bool MapPathIsPointClear (const MapPoint & position) {
    Map * map = CurrentMap();
    float rect[4];
    MapRect(map, rect);
    return PathIsPointClear(map->path, rect, position);
}

bool MapPathIsPointValid (const MapPoint & position) {
    return PathIsPointValid(CurrentMap()->path, position);
}

float MapPathCastObstacles (const float start[2], const float velocity[2], float radius, const float limits[4],
                            float obstacleCenter[2], float * obstacleRadius) {
    Map * map = CurrentMap();
    float rect[4];
    MapRect(map, rect);
    return PathCastObstacles(map->path, rect, start, velocity, radius, limits, obstacleCenter, obstacleRadius);
}

bool MapPathIsValid () {
    return PathIsValid(CurrentMap()->path);
}

void MapPathGetStats (u32 color) {
    PathToggleDebugModel(CurrentMap()->path, color);
}
