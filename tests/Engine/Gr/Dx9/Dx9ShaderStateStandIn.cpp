// Dx9ShaderStateStandIn: TEST ONLY. The shader object base and the state-block appliers, minimal, until the
// back-end's own state module is in; the shader kinds' tests build against them.
#include "Engine/Gr/Dx9/Dx9Shader.h"

#include "Base/Rtl/Assert.h"

CDx9Shader::CDx9Shader (DxContext * context, u32 shaderId) : m_context(context), m_shaderId(shaderId) {}

CDx9Shader::~CDx9Shader () {
    ASSERT_TEXT(m_context->shaderArray[m_shaderId] == this, "m_context->shaderArray[m_shaderId] == this");
    m_context->shaderArray[m_shaderId] = nullptr;
    m_link.Unlink();
}

u32 Dx9StateDefaultRender (u32 state) {
    switch (state) {
        case D3DRS_FILLMODE: return D3DFILL_SOLID;
        case D3DRS_ALPHATESTENABLE: return 0;
        case D3DRS_SRCBLEND: return D3DBLEND_ONE;
        case D3DRS_DESTBLEND: return D3DBLEND_ZERO;
        case D3DRS_CULLMODE: return D3DCULL_CCW;
        case D3DRS_ALPHAREF: return 0;
        case D3DRS_ALPHAFUNC: return D3DCMP_ALWAYS;
        case D3DRS_ALPHABLENDENABLE: return 0;
        case D3DRS_FOGCOLOR: return 0;
        case D3DRS_STENCILPASS: return D3DSTENCILOP_KEEP;
        case D3DRS_STENCILFUNC: return D3DCMP_ALWAYS;
    }
    ASSERT_TEXT(false, "result != NODEF");
    return NODEF;
}

u32 Dx9StateDefaultSampler (u32 state) {
    switch (state) {
        case D3DSAMP_ADDRESSU: case D3DSAMP_ADDRESSV: return D3DTADDRESS_WRAP;
        case D3DSAMP_MAGFILTER: case D3DSAMP_MINFILTER: return D3DTEXF_POINT;
        case D3DSAMP_MIPFILTER: return D3DTEXF_NONE;
        case D3DSAMP_MIPMAPLODBIAS: return 0;
        case D3DSAMP_MAXANISOTROPY: return 1;
    }
    ASSERT_TEXT(false, "result != NODEF");
    return NODEF;
}

u32 Dx9StateDefaultStage (u32 stage, u32 state) {
    switch (state) {
        case D3DTSS_COLOROP: return stage ? D3DTOP_DISABLE : D3DTOP_MODULATE;
        case D3DTSS_ALPHAOP: return stage ? D3DTOP_DISABLE : D3DTOP_SELECTARG1;
        case D3DTSS_COLORARG1: case D3DTSS_ALPHAARG1: return D3DTA_TEXTURE;
        case D3DTSS_COLORARG2: case D3DTSS_ALPHAARG2: return D3DTA_CURRENT;
        case D3DTSS_BUMPENVMAT00: case D3DTSS_BUMPENVMAT01: case D3DTSS_BUMPENVMAT10: case D3DTSS_BUMPENVMAT11:
        case D3DTSS_TEXTURETRANSFORMFLAGS: return 0;
        case D3DTSS_TEXCOORDINDEX: return stage;
    }
    ASSERT_TEXT(false, "result != NODEF");
    return NODEF;
}

// One mask word per 32 states; marked states absent from the block return to their defaults.
template <class Set, class Def>
static void StandInApply (u32 maskWords, u32 * cacheMask, u32 * cacheValue, u32 count, const u32 * block, Set set,
                          Def def) {
    ASSERT(count >= maskWords);
    const u32 * value = block + maskWords;
    for (u32 w = 0; w < maskWords; ++w) {
        for (u32 b = 0; b < 32; ++b) {
            u32 state = 32 * w + b;
            bool listed = (block[w] >> b) & 1;
            bool marked = (cacheMask[w] >> b) & 1;
            if (!listed && marked)
                set(state, def(state));
        }
    }
    for (u32 w = 0; w < maskWords; ++w) {
        for (u32 b = 0; b < 32; ++b) {
            if (!((block[w] >> b) & 1))
                continue;
            u32 state = 32 * w + b;
            if (!((cacheMask[w] >> b) & 1) || cacheValue[state] != *value) {
                set(state, *value);
                cacheValue[state] = *value;
            }
            ++value;
        }
    }
    ASSERT_TEXT(value == block + count, "state == term");
    for (u32 w = 0; w < maskWords; ++w)
        cacheMask[w] = block[w];
}

void Dx9StateApplyRender (DxContext * context, u32 wordCount, const u32 * block) {
    StandInApply(2, context->renderStateMask, context->renderStateValue, wordCount, block,
                 [context](u32 s, u32 v) { context->device->SetRenderState((D3DRENDERSTATETYPE)s, v); },
                 [](u32 s) { return Dx9StateDefaultRender(s); });
}

void Dx9StateApplySampler (DxContext * context, u32 sampler, u32 wordCount, const u32 * block) {
    StandInApply(1, &context->samplerStateMask[sampler], context->samplerStateValue[sampler], wordCount, block,
                 [context, sampler](u32 s, u32 v) { context->device->SetSamplerState(sampler, (D3DSAMPLERSTATETYPE)s, v); },
                 [](u32 s) { return Dx9StateDefaultSampler(s); });
}

void Dx9StateApplyStage (DxContext * context, u32 stage, u32 wordCount, const u32 * block) {
    StandInApply(1, &context->tssMask[stage], context->tssValue[stage], wordCount, block,
                 [context, stage](u32 s, u32 v) { context->device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)s, v); },
                 [stage](u32 s) { return Dx9StateDefaultStage(stage, s); });
}

void Dx9StateSetRender (DxContext * context, u32 state, u32 value) {
    bool marked = (context->renderStateMask[state / 32] >> (state % 32)) & 1;
    u32  current = marked ? context->renderStateValue[state] : Dx9StateDefaultRender(state);
    if (current == value)
        return;
    context->device->SetRenderState((D3DRENDERSTATETYPE)state, value);
    if (value == Dx9StateDefaultRender(state)) {
        context->renderStateMask[state / 32] &= ~(1u << (state % 32));
    } else {
        context->renderStateMask[state / 32] |= 1u << (state % 32);
        context->renderStateValue[state] = value;
    }
}
