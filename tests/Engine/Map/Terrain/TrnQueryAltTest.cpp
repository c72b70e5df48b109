// TrnQueryAltTest: the highest ground under a circle, on the cells and on the drawn surface, against a double-precision brute force.
#include "TrnQueryWorld.h"

#include "Engine/Map/Terrain/TrnQuery.h"

namespace {

class TrnQueryAltTest : public TrnQueryWorld {
protected:
    // The brute force: every triangle of the cells around the circle.
    bool Reference (const Circle & c, double * least, double normal[3]) {
        const double r = c.radius > 1 ? c.radius : 1;
        *least         = INFINITY;
        normal[0] = normal[1] = normal[2] = 0;
        bool found = false;
        const int c0 = (int)floor((c.x - r - kX0) / 96) - 1, c1 = (int)ceil((c.x + r - kX0) / 96) + 1;
        const int r0 = (int)floor((kY1 - c.y - r) / 96) - 1, r1 = (int)ceil((kY1 - c.y + r) / 96) + 1;
        for (int row = r0 < 0 ? 0 : r0; row < r1 && row < (int)m_terrain->dims.y; ++row)
            for (int col = c0 < 0 ? 0 : c0; col < c1 && col < (int)m_terrain->dims.x; ++col) {
                TrnQTri tris[2];
                CellTris((unsigned)col, (unsigned)row, tris);
                for (const TrnQTri & t : tris) {
                    if (TrnQDistance(t, c.x, c.y) > r)
                        continue;
                    found  = true;
                    *least = fmin(*least, TrnQLeastZ(t, c.x, c.y, r));
                    const double ux = t.p[2][0] - t.p[1][0], uy = t.p[2][1] - t.p[1][1], uz = t.p[2][2] - t.p[1][2];
                    const double vx = t.p[0][0] - t.p[1][0], vy = t.p[0][1] - t.p[1][1], vz = t.p[0][2] - t.p[1][2];
                    const double n[3] = { uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx };
                    const double l    = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                    for (unsigned k = 0; k < 3; ++k)
                        normal[k] += n[k] / l;
                }
            }
        const double l = sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        for (unsigned k = 0; found && k < 3; ++k)
            normal[k] /= l;
        return found;
    }
};

// Ground rising 1 per unit eastward over cell column 5 onward and 0.5 per
// unit northward everywhere: z = -(x' + 0.5 y') with x', y' from the
// rectangle's south-west.
float Slope (unsigned c, unsigned r) {
    return -(96.0f * (float)c + 0.5f * 96.0f * (float)(64 - r)) / 10.0f;
}

} // namespace

TEST_F(TrnQueryAltTest, TheEdgeCasesOfTheCircle) {
    const float  centreX = kX0 + 96 * 10.3f, centreY = kY1 - 96 * 20.6f;
    const double grad    = hypot(9.6, 4.8) / 96.0;       // the slope's rise per unit
    const double middle  = -(96.0 * 10.3 + 0.5 * 96.0 * (64 - 20.6)) / 10.0;
    struct Case {
        const char * what;
        u32          flags;
        float        height;            // flat ground at this z; NAN for the slope
        Circle       circle;
        bool         wantNormal;
        int          found;
        double       z;
        Vec3         normal;
    };
    const Vec3  untouched = { 7, 7, 7 };
    const Case cases[] = {
        { "radius 0 acts as 1", 0, NAN, { centreX, centreY, 0 }, false, 1, middle - grad, {} },
        { "radius 0.5 acts as 1", 0, NAN, { centreX, centreY, 0.5f }, false, 1, middle - grad, {} },
        { "the rim point on a slope", 0, NAN, { centreX, centreY, 20 }, false, 1, middle - 20 * grad, {} },
        { "off the map: nothing, the normal left", 0, -30, { kX0 - 500, centreY, 10 }, true, 0, 0, untouched },
        { "touching the west edge only", 0, -30, { kX0 - 10, centreY, 10 }, true, 0, 0, untouched },
        { "flat ground", 0, -30, { centreX, centreY, 40 }, true, 1, -30, { 0, 0, -1 } },
        { "the zero-level clamp below zero", TRN_FLAG_CLAMP_ZERO, 5, { centreX, centreY, 40 }, true, 1, 0, { 0, 0, -1 } },
        { "no clamp above zero", TRN_FLAG_CLAMP_ZERO, -5, { centreX, centreY, 40 }, true, 1, -5, { 0, 0, -1 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        if (isnan(c.height))
            Make(2, 2, Slope, c.flags);
        else
            Make(2, 2, [&](unsigned, unsigned) { return c.height; }, c.flags);
        float z      = 99;
        Vec3  normal = untouched;
        EXPECT_EQ(TrnQueryAlt(m_terrain, c.circle, &z, c.wantNormal ? &normal : nullptr), c.found);
        EXPECT_NEAR(z, c.z, 1e-3);
        if (c.wantNormal) {
            EXPECT_NEAR(normal.x, c.normal.x, 4e-3f);
            EXPECT_NEAR(normal.y, c.normal.y, 4e-3f);
            EXPECT_NEAR(normal.z, c.normal.z, 4e-3f);
        }
        // Without chunk objects the drawn surface is the cells.
        float lod = 99;
        EXPECT_EQ(TrnQueryAltLod(m_terrain, c.circle, &lod), c.found);
        EXPECT_EQ(lod, z);
    }
}

TEST_F(TrnQueryAltTest, TheNormalAloneIsTheSlopesAndAPeakInsideTheCircleCounts) {
    Make(1, 1, Slope);
    Vec3 normal = {};
    EXPECT_EQ(TrnQueryAlt(m_terrain, Circle{ kX0 + 500, kY1 - 700, 30 }, nullptr, &normal), 1);
    const double l = sqrt(9.6 * 9.6 + 4.8 * 4.8 + 96.0 * 96.0);
    EXPECT_NEAR(normal.x, -9.6 / l, 4e-3);
    EXPECT_NEAR(normal.y, -4.8 / l, 4e-3);
    EXPECT_NEAR(normal.z, -96.0 / l, 4e-3);
    // Normal only on a clamped terrain above zero: still the slope's.
    Make(1, 1, Slope, TRN_FLAG_CLAMP_ZERO);
    EXPECT_EQ(TrnQueryAlt(m_terrain, Circle{ kX0 + 500, kY1 - 700, 30 }, nullptr, &normal), 1);
    EXPECT_NEAR(normal.z, -96.0 / l, 4e-3);

    // A spike at vertex (10, 10) whose edges all leave the circle: the
    // highest ground under it is the spike's top.
    Make(1, 1, [](unsigned c, unsigned r) { return c == 10 && r == 10 ? -400.0f : 0.0f; });
    float z = 0;
    EXPECT_EQ(TrnQueryAlt(m_terrain, Circle{ kX0 + 96 * 10 + 5, kY1 - 96 * 10, 30 }, &z, nullptr), 1);
    EXPECT_EQ(z, -400.0f);
}

TEST_F(TrnQueryAltTest, BadValuesMissAndLeaveTheNormal) {
    Make(1, 1, [](unsigned, unsigned) { return -30.0f; });
    const Circle cases[] = {
        { kX0 + 500, kY1 - 500, -1 },
        { kX0 + 500, kY1 - 500, NAN },
        { NAN, kY1 - 500, 10 },
        { kX0 + 500, INFINITY, 10 },
        { -INFINITY, kY1 - 500, 10 },
        { kX0 + 500, kY1 - 500, INFINITY },
    };
    for (const Circle & c : cases) {
        float z      = 5;
        Vec3  normal = { 7, 7, 7 };
        EXPECT_EQ(TrnQueryAlt(m_terrain, c, &z, &normal), 0) << c.x << " " << c.y << " " << c.radius;
        EXPECT_EQ(z, 0.0f);
        EXPECT_EQ(normal.x, 7.0f);
        z = 5;
        EXPECT_EQ(TrnQueryAltLod(m_terrain, c, &z), 0);
        EXPECT_EQ(z, 0.0f);
    }
}

TEST_F(TrnQueryAltTest, RandomCirclesAgreeWithTheBruteForce) {
    for (unsigned seed : { 11u, 12u }) {
        MakeRough(2, 2, seed, 300.0f);
        std::mt19937                          rng(seed * 7);
        std::uniform_real_distribution<float> pos(-200.0f, 6144.0f + 200.0f), radius(0.0f, 150.0f);
        for (unsigned i = 0; i < 400; ++i) {
            const Circle c = { kX0 + pos(rng), kY1 - pos(rng), radius(rng) };
            double       least, expect[3];
            const bool   found = Reference(c, &least, expect);
            float        z     = 99;
            Vec3         n     = { 7, 7, 7 };
            ASSERT_EQ(TrnQueryAlt(m_terrain, c, &z, &n), found ? 1 : 0) << c.x << " " << c.y << " " << c.radius;
            if (!found)
                continue;
            ASSERT_NEAR(z, least, 1e-3) << c.x << " " << c.y << " " << c.radius;
            EXPECT_NEAR(n.x, expect[0], 5e-3);
            EXPECT_NEAR(n.y, expect[1], 5e-3);
            EXPECT_NEAR(n.z, expect[2], 5e-3);
        }
    }
}

TEST_F(TrnQueryAltTest, TheDrawnSurfaceAgreesWithTheDrawnTriangles) {
    MakeRough(2, 2, 21, 300.0f);
    // Chunk (0, 0) fully split, (1, 0) and (0, 1) coarse, (1, 1) without an
    // object.
    Mesh(Rect2u{ 0, 0, 1, 1 }, Vec3{ 0, 0, 0 }, true);
    Mesh(Rect2u{ 1, 0, 2, 1 }, Vec3{ kX0 + 30000, kY1, -2000 });
    Mesh(Rect2u{ 0, 1, 1, 2 }, Vec3{ kX0 + 100000, kY1, -2000 });
    std::vector<TrnQTri> drawn;
    for (const Coord2u & c : { Coord2u{ 0, 0 }, Coord2u{ 1, 0 }, Coord2u{ 0, 1 } }) {
        const std::vector<TrnQTri> d = Drawn(c.x, c.y);
        drawn.insert(drawn.end(), d.begin(), d.end());
    }
    // Three kinds of mesh: full, partly split, coarse.
    EXPECT_EQ(Drawn(0, 0).size(), 2048u);
    EXPECT_GT(Drawn(1, 0).size(), Drawn(0, 1).size());
    EXPECT_LT(Drawn(1, 0).size(), 2048u);
    EXPECT_LT(Drawn(0, 1).size(), 200u);
    std::mt19937                          rng(5);
    std::uniform_real_distribution<float> pos(0.0f, 6144.0f), radius(0.0f, 60.0f);
    for (unsigned i = 0; i < 400; ++i) {
        const Circle c = { kX0 + pos(rng), kY1 - pos(rng), radius(rng) };
        const double r = c.radius > 1 ? c.radius : 1;
        float        z = 99;
        const int    found = TrnQueryAltLod(m_terrain, c, &z);
        double       least = INFINITY;
        const bool   inFourth = c.x - r >= kX0 + 3072 && c.y + r <= kY1 - 3072;
        if (!inFourth) {
            // Over chunk objects only: the drawn triangles.
            if (c.x + r > kX0 + 3072 && c.y - r < kY1 - 3072)
                continue;
            for (const TrnQTri & t : drawn)
                least = fmin(least, TrnQLeastZ(t, c.x, c.y, r));
        }
        else {
            float full = 0;
            ASSERT_EQ(TrnQueryAlt(m_terrain, c, &full, nullptr), found);
            least = full;
        }
        ASSERT_EQ(found, 1) << c.x << " " << c.y;
        ASSERT_NEAR(z, least, 1e-3) << c.x << " " << c.y << " " << c.radius;
    }
}
