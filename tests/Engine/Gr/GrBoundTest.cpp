// GrBoundTest: bounds built from boxes, points and spheres, and the frustum, ray, cone and box questions asked of them.
#include "Engine/Gr/GrBound.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>

namespace GrBoundTest {

// The fast table square root reads within about 1/256 of the true value.
const float kSqrtSlack = 1.0f / 128.0f;

void ExpectBound (const GrBound & b, Vec3 c, float r, Vec3 e) {
    EXPECT_FLOAT_EQ(b.centre.x, c.x);
    EXPECT_FLOAT_EQ(b.centre.y, c.y);
    EXPECT_FLOAT_EQ(b.centre.z, c.z);
    EXPECT_NEAR(b.m_sphereRadius, r, r * kSqrtSlack);
    EXPECT_FLOAT_EQ(b.m_boxExtent.x, e.x);
    EXPECT_FLOAT_EQ(b.m_boxExtent.y, e.y);
    EXPECT_FLOAT_EQ(b.m_boxExtent.z, e.z);
}

// Side planes 1 to 4 far away on every side, so only plane 5 decides.
void FarSides (Plane planes[5]) {
    planes[0] = { 0, 1, 0, -100 };
    planes[1] = { 0, 0, 1, -100 };
    planes[2] = { 0, -1, 0, -100 };
    planes[3] = { 0, 0, -1, -100 };
}

TEST(GrBound, FromBoxCentreExtentAndHalfDiagonal) {
    GrBound b;
    GrBoundFromBox(&b, { 0, 0, 0 }, { 2, 2, 2 });
    ExpectBound(b, { 1, 1, 1 }, sqrtf(3.0f), { 1, 1, 1 });
}

TEST(GrBound, FromPointsTakesFarthestPointNotDiagonal) {
    struct Rec {
        Vec3  p;
        float pad;
    };
    const Rec two[] = { { { 0, 0, 0 }, 9 }, { { 2, 0, 0 }, 9 } };
    GrBound   b;
    GrBoundFromPoints(&b, 2, two, sizeof(Rec));
    ExpectBound(b, { 1, 0, 0 }, 1.0f, { 1, 0, 0 });

    // A box corner no point fills: the radius reaches the farthest point only.
    const Rec tri[] = { { { 0, 0, 0 }, 0 }, { { 4, 0, 0 }, 0 }, { { 2, 2, 0 }, 0 } };
    GrBoundFromPoints(&b, 3, tri, sizeof(Rec));
    ExpectBound(b, { 2, 1, 0 }, sqrtf(5.0f), { 2, 1, 0 });

    GrBoundFromPoints(&b, 0, nullptr, 12);
    ExpectBound(b, { 0, 0, 0 }, 0.0f, { 0, 0, 0 });
}

// A coordinate that is not a number is passed over wherever it stands, the
// first point's included, as fminf and fmaxf pass it over.
TEST(GrBound, FromPointsPassesOverNotANumber) {
    const float nan = NAN;
    struct Case {
        const char * what;
        Vec3         p[3];
    };
    const Case cases[] = {
        { "first x", { { nan, 0, 0 }, { 0, 0, 0 }, { 4, 2, 0 } } },
        { "middle y", { { 0, 0, 0 }, { 1, nan, 0 }, { 4, 2, 0 } } },
        { "last z", { { 0, 0, 0 }, { 4, 2, 0 }, { 2, 1, nan } } },
    };
    for (const Case & c : cases) {
        GrBound b;
        GrBoundFromPoints(&b, 3, c.p, sizeof(Vec3));
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(b.centre.x, 2);
        EXPECT_FLOAT_EQ(b.centre.y, 1);
        EXPECT_FLOAT_EQ(b.centre.z, 0);
        EXPECT_FLOAT_EQ(b.m_boxExtent.x, 2);
        EXPECT_FLOAT_EQ(b.m_boxExtent.y, 1);
        EXPECT_FLOAT_EQ(b.m_boxExtent.z, 0);
    }
    // A column of nothing else has no extent to give.
    const Vec3 column[2] = { { nan, 0, 0 }, { nan, 2, 0 } };
    GrBound    b;
    GrBoundFromPoints(&b, 2, column, sizeof(Vec3));
    EXPECT_TRUE(isnan(b.centre.x));
    EXPECT_FLOAT_EQ(b.centre.y, 1);
    EXPECT_FLOAT_EQ(b.m_boxExtent.y, 1);
}

TEST(GrBound, FromSpheresBoxOfSphereBoxes) {
    const GrSphere s[] = { { 0, 0, 0, 1 }, { 4, 0, 0, 1 } };
    GrBound        b;
    GrBoundFromSpheres(&b, 2, s);
    ExpectBound(b, { 2, 0, 0 }, sqrtf(11.0f), { 3, 1, 1 });

    const GrSphere bad[] = { { 0, 0, 0, 1 }, { NAN, 0, 0, 1 } };
    GrBoundFromSpheres(&b, 2, bad);
    ExpectBound(b, { 0, 0, 0 }, 0.0f, { 0, 0, 0 });
    const GrSphere inf[] = { { INFINITY, 0, 0, 1 } };
    GrBoundFromSpheres(&b, 1, inf);
    ExpectBound(b, { 0, 0, 0 }, 0.0f, { 0, 0, 0 });

    EXPECT_ASSERTION(GrBoundFromSpheres(&b, 0, s), "count");
}

TEST(GrBound, RayDistanceCases) {
    struct Case {
        Vec3  centre;
        float r;
        float expect;
    } cases[] = {
        { { 0, 0, 10 }, 2, 8.0f },                // straight ahead
        { { 1, 0, 10 }, 2, 10.0f - sqrtf(3.0f) }, // off the axis
        { { 0, 0, 1 }, 5, 0.0f },                 // origin inside
        { { 3, 0, 10 }, 2, INFINITY },            // line misses
        { { 0, 0, -5 }, 1, INFINITY },            // behind, measured from the origin
        { { 0, 0, -5 }, 6, 0.0f },                // behind but reaching the origin
    };
    for (const Case & c : cases) {
        GrBound     b = { c.centre, c.r, { 0, 0, 0 } };
        const float d = GrBoundRayDistance(&b, { 0, 0, 0 }, { 0, 0, 1 });
        if (isinf(c.expect))
            EXPECT_TRUE(isinf(d)) << c.centre.x << " " << c.centre.z;
        else
            EXPECT_NEAR(d, c.expect, 0.05f) << c.centre.x << " " << c.centre.z;
    }
}

TEST(GrBound, ConeAndBoxOverlap) {
    struct Case {
        Vec3  centre;
        float r, spread;
        u32   expect;
    } cases[] = {
        { { 0, 3, 10 }, 1, 0.0f, 0 },    // the ray passes 3 away
        { { 0, 3, 10 }, 1, 0.25f, 1 },   // the cone has grown to 2.5 there
        { { 0, 3, 10 }, 1, 0.15f, 0 },   // only to 1.5
        { { 0, 0, -3 }, 1, 1.0f, 0 },    // behind the apex the cone has no width
        { { 0, 0.5f, -0.5f }, 1, 0, 1 }, // behind but touching the apex
    };
    for (const Case & c : cases) {
        GrBound b = { c.centre, c.r, { 0, 0, 0 } };
        EXPECT_EQ(GrBoundIntersectsCone(&b, { 0, 0, 0 }, { 0, 0, 1 }, c.spread), c.expect) << c.spread;
    }

    GrBound b;
    GrBoundFromBox(&b, { 0, 0, 0 }, { 2, 2, 2 });
    EXPECT_EQ(GrBoundIntersectsBox(&b, { 1, 1, 1 }, { 3, 3, 3 }), 1u);
    EXPECT_EQ(GrBoundIntersectsBox(&b, { 2, 0, 0 }, { 3, 2, 2 }), 0u); // faces touch: no volume
    EXPECT_EQ(GrBoundIntersectsBox(&b, { 0, 0, 3 }, { 2, 2, 4 }), 0u);
}

TEST(GrBound, FrustumPlaneFiveSphereThenBox) {
    GrBound box;
    GrBoundFromBox(&box, { 0, 0, 0 }, { 2, 2, 2 });
    const float R = box.m_sphereRadius;
    Plane       planes[5];
    FarSides(planes);
    float fade = -1;

    // d5 = R exactly: the sphere test passes, the nearest corner is R - 1 out.
    planes[4] = { 1, 0, 0, R - 1.0f };
    EXPECT_EQ(GrBoundCullFrustum(&box, planes, 10.0f, 0, nullptr, &fade), 0u);

    // Smallest extent equal to the radius: never marked for the box test.
    GrBound ball = { { 0, 0, 0 }, 1, { 1, 1, 1 } };
    planes[4]    = { 1, 0, 0, 1 };
    EXPECT_EQ(GrBoundCullFrustum(&ball, planes, 10.0f, 0, nullptr, &fade), 1u);
    EXPECT_FLOAT_EQ(fade, 1.0f);
    planes[4] = { 1, 0, 0, 1.001f };
    EXPECT_EQ(GrBoundCullFrustum(&ball, planes, 10.0f, 0, nullptr, &fade), 0u);
    EXPECT_FLOAT_EQ(fade, 0.0f);

    // At the far end of the fade range, and just beyond it.
    planes[4] = { 1, 0, 0, 1.0f - 10.0f };
    EXPECT_EQ(GrBoundCullFrustum(&ball, planes, 10.0f, 0, nullptr, &fade), 1u);
    EXPECT_FLOAT_EQ(fade, 1.0f / 1024.0f);
    planes[4] = { 1, 0, 0, -11.01f };
    EXPECT_EQ(GrBoundCullFrustum(&ball, planes, 10.0f, 0, nullptr, &fade), 0u);
}

TEST(GrBound, FrustumSidePairsAndOccluders) {
    GrBound ball = { { 0, 0, 0 }, 1, { 0.5f, 0.5f, 0.5f } };
    Plane   planes[5];
    FarSides(planes);
    planes[4] = { 0, 0, 1, -50 };
    float fade;
    struct Case {
        int   plane;
        Plane p;
        u32   expect;
    } cases[] = {
        { 0, { 0, 1, 0, 1.5f }, 0 },  // plane 1: sphere out
        { 0, { 0, 1, 0, 0.9f }, 0 },  // touching and marked: box corner 0.4 out
        { 0, { 0, 1, 0, 0.4f }, 1 },  // touching, not beyond the thinnest half
        { 2, { 0, -1, 0, 1.5f }, 0 }, // plane 3 tested behind a plane 1 far away
        { 2, { 0, -1, 0, 0.8f }, 0 }, // marked, box corner outside (0.8 - 0.5 > 0)
        { 3, { 0, 0, -1, 0.3f }, 1 }, // 0.3 within the thinnest half: no box test
    };
    for (const Case & c : cases) {
        Plane p[5];
        for (int i = 0; i < 5; ++i)
            p[i] = planes[i];
        p[c.plane] = c.p;
        EXPECT_EQ(GrBoundCullFrustum(&ball, p, 100.0f, 0, nullptr, &fade), c.expect) << c.plane << " " << c.p.d;
    }

    // An occluder region that holds the whole sphere hides it; one it only
    // pokes out of does not.
    Plane occ[2][5] = {
        { { 1, 0, 0, -5 }, { -1, 0, 0, -5 }, { 0, 1, 0, -5 }, { 0, -1, 0, -5 }, { 0, 0, 1, -5 } },
        { { 1, 0, 0, -0.5f }, { -1, 0, 0, -5 }, { 0, 1, 0, -5 }, { 0, -1, 0, -5 }, { 0, 0, 1, -5 } },
    };
    EXPECT_EQ(GrBoundCullFrustum(&ball, planes, 100.0f, 1, occ + 1, &fade), 1u);
    EXPECT_EQ(GrBoundCullFrustum(&ball, planes, 100.0f, 2, occ, &fade), 0u);

    GrBound wrong = { { 0, 0, 0 }, 1, { 2, 2, 2 } };
    EXPECT_ASSERTION(GrBoundCullFrustum(&wrong, planes, 100.0f, 0, nullptr, &fade), "minBoxDist <= m_sphereRadius");
}

// The cases culling leans on, one row each: two builds, then the far plane
// at and just past the radius, and the far end of the fade range.
TEST(GrBound, KeyCasesTable) {
    struct PointRec {
        Vec3 p;
    };
    const PointRec pair[] = { { { 0, 0, 0 } }, { { 2, 0, 0 } } };
    GrBound        box, points;
    GrBoundFromBox(&box, { 0, 0, 0 }, { 2, 2, 2 });
    GrBoundFromPoints(&points, 2, pair, sizeof(PointRec));
    struct BuildCase {
        const char *    what;
        const GrBound * bound;
        Vec3            centre;
        float           radius; // exact; the table root reads a little off
        Vec3            extent;
    };
    const BuildCase builds[] = {
        { "box (0,0,0)-(2,2,2)", &box, { 1, 1, 1 }, sqrtf(3.0f), { 1, 1, 1 } },
        { "points (0,0,0), (2,0,0)", &points, { 1, 0, 0 }, 1.0f, { 1, 0, 0 } },
    };
    for (const BuildCase & c : builds) {
        SCOPED_TRACE(c.what);
        ExpectBound(*c.bound, c.centre, c.radius, c.extent);
    }

    // A bound whose thinnest half equals its radius is never marked for the
    // box test: it shows what the sphere test alone decides.
    const GrBound ball  = { { 0, 0, 0 }, 1, { 1, 1, 1 } };
    const float   range = 10.0f;
    struct CullCase {
        const char *    what;
        const GrBound * bound;
        float           d5;   // wanted distance of the centre beyond plane 5, less the radius
        u32             expect;
        float           fade; // when visible
    };
    const CullCase culls[] = {
        { "box at d5 = R: the box test culls", &box, 0.0f, 0, 0 },
        { "ball at d5 = R: the sphere test passes", &ball, 0.0f, 1, 1.0f },
        { "box at d5 = R + 0.001", &box, 0.001f, 0, 0 },
        { "ball at d5 = R + 0.001", &ball, 0.001f, 0, 0 },
        { "box at d5 = R - r", &box, -range, 1, 1.0f / 1024.0f },
        { "ball at d5 = R - r", &ball, -range, 1, 1.0f / 1024.0f },
        { "ball halfway into the range", &ball, -range / 2, 1, 0.5f * 1023.0f / 1024.0f + 1.0f / 1024.0f },
    };
    for (const CullCase & c : culls) {
        SCOPED_TRACE(c.what);
        const GrBound & b = *c.bound;
        Plane           planes[5];
        FarSides(planes);
        // Normal +x: d5 = centre.x + d.
        planes[4]  = { 1, 0, 0, b.m_sphereRadius + c.d5 - b.centre.x };
        float fade = -1;
        EXPECT_EQ(GrBoundCullFrustum(&b, planes, range, 0, nullptr, &fade), c.expect);
        EXPECT_NEAR(fade, c.expect ? c.fade : 0.0f, 1e-5);
    }
}

} // namespace GrBoundTest
