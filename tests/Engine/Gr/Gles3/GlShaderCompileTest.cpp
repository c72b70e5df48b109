// GlShaderCompileTest: generated and translated shaders compile and link on the driver stand-in (every text the
// validator checks among them), and refused compiles and links answer 0 with their object deleted.
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrFvf.h"
#include "GlTestShaderTexts.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

namespace GlCompileTestNs {

static const char s_glCompileFlatFragment[] = "#version 300 es\n"
                                              "precision mediump float;\n"
                                              "out vec4 fragColor;\n"
                                              "void main () { fragColor = vec4(1.0); }\n";

// ps_1_1: mov r0, v0 (the diffuse colour the vertex shader writes to oD0).
static const u32 s_glCompilePs11Diffuse[] = { 0xFFFF0101, 1, 0x800F0000, 0x90E40000, 0x0000FFFF };

// A hidden window with a current ES 3 context on the stand-in.
class GlCompileTest : public GlTestCurrentContext {
protected:
    // Builds the key's shader for the core format and compiles it.
    static GLuint CompileGenerated (u32 key, u32 grFvf, std::vector<u32> texGen, unsigned bones) {
        TArray<u32> tokens, map;
        if (!GlShaderGenVertexBuild(&tokens, &map, key, grFvf, (unsigned)texGen.size(), texGen.data(), bones))
            return 0;
        std::vector<const char *> names;
        std::vector<u32>          ranges;
        for (unsigned i = 0; i + 1 < map.Count(); i += 2) {
            names.push_back(g_shaderConstNames[map[i]]);
            ranges.push_back(map[i + 1]);
        }
        return GlShaderGlslCompileVertex(tokens.Data(), tokens.Count(), (u32)names.size(), names.data(), ranges.data(),
                                         grFvf);
    }
};

// The argument of the first recorded call of the entry, as the record writes it ("" when absent).
static std::string GlCompileArg (const std::vector<std::string> & lines, const char * entry) {
    const std::string prefix = std::string(entry) + "(";
    for (const std::string & line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size(), line.find_first_of(",)", prefix.size()) - prefix.size());
    return "";
}

static bool GlCompileHas (const std::vector<std::string> & lines, const std::string & line) {
    for (const std::string & l : lines)
        if (l == line)
            return true;
    return false;
}

TEST_F(GlCompileTest, GeneratedVertexShadersCompileAndLink) {
    const u32 pos = GR_FVF_POSITION, skin = GR_FVF_POSITION | GR_FVF_GROUP, tc = GR_FVF_TEXCOORD0;
    const u32 d = SHADER_KEY_DIFFUSE, u = SHADER_KEY_DUAL_LIGHTING, f = SHADER_KEY_FACING;
    const struct {
        u32              key;
        u32              grFvf;
        std::vector<u32> texGen;
        unsigned         bones;
    } cases[] = {
        { 2 << 6, pos, {}, 0 },
        { 0, pos | tc, { 0 }, 0 },
        { 1 | 1 << 6 | d, pos | GR_FVF_NORMAL | GR_FVF_DIFFUSE | tc, { 0, 13 }, 0 },
        { 2 | 2 << 3 | d | u | f, skin | GR_FVF_NORMAL | tc | tc << 1, { 0, 0x2B }, 4 },
        { 1 | 1 << 3 | d, skin | GR_FVF_TANGENT_FRAME | tc, { 0x1A, 0x19 }, 2 },
    };
    const GLuint fragment =
        GlShaderCompile(GL_FRAGMENT_SHADER, (int)strlen(s_glCompileFlatFragment), s_glCompileFlatFragment);
    ASSERT_NE(fragment, 0u);
    for (const auto & c : cases) {
        const GLuint vertex = CompileGenerated(c.key, c.grFvf, c.texGen, c.bones);
        ASSERT_NE(vertex, 0u) << "key 0x" << std::hex << c.key << " fvf 0x" << c.grFvf;
        const GLuint program = GlProgramLink(vertex, fragment);
        EXPECT_NE(program, 0u) << "key 0x" << std::hex << c.key << " fvf 0x" << c.grFvf;
        glDeleteProgram(program);
        glDeleteShader(vertex);
    }
    glDeleteShader(fragment);
}

// The generated shader's colour output and a translated pixel shader's input meet in one program.
TEST_F(GlCompileTest, TranslatedPixelShaderLinksWithGeneratedVertexShader) {
    const GLuint vertex = CompileGenerated(1 | 2 << 6 | SHADER_KEY_DIFFUSE, GR_FVF_POSITION | GR_FVF_NORMAL, {}, 0);
    ASSERT_NE(vertex, 0u);
    GlTestStandInSet(GL_STANDIN_RECORD);
    const GLuint fragment = GlShaderGlslCompileFragment(s_glCompilePs11Diffuse, (u32)ARRAYSIZE(s_glCompilePs11Diffuse),
                                                        0, nullptr, nullptr, 0, 0);
    const std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    ASSERT_NE(fragment, 0u);
    EXPECT_EQ(GlCompileArg(lines, "glCreateShader"), "0x8b30");
    const GLuint program = GlProgramLink(vertex, fragment);
    EXPECT_NE(program, 0u);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

TEST_F(GlCompileTest, InjectedCompileFailureAnswersZeroAndDeletesTheShader) {
    GlTestStandInSet(GL_STANDIN_RECORD | GL_STANDIN_FAIL_COMPILE);
    EXPECT_EQ(GlShaderCompile(GL_FRAGMENT_SHADER, (int)strlen(s_glCompileFlatFragment), s_glCompileFlatFragment), 0u);
    EXPECT_EQ(CompileGenerated(2 << 6, GR_FVF_POSITION, {}, 0), 0u);
    const std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    const std::string shader = GlCompileArg(lines, "glCompileShader");
    ASSERT_NE(shader, "");
    EXPECT_TRUE(GlCompileHas(lines, "glDeleteShader(" + shader + ")")) << shader;
    EXPECT_EQ(GlCompileArg(lines, "glCreateShader"), "0x8b30");
    // Nothing reached a program.
    EXPECT_EQ(GlCompileArg(lines, "glCreateProgram"), "");

    // With the switch off the same text compiles: the failure was the injected one.
    const GLuint fragment =
        GlShaderCompile(GL_FRAGMENT_SHADER, (int)strlen(s_glCompileFlatFragment), s_glCompileFlatFragment);
    EXPECT_NE(fragment, 0u);
    glDeleteShader(fragment);
}

TEST_F(GlCompileTest, InjectedLinkFailureAnswersZeroAndKeepsTheShaders) {
    const GLuint vertex = CompileGenerated(2 << 6, GR_FVF_POSITION, {}, 0);
    const GLuint fragment =
        GlShaderCompile(GL_FRAGMENT_SHADER, (int)strlen(s_glCompileFlatFragment), s_glCompileFlatFragment);
    ASSERT_NE(vertex, 0u);
    ASSERT_NE(fragment, 0u);
    GlTestStandInSet(GL_STANDIN_RECORD | GL_STANDIN_FAIL_LINK);
    EXPECT_EQ(GlProgramLink(vertex, fragment), 0u);
    const std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    const std::string program = GlCompileArg(lines, "glLinkProgram");
    ASSERT_NE(program, "");
    EXPECT_TRUE(GlCompileHas(lines, "glDeleteProgram(" + program + ")")) << program;
    EXPECT_EQ(GlCompileArg(lines, "glDeleteShader"), "");

    // Both shaders are still there to link once the switch is off.
    const GLuint linked = GlProgramLink(vertex, fragment);
    EXPECT_NE(linked, 0u);
    glDeleteProgram(linked);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

// A text the driver itself refuses, and bytecode the translator refuses before any shader is made.
TEST_F(GlCompileTest, RefusedTextsAndBytecodeAnswerZero) {
    const char bad[] = "#version 300 es\nvoid main () { undeclared = 1.0; }\n";
    EXPECT_EQ(GlShaderCompile(GL_VERTEX_SHADER, (int)strlen(bad), bad), 0u);

    // An opcode in no row becomes an #error line, which fails to compile.
    const u32 unknownOp[] = { 0xFFFE0101, 30, 0x80E40001, 0x0000FFFF };
    EXPECT_EQ(GlShaderGlslCompileVertex(unknownOp, (u32)ARRAYSIZE(unknownOp), 0, nullptr, nullptr, GR_FVF_POSITION),
              0u);

    // No end token: refused by the translator, so no shader object is created.
    GlTestStandInSet(GL_STANDIN_RECORD);
    const u32 cut[] = { 0xFFFE0101, 1, 0x800F0000, 0x90E40000 };
    EXPECT_EQ(GlShaderGlslCompileVertex(cut, (u32)ARRAYSIZE(cut), 0, nullptr, nullptr, GR_FVF_POSITION), 0u);
    const std::vector<std::string> lines = GlTestStandInTake();
    EXPECT_EQ(GlCompileArg(lines, "glCreateShader"), "");
}

// Only the given length of the text is source: what follows it is never read.
TEST_F(GlCompileTest, LengthBoundsTheText) {
    std::string text = s_glCompileFlatFragment;
    text.append("this is not GLSL");
    const GLuint shader = GlShaderCompile(GL_FRAGMENT_SHADER, (int)strlen(s_glCompileFlatFragment), text.c_str());
    EXPECT_NE(shader, 0u);
    glDeleteShader(shader);
    EXPECT_EQ(GlShaderCompile(GL_FRAGMENT_SHADER, (int)text.size(), text.c_str()), 0u);
}

//============================================================================
// Every text the validator checks, compiled on the driver
//============================================================================
static GLenum GlCompileType (const GlTestShaderTexts::GlTestShaderText & t) {
    return t.fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER;
}

// The driver's log for a text: GlShaderCompile keeps nothing of a refusal, so
// the text is compiled once more by hand to read it.
static std::string GlCompileInfoLog (GLenum type, const std::string & text) {
    GLuint shader = glCreateShader(type);
    if (!shader)
        return "(no shader object)";
    const char * source = text.c_str();
    const GLint  length = (GLint)text.size();
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint size = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    std::vector<char> log((size_t)(size > 0 ? size : 0) + 1, 0);
    glGetShaderInfoLog(shader, (GLsizei)log.size(), nullptr, log.data());
    glDeleteShader(shader);
    return log.data();
}

// The text less its #error lines.
static std::string GlCompileWithoutErrorLines (const std::string & text) {
    std::istringstream lines(text);
    std::string        line, out;
    while (std::getline(lines, line)) {
        if (line.find("#error") == std::string::npos)
            out += line + "\n";
    }
    return out;
}

static GLuint GlCompileText (GLenum type, const std::string & text) {
    return GlShaderCompile(type, (int)text.size(), text.c_str());
}

// A text without #error lines compiles; one with them fails, and compiles once
// they are taken out, so they were its only fault. Full texts are shown for
// the first few failures only: one fault of the translator fails many texts.
static void GlCompileCheck (const GlTestShaderTexts::GlTestShaderText & t, unsigned * failures) {
    if (!t.translated) {
        ADD_FAILURE() << t.name << " (" << t.source << "): the translator refused the bytecode";
        return;
    }
    const GLenum type   = GlCompileType(t);
    const bool   error  = t.text.find("#error") != std::string::npos;
    const GLuint shader = GlCompileText(type, t.text);
    glDeleteShader(shader);
    if (error) {
        EXPECT_EQ(shader, 0u) << t.name << " (" << t.source << "): compiled though it holds an #error line\n" << t.text;
    }
    const std::string clean = error ? GlCompileWithoutErrorLines(t.text) : t.text;
    const GLuint      again = error ? GlCompileText(type, clean) : shader;
    if (error)
        glDeleteShader(again);
    if (again)
        return;
    const bool full = (*failures)++ < 3;
    ADD_FAILURE() << t.name << " (" << t.source << ")" << (error ? " without its #error lines" : "")
                  << " does not compile:\n"
                  << GlCompileInfoLog(type, clean) << (full ? "\n" + clean : std::string());
}

// One context, one pass: the generated vertex shaders, the tests' programs and
// the post-processing passes' shaders, as the validator step reads them.
TEST_F(GlCompileTest, EveryValidatedTextCompiles) {
    using namespace GlTestShaderTexts;
    std::vector<GlTestShaderText> texts = GlTestTextsGenerated();
    for (std::vector<GlTestShaderText> more : { GlTestTextsPrograms(), GlTestTextsPostProc() })
        texts.insert(texts.end(), more.begin(), more.end());
    ASSERT_FALSE(texts.empty());
    unsigned failures = 0;
    for (const GlTestShaderText & t : texts)
        GlCompileCheck(t, &failures);
}

// Texts with the error lines of what the translator cannot express fail to
// compile by those lines alone: the rest of each text is sound GLSL.
TEST_F(GlCompileTest, ErrorLinesAreTheOnlyFault) {
    using namespace GlTestShaderTexts;
    const u32 v0 = Src(T_INPUT, 0), r1 = Src(T_TEMP, 1);
    const struct {
        const char *     name;
        std::vector<u32> tokens;
    } cases[] = {
        // lit r1, v0; mov oPos, r1: the unwritten r1 is still declared.
        { "lit", { kVs11, 31, Dcl(0), Dst(T_INPUT, 0), 16, Dst(T_TEMP, 1), v0, 1, Dst(T_RAST, 0), r1, kEnd } },
        // An opcode in no row ends a shader model 1 text.
        { "unknown opcode", { kVs11, 31, Dcl(0), Dst(T_INPUT, 0), 1, Dst(T_RAST, 0), v0, 30, r1, kEnd } },
        // vs_2_0: (p0) mov r1, v0; mov oPos, r1.
        { "predicated",
          { 0xFFFE0200, 0x02000000 | 31, Dcl(0), Dst(T_INPUT, 0), 0x13000001, Dst(T_TEMP, 1), Src(19, 0, "xxxx"), v0,
            0x02000001, Dst(T_RAST, 0), r1, kEnd } },
        // vs_2_0: if b0; mov oPos, v0; endif.
        { "boolean if",
          { 0xFFFE0200, 0x02000000 | 31, Dcl(0), Dst(T_INPUT, 0), 0x01000000 | 40, Src(14, 0), 0x02000001,
            Dst(T_RAST, 0), v0, 43, kEnd } },
        // ps_1_1: texcoord t0; mov r0, t0.
        { "texcoord", { kPs11, 64, Dst(T_ADDR, 0), 1, Dst(T_TEMP, 0), Src(T_ADDR, 0), kEnd } },
        // ps_1_1: tex t0; texm3x2pad t1, t0; texm3x2tex t2, t0; mul r0, t1, t2.
        { "texm3x2",
          { kPs11, 66, Dst(T_ADDR, 0), 71, Dst(T_ADDR, 1), Src(T_ADDR, 0), 72, Dst(T_ADDR, 2), Src(T_ADDR, 0), 5,
            Dst(T_TEMP, 0), Src(T_ADDR, 1), Src(T_ADDR, 2), kEnd } },
        // ps_1_1: a shift with no scale.
        { "shift", { kPs11, 1, Dst(T_TEMP, 0, 0xF, 0, 7), Src(T_INPUT, 0), kEnd } },
        // ps_2_0: a label (no row), then mov oC0, v0.
        { "unknown opcode by length",
          { kPs20, 0x01000000 | 30, Reg(18, 0), 0x02000000 | 1, Dst(T_COLOROUT, 0), v0, kEnd } },
    };
    unsigned failures = 0;
    for (const auto & c : cases) {
        GlslXlatProgram p;
        p.tokens = c.tokens;
        GlTestShaderText t;
        t.name       = c.name;
        t.source     = "error case";
        t.fragment   = GlShaderGlslIsFragment(c.tokens[0]);
        t.translated = GlslXlatRun(p, &t.text);
        ASSERT_NE(t.text.find("#error"), std::string::npos) << c.name << "\n" << t.text;
        GlCompileCheck(t, &failures);
    }
}

} // namespace GlCompileTestNs
