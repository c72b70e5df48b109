// TrnDataTest: the terrain payload bloated and imported from fixtures written from its byte layouts, and its bad input refused.
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "TestUtil.h"
#include "TrnPayloadWriter.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <string>
#include <vector>

namespace {

MapParams Rect (unsigned chunksX, unsigned chunksY) {
    MapParams p = {};
    p.x0        = -1536.0f;
    p.y1        = 3072.0f;
    p.x1        = p.x0 + 3072.0f * chunksX;
    p.y0        = p.y1 - 3072.0f * chunksY;
    return p;
}

struct TrnDataFixture : ::testing::Test {
    MsProgress progress;
    void       SetUp () override { MsProgressInit(&progress, nullptr, nullptr); }

    bool Bloat (const TrnWTerrain & t, const std::string & stripped, std::string * bloated) {
        TArray<u8> out;
        const bool ok = TrnDataBloat(Rect(t.chunksX, t.chunksY), (unsigned)stripped.size(), stripped.data(),
                                     &progress, &out);
        bloated->assign((const char *)out.Data(), out.Count());
        return ok;
    }

    TrnTerrain * Import (const TrnWTerrain & t, const std::string & bloated, u32 flags = 0,
                         const wchar_t * deps = L"") {
        return TrnDataImport(Rect(t.chunksX, t.chunksY), flags, (unsigned)bloated.size(), bloated.data(), deps,
                             &progress);
    }

    // Bloated by the product from the writer's Stripped stage, then imported.
    TrnTerrain * BloatImport (const TrnWTerrain & t, u32 flags = 0, const wchar_t * deps = L"") {
        std::string bloated;
        if (!Bloat(t, t.Stripped(), &bloated))
            return nullptr;
        return Import(t, bloated, flags, deps);
    }
};

float HeightAt (TrnTerrain * terrain, unsigned x, unsigned y) {
    float z;
    memcpy(&z, TileGridCell(&terrain->mapMgr.heights, x, y), 4);
    return z;
}

u8 ByteAt (TileGrid * grid, unsigned x, unsigned y) {
    return *TileGridCell(grid, x, y);
}

// The vertex's intensity in double precision with exact normalisation.
double IntensityRef (double h, double up, double left, double right, double down, double angle) {
    struct V {
        double x, y, z;
    };
    auto sub   = [](V a, V b) { return V{ a.x - b.x, a.y - b.y, a.z - b.z }; };
    auto cross = [](V a, V b) { return V{ a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; };
    auto unit  = [](V a) {
        const double l = sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        return V{ a.x / l, a.y / l, a.z / l };
    };
    const V p0 = { 0, -96, up }, p1 = { -96, 0, left }, p2 = { 0, 0, h }, p3 = { 96, 0, right }, p4 = { 0, 96, down };
    const V tri[4][3] = { { p0, p2, p1 }, { p0, p3, p2 }, { p1, p2, p4 }, { p2, p3, p4 } };
    V       n         = { 0, 0, 0 };
    for (const auto & t : tri) {
        const V f = unit(cross(sub(t[2], t[1]), sub(t[0], t[1])));
        n         = V{ n.x + f.x, n.y + f.y, n.z + f.z };
    }
    n              = unit(n);
    double d       = n.x * cos(angle) + n.z * sin(angle);
    d              = d < 0 ? 0 : d > 1 ? 1 : d;
    return 255.0 * (1.0 - pow(1.0 - d, 4));
}

// A 3 x 2-chunk map with rolling hills (block means on a smooth swell,
// small detail), several tiles, variation bits and shadows. Ground rises at
// most a few tens of units a cell, as the world's does: on spikes the
// lighting's fast normalisation parts from the exact value by more.
TrnWTerrain Generated () {
    std::mt19937 rng(1056);
    TrnWTerrain  t;
    t.chunksX = 3;
    t.chunksY = 2;
    for (unsigned i = 0; i < 6; ++i) {
        TrnWChunk c;
        c.dcBase = -500;
        c.dcBits = 11;
        for (unsigned b = 0; b < 64; ++b) {
            const double x = (i % 3) * 8 + b % 8, y = (i / 3) * 8 + b / 8;
            c.k[b][0]      = (int)(300 * sin(x / 5.0) * cos(y / 7.0));
            for (unsigned k = 1; k < 16; ++k)
                c.k[b][k] = (int)(rng() % 3) - 1;
        }
        t.chunks.push_back(c);
    }
    t.tileTypes = { 3, 1, 2, 0, 4 };
    t.tileIds   = { 0x05, 0x11, 0x3C, 0x7F, 0x02 };
    t.listWidth = 7;
    for (unsigned i = 0; i < t.Cells(); ++i)
        t.tileIndices.push_back((u8)(rng() % 5));
    for (unsigned i = 0; i < t.Cells() / 4; ++i)
        t.variation.push_back((u8)rng());
    for (unsigned i = 0; i < 6; ++i) {
        std::vector<u8> map(272 * 34);
        for (unsigned y = 20 * i; y < 20 * i + 40; ++y)
            for (unsigned x = 7 * i; x < 7 * i + 100; ++x)
                map[y * 34 + x / 8] |= (u8)(0x80 >> (x % 8));
        TrnWShadow s;
        s.runs = TrnWShadowRuns(map);
        for (unsigned b = 0; b < 128; ++b)
            s.cells[b] = (u8)(i * 16 + b);
        t.shadows.push_back(s);
    }
    return t;
}

TEST_F(TrnDataFixture, BloatThenImportKeepsTheWritersInputs) {
    const TrnWTerrain t = Generated();
    std::string       bloated;
    ASSERT_TRUE(Bloat(t, t.Stripped(), &bloated));
    // Heights and shadows, byte for byte, in the Bloated stage itself.
    const std::vector<float> heights = t.Heights();
    const size_t             at      = 8 + 5 + 26 + 5;
    ASSERT_GE(bloated.size(), at + heights.size() * 4);
    EXPECT_EQ(bloated.compare(at - 5, 5, std::string("\x01", 1) + std::string("\x00\x60\x00\x00", 4)), 0);
    EXPECT_EQ(memcmp(bloated.data() + at, heights.data(), heights.size() * 4), 0);
    EXPECT_NE(bloated.find(std::string("\x07", 1)), std::string::npos);
    const std::string shadows = t.Shadows();
    EXPECT_NE(bloated.find(shadows), std::string::npos);

    TrnTerrain * terrain = Import(t, bloated);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(terrain->type, TERRAIN_TYPE_CLIENT);
    EXPECT_EQ(terrain->dims.x, 96u);
    EXPECT_EQ(terrain->dims.y, 64u);
    EXPECT_EQ(terrain->chunks.x, 3u);
    TrnMapMgr * mgr = &terrain->mapMgr;
    const double angle = t.BloatedAngle();
    unsigned     worst = 0;
    for (unsigned cy = 0; cy < 2; ++cy)
        for (unsigned cx = 0; cx < 3; ++cx)
            for (unsigned y = 0; y < 32; ++y)
                for (unsigned x = 0; x < 32; ++x) {
                    const unsigned i = (cy * 3 + cx) * 1024 + y * 32 + x;
                    const unsigned vx = cx * 32 + x, vy = cy * 32 + y;
                    ASSERT_EQ(HeightAt(terrain, vx, vy), heights[i]);
                    ASSERT_EQ(ByteAt(&mgr->tileIndex, vx, vy), t.tileIndices[i]);
                    // Neighbours off the grid are the vertex itself.
                    const float h  = HeightAt(terrain, vx, vy);
                    const float up = vy ? HeightAt(terrain, vx, vy - 1) : h;
                    const float lf = vx ? HeightAt(terrain, vx - 1, vy) : h;
                    const float rt = vx + 1 < 96 ? HeightAt(terrain, vx + 1, vy) : h;
                    const float dn = vy + 1 < 64 ? HeightAt(terrain, vx, vy + 1) : h;
                    const double ref  = IntensityRef(h, up, lf, rt, dn, angle);
                    const double diff = fabs(ByteAt(&mgr->intensity, vx, vy) - ref);
                    worst             = diff > worst ? (unsigned)ceil(diff) : worst;
                    ASSERT_LE(diff, 1.0) << vx << ", " << vy;
                }
    // The last column and line repeat the ones before them.
    EXPECT_EQ(HeightAt(terrain, 96, 10), HeightAt(terrain, 95, 10));
    EXPECT_EQ(HeightAt(terrain, 40, 64), HeightAt(terrain, 40, 63));
    EXPECT_EQ(HeightAt(terrain, 96, 64), HeightAt(terrain, 95, 63));
    // Ranges take in the shared line and column.
    float lo = 1e30f, hi = -1e30f;
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 32; x <= 64; ++x) {
            lo = fminf(lo, HeightAt(terrain, x, y));
            hi = fmaxf(hi, HeightAt(terrain, x, y));
        }
    EXPECT_EQ(mgr->ranges[1].min, lo);
    EXPECT_EQ(mgr->ranges[1].max, hi);
    // Lists, ids masked to 7 bits.
    ASSERT_EQ(mgr->GetTileCount(), 5u);
    EXPECT_EQ(mgr->tileTypes[0], 3);
    EXPECT_EQ(mgr->tileIds[3], 0x7Fu);
    // Variation: row-major from chunk order.
    EXPECT_EQ(mgr->variation.bits[0], t.variation[0]);
    EXPECT_EQ(mgr->variation.bits[8], t.variation[256]);            // chunk 1, line 0
    EXPECT_EQ(mgr->variation.bits[24 * 33 + 17], t.variation[5 * 256 + 1 * 8 + 1]);   // chunk (2, 1) line 1
    // Shadows decode to the writer's maps.
    for (unsigned i = 0; i < 6; ++i) {
        std::vector<u8> map(TRN_SHADOW_MAP_BYTES);
        ASSERT_TRUE(TrnMapShadowDecode(&mgr->shadows, Coord2u{ i % 3, i / 3 }, map.data()));
        EXPECT_EQ(TrnWShadowRuns(map), t.shadows[i].runs);
        EXPECT_EQ(memcmp(&mgr->shadows.cells[i * 128], t.shadows[i].cells, 128), 0);
    }
    // The header's light.
    EXPECT_NEAR(terrain->texturing.lightAngle, 100 * 282.74335 / 45720, 1e-6);
    EXPECT_EQ(terrain->texturing.shadowColor, 0x12341234u);
    EXPECT_NEAR(terrain->texturing.ambient, 70 * 2.0 / 255, 1e-6);
    EXPECT_EQ(terrain->update.buildRadius, 3u);
    TrnDestroy(terrain);
}

TEST_F(TrnDataFixture, FlatGroundAtTheDefaultAngleIs251) {
    TrnWTerrain t;
    t.angleStep = 113;      // 0.6988 radians, the default light's 40 degrees
    TrnTerrain * terrain = BloatImport(t);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(ByteAt(&terrain->mapMgr.intensity, 0, 0), 251);
    EXPECT_EQ(ByteAt(&terrain->mapMgr.intensity, 17, 31), 251);
    EXPECT_EQ(ByteAt(&terrain->mapMgr.intensity, 32, 32), 251);
    TrnDestroy(terrain);
}

TEST_F(TrnDataFixture, HeaderAndSectionCases) {
    struct Case {
        const char * name;
        void (*edit)(TrnWTerrain * t);
        bool         bloats;
        bool         imports;
        void (*check)(TrnTerrain * terrain);
    };
    const Case cases[] = {
        { "word 0x00 01 60 80 gives 32 x 64", [](TrnWTerrain * t) { t->chunksY = 2; t->radiusChunks = 0; }, true, true,
          [](TrnTerrain * terrain) {
              EXPECT_EQ(terrain->dims.x, 32u);
              EXPECT_EQ(terrain->dims.y, 64u);
          } },
        { "angle step 0", [](TrnWTerrain * t) { t->angleStep = 0; }, true, true,
          [](TrnTerrain * terrain) { EXPECT_EQ(terrain->texturing.lightAngle, 0.0f); } },
        { "angle step 254 is a right angle", [](TrnWTerrain * t) { t->angleStep = 254; }, true, true,
          [](TrnTerrain * terrain) { EXPECT_EQ(terrain->texturing.lightAngle, 1.5707964f); } },
        { "steps 0 import as 0.01", [](TrnWTerrain * t) { t->ambientStep = t->diffuseStep = 0; }, true, true,
          [](TrnTerrain * terrain) {
              EXPECT_EQ(terrain->texturing.ambient, 0.01f);
              EXPECT_EQ(terrain->texturing.diffuse, 0.01f);
          } },
        { "steps 255 import as 2.0", [](TrnWTerrain * t) { t->ambientStep = t->diffuseStep = 255; }, true, true,
          [](TrnTerrain * terrain) {
              EXPECT_EQ(terrain->texturing.ambient, 2.0f);
              EXPECT_EQ(terrain->texturing.diffuse, 2.0f);
          } },
        { "a shiny section", [](TrnWTerrain * t) { t->shiny = true; }, true, true,
          [](TrnTerrain * terrain) {
              EXPECT_EQ(terrain->texturing.normalScale, 1.0f);
              EXPECT_EQ(terrain->texturing.shinyHeight, 0.5f);
              EXPECT_EQ(terrain->texturing.shinyScale, 2.0f);
              EXPECT_EQ(terrain->texturing.shinyStrength, 0.25f);
          } },
        { "radius of 5 chunks", [](TrnWTerrain * t) { t->radiusChunks = 5; }, true, true,
          [](TrnTerrain * terrain) { EXPECT_EQ(terrain->update.buildRadius, 5u); } },
        { "an empty tile list bloats to no section", [](TrnWTerrain * t) { t->tileTypes.clear(); }, true, false,
          nullptr },
        { "an empty id list", [](TrnWTerrain * t) { t->tileIds.clear(); }, true, false, nullptr },
        { "lists of unequal lengths", [](TrnWTerrain * t) { t->tileIds = { 1, 2 }; }, true, false, nullptr },
        { "list width 0", [](TrnWTerrain * t) { t->listWidth = 0; }, false, false, nullptr },
        { "xy distance 95", [](TrnWTerrain * t) { t->xyDist = 95; }, false, false, nullptr },
        { "mark 1", [](TrnWTerrain * t) { t->mark = 1; }, false, false, nullptr },
        { "no shadow tag", [](TrnWTerrain * t) { t->shadowTag = false; }, false, false, nullptr },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        TrnWTerrain t;
        c.edit(&t);
        std::string bloated;
        const bool  bloats = Bloat(t, t.Stripped(), &bloated);
        EXPECT_EQ(bloats, c.bloats);
        if (!bloats)
            continue;
        TrnTerrain * terrain = Import(t, bloated);
        EXPECT_EQ(terrain != nullptr, c.imports);
        if (terrain && c.check)
            c.check(terrain);
        if (terrain)
            TrnDestroy(terrain);
    }
}

TEST_F(TrnDataFixture, TheWritersBloatedStageImportsAndItsBadFieldsFail) {
    struct Case {
        const char * name;
        void (*edit)(TrnWTerrain * t);
        bool         imports;
    };
    const Case cases[] = {
        { "as written", [](TrnWTerrain *) {}, true },
        { "angle 1.5707964", [](TrnWTerrain * t) { t->angle = 1.5707964f; }, true },
        { "angle 1.5708", [](TrnWTerrain * t) { t->angle = 1.5708f; }, false },
        { "angle not a number", [](TrnWTerrain * t) { t->angle = nanf(""); }, false },
        { "radius infinite", [](TrnWTerrain * t) { t->radius = INFINITY; }, false },
        { "ambient not a number", [](TrnWTerrain * t) { t->ambient = -nanf(""); t->ambient = nanf(""); }, false },
        { "diffuse infinite", [](TrnWTerrain * t) { t->diffuse = INFINITY; }, false },
        { "no shiny", [](TrnWTerrain * t) { t->shiny = false; }, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        TrnWTerrain t;
        c.edit(&t);
        TrnTerrain * terrain = Import(t, t.Bloated());
        EXPECT_EQ(terrain != nullptr, c.imports);
        if (terrain)
            TrnDestroy(terrain);
    }
    // Heights may be any number the Stripped stage can make, 9 x 98302 at
    // most either way (see HeightsAsHighAsTheStrippedStageMakesImport), but
    // none beyond and none that is no number.
    const struct {
        float height;
        bool  imports;
    } heightCases[] = {
        { 884718.0f, true },
        { -884718.0f, true },
        { 884718.0625f, false },    // the next float up
        { -884718.0625f, false },
        { 1.5e30f, false },
        { 3e38f, false },
        { nanf(""), false },
        { -INFINITY, false },
    };
    for (const auto & c : heightCases) {
        SCOPED_TRACE(c.height);
        TrnWTerrain        t;
        std::vector<float> heights = t.Heights();
        heights[700]               = c.height;
        CTestLogCapture log;
        TrnTerrain *    terrain = Import(t, t.Bloated(&heights));
        EXPECT_EQ(terrain != nullptr, c.imports);
        if (terrain) {
            EXPECT_EQ(HeightAt(terrain, 700 % 32, 700 / 32), c.height);
            TrnDestroy(terrain);
        }
        else {
            EXPECT_EQ(log.Count(L"Terrain: height 700 "), 1);
        }
    }
}

// Every coefficient at its largest (a 16-bit base of 32767 plus 16 bits of
// 65535) gives, at the last corner of each block, three times three of them:
// 9 x 98302 = 884718, the highest the Stripped stage can make. Its bloat
// imports, and the ground there has a normal that is a number.
TEST_F(TrnDataFixture, HeightsAsHighAsTheStrippedStageMakesImport) {
    TrnWTerrain t;
    TrnWChunk   c;
    c.dcBase  = 32767;
    c.dcBits  = 16;
    c.escBase = 32767;
    c.escBits = 16;
    for (auto & block : c.k)
        for (int & k : block)
            k = 98302;
    t.chunks = { c };
    std::string bloated;
    ASSERT_TRUE(Bloat(t, t.Stripped(), &bloated));
    TrnTerrain * terrain = Import(t, bloated);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(HeightAt(terrain, 3, 3), 884718.0f);
    EXPECT_EQ(HeightAt(terrain, 31, 31), 884718.0f);
    // Its neighbours lie hundreds of thousands of units away in z: the
    // ground's normal there is still a number.
    float   altitude = 0;
    Vec3    normal   = { 0, 0, 0 };
    const MapParams rect = Rect(1, 1);
    TrnQueryAlt(terrain, Circle{ rect.x0 + 96 * 3.5f, rect.y1 - 96 * 3.5f, 150 }, &altitude, &normal);
    EXPECT_TRUE(isfinite(normal.x) && isfinite(normal.y) && isfinite(normal.z));
    EXPECT_TRUE(isfinite(altitude));
    TrnDestroy(terrain);
}

TEST_F(TrnDataFixture, DimensionsBeyondTheLimitAreRefusedBeforeWriting) {
    // 8,192 x 8,192 cells from the header word: nothing past the signature.
    TrnWTerrain t;
    t.chunksX = 256;
    t.chunksY = 256;
    std::string stripped = TrnWFlatStripped(1, 1);
    const u32   packed   = 255u << 24 | 255u << 16 | 96u << 8 | 2u << 6 | 3u;
    memcpy(&stripped[9], &packed, 4);
    std::string bloated;
    EXPECT_FALSE(Bloat(t, stripped, &bloated));
    EXPECT_EQ(bloated.size(), 8u);
    // A Bloated header of 8,192 x 4,096 cells.
    TrnWTerrain small;
    std::string big = small.Bloated();
    const u32   dims[2] = { 8192, 4096 };
    memcpy(&big[13], dims, 8);
    EXPECT_FALSE(TrnDataImport(Rect(256, 128), 0, (unsigned)big.size(), big.data(), L"", &progress));
}

TEST_F(TrnDataFixture, The4096SquareBloatWrites64MBOfHeights) {
    // The heights and tile indices of 4,096 x 4,096 cells, then bytes that
    // are no tile list: the bloat stops there with the heights written (the
    // lighting of the whole stage would take seconds).
    TrnWTerrain t;
    t.chunksX            = 128;
    t.chunksY            = 128;
    std::string stripped = t.StrippedHeights();
    stripped += '\x02';
    stripped.append(t.Cells(), '\0');
    stripped.append(t.Cells() / 4, '\xEE');
    TArray<u8> out;
    EXPECT_FALSE(TrnDataBloat(Rect(t.chunksX, t.chunksY), (unsigned)stripped.size(), stripped.data(), &progress,
                              &out));
    ASSERT_GE(out.Count(), 8u + 5 + 26 + 5 + 67108864u);
    const u8 * heights = out.Data() + 8 + 5 + 26;
    u32        length;
    memcpy(&length, heights + 1, 4);
    EXPECT_EQ(heights[0], 1);
    EXPECT_EQ(length, 67108864u);
    float last;
    memcpy(&last, heights + 5 + 67108864 - 4, 4);
    EXPECT_EQ(last, 0.0f);
}

TEST_F(TrnDataFixture, ShadowRecordsMustFitTheirSection) {
    for (u32 n : { 0xFFFFFFFFu, 0xFFFFFF80u, 600u, 545u }) {
        SCOPED_TRACE(n);
        TrnWTerrain t;
        TrnWShadow  s;
        s.runs = TrnWShadowRuns(std::vector<u8>(272 * 34));
        t.shadows.push_back(s);
        std::string stripped = t.Stripped();
        // The record's n follows the shadow tag 7 just before the runs.
        const size_t at = stripped.size() - 1 - 128 - s.runs.size() - 4;
        ASSERT_EQ(stripped[at - 1], 7);
        memcpy(&stripped[at], &n, 4);
        std::string bloated;
        EXPECT_FALSE(Bloat(t, stripped, &bloated));

        std::string b = t.Bloated();
        const size_t bat = b.size() - 5 - 128 - s.runs.size() - 4;
        memcpy(&b[bat], &n, 4);
        EXPECT_FALSE(Import(t, b));
    }
}

TEST_F(TrnDataFixture, TileIndicesAtOrAboveTheCountReadAsTileZeroLoggedOnce) {
    CTestLogCapture log;
    TrnWTerrain     t;
    t.tileTypes   = { 1, 2 };
    t.tileIds     = { 9, 10 };
    t.tileIndices = std::vector<u8>(1024, 1);
    t.tileIndices[5] = 2;
    t.tileIndices[1023] = 200;
    TrnTerrain * terrain = BloatImport(t);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(ByteAt(&terrain->mapMgr.tileIndex, 5, 0), 0);
    EXPECT_EQ(ByteAt(&terrain->mapMgr.tileIndex, 31, 31), 0);
    EXPECT_EQ(ByteAt(&terrain->mapMgr.tileIndex, 32, 31), 0);   // the repeated column
    EXPECT_EQ(ByteAt(&terrain->mapMgr.tileIndex, 6, 0), 1);
    EXPECT_EQ(log.Count(L"tile indices at or above the tile count"), 1);
    TrnDestroy(terrain);
}

TEST_F(TrnDataFixture, DependencyPathsGoToTheTexturing) {
    // The shiny texture is made on the interactive context.
    struct Interactive {
        PropContext * prev    = PropContextGet();
        PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        Interactive () { PropContextSet(context); }
        ~Interactive () {
            PropContextSet(prev);
            PropContextDestroy(context);
        }
    } interactive;
    TrnWTerrain        t;
    const wchar_t      deps[] = L"shiny.dds\0tile0.qttx\0tile1.qttx\0";
    TrnTerrain *       terrain = BloatImport(t, TRN_FLAG_SHINY_PATH, deps);
    ASSERT_TRUE(terrain);
    EXPECT_TRUE(terrain->texturing.shinyTexture);
    ASSERT_EQ(terrain->texturing.tileSet.records.Count(), 2u);
    EXPECT_STREQ(terrain->texturing.tileSet.records[0]->name, L"tile0.qttx");
    TrnDestroy(terrain);
    terrain = BloatImport(t, 0, deps);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(terrain->texturing.tileSet.records.Count(), 3u);
    EXPECT_EQ(terrain->texturing.shinyTexture, nullptr);
    TrnDestroy(terrain);
}

TEST_F(TrnDataFixture, APayloadCutAtAnyByteFailsCleanly) {
    TrnWTerrain t;
    t.shiny = true;
    t.chunks.push_back(TrnWChunk::Flat(12));
    const std::string stripped = t.Stripped();
    std::string       bloated;
    ASSERT_TRUE(Bloat(t, stripped, &bloated));
    for (size_t cut = 0; cut < stripped.size(); ++cut) {
        std::string out;
        // An own copy, so a read past the cut is a read past the block.
        const std::string part = stripped.substr(0, cut);
        ASSERT_FALSE(Bloat(t, part, &out)) << cut;
    }
    for (size_t cut = 0; cut < bloated.size(); ++cut) {
        const std::string part = bloated.substr(0, cut);
        TrnTerrain *      terrain = Import(t, part);
        ASSERT_FALSE(terrain) << cut;
    }
}

TEST_F(TrnDataFixture, TerrainLogsAFailedImport) {
    CTestLogCapture log;
    MapParams       rect = Rect(1, 1);
    EXPECT_FALSE(Terrain(rect, 0, 5, "bad!!", L"", &progress));
    EXPECT_EQ(log.Count(L"Terrain: Failed to import data."), 1);
}

} // namespace
