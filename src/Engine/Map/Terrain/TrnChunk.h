// TrnChunk: the terrain's chunk objects, the chunk manager's grid of them, and the queries' scratch blocks.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnBox.h"

struct HandleRec;
struct TrnRect;
struct TrnTerrain;

// Chunk flags.
#define CHUNK_FLAG_HIGH_DETAIL_PENDING      0x1u
#define CHUNK_FLAG_AWAITING_TRIANGULATION   0x2u
#define CHUNK_FLAG_AWAITING_MODELING        0x4u
#define CHUNK_FLAG_AWAITING_INSTALL         0x8u
#define CHUNK_FLAG_BUILT                    0x10u
#define CHUNK_FLAG_GEOSET_PENDING           0x20u
#define CHUNK_FLAG_LIGHTING                 0x40u
#define CHUNK_FLAG_TEXTURING                0x80u
#define CHUNK_FLAG_DESTROYED                0x100u
#define CHUNK_FLAG_HEIGHTS_CHANGED          0x200u
#define CHUNK_FLAG_MODEL_HIGH_DETAIL        0x400u
#define CHUNK_FLAG_ALL_EDGES                0x800u
#define CHUNK_FLAG_MODELLED                 0x1000u
#define CHUNK_FLAG_HIGH_DETAIL              0x2000u
#define CHUNK_FLAG_FULL_SPLIT               0x4000u
#define CHUNK_FLAG_GEOSET_HIGH_DETAIL       0x8000u
#define CHUNK_FLAG_MATERIAL_HIGH_DETAIL     0x10000u
#define CHUNK_FLAG_BUILD_QUEUED             0x20000u
#define CHUNK_FLAG_LIGHT_QUEUED             0x40000u
#define CHUNK_FLAG_PREDECIMATE_QUEUED       0x80000u
#define CHUNK_FLAG_TEXTURE_QUEUED           0x100000u

// Directions between chunks and their split bits.
#define TRN_DIR_LEFT    0
#define TRN_DIR_RIGHT   1
#define TRN_DIR_TOP     2
#define TRN_DIR_BOTTOM  3
#define TRN_DIRS        4

// A chunk's peak block: a 16-bit entry per box, then the error bytes.
#define TRN_PEAK_BYTES          1023u
#define TRN_ERROR_BYTES         341u

// The quad list of a high-detail geoset: 1,024 quads of 4 vertices.
#define TRN_QUAD_INDICES        6144u

// Scratch blocks the queries borrow by index.
#define TRN_STACK_BLOCKS        4u
#define TRN_STACK_BYTES         16376u

//============================================================================
// Outgoing split lists and their terrain-wide node pool (TrnStitch.cpp),
// as far as the chunk objects keep and release them.
//============================================================================
struct TrnSplitNode {
    u32            box;
    TrnSplitNode * next;
};

struct TrnSplitList {
    u32            count;
    TrnSplitNode * head;
};

// Users of the node pool: four per chunk object, one per list.
void     TrnSplitPoolAddUsers (unsigned users);
// Drops users; at none left the pool's blocks are freed.
void     TrnSplitPoolRemoveUsers (unsigned users);
// Returns the list's nodes to the pool; the list becomes empty.
void     TrnSplitListRelease (TrnSplitList * list);
// A node for box at the head of the list.
void     TrnSplitListPush (TrnSplitList * list, u32 box);
// Nodes on the pool's free list, and the pool's users.
unsigned TrnSplitPoolFreeCount ();
unsigned TrnSplitPoolUsers ();

//============================================================================
// Chunk objects
//============================================================================
struct TrnIndexBuffer {
    u32   count;        // indices
    u32   vertsUsed;
    u16 * indices;      // owned until installed
};

struct TrnChunk {
    Coord2u        coord;
    Vec2           origin;              // world x of the left edge, world y of the top edge
    TrnChunk *     neighbours[TRN_DIRS];
    float          scaledDistance;
    float          corners[4];          // heights at (0, 0), (32, 0), (0, 32), (32, 32)
    u8 *           m_errorField;        // the last 341 bytes of m_peakField
    TrnIndexBuffer m_indexBuffer;
    u8 *           m_peakField;         // TRN_PEAK_BYTES, allocated once per object
    TrnChunkBox    boxNext;
    TrnChunkBox    boxPrev;
    TrnChunkBox *  meshBox;             // the state whose triangle map the mesh uses
    u32            flags;
    i32            distanceLevel;       // 0..3, -1 before the first classification
    i32            textureLevel;        // -1 before the first texturing
    u32            triangleCount;
    TrnSplitList   splits[TRN_DIRS];    // outgoing, toward each neighbour
    u8             incomingSplits;      // bit per direction: 1 left, 2 right, 4 top, 8 bottom
    u8             m_splitsToBeSent;
    HandleRec *    geoset;
    HandleRec *    pendingGeoset;
    // A rebuild found the installed geoset's vertices again and made no
    // pending copy of them: the install keeps the installed one.
    bool           geosetKept;
    HandleRec *    material;
    HandleRec *    pendingMaterial;
    HandleRec *    model;
    HandleRec *    lightMap;
    HandleRec *    debugModel;
    TLink          link;                // on the manager's list of destroyed objects

    bool FlagTest (u32 flag) const { return (flags & flag) != 0; }
};

struct TrnChunkMgr {
    TrnChainAllocator   chains;         // m_chunkBuffer: the leaf chains' blocks
    Coord2u             m_gridDims;
    TArray<TrnChunk *>  grid;           // one slot per chunk, null without an object
    TListBase           destroyed;      // released objects, oldest first
};

void       TrnChunkManagerInit (TrnChunkMgr * mgr, const Coord2u & gridDims);
void       TrnChunkManagerFree (TrnChunkMgr * mgr);
TrnChunk * TrnChunkGet (TrnChunkMgr * mgr, const Coord2u & coord);
// The slot's object, else the object released longest ago, else a new one;
// reset for the slot either way.
TrnChunk * TrnChunkGetOrCreate (TrnChunkMgr * mgr, const Coord2u & coord);
// Dismantles the slot's object and keeps it for reuse.
void       TrnChunkRelease (TrnChunkMgr * mgr, const Coord2u & coord);

inline bool ChunkIsBuilt (const TrnChunk * chunk) {
    return chunk->FlagTest(CHUNK_FLAG_BUILT);
}

// Walks the grid slots of a half-open chunk rectangle row by row.
struct TrnChunkRectIter {
    TrnChunkMgr * m_mgr;
    Rect2u        m_rect;
    Coord2u       m_at;
};
void TrnChunkRectIterInit (TrnChunkRectIter * iter, TrnChunkMgr * mgr, const Rect2u & rect);
// The next slot's coordinate and object (null when it has none); false past
// the rectangle's last slot.
bool TrnChunkRectIterNext (TrnChunkRectIter * iter, Coord2u * coord, TrnChunk ** chunk);

void TrnChunkSetOrigin (TrnChunk * chunk, const Coord2u & coord, const TrnRect & mapRect);
void TrnChunkSetCorners (TrnChunk * chunk, const float corners[4]);
// The handle setters close what they replace and keep a duplicate.
void TrnChunkSetGeoset (TrnChunk * chunk, HandleRec * geoset);
void TrnChunkSetMaterial (TrnChunk * chunk, HandleRec * material);
void TrnChunkSetLightMap (TrnChunk * chunk, HandleRec * texture);

// Points the chunk and its built neighbours at each other and sets the split
// bits both ways where a list toward the other is not empty.
void TrnChunkLinkNeighbours (TrnTerrain * terrain, const Coord2u & gridDims, const Coord2u & coord);

// The queries' scratch blocks.
void   TrnStackCreate (unsigned index);
void * TrnStackGet (unsigned index);
void   TrnStackFree (unsigned index);

// Quad k: 4k, 4k + 1, 4k + 2, 4k + 2, 4k + 1, 4k + 3.
void TrnQuadIndicesFill (u16 * out);
