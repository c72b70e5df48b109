// ModelFxTest: the effects each evaluation: the clouds' 500-tick step, emitters and lightning on hidden points, the stop of effects, cloths under the wind, light animations.
#include "ModelTestFile.h"

#include "Engine/Gr/GrCloudInt.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrForTest.h"

namespace ModelFxTest {

using ModelTestFile::File;
using ModelTestFile::LogReader;

class ModelFx : public ModelTestFile::Fixture {
protected:
    // A file of one point with a cloud whose one emitter hangs on it.
    static void AddEmittingCloud (File & file) {
        if (file.attach.empty())
            file.AddPoint(1, Vec3 {});
        file.AddEmitter(file.AddCloud(), 0);
    }
    static TArray<CloudParticle> & Particles (CModel * model, u32 cloud = 0) {
        return IGrCloudFromHandle(model->m_clouds[cloud].cloud)->m_particleArray;
    }
};

TEST_F(ModelFx, TwoEvaluationsOf3MsGiveOneCloudStepOf6Ms) {
    File file(L"Step.mdl");
    AddEmittingCloud(file);
    Serve(file);
    CModel * model = Obj(Create(L"Step.mdl"));
    // Particles to age, then no more of them.
    EXPECT_TRUE(ModelUpdateClouds(model, 5000));
    ASSERT_GT(Particles(model).Count(), 0u);
    model->m_clouds[0].enabled = 0;
    const float before = GrCloudGetTimeLeft(model->m_clouds[0].cloud);

    EXPECT_TRUE(ModelUpdateClouds(model, 300));
    EXPECT_EQ(model->m_cloudTime, 300);
    EXPECT_FLOAT_EQ(GrCloudGetTimeLeft(model->m_clouds[0].cloud), before);
    EXPECT_TRUE(ModelUpdateClouds(model, 300));
    EXPECT_EQ(model->m_cloudTime, 0);
    EXPECT_NEAR(GrCloudGetTimeLeft(model->m_clouds[0].cloud), before - 0.006f, 1e-5f);
    EXPECT_TRUE(model->m_stateFlags & MODEL_STATE_CLOUDS_ACTIVE);
}

TEST_F(ModelFx, AHiddenPointStopsItsEmittersAndLightningSourcesButKeepsTheParticles) {
    static const i32 kSwitch[2] = { 0, 500 };
    File file(L"Hidden.mdl");
    file.AddPoint(1, Vec3 {});
    file.AddPoint(2, Vec3 {});
    AddEmittingCloud(file);
    file.AddLightning(0, 1);
    // Visibility track 0 (under the bit of track 1) hides the source's point from tick 500 on.
    file.visTracks.push_back(ModelVisTrack { 1, 1, { 2, kSwitch, nullptr } });
    static const ModelVisObject kPoint[1] = { { MODEL_VIS_ATTACHMENT, 0 } };
    file.visLists.push_back(ModelVisList { 1, kPoint });
    Serve(file);
    CModel * model = Obj(Create(L"Hidden.mdl"));
    model->m_actionPoints[0].position = Vec3 { 0, 0, 0 };
    model->m_actionPoints[1].position = Vec3 { 0, 100, 0 };
    model->m_mainPlay.time = 100;
    ModelApplyVisibility(model);
    ASSERT_EQ(model->m_actionPoints[0].visible, 1);
    ASSERT_TRUE(ModelUpdateClouds(model, 5000));
    const u32 grown = Particles(model).Count();
    ASSERT_GT(grown, 0u);

    model->m_mainPlay.time = 600;
    ModelApplyVisibility(model);
    ASSERT_EQ(model->m_actionPoints[0].visible, 0);
    // Still alive (lifetime 1 s), and no new ones.
    EXPECT_TRUE(ModelUpdateClouds(model, 5000));
    EXPECT_EQ(Particles(model).Count(), grown);
    // A source of a hidden point fires no bolt.
    ModelUpdateLightnings(model, 100000);
    const u32 lightning = ModelSubmodelFirst(model->m_geom, MODEL_SUBMODEL_LIGHTNING);
    EXPECT_EQ(Gr(model)->m_submodel[lightning].dynamic->GetVertexCount(), 0u);

    model->m_mainPlay.time = 100;
    ModelApplyVisibility(model);
    ModelUpdateLightnings(model, 100000);
    EXPECT_GT(Gr(model)->m_submodel[lightning].dynamic->GetVertexCount(), 0u);
}

TEST_F(ModelFx, LightningWaitsForItsPointsToBePlaced) {
    File file(L"Unplaced.mdl");
    file.AddPoint(1, Vec3 {});
    file.AddPoint(2, Vec3 {});
    file.AddLightning(0, 1);
    Serve(file);
    CModel * model = Obj(Create(L"Unplaced.mdl"));
    // Both points are still at infinity.
    ModelUpdateLightnings(model, 100000);
    const u32 lightning = ModelSubmodelFirst(model->m_geom, MODEL_SUBMODEL_LIGHTNING);
    EXPECT_EQ(Gr(model)->m_submodel[lightning].dynamic->GetVertexCount(), 0u);
}

TEST_F(ModelFx, StopEffectsMeasuresOrStopsAndReachesTheChildren) {
    File parentFile(L"Holder.mdl");
    parentFile.AddPoint(3, Vec3 {});
    File childFile(L"Sparks.mdl");
    AddEmittingCloud(childFile);
    Serve(parentFile);
    Serve(childFile);
    HModel   parent = Create(L"Holder.mdl");
    HModel   child  = Create(L"Sparks.mdl");
    CModel * c      = Obj(child);

    // Nothing alive anywhere.
    EXPECT_EQ(ModelStopEffects(child, 0), 0.0f);
    EXPECT_FALSE(c->m_stateFlags & MODEL_STATE_EFFECTS_STOP);
    ModelLink(parent, 3, child, 0);
    ASSERT_TRUE(ModelUpdateClouds(c, 5000));
    const float left = GrCloudGetTimeLeft(c->m_clouds[0].cloud);
    ASSERT_GT(left, 0.0f);
    // Measuring only: the parent reports its child's particles.
    EXPECT_FLOAT_EQ(ModelStopEffects(parent, 0), left);
    EXPECT_FALSE(c->m_stateFlags & MODEL_STATE_EFFECTS_STOP);
    EXPECT_FLOAT_EQ(ModelStopEffects(parent, 1), left);
    EXPECT_TRUE(c->m_stateFlags & MODEL_STATE_EFFECTS_STOP);
    EXPECT_TRUE(Obj(parent)->m_stateFlags & MODEL_STATE_EFFECTS_STOP);
    ModelUnlink(parent, 3, child);
}

TEST_F(ModelFx, StopOnDeadCloudsReturnsZeroAndHidesTheMesh) {
    File file(L"Dead.mdl");
    AddEmittingCloud(file);
    Serve(file);
    HModel   handle = Create(L"Dead.mdl");
    CModel * model  = Obj(handle);
    EXPECT_EQ(ModelStopEffects(handle, 1), 0.0f);
    ModelChooseDetail(model, 0);
    EXPECT_EQ(Gr(model)->m_submodel[0].enabled, 0u);
    EXPECT_EQ(Gr(model)->m_submodel[1].enabled, 0u);
    // The cloud is not a mesh part.
    EXPECT_EQ(Gr(model)->m_submodel[2].enabled, 1u);
}

// The cloths step as a cloth of the same record stepped by the core with a
// downward acceleration of 980 x weight when there is no wind.
TEST_F(ModelFx, WithoutWindClothsFall980TimesTheirWeight) {
    for (float weight : { 1.0f, 2.5f }) {
        File file(L"Cape.mdl");
        file.cloths[file.AddCloth()].weight = weight;
        file.cloths[0].constraintCount      = 0;
        Serve(file);
        HModel   handle = Create(L"Cape.mdl");
        CModel * model  = Obj(handle);
        ASSERT_TRUE(ModelIsReady(handle));
        ModelSetWind(Vec3 { 0, 0, 0 });
        ModelUpdateCloths(model, 10000, true);
        ModelUpdateCloths(model, 10000, true);

        const ModelClothRec & rec   = file.cloths[0];
        HGrCloth              twin  = GrClothCreate(rec.texCount, rec.vertexCount, rec.vertices, rec.indexCount, rec.indices,
                                                    rec.lockCount, rec.vertGroups, rec.groupCount, rec.groupTransformCounts,
                                                    0, nullptr, 0);
        ASSERT_TRUE(twin);
        GrMatrix identity;
        GrMatrixSetIdentity(&identity);
        for (int i = 0; i < 2; ++i)
            GrClothUpdateWithTransforms(twin, 0.1f, rec.rigidness, &identity, 1, Gr(model)->m_tag, Vec3 { 0, 0, 980.0f * weight },
                                        weight);
        const Vec3 * got  = GrClothGetPositions(model->m_iCloths[0], 0, nullptr);
        const Vec3 * want = GrClothGetPositions(twin, 0, nullptr);
        ASSERT_GT(want[1].z, 0.0f);
        for (u32 v = 0; v < rec.vertexCount; ++v) {
            EXPECT_NEAR(got[v].x, want[v].x, 1e-3f) << weight << " " << v;
            EXPECT_NEAR(got[v].y, want[v].y, 1e-3f) << weight << " " << v;
            EXPECT_NEAR(got[v].z, want[v].z, 1e-3f) << weight << " " << v;
        }
        HandleClose(twin);
        HandleClose(handle);
        Forget(handle);
        ModelShutdown();
        file.Withdraw();
    }
}

TEST_F(ModelFx, AClothOfWeightZeroHangsUnsimulatedAndIsReportedOnce) {
    File file(L"Limp.mdl");
    file.cloths[file.AddCloth()].weight = 0;
    Serve(file);
    LogReader log;
    CModel *  model = Obj(Create(L"Limp.mdl"));
    Create(L"Limp.mdl");
    ASSERT_TRUE(model->m_stateFlags & MODEL_STATE_READY);
    const Vec3 before = GrClothGetPositions(model->m_iCloths[0], 0, nullptr)[1];
    ModelUpdateCloths(model, 10000, true);
    ModelUpdateCloths(model, 10000, true);
    const Vec3 after = GrClothGetPositions(model->m_iCloths[0], 0, nullptr)[1];
    EXPECT_EQ(after.z, before.z);
    EXPECT_TRUE(isfinite(after.z));
    EXPECT_EQ(log.Count(LOG_ERROR, "cloth 0 has weight 0"), 1u);
}

TEST_F(ModelFx, TheDetailSwitchTellsTheClothsOnce) {
    File file(L"Reduce.mdl");
    file.AddCloth();
    Serve(file);
    CModel * model = Obj(Create(L"Reduce.mdl"));
    model->m_displayFlags = (model->m_displayFlags & ~MODEL_DISPLAY_LOD_MASK) | 2;
    ModelUpdateCloths(model, 0, false);
    EXPECT_FALSE(model->m_displayFlags & MODEL_DISPLAY_CLOTH_REDUCED);
    ModelUpdateCloths(model, 0, true);
    EXPECT_TRUE(model->m_displayFlags & MODEL_DISPLAY_CLOTH_REDUCED);
    model->m_displayFlags = (model->m_displayFlags & ~MODEL_DISPLAY_LOD_MASK) | 1;
    ModelUpdateCloths(model, 0, true);
    EXPECT_FALSE(model->m_displayFlags & MODEL_DISPLAY_CLOTH_REDUCED);
}

TEST_F(ModelFx, VisibilityTracksSwitchCloudEmissionAndLights) {
    static const i32 kSwitch[2] = { 0, 500 };
    File file(L"Switch.mdl");
    AddEmittingCloud(file);
    file.AddLight(0, 1, 2, 3, 1);
    file.visTracks.push_back(ModelVisTrack { 1, 1, { 2, kSwitch, nullptr } });
    static const ModelVisObject kObjects[2] = { { MODEL_VIS_CLOUD, 0 }, { MODEL_VIS_LIGHT, 0 } };
    file.visLists.push_back(ModelVisList { 2, kObjects });
    Serve(file);
    CModel * model = Obj(Create(L"Switch.mdl"));
    model->m_mainPlay.time = 600;
    ModelApplyVisibility(model);
    EXPECT_EQ(model->m_clouds[0].enabled, 0);
    EXPECT_FALSE(ModelUpdateClouds(model, 5000));
    EXPECT_EQ(Particles(model).Count(), 0u);
    model->m_mainPlay.time = 100;
    ModelApplyVisibility(model);
    EXPECT_EQ(model->m_clouds[0].enabled, 1);
}

TEST_F(ModelFx, ALinkedChildsHostEmittersEmitFromTheParentsMeshParts) {
    File parentFile(L"Host.mdl", 2, 3);
    parentFile.AddPoint(5, Vec3 {});
    File childFile(L"Embers.mdl");
    childFile.AddPoint(1, Vec3 {});
    const u32 cloud = childFile.AddCloud();
    childFile.AddEmitter(cloud, 0, MODEL_EMIT_DISC);
    childFile.AddEmitter(cloud, 0, MODEL_EMIT_HOST);
    Serve(parentFile);
    Serve(childFile);
    HModel   parent = Create(L"Host.mdl");
    HModel   child  = Create(L"Embers.mdl");
    CGrCloud * grCloud = IGrCloudFromHandle(Obj(child)->m_clouds[0].cloud);
    ModelLink(parent, 5, child, 0);
    EXPECT_EQ(grCloud->m_emitters[0].model, nullptr);
    ASSERT_EQ(grCloud->m_emitters[1].model, Gr(Obj(parent)));
    ASSERT_EQ(grCloud->m_emitters[1].submodel.Count(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(grCloud->m_emitters[1].submodel[i], i);
    ModelUnlink(parent, 5, child);
    EXPECT_EQ(grCloud->m_emitters[1].model, nullptr);
}

TEST_F(ModelFx, APlaceholderHostGivesItsChildrenNothingToEmitFrom) {
    File parentFile(L"Stub.mdl", 2, 3);
    parentFile.AddPoint(5, Vec3 {});
    parentFile.seqs.clear();
    File childFile(L"Motes.mdl");
    childFile.AddPoint(1, Vec3 {});
    childFile.AddEmitter(childFile.AddCloud(), 0, MODEL_EMIT_HOST);
    Serve(parentFile);
    Serve(childFile);
    HModel parent = Create(L"Stub.mdl");
    HModel child  = Create(L"Motes.mdl");
    ASSERT_FALSE(ModelIsReady(parent));
    ModelLink(parent, 5, child, 0);
    EXPECT_EQ(IGrCloudFromHandle(Obj(child)->m_clouds[0].cloud)->m_emitters[0].model, nullptr);
    ModelUnlink(parent, 5, child);
}

TEST_F(ModelFx, ThePosePlacesEmittersAndStreakEndsAtTheirPoints) {
    File file(L"Blade.mdl");
    file.AddPoint(1, Vec3 { 0, 0, 0 });
    file.AddPoint(2, Vec3 { 3, 0, 0 });
    file.AddEmitter(file.AddCloud(), 1);
    file.AddStreak(1);
    Serve(file);
    CModel * model = Obj(Create(L"Blade.mdl"));
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 10, 20, 30 });
    ModelPose(model, 0);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    // The streak's ends are the point (10 + 3, 20, 30) and 10 further along z.
    const ModelStreakState & state = model->m_streakStates[0];
    EXPECT_NEAR(state.ends[0].x, 13, 1e-4f);
    EXPECT_NEAR(state.ends[0].y, 20, 1e-4f);
    EXPECT_NEAR(state.ends[0].z, 30, 1e-4f);
    EXPECT_NEAR(state.ends[1].z, 40, 1e-4f);
    // The emitter's transform puts it at the point in its cloud's space (the root slot, here identity).
    const GrMatrix & placed = IGrCloudFromHandle(model->m_clouds[0].cloud)->m_emitters[0].transform;
    EXPECT_NEAR(placed.m[0][3], 13, 1e-4f);
    EXPECT_NEAR(placed.m[1][3], 20, 1e-4f);
    EXPECT_NEAR(placed.m[2][3], 30, 1e-4f);
}

TEST_F(ModelFx, StreaksTrailTheirPlacedEnds) {
    static const i32 kTimes[2]  = { 0, 1000 };
    static const u8  kBlue[8]   = { 0, 0, 255, 255, 0, 0, 255, 255 };
    File file(L"Trail.mdl");
    file.AddPoint(1, Vec3 { 0, 0, 0 });
    file.AddStreak(0);
    file.colourTracks.push_back(ModelNamedTrack { 44, { 2, kTimes, kBlue } });
    file.streakEmitters[0].colourTrack = 44;
    Serve(file);
    CModel * model = Obj(Create(L"Trail.mdl"));
    ASSERT_EQ(model->m_streakStates[0].colourRow, 1u);
    const u32 streak = ModelSubmodelFirst(model->m_geom, MODEL_SUBMODEL_STREAK);
    for (int i = 0; i < 5; ++i) {
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { 10.0f * (float)i, 0, 0 });
        ModelPose(model, 0);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        ModelUpdateStreaks(model, 5000);
    }
    EXPECT_GT(Gr(model)->m_submodel[streak].dynamic->GetVertexCount(), 0u);
}

TEST_F(ModelFx, LightAnimationsGiveTheKeyedColourIntensityAndRangeAtTheSequencesTime) {
    // Light 0: (10, 20, 30) at 2, range 5 to 50, with a colour, an intensity
    // and a range-end track; light 1: (255, 128, 0) at 1, no range, with an
    // intensity track only. Colour keys carry a zero pad byte.
    static const i32   kColourTimes[2]    = { 100, 900 };
    static const u8    kColours[8]        = { 0, 100, 200, 0, 250, 0, 50, 0 };
    static const i32   kIntensityTimes[2] = { 200, 600 };
    static const float kIntensities[2]    = { 1.0f, 3.0f };
    static const i32   kEndTimes[2]       = { 0, 1000 };
    static const float kEnds[2]           = { 40.0f, 80.0f };
    static const float kIntensities1[2]   = { 0.5f, 1.5f };
    File file(L"Lamp.mdl");
    file.AddLight(0, 10, 20, 30, 2, 5, 50);
    file.AddLight(0, 255, 128, 0, 1);
    file.lightAnims.push_back(ModelLightAnim { 1, { 2, kColourTimes, kColours }, { 2, kIntensityTimes, kIntensities },
                                               {}, { 2, kEndTimes, kEnds } });
    file.lightAnims.push_back(ModelLightAnim { 2, {}, { 2, kEndTimes, kIntensities1 }, {}, {} });
    Serve(file);
    ASSERT_TRUE(file.OnDisk()) << "the loader reads the tracks from the file";
    HModel   handle = Create(L"Lamp.mdl");
    CModel * model  = Obj(handle);
    ASSERT_EQ(model->m_lights.Count(), 2u);
    GrLightStateForTest state;
    GrLightGetStateForTest(model->m_lights[1], &state);
    const float unranged[2] = { state.nearDist, state.farDist };

    // Worked by hand from the keys: colour bytes cut to whole numbers,
    // the rest linear, each held before its first and after its last key;
    // light 1's intensity runs 0.5 + t / 1000.
    struct Case {
        i32   t;
        u8    rgb[3];
        float intensity;
        float rangeEnd;
    };
    const Case cases[] = {
        { 0, { 0, 100, 200 }, 1.0f, 40.0f },     { 300, { 62, 75, 162 }, 1.5f, 52.0f },
        { 700, { 187, 25, 87 }, 3.0f, 68.0f },   { 950, { 250, 0, 50 }, 3.0f, 78.0f },
        { 1500, { 250, 0, 50 }, 3.0f, 80.0f },
    };
    auto check = [&](const Case & c) {
        GrLightGetStateForTest(model->m_lights[0], &state);
        // The state holds blue, green, red, each byte x intensity / 255.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(state.color[k], c.rgb[2 - k] * c.intensity / 255.0f, 1e-5f) << c.t << " " << k;
        EXPECT_FLOAT_EQ(state.nearDist, 5.0f) << c.t << ": an empty track keeps the light's own value";
        EXPECT_FLOAT_EQ(state.farDist, c.rangeEnd) << c.t;
        const float intensity1 = c.t >= 1000 ? 1.5f : 0.5f + (float)c.t / 1000.0f;
        GrLightGetStateForTest(model->m_lights[1], &state);
        EXPECT_NEAR(state.color[2], 255 * intensity1 / 255.0f, 1e-5f) << c.t;
        EXPECT_NEAR(state.color[1], 128 * intensity1 / 255.0f, 1e-5f) << c.t;
        EXPECT_EQ(state.color[0], 0.0f) << c.t;
        EXPECT_EQ(state.nearDist, unranged[0]) << c.t << ": no range end, no range";
        EXPECT_EQ(state.farDist, unranged[1]) << c.t;
    };
    for (const Case & c : cases) {
        ModelUpdateLights(model, c.t);
        check(c);
    }
    // The evaluation hands the lights the main play's time: 3 ms in, 300 ticks.
    TArray<HGrModel> list;
    ModelUpdate(handle, 0.003f, &list, 0);
    ASSERT_EQ(model->m_mainPlay.time, 300);
    check(cases[1]);
}

} // namespace ModelFxTest
