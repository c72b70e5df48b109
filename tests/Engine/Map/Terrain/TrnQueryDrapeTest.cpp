// TrnQueryDrapeTest: ground lines draped over the drawn triangles: the orientation table, the line's cases, and random lines that must lie on the drawn surface.
#include "TrnQueryWorld.h"

#include "Engine/Map/Terrain/TrnQuery.h"
#include "TestUtil.h"

namespace {

class TrnQueryDrapeTest : public TrnQueryWorld {
protected:
    std::vector<Vec3> Line (const Vec2 & a, const Vec2 & b, bool * touched = nullptr) {
        TArray<Vec3> out;
        const bool   t = TrnQueryLine(m_terrain, a, b, &out);
        if (touched)
            *touched = t;
        return std::vector<Vec3>(out.Data(), out.Data() + out.Count());
    }
    // Whether the segment q..p passes within d of a drawn triangle's corner.
    static bool PassesNearVertex (const std::vector<TrnQTri> & drawn, const Vec3 & q, const Vec3 & p, double d) {
        const double ex = (double)p.x - q.x, ey = (double)p.y - q.y, l2 = ex * ex + ey * ey;
        for (const TrnQTri & t : drawn)
            for (unsigned k = 0; k < 3; ++k) {
                double s = l2 > 0 ? ((t.p[k][0] - q.x) * ex + (t.p[k][1] - q.y) * ey) / l2 : 0;
                s        = s < 0 ? 0 : s > 1 ? 1 : s;
                if (hypot(q.x + s * ex - t.p[k][0], q.y + s * ey - t.p[k][1]) < d)
                    return true;
            }
        return false;
    }
    // The z of the drawn surface at (x, y), NAN where nothing is drawn.
    static double SurfaceZ (const std::vector<TrnQTri> & drawn, double x, double y) {
        for (const TrnQTri & t : drawn)
            if (TrnQInside(t, x, y, 1e-4))
                return TrnQPlaneZ(t, x, y);
        return NAN;
    }
};

float DrapeSlope (unsigned c, unsigned r) {
    return -3.0f * (float)c - 1.0f * (float)r;
}

} // namespace

// Each code of the orientation table, as every triangle of two boxes uses
// it, against the triangle's own corners.
TEST_F(TrnQueryDrapeTest, TheOrientationTableAgreesWithTheTrianglesCorners) {
    std::mt19937                          rng(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    unsigned                              seen[8] = {};
    for (const u32 b : { 0u, 21u }) {
        const u32 s = s_boxSize[b], shift = 5 - MathHighBitPos(s);
        for (u32 t = 0; t < 4 * s * s - 2 && t < 510; ++t) {
            TrnQTri tri;
            for (unsigned k = 0; k < 3; ++k) {
                const TrnBoxCoord v = s_vertCoord[s_triVerts[t][k]];
                tri.p[k][0] = 96.0 * ((v.x >> shift) + s_boxOrigin[b].x);
                tri.p[k][1] = 96.0 * ((v.y >> shift) + s_boxOrigin[b].y);
                tri.p[k][2] = 0;
            }
            ++seen[s_triOrient[t]];
            const double ox = fmin(tri.p[0][0], fmin(tri.p[1][0], tri.p[2][0])) - 20;
            const double oy = fmin(tri.p[0][1], fmin(tri.p[1][1], tri.p[2][1])) - 20;
            const double side = fmax(tri.p[0][0], fmax(tri.p[1][0], tri.p[2][0])) - ox + 20;
            for (unsigned i = 0; i < 40; ++i) {
                const double x = ox + side * unit(rng), y = oy + side * unit(rng);
                // Points on an edge count for both; keep clear of them.
                if (TrnQInside(tri, x, y, 0.05) != TrnQInside(tri, x, y, -0.05))
                    continue;
                ASSERT_EQ(TrnQueryLodInTriangle(b, t, (float)x, (float)y), TrnQInside(tri, x, y)) << b << " " << t;
            }
        }
    }
    for (unsigned code = 0; code < 8; ++code)
        EXPECT_GT(seen[code], 0u) << code;
}

TEST_F(TrnQueryDrapeTest, TheLinesCases) {
    // Three chunks in a row; chunks 0 and 2 have objects, 1 has none.
    Make(3, 1, [](unsigned, unsigned) { return -30.0f; });
    Mesh(Rect2u{ 0, 0, 1, 1 }, Vec3{ kX0 + 100000, kY1, -2000 });
    Mesh(Rect2u{ 2, 0, 3, 1 }, Vec3{ kX0 + 100000, kY1, -2000 });
    const float  y  = kY1 - 1000.5f;
    const float  c1 = kX0 + 3072, c2 = kX0 + 6144;      // chunk 1's west and east
    bool         touched;

    // Wholly outside: the flat pair.
    std::vector<Vec3> line = Line(Vec2{ kX0 - 500, y }, Vec2{ kX0 - 100, y + 50 }, &touched);
    EXPECT_FALSE(touched);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].x, kX0 - 500);
    EXPECT_EQ(line[0].z, 0.0f);
    EXPECT_EQ(line[1].y, y + 50);
    EXPECT_EQ(line[1].z, 0.0f);

    // Within one flat triangle: its start and its end on the ground.
    line = Line(Vec2{ kX0 + 100, y }, Vec2{ kX0 + 300, y + 20 }, &touched);
    EXPECT_TRUE(touched);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].x, kX0 + 100);
    EXPECT_EQ(line[0].z, -30.0f);
    EXPECT_EQ(line[1].x, kX0 + 300);
    EXPECT_FLOAT_EQ(line[1].z, -30.0f);

    // Across chunk 1: nothing drawn there, the line jumps it.
    line = Line(Vec2{ kX0 + 2000, y }, Vec2{ kX0 + 8000, y }, &touched);
    EXPECT_TRUE(touched);
    ASSERT_GE(line.size(), 3u);
    for (const Vec3 & p : line)
        EXPECT_TRUE(p.x <= c1 + 0.01f || p.x >= c2 - 0.01f) << p.x;
    EXPECT_EQ(line.front().x, kX0 + 2000);
    EXPECT_FLOAT_EQ(line.back().x, kX0 + 8000);

    // Ending in chunk 1: the last point is chunk 0's last.
    line = Line(Vec2{ kX0 + 2000, y }, Vec2{ kX0 + 4000, y }, &touched);
    EXPECT_TRUE(touched);
    for (const Vec3 & p : line)
        EXPECT_LE(p.x, c1 + 0.01f);
    EXPECT_GT(line.back().x, kX0 + 2000);

    // From chunk 2's west edge: the start and the first crossing are the same
    // point, kept once.
    line = Line(Vec2{ c2, y }, Vec2{ c2 + 1000, y - 700 }, &touched);
    for (size_t i = 0; i + 1 < line.size(); ++i)
        EXPECT_TRUE(fabsf(line[i].x - line[i + 1].x) > 0.1f || fabsf(line[i].y - line[i + 1].y) > 0.1f ||
                    fabsf(line[i].z - line[i + 1].z) > 0.1f) << i;

    // Bad ends: nothing collected.
    TArray<Vec3> none;
    EXPECT_FALSE(TrnQueryLine(m_terrain, Vec2{ NAN, y }, Vec2{ kX0 + 300, y }, &none));
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(TrnQueryDrapeTest, ALineOfNoLengthOnASlope) {
    Make(1, 1, DrapeSlope);
    Mesh(Rect2u{ 0, 0, 1, 1 }, Vec3{ kX0 + 100000, kY1, -2000 });
    const Vec2        p    = { kX0 + 1000.5f, kY1 - 1500.25f };
    std::vector<Vec3> line = Line(p, p);
    ASSERT_EQ(line.size(), 2u);
    float lod = 0;
    TrnQueryAltLod(m_terrain, Circle{ p.x, p.y, 0 }, &lod);
    EXPECT_EQ(line[0].z, lod);
    // On the drawn triangle under the point (coarse: its corners past the
    // slope's last column and row repeat them).
    EXPECT_NEAR(line[1].z, SurfaceZ(Drawn(0, 0), p.x, p.y), 1e-3);
    EXPECT_LT(line[0].z, line[1].z);   // the drawn altitude is the highest within a unit
    EXPECT_EQ(line[1].x, p.x);
    EXPECT_EQ(line[1].y, p.y);
}

TEST_F(TrnQueryDrapeTest, RandomLinesLieOnTheDrawnSurface) {
    MakeRough(2, 2, 51, 250.0f);
    Mesh(Rect2u{ 0, 0, 1, 1 }, Vec3{ kX0 + 1500, kY1 - 1500, -1500 });
    Mesh(Rect2u{ 1, 0, 2, 1 }, Vec3{ kX0 + 30000, kY1, -2000 });
    Mesh(Rect2u{ 0, 1, 2, 2 }, Vec3{ kX0 + 100000, kY1, -2000 });
    std::vector<TrnQTri> drawn;
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 2; ++x) {
            const std::vector<TrnQTri> d = Drawn(x, y);
            drawn.insert(drawn.end(), d.begin(), d.end());
        }
    std::mt19937                          rng(6);
    std::uniform_real_distribution<float> pos(1.0f, 6143.0f);
    unsigned                              points = 0;
    for (unsigned i = 0; i < 120; ++i) {
        const Vec2 a = { kX0 + pos(rng), kY1 - pos(rng) };
        const Vec2 b = { kX0 + pos(rng), kY1 - pos(rng) };
        const std::vector<Vec3> line = Line(a, b);
        ASSERT_GE(line.size(), 2u);
        points += (unsigned)line.size();
        const double dx = (double)b.x - a.x, dy = (double)b.y - a.y, length = hypot(dx, dy);
        EXPECT_EQ(line.front().x, a.x);
        EXPECT_EQ(line.front().y, a.y);
        EXPECT_NEAR(line.back().x, b.x, 0.05) << i;
        EXPECT_NEAR(line.back().y, b.y, 0.05) << i;
        double last = -1;
        for (size_t k = 0; k < line.size(); ++k) {
            const Vec3 & p = line[k];
            // On the track, in order along it.
            const double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
            ASSERT_NEAR(((p.x - a.x) * dy - (p.y - a.y) * dx) / length, 0.0, 0.02) << i << " " << k;
            ASSERT_GE(along, last - 0.01) << i << " " << k;
            last = along;
            if (k > 0) {
                ASSERT_NEAR(p.z, SurfaceZ(drawn, p.x, p.y), 0.05) << i << " " << k;
                // Between two points the line stays on one drawn triangle.
                const Vec3 & q = line[k - 1];
                const double mx = 0.5 * ((double)p.x + q.x), my = 0.5 * ((double)p.y + q.y);
                const double qz = k == 1 ? SurfaceZ(drawn, q.x, q.y) : q.z;
                // The walk steps one unit past each exit: a triangle's corner
                // narrower than that beside a vertex may be stepped over.
                if (fabs(0.5 * (p.z + qz) - SurfaceZ(drawn, mx, my)) > 0.05) {
                    ASSERT_TRUE(PassesNearVertex(drawn, q, p, 1.5)) << i << " " << k;
                }
            }
        }
    }
    EXPECT_GT(points, 120u * 20u);
}

// A chunk walk cut off at its step limit ends that chunk's part of the line
// where the walk stopped; the next chunk goes on from where the line enters
// it. The line never runs ahead and back, and the cut is told once.
TEST_F(TrnQueryDrapeTest, AWalkCutAtTheStepLimitLeavesTheRestToTheNextChunk) {
    Make(3, 1, DrapeSlope);
    Mesh(Rect2u{ 0, 0, 3, 1 }, Vec3{ kX0 + 100000, kY1, -2000 }, true);
    const Vec2 a = { kX0 + 100, kY1 - 1000.5f }, b = { kX0 + 9000, kY1 - 1700.25f };
    const float c1 = kX0 + 3072, c2 = kX0 + 6144;
    struct Restore {
        ~Restore () { TrnQueryDrapeSetStepLimitForTest(0); }
    } restore;
    for (unsigned limit : { 0u, 3u }) {
        SCOPED_TRACE(limit);
        TrnQueryDrapeSetStepLimitForTest(limit);
        CTestLogCapture   log;
        std::vector<Vec3> line;
        for (unsigned round = 0; round < 2; ++round) {
            bool touched = false;
            line         = Line(a, b, &touched);
            EXPECT_TRUE(touched);
        }
        EXPECT_EQ(log.Count(L"TrnQueryLine: the walk of chunk (0, 0) took over 3 steps"), limit ? 1 : 0);
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.front().x, a.x);
        unsigned inChunk[3] = {};
        for (size_t i = 0; i < line.size(); ++i) {
            const Vec3 & p = line[i];
            EXPECT_TRUE(isfinite(p.z)) << i;
            // On the line, in its order.
            const double t = ((double)p.x - a.x) / ((double)b.x - a.x);
            EXPECT_NEAR(p.y, a.y + t * ((double)b.y - a.y), 0.05) << i;
            if (i) {
                EXPECT_GE(p.x, line[i - 1].x - 0.01f) << i;
            }
            ++inChunk[p.x < c1 ? 0 : p.x < c2 ? 1 : 2];
        }
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_GT(inChunk[c], 0u) << c;
        // The limit leaves fewer points, the full walk a point per triangle.
        if (limit)
            EXPECT_LE(line.size(), 3u * (limit + 2));
        else
            EXPECT_GT(line.size(), 3u * (3 + 2));
    }
}

// A point that lies in none of its chunk's boxes (here a chunk whose origin
// is no number) ends that chunk's walk with an Error told once; the chunks
// around it still drape their parts.
TEST_F(TrnQueryDrapeTest, APointInNoBoxSkipsItsChunk) {
    Make(3, 1, [](unsigned, unsigned) { return -30.0f; });
    Mesh(Rect2u{ 0, 0, 3, 1 }, Vec3{ kX0 + 100000, kY1, -2000 });
    TrnChunk * middle = TrnQueryChunk(m_terrain, 1, 0);
    ASSERT_NE(middle, nullptr);
    const float west = middle->origin.x;
    middle->origin.x = NAN;
    const float y = kY1 - 1000.5f, c1 = kX0 + 3072, c2 = kX0 + 6144;
    CTestLogCapture   log;
    std::vector<Vec3> line;
    for (unsigned round = 0; round < 2; ++round) {
        bool touched = false;
        line         = Line(Vec2{ kX0 + 2000, y }, Vec2{ kX0 + 8000, y }, &touched);
        EXPECT_TRUE(touched);
    }
    middle->origin.x = west;
    EXPECT_EQ(log.Count(L"lies in no box of chunk (1, 0)"), 1);
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line.front().x, kX0 + 2000);
    EXPECT_FLOAT_EQ(line.back().x, kX0 + 8000);
    for (const Vec3 & p : line) {
        EXPECT_TRUE(isfinite(p.x) && isfinite(p.y) && isfinite(p.z));
        EXPECT_TRUE(p.x <= c1 + 0.01f || p.x >= c2 - 0.01f) << p.x;
        EXPECT_FLOAT_EQ(p.z, -30.0f);
    }
}
