// Dx9BufferInt: the buffer allocator's records, shared by the buffer module, its tests and its benchmark.
#pragma once

#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"

enum : u32 {
    BUFFER_GUARD_VALUE = 0xBFFBB0F0,
    BUFFER_GUARD_FREED = 0xDEADBEEF,
};

enum : u32 {
    DX_BUFFER_BLOCK_BYTES   = 0x40000,                       // a shared block
    DX_BUFFER_SHARED_LIMIT  = 2 * DX_BUFFER_BLOCK_BYTES / 3, // 174,762: this many bytes or more get their own block
    DX_BUFFER_IDLE_FRAMES   = 600,                           // a block unbound for longer is destroyed
    DX_BUFFER_SORT_BITS     = 0xE0000,                       // item flags: nearest, centroid, farthest vertex
    DX_BUFFER_SORT_NEAREST  = 0x20000,
    DX_BUFFER_SORT_CENTER   = 0x40000,
    DX_BUFFER_SORT_FARTHEST = 0x80000,
};

// Batch flags that widen the vertex format of an uploaded geometry set.
enum : u32 {
    DX_BATCH_NORMAL_UNLESS_DIFFUSE = 0x80000,
    DX_BATCH_NORMAL                = 0x100000,
    DX_BATCH_TANGENT_FRAME         = 0x200000,
};

struct DxBufferAllocator;

struct DxBufferBlock {
    IDirect3DIndexBuffer9 *  index; // one of the two is set
    IDirect3DVertexBuffer9 * vertex;
    u32                      used;  // next free offset
    u32                      inUse; // bytes of live allocations
    u32                      dynamic;
    TLink                    allLink;  // the allocator's blocks, least recently used first
    TLink                    kindLink; // the shared or dedicated list of its kind
    u32                      lastUsedFrame;
    u32                      lastLockedFrame;
    u32                      capacity;
    TListBase                ring; // its allocations
    DxBufferAllocator *      allocator;
};

struct DxBufferAlloc {
    TLink           ringLink;
    DxBufferBlock * block; // null once the block was recycled or destroyed: the range is orphaned
    u32             fvf;   // Direct3D vertex format of a vertex range, 0 for indices
    u32             guardValue;
    u32             offset; // bytes into the block, a multiple of stride
    u32             size;   // bytes reserved: the range and its alignment padding
    u32             stride;
    u32             used; // bytes of the range
    TLink           releaseLink;
    TLink           allLink;
};

struct DxBufferAllocator {
    DxContext * context;
    TListBase   allocs { (u32)offsetof(DxBufferAlloc, allLink) };
    TListBase   blocks { (u32)offsetof(DxBufferBlock, allLink) };
    TListBase   shared[2] { TListBase((u32)offsetof(DxBufferBlock, kindLink)),
                            TListBase((u32)offsetof(DxBufferBlock, kindLink)) };
    TListBase   dedicated[2] { TListBase((u32)offsetof(DxBufferBlock, kindLink)),
                               TListBase((u32)offsetof(DxBufferBlock, kindLink)) };
    TListBase   release { (u32)offsetof(DxBufferAlloc, releaseLink) };
    u32         frame; // 1 on, wraps from 0xFFFFFFFF to 1
    Pool        pool;  // of DxBufferAlloc records
};

// The flags DxBufferLock would lock the range with now: discard on a dynamic block's first lock of a frame,
// no-overwrite otherwise, none where the adapter takes no hints.
u32 DxBufferLockFlags (const DxBufferAlloc * alloc);
// Unlocks the buffer of the range's block.
void DxBufferUnlock (DxBufferAlloc * alloc);
// Puts a range on the release list: it is freed at the next frame.
void DxBufferRelease (DxContext * context, DxBufferAlloc * alloc);

