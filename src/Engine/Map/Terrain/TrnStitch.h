// TrnStitch: the decimation of chunks: leaf boxes refined as triangle bintrees, splits stitched across chunk sides, index arrays.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnLod.h"

struct TrnChunk;
struct TrnChunkBox;

// The most indices a chunk emits: two triangles in each of 1,024 unit boxes.
#define TRN_MAX_CHUNK_INDICES   6144
// The high-detail mesh's index count, read instead of an index array.
#define TRN_HIGH_DETAIL_INDICES 4096

//============================================================================
// Triangle maps: a leaf box b of size s owns 4 s^2 bits of its state's
// triangle map from s_boxBitOffset[b]: a local bintree whose roots 0 and 1
// have their right angles at the box's top-left and bottom-right corners.
//============================================================================
struct TrnTriMap {
    u8 * data;
    u32  m_bitOffset;
    u32  nodeCount;     // 4 s^2 - 2

    bool Exists (u32 t) const {
        const u32 bit = m_bitOffset + t;
        return (data[bit >> 3] >> (bit & 7)) & 1;
    }
    // Nodes below nodeCount / 2 - 1 may have children.
    bool IsTriSplit (u32 t) const {
        return t < nodeCount / 2 - 1 && (Exists(2 * t + 2) || Exists(2 * t + 3));
    }
};

// The triangle map of leaf box b in a box state.
TrnTriMap TrnTriMapOf (TrnChunkBox * state, unsigned b);

// Splits node t (which must not be split yet), first splitting the nearest
// existing ancestor when t itself does not exist (*created then 1). With
// first, it receives 2t + 2 and the result is 2; with flagged too, the
// result is how many of the children have an edge on the box's border and
// flagged receives the last of them.
unsigned TrnTriMapSplit (TrnTriMap * triMap, u32 t, u32 * first, u32 * flagged, u32 * created);

// Appends the triangles of leaf box b (three vertex indices each, right
// angle first) to out; returns the number of indices written.
unsigned TrnBoxEmitTriangles (TrnChunkBox * state, unsigned b, u16 * out);

//============================================================================
// Split lists (TrnSplitList of the chunk record): forced splits waiting for
// a neighbouring chunk, as box indices in the neighbour's numbering, newest
// first. Their nodes come from one pool whose users are four scratch slots
// and four lists per chunk object.
//============================================================================
// At terrain destruction: the scratch slots' nodes back, the pool freed when
// no chunk object uses it, the scratch list freed.
void TrnSplitNodesRelease ();

//============================================================================
// The three phases of the decimate task
//============================================================================
// A send-queue entry: the source chunk and the direction of its target.
struct TrnSendEntry {
    u32 x;
    u32 y;
    u32 direction;
};

// Phase 0: triangulates a chunk awaiting triangulation; neighbours whose
// received splits shrank are appended to the triangulation queue, lists
// to send to the send queue.
void TrnChunkTriangulate (TrnChunk * chunk, const Coord2u & chunkCounts, TArray<TrnChunkCoord> * triQueue,
                          TArray<TrnSendEntry> * sendQueue);
// Right after the triangulation: asks the neighbours for the splits the
// chunk lost.
void TrnChunkRequestSplits (TrnChunk * chunk, TArray<TrnSendEntry> * sendQueue);
// Phase 1: applies the source's list toward direction to the target.
void TrnChunkApplySplits (TrnChunk * source, const Coord2u & chunkCounts, TrnChunk * target, unsigned direction,
                          TArray<TrnSendEntry> * sendQueue);
// Phase 2: the chunk's index array from its leaf boxes in curve order.
void TrnChunkBuildIndices (TrnChunk * chunk);
