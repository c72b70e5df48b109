// ModelOpacityTest: opacity moving parts between the material sets, children following it, colours from tracks, animated material parameters and visibility tracks.
#include "ModelTestFile.h"

namespace ModelOpacityTest {

using ModelTestFile::File;

class ModelOpacityFixture : public ModelTestFile::Fixture {
protected:
    // The submodel draws a material of the model's translucent set, none of its opaque set.
    static bool IsTranslucent (CModel * model, u32 submodel) {
        const CIGrMaterial * drawn = Gr(model)->m_submodel[submodel].material;
        auto             in    = [drawn] (const ModelMtlSet * set) {
            for (u32 i = 0; set && i < ModelMtlSetCount(set); ++i)
                if (IGrMaterialFromHandle(ModelMtlSetMaterial(set, i)) == drawn)
                    return true;
            return false;
        };
        return in(model->m_mtl.translucent) && !in(model->m_mtl.opaque);
    }
    static u32 Colour (CModel * model, u32 submodel) { return Gr(model)->m_submodel[submodel].color; }
    static u32 Enabled (CModel * model, u32 submodel) { return Gr(model)->m_submodel[submodel].enabled; }
    // The value a submodel holds for a constant key, or false when it holds none.
    static bool Param (CModel * model, u32 submodel, u32 key, float value[4]) {
        for (const GrSubmodelParam & p : Gr(model)->m_submodel[submodel].params)
            if (p.key == key) {
                memcpy(value, p.value, sizeof(p.value));
                return true;
            }
        return false;
    }
    // What the evaluation does with the look of a model.
    static void Evaluate (CModel * model) {
        ModelUpdateOpacity(model);
        ModelApplyVisibility(model);
        ModelApplyColours(model);
    }
};

TEST_F(ModelOpacityFixture, PartsAndClothsChangeSetsAtTheNextEvaluationAndOnlyAcross255) {
    File file { L"Fade.mdl" };
    file.AddCloth(1);
    file.AddCloud(0);
    Serve(file);
    HModel   handle = Create(L"Fade.mdl");
    CModel * model  = Obj(handle);
    // Parts 0 and 1, the cloud 2, the cloth 3.
    ASSERT_EQ(Gr(model)->m_submodel.Count(), 4u);
    ModelSetOpacity(handle, 128);
    EXPECT_EQ(model->m_targetOpacity, 128u);
    EXPECT_FALSE(IsTranslucent(model, 0));
    Evaluate(model);
    EXPECT_EQ(model->m_currentOpacity, 128u);
    EXPECT_TRUE(IsTranslucent(model, 0));
    EXPECT_TRUE(IsTranslucent(model, 1));
    EXPECT_FALSE(IsTranslucent(model, 2));
    EXPECT_TRUE(IsTranslucent(model, 3));
    // The plain colour: alpha the opacity, the base colour (0.4, 0.4, 0.5).
    EXPECT_EQ(Colour(model, 0), 0x8066667fu);
    EXPECT_EQ(Colour(model, 3), 0x8066667fu);

    // 128 to 64: colours only.
    ModelSetOpacity(handle, 64);
    Evaluate(model);
    EXPECT_TRUE(IsTranslucent(model, 0));
    EXPECT_FALSE(IsTranslucent(model, 2));
    EXPECT_EQ(Colour(model, 1), 0x4066667fu);

    ModelSetOpacity(handle, 255);
    Evaluate(model);
    for (u32 s = 0; s < 4; ++s)
        EXPECT_FALSE(IsTranslucent(model, s)) << s;
    EXPECT_EQ(Colour(model, 2), 0xff66667fu);
}

TEST_F(ModelOpacityFixture, ChildrenLinkedWithoutTheFlagFollowAlsoThroughAFadeIn) {
    File parentFile { L"FadeParent.mdl" };
    parentFile.AddPoint(7, Vec3 { 0, 0, 0 });
    Serve(parentFile);
    File childFile { L"FadeChild.mdl" };
    Serve(childFile);
    HModel parent   = Create(L"FadeParent.mdl");
    HModel follower = Create(L"FadeChild.mdl");
    HModel loner    = Create(L"FadeChild.mdl");
    ModelLink(parent, 7, follower, 0);
    ModelLink(parent, 7, loner, MODEL_LINK_NO_OPACITY);
    ModelSetOpacity(parent, 200);
    EXPECT_EQ(Obj(follower)->m_targetOpacity, 200u);
    EXPECT_EQ(Obj(loner)->m_targetOpacity, 255u);

    // The parent fades in: half of the 0.4 s are gone.
    CModel * p        = Obj(parent);
    p->m_displayFlags |= MODEL_DISPLAY_FADE_PENDING;
    p->m_fadeInStart  = (i32)(ModelGetTime() - 20000);
    ModelUpdateOpacity(p);
    EXPECT_EQ(p->m_currentOpacity, 100u);
    EXPECT_EQ(Obj(follower)->m_currentOpacity, 100u);
    EXPECT_TRUE(IsTranslucent(Obj(follower), 0));
    EXPECT_EQ(Obj(loner)->m_currentOpacity, 255u);
    EXPECT_FALSE(IsTranslucent(Obj(loner), 0));
    // The fade ends with the target on both.
    ModelAdvanceTime(0.2f);
    ModelUpdateOpacity(p);
    EXPECT_EQ(p->m_displayFlags & MODEL_DISPLAY_FADE_PENDING, 0u);
    EXPECT_EQ(Obj(follower)->m_currentOpacity, 200u);
}

TEST_F(ModelOpacityFixture, ATintedModelNeverSwitchesAndKeepsItsColours) {
    File file { L"Tinted.mdl" };
    Serve(file);
    HModel   handle = Create(L"Tinted.mdl");
    CModel * model  = Obj(handle);
    model->m_stateFlags |= MODEL_STATE_TINTED;
    const u32 before = Colour(model, 0);
    ModelSetOpacity(handle, 128);
    Evaluate(model);
    EXPECT_EQ(model->m_currentOpacity, 128u);
    EXPECT_FALSE(IsTranslucent(model, 0));
    EXPECT_EQ(Colour(model, 0), before);
    EXPECT_EQ(model->m_stateFlags & MODEL_STATE_COLOURS, 0u);
}

TEST_F(ModelOpacityFixture, ColourTracksFollowTheSequenceOrTheClock) {
    File        file { L"Tracks.mdl", 2, 3 };
    const i32   times[2]   = { 0, 1000 };
    const u8    colours[8] = { 0, 0, 0, 255, 200, 100, 50, 255 };
    file.colourTracks.push_back(ModelNamedTrack { 1, ModelKeyTrack { 2, times, colours } });
    // Material 0 cycles with the clock, 1 follows the sequence, 2 has none.
    const ModelMtlColour looks[3] = { { 1, 0 }, { 1, MODEL_MTL_COLOUR_SEQUENCE }, { 0, 0 } };
    file.geom.m_mtlColours        = looks;
    Serve(file);
    CModel * model = Obj(Create(L"Tracks.mdl"));
    ASSERT_TRUE(model->m_stateFlags & MODEL_STATE_SKEL_COLOURS);
    model->m_mainPlay.time = 500;
    for (int step = 0; step < 3; ++step) {
        ModelApplyColours(model);
        const u32 t = ModelGetTime() % 1000;
        EXPECT_NEAR((double)(Colour(model, 0) >> 16 & 0xff), 200.0 * t / 1000.0, 1.0) << step;
        EXPECT_EQ(Colour(model, 1), 0xff643219u) << step;
        ModelAdvanceTime(0.00311f);
    }
    // A track index with no tracks in the skeleton is white.
    File bare { L"NoTracks.mdl", 2, 1 };
    const ModelMtlColour one[1] = { { 3, 0 } };
    bare.geom.m_mtlColours      = one;
    Serve(bare);
    HModel   handle = Create(L"NoTracks.mdl");
    CModel * white  = Obj(handle);
    ModelSetOpacity(handle, 102);
    Evaluate(white);
    EXPECT_EQ(Colour(white, 0), 0x66ffffffu);
    // With tracks, an index past them refuses the file.
    File wrong { L"WrongTrack.mdl", 2, 3 };
    wrong.colourTracks.push_back(ModelNamedTrack { 1, ModelKeyTrack { 2, times, colours } });
    const ModelMtlColour past[3] = { { 2, 0 }, { 0, 0 }, { 0, 0 } };
    wrong.geom.m_mtlColours      = past;
    Serve(wrong);
    EXPECT_FALSE(Obj(Create(L"WrongTrack.mdl"))->m_stateFlags & MODEL_STATE_READY);
}

TEST_F(ModelOpacityFixture, VisibilityTracksSwitchOnlyOnChangesAndFollowTheirGroup) {
    File      file { L"Vis.mdl", 2, 3 };
    file.AddPoint(7, Vec3 { 0, 0, 0 });
    const i32 times0[3] = { 0, 100, 200 };
    const i32 times1[2] = { 0, 1000 };
    // Track 0 on from 100 to 200, in group 31 (the low 5 bits of 63), which
    // no track clears; track 1 on throughout, in track 0's group.
    file.visTracks.push_back(ModelVisTrack { 63, 0, ModelKeyTrack { 3, times0, nullptr } });
    file.visTracks.push_back(ModelVisTrack { 0, 1, ModelKeyTrack { 2, times1, nullptr } });
    const ModelVisObject list0[2] = { { MODEL_VIS_MESH, 1 }, { MODEL_VIS_ATTACHMENT, 0 } };
    const ModelVisObject list1[1] = { { MODEL_VIS_MESH_ALSO, 2 } };
    file.visLists.push_back(ModelVisList { 2, list0 });
    file.visLists.push_back(ModelVisList { 1, list1 });
    Serve(file);
    CModel * model = Obj(Create(L"Vis.mdl"));
    ASSERT_TRUE(model->m_stateFlags & MODEL_STATE_READY);
    struct Case {
        i32 t;
        u32 mesh1, point, mesh2;
    } cases[] = { { 50, 0, 0, 0 }, { 150, 1, 1, 1 }, { 199, 1, 1, 1 }, { 250, 0, 0, 0 }, { 120, 1, 1, 1 } };
    for (const Case & c : cases) {
        model->m_mainPlay.time = c.t;
        ModelApplyVisibility(model);
        EXPECT_EQ(Enabled(model, 1), c.mesh1) << c.t;
        EXPECT_EQ((u32)model->m_actionPoints[0].visible, c.point) << c.t;
        EXPECT_EQ(Enabled(model, 2), c.mesh2) << c.t;
        EXPECT_EQ(Enabled(model, 0), 1u) << c.t;
    }
    // Switching happens on a change only: a part enabled by hand stays so.
    GrModelSetSubmodelEnabled(model->m_grModel, 1, 0);
    ModelApplyVisibility(model);
    EXPECT_EQ(Enabled(model, 1), 0u);
}

TEST_F(ModelOpacityFixture, KeyedParameterTracksReachTheSubmodelsOfTheirMaterialAtTheModelsTime) {
    // Parts 1 and 2 draw binary material 3, whose animated constants 0 to 3
    // are the four parameter animations, one of each kind of track.
    File file { L"Params.mdl", 2, 3 };
    file.meshParts[1].material = 3;
    file.meshParts[2].material = 3;
    ModelBinaryMtl binary {};
    binary.firstAnimConst = 0;
    binary.endAnimConst   = 4;
    const wchar_t * mtlFiles[1] = { L"glow.qmat" };
    file.geom.m_binaryMtlCount  = 1;
    file.geom.m_binaryMtls      = &binary;
    file.geom.m_mtlFileCount    = 1;
    file.geom.m_mtlFileNames    = mtlFiles;
    file.geom.m_animConstCount  = 4;
    enum : u32 { kScalar = 0x5c, kByte = 0xb7, kColour = 0xc0, kFloat = 0xf4 };
    const ModelParamAnim params[4] = {
        { MODEL_PARAM_SCALAR | MODEL_PARAM_SEQUENCE, kScalar, 7, {} },
        { MODEL_PARAM_SCALAR | MODEL_PARAM_COLOUR | MODEL_PARAM_SEQUENCE, kByte, 8, {} },
        { MODEL_PARAM_COLOUR | MODEL_PARAM_SEQUENCE, kColour, 9, {} },
        { 0, kFloat, 10, {} },   // on the model clock
    };
    file.geom.m_paramAnimCount = 4;
    file.geom.m_paramAnims     = params;
    const i32   times[2]        = { 0, 1000 };
    const i32   floatTimes[2]   = { 0, 400 };
    const float scalars[2]      = { 2.0f, 6.0f };
    const u8    bytes[2]        = { 0, 200 };
    const u8    colours[8]      = { 0, 0, 0, 255, 100, 200, 40, 155 };
    const float floats[8]       = { 1, 2, 3, 4, 5, 10, -3, 8 };
    // A decoy before each track the names pick.
    file.scalarTracks = { ModelNamedTrack { 0x11, { 2, times, floats } }, ModelNamedTrack { kScalar, { 2, times, scalars } } };
    file.colourTracks = { ModelNamedTrack { kColour, { 2, times, colours } } };
    const ModelNamedTrack byteTracks[1]  = { { kByte, { 2, times, bytes } } };
    const ModelNamedTrack floatTracks[2] = { { 0x22, { 2, times, floats } }, { kFloat, { 2, floatTimes, floats } } };
    file.skel.m_byteTrackCount  = 1;
    file.skel.m_byteTracks      = byteTracks;
    file.skel.m_floatTrackCount = 2;
    file.skel.m_floatTracks     = floatTracks;
    Serve(file);
    HModel   handle = Create(L"Params.mdl");
    CModel * model  = Obj(handle);
    ASSERT_TRUE(model->m_stateFlags & MODEL_STATE_READY);

    // Worked by hand from the keys at the sequence's times: the scalar, the
    // byte and the colour's R, G, B, A (whole bytes before the division by 255).
    struct Step {
        i32   t;
        float scalar;
        u32   byte;
        u32   rgba[4];
    };
    const Step steps[] = { { 400, 3.6f, 80, { 40, 80, 16, 215 } }, { 800, 5.2f, 160, { 80, 160, 32, 175 } } };
    TArray<HGrModel> list;
    for (const Step & step : steps) {
        // Each evaluation steps the sequence by 4 ms: 400 ticks.
        ModelUpdate(handle, 0.004f, &list, 0);
        ASSERT_EQ(model->m_mainPlay.time, step.t);
        // The four-float track runs on the model clock around its 400 ticks.
        const float clock          = (float)(ModelGetTime() % 400) / 400.0f;
        const float expected[4][4] = {
            { step.scalar, step.scalar, step.scalar, step.scalar },
            { step.byte / 255.0f, step.byte / 255.0f, step.byte / 255.0f, step.byte / 255.0f },
            { step.rgba[0] / 255.0f, step.rgba[1] / 255.0f, step.rgba[2] / 255.0f, step.rgba[3] / 255.0f },
            { 1 + 4 * clock, 2 + 8 * clock, 3 - 6 * clock, 4 + 4 * clock },
        };
        for (u32 submodel : { 1u, 2u })
            for (u32 p = 0; p < 4; ++p) {
                float value[4];
                ASSERT_TRUE(Param(model, submodel, 7 + p, value)) << step.t << " " << submodel << " " << p;
                for (u32 c = 0; c < 4; ++c)
                    EXPECT_NEAR(value[c], expected[p][c], 1e-5) << step.t << " " << submodel << " " << p << " " << c;
            }
        EXPECT_EQ(Gr(model)->m_submodel[0].params.Count(), 0u) << "its material lists no parameter";
        ModelAdvanceTime(0.00137f);
    }
}

} // namespace ModelOpacityTest
