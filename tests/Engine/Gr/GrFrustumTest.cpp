// GrFrustumTest: the camera's frustum object: when it is rebuilt or reused, its planes and points, cull planes and the transform upcalls by id.
#include "Engine/Gr/GrTrans.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrId.h"
#include "GrTestBackend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace GrFrustumTest {

struct Vec3d {
    double x, y, z;
};

Vec3d ToD (const Vec3 & v) {
    return { v.x, v.y, v.z };
}
Vec3d SubD (const Vec3d & a, const Vec3d & b) {
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
Vec3d CrossD (const Vec3d & a, const Vec3d & b) {
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
double DotD (const Vec3d & a, const Vec3d & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3d UnitD (const Vec3d & v) {
    const double len = sqrt(DotD(v, v));
    return { v.x / len, v.y / len, v.z / len };
}

// The plane with normal (c - a) x (b - a) through b, worked out in double.
Plane RefPlane (const Vec3 & a, const Vec3 & b, const Vec3 & c) {
    const Vec3d n = UnitD(CrossD(SubD(ToD(c), ToD(a)), SubD(ToD(b), ToD(a))));
    return { (float)n.x, (float)n.y, (float)n.z, (float)-DotD(n, ToD(b)) };
}

// The fast reciprocal square root leaves normals good to about 0.2 %.
void ExpectPlane (const Plane & got, const Plane & expect, double distScale, const char * what) {
    EXPECT_NEAR(got.nx, expect.nx, 0.004) << what;
    EXPECT_NEAR(got.ny, expect.ny, 0.004) << what;
    EXPECT_NEAR(got.nz, expect.nz, 0.004) << what;
    EXPECT_NEAR(got.d, expect.d, 0.004 * distScale + 1e-4) << what;
}

double SideOf (const Plane & p, const Vec3 & v) {
    return p.nx * v.x + p.ny * v.y + p.nz * v.z + p.d;
}

void ResetTransforms () {
    for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
        GrTransformSetIdentity(t);
}

// The frustum needs a device: one on the recording back-end. Closing the
// last device lets go of every frustum, as in the game.
class GrFrustumFixture : public ::testing::Test {
protected:
    void SetUp () override {
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        ResetTransforms();
    }
    void TearDown () override {
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        ResetTransforms();
    }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

u32 IdOf (CGrFrustum * frustum) {
    u32          id, cullCount;
    const Plane *planes, *cull;
    float        depth;
    GrFrustumGetInfo(frustum, &id, &planes, &depth, &cullCount, &cull);
    return id;
}

} // namespace GrFrustumTest

using namespace GrFrustumTest;

TEST(GrFrustumNoDevice, BuildingNeedsADevice) {
    EXPECT_ASSERTION(GrFrustumGetCurrent(), "IGrDeviceGetCount()");
}

TEST_F(GrFrustumFixture, ReusedUntilTheProjectionOrViewChanges) {
    struct Case {
        const char * what;
        void (*change)();
        bool rebuilt;
    };
    const Case cases[] = {
        { "world translate",
          [] {
              GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 1, 2, 3 });
          },
          false },
        { "world push",
          [] {
              GrTransformPush(GR_TRANSFORM_WORLD);
              GrTransformPop(GR_TRANSFORM_WORLD, 1);
          },
          false },
        { "texture scale", [] { GrTransformScale(GR_TRANSFORM_TEXTURE0, 2.0f); }, false },
        { "world matrix set", [] { GrTransformSetMatrix(GR_TRANSFORM_WORLD, GrTransformGetMatrix(GR_TRANSFORM_VIEW)); },
          false },
        { "projection push", [] { GrTransformPush(GR_TRANSFORM_PROJECTION); }, true },
        { "projection pop", [] { GrTransformPop(GR_TRANSFORM_PROJECTION, 1); }, true },
        { "view push", [] { GrTransformPush(GR_TRANSFORM_VIEW); }, true },
        { "view pop", [] { GrTransformPop(GR_TRANSFORM_VIEW, 1); }, true },
        { "view translate",
          [] {
              GrTransformTranslate(GR_TRANSFORM_VIEW, Vec3 { 0, 0, -5 });
          },
          true },
        { "view reset", [] { GrTransformSetIdentity(GR_TRANSFORM_VIEW); }, true },
        { "projection", [] { GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 1.5f, 0); }, true },
    };
    for (const Case & c : cases) {
        // A model holding the frustum keeps it alive, so a rebuilt one is another object.
        CGrFrustum * before = GrFrustumGetCurrent();
        GrFrustumAddRef(before);
        EXPECT_EQ(GrFrustumGetCurrent(), before) << c.what;
        c.change();
        CGrFrustum * after = GrFrustumGetCurrent();
        if (c.rebuilt) {
            EXPECT_NE(after, before) << c.what;
            EXPECT_NE(IdOf(after), IdOf(before)) << c.what;
        }
        else {
            EXPECT_EQ(after, before) << c.what;
        }
        GrFrustumRelease(before);
    }
}

TEST_F(GrFrustumFixture, TheLastReleaseFreesTheIdAndParksTheObject) {
    CGrFrustum * frustum = GrFrustumGetCurrent();
    const u32    id      = IdOf(frustum);
    EXPECT_TRUE(IdMgrIsValid(GrIdGetMgr(DDI_ID_TRANSFORM_STATE), id));
    EXPECT_EQ((void *)GrIdDeref(DDI_ID_TRANSFORM_STATE, id), (void *)frustum);
    GrFrustumAddRef(frustum);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW); // the cache lets go
    EXPECT_TRUE(IdMgrIsValid(GrIdGetMgr(DDI_ID_TRANSFORM_STATE), id));
    GrFrustumRelease(frustum); // and so does the model
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_TRANSFORM_STATE), id));

    // The next camera reuses the object under a live id.
    CGrFrustum * next = GrFrustumGetCurrent();
    EXPECT_EQ(next, frustum);
    EXPECT_TRUE(IdMgrIsValid(GrIdGetMgr(DDI_ID_TRANSFORM_STATE), IdOf(next)));
    EXPECT_EQ((void *)GrIdDeref(DDI_ID_TRANSFORM_STATE, IdOf(next)), (void *)next);

    GrTransformFreeSpares();
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_TRANSFORM_STATE), IdOf(next)));
}

TEST_F(GrFrustumFixture, PerspectivePlanesAndPoints) {
    const float farDist = 400.0f;
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, farDist, 1.5f, GR_PERSPECTIVE_HORIZONTAL);
    const Vec3 eye = { 5, 1, -2 };
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, Vec3 { 5, 1, 10 }, Vec3 { 0, 1, 0 });
    const double halfW = farDist * tan(0.6), halfH = halfW / 1.5;

    const Plane * planes;
    const Vec3 *  points;
    GrFrustumGetPlanes(GrFrustumGetCurrent(), &planes, &points);
    // Looking along +z from the eye: x right, y up.
    const Vec3 expect[5] = {
        eye,
        { (float)(eye.x - halfW), (float)(eye.y - halfH), eye.z + farDist },
        { (float)(eye.x + halfW), (float)(eye.y - halfH), eye.z + farDist },
        { (float)(eye.x + halfW), (float)(eye.y + halfH), eye.z + farDist },
        { (float)(eye.x - halfW), (float)(eye.y + halfH), eye.z + farDist },
    };
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_NEAR(points[i].x, expect[i].x, 0.05) << "point " << i;
        EXPECT_NEAR(points[i].y, expect[i].y, 0.05) << "point " << i;
        EXPECT_NEAR(points[i].z, expect[i].z, 0.05) << "point " << i;
    }
    const Vec3 * e = expect;
    ExpectPlane(planes[0], RefPlane(e[4], e[1], e[0]), farDist, "left");
    ExpectPlane(planes[1], RefPlane(e[1], e[2], e[0]), farDist, "bottom");
    ExpectPlane(planes[2], RefPlane(e[2], e[3], e[0]), farDist, "right");
    ExpectPlane(planes[3], RefPlane(e[3], e[4], e[0]), farDist, "top");
    ExpectPlane(planes[4], RefPlane(e[2], e[1], e[3]), farDist, "far");
    // A point inside lies on one side of every plane.
    const Vec3 inside = { eye.x + 3, eye.y - 2, eye.z + 50 };
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_LT(SideOf(planes[i], inside), 0) << "plane " << i;

    u32           id, cullCount;
    const Plane * cull;
    const Plane * samePlanes;
    float         depth;
    GrFrustumGetInfo(GrFrustumGetCurrent(), &id, &samePlanes, &depth, &cullCount, &cull);
    EXPECT_EQ(samePlanes, planes);
    EXPECT_NEAR(depth, farDist - farDist / 1024, 0.01);
    EXPECT_EQ(cullCount, 0u);
    EXPECT_EQ(GrFrustumGetView(GrFrustumGetCurrent())->m[2][3], GrTransformGetMatrix(GR_TRANSFORM_VIEW)->m[2][3]);
}

TEST_F(GrFrustumFixture, OrthographicSidesAreParallel) {
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect { -20, -10, 20, 10 }, 300.0f);
    const Plane * planes;
    const Vec3 *  points;
    GrFrustumGetPlanes(GrFrustumGetCurrent(), &planes, &points);
    const Vec3 farCorners[4] = { { -20, -10, 300 }, { 20, -10, 300 }, { 20, 10, 300 }, { -20, 10, 300 } };
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[1 + i].x, farCorners[i].x, 1e-3);
        EXPECT_NEAR(points[1 + i].y, farCorners[i].y, 1e-3);
        EXPECT_NEAR(points[1 + i].z, farCorners[i].z, 1e-3);
    }
    // Left, bottom, right, top: x = -20, y = -10, x = 20, y = 10, whatever the depth.
    const Plane sides[4] = { { -1, 0, 0, -20 }, { 0, -1, 0, -10 }, { 1, 0, 0, -20 }, { 0, 1, 0, -10 } };
    for (unsigned i = 0; i < 4; ++i)
        ExpectPlane(planes[i], sides[i], 20, "side");
    // The far plane from (corner 3, corner 4, corner 1): normal (p2 - p1) x (p0 - p1).
    const Vec3 &p0 = farCorners[2], &p1 = farCorners[3], &p2 = farCorners[0];
    const Vec3d n        = UnitD(CrossD(SubD(ToD(p2), ToD(p1)), SubD(ToD(p0), ToD(p1))));
    const Plane farPlane = { (float)n.x, (float)n.y, (float)n.z, (float)-DotD(n, ToD(p0)) };
    ExpectPlane(planes[4], farPlane, 300, "far");
}

TEST_F(GrFrustumFixture, CullPlanesFaceTheEyeWhateverTheWinding) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1000.0f, 1.5f, GR_PERSPECTIVE_DIAGONAL);
    const Vec3 eye = { 0, 2, 0 };
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, Vec3 { 0, 2, 10 }, Vec3 { 0, 1, 0 });
    // Two portals ahead: one square, one tilted.
    const Vec3 quads[8] = {
        { -1, 1, 10 }, { 1, 1, 10 }, { 1, 3, 10 }, { -1, 3, 10 },
        { 2, 0, 20 },  { 6, 0, 22 }, { 6, 4, 22 }, { 2, 4, 20 },
    };
    Vec3 reversed[8];
    for (unsigned q = 0; q < 2; ++q) {
        for (unsigned i = 0; i < 4; ++i)
            reversed[4 * q + i] = quads[4 * q + 3 - i];
    }

    GrViewSetCullPoints(2, quads);
    u32           id, count;
    const Plane * planes;
    const Plane * cull;
    float         depth;
    GrFrustumGetInfo(GrFrustumGetCurrent(), &id, &planes, &depth, &count, &cull);
    ASSERT_EQ(count, 10u);
    Plane forward[10];
    for (unsigned i = 0; i < 10; ++i)
        forward[i] = cull[i];

    GrViewSetCullPoints(2, reversed);
    GrFrustumGetInfo(GrFrustumGetCurrent(), &id, &planes, &depth, &count, &cull);
    ASSERT_EQ(count, 10u);
    for (unsigned q = 0; q < 2; ++q) {
        const Plane * a = forward + 5 * q;
        const Plane * b = cull + 5 * q;
        // The quad's own plane faces the eye in both windings.
        ExpectPlane(b[0], a[0], 20, "quad plane");
        EXPECT_GT(SideOf(a[0], eye), 0);
        // Each side plane passes through the eye and two corners; the
        // reversed outline yields the same set in another order.
        for (unsigned s = 1; s < 5; ++s) {
            EXPECT_NEAR(SideOf(a[s], eye), 0, 1e-3);
            const Vec3 & corner = quads[4 * q + (s - 1)];
            EXPECT_NEAR(SideOf(a[s], corner), 0, 0.05);
            bool matched = false;
            for (unsigned t = 1; t < 5; ++t) {
                if (fabs(a[s].nx - b[t].nx) < 0.01 && fabs(a[s].ny - b[t].ny) < 0.01 &&
                    fabs(a[s].nz - b[t].nz) < 0.01 && fabs(a[s].d - b[t].d) < 0.05)
                    matched = true;
            }
            EXPECT_TRUE(matched) << "quad " << q << " side " << s;
        }
        // The side planes face the quad's middle the same way as its own plane faces the eye.
        const Vec3 * quad = quads + 4 * q;
        const Vec3   mid  = { (quad[0].x + quad[2].x) / 2, (quad[0].y + quad[2].y) / 2, (quad[0].z + quad[2].z) / 2 };
        const double sign = SideOf(a[1], mid) > 0 ? 1 : -1;
        for (unsigned s = 1; s < 5; ++s)
            EXPECT_GT(sign * SideOf(a[s], mid), 0) << "quad " << q << " side " << s;
    }

    // One quad later: five planes, the array reused.
    GrViewSetCullPoints(1, quads);
    GrFrustumGetInfo(GrFrustumGetCurrent(), &id, &planes, &depth, &count, &cull);
    EXPECT_EQ(count, 5u);
}

TEST_F(GrFrustumFixture, CullPlanesAreDroppedWithTheirFrustum) {
    const Vec3 quad[4] = { { -1, -1, 10 }, { 1, -1, 10 }, { 1, 1, 10 }, { -1, 1, 10 } };
    GrViewSetCullPoints(1, quad);
    CGrFrustum * frustum = GrFrustumGetCurrent();
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    // The parked object comes back with no cull planes.
    EXPECT_EQ(GrFrustumGetCurrent(), frustum);
    u32           id, count;
    const Plane * planes;
    const Plane * cull;
    float         depth;
    GrFrustumGetInfo(frustum, &id, &planes, &depth, &count, &cull);
    EXPECT_EQ(count, 0u);
}

TEST_F(GrFrustumFixture, TransformUpcallByFrustumId) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 512.0f, 1.5f, GR_PERSPECTIVE_VERTICAL);
    const Vec3 eye = { 3, 4, 5 };
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, Vec3 { 0, 4, 5 }, Vec3 { 0, 1, 0 });
    float expectView[16], expectProjection[16];
    GrTransformGetViewProjection4x4(expectView, expectProjection);
    // A model holds the first frustum while the projection moves on.
    CGrFrustum * first = GrFrustumGetCurrent();
    GrFrustumAddRef(first);
    const u32 firstId = IdOf(first);
    GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect { 0, 0, 1, 1 }, 1.0f);
    const u32 secondId = IdOf(GrFrustumGetCurrent());
    ASSERT_NE(secondId, firstId);

    float view[16], projection[16];
    Vec3  at;
    GrDdiGetTransform(firstId, view, projection, &at);
    EXPECT_NEAR(at.x, eye.x, 1e-5);
    EXPECT_NEAR(at.y, eye.y, 1e-5);
    EXPECT_NEAR(at.z, eye.z, 1e-5);
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(view[i], expectView[i]) << i;
        EXPECT_EQ(projection[i], expectProjection[i]) << i;
    }
    // w from the view depth: the perspective form.
    EXPECT_EQ(projection[11], 1.0f);
    EXPECT_EQ(projection[15], 0.0f);

    // The orthographic copy goes out in the affine form.
    GrDdiGetTransform(secondId, view, projection, &at);
    EXPECT_EQ(projection[0], 2.0f);
    EXPECT_EQ(projection[12], -1.0f);
    EXPECT_EQ(projection[11], 0.0f);
    EXPECT_EQ(projection[15], 1.0f);

    // Once released the id names nothing.
    GrFrustumRelease(first);
    GrTransformFreeSpares();
    EXPECT_ASSERTION(GrDdiGetTransform(firstId, view, projection, &at), "ptr");
}

TEST_F(GrFrustumFixture, ModelUpcallsCheckTheModelId) {
    const u32     index = 0;
    const float * out;
    EXPECT_ASSERTION(GrDdiGetModelTransforms(77, 1, &index, &out), "ptr");
    EXPECT_ASSERTION(GrDdiGetSubmodelMatrices(IdOf(GrFrustumGetCurrent()), 77, 0, &out), "ptr");
}

TEST_F(GrFrustumFixture, TheDevicesCopyIsDestroyedOnTheLastRelease) {
    CGrFrustum * frustum  = GrFrustumGetCurrent();
    const u32    id       = IdOf(frustum);
    const u32    deviceId = GrDeviceLookup(m_device)->m_id;
    // The back-end built its copy, as it reports through the upcall.
    GrIdSetDeviceBit(deviceId, DDI_ID_TRANSFORM_STATE, id);
    GrFrustumAddRef(frustum);
    GrTransformSetIdentity(GR_TRANSFORM_VIEW);
    m_backend.Clear();
    ASSERT_TRUE(GrDeviceFlush(m_device));
    EXPECT_EQ(m_backend.CountOf(DDI_CMD_DESTROY_OBJECT), 0u); // a model still holds it

    GrFrustumRelease(frustum);
    m_backend.Clear();
    ASSERT_TRUE(GrDeviceFlush(m_device));
    const DdiCommand * destroy = m_backend.Last(DDI_CMD_DESTROY_OBJECT);
    ASSERT_NE(destroy, nullptr);
    EXPECT_EQ(((const DdiCmdDestroyObject *)destroy)->kind, (u32)DDI_ID_TRANSFORM_STATE);
    EXPECT_EQ(((const DdiCmdDestroyObject *)destroy)->id, id);
}

TEST_F(GrFrustumFixture, BackEndsReachTheTransformsThroughTheUpcallTable) {
    ASSERT_NE(m_backend.upcalls, nullptr);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 300.0f, 1.5f, GR_PERSPECTIVE_DIAGONAL);
    const Vec3 eye = { -4, 0, 2 };
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, Vec3 { 0, 0, 2 }, Vec3 { 0, 1, 0 });
    const u32 id = IdOf(GrFrustumGetCurrent());

    typedef void (*GetTransform)(u32, float *, float *, Vec3 *);
    float view[16], projection[16], expectView[16], expectProjection[16];
    Vec3  at;
    ((GetTransform)m_backend.upcalls->entry[GR_UPCALL_GET_TRANSFORM])(id, view, projection, &at);
    GrTransformGetViewProjection4x4(expectView, expectProjection);
    EXPECT_EQ(memcmp(view, expectView, sizeof(view)), 0);
    EXPECT_EQ(memcmp(projection, expectProjection, sizeof(projection)), 0);
    EXPECT_NEAR(at.x, eye.x, 1e-5);
    EXPECT_NEAR(at.y, eye.y, 1e-5);
    EXPECT_NEAR(at.z, eye.z, 1e-5);

    typedef void (*GetModelTransforms)(u32, u32, const u32 *, const float **);
    const u32     index = 0;
    const float * out;
    EXPECT_ASSERTION(
        ((GetModelTransforms)m_backend.upcalls->entry[GR_UPCALL_GET_MODEL_TRANSFORMS])(99, 1, &index, &out), "ptr");
}

TEST_F(GrFrustumFixture, PerspectiveViewTakesTheSurfaceAspect) {
    struct Case {
        u32    width, height;
        double aspect;
    };
    // A surface that reports no size counts as square.
    const Case cases[] = { { 1600, 800, 2.0 }, { 1024, 768, 1024.0 / 768 }, { 0, 600, 1.0 }, { 800, 0, 1.0 } };
    ASSERT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
    for (const Case & c : cases) {
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, c.width);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, c.height);
        GrTransformSetIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformPerspectiveView(GR_TRANSFORM_PROJECTION, 1.0f, 100.0f, GR_PERSPECTIVE_VERTICAL);
        const GrMatrix * p = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
        // Half height far tan(0.5), half width that times the aspect.
        EXPECT_NEAR(1.0 / p->m[1][1], 100 * tan(0.5), 1e-3) << c.width << " x " << c.height;
        EXPECT_NEAR(p->m[1][1] / p->m[0][0], c.aspect, 1e-5) << c.width << " x " << c.height;
    }
}
