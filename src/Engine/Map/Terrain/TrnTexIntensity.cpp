// TrnTexIntensity: the terrain's per-vertex light intensity from its heights and the light's elevation.
#include "Engine/Map/Terrain/TrnTex.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"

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

// Inline in the map's loop below; the exported form serves single vertices.
static inline u8 VertexIntensity (float h, float up, float left, float right, float down, const Vec3 & lightDir) {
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

u8 TrnTexIntensityVertex (float h, float up, float left, float right, float down, const Vec3 & lightDir) {
    return VertexIntensity(h, up, left, right, down, lightDir);
}

// The height of vertex (x, y) of a map in chunk-block order, chunksAcross
// chunks of 32 x 32 values to a line of chunks.
static inline float HeightAt (const float * heights, unsigned chunksAcross, unsigned x, unsigned y) {
    const unsigned chunk = (y >> CHUNK_SIZE_LOG2) * chunksAcross + (x >> CHUNK_SIZE_LOG2);
    return heights[(size_t)chunk * CHUNK_SIZE * CHUNK_SIZE + (y & (CHUNK_SIZE - 1)) * CHUNK_SIZE +
                   (x & (CHUNK_SIZE - 1))];
}

void TrnTexIntensityBuild (const Coord2u & dims, const float * heights, const Vec3 & lightDir, TArray<u8> * out) {
    ASSERT_TEXT(lightDir.y == 0, "lightDir.y == 0");
    ASSERT(out && (heights || !dims.x || !dims.y));
    ASSERT(dims.x % CHUNK_SIZE == 0 && dims.y % CHUNK_SIZE == 0);
    const unsigned w = dims.x, h = dims.y;
    const unsigned across = w / CHUNK_SIZE;
    // The heights may lie in out itself when its storage already holds the
    // result: growing the count within it moves nothing.
    const unsigned first = out->Count();
    out->SetCount(first + w * h);
    u8 * dst = out->Data() + first;
    // Chunk by chunk in the heights' own order: inside a chunk the four
    // neighbours are one value and one line of the block away; on its border
    // they are looked up in the next chunk, and past the map's edge the
    // vertex stands in for them.
    const float * block = heights;
    for (unsigned cy = 0; cy < h / CHUNK_SIZE; ++cy)
        for (unsigned cx = 0; cx < across; ++cx, block += CHUNK_SIZE * CHUNK_SIZE)
            for (unsigned line = 0; line < CHUNK_SIZE; ++line) {
                const unsigned y    = cy * CHUNK_SIZE + line;
                const float *  row  = block + line * CHUNK_SIZE;
                const bool     edge = line == 0 || line == CHUNK_SIZE - 1;
                for (unsigned col = 0; col < CHUNK_SIZE; ++col) {
                    const float * p = row + col;
                    if (!edge && col != 0 && col != CHUNK_SIZE - 1) {
                        *dst++ = VertexIntensity(*p, p[-CHUNK_SIZE], p[-1], p[1], p[CHUNK_SIZE], lightDir);
                        continue;
                    }
                    const unsigned x = cx * CHUNK_SIZE + col;
                    *dst++ = VertexIntensity(*p, y ? HeightAt(heights, across, x, y - 1) : *p,
                                             x ? HeightAt(heights, across, x - 1, y) : *p,
                                             x + 1 < w ? HeightAt(heights, across, x + 1, y) : *p,
                                             y + 1 < h ? HeightAt(heights, across, x, y + 1) : *p, lightDir);
                }
            }
}

void TrnTexIntensityChunk (TrnTexState * state, TrnTerrain * terrain, const Rect2u & rect) {
    ASSERT(state && terrain);
    ASSERT_TEXT(state->lightDir.y == 0, "lightDir.y == 0");
    TrnMapMgr *    mgr = &terrain->mapMgr;
    const unsigned w = terrain->dims.x + 1, h = terrain->dims.y + 1;
    const unsigned x1 = rect.x1 < w ? rect.x1 : w, y1 = rect.y1 < h ? rect.y1 : h;
    // Neighbours come from the grid past the rectangle's edges too, so a
    // chunk's border vertices match its neighbours' and the bloat's.
    for (unsigned y = rect.y0; y < y1; ++y)
        for (unsigned x = rect.x0; x < x1; ++x) {
            const float z     = TrnMapHeight(mgr, x, y);
            const float up    = y > 0 ? TrnMapHeight(mgr, x, y - 1) : z;
            const float left  = x > 0 ? TrnMapHeight(mgr, x - 1, y) : z;
            const float right = x + 1 < w ? TrnMapHeight(mgr, x + 1, y) : z;
            const float down  = y + 1 < h ? TrnMapHeight(mgr, x, y + 1) : z;
            *TileGridCell(&mgr->intensity, x, y) = VertexIntensity(z, up, left, right, down, state->lightDir);
        }
}
