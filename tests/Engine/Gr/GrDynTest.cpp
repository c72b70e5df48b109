// GrDynTest: dynamic vertex sets locked, written and read back through the back-end upcalls, their bounds and groups, and models over them.
#include "Engine/Gr/GrDyn.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "GrTestBackend.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace GrDynTest {

// GR_FVF_POSITION | GR_FVF_DIFFUSE, laid out by hand.
struct DynColorVertex {
    float x, y, z;
    u32   color;
};
static_assert(sizeof(DynColorVertex) == 16, "three floats and a colour");

const GrFvf kDynColorFvf = GR_FVF_POSITION | GR_FVF_DIFFUSE;

// The upcalls as a back-end finds them in the table the device hands it.
typedef u32 (*DynValueProc)(u32);
typedef void (*DynDataProc)(u32, void *, GrFvf, u32, u16 *, u32, u32, const GrMatrix *, u32 *, u32);

DynValueProc DynValueUpcall (u32 slot) {
    return (DynValueProc)(void *)GrGetUpcallTable()->entry[slot];
}
DynDataProc DynDataUpcall () {
    return (DynDataProc)(void *)GrGetUpcallTable()->entry[GR_UPCALL_DYNASET_GET_DATA];
}

CGrDynGeometry * DynObject (HGrDynaset set) {
    return static_cast<CGrDynGeometry *>(HandleGetObject(set, GR_GEOSET_KEY));
}

u32 DynId (HGrDynaset set) {
    return DynObject(set)->m_id;
}

// Dynamic geometry of the base alone, for the group arrays.
class DynTestShape : public CGrDynBase {
public:
    explicit DynTestShape (u32 transformIndex) : CGrDynBase(transformIndex) {}
    DynTestShape (u32 groups, const u32 * counts, u32 valueCount, const u32 * values)
        : CGrDynBase(groups, counts, valueCount, values) {}
    u32 GetVertexCount () override { return 0; }
    u32 GetState () override { return GR_FVF_POSITION; }
};

// Sets are made on the interactive context; the upcall that outputs them
// needs a camera object, which needs a device (on the recording back-end).
class DynFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown () override {
        for (HGrDynaset set : m_sets)
            HandleClose(set);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }

    HGrDynaset Make (GrFvf fvf) {
        HGrDynaset set = GrDynasetCreate(fvf, 0);
        m_sets.push_back(set);
        return set;
    }

    u32 CameraId () {
        u32          id, cullCount;
        const Plane *planes, *cull;
        float        depth;
        GrFrustumGetInfo(GrFrustumGetCurrent(), &id, &planes, &depth, &cullCount, &cull);
        return id;
    }

    // Three coloured vertices and a reversed triangle.
    HGrDynaset MakeTriangle () {
        HGrDynaset       set = Make(kDynColorFvf);
        DynColorVertex * v   = (DynColorVertex *)GrDynasetLockVertices(set, 3);
        v[0]                 = { 0, 0, 0, 0xFF0000FF };
        v[1]                 = { 1, 0, 0, 0xFF00FF00 };
        v[2]                 = { 0, 1, 0, 0xFFFF0000 };
        GrDynasetUnlockVertices(set, Vec3 { 0, 0, 0 }, Vec3 { 1, 1, 0 });
        u16 * idx = GrDynasetLockIndices(set, 3);
        idx[0]    = 2;
        idx[1]    = 1;
        idx[2]    = 0;
        GrDynasetUnlockIndices(set);
        return set;
    }

    GrTestBackend::Backend  m_backend;
    HGrDevice               m_device = nullptr;
    std::vector<HGrDynaset> m_sets;
};

} // namespace GrDynTest

using namespace GrDynTest;

TEST_F(DynFixture, UpcallsHandOutWhatTheOwnerWrote) {
    HGrDynaset set = MakeTriangle();
    const u32  id  = DynId(set);
    EXPECT_EQ(DynValueUpcall(GR_UPCALL_DYNASET_GET_VALUE)(id), (u32)kDynColorFvf);
    EXPECT_EQ(DynValueUpcall(GR_UPCALL_DYNASET_GET_VALUE2)(id), 3u);
    EXPECT_EQ(DynValueUpcall(GR_UPCALL_DYNASET_GET_VALUE3)(id), 3u);

    // Room for one vertex and one index more than asked: they stay untouched.
    DynColorVertex vertices[4];
    u16            indices[4];
    memset(vertices, 0xCD, sizeof(vertices));
    memset(indices, 0xCD, sizeof(indices));
    u32            transformed = 7;
    GrMatrix       world;
    GrMatrixSetIdentity(&world);
    DynDataUpcall()(3, vertices, kDynColorFvf, 3, indices, id, CameraId(), &world, &transformed, 0);
    const DynColorVertex expect[3] = {
        { 0, 0, 0, 0xFF0000FF },
        { 1, 0, 0, 0xFF00FF00 },
        { 0, 1, 0, 0xFFFF0000 },
    };
    EXPECT_EQ(memcmp(vertices, expect, sizeof(expect)), 0);
    EXPECT_EQ(vertices[3].color, 0xCDCDCDCDu);
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 0);
    EXPECT_EQ(indices[3], 0xCDCD);
    // The owner's vertices are not final: the renderer still applies the world.
    EXPECT_EQ(transformed, 0u);
}

TEST_F(DynFixture, VertexBytesFollowTheFormat) {
    struct Case {
        GrFvf fvf;
        u32   size; // worked out from the field sizes
    };
    const Case cases[] = {
        { GR_FVF_POSITION, 12 },
        { GR_FVF_POSITION | GR_FVF_DIFFUSE, 16 },
        { GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE, 20 },
        { GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1), 32 },
        { GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT | GR_FVF_TEXCOORDS(2), 64 },
        { GR_FVF_POSITION | GR_FVF_TANGENT_FRAME | GR_FVF_TEXCOORDS(1), 32 },
        { GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(8), 80 },
    };
    const u32 camera = CameraId();
    for (const Case & c : cases) {
        SCOPED_TRACE(c.fvf);
        HGrDynaset set   = Make(c.fvf);
        const u32  count = 5;
        u8 *       bytes = (u8 *)GrDynasetLockVertices(set, count);
        for (u32 i = 0; i < count * c.size; ++i)
            bytes[i] = (u8)(i * 7 + 1);
        GrDynasetUnlockVertices(set, Vec3 { 0, 0, 0 }, Vec3 { 1, 1, 1 });

        std::vector<u8> out(count * c.size + 32, 0xEE);
        u32             transformed;
        GrDdiDynasetGetData(count, out.data(), c.fvf, 0, nullptr, DynId(set), camera, nullptr, &transformed, 0);
        for (u32 i = 0; i < count * c.size; ++i)
            ASSERT_EQ(out[i], (u8)(i * 7 + 1)) << "byte " << i;
        for (u32 i = count * c.size; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "byte " << i << " past the vertices";
    }
}

TEST_F(DynFixture, UnlockSetsTheBoundOrClearsItForAbsurdBoxes) {
    struct Case {
        const char * what;
        Vec3         lo, hi;
        bool         cleared;
        Vec3         centre, extent;
    };
    const Case cases[] = {
        { "box (0,0,0)-(2,2,2)", { 0, 0, 0 }, { 2, 2, 2 }, false, { 1, 1, 1 }, { 1, 1, 1 } },
        { "min x -2,000,000", { -2000000, 0, 0 }, { 2, 2, 2 }, true, {}, {} },
        { "min z just below the limit", { 0, 0, -1000001 }, { 2, 2, 2 }, true, {}, {} },
        { "max y just above the limit", { 0, 0, 0 }, { 2, 1000001, 2 }, true, {}, {} },
        { "exactly at the limit", { -1000000, 0, 0 }, { 1000000, 2, 2 }, false, { 0, 1, 1 }, { 1000000, 1, 1 } },
        { "a lost vertex (NaN)", { NAN, 0, 0 }, { 2, 2, 2 }, true, {}, {} },
    };
    HGrDynaset set = Make(kDynColorFvf);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        // A good bound first, so that clearing is seen to happen.
        GrDynasetLockVertices(set, 1);
        GrDynasetUnlockVertices(set, Vec3 { 4, 4, 4 }, Vec3 { 6, 6, 6 });
        GrDynasetLockVertices(set, 1);
        GrDynasetUnlockVertices(set, c.lo, c.hi);
        const GrBound & b = *DynObject(set)->GetBound();
        if (c.cleared) {
            const GrBound zero = {};
            EXPECT_EQ(memcmp(&b, &zero, sizeof(b)), 0);
            continue;
        }
        EXPECT_FLOAT_EQ(b.centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(b.centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(b.centre.z, c.centre.z);
        EXPECT_FLOAT_EQ(b.m_boxExtent.x, c.extent.x);
        EXPECT_FLOAT_EQ(b.m_boxExtent.y, c.extent.y);
        EXPECT_FLOAT_EQ(b.m_boxExtent.z, c.extent.z);
        const float r = sqrtf(c.extent.x * c.extent.x + c.extent.y * c.extent.y + c.extent.z * c.extent.z);
        EXPECT_NEAR(b.m_sphereRadius, r, r / 128); // the table square root
    }
}

TEST_F(DynFixture, ASecondLockBeforeTheUnlockIsFatal) {
    HGrDynaset set = Make(kDynColorFvf);
    EXPECT_ASSERTION_DEATH(
        {
            GrDynasetLockVertices(set, 3);
            GrDynasetLockVertices(set, 3);
        },
        "!m_verticesLocked");
    EXPECT_ASSERTION_DEATH(
        {
            GrDynasetLockIndices(set, 3);
            GrDynasetLockIndices(set, 3);
        },
        "!m_indicesLocked");
    // Unlocking what is not locked changes nothing before it fails.
    EXPECT_ASSERTION(GrDynasetUnlockVertices(set, Vec3 {}, Vec3 {}), "m_verticesLocked");
    EXPECT_ASSERTION(GrDynasetUnlockIndices(set), "m_indicesLocked");
    // Each kind of lock is its own: both may be held at once.
    GrDynasetLockVertices(set, 1);
    GrDynasetLockIndices(set, 1);
    GrDynasetUnlockIndices(set);
    GrDynasetUnlockVertices(set, Vec3 {}, Vec3 {});
}

TEST_F(DynFixture, OutputMustMatchTheSetAsTheBackEndSizedIt) {
    HGrDynaset     set    = MakeTriangle();
    const u32      id     = DynId(set);
    const u32      camera = CameraId();
    DynColorVertex vertices[8];
    u16            indices[8];
    u32            transformed;
    struct Case {
        u32          vertexCount;
        GrFvf        fvf;
        u32          indexCount;
        const char * text;
    };
    const Case cases[] = {
        { 2, kDynColorFvf, 3, "vertexCount == m_vertexCount" },
        { 4, kDynColorFvf, 3, "vertexCount == m_vertexCount" },
        { 3, GR_FVF_POSITION, 3, "vertexFvf == m_vertexFvf" },
        { 3, kDynColorFvf, 6, "indexCount == m_index.Count()" },
    };
    for (const Case & c : cases) {
        EXPECT_ASSERTION(GrDdiDynasetGetData(c.vertexCount, vertices, c.fvf, c.indexCount, indices, id, camera, nullptr,
                                             &transformed, 0),
                         c.text);
    }
    // A camera id that names nothing fails like any other id.
    EXPECT_ASSERTION(GrDdiDynasetGetData(3, vertices, kDynColorFvf, 3, indices, id, 0, nullptr, &transformed, 0),
                     "ptr");
}

TEST_F(DynFixture, IndicesNeverLockedOrFreedOutputNone) {
    HGrDynaset set = Make(kDynColorFvf);
    GrDynasetLockVertices(set, 3);
    GrDynasetUnlockVertices(set, Vec3 {}, Vec3 { 1, 1, 1 });
    const u32 id = DynId(set);
    EXPECT_EQ(GrDdiDynasetGetValue2(id), 0u);

    DynColorVertex vertices[3];
    u32            transformed;
    GrDdiDynasetGetData(3, vertices, kDynColorFvf, 0, nullptr, id, CameraId(), nullptr, &transformed, 0);

    const u16 quad[6] = { 0, 1, 2, 2, 1, 0 };
    GrDynasetSetIndices(set, 6, quad);
    EXPECT_EQ(GrDdiDynasetGetValue2(id), 6u);
    u16 out[6] = {};
    GrDdiDynasetGetData(3, vertices, kDynColorFvf, 6, out, id, CameraId(), nullptr, &transformed, 0);
    EXPECT_EQ(memcmp(out, quad, sizeof(quad)), 0);

    GrDynasetSetIndices(set, 0, nullptr);
    EXPECT_EQ(GrDdiDynasetGetValue2(id), 0u);
    GrDdiDynasetGetData(3, vertices, kDynColorFvf, 0, nullptr, id, CameraId(), nullptr, &transformed, 0);
}

TEST_F(DynFixture, RewritingAtOrBelowTheLargestSizeKeepsTheStorage) {
    HGrDynaset set     = Make(kDynColorFvf);
    void *     large   = GrDynasetLockVertices(set, 100);
    GrDynasetUnlockVertices(set, Vec3 {}, Vec3 {});
    u16 *      indices = GrDynasetLockIndices(set, 300);
    GrDynasetUnlockIndices(set);
    for (u32 count : { 10u, 100u, 1u, 64u }) {
        SCOPED_TRACE(count);
        EXPECT_EQ(GrDynasetLockVertices(set, count), large);
        GrDynasetUnlockVertices(set, Vec3 {}, Vec3 {});
        EXPECT_EQ(GrDdiDynasetGetValue3(DynId(set)), count);
        EXPECT_EQ(GrDynasetLockIndices(set, count * 3), indices);
        GrDynasetUnlockIndices(set);
        EXPECT_EQ(GrDdiDynasetGetValue2(DynId(set)), count * 3);
    }
}

TEST_F(DynFixture, HandlesOfOtherObjectsAreRefused) {
    const Vec3 v[3]   = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    const u16  idx[3] = { 0, 1, 2 };
    HGrGeoset  geoset = GrGeosetCreate(3, GR_FVF_POSITION, v, 3, idx, 0);
    // A geometry set shares the key but not the kind.
    EXPECT_ASSERTION(GrDynasetLockVertices(geoset, 3), "ptr->m_type == type");
    EXPECT_ASSERTION(GrDynasetSetIndices(geoset, 3, idx), "ptr->m_type == type");
    HandleClose(geoset);
    EXPECT_ASSERTION(GrDynasetLockIndices(nullptr, 3), "ptr");

    // An id given back with its set no longer resolves.
    HGrDynaset set = GrDynasetCreate(kDynColorFvf, 0);
    const u32  id  = DynId(set);
    EXPECT_EQ(GrDdiDynasetGetValue(id), (u32)kDynColorFvf);
    HandleClose(set);
    EXPECT_ASSERTION(GrDdiDynasetGetValue(id), "ptr");
}

TEST_F(DynFixture, ModelsTakeSetsAsDynamicGeometry) {
    HGrTexture     texture  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 0, 0);
    const i32      op[1]    = { 0 };
    HGrMaterial    material = GrMaterialCreate(1, &texture, op, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(texture);
    HGrDynaset     set      = GrDynasetCreate(kDynColorFvf, 0);
    GrDynasetLockVertices(set, 3);
    GrDynasetUnlockVertices(set, Vec3 { 0, 0, 0 }, Vec3 { 2, 4, 6 });
    CGrDynGeometry * object = DynObject(set);
    const u32        id     = object->m_id;

    const HGrGeometry geometry[1] = { set };
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    HGrModel   model = GrModelCreate(1, geometry, &material, nullptr, nullptr);
    CGrModel * ptr   = IGrModelFromHandle(model);
    GrMaterialClose(material);
    // The model holds its own reference: the owner may close its handle.
    HandleClose(set);
    EXPECT_EQ(IGrModelGetSubmodelGeometry(ptr, 0), object);
    EXPECT_EQ(ptr->m_submodel[0].dynamicId, id);
    EXPECT_EQ(GrDdiDynasetGetValue3(id), 3u);

    // The model's sphere is the set's bound, which unlocking set.
    u32              count;
    const GrSphere * spheres = IGrModelGetBoundSpheres(ptr, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(spheres[0].x, 1.0f);
    EXPECT_FLOAT_EQ(spheres[0].y, 2.0f);
    EXPECT_FLOAT_EQ(spheres[0].z, 3.0f);
    EXPECT_NEAR(spheres[0].r, sqrtf(14.0f), sqrtf(14.0f) / 128);

    GrModelClose(model);
    EXPECT_ASSERTION(GrDdiDynasetGetValue(id), "ptr");
}

TEST(DynGroups, ArraysAndLimitsFromTheGroups) {
    struct Case {
        const char *     what;
        u32              groups;
        std::vector<u32> counts; // empty: none given
        std::vector<u32> values; // empty: none given
        std::vector<u32> influences;
        u32              groupCount;
        u32              limit;
    };
    const Case cases[] = {
        { "nothing given", 0, {}, {}, { 1, 0 }, 1, 1 },
        { "counts and values", 2, { 2, 1 }, { 3, 5, 7 }, { 2, 3, 5, 1, 7 }, 2, 8 },
        { "fewer values than groups", 3, {}, { 4 }, { 1, 4, 1, 0, 1, 0 }, 3, 5 },
        { "more values than groups", 1, {}, { 1, 9, 2 }, { 1, 1 }, 1, 10 },
        { "counts past the values", 2, { 1, 3 }, { 6, 2 }, { 1, 6, 3, 2, 0, 0 }, 2, 7 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        DynTestShape * shape = new DynTestShape(c.groups, c.counts.empty() ? nullptr : c.counts.data(),
                                                (u32)c.values.size(), c.values.empty() ? nullptr : c.values.data());
        EXPECT_EQ(shape->GetGroupCount(), c.groupCount);
        EXPECT_EQ(shape->GetTransformCount(), c.limit);
        EXPECT_EQ(std::vector<u32>(shape->GetGroupInfluences(), shape->GetGroupInfluences() + c.influences.size()),
                  c.influences);
        const u32 *counts, *values;
        GrDynGeometryGetGroupArrays(shape, &counts, &values);
        for (u32 g = 0; g < c.groupCount; ++g)
            EXPECT_EQ(counts[g], c.counts.empty() ? 1u : c.counts[g]);
        const u32 valueEntries = c.groupCount > c.values.size() ? c.groupCount : (u32)c.values.size();
        for (u32 i = 0; i < valueEntries; ++i)
            EXPECT_EQ(values[i], i < c.values.size() ? c.values[i] : 0u);
        EXPECT_EQ(shape->GetIndexCount(), 0u);
        EXPECT_EQ(shape->GetKindValue(), 0u);
        delete shape;
    }

    DynTestShape one(5);
    EXPECT_EQ(one.GetGroupCount(), 1u);
    EXPECT_EQ(one.GetTransformCount(), 6u);
    EXPECT_EQ(one.GetGroupInfluences()[0], 1u);
    EXPECT_EQ(one.GetGroupInfluences()[1], 5u);
    const GrBound zero = {};
    EXPECT_EQ(memcmp(one.GetBound(), &zero, sizeof(zero)), 0);
}

TEST(DynGroups, EveryGroupGetsTheBoundAndNoneMayBeEmpty) {
    const u32    counts[3] = { 1, 2, 1 };
    DynTestShape shape(3, counts, 0, nullptr);
    GrDynGeometrySetBoundFromBox(&shape, Vec3 { -1, -1, -1 }, Vec3 { 3, 1, 1 });
    GrBound out[4];
    memset(out, 0xAB, sizeof(out));
    GrDynGeometryGetGroupBounds(&shape, out);
    for (u32 g = 0; g < 3; ++g) {
        EXPECT_EQ(out[g].centre.x, 1.0f) << g;
        EXPECT_EQ(out[g].m_boxExtent.x, 2.0f) << g;
    }
    u32 untouched;
    memset(&untouched, 0xAB, sizeof(untouched));
    EXPECT_EQ(memcmp(&out[3].centre.x, &untouched, 4), 0);
    GrDynGeometryClearBound(&shape);
    GrDynGeometryGetGroupBounds(&shape, out);
    EXPECT_EQ(out[0].m_sphereRadius, 0.0f);
    EXPECT_EQ(out[0].centre.x, 0.0f);

    const u32 withZero[2] = { 1, 0 };
    EXPECT_ASSERTION(DynTestShape(2, withZero, 2, counts), "m_groupTransformCount[group]");

    // Only kinds the back-ends draw output vertices.
    u32 transformed;
    EXPECT_ASSERTION(shape.OutputVertices(0, nullptr, GR_FVF_POSITION, 0, nullptr, nullptr, nullptr, &transformed, 0),
                     "Dynamic geometry without vertex output");
}
