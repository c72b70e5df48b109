// TrnTexLightTest: intensities, shadow masks, light texels by level and the DXT5 light map, against references written from the formulas.
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "../../Gr/GrTestContext.h"
#include "TestUtil.h"
#include "TrnPayloadWriter.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <string.h>
#include <vector>

namespace {

// The payload's map rectangle of chunksX x chunksY chunks.
MapParams LightRect (unsigned chunksX, unsigned chunksY) {
    MapParams p = {};
    p.x0        = 0;
    p.y1        = 3072.0f * chunksY;
    p.x1        = 3072.0f * chunksX;
    p.y0        = 0;
    return p;
}

class TrnTexLightTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        MsProgressInit(&m_progress, nullptr, nullptr);
    }
    void TearDown () override {
        if (m_terrain)
            TrnDestroy(m_terrain);
        LeaveInteractive();
    }

    void Import (const TrnWTerrain & t, const std::string & bloated) {
        m_terrain = TrnDataImport(LightRect(t.chunksX, t.chunksY), 0, (unsigned)bloated.size(), bloated.data(), L"",
                                  &m_progress);
        ASSERT_TRUE(m_terrain);
        for (unsigned y = 0; y < t.chunksY; ++y)
            for (unsigned x = 0; x < t.chunksX; ++x)
                TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ x, y });
    }
    // A flat terrain of one chunk, every vertex of intensity 0.
    void Blank () {
        TrnWTerrain t;
        t.intensity.assign(t.Cells(), 0);
        Import(t, t.Bloated());
    }
    TrnTexState & State () { return m_terrain->texturing; }
    void          SetIntensity (unsigned x, unsigned y, u8 value) { *TileGridCell(&m_terrain->mapMgr.intensity, x, y) = value; }
    // Mask bit of level-0 texel (x, y) of the chunk; the border is -8 .. 263.
    void SetMask (int x, int y) {
        const unsigned bit = (unsigned)(x + 8);
        State().shadowMask[(y + 8) * 34 + bit / 8] |= (u8)(0x80u >> (bit % 8));
    }
    u8 * FullCells (const Coord2u & chunk) {
        TrnShadowStore & s = m_terrain->mapMgr.shadows;
        return s.cells.Data() + (chunk.y * s.chunks.x + chunk.x) * 128;
    }
    // Every row step of a level, checking the step words.
    void Rows (const Coord2u & chunk, unsigned level) {
        const unsigned steps = TrnTexLightRowSteps(level);
        for (u32 step = 0; step < steps; ++step) {
            const u32 next = TrnTexStepLightRows(&State(), m_terrain, chunk, level, step);
            EXPECT_EQ(step + 1 < steps ? step + 1 : TRN_TEX_STEP_ENCODE, next);
        }
    }
    u8 Texel (unsigned level, unsigned x, unsigned y) { return State().lightBuffer[y * (256u >> level) + x]; }

    MsProgress   m_progress;
    TrnTerrain * m_terrain = nullptr;
};

TEST_F(TrnTexLightTest, StepCosts) {
    const struct {
        unsigned steps, row, encode;
    } want[4] = { { 2, 1000, 1000 }, { 1, 1000, 601 }, { 1, 210, 151 }, { 1, 125, 38 } };
    for (unsigned level = 0; level < 4; ++level) {
        EXPECT_EQ(want[level].steps, TrnTexLightRowSteps(level)) << level;
        EXPECT_EQ(want[level].row, TrnTexLightRowCost(level)) << level;
        EXPECT_EQ(want[level].encode, TrnTexLightEncodeCost(level)) << level;
    }
    EXPECT_EQ(300, TRN_TEX_SHADOW_COST);
}

// Flat ground at the default angle: every vertex 251, every texel 251 at
// every level, and every block of every mip level alpha 4 with index 0 over
// the shadow colour.
TEST_F(TrnTexLightTest, FlatGroundAtTheDefaultAngle) {
    TrnWTerrain t;
    t.angle       = 0.6981317f;
    t.shadowColor = 0x1234;
    ASSERT_EQ(251, t.FlatIntensity());
    Import(t, t.Bloated());
    // The run-time intensity agrees with the payload's.
    TrnTexIntensityChunk(&State(), m_terrain, Rect2u{ 0, 0, 33, 33 });
    for (unsigned y = 0; y < 33; ++y)
        for (unsigned x = 0; x < 33; ++x)
            ASSERT_EQ(251, *TileGridCell(&m_terrain->mapMgr.intensity, x, y)) << x << "," << y;
    for (unsigned level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(TrnTexLightShadowMask(&State(), m_terrain, Coord2u{ 0, 0 }));
        Rows(Coord2u{ 0, 0 }, level);
        const unsigned side = 256u >> level;
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                ASSERT_EQ(251, Texel(level, x, y)) << x << "," << y;
        TrnTexStepLightEncode(&State(), level);
        ASSERT_TRUE(State().m_lightMap);
        const u8 block[16] = { 4, 4, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x34, 0x12, 0, 0, 0, 0 };
        for (unsigned mip = 0; mip < 9 - level; ++mip) {
            const u32 bytes = ImgCalcFormatLevelSize(GR_FORMAT_DXT5, Coord2u{ side, side }, mip);
            for (u32 at = 0; at < bytes; at += 16)
                ASSERT_EQ(0, memcmp((u8 *)State().m_lightMap[mip] + at, block, 16)) << mip << " @" << at;
        }
        EXPECT_ASSERTION(TrnTexStepLightEncode(&State(), level), "!m_lightMap");
        TrnTexLightRelease(&State());
        EXPECT_EQ(nullptr, State().m_lightMap);
    }
}

// The planes of a tile at level 0 rounded to nearest; wholly shadowed tiles
// are dark; a mask neighbourhood all set darkens fully, its own bit alone a
// quarter.
TEST_F(TrnTexLightTest, TileShadingAndShadow) {
    Blank();
    SetIntensity(0, 0, 0);
    SetIntensity(1, 0, 80);
    SetIntensity(0, 1, 80);
    SetIntensity(1, 1, 160);
    Rows(Coord2u{ 0, 0 }, 0);
    EXPECT_EQ(0, Texel(0, 0, 0));
    EXPECT_EQ(80, Texel(0, 4, 4));
    EXPECT_EQ(140, Texel(0, 7, 7));

    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            SetIntensity(x, y, 200);
    FullCells(Coord2u{ 0, 0 })[4 * 3] = 0x20;   // tile (2, 3)
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            SetMask(100 + x, 60 + y);
    SetMask(160, 160);
    Rows(Coord2u{ 0, 0 }, 0);
    for (unsigned y = 24; y < 32; ++y)
        for (unsigned x = 16; x < 24; ++x)
            EXPECT_EQ(0, Texel(0, x, y)) << "full-shadow tile " << x << "," << y;
    EXPECT_EQ(200, Texel(0, 15, 24)) << "its neighbour";
    EXPECT_EQ(0, Texel(0, 100, 60)) << "3 x 3 set";
    EXPECT_EQ(150, Texel(0, 160, 160)) << "own bit alone";
    EXPECT_EQ(175, Texel(0, 161, 160)) << "a side neighbour's bit: 2 of 16";
    EXPECT_EQ(200, Texel(0, 162, 162));
}

// The light texels of one level by the formulas, one texel at a time.
struct LightReference {
    std::vector<u8> intensity;   // 33 x 33
    std::vector<u8> mask;        // 272 x 34
    std::vector<u8> full;        // 128
    bool Bit (int x, int y) const { return (mask[(y + 8) * 34 + (x + 8) / 8] >> (7 - (x + 8) % 8)) & 1; }
    unsigned I (unsigned x, unsigned y) const { return intensity[y * 33 + x]; }

    u8 Texel (unsigned level, unsigned X, unsigned Y) const {
        const unsigned n = 8 >> level, tx = X / n, ty = Y / n, c = X % n, r = Y % n;
        if ((full[ty * 4 + tx / 8] >> (7 - tx % 8)) & 1)
            return 0;
        const int i0 = I(tx, ty), i1 = I(tx + 1, ty), i2 = I(tx, ty + 1), i3 = I(tx + 1, ty + 1);
        int       t;
        if (level == 3)
            t = i0;
        else if (level == 2)
            t = c == 0 && r == 0 ? i0 : c == 1 && r == 0 ? (i0 + i1 + 1) / 2 : c == 0 ? (i0 + i2 + 1) / 2 : (i1 + i2 + 1) / 2;
        else {
            const int m = (int)n, cc = (int)c, rr = (int)r;
            t = cc + rr <= m ? (m * i0 + m / 2 + cc * (i1 - i0) + rr * (i2 - i0)) / m
                             : (m * i3 + m / 2 - (m - cc) * (i3 - i2) - (m - rr) * (i3 - i1)) / m;
        }
        // The darkness weight from the level-0 mask bits the texel covers.
        const int s = 8 / (int)n, x0 = (int)X * s, y0 = (int)Y * s;
        auto count = [&](int x, int y, int size) {
            int k = 0;
            for (int dy = 0; dy < size; ++dy)
                for (int dx = 0; dx < size; ++dx)
                    k += Bit(x + dx, y + dy);
            return k;
        };
        int w = 0, whole = 0;
        if (level == 0 || level == 1) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    w += (dx ? 1 : 2) * (dy ? 1 : 2) * count(x0 + dx * s, y0 + dy * s, s);
            whole = level == 0 ? 16 : 64;
        }
        else {
            w     = count(x0, y0, s);
            whole = level == 2 ? 16 : 64;
        }
        return (u8)(((whole - w) * t) / whole);
    }
};

TEST_F(TrnTexLightTest, EveryLevelMatchesTheFormulas) {
    std::mt19937 rng(122);
    for (unsigned round = 0; round < 2; ++round)
        for (unsigned level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level << " round " << round);
            TrnWTerrain t;
            t.chunksX = 2;
            t.chunksY = 2;
            t.intensity.resize(t.Cells());
            if (!m_terrain)
                Import(t, t.Bloated());
            const Coord2u  chunk = { 1, round };
            LightReference ref;
            ref.intensity.resize(33 * 33);
            for (unsigned y = 0; y <= 32; ++y)
                for (unsigned x = 0; x <= 32; ++x) {
                    ref.intensity[y * 33 + x] = (u8)(rng() % 256);
                    SetIntensity(32 + x, 32 * round + y, ref.intensity[y * 33 + x]);
                }
            ref.mask.resize(272 * 34);
            // Shadows in patches, so that whole, partial and empty
            // neighbourhoods all occur.
            for (auto & b : ref.mask)
                b = rng() % 3 == 0 ? (u8)rng() : rng() % 2 ? 0xFF : 0;
            memcpy(State().shadowMask, ref.mask.data(), ref.mask.size());
            ref.full.resize(128);
            for (auto & b : ref.full)
                b = (u8)(rng() & rng() & rng());
            memcpy(FullCells(chunk), ref.full.data(), 128);
            Rows(chunk, level);
            const unsigned side = 256u >> level;
            for (unsigned y = 0; y < side; ++y)
                for (unsigned x = 0; x < side; ++x)
                    ASSERT_EQ(ref.Texel(level, x, y), Texel(level, x, y)) << x << "," << y;
        }
}

// Each mip level encodes the 2 x 2 averages of the level above, block by
// block with the block's least and greatest value as its alpha ends.
TEST_F(TrnTexLightTest, EncodingReducesEveryLevel) {
    Blank();
    std::mt19937 rng(7);
    for (unsigned level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        const unsigned side = 256u >> level;
        std::vector<u8> texels(side * side);
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                texels[y * side + x] = (u8)((x * 3 + y * 5 + rng() % 40) & 0xFF);
        memcpy(State().lightBuffer, texels.data(), texels.size());
        TrnTexStepLightEncode(&State(), level);
        unsigned s = side;
        for (unsigned mip = 0; mip < 9 - level; ++mip, s = s > 1 ? s / 2 : 1) {
            const unsigned blocks = s >= 4 ? s / 4 : 1;
            if (s >= 4) {
                for (unsigned by = 0; by < blocks; ++by)
                    for (unsigned bx = 0; bx < blocks; ++bx) {
                        unsigned lo = 255, hi = 0, sum = 0;
                        for (unsigned y = 0; y < 4; ++y)
                            for (unsigned x = 0; x < 4; ++x) {
                                const unsigned v = texels[(4 * by + y) * s + 4 * bx + x];
                                lo = v < lo ? v : lo;
                                hi = v > hi ? v : hi;
                                sum += v;
                            }
                        const u8 * b = (u8 *)State().m_lightMap[mip] + 16 * (by * blocks + bx);
                        ASSERT_EQ(255 - lo, b[0]) << mip << ": " << bx << "," << by;
                        ASSERT_EQ(255 - hi, b[1]) << mip << ": " << bx << "," << by;
                    }
            }
            // The next level's texels.
            if (s >= 2) {
                std::vector<u8> half((s / 2) * (s / 2));
                for (unsigned y = 0; y < s / 2; ++y)
                    for (unsigned x = 0; x < s / 2; ++x)
                        half[y * (s / 2) + x] = (u8)((texels[2 * y * s + 2 * x] + texels[2 * y * s + 2 * x + 1] +
                                                      texels[(2 * y + 1) * s + 2 * x] +
                                                      texels[(2 * y + 1) * s + 2 * x + 1]) >> 2);
                texels.swap(half);
            }
        }
        TrnTexLightRelease(&State());
    }
}

// A shadow record from the payload is the mask; a damaged one leaves the
// chunk unshadowed with an error.
TEST_F(TrnTexLightTest, ShadowMaskFromTheStore) {
    TrnWTerrain     t;
    std::vector<u8> bits(272 * 34);
    for (unsigned y = 0; y < 272; ++y)
        for (unsigned x = (y * 7) % 50; x < 272; x += 50)
            bits[y * 34 + x / 8] |= (u8)(0x80u >> (x % 8));
    TrnWShadow shadow;
    shadow.runs     = TrnWShadowRuns(bits);
    shadow.cells[5] = 0x81;
    t.shadows       = { shadow };
    Import(t, t.Bloated());
    EXPECT_TRUE(TrnTexLightShadowMask(&State(), m_terrain, Coord2u{ 0, 0 }));
    EXPECT_EQ(0, memcmp(State().shadowMask, bits.data(), bits.size()));
    EXPECT_EQ(0x81, FullCells(Coord2u{ 0, 0 })[5]);

    // The record ends two runs short.
    m_terrain->mapMgr.shadows.records[0].bytes -= 2;
    CTestLogCapture log;
    EXPECT_FALSE(TrnTexLightShadowMask(&State(), m_terrain, Coord2u{ 0, 0 }));
    EXPECT_EQ(1, log.Count(L"Shadow decompression failure"));
    for (u8 b : State().shadowMask)
        ASSERT_EQ(0, b);

    TrnChunkRelease(&m_terrain->chunkMgr, Coord2u{ 0, 0 });
    EXPECT_ASSERTION(TrnTexLightShadowMask(&State(), m_terrain, Coord2u{ 0, 0 }), "chunk");
}

// Relighting a chunk recomputes the intensities the bloat wrote, bit for
// bit, from the heights inside and around it.
TEST_F(TrnTexLightTest, ChunkIntensityMatchesTheBloat) {
    TrnWTerrain t;
    t.chunksX = 2;
    t.chunksY = 2;
    t.angleStep = 77;
    for (unsigned i = 0; i < 4; ++i) {
        TrnWChunk c = TrnWChunk::Flat(100);
        for (unsigned b = 0; b < 64; ++b)
            for (unsigned k = 1; k < 16; ++k)
                c.k[b][k] = (int)((b * 31 + k * 17 + i * 5) % 23) - 11;
        t.chunks.push_back(c);
    }
    TArray<u8> bloated;
    ASSERT_TRUE(TrnDataBloat(LightRect(2, 2), (unsigned)t.Stripped().size(), t.Stripped().data(), &m_progress, &bloated));
    Import(t, std::string((const char *)bloated.Data(), bloated.Count()));
    TileGrid *      grid = &m_terrain->mapMgr.intensity;
    std::vector<u8> bloat(64 * 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            bloat[y * 64 + x]        = *TileGridCell(grid, x, y);
            *TileGridCell(grid, x, y) = 0;
        }
    for (unsigned cy = 0; cy < 2; ++cy)
        for (unsigned cx = 0; cx < 2; ++cx)
            TrnTexIntensityChunk(&State(), m_terrain, Rect2u{ 32 * cx, 32 * cy, 32 * cx + 33, 32 * cy + 33 });
    unsigned lit = 0;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            ASSERT_EQ(bloat[y * 64 + x], *TileGridCell(grid, x, y)) << x << "," << y;
            lit += bloat[y * 64 + x] != bloat[0];
        }
    EXPECT_GT(lit, 1000u) << "the fixture has relief";
    // A rectangle touches only its own vertices.
    *TileGridCell(grid, 5, 5) = 1;
    TrnTexIntensityChunk(&State(), m_terrain, Rect2u{ 6, 5, 10, 9 });
    EXPECT_EQ(1, *TileGridCell(grid, 5, 5));
}

// Outside the interactive context the terrain makes no light buffer.
TEST_F(TrnTexLightTest, NoLightBufferWithoutTheInteractiveContext) {
    Blank();
    EXPECT_NE(nullptr, State().lightBuffer);
    TrnDestroy(m_terrain);
    m_terrain = nullptr;
    PropContext * other = PropContextCreate(0);
    PropContextSet(other);
    TrnWTerrain       t;
    const std::string bloated = t.Bloated();
    TrnTerrain * terrain = TrnDataImport(LightRect(1, 1), 0, (unsigned)bloated.size(), bloated.data(), L"", &m_progress);
    EXPECT_TRUE(terrain);
    if (terrain) {
        EXPECT_EQ(nullptr, terrain->texturing.lightBuffer);
        TrnDestroy(terrain);
    }
    PropContextSet(m_context);
    PropContextDestroy(other);
}

} // namespace
