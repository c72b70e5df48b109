// TrnQuery: what the terrain's geometric queries share: a footprint's cells and chunks, cell and level-of-detail triangles, heights.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTables.h"

// Query flags of the circle's triangle test.
#define TRN_QUERY_ALTITUDE  0x1u
#define TRN_QUERY_NORMAL    0x2u

// The boxes of a chunk that can be split, and the chunk's boxes in all.
#define TRN_QUERY_SPLIT_BOXES   TRN_TABLE_PARENT_BOXES
#define TRN_QUERY_BOXES         TRN_TABLE_BOXES

// Cells (half-open) under a footprint's bounding box, and their chunks.
struct TrnCellRange {
    u32 c0, r0, c1, r1;     // cells
    u32 x0, y0, x1, y1;     // chunks
};

// The cells and chunks under the square [x - r, x + r] x [y - r, y + r]
// clipped to the map rectangle; false when it misses the terrain (also for
// a centre or radius that is no finite number).
bool TrnQueryCellRange (const TrnTerrain * terrain, float x, float y, float r, TrnCellRange * range);
// The same for a box {x0, y0, x1, y1}.
bool TrnQueryBoxRange (const TrnTerrain * terrain, float bx0, float by0, float bx1, float by1, TrnCellRange * range);

inline float TrnQueryHeight (TrnTerrain * terrain, unsigned x, unsigned y) {
    return TrnMapHeight(&terrain->mapMgr, x, y);
}

// The triangle test of a circle of radius r about the origin (p0, p1, p2
// relative to the circle's centre in x and y): nonzero when the triangle
// touches the circle; with TRN_QUERY_ALTITUDE *altitude is lowered to the
// least z of the triangle within the circle, with TRN_QUERY_NORMAL the
// triangle's unit normal is added to *normal.
int  TrnQueryCircleTriangle (const Vec3 & p0, const Vec3 & p1, const Vec3 & p2, float r, unsigned flags,
                             float * altitude, Vec3 * normal);
// Whether the edge p -> p + e reaches the circle of radius r about the
// origin; *m is lowered to the least z of its part inside the circle.
bool TrnQueryCircleEdge (const Vec3 & p, const Vec3 & e, float r, float * m);
// Whether the point (x, y) lies strictly inside the circle.
inline bool TrnQueryInCircle (float x, float y, float r) {
    return x * x + y * y < r * r;
}
// Whether the point lies inside the triangle or on its edges, whichever
// way its corners run.
bool TrnQueryInTriangle (const Vec3 & p0, const Vec3 & p1, const Vec3 & p2, float x, float y);

// The world corners of level-of-detail triangle t of leaf box b of a chunk
// object, in the triangle's own vertex order.
void TrnQueryLodTriangle (TrnTerrain * terrain, const TrnChunk * chunk, unsigned b, unsigned t, Vec3 out[3]);
// Whether triangle t of a leaf box of size s has children in the box
// state's triangle map.
bool TrnQueryTriIsInner (const TrnChunkBox * state, unsigned b, unsigned t);
// Whether the chunk-local point (px east, py south of the chunk's north-west
// corner, in world units) lies in triangle t of leaf box b, by the square
// and orientation tables, edges included.
bool TrnQueryLodInTriangle (u32 b, u32 t, float px, float py);
// The peak height (least z) of box b below TRN_QUERY_SPLIT_BOXES.
float TrnQueryPeakHeight (TrnTerrain * terrain, const TrnChunk * chunk, unsigned b);
// The height of a chunk-local grid vertex.
inline float TrnQueryChunkHeight (TrnTerrain * terrain, const TrnChunk * chunk, unsigned column, unsigned row) {
    return TrnQueryHeight(terrain, CHUNK_SIZE * chunk->coord.x + column, CHUNK_SIZE * chunk->coord.y + row);
}

// The chunk object at a chunk of the grid, or null.
TrnChunk * TrnQueryChunk (TrnTerrain * terrain, u32 x, u32 y);

// The module-wide point lists of the line and footprint queries, freed
// with a terrain.
void TrnQueryFreeBuffers ();
void TrnQueryDrapeFreeBuffers ();
void TrnQueryFootFreeBuffers ();
