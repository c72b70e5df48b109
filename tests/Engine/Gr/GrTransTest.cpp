// GrTransTest: the transform stacks, their limits and checks, projections and the mapping of points between world and screen.
#include "Engine/Gr/GrTrans.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace GrTransTest {

const float  kRowX[4] = { 1, 0, 0, 1 }; // a move by +1 along x, as rows
const float  kRowY[4] = { 0, 1, 0, 0 };
const float  kRowZ[4] = { 0, 0, 1, 0 };
const double kPi      = 3.14159265358979;

void ResetAll () {
    for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
        GrTransformSetIdentity(t);
}

class GrTransFixture : public ::testing::Test {
protected:
    void SetUp () override { ResetAll(); }
    void TearDown () override { ResetAll(); }
};

void ExpectPoint (const Vec3 & got, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(got.x, x, tolerance);
    EXPECT_NEAR(got.y, y, tolerance);
    EXPECT_NEAR(got.z, z, tolerance);
}

void ExpectIdentityRows (const GrMatrix * m, double tolerance) {
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(m->m[r][c], r == c ? 1.0 : 0.0, tolerance) << r << "," << c;
    }
}

// The projection followed by the kept inverse must give back every point.
void ExpectPairedIsInverse (const char * what) {
    const Vec3 samples[] = { { 0, 0, 1 }, { 1, -2, 5 }, { -3, 0.5f, 40 }, { 7, 7, -2 } };
    for (const Vec3 & p : samples) {
        Vec3 v = p;
        GrTransformPoints(GR_TRANSFORM_PROJECTION, 0, 1, &v);
        GrTransformPoints(GR_TRANSFORM_PROJECTION, 1, 1, &v);
        const double tol = 1e-3 * (1.0 + fabs(p.x) + fabs(p.y) + fabs(p.z));
        EXPECT_NEAR(v.x, p.x, tol) << what;
        EXPECT_NEAR(v.y, p.y, tol) << what;
        EXPECT_NEAR(v.z, p.z, tol) << what;
    }
}

} // namespace GrTransTest

using namespace GrTransTest;

// Needs the state of a fresh process: slot 0 at level 0 untouched.
TEST(GrTransFresh, NinetyFiveCompositionsThenFatal) {
    EXPECT_ASSERTION_DEATH(
        {
            for (int i = 0; i < 95; ++i)
                GrTransformMultiplyRows(GR_TRANSFORM_WORLD, kRowX, kRowY, kRowZ);
            // Only a full count reaches the fatal composition.
            if (GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3] != 95.0f)
                exit(2);
            GrTransformMultiplyRows(GR_TRANSFORM_WORLD, kRowX, kRowY, kRowZ);
        },
        "m_matrixIndex != MATRIX_COUNT");
}

TEST_F(GrTransFixture, AfterAResetNinetyFourCompositionsFit) {
    // The identity now sits in slot 1.
    for (int i = 0; i < 94; ++i)
        GrTransformMultiplyRows(GR_TRANSFORM_WORLD, kRowX, kRowY, kRowZ);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 94.0f);
    EXPECT_ASSERTION(GrTransformMultiplyRows(GR_TRANSFORM_WORLD, kRowX, kRowY, kRowZ), "m_matrixIndex != MATRIX_COUNT");
    // The refused composition changed nothing.
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 94.0f);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags, (u32)GR_MATRIX_ROTATION);
}

TEST_F(GrTransFixture, TwentyNinePushesThenFatal) {
    for (int i = 0; i < 29; ++i) {
        GrTransformPush(GR_TRANSFORM_TEXTURE1);
        GrTransformMultiplyRows(GR_TRANSFORM_TEXTURE1, kRowX, kRowY, kRowZ);
    }
    EXPECT_ASSERTION(GrTransformPush(GR_TRANSFORM_TEXTURE1), "m_pushIndex != PUSH_COUNT");
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_TEXTURE1)->m[0][3], 29.0f);
    // Each level returns to the matrix that was current at its push.
    GrTransformPop(GR_TRANSFORM_TEXTURE1, 1);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_TEXTURE1)->m[0][3], 28.0f);
    GrTransformPop(GR_TRANSFORM_TEXTURE1, 28);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_TEXTURE1)->m[0][3], 0.0f);
    EXPECT_ASSERTION(GrTransformPop(GR_TRANSFORM_TEXTURE1, 1), "m_pushIndex >= popCount");
}

TEST_F(GrTransFixture, PopCountsAndTheExtendedPop) {
    EXPECT_ASSERTION(GrTransformPop(GR_TRANSFORM_WORLD, 0), "popCount");

    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformMultiplyRows(GR_TRANSFORM_WORLD, kRowX, kRowY, kRowZ);
    EXPECT_ASSERTION(GrTransformPop(GR_TRANSFORM_WORLD, 2), "m_pushIndex >= popCount");
    // PopEx(1): back to the pushed matrix, the level stays.
    GrTransformPopEx(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 0.0f);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_ASSERTION(GrTransformPop(GR_TRANSFORM_WORLD, 1), "m_pushIndex >= popCount");

    // PopEx(0): one more level pushed.
    GrTransformPopEx(GR_TRANSFORM_WORLD, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_ASSERTION(GrTransformPop(GR_TRANSFORM_WORLD, 1), "m_pushIndex >= popCount");
}

TEST_F(GrTransFixture, TranslationAfterAPushCopiesOnce) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    const GrMatrix * pushed = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 1, 2, 3 });
    const GrMatrix * copy = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    EXPECT_NE(copy, pushed);
    EXPECT_EQ(pushed->m[0][3], 0.0f);
    // The second translation changes the copy in place.
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 1, 0, 0 });
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD), copy);
    EXPECT_EQ(copy->m[0][3], 2.0f);
    EXPECT_EQ(copy->m[1][3], 2.0f);
    EXPECT_EQ(copy->m[2][3], 3.0f);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], 0.0f);
}

TEST_F(GrTransFixture, TranslationGoesThroughTheCurrentMatrix) {
    GrTransformScale(GR_TRANSFORM_WORLD, 2.0f);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 1, -1, 0.5f });
    Vec3 p = { 1, 1, 1 };
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &p);
    // Move first, then scale by 2.
    ExpectPoint(p, 4, 0, 3, 0);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags, (u32)GR_MATRIX_SCALE);
}

TEST_F(GrTransFixture, ScaleChecksPerTransform) {
    struct Case {
        GrTransform  transform;
        float        scale;
        const char * fault; // null: accepted
    };
    const Case cases[] = {
        { GR_TRANSFORM_TEXTURE0, -2.0f, nullptr },
        { GR_TRANSFORM_TEXTURE0, 20000.0f, nullptr },
        { GR_TRANSFORM_WORLD, -2.0f, "scale > 0" },
        { GR_TRANSFORM_WORLD, 0.0f, "scale > 0" },
        { GR_TRANSFORM_WORLD, 10000.0f, "scale < 10000.0f" },
        { GR_TRANSFORM_TEXTURE1, -1.0f, "scale > 0" },
        { GR_TRANSFORM_VIEW, 2.0f, "transform != GR_TRANSFORM_VIEW" },
        { GR_TRANSFORMS, 2.0f, "transform < GR_TRANSFORMS" },
    };
    for (const Case & c : cases) {
        if (c.fault) {
            EXPECT_ASSERTION(GrTransformScale(c.transform, c.scale), c.fault);
        }
        else {
            GrTransformSetIdentity(c.transform);
            GrTransformScale(c.transform, c.scale);
            EXPECT_EQ(GrTransformGetMatrix(c.transform)->m[1][1], c.scale);
        }
    }
}

TEST_F(GrTransFixture, NonUniformScaleChecksPerTransform) {
    struct Case {
        GrTransform  transform;
        bool         about;
        Vec3         scale;
        const char * fault;
    };
    const Case cases[] = {
        { GR_TRANSFORM_TEXTURE1, false, { -1, 1, 1 }, nullptr },
        { GR_TRANSFORM_TEXTURE0, false, { 1, -1, 1 }, nullptr },
        { GR_TRANSFORM_TEXTURE0, true, { 1, 1, -1 }, nullptr },
        // Only the first texture transform is exempt around a centre.
        { GR_TRANSFORM_TEXTURE1, true, { -1, 1, 1 }, "scale.x > 0" },
        { GR_TRANSFORM_WORLD, false, { 1, 0, 1 }, "scale.y > 0" },
        { GR_TRANSFORM_WORLD, true, { 1, 1, -3 }, "scale.z > 0" },
        { GR_TRANSFORM_VIEW, false, { 1, 2, 1 }, "transform != GR_TRANSFORM_VIEW" },
    };
    for (const Case & c : cases) {
        const Vec3 center = { 5, 6, 7 };
        if (c.fault && c.about)
            EXPECT_ASSERTION(GrTransformScaleAbout(c.transform, c.scale, center), c.fault);
        else if (c.fault)
            EXPECT_ASSERTION(GrTransformScaleNonUniform(c.transform, c.scale), c.fault);
        else if (c.about)
            GrTransformScaleAbout(c.transform, c.scale, center);
        else
            GrTransformScaleNonUniform(c.transform, c.scale);
    }
    // Scale, then move by the centre.
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleAbout(GR_TRANSFORM_WORLD, Vec3 { 2, 3, 4 }, Vec3 { 5, 6, 7 });
    Vec3 p = { 1, 1, 1 };
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &p);
    ExpectPoint(p, 7, 9, 11, 0);
}

TEST_F(GrTransFixture, NearlyUniformScaleIsUniform) {
    struct Case {
        Vec3 scale;
        u32  flags;
    };
    // (x - y)^2 + (y - z)^2 against 0.0001.
    const Case cases[] = {
        { { 1, 1.005f, 1 }, GR_MATRIX_SCALE },
        { { 1, 1.02f, 1 }, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE },
        { { 2, 2, 2 }, GR_MATRIX_SCALE },
        { { 1, 1, 1 }, GR_MATRIX_SCALE },
        { { 1.02f, 1, 1 }, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE },
    };
    for (const Case & c : cases) {
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformScaleNonUniform(GR_TRANSFORM_WORLD, c.scale);
        EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags, c.flags) << c.scale.x << " " << c.scale.y;
    }
}

TEST_F(GrTransFixture, ViewOnlyOperationsAndUnitVectors) {
    const GrRect rect    = { -1, -1, 1, 1 };
    const float  zero[2] = { 0, 0 }, one[2] = { 1, 1 };
    EXPECT_ASSERTION(GrTransformFrustum(GR_TRANSFORM_VIEW, rect, 100), "transform != GR_TRANSFORM_VIEW");
    EXPECT_ASSERTION(GrTransformMapRect(GR_TRANSFORM_VIEW, rect, rect, zero, one, 0), "transform != GR_TRANSFORM_VIEW");
    EXPECT_ASSERTION(GrTransformRotate(GR_TRANSFORM_WORLD, 1.0f, Vec3 { 0, 0, 1.1f }), "fabs(magSq - 1.0f) < 0.02f");
    EXPECT_ASSERTION(GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3 { 0, 0, 0 }, Vec3 { 0, 0, 1 }, Vec3 { 0, 1.02f, 0 }),
                     "fabs(upMag - 1.0f) < 0.01f");
    EXPECT_ASSERTION(GrTransformSetIdentity(7), "transform < GR_TRANSFORMS");
    EXPECT_ASSERTION(GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 1.5f, 3),
                     "No valid case for switch variable 'EGrPerspectiveType'");
    EXPECT_ASSERTION(GrTransformConvertFov(1.0f, 1.5f, 3, 0), "No valid case for switch variable 'EGrPerspectiveType'");
}

TEST_F(GrTransFixture, RotationAndItsInverse) {
    // A quarter turn about z in this matrix's sense takes x to -y.
    GrTransformRotate(GR_TRANSFORM_WORLD, (float)(kPi / 2), Vec3 { 0, 0, 1 });
    Vec3 p = { 1, 0, 0 };
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &p);
    ExpectPoint(p, 0, -1, 0, 1e-6);
    GrTransformPoints(GR_TRANSFORM_WORLD, 1, 1, &p);
    ExpectPoint(p, 1, 0, 0, 1e-6);
    // With a uniform scale and a move, the inverse divides by the squared scale.
    GrTransformScale(GR_TRANSFORM_WORLD, 2.0f);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 3, 0, 0 });
    Vec3 q = { 1, 2, 3 };
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &q);
    ExpectPoint(q, 4, -8, 6, 1e-5);
    GrTransformPoints(GR_TRANSFORM_WORLD, 1, 1, &q);
    ExpectPoint(q, 1, 2, 3, 1e-5);
    Vec3 d = { 1, 0, 0 };
    GrTransformMultiply(GR_TRANSFORM_WORLD, 0, 1, &d);
    ExpectPoint(d, 0, -2, 0, 1e-6);

    GrTransformScaleNonUniform(GR_TRANSFORM_WORLD, Vec3 { 1, 2, 1 });
    EXPECT_ASSERTION(GrTransformPoints(GR_TRANSFORM_WORLD, 1, 1, &q), "!(flags & GR_MATRIX_NON_UNIFORM_SCALE)");
}

TEST_F(GrTransFixture, LookAtMapsTheTargetOntoTheForwardAxis) {
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3 { 1, 2, 3 }, Vec3 { 1, 2, 13 }, Vec3 { 0, 1, 0 });
    Vec3 points[] = { { 1, 2, 13 }, { 2, 2, 3 }, { 1, 3, 3 } };
    GrTransformPoints(GR_TRANSFORM_VIEW, 0, 3, points);
    ExpectPoint(points[0], 0, 0, 10, 1e-5); // ahead along +z
    ExpectPoint(points[1], 1, 0, 0, 1e-5);  // right is +x
    ExpectPoint(points[2], 0, 1, 0, 1e-5);  // up is +y
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_VIEW)->flags, (u32)GR_MATRIX_ROTATION);

    // Cancelling the view on the world transform undoes it.
    GrTransformCancelView(GR_TRANSFORM_WORLD);
    Vec3 p = { 4, 5, 6 };
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 1, &p);
    GrTransformPoints(GR_TRANSFORM_VIEW, 0, 1, &p);
    ExpectPoint(p, 4, 5, 6, 1e-5);
}

TEST_F(GrTransFixture, RestoreLeavesTheRelativeTransform) {
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 1, 0, 0 });
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformScale(GR_TRANSFORM_WORLD, 2.0f);
    GrTransformRestore(GR_TRANSFORM_WORLD);
    // inverse(T(1,0,0) x diag(2)) x T(1,0,0) = diag(0.5).
    const GrMatrix * m            = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    const double     expect[3][4] = { { 0.5, 0, 0, 0 }, { 0, 0.5, 0, 0 }, { 0, 0, 0.5, 0 } };
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(m->m[r][c], expect[r][c], 1e-6);
    }
    EXPECT_ASSERTION(GrTransformRestore(GR_TRANSFORM_WORLD), "m_pushIndex >= popCount");
}

TEST_F(GrTransFixture, PerspectiveAspects) {
    const float  fov = 1.2f, farDist = 500.0f;
    const double reach = farDist * tan(fov * 0.5);
    struct Case {
        float              aspect;
        EGrPerspectiveType type;
        double             width, height; // half extents at distance far
    };
    const double maxAspect = 1.777778;
    const Case   cases[]   = {
            // 2.4 is wider than 16:9: the height of a 16:9 frame, widened.
        { 2.4f, GR_PERSPECTIVE_DIAGONAL, 2.4 * reach / sqrt(1 + maxAspect * maxAspect),
              reach / sqrt(1 + maxAspect * maxAspect) },
        // 1.5: the angle spans the diagonal exactly.
        { 1.5f, GR_PERSPECTIVE_DIAGONAL, 1.5 * reach / sqrt(1 + 2.25), reach / sqrt(1 + 2.25) },
        { 1.5f, GR_PERSPECTIVE_HORIZONTAL, reach, reach / 1.5 },
        { 1.5f, GR_PERSPECTIVE_VERTICAL, reach * 1.5, reach },
    };
    for (const Case & c : cases) {
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, fov, farDist, c.aspect, c.type);
        const GrMatrix * p = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
        EXPECT_NEAR(1.0 / p->m[0][0], c.width, 1e-3 * c.width) << c.aspect << " type " << c.type;
        EXPECT_NEAR(1.0 / p->m[1][1], c.height, 1e-3 * c.height) << c.aspect << " type " << c.type;
        EXPECT_NEAR(p->m[2][2], 1.0 / farDist, 1e-9);
        EXPECT_EQ(p->flags, (u32)(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE));
        float tangents[2];
        GrTransformGetProjScale(tangents);
        EXPECT_NEAR(tangents[0], c.width / farDist, 1e-3);
        EXPECT_NEAR(tangents[1], c.height / farDist, 1e-3);
    }
    // At 1.5 the diagonal's half angle is the field of view's.
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, fov, farDist, 1.5f, GR_PERSPECTIVE_DIAGONAL);
    const GrMatrix * p = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    EXPECT_NEAR(hypot(1.0 / p->m[0][0], 1.0 / p->m[1][1]), reach, 1e-3 * reach);
}

TEST_F(GrTransFixture, FieldOfViewConversions) {
    const double fov = kPi / 2;
    // A square frame with a 90 degree width: 90 degrees high, 2 atan(sqrt 2) across.
    EXPECT_NEAR(GrTransformConvertFov((float)fov, 1.0f, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_VERTICAL), fov, 1e-5);
    EXPECT_NEAR(GrTransformConvertFov((float)fov, 1.0f, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_DIAGONAL),
                2 * atan(sqrt(2.0)), 1e-5);
    // 16:9 with 60 degrees high: tan(half width) = 16/9 tan(30 degrees).
    const double aspect = 16.0 / 9.0;
    EXPECT_NEAR(
        GrTransformConvertFov((float)(kPi / 3), (float)aspect, GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_HORIZONTAL),
        2 * atan(aspect * tan(kPi / 6)), 1e-5);
    for (EGrPerspectiveType from = 0; from < 3; ++from) {
        for (EGrPerspectiveType to = 0; to < 3; ++to) {
            const float there = GrTransformConvertFov(1.1f, 1.6f, from, to);
            EXPECT_NEAR(GrTransformConvertFov(there, 1.6f, to, from), 1.1f, 1e-5) << from << "->" << to;
        }
    }
    EXPECT_NEAR(GrPerspectiveFovFromRatio(1.0f, 2.0f, 3.0f), 2 * atan2(3.0, 2.0 / tan(0.5)), 1e-6);
}

TEST_F(GrTransFixture, ThePairedStackInvertsTheProjection) {
    const GrRect offCentre = { -2, -1, 6, 3 };
    const float  off[2] = { 0.25f, -0.5f }, scale[2] = { 1.5f, 0.5f };
    const float  r0[4] = { 0, 1, 0, 2 }, r1[4] = { -1, 0, 0, 3 }, r2[4] = { 0, 0, 1, -4 };

    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1000.0f, 1.5f, GR_PERSPECTIVE_DIAGONAL);
    ExpectPairedIsInverse("perspective");
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, Vec3 { 1, 2, 3 });
    ExpectPairedIsInverse("translate");
    GrTransformScale(GR_TRANSFORM_PROJECTION, 3.0f);
    GrTransformScaleNonUniform(GR_TRANSFORM_PROJECTION, Vec3 { 2, 0.5f, 4 });
    GrTransformScaleAbout(GR_TRANSFORM_PROJECTION, Vec3 { 2, 3, 4 }, Vec3 { -1, 1, 2 });
    ExpectPairedIsInverse("scales");
    GrTransformRotate(GR_TRANSFORM_PROJECTION, 0.7f, Vec3 { 0.6f, 0, 0.8f });
    GrTransformMultiplyRows(GR_TRANSFORM_PROJECTION, r0, r1, r2);
    GrTransformLookAt(GR_TRANSFORM_PROJECTION, Vec3 { 1, 2, 3 }, Vec3 { 4, 0, 9 }, Vec3 { 0, 1, 0 });
    ExpectPairedIsInverse("rotations");
    GrTransformMapRect(GR_TRANSFORM_PROJECTION, offCentre, GrRect { 0, 0, 2, 2 }, off, scale, 0);
    GrTransformMapRect(GR_TRANSFORM_PROJECTION, offCentre, GrRect { 0, 0, 2, 2 }, off, scale, 1);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, offCentre, 50.0f);
    ExpectPairedIsInverse("rectangles");
    GrTransformRestore(GR_TRANSFORM_PROJECTION);
    ExpectPairedIsInverse("restore");

    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect { 0, 0, 640, 480 }, 100.0f);
    ExpectPairedIsInverse("orthographic");
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags, 0x16u);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformScale(GR_TRANSFORM_PROJECTION, 2.0f);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    ExpectPairedIsInverse("pop");
}

TEST_F(GrTransFixture, ScreenAndWorldAlongTheViewAxis) {
    const float farDist = 800.0f;
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, farDist, 1.5f, GR_PERSPECTIVE_DIAGONAL);
    Vec3 p;
    GrTransformScreenToWorld(&p, 0, 0, 1);
    ExpectPoint(p, 0, 0, farDist, 1e-3);
    GrTransformScreenToWorld(&p, 0, 0, 0);
    ExpectPoint(p, 0, 0, farDist / 1024, 1e-5);

    // With a camera at (10, 0, 0) looking along -x.
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3 { 10, 0, 0 }, Vec3 { 0, 0, 0 }, Vec3 { 0, 1, 0 });
    GrTransformScreenToWorld(&p, 0, 0, 1);
    ExpectPoint(p, 10 - farDist, 0, 0, 1e-2);
    Vec3 dir;
    GrTransformScreenToDirection(&dir, 0, 0);
    ExpectPoint(dir, -1, 0, 0, 0.004);

    // An off-axis screen position goes to the world and back.
    GrTransformScreenToWorld(&p, 0.5f, -0.25f, 1);
    float screen[2];
    GrTransformWorldToScreen(screen, p);
    EXPECT_NEAR(screen[0], 0.5f, 1e-4);
    EXPECT_NEAR(screen[1], -0.25f, 1e-4);
    // The direction through it points at the same world point.
    GrTransformScreenToDirection(&dir, 0.5f, -0.25f);
    const Vec3   toPoint = { p.x - 10, p.y, p.z };
    const double len     = sqrt(toPoint.x * toPoint.x + toPoint.y * toPoint.y + toPoint.z * toPoint.z);
    ExpectPoint(dir, toPoint.x / len, toPoint.y / len, toPoint.z / len, 0.004);
}

TEST_F(GrTransFixture, PerspectiveFormGivesDepthZeroToOne) {
    const float farDist = 256.0f;
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, farDist, 1.0f, GR_PERSPECTIVE_VERTICAL);
    float points[3][4] = {
        { 0, 0, farDist / 1024, 1 },
        { 0, 0, farDist, 1 },
        { 0, 0, 16, 1 },
    };
    GrTransformPoints4(3, points);
    EXPECT_NEAR(points[0][2] / points[0][3], 0.0, 1e-5);
    EXPECT_NEAR(points[1][2] / points[1][3], 1.0, 1e-5);
    // w is the view depth; depth k (1 - far / (1024 z)).
    EXPECT_NEAR(points[2][3], 16.0, 1e-5);
    EXPECT_NEAR(points[2][2] / points[2][3], 1024.0 / 1023.0 * (1 - farDist / (1024.0 * 16)), 1e-5);

    float view[16], projection[16];
    GrTransformGetViewProjection4x4(view, projection);
    EXPECT_EQ(projection[11], 1.0f);
    EXPECT_EQ(projection[15], 0.0f);
    EXPECT_EQ(view[15], 1.0f);

    // A projection moved along z is no longer of the perspective shape.
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, Vec3 { 0, 0, 1 });
    EXPECT_ASSERTION(GrTransformPoints4(1, points), "m[3][3] == 0");
}

TEST_F(GrTransFixture, AffineFormIsRowVector) {
    GrMatrix    m;
    const float rows[3][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 } };
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    }
    m.flags = 0;
    float out[16];
    GrMatrixToAffine4x4(&m, out);
    const float expect[16] = { 1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1 };
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], expect[i]) << i;
}

TEST_F(GrTransFixture, AWholeProjectionSetKeepsItsInverse) {
    GrMatrix projection = {};
    projection.m[0][0]  = 1.5f;
    projection.m[0][2]  = 0.01f;
    projection.m[1][1]  = 2.0f;
    projection.m[2][2]  = 0.002f;
    projection.flags    = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR;
    GrTransformSetMatrix(GR_TRANSFORM_PROJECTION, &projection);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags, projection.flags);
    ExpectPairedIsInverse("whole matrix");
}

// The normal follows the points' winding, within the fast root's error, and
// every point lies on the plane.
TEST(GrTransPlane, PlaneFromPointsFastWindsAndPassesThePoints) {
    struct {
        Vec3  p0, p1, p2;
        Vec3  normal;
    } cases[] = {
        { { 0, 0, 5 }, { 1, 0, 5 }, { 0, 1, 5 }, { 0, 0, 1 } },
        { { 0, 1, 5 }, { 1, 0, 5 }, { 0, 0, 5 }, { 0, 0, -1 } },
        // A terrain box: a flat square with z growing downward.
        { { 0, 0, -100 }, { 3072, 0, -100 }, { 0, -3072, -100 }, { 0, 0, -1 } },
        { { 0, 0, 0 }, { 10, 0, 10 }, { 0, -10, 0 }, { 0.70710678f, 0, -0.70710678f } },
    };
    for (auto & c : cases) {
        Plane pl;
        PlaneFromPointsFast(&pl, c.p0, c.p1, c.p2);
        EXPECT_NEAR(pl.nx, c.normal.x, 0.01f);
        EXPECT_NEAR(pl.ny, c.normal.y, 0.01f);
        EXPECT_NEAR(pl.nz, c.normal.z, 0.01f);
        for (const Vec3 & p : { c.p0, c.p1, c.p2 }) {
            const double scale = 1.0 + fabs(p.x) + fabs(p.y) + fabs(p.z);
            EXPECT_NEAR(pl.nx * p.x + pl.ny * p.y + pl.nz * p.z + pl.d, 0.0, 0.01 * scale);
        }
    }
}

// The composed product is the one GrTransformSetMatrix would keep: the level
// below keeps its matrix, and a second product composes onto the first.
TEST_F(GrTransFixture, ProductByRowsKeepsTheLevelBelow) {
    const float base[3][4] = { { 0, -1, 0, 3 }, { 1, 0, 0, -2 }, { 0, 0, 1, 0.5f } };
    const float turn[3][4] = { { 0.6f, 0.8f, 0, 1 }, { -0.8f, 0.6f, 0, 2 }, { 0, 0, 1, -3 } };
    GrMatrix    start;
    GrMatrixFromRows(&start, base[0], base[1], base[2]);
    GrTransformSetMatrix(GR_TRANSFORM_WORLD, &start);
    GrTransformPush(GR_TRANSFORM_WORLD);

    GrMatrix once, twice;
    GrMatrixMultiplyByRows(&once, &start, turn[0], turn[1], turn[2], GR_MATRIX_SCALE);
    GrMatrixMultiplyByRows(&twice, &once, turn[0], turn[1], turn[2], GR_MATRIX_SCALE);
    GrTransformSetProductByRows(GR_TRANSFORM_WORLD, turn, GR_MATRIX_SCALE);
    EXPECT_EQ(0, memcmp(GrTransformGetMatrix(GR_TRANSFORM_WORLD), &once, sizeof(once)));
    GrTransformSetProductByRows(GR_TRANSFORM_WORLD, turn, GR_MATRIX_SCALE);
    EXPECT_EQ(0, memcmp(GrTransformGetMatrix(GR_TRANSFORM_WORLD), &twice, sizeof(twice)));

    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(0, memcmp(GrTransformGetMatrix(GR_TRANSFORM_WORLD), &start, sizeof(start)));
    EXPECT_ASSERTION(GrTransformSetProductByRows(GR_TRANSFORM_PROJECTION, turn, 0), "transform != GR_TRANSFORM_PROJECTION");
}
