// MapDraw: the models of the map for a frame: the water's reflection pass, the main scene, and the loading screen's single frame.
#include "Engine/Map/MapUpdateInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Shore/Shore.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/GrPostProc.h"

#include <math.h>

#define MAP_UPDATE_DONE   0x1u
#define MAP_DRAW_OVERLAYS 0x1u
#define MAP_DRAW_WATER    0x2u

// The environment's reflection flags.
#define MAP_REFLECT_AGENTS  0x1u
#define MAP_REFLECT_PROPS   0x2u    // and groundcover
#define MAP_REFLECT_TERRAIN 0x4u

// The second pass of the props and groundcover is their reflection.
#define MAP_PASS_MAIN    0
#define MAP_PASS_REFLECT 1

static void LookAt (const Vec3 & eye, const Vec3 & target, const Vec3 & up) {
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
}

// The model view follows the screen's corner point through the current view.
static void SetModelViewFromTransform () {
    Vec3 nearPoint, farPoint;
    GrTransformScreenToWorld(&nearPoint, 0.0f, 0.0f, 0);
    GrTransformScreenToWorld(&farPoint, 0.0f, 0.0f, 1);
    Vec3 dir;
    MathNormalize3(&dir, Vec3{ farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z });
    ModelSetView(nearPoint.x, nearPoint.y, nearPoint.z, dir.x, dir.y, dir.z);
}

static void SetCullPoints (Map * map) {
    TArray<Vec3> points;
    unsigned     count = 0;
    if (map->occluders)
        OccludersQuery(map->occluders, map->camera, &points, &count);
    GrViewSetCullPoints(count, points.Data());
}

static void SetTransformsFrom (const TArray<HGrModel> & models, unsigned first) {
    if (models.Count() > first)
        GrModelArraySetCurrentTransforms(models.Count() - first, models.Data() + first);
}

static void CollectSky (Map * map, TArray<HGrModel> * models) {
    const float camera[3] = { map->camera.x, map->camera.y, map->camera.z };
    EnvCollectModels(map->environment, camera, models);
    MapFrameStep("EnvCollectModels");
}

//============================================================================
// Water reflection
//============================================================================
void MapCollectModels (float seconds, unsigned extraCount, const HGrModel extra[]) {
    Map * map = MapFrameCurrent();
    ASSERT_TEXT(map, "map");
    if (!(map->drawFlags & MAP_DRAW_WATER) || !EnvGetWaterVisible(map->environment))
        return;
    const u32   flags = EnvGetReflectFlags(map->environment);
    const float level = MapWaterGetCurrentLevel(map->water);
    const Vec3  down  = { 0, 0, -1 };

    GrTransformPush(GR_TRANSFORM_VIEW);
    LookAt(Vec3{ map->camera.x, map->camera.y, 2 * level - map->camera.z },
           Vec3{ map->target.x, map->target.y, 2 * level - map->target.z }, down);
    SetModelViewFromTransform();

    ASSERT_TEXT(!map->renderModels.Count(), "!map->renderModels.Count()");
    TArray<HGrModel> & models = map->renderModels;
    const unsigned     pref   = MapPrefGet(MAP_PREF_REFLECTIONS);
    if (pref >= 2) {
        if (extraCount && ((flags & MAP_REFLECT_AGENTS) || pref == 3)) {
            for (unsigned i = 0; i < extraCount; ++i)
                models.Add(extra[i]);
            MapFrameStep("ReflectExtra");
        }
        if ((flags & MAP_REFLECT_PROPS) || pref == 3) {
            if (map->props) {
                PrCollect(map->props, MAP_PASS_REFLECT, seconds, map->frameCount, &models, nullptr);
                MapFrameStep("PrCollect");
            }
            if (map->zones) {
                ZnQueryModels(map->zones, 1, seconds, EnvGetWindSway(map->environment), (i32)map->frameCount, &models);
                MapFrameStep("ZnQueryModels");
            }
        }
    }
    if ((pref >= 1 && (flags & MAP_REFLECT_TERRAIN)) || pref == 3) {
        if (map->terrain)
            TrnGetRenderModels(map->terrain, 1, &models);
        MapFrameStep("TrnGetRenderModels");
    }

    SetCullPoints(map);
    SetTransformsFrom(models, 0);

    // The sky stands about an eye at x = y = 0.
    const unsigned skyFirst = models.Count();
    LookAt(Vec3{ 0, 0, 2 * level - map->camera.z },
           Vec3{ map->target.x - map->camera.x, map->target.y - map->camera.y, 2 * level - map->target.z }, down);
    CollectSky(map, &models);
    SetTransformsFrom(models, skyFirst);

    MapWaterCollect(map->water, models.Count(), models.Data());
    MapFrameStep("MapWaterCollect");
    models.SetCount(0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

//============================================================================
// The main scene
//============================================================================
void MapDraw (float seconds, TArray<HGrModel> * models, TArray<HGrModel> * extra, u32 * clear, u32 * clearColor) {
    Map * map = MapFrameCurrent();
    ASSERT_TEXT(map, "map");
    ASSERT_TEXT(models, "models");
    ASSERT_TEXT(!clear || clearColor, "!clear || clearColor");
    const bool visDebug = MapPrefGet(MAP_PREF_VIS_DEBUG) != 0;
    HGrModel   debugModels[2];
    unsigned   debugCount = visDebug ? MapVisDebugGetModels(debugModels) : 0;

    if (map->props) {
        PrCollect(map->props, MAP_PASS_MAIN, seconds, map->frameCount, models, extra);
        MapFrameStep("PrCollect");
    }
    if (map->zones) {
        ZnQueryModels(map->zones, 0, seconds, EnvGetWindSway(map->environment), (i32)map->frameCount, models);
        MapFrameStep("ZnQueryModels");
    }
    if (map->drawFlags & MAP_DRAW_OVERLAYS) {
        MapOverlayCollect(map, seconds, models);
        MapFrameStep("MapOverlayCollect");
    }
    if (map->terrain)
        TrnGetRenderModels(map->terrain, 0, models);
    MapFrameStep("TrnGetRenderModels");
    if ((map->drawFlags & MAP_DRAW_WATER) && map->shore) {
        ShrDraw(map->shore, models);
        MapFrameStep("ShrDraw");
    }
    // The boxes of the visibility debug go with the scene, its picture on top at the end.
    if (debugCount > 1) {
        models->Add(debugModels[1]);
        MapFrameStep("MapVisDebugLines");
    }
    if (map->path) {
        PathCollectDebugModel(map->path, models);
        MapFrameStep("PathCollectDebugModel");
    }
    if (map->occluders) {
        OccludersCollectDebug(map->occluders, models);
        MapFrameStep("OccludersCollectDebug");
    }

    SetCullPoints(map);
    SetTransformsFrom(*models, 0);
    if (extra && extra->Count())
        SetTransformsFrom(*extra, 0);

    GrTransformPush(GR_TRANSFORM_VIEW);
    LookAt(Vec3{ 0, 0, map->camera.z },
           Vec3{ map->target.x - map->camera.x, map->target.y - map->camera.y, map->target.z }, map->up);
    const unsigned skyFirst = models->Count();
    CollectSky(map, models);
    if (map->drawFlags & MAP_DRAW_WATER) {
        MapWaterDraw(map->water, models);
        MapFrameStep("MapWaterDraw");
    }
    SetTransformsFrom(*models, skyFirst);
    if (models->Count() > skyFirst) {
        EnvSetLightZone(map->environment, 2);
        GrModelArraySetCurrentLights(models->Count() - skyFirst, models->Data() + skyFirst);
        EnvSetLightZone(map->environment, 0);
    }
    GrTransformPop(GR_TRANSFORM_VIEW, 1);

    if (debugCount) {
        models->Add(debugModels[0]);
        MapFrameStep("MapVisDebugPicture");
    }

    if (clear) {
        if (map->drawFlags & MAP_DRAW_WATER) {
            u8 bgr[3];
            EnvGetFogColor(map->environment, bgr);
            *clear      = 1;
            *clearColor = (u32)bgr[0] | (u32)bgr[1] << 8 | (u32)bgr[2] << 16 | 0xFFu << 24;
        } else {
            *clear = 0;
        }
    }
}

//============================================================================
// The loading screen's frame
//============================================================================
void MapDrawLoading (const Vec3 & camera, const Vec3 & target, const Vec3 & up, HGrTexture renderTarget) {
    Map * map = MapFrameCurrent();
    ASSERT_TEXT(map, "map");
    const Vec3 savedCamera = map->camera;
    const Vec3 savedTarget = map->target;
    const Vec3 savedUp     = map->up;
    map->updateFlags &= ~MAP_UPDATE_DONE;
    ASSERT_TEXT(!map->renderModels.Count(), "!map->renderModels.Count()");

    Vec3 dir;
    MapUpdate(0, camera, target, up, &dir);
    // The frame is shown once: everything it draws loads now.
    ModelNestSyncLoad(1);
    ModelTexNestSyncLoad(1);
    MapCollectModels(0, 0, nullptr);
    ModelSetView(camera.x, camera.y, camera.z, dir.x, dir.y, dir.z);
    const u32 drawFlags = map->drawFlags;
    map->drawFlags &= ~MAP_DRAW_OVERLAYS;
    u32 clear = 0, color = 0;
    MapDraw(0, &map->renderModels, nullptr, &clear, &color);
    map->drawFlags = (map->drawFlags & ~MAP_DRAW_OVERLAYS) | (drawFlags & MAP_DRAW_OVERLAYS);
    ModelNestSyncLoad(0);
    ModelTexNestSyncLoad(0);

    if (renderTarget) {
        GrDeviceSetRenderTarget(nullptr, renderTarget, true, nullptr);
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &color);
        GrDeviceRenderModels(nullptr, map->renderModels.Count(), map->renderModels.Data(), 0);
        GrDeviceFlush(nullptr);
        GrDeviceSetRenderTarget(nullptr, nullptr, true, nullptr);
    } else {
        PostProcRender(&map->renderModels, nullptr, clear, &color);
    }

    map->camera = savedCamera;
    map->target = savedTarget;
    map->up     = savedUp;
    map->updateFlags &= ~MAP_UPDATE_DONE;
    map->renderModels.SetCount(0);
    MapUpdate(0, savedCamera, savedTarget, savedUp, &dir);
}
