// MapQueryAltitude: heights, ground normals and surface codes under a map position.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/PathEngine/PathEngine.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Model/Model.h"

// Surface codes of prop models by their file flags, first match wins.
#define MAP_SURFACE_FLAG_A 0x100u
#define MAP_SURFACE_FLAG_B 0x10u
#define MAP_SURFACE_FLAG_C 0x80u
#define MAP_SURFACE_A      28u
#define MAP_SURFACE_B      40u
#define MAP_SURFACE_C      12u
// A terrain tile's surface bits, and the code when they are clear.
#define MAP_TILE_SURFACE_MASK 0x3cu
#define MAP_SURFACE_DEFAULT   4u

static Map * CurrentMap () {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT(map);
    return map;
}

// The prop and its layer behind a plane; false for the ground, a plane the
// path layer does not know, or a prop the props layer does not hold (the
// path and props chunks come from the file and need not agree).
static bool PlaneProp (const Map * map, u32 plane, u32 * propIndex, u32 * layer) {
    if (!plane || !map->path || !map->props)
        return false;
    i32 index = -1;
    i32 propLayer = -1;
    PathGetProp(map->path, plane, &index, &propLayer);
    if (index < 0 || propLayer < 0 || (u32)index >= PrGetCount(map->props))
        return false;
    *propIndex = (u32)index;
    *layer     = (u32)propLayer;
    return true;
}

// Moves a point outside the rectangle into it, shrunk on each side by one
// unit, or by the whole size when the rectangle is narrower than that.
static float ClampInto (float v, float lo, float hi) {
    const float size   = hi - lo;
    const float margin = size < 1.0f ? size : 1.0f;
    if (v < lo + margin)
        return lo + margin;
    if (v > hi - margin)
        return hi - margin;
    return v;
}

bool MapQueryAltitude (const MapPoint & position, float zHint, float * altitude, Vec3 * normal) {
    Map * map = CurrentMap();
    if (map->pathEngine && PeIsLoaded(map->pathEngine)) {
        if (normal)
            *normal = Vec3{ 0, 0, -1 };
        float height = 0;
        const bool found = PeQueryAltitude(map->pathEngine, Vec2{ position.x, position.y }, &height);
        if (altitude)
            *altitude = found ? height : 0.0f;
        return found;
    }

    float x = position.x;
    float y = position.y;
    const MapParams & r = map->params;
    if (!(x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1)) {
        LogPrint(LOG_ERROR, "MapQueryAltitude() invalid params point=(%f,%f,%u) mapRect=(%f,%f,%f,%f)", (double)x,
                 (double)y, position.plane, (double)r.x0, (double)r.y0, (double)r.x1, (double)r.y1);
        x = ClampInto(x, r.x0, r.x1);
        y = ClampInto(y, r.y0, r.y1);
    }

    // The terrain answers a z (growing downwards) over a circle whose
    // radius is the hint; the map's altitudes are heights.
    float z     = 0;
    bool  found = map->terrain && TrnQueryAlt(map->terrain, Circle{ x, y, zHint }, &z, normal);
    const float terrain = found ? -z : 0.0f;
    if (!position.plane) {
        if (altitude)
            *altitude = terrain;
        return found;
    }

    if (normal)
        *normal = Vec3{ 0, 0, -1 };
    if (!altitude)
        return found;
    *altitude = terrain;
    u32 propIndex, layer;
    if (!PlaneProp(map, position.plane, &propIndex, &layer))
        return false;
    // The prop layer answers a z (growing downwards) of the first surface
    // below a point raised far above the ground, looked for along a plain
    // ray.
    float propZ = 0;
    if (!PrQueryAltitude(map->props, propIndex, layer, Vec3{ x, y, -terrain }, 0.0f, &propZ))
        return false;
    // The higher of the two: a bridge deck over the ground, the ground over
    // a deck that dips beneath it.
    *altitude = -propZ > terrain ? -propZ : terrain;
    return true;
}

float MapQueryAltitudeOf (const MapPoint & position, float zHint) {
    float altitude = 0;
    return MapQueryAltitude(position, zHint, &altitude, nullptr) ? altitude : 0.0f;
}

float MapQueryTerrainAltitude (const Vec2 & point, float zHint) {
    Map * map = CurrentMap();
    // A point off the terrain is a caller's slip that ordinary play can
    // produce (a ray or a position past the edge): it stands on height 0.
    float z = 0;
    if (!map->terrain || !TrnQueryAlt(map->terrain, Circle{ point.x, point.y, zHint }, &z, nullptr))
        return 0.0f;
    return -z;
}

void MapQueryGeometry (const MapPoint & position, float radius, Vec3 * normal) {
    ASSERT(normal);
    Map * map = CurrentMap();
    *normal = Vec3{ 0, 0, -1 };
    if (position.plane || !map->terrain)
        return;
    TrnQueryGeoCircle(map->terrain, Circle{ position.x, position.y, radius }, normal);
}

u32 MapQuerySurface (const MapPoint & position) {
    Map * map = CurrentMap();
    if (position.plane) {
        u32 propIndex, layer;
        if (!PlaneProp(map, position.plane, &propIndex, &layer))
            return 0;
        HModel model = PrGetModel(map->props, propIndex);
        if (!model)
            return 0;
        const u32 flags = ModelGetFileFlags(model);
        HandleClose(model);
        if (flags & MAP_SURFACE_FLAG_A)
            return MAP_SURFACE_A;
        if (flags & MAP_SURFACE_FLAG_B)
            return MAP_SURFACE_B;
        if (flags & MAP_SURFACE_FLAG_C)
            return MAP_SURFACE_C;
        return 0;
    }
    Coord2u cell;
    if (!map->terrain || !TrnQueryCoord(map->terrain, Vec2{ position.x, position.y }, &cell))
        return 0;
    const u32 code = TrnMapGetTileAt(map->terrain, cell) & MAP_TILE_SURFACE_MASK;
    return code ? code : MAP_SURFACE_DEFAULT;
}
