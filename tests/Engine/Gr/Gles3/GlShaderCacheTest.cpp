// GlShaderCacheTest: a device's GL shaders shared by bytecode, translated once, generated once per key and
// made simpler while the driver refuses them, with the magenta defaults standing in for failures.
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/Gles3/GlShaderGlsl.h"

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrTestShaderRecords.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <set>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <windows.h>

namespace GlCacheTestNs {

typedef GrTestRecordConst GlCacheConst;
typedef GrTestRecord      GlCacheRecord;

// ps_1_1: mov r0, v0.
static const std::vector<u32> s_glCachePsDiffuse = { 0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x0000FFFF };
// ps_1_1: mov r0, c0.
static const std::vector<u32> s_glCachePsConst = { 0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40000, 0x0000FFFF };
// ps_1_1: tex t0; mov r0, t0.
static const std::vector<u32> s_glCachePsTex = { 0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000001,
                                                 0x800F0000, 0xB0E40000, 0x0000FFFF };
// ps_1_1: lit r0, v0: no GLSL form, so the text does not compile.
static const std::vector<u32> s_glCachePsLit = { 0xFFFF0101, 0x00000010, 0x800F0000, 0x90E40000, 0x0000FFFF };
// vs_1_1: dcl_position v0; m4x4 oPos, v0, c0.
static const std::vector<u32> s_glCacheVsTransform = { 0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014,
                                                       0xC00F0000, 0x90E40000, 0xA0E40000, 0x0000FFFF };
// vs_1_1: dcl_position v0; lit oPos, v0.
static const std::vector<u32> s_glCacheVsLit = { 0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000,
                                                 0x00000010, 0xC00F0000, 0x90E40000, 0x0000FFFF };

static const GlCacheConst s_glCacheWvp = { "grWorldViewProj", 0 | 4 << 16 };

// The GL names in the record's lines of one entry ("glDeleteShader(0x12)" gives 0x12).
static std::multiset<u32> GlCacheNames (const std::vector<std::string> & lines, const char * entry) {
    std::multiset<u32> names;
    const std::string  prefix = std::string(entry) + "(";
    for (const std::string & line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            names.insert((u32)strtoul(line.c_str() + prefix.size(), nullptr, 16));
    return names;
}

static size_t GlCacheCalls (const std::vector<std::string> & lines, const char * entry) {
    return GlCacheNames(lines, entry).size();
}

static std::vector<u32> GlCacheWords (const TArray<u32> * list) {
    return std::vector<u32>(list->Data(), list->Data() + list->Count());
}

// A hidden window with a current ES 3 context on the stand-in, and a cache.
class GlCache : public GlTestCurrentContext {
protected:
    void SetUp () override {
        GlTestCurrentContext::SetUp();
        if (HasFatalFailure())
            return;
        m_cache = GlShaderCacheCreate(nullptr, { GrGetUpcallTable(), DDI_INVALID_ID });
    }

    void TearDown () override {
        GlShaderCacheDestroy(m_cache);
        GlTestCurrentContext::TearDown();
    }

    GLuint Pixel (u32 id, u32 flip = 0, u32 proj = 0, const TArray<u32> ** bindings = nullptr) {
        const TArray<u32> * unused;
        return GlShaderGetPixel(m_cache, id, flip, proj, bindings ? bindings : &unused);
    }

    GLuint Vertex (u32 id, u32 lightKey, u32 fvf, std::vector<u32> texGen = {},
                   const TArray<u32> ** bindings = nullptr) {
        const TArray<u32> * unused;
        return GlShaderGetVertex(m_cache, bindings ? bindings : &unused, id, lightKey, fvf, (u32)texGen.size(),
                                 texGen.data(), 0);
    }

    EGLDisplay      m_display = nullptr;
    EGLContext      m_context = nullptr;
    EGLSurface      m_surface = nullptr;
    HWND            m_window  = nullptr;
    GlShaderCache * m_cache   = nullptr;
};

//============================================================================
// Shaders by bytecode
//============================================================================
TEST_F(GlCache, SameBytecodeTwiceIsOneIdWithTwoReferences) {
    // Two materials' chunks: equal bytes in different places.
    GlCacheRecord first(s_glCachePsConst, { { "grLightAmbient", 0 | 1 << 16 } });
    GlCacheRecord second(s_glCachePsConst, { { "grLightAmbient", 0 | 1 << 16 } });
    GlCacheRecord other(s_glCachePsDiffuse);
    const u32     a = GlShaderCreate(m_cache, first.Get());
    EXPECT_EQ(GlShaderCreate(m_cache, second.Get()), a);
    const u32 b = GlShaderCreate(m_cache, other.Get());
    EXPECT_NE(b, a);
    // The same bytes under another constant name are another shader.
    GlCacheRecord renamed(s_glCachePsConst, { { "grModelColor", 0 | 1 << 16 } });
    const u32     c = GlShaderCreate(m_cache, renamed.Get());
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);

    // Released once it stays; its shader is still there.
    GlShaderRelease(m_cache, a);
    EXPECT_NE(Pixel(a), 0u);
    // Released again the id is free: the next new record takes it.
    GlShaderRelease(m_cache, a);
    EXPECT_ASSERTION(Pixel(a), "ptr");
    GlCacheRecord next(s_glCachePsTex);
    EXPECT_EQ(GlShaderCreate(m_cache, next.Get()), a);
    // A record equal to a held one still finds it.
    EXPECT_EQ(GlShaderCreate(m_cache, other.Get()), b);
}

TEST_F(GlCache, ReleasedIdsComeBackLastFirstAndVertexAndPixelShareTheIds) {
    GlCacheRecord p0(s_glCachePsConst), p1(s_glCachePsDiffuse), v0(s_glCacheVsTransform, { s_glCacheWvp });
    const u32     ids[] = { GlShaderCreate(m_cache, p0.Get()), GlShaderCreate(m_cache, v0.Get()),
                            GlShaderCreate(m_cache, p1.Get()) };
    EXPECT_EQ(std::set<u32>(ids, ids + 3).size(), 3u);
    GlShaderRelease(m_cache, ids[0]);
    GlShaderRelease(m_cache, ids[1]);
    GlCacheRecord n0(s_glCachePsTex), n1(s_glCachePsLit);
    EXPECT_EQ(GlShaderCreate(m_cache, n0.Get()), ids[1]);
    EXPECT_EQ(GlShaderCreate(m_cache, n1.Get()), ids[0]);
    EXPECT_EQ(GlShaderCreate(m_cache, p0.Get()), 3u);
}

TEST_F(GlCache, PixelShaderKeepsItsFirstMasksTranslation) {
    GlCacheRecord record(s_glCachePsTex);
    const u32     id = GlShaderCreate(m_cache, record.Get());
    GlTestStandInSet(GL_STANDIN_RECORD);
    const GLuint first = Pixel(id, 1, 0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Pixel(id, 0, 1), first);
    EXPECT_EQ(Pixel(id, 0, 0), first);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 1u);
}

TEST_F(GlCache, BindingListIsSortedBySlotWithMaterialConstantsAfterTheEngineOnes) {
    // Declared out of order; only the first is read by the bytecode.
    GlCacheRecord record(
        s_glCachePsConst,
        { { "vdCacheTestTint", 0 | 1 << 16 }, { "grWorldViewProj", 1 | 4 << 16 }, { "grLightAmbient", 5 | 1 << 16 } });
    const u32           id       = GlShaderCreate(m_cache, record.Get());
    const TArray<u32> * bindings = nullptr;
    ASSERT_NE(Pixel(id, 0, 0, &bindings), 0u);
    const u32 tint = 54 + GrMatConstLookup("vdCacheTestTint", 1);
    EXPECT_EQ(GlCacheWords(bindings), (std::vector<u32> { 5, 1 | 4 << 16, 6, 5 | 1 << 16, tint, 0 | 1 << 16 }));
}

TEST_F(GlCache, UntranslatablePixelShadersGetTheMagentaDefault) {
    GlCacheRecord   bad(s_glCachePsLit), worse(s_glCachePsLit, { { "grTime", 0 | 1 << 16 } });
    const u32       a = GlShaderCreate(m_cache, bad.Get());
    const u32       b = GlShaderCreate(m_cache, worse.Get());
    CTestLogCapture log;
    const GLuint    shader = Pixel(a);
    EXPECT_NE(shader, 0u);
    EXPECT_EQ(Pixel(b), shader);
    // The default's program is the one made of the defaults, linked once.
    GlTestStandInSet(GL_STANDIN_RECORD);
    const GLuint program = GlShaderGetDefaultProgram(m_cache);
    EXPECT_NE(program, 0u);
    EXPECT_EQ(GlShaderGetDefaultProgram(m_cache), program);
    const std::vector<std::string> lines = GlTestStandInTake();
    EXPECT_EQ(GlCacheCalls(lines, "glLinkProgram"), 1u);
    EXPECT_EQ(GlCacheCalls(lines, "glCompileShader"), 1u) << "only the vertex default is new";
    // Releasing a shader that fell back leaves the shared default alone.
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlShaderRelease(m_cache, a);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glDeleteShader"), 0u);
    EXPECT_EQ(Pixel(b), shader);
}

//============================================================================
// Vertex shaders
//============================================================================
TEST_F(GlCache, PrecompiledVertexShaderVariesByFormatAndGoesWithItsLastReference) {
    GlCacheRecord record(s_glCacheVsTransform, { s_glCacheWvp });
    const u32     id = GlShaderCreate(m_cache, record.Get());
    EXPECT_EQ(GlShaderCreate(m_cache, record.Get()), id);
    GlTestStandInSet(GL_STANDIN_RECORD);
    const TArray<u32> * bindings = nullptr;
    // The light key and generation words of a precompiled shader do not matter; its format does.
    const GLuint a = Vertex(id, 0x1FF, GR_FVF_POSITION, { 3 }, &bindings);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(GlCacheWords(bindings), (std::vector<u32> { 5, 0 | 4 << 16 }));
    EXPECT_EQ(Vertex(id, 0, GR_FVF_POSITION), a);
    const GLuint b = Vertex(id, 0, GR_FVF_POSITION | GR_FVF_NORMAL);
    ASSERT_NE(b, 0u);
    EXPECT_NE(b, a);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 2u);

    GlTestStandInSet(GL_STANDIN_RECORD);
    GlShaderRelease(m_cache, id);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glDeleteShader"), 0u);
    GlShaderRelease(m_cache, id);
    EXPECT_EQ(GlCacheNames(GlTestStandInTake(), "glDeleteShader"), (std::multiset<u32> { a, b }));
    // A new record under the id makes its variants afresh.
    GlCacheRecord again(s_glCacheVsTransform, { { "grViewProj", 0 | 4 << 16 } });
    ASSERT_EQ(GlShaderCreate(m_cache, again.Get()), id);
    GlTestStandInSet(GL_STANDIN_RECORD);
    EXPECT_NE(Vertex(id, 0, GR_FVF_POSITION, {}, &bindings), 0u);
    EXPECT_EQ(GlCacheWords(bindings), (std::vector<u32> { 2, 0 | 4 << 16 }));
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 1u);
}

TEST_F(GlCache, VertexShaderIdsOfTheWrongKindAssert) {
    GlCacheRecord pixel(s_glCachePsConst), vertex(s_glCacheVsTransform, { s_glCacheWvp });
    const u32     p = GlShaderCreate(m_cache, pixel.Get());
    const u32     v = GlShaderCreate(m_cache, vertex.Get());
    EXPECT_ASSERTION(Vertex(p, 0, GR_FVF_POSITION), "!vsData->isPixelShader");
    EXPECT_ASSERTION(Vertex(v + 5, 0, GR_FVF_POSITION), "data");
    EXPECT_ASSERTION(Pixel(v), "ptr->isPixelShader");
    EXPECT_ASSERTION(Pixel(v + 5), "pixelShaderId < m_shaderData.Count()");
}

TEST_F(GlCache, UntranslatableVertexShaderGetsThePositionOnlyDefault) {
    GlCacheRecord   record(s_glCacheVsLit);
    const u32       id = GlShaderCreate(m_cache, record.Get());
    CTestLogCapture log;
    const GLuint    shader = Vertex(id, 0, GR_FVF_POSITION);
    EXPECT_NE(shader, 0u);
    const std::wstring line = L"Failed to transpile vertex shader " + std::to_wstring(id) + L", using default";
    EXPECT_EQ(log.Count(line.c_str()), 1);
    // It is the default the default program links.
    EXPECT_EQ(Vertex(id, 0, GR_FVF_POSITION | GR_FVF_DIFFUSE), shader);
    EXPECT_NE(GlShaderGetDefaultProgram(m_cache), 0u);
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlShaderRelease(m_cache, id);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glDeleteShader"), 0u);
}

TEST_F(GlCache, GeneratedShaderIsMadeOncePerKeyWithItsBindingsSorted) {
    const u32 key = 1 | 1 << 3 | 1 << 6 | 0x100, fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
    GlTestStandInSet(GL_STANDIN_RECORD);
    const TArray<u32> * bindings = nullptr;
    const GLuint        a        = Vertex(0xFFFFFFFF, key, fvf, { 0 }, &bindings);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(Vertex(0xFFFFFFFF, key, fvf, { 0 }), a);
    const std::vector<u32> words = GlCacheWords(bindings);
    ASSERT_GE(words.size(), 4u);
    for (size_t i = 0; i + 3 < words.size(); i += 2)
        EXPECT_LT(words[i], words[i + 2]);
    for (size_t i = 0; i < words.size(); i += 2)
        EXPECT_LT(words[i], 54u);
    // Each of the key's parts makes another shader.
    const GLuint     others[] = { Vertex(0xFFFFFFFF, key, fvf, { 13 }), Vertex(0xFFFFFFFF, key, fvf, {}),
                                  Vertex(0xFFFFFFFF, key | 0x200, fvf, { 0 }),
                                  Vertex(0xFFFFFFFF, key, fvf | GR_FVF_DIFFUSE, { 0 }) };
    std::set<GLuint> names    = { a };
    for (GLuint other : others) {
        EXPECT_NE(other, 0u);
        names.insert(other);
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 5u);
}

// The light keys a refused generated shader is tried with, from the rule: one point light fewer at a
// time, then one directional light fewer at a time, then once without haze (haze bits 2, lights none).
TEST_F(GlCache, RefusedGeneratedShaderIsMadeSimplerAndItsItemsSkipped) {
    const u32 d = 0x100;
    const struct {
        u32              key;
        std::vector<u32> tried;
    } cases[] = {
        { 2 | 3 << 3 | 1 << 6 | d,
          { 2 | 3 << 3 | 1 << 6 | d, 2 | 2 << 3 | 1 << 6 | d, 2 | 1 << 3 | 1 << 6 | d, 2 | 1 << 6 | d, 1 | 1 << 6 | d,
            1 << 6 | d, 2 << 6 | d } },
        { 1 | 0 << 6, { 1, 0, 2 << 6 } },
        // Without haze already: nothing after the lights.
        { 1 << 3 | 2 << 6 | 0x400, { 1 << 3 | 2 << 6 | 0x400, 2 << 6 | 0x400 } },
        { 2 << 6, { 2 << 6 } },
    };
    for (const auto & c : cases) {
        CTestLogCapture log;
        GlTestStandInSet(GL_STANDIN_RECORD | GL_STANDIN_FAIL_COMPILE);
        const TArray<u32> * bindings = nullptr;
        EXPECT_EQ(Vertex(0xFFFFFFFF, c.key, GR_FVF_POSITION | GR_FVF_NORMAL, {}, &bindings), 0u);
        EXPECT_EQ(bindings->Count(), 0u);
        const u32 * tried = nullptr;
        const u32   count = GlShaderCacheTriedKeysForTest(&tried);
        EXPECT_EQ(std::vector<u32>(tried, tried + count), c.tried) << "key 0x" << std::hex << c.key;
        EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), c.tried.size());
        EXPECT_EQ(log.Count(L"Failed to create vertex shader, reducing complexity."), (int)c.tried.size());
        char skip[96];
        snprintf(skip, sizeof(skip), "No vertex shader for light key 0x%x", c.key);
        EXPECT_EQ(log.Count(std::wstring(skip, skip + strlen(skip)).c_str()), 1);

        // Asked again, the key answers at once: no compile, no line.
        EXPECT_EQ(Vertex(0xFFFFFFFF, c.key, GR_FVF_POSITION | GR_FVF_NORMAL), 0u);
        EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 0u);
        EXPECT_EQ(log.Count(L"reducing complexity"), (int)c.tried.size());
        GlTestStandInSet(0);
    }
}

// A key whose constants overflow the registers is refused by the generator itself: the reduction goes on
// until a shader fits, and the key asked for keeps that shader.
TEST_F(GlCache, OverflowingKeyKeepsTheFirstReducedShaderThatFits) {
    const u32              key = 7 | 7 << 3 | 1 << 6 | 0x100 | 0x200;
    const std::vector<u32> texGen(7, 0x8000);
    const u32              fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
    CTestLogCapture        log;
    GlTestStandInSet(GL_STANDIN_RECORD);
    const GLuint shader = Vertex(0xFFFFFFFF, key, fvf, texGen);
    ASSERT_NE(shader, 0u);
    const u32 * tried = nullptr;
    const u32   count = GlShaderCacheTriedKeysForTest(&tried);
    ASSERT_GE(count, 2u);
    // Point lights go first, one at a time.
    for (u32 i = 0; i < count; ++i)
        EXPECT_EQ(tried[i], key - 8 * i) << i;
    // Refused keys never reached the driver.
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 1u);
    EXPECT_EQ(log.Count(L"reducing complexity"), (int)count - 1);
    EXPECT_EQ(Vertex(0xFFFFFFFF, key, fvf, texGen), shader);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 0u);
    // The reduced key itself is another entry: asked directly it builds its own shader.
    EXPECT_NE(Vertex(0xFFFFFFFF, tried[count - 1], fvf, texGen), shader);
}

TEST(GlCacheDeath, EightGenerationWordsAssert) {
    const u32 texGen[8] = {};
    EXPECT_ASSERTION_DEATH(
        {
            GlShaderCache *     cache = GlShaderCacheCreate(nullptr, { GrGetUpcallTable(), DDI_INVALID_ID });
            const TArray<u32> * bindings;
            GlShaderGetVertex(cache, &bindings, 0xFFFFFFFF, 0, GR_FVF_POSITION, 8, texGen, 0);
        },
        "texGenCount < arrsize(key.texGen)");
}

//============================================================================
// Stage fragment shaders
//============================================================================
TEST_F(GlCache, StageProgramIsCompiledOncePerDistinctInput) {
    // Stage 0 modulating texture and vertex colour, then the closing pair.
    const u32 words[] = { 1 << 1 | 1 << 3, 4, 0, 0, 0, 0 };
    const u32 count   = (u32)arrsize(words);
    GlTestStandInSet(GL_STANDIN_RECORD);
    const GLuint a = GlShaderGetTss(m_cache, 0, 0, 1, 0, count, words);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(GlShaderGetTss(m_cache, 0, 0, 1, 0, count, words), a);
    // Another copy of equal words is the same input.
    std::vector<u32> copy(words, words + count);
    EXPECT_EQ(GlShaderGetTss(m_cache, 0, 0, 1, 0, count, copy.data()), a);
    std::set<GLuint> names     = { a };
    const u32        changed[] = { 1 << 1 | 1 << 3, 7, 0, 0, 0, 0 };
    for (GLuint other :
         { GlShaderGetTss(m_cache, 1, 0, 1, 0, count, words), GlShaderGetTss(m_cache, 0, 1, 1, 0, count, words),
           GlShaderGetTss(m_cache, 0, 0, 0, 0, count, words), GlShaderGetTss(m_cache, 0, 0, 1, 0x1000, count, words),
           GlShaderGetTss(m_cache, 0, 0, 1, 0, count - 2, words),
           GlShaderGetTss(m_cache, 0, 0, 1, 0, count, changed) }) {
        EXPECT_NE(other, 0u);
        names.insert(other);
    }
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(GlCacheCalls(GlTestStandInTake(), "glCompileShader"), 7u);
}

TEST_F(GlCache, RefusedStageProgramGetsTheMagentaDefault) {
    GlCacheRecord bad(s_glCachePsLit);
    const GLuint  magenta = Pixel(GlShaderCreate(m_cache, bad.Get()));
    const u32     words[] = { 1 << 1, 2, 0, 0, 0 };
    GlTestStandInSet(GL_STANDIN_FAIL_COMPILE);
    EXPECT_EQ(GlShaderGetTss(m_cache, 0, 0, 0, 0, 5, words), magenta);
    GlTestStandInSet(0);
    // Kept under its input: no second try.
    EXPECT_EQ(GlShaderGetTss(m_cache, 0, 0, 0, 0, 5, words), magenta);
}

//============================================================================
// Defaults, destruction and the cache's place in the context
//============================================================================
TEST_F(GlCache, DefaultShadersAreTheFixedTextsAndDrawMagenta) {
    EXPECT_STREQ(GlShaderCacheDefaultTextForTest(GL_FRAGMENT_SHADER),
                 "#version 300 es\nprecision highp float;\nout vec4 fragColor;\nvoid main () {\n"
                 "  fragColor = vec4(1.0, 0.0, 1.0, 1.0);\n}\n");
    EXPECT_STREQ(GlShaderCacheDefaultTextForTest(GL_VERTEX_SHADER),
                 "#version 300 es\nprecision highp float;\nlayout(location = 0) in vec3 a_position;\n"
                 "void main () {\n  gl_Position = vec4(a_position, 1.0);\n}\n");
    const std::string out = TestCurrentFolderA() + "\\glsl";
    CreateDirectoryA(out.c_str(), nullptr);
    for (GLenum type : { (GLenum)GL_FRAGMENT_SHADER, (GLenum)GL_VERTEX_SHADER }) {
        FILE * file =
            fopen((out + (type == GL_VERTEX_SHADER ? "\\cache_default.vert" : "\\cache_default.frag")).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs(GlShaderCacheDefaultTextForTest(type), file);
        fclose(file);
    }

    // A triangle over the whole window, through the default program.
    const GLuint program = GlShaderGetDefaultProgram(m_cache);
    ASSERT_NE(program, 0u);
    const float corners[] = { -1, -1, 0, 3, -1, 0, -1, 3, 0 };
    GLuint      array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    u8 pixel[4] = {};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glUseProgram(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
}

TEST_F(GlCache, DestroyingDeletesEveryShaderItMadeAndTheDefaultProgram) {
    GlCacheRecord      pixel(s_glCachePsDiffuse), bad(s_glCachePsLit), vertex(s_glCacheVsTransform, { s_glCacheWvp });
    std::multiset<u32> made;
    made.insert(Pixel(GlShaderCreate(m_cache, pixel.Get())));
    const GLuint magenta = Pixel(GlShaderCreate(m_cache, bad.Get()));
    made.insert(magenta);
    made.insert(Vertex(GlShaderCreate(m_cache, vertex.Get()), 0, GR_FVF_POSITION));
    made.insert(Vertex(0xFFFFFFFF, 2 << 6, GR_FVF_POSITION));
    const u32 words[] = { 1 << 1, 2, 0, 0, 0 };
    made.insert(GlShaderGetTss(m_cache, 0, 0, 0, 0, 5, words));
    const GLuint program = GlShaderGetDefaultProgram(m_cache);
    made.insert(Vertex(0xFFFFFFFF, 2 << 6, GR_FVF_POSITION | GR_FVF_DIFFUSE)); // a different key
    // The default vertex shader: made by the program.
    GlTestStandInSet(GL_STANDIN_RECORD);
    GlShaderCacheDestroy(m_cache);
    m_cache                                = nullptr;
    const std::vector<std::string> lines   = GlTestStandInTake();
    const std::multiset<u32>       deleted = GlCacheNames(lines, "glDeleteShader");
    for (u32 name : made)
        EXPECT_EQ(deleted.count(name), 1u) << name;
    EXPECT_EQ(deleted.size(), made.size() + 1) << "and the default vertex shader";
    EXPECT_EQ(GlCacheNames(lines, "glDeleteProgram"), (std::multiset<u32> { program }));
}

TEST_F(GlCache, StateResetMakesTheContextsCacheOnceAndTheReleaseEndsIt) {
    GlContext * context = new GlContext();
    GlShaderResetStates(context);
    GlShaderCache * cache = context->shaderCache;
    ASSERT_NE(cache, nullptr);
    GlStateRelease(context);
    GlShaderResetStates(context);
    EXPECT_EQ(context->shaderCache, cache);
    GlShaderReleaseAll(context);
    EXPECT_EQ(context->shaderCache, nullptr);
    delete context;
}

} // namespace GlCacheTestNs
