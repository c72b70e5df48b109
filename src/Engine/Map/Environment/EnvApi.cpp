// EnvApi: the environment object's life, set-up, tagged fades and getters.
#include "Engine/Map/Environment/EnvInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Map/Map.h"
#include "Engine/Services/PostProc/GrPostProc.h"

#include <math.h>
#include <stddef.h>

// Process-wide: the preference's fog-distance scale.
static float s_fogScale = 1.0f;

float EnvGetFogScale () {
    return s_fogScale;
}

Environment::Environment ()
    : cloud(nullptr), fireworks(nullptr), light(nullptr), sky(nullptr), waterVisible(0), fogScaleInUse(1.0f),
      locals(64), tags(offsetof(EnvTag, link)) {
    MemZero(&current, sizeof(current));
    MemZero(&saved, sizeof(saved));
    windDir[0] = 1.0f;
    windDir[1] = windDir[2] = 0.0f;
    windAngles[0] = windAngles[1] = NAN;
    tags.HashSetSlotCount(8);
    partition.SetRecordOffset((u32)offsetof(EnvRecord, partition));
    cloud = EnvCloudCreate(this);
    sky   = EnvSkyCreate(this);
}

Environment::~Environment () {
    EnvFreeContents(this);
}

void EnvFreeContents (Environment * env) {
    while (EnvTag * tag = env->tags.Head()) {
        env->tags.HashRemove(tag);
        delete tag;
    }
    if (env->partition.IsCreated()) {
        for (EnvRecord * record : env->locals)
            env->partition.RemoveObject(record);
    }
    env->partition.Clear();
    EnvRecordReleaseNames(&env->global.params);
    MemZero(&env->global.params, sizeof(env->global.params));
    for (EnvRecord * record : env->locals) {
        EnvRecordReleaseNames(&record->params);
        delete record;
    }
    env->locals.Clear();
    if (env->sky) {
        EnvSkyDestroy(env->sky);
        env->sky = nullptr;
    }
    if (env->light) {
        EnvLightDestroy(env->light);
        env->light = nullptr;
    }
    if (env->cloud) {
        EnvCloudDestroy(env->cloud);
        env->cloud = nullptr;
    }
}

u32 EnvFogColorArgb (const EnvFogSection & fog) {
    return 0xFF000000u | (u32)fog.color[2] << 16 | (u32)fog.color[1] << 8 | fog.color[0];
}

// A map loaded without a graphics device (a bloat, a tool) has no fog to set.
void EnvSetDeviceFog (const u32 * color, float fogNear, float fogFar) {
    if (GrDeviceIsCreated())
        GrDeviceSetFog(nullptr, color, fogNear, fogFar);
}

void EnvSetDeviceHaze (float hazeNear, float hazeFar) {
    if (GrDeviceIsCreated())
        GrDeviceSetHaze(nullptr, hazeNear, hazeFar);
}

void EnvSetup (Environment * env, const MapParams & params, TrnTerrain * terrain, MapWater * water) {
    env->windDir[0]    = 1.0f;
    env->windDir[1]    = 0.0f;
    env->windDir[2]    = 0.0f;
    env->windAngles[0] = env->windAngles[1] = NAN;
    env->fogScaleInUse = s_fogScale;
    env->waterVisible  = 0;
    env->current       = env->global.params;
    env->light         = EnvLightCreate(params, &env->global.params.light);
    EnvSkySetFarDistance(env->sky, ENV_FAR_DISTANCE);
    if (terrain)
        EnvCloudSetup(env->cloud, terrain);

    const float rect[4] = {params.x0, params.y0, params.x1, params.y1};
    env->partition.Create(rect, 16);
    for (unsigned i = 0; i < env->locals.Count(); ++i) {
        EnvRecord * record = env->locals[i];
        env->partition.SetObjectCircle(record, record->params.centerX, record->params.centerY,
                                       sqrtf(record->params.outerRadiusSq));
        record->listIndex = (int)i;
    }

    if (water) {
        if (env->global.params.water.patternTexture)
            MapWaterSetTexture(water, env->global.params.water.patternTexture);
        if (env->global.params.water.perturbTexture)
            MapWaterSetTexture2(water, env->global.params.water.perturbTexture);
    }

    const EnvFogSection & fog = env->global.params.fog;
    u32 color = EnvFogColorArgb(fog);
    EnvSetDeviceFog(&color, fog.start, fog.end * s_fogScale);
    EnvSetDeviceHaze(-fog.hazeStart, -fog.hazeEnd);
}

Environment * EnvCreateDefault (const MapParams & params) {
    Environment * env = new Environment;
    env->global.params = g_envDefaultParams;
    env->global.tag    = nullptr;
    EnvSetup(env, params, nullptr, nullptr);
    return env;
}

Environment * EnvCreateFromData (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps,
                                 TrnTerrain * terrain, MapWater * water) {
    Environment * env = EnvImportData(bytes, data, deps);
    if (!env)
        return nullptr;
    EnvSetup(env, params, terrain, water);
    return env;
}

void EnvDestroy (Environment * env) {
    ASSERT(env);
    if (env->fireworks) {
        EnvFireworksDestroy(env->fireworks);
        env->fireworks = nullptr;
        EnvRecordReleaseNames(&env->global.params);
        env->global.params = env->saved;
        MemZero(&env->saved, sizeof(env->saved));
    }
    delete env;

    u32 black = 0;
    EnvSetDeviceFog(&black, 0.0f, 0.0f);
    EnvSetDeviceHaze(0.0f, 0.0f);
    PostProcClearEffects();
}

//============================================================================
// Tagged environments
//============================================================================
EnvTag * EnvTagFind (Environment * env, unsigned tagId) {
    return env->tags.HashFindDword(tagId);
}

void EnvFade (Environment * env, unsigned fromTag, unsigned toTag, float seconds) {
    EnvTag * from = EnvTagFind(env, fromTag);
    EnvTag * to   = EnvTagFind(env, toTag);
    if (!to) {
        LogPrint(LOG_ERROR, "EnvFade() could not find tagged environment %u", toTag);
        return;
    }
    if (from != to) {
        EnvRecord * dst = &env->global;
        if (from && from->index >= 0 && (unsigned)from->index < env->locals.Count())
            dst = env->locals[(unsigned)from->index];
        if (to->index < 0 || (unsigned)to->index >= env->locals.Count()) {
            // Only a local record can be faded to: the global one would be
            // copied onto itself or onto a local record it already feeds.
            LogPrint(LOG_ERROR, "EnvFade() tagged environment %u names no local environment", toTag);
        }
        else {
            EnvRecord * src = env->locals[(unsigned)to->index];
            EnvRecordAcquireNames(&src->params);
            EnvRecordReleaseNames(&dst->params);
            EnvParamsCopySections(&dst->params, &src->params);
        }
    }
    EnvCloudInvalidate(env->cloud);
    EnvSkyInvalidate(env->sky);
}

//============================================================================
// Getters and setters
//============================================================================
float EnvGetWaterDepth (const Environment * env) {
    return env->current.water.depth;
}

float EnvGetViewDistance (const Environment * env) {
    float scale = env->fogScaleInUse;
    return scale > 1.0f ? env->current.fog.end * (scale + 0.5f) : env->current.fog.end * scale;
}

void EnvGetFogColor (const Environment * env, u8 bgr[3]) {
    bgr[0] = env->current.fog.color[0];
    bgr[1] = env->current.fog.color[1];
    bgr[2] = env->current.fog.color[2];
}

void EnvSetFogScale (float scale) {
    // The negated test also takes a NaN to the floor.
    s_fogScale = !(scale >= 0.1f) ? 0.1f : scale;
}

static u32 ColorWord (const u8 bgr[3]) {
    return (u32)bgr[0] | (u32)bgr[1] << 8 | (u32)bgr[2] << 16;
}

static u32 FloatWord (float value) {
    u32 word;
    MemCopy(&word, &value, sizeof(word));
    return word;
}

static void LightWords (const EnvLightSection & light, u32 out[5]) {
    out[0] = ColorWord(light.ambientColor);
    out[1] = FloatWord(light.ambientIntensity);
    out[2] = ColorWord(light.sunColor);
    out[3] = FloatWord(light.sunIntensity);
    out[4] = FloatWord(light.sunAngle);
}

void EnvGetLight (const Environment * env, u32 out[5]) {
    LightWords(env->current.light, out);
}

void EnvGetMapLight (const Environment * env, u32 out[5]) {
    LightWords(env->global.params.light, out);
}

void EnvGetLightDirection (const Environment * env, float out[3]) {
    const float * dir = EnvLightGetDirection(env->light);
    out[0] = dir[0];
    out[1] = dir[1];
    out[2] = dir[2];
}

void EnvSetLightZone (Environment * env, unsigned zone) {
    EnvLightSetZone(env->light, zone);
}

u32 EnvGetReflectFlags (const Environment * env) {
    return env->current.water.reflectFlags;
}

u32 EnvGetWaterKind (const Environment * env) {
    return env->current.water.kind;
}

u32 EnvGetWaterVisible (const Environment * env) {
    return env->waterVisible;
}

float EnvGetWindSway (const Environment * env) {
    return env->current.wind.speed / 800.0f;
}
