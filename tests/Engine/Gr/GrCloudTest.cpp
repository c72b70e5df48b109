// GrCloudTest: particle clouds spawning, moving, hitting planes and stopping, their age tables and flipbooks, and the vertices they write.
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrCloud.h"

#include "Engine/Gr/GrCloudInt.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "GrTestContext.h"
#include "GrTestRefusedGeoset.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace GrCloudTest {

// The numbers the generator hands out while a test scripts it; running
// past the script is a failure of the test's reckoning of the draws.
std::vector<u32> g_cloudScript;
size_t           g_cloudScriptPos;

u32 CloudScripted () {
    if (g_cloudScriptPos >= g_cloudScript.size()) {
        ADD_FAILURE() << "more random draws than scripted";
        return 0;
    }
    return g_cloudScript[g_cloudScriptPos++];
}

// A draw from {min, max} by the formula, in double.
double CloudDraw (double min, double max, u32 r) {
    return min + r * (max - min) / 32767.0;
}

const double   kCloudPi       = 3.14159265358979323846;
const Vec3     kCloudZero     = { 0, 0, 0 };
const GrMinMax kCloudNone     = { 0, 0 };
const GrMinMax kCloudUnitMass = { 1, 1 };
const u32      kCloudActive[] = { 1, 1, 1, 1 };

struct CloudOut {
    std::vector<GrCloudVertex> v;
    std::vector<u16>           idx;
    u32                        transformed = 99;
};

class CloudFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrMatrixSetIdentity(&m_identity);
    }
    void TearDown () override {
        MathRandSetSource(nullptr);
        for (HandleRec * h : m_handles)
            HandleClose(h);
        GrTestContext::Fixture::TearDown();
    }

    HGrCloud Make (const GrMinMax & lifetime = { 1, 1 }, u32 flags = 0, float scale = 1,
                   const Vec3 & force = kCloudZero, const Vec3 & acceleration = kCloudZero, float drag = 0) {
        HGrCloud c = GrCloudCreate(0, scale, force, acceleration, drag, lifetime, 0, nullptr, flags);
        m_handles.push_back(c);
        return c;
    }
    // An emitter with only a shape, spread and period; unit mass.
    u32 AddEmitter (HGrCloud c, u32 shape, float period, const GrMinMax & spread = kCloudNone) {
        return GrCloudAddEmitter(c, shape, period, spread, kCloudZero, kCloudNone, kCloudNone, kCloudNone,
                                 kCloudUnitMass);
    }
    void Script (std::vector<u32> numbers) {
        g_cloudScript    = std::move(numbers);
        g_cloudScriptPos = 0;
        MathRandSetSource(CloudScripted);
    }
    bool ScriptUsedUp () const { return g_cloudScriptPos == g_cloudScript.size(); }

    static CGrCloud *              Object (HGrCloud c) { return IGrCloudFromHandle(c); }
    static TArray<CloudParticle> & Particles (HGrCloud c) { return Object(c)->m_particleArray; }
    static void Inject (HGrCloud c, const Vec3 & p, const Vec3 & v, const Vec3 & a, float age, float lifetime,
                        u32 variant = 0) {
        CloudParticle q = { p, v, a, 1, age, lifetime, variant };
        Particles(c).Add(q);
    }

    // What a back-end reads: the counts, then one output.
    CloudOut Read (HGrCloud c, u32 drawFlags = 0, const GrMatrix * world = nullptr, const GrMatrix * view = nullptr) {
        CGrDynGeometry * g = Object(c);
        CloudOut         out;
        out.v.resize(g->GetVertexCount());
        out.idx.resize(g->GetIndexCount());
        g->OutputVertices((u32)out.v.size(), out.v.data(), g->GetState(), (u32)out.idx.size(), out.idx.data(),
                          world ? world : &m_identity, view ? view : &m_identity, &out.transformed, drawFlags);
        return out;
    }

    std::vector<HandleRec *> m_handles;
    GrMatrix                 m_identity;
};

void CloudExpectVec (const Vec3 & got, double x, double y, double z, double tol, const char * what) {
    EXPECT_NEAR(got.x, x, tol) << what;
    EXPECT_NEAR(got.y, y, tol) << what;
    EXPECT_NEAR(got.z, z, tol) << what;
}

void CloudExpectVertex (const GrCloudVertex & v, double x, double y, double z, const char * what) {
    EXPECT_NEAR(v.x, x, 2e-2) << what;
    EXPECT_NEAR(v.y, y, 2e-2) << what;
    EXPECT_NEAR(v.z, z, 2e-2) << what;
}

// Rows of a matrix: rotation by 90 degrees about z (x to y) and a translation.
GrMatrix CloudTurnedMatrix (const Vec3 & t) {
    const float r0[4] = { 0, -1, 0, t.x };
    const float r1[4] = { 1, 0, 0, t.y };
    const float r2[4] = { 0, 0, 1, t.z };
    GrMatrix    m;
    GrMatrixFromRows(&m, r0, r1, r2);
    return m;
}

} // namespace GrCloudTest

using namespace GrCloudTest;

//============================================================================
// Creation
//============================================================================
TEST_F(CloudFixture, ANewCloudIsEmptyDynamicGeometry) {
    HGrCloud         c = GrCloudCreate(4, 2, kCloudZero, kCloudZero, 0, GrMinMax { 1, 2 }, 0, nullptr, 0);
    CGrDynGeometry * g = Object(c);
    m_handles.push_back(c);
    EXPECT_EQ(g->GetState(), 265u);
    EXPECT_EQ(g->GetKindValue(), 0u);
    EXPECT_EQ(g->GetTransformCount(), 5u);
    EXPECT_EQ(g->GetGroupCount(), 1u);
    EXPECT_EQ(g->GetVertexCount(), 0u);
    EXPECT_EQ(g->GetIndexCount(), 0u);
    EXPECT_EQ(Object(c)->m_colorTable.Count(), 1u);
    EXPECT_EQ(Object(c)->m_colorTable[0], 0xFFFFFFFFu);
    EXPECT_EQ(Object(c)->m_sampleRate, 0.0f);
    EXPECT_EQ(AddEmitter(c, GR_CLOUD_SHAPE_LINE, 1), 0u);
    EXPECT_EQ(AddEmitter(c, GR_CLOUD_SHAPE_LINE, 1), 1u);
}

// Flat quads are quads; the flag word keeps what it was given.
TEST_F(CloudFixture, FlagsAndCounts) {
    struct Case {
        u32 flags, stored, verticesPer, indicesPer;
    };
    const Case cases[] = {
        { 0, 0, 3, 0 },
        { GR_CLOUD_QUAD_GEOMETRY, GR_CLOUD_QUAD_GEOMETRY, 4, 6 },
        { GR_CLOUD_FLAT_QUADS, GR_CLOUD_FLAT_QUADS | GR_CLOUD_QUAD_GEOMETRY, 4, 6 },
        { 0x100, 0x100, 3, 0 },
    };
    for (const Case & k : cases) {
        HGrCloud c = Make({ 1, 1 }, k.flags);
        for (int i = 0; i < 3; ++i)
            Inject(c, kCloudZero, kCloudZero, kCloudZero, 0, 1);
        EXPECT_EQ(Object(c)->m_flags, k.stored) << k.flags;
        EXPECT_EQ(Object(c)->GetVertexCount(), 3 * k.verticesPer) << k.flags;
        EXPECT_EQ(Object(c)->GetIndexCount(), 3 * k.indicesPer) << k.flags;
    }
}

TEST_F(CloudFixture, BadArgumentsAssert) {
    HGrCloud c = Make();
    EXPECT_ASSERTION(GrCloudCreate(0, 1, kCloudZero, kCloudZero, 0, GrMinMax { 0, 1 }, 0, nullptr, 0),
                     "particleLifetime.min > 0");
    EXPECT_ASSERTION(GrCloudCreate(0, 1, kCloudZero, kCloudZero, 0, GrMinMax { 1, 1 }, 0.5f, nullptr, 0),
                     "rebirthCloudPtr || !rebirthProbability");
    EXPECT_ASSERTION(GrCloudCreate(0, 1, kCloudZero, kCloudZero, 0, GrMinMax { 2, 1 }, 0, nullptr, 0),
                     "range.min <= range.max");
    EXPECT_ASSERTION(AddEmitter(c, GR_CLOUD_SHAPE_LINE, 0), "period > 0");
    EXPECT_ASSERTION(
        GrCloudAddEmitter(c, 0, 1, kCloudNone, kCloudZero, kCloudNone, kCloudNone, kCloudNone, GrMinMax { 0, 1 }),
        "particleMass.min > 0");
    EXPECT_ASSERTION(AddEmitter(c, GR_CLOUD_SHAPE_LINE, 1, GrMinMax { 1, 0 }), "range.min <= range.max");
    const u32 submodel[1] = { 0 };
    EXPECT_ASSERTION(GrCloudSetEmitterModel(c, (u32)-1, nullptr, 1, submodel), "emitter != (unsigned)-1");
    EXPECT_ASSERTION(GrCloudSetEmitterModel(c, 0, nullptr, 0, submodel), "submodelCount && submodel");
    EXPECT_ASSERTION(GrCloudSetEmitterModel(c, 0, nullptr, 1, nullptr), "submodelCount && submodel");
    EXPECT_EQ(Object(c)->m_emitters.Count(), 0u);
}

// The rebirth cloud lives as long as the cloud that names it.
TEST_F(CloudFixture, RebirthCloudIsHeldUntilTheCloudGoes) {
    HGrCloud  rebirth = GrCloudCreate(0, 1, kCloudZero, kCloudZero, 0, GrMinMax { 1, 1 }, 0, nullptr, 0);
    const u32 id      = Object(rebirth)->m_id;
    HGrCloud  c       = GrCloudCreate(0, 1, kCloudZero, kCloudZero, 0, GrMinMax { 1, 1 }, 0.5f, rebirth, 0);
    // round(0.5 x 32767), half away from zero
    EXPECT_EQ(Object(c)->m_rebirthProbability, 16384u);
    HandleClose(rebirth);
    EXPECT_TRUE(IdMgrIsValid(GrIdGetMgr(DDI_ID_DYNAMIC_VERTEX_SET), id));
    HandleClose(c);
    EXPECT_FALSE(IdMgrIsValid(GrIdGetMgr(DDI_ID_DYNAMIC_VERTEX_SET), id));
}

// Room for min(128, floor(L / period) + 1) spawns of every emitter beyond
// the particles there are.
TEST_F(CloudFixture, AddingEmittersReservesRoom) {
    HGrCloud c = Make({ 1, 3 });
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 0, 1);
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 0.5f); // 7
    EXPECT_GE(Particles(c).Alloc(), 1u + 7u);
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 0.001f); // 128, not 3001
    EXPECT_GE(Particles(c).Alloc(), 1u + 7u + 128u);
    EXPECT_LT(Particles(c).Alloc(), 1000u);
    EXPECT_EQ(Particles(c).Count(), 1u);
}

//============================================================================
// Spawning
//============================================================================
// A new emitter's accumulator starts full: its first step spawns however
// short; the bound is the particle's point widened by 1.5 x scale.
TEST_F(CloudFixture, FirstStepSpawnsAndBoundsTheParticle) {
    HGrCloud c = Make({ 5, 5 }, 0, 2);
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 2);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 1, 2, 3 });
    GrCloudSetTransform(c, 0);
    EXPECT_EQ(GrCloudAdvance(c, 0.001f, kCloudZero, 1, kCloudActive), 1);
    ASSERT_EQ(Particles(c).Count(), 1u);
    CloudExpectVec(Particles(c)[0].position, 1, 2, 3, 1e-6, "at the emitter");
    const GrBound & b = Object(c)->m_bound;
    CloudExpectVec(b.centre, 1, 2, 3, 1e-5, "centre");
    CloudExpectVec(b.m_boxExtent, 3, 3, 3, 1e-5, "extent");
    // The next short step is within the period: nothing more.
    GrCloudAdvance(c, 0.001f, kCloudZero, 1, kCloudActive);
    EXPECT_EQ(Particles(c).Count(), 1u);
}

// Every draw of a spawn in order: the shape's, inherit, radial, random
// speed, mass, lifetime, variant; worked out here from the formulas.
TEST_F(CloudFixture, FirstParticleFollowsTheScriptedDraws) {
    HGrCloud c = Make({ 1, 3 }, 0, 1, Vec3 { 0, 0, -2 }, Vec3 { 0, 0, 1 });
    GrCloudAddEmitter(c, GR_CLOUD_SHAPE_LINE, 0.5f, GrMinMax { 1, 3 }, Vec3 { 1, 0, 0 }, GrMinMax { 0, 0 },
                      GrMinMax { 2, 2 }, GrMinMax { 0, 1 }, GrMinMax { 2, 4 });
    const u32 rSpread = 16384, rMass = 8000, rLife = 32767, rVariant = 0x1236;
    // The ball's first try (1, 1, 1) lies outside it and is drawn again.
    const u32 rz = 24575, ry = 16383, rx = 8191;
    Script({ rSpread, 32767, 32767, 32767, rz, ry, rx, rMass, rLife, rVariant });
    EXPECT_EQ(GrCloudAdvance(c, 0.25f, kCloudZero, 1, kCloudActive), 1);
    EXPECT_TRUE(ScriptUsedUp());
    ASSERT_EQ(Particles(c).Count(), 1u);
    const CloudParticle & q = Particles(c)[0];

    // Spawned at s = 0 of a still emitter at the origin, a quarter second
    // before the step's end, along row 0 of the identity.
    const double o    = CloudDraw(1, 3, rSpread);
    const double mass = CloudDraw(2, 4, rMass);
    const double bz = rz * 2.0 / 32767 - 1, by = ry * 2.0 / 32767 - 1, bx = rx * 2.0 / 32767 - 1;
    // velocity: base + radial 2 x offset + the ball's vector
    const double v0[3] = { 1 + 2 * o + bx, by, bz };
    const double a[3]  = { 0, 0, -2 / mass + 1 };
    const double dt    = 0.25;
    EXPECT_EQ(q.lifetime, 3.0f);
    EXPECT_EQ(q.variant, 6u);
    EXPECT_NEAR(q.invMass, 1 / mass, 1e-6);
    EXPECT_NEAR(q.age, 0.25, 1e-7);
    CloudExpectVec(q.acceleration, a[0], a[1], a[2], 1e-5, "acceleration");
    const double p0[3] = { o, 0, 0 };
    CloudExpectVec(q.velocity, v0[0] + dt * a[0], v0[1] + dt * a[1], v0[2] + dt * a[2], 1e-5, "velocity");
    CloudExpectVec(q.position, p0[0] + dt * (v0[0] + dt * a[0] / 2), p0[1] + dt * (v0[1] + dt * a[1] / 2),
                   p0[2] + dt * (v0[2] + dt * a[2] / 2), 1e-5, "position");
}

// The shapes' offsets in the frame of a turned emitter (row 0 = (0, -1, 0),
// row 1 = (1, 0, 0)) at (10, 0, 0); the variant's draw comes last.
TEST_F(CloudFixture, ShapesPlaceParticlesByTheirDraws) {
    struct Case {
        const char *     name;
        u32              shape;
        GrMinMax         spread;
        std::vector<u32> draws;
        double           x, y, z;
        double           tol;
    };
    const double th = 2 * kCloudPi * 8192 / 32767.0;
    const double u = 2 * (24000 / 32767.0 - 0.5), v = 2 * (1000 / 32767.0 - 0.5);
    const double bz = 30000 * 2.0 / 32767 - 1, by = 20000 * 2.0 / 32767 - 1, bx = 9000 * 2.0 / 32767 - 1;
    const double bl      = sqrt(bx * bx + by * by + bz * bz);
    const Case   cases[] = {
          // R = 2 from a zero extent: only theta is drawn; o = R cos th r0 + R sin th r1
        { "disc", GR_CLOUD_SHAPE_DISC, { 2, 2 }, { 8192 }, 10 + 2 * sin(th), -2 * cos(th), 0, 1e-4 },
        { "disc zero", GR_CLOUD_SHAPE_DISC, { 0, 0 }, {}, 10, 0, 0, 1e-6 },
        { "line", GR_CLOUD_SHAPE_LINE, { 1, 3 }, { 20000 }, 10, -CloudDraw(1, 3, 20000), 0, 1e-4 },
        // o = (max u) r0 + (min v) r1
        { "rect", GR_CLOUD_SHAPE_RECT, { 1, 3 }, { 24000, 1000 }, 10 + 1 * v, -3 * u, 0, 1e-4 },
        // a point of the ball of radius 1: z, y, x in that order of draws
        // (world axes: the sphere's vector is not turned by the emitter)
        { "ball", GR_CLOUD_SHAPE_SPHERE, { 0, 1 }, { 30000, 20000, 9000 }, 10 + bx, by, bz, 1e-4 },
        // a direction at length 2 (the root is the fast one: 1/256)
        { "shell",
            GR_CLOUD_SHAPE_SPHERE,
            { 2, 2 },
            { 30000, 20000, 9000 },
            10 + 2 * bx / bl,
            2 * by / bl,
            2 * bz / bl,
            2e-2 },
        // without a model the path's point, nothing drawn
        { "model none", GR_CLOUD_SHAPE_MODEL, { 1, 1 }, {}, 10, 0, 0, 1e-6 },
    };
    const GrMatrix turned = CloudTurnedMatrix(Vec3 { 10, 0, 0 });
    for (const Case & k : cases) {
        SCOPED_TRACE(k.name);
        HGrCloud c = Make({ 5, 5 });
        AddEmitter(c, k.shape, 1, k.spread);
        GrTransformSetMatrix(GR_TRANSFORM_WORLD, &turned);
        GrCloudSetTransform(c, 0);
        std::vector<u32> draws = k.draws;
        draws.push_back(3);
        Script(draws);
        GrCloudAdvance(c, 0.1f, kCloudZero, 1, kCloudActive);
        EXPECT_TRUE(ScriptUsedUp());
        MathRandSetSource(nullptr);
        ASSERT_EQ(Particles(c).Count(), 1u);
        CloudExpectVec(Particles(c)[0].position, k.x, k.y, k.z, k.tol, k.name);
        EXPECT_EQ(Particles(c)[0].variant, 3u);
    }
}

// Spawns lie on the cubic from the last position to this one with the
// last and this step's velocities as tangents; inherit 1 gives each the
// path's velocity there.
TEST_F(CloudFixture, SpawnsFollowThePathBetweenSteps) {
    HGrCloud c = Make({ 100, 100 });
    GrCloudAddEmitter(c, GR_CLOUD_SHAPE_LINE, 1, kCloudNone, kCloudZero, GrMinMax { 1, 1 }, kCloudNone, kCloudNone,
                      kCloudUnitMass);
    struct Case {
        float  x; // the emitter's place for the step
        float  dt;
        double px; // the newest particle after the step
        double vx;
    };
    const Case cases[] = {
        // s = 0 at rest at the origin
        { 0, 0.5f, 0, 0 },
        // from 0 to 2 in 1 s, starting still: s = 0.5, C = 0.75, C' = 2.5,
        // then half a second of flight
        { 2, 1, 0.75 + 0.5 * 2.5, 2.5 },
        // standing at 2 after arriving at speed 2: C = 2.25, C' = -0.5
        { 2, 1, 2.25 - 0.5 * 0.5, -0.5 },
    };
    u32 expected = 0;
    for (const Case & k : cases) {
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { k.x, 0, 0 });
        GrCloudSetTransform(c, 0);
        GrCloudAdvance(c, k.dt, kCloudZero, 1, kCloudActive);
        ASSERT_EQ(Particles(c).Count(), ++expected);
        const CloudParticle & q = Particles(c)[expected - 1];
        EXPECT_NEAR(q.position.x, k.px, 1e-5) << expected;
        EXPECT_NEAR(q.velocity.x, k.vx, 1e-5) << expected;
    }
}

// Model-shaped emitters spawn on a vertex of the drawn submodel in world
// space, pushed off along its normal's side by the spread.
TEST_F(CloudFixture, ModelShapeSpawnsOnTheSubmodelsVertices) {
    struct CloudPosNormal {
        float x, y, z, nx, ny, nz;
    };
    const CloudPosNormal verts[3] = { { 0, 0, 0, 0, 0, 1 }, { 1, 2, 0, 0, 0, 1 }, { 5, 5, 5, 0, 0, 1 } };
    const u16            idx[3]   = { 0, 1, 2 };
    HGrGeoset            geoset   = GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_NORMAL, verts, 3, idx, 0);
    HGrTexture           texture  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 0, 0);
    const i32            op[1]    = { 0 };
    HGrMaterial          material = GrMaterialCreate(1, &texture, op, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(texture);
    const HGrGeometry geometry[1] = { geoset };
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 3, 4, 5 });
    HGrModel model = GrModelCreate(1, geometry, &material, nullptr, nullptr);
    GrModelSetWorldTransform(model, 0);
    GrMaterialClose(material);
    HandleClose(geoset);
    m_handles.push_back(model);

    struct Case {
        GrMinMax         spread;
        std::vector<u32> draws; // submodel, vertex, [ball z, y, x], variant
        double           x, y, z;
    };
    const Case cases[] = {
        { { 0, 0 }, { 7, 4, 0 }, 4, 6, 5 },
        // a ball point below the surface (z -0.5) is turned to the normal's side
        { { 0, 1 }, { 7, 4, 8191, 16383, 16383, 0 }, 4, 6, 5 + 0.5 },
    };
    const u32 submodel[1] = { 0 };
    for (const Case & k : cases) {
        HGrCloud c = Make({ 5, 5 });
        AddEmitter(c, GR_CLOUD_SHAPE_MODEL, 1, k.spread);
        GrCloudSetEmitterModel(c, 0, model, 1, submodel);
        // An emitter past the last is ignored.
        GrCloudSetEmitterModel(c, 1, model, 1, submodel);
        Script(k.draws);
        GrCloudAdvance(c, 0.1f, kCloudZero, 1, kCloudActive);
        EXPECT_TRUE(ScriptUsedUp());
        MathRandSetSource(nullptr);
        ASSERT_EQ(Particles(c).Count(), 1u);
        CloudExpectVec(Particles(c)[0].position, k.x, k.y, k.z, 1e-3, "on vertex 1");
    }
}

// A model whose group data the combiner refused has no matrices to place
// its vertices with: its emitter spawns as one without a model would.
TEST_F(CloudFixture, ModelShapeOverARefusedModelSpawnsWithoutIt) {
    const float       positions[3][3] = { { 0, 0, 0 }, { 1, 2, 0 }, { 5, 5, 5 } };
    HGrGeoset         geoset          = GrTestShortGroupGeoset(positions, 2);
    HGrMaterial       material        = GrTestPlainMaterial();
    const HGrGeometry geometry[1] = { geoset };
    CTestLogCapture   log;
    HGrModel          model = GrModelCreate(1, geometry, &material, nullptr, nullptr);
    GrMaterialClose(material);
    HandleClose(geoset);
    m_handles.push_back(model);
    EXPECT_EQ(1, log.Count(L"the model is not drawn"));

    const u32 submodel[1] = { 0 };
    HGrCloud  c           = Make({ 5, 5 });
    AddEmitter(c, GR_CLOUD_SHAPE_MODEL, 1);
    GrCloudSetEmitterModel(c, 0, model, 1, submodel);
    GrCloudAdvance(c, 0.1f, kCloudZero, 1, kCloudActive);
    EXPECT_EQ(Particles(c).Count(), 1u);
}

// dt 0: nothing ages, nothing spawns, nothing is drawn from the generator,
// and the following steps go on as if it had not happened.
TEST_F(CloudFixture, ZeroStepChangesNothing) {
    HGrCloud a = Make({ 0.5f, 1.5f }, 0, 1, Vec3 { 0, 0, -1 });
    HGrCloud b = Make({ 0.5f, 1.5f }, 0, 1, Vec3 { 0, 0, -1 });
    for (HGrCloud c : { a, b })
        GrCloudAddEmitter(c, GR_CLOUD_SHAPE_SPHERE, 0.1f, GrMinMax { 0, 1 }, Vec3 { 1, 0, 0 }, kCloudNone,
                          GrMinMax { 0, 2 }, GrMinMax { 0, 1 }, GrMinMax { 1, 2 });
    MathRandSeed(5, 5);
    GrCloudAdvance(a, 0.35f, kCloudZero, 1, kCloudActive);
    MathRandSeed(5, 5);
    GrCloudAdvance(b, 0.35f, kCloudZero, 1, kCloudActive);
    ASSERT_GT(Particles(a).Count(), 0u);

    const std::vector<CloudParticle> before(Particles(a).begin(), Particles(a).end());
    const GrBound                    bound = Object(a)->m_bound;
    Script({});
    EXPECT_EQ(GrCloudAdvance(a, 0, kCloudZero, 1, kCloudActive), 1);
    MathRandSetSource(nullptr);
    ASSERT_EQ(Particles(a).Count(), before.size());
    EXPECT_EQ(memcmp(Particles(a).Data(), before.data(), before.size() * sizeof(CloudParticle)), 0);
    EXPECT_EQ(memcmp(&Object(a)->m_bound, &bound, sizeof(bound)), 0);

    MathRandSeed(9, 9);
    GrCloudAdvance(a, 0.3f, kCloudZero, 1, kCloudActive);
    MathRandSeed(9, 9);
    GrCloudAdvance(b, 0.3f, kCloudZero, 1, kCloudActive);
    ASSERT_EQ(Particles(a).Count(), Particles(b).Count());
    EXPECT_EQ(memcmp(Particles(a).Data(), Particles(b).Data(), Particles(a).Count() * sizeof(CloudParticle)), 0);
}

// After a long pause only the spawns younger than the longest life are
// made: about L / period of them, whatever the pause.
TEST_F(CloudFixture, LongPauseSkipsSpawnsThatWouldBeDead) {
    const float pauses[] = { 3, 100, 10000 };
    for (float pause : pauses) {
        HGrCloud c = Make({ 1, 1 });
        AddEmitter(c, GR_CLOUD_SHAPE_LINE, 0.1f);
        GrCloudAdvance(c, pause, kCloudZero, 1, kCloudActive);
        EXPECT_GE(Particles(c).Count(), 9u) << pause;
        EXPECT_LE(Particles(c).Count(), 11u) << pause;
        for (const CloudParticle & q : Particles(c))
            EXPECT_LE(q.age, q.lifetime) << pause;
    }
}

// A particle spawned earlier in the step than its drawn life allows is
// gone by the step's end.
TEST_F(CloudFixture, ParticlesOlderThanTheirLifeAreRemoved) {
    HGrCloud c = Make({ 0.1f, 0.5f });
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 0.1f);
    // Spawns 0.35, 0.25, 0.15 and 0.05 s before the step's end; lifetime
    // and variant drawn for each: 0.1, 0.5, 0.1, 0.1.
    Script({ 0, 0, 32767, 0, 0, 0, 0, 0 });
    GrCloudAdvance(c, 0.35f, kCloudZero, 1, kCloudActive);
    EXPECT_TRUE(ScriptUsedUp());
    ASSERT_EQ(Particles(c).Count(), 2u);
    float ages[2] = { Particles(c)[0].age, Particles(c)[1].age };
    if (ages[0] > ages[1])
        std::swap(ages[0], ages[1]);
    EXPECT_NEAR(ages[0], 0.05f, 1e-5);
    EXPECT_NEAR(ages[1], 0.25f, 1e-5);
}

// Only existing emitters are visited, and only the active ones; an
// inactive emitter's accumulator waits.
TEST_F(CloudFixture, EmitterActivity) {
    HGrCloud c = Make({ 5, 5 });
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 2);
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 2);
    const u32 second[3] = { 0, 1, 1 };
    GrCloudAdvance(c, 0.001f, kCloudZero, 3, second);
    EXPECT_EQ(Particles(c).Count(), 1u);
    EXPECT_EQ(Object(c)->m_emitters[0].accumulator, 2.0f);
    const u32 first[1] = { 1 };
    GrCloudAdvance(c, 0.001f, kCloudZero, 1, first);
    EXPECT_EQ(Particles(c).Count(), 2u);
    GrCloudAdvance(c, 0.001f, kCloudZero, 0, nullptr);
    EXPECT_EQ(Particles(c).Count(), 2u);
}

//============================================================================
// Motion, obstacles, bounds
//============================================================================
// dt 0.5 from (0, 0, 1) at (2, 0, -4): the move reaches (1, 0, -1), the
// plane z = 0 is crossed halfway (s = 0.5) at (0.5, 0, 0).
TEST_F(CloudFixture, ObstaclesActAtTheCrossing) {
    struct Case {
        const char * name;
        u32          type;
        Vec3         p, v, a; // before the step
        bool         alive;
        double       px, py, pz, vx, vy, vz, az;
    };
    const Case cases[] = {
        // reflect to (2, 0, 4), lose half: (1, 0, 2), fly the other 0.25 s
        { "bounce", GR_CLOUD_OBSTACLE_BOUNCE, { 0, 0, 1 }, { 2, 0, -4 }, { 0, 0, 0 }, true, 0.75, 0, 0.5, 1, 0, 2, 0 },
        { "damp", GR_CLOUD_OBSTACLE_DAMP, { 0, 0, 1 }, { 2, 0, -4 }, { 0, 0, 0 }, true, 0.75, 0, -0.5, 1, 0, -2, 0 },
        // the move reaches (1, 0, -1.375): s = 1 / 2.375; it stays on the
        // plane with no velocity or acceleration
        { "stop", GR_CLOUD_OBSTACLE_STOP, { 0, 0, 1 }, { 2, 0, -4 }, { 0, 0, -3 }, true, 1 / 2.375, 0, 0, 0, 0, 0, 0 },
        { "kill", GR_CLOUD_OBSTACLE_KILL, { 0, 0, 1 }, { 2, 0, -4 }, { 0, 0, 0 }, false, 0, 0, 0, 0, 0, 0, 0 },
        // already behind the plane: never touched
        { "behind", GR_CLOUD_OBSTACLE_STOP, { 0, 0, -1 }, { 2, 0, -4 }, { 0, 0, 0 }, true, 1, 0, -3, 2, 0, -4, 0 },
        { "behind kill", GR_CLOUD_OBSTACLE_KILL, { 0, 0, -1 }, { 2, 0, -4 }, { 0, 0, 0 }, true, 1, 0, -3, 2, 0, -4, 0 },
        // Rising at 1 under -20: after the step at z -1.9 with v (2, 0, -9);
        // s = 0.1 / 2 = 0.05, v there (2, 0, 0.5) still leaves the plane's
        // front, so the normal parts of v, a and the old v go; half the
        // speed is lost and it flies 0.95 of the step: x 0.05 + 0.475.
        { "sliding",
          GR_CLOUD_OBSTACLE_DAMP,
          { 0, 0, 0.1f },
          { 2, 0, 1 },
          { 0, 0, -20 },
          true,
          0.525,
          0,
          0,
          1,
          0,
          0,
          0 },
    };
    const float plane[1][4] = { { 0, 0, 1, 0 } };
    const float factor[1]   = { 0.5f };
    for (const Case & k : cases) {
        SCOPED_TRACE(k.name);
        HGrCloud c = Make({ 5, 5 });
        GrCloudSetObstacles(c, 1, plane, &k.type, factor);
        Inject(c, k.p, k.v, k.a, 0, 5);
        EXPECT_EQ(GrCloudAdvance(c, 0.5f, kCloudZero, 0, nullptr), k.alive ? 1 : 0);
        ASSERT_EQ(Particles(c).Count(), k.alive ? 1u : 0u);
        if (!k.alive)
            continue;
        const CloudParticle & q = Particles(c)[0];
        CloudExpectVec(q.position, k.px, k.py, k.pz, 1e-5, "position");
        CloudExpectVec(q.velocity, k.vx, k.vy, k.vz, 1e-5, "velocity");
        EXPECT_NEAR(q.acceleration.z, k.az, 1e-6);
    }
}

// A stopped particle rests on the plane through later steps; removing the
// obstacles does not set it moving either.
TEST_F(CloudFixture, StoppedParticleStays) {
    HGrCloud    c           = Make({ 5, 5 });
    const float plane[1][4] = { { 0, 1, 0, -2 } }; // y = 2, front above
    const u32   type[1]     = { GR_CLOUD_OBSTACLE_STOP };
    const float factor[1]   = { 0 };
    GrCloudSetObstacles(c, 1, plane, type, factor);
    Inject(c, Vec3 { 0, 3, 0 }, Vec3 { 0, -1, 0 }, Vec3 { 0, -10, 0 }, 0, 5);
    for (int i = 0; i < 4; ++i)
        GrCloudAdvance(c, 0.25f, kCloudZero, 0, nullptr);
    GrCloudSetObstacles(c, 0, nullptr, nullptr, nullptr);
    GrCloudAdvance(c, 0.25f, kCloudZero, 0, nullptr);
    ASSERT_EQ(Particles(c).Count(), 1u);
    CloudExpectVec(Particles(c)[0].position, 0, 2, 0, 1e-5, "on the plane");
    CloudExpectVec(Particles(c)[0].velocity, 0, 0, 0, 0, "still");
}

TEST_F(CloudFixture, BadObstacleTypeAsserts) {
    HGrCloud    c           = Make({ 5, 5 });
    const float plane[1][4] = { { 0, 0, 1, 0 } };
    const u32   type[1]     = { 7 };
    const float factor[1]   = { 0 };
    GrCloudSetObstacles(c, 1, plane, type, factor);
    Inject(c, Vec3 { 0, 0, 1 }, Vec3 { 0, 0, -4 }, kCloudZero, 0, 5);
    EXPECT_ASSERTION(GrCloudAdvance(c, 0.5f, kCloudZero, 0, nullptr),
                     "No valid case for switch variable 'obstacle->type'");
}

TEST_F(CloudFixture, BadShapeAsserts) {
    HGrCloud c = Make({ 5, 5 });
    AddEmitter(c, 5, 1);
    EXPECT_ASSERTION(GrCloudAdvance(c, 0.5f, kCloudZero, 1, kCloudActive),
                     "No valid case for switch variable 'emitter->shape'");
}

// Drag: dv = dt (a - drag v), the position moved by the mean velocity.
TEST_F(CloudFixture, DragAndAccelerationOverOneStep) {
    HGrCloud c = Make({ 5, 5 }, 0, 1, kCloudZero, kCloudZero, 0.5f);
    Inject(c, Vec3 { 1, 1, 1 }, Vec3 { 4, 0, 0 }, Vec3 { 0, 2, 0 }, 0, 5);
    GrCloudAdvance(c, 0.5f, kCloudZero, 0, nullptr);
    // dv = 0.5 ((0, 2, 0) - 0.5 (4, 0, 0)) = (-1, 1, 0)
    CloudExpectVec(Particles(c)[0].velocity, 3, 1, 0, 1e-6, "velocity");
    CloudExpectVec(Particles(c)[0].position, 1 + 0.5 * 3.5, 1 + 0.5 * 0.5, 1, 1e-6, "position");
}

// The box of the particles (the first one's place before it moves counts
// too), widened by 1.5 x scale; at or past 1,000,000 no bound.
TEST_F(CloudFixture, BoundOfTheParticles) {
    struct Case {
        float x;
        bool  bounded;
    };
    const Case cases[] = { { 10, true }, { 999000, true }, { 1000000, false }, { -2000000, false } };
    for (const Case & k : cases) {
        HGrCloud c = Make({ 5, 5 }, 0, 2);
        Inject(c, Vec3 { k.x, 0, 0 }, kCloudZero, kCloudZero, 0, 5);
        Inject(c, Vec3 { 0, -4, 2 }, Vec3 { 0, 0, 2 }, kCloudZero, 0, 5);
        GrCloudAdvance(c, 0.5f, kCloudZero, 0, nullptr);
        const GrBound & b = Object(c)->m_bound;
        if (!k.bounded) {
            const GrBound cleared = {};
            EXPECT_EQ(memcmp(&b, &cleared, sizeof(b)), 0) << k.x;
            continue;
        }
        // x from 0 to k.x, y -4 to 0, z 0 to 3 (the second rose from 2)
        const double lo[3] = { fmin(0, k.x) - 3, -4 - 3, 0 - 3 };
        const double hi[3] = { fmax(0, k.x) + 3, 0 + 3, 3 + 3 };
        EXPECT_NEAR(b.centre.x, (lo[0] + hi[0]) / 2, 1e-1) << k.x;
        EXPECT_NEAR(b.m_boxExtent.y, (hi[1] - lo[1]) / 2, 1e-5) << k.x;
        EXPECT_NEAR(b.m_boxExtent.z, (hi[2] - lo[2]) / 2, 1e-5) << k.x;
    }
}

//============================================================================
// Stopping
//============================================================================
TEST_F(CloudFixture, TimeLeftKeepsTheEmitters) {
    HGrCloud c = Make({ 5, 5 });
    EXPECT_EQ(GrCloudGetTimeLeft(c), 0.0f);
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 1);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 0.5f, 2);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 1, 4);
    EXPECT_FLOAT_EQ(GrCloudGetTimeLeft(c), 3);
    EXPECT_EQ(Object(c)->m_emitters.Count(), 1u);
    const u32 quiet[1] = { 0 };
    EXPECT_EQ(GrCloudAdvance(c, 1, kCloudZero, 1, quiet), 1);
    EXPECT_FLOAT_EQ(GrCloudGetTimeLeft(c), 2);
    EXPECT_EQ(Object(c)->m_emitters.Count(), 1u);
}

TEST_F(CloudFixture, StopDropsEmittersAndTellsTheTimeLeft) {
    HGrCloud c = Make({ 5, 5 });
    EXPECT_EQ(GrCloudStop(c), 0.0f);
    AddEmitter(c, GR_CLOUD_SHAPE_LINE, 1);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 0.5f, 2);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 1, 4);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 3, 3.5f);
    EXPECT_FLOAT_EQ(GrCloudStop(c), 3);
    EXPECT_EQ(Object(c)->m_emitters.Count(), 0u);
    EXPECT_FLOAT_EQ(GrCloudStop(c), 3);
    // The particles age on; no emitter spawns.
    EXPECT_EQ(GrCloudAdvance(c, 1, kCloudZero, 1, kCloudActive), 1);
    EXPECT_EQ(Particles(c).Count(), 2u);
    EXPECT_FLOAT_EQ(GrCloudStop(c), 2);
    EXPECT_EQ(GrCloudAdvance(c, 2.5f, kCloudZero, 1, kCloudActive), 0);
    EXPECT_EQ(GrCloudStop(c), 0.0f);
}

//============================================================================
// Ramps and flipbooks
//============================================================================
// N = min(256, floor(60 L) + 1) samples, (N - 1) / L per second.
TEST_F(CloudFixture, SampleCountsFollowTheLongestLife) {
    struct Case {
        GrMinMax lifetime;
        u32      samples;
        float    rate;
    };
    const Case cases[] = {
        { { 10, 10 }, 256, 25.5f },
        { { 0.5f, 2.5f }, 151, 60 },
        { { 1, 1 }, 61, 60 },
        { { 0.01f, 0.01f }, 1, 0 },
    };
    const float times[2]  = { 0, 1 };
    const u32   colors[2] = { 0xFF000000, 0xFFFFFFFF };
    const float scales[2] = { 1, 2 };
    for (const Case & k : cases) {
        HGrCloud c = Make(k.lifetime);
        GrCloudSetColorRamp(c, 2, times, colors);
        EXPECT_EQ(Object(c)->m_colorTable.Count(), k.samples) << k.lifetime.max;
        EXPECT_FLOAT_EQ(Object(c)->m_sampleRate, k.rate) << k.lifetime.max;
        HGrCloud s = Make(k.lifetime);
        GrCloudSetScaleRamp(s, 2, times, scales);
        EXPECT_EQ(Object(s)->m_scaleTable.Count(), k.samples) << k.lifetime.max;
        EXPECT_EQ(Object(s)->m_colorTable.Count(), k.samples) << k.lifetime.max;
    }
}

// Keys at 0.5 s and 1.5 s over a 2 s life (60 samples a second): the first
// key's colour before it, the last after, blended per byte between,
// truncating.
TEST_F(CloudFixture, ColorRampBlendsBytesBetweenKeys) {
    HGrCloud    c         = Make({ 2, 2 }, GR_CLOUD_QUAD_GEOMETRY);
    const float times[2]  = { 0.5f, 1.5f };
    const u32   colors[2] = { 0x81412111, 0x00FE00FE };
    GrCloudSetColorRamp(c, 2, times, colors);
    struct Case {
        float age;
        u32   color;
    };
    const Case cases[] = {
        { 0, 0x81412111 },
        { 0.25f, 0x81412111 },
        // w = 0.5: 64.5, 159.5, 16.5, 135.5
        { 1, 0x409F1087 },
        // w = 0.75: 32.25, 206.75, 8.25, 194.75
        { 1.25f, 0x20CE08C2 },
        { 1.75f, 0x00FE00FE },
        { 2, 0x00FE00FE },
        // beyond the table: its last entry
        { 3, 0x00FE00FE },
    };
    for (const Case & k : cases)
        Inject(c, kCloudZero, kCloudZero, kCloudZero, k.age, 5);
    const CloudOut out = Read(c);
    for (u32 i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(out.v[4 * i].color, cases[i].color) << cases[i].age;
        EXPECT_EQ(out.v[4 * i + 3].color, cases[i].color) << cases[i].age;
    }
}

TEST_F(CloudFixture, SingleKeyRamps) {
    const float time[1]  = { 0.3f };
    const u32   color[1] = { 0x80112233 };
    const float scale[1] = { 4 };
    // One colour key and no scale table: one entry, rate 0.
    HGrCloud a = Make({ 2, 2 });
    GrCloudSetColorRamp(a, 1, time, color);
    EXPECT_EQ(Object(a)->m_colorTable.Count(), 1u);
    EXPECT_EQ(Object(a)->m_colorTable[0], 0x80112233u);
    EXPECT_EQ(Object(a)->m_sampleRate, 0.0f);
    // One scale key: no table, the constant scale.
    GrCloudSetScaleRamp(a, 1, time, scale);
    EXPECT_EQ(Object(a)->m_scaleTable.Count(), 0u);
    EXPECT_EQ(Object(a)->m_scale, 4.0f);

    // With a scale table a one-key colour ramp still fills every sample.
    HGrCloud    b         = Make({ 2, 2 });
    const float times[2]  = { 0, 2 };
    const float scales[2] = { -1, 3 };
    GrCloudSetScaleRamp(b, 2, times, scales);
    EXPECT_EQ(Object(b)->m_scale, 3.0f);
    EXPECT_EQ(Object(b)->m_colorTable.Count(), 121u);
    GrCloudSetColorRamp(b, 1, time, color);
    ASSERT_EQ(Object(b)->m_colorTable.Count(), 121u);
    for (u32 c : Object(b)->m_colorTable)
        EXPECT_EQ(c, 0x80112233u);
    // The margin never goes below 0.
    const float negative[2] = { -1, -2 };
    GrCloudSetScaleRamp(b, 2, times, negative);
    EXPECT_EQ(Object(b)->m_scale, 0.0f);

    EXPECT_ASSERTION(GrCloudSetColorRamp(b, 0, time, color), "rampKeyCount");
    EXPECT_ASSERTION(GrCloudSetColorRamp(b, 1, nullptr, color), "rampTime");
    EXPECT_ASSERTION(GrCloudSetColorRamp(b, 1, time, nullptr), "rampColor");
    EXPECT_ASSERTION(GrCloudSetScaleRamp(b, 1, time, nullptr), "rampScale");
}

// A scale table whose colour table had one entry repeats that colour at
// every sample; sizes follow the keys: 1 at 0, 3 at 2 s.
TEST_F(CloudFixture, ScaleRampSizesTheQuads) {
    HGrCloud    c        = Make({ 2, 2 }, GR_CLOUD_QUAD_GEOMETRY);
    const u32   color[1] = { 0xFF445566 };
    const float time[1]  = { 0 };
    GrCloudSetColorRamp(c, 1, time, color);
    const float times[2]  = { 0, 2 };
    const float scales[2] = { 1, 3 };
    GrCloudSetScaleRamp(c, 2, times, scales);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 1, 5);
    const CloudOut out = Read(c);
    // Scale 2 at age 1; corner 0 at (-1/2, 1/2, 0) x 2.
    CloudExpectVertex(out.v[0], -1, 1, 0, "corner 0");
    CloudExpectVertex(out.v[2], 1, -1, 0, "corner 2");
    EXPECT_EQ(out.v[1].color, 0xFF445566u);
}

// Frame f = (round(fps x age) + start) mod count; the table holds cells
// start .. start + count - 1 of a 4 x 2 sheet.
TEST_F(CloudFixture, FlipbookPicksCellsByAge) {
    HGrCloud c = Make({ 5, 5 });
    GrCloudSetFlipbook(c, 4, 2, 2, 4, 10);
    EXPECT_TRUE(Object(c)->m_flags & GR_CLOUD_QUAD_GEOMETRY);
    struct Case {
        float age;
        float left, top; // of the cell shown
    };
    const Case cases[] = {
        { 0, 0, 0.5f },        // frame 2: cell 4, column 0 of row 1
        { 0.1f, 0.25f, 0.5f }, // frame 3: cell 5
        { 0.2f, 0.5f, 0 },     // frame 0: cell 2
        { 0.34f, 0.75f, 0 },   // round(3.4) = 3: frame 1, cell 3
    };
    for (const Case & k : cases)
        Inject(c, kCloudZero, kCloudZero, kCloudZero, k.age, 5);
    const CloudOut out = Read(c);
    ASSERT_EQ(out.v.size(), 16u);
    for (u32 i = 0; i < 4; ++i) {
        const Case & k    = cases[i];
        const float  u[4] = { k.left, k.left + 0.25f, k.left + 0.25f, k.left };
        const float  v[4] = { k.top, k.top, k.top + 0.5f, k.top + 0.5f };
        for (u32 corner = 0; corner < 4; ++corner) {
            EXPECT_FLOAT_EQ(out.v[4 * i + corner].u, u[corner]) << k.age << " corner " << corner;
            EXPECT_FLOAT_EQ(out.v[4 * i + corner].v, v[corner]) << k.age << " corner " << corner;
        }
    }
}

TEST_F(CloudFixture, BadFlipbookAsserts) {
    HGrCloud c = Make();
    EXPECT_ASSERTION(GrCloudSetFlipbook(c, 0, 2, 0, 1, 10), "flipbookCellX && flipbookCellY && flipbookCount");
    EXPECT_ASSERTION(GrCloudSetFlipbook(c, 2, 2, 0, 0, 10), "flipbookCellX && flipbookCellY && flipbookCount");
}

//============================================================================
// Vertex output
//============================================================================
// Draw bit 13 halves every byte, alpha too.
TEST_F(CloudFixture, HalfColorDrawFlag) {
    struct Case {
        u32 color, drawFlags, expected;
    };
    const Case cases[] = {
        { 0xFFFFFFFF, 0x2000, 0x7F7F7F7F },
        { 0x80FF0102, 0x2000, 0x407F0001 },
        { 0x80FF0102, 0x1000, 0x80FF0102 },
    };
    for (const Case & k : cases) {
        for (u32 flags : { 0u, (u32)GR_CLOUD_QUAD_GEOMETRY }) {
            HGrCloud    c       = Make({ 1, 1 }, flags);
            const float time[1] = { 0 };
            GrCloudSetColorRamp(c, 1, time, &k.color);
            Inject(c, kCloudZero, kCloudZero, kCloudZero, 0, 1);
            const CloudOut out = Read(c, k.drawFlags);
            for (const GrCloudVertex & v : out.v)
                EXPECT_EQ(v.color, k.expected) << std::hex << k.color << " " << k.drawFlags;
        }
    }
}

// Quads facing the viewer: corners (-a/2, a/2), (a/2, a/2), (a/2, -a/2),
// (-a/2, -a/2) in view space, a the world's scale, around the particle in
// world space; two triangles each.
TEST_F(CloudFixture, QuadsFaceTheViewer) {
    HGrCloud c = Make({ 1, 1 }, GR_CLOUD_QUAD_GEOMETRY, 0.5f);
    Inject(c, Vec3 { 1, 0, 0 }, kCloudZero, kCloudZero, 0, 1);
    Inject(c, Vec3 { 0, 1, 0 }, kCloudZero, kCloudZero, 0, 1);
    GrMatrix world;
    GrMatrixSetIdentity(&world);
    world.m[0][0] = world.m[1][1] = world.m[2][2] = 2;
    world.m[0][3]                                 = 1;
    world.m[1][3]                                 = 2;
    world.m[2][3]                                 = 3;
    world.flags                                   = GR_MATRIX_SCALE;
    const GrMatrix view                           = CloudTurnedMatrix(Vec3 { 7, 8, 9 });
    const CloudOut out                            = Read(c, 0, &world, &view);
    EXPECT_EQ(out.transformed, 1u);
    ASSERT_EQ(out.v.size(), 8u);
    ASSERT_EQ(out.idx.size(), 12u);
    // Particle 0 at world (3, 2, 3); size 0.5 x a/2 = 0.5. The view's
    // transpose takes view (x, y) to world (y, -x).
    const double corners[4][2] = { { -0.5, 0.5 }, { 0.5, 0.5 }, { 0.5, -0.5 }, { -0.5, -0.5 } };
    for (u32 k = 0; k < 4; ++k) {
        const double vx = corners[k][0], vy = corners[k][1];
        CloudExpectVertex(out.v[k], 3 + vy, 2 - vx, 3, "particle 0");
        CloudExpectVertex(out.v[4 + k], 1 + vy, 4 - vx, 3, "particle 1");
    }
    const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(out.v[k].u, uv[k][0]);
        EXPECT_EQ(out.v[k].v, uv[k][1]);
    }
    const u16 idx[12] = { 0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6 };
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(out.idx[i], idx[i]) << i;
}

// Flat quads lie in the xy plane, corner k at entry (variant + 4k) mod 16
// of the circle of radius 1/2 stepped by -22.5 degrees.
TEST_F(CloudFixture, FlatQuadsTurnWithTheVariant) {
    HGrCloud c = Make({ 1, 1 }, GR_CLOUD_FLAT_QUADS, 2);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 0, 1, 0);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 0, 1, 14);
    const GrMatrix view = CloudTurnedMatrix(Vec3 { 0, 0, 0 }); // no effect on flat quads
    const CloudOut out  = Read(c, 0, nullptr, &view);
    for (u32 j = 0; j < 2; ++j) {
        const u32 variant = j ? 14 : 0;
        for (u32 k = 0; k < 4; ++k) {
            const double angle = -22.5 * kCloudPi / 180 * ((variant + 4 * k) % 16);
            // size 2 x a 1 x radius 0.5
            CloudExpectVertex(out.v[4 * j + k], cos(angle), sin(angle), 0, "flat corner");
        }
    }
}

// Without quads: one triangle about each particle, (0, 1.5e), (e, -0.5e),
// (-e, -0.5e) with e = a x scale, around the unit texture square.
TEST_F(CloudFixture, TrianglesEncloseTheTexture) {
    HGrCloud c = Make({ 1, 1 }, 0, 2);
    Inject(c, Vec3 { 1, 1, 1 }, kCloudZero, kCloudZero, 0, 1);
    const CloudOut out = Read(c);
    ASSERT_EQ(out.v.size(), 3u);
    EXPECT_TRUE(out.idx.empty());
    CloudExpectVertex(out.v[0], 1, 4, 1, "top");
    CloudExpectVertex(out.v[1], 3, 0, 1, "right");
    CloudExpectVertex(out.v[2], -1, 0, 1, "left");
    const float uv[3][2] = { { 0.5f, -1 }, { 1.5f, 1 }, { -0.5f, 1 } };
    for (u32 k = 0; k < 3; ++k) {
        EXPECT_EQ(out.v[k].u, uv[k][0]);
        EXPECT_EQ(out.v[k].v, uv[k][1]);
        EXPECT_EQ(out.v[k].color, 0xFFFFFFFFu);
    }
    // A scale table scales the triangle by the sample, not by the constant.
    const float times[2]  = { 0, 1 };
    const float scales[2] = { 3, 3 };
    GrCloudSetScaleRamp(c, 2, times, scales);
    const CloudOut scaled = Read(c);
    CloudExpectVertex(scaled.v[0], 1, 1 + 4.5, 1, "scaled top");
}

// Sorted drawing: farthest along the view direction first.
TEST_F(CloudFixture, SortFlagsDrawBackToFront) {
    struct Case {
        u32  drawFlags;
        bool sorted;
    };
    const Case cases[] = { { 0x20000, true }, { 0x40000, true }, { 0x80000, true }, { 0x10000, false } };
    for (const Case & k : cases) {
        HGrCloud c = Make({ 1, 1 }, GR_CLOUD_QUAD_GEOMETRY);
        for (float z : { 1.0f, 3.0f, 2.0f })
            Inject(c, Vec3 { 0, 0, z }, kCloudZero, kCloudZero, 0, 1);
        const CloudOut out       = Read(c, k.drawFlags);
        const float    sorted[3] = { 3, 2, 1 };
        const float    kept[3]   = { 1, 3, 2 };
        for (u32 j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(out.v[4 * j].z, k.sorted ? sorted[j] : kept[j]) << std::hex << k.drawFlags;
    }
}

TEST_F(CloudFixture, OutputChecksFormatAndCounts) {
    HGrCloud c = Make({ 1, 1 }, GR_CLOUD_QUAD_GEOMETRY);
    Inject(c, kCloudZero, kCloudZero, kCloudZero, 0, 1);
    std::vector<GrCloudVertex> v(8);
    std::vector<u16>           idx(12);
    u32                        transformed;
    EXPECT_ASSERTION(
        Object(c)->OutputVertices(4, v.data(), 0x101, 6, idx.data(), &m_identity, &m_identity, &transformed, 0),
        "vertexFvf == CloudVertex::Fvf");
    EXPECT_ASSERTION(
        Object(c)->OutputVertices(8, v.data(), 265, 6, idx.data(), &m_identity, &m_identity, &transformed, 0),
        "vertexCount == ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 * m_particleArray.Count() : 3 * "
        "m_particleArray.Count())");
    EXPECT_ASSERTION(
        Object(c)->OutputVertices(4, v.data(), 265, 12, idx.data(), &m_identity, &m_identity, &transformed, 0),
        "indexCount == ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 6 * m_particleArray.Count() : 0)");
}
