// GlShaderTest: shader objects by id, pass selection, the programs they link and the vertex shader key of an
// item, on a device of the driver stand-in whose record shows the GL calls.
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatFileWriter.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestMaterial.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace GlProgTestNs {

static size_t GlProgCount (const std::vector<std::string> & lines, const std::string & prefix) {
    size_t count = 0;
    for (const std::string & line : lines)
        count += line.compare(0, prefix.size(), prefix) == 0;
    return count;
}

static std::string GlProgHex (unsigned value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// A shader object whose passes the test decides; it counts its destructions.
class GlProgFake : public CGlShader {
public:
    GlProgFake(GlContext * context, u32 shaderId, u32 passes, u32 samplers)
        : CGlShader(context, shaderId), m_passes(passes), m_samplers(samplers) {}
    ~GlProgFake() override { ++s_destroyed; }

    u32 BeginPass (u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount, const u32 **, u32 *, const u32 **,
                   const u32 **, u32 * passFlags) override {
        m_begun.push_back(pass);
        *uniforms     = nullptr;
        *samplerCount = m_samplers;
        *passFlags    = 0x40 + pass;
        return pass < m_passes;
    }
    u32  GetPassCount () override { return m_passes; }
    void GetPassSamplers (u32 pass, u32 * pixelShaderId, u32 * samplerCount) override {
        m_samplerPasses.push_back(pass);
        *pixelShaderId = 0xFFFFFFFF;
        *samplerCount  = m_samplers;
    }
    void GetVertexInputs (u32, u32 * vertexShaderId, u32 * features, u32 * texGenCount, const u32 ** texGen) override {
        *vertexShaderId = 0xFFFFFFFF;
        *features       = 1;
        *texGenCount    = 0;
        *texGen         = nullptr;
    }
    bool IsReady () override { return m_passes != 0; }

    u32              m_passes;
    u32              m_samplers;
    std::vector<u32> m_begun;
    std::vector<u32> m_samplerPasses;
    static int       s_destroyed;
};
int GlProgFake::s_destroyed;

static const char s_glProgVertexA[] = "#version 300 es\n"
                                      "in vec4 a_position;\n"
                                      "out vec4 v_fog;\n"
                                      "void main () { gl_Position = a_position; v_fog = vec4(1.0); }\n";
static const char s_glProgVertexB[] = "#version 300 es\n"
                                      "in vec4 a_position;\n"
                                      "out vec4 v_fog;\n"
                                      "void main () { gl_Position = a_position * 2.0; v_fog = a_position; }\n";

// Three samplers, the depth sampler and the render-state block, all read.
static std::string GlProgFragmentText () {
    std::string text = "#version 300 es\nprecision highp float;\n";
    text += GlShaderGlslRenderStateBlock();
    text += "uniform sampler2D s_tex0;\nuniform sampler2D s_tex1;\nuniform sampler2D s_tex2;\n"
            "in vec4 v_fog;\nout vec4 fragColor;\nvoid main() {\n"
            "    fragColor = texture(s_tex0, vec2(0.5)) + texture(s_tex1, vec2(0.5)) + texture(s_tex2, vec2(0.5))"
            " + gr_fragmentRenderState.textureFactor;\n";
    text += GlShaderGlslFragmentEpilogue();
    text += "}\n";
    return text;
}

// A GL device through the graphics core, on the interactive context that graphics objects need.
class GlProgDevice : public GrTestContext::Fixture {
protected:
    HGrDevice                 device  = nullptr;
    GlContext *               context = nullptr;
    std::vector<CIGrShader *> coreShaders;
    std::vector<GLuint>       glShaders;

    void SetUp () override {
        Fixture::SetUp();
        GlProgFake::s_destroyed = 0;
        GlTestDeviceOpen(&device, &context, 32, 32);
    }
    void TearDown () override {
        GlTestStandInSet(0);
        for (GLuint shader : glShaders)
            glDeleteShader(shader);
        GlTestDeviceClose(&device);
        for (CIGrShader * shader : coreShaders)
            IGrShaderRelease(shader);
        Fixture::TearDown();
    }

    template <class F>
    std::vector<std::string> Calls (F statement) {
        GlTestStandInSet(GL_STANDIN_RECORD);
        statement();
        std::vector<std::string> lines = GlTestStandInTake();
        GlTestStandInSet(0);
        return lines;
    }

    // A fake object at a chosen id: the array grows zero-filled to it, as the lookup grows it.
    GlProgFake * Fake (u32 shaderId, u32 passes, u32 samplers) {
        TArray<CGlShader *> & array = context->shaderArray;
        for (u32 i = array.Count(); i <= shaderId; ++i)
            array.Add(nullptr);
        return new GlProgFake(context, shaderId, passes, samplers);
    }

    GLuint Compile (GLenum type, const std::string & text) {
        GLuint shader = GlShaderCompile(type, (int)text.size(), text.c_str());
        EXPECT_NE(shader, 0u);
        glShaders.push_back(shader);
        return shader;
    }

    CIGrShader * OneLayer (i32 op) {
        i32          ops[] = { op };
        CIGrShader * core  = IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, nullptr);
        coreShaders.push_back(core);
        return core;
    }

    DdiResult CreateCommand (u32 shaderId) {
        DdiCmdCreateShader cmd = {};
        cmd.hdr.size           = sizeof(cmd);
        cmd.hdr.type           = DDI_CMD_CREATE_SHADER;
        cmd.shaderId           = shaderId;
        u32 consumed           = 0;
        return GlDdiDispatch(context->deviceIndex, context, &cmd.hdr, &consumed);
    }
};

//============================================================================
// Objects by id
//============================================================================
// A material file's shader is precompiled; with no precompiled object to draw it (none, or one without
// passes) the lookup makes a stage-based object, and command 32 answers from that.
TEST_F(GlProgDevice, PrecompiledShaderWithoutPassesBecomesStageBased) {
    HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { 4, 4 }, 0, 0);
    MatfHeader h;
    h.textures        = 1;
    std::string bytes = MatfFile(
        { { "GRMT", MatfGrmt(h) }, { "GRSN", MatfGrsn({ { 0, 1, -1, 0x800, 0 }, { 3, -1, -1, 0x800, 0 } }) } });
    u32         shaderId;
    HGrMaterial material = GrTestMaterialFromFile(bytes, 1, &texture, {}, 0, &shaderId);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(0u, GrDdiShaderIsBinary(shaderId));

    EXPECT_EQ(DDI_OK, CreateCommand(shaderId));
    ASSERT_LT(shaderId, context->shaderArray.Count());
    CGlShader * shader = context->shaderArray[shaderId];
    ASSERT_NE(shader, nullptr);
    u32 words = 0;
    EXPECT_NE(nullptr, GlShaderStageGetRecordForTest(shader, 0, &words));
    EXPECT_EQ(1u, shader->GetPassCount());
    // The second command finds the same object.
    EXPECT_EQ(DDI_OK, CreateCommand(shaderId));
    EXPECT_EQ(shader, context->shaderArray[shaderId]);

    GlShaderDestroy(context, shaderId);
    GrMaterialClose(material);
    HandleClose(texture);
}

// Command 32 answers from IsReady: a stage-based object whose passes the stages cannot draw is not ready.
TEST_F(GlProgDevice, CreateCommandAnswersWhetherTheObjectCanDraw) {
    CIGrShader * good = OneLayer(GR_TEXOP_LOAD);
    // A stage op the stages cannot do, in a pass the planner cannot change: no budget compiles it.
    const unsigned stages[] = { 2 };
    const i32      buffer[] = { GR_TEXOP_LOAD };
    const u32      args[]   = { 0x3, 0x3 };
    const i32      color[]  = { GR_TEXOP_LOAD_ALPHA_TEST, GR_TEXOP_LOAD };
    const i32      alpha[]  = { GR_TEXOP_FIRST_EFFECT, GR_TEXOP_FIRST_EFFECT };
    const i32      index[]  = { 0, 1 };
    CIGrShader *   refused =
        IGrShaderCreatePasses(0, 0, 1, stages, buffer, args, color, alpha, nullptr, index, nullptr, nullptr);
    coreShaders.push_back(refused);

    EXPECT_EQ(DDI_OK, CreateCommand(IGrShaderGetId(good)));
    EXPECT_EQ(DDI_NOT_SUPPORTED, CreateCommand(IGrShaderGetId(refused)));
    // The unready object stays, so that a draw naming it finds no passes instead of building it again.
    CGlShader * shader = context->shaderArray[IGrShaderGetId(refused)];
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(0u, shader->GetPassCount());
    EXPECT_EQ(shader, GlShaderGet(context, IGrShaderGetId(refused)));
}

TEST_F(GlProgDevice, DestroyingAnIdBeyondTheArrayDoesNothing) {
    GlProgFake * fake = Fake(2, 1, 0);
    ASSERT_EQ(3u, context->shaderArray.Count());
    GlShaderDestroy(context, 5);
    EXPECT_EQ(3u, context->shaderArray.Count());
    EXPECT_EQ(fake, context->shaderArray[2]);
    EXPECT_EQ(0, GlProgFake::s_destroyed);
    // An empty slot inside the array is no fault either.
    GlShaderDestroy(context, 1);
    EXPECT_EQ(0, GlProgFake::s_destroyed);

    GlShaderDestroy(context, 2);
    EXPECT_EQ(1, GlProgFake::s_destroyed);
    EXPECT_EQ(nullptr, context->shaderArray[2]);
    EXPECT_EQ(nullptr, context->shaderList.Head());
}

TEST_F(GlProgDevice, SelectPassAnswersZeroWithoutPassesAndMarksTheLast) {
    GlProgFake *        none     = Fake(1, 0, 0);
    GlProgFake *        three    = Fake(2, 3, 2);
    const TArray<u32> * uniforms = nullptr;
    const u32 *         layers = nullptr, *coords = nullptr, *transforms = nullptr;
    u32                 samplers = 0, coordCount = 0, passFlags = 0;
    bool                last = true;
    EXPECT_EQ(0u, GlShaderSelectPass(context, 1, 0, &uniforms, &samplers, &layers, &coordCount, &coords, &transforms,
                                     &passFlags, &last));
    EXPECT_TRUE(none->m_begun.empty());

    const struct {
        u32  pass;
        u32  answer;
        bool last;
    } cases[] = { { 0, 1, false }, { 1, 1, false }, { 2, 1, true } };
    for (const auto & c : cases) {
        last = !c.last;
        EXPECT_EQ(c.answer, GlShaderSelectPass(context, 2, c.pass, &uniforms, &samplers, &layers, &coordCount, &coords,
                                               &transforms, &passFlags, &last))
            << c.pass;
        EXPECT_EQ(c.last, last) << c.pass;
        EXPECT_EQ(0x40 + c.pass, passFlags);
        EXPECT_EQ(c.pass, three->m_pass);
    }
    EXPECT_EQ((std::vector<u32> { 0, 1, 2 }), three->m_begun);
}

// The release destroys every object and the state objects; the cache goes with it.
TEST_F(GlProgDevice, ReleaseAllDestroysObjectsCacheAndSamplers) {
    Fake(0, 1, 0);
    Fake(4, 1, 0);
    ASSERT_NE(context->state.samplers[0], 0u);
    std::vector<std::string> lines = Calls([&] { GlShaderReleaseAll(context); });
    EXPECT_EQ(2, GlProgFake::s_destroyed);
    EXPECT_EQ(nullptr, context->shaderArray[0]);
    EXPECT_EQ(nullptr, context->shaderArray[4]);
    EXPECT_EQ(nullptr, context->shaderCache);
    EXPECT_EQ(1u, GlProgCount(lines, "glDeleteSamplers(8, "));
    EXPECT_EQ(1u, GlProgCount(lines, "glDeleteSamplers(1, "));
    EXPECT_EQ(0u, context->state.depthSampler);
    // The device's own reset makes the state objects again.
    GlShaderResetStates(context);
    EXPECT_NE(0u, context->state.samplers[0]);
}

//============================================================================
// Programs
//============================================================================
// One record per (fragment shader, vertex shader) pair: the same pair again links nothing.
TEST_F(GlProgDevice, OneProgramRecordPerShaderPair) {
    GlProgFake * fake                    = Fake(3, 1, 1);
    GLuint       fragment                = Compile(GL_FRAGMENT_SHADER, GlProgFragmentText());
    GLuint       vertexA                 = Compile(GL_VERTEX_SHADER, s_glProgVertexA);
    GLuint       vertexB                 = Compile(GL_VERTEX_SHADER, s_glProgVertexB);
    context->drawSelected.fragmentShader = fragment;

    GlProgramRecord *        first = nullptr, *again = nullptr, *second = nullptr, *back = nullptr;
    std::vector<std::string> lines = Calls([&] {
        context->drawSelected.vertexShader = vertexA;
        first                              = GlShaderGetProgram(fake);
        again                              = GlShaderGetProgram(fake);
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1u, GlProgCount(lines, "glLinkProgram("));
    EXPECT_EQ(1u, GlProgCount(lines, "glUseProgram(" + GlProgHex(first->program) + ")"));
    EXPECT_EQ(fragment, first->fragmentShader);
    EXPECT_EQ(vertexA, first->vertexShader);
    EXPECT_EQ(first, context->drawSelected.program);

    lines = Calls([&] {
        context->drawSelected.vertexShader = vertexB;
        second                             = GlShaderGetProgram(fake);
        context->drawSelected.vertexShader = vertexA;
        back                               = GlShaderGetProgram(fake);
    });
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->program, second->program);
    EXPECT_EQ(first, back);
    EXPECT_EQ(1u, GlProgCount(lines, "glLinkProgram("));
    // The caches of a new record start at zero.
    for (u32 i = 0; i < GL_UNIFORM_CACHE_SLOTS; ++i) {
        for (u32 k = 0; k < 4; ++k) {
            ASSERT_EQ(0.0f, second->values[i][k]);
            ASSERT_EQ(0.0f, second->passValues[i][k]);
        }
    }

    // Both programs go with the object.
    GLuint programs[2] = { first->program, second->program };
    lines              = Calls([&] { GlShaderDestroy(context, 3); });
    for (GLuint program : programs)
        EXPECT_EQ(1u, GlProgCount(lines, "glDeleteProgram(" + GlProgHex(program) + ")")) << program;
    EXPECT_EQ(nullptr, context->drawSelected.program);
}

// A new program's samplers read units 0 to count - 1, the depth sampler unit 8, the block binding point 0.
TEST_F(GlProgDevice, NewProgramBindsSamplerUnitsAndTheRenderStateBlock) {
    const u32 counts[] = { 3, 2 };
    for (u32 count : counts) {
        SCOPED_TRACE(count);
        GlProgFake * fake                    = Fake(6 + count, 1, count);
        fake->m_pass                         = 0;
        context->drawSelected.fragmentShader = Compile(GL_FRAGMENT_SHADER, GlProgFragmentText());
        context->drawSelected.vertexShader   = Compile(GL_VERTEX_SHADER, s_glProgVertexA);
        GlProgramRecord *        record      = nullptr;
        std::vector<std::string> lines       = Calls([&] { record = GlShaderGetProgram(fake); });
        ASSERT_NE(record, nullptr);
        GLuint program = record->program;
        ASSERT_NE(program, 0u);
        EXPECT_EQ((std::vector<u32> { 0 }), fake->m_samplerPasses);

        for (u32 unit = 0; unit < 3; ++unit) {
            char name[16];
            snprintf(name, sizeof(name), "s_tex%u", unit);
            GLint location = glGetUniformLocation(program, name);
            ASSERT_GE(location, 0) << name;
            std::string call = "glUniform1i(" + std::to_string(location) + ", " + std::to_string(unit) + ")";
            EXPECT_EQ(unit < count ? 1u : 0u, GlProgCount(lines, call)) << call;
        }
        GLint depth = glGetUniformLocation(program, "s_fragmentDepth");
        ASSERT_GE(depth, 0);
        EXPECT_EQ(1u, GlProgCount(lines, "glUniform1i(" + std::to_string(depth) + ", 8)"));
        GLuint block = glGetUniformBlockIndex(program, "GlFragmentRenderState");
        ASSERT_NE(block, 0xFFFFFFFFu);
        EXPECT_EQ(
            1u, GlProgCount(lines, "glUniformBlockBinding(" + GlProgHex(program) + ", " + GlProgHex(block) + ", 0x0)"));
        // Every sampler call comes after the program is current.
        size_t use = 0, firstUniform = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].compare(0, 13, "glUseProgram(") == 0)
                use = i;
            if (lines[i].compare(0, 12, "glUniform1i(") == 0 && firstUniform == lines.size())
                firstUniform = i;
        }
        EXPECT_LT(use, firstUniform);
    }
}

// A program that does not link draws with the cache's default program, which no object deletes.
TEST_F(GlProgDevice, FailedLinkUsesTheDefaultProgramAndKeepsIt) {
    GlProgFake * fake                    = Fake(2, 1, 1);
    GLuint       fragment                = Compile(GL_FRAGMENT_SHADER, GlProgFragmentText());
    GLuint       vertexA                 = Compile(GL_VERTEX_SHADER, s_glProgVertexA);
    GLuint       vertexB                 = Compile(GL_VERTEX_SHADER, s_glProgVertexB);
    GLuint       fallback                = context->shaderCache ? GlShaderGetDefaultProgram(context->shaderCache) : 0;
    context->drawSelected.fragmentShader = fragment;

    context->drawSelected.vertexShader = vertexA;
    GlProgramRecord * linked           = GlShaderGetProgram(fake);
    ASSERT_NE(linked->program, 0u);
    ASSERT_NE(linked->program, fallback);

    context->drawSelected.vertexShader = vertexB;
    GlTestStandInSet(GL_STANDIN_FAIL_LINK);
    GlProgramRecord * failed = GlShaderGetProgram(fake);
    GlTestStandInSet(0);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(fallback, failed->program);
    // The failure is remembered with the pair: no second link.
    std::vector<std::string> lines = Calls([&] { EXPECT_EQ(failed, GlShaderGetProgram(fake)); });
    EXPECT_EQ(0u, GlProgCount(lines, "glLinkProgram("));

    GLuint kept = linked->program;
    lines       = Calls([&] { GlShaderDestroy(context, 2); });
    EXPECT_EQ(1u, GlProgCount(lines, "glDeleteProgram(" + GlProgHex(kept) + ")"));
    EXPECT_EQ(0u, GlProgCount(lines, "glDeleteProgram(" + GlProgHex(fallback) + ")"));
    if (fallback) {
        GLint status = 0;
        glGetProgramiv(fallback, GL_LINK_STATUS, &status);
        EXPECT_EQ(1, status);
    }
}

//============================================================================
// An item's vertex shader
//============================================================================
// The key's terms: haze mode in bits 6-7, the features from bit 8, point lights in bits 3-5, directional in
// bits 0-2.
TEST_F(GlProgDevice, LightKeyFromFogHazeFeaturesAndLights) {
    const struct {
        u32 fog, haze, shaderFlags, features, dir, point, key;
    } cases[] = {
        { 1, 0, 0, 1, 3, 2, 0x113 }, // haze mode 0, diffuse, 2 point, 3 directional
        { 1, 1, 0, 1, 3, 2, (1 | 1 << 2) << 6 | 2 << 3 | 3 },
        { 0, 1, 0, 1, 3, 2, (2 | 1 << 2) << 6 | 2 << 3 | 3 }, // no fog: no haze either
        { 1, 1, 0x100, 0, 0, 0, 2 << 6 },                     // the item opts out of haze
        { 1, 0, 0x800, 1, 1, 1, (9 << 2) << 6 | 1 << 3 | 1 }, // the wrap term
        { 1, 0, 0, 0, 7, 7, 7 << 3 | 7 },
        { 1, 0, 0, 0, 9, 9, 1 << 3 | 1 }, // counts are cut to their three bits
    };
    for (const auto & c : cases) {
        context->fogEnabled  = c.fog;
        context->hazeEnabled = c.haze;
        EXPECT_EQ(c.key, GlShaderLightKey(context, c.shaderFlags, c.features, c.dir, c.point))
            << "fog " << c.fog << " haze " << c.haze << " flags " << c.shaderFlags;
    }
}

// No vertex shader compiles for the item: the set-up answers false before any program is touched, and
// the failure is reported when the key is first tried, not again for the next item.
TEST_F(GlProgDevice, ItemWithoutAVertexShaderIsSkipped) {
    Fake(1, 1, 1);
    context->drawSelected.fragmentShader = Compile(GL_FRAGMENT_SHADER, GlProgFragmentText());
    u32 locations[GLSTATE_UNIFORM_COUNT];
    memset(locations, 0x5A, sizeof(locations));
    auto errors = [] (LogQueue * log) {
        int count = 0, severity = 0;
        while (LogQueueRead(log, &severity))
            count += severity == LOG_ERROR;
        return count;
    };
    LogQueue *               log = LogQueueCreate(0);
    std::vector<std::string> lines;
    GlTestStandInSet(GL_STANDIN_RECORD | GL_STANDIN_FAIL_COMPILE);
    EXPECT_FALSE(GlShaderSetupProgram(context, 1, 0, 0, GR_FVF_POSITION, 0, 0, nullptr, 0, locations));
    EXPECT_LE(1, errors(log));
    EXPECT_FALSE(GlShaderSetupProgram(context, 1, 0, 0, GR_FVF_POSITION, 0, 0, nullptr, 0, locations));
    EXPECT_EQ(0, errors(log));
    lines = GlTestStandInTake();
    GlTestStandInSet(0);
    LogQueueDestroy(log);
    EXPECT_EQ(0u, GlProgCount(lines, "glLinkProgram("));
    EXPECT_EQ(0u, GlProgCount(lines, "glUseProgram("));
    EXPECT_EQ(0x5A5A5A5Au, locations[0]);
    EXPECT_EQ(nullptr, context->drawSelected.program);
}

// Items of one stage-based shader and pass: the same vertex shader reuses the program record, other lights
// make another vertex shader and a second record; the location table names what the program declares.
TEST_F(GlProgDevice, ItemsShareTheProgramOfTheirVertexShader) {
    CIGrShader *        core     = OneLayer(GR_TEXOP_LOAD);
    u32                 shaderId = IGrShaderGetId(core);
    const TArray<u32> * uniforms = nullptr;
    const u32 *         layers = nullptr, *coords = nullptr, *transforms = nullptr;
    u32                 samplers = 0, coordCount = 0, passFlags = 0;
    bool                last = false;
    ASSERT_EQ(1u, GlShaderSelectPass(context, shaderId, 0, &uniforms, &samplers, &layers, &coordCount, &coords,
                                     &transforms, &passFlags, &last));
    ASSERT_NE(0u, context->drawSelected.fragmentShader);
    int shaderCommand            = 0;
    context->drawSelected.shader = &shaderCommand;
    const u32 format             = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
    u32       locations[GLSTATE_UNIFORM_COUNT];

    std::vector<std::string> lines =
        Calls([&] { ASSERT_TRUE(GlShaderSetupProgram(context, shaderId, 0, 0, format, 1, 0, nullptr, 0, locations)); });
    GlProgramRecord * first = context->drawSelected.program;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(1u, GlProgCount(lines, "glLinkProgram("));
    EXPECT_EQ(context->drawSelected.vertexShader, first->vertexShader);
    EXPECT_EQ(context->drawSelected.fragmentShader, first->fragmentShader);
    // Every engine uniform the program declares has its location, the others -1.
    u32 found = 0;
    for (u32 id = 0; id < GLSTATE_UNIFORM_COUNT; ++id) {
        GLint location = glGetUniformLocation(first->program, GlUniformName(id));
        if (location < 0) {
            EXPECT_EQ(0xFFFFFFFFu, locations[id]) << GlUniformName(id);
            continue;
        }
        ++found;
        EXPECT_EQ((u32)location, locations[id] & 0xFFFF) << GlUniformName(id);
        EXPECT_NE(0u, locations[id] >> 16) << GlUniformName(id);
    }
    EXPECT_NE(0u, found);

    lines =
        Calls([&] { ASSERT_TRUE(GlShaderSetupProgram(context, shaderId, 0, 0, format, 1, 0, nullptr, 0, locations)); });
    EXPECT_EQ(first, context->drawSelected.program);
    EXPECT_EQ(0u, GlProgCount(lines, "glLinkProgram("));
    EXPECT_EQ(0u, GlProgCount(lines, "glUseProgram("));

    GLuint firstVertex = first->vertexShader;
    lines =
        Calls([&] { ASSERT_TRUE(GlShaderSetupProgram(context, shaderId, 0, 0, format, 2, 1, nullptr, 0, locations)); });
    GlProgramRecord * second = context->drawSelected.program;
    EXPECT_NE(first, second);
    EXPECT_NE(firstVertex, second->vertexShader);
    EXPECT_EQ(1u, GlProgCount(lines, "glLinkProgram("));
    context->drawSelected.shader = nullptr;
}

} // namespace GlProgTestNs
