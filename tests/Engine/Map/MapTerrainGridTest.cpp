// MapTerrainGridTest: the terrain's grids as the map hands them on: vertex rectangle, height windows, cursors, tiles, light and display mode.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "MapTestFixture.h"

#include "Base/Rtl/TileGrid.h"

#include <math.h>
#include <string.h>

namespace {

// The default map stands in for a file: 6144 units square about the origin,
// 64 x 64 cells of flat ground. The small terrain has 4 x 2 cells of the
// test's heights, its north-west vertex at (-192, 96); vertex (c, r) is
// z -(10 r + c), so its altitude names it.
class MapTerrainGridTest : public MapTest {
protected:
    void TearDown () override {
        TrnClearForTest();
        MapTest::TearDown();
    }
    void LoadDefault () { ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr)); }
    void LoadSmall () {
        float heights[8];
        for (unsigned r = 0; r < 2; ++r)
            for (unsigned c = 0; c < 4; ++c)
                heights[r * 4 + c] = -(float)(10 * r + c);
        TrnSetHeightsForTest(Vec2{ -192, 96 }, Coord2u{ 4, 2 }, heights);
        ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    }
    static float Z (const u8 * cell) {
        float z;
        memcpy(&z, cell, sizeof(z));
        return z;
    }
};

struct HeightsCase {
    const char * what;
    float        world[4];
    unsigned     alignment;
    int          nonEmpty;
    Rect2u       rect;
    Coord2u      centre;
    int          window[2];
};

TEST_F(MapTerrainGridTest, VertexRectIsTheWholeGrid) {
    LoadDefault();
    Rect2u rect = { 9, 9, 9, 9 };
    MapGetVertexRect(&rect);
    EXPECT_EQ(0u, rect.x0);
    EXPECT_EQ(0u, rect.y0);
    EXPECT_EQ(65u, rect.x1);
    EXPECT_EQ(65u, rect.y1);
    // The flat terrain's heights cover the map: 64 x 64 of z = -100.
    TArray<float> heights;
    const Coord2u dims = TrnMapCopyHeights(Current()->terrain, &heights);
    EXPECT_EQ(64u, dims.x);
    EXPECT_EQ(64u, dims.y);
    ASSERT_EQ(64u * 64u, heights.Count());
    EXPECT_EQ(-100.0f, heights[0]);
    EXPECT_EQ(-100.0f, heights[64 * 64 - 1]);
    MapDestroy();
    EXPECT_ASSERTION(MapGetVertexRect(&rect), "map");
}

TEST_F(MapTerrainGridTest, HeightsWindowSnapsClipsAndAligns) {
    LoadDefault();
    const HeightsCase cases[] = {
        // The map's own rectangle on the lattice, even dims: the whole grid
        // about the middle vertex.
        { "whole", { -3072, -3072, 3072, 3072 }, 1, 1, { 0, 0, 65, 65 }, { 32, 32 }, { 65, 65 } },
        // Aligned outward, but never past dims.
        { "whole by 32", { -3072, -3072, 3072, 3072 }, 32, 1, { 0, 0, 64, 64 }, { 32, 32 }, { 65, 65 } },
        // The centre (1000, -1000) moves to the vertex (960, -960); rows
        // count from the north edge.
        { "inside", { 500, -1500, 1500, -500 }, 1, 1, { 37, 37, 48, 48 }, { 42, 42 }, { 11, 11 } },
        { "inside by 16", { 500, -1500, 1500, -500 }, 16, 1, { 32, 32, 48, 48 }, { 42, 42 }, { 11, 11 } },
        { "inside by 32", { 500, -1500, 1500, -500 }, 32, 1, { 32, 32, 64, 64 }, { 42, 42 }, { 11, 11 } },
        // Across the east edge: alignment 1 may end at dims + 1, 32 not.
        { "east edge", { 3000, -100, 3200, 100 }, 1, 1, { 63, 31, 65, 34 }, { 64, 32 }, { 3, 3 } },
        { "east edge by 32", { 3000, -100, 3200, 100 }, 32, 1, { 32, 0, 64, 64 }, { 64, 32 }, { 3, 3 } },
        // Off the terrain: empty, whichever side, and no fault.
        { "west", { -5000, -100, -4000, 100 }, 1, 0, { 0, 31, 0, 34 }, { 0, 32 }, { 11, 3 } },
        { "north", { -100, 4000, 100, 5000 }, 1, 0, { 31, 0, 34, 0 }, { 32, 0 }, { 3, 11 } },
        { "east", { 4000, -100, 5000, 100 }, 1, 0, { 74, 31, 65, 34 }, { 79, 32 }, { 11, 3 } },
        { "south", { -100, -5000, 100, -4000 }, 1, 0, { 31, 74, 34, 65 }, { 32, 79 }, { 3, 11 } },
    };
    for (const HeightsCase & c : cases) {
        Rect2u  rect   = {};
        Coord2u centre = {};
        int     window[2] = {};
        EXPECT_EQ(c.nonEmpty, MapGetHeights(c.world, c.alignment, &rect, &centre, window)) << c.what;
        EXPECT_EQ(c.rect.x0, rect.x0) << c.what;
        EXPECT_EQ(c.rect.y0, rect.y0) << c.what;
        EXPECT_EQ(c.rect.x1, rect.x1) << c.what;
        EXPECT_EQ(c.rect.y1, rect.y1) << c.what;
        EXPECT_EQ(c.centre.x, centre.x) << c.what;
        EXPECT_EQ(c.centre.y, centre.y) << c.what;
        EXPECT_EQ(c.window[0], window[0]) << c.what;
        EXPECT_EQ(c.window[1], window[1]) << c.what;
    }
    // Centre and window size are optional.
    Rect2u rect;
    const float whole[4] = { -3072, -3072, 3072, 3072 };
    EXPECT_EQ(1, MapGetHeights(whole, 1, &rect, nullptr, nullptr));
    EXPECT_EQ(65u, rect.x1);
}

TEST_F(MapTerrainGridTest, HeightsWindowCallerErrors) {
    LoadDefault();
    Rect2u      rect;
    const float good[4]     = { 0, 0, 100, 100 };
    const float wide[4]     = { 100, 0, 0, 100 };
    const float tall[4]     = { 0, 100, 100, 0 };
    const float noNumber[4] = { NAN, 0, 100, 100 };
    EXPECT_ASSERTION(MapGetHeights(good, 3, &rect, nullptr, nullptr), "MathBitCount(alignment) == 1");
    EXPECT_ASSERTION(MapGetHeights(good, 0, &rect, nullptr, nullptr), "MathBitCount(alignment) == 1");
    EXPECT_ASSERTION(MapGetHeights(wide, 1, &rect, nullptr, nullptr), "worldRect.x1 >= worldRect.x0");
    EXPECT_ASSERTION(MapGetHeights(tall, 1, &rect, nullptr, nullptr), "worldRect.y1 >= worldRect.y0");
    EXPECT_ASSERTION(MapGetHeights(noNumber, 1, &rect, nullptr, nullptr), "worldRect.x1 >= worldRect.x0");
    EXPECT_ASSERTION(MapGetHeights(good, 1, nullptr, nullptr, nullptr), "vertexRect");
    EXPECT_ASSERTION(TrnQueryHeights(Current()->terrain, good, 1, nullptr, nullptr, nullptr), "vertexRect");
    EXPECT_ASSERTION(TrnQueryHeights(nullptr, good, 1, &rect, nullptr, nullptr), "terrain");
}

TEST_F(MapTerrainGridTest, ElementSizes) {
    Vec2 size = {};
    EXPECT_EQ(&size, TrnQueryElementSize(&size, TRN_ELEMENT_CHUNK));
    EXPECT_EQ(3072.0f, size.x);
    EXPECT_EQ(3072.0f, size.y);
    TrnQueryElementSize(&size, TRN_ELEMENT_CELL);
    EXPECT_EQ(96.0f, size.x);
    EXPECT_EQ(96.0f, size.y);
    EXPECT_ASSERTION(TrnQueryElementSize(&size, 2), "No valid case for switch variable 'element'");
}

// The height cursor starts on the rectangle's first vertex; the extra
// column and row repeat the last ones.
TEST_F(MapTerrainGridTest, HeightCursorReadsTheRectangle) {
    LoadSmall();
    Rect2u whole;
    MapGetVertexRect(&whole);
    EXPECT_EQ(5u, whole.x1);
    EXPECT_EQ(3u, whole.y1);

    TileGridCursor cursor;
    MapGetTerrainRect(&cursor, Rect2u{ 1, 0, 5, 3 });
    EXPECT_EQ(4u, cursor.m_run);
    EXPECT_EQ(-1.0f, Z(cursor.m_cell));
    EXPECT_EQ(-3.0f, Z(cursor.m_cell + 2 * 4));
    EXPECT_EQ(-3.0f, Z(cursor.m_last));   // column 4 repeats column 3
    struct {
        unsigned x, y;
        float    z;
    } reads[] = { { 1, 1, -11 }, { 3, 1, -13 }, { 0, 2, -10 }, { 4, 2, -13 } };
    for (const auto & r : reads) {
        TileGridCursorSeek(&cursor, r.x, r.y);
        EXPECT_EQ(r.z, Z(cursor.m_cell)) << r.x << ", " << r.y;
    }
    // An empty rectangle at the grid's end is legal.
    MapGetTerrainRect(&cursor, Rect2u{ 5, 3, 5, 3 });
    EXPECT_EQ(0u, cursor.m_run);

    // The highest ground under a circle of radius 1 (z values: vertex (c, r)
    // at -(10 r + c), the last column and row repeated).
    struct {
        Circle circle;
        int    found;
        float  z;
    } alts[] = {
        // Off the north-west corner: the part of cell (0, 0) the circle
        // covers, highest where its rim crosses the west edge.
        { { -192 - 0.5f, 96 + 0.5f, 0 }, 1, -10.0f * (sqrtf(0.75f) - 0.5f) / 96.0f },
        { { -192 - 48.0f, 96, 0 }, 0, 0 },
        { { 0, 0, 0 }, 1, -12.0f - 1.0f / 96.0f },  // vertex (2, 1); east of it the ground rises
        { { 192, -96, 0 }, 1, -13 },                // the south-east corner: flat
        { { 192 + 48.0f, -96, 0 }, 0, 0 },
    };
    for (const auto & a : alts) {
        float z = -1;
        EXPECT_EQ(a.found, TrnQueryAlt(Current()->terrain, a.circle, &z, nullptr)) << a.circle.x;
        EXPECT_NEAR(a.z, z, 1e-4f) << a.circle.x;
    }
}

TEST_F(MapTerrainGridTest, TileCursorAndTileList) {
    LoadSmall();
    unsigned    count = 0;
    const u32 * tiles = MapTerrainGetTiles(&count);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(0u, tiles[0]);
    TileGridCursor cursor;
    MapGetTerrainVisRect(&cursor, Rect2u{ 0, 0, 5, 3 });
    EXPECT_EQ(1u, cursor.m_grid->m_cellBytes);
    EXPECT_EQ(5u, cursor.m_run);
    for (unsigned y = 0; y < 3; ++y) {
        TileGridCursorSeek(&cursor, 0, y);
        for (const u8 * cell = cursor.m_cell; cell <= cursor.m_last; ++cell)
            EXPECT_LT(*cell, count);
    }
    EXPECT_ASSERTION(MapTerrainGetTiles(nullptr), "count");
    EXPECT_ASSERTION(TrnMapGetTiles(nullptr, &count), "terrain");
}

TEST_F(MapTerrainGridTest, CursorRectangleOutsideTheGridIsACallerError) {
    LoadSmall();
    struct {
        Rect2u       rect;
        const char * text;
    } cases[] = {
        { { 0, 0, 6, 3 }, "rect.x1 <= terrain->dims.x + 1" },
        { { 0, 0, 5, 4 }, "rect.y1 <= terrain->dims.y + 1" },
        { { 3, 0, 2, 3 }, "rect.x0 <= rect.x1" },
        { { 0, 2, 5, 1 }, "rect.y0 <= rect.y1" },
    };
    TileGridCursor cursor;
    for (const auto & c : cases) {
        EXPECT_ASSERTION(MapGetTerrainRect(&cursor, c.rect), c.text);
        EXPECT_ASSERTION(MapGetTerrainVisRect(&cursor, c.rect), c.text);
    }
    EXPECT_ASSERTION(TrnMapGetCellRect(&cursor, nullptr, Rect2u{ 0, 0, 1, 1 }), "terrain");
    EXPECT_ASSERTION(TrnMapGetVisRect(&cursor, nullptr, Rect2u{ 0, 0, 1, 1 }), "terrain");
}

// No chunk has a light map yet and the texture shows in mode 0.
TEST_F(MapTerrainGridTest, LightSampleAndDisplayMode) {
    LoadSmall();
    EXPECT_EQ(nullptr, MapTerrainLightSample(Coord2u{ 3, 1 }));
    unsigned level = 7;
    EXPECT_EQ(nullptr, TrnTexLightSample(Current()->terrain, Coord2u{ 0, 0 }, &level));
    EXPECT_EQ(0u, level);
    EXPECT_ASSERTION(MapTerrainLightSample(Coord2u{ 4, 0 }),
                     "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    EXPECT_ASSERTION(MapTerrainLightSample(Coord2u{ 0, 2 }),
                     "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    HGrTexture overlay = reinterpret_cast<HGrTexture>(&level);
    EXPECT_EQ(0u, MapTerrainGetDisplayMode(&overlay));
    EXPECT_EQ(nullptr, overlay);
    EXPECT_EQ(0u, MapTerrainGetDisplayMode(nullptr));
}

} // namespace
