// TrnTexBlendTest: corner codes, tile layers, atlas coordinates, the block operations and the distant chunks' texture phases.
#include "Engine/Map/Terrain/TrnTexBlend.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTexBlock.h"
#include "Engine/Map/Terrain/TrnUpdate.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

TrnDxt3Block Uniform3 (u16 color, u8 alphaByte) {
    TrnDxt3Block b;
    memset(b.alpha, alphaByte, sizeof(b.alpha));
    b.c0 = b.c1 = color;
    b.indices = 0;
    return b;
}

// The colour that marks cell m of tile t: every cell of every tile its own.
u16 CellColor (unsigned tile, unsigned cell) {
    return (u16)((tile * 7 + 3) << 11 | (cell * 3 + 1) << 5 | (tile + cell) % 32);
}

// A terrain of 64 x 64 cells (2 x 2 chunks) and a tile set whose records'
// cells are uniform opaque blocks of CellColor, made without files.
class TrnTexBlendTest : public ::testing::Test {
protected:
    void SetUp () override {
        MapParams params = {};
        params.x0 = 0.0f, params.y0 = 0.0f, params.x1 = 6144.0f, params.y1 = 6144.0f;
        m_terrain = TrnCreateFromStrip(params, 0);
        ASSERT_NE(m_terrain, nullptr);
        m_tex = &m_terrain->texturing;
    }
    void TearDown () override {
        TrnDestroy(m_terrain);
    }
    void Tiles (unsigned count, const std::vector<u8> & keys) {
        TrnTileSet * set = &m_tex->tileSet;
        TrnTileSetClear(set);
        set->solid = TrnTileTextureCreateSolid();
        TrnTexAtlasReset(&set->atlas, count);
        for (unsigned t = 0; t < count; ++t) {
            TrnTileTexture * record = TrnTileTextureCreateSolid();
            for (unsigned level = 0; level < 4; ++level) {
                const unsigned n     = (8u >> level) * (8u >> level);
                TrnDxt3Block * cells = (TrnDxt3Block *)record->loRes[level];
                for (unsigned m = 0; m < 16; ++m)
                    for (unsigned i = 0; i < n; ++i)
                        cells[m * n + i] = Uniform3(CellColor(t, m), 0xFF);
            }
            set->byName.HashAdd(record, t + 1);
            set->records.Add(record);
            TrnTexAtlasPlace(&set->atlas, record);
        }
        TrnMapSetTileTypes(&m_terrain->mapMgr, (unsigned)keys.size(), keys.data());
    }
    void SetTile (unsigned x, unsigned y, u8 tile) {
        *TileGridCell(&m_terrain->mapMgr.tileIndex, x, y) = tile;
    }
    // The corners of tile (x, y) of chunk (0, 0).
    void Corners (unsigned x, unsigned y, u8 t0, u8 t1, u8 t2, u8 t3) {
        SetTile(x, y, t0), SetTile(x + 1, y, t1), SetTile(x, y + 1, t2), SetTile(x + 1, y + 1, t3);
    }
    // A texture task of the chunk at the head of its queue, at phase 3 of
    // the chunk's texture level.
    TrnTask * BlendTask (const Coord2u & chunk, i32 level) {
        TrnChunkGetOrCreate(&m_terrain->chunkMgr, chunk)->textureLevel = level;
        TrnTaskAdd(&m_terrain->taskMgr, TASK_TEXTURE, 1, chunk);
        TrnTask * task = TrnTaskHead(&m_terrain->taskMgr, TASK_TEXTURE);
        task->phase    = TRN_TEX_PHASE_BLEND_LO;
        return task;
    }
    void EndTask (const Coord2u & chunk) {
        TrnTaskRemoveChunk(&m_terrain->taskMgr, TASK_TEXTURE, chunk);
    }
    u8 Code (unsigned x, unsigned y) {
        m_tex->cornerChunk = Coord2u{ (u32)-1, (u32)-1 };
        TrnTexCornerCodes(m_tex, m_terrain, Coord2u{ 0, 0 });
        return m_tex->cornerCodes[y * 32 + x];
    }

    TrnTerrain *  m_terrain = nullptr;
    TrnTexState * m_tex     = nullptr;
};

u8 Order (unsigned a, unsigned b, unsigned c, unsigned d) {
    return (u8)(a | b << 2 | c << 4 | d << 6);
}

} // namespace

TEST_F(TrnTexBlendTest, CornerCodesOrderTheCornersByKey) {
    Tiles(4, { 5, 1, 9, 3 });
    struct Case {
        u8 t[4];
        u8 want;
    } cases[] = {
        { { 0, 0, 0, 0 }, Order(0, 1, 2, 3) },
        { { 1, 1, 0, 1 }, Order(0, 1, 3, 2) },     // keys (A, A, B, A)
        { { 0, 1, 0, 1 }, Order(1, 3, 2, 0) },     // keys (5, 1, 5, 1): the pattern (1, 0, 1, 0)
        { { 0, 0, 0, 1 }, Order(3, 1, 2, 0) },     // keys (5, 5, 5, 1): the pattern (1, 1, 1, 0)
        { { 2, 0, 3, 1 }, Order(3, 2, 1, 0) },     // keys 9, 5, 3, 1
    };
    for (const Case & c : cases) {
        Corners(4, 6, c.t[0], c.t[1], c.t[2], c.t[3]);
        EXPECT_EQ(Code(4, 6), c.want) << (int)c.t[0] << (int)c.t[1] << (int)c.t[2] << (int)c.t[3];
    }
}

TEST_F(TrnTexBlendTest, TheCacheHoldsOneChunksCodes) {
    Tiles(2, { 1, 2 });
    Corners(0, 0, 1, 0, 0, 0);
    TrnTexCornerCodes(m_tex, m_terrain, Coord2u{ 0, 0 });
    const u8 first = m_tex->cornerCodes[0];
    EXPECT_EQ(first, Order(1, 2, 3, 0));
    Corners(0, 0, 0, 0, 0, 0);
    TrnTexCornerCodes(m_tex, m_terrain, Coord2u{ 0, 0 });
    EXPECT_EQ(m_tex->cornerCodes[0], first);       // the same chunk: kept
    TrnTexCornerCodes(m_tex, m_terrain, Coord2u{ 1, 0 });
    TrnTexCornerCodes(m_tex, m_terrain, Coord2u{ 0, 0 });
    EXPECT_EQ(m_tex->cornerCodes[0], Order(0, 1, 2, 3));
}

TEST_F(TrnTexBlendTest, EqualKeysDrawOneLayerAndStillDrawTheGenerator) {
    Tiles(2, { 1, 1 });
    const u8  tiles[4] = { 1, 0, 0, 1 };
    TrnHighVertex v[4];
    for (u32 variation = 0; variation < 4; ++variation) {
        TrnTexSeedChunk(m_tex, Coord2u{ 1, 1 });
        RandomGen gen;
        RandomSeed(&gen, 1u << 16 ^ 1u);
        const u32 drawn = RandomNext(&gen) & 3;
        TrnTexBlendHiTile(m_tex, m_terrain, tiles, Order(0, 1, 2, 3), variation, v);
        const TrnTexAtlas & a = m_tex->tileSet.atlas;
        const u32           q = variation ? variation : drawn;
        const TrnTileTexture * r = m_tex->tileSet.records[1];
        EXPECT_FLOAT_EQ(v[0].layers[0], a.quadOrigin[q][0] + r->atlasU) << variation;
        EXPECT_FLOAT_EQ(v[0].layers[1], a.quadOrigin[q][1] + r->atlasV) << variation;
        EXPECT_FLOAT_EQ(v[3].layers[0], a.quadOrigin[q][0] + r->atlasU + a.quadU) << variation;
        EXPECT_FLOAT_EQ(v[3].layers[1], a.quadOrigin[q][1] + r->atlasV + a.quadV) << variation;
        for (unsigned l = 1; l < 3; ++l) {
            EXPECT_FLOAT_EQ(v[0].layers[2 * l], a.blankCentreU);
            EXPECT_FLOAT_EQ(v[3].layers[2 * l + 1], a.blankCentreV + a.texelV);
        }
        // One draw per tile, given variation or not.
        EXPECT_EQ(RandomNext(&m_tex->random), RandomNext(&gen));
    }
}

TEST_F(TrnTexBlendTest, AGroupAddsItsCellsPiecesAsLayers) {
    Tiles(3, { 1, 4, 7 });
    const TrnTexAtlas & a = m_tex->tileSet.atlas;
    // Keys (A, A, B, A): corner 2 alone, cell 4, the first quadrant turned.
    {
        const u8      tiles[4] = { 0, 0, 1, 0 };
        TrnHighVertex v[4];
        TrnTexBlendHiTile(m_tex, m_terrain, tiles, Order(0, 1, 3, 2), 1, v);
        const TrnTileTexture * r  = m_tex->tileSet.records[1];
        const float            ou = a.quadOrigin[1][0] + r->atlasU, ov = a.quadOrigin[1][1] + r->atlasV;
        EXPECT_FLOAT_EQ(v[0].layers[2], ou + a.quadU);
        EXPECT_FLOAT_EQ(v[0].layers[3], ov + a.quadV);
        EXPECT_FLOAT_EQ(v[3].layers[2], ou);
        EXPECT_FLOAT_EQ(v[3].layers[3], ov);
        EXPECT_FLOAT_EQ(v[0].layers[4], a.blankCentreU);
    }
    // Corners 1 and 2 of tile 2 over tile 0: cell 6, two pieces (R1, then Q1).
    {
        const u8      tiles[4] = { 0, 2, 2, 0 };
        TrnHighVertex v[4];
        TrnTexBlendHiTile(m_tex, m_terrain, tiles, Order(0, 3, 1, 2), 2, v);
        const TrnTileTexture * r  = m_tex->tileSet.records[2];
        const float            ou = a.quadOrigin[1][0] + r->atlasU, ov = a.quadOrigin[1][1] + r->atlasV;
        EXPECT_FLOAT_EQ(v[1].layers[2], ou);              // turned: vertex 1 at (ou, ov + sv)
        EXPECT_FLOAT_EQ(v[1].layers[3], ov + a.quadV);
        EXPECT_FLOAT_EQ(v[1].layers[4], ou + a.quadU);    // plain
        EXPECT_FLOAT_EQ(v[1].layers[5], ov);
    }
}

TEST_F(TrnTexBlendTest, FourKeysDrawTheFirstThreeLayersLoggedOnce) {
    Tiles(4, { 1, 2, 3, 4 });
    const u8        tiles[4] = { 0, 1, 2, 3 };
    CTestLogCapture log;
    TrnHighVertex   v[4];
    TrnTexBlendHiTile(m_tex, m_terrain, tiles, Order(0, 1, 2, 3), 1, v);
    TrnDxt1Block out[64];
    TrnTexBlendLoTile(m_tex, m_terrain, 0, tiles, Order(0, 1, 2, 3), 8, 8, 1, out);
    TrnTexBlendLoTile(m_tex, m_terrain, 0, tiles, Order(0, 1, 2, 3), 8, 8, 1, out);
    EXPECT_EQ(log.Count(L"more than 3 layers"), 1);
    // Opaque layers: the last one drawn shows, the tile of corner 2 with cell 4.
    EXPECT_EQ(out[0].c0, CellColor(2, 4));
}

TEST_F(TrnTexBlendTest, ATileIndexWithoutARecordDrawsWhiteFarAndTheBlankSlotNear) {
    Tiles(1, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 });
    const u8     tiles[4] = { 9, 9, 9, 9 };
    TrnDxt1Block out[64];
    TrnTexBlendLoTile(m_tex, m_terrain, 0, tiles, Order(0, 1, 2, 3), 8, 8, 1, out);
    EXPECT_EQ(out[0].c0, 0xFFFF);
    TrnHighVertex v[4];
    TrnTexBlendHiTile(m_tex, m_terrain, tiles, Order(0, 1, 2, 3), 1, v);
    EXPECT_FLOAT_EQ(v[0].layers[0], m_tex->tileSet.atlas.blankCentreU);
}

// With every variation left to the generator, each level of the distant
// texture and the near geometry draw the same quadrant at every tile.
TEST_F(TrnTexBlendTest, VariationsAgreeAtEveryLevelAndInHighDetail) {
    Tiles(1, { 3 });
    TrnTask * task   = BlendTask(Coord2u{ 1, 0 }, 0);
    i64       budget = 1000000;
    while (task->phase == TRN_TEX_PHASE_BLEND_LO)
        ASSERT_TRUE(TrnTexStepBlendLo(m_tex, m_terrain, &budget));
    EndTask(Coord2u{ 1, 0 });
    TrnGeoWork work;
    TrnGeoWorkInit(&work);
    TrnGeoBuildHighVertices(&work, m_terrain, Coord2u{ 1, 0 });
    const TrnTexAtlas &    a = m_tex->tileSet.atlas;
    const TrnTileTexture * r = m_tex->tileSet.records[0];
    static const u8        baseCell[4] = { 12, 2, 5, 8 };
    unsigned               seen[4] = {};
    for (unsigned t = 0; t < 1024; ++t) {
        const float u = work.highVerts[4 * t].layers[0] - r->atlasU, v = work.highVerts[4 * t].layers[1] - r->atlasV;
        unsigned    q = 0;
        for (; q < 4; ++q)
            if (u == a.quadOrigin[q][0] && v == a.quadOrigin[q][1])
                break;
        ASSERT_LT(q, 4u) << t;
        ++seen[q];
        for (unsigned level = 0; level < 4; ++level) {
            const unsigned       n     = 8u >> level;
            const TrnDxt1Block * image = (const TrnDxt1Block *)m_tex->m_loResBuffer[level];
            const TrnDxt1Block & block = image[(t / 32) * n * 32 * n + (t % 32) * n];
            ASSERT_EQ(block.c0, CellColor(0, baseCell[q])) << t << " at level " << level;
        }
    }
    for (unsigned q = 0; q < 4; ++q)
        EXPECT_GT(seen[q], 150u);
    TrnGeoWorkFree(&work);
    GrImageFree(m_tex->m_loResBuffer);
    m_tex->m_loResBuffer = nullptr;
}

TEST_F(TrnTexBlendTest, ALowChunkAtLevelTwoRunsLevelsTwoAndThreeThenItsMips) {
    Tiles(2, { 1, 2 });
    for (unsigned y = 0; y <= 64; ++y)
        for (unsigned x = 0; x <= 64; ++x)
            SetTile(x, y, (u8)((x / 3 + y / 5) % 2));
    TrnTask * task   = BlendTask(Coord2u{ 0, 1 }, 2);
    i64       budget = 999;
    EXPECT_FALSE(TrnTexStepBlendLo(m_tex, m_terrain, &budget));
    EXPECT_EQ(budget, 999);
    EXPECT_EQ(m_tex->m_loResBuffer, nullptr);

    std::vector<u32> steps;
    while (task->phase == TRN_TEX_PHASE_BLEND_LO) {
        budget = 1000;
        ASSERT_TRUE(TrnTexStepBlendLo(m_tex, m_terrain, &budget));
        EXPECT_EQ(budget, 0);
        steps.push_back(task->step);
    }
    EXPECT_EQ(steps, (std::vector<u32>{ 16, 1u << 16, 0 }));
    EXPECT_EQ(task->phase, (u32)TRN_TEX_PHASE_BLEND_LO_MIPS);
    ASSERT_NE(m_tex->m_loResBuffer, nullptr);

    budget = 264;
    EXPECT_FALSE(TrnTexStepBlendLoMips(m_tex, m_terrain, &budget));
    budget = 265;
    ASSERT_TRUE(TrnTexStepBlendLoMips(m_tex, m_terrain, &budget));
    EXPECT_EQ(task->phase, (u32)TRN_TEX_PHASE_FINISH);
    EndTask(Coord2u{ 0, 1 });
    // 256 texels, 9 levels; the 64-texel level is reduced from the 128 one.
    const TrnDxt1Block * l1 = (const TrnDxt1Block *)m_tex->m_loResBuffer[1];
    const TrnDxt1Block * l2 = (const TrnDxt1Block *)m_tex->m_loResBuffer[2];
    TrnDxt1Block         want;
    TrnTexBlockReduce(&want, l1 + 2 * 32 * 3 + 2 * 5, 32);
    EXPECT_EQ(memcmp(&want, l2 + 3 * 16 + 5, sizeof(want)), 0);
    GrImageFree(m_tex->m_loResBuffer);
    m_tex->m_loResBuffer = nullptr;
}

//============================================================================
// Block operations
//============================================================================
TEST(TrnTexBlockTest, EncodeTakesTheEndsByKeyAndTheGreaterAsC0) {
    TrnTexel t[16];
    for (unsigned i = 0; i < 16; ++i)
        t[i] = TrnTexel{ 10, 20, 5 };
    TrnDxt1Block b;
    TrnTexBlockEncode(&b, t);
    EXPECT_EQ(b.c0, (u16)(10 << 11 | 20 << 5 | 5));
    EXPECT_EQ(b.c1, b.c0);
    EXPECT_EQ(b.indices, 0x55555555u);     // every texel at the least-key end, c1

    // Black to white over four texels: positions 0..3 give indices 1, 3, 2, 0.
    const TrnTexel ramp[4] = { { 0, 0, 0 }, { 10, 21, 10 }, { 21, 42, 21 }, { 31, 63, 31 } };
    for (unsigned i = 0; i < 16; ++i)
        t[i] = ramp[i % 4];
    TrnTexBlockEncode(&b, t);
    EXPECT_EQ(b.c0, 0xFFFF);
    EXPECT_EQ(b.c1, 0x0000);
    const u32 rampIndex[4] = { 1, 3, 2, 0 };
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ((b.indices >> (2 * i)) & 3, rampIndex[i % 4]) << i;

    // A least-key colour of greater value than the greatest-key one is c0.
    for (unsigned i = 0; i < 16; ++i)
        t[i] = i < 8 ? TrnTexel{ 31, 0, 0 } : TrnTexel{ 0, 40, 0 };   // keys 93 and 200
    TrnTexBlockEncode(&b, t);
    EXPECT_EQ(b.c0, 0xF800);
    EXPECT_EQ(b.c1, 40 << 5);
    EXPECT_EQ(b.indices & 3, 0u);
    EXPECT_EQ((b.indices >> 30) & 3, 1u);
}

TEST(TrnTexBlockTest, ChooserCopiesOpaqueAndClearLayersAndComposesTheRest) {
    const TrnDxt3Block bottom = Uniform3(0x001F, 0x00);    // its alpha is never looked at
    const TrnDxt3Block middle = Uniform3(0x07E0, 0xFF);
    const TrnDxt3Block clear  = Uniform3(0xF800, 0x00);
    const TrnDxt3Block top    = Uniform3(0xF800, 0xFF);
    const TrnDxt3Block half   = Uniform3(0xF800, 0x88);    // alpha 8: a = 136
    TrnDxt1Block       out;
    auto choose = [&](const TrnDxt3Block & b, const TrnDxt3Block & m, const TrnDxt3Block & t) {
        TrnTexBlockChoose(&out, (const u8 *)&b, (const u8 *)&m, (const u8 *)&t);
        return out.c0;
    };
    EXPECT_EQ(choose(bottom, middle, top), 0xF800);
    EXPECT_EQ(choose(bottom, middle, clear), 0x07E0);
    EXPECT_EQ(choose(bottom, clear, clear), 0x001F);
    // Half red over green: red (136 * 31 * 258) >> 16 = 16, green (119 * 63 * 258) >> 16 = 29.
    EXPECT_EQ(choose(bottom, middle, half), (u16)(16 << 11 | 29 << 5));
    // Half red over blue through a clear middle: blue (119 * 31 * 258) >> 16 = 14.
    EXPECT_EQ(choose(bottom, clear, half), (u16)(16 << 11 | 14));
}

TEST(TrnTexBlockTest, AColourHalfOfThreeColoursIsWrittenWithFour) {
    // c0 < c1 in a DXT3 block draws four colours; copied to DXT1 unchanged it
    // would draw three and a transparent black.
    TrnDxt3Block top = Uniform3(0x0000, 0xFF);
    top.c1           = 0xFFFF;
    top.indices      = 0xE4E4E4E4;      // texels 0, 1, 2, 3 in each row
    TrnDxt1Block out;
    TrnTexBlockChoose(&out, g_trnTexClearBlock, g_trnTexClearBlock, (const u8 *)&top);
    EXPECT_GT(out.c0, out.c1);
    TrnTexel got[16], want[16];
    TrnTexBlockDecode(got, out.c0, out.c1, out.indices);
    TrnTexBlockDecode(want, top.c0, top.c1, top.indices);
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(got[i].r, want[i].r) << i;
        EXPECT_EQ(got[i].g, want[i].g) << i;
    }
}

TEST(TrnTexBlockTest, ReduceAveragesTwoByTwoTexels) {
    TrnDxt1Block source[4];
    // Four greys on one line, so that the halved block holds them exactly.
    const u16    colors[4] = { 0x0000, 10 << 11 | 21 << 5 | 10, 21 << 11 | 42 << 5 | 21, 0xFFFF };
    for (unsigned i = 0; i < 4; ++i)
        source[i] = TrnDxt1Block{ colors[i], colors[i], 0 };
    TrnDxt1Block out;
    TrnTexBlockReduce(&out, source, 2);
    TrnTexel t[16];
    TrnTexBlockDecode(t, out.c0, out.c1, out.indices);
    EXPECT_EQ(t[0].g, 0);
    EXPECT_EQ(t[3].g, 21);      // row 0, column 3: the second block
    EXPECT_EQ(t[12].g, 42);     // row 3, column 0: the third block
    EXPECT_EQ(t[15].g, 63);
    TrnTexBlockReduceSmall(&out, &source[3], 2);
    EXPECT_EQ(out.c0, 0xFFFF);
}

// Block triples and reductions for the numpy version of choose, compose,
// encode and reduce (tile_blend.py), which must give the same bytes: each
// record its inputs, then what the product made of them.
TEST(TrnTexBlockTest, BlocksForTheNumpyReference) {
    u32  state = 12345;
    auto next  = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    auto block3 = [&](TrnDxt3Block * b) {
        const u32 kind = next() % 4;
        for (unsigned i = 0; i < 8; ++i)
            b->alpha[i] = kind == 0 ? 0x00 : kind == 1 ? 0xFF : (u8)next();
        b->c0      = (u16)next();
        b->c1      = (u16)next();
        b->indices = next() << 8 ^ next();
    };
    FILE * out = fopen("tile-blend.bin", "wb");
    ASSERT_NE(out, nullptr);
    const u32 chooses = 4096, reduces = 1024;
    fwrite("TBLD", 1, 4, out);
    fwrite(&chooses, 4, 1, out);
    fwrite(&reduces, 4, 1, out);
    for (u32 n = 0; n < chooses; ++n) {
        TrnDxt3Block b[3];
        for (TrnDxt3Block & x : b)
            block3(&x);
        TrnDxt1Block d;
        TrnTexBlockChoose(&d, (const u8 *)&b[0], (const u8 *)&b[1], (const u8 *)&b[2]);
        fwrite(b, sizeof(b), 1, out);
        fwrite(&d, sizeof(d), 1, out);
    }
    for (u32 n = 0; n < reduces; ++n) {
        TrnDxt1Block s[4];
        for (TrnDxt1Block & x : s) {
            const u16 a = (u16)next(), b = (u16)next();
            x = TrnDxt1Block{ a > b ? a : b, a > b ? b : a, next() << 8 ^ next() };
        }
        TrnDxt1Block d, small;
        TrnTexBlockReduce(&d, s, 2);
        TrnTexBlockReduceSmall(&small, &s[0], 1 + n % 2);
        fwrite(s, sizeof(s), 1, out);
        fwrite(&d, sizeof(d), 1, out);
        fwrite(&small, sizeof(small), 1, out);
    }
    fclose(out);
}
