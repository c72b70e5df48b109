// GlBuffer: the OpenGL ES 3 back-end's vertex and index buffers and their vertex array objects.
// Small lists share 256 KiB buffers and large ones get their own; every block keeps a client copy that writers
// fill and uploads send from, so that a block evicted or recreated never needs a read back from GL.
#include "Engine/Gr/Gles3/GlBuffer.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx/DxTriSort.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlFvf.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrPerf.h"

#include <new>

//============================================================================
// Blocks: the core's allocator keeps the allocations, these make and drop the GL buffers
//============================================================================
// GL refusing the buffer does not come back (the error was reported).
static GrBlock * CreateBlock (GrBlockAllocator * allocator, EGrBlockKind kind, u32 size, bool dynamic) {
    GlContext * context = (GlContext *)allocator->owner;
    ASSERT(context->bufferActiveArray);
    GlBufferBlock * block = new GlBufferBlock();
    // Writers fill it whole before upload: no need to clear it.
    block->memory = (u8 *)MEM_ALLOC(size);
    block->target = kind == GR_BLOCK_VERTEX ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    glGenBuffers(1, &block->name);
    glBindBuffer(block->target, block->name);
    glBufferData(block->target, size, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return block;
    glDeleteBuffers(1, &block->name);
    block->name = 0;
    if (error == GL_OUT_OF_MEMORY)
        MemOutOfMemory(__FILE__, __LINE__);
    GlCheckGlError(error, __FILE__, __LINE__);
}

static void DestroyBlock (GrBlock * base) {
    GlBufferBlock * block = static_cast<GlBufferBlock *>(base);
    if (block->name)
        glDeleteBuffers(1, &block->name);
    MemFree(block->memory);
    delete block;
}

static void RecycleBlock (GrBlock * base) {
    GlBufferBlock * block = static_cast<GlBufferBlock *>(base);
    MemFree(block->memory);
    block->memory = nullptr;
}

static const GrBlockOps s_blockOps = { CreateBlock, DestroyBlock, RecycleBlock };

GlBufferAllocator * GlBufferGetAllocator (GlContext * context) {
    if (!context->bufferAllocator)
        context->bufferAllocator = GrBlockAllocatorCreate(&s_blockOps, context);
    return context->bufferAllocator;
}

//============================================================================
// Allocations
//============================================================================
GlBufferAlloc * GlBufferAllocate (GlBufferAllocator * allocator, GlContext *, EGlBufferKind kind, u32 stride, u32 count,
                                  bool dynamic) {
    bool            created = false;
    GlBufferAlloc * alloc   = GrBlockAllocate(allocator, (EGrBlockKind)kind, stride, count, dynamic, &created);
    // A new block was bound when it was made; space in an old one binds it here.
    if (alloc && !created) {
        GlBufferBlock * block = GlBufferBlockOf(alloc);
        glBindBuffer(block->target, block->name);
    }
    return alloc;
}

void GlBufferRelease (GlBufferAllocator * allocator, GlBufferAlloc * alloc) {
    GrBlockRelease(allocator, alloc);
}

void GlBufferAllocTouch (GlBufferAllocator *, GlBufferAlloc * alloc) {
    ASSERT(alloc);
    if (GrBlock * block = alloc->block)
        GrBlockTouch(block);
}

u8 * GlBufferAllocWritePointer (GlBufferAlloc * alloc) {
    ASSERT(alloc);
    GlBufferBlock * buffer = GlBufferBlockOf(alloc);
    ASSERT(buffer);
    if (!buffer->memory)
        buffer->memory = (u8 *)MEM_ALLOC(buffer->capacity);
    return buffer->memory + alloc->offset;
}

void GlBufferAllocUpload (GlBufferAllocator *, GlBufferAlloc * alloc) {
    ASSERT(alloc);
    GlBufferBlock * buffer = GlBufferBlockOf(alloc);
    ASSERT(buffer);
    ASSERT(buffer->memory);
    glBindBuffer(buffer->target, buffer->name);
    glBufferSubData(buffer->target, alloc->offset, alloc->used, buffer->memory + alloc->offset);
    // A static block filled by one allocation is never written again: GL's copy is the only one needed.
    if (!buffer->dynamic && alloc->offset == 0 && alloc->size == buffer->capacity) {
        MemFree(buffer->memory);
        buffer->memory = nullptr;
    }
}

void GlBufferAllocGetRange (const GlBufferAlloc * alloc, u32 * first, u32 * count) {
    GrBlockGetRange(alloc, first, count);
}

//============================================================================
// Vertex array objects
//============================================================================
static GlGeosetArray * ArrayEntry (GlContext * context, bool dynamic, u32 id) {
    TArray<GlGeosetArray> & table = dynamic ? context->dynasetArrays : context->geosetArrays;
    if (id >= table.Count()) {
        unsigned old = table.Count();
        table.SetCount(id + 1);
        MemZero(table.Data() + old, (table.Count() - old) * sizeof(GlGeosetArray));
    }
    return &table[id];
}

void GlBufferBindArray (GlContext * context, bool dynamic, u32 id) {
    GlBufferGetAllocator(context);
    GlGeosetArray * entry = ArrayEntry(context, dynamic, id);
    if (!entry->array)
        glGenVertexArrays(1, &entry->array);
    if (context->bufferActiveArray != entry->array) {
        glBindVertexArray(entry->array);
        context->bufferActiveArray = entry->array;
    }
}

void GlBufferBind (GlContext * context, bool dynamic, u32 id, GlBufferAlloc * vertexAlloc, GlBufferAlloc * indexAlloc) {
    GlBufferAllocator * allocator = context->bufferAllocator;
    ASSERT(context->bufferAllocator);
    TArray<GlGeosetArray> & table = dynamic ? context->dynasetArrays : context->geosetArrays;
    ASSERT(id < table.Count());
    GlGeosetArray * array = &table[id];
    ASSERT(array->array);
    ASSERT_TEXT(vertexAlloc->guardValue == GL_BUFFER_GUARD_VALUE, "vertexAlloc->guardValue == BUFFER_GUARD_VALUE");
    if (indexAlloc)
        ASSERT_TEXT(indexAlloc->guardValue == GL_BUFFER_GUARD_VALUE, "indexAlloc->guardValue == BUFFER_GUARD_VALUE");
    GlBufferAllocTouch(allocator, vertexAlloc);
    if (indexAlloc)
        GlBufferAllocTouch(allocator, indexAlloc);
    if (context->bufferActiveArray != array->array) {
        glBindVertexArray(array->array);
        context->bufferActiveArray = array->array;
    }
    if (array->vertexAlloc != vertexAlloc && vertexAlloc->block) {
        glBindBuffer(GL_ARRAY_BUFFER, GlBufferBlockOf(vertexAlloc)->name);
        GlFvfSetAttributes(context, vertexAlloc->fvf, vertexAlloc->offset);
        array->vertexAlloc = vertexAlloc;
    }
    if (indexAlloc && array->indexAlloc != indexAlloc && indexAlloc->block) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GlBufferBlockOf(indexAlloc)->name);
        array->indexAlloc = indexAlloc;
    }
}

//============================================================================
// Triangle depth sort
//============================================================================
// Scratch arrays of the sorted index ranges, kept between calls.
static TArray<u16>   s_sortIndices;
static TArray<float> s_sortDepths;

void GlBufferSortTriangles (u16 * indices, u32 indexCount, const float * depths, u32 vertexCount, u32 mode) {
    const u32 func = mode == 0x20000 || mode == 0x40000 || mode == 0x80000 ? mode : 0;
    ASSERT(func);
    // The same order as on Direct3D 9: farthest first, ties by ascending indices.
    DxSortTriangles(indices, indexCount, depths, vertexCount, func);
}

//============================================================================
// Geometry sets
//============================================================================
typedef void (*GeosetIndexDataProc)(u32 id, u32 * indexCount, const u16 ** indices, u32 * usedVertexCount);
typedef void (*GeosetDataProc)(u32 id, u32 * vertexCount, const void ** vertices, u32 * vertexFvf);
typedef void (*SetDeviceBitProc)(u32 deviceIndex, u32 type, u32 id);
typedef void (*PerfAddCountProc)(u32 counter, u32 amount);
typedef void (*SubmodelTransformProc)(u32 modelId, u32 submodel, const GrMatrix ** out);

template <class Proc>
static Proc Upcall (const GlContext * context, u32 index) {
    ASSERT(context->upcalls);
    return (Proc)(void *)context->upcalls->entry[index];
}

typedef void (*SubmodelMatricesProc)(u32 frustumId, u32 modelId, u32 submodel, const float ** out);
typedef const float * (*SubmodelTransforms4x4Proc)(u32 modelId, u32 submodel, u32 * count, const float ** out);

// Depths of the set's vertices from the camera plane of each group; false when a group word names a plane the
// submodel lacks (the set then stays in its stored order rather than read past the planes).
static bool ComputeDepths (const GlContext * context, const DdiCmdBatchDraw & item, const void * vertices, u32 fvf,
                           u32 vertexCount) {
    if (fvf & GR_FVF_GROUP) {
        u32           planes = 0;
        const float * forms  = nullptr;
        Upcall<SubmodelTransforms4x4Proc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4)(item.modelId, item.submodel,
                                                                                          &planes, &forms);
        if (!DxSortGroupsWithin(vertices, fvf, vertexCount, planes))
            return false;
    }
    const float * planes = nullptr;
    Upcall<SubmodelMatricesProc>(context, GR_UPCALL_GET_SUBMODEL_MATRICES)(item.transformId, item.modelId,
                                                                           item.submodel, &planes);
    s_sortDepths.SetCount(vertexCount);
    GrFvfComputeDepths(s_sortDepths.Data(), vertices, fvf, vertexCount, (const float(*)[4])planes);
    return true;
}

static const u32 FRAME_PARTS = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;

// The buffer's format: the set's, widened as the shader asks.
static u32 GeosetBufferFormat (u32 setFvf, u32 shaderFlags) {
    u32 fvf = setFvf;
    if ((shaderFlags & GL_SHADER_NORMAL_UNLESS_DIFFUSE) && !(setFvf & GR_FVF_DIFFUSE))
        fvf |= GR_FVF_NORMAL;
    if (shaderFlags & GL_SHADER_NORMAL)
        fvf |= GR_FVF_NORMAL;
    if ((shaderFlags & GL_SHADER_TANGENT_FRAME) &&
        (!(setFvf & GR_FVF_TANGENT_FRAME) || (setFvf & FRAME_PARTS) == FRAME_PARTS))
        fvf = (fvf & ~FRAME_PARTS) | GR_FVF_TANGENT_FRAME;
    return fvf;
}

void GlBufferPrepareGeoset (GlContext * context, u32 shaderFlags, const DdiCmdBatchDraw & item, GlBufferItem * out) {
    MemZero(out, sizeof(*out));
    const u32 id = item.geosetId;
    GlBufferBindArray(context, false, id);
    GlBufferAllocator * allocator = context->bufferAllocator;
    GlGeosetArray &     entry     = context->geosetArrays[id];

    GlBufferAlloc * vbAlloc = entry.cachedVertex;
    if (vbAlloc) {
        ASSERT_TEXT(vbAlloc->guardValue == GL_BUFFER_GUARD_VALUE, "vbAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERT_TEXT(vbAlloc->fvf != 0, "vbAlloc->fvf != 0");
        if (!vbAlloc->block) {
            GlBufferRelease(allocator, vbAlloc);
            entry.cachedVertex = nullptr;
            vbAlloc            = nullptr;
        }
    }
    const u32       sortMode = item.materialFlags & GL_BUFFER_SORT_BITS;
    GlBufferAlloc * ibAlloc  = entry.cachedIndex;
    if (ibAlloc) {
        ASSERT_TEXT(ibAlloc->guardValue == GL_BUFFER_GUARD_VALUE, "ibAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERT_TEXT(ibAlloc->fvf == 0, "ibAlloc->fvf == 0");
        if (!ibAlloc->block || sortMode) {
            GlBufferRelease(allocator, ibAlloc);
            entry.cachedIndex = nullptr;
            ibAlloc           = nullptr;
        }
    }
    u32  fvf             = vbAlloc ? entry.cachedFvf : 0;
    bool dynamicVertices = vbAlloc ? entry.cachedDynamicVertices != 0 : false;
    u32  indexCount      = ibAlloc ? entry.cachedIndexCount : 0;

    if (!vbAlloc || !ibAlloc) {
        u32         usedCount = 0;
        const u16 * indices   = nullptr;
        u32         listCount = 0;
        Upcall<GeosetIndexDataProc>(context, GR_UPCALL_GET_GEOSET_INDEX_DATA)(id, &listCount, &indices, &usedCount);

        u32          setCount = 0, setFvf = 0;
        const void * setData = nullptr;
        if (!vbAlloc || (sortMode && listCount >= 6))
            Upcall<GeosetDataProc>(context, GR_UPCALL_GET_GEOSET_DATA)(id, &setCount, &setData, &setFvf);

        if (!vbAlloc) {
            if (!setCount || !setData)
                return;
            fvf                     = GeosetBufferFormat(setFvf, shaderFlags);
            const GrMatrix * world  = nullptr;
            u32              worlds = 0;
            // Every vertex's group byte counts, not only the last one's: a high group in the middle of the
            // list would otherwise index past the device's bone palette.
            if ((setFvf & GR_FVF_GROUP) && (fvf & GR_FVF_GROUP) &&
                GrFvfHighestGroup(setData, setFvf, setCount) >= GL_BUFFER_MAX_BONES) {
                dynamicVertices = true;
                fvf &= ~GR_FVF_GROUP;
                Upcall<SubmodelTransformProc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORM)(item.modelId, item.submodel,
                                                                                         &world);
                // The palette's length bounds the group bytes the conversion may use (a larger one takes the
                // last matrix), so that bad vertex data never reads past it; without matrices nothing is drawn.
                const float * forms = nullptr;
                Upcall<SubmodelTransforms4x4Proc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4)(
                    item.modelId, item.submodel, &worlds, &forms);
                if (!world || !worlds)
                    return;
            }
            if ((setFvf & GR_FVF_GROUP) && !(fvf & GR_FVF_GROUP))
                ASSERT(dynamicVertices);
            const u32 count = dynamicVertices && usedCount && usedCount < setCount ? usedCount : setCount;
            vbAlloc =
                GlBufferAllocate(allocator, context, GL_BUFFER_VERTEX, GrFvfGetVertexSize(fvf), count, dynamicVertices);
            if (!vbAlloc)
                return;
            vbAlloc->fvf = fvf;
            GlFvfSetAttributes(context, fvf, vbAlloc->offset);
            entry.vertexAlloc = vbAlloc;
            ConvertFvfPalette(GlBufferAllocWritePointer(vbAlloc), 0, fvf, setData, setFvf, count, world, worlds,
                              world != nullptr);
            GlBufferAllocUpload(allocator, vbAlloc);
            if (!dynamicVertices) {
                entry.cachedVertex          = vbAlloc;
                entry.cachedFvf             = fvf;
                entry.cachedDynamicVertices = 0;
                Upcall<SetDeviceBitProc>(context, GR_UPCALL_ID_SET_DEVICE_BIT)(context->deviceIndex, DDI_ID_GEOSET, id);
            }
            else {
                ASSERT_TEXT(!entry.cachedVertex, "!geosetArray.cachedVertex");
            }
        }

        if (!ibAlloc && listCount) {
            const u16 * source = indices;
            if (sortMode) {
                s_sortIndices.SetCount(listCount);
                MemCopy(s_sortIndices.Data(), indices, listCount * sizeof(u16));
                const float * depths = nullptr;
                if (listCount >= 6 && setData && ComputeDepths(context, item, setData, setFvf, setCount))
                    depths = s_sortDepths.Data();
                if (depths || listCount < 6)
                    GlBufferSortTriangles(s_sortIndices.Data(), listCount, depths, setCount, sortMode);
                source = s_sortIndices.Data();
            }
            ibAlloc = GlBufferAllocate(allocator, context, GL_BUFFER_INDEX, 2, listCount, sortMode != 0);
            if (ibAlloc) {
                MemCopy(GlBufferAllocWritePointer(ibAlloc), source, listCount * sizeof(u16));
                GlBufferAllocUpload(allocator, ibAlloc);
                // The upload bound its block to the set's array.
                entry.indexAlloc = ibAlloc;
                indexCount       = listCount;
                if (!sortMode) {
                    entry.cachedIndex      = ibAlloc;
                    entry.cachedIndexCount = listCount;
                    ASSERT_TEXT(entry.cachedIndex->fvf == 0, "geosetArray.cachedIndex->fvf == 0");
                    Upcall<SetDeviceBitProc>(context, GR_UPCALL_ID_SET_DEVICE_BIT)(context->deviceIndex, DDI_ID_GEOSET,
                                                                                   id);
                }
                else {
                    ASSERT_TEXT(!entry.cachedIndex, "!geosetArray.cachedIndex");
                }
            }
        }
    }

    out->fvf             = fvf;
    out->vertexAlloc     = vbAlloc;
    out->indexAlloc      = ibAlloc;
    out->indexCount      = ibAlloc ? indexCount : 0;
    out->dynamicVertices = dynamicVertices ? 1 : 0;
    Upcall<PerfAddCountProc>(context, GR_UPCALL_PERF_ADD_COUNT)(
        dynamicVertices ? GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM : GR_COUNTER_VERTICES_HARDWARE_TRANSFORM,
        vbAlloc->used / vbAlloc->stride);
}

//============================================================================
// Dynamic vertex sets
//============================================================================
typedef u32 (*DynasetValueProc)(u32 id);
typedef void (*DynasetDataProc)(u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                                u32 id, u32 transformId, const GrMatrix * world, u32 * transformed, u32 drawFlags);

void GlBufferPrepareDynaset (GlContext * context, const DdiCmdBatchDraw & item, GlBufferItem * out) {
    MemZero(out, sizeof(*out));
    const u32 id = item.geosetId;
    GlBufferBindArray(context, true, id);
    GlBufferAllocator * allocator = context->bufferAllocator;
    GlGeosetArray &     entry     = context->dynasetArrays[id];

    const u32 fvf = Upcall<DynasetValueProc>(context, GR_UPCALL_DYNASET_GET_VALUE)(id);
    ASSERT(fvf);
    const u32 count = Upcall<DynasetValueProc>(context, GR_UPCALL_DYNASET_GET_VALUE3)(id);

    GlBufferAlloc * vbAlloc =
        GlBufferAllocate(allocator, context, GL_BUFFER_VERTEX, GrFvfGetVertexSize(fvf), count, true);
    u8 * vertices = nullptr;
    if (vbAlloc) {
        vbAlloc->fvf = fvf;
        GlFvfSetAttributes(context, fvf, vbAlloc->offset);
        vertices = GlBufferAllocWritePointer(vbAlloc);
    }
    entry.vertexAlloc = vbAlloc;

    const GrMatrix * world = nullptr;
    Upcall<SubmodelTransformProc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORM)(item.modelId, item.submodel, &world);

    const u32       indexCount = Upcall<DynasetValueProc>(context, GR_UPCALL_DYNASET_GET_VALUE2)(id);
    GlBufferAlloc * ibAlloc    = nullptr;
    u16 *           indices    = nullptr;
    if (indexCount) {
        ibAlloc = GlBufferAllocate(allocator, context, GL_BUFFER_INDEX, 2, indexCount, true);
        if (ibAlloc)
            indices = (u16 *)GlBufferAllocWritePointer(ibAlloc);
        entry.indexAlloc = ibAlloc;
    }

    u32 transformed = 0;
    if (vertices && (!indexCount || indices))
        Upcall<DynasetDataProc>(context, GR_UPCALL_DYNASET_GET_DATA)(
            count, vertices, fvf, indexCount, indices, id, item.transformId, world, &transformed, item.materialFlags);
    if (ibAlloc)
        GlBufferAllocUpload(allocator, ibAlloc);
    if (vbAlloc)
        GlBufferAllocUpload(allocator, vbAlloc);

    out->fvf             = fvf;
    out->vertexAlloc     = vbAlloc;
    out->indexAlloc      = ibAlloc;
    out->indexCount      = ibAlloc ? indexCount : 0;
    out->dynamicVertices = transformed;
}

//============================================================================
// Frame maintenance and release
//============================================================================
void GlBufferFrame (GlContext * context) {
    if (GlBufferAllocator * allocator = context->bufferAllocator)
        GrBlockFrame(allocator);
}

void GlBufferReleaseGeoset (GlContext * context, u32 geosetId) {
    if (geosetId >= context->geosetArrays.Count())
        return;
    GlGeosetArray & entry = context->geosetArrays[geosetId];
    if (GlBufferAllocator * allocator = context->bufferAllocator) {
        if (entry.cachedIndex)
            GlBufferRelease(allocator, entry.cachedIndex);
        if (entry.cachedVertex)
            GlBufferRelease(allocator, entry.cachedVertex);
    }
    entry.cachedIndex  = nullptr;
    entry.cachedVertex = nullptr;
}

static void DeleteArrays (TArray<GlGeosetArray> & table) {
    for (GlGeosetArray & entry : table)
        if (entry.array)
            glDeleteVertexArrays(1, &entry.array);
    table.Free();
}

void GlBufferReleaseAll (GlContext * context) {
    ASSERT(!context->drawInBatch);
    if (GlBufferAllocator * allocator = context->bufferAllocator) {
        GrBlockAllocatorDestroy(allocator);
        context->bufferAllocator = nullptr;
    }
    DeleteArrays(context->dynasetArrays);
    DeleteArrays(context->geosetArrays);
    context->bufferActiveArray = 0;
}
