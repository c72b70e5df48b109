// Dx9ShaderTest: shader objects by id, passes, and the per-draw vertex shader binding with its constants.
#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrTestBackend.h"
#include "Engine/Gr/GrTestContext.h"
#include "TestUtil.h"

#include <d3d9.h>
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace Dx9ShaderTest {

// A shader object whose answers the test chooses.
class ShaderTestObject : public CDx9Shader {
public:
    ShaderTestObject (DxContext * context, u32 shaderId, u32 passes = 1) : CDx9Shader(context, shaderId), m_passes(passes) {
        ++s_live;
    }
    ~ShaderTestObject () override { --s_live; }

    u32 SetPass (u32 pass, const u32 **, u32 *, const u32 **, u32 *, const u32 **, const u32 **, u32 * passFlags) override {
        m_setPasses.push_back(pass);
        *passFlags = 0x40 + pass;
        return 1;
    }
    u32  GetPassCount () override { return m_passes; }
    void GetVertexInfo (u32, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount, const u32 ** texGen) override {
        *vertexShaderId = m_vertexShaderId;
        *lightKeyBits   = m_keyBits;
        *texGenCount    = 0;
        *texGen         = nullptr;
    }
    bool IsReady () override { return m_ready; }

    static int       s_live;
    u32              m_passes;
    u32              m_vertexShaderId = 0xFFFFFFFF;
    u32              m_keyBits        = 1;        // the lit colour goes to the first output
    bool             m_ready          = true;
    std::vector<u32> m_setPasses;
};
int ShaderTestObject::s_live;

// A made device behind a recording proxy with its state reset, and a graphics-core device for the
// device-wide constants.
class ShaderFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        if (!m_dev.Ok())
            GTEST_SKIP() << "no Direct3D 9 device";
        GrDeviceResetForTest();
        m_grDevice = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(nullptr, m_grDevice);
        Ctx()->deviceIndex = GrDeviceLookup(m_grDevice)->m_id;
        m_real = m_dev.Device();
        m_real->AddRef();
        m_proxy = new Dx9DeviceProxy(m_real);
        Ctx()->device = m_proxy;
        Dx9StateReset(Ctx());
        m_proxy->calls.clear();
    }
    void TearDown () override {
        if (m_proxy) {
            Dx9ShaderDestroyAll(Ctx());
            Dx9FvfReleaseDeclarations(Ctx());
            Ctx()->device = m_real;
            m_proxy->Release();
        }
        if (m_grDevice)
            HandleClose(m_grDevice);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }

    DxContext * Ctx () { return m_dev.Context(); }

    bool Bind (u32 shaderId, u32 drawFlags, u32 fvf, u32 dirs, u32 points, const void * consts = nullptr,
               u32 constCount = 0) {
        return Dx9ShaderBindVertex(Ctx(), shaderId, drawFlags, 0, fvf, dirs, points, consts, constCount, m_constReg);
    }

    Dx9TestDevice          m_dev;
    // Answers the graphics-core device's commands as a working back-end would.
    GrTestBackend::Backend m_backend;
    HGrDevice              m_grDevice = nullptr;
    IDirect3DDevice9 * m_real     = nullptr;
    Dx9DeviceProxy *   m_proxy    = nullptr;
    u32                m_constReg[DX9_ENGINE_CONSTS];
};

//============================================================================
// Objects
//============================================================================
TEST_F(ShaderFixture, AnObjectHoldsItsSlotUntilDestroyed) {
    ShaderTestObject * shader = new ShaderTestObject(Ctx(), 5);
    ASSERT_LE(6u, Ctx()->shaderArray.Count());
    EXPECT_EQ(nullptr, Ctx()->shaderArray[4]);
    EXPECT_EQ(shader, Dx9ShaderGet(Ctx(), 5));
    EXPECT_EQ(DDI_OK, Dx9ShaderCreate(Ctx(), 5));
    shader->m_ready = false;
    EXPECT_EQ(DDI_NOT_SUPPORTED, Dx9ShaderCreate(Ctx(), 5));

    // Ids past the array are no objects of this device.
    Dx9ShaderDestroy(Ctx(), 400);
    EXPECT_EQ(1, ShaderTestObject::s_live);
    Dx9ShaderDestroy(Ctx(), 5);
    EXPECT_EQ(0, ShaderTestObject::s_live);
    EXPECT_EQ(nullptr, Ctx()->shaderArray[5]);
    EXPECT_TRUE(Ctx()->shaderList.Empty());
    // An id inside the array without an object.
    Dx9ShaderDestroy(Ctx(), 4);
}

TEST_F(ShaderFixture, DestroyingAllTakesEveryObjectAndTheCache) {
    new ShaderTestObject(Ctx(), 1);
    new ShaderTestObject(Ctx(), 9);
    new ShaderTestObject(Ctx(), 3);
    ASSERT_NE(nullptr, Ctx()->shaderCache);
    Dx9ShaderDestroyAll(Ctx());
    EXPECT_EQ(0, ShaderTestObject::s_live);
    EXPECT_EQ(nullptr, Ctx()->shaderCache);
    for (u32 id : { 1u, 3u, 9u })
        EXPECT_EQ(nullptr, Ctx()->shaderArray[id]);
    // The next reset makes the cache again.
    Dx9StateReset(Ctx());
    EXPECT_NE(nullptr, Ctx()->shaderCache);
}

TEST_F(ShaderFixture, SetPassTellsTheLastPassAndSkipsObjectsWithoutPasses) {
    ShaderTestObject * three = new ShaderTestObject(Ctx(), 2, 3);
    ShaderTestObject * none  = new ShaderTestObject(Ctx(), 6, 0);
    struct { u32 pass; bool last; } cases[] = { { 0, false }, { 1, false }, { 2, true } };
    for (auto & c : cases) {
        const u32 * map = nullptr, * layers = nullptr, * texGen = nullptr, * texTransform = nullptr;
        u32  stageCount = 0, texCoordCount = 0, flags = 0;
        bool last = !c.last;
        EXPECT_EQ(1u, Dx9ShaderSetPass(Ctx(), 2, c.pass, &map, &stageCount, &layers, &texCoordCount, &texGen,
                                       &texTransform, &flags, &last));
        EXPECT_EQ(c.last, last) << "pass " << c.pass;
        EXPECT_EQ(0x40 + c.pass, flags);
    }
    EXPECT_EQ(std::vector<u32>({ 0, 1, 2 }), three->m_setPasses);

    const u32 * map = nullptr;
    u32  count = 0, flags = 0;
    bool last  = false;
    EXPECT_EQ(0u, Dx9ShaderSetPass(Ctx(), 6, 0, &map, &count, &map, &count, &map, &map, &flags, &last));
    EXPECT_TRUE(none->m_setPasses.empty());
    EXPECT_FALSE(last);
}

//============================================================================
// Vertex binding
//============================================================================
TEST_F(ShaderFixture, TheLightKeyFollowsTheLightsFogHazeAndDrawFlags) {
    new ShaderTestObject(Ctx(), 1);
    struct BindCase {
        u32  fog, haze, drawFlags, dirs, points;
        bool hazeParams, hazeHeight;
    };
    static const BindCase cases[] = {
        { 0, 0, 0, 0, 0, false, false },        // fog off: no haze
        { 0, 1, 0, 0, 0, false, false },
        { 1, 0, 0, 0, 0, true, false },         // by depth
        { 1, 1, 0, 0, 0, true, true },          // by depth and height
        { 1, 1, 0x100, 0, 0, false, false },    // the draw has no fog
        { 1, 0, 0, 2, 3, true, false },
        { 0, 0, 0, 7, 1, false, false },
        { 0, 0, 0, 9, 8, false, false },        // counts past 7 wrap inside their fields
    };
    for (const BindCase & c : cases) {
        Ctx()->fogEnable  = c.fog;
        Ctx()->hazeEnable = c.haze;
        ASSERT_TRUE(Bind(1, c.drawFlags, D3DFVF_XYZ | D3DFVF_NORMAL, c.dirs, c.points));
        EXPECT_EQ(c.hazeParams, m_constReg[52] != 0xFFFFFFFF) << "case fog " << c.fog << " haze " << c.haze;
        EXPECT_EQ(c.hazeHeight, m_constReg[51] != 0xFFFFFFFF) << "case fog " << c.fog << " haze " << c.haze;
        for (u32 i = 0; i < 8; ++i) {
            EXPECT_EQ(i < (c.dirs & 7), m_constReg[7 + i] != 0xFFFFFFFF) << "directional " << i;
            EXPECT_EQ(i < (c.points & 7), m_constReg[23 + i] != 0xFFFFFFFF) << "point " << i;
        }
        // Only engine constants the shader reads have registers.
        EXPECT_NE(0xFFFFFFFFu, m_constReg[5]);
        EXPECT_EQ(0xFFFFFFFFu, m_constReg[0]);
    }
}

TEST_F(ShaderFixture, TheShaderAndDeclarationAreSetOnlyWhenTheyChange) {
    new ShaderTestObject(Ctx(), 1);
    ASSERT_TRUE(Bind(1, 0, D3DFVF_XYZ, 0, 0));
    ASSERT_TRUE(Bind(1, 0, D3DFVF_XYZ, 0, 0));
    EXPECT_EQ(1u, m_proxy->Count("SetVertexShader"));
    EXPECT_EQ((u32)D3DFVF_XYZ, Ctx()->draw.vertexFormat);
    IDirect3DVertexShader9 * first = Ctx()->draw.vertexShader;
    IDirect3DVertexShader9 * set   = nullptr;
    m_real->GetVertexShader(&set);
    EXPECT_EQ(first, set);
    if (set)
        set->Release();
    // Draw flag 0x800 is a key bit of its own: another shader.
    ASSERT_TRUE(Bind(1, 0x800, D3DFVF_XYZ, 0, 0));
    EXPECT_EQ(2u, m_proxy->Count("SetVertexShader"));
    EXPECT_NE(first, Ctx()->draw.vertexShader);
}

TEST_F(ShaderFixture, AMaterialConstantBeatsTheDeviceConstantOfItsNumber) {
    // A precompiled vertex shader reading three material constants.
    u32 kA = GrMatConstLookup("shaderTestA", 1);
    u32 kB = GrMatConstLookup("shaderTestB", 1);
    const float deviceA[4] = { 1, 2, 3, 4 }, deviceB[4] = { 5, 6, 7, 8 };
    GrDeviceSetConstant(m_grDevice, kA, deviceA);
    GrDeviceSetConstant(m_grDevice, kB, deviceB);
    // Named after the device constants were set, so that its number is past them.
    u32 kC = GrMatConstLookup("shaderTestC", 1);
    (void)kC;

    static const u32 code[] = { 0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000, 0x00000014, 0xC00F0000,
                                0x90E40000, 0xA0E40000, 0x0000FFFF };
    // The record by hand: header, bytecode, registers c10-c12, name offsets, names.
    std::vector<u32> words(7 + arrsize(code) + 3 + 3);
    const char names[] = "shaderTestA\0shaderTestB\0shaderTestC";
    size_t textAt = words.size();
    words.resize(textAt + (sizeof(names) + 3) / 4);
    memcpy(&words[textAt], names, sizeof(names));
    words[1] = (u32)(words.size() * 4 - 8);
    words[2] = arrsize(code);
    words[3] = 4 * 4;
    words[4] = 3;
    words[5] = (u32)(7 + arrsize(code) - 5) * 4;
    words[6] = (u32)(7 + arrsize(code) + 3 - 6) * 4;
    memcpy(&words[7], code, sizeof(code));
    for (u32 i = 0; i < 3; ++i) {
        words[7 + arrsize(code) + i] = (10 + i) | 1 << 16;
        size_t entry = 7 + arrsize(code) + 3 + i;
        words[entry] = (u32)((textAt - entry) * 4 + 12 * i);
    }
    ShaderTestObject * shader = new ShaderTestObject(Ctx(), 1);
    shader->m_vertexShaderId  = Dx9ShaderCacheAdd(Ctx()->shaderCache, (const DxShaderRecord *)words.data());

    const float untouched[4] = { -9, -9, -9, -9 };
    m_real->SetVertexShaderConstantF(12, untouched, 1);
    struct { u32 id; float value[4]; } consts[] = { { kA, { 9, 10, 11, 12 } } };
    m_proxy->calls.clear();
    ASSERT_TRUE(Bind(1, 0, D3DFVF_XYZ, 0, 0, consts, 1));
    float back[4];
    m_real->GetVertexShaderConstantF(10, back, 1);
    EXPECT_EQ(0, memcmp(consts[0].value, back, sizeof(back)));
    m_real->GetVertexShaderConstantF(11, back, 1);
    EXPECT_EQ(0, memcmp(deviceB, back, sizeof(back)));
    // A number beyond both is not uploaded.
    m_real->GetVertexShaderConstantF(12, back, 1);
    EXPECT_EQ(0, memcmp(untouched, back, sizeof(back)));
    EXPECT_EQ(2u, m_proxy->Count("SetVertexShaderConstantF"));
    // No engine constant is read by this shader.
    for (u32 id = 0; id < DX9_ENGINE_CONSTS; ++id)
        EXPECT_EQ(0xFFFFFFFFu, m_constReg[id]);

    // Unchanged values are not sent again.
    ASSERT_TRUE(Bind(1, 0, D3DFVF_XYZ, 0, 0, consts, 1));
    EXPECT_EQ(2u, m_proxy->Count("SetVertexShaderConstantF"));
    // Without the material's value the device's comes back.
    ASSERT_TRUE(Bind(1, 0, D3DFVF_XYZ, 0, 0));
    m_real->GetVertexShaderConstantF(10, back, 1);
    EXPECT_EQ(0, memcmp(deviceA, back, sizeof(back)));
    EXPECT_EQ(3u, m_proxy->Count("SetVertexShaderConstantF"));
}

TEST_F(ShaderFixture, AnItemWithoutAVertexShaderIsNotBound) {
    new ShaderTestObject(Ctx(), 1);
    m_proxy->Inject("CreateVertexShader", D3DERR_INVALIDCALL, -1);
    CTestLogCapture log;
    EXPECT_FALSE(Bind(1, 0, D3DFVF_XYZ | D3DFVF_NORMAL, 1, 1));
    EXPECT_EQ(0u, m_proxy->Count("SetVertexShader"));
    EXPECT_EQ(nullptr, Ctx()->draw.vertexShader);
    EXPECT_EQ(1, log.Count(L"its items are not drawn"));
}

TEST_F(ShaderFixture, AnItemWhoseDeclarationFailsIsNotBound) {
    new ShaderTestObject(Ctx(), 1);
    const u32 fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TANGENT;
    m_proxy->Inject("CreateVertexDeclaration", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(Bind(1, 0, fvf, 0, 0));
    EXPECT_NE(fvf, Ctx()->draw.vertexFormat);
    // The next item of that format asks again.
    EXPECT_TRUE(Bind(1, 0, fvf, 0, 0));
    EXPECT_EQ(fvf, Ctx()->draw.vertexFormat);
    EXPECT_EQ(2u, m_proxy->Count("CreateVertexDeclaration"));
}

TEST_F(ShaderFixture, BindingAnIdWithoutAnObjectAsserts) {
    new ShaderTestObject(Ctx(), 2);
    EXPECT_ASSERTION(Bind(1, 0, D3DFVF_XYZ, 0, 0), "shader");
    EXPECT_ASSERTION(Bind(30, 0, D3DFVF_XYZ, 0, 0), "shaderId < context->shaderArray.Count()");
}

//============================================================================
// Engine constant names
//============================================================================
TEST(Dx9ShaderEngineConst, NamesFindTheirCatalogIds) {
    struct { const char * name; u32 id; } cases[] = {
        { "grProjection", 0 }, { "grView", 1 }, { "grViewProj", 2 }, { "grWorld", 3 }, { "grWorldView", 4 },
        { "grWorldViewProj", 5 }, { "grLightAmbient", 6 }, { "grLightDirDiffuse0", 7 },
        { "grLightDirDiffuse7", 14 }, { "grLightDirDir3", 18 }, { "grLightPtDiffuse0", 23 }, { "grLightPtPos7", 38 },
        { "grTexTrans0", 39 }, { "grTexTrans7", 46 }, { "grCameraPosition", 47 }, { "grModelColor", 48 },
        { "grTime", 49 }, { "grHazeColor", 50 }, { "grHazeHeight", 51 }, { "grHazeParams", 52 }, { "grBones", 53 },
        // Not engine constants: case counts, no prefix matches, other names.
        { "grworld", 54 }, { "GrWorld", 54 }, { "grWorl", 54 }, { "grWorldViewProjX", 54 }, { "gr", 54 },
        { "", 54 }, { "matShine", 54 }, { "grLightDirDiffuse8", 54 },
    };
    for (auto & c : cases)
        EXPECT_EQ(c.id, Dx9ShaderFindEngineConst(c.name)) << c.name;
}

}  // namespace Dx9ShaderTest
