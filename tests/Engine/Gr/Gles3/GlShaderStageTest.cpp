// GlShaderStageTest: stage-based shaders on the OpenGL ES 3 back-end: pass records from planned material
// layers, what applying a pass leaves in the state translation, and the fragment texts of planned passes.
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderGenTss.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace GlStageTestNs {

// Direct3D 9 numbers as the records hold them, written out here.
enum : u32 {
    GlStageNone = 0xFFFFFFFF,

    GlStageTssColorOp   = 1,
    GlStageTssAlphaOp   = 4,
    GlStageTssTransform = 24,

    GlStageSampAddressU = 1,
    GlStageSampAddressV = 2,
    GlStageSampMag      = 5,
    GlStageSampMin      = 6,
    GlStageSampMip      = 7,
    GlStageSampBias     = 8,
    GlStageSampMaxAniso = 10,

    GlStageRsFill        = 8,
    GlStageRsAlphaTest   = 15,
    GlStageRsSrcBlend    = 19,
    GlStageRsDestBlend   = 20,
    GlStageRsCull        = 22,
    GlStageRsAlphaRef    = 24,
    GlStageRsAlphaFunc   = 25,
    GlStageRsBlend       = 27,
    GlStageRsFogColor    = 34,
    GlStageRsStencilPass = 55,
    GlStageRsStencilFunc = 56,
};

struct GlStageLayer {
    i32 op;
    i32 texArray;
    u32 flags;
    i32 transform;
};

static u32 GlStageFloat (float f) {
    u32 bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// Direct3D 9's own sampler defaults, for states a block left out.
static u32 GlStageSamplerDefault (u32 state) {
    switch (state) {
        case GlStageSampAddressU:
        case GlStageSampAddressV:
        case GlStageSampMag:
        case GlStageSampMin:
        case GlStageSampMaxAniso:
            return 1;
        default:
            return 0;
    }
}

class GlStageDevice : public GrTestContext::Fixture {
protected:
    HGrDevice                 device  = nullptr;
    GlContext *               context = nullptr;
    std::vector<CIGrShader *> coreShaders;

    void SetUp () override {
        Fixture::SetUp();
        GlTestDeviceOpen(&device, &context, 32, 32);
        if (HasFatalFailure())
            return;
        context->shaderOption = 0;
        SetAdvancedFiltering(0);
    }
    void TearDown () override {
        GlTestStandInSet(0);
        GlTestDeviceClose(&device);
        for (CIGrShader * shader : coreShaders)
            IGrShaderRelease(shader);
        Fixture::TearDown();
    }

    void SetAdvancedFiltering (u32 value) {
        GrDdiSetModeMetric(context->deviceIndex, GR_MODE_WINDOWED, GR_METRIC_ADVANCED_OPTION, value, false);
    }

    CIGrShader * Layers (const std::vector<GlStageLayer> & layers, u32 shaderFlags = 0, u32 targetMask = 0) {
        std::vector<i32> op, array, transform;
        std::vector<u32> flags;
        for (const GlStageLayer & l : layers) {
            op.push_back(l.op);
            array.push_back(l.texArray);
            flags.push_back(l.flags);
            transform.push_back(l.transform);
        }
        CIGrShader * shader = IGrShaderCreateLayers(shaderFlags, targetMask, (unsigned)layers.size(), op.data(),
                                                    array.data(), transform.data(), flags.data());
        coreShaders.push_back(shader);
        return shader;
    }

    CGlShader * Make (CIGrShader * core) { return GlShaderGet(context, IGrShaderGetId(core)); }
    void        Drop (CGlShader * shader) { GlShaderDestroy(context, shader->m_shaderId); }

    std::vector<u32> Record (CGlShader * shader, u32 pass) {
        u32         count = 0;
        const u32 * words = GlShaderStageGetRecordForTest(shader, pass, &count);
        return words ? std::vector<u32>(words, words + count) : std::vector<u32>();
    }

    struct PassOut {
        u32                 result = 0, samplers = 0, coordCount = 0, passFlags = 0;
        const TArray<u32> * uniforms = nullptr;
        const u32 *         layers = nullptr, *coords = nullptr, *transforms = nullptr;
    };
    PassOut Begin (CGlShader * shader, u32 pass) {
        PassOut o;
        o.uniforms = (const TArray<u32> *)1;
        o.result = shader->BeginPass(pass, &o.uniforms, &o.samplers, &o.layers, &o.coordCount, &o.coords, &o.transforms,
                                     &o.passFlags);
        return o;
    }

    u32 Sampler (u32 unit, u32 state) const {
        const GlStateBlock & s = context->state;
        return (s.samplerMask[unit] >> state & 1) ? s.samplerValue[unit][state] : GlStageSamplerDefault(state);
    }
    u32 Rs (u32 state) const { return GlShaderRsGet(context, state); }

    template <class F>
    std::vector<std::string> Calls (F statement) {
        GlTestStandInSet(GL_STANDIN_RECORD);
        statement();
        std::vector<std::string> lines = GlTestStandInTake();
        GlTestStandInSet(0);
        return lines;
    }
};

//============================================================================
// Pass records
//============================================================================
TEST_F(GlStageDevice, OneOpaqueLayerCompilesToTheRecordWords) {
    CIGrShader * core   = Layers({ { GR_TEXOP_LOAD, 0, 0, -1 } });
    CGlShader *  shader = Make(core);
    ASSERT_TRUE(shader->IsReady());
    EXPECT_EQ(1u, shader->GetPassCount());

    const u32              none = GlStageNone;
    const std::vector<u32> want = {
        0,
        0,
        0, // blend op LOAD, no pass flags, no lighting
        0,
        none, // generation: set 0, nothing for the closing entry
        0,
        none, // textures: layer 0
        none,
        none, // no transforms
        // Stage 0: COLOROP SELECTARG1 (2) and ALPHAOP SELECTARG2 (3) differ from MODULATE and SELECTARG1.
        (1u << 1) | (1u << 4),
        2,
        3,
        // Linear magnification and minification (2), point mips (1): no trilinear setting.
        (1u << 5) | (1u << 6) | (1u << 7),
        2,
        2,
        1,
        0,
        0, // the closing entry's empty blocks
        // No blending; cull none (1) rather than CCW; stencil pass replace (3).
        1u << 22,
        1u << (55 - 32),
        1,
        3,
    };
    EXPECT_EQ(want, Record(shader, 0));
    EXPECT_TRUE(Record(shader, 1).empty());

    PassOut o = Begin(shader, 0);
    ASSERT_EQ(1u, o.result);
    EXPECT_EQ(nullptr, o.uniforms);
    EXPECT_EQ(1u, o.samplers);
    EXPECT_EQ(1u, o.coordCount);
    EXPECT_EQ(0u, o.layers[0]);
    EXPECT_EQ(0u, o.coords[0]);
    EXPECT_EQ(none, o.transforms[0]);
    EXPECT_EQ(0u, o.passFlags);
    EXPECT_EQ(0u, shader->m_pass);
    EXPECT_EQ(0u, Begin(shader, 1).result);

    u32 pixel = 0, samplers = 0;
    shader->GetPassSamplers(0, &pixel, &samplers);
    EXPECT_EQ(none, pixel);
    EXPECT_EQ(2u, samplers);
    u32         vs = 0, features = 9, count = 0;
    const u32 * gen = nullptr;
    shader->GetVertexInputs(0, &vs, &features, &count, &gen);
    EXPECT_EQ(none, vs);
    EXPECT_EQ(0u, features);
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0u, gen[0]);
}

// The frame blend of the operation that closes the pass, as the state translation holds it after the pass.
TEST_F(GlStageDevice, ClosingOperationSetsTheFrameBlendAndAlphaTest) {
    const struct {
        i32 op;
        u32 flags;
        u32 src, dest; // 0: blending off
        u32 func, ref; // func 0: alpha test off
    } cases[] = {
        { 0, 0, 0, 0, 0, 0 },         { 3, 0, 2, 2, 0, 0 },   { 5, 0, 2, 5, 7, 0 },
        { 6, 0, 2, 4, 0, 0 },         { 7, 0, 5, 6, 7, 1 },   { 7, 0x40000, 5, 6, 7, 192 },
        { 2, 0, 2, 1, 4, 255 - 128 }, { 8, 0, 6, 5, 4, 254 }, { 8, 0x40000, 6, 5, 4, 255 - 192 },
        { 11, 0, 2, 6, 0, 0 },        { 13, 0, 9, 1, 0, 0 },  { 14, 0, 9, 3, 0, 0 },
        { 15, 0, 1, 4, 0, 0 },        { 0, 0, 0, 0, 0, 0 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " flags " << c.flags);
        CGlShader * shader = Make(Layers({ { c.op, 0, c.flags, -1 } }));
        ASSERT_EQ(1u, shader->GetPassCount());
        ASSERT_EQ(1u, Begin(shader, 0).result);
        EXPECT_EQ((u32)c.op, Record(shader, 0)[0]);
        EXPECT_EQ(c.src ? 1u : 0u, Rs(GlStageRsBlend));
        EXPECT_EQ(c.src ? c.src : 2u, Rs(GlStageRsSrcBlend));
        EXPECT_EQ(c.src ? c.dest : 1u, Rs(GlStageRsDestBlend));
        EXPECT_EQ(c.func ? 1u : 0u, Rs(GlStageRsAlphaTest));
        EXPECT_EQ(c.func ? c.func : 8u, Rs(GlStageRsAlphaFunc));
        EXPECT_EQ(c.ref, Rs(GlStageRsAlphaRef));
        EXPECT_EQ(1u, Rs(GlStageRsCull));
        Drop(shader);
    }
}

// Generation words as the vertex shader generator reads them, with the transform words and pass flags.
TEST_F(GlStageDevice, GenerationWordsFollowTheCoordinateSource) {
    const u32 xform = GR_TEXFLAG_TRANSFORM;
    const struct {
        i32 texArray;
        u32 flags;
        i32 transform;
        u32 gen, transformWord, passFlags, light;
    } cases[] = {
        { 2, 0, -1, 2, GlStageNone, 0, 0 },
        { -1, 0, -1, 0x2C | 0x200, GlStageNone, 0, 0 },
        { -2, 0, -1, 0x2B | 0x200, GlStageNone, 0, 0 },
        { -3, 0, -1, 0x2028 | 0x200, GlStageNone, 0, 0 },
        { 0, xform, 3, 0x8000, 3, 0x800, 0 },
        { -3, xform, 1, 0x2028 | 0x10000, 1, 0x800, 0 },
        { -1, 0x1000, -1, 0x2C | 0x100 | 0x200, GlStageNone, 0, 0 },
        { 0, GR_TEXFLAG_MODULATE_2X_ARG | 0x20, -1, 0, GlStageNone, 0, 1 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "texArray " << c.texArray << " flags " << c.flags);
        CGlShader * shader = Make(Layers({ { GR_TEXOP_LOAD, c.texArray, c.flags, c.transform } }));
        ASSERT_EQ(1u, shader->GetPassCount());
        PassOut o = Begin(shader, 0);
        ASSERT_EQ(1u, o.result);
        ASSERT_EQ(1u, o.coordCount);
        EXPECT_EQ(c.gen, o.coords[0]);
        EXPECT_EQ(c.transformWord, o.transforms[0]);
        EXPECT_EQ(c.passFlags, o.passFlags);
        u32         vs, features, count;
        const u32 * gen;
        shader->GetVertexInputs(0, &vs, &features, &count, &gen);
        EXPECT_EQ(c.light, features);
        EXPECT_EQ(c.gen, gen[0]);
        Drop(shader);
    }
}

// Filters: this back-end filters anisotropically at 4 whenever a stage or display metric 12 asks, and its
// trilinear setting is the shader option of the display mode.
TEST_F(GlStageDevice, SamplerFiltersFromFlagsAndSettings) {
    const struct {
        u32   flags, trilinear, advanced;
        u32   minFilter, mipFilter, maxAniso, addressU, addressV;
        float bias;
    } cases[] = {
        { 0, 0, 0, 2, 1, 1, 1, 1, 0 },          { 0, 1, 0, 2, 2, 1, 1, 1, 0 },
        { 0x20000, 0, 0, 2, 2, 1, 1, 1, 0 },    { 0x10000, 1, 0, 2, 1, 1, 1, 1, 0 },
        { 0, 0, 1, 3, 2, 4, 1, 1, 0 },          { 0x2000, 0, 0, 3, 1, 4, 1, 1, 0 },
        { 0x8000, 0, 0, 2, 1, 1, 1, 1, -0.5f }, { 0x4000, 0, 0, 2, 1, 1, 1, 1, 0.5f },
        { 0x80, 0, 0, 2, 1, 1, 3, 1, 0 },       { 0x100, 0, 0, 2, 1, 1, 1, 3, 0 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " trilinear " << c.trilinear
                                        << " metric12 " << c.advanced);
        context->shaderOption = c.trilinear;
        SetAdvancedFiltering(c.advanced);
        CGlShader * shader = Make(Layers({ { GR_TEXOP_LOAD, 0, c.flags, -1 } }));
        ASSERT_EQ(1u, shader->GetPassCount());
        ASSERT_EQ(1u, Begin(shader, 0).result);
        EXPECT_EQ(2u, Sampler(0, GlStageSampMag));
        EXPECT_EQ(c.minFilter, Sampler(0, GlStageSampMin));
        EXPECT_EQ(c.mipFilter, Sampler(0, GlStageSampMip));
        EXPECT_EQ(c.maxAniso, Sampler(0, GlStageSampMaxAniso));
        EXPECT_EQ(GlStageFloat(c.bias), Sampler(0, GlStageSampBias));
        EXPECT_EQ(c.addressU, Sampler(0, GlStageSampAddressU));
        EXPECT_EQ(c.addressV, Sampler(0, GlStageSampAddressV));
        // The closing entry's empty block leaves the next sampler at its defaults.
        EXPECT_EQ(0u, context->state.samplerMask[1]);
        Drop(shader);
    }
}

// Culling, stencil and the record's flags from the material's shader flags; bit 31 asks for the half-texel
// shift that only this back-end's coordinates need.
TEST_F(GlStageDevice, ShaderFlagsChooseCullingStencilAndHalfTexel) {
    const struct {
        u32 flags;
        u32 cull, stencilPass, stencilFunc, passFlags;
    } cases[] = {
        { 0, 1, 3, 8, 0 },
        { 0x4, 3, 3, 8, 0 },
        { 0x8, 2, 3, 8, 0 },
        { 0x20, 1, 3, 8, 0x4 },
        { 0x40, 1, 3, 8, 0x8 },
        { 0x800000, 1, 4, 8, 0x4 },
        { 0x1000000, 1, 5, 8, 0x4 },
        { 0x2000000, 1, 1, 2, 0 },
        { 0x80000000, 1, 3, 8, 0x1000 },
        { 0x80000008, 2, 3, 8, 0x1000 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        CIGrShader * core = Layers({ { GR_TEXOP_LOAD, 0, 0, -1 } }, c.flags);
        ASSERT_EQ(c.flags, IGrShaderGetFlags(core) & c.flags);
        CGlShader * shader = Make(core);
        PassOut     o      = Begin(shader, 0);
        ASSERT_EQ(1u, o.result);
        EXPECT_EQ(c.passFlags, o.passFlags);
        EXPECT_EQ(c.cull, Rs(GlStageRsCull));
        EXPECT_EQ(c.stencilPass, Rs(GlStageRsStencilPass));
        EXPECT_EQ(c.stencilFunc, Rs(GlStageRsStencilFunc));
        Drop(shader);
    }
}

// A new-pass layer draws its pass as wireframe, depth-equal unless a stage carries 0x80000.
TEST_F(GlStageDevice, NewPassLayerDrawsWireframeAtEqualDepth) {
    for (u32 carried : { 0u, 0x80000u }) {
        SCOPED_TRACE(carried);
        CGlShader * shader =
            Make(Layers({ { GR_TEXOP_LOAD, 0, 0, -1 }, { GR_TEXOP_LOAD, 1, 0x400000 | carried, -1 } }));
        ASSERT_EQ(2u, shader->GetPassCount());
        PassOut first = Begin(shader, 0);
        EXPECT_EQ(0u, first.passFlags & 0x10);
        EXPECT_EQ(3u, Rs(GlStageRsFill));
        PassOut second = Begin(shader, 1);
        ASSERT_EQ(1u, second.result);
        EXPECT_EQ(1u, second.layers[0]);
        EXPECT_EQ(carried ? 0u : 0x10u, second.passFlags & 0x10);
        EXPECT_EQ(2u, Rs(GlStageRsFill));
        EXPECT_EQ(1u, shader->m_pass);
        Drop(shader);
    }
}

// No device stage limit: the fragment shader evaluates as many stages as a record holds.
TEST_F(GlStageDevice, EveryPlannedStageFitsOnePass) {
    CGlShader * shader = Make(Layers({ { 0, 0, 0, -1 }, { 3, 1, 0, -1 }, { 3, 2, 0, -1 }, { 3, 3, 0, -1 } }));
    ASSERT_EQ(1u, shader->GetPassCount());
    PassOut o = Begin(shader, 0);
    EXPECT_EQ(4u, o.samplers);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(i, o.layers[i]);
    // Four sampler blocks applied, the fifth sampler left at its defaults by the closing entry.
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(2u, Sampler(i, GlStageSampMag)) << i;
    EXPECT_EQ(0u, context->state.samplerMask[4]);
}

// Bump mapping is the fragment shader's to do: no adapter rule refuses it here.
TEST_F(GlStageDevice, BumpStageCompiles) {
    const unsigned stages[] = { 2 };
    const i32      buffer[] = { GR_TEXOP_LOAD };
    const u32      args[]   = { 0x3, 0x3 };
    const i32      color[]  = { GR_TEXOP_BUMP, GR_TEXOP_LOAD };
    const i32      alpha[]  = { GR_TEXOP_FIRST_EFFECT, GR_TEXOP_FIRST_EFFECT };
    const i32      index[]  = { 0, 1 };
    CIGrShader *   core =
        IGrShaderCreatePasses(0, 0, 1, stages, buffer, args, color, alpha, nullptr, index, nullptr, nullptr);
    coreShaders.push_back(core);
    context->shaderOption = 1;
    SetAdvancedFiltering(1);
    CGlShader * shader = Make(core);
    ASSERT_EQ(1u, shader->GetPassCount());
    PassOut o = Begin(shader, 0);
    ASSERT_EQ(1u, o.result);
    ASSERT_EQ(2u, o.samplers);
    const u32        n      = o.samplers + 1;
    std::vector<u32> record = Record(shader, 0);
    // Stage 0's texture-stage block: COLOROP BUMPENVMAP (22) first.
    const u32 * block = record.data() + 3 + 3 * n;
    ASSERT_TRUE(block[0] & (1u << GlStageTssColorOp));
    EXPECT_EQ(22u, block[1]);
    // The bump stage is never filtered anisotropically, whatever the display metric says; the stage it
    // perturbs is.
    EXPECT_EQ(2u, Sampler(0, GlStageSampMin));
    EXPECT_EQ(1u, Sampler(0, GlStageSampMaxAniso));
    EXPECT_EQ(3u, Sampler(1, GlStageSampMin));
    EXPECT_EQ(4u, Sampler(1, GlStageSampMaxAniso));
}

// The layers the material marks as render targets are the flip mask; a pass samples flipped exactly the
// stages whose layer is in it.
TEST_F(GlStageDevice, RenderTargetLayersMakeTheFlipMask) {
    // Each case its own coordinate set: equal layers would share the first case's core shader.
    const u32 masks[] = { 0, 0x2, 0x3 };
    for (u32 mask : masks) {
        SCOPED_TRACE(mask);
        CIGrShader * core = Layers({ { GR_TEXOP_LOAD, 0, 0, -1 }, { GR_TEXOP_MODULATE, (i32)mask, 0, -1 } }, 0, mask);
        ASSERT_EQ(mask, IGrShaderGetRenderTargetMask(core));
        CGlShader * shader = Make(core);
        ASSERT_EQ(1u, shader->GetPassCount());
        EXPECT_EQ(mask, GlShaderStageGetFlipMaskForTest(shader));
        Drop(shader);
    }
}

//============================================================================
// Applying a pass
//============================================================================
// With fog on, the pass fogs towards its blend's colour; the device's colour otherwise. A repeated pass
// costs no GL call.
TEST_F(GlStageDevice, FogColourFollowsTheBlendAndRepeatsCostNothing) {
    context->fogEnabled   = 1;
    context->fogColorWord = 0xFF102030;
    const struct {
        i32 op;
        u32 fog;
    } cases[] = {
        { GR_TEXOP_LOAD, 0xFF102030 },     { GR_TEXOP_ADD, 0 },
        { GR_TEXOP_MODULATE, 0xFFFFFFFF }, { GR_TEXOP_MODULATE_2X, 0xFF7F7F7F },
        { GR_TEXOP_BLEND, 0xFF102030 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.op);
        CGlShader * shader = Make(Layers({ { c.op, 0, 0, -1 } }));
        ASSERT_EQ(1u, Begin(shader, 0).result);
        EXPECT_EQ(c.fog, Rs(GlStageRsFogColor));
        // The render-state block leaves the fog colour where the pass put it.
        ASSERT_EQ(1u, Begin(shader, 0).result);
        EXPECT_EQ(c.fog, Rs(GlStageRsFogColor));
        std::vector<std::string> lines = Calls([&] { EXPECT_EQ(1u, Begin(shader, 0).result); });
        EXPECT_TRUE(lines.empty()) << lines.size() << " calls, the first " << lines[0];
        Drop(shader);
    }

    // Without fog the pass leaves the colour alone.
    context->fogEnabled = 0;
    GlShaderSetRenderState(context, GlStageRsFogColor, 0x11223344);
    CGlShader * shader = Make(Layers({ { GR_TEXOP_ADD, 0, 0, -1 } }));
    ASSERT_EQ(1u, Begin(shader, 0).result);
    EXPECT_EQ(0x11223344u, Rs(GlStageRsFogColor));
}

// The device learns the id even when no pass compiles, so that the core's destruction of the shader
// reaches the object.
TEST_F(GlStageDevice, CoreDestructionReachesReadyAndUnreadyObjects) {
    const unsigned stages[] = { 2 };
    const i32      buffer[] = { GR_TEXOP_LOAD };
    const u32      args[]   = { 0x3, 0x3 };
    const i32      color[]  = { GR_TEXOP_LOAD_ALPHA_TEST, GR_TEXOP_LOAD };
    const i32      alpha[]  = { GR_TEXOP_FIRST_EFFECT, GR_TEXOP_FIRST_EFFECT };
    const i32      index[]  = { 0, 1 };
    CIGrShader *   refused =
        IGrShaderCreatePasses(0, 0, 1, stages, buffer, args, color, alpha, nullptr, index, nullptr, nullptr);
    i32          ops[] = { GR_TEXOP_ADD };
    CIGrShader * ready = IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, nullptr);
    for (CIGrShader * core : { refused, ready }) {
        u32         id     = IGrShaderGetId(core);
        CGlShader * shader = Make(core);
        EXPECT_EQ(core == ready, shader->IsReady());
        IGrShaderRelease(core);
        ASSERT_TRUE(GrDeviceFlush(device));
        EXPECT_EQ(nullptr, context->shaderArray[id]) << (core == ready ? "ready" : "unready");
    }
}

//============================================================================
// Fragment texts of planned passes
//============================================================================
// Words of the stage blocks of a record: a mask and its values per block, two blocks per stage.
static u32 GlStageBlockWords (const u32 * blocks, u32 stageCount) {
    u32 at = 0;
    for (u32 b = 0; b < 2 * stageCount; ++b)
        at += 1 + (u32)__builtin_popcount(blocks[at]);
    return at;
}

static std::string GlStageOutDir () {
    std::string out = TestCurrentFolderA() + "\\glsl";
    CreateDirectoryA(out.c_str(), nullptr);
    return out;
}

// The planner's passes for the texture-stage planner's cases and three solid-colour materials (opaque,
// additive, alpha-blended): each pass's fragment text is written for the validator step, compiles on the
// stand-in, and is what applying the pass makes current.
TEST_F(GlStageDevice, PlannedPassesMakeFragmentTextsThatCompile) {
    struct GlStageCase {
        std::string               name;
        std::vector<GlStageLayer> layers;
        u32                       targets;
    };
    std::vector<GlStageCase> cases = {
        { "load", { { 0, 0, 0, -1 } }, 0 },
        { "modulate_modulate", { { 13, 0, 0, -1 }, { 13, 1, 0, -1 } }, 0 },
        { "load_modulate", { { 0, 0, 0, -1 }, { 13, 1, 0, -1 } }, 0 },
        { "load_add_add", { { 0, 0, 0, -1 }, { 3, 1, 0, -1 }, { 3, 2, 0, -1 } }, 0 },
        { "load_modifier_lit", { { 0, 0, 0x2 | 0x20, -1 } }, 0 },
        { "load_newpass", { { 0, 0, 0, -1 }, { 0, 1, 0x400000, -1 } }, 0 },
        { "target_flipped", { { 0, 0, 0, -1 }, { 13, 1, 0, -1 } }, 0x2 },
        { "reflection_lit", { { 7, -3, 0x4 | 0x20, -1 }, { 13, 1, 0, -1 } }, 0 },
    };
    std::vector<u32> shaderIds;
    for (const GlStageCase & c : cases)
        shaderIds.push_back(IGrShaderGetId(Layers(c.layers, 0x80000000u * (c.targets != 0), c.targets)));

    const u32                colors[]  = { 0xFF336699, 0, 0x80336699 };
    const char *             solid[]   = { "solid_opaque", "solid_additive", "solid_blended" };
    const u32                closing[] = { 0, 3, 7 };
    std::vector<HGrMaterial> materials;
    for (int i = 0; i < 3; ++i) {
        HGrMaterial material;
        if (i == 1) {
            const u32  argb    = 0xFF336699;
            HGrTexture texture = GrBuildSolidColorTexture(&argb);
            const i32  op      = GR_TEXOP_ADD;
            material           = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, GR_SORT_DEFAULT);
            HandleClose(texture);
        }
        else {
            material = GrBuildSolidColorMaterialPlain(&colors[i]);
        }
        ASSERT_NE(material, nullptr);
        materials.push_back(material);
        u32 shaderId, shaderFlags, setId, flags, sortOrder;
        GrMaterialGetDrawInfo(material, &shaderId, &shaderFlags, &setId, &flags, &sortOrder);
        shaderIds.push_back(shaderId);
        cases.push_back({ solid[i], {}, 0 });
    }

    const std::string dir = GlStageOutDir();
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        CGlShader * shader = GlShaderGet(context, shaderIds[k]);
        ASSERT_NE(0u, shader->GetPassCount());
        if (k >= cases.size() - 3) {
            EXPECT_EQ(closing[k - (cases.size() - 3)], Record(shader, shader->GetPassCount() - 1)[0]);
        }
        for (u32 pass = 0; pass < shader->GetPassCount(); ++pass) {
            PassOut o = Begin(shader, pass);
            ASSERT_EQ(1u, o.result);
            std::vector<u32> record = Record(shader, pass);
            u32              n      = o.samplers + 1;
            const u32 *      blocks = record.data() + 3 + 3 * n;
            u32              flip = 0, proj = 0;
            for (u32 i = 0; i + 1 < n; ++i) {
                if ((cases[k].targets >> o.layers[i]) & 1)
                    flip |= 1u << i;
                if (o.coords[i] & 0x100)
                    proj |= 1u << i;
            }
            std::string text =
                GlShaderGenTssText(flip, proj, record[2], record[1], GlStageBlockWords(blocks, n), blocks);
            ASSERT_FALSE(text.empty());
            // Only the render-target layer's stage reads its coordinates flipped.
            if (cases[k].targets) {
                EXPECT_NE(text.find("1.0 - v_texcoord1.y"), std::string::npos) << text;
                EXPECT_EQ(text.find("1.0 - v_texcoord0.y"), std::string::npos) << text;
                // Its material's bit 31 moves every lookup half a texel.
                EXPECT_NE(text.find("- vec2(0.5, 0.5) / vec2(textureSize(s_tex1, 0))"), std::string::npos) << text;
            }
            else {
                EXPECT_EQ(text.find("1.0 - v_texcoord"), std::string::npos) << text;
            }
            std::string name = "stage_" + cases[k].name + "_" + std::to_string(pass) + ".frag";
            FILE *      f    = fopen((dir + "\\" + name).c_str(), "wb");
            ASSERT_NE(nullptr, f) << name;
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);

            GLuint compiled = GlShaderCompile(GL_FRAGMENT_SHADER, (int)text.size(), text.c_str());
            EXPECT_NE(0u, compiled) << text;
            glDeleteShader(compiled);
            EXPECT_NE(0u, context->drawSelected.fragmentShader);
        }
    }
    for (HGrMaterial material : materials)
        GrMaterialClose(material);
}

} // namespace GlStageTestNs
