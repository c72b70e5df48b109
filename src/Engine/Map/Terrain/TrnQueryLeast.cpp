// TrnQueryLeast: the least terrain queries: altitudes, rays and overlay geometry over the vertex heights, and the display mode.
// LEAST STAND-IN: the terrain's own altitude, geometry, intersection and line queries replace this file.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Map/Terrain/TrnMap.h"

#include <math.h>
#include <string.h>

bool TrnQueryAlt (TrnTerrain * terrain, const Vec3 & point, float * altitude, Vec3 * normal) {
    ASSERT(terrain);
    ASSERT(altitude);
    // A point belongs to the grid when it rounds to one of its vertices:
    // half a cell beyond the edges at most. A point that is no number
    // belongs nowhere.
    const float fx   = point.x - terrain->mapRect.x0;
    const float fy   = terrain->mapRect.y1 - point.y;
    const float half = TRN_CELL_UNITS * 0.5f;
    if (!(fx > -half && fx < TRN_CELL_UNITS * (float)terrain->dims.x + half && fy > -half &&
          fy < TRN_CELL_UNITS * (float)terrain->dims.y + half))
        return false;
    const unsigned column = MathRoundPos(fx / TRN_CELL_UNITS);
    const unsigned row    = MathRoundPos(fy / TRN_CELL_UNITS);
    *altitude = -TrnMapHeight(&terrain->mapMgr, column, row);
    if (normal)
        *normal = Vec3{ 0, 0, -1 };
    return true;
}


unsigned TrnTexGetDisplayMode (TrnTerrain * terrain, HGrTexture * overlay) {
    ASSERT_TEXT(terrain, "terrainPtr");
    if (overlay)
        *overlay = nullptr;
    return 0;
}


//============================================================================
// Geometry under overlays
//============================================================================
// LEAST STAND-IN: the ground under an overlay is the vertex grid over the
// shape's bounding square, one quad per cell; the terrain renderer's own
// tile geometry replaces it.
struct TrnGeoVertex {
    float x, y, z;
    float u, v;
};
#define TRN_GEO_FVF 0x101u
// Vertices a 16-bit index reaches: 256 a side.
#define TRN_GEO_MAX_SIDE 256

static u32 GeoHash (u32 hash, u32 word) {
    return (hash ^ word) * 16777619u;
}

// The grid's vertices within {x0, y0, x1, y1}; false when none lies there.
static bool GeoWindow (TrnTerrain * terrain, float x0, float y0, float x1, float y1, Rect2u * window) {
    if (!terrain->dims.x || !terrain->dims.y || !(x0 <= x1) || !(y0 <= y1))
        return false;
    const double c0 = ceil(((double)x0 - terrain->mapRect.x0) / TRN_CELL_UNITS);
    const double c1 = floor(((double)x1 - terrain->mapRect.x0) / TRN_CELL_UNITS);
    const double r0 = ceil(((double)terrain->mapRect.y1 - y1) / TRN_CELL_UNITS);
    const double r1 = floor(((double)terrain->mapRect.y1 - y0) / TRN_CELL_UNITS);
    const double cMax = terrain->dims.x, rMax = terrain->dims.y;
    Rect2u w;
    w.x0 = (u32)(c0 < 0 ? 0 : c0 > cMax ? cMax : c0);
    w.y0 = (u32)(r0 < 0 ? 0 : r0 > rMax ? rMax : r0);
    w.x1 = (u32)(c1 < 0 ? 0 : c1 > cMax ? cMax : c1);
    w.y1 = (u32)(r1 < 0 ? 0 : r1 > rMax ? rMax : r1);
    if (c1 < 0 || r1 < 0 || c0 > cMax || r0 > rMax || w.x1 <= w.x0 || w.y1 <= w.y0)
        return false;
    if (w.x1 - w.x0 >= TRN_GEO_MAX_SIDE)
        w.x1 = w.x0 + TRN_GEO_MAX_SIDE - 1;
    if (w.y1 - w.y0 >= TRN_GEO_MAX_SIDE)
        w.y1 = w.y0 + TRN_GEO_MAX_SIDE - 1;
    *window = w;
    return true;
}

static bool GeoBuild (TrnTerrain * terrain, bool any, const Rect2u & w, HGrGeoset * geoset, u32 * checksum) {
    ASSERT(terrain && geoset && checksum);
    u32 hash = 2166136261u;
    if (any) {
        hash = GeoHash(GeoHash(GeoHash(GeoHash(hash, w.x0), w.y0), w.x1), w.y1);
        for (u32 r = w.y0; r <= w.y1; ++r)
            for (u32 c = w.x0; c <= w.x1; ++c) {
                u32 bits;
                const float z = TrnMapHeight(&terrain->mapMgr, c, r);
                memcpy(&bits, &z, sizeof(bits));
                hash = GeoHash(hash, bits);
            }
    }
    if (*geoset ? hash == *checksum : !any)
        return false;
    *checksum = hash;
    if (*geoset)
        HandleClose(*geoset);
    *geoset = nullptr;
    if (!any)
        return true;
    const u32 cols = w.x1 - w.x0 + 1, rows = w.y1 - w.y0 + 1;
    TArray<TrnGeoVertex> vertices;
    TArray<u16>          indices;
    for (u32 r = w.y0; r <= w.y1; ++r)
        for (u32 c = w.x0; c <= w.x1; ++c) {
            const float x = terrain->mapRect.x0 + TRN_CELL_UNITS * (float)c;
            const float y = terrain->mapRect.y1 - TRN_CELL_UNITS * (float)r;
            vertices.Add(TrnGeoVertex{ x, y, TrnMapHeight(&terrain->mapMgr, c, r), x, y });
        }
    for (u32 r = 0; r + 1 < rows; ++r)
        for (u32 c = 0; c + 1 < cols; ++c) {
            const u16 a = (u16)(r * cols + c), b = (u16)(a + 1), d = (u16)(a + cols), e = (u16)(d + 1);
            const u16 quad[6] = { a, d, b, b, d, e };
            indices.Append(quad, 6);
        }
    *geoset = GrGeosetCreate(vertices.Count(), TRN_GEO_FVF, vertices.Data(), indices.Count(), indices.Data(), 0);
    return true;
}

bool TrnQueryGeoPoint (TrnTerrain * terrain, float x, float y, float radius, HGrGeoset * geoset, u32 * checksum) {
    ASSERT(terrain);
    Rect2u     w   = {};
    const bool any = GeoWindow(terrain, x - radius, y - radius, x + radius, y + radius, &w);
    return GeoBuild(terrain, any, w, geoset, checksum);
}

bool TrnQueryGeoRect (TrnTerrain * terrain, const Vec2 corners[4], HGrGeoset * geoset, u32 * checksum) {
    ASSERT(terrain && corners);
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (unsigned i = 1; i < 4; ++i) {
        x0 = corners[i].x < x0 ? corners[i].x : x0;
        y0 = corners[i].y < y0 ? corners[i].y : y0;
        x1 = corners[i].x > x1 ? corners[i].x : x1;
        y1 = corners[i].y > y1 ? corners[i].y : y1;
    }
    Rect2u     w   = {};
    const bool any = GeoWindow(terrain, x0, y0, x1, y1, &w);
    return GeoBuild(terrain, any, w, geoset, checksum);
}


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
