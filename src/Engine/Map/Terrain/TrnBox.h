// TrnBox: a chunk's box states (which quadtree boxes exist, the leaves' triangle map) and their leaf chains.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// One allocation per state: the box map, then the triangle map.
#define TRN_BOX_MAP_BYTES       172     // byte 0 is 0xFF, then one bit per box 1..1364
#define TRN_TRI_MAP_BYTES       512     // 4,096 bits, one local bintree per leaf box
#define TRN_BOX_STATE_BYTES     (TRN_BOX_MAP_BYTES + TRN_TRI_MAP_BYTES)

#define TRN_CHAIN_INLINE        4
#define TRN_CHAIN_BLOCK_ENTRIES 16
// Block indices are u16 and 0 means none.
#define TRN_CHAIN_MAX_BLOCKS    ((1u << 16) - 1)

// The boxes of a fully split chunk, the most a leaf list holds.
#define TRN_BOX_MAX_LEAVES      1024

//============================================================================
// Leaf chains: lists of u16 whose first four entries sit inline and the rest
// in blocks of 16 drawn from one buffer shared by the chunks of a terrain.
//============================================================================
struct TrnChainBlock {
    u16 next;
    u16 entries[TRN_CHAIN_BLOCK_ENTRIES];
};
static_assert(sizeof(TrnChainBlock) == 34, "chain block");

struct TrnChainAllocator {
    TArray<TrnChainBlock> m_chunkBuffer;
    u16                   m_freeHead;     // 0 = none
};

struct TrnChain {
    TrnChainAllocator * m_allocator;
    u16                 m_inline[TRN_CHAIN_INLINE];
    u16                 m_head;           // first block, 0 = none
    u16                 m_cursor;         // block being read
    u16                 m_count;
    u16                 m_readPos;        // entries handed to the reader so far
};

// The buffer with block 0 reserved, since 0 means none.
void TrnChainAllocatorInit (TrnChainAllocator * allocator);
void TrnChainAllocatorFree (TrnChainAllocator * allocator);

// ceil(n / 16) blocks linked through their next fields; returns the head,
// which is the last block taken.
u16  TrnChainAllocBlocks (TrnChainAllocator * allocator, unsigned n);
void TrnChainFreeBlocks (TrnChainAllocator * allocator, u16 head);

// Hands the source's entries and blocks over; this chain's own blocks go back
// first. Both chains must draw on the same allocator.
void TrnChainMove (TrnChain * chain, TrnChain * from);
// Returns the chain's blocks; head and count become 0.
void TrnChainRelease (TrnChain * chain);

// Walks the entries in runs: TrnChainFirst gives the inline run (null and 0
// for an empty chain), TrnChainNext each block's run and null at the end.
const u16 * TrnChainFirst (TrnChain * chain, unsigned * runCount);
const u16 * TrnChainNext (TrnChain * chain, unsigned * runCount);

//============================================================================
// Box states
//============================================================================
struct TrnChunkBox {
    u32      m_leafCount;   // 1 fresh, +3 per split, 1024 when every box is split
    TrnChain m_leaves;      // the leaf boxes in curve order
    u8 *     m_boxMap;      // TRN_BOX_STATE_BYTES, owned
    u32      m_signature;   // changes with every split
    u8 *     m_triMap;      // m_boxMap + TRN_BOX_MAP_BYTES
};

// Allocates the maps: one leaf (box 0), an empty list without allocator.
void TrnChunkBoxInit (TrnChunkBox * state);
void TrnChunkBoxFree (TrnChunkBox * state);
// Back to one leaf on the given allocator: the list's blocks are returned,
// both maps cleared.
void TrnChunkBoxReset (TrnChunkBox * state, TrnChainAllocator * allocator);

// Splits existing box b (below 341) into its four children.
void TrnChunkBoxSplit (TrnChunkBox * state, unsigned b);
bool IsBoxSplit (const TrnChunkBox * state, unsigned b);
bool TrnBoxExists (const TrnChunkBox * state, unsigned b);
// b or its nearest existing ancestor; 0 at the root.
unsigned TrnBoxFindExisting (const TrnChunkBox * state, unsigned b);
// Every box and every triangle.
void TrnChunkBoxSetFull (TrnChunkBox * state);
// Assignment: counts and maps copied, the leaf list moved.
void TrnChunkBoxCopy (TrnChunkBox * state, TrnChunkBox * from);
// Moves only the leaf list.
void TrnChunkBoxTakeChain (TrnChunkBox * state, TrnChunkBox * from);
// The leaf list from the box map, in curve order.
void TrnChunkBoxBuildLeafList (TrnChunkBox * state);
