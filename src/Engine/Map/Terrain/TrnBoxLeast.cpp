// TrnBoxLeast: the least of the box states the chunk objects hold: one leaf, and the chain buffer's blocks.
// LEAST STAND-IN: the box states' own files replace this one.
#include "Engine/Map/Terrain/TrnBox.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

void TrnChainAllocatorInit (TrnChainAllocator * allocator) {
    allocator->m_chunkBuffer.SetChunk(65536);
    allocator->m_chunkBuffer.SetCount(1);
    memset(allocator->m_chunkBuffer.Data(), 0, sizeof(TrnChainBlock));
    allocator->m_freeHead = 0;
}

void TrnChainAllocatorFree (TrnChainAllocator * allocator) {
    allocator->m_chunkBuffer.Free();
    allocator->m_freeHead = 0;
}

void TrnChainFreeBlocks (TrnChainAllocator * allocator, u16 head) {
    while (head) {
        ASSERT_TEXT(head < allocator->m_chunkBuffer.Count(), "index < m_chunkBuffer.Count()");
        TrnChainBlock & block = allocator->m_chunkBuffer[head];
        const u16       next  = block.next;
        block.next            = allocator->m_freeHead;
        allocator->m_freeHead = head;
        head                  = next;
    }
}

void TrnChainRelease (TrnChain * chain) {
    if (chain->m_head && chain->m_allocator)
        TrnChainFreeBlocks(chain->m_allocator, chain->m_head);
    chain->m_head    = 0;
    chain->m_count   = 0;
    chain->m_cursor  = 0;
    chain->m_readPos = 0;
}

static void OneLeaf (TrnChunkBox * state) {
    memset(state->m_boxMap, 0, TRN_BOX_STATE_BYTES);
    state->m_boxMap[0]      = 0xFF;
    state->m_leafCount      = 1;
    state->m_signature      = 0;
    state->m_leaves.m_inline[0] = 0;
    state->m_leaves.m_count     = 1;
    state->m_leaves.m_readPos   = 1;
}

void TrnChunkBoxInit (TrnChunkBox * state) {
    memset(state, 0, sizeof(*state));
    state->m_boxMap = (u8 *)MEM_ALLOCZ(TRN_BOX_STATE_BYTES);
    state->m_triMap = state->m_boxMap + TRN_BOX_MAP_BYTES;
    OneLeaf(state);
}

void TrnChunkBoxFree (TrnChunkBox * state) {
    TrnChainRelease(&state->m_leaves);
    MemFree(state->m_boxMap);
    state->m_boxMap = nullptr;
    state->m_triMap = nullptr;
}

void TrnChunkBoxReset (TrnChunkBox * state, TrnChainAllocator * allocator) {
    TrnChainRelease(&state->m_leaves);
    state->m_leaves.m_allocator = allocator;
    OneLeaf(state);
}
