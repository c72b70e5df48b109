// TrnQueryShare: the queries' common ground: a footprint's cell and chunk ranges and the level-of-detail triangles of a chunk object.
#include "Engine/Map/Terrain/TrnQuery.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnChunk.h"

#include <math.h>
#include <string.h>

bool TrnQueryBoxRange (const TrnTerrain * terrain, float bx0, float by0, float bx1, float by1, TrnCellRange * range) {
    const TrnRect & m = terrain->mapRect;
    // A bound that is no number fails every comparison below: the box is
    // then empty, as a footprint off the terrain is.
    const float xmin = bx0 > m.x0 ? bx0 : m.x0;
    const float xmax = bx1 < m.x1 ? bx1 : m.x1;
    const float ymin = by0 > m.y0 ? by0 : m.y0;
    const float ymax = by1 < m.y1 ? by1 : m.y1;
    if (!(xmin < xmax && ymin < ymax) || !isfinite(xmin) || !isfinite(xmax) || !isfinite(ymin) || !isfinite(ymax))
        return false;
    if (!terrain->dims.x || !terrain->dims.y)
        return false;
    // The clipped box lies inside the map rectangle, so every offset below is
    // at least 0; the upper ends are clipped to the grid against rounding.
    const float fx0 = (xmin - m.x0) / XY_DIST, fx1 = (xmax - m.x0) / XY_DIST;
    const float fy0 = (m.y1 - ymax) / XY_DIST, fy1 = (m.y1 - ymin) / XY_DIST;
    range->c0 = MathFloorPos(fx0 > 0 ? fx0 : 0);
    range->c1 = MathCeilPos(fx1 > 0 ? fx1 : 0);
    range->r0 = MathFloorPos(fy0 > 0 ? fy0 : 0);
    range->r1 = MathCeilPos(fy1 > 0 ? fy1 : 0);
    if (range->c1 > terrain->dims.x)
        range->c1 = terrain->dims.x;
    if (range->r1 > terrain->dims.y)
        range->r1 = terrain->dims.y;
    if (!(range->c0 < range->c1 && range->r0 < range->r1))
        return false;
    range->x0 = range->c0 >> CHUNK_SIZE_LOG2;
    range->y0 = range->r0 >> CHUNK_SIZE_LOG2;
    range->x1 = (range->c1 + CHUNK_SIZE - 1) >> CHUNK_SIZE_LOG2;
    range->y1 = (range->r1 + CHUNK_SIZE - 1) >> CHUNK_SIZE_LOG2;
    return true;
}

bool TrnQueryCellRange (const TrnTerrain * terrain, float x, float y, float r, TrnCellRange * range) {
    ASSERT_TEXT(r != 0.0f, "circle.radius");
    if (!isfinite(x) || !isfinite(y) || !(r > 0.0f) || !isfinite(r))
        return false;
    return TrnQueryBoxRange(terrain, x - r, y - r, x + r, y + r, range);
}

TrnChunk * TrnQueryChunk (TrnTerrain * terrain, u32 x, u32 y) {
    TrnChunkMgr & mgr = terrain->chunkMgr;
    ASSERT_TEXT(x < mgr.m_gridDims.x, "coord.x < m_gridDims.x");
    ASSERT_TEXT(y < mgr.m_gridDims.y, "coord.y < m_gridDims.y");
    return TrnChunkGet(&mgr, Coord2u{ x, y });
}

void TrnQueryLodTriangle (TrnTerrain * terrain, const TrnChunk * chunk, unsigned b, unsigned t, Vec3 out[3]) {
    ASSERT(b < TRN_TABLE_BOXES && t < TRN_TABLE_TRIS);
    const unsigned    shift  = CHUNK_SIZE_LOG2 - MathHighBitPos(s_boxSize[b]);
    const TrnBoxCoord origin = s_boxOrigin[b];
    for (unsigned i = 0; i < 3; ++i) {
        const TrnBoxCoord & v      = s_vertCoord[s_triVerts[t][i]];
        const unsigned      column = (v.x >> shift) + origin.x;
        const unsigned      row    = (v.y >> shift) + origin.y;
        out[i] = Vec3{ chunk->origin.x + (float)XY_DIST * (float)column, chunk->origin.y - (float)XY_DIST * (float)row,
                       TrnQueryChunkHeight(terrain, chunk, column, row) };
    }
}

bool TrnQueryTriIsInner (const TrnChunkBox * state, unsigned b, unsigned t) {
    const u32 s = s_boxSize[b];
    if (t >= 2 * s * s - 2)
        return false;
    const u32 bit = s_boxBitOffset[b] + 2 * t + 2;
    const u8 * map = state->m_triMap;
    return ((map[bit >> 3] >> (bit & 7)) & 1) || ((map[(bit + 1) >> 3] >> ((bit + 1) & 7)) & 1);
}

float TrnQueryPeakHeight (TrnTerrain * terrain, const TrnChunk * chunk, unsigned b) {
    ASSERT(b < TRN_QUERY_SPLIT_BOXES);
    u16 id;
    memcpy(&id, chunk->m_peakField + 2 * b, sizeof(id));
    // The field is the program's own, filled from the table of ids.
    ASSERT(id < TRN_TABLE_VERTS);
    const TrnBoxCoord v = s_vertCoord[id];
    return TrnQueryChunkHeight(terrain, chunk, v.x, v.y);
}

bool TrnQueryInTriangle (const Vec3 & p0, const Vec3 & p1, const Vec3 & p2, float x, float y) {
    // The cells' triangles run clockwise; a level-of-detail triangle may run
    // either way, so the point is inside when it lies on one side of all
    // three edges.
    const Vec3 * p[3] = { &p0, &p1, &p2 };
    bool         right = true, left = true;
    for (unsigned i = 0; i < 3; ++i) {
        const Vec3 & a     = *p[i];
        const Vec3 & b     = *p[(i + 1) % 3];
        const float  cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        right              = right && cross <= 0.0f;
        left               = left && cross >= 0.0f;
    }
    return right || left;
}

void TrnQueryFreeBuffers () {
    TrnQueryDrapeFreeBuffers();
    TrnQueryFootFreeBuffers();
}
