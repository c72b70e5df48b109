// TrnTexIntensity: the terrain's per-vertex light intensity from its heights and the light's elevation.
#include "Engine/Map/Terrain/TrnTex.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnData.h"

#include <math.h>
#include <string.h>

// The runtime's subtract, cross product and double-precision normalisation,
// spelled out here so that the four faces of every vertex of a map compile
// into one straight run of arithmetic: the same operations in the same order,
// so the same bits.
static inline Vec3 FaceNormal (const Vec3 & q, const Vec3 & r, const Vec3 & s) {
    const Vec3   a   = { s.x - r.x, s.y - r.y, s.z - r.z };
    const Vec3   b   = { q.x - r.x, q.y - r.y, q.z - r.z };
    const Vec3   c   = { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
    const double x = c.x, y = c.y, z = c.z;
    const double len = sqrt(x * x + y * y + z * z);
    Vec3         n   = { 0.0f, 0.0f, 0.0f };
    if (len != 0.0)
        n = Vec3{ (float)(x / len), (float)(y / len), (float)(z / len) };
    const float k = MathRecipSqrtFast(n.x * n.x + n.y * n.y + n.z * n.z);
    return Vec3{ n.x * k, n.y * k, n.z * k };
}

u8 TrnTexIntensityVertex (float h, float up, float left, float right, float down, const Vec3 & lightDir) {
    const float d  = (float)XY_DIST;
    const Vec3  p0 = { 0, -d, up };
    const Vec3  p1 = { -d, 0, left };
    const Vec3  p2 = { 0, 0, h };
    const Vec3  p3 = { d, 0, right };
    const Vec3  p4 = { 0, d, down };
    const Vec3  n0 = FaceNormal(p0, p2, p1);
    const Vec3  n1 = FaceNormal(p0, p3, p2);
    const Vec3  n2 = FaceNormal(p1, p2, p4);
    const Vec3  n3 = FaceNormal(p2, p3, p4);
    Vec3        n  = { n0.x + n1.x + n2.x + n3.x, n0.y + n1.y + n2.y + n3.y, n0.z + n1.z + n2.z + n3.z };
    const float k  = MathRecipSqrtFast(n.x * n.x + n.y * n.y + n.z * n.z);
    n              = Vec3{ n.x * k, n.y * k, n.z * k };
    float lit      = n.x * lightDir.x + n.z * lightDir.z;
    // A height that is no number gives no light rather than reaching the rounding.
    if (!(lit > 0.0f))
        lit = 0.0f;
    if (lit > 1.0f)
        lit = 1.0f;
    const float dark = 1.0f - lit;
    return (u8)MathRoundPos(255.0f * (1.0f - dark * dark * dark * dark));
}

void TrnTexIntensityBuild (const Coord2u & dims, const float * heights, const Vec3 & lightDir, TArray<u8> * out) {
    ASSERT_TEXT(lightDir.y == 0, "lightDir.y == 0");
    ASSERT(out && (heights || !dims.x || !dims.y));
    ASSERT(dims.x % CHUNK_SIZE == 0 && dims.y % CHUNK_SIZE == 0);
    const unsigned w = dims.x, h = dims.y;
    // The heights in chunk-block order laid out row-major.
    TArray<float> grid;
    grid.SetCountExact(w * h);
    const float * src = heights;
    for (unsigned cy = 0; cy < h / CHUNK_SIZE; ++cy)
        for (unsigned cx = 0; cx < w / CHUNK_SIZE; ++cx)
            for (unsigned line = 0; line < CHUNK_SIZE; ++line, src += CHUNK_SIZE)
                memcpy(&grid[(cy * CHUNK_SIZE + line) * w + cx * CHUNK_SIZE], src, CHUNK_SIZE * sizeof(float));

    const unsigned first = out->Count();
    out->SetCount(first + w * h);
    u8 * dst = out->Data() + first;
    for (unsigned cy = 0; cy < h / CHUNK_SIZE; ++cy)
        for (unsigned cx = 0; cx < w / CHUNK_SIZE; ++cx)
            for (unsigned line = 0; line < CHUNK_SIZE; ++line)
                for (unsigned col = 0; col < CHUNK_SIZE; ++col) {
                    const unsigned x = cx * CHUNK_SIZE + col, y = cy * CHUNK_SIZE + line;
                    const float *  p = &grid[y * w + x];
                    *dst++ = TrnTexIntensityVertex(*p, y ? p[-(int)w] : *p, x ? p[-1] : *p, x + 1 < w ? p[1] : *p,
                                                   y + 1 < h ? p[w] : *p, lightDir);
                }
}
