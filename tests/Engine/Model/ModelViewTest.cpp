// ModelViewTest: the model-view stack and its billboard matrices, placement, and the level of detail.
#include "ModelTestFile.h"

namespace ModelViewTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelViewFixture : public ModelTestFile::Fixture {};

void ViewExpectRows (const float got[3][4], const float want[3][4]) {
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[r][k], want[r][k], 1e-6f) << r << "," << k;
}

TEST_F(ModelViewFixture, AVerticalDirectionMovesTheCameraButKeepsBothMatrices) {
    // Looking along +y: d = (0, -1, 0), v = d, h = (-1, 0, 0), c = h x v = (0, 0, 1).
    ModelSetView(1, 2, 3, 0, 1, 0);
    const float a[3][4] = { { -1, 0, 0, 0 }, { 0, -1, 0, 0 }, { 0, 0, 1, 0 } };
    const float b[3][4] = { { -1, 0, 0, 0 }, { 0, -1, 0, 0 }, { 0, 0, 1, 0 } };
    ViewExpectRows(ModelViewTop()->matrixA, a);
    ViewExpectRows(ModelViewTop()->matrixB, b);

    ModelSetView(5, 6, 7, 0, 0, 1);
    EXPECT_EQ(ModelViewTop()->position.x, 5.0f);
    EXPECT_EQ(ModelViewTop()->position.z, 7.0f);
    ViewExpectRows(ModelViewTop()->matrixA, a);
    ViewExpectRows(ModelViewTop()->matrixB, b);

    // Looking down and along +x: d = (-1, 0, 1)/sqrt 2 normalised, h = (0, 1, 0).
    ModelSetView(0, 0, 0, 1, 0, -1);
    const float s        = sqrtf(0.5f);
    const float a2[3][4] = { { 0, -s, s, 0 }, { 1, 0, 0, 0 }, { 0, s, s, 0 } };
    const float b2[3][4] = { { 0, -1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 1, 0 } };
    ViewExpectRows(ModelViewTop()->matrixA, a2);
    ViewExpectRows(ModelViewTop()->matrixB, b2);
}

TEST_F(ModelViewFixture, PushCopiesTheTopAndPopRestoresIt) {
    ModelSetView(1, 0, 0, 0, 1, 0);
    ModelViewPush();
    EXPECT_EQ(ModelViewTop()->position.x, 1.0f);
    ModelSetView(9, 0, 0, 1, 0, 0);
    EXPECT_EQ(ModelViewTop()->position.x, 9.0f);
    ModelViewPop();
    EXPECT_EQ(ModelViewTop()->position.x, 1.0f);
    EXPECT_NEAR(ModelViewTop()->matrixA[0][0], -1.0f, 1e-6f);
}

// Bounds (36, 72, 0) give size 72, so m is the squared distance.
TEST_F(ModelViewFixture, LevelOfDetailByDistanceWithItsBoundaries) {
    File file(L"Lod.mdl", 2, 2);
    file.meshParts[1].flags = 1;
    Serve(file);
    ModelSetView(0, 0, 0, 0, 1, 0);
    struct Case {
        float x;
        u32   level;
    };
    const Case cases[] = { { 0, 1 }, { 499.0f, 1 }, { 500.0f, 2 }, { 1249.0f, 2 }, { 1250.0f, 4 }, { 3000.0f, 4 } };
    HModel   model = Create(L"Lod.mdl");
    CModel * obj   = Obj(model);
    for (const Case & c : cases) {
        ModelSetPositionOnly(model, Vec3 { c.x, 0, 0 });
        ModelChooseDetail(obj, 0);
        EXPECT_EQ(obj->m_displayFlags & MODEL_DISPLAY_LOD_MASK, c.level) << c.x;
        // Parts marked for it are hidden at the lowest level only.
        EXPECT_EQ(Gr(obj)->m_submodel[1].enabled, c.level == 4 ? 0u : 1u) << c.x;
        EXPECT_EQ(Gr(obj)->m_submodel[0].enabled, 1u) << c.x;
    }
    // Evaluation flag 0x2 keeps the level.
    ModelSetPositionOnly(model, Vec3 { 0, 0, 0 });
    ModelChooseDetail(obj, MODEL_EVAL_KEEP_DETAIL);
    EXPECT_EQ(obj->m_displayFlags & MODEL_DISPLAY_LOD_MASK, 4u);
}

TEST_F(ModelViewFixture, TheFullDetailCounterForcesLevelOneUntilLowered) {
    File file(L"Near.mdl");
    Serve(file);
    HModel   model = Create(L"Near.mdl", Vec3 { 3000, 0, 0 });
    CModel * obj   = Obj(model);
    ModelChooseDetail(obj, 0);
    EXPECT_EQ(obj->m_displayFlags & MODEL_DISPLAY_LOD_MASK, 4u);
    ModelNestCounter(1);
    ModelChooseDetail(obj, 0);
    EXPECT_EQ(obj->m_displayFlags & MODEL_DISPLAY_LOD_MASK, 1u);
    ModelNestCounter(0);
    EXPECT_EQ(ModelGetNestCounter(), 0);
    ModelChooseDetail(obj, 0);
    EXPECT_EQ(obj->m_displayFlags & MODEL_DISPLAY_LOD_MASK, 4u);
    // Creation flag 0x10 does the same for one model.
    HModel full = Create(L"Near.mdl", Vec3 { 3000, 0, 0 }, MODEL_CREATE_FULL_DETAIL);
    ModelChooseDetail(Obj(full), 0);
    EXPECT_EQ(Obj(full)->m_displayFlags & MODEL_DISPLAY_LOD_MASK, 1u);
    EXPECT_EQ(ModelNestSyncLoad(1), 1);
    EXPECT_EQ(ModelNestSyncLoad(0), -1);
    EXPECT_EQ(ModelGetNestSyncLoad(), 0);
}

TEST_F(ModelViewFixture, HiddenMeshesAndParticlesComeBackWithoutTheirFlags) {
    File file(L"Hide.mdl", 2, 2);
    file.AddCloud(0);
    Serve(file);
    HModel   model = Create(L"Hide.mdl");
    CModel * obj   = Obj(model);
    ModelChooseDetail(obj, MODEL_EVAL_NO_MESHES | MODEL_EVAL_NO_PARTICLES);
    EXPECT_EQ(Gr(obj)->m_submodel[0].enabled, 0u);
    EXPECT_EQ(Gr(obj)->m_submodel[1].enabled, 0u);
    EXPECT_EQ(Gr(obj)->m_submodel[2].enabled, 0u);
    ModelChooseDetail(obj, MODEL_EVAL_NO_PARTICLES);
    EXPECT_EQ(Gr(obj)->m_submodel[0].enabled, 1u);
    EXPECT_EQ(Gr(obj)->m_submodel[2].enabled, 0u);
    ModelChooseDetail(obj, 0);
    EXPECT_EQ(Gr(obj)->m_submodel[2].enabled, 1u);
    EXPECT_EQ(obj->m_displayFlags & (MODEL_DISPLAY_MESH_HIDDEN | MODEL_DISPLAY_PARTICLE_HIDDEN), 0u);
    // Stopped effects keep the meshes hidden.
    obj->m_stateFlags |= MODEL_STATE_EFFECTS_STOP;
    ModelChooseDetail(obj, 0);
    EXPECT_EQ(Gr(obj)->m_submodel[1].enabled, 0u);
}

TEST_F(ModelViewFixture, PlacementChecksItsAxes) {
    File file(L"Place.mdl");
    Serve(file);
    HModel   model = Create(L"Place.mdl");
    CModel * obj   = Obj(model);
    {
        LogReader log;
        ModelSetPosition(model, Vec3 { 1, 2, 3 }, Vec3 { 2, 0, 0 }, Vec3 { 0, 0, 1 });
        EXPECT_EQ(log.Count(LOG_ERROR, "ModelSetPosition: Invalid forward(2.000000,0.000000,0.000000) mag 4.000000 "
                                       "or up(0.000000,0.000000,1.000000) mag 1.000000"),
                  1u);
    }
    EXPECT_EQ(obj->m_position.y, 2.0f);
    EXPECT_EQ(obj->m_forward.y, 1.0f);
    EXPECT_EQ(obj->m_up.z, -1.0f);
    {
        LogReader log;
        ModelSetPosition(model, Vec3 {}, Vec3 { 0, 0, NAN }, Vec3 { 0, 0, 1 });
        EXPECT_EQ(log.Count(LOG_ERROR, "ModelSetPosition: Invalid forward"), 1u);
        EXPECT_EQ(obj->m_forward.y, 1.0f);
    }
    {
        LogReader log;
        ModelSetPosition(model, Vec3 {}, Vec3 { 0, 0.5f, 0 });
        EXPECT_EQ(log.Count(LOG_ERROR, "ModelSetPosition: Invalid forward(0.000000,0.500000,0.000000)"), 1u);
        EXPECT_EQ(obj->m_forward.y, 0.5f);
    }
    ModelSetPosition(model, Vec3 {}, Vec3 { 1, 0, 0 }, Vec3 { 0, 0, 1 });
    EXPECT_EQ(obj->m_stateFlags & 0x4020000u, 0x4020000u);
    obj->m_stateFlags &= ~MODEL_STATE_DIRTY;
    ModelSetPositionOnly(model, Vec3 { 4, 5, 6 });
    EXPECT_EQ(obj->m_stateFlags & 0x4020000u, 0x4000000u);
    EXPECT_EQ(obj->m_forward.x, 0.0f);
    EXPECT_EQ(obj->m_forward.y, 1.0f);
}

TEST(ModelViewMath, MatrixFromAxes) {
    // forward (0, 1, 0), up (0, 0, -1): side = f x u = (-1, 0, 0).
    float r0[4], r1[4], r2[4];
    MathMatrixFromAxes(Vec3 { 7, 8, 9 }, Vec3 { 0, 1, 0 }, Vec3 { 0, 0, -1 }, 2.0f, r0, r1, r2);
    const float w0[4] = { 2, 0, 0, 7 }, w1[4] = { 0, 2, 0, 8 }, w2[4] = { 0, 0, 2, 9 };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r0[k] + 0.0f, w0[k]) << k;
        EXPECT_EQ(r1[k] + 0.0f, w1[k]) << k;
        EXPECT_EQ(r2[k] + 0.0f, w2[k]) << k;
    }
}

} // namespace ModelViewTest
