// MapQueryLayers: the game's requests to the map's props, environment and water.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/Props.h"

static Map * CurrentMap () {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT(map);
    return map;
}

// The index of the prop with that id; false when the map has no such prop.
// Ids come from the server and may name a prop this map lacks.
static bool FindProp (const Map * map, u32 propId, u32 * index) {
    if (!map->props)
        return false;
    const int found = PrFindById(map->props, propId);
    if (found < 0)
        return false;
    *index = (u32)found;
    return true;
}

void MapPropSetState (u32 propId, u32 state) {
    Map * map = CurrentMap();
    u32   index;
    if (FindProp(map, propId, &index))
        PrSetState(map->props, index, state);
}

void MapPropPlayAnimation (u32 propId, u32 animation, u32 flags) {
    Map * map = CurrentMap();
    u32   index;
    if (FindProp(map, propId, &index))
        PrPlayAnimation(map->props, index, animation, flags);
}

void MapPropSetTransform (u32 propId, const float values[5]) {
    Map * map = CurrentMap();
    u32   index;
    if (FindProp(map, propId, &index))
        PrSetTextureAdjust(map->props, index, values);
}

void MapPropSetEffect (u32 propId, u32 key, PrEffectProc callback) {
    Map * map = CurrentMap();
    u32   index;
    if (FindProp(map, propId, &index))
        PrSetEffect(map->props, index, key, callback);
}

void MapPropSetBlocking (u32 propId, u32 layer, u32 open) {
    Map * map = CurrentMap();
    u32   index;
    if (!map->path || !FindProp(map, propId, &index))
        return;
    const u32 plane = PathFindPropMap(map->path, index, layer);
    if (!plane)
        return;
    if (open)
        PathClearMapBlocked(map->path, plane);
    else
        PathSetMapBlocked(map->path, plane);
}

void MapPropCycleVisMode () {
    Map * map = CurrentMap();
    if (map->props)
        PrCycleVisMode(map->props);
}

const wchar_t * MapPropGetName (u32 index) {
    Map * map = CurrentMap();
    if (!map->props || index >= PrGetCount(map->props))
        return nullptr;
    return PrGetModelName(map->props, index);
}

void MapEnvFade (unsigned fromTag, unsigned toTag, float seconds) {
    Map * map = CurrentMap();
    if (map->environment)
        EnvFade(map->environment, fromTag, toTag, seconds);
}

void MapEnvFireworksStart (const wchar_t * const textures[4], const wchar_t * skyTexture, const wchar_t * sound,
                           i32 palette) {
    Map * map = CurrentMap();
    if (map->environment)
        EnvFireworksStart(map->environment, textures, skyTexture, sound, palette);
}

void MapEnvFireworksStop () {
    Map * map = CurrentMap();
    if (map->environment)
        EnvFireworksStop(map->environment);
}

void MapEnvSetLightZone (unsigned zone) {
    Map * map = CurrentMap();
    if (map->environment)
        EnvSetLightZone(map->environment, zone);
}

u32 MapEnvGetFlag () {
    Map * map = CurrentMap();
    return map->environment ? EnvGetWaterKind(map->environment) : 0;
}

void MapEnvGetShadowParams (unsigned type, u32 out[5]) {
    ASSERT(out);
    Map * map = CurrentMap();
    ASSERT(map->environment);
    switch (type) {
        case 0:
            EnvGetLight(map->environment, out);
            break;
        case 1:
            EnvGetMapLight(map->environment, out);
            break;
        DEFAULT_FATAL(type);
    }
}

float MapWaterGetLevel () {
    Map * map = CurrentMap();
    return map->water ? MapWaterGetCurrentLevel(map->water) : 0.0f;
}
