// TrnQueryIntTest: the first crossing of a segment with the ground, against a brute force over every cell of the segment's bounding box.
#include "TrnQueryWorld.h"

namespace {

class TrnQueryIntTest : public TrnQueryWorld {
protected:
    // The least t in [0, 1] where the segment passes down through a cell
    // triangle, or -1.
    double FirstHit (const Vec3 & a, const Vec3 & b) {
        const double pa[3] = { a.x, a.y, a.z }, pb[3] = { b.x, b.y, b.z };
        return TrnQFirstHit([&](unsigned c, unsigned r) { return (double)H(c, r); }, kX0, kY1, m_terrain->dims.x,
                            m_terrain->dims.y, pa, pb);
    }
};

float Flat0 (unsigned, unsigned) {
    return 0.0f;
}

} // namespace

TEST_F(TrnQueryIntTest, RaysAgainstTheGround) {
    const float x = kX0 + 1000.5f, y = kY1 - 2000.25f;
    struct Case {
        const char * what;
        u32          flags;
        float        ground;
        Vec3         origin, direction;
        float        distance;
        int          hit;
        float        after;          // the distance afterwards
    };
    const Case cases[] = {
        { "straight down onto flat ground", 0, -20, { x, y, -100 }, { 0, 0, 1 }, 500, 1, 80 },
        { "a ray too short to reach it", 0, -20, { x, y, -100 }, { 0, 0, 1 }, 79, 0, 79 },
        { "longer than 40,000: cut, and the ground within", 0, 0, { x, y, -50 }, { 0, 0, 1 }, 1e6f, 1, 50 },
        { "the ground beyond 40,000 is not reached", 0, 0, { x, y, -45000 }, { 0, 0, 1 }, 1e6f, 0, 1e6f },
        { "upward from under the ground: nothing", 0, 0, { x, y, 50 }, { 0, 0, -1 }, 500, 0, 500 },
        { "above every chunk's heights: nothing", 0, 0, { x, y, -100 }, { 1, 0, 0 }, 3000, 0, 3000 },
        { "the zero level over ground below it", TRN_FLAG_CLAMP_ZERO, 100, { x, y, -50 }, { 0, 0, 1 }, 500, 1, 50 },
        { "ground above the zero level is nearer", TRN_FLAG_CLAMP_ZERO, -20, { x, y, -50 }, { 0, 0, 1 }, 500, 1, 30 },
        { "without the clamp the ground below zero", 0, 100, { x, y, -50 }, { 0, 0, 1 }, 500, 1, 150 },
        { "off the terrain's track", 0, 0, { kX0 - 500, y, -50 }, { 0, 0, 1 }, 500, 0, 500 },
        { "no direction", 0, 0, { x, y, -50 }, { 0, 0, 0 }, 500, 0, 500 },
        { "a direction that is no number", 0, 0, { x, y, -50 }, { NAN, 0, 1 }, 500, 0, 500 },
        { "an origin that is no number", 0, 0, { x, INFINITY, -50 }, { 0, 0, 1 }, 500, 0, 500 },
        { "a distance that is no number", 0, 0, { x, y, -50 }, { 0, 0, 1 }, NAN, 0, NAN },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        Make(2, 2, [&](unsigned, unsigned) { return c.ground; }, c.flags);
        float distance = c.distance;
        EXPECT_EQ(TrnQueryInt(m_terrain, c.origin, c.direction, &distance), c.hit);
        if (isnan(c.after))
            EXPECT_TRUE(isnan(distance));
        else
            EXPECT_NEAR(distance, c.after, 1e-3f);
    }
}

TEST_F(TrnQueryIntTest, TheFirstHitOfASegmentAndItsFraction) {
    Make(2, 2, Flat0);
    float fraction = 7;
    // Down through the ground a quarter of the way along.
    EXPECT_EQ(TrnQueryIntFirst(m_terrain, Vec3{ kX0 + 100, kY1 - 100, -50 }, Vec3{ kX0 + 300, kY1 - 300, 150 },
                               &fraction), 1);
    EXPECT_NEAR(fraction, 0.25f, 1e-6f);
    // Above the ground all along: no hit, fraction 0.
    fraction = 7;
    EXPECT_EQ(TrnQueryIntFirst(m_terrain, Vec3{ kX0 + 100, kY1 - 100, -50 }, Vec3{ kX0 + 300, kY1 - 300, -10 },
                               &fraction), 0);
    EXPECT_EQ(fraction, 0.0f);
    // A track that misses the terrain leaves it.
    fraction = 7;
    EXPECT_EQ(TrnQueryIntFirst(m_terrain, Vec3{ kX0 - 100, kY1 + 100, -50 }, Vec3{ kX0 - 300, kY1 - 300, 150 },
                               &fraction), 0);
    EXPECT_EQ(fraction, 7.0f);
    EXPECT_EQ(TrnQueryIntFirst(m_terrain, Vec3{ NAN, kY1 - 100, -50 }, Vec3{ kX0 + 300, kY1 - 300, 150 }, &fraction), 0);
    EXPECT_EQ(fraction, 7.0f);
    // A point on the ground is its own crossing.
    EXPECT_EQ(TrnQueryIntFirst(m_terrain, Vec3{ kX0 + 100, kY1 - 100, 0 }, Vec3{ kX0 + 100, kY1 - 100, 0 }, &fraction),
              1);
    EXPECT_EQ(fraction, 0.0f);
}

TEST_F(TrnQueryIntTest, RandomSegmentsAgreeWithTheBruteForce) {
    MakeRough(2, 2, 31, 400.0f);
    std::mt19937                          rng(3);
    std::uniform_real_distribution<float> pos(-300.0f, 6144.0f + 300.0f), high(-900.0f, -450.0f), low(-500.0f, 900.0f);
    std::uniform_real_distribution<float> along(-3000.0f, 3000.0f);
    unsigned                              hits = 0;
    for (unsigned i = 0; i < 600; ++i) {
        const Vec3 a = { kX0 + pos(rng), kY1 - pos(rng), high(rng) };
        Vec3       b = { a.x + along(rng), a.y + along(rng), low(rng) };
        if (i % 5 == 0)
            b = Vec3{ a.x + along(rng) * 0.01f, a.y + along(rng) * 0.01f, low(rng) };   // nearly vertical
        const double expect   = FirstHit(a, b);
        float        fraction = 0;
        const int    hit      = TrnQueryIntFirst(m_terrain, a, b, &fraction);
        ASSERT_EQ(hit, expect >= 0 ? 1 : 0) << i;
        if (!hit)
            continue;
        ++hits;
        const double length = sqrt(((double)b.x - a.x) * (b.x - a.x) + ((double)b.y - a.y) * (b.y - a.y) +
                                   ((double)b.z - a.z) * (b.z - a.z));
        ASSERT_NEAR(fraction * length, expect * length, 0.05) << i;
        // The same ray by direction and distance.
        const Vec3 u = { (float)((b.x - a.x) / length), (float)((b.y - a.y) / length), (float)((b.z - a.z) / length) };
        float      distance = (float)length;
        ASSERT_EQ(TrnQueryInt(m_terrain, a, u, &distance), 1) << i;
        ASSERT_NEAR(distance, expect * length, 0.1) << i;
    }
    EXPECT_GT(hits, 300u);
}
