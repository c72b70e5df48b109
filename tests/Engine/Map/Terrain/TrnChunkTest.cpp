// TrnChunkTest: chunk objects in the chunk manager's grid: reuse, reset, release, neighbours and scratch blocks.
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Base/Rtl/Mem.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

class TrnChunkTest : public ::testing::Test {
protected:
    void SetUp () override {
        // 8 x 8 chunks.
        MapParams params = {};
        params.x1        = 8 * 3072.0f;
        params.y1        = 8 * 3072.0f;
        m_terrain        = TrnCreateFromStrip(params, 0);
        m_mgr            = &m_terrain->chunkMgr;
    }
    void TearDown () override {
        TrnDestroy(m_terrain);
        TrnClearForTest();
        // Every chunk object gave its four lists' users back; the four
        // scratch slots of the triangulation remain.
        EXPECT_EQ(TrnSplitPoolUsers(), 4u);
    }

    TrnChunk * Built (unsigned x, unsigned y) {
        TrnChunk * chunk = TrnChunkGetOrCreate(m_mgr, Coord2u{ x, y });
        chunk->flags |= CHUNK_FLAG_BUILT;
        return chunk;
    }

    TrnTerrain *  m_terrain = nullptr;
    TrnChunkMgr * m_mgr     = nullptr;
};

TEST_F(TrnChunkTest, ReleasedObjectsAreReusedOldestFirstAndStartAfresh) {
    TrnChunk * a = TrnChunkGetOrCreate(m_mgr, Coord2u{ 0, 0 });
    TrnChunk * b = TrnChunkGetOrCreate(m_mgr, Coord2u{ 1, 0 });
    EXPECT_EQ(TrnChunkGetOrCreate(m_mgr, Coord2u{ 0, 0 }), a);
    EXPECT_EQ(TrnChunkGet(m_mgr, Coord2u{ 1, 0 }), b);
    EXPECT_EQ(a->flags, CHUNK_FLAG_ALL_EDGES | CHUNK_FLAG_HEIGHTS_CHANGED);

    a->flags |= CHUNK_FLAG_BUILT | CHUNK_FLAG_FULL_SPLIT;
    a->distanceLevel = 2;
    a->textureLevel  = 1;
    a->triangleCount = 99;
    a->incomingSplits = 5;
    a->m_indexBuffer.count   = 6;
    a->m_indexBuffer.indices = (u16 *)MEM_ALLOCZ(12);
    TrnChunkRelease(m_mgr, Coord2u{ 0, 0 });
    EXPECT_TRUE(a->FlagTest(CHUNK_FLAG_DESTROYED));
    EXPECT_EQ(a->m_indexBuffer.indices, nullptr);
    EXPECT_EQ(a->m_indexBuffer.count, 0u);
    EXPECT_EQ(TrnChunkGet(m_mgr, Coord2u{ 0, 0 }), nullptr);
    TrnChunkRelease(m_mgr, Coord2u{ 1, 0 });

    TrnChunk * first  = TrnChunkGetOrCreate(m_mgr, Coord2u{ 5, 6 });
    TrnChunk * second = TrnChunkGetOrCreate(m_mgr, Coord2u{ 6, 6 });
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    EXPECT_EQ(first->flags, CHUNK_FLAG_ALL_EDGES | CHUNK_FLAG_HEIGHTS_CHANGED);
    EXPECT_EQ(first->distanceLevel, -1);
    EXPECT_EQ(first->textureLevel, -1);
    EXPECT_EQ(first->triangleCount, 0u);
    EXPECT_EQ(first->incomingSplits, 0);
    EXPECT_EQ(first->meshBox, &first->boxNext);
    EXPECT_EQ(first->boxNext.m_leafCount, 1u);
    EXPECT_EQ(first->boxNext.m_leaves.m_allocator, &m_mgr->chains);
    // The error bytes are the peak block's tail.
    EXPECT_EQ(first->m_errorField, first->m_peakField + 1023 - 341);
    // A third object is new.
    TrnChunk * third = TrnChunkGetOrCreate(m_mgr, Coord2u{ 7, 7 });
    EXPECT_NE(third, a);
    EXPECT_NE(third, b);
}

// A reused object's split lists give their nodes back to the pool.
TEST_F(TrnChunkTest, ResetAndReleaseReturnSplitNodes) {
    TrnChunk * chunk = TrnChunkGetOrCreate(m_mgr, Coord2u{ 2, 2 });
    EXPECT_EQ(TrnSplitPoolUsers(), 8u);
    TrnSplitListPush(&chunk->splits[TRN_DIR_LEFT], 5);
    TrnSplitListPush(&chunk->splits[TRN_DIR_BOTTOM], 6);
    TrnSplitListPush(&chunk->splits[TRN_DIR_BOTTOM], 7);
    const unsigned freeWhileHeld = TrnSplitPoolFreeCount();
    TrnChunkRelease(m_mgr, Coord2u{ 2, 2 });
    TrnChunk * again = TrnChunkGetOrCreate(m_mgr, Coord2u{ 3, 3 });
    ASSERT_EQ(again, chunk);
    for (const TrnSplitList & list : again->splits) {
        EXPECT_EQ(list.count, 0u);
        EXPECT_EQ(list.head, nullptr);
    }
    EXPECT_EQ(TrnSplitPoolFreeCount(), freeWhileHeld + 3);
    EXPECT_EQ(TrnSplitPoolUsers(), 8u);
}

// Each side links only a built neighbour, both ways; a non-empty list
// toward the other sets the other's incoming bit.
TEST_F(TrnChunkTest, LinkingSetsIncomingBitsFromNonEmptyLists) {
    TrnChunk * left = Built(4, 5);
    TrnSplitListPush(&left->splits[TRN_DIR_RIGHT], 3);
    TrnChunk * top = Built(5, 4);
    TrnChunkGetOrCreate(m_mgr, Coord2u{ 6, 5 });  // not built
    TrnChunk * chunk = Built(5, 5);
    TrnSplitListPush(&chunk->splits[TRN_DIR_TOP], 9);

    TrnChunkLinkNeighbours(m_terrain, m_mgr->m_gridDims, Coord2u{ 5, 5 });
    EXPECT_EQ(chunk->incomingSplits, 1);
    EXPECT_EQ(top->incomingSplits, 8);
    EXPECT_EQ(left->incomingSplits, 0);
    EXPECT_EQ(chunk->neighbours[TRN_DIR_LEFT], left);
    EXPECT_EQ(left->neighbours[TRN_DIR_RIGHT], chunk);
    EXPECT_EQ(chunk->neighbours[TRN_DIR_TOP], top);
    EXPECT_EQ(top->neighbours[TRN_DIR_BOTTOM], chunk);
    EXPECT_EQ(chunk->neighbours[TRN_DIR_RIGHT], nullptr);
    EXPECT_EQ(chunk->neighbours[TRN_DIR_BOTTOM], nullptr);

    // A released neighbour no longer points back.
    TrnChunkRelease(m_mgr, Coord2u{ 4, 5 });
    EXPECT_EQ(chunk->neighbours[TRN_DIR_LEFT], nullptr);
}

TEST_F(TrnChunkTest, LinkingAtTheGridsCornerStaysInside) {
    TrnChunk * chunk = Built(0, 0);
    TrnChunk * right = Built(1, 0);
    TrnSplitListPush(&chunk->splits[TRN_DIR_RIGHT], 1);
    TrnChunkLinkNeighbours(m_terrain, m_mgr->m_gridDims, Coord2u{ 0, 0 });
    EXPECT_EQ(chunk->neighbours[TRN_DIR_LEFT], nullptr);
    EXPECT_EQ(chunk->neighbours[TRN_DIR_TOP], nullptr);
    EXPECT_EQ(chunk->neighbours[TRN_DIR_RIGHT], right);
    EXPECT_EQ(right->incomingSplits, 1);
}

TEST_F(TrnChunkTest, OriginAndPendingHandleFlags) {
    TrnChunk * chunk = TrnChunkGetOrCreate(m_mgr, Coord2u{ 3, 2 });
    TrnChunkSetOrigin(chunk, Coord2u{ 3, 2 }, m_terrain->mapRect);
    EXPECT_EQ(chunk->origin.x, m_terrain->mapRect.x0 + 3 * 3072.0f);
    EXPECT_EQ(chunk->origin.y, m_terrain->mapRect.y1 - 2 * 3072.0f);
    chunk->flags |= CHUNK_FLAG_HIGH_DETAIL;
    TrnChunkSetGeoset(chunk, nullptr);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_GEOSET_HIGH_DETAIL));
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_MATERIAL_HIGH_DETAIL));
    TrnChunkSetMaterial(chunk, nullptr);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_MATERIAL_HIGH_DETAIL));
    chunk->flags &= ~CHUNK_FLAG_HIGH_DETAIL;
    TrnChunkSetGeoset(chunk, nullptr);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_GEOSET_HIGH_DETAIL));
    TrnChunkSetLightMap(chunk, nullptr);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_MATERIAL_HIGH_DETAIL));
}

TEST_F(TrnChunkTest, RectangleWalkGoesRowByRow) {
    TrnChunk * made = TrnChunkGetOrCreate(m_mgr, Coord2u{ 3, 2 });
    TrnChunkRectIter iter;
    TrnChunkRectIterInit(&iter, m_mgr, Rect2u{ 2, 1, 4, 3 });
    std::vector<std::pair<unsigned, unsigned>> seen;
    Coord2u                                     coord;
    TrnChunk *                                  chunk;
    unsigned                                    objects = 0;
    while (TrnChunkRectIterNext(&iter, &coord, &chunk)) {
        seen.push_back({ coord.x, coord.y });
        objects += chunk != nullptr;
        if (chunk) {
            EXPECT_EQ(chunk, made);
        }
    }
    const std::vector<std::pair<unsigned, unsigned>> expected = { { 2, 1 }, { 3, 1 }, { 2, 2 }, { 3, 2 } };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(objects, 1u);
    TrnChunkRectIterInit(&iter, m_mgr, Rect2u{ 3, 3, 3, 5 });
    EXPECT_FALSE(TrnChunkRectIterNext(&iter, &coord, &chunk));
}

TEST(TrnChunkScratch, QuadIndicesAndStackBlocks) {
    std::vector<u16> indices(TRN_QUAD_INDICES);
    TrnQuadIndicesFill(indices.data());
    EXPECT_EQ(std::vector<u16>(indices.begin(), indices.begin() + 12),
              (std::vector<u16>{ 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7 }));
    EXPECT_EQ(std::vector<u16>(indices.end() - 6, indices.end()),
              (std::vector<u16>{ 4092, 4093, 4094, 4094, 4093, 4095 }));

    for (unsigned i = 0; i < TRN_STACK_BLOCKS; ++i)
        TrnStackCreate(i);
    // The blocks are whole and apart.
    for (unsigned i = 0; i < TRN_STACK_BLOCKS; ++i)
        memset(TrnStackGet(i), (int)i, TRN_STACK_BYTES);
    for (unsigned i = 0; i < TRN_STACK_BLOCKS; ++i)
        EXPECT_EQ(((u8 *)TrnStackGet(i))[TRN_STACK_BYTES - 1], i);
    for (unsigned i = 0; i < TRN_STACK_BLOCKS; ++i)
        TrnStackFree(i);
}

} // namespace
