// EnvUpdate: the per-frame blend of the records around the point of interest, and what it drives.
#include "Engine/Map/Environment/EnvInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/GrPostProc.h"

#include <math.h>

// The blended values, in sections. Each section is fed whole, from the
// record when its mask has the section's bit, else from the global record.
enum {
    BLEND_POST  = 0,    // bloom, tint amount, tint level, tint B, G, R
    BLEND_FOG   = 6,    // B, G, R, start, end, haze start, haze end
    BLEND_LIGHT = 13,   // ambient B, G, R, intensity, sun B, G, R, intensity
    BLEND_SKY   = 21,   // dome size, haze offset, haze scale, scroll 1, scroll 2, sun size
    BLEND_WATER = 27,   // 9 floats, absorption B, G, R, A, surface B, G, R, A
    BLEND_WIND  = 44,   // azimuth, elevation, gustiness, speed
    BLEND_COUNT = 48,
};

// Process-wide: the wind clock and the candidates, reused every frame.
static float               s_windClock;
static TArray<EnvRecord *> s_candidates(64);

static void GatherPost (const EnvPostSection & s, float * v) {
    v[0] = s.bloom;
    v[1] = s.tintAmount;
    v[2] = s.tintLevel;
    v[3] = s.tintColor[0];
    v[4] = s.tintColor[1];
    v[5] = s.tintColor[2];
}

static void GatherFog (const EnvFogSection & s, float * v) {
    v[0] = s.color[0];
    v[1] = s.color[1];
    v[2] = s.color[2];
    v[3] = s.start;
    v[4] = s.end;
    v[5] = s.hazeStart;
    v[6] = s.hazeEnd;
}

static void GatherLight (const EnvLightSection & s, float * v) {
    v[0] = s.ambientColor[0];
    v[1] = s.ambientColor[1];
    v[2] = s.ambientColor[2];
    v[3] = s.ambientIntensity;
    v[4] = s.sunColor[0];
    v[5] = s.sunColor[1];
    v[6] = s.sunColor[2];
    v[7] = s.sunIntensity;
}

static void GatherSky (const EnvSkySection & s, float * v) {
    v[0] = s.cloudDomeSize;
    v[1] = s.hazeOffset;
    v[2] = s.hazeScale;
    v[3] = s.scrollSpeed[0];
    v[4] = s.scrollSpeed[1];
    v[5] = s.sunSize;
}

static void GatherWater (const EnvWaterSection & s, float * v) {
    v[0] = s.waveAmplitude;
    v[1] = s.perturbScale;
    v[2] = s.perturbStrength;
    v[3] = s.perturbSpeed;
    v[4] = s.patternScale;
    v[5] = s.patternSpeed;
    v[6] = s.fresnel;
    v[7] = s.specular;
    v[8] = s.glintSize;
    for (unsigned i = 0; i < 4; ++i) {
        v[9 + i]  = (float)((s.absorptionColor >> (8 * i)) & 0xFF);
        v[13 + i] = (float)((s.surfaceColor >> (8 * i)) & 0xFF);
    }
}

static void GatherWind (const EnvWindSection & s, float * v) {
    v[0] = s.azimuth;
    v[1] = s.elevation;
    v[2] = s.gustiness;
    v[3] = s.speed;
}

// The blended sections: their first value, their count and their mask bit.
struct BlendSection {
    unsigned first, count;
    u32      bit;
};
static const BlendSection kSections[] = {
    {BLEND_POST, BLEND_FOG - BLEND_POST, ENV_SECTION_POST},
    {BLEND_FOG, BLEND_LIGHT - BLEND_FOG, ENV_SECTION_FOG},
    {BLEND_LIGHT, BLEND_SKY - BLEND_LIGHT, ENV_SECTION_LIGHT},
    {BLEND_SKY, BLEND_WATER - BLEND_SKY, ENV_SECTION_SKY},
    {BLEND_WATER, BLEND_WIND - BLEND_WATER, ENV_SECTION_WATER},
    {BLEND_WIND, BLEND_COUNT - BLEND_WIND, ENV_SECTION_WIND},
};
#define BLEND_SECTIONS (sizeof(kSections) / sizeof(kSections[0]))

static void GatherSection (const EnvParams & p, unsigned section, float * v) {
    switch (section) {
        case 0: GatherPost(p.post, v + BLEND_POST); break;
        case 1: GatherFog(p.fog, v + BLEND_FOG); break;
        case 2: GatherLight(p.light, v + BLEND_LIGHT); break;
        case 3: GatherSky(p.sky, v + BLEND_SKY); break;
        case 4: GatherWater(p.water, v + BLEND_WATER); break;
        case 5: GatherWind(p.wind, v + BLEND_WIND); break;
    }
}

// Blended bytes are weighted means of bytes, so they stay in range and are
// never negative: truncation rounds them as floor would, at a fraction of
// its price.
static u8 ColorByte (float value, const char * text) {
    ASSERT_TEXT(value < 255.5f, text);
    return (u8)(int)(value + 0.5f);
}

static void ColorBytes (const float * v, u8 * out) {
    out[0] = ColorByte(v[0], "color.b < 255.5");
    out[1] = ColorByte(v[1], "color.g < 255.5");
    out[2] = ColorByte(v[2], "color.r < 255.5");
}

static u32 ColorWord4 (const float * v) {
    u8 bgra[3];
    ColorBytes(v, bgra);
    u8 a = ColorByte(v[3], "color.a < 255.5");
    return (u32)bgra[0] | (u32)bgra[1] << 8 | (u32)bgra[2] << 16 | (u32)a << 24;
}

static void ScatterSection (unsigned section, const float * v, EnvParams * p) {
    const float * s;
    switch (section) {
        case 0:
            s = v + BLEND_POST;
            p->post.bloom      = s[0];
            p->post.tintAmount = s[1];
            p->post.tintLevel  = s[2];
            ColorBytes(s + 3, p->post.tintColor);
            break;
        case 1:
            s = v + BLEND_FOG;
            ColorBytes(s, p->fog.color);
            p->fog.start     = s[3];
            p->fog.end       = s[4];
            p->fog.hazeStart = s[5];
            p->fog.hazeEnd   = s[6];
            break;
        case 2:
            s = v + BLEND_LIGHT;
            ColorBytes(s, p->light.ambientColor);
            p->light.ambientIntensity = s[3];
            ColorBytes(s + 4, p->light.sunColor);
            p->light.sunIntensity = s[7];
            break;
        case 3:
            s = v + BLEND_SKY;
            p->sky.cloudDomeSize  = s[0];
            p->sky.hazeOffset     = s[1];
            p->sky.hazeScale      = s[2];
            p->sky.scrollSpeed[0] = s[3];
            p->sky.scrollSpeed[1] = s[4];
            p->sky.sunSize        = s[5];
            break;
        case 4:
            s = v + BLEND_WATER;
            p->water.waveAmplitude   = s[0];
            p->water.perturbScale    = s[1];
            p->water.perturbStrength = s[2];
            p->water.perturbSpeed    = s[3];
            p->water.patternScale    = s[4];
            p->water.patternSpeed    = s[5];
            p->water.fresnel         = s[6];
            p->water.specular        = s[7];
            p->water.glintSize       = s[8];
            p->water.absorptionColor = ColorWord4(s + 9);
            p->water.surfaceColor    = ColorWord4(s + 13);
            break;
        case 5:
            s = v + BLEND_WIND;
            p->wind.azimuth   = s[0];
            p->wind.elevation = s[1];
            p->wind.gustiness = s[2];
            p->wind.speed     = s[3];
            break;
    }
}

static void ScaleToUnit (float * v, unsigned n) {
    float len2 = 0.0f;
    for (unsigned i = 0; i < n; ++i)
        len2 += v[i] * v[i];
    // A zero vector has no direction to keep: it stays zero.
    if (!(len2 > 0.0f))
        return;
    float scale = MathRecipSqrtFast(len2);
    for (unsigned i = 0; i < n; ++i)
        v[i] *= scale;
}

static bool WindChanged (const EnvWindSection & a, const EnvWindSection & b) {
    return a.azimuth != b.azimuth || a.elevation != b.elevation || a.gustiness != b.gustiness || a.speed != b.speed;
}

static void UpdateWind (Environment * env, float seconds, const EnvWindSection & wind) {
    s_windClock += seconds;
    // The direction's sines and cosines are the frame's dearest sums: they
    // are taken only when the angles moved.
    if (wind.azimuth != env->windAngles[0] || wind.elevation != env->windAngles[1]) {
        float ce           = cosf(wind.elevation);
        env->windDir[0]    = cosf(wind.azimuth) * ce;
        env->windDir[1]    = sinf(wind.azimuth) * ce;
        env->windDir[2]    = sinf(wind.elevation);
        env->windAngles[0] = wind.azimuth;
        env->windAngles[1] = wind.elevation;
    }

    float v[3] = {env->windDir[0], env->windDir[1], env->windDir[2]};
    if (wind.gustiness != 0.0f) {
        float t    = s_windClock;
        float g[3] = {sinf(2.223f * t), sinf(3.223f * t + 0.1243123f), 0.0f};
        ScaleToUnit(g, 3);
        for (unsigned i = 0; i < 3; ++i)
            v[i] += wind.gustiness * (g[i] - v[i]);
    }
    ScaleToUnit(v, 3);
    ModelSetWind(Vec3{v[0] * wind.speed, v[1] * wind.speed, v[2] * wind.speed});
}

static void UpdateWater (Environment * env, MapWater * water, float seconds, const float focus[3], const EnvParams & next) {
    const EnvParams & cur = env->current;
    if (next.water.patternTexture != cur.water.patternTexture)
        MapWaterSetTexture(water, next.water.patternTexture ? next.water.patternTexture : L"");
    if (next.water.perturbTexture != cur.water.perturbTexture)
        MapWaterSetTexture2(water, next.water.perturbTexture ? next.water.perturbTexture : L"");

    float wind[2] = {env->windDir[0], env->windDir[1]};
    ScaleToUnit(wind, 2);

    MapWaterParams params;
    params.depth           = next.water.depth;
    params.radius          = ENV_FAR_DISTANCE;
    params.waveAmplitude   = next.water.waveAmplitude;
    params.perturbScale    = next.water.perturbScale;
    params.perturbStrength = next.water.perturbStrength;
    params.perturbSpeed    = next.water.perturbSpeed;
    params.patternScale    = next.water.patternScale;
    params.patternSpeed    = next.water.patternSpeed;
    params.fresnel         = next.water.fresnel;
    params.specular        = next.water.specular;
    params.glintSize       = next.water.glintSize;
    params.windX           = wind[0];
    params.windY           = wind[1];
    params.absorptionColor = next.water.absorptionColor;
    params.surfaceColor    = next.water.surfaceColor;

    u8 sun[4] = {0, 0, 0, 0};
    for (unsigned i = 0; i < 3; ++i) {
        float c = (float)next.light.sunColor[i] * next.light.sunIntensity + 0.5f;
        sun[i]  = (u8)(!(c > 0.0f) ? 0 : c >= 255.0f ? 255 : (int)c);
    }
    MapWaterUpdate(water, seconds, focus, EnvLightGetDirection(env->light), sun, &params, &env->waterVisible);
}

void EnvUpdate (Environment * env, MapWater * water, float seconds, const float focus[3], const float viewDir[3]) {
    if (env->fireworks)
        EnvFireworksUpdate(env->fireworks, seconds, viewDir);

    EnvCloudClearWeights(env->cloud);
    EnvSkyClearWeights(env->sky);
    s_candidates.Clear();
    const EnvParams & global = env->global.params;
    const EnvParams * cloudHolder = &global;
    const EnvParams * skyHolder   = &global;
    const EnvParams * waterHolder = &global;
    float cloudBest = -1.0f, skyBest = -1.0f, waterBest = -1.0f;
    float acc[BLEND_COUNT] = {};
    float total = 0.0f;

    if (env->partition.IsCreated()) {
        const float rect[4] = {focus[0], focus[1], focus[0] + 16.0f, focus[1] + 16.0f};
        u32 cells[4];
        env->partition.RectToCells(cells, rect);
        env->partition.Query(cells);
        PartitionCollect(&env->partition, &s_candidates);
    }

    // A section a record does not have is the global record's: its weight
    // is gathered here and the global values weighed once at the end.
    float values[BLEND_COUNT];
    float globalWeight[BLEND_SECTIONS] = {};
    bool  touched[BLEND_SECTIONS]      = {};
    for (EnvRecord * record : s_candidates) {
        float w;
        if (!EnvRecordWeight(record, focus[0], focus[1], &w))
            continue;
        if (record->tag && (record->tag->flags & ENV_TAG_FADE_ONLY))
            continue;
        const EnvParams & p = record->params;
        if ((p.mask & ENV_SECTION_CLOUD) && w > cloudBest) {
            cloudHolder = &p;
            cloudBest   = w;
        }
        if ((p.mask & ENV_SECTION_SKY) && w > skyBest) {
            skyHolder = &p;
            skyBest   = w;
        }
        if ((p.mask & ENV_SECTION_WATER) && w > waterBest) {
            waterHolder = &p;
            waterBest   = w;
        }
        EnvCloudAddWeight(env->cloud, (p.mask & ENV_SECTION_CLOUD) ? record->listIndex : ENV_KEY_GLOBAL, w);
        EnvSkyAddWeight(env->sky, (p.mask & ENV_SECTION_SKY) ? record->listIndex : ENV_KEY_GLOBAL, w);
        total += w;
        for (unsigned s = 0; s < BLEND_SECTIONS; ++s) {
            const BlendSection & section = kSections[s];
            if (!(p.mask & section.bit)) {
                globalWeight[s] += w;
                continue;
            }
            touched[s] = true;
            GatherSection(p, s, values);
            for (unsigned i = section.first; i < section.first + section.count; ++i)
                acc[i] += w * values[i];
        }
    }

    EnvParams next = global;
    float     rest = 0.0f;
    if (total < 1.0f) {
        rest = 1.0f - total;
        EnvCloudAddWeight(env->cloud, ENV_KEY_GLOBAL, rest);
        EnvSkyAddWeight(env->sky, ENV_KEY_GLOBAL, rest);
    }
    else {
        EnvCloudNormalize(env->cloud, total);
        EnvSkyNormalize(env->sky, total);
    }
    // A section no record in range has is the global record's as it stands:
    // the new record already holds it.
    const float weight = total + rest;
    for (unsigned s = 0; s < BLEND_SECTIONS; ++s) {
        if (!touched[s])
            continue;
        const BlendSection & section = kSections[s];
        float gw = globalWeight[s] + rest;
        if (gw != 0.0f) {
            GatherSection(global, s, values);
            for (unsigned i = section.first; i < section.first + section.count; ++i)
                acc[i] += gw * values[i];
        }
        if (weight != 1.0f) {
            for (unsigned i = section.first; i < section.first + section.count; ++i)
                acc[i] /= weight;
        }
        ScatterSection(s, acc, &next);
    }
    next.cloud            = cloudHolder->cloud;
    next.sky.sunTexture   = skyHolder->sky.sunTexture;
    next.water.kind         = waterHolder->water.kind;
    next.water.reflectFlags = waterHolder->water.reflectFlags;
    next.water.depth        = waterHolder->water.depth;
    next.water.patternTexture = waterHolder->water.patternTexture ? waterHolder->water.patternTexture : global.water.patternTexture;
    next.water.perturbTexture = waterHolder->water.perturbTexture ? waterHolder->water.perturbTexture : global.water.perturbTexture;

    u32 tint = (u32)next.post.tintColor[0] | (u32)next.post.tintColor[1] << 8 | (u32)next.post.tintColor[2] << 16;
    PostProcSetBloom(next.post.bloom, 0);
    PostProcSetTintBase(next.post.tintLevel, &tint, next.post.tintAmount);
    PostProcUpdate(seconds);

    const EnvFogSection & fog = next.fog;
    const EnvFogSection & old = env->current.fog;
    float scale = EnvGetFogScale();
    if (scale != env->fogScaleInUse || fog.color[0] != old.color[0] || fog.color[1] != old.color[1]
        || fog.color[2] != old.color[2] || fog.start != old.start || fog.end != old.end) {
        u32 color = EnvFogColorArgb(fog);
        EnvSetDeviceFog(&color, fog.start, fog.end * scale);
    }
    if (fog.hazeStart != old.hazeStart || fog.hazeEnd != old.hazeEnd)
        EnvSetDeviceHaze(-fog.hazeStart, -fog.hazeEnd);

    if (next.wind.gustiness > 0.0f || WindChanged(next.wind, env->current.wind))
        UpdateWind(env, seconds, next.wind);

    EnvCloudUpdate(env->cloud, seconds, env->windDir);
    EnvLightUpdate(env->light, viewDir, &env->current.light, &next.light);
    EnvSkyUpdate(env->sky, seconds, env, &next);
    if (water)
        UpdateWater(env, water, seconds, focus, next);

    env->current       = next;
    env->fogScaleInUse = scale;
}

void EnvCollectModels (Environment * env, const float camera[3], TArray<HGrModel> * models) {
    EnvCloudCollect(env, camera, models);
    EnvSkyCollect(env->sky, &env->current.sky, models);
    if (env->fireworks)
        EnvFireworksCollect(env->fireworks, models);
}
