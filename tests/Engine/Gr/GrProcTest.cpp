// GrProcTest: procedural box, cylinder, disc and rectangle geometry, and solid-colour textures and materials.
#include "Engine/Gr/GrProc.h"

#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <map>
#include <math.h>
#include <string.h>
#include <tuple>
#include <vector>

namespace GrProcTest {

const double ProcPi = 3.14159265358979323846;

struct ProcVert {
    float p[3];
    float n[3];
    float uv[2];
};

struct ProcMesh {
    u32                   fvf        = 0;
    u32                   vertexSize = 0;
    std::vector<ProcVert> v;
    std::vector<u16>      idx;
};

ProcMesh ProcRead (HGrGeoset geoset) {
    const CGrGeosetData * data = IGrGeosetFromHandle(geoset)->data;
    ProcMesh              mesh;
    mesh.fvf        = data->vertexFvf;
    mesh.vertexSize = data->vertexSize;
    mesh.v.resize(data->vertexCount);
    if (data->vertexSize == sizeof(ProcVert))
        memcpy(mesh.v.data(), data->vertices.Data(), data->vertexCount * sizeof(ProcVert));
    mesh.idx.assign(data->indices.Data(), data->indices.Data() + data->indices.Count());
    return mesh;
}

void ProcCross (const float a[3], const float b[3], const float c[3], double out[3]) {
    const double e[3] = { (double)b[0] - a[0], (double)b[1] - a[1], (double)b[2] - a[2] };
    const double f[3] = { (double)c[0] - a[0], (double)c[1] - a[1], (double)c[2] - a[2] };
    out[0]            = e[1] * f[2] - e[2] * f[1];
    out[1]            = e[2] * f[0] - e[0] * f[2];
    out[2]            = e[0] * f[1] - e[1] * f[0];
}

// Every normal has unit length, and every triangle's winding (counter-clockwise
// seen from the side its face normal points to) agrees with its vertices' normals.
void ProcCheckNormalsAndWinding (const ProcMesh & mesh, const char * what) {
    for (size_t i = 0; i < mesh.v.size(); ++i) {
        const float * n   = mesh.v[i].n;
        const double  len = sqrt((double)n[0] * n[0] + (double)n[1] * n[1] + (double)n[2] * n[2]);
        EXPECT_NEAR(1.0, len, 1e-5) << what << " vertex " << i;
    }
    ASSERT_EQ(0u, mesh.idx.size() % 3) << what;
    for (size_t t = 0; t < mesh.idx.size(); t += 3) {
        ASSERT_LT(mesh.idx[t], mesh.v.size());
        ASSERT_LT(mesh.idx[t + 1], mesh.v.size());
        ASSERT_LT(mesh.idx[t + 2], mesh.v.size());
        const ProcVert & a = mesh.v[mesh.idx[t]];
        const ProcVert & b = mesh.v[mesh.idx[t + 1]];
        const ProcVert & c = mesh.v[mesh.idx[t + 2]];
        double           face[3];
        ProcCross(a.p, b.p, c.p, face);
        const double area2 = sqrt(face[0] * face[0] + face[1] * face[1] + face[2] * face[2]);
        ASSERT_GT(area2, 0.0) << what << " triangle " << t / 3 << " is degenerate";
        for (const ProcVert * corner : { &a, &b, &c }) {
            const double along = (face[0] * corner->n[0] + face[1] * corner->n[1] + face[2] * corner->n[2]) / area2;
            EXPECT_GT(along, 0.3) << what << " triangle " << t / 3 << " is wound against its normals";
        }
    }
}

// A closed surface wound one way: by position, every directed edge is met
// once, and once in the other direction by a neighbour. Returns the enclosed
// signed volume, positive when the triangles face outwards.
double ProcClosedVolume (const ProcMesh & mesh, const char * what) {
    typedef std::tuple<float, float, float, float, float, float> Edge;
    std::map<Edge, int>                                          edges;
    double                                                       volume = 0.0;
    for (size_t t = 0; t < mesh.idx.size(); t += 3) {
        const float * p[3] = { mesh.v[mesh.idx[t]].p, mesh.v[mesh.idx[t + 1]].p, mesh.v[mesh.idx[t + 2]].p };
        for (int e = 0; e < 3; ++e) {
            const float * s = p[e];
            const float * d = p[(e + 1) % 3];
            ++edges[Edge(s[0], s[1], s[2], d[0], d[1], d[2])];
        }
        double      cross[3];
        const float origin[3] = { 0, 0, 0 };
        ProcCross(origin, p[1], p[2], cross);
        volume += (p[0][0] * cross[0] + p[0][1] * cross[1] + p[0][2] * cross[2]) / 6.0;
    }
    for (const auto & entry : edges) {
        const Edge & e = entry.first;
        EXPECT_EQ(1, entry.second) << what << ": an edge is walked twice the same way";
        auto back = edges.find(
            Edge(std::get<3>(e), std::get<4>(e), std::get<5>(e), std::get<0>(e), std::get<1>(e), std::get<2>(e)));
        EXPECT_TRUE(back != edges.end()) << what << ": an edge has no neighbour (the surface is open)";
    }
    return volume;
}

void ProcExpectVertex (const ProcVert & got, const ProcVert & want, float tolerance, const char * what, size_t i) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(want.p[k], got.p[k], tolerance) << what << " vertex " << i << " position " << k;
        EXPECT_NEAR(want.n[k], got.n[k], tolerance) << what << " vertex " << i << " normal " << k;
    }
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(want.uv[k], got.uv[k], tolerance) << what << " vertex " << i << " uv " << k;
}

class ProcFixture : public GrTestContext::Fixture {
protected:
    void TearDown () override {
        for (HandleRec * handle : m_handles)
            HandleClose(handle);
        LeaveInteractive();
    }
    template <class H>
    H Keep (H handle) {
        EXPECT_TRUE(handle != nullptr);
        m_handles.push_back(handle);
        return handle;
    }
    HGrMaterial              ProcMaterial (u32 argb) { return Keep(GrBuildSolidColorMaterialPlain(&argb)); }
    std::vector<HandleRec *> m_handles;
};

//============================================================================
// Box
//============================================================================
TEST_F(ProcFixture, BoxVerticesAndIndicesFollowTheTable) {
    // Unequal sides so that a swapped axis shows.
    const float x0 = -1, y0 = 2, z0 = 3, x1 = 5, y1 = 10, z1 = 4;
    const float cx = 2, cy = 6;
    // clang-format off
    const ProcVert want[26] = {
        {{cx, cy, z0}, {0, 0, -1}, {0, 0}},
        {{x0, y0, z0}, {0, 0, -1}, {0, .25f}},
        {{x1, y0, z0}, {0, 0, -1}, {.25f, .25f}},
        {{x1, y1, z0}, {0, 0, -1}, {.5f, .25f}},
        {{x0, y1, z0}, {0, 0, -1}, {.75f, .25f}},
        {{cx, cy, z1}, {0, 0, 1}, {0, 1}},
        {{x0, y0, z1}, {0, 0, 1}, {0, .75f}},
        {{x1, y0, z1}, {0, 0, 1}, {.25f, .75f}},
        {{x1, y1, z1}, {0, 0, 1}, {.5f, .75f}},
        {{x0, y1, z1}, {0, 0, 1}, {.75f, .75f}},
        {{x0, y0, z0}, {0, -1, 0}, {0, .25f}},
        {{x1, y0, z0}, {0, -1, 0}, {.25f, .25f}},
        {{x0, y0, z1}, {0, -1, 0}, {0, .75f}},
        {{x1, y0, z1}, {0, -1, 0}, {.25f, .75f}},
        {{x1, y0, z0}, {1, 0, 0}, {.25f, .25f}},
        {{x1, y1, z0}, {1, 0, 0}, {.5f, .25f}},
        {{x1, y0, z1}, {1, 0, 0}, {.25f, .75f}},
        {{x1, y1, z1}, {1, 0, 0}, {.5f, .75f}},
        {{x1, y1, z0}, {0, 1, 0}, {.5f, .25f}},
        {{x0, y1, z0}, {0, 1, 0}, {.75f, .25f}},
        {{x1, y1, z1}, {0, 1, 0}, {.5f, .75f}},
        {{x0, y1, z1}, {0, 1, 0}, {.75f, .75f}},
        {{x0, y1, z0}, {-1, 0, 0}, {.75f, .25f}},
        {{x0, y0, z0}, {-1, 0, 0}, {1, .25f}},
        {{x0, y1, z1}, {-1, 0, 0}, {.75f, .75f}},
        {{x0, y0, z1}, {-1, 0, 0}, {1, .75f}},
    };
    const u16 wantIdx[48] = {
        0, 2, 1,    0, 3, 2,    0, 4, 3,    0, 1, 4,
        5, 6, 7,    5, 7, 8,    5, 8, 9,    5, 9, 6,
        10, 11, 12, 12, 11, 13,
        14, 15, 16, 16, 15, 17,
        18, 19, 20, 20, 19, 21,
        22, 23, 24, 24, 23, 25,
    };
    // clang-format on

    const ProcMesh mesh = ProcRead(Keep(GrBuildBoxGeoset(Vec3 { x0, y0, z0 }, Vec3 { x1, y1, z1 })));
    EXPECT_EQ(261u, mesh.fvf);
    ASSERT_EQ(32u, mesh.vertexSize);
    ASSERT_EQ(26u, mesh.v.size());
    for (size_t i = 0; i < 26; ++i)
        ProcExpectVertex(mesh.v[i], want[i], 0.0f, "box", i);
    EXPECT_EQ(std::vector<u16>(wantIdx, wantIdx + 48), mesh.idx);
}

TEST_F(ProcFixture, BoxIsClosedAndFacesOutwards) {
    const struct {
        Vec3 lo, hi;
    } cases[] = {
        { { 0, 0, 0 }, { 1, 1, 1 } },
        { { -3, 2, -7 }, { 5, 2.5f, 11 } },
        { { 100, -200, 0 }, { 101, 300, 0.25f } },
    };
    for (const auto & c : cases) {
        const ProcMesh mesh = ProcRead(Keep(GrBuildBoxGeoset(c.lo, c.hi)));
        ProcCheckNormalsAndWinding(mesh, "box");
        const double want = ((double)c.hi.x - c.lo.x) * ((double)c.hi.y - c.lo.y) * ((double)c.hi.z - c.lo.z);
        EXPECT_NEAR(want, ProcClosedVolume(mesh, "box"), want * 1e-5);
    }
}

TEST_F(ProcFixture, BoxOfOnePointIsAcceptedAndAnInvertedAxisIsFatal) {
    const ProcMesh mesh = ProcRead(Keep(GrBuildBoxGeoset(Vec3 { 1, 2, 3 }, Vec3 { 1, 2, 3 })));
    ASSERT_EQ(26u, mesh.v.size());
    EXPECT_EQ(48u, mesh.idx.size());
    for (const ProcVert & v : mesh.v) {
        EXPECT_EQ(1.0f, v.p[0]);
        EXPECT_EQ(2.0f, v.p[1]);
        EXPECT_EQ(3.0f, v.p[2]);
    }

    const struct {
        Vec3         hi;
        const char * text;
    } bad[] = {
        { { 0.5f, 2, 3 }, "maxPoint.x >= minPoint.x" },
        { { 1, 1.5f, 3 }, "maxPoint.y >= minPoint.y" },
        { { 1, 2, -3 }, "maxPoint.z >= minPoint.z" },
    };
    for (const auto & c : bad)
        EXPECT_ASSERTION(GrBuildBoxGeoset(Vec3 { 1, 2, 3 }, c.hi), c.text);
}

//============================================================================
// Cylinder
//============================================================================
// The vertices as the layout lays them out, worked out in double precision.
std::vector<ProcVert> ProcCylinderWant (double x, double y, double r, double z0, double z1, u32 rings) {
    const double h    = atan2(fabs(z1 - z0) / 2, r) / ProcPi;
    const double vTop = 0.5 + h, vBottom = 0.5 - h;
    auto         rim = [&] (u32 i, double z, double nx, double ny, double nz, double tv) {
        const double theta = i == rings ? 0.0 : 2 * ProcPi * i / rings;
        return ProcVert { { (float)(x + r * cos(theta)), (float)(y + r * sin(theta)), (float)z },
                          { (float)(nx < 2 ? nx : cos(theta)), (float)(nx < 2 ? ny : sin(theta)), (float)nz },
                          { (float)i / rings, (float)tv } };
    };
    std::vector<ProcVert> v;
    v.push_back(ProcVert { { (float)x, (float)y, (float)z1 }, { 0, 0, 1 }, { 0.5f, 1 } });
    for (u32 i = 0; i <= rings; ++i)
        v.push_back(rim(i, z1, 0, 0, 1, vTop));
    v.push_back(ProcVert { { (float)x, (float)y, (float)z0 }, { 0, 0, -1 }, { 0.5f, 0 } });
    for (u32 i = 0; i <= rings; ++i)
        v.push_back(rim(i, z0, 0, 0, -1, vBottom));
    for (u32 i = 0; i <= rings; ++i) {
        v.push_back(rim(i, z1, 2, 0, 0, vTop)); // nx 2: the radial normal
        v.push_back(rim(i, z0, 2, 0, 0, vBottom));
    }
    return v;
}

TEST_F(ProcFixture, ThreeRingCylinderHasItsCountsAndASeamOfEqualVertices) {
    const float    zRange[2] = { -1, 2 };
    const ProcMesh mesh      = ProcRead(Keep(GrBuildCylinderGeoset(Vec2 { 4, 5 }, 2, zRange, 3)));
    EXPECT_EQ(261u, mesh.fvf);
    ASSERT_EQ(18u, mesh.v.size());
    EXPECT_EQ(36u, mesh.idx.size());

    // Each of the three rims (top cap, bottom cap, side pairs) ends where it
    // began, u 1 instead of 0.
    const struct { size_t first, last; } seams[] = { { 1, 4 }, { 6, 9 }, { 10, 16 }, { 11, 17 } };
    for (const auto & s : seams) {
        const ProcVert & a = mesh.v[s.first];
        const ProcVert & b = mesh.v[s.last];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.p[k], b.p[k]) << s.last;
            EXPECT_EQ(a.n[k], b.n[k]) << s.last;
        }
        EXPECT_EQ(0.0f, a.uv[0]);
        EXPECT_EQ(1.0f, b.uv[0]);
        EXPECT_EQ(a.uv[1], b.uv[1]);
    }
    EXPECT_EQ(6.0f, mesh.v[1].p[0]); // ring 0 at angle 0
    EXPECT_EQ(5.0f, mesh.v[1].p[1]);

    const std::vector<ProcVert> want = ProcCylinderWant(4, 5, 2, -1, 2, 3);
    for (size_t i = 0; i < want.size(); ++i)
        ProcExpectVertex(mesh.v[i], want[i], 1e-5f, "cylinder", i);
    const u16 wantIdx[36] = { 0,  1,  2,  0,  2,  3,  0,  3,  4,  5,  7,  6,  5,  8,  7,  5,  9,  8,
                              10, 11, 12, 12, 11, 13, 12, 13, 14, 14, 13, 15, 14, 15, 16, 16, 15, 17 };
    EXPECT_EQ(std::vector<u16>(wantIdx, wantIdx + 36), mesh.idx);
}

TEST_F(ProcFixture, CylinderVerticesFollowTheFormulasAndCloseOutwards) {
    const struct {
        float x, y, r, z0, z1;
        u32   rings;
    } cases[] = {
        { 0, 0, 1, 0, 1, 3 },       { 10, -20, 2, -4, 4, 4 }, { 0.5f, 0.25f, 3, 100, 130, 7 },
        { -7, 3, 0.5f, -2, 0, 32 }, { 0, 0, 50, -1, 1, 300 },
    };
    for (const auto & c : cases) {
        const float    zRange[2] = { c.z0, c.z1 };
        const ProcMesh mesh      = ProcRead(Keep(GrBuildCylinderGeoset(Vec2 { c.x, c.y }, c.r, zRange, c.rings)));
        ASSERT_EQ(4 * c.rings + 6, mesh.v.size()) << c.rings;
        ASSERT_EQ(12 * c.rings, mesh.idx.size()) << c.rings;
        const std::vector<ProcVert> want = ProcCylinderWant(c.x, c.y, c.r, c.z0, c.z1, c.rings);
        const float                 tol  = 2e-6f * (1 + fabsf(c.x) + fabsf(c.y) + c.r + fabsf(c.z0) + fabsf(c.z1));
        for (size_t i = 0; i < want.size(); ++i)
            ProcExpectVertex(mesh.v[i], want[i], tol, "cylinder", i);

        ProcCheckNormalsAndWinding(mesh, "cylinder");
        // The prism over the regular polygon of the rim.
        const double volume = 0.5 * c.rings * (double)c.r * c.r * sin(2 * ProcPi / c.rings) * (c.z1 - c.z0);
        EXPECT_NEAR(volume, ProcClosedVolume(mesh, "cylinder"), volume * 1e-4) << c.rings;
    }
}

TEST_F(ProcFixture, CylinderSideTakesTheShareOfTheHeightInV) {
    // h = atan2(height / 2, radius) / pi, worked by hand.
    const struct {
        float r, z0, z1;
        float vTop, vBottom; // at z1 and z0
    } cases[] = {
        { 2, 0, 4, 0.75f, 0.25f },                 // atan2(2, 2) = pi / 4
        { 1.7320508f, -1, 1, 2.0f / 3, 1.0f / 3 }, // atan2(1, sqrt 3) = pi / 6
        { 2, 4, 0, 0.75f, 0.25f },                 // the range given downwards
        { 1, 5, 5, 0.5f, 0.5f },                   // no height
    };
    for (const auto & c : cases) {
        const float    zRange[2] = { c.z0, c.z1 };
        const ProcMesh mesh      = ProcRead(Keep(GrBuildCylinderGeoset(Vec2 { 0, 0 }, c.r, zRange, 4)));
        const u32      rings     = 4;
        for (u32 i = 0; i <= rings; ++i) {
            EXPECT_NEAR(c.vTop, mesh.v[1 + i].uv[1], 1e-6f);
            EXPECT_NEAR(c.vBottom, mesh.v[rings + 3 + i].uv[1], 1e-6f);
            EXPECT_NEAR(c.vTop, mesh.v[2 * rings + 4 + 2 * i].uv[1], 1e-6f);
            EXPECT_NEAR(c.vBottom, mesh.v[2 * rings + 5 + 2 * i].uv[1], 1e-6f);
            EXPECT_EQ(c.z1, mesh.v[2 * rings + 4 + 2 * i].p[2]);
            EXPECT_EQ(c.z0, mesh.v[2 * rings + 5 + 2 * i].p[2]);
        }
        EXPECT_EQ(1.0f, mesh.v[0].uv[1]);
        EXPECT_EQ(0.0f, mesh.v[rings + 2].uv[1]);
    }
}

TEST_F(ProcFixture, CylinderAndDiscRefuseFewerThanThreeRings) {
    const float zRange[2] = { 0, 1 };
    HGrMaterial material  = ProcMaterial(0xFFFFFFFF);
    for (u32 rings : { 0u, 1u, 2u }) {
        EXPECT_ASSERTION(GrBuildCylinderGeoset(Vec2 { 0, 0 }, 1, zRange, rings), "rings >= 3");
        EXPECT_ASSERTION(GrBuildCylinderModel(Vec2 { 0, 0 }, 1, zRange, rings, material), "rings >= 3");
        EXPECT_ASSERTION(GrBuildDiscModel(Vec3 { 0, 0, 0 }, 1, rings, 1, material), "rings >= 3");
    }
    EXPECT_ASSERTION(GrBuildDiscModel(Vec3 { 0, 0, 0 }, 1, 8, 1, nullptr), "materialPtr");
}

//============================================================================
// Models: one submodel over the builder's geometry, which only the model holds
//============================================================================
void ProcExpectModelOwnsGeometry (HGrModel handle, HGrMaterial material, ProcMesh * mesh) {
    CGrModel * model = IGrModelFromHandle(handle);
    ASSERT_EQ(1u, model->m_submodel.Count());
    const GrSubmodel & sub = model->m_submodel[0];
    ASSERT_TRUE(sub.geoset != nullptr);
    EXPECT_EQ(IGrMaterialFromHandle(material), sub.material);
    // Every reference left on the geometry is one of the model's.
    const i32 held = (sub.geoset ? 1 : 0) + (sub.geoset2 == sub.geoset ? 1 : 0);
    EXPECT_EQ(held, sub.geoset->m_refCount.load());

    const CGrGeosetData * data = sub.geoset->data;
    mesh->fvf                  = data->vertexFvf;
    mesh->vertexSize           = data->vertexSize;
    mesh->v.resize(data->vertexCount);
    if (data->vertexSize == sizeof(ProcVert))
        memcpy(mesh->v.data(), data->vertices.Data(), data->vertexCount * sizeof(ProcVert));
    mesh->idx.assign(data->indices.Data(), data->indices.Data() + data->indices.Count());
}

TEST_F(ProcFixture, CylinderModelWrapsTheCylinder) {
    HGrMaterial material  = ProcMaterial(0xFF336699);
    const float zRange[2] = { 1, 3 };
    ProcMesh    mesh;
    ProcExpectModelOwnsGeometry(Keep(GrBuildCylinderModel(Vec2 { 1, 2 }, 0.5f, zRange, 5, material)), material, &mesh);
    const ProcMesh plain = ProcRead(Keep(GrBuildCylinderGeoset(Vec2 { 1, 2 }, 0.5f, zRange, 5)));
    EXPECT_EQ(261u, mesh.fvf);
    ASSERT_EQ(plain.v.size(), mesh.v.size());
    EXPECT_EQ(0, memcmp(plain.v.data(), mesh.v.data(), plain.v.size() * sizeof(ProcVert)));
    EXPECT_EQ(plain.idx, mesh.idx);
}

//============================================================================
// Disc
//============================================================================
TEST_F(ProcFixture, DiscRimStartsAtAngleZeroAndTexturesByKind) {
    HGrMaterial material = ProcMaterial(0xFF00FF00);
    const float cx = 3, cy = -2, cz = 7, r = 2;
    // Four rings: the rim points at 0, 90, 180 and 270 degrees.
    const float rimX[4] = { cx + r, cx, cx - r, cx };
    const float rimY[4] = { cy, cy + r, cy, cy - r };
    const struct {
        u32   kind;
        float centre[2];
        float rim[4][2];
    } cases[] = {
        { 1, { 0.5f, 0.5f }, { { 1, 0.5f }, { 0.5f, 0 }, { 0, 0.5f }, { 0.5f, 1 } } },
        { 0, { 0, 0 }, { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } } },
        { 2, { 0, 0 }, { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } } },
    };
    for (const auto & c : cases) {
        ProcMesh mesh;
        ProcExpectModelOwnsGeometry(Keep(GrBuildDiscModel(Vec3 { cx, cy, cz }, r, 4, c.kind, material)), material,
                                    &mesh);
        EXPECT_EQ(261u, mesh.fvf);
        ASSERT_EQ(5u, mesh.v.size());
        ProcExpectVertex(mesh.v[0], ProcVert { { cx, cy, cz }, { 0, 0, -1 }, { c.centre[0], c.centre[1] } }, 0, "disc",
                         0);
        for (size_t i = 0; i < 4; ++i)
            ProcExpectVertex(mesh.v[1 + i],
                             ProcVert { { rimX[i], rimY[i], cz }, { 0, 0, -1 }, { c.rim[i][0], c.rim[i][1] } }, 1e-6f,
                             "disc", 1 + i);
        const u16 wantIdx[12] = { 0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4 };
        EXPECT_EQ(std::vector<u16>(wantIdx, wantIdx + 12), mesh.idx) << c.kind;
    }
}

TEST_F(ProcFixture, DiscCoversThePolygonFacingDown) {
    HGrMaterial material = ProcMaterial(0xFF0000FF);
    for (u32 rings : { 3u, 5u, 16u, 181u }) {
        ProcMesh mesh;
        ProcExpectModelOwnsGeometry(Keep(GrBuildDiscModel(Vec3 { 1, 1, -4 }, 3, rings, 0, material)), material, &mesh);
        ASSERT_EQ(rings + 1, mesh.v.size());
        ASSERT_EQ(3 * rings, mesh.idx.size());
        ProcCheckNormalsAndWinding(mesh, "disc");
        // Each triangle once: the fan's areas sum to the polygon's.
        double area = 0;
        for (size_t t = 0; t < mesh.idx.size(); t += 3) {
            double face[3];
            ProcCross(mesh.v[mesh.idx[t]].p, mesh.v[mesh.idx[t + 1]].p, mesh.v[mesh.idx[t + 2]].p, face);
            EXPECT_LT(face[2], 0.0);
            area += -face[2] / 2;
        }
        EXPECT_NEAR(0.5 * rings * 9 * sin(2 * ProcPi / rings), area, 1e-4) << rings;
    }
}

//============================================================================
// Rectangle
//============================================================================
TEST_F(ProcFixture, RectCornersAndTextureLayouts) {
    const GrRect rect  = { -1, 2, 3, 8 };
    const float  z     = 0.5f;
    const float  px[4] = { -1, -1, 3, 3 };
    const float  py[4] = { 2, 8, 2, 8 };
    const struct {
        u32   kind;
        float uv[4][2];
    } cases[] = {
        { 1, { { 0, 1 }, { 0, 0 }, { 1, 1 }, { 1, 0 } } },
        { 0, { { -1, -1 }, { -1, 1 }, { 1, -1 }, { 1, 1 } } },
        { 3, { { -1, -1 }, { -1, 1 }, { 1, -1 }, { 1, 1 } } },
    };
    HGrMaterial material = ProcMaterial(0xFF808080);
    for (const auto & c : cases) {
        ProcMesh geo = ProcRead(Keep(GrBuildRectGeoset(rect, z, c.kind)));
        ProcMesh fromModel;
        ProcExpectModelOwnsGeometry(Keep(GrBuildRectModel(rect, z, c.kind, material)), material, &fromModel);
        for (const ProcMesh * mesh : { &geo, &fromModel }) {
            EXPECT_EQ(261u, mesh->fvf);
            ASSERT_EQ(4u, mesh->v.size());
            for (size_t i = 0; i < 4; ++i)
                ProcExpectVertex(mesh->v[i], ProcVert { { px[i], py[i], z }, { 0, 0, -1 }, { c.uv[i][0], c.uv[i][1] } },
                                 0, "rect", i);
            EXPECT_EQ(std::vector<u16>({ 0, 1, 2, 2, 1, 3 }), mesh->idx);
            ProcCheckNormalsAndWinding(*mesh, "rect");
        }
    }
}

//============================================================================
// Solid colours
//============================================================================
struct ProcRgb {
    int r, g, b;
};

ProcRgb ProcFrom565 (u32 c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return ProcRgb { (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2) };
}

// Decodes a colour block into ARGB pixels: DXT1 rules (three colours and
// transparent black when colour 0 is not above colour 1), or always four
// colours as the colour half of a DXT5 block decodes.
void ProcDecodeColorBlock (const u8 * block, bool dxt1, u32 out[16]) {
    const u32     c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
    const ProcRgb e0 = ProcFrom565(c0), e1 = ProcFrom565(c1);
    ProcRgb       pal[4]   = { e0, e1, {}, {} };
    int           alpha[4] = { 255, 255, 255, 255 };
    if (!dxt1 || c0 > c1) {
        pal[2] = { (2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3 };
        pal[3] = { (e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3 };
    }
    else {
        pal[2]   = { (e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2 };
        pal[3]   = { 0, 0, 0 };
        alpha[3] = 0;
    }
    const u32 bits = block[4] | (block[5] << 8) | (block[6] << 16) | ((u32)block[7] << 24);
    for (int i = 0; i < 16; ++i) {
        const int k = (bits >> (2 * i)) & 3;
        out[i]      = ((u32)alpha[k] << 24) | ((u32)pal[k].r << 16) | ((u32)pal[k].g << 8) | (u32)pal[k].b;
    }
}

void ProcDecodeAlphaBlock (const u8 * block, u32 out[16]) {
    const int a0 = block[0], a1 = block[1];
    int       pal[8] = { a0, a1 };
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            pal[1 + i] = ((7 - i) * a0 + i * a1) / 7;
    }
    else {
        for (int i = 1; i < 5; ++i)
            pal[1 + i] = ((5 - i) * a0 + i * a1) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
    u64 bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= (u64)block[2 + i] << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i] = (out[i] & 0x00FFFFFF) | ((u32)pal[(bits >> (3 * i)) & 7] << 24);
}

// The 16 pixels of a level of a 4 x 4 DXT1 or DXT5 image (one block).
void ProcDecodeLevel (u32 format, const void * level, u32 out[16]) {
    const u8 * block = (const u8 *)level;
    if (format == GR_FORMAT_DXT5) {
        ProcDecodeColorBlock(block + 8, false, out);
        ProcDecodeAlphaBlock(block, out);
    }
    else {
        ProcDecodeColorBlock(block, true, out);
    }
}

const u32 ProcSolidColors[] = {
    0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF14A45C, 0xFFEC1B70, // opaque
    0x80FF0000, 0x7F14A45C, 0x01FFFFFF, 0xFE3060C0,             // translucent
    0x00000000, 0x00FFFFFF, 0x0014A45C,                         // transparent
};

// One 4 x 4 image of a solid colour: its format, dims, levels and pixels.
void ProcExpectSolidImage (u32 format, Coord2u dims, u32 levelCount, const void * const * bits, u32 argb,
                           u32 levels) {
    const u32 alpha = argb >> 24;
    EXPECT_EQ(alpha == 0 || alpha == 255 ? (u32)GR_FORMAT_DXT1 : (u32)GR_FORMAT_DXT5, format) << std::hex << argb;
    EXPECT_EQ(4u, dims.x);
    EXPECT_EQ(4u, dims.y);
    ASSERT_EQ(levels, levelCount);
    ASSERT_TRUE(bits != nullptr);
    for (u32 level = 0; level < levels; ++level) {
        const u8 * block = (const u8 *)bits[level];
        if (alpha == 0) {
            // The all-ones block, whatever the colour asked for.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(0xFF, block[i]) << std::hex << argb << " level " << level;
        }
        if (format == GR_FORMAT_DXT5) {
            // A four-colour block in any decoder's reading.
            const u32 c0 = block[8] | (block[9] << 8), c1 = block[10] | (block[11] << 8);
            EXPECT_GT(c0, c1) << std::hex << argb;
        }
        u32 pixels[16];
        ProcDecodeLevel(format, block, pixels);
        for (u32 p : pixels) {
            if (alpha == 0) {
                EXPECT_EQ(0u, p) << std::hex << argb;
                continue;
            }
            EXPECT_EQ(alpha, p >> 24) << std::hex << argb << " level " << level;
            for (int shift : { 16, 8, 0 })
                EXPECT_NEAR((int)((argb >> shift) & 0xFF), (int)((p >> shift) & 0xFF), 3)
                    << std::hex << argb << " got " << p << " level " << level;
        }
    }
}

void ProcExpectSolidTexture (const CIGrTexture2dData * data, u32 argb, u32 levels) {
    ASSERT_TRUE(data != nullptr);
    ProcExpectSolidImage(data->m_format, data->m_dims, data->m_levels, data->m_bits, argb, levels);
}

TEST_F(ProcFixture, SolidColorTextureIsOneBlockAtEveryLevel) {
    for (u32 argb : ProcSolidColors) {
        HGrTexture                texture = Keep(GrBuildSolidColorTexture(&argb));
        const CIGrTexture2dData * data    = IGrTexture2dGetData(IGrTextureFromHandle(texture));
        ProcExpectSolidTexture(data, argb, 3);
        EXPECT_EQ(0u, data->m_flags) << std::hex << argb;
    }
}

TEST_F(ProcFixture, SolidColorTextureTakesTheFlags) {
    const u32 argb = 0x80FF0000;
    const struct {
        u32 flags;
        u32 levels;
        u32 dataFlags;
    } cases[] = {
        { 0, 3, 0 },
        { GR_TEXTURE_NO_MIP_LEVELS, 1, GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL },
        { GR_TEXTURE_FULL_DETAIL | GR_TEXTURE_BLIT_SOURCE, 3, GR_TEXTURE_FULL_DETAIL | GR_TEXTURE_BLIT_SOURCE },
        // The level table is the builder's own: it is copied, never handed over.
        { GR_TEXTURE_TRANSFER_OWNERSHIP, 3, 0 },
    };
    for (const auto & c : cases) {
        HGrTexture                texture = Keep(GrBuildSolidColorTextureFlags(&argb, c.flags));
        const CIGrTexture2dData * data    = IGrTexture2dGetData(IGrTextureFromHandle(texture));
        ProcExpectSolidTexture(data, argb, c.levels);
        EXPECT_EQ(c.dataFlags, data->m_flags) << c.flags;
    }
}

// The cube form: every face is the same solid image, and the cube is read only.
TEST_F(ProcFixture, SolidColorCubeTextureHasSixSolidFaces) {
    const struct {
        u32 flags;
        u32 levels;
        u32 dataFlags;
    } cases[] = {
        { 0, 3, 0 },
        { GR_TEXTURE_NO_MIP_LEVELS, 1, GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL },
        { GR_TEXTURE_TRANSFER_OWNERSHIP, 3, 0 },
    };
    for (const auto & c : cases) {
        for (u32 argb : ProcSolidColors) {
            SCOPED_TRACE(testing::Message() << std::hex << argb << " flags " << c.flags);
            HGrTexture            texture = Keep(GrBuildSolidColorCubeTexture(&argb, c.flags));
            CIGrTexture *         ref     = IGrTextureFromHandle(texture);
            ASSERT_TRUE(ref != nullptr);
            EXPECT_EQ((u32)DDI_TEXTURE_CUBE, IGrTextureGetType(ref));
            CIGrTextureCubeData * data = IGrTextureCubeGetData(ref);
            ASSERT_TRUE(data != nullptr);
            EXPECT_EQ(c.dataFlags, data->m_flags);
            ASSERT_TRUE(data->m_bits != nullptr);
            for (u32 face = 0; face < 6; ++face)
                ProcExpectSolidImage(data->m_format, data->m_dims, data->m_levels,
                                     (const void * const *)data->m_bits[face], argb, c.levels);
        }
    }
    const u32 red = 0xFFFF0000;
    EXPECT_ASSERTION(GrBuildSolidColorCubeTexture(&red, GR_TEXTURE_ENABLE_MODIFICATION),
                     "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)");
}

// The shader the material module makes for one layer of that op and flags:
// equal shaders are shared, so the pointer tells the op.
CIGrShader * ProcReferenceShader (u32 materialFlags, i32 op, std::vector<HandleRec *> * keep) {
    const u32  white   = 0xFFFFFFFF;
    HGrTexture texture = GrBuildSolidColorTexture(&white);
    keep->push_back(texture);
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, materialFlags, 0);
    keep->push_back(material);
    return IGrMaterialFromHandle(material)->m_shader;
}

TEST_F(ProcFixture, SolidColorMaterialBlendsUnlessOpaque) {
    const struct {
        u32 argb;
        u32 materialFlags;
        i32 op;
    } cases[] = {
        { 0xFF336699, 0, GR_TEXOP_LOAD },      { 0x80336699, 0, GR_TEXOP_BLEND },
        { 0x00336699, 0, GR_TEXOP_BLEND },     { 0xFF000000, 0x20003E0, GR_TEXOP_LOAD },
        { 0x7F00FF00, 0x140, GR_TEXOP_BLEND },
    };
    for (const auto & c : cases) {
        HGrMaterial    handle   = Keep(GrBuildSolidColorMaterial(&c.argb, c.materialFlags, 0));
        CIGrMaterial * material = IGrMaterialFromHandle(handle);
        EXPECT_EQ(ProcReferenceShader(c.materialFlags, c.op, &m_handles), material->m_shader) << std::hex << c.argb;
        const i32 otherOp = c.op == GR_TEXOP_LOAD ? GR_TEXOP_BLEND : GR_TEXOP_LOAD;
        EXPECT_NE(ProcReferenceShader(c.materialFlags, otherOp, &m_handles), material->m_shader);
        EXPECT_EQ(c.materialFlags, material->m_flags);

        // The material holds the only reference on its texture.
        ASSERT_EQ(1u, material->m_textureSet->m_texture.Count());
        CIGrTexture * texture = material->m_textureSet->m_texture[0];
        EXPECT_EQ(1, texture->m_refCount.load());
        ProcExpectSolidTexture(IGrTexture2dGetData(texture), c.argb, 3);
    }
}

TEST_F(ProcFixture, PlainSolidColorMaterialUsesNoFlags) {
    const u32 colors[] = { 0xFFC8C8C8, 0xA8FFFF00 };
    for (u32 argb : colors) {
        CIGrMaterial * plain = IGrMaterialFromHandle(Keep(GrBuildSolidColorMaterialPlain(&argb)));
        CIGrMaterial * full  = IGrMaterialFromHandle(Keep(GrBuildSolidColorMaterial(&argb, 0, 0)));
        EXPECT_EQ(0u, plain->m_flags);
        EXPECT_EQ(full->m_shader, plain->m_shader);
        EXPECT_EQ(full->m_sortOrder, plain->m_sortOrder);
        const u32 textureFlags = IGrTexture2dGetData(plain->m_textureSet->m_texture[0])->m_flags;
        EXPECT_EQ(0u, textureFlags);
    }
}

} // namespace GrProcTest
