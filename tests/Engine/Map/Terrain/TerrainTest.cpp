// TerrainTest: the terrain object's flat creation, its preferences and its detail level.
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

MapParams Rect (float x0, float y0, float x1, float y1) {
    MapParams params = {};
    params.x0        = x0;
    params.y0        = y0;
    params.x1        = x1;
    params.y1        = y1;
    return params;
}

class TerrainTest : public ::testing::Test {
protected:
    void TearDown () override {
        if (m_terrain)
            TrnDestroy(m_terrain);
        TrnClearForTest();
    }
    TrnTerrain * m_terrain = nullptr;
};

// The size in cells rounds to the nearest whole cell, then up to whole
// chunks; none becomes 64; the rectangle keeps its top-left corner.
TEST_F(TerrainTest, FlatCreationSizes) {
    struct Case {
        float    width, height;
        unsigned cellsX, cellsY;
    };
    const Case cases[] = {
        { 6144, 6144, 64, 64 },
        { 0, 0, 64, 64 },
        { 3000, 3000, 32, 32 },
        { 3000, 6144, 32, 64 },
        { 9216, 96, 96, 32 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.width);
        const float x0 = -1000, y1 = 5000;
        m_terrain      = TrnCreateFromStrip(Rect(x0, y1 - c.height, x0 + c.width, y1), 0);
        EXPECT_EQ(m_terrain->type, TERRAIN_TYPE_CLIENT);
        EXPECT_EQ(m_terrain->dims.x, c.cellsX);
        EXPECT_EQ(m_terrain->dims.y, c.cellsY);
        EXPECT_EQ(m_terrain->chunks.x, c.cellsX / 32);
        EXPECT_EQ(m_terrain->chunks.y, c.cellsY / 32);
        EXPECT_EQ(m_terrain->chunkMgr.m_gridDims.x, c.cellsX / 32);
        EXPECT_EQ(m_terrain->mapRect.x0, x0);
        EXPECT_EQ(m_terrain->mapRect.y1, y1);
        EXPECT_EQ(m_terrain->mapRect.x1, x0 + 96.0f * (float)c.cellsX);
        EXPECT_EQ(m_terrain->mapRect.y0, y1 - 96.0f * (float)c.cellsY);
        TrnDestroy(m_terrain);
        m_terrain = nullptr;
    }
}

TEST_F(TerrainTest, FlatGroundIsLowFullyLitOneTileWithoutShadow) {
    m_terrain            = TrnCreateFromStrip(Rect(0, 0, 6144, 6144), 0);
    TrnMapMgr & mgr      = m_terrain->mapMgr;
    // Every vertex, the extra column and line too.
    for (unsigned y = 0; y <= 64; ++y)
        for (unsigned x = 0; x <= 64; ++x) {
            ASSERT_EQ(TrnMapHeight(&mgr, x, y), -100.0f) << x << "," << y;
            ASSERT_EQ(*TileGridCell(&mgr.intensity, x, y), 255) << x << "," << y;
            ASSERT_EQ(*TileGridCell(&mgr.tileIndex, x, y), 0) << x << "," << y;
        }
    unsigned    count = 0;
    const u32 * tiles = TrnMapGetTiles(m_terrain, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(tiles[0], 0u);
    EXPECT_EQ(TrnMapGetTileAt(m_terrain, Coord2u{ 64, 64 }), 0u);
    EXPECT_EQ(mgr.ranges[3].min, -100.0f);
    EXPECT_EQ(mgr.ranges[3].max, -100.0f);

    std::vector<u8> shadow(TRN_SHADOW_MAP_BYTES, 0xAA);
    for (unsigned cy = 0; cy < 2; ++cy)
        for (unsigned cx = 0; cx < 2; ++cx) {
            ASSERT_TRUE(TrnMapShadowDecode(&mgr.shadows, Coord2u{ cx, cy }, shadow.data()));
            EXPECT_EQ(std::vector<u8>(TRN_SHADOW_MAP_BYTES, 0), shadow);
        }
    // The chunks all share one run list of 255, 18 per line.
    EXPECT_EQ(mgr.shadows.m_shadowData.Count(), 544u);
}

TEST_F(TerrainTest, DefaultPreferencesAndDetailLevel) {
    EXPECT_EQ(TrnPrefGet(TRN_PREF_REFLECTIONS), 1u);
    EXPECT_EQ(TrnPrefGet(TRN_PREF_TEX_QUALITY), 2u);
    TrnPrefSet(TRN_PREF_REFLECTIONS, 3);
    TrnPrefSet(TRN_PREF_TEX_QUALITY, 4);
    TrnPrefSet(7, 9);   // ignored
    EXPECT_EQ(TrnPrefGet(TRN_PREF_REFLECTIONS), 3u);
    EXPECT_EQ(TrnPrefGet(TRN_PREF_TEX_QUALITY), 4u);

    TrnSetDetailLevel(0);
    EXPECT_EQ(TrnGetDetailLevel(), 1u);
    TrnSetDetailLevel(2);
    EXPECT_EQ(TrnGetDetailLevel(), 2u);
}

// A new terrain's texturing follows the stored quality; a change reaches it
// once, as one new generation.
TEST_F(TerrainTest, ApplyPrefsActsOnceAfterAChange) {
    m_terrain = TrnCreateFromStrip(Rect(0, 0, 6144, 6144), 0);
    EXPECT_EQ(m_terrain->texturing.quality, 2u);
    // The flat ground's light setters already asked for (empty) generations.
    const u32 made = m_terrain->update.generation;
    TrnApplyPrefs(m_terrain);
    EXPECT_EQ(m_terrain->update.generation, made);

    TrnPrefSet(TRN_PREF_TEX_QUALITY, 3);
    TrnApplyPrefs(m_terrain);
    EXPECT_EQ(m_terrain->texturing.quality, 3u);
    EXPECT_EQ(m_terrain->update.generation, made + 1);
    EXPECT_TRUE(m_terrain->update.flags & TRN_UPDATE_REFRESH);
    TrnApplyPrefs(m_terrain);
    EXPECT_EQ(m_terrain->update.generation, made + 1);

    // A terrain made after the change starts at the new quality.
    TrnTerrain * other = TrnCreateFromStrip(Rect(0, 0, 3072, 3072), 0);
    EXPECT_EQ(other->texturing.quality, 3u);
    EXPECT_EQ(other->update.generation, made);
    TrnDestroy(other);
}

TEST_F(TerrainTest, AlternateMaterialFlagReachesTheTexturing) {
    m_terrain = TrnCreateFromStrip(Rect(0, 0, 3072, 3072), TRN_FLAG_ALT_MATERIAL | TRN_FLAG_CLAMP_ZERO);
    EXPECT_TRUE(m_terrain->texturing.altMaterials);
    EXPECT_EQ(m_terrain->flags, TRN_FLAG_ALT_MATERIAL | TRN_FLAG_CLAMP_ZERO);
}

TEST_F(TerrainTest, AFailedImportIsLogged) {
    CTestLogCapture log;
    TrnFailForTest(true);
    const u8 bytes[1] = {};
    EXPECT_EQ(Terrain(Rect(0, 0, 3072, 3072), 0, 1, bytes, L"\0", nullptr), nullptr);
    EXPECT_EQ(log.Count(L"Terrain: Failed to import data."), 1);
}

} // namespace
