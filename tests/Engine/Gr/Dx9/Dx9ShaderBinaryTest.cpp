// Dx9ShaderBinaryTest: precompiled material shaders from DX9S chunks written by their layout: the technique
// chosen for the device, sampler blocks with anisotropic filtering, layer sources, culling, and refusals.
#include "Engine/Gr/Dx9/Dx9ForTest.h"

#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDx9sWriter.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatFileWriter.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestMaterial.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "TestUtil.h"

#include <d3dcompiler.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Dx9ShaderBinaryTest {

// The chunk's layout is written by the writer both back-ends' tests share.
using BinStageDef = Dx9sStageDef;
using BinProgram  = Dx9sProgram;
using BinPassDef  = Dx9sPassDef;
using BinTechDef  = Dx9sTechDef;
using BinChunkDef = Dx9sChunkDef;

static std::string BinWrite (const BinChunkDef & c) {
    return Dx9sWrite(c);
}

// ps_1_1: mov r0, v0 (the diffuse colour).
static const std::vector<u32> kBinPixelTokens = {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x0000FFFF};
// vs_1_1: dcl_position v0; mov oPos, v0.
static const std::vector<u32> kBinVertexTokens = {0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000,
                                                  0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};

// One pixel program reading one material constant at c1, one vertex program; the techniques as given.
static BinChunkDef BinChunk (const std::vector<BinTechDef> & techs) {
    BinChunkDef c;
    c.stageDefs = {{0, {1u << D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}}};
    c.programs  = {{kBinPixelTokens, {{0x10001, "binTint"}}}, {kBinVertexTokens, {}}};
    c.techs     = techs;
    return c;
}

static BinPassDef BinOnePass (u32 flags = 0) {
    BinPassDef p;
    p.stages = {0};
    p.flags  = flags;
    return p;
}

//============================================================================
// The fixture: a real device with its shader cache, and materials over a null core device
//============================================================================
static DdiResult BinCoreAnswer (u32, u32, const void *) {
    return DDI_OK;
}

class BinFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        GrDeviceResetForTest();
        GrSetDispatchForTest(BinCoreAnswer);
        m_core = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(nullptr, m_core);
        GrDeviceSetMode(m_core, GR_MODE_WINDOWED);
        m_dev = new Dx9TestDevice();
        ASSERT_TRUE(m_dev->Ok());
        m_ctx                   = m_dev->Context();
        m_ctx->deviceIndex      = GrDeviceLookup(m_core)->m_id;
        m_ctx->shaderQuality    = 3;
        m_ctx->info.psVersion   = 0xFFFF0300;
        m_ctx->info.vsVersion   = 0xFFFE0300;
        m_ctx->info.capFlags    = 0;
        m_ctx->shaderCache      = Dx9ShaderCacheCreate(m_ctx->device, { m_ctx->upcalls, m_ctx->deviceIndex });
        SetMetric(GR_METRIC_ADVANCED_OPTION, 0);
    }
    void TearDown () override {
        for (CDx9Shader * shader : m_shaders)
            delete shader;
        if (m_ctx && m_ctx->shaderCache)
            Dx9ShaderCacheFree(m_ctx->shaderCache);
        if (m_ctx)
            m_ctx->shaderCache = nullptr;
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        delete m_dev;
        if (m_core)
            HandleClose(m_core);
        GrDeviceResetForTest();
        GrSetDispatchForTest(nullptr);
        Fixture::TearDown();
    }

    void SetMetric (u32 metric, u32 value) {
        GrDdiSetModeMetric(m_ctx->deviceIndex, GR_MODE_WINDOWED, metric, value, false);
    }

    // A material of no textures whose layer list is `layers`, carrying the chunk; its shader id.
    u32 Material (const BinChunkDef & chunk, const std::vector<i32> & layers = {}, u32 materialFlags = 0) {
        MatfHeader h;
        h.textures          = 0;
        h.texTransformRange = (u32)layers.size();
        std::string file = MatfFile({{"GRMT", MatfGrmt(h)}, {"DX9S", BinWrite(chunk)}});
        u32         shaderId;
        m_materials.push_back(GrTestMaterialFromFile(file, 0, nullptr, layers, materialFlags, &shaderId));
        return shaderId;
    }

    CDx9Shader * Make (u32 shaderId) {
        CDx9Shader * shader = Dx9ShaderBinaryCreate(m_ctx, shaderId);
        m_shaders.push_back(shader);
        return shader;
    }
    void Drop (CDx9Shader * shader) {
        for (CDx9Shader *& s : m_shaders) {
            if (s == shader)
                s = nullptr;
        }
        delete shader;
    }

    struct PassOut {
        u32         result = 0, stageCount = 0, texCoordCount = 0, passFlags = 0;
        const u32 * constMap = nullptr, *layers = nullptr, *texGen = nullptr, *texTransform = nullptr;
    };
    PassOut SetPass (CDx9Shader * shader, u32 pass) {
        PassOut o;
        o.result = shader->SetPass(pass, &o.constMap, &o.stageCount, &o.layers, &o.texCoordCount, &o.texGen,
                                   &o.texTransform, &o.passFlags);
        return o;
    }
    DWORD RenderState (D3DRENDERSTATETYPE state) {
        DWORD v = 0xDEADBEEF;
        m_ctx->device->GetRenderState(state, &v);
        return v;
    }
    DWORD Sampler (u32 s, D3DSAMPLERSTATETYPE state) {
        DWORD v = 0xDEADBEEF;
        m_ctx->device->GetSamplerState(s, state, &v);
        return v;
    }

    HGrDevice                 m_core = nullptr;
    Dx9TestDevice *           m_dev  = nullptr;
    DxContext *               m_ctx  = nullptr;
    std::vector<CDx9Shader *> m_shaders;
    std::vector<HGrMaterial>  m_materials;
};

static int BinLogCount (const std::vector<TestLogLine> & lines, const std::wstring & text) {
    int count = 0;
    for (const TestLogLine & line : lines)
        count += line.first == LOG_ERROR && line.second == text;
    return count;
}

// The value a block (mask, then values in state order) gives a state, or the state's default.
static u32 BinValue (const std::vector<u32> & block, u32 state, u32 def) {
    if (!(block[0] & (1u << state)))
        return def;
    u32 index = 1;
    for (u32 s = 0; s < state; ++s)
        index += (block[0] >> s) & 1;
    return block[index];
}

//============================================================================
// The fixtures' programs are what they claim
//============================================================================
typedef HRESULT (WINAPI * BinDisassembleProc)(const void *, SIZE_T, UINT, const char *, ID3DBlob **);

TEST(BinPrograms, DisassembleToTheirListings) {
    HMODULE compiler = LoadLibraryA("d3dcompiler_43.dll");
    ASSERT_NE(nullptr, compiler);
    BinDisassembleProc disassemble = (BinDisassembleProc)(void *)GetProcAddress(compiler, "D3DDisassemble");
    ASSERT_NE(nullptr, disassemble);
    struct {
        const std::vector<u32> * tokens;
        const char *             version;
        const char *             move;
    } cases[] = {{&kBinPixelTokens, "ps_1_1", "mov r0.xyzw, v0.xyzw"}, {&kBinVertexTokens, "vs_1_1", "mov oPos.xyzw, v0.xyzw"}};
    for (auto & c : cases) {
        ID3DBlob * text = nullptr;
        ASSERT_EQ(S_OK, disassemble(c.tokens->data(), c.tokens->size() * 4, 0, nullptr, &text));
        std::string listing((const char *)text->GetBufferPointer(), text->GetBufferSize());
        text->Release();
        EXPECT_NE(std::string::npos, listing.find(c.version)) << listing;
        EXPECT_NE(std::string::npos, listing.find(c.move)) << listing;
    }
    FreeLibrary(compiler);
}

//============================================================================
// Techniques
//============================================================================
TEST_F(BinFixture, TechniqueChosenByQualityAndDeviceVersions) {
    struct {
        std::vector<BinTechDef> techs;
        u32                     quality;
        u32                     chosen;     // 0xFFFFFFFF: none
        bool                    logs;
    } cases[] = {
        {{{"h", 0, 0, {BinOnePass()}}, {"m", 0, 0, {BinOnePass()}}, {"l", 0, 0, {BinOnePass()}}}, 3, 0, false},
        {{{"h", 0, 0, {BinOnePass()}}, {"m", 0, 0, {BinOnePass()}}, {"l", 0, 0, {BinOnePass()}}}, 2, 1, false},
        {{{"h", 0, 0, {BinOnePass()}}, {"m", 0, 0, {BinOnePass()}}, {"l", 0, 0, {BinOnePass()}}}, 1, 2, false},
        // No name qualifies: the last technique that fits.
        {{{"h", 0, 0, {BinOnePass()}}, {"m", 0, 0, {BinOnePass()}}}, 1, 1, false},
        // Versions above the device's (3.0 here) are skipped whatever their letter.
        {{{"h", 0x0400, 0, {BinOnePass()}}, {"m", 0, 0, {BinOnePass()}}}, 3, 1, false},
        {{{"h", 0, 0x0301, {BinOnePass()}}, {"m", 0x0300, 0x0300, {BinOnePass()}}}, 3, 1, false},
        {{{"h", 0x0400, 0, {BinOnePass()}}}, 3, 0xFFFFFFFF, false},
        // A name of another letter is taken at once, with its message.
        {{{"x", 0, 0, {BinOnePass()}}, {"h", 0, 0, {BinOnePass()}}}, 3, 0, true},
        {{{"h", 0, 0, {BinOnePass()}}}, 0, 0xFFFFFFFF, false},
        {{}, 3, 0xFFFFFFFF, false},
    };
    int index = 0;
    for (auto & c : cases) {
        SCOPED_TRACE(index++);
        m_ctx->shaderQuality = c.quality;
        u32             id = Material(BinChunk(c.techs));
        CTestLogCapture log;
        CDx9Shader *    shader = Make(id);
        EXPECT_EQ(c.chosen, Dx9ShaderBinaryGetTechniqueForTest(shader));
        EXPECT_EQ(c.chosen != 0xFFFFFFFF, shader->IsReady());
        EXPECT_EQ(c.chosen != 0xFFFFFFFF ? 1u : 0u, shader->GetPassCount());
        std::wstring message = L"Invalid shader technique name for " + std::to_wstring(id) + L".";
        EXPECT_EQ(c.logs ? 1 : 0, BinLogCount(log.Lines(), message));
        Drop(shader);
    }
}

// A chunk the validation refuses leaves the object unusable, with its message; nothing is fatal.
TEST_F(BinFixture, RefusedChunkLeavesTheObjectUnusable) {
    BinChunkDef eightStages = BinChunk({{"h", 0, 0, {BinOnePass()}}});
    eightStages.techs[0].passes[0].stages = {0, 0, 0, 0, 0, 0, 0, 0};
    BinChunkDef vertexAsPixel = BinChunk({{"h", 0, 0, {BinOnePass()}}});
    vertexAsPixel.techs[0].passes[0].pixel = 1;
    BinChunkDef farConstant = BinChunk({{"h", 0, 0, {BinOnePass()}}});
    farConstant.programs[0].consts[0].first = 0x10008;
    for (const BinChunkDef * c : {&eightStages, &vertexAsPixel, &farConstant}) {
        u32             id = Material(*c);
        CTestLogCapture log;
        CDx9Shader *    shader = Make(id);
        EXPECT_FALSE(shader->IsReady());
        EXPECT_EQ(0u, shader->GetPassCount());
        EXPECT_EQ(0u, SetPass(shader, 0).result);
        EXPECT_EQ(1, BinLogCount(log.Lines(), L"Invalid shader data for " + std::to_wstring(id) + L"."));
        Drop(shader);
    }
}

// A pixel program the driver refuses makes the object unusable at creation and gives its ids back.
TEST_F(BinFixture, RefusedProgramLeavesTheObjectUnusable) {
    u32 id = Material(BinChunk({{"h", 0, 0, {BinOnePass()}}}));
    IDirect3DDevice9 * real = m_ctx->device;
    real->AddRef();
    Dx9DeviceProxy * proxy = new Dx9DeviceProxy(real);
    Dx9ShaderCacheFree(m_ctx->shaderCache);
    m_ctx->device      = proxy;
    m_ctx->shaderCache = Dx9ShaderCacheCreate(proxy, { m_ctx->upcalls, m_ctx->deviceIndex });
    proxy->Inject("CreatePixelShader", E_FAIL, -1);
    CDx9Shader * shader = Make(id);
    EXPECT_FALSE(shader->IsReady());
    EXPECT_EQ(0u, shader->GetPassCount());
    EXPECT_EQ(1u, proxy->Count("CreatePixelShader"));
    proxy->ClearInjections();
    // The id the refused record held is free again: the next record takes it.
    BinProgram other = {kBinPixelTokens, {{0x10002, "binOther"}}};
    std::vector<u8> record;
    {
        BinChunkDef c = BinChunk({});
        c.programs    = {other};
        std::string bytes = BinWrite(c);
        MatfBytes   w;
        w.bytes = bytes;
        size_t table = 12 + (size_t)(i32)w.Get(12);
        size_t rec   = table + (size_t)(i32)w.Get(table);
        record.assign(bytes.begin() + rec, bytes.end());
    }
    u32 reused = Dx9ShaderCacheAdd(m_ctx->shaderCache, (const DxShaderRecord *)record.data());
    EXPECT_EQ(0u, reused);
    Dx9ShaderCacheRelease(m_ctx->shaderCache, reused);
    Drop(shader);
    Dx9ShaderCacheFree(m_ctx->shaderCache);
    m_ctx->shaderCache = Dx9ShaderCacheCreate(real, { m_ctx->upcalls, m_ctx->deviceIndex });
    m_ctx->device      = real;
    proxy->Release();
}

// Through the shader objects' lookup: an intact chunk draws precompiled, a broken one from the material's
// stages, with the chunk's message and nothing fatal.
TEST_F(BinFixture, BrokenChunkFallsBackToTheStages) {
    HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, 0);
    BinChunkDef intact = BinChunk({{"h", 0, 0, {BinOnePass()}}});
    BinChunkDef broken = intact;
    broken.techs[0].passes[0].stages = {0, 0, 0, 0, 0, 0, 0, 0};
    for (const BinChunkDef * c : {&intact, &broken}) {
        SCOPED_TRACE(c == &intact ? "intact" : "broken");
        MatfHeader h;
        std::string file = MatfFile({{"GRMT", MatfGrmt(h)}, {"GRSN", MatfGrsn({{0, 0, -1, 0, 0}})}, {"DX9S", BinWrite(*c)}});
        HGrMaterial m = GrMaterialCreateFromData((u32)file.size(), file.data(), 1, &texture, 0, nullptr, 0);
        m_materials.push_back(m);
        u32 id, shaderFlags, setId, flags, sortOrder;
        GrMaterialGetDrawInfo(m, &id, &shaderFlags, &setId, &flags, &sortOrder);
        CTestLogCapture log;
        ASSERT_EQ(DDI_OK, Dx9ShaderCreate(m_ctx, id));
        CDx9Shader * shader = Dx9ShaderGet(m_ctx, id);
        ASSERT_TRUE(shader->IsReady());
        PassOut o = SetPass(shader, 0);
        ASSERT_EQ(1u, o.result);
        // Precompiled passes hand out their constant map; stage-based passes have none.
        EXPECT_EQ(c == &intact, o.constMap != nullptr);
        EXPECT_EQ(c == &intact ? 0 : 1, BinLogCount(log.Lines(), L"Invalid shader data for " + std::to_wstring(id) + L"."));
        Dx9ShaderDestroy(m_ctx, id);
        EXPECT_EQ(nullptr, m_ctx->shaderArray[id]);
    }
    m_ctx->device->SetPixelShader(nullptr);
    m_ctx->draw.pixelShader = nullptr;
    HandleClose(texture);
}

//============================================================================
// Passes
//============================================================================
// Anisotropic filtering folds into the stages from the first until one keeps its own filtering.
TEST_F(BinFixture, AnisotropicUpgradeStopsAtTheFirstPointFilteredStage) {
    const u32 linearMips = 1u << D3DSAMP_MIPFILTER;
    const u32 minPoint   = 1u << D3DSAMP_MINFILTER;
    const u32 upgraded   = (1u << D3DSAMP_MINFILTER) | (1u << D3DSAMP_MIPFILTER) | (1u << D3DSAMP_MAXANISOTROPY);
    struct {
        u32                           advanced, caps;
        std::vector<BinStageDef>      defs;
        std::vector<std::vector<u32>> blocks;   // per stage, as the pass keeps them
    } cases[] = {
        // Level 8: stage 0 upgraded, stage 1 (point minification) and stage 2 after it kept.
        {1, DEVCAP_ANISO_4 | DEVCAP_ANISO_8,
         {{0, {linearMips, D3DTEXF_LINEAR}}, {1, {minPoint, D3DTEXF_POINT}}, {2, {linearMips, D3DTEXF_LINEAR}}},
         {{upgraded, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 8}, {minPoint, D3DTEXF_POINT}, {linearMips, D3DTEXF_LINEAR}}},
        // The other states of an upgraded block stay, in state order; a block without words is empty.
        {1, DEVCAP_ANISO_4 | DEVCAP_ANISO_8 | DEVCAP_ANISO_16,
         {{0, {(1u << D3DSAMP_ADDRESSU) | linearMips, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR}}, {1, {}}},
         {{(1u << D3DSAMP_ADDRESSU) | upgraded, D3DTADDRESS_CLAMP, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 16},
          {upgraded, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 16}}},
        // A stronger anisotropy of its own, or no mips, keeps the stage's block.
        {1, DEVCAP_ANISO_4,
         {{0, {(1u << D3DSAMP_MAXANISOTROPY), 8}}, {1, {linearMips, D3DTEXF_LINEAR}}},
         {{(1u << D3DSAMP_MAXANISOTROPY), 8}, {linearMips, D3DTEXF_LINEAR}}},
        {1, DEVCAP_ANISO_4, {{0, {linearMips, D3DTEXF_NONE}}}, {{linearMips, D3DTEXF_NONE}}},
        // Without the filtering setting nothing changes.
        {0, DEVCAP_ANISO_4 | DEVCAP_ANISO_8, {{0, {linearMips, D3DTEXF_LINEAR}}}, {{linearMips, D3DTEXF_LINEAR}}},
    };
    int index = 0;
    for (auto & c : cases) {
        SCOPED_TRACE(index++);
        SetMetric(GR_METRIC_ADVANCED_OPTION, c.advanced);
        SetMetric(GR_METRIC_CAPS, c.caps);
        BinChunkDef chunk = BinChunk({{"h", 0, 0, {BinOnePass()}}});
        chunk.stageDefs   = c.defs;
        chunk.techs[0].passes[0].stages.clear();
        for (u32 s = 0; s < c.defs.size(); ++s)
            chunk.techs[0].passes[0].stages.push_back(s);
        CDx9Shader * shader = Make(Material(chunk));
        ASSERT_EQ(1u, shader->GetPassCount());
        const u32 * blocks = Dx9ShaderBinaryGetSamplerBlocksForTest(shader, 0);
        ASSERT_EQ(c.defs.size(), blocks[0]);
        for (u32 s = 0; s < c.defs.size(); ++s) {
            SCOPED_TRACE(s);
            const u32 *      block = blocks + blocks[1 + s];
            std::vector<u32> got(block, block + 1 + __builtin_popcount(block[0]));
            EXPECT_EQ(c.blocks[s], got);
        }
        // And on the device.
        ASSERT_EQ(1u, SetPass(shader, 0).result);
        for (u32 s = 0; s < c.defs.size(); ++s) {
            EXPECT_EQ(BinValue(c.blocks[s], D3DSAMP_MINFILTER, D3DTEXF_POINT), Sampler(s, D3DSAMP_MINFILTER));
            EXPECT_EQ(BinValue(c.blocks[s], D3DSAMP_MAXANISOTROPY, 1), Sampler(s, D3DSAMP_MAXANISOTROPY));
        }
        Drop(shader);
    }
}

// Layer sources name the material's layers; a source past the material's layer count reads as none.
TEST_F(BinFixture, LayerSourcesResolveAgainstTheMaterial) {
    BinPassDef pass = BinOnePass();
    pass.layerFlags   = {0x100 | 0, 1, 2, 3};
    pass.layerSources = {0xFFFFFFFF, 0x001, 0x100, 0x002};
    u32 id = Material(BinChunk({{"h", 0, 0, {pass}}}), {5, 7});
    CDx9Shader * shader = Make(id);
    ASSERT_EQ(1u, shader->GetPassCount());
    PassOut o = SetPass(shader, 0);
    ASSERT_EQ(1u, o.result);
    ASSERT_EQ(4u, o.texCoordCount);
    EXPECT_EQ(0xFFFFFFFFu, o.texTransform[0]);
    EXPECT_EQ(7u, o.texTransform[1]);
    EXPECT_EQ(5u + 0x100, o.texTransform[2]);
    EXPECT_EQ(0xFFFFFFFFu, o.texTransform[3]);
    EXPECT_EQ(0x100u, o.texGen[0]);
    EXPECT_EQ(3u, o.texGen[3]);
    // The first layer asks for projected coordinates on its stage.
    DWORD flags = 0xDEADBEEF;
    m_ctx->device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ((DWORD)D3DTTFF_PROJECTED, flags);
    EXPECT_EQ(1u, o.stageCount);
    EXPECT_EQ(0u, o.layers[0]);
}

// Culling: the material's no-culling flag overrides the pass's own choice.
TEST_F(BinFixture, MaterialFlagDrawsWithoutCulling) {
    struct {
        u32 passFlags, materialFlags, cull;
    } cases[] = {
        {0x1, 0, D3DCULL_CCW},
        {0x2, 0, D3DCULL_CW},
        {0x0, 0, D3DCULL_NONE},
        {0x1, GR_MATERIAL_DISABLE_CULLING, D3DCULL_NONE},
        {0x2, GR_MATERIAL_DISABLE_CULLING, D3DCULL_NONE},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << c.passFlags << " " << c.materialFlags);
        CDx9Shader * shader = Make(Material(BinChunk({{"h", 0, 0, {BinOnePass(c.passFlags)}}}), {}, c.materialFlags));
        ASSERT_EQ(1u, SetPass(shader, 0).result);
        EXPECT_EQ(c.cull, RenderState(D3DRS_CULLMODE));
        Drop(shader);
    }
}

// What the vertex shader of a pass depends on: a precompiled program, or a generated one keyed by the pass.
TEST_F(BinFixture, VertexInfoOfPrecompiledAndGeneratedPrograms) {
    BinPassDef generated = BinOnePass();
    generated.vertex     = 2;       // the shader count: generated
    generated.lightKey   = 0x5;
    generated.layerFlags = {0x2C, 0x1};
    generated.layerSources = {0xFFFFFFFF, 0xFFFFFFFF};
    BinPassDef precompiled = BinOnePass();
    precompiled.vertex     = 1;
    for (u32 halfLight : {0u, (u32)0x4000}) {
        SCOPED_TRACE(halfLight);
        CDx9Shader * shader = Make(Material(BinChunk({{"h", 0, 0, {generated, precompiled}}}), {}, halfLight));
        ASSERT_EQ(2u, shader->GetPassCount());
        u32 vs = 0, bits = 0, count = 0;
        const u32 * gen = nullptr;
        shader->GetVertexInfo(0, &vs, &bits, &count, &gen);
        EXPECT_EQ(0xFFFFFFFFu, vs);
        EXPECT_EQ(0x5u + (halfLight ? 0x10 : 0), bits);
        ASSERT_EQ(2u, count);
        EXPECT_EQ(0x2Cu, gen[0]);
        EXPECT_EQ(0x1u, gen[1]);
        shader->GetVertexInfo(1, &vs, &bits, &count, &gen);
        EXPECT_NE(0xFFFFFFFFu, vs);
        EXPECT_EQ(0u, count);
        Drop(shader);
    }
}

// Setting a pass binds its pixel program once, hands out its constant map and fogs by the pass flags.
TEST_F(BinFixture, PassBindsItsProgramAndFogColour) {
    m_ctx->fogEnable = 1;
    m_ctx->fogColor   = 0xFF405060;
    struct {
        u32 flags, fog;
    } cases[] = {{0, 0xFF405060}, {0x80, 0}, {0x100, 0xFF7F7F7F}, {0x200, 0xFFFFFFFF}, {0x180, 0}};
    for (auto & c : cases) {
        SCOPED_TRACE(c.flags);
        CDx9Shader * shader = Make(Material(BinChunk({{"h", 0, 0, {BinOnePass(c.flags)}}})));
        PassOut o = SetPass(shader, 0);
        ASSERT_EQ(1u, o.result);
        EXPECT_EQ(c.flags, o.passFlags);
        EXPECT_EQ(c.fog, RenderState(D3DRS_FOGCOLOR));
        ASSERT_NE(nullptr, o.constMap);
        ASSERT_EQ(1u, o.constMap[0]);
        EXPECT_LE(54u, o.constMap[1]);              // a material constant, not an engine one
        EXPECT_EQ(0x10001u, o.constMap[2]);         // c1, one register
        IDirect3DPixelShader9 * bound = nullptr;
        m_ctx->device->GetPixelShader(&bound);
        EXPECT_NE(nullptr, bound);
        EXPECT_EQ(bound, m_ctx->draw.pixelShader);
        if (bound)
            bound->Release();
        Drop(shader);
    }
    m_ctx->device->SetPixelShader(nullptr);
    m_ctx->draw.pixelShader = nullptr;
}

// The pass's pixel program draws: the quad takes its diffuse colour through "mov r0, v0".
TEST_F(BinFixture, PixelProgramDrawsTheDiffuseColour) {
    IDirect3DDevice9 * d = m_ctx->device;
    CDx9Shader * shader = Make(Material(BinChunk({{"h", 0, 0, {BinOnePass()}}})));
    ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
    ASSERT_EQ(D3D_OK, d->BeginScene());
    ASSERT_EQ(1u, SetPass(shader, 0).result);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    struct {
        float x, y, z, w;
        u32   color;
    } quad[4] = {
        {0, 0, 0, 1, 0xFF20C040}, {64, 0, 0, 1, 0xFF20C040}, {0, 64, 0, 1, 0xFF20C040}, {64, 64, 0, 1, 0xFF20C040},
    };
    ASSERT_EQ(D3D_OK, d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(quad[0])));
    d->EndScene();
    d->SetPixelShader(nullptr);
    m_ctx->draw.pixelShader = nullptr;
    IDirect3DSurface9 * back = nullptr;
    ASSERT_EQ(D3D_OK, d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    D3DLOCKED_RECT lr;
    ASSERT_EQ(D3D_OK, back->LockRect(&lr, nullptr, D3DLOCK_READONLY));
    u32 pixel = ((const u32 *)lr.pBits)[20 * lr.Pitch / 4 + 40];
    back->UnlockRect();
    back->Release();
    EXPECT_NEAR(0x20, (int)((pixel >> 16) & 0xFF), 2);
    EXPECT_NEAR(0xC0, (int)((pixel >> 8) & 0xFF), 2);
    EXPECT_NEAR(0x40, (int)(pixel & 0xFF), 2);
}

} // namespace Dx9ShaderBinaryTest
