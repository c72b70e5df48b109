// TrnBoxTest: box states, splits, signatures and leaf chains on a shared block buffer.
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnTables.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<u16> ReadChain (TrnChain * chain) {
    std::vector<u16> out;
    unsigned         run = 0;
    for (const u16 * p = TrnChainFirst(chain, &run); p; p = TrnChainNext(chain, &run))
        out.insert(out.end(), p, p + run);
    return out;
}

struct TrnBoxFixture : ::testing::Test {
    TrnChainAllocator allocator;
    TrnChunkBox       a, b;

    void SetUp () override {
        TrnChainAllocatorInit(&allocator);
        TrnChunkBoxInit(&a);
        TrnChunkBoxInit(&b);
        TrnChunkBoxReset(&a, &allocator);
        TrnChunkBoxReset(&b, &allocator);
    }
    void TearDown () override {
        TrnChunkBoxFree(&a);
        TrnChunkBoxFree(&b);
        TrnChainAllocatorFree(&allocator);
    }
    // Blocks on the free list.
    unsigned FreeBlocks () {
        unsigned n = 0;
        for (u16 at = allocator.m_freeHead; at; at = allocator.m_chunkBuffer[at].next)
            ++n;
        return n;
    }
};

} // namespace

TEST_F(TrnBoxFixture, FreshStateHasBoxZeroInline) {
    EXPECT_EQ(1u, a.m_leafCount);
    EXPECT_EQ(0u, a.m_signature);
    EXPECT_EQ(0xFF, a.m_boxMap[0]);
    EXPECT_EQ(a.m_boxMap + TRN_BOX_MAP_BYTES, a.m_triMap);
    TrnChunkBoxBuildLeafList(&a);
    EXPECT_EQ(std::vector<u16>{ 0 }, ReadChain(&a.m_leaves));
    EXPECT_EQ(0, a.m_leaves.m_head);
    EXPECT_EQ(1u, allocator.m_chunkBuffer.Count()); // block 0 only, reserved
    EXPECT_FALSE(IsBoxSplit(&a, 0));
    EXPECT_TRUE(TrnBoxExists(&a, 0));
    EXPECT_FALSE(TrnBoxExists(&a, 1));
}

TEST_F(TrnBoxFixture, SplitsCountLeavesAndSign) {
    TrnChunkBoxSplit(&a, 0);
    EXPECT_EQ(4u, a.m_leafCount);
    EXPECT_EQ(4u, a.m_signature);
    EXPECT_EQ(0x0F, a.m_boxMap[1]);
    TrnChunkBoxSplit(&a, 1);
    EXPECT_EQ(7u, a.m_leafCount);
    EXPECT_EQ(0x1000Au, a.m_signature);
    EXPECT_TRUE(IsBoxSplit(&a, 0));
    EXPECT_TRUE(IsBoxSplit(&a, 1));
    EXPECT_FALSE(IsBoxSplit(&a, 2));

    // Curve order: the root's children 1, 2, 4, 3; box 1's are 7, 5, 6, 8.
    TrnChunkBoxBuildLeafList(&a);
    EXPECT_EQ((std::vector<u16>{ 7, 5, 6, 8, 2, 4, 3 }), ReadChain(&a.m_leaves));
    EXPECT_EQ(1u, allocator.m_chunkBuffer.Count() - 1);

    struct { unsigned box, found; } finds[] = { { 0, 0 }, { 5, 5 }, { 21, 5 }, { 85, 5 }, { 9, 2 }, { 341, 5 } };
    for (auto & f : finds)
        EXPECT_EQ(f.found, TrnBoxFindExisting(&a, f.box)) << f.box;
}

TEST_F(TrnBoxFixture, FullStateListsTheUnitBoxCurve) {
    TrnChunkBoxSetFull(&a);
    EXPECT_EQ(1024u, a.m_leafCount);
    EXPECT_EQ(0xFFFFFFFFu, a.m_signature);
    for (unsigned i = 0; i < TRN_BOX_STATE_BYTES; ++i)
        ASSERT_EQ(0xFF, a.m_boxMap[i]) << i;

    TrnChunkBoxBuildLeafList(&a);
    const std::vector<u16> leaves = ReadChain(&a.m_leaves);
    ASSERT_EQ(1024u, leaves.size());
    EXPECT_EQ(65u, allocator.m_chunkBuffer.Count()); // 64 blocks for 1,020 entries, and block 0
    const TrnBoxCoord begin[] = { { 0, 15 }, { 1, 15 }, { 1, 14 }, { 0, 14 }, { 0, 13 }, { 0, 12 }, { 1, 12 } };
    for (unsigned i = 0; i < 7; ++i) {
        EXPECT_EQ(begin[i].x, s_boxOrigin[leaves[i]].x) << i;
        EXPECT_EQ(begin[i].y, s_boxOrigin[leaves[i]].y) << i;
    }
    // Every unit box once, each sharing a side with the one before.
    std::vector<bool> seen(TRN_TABLE_BOXES);
    for (unsigned i = 0; i < leaves.size(); ++i) {
        ASSERT_GE(leaves[i], TRN_TABLE_PARENT_BOXES);
        ASSERT_FALSE(seen[leaves[i]]);
        seen[leaves[i]] = true;
        if (i) {
            const TrnBoxCoord p = s_boxOrigin[leaves[i - 1]], q = s_boxOrigin[leaves[i]];
            EXPECT_EQ(1, abs((int)p.x - (int)q.x) + abs((int)p.y - (int)q.y)) << i;
        }
    }

    // Rebuilding gives its blocks back first and takes the same ones.
    const u16 head = a.m_leaves.m_head;
    TrnChunkBoxBuildLeafList(&a);
    EXPECT_EQ(65u, allocator.m_chunkBuffer.Count());
    EXPECT_EQ(head, a.m_leaves.m_head);
    EXPECT_EQ(leaves, ReadChain(&a.m_leaves));
    EXPECT_EQ(0u, FreeBlocks());
}

TEST_F(TrnBoxFixture, CopyMovesTheListAndCopiesTheMaps) {
    TrnChunkBoxSetFull(&a);
    TrnChunkBoxBuildLeafList(&a);
    const std::vector<u16> leaves = ReadChain(&a.m_leaves);

    TrnChunkBoxCopy(&b, &a);
    EXPECT_EQ(1024u, b.m_leafCount);
    EXPECT_EQ(0xFFFFFFFFu, b.m_signature);
    EXPECT_EQ(0, memcmp(a.m_boxMap, b.m_boxMap, TRN_BOX_STATE_BYTES));
    EXPECT_EQ(leaves, ReadChain(&b.m_leaves));
    EXPECT_EQ(0, a.m_leaves.m_head);
    EXPECT_EQ(0, a.m_leaves.m_count);

    // Back again: only the list moves.
    TrnChunkBoxReset(&a, &allocator);
    TrnChunkBoxTakeChain(&a, &b);
    EXPECT_EQ(1u, a.m_leafCount);
    EXPECT_EQ(leaves, ReadChain(&a.m_leaves));
    EXPECT_EQ(0, b.m_leaves.m_count);

    // A state reset gives its blocks back.
    TrnChunkBoxReset(&a, &allocator);
    EXPECT_EQ(64u, FreeBlocks());
}

TEST_F(TrnBoxFixture, InvariantsAssert) {
    EXPECT_ASSERTION(TrnChunkBoxCopy(&a, &a), "rhs != this");
    EXPECT_ASSERTION(TrnChunkBoxTakeChain(&a, &a), "rhs != this");
    EXPECT_ASSERTION(TrnChunkBoxSplit(&a, 1), "m_boxMap[offset] & mask");

    // A unit box exists once its size-2 parent is split, and never splits.
    for (unsigned box : { 0u, 1u, 5u, 21u, 85u })
        TrnChunkBoxSplit(&a, box);
    EXPECT_TRUE(TrnBoxExists(&a, 341));
    EXPECT_ASSERTION(TrnChunkBoxSplit(&a, 341), "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");

    TrnChainAllocator other;
    TrnChainAllocatorInit(&other);
    TrnChunkBox foreign;
    TrnChunkBoxInit(&foreign);
    TrnChunkBoxReset(&foreign, &other);
    EXPECT_ASSERTION(TrnChunkBoxTakeChain(&a, &foreign), "rhs->m_allocator == m_allocator");
    TrnChunkBoxFree(&foreign);
    TrnChainAllocatorFree(&other);
}

TEST_F(TrnBoxFixture, BlocksChainFromTheLastTakenAndRecycle) {
    const u16 head = TrnChainAllocBlocks(&allocator, 33); // three blocks: 1, 2, 3
    EXPECT_EQ(3, head);
    EXPECT_EQ(2, allocator.m_chunkBuffer[3].next);
    EXPECT_EQ(1, allocator.m_chunkBuffer[2].next);
    EXPECT_EQ(0, allocator.m_chunkBuffer[1].next);

    TrnChainFreeBlocks(&allocator, head);
    EXPECT_EQ(3u, FreeBlocks());
    const u16 again = TrnChainAllocBlocks(&allocator, 16);
    EXPECT_EQ(2u, FreeBlocks());
    EXPECT_EQ(4u, allocator.m_chunkBuffer.Count());
    EXPECT_NE(0, again);

    EXPECT_ASSERTION(TrnChainFreeBlocks(&allocator, 200), "index < m_chunkBuffer.Count()");
}
