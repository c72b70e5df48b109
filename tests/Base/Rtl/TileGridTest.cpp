// TileGridTest: the tiled cell layout, the cursor's seek, its walk and its peeks.
#include "Base/Rtl/TileGrid.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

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

//============================================================================
// Walking: advance, skip and the neighbour peeks
//============================================================================
TEST_F(TileGridFixture, AdvanceWalksTheSpanRowByRowAcrossTiles) {
    // Columns 30..69 and rows 30..33 cross two tile columns and one tile row.
    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &grid, 30, 30, 70, 34);
    std::vector<float> seen;
    do {
        ASSERT_LT(seen.size(), 1000u);
        const unsigned x = TileGridCursorColumn(&cursor);
        EXPECT_EQ(TileGridCell(&grid, x, cursor.m_y), cursor.m_cell);
        seen.push_back(Read(cursor.m_cell));
    } while (TileGridCursorAdvance(&cursor));
    std::vector<float> expect;
    for (unsigned y = 30; y < 34; ++y)
        for (unsigned x = 30; x < 70; ++x)
            expect.push_back((float)(y * 1000 + x));
    EXPECT_EQ(expect, seen);
    // The failed advance leaves the cursor on the last cell.
    EXPECT_EQ(33069.0f, Read(cursor.m_cell));
    EXPECT_FALSE(TileGridCursorAdvance(&cursor));
    EXPECT_EQ(33069.0f, Read(cursor.m_cell));
}

TEST_F(TileGridFixture, SkipMatchesThatManyAdvances) {
    struct { unsigned x, y, n; } cases[] = {
        { 30, 30, 0 }, { 30, 30, 1 }, { 30, 30, 2 }, { 31, 30, 1 },  // into the next tile
        { 30, 30, 39 },     // the row's last cell
        { 30, 30, 40 },     // the next row's first cell
        { 40, 31, 100 },    // across two rows and a tile row
        { 63, 30, 1 }, { 64, 33, 5 },
    };
    for (auto & c : cases) {
        TileGridCursor skipped, stepped;
        TileGridCursorInit(&skipped, &grid, 30, 30, 70, 34);
        TileGridCursorSeek(&skipped, c.x, c.y);
        stepped = skipped;
        ASSERT_TRUE(TileGridCursorSkip(&skipped, c.n)) << c.x << " " << c.y << " " << c.n;
        for (unsigned i = 0; i < c.n; ++i)
            ASSERT_TRUE(TileGridCursorAdvance(&stepped));
        EXPECT_EQ(stepped.m_cell, skipped.m_cell) << c.x << " " << c.y << " " << c.n;
        EXPECT_EQ(stepped.m_last, skipped.m_last);
        EXPECT_EQ(stepped.m_x, skipped.m_x);
        EXPECT_EQ(stepped.m_y, skipped.m_y);
        EXPECT_EQ(stepped.m_run, skipped.m_run);
    }
    // Past the span's end: false, resting on its last cell.
    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &grid, 30, 30, 70, 34);
    EXPECT_TRUE(TileGridCursorSkip(&cursor, 159));
    EXPECT_EQ(33069.0f, Read(cursor.m_cell));
    TileGridCursorSeek(&cursor, 30, 30);
    EXPECT_FALSE(TileGridCursorSkip(&cursor, 160));
    EXPECT_EQ(33069.0f, Read(cursor.m_cell));
}

TEST_F(TileGridFixture, PeeksReadTheNeighboursAcrossTiles) {
    struct { unsigned x, y; } cases[] = {
        { 40, 5 },      // inside one tile
        { 31, 31 },     // a tile's bottom-right corner
        { 32, 32 },     // a tile's top-left corner
        { 63, 40 }, { 64, 63 }, { 1, 64 }, { 95, 33 },
    };
    for (auto & c : cases) {
        // Reach the cell both by seeking and by walking into it mid-run.
        TileGridCursor sought, walked;
        TileGridCursorInit(&sought, &grid, 0, 0, 128, 96);
        TileGridCursorSeek(&sought, c.x, c.y);
        TileGridCursorInit(&walked, &grid, 0, 0, 128, 96);
        TileGridCursorSeek(&walked, 0, c.y);
        ASSERT_TRUE(TileGridCursorSkip(&walked, c.x));
        for (TileGridCursor * cursor : { &sought, &walked }) {
            ASSERT_EQ(c.x, TileGridCursorColumn(cursor));
            EXPECT_EQ(c.y * 1000.0f + c.x + 1, Read(TileGridCursorPeekRight(cursor))) << c.x << " " << c.y;
            EXPECT_EQ(c.y * 1000.0f + c.x - 1, Read(TileGridCursorPeekLeft(cursor))) << c.x << " " << c.y;
            EXPECT_EQ((c.y - 1) * 1000.0f + c.x, Read(TileGridCursorPeekUp(cursor))) << c.x << " " << c.y;
            EXPECT_EQ((c.y + 1) * 1000.0f + c.x, Read(TileGridCursorPeekDown(cursor))) << c.x << " " << c.y;
        }
    }
}

TEST_F(TileGridFixture, PeekOutsideTheGridAsserts) {
    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &grid, 0, 0, 128, 96);
    EXPECT_ASSERTION(TileGridCursorPeekLeft(&cursor), "peeked cell inside the grid");
    EXPECT_ASSERTION(TileGridCursorPeekUp(&cursor), "peeked cell inside the grid");
    TileGridCursorSeek(&cursor, 127, 95);
    EXPECT_ASSERTION(TileGridCursorPeekRight(&cursor), "peeked cell inside the grid");
    EXPECT_ASSERTION(TileGridCursorPeekDown(&cursor), "peeked cell inside the grid");
}

TEST_F(TileGridFixture, WalkPastTheGridsTilesAsserts) {
    // The grid holds 128 x 96 cells; a walk into column 128 or row 96 would
    // fall back to cell (0, 0) and never end.
    TileGridCursor cursor;
    TileGridCursorInit(&cursor, &grid, 120, 0, 140, 2);
    EXPECT_ASSERTION(TileGridCursorSkip(&cursor, 8), "span inside the grid");
    TileGridCursorInit(&cursor, &grid, 0, 95, 4, 100);
    EXPECT_ASSERTION(TileGridCursorSkip(&cursor, 4), "span inside the grid");
}
