// Dx9BufferInt: the buffer allocator's records, shared by the buffer module, its tests and its benchmark.
#pragma once

#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx/DxTriSort.h"
#include "Engine/Gr/GrBlockAlloc.h"

enum : u32 {
    DX_BUFFER_BLOCK_BYTES   = GR_BLOCK_BYTES,
    DX_BUFFER_SHARED_LIMIT  = GR_BLOCK_SHARED_LIMIT,
    DX_BUFFER_IDLE_FRAMES   = GR_BLOCK_IDLE_FRAMES,
    DX_BUFFER_SORT_BITS     = DX_SORT_BITS, // item flags: nearest, centroid, farthest vertex
    DX_BUFFER_SORT_NEAREST  = DX_SORT_NEAREST,
    DX_BUFFER_SORT_CENTER   = DX_SORT_CENTER,
    DX_BUFFER_SORT_FARTHEST = DX_SORT_FARTHEST,
};

// Batch flags that widen the vertex format of an uploaded geometry set.
enum : u32 {
    DX_BATCH_NORMAL_UNLESS_DIFFUSE = 0x80000,
    DX_BATCH_NORMAL                = 0x100000,
    DX_BATCH_TANGENT_FRAME         = 0x200000,
};

// A block of the core's allocator with its Direct3D buffer.
struct DxBufferBlock : GrBlock {
    IDirect3DIndexBuffer9 *  index; // one of the two is set
    IDirect3DVertexBuffer9 * vertex;
    u32                      lastLockedFrame;
};

inline DxBufferBlock * DxBufferBlockOf (const DxBufferAlloc * alloc) {
    return static_cast<DxBufferBlock *>(alloc->block);
}

// The flags DxBufferLock would lock the range with now: discard on a dynamic block's first lock of a frame,
// no-overwrite otherwise, none where the adapter takes no hints.
u32 DxBufferLockFlags (const DxBufferAlloc * alloc);
// Unlocks the buffer of the range's block.
void DxBufferUnlock (DxBufferAlloc * alloc);
// Puts a range on the release list: it is freed at the next frame.
void DxBufferRelease (DxContext * context, DxBufferAlloc * alloc);

