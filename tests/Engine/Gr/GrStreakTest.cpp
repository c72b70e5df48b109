// GrStreakTest: streak emitters dropping, smoothing, ageing and skipping pairs, and the ribbons they write for the back-ends.
#include "Engine/Gr/GrStreak.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <vector>

namespace GrStreakTest {

struct StreakOut {
    std::vector<GrStreakVertex> v;
    std::vector<u16>            idx;
};

CGrDynGeometry * StreakObject (HGrStreak streak) {
    return static_cast<CGrDynGeometry *>(HandleGetObject(streak, GR_GEOSET_KEY));
}

// What a back-end would read: the counts it asks for, then one output.
StreakOut StreakRead (HGrStreak streak, u32 drawFlags = 0) {
    CGrDynGeometry * g = StreakObject(streak);
    StreakOut        out;
    out.v.resize(g->GetVertexCount());
    out.idx.resize(g->GetIndexCount());
    u32 transformed = 99;
    g->OutputVertices((u32)out.v.size(), out.v.data(), GrStreakVertex::Fvf, (u32)out.idx.size(), out.idx.data(),
                      nullptr, nullptr, &transformed, drawFlags);
    EXPECT_EQ(transformed, 0u);
    return out;
}

u32 StreakAlpha (const GrStreakVertex & v) {
    return v.color >> 24;
}

const Vec3 kStreakStill = { 0, 0, 0 };

// One update with B one unit above A.
void StreakStep (HGrStreak s, u32 emitter, float dt, const Vec3 & a, const Vec3 & velA = kStreakStill,
                 const Vec3 & velB = kStreakStill) {
    GrStreakUpdate(s, emitter, dt, a, velA, Vec3 { a.x, a.y, a.z + 1 }, velB);
}

// The trail's smoothing weights, worked out in double.
double StreakH (double s) {
    return 0.75 * s * s - 0.25 * s * s * s;
}

class StreakFixture : public GrTestContext::Fixture {
protected:
    void TearDown () override {
        for (HGrStreak s : m_streaks)
            HandleClose(s);
        GrTestContext::Fixture::TearDown();
    }
    HGrStreak Make (u32 transformIndex = 0) {
        HGrStreak s = GrStreakCreate((i32)transformIndex);
        m_streaks.push_back(s);
        return s;
    }
    std::vector<HGrStreak> m_streaks;
};

void StreakExpectPair (const StreakOut & out, u32 pair, double x, double y, double z, const char * what) {
    ASSERT_LT(2 * pair + 1, out.v.size()) << what;
    const GrStreakVertex & a = out.v[2 * pair];
    const GrStreakVertex & b = out.v[2 * pair + 1];
    EXPECT_NEAR(a.x, x, 1e-4) << what << " pair " << pair;
    EXPECT_NEAR(a.y, y, 1e-4) << what << " pair " << pair;
    EXPECT_NEAR(a.z, z, 1e-4) << what << " pair " << pair;
    EXPECT_NEAR(b.x, x, 1e-4) << what << " pair " << pair;
    EXPECT_NEAR(b.y, y, 1e-4) << what << " pair " << pair;
    EXPECT_NEAR(b.z, z + 1, 1e-4) << what << " pair " << pair;
    EXPECT_EQ(a.v, 0.0f) << what;
    EXPECT_EQ(b.v, 1.0f) << what;
    EXPECT_EQ(a.color, b.color) << what;
    EXPECT_EQ(a.u, b.u) << what;
}

} // namespace GrStreakTest

using namespace GrStreakTest;

TEST_F(StreakFixture, ANewStreakIsDynamicGeometryWithNothingToDraw) {
    HGrStreak        s = Make(3);
    CGrDynGeometry * g = StreakObject(s);
    EXPECT_EQ(g->GetState(), 265u);
    EXPECT_EQ(g->GetKindValue(), 0u);
    EXPECT_EQ(g->GetTransformCount(), 4u);
    EXPECT_EQ(g->GetGroupCount(), 1u);
    EXPECT_EQ(g->GetGroupInfluences()[0], 1u);
    EXPECT_EQ(g->GetGroupInfluences()[1], 3u);
    EXPECT_EQ(g->GetVertexCount(), 0u);
    EXPECT_EQ(g->GetIndexCount(), 0u);
    EXPECT_EQ(GrStreakAddEmitter(s, 1, 0.25f, 1, 0), 0);
    EXPECT_EQ(GrStreakAddEmitter(s, 2, 0.5f, 1, 0), 1);
    EXPECT_EQ(g->GetVertexCount(), 0u);
    EXPECT_EQ(g->GetIndexCount(), 0u);
}

// A first update shorter than the period keeps only the pair of the moment;
// one that ends exactly on a drop stores the drop on the current points.
TEST_F(StreakFixture, FirstUpdate) {
    struct Case {
        float dt;
        u32   pairs;
    };
    const Case cases[] = { { 0.125f, 1 }, { 0.2499f, 1 }, { 0.25f, 2 } };
    for (const Case & c : cases) {
        HGrStreak s = Make();
        GrStreakAddEmitter(s, 1, 0.25f, 3, 0);
        StreakStep(s, 0, c.dt, Vec3 { 1, 2, 3 });
        const StreakOut out = StreakRead(s);
        ASSERT_EQ(out.v.size(), 2 * c.pairs) << c.dt;
        EXPECT_EQ(out.idx.size(), 6 * (c.pairs - 1)) << c.dt;
        for (u32 p = 0; p < c.pairs; ++p) {
            StreakExpectPair(out, p, 1, 2, 3, "first update");
            EXPECT_EQ(out.v[2 * p].color, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(out.v[2 * p].u, 1.0f);
        }
        if (c.pairs == 2) {
            const u16 expect[6] = { 0, 2, 3, 0, 3, 1 };
            for (unsigned i = 0; i < 6; ++i)
                EXPECT_EQ(out.idx[i], expect[i]);
        }
    }
}

// Steps of 1/8 s with a drop every 1/4 s, so every drop falls at the end of
// an update, on the points of that moment; A moves one unit along x per
// update. The pairs kept are: the first update's pair and the drops, each
// aged t - (time dropped), all younger than the lifetime plus the youngest
// of those older, then the pair of the moment.
TEST_F(StreakFixture, DropsAgeAndExpireOnSchedule) {
    HGrStreak s = Make();
    GrStreakAddEmitter(s, 1, 0.25f, 2, 0);
    GrStreakSetColor(s, 0, 0x80FFFFFF);
    struct Stored {
        double t, x;
    };
    std::vector<Stored> dropped;
    for (int k = 1; k <= 24; ++k) {
        const double t = k / 8.0;
        StreakStep(s, 0, 0.125f, Vec3 { (float)k, 0, 0 });
        if (k % 2 == 0)
            dropped.push_back({ t, (double)k });

        std::vector<Stored> kept;
        for (size_t j = 0; j < dropped.size(); ++j) {
            const bool young     = t - dropped[j].t < 1;
            const bool nextYoung = j + 1 < dropped.size() && t - dropped[j + 1].t < 1;
            if (young || nextYoung || j + 1 == dropped.size())
                kept.push_back(dropped[j]);
        }
        kept.push_back({ t, (double)k });

        const StreakOut out = StreakRead(s);
        ASSERT_EQ(out.v.size(), 2 * kept.size()) << "update " << k;
        ASSERT_EQ(out.idx.size(), 6 * (kept.size() - 1)) << "update " << k;
        for (size_t p = 0; p < kept.size(); ++p) {
            const double age = t - kept[p].t;
            StreakExpectPair(out, (u32)p, kept[p].x, 0, 0, "schedule");
            const double left = age < 1 ? 1 - age : 0;
            EXPECT_EQ(StreakAlpha(out.v[2 * p]), (u32)floor(left * 128)) << "update " << k << " pair " << p;
            // u falls from 1 at the newest pair by the texture scale per lifetime of age.
            EXPECT_NEAR(out.v[2 * p].u, 1 - 2 * age, 1e-5) << "update " << k << " pair " << p;
        }
        // The first update's pair stays on as the trail's start.
        if (k == 1)
            dropped.push_back({ t, (double)k });
    }
}

// A drop between two updates lies on the smoothed path through the points
// of the last three updates, at the moment it fell (s of the way from the
// last update's points to this one's).
TEST_F(StreakFixture, DropsFollowTheSmoothedPath) {
    struct Update {
        float dt;
        Vec3  a;
    };
    struct Case {
        const char * name;
        Update       updates[3];
        unsigned     updateCount;
        double       s; // where the drop falls in the last update
        Vec3         p2, p1, p0;
    };
    const Case cases[] = {
        // Still for two updates, then a jump: s = (0.25 - 0.125) / 0.25.
        { "jump", { { 0.125f, { 0, 0, 0 } }, { 0.25f, { 8, 0, 0 } } }, 2, 0.5, { 0, 0, 0 }, { 0, 0, 0 }, { 8, 0, 0 } },
        // Even steps: the smoothed path is the straight one.
        { "even",
          { { 0.0625f, { 0, 0, 0 } }, { 0.0625f, { 4, 0, 0 } }, { 0.25f, { 8, 0, 0 } } },
          3,
          0.5,
          { 0, 0, 0 },
          { 4, 0, 0 },
          { 8, 0, 0 } },
        // A corner: s = (0.25 - 0.1875) / 0.25.
        { "corner",
          { { 0.09375f, { 0, 0, 0 } }, { 0.09375f, { 4, 0, 0 } }, { 0.25f, { 4, 4, 0 } } },
          3,
          0.25,
          { 0, 0, 0 },
          { 4, 0, 0 },
          { 4, 4, 0 } },
    };
    for (const Case & c : cases) {
        HGrStreak s = Make();
        GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
        for (unsigned u = 0; u < c.updateCount; ++u)
            StreakStep(s, 0, c.updates[u].dt, c.updates[u].a);
        // The first update's pair, the drop, the pair of the moment.
        const StreakOut out = StreakRead(s);
        ASSERT_EQ(out.v.size(), 6u) << c.name;
        const double h  = StreakH(c.s);
        const double w1 = 1 - 2 * h, w2 = h - c.s / 2, w0 = h + c.s / 2;
        StreakExpectPair(out, 1, w1 * c.p1.x + w2 * c.p2.x + w0 * c.p0.x, w1 * c.p1.y + w2 * c.p2.y + w0 * c.p0.y, 0,
                         c.name);
        StreakExpectPair(out, 0, c.updates[0].a.x, c.updates[0].a.y, 0, c.name);
        StreakExpectPair(out, 2, c.p0.x, c.p0.y, 0, c.name);
    }
    // The cases above worked out by hand: 3.25 = 0.40625 * 8; the even path
    // gives 6; the corner (4.328125, 0.671875).
    HGrStreak s = Make();
    GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
    StreakStep(s, 0, 0.09375f, Vec3 { 0, 0, 0 });
    StreakStep(s, 0, 0.09375f, Vec3 { 4, 0, 0 });
    StreakStep(s, 0, 0.25f, Vec3 { 4, 4, 0 });
    StreakExpectPair(StreakRead(s), 1, 4.328125, 0.671875, 0, "corner by hand");
}

// Stored pairs drift with the velocities given when they were dropped: the
// drop for the rest of the frame it fell in, and from then on every update.
TEST_F(StreakFixture, PairsDriftWithTheirVelocities) {
    HGrStreak s = Make();
    GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
    const Vec3 velA = { 2, 0, 0 }, velB = { 0, -4, 0 };
    StreakStep(s, 0, 0.125f, Vec3 { 0, 0, 0 });
    StreakStep(s, 0, 0.25f, Vec3 { 0, 0, 0 }, velA, velB); // drop at s = 0.5, 0.125 s before the end
    StreakOut out = StreakRead(s);
    ASSERT_EQ(out.v.size(), 6u);
    EXPECT_NEAR(out.v[2].x, 0.25, 1e-6);
    EXPECT_NEAR(out.v[3].y, -0.5, 1e-6);
    EXPECT_NEAR(out.v[3].z, 1, 1e-6);

    StreakStep(s, 0, 0.0625f, Vec3 { 0, 0, 0 }); // accumulator 0.1875: no drop
    out = StreakRead(s);
    ASSERT_EQ(out.v.size(), 6u);
    // The first pair had no velocity; the drop moved on by 0.0625 s.
    EXPECT_NEAR(out.v[0].x, 0, 1e-6);
    EXPECT_NEAR(out.v[2].x, 0.375, 1e-6);
    EXPECT_NEAR(out.v[3].y, -0.75, 1e-6);
}

// Time passes as A moves: standing still drops nothing and ages nothing.
TEST_F(StreakFixture, ByDistanceAStillEmitterDoesNotAge) {
    HGrStreak s = Make();
    GrStreakAddEmitter(s, 4, 1, 2, GR_STREAK_BY_DISTANCE | GR_STREAK_WORLD_TEXTURE);
    GrStreakSetColor(s, 0, 0xC0FFFFFF);
    for (int i = 0; i < 5; ++i) {
        StreakStep(s, 0, 0.5f, Vec3 { 0, 0, 0 });
        const StreakOut out = StreakRead(s);
        ASSERT_EQ(out.v.size(), i == 0 ? 2u : 4u) << i;
        for (const GrStreakVertex & v : out.v)
            EXPECT_EQ(StreakAlpha(v), 0xC0u);
    }
    // Moving 2.5 units: the first pair ages by 2.5 / 4, two drops fall at
    // 1 and 2 units along (s = 0.4 and 0.8 of the move), each aged by the
    // distance gone since.
    StreakStep(s, 0, 0.5f, Vec3 { 2.5f, 0, 0 });
    const StreakOut out = StreakRead(s);
    ASSERT_EQ(out.v.size(), 8u);
    EXPECT_EQ(StreakAlpha(out.v[0]), (u32)floor(0.375 * 0xC0));
    EXPECT_EQ(StreakAlpha(out.v[2]), (u32)floor(0.625 * 0xC0));
    EXPECT_EQ(StreakAlpha(out.v[4]), (u32)floor(0.875 * 0xC0));
    EXPECT_EQ(StreakAlpha(out.v[6]), 0xC0u);
    StreakExpectPair(out, 1, (StreakH(0.4) + 0.2) * 2.5, 0, 0, "by distance");
    StreakExpectPair(out, 2, (StreakH(0.8) + 0.4) * 2.5, 0, 0, "by distance");
    // World texture: u = scale * distance / lifetime.
    EXPECT_NEAR(out.v[2].u, 2 * 1.0 / 4, 1e-6);
    EXPECT_NEAR(out.v[4].u, 2 * 2.0 / 4, 1e-6);
    EXPECT_NEAR(out.v[6].u, 2 * 2.5 / 4, 1e-6);
}

// A pause of 10 s with a lifetime of 1 s and a drop every 0.25 s: the 40
// missed drops are not made; the accumulator is wound back to the lifetime
// and only the four drops of the last second are. The pair from before the
// pause stays as the fully transparent tail.
TEST_F(StreakFixture, ALongPauseSkipsTheMissedDrops) {
    HGrStreak s = Make();
    GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
    StreakStep(s, 0, 0.25f, Vec3 { 0, 0, 0 });
    StreakStep(s, 0, 10, Vec3 { 8, 0, 0 });
    const StreakOut out = StreakRead(s);
    ASSERT_EQ(out.v.size(), 12u);
    EXPECT_EQ(out.idx.size(), 30u);
    const u32 alpha[6] = { 0, 63, 127, 191, 255, 255 };
    for (u32 p = 0; p < 6; ++p)
        EXPECT_EQ(StreakAlpha(out.v[2 * p]), alpha[p]) << p;
    StreakExpectPair(out, 0, 0, 0, 0, "pause");
    // Drops at 0.75, 0.5, 0.25 and 0 s before the end of the 10 s update;
    // the points before it stood still at the origin.
    const double accLeft[4] = { 0.75, 0.5, 0.25, 0 };
    for (u32 d = 0; d < 4; ++d) {
        const double sFrac = (10 - accLeft[d]) / 10;
        StreakExpectPair(out, 1 + d, (StreakH(sFrac) + sFrac / 2) * 8, 0, 0, "pause");
    }
    StreakExpectPair(out, 5, 8, 0, 0, "pause");
}

// Colour per pair: the emitter's alpha times what is left of the pair's
// life (or 255 solid), halved per channel by draw flag bit 13. The first
// pair here has 0.875 of its life left, the second all of it.
TEST_F(StreakFixture, ColoursFadeAndHalve) {
    struct Case {
        u32 flags, color, drawFlags;
        u32 older, newer;
    };
    const Case cases[] = {
        { 0, 0x80336699, 0, 0x70336699, 0x80336699 },
        { 0, 0x80336699, 0x1000, 0x70336699, 0x80336699 },
        { GR_STREAK_SOLID, 0x80336699, 0, 0xFF336699, 0xFF336699 },
        { GR_STREAK_SOLID, 0x80336699, 0x2000, 0x7F19334C, 0x7F19334C },
        { 0, 0x10FFFFFF, 0x2000, 0x077F7F7F, 0x087F7F7F },
        { 0, 0x00123456, 0, 0x00123456, 0x00123456 },
    };
    for (const Case & c : cases) {
        HGrStreak s = Make();
        GrStreakAddEmitter(s, 1, 0.25f, 1, c.flags);
        GrStreakSetColor(s, 0, c.color);
        StreakStep(s, 0, 0.25f, Vec3 { 0, 0, 0 });
        StreakStep(s, 0, 0.125f, Vec3 { 0, 0, 0 });
        const StreakOut out = StreakRead(s, c.drawFlags);
        ASSERT_EQ(out.v.size(), 4u);
        EXPECT_EQ(out.v[0].color, c.older) << std::hex << c.color << " " << c.flags << " " << c.drawFlags;
        EXPECT_EQ(out.v[1].color, c.older);
        EXPECT_EQ(out.v[2].color, c.newer) << std::hex << c.color << " " << c.flags << " " << c.drawFlags;
        EXPECT_EQ(out.v[3].color, c.newer);
    }
}

// u by age: 1 at the newest pair, falling by the scale per lifetime of age
// (the drop is 0.25 s older); by world: scale x distance / lifetime, the
// distance being the drop periods dropped (0.5) plus, for the newest pair,
// the time since (0.25).
TEST_F(StreakFixture, TextureCoordinates) {
    struct Case {
        u32   flags;
        float older, newer;
    };
    const Case cases[] = { { 0, 0.5f, 1 }, { GR_STREAK_WORLD_TEXTURE, 1, 1.5f } };
    for (const Case & c : cases) {
        HGrStreak s = Make();
        GrStreakAddEmitter(s, 2, 0.5f, 4, c.flags);
        StreakStep(s, 0, 0.5f, Vec3 { 0, 0, 0 });
        StreakStep(s, 0, 0.25f, Vec3 { 0, 0, 0 });
        const StreakOut out = StreakRead(s);
        ASSERT_EQ(out.v.size(), 4u);
        EXPECT_FLOAT_EQ(out.v[0].u, c.older) << c.flags;
        EXPECT_FLOAT_EQ(out.v[2].u, c.newer) << c.flags;
    }
}

// Several emitters in one buffer: vertices emitter after emitter, oldest
// pair first; each gap between pairs two triangles, an emitter of one pair
// none, an emitter not yet updated nothing at all.
TEST_F(StreakFixture, EmittersShareTheBuffer) {
    HGrStreak s = Make();
    for (int i = 0; i < 4; ++i)
        GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
    StreakStep(s, 1, 0.25f, Vec3 { 10, 0, 0 });
    StreakStep(s, 1, 0.25f, Vec3 { 11, 0, 0 });  // three pairs
    StreakStep(s, 2, 0.125f, Vec3 { 20, 0, 0 }); // one pair
    StreakStep(s, 3, 0.25f, Vec3 { 30, 0, 0 });  // two pairs

    const u32 id = StreakObject(s)->m_id;
    EXPECT_EQ(GrDdiDynasetGetFvf(id), 265u);
    EXPECT_EQ(GrDdiDynasetGetVertexCount(id), 12u);
    EXPECT_EQ(GrDdiDynasetGetIndexCount(id), 18u);

    const StreakOut out   = StreakRead(s);
    const float     xs[6] = { 10, 11, 11, 20, 30, 30 };
    for (u32 p = 0; p < 6; ++p)
        EXPECT_NEAR(out.v[2 * p].x, xs[p], 1e-5) << p;
    const u16 expect[18] = { 0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 8, 10, 11, 8, 11, 9 };
    ASSERT_EQ(out.idx.size(), 18u);
    for (unsigned i = 0; i < 18; ++i)
        EXPECT_EQ(out.idx[i], expect[i]) << i;
}

// Random frame times with pauses, for drop periods shorter and longer than
// the lifetime: the pairs never outgrow the ring (ceil(lifetime / period) +
// 3), they stay oldest first (what is left of their lives never falls
// towards the newest), and the counts the back-ends size their memory by
// match the output.
TEST_F(StreakFixture, RandomFramesKeepTheTrailInBounds) {
    struct Case {
        float lifetime, period;
        u32   flags;
    };
    const Case cases[] = {
        { 1, 0.25f, 0 }, { 1, 0.3f, 0 }, { 0.5f, 0.07f, 0 },
        { 2, 1.5f, 0 },  { 1, 2, 0 },    { 3, 0.5f, GR_STREAK_BY_DISTANCE },
    };
    std::mt19937                          rng(1234);
    std::uniform_real_distribution<float> frame(0.0f, 0.05f);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    for (const Case & c : cases) {
        HGrStreak s = Make();
        GrStreakAddEmitter(s, c.lifetime, c.period, 1, c.flags);
        const u32 capacity = (u32)ceil(c.lifetime / c.period) + 3;
        Vec3      a        = { 0, 0, 0 };
        for (int i = 0; i < 600; ++i) {
            float dt = frame(rng);
            if (i % 97 == 13)
                dt = 5 * c.lifetime + frame(rng);
            a = { a.x + step(rng) * 0.1f, a.y + step(rng) * 0.1f, a.z };
            if (i % 97 == 14)
                a = { a.x + 20 * c.lifetime, a.y, a.z };
            StreakStep(s, 0, dt, a);
            const StreakOut out   = StreakRead(s);
            const u32       pairs = (u32)out.v.size() / 2;
            ASSERT_GE(pairs, 1u);
            ASSERT_LE(pairs, capacity) << c.lifetime << "/" << c.period << " frame " << i;
            ASSERT_EQ(out.idx.size(), 6u * (pairs - 1));
            for (u32 p = 1; p < pairs; ++p)
                ASSERT_LE(StreakAlpha(out.v[2 * (p - 1)]), StreakAlpha(out.v[2 * p])) << "frame " << i;
            EXPECT_EQ(StreakAlpha(out.v[2 * (pairs - 1)]), 255u);
        }
    }
}

// The bound covers the points of every emitter's last update; nothing
// stored, nothing to bound.
TEST_F(StreakFixture, BoundCoversTheEmitters) {
    HGrStreak       s = Make();
    const GrBound * b = StreakObject(s)->GetBound();
    GrStreakUpdateBound(s);
    EXPECT_EQ(b->m_sphereRadius, 0.0f);
    EXPECT_EQ(b->m_boxExtent.x, 0.0f);

    GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
    GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
    GrStreakAddEmitter(s, 1, 0.25f, 1, 0); // never updated
    GrStreakUpdateBound(s);
    EXPECT_EQ(b->m_sphereRadius, 0.0f);

    StreakStep(s, 0, 0.125f, Vec3 { 1, 2, 3 });
    GrStreakUpdateBound(s);
    EXPECT_FLOAT_EQ(b->centre.x, 1);
    EXPECT_FLOAT_EQ(b->centre.y, 2);
    EXPECT_FLOAT_EQ(b->centre.z, 3.5f);
    EXPECT_FLOAT_EQ(b->m_boxExtent.z, 0.5f);

    StreakStep(s, 1, 0.125f, Vec3 { -3, 6, 0 });
    GrStreakUpdateBound(s);
    EXPECT_FLOAT_EQ(b->centre.x, -1);
    EXPECT_FLOAT_EQ(b->centre.y, 4);
    EXPECT_FLOAT_EQ(b->centre.z, 2);
    EXPECT_FLOAT_EQ(b->m_boxExtent.x, 2);
    EXPECT_FLOAT_EQ(b->m_boxExtent.y, 2);
    EXPECT_FLOAT_EQ(b->m_boxExtent.z, 2);

    // A jump with a drop in between: the smoothed drop overshoots neither
    // end here, the first pair and the new points span the box.
    StreakStep(s, 0, 0.25f, Vec3 { 5, 2, 3 });
    GrStreakUpdateBound(s);
    EXPECT_FLOAT_EQ(b->centre.x, 1);
    EXPECT_FLOAT_EQ(b->m_boxExtent.x, 4);
}

TEST_F(StreakFixture, BadArgumentsAssert) {
    HGrStreak s = Make();
    EXPECT_ASSERTION(GrStreakAddEmitter(s, 1, 0, 1, 0), "period > 0");
    EXPECT_ASSERTION(GrStreakAddEmitter(s, -1, 0.25f, 1, 0), "lifeTime > 0");
    GrStreakAddEmitter(s, 1, 0.25f, 1, 0);
    EXPECT_ASSERTION(StreakStep(s, 1, 0.1f, Vec3 { 0, 0, 0 }), "emitter < m_emitters.Count()");
    EXPECT_ASSERTION(GrStreakSetColor(s, 7, 0xFFFFFFFF), "emitter < m_emitters.Count()");

    StreakStep(s, 0, 0.25f, Vec3 { 0, 0, 0 }); // two pairs: 4 vertices, 6 indices
    CGrDynGeometry * g = StreakObject(s);
    GrStreakVertex   v[8];
    u16              idx[12];
    u32              transformed;
    EXPECT_ASSERTION(g->OutputVertices(2, v, GrStreakVertex::Fvf, 6, idx, nullptr, nullptr, &transformed, 0),
                     "vertexCount == m_totalSegments * 2");
    EXPECT_ASSERTION(
        g->OutputVertices(4, v, GR_FVF_POSITION | GR_FVF_DIFFUSE, 6, idx, nullptr, nullptr, &transformed, 0),
        "vertexFvf == Vertex::Fvf");
    EXPECT_ASSERTION(g->OutputVertices(4, v, GrStreakVertex::Fvf, 12, idx, nullptr, nullptr, &transformed, 0),
                     "pi == piTerm");
    EXPECT_ASSERTION(g->OutputVertices(4, v, GrStreakVertex::Fvf, 3, idx, nullptr, nullptr, &transformed, 0),
                     "pi == piTerm");

    EXPECT_ASSERTION(GrStreakUpdateBound(nullptr), "ptr");
    // Another kind under the same key, and another object of this kind.
    const float pos[9] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    const u16   tri[3] = { 0, 1, 2 };
    HGrGeoset   geoset = GrGeosetCreate(3, GR_FVF_POSITION, pos, 3, tri, 0);
    EXPECT_ASSERTION(GrStreakUpdateBound(geoset), "ptr->m_type == type");
    HandleClose(geoset);
    HGrDynaset set = GrDynasetCreate(GR_FVF_POSITION, 0);
    EXPECT_ASSERTION(GrStreakUpdateBound(set), "HGrStreak");
    HandleClose(set);
}
