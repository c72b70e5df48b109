// GlBuffer: the OpenGL ES 3 back-end's vertex and index buffers and their vertex array objects.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrBlockAlloc.h"

struct GlContext;

typedef GrBlockRange     GlBufferAlloc;
typedef GrBlockAllocator GlBufferAllocator;

enum : u32 {
    GL_BUFFER_GUARD_VALUE  = BUFFER_GUARD_VALUE,
    GL_BUFFER_GUARD_FREED  = BUFFER_GUARD_FREED,
    GL_BUFFER_BLOCK_BYTES  = GR_BLOCK_BYTES,
    GL_BUFFER_SHARED_LIMIT = GR_BLOCK_SHARED_LIMIT,
    GL_BUFFER_IDLE_FRAMES  = GR_BLOCK_IDLE_FRAMES,
};

enum EGlBufferKind {
    GL_BUFFER_INDEX  = GR_BLOCK_INDEX,
    GL_BUFFER_VERTEX = GR_BLOCK_VERTEX,
};

// A block of the core's allocator with its GL buffer object.
struct GlBufferBlock : GrBlock {
    u32  target; // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER
    u32  name;   // 0 after a failed creation
    u8 * memory; // client copy of the whole block; null while dropped
};

inline GlBufferBlock * GlBufferBlockOf (const GlBufferAlloc * alloc) {
    return static_cast<GlBufferBlock *>(alloc->block);
}

// Makes the context's allocator on first use.
GlBufferAllocator * GlBufferGetAllocator (GlContext * context);
// Null when the block could not be made. A vertex array object must be bound.
GlBufferAlloc * GlBufferAllocate (GlBufferAllocator * allocator, GlContext * context, EGlBufferKind kind, u32 stride,
                                  u32 count, bool dynamic);
// The allocation stays usable until the end of the frame.
void GlBufferRelease (GlBufferAllocator * allocator, GlBufferAlloc * alloc);
void GlBufferAllocTouch (GlBufferAllocator * allocator, GlBufferAlloc * alloc);
// Where the allocation's bytes are written before upload (the block's client copy, made again if dropped).
u8 * GlBufferAllocWritePointer (GlBufferAlloc * alloc);
void GlBufferAllocUpload (GlBufferAllocator * allocator, GlBufferAlloc * alloc);
void GlBufferAllocGetRange (const GlBufferAlloc * alloc, u32 * first, u32 * count);

// Makes (if needed) and binds the vertex array object of a set; dynamic picks the dynamic-set table.
void GlBufferBindArray (GlContext * context, bool dynamic, u32 id);
// Sets up and binds a set's vertex array object for the allocations (indices may be null).
void GlBufferBind (GlContext * context, bool dynamic, u32 id, GlBufferAlloc * vertexAlloc, GlBufferAlloc * indexAlloc);

// Every allocation and vertex array object goes (a new surface, teardown).
void GlBufferReleaseAll (GlContext * context);
// A geometry set's cached allocations go to the release list.
void GlBufferReleaseGeoset (GlContext * context, u32 geosetId);
// The per-frame work at present.
void GlBufferFrame (GlContext * context);

struct DdiCmdBatchDraw;

// Shader flags that widen the vertex format of an uploaded geometry set.
enum : u32 {
    GL_SHADER_NORMAL_UNLESS_DIFFUSE = 0x80000,
    GL_SHADER_NORMAL                = 0x100000,
    GL_SHADER_TANGENT_FRAME         = 0x200000,
    GL_BUFFER_SORT_BITS             = 0xE0000, // draw flags: a triangle depth order
    GL_BUFFER_MAX_BONES             = 67,      // a group at or past it is skinned on the processor
};

// What a prepared draw item draws from.
struct GlBufferItem {
    u32             fvf;
    GlBufferAlloc * vertexAlloc; // null: nothing to draw
    GlBufferAlloc * indexAlloc;  // null: no indices
    u32             indexCount;
    u32             dynamicVertices;
};

// A geometry set's buffers: converted and uploaded once, then drawn from the cache until evicted or destroyed.
void GlBufferPrepareGeoset (GlContext * context, u32 shaderFlags, const DdiCmdBatchDraw & item, GlBufferItem * out);
// A dynamic vertex set's buffers, filled anew for this frame.
void GlBufferPrepareDynaset (GlContext * context, const DdiCmdBatchDraw & item, GlBufferItem * out);
// Orders whole triangles back to front by the vertices' depths: mode 0x20000 keys on the least depth of the
// three, 0x40000 on their sum, 0x80000 on the greatest; equal keys by ascending indices. A trailing partial
// triangle stays where it is; an index past vertexCount reads depth 0.
void GlBufferSortTriangles (u16 * indices, u32 indexCount, const float * depths, u32 vertexCount, u32 mode);
