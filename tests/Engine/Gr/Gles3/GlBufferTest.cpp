// GlBufferTest: the OpenGL ES 3 buffer allocator on the stand-in: shared and dedicated blocks, alignment,
// per-frame reuse, eviction, aging, uploads and the vertex array objects.
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlDdi.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <algorithm>
#include <array>
#include <string.h>
#include <string>
#include <vector>

namespace GlBufferTestNs {

// A device on the stand-in, so that buffers are real GL objects, with one geometry set's array bound.
class GlBufferCore : public ::testing::Test {
protected:
    HGrDevice           device    = nullptr;
    GlContext *         context   = nullptr;
    GlBufferAllocator * allocator = nullptr;

    void SetUp () override {
        GlTestDeviceOpen(&device, &context, 64, 48);
        if (HasFatalFailure())
            return;
        GlBufferBindArray(context, false, 1);
        allocator = context->bufferAllocator;
        ASSERT_NE(allocator, nullptr);
    }
    void TearDown () override {
        GlTestStandInSet(0);
        GlTestDeviceClose(&device);
    }

    GlBufferAlloc * Vertices (u32 stride, u32 count, bool dynamic = false) {
        return GlBufferAllocate(allocator, context, GL_BUFFER_VERTEX, stride, count, dynamic);
    }
    static bool Listed (const TListBase & list, const void * block) {
        for (void * node = list.Head(); node; node = list.Next(node))
            if (node == block)
                return true;
        return false;
    }
};

// Below two thirds of 0x40000 computed in integers (174,762) shares a 256 KiB block; from there on the block
// is the allocation's own, of exactly its size, with its high-water mark left at 0.
struct GlBufferClassCase {
    EGlBufferKind kind;
    u32           stride;
    u32           count;
    bool          shared;
};

TEST_F(GlBufferCore, SharedBelowTwoThirdsOfTheBlockDedicatedFromThere) {
    const GlBufferClassCase cases[] = {
        { GL_BUFFER_VERTEX, 1, 174761, true }, { GL_BUFFER_VERTEX, 1, 174762, false },
        { GL_BUFFER_INDEX, 2, 87380, true },   { GL_BUFFER_INDEX, 2, 87381, false },
        { GL_BUFFER_VERTEX, 28, 6241, true },  { GL_BUFFER_VERTEX, 28, 6242, false },
    };
    for (const GlBufferClassCase & c : cases) {
        SCOPED_TRACE(testing::Message() << c.stride << " x " << c.count);
        GlBufferAlloc * alloc = GlBufferAllocate(allocator, context, c.kind, c.stride, c.count, false);
        ASSERT_NE(alloc, nullptr);
        GlBufferBlock * block = GlBufferBlockOf(alloc);
        ASSERT_NE(block, nullptr);
        const u32 bytes = c.stride * c.count;
        EXPECT_EQ(alloc->used, bytes);
        EXPECT_EQ(alloc->offset, 0u);
        EXPECT_EQ(alloc->size, bytes);
        EXPECT_EQ(alloc->guardValue, 0xBFFBB0F0u);
        EXPECT_EQ(block->target, c.kind == GL_BUFFER_VERTEX ? 0x8892u : 0x8893u);
        EXPECT_NE(block->name, 0u);
        EXPECT_EQ(block->capacity, c.shared ? 0x40000u : bytes);
        EXPECT_EQ(block->used, bytes);
        EXPECT_EQ(block->inUse, bytes);
        EXPECT_EQ(Listed(allocator->shared[c.kind], block), c.shared);
        EXPECT_EQ(Listed(allocator->dedicated[c.kind], block), !c.shared);
        EXPECT_TRUE(Listed(allocator->blocks, block));
        // Separate blocks for every case: the next shared one must not fit into this one's room.
        GlBufferRelease(allocator, alloc);
        GlBufferFrame(context);
    }
}

TEST_F(GlBufferCore, StrideAlignsTheOffsetInASharedBlock) {
    GlBufferAlloc * first = Vertices(4, 25); // 100 bytes
    ASSERT_NE(first, nullptr);
    GlBufferAlloc * second = Vertices(28, 3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->block, first->block);
    // 100 rounded up to a multiple of 28 is 112: a pad of 12 that the allocation reserves with its bytes.
    EXPECT_EQ(second->offset, 112u);
    EXPECT_EQ(second->size, 84u + 12u);
    EXPECT_EQ(first->block->used, 196u);
    EXPECT_EQ(first->block->inUse, 196u);
    u32 start = 0, count = 0;
    GlBufferAllocGetRange(second, &start, &count);
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(count, 3u);
    // Already aligned: no pad.
    GlBufferAlloc * third = Vertices(28, 1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->offset, 196u);
    EXPECT_EQ(third->size, 28u);
}

TEST_F(GlBufferCore, DynamicAndStaticNeverShareABlock) {
    GlBufferAlloc * stat = Vertices(4, 10);
    GlBufferAlloc * dyn  = Vertices(4, 10, true);
    ASSERT_NE(stat, nullptr);
    ASSERT_NE(dyn, nullptr);
    EXPECT_NE(stat->block, dyn->block);
    EXPECT_EQ(dyn->block->dynamic, 1u);
    EXPECT_EQ(stat->block->dynamic, 0u);
    EXPECT_EQ(dyn->offset, 0u);
}

TEST_F(GlBufferCore, AFullBlockGetsANewOneFirstInTheSharedList) {
    GlBufferAlloc * a = Vertices(1, 150000);
    GlBufferAlloc * b = Vertices(1, 150000); // 300,000 > 0x40000: no room left in the first block
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->block, b->block);
    EXPECT_EQ(b->offset, 0u);
    EXPECT_EQ(allocator->shared[GL_BUFFER_VERTEX].Head(), b->block);
    // A small one still fits the first block and is placed after a's bytes.
    GlBufferAlloc * c = Vertices(1, 100000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->block, b->block);
    EXPECT_EQ(c->offset, 150000u);
}

TEST_F(GlBufferCore, DynamicAllocationIsFreedAtFrameEndAndItsBlockReusedFromZero) {
    GlBufferAlloc * a = Vertices(16, 10, true);
    ASSERT_NE(a, nullptr);
    GlBufferBlock * block = GlBufferBlockOf(a);
    GlBufferAlloc * b     = Vertices(16, 10, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->offset, 160u);
    EXPECT_TRUE(Listed(allocator->release, a));
    EXPECT_TRUE(Listed(allocator->release, b));
    const u32 frame = allocator->frame;
    GlBufferFrame(context);
    EXPECT_EQ(allocator->frame, frame + 1);
    EXPECT_TRUE(allocator->release.Empty());
    EXPECT_TRUE(allocator->allocs.Empty());
    EXPECT_EQ(block->used, 0u);
    EXPECT_EQ(block->inUse, 0u);
    GlBufferAlloc * next = Vertices(16, 10, true);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->block, block);
    EXPECT_EQ(next->offset, 0u);
}

// A static shared block is evicted at frame end when more than 3/4 of it was handed out and less than 1/4
// is still live; evicted allocations keep their records but lose the block.
struct GlBufferEvictCase {
    u32  used;
    u32  live;
    bool evicted;
};

TEST_F(GlBufferCore, MostlyDeadStaticBlockIsEvicted) {
    const GlBufferEvictCase cases[] = {
        { 200000, 60000, true },  { 196608, 60000, false }, // exactly 3/4 used
        { 196612, 65532, true },  { 200000, 65536, false }, // exactly 1/4 live
        { 100000, 10000, false },
    };
    for (const GlBufferEvictCase & c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " used, " << c.live << " live");
        GlBufferAlloc * dead = Vertices(4, (c.used - c.live) / 4);
        GlBufferAlloc * kept = Vertices(4, c.live / 4);
        ASSERT_NE(dead, nullptr);
        ASSERT_NE(kept, nullptr);
        GlBufferBlock * block = GlBufferBlockOf(kept);
        ASSERT_EQ(dead->block, block);
        ASSERT_EQ(block->used, c.used);
        GlBufferRelease(allocator, dead);
        GlBufferFrame(context);
        EXPECT_EQ(block->inUse, c.evicted ? 0u : c.live);
        EXPECT_EQ(block->used, c.evicted ? 0u : c.used);
        EXPECT_EQ(kept->block, c.evicted ? nullptr : block);
        EXPECT_EQ(kept->guardValue, 0xBFFBB0F0u);
        EXPECT_EQ(block->memory == nullptr, c.evicted);
        // Every case starts on a fresh allocator.
        GlBufferReleaseAll(context);
        GlBufferBindArray(context, false, 1);
        allocator = context->bufferAllocator;
    }
}

TEST_F(GlBufferCore, BlockNotBoundFor601FramesIsDestroyed) {
    GlBufferAlloc * idle  = Vertices(4, 100);
    GlBufferAlloc * other = GlBufferAllocate(allocator, context, GL_BUFFER_INDEX, 2, 100, false);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(other, nullptr);
    GlBufferBlock * otherBlock = GlBufferBlockOf(other);
    // Made, so counted as bound, in frame 1. At the end of frame 601 it has been idle for 600 frames
    // (2 to 601) and stays; at the end of frame 602 the idle frames are 601 and it goes.
    ASSERT_EQ(allocator->frame, 1u);
    for (int i = 0; i < 601; ++i) {
        GlBufferAllocTouch(allocator, other);
        GlBufferFrame(context);
    }
    ASSERT_NE(idle->block, nullptr);
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlBufferAllocTouch(allocator, other);
    GlBufferFrame(context);
    std::vector<std::string> lines = GlTestStandInTake();
    EXPECT_EQ(idle->block, nullptr);
    EXPECT_EQ(other->block, otherBlock);
    EXPECT_EQ(allocator->blocks.Head(), otherBlock);
    bool deleted = false;
    for (const std::string & line : lines)
        deleted |= line.rfind("glDeleteBuffers(", 0) == 0;
    EXPECT_TRUE(deleted);
}

TEST_F(GlBufferCore, FrameNumberWrapsPastZero) {
    allocator->frame = 0xFFFFFFFF;
    GlBufferFrame(context);
    EXPECT_EQ(allocator->frame, 1u);
}

TEST_F(GlBufferCore, TouchMovesTheBlockToTheEndOfTheBlockList) {
    GlBufferAlloc * a = Vertices(4, 10);
    GlBufferAlloc * b = GlBufferAllocate(allocator, context, GL_BUFFER_INDEX, 2, 10, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(allocator->blocks.Tail(), b->block);
    allocator->frame = 5;
    GlBufferAllocTouch(allocator, a);
    EXPECT_EQ(allocator->blocks.Tail(), a->block);
    EXPECT_EQ(a->block->lastUsedFrame, 5u);
}

TEST_F(GlBufferCore, ReleasingTheAllocationThatFillsItsBlockDestroysTheBlock) {
    GlBufferAlloc * big = Vertices(1, 200000);
    ASSERT_NE(big, nullptr);
    GlBufferBlock * block = GlBufferBlockOf(big);
    EXPECT_TRUE(Listed(allocator->dedicated[GL_BUFFER_VERTEX], block));
    GlBufferRelease(allocator, big);
    GlBufferFrame(context);
    EXPECT_TRUE(allocator->blocks.Empty());
    EXPECT_TRUE(allocator->dedicated[GL_BUFFER_VERTEX].Empty());
    EXPECT_TRUE(allocator->allocs.Empty());
}

// Uploads send the allocation's own bytes; a static block that one allocation fills gives up its client copy.
TEST_F(GlBufferCore, UploadSendsTheRangeAndDropsTheCopyOfAFilledStaticBlock) {
    GlBufferAlloc * small = Vertices(4, 10);
    GlBufferAlloc * big   = Vertices(2, 100000);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    memset(GlBufferAllocWritePointer(small), 0x5A, 40);
    memset(GlBufferAllocWritePointer(big), 0xA5, 200000);
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlBufferAllocUpload(allocator, small);
    GlBufferAllocUpload(allocator, big);
    std::vector<std::string> lines = GlTestStandInTake();
    std::vector<std::string> sent;
    for (const std::string & line : lines)
        if (line.rfind("glBufferSubData(", 0) == 0)
            sent.push_back(line.substr(0, line.rfind(',')));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "glBufferSubData(0x8892, 0, 40");
    EXPECT_EQ(sent[1], "glBufferSubData(0x8892, 0, 200000");
    EXPECT_NE(GlBufferBlockOf(small)->memory, nullptr);
    EXPECT_EQ(GlBufferBlockOf(big)->memory, nullptr);
    // Writing again makes a new copy.
    EXPECT_NE(GlBufferAllocWritePointer(big), nullptr);
    EXPECT_NE(GlBufferBlockOf(big)->memory, nullptr);
}

TEST_F(GlBufferCore, BindPointsTheArrayAtTheAllocationsOnce) {
    GlBufferAlloc * vb = Vertices(12, 4);
    GlBufferAlloc * ib = GlBufferAllocate(allocator, context, GL_BUFFER_INDEX, 2, 6, false);
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    vb->fvf = GR_FVF_POSITION;
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlBufferBind(context, false, 1, vb, ib);
    std::vector<std::string> first = GlTestStandInTake();
    GlBufferBind(context, false, 1, vb, ib);
    std::vector<std::string> second = GlTestStandInTake();
    char                     vertexBind[64], indexBind[64];
    snprintf(vertexBind, sizeof(vertexBind), "glBindBuffer(0x8892, 0x%x)", GlBufferBlockOf(vb)->name);
    snprintf(indexBind, sizeof(indexBind), "glBindBuffer(0x8893, 0x%x)", GlBufferBlockOf(ib)->name);
    auto has = [] (const std::vector<std::string> & lines, const char * text) {
        for (const std::string & line : lines)
            if (line == text)
                return true;
        return false;
    };
    EXPECT_TRUE(has(first, vertexBind));
    EXPECT_TRUE(has(first, indexBind));
    EXPECT_FALSE(has(second, vertexBind));
    EXPECT_FALSE(has(second, indexBind));
    EXPECT_EQ(context->geosetArrays[1].vertexAlloc, vb);
    EXPECT_EQ(context->geosetArrays[1].indexAlloc, ib);
}

// Broken records, made by hand: the guard and the divisibility of offset and used by the stride.
struct GlBufferRangeCase {
    u32          guard;
    u32          offset;
    u32          used;
    const char * text;
};

TEST(GlBufferRange, BrokenAllocationsAreFatal) {
    const GlBufferRangeCase cases[] = {
        { 0xDEADBEEF, 0, 12, "alloc->guardValue == BUFFER_GUARD_VALUE" },
        { 0xBFFBB0F0, 6, 12, "(alloc->offset % alloc->stride) == 0" },
        { 0xBFFBB0F0, 12, 13, "(alloc->used % alloc->stride) == 0" },
    };
    for (const GlBufferRangeCase & c : cases) {
        GlBufferAlloc alloc = {};
        alloc.guardValue    = c.guard;
        alloc.offset        = c.offset;
        alloc.used          = c.used;
        alloc.stride        = 4;
        u32 first = 0, count = 0;
        EXPECT_ASSERTION(GlBufferAllocGetRange(&alloc, &first, &count), c.text);
    }
}

TEST_F(GlBufferCore, ReleaseAllDropsAllocatorAndArrays) {
    GlBufferBindArray(context, true, 3);
    ASSERT_NE(Vertices(4, 4), nullptr);
    EXPECT_EQ(context->dynasetArrays.Count(), 4u);
    EXPECT_EQ(context->dynasetArrays[0].array, 0u);
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlBufferReleaseAll(context);
    std::vector<std::string> lines  = GlTestStandInTake();
    size_t                   arrays = 0;
    for (const std::string & line : lines)
        arrays += line.rfind("glDeleteVertexArrays(", 0) == 0;
    EXPECT_EQ(arrays, 2u);
    EXPECT_EQ(context->bufferAllocator, nullptr);
    EXPECT_EQ(context->bufferActiveArray, 0u);
    EXPECT_EQ(context->geosetArrays.Count(), 0u);
    EXPECT_EQ(context->dynasetArrays.Count(), 0u);
}

// A geometry set served by stand-in upcalls: position and group word per vertex, one triangle.
struct GlBufferSetVertex {
    float position[3];
    u32   group;
};
struct GlBufferFakeSet {
    std::vector<GlBufferSetVertex> vertices;
    u16                            indices[3] = { 0, 1, 2 };
    u32                            dataCalls  = 0;
    u32                            indexCalls = 0;
    u32                            markedId   = 0;
    u32                            marks      = 0;
    u32                            counter    = 0;
    u32                            counted    = 0;
};
static GlBufferFakeSet s_glBufferSet;
static GrMatrix        s_glBufferWorld[GR_FVF_PALETTE_ANY];

static void GlBufferFakeIndexData (u32, u32 * indexCount, const u16 ** indices, u32 * usedVertexCount) {
    ++s_glBufferSet.indexCalls;
    *indexCount      = 3;
    *indices         = s_glBufferSet.indices;
    *usedVertexCount = (u32)s_glBufferSet.vertices.size();
}
static void GlBufferFakeData (u32, u32 * vertexCount, const void ** vertices, u32 * vertexFvf) {
    ++s_glBufferSet.dataCalls;
    *vertexCount = (u32)s_glBufferSet.vertices.size();
    *vertices    = s_glBufferSet.vertices.data();
    *vertexFvf   = GR_FVF_POSITION | GR_FVF_GROUP;
}
static void GlBufferFakeMark (u32, u32 type, u32 id) {
    if (type == DDI_ID_GEOSET) {
        ++s_glBufferSet.marks;
        s_glBufferSet.markedId = id;
    }
}
static void GlBufferFakeCount (u32 counter, u32 amount) {
    s_glBufferSet.counter = counter;
    s_glBufferSet.counted += amount;
}
static void GlBufferFakeTransform (u32, u32, const GrMatrix ** out) {
    // Translation by (10, 0, 0) for every group, so that a converted position tells it was transformed.
    for (GrMatrix & m : s_glBufferWorld) {
        memset(&m, 0, sizeof(m));
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
        m.m[0][3]                         = 10.0f; // flags 0: a pure translation
    }
    *out = s_glBufferWorld;
}

static const float * GlBufferFakeTransforms4x4 (u32, u32, u32 * count, const float ** out) {
    *count = GR_FVF_PALETTE_ANY;
    *out   = nullptr;
    return nullptr;
}

class GlBufferGeoset : public GlBufferCore {
protected:
    GrUpcallTable table;

    void SetUp () override {
        GlBufferCore::SetUp();
        if (HasFatalFailure())
            return;
        s_glBufferSet                                      = GlBufferFakeSet();
        table                                              = *context->upcalls;
        table.entry[GR_UPCALL_GET_GEOSET_INDEX_DATA]       = (GrUpcall)(void *)GlBufferFakeIndexData;
        table.entry[GR_UPCALL_GET_GEOSET_DATA]             = (GrUpcall)(void *)GlBufferFakeData;
        table.entry[GR_UPCALL_ID_SET_DEVICE_BIT]           = (GrUpcall)(void *)GlBufferFakeMark;
        table.entry[GR_UPCALL_PERF_ADD_COUNT]              = (GrUpcall)(void *)GlBufferFakeCount;
        table.entry[GR_UPCALL_GET_SUBMODEL_TRANSFORM]      = (GrUpcall)(void *)GlBufferFakeTransform;
        table.entry[GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4] = (GrUpcall)(void *)GlBufferFakeTransforms4x4;
        saved                                              = context->upcalls;
        context->upcalls                                   = &table;
    }
    void TearDown () override {
        if (context)
            context->upcalls = saved;
        GlBufferCore::TearDown();
    }
    void Prepare (GlBufferItem * out, u32 flags = 0) {
        DdiCmdBatchDraw item = {};
        item.geosetId        = 7;
        item.materialFlags   = flags;
        GlBufferPrepareGeoset(context, 0, item, out);
    }
    const GrUpcallTable * saved = nullptr;
};

// Skinned on the processor when any vertex names a group at or past the 67 bones, wherever it stands.
struct GlBufferSkinCase {
    u32  groups[3];
    bool dynamicVertices;
};

TEST_F(GlBufferGeoset, SkinningIsDecidedByTheHighestGroupOfAllVertices) {
    const GlBufferSkinCase cases[] = {
        { { 0, 0, 67 }, true },
        { { 67, 0, 0 }, true }, // the last vertex alone would say 0
        { { 66, 1, 0 }, false },
        { { 0, 0, 0 }, false },
    };
    for (const GlBufferSkinCase & c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups[0] << ", " << c.groups[1] << ", " << c.groups[2]);
        s_glBufferSet.vertices.clear();
        for (u32 v = 0; v < 3; ++v)
            s_glBufferSet.vertices.push_back({ { (float)v, 2.0f, 3.0f }, c.groups[v] });
        s_glBufferSet.counted = 0;
        GlBufferItem out;
        Prepare(&out);
        ASSERT_NE(out.vertexAlloc, nullptr);
        GlGeosetArray & entry = context->geosetArrays[7];
        EXPECT_EQ(out.dynamicVertices, c.dynamicVertices ? 1u : 0u);
        EXPECT_EQ(out.fvf, c.dynamicVertices ? (u32)GR_FVF_POSITION : (u32)(GR_FVF_POSITION | GR_FVF_GROUP));
        EXPECT_EQ(out.vertexAlloc->stride, c.dynamicVertices ? 12u : 16u);
        EXPECT_EQ(entry.cachedVertex, c.dynamicVertices ? nullptr : out.vertexAlloc);
        EXPECT_EQ(out.vertexAlloc->block->dynamic, c.dynamicVertices ? 1u : 0u);
        EXPECT_EQ(s_glBufferSet.counter, c.dynamicVertices ? 15u : 14u);
        EXPECT_EQ(s_glBufferSet.counted, 3u);
        ASSERT_NE(GlBufferBlockOf(out.vertexAlloc)->memory, nullptr);
        const float * first = (const float *)(GlBufferBlockOf(out.vertexAlloc)->memory + out.vertexAlloc->offset);
        EXPECT_EQ(first[0], c.dynamicVertices ? 10.0f : 0.0f);
        GlBufferReleaseGeoset(context, 7);
        GlBufferFrame(context);
    }
}

TEST_F(GlBufferGeoset, CachedSetIsReusedAndMarkedForItsDestruction) {
    for (u32 v = 0; v < 3; ++v)
        s_glBufferSet.vertices.push_back({ { 1.0f, 2.0f, 3.0f }, 0 });
    GlBufferItem first, second;
    Prepare(&first);
    ASSERT_NE(first.vertexAlloc, nullptr);
    ASSERT_NE(first.indexAlloc, nullptr);
    EXPECT_EQ(first.indexCount, 3u);
    EXPECT_EQ(s_glBufferSet.markedId, 7u);
    EXPECT_GE(s_glBufferSet.marks, 1u);
    GlBufferFrame(context);
    Prepare(&second);
    EXPECT_EQ(s_glBufferSet.dataCalls, 1u);
    EXPECT_EQ(s_glBufferSet.indexCalls, 1u);
    EXPECT_EQ(second.vertexAlloc, first.vertexAlloc);
    EXPECT_EQ(second.indexAlloc, first.indexAlloc);
    EXPECT_EQ(second.indexCount, 3u);
    EXPECT_EQ(second.fvf, first.fvf);
    // Destroyed: the next draw reads and uploads again.
    GlBufferReleaseGeoset(context, 7);
    EXPECT_EQ(context->geosetArrays[7].cachedVertex, nullptr);
    EXPECT_EQ(context->geosetArrays[7].cachedIndex, nullptr);
    GlBufferFrame(context);
    Prepare(&second);
    EXPECT_EQ(s_glBufferSet.dataCalls, 2u);
    EXPECT_EQ(s_glBufferSet.indexCalls, 2u);
}

TEST_F(GlBufferGeoset, EvictedSetUploadsAgainWhenNextDrawn) {
    for (u32 v = 0; v < 3; ++v)
        s_glBufferSet.vertices.push_back({ { 1.0f, 2.0f, 3.0f }, 0 });
    GlBufferItem first, second;
    Prepare(&first);
    ASSERT_NE(first.vertexAlloc, nullptr);
    GlBufferBlock * block = GlBufferBlockOf(first.vertexAlloc);
    // Fill the set's block past 3/4 with bytes that die this frame: 48 live bytes stay, far under 1/4.
    GlBufferAlloc * dead[2];
    for (GlBufferAlloc *& d : dead) {
        d = Vertices(16, 6250);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->block, block);
        GlBufferRelease(allocator, d);
    }
    GlBufferFrame(context);
    EXPECT_EQ(first.vertexAlloc->block, nullptr);
    Prepare(&second);
    EXPECT_EQ(s_glBufferSet.dataCalls, 2u);
    ASSERT_NE(second.vertexAlloc, nullptr);
    EXPECT_NE(second.vertexAlloc->block, nullptr);
    EXPECT_EQ(context->geosetArrays[7].cachedVertex, second.vertexAlloc);
    // The index list was not evicted: it stays cached.
    EXPECT_EQ(second.indexAlloc, first.indexAlloc);
}

TEST_F(GlBufferGeoset, SortedSetKeepsNoIndexCache) {
    for (u32 v = 0; v < 3; ++v)
        s_glBufferSet.vertices.push_back({ { 1.0f, 2.0f, 3.0f }, 0 });
    GlBufferItem out;
    Prepare(&out, 0x40000);
    ASSERT_NE(out.indexAlloc, nullptr);
    EXPECT_EQ(out.indexAlloc->block->dynamic, 1u);
    EXPECT_EQ(context->geosetArrays[7].cachedIndex, nullptr);
    EXPECT_NE(context->geosetArrays[7].cachedVertex, nullptr);
}

// A dynamic vertex set of four 16-byte vertices and six indices, filled with recognisable bytes.
static u32 GlBufferDynValue (u32) {
    return GR_FVF_POSITION | GR_FVF_DIFFUSE;
}
static u32 GlBufferDynIndexCount (u32) {
    return 6;
}
static u32 GlBufferDynVertexCount (u32) {
    return 4;
}
static void GlBufferDynData (u32 vertexCount, void * vertices, GrFvf, u32 indexCount, u16 * indices, u32, u32,
                             const GrMatrix *, u32 *, u32) {
    memset(vertices, 0x3C, vertexCount * 16);
    for (u32 i = 0; i < indexCount; ++i)
        indices[i] = (u16)(i % 4);
}

TEST_F(GlBufferGeoset, DynamicSetIsFilledAndUploadedIntoThisFramesBlock) {
    table.entry[GR_UPCALL_DYNASET_GET_VALUE]  = (GrUpcall)(void *)GlBufferDynValue;
    table.entry[GR_UPCALL_DYNASET_GET_VALUE2] = (GrUpcall)(void *)GlBufferDynIndexCount;
    table.entry[GR_UPCALL_DYNASET_GET_VALUE3] = (GrUpcall)(void *)GlBufferDynVertexCount;
    table.entry[GR_UPCALL_DYNASET_GET_DATA]   = (GrUpcall)(void *)GlBufferDynData;
    DdiCmdBatchDraw item                      = {};
    item.geosetId                             = 2;
    GlBufferItem out;
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlBufferPrepareDynaset(context, item, &out);
    std::vector<std::string> lines = GlTestStandInTake();
    ASSERT_NE(out.vertexAlloc, nullptr);
    ASSERT_NE(out.indexAlloc, nullptr);
    EXPECT_EQ(out.fvf, (u32)(GR_FVF_POSITION | GR_FVF_DIFFUSE));
    EXPECT_EQ(out.indexCount, 6u);
    EXPECT_EQ(out.vertexAlloc->block->dynamic, 1u);
    EXPECT_EQ(out.indexAlloc->block->dynamic, 1u);
    EXPECT_EQ(out.vertexAlloc->used, 64u);
    EXPECT_EQ(out.indexAlloc->used, 12u);
    EXPECT_EQ(context->dynasetArrays.Count(), 3u);
    EXPECT_NE(context->dynasetArrays[2].array, 0u);
    // Indices go up first, then vertices.
    std::vector<std::string> sent;
    for (const std::string & line : lines)
        if (line.rfind("glBufferSubData(", 0) == 0)
            sent.push_back(line.substr(0, line.rfind(',')));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "glBufferSubData(0x8893, 0, 12");
    EXPECT_EQ(sent[1], "glBufferSubData(0x8892, 0, 64");
    const u16 * indices = (const u16 *)(GlBufferBlockOf(out.indexAlloc)->memory + out.indexAlloc->offset);
    EXPECT_EQ(indices[5], 1u);
    // Next frame the same block takes the set again from offset 0.
    GlBufferBlock * block = GlBufferBlockOf(out.vertexAlloc);
    GlBufferFrame(context);
    GlBufferPrepareDynaset(context, item, &out);
    EXPECT_EQ(out.vertexAlloc->block, block);
    EXPECT_EQ(out.vertexAlloc->offset, 0u);
}

// Depths 0..5 for vertices 0..5: triangle (0, 1, 5) is nearest-key 0, sum 6, farthest 5; (2, 3, 4) is 2, 9, 4.
struct GlBufferSortCase {
    u32 mode;
    u16 expected[6];
};

TEST(GlBufferSort, KeyPicksTheOrder) {
    const float            depths[6] = { 0, 1, 2, 3, 4, 5 };
    const GlBufferSortCase cases[]   = {
          { 0x20000, { 2, 3, 4, 0, 1, 5 } }, // least: 2 before 0
          { 0x40000, { 2, 3, 4, 0, 1, 5 } }, // sum: 9 before 6
          { 0x80000, { 0, 1, 5, 2, 3, 4 } }, // greatest: 5 before 4
    };
    for (const GlBufferSortCase & c : cases) {
        SCOPED_TRACE(c.mode);
        u16 indices[6] = { 0, 1, 5, 2, 3, 4 };
        GlBufferSortTriangles(indices, 6, depths, 6, c.mode);
        EXPECT_EQ(std::vector<u16>(indices, indices + 6), std::vector<u16>(c.expected, c.expected + 6));
    }
}

TEST(GlBufferSort, EqualKeysGoByFirstThenLaterIndices) {
    const float depths[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    u16         indices[] = { 5, 6, 7, 3, 4, 6, 3, 1, 2, 3, 1, 0 };
    GlBufferSortTriangles(indices, 12, depths, 8, 0x40000);
    const u16 expected[] = { 3, 1, 0, 3, 1, 2, 3, 4, 6, 5, 6, 7 };
    EXPECT_EQ(std::vector<u16>(indices, indices + 12), std::vector<u16>(expected, expected + 12));
}

TEST(GlBufferSort, ShortListsAndTrailingIndicesStay) {
    const float depths[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    u16         one[]     = { 0, 1, 2, 7 };
    GlBufferSortTriangles(one, 4, depths, 8, 0x80000);
    EXPECT_EQ(std::vector<u16>(one, one + 4), (std::vector<u16> { 0, 1, 2, 7 }));
    u16 two[] = { 0, 1, 2, 5, 6, 7, 3, 4 };
    GlBufferSortTriangles(two, 8, depths, 8, 0x80000);
    EXPECT_EQ(std::vector<u16>(two, two + 8), (std::vector<u16> { 5, 6, 7, 0, 1, 2, 3, 4 }));
}

TEST(GlBufferSort, OtherModesAreFatal) {
    const float depths[3] = { 0, 0, 0 };
    for (u32 mode : { 0x0u, 0x60000u, 0xE0000u, 0x10000u }) {
        u16 indices[6] = { 0, 1, 2, 0, 1, 2 };
        EXPECT_ASSERTION(GlBufferSortTriangles(indices, 6, depths, 3, mode), "func");
    }
}

// Many triangles with few distinct depths, so that ties and the stack are exercised, against a plain sort
// written here.
TEST(GlBufferSort, LargeListMatchesAPlainSort) {
    const u32          vertexCount = 300;
    std::vector<float> depths(vertexCount);
    u32                seed = 12345;
    auto               next = [&seed] () {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (float & d : depths)
        d = (float)(next() % 7) - 3.0f;
    for (u32 mode : { 0x20000u, 0x40000u, 0x80000u }) {
        SCOPED_TRACE(mode);
        std::vector<u16> indices(3 * 5000);
        for (u16 & i : indices)
            i = (u16)(next() % vertexCount);
        std::vector<std::array<u16, 3>> tris(indices.size() / 3);
        for (size_t t = 0; t < tris.size(); ++t)
            tris[t] = { indices[3 * t], indices[3 * t + 1], indices[3 * t + 2] };
        auto key = [&] (const std::array<u16, 3> & t) {
            float a = depths[t[0]], b = depths[t[1]], c = depths[t[2]];
            return mode == 0x20000 ? std::min({ a, b, c }) : mode == 0x40000 ? a + b + c : std::max({ a, b, c });
        };
        std::stable_sort(tris.begin(), tris.end(), [&] (const std::array<u16, 3> & x, const std::array<u16, 3> & y) {
            float kx = key(x), ky = key(y);
            return kx != ky ? kx > ky : x < y;
        });
        GlBufferSortTriangles(indices.data(), (u32)indices.size(), depths.data(), vertexCount, mode);
        std::vector<u16> expected;
        for (const auto & t : tris)
            expected.insert(expected.end(), t.begin(), t.end());
        EXPECT_EQ(indices, expected);
    }
}

} // namespace GlBufferTestNs
