// FrameCacheTest: the draw order and the draw commands, what rebuilds them, the shared viewports and batches, and
// the 2-D models of art files.
#include "FrameTestFixture.h"

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameForTest.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"

#include <math.h>

namespace {

class FrameCacheTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        for (FrameProc & base : FrameScripts().base)
            base = FrameDefProc;
        FrameScripts().quiet[0] = true;
        In([] { FrameComputeMetrics(1024, 768, 1.0f); });
    }

    static void Place (FrameId id, float x, float y, float w, float h) {
        FrameSetRect(id, Vec2 { x, y }, Vec2 { w, h });
        FrameLayoutProcess();
    }
    // The picture ends as the interface shell ends it: queued models are drawn before anything closes them.
    static void Render () {
        FrameCacheRender(0.016f);
        GrDeviceEndFrame(nullptr);
    }
    static void Draw () {
        FrameContentUpdate(0.016f);
        Render();
    }
    static TArray<HGrModel> & Layer (FrameId id, u32 layer) { return FrameLookup(id)->content.m_layers[layer]; }

    static std::vector<FrameId> Order () {
        u32                  count  = 0;
        Frame **             frames = FrameCacheGetFrames(&count);
        std::vector<FrameId> out;
        for (u32 i = 0; i < count; ++i)
            out.push_back(frames[i]->msg.m_id);
        return out;
    }
    static std::vector<FrameCacheCommand> Commands () {
        u32                       count = 0;
        const FrameCacheCommand * data  = FrameCacheGetCommandsForTest(&count);
        return std::vector<FrameCacheCommand>(data, data + count);
    }
    static std::vector<HGrModel> Models () {
        u32              count = 0;
        const HGrModel * data  = FrameCacheGetModelsForTest(&count);
        return std::vector<HGrModel>(data, data + count);
    }
};

TEST_F(FrameCacheTest, ShapeAndVisibilityRebuildTheOrderAndLayersOnlyTheCommands) {
    struct Case {
        const char *                                     name;
        std::function<void(FrameId a, FrameId b)>        change;
        bool                                             order;      // still built after the change
        bool                                             commands;   // (with the order)
    };
    const Case cases[] = {
        { "nothing", [] (FrameId, FrameId) {}, true, true },
        { "moved", [] (FrameId a, FrameId) { Place(a, 5, 5, 100, 100); }, true, true },
        { "a layer", [] (FrameId a, FrameId) { FrameClearContentLayers(a, 0x1); }, true, false },
        { "created", [] (FrameId a, FrameId) { Make("c", a); }, false, true },
        { "hidden", [] (FrameId, FrameId b) { FrameChangeState(FrameLookup(b), FRAME_STATE_HIDDEN, 0, 0); }, false,
          false },
        { "transparent", [] (FrameId, FrameId b) { FrameSetOpacity(b, 0.0f); }, false, false },
        { "re-ordered", [] (FrameId, FrameId b) { FrameSetDepth(b, -1); }, false, true },
        { "destroyed", [] (FrameId, FrameId b) { FrameDestroy(b); }, false, false },
    };
    In([&] {
        for (const Case & c : cases) {
            FrameId a = Make("a");
            Place(a, 0, 0, 100, 100);
            FrameId b = Make("b");
            Place(b, 200, 0, 100, 100);
            Draw();
            bool order, commands;
            FrameCacheGetBuiltForTest(&order, &commands);
            ASSERT_TRUE(order && commands) << c.name;
            c.change(a, b);
            FrameContentUpdate(0.016f);
            FrameCacheGetBuiltForTest(&order, &commands);
            EXPECT_EQ(order, c.order) << c.name;
            // A new order brings new commands whatever is left of the old ones.
            if (order) {
                EXPECT_EQ(commands, c.commands) << c.name;
            }
            Render();
            FrameDestroy(a);
            FrameDestroy(b);
        }
    });
}

TEST_F(FrameCacheTest, FramesThatGoWithTheInterfaceVanishWhileItIsHiddenButTheirChildrenStay) {
    In([] {
        FrameId a = Make("a");
        Place(a, 0, 0, 100, 100);
        FrameId child = Make("child", a);
        Place(child, 0, 0, 50, 50);
        FrameChangeState(FrameLookup(child), 0, FRAME_STATE_HIDE_WITH_UI, 0);
        ASSERT_TRUE(FrameLookup(a)->state & FRAME_STATE_HIDE_WITH_UI);
        EXPECT_EQ(Order(), (std::vector<FrameId> { 1, a, child }));
        FrameShowUi(false);
        EXPECT_EQ(Order(), (std::vector<FrameId> { child }));
        FrameShowUi(false);
        FrameShowUi(true);
        EXPECT_EQ(Order(), (std::vector<FrameId> { child })) << "hidden twice, shown once";
        FrameShowUi(true);
        EXPECT_EQ(Order(), (std::vector<FrameId> { 1, a, child }));
    });
}

// Mend: the routing picks the frame drawn later, so frames of one level keep the tree's order.
TEST_F(FrameCacheTest, FramesOfOneLevelDrawInTreeOrder) {
    In([] {
        std::vector<FrameId> level1, level2;
        for (int i = 0; i < 40; ++i) {
            FrameId parent = Make("p");
            level1.push_back(parent);
            level2.push_back(Make("c", parent));
        }
        std::vector<FrameId> expected = { 1 };
        expected.insert(expected.end(), level1.begin(), level1.end());
        expected.insert(expected.end(), level2.begin(), level2.end());
        EXPECT_EQ(Order(), expected);
        // Depth keys order siblings first; a sibling of a greater key starts a level above the others' trees.
        FrameSetDepth(level1[0], 1);
        std::vector<FrameId> order = Order();
        ASSERT_EQ(order.size(), expected.size());
        EXPECT_EQ(order.back(), level2[0]);
        EXPECT_EQ(order[order.size() - 2], level1[0]);
        EXPECT_EQ(FrameCacheGetLevel(FrameLookup(level1[0])), 3u);
        EXPECT_EQ(FrameCacheGetLevel(FrameLookup(level2[0])), 4u);
    });
}

TEST_F(FrameCacheTest, OrdinaryFramesShareOneViewportAndTheirBatches) {
    In([this] {
        // Each frame: a background in layer 0 and a text-like quad in layer 6.
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && (((const FrameBuildContent *)data)->layers & 0x40)) {
                FrameDrawElement text = { 2, 0, 0, 0, 20, 10, 6, nullptr };
                FrameMsgDispatch(FrameLookup(hdr->frameId), FRAME_MSG_DRAW_ELEMENT, &text, nullptr);
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameId a = Make("a");
        Place(a, 0, 0, 100, 100);
        FrameId b = Make("b");
        Place(b, 200, 0, 100, 100);
        Draw();
        std::vector<FrameCacheCommand> commands = Commands();
        ASSERT_EQ(commands.size(), 3u);
        EXPECT_EQ(commands[0].type, 3u);
        EXPECT_EQ(commands[1].type, 0u);
        EXPECT_EQ(commands[1].second, 2u);
        EXPECT_EQ(commands[2].type, 0u);
        EXPECT_EQ(commands[2].second, 2u);
        // b's background draws before a's text.
        EXPECT_EQ(Models(), (std::vector<HGrModel> { Layer(a, 0)[0], Layer(b, 0)[0], Layer(a, 6)[0], Layer(b, 6)[0] }));

        // The commands replay: the device gets the viewport and the models' batches every picture.
        m_backend.calls.clear();
        Render();
        Render();
        unsigned viewports = 0;
        for (const GrTestBackend::Call & call : m_backend.calls)
            for (const DdiCommand * record : call.Records())
                viewports += record->type == DDI_CMD_SET_VIEWPORT;
        EXPECT_GE(viewports, 2u);
        FrameScripts().on[0] = nullptr;
    });
}

TEST_F(FrameCacheTest, AFrameOutsideTheRootIsLeftOutAndNamedByNoCommand) {
    In([] {
        FrameId outside = Make("outside", 0, 0, FRAME_STYLE_VIEW_3D);
        Place(outside, 2000, 0, 100, 100);
        FrameId inside = Make("inside", 0, 0, FRAME_STYLE_VIEW_3D);
        Place(inside, 1000, 0, 100, 100);
        Draw();
        EXPECT_EQ(Order(), (std::vector<FrameId> { 1, inside }));
        EXPECT_EQ(Layer(outside, 0).Count(), 0u) << "a clipped frame keeps no models";
        bool insideScene = false;
        for (const FrameCacheCommand & command : Commands()) {
            if (command.type == 0)
                continue;
            EXPECT_NE(FrameCacheGetCommandFrameForTest(command.first), outside) << command.type;
            insideScene |= command.type == 1 && FrameCacheGetCommandFrameForTest(command.first) == inside;
        }
        EXPECT_TRUE(insideScene) << "a 3-D view partly inside renders its scene";
    });
}

TEST_F(FrameCacheTest, AThreeDViewRendersItsSceneInItsInnerViewportUnlessItsStateSaysNot) {
    struct Case {
        u32  state;
        bool scene;
    };
    const Case cases[] = { { 0, true }, { FRAME_STATE_NO_RENDER_3D, false } };
    In([&] {
        for (const Case & c : cases) {
            std::vector<std::vector<float>> scenes;
            FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
                if (hdr->msgId == FRAME_MSG_RENDER_3D) {
                    const FrameRender3d * scene = (const FrameRender3d *)data;
                    scenes.push_back({ scene->elapsed, scene->x0, scene->y0, scene->x1, scene->y1 });
                }
                return FrameCallNext(hdr, data, result);
            };
            FrameId view = Make("view", 0, 0, FRAME_STYLE_VIEW_3D);
            Place(view, 256, 192, 512, 384);
            FrameChangeState(FrameLookup(view), c.state, 0, 0);
            FrameContentUpdate(0.016f);
            m_backend.calls.clear();
            Render();
            std::vector<std::vector<float>> viewports;
            for (const GrTestBackend::Call & call : m_backend.calls)
                for (const DdiCommand * record : call.Records())
                    if (record->type == DDI_CMD_SET_VIEWPORT) {
                        const DdiCmdSetViewport * v = (const DdiCmdSetViewport *)record;
                        viewports.push_back({ v->x0, v->y0, v->x1, v->y1 });
                    }
            // The root's clip viewport (shared by the view's background), the view's inner one, and back.
            const std::vector<std::vector<float>> expected = {
                { 0, 0, 1, 1 }, { 0.25f, 0.25f, 0.75f, 0.75f }, { 0, 0, 1, 1 } };
            EXPECT_EQ(viewports, expected) << c.state;
            if (c.scene)
                EXPECT_EQ(scenes, (std::vector<std::vector<float>> { { 0.016f, 0.25f, 0.25f, 0.75f, 0.75f } }));
            else
                EXPECT_TRUE(scenes.empty());
            FrameScripts().on[0] = nullptr;
            FrameDestroy(view);
        }
    });
}

// A picture of an unchanged interface replays what the core computed for it; whatever changes in between, the
// device gets the records a picture rebuilt from nothing would give it.
TEST_F(FrameCacheTest, AChangedFrameOfAKeptInterfaceDrawsAsAFreshRebuildWould) {
    static HGrMaterial s_other;
    static HGrGeoset   s_geoset;
    struct Case {
        const char *                 name;
        std::function<void(FrameId)> change;
    };
    const Case cases[] = {
        { "nothing", [] (FrameId) {} },
        { "moved", [] (FrameId a) { Place(a, 5, 5, 100, 100); } },
        { "moved partly out of the root", [] (FrameId a) { Place(a, 980, 0, 100, 100); } },
        { "hidden", [] (FrameId a) { FrameShow(a, false); } },
        { "faded", [] (FrameId a) { FrameSetOpacity(a, 0.5f); } },
        { "switched off", [] (FrameId a) { GrModelSetVisible(Layer(a, 0)[0], 0); } },
        { "recoloured",
          [] (FrameId a) {
              const u32 argb = 0xFF204060u;
              GrModelSetColor(Layer(a, 0)[0], &argb);
          } },
        { "retextured", [] (FrameId a) { GrModelSetMaterial(Layer(a, 0)[0], s_other); } },
        { "its model rebuilt", [] (FrameId a) { GrModelSetSubmodelGeometry(Layer(a, 0)[0], 0, s_geoset); } },
        { "its layers rebuilt", [] (FrameId a) { FrameClearContentLayers(a, 0x1); } },
    };
    // Every record of one picture, byte for byte.
    auto picture = [this] {
        m_backend.calls.clear();
        Render();
        std::vector<u8> bytes;
        for (const GrTestBackend::Call & call : m_backend.calls)
            bytes.insert(bytes.end(), call.bytes.begin(), call.bytes.end());
        return bytes;
    };
    In([&] {
        const u32  red     = 0xFFFF0000u;
        HGrTexture texture = GrBuildSolidColorTextureFlags(&red, 0);
        const i32  texOp   = 7;
        const u32  flags   = 0x12;
        s_other = GrMaterialCreate(1, &texture, &texOp, &flags, nullptr, nullptr, FRAME_MATERIAL_FLAGS, 10);
        HandleClose(texture);
        const float corners[] = { 0, 0, 0, 40, 0, 0, 40, 30, 0, 0, 30, 0 };
        const u16   indices[] = { 0, 1, 2, 0, 2, 3 };
        s_geoset = GrGeosetCreate(4, GR_FVF_POSITION, corners, 6, indices, 0);
        for (const Case & c : cases) {
            std::vector<FrameId> frames;
            for (int i = 0; i < 4; ++i) {
                frames.push_back(Make("f"));
                Place(frames.back(), (float)(i * 120), 0, 100, 100);
            }
            FrameId a = frames[1];
            FrameContentUpdate(0.016f);
            // Drawn twice as built, the third picture replays.
            picture();
            picture();
            std::vector<u8> before = picture();
            c.change(a);
            FrameContentUpdate(0.016f);
            std::vector<u8> kept = picture();
            // From nothing: the order, the commands and what the core kept for them are all dropped.
            FrameCacheReset();
            std::vector<u8> fresh = picture();
            EXPECT_FALSE(fresh.empty()) << c.name;
            EXPECT_EQ(kept, fresh) << c.name;
            if (strcmp(c.name, "nothing") == 0) {
                EXPECT_EQ(before, fresh) << c.name;
            }
            // The change stays drawn in the pictures that follow.
            EXPECT_EQ(picture(), fresh) << c.name;
            EXPECT_EQ(picture(), fresh) << c.name;
            for (FrameId frame : frames)
                FrameDestroy(frame);
            GrDeviceEndFrame(nullptr);
        }
        HandleClose(s_geoset);
        HandleClose(s_other);
    });
}

//============================================================================
// 2-D models
//============================================================================
class FrameModelArtTest : public FrameCacheTest {
protected:
    // The x and u of the bottom row of a model's vertices.
    static std::vector<std::pair<float, float>> BottomRow (HGrModel model, unsigned count) {
        const CGrGeosetData * data = IGrModelFromHandle(model)->m_submodel[0].geoset->data;
        const float *         v    = (const float *)data->vertices.Data();
        std::vector<std::pair<float, float>> out;
        for (unsigned i = 0; i < count; ++i)
            out.push_back({ v[i * 5 + 0], v[i * 5 + 3] });
        return out;
    }
};

TEST_F(FrameModelArtTest, ANineGridSplitsNarrowRectsAtItsBorderRatioAndMirrorsInvertedOnes) {
    const float W = 64, hu = 0.5f / W;
    const float ua = hu + (1 - 2 * hu) * 16 / W, ub = hu + (1 - 2 * hu) * (1 - 16 / W);
    struct Case {
        const char * name;
        FrameRectF   rect;
        float        x[4];
        float        u[4];
    };
    const Case cases[] = {
        { "wide", { 0, 0, 100, 40 }, { 0, 16, 84, 100 }, { hu, ua, ub, 1 - hu } },
        { "narrow", { 0, 0, 20, 40 }, { 0, 10, 10, 20 }, { hu, 10 / W, 1 - 10 / W, 1 - hu } },
        { "mirrored", { 100, 0, 0, 40 }, { 100, 84, 16, 0 }, { hu, ua, ub, 1 - hu } },
    };
    In([&] {
        for (const Case & c : cases) {
            HGrModel model = FrameModelCreateNineGrid(c.rect, FrameRectF { 16, 8, 16, 8 }, L"ninegrid-missing.tga",
                                                      Coord2u { 64, 32 }, 7, 0);
            ASSERT_TRUE(model) << c.name;
            std::vector<std::pair<float, float>> row = BottomRow(model, 4);
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(row[i].first, c.x[i]) << c.name << " " << i;
                EXPECT_FLOAT_EQ(row[i].second, c.u[i]) << c.name << " " << i;
            }
            HandleClose(model);
        }
        FrameModelFlushArtCache();
    });
}

TEST_F(FrameModelArtTest, AnEmptyArtPartMakesNoModelAndAMissingArtFileStillDraws) {
    In([] {
        FrameId a       = Make("a");
        Place(a, 0, 0, 100, 100);
        std::vector<HGrModel> outs;
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
                const FrameRectF rects[] = { { 10, 0, 10, 10 }, { 20, 0, 10, 10 }, { 0, 10, 10, 0 }, { 0, 0, 10, 10 },
                                             { 0, 20, 10, 30 } };
                for (const FrameRectF & rect : rects) {
                    HGrModel out = (HGrModel)1;
                    FrameSetLayerArtPart(hdr->frameId, rect, L"artpart-missing.tga", Coord2u { 64, 64 },
                                         FrameUv { 0, 0 }, FrameUv { 16, 16 }, 7, 0, 3, &out);
                    outs.push_back(out);
                }
            }
            return FrameCallNext(hdr, data, result);
        };
        LogQueue * logs = LogQueueCreate(0);
        Draw();
        Draw();
        FrameClearContentLayers(a, 0x8);
        Draw();
        FrameScripts().on[0] = nullptr;
        ASSERT_EQ(outs.size(), 10u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(outs[i], nullptr) << i;
        EXPECT_NE(outs[3], nullptr);
        EXPECT_EQ(Layer(a, 3).Count(), 2u) << "only the non-empty parts";
        // Both parts draw with the one texture of the file, whose absence was told once.
        const GrSubmodel & first  = IGrModelFromHandle(Layer(a, 3)[0])->m_submodel[0];
        const GrSubmodel & second = IGrModelFromHandle(Layer(a, 3)[1])->m_submodel[0];
        EXPECT_TRUE(first.material && second.material);
        EXPECT_TRUE(first.enabled && second.enabled);
        unsigned told = 0;
        int      severity;
        while (const wchar_t * line = LogQueueRead(logs, &severity))
            told += wcsstr(line, L"artpart-missing") != nullptr;
        EXPECT_EQ(told, 1u);
        LogQueueDestroy(logs);
        FrameModelFlushArtCache();
    });
}

} // namespace
