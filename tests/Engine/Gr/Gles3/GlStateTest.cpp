// GlStateTest: tests of the render and sampler state translation and the engine uniform names.
// The translation runs on a device of the stand-in, whose record shows the GL calls.
#include "Engine/Gr/Gles3/GlState.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShader.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <string.h>
#include <string>
#include <vector>

namespace GlStateTestNs {

// GL values written out here rather than taken from the back-end's header.
enum : unsigned {
    GlStateZero            = 0x0,
    GlStateOne             = 0x1,
    GlStateSrcAlpha        = 0x302,
    GlStateOneMinusSrcAlph = 0x303,
    GlStateDstColor        = 0x306,
};

static size_t GlStateCount (const std::vector<std::string> & lines, const std::string & prefix) {
    size_t count = 0;
    for (const std::string & line : lines)
        count += line.compare(0, prefix.size(), prefix) == 0;
    return count;
}

// The last recorded line that starts with the prefix, or "".
static std::string GlStateLast (const std::vector<std::string> & lines, const std::string & prefix) {
    std::string found;
    for (const std::string & line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            found = line;
    }
    return found;
}

static std::string GlStateHex (unsigned value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// ARGB byte over 255, as the shaders read it.
static float GlStateByte (unsigned argb, unsigned shift) {
    return (float)((argb >> shift) & 0xFF) / 255.0f;
}

class GlStateDevice : public ::testing::Test {
protected:
    HGrDevice   device  = nullptr;
    GlContext * context = nullptr;

    void SetUp () override {
        GlTestDeviceOpen(&device, &context, 32, 32);
    }
    void TearDown () override {
        GlTestStandInSet(0);
        GlTestDeviceClose(&device);
    }

    // The GL calls a statement makes.
    template <class F>
    std::vector<std::string> Calls (F statement) {
        GlTestStandInSet(GL_STANDIN_RECORD);
        statement();
        std::vector<std::string> lines = GlTestStandInTake();
        GlTestStandInSet(0);
        return lines;
    }
    const GlFragmentRenderState & Fragment () const { return context->state.fragment; }
};

//============================================================================
// Render states
//============================================================================
struct GlStateRsCase {
    unsigned    state;
    unsigned    value;
    std::string call; // expected GL call, whole
};

TEST_F(GlStateDevice, RenderStateFromDefaultsMakesTheGlCall) {
    const GlStateRsCase cases[] = {
        { 19, 5, "glBlendFunc(" + GlStateHex(GlStateSrcAlpha) + ", " + GlStateHex(GlStateZero) + ")" },
        { 20, 6, "glBlendFunc(" + GlStateHex(GlStateOne) + ", " + GlStateHex(GlStateOneMinusSrcAlph) + ")" },
        { 20, 9, "glBlendFunc(0x1, " + GlStateHex(GlStateDstColor) + ")" },
        { 19, 12, "glBlendFunc(0x1, 0x0)" }, // unknown blend: one
        { 22, 1, "glDisable(0xb44)" },
        { 22, 2, "glCullFace(0x405)" }, // clockwise culled: back faces
        { 27, 1, "glEnable(0xbe2)" },
        { 55, 3, "glStencilOp(0x1e00, 0x1e00, 0x1e01)" },
        { 55, 7, "glStencilOp(0x1e00, 0x1e00, 0x8507)" },
        { 55, 9, "glStencilOp(0x1e00, 0x1e00, 0x1e00)" },
        { 56, 4, "glStencilFunc(0x203, 0, 0xffffffff)" },
        { 56, 0, "glStencilFunc(0x207, 0, 0xffffffff)" },
    };
    for (const GlStateRsCase & c : cases) {
        GlShaderResetStates(context);
        std::vector<std::string> lines = Calls([&] { GlShaderSetRenderState(context, c.state, c.value); });
        EXPECT_EQ(GlStateCount(lines, c.call), 1u) << c.state << " = " << c.value;
        EXPECT_EQ(GlShaderRsGet(context, c.state), c.value);
    }
}

TEST_F(GlStateDevice, RenderStateAtItsCurrentValueMakesNoCall) {
    EXPECT_TRUE(Calls([&] { GlShaderSetRenderState(context, 19, 2); }).empty()) << "default already";
    GlShaderSetRenderState(context, 27, 1);
    EXPECT_TRUE(Calls([&] { GlShaderSetRenderState(context, 27, 1); }).empty());
    EXPECT_EQ(GlStateCount(Calls([&] { GlShaderSetRenderState(context, 27, 0); }), "glDisable(0xbe2)"), 1u);
}

TEST_F(GlStateDevice, TextureFactorUploadsOnlyWhenItChanges) {
    const unsigned argb  = 0x80FF4020;
    auto           lines = Calls([&] { GlShaderSetRenderState(context, 60, argb); });
    EXPECT_EQ(GlStateCount(lines, "glBufferData(0x8a11, 208, "), 1u);
    EXPECT_FLOAT_EQ(Fragment().textureFactor[0], 1.0f);
    EXPECT_FLOAT_EQ(Fragment().textureFactor[1], GlStateByte(argb, 8));
    EXPECT_FLOAT_EQ(Fragment().textureFactor[2], GlStateByte(argb, 0));
    EXPECT_FLOAT_EQ(Fragment().textureFactor[3], GlStateByte(argb, 24));
    EXPECT_TRUE(Calls([&] { GlShaderSetRenderState(context, 60, argb); }).empty());
}

struct GlStateAlphaCase {
    unsigned enable, reference, function;
    float    x, y;
    bool     logged; // "not implemented", treated as greater-equal
};

TEST_F(GlStateDevice, AlphaTestFillsTheDiscardSettings) {
    const float            ref80   = 128.0f / 255.0f; // 0.50196
    const GlStateAlphaCase cases[] = {
        { 1, 0x80, 7, 1.0f, ref80, false },  { 1, 0x80, 4, -1.0f, -ref80, false }, // less-equal: -a < -r discards a > r
        { 1, 0xFF, 4, -1.0f, -1.0f, false }, { 1, 0x80, 5, 1.0f, ref80, true },
        { 1, 0x80, 2, 1.0f, ref80, true },   { 1, 0x80, 8, 0.0f, -1.0f, false }, // always: off
        { 0, 0x80, 7, 0.0f, -1.0f, false },
    };
    for (const GlStateAlphaCase & c : cases) {
        GlShaderResetStates(context);
        CTestLogCapture log;
        auto            lines = Calls([&] {
            GlShaderSetRenderState(context, 24, c.reference);
            GlShaderSetRenderState(context, 25, c.function);
            GlShaderSetRenderState(context, 15, c.enable);
        });
        EXPECT_FLOAT_EQ(Fragment().discardSettings[0], c.x) << c.function;
        EXPECT_NEAR(Fragment().discardSettings[1], c.y, 1e-6f) << c.function;
        char text[64];
        snprintf(text, sizeof(text), "Alpha function 0x%x not implemented", c.function);
        std::wstring wide(text, text + strlen(text));
        EXPECT_EQ(log.Count(wide.c_str()) > 0, c.logged) << c.function;
        EXPECT_EQ(GlStateCount(lines, "glBufferData(0x8a11, 208, ") > 0, c.enable && c.function != 8);
    }
}

TEST_F(GlStateDevice, AlphaReferenceByteIsAFraction) {
    GlShaderSetRenderState(context, 15, 1);
    GlShaderSetRenderState(context, 25, 7);
    GlShaderSetRenderState(context, 24, 0x80);
    EXPECT_NEAR(Fragment().discardSettings[1], 0.50196f, 0.00001f);
    EXPECT_FLOAT_EQ(Fragment().discardSettings[0], 1.0f);
}

TEST_F(GlStateDevice, FogColourIsOffUntilEnabled) {
    GlShaderSetRenderState(context, 34, 0xFF336699);
    for (float c : Fragment().fogColor)
        EXPECT_EQ(c, -1.0f);
    GlShaderSetRenderState(context, 28, 1);
    EXPECT_FLOAT_EQ(Fragment().fogColor[0], GlStateByte(0x33, 0));
    EXPECT_FLOAT_EQ(Fragment().fogColor[1], GlStateByte(0x66, 0));
    EXPECT_FLOAT_EQ(Fragment().fogColor[2], GlStateByte(0x99, 0));
    EXPECT_FLOAT_EQ(Fragment().fogColor[3], 1.0f);
}

TEST_F(GlStateDevice, OmittedStatesReturnToDefaultsButHeldOnesStay) {
    const unsigned factor = 0x11223344;
    // States 27 (blend on), 28 (fog on) and 60 (texture factor).
    const u32 first[] = { (1u << 27) | (1u << 28), 1u << (60 - 32), 1, 1, factor };
    auto      lines   = Calls([&] { GlShaderApplyRenderStates(context, 5, first); });
    EXPECT_EQ(GlStateCount(lines, "glEnable(0xbe2)"), 1u);
    EXPECT_EQ(GlStateCount(lines, "glBufferData("), 1u) << "one upload per block";

    const u32 second[] = { 1u << 19, 0, 5 };
    lines              = Calls([&] { GlShaderApplyRenderStates(context, 3, second); });
    EXPECT_EQ(GlStateCount(lines, "glDisable(0xbe2)"), 1u);
    EXPECT_EQ(GlStateLast(lines, "glBlendFunc("), "glBlendFunc(0x302, 0x0)");
    EXPECT_EQ(GlShaderRsGet(context, 27), 0u);
    EXPECT_EQ(GlShaderRsGet(context, 60), factor);
    EXPECT_EQ(GlShaderRsGet(context, 28), 1u);
    EXPECT_FLOAT_EQ(Fragment().textureFactor[0], GlStateByte(factor, 16));

    // The same block again changes nothing.
    EXPECT_TRUE(Calls([&] { GlShaderApplyRenderStates(context, 3, second); }).empty());
}

//============================================================================
// Sampler states
//============================================================================
struct GlStateMinifyCase {
    unsigned min, mip;
    int      filter; // GL_TEXTURE_MIN_FILTER value, decimal as recorded
};

TEST_F(GlStateDevice, MinAndMipFiltersCombine) {
    const GlStateMinifyCase cases[] = {
        { 2, 1, 0x2701 }, { 2, 0, 0x2601 }, { 1, 1, 0x2700 }, { 1, 2, 0x2702 },
        { 3, 2, 0x2703 }, { 1, 0, 0x2600 }, { 9, 1, 0x2600 },
    };
    const GLuint      sampler = context->state.samplers[2];
    const std::string prefix  = "glSamplerParameteri(" + GlStateHex(sampler) + ", 0x2801, ";
    for (const GlStateMinifyCase & c : cases) {
        const u32 block[] = { (1u << 6) | (1u << 7), c.min, c.mip };
        auto      lines   = Calls([&] { GlShaderApplySamplerStates(context, 2, 3, block); });
        EXPECT_EQ(GlStateLast(lines, prefix), prefix + std::to_string(c.filter) + ")") << c.min << ", " << c.mip;
    }
}

TEST_F(GlStateDevice, DroppedMipFilterCountsAtItsDefault) {
    const u32 both[] = { (1u << 6) | (1u << 7), 2, 2 };
    GlShaderApplySamplerStates(context, 0, 3, both);
    const u32 minOnly[] = { 1u << 6, 2 };
    auto      lines     = Calls([&] { GlShaderApplySamplerStates(context, 0, 2, minOnly); });
    EXPECT_EQ(GlStateLast(lines, "glSamplerParameteri(" + GlStateHex(context->state.samplers[0]) + ", 0x2801, "),
              "glSamplerParameteri(" + GlStateHex(context->state.samplers[0]) + ", 0x2801, 9729)");
}

TEST_F(GlStateDevice, AnisotropyIsCappedByTheDriver) {
    const float       saved   = context->maxAnisotropy;
    const u32         block[] = { 1u << 10, 16 };
    const std::string call    = "glSamplerParameterf(" + GlStateHex(context->state.samplers[1]) + ", 0x84fe, ";

    context->maxAnisotropy = 8.0f;
    EXPECT_EQ(GlStateLast(Calls([&] { GlShaderApplySamplerStates(context, 1, 2, block); }), call), call + "8)");

    const u32 lower[] = { 1u << 10, 4 };
    EXPECT_EQ(GlStateLast(Calls([&] { GlShaderApplySamplerStates(context, 1, 2, lower); }), call), call + "4)");

    context->maxAnisotropy = 1.0f;
    EXPECT_EQ(GlStateCount(Calls([&] { GlShaderApplySamplerStates(context, 1, 2, block); }), call), 0u)
        << "no extension";
    context->maxAnisotropy = saved;
}

TEST_F(GlStateDevice, LodBiasGoesToTheSamplersComponent) {
    const float bias = -0.75f;
    u32         bits;
    memcpy(&bits, &bias, sizeof(bits));
    const u32 block[] = { 1u << 8, bits };
    auto      lines   = Calls([&] { GlShaderApplySamplerStates(context, 5, 2, block); });
    EXPECT_EQ(Fragment().samplerBiases[5], bias) << "vec4 1, component 1";
    EXPECT_EQ(GlStateCount(lines, "glSamplerParameter"), 0u);
    EXPECT_EQ(GlStateCount(lines, "glBufferData("), 1u);
}

TEST_F(GlStateDevice, ResetMakesTheObjectsAndTheDefaultBlock) {
    GlShaderSetRenderState(context, 60, 0x00000000);
    auto lines = Calls([&] { GlShaderResetStates(context); });
    EXPECT_EQ(GlStateCount(lines, "glFrontFace(0x901)"), 1u);
    EXPECT_EQ(GlStateCount(lines, "glBindBufferBase(0x8a11, 0x0, " + GlStateHex(context->state.uniformBuffer)), 1u);
    EXPECT_EQ(GlStateCount(lines, "glBindSampler(0x8, " + GlStateHex(context->state.depthSampler) + ")"), 1u);
    EXPECT_EQ(
        GlStateCount(lines, "glSamplerParameteri(" + GlStateHex(context->state.depthSampler) + ", 0x884c, 34894)"), 1u);
    EXPECT_EQ(GlStateCount(lines, "glSamplerParameteri(" + GlStateHex(context->state.depthSampler) + ", 0x884d, 515)"),
              1u);
    for (float c : Fragment().textureFactor)
        EXPECT_EQ(c, 1.0f);
    for (float c : Fragment().fogColor)
        EXPECT_EQ(c, -1.0f);
    EXPECT_EQ(Fragment().discardSettings[0], 0.0f);
    EXPECT_EQ(Fragment().discardSettings[1], -1.0f);
    EXPECT_EQ(GlShaderRsGet(context, 60), 0xFFFFFFFFu) << "held at the white the block holds";
    lines = Calls([&] { GlShaderSetRenderState(context, 60, 0); });
    EXPECT_EQ(GlStateCount(lines, "glBufferData(0x8a11, 208, "), 1u) << "black after a reset is a change";
    for (float c : Fragment().textureFactor)
        EXPECT_EQ(c, 0.0f);
}

TEST_F(GlStateDevice, ReleaseDeletesWhatTheResetMade) {
    const GLuint buffer = context->state.uniformBuffer;
    ASSERT_NE(buffer, 0u);
    auto lines = Calls([&] { GlStateRelease(context); });
    EXPECT_EQ(GlStateCount(lines, "glDeleteSamplers(8, "), 1u);
    EXPECT_EQ(GlStateCount(lines, "glDeleteSamplers(1, "), 1u);
    EXPECT_EQ(GlStateCount(lines, "glDeleteBuffers(1, "), 1u);
    EXPECT_TRUE(Calls([&] { GlStateRelease(context); }).empty()) << "nothing left to delete";
    GlShaderResetStates(context); // the device's own release at the end finds objects again
}

//============================================================================
// Defaults, assertions and uniform names (no device)
//============================================================================
struct GlStateTssCase {
    unsigned state, stage, value;
};

TEST(GlStateDefaults, TablesAnswerTheDeviceDefaults) {
    const GlStateTssCase tss[] = {
        { 1, 0, 4 }, { 1, 3, 1 },  { 4, 0, 2 },  { 4, 6, 1 },  { 2, 1, 2 },
        { 6, 0, 1 }, { 11, 0, 0 }, { 11, 5, 5 }, { 24, 2, 0 },
    };
    for (const GlStateTssCase & c : tss)
        EXPECT_EQ(GlTssDefault(c.state, c.stage), c.value) << c.state << " stage " << c.stage;
    EXPECT_EQ(GlShaderRsDefault(19), 2u);
    EXPECT_EQ(GlShaderRsDefault(56), 8u);
    EXPECT_EQ(GlSamplerStateDefault(10), 1u);
    EXPECT_EQ(GlSamplerStateDefault(7), 0u);
}

TEST(GlStateDefaults, BadIndicesAndBlocksAreFatal) {
    CTestLogCapture log;
    EXPECT_ASSERTION(GlShaderRsDefault(28), "result != NODEF");
    EXPECT_EQ(log.Count(L"index 28"), 1);
    EXPECT_ASSERTION(GlShaderRsDefault(64), "index < SHADER_RS_COUNT");
    EXPECT_ASSERTION(GlSamplerStateDefault(3), "result != NODEF");
    EXPECT_ASSERTION(GlSamplerStateDefault(32), "index < SHADER_SAMPLER_STATE_COUNT");
    EXPECT_ASSERTION(GlTssDefault(12, 0), "result != NODEF");
    EXPECT_ASSERTION(GlTssDefault(32, 0), "index < SHADER_TSS_COUNT");

    GlContext * context = nullptr; // the checks come before the context is read
    const u32   block[] = { 3, 0, 1, 2 };
    EXPECT_ASSERTION(GlShaderApplyRenderStates(context, 1, block), "count >= 2");
    EXPECT_ASSERTION(GlShaderApplyRenderStates(context, 3, block), "count == 2 + bits");
    EXPECT_ASSERTION(GlShaderApplySamplerStates(context, 0, 0, block), "count >= 1");
    EXPECT_ASSERTION(GlShaderApplySamplerStates(context, 0, 2, block), "count == 1 + bits");
    EXPECT_ASSERTION(GlShaderSetRenderState(context, 64, 0), "renderState < SHADER_RS_COUNT");
}

struct GlStateUniformCase {
    const char * name;
    unsigned     id;
};

TEST(GlStateUniforms, NamesMapToTheirIds) {
    const GlStateUniformCase cases[] = {
        { "grTime", 49 },
        { "grProjection", 0 },
        { "grWorldViewProj", 5 },
        { "grLightAmbient", 6 },
        { "grLightDirDiffuse0", 7 },
        { "grLightDirDir7", 22 },
        { "grLightPtDiffuse3", 26 },
        { "grLightPtPos7", 38 },
        { "grTexTrans0", 39 },
        { "grCameraPosition", 47 },
        { "grHazeParams", 52 },
        { "grBones", 53 },
        { "Time", 54 },
        { "grNothing", 54 },
        { "grTime2", 54 },
        { "gr", 54 },
        { "", 54 },
        { "xgrTime", 54 },
    };
    for (const GlStateUniformCase & c : cases)
        EXPECT_EQ(GlUniformId(c.name), c.id) << c.name;
    EXPECT_STREQ(GlUniformName(49), "grTime");
    EXPECT_STREQ(GlUniformName(53), "grBones");
    EXPECT_EQ(GlUniformName(54), nullptr);
    EXPECT_EQ(GlUniformVec4Count(53), 201u);
    EXPECT_EQ(GlUniformVec4Count(1), 3u);
    for (u32 id = 0; id < 54; ++id)
        EXPECT_EQ(GlUniformId(GlUniformName(id)), id) << "every name is found by the sorted search";
}

} // namespace GlStateTestNs
