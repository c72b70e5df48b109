// ShoreTest: the Shore chunk import, the strips of a chain in a cell, the window of cells around the camera, the waves and the draw, on the recording back-end.
#include "Engine/Map/Shore/ShoreInt.h"

#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Map/MapInt.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "../../Gr/GrTestBackend.h"
#include "../../Gr/GrTestContext.h"
#include "ShoreChunkWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <math.h>
#include <vector>

namespace ShoreTestNs {

static const std::u16string kDeps = ShrWDeps({ u"surf.tga", u"foam.tga" });

// A map of 8 x 6 cells, its lower corner at (-12288, -6144).
static MapParams Params () {
    MapParams params = {};
    params.x0 = -12288.0f;
    params.y0 = -6144.0f;
    params.x1 = params.x0 + 8 * 3072.0f;
    params.y1 = params.y0 + 6 * 3072.0f;
    return params;
}

static ShrShore * Import (const std::string & chunk, const std::u16string & deps = kDeps) {
    return ShrDataImport(Params(), (unsigned)chunk.size(), chunk.data(), (const wchar_t *)deps.c_str());
}

// An open chain along x at y, inside the map.
static ShrWChain Line (std::vector<std::pair<float, float>> points, float frequency = 0.5f, float opacity = 0.5f) {
    return ShrWChain{ 0, 10.0f, opacity, frequency, std::move(points), 0 };
}

//============================================================================
// Import
//============================================================================
class ShoreImportTest : public ::testing::Test {
protected:
    CTestLogCapture m_log;
};

TEST_F(ShoreImportTest, ReadsChainsWithBoundsAndTextureNames) {
    ShrWChain loop = { 1, -20.0f, 1.0f, 0.0f, { { 5, 6 }, { -7, 8 }, { 9, -10 } }, 1 };
    ShrShore * shore = Import(ShrWChunk({ Line({ { 1, 2 }, { 3, 4 } }), loop }));
    ASSERT_NE(shore, nullptr);
    ASSERT_EQ(shore->chains.Count(), 2u);
    const ShrChain & a = *shore->chains[0];
    EXPECT_EQ(a.loop, 0u);
    EXPECT_STREQ(a.m_texture, L"surf.tga");
    EXPECT_EQ(a.frequency, 0.5f);
    const ShrChain & b = *shore->chains[1];
    EXPECT_EQ(b.loop, 1u);
    EXPECT_EQ(b.height, -20.0f);
    EXPECT_EQ(b.opacity, 1.0f);
    EXPECT_STREQ(b.m_texture, L"foam.tga");
    ASSERT_EQ(b.GetPointCount(), 3u);
    EXPECT_EQ(b.points[1].x, -7.0f);
    const float bounds[4] = { -7, -10, 9, 8 };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(b.bounds[i], bounds[i]) << i;
    EXPECT_EQ(b.texDims[0], 0u);
    // The camera starts outside the map; the colour white.
    EXPECT_LT(shore->camera.x, Params().x0);
    EXPECT_GT(shore->camera.y, Params().y1);
    EXPECT_EQ(shore->cellBounds[2], 8);
    EXPECT_EQ(shore->cellBounds[3], 6);
    EXPECT_EQ(shore->color[0] & shore->color[1] & shore->color[2], 255);
    ShrDestroy(shore);
}

TEST_F(ShoreImportTest, NoChainsImportEmpty) {
    ShrShore * shore = Import(ShrWChunk({}), ShrWDeps({}));
    ASSERT_NE(shore, nullptr);
    EXPECT_EQ(shore->chains.Count(), 0u);
    ShrDestroy(shore);
    ShrDestroy(nullptr);
}

TEST_F(ShoreImportTest, DamagedChunksAreRefused) {
    const ShrWChain good = Line({ { 1, 2 }, { 3, 4 } });
    auto with = [&](auto change) {
        ShrWChain c = good;
        change(c);
        return ShrWChunk({ good, c });
    };
    const std::string whole = ShrWChunk({ good });
    const struct {
        const char * what;
        std::string  chunk;
    } cases[] = {
        { "empty", "" },
        { "signature", ShrWChunk({ good }, -1, 0x524F4853) },
        { "version", ShrWChunk({ good }, -1, 0x53484F52, 2) },
        { "chain count past the bytes", ShrWChunk({ good }, 2) },
        { "huge chain count", ShrWChunk({ good }, 0x7FFFFFFF) },
        { "point count past the bytes", with([](ShrWChain & c) { c.count = 3; }) },
        { "huge point count", with([](ShrWChain & c) { c.count = 0x40000000; }) },
        { "opacity 1.5", with([](ShrWChain & c) { c.opacity = 1.5f; }) },
        { "negative opacity", with([](ShrWChain & c) { c.opacity = -0.25f; }) },
        { "opacity no number", with([](ShrWChain & c) { c.opacity = NAN; }) },
        { "one point", with([](ShrWChain & c) { c.points.resize(1); }) },
        { "no point", with([](ShrWChain & c) { c.points.clear(); }) },
        { "texture past the list", with([](ShrWChain & c) { c.texture = 2; }) },
        { "point no number", with([](ShrWChain & c) { c.points[1].first = INFINITY; }) },
        { "height no number", with([](ShrWChain & c) { c.height = NAN; }) },
        { "frequency no number", with([](ShrWChain & c) { c.frequency = INFINITY; }) },
        { "no end section", ShrWChunk({ good }, -1, 0x53484F52, 3, false) },
        { "cut in the end section", whole.substr(0, whole.size() - 2) },
        { "cut in a chain", whole.substr(0, 30) },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Import(c.chunk), nullptr) << c.what;
    EXPECT_EQ(Import(ShrWChunk({ good }), ShrWDeps({})), nullptr) << "no names";
}

//============================================================================
// Lighting, normals, strips and waves
//============================================================================
TEST(ShoreLighting, ChannelsMixSunAndAmbientAndClamp) {
    ShrShore * shore = ShrCreate(Params());
    const u8 diffuse[3] = { 255, 100, 0 };
    const u8 ambient[3] = { 0, 51, 255 };
    ShrSetLighting(shore, Vec3{ 0, 0, 0.5f }, diffuse, 1.0f, ambient, 0.2f);
    EXPECT_EQ(shore->color[0], 127);        // 127.5
    EXPECT_EQ(shore->color[1], 60);         // 50 + 10.2
    EXPECT_EQ(shore->color[2], 51);
    EXPECT_EQ(shore->sunDir.z, 0.5f);
    ShrSetLighting(shore, Vec3{ 0, 0, 1 }, diffuse, 2.0f, ambient, 1.0f);
    EXPECT_EQ(shore->color[0], 255);
    // A sun below the horizon drives a channel negative: it stays black.
    ShrSetLighting(shore, Vec3{ 0, 0, -1 }, diffuse, 1.0f, ambient, 0.1f);
    EXPECT_EQ(shore->color[0], 0);
    EXPECT_EQ(shore->color[1], 0);
    EXPECT_EQ(shore->color[2], 25);
    ShrDestroy(shore);
}

static ShrChain MakeChain (std::vector<Vec2> points, bool loop) {
    ShrChain chain;
    for (const Vec2 & p : points)
        chain.points.Add(p);
    chain.loop       = loop;
    chain.height     = 10.0f;
    chain.opacity    = 0.5f;
    chain.texDims[0] = 64;
    chain.texDims[1] = 112;
    return chain;
}

// The normalised sum of the left normals of the segments from..to - 1.
static Vec2 Expected (const ShrChain & chain, int from, int to) {
    const int n = (int)chain.GetPointCount();
    Vec2 sum = { 0, 0 };
    for (int s = from; s < to; ++s) {
        const Vec2 & a = chain.points[(unsigned)(((s % n) + n) % n)];
        const Vec2 & b = chain.points[(unsigned)((((s + 1) % n) + n) % n)];
        sum.x -= b.y - a.y;
        sum.y += b.x - a.x;
    }
    const float l = sqrtf(sum.x * sum.x + sum.y * sum.y);
    return Vec2{ sum.x / l, sum.y / l };
}

TEST(ShoreNormal, AFivePointLoopTakesOneSegmentEachSide) {
    const ShrChain loop = MakeChain({ { 0, 0 }, { 100, 0 }, { 130, 80 }, { 40, 140 }, { -30, 60 } }, true);
    for (int i = 0; i < 5; ++i) {
        const Vec2 n = ShrPointNormal(loop, (unsigned)i);
        const Vec2 one = Expected(loop, i - 1, i + 1);
        const Vec2 two = Expected(loop, i - 2, i + 2);
        EXPECT_NEAR(n.x, one.x, 1e-5f) << i;
        EXPECT_NEAR(n.y, one.y, 1e-5f) << i;
        EXPECT_GT(fabsf(one.x - two.x) + fabsf(one.y - two.y), 1e-3f) << "the shape tells k apart at " << i;
    }
    // Eight points and more: two each side.
    const ShrChain big = MakeChain({ { 0, 0 }, { 10, 0 }, { 25, 5 }, { 30, 20 }, { 20, 35 }, { 5, 40 }, { -10, 30 },
                                     { -12, 10 } }, true);
    const Vec2 n = ShrPointNormal(big, 0);
    const Vec2 two = Expected(big, -2, 2);
    EXPECT_NEAR(n.x, two.x, 1e-5f);
    EXPECT_NEAR(n.y, two.y, 1e-5f);
}

TEST(ShoreNormal, AnOpenChainSkipsSegmentsPastItsEnds) {
    const ShrChain open = MakeChain({ { 0, 0 }, { 10, 0 }, { 20, 10 }, { 20, 30 } }, false);
    const Vec2 first = ShrPointNormal(open, 0);
    EXPECT_NEAR(first.x, Expected(open, 0, 2).x, 1e-5f);
    EXPECT_NEAR(first.y, Expected(open, 0, 2).y, 1e-5f);
    const Vec2 last = ShrPointNormal(open, 3);
    EXPECT_NEAR(last.x, Expected(open, 1, 3).x, 1e-5f);
    EXPECT_NEAR(last.y, Expected(open, 1, 3).y, 1e-5f);
    EXPECT_ASSERTION(ShrPointNormal(open, 4), "loop || index < pointCount");
}

static const float kCell[4] = { 0, 0, 3072, 3072 };

TEST(ShoreStrip, AnOpenChainFadesInAndOutAtItsEnds) {
    const ShrChain chain = MakeChain({ { 100, 100 }, { 196, 100 }, { 292, 100 } }, false);
    TArray<ShrVertex> v;
    TArray<u16>       idx;
    ShrBuildStrip(chain, kCell, &v, &idx);
    ASSERT_EQ(v.Count(), 6u);
    ASSERT_EQ(idx.Count(), 12u);
    // W = 112 x 96 / 112 = 96; inner z = 9, outer z = 4.5; alpha 127.
    const u32 inner = 0x7FFFFFFFu, outer = 0x00FFFFFFu;
    const u32 colors[6] = { outer, outer, outer, inner, outer, outer };
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].color, colors[i]) << i;
        EXPECT_EQ(v[i].z, i % 2 ? 9.0f : 4.5f) << i;
        EXPECT_EQ(v[i].v, i % 2 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(v[i].x, 100.0f + 96.0f * (float)(i / 2)) << i;
        // 96 units along are 112 / 64 of the texture.
        EXPECT_NEAR(v[i].u, 1.75f * (float)(i / 2), 1e-5f) << i;
        EXPECT_NEAR(fabsf(v[i].y - 100.0f), i % 2 ? 0.0f : 96.0f, 1e-3f) << i;
    }
    const u16 expect[12] = { 0, 3, 1, 0, 2, 3, 2, 5, 3, 2, 4, 5 };
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(idx[i], expect[i]) << i;
}

// Every quad's second triangle winds counter-clockwise seen from above.
static void ExpectFacingUp (const TArray<ShrVertex> & v, const TArray<u16> & idx) {
    for (unsigned t = 3; t + 2 < idx.Count(); t += 6) {
        const ShrVertex & a = v[idx[t]], & b = v[idx[t + 1]], & c = v[idx[t + 2]];
        EXPECT_GT((a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x), 0.0f) << t;
    }
}

TEST(ShoreStrip, QuadsFaceUpWhicheverWayTheChainRuns) {
    for (bool reverse : { false, true }) {
        std::vector<Vec2> points = { { 100, 100 }, { 400, 150 }, { 700, 120 }, { 1000, 300 } };
        if (reverse)
            std::reverse(points.begin(), points.end());
        const ShrChain chain = MakeChain(points, false);
        TArray<ShrVertex> v;
        TArray<u16>       idx;
        ShrBuildStrip(chain, kCell, &v, &idx);
        ASSERT_EQ(idx.Count(), 18u);
        ExpectFacingUp(v, idx);
    }
}

TEST(ShoreStrip, AFoldedQuadTradesItsTwoOuterVertices) {
    // A hairpin: the normals at the turns point back along the segments,
    // so every quad's outer edge folds over and its second triangle winds
    // clockwise: quad by quad the outer vertices trade places, which
    // carries the first one along to the far end.
    const ShrChain chain = MakeChain({ { 0, 0 }, { 100, 0 }, { 100, 10 }, { 0, 10 } }, false);
    const Vec2 start = ShrPointNormal(chain, 0);
    const Vec2 turn  = ShrPointNormal(chain, 1);
    ASSERT_NEAR(turn.x, -1.0f, 1e-6f);
    TArray<ShrVertex> v;
    TArray<u16>       idx;
    ShrBuildStrip(chain, kCell, &v, &idx);
    ASSERT_EQ(v.Count(), 8u);
    EXPECT_NEAR(v[0].x, 100.0f - 96.0f, 1e-3f);
    EXPECT_NEAR(v[0].y, 0.0f, 1e-3f);
    EXPECT_NEAR(v[2].x, 100.0f - 96.0f, 1e-3f);
    EXPECT_NEAR(v[2].y, 10.0f, 1e-3f);
    const Vec2 end = ShrPointNormal(chain, 3);
    EXPECT_NEAR(v[4].x, 96.0f * end.x, 1e-3f);
    EXPECT_NEAR(v[4].y, 10.0f + 96.0f * end.y, 1e-3f);
    EXPECT_NEAR(v[6].x, 96.0f * start.x, 1e-3f);
    EXPECT_NEAR(v[6].y, 96.0f * start.y, 1e-3f);
    // The inner vertices stay where they were.
    EXPECT_EQ(v[1].x, 0.0f);
    EXPECT_EQ(v[3].x, 100.0f);
}

TEST(ShoreStrip, AChainAcrossACellBorderIsCutAndClosedOnEachSide) {
    const ShrChain chain = MakeChain({ { 2900, 500 }, { 3000, 500 }, { 3100, 500 }, { 3200, 500 } }, false);
    TArray<ShrVertex> v;
    TArray<u16>       idx;
    ShrBuildStrip(chain, kCell, &v, &idx);
    // Left cell: the segments from 2900 and 3000, closed at 3100.
    ASSERT_EQ(v.Count(), 6u);
    EXPECT_EQ(idx.Count(), 12u);
    EXPECT_EQ(v[5].x, 3100.0f);
    EXPECT_EQ(v[5].color, 0x7FFFFFFFu) << "a cut end keeps the inner colour";
    const float right[4] = { 3072, 0, 6144, 3072 };
    ShrBuildStrip(chain, right, &v, &idx);
    // Right cell: the segment from 3100 alone, u from 0 again, and the
    // open chain's end fades out.
    ASSERT_EQ(v.Count(), 4u);
    EXPECT_EQ(idx.Count(), 6u);
    EXPECT_EQ(v[1].x, 3100.0f);
    EXPECT_EQ(v[1].color, 0x7FFFFFFFu);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[3].x, 3200.0f);
    EXPECT_EQ(v[3].color, 0x00FFFFFFu);
    ExpectFacingUp(v, idx);
    // A cell the chain only passes over with no point in it gets nothing.
    const float above[4] = { 0, 3072, 3072, 6144 };
    ShrBuildStrip(chain, above, &v, &idx);
    EXPECT_EQ(v.Count(), 0u);
}

TEST(ShoreStrip, ALoopClosesOnItsFirstPoint) {
    const ShrChain chain = MakeChain({ { 100, 100 }, { 300, 100 }, { 300, 300 }, { 100, 300 } }, true);
    TArray<ShrVertex> v;
    TArray<u16>       idx;
    ShrBuildStrip(chain, kCell, &v, &idx);
    ASSERT_EQ(v.Count(), 10u);
    EXPECT_EQ(idx.Count(), 24u);
    EXPECT_EQ(v[9].x, 100.0f);
    EXPECT_EQ(v[9].y, 100.0f);
    for (unsigned i = 1; i < 10; i += 2)
        EXPECT_EQ(v[i].color, 0x7FFFFFFFu) << "a loop has no faded ends: " << i;
    ExpectFacingUp(v, idx);
}

TEST(ShoreStrip, AChainTooLongForSixteenBitIndicesIsCutWhole) {
    std::vector<Vec2> points;
    for (unsigned i = 0; i < 40000; ++i)
        points.push_back(Vec2{ 10.0f + 0.05f * (float)i, 10.0f });
    const ShrChain chain = MakeChain(points, false);
    TArray<ShrVertex> v;
    TArray<u16>       idx;
    CTestLogCapture   log;
    ShrBuildStrip(chain, kCell, &v, &idx);
    EXPECT_LE(v.Count(), 0x10000u);
    ASSERT_GT(idx.Count(), 0u);
    for (u16 i : idx)
        ASSERT_LT(i, v.Count());
}

TEST(ShoreWave, ThePhaseShapesAlphaAndLift) {
    const struct {
        double phase;
        float  alpha, lift;
    } cases[] = {
        { 0.0, 0.5f, 0.0f },
        { 0.25, 0.5015625f, 0.7071068f },
        { 0.5, 0.9f, 1.0f },
        { 0.75, 0.6363961f, 0.9238795f },
    };
    for (const auto & c : cases) {
        float alpha, lift;
        ShrWave(c.phase, &alpha, &lift);
        EXPECT_NEAR(alpha, c.alpha, 1e-5f) << c.phase;
        EXPECT_NEAR(lift, c.lift, 1e-5f) << c.phase;
    }
}

//============================================================================
// The layer on the recording back-end
//============================================================================
class ShoreLayerTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        // The engine of this program runs: its clock reads the context's.
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown () override {
        ShrDestroy(m_shore);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }
    void Load (const std::vector<ShrWChain> & chains) {
        m_shore = Import(ShrWChunk(chains));
        ASSERT_NE(m_shore, nullptr);
    }
    // The camera at a point given in cells of the map (fractions allowed).
    void Update (float cellX, float cellY, float seconds = 0.0f, float water = 5.0f) {
        const MapParams p = Params();
        ShrUpdate(m_shore, seconds, water, Vec3{ p.x0 + 3072.0f * cellX, p.y0 + 3072.0f * cellY, -500.0f });
    }
    // A chain of points in the middle of a cell.
    static ShrWChain InCell (i32 cellX, i32 cellY, float frequency = 0.5f) {
        const MapParams p = Params();
        const float x = p.x0 + 3072.0f * (float)cellX + 1000.0f, y = p.y0 + 3072.0f * (float)cellY + 1500.0f;
        return Line({ { x, y }, { x + 500, y }, { x + 1000, y + 100 } }, frequency);
    }

    GrTestBackend::Backend m_backend;
    CTestLogCapture        m_log;
    HGrDevice              m_device = nullptr;
    ShrShore *             m_shore  = nullptr;
};

TEST_F(ShoreLayerTest, TheWindowSpansFiveCellsBeforeAndFourAfterTheCameraClippedToTheMap) {
    Load({ InCell(0, 0), InCell(3, 2), InCell(7, 5) });
    Update(0.5f, 0.5f);
    const i32 nearWindow[4] = { 0, 0, 5, 5 };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(m_shore->window[i], nearWindow[i]) << i;
    EXPECT_NE(ShrGetCell(m_shore, 0, 0)->front, nullptr);
    EXPECT_NE(ShrGetCell(m_shore, 3, 2)->back, nullptr);
    EXPECT_EQ(ShrGetCell(m_shore, 1, 1)->front, nullptr);
    // A camera off the map is clamped onto its far corner.
    Update(20.0f, 20.0f);
    const i32 farWindow[4] = { 3, 1, 8, 6 };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(m_shore->window[i], farWindow[i]) << i;
    EXPECT_NE(ShrGetCell(m_shore, 7, 5)->front, nullptr);
    EXPECT_EQ(ShrGetCell(m_shore, 3, 3)->front, nullptr);
    EXPECT_ASSERTION(ShrGetCell(m_shore, 0, 0), "offset.x < m_gridDims.x");
}

TEST_F(ShoreLayerTest, AMoveWithinACellRebuildsNothingAndAStepKeepsTheSharedCells) {
    Load({ InCell(2, 2), InCell(6, 2) });
    Update(2.5f, 2.5f);
    const HGrModel front = ShrGetCell(m_shore, 2, 2)->front;
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(m_shore->window[2], 7) << "cell 6 is beyond the window";
    Update(2.9f, 2.1f);
    EXPECT_EQ(ShrGetCell(m_shore, 2, 2)->front, front);
    EXPECT_EQ(m_shore->window[0], 0);
    // One cell east: cell 2 keeps its models in its new slot, cell 6 is built.
    Update(3.5f, 2.5f);
    EXPECT_EQ(ShrGetCell(m_shore, 2, 2)->front, front);
    EXPECT_NE(ShrGetCell(m_shore, 6, 2)->front, nullptr);
    // A camera that is no place moves nothing.
    ShrUpdate(m_shore, 0.0f, 5.0f, Vec3{ NAN, NAN, 0 });
    EXPECT_EQ(m_shore->window[0], 0);
    EXPECT_EQ(ShrGetCell(m_shore, 2, 2)->front, front);
    // Far enough that nothing overlaps, then back: built anew.
    Update(7.9f, 5.9f);
    EXPECT_NE(ShrGetCell(m_shore, 6, 2)->front, nullptr);
    Update(0.0f, 0.0f);
    ASSERT_NE(ShrGetCell(m_shore, 2, 2)->front, nullptr);
}

// Texture slot k's matrix of a model.
static const GrMatrix & TexMatrix (HGrModel model, unsigned k) {
    u32 count = 0;
    const GrMatrix * m = IGrModelGetTextureTransforms(IGrModelFromHandle(model), &count);
    EXPECT_GT(count, k);
    return m[k];
}

TEST_F(ShoreLayerTest, FrequencyZeroStandsStillAtHalfAPhaseOnBothLayers) {
    Load({ InCell(1, 1, 0.0f) });
    Update(1.5f, 1.5f, 0.75f);
    const ShrCell * cell = ShrGetCell(m_shore, 1, 1);
    ASSERT_EQ(cell->periods.Count(), 1u);
    EXPECT_EQ(cell->periods[0], 0.0f);
    for (HGrModel model : { cell->front, cell->back }) {
        const u32 color = IGrModelFromHandle(model)->m_submodel[0].color;
        EXPECT_EQ(color, 229u << 24 | 0xFFFFFFu);
        const GrMatrix & m = TexMatrix(model, 0);
        EXPECT_NEAR(m.m[1][3], 0.0625f, 1e-6f);
        EXPECT_NEAR(m.m[0][3], model == cell->front ? 0.0f : -0.65f, 1e-6f);
    }
}

TEST_F(ShoreLayerTest, TheBackWaveRunsHalfAPeriodBehindInTheShoreColour) {
    Load({ InCell(1, 1, 0.5f) });      // period 2 s
    const u8 diffuse[3] = { 200, 100, 50 };
    const u8 ambient[3] = { 0, 0, 0 };
    ShrSetLighting(m_shore, Vec3{ 0, 0, 1 }, diffuse, 1.0f, ambient, 0.0f);
    Update(1.5f, 1.5f, 0.5f);           // front phase 0.25, back 0.75
    const ShrCell * cell = ShrGetCell(m_shore, 1, 1);
    float alpha, lift;
    ShrWave(0.25, &alpha, &lift);
    EXPECT_EQ(IGrModelFromHandle(cell->front)->m_submodel[0].color, (u32)(alpha * 255) << 24 | 50u << 16 | 100u << 8 | 200u);
    EXPECT_NEAR(TexMatrix(cell->front, 0).m[1][3], lift * 1.0625f - 1.0f, 1e-6f);
    ShrWave(0.75, &alpha, &lift);
    EXPECT_EQ(IGrModelFromHandle(cell->back)->m_submodel[0].color >> 24, (u32)(alpha * 255));
    EXPECT_NEAR(TexMatrix(cell->back, 0).m[1][3], lift * 1.0625f - 1.0f, 1e-6f);
}

TEST_F(ShoreLayerTest, AMissingTextureFileGivesTheDefaultSizeAndSaysSo) {
    Load({ InCell(1, 1) });
    Update(1.5f, 1.5f);
    EXPECT_EQ(m_shore->chains[0]->texDims[0], 128u);
    EXPECT_EQ(m_shore->chains[0]->texDims[1], 128u);
    EXPECT_EQ(m_log.Count(L"Could not get texture dimensions for shore texture."), 1);
}

TEST_F(ShoreLayerTest, OnlyCellsTheVisibilitySeesAreDrawn) {
    Load({ InCell(1, 1), InCell(2, 1) });
    Update(1.5f, 1.5f);
    std::vector<u32> words(MAP_CX_DWORDS * MAP_CY, 0);
    MapVisSetLevel0ForTest(0, words.data());
    TArray<HGrModel> models;
    ShrDraw(m_shore, &models);
    EXPECT_EQ(models.Count(), 0u);
    // Every block of the window seen: both cells, front then back.
    std::fill(words.begin(), words.end(), ~0u);
    MapVisSetLevel0ForTest(0, words.data());
    ShrDraw(m_shore, &models);
    ASSERT_EQ(models.Count(), 4u);
    EXPECT_EQ(models[0], ShrGetCell(m_shore, 1, 1)->front);
    EXPECT_EQ(models[1], ShrGetCell(m_shore, 1, 1)->back);
    std::fill(words.begin(), words.end(), 0u);
    MapVisSetLevel0ForTest(0, words.data());
}

TEST_F(ShoreLayerTest, TheTextureFileGivesTheStripItsSize) {
    const std::wstring folder = TestScratchFolder(L"ShoreTexture");
    const std::wstring path   = folder + L"\\surf.tga";
    const Coord2u      dims   = { 64, 32 };
    void ** bits = ImgMemAllocFormat(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    memset(bits[0], 0x80, 64 * 32 * 4);
    ASSERT_TRUE(GrImageWriteFile(path.c_str(), bits, nullptr, GR_FORMAT_ARGB8888, dims, 1));
    MemFree(bits);
    m_shore = Import(ShrWChunk({ InCell(1, 1) }), ShrWDeps({ std::u16string(path.begin(), path.end()) }));
    ASSERT_NE(m_shore, nullptr);
    Update(1.5f, 1.5f);
    EXPECT_EQ(m_shore->chains[0]->texDims[0], 64u);
    EXPECT_EQ(m_shore->chains[0]->texDims[1], 32u);
    EXPECT_EQ(m_log.Count(L"Could not get texture dimensions"), 0);
    EXPECT_EQ(m_shore->materialState, (u32)SHR_MATERIAL_WORKS);
}

TEST_F(ShoreLayerTest, AMaterialTheDeviceCannotDrawIsTriedOnceThenOneLayerServes) {
    unsigned validations = 0;
    m_backend.script = [&](u32 index, const DdiCommand * command) {
        if (command->type == DDI_CMD_CREATE_SHADER) {
            ++validations;
            return (DdiResult)DDI_NOT_SUPPORTED;
        }
        return m_backend.Default(index, command);
    };
    Load({ InCell(1, 1), InCell(2, 1), InCell(3, 3) });
    Update(2.5f, 2.5f);
    m_backend.script = nullptr;
    EXPECT_EQ(validations, 1u);
    EXPECT_EQ(m_shore->materialState, (u32)SHR_MATERIAL_FAILED);
    for (auto [x, y] : { std::pair{ 1, 1 }, std::pair{ 2, 1 }, std::pair{ 3, 3 } }) {
        const ShrCell * cell = ShrGetCell(m_shore, x, y);
        ASSERT_NE(cell->front, nullptr);
        EXPECT_NE(IGrModelFromHandle(cell->front)->m_submodel[0].material, nullptr);
    }
}

TEST_F(ShoreLayerTest, ANullLayerIsACallerError) {
    TArray<HGrModel> models;
    EXPECT_ASSERTION(ShrUpdate(nullptr, 0, 0, Vec3{ 0, 0, 0 }), "shore");
    EXPECT_ASSERTION(ShrDraw(nullptr, &models), "shore");
    const u8 c[3] = { 0, 0, 0 };
    EXPECT_ASSERTION(ShrSetLighting(nullptr, Vec3{ 0, 0, 1 }, c, 1, c, 1), "shore");
}

} // namespace ShoreTestNs
