// EnvLight: the environment's sun, ambient and fill lights, their two light zones, and the per-frame update from the blended record.
#include "Engine/Map/Environment/EnvLightInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Map.h"

#include <math.h>
#include <string.h>

static const u32 WHITE_ARGB = 0xFFFFFFFF;

// Environment colours are stored blue, green, red: the byte order of an
// ARGB value in memory.
static u32 ColorArgb (const u8 bgr[3]) {
    return 0xFF000000u | (u32)bgr[2] << 16 | (u32)bgr[1] << 8 | (u32)bgr[0];
}

static void SunDirection (float out[3], float angle) {
    out[0] = cosf(angle);
    out[1] = 0.0f;
    out[2] = sinf(angle);
}

EnvLight * EnvLightCreate (const MapParams & params, const EnvLightSection * section) {
    ASSERT(section);
    EnvLight * light = new EnvLight;
    SunDirection(light->sunDir, section->sunAngle);

    const u32 sunColor     = ColorArgb(section->sunColor);
    const u32 ambientColor = ColorArgb(section->ambientColor);
    light->sun = GrLightCreate(GR_LIGHT_DIRECTIONAL, &sunColor, section->sunIntensity);
    GrLightSetDirection(light->sun, light->sunDir, false);
    GrLightSetDualColor(light->sun, &ambientColor, section->ambientIntensity);

    light->zoneA = GrLightZoneCreate(0);
    light->fill  = GrLightCreateInZone(light->zoneA, GR_LIGHT_DIRECTIONAL, &WHITE_ARGB,
                                       section->sunIntensity * ENV_LIGHT_FILL_SCALE);

    light->zoneB    = GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE);
    light->zoneBSun = GrLightCreateInZone(light->zoneB, GR_LIGHT_DIRECTIONAL, &sunColor, section->sunIntensity);
    GrLightSetDirection(light->zoneBSun, light->sunDir, false);
    GrLightSetDualColor(light->zoneBSun, &ambientColor, section->ambientIntensity);

    const float rect[4] = { params.x0, params.y0, params.x1, params.y1 };
    GrLightZoneUpdate(nullptr, rect, ENV_LIGHT_ZONE_CHUNK_TILES);
    return light;
}

void EnvLightDestroy (EnvLight * light) {
    if (!light)
        return;
    HandleClose(light->sun);
    HandleClose(light->zoneA);
    HandleClose(light->fill);
    HandleClose(light->zoneB);
    HandleClose(light->zoneBSun);
    delete light;
}

// The fill light lights the side of things the camera sees: the reversed
// view turned up about the horizontal axis across it. A view without a
// horizontal part has no such axis, and the fill keeps its direction.
static void UpdateFill (EnvLight * light, const float viewDir[3]) {
    const float horizontalSq = viewDir[0] * viewDir[0] + viewDir[1] * viewDir[1];
    if (!(horizontalSq > 1e-12f) || !isfinite(horizontalSq))
        return;
    const float scale = MathRecipSqrtFast(horizontalSq);
    const Vec3  axis  = { viewDir[1] * scale, -viewDir[0] * scale, 0.0f };
    const Vec3  back  = { -viewDir[0], -viewDir[1], -viewDir[2] };
    Vec3        dir;
    Vec3Rotate(&dir, back, axis, ENV_LIGHT_FILL_ANGLE);
    const float vector[3] = { dir.x, dir.y, dir.z };
    GrLightSetDirection(light->fill, vector, false);
}

void EnvLightUpdate (EnvLight * light, const float viewDir[3], const EnvLightSection * current,
                     const EnvLightSection * next) {
    ASSERT(light && viewDir && current && next);
    SunDirection(light->sunDir, next->sunAngle);

    if (memcmp(next->sunColor, current->sunColor, sizeof(next->sunColor)) ||
        next->sunIntensity != current->sunIntensity) {
        const u32 sunColor = ColorArgb(next->sunColor);
        GrLightSetColor(light->sun, &sunColor, next->sunIntensity);
        GrLightSetColor(light->zoneBSun, &sunColor, next->sunIntensity);
        GrLightSetColor(light->fill, &WHITE_ARGB, next->sunIntensity * ENV_LIGHT_FILL_SCALE);
    }
    if (memcmp(next->ambientColor, current->ambientColor, sizeof(next->ambientColor)) ||
        next->ambientIntensity != current->ambientIntensity) {
        const u32 ambientColor = ColorArgb(next->ambientColor);
        GrLightSetDualColor(light->sun, &ambientColor, next->ambientIntensity);
        GrLightSetDualColor(light->zoneBSun, &ambientColor, next->ambientIntensity);
    }
    if (next->sunAngle != current->sunAngle) {
        GrLightSetDirection(light->sun, light->sunDir, false);
        GrLightSetDirection(light->zoneBSun, light->sunDir, false);
    }
    UpdateFill(light, viewDir);
}

void EnvLightSetZone (EnvLight * light, unsigned zone) {
    ASSERT(light);
    switch (zone) {
        case 0:
            GrLightZoneResetCurrent();
            break;
        case 1:
            GrLightZoneSetCurrent(light->zoneA);
            break;
        case 2:
            GrLightZoneSetCurrent(light->zoneB);
            break;
        DEFAULT_FATAL(zone);
    }
}

const float * EnvLightGetDirection (const EnvLight * light) {
    ASSERT(light);
    return light->sunDir;
}
