// ModelChunkStore: the blocks behind a parsed header or skeleton chunk, and the few large ones kept for reuse.
#include "Engine/Model/ModelChunkInt.h"

#include "Base/Rtl/Mem.h"

// Enough for a few characters' combined vertex and index blocks; past
// either bound the oldest go back to the heap.
#define MODEL_KEPT_BLOCKS    32
#define MODEL_KEPT_BYTES     (16u << 20)

// A process that ends without the model shutdown (a test, a tool) frees
// them on its way out too.
struct KeptBlocks : TArray<void *> {
    ~KeptBlocks () {
        for (void * block : *this)
            MemFree(block);
    }
};
static KeptBlocks s_kept;
static size_t     s_keptBytes;

static void Keep (void * block) {
    const size_t bytes = MemSize(block);
    if (bytes > MODEL_KEPT_BYTES) {
        MemFree(block);
        return;
    }
    // The oldest make room for the newest.
    while (s_kept.Count() >= MODEL_KEPT_BLOCKS || bytes > MODEL_KEPT_BYTES - s_keptBytes) {
        s_keptBytes -= MemSize(s_kept[0]);
        MemFree(s_kept[0]);
        s_kept.DeleteOrdered(0);
    }
    s_kept.Add(block);
    s_keptBytes += bytes;
}

void * ModelChunkStoreTakeKept (size_t bytes) {
    // The smallest that fits, and none that would waste more than half.
    unsigned best     = s_kept.Count();
    size_t   bestSize = 0;
    for (unsigned i = 0; i < s_kept.Count(); ++i) {
        const size_t size = MemSize(s_kept[i]);
        if (size >= bytes && size - bytes <= bytes / 2 && (best == s_kept.Count() || size < bestSize)) {
            best     = i;
            bestSize = size;
        }
    }
    if (best == s_kept.Count())
        return nullptr;
    void * block = s_kept[best];
    s_kept.DeleteOrdered(best);
    s_keptBytes -= bestSize;
    return block;
}

u32 ModelChunkStoreKeptCountForTest () {
    return s_kept.Count();
}

void ModelChunkStoreFreeKept () {
    for (void * block : s_kept)
        MemFree(block);
    s_kept.Free();
    s_keptBytes = 0;
}

void ModelChunkStoreFree (ModelChunkStore * store) {
    for (void * block : store->blocks)
        MemFree(block);
    store->blocks.Clear();
    for (void * block : store->reusable)
        Keep(block);
    store->reusable.Clear();
}
