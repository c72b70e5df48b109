// GrGeoTest: geometry sets: creation, groups and transform slots, new indices, the back-end upcalls, and ray, cone and cylinder casts.
#include "Engine/Gr/GrGeo.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTrans.h"
#include "GrTestBackend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <vector>

namespace GrGeoTest {

struct PosVertex {
    float x, y, z;
};
struct GroupVertex {
    float x, y, z;
    u32   group;
};

const Vec3 kUp    = { 0, 0, 1 };
const Vec3 kBelow = { 0, 0, -12000 };

class GrGeoFixture : public ::testing::Test {
protected:
    void SetUp () override { GrTransformSetIdentity(GR_TRANSFORM_WORLD); }
    void TearDown () override {
        for (HGrGeoset g : m_sets)
            HandleClose(g);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    }
    HGrGeoset Make (const std::vector<PosVertex> & v, const std::vector<u16> & idx) {
        HGrGeoset g = GrGeosetCreate((u32)v.size(), GR_FVF_POSITION, v.data(), (u32)idx.size(), idx.data(), 0);
        m_sets.push_back(g);
        return g;
    }
    CGrGeosetData *        Data (HGrGeoset g) { return IGrGeosetFromHandle(g)->data; }
    std::vector<HGrGeoset> m_sets;
};

// A horizontal triangle at height h around the axis, wound to face a ray
// coming up from below (clockwise seen from below in the ray frame).
std::vector<PosVertex> FlatTriangle (float h, float size) {
    return { { -size, -size, h }, { 0, size, h }, { size, -size, h } };
}

//============================================================================
// Creation
//============================================================================
TEST_F(GrGeoFixture, VertexSizeGroupsAndTransformSlots) {
    std::vector<u8> bytes(36 * 2);
    GroupVertex     v0 = { 0, 0, 0, 0 };
    memcpy(bytes.data(), &v0, sizeof v0);
    memcpy(bytes.data() + 36, &v0, sizeof v0);
    const u16 idx[3] = { 0, 1, 0 };
    HGrGeoset g      = GrGeosetCreate(2, 0x107, bytes.data(), 3, idx, 0);
    m_sets.push_back(g);
    EXPECT_EQ(Data(g)->vertexSize, 36u);
    EXPECT_EQ(Data(g)->groupCount, 1u);
    EXPECT_EQ(Data(g)->groupVertexCount[0], 2u);
    EXPECT_EQ(Data(g)->transformRange, 1u);
    EXPECT_EQ(Data(g)->transformIndex[0], 0u);

    // Group numbers counted per group; one past the table goes to the last.
    const GroupVertex grouped[5] = { { 0, 0, 0, 0 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 2 }, { 0, 0, 0, 7 } };
    const u32         counts[3]  = { 1, 2, 1 };
    const u32         tindex[4]  = { 0, 1, 2, 3 };
    HGrGeoset h = GrGeosetCreateGrouped(5, GR_FVF_POSITION | GR_FVF_GROUP, grouped, 3, idx, 3, counts, 4, tindex, 0);
    m_sets.push_back(h);
    const CGrGeosetData * d = Data(h);
    EXPECT_EQ(d->vertexSize, 16u);
    EXPECT_EQ(d->groupVertexCount[0], 1u);
    EXPECT_EQ(d->groupVertexCount[1], 2u);
    EXPECT_EQ(d->groupVertexCount[2], 2u);
    EXPECT_EQ(d->groupTransformCount[1], 2u);
    EXPECT_EQ(d->transformRange, 4u);
    EXPECT_EQ(IGrGeosetGetTransformRange(IGrGeosetFromHandle(h)), 4u);

    // Group count 0 is one group.
    HGrGeoset z = GrGeosetCreateGrouped(2, GR_FVF_POSITION, bytes.data(), 0, nullptr, 0, nullptr, 0, nullptr, 0);
    m_sets.push_back(z);
    EXPECT_EQ(Data(z)->groupCount, 1u);
}

TEST_F(GrGeoFixture, RefusedFormatsAndTransformCounts) {
    const PosVertex v[1] = { { 0, 0, 0 } };
    EXPECT_ASSERTION(GrGeosetCreate(1, 0x4, v, 0, nullptr, 0), "vertexFvf & GR_FVF_POSITION");
    EXPECT_ASSERTION(GrGeosetCreateGrouped(1, GR_FVF_POSITION, v, 0, nullptr, 2, nullptr, 0, nullptr, 0),
                     "(groupCount <= 1) || (vertexFvf & GR_FVF_GROUP)");
    const GroupVertex g[2]      = { { 0, 0, 0, 0 }, { 0, 0, 0, 1 } };
    const u32         counts[2] = { 1, 0 };
    EXPECT_ASSERTION(GrGeosetCreateGrouped(2, GR_FVF_POSITION | GR_FVF_GROUP, g, 0, nullptr, 2, counts, 0, nullptr, 0),
                     "geo->groupTransformCount[group]");
}

TEST_F(GrGeoFixture, OwnedBlocksBecomeTheStorage) {
    PosVertex * v   = (PosVertex *)MemAlloc(3 * sizeof(PosVertex), 0, __FILE__, __LINE__);
    u16 *       idx = (u16 *)MemAlloc(3 * sizeof(u16), 0, __FILE__, __LINE__);
    for (int i = 0; i < 3; ++i) {
        v[i]   = FlatTriangle(5, 1)[i];
        idx[i] = (u16)i;
    }
    HGrGeoset g = GrGeosetCreate(3, GR_FVF_POSITION, v, 3, idx, GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
    m_sets.push_back(g);
    EXPECT_EQ((void *)Data(g)->vertices.Data(), (void *)v);
    EXPECT_EQ(Data(g)->indices.Data(), idx);
}

TEST_F(GrGeoFixture, NewIndicesCountTheGroupsHoldingTheUsedVertices) {
    std::vector<GroupVertex> v;
    for (u32 i = 0; i < 30; ++i)
        v.push_back({ (float)i, 0, 0, i / 10 });
    const u16 idx[3] = { 0, 1, 2 };
    HGrGeoset g =
        GrGeosetCreateGrouped(30, GR_FVF_POSITION | GR_FVF_GROUP, v.data(), 3, idx, 3, nullptr, 0, nullptr, 0);
    m_sets.push_back(g);
    const u32 id = IGrGeosetFromHandle(g)->m_id;
    struct Case {
        u32 used, groups;
    } cases[] = { { 15, 2 }, { 20, 3 }, { 30, 3 }, { 5, 1 } };
    for (const Case & c : cases) {
        const u16 more[6] = { 0, 1, 2, 2, 1, 0 };
        GrGeosetSetIndices(g, 6, more, c.used, 0);
        EXPECT_EQ(Data(g)->groupCount, c.groups) << c.used;
        EXPECT_EQ(Data(g)->usedVertexCount, c.used);
        EXPECT_EQ(Data(g)->indices.Count(), 6u);
        EXPECT_EQ(IGrGeosetFromHandle(g)->m_id, id);
    }

    HGrGeoset w = GrGeosetCreateWithIndices(g, 3, idx, 0);
    m_sets.push_back(w);
    EXPECT_NE(IGrGeosetFromHandle(w)->m_id, id);
    EXPECT_EQ(Data(w)->indices.Count(), 3u);
    EXPECT_EQ(Data(w)->vertexCount, 30u);
    EXPECT_EQ(Data(w)->usedVertexCount, 5u);
}

TEST_F(GrGeoFixture, AppendFillAndGroupBounds) {
    // Two triangles of one set appended after 5 vertices already in the buffer.
    HGrGeoset         g       = Make({ { 0, 0, 0 }, { 2, 0, 0 }, { 0, 4, 0 } }, { 0, 1, 2, 2, 1, 0 });
    const CGrGeoset * geo     = IGrGeosetFromHandle(g);
    const u32         destFvf = GR_FVF_POSITION | 0x300; // two texture sets: 28 bytes
    std::vector<u8>   buffer(8 * 28, 0xEE);
    std::vector<u16>  indices(8, 0xFFFF);
    u32               base = 5, pos = 1;
    GrMatrix          shift, tex;
    GrMatrixSetIdentity(&shift);
    GrMatrixSetIdentity(&tex);
    shift.m[2][3] = 7;
    IGrGeosetAppend(geo, buffer.data(), destFvf, indices.data(), &base, &pos, &shift, &tex);
    EXPECT_EQ(base, 8u);
    EXPECT_EQ(pos, 7u);
    const u16 expectIdx[6] = { 5, 6, 7, 7, 6, 5 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[1 + i], expectIdx[i]);
    EXPECT_EQ(indices[0], 0xFFFF);
    const float * v6 = (const float *)(buffer.data() + 6 * 28);
    EXPECT_EQ(v6[0], 2.0f);
    EXPECT_EQ(v6[2], 7.0f);

    // Set 1 filled for the geometry's own 3 vertices, from the buffer's start.
    const float     uv[2] = { 0.25f, 0.75f };
    std::vector<u8> fill(4 * 28, 0);
    IGrGeosetFillTexCoords(geo, fill.data(), destFvf, 28, uv, 1);
    for (int i = 0; i < 4; ++i) {
        const float * t = (const float *)(fill.data() + i * 28 + 20);
        EXPECT_EQ(t[0], i < 3 ? 0.25f : 0.0f) << i;
        EXPECT_EQ(t[1], i < 3 ? 0.75f : 0.0f) << i;
        EXPECT_EQ(((const float *)(fill.data() + i * 28 + 12))[0], 0.0f); // set 0 untouched
    }
    IGrGeosetClearTexCoords(geo, fill.data(), destFvf, 28, 1);
    EXPECT_EQ(((const float *)(fill.data() + 20))[0], 0.0f);
    EXPECT_ASSERTION(IGrGeosetFillTexCoords(geo, fill.data(), destFvf, 28, uv, 2), "texCoord < texCount");

    GrBound bound;
    IGrGeosetGetGroupBounds(geo, &bound);
    EXPECT_FLOAT_EQ(bound.centre.x, 1.0f);
    EXPECT_FLOAT_EQ(bound.centre.y, 2.0f);
    EXPECT_FLOAT_EQ(bound.m_boxExtent.y, 2.0f);
}

//============================================================================
// Casts
//============================================================================
TEST_F(GrGeoFixture, RayFromBelowHitsFacingTriangleOnce) {
    HGrGeoset g    = Make(FlatTriangle(5, 10), { 0, 1, 2 });
    float     dist = 20000;
    EXPECT_NE(GrGeosetIntersectCylinder(g, kBelow, kUp, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 12005.0f);
    EXPECT_EQ(GrGeosetIntersectCylinder(g, kBelow, kUp, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 12005.0f);
    dist = 20000;
    EXPECT_NE(GrGeosetIntersectCone(g, kBelow, kUp, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 12005.0f);

    // Closer than the triangle already: unchanged.
    dist = 100;
    EXPECT_EQ(GrGeosetIntersectCylinder(g, kBelow, kUp, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 100.0f);

    // The world transform places the geometry.
    GrTransformTranslate(GR_TRANSFORM_WORLD, { 0, 0, 100 });
    dist = 20000;
    EXPECT_NE(GrGeosetIntersectCylinder(g, kBelow, kUp, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 12105.0f);
}

TEST_F(GrGeoFixture, BackFacesAreNeverHit) {
    HGrGeoset g = Make(FlatTriangle(5, 10), { 0, 2, 1 });
    for (float r : { 0.0f, 1.0f, 50.0f }) {
        float dist = 20000;
        EXPECT_EQ(GrGeosetIntersectCylinder(g, kBelow, kUp, r, &dist), 0u) << r;
        EXPECT_EQ(dist, 20000.0f);
    }
    float dist = 20000;
    EXPECT_EQ(GrGeosetIntersectCone(g, kBelow, kUp, 0.01f, &dist), 0u);
    // Seen from above it faces the ray.
    EXPECT_NE(GrGeosetIntersectCylinder(g, { 0, 0, 100 }, { 0, 0, -1 }, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 95.0f);
}

TEST_F(GrGeoFixture, CylinderCases) {
    struct Case {
        const char *           what;
        std::vector<PosVertex> v;
        float                  radius;
        float                  expect; // distance from kBelow; 0: no hit
    } cases[] = {
        // All corners within the radius: the lowest corner.
        { "small", { { -0.5f, -0.5f, 7 }, { 0, 0.5f, 5 }, { 0.5f, -0.5f, 6 } }, 1, 12005 },
        // A slope z = 5 + 0.5 x, covering the axis: the rim touches at x = -1.
        { "slope", { { -100, -100, -45 }, { 0, 100, 5 }, { 100, -100, 55 } }, 1, 12004.5f },
        // Beside the axis, its edge x = 0.5 inside the cylinder.
        { "edge", { { 0.5f, -10, 5 }, { 0.5f, 10, 5 }, { 10, 0, 5 } }, 1, 12005 },
        // Beside the axis beyond the radius.
        { "beyond", { { 1.5f, -10, 5 }, { 1.5f, 10, 5 }, { 10, 0, 5 } }, 1, 0 },
        // Upright triangles: a vertical edge 0.5 from the axis is hit at its foot.
        { "vertical-in", { { 0.5f, 0, 0 }, { 0.5f, 0, 10 }, { -5, 5, 5 } }, 1, 12000 },
        // The same 2 from the axis: no hit.
        { "vertical-out", { { 2, 0, 0 }, { 2, 0, 10 }, { -5, 5, 5 } }, 1, 0 },
    };
    for (const Case & c : cases) {
        HGrGeoset g    = Make(c.v, { 0, 1, 2 });
        float     dist = 20000;
        const u32 hit  = GrGeosetIntersectCylinder(g, kBelow, kUp, c.radius, &dist);
        if (c.expect == 0) {
            EXPECT_EQ(hit, 0u) << c.what;
            EXPECT_EQ(dist, 20000.0f) << c.what;
        }
        else {
            EXPECT_NE(hit, 0u) << c.what;
            EXPECT_NEAR(dist, c.expect, 0.01f) << c.what;
        }
    }
}

TEST_F(GrGeoFixture, ConeWidensWithDistance) {
    // A small triangle 3 off the axis, 10 above the start.
    HGrGeoset g = Make({ { 3, -0.2f, 10 }, { 3, 0.2f, 10 }, { 3.4f, 0, 10 } }, { 0, 1, 2 });
    struct Case {
        float slope;
        bool  hit;
    } cases[] = { { 0.1f, false }, { 0.29f, false }, { 0.35f, true } };
    for (const Case & c : cases) {
        float dist = 1000;
        EXPECT_EQ(GrGeosetIntersectCone(g, { 0, 0, 0 }, kUp, c.slope, &dist) != 0, c.hit) << c.slope;
        if (c.hit) {
            EXPECT_NEAR(dist, 10.0f, 0.01f);
        }
    }
}

TEST_F(GrGeoFixture, ConeFirstTouchesASlopeWhereItsSurfaceMeetsThePlane) {
    // The plane z = 10 + 0.5 x over the axis; a cone of slope s from the
    // origin touches it first on its rim at x = -s t: t = 10 - 0.5 s t.
    HGrGeoset g = Make({ { -100, -100, -40 }, { 0, 100, 10 }, { 100, -100, 60 } }, { 0, 1, 2 });
    for (float s : { 0.1f, 0.5f }) {
        float dist = 1000;
        EXPECT_NE(GrGeosetIntersectCone(g, { 0, 0, 0 }, kUp, s, &dist), 0u);
        EXPECT_NEAR(dist, 10.0f / (1.0f + 0.5f * s), 0.01f) << s;
    }
}

TEST_F(GrGeoFixture, GatherAppendsObjectSpaceCornersInIndexOrder) {
    // Two facing triangles: one over the axis, one far away.
    std::vector<PosVertex> v = FlatTriangle(5, 10);
    for (const PosVertex & p : FlatTriangle(5, 1))
        v.push_back({ p.x + 100, p.y, p.z });
    HGrGeoset g = Make(v, { 1, 2, 0, 3, 4, 5 });
    GrTransformTranslate(GR_TRANSFORM_WORLD, { 0, 0, 50 });
    TArray<Vec3> out;
    out.Add({ 9, 9, 9 });
    GrGeosetGatherTriangles(g, kBelow, kUp, 0, &out);
    ASSERT_EQ(out.Count(), 4u);
    const int order[3] = { 1, 2, 0 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i + 1].x, v[order[i]].x);
        EXPECT_EQ(out[i + 1].y, v[order[i]].y);
        EXPECT_EQ(out[i + 1].z, v[order[i]].z); // object space: no +50
    }
    // A cylinder reaching the far one gathers both.
    out.Clear();
    GrGeosetGatherTriangles(g, kBelow, kUp, 99.5f, &out);
    EXPECT_EQ(out.Count(), 6u);
    // A start above everything, looking up: nothing.
    out.Clear();
    GrGeosetGatherTriangles(g, { 0, 0, 1000 }, kUp, 0, &out);
    EXPECT_EQ(out.Count(), 0u);
}

TEST_F(GrGeoFixture, TrianglesNamingUnusedVerticesAreSkipped) {
    std::vector<PosVertex> v = FlatTriangle(5, 10);
    v.push_back({ 0, 0, 1 });
    HGrGeoset g = Make(v, { 0, 1, 2 });
    // Used count 3, the first triangle names vertex 3 (a bad model file).
    const u16 idx[6] = { 0, 1, 3, 0, 1, 2 };
    GrGeosetSetIndices(g, 6, idx, 3, 0);
    CTestLogCapture log;
    for (int pass = 0; pass < 2; ++pass) {
        float dist = 20000;
        EXPECT_NE(GrGeosetIntersectCylinder(g, kBelow, kUp, 0, &dist), 0u);
        EXPECT_FLOAT_EQ(dist, 12005.0f);
    }
    TArray<Vec3> out;
    GrGeosetGatherTriangles(g, kBelow, kUp, 0, &out);
    EXPECT_EQ(out.Count(), 3u);
    // Said once for the geometry, at severity Error, not once per cast.
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(L"names vertex 3 of 3") != std::wstring::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(GrGeoFixture, GroupsPlacedByTheirOwnMatrices) {
    // Two groups of one triangle each, both at height 5 in object space.
    std::vector<GroupVertex> v;
    for (u32 g = 0; g < 2; ++g)
        for (const PosVertex & p : FlatTriangle(5, 10))
            v.push_back({ p.x, p.y, p.z, g });
    const u16   idx[6] = { 0, 1, 2, 3, 4, 5 };
    CGrGeoset * geo    = nullptr;
    HGrGeoset h = GrGeosetCreateGrouped(6, GR_FVF_POSITION | GR_FVF_GROUP, v.data(), 6, idx, 2, nullptr, 0, nullptr, 0);
    m_sets.push_back(h);
    geo = IGrGeosetFromHandle(h);
    GrMatrix m[2];
    GrMatrixSetIdentity(&m[0]);
    GrMatrixSetIdentity(&m[1]);
    m[0].m[2][3] = 30; // group 0 lifted to 35
    m[1].m[2][3] = -2; // group 1 lowered to 3
    float dist   = 1000;
    EXPECT_NE(IGrGeosetIntersectRay(geo, m, { 0, 0, 0 }, kUp, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 3.0f);
    m[1].m[2][3] = 100;
    dist         = 1000;
    EXPECT_NE(IGrGeosetIntersectRay(geo, m, { 0, 0, 0 }, kUp, 0, &dist), 0u);
    EXPECT_FLOAT_EQ(dist, 35.0f);
}

// Plain ray against a triangle in double, hitting only the side the cast
// treats as facing: ((a - b) x (c - b)) . dir >= 0.
double RefRayHit (const double o[3], const double d[3], const PosVertex & a, const PosVertex & b, const PosVertex & c) {
    const double e1[3] = { b.x - a.x, b.y - a.y, b.z - a.z };
    const double e2[3] = { c.x - a.x, c.y - a.y, c.z - a.z };
    const double p[3]  = { d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0] };
    const double det   = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    const double ab[3] = { a.x - b.x, a.y - b.y, a.z - b.z }, cb[3] = { c.x - b.x, c.y - b.y, c.z - b.z };
    const double n[3] = { ab[1] * cb[2] - ab[2] * cb[1], ab[2] * cb[0] - ab[0] * cb[2], ab[0] * cb[1] - ab[1] * cb[0] };
    if (n[0] * d[0] + n[1] * d[1] + n[2] * d[2] < 0 || fabs(det) < 1e-12)
        return INFINITY;
    const double s[3] = { o[0] - a.x, o[1] - a.y, o[2] - a.z };
    const double u    = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    const double q[3] = { s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0] };
    const double w    = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    if (u < 0 || w < 0 || u + w > 1)
        return INFINITY;
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
}

TEST_F(GrGeoFixture, RandomMeshRayHitsMatchPlainRayTriangleTest) {
    std::mt19937                          rng(20261215);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int                                   hits = 0, misses = 0; // the data must try both
    for (int mesh = 0; mesh < 20; ++mesh) {
        std::vector<PosVertex> v;
        std::vector<u16>       idx;
        for (int i = 0; i < 60; ++i)
            v.push_back({ unit(rng) * 4, unit(rng) * 4, unit(rng) * 4 });
        for (int t = 0; t < 12; ++t)
            for (int k = 0; k < 3; ++k)
                idx.push_back((u16)(rng() % v.size()));
        HGrGeoset g = Make(v, idx);
        for (int ray = 0; ray < 40; ++ray) {
            // From 40 away towards a point near the middle.
            Vec3         target = { unit(rng) * 3, unit(rng) * 3, unit(rng) * 3 };
            Vec3         dir    = { unit(rng), unit(rng), unit(rng) };
            const double len    = sqrt((double)dir.x * dir.x + (double)dir.y * dir.y + (double)dir.z * dir.z);
            if (len < 0.1)
                continue;
            dir                = { (float)(dir.x / len), (float)(dir.y / len), (float)(dir.z / len) };
            const Vec3   start = { target.x - 40 * dir.x, target.y - 40 * dir.y, target.z - 40 * dir.z };
            const double o[3] = { start.x, start.y, start.z }, d[3] = { dir.x, dir.y, dir.z };
            double       best = INFINITY;
            for (size_t t = 0; t + 2 < idx.size(); t += 3)
                best = fmin(best, RefRayHit(o, d, v[idx[t]], v[idx[t + 1]], v[idx[t + 2]]));
            float     dist = 1e30f;
            const u32 hit  = GrGeosetIntersectCylinder(g, start, dir, 0, &dist);
            if (isinf(best)) {
                ++misses;
                EXPECT_EQ(hit, 0u) << mesh << " " << ray;
            }
            else {
                ++hits;
                EXPECT_NE(hit, 0u) << mesh << " " << ray;
                EXPECT_NEAR(dist, best, 1e-3) << mesh << " " << ray;
            }
        }
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 20);
}

//============================================================================
// Delivery to the back-ends
//============================================================================
class GrGeoDevice : public GrGeoFixture {
protected:
    void SetUp () override {
        GrGeoFixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        ASSERT_NE(m_backend.upcalls, nullptr);
    }
    void TearDown () override {
        GrGeoFixture::TearDown();
        HandleClose(m_device);
        GrDeviceResetForTest();
    }
    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

TEST_F(GrGeoDevice, UpcallsDeliverTheDataAndNewIndicesDropTheBuffers) {
    typedef void (*IndexData)(u32, u32 *, const u16 **, u32 *);
    typedef void (*VertexData)(u32, u32 *, const void **, u32 *);
    IndexData  getIndices  = (IndexData)m_backend.upcalls->entry[GR_UPCALL_GET_GEOSET_INDEX_DATA];
    VertexData getVertices = (VertexData)m_backend.upcalls->entry[GR_UPCALL_GET_GEOSET_DATA];

    std::vector<PosVertex> v     = FlatTriangle(5, 10);
    HGrGeoset              g     = Make(v, { 0, 1, 2 });
    const u32              id    = IGrGeosetFromHandle(g)->m_id;
    u32                    count = 0, used = 0, fvf = 0;
    const u16 *            indices = nullptr;
    const void *           verts   = nullptr;
    getIndices(id, &count, &indices, &used);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(indices[1], 1u);
    getVertices(id, &count, &verts, &fvf);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(fvf, (u32)GR_FVF_POSITION);
    EXPECT_EQ(memcmp(verts, v.data(), 3 * sizeof(PosVertex)), 0);

    // The device built its buffers; new indices make it drop them.
    const u32 deviceIndex = GrDeviceLookup(m_device)->m_id;
    GrIdSetDeviceBit(deviceIndex, DDI_ID_GEOSET, id);
    const u16 flipped[3] = { 2, 1, 0 };
    GrGeosetSetIndices(g, 3, flipped, 2, 0);
    m_backend.Clear();
    GrDeviceFlush(m_device);
    bool destroyed = false;
    for (const GrTestBackend::Call & call : m_backend.calls)
        for (const DdiCommand * command : call.Records())
            if (command->type == DDI_CMD_DESTROY_OBJECT) {
                const DdiCmdDestroyObject * d = (const DdiCmdDestroyObject *)command;
                destroyed |= d->kind == DDI_ID_GEOSET && d->id == id;
            }
    EXPECT_TRUE(destroyed);
    getIndices(id, &count, &indices, &used);
    EXPECT_EQ(indices[0], 2u);
    EXPECT_EQ(used, 2u);
}

} // namespace GrGeoTest
