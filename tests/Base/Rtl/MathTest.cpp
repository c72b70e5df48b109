// MathTest: tests of rounding, bit scans, the table approximations and the geometry routines.
#include "Base/Rtl/Math.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <bit>
#include <math.h>

//============================================================================
// Rounding
//============================================================================
TEST(Math, RoundingTable) {
    struct { float val; int round; float ceil; float floor; } cases[] = {
        {  0.5f,         1,   1.0f,  0.0f },
        { -0.5f,        -1,  -0.0f, -1.0f },
        {  1.5f,         2,   2.0f,  1.0f },
        {  2.5f,         3,   3.0f,  2.0f },      // away from zero, not to even
        { -2.5f,        -3,  -2.0f, -3.0f },
        {  0.49999997f,  0,   1.0f,  0.0f },      // the largest float below 0.5 must not round up
        {  1.2f,         1,   2.0f,  1.0f },
        { -1.2f,        -1,  -1.0f, -2.0f },
        { -0.0f,         0,  -0.0f, -0.0f },
        {  8388609.0f,   8388609, 8388609.0f, 8388609.0f },  // odd integer where x + 0.5f would round
        {  3.0f,         3,   3.0f,  3.0f },
        {  1.4999999f,   1,   2.0f,  1.0f },
        {  0.99999994f,  1,   1.0f,  0.0f },
        { -0.99999994f, -1,  -0.0f, -1.0f },
        {  8388607.5f,   8388608, 8388608.0f, 8388607.0f },  // the last half below 2^23
        { -8388607.5f,  -8388608, -8388607.0f, -8388608.0f },
    };
    for (auto & c : cases) {
        EXPECT_EQ(MathRound(c.val), c.round) << c.val;
        EXPECT_EQ(MathRoundF(c.val), (float)c.round) << c.val;
        EXPECT_EQ(MathCeil(c.val), c.ceil) << c.val;
        EXPECT_EQ(MathCeilInt(c.val), (int)c.ceil) << c.val;
        EXPECT_EQ(MathFloor(c.val), c.floor) << c.val;
        EXPECT_EQ(MathFloorInt(c.val), (int)c.floor) << c.val;
    }
}

TEST(Math, PositiveRounding) {
    struct { float val; unsigned round; } rounds[] = {
        { -0.4f, 0 }, { -0.5f, 0 }, { -0.0f, 0 }, { 0.5f, 1 }, { 2.5f, 3 }, { 2.4f, 2 }, { 4000000000.0f, 4000000000u },
    };
    for (auto & c : rounds)
        EXPECT_EQ(MathRoundPos(c.val), c.round) << c.val;

    struct { float val; unsigned ceil; } ceils[] = {
        { -0.99f, 0 }, { -0.0f, 0 }, { 0.1f, 1 }, { 3.0f, 3 }, { 3.01f, 4 }, { 8388607.5f, 8388608 },
        { 16777216.0f, 16777216 }, { 4000000000.0f, 4000000000u },
    };
    for (auto & c : ceils)
        EXPECT_EQ(MathCeilPos(c.val), c.ceil) << c.val;

    struct { float val; unsigned floor; } floors[] = {
        { -0.0f, 0 }, { 0.0f, 0 }, { 0.99f, 0 }, { 2.9f, 2 }, { 4000000000.0f, 4000000000u },
    };
    for (auto & c : floors)
        EXPECT_EQ(MathFloorPos(c.val), c.floor) << c.val;
}

TEST(Math, PositiveRoundingAsserts) {
    EXPECT_ASSERTION(MathRoundPos(-0.6f), "val >= -0.5f");
    EXPECT_ASSERTION(MathCeilPos(-1.0f), "val > -1");
    EXPECT_ASSERTION(MathFloorPos(-0.0001f), "val >= 0");
}

//============================================================================
// Bit scans
//============================================================================
TEST(Math, BitScans) {
    struct { u32 v; unsigned high; unsigned low; } cases[] = {
        { 0,          0,  31 },
        { 1,          0,  0 },
        { 8,          3,  3 },
        { 0x80000000, 31, 31 },
        { 0xFFFFFFFF, 31, 0 },
        { 0x00F0F000, 23, 12 },
    };
    for (auto & c : cases) {
        EXPECT_EQ(MathHighBitPos(c.v), c.high) << std::hex << c.v;
        EXPECT_EQ(MathLowBitPos(c.v), c.low) << std::hex << c.v;
    }
}

//============================================================================
// Table approximations
//============================================================================
static float RelErr (float approx, double exact) {
    return (float)fabs((approx - exact) / exact);
}

TEST(MathFast, KnownValues) {
    // Inputs at the start of an interval take the value at its middle.
    float sqrt4 = MathSqrt(4.0f);
    EXPECT_NE(sqrt4, 2.0f);
    EXPECT_NEAR(sqrt4, 2.0 * sqrt(1.0 + 1.0 / 256), 1e-6);

    EXPECT_NEAR(MathRecipFast(2.0f), 0.49903, 1e-5);
    EXPECT_NEAR(MathRecipFast(-2.0f), -0.49903, 1e-5);      // the sign is kept
    EXPECT_NEAR(MathRecipSqrtFast(4.0f), 0.5 / sqrt(1.0 + 1.0 / 256), 1e-6);
    EXPECT_NEAR(MathRecipSqrtFast(2.0f), 1.0 / sqrt(2.0 + 1.0 / 128), 1e-6);

    // The in-place forms write the same result.
    float x = 2.0f;
    MathRecipFast(&x);
    EXPECT_EQ(x, MathRecipFast(2.0f));
    x = 4.0f;
    MathRecipSqrtFast(&x);
    EXPECT_EQ(x, MathRecipSqrtFast(4.0f));
    x = 4.0f;
    MathSqrt(&x);
    EXPECT_EQ(x, sqrt4);
}

// At the middle of every interval the table value is the function itself, at
// every scale: this pins both the index bits and the exponent arithmetic.
TEST(MathFast, ExactAtIntervalMiddles) {
    for (int i = 0; i < 256; ++i) {
        double recipMid = 1.0 + (i + 0.5) / 256;
        double rootMid = (i & 128) ? 1.0 + ((i & 127) + 0.5) / 128 : 2.0 + ((i & 127) + 0.5) / 64;
        for (int k = -20; k <= 20; ++k) {
            float rx = (float)ldexp(recipMid, k);
            ASSERT_LT(RelErr(MathRecipFast(rx), 1.0 / rx), 2e-7f) << "index " << i << " scale " << k;
            ASSERT_LT(RelErr(MathRecipFast(-rx), -1.0 / rx), 2e-7f) << "index " << i << " scale " << k;
            float sx = (float)ldexp(rootMid, 2 * k);
            ASSERT_LT(RelErr(MathSqrt(sx), sqrt((double)sx)), 2e-7f) << "index " << i << " scale " << k;
            ASSERT_LT(RelErr(MathRecipSqrtFast(sx), 1.0 / sqrt((double)sx)), 2e-7f) << "index " << i << " scale " << k;
        }
    }
}

TEST(MathFast, ErrorBoundsOverSweep) {
    float worstRecip = 0, worstRecipSqrt = 0, worstSqrt = 0;
    for (int k = -30; k <= 30; ++k) {
        for (int j = 0; j < 4096; ++j) {
            float x = (float)ldexp(1.0 + j / 4096.0, k);
            worstRecip = fmaxf(worstRecip, RelErr(MathRecipFast(x), 1.0 / x));
            worstRecipSqrt = fmaxf(worstRecipSqrt, RelErr(MathRecipSqrtFast(x), 1.0 / sqrt((double)x)));
            worstSqrt = fmaxf(worstSqrt, RelErr(MathSqrt(x), sqrt((double)x)));
        }
    }
    EXPECT_LE(worstRecip, 1.0f / 512);
    EXPECT_LE(worstRecipSqrt, 1.0f / 256);
    EXPECT_LE(worstSqrt, 1.0f / 256);
    // They are approximations: an exact result would mean the tables are not in use.
    EXPECT_GT(worstRecip, 1.0f / 1024);
    EXPECT_GT(worstRecipSqrt, 1.0f / 1024);
    EXPECT_GT(worstSqrt, 1.0f / 1024);
}

//============================================================================
// Geometry
//============================================================================
TEST(MathGeom, ClosestPointOnSegment) {
    Vec2 a = { 0, 0 }, b = { 4, 0 };
    struct { Vec2 p; Vec2 expect; } cases[] = {
        { { -1, 1 }, { 0, 0 } },     // before the start
        { {  0, 2 }, { 0, 0 } },     // projects exactly onto the start
        { {  5, 1 }, { 4, 0 } },     // past the end
        { {  4, -1 }, { 4, 0 } },    // projects exactly onto the end
        { {  1, 3 }, { 1, 0 } },     // interior
    };
    for (auto & c : cases) {
        Vec2 out;
        MathClosestPointOnSegment(&out, c.p, a, b);
        EXPECT_FLOAT_EQ(out.x, c.expect.x) << c.p.x << "," << c.p.y;
        EXPECT_FLOAT_EQ(out.y, c.expect.y) << c.p.x << "," << c.p.y;
    }

    // A zero-length segment is its start, not 0/0.
    Vec2 out;
    MathClosestPointOnSegment(&out, Vec2{ 3, 3 }, Vec2{ 1, 1 }, Vec2{ 1, 1 });
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 1.0f);

    Vec3 out3;
    MathClosestPointOnSegment(&out3, Vec3{ 1, 5, 1 }, Vec3{ 0, 0, 0 }, Vec3{ 2, 0, 2 });
    EXPECT_FLOAT_EQ(out3.x, 1.0f);
    EXPECT_FLOAT_EQ(out3.y, 0.0f);
    EXPECT_FLOAT_EQ(out3.z, 1.0f);
}

TEST(MathGeom, PointSegmentDistSq) {
    Vec2 a = { 0, 0 }, b = { 4, 0 };
    struct { Vec2 p; float distSq; float t; } cases[] = {
        { {  2, 3 },  9, 0.5f },
        { { -3, 4 }, 25, 0 },
        { {  7, 4 }, 25, 1 },
        { {  4, 0 },  0, 1 },
    };
    for (auto & c : cases) {
        float t = -1;
        EXPECT_FLOAT_EQ(MathPointSegmentDistSq(c.p, a, b, &t), c.distSq) << c.p.x << "," << c.p.y;
        EXPECT_FLOAT_EQ(t, c.t) << c.p.x << "," << c.p.y;
        EXPECT_FLOAT_EQ(MathSegmentDistSq(c.p, a, b), c.distSq) << c.p.x << "," << c.p.y;
    }

    float t = -1;
    EXPECT_FLOAT_EQ(MathPointSegmentDistSq(Vec2{ 4, 5 }, Vec2{ 1, 1 }, Vec2{ 1, 1 }, &t), 25.0f);
    EXPECT_EQ(t, 0.0f);
}

TEST(MathGeom, IntersectLines) {
    float s = 7, t = 7;
    ASSERT_TRUE(MathIntersectLines2d(Vec2{ 0, 0 }, Vec2{ 1, 0 }, Vec2{ 2, -1 }, Vec2{ 0, 2 }, &s, &t));
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);

    // Parameters outside 0..1 are still line intersections.
    ASSERT_TRUE(MathIntersectLines2d(Vec2{ 0, 0 }, Vec2{ 1, 1 }, Vec2{ 0, 4 }, Vec2{ 1, -1 }, &s, &t));
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(t, 2.0f);

    // Parallel and collinear lines give 0 and leave the parameters alone.
    s = t = 7;
    EXPECT_FALSE(MathIntersectLines2d(Vec2{ 0, 0 }, Vec2{ 1, 1 }, Vec2{ 0, 3 }, Vec2{ 2, 2 }, &s, &t));
    EXPECT_FALSE(MathIntersectLines2d(Vec2{ 0, 0 }, Vec2{ 1, 1 }, Vec2{ 5, 5 }, Vec2{ -1, -1 }, &s, &t));
    EXPECT_EQ(s, 7.0f);
    EXPECT_EQ(t, 7.0f);
}

TEST(MathGeom, SegmentsIntersect) {
    struct { Vec2 p, d, q, e; bool hit; } cases[] = {
        { { 0, 0 }, { 2, 0 }, { 1, -1 }, { 0, 2 },  true },    // crossing
        { { 0, 0 }, { 2, 0 }, { 1, 1 },  { 0, -2 }, true },    // the same with the other orientation
        { { 0, 0 }, { 2, 0 }, { 2, -1 }, { 0, 2 },  true },    // touching at the first segment's end
        { { 0, 0 }, { 2, 0 }, { 1, 0 },  { 0, 2 },  true },    // touching at the second segment's start
        { { 0, 0 }, { 2, 0 }, { 3, -1 }, { 0, 2 },  false },   // beyond the first segment
        { { 0, 0 }, { 2, 0 }, { 1, 1 },  { 0, 2 },  false },   // beyond the second segment
        { { 0, 0 }, { 2, 0 }, { 1, -3 }, { 0, 2 },  false },   // short of the second segment
        { { 0, 0 }, { 2, 0 }, { 0, 0 },  { 1, 0 },  false },   // parallel, overlapping
    };
    for (auto & c : cases)
        EXPECT_EQ(MathSegmentsIntersect2(c.p, c.d, c.q, c.e), c.hit)
            << c.p.x << "," << c.p.y << " +" << c.d.x << "," << c.d.y << " vs " << c.q.x << "," << c.q.y << " +"
            << c.e.x << "," << c.e.y;
}

TEST(MathGeom, RayCircle) {
    Circle circle = { 0, 0, 1 };
    float t0 = 7, t1 = 7;
    ASSERT_TRUE(MathRayCircleIntersect(circle, Vec2{ -2, 0 }, Vec2{ 1, 0 }, &t0, &t1));
    EXPECT_FLOAT_EQ(t0, 1.0f);
    EXPECT_FLOAT_EQ(t1, 3.0f);

    // Travelling the other way still orders the parameters.
    ASSERT_TRUE(MathRayCircleIntersect(circle, Vec2{ 2, 0 }, Vec2{ -2, 0 }, &t0, &t1));
    EXPECT_FLOAT_EQ(t0, 0.5f);
    EXPECT_FLOAT_EQ(t1, 1.5f);

    // Tangent: a zero discriminant is a hit.
    ASSERT_TRUE(MathRayCircleIntersect(circle, Vec2{ -2, 1 }, Vec2{ 1, 0 }, &t0, &t1));
    EXPECT_FLOAT_EQ(t0, 2.0f);
    EXPECT_FLOAT_EQ(t1, 2.0f);

    t0 = t1 = 7;
    EXPECT_FALSE(MathRayCircleIntersect(circle, Vec2{ 0, 0 }, Vec2{ 0, 0 }, &t0, &t1));     // zero direction
    EXPECT_FALSE(MathRayCircleIntersect(circle, Vec2{ -2, 2 }, Vec2{ 1, 0 }, &t0, &t1));    // negative discriminant
    EXPECT_EQ(t0, 7.0f);
    EXPECT_EQ(t1, 7.0f);
}

TEST(MathGeom, SegmentHitsCircle) {
    Circle circle = { 0, 0, 1 };
    struct { Circle c; Vec2 p, d; bool hit; } cases[] = {
        { circle,       { -2, 0 }, { 4, 0 },   true },    // enters and leaves
        { circle,       { -2, 0 }, { 1.5f, 0 }, true },   // enters only
        { circle,       {  0, 0 }, { 2, 0 },   true },    // leaves only
        { { 0, 0, 10 }, {  0, 0 }, { 1, 0 },   true },    // wholly inside
        { circle,       { -2, 0 }, { 0.5f, 0 }, false },  // the ray would hit, the segment stops short
        { circle,       {  2, 0 }, { 1, 0 },   false },   // the circle is behind
        { circle,       { -2, 2 }, { 4, 0 },   false },   // the line misses
        { circle,       {  0, 0 }, { 0, 0 },   false },   // no direction
    };
    for (auto & c : cases) {
        float t0, t1;
        EXPECT_EQ(MathSegmentHitsCircle(c.c, c.p, c.d, &t0, &t1), c.hit)
            << c.p.x << "," << c.p.y << " +" << c.d.x << "," << c.d.y << " r " << c.c.radius;
    }
}

TEST(MathGeom, PlaneFromPoints) {
    Plane plane;
    PlaneFromPoints(&plane, Vec3{ 0, 0, 5 }, Vec3{ 1, 0, 5 }, Vec3{ 0, 1, 5 });
    EXPECT_FLOAT_EQ(plane.nx, 0.0f);
    EXPECT_FLOAT_EQ(plane.ny, 0.0f);
    EXPECT_FLOAT_EQ(plane.nz, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, -5.0f);

    // (p2 - p1) x (p0 - p1) = (1, 1, 1); swapping two points flips it.
    float r = 1.0f / sqrtf(3.0f);
    PlaneFromPoints(&plane, Vec3{ 1, 0, 0 }, Vec3{ 0, 1, 0 }, Vec3{ 0, 0, 1 });
    EXPECT_FLOAT_EQ(plane.nx, r);
    EXPECT_FLOAT_EQ(plane.ny, r);
    EXPECT_FLOAT_EQ(plane.nz, r);
    EXPECT_FLOAT_EQ(plane.d, -r);
    PlaneFromPoints(&plane, Vec3{ 0, 1, 0 }, Vec3{ 1, 0, 0 }, Vec3{ 0, 0, 1 });
    EXPECT_FLOAT_EQ(plane.nx, -r);
    EXPECT_FLOAT_EQ(plane.d, r);
}

TEST(MathGeom, Normalize) {
    Vec2 v2;
    Vec2NormalizeTo(&v2, Vec2{ 3, -4 });
    EXPECT_FLOAT_EQ(v2.x, 0.6f);
    EXPECT_FLOAT_EQ(v2.y, -0.8f);
    Vec2 w2 = { 0, 5 };
    Vec2NormalizeInPlace(&w2);
    EXPECT_EQ(w2.x, 0.0f);
    EXPECT_EQ(w2.y, 1.0f);

    Vec3 v3 = { 2, 3, 6 };
    MathNormalize3(&v3, v3);                      // the output may be the input
    EXPECT_FLOAT_EQ(v3.x, 2.0f / 7);
    EXPECT_FLOAT_EQ(v3.y, 3.0f / 7);
    EXPECT_FLOAT_EQ(v3.z, 6.0f / 7);
    Vec3 w3 = { 0, 0, -2 };
    MathNormalize3InPlace(&w3);
    EXPECT_EQ(w3.z, -1.0f);
}

TEST(MathGeom, Vec2Components) {
    Vec2 a = { 3.0f, -8.0f }, b = { 2.0f, 4.0f };
    Vec2 product = Vec2MulComponents(a, b), quotient = Vec2DivComponents(a, b), rounded = Vec2Round({ 2.5f, -2.5f });
    EXPECT_EQ(6.0f, product.x);
    EXPECT_EQ(-32.0f, product.y);
    EXPECT_EQ(1.5f, quotient.x);
    EXPECT_EQ(-2.0f, quotient.y);
    EXPECT_EQ(3.0f, rounded.x);
    EXPECT_EQ(-3.0f, rounded.y);
}

TEST(MathGeom, NormalizeZero) {
    Vec2 v2 = { 9, 9 };
    Vec2NormalizeTo(&v2, Vec2{ 0, 0 });
    EXPECT_EQ(std::bit_cast<u32>(v2.x) | std::bit_cast<u32>(v2.y), 0u);
    Vec3 v3 = { 9, 9, 9 };
    MathNormalize3(&v3, Vec3{ 0, 0, 0 });
    EXPECT_EQ(std::bit_cast<u32>(v3.x) | std::bit_cast<u32>(v3.y) | std::bit_cast<u32>(v3.z), 0u);

    Vec2 z2 = { 0, 0 };
    Vec2NormalizeInPlace(&z2);
    EXPECT_EQ(std::bit_cast<u32>(z2.x) | std::bit_cast<u32>(z2.y), 0u);
    Vec3 z3 = { 0, 0, 0 };
    MathNormalize3InPlace(&z3);
    EXPECT_EQ(std::bit_cast<u32>(z3.x) | std::bit_cast<u32>(z3.y) | std::bit_cast<u32>(z3.z), 0u);

    // Only all-bits-zero counts as zero: negative zeros divide by the zero length.
    Vec2NormalizeTo(&v2, Vec2{ -0.0f, 0.0f });
    EXPECT_FALSE(isfinite(v2.x) && isfinite(v2.y));
    Vec3 n3 = { 0.0f, -0.0f, 0.0f };
    MathNormalize3InPlace(&n3);
    EXPECT_FALSE(isfinite(n3.x) && isfinite(n3.y) && isfinite(n3.z));
}

TEST(MathGeom, Vec2AddSubtract) {
    Vec2 a = { 1.5f, -2.0f }, b = { 0.25f, 8.0f }, out;
    Vec2Add(&out, a, b);
    EXPECT_EQ(1.75f, out.x);
    EXPECT_EQ(6.0f, out.y);
    Vec2Subtract(&out, a, b);
    EXPECT_EQ(1.25f, out.x);
    EXPECT_EQ(-10.0f, out.y);
    Vec2Subtract(&a, a, a);                       // the output may be an input
    EXPECT_EQ(0.0f, a.x);
    EXPECT_EQ(0.0f, a.y);
}

TEST(MathGeom, Vec3Lerp) {
    const Vec3 a = { 1.0f, -2.0f, 100.0f }, b = { 3.0f, 2.0f, -100.0f };
    struct { float t; Vec3 want; } cases[] = {
        { 0.0f,  { 1.0f, -2.0f, 100.0f } },
        { 0.5f,  { 2.0f,  0.0f,   0.0f } },
        { 1.0f,  { 3.0f,  2.0f, -100.0f } },
        { 2.0f,  { 5.0f,  6.0f, -300.0f } },      // not clamped
        { -0.5f, { 0.0f, -4.0f, 200.0f } },
    };
    for (auto & c : cases) {
        Vec3 out;
        Vec3Lerp(&out, a, b, c.t);
        EXPECT_EQ(c.want.x, out.x) << c.t;
        EXPECT_EQ(c.want.y, out.y) << c.t;
        EXPECT_EQ(c.want.z, out.z) << c.t;
    }
}

TEST(MathGeom, Vec3Rotate) {
    const float quarter = 1.5707964f;
    struct { Vec3 v, axis; float angle; Vec3 want; } cases[] = {
        { { 1, 0, 0 }, { 0, 0, 1 }, quarter, {  0, -1,  0 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, quarter, {  1,  0,  0 } },
        { { 0, 1, 0 }, { 1, 0, 0 }, quarter, {  0,  0, -1 } },
        { { 0, 0, 1 }, { 0, 1, 0 }, quarter, { -1,  0,  0 } },
        { { 2, 3, 4 }, { 0, 0, 1 }, 0.0f,    {  2,  3,  4 } },
        { { 0, 0, 5 }, { 0, 0, 1 }, 2.0f,    {  0,  0,  5 } },   // along the axis: unchanged
        { { 1, 0, 0 }, { 0, 0, 1 }, 3.1415927f, { -1, 0, 0 } },
    };
    for (auto & c : cases) {
        Vec3 out;
        Vec3Rotate(&out, c.v, c.axis, c.angle);
        EXPECT_NEAR(c.want.x, out.x, 1e-6f) << c.angle;
        EXPECT_NEAR(c.want.y, out.y, 1e-6f) << c.angle;
        EXPECT_NEAR(c.want.z, out.z, 1e-6f) << c.angle;
    }

    // A turn keeps the length, and turning back by the same angle returns
    // (the output may be the input).
    const float s = 0.57735026f;
    Vec3 v = { 3.0f, -1.0f, 2.0f };
    Vec3Rotate(&v, v, Vec3{ s, s, s }, 1.0471976f);
    EXPECT_NEAR(14.0f, v.x * v.x + v.y * v.y + v.z * v.z, 1e-4f);
    Vec3Rotate(&v, v, Vec3{ s, s, s }, -1.0471976f);
    EXPECT_NEAR(3.0f, v.x, 1e-5f);
    EXPECT_NEAR(-1.0f, v.y, 1e-5f);
    EXPECT_NEAR(2.0f, v.z, 1e-5f);
}

TEST(MathGeom, Vec3NormalizeCrossSubtract) {
    struct { Vec3 v, unit; } cases[] = {
        { { 2, 3, 6 }, { 2.0f / 7, 3.0f / 7, 6.0f / 7 } },
        { { 0, 0, -2 }, { 0, 0, -1 } },                     // flat ground's upward normal
        { { 1e-20f, 0, 0 }, { 1, 0, 0 } },                  // tiny but not zero
        { { 1.8e38f, 0, -2.4e38f }, { 0.6f, 0, -0.8f } },   // squares beyond float range
        { { 0, 0, 0 }, { 0, 0, 0 } },                       // stays zero
        { { -0.0f, 0.0f, -0.0f }, { 0, 0, 0 } },            // either sign of zero
    };
    for (auto & c : cases) {
        Vec3 out = { 9, 9, 9 };
        Vec3Normalize(&out, c.v);
        EXPECT_FLOAT_EQ(c.unit.x, out.x) << c.v.x << " " << c.v.y << " " << c.v.z;
        EXPECT_FLOAT_EQ(c.unit.y, out.y);
        EXPECT_FLOAT_EQ(c.unit.z, out.z);
    }
    Vec3 v = { 3, 0, 4 };
    Vec3Normalize(&v, v);                                   // the output may be the input
    EXPECT_FLOAT_EQ(0.6f, v.x);
    EXPECT_FLOAT_EQ(0.8f, v.z);

    // x cross y is z; the order matters, and out may alias an input.
    Vec3 a = { 1, 0, 0 }, b = { 0, 1, 0 }, out;
    Vec3Cross(&out, a, b);
    EXPECT_EQ(0.0f, out.x);
    EXPECT_EQ(0.0f, out.y);
    EXPECT_EQ(1.0f, out.z);
    Vec3Cross(&out, b, a);
    EXPECT_EQ(-1.0f, out.z);
    Vec3 p = { 2, -3, 5 }, q = { 7, 1, -4 };
    Vec3Cross(&p, p, q);
    EXPECT_EQ(-3.0f * -4 - 5.0f * 1, p.x);
    EXPECT_EQ(5.0f * 7 - 2.0f * -4, p.y);
    EXPECT_EQ(2.0f * 1 - -3.0f * 7, p.z);

    Vec3 s = { 1.5f, -2, 10 };
    Vec3Subtract(&s, s, Vec3{ 0.5f, 3, -10 });
    EXPECT_EQ(1.0f, s.x);
    EXPECT_EQ(-5.0f, s.y);
    EXPECT_EQ(20.0f, s.z);
}

TEST(Math, MaxMinFloat) {
    EXPECT_EQ(2.5f, MathMaxFloat(2.5f, -1.0f));
    EXPECT_EQ(2.5f, MathMaxFloat(-1.0f, 2.5f));
    EXPECT_EQ(-1.0f, MathMinFloat(2.5f, -1.0f));
    EXPECT_EQ(-1.0f, MathMinFloat(-1.0f, 2.5f));
    EXPECT_EQ(-INFINITY, MathMinFloat(-INFINITY, 0.0f));
    // A NaN yields the second argument, whichever side it is on.
    EXPECT_EQ(3.0f, MathMaxFloat(NAN, 3.0f));
    EXPECT_TRUE(isnan(MathMaxFloat(3.0f, NAN)));
    EXPECT_EQ(3.0f, MathMinFloat(NAN, 3.0f));
}
