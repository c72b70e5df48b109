// MapUpdate: the map's layers brought up to date for a view once a frame, the animation pause and the debug switches.
#include "Engine/Map/MapUpdateInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Shore/Shore.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnTexBlend.h"
#include "Engine/Map/Terrain/TrnTexMat.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Sound/Snd.h"

#include <math.h>
#include <string.h>

// Beyond this the listener stays this far from the target on the line to
// the camera, so a high camera still hears the ground it looks at.
#define MAP_LISTENER_DISTANCE 360.0f

#define MAP_UPDATE_DONE    0x1u    // an update ran since load (or the loading screen)
#define MAP_UPDATE_SURFACE 0x2u    // the device surfaces were recreated for this map
#define MAP_DRAW_WATER     0x2u

static bool                 s_record;
static TArray<const char *> s_steps(32);

Map * MapFrameCurrent () {
    return static_cast<Map *>(PropGet(PROP_SLOT_MAP));
}

void MapFrameStep (const char * name) {
    if (s_record)
        s_steps.Add(name);
}

void MapFrameRecordForTest (bool record) {
    s_record = record;
    s_steps.SetCount(0);
}

const TArray<const char *> & MapFrameGetStepsForTest () {
    return s_steps;
}

static float FloatOfWord (u32 word) {
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}

// The light words hold colours as B, G, R, 0 from the low byte up; the
// terrain and the shore take them as blue, green, red bytes.
static void ColorOfWord (u32 word, u8 bgr[3]) {
    bgr[0] = (u8)word;
    bgr[1] = (u8)(word >> 8);
    bgr[2] = (u8)(word >> 16);
}

static bool SameVec (const Vec3 & a, const Vec3 & b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

static void UpdateLighting (Map * map) {
    u32   light[5];
    float dir[3];
    EnvGetLight(map->environment, light);
    EnvGetLightDirection(map->environment, dir);
    u8 sun[3], ambient[3];
    ColorOfWord(light[2], sun);
    ColorOfWord(light[0], ambient);
    const Vec3 sunDir = { dir[0], dir[1], dir[2] };
    if (map->terrain)
        TrnTexSetLight(map->terrain, sun, FloatOfWord(light[3]), ambient, FloatOfWord(light[1]), sunDir);
    MapFrameStep("TrnTexSetLight");
    if (map->shore) {
        ShrSetLighting(map->shore, sunDir, sun, FloatOfWord(light[3]), ambient, FloatOfWord(light[1]));
        MapFrameStep("ShrSetLighting");
    }
}

static void UpdateListener (const Map * map, const Vec3 & camera, const Vec3 & target, const Vec3 & dir,
                            float distance) {
    Vec3 position = camera;
    if (!map->paused && distance > MAP_LISTENER_DISTANCE)
        position = Vec3{ target.x - dir.x * MAP_LISTENER_DISTANCE, target.y - dir.y * MAP_LISTENER_DISTANCE,
                         target.z - dir.z * MAP_LISTENER_DISTANCE };
    SndSetListener(position, dir);
    SndUpdate();
    MapFrameStep("SndSetListener");
}

void MapUpdate (float seconds, const Vec3 & camera, const Vec3 & target, const Vec3 & up, Vec3 * dir) {
    Map * map = MapFrameCurrent();
    ASSERT_TEXT(map, "map");
    ASSERT_TEXT(dir, "dir");
    map->frameCount += 1;
    if (map->sound) {
        MapSoundUpdate(map->sound, target);
        MapFrameStep("MapSoundUpdate");
    }

    const Vec3  delta    = { target.x - camera.x, target.y - camera.y, target.z - camera.z };
    const float distance = sqrtf(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    // A camera on its target has no direction: the frame goes on with none
    // rather than dividing by zero.
    *dir = distance > 0.0f ? Vec3{ delta.x / distance, delta.y / distance, delta.z / distance } : Vec3{ 0, 0, 0 };

    const float focus[3]   = { target.x, target.y, target.z };
    const float viewDir[3] = { dir->x, dir->y, dir->z };
    EnvUpdate(map->environment, map->water, seconds, focus, viewDir);
    MapFrameStep("EnvUpdate");
    if (map->shore) {
        ShrUpdate(map->shore, seconds, MapWaterGetCurrentLevel(map->water), camera);
        MapFrameStep("ShrUpdate");
    }

    bool changed = false, waterVisible = false;
    MapVisUpdate(camera.x, camera.y, camera.z, -EnvGetWaterDepth(map->environment), &changed, &waterVisible);
    MapFrameStep("MapVisUpdate");
    map->drawFlags = waterVisible ? map->drawFlags | MAP_DRAW_WATER : map->drawFlags & ~MAP_DRAW_WATER;

    const bool updatedBefore = (map->updateFlags & MAP_UPDATE_DONE) != 0;
    if (!updatedBefore) {
        MapVisMarkAllVisible();
        MapFrameStep("MapVisMarkAllVisible");
    }
    if (!(map->updateFlags & MAP_UPDATE_SURFACE)) {
        GrDeviceRecreateSurface(nullptr);
        MapFrameStep("GrDeviceRecreateSurface");
        map->updateFlags |= MAP_UPDATE_SURFACE;
    }

    UpdateLighting(map);
    // 0 exactly when an earlier update ran and this one changed the visibility.
    const unsigned terrainFlag = updatedBefore && changed ? 0 : 1;
    if (map->terrain)
        TrnUpdate(map->terrain, camera, target, terrainFlag);
    MapFrameStep("TrnUpdate");

    if (map->props) {
        PrUpdate(map->props, camera, target, EnvGetViewDistance(map->environment));
        MapFrameStep("PrUpdate");
    }
    if (map->zones) {
        ZnUpdate(map->zones, camera, target);
        MapFrameStep("ZnUpdate");
    }

    UpdateListener(map, camera, target, *dir, distance);

    if (!SameVec(camera, map->camera) || !SameVec(target, map->target) || !SameVec(up, map->up)) {
        MapOverlayViewChanged(map);
        MapFrameStep("MapOverlayViewChanged");
        map->camera = camera;
        map->target = target;
        map->up     = up;
    }

    map->updateFlags |= MAP_UPDATE_DONE;
    if (MapPrefGet(MAP_PREF_VIS_DEBUG)) {
        MapVisDebugBuild();
        MapFrameStep("MapVisDebugBuild");
    }
}

//============================================================================
// Animation pause (cinematics) and debug switches
//============================================================================
void MapPauseAnimation () {
    Map * map = MapFrameCurrent();
    ASSERT_TEXT(map, "map");
    map->paused = 1;
    if (map->terrain)
        TrnSetBudget(map->terrain, 1);
    if (map->props)
        PrSetAnimating(map->props, false);
    if (map->zones) {
        ZnSetUpdateEnabled(map->zones, false);
        MapFrameStep("ZnSetUpdateEnabled");
    }
    if (map->sound)
        MapSoundSetEnabled(map->sound, false, true);
}

void MapResumeAnimation () {
    Map * map = MapFrameCurrent();
    if (!map)
        return;
    map->paused = 0;
    if (map->terrain) {
        TrnSetBudget(map->terrain, 0);
        TrnSetUpdateEnabled(map->terrain, true);
    }
    if (map->props)
        PrSetAnimating(map->props, true);
    if (map->zones) {
        ZnSetUpdateEnabled(map->zones, true);
        MapFrameStep("ZnSetUpdateEnabled");
    }
    if (map->sound)
        MapSoundSetEnabled(map->sound, true, true);
}

void MapTerrainSetUpdate (bool on) {
    Map * map = MapFrameCurrent();
    if (map && map->terrain)
        TrnSetUpdateEnabled(map->terrain, on);
}

void MapTerrainSetBudget (unsigned budget) {
    // The budget comes from a debug command: one out of range is refused.
    if (budget >= MAP_TERRAIN_BUDGETS) {
        LogPrint(LOG_ERROR, "MapTerrainSetBudget: budget %u is out of range", budget);
        return;
    }
    Map * map = MapFrameCurrent();
    if (map && map->terrain)
        TrnSetBudget(map->terrain, budget);
}

void MapTerrainToggleWireframe () {
    Map * map = MapFrameCurrent();
    if (map && map->terrain) {
        TrnToggleDebug(map->terrain);
        MapFrameStep("TrnToggleDebug");
    }
}

void MapToggleVisDebug () {
    MapPrefSet(MAP_PREF_VIS_DEBUG, MapPrefGet(MAP_PREF_VIS_DEBUG) ? 0 : 1);
    MapVisReset();
}
