// TrnSplitLeast: the least of the split node pool the chunk objects' outgoing split lists draw on.
// LEAST STAND-IN: the triangulation's own node pool replaces this file.
#include "Engine/Map/Terrain/TrnChunk.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// Blocks of 32 nodes after a link to the next block.
#define NODES_PER_BLOCK 32

struct SplitBlock {
    SplitBlock * next;
    TrnSplitNode nodes[NODES_PER_BLOCK];
};

static SplitBlock *   s_blocks;
static TrnSplitNode * s_free;
static unsigned       s_freeCount;
static unsigned       s_users;

static void PoolFree () {
    while (SplitBlock * block = s_blocks) {
        s_blocks = block->next;
        MemFree(block);
    }
    s_free      = nullptr;
    s_freeCount = 0;
}

void TrnSplitPoolAddUsers (unsigned users) {
    s_users += users;
}

void TrnSplitPoolRemoveUsers (unsigned users) {
    ASSERT(users <= s_users);
    s_users -= users;
    if (!s_users)
        PoolFree();
}

void TrnSplitListRelease (TrnSplitList * list) {
    while (TrnSplitNode * node = list->head) {
        list->head = node->next;
        node->next = s_free;
        s_free     = node;
        ++s_freeCount;
    }
    list->count = 0;
}

void TrnSplitListPush (TrnSplitList * list, u32 box) {
    ASSERT(s_users);
    if (!s_free) {
        SplitBlock * block = (SplitBlock *)MEM_ALLOC(sizeof(SplitBlock));
        block->next = s_blocks;
        s_blocks    = block;
        for (TrnSplitNode & node : block->nodes) {
            node.next = s_free;
            s_free    = &node;
            ++s_freeCount;
        }
    }
    TrnSplitNode * node = s_free;
    s_free = node->next;
    --s_freeCount;
    node->box  = box;
    node->next = list->head;
    list->head = node;
    ++list->count;
}

unsigned TrnSplitPoolFreeCount () {
    return s_freeCount;
}

unsigned TrnSplitPoolUsers () {
    return s_users;
}
