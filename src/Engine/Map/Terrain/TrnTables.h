// TrnTables: the fixed subdivision of a chunk into boxes and triangles, and the terrain's start-up tables.
#pragma once

#include "Base/Rtl/Types.h"

// A chunk is 32 x 32 cells over 33 x 33 grid vertices; table coordinates are
// grid units inside the chunk, x to the right, y downward, 0..32.
#define TRN_TABLE_GRID          33
#define TRN_TABLE_VERTS         1089    // 33 x 33
#define TRN_TABLE_TRIS          4094    // bintree levels 0..10
#define TRN_TABLE_TRI_LEVELS    11
#define TRN_TABLE_BOXES         1365    // quadtree levels 0..5
#define TRN_TABLE_PARENT_BOXES  341     // boxes that have children
#define TRN_TABLE_TRI_BITS      4096    // bits of a chunk's triangle map

// Sides of a chunk or box, and the directions between chunks.
#define TRN_SIDE_LEFT           0
#define TRN_SIDE_RIGHT          1
#define TRN_SIDE_TOP            2
#define TRN_SIDE_BOTTOM         3
#define TRN_SIDES               4

struct TrnBoxCoord {
    u32 x;
    u32 y;
};

//============================================================================
// Triangles. Level L holds triangles 2^(L+1) - 2 .. 2^(L+2) - 3; the parent
// of t is (t >> 1) - 1, its children 2t + 2 and 2t + 3.
//============================================================================
// Vertex ids (A, B, C): A the right angle, B-C the hypotenuse; also the index
// order emitted for the triangle.
extern u16          s_triVerts[TRN_TABLE_TRIS][3];
// The triangle across the hypotenuse, same level; on the chunk's border, the
// mirrored triangle's index in the neighbouring chunk.
extern u32          s_triBase[TRN_TABLE_TRIS];
// 1 when an edge lies on the chunk's border.
extern u8           s_triOnBorder[TRN_TABLE_TRIS];
// 0 right angle top-left, 1 bottom-right, 2 bottom-left, 3 top-right;
// 4..7 hypotenuse on the left, top, right, bottom.
extern u8           s_triOrient[TRN_TABLE_TRIS];
// Size and origin of the box the triangle belongs to.
extern u32          s_triSize[TRN_TABLE_TRIS];
extern TrnBoxCoord  s_triBoxOrigin[TRN_TABLE_TRIS];

//============================================================================
// Vertices, numbered in the order the bintree creates them: ids 0-4 are the
// corners and the centre, so every coarse mesh uses only low ids.
//============================================================================
extern TrnBoxCoord  s_vertCoord[TRN_TABLE_VERTS];
// The vertex id of grid vertex (x, y) at y x 33 + x.
extern u32          s_vertLookup[TRN_TABLE_VERTS];

//============================================================================
// Boxes. Box 0 is the chunk; the children of b are 4b + 1 .. 4b + 4, in
// quadrants (c - 1) & 3: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
//============================================================================
extern u32          s_boxSize[TRN_TABLE_BOXES];
extern TrnBoxCoord  s_boxOrigin[TRN_TABLE_BOXES];
// The box of the same size across each side (TRN_SIDE_*); on the chunk's
// side, the box's index in the neighbouring chunk. Box 0 has 0 on all four.
extern u32          s_boxNeighbour[TRN_SIDES][TRN_TABLE_BOXES];
// 1 when the box touches that side of the chunk.
extern u32          s_boxAtEdge[TRN_SIDES][TRN_TABLE_BOXES];
// at-left | at-right << 1 | at-top << 2 | at-bottom << 3.
extern u32          s_boxEdgeMask[TRN_TABLE_BOXES];
// First bit of the box's local bintree in a chunk's triangle map.
extern u32          s_boxBitOffset[TRN_TABLE_BOXES];
// The two triangles of level 2 x (box level) that cover the box.
extern u32          s_boxTris[TRN_TABLE_BOXES][2];
// Curve order of the leaf boxes: the quadrant of a box's first child, and
// the next box of the same level along the closed curve.
extern u8           s_boxFirstQuadrant[TRN_TABLE_PARENT_BOXES];
extern u32          s_boxNext[TRN_TABLE_BOXES];

// Texture coordinate of grid line k with a half-texel inset at both ends:
// 1/2048 + k/32 x (2047/2048 - 1/2048).
extern float        s_texCoord[TRN_TABLE_GRID];

//============================================================================
// Start-up tables of the level of detail and the codecs
//============================================================================
#define TRN_INDEX_TABLE_COUNT   2048
#define TRN_DIV_TABLE_COUNT     256
#define TRN_PACKED_TABLE_COUNT  440

// Entry i is i: index lists that need no remapping copy from it.
extern u16          g_trnIndexTable[TRN_INDEX_TABLE_COUNT];

// Four zeroed entries handed out to the level of detail.
struct TrnQuadPool {
    u64 entries[4];
    u32 count;
};
extern TrnQuadPool  g_trnQuadPool;

// Entry 0 is 0, entry i is 0x70000 / i.
extern u32          g_trnDivTable[TRN_DIV_TABLE_COUNT];

// Four equal u16 lanes per entry. Entry 0: A 1, B 0x8000, C 0; entry i:
// a = min(0x30000 / i, 0xFFFF), A a, B 0x8000 / a, C i.
extern u16          g_trnPackedA[TRN_PACKED_TABLE_COUNT][4];
extern u16          g_trnPackedB[TRN_PACKED_TABLE_COUNT][4];
extern u16          g_trnPackedC[TRN_PACKED_TABLE_COUNT][4];

//============================================================================
// Builders. They run once, before the program's main entry, in the order
// TrnTablesInit3, TrnTableBuild, the vertex lookup, TrnTablesInit1,
// TrnTablesInit2; the other tables are filled before them.
//============================================================================
// s_triBase, s_triOnBorder, s_triSize.
void TrnTablesInit3 ();
// s_triVerts, s_vertCoord, s_triOrient from the tables of TrnTablesInit3;
// returns the vertex count (1,089) in *vertexCount too.
u32  TrnTableBuild (u32 * vertexCount);
// Every box table except the curve order, and s_triBoxOrigin.
void TrnTablesInit1 ();
// s_boxFirstQuadrant and s_boxNext from the tables of TrnTablesInit1.
void TrnTablesInit2 ();
