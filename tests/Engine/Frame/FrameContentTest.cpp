// FrameContentTest: content layers built on request, invalidation, opacity and fades, the blinking caret layer and
// the modal backdrop.
#include "FrameTestFixture.h"

#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrModelInt.h"

#include <math.h>

namespace {

class FrameContentTest : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        // Every scripted class answers drawing requests as the default procedure does.
        for (FrameProc & base : FrameScripts().base)
            base = FrameDefProc;
        In([] { FrameComputeMetrics(1024, 768, 1.0f); });
    }

    static void Place (FrameId id, float x, float y, float w, float h) {
        FrameSetRect(id, Vec2 { x, y }, Vec2 { w, h });
        FrameLayoutProcess();
    }

    static TArray<HGrModel> & Layer (FrameId id, u32 layer) { return FrameLookup(id)->content.m_layers[layer]; }

    static const GrSubmodel & Sub (HGrModel model) { return IGrModelFromHandle(model)->m_submodel[0]; }
    static u32 Alpha (HGrModel model) { return Sub(model).color >> 24; }

    // The log entries of messages 1 and 8 only.
    static std::string TakeBuilds () {
        std::string out;
        for (const std::string & entry : FrameScripts().log) {
            size_t colon = entry.rfind(':');
            std::string msg = entry.substr(colon + 1);
            if (msg == "1" || msg == "8")
                out += (out.empty() ? "" : " ") + entry;
        }
        FrameScripts().log.clear();
        return out;
    }
};

TEST_F(FrameContentTest, ANewFrameGetsElementZeroThenABuildOfEveryLayer) {
    In([] {
        u32 mask = 0;
        FrameScripts().on[0] = [&mask] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT)
                mask = ((const FrameBuildContent *)data)->layers;
            return FrameCallNext(hdr, data, result);
        };
        FrameId a = Make("a");
        Place(a, 10, 20, 100, 50);
        TakeBuilds();
        FrameContentUpdate(0.016f);
        EXPECT_EQ(TakeBuilds(), "a:1 a:8");
        EXPECT_EQ(mask, 0xFFFFFFFFu);
        ASSERT_EQ(Layer(a, 0).Count(), 1u) << "element 0 drawn into layer 0";
        FrameContentUpdate(0.016f);
        EXPECT_EQ(TakeBuilds(), "") << "valid layers are not rebuilt";
        // A layer other than 0 is rebuilt alone, without element 0.
        FrameClearContentLayers(a, 0x40);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(TakeBuilds(), "a:8");
        EXPECT_EQ(mask, 0x40u);
        EXPECT_EQ(Layer(a, 0).Count(), 1u);
        FrameScripts().on[0] = nullptr;
    });
}

TEST_F(FrameContentTest, FillingALayerOutsideItsBuildAsserts) {
    In([] {
        FrameId  a     = Make("a");
        Place(a, 0, 0, 100, 100);
        u32      black = 0xFF000000u;
        HGrMaterial material = GrBuildSolidColorMaterial(&black, FRAME_MATERIAL_FLAGS, 0);
        HGrModel model = FrameModelCreateQuad(FrameRectF { 0, 0, 1, 1 }, FrameUv { 0, 0 }, FrameUv { 1, 1 }, material);
        HandleClose(material);
        EXPECT_ASSERTION(FrameSetLayerModels(a, 1, &model, 3), "s_layerInvalid & 1 << layer");
        bool asked = false;
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && ((const FrameBuildContent *)data)->layers == 0x4) {
                asked = true;
                // Only layer 2 is being built.
                EXPECT_ASSERTION(FrameSetLayerModels(a, 1, &model, 3), "s_layerInvalid & 1 << layer");
                FrameSetLayerModels(a, 1, &model, 2);
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameContentUpdate(0.016f);
        FrameClearContentLayers(a, 0x4);
        FrameContentUpdate(0.016f);
        FrameScripts().on[0] = nullptr;
        EXPECT_TRUE(asked);
        EXPECT_EQ(Layer(a, 2).Count(), 1u);
        EXPECT_NE(Layer(a, 2)[0], model) << "the layer holds its own duplicate";
        HandleClose(model);
    });
}

// Mend: a frame that invalidates itself while it builds is built once per pass, and again at the next.
TEST_F(FrameContentTest, AFrameThatInvalidatesItselfIsRebuiltOncePerPass) {
    In([] {
        LogQueue * logs  = LogQueueCreate(0);
        int        asked = 0;
        FrameId    a     = 0;
        FrameScripts().on[0] = [&] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && ++asked <= 3)
                FrameClearContentLayers(a, 0x2);
            return FrameCallNext(hdr, data, result);
        };
        a = Make("a");
        Place(a, 0, 0, 100, 100);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(asked, 1);
        bool logged = false;
        int  severity;
        while (const wchar_t * line = LogQueueRead(logs, &severity))
            logged |= wcsstr(line, L"Cyclical model invalidation detected (layers:2)") != nullptr;
        EXPECT_TRUE(logged);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(asked, 2) << "rebuilt again at the next pass";
        FrameScripts().on[0] = nullptr;
        LogQueueDestroy(logs);
    });
}

TEST_F(FrameContentTest, OpacityZeroUndrawsTheSubtreeAndOneRebuildsIt) {
    In([] {
        FrameId parent = Make("parent");
        Place(parent, 0, 0, 200, 200);
        FrameId child = Make("child", parent);
        Place(child, 10, 10, 50, 50);
        FrameContentUpdate(0.016f);
        ASSERT_EQ(Layer(child, 0).Count(), 1u);
        TakeBuilds();

        FrameSetOpacity(parent, 0.0f);
        EXPECT_TRUE(FrameLookup(parent)->state & FRAME_STATE_TRANSPARENT);
        EXPECT_TRUE(FrameLookup(child)->state & FRAME_STATE_TRANSPARENT);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(TakeBuilds(), "") << "undrawn frames are not asked";
        EXPECT_EQ(Layer(parent, 0).Count(), 0u);
        EXPECT_EQ(Layer(child, 0).Count(), 0u);

        FrameSetOpacity(parent, 1.0f);
        EXPECT_FALSE(FrameLookup(child)->state & FRAME_STATE_TRANSPARENT);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(TakeBuilds(), "parent:1 parent:8 child:1 child:8");
        EXPECT_EQ(Layer(child, 0).Count(), 1u);
    });
}

TEST_F(FrameContentTest, AChildsAlphaIsItsOpacityTimesItsParentsUnlessItIsAPopup) {
    struct Case {
        u32   style;
        float opacity;
        u32   alpha;
    };
    const Case cases[] = {
        { 0, 0.5f, 64 },                        // 0.25 * 255 to the nearest
        { 0, 1.0f, 128 },
        { FRAME_STYLE_POPUP, 0.5f, 128 },       // ignores its parent
        { FRAME_STYLE_OVERLAY, 1.0f, 255 },
    };
    In([&] {
        for (const Case & c : cases) {
            FrameId parent = Make("parent");
            Place(parent, 0, 0, 200, 200);
            FrameId child = Make("child", parent, 0, c.style);
            Place(child, 10, 10, 50, 50);
            FrameSetOpacity(parent, 0.5f);
            FrameSetOpacity(child, c.opacity);
            FrameContentUpdate(0.016f);
            ASSERT_EQ(Layer(child, 0).Count(), 1u);
            EXPECT_EQ(Alpha(Layer(child, 0)[0]), c.alpha) << c.style << " " << c.opacity;
            // Set on the built models as well as on new ones.
            FrameSetOpacity(parent, 1.0f);
            EXPECT_EQ(Alpha(Layer(child, 0)[0]), (u32)lrintf(255 * c.opacity)) << c.style;
            FrameDestroy(parent);
        }
    });
}

TEST_F(FrameContentTest, FadesEndAsTheirTimeAndFlagsSay) {
    struct Case {
        const char * name;
        float        start;     // opacity before the fade
        float        source, target, seconds;
        u32          flags;
        float        after[3];  // opacity after each update of 0.25 s; -1: the frame is gone
    };
    const Case cases[] = {
        { "zero seconds", 1.0f, 1.0f, 0.2f, 0.0f, 0, { 0.2f, 0.2f, 0.2f } },
        { "at its target", 0.3f, 1.0f, 0.3f, 2.0f, 0, { 0.3f, 0.3f, 0.3f } },
        { "over a second", 1.0f, 1.0f, 0.0f, 1.0f, 0, { 0.75f, 0.5f, 0.25f } },
        { "from the current opacity", 0.5f, 1.0f, 0.0f, 1.0f, 0, { 0.25f, 0.0f, 0.0f } },
        { "from the source", 0.5f, 1.0f, 0.0f, 1.0f, FRAME_FADE_FLAG_FROM_SOURCE, { 0.75f, 0.5f, 0.25f } },
        { "destroying", 1.0f, 1.0f, 0.0f, 0.5f, FRAME_FADE_FLAG_DESTROY, { 0.5f, 0.0f, -1.0f } },
    };
    In([&] {
        for (const Case & c : cases) {
            FrameId a = Make("a");
            Place(a, 0, 0, 100, 100);
            FrameSetOpacity(a, c.start);
            FrameFade(a, c.source, c.target, c.seconds, c.flags);
            for (int i = 0; i < 3; ++i) {
                FrameContentUpdate(0.25f);
                if (c.after[i] < 0)
                    EXPECT_FALSE(FrameIsValid(a)) << c.name << " " << i;
                else {
                    ASSERT_TRUE(FrameIsValid(a)) << c.name << " " << i;
                    EXPECT_NEAR(FrameGetOpacity(a), c.after[i], 1e-5) << c.name << " " << i;
                }
            }
            FrameDestroy(a);
        }
    });
}

TEST_F(FrameContentTest, OnlyTheFocusShowsLayerSevenBlinkingEveryHalfSecond) {
    In([] {
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
                FrameNotifyRect(hdr->frameId, 1, 0, FrameRectF { 0, 0, 2, 10 }, 7, nullptr);
            }
            return FrameCallNext(hdr, data, result);
        };
        FrameId a = Make("a");
        FrameId b = Make("b");
        Place(a, 0, 0, 100, 100);
        Place(b, 0, 200, 100, 100);
        FrameChangeState(FrameLookup(a), FRAME_STATE_FOCUS, 0, 0);
        FrameContentUpdate(0.0f);
        auto shown = [] (FrameId id) { return Sub(Layer(id, 7)[0]).enabled != 0; };
        ASSERT_EQ(Layer(a, 7).Count(), 1u);
        ASSERT_EQ(Layer(b, 7).Count(), 1u);
        EXPECT_TRUE(shown(a));
        EXPECT_FALSE(shown(b));
        struct Step {
            float dt;
            bool  on;
        };
        const Step steps[] = { { 0.3f, true }, { 0.3f, false }, { 0.4f, false }, { 0.2f, true }, { 0.51f, false } };
        for (const Step & step : steps) {
            FrameContentUpdate(step.dt);
            EXPECT_EQ(shown(a), step.on) << step.dt;
            EXPECT_FALSE(shown(b));
        }
        // The focus moves: the new owner starts in the on phase.
        FrameChangeState(FrameLookup(a), 0, FRAME_STATE_FOCUS, 0);
        FrameChangeState(FrameLookup(b), FRAME_STATE_FOCUS, 0, 0);
        EXPECT_FALSE(shown(a));
        EXPECT_TRUE(shown(b));
        FrameContentUpdate(0.45f);
        EXPECT_TRUE(shown(b));
        FrameContentUpdate(0.1f);
        EXPECT_FALSE(shown(b));
        EXPECT_FALSE(shown(a));
        FrameScripts().on[0] = nullptr;
    });
}

TEST_F(FrameContentTest, ModalFramesShareOneBackdropMaterialThatDarkensToAlpha51) {
    In([] {
        FrameId m1 = Make("m1", 0, 0, FRAME_STYLE_MODAL);
        Place(m1, 100, 100, 100, 100);
        FrameContentUpdate(0.0f);
        FrameId m2 = Make("m2", 0, 0, FRAME_STYLE_MODAL);
        Place(m2, 300, 100, 100, 100);
        FrameContentUpdate(0.0f);
        HGrModel d1 = FrameLookup(m1)->content.m_backdrop->m_model;
        HGrModel d2 = FrameLookup(m2)->content.m_backdrop->m_model;
        ASSERT_TRUE(d1 && d2);
        EXPECT_EQ(Sub(d1).material, Sub(d2).material);
        EXPECT_EQ(Alpha(d1), 0u);
        // c = (0.25 - t) * 4; alpha = (0.2 - 0.2 c^2) * 255 to the nearest.
        struct Step {
            float dt;
            u32   alpha;
        };
        const Step steps[] = { { 0.125f, 38 }, { 0.0625f, 48 }, { 0.0625f, 51 }, { 1.0f, 51 } };
        for (const Step & step : steps) {
            FrameContentUpdate(step.dt);
            EXPECT_EQ(Alpha(d1), step.alpha) << step.dt;
        }
        // The backdrop covers the root, whatever the frame's own rect.
        const CGrGeosetData * data = Sub(d1).geoset->data;
        const float *         v    = (const float *)data->vertices.Data();
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_EQ(v[5 * 3 + 0], 1024.0f);
        EXPECT_EQ(v[5 * 3 + 1], 768.0f);
        // Gathered for layer 0, before the layer's models.
        TArray<HGrModel> gathered;
        EXPECT_TRUE(FrameContentGather(FrameLookup(m1), 0, &gathered));
        ASSERT_EQ(gathered.Count(), 2u);
        EXPECT_EQ(gathered[0], d1);
    });
}

} // namespace
