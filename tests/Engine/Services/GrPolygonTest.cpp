// GrPolygonTest: point-in-polygon by winding and the bounding circle, against hand cases and a crossing count.
#include "Engine/Services/GrPolygon.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

namespace GrPolygonTest {

TArray<Vec2> PolyMake (std::initializer_list<Vec2> points) {
    TArray<Vec2> poly;
    for (const Vec2 & p : points)
        poly.Add(p);
    return poly;
}

TEST(PolygonContains, Table) {
    TArray<Vec2> square = PolyMake({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    TArray<Vec2> huge   = PolyMake({ { 0, 0 }, { 1e6f, 0 }, { 1e6f, 1e6f }, { 0, 1e6f } });
    // Clockwise: the winding is -1 inside, still inside.
    TArray<Vec2> clockwise = PolyMake({ { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } });
    // A pentagram winds twice round its centre.
    TArray<Vec2> star;
    for (int i = 0; i < 5; ++i) {
        float a = 1.5707963f + i * 2 * 2.5132741f;
        star.Add(Vec2{ 10 * cosf(a), 10 * sinf(a) });
    }
    struct Case {
        const char *         name;
        const TArray<Vec2> * poly;
        float                x, y;
        bool                 inside;
    } cases[] = {
        { "middle", &square, 5, 5, true },
        { "right of it", &square, 15, 5, false },
        { "above it", &square, 5, 10.5f, false },
        // Just inside the right edge: the cross product is 1e-3, which an
        // integer would have truncated to 0 (outside).
        { "thin band inside an edge", &square, 9.9999f, 5, true },
        // On the right edge's line: that edge does not count, nor the left one.
        { "on the right edge", &square, 10, 5, false },
        // On the left edge's line: the left edge does not count, the right one does.
        { "on the left edge", &square, 0, 5, true },
        { "clockwise middle", &clockwise, 5, 5, true },
        { "clockwise outside", &clockwise, -1, 5, false },
        // Cross products near 5e11 would overflow a 32-bit integer.
        { "large coordinates", &huge, 5e5f, 5e5f, true },
        { "large outside", &huge, 1.5e6f, 5e5f, false },
        { "pentagram centre", &star, 0, 0, true },
        { "pentagram point", &star, 0, 8, true },
        { "between pentagram points", &star, 0, -9, false },
    };
    for (const Case & c : cases)
        EXPECT_EQ(PolygonContainsPoint(c.x, c.y, *c.poly), c.inside) << c.name;
}

// Even-odd crossings of a ray to +x: for a simple polygon the same answer as
// a non-zero winding.
bool PolyRefCrossing (float x, float y, const std::vector<Vec2> & poly) {
    bool   inside = false;
    size_t n      = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 & a = poly[i];
        const Vec2 & b = poly[j];
        if ((a.y > y) != (b.y > y)) {
            double t  = ((double)y - a.y) / ((double)b.y - a.y);
            double cx = a.x + t * ((double)b.x - a.x);
            if (cx > x)
                inside = !inside;
        }
    }
    return inside;
}

TEST(PolygonContains, RandomStarShapesMatchACrossingCount) {
    std::mt19937                          rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int shape = 0; shape < 40; ++shape) {
        // A star-shaped polygon around the origin: simple, often concave.
        int               n = 3 + shape % 9;
        std::vector<Vec2> ref;
        TArray<Vec2>      poly;
        for (int i = 0; i < n; ++i) {
            float a = (i + 0.8f * unit(rng)) * 6.2831853f / n;
            float r = 20 + 80 * unit(rng);
            Vec2  p = { 300 + r * cosf(a), -200 + r * sinf(a) };
            if (shape & 1)
                ref.insert(ref.begin(), p);   // clockwise half of the time
            else
                ref.push_back(p);
        }
        for (const Vec2 & p : ref)
            poly.Add(p);
        for (int k = 0; k < 300; ++k) {
            float x = 300 + 220 * (unit(rng) - 0.5f), y = -200 + 220 * (unit(rng) - 0.5f);
            ASSERT_EQ(PolygonContainsPoint(x, y, poly), PolyRefCrossing(x, y, ref)) << shape << ": " << x << "," << y;
        }
    }
}

TEST(PolygonContains, EmptyPolygonAsserts) {
    TArray<Vec2> empty;
    EXPECT_ASSERTION(PolygonContainsPoint(0, 0, empty), "index < m_count");
}

TEST(PolygonCircle, Table) {
    struct Case {
        std::vector<Vec2> points;
        Vec2              centre;
        float             radiusSq;
    } cases[] = {
        { { { 0, 0 }, { 4, 0 }, { 4, 2 }, { 0, 2 } }, { 2, 1 }, 5 },
        // The mean, not the box middle: (2, 1), farthest point (6, 0).
        { { { 0, 0 }, { 6, 0 }, { 0, 3 } }, { 2, 1 }, 17 },
        { { { -3, 7 } }, { -3, 7 }, 0 },
    };
    for (const Case & c : cases) {
        TArray<Vec2> poly;
        for (const Vec2 & p : c.points)
            poly.Add(p);
        Vec2  centre = { -99, -99 };
        float r2     = -1;
        PolygonGetBoundingCircle(poly, &centre, &r2);
        EXPECT_FLOAT_EQ(centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(r2, c.radiusSq);
    }
    TArray<Vec2> empty;
    Vec2         centre;
    float        r2;
    EXPECT_ASSERTION(PolygonGetBoundingCircle(empty, &centre, &r2), "index < m_count");
}

} // namespace GrPolygonTest
