// ModelUpdateTest: a model's evaluation each frame: what it puts in the render list, its placement, first show and fade-in, and the rest of a model that has nothing to do.
#include "ModelTestFile.h"

#include "Engine/Gr/GrDdi.h"

namespace ModelUpdateTest {

using ModelTestFile::File;

class ModelUpdateFixture : public ModelTestFile::Fixture {
protected:
    static const GrMatrix & Slot0 (CModel * model) {
        return *IGrModelGetWorldMatrix(IGrModelFromHandle(model->m_grModel), 0);
    }
};

TEST_F(ModelUpdateFixture, WithoutAListNothingIsDrawnNoFadeStartsAndTheModelStaysDirty) {
    File file(L"Unseen.mdl");
    Serve(file);
    HModel   model = Create(L"Unseen.mdl");
    CModel * m     = Obj(model);
    ModelUpdate(model, 0.004f, nullptr, 0);
    EXPECT_EQ(m->m_mainPlay.time, 400) << "it advances all the same";
    EXPECT_TRUE(m->m_stateFlags & MODEL_STATE_DIRTY);
    EXPECT_FALSE(m->m_displayFlags & MODEL_DISPLAY_SHOWN);
    EXPECT_EQ(m->m_fadeInStart, 0);

    TArray<HGrModel> list;
    ModelUpdate(model, 0.01f, &list, 0);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0], m->m_grModel);
    EXPECT_TRUE(m->m_displayFlags & MODEL_DISPLAY_SHOWN) << "its materials were ready: shown at once";
    EXPECT_FALSE(m->m_displayFlags & MODEL_DISPLAY_FADE_PENDING);
    EXPECT_EQ(m->m_currentOpacity, 255u);
    EXPECT_TRUE(m->m_stateFlags & MODEL_STATE_COMPLETE);
}

TEST_F(ModelUpdateFixture, AModelWhoseMaterialsComeLateFadesInOverFourTenthsOfASecond) {
    File file(L"Late.mdl");
    Serve(file);
    HModel   model = Create(L"Late.mdl");
    CModel * m     = Obj(model);
    // No opaque set yet: its materials are not there to draw.
    ModelMtlSet * set = m->m_mtl.opaque;
    m->m_mtl.opaque   = nullptr;
    TArray<HGrModel> list;
    ModelUpdate(model, 0.01f, &list, 0);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(m->m_displayFlags & MODEL_DISPLAY_FADE_PENDING);
    ModelPlaySequenceObj(m, 10, MODEL_PLAY_ONCE | MODEL_PLAY_NO_CROSSFADE);
    m->m_mainPlay.time = 1000;
    ModelAdvanceTime(0.5f);
    ModelUpdate(model, 0.01f, &list, 0);
    EXPECT_EQ(list.Count(), 0u) << "still waiting";
    EXPECT_TRUE(m->m_stateFlags & MODEL_STATE_DIRTY) << "asked again next time although it plays nothing";

    m->m_mtl.opaque = set;
    ModelAdvanceTime(0.1f);
    list.SetCount(0);
    ModelUpdate(model, 0.01f, &list, 0);
    EXPECT_TRUE(m->m_displayFlags & MODEL_DISPLAY_SHOWN);
    EXPECT_EQ(m->m_currentOpacity, 0u) << "the fade starts from nothing";
    EXPECT_EQ(list.Count(), 0u) << "nothing to see yet";
    // Elapsed 12500, 37500 and 40625 ticks of the 40000 of the fade.
    const float seconds[]  = { 0.125f, 0.25f, 0.03125f };
    const u32   expected[] = { 79, 239, 255 };   // 255 x elapsed / 40000, truncated
    for (size_t i = 0; i < 3; ++i) {
        ModelAdvanceTime(seconds[i]);
        list.SetCount(0);
        ModelUpdate(model, 0.01f, &list, 0);
        EXPECT_EQ(m->m_currentOpacity, expected[i]) << i;
        ASSERT_EQ(list.Count(), 1u) << i;
    }
    EXPECT_FALSE(m->m_displayFlags & MODEL_DISPLAY_FADE_PENDING);
}

TEST_F(ModelUpdateFixture, TheWorldTransformIsThePlacementThenTheScale) {
    File file(L"Placed.mdl");
    Serve(file);
    HModel   model = Create(L"Placed.mdl");
    CModel * m     = Obj(model);
    ModelSetPosition(model, Vec3 { 10, 20, 30 }, Vec3 { 1, 0, 0 }, Vec3 { 0, 0, -1 });
    ModelSetScale(model, 2.0f);
    TArray<HGrModel> list;
    ModelUpdate(model, 0, &list, 0);
    // Model x goes to world -y, model y to world x, model z to world z.
    const float want[3][4] = { { 0, 2, 0, 10 }, { -2, 0, 0, 20 }, { 0, 0, 2, 30 } };
    const GrMatrix & got = Slot0(m);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got.m[r][k], want[r][k], 1e-5f) << r << "," << k;

    ModelSetPositionOnly(model, Vec3 { 1, 2, 3 });
    ModelSetScale(model, 1.0f);
    ModelUpdate(model, 0, &list, 0);
    const float moved[3][4] = { { 1, 0, 0, 1 }, { 0, 1, 0, 2 }, { 0, 0, 1, 3 } };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Slot0(m).m[r][k], moved[r][k], 1e-5f) << r << "," << k;
}

TEST_F(ModelUpdateFixture, AModelWithNothingToDoIsOnlyListedWithItsChildren) {
    File parent(L"Rest.mdl");
    parent.AddPoint(3, Vec3 {});
    Serve(parent);
    File child(L"Cup.mdl");
    Serve(child);
    HModel   model = Create(L"Rest.mdl");
    HModel   cup   = Create(L"Cup.mdl");
    CModel * m     = Obj(model);
    ModelPlaySequenceObj(m, 10, MODEL_PLAY_ONCE | MODEL_PLAY_NO_CROSSFADE);
    ModelLink(model, 3, cup, 0);
    ModelPlaySequenceObj(Obj(cup), 10, MODEL_PLAY_ONCE | MODEL_PLAY_NO_CROSSFADE);
    TArray<HGrModel> list;
    // Past the end, then once more to find it has finished.
    ModelUpdate(model, 0.02f, &list, 0);
    list.SetCount(0);
    ModelUpdate(model, 0.02f, &list, 0);
    EXPECT_FALSE(m->m_stateFlags & MODEL_STATE_DIRTY);
    list.SetCount(0);
    m->m_mainPlay.time = 123;   // unchanged by a model that is not evaluated
    ModelUpdate(model, 0.02f, &list, 0);
    EXPECT_EQ(m->m_mainPlay.time, 123);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], m->m_grModel);
    EXPECT_EQ(list[1], Obj(cup)->m_grModel);

    list.SetCount(0);
    ModelUpdate(model, 0.02f, &list, MODEL_UPDATE_NOT_DRAWN);
    EXPECT_EQ(list.Count(), 0u);
    m->m_actionPoints[0].visible = 0;
    ModelUpdate(model, 0.02f, &list, 0);
    EXPECT_EQ(list.Count(), 1u) << "a hidden point's children are not drawn";
}

TEST_F(ModelUpdateFixture, AModelThatIsNotReadyIsListedAsItIs) {
    File file(L"NoSeq.mdl");
    file.seqs.clear();
    Serve(file);
    HModel           model = Create(L"NoSeq.mdl");
    TArray<HGrModel> list;
    ModelUpdate(model, 0.01f, &list, 0);
    EXPECT_FALSE(ModelIsReady(model));
    EXPECT_EQ(list.Count(), Obj(model)->m_grModel ? 1u : 0u);
}

TEST_F(ModelUpdateFixture, ASpawnedChildIsUnlinkedOnceItHasPlayedItsSequence) {
    File child(L"Flash.mdl");
    child.skel.m_attachKey = 4;
    Serve(child);
    File parent(L"Lamp.mdl");
    parent.AddPoint(4, Vec3 {});
    parent.fileNames.push_back(L"Flash.mdl");
    parent.AddSpawn(300, 0);
    Serve(parent);
    HModel           model = Create(L"Lamp.mdl");
    CModel *         m     = Obj(model);
    ModelPlaySequenceObj(m, 10, MODEL_PLAY_ONCE | MODEL_PLAY_NO_CROSSFADE);
    TArray<HGrModel> list;
    ModelUpdate(model, 0.004f, &list, 0);
    ASSERT_EQ(ModelGetLiveCountForTest(), 2u);
    ASSERT_EQ(m->m_actionPoints[0].children->Count(), 1u);
    CModel * c = (*m->m_actionPoints[0].children)[0];
    EXPECT_EQ(c->m_mainPlay.flags, (u32)(MODEL_PLAY_ONCE | MODEL_PLAY_NO_CROSSFADE)) << "its parent's sequence, once";
    // Its sequence of 1000 ticks, started in the first step, ends in the
    // third and is found finished in the fourth.
    for (int i = 0; i < 2; ++i) {
        list.SetCount(0);
        ModelUpdate(model, 0.004f, &list, 0);
        EXPECT_EQ(ModelGetLiveCountForTest(), 2u) << i;
    }
    EXPECT_EQ(list.Count(), 2u) << "both drawn while the child plays";
    list.SetCount(0);
    ModelUpdate(model, 0.004f, &list, 0);
    EXPECT_EQ(ModelGetLiveCountForTest(), 1u);
    EXPECT_EQ(m->m_actionPoints[0].children->Count(), 0u);
}

// Models of an impostor file 1,000 away at most, with the impostor cache on
// the recording back-end's render-target sheets.
class ModelUpdateImpostorFixture : public ModelUpdateFixture {
protected:
    void SetUp () override {
        ModelUpdateFixture::SetUp();
        typedef void (*SetMetric)(u32, u32, u32, u32, bool);
        ((SetMetric)m_backend.upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(
            GrDeviceLookup(m_device)->m_id, GR_MODE_WINDOWED, GR_METRIC_CAPS, DEVCAP_RENDER_TARGET_ALPHA, false);
        ModelAdvanceTime(1.0f);
        ModelImpostorInitialize();
        ASSERT_TRUE(ModelImpostorIsEnabled());
        m_file.skel.m_skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTOR;
        m_file.skel.m_impostorDistance = 1000;
        m_file.skel.m_bounds[0]        = Vec3 { 36, 72, 0 };
        Serve(m_file);
    }
    void TearDown () override {
        ModelImpostorShutdown();
        ModelSetView(0, 0, 0, 0, 1, 0);
        ModelUpdateFixture::TearDown();
    }
    // The eye that far south of the origin, looking north.
    static void EyeAt (float distance) { ModelSetView(0, -distance, 0, 0, 1, 0); }
    static HGrModel Quad (HModel model) { return ModelImpostorGetModel(Obj(model)->m_impostor); }
    File m_file { L"Far.mdl" };
};

TEST_F(ModelUpdateImpostorFixture, TheQuadReplacesTheModelOnceFadedInAndTheModelComesBackNearer) {
    HModel   model = Create(L"Far.mdl");
    CModel * m     = Obj(model);
    ASSERT_TRUE(m->m_impostor);
    // The fade runs 1.5 s of model time towards the quad beyond the distance
    // and back nearer; the quad's share of the alpha goes to the quad, the
    // rest stays with the model while both are drawn.
    struct Step {
        float seconds, distance;
        u32   flags;
        bool  quad, self;
        u32   opacity;   // 0: not checked
    } const steps[] = {
        { 0, 500, 0, false, true, 255 },                           // nearer: the model alone
        { 0.5f, 1500, 0, true, true, 255 - 85 },                    // a third in: both
        { 0.25f, 1500, MODEL_UPDATE_IMPOSTOR_ONLY, true, false, 0 },   // half in, impostor only: the quad
        { 1.0f, 1500, 0, true, false, 0 },                          // fully in: the quad alone
        { 0.1f, 500, MODEL_UPDATE_IMPOSTOR_ONLY, false, true, 0 },  // nearer, impostor only: the model
        { 1.0f, 500, 0, true, true, 255 - 68 },                     // fading out: both
        { 1.0f, 500, 0, false, true, 255 },                         // gone: the model at its own opacity
    };
    TArray<HGrModel> list;
    for (size_t i = 0; i < arrsize(steps); ++i) {
        const Step & s = steps[i];
        ModelAdvanceTime(s.seconds);
        EyeAt(s.distance);
        list.SetCount(0);
        ModelUpdate(model, 0.001f, &list, s.flags);
        bool quad = false, self = false;
        for (HGrModel drawn : list) {
            quad |= drawn == Quad(model);
            self |= drawn == m->m_grModel;
        }
        EXPECT_EQ(s.quad, quad) << i;
        EXPECT_EQ(s.self, self) << i;
        EXPECT_EQ(list.Count(), (u32)s.quad + (u32)s.self) << i;
        if (s.opacity) {
            EXPECT_EQ(s.opacity, m->m_currentOpacity) << i;
        }
    }
}

TEST_F(ModelUpdateImpostorFixture, WithoutAListAModelShownAsItsQuadIsNotEvaluated) {
    HModel   model = Create(L"Far.mdl");
    CModel * m     = Obj(model);
    EyeAt(1500);
    ModelUpdate(model, 0.004f, nullptr, 0);
    EXPECT_EQ(m->m_mainPlay.time, 0) << "the call ends with the decision";
    EXPECT_FALSE(m->m_displayFlags & MODEL_DISPLAY_SHOWN);
    // Nearer, the quad fades out and the model is evaluated all the same.
    ModelAdvanceTime(2.0f);
    EyeAt(500);
    ModelUpdate(model, 0.004f, nullptr, 0);
    EXPECT_EQ(m->m_mainPlay.time, 400);
    EXPECT_FALSE(m->m_displayFlags & MODEL_DISPLAY_SHOWN) << "nothing placed or shown without a list";
}

} // namespace ModelUpdateTest
