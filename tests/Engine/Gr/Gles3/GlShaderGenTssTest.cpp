// GlShaderGenTssTest: fragment shader texts written from texture-stage blocks, line for line, and their
// compiling on the driver stand-in and in the validator.
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlShaderGenTss.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <map>
#include <stdio.h>
#include <string>
#include <vector>
#include <windows.h>

namespace GlTssTestNs {

// Direct3D 9's numbers, written out here as the pass records carry them.
enum : u32 {
    GlTssColorOp   = 1,
    GlTssColorArg1 = 2,
    GlTssColorArg2 = 3,
    GlTssAlphaOp   = 4,
    GlTssAlphaArg1 = 5,
    GlTssAlphaArg2 = 6,
    GlTssTexCoord  = 11,
};
enum : u32 {
    GlTaDiffuse        = 0,
    GlTaCurrent        = 1,
    GlTaTexture        = 2,
    GlTaTFactor        = 3,
    GlTaConstant       = 6,
    GlTaComplement     = 0x10,
    GlTaAlphaReplicate = 0x20,
};

typedef std::map<u32, u32> GlTssStates;

// mask, then the values of the set bits from the lowest up.
static void GlTssBlock (std::vector<u32> * words, const GlTssStates & states) {
    u32 mask = 0;
    for (const auto & s : states)
        mask |= 1u << s.first;
    words->push_back(mask);
    for (const auto & s : states)
        words->push_back(s.second);
}

// Each stage's block and a sampler block, then the closing pair a pass record ends with.
static std::vector<u32> GlTssWords (const std::vector<GlTssStates> & stages, bool close = true) {
    std::vector<u32> words;
    for (const GlTssStates & stage : stages) {
        GlTssBlock(&words, stage);
        // Sampler values that would read as stage states if they were not skipped.
        GlTssBlock(&words, { { 5, 2 }, { 6, 2 }, { 7, 1 } });
    }
    if (close) {
        words.push_back(0);
        words.push_back(0);
    }
    return words;
}

struct GlTssInput {
    std::vector<GlTssStates> stages;
    u32                      flip      = 0;
    u32                      proj      = 0;
    u32                      light     = 0;
    u32                      passFlags = 0;
};

static std::string GlTssText (const GlTssInput & in, bool close = true) {
    std::vector<u32> words = GlTssWords(in.stages, close);
    return GlShaderGenTssText(in.flip, in.proj, in.light, in.passFlags, (u32)words.size(), words.data());
}

static bool GlTssHasLine (const std::string & text, const std::string & line) {
    return text.find("\n" + line + "\n") != std::string::npos;
}

// The text of one or more lines between main's opening and the fragColor line.
static std::string GlTssBody (const std::string & text) {
    size_t from = text.find("void main() {\n");
    size_t to   = text.find("    fragColor = ");
    if (from == std::string::npos || to == std::string::npos)
        return "";
    from += 14;
    return text.substr(from, to - from);
}

static std::string GlTssReplace (std::string text, const std::string & from, const std::string & to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

//============================================================================
// The cases of the texts, whole or line by line
//============================================================================
TEST(GlTss, OneStageSelectingEachArgumentWithoutVertexColourIsTheWholeText) {
    GlTssInput in;
    in.stages                  = { { { GlTssColorOp, 2 }, { GlTssAlphaOp, 3 } } };
    const std::string expected = std::string("#version 300 es\nprecision highp float;\n") +
                                 GlShaderGlslRenderStateBlock() +
                                 "uniform sampler2D s_tex0;\n"
                                 "in vec4 v_fog;\n"
                                 "in vec4 v_texcoord0;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() {\n"
                                 "    vec4 s0 = texture(s_tex0, v_texcoord0.xy);\n"
                                 "    s0.rgb = (s0.rgb);\n"
                                 "    s0.a = (vec4(1.0).a);\n"
                                 "    fragColor = s0;\n" +
                                 GlShaderGlslFragmentEpilogue() + "}\n";
    EXPECT_EQ(GlTssText(in), expected);
}

TEST(GlTss, StageZeroWithoutAlphaStateKeepsTheTextureAlpha) {
    for (u32 light : { 0u, 1u }) {
        GlTssInput in;
        in.light         = light;
        in.stages        = { { { GlTssColorOp, 4 }, { GlTssColorArg2, GlTaDiffuse } } };
        std::string text = GlTssText(in);
        EXPECT_TRUE(GlTssHasLine(text, "    s0.a = (s0.a);")) << text;
        // The colour line shows whether the vertex colour is there.
        EXPECT_TRUE(GlTssHasLine(text, light ? "    s0.rgb = (s0.rgb) * (v_output0.rgb);"
                                             : "    s0.rgb = (s0.rgb) * (vec4(1.0).rgb);"))
            << text;
        EXPECT_EQ(text.find("in vec4 v_output0;\n") != std::string::npos, light != 0) << text;
    }
}

TEST(GlTss, CoordinatesFollowTheSetsFlipProjectionAndHalfTexel) {
    const struct {
        u32          set; // coordinate set of stage 0 (none: its own)
        u32          flip, proj, passFlags;
        const char * lookup;
    } cases[] = {
        { 0xFFFFFFFF, 0, 0, 0, "    vec4 s0 = texture(s_tex0, v_texcoord0.xy);" },
        { 2, 4, 4, 0, "    vec4 s0 = texture(s_tex0, vec2(v_texcoord2.x, 1.0 - v_texcoord2.y) / v_texcoord2.w);" },
        // The masks count coordinate sets, not stages.
        { 2, 1, 1, 0, "    vec4 s0 = texture(s_tex0, v_texcoord2.xy);" },
        { 3, 0, 8, 0, "    vec4 s0 = texture(s_tex0, v_texcoord3.xy / v_texcoord3.w);" },
        { 0xFFFFFFFF, 1, 0, 0x1000,
          "    vec4 s0 = texture(s_tex0, vec2(v_texcoord0.x, 1.0 - v_texcoord0.y) - vec2(0.5, 0.5) / "
          "vec2(textureSize(s_tex0, 0)));" },
        { 5, 0, 0x20, 0x1000,
          "    vec4 s0 = texture(s_tex0, v_texcoord5.xy / v_texcoord5.w - vec2(0.5, 0.5) / "
          "vec2(textureSize(s_tex0, 0)));" },
    };
    for (const auto & c : cases) {
        GlTssInput in;
        in.flip            = c.flip;
        in.proj            = c.proj;
        in.passFlags       = c.passFlags;
        GlTssStates stage0 = { { GlTssColorOp, 2 } };
        if (c.set != 0xFFFFFFFF)
            stage0[GlTssTexCoord] = c.set;
        in.stages        = { stage0 };
        std::string text = GlTssText(in);
        EXPECT_TRUE(GlTssHasLine(text, c.lookup)) << text;
        const u32 set = c.set == 0xFFFFFFFF ? 0 : c.set;
        EXPECT_NE(text.find("in vec4 v_texcoord" + std::to_string(set) + ";\n"), std::string::npos) << text;
    }
}

TEST(GlTss, SetsAreDeclaredOnceInIncreasingOrder) {
    GlTssInput in;
    in.stages        = { { { GlTssColorOp, 2 }, { GlTssTexCoord, 3 } },
                         { { GlTssColorOp, 4 }, { GlTssAlphaOp, 2 }, { GlTssTexCoord, 1 } },
                         { { GlTssColorOp, 4 }, { GlTssAlphaOp, 2 }, { GlTssTexCoord, 3 } } };
    std::string text = GlTssText(in);
    EXPECT_NE(text.find("uniform sampler2D s_tex0;\nuniform sampler2D s_tex1;\nuniform sampler2D s_tex2;\n"
                        "in vec4 v_fog;\nin vec4 v_texcoord1;\nin vec4 v_texcoord3;\nout vec4 fragColor;\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(GlTssHasLine(text, "    vec4 s2 = texture(s_tex2, v_texcoord3.xy);")) << text;
    EXPECT_TRUE(GlTssHasLine(text, "    fragColor = s2;")) << text;
}

TEST(GlTss, SecondStageReadingCurrentReadsTheFirst) {
    GlTssInput in;
    in.stages        = { { { GlTssColorOp, 2 } },
                         { { GlTssColorOp, 4 }, { GlTssAlphaOp, 2 }, { GlTssAlphaArg1, GlTaCurrent } } };
    std::string text = GlTssText(in);
    EXPECT_EQ(GlTssBody(text), "    vec4 s0 = texture(s_tex0, v_texcoord0.xy);\n"
                               "    s0.rgb = (s0.rgb);\n"
                               "    s0.a = (s0.a);\n"
                               "    vec4 s1 = texture(s_tex1, v_texcoord1.xy);\n"
                               "    s1.rgb = (s1.rgb) * (s0.rgb);\n"
                               "    s1.a = (s0.a);\n");
    EXPECT_TRUE(GlTssHasLine(text, "    fragColor = s1;")) << text;
}

TEST(GlTss, ReadingEndsAtTheClosingBlockOrWithTheWords) {
    const GlTssStates a = { { GlTssColorOp, 2 } }, b = { { GlTssColorOp, 7 }, { GlTssAlphaOp, 2 } };
    // A block after the closing one is not a stage.
    std::vector<u32> closed = GlTssWords({ a, b });
    GlTssBlock(&closed, b);
    std::string text = GlShaderGenTssText(0, 0, 0, 0, (u32)closed.size(), closed.data());
    EXPECT_TRUE(GlTssHasLine(text, "    fragColor = s1;")) << text;
    EXPECT_EQ(text.find("s_tex2"), std::string::npos) << text;

    // A disabled colour operation closes as the empty block does.
    std::vector<u32> disabled = GlTssWords({ a, b, { { GlTssColorOp, 1 }, { GlTssAlphaOp, 2 } }, b });
    text                      = GlShaderGenTssText(0, 0, 0, 0, (u32)disabled.size(), disabled.data());
    EXPECT_TRUE(GlTssHasLine(text, "    fragColor = s1;")) << text;

    // Without the closing pair, and cut inside the last sampler block or after the last stage block, every
    // stage read is there.
    std::vector<u32> open = GlTssWords({ a, b, b }, false);
    for (size_t cut : { open.size(), open.size() - 2, open.size() - 4 }) {
        text = GlShaderGenTssText(0, 0, 0, 0, (u32)cut, open.data());
        EXPECT_TRUE(GlTssHasLine(text, "    fragColor = s2;")) << cut << "\n" << text;
        EXPECT_TRUE(GlTssHasLine(text, "    s2.rgb = (s2.rgb) + (s1.rgb);")) << text;
    }
}

//============================================================================
// Operations and arguments
//============================================================================
struct GlTssOpCase {
    u32          op;
    const char * value; // "$" for the line's channel suffix
};

// The second stage with arguments TEXTURE and CURRENT: a1 is s1, a2 is s0.
static const GlTssOpCase s_glTssOps[] = {
    { 2, "(s1$)" },
    { 3, "(s0$)" },
    { 4, "(s1$) * (s0$)" },
    { 5, "2.0 * (s1$) * (s0$)" },
    { 6, "4.0 * (s1$) * (s0$)" },
    { 7, "(s1$) + (s0$)" },
    { 8, "(s1$) + (s0$) - 0.5" },
    { 9, "2.0 * ((s1$) + (s0$) - 0.5)" },
    { 10, "(s1$) - (s0$)" },
    { 11, "(s1$) + (s0$) * (1.0 - s1$)" },
    { 12, "mix((s0$), (s1$), v_output0.a)" },
    { 13, "mix((s0$), (s1$), s1.a)" },
    { 15, "(s1$) + (s0$) * (1.0 - s1.a)" },
    { 16, "mix((s0$), (s1$), s0.a)" },
    { 18, "(s1$) + (s1.a) * (s0$)" },
    // Not written: the stage keeps its texture.
    { 14, "(s1$)" },
    { 17, "(s1$)" },
    { 22, "(s1$)" },
    { 26, "(s1$)" },
};

static GlTssInput GlTssOpInput (u32 op, u32 light) {
    GlTssInput in;
    in.light  = light;
    in.stages = { { { GlTssColorOp, 2 } },
                  { { GlTssColorOp, op },
                    { GlTssColorArg1, GlTaTexture },
                    { GlTssColorArg2, GlTaCurrent },
                    { GlTssAlphaOp, op },
                    { GlTssAlphaArg1, GlTaTexture },
                    { GlTssAlphaArg2, GlTaCurrent } } };
    return in;
}

TEST(GlTss, EveryOperationWritesItsValue) {
    for (const GlTssOpCase & c : s_glTssOps) {
        std::string text = GlTssText(GlTssOpInput(c.op, 1));
        for (const char * suffix : { ".rgb", ".a" }) {
            std::string line = std::string("    s1") + suffix + " = " + GlTssReplace(c.value, "$", suffix) + ";";
            EXPECT_TRUE(GlTssHasLine(text, line)) << "op " << c.op << ": " << line << "\n" << GlTssBody(text);
        }
    }
}

TEST(GlTss, OperationsOnTheFirstStageAndWithoutVertexColour) {
    // The diffuse blend weighs by 1 without a vertex colour.
    std::string text = GlTssText(GlTssOpInput(12, 0));
    EXPECT_TRUE(GlTssHasLine(text, "    s1.rgb = mix((s0.rgb), (s1.rgb), 1.0);")) << text;
    // The current-alpha blend on stage 0 reads stage 0; current there is the vertex colour.
    GlTssInput in;
    in.light  = 1;
    in.stages = { { { GlTssColorOp, 16 }, { GlTssColorArg1, GlTaTexture }, { GlTssColorArg2, GlTaCurrent } } };
    text      = GlTssText(in);
    EXPECT_TRUE(GlTssHasLine(text, "    s0.rgb = mix((v_output0.rgb), (s0.rgb), s0.a);")) << text;
}

TEST(GlTss, DisabledOperationOnTheFirstStageAsserts) {
    GlTssInput in;
    in.stages = { { { GlTssColorOp, 1 } } };
    EXPECT_ASSERTION(GlTssText(in), "op != D3DTOP_DISABLE");
}

struct GlTssArgCase {
    u32          arg;
    u32          stage; // 0 or 1
    u32          light;
    const char * rgb;
    const char * alpha;
};

static const GlTssArgCase s_glTssArgs[] = {
    { GlTaDiffuse, 1, 1, "v_output0.rgb", "v_output0.a" },
    { GlTaDiffuse, 1, 0, "vec4(1.0).rgb", "vec4(1.0).a" },
    { GlTaCurrent, 1, 1, "s0.rgb", "s0.a" },
    { GlTaCurrent, 0, 1, "v_output0.rgb", "v_output0.a" },
    { GlTaCurrent, 0, 0, "vec4(1.0).rgb", "vec4(1.0).a" },
    { GlTaTexture, 1, 0, "s1.rgb", "s1.a" },
    { GlTaTFactor, 1, 0, "gr_fragmentRenderState.textureFactor.rgb", "gr_fragmentRenderState.textureFactor.a" },
    { GlTaConstant, 1, 0, "vec4(1.000000, 1.000000, 1.000000, 1.000000).rgb",
      "vec4(1.000000, 1.000000, 1.000000, 1.000000).a" },
    // Specular, temporary and the unnamed ones read white.
    { 4, 1, 1, "vec4(1.0).rgb", "vec4(1.0).a" },
    { 5, 1, 1, "vec4(1.0).rgb", "vec4(1.0).a" },
    { 7, 1, 1, "vec4(1.0).rgb", "vec4(1.0).a" },
    { GlTaTexture | GlTaComplement, 1, 0, "1.0 - s1.rgb", "1.0 - s1.a" },
    { GlTaTexture | GlTaAlphaReplicate, 1, 0, "s1.aaa", "s1.a" },
    { GlTaDiffuse | GlTaAlphaReplicate, 0, 1, "v_output0.aaa", "v_output0.a" },
    { GlTaTFactor | GlTaComplement | GlTaAlphaReplicate, 1, 0, "1.0 - gr_fragmentRenderState.textureFactor.aaa",
      "1.0 - gr_fragmentRenderState.textureFactor.a" },
    { GlTaCurrent | GlTaComplement, 1, 0, "1.0 - s0.rgb", "1.0 - s0.a" },
};

TEST(GlTss, EveryArgumentReadsItsSource) {
    for (const GlTssArgCase & c : s_glTssArgs) {
        GlTssStates select = {
            { GlTssColorOp, 2 }, { GlTssColorArg1, c.arg }, { GlTssAlphaOp, 2 }, { GlTssAlphaArg1, c.arg }
        };
        GlTssInput in;
        in.light         = c.light;
        in.stages        = c.stage ? std::vector<GlTssStates> { { { GlTssColorOp, 2 } }, select }
                                   : std::vector<GlTssStates> { select };
        std::string text = GlTssText(in);
        std::string s    = "    s" + std::to_string(c.stage);
        EXPECT_TRUE(GlTssHasLine(text, s + ".rgb = (" + c.rgb + ");")) << "arg 0x" << std::hex << c.arg << "\n"
                                                                       << GlTssBody(text);
        EXPECT_TRUE(GlTssHasLine(text, s + ".a = (" + c.alpha + ");")) << "arg 0x" << std::hex << c.arg << "\n"
                                                                       << GlTssBody(text);
    }
}

TEST(GlTss, CurrentAfterABumpStageReadsTheStageBeforeIt) {
    const GlTssStates bump           = { { GlTssColorOp, 22 }, { GlTssAlphaOp, 22 } };
    const GlTssStates colourBumpOnly = { { GlTssColorOp, 22 }, { GlTssAlphaOp, 2 } };
    const GlTssStates readCurrent    = { { GlTssColorOp, 3 }, { GlTssAlphaOp, 3 } }; // arg 2 is CURRENT
    const struct {
        std::vector<GlTssStates> stages;
        const char *             rgb;
        const char *             alpha;
    } cases[] = {
        // Stage 2 after a bump stage 1 reads stage 0.
        { { { { GlTssColorOp, 2 } }, bump, readCurrent }, "    s2.rgb = (s0.rgb);", "    s2.a = (s0.a);" },
        // Per channel: only the colour of stage 1 is a bump.
        { { { { GlTssColorOp, 2 } }, colourBumpOnly, readCurrent }, "    s2.rgb = (s0.rgb);", "    s2.a = (s1.a);" },
        // Stage 1 has nothing two back: it reads stage 0, bump or not.
        { { bump, readCurrent }, "    s1.rgb = (s0.rgb);", "    s1.a = (s0.a);" },
    };
    for (const auto & c : cases) {
        GlTssInput in;
        in.stages        = c.stages;
        std::string text = GlTssText(in);
        EXPECT_TRUE(GlTssHasLine(text, c.rgb)) << GlTssBody(text);
        EXPECT_TRUE(GlTssHasLine(text, c.alpha)) << GlTssBody(text);
    }
}

//============================================================================
// The texts compile: on the stand-in here, in the validator after the run
//============================================================================
class GlTssCompile : public GlTestCurrentContext {
protected:
};

// A spread of stage programs: every operation and argument row on both channels, with and without the
// vertex colour, flipped, projected and half-texel coordinates, and up to the most stages a pass has.
static std::vector<GlTssInput> GlTssSpread () {
    std::vector<GlTssInput> spread;
    for (const GlTssOpCase & c : s_glTssOps)
        for (u32 light : { 0u, 1u })
            spread.push_back(GlTssOpInput(c.op, light));
    for (const GlTssArgCase & c : s_glTssArgs) {
        GlTssInput in;
        in.light  = c.light;
        in.stages = {
            { { GlTssColorOp, 4 }, { GlTssColorArg2, c.arg }, { GlTssAlphaOp, 4 }, { GlTssAlphaArg2, c.arg } },
            { { GlTssColorOp, 18 }, { GlTssColorArg1, c.arg }, { GlTssAlphaOp, 11 }, { GlTssAlphaArg1, c.arg } }
        };
        spread.push_back(in);
    }
    for (u32 flip : { 0u, 0x5u })
        for (u32 proj : { 0u, 0x6u })
            for (u32 passFlags : { 0u, 0x1000u }) {
                GlTssInput in;
                in.flip      = flip;
                in.proj      = proj;
                in.passFlags = passFlags;
                in.light     = 1;
                in.stages    = { { { GlTssColorOp, 4 }, { GlTssColorArg2, GlTaDiffuse } },
                                 { { GlTssColorOp, 13 }, { GlTssAlphaOp, 7 }, { GlTssTexCoord, 2 } },
                                 { { GlTssColorOp, 9 }, { GlTssAlphaOp, 4 }, { GlTssTexCoord, 1 } } };
                spread.push_back(in);
            }
    GlTssInput seven;
    seven.light = 1;
    for (u32 i = 0; i < 7; ++i)
        seven.stages.push_back(
            { { GlTssColorOp, i ? 4 + i : 4 }, { GlTssAlphaOp, i ? 7 : 2 }, { GlTssTexCoord, 7 - i } });
    spread.push_back(seven);
    GlTssInput bump;
    bump.stages = { { { GlTssColorOp, 22 }, { GlTssAlphaOp, 22 } },
                    { { GlTssColorOp, 2 }, { GlTssAlphaOp, 2 } },
                    { { GlTssColorOp, 4 }, { GlTssAlphaOp, 4 } } };
    spread.push_back(bump);
    return spread;
}

TEST_F(GlTssCompile, SpreadOfStageProgramsCompilesAndIsWrittenForTheValidator) {
    const std::string out = TestCurrentFolderA() + "\\glsl";
    CreateDirectoryA(out.c_str(), nullptr);

    const std::vector<GlTssInput> spread = GlTssSpread();
    unsigned                      index  = 0;
    for (const GlTssInput & in : spread) {
        std::vector<u32>  words = GlTssWords(in.stages);
        const std::string text =
            GlShaderGenTssText(in.flip, in.proj, in.light, in.passFlags, (u32)words.size(), words.data());
        EXPECT_EQ(text.find("#error"), std::string::npos) << text;
        char leaf[32];
        snprintf(leaf, sizeof(leaf), "\\tss%03u.frag", index++);
        const std::string name = out + leaf;
        FILE * file = fopen(name.c_str(), "wb");
        ASSERT_NE(file, nullptr) << name;
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);

        const GLuint shader =
            GlShaderGenTssBuild(in.flip, in.proj, in.light, in.passFlags, (u32)words.size(), words.data());
        EXPECT_NE(shader, 0u) << text;
        glDeleteShader(shader);
    }
    // Every text is where the validator looks, whatever the path to it.
    unsigned         written = 0;
    WIN32_FIND_DATAA found;
    HANDLE           find = FindFirstFileA((out + "\\tss*.frag").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do
            ++written;
        while (FindNextFileA(find, &found));
        FindClose(find);
    }
    EXPECT_EQ(written, (unsigned)spread.size()) << out;
}

TEST_F(GlTssCompile, RefusedTextAnswersZeroWithTheShaderDeleted) {
    const std::vector<u32> words = GlTssWords({ { { GlTssColorOp, 4 } } });
    GlTestStandInSet(GL_STANDIN_RECORD | GL_STANDIN_FAIL_COMPILE);
    EXPECT_EQ(GlShaderGenTssBuild(0, 0, 0, 0, (u32)words.size(), words.data()), 0u);
    const std::vector<std::string> lines = GlTestStandInTake();
    std::string                    created, deleted;
    for (const std::string & line : lines) {
        if (line.rfind("glCreateShader(", 0) == 0)
            created = line;
        if (line.rfind("glDeleteShader(", 0) == 0)
            deleted = line.substr(15, line.size() - 16);
    }
    EXPECT_EQ(created, "glCreateShader(0x8b30)");
    EXPECT_FALSE(deleted.empty());
}

} // namespace GlTssTestNs
