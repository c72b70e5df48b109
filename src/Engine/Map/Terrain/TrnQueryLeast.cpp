// TrnQueryLeast: rays against the least terrain's ground and its normal under a circle.
// LEAST STAND-IN: the terrain renderer's own ray and geometry queries replace this file.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

// The march samples the ray at most this far apart (a quarter cell), and at
// most this many times: a longer ray takes longer steps.
#define TRN_MARCH_STEP      24.0f
#define TRN_MARCH_MAX_STEPS 4096u
#define TRN_REFINE_STEPS    24

// Below the ground: z grows downwards and the ground's z is the negated
// altitude. A point off the terrain is above nothing.
static bool IsUnder (TrnTerrain * terrain, const Vec3 & p) {
    float altitude;
    if (!TrnQueryAlt(terrain, p, &altitude, nullptr))
        return false;
    return p.z >= -altitude;
}

static Vec3 PointAt (const Vec3 & start, const Vec3 & along, float s) {
    return Vec3{ start.x + along.x * s, start.y + along.y * s, start.z + along.z * s };
}

static bool March (TrnTerrain * terrain, const Vec3 & start, const Vec3 & end, float * param) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(param, "param");
    const float limit = *param;
    if (!(limit >= 0.0f))
        return false;
    if (IsUnder(terrain, start)) {
        *param = 0;
        return true;
    }
    const Vec3  along  = { end.x - start.x, end.y - start.y, end.z - start.z };
    const float length = sqrtf(along.x * along.x + along.y * along.y + along.z * along.z) * limit;
    if (!(length > 0.0f) || !isfinite(length))
        return false;
    const double wanted = ceil((double)length / TRN_MARCH_STEP);
    const unsigned steps = wanted > TRN_MARCH_MAX_STEPS ? TRN_MARCH_MAX_STEPS : (unsigned)wanted;
    float above = 0;
    for (unsigned i = 1; i <= steps; ++i) {
        const float s = i == steps ? limit : limit * (float)i / (float)steps;
        if (!IsUnder(terrain, PointAt(start, along, s))) {
            above = s;
            continue;
        }
        // The crossing lies between the last sample above and this one.
        float under = s;
        for (int k = 0; k < TRN_REFINE_STEPS; ++k) {
            const float mid = (above + under) * 0.5f;
            if (IsUnder(terrain, PointAt(start, along, mid)))
                under = mid;
            else
                above = mid;
        }
        *param = under;
        return true;
    }
    return false;
}

bool TrnQueryInt (TrnTerrain * terrain, const Vec3 & start, const Vec3 & end, float * param) {
    return March(terrain, start, end, param);
}

bool TrnQueryIntFirst (TrnTerrain * terrain, const Vec3 & start, const Vec3 & end, float * param) {
    return March(terrain, start, end, param);
}

bool TrnQueryLine (TrnTerrain * terrain, const Vec3 & start, const Vec3 & end) {
    float param = 1.0f;
    return March(terrain, start, end, &param);
}

bool TrnQueryGeoCircle (TrnTerrain * terrain, float x, float y, float radius, Vec3 * normal) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(normal, "normal");
    *normal = Vec3{ 0, 0, -1 };
    float centre;
    if (!TrnQueryAlt(terrain, Vec3{ x, y, 0 }, &centre, nullptr))
        return false;
    if (!(radius > 0.0f))
        return true;
    // Heights across the circle each way; a side off the terrain takes the
    // centre's height.
    float east = centre, west = centre, north = centre, south = centre;
    TrnQueryAlt(terrain, Vec3{ x + radius, y, 0 }, &east, nullptr);
    TrnQueryAlt(terrain, Vec3{ x - radius, y, 0 }, &west, nullptr);
    TrnQueryAlt(terrain, Vec3{ x, y + radius, 0 }, &north, nullptr);
    TrnQueryAlt(terrain, Vec3{ x, y - radius, 0 }, &south, nullptr);
    const float dx = (east - west) / (2.0f * radius);
    const float dy = (north - south) / (2.0f * radius);
    // Ground rising eastward leans the up normal west.
    const float len = sqrtf(dx * dx + dy * dy + 1.0f);
    *normal = Vec3{ -dx / len, -dy / len, -1.0f / len };
    return true;
}
