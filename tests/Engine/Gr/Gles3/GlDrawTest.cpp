// GlDrawTest: OpenGL ES 3 draw batches on a device over the stand-in: item order, passes, depth and colour
// state, lights, matrices with the clip-plane fold and the depth conversion, time, bump matrices, the cost of
// unchanged items, and the device's lights.
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlDraw.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"
#include "Engine/Gr/Gles3/GlState.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx/DxBatch.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestDrawScene.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "Engine/Gr/GrTestLightRecord.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <utility>
#include <algorithm>
#include <vector>

namespace GlDrawTestNs {

// State queries the back-end itself never makes.
enum : GLenum {
    GL_DRAW_TEST_DEPTH_WRITEMASK = 0x0B72,
    GL_DRAW_TEST_DEPTH_FUNC      = 0x0B74,
    GL_DRAW_TEST_COLOR_WRITEMASK = 0x0C23,
    GL_DRAW_TEST_OFFSET_UNITS    = 0x2A00,
};

static GLint GlDrawGet (GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

//============================================================================
// The device's lights (command 29)
//============================================================================
TEST(GlDrawLight, TheRecordIsStoredRedFirstWithItsReach) {
    GrTestExpectLightStoredRedFirst(GlDrawSetLight);
}

//============================================================================
// Matrix helpers and time
//============================================================================
// Row-major 4 x 4 product written out here, independent of the code under test.
static void GlDrawMul (const float a[16], const float b[16], float out[16]) {
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j) {
            float sum = 0;
            for (unsigned k = 0; k < 4; ++k)
                sum += a[4 * i + k] * b[4 * k + j];
            out[4 * i + j] = sum;
        }
}

TEST(GlDrawMatrix, InverseUndoesMirrorsAndZeroesTheSingular) {
    struct Case {
        const char * name;
        float        m[16];
        bool         invertible;
    };
    const Case cases[] = {
        { "translation and scale", { 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, -6, 7, 1 }, true },
        // Mirrored in x: the determinant is negative and must still invert.
        { "mirror", { -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1 }, true },
        { "perspective", { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0 }, true },
        { "singular", { 1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1 }, false },
    };
    const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    for (const Case & c : cases) {
        float inv[16];
        memcpy(inv, c.m, sizeof(inv));
        GlMatInverse(inv);
        if (!c.invertible) {
            for (float v : inv)
                EXPECT_EQ(0.0f, v) << c.name;
            continue;
        }
        float product[16];
        GlDrawMul(c.m, inv, product);
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_NEAR(identity[i], product[i], 1e-5f) << c.name << " " << i;
        // The multiply under test agrees with the one written here.
        float theirs[16];
        GlMatMultiply(theirs, c.m, inv);
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(product[i], theirs[i]) << c.name << " " << i;
    }
}

TEST(GlDrawTime, SecondsWrapEveryEightHours) {
    struct Case {
        u64   realTime; // 100-ns units
        float seconds;
    };
    const u64  second  = 10000000ull;
    const Case cases[] = {
        { 0, 0.0f },
        { 28799 * second, 28799.0f },
        { 28800 * second, 0.0f },
        { 28800 * second + 15 * second / 10, 1.5f },
        { 3 * 28800 * second + 100 * second, 100.0f },
        // A real date: 2026-12-15 12:00 UTC as a file time.
        { 134102160000000000ull, (float)((134102160000000000ull % (28800 * second)) / second) },
    };
    for (const Case & c : cases)
        EXPECT_FLOAT_EQ(c.seconds, DxBatchTimeSeconds(c.realTime)) << c.realTime;
}

//============================================================================
// Batches on a device over the stand-in
//============================================================================
// Five vertex formats, each its own attribute layout; geometry set id - 1 picks the format.
static const u32 s_glDrawFormats[5] = {
    GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_DIFFUSE,
    GR_FVF_POSITION | GR_FVF_NORMAL,
    GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0,
};

// A shader the test describes: its passes and what each reports.
struct GlDrawShaderDef {
    u32              passes    = 1;
    u32              passFlags = 0;
    std::vector<u32> texCoords;     // per coordinate: bit 0 three-dimensional, 0x100 perturbed, -1 none
    std::vector<u32> texTransforms; // per coordinate: transform word, -1 none
    TArray<u32>      uniforms;      // the material shader's own (slot, register word) pairs
    bool             ownUniforms = false;
};

// What the graphics core and the shader module answer, served by the test.
struct GlDrawScene {
    GlContext *                      context     = nullptr;
    std::vector<u8>                  vertexBytes = std::vector<u8>(3 * 64);
    u16                              indices[3]  = { 0, 1, 2 };
    float                            view[16]    = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1 };
    float                            proj[16]    = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0 };
    float                            eye[3]      = { 0, 0, -5 };
    u32                              currentPass = 0;
    std::vector<std::pair<u32, u32>> drawn; // submodel and pass of every item drawn, in order
    u32                              counters[GR_COUNTERS] = {};
    std::vector<float>               bumpMatrices; // four entries per coordinate
    GlDrawShaderDef                  shaders[16];
    // What the last program set-up was asked.
    u32 setupDirLights   = 0;
    u32 setupPointLights = 0;
    u32 setupCalls       = 0;
    // The program every item draws with, and the locations of its engine uniforms.
    GLuint            program = 0;
    GlProgramRecord * record  = nullptr;
    u32               locations[GLSTATE_UNIFORM_COUNT];
};
static GlDrawScene * s_glDraw;

typedef TGrTestSceneUpcalls<GlDrawScene, &s_glDraw, &s_glDrawFormats> GlDrawUpcalls;

static void GlDrawConstants (u32, u32 * count, const float (**constants)[4]) {
    static const float s_device[2][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    *count                            = 2;
    *constants                        = s_device;
}

static void GlDrawModelTransforms (u32, u32, const u32 *, const float ** out) {
    *out = s_glDraw->bumpMatrices.data();
}

static const char * GlDrawConstName (u32 id) {
    switch (id) {
        case 0:
            return "matItem";
        case 1:
            return "matDevice";
        case 5:
            return "matNone";
        default:
            return "matUnknown";
    }
}

static u32 GlDrawSelectPass (GlContext *, u32 shaderId, u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount,
                             const u32 ** samplerLayers, u32 * texCoordCount, const u32 ** texCoords,
                             const u32 ** texTransforms, u32 * passFlags, bool * lastPass) {
    const GlDrawShaderDef & def = s_glDraw->shaders[shaderId];
    if (pass >= def.passes)
        return 0;
    s_glDraw->currentPass = pass;
    *uniforms             = def.ownUniforms ? &def.uniforms : nullptr;
    *samplerCount         = 0;
    *samplerLayers        = nullptr;
    *texCoordCount        = (u32)def.texTransforms.size();
    *texCoords            = def.texCoords.data();
    *texTransforms        = def.texTransforms.data();
    *passFlags            = def.passFlags;
    *lastPass             = pass + 1 == def.passes;
    return 1;
}

static bool GlDrawSetupProgram (GlContext * context, u32, u32, u32, u32, u32 dirLights, u32 pointLights, const void *,
                                u32, u32 * uniformLocations) {
    ++s_glDraw->setupCalls;
    s_glDraw->setupDirLights   = dirLights;
    s_glDraw->setupPointLights = pointLights;
    if (context->drawSelected.program != s_glDraw->record) {
        glUseProgram(s_glDraw->program);
        context->drawSelected.program = s_glDraw->record;
    }
    memcpy(uniformLocations, s_glDraw->locations, sizeof(s_glDraw->locations));
    return true;
}

// Every engine uniform the test reads is live: each element adds into the output.
static const char s_glDrawVertexText[] =
    "#version 300 es\n"
    "uniform vec4 grProjection[4];\n"
    "uniform vec4 grView[3];\n"
    "uniform vec4 grViewProj[4];\n"
    "uniform vec4 grWorld[3];\n"
    "uniform vec4 grWorldViewProj[4];\n"
    "uniform vec4 grLightAmbient;\n"
    "uniform vec4 grLightDirDir0;\n"
    "uniform vec4 grLightDirDiffuse0;\n"
    "uniform vec4 grLightPtPos0;\n"
    "uniform vec4 grLightPtDiffuse0;\n"
    "uniform vec4 grLightPtPos6;\n"
    "uniform vec4 grLightPtPos7;\n"
    "uniform vec4 grModelColor;\n"
    "uniform vec4 grTime;\n"
    "uniform vec4 grCameraPosition;\n"
    "uniform vec4 grHazeColor;\n"
    "uniform vec4 grHazeParams;\n"
    "layout(location = 0) in vec3 position;\n"
    "out vec4 sum;\n"
    "void main () {\n"
    "    vec4 s = grLightAmbient + grLightDirDir0 + grLightDirDiffuse0;\n"
    "    s += grLightPtPos0 + grLightPtDiffuse0 + grLightPtPos6 + grLightPtPos7;\n"
    "    s += grModelColor + grTime + grCameraPosition + grHazeColor + grHazeParams;\n"
    "    for (int i = 0; i < 3; ++i) s += grView[i] + grWorld[i];\n"
    "    for (int i = 0; i < 4; ++i) s += grProjection[i] + grViewProj[i];\n"
    "    sum = s;\n"
    "    vec4 p = vec4(position, 1.0);\n"
    "    gl_Position = vec4(dot(p, grWorldViewProj[0]), dot(p, grWorldViewProj[1]),\n"
    "                       dot(p, grWorldViewProj[2]), dot(p, grWorldViewProj[3]));\n"
    "}\n";
static const char s_glDrawFragmentText[] = "#version 300 es\n"
                                           "precision mediump float;\n"
                                           "uniform vec4 matItem;\n"
                                           "uniform vec4 matDevice;\n"
                                           "uniform vec4 matNone;\n"
                                           "in vec4 sum;\n"
                                           "out vec4 fragColor;\n"
                                           "void main () { fragColor = sum * 1e-6 + matItem + matDevice + matNone; }\n";


class GlDrawFixture : public GrTestContext::Fixture {
protected:
    HGrDevice             device  = nullptr;
    GlContext *           context = nullptr;
    GrUpcallTable         table;
    GlDrawScene           scene;
    const GrUpcallTable * saved = nullptr;

    void SetUp () override {
        Fixture::SetUp();
        GlTestDeviceOpen(&device, &context, 64, 48);
        if (HasFatalFailure())
            return;

        scene.context = context;
        s_glDraw      = &scene;
        table         = *context->upcalls;
        GlDrawUpcalls::Serve(&table);
        Serve(GR_UPCALL_GET_CONSTANTS, (GrUpcall)(void *)GlDrawConstants);
        Serve(GR_UPCALL_GET_MODEL_TRANSFORMS, (GrUpcall)(void *)GlDrawModelTransforms);
        saved            = context->upcalls;
        context->upcalls = &table;

        GLuint vs = GlShaderCompile(GL_VERTEX_SHADER, (int)strlen(s_glDrawVertexText), s_glDrawVertexText);
        GLuint fs = GlShaderCompile(GL_FRAGMENT_SHADER, (int)strlen(s_glDrawFragmentText), s_glDrawFragmentText);
        ASSERT_NE(vs, 0u);
        ASSERT_NE(fs, 0u);
        scene.program = GlProgramLink(vs, fs);
        glDeleteShader(vs);
        glDeleteShader(fs);
        ASSERT_NE(scene.program, 0u);
        scene.record          = new GlProgramRecord();
        scene.record->program = scene.program;
        for (u32 id = 0; id < GLSTATE_UNIFORM_COUNT; ++id) {
            GLint location      = glGetUniformLocation(scene.program, GlUniformName(id));
            scene.locations[id] = location < 0 ? 0xFFFFFFFF : (GlUniformVec4Count(id) << 16 | (u32)location);
        }
        GlDrawSetShaderProcsForTest(GlDrawSelectPass, GlDrawSetupProgram);
    }

    void TearDown () override {
        GlDrawSetShaderProcsForTest(nullptr, nullptr);
        GlTestStandInSet(0);
        if (context) {
            if (context->drawSelected.program == scene.record)
                context->drawSelected.program = nullptr;
            context->upcalls = saved;
            if (scene.program)
                glDeleteProgram(scene.program);
        }
        delete scene.record;
        GlTestDeviceClose(&device);
        s_glDraw = nullptr;
        Fixture::TearDown();
    }

    void Serve (u32 index, GrUpcall proc) { table.entry[index] = proc; }

    std::vector<u32> DrawnItems () const {
        std::vector<u32> out;
        for (const auto & d : scene.drawn)
            out.push_back(d.first);
        return out;
    }

    // What the program was last sent for a uniform element: the value cache the uploads fill after their
    // GL call (pass: the material shader's own).
    std::vector<float> Uniform (const char * name, unsigned element = 0, bool pass = false) {
        GLint location = glGetUniformLocation(scene.program, name);
        EXPECT_GE(location, 0) << name;
        std::vector<float> value(4, NAN);
        if (location >= 0 && location + element < GL_UNIFORM_CACHE_SLOTS) {
            const float * cached = (pass ? scene.record->passValues : scene.record->values)[location + element];
            value.assign(cached, cached + 4);
        }
        return value;
    }
};

TEST_F(GlDrawFixture, ItemsOfOneFormatDrawTogetherWithinTheirGroupOnly) {
    struct Item {
        u32 format;
        u32 group;
    };
    struct Case {
        const char *      name;
        std::vector<Item> items;    // submodel = position
        std::vector<u32>  expected; // submodels in drawing order
    };
    const Case cases[] = {
        // A, B, A, C, D, E: three formats get a bucket each, the fourth takes D and E in record order.
        { "formats A B A C D E", { { 0, 1 }, { 1, 1 }, { 0, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } }, { 0, 2, 1, 3, 4, 5 } },
        // The fourth bucket's formats stay mixed as they came.
        { "five formats, two of them again",
          { { 0, 1 }, { 1, 1 }, { 0, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 1, 1 }, { 3, 1 } },
          { 0, 2, 1, 6, 3, 4, 5, 7 } },
        { "two groups of the same formats",
          { { 0, 1 }, { 1, 1 }, { 0, 1 }, { 1, 2 }, { 0, 2 }, { 1, 2 } },
          { 0, 2, 1, 3, 5, 4 } },
        // A group value that comes back is another group.
        { "a value that returns", { { 0, 7 }, { 1, 8 }, { 0, 7 }, { 1, 7 } }, { 0, 1, 2, 3 } },
    };
    for (const Case & c : cases) {
        scene.drawn.clear();
        scene.counters[GR_COUNTER_DRAW_CALLS] = 0;
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        batch.Material(1);
        for (u32 i = 0; i < c.items.size(); ++i)
            batch.Draw(i, c.items[i].format, c.items[i].group);
        GlTestStandInSet(GL_STANDIN_RECORD);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        std::vector<std::string> lines = GlTestStandInTake();
        GlTestStandInSet(0);
        EXPECT_EQ(c.expected, DrawnItems()) << c.name;
        u32 draws = 0;
        for (const std::string & line : lines)
            draws += line.rfind("glDrawElements(", 0) == 0;
        EXPECT_EQ(c.items.size(), draws) << c.name;
        EXPECT_EQ(c.items.size(), scene.counters[GR_COUNTER_DRAW_CALLS]) << c.name;
    }
}

TEST_F(GlDrawFixture, AMultiPassShaderDrawsItsWholeRunPassByPass) {
    scene.shaders[1].passes = 2;
    scene.shaders[2].passes = 1;
    GrTestBatchWriter batch;
    batch.Shader(1, 0);
    batch.Material(1);
    batch.Draw(10, 0, 1);
    batch.Draw(11, 0, 1);
    batch.Draw(12, 0, 1);
    batch.Shader(2, 0);
    batch.Draw(13, 0, 1);
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
    const std::vector<std::pair<u32, u32>> expected = { { 10, 0 }, { 11, 0 }, { 12, 0 }, { 10, 1 },
                                                        { 11, 1 }, { 12, 1 }, { 13, 0 } };
    EXPECT_EQ(expected, scene.drawn);
    EXPECT_EQ(7u, scene.counters[GR_COUNTER_DRAW_CALLS]);
    // Materials: bound once per pass of the first shader and once for the second; two on pass 0.
    EXPECT_EQ(3u, scene.counters[GR_COUNTER_MATERIAL_PASSES]);
    EXPECT_EQ(2u, scene.counters[GR_COUNTER_MATERIALS]);
    EXPECT_EQ(0u, context->drawInBatch);
    EXPECT_EQ(0xFFFFFFFFu, context->drawSelected.transformId);
    EXPECT_EQ(nullptr, context->drawSelected.material);
}

TEST_F(GlDrawFixture, AShaderWithoutPassesSkipsItsItems) {
    scene.shaders[3].passes = 0;
    GrTestBatchWriter batch;
    batch.Shader(3, 0);
    batch.Material(1);
    batch.Draw(0, 0, 1);
    batch.Draw(1, 0, 1);
    batch.Shader(1, 0);
    batch.Draw(2, 0, 1);
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
    EXPECT_EQ(std::vector<u32>({ 2 }), DrawnItems());
    EXPECT_EQ(1u, scene.counters[GR_COUNTER_DRAW_CALLS]);
}

// The second pass compares equal to the first pass's depth unless the pass or the item asks for less-equal.
TEST_F(GlDrawFixture, LaterPassesDrawAtEqualDepthUnlessPassOrItemSayLessEqual) {
    struct Case {
        const char * name;
        u32          passFlags, itemFlags, shaderFlags;
        GLint        func;
        GLint        offsetUnits; // of the last pass drawn
    };
    const Case cases[] = {
        { "plain", 0, 0, 0, GL_EQUAL, 0 },
        { "pass flag 0x10", 0x10, 0, 0, GL_LEQUAL, 0 },
        { "item flag 0x40", 0, 0x40, 0, GL_LEQUAL, 0 },
        { "item flag 0x4 overrides 0x10", 0x10, 0x4, 0, GL_EQUAL, 0 },
        { "depth offset on later passes", 0, 0, 0x40000000, GL_EQUAL, -1 },
    };
    for (u32 i = 0; i < arrsize(cases); ++i) {
        const Case & c                 = cases[i];
        scene.shaders[4 + i].passes    = 2;
        scene.shaders[4 + i].passFlags = c.passFlags;
        scene.drawn.clear();
        GrTestBatchWriter batch;
        batch.Shader(4 + i, c.shaderFlags);
        batch.Material(1);
        batch.Draw(0, 0, 1, c.itemFlags);
        batch.Draw(1, 0, 1, c.itemFlags);
        batch.Draw(2, 0, 1, c.itemFlags);
        GlTestStandInSet(GL_STANDIN_RECORD);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        std::vector<std::string> lines = GlTestStandInTake();
        GlTestStandInSet(0);
        const std::vector<std::pair<u32, u32>> expected = {
            { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }
        };
        EXPECT_EQ(expected, scene.drawn) << c.name;
        // The last draw was pass 1: GL holds its state.
        EXPECT_EQ(c.func, GlDrawGet(GL_DRAW_TEST_DEPTH_FUNC)) << c.name;
        GLfloat units = 0;
        glGetFloatv(GL_DRAW_TEST_OFFSET_UNITS, &units);
        EXPECT_EQ((float)c.offsetUnits, units) << c.name;
        EXPECT_EQ(c.offsetUnits != 0 ? 1 : 0, GlDrawGet(GL_POLYGON_OFFSET_FILL)) << c.name;
        // Each state changes at most at the pass boundary: one call per pass at most.
        u32 funcCalls = 0;
        for (const std::string & line : lines)
            funcCalls += line.rfind("glDepthFunc(", 0) == 0;
        EXPECT_LE(funcCalls, 2u) << c.name;
    }
}

TEST_F(GlDrawFixture, DepthAndColourStatesFollowTheShaderPassAndItemFlags) {
    struct Case {
        const char * name;
        u32          shaderFlags, passFlags, itemFlags, depthDisabled;
        GLint        func;
        GLboolean    write, test;
        GLboolean    color[4];
    };
    const GLboolean T = GL_TRUE, F = GL_FALSE;
    const Case      cases[] = {
             { "plain", 0, 0, 0, 0, GL_LEQUAL, T, T, { T, T, T, T } },
             { "item equal", 0, 0, 0x4, 0, GL_EQUAL, T, T, { T, T, T, T } },
             { "shader without test", 0x80, 0, 0, 0, GL_LEQUAL, T, F, { T, T, T, T } },
             { "pass without test", 0, 0x20, 0, 0, GL_LEQUAL, T, F, { T, T, T, T } },
             { "write rule bit 0x800000", 0x800000, 0, 0, 0, GL_LEQUAL, F, T, { T, T, T, T } },
             { "write rule bit 0x2000000", 0x2000000, 0, 0, 0, GL_LEQUAL, F, T, { T, T, T, T } },
             { "unsorted rule alone", 0x4000000, 0, 0, 0, GL_LEQUAL, F, T, { T, T, T, T } },
             { "unsorted rule kept", 0x4400000, 0, 0, 0, GL_LEQUAL, T, T, { T, T, T, T } },
             { "unsorted rule with a sort mode", 0x4400000, 0, 0x20000, 0, GL_LEQUAL, F, T, { T, T, T, T } },
             { "shader without write", 0x100, 0, 0, 0, GL_LEQUAL, F, T, { T, T, T, T } },
             { "pass without write", 0, 0x40, 0, 0, GL_LEQUAL, F, T, { T, T, T, T } },
             { "no colour writes", 0, 0x4, 0, 0, GL_LEQUAL, T, T, { F, F, F, F } },
             { "alpha only", 0, 0x8, 0, 0, GL_LEQUAL, T, T, { F, F, F, T } },
             { "depth off", 0, 0, 0, 1, GL_ALWAYS, F, T, { T, T, T, T } },
             { "depth off, item equal", 0, 0, 0x4, 1, GL_EQUAL, F, T, { T, T, T, T } },
    };
    for (u32 i = 0; i < arrsize(cases); ++i) {
        const Case & c             = cases[i];
        scene.shaders[1].passFlags = c.passFlags;
        context->depthDisabled     = c.depthDisabled;
        GrTestBatchWriter batch;
        batch.Shader(1, c.shaderFlags);
        batch.Material(1);
        batch.Draw(0, 0, 1, c.itemFlags);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        GLint color[4] = { -1, -1, -1, -1 };
        glGetIntegerv(GL_DRAW_TEST_COLOR_WRITEMASK, color);
        EXPECT_EQ(c.func, GlDrawGet(GL_DRAW_TEST_DEPTH_FUNC)) << c.name;
        EXPECT_EQ((GLint)c.write, GlDrawGet(GL_DRAW_TEST_DEPTH_WRITEMASK)) << c.name;
        EXPECT_EQ((GLint)c.test, GlDrawGet(GL_DEPTH_TEST)) << c.name;
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ((GLint)c.color[k], color[k]) << c.name << " channel " << k;
    }
    context->depthDisabled = 0;
}

TEST_F(GlDrawFixture, ClearsThatTurnMasksBackOnAreSeenByTheNextItem) {
    scene.shaders[1].passFlags = 0x8;  // alpha only
    scene.shaders[2].passFlags = 0x40; // no depth writes
    for (u32 shader : { 1u, 2u }) {
        GrTestBatchWriter batch;
        batch.Shader(shader, 0);
        batch.Material(1);
        batch.Draw(0, 0, 1);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
        // A clear of colour and depth turns the masks on behind the draw state's back.
        const u32 black = 0;
        GrDeviceClear(device, 3, &black);
        ASSERT_TRUE(GrDeviceFlush(device));
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
        GLint color[4] = { -1, -1, -1, -1 };
        glGetIntegerv(GL_DRAW_TEST_COLOR_WRITEMASK, color);
        if (shader == 1) {
            EXPECT_EQ(0, color[0]);
            EXPECT_EQ(1, color[3]);
        }
        else {
            EXPECT_EQ(0, GlDrawGet(GL_DRAW_TEST_DEPTH_WRITEMASK));
        }
    }
}

TEST_F(GlDrawFixture, LitItemsListAtMostSevenOfAKindAndSumEveryAmbient) {
    // Slots 0 to 8 point lights, 9 to 11 directional; ambient of slot s is 0.001 x 2^(s % 10).
    for (u32 slot = 0; slot < 12; ++slot) {
        const float diffuse[3] = { 0.5f, 0.25f, 0.125f }; // blue, green, red
        const float ambient    = 0.001f * (float)(1u << (slot % 10));
        const float second[3]  = { ambient, ambient, ambient };
        const float vec[3]     = { (float)slot, 1.0f, 2.0f };
        const u32   type       = slot < 9 ? GR_LIGHT_OMNI : GR_LIGHT_DIRECTIONAL;
        GlDrawSetLight(context, GrTestLightRecord(slot, type, diffuse, second, vec, 64.0f + (float)slot));
    }
    struct Case {
        const char *     name;
        u32              mask;
        u32              itemFlags;
        u32              fvfIndex;
        std::vector<u32> dir; // slots, highest first
        std::vector<u32> point;
    };
    const Case cases[] = {
        { "nine point lights", 0x1FF, 0, 1, {}, { 8, 7, 6, 5, 4, 3, 2 } },
        { "three directional and two point", 0xE03, 0, 1, { 11, 10, 9 }, { 1, 0 } },
        { "without directionals", 0xE03, 0x1000, 1, {}, { 1, 0 } },
        // The vertices carry their own colour: nothing is gathered.
        { "diffuse vertices", 0x1FF, 0, 2, {}, {} },
    };
    for (const Case & c : cases) {
        GrTestBatchWriter batch;
        batch.Shader(1, 0x80000);
        batch.Material(1);
        batch.Draw(0, c.fvfIndex, 1, c.itemFlags, c.mask);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        const GlDrawSelected & sel = context->drawSelected;
        EXPECT_EQ(c.dir, std::vector<u32>(sel.dirLights, sel.dirLights + sel.dirCount)) << c.name;
        EXPECT_EQ(c.point, std::vector<u32>(sel.pointLights, sel.pointLights + sel.pointCount)) << c.name;
        EXPECT_EQ(c.dir.size(), scene.setupDirLights) << c.name;
        EXPECT_EQ(c.point.size(), scene.setupPointLights) << c.name;
        if (c.fvfIndex == 2)
            continue;
        float sum = 0;
        for (u32 slot = 0; slot < 12; ++slot)
            sum += (c.mask >> slot) & 1 ? 0.001f * (float)(1u << (slot % 10)) : 0.0f;
        std::vector<float> ambient = Uniform("grLightAmbient");
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(sum, ambient[k]) << c.name;
        // The first point light: position with its reach over 32, red-first colour with its reach.
        const float        far0 = 64.0f + (float)c.point[0];
        std::vector<float> pos  = Uniform("grLightPtPos0");
        std::vector<float> col  = Uniform("grLightPtDiffuse0");
        EXPECT_EQ(std::vector<float>({ (float)c.point[0], 1.0f, 2.0f, far0 / 32.0f }), pos) << c.name;
        EXPECT_EQ(std::vector<float>({ 0.125f, 0.25f, 0.5f, far0 }), col) << c.name;
        std::vector<float> dir = Uniform("grLightDirDir0");
        if (c.dir.empty())
            EXPECT_EQ(std::vector<float>(4, 0.0f), dir) << c.name;
        else
            EXPECT_EQ(std::vector<float>({ (float)c.dir[0], 1.0f, 2.0f, 0.0f }), dir) << c.name;
    }
}

TEST_F(GlDrawFixture, OneClipPlaneIsTheProjectionsThirdColumnBeforeTheDepthConversion) {
    const float plane[4] = { 0.0f, 0.6f, 0.8f, -1.5f };
    context->clipPlanes  = 1;
    context->clipPlaneArray.SetCount(1);
    memcpy(context->clipPlaneArray[0].v, plane, sizeof(plane));
    const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // Depth 0..w becomes -w..w.
    const float depthToGl[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1 };

    // Identity view and projection: the plane itself is the third column, then the conversion.
    memcpy(scene.view, identity, sizeof(identity));
    memcpy(scene.proj, identity, sizeof(identity));
    GrTestBatchWriter batch;
    batch.Shader(1, 0);
    batch.Material(1);
    batch.Draw(0, 0, 1);
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
    float folded[16];
    memcpy(folded, identity, sizeof(identity));
    for (unsigned r = 0; r < 4; ++r)
        folded[4 * r + 2] = plane[r];
    float expected[16];
    GlDrawMul(folded, depthToGl, expected);
    // The stored projection is kept until the transform changes; the batch end forgets the transform only.
    for (unsigned r = 0; r < 4; ++r) {
        const std::string  name = "grProjection row " + std::to_string(r);
        std::vector<float> row  = Uniform("grProjection", r);
        // Uploaded transposed: uniform row r is column r.
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_NEAR(expected[4 * k + r], row[k], 1e-6f) << name << " " << k;
    }

    // A translated, mirrored view and a perspective: clip z of every world point is 2 x its plane value - w.
    struct Case {
        const char * name;
        float        view[16];
    };
    const Case cases[] = {
        { "plain", { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1 } },
        { "mirrored", { -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 5, 1 } },
    };
    const float proj[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0 };
    for (const Case & c : cases) {
        memcpy(scene.view, c.view, sizeof(c.view));
        memcpy(scene.proj, proj, sizeof(proj));
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        std::vector<float> rows[4];
        for (unsigned r = 0; r < 4; ++r)
            rows[r] = Uniform("grWorldViewProj", r);
        const float points[3][4] = { { 0, 0, 0, 1 }, { 1, -2, 3, 1 }, { -4, 5, 0.5f, 1 } };
        for (const auto & x : points) {
            float viewed[4], clip[4];
            for (unsigned j = 0; j < 4; ++j)
                viewed[j] = x[0] * c.view[j] + x[1] * c.view[4 + j] + x[2] * c.view[8 + j] + x[3] * c.view[12 + j];
            for (unsigned j = 0; j < 4; ++j)
                clip[j] =
                    viewed[0] * proj[j] + viewed[1] * proj[4 + j] + viewed[2] * proj[8 + j] + viewed[3] * proj[12 + j];
            const float planeValue = plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] + plane[3];
            clip[2]                = 2.0f * planeValue - clip[3];
            for (unsigned r = 0; r < 4; ++r) {
                float got = rows[r][0] * x[0] + rows[r][1] * x[1] + rows[r][2] * x[2] + rows[r][3] * x[3];
                EXPECT_NEAR(clip[r], got, 1e-4f) << c.name << " component " << r;
            }
        }
    }
    context->clipPlanes = 0;
}

TEST_F(GlDrawFixture, WithoutClipPlanesDepthRunsFromMinusWToW) {
    GrTestBatchWriter batch;
    batch.Shader(1, 0);
    batch.Material(1);
    batch.Draw(0, 0, 1);
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
    // The scene's projection maps view depth z to (z - 0.1) with w = z: at z = 0.1 clip z is -w, far away +w.
    std::vector<float> rows[4];
    for (unsigned r = 0; r < 4; ++r)
        rows[r] = Uniform("grViewProj", r);
    struct Case {
        float z;    // world z; the view adds 5
        float ndcZ; // clip z / w
    };
    const Case cases[] = { { -4.9f, -1.0f }, { 1e6f, 1.0f } };
    for (const Case & c : cases) {
        const float p[4] = { 0, 0, c.z, 1 };
        float       clip[4];
        for (unsigned r = 0; r < 4; ++r)
            clip[r] = rows[r][0] * p[0] + rows[r][1] * p[1] + rows[r][2] * p[2] + rows[r][3] * p[3];
        EXPECT_NEAR(c.ndcZ, clip[2] / clip[3], 1e-4f) << c.z;
    }
    std::vector<float> camera = Uniform("grCameraPosition");
    EXPECT_EQ(std::vector<float>({ 0, 0, -5, 1 }), camera);
}

TEST_F(GlDrawFixture, TimeModelColourAndHazeReachTheProgram) {
    const u32 fogColor = 0xFF336699;
    GrDeviceSetFog(device, &fogColor, 10.0f, 110.0f);
    ASSERT_TRUE(GrDeviceFlush(device));
    GrTestBatchWriter batch;
    batch.Shader(1, 0);
    batch.Material(1);
    batch.Draw(0, 0, 1, 0, 0, 0x80FF4020);
    const float before = DxBatchTimeSeconds(TimeGetReal64());
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
    const float        after = DxBatchTimeSeconds(TimeGetReal64());
    std::vector<float> t     = Uniform("grTime");
    const float        seconds =
        (float)((TimeGetReal64() % (28800ull * 10000000ull)) / 10000000ull); // whole seconds, written out here
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(t[0], t[k]);
        if (before <= after) {
            EXPECT_GE(t[k], before);
            EXPECT_LE(t[k], after);
        }
    }
    EXPECT_NEAR(seconds, t[0], 2.0f);
    std::vector<float> color = Uniform("grModelColor");
    const float        k     = 1.0f / 255.0f;
    EXPECT_EQ(std::vector<float>({ 255 * k, 64 * k, 32 * k, 128 * k }), color);
    std::vector<float> haze = Uniform("grHazeColor");
    EXPECT_NEAR(0x33 / 255.0f, haze[0], 1e-6f);
    EXPECT_NEAR(0x66 / 255.0f, haze[1], 1e-6f);
    EXPECT_NEAR(0x99 / 255.0f, haze[2], 1e-6f);
}

// The unfogged share a generated vertex shader writes into v_fog for a view
// depth (mad -depth, P.z, P.w), clamped as the fragment epilogue clamps it.
static float GlDrawFogShare (const std::vector<float> & params, float depth) {
    const float share = -depth * params[2] + params[3];
    return share >= 1.0f ? 1.0f : share >= 0.0f ? share : share < 0.0f ? 0.0f : NAN;
}

TEST_F(GlDrawFixture, FogWhoseStartMeetsItsEndReachesTheProgramAsAStep) {
    // The fog parameters the program receives for a draw under that fog.
    auto drawUnderFog = [this](float start, float end) {
        const u32 fogColor = 0xFF336699;
        GrDeviceSetFog(device, &fogColor, start, end);
        EXPECT_TRUE(GrDeviceFlush(device));
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        batch.Material(1);
        batch.Draw(0, 0, 1);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
        return Uniform("grHazeParams");
    };
    for (float at : { 10.0f, 0.25f, 4000.0f, 3.0e7f }) {
        SCOPED_TRACE(at);
        std::vector<float> params = drawUnderFog(at, at);
        EXPECT_TRUE(isfinite(params[2]) && isfinite(params[3]));
        // No fog nearer, full fog at the distance and beyond.
        EXPECT_EQ(1.0f, GlDrawFogShare(params, 0.0f));
        EXPECT_EQ(1.0f, GlDrawFogShare(params, at * 0.5f));
        EXPECT_EQ(1.0f, GlDrawFogShare(params, at * (1.0f - 1.0f / 4096.0f)));
        EXPECT_EQ(0.0f, GlDrawFogShare(params, at));
        EXPECT_EQ(0.0f, GlDrawFogShare(params, at * (1.0f + 1.0f / 4096.0f)));
        EXPECT_EQ(0.0f, GlDrawFogShare(params, 1.0e30f));
    }
    // Ordinary fog keeps its ramp.
    EXPECT_NEAR(0.5f, GlDrawFogShare(drawUnderFog(10.0f, 30.0f), 20.0f), 1e-6f);
}

TEST_F(GlDrawFixture, UnchangedItemsCostOnlyTheirDrawCall) {
    GrTestBatchWriter one, two;
    for (GrTestBatchWriter * batch : { &one, &two }) {
        batch->Shader(1, 0x80000);
        batch->Material(1);
        batch->Draw(0, 1, 1, 0, 0x3);
    }
    two.Draw(0, 1, 1, 0, 0x3);
    const float diffuse[3] = { 0.5f, 0.5f, 0.5f }, second[3] = { 0.1f, 0.1f, 0.1f }, vec[3] = { 1, 2, 3 };
    GlDrawSetLight(context, GrTestLightRecord(0, GR_LIGHT_OMNI, diffuse, second, vec, 64.0f));
    GlDrawSetLight(context, GrTestLightRecord(1, GR_LIGHT_DIRECTIONAL, diffuse, second, vec, 64.0f));
    // Warm up: the first batch sets every state and uniform.
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, one.Cmd()));
    GlTestStandInSet(GL_STANDIN_RECORD);
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, one.Cmd()));
    std::vector<std::string> single = GlTestStandInTake();
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, two.Cmd()));
    std::vector<std::string> twice = GlTestStandInTake();
    GlTestStandInSet(0);
    // The clock moves between items: the time uniform may be sent again whatever else is unchanged.
    const std::string timeUpload = "glUniform4fv(" + std::to_string(glGetUniformLocation(scene.program, "grTime")) + ",";
    for (std::vector<std::string> * calls : { &single, &twice })
        calls->erase(std::remove_if(calls->begin(), calls->end(),
                                    [&](const std::string & call) { return call.rfind(timeUpload, 0) == 0; }),
                     calls->end());
    // The second, identical item adds its draw call and nothing else.
    ASSERT_EQ(single.size() + 1, twice.size());
    size_t drawAt = 0;
    while (drawAt < single.size() && single[drawAt].rfind("glDrawElements(", 0) != 0)
        ++drawAt;
    ASSERT_LT(drawAt, single.size());
    std::vector<std::string> expected = single;
    expected.insert(expected.begin() + (long)drawAt + 1, single[drawAt]);
    EXPECT_EQ(expected, twice);
}

// The material shader's own constants, bound by name: the item's list first, then the device's constants.
TEST_F(GlDrawFixture, MaterialConstantsComeFromTheItemThenTheDevice) {
    Serve(GR_UPCALL_CONST_GET_NAME, (GrUpcall)(void *)GlDrawConstName);
    GlDrawShaderDef & def = scene.shaders[1];
    def.ownUniforms       = true;
    // (slot, register word) pairs: material constants 0, 1 and 5, and the model colour.
    for (u32 word : { 48u, 0u, 54u + 0u, 1u, 54u + 1u, 2u, 54u + 5u, 3u })
        def.uniforms.Add(word);
    struct Entry {
        u32   id;
        float value[4];
    };
    static const Entry s_entries[] = { { 0, { 0.25f, 0.5f, 0.75f, 1.0f } }, { 3, { 9, 9, 9, 9 } } };
    struct Case {
        const char *       name;
        const Entry *      entries;
        u32                count;
        std::vector<float> item;   // matItem: constant 0
        std::vector<float> device; // matDevice: constant 1
    };
    const Case cases[] = {
        { "from the item", s_entries, 2, { 0.25f, 0.5f, 0.75f, 1.0f }, { 5, 6, 7, 8 } },
        // Without a list constant 0 is the device's first.
        { "from the device", nullptr, 0, { 1, 2, 3, 4 }, { 5, 6, 7, 8 } },
    };
    for (const Case & c : cases) {
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        batch.Material(1);
        batch.Draw(0, 0, 1, 0, 0, 0xFF000000);
        DdiCmdDrawBatch & header = const_cast<DdiCmdDrawBatch &>(batch.Cmd());
        DdiCmdBatchDraw * draw   = (DdiCmdBatchDraw *)((u8 *)&header + header.total - sizeof(DdiCmdBatchDraw));
        draw->params             = c.entries;
        draw->paramCount         = c.count;
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, header)) << c.name;
        EXPECT_EQ(c.item, Uniform("matItem", 0, true)) << c.name;
        EXPECT_EQ(c.device, Uniform("matDevice", 0, true)) << c.name;
        EXPECT_EQ(std::vector<float>(4, 0.0f), Uniform("matNone", 0, true)) << c.name;
    }
}

TEST_F(GlDrawFixture, BumpMatricesAreClampedAndTheMarkerSkippedWithOneErrorPerModel) {
    const float marker = [] {
        u32   bits = 0xFFFFFFFF;
        float f;
        memcpy(&f, &bits, sizeof(f));
        return f;
    }();
    // Coordinate 0 out of range, 1 without the perturbation bit, 2 the marker, 3 in range, 4 a NaN.
    scene.bumpMatrices         = { 1.5f, -2.0f, 0.25f,  -1.0f, 0.5f, 0.5f, 0.5f, 0.5f, marker, 0,
                                   0,    0,     0.125f, -0.5f, 1.0f, 0.0f, NAN,  0.5f, 0.5f,   0.5f };
    const float expected[5][4] = { { 1.0f, -1.0f, 0.25f, -1.0f },
                                   { 7, 7, 7, 7 },
                                   { 7, 7, 7, 7 },
                                   { 0.125f, -0.5f, 1.0f, 0.0f },
                                   { 0, 0.5f, 0.5f, 0.5f } };
    // A value the draw must leave alone where it sets nothing.
    for (u32 coord = 0; coord < 5; ++coord)
        for (unsigned e = 0; e < 4; ++e)
            context->state.fragment.bumpEnvMat[4 * coord + e] = 7.0f;
    GlDrawShaderDef & def = scene.shaders[1];
    def.passFlags         = 0x400;
    def.texTransforms     = { 0x100, 0x1, 0x102, 0x103, 0x104 };
    def.texCoords         = { 0, 0, 0, 0, 0 };
    CTestLogCapture log;
    for (u32 model = 0; model < 2; ++model) {
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        batch.Material(1);
        batch.Draw(0, 0, 1);
        batch.Draw(1, 0, 1);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
    }
    for (u32 coord = 0; coord < 5; ++coord)
        for (unsigned e = 0; e < 4; ++e)
            EXPECT_EQ(expected[coord][e], context->state.fragment.bumpEnvMat[4 * coord + e])
                << "coordinate " << coord << " entry " << e;
    // Every item here is model 1: one line however often it is drawn.
    EXPECT_EQ(1, log.Count(L"Bump matrix of model 1 "));
}

TEST_F(GlDrawFixture, TheTextureFactorFollowsTheShaderFlags) {
    struct Case {
        const char * name;
        u32          shaderFlags;
        u32          color;
        u32          factor; // render state 60 after the item
    };
    // In order: each case starts from the factor the one before left.
    const Case cases[] = {
        { "item colour", 0x20000, 0x80402010, 0x80402010 },
        { "neither flag keeps it", 0, 0x11111111, 0x80402010 },
        { "zero", 0x40000, 0x22222222, 0 },
        // The zero rule only clears a factor that is not zero; then the item colour rule applies.
        { "both rules on a zero factor", 0x60000, 0x33333333, 0x33333333 },
        { "both rules on a non-zero factor", 0x60000, 0x44444444, 0 },
        { "item colour again", 0x20000, 0xFF00FF00, 0xFF00FF00 },
    };
    for (const Case & c : cases) {
        GrTestBatchWriter batch;
        batch.Shader(1, c.shaderFlags);
        batch.Material(1);
        batch.Draw(0, 0, 1, 0, 0, c.color);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        EXPECT_EQ(c.factor, GlShaderRsGet(context, 60)) << c.name;
        EXPECT_EQ(c.factor, context->drawSelected.textureFactor) << c.name;
        // The fragment shaders read it as red, green, blue, alpha.
        const float * block = context->state.fragment.textureFactor;
        EXPECT_FLOAT_EQ((float)((c.factor >> 16) & 0xFF) / 255.0f, block[0]) << c.name;
        EXPECT_FLOAT_EQ((float)(c.factor >> 24) / 255.0f, block[3]) << c.name;
    }
}

// The shaders test against the depth of the last target with depth while the back buffer is drawn into.
TEST_F(GlDrawFixture, TheDepthTextureIsBoundOnItsUnitOnlyWhileTheDepthTestIsOn) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    context->depthTexture = texture;
    struct Case {
        const char * name;
        u32          shaderFlags;
        float        compare; // discardSettings z
        GLuint       bound;
    };
    const Case cases[] = {
        { "test on", 0, 1.0f, texture },
        { "test off", 0x80, 0.0f, 0 },
        { "on again", 0, 1.0f, texture },
    };
    for (const Case & c : cases) {
        GrTestBatchWriter batch;
        batch.Shader(1, c.shaderFlags);
        batch.Material(1);
        batch.Draw(0, 0, 1);
        GlTestStandInSet(GL_STANDIN_RECORD);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        std::vector<std::string> lines = GlTestStandInTake();
        GlTestStandInSet(0);
        EXPECT_EQ(c.compare, context->state.fragment.discardSettings[2]) << c.name;
        // The texture (or none) goes to unit 8, which stays the active one: these items bind no samplers.
        char expected[64];
        snprintf(expected, sizeof(expected), "glBindTexture(0xde1, 0x%x)", c.bound);
        bool bound = false;
        for (const std::string & line : lines)
            bound = bound || line == expected;
        EXPECT_TRUE(bound) << c.name << ": " << expected;
        EXPECT_EQ(0x84C8, GlDrawGet(0x84E0 /* the active unit */)) << c.name;
        EXPECT_EQ((GLint)c.bound, GlDrawGet(0x8069 /* its 2-D binding */)) << c.name;
    }
    // A texture target bound: the back buffer's test has nothing to compare against.
    context->depthTexture = 0;
    glDeleteTextures(1, &texture);
}

// Materials bind when the item's material record or the pass changes, and at the start of every pass.
TEST_F(GlDrawFixture, MaterialsBindOnlyWhenTheirRecordOrThePassChanges) {
    struct Item {
        u32 material; // 0: no new record before the item
        u32 format;
    };
    struct Case {
        const char *      name;
        u32               passes;
        std::vector<Item> items;
        u32               binds, firstPassBinds;
    };
    const Case cases[] = {
        { "one record", 1, { { 1, 0 }, { 0, 0 }, { 0, 0 } }, 1, 1 },
        { "a record per item", 1, { { 1, 0 }, { 2, 0 }, { 3, 0 } }, 3, 3 },
        // Chained A (first record), A (second), B (first): the first record binds again.
        { "a record that comes back", 1, { { 1, 0 }, { 0, 1 }, { 2, 0 } }, 3, 3 },
        { "two passes over one record", 2, { { 1, 0 }, { 0, 0 } }, 2, 1 },
    };
    for (const Case & c : cases) {
        scene.shaders[1].passes                    = c.passes;
        scene.counters[GR_COUNTER_MATERIALS]       = 0;
        scene.counters[GR_COUNTER_MATERIAL_PASSES] = 0;
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        for (u32 i = 0; i < c.items.size(); ++i) {
            if (c.items[i].material)
                batch.Material(c.items[i].material);
            batch.Draw(i, c.items[i].format, 1);
        }
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        EXPECT_EQ(c.binds, scene.counters[GR_COUNTER_MATERIAL_PASSES]) << c.name;
        EXPECT_EQ(c.firstPassBinds, scene.counters[GR_COUNTER_MATERIALS]) << c.name;
    }
}

TEST_F(GlDrawFixture, ASamplerNamingALayerTheMaterialLacksIsFatal) {
    static const u32 s_layers[2] = { 0, 2 };
    struct GlDrawLayerShader {
        static u32 Select (GlContext * ctx, u32 shaderId, u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount,
                           const u32 ** samplerLayers, u32 * texCoordCount, const u32 ** texCoords,
                           const u32 ** texTransforms, u32 * passFlags, bool * lastPass) {
            u32 answer     = GlDrawSelectPass(ctx, shaderId, pass, uniforms, samplerCount, samplerLayers, texCoordCount,
                                              texCoords, texTransforms, passFlags, lastPass);
            *samplerCount  = 2;
            *samplerLayers = s_layers;
            return answer;
        }
        // Two layers: layer 2 is past them.
        static void Material (u32, u32 * count, const u32 ** ids) {
            static const u32 s_ids[2] = { DDI_INVALID_ID, DDI_INVALID_ID };
            *count                    = 2;
            *ids                      = s_ids;
        }
    };
    GlDrawSetShaderProcsForTest(GlDrawLayerShader::Select, GlDrawSetupProgram);
    Serve(GR_UPCALL_GET_MATERIAL_DATA, (GrUpcall)(void *)GlDrawLayerShader::Material);
    GrTestBatchWriter batch;
    batch.Shader(1, 0);
    batch.Material(1);
    batch.Draw(0, 0, 1);
    EXPECT_ASSERTION(GlDrawBatch(context, batch.Cmd()), "layer < layerCount");
    context->drawInBatch = 0;
}

// The material shader's own light slots read the gathered lights: the ambient sum, the first directional.
TEST_F(GlDrawFixture, MaterialShaderLightSlotsReadTheFirstDirectionalAndTheAmbientSum) {
    const float diffuse[3] = { 0.5f, 0.25f, 0.125f }; // blue, green, red
    for (u32 slot : { 9u, 10u }) {
        const float second[3] = { 0.0f, 0.0f, 0.01f * (float)slot }; // red only
        const float vec[3]    = { (float)slot, 1.0f, 2.0f };
        GlDrawSetLight(context, GrTestLightRecord(slot, GR_LIGHT_DIRECTIONAL, diffuse, second, vec, 64.0f));
    }
    GlDrawShaderDef & def = scene.shaders[1];
    def.ownUniforms       = true;
    for (u32 word : { 6u, 0u, 7u, 1u, 15u, 2u })
        def.uniforms.Add(word);
    struct Case {
        const char *       name;
        u32                itemFlags;
        std::vector<float> ambient, dirDiffuse, dirDir;
    };
    const Case cases[] = {
        { "directionals", 0, { 0.19f, 0, 0, 0 }, { 0.125f, 0.25f, 0.5f, 0 }, { 10, 1, 2, 0 } },
        { "directionals not used", 0x1000, { 0.19f, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const Case & c : cases) {
        GrTestBatchWriter batch;
        batch.Shader(1, 0x80000);
        batch.Material(1);
        batch.Draw(0, 1, 1, c.itemFlags, 0x600);
        EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd())) << c.name;
        std::vector<float> ambient = Uniform("grLightAmbient", 0, true);
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(c.ambient[k], ambient[k]) << c.name << " " << k;
        EXPECT_EQ(c.dirDiffuse, Uniform("grLightDirDiffuse0", 0, true)) << c.name;
        EXPECT_EQ(c.dirDir, Uniform("grLightDirDir0", 0, true)) << c.name;
    }
}

// The whole path with the shader module's own objects: a stage-based shader of the core draws a triangle
// over the back buffer.
TEST_F(GlDrawFixture, ARealStageShaderDrawsOverTheBackBuffer) {
    GlDrawSetShaderProcsForTest(nullptr, nullptr);
    const i32    ops[] = { GR_TEXOP_LOAD };
    CIGrShader * core  = IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, nullptr);
    ASSERT_NE(core, nullptr);
    const u32 shaderId = IGrShaderGetId(core);
    // One layer without a texture.
    struct GlDrawOneLayer {
        static void Material (u32, u32 * count, const u32 ** ids) {
            static const u32 s_ids[1] = { DDI_INVALID_ID };
            *count                    = 1;
            *ids                      = s_ids;
        }
    };
    Serve(GR_UPCALL_GET_MATERIAL_DATA, (GrUpcall)(void *)GlDrawOneLayer::Material);
    // Identity camera; a triangle past every edge of the viewport at depth 0.5.
    const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    memcpy(scene.view, identity, sizeof(identity));
    memcpy(scene.proj, identity, sizeof(identity));
    const float corners[3][5] = { { -1, -1, 0.5f, 0, 0 }, { 3, -1, 0.5f, 2, 0 }, { -1, 3, 0.5f, 0, 2 } };
    memcpy(scene.vertexBytes.data(), corners, sizeof(corners));

    const u32 white = 0xFFFFFFFF;
    GrDeviceClear(device, 3, &white);
    ASSERT_TRUE(GrDeviceFlush(device));
    u8 before[4] = {};
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, before);
    EXPECT_EQ(0xFF, before[0]);

    GrTestBatchWriter batch;
    batch.Shader(shaderId, 0);
    batch.Material(1);
    batch.Draw(0, 0, 1);
    GlTestStandInSet(GL_STANDIN_RECORD);
    EXPECT_EQ(DDI_OK, GlDrawBatch(context, batch.Cmd()));
    std::vector<std::string> lines = GlTestStandInTake();
    GlTestStandInSet(0);
    u32 draws = 0;
    for (const std::string & line : lines)
        draws += line.rfind("glDrawElements(", 0) == 0;
    EXPECT_EQ(1u, draws);
    EXPECT_EQ(std::vector<u32>({ 0 }), DrawnItems());
    u8 after[4] = {};
    glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, after);
    // The unbound layer reads black: the triangle covers the white clear.
    EXPECT_NE(0, memcmp(before, after, 3)) << (int)after[0] << " " << (int)after[1] << " " << (int)after[2];
    IGrShaderRelease(core);
}

} // namespace GlDrawTestNs
