// Dx9DrawTest: draw batches on a made device (item order, passes, lights, depth states, matrices), the
// device's lights and the shader constant caches.
#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTestBackend.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestDrawScene.h"
#include "Engine/Gr/GrTestLightRecord.h"
#include "TestUtil.h"

#include <d3d9.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace Dx9DrawTest {

//============================================================================
// Lights as command 29 stores them
//============================================================================
TEST(Dx9DrawLight, TheRecordIsStoredRedFirstWithItsReach) {
    GrTestExpectLightStoredRedFirst(Dx9DrawSetLight);
}

TEST(Dx9DrawLight, ASlotPastTheLastIsRefused) {
    DxContext *    context = new DxContext();
    const float    zero[3] = { 0, 0, 0 };
    DdiCmdSetLight cmd     = GrTestLightRecord(32, GR_LIGHT_DIRECTIONAL, zero, zero, zero, 1.0f);
    EXPECT_ASSERTION(Dx9DrawSetLight(context, cmd), "cmd.lightId < DX9_LIGHT_SLOTS");
    delete context;
}

//============================================================================
// Constant caches on a made device
//============================================================================
class DrawConstFixture : public ::testing::Test {
protected:
    void SetUp () override {
        if (!m_dev.Ok())
            GTEST_SKIP() << "no Direct3D 9 device";
        m_real = m_dev.Device();
        m_real->AddRef();
        m_proxy                 = new Dx9DeviceProxy(m_real);
        m_dev.Context()->device = m_proxy;
    }
    void TearDown () override {
        if (m_proxy) {
            m_dev.Context()->device = m_real;
            m_proxy->Release();
        }
    }
    DxContext * Ctx () { return m_dev.Context(); }

    Dx9TestDevice      m_dev;
    IDirect3DDevice9 * m_real  = nullptr;
    Dx9DeviceProxy *   m_proxy = nullptr;
};

TEST_F(DrawConstFixture, VertexConstantsAreComparedBitForBit) {
    const float one[4]     = { 1, 2, 3, 4 };
    const float negZero[4] = { -0.0f, 0, 0, 0 };
    const float zero[4]    = { 0, 0, 0, 0 };
    // The same vector twice costs one call; -0 differs from the +0 the cache holds.
    Dx9DrawSetVsConstant(Ctx(), 5, one);
    Dx9DrawSetVsConstant(Ctx(), 5, one);
    Dx9DrawSetVsConstant(Ctx(), 6, zero);
    Dx9DrawSetVsConstant(Ctx(), 6, negZero);
    EXPECT_EQ(2u, m_proxy->Count("SetVertexShaderConstantF"));
    float device[4];
    m_real->GetVertexShaderConstantF(5, device, 1);
    EXPECT_EQ(0, memcmp(device, one, sizeof(one)));
}

TEST_F(DrawConstFixture, AVertexRunIsSetWholeAtItsFirstDifferenceAndAboveTheCacheAlways) {
    float run[3][4] = { { 1, 1, 1, 1 }, { 2, 2, 2, 2 }, { 3, 3, 3, 3 } };
    Dx9DrawSetVsConstants(Ctx(), 10 | 3 << 16, &run[0][0]);
    Dx9DrawSetVsConstants(Ctx(), 10 | 3 << 16, &run[0][0]);
    EXPECT_EQ(1u, m_proxy->Count("SetVertexShaderConstantF"));
    run[2][1] = 9;
    Dx9DrawSetVsConstants(Ctx(), 10 | 3 << 16, &run[0][0]);
    EXPECT_EQ(2u, m_proxy->Count("SetVertexShaderConstantF"));
    EXPECT_EQ(9.0f, Ctx()->vsConst[12][1]);
    // A count of 0 sets nothing; a run from c53 bypasses the cache every time.
    Dx9DrawSetVsConstants(Ctx(), 20, &run[0][0]);
    Dx9DrawSetVsConstants(Ctx(), 53 | 3 << 16, &run[0][0]);
    Dx9DrawSetVsConstants(Ctx(), 53 | 3 << 16, &run[0][0]);
    EXPECT_EQ(4u, m_proxy->Count("SetVertexShaderConstantF"));
}

TEST_F(DrawConstFixture, PixelConstantsAreComparedAsNumbers) {
    const float zero[4]    = { 0, 0, 0, 0 };
    const float negZero[4] = { -0.0f, 0, 0, 0 };
    const float half[4]    = { 0.5f, 0, 0, 0 };
    Dx9DrawSetPsConstant(Ctx(), 7, half);
    Dx9DrawSetPsConstant(Ctx(), 7, zero);
    // -0 equals 0 as a number: no call.
    Dx9DrawSetPsConstant(Ctx(), 7, negZero);
    EXPECT_EQ(2u, m_proxy->Count("SetPixelShaderConstantF"));
    EXPECT_ASSERTION(Dx9DrawSetPsConstant(Ctx(), 8, zero), "reg < DX9_PS_CONST_CACHED");
}

//============================================================================
// Batches: the graphics core's side served by the test through the upcall table
//============================================================================
// Five vertex formats, each a distinct Direct3D format; the second has no diffuse colour, so it can be lit.
static const u32 s_formats[5] = {
    GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_DIFFUSE,
    GR_FVF_POSITION | GR_FVF_NORMAL,
    GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0,
};

struct Scene {
    DxContext * context = nullptr;
    // Geometry set id - 1 is the format index.
    std::vector<u8> vertexBytes = std::vector<u8>(3 * 64);
    u16             indices[3]  = { 0, 1, 2 };
    float           view[16]    = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1 };
    float           proj[16]    = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0 };
    float           eye[3]      = { 0, 0, -5 };
    u32             currentPass = 0;
    // Submodel index and pass of every item drawn, in order.
    std::vector<std::pair<u32, u32>> drawn;
    u32                              counters[GR_COUNTERS] = {};
};
static Scene * s_scene;

typedef TGrTestSceneUpcalls<Scene, &s_scene, &s_formats> SceneUpcalls;

static void SceneConstants (u32, u32 * count, const float (**constants)[4]) {
    *count     = 0;
    *constants = nullptr;
}

// Four entries per texture stage.
static std::vector<float> s_bumpMatrices;
static void               SceneModelTransforms (u32, u32, const u32 *, const float ** out) {
                  *out = s_bumpMatrices.data();
}

// A shader whose passes the test chooses; it reports no textures and no pixel constants.
class DrawTestShader : public CDx9Shader {
public:
    DrawTestShader(DxContext * context, u32 shaderId, u32 passes, u32 passFlags = 0)
        : CDx9Shader(context, shaderId), m_passes(passes), m_passFlags(passFlags) {}

    u32 SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                 const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override {
        if (pass >= m_passes)
            return 0;
        s_scene->currentPass = pass;
        *constMap            = nullptr;
        *stageCount          = 0;
        *stageLayers         = nullptr;
        *texCoordCount       = (u32)m_texTransform.size();
        *texGen              = m_texGen.data();
        *texTransform        = m_texTransform.data();
        *passFlags           = m_passFlags;
        return 1;
    }
    u32  GetPassCount () override { return m_passes; }
    void GetVertexInfo (u32, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                        const u32 ** texGen) override {
        *vertexShaderId = 0xFFFFFFFF;
        *lightKeyBits   = 1; // the lit colour goes to the first output
        *texGenCount    = 0;
        *texGen         = nullptr;
    }
    bool IsReady () override { return true; }

    u32              m_passes;
    u32              m_passFlags;
    std::vector<u32> m_texTransform; // one word per texture coordinate
    std::vector<u32> m_texGen = std::vector<u32>(8);
};


class DrawBatchFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        if (!m_dev.Ok())
            GTEST_SKIP() << "no Direct3D 9 device";
        GrDeviceResetForTest();
        m_grDevice = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(nullptr, m_grDevice);
        Ctx()->deviceIndex = GrDeviceLookup(m_grDevice)->m_id;

        m_scene.context = Ctx();
        s_scene         = &m_scene;
        m_upcalls       = *GrGetUpcallTable();
        SceneUpcalls::Serve(&m_upcalls);
        Serve(GR_UPCALL_GET_CONSTANTS, (GrUpcall)(void *)SceneConstants);
        Serve(GR_UPCALL_GET_MODEL_TRANSFORMS, (GrUpcall)(void *)SceneModelTransforms);
        Ctx()->upcalls = &m_upcalls;

        m_real = m_dev.Device();
        m_real->AddRef();
        m_proxy       = new Dx9DeviceProxy(m_real);
        Ctx()->device = m_proxy;
        Dx9StateReset(Ctx());
        Dx9DrawResetState(Ctx());
        ASSERT_EQ(D3D_OK, m_real->BeginScene());
        Ctx()->inScene = 1;
        m_proxy->calls.clear();
    }
    void TearDown () override {
        if (m_proxy) {
            m_real->EndScene();
            Dx9ShaderDestroyAll(Ctx());
            Dx9BufferReleaseAll(Ctx());
            Dx9FvfReleaseDeclarations(Ctx());
            Ctx()->device = m_real;
            m_proxy->Release();
        }
        if (m_grDevice)
            HandleClose(m_grDevice);
        GrDeviceResetForTest();
        s_scene = nullptr;
        GrTestContext::Fixture::TearDown();
    }

    DxContext * Ctx () { return m_dev.Context(); }
    void        Serve (u32 index, GrUpcall proc) { m_upcalls.entry[index] = proc; }

    std::vector<u32> DrawnItems () const {
        std::vector<u32> out;
        for (const auto & d : m_scene.drawn)
            out.push_back(d.first);
        return out;
    }

    Dx9TestDevice          m_dev;
    GrTestBackend::Backend m_backend;
    HGrDevice              m_grDevice = nullptr;
    GrUpcallTable          m_upcalls  = {};
    Scene                  m_scene;
    IDirect3DDevice9 *     m_real  = nullptr;
    Dx9DeviceProxy *       m_proxy = nullptr;
};

TEST_F(DrawBatchFixture, ItemsOfOneFormatDrawTogetherWithinTheirGroupOnly) {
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
        // Three formats get a chain each; the fourth chain takes the two others mixed, in record order.
        { "five formats in one group",
          { { 0, 1 }, { 1, 1 }, { 0, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 1, 1 }, { 3, 1 } },
          { 0, 2, 1, 6, 3, 4, 5, 7 } },
        { "two groups of the same formats",
          { { 0, 1 }, { 1, 1 }, { 0, 1 }, { 1, 2 }, { 0, 2 }, { 1, 2 } },
          { 0, 2, 1, 3, 5, 4 } },
        // A group key that comes back is another group.
        { "a key that returns", { { 0, 7 }, { 1, 8 }, { 0, 7 }, { 1, 7 } }, { 0, 1, 2, 3 } },
    };
    new DrawTestShader(Ctx(), 1, 1);
    for (const Case & c : cases) {
        m_scene.drawn.clear();
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        batch.Material(1);
        for (u32 i = 0; i < c.items.size(); ++i)
            batch.Draw(i, c.items[i].format, c.items[i].group);
        m_proxy->calls.clear();
        EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd())) << c.name;
        EXPECT_EQ(c.expected, DrawnItems()) << c.name;
        EXPECT_EQ(c.items.size(), m_proxy->Count("DrawIndexedPrimitive")) << c.name;
    }
}

TEST_F(DrawBatchFixture, AMultiPassShaderDrawsItsWholeRunPassByPass) {
    new DrawTestShader(Ctx(), 1, 2);
    new DrawTestShader(Ctx(), 2, 1);
    GrTestBatchWriter batch;
    batch.Shader(1, 0);
    batch.Material(1);
    batch.Draw(10, 0, 1);
    batch.Draw(11, 0, 1);
    batch.Shader(2, 0);
    batch.Draw(12, 0, 1);
    EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd()));
    const std::vector<std::pair<u32, u32>> expected = { { 10, 0 }, { 11, 0 }, { 10, 1 }, { 11, 1 }, { 12, 0 } };
    EXPECT_EQ(expected, m_scene.drawn);
    EXPECT_EQ(5u, m_scene.counters[GR_COUNTER_DRAW_CALLS]);
    // After the batch nothing stays bound.
    IDirect3DVertexShader9 * vs = nullptr;
    m_real->GetVertexShader(&vs);
    EXPECT_EQ(nullptr, vs);
    EXPECT_EQ(0u, Ctx()->drawInBatch);
}

TEST_F(DrawBatchFixture, LaterPassesOfABiasedShaderDrawOnTheFirstPassesDepth) {
    new DrawTestShader(Ctx(), 1, 2);
    GrTestBatchWriter batch;
    batch.Shader(1, 0x40000000);
    batch.Material(1);
    batch.Draw(0, 0, 1);
    EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd()));
    // The last draw was pass 1: the device still holds its states.
    DWORD bias = 0, func = 0;
    m_real->GetRenderState(D3DRS_DEPTHBIAS, &bias);
    m_real->GetRenderState(D3DRS_ZFUNC, &func);
    const float expected = -1.0f / 65535.0f;
    float       got;
    memcpy(&got, &bias, sizeof(got));
    EXPECT_EQ(expected, got);
    EXPECT_EQ((DWORD)D3DCMP_EQUAL, func);
}

TEST_F(DrawBatchFixture, DepthStatesFollowTheShaderPassAndItemFlags) {
    struct Case {
        const char * name;
        u32          shaderFlags, passFlags, itemFlags, depthDisabled;
        DWORD        func, write, test;
    };
    const Case cases[] = {
        { "plain", 0, 0, 0, 0, D3DCMP_LESSEQUAL, TRUE, D3DZB_TRUE },
        { "item equal", 0, 0, 0x4, 0, D3DCMP_EQUAL, TRUE, D3DZB_TRUE },
        { "shader without test", 0x80, 0, 0, 0, D3DCMP_LESSEQUAL, TRUE, D3DZB_FALSE },
        { "pass without test", 0, 0x20, 0, 0, D3DCMP_LESSEQUAL, TRUE, D3DZB_FALSE },
        { "write rule bits", 0x800000, 0, 0, 0, D3DCMP_LESSEQUAL, FALSE, D3DZB_TRUE },
        { "unsorted rule alone", 0x4000000, 0, 0, 0, D3DCMP_LESSEQUAL, FALSE, D3DZB_TRUE },
        { "unsorted rule kept", 0x4400000, 0, 0, 0, D3DCMP_LESSEQUAL, TRUE, D3DZB_TRUE },
        { "unsorted rule with a sort mode", 0x4400000, 0, 0x20000, 0, D3DCMP_LESSEQUAL, FALSE, D3DZB_TRUE },
        { "shader without write", 0x100, 0, 0, 0, D3DCMP_LESSEQUAL, FALSE, D3DZB_TRUE },
        { "pass without write", 0, 0x40, 0, 0, D3DCMP_LESSEQUAL, FALSE, D3DZB_TRUE },
        { "depth off", 0, 0, 0, 1, D3DCMP_ALWAYS, FALSE, D3DZB_TRUE },
        { "depth off, item equal", 0, 0, 0x4, 1, D3DCMP_EQUAL, FALSE, D3DZB_TRUE },
    };
    for (u32 i = 0; i < arrsize(cases); ++i) {
        const Case & c = cases[i];
        new DrawTestShader(Ctx(), 10 + i, 1, c.passFlags);
        Ctx()->depthDisabled = c.depthDisabled;
        GrTestBatchWriter batch;
        batch.Shader(10 + i, c.shaderFlags);
        batch.Material(1);
        batch.Draw(0, 0, 1, c.itemFlags);
        EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd())) << c.name;
        DWORD func = 0, write = 0, test = 0;
        m_real->GetRenderState(D3DRS_ZFUNC, &func);
        m_real->GetRenderState(D3DRS_ZWRITEENABLE, &write);
        m_real->GetRenderState(D3DRS_ZENABLE, &test);
        EXPECT_EQ(c.func, func) << c.name;
        EXPECT_EQ(c.write, write) << c.name;
        EXPECT_EQ(c.test, test) << c.name;
    }
    Ctx()->depthDisabled = 0;
}

// A made or reset device has fog off: the first fogged item must turn it on, whatever the draw state
// remembered from before the reset.
TEST_F(DrawBatchFixture, FogFollowsTheItemsFlagAfterCreationAndAfterReset) {
    struct Step {
        const char * name;
        bool         reset;      // the device is reset before the item: its fog goes back off
        u32          deviceFog;  // the frame's fog is set
        u32          itemFlags;
        DWORD        fog;        // the device's fog state after the item
    };
    const Step steps[] = {
        { "first fogged item after creation", false, 1, 0, TRUE },
        { "an item without fog", false, 1, 0x100, FALSE },
        { "fogged again", false, 1, 0, TRUE },
        { "first fogged item after a reset", true, 1, 0, TRUE },
        { "no frame fog", false, 0, 0, FALSE },
        { "an unfogged item after a reset", true, 1, 0x100, FALSE },
        { "then a fogged one", false, 1, 0, TRUE },
    };
    new DrawTestShader(Ctx(), 1, 1);
    for (const Step & step : steps) {
        if (step.reset) {
            // What a reset does to the device's fog, then what the device module does after it.
            m_real->SetRenderState(D3DRS_FOGENABLE, FALSE);
            Dx9StateReset(Ctx());
            Dx9DrawResetState(Ctx());
        }
        Ctx()->fogEnable = step.deviceFog;
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        batch.Material(1);
        batch.Draw(0, 0, 1, step.itemFlags);
        EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd())) << step.name;
        DWORD fog = 0xFFFF;
        m_real->GetRenderState(D3DRS_FOGENABLE, &fog);
        EXPECT_EQ(step.fog, fog) << step.name;
    }
    Ctx()->fogEnable = 0;
}

TEST_F(DrawBatchFixture, LitItemsGatherTheirLightsAndSumEverySecondColour) {
    struct LightDef {
        u32   slot;
        u32   type;
        float second; // each channel of the second colour
    };
    const LightDef lights[] = {
        { 0, GR_LIGHT_DIRECTIONAL, 0.01f },  { 1, GR_LIGHT_DIRECTIONAL, 0.02f },  { 2, GR_LIGHT_DIRECTIONAL, 0.04f },
        { 3, GR_LIGHT_OMNI, 0.08f },         { 4, GR_LIGHT_OMNI, 0.16f },         { 5, GR_LIGHT_DIRECTIONAL, 0.001f },
        { 6, GR_LIGHT_DIRECTIONAL, 0.002f }, { 7, GR_LIGHT_DIRECTIONAL, 0.003f }, { 8, GR_LIGHT_DIRECTIONAL, 0.004f },
        { 9, GR_LIGHT_DIRECTIONAL, 0.005f },
    };
    for (const LightDef & l : lights) {
        const float color[3]  = { 0.5f, 0.5f, 0.5f };
        const float second[3] = { l.second, l.second, l.second };
        const float vec[3]    = { (float)l.slot, 1.0f, 2.0f };
        Dx9DrawSetLight(Ctx(), GrTestLightRecord(l.slot, l.type, color, second, vec, 64.0f));
    }
    struct Case {
        const char *     name;
        u32              mask;
        u32              itemFlags;
        std::vector<u32> dir; // slots, highest first
        std::vector<u32> omni;
    };
    const Case cases[] = {
        { "three directional and two omni without directionals", 0x1F, 0x1000, {}, { 4, 3 } },
        { "three directional and two omni", 0x1F, 0, { 2, 1, 0 }, { 4, 3 } },
        // Eight directional lights: the key counts up to seven.
        { "eight directional", 0x3E7, 0, { 9, 8, 7, 6, 5, 2, 1 }, {} },
    };
    new DrawTestShader(Ctx(), 1, 1);
    for (const Case & c : cases) {
        GrTestBatchWriter batch;
        batch.Shader(1, 0x80000);
        batch.Material(1);
        batch.Draw(0, 1, 1, c.itemFlags, c.mask);
        EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd())) << c.name;
        const DxDrawState & state = Ctx()->draw;
        std::vector<u32>    dir(state.dirLights, state.dirLights + state.dirLightCount);
        std::vector<u32>    omni(state.omniLights, state.omniLights + state.omniLightCount);
        EXPECT_EQ(c.dir, dir) << c.name;
        EXPECT_EQ(c.omni, omni) << c.name;
        float sum = 0;
        for (const LightDef & l : lights)
            sum += (c.mask >> l.slot) & 1 ? l.second : 0.0f;
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(sum, state.ambient[i]) << c.name;
        // The shader reads the ambient total and the first omni light where it asked for them.
        u32 ambientReg = state.constReg[SHADER_CONST_LIGHT_AMBIENT] & 0xFFFF;
        ASSERT_LT(ambientReg, (u32)DX9_VS_CONST_CACHED) << c.name;
        EXPECT_FLOAT_EQ(sum, Ctx()->vsConst[ambientReg][0]) << c.name;
        if (!c.omni.empty()) {
            u32 posReg = state.constReg[SHADER_CONST_LIGHT_PT_POS] & 0xFFFF;
            ASSERT_LT(posReg, (u32)DX9_VS_CONST_CACHED) << c.name;
            const float expected[4] = { (float)c.omni[0], 1.0f, 2.0f, 64.0f / 32.0f };
            for (unsigned i = 0; i < 4; ++i)
                EXPECT_EQ(expected[i], Ctx()->vsConst[posReg][i]) << c.name << " " << i;
        }
    }
}

TEST_F(DrawBatchFixture, OneUserClipPlaneBecomesTheNearPlaneWhenTheDeviceLeavesPlanesOff) {
    struct Case {
        const char * name;
        float        view[16];
    };
    // The second view mirrors x: its determinant is negative and must still invert.
    const Case cases[] = {
        { "plain", { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1 } },
        { "mirrored", { -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 5, 1 } },
    };
    const DdiClipPlane plane = { { 0.0f, 0.6f, 0.8f, -1.5f } };
    Ctx()->clipPlanes        = 1;
    Ctx()->info.compatFlags |= COMPAT_NO_CLIP_PLANES;
    Ctx()->clipPlaneArray.SetCount(1);
    Ctx()->clipPlaneArray[0] = plane;
    new DrawTestShader(Ctx(), 1, 1);
    for (const Case & c : cases) {
        memcpy(m_scene.view, c.view, sizeof(c.view));
        GrTestBatchWriter batch;
        batch.Shader(1, 0);
        batch.Material(1);
        batch.Draw(0, 0, 1);
        m_proxy->calls.clear();
        EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd())) << c.name;
        EXPECT_EQ(0u, m_proxy->Count("SetClipPlane")) << c.name;
        u32 reg = Ctx()->draw.constReg[SHADER_CONST_WORLD_VIEW_PROJ] & 0xFFFF;
        ASSERT_LT(reg + 3, (u32)DX9_VS_CONST_CACHED) << c.name;
        // Register r holds column r of world x view x projection. The world is the identity, so for a world
        // point x: clip x, y and w are those of view x projection, and clip z is the plane's value at x.
        const float points[3][4] = { { 0, 0, 0, 1 }, { 1, -2, 3, 1 }, { -4, 5, 0.5f, 1 } };
        for (const auto & x : points) {
            float viewed[4], clip[4];
            for (unsigned j = 0; j < 4; ++j)
                viewed[j] = x[0] * c.view[j] + x[1] * c.view[4 + j] + x[2] * c.view[8 + j] + x[3] * c.view[12 + j];
            for (unsigned j = 0; j < 4; ++j) {
                clip[j] = viewed[0] * m_scene.proj[j] + viewed[1] * m_scene.proj[4 + j] +
                          viewed[2] * m_scene.proj[8 + j] + viewed[3] * m_scene.proj[12 + j];
            }
            clip[2] = plane.plane[0] * x[0] + plane.plane[1] * x[1] + plane.plane[2] * x[2] + plane.plane[3];
            for (unsigned r = 0; r < 4; ++r) {
                const float * row = Ctx()->vsConst[reg + r];
                float         got = row[0] * x[0] + row[1] * x[1] + row[2] * x[2] + row[3] * x[3];
                EXPECT_NEAR(clip[r], got, 1e-4f) << c.name << " component " << r;
            }
        }
    }
}

TEST_F(DrawBatchFixture, BumpMatricesFromModelDataAreClampedAndTheMarkerSkipped) {
    const float marker = [] {
        u32   bits = 0xFFFFFFFF;
        float f;
        memcpy(&f, &bits, sizeof(f));
        return f;
    }();
    // Stage 0 out of range, stage 1 without the bump bit, stage 2 the marker, stage 3 in range.
    s_bumpMatrices = { 1.5f, -2.0f, 0.25f, -1.0f, 0.5f, 0.5f, 0.5f, 0.5f, marker, 0, 0, 0, 0.125f, -0.5f, 1.0f, 0.0f };
    const float expected[4][4] = {
        { 1.0f, -1.0f, 0.25f, -1.0f }, { 7, 7, 7, 7 }, { 7, 7, 7, 7 }, { 0.125f, -0.5f, 1.0f, 0.0f }
    };
    static const D3DTEXTURESTAGESTATETYPE states[4] = { D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10,
                                                        D3DTSS_BUMPENVMAT11 };
    // A value the draw must leave alone where it sets nothing.
    for (u32 stage = 0; stage < 4; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE state : states) {
            const float seven = 7.0f;
            DWORD       bits;
            memcpy(&bits, &seven, sizeof(bits));
            m_real->SetTextureStageState(stage, state, bits);
        }
    }
    DrawTestShader * shader = new DrawTestShader(Ctx(), 1, 1, 0x400);
    shader->m_texTransform  = { 0x100, 0x0, 0x100, 0x101 };
    GrTestBatchWriter batch;
    batch.Shader(1, 0);
    batch.Material(1);
    batch.Draw(0, 0, 1);
    EXPECT_EQ(DDI_OK, Dx9DrawBatch(Ctx(), batch.Cmd()));
    for (u32 stage = 0; stage < 4; ++stage) {
        for (u32 e = 0; e < 4; ++e) {
            DWORD bits = 0;
            m_real->GetTextureStageState(stage, states[e], &bits);
            float got;
            memcpy(&got, &bits, sizeof(got));
            EXPECT_EQ(expected[stage][e], got) << "stage " << stage << " entry " << e;
        }
    }
}

} // namespace Dx9DrawTest
