// MapQueryRay: rays and lines of sight against the map's props, terrain and sight solids.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Terrain/Terrain.h"

// How far along delta an intersection looks.
#define MAP_INTERSECT_RANGE 25000.0f

static Map * CurrentMap () {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT(map);
    return map;
}

bool MapQueryIntersect (const Vec3 & start, const Vec3 & delta, Vec3 * point, u32 * plane) {
    ASSERT(point);
    ASSERT(plane);
    Map * map = CurrentMap();
    float t   = MAP_INTERSECT_RANGE;
    bool  hit = false;
    *plane = 0;
    if (map->props) {
        u32       propIndex = 0;
        PrProps * propLayer = nullptr;
        if (PrIntersectVisible(map->props, start, delta, &t, &propIndex, &propLayer)) {
            hit = true;
            // The props answer which prop was hit, not which of its model's
            // layers: the plane is the path map of its first layer.
            *plane = map->path ? PathFindPropMap(map->path, propIndex, 0) : 0;
        }
    }
    // The terrain's ray runs along delta as far as t reaches: its answer is
    // in the same measure.
    if (map->terrain && TrnQueryInt(map->terrain, start, delta, &t)) {
        hit    = true;
        *plane = 0;
    }
    if (!hit) {
        *point = Vec3{ 0, 0, 0 };
        return false;
    }
    *point = Vec3{ start.x + t * delta.x, start.y + t * delta.y, start.z + t * delta.z };
    return true;
}

bool MapQueryTerrainIntersect (const Vec3 & start, const Vec3 & end, float * param) {
    Map * map = CurrentMap();
    ASSERT(param);
    const Vec3 delta = { end.x - start.x, end.y - start.y, end.z - start.z };
    return map->terrain && TrnQueryInt(map->terrain, start, delta, param);
}

bool MapQueryLine (const Vec2 & start, const Vec2 & end, TArray<Vec3> * lineVertices) {
    ASSERT(lineVertices);
    Map * map = CurrentMap();
    if (!map->terrain) {
        lineVertices->SetCount(2);
        (*lineVertices)[0] = Vec3{ start.x, start.y, 0.0f };
        (*lineVertices)[1] = Vec3{ end.x, end.y, 0.0f };
        return false;
    }
    return TrnQueryLine(map->terrain, start, end, lineVertices);
}

bool MapPropPick (const Vec3 & start, const Vec3 & direction, float * dist, u32 * index) {
    ASSERT(dist);
    ASSERT(index);
    Map * map = CurrentMap();
    *index = 0;
    if (!map->props)
        return false;
    bool      picked = false;
    const u32 count  = PrGetCount(map->props);
    for (u32 i = 0; i < count; ++i) {
        // The bounds only filter: their entry distance must not shorten the
        // ray the models are tested along.
        float bounds = *dist;
        if (!PrIntersectBounds(map->props, i, start, direction, &bounds))
            continue;
        if (!PrIntersectModels(map->props, i, start, direction, dist))
            continue;
        *index = i;
        picked = true;
    }
    return picked;
}

bool MapQuerySight (const Vec3 & start, const Vec3 & end, u32 flags, float * param, float radius) {
    Map * map = CurrentMap();
    if (start.x == end.x && start.y == end.y && start.z == end.z)
        return false;
    float sight   = 1.0f;
    bool  blocked = map->sight && StQueryLine(map->sight, start, end, flags, &sight, radius);
    if (blocked && param)
        *param = sight;
    if ((flags & MAP_SIGHT_TERRAIN) && map->terrain) {
        float ground = 1.0f;
        if (TrnQueryIntFirst(map->terrain, start, end, &ground) && (!blocked || ground < sight)) {
            if (param)
                *param = ground;
            blocked = true;
        }
    }
    return blocked;
}

void MapSightSetEnabled (u32 placementId, u32 state) {
    Map * map = CurrentMap();
    if (map->sight)
        StSetState(map->sight, placementId, state);
}
