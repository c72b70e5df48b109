// Dx9BufferTest: the buffer allocator, geometry-set and dynamic-set upload, triangle sort and vertex declarations
// on a real device, with the graphics core's upcalls answered by the test.
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9BufferInt.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string.h>
#include <vector>

namespace Dx9BufferTest {

//============================================================================
// The graphics core as the test plays it
//============================================================================
struct FakeSet {
    u32              fvf = 0;
    std::vector<u8>  vertices;
    u32              vertexCount = 0;
    std::vector<u16> indices;
    u32              usedVertexCount = 0;
};

struct FakeDynaset {
    u32 fvf         = 0;
    u32 vertexCount = 0;
    u32 indexCount  = 0;
};

struct FakeDynasetCall {
    u32              vertexCount, fvf, indexCount, id, transformId, drawFlags;
    const GrMatrix * world;
    bool             vertexMemory, indexMemory;
};

struct FakeCore {
    std::map<u32, FakeSet>       sets;
    std::map<u32, FakeDynaset>   dynasets;
    std::vector<GrMatrix>        matrices; // the submodel's
    std::vector<float>           forms;    // matrices as 4 x 4, as upcall 41 hands them out
    std::vector<float>           planes;   // one depth plane per group
    std::map<u32, unsigned>      geosetDataCalls;
    std::map<u32, unsigned>      indexDataCalls;
    std::vector<u32>             deviceBits; // geometry-set ids marked
    std::map<u32, u32>           perf;       // counter -> sum
    std::vector<FakeDynasetCall> dynasetCalls;
    u32                          transformed = 0;
};
static FakeCore * s_core;

static void GeosetIndexData (u32 id, u32 * indexCount, const u16 ** indices, u32 * usedVertexCount) {
    ++s_core->indexDataCalls[id];
    const FakeSet & set = s_core->sets.at(id);
    *indexCount         = (u32)set.indices.size();
    *indices            = set.indices.data();
    *usedVertexCount    = set.usedVertexCount;
}
static void GeosetData (u32 id, u32 * vertexCount, const void ** vertices, u32 * vertexFvf) {
    ++s_core->geosetDataCalls[id];
    const FakeSet & set = s_core->sets.at(id);
    *vertexCount        = set.vertexCount;
    *vertices           = set.vertices.data();
    *vertexFvf          = set.fvf;
}
static void SetDeviceBit (u32, u32 type, u32 id) {
    EXPECT_EQ((u32)DDI_ID_GEOSET, type);
    s_core->deviceBits.push_back(id);
}
static void PerfAddCount (u32 counter, u32 amount) {
    s_core->perf[counter] += amount;
}
static void SubmodelMatrices (u32, u32, u32, const float ** out) {
    *out = s_core->planes.data();
}
static void SubmodelTransform (u32, u32, const GrMatrix ** out) {
    *out = s_core->matrices.data();
}
static const float * SubmodelTransforms4x4 (u32, u32, u32 * count, const float ** out) {
    *count = (u32)s_core->matrices.size();
    *out   = s_core->forms.data();
    return *out;
}
static u32 DynasetFvf (u32 id) {
    return s_core->dynasets.at(id).fvf;
}
static u32 DynasetIndexCount (u32 id) {
    return s_core->dynasets.at(id).indexCount;
}
static u32 DynasetVertexCount (u32 id) {
    return s_core->dynasets.at(id).vertexCount;
}
static void DynasetData (u32 vertexCount, void * vertices, GrFvf fvf, u32 indexCount, u16 * indices, u32 id,
                         u32 transformId, const GrMatrix * world, u32 * transformed, u32 drawFlags) {
    // Writing the whole of both ranges shows that they are really that large and writable.
    if (vertices)
        memset(vertices, 0x5A, (size_t)vertexCount * GrFvfGetVertexSize(fvf));
    if (indices)
        memset(indices, 0, indexCount * sizeof(u16));
    s_core->dynasetCalls.push_back(
        { vertexCount, fvf, indexCount, id, transformId, drawFlags, world, vertices != nullptr, indices != nullptr });
    *transformed = s_core->transformed;
}

static GrUpcallTable MakeUpcalls () {
    GrUpcallTable table = {};
    auto          set   = [&table] (u32 index, auto proc) { table.entry[index] = (GrUpcall)(void *)proc; };
    set(GR_UPCALL_GET_GEOSET_INDEX_DATA, GeosetIndexData);
    set(GR_UPCALL_GET_GEOSET_DATA, GeosetData);
    set(GR_UPCALL_ID_SET_DEVICE_BIT, SetDeviceBit);
    set(GR_UPCALL_PERF_ADD_COUNT, PerfAddCount);
    set(GR_UPCALL_GET_SUBMODEL_MATRICES, SubmodelMatrices);
    set(GR_UPCALL_GET_SUBMODEL_TRANSFORM, SubmodelTransform);
    set(GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4, SubmodelTransforms4x4);
    set(GR_UPCALL_DYNASET_GET_VALUE, DynasetFvf);
    set(GR_UPCALL_DYNASET_GET_VALUE2, DynasetIndexCount);
    set(GR_UPCALL_DYNASET_GET_VALUE3, DynasetVertexCount);
    set(GR_UPCALL_DYNASET_GET_DATA, DynasetData);
    return table;
}
static const GrUpcallTable s_upcalls = MakeUpcalls();

static GrMatrix Matrix (float scale, float tx, float ty, float tz) {
    GrMatrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[0][3]                         = tx;
    m.m[1][3]                         = ty;
    m.m[2][3]                         = tz;
    return m;
}

// A set of positions (and a group word per vertex when groups are given), with indices.
static FakeSet PositionSet (const std::vector<float> & xyz, const std::vector<u32> & groups,
                            const std::vector<u16> & indices) {
    FakeSet set;
    set.fvf         = GR_FVF_POSITION | (groups.empty() ? 0 : GR_FVF_GROUP);
    set.vertexCount = (u32)(xyz.size() / 3);
    for (u32 i = 0; i < set.vertexCount; ++i) {
        const u8 * p = (const u8 *)&xyz[3 * i];
        set.vertices.insert(set.vertices.end(), p, p + 12);
        if (!groups.empty()) {
            const u8 * g = (const u8 *)&groups[i];
            set.vertices.insert(set.vertices.end(), g, g + 4);
        }
    }
    set.indices         = indices;
    set.usedVertexCount = set.vertexCount;
    return set;
}

// A set of one format whose vertices are all zero bytes.
static FakeSet BlankSet (u32 fvf, u32 vertexCount, u32 indexCount) {
    FakeSet set;
    set.fvf         = fvf;
    set.vertexCount = vertexCount;
    set.vertices.assign((size_t)vertexCount * GrFvfGetVertexSize(fvf), 0);
    for (u32 i = 0; i < indexCount; ++i)
        set.indices.push_back((u16)(i % vertexCount));
    set.usedVertexCount = vertexCount;
    return set;
}

static DdiCmdBatchDraw Item (u32 id, u32 flags = 0) {
    DdiCmdBatchDraw item = {};
    item.geosetId        = id;
    item.modelId         = 7;
    item.submodel        = 1;
    item.transformId     = 3;
    item.materialFlags   = flags;
    return item;
}

static unsigned ListCount (const TListBase & list) {
    unsigned n = 0;
    for (void * node = list.Head(); node; node = list.Next(node))
        ++n;
    return n;
}

//============================================================================
// Fixture: a device seen through the call-recording proxy, and the test's core
//============================================================================
class Dx9BufferFixture : public ::testing::Test {
protected:
    void SetUp () override {
        ASSERT_TRUE(m_dev.Ok());
        m_context = m_dev.Context();
        m_dev.Device()->AddRef();
        m_proxy                    = new Dx9DeviceProxy(m_dev.Device());
        m_context->device          = m_proxy;
        m_context->upcalls         = &s_upcalls;
        m_context->boneMatrixCount = 16;
        s_core                     = &m_core;
        m_core.matrices.assign(4, Matrix(1.0f, 0, 0, 0));
        m_core.forms.assign(16 * 4, 0.0f);
    }
    void TearDown () override {
        if (!m_context)
            return;
        m_context->drawInBatch = 0;
        Dx9BufferReleaseAll(m_context);
        Dx9FvfReleaseDeclarations(m_context);
        m_context->device = m_dev.Device();
        m_proxy->Release();
        s_core = nullptr;
    }

    DxBufferAllocator * Allocator () const { return m_context->bufferAllocator; }

    bool Geoset (u32 id, u32 batchFlags = 0, u32 itemFlags = 0) {
        DdiCmdBatchDraw item = Item(id, itemFlags);
        return Dx9BufferGetGeoset(m_context, batchFlags, item, &m_skinned, &m_fvf, &m_vertices, &m_indices,
                                  &m_vertexCount);
    }

    Dx9TestDevice    m_dev;
    DxContext *      m_context = nullptr;
    Dx9DeviceProxy * m_proxy   = nullptr;
    FakeCore         m_core;
    u32              m_skinned = 0, m_fvf = 0, m_vertexCount = 0;
    DxBufferAlloc *  m_vertices = nullptr;
    DxBufferAlloc *  m_indices  = nullptr;
};

//============================================================================
// Placement
//============================================================================
TEST_F(Dx9BufferFixture, RangesBelowTwoThirdsOfABlockShareOneLargerOnesGetTheirOwn) {
    struct Case {
        u32  bytes;
        bool dynamic;
        u32  capacity;
    };
    const Case cases[] = {
        { 174761, false, 0x40000 }, { 174762, false, 174762 }, { 174761, true, 0x40000 },
        { 174762, true, 174762 },   { 1, false, 0x40000 },
    };
    for (const Case & c : cases) {
        DxBufferAlloc * alloc = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 1, c.bytes, c.dynamic);
        ASSERT_NE(nullptr, alloc) << c.bytes;
        ASSERT_NE(nullptr, alloc->block);
        EXPECT_EQ(c.capacity, alloc->block->capacity) << c.bytes;
        EXPECT_EQ(c.bytes, alloc->used);
        EXPECT_EQ(c.dynamic ? 1u : 0u, alloc->block->dynamic);
        const TListBase & list =
            c.capacity == 0x40000 ? Allocator()->shared[DX_BUFFER_VERTEX] : Allocator()->dedicated[DX_BUFFER_VERTEX];
        bool found = false;
        for (void * node = list.Head(); node; node = list.Next(node))
            found |= node == alloc->block;
        EXPECT_TRUE(found) << c.bytes;
    }
}

TEST_F(Dx9BufferFixture, ARangeStartsAtTheNextMultipleOfItsStride) {
    DxBufferAlloc * first = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, 25, false);
    DxBufferAlloc * next  = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 36, 10, false);
    ASSERT_TRUE(first && next);
    ASSERT_EQ(first->block, next->block);
    EXPECT_EQ(0u, first->offset);
    EXPECT_EQ(108u, next->offset);
    EXPECT_EQ(360u + 8u, next->size) << "the padding belongs to the range";
    EXPECT_EQ(468u, next->block->used);
    EXPECT_EQ(100u + 368u, next->block->inUse);
    u32 firstElement, count;
    Dx9BufferGetRange(next, &firstElement, &count);
    EXPECT_EQ(3u, firstElement);
    EXPECT_EQ(10u, count);
}

TEST_F(Dx9BufferFixture, KindsAndDynamicFlagsNeverShareABlock) {
    DxBufferAlloc * staticVertices  = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, 8, false);
    DxBufferAlloc * dynamicVertices = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, 8, true);
    DxBufferAlloc * indices         = DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 8, false);
    DxBufferAlloc * moreIndices     = DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 8, false);
    ASSERT_TRUE(staticVertices && dynamicVertices && indices && moreIndices);
    EXPECT_NE(staticVertices->block, dynamicVertices->block);
    EXPECT_NE(staticVertices->block, indices->block);
    EXPECT_EQ(indices->block, moreIndices->block);
    EXPECT_NE(nullptr, DxBufferBlockOf(indices)->index);
    EXPECT_EQ(nullptr, DxBufferBlockOf(indices)->vertex);
    EXPECT_EQ(nullptr, DxBufferBlockOf(staticVertices)->index);
    EXPECT_EQ(nullptr, DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, 0, false)) << "an empty range is refused";
}

TEST_F(Dx9BufferFixture, RefusedCreationTriesEvictionThenSystemMemoryAndReturnsTheRecord) {
    m_proxy->Inject("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 3);
    m_proxy->calls.clear();
    EXPECT_EQ(nullptr, DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, 8, false));
    std::vector<std::string> expected = { "CreateVertexBuffer", "EvictManagedResources", "CreateVertexBuffer",
                                          "CreateVertexBuffer" };
    EXPECT_EQ(expected, m_proxy->calls);
    EXPECT_EQ(0u, ListCount(Allocator()->allocs));
    EXPECT_EQ(0u, ListCount(Allocator()->blocks));
    EXPECT_EQ(0u, m_context->resetPending);

    // A driver internal error stops at once and asks for a reset.
    m_proxy->calls.clear();
    m_proxy->Inject("CreateIndexBuffer", D3DERR_DRIVERINTERNALERROR, 1);
    EXPECT_EQ(nullptr, DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 8, true));
    EXPECT_EQ(std::vector<std::string> { "CreateIndexBuffer" }, m_proxy->calls);
    EXPECT_EQ(1u, m_context->resetPending);
    EXPECT_EQ(0u, ListCount(Allocator()->allocs));
    EXPECT_EQ(0u, ListCount(Allocator()->release));

    // The next try works again.
    EXPECT_NE(nullptr, DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 8, true));
}

//============================================================================
// Frame maintenance
//============================================================================
TEST_F(Dx9BufferFixture, AMostlyDeadStaticBlockIsRecycledAtTheNextFrame) {
    struct Case {
        u32  usedKb, liveKb;
        bool recycled;
    };
    const Case cases[] = { { 200, 40, true }, { 200, 80, false }, { 180, 10, false }, { 200, 60, true } };
    for (const Case & c : cases) {
        DxBufferAlloc * live = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, c.liveKb * 256, false);
        ASSERT_NE(nullptr, live);
        DxBufferBlock * block = DxBufferBlockOf(live);
        for (u32 kb = c.liveKb; kb < c.usedKb; kb += 10) {
            DxBufferAlloc * filler = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, 10 * 256, false);
            ASSERT_EQ(block, filler->block);
            DxBufferRelease(m_context, filler);
        }
        EXPECT_EQ(c.usedKb * 1024, block->used);
        Dx9BufferFrame(m_context);
        EXPECT_EQ(c.recycled ? nullptr : block, live->block) << c.usedKb << " " << c.liveKb;
        EXPECT_EQ(c.recycled ? 0u : c.usedKb * 1024, block->used);
        EXPECT_EQ(c.recycled ? 0u : c.liveKb * 1024, block->inUse);
        Dx9BufferReleaseAll(m_context);
    }
}

TEST_F(Dx9BufferFixture, ARecycledGeometrySetUploadsAgainOnItsNextDraw) {
    // 3,414 vertices of 12 bytes: 40 KB that stay live among 160 KB released.
    m_core.sets[2] = BlankSet(GR_FVF_POSITION, 3414, 30);
    ASSERT_TRUE(Geoset(2));
    DxBufferAlloc * first = m_vertices;
    for (int i = 0; i < 16; ++i)
        DxBufferRelease(m_context, DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 4, 10 * 256, false));
    Dx9BufferFrame(m_context);
    EXPECT_EQ(nullptr, first->block);
    EXPECT_EQ(1u, m_core.geosetDataCalls[2]);

    ASSERT_TRUE(Geoset(2));
    EXPECT_EQ(2u, m_core.geosetDataCalls[2]);
    ASSERT_NE(nullptr, m_vertices->block);
    EXPECT_EQ(0u, m_vertices->offset);
    EXPECT_EQ(m_context->vertexCache[2].alloc, m_vertices);
    ASSERT_TRUE(Geoset(2));
    EXPECT_EQ(2u, m_core.geosetDataCalls[2]) << "cached again";
}

TEST_F(Dx9BufferFixture, ABlockUnboundForMoreThanSixHundredFramesIsDestroyed) {
    DxBufferAlloc * alloc = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 12, 4, false);
    alloc->fvf            = D3DFVF_XYZ;
    for (int i = 0; i < 10; ++i)
        Dx9BufferFrame(m_context);
    Dx9BufferSetVertices(m_context, &m_context->draw, alloc);
    const u32 usedAt = Allocator()->frame;
    while (Allocator()->frame < usedAt + 601)
        Dx9BufferFrame(m_context);
    EXPECT_EQ(1u, ListCount(Allocator()->blocks)) << "600 idle frames";
    Dx9BufferFrame(m_context);
    EXPECT_EQ(0u, ListCount(Allocator()->blocks)) << "601 idle frames";
    EXPECT_EQ(nullptr, alloc->block) << "its ranges are orphaned";
}

TEST_F(Dx9BufferFixture, PerFrameRangesAreFreedAndTheirBlocksEmptiedAtTheNextFrame) {
    DxBufferAlloc * a   = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 64, true);
    DxBufferAlloc * b   = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 64, true);
    DxBufferAlloc * big = DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 100000, true);
    ASSERT_TRUE(a && b && big);
    EXPECT_EQ(a->block, b->block);
    EXPECT_EQ(1536u, b->offset);
    DxBufferBlock * shared = DxBufferBlockOf(a);
    EXPECT_EQ(3u, ListCount(Allocator()->release));
    Dx9BufferFrame(m_context);
    EXPECT_EQ(0u, ListCount(Allocator()->allocs));
    EXPECT_EQ(0u, shared->used);
    EXPECT_EQ(1u, ListCount(Allocator()->blocks)) << "the dedicated block went with its range";
    DxBufferAlloc * again = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 64, true);
    EXPECT_EQ(shared, again->block);
    EXPECT_EQ(0u, again->offset);
}

TEST_F(Dx9BufferFixture, TheFrameCounterSkipsZeroWhenItWraps) {
    DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 3, true);
    Allocator()->frame = 0xFFFFFFFF;
    Dx9BufferFrame(m_context);
    EXPECT_EQ(1u, Allocator()->frame);
}

TEST_F(Dx9BufferFixture, DynamicBlocksDiscardOnTheirFirstLockOfAFrameOnly) {
    const u32       discard     = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    const u32       noOverwrite = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    DxBufferAlloc * a           = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 4, true);
    DxBufferAlloc * b           = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 4, true);
    DxBufferAlloc * s           = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 4, false);
    EXPECT_EQ(discard, DxBufferLockFlags(a));
    EXPECT_EQ(noOverwrite, DxBufferLockFlags(s)) << "static blocks are written once per range";
    ASSERT_NE(nullptr, DxBufferLock(a));
    DxBufferUnlock(a);
    EXPECT_EQ(noOverwrite, DxBufferLockFlags(b)) << "a's data must survive b's lock";
    ASSERT_NE(nullptr, DxBufferLock(b));
    DxBufferUnlock(b);

    DxBufferBlock * block = DxBufferBlockOf(a);
    Dx9BufferFrame(m_context);
    DxBufferAlloc * c = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 4, true);
    EXPECT_EQ(block, c->block);
    EXPECT_EQ(discard, DxBufferLockFlags(c)) << "a new frame starts with a discard";
    m_context->info.compatFlags = COMPAT_NO_LOCK_HINTS;
    EXPECT_EQ(0u, DxBufferLockFlags(c));
    EXPECT_EQ(0u, DxBufferLockFlags(s));
    m_context->info.compatFlags = 0;
}

//============================================================================
// Binding
//============================================================================
TEST_F(Dx9BufferFixture, BindingsAreSkippedWhileBufferAndStrideStay) {
    DxBufferAlloc * a = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 12, 4, false);
    DxBufferAlloc * b = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 12, 4, false);
    DxBufferAlloc * c = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 24, 4, false);
    DxBufferAlloc * i = DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 6, false);
    DxBufferAlloc * j = DxBufferAllocate(m_context, DX_BUFFER_INDEX, 2, 6, false);
    a->fvf = b->fvf = D3DFVF_XYZ;
    c->fvf          = D3DFVF_XYZ | D3DFVF_NORMAL;
    m_proxy->calls.clear();
    DxDrawState & state = m_context->draw;
    Dx9BufferSetVertices(m_context, &state, a);
    Dx9BufferSetVertices(m_context, &state, b);
    EXPECT_EQ(1u, m_proxy->Count("SetStreamSource"));
    Dx9BufferSetVertices(m_context, &state, c);
    EXPECT_EQ(2u, m_proxy->Count("SetStreamSource")) << "same buffer, new stride";
    EXPECT_EQ(24u, state.stride);
    Dx9BufferSetIndices(m_context, &state, i);
    Dx9BufferSetIndices(m_context, &state, j);
    EXPECT_EQ(1u, m_proxy->Count("SetIndices"));
    EXPECT_EQ(DxBufferBlockOf(i)->index, state.indexBuffer);

    // A vertex range without a format cannot be bound; nor can a freed one.
    DxBufferAlloc * bare = DxBufferAllocate(m_context, DX_BUFFER_VERTEX, 12, 4, false);
    EXPECT_ASSERTION(Dx9BufferSetVertices(m_context, &state, bare), "alloc->fvf");
    bare->guardValue = BUFFER_GUARD_FREED;
    EXPECT_ASSERTION(Dx9BufferSetVertices(m_context, &state, bare), "alloc->guardValue == BUFFER_GUARD_VALUE");
    EXPECT_ASSERTION(Dx9BufferSetIndices(m_context, &state, a), "indexBuffer->index");
    bare->guardValue = BUFFER_GUARD_VALUE;
}

TEST_F(Dx9BufferFixture, ReleasingEverythingForgetsTheBoundBuffersAndRefusesDuringABatch) {
    m_core.sets[1] = BlankSet(GR_FVF_POSITION, 3, 3);
    ASSERT_TRUE(Geoset(1));
    Dx9BufferSetVertices(m_context, &m_context->draw, m_vertices);
    m_context->draw.vertexFormat = m_fvf;
    m_context->drawInBatch       = 1;
    EXPECT_ASSERTION(Dx9BufferReleaseAll(m_context), "!context->drawInBatch");
    m_context->drawInBatch = 0;
    Dx9BufferReleaseAll(m_context);
    EXPECT_EQ(nullptr, m_context->bufferAllocator);
    EXPECT_EQ(0u, m_context->vertexCache.Count());
    EXPECT_EQ(0u, m_context->indexCache.Count());
    EXPECT_EQ(nullptr, m_context->draw.vertexBuffer);
    EXPECT_EQ(0u, m_context->draw.stride);
    EXPECT_EQ(0u, m_context->draw.vertexFormat);
    ASSERT_TRUE(Geoset(1)) << "everything is made again on use";
    EXPECT_EQ(2u, m_core.geosetDataCalls[1]);
}

//============================================================================
// Geometry sets
//============================================================================
TEST_F(Dx9BufferFixture, AGeometrySetUploadsOnceAndTellsTheCoreThisDeviceHoldsIt) {
    m_core.sets[5]                 = BlankSet(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1), 10, 12);
    m_core.sets[5].usedVertexCount = 8;
    ASSERT_TRUE(Geoset(5));
    DxBufferAlloc * vertices = m_vertices;
    DxBufferAlloc * indices  = m_indices;
    ASSERT_TRUE(vertices && indices);
    EXPECT_EQ((u32)(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), m_fvf);
    EXPECT_EQ(8u, m_vertexCount) << "from the index data";
    EXPECT_EQ(0u, m_skinned);
    EXPECT_EQ(32u, vertices->stride);
    EXPECT_EQ(320u, vertices->used);
    EXPECT_EQ(24u, indices->used);
    EXPECT_EQ(std::vector<u32> { 5 }, m_core.deviceBits);

    ASSERT_TRUE(Geoset(5));
    EXPECT_EQ(vertices, m_vertices);
    EXPECT_EQ(indices, m_indices);
    EXPECT_EQ(8u, m_vertexCount);
    EXPECT_EQ(1u, m_core.geosetDataCalls[5]);
    EXPECT_EQ(1u, m_core.indexDataCalls[5]);
    EXPECT_EQ(1u, m_core.deviceBits.size());
    EXPECT_EQ(20u, m_core.perf[14]) << "every returned range counts its vertices";

    // Released by the core's destroy command: both ranges go at the next frame, and the id starts clean.
    Dx9BufferReleaseGeoset(m_context, 5);
    Dx9BufferReleaseGeoset(m_context, 500);
    EXPECT_EQ(nullptr, m_context->vertexCache[5].alloc);
    EXPECT_EQ(nullptr, m_context->indexCache[5].alloc);
    EXPECT_EQ(2u, ListCount(Allocator()->release));
    Dx9BufferFrame(m_context);
    EXPECT_EQ(0u, ListCount(Allocator()->allocs));
    ASSERT_TRUE(Geoset(5));
    EXPECT_EQ(2u, m_core.geosetDataCalls[5]);
}

TEST_F(Dx9BufferFixture, ASetWhoseUploadFailsIsTriedAgainAtItsNextUse) {
    m_core.sets[6] = BlankSet(GR_FVF_POSITION, 4, 6);
    m_proxy->Inject("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 3);
    EXPECT_FALSE(Geoset(6));
    EXPECT_EQ(nullptr, m_vertices);
    EXPECT_EQ(nullptr, m_context->vertexCache[6].alloc);
    EXPECT_TRUE(m_core.deviceBits.empty()) << "nothing of it is held";

    m_proxy->Inject("CreateIndexBuffer", D3DERR_OUTOFVIDEOMEMORY, 3);
    EXPECT_FALSE(Geoset(6)) << "vertices without their indices are not drawn";
    EXPECT_EQ(nullptr, m_vertices);
    EXPECT_NE(nullptr, m_context->vertexCache[6].alloc) << "the vertices stay for the next try";
    EXPECT_EQ(std::vector<u32> { 6 }, m_core.deviceBits) << "so the core must tell of the set's end";
    EXPECT_TRUE(Geoset(6));
    EXPECT_EQ(m_context->vertexCache[6].alloc, m_vertices);
    EXPECT_NE(nullptr, m_indices);
}

TEST_F(Dx9BufferFixture, BatchFlagsWidenTheBufferFormat) {
    struct Case {
        u32 setFvf, batchFlags, d3dFvf;
    };
    const Case cases[] = {
        { 0x101, 0, D3DFVF_XYZ | D3DFVF_TEX1 },
        { 0x101, 0x80000, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 },
        { 0x109, 0x80000, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 },
        { 0x109, 0x100000, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1 },
        { 0x135, 0x200000, D3DFVF_XYZ | D3DFVF_TANGENT_FRAME | D3DFVF_TEX1 },
        { 0x115, 0x200000, D3DFVF_XYZ | D3DFVF_TANGENT_FRAME | D3DFVF_TEX1 },
        { 0x141, 0x200000 | 0x100000, D3DFVF_XYZ | D3DFVF_TANGENT_FRAME | D3DFVF_TEX1 },
        { 0x135, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT | D3DFVF_TEX1 },
        { 0x181, 0, D3DFVF_XYZ | D3DFVF_TEX1 },
    };
    u32 id = 10;
    for (const Case & c : cases) {
        m_core.sets[id] = BlankSet(c.setFvf, 3, 3);
        ASSERT_TRUE(Geoset(id, c.batchFlags)) << std::hex << c.setFvf;
        EXPECT_EQ(c.d3dFvf, m_fvf) << std::hex << c.setFvf << " " << c.batchFlags;
        EXPECT_EQ(m_fvf, m_vertices->fvf);
        ++id;
    }
}

TEST_F(Dx9BufferFixture, ASortedSetNeverCachesItsIndicesButKeepsItsVertices) {
    m_core.sets[4] = PositionSet({ 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4 }, {}, { 0, 1, 2, 1, 2, 3, 0, 2, 3 });
    m_core.planes  = { 0, 0, 1, 0 };
    ASSERT_TRUE(Geoset(4, 0, DX_BUFFER_SORT_CENTER));
    DxBufferAlloc * vertices = m_vertices;
    DxBufferAlloc * indices  = m_indices;
    EXPECT_EQ(nullptr, m_context->indexCache[4].alloc);
    EXPECT_EQ(vertices, m_context->vertexCache[4].alloc);
    EXPECT_EQ(1u, indices->block->dynamic);
    EXPECT_EQ(4u, m_vertexCount);

    ASSERT_TRUE(Geoset(4, 0, DX_BUFFER_SORT_FARTHEST));
    EXPECT_EQ(vertices, m_vertices);
    EXPECT_NE(indices, m_indices);
    EXPECT_EQ(nullptr, m_context->indexCache[4].alloc);

    // Drawn unsorted afterwards, the cached indices come back.
    ASSERT_TRUE(Geoset(4));
    DxBufferAlloc * cachedIndices = m_indices;
    EXPECT_EQ(cachedIndices, m_context->indexCache[4].alloc);
    ASSERT_TRUE(Geoset(4, 0, DX_BUFFER_SORT_NEAREST));
    EXPECT_EQ(nullptr, m_context->indexCache[4].alloc) << "a sort releases the cached range";
    EXPECT_EQ(vertices, m_context->vertexCache[4].alloc);
}

// The vertices that come out of a processor-skinned upload: read back through a second lock of the same frame.
static std::vector<float> ReadPositions (DxBufferAlloc * alloc, u32 count) {
    const float *      data = (const float *)DxBufferLock(alloc);
    std::vector<float> out;
    if (data)
        out.assign(data, data + 3 * count);
    if (data)
        DxBufferUnlock(alloc);
    return out;
}

// Skinning is decided from every vertex's group byte: the highest is not always the last vertex's.
TEST_F(Dx9BufferFixture, SkinningFollowsTheHighestGroupOfAllVertices) {
    struct Case {
        std::vector<u32> groups;
        u32              boneMatrices, submodelMatrices, compat;
        bool             onProcessor;
    };
    const Case cases[] = {
        { { 5, 0 }, 4, 8, 0, true },
        { { 5, 0 }, 8, 8, 0, false },
        { { 3, 1 }, 4, 8, 0, false },
        { { 0, 4 }, 4, 8, 0, true },
        { { 3, 1 }, 8, 8, COMPAT_GEOMETRY_UPLOAD, true },
        { { 0x0300, 0x0102 }, 4, 4, 0, false }, // only the first byte of the word picks the matrix
    };
    u32 id = 20;
    for (const Case & c : cases) {
        m_core.matrices.clear();
        for (u32 i = 0; i < c.submodelMatrices; ++i)
            m_core.matrices.push_back(Matrix(1.0f + (float)i, 10.0f * (float)i, 0, 0));
        m_context->boneMatrixCount  = c.boneMatrices;
        m_context->info.compatFlags = c.compat;
        m_core.sets[id]             = PositionSet({ 1, 2, 3, -1, 0.5f, 4 }, c.groups, { 0, 1, 0 });
        ASSERT_TRUE(Geoset(id)) << id;
        EXPECT_EQ(c.onProcessor ? 1u : 0u, m_skinned) << id;
        EXPECT_EQ(c.onProcessor ? (u32)D3DFVF_XYZ : (u32)(D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR), m_fvf) << id;
        EXPECT_EQ(c.onProcessor ? 1u : 0u, m_vertices->block->dynamic);
        EXPECT_EQ(c.onProcessor ? nullptr : m_vertices, m_context->vertexCache[id].alloc);
        if (c.onProcessor) {
            // Each vertex by its own group's matrix: scale 1 + g, x moved by 10 g.
            const float        xyz[2][3] = { { 1, 2, 3 }, { -1, 0.5f, 4 } };
            std::vector<float> expected;
            for (u32 v = 0; v < 2; ++v) {
                float s = 1.0f + (float)(c.groups[v] & 0xFF);
                expected.push_back(s * xyz[v][0] + 10.0f * (float)(c.groups[v] & 0xFF));
                expected.push_back(s * xyz[v][1]);
                expected.push_back(s * xyz[v][2]);
            }
            EXPECT_EQ(expected, ReadPositions(m_vertices, 2)) << id;
            ASSERT_TRUE(Geoset(id));
            EXPECT_EQ(2u, m_core.geosetDataCalls[id]) << "skinned again at every draw";
        }
        ++id;
    }
    m_context->info.compatFlags = 0;
    EXPECT_GT(m_core.perf[15], 0u);
}

TEST_F(Dx9BufferFixture, ASetWhoseGroupsPassItsSubmodelsMatricesIsNotDrawnAndLoggedOnce) {
    CTestLogCapture log;
    m_core.matrices.assign(5, Matrix(1.0f, 0, 0, 0));
    m_core.sets[30] = PositionSet({ 1, 2, 3, 4, 5, 6 }, { 5, 0 }, { 0, 1, 0 });
    m_core.sets[31] = PositionSet({ 1, 2, 3, 4, 5, 6 }, { 0, 9 }, { 0, 1, 0 });
    m_core.sets[32] = PositionSet({ 1, 2, 3, 4, 5, 6 }, { 4, 0 }, { 0, 1, 0 });
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(Geoset(30));
        EXPECT_EQ(nullptr, m_vertices);
        EXPECT_FALSE(Geoset(31));
        EXPECT_TRUE(Geoset(32)) << "group 4 is the fifth matrix";
        Dx9BufferFrame(m_context);
    }
    EXPECT_EQ(1, log.Count(L"Geometry set 30 names matrix group 5 but its submodel has 5 matrices"));
    EXPECT_EQ(1, log.Count(L"Geometry set 31 names matrix group 9"));
    EXPECT_EQ(2, log.Count(L"not drawn")) << "one line per set, not per draw";

    // The core hears of the refused set, so that its destruction clears the id for the next set.
    EXPECT_NE(m_core.deviceBits.end(), std::find(m_core.deviceBits.begin(), m_core.deviceBits.end(), 30u));
    Dx9BufferReleaseGeoset(m_context, 30);
    m_core.sets[30] = PositionSet({ 1, 2, 3 }, { 1 }, { 0, 0, 0 });
    EXPECT_TRUE(Geoset(30));
    m_core.sets[30] = PositionSet({ 1, 2, 3 }, { 7 }, { 0, 0, 0 });
    Dx9BufferReleaseGeoset(m_context, 30);
    EXPECT_FALSE(Geoset(30));
    EXPECT_EQ(1, log.Count(L"Geometry set 30 names matrix group 7")) << "a new set of the id logs its own line";
}

//============================================================================
// Dynamic vertex sets
//============================================================================
TEST_F(Dx9BufferFixture, ADynamicSetFillsThisFramesRangesThroughTheCore) {
    m_core.dynasets[9]   = { GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1), 64, 96 };
    m_core.dynasets[11]  = { GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1), 10, 0 };
    m_core.transformed   = 1;
    DdiCmdBatchDraw item = Item(9, 0x1234);
    ASSERT_TRUE(Dx9BufferGetDynaset(m_context, item, &m_skinned, &m_fvf, &m_vertices, &m_indices, &m_vertexCount));
    EXPECT_EQ((u32)(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), m_fvf);
    EXPECT_EQ(1u, m_skinned);
    EXPECT_EQ(64u, m_vertexCount);
    ASSERT_TRUE(m_vertices && m_indices);
    EXPECT_EQ(24u * 64u, m_vertices->used);
    EXPECT_EQ(192u, m_indices->used);
    ASSERT_EQ(1u, m_core.dynasetCalls.size());
    const FakeDynasetCall & call = m_core.dynasetCalls[0];
    EXPECT_EQ(64u, call.vertexCount);
    EXPECT_EQ(96u, call.indexCount);
    EXPECT_EQ(9u, call.id);
    EXPECT_EQ(3u, call.transformId);
    EXPECT_EQ(0x1234u, call.drawFlags);
    EXPECT_EQ(m_core.matrices.data(), call.world);
    EXPECT_TRUE(call.vertexMemory && call.indexMemory);

    DxBufferAlloc * first = m_vertices;
    item                  = Item(11);
    m_core.transformed    = 0;
    ASSERT_TRUE(Dx9BufferGetDynaset(m_context, item, &m_skinned, &m_fvf, &m_vertices, &m_indices, &m_vertexCount));
    EXPECT_EQ(nullptr, m_indices);
    EXPECT_EQ(0u, m_skinned);
    EXPECT_FALSE(m_core.dynasetCalls[1].indexMemory);
    EXPECT_EQ(first->block, m_vertices->block) << "per-frame ranges share a block";
    EXPECT_EQ(first->offset + first->used, m_vertices->offset);

    Dx9BufferFrame(m_context);
    EXPECT_EQ(0u, ListCount(Allocator()->allocs)) << "they live one frame";

    m_core.dynasets[12] = { GR_FVF_POSITION, 0, 0 };
    item                = Item(12);
    EXPECT_FALSE(Dx9BufferGetDynaset(m_context, item, &m_skinned, &m_fvf, &m_vertices, &m_indices, &m_vertexCount));
    EXPECT_EQ(nullptr, m_vertices);
    m_core.dynasets[13] = { 0, 3, 0 };
    item                = Item(13);
    EXPECT_ASSERTION(Dx9BufferGetDynaset(m_context, item, &m_skinned, &m_fvf, &m_vertices, &m_indices, &m_vertexCount),
                     "fvf");
}

//============================================================================
// Triangle sort
//============================================================================
// The order the sort must give, by a plain comparison sort: descending key, then ascending indices.
static std::vector<u16> SortReference (const std::vector<u16> & indices, const std::vector<float> & depths, u32 func) {
    struct Tri {
        float key;
        u16   i[3];
    };
    std::vector<Tri> tris;
    for (size_t t = 0; t + 3 <= indices.size(); t += 3) {
        float a = depths[indices[t]], b = depths[indices[t + 1]], c = depths[indices[t + 2]];
        float key = func == DX_BUFFER_SORT_NEAREST  ? std::min(std::min(a, b), c)
                    : func == DX_BUFFER_SORT_CENTER ? (a + b) + c
                                                    : std::max(std::max(a, b), c);
        tris.push_back({ key, { indices[t], indices[t + 1], indices[t + 2] } });
    }
    std::sort(tris.begin(), tris.end(), [] (const Tri & x, const Tri & y) {
        if (x.key != y.key)
            return x.key > y.key;
        return std::lexicographical_compare(x.i, x.i + 3, y.i, y.i + 3);
    });
    std::vector<u16> out;
    for (const Tri & t : tris)
        out.insert(out.end(), t.i, t.i + 3);
    for (size_t k = out.size(); k < indices.size(); ++k)
        out.push_back(indices[k]);
    return out;
}

TEST(Dx9BufferSort, EqualKeysOrderByTheirIndices) {
    // Both sums are 0 + 1 + 2 or 0 + 1 + 3 with vertex 2 and 3 at the same depth.
    std::vector<float> depths  = { 1, 1, 2, 2 };
    std::vector<u16>   indices = { 0, 1, 3, 0, 1, 2 };
    Dx9BufferSortTriangles(indices.data(), 6, depths.data(), 4, DX_BUFFER_SORT_CENTER);
    EXPECT_EQ((std::vector<u16> { 0, 1, 2, 0, 1, 3 }), indices);

    // Farther first; -0 and +0 are one key.
    depths  = { 0.0f, -0.0f, 5, 1 };
    indices = { 1, 1, 1, 0, 0, 0, 3, 3, 3, 2, 2, 2 };
    Dx9BufferSortTriangles(indices.data(), 12, depths.data(), 4, DX_BUFFER_SORT_FARTHEST);
    EXPECT_EQ((std::vector<u16> { 2, 2, 2, 3, 3, 3, 0, 0, 0, 1, 1, 1 }), indices);
}

TEST(Dx9BufferSort, TheKeyIsTheLeastTheSumOrTheGreatestDepth) {
    // Triangle A spans 0..10, B sits at 4..6: the nearest vertex puts B first, the farthest A.
    std::vector<float> depths = { 0, 5, 10, 4, 5, 6, 0, 0 };
    struct Case {
        u32              bits;
        std::vector<u16> order;
    };
    // The input holds (5, 4, 3) at depths 6, 5, 4 and (2, 1, 0) at 10, 5, 0.
    const Case cases[] = {
        { DX_BUFFER_SORT_NEAREST, { 5, 4, 3, 2, 1, 0 } },
        { DX_BUFFER_SORT_FARTHEST, { 2, 1, 0, 5, 4, 3 } },
        { DX_BUFFER_SORT_CENTER, { 2, 1, 0, 5, 4, 3 } }, // sums 15 and 15: the first index decides
        { DX_BUFFER_SORT_NEAREST | DX_BUFFER_SORT_FARTHEST, { 5, 4, 3, 2, 1, 0 } },
        { DX_BUFFER_SORT_CENTER | DX_BUFFER_SORT_FARTHEST | 0x1, { 2, 1, 0, 5, 4, 3 } },
    };
    for (const Case & c : cases) {
        std::vector<u16> indices = { 5, 4, 3, 2, 1, 0 };
        Dx9BufferSortTriangles(indices.data(), 6, depths.data(), 8, c.bits);
        EXPECT_EQ(c.order, indices) << std::hex << c.bits;
    }
    std::vector<u16> indices = { 0, 1, 2, 3, 4, 5 };
    EXPECT_ASSERTION(Dx9BufferSortTriangles(indices.data(), 6, depths.data(), 8, 0x10000), "func");
}

TEST(Dx9BufferSort, RandomSetsMatchAPlainSortAndKeepTheirTrailingIndices) {
    std::mt19937 random(23);
    const u32    funcs[] = { DX_BUFFER_SORT_NEAREST, DX_BUFFER_SORT_CENTER, DX_BUFFER_SORT_FARTHEST };
    for (u32 round = 0; round < 60; ++round) {
        u32                vertexCount = 1 + random() % 40;
        u32                indexCount  = random() % 400;
        std::vector<float> depths(vertexCount);
        // Few distinct depths make many equal keys.
        for (float & d : depths)
            d = (float)(int)(random() % 7) - 3.0f;
        std::vector<u16> indices(indexCount);
        for (u16 & i : indices)
            i = (u16)(random() % vertexCount);
        u32              func     = funcs[round % 3];
        std::vector<u16> expected = indexCount < 6 ? indices : SortReference(indices, depths, func);
        Dx9BufferSortTriangles(indices.data(), indexCount, depths.data(), vertexCount, func);
        EXPECT_EQ(expected, indices) << "round " << round;
    }
}

TEST_F(Dx9BufferFixture, SortedUploadsOrderTrianglesByTheCamerasDepthPlane) {
    // Depth along z; the triangles' centres lie at 1, 3 and 2.
    m_core.sets[40] = PositionSet({ 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 2, 0, 0, 2, 0, 0, 2 },
                                  {}, { 0, 1, 2, 3, 4, 5, 6, 7, 8 });
    m_core.planes   = { 0, 0, 1, 0 };
    ASSERT_TRUE(Geoset(40, 0, DX_BUFFER_SORT_CENTER));
    const u16 * data = (const u16 *)DxBufferLock(m_indices);
    ASSERT_NE(nullptr, data);
    std::vector<u16> sorted(data, data + 9);
    DxBufferUnlock(m_indices);
    EXPECT_EQ((std::vector<u16> { 3, 4, 5, 6, 7, 8, 0, 1, 2 }), sorted);
}

//============================================================================
// Vertex formats and declarations
//============================================================================
TEST(Dx9BufferFvf, CoreFormatsMapToDirect3DFormats) {
    struct Case {
        u32 grFvf, d3dFvf;
    };
    const Case cases[] = {
        { 0x1, D3DFVF_XYZ },
        { 0x3, 0x8006 },
        { 0x7, 0x8006 | D3DFVF_NORMAL },
        { 0x105, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 },
        { 0x109, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 },
        { 0x335, D3DFVF_XYZ | D3DFVF_NORMAL | 0x10000 | 0x20000 | D3DFVF_TEX2 },
        { 0x743, 0x8006 | 0x40000 | D3DFVF_TEX3 },
        { 0x8001, D3DFVF_XYZ | D3DFVF_TEX8 }, // sets up to the highest bit
        { 0x0401, D3DFVF_XYZ | D3DFVF_TEX3 },
        { 0x0, 0x0 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.d3dFvf, Dx9FvfFromGrFvf(c.grFvf)) << std::hex << c.grFvf;
    EXPECT_ASSERTION(Dx9FvfFromGrFvf(0x45), "!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
    EXPECT_ASSERTION(Dx9FvfFromGrFvf(0x81), "currFlag");
    EXPECT_ASSERTION(Dx9FvfFromGrFvf(0x2), "currFlag");
    EXPECT_ASSERTION(Dx9FvfFromGrFvf(0x10001), "currFlag");
}

TEST_F(Dx9BufferFixture, OneDeclarationIsMadePerFormatAndPlainFormatsNeedNone) {
    const u32 frame = D3DFVF_XYZ | D3DFVF_TANGENT_FRAME | D3DFVF_TEX1;
    const u32 loose = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT | D3DFVF_TEX2;
    m_proxy->calls.clear();
    EXPECT_TRUE(Dx9FvfSetDeclaration(m_context, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(1u, m_proxy->Count("SetFVF"));
    EXPECT_EQ(0u, m_proxy->Count("CreateVertexDeclaration"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Dx9FvfSetDeclaration(m_context, frame));
        EXPECT_TRUE(Dx9FvfSetDeclaration(m_context, loose));
    }
    EXPECT_EQ(2u, m_proxy->Count("CreateVertexDeclaration"));
    EXPECT_EQ(6u, m_proxy->Count("SetVertexDeclaration"));
    EXPECT_ASSERTION(Dx9FvfSetDeclaration(m_context, frame | D3DFVF_NORMAL),
                     "!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT))");
}

TEST_F(Dx9BufferFixture, ARefusedDeclarationIsReportedAndSetsNothing) {
    CTestLogCapture log;
    const u32       fvf = D3DFVF_XYZ | D3DFVF_TANGENT | D3DFVF_TEX1;
    m_proxy->Inject("CreateVertexDeclaration", E_FAIL, 1);
    m_proxy->calls.clear();
    EXPECT_FALSE(Dx9FvfSetDeclaration(m_context, fvf));
    EXPECT_EQ(0u, m_proxy->Count("SetVertexDeclaration"));
    EXPECT_EQ(0u, m_proxy->Count("SetFVF"));
    EXPECT_EQ(1, log.Count(L"Vertex declaration of format 0x10102 could not be made"));
    EXPECT_TRUE(Dx9FvfSetDeclaration(m_context, fvf)) << "tried again next time";
    EXPECT_EQ(2u, m_proxy->Count("CreateVertexDeclaration"));
    EXPECT_EQ(1u, m_proxy->Count("SetVertexDeclaration"));
}

// The declaration must read the bytes where the vertex converters write them.
TEST_F(Dx9BufferFixture, DeclarationsFollowTheConvertedVertexLayout) {
    struct Element {
        WORD offset;
        BYTE type, usage, usageIndex;
    };
    struct Case {
        u32                  grFvf;
        std::vector<Element> elements;
    };
    const Case cases[] = {
        { GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TANGENT | GR_FVF_BITANGENT |
              GR_FVF_TEXCOORDS(2),
          { { 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0 },
            { 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0 },
            { 16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0 },
            { 28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0 },
            { 32, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0 },
            { 44, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0 },
            { 56, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0 },
            { 64, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1 } } },
        { GR_FVF_POSITION | GR_FVF_TANGENT_FRAME | GR_FVF_TEXCOORDS(1),
          { { 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0 },
            { 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0 },
            { 16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0 },
            { 20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BINORMAL, 0 },
            { 24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0 } } },
    };
    for (const Case & c : cases) {
        ASSERT_TRUE(Dx9FvfSetDeclaration(m_context, Dx9FvfFromGrFvf(c.grFvf)));
        IDirect3DVertexDeclaration9 * decl = nullptr;
        ASSERT_EQ(D3D_OK, m_dev.Device()->GetVertexDeclaration(&decl));
        ASSERT_NE(nullptr, decl);
        D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1];
        UINT              count = MAXD3DDECLLENGTH + 1;
        ASSERT_EQ(D3D_OK, decl->GetDeclaration(elements, &count));
        decl->Release();
        ASSERT_EQ(c.elements.size() + 1, count) << std::hex << c.grFvf;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(0, elements[i].Stream);
            EXPECT_EQ(c.elements[i].offset, elements[i].Offset) << i;
            EXPECT_EQ(c.elements[i].type, elements[i].Type) << i;
            EXPECT_EQ(c.elements[i].usage, elements[i].Usage) << i;
            EXPECT_EQ(c.elements[i].usageIndex, elements[i].UsageIndex) << i;
        }
        EXPECT_EQ(GrFvfGetVertexSize(c.grFvf), (u32)(c.elements.back().offset + 8));
    }
}

//============================================================================
// Drawing what was uploaded
//============================================================================
// Writes one vertex of the format: position, then a unit normal, the diffuse colour, a unit tangent and
// bitangent as each is present (the converters' order), then zero texture coordinates.
static void PutVertex (std::vector<u8> & out, u32 fvf, float x, float y, u32 color) {
    auto        put = [&out] (const void * p, size_t n) { out.insert(out.end(), (const u8 *)p, (const u8 *)p + n); };
    const float position[3] = { x, y, 0.5f }, normal[3] = { 0, 0, -1 }, tangent[3] = { 1, 0, 0 };
    const float bitangent[3] = { 0, 1, 0 }, uv[2] = { 0, 0 };
    put(position, 12);
    if (fvf & GR_FVF_NORMAL)
        put(normal, 12);
    if (fvf & GR_FVF_DIFFUSE)
        put(&color, 4);
    if (fvf & GR_FVF_TANGENT)
        put(tangent, 12);
    if (fvf & GR_FVF_BITANGENT)
        put(bitangent, 12);
    for (u32 set = 0; set < GR_FVF_TEXCOORD_COUNT(fvf); ++set)
        put(uv, 8);
}

// A quad over the whole target in one colour, uploaded and bound by the module and drawn by the fixed
// pipeline: the centre pixel shows whether the declaration found the colour where the buffer holds it.
TEST_F(Dx9BufferFixture, UploadedGeometryDrawsWithItsOwnColour) {
    const u32 formats[] = {
        GR_FVF_POSITION | GR_FVF_DIFFUSE,
        GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),
        GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TANGENT | GR_FVF_BITANGENT | GR_FVF_TEXCOORDS(1),
    };
    const u32          colors[] = { 0xFFFF0000, 0xFF00FF00, 0xFF2040C0 };
    IDirect3DDevice9 * device   = m_dev.Device();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    for (u32 i = 0; i < 3; ++i) {
        const u32 id = 60 + i;
        FakeSet   set;
        set.fvf = formats[i];
        // A first vertex that no index names moves the quad off the start of its range.
        PutVertex(set.vertices, set.fvf, 0, 0, 0xFFFFFFFF);
        const float corners[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
        for (const auto & c : corners)
            PutVertex(set.vertices, set.fvf, c[0], c[1], colors[i]);
        set.vertexCount     = 5;
        set.usedVertexCount = 5;
        set.indices         = { 1, 2, 3, 1, 3, 4 };
        m_core.sets[id]     = set;
        ASSERT_TRUE(Geoset(id)) << i;
        ASSERT_TRUE(Dx9FvfSetDeclaration(m_context, m_fvf)) << i;
        Dx9BufferSetVertices(m_context, &m_context->draw, m_vertices);
        Dx9BufferSetIndices(m_context, &m_context->draw, m_indices);
        u32 vertexFirst, vertexCount, indexFirst, indexCount;
        Dx9BufferGetRange(m_vertices, &vertexFirst, &vertexCount);
        Dx9BufferGetRange(m_indices, &indexFirst, &indexCount);
        ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        ASSERT_EQ(D3D_OK, device->BeginScene());
        EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (INT)vertexFirst, 0, m_vertexCount,
                                                       indexFirst, indexCount / 3));
        device->EndScene();
        IDirect3DSurface9 * back = nullptr;
        ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        D3DLOCKED_RECT lr = {};
        ASSERT_EQ(D3D_OK, back->LockRect(&lr, nullptr, D3DLOCK_READONLY));
        u32 pixel = *(const u32 *)((const u8 *)lr.pBits + 32 * lr.Pitch + 32 * 4) & 0xFFFFFF;
        back->UnlockRect();
        back->Release();
        for (u32 shift = 0; shift < 24; shift += 8) {
            int got = (int)((pixel >> shift) & 0xFF), want = (int)((colors[i] >> shift) & 0xFF);
            EXPECT_LE(abs(got - want), 1) << "format " << std::hex << formats[i] << " pixel " << pixel;
        }
    }
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
}

} // namespace Dx9BufferTest
