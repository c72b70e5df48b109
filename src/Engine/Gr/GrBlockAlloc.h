// GrBlockAlloc: the block sub-allocator the back-ends keep their vertex and index ranges in.
// Small ranges share 256 KB blocks and large ones get a block of their own; per-frame ranges live until the
// next frame, idle blocks go after 600 frames and mostly dead static blocks are recycled. The back-end owns
// what a block is on the device: it makes, destroys and recycles its buffer through GrBlockOps.
#pragma once

#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"

enum : u32 {
    BUFFER_GUARD_VALUE = 0xBFFBB0F0,
    BUFFER_GUARD_FREED = 0xDEADBEEF,
};

enum : u32 {
    GR_BLOCK_BYTES        = 0x40000,                // a shared block
    GR_BLOCK_SHARED_LIMIT = 2 * GR_BLOCK_BYTES / 3, // 174,762: this many bytes or more get their own block
    GR_BLOCK_IDLE_FRAMES  = 600,                    // a block unbound for longer is destroyed
};

enum EGrBlockKind {
    GR_BLOCK_INDEX  = 0,
    GR_BLOCK_VERTEX = 1,
};

struct GrBlock;
struct GrBlockAllocator;

// One range of a shared or dedicated block.
struct GrBlockRange {
    TLink     ringLink;
    GrBlock * block; // null once the block was recycled or destroyed: the owner uploads again
    u32       fvf;   // the back-end's vertex format of a vertex range, 0 for indices
    u32       guardValue;
    u32       offset; // bytes into the block, a multiple of stride
    u32       size;   // bytes reserved: the range and its alignment padding
    u32       stride;
    u32       used; // bytes of the range
    TLink     releaseLink;
    TLink     allLink;
};

// The part of a block the allocator keeps; a back-end's block record starts with it.
struct GrBlock {
    u32                used;  // next free offset
    u32                inUse; // bytes of live ranges
    u32                dynamic;
    TLink              allLink;  // the allocator's blocks, least recently used first
    TLink              kindLink; // the shared or dedicated list of its kind
    u32                lastUsedFrame;
    u32                capacity;
    TListBase          ring { (u32)offsetof(GrBlockRange, ringLink) }; // its ranges
    GrBlockAllocator * allocator;
};

// What the back-end does with its device buffers.
struct GrBlockOps {
    // A new block record with its buffer of the bytes made on the device, or null when the device refused it
    // (the back-end logs why). The allocator fills in the GrBlock part.
    GrBlock * (*create)(GrBlockAllocator * allocator, EGrBlockKind kind, u32 bytes, bool dynamic);
    // Releases the block's buffer and frees the record create made; its ranges are already detached.
    void (*destroy)(GrBlock * block);
    // The block is written again from its start: its ranges are already detached.
    void (*recycle)(GrBlock * block);
};

struct GrBlockAllocator {
    const GrBlockOps * ops;
    void *             owner; // the back-end's per-device context
    TListBase          allocs { (u32)offsetof(GrBlockRange, allLink) };
    TListBase          blocks { (u32)offsetof(GrBlock, allLink) };
    TListBase          shared[2] { TListBase((u32)offsetof(GrBlock, kindLink)),
                                   TListBase((u32)offsetof(GrBlock, kindLink)) };
    TListBase          dedicated[2] { TListBase((u32)offsetof(GrBlock, kindLink)),
                                      TListBase((u32)offsetof(GrBlock, kindLink)) };
    TListBase          release { (u32)offsetof(GrBlockRange, releaseLink) };
    u32                frame; // 1 on, wraps from 0xFFFFFFFF to 1
    Pool               pool;  // of GrBlockRange records
};

GrBlockAllocator * GrBlockAllocatorCreate (const GrBlockOps * ops, void * owner);
// Every block (through the back-end), every range record and the pool go.
void GrBlockAllocatorDestroy (GrBlockAllocator * allocator);

// Null for an empty or oversized range, or when the back-end could not make a block. created (may be null)
// tells whether the range got a new block rather than space in an existing one.
GrBlockRange * GrBlockAllocate (GrBlockAllocator * allocator, EGrBlockKind kind, u32 stride, u32 count, bool dynamic,
                                bool * created);
// Puts a range on the release list: it stays usable until the next frame.
void GrBlockRelease (GrBlockAllocator * allocator, GrBlockRange * range);
// Marks the block used this frame, so that the idle ones gather at the front of the list.
void GrBlockTouch (GrBlock * block);
void GrBlockGetRange (const GrBlockRange * range, u32 * first, u32 * count);
// Frees the released ranges, destroys idle blocks, resets the dynamic ones, recycles mostly dead static ones.
void GrBlockFrame (GrBlockAllocator * allocator);
