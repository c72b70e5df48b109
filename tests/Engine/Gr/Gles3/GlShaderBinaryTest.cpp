// GlShaderBinaryTest: precompiled material shaders on the OpenGL ES 3 back-end, over DX9S chunks written by
// their layout: the technique chosen by quality alone, passes applied through the render-state code, flipped
// and projected stages compiled into the fragment shader, and the shader cache's ids given back.
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Dx/DxShaderRecord.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDx9sWriter.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatFileWriter.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestMaterial.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlState.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "GlTestDevice.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace GlShaderBinaryTestNs {

//============================================================================
// Programs and chunks
//============================================================================
// ps_1_1: mov r0, v0.
static const std::vector<u32> kGlBinPixel = {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x0000FFFF};
// ps_1_1: tex t0; tex t1; mul r0, t0, t1.
static const std::vector<u32> kGlBinTwoStages = {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000042, 0xB00F0001,
                                                 0x00000005, 0x800F0000, 0xB0E40000, 0xB0E40001, 0x0000FFFF};
// ps_1_1: mov r0, c0 (one material constant).
static const std::vector<u32> kGlBinConstant = {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40000, 0x0000FFFF};
// vs_1_1: dcl_position v0; mov oPos, v0.
static const std::vector<u32> kGlBinVertex = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000,
                                              0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};

// Direct3D 9 numbers, written out here rather than taken from the code under test.
enum : u32 {
    GlBinRsSrcBlend      = 19,
    GlBinRsCullMode      = 22,
    GlBinRsAlphaBlend    = 27,
    GlBinRsFogColor      = 34,
    GlBinSampMinFilter   = 6,
    GlBinSampMipFilter   = 7,
    GlBinSampMaxAniso    = 10,
    GlBinCullNone        = 1,
    GlBinCullCw          = 2,
    GlBinCullCcw         = 3,
    GlBinMaterialHalfLit = 0x4000, // the material flag the core turns into shader flag 0x1000
};

// Pixel program 0, vertex program 1, the two-stage program 2; stage definition 0 binds layer 0, 1 layer 1.
static Dx9sChunkDef GlBinChunk (const std::vector<Dx9sTechDef> & techs) {
    Dx9sChunkDef c;
    c.stageDefs = {{0, {1u << GlBinSampMipFilter, 2}}, {1, {}}};
    c.programs  = {{kGlBinPixel, {}}, {kGlBinVertex, {}}, {kGlBinTwoStages, {}}};
    c.techs     = techs;
    return c;
}

static Dx9sPassDef GlBinPass (u32 flags = 0) {
    Dx9sPassDef p;
    p.stages = {0};
    p.flags  = flags;
    return p;
}

static Dx9sTechDef GlBinTech (const char * name, u16 ps = 0, u16 vs = 0) {
    return Dx9sTechDef{name, ps, vs, {GlBinPass()}};
}

//============================================================================
// The fixture: a device of the core on the stand-in, materials over chunks
//============================================================================
class GlBinFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        GlTestDeviceOpen(&m_device, &m_ctx, 32, 32);
        if (HasFatalFailure())
            return;
        m_ctx->shaderQuality = 3;
        SetMetric(GR_METRIC_ADVANCED_OPTION, 0);
        m_plain  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, 0);
        m_target = GrTextureCreateRenderTarget(Coord2u{4, 4}, 0);
    }
    void TearDown () override {
        GlTestStandInSet(0);
        for (CGlShader * shader : m_shaders)
            delete shader;
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        HandleCloseSafe(m_plain);
        HandleCloseSafe(m_target);
        GlTestDeviceClose(&m_device);
        Fixture::TearDown();
    }

    void SetMetric (u32 metric, u32 value) {
        GrDdiSetModeMetric(m_ctx->deviceIndex, GR_MODE_WINDOWED, metric, value, false);
    }

    // A material over the chunk with the plain texture as layer 0 and the render target as layer 1; `layers`
    // maps the passes' layer sources to material layers. Its shader id.
    u32 Material (const Dx9sChunkDef & chunk, const std::vector<i32> & layers = {}, u32 materialFlags = 0) {
        MatfHeader h;
        h.textures          = 2;
        h.texTransformRange = (u32)layers.size();
        std::string file    = MatfFile({{"GRMT", MatfGrmt(h)}, {"DX9S", Dx9sWrite(chunk)}});
        HGrTexture  tex[2]  = {m_plain, m_target};
        u32         shaderId;
        HGrMaterial m = GrTestMaterialFromFile(file, 2, tex, layers, materialFlags, &shaderId);
        EXPECT_NE(m, nullptr);
        m_materials.push_back(m);
        return shaderId;
    }

    CGlShader * Make (u32 shaderId) {
        while (m_ctx->shaderArray.Count() <= shaderId)
            m_ctx->shaderArray.Add(nullptr);
        CGlShader * shader = GlShaderBinaryCreate(m_ctx, shaderId);
        m_shaders.push_back(shader);
        return shader;
    }
    void Drop (CGlShader * shader) {
        for (CGlShader *& s : m_shaders) {
            if (s == shader)
                s = nullptr;
        }
        delete shader;
    }

    struct PassOut {
        u32                 result = 0, samplerCount = 0, texCoordCount = 0, passFlags = 0;
        const TArray<u32> * uniforms = nullptr;
        const u32 *         samplerLayers = nullptr, *texCoords = nullptr, *texTransforms = nullptr;
    };
    PassOut Begin (CGlShader * shader, u32 pass) {
        PassOut o;
        o.result = shader->BeginPass(pass, &o.uniforms, &o.samplerCount, &o.samplerLayers, &o.texCoordCount,
                                     &o.texCoords, &o.texTransforms, &o.passFlags);
        return o;
    }

    // Whether this build's shader cache keeps records (ids below 0xFFFFFFFF).
    bool CacheKeepsRecords () {
        std::string bytes  = Dx9sWrite(GlBinChunk({}));
        MatfBytes   w;
        w.bytes            = bytes;
        size_t table       = 12 + (size_t)(i32)w.Get(12);
        size_t rec         = table + (size_t)(i32)w.Get(table);
        std::string record = bytes.substr(rec);
        u32 id = GlShaderCreate(m_ctx->shaderCache, (const DxShaderRecord *)record.data());
        if (id == 0xFFFFFFFF)
            return false;
        GlShaderRelease(m_ctx->shaderCache, id);
        return true;
    }

    HGrDevice                m_device = nullptr;
    GlContext *              m_ctx    = nullptr;
    HGrTexture               m_plain  = nullptr;
    HGrTexture               m_target = nullptr;
    std::vector<CGlShader *> m_shaders;
    std::vector<HGrMaterial> m_materials;
};

static int GlBinLogCount (const std::vector<TestLogLine> & lines, const std::wstring & text) {
    int count = 0;
    for (const TestLogLine & line : lines)
        count += line.first == LOG_ERROR && line.second == text;
    return count;
}

//============================================================================
// Techniques
//============================================================================
TEST_F(GlBinFixture, TechniqueChosenByQualityAloneEveryTechniqueFits) {
    struct {
        std::vector<Dx9sTechDef> techs;
        i32                      quality;
        u32                      chosen; // 0xFFFFFFFF: none
        bool                     logs;
    } cases[] = {
        // Versions no device reaches do not rule a technique out here.
        {{GlBinTech("h", 0x0400, 0x0400), GlBinTech("m")}, 3, 0, false},
        {{GlBinTech("h", 0xFFFF, 0), GlBinTech("m", 0, 0xFFFF)}, 2, 1, false},
        {{GlBinTech("h"), GlBinTech("m"), GlBinTech("l")}, 3, 0, false},
        {{GlBinTech("h"), GlBinTech("m"), GlBinTech("l")}, 2, 1, false},
        {{GlBinTech("h"), GlBinTech("m"), GlBinTech("l")}, 1, 2, false},
        // Quality 1 with h and m only: nothing qualifies and the last (m) is used.
        {{GlBinTech("h"), GlBinTech("m")}, 1, 1, false},
        {{GlBinTech("h", 0x0300, 0x0300), GlBinTech("m", 0x0400, 0)}, 1, 1, false},
        // Another letter is taken at once, with its message.
        {{GlBinTech("m"), GlBinTech("x"), GlBinTech("h")}, 1, 1, true},
        {{GlBinTech("m"), GlBinTech("x"), GlBinTech("h")}, 2, 0, false},
        // Quality 0 or no technique: nothing.
        {{GlBinTech("h"), GlBinTech("l")}, 0, 0xFFFFFFFF, false},
        {{}, 3, 0xFFFFFFFF, false},
    };
    int index = 0;
    for (auto & c : cases) {
        SCOPED_TRACE(index++);
        m_ctx->shaderQuality = c.quality;
        u32             id   = Material(GlBinChunk(c.techs));
        CTestLogCapture log;
        CGlShader *     shader = Make(id);
        EXPECT_EQ(c.chosen, GlShaderBinaryGetTechniqueForTest(shader));
        EXPECT_EQ(c.chosen != 0xFFFFFFFF, shader->IsReady());
        EXPECT_EQ(c.chosen != 0xFFFFFFFF ? 1u : 0u, shader->GetPassCount());
        EXPECT_EQ(c.logs ? 1 : 0, GlBinLogCount(log.Lines(), L"Invalid shader technique name for " + std::to_wstring(id) + L"."));
        Drop(shader);
    }
}

// A chunk the one validator refuses logs its message and gives no passes; nothing is fatal.
TEST_F(GlBinFixture, InvalidChunkLogsAndGivesNoPasses) {
    Dx9sChunkDef eightStages = GlBinChunk({GlBinTech("h")});
    eightStages.techs[0].passes[0].stages = {0, 0, 0, 0, 0, 0, 0, 0};
    Dx9sChunkDef vertexAsPixel = GlBinChunk({GlBinTech("h")});
    vertexAsPixel.techs[0].passes[0].pixel = 1;
    Dx9sChunkDef eightLayers = GlBinChunk({GlBinTech("h")});
    eightLayers.techs[0].passes[0].layerFlags   = std::vector<u32>(8, 0);
    eightLayers.techs[0].passes[0].layerSources = std::vector<u32>(8, 0xFFFFFFFF);
    for (const Dx9sChunkDef * c : {&eightStages, &vertexAsPixel, &eightLayers}) {
        u32             id = Material(*c);
        CTestLogCapture log;
        CGlShader *     shader = Make(id);
        EXPECT_FALSE(shader->IsReady());
        EXPECT_EQ(0u, shader->GetPassCount());
        EXPECT_EQ(0u, Begin(shader, 0).result);
        EXPECT_EQ(1, GlBinLogCount(log.Lines(), L"Invalid shader data for " + std::to_wstring(id) + L"."));
        Drop(shader);
    }
}

//============================================================================
// Fragment shader masks
//============================================================================
// Flip: the stage binds a material layer that is a render target (layer 1 here). Projection: the stage has a
// layer whose flag word is not -1 and has 0x100.
TEST_F(GlBinFixture, FlipAndProjectionMasksFollowLayersAndFlagWords) {
    struct {
        std::vector<Dx9sStageDef> defs;
        std::vector<u32>          layerFlags;
        u32                       flip, proj;
    } cases[] = {
        {{{0, {}}, {1, {}}}, {0x100, 0}, 0x2, 0x1},
        {{{1, {}}, {0, {}}}, {0, 0x103}, 0x1, 0x2},
        // -1 has the bit, but names no layer; a stage past the layers is never projected.
        {{{1, {}}, {1, {}}, {-1, {}}}, {0xFFFFFFFF, 0x100}, 0x3, 0x2},
        {{{0, {}}, {0, {}}}, {0x100}, 0x0, 0x1},
        {{{-1, {}}, {5, {}}}, {}, 0x0, 0x0},
    };
    int index = 0;
    for (auto & c : cases) {
        SCOPED_TRACE(index++);
        Dx9sChunkDef chunk = GlBinChunk({GlBinTech("h")});
        chunk.stageDefs    = c.defs;
        Dx9sPassDef & pass = chunk.techs[0].passes[0];
        pass.stages.clear();
        for (u32 s = 0; s < c.defs.size(); ++s)
            pass.stages.push_back(s);
        pass.layerFlags   = c.layerFlags;
        pass.layerSources = std::vector<u32>(c.layerFlags.size(), 0xFFFFFFFF);
        CGlShader * shader = Make(Material(chunk));
        ASSERT_EQ(1u, shader->GetPassCount());
        u32 flip = 0xDEAD, proj = 0xDEAD;
        ASSERT_TRUE(GlShaderBinaryGetMasksForTest(shader, 0, &flip, &proj));
        EXPECT_EQ(c.flip, flip);
        EXPECT_EQ(c.proj, proj);
        Drop(shader);
    }
}

// The text the cache compiled for the pass: stage 0 divides by w, stage 1 reads flipped.
TEST_F(GlBinFixture, ProjectedAndFlippedStagesAppearInTheFragmentText) {
    if (!CacheKeepsRecords())
        GTEST_SKIP() << "this build's shader cache keeps no records";
    Dx9sChunkDef chunk = GlBinChunk({GlBinTech("h")});
    Dx9sPassDef & pass = chunk.techs[0].passes[0];
    pass.stages        = {0, 1};
    pass.pixel         = 2;
    pass.layerFlags    = {0x100, 0};
    pass.layerSources  = {0xFFFFFFFF, 0xFFFFFFFF};
    CGlShader * shader = Make(Material(chunk));
    ASSERT_EQ(1u, shader->GetPassCount());
    m_ctx->drawSelected.fragmentShader = 0;
    ASSERT_EQ(1u, Begin(shader, 0).result);
    GLuint fragment = m_ctx->drawSelected.fragmentShader;
    ASSERT_NE(0u, fragment);

    // The stand-in passes the text through to the desktop driver, which gives it back.
    typedef PROC(WINAPI * GlBinGetProc)(LPCSTR);
    typedef void(WINAPI * GlBinGetSource)(GLuint, GLsizei, GLsizei *, char *);
    HMODULE      opengl  = GetModuleHandleW(L"opengl32.dll");
    ASSERT_NE(nullptr, opengl);
    GlBinGetProc getProc = (GlBinGetProc)(void *)GetProcAddress(opengl, "wglGetProcAddress");
    ASSERT_NE(nullptr, getProc);
    GlBinGetSource getSource = (GlBinGetSource)(void *)getProc("glGetShaderSource");
    ASSERT_NE(nullptr, getSource);
    std::vector<char> text(1 << 16);
    GLsizei           length = 0;
    getSource(fragment, (GLsizei)text.size(), &length, text.data());
    std::string source(text.data(), (size_t)length);
    EXPECT_NE(std::string::npos, source.find("v_texcoord0.xy / v_texcoord0.w")) << source;
    EXPECT_NE(std::string::npos, source.find("1.0 - (v_texcoord1.xy).y")) << source;
    EXPECT_EQ(std::string::npos, source.find("v_texcoord1.xy / v_texcoord1.w")) << source;
    EXPECT_EQ(std::string::npos, source.find("1.0 - (v_texcoord0")) << source;
}

//============================================================================
// Applying a pass
//============================================================================
// The render-state block, then the cull mode (the material's choice over the pass's), then the fog colour
// by the pass flags while the device fogs.
TEST_F(GlBinFixture, PassAppliesStatesCullingAndFogColour) {
    struct {
        u32  passFlags, materialFlags;
        bool fog;
        u32  cull, fogColor;
    } cases[] = {
        {0x0, 0, true, GlBinCullNone, 0xFF405060},
        {0x1, 0, true, GlBinCullCcw, 0xFF405060},
        {0x2 | 0x80, 0, true, GlBinCullCw, 0},
        {0x100, 0, true, GlBinCullNone, 0xFF7F7F7F},
        {0x200, 0, true, GlBinCullNone, 0xFFFFFFFF},
        {0x180, 0, true, GlBinCullNone, 0},
        {0x300, 0, true, GlBinCullNone, 0xFF7F7F7F},
        {0x1, GR_MATERIAL_DISABLE_CULLING, true, GlBinCullNone, 0xFF405060},
        {0x2, GR_MATERIAL_DISABLE_CULLING, true, GlBinCullNone, 0xFF405060},
        // Without fog the colour is left as it was.
        {0x80, 0, false, GlBinCullNone, 0x12345678},
    };
    int index = 0;
    for (auto & c : cases) {
        SCOPED_TRACE(index++);
        Dx9sPassDef pass = GlBinPass(c.passFlags);
        // The block's own cull mode gives way to the pass record's, which is set after it.
        pass.renderBlock = {(1u << GlBinRsSrcBlend) | (1u << GlBinRsCullMode) | (1u << GlBinRsAlphaBlend), 0, 5,
                            GlBinCullCw, 1};
        CGlShader * shader = Make(Material(GlBinChunk({{"h", 0, 0, {pass}}}), {}, c.materialFlags));
        GlShaderSetRenderState(m_ctx, GlBinRsFogColor, 0x12345678);
        m_ctx->fogEnabled   = c.fog ? 1 : 0;
        m_ctx->fogColorWord = 0xFF405060;
        PassOut o = Begin(shader, 0);
        ASSERT_EQ(1u, o.result);
        EXPECT_EQ(c.passFlags, o.passFlags);
        EXPECT_EQ(5u, GlShaderRsGet(m_ctx, GlBinRsSrcBlend));
        EXPECT_EQ(1u, GlShaderRsGet(m_ctx, GlBinRsAlphaBlend));
        EXPECT_EQ(c.cull, GlShaderRsGet(m_ctx, GlBinRsCullMode));
        EXPECT_EQ(c.fogColor, GlShaderRsGet(m_ctx, GlBinRsFogColor));
        Drop(shader);
    }
    m_ctx->fogEnabled = 0;
}

// A pass without a block puts the states a previous pass set back to their defaults; outputs as the pass
// and the material say.
TEST_F(GlBinFixture, PassOutputsAndAnEmptyBlockRestoresDefaults) {
    Dx9sPassDef first = GlBinPass();
    first.renderBlock = {1u << GlBinRsAlphaBlend, 0, 1};
    Dx9sPassDef second  = GlBinPass(0x4);
    second.stages       = {1, 0};
    second.layerFlags   = {0x100, 1, 2};
    second.layerSources = {0xFFFFFFFF, 0x001, 0x102};
    CGlShader * shader  = Make(Material(GlBinChunk({{"h", 0, 0, {first, second}}}), {5, 7}));
    ASSERT_EQ(2u, shader->GetPassCount());
    ASSERT_EQ(1u, Begin(shader, 0).result);
    EXPECT_EQ(1u, GlShaderRsGet(m_ctx, GlBinRsAlphaBlend));
    PassOut o = Begin(shader, 1);
    ASSERT_EQ(1u, o.result);
    EXPECT_EQ(0u, GlShaderRsGet(m_ctx, GlBinRsAlphaBlend));
    EXPECT_EQ(1u, shader->m_pass);
    EXPECT_EQ(0x4u, o.passFlags);
    ASSERT_EQ(2u, o.samplerCount);
    EXPECT_EQ(1u, o.samplerLayers[0]);
    EXPECT_EQ(0u, o.samplerLayers[1]);
    ASSERT_EQ(3u, o.texCoordCount);
    EXPECT_EQ(0x100u, o.texCoords[0]);
    EXPECT_EQ(2u, o.texCoords[2]);
    // Layer sources name the material's layers; one past its two layers reads as none.
    EXPECT_EQ(0xFFFFFFFFu, o.texTransforms[0]);
    EXPECT_EQ(7u, o.texTransforms[1]);
    EXPECT_EQ(0xFFFFFFFFu, o.texTransforms[2]);
    u32 pixelId = 0, samplers = 0;
    shader->GetPassSamplers(1, &pixelId, &samplers);
    EXPECT_EQ(2u, samplers);
}

// A pass at or past the records answers 0 and makes no GL call, nor changes the draw state.
TEST_F(GlBinFixture, PassPastTheRecordsTouchesNothing) {
    CGlShader * shader = Make(Material(GlBinChunk({GlBinTech("h")})));
    ASSERT_EQ(1u, shader->GetPassCount());
    ASSERT_EQ(1u, Begin(shader, 0).result);
    m_ctx->drawSelected.fragmentShader = 0xF00D;
    m_ctx->fogEnabled                  = 1;
    const GlStateBlock before          = m_ctx->state;
    for (u32 pass : {1u, 2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(pass);
        GlTestStandInSet(GL_STANDIN_RECORD);
        PassOut                  o     = Begin(shader, pass);
        std::vector<std::string> calls = GlTestStandInTake();
        GlTestStandInSet(0);
        EXPECT_EQ(0u, o.result);
        EXPECT_TRUE(calls.empty()) << calls.front();
        EXPECT_EQ(0xF00Du, m_ctx->drawSelected.fragmentShader);
        const GlStateBlock & now = m_ctx->state;
        EXPECT_EQ(0, memcmp(before.rsValue, now.rsValue, sizeof(now.rsValue)));
        EXPECT_EQ(before.rsSet, now.rsSet);
        EXPECT_EQ(0, memcmp(before.samplerMask, now.samplerMask, sizeof(now.samplerMask)));
        EXPECT_EQ(0, memcmp(before.samplerValue, now.samplerValue, sizeof(now.samplerValue)));
        EXPECT_EQ(0, memcmp(&before.fragment, &now.fragment, sizeof(now.fragment)));
        EXPECT_EQ(0u, shader->m_pass);
    }
    m_ctx->fogEnabled = 0;
}

// The vertex shader a pass depends on: a precompiled program or a generated one keyed by the pass.
TEST_F(GlBinFixture, VertexInputsOfPrecompiledAndGeneratedPrograms) {
    Dx9sPassDef generated  = GlBinPass();
    generated.vertex       = 3; // the shader count: generated
    generated.lightKey     = 0x5;
    generated.layerFlags   = {0x2C, 0x1};
    generated.layerSources = {0xFFFFFFFF, 0xFFFFFFFF};
    Dx9sPassDef precompiled = GlBinPass();
    precompiled.vertex      = 1;
    for (u32 halfLit : {0u, (u32)GlBinMaterialHalfLit}) {
        SCOPED_TRACE(halfLit);
        CGlShader * shader = Make(Material(GlBinChunk({{"h", 0, 0, {generated, precompiled}}}), {}, halfLit));
        ASSERT_EQ(2u, shader->GetPassCount());
        u32         vs = 0, bits = 0, count = 0;
        const u32 * gen = nullptr;
        shader->GetVertexInputs(0, &vs, &bits, &count, &gen);
        EXPECT_EQ(0xFFFFFFFFu, vs);
        EXPECT_EQ(0x5u + (halfLit ? 0x10 : 0), bits);
        ASSERT_EQ(2u, count);
        EXPECT_EQ(0x2Cu, gen[0]);
        EXPECT_EQ(0x1u, gen[1]);
        shader->GetVertexInputs(1, &vs, &bits, &count, &gen);
        EXPECT_EQ(0u, count);
        Drop(shader);
    }
}

// Passes past the records stop the process with the quoted texts.
TEST_F(GlBinFixture, PassIndexPastTheRecordsAsserts) {
    CGlShader * shader = Make(Material(GlBinChunk({GlBinTech("h")})));
    ASSERT_EQ(1u, shader->GetPassCount());
    u32         a, b, c;
    const u32 * gen;
    EXPECT_ASSERTION(shader->GetPassSamplers(1, &a, &b), "pass < m_passes.Count()");
    EXPECT_ASSERTION(shader->GetVertexInputs(1, &a, &b, &c, &gen), "passIndex < m_passes.Count()");
}

// Anisotropic filtering folds into the stages from the first until one keeps its own filtering, and the
// blocks reach the sampler state.
TEST_F(GlBinFixture, AnisotropicOverrideOfTheSamplerBlocks) {
    const u32 linearMips = 1u << GlBinSampMipFilter;
    const u32 minPoint   = 1u << GlBinSampMinFilter;
    const u32 upgraded   = (1u << GlBinSampMinFilter) | (1u << GlBinSampMipFilter) | (1u << GlBinSampMaxAniso);
    struct {
        u32                           advanced, caps;
        std::vector<Dx9sStageDef>     defs;
        std::vector<std::vector<u32>> blocks;
    } cases[] = {
        {1, 0x2 | 0x4, {{0, {linearMips, 2}}, {1, {minPoint, 1}}, {0, {linearMips, 2}}},
         {{upgraded, 3, 2, 8}, {minPoint, 1}, {linearMips, 2}}},
        {1, 0x8, {{0, {}}}, {{upgraded, 3, 2, 16}}},
        {1, 0x2, {{0, {linearMips, 0}}}, {{linearMips, 0}}},
        {0, 0x8, {{0, {linearMips, 2}}}, {{linearMips, 2}}},
    };
    int index = 0;
    for (auto & c : cases) {
        SCOPED_TRACE(index++);
        SetMetric(GR_METRIC_ADVANCED_OPTION, c.advanced);
        SetMetric(GR_METRIC_CAPS, c.caps);
        Dx9sChunkDef chunk = GlBinChunk({GlBinTech("h")});
        chunk.stageDefs    = c.defs;
        chunk.techs[0].passes[0].stages.clear();
        for (u32 s = 0; s < c.defs.size(); ++s)
            chunk.techs[0].passes[0].stages.push_back(s);
        CGlShader * shader = Make(Material(chunk));
        ASSERT_EQ(1u, shader->GetPassCount());
        const u32 * blocks = GlShaderBinaryGetSamplerBlocksForTest(shader, 0);
        ASSERT_NE(nullptr, blocks);
        ASSERT_EQ(c.defs.size(), blocks[0]);
        for (u32 s = 0; s < c.defs.size(); ++s) {
            SCOPED_TRACE(s);
            const u32 *      block = blocks + blocks[1 + s];
            std::vector<u32> got(block, block + 1 + __builtin_popcount(block[0]));
            EXPECT_EQ(c.blocks[s], got);
        }
        ASSERT_EQ(1u, Begin(shader, 0).result);
        for (u32 s = 0; s < c.defs.size(); ++s) {
            EXPECT_EQ(c.blocks[s][0], m_ctx->state.samplerMask[s]);
            if (c.blocks[s][0] & (1u << GlBinSampMinFilter)) {
                EXPECT_EQ(c.blocks[s][1], m_ctx->state.samplerValue[s][GlBinSampMinFilter]);
            }
        }
        Drop(shader);
    }
    SetMetric(GR_METRIC_ADVANCED_OPTION, 0);
}

//============================================================================
// The shader cache's ids
//============================================================================
// One id per distinct record, taken when the passes load and given back on destruction: a record made after
// the object goes receives the id its pixel program held.
TEST_F(GlBinFixture, DestructionReleasesTheShaderIds) {
    if (!CacheKeepsRecords())
        GTEST_SKIP() << "this build's shader cache keeps no records";
    Dx9sPassDef pass = GlBinPass();
    pass.vertex      = 1;
    u32 id           = Material(GlBinChunk({{"h", 0, 0, {pass, pass}}}));
    CGlShader * shader = Make(id);
    ASSERT_EQ(2u, shader->GetPassCount());
    u32 pixel0, pixel1, samplers;
    shader->GetPassSamplers(0, &pixel0, &samplers);
    shader->GetPassSamplers(1, &pixel1, &samplers);
    EXPECT_EQ(pixel0, pixel1);
    u32 vs, bits, count;
    const u32 * gen;
    shader->GetVertexInputs(0, &vs, &bits, &count, &gen);
    EXPECT_NE(pixel0, vs);
    // A second object over another chunk with the same programs shares the ids.
    CGlShader * twin = nullptr;
    {
        Dx9sPassDef other = pass;
        other.flags       = 0x4;
        u32 twinId        = Material(GlBinChunk({{"h", 0, 0, {other, other}}}));
        ASSERT_NE(id, twinId);
        twin       = Make(twinId);
        u32 twinPixel;
        twin->GetPassSamplers(0, &twinPixel, &samplers);
        EXPECT_EQ(pixel0, twinPixel);
    }
    Drop(shader);
    // The twin still holds them: a new record takes a fresh id.
    Dx9sChunkDef other = GlBinChunk({});
    other.programs     = {{kGlBinConstant, {{0x10000, "glBinTint"}}}};
    std::string bytes  = Dx9sWrite(other);
    MatfBytes   w;
    w.bytes            = bytes;
    size_t      table  = 12 + (size_t)(i32)w.Get(12);
    std::string record = bytes.substr(table + (size_t)(i32)w.Get(table));
    u32 fresh = GlShaderCreate(m_ctx->shaderCache, (const DxShaderRecord *)record.data());
    EXPECT_NE(pixel0, fresh);
    EXPECT_NE(vs, fresh);
    GlShaderRelease(m_ctx->shaderCache, fresh);
    Drop(twin);
    // Now both ids are free and the next new record takes the last freed: the vertex program's, released
    // after the last pass's pixel program.
    u32 reused = GlShaderCreate(m_ctx->shaderCache, (const DxShaderRecord *)record.data());
    EXPECT_EQ(vs, reused);
    GlShaderRelease(m_ctx->shaderCache, reused);
}

} // namespace GlShaderBinaryTestNs
