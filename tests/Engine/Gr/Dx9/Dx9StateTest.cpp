// Dx9StateTest: state blocks against the device's state cache, the defaults, the full reset and the overlay state.
#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "TestUtil.h"

#include <d3d9.h>
#include <gtest/gtest.h>
#include <vector>

namespace Dx9StateTest {

// A made device whose calls go through a recording proxy; the state starts from a full reset.
class StateFixture : public ::testing::Test {
protected:
    void SetUp () override {
        if (!m_dev.Ok())
            GTEST_SKIP() << "no Direct3D 9 device";
        m_real = m_dev.Device();
        m_real->AddRef();
        m_proxy = new Dx9DeviceProxy(m_real);
        Ctx()->device = m_proxy;
        Dx9StateReset(Ctx());
        m_proxy->calls.clear();
    }
    void TearDown () override {
        if (!m_proxy)
            return;
        Dx9ShaderDestroyAll(Ctx());
        Ctx()->device = m_real;
        m_proxy->Release();
    }

    DxContext * Ctx () { return m_dev.Context(); }
    DWORD Render (D3DRENDERSTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        m_real->GetRenderState(state, &value);
        return value;
    }
    DWORD Sampler (DWORD sampler, D3DSAMPLERSTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        m_real->GetSamplerState(sampler, state, &value);
        return value;
    }
    DWORD Stage (DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
        DWORD value = 0xDEADBEEF;
        m_real->GetTextureStageState(stage, state, &value);
        return value;
    }
    unsigned Calls (const char * method) { return m_proxy->Count(method); }

    Dx9TestDevice      m_dev;
    IDirect3DDevice9 * m_real  = nullptr;
    Dx9DeviceProxy *   m_proxy = nullptr;
};

//============================================================================
// Defaults
//============================================================================
struct StateDefaultCase {
    char kind;      // 'r' render, 's' sampler, 't' texture stage
    u32  stage;
    u32  state;
    u32  value;
};

TEST(Dx9StateDefaults, EveryStateWithADefault) {
    static const StateDefaultCase cases[] = {
        { 'r', 0, D3DRS_FILLMODE, D3DFILL_SOLID },
        { 'r', 0, D3DRS_ALPHATESTENABLE, FALSE },
        { 'r', 0, D3DRS_SRCBLEND, D3DBLEND_ONE },
        { 'r', 0, D3DRS_DESTBLEND, D3DBLEND_ZERO },
        { 'r', 0, D3DRS_CULLMODE, D3DCULL_CCW },
        { 'r', 0, D3DRS_ALPHAREF, 0 },
        { 'r', 0, D3DRS_ALPHAFUNC, D3DCMP_ALWAYS },
        { 'r', 0, D3DRS_ALPHABLENDENABLE, FALSE },
        { 'r', 0, D3DRS_FOGCOLOR, 0 },
        { 'r', 0, D3DRS_STENCILPASS, D3DSTENCILOP_KEEP },
        { 'r', 0, D3DRS_STENCILFUNC, D3DCMP_ALWAYS },
        { 's', 0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP },
        { 's', 0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP },
        { 's', 0, D3DSAMP_MAGFILTER, D3DTEXF_POINT },
        { 's', 0, D3DSAMP_MINFILTER, D3DTEXF_POINT },
        { 's', 0, D3DSAMP_MIPFILTER, D3DTEXF_NONE },
        { 's', 0, D3DSAMP_MIPMAPLODBIAS, 0 },
        { 's', 0, D3DSAMP_MAXANISOTROPY, 1 },
        { 't', 0, D3DTSS_COLOROP, D3DTOP_MODULATE },
        { 't', 0, D3DTSS_COLORARG1, D3DTA_TEXTURE },
        { 't', 0, D3DTSS_COLORARG2, D3DTA_CURRENT },
        { 't', 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1 },
        { 't', 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE },
        { 't', 0, D3DTSS_ALPHAARG2, D3DTA_CURRENT },
        { 't', 0, D3DTSS_BUMPENVMAT00, 0 },
        { 't', 0, D3DTSS_BUMPENVMAT11, 0 },
        { 't', 0, D3DTSS_TEXCOORDINDEX, 0 },
        { 't', 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE },
        { 't', 5, D3DTSS_COLOROP, D3DTOP_DISABLE },
        { 't', 5, D3DTSS_COLORARG1, D3DTA_TEXTURE },
        { 't', 5, D3DTSS_ALPHAOP, D3DTOP_DISABLE },
        { 't', 5, D3DTSS_ALPHAARG2, D3DTA_CURRENT },
        { 't', 5, D3DTSS_BUMPENVMAT10, 0 },
        { 't', 5, D3DTSS_TEXCOORDINDEX, 5 },
        { 't', 1, D3DTSS_TEXCOORDINDEX, 1 },
        { 't', 7, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE },
    };
    for (const StateDefaultCase & c : cases) {
        u32 value = c.kind == 'r' ? Dx9StateDefaultRender(c.state)
                  : c.kind == 's' ? Dx9StateDefaultSampler(c.state)
                                  : Dx9StateDefaultStage(c.stage, c.state);
        EXPECT_EQ(c.value, value) << c.kind << " stage " << c.stage << " state " << c.state;
    }
}

TEST(Dx9StateDefaults, StatesWithoutADefaultAndIndicesPastTheLimitsAssert) {
    CTestLogCapture log;
    EXPECT_ASSERTION(Dx9StateDefaultRender(D3DRS_ZENABLE), "result != NODEF");
    EXPECT_EQ(1, log.Count(L"index 7"));
    EXPECT_ASSERTION(Dx9StateDefaultRender(SHADER_RS_COUNT), "index < SHADER_RS_COUNT");
    EXPECT_ASSERTION(Dx9StateDefaultSampler(D3DSAMP_BORDERCOLOR), "result != NODEF");
    EXPECT_ASSERTION(Dx9StateDefaultSampler(SHADER_SAMPLER_STATE_COUNT), "index < SHADER_SAMPLER_STATE_COUNT");
    EXPECT_ASSERTION(Dx9StateDefaultStage(0, D3DTSS_RESULTARG), "result != NODEF");
    EXPECT_ASSERTION(Dx9StateDefaultStage(2, SHADER_TSS_COUNT), "index < SHADER_TSS_COUNT");
}

//============================================================================
// Full reset
//============================================================================
TEST_F(StateFixture, ResetPutsEveryDefaultAndTheRememberedConstantsOnTheDevice) {
    m_real->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_real->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_real->SetSamplerState(7, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_real->SetTextureStageState(7, D3DTSS_COLOROP, D3DTOP_ADD);
    m_real->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    m_real->SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 1);
    static const float zero[4] = {};
    m_real->SetVertexShaderConstantF(52, zero, 1);
    m_real->SetPixelShaderConstantF(7, zero, 1);
    const float vs[4] = { 1, 2, 3, 4 }, ps[4] = { 5, 6, 7, 8 };
    memcpy(Ctx()->vsConst[52], vs, sizeof(vs));
    memcpy(Ctx()->psConst[7], ps, sizeof(ps));
    Ctx()->renderStateMask[0] = 0xFFFFFFFF;

    Dx9StateReset(Ctx());

    EXPECT_EQ(0u, Ctx()->renderStateMask[0]);
    EXPECT_EQ((DWORD)D3DCULL_CCW, Render(D3DRS_CULLMODE));
    EXPECT_EQ((DWORD)FALSE, Render(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ((DWORD)D3DTADDRESS_WRAP, Sampler(7, D3DSAMP_ADDRESSU));
    EXPECT_EQ((DWORD)D3DTOP_DISABLE, Stage(7, D3DTSS_COLOROP));
    EXPECT_EQ((DWORD)D3DTOP_MODULATE, Stage(0, D3DTSS_COLOROP));
    // Stages past 0 keep their coordinate index: it has no default to send.
    EXPECT_EQ(1u, Stage(3, D3DTSS_TEXCOORDINDEX));
    float back[4] = {};
    m_real->GetVertexShaderConstantF(52, back, 1);
    EXPECT_EQ(0, memcmp(vs, back, sizeof(back)));
    m_real->GetPixelShaderConstantF(7, back, 1);
    EXPECT_EQ(0, memcmp(ps, back, sizeof(back)));
    EXPECT_NE(nullptr, Ctx()->shaderCache);
}

//============================================================================
// Blocks
//============================================================================
// Blending on with source alpha over destination.
static const u32 s_blendBlock[] = { (1u << D3DRS_SRCBLEND) | (1u << D3DRS_DESTBLEND) | (1u << D3DRS_ALPHABLENDENABLE),
                                    0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE };

TEST_F(StateFixture, TheSameBlockTwiceMakesNoDeviceCall) {
    // States of both render words, a sampler and a stage.
    static const u32 render[]  = { 1u << D3DRS_CULLMODE, 1u << (D3DRS_STENCILFUNC - 32), D3DCULL_NONE, D3DCMP_EQUAL };
    static const u32 sampler[] = { (1u << D3DSAMP_ADDRESSU) | (1u << D3DSAMP_MINFILTER), D3DTADDRESS_CLAMP,
                                   D3DTEXF_LINEAR };
    static const u32 stage[]   = { (1u << D3DTSS_COLOROP) | (1u << D3DTSS_TEXCOORDINDEX), D3DTOP_ADD, 1 };
    for (int round = 0; round < 2; ++round) {
        m_proxy->calls.clear();
        Dx9StateApplyRender(Ctx(), arrsize(render), render);
        Dx9StateApplySampler(Ctx(), 2, arrsize(sampler), sampler);
        Dx9StateApplyStage(Ctx(), 2, arrsize(stage), stage);
        EXPECT_EQ(round ? 0u : 2u, Calls("SetRenderState")) << "round " << round;
        EXPECT_EQ(round ? 0u : 2u, Calls("SetSamplerState")) << "round " << round;
        EXPECT_EQ(round ? 0u : 2u, Calls("SetTextureStageState")) << "round " << round;
    }
    EXPECT_EQ((DWORD)D3DCULL_NONE, Render(D3DRS_CULLMODE));
    EXPECT_EQ((DWORD)D3DCMP_EQUAL, Render(D3DRS_STENCILFUNC));
    EXPECT_EQ((DWORD)D3DTEXF_LINEAR, Sampler(2, D3DSAMP_MINFILTER));
    EXPECT_EQ((DWORD)D3DTOP_ADD, Stage(2, D3DTSS_COLOROP));
}

TEST_F(StateFixture, AnOmittedStateReturnsToItsDefault) {
    Dx9StateApplyRender(Ctx(), arrsize(s_blendBlock), s_blendBlock);
    static const u32 onlyBlend[] = { 1u << D3DRS_ALPHABLENDENABLE, 0, TRUE };
    m_proxy->calls.clear();
    Dx9StateApplyRender(Ctx(), arrsize(onlyBlend), onlyBlend);
    // The two dropped states go back; the kept one is unchanged and not sent.
    EXPECT_EQ(2u, Calls("SetRenderState"));
    EXPECT_EQ((DWORD)D3DBLEND_ONE, Render(D3DRS_SRCBLEND));
    EXPECT_EQ((DWORD)D3DBLEND_ZERO, Render(D3DRS_DESTBLEND));
    EXPECT_EQ((DWORD)TRUE, Render(D3DRS_ALPHABLENDENABLE));
    // Listed again, the dropped states are sent though the cache still holds their old values.
    Dx9StateApplyRender(Ctx(), arrsize(s_blendBlock), s_blendBlock);
    EXPECT_EQ((DWORD)D3DBLEND_SRCALPHA, Render(D3DRS_SRCBLEND));
    EXPECT_EQ((DWORD)D3DBLEND_INVSRCALPHA, Render(D3DRS_DESTBLEND));

    // A sampler state dropped by an empty block.
    static const u32 clamp[] = { 1u << D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP };
    static const u32 empty[] = { 0 };
    Dx9StateApplySampler(Ctx(), 4, arrsize(clamp), clamp);
    EXPECT_EQ((DWORD)D3DTADDRESS_CLAMP, Sampler(4, D3DSAMP_ADDRESSV));
    Dx9StateApplySampler(Ctx(), 4, arrsize(empty), empty);
    EXPECT_EQ((DWORD)D3DTADDRESS_WRAP, Sampler(4, D3DSAMP_ADDRESSV));
}

TEST_F(StateFixture, ADefaultValueInABlockIsSentOnceWhenTheStateWasUnmarked) {
    static const u32 solid[] = { 1u << D3DRS_FILLMODE, 0, D3DFILL_SOLID };
    m_real->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    Dx9StateApplyRender(Ctx(), arrsize(solid), solid);
    EXPECT_EQ(1u, Calls("SetRenderState"));
    EXPECT_EQ((DWORD)D3DFILL_SOLID, Render(D3DRS_FILLMODE));
    // Listed, so marked even at its default value.
    EXPECT_EQ(1u << D3DRS_FILLMODE, Ctx()->renderStateMask[0]);
    Dx9StateApplyRender(Ctx(), arrsize(solid), solid);
    EXPECT_EQ(1u, Calls("SetRenderState"));
}

TEST_F(StateFixture, StageThreeWithAnEmptyBlockIsOffAndReadsItsOwnCoordinateSet) {
    static const u32 add[]   = { (1u << D3DTSS_COLOROP) | (1u << D3DTSS_TEXCOORDINDEX), D3DTOP_ADD, 0 };
    static const u32 empty[] = { 0 };
    Dx9StateApplyStage(Ctx(), 3, arrsize(add), add);
    EXPECT_EQ((DWORD)D3DTOP_ADD, Stage(3, D3DTSS_COLOROP));
    EXPECT_EQ(0u, Stage(3, D3DTSS_TEXCOORDINDEX));
    Dx9StateApplyStage(Ctx(), 3, arrsize(empty), empty);
    EXPECT_EQ((DWORD)D3DTOP_DISABLE, Stage(3, D3DTSS_COLOROP));
    EXPECT_EQ(3u, Stage(3, D3DTSS_TEXCOORDINDEX));
    EXPECT_EQ(0u, Ctx()->tssMask[3]);
}

TEST_F(StateFixture, SingleSetsGoThroughTheCache) {
    Dx9StateSetRender(Ctx(), D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(1u, Calls("SetRenderState"));
    EXPECT_EQ(1u << D3DRS_CULLMODE, Ctx()->renderStateMask[0]);
    Dx9StateSetRender(Ctx(), D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(1u, Calls("SetRenderState"));
    // Back to the default: sent, and no longer marked.
    Dx9StateSetRender(Ctx(), D3DRS_CULLMODE, D3DCULL_CCW);
    EXPECT_EQ(2u, Calls("SetRenderState"));
    EXPECT_EQ(0u, Ctx()->renderStateMask[0]);
    EXPECT_EQ((DWORD)D3DCULL_CCW, Render(D3DRS_CULLMODE));
    Dx9StateSetRender(Ctx(), D3DRS_CULLMODE, D3DCULL_CCW);
    EXPECT_EQ(2u, Calls("SetRenderState"));
    // A state without a default is unknown while unmarked: always sent then.
    Dx9StateSetRender(Ctx(), D3DRS_FOGENABLE, TRUE);
    Dx9StateSetRender(Ctx(), D3DRS_FOGENABLE, TRUE);
    EXPECT_EQ(3u, Calls("SetRenderState"));
    EXPECT_EQ((DWORD)TRUE, Render(D3DRS_FOGENABLE));
}

TEST_F(StateFixture, BlocksWhoseLengthDisagreesWithTheirMasksAssert) {
    static const u32 render[] = { 1u << D3DRS_CULLMODE, 0, D3DCULL_NONE };
    EXPECT_ASSERTION(Dx9StateApplyRender(Ctx(), 1, render), "count >= 2");
    EXPECT_ASSERTION(Dx9StateApplyRender(Ctx(), 2, render), "count == 2 + bits");
    static const u32 stage[] = { 1u << D3DTSS_COLOROP, D3DTOP_ADD, 0 };
    EXPECT_ASSERTION(Dx9StateApplyStage(Ctx(), 1, 0, stage), "count >= 1");
    EXPECT_ASSERTION(Dx9StateApplyStage(Ctx(), 1, 3, stage), "count == 1 + bits");
    EXPECT_ASSERTION(Dx9StateApplySampler(Ctx(), 1, 1, stage), "count == 1 + bits");
    EXPECT_EQ(0u, Calls("SetRenderState") + Calls("SetTextureStageState") + Calls("SetSamplerState"));
}

TEST_F(StateFixture, DroppingAStateWithoutADefaultAsserts) {
    static const u32 fog[]   = { 1u << D3DRS_FOGENABLE, 0, TRUE };
    static const u32 empty[] = { 0, 0 };
    Dx9StateApplyRender(Ctx(), arrsize(fog), fog);
    CTestLogCapture log;
    EXPECT_ASSERTION(Dx9StateApplyRender(Ctx(), arrsize(empty), empty), "result != NODEF");
    EXPECT_EQ(1, log.Count(L"index 28"));
}

TEST_F(StateFixture, AFailedStateCallInABlockIsFatal) {
    m_proxy->Inject("SetTextureStageState", D3DERR_INVALIDCALL);
    static const u32 stage[] = { 1u << D3DTSS_COLOROP, D3DTOP_ADD };
    EXPECT_ASSERTION(Dx9StateApplyStage(Ctx(), 1, arrsize(stage), stage), "!FAILED(result), result = 0x8876086c");
}

//============================================================================
// Overlay
//============================================================================
TEST_F(StateFixture, OverlayBlendsTextureTimesDiffuseOverTheFrame) {
    Ctx()->draw.pixelShader = (IDirect3DPixelShader9 *)m_real;     // any non-null: only forgotten
    static const u32 cull[] = { 1u << D3DRS_CULLMODE, 0, D3DCULL_NONE };
    Dx9StateApplyRender(Ctx(), arrsize(cull), cull);
    static const u32 linear[] = { (1u << D3DSAMP_MAGFILTER) | (1u << D3DSAMP_ADDRESSU), D3DTEXF_LINEAR,
                                  D3DTADDRESS_CLAMP };
    Dx9StateApplySampler(Ctx(), 0, arrsize(linear), linear);
    m_proxy->calls.clear();

    Dx9StateOverlay(Ctx());

    EXPECT_EQ(1u, Calls("SetPixelShader"));
    EXPECT_EQ(nullptr, Ctx()->draw.pixelShader);
    EXPECT_EQ((DWORD)TRUE, Render(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ((DWORD)D3DBLEND_SRCALPHA, Render(D3DRS_SRCBLEND));
    EXPECT_EQ((DWORD)D3DBLEND_INVSRCALPHA, Render(D3DRS_DESTBLEND));
    EXPECT_EQ((DWORD)D3DCULL_CCW, Render(D3DRS_CULLMODE));
    EXPECT_EQ((DWORD)D3DTEXF_POINT, Sampler(0, D3DSAMP_MAGFILTER));
    EXPECT_EQ((DWORD)D3DTEXF_POINT, Sampler(0, D3DSAMP_MINFILTER));
    EXPECT_EQ((DWORD)D3DTADDRESS_WRAP, Sampler(0, D3DSAMP_ADDRESSU));
    EXPECT_EQ((DWORD)D3DTOP_MODULATE, Stage(0, D3DTSS_COLOROP));
    EXPECT_EQ((DWORD)D3DTA_DIFFUSE, Stage(0, D3DTSS_COLORARG2));
    EXPECT_EQ((DWORD)D3DTOP_MODULATE, Stage(0, D3DTSS_ALPHAOP));
    EXPECT_EQ((DWORD)D3DTA_TEXTURE, Stage(0, D3DTSS_ALPHAARG1));

    // Without a pixel shader set there is nothing to take off.
    m_proxy->calls.clear();
    Dx9StateOverlay(Ctx());
    EXPECT_EQ(0u, Calls("SetPixelShader"));
    EXPECT_EQ(0u, Calls("SetRenderState"));
}

}  // namespace Dx9StateTest
