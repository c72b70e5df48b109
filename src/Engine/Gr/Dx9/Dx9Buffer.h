// Dx9Buffer: the Direct3D 9 back-end's vertex and index buffers, geometry caches and vertex declarations.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"

// The back-end's own vertex-format bits above Direct3D's: a format with any of them needs a vertex declaration.
#ifndef D3DFVF_TANGENT
#define D3DFVF_TANGENT       0x10000
#define D3DFVF_BITANGENT     0x20000
#define D3DFVF_TANGENT_FRAME 0x40000
#endif

enum EDxBufferKind {
    DX_BUFFER_INDEX  = 0,
    DX_BUFFER_VERTEX = 1,
};

// One range of a shared or dedicated buffer (the record is the buffer module's own).
DxBufferAlloc * DxBufferAllocate (DxContext * context, EDxBufferKind kind, u32 stride, u32 count, bool dynamic);
// Locks the range; the caller unlocks the block's buffer. Null when the lock fails.
void *          DxBufferLock (DxBufferAlloc * alloc);
void            Dx9BufferGetRange (const DxBufferAlloc * alloc, u32 * first, u32 * count);

// A geometry set's ranges, uploaded on first use; item is the batch's draw sub-command.
bool Dx9BufferGetGeoset (DxContext * context, u32 batchFlags, const DdiCmdBatchDraw & item, u32 * softwareSkinned,
                         u32 * fvf, DxBufferAlloc ** vertices, DxBufferAlloc ** indices, u32 * vertexCount);
// This frame's data of a dynamic vertex set.
bool Dx9BufferGetDynaset (DxContext * context, const DdiCmdBatchDraw & item, u32 * softwareSkinned, u32 * fvf,
                          DxBufferAlloc ** vertices, DxBufferAlloc ** indices, u32 * vertexCount);
// Bind a range unless the draw state already holds its buffer (and stride).
void Dx9BufferSetIndices (DxContext * context, DxDrawState * state, DxBufferAlloc * alloc);
void Dx9BufferSetVertices (DxContext * context, DxDrawState * state, DxBufferAlloc * alloc);

// Gives a geometry set's index and vertex ranges back to the allocator.
void Dx9BufferReleaseGeoset (DxContext * context, u32 geosetId);
// Per-frame maintenance, run by present.
void Dx9BufferFrame (DxContext * context);
// Destroys the allocator and both caches (device reset and teardown).
void Dx9BufferReleaseAll (DxContext * context);

// Vertex formats: the core's GR_FVF_* word to a Direct3D FVF, and the declarations of the extra components.
u32  Dx9FvfFromGrFvf (u32 grFvf);
// False when the declaration could not be made (logged): nothing was set, so the item must not be drawn.
bool Dx9FvfSetDeclaration (DxContext * context, u32 fvf);
void Dx9FvfReleaseDeclarations (DxContext * context);

// Orders the triangles of indices (indexCount / 3 of them; a trailing one or two indices stay) back to front
// by the per-vertex depths: descending key, then ascending indices. sortBits picks the key (the lowest set
// sort bit of the item flags 0xE0000 wins): the least, the sum or the greatest depth of the three vertices.
// An index past vertexCount reads depth 0.
void Dx9BufferSortTriangles (u16 * indices, u32 indexCount, const float * depths, u32 vertexCount, u32 sortBits);

