// CtlModelTest: the drag-model control's one model and the 3-D model control's model, light and camera, drawn
// through the recording back-end.
#include "CtlTestFixture.h"
#include "../Model/ModelTestFile.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlInt.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelForTest.h"
#include "Engine/Model/ModelInt.h"

#include <list>

namespace {

using ModelTestFile::File;

unsigned OpenHandles () {
    unsigned count = 0;
    HandleGetCounts(&count, nullptr);
    return count;
}

u32 ReadModelMs () {
    return 5000;
}

class CtlModelTest : public CtlTextFixture {
protected:
    void SetUp () override {
        CtlTextFixture::SetUp();
        In([] {
            ModelSetClockForTest(ReadModelMs);
            ModelSetStartFlag(1);
            ModelSetView(0, 0, 0, 0, 1, 0);
        });
    }
    void TearDown () override {
        In([] { FrameShutdown(); });
        EXPECT_EQ(ModelGetLiveCountForTest(), 0u);
        In([] { ModelShutdown(); });
        for (File & file : m_files)
            file.Withdraw();
        ModelSetClockForTest(nullptr);
        ModelSetStartFlag(0);
        CtlTextFixture::TearDown();
    }

    // A model file of the test's own whose one sequence lasts long enough never to loop here.
    File & Served (const wchar_t * name, u32 meshParts = 2) {
        m_files.emplace_back(name, 2, meshParts);
        File & file      = m_files.back();
        file.seqs[0].endTime = 100000000;
        file.Serve();
        return file;
    }

    // A 3-D model control of 200 x 150 looking at the origin from 100 along -y.
    FrameId Make3d () {
        FrameId id = FrameCreate(0, FRAME_STYLE_VIEW_3D, 0, Ctl3dModelProc, nullptr, nullptr);
        FrameSetRect(id, { 100, 100 }, { 200, 150 });
        Vec3 eye = { 0, -100, -36 }, target = { 0, 0, -36 };
        Ctl3dModelSetEye(id, &eye);
        FrameSend(id, CTL_3D_MODEL_MSG_SET_TARGET, &target, nullptr);
        return id;
    }
    static void Light (FrameId id, float intensity = 1, u32 color = 0xFFFFFF) {
        Ctl3dModelSetDirectionalLight(id, Vec3 { 0, 1, 0 }, 0x404040, intensity * 0.5f, color, intensity);
    }
    static Ctl3dModel * Obj (FrameId id) {
        for (const FrameClassEntry & entry : FrameLookup(id)->msg.m_classes)
            if (entry.proc == Ctl3dModelProc)
                return static_cast<Ctl3dModel *>((CtlInstanceBase *)entry.param);
        return nullptr;
    }
    static CModel * Model (FrameId id) { return ModelFromHandle(Obj(id)->m_model); }

    // One turn's render pass; the records it sent.
    void Render () {
        m_backend.Clear();
        drive.Turn(16);
    }
    size_t DepthClears () const {
        size_t count = 0;
        for (const DdiCommand * command : m_backend.AllRecords())
            if (command->type == DDI_CMD_CLEAR)
                count += ((const DdiCmdClear *)command)->flags == GR_CLEAR_DEPTH;
        return count;
    }
    size_t ColourClears () const {
        size_t count = 0;
        for (const DdiCommand * command : m_backend.AllRecords())
            if (command->type == DDI_CMD_CLEAR)
                count += (((const DdiCmdClear *)command)->flags & GR_CLEAR_COLOR) != 0;
        return count;
    }

    std::list<File> m_files;
};

TEST_F(CtlModelTest, ANewModelReleasesTheOldOneAndIsRenderedFromTimeZero) {
    Served(L"First.mdl");
    Served(L"Second.mdl");
    FrameId id = 0;
    In([&] {
        id = Make3d();
        Light(id);
        Ctl3dModelSetModelFile(id, L"First.mdl");
        EXPECT_EQ(Model(id)->m_mainPlay.time, 0);
    });
    for (int i = 0; i < 4; ++i)
        Render();
    EXPECT_EQ(DepthClears(), 1u) << "the control renders each picture";
    EXPECT_EQ(ColourClears(), 0u) << "it leaves the colour of what lies under it";
    i32 played = 0;
    In([&] {
        played = Model(id)->m_mainPlay.time;
        EXPECT_GT(played, 0);
        EXPECT_EQ(ModelGetLiveCountForTest(), 1u);
        Ctl3dModelSetModelFile(id, L"Second.mdl");
        EXPECT_EQ(ModelGetLiveCountForTest(), 1u) << "the first model is gone";
        wchar_t name[32];
        ModelGetFileName(Obj(id)->m_model, 32, name);
        EXPECT_EQ(CtlTestNarrow(name), "Second.mdl");
        EXPECT_EQ(Model(id)->m_mainPlay.time, 0);
        ASSERT_EQ(Obj(id)->m_grModels.Count(), 1u);
        EXPECT_EQ(Obj(id)->m_grModels[0], Model(id)->m_grModel);
    });
    // That turn's picture was its first.
    In([&] {
        i32 now = Model(id)->m_mainPlay.time;
        EXPECT_GT(now, 0);
        EXPECT_LT(now, played) << "one picture's time from the start, not the first model's";
        ASSERT_EQ(Obj(id)->m_grModels.Count(), 1u);
        EXPECT_EQ(Obj(id)->m_grModels[0], Model(id)->m_grModel);
        Ctl3dModelPlaySequence(id, 10, MODEL_PLAY_ONCE);
        EXPECT_EQ(Model(id)->m_mainPlay.flags & MODEL_PLAY_ONCE, (u32)MODEL_PLAY_ONCE);
    });
    Render();
    EXPECT_EQ(DepthClears(), 1u);
    EXPECT_GT(m_backend.CountOf(DDI_CMD_DRAW_BATCH), 0u);
}

TEST_F(CtlModelTest, SettingTheLightTwiceLeavesOneLightAndOneZone) {
    Served(L"Lit.mdl");
    FrameId  id = 0;
    unsigned bare = 0, lit = 0;
    In([&] {
        id = Make3d();
        Ctl3dModelSetModelFile(id, L"Lit.mdl");
        bare = OpenHandles();
        Light(id);
        lit = OpenHandles();
        EXPECT_EQ(lit, bare + 2) << "a light and its zone";
        HGrLight first = Obj(id)->m_light;
        Light(id, 2, 0xFF0000);
        EXPECT_EQ(OpenHandles(), lit);
        EXPECT_NE(Obj(id)->m_light, nullptr);
        (void)first;
    });
    Render();
    EXPECT_EQ(DepthClears(), 1u);
    // Rendering binds the models to the zone and lets them go again: nothing is left behind.
    In([&] {
        EXPECT_EQ(OpenHandles(), lit);
        Light(id, 0);
        EXPECT_EQ(OpenHandles(), bare) << "both intensities 0: no light at all";
        EXPECT_EQ(Obj(id)->m_light, nullptr);
        EXPECT_EQ(Obj(id)->m_zone, nullptr);
    });
    Render();
    EXPECT_EQ(DepthClears(), 0u) << "nothing is drawn without a light";
    In([&] { Light(id); });
    Render();
    EXPECT_EQ(DepthClears(), 1u) << "drawn again once it has one";
}

TEST_F(CtlModelTest, NothingIsDrawnUntilTheControlHasAModelALightAndAViewDirection) {
    Served(L"Part.mdl");
    struct Case {
        const char * what;
        bool         model, light;
        Vec3         target;
        size_t       clears;
    };
    const Case cases[] = {
        { "neither", false, false, { 0, 0, -36 }, 0 },
        { "no light", true, false, { 0, 0, -36 }, 0 },
        { "no model", false, true, { 0, 0, -36 }, 0 },
        { "eye on the target", true, true, { 0, -100, -36 }, 0 },
        { "looking along the up vector", true, true, { 0, -100, 50 }, 0 },
        { "everything", true, true, { 0, 0, -36 }, 1 },
    };
    for (const Case & c : cases) {
        FrameId id = 0;
        In([&] {
            id = Make3d();
            FrameSend(id, CTL_3D_MODEL_MSG_SET_TARGET, (void *)&c.target, nullptr);
            if (c.model)
                Ctl3dModelSetModelFile(id, L"Part.mdl");
            if (c.light)
                Light(id);
            // A sequence asked for before there is a model is no fault.
            Ctl3dModelPlaySequence(id, 10, 0);
        });
        Render();
        EXPECT_EQ(DepthClears(), c.clears) << c.what;
        In([&] { FrameDestroy(id); });
    }
}

TEST_F(CtlModelTest, AModelFileWithoutComponentsShowsThePlaceholderAndAMissingFileTheSame) {
    Served(L"Empty.mdl", 0);
    for (const wchar_t * name : { L"Empty.mdl", L"Nowhere.mdl" }) {
        FrameId id = 0;
        In([&] {
            id = Make3d();
            Light(id);
            Ctl3dModelSetModelFile(id, name);
            EXPECT_FALSE(ModelIsReady(Obj(id)->m_model));
            EXPECT_EQ(Obj(id)->m_grModels.Count(), 1u) << "the placeholder";
        });
        Render();
        EXPECT_EQ(DepthClears(), 1u);
        EXPECT_GT(m_backend.CountOf(DDI_CMD_DRAW_BATCH), 0u);
        In([&] { FrameDestroy(id); });
    }
}

TEST_F(CtlModelTest, DestroyingTheControlReleasesItsModelLightAndZone) {
    Served(L"Gone.mdl");
    // The first control leaves the file's shared data and materials cached; the second adds nothing to them.
    unsigned before = 0;
    for (int round = 0; round < 2; ++round) {
        FrameId id = 0;
        In([&] {
            id = Make3d();
            Light(id);
            Ctl3dModelSetModelFile(id, L"Gone.mdl");
        });
        Render();
        In([&] {
            FrameDestroy(id);
            EXPECT_EQ(ModelGetLiveCountForTest(), 0u);
            if (round) {
                EXPECT_EQ(OpenHandles(), before);
            }
            before = OpenHandles();
        });
    }
}

TEST_F(CtlModelTest, ANullDragModelShowsNothingAndKeepsNoHandle) {
    In([&] {
        const u32   white    = 0xFFFFFFFFu;
        HGrMaterial material = GrBuildSolidColorMaterialPlain(&white);
        HGrModel    model    = FrameModelCreateQuad(FrameRectF { 0, 0, 10, 10 }, FrameUv { 0, 0 }, FrameUv { 1, 1 },
                                                    material);
        GrMaterialClose(material);
        unsigned held = OpenHandles();
        FrameId  id   = FrameCreate(0, 0, 0, CtlDragModelProc, &model, nullptr);
        FrameSetRect(id, { 10, 10 }, { 40, 40 });
        EXPECT_EQ(OpenHandles(), held + 1) << "a duplicate of its own";
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        const TArray<HGrModel> * layers = FrameLookup(id)->content.m_layers;
        ASSERT_EQ(layers[4].Count(), 1u);
        EXPECT_EQ(IGrModelFromHandle(layers[4][0]), IGrModelFromHandle(model));
        for (u32 layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
            if (layer != 4) {
                EXPECT_EQ(layers[layer].Count(), 0u) << layer;
            }
        }
        unsigned shown = OpenHandles();

        // The same model given again stays alive.
        CtlDragModelSetModel(id, model);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(FrameLookup(id)->content.m_layers[4].Count(), 1u);
        EXPECT_EQ(OpenHandles(), shown);

        CtlDragModelSetModel(id, nullptr);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(FrameLookup(id)->content.m_layers[4].Count(), 0u);
        EXPECT_EQ(OpenHandles(), held) << "the control's duplicate is closed";
        FrameDestroy(id);
        EXPECT_EQ(OpenHandles(), held);

        // Created without a model, it shows nothing either.
        id = FrameCreate(0, 0, 0, CtlDragModelProc, nullptr, nullptr);
        FrameSetRect(id, { 10, 10 }, { 40, 40 });
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        EXPECT_EQ(FrameLookup(id)->content.m_layers[4].Count(), 0u);
        FrameDestroy(id);
        GrModelClose(model);
    });
}

} // namespace
