// GrLightningTest: lightning sources firing at their targets, bolt shapes from the generator's draws, ageing, and the ribbons written for the back-ends.
#include "Engine/Gr/GrLightning.h"

#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace GrLightningTest {

std::vector<u32> g_boltScript;
size_t           g_boltScriptPos;

u32 BoltScripted () {
    if (g_boltScriptPos >= g_boltScript.size()) {
        ADD_FAILURE() << "more random draws than scripted";
        return 0;
    }
    return g_boltScript[g_boltScriptPos++];
}

// r x 2 / 32767 - 1, in double.
double BoltSigned (u32 r) {
    return r * 2.0 / 32767 - 1;
}

const double   kBoltPi   = 3.14159265358979323846;
const GrMinMax kBoltNone = { 0, 0 };
const Vec3     kBoltZero = { 0, 0, 0 };

struct BoltOut {
    std::vector<GrLightningVertex> v;
    std::vector<u16>               idx;
    u32                            transformed = 99;
};

struct BoltParams {
    GrMinMax lifetime        = { 10, 10 };
    float    rejitterRate    = 0;
    u32      numSegments     = 1;
    float    scrollRate      = 0;
    float    repeatLength    = 1;
    float    halfWidth       = 0;
    float    jitterAmplitude = 0;
    u32      flags           = 0;
};

class BoltFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrMatrixSetIdentity(&m_world);
        // The viewer at (2, 0, 10): a view that moves it to the origin.
        GrMatrixSetIdentity(&m_view);
        m_view.m[0][3] = -2;
        m_view.m[2][3] = -10;
    }
    void TearDown () override {
        MathRandSetSource(nullptr);
        for (HGrLightning h : m_handles)
            HandleClose(h);
        GrTestContext::Fixture::TearDown();
    }

    HGrLightning Make (const BoltParams & p = BoltParams()) {
        HGrLightning h = GrLightningCreate(0, p.lifetime, p.rejitterRate, p.numSegments, p.scrollRate, p.repeatLength,
                                           p.halfWidth, p.jitterAmplitude, p.flags);
        m_handles.push_back(h);
        return h;
    }
    void Script (std::vector<u32> numbers) {
        g_boltScript    = std::move(numbers);
        g_boltScriptPos = 0;
        MathRandSetSource(BoltScripted);
    }
    bool ScriptUsedUp () const { return g_boltScriptPos == g_boltScript.size(); }

    static CGrDynGeometry * Object (HGrLightning h) {
        return static_cast<CGrDynGeometry *>(HandleGetObject(h, GR_GEOSET_KEY));
    }
    BoltOut Read (HGrLightning h, u32 drawFlags = 0) {
        CGrDynGeometry * g = Object(h);
        BoltOut          out;
        out.v.resize(g->GetVertexCount());
        out.idx.resize(g->GetIndexCount());
        g->OutputVertices((u32)out.v.size(), out.v.data(), g->GetState(), (u32)out.idx.size(), out.idx.data(), &m_world,
                          &m_view, &out.transformed, drawFlags);
        return out;
    }
    // Bolts alive, from the vertex count a back-end would ask for.
    static u32 Bolts (HGrLightning h, u32 numSegments) { return Object(h)->GetVertexCount() / ((numSegments + 1) * 2); }

    std::vector<HGrLightning> m_handles;
    GrMatrix                  m_world;
    GrMatrix                  m_view;
};

void BoltExpectAt (const GrLightningVertex & v, double x, double y, double z, double tol, const char * what) {
    EXPECT_NEAR(v.x, x, tol) << what;
    EXPECT_NEAR(v.y, y, tol) << what;
    EXPECT_NEAR(v.z, z, tol) << what;
}

} // namespace GrLightningTest

using namespace GrLightningTest;

TEST_F(BoltFixture, ANewLightningIsEmptyDynamicGeometry) {
    HGrLightning     h = GrLightningCreate(2, GrMinMax { 1, 2 }, 0, 3, 0, 1, 1, 0, 0);
    CGrDynGeometry * g = Object(h);
    m_handles.push_back(h);
    EXPECT_EQ(g->GetState(), 265u);
    EXPECT_EQ(g->GetKindValue(), 0u);
    EXPECT_EQ(g->GetTransformCount(), 3u);
    EXPECT_EQ(g->GetVertexCount(), 0u);
    EXPECT_EQ(g->GetIndexCount(), 0u);
    EXPECT_EQ(GrLightningAdvance(h, 0.5f, ~0u, ~0u), 0);
}

// n segments: 2 (n + 1) vertices and 6 n indices per bolt; a fan of one
// triangle at each end and a strip of quads between.
TEST_F(BoltFixture, SegmentsGiveVertexAndIndexCounts) {
    struct Case {
        u32              segments;
        std::vector<u16> indices;
    };
    const Case cases[] = {
        { 1, { 0, 2, 1, 1, 2, 3 } },
        { 2, { 0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5 } },
        { 3, { 0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7 } },
    };
    for (const Case & k : cases) {
        BoltParams p;
        p.numSegments  = k.segments;
        HGrLightning h = Make(p);
        GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
        Script({ 32767 });
        GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
        MathRandSetSource(nullptr);
        // Two firings: two bolts, the second's indices past the first's vertices.
        GrLightningAdvance(h, 0.5f, 1, 1);
        GrLightningAdvance(h, 1, 1, 1);
        const BoltOut out = Read(h);
        ASSERT_EQ(out.v.size(), 2 * 2 * (k.segments + 1)) << k.segments;
        ASSERT_EQ(out.idx.size(), 2 * k.indices.size()) << k.segments;
        const u16 second = (u16)(2 * (k.segments + 1));
        for (size_t i = 0; i < k.indices.size(); ++i) {
            EXPECT_EQ(out.idx[i], k.indices[i]) << k.segments << " index " << i;
            EXPECT_EQ(out.idx[k.indices.size() + i], k.indices[i] + second) << k.segments << " index " << i;
        }
        EXPECT_EQ(out.transformed, 0u);
    }
}

// Three segments along x from the origin to (4, 0, 0): the offsets of the
// joints come from midpoint displacement, two draws per midpoint (the y
// draw first), the middle joint first, then its left and right halves.
TEST_F(BoltFixture, BoltShapeFollowsTheScriptedDraws) {
    BoltParams p;
    p.numSegments     = 3;
    p.jitterAmplitude = 0.5f;
    p.halfWidth       = 0.25f;
    p.repeatLength    = 2;
    p.flags           = GR_LIGHTNING_PHASE;
    HGrLightning h    = Make(p);
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
    // The source's accumulator starts at period x r / 32767: here a full period.
    Script({ 32767 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
    EXPECT_TRUE(ScriptUsedUp());
    // target pick, then (y, x) at joint 2, joint 1, joint 3, then the phase
    const u32 y2 = 30000, x2 = 2000, y1 = 10000, x1 = 25000, y3 = 16383, x3 = 32767, phase = 8192;
    Script({ 5, y2, x2, y1, x1, y3, x3, phase });
    EXPECT_EQ(GrLightningAdvance(h, 0.5f, 1, 1), 1);
    EXPECT_TRUE(ScriptUsedUp());

    const double amp = 0.5, len = 4;
    double       ox[5] = { 0, 0, 0, 0, 0 }, oy[5] = { 0, 0, 0, 0, 0 };
    ox[2] = amp * BoltSigned(x2) * 4 / 3;
    oy[2] = amp * BoltSigned(y2) * 4 / 3;
    ox[1] = ox[2] / 2 + amp * BoltSigned(x1) * 2 / 3;
    oy[1] = oy[2] / 2 + amp * BoltSigned(y1) * 2 / 3;
    ox[3] = ox[2] / 2 + amp * BoltSigned(x3) * 2 / 3;
    oy[3] = oy[2] / 2 + amp * BoltSigned(y3) * 2 / 3;

    const BoltOut out = Read(h);
    ASSERT_EQ(out.v.size(), 8u);
    // Along x, a1 = (0, -1, 0) and a2 = (0, 0, -1); the viewer above puts
    // the ribbon's sides along y. The length comes from the fast square
    // root (1/256), hence the looser joints.
    const double t0 = phase / 32767.0, step = 1.0 / 2;
    BoltExpectAt(out.v[0], 0, 0, 0, 1e-6, "start");
    EXPECT_NEAR(out.v[0].u, t0, 1e-6);
    EXPECT_EQ(out.v[0].v, 0.5f);
    for (u32 k = 1; k <= 3; ++k) {
        const double cx = k, cy = -len * oy[k], cz = -len * ox[k];
        BoltExpectAt(out.v[2 * k - 1], cx, cy + 0.25, cz, 3e-2, "joint +");
        BoltExpectAt(out.v[2 * k], cx, cy - 0.25, cz, 3e-2, "joint -");
        EXPECT_NEAR(out.v[2 * k - 1].u, t0 + k * step, 1e-2) << k;
        EXPECT_EQ(out.v[2 * k - 1].v, 0.0f);
        EXPECT_EQ(out.v[2 * k].v, 1.0f);
    }
    BoltExpectAt(out.v[7], 4, 0, 0, 1e-6, "end");
    EXPECT_NEAR(out.v[7].u, t0 + 4 * step, 2e-2);
    for (const GrLightningVertex & v : out.v)
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
}

// Firing: the target (k-th eligible bit), its end point, the lifetime,
// then the source's end point, each with its shape's draws.
TEST_F(BoltFixture, FiringDrawsEndPointsInOrder) {
    const double th = 2 * kBoltPi * 8192 / 32767.0;
    const double bz = BoltSigned(8191), by = BoltSigned(16383), bx = BoltSigned(16383);
    struct Case {
        const char *     name;
        u32              targetShape;
        GrMinMax         targetSpread;
        u32              sourceShape;
        GrMinMax         sourceSpread;
        std::vector<u32> draws; // end points and lifetime (target pick before, joint and phase after)
        double           end[3], start[3];
    };
    const Case cases[] = {
        { "points",
          GR_LIGHTNING_SHAPE_BALL,
          kBoltNone,
          GR_LIGHTNING_SHAPE_BALL,
          kBoltNone,
          {},
          { 4, 0, 0 },
          { 0, 0, 0 } },
        // disc: the angle, then the radius from {1, 3}
        { "disc target",
          GR_LIGHTNING_SHAPE_DISC,
          { 1, 3 },
          GR_LIGHTNING_SHAPE_BALL,
          kBoltNone,
          { 8192, 32767 },
          { 4 + 3 * cos(th), 3 * sin(th), 0 },
          { 0, 0, 0 } },
        // a disc of zero spread still draws its angle
        { "disc zero",
          GR_LIGHTNING_SHAPE_DISC,
          kBoltNone,
          GR_LIGHTNING_SHAPE_BALL,
          kBoltNone,
          { 8192 },
          { 4, 0, 0 },
          { 0, 0, 0 } },
        // the source's hemisphere faces the target: a point behind it turns
        { "hemisphere source",
          GR_LIGHTNING_SHAPE_BALL,
          kBoltNone,
          GR_LIGHTNING_SHAPE_HEMISPHERE,
          { 0, 1 },
          { 8191, 16383, 16383 },
          { 4, 0, 0 },
          { -bx, -by, -bz } },
        // the target's faces the source: -x
        { "hemisphere target",
          GR_LIGHTNING_SHAPE_HEMISPHERE,
          { 0, 1 },
          GR_LIGHTNING_SHAPE_BALL,
          kBoltNone,
          { 16383, 16383, 8191 },
          { 4 + BoltSigned(8191), by, by },
          { 0, 0, 0 } },
        { "ball both",
          GR_LIGHTNING_SHAPE_BALL,
          { 0, 1 },
          GR_LIGHTNING_SHAPE_BALL,
          { 0, 1 },
          { 8191, 16383, 16383, 20000, 16383, 16383 },
          { 4 + bx, by, bz },
          { bx, by, BoltSigned(20000) } },
    };
    for (const Case & k : cases) {
        SCOPED_TRACE(k.name);
        HGrLightning h = Make();
        GrLightningAddTarget(h, k.targetShape, k.targetSpread, Vec3 { 4, 0, 0 });
        Script({ 32767 });
        GrLightningAddSource(h, k.sourceShape, 1, k.sourceSpread, kBoltZero, 1);
        std::vector<u32> draws = { 0 };
        draws.insert(draws.end(), k.draws.begin(), k.draws.end());
        draws.insert(draws.end(), { 16383, 16383, 0 });
        Script(draws);
        GrLightningAdvance(h, 0.5f, 1, 1);
        EXPECT_TRUE(ScriptUsedUp());
        MathRandSetSource(nullptr);
        const BoltOut out = Read(h);
        ASSERT_EQ(out.v.size(), 4u);
        BoltExpectAt(out.v[0], k.start[0], k.start[1], k.start[2], 1e-4, "start");
        BoltExpectAt(out.v[3], k.end[0], k.end[1], k.end[2], 1e-4, "end");
    }
}

// The target is the k-th lowest set bit of (source mask & active mask),
// k = r mod the bits set; targets past the count never take part.
TEST_F(BoltFixture, TargetIsTheKthEligibleBit) {
    struct Case {
        u32 sourceMask, activeMask, r;
        int target; // -1: nothing fires
    };
    const Case cases[] = {
        { 0xB, ~0u, 5, 3 },   // bits 0, 1, 3: k = 2
        { 0xB, ~0u, 6, 0 },   // k = 0
        { 0xB, 0x2, 7, 1 },   // only bit 1
        { 0xB, 0x4, 7, -1 },  // no bit shared
        { 0x30, ~0u, 0, -1 }, // targets 4 and 5 do not exist
        { 0x1A, ~0u, 1, 3 },  // bits 1, 3 (4 does not exist): k = 1
    };
    for (const Case & k : cases) {
        HGrLightning h = Make();
        for (u32 t = 0; t < 4; ++t)
            GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 1, (float)t, 0 });
        Script({ 32767 });
        GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, k.sourceMask);
        if (k.target < 0)
            Script({});
        else
            Script({ k.r, 16383, 16383, 0 });
        GrLightningAdvance(h, 0.5f, 1, k.activeMask);
        EXPECT_TRUE(ScriptUsedUp()) << std::hex << k.sourceMask;
        MathRandSetSource(nullptr);
        const BoltOut out = Read(h);
        if (k.target < 0) {
            EXPECT_TRUE(out.v.empty()) << std::hex << k.sourceMask;
            continue;
        }
        ASSERT_EQ(out.v.size(), 4u);
        BoltExpectAt(out.v[3], 1, k.target, 0, 1e-6, "end");
    }
}

// A source that cannot strike still runs its accumulator down by whole
// periods.
TEST_F(BoltFixture, AccumulatorRunsDownWithoutTargets) {
    HGrLightning h = Make();
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 1, 0, 0 });
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 2, 0, 0 });
    Script({ 0 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 0x2);
    MathRandSetSource(nullptr);
    GrLightningAdvance(h, 0.9f, 1, 0x1); // 0.9
    GrLightningAdvance(h, 0.9f, 1, 0x1); // 1.8: one period, nothing eligible
    EXPECT_EQ(Bolts(h, 1), 0u);
    GrLightningAdvance(h, 0.1f, 1, ~0u); // 0.9: not yet
    EXPECT_EQ(Bolts(h, 1), 0u);
    GrLightningAdvance(h, 0.2f, 1, ~0u); // 1.1: fires
    EXPECT_EQ(Bolts(h, 1), 1u);
    // Sources outside the source mask wait.
    GrLightningAdvance(h, 5, 0, ~0u);
    EXPECT_EQ(Bolts(h, 1), 1u);
}

// A frame above 1 s counts as 1 s, for firing and for ageing.
TEST_F(BoltFixture, LongFramesCountAsOneSecond) {
    BoltParams p;
    p.lifetime     = { 1.5f, 1.5f };
    HGrLightning h = Make(p);
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 1, 0, 0 });
    Script({ 0 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 0.3f, kBoltNone, kBoltZero, 1);
    MathRandSetSource(nullptr);
    // 1 s: fires at 0.3, 0.6, 0.9 (not 16 times)
    EXPECT_EQ(GrLightningAdvance(h, 5, 1, 1), 1);
    EXPECT_EQ(Bolts(h, 1), 3u);
    // Aged 1 s more (not 5): they live on; the source fires three more.
    GrLightningAdvance(h, 5, 1, 1);
    EXPECT_EQ(Bolts(h, 1), 6u);
    // Past 1.5 s the first three go.
    GrLightningAdvance(h, 0.6f, 0, 1);
    EXPECT_EQ(Bolts(h, 1), 3u);
}

// The period of a new source is at least 0.01 s.
TEST_F(BoltFixture, ShortPeriodsAreRaised) {
    HGrLightning h = Make();
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 1, 0, 0 });
    Script({ 0 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 0.0001f, kBoltNone, kBoltZero, 1);
    MathRandSetSource(nullptr);
    GrLightningAdvance(h, 0.1f, 1, 1);
    // 0.1 / 0.01: ten (nine or ten with rounding), not a thousand
    EXPECT_GE(Bolts(h, 1), 9u);
    EXPECT_LE(Bolts(h, 1), 10u);
}

// Bolts age out; a box of the live bolts' ends becomes the bound, and
// stays when the last bolt dies.
TEST_F(BoltFixture, BoltsAgeOutAndBound) {
    BoltParams p;
    p.lifetime     = { 1, 3 };
    HGrLightning h = Make(p);
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 2, 0 });
    Script({ 0 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, Vec3 { 0, 0, -2 }, 1);
    // Two firings (pick, lifetime, joint y and x, phase): lives 1 and 3.
    Script({ 0, 0, 1, 1, 0, 0, 32767, 1, 1, 0 });
    GrLightningAdvance(h, 1, 1, 1);    // 1: not past the period
    GrLightningAdvance(h, 0.5f, 1, 1); // 1.5: the first
    GrLightningAdvance(h, 0.6f, 1, 1); // 1.1: the second
    EXPECT_TRUE(ScriptUsedUp());
    MathRandSetSource(nullptr);
    ASSERT_EQ(Bolts(h, 1), 2u);
    GrLightningAdvance(h, 0.3f, 0, 1); // ages 0.9 and 0.3
    EXPECT_EQ(Bolts(h, 1), 2u);
    const GrBound & b = static_cast<CGrDynBase *>(Object(h))->m_bound;
    EXPECT_NEAR(b.centre.x, 2, 1e-6);
    EXPECT_NEAR(b.centre.y, 1, 1e-6);
    EXPECT_NEAR(b.centre.z, -1, 1e-6);
    EXPECT_NEAR(b.m_boxExtent.x, 2, 1e-6);
    EXPECT_NEAR(b.m_boxExtent.y, 1, 1e-6);
    GrLightningAdvance(h, 0.2f, 0, 1); // 1.1 is past the first's life
    EXPECT_EQ(Bolts(h, 1), 1u);
    EXPECT_EQ(GrLightningAdvance(h, 1, 0, 1), 1); // 1.5
    EXPECT_EQ(GrLightningAdvance(h, 1, 0, 1), 1); // 2.5
    EXPECT_EQ(GrLightningAdvance(h, 1, 0, 1), 0); // 3.5
    EXPECT_NEAR(b.centre.x, 2, 1e-6);
    EXPECT_NEAR(b.m_boxExtent.y, 1, 1e-6);
}

// Moving a source or target carries the live bolts' ends along.
TEST_F(BoltFixture, MovingEndPointsCarriesBolts) {
    HGrLightning h = Make();
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 0, 4, 0 });
    Script({ 32767 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
    Script({ 0, 16383, 16383, 0 });
    GrLightningAdvance(h, 0.5f, 1, 1);
    MathRandSetSource(nullptr);
    GrLightningSetSource(h, 0, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, Vec3 { 1, 2, 3 }, 1);
    GrLightningSetTarget(h, 0, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 5, 0, 0 });
    // Target 1 moves no bolt.
    GrLightningSetTarget(h, 1, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 9, 9, 9 });
    const BoltOut out = Read(h);
    ASSERT_EQ(out.v.size(), 4u);
    BoltExpectAt(out.v[0], 1, 2, 3, 1e-6, "start");
    BoltExpectAt(out.v[3], 5, 0, 0, 1e-6, "end");

    EXPECT_ASSERTION(GrLightningSetSource(h, 1, 0, 1, kBoltNone, kBoltZero, 1), "index < m_sources.Count()");
    EXPECT_ASSERTION(GrLightningSetTarget(h, 2, 0, kBoltNone, kBoltZero), "index < m_targets.Count()");
}

// The 32nd target is accepted, the 33rd asserts.
TEST_F(BoltFixture, ThirtyTwoTargetsAtMost) {
    HGrLightning h = Make();
    for (u32 t = 0; t < 32; ++t)
        GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { (float)t, 0, 0 });
    EXPECT_ASSERTION(GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, kBoltZero), "m_targets.Count() < 32");
    // With 32 targets every bit of the mask may strike: bit 31 is target 31.
    Script({ 32767 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, Vec3 { 0, 1, 0 }, 0x80000000u);
    Script({ 0, 16383, 16383, 0 });
    GrLightningAdvance(h, 0.5f, 1, ~0u);
    MathRandSetSource(nullptr);
    const BoltOut out = Read(h);
    ASSERT_EQ(out.v.size(), 4u);
    BoltExpectAt(out.v[3], 31, 0, 0, 1e-6, "end");
}

// At rate 0 a bolt keeps its first shape: nothing more is drawn.
TEST_F(BoltFixture, RejitterRateZeroKeepsTheShape) {
    BoltParams p;
    p.jitterAmplitude = 1;
    HGrLightning h    = Make(p);
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
    Script({ 32767 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
    Script({ 0, 30000, 5000, 0 });
    GrLightningAdvance(h, 0.5f, 1, 1);
    EXPECT_TRUE(ScriptUsedUp());
    const GrLightningVertex joint = Read(h).v[1];
    Script({});
    for (int i = 0; i < 4; ++i)
        GrLightningAdvance(h, 1, 0, 1);
    const GrLightningVertex later = Read(h).v[1];
    EXPECT_EQ(later.x, joint.x);
    EXPECT_EQ(later.y, joint.y);
    EXPECT_EQ(later.z, joint.z);
    EXPECT_EQ(later.u, joint.u);
}

// When the re-jitter timer runs out: a new texture offset (one draw), then
// each live bolt's joints and phase.
TEST_F(BoltFixture, RejitterDrawsOffsetThenShapes) {
    BoltParams p;
    p.rejitterRate    = 4;
    p.jitterAmplitude = 1;
    HGrLightning h    = Make(p);
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
    Script({ 0 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 0.1f, kBoltNone, kBoltZero, 1);
    // 0.15 s: one firing; the timer (0.25 s) has 0.1 s left.
    Script({ 0, 16383, 16383, 0 });
    GrLightningAdvance(h, 0.15f, 1, 1);
    EXPECT_TRUE(ScriptUsedUp());
    ASSERT_EQ(Bolts(h, 1), 1u);
    // 0.1 s more: the timer is out (the source is masked off).
    const u32 offset = 24575, y = 30000, x = 5000;
    Script({ offset, y, x, 0 });
    GrLightningAdvance(h, 0.1f, 0, 1);
    EXPECT_TRUE(ScriptUsedUp());
    MathRandSetSource(nullptr);
    const BoltOut out = Read(h);
    // The joint leaves the line by amplitude x g (2 / 1) x the draw, times
    // the length 4, along a1 = (0, -1, 0) for y and a2 = (0, 0, -1) for x.
    BoltExpectAt(out.v[1], 2, -4 * 2 * BoltSigned(y), -4 * 2 * BoltSigned(x), 3e-2, "joint");
    EXPECT_NEAR(out.v[0].u, BoltSigned(offset), 1e-6);
    // The next run-out is 1 / rate later.
    Script({});
    GrLightningAdvance(h, 0.2f, 0, 1);
    EXPECT_TRUE(ScriptUsedUp());
}

// A bolt along z has no a1 (and so no a2): drawn straight whatever its offsets.
TEST_F(BoltFixture, BoltAlongZIsStraight) {
    BoltParams p;
    p.numSegments     = 4;
    p.jitterAmplitude = 1;
    HGrLightning h    = Make(p);
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 0, 0, 5 });
    Script({ 0 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 0.5f, kBoltNone, kBoltZero, 1);
    MathRandSetSource(nullptr);
    MathRandSeed(3, 3);
    GrLightningAdvance(h, 1, 1, 1);
    const BoltOut out = Read(h);
    ASSERT_GE(out.v.size(), 10u);
    for (u32 k = 1; k <= 4; ++k) {
        BoltExpectAt(out.v[2 * k - 1], 0, 0, k, 1e-5, "joint +");
        BoltExpectAt(out.v[2 * k], 0, 0, k, 1e-5, "joint -");
    }
}

// Texture position: fmod(-age, 1 / scroll) x scroll, in (-1, 0]; the
// end is a bolt length over the repeat length further on.
TEST_F(BoltFixture, TextureScrollsWithAge) {
    struct Case {
        float scroll, age;
        float u0;
    };
    const Case cases[] = { { 0, 0.7f, 0 }, { 2, 0.25f, -0.5f }, { 2, 0.75f, -0.5f }, { 1, 0.25f, -0.25f } };
    for (const Case & k : cases) {
        BoltParams p;
        p.scrollRate   = k.scroll;
        p.repeatLength = 4;
        HGrLightning h = Make(p);
        GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
        Script({ 32767 });
        GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
        Script({ 0, 16383, 16383, 0 });
        GrLightningAdvance(h, 0.5f, 1, 1);
        MathRandSetSource(nullptr);
        GrLightningAdvance(h, k.age, 0, 1);
        const BoltOut out = Read(h);
        ASSERT_EQ(out.v.size(), 4u);
        EXPECT_NEAR(out.v[0].u, k.u0, 1e-5) << k.scroll << " " << k.age;
        EXPECT_NEAR(out.v[3].u - out.v[0].u, 1, 1e-2) << k.scroll << " " << k.age;
    }
}

// Colour by age: at most 16 samples over the longest life; bit 13 halves.
TEST_F(BoltFixture, ColorRampByAge) {
    struct Case {
        GrMinMax lifetime;
        u32      keys;
        float    age;
        u32      drawFlags;
        u32      color;
    };
    const Case cases[] = {
        // 2 s: 16 samples, 7.5 a second; age 1: sample 8 at 16/15 s,
        // blue 254 x 8/15 = 135.5
        { { 0.1f, 2 }, 2, 1, 0, 0xFF000087 },
        { { 0.1f, 2 }, 2, 0, 0, 0xFF000000 },
        { { 0.1f, 2 }, 2, 1, 0x2000, 0x7F000043 },
        // one key: that colour at every age
        { { 0.1f, 2 }, 1, 1, 0, 0xFF000000 },
        // a life under 1/60 s: one sample
        { { 0.001f, 0.01f }, 2, 0.005f, 0, 0xFF000000 },
    };
    const float times[2]  = { 0, 2 };
    const u32   colors[2] = { 0xFF000000, 0xFF0000FE };
    for (const Case & k : cases) {
        BoltParams p;
        p.lifetime     = k.lifetime;
        HGrLightning h = Make(p);
        GrLightningSetColorRamp(h, k.keys, times, colors);
        GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
        Script({ 32767 });
        GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
        // Fires at once (lifetime drawn at its max), then ages.
        Script({ 0, 32767, 16383, 16383, 0 });
        GrLightningAdvance(h, 0.0001f, 1, 1);
        EXPECT_TRUE(ScriptUsedUp());
        MathRandSetSource(nullptr);
        if (k.age > 0)
            GrLightningAdvance(h, k.age, 0, 1);
        const BoltOut out = Read(h, k.drawFlags);
        ASSERT_EQ(out.v.size(), 4u) << k.lifetime.max;
        for (const GrLightningVertex & v : out.v)
            EXPECT_EQ(v.color, k.color) << std::hex << k.lifetime.max << " " << k.age;
    }
}

TEST_F(BoltFixture, BadArgumentsAssert) {
    HGrLightning h = Make();
    EXPECT_ASSERTION(GrLightningAddTarget(h, 0, GrMinMax { 2, 1 }, kBoltZero), "range.min <= range.max");
    EXPECT_ASSERTION(GrLightningCreate(0, GrMinMax { 1, 1 }, 0, 0, 0, 1, 1, 0, 0), "numSegments >= 1");
    EXPECT_ASSERTION(GrLightningSetColorRamp(h, 0, nullptr, nullptr), "keyCount && times && colors");
    GrLightningAddTarget(h, 7, kBoltNone, Vec3 { 4, 0, 0 });
    Script({ 32767 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
    Script({ 0, 0 });
    EXPECT_ASSERTION(GrLightningAdvance(h, 0.5f, 1, 1), "No valid case for switch variable 'ep.shape'");
}

TEST_F(BoltFixture, OutputChecksFormatAndCounts) {
    HGrLightning h = Make();
    GrLightningAddTarget(h, GR_LIGHTNING_SHAPE_BALL, kBoltNone, Vec3 { 4, 0, 0 });
    Script({ 32767 });
    GrLightningAddSource(h, GR_LIGHTNING_SHAPE_BALL, 1, kBoltNone, kBoltZero, 1);
    MathRandSetSource(nullptr);
    GrLightningAdvance(h, 0.5f, 1, 1);
    std::vector<GrLightningVertex> v(8);
    std::vector<u16>               idx(12);
    u32                            transformed;
    CGrDynGeometry *               g = Object(h);
    EXPECT_ASSERTION(g->OutputVertices(4, v.data(), 0x101, 6, idx.data(), &m_world, &m_view, &transformed, 0),
                     "vertexFvf == Vertex::Fvf");
    EXPECT_ASSERTION(g->OutputVertices(8, v.data(), 265, 6, idx.data(), &m_world, &m_view, &transformed, 0),
                     "vertexCount == m_bolts.Count() * (m_params.numSegments * 2 + 2)");
    EXPECT_ASSERTION(g->OutputVertices(4, v.data(), 265, 12, idx.data(), &m_world, &m_view, &transformed, 0),
                     "indexCount == m_bolts.Count() * ((m_params.numSegments - 1) * 6 + 6)");
}
