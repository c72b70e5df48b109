// Pool: block pools of fixed-size items carved from geometrically growing chunks.
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Assert.h"

#include <string.h>

// A chunk starts with the link to the previous chunk, padded so the blocks stay 8-byte aligned.
static const unsigned CHUNK_HEADER = 8;
static_assert(sizeof(void *) <= CHUNK_HEADER, "chunk header too small for a link");

// A free block holds the link to the next free block, so a block is at least
// pointer-sized; the chunk counts still follow the size the caller asked for.
static size_t BlockStride (unsigned itemBytes) {
    size_t stride = itemBytes < sizeof(void *) ? sizeof(void *) : itemBytes;
    return (stride + 7) & ~(size_t)7;
}

void PoolInit (Pool * pool) {
    pool->freeList      = nullptr;
    pool->chunkList     = nullptr;
    pool->itemsPerChunk = 0;
}

void * PoolAlloc (Pool * pool, unsigned itemBytes, const char * file) {
    ASSERT(itemBytes >= 4);
    if (!pool->freeList) {
        unsigned minCount = 256 / itemBytes;
        if (minCount < 1)
            minCount = 1;
        unsigned maxCount = 32768 / itemBytes;
        if (maxCount < 512)
            maxCount = 512;
        unsigned count = pool->itemsPerChunk * 2;
        if (count < minCount)
            count = minCount;
        if (count > maxCount)
            count = maxCount;
        pool->itemsPerChunk = count;

        size_t stride = BlockStride(itemBytes);
        u8 * chunk = (u8 *)MemAlloc(stride * count + CHUNK_HEADER, 0, file, 0);
        *(void **)chunk = pool->chunkList;
        pool->chunkList = chunk;

        // Push the blocks in address order: the chunk's last block ends up at the head.
        u8 * block = chunk + CHUNK_HEADER;
        for (unsigned i = 0; i < count; ++i, block += stride) {
            *(void **)block = pool->freeList;
            pool->freeList = block;
        }
    }
    void * block = pool->freeList;
    pool->freeList = *(void **)block;
    return block;
}

void PoolFree (Pool * pool, void * block) {
    *(void **)block = pool->freeList;
    pool->freeList = block;
}

void PoolFreeAll (Pool * pool) {
    void * chunk = pool->chunkList;
    while (chunk) {
        void * prev = *(void **)chunk;
        MemFree(chunk);
        chunk = prev;
    }
    pool->chunkList     = nullptr;
    pool->freeList      = nullptr;
    pool->itemsPerChunk = 0;
}
