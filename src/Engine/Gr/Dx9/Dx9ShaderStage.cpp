// Dx9ShaderStage: shaders built from a material's texture-stage plan, compiled once into pass records of states.
#include "Engine/Gr/Dx9/Dx9ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx/DxShaderPass.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrId.h"

//============================================================================
// The object
//============================================================================
// File-local: the OpenGL ES back-end has a stage-based shader of the same name, and both link into one program.
namespace {

class CShaderStage : public CDx9Shader {
public:
    CShaderStage (DxContext * context, u32 shaderId) : CDx9Shader(context, shaderId) {}

    u32  SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                  const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override;
    u32  GetPassCount () override { return m_passes.passCount; }
    void GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                        const u32 ** texGen) override;
    bool IsReady () override { return m_passes.passCount != 0; }

    void ShaderStageApplyPass (u32 pass);

    DxStagePasses m_passes = {};
};

} // namespace

static u32 StageDefaultOf (u32 stage, u32 state) {
    return Dx9StateDefaultStage(stage, state);
}

CDx9Shader * Dx9ShaderStageCreate (DxContext * context, u32 shaderId) {
    // The base object takes its slot of the shader array and joins the shader list.
    CShaderStage *    shader = new CShaderStage(context, shaderId);
    u32               caps   = context->info.capFlags;
    DxStagePassParams params = {};
    params.core              = { context->upcalls, context->deviceIndex };
    // One stage more than the device has: the closing entry takes no stage of its own.
    params.budget     = context->info.textureStages + 1;
    params.stageLimit = context->info.textureStages;
    params.anisotropy = !(caps & DEVCAP_ANISO_4) ? 0 : (caps & DEVCAP_ANISO_16) ? 16 : (caps & DEVCAP_ANISO_8) ? 8 : 4;
    params.trilinear  = context->trilinear;
    params.refuseBump = (context->info.compatFlags & COMPAT_NO_STAGE_OP_23) != 0;
    params.halfTexel  = false;
    params.renderDefault  = Dx9StateDefaultRender;
    params.samplerDefault = Dx9StateDefaultSampler;
    params.stageDefault   = StageDefaultOf;
    DxShaderPassBuild(&shader->m_passes, shaderId, params);
    if (shader->m_passes.passCount)
        GrDdiUpcall::SetDeviceBit(context, DDI_ID_SHADER, shaderId);
    return shader;
}

//============================================================================
// Drawing
//============================================================================
u32 CShaderStage::SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers,
                           u32 * texCoordCount, const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) {
    if (pass >= m_passes.passCount)
        return 0;
    u32         n      = m_passes.stageCount[pass];
    const u32 * record = DxShaderPassRecord(m_passes, pass);
    *constMap      = nullptr;
    *stageCount    = n - 1;
    *stageLayers   = DxShaderPassTextures(record, n);
    *texCoordCount = n - 1;
    *texGen        = DxShaderPassTexGen(record);
    *texTransform  = DxShaderPassTransforms(record, n);
    *passFlags     = record[1];
    ShaderStageApplyPass(pass);
    return 1;
}

void CShaderStage::ShaderStageApplyPass (u32 pass) {
    DxContext * context = m_context;
    u32         n       = m_passes.stageCount[pass];
    const u32 * record  = DxShaderPassRecord(m_passes, pass);
    // The fog colour is the device's own cached value, not a block state: blocks would return it to black.
    if (context->fogEnable) {
        u32 fog = DxShaderPassFogColor(record[0], context->fogColor);
        if (context->renderStateValue[D3DRS_FOGCOLOR] != fog) {
            DX9_ASSERT_RESULT(context->device->SetRenderState(D3DRS_FOGCOLOR, fog));
            context->renderStateValue[D3DRS_FOGCOLOR] = fog;
        }
    }
    const u32 * block = DxShaderPassBlocks(record, n);
    for (u32 i = 0; i < n; ++i) {
        u32 words = DxShaderPassBlockWords(block);
        Dx9StateApplyStage(context, i, words, block);
        block += words;
        words = DxShaderPassBlockWords(block);
        Dx9StateApplySampler(context, i, words, block);
        block += words;
    }
    Dx9StateApplyRender(context, DxShaderPassRenderWords(block), block);
    if (context->draw.pixelShader) {
        DX9_ASSERT_RESULT(context->device->SetPixelShader(nullptr));
        context->draw.pixelShader = nullptr;
    }
}

void CShaderStage::GetVertexInfo (u32 pass, u32 * vertexShaderId, u32 * lightKeyBits, u32 * texGenCount,
                                  const u32 ** texGen) {
    ASSERT(pass < m_passes.passCount);
    *vertexShaderId = (u32)-1;
    DxShaderPassVertexInputs(m_passes, pass, lightKeyBits, texGenCount, texGen);
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
const u32 * Dx9ShaderStageGetRecordForTest (CDx9Shader * shader, u32 pass, u32 * wordCount) {
    return DxShaderPassRecordWords(static_cast<CShaderStage *>(shader)->m_passes, pass, wordCount);
}
