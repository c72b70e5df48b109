// Dx9ShaderStageTest: stage-based shaders: pass records from planned material layers, the budget the device
// allows, and the states a pass leaves on a real device.
#include "Engine/Gr/Dx9/Dx9ForTest.h"

#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatFileWriter.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestMaterial.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace Dx9ShaderStageTest {

struct StageLayer {
    i32 op;
    i32 texArray;
    u32 flags;
    i32 transform;
};

// The core device of these tests stands for the display settings only: its commands go nowhere.
static DdiResult StageCoreAnswer (u32, u32, const void *) {
    return DDI_OK;
}

// A material's layers on a null core device (for its display metrics) and a real Direct3D 9 device.
class StageFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        Fixture::SetUp();
        GrDeviceResetForTest();
        GrSetDispatchForTest(StageCoreAnswer);
        m_core = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(nullptr, m_core);
        GrDeviceSetMode(m_core, GR_MODE_WINDOWED);
        m_dev = new Dx9TestDevice();
        ASSERT_TRUE(m_dev->Ok());
        m_ctx                    = m_dev->Context();
        m_ctx->deviceIndex       = GrDeviceLookup(m_core)->m_id;
        m_ctx->info.textureStages = 7;
        m_ctx->info.capFlags     = 0;
        m_ctx->info.compatFlags  = 0;
        m_ctx->trilinear         = 0;
        SetAdvancedFiltering(0);
    }
    void TearDown () override {
        for (CDx9Shader * shader : m_shaders)
            delete shader;
        for (CIGrShader * shader : m_core_shaders)
            IGrShaderRelease(shader);
        delete m_dev;
        if (m_core)
            HandleClose(m_core);
        GrDeviceResetForTest();
        GrSetDispatchForTest(nullptr);
        Fixture::TearDown();
    }

    void SetAdvancedFiltering (u32 value) {
        GrDdiSetModeMetric(m_ctx->deviceIndex, GR_MODE_WINDOWED, GR_METRIC_ADVANCED_OPTION, value, false);
    }

    CIGrShader * Layers (const std::vector<StageLayer> & layers, u32 shaderFlags = 0) {
        std::vector<i32> op, array, transform;
        std::vector<u32> flags;
        for (const StageLayer & l : layers) {
            op.push_back(l.op);
            array.push_back(l.texArray);
            flags.push_back(l.flags);
            transform.push_back(l.transform);
        }
        CIGrShader * shader = IGrShaderCreateLayers(shaderFlags, 0, (unsigned)layers.size(), op.data(), array.data(),
                                                    transform.data(), flags.data());
        m_core_shaders.push_back(shader);
        return shader;
    }

    CDx9Shader * Make (CIGrShader * core) {
        CDx9Shader * shader = Dx9ShaderStageCreate(m_ctx, IGrShaderGetId(core));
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

    std::vector<u32> Record (CDx9Shader * shader, u32 pass) {
        u32         count = 0;
        const u32 * words = Dx9ShaderStageGetRecordForTest(shader, pass, &count);
        return words ? std::vector<u32>(words, words + count) : std::vector<u32>();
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

    // Texture stages of each pass, and the operation each pass blends with.
    std::vector<u32> StageCounts (CDx9Shader * shader, std::vector<u32> * blendOps) {
        std::vector<u32> counts;
        for (u32 p = 0; p < shader->GetPassCount(); ++p) {
            PassOut o = SetPass(shader, p);
            EXPECT_EQ(1u, o.result);
            counts.push_back(o.stageCount);
            blendOps->push_back(Record(shader, p)[0]);
        }
        return counts;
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
    DWORD Stage (u32 s, D3DTEXTURESTAGESTATETYPE state) {
        DWORD v = 0xDEADBEEF;
        m_ctx->device->GetTextureStageState(s, state, &v);
        return v;
    }

    HGrDevice                 m_core = nullptr;
    Dx9TestDevice *           m_dev  = nullptr;
    DxContext *               m_ctx  = nullptr;
    std::vector<CDx9Shader *> m_shaders;
    std::vector<CIGrShader *> m_core_shaders;
};

static u32 StageFloat (float f) {
    u32 bits;
    memcpy(&bits, &f, 4);
    return bits;
}

//============================================================================
// Pass records
//============================================================================
TEST_F(StageFixture, OneOpaqueLayerCompilesToTheRecordWords) {
    CIGrShader * core = Layers({{GR_TEXOP_LOAD, 0, 0, -1}});
    ASSERT_EQ(0u, IGrShaderGetFlags(core) & (0x4 | 0x8 | 0x40 | 0x1800020 | 0x44000000 | 0x3800000));
    CDx9Shader * shader = Make(core);
    ASSERT_TRUE(shader->IsReady());
    EXPECT_EQ(1u, shader->GetPassCount());

    const u32 none = 0xFFFFFFFF;
    const std::vector<u32> want = {
        0, 0, 0,                    // blend op LOAD, no pass flags, no lighting
        0, none,                    // generation: set 0, nothing for the closing entry
        0, none,                    // textures: layer 0
        none, none,                 // no transforms
        // Stage 0: COLOROP SELECTARG1 and ALPHAOP SELECTARG2 differ from MODULATE and SELECTARG1.
        (1u << D3DTSS_COLOROP) | (1u << D3DTSS_ALPHAOP), D3DTOP_SELECTARG1, D3DTOP_SELECTARG2,
        // Linear magnification and minification, point mips (no trilinear setting).
        (1u << D3DSAMP_MAGFILTER) | (1u << D3DSAMP_MINFILTER) | (1u << D3DSAMP_MIPFILTER), D3DTEXF_LINEAR,
        D3DTEXF_LINEAR, D3DTEXF_POINT,
        0, 0,                       // the closing entry's empty blocks
        // No blending; no culling (not the default CCW); stencil replaces.
        1u << D3DRS_CULLMODE, 1u << (D3DRS_STENCILPASS - 32), D3DCULL_NONE, D3DSTENCILOP_REPLACE,
    };
    EXPECT_EQ(want, Record(shader, 0));
    EXPECT_TRUE(Record(shader, 1).empty());

    PassOut o = SetPass(shader, 0);
    ASSERT_EQ(1u, o.result);
    EXPECT_EQ(nullptr, o.constMap);
    EXPECT_EQ(1u, o.stageCount);
    EXPECT_EQ(1u, o.texCoordCount);
    EXPECT_EQ(0u, o.layers[0]);
    EXPECT_EQ(0u, o.texGen[0]);
    EXPECT_EQ(none, o.texTransform[0]);
    EXPECT_EQ(0u, o.passFlags);
    EXPECT_EQ(0u, SetPass(shader, 1).result);

    u32 vs = 0, light = 9, count = 0;
    const u32 * gen = nullptr;
    shader->GetVertexInfo(0, &vs, &light, &count, &gen);
    EXPECT_EQ(none, vs);
    EXPECT_EQ(0u, light);
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0u, gen[0]);
}

// The frame blend of the operation that closes the pass, read back from the device after the pass is set.
TEST_F(StageFixture, ClosingOperationSetsTheFrameBlendAndAlphaTest) {
    struct {
        i32 op;
        u32 flags;
        u32 src, dest;          // 0: blending off
        u32 func, ref;          // func 0: alpha test off
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {3, 0, D3DBLEND_ONE, D3DBLEND_ONE, 0, 0},
        {5, 0, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DCMP_GREATEREQUAL, 0},
        {6, 0, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, 0, 0},
        {7, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCMP_GREATEREQUAL, 1},
        {7, 0x40000, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCMP_GREATEREQUAL, 192},
        {2, 0, D3DBLEND_ONE, D3DBLEND_ZERO, D3DCMP_LESSEQUAL, 255 - 128},
        {8, 0, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DCMP_LESSEQUAL, 254},
        {8, 0x40000, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, D3DCMP_LESSEQUAL, 255 - 192},
        {11, 0, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 0, 0},
        {13, 0, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0, 0},
        {14, 0, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0, 0},
        {15, 0, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " flags " << c.flags);
        CDx9Shader * shader = Make(Layers({{c.op, 0, c.flags, -1}}));
        ASSERT_EQ(1u, shader->GetPassCount());
        ASSERT_EQ(1u, SetPass(shader, 0).result);
        EXPECT_EQ((u32)c.op, Record(shader, 0)[0]);
        EXPECT_EQ(c.src ? 1u : 0u, RenderState(D3DRS_ALPHABLENDENABLE));
        EXPECT_EQ(c.src ? c.src : (u32)D3DBLEND_ONE, RenderState(D3DRS_SRCBLEND));
        EXPECT_EQ(c.src ? c.dest : (u32)D3DBLEND_ZERO, RenderState(D3DRS_DESTBLEND));
        EXPECT_EQ(c.func ? 1u : 0u, RenderState(D3DRS_ALPHATESTENABLE));
        EXPECT_EQ(c.func ? c.func : (u32)D3DCMP_ALWAYS, RenderState(D3DRS_ALPHAFUNC));
        EXPECT_EQ(c.ref, RenderState(D3DRS_ALPHAREF));
        EXPECT_EQ((u32)D3DCULL_NONE, RenderState(D3DRS_CULLMODE));
        Drop(shader);
    }
}

// Generation words as the vertex shader generator reads them, with the transform words and pass flags.
TEST_F(StageFixture, GenerationWordsFollowTheCoordinateSource) {
    const u32 xform = GR_TEXFLAG_TRANSFORM;
    struct {
        i32 texArray;
        u32 flags;
        i32 transform;
        u32 gen, transformWord, passFlags, light;
    } cases[] = {
        {2, 0, -1, 2, 0xFFFFFFFF, 0, 0},
        {-1, 0, -1, 0x2C | 0x200, 0xFFFFFFFF, 0, 0},
        {-2, 0, -1, 0x2B | 0x200, 0xFFFFFFFF, 0, 0},
        {-3, 0, -1, 0x2028 | 0x200, 0xFFFFFFFF, 0, 0},
        // A transform replaces the generated bit: 0x8000, or 0x10000 over procedural coordinates.
        {0, xform, 3, 0x8000, 3, 0x800, 0},
        {-3, xform, 1, 0x2028 | 0x10000, 1, 0x800, 0},
        // Projected procedural coordinates.
        {-1, 0x1000, -1, 0x2C | 0x100 | 0x200, 0xFFFFFFFF, 0, 0},
        // Lit diffuse colour as the second argument of a doubled modulate.
        {0, GR_TEXFLAG_MODULATE_2X_ARG | 0x20, -1, 0, 0xFFFFFFFF, 0, 1},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "texArray " << c.texArray << " flags " << c.flags);
        CDx9Shader * shader = Make(Layers({{GR_TEXOP_LOAD, c.texArray, c.flags, c.transform}}));
        ASSERT_EQ(1u, shader->GetPassCount());
        PassOut o = SetPass(shader, 0);
        ASSERT_EQ(1u, o.result);
        ASSERT_EQ(1u, o.texCoordCount);
        EXPECT_EQ(c.gen, o.texGen[0]);
        EXPECT_EQ(c.transformWord, o.texTransform[0]);
        EXPECT_EQ(c.passFlags, o.passFlags);
        EXPECT_EQ((c.flags & 0x1000) ? (u32)D3DTTFF_PROJECTED : 0u, Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS));
        u32 vs, light, count;
        const u32 * gen;
        shader->GetVertexInfo(0, &vs, &light, &count, &gen);
        EXPECT_EQ(c.light, light);
        EXPECT_EQ(c.gen, gen[0]);
        Drop(shader);
    }
}

// Filters from the stage flags, the trilinear setting, display metric 12 and the device's anisotropy.
TEST_F(StageFixture, SamplerFiltersFromFlagsSettingsAndCaps) {
    const u32 aniso4 = DEVCAP_ANISO_4, aniso8 = DEVCAP_ANISO_4 | DEVCAP_ANISO_8;
    const u32 aniso16 = aniso8 | DEVCAP_ANISO_16;
    struct {
        u32 flags, trilinear, advanced, caps;
        u32 minFilter, mipFilter, maxAniso, addressU, addressV;
        float bias;
    } cases[] = {
        {0, 0, 0, aniso16, D3DTEXF_LINEAR, D3DTEXF_POINT, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0, 1, 0, 0, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0x20000, 0, 0, 0, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0x10000, 1, 0, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0, 0, 1, aniso8, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 8, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0x2000, 0, 0, aniso16, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, 16, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0x2000, 0, 0, aniso4, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, 4, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0x2000, 0, 0, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {0x8000, 0, 0, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, -0.5f},
        {0x4000, 0, 0, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0.5f},
        {0x80, 0, 0, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, 0},
        {0x100, 0, 0, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 1, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, 0},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " trilinear " << c.trilinear
                                        << " metric12 " << c.advanced << " caps " << c.caps);
        m_ctx->trilinear     = c.trilinear;
        m_ctx->info.capFlags = c.caps;
        SetAdvancedFiltering(c.advanced);
        CDx9Shader * shader = Make(Layers({{GR_TEXOP_LOAD, 0, c.flags, -1}}));
        ASSERT_EQ(1u, shader->GetPassCount());
        ASSERT_EQ(1u, SetPass(shader, 0).result);
        EXPECT_EQ((u32)D3DTEXF_LINEAR, Sampler(0, D3DSAMP_MAGFILTER));
        EXPECT_EQ(c.minFilter, Sampler(0, D3DSAMP_MINFILTER));
        EXPECT_EQ(c.mipFilter, Sampler(0, D3DSAMP_MIPFILTER));
        EXPECT_EQ(c.maxAniso, Sampler(0, D3DSAMP_MAXANISOTROPY));
        EXPECT_EQ(StageFloat(c.bias), Sampler(0, D3DSAMP_MIPMAPLODBIAS));
        EXPECT_EQ(c.addressU, Sampler(0, D3DSAMP_ADDRESSU));
        EXPECT_EQ(c.addressV, Sampler(0, D3DSAMP_ADDRESSV));
        Drop(shader);
    }
}

// Culling, stencil and the record's cull flags from the material's shader flags.
TEST_F(StageFixture, ShaderFlagsChooseCullingAndStencil) {
    struct {
        u32 flags;
        u32 cull, stencilPass, stencilFunc, passFlags;
    } cases[] = {
        {0, D3DCULL_NONE, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, 0},
        {0x4, D3DCULL_CCW, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, 0},
        {0x8, D3DCULL_CW, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, 0},
        {0x20, D3DCULL_NONE, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, 0x4},
        {0x40, D3DCULL_NONE, D3DSTENCILOP_REPLACE, D3DCMP_ALWAYS, 0x8},
        {0x800000, D3DCULL_NONE, D3DSTENCILOP_INCRSAT, D3DCMP_ALWAYS, 0x4},
        {0x1000000, D3DCULL_NONE, D3DSTENCILOP_DECRSAT, D3DCMP_ALWAYS, 0x4},
        {0x2000000, D3DCULL_NONE, D3DSTENCILOP_KEEP, D3DCMP_LESS, 0},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        CIGrShader * core = Layers({{GR_TEXOP_LOAD, 0, 0, -1}}, c.flags);
        ASSERT_EQ(c.flags, IGrShaderGetFlags(core) & c.flags);
        CDx9Shader * shader = Make(core);
        PassOut o = SetPass(shader, 0);
        ASSERT_EQ(1u, o.result);
        EXPECT_EQ(c.passFlags, o.passFlags);
        EXPECT_EQ(c.cull, RenderState(D3DRS_CULLMODE));
        EXPECT_EQ(c.stencilPass, RenderState(D3DRS_STENCILPASS));
        EXPECT_EQ(c.stencilFunc, RenderState(D3DRS_STENCILFUNC));
        Drop(shader);
    }
}

// A new-pass layer draws its pass as wireframe, depth-equal unless a stage carries 0x80000.
TEST_F(StageFixture, NewPassLayerDrawsWireframeAtEqualDepth) {
    for (u32 carried : {0u, 0x80000u}) {
        SCOPED_TRACE(carried);
        CDx9Shader * shader = Make(Layers({{GR_TEXOP_LOAD, 0, 0, -1}, {GR_TEXOP_LOAD, 1, 0x400000 | carried, -1}}));
        ASSERT_EQ(2u, shader->GetPassCount());
        PassOut first = SetPass(shader, 0);
        EXPECT_EQ(0u, first.passFlags & 0x10);
        EXPECT_EQ((u32)D3DFILL_SOLID, RenderState(D3DRS_FILLMODE));
        PassOut second = SetPass(shader, 1);
        ASSERT_EQ(1u, second.result);
        EXPECT_EQ(1u, second.layers[0]);
        EXPECT_EQ(carried ? 0u : 0x10u, second.passFlags & 0x10);
        EXPECT_EQ((u32)D3DFILL_WIREFRAME, RenderState(D3DRS_FILLMODE));
        Drop(shader);
    }
}

// A material file's stages reach the compiler checked: projection asked over a coordinate set is dropped,
// over generated coordinates it stays; nothing about the file is fatal.
TEST_F(StageFixture, FileStagesCompileWithProjectionOnlyOverGeneratedCoordinates) {
    HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, 0);
    MatfHeader h;
    h.textures        = 1;
    std::string bytes = MatfFile({{"GRMT", MatfGrmt(h)}, {"GRSN", MatfGrsn({{0, 1, -1, 0x800, 0}, {3, -1, -1, 0x800, 0}})}});
    u32          shaderId;
    HGrMaterial  material = GrTestMaterialFromFile(bytes, 1, &texture, {}, 0, &shaderId);
    CDx9Shader * shader = Dx9ShaderStageCreate(m_ctx, shaderId);
    ASSERT_EQ(1u, shader->GetPassCount());
    PassOut o = SetPass(shader, 0);
    ASSERT_EQ(2u, o.texCoordCount);
    EXPECT_EQ(1u, o.texGen[0]);
    EXPECT_EQ(0x2Cu | 0x100 | 0x200, o.texGen[1]);
    EXPECT_EQ(0u, Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS));
    EXPECT_EQ((u32)D3DTTFF_PROJECTED, Stage(1, D3DTSS_TEXTURETRANSFORMFLAGS));
    delete shader;
    GrMaterialClose(material);
    HandleClose(texture);
}

//============================================================================
// Budgets
//============================================================================
TEST_F(StageFixture, DeviceStageLimitBoundsThePlan) {
    struct {
        u32 limit;
        std::vector<u32> stages, blendOps;
    } cases[] = {
        // Load, add, add: one pass of three texture stages when the device has them.
        {7, {3}, {GR_TEXOP_LOAD}},
        // A device of two stages plans at a budget of three: the last add goes to a second, additive pass.
        {2, {2, 1}, {GR_TEXOP_LOAD, GR_TEXOP_ADD}},
        {1, {1, 1, 1}, {GR_TEXOP_LOAD, GR_TEXOP_ADD, GR_TEXOP_ADD}},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(c.limit);
        m_ctx->info.textureStages = c.limit;
        CDx9Shader * shader = Make(Layers({{0, 0, 0, -1}, {3, 1, 0, -1}, {3, 2, 0, -1}}));
        std::vector<u32> ops;
        EXPECT_EQ(c.stages, StageCounts(shader, &ops));
        EXPECT_EQ(c.blendOps, ops);
        Drop(shader);
    }
}

// An operation the stages cannot do shrinks the budget until the planner moves it into the frame blend.
TEST_F(StageFixture, UnsupportedStageOperationBecomesAFrameBlend) {
    CDx9Shader * shader = Make(Layers({{GR_TEXOP_LOAD, 0, 0, -1}, {GR_TEXOP_BLEND_COLOR, 1, 0, -1}}));
    ASSERT_EQ(2u, shader->GetPassCount());
    PassOut first = SetPass(shader, 0);
    EXPECT_EQ(1u, first.stageCount);
    EXPECT_EQ(0u, first.layers[0]);
    EXPECT_EQ(0u, RenderState(D3DRS_ALPHABLENDENABLE));
    PassOut second = SetPass(shader, 1);
    EXPECT_EQ(1u, second.stageCount);
    EXPECT_EQ(1u, second.layers[0]);
    EXPECT_EQ(1u, RenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ((u32)D3DBLEND_SRCCOLOR, RenderState(D3DRS_SRCBLEND));
    EXPECT_EQ((u32)D3DBLEND_INVSRCCOLOR, RenderState(D3DRS_DESTBLEND));
}

// Bump mapping on an adapter whose compatibility rules refuse it: no budget helps, the object cannot draw.
TEST_F(StageFixture, BumpStageRefusedByCompatibilityLeavesNoPasses) {
    const unsigned stages[] = {2};
    const i32      buffer[] = {GR_TEXOP_LOAD};
    const u32      args[]   = {0x3, 0x3};
    const i32      color[]  = {GR_TEXOP_BUMP, GR_TEXOP_LOAD};
    const i32      alpha[]  = {GR_TEXOP_FIRST_EFFECT, GR_TEXOP_FIRST_EFFECT};
    const i32      index[]  = {0, 1};
    CIGrShader *   core     = IGrShaderCreatePasses(0, 0, 1, stages, buffer, args, color, alpha, nullptr, index,
                                                    nullptr, nullptr);
    m_core_shaders.push_back(core);
    for (u32 compat : {0u, (u32)COMPAT_NO_STAGE_OP_23}) {
        SCOPED_TRACE(compat);
        m_ctx->info.compatFlags = compat;
        CDx9Shader * shader = Make(core);
        EXPECT_EQ(compat ? 0u : 1u, shader->GetPassCount());
        EXPECT_EQ(!compat, shader->IsReady());
        if (!compat) {
            ASSERT_EQ(1u, SetPass(shader, 0).result);
            EXPECT_EQ((u32)D3DTOP_BUMPENVMAP, Stage(0, D3DTSS_COLOROP));
        } else {
            EXPECT_EQ(0u, SetPass(shader, 0).result);
        }
        Drop(shader);
    }
}

//============================================================================
// Applying a pass
//============================================================================
// The pass fogs towards its blend's colour; a repeated pass costs no device call.
TEST_F(StageFixture, FogColourFollowsTheBlendAndRepeatsCostNothing) {
    m_ctx->fogEnable = 1;
    m_ctx->fogColor   = 0xFF102030;
    struct {
        i32 op;
        u32 fog;
    } cases[] = {
        {GR_TEXOP_LOAD, 0xFF102030}, {GR_TEXOP_ADD, 0}, {GR_TEXOP_MODULATE, 0xFFFFFFFF},
        {GR_TEXOP_MODULATE_2X, 0xFF7F7F7F}, {GR_TEXOP_BLEND, 0xFF102030},
    };
    for (auto & c : cases) {
        SCOPED_TRACE(c.op);
        CDx9Shader * shader = Make(Layers({{c.op, 0, 0, -1}}));
        ASSERT_EQ(1u, SetPass(shader, 0).result);
        EXPECT_EQ(c.fog, RenderState(D3DRS_FOGCOLOR));
        // Blocks that leave the fog colour out do not return it to black.
        ASSERT_EQ(1u, SetPass(shader, 0).result);
        EXPECT_EQ(c.fog, RenderState(D3DRS_FOGCOLOR));
        Drop(shader);
    }

    CDx9Shader * shader = Make(Layers({{GR_TEXOP_ADD, 0, 0, -1}}));
    ASSERT_EQ(1u, SetPass(shader, 0).result);
    IDirect3DDevice9 * real = m_ctx->device;
    real->AddRef();
    Dx9DeviceProxy * proxy = new Dx9DeviceProxy(real);
    m_ctx->device          = proxy;
    EXPECT_EQ(1u, SetPass(shader, 0).result);
    std::vector<std::string> calls = proxy->calls;
    m_ctx->device = real;
    proxy->Release();
    EXPECT_TRUE(calls.empty()) << calls.size() << " calls, the first " << calls[0];
}

// A pass unbinds a pixel shader left by an earlier material.
TEST_F(StageFixture, PassUnbindsAPixelShader) {
    static const DWORD ps11[] = {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x0000FFFF};   // mov r0, v0
    IDirect3DPixelShader9 * ps = nullptr;
    ASSERT_EQ(D3D_OK, m_ctx->device->CreatePixelShader(ps11, &ps));
    ASSERT_EQ(D3D_OK, m_ctx->device->SetPixelShader(ps));
    m_ctx->draw.pixelShader = ps;
    CDx9Shader * shader = Make(Layers({{GR_TEXOP_LOAD, 0, 0, -1}}));
    ASSERT_EQ(1u, SetPass(shader, 0).result);
    EXPECT_EQ(nullptr, m_ctx->draw.pixelShader);
    IDirect3DPixelShader9 * bound = (IDirect3DPixelShader9 *)1;
    m_ctx->device->GetPixelShader(&bound);
    EXPECT_EQ(nullptr, bound);
    ps->Release();
}

// Drawn through the pass: a half-transparent red texture over a blue frame blends by its alpha.
TEST_F(StageFixture, BlendedLayerDrawsOverTheFrame) {
    IDirect3DDevice9 * d = m_ctx->device;
    IDirect3DTexture9 * tex = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr));
    D3DLOCKED_RECT lr;
    ASSERT_EQ(D3D_OK, tex->LockRect(0, &lr, nullptr, 0));
    *(u32 *)lr.pBits = 0x60FF0000;
    tex->UnlockRect(0);

    CDx9Shader * shader = Make(Layers({{GR_TEXOP_BLEND, 0, 0, -1}}));
    ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0));
    ASSERT_EQ(D3D_OK, d->BeginScene());
    ASSERT_EQ(1u, SetPass(shader, 0).result);
    d->SetTexture(0, tex);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    struct {
        float x, y, z, w, u, v;
    } quad[4] = {
        {0, 0, 0, 1, 0, 0}, {64, 0, 0, 1, 1, 0}, {0, 64, 0, 1, 0, 1}, {64, 64, 0, 1, 1, 1},
    };
    ASSERT_EQ(D3D_OK, d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(quad[0])));
    d->EndScene();
    d->SetTexture(0, nullptr);
    tex->Release();

    IDirect3DSurface9 * back = nullptr;
    ASSERT_EQ(D3D_OK, d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    ASSERT_EQ(D3D_OK, back->LockRect(&lr, nullptr, D3DLOCK_READONLY));
    u32 pixel = ((const u32 *)lr.pBits)[32 * lr.Pitch / 4 + 32];
    back->UnlockRect();
    back->Release();
    // Source alpha 0x60 / 255 of red over blue, within 2 of 255.
    double a = 0x60 / 255.0;
    int wantR = (int)(255 * a + 0.5), wantB = (int)(255 * (1 - a) + 0.5);
    EXPECT_NEAR(wantR, (int)((pixel >> 16) & 0xFF), 2);
    EXPECT_NEAR(0, (int)((pixel >> 8) & 0xFF), 2);
    EXPECT_NEAR(wantB, (int)(pixel & 0xFF), 2);
}

} // namespace Dx9ShaderStageTest
