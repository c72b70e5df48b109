// TrnMapTest: the map manager's vertex grids with their shared edge blocks, chunk height ranges and tile indices.
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

TEST(TrnMapGrid, EdgeColumnAndLineShareEdgeBlocks) {
    // 64 x 64 cells: 2 x 2 chunks, 3 x 3 block pointers.
    TileGrid grid;
    TrnVertexGridInit(&grid, Coord2u{ 64, 64 }, 1);
    ASSERT_EQ(grid.m_tilesAcross, 3u);
    ASSERT_EQ(grid.m_tilesDown, 3u);
    ASSERT_EQ(grid.m_tiles.Count(), 9u);
    u8 * const storage = grid.m_tiles[0];
    // Interior blocks one after another in chunk order.
    EXPECT_EQ(grid.m_tiles[1], storage + 1024);
    EXPECT_EQ(grid.m_tiles[3], storage + 2 * 1024);
    EXPECT_EQ(grid.m_tiles[4], storage + 3 * 1024);
    // The extra column of block rows 0 and 1 shares one edge block, a value apart.
    EXPECT_EQ(grid.m_tiles[2], storage + 4 * 1024);
    EXPECT_EQ(grid.m_tiles[5], storage + 4 * 1024 + 1);
    // The extra line's pointers lie 32 values apart in the next block.
    EXPECT_EQ(grid.m_tiles[6], storage + 5 * 1024);
    EXPECT_EQ(grid.m_tiles[7], storage + 5 * 1024 + 32);
    EXPECT_EQ(grid.m_tiles[8], storage + 5 * 1024 + 64);

    // Vertex (64, 10) is value 32 * 10 + 0 of block row 0's column pointer.
    EXPECT_EQ(TileGridCell(&grid, 64, 10), storage + 4 * 1024 + 320);
    EXPECT_EQ(TileGridCell(&grid, 64, 42), storage + 4 * 1024 + 1 + 320);
    EXPECT_EQ(TileGridCell(&grid, 10, 64), storage + 5 * 1024 + 10);
    EXPECT_EQ(TileGridCell(&grid, 64, 64), storage + 5 * 1024 + 64);

    // Every vertex has storage of its own: write all, read all back.
    for (unsigned y = 0; y <= 64; ++y)
        for (unsigned x = 0; x <= 64; ++x)
            *TileGridCell(&grid, x, y) = (u8)(x * 7 + y * 13);
    for (unsigned y = 0; y <= 64; ++y)
        for (unsigned x = 0; x <= 64; ++x)
            ASSERT_EQ(*TileGridCell(&grid, x, y), (u8)(x * 7 + y * 13)) << x << "," << y;
    TrnVertexGridFree(&grid);
}

// Chunk counts of 32 and more: the edge blocks fill, and a count that is a
// multiple of 32 takes one more line block.
TEST(TrnMapGrid, WideGridsKeepEveryVertexApart) {
    const Coord2u sizes[] = { { 32 * 33, 32 }, { 32, 32 * 33 }, { 32 * 32, 64 } };
    for (const Coord2u & dims : sizes) {
        SCOPED_TRACE(dims.x);
        TileGrid grid;
        TrnVertexGridInit(&grid, dims, 4);
        for (unsigned y = 0; y <= dims.y; ++y)
            for (unsigned x = 0; x <= dims.x; ++x)
                if (x == dims.x || y == dims.y) {
                    const u32 v = y * 100000 + x;
                    memcpy(TileGridCell(&grid, x, y), &v, 4);
                }
        for (unsigned y = 0; y <= dims.y; ++y)
            for (unsigned x = 0; x <= dims.x; ++x)
                if (x == dims.x || y == dims.y) {
                    u32 v;
                    memcpy(&v, TileGridCell(&grid, x, y), 4);
                    ASSERT_EQ(v, y * 100000 + x) << x << "," << y;
                }
        TrnVertexGridFree(&grid);
    }
}

class TrnMapTest : public ::testing::Test {
protected:
    void SetUp () override {
        MapParams params = {};
        params.x1        = 6144;
        params.y1        = 6144;
        m_terrain        = TrnCreateFromStrip(params, 0);
    }
    void TearDown () override {
        TrnDestroy(m_terrain);
        TrnClearForTest();
    }
    TrnTerrain * m_terrain = nullptr;
};

// The ranges include the shared last line and column.
TEST_F(TrnMapTest, ASpikeOnASharedEdgeRaisesBothChunks) {
    TrnMapMgr & mgr = m_terrain->mapMgr;
    TrnMapSetHeight(&mgr, 32, 0, -900.0f);
    TrnMapSetHeight(&mgr, 10, 50, 300.0f);
    TrnMapComputeRanges(&mgr, Rect2u{ 0, 0, 2, 2 });
    EXPECT_EQ(mgr.ranges[0].min, -900.0f);
    EXPECT_EQ(mgr.ranges[1].min, -900.0f);
    EXPECT_EQ(mgr.ranges[2].min, -100.0f);
    EXPECT_EQ(mgr.ranges[2].max, 300.0f);
    EXPECT_EQ(mgr.ranges[0].max, -100.0f);

    const TrnChunkBounds box = TrnMapChunkBounds(mgr.ranges, m_terrain->chunks, Coord2u{ 1, 0 }, m_terrain->mapRect);
    EXPECT_EQ(box.x0, 3072.0f);
    EXPECT_EQ(box.x1, 6144.0f);
    EXPECT_EQ(box.y1, 6144.0f);
    EXPECT_EQ(box.y0, 3072.0f);
    EXPECT_EQ(box.min, -900.0f);
    EXPECT_EQ(box.max, -100.0f);
}

TEST_F(TrnMapTest, TileIndicesPastTheTileCountBecomeZeroLoggedOnce) {
    CTestLogCapture log;
    TrnMapMgr &     mgr     = m_terrain->mapMgr;
    const u8        types[] = { 0, 1, 2 };
    const u32       ids[]   = { 4, 8, 12 };
    TrnMapSetTileTypes(&mgr, 3, types);
    TrnMapSetTileIds(&mgr, 3, ids);
    *TileGridCell(&mgr.tileIndex, 3, 4)   = 2;
    *TileGridCell(&mgr.tileIndex, 5, 6)   = 3;
    *TileGridCell(&mgr.tileIndex, 64, 64) = 255;
    EXPECT_EQ(TrnMapClampTileIndices(&mgr), 2u);
    EXPECT_EQ(*TileGridCell(&mgr.tileIndex, 5, 6), 0);
    EXPECT_EQ(*TileGridCell(&mgr.tileIndex, 64, 64), 0);
    EXPECT_EQ(TrnMapGetTileAt(m_terrain, Coord2u{ 3, 4 }), 12u);
    EXPECT_EQ(TrnMapGetTileAt(m_terrain, Coord2u{ 5, 6 }), 4u);
    EXPECT_EQ(log.Count(L"2 tile indices at or above the tile count 3"), 1);
    EXPECT_EQ(TrnMapClampTileIndices(&mgr), 0u);
}

TEST_F(TrnMapTest, CursorsAndCopiesReadTheGrids) {
    TrnMapMgr & mgr = m_terrain->mapMgr;
    TrnMapSetHeight(&mgr, 63, 2, -5.0f);
    TrnMapSetHeight(&mgr, 64, 2, -6.0f);
    TileGridCursor cursor;
    TrnMapGetCellRect(&cursor, m_terrain, Rect2u{ 63, 2, 65, 3 });
    float z;
    memcpy(&z, cursor.m_cell, 4);
    EXPECT_EQ(z, -5.0f);
    memcpy(&z, TileGridCursorPeekRight(&cursor), 4);
    EXPECT_EQ(z, -6.0f);

    TArray<float> heights;
    const Coord2u dims = TrnMapCopyHeights(m_terrain, &heights);
    EXPECT_EQ(dims.x, 64u);
    ASSERT_EQ(heights.Count(), 64u * 64u);
    EXPECT_EQ(heights[2 * 64 + 63], -5.0f);
    EXPECT_EQ(heights[0], -100.0f);
}

} // namespace
