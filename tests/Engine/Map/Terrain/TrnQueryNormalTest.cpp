// TrnQueryNormalTest: the ground's point and circle normals over small height fixtures, and the places the terrain does not cover.
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>

namespace {

// A 64 x 64-cell terrain whose north-west vertex lies at (-1536, 3072):
// vertex (c, r) is at (-1536 + 96 c, 3072 - 96 r).
const float NormWest = -1536.0f, NormNorth = 3072.0f;

class TrnQueryNormalTest : public ::testing::Test {
protected:
    void SetUp () override {
        MapParams p = {};
        p.x0        = NormWest;
        p.y1        = NormNorth;
        p.x1        = NormWest + 6144.0f;
        p.y0        = NormNorth - 6144.0f;
        m_terrain   = TrnCreateFromStrip(p, 0);
        ASSERT_TRUE(m_terrain);
    }
    void TearDown () override { TrnDestroy(m_terrain); }

    template <typename F> void SetHeights (F height) {
        for (unsigned r = 0; r <= 64; ++r)
            for (unsigned c = 0; c <= 64; ++c)
                TrnMapSetHeight(&m_terrain->mapMgr, c, r, height(c, r));
    }
    float H (unsigned c, unsigned r) { return TrnMapHeight(&m_terrain->mapMgr, c, r); }
    Vec3  Point (unsigned c, unsigned r, float fx, float fy) {
        return Vec3{ NormWest + 96.0f * c + fx, NormNorth - 96.0f * r - fy, 123.0f };
    }
    Vec3 Normal (const Vec3 & p) {
        Vec3 n = { 9, 9, 9 };
        TrnQueryGeoNormal(m_terrain, p, &n);
        return n;
    }
    Vec3 CircleNormal (float x, float y, float radius) {
        Vec3 n = { 9, 9, 9 };
        TrnQueryGeoCircle(m_terrain, Circle{ x, y, radius }, &n);
        return n;
    }

    TrnTerrain * m_terrain = nullptr;
};

Vec3 Unit (double x, double y, double z) {
    const double l = sqrt(x * x + y * y + z * z);
    return Vec3{ (float)(x / l), (float)(y / l), (float)(z / l) };
}

void ExpectNear (const Vec3 & a, const Vec3 & b, float tolerance, const char * what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(TrnQueryNormalTest, FlatGroundFacesUp) {
    const Vec3 n = Normal(Point(10, 20, 30, 40));
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, -1.0f);
    ExpectNear(CircleNormal(0, 0, 500), Vec3{ 0, 0, -1 }, 3e-3f, "circle");
}

// z grows by 1 every 96 units east: the ground falls toward the east and
// its normal leans east, (96, 0, -9216) normalised.
TEST_F(TrnQueryNormalTest, GroundFallingEastLeansEast) {
    SetHeights([](unsigned c, unsigned) { return (float)c; });
    const Vec3 want = Unit(96, 0, -9216);
    ExpectNear(Normal(Point(5, 5, 10, 10)), want, 1e-6f, "north-west half");
    ExpectNear(Normal(Point(5, 5, 90, 90)), want, 1e-6f, "south-east half");
    ExpectNear(CircleNormal(0, 0, 400), want, 3e-3f, "circle");
}

// One cell with corners 0, 10 (east), 20 (south) and 50 (south-east): the
// diagonal and the north-west half take triangle (A, B, C), the south-east
// half (B, D, C).
TEST_F(TrnQueryNormalTest, TheDiagonalSplitsTheCell) {
    SetHeights([](unsigned c, unsigned r) {
        const unsigned dc = c - 7, dr = r - 9;
        static const float corner[2][2] = { { 0, 10 }, { 20, 50 } };
        return dc < 2 && dr < 2 ? corner[dr][dc] : 0.0f;
    });
    const Vec3 abc = Unit(96.0 * 10, 96.0 * (0 - 20), -9216);
    const Vec3 bdc = Unit(96.0 * (50 - 20), 96.0 * (10 - 50), -9216);
    struct Case {
        const char * what;
        float        fx, fy;
        Vec3         want;
    } cases[] = {
        { "north-west corner", 0, 0, abc },   { "north-west half", 30, 20, abc },
        { "on the diagonal", 48, 48, abc },   { "diagonal at the north edge", 95.5f, 0.5f, abc },
        { "south-east half", 60, 40, bdc },   { "south-east corner", 95.5f, 95.5f, bdc },
    };
    for (const Case & c : cases)
        ExpectNear(Normal(Point(7, 9, c.fx, c.fy)), c.want, 1e-6f, c.what);
}

// The east and south edges belong to the last cells; beyond any edge, or
// at a point that is no number, the ground is flat and nothing is read.
TEST_F(TrnQueryNormalTest, EdgesAndPlacesOffTheTerrain) {
    SetHeights([](unsigned c, unsigned r) { return c == 64 && r == 64 ? 96.0f : 0.0f; });
    // The last cell's south-east triangle holds the corner.
    const Vec3 corner = Unit(96.0 * 96, 96.0 * -96, -9216);
    ExpectNear(Normal(Vec3{ NormWest + 6144, NormNorth - 6144, 0 }), corner, 1e-6f, "south-east corner");
    struct Case {
        const char * what;
        float        x, y;
    } off[] = {
        { "west", NormWest - 0.5f, 0 },         { "north", 0, NormNorth + 0.5f },
        { "east", NormWest + 6144.5f, 0 },      { "south", 0, NormNorth - 6144.5f },
        { "no number", NAN, 0 },          { "far away", 1e30f, -1e30f },
    };
    for (const Case & c : off) {
        const Vec3 n = Normal(Vec3{ c.x, c.y, 0 });
        EXPECT_EQ(n.x, 0.0f) << c.what;
        EXPECT_EQ(n.y, 0.0f) << c.what;
        EXPECT_EQ(n.z, -1.0f) << c.what;
        // A circle of any size there finds no ground either.
        for (float radius : { 50.0f, 200.0f }) {
            const Vec3 m = CircleNormal(c.x < NormWest ? c.x - radius : c.x > NormWest + 6144 ? c.x + radius : c.x,
                                        c.y > NormNorth ? c.y + radius : c.y < NormNorth - 6144 ? c.y - radius : c.y, radius);
            EXPECT_EQ(m.x, 0.0f) << c.what << " " << radius;
            EXPECT_EQ(m.y, 0.0f) << c.what << " " << radius;
            EXPECT_EQ(m.z, -1.0f) << c.what << " " << radius;
        }
    }
}

// The circle's normal in double precision with exact normalisation: inner
// vertices of the clipped bounding square, weighted 1 - d^2 / r^2.
Vec3 CircleReference (TrnQueryNormalTest * t, float (*h)(unsigned, unsigned), double cx, double cy, double r) {
    double sx = 0, sy = 0, sz = 0;
    for (unsigned row = 1; row < 63; ++row)
        for (unsigned col = 1; col < 63; ++col) {
            const double dx = NormWest + 96.0 * col - cx, dy = cy - (NormNorth - 96.0 * row);
            if (fabs(dx) >= r || fabs(dy) >= r)
                continue;
            const double w = 1 - (dx * dx + dy * dy) / (r * r);
            if (w < 0)
                continue;
            const double hh = h(col, row);
            const double n = h(col, row - 1) - hh, e = h(col + 1, row) - hh, s = h(col, row + 1) - hh,
                         wv = h(col - 1, row) - hh;
            const Vec3 v = Unit(192 * (e - wv), 192 * (n - s), -36864);
            sx += w * v.x;
            sy += w * v.y;
            sz += w * v.z;
        }
    (void)t;
    return Unit(sx, sy, sz);
}

float Hills (unsigned c, unsigned r) {
    return 40.0f * sinf(c * 0.37f) * cosf(r * 0.23f) + 3.0f * (float)((c * 7 + r * 13) % 5);
}

TEST_F(TrnQueryNormalTest, CircleAveragesVertexNormalsByCloseness) {
    SetHeights(Hills);
    std::mt19937                          rng(5);
    std::uniform_real_distribution<float> pos(NormWest - 300, NormWest + 6444), rad(96, 900);
    for (int i = 0; i < 60; ++i) {
        const float x = pos(rng), y = pos(rng) - NormWest + (NormNorth - 6144), r = rad(rng);
        const Vec3  want = CircleReference(this, Hills, x, y, r);
        if (!isfinite(want.x))
            continue;   // no inner vertex inside: the point normal answers
        ExpectNear(CircleNormal(x, y, r), want, 4e-3f, "hills");
    }
}

TEST_F(TrnQueryNormalTest, SmallCirclesAndRimVerticesUseThePointNormal) {
    SetHeights(Hills);
    const Vec3 p = Point(20, 30, 41, 17);
    const Vec3 n = Normal(p);
    const Vec3 m = CircleNormal(p.x, p.y, 95.9f);
    EXPECT_EQ(n.x, m.x);
    EXPECT_EQ(n.y, m.y);
    EXPECT_EQ(n.z, m.z);
    const Vec3 zero = CircleNormal(p.x, p.y, 0.0f);
    EXPECT_EQ(n.x, zero.x);

    // A bump two cells west of the centre vertex tilts only the vertex one
    // cell west, which lies on the rim and weighs nothing.
    SetHeights([](unsigned c, unsigned r) { return c == 8 && r == 10 ? 500.0f : 0.0f; });
    const Vec3 rim = CircleNormal(NormWest + 96 * 10, NormNorth - 96 * 10, 96);
    EXPECT_EQ(rim.x, 0.0f);
    EXPECT_EQ(rim.y, 0.0f);
    EXPECT_NEAR(rim.z, -1.0f, 3e-3f);
}

// Circles at the north-west corner: border vertices never count. Radius
// 100 reaches no inner vertex (the nearest lies 136 units away), so the
// point normal of the corner cell answers, not a sum without direction.
TEST_F(TrnQueryNormalTest, CirclesAtTheBorderUseInnerVerticesOnly) {
    SetHeights([](unsigned c, unsigned r) { return c == 1 && r == 0 ? 48.0f : 0.0f; });
    const Vec3 cell = Unit(96.0 * 48, 0, -9216);
    ExpectNear(CircleNormal(NormWest, NormNorth, 100), cell, 1e-6f, "radius 100");
    // Radius 200 takes vertex (1, 1), whose north neighbour is the bump.
    const Vec3 inner = Unit(0, 192.0 * 48, -36864);
    ExpectNear(CircleNormal(NormWest, NormNorth, 200), inner, 3e-3f, "radius 200");
}

TEST_F(TrnQueryNormalTest, BadRadiiGiveFlatGround) {
    SetHeights(Hills);
    for (float radius : { -1.0f, -200.0f, NAN, -INFINITY }) {
        const Vec3 n = CircleNormal(0, 0, radius);
        EXPECT_EQ(n.x, 0.0f) << radius;
        EXPECT_EQ(n.y, 0.0f) << radius;
        EXPECT_EQ(n.z, -1.0f) << radius;
    }
    // A centre that is no number with a large radius, and an endless radius.
    const Vec3 n = CircleNormal(NAN, 0, 500);
    EXPECT_EQ(n.z, -1.0f);
    const Vec3 all = CircleNormal(0, 0, INFINITY);
    EXPECT_TRUE(isfinite(all.x) && isfinite(all.y) && isfinite(all.z));
}

TEST_F(TrnQueryNormalTest, CallerErrors) {
    Vec3 n;
    EXPECT_ASSERTION(TrnQueryGeoNormal(nullptr, Vec3{ 0, 0, 0 }, &n), "terrainPtr");
    EXPECT_ASSERTION(TrnQueryGeoCircle(nullptr, Circle{ 0, 0, 100 }, &n), "terrainPtr");
    m_terrain->type = 1;
    EXPECT_ASSERTION(TrnQueryGeoNormal(m_terrain, Vec3{ 0, 0, 0 }, &n), "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    EXPECT_ASSERTION(TrnQueryGeoCircle(m_terrain, Circle{ 0, 0, 100 }, &n),
                     "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    m_terrain->type = TERRAIN_TYPE_CLIENT;
}

} // namespace
