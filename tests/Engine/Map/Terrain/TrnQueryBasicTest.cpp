// TrnQueryBasicTest: coordinates, height windows, rectangle intersection and light-map alpha over small terrain fixtures.
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "../../Gr/GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <string.h>

namespace {

// 64 x 64 cells, 2 x 2 chunks; vertex (c, r) at (-1536 + 96 c, 3072 - 96 r).
const float BasicWest = -1536.0f, BasicNorth = 3072.0f, BasicEast = BasicWest + 6144.0f, BasicSouth = BasicNorth - 6144.0f;

class TrnQueryBasicTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        m_live      = GrTextureGetLiveCount();
        MapParams p = {};
        p.x0        = BasicWest;
        p.y0        = BasicSouth;
        p.x1        = BasicEast;
        p.y1        = BasicNorth;
        m_terrain   = TrnCreateFromStrip(p, 0);
        ASSERT_TRUE(m_terrain);
    }
    void TearDown () override {
        TrnDestroy(m_terrain);
        EXPECT_EQ(GrTextureGetLiveCount(), m_live) << "a light map outlived the terrain";
        LeaveInteractive();
    }

    // Gives chunk (cx, cy) texture level `level` and a light map of side
    // 256 >> level whose levels have every texel's alpha from alpha(mip,
    // block column, blocks across).
    template <typename F> void SetLightMap (unsigned cx, unsigned cy, unsigned level, F alpha) {
        const Coord2u dims   = { 256u >> level, 256u >> level };
        const u32     levels = ImgCalcLevelCount(dims);
        void **       bits   = ImgMemAllocFormat(GR_FORMAT_DXT5, dims, levels, nullptr);
        for (u32 mip = 0; mip < levels; ++mip) {
            u8 *           p      = (u8 *)bits[mip];
            const u32      bytes  = ImgCalcFormatLevelSize(GR_FORMAT_DXT5, dims, mip);
            const unsigned across = (dims.x >> mip) / 4 ? (dims.x >> mip) / 4 : 1;
            memset(p, 0, bytes);
            for (u32 b = 0; b * 16 < bytes; ++b)
                p[b * 16] = p[b * 16 + 1] = alpha(mip, b % across, across);
        }
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_DXT5, dims, levels, 0);
        MemFree(bits);
        TrnChunk * chunk     = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ cx, cy });
        chunk->textureLevel  = (i32)level;
        TrnChunkSetLightMap(chunk, texture);
        HandleClose(texture);
    }

    TrnTerrain * m_terrain = nullptr;
    u32          m_live    = 0;
};

TEST_F(TrnQueryBasicTest, CoordRoundsToTheNearestVertexWithinHalfACell) {
    struct Case {
        const char * what;
        float        x, y;
        bool         valid;
        Coord2u      coord;
    } cases[] = {
        { "just inside the north-west corner", BasicWest - 47.9f, BasicNorth + 47.9f, true, { 0, 0 } },
        { "half a cell west", BasicWest - 48.0f, BasicNorth, false, {} },
        { "half a cell north", BasicWest, BasicNorth + 48.0f, false, {} },
        { "south-east corner", BasicEast, BasicSouth, true, { 64, 64 } },
        { "past the south-east corner", BasicEast + 47.9f, BasicSouth - 47.9f, true, { 64, 64 } },
        { "half a cell east", BasicEast + 48.0f, BasicSouth, false, {} },
        { "rounds up", BasicWest + 96 * 3 + 48.5f, BasicNorth - 96 * 5 - 47.5f, true, { 4, 5 } },
        { "no number", NAN, 0, false, {} },
    };
    for (const Case & c : cases) {
        Coord2u coord = { 777, 777 };
        EXPECT_EQ(c.valid, TrnQueryCoord(m_terrain, Vec2{ c.x, c.y }, &coord)) << c.what;
        const Coord2u want = c.valid ? c.coord : Coord2u{ 777, 777 };
        EXPECT_EQ(want.x, coord.x) << c.what;
        EXPECT_EQ(want.y, coord.y) << c.what;
    }
    EXPECT_ASSERTION(TrnQueryCoord(m_terrain, Vec2{ 0, 0 }, nullptr), "coord");
}

// Windows of rectangles anywhere, on and off the terrain, at every
// alignment: never a fault, aligned windows end at dims, and a window is
// non-empty exactly when the snapped rectangle reaches a vertex of the grid.
TEST_F(TrnQueryBasicTest, HeightWindowsAnywhere) {
    std::mt19937                          rng(58);
    std::uniform_real_distribution<float> pos(-12000, 12000), size(0, 4000);
    const unsigned                        alignments[] = { 1, 2, 8, 32 };
    for (int i = 0; i < 4000; ++i) {
        const float    x = pos(rng), y = pos(rng);
        const float    world[4] = { x, y, x + size(rng), y + size(rng) };
        const unsigned a        = alignments[i % 4];
        Rect2u         rect     = { 9, 9, 9, 9 };
        Coord2u        centre;
        int            window[2];
        const int      any = TrnQueryHeights(m_terrain, world, a, &rect, &centre, window);
        // The snapped rectangle, rounded to vertices as the window's edges are.
        const float hx = (world[2] - world[0]) * 0.5f, hy = (world[3] - world[1]) * 0.5f;
        const float cx = roundf((world[0] + hx) / 96) * 96, cy = roundf((world[1] + hy) / 96) * 96;
        const bool  reaches = roundf((cx + hx - BasicWest) / 96) >= 0 && roundf((cx - hx - BasicWest) / 96) <= 64 &&
                             roundf((BasicNorth - (cy - hy)) / 96) >= 0 && roundf((BasicNorth - (cy + hy)) / 96) <= 64;
        SCOPED_TRACE(testing::Message() << world[0] << " " << world[1] << " " << world[2] << " " << world[3]
                                        << " by " << a);
        EXPECT_EQ(any != 0, rect.x0 < rect.x1 && rect.y0 < rect.y1);
        if (a > 1 && any) {
            EXPECT_LE(rect.x1, 64u);
            EXPECT_LE(rect.y1, 64u);
            EXPECT_EQ(rect.x0 % a, 0u);
            EXPECT_EQ(rect.y0 % a, 0u);
        }
        if (a == 1) {
            EXPECT_EQ(reaches, any != 0);
            EXPECT_LE(rect.x1, 65u);
            EXPECT_LE(rect.y1, 65u);
        }
    }
}

TEST_F(TrnQueryBasicTest, HeightWindowOfTheWholeMap) {
    const float whole[4] = { BasicWest, BasicSouth, BasicEast, BasicNorth };
    Rect2u      rect;
    Coord2u     centre;
    int         window[2];
    EXPECT_EQ(1, TrnQueryHeights(m_terrain, whole, 1, &rect, &centre, window));
    EXPECT_EQ(0u, rect.x0);
    EXPECT_EQ(0u, rect.y0);
    EXPECT_EQ(65u, rect.x1);
    EXPECT_EQ(65u, rect.y1);
    EXPECT_EQ(32u, centre.x);
    EXPECT_EQ(32u, centre.y);
    EXPECT_EQ(65, window[0]);
    EXPECT_EQ(65, window[1]);
    EXPECT_ASSERTION(TrnQueryHeights(m_terrain, whole, 3, &rect, nullptr, nullptr), "MathBitCount(alignment) == 1");
}

TEST_F(TrnQueryBasicTest, RectangleIntersection) {
    struct Case {
        TrnRect a, b, want;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 5, -5, 20, 8 }, { 5, 0, 10, 8 } },
        { { 0, 0, 10, 10 }, { 2, 2, 3, 3 }, { 2, 2, 3, 3 } },
        { { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, { 20, 20, 10, 10 } },   // inverted: no overlap
        { { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, { 10, 0, 10, 10 } },     // touching: empty
    };
    for (const Case & c : cases) {
        TrnRect out;
        EXPECT_EQ(&out, MathRectIntersect(&out, c.a, c.b));
        EXPECT_EQ(0, memcmp(&out, &c.want, sizeof(out)));
        // The result may be written over either input.
        TrnRect a = c.a, b = c.b;
        MathRectIntersect(&a, a, c.b);
        MathRectIntersect(&b, c.a, b);
        EXPECT_EQ(0, memcmp(&a, &c.want, sizeof(a)));
        EXPECT_EQ(0, memcmp(&b, &c.want, sizeof(b)));
    }
}

// Chunk (1, 0)'s light map is dark (alpha 255) in the west half of the mip
// level the query should read and in the east half of every other level, so
// the answer shows both the level and the position sampled.
TEST_F(TrnQueryBasicTest, LightMapAlphaReadsTheChunksLevelAndPlace) {
    const float west = BasicWest + 3072 + 500, east = BasicWest + 3072 + 2500, y = BasicNorth - 1000;
    EXPECT_FALSE(TrnQueryLightMapAlphaFull(m_terrain, Vec2{ west, y })) << "no chunk";
    const struct {
        unsigned level, mip;
    } cases[] = { { 0, 2 }, { 1, 1 }, { 2, 0 }, { 3, 0 } };
    for (const auto & c : cases) {
        const unsigned want = c.mip;
        SetLightMap(1, 0, c.level, [want](u32 mip, unsigned column, unsigned across) -> u8 {
            const bool westHalf = column < across / 2;
            return (mip == want) == westHalf ? 255 : 254;
        });
        EXPECT_TRUE(TrnQueryLightMapAlphaFull(m_terrain, Vec2{ west, y })) << "level " << c.level;
        EXPECT_FALSE(TrnQueryLightMapAlphaFull(m_terrain, Vec2{ east, y })) << "level " << c.level;
        unsigned   level = 9;
        HGrTexture t     = TrnTexLightSample(m_terrain, Coord2u{ 63, 0 }, &level);
        EXPECT_NE(nullptr, t);
        EXPECT_EQ(c.level, level);
        HandleClose(t);
    }
    // A chunk without a light map.
    TrnChunkSetLightMap(TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 1, 0 }), nullptr);
    EXPECT_FALSE(TrnQueryLightMapAlphaFull(m_terrain, Vec2{ west, y }));
}

// The west and north edges belong to the first chunks, the east and south
// edges to none.
TEST_F(TrnQueryBasicTest, LightMapAlphaAtTheEdges) {
    auto dark = [](u32, unsigned, unsigned) -> u8 { return 255; };
    SetLightMap(0, 0, 2, dark);
    SetLightMap(1, 1, 2, dark);
    const struct {
        const char * what;
        float        x, y;
        bool         full;
    } cases[] = {
        { "west edge", BasicWest, BasicNorth - 10, true },     { "north edge", BasicWest + 10, BasicNorth, true },
        { "east edge", BasicEast, BasicSouth + 10, false },    { "south edge", BasicEast - 10, BasicSouth, false },
        { "inside the south-east chunk", BasicEast - 10, BasicSouth + 10, true },
        { "west of the map", BasicWest - 1, BasicNorth - 10, false }, { "north of the map", BasicWest + 10, BasicNorth + 1, false },
        { "no number", NAN, BasicNorth - 10, false },
    };
    for (const auto & c : cases)
        EXPECT_EQ(c.full, TrnQueryLightMapAlphaFull(m_terrain, Vec2{ c.x, c.y })) << c.what;
}

TEST_F(TrnQueryBasicTest, LightSampleWithoutChunksAndCallerErrors) {
    unsigned level = 7;
    EXPECT_EQ(nullptr, TrnTexLightSample(m_terrain, Coord2u{ 63, 63 }, &level));
    EXPECT_EQ(0u, level);
    EXPECT_EQ(nullptr, TrnTexLightSample(m_terrain, Coord2u{ 0, 0 }, nullptr));
    EXPECT_ASSERTION(TrnTexLightSample(nullptr, Coord2u{ 0, 0 }, &level), "terrainPtr");
    EXPECT_ASSERTION(TrnTexLightSample(m_terrain, Coord2u{ 64, 0 }, &level),
                     "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
    m_terrain->type = 1;
    EXPECT_ASSERTION(TrnTexLightSample(m_terrain, Coord2u{ 0, 0 }, &level), "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    m_terrain->type = TERRAIN_TYPE_CLIENT;
}

} // namespace
