// EnvRecord: the built-in default record, section copies and a local record's weight at a point.
#include "Engine/Map/Environment/EnvInt.h"

#include "Base/Rtl/Assert.h"

#include <stddef.h>

static EnvParams MakeDefaultParams () {
    EnvParams p;
    MemZero(&p, sizeof(p));
    p.mask = ENV_SECTION_ALL;

    p.cloud.opacity     = 1.0f;
    p.cloud.altitude    = 1600.0f;
    p.cloud.tiling      = 4.0f;
    p.cloud.scrollSpeed = 0.5f;

    p.post.tintAmount   = 1.0f;
    p.post.tintColor[0] = p.post.tintColor[1] = p.post.tintColor[2] = 255;

    p.fog.color[0]  = 128;  // B
    p.fog.color[1]  = 128;  // G
    p.fog.color[2]  = 96;   // R
    p.fog.start     = 5000.0f;
    p.fog.end       = 15000.0f;
    p.fog.hazeStart = -1000.0f;
    p.fog.hazeEnd   = -1000.0f;

    p.light.ambientColor[0]  = 255;
    p.light.ambientColor[1]  = 200;
    p.light.ambientColor[2]  = 200;
    p.light.ambientIntensity = 0.7f;
    p.light.sunColor[0]      = 128;
    p.light.sunColor[1]      = 255;
    p.light.sunColor[2]      = 255;
    p.light.sunIntensity     = 0.8f;
    p.light.sunAngle         = 0.7853982f;

    p.sky.cloudDomeSize = 1.0f;

    p.water.kind            = 1;
    p.water.reflectFlags    = ENV_REFLECT_MODELS | ENV_REFLECT_PROPS | ENV_REFLECT_TERRAIN;
    p.water.waveAmplitude   = 1.0f;
    p.water.perturbScale    = 1.0f;
    p.water.perturbStrength = 1.0f;
    p.water.perturbSpeed    = 1.0f;
    p.water.patternScale    = 1.0f;
    p.water.patternSpeed    = 1.0f;
    p.water.fresnel         = 0.5f;
    p.water.glintSize       = 0.5f;
    p.water.absorptionColor = 0xC080B0D0u;
    p.water.surfaceColor    = 0x60808080u;
    return p;
}

const EnvParams g_envDefaultParams = MakeDefaultParams();

void EnvParamsCopySections (EnvParams * dst, const EnvParams * src) {
    const size_t first = offsetof(EnvParams, cloud);
    MemCopy((u8 *)dst + first, (const u8 *)src + first, sizeof(EnvParams) - first);
}

EnvRecord * EnvGetRecord (Environment * env, int key) {
    if (key < 0)
        return &env->global;
    ASSERT_TEXT((unsigned)key < env->locals.Count(), "index < m_count");
    return env->locals[(unsigned)key];
}

const EnvRecord * EnvGetRecord (const Environment * env, int key) {
    return EnvGetRecord(const_cast<Environment *>(env), key);
}

static float SegmentDistanceSq (const Vec2 & a, const Vec2 & b, float x, float y) {
    float ex = b.x - a.x, ey = b.y - a.y;
    float px = x - a.x, py = y - a.y;
    float len2 = ex * ex + ey * ey;
    float t    = len2 > 0.0f ? (px * ex + py * ey) / len2 : 0.0f;
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    float dx = px - t * ex, dy = py - t * ey;
    return dx * dx + dy * dy;
}

static bool PolygonContains (const TArray<Vec2> & poly, float x, float y) {
    int      winding = 0;
    unsigned count   = poly.Count();
    for (unsigned i = 0; i < count; ++i) {
        const Vec2 & a = poly[i];
        const Vec2 & b = poly[i + 1 < count ? i + 1 : 0];
        float cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        // The cross value counts only once truncated toward zero; comparing
        // against +-1 gives the same answer without an integer overflow.
        if (a.y <= y && y < b.y) {
            if (cross >= 1.0f)
                ++winding;
        }
        else if (b.y <= y && y < a.y) {
            if (cross <= -1.0f)
                --winding;
        }
    }
    return winding != 0;
}

bool EnvRecordWeight (const EnvRecord * record, float x, float y, float * weight) {
    const EnvParams & p = record->params;
    if (!record->polygon.Count()) {
        float dx = x - p.centerX, dy = y - p.centerY;
        float d2 = dx * dx + dy * dy;
        if (d2 > p.outerRadiusSq)
            return false;
        if (d2 < p.innerRadiusSq) {
            *weight = 1.0f;
            return true;
        }
        // Equal radii leave only the rim itself in range: it weighs fully
        // rather than dividing 0 by 0.
        float band = p.outerRadiusSq - p.innerRadiusSq;
        *weight    = band > 0.0f ? (p.outerRadiusSq - d2) / band : 1.0f;
        return true;
    }

    if (!PolygonContains(record->polygon, x, y))
        return false;
    if (p.innerRadiusSq == 0.0f) {
        *weight = 1.0f;
        return true;
    }
    const TArray<Vec2> & poly  = record->polygon;
    unsigned             count = poly.Count();
    float                best  = SegmentDistanceSq(poly[0], poly[count > 1 ? 1 : 0], x, y);
    for (unsigned i = 1; i < count; ++i) {
        float d2 = SegmentDistanceSq(poly[i], poly[i + 1 < count ? i + 1 : 0], x, y);
        if (d2 < best)
            best = d2;
    }
    float w = best / p.innerRadiusSq;
    *weight = w < 1.0f ? w : 1.0f;
    return true;
}
