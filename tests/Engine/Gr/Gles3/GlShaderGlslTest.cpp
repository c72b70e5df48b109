// GlShaderGlslTest: bytecode to GLSL ES text: the fixed texts, small programs text for text, refused bytecode, and every generated vertex shader written out for the validator.
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrFvf.h"
#include "GlTestShaderTexts.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

namespace GlslXlatTest {

using namespace GlTestShaderTexts;

static std::string GlslXlatText (const GlslXlatProgram & p) {
    std::string text;
    EXPECT_TRUE(GlslXlatRun(p, &text));
    return text;
}

static bool GlslHas (const std::string & text, const std::string & part) {
    return text.find(part) != std::string::npos;
}

// vs_1_1: dcl_position v0; m4x4 oPos, v0, c0 with c0-c3 named grWorldViewProj.
static GlslXlatProgram GlslXlatTransformOnly () {
    GlslXlatProgram p;
    p.tokens = { kVs11, 31, Dcl(0), Dst(T_INPUT, 0), 20, Dst(T_RAST, 0), Src(T_INPUT, 0), Src(T_CONST, 0), kEnd };
    p.names  = { "grWorldViewProj" };
    p.ranges = { 0 | 4u << 16 };
    return p;
}

//============================================================================
// Fixed texts
//============================================================================
TEST(GlslXlat, RenderStateBlockAndEpilogueAreTheFixedTexts) {
    EXPECT_STREQ(GlShaderGlslRenderStateBlock(),
                 "layout (std140) uniform GlFragmentRenderState {\n    vec4  textureFactor;\n    vec4  fogColor;\n"
                 "    vec4  samplerBiases[2];\n    vec4  bumpEnvMat[8];\n    vec4  discardSettings;\n"
                 "} gr_fragmentRenderState;\nuniform highp sampler2DShadow s_fragmentDepth;\n");
    EXPECT_STREQ(GlShaderGlslFragmentEpilogue(),
                 "    // Handle alpha testing\n    if (gr_fragmentRenderState.discardSettings.x != 0.0) {\n"
                 "       if (gr_fragmentRenderState.discardSettings.x * fragColor.a < "
                 "gr_fragmentRenderState.discardSettings.y) {\n            discard;\n"
                 "       }\n    }\n    // Handle fragment depth testing\n"
                 "    if (gr_fragmentRenderState.discardSettings.z != 0.0) {\n"
                 "        vec2 depthUV = gl_FragCoord.xy / vec2(textureSize(s_fragmentDepth, 0));"
                 "        float fragmentCompare = texture(s_fragmentDepth, vec3(depthUV, gl_FragCoord.z));\n"
                 "        if (fragmentCompare == 0.0) {\n            discard;\n        }\n    }\n"
                 "    // Handle fog shading\n    if (gr_fragmentRenderState.fogColor.r >= 0.0) {\n"
                 "       fragColor.rgb = mix(gr_fragmentRenderState.fogColor.rgb, fragColor.rgb, "
                 "clamp(v_fog.x, 0.0, 1.0));\n    }\n");
}

//============================================================================
// Small programs
//============================================================================
TEST(GlslXlat, TransformOnlyVertexShaderWholeText) {
    const std::string expected =
        "#version 300 es // vertex shader\nprecision highp float;\n"
        "uniform vec4 grWorldViewProj[4];\n\n"
        "layout(location = 0) in vec3 a_position;\nout vec4 v_fog;\n\n"
        "void main () {\n\n"
        "    gl_Position.xyzw = ((vec4(a_position, 1.0).xyzw) * mat4(\n"
        "    vec4(grWorldViewProj[0 + 0].xyzw),\n    vec4(grWorldViewProj[0 + 1].xyzw),\n"
        "    vec4(grWorldViewProj[0 + 2].xyzw),\n    vec4(grWorldViewProj[0 + 3].xyzw)\n)).xyzw;\n"
        "    v_fog = vec4(0.0);\n"
        "}\n";
    EXPECT_EQ(GlslXlatText(GlslXlatTransformOnly()), expected);
}

// Direct3D clamps a vertex shader's colour outputs to 0..1 before they are
// interpolated; GL does not, so a lit colour past 1 would brighten the
// texture it modulates. The clamp comes after the last write, whatever the
// order of the writes.
TEST(GlslXlat, ColourOutputsAreClampedAfterTheirLastWrite) {
    GlslXlatProgram p = GlslXlatTransformOnly();
    // mov oD1, c5; mov oD0.xyz, c4; mov oD0.w, c6.
    p.tokens.insert(p.tokens.end() - 1, { 1, Dst(T_ATTR, 1), Src(T_CONST, 5), 1, Dst(T_ATTR, 0, 0x7), Src(T_CONST, 4),
                                          1, Dst(T_ATTR, 0, 0x8), Src(T_CONST, 6) });
    std::string text      = GlslXlatText(p);
    size_t      lastWrite = text.find("v_output0.w = ");
    size_t      clamp0    = text.find("    v_output0 = clamp(v_output0, 0.0, 1.0);\n");
    size_t      clamp1    = text.find("    v_output1 = clamp(v_output1, 0.0, 1.0);\n");
    ASSERT_NE(lastWrite, std::string::npos) << text;
    ASSERT_NE(clamp0, std::string::npos) << text;
    ASSERT_NE(clamp1, std::string::npos) << text;
    EXPECT_GT(clamp0, lastWrite) << text;
    EXPECT_GT(clamp1, lastWrite) << text;
    EXPECT_LT(clamp1, text.rfind("}")) << text;

    // A shader without colour outputs clamps nothing.
    EXPECT_FALSE(GlslHas(GlslXlatText(GlslXlatTransformOnly()), "clamp"));
}

TEST(GlslXlat, DefinedLiteralIsALocalNotAUniform) {
    GlslXlatProgram p   = GlslXlatTransformOnly();
    const float     one = 1.0f, half = 0.5f;
    u32             bits[2];
    memcpy(&bits[0], &one, 4);
    memcpy(&bits[1], &half, 4);
    p.tokens.insert(p.tokens.begin() + 1, { 81, Dst(T_CONST, 12), bits[0], bits[1], 0, bits[0] });
    p.tokens.insert(p.tokens.end() - 1, { 1, Dst(T_ATTR, 0), Src(T_CONST, 12) });
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "void main () {\n\n    vec4 c_0012 = vec4(1.000000, 0.500000, 0.000000, 1.000000);\n"))
        << text;
    EXPECT_TRUE(GlslHas(text, "    v_output0.xyzw = (c_0012.xyzw).xyzw;\n")) << text;
    EXPECT_FALSE(GlslHas(text, "uniform vec4 c_0012")) << text;
}

TEST(GlslXlat, PixelShaderMovesItsInputToTheColour) {
    GlslXlatProgram p;
    p.tokens                   = { kPs11, 1, Dst(T_TEMP, 0), Src(T_INPUT, 0), kEnd };
    std::string       text     = GlslXlatText(p);
    const std::string expected = std::string("#version 300 es // fragment shader\nprecision highp float;\n") +
                                 GlShaderGlslRenderStateBlock() +
                                 "in vec4 v_output0;\nin vec4 v_fog;\n\nout vec4 fragColor;\nvoid main () {\n\n"
                                 "    fragColor.xyzw = (v_output0.xyzw).xyzw;\n" +
                                 GlShaderGlslFragmentEpilogue() + "}\n";
    EXPECT_EQ(text, expected);
}

TEST(GlslXlat, ShiftScalesAndIsNotClamped) {
    // add_x2_sat r0, v0, v1
    GlslXlatProgram p;
    p.tokens         = { kPs11, 2, Dst(T_TEMP, 0, 0xF, 1, 1), Src(T_INPUT, 0), Src(T_INPUT, 1), kEnd };
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "    fragColor.xyzw = ((v_output0.xyzw) + (v_output1.xyzw)).xyzw;\n"
                              "    fragColor.xyzw = fragColor.xyzw * 2.0;\n"))
        << text;
    EXPECT_FALSE(GlslHas(text, "clamp((")) << text;
}

struct GlslShiftCase {
    u32          shift;
    const char * line;
};

TEST(GlslXlat, EveryShiftHasItsScale) {
    const GlslShiftCase cases[] = {
        { 1, "r1.xyzw = r1.xyzw * 2.0;" },      { 2, "r1.xyzw = r1.xyzw * 4.0;" },
        { 3, "r1.xyzw = r1.xyzw * 8.0;" },      { 4, "r1.xyzw = r1.xyzw * 16.0;" },
        { 5, "r1.xyzw = r1.xyzw * 32.0;" },     { 11, "r1.xyzw = r1.xyzw * 1.0/32.0;" },
        { 15, "r1.xyzw = r1.xyzw * 1.0/2.0;" }, { 7, "#error wtf?" },
    };
    for (const GlslShiftCase & c : cases) {
        GlslXlatProgram p;
        p.tokens = { kPs11, 1, Dst(T_TEMP, 1, 0xF, 0, c.shift), Src(T_INPUT, 0), kEnd };
        EXPECT_TRUE(GlslHas(GlslXlatText(p), c.line)) << "shift " << c.shift;
    }
}

TEST(GlslXlat, SaturateClampsTheValue) {
    GlslXlatProgram p;
    p.tokens = { kPs11, 1, Dst(T_TEMP, 0, 0xF, 1), Src(T_INPUT, 0), kEnd };
    EXPECT_TRUE(GlslHas(GlslXlatText(p), "    fragColor.xyzw = clamp((v_output0.xyzw).xyzw, 0.0, 1.0);\n"));
}

TEST(GlslXlat, StagesAgreeOnVaryingNames) {
    // Vertex: writes oD0, oT1 and oFog. Pixel: tex t1; mul r0, v0, t1.
    GlslXlatProgram vs;
    vs.tokens = { kVs11,
                  31,
                  Dcl(0),
                  Dst(T_INPUT, 0),
                  1,
                  Dst(T_ATTR, 0),
                  Src(T_INPUT, 0),
                  1,
                  Dst(T_TEXOUT, 1),
                  Src(T_INPUT, 0),
                  1,
                  Dst(T_RAST, 1, 1),
                  Src(T_INPUT, 0, "xxxx"),
                  1,
                  Dst(T_RAST, 0),
                  Src(T_INPUT, 0),
                  kEnd };
    GlslXlatProgram ps;
    ps.tokens      = { kPs11, 66, Dst(T_ADDR, 1), 5, Dst(T_TEMP, 0), Src(T_INPUT, 0), Src(T_ADDR, 1), kEnd };
    std::string vt = GlslXlatText(vs), pt = GlslXlatText(ps);
    for (const char * name : { "v_output0;", "v_texcoord1;", "v_fog;" }) {
        EXPECT_TRUE(GlslHas(vt, std::string("out vec4 ") + name)) << vt;
        EXPECT_TRUE(GlslHas(pt, std::string("in vec4 ") + name)) << pt;
    }
    // The vertex shader wrote the fog itself: no zero at the end.
    EXPECT_TRUE(GlslHas(vt, "    v_fog.x = (vec4(a_position, 1.0).xxxx).x;\n")) << vt;
    EXPECT_FALSE(GlslHas(vt, "v_fog = vec4(0.0);")) << vt;
    // The sampled colour lives in s1, which the later read uses.
    EXPECT_TRUE(GlslHas(pt, "uniform sampler2D s_tex1;\n")) << pt;
    EXPECT_TRUE(GlslHas(pt, "    s1.xyzw = (texture(s_tex1, v_texcoord1.xy)).xyzw;\n")) << pt;
    EXPECT_TRUE(GlslHas(pt, "    fragColor.xyzw = ((v_output0.xyzw) * (s1.xyzw)).xyzw;\n")) << pt;
}

TEST(GlslXlat, ProjectedAndFlippedLookups) {
    GlslXlatProgram p;
    p.tokens         = { kPs11, 66, Dst(T_ADDR, 0), 66, Dst(T_ADDR, 2), kEnd };
    p.projMask       = 1;
    p.flipMask       = 4;
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "s0.xyzw = (texture(s_tex0, v_texcoord0.xy / v_texcoord0.w)).xyzw;")) << text;
    EXPECT_TRUE(GlslHas(text, "s2.xyzw = (texture(s_tex2, vec2((v_texcoord2.xy).x, 1.0 - (v_texcoord2.xy).y) + "
                              "(vec2(-0.5, 0.5) / vec2(textureSize(s_tex2, 0))))).xyzw;"))
        << text;
}

TEST(GlslXlat, Ps20LookupCutsTheCoordinateByTheSamplerKind) {
    // dcl t0; dcl_2d s0; dcl_cube s1; texld r0, t0, s0; texldp r1, t0, s0; texldb r2, t0, s1 (bias); mov oC0, r0
    GlslXlatProgram p;
    p.tokens         = { kPs20,
                         0x02000000 | 31,
                         0x80000000,
                         Dst(T_ADDR, 0),
                         0x02000000 | 31,
                         0x80000000 | 2u << 27,
                         Dst(T_SAMPLER, 0),
                         0x02000000 | 31,
                         0x80000000 | 3u << 27,
                         Dst(T_SAMPLER, 5),
                         0x03000000 | 66,
                         Dst(T_TEMP, 0),
                         Src(T_ADDR, 0),
                         Src(T_SAMPLER, 0),
                         0x03010000 | 66,
                         Dst(T_TEMP, 1),
                         Src(T_ADDR, 0),
                         Src(T_SAMPLER, 0),
                         0x03020000 | 66,
                         Dst(T_TEMP, 2),
                         Src(T_ADDR, 0),
                         Src(T_SAMPLER, 5),
                         0x02000000 | 1,
                         Dst(T_COLOROUT, 0),
                         Src(T_TEMP, 0),
                         kEnd };
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "uniform sampler2D s_tex0;\nuniform samplerCube s_tex5;\n\n")) << text;
    EXPECT_TRUE(GlslHas(text, "in vec4 v_texcoord0;\n")) << text;
    EXPECT_TRUE(GlslHas(text, "r0.xyzw = (texture(s_tex0, v_texcoord0.xy)).xyzw;")) << text;
    EXPECT_TRUE(GlslHas(text, "r1.xyzw = (texture(s_tex0, v_texcoord0.xy / v_texcoord0.xyzw.w)).xyzw;")) << text;
    EXPECT_TRUE(GlslHas(text, "r2.xyzw = (texture(s_tex5, v_texcoord0.xyz, "
                              "gr_fragmentRenderState.samplerBiases[1].y)).xyzw;"))
        << text;
    EXPECT_TRUE(GlslHas(text, "    fragColor.xyzw = (r0.xyzw).xyzw;\n")) << text;
    EXPECT_TRUE(GlslHas(text, "    vec4 r0 = vec4(0.0);\n")) << text;
}

struct GlslTemplateCase {
    const char *     name;
    std::vector<u32> body; // vs_1_1 instructions after dcl_position v0
    const char *     line;
};

TEST(GlslXlat, InstructionTemplates) {
    const u32              v0 = Src(T_INPUT, 0), r1 = Src(T_TEMP, 1), r2 = Src(T_TEMP, 2);
    const u32              d1      = Dst(T_TEMP, 1);
    const GlslTemplateCase cases[] = {
        { "mad", { 4, d1, r1, r2, r1 }, "r1.xyzw = ((r1.xyzw) * (r2.xyzw) + (r1.xyzw)).xyzw;" },
        { "sub", { 3, d1, r1, r2 }, "r1.xyzw = ((r1.xyzw) - (r2.xyzw)).xyzw;" },
        { "rcp scalar", { 6, Dst(T_TEMP, 1, 8), Src(T_TEMP, 2, "wwww") }, "r1.w = (1.0/(r2.wwww)).x;" },
        { "rcp mixed", { 6, Dst(T_TEMP, 1, 2), Src(T_TEMP, 2, "xyzw") }, "r1.y = (1.0/(r2.xyzw)).y;" },
        { "rsq", { 7, d1, r2 }, "r1.xyzw = (inversesqrt(r2.xyzw)).xyzw;" },
        { "dp3", { 8, Dst(T_TEMP, 1, 1), r1, Src(T_TEMP, 2, "xyzw", 1) }, "r1.x = (vec4(dot(r1.xyz, -r2.xyz))).x;" },
        { "dp4", { 9, d1, r1, r2 }, "r1.xyzw = (vec4(dot(r1.xyzw, r2.xyzw))).xyzw;" },
        { "min", { 10, d1, r1, r2 }, "r1.xyzw = (min(r1.xyzw, r2.xyzw)).xyzw;" },
        { "slt", { 12, d1, r1, r2 }, "r1.xyzw = (vec4(lessThan(r1.xyzw, r2.xyzw))).xyzw;" },
        { "sge", { 13, d1, r1, r2 }, "r1.xyzw = (vec4(greaterThanEqual(r1.xyzw, r2.xyzw))).xyzw;" },
        { "exp", { 14, d1, r2 }, "r1.xyzw = (exp2(r2.xyzw)).xyzw;" },
        { "log", { 15, d1, r2 }, "r1.xyzw = (log2(abs(r2.xyzw))).xyzw;" },
        { "lrp", { 18, d1, r1, r2, v0 }, "r1.xyzw = (mix(vec4(a_position, 1.0).xyzw, r2.xyzw, r1.xyzw)).xyzw;" },
        { "frc", { 19, d1, r2 }, "r1.xyzw = (fract(r2.xyzw)).xyzw;" },
        { "m3x3",
          { 23, Dst(T_TEMP, 1, 7), r2, Src(T_CONST, 0) },
          "r1.xyz = ((r2.xyz) * mat3(\n    vec3(grWorld[0 + 0].xyz),\n    vec3(grWorld[0 + 1].xyz),\n"
          "    vec3(grWorld[0 + 2].xyz)\n)).xyz;" },
        { "m4x3",
          { 21, Dst(T_TEMP, 1, 7), r2, Src(T_CONST, 0) },
          "r1.xyz = ((r2.xyzw) * mat3x4(\n    vec4(grWorld[0 + 0].xyzw),\n    vec4(grWorld[0 + 1].xyzw),\n"
          "    vec4(grWorld[0 + 2].xyzw)\n)).xyz;" },
        { "negate", { 1, d1, Src(T_TEMP, 2, "xyzw", 1) }, "r1.xyzw = (-r2.xyzw).xyzw;" },
        { "bias", { 1, d1, Src(T_TEMP, 2, "xyzw", 2) }, "r1.xyzw = ((r2 - 0.5).xyzw).xyzw;" },
        { "sign", { 1, d1, Src(T_TEMP, 2, "xyzw", 4) }, "r1.xyzw = (((r2 - 0.5) * 2.0).xyzw).xyzw;" },
        { "complement", { 1, d1, Src(T_TEMP, 2, "xyzw", 6) }, "r1.xyzw = (1.0 - r2.xyzw).xyzw;" },
        { "x2", { 1, d1, Src(T_TEMP, 2, "xyzw", 7) }, "r1.xyzw = (2.0 * r2.xyzw).xyzw;" },
        { "relative", { 1, d1, Src(T_CONST, 5, "xyzw") | 0x2000 }, "r1.xyzw = (grBones[int(a0.x) + 1].xyzw).xyzw;" },
        { "address", { 1, Dst(T_ADDR, 0, 1), Src(T_TEMP, 2, "xxxx") }, "a0.x = (r2.xxxx).x;" },
        { "point size", { 1, Dst(T_RAST, 2, 1), Src(T_TEMP, 2, "wwww") }, "gl_PointSize = (r2.wwww).x;" },
        { "lit", { 16, d1, r2 }, "#error Not implemented GLSL function lit." },
        { "unknown", { 30, r1 }, "#error unknown opcode 0x0000001e" },
    };
    for (const GlslTemplateCase & c : cases) {
        GlslXlatProgram p;
        p.tokens = { kVs11, 31, Dcl(0), Dst(T_INPUT, 0), 4, Dst(T_TEMP, 2), v0, v0, v0 };
        p.tokens.insert(p.tokens.end(), c.body.begin(), c.body.end());
        p.tokens.push_back(kEnd);
        p.names          = { "grWorld", "grBones" };
        p.ranges         = { 0 | 3u << 16, 4 | 6u << 16 };
        std::string text = GlslXlatText(p);
        EXPECT_TRUE(GlslHas(text, std::string("    ") + c.line + "\n")) << c.name << "\n" << text;
    }
}

TEST(GlslXlat, UnimplementedRowsAreSkippedAndTheRestTranslates) {
    // lit r1, r2 then mov oD0, r1: the mov still comes out after the error line.
    GlslXlatProgram p;
    p.tokens         = { kVs11, 16, Dst(T_TEMP, 1), Src(T_TEMP, 2), 1, Dst(T_ATTR, 0), Src(T_TEMP, 1), kEnd };
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "#error Not implemented GLSL function lit.\n    v_output0.xyzw = (r1.xyzw).xyzw;\n"))
        << text;
}

struct GlslUnwrittenCase {
    const char *     name;
    std::vector<u32> tokens;
    const char *     local; // the declaration a later read needs
    const char *     read;  // the later read, translated past the error line
};

// What the translator cannot express still declares its destination, so that
// the error line stays the text's one fault when a later instruction reads it.
TEST(GlslXlat, UnwrittenDestinationsAreStillDeclared) {
    const GlslUnwrittenCase cases[] = {
        { "lit",
          { kVs11, 16, Dst(T_TEMP, 3), Src(T_TEMP, 2), 1, Dst(T_ATTR, 0), Src(T_TEMP, 3), kEnd },
          "    vec4 r3 = vec4(0.0);\n",
          "    v_output0.xyzw = (r3.xyzw).xyzw;\n" },
        // Two sources passed over before the next instruction.
        { "dst",
          { kVs11, 17, Dst(T_TEMP, 3), Src(T_TEMP, 1), Src(T_TEMP, 2), 1, Dst(T_ATTR, 0), Src(T_TEMP, 3), kEnd },
          "    vec4 r3 = vec4(0.0);\n",
          "    v_output0.xyzw = (r3.xyzw).xyzw;\n" },
        // vs_2_0: (p0) mov r4, r1; mov oD0, r4.
        { "predicated",
          { 0xFFFE0200, 0x13000001, Dst(T_TEMP, 4), Src(19, 0, "xxxx"), Src(T_TEMP, 1), 0x02000001, Dst(T_ATTR, 0),
            Src(T_TEMP, 4), kEnd },
          "    vec4 r4 = vec4(0.0);\n",
          "    v_output0.xyzw = (r4.xyzw).xyzw;\n" },
        // ps_2_0: texldd r5, t0, s0, t1, t2; mov oC0, r5.
        { "texldd",
          { kPs20, 0x05000000 | 93, Dst(T_TEMP, 5), Src(T_ADDR, 0), Src(T_SAMPLER, 0), Src(T_ADDR, 1), Src(T_ADDR, 2),
            0x02000001, Dst(T_COLOROUT, 0), Src(T_TEMP, 5), kEnd },
          "    vec4 r5 = vec4(0.0);\n",
          "    fragColor.xyzw = (r5.xyzw).xyzw;\n" },
    };
    for (const GlslUnwrittenCase & c : cases) {
        GlslXlatProgram p;
        p.tokens         = c.tokens;
        std::string text = GlslXlatText(p);
        EXPECT_TRUE(GlslHas(text, "#error")) << c.name << "\n" << text;
        EXPECT_TRUE(GlslHas(text, c.local)) << c.name << "\n" << text;
        EXPECT_TRUE(GlslHas(text, c.read)) << c.name << "\n" << text;
    }
}

TEST(GlslXlat, UnknownOpcodeResynchronisesByLength) {
    // ps_2_0: a label (no row) of length 1, then mov oC0, v0.
    GlslXlatProgram p;
    p.tokens = { kPs20, 0x01000000 | 30, Reg(18, 0), 0x02000000 | 1, Dst(T_COLOROUT, 0), Src(T_INPUT, 0), kEnd };
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "    #error unknown opcode 0x0100001e\n    fragColor.xyzw = (v_output0.xyzw).xyzw;\n"))
        << text;
}

TEST(GlslXlat, PredicatedInstructionIsAnErrorLine) {
    // vs_2_0: (p0) mov r0, r1 (predicate token after the destination), then mov oD0, r1.
    GlslXlatProgram p;
    p.tokens         = { 0xFFFE0200,         0x13000001,     Dst(T_TEMP, 0),
                         Src(19, 0, "xxxx"), Src(T_TEMP, 1), 0x02000001,
                         Dst(T_ATTR, 0),     Src(T_TEMP, 1), kEnd };
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "    #error predicated mov\n    v_output0.xyzw = (r1.xyzw).xyzw;\n")) << text;
}

TEST(GlslXlat, Vs30OutputsAreNamedByUsageAndInputsByFormat) {
    // dcl_position v0; dcl_texcoord1 v1; dcl_color v2; dcl_position o0; dcl_texcoord1 o1
    // mov o0, v0; mov o1, v1; mov o1.z, v2
    GlslXlatProgram p;
    p.fvf            = GR_FVF_POSITION | GR_FVF_DIFFUSE | (GR_FVF_TEXCOORD0 << 1) | GR_FVF_TEXCOORD0;
    p.tokens         = { kVs30,
                         0x02000000 | 31,
                         Dcl(0),
                         Dst(T_INPUT, 0),
                         0x02000000 | 31,
                         Dcl(5, 1),
                         Dst(T_INPUT, 1),
                         0x02000000 | 31,
                         Dcl(10),
                         Dst(T_INPUT, 2),
                         0x02000000 | 31,
                         Dcl(0),
                         Dst(T_TEXOUT, 0),
                         0x02000000 | 31,
                         Dcl(5, 1),
                         Dst(T_TEXOUT, 1),
                         0x02000000 | 1,
                         Dst(T_TEXOUT, 0),
                         Src(T_INPUT, 0),
                         0x02000000 | 1,
                         Dst(T_TEXOUT, 1),
                         Src(T_INPUT, 1),
                         0x02000000 | 1,
                         Dst(T_TEXOUT, 1, 4),
                         Src(T_INPUT, 2),
                         kEnd };
    std::string text = GlslXlatText(p);
    // Locations count the format's components below each one's bit.
    EXPECT_TRUE(GlslHas(text, "layout(location = 0) in vec3 a_position;\n"
                              "layout(location = 3) in vec4 a_texcoord1;\n"
                              "layout(location = 1) in vec4 a_color;\n"
                              "out vec4 v_texcoord1;\n"))
        << text;
    EXPECT_TRUE(GlslHas(text, "    gl_Position.xyzw = (vec4(a_position, 1.0).xyzw).xyzw;\n")) << text;
    EXPECT_TRUE(GlslHas(text, "    v_texcoord1.z = (a_color.zyxw.xyzw).z;\n")) << text;
}

TEST(GlslXlat, TangentFrameTakesThreeLocations) {
    // Position, tangent frame, one coordinate set (0x141): frame at 1-3, coordinates at 4.
    GlslXlatProgram p;
    p.fvf            = GR_FVF_POSITION | GR_FVF_TANGENT_FRAME | GR_FVF_TEXCOORD0;
    p.tokens         = { kVs11,           31,  Dcl(0), Dst(T_INPUT, 0), 31, Dcl(3), Dst(T_INPUT, 1), 31, Dcl(6),
                         Dst(T_INPUT, 2), 31,  Dcl(7), Dst(T_INPUT, 3), 31, Dcl(5), Dst(T_INPUT, 4), 1,  Dst(T_TEMP, 0),
                         Src(T_INPUT, 3), kEnd };
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "layout(location = 1) in vec4 a_normal;\nlayout(location = 2) in vec4 a_tangent;\n"
                              "layout(location = 3) in vec4 a_binormal;\nlayout(location = 4) in vec4 a_texcoord0;\n"))
        << text;
    EXPECT_TRUE(GlslHas(text, "r0.xyzw = (a_binormal.zyxw.xyzw).xyzw;")) << text;
}

TEST(GlslXlat, ControlFlow) {
    // vs_2_0: ifc_gt r0.x, r1.x; mov r2, r0; else; mov r2, r1; endif; rep i0; add r2, r2, r0; endrep
    const u32       len2 = 0x02000000, len1 = 0x01000000;
    GlslXlatProgram p;
    p.tokens         = { 0xFFFE0200,
                         0x01000000 | 1u << 16 | 41,
                         Src(T_TEMP, 0, "xxxx"),
                         Src(T_TEMP, 1, "xxxx"),
                         len2 | 1,
                         Dst(T_TEMP, 2),
                         Src(T_TEMP, 0),
                         42,
                         len2 | 1,
                         Dst(T_TEMP, 2),
                         Src(T_TEMP, 1),
                         43,
                         len1 | 38,
                         Src(7, 0),
                         0x03000000 | 2,
                         Dst(T_TEMP, 2),
                         Src(T_TEMP, 2),
                         Src(T_TEMP, 0),
                         39,
                         kEnd };
    p.tokens[1]      = 0x02000000 | 1u << 16 | 41;
    std::string text = GlslXlatText(p);
    EXPECT_TRUE(GlslHas(text, "\n    if (all(greaterThan(r0.xxx, r1.xxx))) {\n        r2.xyzw = (r0.xyzw).xyzw;\n"
                              "    }\n    else {\n        r2.xyzw = (r1.xyzw).xyzw;\n    }\n"))
        << text;
    EXPECT_TRUE(GlslHas(text, "    for (float i = i0.x; i > 0.0; i -= 1.0)\n    {\n"
                              "        r2.xyzw = ((r2.xyzw) + (r0.xyzw)).xyzw;\n    }\n\n"))
        << text;
}

//============================================================================
// Refused input: an Error line and no text, never a stop
//============================================================================
TEST(GlslXlat, ConstantNamesMustBeIdentifiers) {
    const char * bad[] = {
        "", "gl_Position", "9lives", "a b", "x;}void f(){", "name[2]", "abc-d", "abcdefghijklmnopqrstuvwxyz0123456"
    };
    for (const char * name : bad) {
        EXPECT_FALSE(GlShaderGlslNameIsSafe(name)) << name;
        GlslXlatProgram p = GlslXlatTransformOnly();
        p.names           = { name };
        std::string text;
        EXPECT_FALSE(GlslXlatRun(p, &text)) << name;
        EXPECT_EQ(text, "");
    }
    for (const char * name : { "grWorldViewProj", "_x", "abcdefghijklmnopqrstuvwxyz012345", "Gl_x", "a1_b2" })
        EXPECT_TRUE(GlShaderGlslNameIsSafe(name)) << name;
}

struct GlslBadCase {
    const char *     name;
    std::vector<u32> tokens;
};

TEST(GlslXlat, BytecodeNoShaderCanHoldIsRefused) {
    const GlslBadCase cases[] = {
        { "shader model 4", { 0xFFFE0400, kEnd } },
        { "not a version", { 0x12345678, kEnd } },
        { "input usage", { kVs11, 31, Dcl(14), Dst(T_INPUT, 0), kEnd } },
        { "sampler kind", { kPs20, 0x02000000 | 31, 0x80000000 | 5u << 27, Dst(T_SAMPLER, 0), kEnd } },
        { "comparison", { 0xFFFE0200, 0x02000000 | 7u << 16 | 41, Src(T_TEMP, 0), Src(T_TEMP, 1), kEnd } },
        { "source modifier", { kVs11, 1, Dst(T_TEMP, 0), Src(T_TEMP, 1, "xyzw", 14), kEnd } },
        { "no end token", { kVs11, 1, Dst(T_TEMP, 0), Src(T_TEMP, 1) } },
        { "length past the end", { kPs20, 0x0F000000 | 1, Dst(T_COLOROUT, 0), kEnd } },
        { "comment past the end", { kVs11, 0x00100000 | 0xFFFE, 0, kEnd } },
        { "empty", {} },
    };
    for (const GlslBadCase & c : cases) {
        GlslXlatProgram p;
        p.tokens = c.tokens;
        std::string text;
        EXPECT_FALSE(GlslXlatRun(p, &text)) << c.name;
    }
}

TEST(GlslXlat, EveryCutOfAProgramIsRefused) {
    GlslXlatProgram whole = GlslXlatTransformOnly();
    for (size_t n = 0; n + 1 < whole.tokens.size(); ++n) {
        GlslXlatProgram p = whole;
        p.tokens.resize(n);
        std::string text;
        EXPECT_FALSE(GlslXlatRun(p, &text)) << n << " tokens";
    }
}

//============================================================================
// Generated vertex shaders and small pixel shaders, written out for the
// validator (the CTest step after this program runs glslangValidator on them)
//============================================================================
static std::string GlslOutDir () {
    std::string out = TestCurrentFolderA() + "\\glsl";
    CreateDirectoryA(out.c_str(), nullptr);
    return out;
}

// Every text translates without #error lines, and is written for the validator.
static void GlslWriteAll (const std::string & dir, const std::vector<GlTestShaderText> & texts) {
    for (const GlTestShaderText & t : texts) {
        ASSERT_TRUE(t.translated) << t.name << ": " << t.source;
        EXPECT_FALSE(GlslHas(t.text, "#error")) << t.name << ": " << t.source << "\n" << t.text;
        FILE * f = fopen((dir + "\\" + t.name).c_str(), "wb");
        ASSERT_NE(nullptr, f) << t.name;
        fwrite(t.text.data(), 1, t.text.size(), f);
        fclose(f);
    }
}

TEST(GlslXlat, GeneratedVertexShadersAndPixelShadersAreWrittenOut) {
    const std::string dir = GlslOutDir();
    // Clear what an earlier run left; texts other tests of this run wrote before this one stay.
    FILETIME created, unused;
    GetProcessTimes(GetCurrentProcess(), &created, &unused, &unused, &unused);
    WIN32_FIND_DATAA found;
    HANDLE           find = FindFirstFileA((dir + "\\*.*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                && CompareFileTime(&found.ftLastWriteTime, &created) < 0)
                DeleteFileA((dir + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    const std::vector<GlTestShaderText> generated = GlTestTextsGenerated();
    EXPECT_FALSE(generated.empty());
    GlslWriteAll(dir, generated);
    GlslWriteAll(dir, GlTestTextsPrograms());
}

// The post-processing passes' own shaders (each material file holds a pixel and a vertex shader) translate
// without #error lines; the validator step compiles what is written here.
TEST(GlslXlat, PostProcessingPassShadersTranslate) {
    const std::vector<GlTestShaderText> post = GlTestTextsPostProc();
    EXPECT_FALSE(post.empty());
    GlslWriteAll(GlslOutDir(), post);
}

} // namespace GlslXlatTest
