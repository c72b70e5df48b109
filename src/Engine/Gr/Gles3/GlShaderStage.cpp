// GlShaderStage: shaders built from a material's texture-stage plan, compiled into pass records that pick fragment programs.
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/Dx/DxShaderPass.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlState.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrId.h"

enum : u32 {
    RS_FOGCOLOR         = 34,
    GEN_NONE            = 0xFFFFFFFF,
    GEN_PROJECTED       = 0x100,
    GL_STAGE_ANISOTROPY = 4,
};

// File-local: the Direct3D 9 back-end has a stage-based shader of the same name, and both link into one program.
namespace {

class CShaderStage : public CGlShader {
public:
    CShaderStage (GlContext * context, u32 shaderId) : CGlShader(context, shaderId) {}

    u32  BeginPass (u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount, const u32 ** samplerLayers,
                    u32 * texCoordCount, const u32 ** texCoords, const u32 ** texTransforms, u32 * passFlags) override;
    u32  GetPassCount () override { return m_passes.passCount; }
    void GetPassSamplers (u32 pass, u32 * pixelShaderId, u32 * samplerCount) override;
    void GetVertexInputs (u32 pass, u32 * vertexShaderId, u32 * features, u32 * texGenCount,
                          const u32 ** texGen) override;
    bool IsReady () override { return m_passes.passCount != 0; }

    void ShaderStageApplyPass (u32 pass);

    DxStagePasses m_passes = {}; // layerMask: the flip mask
};

} // namespace

static u32 StageTssDefault (u32 stage, u32 state) {
    return GlTssDefault(state, stage);
}

CGlShader * GlShaderStageCreate (GlContext * context, u32 shaderId) {
    // The base object takes its slot of the shader array and joins the shader list.
    CShaderStage *    shader = new CShaderStage(context, shaderId);
    DxStagePassParams params = {};
    params.core              = { context->upcalls, context->deviceIndex };
    // The fragment shader evaluates every stage: no device limit but the record's.
    params.budget         = DX_STAGE_MAX_STAGES;
    params.stageLimit     = DX_STAGE_MAX_STAGES;
    params.anisotropy     = GL_STAGE_ANISOTROPY;
    params.trilinear      = context->shaderOption;
    params.refuseBump     = false;
    params.halfTexel      = true;
    params.renderDefault  = GlShaderRsDefault;
    params.samplerDefault = GlSamplerStateDefault;
    params.stageDefault   = StageTssDefault;
    DxShaderPassBuild(&shader->m_passes, shaderId, params);
    // Marked even when no pass compiled: the device knows the id, so its destruction reaches this object.
    GrDdiUpcall::SetDeviceBit(context, DDI_ID_SHADER, shaderId);
    return shader;
}

//============================================================================
// Drawing
//============================================================================
u32 CShaderStage::BeginPass (u32 pass, const TArray<u32> ** uniforms, u32 * samplerCount,
                             const u32 ** samplerLayers, u32 * texCoordCount, const u32 ** texCoords,
                             const u32 ** texTransforms, u32 * passFlags) {
    if (pass >= m_passes.passCount)
        return 0;
    u32         n      = m_passes.stageCount[pass];
    const u32 * record = DxShaderPassRecord(m_passes, pass);
    m_pass             = pass;
    *uniforms          = nullptr;
    *samplerCount      = n - 1;
    *samplerLayers     = DxShaderPassTextures(record, n);
    *texCoordCount     = n - 1;
    *texCoords         = DxShaderPassTexGen(record);
    *texTransforms     = DxShaderPassTransforms(record, n);
    *passFlags         = record[1];
    ShaderStageApplyPass(pass);
    return 1;
}

void CShaderStage::ShaderStageApplyPass (u32 pass) {
    GlContext * context = m_context;
    u32         n       = m_passes.stageCount[pass];
    const u32 * record  = DxShaderPassRecord(m_passes, pass);
    const u32 * gen     = DxShaderPassTexGen(record);
    const u32 * layers  = DxShaderPassTextures(record, n);
    if (context->fogEnabled)
        GlShaderSetRenderState(context, RS_FOGCOLOR, DxShaderPassFogColor(record[0], context->fogColorWord));

    // The closing entry's empty sampler block returns the sampler after the last stage to its defaults.
    const u32 * blocks   = DxShaderPassBlocks(record, n);
    const u32 * block    = blocks;
    u32         flipMask = 0, projMask = 0;
    for (u32 i = 0; i < n; ++i) {
        block += DxShaderPassBlockWords(block);
        u32 words = DxShaderPassBlockWords(block);
        GlShaderApplySamplerStates(context, i, words, block);
        block += words;
        if (i + 1 < n && (i32)layers[i] >= 0 && layers[i] < 32 && (m_passes.layerMask >> layers[i] & 1))
            flipMask |= 1u << i;
        if (gen[i] != GEN_NONE && (gen[i] & GEN_PROJECTED))
            projMask |= 1u << i;
    }

    GLuint fragment = context->shaderCache ? GlShaderGetTss(context->shaderCache, flipMask, projMask, record[2],
                                                            record[1], (u32)(block - blocks), blocks)
                                           : 0;
    context->drawSelected.fragmentShader = fragment;
    GlShaderApplyRenderStates(context, DxShaderPassRenderWords(block), block);
}

void CShaderStage::GetPassSamplers (u32 pass, u32 * pixelShaderId, u32 * samplerCount) {
    *pixelShaderId = 0xFFFFFFFF;
    *samplerCount  = pass < m_passes.passCount ? m_passes.stageCount[pass] : 0;
}

void CShaderStage::GetVertexInputs (u32 pass, u32 * vertexShaderId, u32 * features, u32 * texGenCount,
                                   const u32 ** texGen) {
    ASSERT(pass < m_passes.passCount);
    *vertexShaderId = 0xFFFFFFFF;
    DxShaderPassVertexInputs(m_passes, pass, features, texGenCount, texGen);
}

//============================================================================
// TEST SEAMS ONLY
//============================================================================
const u32 * GlShaderStageGetRecordForTest (CGlShader * shader, u32 pass, u32 * wordCount) {
    return DxShaderPassRecordWords(static_cast<CShaderStage *>(shader)->m_passes, pass, wordCount);
}

u32 GlShaderStageGetFlipMaskForTest (CGlShader * shader) {
    return static_cast<CShaderStage *>(shader)->m_passes.layerMask;
}
