// ZnGeomTest: zone polygons' BSP trees and masks against brute-force polygon tests, and the coverage of level cells.
#include "ZonesTestFixture.h"

#include <math.h>
#include <random>
#include <vector>

using namespace ZonesTest;

namespace {

// A population of its own with no partition, as the bloat makes one.
class ZnGeom : public ::testing::Test {
protected:
    void SetUp () override {
        const float rect[4] = { -6144, -6144, 6144, 6144 };
        ZnDefsInit(&m_defs);
        ZnPopInit(&m_pop, rect, false);
    }
    void TearDown () override {
        ZnPopDestroy(&m_pop, &m_defs);
        ZnDefsDestroy(&m_defs);
    }
    IZones::Zone * Zone (const std::vector<Vec2> & vertices) {
        return ZnZoneCreate(&m_pop, nullptr, (u32)vertices.size(), vertices.data(), 0, 0, 0, nullptr);
    }

    CZoneDefs m_defs;
    CZonePop  m_pop;
};

double Cross (double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Even-odd ray cast, in doubles.
bool Inside (const std::vector<Vec2> & poly, double x, double y) {
    bool hit = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 & a = poly[i];
        const Vec2 & b = poly[(i + 1) % poly.size()];
        if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x)
            hit = !hit;
    }
    return hit;
}

double SegmentDistance (const Vec2 & a, const Vec2 & b, double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double       t  = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
    t               = t < 0 ? 0 : t > 1 ? 1 : t;
    return hypot(a.x + t * dx - x, a.y + t * dy - y);
}

double Boundary (const std::vector<Vec2> & poly, double x, double y) {
    double best = 1e30;
    for (size_t i = 0; i < poly.size(); ++i)
        best = fmin(best, SegmentDistance(poly[i], poly[(i + 1) % poly.size()], x, y));
    return best;
}

// Whether segment p..q crosses the polygon's boundary.
bool Crosses (const std::vector<Vec2> & poly, const Vec2 & p, const Vec2 & q) {
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 & a = poly[i];
        const Vec2 & b = poly[(i + 1) % poly.size()];
        const double d1 = Cross(q.x - p.x, q.y - p.y, a.x - p.x, a.y - p.y);
        const double d2 = Cross(q.x - p.x, q.y - p.y, b.x - p.x, b.y - p.y);
        const double d3 = Cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
        const double d4 = Cross(b.x - a.x, b.y - a.y, q.x - a.x, q.y - a.y);
        if (((d1 < 0) != (d2 < 0)) && ((d3 < 0) != (d4 < 0)))
            return true;
    }
    return false;
}

// Clockwise: a star of spikes (concave) or a regular polygon (convex).
std::vector<Vec2> Star (unsigned points, float inner, float outer) {
    std::vector<Vec2> poly;
    for (unsigned i = 0; i < 2 * points; ++i) {
        const double a = -3.141592653589793 * i / points;
        const float  r = (i & 1) ? inner : outer;
        poly.push_back(Vec2{ 100.3f + r * (float)cos(a), -50.7f + r * (float)sin(a) });
    }
    return poly;
}

} // namespace

TEST_F(ZnGeom, ThreeVerticesMakeThreeNodesInTheSameShuffleEveryRun) {
    const std::vector<Vec2> tri = { { 0, 0 }, { 0, 100 }, { 100, 0 } };
    const IZones::Zone *    a   = Zone(tri);
    ASSERT_EQ(m_pop.nodes.Count(), 3u);
    // The first two edges shuffled by the minimal standard generator from its
    // start for seed 0 (123459876): j = 0 and 1 swap with value mod 2.
    std::minstd_rand gen(123459876u);
    unsigned         order[2] = { 0, 1 };
    for (unsigned j = 0; j < 2; ++j) {
        const unsigned k = (unsigned)(gen() % 2);
        std::swap(order[j], order[k]);
    }
    const ZoneBspNode & root = m_pop.nodes[a->bspRoot];
    EXPECT_EQ(root.point.x, tri[order[0]].x);
    EXPECT_EQ(root.point.y, tri[order[0]].y);
    const IZones::Zone * b = Zone(tri);
    ASSERT_EQ(m_pop.nodes.Count(), 6u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pop.nodes[3 + i].point.x, m_pop.nodes[i].point.x);
        EXPECT_EQ(m_pop.nodes[3 + i].front, m_pop.nodes[i].front < 0 ? -1 : m_pop.nodes[i].front + 3);
        EXPECT_EQ(m_pop.nodes[3 + i].back, m_pop.nodes[i].back < 0 ? -1 : m_pop.nodes[i].back + 3);
    }
    EXPECT_EQ(b->bspRoot, a->bspRoot + 3);
}

TEST_F(ZnGeom, PointsCirclesAndSegmentsAgreeWithBruteForce) {
    const std::vector<Vec2> shapes[] = { Star(7, 300, 1500), Star(40, 1200, 1250), Star(3, 100, 2000) };
    std::mt19937            rng(59);
    std::uniform_real_distribution<float> coord(-2500, 2500), radius(1, 400);
    for (const std::vector<Vec2> & poly : shapes) {
        const IZones::Zone * zone   = Zone(poly);
        unsigned             inside = 0;
        for (unsigned i = 0; i < 10000; ++i) {
            const Vec2   q = { coord(rng), coord(rng) };
            const double edge = Boundary(poly, q.x, q.y);
            const bool   want = Inside(poly, q.x, q.y);
            if (edge > 0.01) {
                EXPECT_EQ(ZnZoneContainsPoint(&m_pop, zone, q), want) << q.x << "," << q.y;
                inside += want;
            }
            // The circle test is conservative across the lines of the tree:
            // a yes is always right, and clear of the lines it is exact for
            // a convex polygon.
            const float r      = radius(rng);
            const bool  circle = ZnZoneContainsCircle(&m_pop, zone, q, r);
            if (circle) {
                EXPECT_TRUE(want && edge >= r * 0.99) << q.x << "," << q.y << " r " << r;
            }
            const Vec2 e = { coord(rng), coord(rng) };
            bool       any, whole;
            ZnZoneClassifySegment(&m_pop, zone, ZnSegment{ q, Vec2{ e.x - q.x, e.y - q.y } }, &any, &whole);
            const bool crosses = Crosses(poly, q, e);
            if (edge > 0.01 && Boundary(poly, e.x, e.y) > 0.01) {
                EXPECT_EQ(any, crosses || want) << q.x << "," << q.y << " " << e.x << "," << e.y;
                EXPECT_EQ(whole, !crosses && want) << q.x << "," << q.y << " " << e.x << "," << e.y;
            }
        }
        EXPECT_GT(inside, 200u);
    }
    // A convex polygon: a circle clear of its edges by a margin is inside.
    const std::vector<Vec2> square = { { -1000, -1000 }, { -1000, 1000 }, { 1000, 1000 }, { 1000, -1000 } };
    const IZones::Zone *    zone   = Zone(square);
    for (unsigned i = 0; i < 10000; ++i) {
        const Vec2   q    = { coord(rng), coord(rng) };
        const float  r    = radius(rng);
        const double edge = Boundary(square, q.x, q.y);
        if (fabs(edge - r) > r * 0.01) {
            EXPECT_EQ(ZnZoneContainsCircle(&m_pop, zone, q, r), Inside(square, q.x, q.y) && edge > r)
                << q.x << "," << q.y << " r " << r;
        }
    }
}

// Level 1 cells are mask cells; level 0 halves towards minus infinity;
// coarser levels cover blocks of mask cells.
TEST_F(ZnGeom, CellCoverageAlsoForNegativeCells) {
    const std::vector<Vec2> poly = { { -1000.5f, -700.25f }, { -1000.5f, 300.75f }, { 500.5f, 300.75f },
                                     { 500.5f, -700.25f } };
    const IZones::Zone *    zone = Zone(poly);
    EXPECT_EQ(zone->maskRect[0], -6);
    EXPECT_EQ(zone->maskRect[1], -4);
    EXPECT_EQ(zone->maskRect[2], -6 + 12);
    EXPECT_EQ(zone->maskRect[3], 2);
    for (i32 y = -8; y < 8; ++y)
        for (i32 x = -8; x < 8; ++x) {
            const u32 code = ZnZoneMaskCode(&m_pop, zone, x, y);
            EXPECT_EQ(ZnZoneCellCoverage(&m_pop, zone, 1, x, y), code) << x << "," << y;
            for (i32 dy = 0; dy < 2; ++dy)
                for (i32 dx = 0; dx < 2; ++dx)
                    EXPECT_EQ(ZnZoneCellCoverage(&m_pop, zone, 0, 2 * x + dx, 2 * y + dy), code) << x << "," << y;
        }
    // The cells wholly inside: x -5 .. 1, y -3 .. 0.
    EXPECT_EQ(ZnZoneMaskCode(&m_pop, zone, -5, -3), (u32)ZN_COVER_IN);
    EXPECT_EQ(ZnZoneMaskCode(&m_pop, zone, -6, -3), (u32)ZN_COVER_PART);
    EXPECT_EQ(ZnZoneMaskCode(&m_pop, zone, 3, 0), (u32)ZN_COVER_OUT);
    // Level 2 cell (-2, -2) covers mask cells -4 .. -3 by -4 .. -3: row -4 partial.
    EXPECT_EQ(ZnZoneCellCoverage(&m_pop, zone, 2, -2, -2), (u32)ZN_COVER_PART);
    EXPECT_EQ(ZnZoneCellCoverage(&m_pop, zone, 2, -2, -1), (u32)ZN_COVER_IN);
    EXPECT_EQ(ZnZoneCellCoverage(&m_pop, zone, 2, 5, 5), (u32)ZN_COVER_OUT);
    // Level 4 cell (-1, -1) holds inside and partial cells.
    EXPECT_EQ(ZnZoneCellCoverage(&m_pop, zone, 4, -1, -1), (u32)ZN_COVER_PART);
}

// A zone wholly inside one cell touches none of the cell's edges and not its
// corner: the rule leaves the cell uncovered.
TEST_F(ZnGeom, TinyZoneInsideOneCell) {
    const IZones::Zone * zone = Zone({ { 50, 50 }, { 50, 60 }, { 60, 60 } });
    EXPECT_EQ(zone->maskRect[2] - zone->maskRect[0], 4);
    EXPECT_EQ(ZnZoneMaskCode(&m_pop, zone, 0, 0), (u32)ZN_COVER_OUT);
}

// A zone wholly off the map keeps an empty mask and takes no mask bytes.
TEST_F(ZnGeom, ZoneOffTheMapHasAnEmptyMask) {
    const IZones::Zone * zone = Zone({ { 7000, 7000 }, { 7000, 7100 }, { 7100, 7100 } });
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->maskRect[2], zone->maskRect[0]);
    EXPECT_EQ(m_pop.masks.Count(), 0u);
    EXPECT_EQ(ZnZoneCellCoverage(&m_pop, zone, 1, 36, 36), (u32)ZN_COVER_OUT);
}
