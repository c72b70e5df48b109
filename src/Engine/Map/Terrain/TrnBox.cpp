// TrnBox: a chunk's box states and their leaf chains on the terrain's shared block buffer.
#include "Engine/Map/Terrain/TrnBox.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnTables.h"

#include <string.h>

// The buffer grows by this many blocks at a time once it is large.
#define CHAIN_BUFFER_CHUNK 65536u

//============================================================================
// Chain blocks
//============================================================================
static TrnChainBlock * Block (TrnChainAllocator * allocator, unsigned index) {
    ASSERT_TEXT(index < allocator->m_chunkBuffer.Count(), "index < m_chunkBuffer.Count()");
    return &allocator->m_chunkBuffer[index];
}

void TrnChainAllocatorInit (TrnChainAllocator * allocator) {
    allocator->m_chunkBuffer.Free();
    allocator->m_chunkBuffer.SetChunk(CHAIN_BUFFER_CHUNK);
    allocator->m_freeHead = 0;
    TrnChainBlock * reserved = allocator->m_chunkBuffer.PushSlot();
    memset(reserved, 0, sizeof(*reserved));
}

void TrnChainAllocatorFree (TrnChainAllocator * allocator) {
    allocator->m_chunkBuffer.Free();
    allocator->m_freeHead = 0;
}

u16 TrnChainAllocBlocks (TrnChainAllocator * allocator, unsigned n) {
    u16 prev = 0;
    while (n) {
        u16 block;
        if (allocator->m_freeHead) {
            block                 = allocator->m_freeHead;
            allocator->m_freeHead = Block(allocator, block)->next;
        }
        else {
            const unsigned count = allocator->m_chunkBuffer.Count();
            ASSERT_TEXT(count < TRN_CHAIN_MAX_BLOCKS, "m_chunkBuffer.Count() < (1 << 16) - 1");
            allocator->m_chunkBuffer.PushSlot();
            block = (u16)count;
        }
        Block(allocator, block)->next = prev;
        n -= n < TRN_CHAIN_BLOCK_ENTRIES ? n : TRN_CHAIN_BLOCK_ENTRIES;
        prev = block;
    }
    return prev;
}

void TrnChainFreeBlocks (TrnChainAllocator * allocator, u16 head) {
    while (head) {
        TrnChainBlock * block = Block(allocator, head);
        const u16       next  = block->next;
        block->next           = allocator->m_freeHead;
        allocator->m_freeHead = head;
        head                  = next;
    }
}

//============================================================================
// Chains
//============================================================================
void TrnChainRelease (TrnChain * chain) {
    if (chain->m_head) {
        ASSERT(chain->m_allocator);
        TrnChainFreeBlocks(chain->m_allocator, chain->m_head);
    }
    chain->m_head  = 0;
    chain->m_count = 0;
}

void TrnChainMove (TrnChain * chain, TrnChain * from) {
    TrnChainRelease(chain);
    ASSERT_TEXT(from->m_allocator == chain->m_allocator, "rhs->m_allocator == m_allocator");
    chain->m_cursor  = from->m_cursor;
    chain->m_count   = from->m_count;
    chain->m_head    = from->m_head;
    chain->m_readPos = from->m_readPos;
    memcpy(chain->m_inline, from->m_inline, sizeof(chain->m_inline));
    // The inline entries stay behind: only the blocks change hands.
    from->m_head  = 0;
    from->m_count = 0;
}

const u16 * TrnChainFirst (TrnChain * chain, unsigned * runCount) {
    const unsigned run = chain->m_count < TRN_CHAIN_INLINE ? chain->m_count : TRN_CHAIN_INLINE;
    chain->m_readPos   = (u16)run;
    chain->m_cursor    = chain->m_head;
    *runCount          = run;
    return run ? chain->m_inline : nullptr;
}

const u16 * TrnChainNext (TrnChain * chain, unsigned * runCount) {
    if (chain->m_readPos >= chain->m_count) {
        *runCount = 0;
        return nullptr;
    }
    ASSERT(chain->m_allocator);
    TrnChainBlock * block = Block(chain->m_allocator, chain->m_cursor);
    chain->m_cursor       = block->next;
    const unsigned left   = chain->m_count - chain->m_readPos;
    const unsigned run    = left < TRN_CHAIN_BLOCK_ENTRIES ? left : TRN_CHAIN_BLOCK_ENTRIES;
    chain->m_readPos      = (u16)(chain->m_readPos + run);
    *runCount             = run;
    return block->entries;
}

//============================================================================
// Box maps. Bit c - 1 after byte 0 marks box c; box 0 always exists.
//============================================================================
static inline void BoxBit (unsigned b, unsigned * offset, unsigned * mask) {
    if (!b) {
        *offset = 0;
        *mask   = 1;
        return;
    }
    *offset = 1 + ((b - 1) >> 3);
    *mask   = 1u << ((b - 1) & 7);
}

bool TrnBoxExists (const TrnChunkBox * state, unsigned b) {
    unsigned offset, mask;
    BoxBit(b, &offset, &mask);
    return (state->m_boxMap[offset] & mask) != 0;
}

bool IsBoxSplit (const TrnChunkBox * state, unsigned b) {
    if (b >= TRN_TABLE_PARENT_BOXES)
        return false;
    // The children 4b + 1 .. 4b + 4 are bits 4b .. 4b + 3: one nibble.
    return ((state->m_boxMap[1 + (b >> 1)] >> ((b & 1) * 4)) & 0xF) != 0;
}

unsigned TrnBoxFindExisting (const TrnChunkBox * state, unsigned b) {
    while (b && !TrnBoxExists(state, b))
        b = (b - 1) >> 2;
    return b;
}

static void ResetMaps (TrnChunkBox * state) {
    memset(state->m_boxMap, 0, TRN_BOX_STATE_BYTES);
    state->m_boxMap[0] = 0xFF;
    state->m_leafCount = 1;
    state->m_signature = 0;
}

void TrnChunkBoxInit (TrnChunkBox * state) {
    state->m_boxMap = (u8 *)MEM_ALLOC(TRN_BOX_STATE_BYTES);
    state->m_triMap = state->m_boxMap + TRN_BOX_MAP_BYTES;
    ResetMaps(state);
    memset(&state->m_leaves, 0, sizeof(state->m_leaves));
}

void TrnChunkBoxFree (TrnChunkBox * state) {
    TrnChainRelease(&state->m_leaves);
    MemFree(state->m_boxMap);
    state->m_boxMap = nullptr;
    state->m_triMap = nullptr;
}

void TrnChunkBoxReset (TrnChunkBox * state, TrnChainAllocator * allocator) {
    TrnChainRelease(&state->m_leaves);
    memset(&state->m_leaves, 0, sizeof(state->m_leaves));
    state->m_leaves.m_allocator = allocator;
    ResetMaps(state);
}

void TrnChunkBoxSplit (TrnChunkBox * state, unsigned b) {
    unsigned offset, mask;
    BoxBit(b, &offset, &mask);
    ASSERT_TEXT(state->m_boxMap[offset] & mask, "m_boxMap[offset] & mask");
    ASSERT_TEXT(b < TRN_TABLE_PARENT_BOXES, "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");
    state->m_boxMap[1 + (b >> 1)] |= (u8)(0xF << ((b & 1) * 4));
    state->m_leafCount += 3;
    state->m_signature += (state->m_leafCount ^ b) | (b << 16);
}

void TrnChunkBoxSetFull (TrnChunkBox * state) {
    memset(state->m_boxMap, 0xFF, TRN_BOX_STATE_BYTES);
    state->m_leafCount = TRN_BOX_MAX_LEAVES;
    state->m_signature = 0xFFFFFFFF;
}

void TrnChunkBoxCopy (TrnChunkBox * state, TrnChunkBox * from) {
    ASSERT_TEXT(from != state, "rhs != this");
    state->m_leafCount = from->m_leafCount;
    TrnChainMove(&state->m_leaves, &from->m_leaves);
    memcpy(state->m_boxMap, from->m_boxMap, TRN_BOX_STATE_BYTES);
    state->m_signature = from->m_signature;
}

void TrnChunkBoxTakeChain (TrnChunkBox * state, TrnChunkBox * from) {
    ASSERT_TEXT(from != state, "rhs != this");
    TrnChainMove(&state->m_leaves, &from->m_leaves);
}

//============================================================================
// Leaf lists
//============================================================================
void TrnChunkBoxBuildLeafList (TrnChunkBox * state) {
    // 7.5 KiB of scratch on the stack: no allocation, and the walk stays
    // re-entrant.
    u32 stack[TRN_TABLE_BOXES];
    u16 output[TRN_BOX_MAX_LEAVES];

    // Depth first, the children pushed last-first so that they pop in curve
    // order. A split box has four children and the stack never holds more
    // than three siblings per level below the popped box.
    unsigned depth = 0, n = 0;
    stack[depth++] = 0;
    while (depth) {
        const unsigned b = stack[--depth];
        if (IsBoxSplit(state, b)) {
            const unsigned c0 = 4 * b + 1 + s_boxFirstQuadrant[b];
            const unsigned c1 = s_boxNext[c0], c2 = s_boxNext[c1], c3 = s_boxNext[c2];
            ASSERT(depth + 4 <= TRN_TABLE_BOXES);
            stack[depth++] = c3;
            stack[depth++] = c2;
            stack[depth++] = c1;
            stack[depth++] = c0;
        }
        else {
            ASSERT(n < TRN_BOX_MAX_LEAVES);
            output[n++] = (u16)b;
        }
    }

    // Releasing first lets the same list land on the same blocks again.
    TrnChain * chain = &state->m_leaves;
    TrnChainRelease(chain);
    const unsigned inlineCount = n < TRN_CHAIN_INLINE ? n : TRN_CHAIN_INLINE;
    chain->m_head    = n > TRN_CHAIN_INLINE ? TrnChainAllocBlocks(chain->m_allocator, n - TRN_CHAIN_INLINE) : 0;
    chain->m_count   = (u16)n;
    chain->m_cursor  = chain->m_head;
    chain->m_readPos = (u16)inlineCount;
    memcpy(chain->m_inline, output, inlineCount * sizeof(u16));
    u16 block = chain->m_head;
    for (unsigned at = inlineCount; at < n; at += TRN_CHAIN_BLOCK_ENTRIES) {
        TrnChainBlock * dest = Block(chain->m_allocator, block);
        const unsigned  run  = n - at < TRN_CHAIN_BLOCK_ENTRIES ? n - at : TRN_CHAIN_BLOCK_ENTRIES;
        memcpy(dest->entries, output + at, run * sizeof(u16));
        block = dest->next;
    }
}
