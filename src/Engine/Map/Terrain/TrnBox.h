// TrnBox: a chunk's box states (which quadtree boxes exist, the leaves' triangle map) and their leaf chains.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// LEAST STAND-IN: the chunk objects hold their two box states through this
// much of them; the box states' own Part brings the splits, the leaf lists
// and the chain walk (TrnBoxLeast.cpp).

// One allocation per state: the box map, then the triangle map.
#define TRN_BOX_MAP_BYTES       172     // byte 0 is 0xFF, then one bit per box 1..1364
#define TRN_TRI_MAP_BYTES       512     // 4,096 bits, one local bintree per leaf box
#define TRN_BOX_STATE_BYTES     (TRN_BOX_MAP_BYTES + TRN_TRI_MAP_BYTES)

#define TRN_CHAIN_INLINE        4
#define TRN_CHAIN_BLOCK_ENTRIES 16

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
void TrnChainFreeBlocks (TrnChainAllocator * allocator, u16 head);
// Returns the chain's blocks; head and count become 0.
void TrnChainRelease (TrnChain * chain);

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
