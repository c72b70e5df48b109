// Dx9Buffer: the Direct3D 9 back-end's vertex and index buffers, geometry caches and vertex declarations.
// Small ranges share 256 KB buffers and large ones get their own; dynamic data is written with discard on a
// buffer's first lock of the frame and no-overwrite after, so that the driver never waits on the GPU.
#include "Engine/Gr/Dx9/Dx9Buffer.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9BufferInt.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx/DxTriSort.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatrix.h"

#include <new>

// Performance counters of geometry-set items: vertices skinned on the device and on the processor.
enum {
    PERF_GEOSET_VERTICES         = 14,
    PERF_GEOSET_SKINNED_VERTICES = 15,
};

// Bit 0x80 and bits 16 up of a format word carry no bytes; a format read from model data may hold them.
static const u32 GR_FVF_STORED_BITS = 0xFF7F;
static const u32 GR_FVF_FRAME_PARTS = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;

// Scratch arrays of the triangle sort, kept between calls.
static TArray<u16>   s_sortIndices;
static TArray<float> s_sortDepths;

//============================================================================
// Upcalls: the graphics core's geometry and transforms, through the table the device was made with
//============================================================================
typedef u32 (*DynasetValueProc)(u32 geometryId);
typedef void (*DynasetDataProc)(u32 vertexCount, void * vertices, GrFvf vertexFvf, u32 indexCount, u16 * indices,
                                u32 geometryId, u32 transformId, const GrMatrix * world, u32 * transformed,
                                u32 drawFlags);
typedef void (*GeosetIndexDataProc)(u32 id, u32 * indexCount, const u16 ** indices, u32 * usedVertexCount);
typedef void (*GeosetDataProc)(u32 id, u32 * vertexCount, const void ** vertices, u32 * vertexFvf);
typedef void (*SetDeviceBitProc)(u32 deviceIndex, u32 type, u32 id);
typedef void (*PerfAddCountProc)(u32 counter, u32 amount);
typedef void (*SubmodelMatricesProc)(u32 frustumId, u32 modelId, u32 submodel, const float ** out);
typedef void (*SubmodelTransformProc)(u32 modelId, u32 submodel, const GrMatrix ** out);
typedef const float * (*SubmodelTransforms4x4Proc)(u32 modelId, u32 submodel, u32 * count, const float ** out);

template <class Proc>
static Proc Upcall (const DxContext * context, u32 index) {
    ASSERT(context->upcalls);
    return (Proc)(void *)context->upcalls->entry[index];
}

// The matrices a submodel's groups may name.
static u32 SubmodelMatrixCount (const DxContext * context, u32 modelId, u32 submodel) {
    u32           count = 0;
    const float * forms = nullptr;
    Upcall<SubmodelTransforms4x4Proc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4)(modelId, submodel, &count,
                                                                                      &forms);
    return count;
}

//============================================================================
// Blocks: the core's allocator keeps the ranges, these make and drop the Direct3D buffers
//============================================================================
static DxContext * BlockContext (const GrBlock * block) {
    return (DxContext *)block->allocator->owner;
}

static HRESULT CreateBuffer (DxContext * context, EDxBufferKind kind, u32 bytes, D3DPOOL pool, DxBufferBlock * block) {
    DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    if (context->softwareVp)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    if (kind == DX_BUFFER_VERTEX)
        return context->device->CreateVertexBuffer(bytes, usage, 0, pool, &block->vertex, nullptr);
    return context->device->CreateIndexBuffer(bytes, usage, D3DFMT_INDEX16, pool, &block->index, nullptr);
}

// Null when Direct3D refuses every pool.
static GrBlock * CreateBlock (GrBlockAllocator * allocator, EGrBlockKind blockKind, u32 bytes, bool) {
    DxContext *         context = (DxContext *)allocator->owner;
    const EDxBufferKind kind    = blockKind == GR_BLOCK_VERTEX ? DX_BUFFER_VERTEX : DX_BUFFER_INDEX;
    DxBufferBlock *     block   = new DxBufferBlock();

    HRESULT result = CreateBuffer(context, kind, bytes, D3DPOOL_DEFAULT, block);
    if (FAILED(result) && result != D3DERR_DRIVERINTERNALERROR) {
        context->device->EvictManagedResources();
        result = CreateBuffer(context, kind, bytes, D3DPOOL_DEFAULT, block);
    }
    if (FAILED(result) && result != D3DERR_DRIVERINTERNALERROR)
        result = CreateBuffer(context, kind, bytes, D3DPOOL_SYSTEMMEM, block);
    if (FAILED(result)) {
        if (result == D3DERR_DRIVERINTERNALERROR)
            Dx9DevMarkResetPending(context);
        else if (result == E_OUTOFMEMORY)
            MemOutOfMemory(__FILE__, __LINE__);
        LogPrint(LOG_ERROR, "Direct3D buffer of %u bytes could not be made (0x%x).", bytes, (u32)result);
        delete block;
        return nullptr;
    }
    return block;
}

static void DestroyBlock (GrBlock * base) {
    DxBufferBlock * block = static_cast<DxBufferBlock *>(base);
    if (block->vertex)
        block->vertex->Release();
    else if (block->index)
        block->index->Release();
    delete block;
}

static void RecycleBlock (GrBlock * base) {
    DxBufferBlock * block  = static_cast<DxBufferBlock *>(base);
    void *          data   = nullptr;
    HRESULT         result = block->vertex ? block->vertex->Lock(0, 0, &data, D3DLOCK_DISCARD)
                                           : block->index->Lock(0, 0, &data, D3DLOCK_DISCARD);
    if (SUCCEEDED(result)) {
        if (block->vertex)
            block->vertex->Unlock();
        else
            block->index->Unlock();
    }
}

static const GrBlockOps s_blockOps = { CreateBlock, DestroyBlock, RecycleBlock };

static DxBufferAllocator * GetAllocator (DxContext * context) {
    if (!context->bufferAllocator)
        context->bufferAllocator = GrBlockAllocatorCreate(&s_blockOps, context);
    return context->bufferAllocator;
}

//============================================================================
// Ranges
//============================================================================
DxBufferAlloc * DxBufferAllocate (DxContext * context, EDxBufferKind kind, u32 stride, u32 count, bool dynamic) {
    ASSERT(stride);
    ASSERT(kind == DX_BUFFER_INDEX || kind == DX_BUFFER_VERTEX);
    return GrBlockAllocate(GetAllocator(context), kind == DX_BUFFER_VERTEX ? GR_BLOCK_VERTEX : GR_BLOCK_INDEX, stride,
                           count, dynamic, nullptr);
}

u32 DxBufferLockFlags (const DxBufferAlloc * alloc) {
    const DxBufferBlock *     block     = DxBufferBlockOf(alloc);
    const DxBufferAllocator * allocator = block->allocator;
    if (BlockContext(block)->info.compatFlags & COMPAT_NO_LOCK_HINTS)
        return 0;
    if (block->dynamic && block->lastLockedFrame != allocator->frame)
        return D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    return D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
}

void * DxBufferLock (DxBufferAlloc * alloc) {
    ASSERT_TEXT(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    DxBufferBlock * block = DxBufferBlockOf(alloc);
    if (!block)
        return nullptr;
    DxBufferAllocator * allocator = block->allocator;
    DxContext *         context   = BlockContext(block);
    const DWORD         flags     = DxBufferLockFlags(alloc);
    void *              data      = nullptr;
    HRESULT             result    = block->vertex ? block->vertex->Lock(alloc->offset, alloc->used, &data, flags)
                                                  : block->index->Lock(alloc->offset, alloc->used, &data, flags);
    if (FAILED(result)) {
        if (result == D3DERR_DRIVERINTERNALERROR)
            Dx9DevMarkResetPending(context);
        return nullptr;
    }
    block->lastLockedFrame = allocator->frame;
    return data;
}

void DxBufferUnlock (DxBufferAlloc * alloc) {
    DxBufferBlock * block = DxBufferBlockOf(alloc);
    ASSERT(block);
    HRESULT result = block->vertex ? block->vertex->Unlock() : block->index->Unlock();
    if (result == D3DERR_DRIVERINTERNALERROR)
        Dx9DevMarkResetPending(BlockContext(block));
}

void DxBufferRelease (DxContext * context, DxBufferAlloc * alloc) {
    GrBlockRelease(GetAllocator(context), alloc);
}

void Dx9BufferGetRange (const DxBufferAlloc * alloc, u32 * first, u32 * count) {
    GrBlockGetRange(alloc, first, count);
}

//============================================================================
// Binding
//============================================================================
void Dx9BufferSetIndices (DxContext * context, DxDrawState * state, DxBufferAlloc * alloc) {
    ASSERT_TEXT(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT(context->bufferAllocator);
    DxBufferBlock * indexBuffer = DxBufferBlockOf(alloc);
    ASSERT(indexBuffer);
    ASSERT(indexBuffer->index);
    GrBlockTouch(indexBuffer);
    if (state->indexBuffer == indexBuffer->index)
        return;
    DX9_ASSERT_RESULT(context->device->SetIndices(indexBuffer->index));
    state->indexBuffer = indexBuffer->index;
}

void Dx9BufferSetVertices (DxContext * context, DxDrawState * state, DxBufferAlloc * alloc) {
    ASSERT_TEXT(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT(context->bufferAllocator);
    DxBufferBlock * vertexBuffer = DxBufferBlockOf(alloc);
    ASSERT(vertexBuffer);
    ASSERT(vertexBuffer->vertex);
    ASSERT(alloc->fvf);
    GrBlockTouch(vertexBuffer);
    if (state->vertexBuffer == vertexBuffer->vertex && state->stride == alloc->stride)
        return;
    DX9_ASSERT_RESULT(context->device->SetStreamSource(0, vertexBuffer->vertex, 0, alloc->stride));
    state->vertexBuffer = vertexBuffer->vertex;
    state->stride       = alloc->stride;
}

//============================================================================
// Frame maintenance and release
//============================================================================
void Dx9BufferFrame (DxContext * context) {
    if (DxBufferAllocator * allocator = context->bufferAllocator)
        GrBlockFrame(allocator);
}

void Dx9BufferReleaseGeoset (DxContext * context, u32 geosetId) {
    if (geosetId < context->indexCache.Count()) {
        DxIndexCacheEntry & entry = context->indexCache[geosetId];
        if (entry.alloc)
            DxBufferRelease(context, entry.alloc);
        MemZero(&entry, sizeof(entry));
    }
    // The id may name another set later: nothing of this one stays.
    if (geosetId < context->vertexCache.Count()) {
        DxVertexCacheEntry & entry = context->vertexCache[geosetId];
        if (entry.alloc)
            DxBufferRelease(context, entry.alloc);
        MemZero(&entry, sizeof(entry));
    }
}

void Dx9BufferReleaseAll (DxContext * context) {
    ASSERT(!context->drawInBatch);
    if (DxBufferAllocator * allocator = context->bufferAllocator) {
        GrBlockAllocatorDestroy(allocator);
        context->bufferAllocator = nullptr;
    }
    context->indexCache.Free();
    context->vertexCache.Free();
    // The device may hand out the same addresses again: nothing bound may be taken as current.
    context->draw.indexBuffer  = nullptr;
    context->draw.vertexBuffer = nullptr;
    context->draw.stride       = 0;
    context->draw.vertexFormat = 0;
}

//============================================================================
// Triangle sort
//============================================================================
void Dx9BufferSortTriangles (u16 * indices, u32 indexCount, const float * depths, u32 vertexCount, u32 sortBits) {
    DxSortTriangles(indices, indexCount, depths, vertexCount, sortBits);
}

// Depths of the set's vertices from the camera's plane of each group; false when a group word names a plane
// the submodel lacks (then the set stays unsorted).
static bool ComputeDepths (const DxContext * context, const DdiCmdBatchDraw & item, const void * vertices, u32 fvf,
                           u32 vertexCount) {
    if ((fvf & GR_FVF_GROUP)
        && !DxSortGroupsWithin(vertices, fvf, vertexCount, SubmodelMatrixCount(context, item.modelId, item.submodel)))
        return false;
    const float * planes = nullptr;
    Upcall<SubmodelMatricesProc>(context, GR_UPCALL_GET_SUBMODEL_MATRICES)(item.transformId, item.modelId,
                                                                           item.submodel, &planes);
    if (s_sortDepths.Count() < vertexCount)
        s_sortDepths.SetCount(vertexCount);
    GrFvfComputeDepths(s_sortDepths.Data(), vertices, fvf, vertexCount, (const float(*)[4])planes);
    return true;
}

//============================================================================
// Geometry sets
//============================================================================
static void GrowCaches (DxContext * context, u32 id) {
    if (context->indexCache.Count() <= id) {
        u32 old = context->indexCache.Count();
        context->indexCache.SetCount(id + 1);
        MemZero(context->indexCache.Element(old), (id + 1 - old) * sizeof(DxIndexCacheEntry));
    }
    if (context->vertexCache.Count() <= id) {
        u32 old = context->vertexCache.Count();
        context->vertexCache.SetCount(id + 1);
        MemZero(context->vertexCache.Element(old), (id + 1 - old) * sizeof(DxVertexCacheEntry));
    }
}

// Whatever this device keeps of a set (a cached range, a refusal) must hear of the set's destruction, so that
// the id starts clean for the next set that takes it; marked at once, since a later step may still fail.
static void HoldGeoset (const DxContext * context, u32 id) {
    Upcall<SetDeviceBitProc>(context, GR_UPCALL_ID_SET_DEVICE_BIT)(context->deviceIndex, DDI_ID_GEOSET, id);
}

// The buffer's format: the set's, widened as the batch asks.
static u32 GeosetBufferFormat (u32 setFvf, u32 batchFlags) {
    u32 fvf = setFvf & GR_FVF_STORED_BITS;
    if ((batchFlags & DX_BATCH_NORMAL_UNLESS_DIFFUSE) && !(setFvf & GR_FVF_DIFFUSE))
        fvf |= GR_FVF_NORMAL;
    if (batchFlags & DX_BATCH_NORMAL)
        fvf |= GR_FVF_NORMAL;
    if ((batchFlags & DX_BATCH_TANGENT_FRAME) &&
        (!(setFvf & GR_FVF_TANGENT_FRAME) || (setFvf & GR_FVF_FRAME_PARTS) == GR_FVF_FRAME_PARTS))
        fvf = (fvf & ~GR_FVF_FRAME_PARTS) | GR_FVF_TANGENT_FRAME;
    // A packed frame never travels with loose vectors (a normal added above for a set that packs its own).
    if (fvf & GR_FVF_TANGENT_FRAME)
        fvf &= ~GR_FVF_FRAME_PARTS;
    return fvf;
}

bool Dx9BufferGetGeoset (DxContext * context, u32 batchFlags, const DdiCmdBatchDraw & item, u32 * softwareSkinned,
                         u32 * fvf, DxBufferAlloc ** vertices, DxBufferAlloc ** indices, u32 * vertexCount) {
    *softwareSkinned = 0;
    *fvf             = 0;
    *vertices        = nullptr;
    *indices         = nullptr;
    *vertexCount     = 0;
    GetAllocator(context);
    const u32 id = item.geosetId;
    GrowCaches(context, id);
    DxVertexCacheEntry & geosetVb = context->vertexCache[id];
    DxIndexCacheEntry &  geosetIb = context->indexCache[id];
    const u32            sortBits = item.materialFlags & DX_BUFFER_SORT_BITS;

    DxBufferAlloc * vbAlloc = geosetVb.alloc;
    if (vbAlloc) {
        ASSERT_TEXT(vbAlloc->guardValue == BUFFER_GUARD_VALUE, "vbAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERT_TEXT(vbAlloc->fvf != 0, "vbAlloc->fvf != 0");
        if (!vbAlloc->block) {
            DxBufferRelease(context, vbAlloc);
            geosetVb.alloc = nullptr;
            vbAlloc        = nullptr;
        }
    }
    DxBufferAlloc * ibAlloc = geosetIb.alloc;
    if (ibAlloc) {
        ASSERT_TEXT(ibAlloc->guardValue == BUFFER_GUARD_VALUE, "ibAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERT_TEXT(ibAlloc->fvf == 0, "ibAlloc->fvf == 0");
        if (!ibAlloc->block || sortBits) {
            DxBufferRelease(context, ibAlloc);
            geosetIb.alloc = nullptr;
            ibAlloc        = nullptr;
        }
    }

    u32  drawCount = geosetIb.vertexCount;
    bool held      = false;
    auto hold      = [&] () {
        if (!held)
            HoldGeoset(context, id);
        held = true;
    };
    if (!vbAlloc || !ibAlloc) {
        u32         indexCount = 0, usedCount = 0;
        const u16 * indexData = nullptr;
        Upcall<GeosetIndexDataProc>(context, GR_UPCALL_GET_GEOSET_INDEX_DATA)(id, &indexCount, &indexData, &usedCount);
        u32          setCount = 0, setFvf = 0;
        const void * setData = nullptr;
        if (!vbAlloc || (sortBits && indexCount >= 6))
            Upcall<GeosetDataProc>(context, GR_UPCALL_GET_GEOSET_DATA)(id, &setCount, &setData, &setFvf);
        if (usedCount > setCount && setData)
            usedCount = setCount;
        drawCount = usedCount;

        if (!vbAlloc) {
            if (!setCount || !(setFvf & GR_FVF_POSITION))
                return false;
            u32              bufFvf          = GeosetBufferFormat(setFvf, batchFlags);
            const GrMatrix * palette         = nullptr;
            u32              paletteCount    = 0;
            bool             dynamicVertices = false;
            if (setFvf & GR_FVF_GROUP) {
                // Every vertex's group byte indexes the palette, not only the last one's.
                u32 groupLimit = GrFvfHighestGroup(setData, setFvf, setCount) + 1;
                u32 matrices   = SubmodelMatrixCount(context, item.modelId, item.submodel);
                if (groupLimit > matrices) {
                    if (!geosetVb.refusedGroups)
                        LogPrint(LOG_ERROR,
                                 "Geometry set %u names matrix group %u but its submodel has %u matrices: not drawn.",
                                 id, groupLimit - 1, matrices);
                    geosetVb.refusedGroups = groupLimit;
                    hold();
                    return false;
                }
                geosetVb.refusedGroups = 0;
                if ((context->info.compatFlags & COMPAT_GEOMETRY_UPLOAD) || groupLimit > context->boneMatrixCount) {
                    dynamicVertices = true;
                    bufFvf &= ~GR_FVF_GROUP;
                    Upcall<SubmodelTransformProc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORM)(item.modelId,
                                                                                             item.submodel, &palette);
                    paletteCount = matrices;
                }
            }
            const u32 count = dynamicVertices && usedCount ? usedCount : setCount;
            vbAlloc = DxBufferAllocate(context, DX_BUFFER_VERTEX, GrFvfGetVertexSize(bufFvf), count, dynamicVertices);
            if (!vbAlloc)
                return false;
            vbAlloc->fvf = Dx9FvfFromGrFvf(bufFvf);
            void * dest  = DxBufferLock(vbAlloc);
            if (!dest) {
                DxBufferRelease(context, vbAlloc);
                return false;
            }
            ConvertFvfPalette(dest, 0, bufFvf, setData, setFvf & GR_FVF_STORED_BITS, count, palette, paletteCount,
                              false);
            DxBufferUnlock(vbAlloc);
            if (!dynamicVertices) {
                geosetVb.alloc           = vbAlloc;
                geosetVb.fvf             = vbAlloc->fvf;
                geosetVb.softwareSkinned = 0;
                hold();
            }
            else {
                ASSERT_TEXT(!geosetVb.alloc, "!geosetVb.vertex");
                geosetVb.fvf             = vbAlloc->fvf;
                geosetVb.softwareSkinned = 1;
            }
        }

        if (!ibAlloc && indexCount >= 3) {
            const u16 * source = indexData;
            if (sortBits) {
                // The scratch array follows the set's size, so that one large set does not pin its memory.
                if (s_sortIndices.Alloc() != indexCount)
                    s_sortIndices.SetAllocCount(indexCount, indexCount);
                s_sortIndices.SetCount(indexCount);
                MemCopy(s_sortIndices.Data(), indexData, indexCount * sizeof(u16));
                if (indexCount >= 6 && ComputeDepths(context, item, setData, setFvf, setCount))
                    Dx9BufferSortTriangles(s_sortIndices.Data(), indexCount, s_sortDepths.Data(), setCount, sortBits);
                source = s_sortIndices.Data();
            }
            ibAlloc     = DxBufferAllocate(context, DX_BUFFER_INDEX, sizeof(u16), indexCount, sortBits != 0);
            void * dest = ibAlloc ? DxBufferLock(ibAlloc) : nullptr;
            if (!dest) {
                if (ibAlloc)
                    DxBufferRelease(context, ibAlloc);
                return false;
            }
            MemCopy(dest, source, indexCount * sizeof(u16));
            DxBufferUnlock(ibAlloc);
            if (!sortBits) {
                geosetIb.alloc       = ibAlloc;
                geosetIb.vertexCount = usedCount;
                hold();
            }
            else {
                ASSERT_TEXT(!geosetIb.alloc, "!geosetIb.index");
            }
        }
    }

    *vertices        = vbAlloc;
    *indices         = ibAlloc;
    *fvf             = vbAlloc->fvf;
    *softwareSkinned = geosetVb.softwareSkinned;
    u32 first, count;
    Dx9BufferGetRange(vbAlloc, &first, &count);
    *vertexCount = ibAlloc ? drawCount : count;
    Upcall<PerfAddCountProc>(context, GR_UPCALL_PERF_ADD_COUNT)(
        *softwareSkinned ? PERF_GEOSET_SKINNED_VERTICES : PERF_GEOSET_VERTICES, count);
    return true;
}

//============================================================================
// Dynamic vertex sets
//============================================================================
bool Dx9BufferGetDynaset (DxContext * context, const DdiCmdBatchDraw & item, u32 * softwareSkinned, u32 * fvf,
                          DxBufferAlloc ** vertices, DxBufferAlloc ** indices, u32 * vertexCount) {
    *softwareSkinned = 0;
    *fvf             = 0;
    *vertices        = nullptr;
    *indices         = nullptr;
    *vertexCount     = 0;
    GetAllocator(context);
    const u32 id         = item.geosetId;
    const u32 grFvf      = Upcall<DynasetValueProc>(context, GR_UPCALL_DYNASET_GET_VALUE)(id);
    const u32 indexCount = Upcall<DynasetValueProc>(context, GR_UPCALL_DYNASET_GET_VALUE2)(id);
    const u32 count      = Upcall<DynasetValueProc>(context, GR_UPCALL_DYNASET_GET_VALUE3)(id);
    const u32 d3dFvf     = Dx9FvfFromGrFvf(grFvf);
    ASSERT_TEXT(d3dFvf, "fvf");
    if (!count)
        return false;

    DxBufferAlloc * vbAlloc = DxBufferAllocate(context, DX_BUFFER_VERTEX, GrFvfGetVertexSize(grFvf), count, true);
    if (!vbAlloc)
        return false;
    vbAlloc->fvf      = d3dFvf;
    void * vertexData = DxBufferLock(vbAlloc);
    if (!vertexData)
        return false;
    const GrMatrix * world = nullptr;
    Upcall<SubmodelTransformProc>(context, GR_UPCALL_GET_SUBMODEL_TRANSFORM)(item.modelId, item.submodel, &world);

    DxBufferAlloc * ibAlloc   = nullptr;
    void *          indexData = nullptr;
    if (indexCount) {
        ibAlloc   = DxBufferAllocate(context, DX_BUFFER_INDEX, sizeof(u16), indexCount, true);
        indexData = ibAlloc ? DxBufferLock(ibAlloc) : nullptr;
        if (!indexData) {
            DxBufferUnlock(vbAlloc);
            return false;
        }
    }
    u32 transformed = 0;
    Upcall<DynasetDataProc>(context, GR_UPCALL_DYNASET_GET_DATA)(count, vertexData, grFvf, indexCount, (u16 *)indexData,
                                                                 id, item.transformId, world, &transformed,
                                                                 item.materialFlags);
    DxBufferUnlock(vbAlloc);
    if (ibAlloc)
        DxBufferUnlock(ibAlloc);

    *softwareSkinned = transformed;
    *fvf             = d3dFvf;
    *vertices        = vbAlloc;
    *indices         = ibAlloc;
    *vertexCount     = count;
    return true;
}

//============================================================================
// Vertex formats and declarations
//============================================================================
u32 Dx9FvfFromGrFvf (u32 grfvf) {
    if (grfvf & GR_FVF_TANGENT_FRAME)
        ASSERT_TEXT(!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)),
                    "!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
    static const u32 s_map[][2] = {
        { GR_FVF_POSITION | GR_FVF_GROUP, D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR },
        { GR_FVF_POSITION, D3DFVF_XYZ },
        { GR_FVF_NORMAL, D3DFVF_NORMAL },
        { GR_FVF_TANGENT, D3DFVF_TANGENT },
        { GR_FVF_BITANGENT, D3DFVF_BITANGENT },
        { GR_FVF_DIFFUSE, D3DFVF_DIFFUSE },
        { GR_FVF_TANGENT_FRAME, D3DFVF_TANGENT_FRAME },
    };
    u32 fvf = 0;
    for (const auto & entry : s_map) {
        if ((grfvf & entry[0]) == entry[0]) {
            fvf |= entry[1];
            grfvf &= ~entry[0];
        }
    }
    if (grfvf & GR_FVF_TEXCOORD_MASK) {
        fvf |= (MathHighBitPos((grfvf & GR_FVF_TEXCOORD_MASK) >> 8) + 1) << D3DFVF_TEXCOUNT_SHIFT;
        grfvf &= ~GR_FVF_TEXCOORD_MASK;
    }
    // What is left has no Direct3D meaning.
    ASSERT_TEXT(!grfvf, "currFlag");
    return fvf;
}

struct DxFvfDecl {
    THashLink                     m_link;
    u32                           fvf;
    IDirect3DVertexDeclaration9 * decl;
};

struct DxFvfDeclTable {
    THash<DxFvfDecl> hash { (u32)offsetof(DxFvfDecl, m_link) };
};

static void AddElement (D3DVERTEXELEMENT9 * elements, u32 * count, WORD * offset, BYTE type, BYTE usage,
                        BYTE usageIndex, WORD bytes) {
    elements[(*count)++] = { 0, *offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex };
    *offset              = (WORD)(*offset + bytes);
}

// The elements lie in the order the vertex converters write the components (the diffuse colour after the
// normal), so that the declaration reads what the buffer holds.
static u32 BuildElements (u32 fvf, D3DVERTEXELEMENT9 * elements) {
    u32  count    = 0;
    WORD offset   = 0;
    u32  position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ || position == D3DFVF_XYZB1)
        AddElement(elements, &count, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    if (position == D3DFVF_XYZB1)
        AddElement(elements, &count, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0, 4);
    if (fvf & D3DFVF_NORMAL)
        AddElement(elements, &count, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_DIFFUSE)
        AddElement(elements, &count, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_TANGENT)
        AddElement(elements, &count, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0, 12);
    if (fvf & D3DFVF_BITANGENT)
        AddElement(elements, &count, &offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0, 12);
    if (fvf & D3DFVF_TANGENT_FRAME) {
        AddElement(elements, &count, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0, 4);
        AddElement(elements, &count, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0, 4);
        AddElement(elements, &count, &offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BINORMAL, 0, 4);
    }
    u32 sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (u32 set = 0; set < sets; ++set)
        AddElement(elements, &count, &offset, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, (BYTE)set, 8);
    elements[count++] = D3DDECL_END();
    return count;
}

bool Dx9FvfSetDeclaration (DxContext * context, u32 fvf) {
    if (!(fvf & (D3DFVF_TANGENT | D3DFVF_BITANGENT | D3DFVF_TANGENT_FRAME))) {
        DX9_ASSERT_RESULT(context->device->SetFVF(fvf));
        return true;
    }
    ASSERT_TEXT(!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT)),
                "!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT))");
    if (!context->fvfDecls) {
        context->fvfDecls = new DxFvfDeclTable();
        context->fvfDecls->hash.HashSetSlotCount(8);
    }
    THash<DxFvfDecl> & table = context->fvfDecls->hash;
    DxFvfDecl *        entry = (DxFvfDecl *)table.FindIf(
               HashDword(fvf), [fvf] (void * node) { return ((const DxFvfDecl *)node)->fvf == fvf; });
    if (!entry) {
        D3DVERTEXELEMENT9             elements[24];
        IDirect3DVertexDeclaration9 * decl = nullptr;
        BuildElements(fvf, elements);
        HRESULT result = context->device->CreateVertexDeclaration(elements, &decl);
        if (FAILED(result) || !decl) {
            // Setting nothing would leave another layout in force: the caller skips the item.
            LogPrint(LOG_ERROR, "Vertex declaration of format 0x%x could not be made (0x%x).", fvf, (u32)result);
            return false;
        }
        entry       = new DxFvfDecl();
        entry->fvf  = fvf;
        entry->decl = decl;
        table.HashAdd(entry, HashDword(fvf));
    }
    DX9_ASSERT_RESULT(context->device->SetVertexDeclaration(entry->decl));
    return true;
}

void Dx9FvfReleaseDeclarations (DxContext * context) {
    DxFvfDeclTable * table = context->fvfDecls;
    if (!table)
        return;
    while (DxFvfDecl * entry = table->hash.Head()) {
        table->hash.HashRemove(entry);
        entry->decl->Release();
        delete entry;
    }
    delete table;
    context->fvfDecls = nullptr;
}
