// TileGridTest: the tiled cell layout and the cursor's seek.
#include "Base/Rtl/TileGrid.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

struct TileGridFixture : ::testing::Test {
    TileGrid grid;
    TileGridFixture () {
        // 100 x 70 cells: 4 tiles across, 3 down.
        TileGridInit(&grid, 100, 70, 4);
        for (unsigned y = 0; y < 96; ++y) {
            for (unsigned x = 0; x < 128; ++x) {
                const float value = (float)(y * 1000 + x);
                memcpy(TileGridCell(&grid, x, y), &value, 4);
            }
        }
    }
    ~TileGridFixture () { TileGridDestroy(&grid); }

    static float Read (const u8 * cell) {
        float value;
        memcpy(&value, cell, 4);
        return value;
    }
};

} // namespace

TEST_F(TileGridFixture, LayoutIsTilesOf32By32) {
    EXPECT_EQ(4u, grid.m_tilesAcross);
    EXPECT_EQ(3u, grid.m_tilesDown);
    ASSERT_EQ(12u, grid.m_tiles.Count());
    // Cell (37, 65) lives in tile 1 + 2 * 4 at place 1 * 32 + 5.
    EXPECT_EQ(grid.m_tiles[9] + (1 * 32 + 5) * 4, TileGridCell(&grid, 37, 65));
    EXPECT_EQ(65037.0f, Read(grid.m_tiles[9] + (1 * 32 + 5) * 4));
}

TEST_F(TileGridFixture, SeekRunsToTileOrSpanEnd) {
    struct { unsigned x, y, x1, run; } cases[] = {
        { 40, 3, 50, 10 },      // the span ends first
        { 40, 3, 100, 24 },     // the tile boundary at 64 comes first
        { 64, 3, 100, 32 },
        { 96, 3, 100, 4 },
        { 31, 0, 100, 1 },
        { 50, 0, 50, 0 },       // at the span's end: an empty run
    };
    for (auto & c : cases) {
        TileGridCursor cursor;
        TileGridCursorInit(&cursor, &grid, 0, 0, c.x1, 70);
        TileGridCursorSeek(&cursor, c.x, c.y);
        EXPECT_EQ(c.x, cursor.m_x);
        EXPECT_EQ(c.y, cursor.m_y);
        EXPECT_EQ(c.run, cursor.m_run) << c.x << " " << c.x1;
        EXPECT_EQ(TileGridCell(&grid, c.x, c.y), cursor.m_cell);
        EXPECT_EQ(grid.m_tiles.Data() + (c.y / 32) * 4 + c.x / 32, cursor.m_tile);
        if (c.run) {
            EXPECT_EQ(TileGridCell(&grid, c.x + c.run - 1, c.y), cursor.m_last);
        }
    }
}

TEST_F(TileGridFixture, SeekOutsideTheTilesFallsBackToTheOrigin) {
    struct { unsigned x, y; } cases[] = {
        { 128, 0 },     // one column past the last tile of row 0: not the first tile of the next row
        { 200, 40 },
        { 0, 96 },      // below the last tile row
        { 5, 1000 },
        { 0xFFFFFFFF, 0xFFFFFFFF },
    };
    for (auto & c : cases) {
        TileGridCursor cursor;
        TileGridCursorInit(&cursor, &grid, 0, 0, 100, 70);
        TileGridCursorSeek(&cursor, c.x, c.y);
        EXPECT_EQ(0u, cursor.m_x) << c.x << " " << c.y;
        EXPECT_EQ(0u, cursor.m_y);
        EXPECT_EQ(grid.m_tiles[0], cursor.m_cell);
        EXPECT_EQ(32u, cursor.m_run);
        EXPECT_EQ(0.0f, Read(cursor.m_cell));
    }
    // Inside the last tiles but past the grid's asked size is still a cell.
    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &grid, 0, 0, 128, 96);
    TileGridCursorSeek(&cursor, 127, 95);
    EXPECT_EQ(95127.0f, Read(cursor.m_cell));
}

TEST(TileGrid, ByteCells) {
    TileGrid grid;
    TileGridInit(&grid, 33, 1, 1);
    EXPECT_EQ(2u, grid.m_tilesAcross);
    EXPECT_EQ(1u, grid.m_tilesDown);
    *TileGridCell(&grid, 32, 0) = 7;
    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &grid, 30, 0, 33, 1);
    EXPECT_EQ(2u, cursor.m_run);
    EXPECT_EQ(cursor.m_cell + 1, cursor.m_last);
    TileGridCursorSeek(&cursor, 32, 0);
    EXPECT_EQ(7, *cursor.m_cell);
    EXPECT_EQ(1u, cursor.m_run);
    TileGridDestroy(&grid);
}
