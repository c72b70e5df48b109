// Terrain: the least terrain: flat, with heights a test sets, chunk bytes kept unread.
// LEAST STAND-IN: the terrain renderer and its chunk format replace this file.
#include "Engine/Map/Terrain/Terrain.h"

#include "Base/Rtl/Assert.h"

struct TrnTerrain {
    Vec2          origin;
    Coord2u       dims;
    TArray<float> heights;
};

static Vec2          s_testOrigin;
static Coord2u       s_testDims;
static TArray<float> s_testHeights;

static TrnTerrain * NewTerrain () {
    TrnTerrain * terrain = new TrnTerrain;
    terrain->origin      = s_testOrigin;
    terrain->dims        = s_testDims;
    terrain->heights     = s_testHeights;
    return terrain;
}

TrnTerrain * TrnCreateFromStrip (const MapParams & params, u32 flags) {
    return NewTerrain();
}

TrnTerrain * Terrain (const MapParams & params, u32 flags, unsigned bytes, const void * data, const wchar_t * deps,
                      MsProgress * progress) {
    return NewTerrain();
}

void TrnDestroy (TrnTerrain * terrain) {
    ASSERT(terrain);
    delete terrain;
}

bool TrnDataBloat (const MapParams & params, unsigned bytes, const void * data, MsProgress * progress,
                   TArray<u8> * out) {
    ASSERT(out);
    out->SetCount(0);
    out->Append(static_cast<const u8 *>(data), bytes);
    return true;
}

bool TrnQueryAlt (TrnTerrain * terrain, const Vec3 & point, float * altitude, Vec3 * normal) {
    ASSERT(terrain);
    ASSERT(altitude);
    // The nearest vertex of the test's grid; without a grid the ground is
    // flat at height 0 everywhere.
    *altitude = 0;
    if (normal)
        *normal = Vec3{ 0, 0, -1 };
    if (!terrain->dims.x || !terrain->dims.y)
        return true;
    float fx = (point.x - terrain->origin.x) / 96.0f + 0.5f;
    float fy = (point.y - terrain->origin.y) / 96.0f + 0.5f;
    if (!(fx >= 0) || !(fy >= 0))
        return false;
    int x = (int)fx;
    int y = (int)fy;
    if (x < 0 || y < 0 || (unsigned)x >= terrain->dims.x || (unsigned)y >= terrain->dims.y)
        return false;
    *altitude = -terrain->heights[(unsigned)y * terrain->dims.x + (unsigned)x];
    return true;
}

Coord2u TrnMapCopyHeights (TrnTerrain * terrain, TArray<float> * out) {
    ASSERT(terrain);
    ASSERT(out);
    *out = terrain->heights;
    return terrain->dims;
}

//============================================================================
// Test seam
//============================================================================
void TrnSetHeightsForTest (const Vec2 & origin, const Coord2u & dims, const float * heights) {
    s_testOrigin = origin;
    s_testDims = dims;
    s_testHeights.SetCountExact(0);
    s_testHeights.Append(heights, dims.x * dims.y);
}

void TrnClearForTest () {
    s_testOrigin = Vec2{};
    s_testDims   = Coord2u{};
    s_testHeights.Free();
}
