// TrnQueryFootTest: the ground's triangles under circles and quadrilaterals, their geoset and hash, against brute forces over cells and drawn triangles.
#include "TrnQueryWorld.h"

#include "Base/Rtl/Hash.h"
#include "TestUtil.h"

#include <algorithm>
#include <set>

namespace {

typedef std::array<long long, 9> FootKey;   // a triangle's corners in hundredths

FootKey KeyOf (const double p[3][3]) {
    FootKey k;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            k[3 * i + j] = llround(p[i][j] * 100);
    return k;
}

class TrnQueryFootTest : public TrnQueryWorld {
protected:
    void TearDown () override {
        if (m_geoset)
            HandleClose(m_geoset);
        m_geoset = nullptr;
        TrnQueryWorld::TearDown();
    }
    int Point (float x, float y, float r) {
        int changed = -1;
        TrnQueryGeoPoint(m_terrain, Circle{ x, y, r }, &m_geoset, &m_hash, &changed);
        return changed;
    }
    int Quad (const std::array<Vec2, 4> & q) {
        int changed = -1;
        TrnQueryGeoRect(m_terrain, q.data(), &m_geoset, &m_hash, &changed);
        return changed;
    }
    // The geoset's points.
    std::vector<Vec3> Points () {
        std::vector<Vec3> out;
        if (!m_geoset)
            return out;
        const CGrGeosetData * data = IGrGeosetFromHandle(m_geoset)->data;
        EXPECT_EQ(data->vertexFvf, (u32)GR_FVF_POSITION);
        out.resize(data->vertexCount);
        memcpy(out.data(), data->vertices.Data(), out.size() * sizeof(Vec3));
        return out;
    }
    std::multiset<FootKey> Triangles () {
        std::multiset<FootKey> out;
        const std::vector<Vec3> p = Points();
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
            const double t[3][3] = { { p[i].x, p[i].y, p[i].z },
                                     { p[i + 1].x, p[i + 1].y, p[i + 1].z },
                                     { p[i + 2].x, p[i + 2].y, p[i + 2].z } };
            out.insert(KeyOf(t));
        }
        return out;
    }
    // Every cell of the terrain whose square overlaps the box with area, as
    // its two triangles.
    std::multiset<FootKey> CellsUnder (double x0, double y0, double x1, double y1, const Rect2u & chunks) {
        std::multiset<FootKey> out;
        for (unsigned r = 32 * chunks.y0; r < 32 * chunks.y1; ++r)
            for (unsigned c = 32 * chunks.x0; c < 32 * chunks.x1; ++c) {
                if (!(fmax(x0, X(c)) < fmin(x1, X(c + 1)) && fmax(y0, Y(r + 1)) < fmin(y1, Y(r))))
                    continue;
                TrnQTri t[2];
                CellTris(c, r, t);
                // The second as the query lists it: D, B, C.
                const double second[3][3] = { { t[1].p[1][0], t[1].p[1][1], t[1].p[1][2] },
                                              { t[1].p[0][0], t[1].p[0][1], t[1].p[0][2] },
                                              { t[1].p[2][0], t[1].p[2][1], t[1].p[2][2] } };
                out.insert(KeyOf(t[0].p));
                out.insert(KeyOf(second));
            }
        return out;
    }

    HGrGeoset m_geoset = nullptr;
    u32       m_hash   = 12345;
};

float Bumps (unsigned c, unsigned r) {
    return -(float)((c * 7 + r * 13) % 11) * 10.0f;
}

// Whether two segments in the plane meet, ends included (double).
bool SegmentsMeet (const double a[2], const double b[2], const double c[2], const double d[2]) {
    auto side = [](const double p[2], const double q[2], const double r[2]) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0));
}

} // namespace

TEST_F(TrnQueryFootTest, GeosetHandleAndHash) {
    Make(2, 1, Bumps);
    // Radius 0 clears, even with nothing held.
    EXPECT_EQ(Point(kX0 + 500, kY1 - 500, 0), 1);
    EXPECT_EQ(m_geoset, nullptr);
    EXPECT_EQ(m_hash, 0u);
    // A circle: its points, hashed with their count.
    EXPECT_EQ(Point(kX0 + 500, kY1 - 500, 100), 1);
    ASSERT_NE(m_geoset, nullptr);
    const std::vector<Vec3> points = Points();
    ASSERT_EQ(points.size() % 6, 0u);
    EXPECT_EQ(m_hash, HashData(points.data(), (unsigned)(points.size() * sizeof(Vec3))) ^ (u32)points.size());
    const CGrGeosetData * data = IGrGeosetFromHandle(m_geoset)->data;
    ASSERT_EQ(data->indices.Count(), (points.size() + 1) & ~1u);
    for (unsigned i = 0; i < data->indices.Count(); ++i)
        EXPECT_EQ(data->indices[i], i);
    // The same again: nothing new.
    const HGrGeoset first = m_geoset;
    EXPECT_EQ(Point(kX0 + 500, kY1 - 500, 100), 0);
    EXPECT_EQ(m_geoset, first);
    // Radius 0 with a geoset held: closed.
    EXPECT_EQ(Point(kX0 + 500, kY1 - 500, 0), 1);
    EXPECT_EQ(m_geoset, nullptr);
    EXPECT_EQ(m_hash, 0u);
}

TEST_F(TrnQueryFootTest, FootprintsOverChunksWithoutObjects) {
    Make(2, 1, Bumps);
    const double cx = kX0 + 96 * 32 + 30, cy = kY1 - 96 * 12 - 20, r = 200;   // over both chunks
    struct Case {
        const char *           what;
        std::array<Vec2, 4>    quad;       // used when circle is false
        bool                   circle;
        Rect2u                 built;
        std::multiset<FootKey> expect;
    };
    const float w = kX0 + 96 * 5, n = kY1 - 96 * 7;      // cell (5, 7)'s north-west corner
    const float L = kX0 + 96 * 3 + 10, R = kX0 + 96 * 9 - 10, T = kY1 - 96 * 3 - 10, B = kY1 - 96 * 9 + 10;
    std::vector<Case> cases = {
        { "a circle: every cell under its bounding square", {}, true, Rect2u{ 0, 0, 2, 1 },
          CellsUnder(cx - r, cy - r, cx + r, cy + r, Rect2u{ 0, 0, 2, 1 }) },
        { "only the built chunks", {}, true, Rect2u{ 1, 0, 2, 1 },
          CellsUnder(cx - r, cy - r, cx + r, cy + r, Rect2u{ 1, 0, 2, 1 }) },
        { "a quadrilateral inside one cell: its two triangles",
          { { { w + 10, n - 10 }, { w + 20, n - 5 }, { w + 60, n - 40 }, { w + 15, n - 80 } } }, false,
          Rect2u{ 0, 0, 2, 1 }, CellsUnder(w + 1, n - 95, w + 95, n - 1, Rect2u{ 0, 0, 2, 1 }) },
        { "a clockwise square: its cells, the inner ones too",
          { { { L, B }, { L, T }, { R, T }, { R, B } } }, false, Rect2u{ 0, 0, 2, 1 },
          CellsUnder(L, B, R, T, Rect2u{ 0, 0, 2, 1 }) },
    };
    // Counter-clockwise: the cells its edges cross, none wholly inside.
    Case ccw = { "a counter-clockwise square misses its inner cells",
                 { { { L, B }, { R, B }, { R, T }, { L, T } } }, false, Rect2u{ 0, 0, 2, 1 },
                 CellsUnder(L, B, R, T, Rect2u{ 0, 0, 2, 1 }) };
    for (const FootKey & k : CellsUnder(L + 96, B + 96, R - 96, T - 96, Rect2u{ 0, 0, 2, 1 }))
        ccw.expect.erase(ccw.expect.find(k));
    cases.push_back(ccw);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        m_terrain->update.builtRect = c.built;
        const int changed = c.circle ? Point((float)cx, (float)cy, (float)r) : Quad(c.quad);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(Triangles(), c.expect);
    }
    // Outside the built chunks: nothing at all.
    m_terrain->update.builtRect = Rect2u{ 1, 0, 2, 1 };
    EXPECT_EQ(Point(kX0 + 500, kY1 - 500, 100), 1);
    EXPECT_EQ(m_geoset, nullptr);
    EXPECT_EQ(m_hash, 0u);
}

TEST_F(TrnQueryFootTest, DrawnTrianglesUnderFootprints) {
    MakeRough(2, 1, 41, 200.0f);
    Mesh(Rect2u{ 0, 0, 1, 1 }, Vec3{ kX0 + 1000, kY1 - 1000, -1500 });
    Mesh(Rect2u{ 1, 0, 2, 1 }, Vec3{ kX0 + 30000, kY1, -2000 });
    std::vector<TrnQTri> drawn = Drawn(0, 0);
    const std::vector<TrnQTri> more = Drawn(1, 0);
    drawn.insert(drawn.end(), more.begin(), more.end());
    std::mt19937                          rng(8);
    std::uniform_real_distribution<float> px(0.0f, 6144.0f), py(0.0f, 3072.0f), radius(1.0f, 400.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), half(20.0f, 300.0f);
    for (unsigned i = 0; i < 60; ++i) {
        const float  x = kX0 + px(rng), y = kY1 - py(rng), r = radius(rng);
        std::multiset<FootKey> expect;
        for (const TrnQTri & t : drawn)
            if (TrnQDistance(t, x, y) < r)
                expect.insert(KeyOf(t.p));
        Point(x, y, r);
        ASSERT_EQ(Triangles(), expect) << i;

        // A turned rectangle, corners clockwise.
        const float a = angle(rng), hx = half(rng), hy = half(rng), c = cosf(a), s = sinf(a);
        const Vec2  local[4] = { { -hx, -hy }, { -hx, hy }, { hx, hy }, { hx, -hy } };
        std::array<Vec2, 4> q;
        for (unsigned k = 0; k < 4; ++k)
            q[k] = Vec2{ x + c * local[k].x - s * local[k].y, y + s * local[k].x + c * local[k].y };
        expect.clear();
        for (const TrnQTri & t : drawn) {
            bool meets = false;
            for (unsigned k = 0; k < 4 && !meets; ++k)
                for (unsigned j = 0; j < 3 && !meets; ++j) {
                    const double qa[2] = { q[k].x, q[k].y }, qb[2] = { q[(k + 1) & 3].x, q[(k + 1) & 3].y };
                    meets = SegmentsMeet(qa, qb, t.p[j], t.p[(j + 1) % 3]);
                }
            // One wholly inside the other.
            const double ux = t.p[0][0] - x, uy = t.p[0][1] - y;
            meets = meets || (fabs(ux * c + uy * s) < hx && fabs(-ux * s + uy * c) < hy) ||
                    TrnQInside(t, q[0].x, q[0].y, 0.0);
            if (meets)
                expect.insert(KeyOf(t.p));
        }
        Quad(q);
        ASSERT_EQ(Triangles(), expect) << i;
    }
}

TEST_F(TrnQueryFootTest, BadFootprintsCollectNothingAndTheCapKeepsTheFirstTriangles) {
    Make(2, 2, Bumps);
    CTestLogCapture log;
    const Circle circles[] = { { NAN, kY1 - 500, 100 }, { kX0 + 500, kY1 - 500, NAN }, { kX0 + 500, kY1 - 500, -5 },
                               { kX0 + 500, -INFINITY, 100 } };
    for (const Circle & c : circles) {
        EXPECT_EQ(Point(kX0 + 500, kY1 - 500, 100), 1);
        ASSERT_NE(m_geoset, nullptr);
        EXPECT_EQ(Point(c.x, c.y, c.radius), 1);
        EXPECT_EQ(m_geoset, nullptr);
        EXPECT_EQ(m_hash, 0u);
    }
    const std::array<Vec2, 4> bad = { { { kX0 + 100, kY1 - 100 }, { NAN, kY1 - 50 }, { kX0 + 300, kY1 - 50 },
                                        { kX0 + 300, kY1 - 100 } } };
    EXPECT_EQ(Point(kX0 + 500, kY1 - 500, 100), 1);
    EXPECT_EQ(Quad(bad), 1);
    EXPECT_EQ(m_geoset, nullptr);

    // About 3,900 cells: only the first 5,461 triangles are kept, the limit
    // logged once.
    EXPECT_EQ(Point(kX0 + 3072, kY1 - 3072, 3000), 1);
    EXPECT_EQ(Points().size(), 16383u);
    // A little smaller, still past the limit: the same first triangles.
    EXPECT_EQ(Point(kX0 + 3072, kY1 - 3072, 2990), 0);
    EXPECT_EQ(Points().size(), 16383u);
    EXPECT_EQ(log.Count(L"footprint covers more than 5461 triangles"), 1);
}
