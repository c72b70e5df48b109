// GrPostProcTest: post-processing: the affordable effects, their transitions, and the frames the passes record.
#include "Engine/Services/PostProc/GrPostProc.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/GrTestBackend.h"
#include "Engine/Gr/GrTestShaderRecords.h"
#include "Engine/Gr/GrTestContext.h"
#include "TestUtil.h"

#include <d3d9.h>
#include <d3dcommon.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

namespace PostProcTest {

using GrTestBackend::Backend;

// Capability bits as the back-ends report them.
enum : u32 {
    PostCapNonPow2  = 0x4000,
    PostCapPs30     = 0x40000,
    PostCapTarget   = 0x100000,
    PostCapDepthTex = 0x400000,
    PostCapAll      = PostCapNonPow2 | PostCapPs30 | PostCapTarget | PostCapDepthTex,
};
const u32 kPostMb = 1024 * 1024;

//============================================================================
// The spring step written out again, to follow the module's values
//============================================================================
struct PostRefSpring {
    float time, value, target, velocity;
    void Step (float dt) {
        float w = 2.0f / time;
        float x = w * dt;
        float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
        float c = value - target;
        float t = (velocity + w * c) * dt;
        value    = target + (c + t) * k;
        velocity = (velocity - w * t) * k;
    }
};

class PostFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        GrDeviceSetDefault(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        Metric(GR_METRIC_WIDTH, 640);
        Metric(GR_METRIC_HEIGHT, 480);
        Metric(GR_METRIC_SHADER_QUALITY, 3);
        EXPECT_TRUE(GrDeviceValidate(m_device));
        PostProcReset();
        // The scene's camera looks down +z.
        for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
            GrTransformSetIdentity(t);
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, GrRect{-100.0f, -100.0f, 100.0f, 100.0f}, 100.0f);
    }
    void TearDown () override {
        PostProcReset();
        for (HGrModel model : m_models)
            GrModelClose(model);
        if (m_device)
            HandleClose(m_device);
        for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
            GrTransformSetIdentity(t);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }
    void Metric (u32 metric, u32 value) {
        ASSERT_TRUE(GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, metric, value));
    }
    void Configure (u32 caps, u32 memory, u32 wanted) {
        Metric(GR_METRIC_CAPS, caps);
        Metric(GR_METRIC_VIDEO_MEMORY, memory);
        PostProcConfigure(wanted);
    }
    PostProcValues Values () {
        PostProcValues v;
        PostProcGetValues(&v);
        return v;
    }
    // A model that draws: a quad of one solid colour, in a sort order.
    HGrModel MakeModel (u32 sortOrder) {
        static const u32 kGrey   = 0xFF808080;
        HGrTexture       texture = GrBuildSolidColorTexture(&kGrey);
        // Opaque materials keep sort orders 1 to 3, translucent ones the others.
        const i32        op      = sortOrder <= 3 ? GR_TEXOP_LOAD : GR_TEXOP_BLEND;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, sortOrder);
        HandleClose(texture);
        HGrModel    model    = GrBuildRectModel(GrRect{-1, -1, 1, 1}, 10.0f, GR_BUILD_TEXCOORDS_UNIT, material);
        GrMaterialClose(material);
        GrModelSetWorldTransform(model, 0);
        GrModelSetCurrentTransforms(model);
        m_models.push_back(model);
        return model;
    }

    Backend               m_backend;
    HGrDevice             m_device = nullptr;
    std::vector<HGrModel> m_models;
};

//============================================================================
// Which effects a device affords
//============================================================================
struct PostConfigCase {
    const char * name;
    u32          caps;
    u32          memory;
    u32          wanted;
    u32          mask;
};

TEST_F(PostFixture, ConfigureKeepsWhatTheDeviceAffords) {
    const PostConfigCase cases[] = {
        {"no render targets", PostCapAll & ~(u32)PostCapTarget, 64 * kPostMb, 0x7F, 0},
        {"no odd sizes", PostCapAll & ~(u32)PostCapNonPow2, 64 * kPostMb, 0x7F, 0},
        {"16 MB", PostCapAll, 16 * kPostMb, 0x7F, 0},
        {"just under 32 MB", PostCapAll, 32 * kPostMb - 1, 0x7F, 0},
        {"32 MB", PostCapAll, 32 * kPostMb, 0x7F, 0x7F},
        {"reserved bit set", PostCapAll | 0x200, 64 * kPostMb, 0x7F, 0},
        {"OpenGL ES word", 0x07B3C1F1, 64 * kPostMb, 0x7F, 0x1D},
        {"shader 3 without depth textures", PostCapAll & ~(u32)PostCapDepthTex, 64 * kPostMb, 0x7F, 0x3F},
        {"no shader 3", PostCapAll & ~(u32)PostCapPs30, 64 * kPostMb, 0x7F, 0x1D},
        {"wanted is a subset", PostCapAll, 64 * kPostMb, 0x21, 0x21},
        {"nothing wanted", PostCapAll, 64 * kPostMb, 0, 0},
    };
    for (const PostConfigCase & c : cases) {
        SCOPED_TRACE(c.name);
        PostProcReset();
        EXPECT_EQ(0u, PostProcGetLevel());
        Configure(c.caps, c.memory, c.wanted);
        EXPECT_EQ(c.mask, Values().possibleMask);
        // Configured even when nothing is possible.
        EXPECT_EQ(1u, PostProcGetLevel());
    }
    PostProcReset();
    EXPECT_EQ(0u, PostProcGetLevel());
    EXPECT_EQ(0u, Values().possibleMask);
}

TEST_F(PostFixture, EffectsTheDeviceLacksNeverBecomeActive) {
    Configure(PostCapAll & ~(u32)PostCapDepthTex, 64 * kPostMb, 0x7F);
    PostProcSetBloom(1.0f, 0);
    PostProcUpdate(0.016f);
    // FXAA and the wide chain are on; occlusion cannot be.
    EXPECT_EQ((u32)(POST_EFFECT_BLOOM | POST_EFFECT_BLOOM_WIDE | POST_EFFECT_FXAA), Values().activeMask);
}

//============================================================================
// Resting values and thresholds
//============================================================================
struct PostThresholdCase {
    float bloom;
    float tint;
    float saturation;
    float motion;
    u32   active;
};

TEST_F(PostFixture, TinyEffectsStayOff) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM | POST_EFFECT_GRADE | POST_EFFECT_MOTION);
    const PostThresholdCase cases[] = {
        {0.001f, 0, 1, 0, 0},
        {0.003f, 0, 1, 0, POST_EFFECT_BLOOM},
        {0, 0, 0.98f, 0, 0},
        {0, 0, 0.97f, 0, POST_EFFECT_GRADE},
        {0, 0.001f, 1, 0, 0},
        {0, 0.003f, 1, 0, POST_EFFECT_GRADE},
    };
    const u32 white = 0xFFFFFFFF;
    for (const PostThresholdCase & c : cases) {
        SCOPED_TRACE(testing::Message() << c.bloom << " " << c.tint << " " << c.saturation);
        PostProcClearEffects();
        PostProcSetBloom(c.bloom, 0);
        PostProcSetTintBase(c.tint, &white, c.saturation);
        PostProcUpdate(0.016f);
        EXPECT_EQ(c.active, Values().activeMask);
    }
}

TEST_F(PostFixture, MotionAboveTheThresholdNeedsATarget) {
    Configure(PostCapAll, 64 * kPostMb, 0x7F & ~(u32)(POST_EFFECT_FXAA | POST_EFFECT_SSAO));
    PostProcSetBlend(0.5f, 1.2f);
    PostProcFadeOut(1.0f);
    PostProcUpdate(0.1f);
    PostProcValues v = Values();
    EXPECT_TRUE(v.activeMask & POST_EFFECT_MOTION);
    EXPECT_FALSE(v.activeMask & POST_EFFECT_BLOOM);
}

TEST_F(PostFixture, ColourBytesReadRedGreenBlueFromBytesTwoOneZero) {
    const u32 color = 0x11FF8040;
    PostProcSetTintBase(0.5f, &color, 0.25f);
    PostProcUpdate(0.016f);
    PostProcValues v = Values();
    EXPECT_FLOAT_EQ(1.0f, v.color[0]);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, v.color[1]);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, v.color[2]);
    EXPECT_FLOAT_EQ(0.5f, v.grade[0]);
    EXPECT_FLOAT_EQ(0.25f, v.grade[1]);
}

//============================================================================
// Transitions
//============================================================================
TEST_F(PostFixture, TintRisesWithTheLevelAndTheColourEasesIn) {
    const u32 white = 0xFFFFFFFF;
    const u32 red   = 0xFFFF0000;
    PostProcSetTintBase(0, &white, 1);
    PostProcUpdate(0.05f);   // at rest on the base
    PostProcSetTint(1, &red, 1);
    PostProcFadeOut(1.0f);

    PostRefSpring level      = {1.0f, 0, 1, 0};
    float         color[3]   = {1, 1, 1};
    float         prevTint   = 0;
    const float   redRgb[3]  = {1, 0, 0};
    for (int frame = 0; frame < 20; ++frame) {
        PostProcUpdate(0.05f);
        level.Step(0.05f);
        level.Step(0.05f);   // a transition under way steps twice
        for (int i = 0; i < 3; ++i)
            color[i] += (redRgb[i] - color[i]) * level.value;
        PostProcValues v = Values();
        SCOPED_TRACE(frame);
        EXPECT_NEAR(level.value, v.level, 1e-6f);
        // The grade spring sits at its target: the amount is L itself.
        EXPECT_NEAR(level.value, v.grade[0], 1e-6f);
        EXPECT_GT(v.grade[0], prevTint);
        prevTint = v.grade[0];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(color[i], v.color[i], 1e-5f);
        EXPECT_TRUE(v.activeMask & POST_EFFECT_GRADE);
    }
}

TEST_F(PostFixture, FadeInAtOnceShowsTheBaseAndClearsTheTargets) {
    const u32 white = 0xFFFFFFFF;
    const u32 blue  = 0xFF0000FF;
    PostProcSetTintBase(0.2f, &white, 0.9f);
    PostProcSetTint(1, &blue, 0.1f);
    PostProcSetValue(2.0f);
    PostProcFadeOut(0.5f);
    for (int i = 0; i < 10; ++i)
        PostProcUpdate(0.05f);
    ASSERT_GT(Values().level, 0.5f);
    ASSERT_EQ((u32)(POST_TARGET_GRADE | POST_TARGET_BLOOM), Values().targetFlags);

    PostProcFadeIn(0);
    PostProcUpdate(0.05f);
    PostProcValues v = Values();
    EXPECT_EQ(0.0f, v.level);
    EXPECT_EQ(0u, v.targetFlags);
    EXPECT_FLOAT_EQ(0.2f, v.grade[0]);
    EXPECT_FLOAT_EQ(0.9f, v.grade[1]);
    EXPECT_FLOAT_EQ(1.0f, v.color[2]);
    EXPECT_FLOAT_EQ(1.0f, v.color[0]);
    EXPECT_EQ(0.0f, v.bloom);
}

TEST_F(PostFixture, SetValueTakesTheBloomBaseOnlyTheFirstTime) {
    PostProcSetBloom(0.2f, 0);
    PostProcSetValue(1.0f);
    PostProcFadeOut(1.0f);
    PostRefSpring level = {1.0f, 0, 1, 0};
    PostRefSpring bloom = {1.0f, 0.2f, 1.0f, 0};
    auto frame = [&](float base) {
        PostProcUpdate(0.1f);
        level.Step(0.1f);
        level.Step(0.1f);
        bloom.Step(0.1f);
        return base + (bloom.value - base) * level.value;
    };
    float expected = frame(0.2f);
    EXPECT_NEAR(expected, Values().bloom, 1e-6f);

    // A new base and a second target: the spring keeps its value.
    PostProcSetBloom(0.5f, 0);
    PostProcSetValue(0.8f);
    bloom.target = 0.8f;
    expected     = frame(0.5f);
    EXPECT_NEAR(expected, Values().bloom, 1e-6f);
}

TEST_F(PostFixture, FirstTargetsStartFromThemselvesAndTheWaveFromFlat) {
    PostProcSetBlend(0.6f, 1.3f);
    PostProcSetTarget2(0.02f, 3.0f, 2.0f);
    PostProcFadeOut(1.0f);
    PostProcUpdate(0.1f);
    PostRefSpring level = {1.0f, 0, 1, 0};
    level.Step(0.1f);
    level.Step(0.1f);
    PostRefSpring amplitude = {1.0f, 0, 0.02f, 0};
    amplitude.Step(0.1f);
    PostProcValues v = Values();
    // Motion: base (0, 1) towards a spring that already sits at (0.6, 1.3).
    EXPECT_NEAR(0.6f * level.value, v.motion[0], 1e-6f);
    EXPECT_NEAR(1.0f + 0.3f * level.value, v.motion[1], 1e-6f);
    EXPECT_NEAR(amplitude.value, v.distort[0], 1e-7f);
    EXPECT_FLOAT_EQ(3.0f, v.distort[1]);
    EXPECT_NEAR(0.1f * 2.0f, v.phase, 1e-6f);
    EXPECT_EQ((u32)(POST_TARGET_MOTION | POST_TARGET_DISTORT), v.targetFlags);
}

TEST_F(PostFixture, ASettledReturnClearsTheTargets) {
    const u32 white = 0xFFFFFFFF;
    PostProcSetTint(1, &white, 0.5f);
    PostProcFadeOut(0.2f);
    for (int i = 0; i < 10; ++i)
        PostProcUpdate(0.05f);
    PostProcFadeIn(0.2f);
    for (int i = 0; i < 40 && Values().targetFlags; ++i)
        PostProcUpdate(0.05f);
    PostProcValues v = Values();
    EXPECT_EQ(0u, v.targetFlags);
    EXPECT_LE(v.level, 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(1.0f, v.grade[1]);
}

//============================================================================
// Frames, as the back-end receives them
//============================================================================
// One record of interest, with colour targets named by surface.
struct PostRec {
    u32   type;
    int   color = -1;   // surface of a target or a copy; 0 for the back buffer
    int   depth = -1;
    u32   useDepth = 0;
    u32   flags    = 0;
    u32   model    = 0;
    u32   itemColor = 0;
    float view[4]  = {};
};

class PostFrame : public PostFixture {
protected:
    int Surface (u32 id) {
        if (id == DDI_INVALID_ID)
            return 0;
        for (u32 s = 2; s < POST_SURFACES; ++s) {
            HGrTexture texture = PostProcGetSurface(s);
            if (texture && IGrTextureGetId(IGrTextureFromHandle(texture)) == id)
                return (int)s;
        }
        return -2;
    }
    // Batch sub-commands included: every record steps by its own size.
    std::vector<const DdiCommand *> EveryRecord () {
        std::vector<const DdiCommand *> out;
        for (const GrTestBackend::Call & call : m_backend.calls) {
            size_t at = 0;
            while (at + sizeof(DdiCommand) <= call.bytes.size()) {
                const DdiCommand * command = (const DdiCommand *)(call.bytes.data() + at);
                out.push_back(command);
                if (command->size < sizeof(DdiCommand))
                    break;
                at += command->size;
            }
        }
        return out;
    }
    std::vector<PostRec> Records () {
        std::vector<PostRec> out;
        for (const DdiCommand * command : EveryRecord()) {
            PostRec rec;
            rec.type = command->type;
            switch (command->type) {
                case DDI_CMD_SET_RENDER_TARGET: {
                    const DdiCmdSetRenderTarget * t = (const DdiCmdSetRenderTarget *)command;
                    rec.color    = Surface(t->colorTextureId);
                    rec.depth    = t->depthTextureId == DDI_INVALID_ID ? 1 : Surface(t->depthTextureId);
                    rec.useDepth = t->useDepthBuffer;
                    break;
                }
                case DDI_CMD_COPY_BACK_BUFFER:
                    rec.color = Surface(((const DdiCmdCopyBackBuffer *)command)->textureId);
                    break;
                case DDI_CMD_CLEAR:
                    rec.flags = ((const DdiCmdClear *)command)->flags;
                    break;
                case DDI_CMD_SET_VIEWPORT: {
                    const DdiCmdSetViewport * v = (const DdiCmdSetViewport *)command;
                    rec.view[0] = v->x0;
                    rec.view[1] = v->y0;
                    rec.view[2] = v->x1;
                    rec.view[3] = v->y1;
                    break;
                }
                case DDI_CMD_BATCH_SHADER:
                    rec.flags = ((const DdiCmdBatchShader *)command)->shaderId;
                    break;
                case DDI_CMD_BATCH_DRAW: {
                    const DdiCmdBatchDraw * d = (const DdiCmdBatchDraw *)command;
                    rec.model     = d->modelId;
                    rec.itemColor = d->color;
                    break;
                }
                default:
                    continue;
            }
            out.push_back(rec);
        }
        return out;
    }
    static u32 ModelId (HGrModel model) { return IGrModelFromHandle(model)->m_id; }

    // Colour targets in order, each followed by the draws made into it:
    // "T6 D D T0 D": T<surface>, C (clear), K<surface> (copy of the back buffer), D (draw), S (scene), O (overlay).
    std::string Shape (const std::vector<PostRec> & recs, u32 sceneId, u32 overlayId) {
        std::string out;
        for (const PostRec & rec : recs) {
            switch (rec.type) {
                case DDI_CMD_SET_RENDER_TARGET: out += "T" + std::to_string(rec.color) + " "; break;
                case DDI_CMD_CLEAR: out += "C "; break;
                case DDI_CMD_COPY_BACK_BUFFER: out += "K" + std::to_string(rec.color) + " "; break;
                case DDI_CMD_BATCH_DRAW:
                    out += rec.model == sceneId ? "S " : (rec.model == overlayId ? "O " : "D ");
                    break;
                default: break;
            }
        }
        if (!out.empty())
            out.pop_back();
        return out;
    }
    // Renders one frame after an update; answers the records.
    std::vector<PostRec> Frame (bool withOverlay = false, u32 clearColor = 1) {
        m_scene.SetCount(0);
        m_scene.Add(m_sceneModel);
        m_overlay.SetCount(0);
        if (withOverlay)
            m_overlay.Add(m_overlayModel);
        const u32 black = 0xFF000000;
        m_backend.Clear();
        PostProcRender(&m_scene, &m_overlay, clearColor, &black);
        GrDeviceFlush(nullptr);
        return Records();
    }
    void SetUp () override {
        PostFixture::SetUp();
        m_sceneModel   = MakeModel(1);
        m_overlayModel = MakeModel(16);   // the overlay list draws sort order 16 only
        m_sceneId      = ModelId(m_sceneModel);
        m_overlayId    = ModelId(m_overlayModel);
    }

    HGrModel         m_sceneModel   = nullptr;
    HGrModel         m_overlayModel = nullptr;
    u32              m_sceneId      = 0;
    u32              m_overlayId    = 0;
    TArray<HGrModel> m_scene;
    TArray<HGrModel> m_overlay;
};

struct PostDirectCase {
    const char * name;
    u32          debugMode;
    u32          quality;
    bool         direct;
};

TEST_F(PostFrame, DebugModesAndQualityZeroDrawDirectlyWithoutTheOverlay) {
    const PostDirectCase cases[] = {
        {"plain", 0, 3, false},
        {"debug mode 1", 1, 3, false},
        {"debug mode 2", 2, 3, true},
        {"debug mode 5", 5, 3, true},
        {"quality 0", 0, 0, true},
    };
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM | POST_EFFECT_OVERLAY);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.016f);
    for (const PostDirectCase & c : cases) {
        SCOPED_TRACE(c.name);
        GrDeviceSetDebugMode(nullptr, c.debugMode);
        Metric(GR_METRIC_SHADER_QUALITY, c.quality);
        std::vector<PostRec> recs  = Frame(true);
        std::string          shape = Shape(recs, m_sceneId, m_overlayId);
        if (c.direct) {
            EXPECT_EQ(std::string::npos, shape.find('T')) << shape;
            EXPECT_EQ(std::string::npos, shape.find('O')) << shape;
            EXPECT_EQ(0u, shape.find("C S")) << shape;
        } else {
            EXPECT_NE(std::string::npos, shape.find("T6")) << shape;
            EXPECT_NE(std::string::npos, shape.find('O')) << shape;
        }
    }
    GrDeviceSetDebugMode(nullptr, 0);
}

TEST_F(PostFrame, OverlayOnlyStillGoesThroughTheSceneSurface) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_OVERLAY);
    PostProcUpdate(0.016f);
    Frame(true);   // makes the surfaces
    std::string shape = Shape(Frame(true), m_sceneId, m_overlayId);
    // Scene into 6, copied to the back buffer by a pass, then the overlay.
    EXPECT_EQ("T6 C S T0 D O", shape);

    // Without overlay models nothing needs the passes.
    shape = Shape(Frame(false), m_sceneId, m_overlayId);
    EXPECT_EQ("C S", shape);
}

TEST_F(PostFrame, BloomThroughTheQuarterBlurThenTheCombine) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.016f);
    Frame();
    std::string shape = Shape(Frame(), m_sceneId, m_overlayId);
    // Downsample into 4, two rounds of horizontal and vertical blur, the combine.
    EXPECT_EQ("T6 C S T4 D T5 D T4 D T5 D T4 D T0 D", shape);
}

TEST_F(PostFrame, WideChainOf1920By1080HasFourLevels) {
    Metric(GR_METRIC_WIDTH, 1920);
    Metric(GR_METRIC_HEIGHT, 1080);
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM | POST_EFFECT_BLOOM_WIDE);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.016f);
    Frame();
    std::vector<PostRec> recs = Frame();
    // First resample into 2, three more resamples, three upsamples; the
    // combine reads the last one written.
    EXPECT_EQ("T6 C S T2 D T3 D T2 D T3 D T2 D T3 D T2 D T0 D", Shape(recs, m_sceneId, m_overlayId));

    // Viewports, as fractions of the target (960 x 540): each level's
    // content halves on the way down and doubles on the way up.
    std::vector<std::vector<float>> views;
    for (const PostRec & rec : recs)
        if (rec.type == DDI_CMD_SET_VIEWPORT && !(rec.view[2] == 1 && rec.view[3] == 1 && rec.view[0] == 0))
            views.push_back({rec.view[2], rec.view[3]});
    const float expected[][2] = {
        {480.0f / 960, 270.0f / 540}, {240.0f / 960, 135.0f / 540}, {120.0f / 960, 67.0f / 540},
        {240.0f / 960, 134.0f / 540}, {480.0f / 960, 270.0f / 540},
    };
    ASSERT_EQ(5u, views.size());
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i][0], views[i][0]);
        EXPECT_FLOAT_EQ(expected[i][1], views[i][1]);
    }
}

struct PostLevelCase {
    u32 width, height, levels;
};

TEST(PostProcLevels, LevelsFollowTheDiagonal) {
    const PostLevelCase cases[] = {
        {1920, 1080, 4}, {1280, 720, 3}, {2560, 1440, 4}, {3840, 2160, 5}, {640, 480, 3}, {320, 240, 2},
        // Below about 194 pixels of diagonal the rounding gives 0: one level still runs.
        {160, 100, 1}, {16, 16, 1},
    };
    for (const PostLevelCase & c : cases) {
        // round(log2(diagonal x 0.021875 / 3)), at least 1
        double diagonal = sqrt((double)c.width * c.width + (double)c.height * c.height);
        int    levels   = (int)floor(log2(diagonal * 0.021875 / 3.0) + 0.5);
        EXPECT_EQ((u32)(levels < 1 ? 1 : levels), c.levels) << c.width << " x " << c.height;
        EXPECT_EQ(c.levels, PostProcWideLevels(c.width, c.height)) << c.width << " x " << c.height;
    }
}

TEST_F(PostFrame, AntiAliasingDrawsToTheBackBufferAndCopiesItToTheSceneSurface) {
    Metric(GR_METRIC_MULTISAMPLE, 4);
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM | POST_EFFECT_OVERLAY);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.016f);
    Frame(true);
    std::vector<PostRec> recs = Frame(true);
    EXPECT_EQ("C S K6 T4 D T5 D T4 D T5 D T4 D T0 D O", Shape(recs, m_sceneId, m_overlayId));
    // The overlay draws with the device's own depth buffer.
    const PostRec * last = nullptr;
    for (const PostRec & rec : recs)
        if (rec.type == DDI_CMD_SET_RENDER_TARGET)
            last = &rec;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(0, last->color);
    EXPECT_EQ(1, last->depth);
    EXPECT_EQ(1u, last->useDepth);
}

TEST_F(PostFrame, MotionTrailBlendsOverTheBackBufferBeforeTheCopy) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_MOTION);
    PostProcSetBlend(0.5f, 1.1f);
    PostProcFadeOut(1.0f);
    PostProcUpdate(0.1f);
    Frame();
    EXPECT_EQ("C S D K6 D", Shape(Frame(), m_sceneId, m_overlayId));
}

TEST_F(PostFrame, OcclusionRendersOpaqueGroupsFirst) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_SSAO);
    PostProcUpdate(0.016f);
    Frame();
    std::vector<PostRec> recs = Frame();
    // Opaque scene into 6 with the depth texture, occlusion 8 -> 7, blurs
    // 7 -> 2 -> 3, transfer onto 6, the rest of the scene (none: the scene
    // model is opaque) back with the depth texture, copy to the back buffer.
    EXPECT_EQ("T6 C S T7 D T2 D T3 D T6 D T6 T0 D", Shape(recs, m_sceneId, m_overlayId));
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(8, recs[0].depth);
}

TEST_F(PostFrame, ASurfaceTheDeviceCannotBindTurnsPostProcessingOff) {
    // The back-end refuses every post-processing surface as a target.
    m_backend.script = [this](u32 index, const DdiCommand * command) -> DdiResult {
        if (command->type == DDI_CMD_SET_RENDER_TARGET
            && ((const DdiCmdSetRenderTarget *)command)->colorTextureId != DDI_INVALID_ID)
            return DDI_NOT_SUPPORTED;
        return m_backend.Default(index, command);
    };
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM | POST_EFFECT_OVERLAY);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.016f);
    EXPECT_EQ(nullptr, PostProcGetSurface(POST_SURFACE_SCENE));
    // Direct drawing, the grey quad in the place of bloom, no overlay.
    EXPECT_EQ("C S D", Shape(Frame(true), m_sceneId, m_overlayId));
    EXPECT_EQ("C S D", Shape(Frame(true), m_sceneId, m_overlayId));
    m_backend.script = nullptr;
}

TEST_F(PostFrame, ANewSurfaceGenerationIsCheckedAgain) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_OVERLAY);
    PostProcUpdate(0.016f);
    Frame(true);
    EXPECT_EQ("T6 C S T0 D O", Shape(Frame(true), m_sceneId, m_overlayId));
    // After a device reset each surface is bound once more before the frame.
    GrDeviceRecreateSurface(nullptr);
    EXPECT_EQ("T6 T4 T5 T0 T6 C S T0 D O", Shape(Frame(true), m_sceneId, m_overlayId));
}

TEST_F(PostFrame, PassModelsAreKeptPerSlotFromFrameToFrame) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.016f);
    auto passModels = [this](const std::vector<PostRec> & recs) {
        std::vector<u32> ids;
        for (const PostRec & rec : recs)
            if (rec.type == DDI_CMD_BATCH_DRAW && rec.model != m_sceneId)
                ids.push_back(rec.model);
        return ids;
    };
    std::vector<u32> first = passModels(Frame());
    // Downsample, four blurs, the combine; the two horizontal and the two
    // vertical blurs share their slots' models.
    ASSERT_EQ(6u, first.size());
    EXPECT_EQ(first[1], first[3]);
    EXPECT_EQ(first[2], first[4]);
    EXPECT_NE(first[1], first[2]);
    EXPECT_EQ(first, passModels(Frame()));

    // Screen blending takes the same slot as addition: the model stays, its
    // material changes.
    auto lastShader = [](const std::vector<PostRec> & recs) {
        u32 shader = 0;
        for (const PostRec & rec : recs)
            if (rec.type == DDI_CMD_BATCH_SHADER)
                shader = rec.flags;
        return shader;
    };
    u32 addShader = lastShader(Frame());
    PostProcSetBloom(0.5f, 1);
    PostProcUpdate(0.016f);
    std::vector<PostRec> recs = Frame();
    EXPECT_EQ(first, passModels(recs));
    EXPECT_NE(addShader, lastShader(recs));
}

struct PostGreyCase {
    float bloom;
    u32   addSmooth;
    u32   grey;
};

TEST(PostProcGrey, FallbackQuadGrey) {
    // min(255, floor(bloom k 255 + 128)), k 1/8 with screen blending, else 1/4
    const PostGreyCase cases[] = {{0.5f, 1, 143}, {0.5f, 0, 159}, {0, 0, 128}, {4.0f, 0, 255}, {1.0f, 1, 159}};
    for (const PostGreyCase & c : cases)
        EXPECT_EQ(c.grey, PostProcFallbackGrey(c.bloom, c.addSmooth)) << c.bloom << " " << c.addSmooth;
}

TEST_F(PostFrame, DirectDrawingWithBloomAddsTheGreyQuad) {
    // Quality 0 draws directly; bloom 0.5 with screen blending gives 143.
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM);
    Metric(GR_METRIC_SHADER_QUALITY, 0);
    PostProcSetBloom(0.5f, 1);
    PostProcUpdate(0.016f);
    std::vector<PostRec> recs = Frame();
    ASSERT_EQ(2u, m_scene.Count());
    u32 quadId = ModelId(m_scene[1]);
    bool drawn = false;
    for (const PostRec & rec : recs) {
        if (rec.type == DDI_CMD_BATCH_DRAW && rec.model == quadId) {
            drawn = true;
            EXPECT_EQ(0x8F8F8F8Fu, rec.itemColor);
        }
    }
    EXPECT_TRUE(drawn);
}

TEST_F(PostFrame, ScreenBlendingWithTheGradeAsserts) {
    const u32 white = 0xFFFFFFFF;
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM | POST_EFFECT_GRADE);
    PostProcSetBloom(0.5f, 1);
    PostProcSetTintBase(0, &white, 0.5f);
    PostProcUpdate(0.016f);
    EXPECT_ASSERTION_DEATH(Frame(), "!s_bloomAddSmooth");
}

TEST_F(PostFrame, SurfacesFollowTheBackBuffer) {
    Configure(PostCapAll, 64 * kPostMb, POST_EFFECT_BLOOM | POST_EFFECT_BLOOM_WIDE | POST_EFFECT_FXAA);
    PostProcSetBloom(0.5f, 0);
    PostProcUpdate(0.016f);
    // Made by the configuration, at the back buffer's size.
    struct Expect {
        u32 surface, width, height;
    };
    const Expect made[] = {{2, 320, 240}, {3, 320, 240}, {4, 160, 120}, {5, 160, 120}, {6, 640, 480}, {7, 640, 480}};
    for (const Expect & e : made) {
        SCOPED_TRACE(e.surface);
        HGrTexture texture = PostProcGetSurface(e.surface);
        ASSERT_NE(texture, nullptr);
        Coord2u dims;
        u32     levels, flags;
        IGrTexture2dGetData(IGrTextureFromHandle(texture))->GetLevels(&dims, &levels, &flags);
        EXPECT_EQ(e.width, dims.x);
        EXPECT_EQ(e.height, dims.y);
    }
    EXPECT_EQ(nullptr, PostProcGetSurface(POST_SURFACE_DEPTH));
    EXPECT_EQ(nullptr, PostProcGetSurface(POST_SURFACE_BACK_BUFFER));

    // A new size resizes the same textures at the next frame.
    HGrTexture scene = PostProcGetSurface(POST_SURFACE_SCENE);
    Metric(GR_METRIC_WIDTH, 801);
    Metric(GR_METRIC_HEIGHT, 601);
    Frame();
    EXPECT_EQ(scene, PostProcGetSurface(POST_SURFACE_SCENE));
    Coord2u dims;
    u32     levels, flags;
    IGrTexture2dGetData(IGrTextureFromHandle(PostProcGetSurface(POST_SURFACE_QUARTER_A)))->GetLevels(&dims, &levels,
                                                                                                     &flags);
    EXPECT_EQ(200u, dims.x);
    EXPECT_EQ(150u, dims.y);
}

//============================================================================
// The pass materials: what the material reader and the shader tools make of them
//============================================================================
typedef GrTestShaderView PostShaderView;

static i64 PostFollow (const u8 * base, i64 field) {
    return GrTestChunkFollow(base, field);
}
static u32 PostWord (const u8 * base, i64 pos) {
    return GrTestChunkWord(base, pos);
}

static std::vector<PostShaderView> PostShaders (const void * chunk) {
    return GrTestShaderRecords(chunk);
}

struct PostPassCase {
    u32          pass;
    const char * name;
    u32          psVersion;
    const char * psConstant;    // one constant the pixel shader reads by name
};

const PostPassCase kPostPassCases[] = {
    {POST_PASS_BLOOM_ADD, "bloom add", 0xFFFF0200, "BloomAmount"},
    {POST_PASS_BLOOM_SCREEN, "bloom screen", 0xFFFF0200, "BloomAmount"},
    {POST_PASS_BLOOM_SATURATE, "bloom and saturation", 0xFFFF0200, "PostProcSaturation"},
    {POST_PASS_BLOOM_TINT, "bloom and tint", 0xFFFF0200, "PostProcTintColorComp"},
    {POST_PASS_DISTORT, "distortion", 0xFFFF0200, "PostProcTintColor"},
    {POST_PASS_BLUR_H, "blur horizontal", 0xFFFF0200, "BlurParams"},
    {POST_PASS_BLUR_V, "blur vertical", 0xFFFF0200, "BlurParams"},
    {POST_PASS_COPY, "copy", 0xFFFF0200, "ScreenDimsInv"},
    {POST_PASS_DOWNSAMPLE, "quarter downsample", 0xFFFF0200, "ScreenDimsInv"},
    {POST_PASS_RESAMPLE_FIRST, "first resample", 0xFFFF0200, "ScreenViewport"},
    {POST_PASS_RESAMPLE, "resample", 0xFFFF0200, "ScreenViewport"},
    {POST_PASS_UPSAMPLE, "upsample", 0xFFFF0200, "ScreenViewport"},
    {POST_PASS_FXAA, "FXAA", 0xFFFF0300, "ScreenDimsInv"},
    {POST_PASS_MOTION, "motion trail", 0xFFFF0200, "MotionBlur"},
    {POST_PASS_TRANSFER, "occlusion transfer", 0xFFFF0200, "TransferAmount"},
    {POST_PASS_SSAO, "ambient occlusion", 0xFFFF0300, "SsaoParams"},
};

TEST(PostProcPasses, EveryPassMaterialPassesTheChunkChecks) {
    for (const PostPassCase & c : kPostPassCases) {
        SCOPED_TRACE(c.name);
        u32          bytes = 0;
        const void * data  = PostProcPassData(c.pass, &bytes);
        GrMatFileHeader header;
        ASSERT_TRUE(IGrMatFileReadHeader(data, bytes, &header));
        EXPECT_EQ(PostProcPassTextureCount(c.pass), header.textureCount);
        const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
        ASSERT_NE(chunk, nullptr);
        ASSERT_TRUE(IGrMatDx9sValidate(chunk, c.pass));
        // One technique, usable at every quality and on shader 3 devices.
        EXPECT_EQ(0, IGrMatDx9sChooseTechnique(chunk, c.pass, 3, 0x300, 0x300));
        EXPECT_EQ(0, IGrMatDx9sChooseTechnique(chunk, c.pass, 1, 0x300, 0x300));

        std::vector<PostShaderView> shaders = PostShaders(chunk);
        ASSERT_EQ(2u, shaders.size());
        EXPECT_EQ(c.psVersion, shaders[0].tokens.front());
        EXPECT_EQ((c.psVersion & 0xFFFF) | 0xFFFE0000, shaders[1].tokens.front());
        for (const PostShaderView & shader : shaders) {
            EXPECT_EQ(0x0000FFFFu, shader.tokens.back());
            // Named constants sit in c0 upwards, one register each.
            for (size_t i = 0; i < shader.registers.size(); ++i)
                EXPECT_EQ((u32)i | 1u << 16, shader.registers[i]) << shader.names[i];
        }
        EXPECT_NE(shaders[0].names.end(),
                  std::find(shaders[0].names.begin(), shaders[0].names.end(), std::string(c.psConstant)));
        // Built once: the same bytes every time.
        u32 again = 0;
        EXPECT_EQ(data, PostProcPassData(c.pass, &again));
        EXPECT_EQ(bytes, again);
    }
}

class PostMaterialFixture : public PostFixture {};

TEST_F(PostMaterialFixture, PassMaterialsLoadThroughTheMaterialReader) {
    HGrTexture targets[2] = {GrTextureCreateRenderTarget(Coord2u{64, 64}, 0),
                             GrTextureCreateRenderTarget(Coord2u{16, 16}, 0)};
    for (const PostPassCase & c : kPostPassCases) {
        SCOPED_TRACE(c.name);
        u32          bytes = 0;
        const void * data  = PostProcPassData(c.pass, &bytes);
        HGrMaterial material =
            GrMaterialCreateFromData(bytes, data, PostProcPassTextureCount(c.pass), targets, 0, nullptr, 992);
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(GrMaterialIsValid(material));
        GrMaterialClose(material);
    }
    HandleClose(targets[0]);
    HandleClose(targets[1]);
}

typedef HRESULT (WINAPI * PostDisassembleProc)(const void *, SIZE_T, UINT, const char *, ID3DBlob **);
typedef IDirect3D9 * (WINAPI * PostCreate9Proc)(UINT);

// The listing of Wine's disassembler, or "" when it refuses the tokens.
static std::string PostDisassemble (PostDisassembleProc disassemble, const std::vector<u32> & tokens) {
    ID3DBlob * text = nullptr;
    if (disassemble(tokens.data(), tokens.size() * 4, 0, nullptr, &text) != S_OK || !text)
        return "";
    std::string listing((const char *)text->GetBufferPointer(), text->GetBufferSize());
    text->Release();
    return listing;
}

TEST(PostProcPasses, ShaderTokensDisassembleAndTheDeviceTakesThem) {
    HMODULE compiler = LoadLibraryA("d3dcompiler_47.dll");
    if (!compiler)
        compiler = LoadLibraryA("d3dcompiler_43.dll");
    ASSERT_NE(compiler, nullptr);
    PostDisassembleProc disassemble = (PostDisassembleProc)(void *)GetProcAddress(compiler, "D3DDisassemble");
    ASSERT_NE(disassemble, nullptr);

    // A device, when the display gives one, creates every shader.
    HMODULE            d3d9   = LoadLibraryA("d3d9.dll");
    PostCreate9Proc    create = d3d9 ? (PostCreate9Proc)(void *)GetProcAddress(d3d9, "Direct3DCreate9") : nullptr;
    IDirect3D9 *       d3d    = create ? create(D3D_SDK_VERSION) : nullptr;
    IDirect3DDevice9 * device = nullptr;
    HWND window = CreateWindowExW(0, L"STATIC", L"PostProc", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    if (d3d && window) {
        D3DPRESENT_PARAMETERS pp = {};
        pp.Windowed              = TRUE;
        pp.SwapEffect            = D3DSWAPEFFECT_DISCARD;
        pp.BackBufferFormat      = D3DFMT_UNKNOWN;
        pp.BackBufferWidth       = 64;
        pp.BackBufferHeight      = 64;
        pp.hDeviceWindow         = window;
        d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                          &device);
    }

    for (const PostPassCase & c : kPostPassCases) {
        SCOPED_TRACE(c.name);
        u32          bytes = 0;
        const void * data  = PostProcPassData(c.pass, &bytes);
        std::vector<PostShaderView> shaders = PostShaders(IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S));
        ASSERT_EQ(2u, shaders.size());
        const bool three = c.psVersion == 0xFFFF0300;
        std::string ps = PostDisassemble(disassemble, shaders[0].tokens);
        std::string vs = PostDisassemble(disassemble, shaders[1].tokens);
        EXPECT_NE(std::string::npos, ps.find(three ? "ps_3_0" : "ps_2_0")) << ps;
        EXPECT_NE(std::string::npos, vs.find(three ? "vs_3_0" : "vs_2_0")) << vs;
        EXPECT_NE(std::string::npos, ps.find("texld")) << ps;
        if (device) {
            IDirect3DPixelShader9 *  pixel  = nullptr;
            IDirect3DVertexShader9 * vertex = nullptr;
            EXPECT_EQ(D3D_OK, device->CreatePixelShader((const DWORD *)shaders[0].tokens.data(), &pixel)) << ps;
            EXPECT_EQ(D3D_OK, device->CreateVertexShader((const DWORD *)shaders[1].tokens.data(), &vertex)) << vs;
            if (pixel)
                pixel->Release();
            if (vertex)
                vertex->Release();
        }
    }
    if (device)
        device->Release();
    if (d3d)
        d3d->Release();
    if (window)
        DestroyWindow(window);
}


//============================================================================
// The passes drawn by Wine's Direct3D 9 device on small images, against the
// formulas computed here
//============================================================================
struct PostImage {
    u32                w = 0, h = 0;
    std::vector<float> px;   // RGBA, 0..1, row by row

    PostImage () = default;
    PostImage (u32 width, u32 height) : w(width), h(height), px(width * height * 4, 0.0f) {}
    float * At (u32 x, u32 y) { return &px[(y * w + x) * 4]; }
    const float * At (u32 x, u32 y) const { return &px[(y * w + x) * 4]; }
};

// Values on the 8-bit grid, so that the device reads exactly what the reference does.
static PostImage PostNoise (u32 w, u32 h, u32 seed) {
    PostImage img(w, h);
    u32       state = seed * 2654435761u + 1;
    for (float & v : img.px) {
        state = state * 1664525u + 1013904223u;
        v     = (float)((state >> 24) & 0xFF) / 255.0f;
    }
    return img;
}

static void PostTexel (const PostImage & img, int x, int y, bool wrap, float out[4]) {
    if (wrap) {
        x = ((x % (int)img.w) + (int)img.w) % (int)img.w;
        y = ((y % (int)img.h) + (int)img.h) % (int)img.h;
    } else {
        x = x < 0 ? 0 : (x >= (int)img.w ? (int)img.w - 1 : x);
        y = y < 0 ? 0 : (y >= (int)img.h ? (int)img.h - 1 : y);
    }
    memcpy(out, img.At((u32)x, (u32)y), 4 * sizeof(float));
}

// Texture sampling as the device does it: texel centres at (i + 0.5) / size.
static void PostSample (const PostImage & img, float u, float v, bool linear, float out[4], bool wrap = false) {
    float x = u * (float)img.w, y = v * (float)img.h;
    if (!linear) {
        PostTexel(img, (int)floorf(x), (int)floorf(y), wrap, out);
        return;
    }
    x -= 0.5f;
    y -= 0.5f;
    int   x0 = (int)floorf(x), y0 = (int)floorf(y);
    float fx = x - (float)x0, fy = y - (float)y0;
    float a[4], b[4], c[4], d[4];
    PostTexel(img, x0, y0, wrap, a);
    PostTexel(img, x0 + 1, y0, wrap, b);
    PostTexel(img, x0, y0 + 1, wrap, c);
    PostTexel(img, x0 + 1, y0 + 1, wrap, d);
    for (int i = 0; i < 4; ++i)
        out[i] = (a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy;
}

static float PostClamp01 (float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

struct PostConstValue {
    const char * name;
    float        value[4];
};

class PostDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite () {
        HMODULE         d3d9   = LoadLibraryA("d3d9.dll");
        PostCreate9Proc create = d3d9 ? (PostCreate9Proc)(void *)GetProcAddress(d3d9, "Direct3DCreate9") : nullptr;
        s_d3d                  = create ? create(D3D_SDK_VERSION) : nullptr;
        s_window = CreateWindowExW(0, L"STATIC", L"PostDev", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        if (s_d3d && s_window) {
            D3DPRESENT_PARAMETERS pp = {};
            pp.Windowed              = TRUE;
            pp.SwapEffect            = D3DSWAPEFFECT_DISCARD;
            pp.BackBufferFormat      = D3DFMT_UNKNOWN;
            pp.BackBufferWidth       = 64;
            pp.BackBufferHeight      = 64;
            pp.hDeviceWindow         = s_window;
            s_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, s_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &s_device);
        }
    }
    static void TearDownTestSuite () {
        if (s_device)
            s_device->Release();
        if (s_d3d)
            s_d3d->Release();
        if (s_window)
            DestroyWindow(s_window);
        s_device = nullptr;
        s_d3d    = nullptr;
        s_window = nullptr;
    }
    void SetUp () override {
        if (!s_device)
            GTEST_SKIP() << "no Direct3D 9 device";
    }

    static IDirect3DTexture9 * Upload (const PostImage & img) {
        IDirect3DTexture9 * texture = nullptr;
        EXPECT_EQ(D3D_OK, s_device->CreateTexture(img.w, img.h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                                  nullptr));
        D3DLOCKED_RECT rect;
        EXPECT_EQ(D3D_OK, texture->LockRect(0, &rect, nullptr, 0));
        for (u32 y = 0; y < img.h; ++y) {
            u32 * row = (u32 *)((u8 *)rect.pBits + y * rect.Pitch);
            for (u32 x = 0; x < img.w; ++x) {
                const float * p = img.At(x, y);
                u32 r = (u32)lroundf(p[0] * 255), g = (u32)lroundf(p[1] * 255), b = (u32)lroundf(p[2] * 255),
                    a = (u32)lroundf(p[3] * 255);
                row[x] = a << 24 | r << 16 | g << 8 | b;
            }
        }
        texture->UnlockRect(0);
        return texture;
    }

    // Applies the state block of the material's chunk at `field`: masks then values.
    static void ApplyBlock (const u8 * d, i64 block, unsigned masks, u32 stage, bool sampler) {
        u32 at = masks;
        for (unsigned m = 0; m < masks; ++m) {
            u32 mask = PostWord(d, block + 4 * m);
            for (u32 bit = 0; bit < 32; ++bit) {
                if (!(mask & (1u << bit)))
                    continue;
                u32 value = PostWord(d, block + 4 * at++);
                if (sampler)
                    s_device->SetSamplerState(stage, (D3DSAMPLERSTATETYPE)bit, value);
                else
                    s_device->SetRenderState((D3DRENDERSTATETYPE)(bit + 32 * m), value);
            }
        }
    }

    // Draws the pass's quad into a target of the given size (first cleared
    // to `clear`) and reads it back.
    static PostImage Run (u32 pass, const std::vector<PostImage> & sources, u32 w, u32 h,
                          const std::vector<PostConstValue> & constants, const float clear[4] = nullptr) {
        u32          bytes = 0;
        const void * data  = PostProcPassData(pass, &bytes);
        const void * chunk = IGrMatFindChunkInBytes(data, bytes, GR_MATFILE_CHUNK_DX9S);
        const u8 *   d     = IGrMatChunkData(chunk);
        std::vector<PostShaderView> shaders = PostShaders(chunk);

        IDirect3DPixelShader9 *  ps = nullptr;
        IDirect3DVertexShader9 * vs = nullptr;
        EXPECT_EQ(D3D_OK, s_device->CreatePixelShader((const DWORD *)shaders[0].tokens.data(), &ps));
        EXPECT_EQ(D3D_OK, s_device->CreateVertexShader((const DWORD *)shaders[1].tokens.data(), &vs));
        for (u32 which = 0; which < 2; ++which) {
            const PostShaderView & view = shaders[which];
            for (size_t i = 0; i < view.names.size(); ++i) {
                for (const PostConstValue & c : constants) {
                    if (view.names[i] != c.name)
                        continue;
                    u32 reg = view.registers[i] & 0xFFFF;
                    if (which == 0)
                        s_device->SetPixelShaderConstantF(reg, c.value, 1);
                    else
                        s_device->SetVertexShaderConstantF(reg, c.value, 1);
                }
            }
        }

        std::vector<IDirect3DTexture9 *> textures;
        for (const PostImage & img : sources)
            textures.push_back(Upload(img));
        // The stages' sampler blocks and the pass's render states, as the material gives them.
        u32 stageCount = PostWord(d, 0);
        i64 stageTable = PostFollow(d, 4);
        for (u32 i = 0; i < stageCount; ++i) {
            i64 def = PostFollow(d, stageTable + 4 * i);
            ApplyBlock(d, PostFollow(d, def + 8), 1, i, true);
            s_device->SetTexture(i, textures[PostWord(d, def)]);
        }
        i64 tech = PostFollow(d, PostFollow(d, 20));
        i64 passRec = PostFollow(d, PostFollow(d, tech + 20));
        s_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        ApplyBlock(d, PostFollow(d, passRec + 12), 2, 0, false);
        s_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        s_device->SetRenderState(D3DRS_ZENABLE, FALSE);
        s_device->SetRenderState(D3DRS_LIGHTING, FALSE);

        IDirect3DTexture9 * target = nullptr;
        EXPECT_EQ(D3D_OK, s_device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                                  &target, nullptr));
        IDirect3DSurface9 * surface = nullptr;
        target->GetSurfaceLevel(0, &surface);
        IDirect3DSurface9 * old = nullptr;
        s_device->GetRenderTarget(0, &old);
        s_device->SetRenderTarget(0, surface);
        float    cc[4] = {0, 0, 0, 0};
        if (clear)
            memcpy(cc, clear, sizeof(cc));
        D3DCOLOR clearColor = D3DCOLOR_ARGB((u32)lroundf(cc[3] * 255), (u32)lroundf(cc[0] * 255),
                                            (u32)lroundf(cc[1] * 255), (u32)lroundf(cc[2] * 255));
        s_device->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 1.0f, 0);
        s_device->SetVertexShader(vs);
        s_device->SetPixelShader(ps);
        s_device->SetFVF(D3DFVF_XYZ);
        const float quad[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
        s_device->BeginScene();
        if (pass == POST_PASS_DISTORT) {
            // The 40 x 40 grid the distortion moves.
            std::vector<float> grid;
            std::vector<u16>   indices;
            for (u32 row = 0; row < 40; ++row)
                for (u32 column = 0; column < 40; ++column)
                    grid.insert(grid.end(), {(float)column / 39, (float)row / 39, 0});
            for (u32 row = 0; row < 39; ++row) {
                for (u32 column = 0; column < 39; ++column) {
                    u16 a = (u16)(row * 40 + column);
                    indices.insert(indices.end(), {a, (u16)(a + 1), (u16)(a + 40), (u16)(a + 40), (u16)(a + 1),
                                                   (u16)(a + 41)});
                }
            }
            EXPECT_EQ(D3D_OK, s_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 1600, 39 * 39 * 2,
                                                               indices.data(), D3DFMT_INDEX16, grid.data(),
                                                               3 * sizeof(float)));
        } else {
            EXPECT_EQ(D3D_OK, s_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(quad[0])));
        }
        s_device->EndScene();

        IDirect3DSurface9 * readBack = nullptr;
        s_device->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr);
        EXPECT_EQ(D3D_OK, s_device->GetRenderTargetData(surface, readBack));
        PostImage      out(w, h);
        D3DLOCKED_RECT rect;
        if (readBack->LockRect(&rect, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (u32 y = 0; y < h; ++y) {
                const u32 * row = (const u32 *)((const u8 *)rect.pBits + y * rect.Pitch);
                for (u32 x = 0; x < w; ++x) {
                    float * p = out.At(x, y);
                    p[0]      = (float)((row[x] >> 16) & 0xFF) / 255.0f;
                    p[1]      = (float)((row[x] >> 8) & 0xFF) / 255.0f;
                    p[2]      = (float)(row[x] & 0xFF) / 255.0f;
                    p[3]      = (float)(row[x] >> 24) / 255.0f;
                }
            }
            readBack->UnlockRect();
        }
        s_device->SetRenderTarget(0, old);
        for (u32 i = 0; i < stageCount; ++i)
            s_device->SetTexture(i, nullptr);
        s_device->SetVertexShader(nullptr);
        s_device->SetPixelShader(nullptr);
        readBack->Release();
        old->Release();
        surface->Release();
        target->Release();
        for (IDirect3DTexture9 * texture : textures)
            texture->Release();
        ps->Release();
        vs->Release();
        return out;
    }

    // Every pixel within 2/255 of the reference (alpha only when asked).
    static void Expect (const PostImage & got, const PostImage & want, bool alpha, const char * what) {
        ASSERT_EQ(want.w, got.w);
        int bad = 0;
        for (u32 y = 0; y < want.h; ++y) {
            for (u32 x = 0; x < want.w; ++x) {
                for (u32 c = 0; c < (alpha ? 4u : 3u); ++c) {
                    float g = got.At(x, y)[c], e = PostClamp01(want.At(x, y)[c]);
                    if (fabsf(g - e) > 2.0f / 255.0f + 1e-5f && bad++ < 5)
                        ADD_FAILURE() << what << ": pixel " << x << ", " << y << " channel " << c << ": " << g * 255
                                      << " against " << e * 255;
                }
            }
        }
        EXPECT_EQ(0, bad) << what;
    }

    static IDirect3D9 *       s_d3d;
    static IDirect3DDevice9 * s_device;
    static HWND               s_window;
};
IDirect3D9 *       PostDevice::s_d3d;
IDirect3DDevice9 * PostDevice::s_device;
HWND               PostDevice::s_window;

struct PostDeviceAccess : PostDevice {
    using PostDevice::Run;
};
static PostImage PostDeviceRun (u32 pass, const std::vector<PostImage> & sources, u32 w, u32 h,
                                const std::vector<PostConstValue> & constants) {
    return PostDeviceAccess::Run(pass, sources, w, h, constants);
}

TEST_F(PostDevice, CopyIsExact) {
    PostImage src = PostNoise(16, 12, 1);
    PostImage got = Run(POST_PASS_COPY, {src}, 16, 12, {{"ScreenDimsInv", {1.0f / 16, 1.0f / 12, 0, 0}}});
    for (size_t i = 0; i < src.px.size(); ++i) {
        if (i % 4 != 3) {
            ASSERT_EQ(lroundf(src.px[i] * 255), lroundf(got.px[i] * 255)) << "value " << i;
        }
    }
}

TEST_F(PostDevice, BlurTapsAndWeights) {
    const float offsets[4] = {-2.24766374f, -0.444671959f, 1.33924365f, 3.0f};
    const float weights[4] = {0.147913605f, 0.487427473f, 0.328026086f, 0.036632847f};
    PostImage   src        = PostNoise(16, 16, 2);
    for (u32 vertical = 0; vertical < 2; ++vertical) {
        for (float scale : {1.0f, 2.0f}) {
            const float params[4] = {1.0f / 16, 1.0f / 16, 0, scale};
            PostImage   got       = Run(vertical ? POST_PASS_BLUR_V : POST_PASS_BLUR_H, {src}, 16, 16,
                                        {{"BlurParams", {params[0], params[1], params[2], params[3]}}});
            PostImage want(16, 16);
            for (u32 y = 0; y < 16; ++y) {
                for (u32 x = 0; x < 16; ++x) {
                    float u = ((float)x + 0.5f) / 16, v = ((float)y + 0.5f) / 16;
                    for (int t = 0; t < 4; ++t) {
                        float tap[4];
                        float step = offsets[t] * scale / 16;
                        PostSample(src, vertical ? u : u + step, vertical ? v + step : v, true, tap);
                        for (int c = 0; c < 4; ++c)
                            want.At(x, y)[c] += tap[c] * weights[t];
                    }
                }
            }
            Expect(got, want, true, vertical ? "vertical blur" : "horizontal blur");
        }
    }
}

TEST_F(PostDevice, QuarterDownsampleWeighsTheAverageByItsLuma) {
    PostImage src = PostNoise(32, 16, 3);
    PostImage got = Run(POST_PASS_DOWNSAMPLE, {src}, 8, 4, {{"ScreenDimsInv", {1.0f / 32, 1.0f / 16, 0, 0}}});
    PostImage want(8, 4);
    const int taps[4][2] = {{1, 1}, {3, 1}, {1, 3}, {3, 3}};
    for (u32 y = 0; y < 4; ++y) {
        for (u32 x = 0; x < 8; ++x) {
            float avg[4] = {};
            for (const int * t : taps) {
                float s[4];
                PostSample(src, (float)x / 8 + (float)t[0] / 32, (float)y / 4 + (float)t[1] / 16, true, s);
                for (int c = 0; c < 4; ++c)
                    avg[c] += s[c] * 0.25f;
            }
            float luma = 0.2125f * avg[0] + 0.7154f * avg[1] + 0.0721f * avg[2];
            for (int c = 0; c < 4; ++c)
                want.At(x, y)[c] = avg[c] * luma;
        }
    }
    Expect(got, want, false, "downsample");
}

struct PostBloomCase {
    u32          pass;
    const char * name;
};

TEST_F(PostDevice, BloomCombinations) {
    PostImage scene = PostNoise(16, 16, 4);
    PostImage bloom = PostNoise(4, 4, 5);
    const float amount = 0.6f * 0.98f + 0.008f, saturation = 0.3f * 0.98f + 0.008f;
    const float tint[4] = {0.9f, 0.4f, 0.2f, 0.7f};
    const std::vector<PostConstValue> constants = {
        {"BloomAmount", {amount, amount, amount, amount}},
        {"ScreenDimsInv", {1.0f / 16, 1.0f / 16, 0, 0}},
        {"BloomDimsInv", {1.0f / 4, 1.0f / 4, 0, 0}},
        {"PostProcSaturation", {saturation, saturation, saturation, saturation}},
        {"PostProcTintColor", {tint[0], tint[1], tint[2], tint[3]}},
        {"PostProcTintColorComp", {1 - tint[0], 1 - tint[1], 1 - tint[2], tint[3]}},
    };
    const PostBloomCase cases[] = {
        {POST_PASS_BLOOM_ADD, "add"},
        {POST_PASS_BLOOM_SCREEN, "screen"},
        {POST_PASS_BLOOM_SATURATE, "saturation"},
        {POST_PASS_BLOOM_TINT, "tint"},
    };
    for (const PostBloomCase & c : cases) {
        PostImage got = Run(c.pass, {scene, bloom}, 16, 16, constants);
        PostImage want(16, 16);
        bool      screenLinear = c.pass == POST_PASS_BLOOM_SCREEN;
        bool      wrap         = c.pass == POST_PASS_BLOOM_TINT;
        for (u32 y = 0; y < 16; ++y) {
            for (u32 x = 0; x < 16; ++x) {
                float s[4], b[4];
                PostSample(scene, ((float)x + 0.5f) / 16, ((float)y + 0.5f) / 16, screenLinear, s, wrap);
                PostSample(bloom, (float)x / 16 + 0.125f, (float)y / 16 + 0.125f, true, b, wrap);
                float luma = 0.2125f * s[0] + 0.7154f * s[1] + 0.0721f * s[2];
                float * o  = want.At(x, y);
                for (int k = 0; k < 3; ++k) {
                    float add = b[k] * amount;
                    switch (c.pass) {
                        case POST_PASS_BLOOM_ADD: o[k] = s[k] + add; break;
                        case POST_PASS_BLOOM_SCREEN: o[k] = 1 - (1 - add) * (1 - s[k]); break;
                        case POST_PASS_BLOOM_SATURATE: {
                            float sat = PostClamp01(saturation);
                            o[k]      = luma + (s[k] - luma) * sat + add;
                            break;
                        }
                        default: {
                            float cc = luma + (s[k] - luma) * saturation;
                            float m  = cc * tint[k];
                            float kk = 1 - (1 - cc) * (1 - tint[k]);
                            float g  = m + (kk - m) * luma * luma;
                            o[k]     = cc + (g - cc) * tint[3] + add;
                            break;
                        }
                    }
                }
            }
        }
        Expect(got, want, false, c.name);
    }
}

TEST_F(PostDevice, DistortionWithoutAmplitudeIsTheTintOverTheGrid) {
    PostImage   scene = PostNoise(16, 16, 9);
    PostImage   bloom = PostNoise(4, 4, 10);
    const float amount = 0.3f, saturation = 0.8f;
    const float tint[4] = {0.2f, 0.5f, 0.9f, 0.6f};
    std::vector<PostConstValue> constants = {
        {"BloomAmount", {amount, amount, amount, amount}},
        {"ScreenDimsInv", {1.0f / 16, 1.0f / 16, 0, 0}},
        {"BloomDimsInv", {1.0f / 4, 1.0f / 4, 0, 0}},
        {"PostProcSaturation", {saturation, saturation, saturation, saturation}},
        {"PostProcTintColor", {tint[0], tint[1], tint[2], tint[3]}},
        {"PostProcTintColorComp", {1 - tint[0], 1 - tint[1], 1 - tint[2], tint[3]}},
        {"DistortAFT", {0, 3.0f * 3.14159265f, 0.7f, 0}},
    };
    PostImage flat = Run(POST_PASS_DISTORT, {scene, bloom}, 16, 16, constants);
    PostImage want(16, 16);
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            // Scene half a texel in, bloom an eighth of a full-size texel in; both bilinear.
            float s[4], b[4];
            PostSample(scene, ((float)x + 0.5f) / 16, ((float)y + 0.5f) / 16, true, s, true);
            PostSample(bloom, ((float)x + 0.125f) / 16, ((float)y + 0.125f) / 16, true, b, true);
            float luma = 0.2125f * s[0] + 0.7154f * s[1] + 0.0721f * s[2];
            for (int k = 0; k < 3; ++k) {
                float cc = luma + (s[k] - luma) * saturation;
                float m  = cc * tint[k];
                float kk = 1 - (1 - cc) * (1 - tint[k]);
                float g  = m + (kk - m) * luma * luma;
                want.At(x, y)[k] = cc + (g - cc) * tint[3] + b[k] * amount;
            }
        }
    }
    Expect(flat, want, false, "flat distortion");

    // A wave moves the picture inside the border.
    constants.back() = {"DistortAFT", {0.05f, 3.0f * 3.14159265f, 0.7f, 0}};
    PostImage wave  = Run(POST_PASS_DISTORT, {scene, bloom}, 16, 16, constants);
    int       moved = 0;
    for (size_t i = 0; i < wave.px.size(); ++i)
        moved += fabsf(wave.px[i] - flat.px[i]) > 4.0f / 255.0f;
    EXPECT_GT(moved, 16);
}

TEST_F(PostDevice, MotionTrailZoomsThePreviousFrameAndBlendsByAmount) {
    PostImage   prev   = PostNoise(16, 16, 6);
    const float zoom   = 1.25f, amount = 0.4f;
    const float dest[4] = {0.2f, 0.6f, 1.0f, 1.0f};
    PostImage   got    = Run(POST_PASS_MOTION, {prev}, 16, 16,
                             {{"MotionBlur", {(zoom - 1) / 2, 2 - zoom, 0, amount}},
                              {"ScreenDimsInv", {1.0f / 16, 1.0f / 16, 0, 0}}},
                             dest);
    PostImage want(16, 16);
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            float u = ((float)x + 0.5f) / 16 * (2 - zoom) + (zoom - 1) / 2;
            float v = ((float)y + 0.5f) / 16 * (2 - zoom) + (zoom - 1) / 2;
            float s[4];
            PostSample(prev, u, v, true, s);
            for (int c = 0; c < 3; ++c)
                want.At(x, y)[c] = s[c] * amount + dest[c] * (1 - amount);
        }
    }
    Expect(got, want, false, "motion trail");
}

TEST_F(PostDevice, TransferKeepsAmountTimesOcclusionOfTheDestination) {
    PostImage   occlusion = PostNoise(16, 16, 7);
    const float amount    = 0.75f;
    const float dest[4]   = {0.9f, 0.5f, 0.3f, 1.0f};
    PostImage   got       = Run(POST_PASS_TRANSFER, {occlusion}, 16, 16,
                                {{"TransferAmount", {amount, amount, amount, amount}},
                                 {"ScreenDimsInv", {1.0f / 16, 1.0f / 16, 0, 0}}},
                                dest);
    PostImage want(16, 16);
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            float keep = amount * occlusion.At(x, y)[0];
            for (int c = 0; c < 3; ++c)
                want.At(x, y)[c] = dest[c] * keep;
        }
    }
    Expect(got, want, false, "transfer");
}

struct PostTentCase {
    u32          pass;
    const char * name;
    u32          sw, sh, dw, dh;
    float        centre, edge, corner, inset;
};

TEST_F(PostDevice, ResampleAndUpsampleTents) {
    const PostTentCase cases[] = {
        {POST_PASS_RESAMPLE_FIRST, "first resample", 16, 16, 8, 8, 1.0f, 1.5f, 1.58975446f, 1.0f},
        {POST_PASS_RESAMPLE, "resample", 16, 16, 8, 8, 1.0f, 1.5f, 1.58975446f, 1.0f},
        {POST_PASS_UPSAMPLE, "upsample", 8, 8, 16, 16, 0.25f, 1.0f, 1.0f, 0.5f},
    };
    for (const PostTentCase & c : cases) {
        PostImage src = PostNoise(c.sw, c.sh, 8);
        // The whole source is content: the viewport is (0, 0, 1, 1).
        PostImage got = Run(c.pass, {src}, c.dw, c.dh,
                            {{"ScreenViewport", {0, 0, 1, 1}}, {"ScreenDimsInv", {1.0f / c.sw, 1.0f / c.sh, 0, 0}}});
        PostImage want(c.dw, c.dh);
        const float tx = 1.0f / (float)c.sw, ty = 1.0f / (float)c.sh;
        const int   signs[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        const float weights[9]  = {4, 2, 2, 2, 2, 1, 1, 1, 1};
        for (u32 y = 0; y < c.dh; ++y) {
            for (u32 x = 0; x < c.dw; ++x) {
                float cu = (float)x / (float)c.dw + c.centre * tx;
                float cv = (float)y / (float)c.dh + c.centre * ty;
                float sum[4] = {};
                for (int i = 0; i < 9; ++i) {
                    float step = i >= 5 ? c.corner : c.edge;
                    float u    = cu + (float)signs[i][0] * step * tx;
                    float v    = cv + (float)signs[i][1] * step * ty;
                    u          = fminf(fmaxf(u, c.inset * tx), 1 - c.inset * tx);
                    v          = fminf(fmaxf(v, c.inset * ty), 1 - c.inset * ty);
                    float s[4];
                    PostSample(src, u, v, true, s);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += s[k] * weights[i] / 16;
                }
                float luma = c.pass == POST_PASS_RESAMPLE_FIRST ? 0.299f * sum[0] + 0.587f * sum[1] + 0.114f * sum[2]
                                                                : 1.0f;
                for (int k = 0; k < 3; ++k)
                    want.At(x, y)[k] = sum[k] * luma;
            }
        }
        Expect(got, want, false, c.name);
    }
}

TEST_F(PostDevice, FxaaSoftensAHardEdgeAndLeavesFlatAreasAlone) {
    // Dark left half, light right half, with a step in the edge so that it
    // is not a straight line the search runs along forever.
    PostImage src(16, 16);
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            float v = x >= (y < 8 ? 8u : 9u) ? 1.0f : 0.0f;
            float * p = src.At(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 1;
        }
    }
    PostImage got = Run(POST_PASS_FXAA, {src}, 16, 16, {{"ScreenDimsInv", {1.0f / 16, 1.0f / 16, 0, 0}}});
    int softened = 0;
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            float g = got.At(x, y)[1], s = src.At(x, y)[1];
            bool  nearEdge = x >= 6 && x <= 10;
            if (!nearEdge) {
                EXPECT_NEAR(s, g, 1.0f / 255.0f) << x << ", " << y;
                // Alpha carries the centre's luma.
                EXPECT_NEAR(s, got.At(x, y)[3], 1.0f / 255.0f) << x << ", " << y;
            } else if (g > 2.0f / 255.0f && g < 253.0f / 255.0f) {
                ++softened;
            }
        }
    }
    EXPECT_GT(softened, 8);
}

// A perspective projection (row vectors) and its inverse, for the occlusion.
static PostImage PostOcclusionRun (const PostImage & depth) {
    const float n = 1.0f, f = 100.0f, q = f / (f - n);
    float       proj[16] = {1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, q, 1, 0, 0, -q * n, 0};
    float       inv[16];
    GrMatrix4Invert(proj, inv);
    return PostDeviceRun(POST_PASS_SSAO, {depth}, 16, 16,
                        {{"ScreenDimsInv", {1.0f / 16, 1.0f / 16, 0, 0}},
                         {"ProjInv0", {inv[0], inv[1], inv[2], inv[3]}},
                         {"ProjInv1", {inv[4], inv[5], inv[6], inv[7]}},
                         {"ProjInv2", {inv[8], inv[9], inv[10], inv[11]}},
                         {"ProjInv3", {inv[12], inv[13], inv[14], inv[15]}},
                         {"ProjScale", {proj[0], proj[5], proj[6], proj[10]}},
                         {"SsaoParams", {40.0f, 15.0f * 3.14159265f / 180.0f, 0.9f, 0}}});
}

TEST_F(PostDevice, OcclusionOverFlatDepthOccludesNothing) {
    PostImage depth(16, 16);
    for (float & v : depth.px)
        v = 0.5f;
    PostImage got = PostOcclusionRun(depth);
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(1.0f, got.At(x, y)[c], 2.0f / 255.0f) << x << ", " << y << " channel " << c;
}

TEST_F(PostDevice, OcclusionDarkensTheFarSideOfADepthStep) {
    // Near on the left, far on the right: the far pixels beside the step
    // see the near surface rise above their horizon.
    PostImage depth(16, 16);
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c)
                depth.At(x, y)[c] = x < 8 ? 0.97f : 0.99f;
    PostImage got      = PostOcclusionRun(depth);
    int       occluded = 0;
    for (u32 y = 2; y < 14; ++y)
        occluded += got.At(8, y)[0] < 0.9f;
    EXPECT_GT(occluded, 6);
    // Far from the step the surface stays open.
    EXPECT_NEAR(1.0f, got.At(15, 8)[0], 2.0f / 255.0f);
}


} // namespace PostProcTest
