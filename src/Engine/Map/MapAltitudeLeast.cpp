// MapAltitudeLeast: the least altitude query of the map: the terrain's, on every plane.
// LEAST STAND-IN: the map's altitude queries (PathEngine mesh, prop layers, the rectangle's clamp) replace this file.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Map/Terrain/Terrain.h"

float MapQueryAltitudeOf (const MapPoint & position, float zHint) {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    float altitude = 0.0f;
    if (!map || !map->terrain || !TrnQueryAlt(map->terrain, Vec3{ position.x, position.y, zHint }, &altitude, nullptr))
        return 0.0f;
    return altitude;
}
