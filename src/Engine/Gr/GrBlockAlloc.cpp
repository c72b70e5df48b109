// GrBlockAlloc: the block sub-allocator the back-ends keep their vertex and index ranges in.
#include "Engine/Gr/GrBlockAlloc.h"

#include "Base/Rtl/Assert.h"

#include <new>

static void DetachRanges (GrBlock * block) {
    while (GrBlockRange * range = (GrBlockRange *)block->ring.Head()) {
        range->block = nullptr;
        block->ring.Unlink(range);
    }
}

static void DestroyBlock (GrBlock * block) {
    DetachRanges(block);
    block->allLink.Unlink();
    block->kindLink.Unlink();
    block->allocator->ops->destroy(block);
}

static GrBlock * CreateBlock (GrBlockAllocator * allocator, EGrBlockKind kind, u32 bytes, bool dynamic, bool shared) {
    GrBlock * block = allocator->ops->create(allocator, kind, bytes, dynamic);
    if (!block)
        return nullptr;
    block->dynamic   = dynamic ? 1 : 0;
    block->capacity  = bytes;
    block->allocator = allocator;
    // New blocks count as used now: their first range is bound only after it was filled.
    block->lastUsedFrame = allocator->frame;
    allocator->blocks.LinkTail(block);
    // The newest shared block has the most room: looked at first.
    if (shared)
        allocator->shared[kind].LinkHead(block);
    else
        allocator->dedicated[kind].LinkTail(block);
    return block;
}

static void PlaceRange (GrBlock * block, GrBlockRange * range, u32 offset, u32 size) {
    range->block  = block;
    range->offset = offset;
    range->size   = size;
    block->used   = offset + range->used;
    block->inUse += size;
    block->ring.LinkTail(range);
}

static void FreeRecord (GrBlockAllocator * allocator, GrBlockRange * range) {
    range->guardValue = BUFFER_GUARD_FREED;
    range->ringLink.Unlink();
    range->releaseLink.Unlink();
    range->allLink.Unlink();
    range->ringLink.~TLink();
    range->releaseLink.~TLink();
    range->allLink.~TLink();
    PoolFree(&allocator->pool, range);
}

GrBlockAllocator * GrBlockAllocatorCreate (const GrBlockOps * ops, void * owner) {
    ASSERT(ops && ops->create && ops->destroy && ops->recycle);
    GrBlockAllocator * allocator = new GrBlockAllocator();
    allocator->ops               = ops;
    allocator->owner             = owner;
    allocator->frame             = 1;
    PoolInit(&allocator->pool);
    return allocator;
}

void GrBlockAllocatorDestroy (GrBlockAllocator * allocator) {
    while (GrBlock * block = (GrBlock *)allocator->blocks.Head())
        DestroyBlock(block);
    while (GrBlockRange * range = (GrBlockRange *)allocator->allocs.Head())
        FreeRecord(allocator, range);
    PoolFreeAll(&allocator->pool);
    delete allocator;
}

GrBlockRange * GrBlockAllocate (GrBlockAllocator * allocator, EGrBlockKind kind, u32 stride, u32 count, bool dynamic,
                                bool * created) {
    ASSERT(stride);
    ASSERT(kind == GR_BLOCK_INDEX || kind == GR_BLOCK_VERTEX);
    if (created)
        *created = false;
    // An empty range would lock the whole buffer (Direct3D reads a size of 0 as all of it).
    u64 bytes64 = (u64)stride * count;
    if (!count || bytes64 > 0x7FFFFFFF)
        return nullptr;
    const u32 bytes = (u32)bytes64;

    GrBlockRange * range = (GrBlockRange *)PoolAlloc(&allocator->pool, sizeof(GrBlockRange), __FILE__);
    new (&range->ringLink) TLink();
    new (&range->releaseLink) TLink();
    new (&range->allLink) TLink();
    range->block      = nullptr;
    range->fvf        = 0;
    range->guardValue = BUFFER_GUARD_VALUE;
    range->offset     = 0;
    range->size       = 0;
    range->stride     = stride;
    range->used       = bytes;
    allocator->allocs.LinkTail(range);
    // Per-frame data lives until the next frame.
    if (dynamic)
        allocator->release.LinkTail(range);

    const bool shared = bytes < GR_BLOCK_SHARED_LIMIT;
    if (shared) {
        TListBase & list = allocator->shared[kind];
        for (GrBlock * block = (GrBlock *)list.Head(); block; block = (GrBlock *)list.Next(block)) {
            if (block->dynamic != (dynamic ? 1u : 0u))
                continue;
            u32 padding = (stride - block->used % stride) % stride;
            if (block->capacity - block->used >= bytes + padding) {
                PlaceRange(block, range, block->used + padding, bytes + padding);
                return range;
            }
        }
    }
    GrBlock * block = CreateBlock(allocator, kind, shared ? GR_BLOCK_BYTES : bytes, dynamic, shared);
    if (!block) {
        FreeRecord(allocator, range);
        return nullptr;
    }
    PlaceRange(block, range, 0, bytes);
    if (created)
        *created = true;
    return range;
}

void GrBlockRelease (GrBlockAllocator * allocator, GrBlockRange * range) {
    ASSERT_TEXT(range->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    allocator->release.LinkTail(range);
}

void GrBlockTouch (GrBlock * block) {
    GrBlockAllocator * allocator = block->allocator;
    block->lastUsedFrame         = allocator->frame;
    allocator->blocks.LinkTail(block);
}

void GrBlockGetRange (const GrBlockRange * range, u32 * first, u32 * count) {
    ASSERT_TEXT(range->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT((range->offset % range->stride) == 0, "(alloc->offset % alloc->stride) == 0");
    ASSERT_TEXT((range->used % range->stride) == 0, "(alloc->used % alloc->stride) == 0");
    *first = range->offset / range->stride;
    *count = range->used / range->stride;
}

void GrBlockFrame (GrBlockAllocator * allocator) {
    while (GrBlockRange * range = (GrBlockRange *)allocator->release.Head()) {
        ASSERT_TEXT(range->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
        if (GrBlock * block = range->block) {
            if (range->size == block->capacity)
                DestroyBlock(block);
            else
                block->inUse -= range->size;
        }
        FreeRecord(allocator, range);
    }

    GrBlock * next;
    for (GrBlock * block = (GrBlock *)allocator->blocks.Head(); block; block = next) {
        next = (GrBlock *)allocator->blocks.Next(block);
        if (allocator->frame - block->lastUsedFrame > GR_BLOCK_IDLE_FRAMES) {
            DestroyBlock(block);
        }
        else if (block->dynamic) {
            block->used  = 0;
            block->inUse = 0;
        }
        else if (block->used > block->capacity / 4 * 3 && block->inUse < block->capacity / 4) {
            // Mostly dead space: the live ranges upload again when next drawn, into fresh space.
            DetachRanges(block);
            block->used  = 0;
            block->inUse = 0;
            allocator->ops->recycle(block);
        }
    }

    allocator->frame = allocator->frame == 0xFFFFFFFF ? 1 : allocator->frame + 1;
}
