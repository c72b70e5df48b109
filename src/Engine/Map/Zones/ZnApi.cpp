// ZnApi: the zones object of a map, made from its Zones chunk, and the entries the map calls.
#include "Engine/Map/Zones/ZnInt.h"
#include "Engine/Map/Zones/ZonesForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"

#include <math.h>
#include <new>

// Shared by every zones object; each copies it when it is made.
static unsigned s_density = 1;

void ZnMapRect (const MapParams & params, float rect[4]) {
    rect[0] = params.x0;
    rect[1] = params.y0;
    rect[2] = params.x1;
    rect[3] = params.y1;
}

// The parts are made in order (definitions, models, zone map, population)
// and destroyed in reverse.
CZones * ZnObjectCreate (const MapParams & params, u32 flags, bool buildWindows) {
    CZones * zones = new CZones();
    ZnMapRect(params, zones->mapRect);
    zones->mapFlags = flags;
    zones->density  = s_density;
    ZnDefsInit(&zones->defs);
    ZnModelsInit(&zones->models);
    ZnMapCreate(&zones->map, zones, zones->mapRect, flags, zones->density, buildWindows);
    ZnPopInit(&zones->pop, zones->mapRect, buildWindows);
    return zones;
}

void ZnObjectDestroy (CZones * zones) {
    ZnPopDestroy(&zones->pop, &zones->defs);
    ZnMapDestroy(&zones->map);
    ZnModelsDestroy(&zones->models);
    ZnDefsDestroy(&zones->defs);
    delete zones;
}

CZones * ZnCreate (const MapParams & params, u32 flags) {
    return ZnObjectCreate(params, flags, true);
}

CZones * ZnCreateFromBloat (const MapParams & params, u32 flags, unsigned bytes, const void * data,
                            const wchar_t * deps) {
    ASSERT_TEXT(!bytes || data, "!bloatDataLength || bloatData");
    if (ZnFailingForTest())
        return nullptr;
    CZones * zones = ZnObjectCreate(params, flags, true);
    if (!ZnImport(zones, bytes, data, deps)) {
        ZnObjectDestroy(zones);
        return nullptr;
    }
    ZnMapRefresh(&zones->map);
    return zones;
}

void ZnDestroy (CZones * zones) {
    ASSERT_TEXT(zones, "zones");
    ZnObjectDestroy(zones);
}

bool ZnDataBloat (const MapParams & params, unsigned bytes, const void * data, TArray<u8> * out) {
    ASSERT_TEXT(!bytes || data, "!stripDataLength || stripData");
    ASSERT_TEXT(out, "buffer");
    CZones *   zones = ZnObjectCreate(params, params.flags, false);
    const bool ok    = ZnBloat(zones, bytes, data, out);
    ZnObjectDestroy(zones);
    return ok;
}

void ZnSetTerrain (CZones * zones, TrnTerrain * terrain) {
    ASSERT_TEXT(zones, "zones");
    zones->pop.terrain = terrain;
}

void ZnSetEnvironment (CZones * zones, Environment * environment) {
    ASSERT_TEXT(zones, "zones");
    zones->pop.environment = environment;
}

void ZnSetUpdateEnabled (CZones * zones, bool enabled) {
    ASSERT_TEXT(zones, "zones");
    zones->map.occlusionDisabled = enabled ? 0 : 1;
}

// Above 2 the windows would outgrow the map's visibility grids.
void ZnSetDensity (unsigned density) {
    if (density > 2)
        LogPrint(LOG_ERROR, "Zones: density %u held at 2", density);
    s_density = density == 0 ? 1 : density > 2 ? 2 : density;
}

unsigned ZnGetDensity () {
    return s_density;
}

//============================================================================
// The frame
//============================================================================
static bool FiniteVec (const Vec3 & v) {
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

// A camera that is not a number would wreck the windows' cells: the last one is kept.
void ZnUpdate (CZones * zones, const Vec3 & eye, const Vec3 & focus) {
    ASSERT_TEXT(zones, "zones");
    Vec3 useEye   = eye;
    Vec3 useFocus = focus;
    if (!FiniteVec(eye)) {
        LogPrint(LOG_ERROR, "Zones: eye not finite, the last one kept");
        useEye = zones->map.eye;
    }
    if (!FiniteVec(focus)) {
        LogPrint(LOG_ERROR, "Zones: focus not finite, the last one kept");
        useFocus = zones->map.focus;
    }
    ZnMapUpdate(&zones->map, useEye, useFocus);
}

void ZnQueryModels (CZones * zones, unsigned pass, float timeStep, float animationRate, i32 frameNumber,
                    TArray<HGrModel> * models) {
    ASSERT_TEXT(zones, "zones");
    ASSERT_TEXT(models, "models");
    ZnMapQueryModels(&zones->map, pass, timeStep, animationRate, frameNumber, models);
}

//============================================================================
// Placements
//============================================================================
static bool s_testFail;

void ZnBuildPlacements (CZones * zones, unsigned minLevel, TArray<ZnPlacement> * out) {
    ASSERT_TEXT(zones, "zones");
    ASSERT_TEXT(minLevel < ZONE_LEVEL_COUNT, "minLevel < ZONE_LEVEL_COUNT");
    ASSERT_TEXT(out, "placementArray");
    if (zones->map.windowsBuilt)
        ZnMapBuildPlacements(&zones->map, minLevel, false, out);
}

//============================================================================
// Test seam
//============================================================================
void ZnFailForTest (bool fail) {
    s_testFail = fail;
}

bool ZnFailingForTest () {
    return s_testFail;
}

void ZnClearForTest () {
    s_testFail = false;
}
