// Dx9State: render, sampler and texture-stage state of the Direct3D 9 back-end, always set through the context's cache.
#include "Engine/Gr/Dx9/Dx9Shader.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx/DxBatch.h"

//============================================================================
// Defaults. A state without one (NODEF) may be set by a block but never returned to a default, so a
// block that drops it is a material fault.
//============================================================================
#define N NODEF

static const u32 s_renderDefault[SHADER_RS_COUNT] = {
    //  0   1   2   3   4   5   6   7   8   9
        N,  N,  N,  N,  N,  N,  N,  N,  3,  N,     //  0: 8 fill mode solid
        N,  N,  N,  N,  N,  0,  N,  N,  N,  2,     // 10: 15 alpha test off, 19 source blend one
        1,  N,  3,  N,  0,  8,  N,  0,  N,  N,     // 20: 20 destination blend zero, 22 cull CCW, 24 alpha ref,
                                                   //     25 alpha func always, 27 alpha blending off
        N,  N,  N,  N,  0,  N,  N,  N,  N,  N,     // 30: 34 fog colour
        N,  N,  N,  N,  N,  N,  N,  N,  N,  N,     // 40
        N,  N,  N,  N,  N,  1,  8,  N,  N,  N,     // 50: 55 stencil pass keep, 56 stencil func always
        N,  N,  N,  N,                             // 60
};

static const u32 s_samplerDefault[SHADER_SAMPLER_STATE_COUNT] = {
    //  0   1   2   3   4   5   6   7   8   9
        N,  1,  1,  N,  N,  1,  1,  0,  0,  N,     // 1, 2 wrap; 5, 6 point; 7 no mip filter; 8 no bias
        1,  N,  N,  N,  N,  N,  N,  N,  N,  N,     // 10 anisotropy 1
        N,  N,  N,  N,  N,  N,  N,  N,  N,  N,
        N,  N,
};

// Stage 0 modulates texture by the current colour; the later stages are off. Texture coordinate index 11
// of stages 1-7 defaults to the stage number (read by the lookup, not held here).
static const u32 s_stageDefault[2][SHADER_TSS_COUNT] = {
    {
    //  0   1   2   3   4   5   6   7   8   9
        N,  4,  2,  1,  2,  2,  1,  0,  0,  0,     // 1 modulate, 2 texture, 3 current, 4 select arg 1, 5, 6
        0,  0,  N,  N,  N,  N,  N,  N,  N,  N,     // 7-10 bump matrix, 11 coordinate set 0
        N,  N,  N,  N,  0,  N,  N,  N,  N,  N,     // 24 no texture transform
        N,  N,
    },
    {
        N,  1,  2,  1,  1,  2,  1,  0,  0,  0,     // 1 and 4 disable
        0,  N,  N,  N,  N,  N,  N,  N,  N,  N,
        N,  N,  N,  N,  0,  N,  N,  N,  N,  N,
        N,  N,
    },
};

#undef N

// What a stage state returns to: the stage's column, and the stage's own number for the coordinate index.
static u32 StageDefault (u32 stage, u32 state) {
    if (stage && state == D3DTSS_TEXCOORDINDEX)
        return stage;
    return s_stageDefault[stage ? 1 : 0][state];
}

u32 Dx9StateDefaultRender (u32 index) {
    ASSERT(index < SHADER_RS_COUNT);
    u32 result = s_renderDefault[index];
    if (result == NODEF)
        LogPrint(LOG_ERROR, "index %u", index);
    ASSERT(result != NODEF);
    return result;
}

u32 Dx9StateDefaultSampler (u32 index) {
    ASSERT(index < SHADER_SAMPLER_STATE_COUNT);
    u32 result = s_samplerDefault[index];
    ASSERT(result != NODEF);
    return result;
}

u32 Dx9StateDefaultStage (u32 stage, u32 index) {
    ASSERT(index < SHADER_TSS_COUNT);
    u32 result = StageDefault(stage, index);
    ASSERT(result != NODEF);
    return result;
}

//============================================================================
// Single render state
//============================================================================
void Dx9StateSetRender (DxContext * context, u32 state, u32 value) {
    ASSERT(state < SHADER_RS_COUNT);
    u32 word = state >> 5;
    u32 bit  = 1u << (state & 31);
    // An unmarked state holds its default; one without a default is unknown and always set.
    u32 current = (context->renderStateMask[word] & bit) ? context->renderStateValue[state] : s_renderDefault[state];
    if (current == value && current != NODEF)
        return;
    context->device->SetRenderState((D3DRENDERSTATETYPE)state, value);
    if (value == s_renderDefault[state]) {
        context->renderStateMask[word] &= ~bit;
    }
    else {
        context->renderStateMask[word] |= bit;
        context->renderStateValue[state] = value;
    }
}

//============================================================================
// Blocks
//============================================================================
static unsigned BitCount (u32 mask) {
    unsigned count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

// A block of `words` mask words against the cached masks and values of one state set: the states the
// cache marks but the block drops go back to their defaults first, lowest first; then every listed state
// that is unmarked or cached at another value is set; last the masks become the block's, so a listed state
// stays marked even at its default value.
template <class Set, class Default>
static void ApplyBlock (u32 words, u32 count, const u32 * block, u32 * cachedMask, u32 * cachedValue, Set && set,
                        Default && defaultOf) {
    ASSERT_TEXT(count >= words, words == 2 ? "count >= 2" : "count >= 1");
    unsigned bits = 0;
    for (u32 word = 0; word < words; ++word)
        bits += BitCount(block[word]);
    ASSERT_TEXT(count == words + bits, words == 2 ? "count == 2 + bits" : "count == 1 + bits");

    for (u32 word = 0; word < words; ++word) {
        for (u32 dropped = cachedMask[word] & ~block[word]; dropped; dropped &= dropped - 1) {
            u32 state = 32 * word + MathLowBitPos(dropped);
            set(state, defaultOf(state));
        }
    }

    const u32 * state = block + words;
    for (u32 word = 0; word < words; ++word) {
        for (u32 listed = block[word]; listed; listed &= listed - 1) {
            u32 bit   = MathLowBitPos(listed);
            u32 index = 32 * word + bit;
            u32 value = *state++;
            if (!(cachedMask[word] & (1u << bit)) || cachedValue[index] != value) {
                set(index, value);
                cachedValue[index] = value;
            }
        }
    }
    const u32 * term = block + count;
    ASSERT(state == term);

    for (u32 word = 0; word < words; ++word)
        cachedMask[word] = block[word];
}

void Dx9StateApplyRender (DxContext * context, u32 count, const u32 * block) {
    IDirect3DDevice9 * device = context->device;
    ApplyBlock(2, count, block, context->renderStateMask, context->renderStateValue,
               [device](u32 state, u32 value) {
                   DX9_ASSERT_RESULT(device->SetRenderState((D3DRENDERSTATETYPE)state, value));
               },
               Dx9StateDefaultRender);
}

void Dx9StateApplySampler (DxContext * context, u32 sampler, u32 count, const u32 * block) {
    ASSERT(sampler < DX9_CACHED_STAGES);
    IDirect3DDevice9 * device = context->device;
    ApplyBlock(1, count, block, &context->samplerStateMask[sampler], context->samplerStateValue[sampler],
               [device, sampler](u32 state, u32 value) {
                   DX9_ASSERT_RESULT(device->SetSamplerState(sampler, (D3DSAMPLERSTATETYPE)state, value));
               },
               Dx9StateDefaultSampler);
}

void Dx9StateApplyStage (DxContext * context, u32 stage, u32 count, const u32 * block) {
    ASSERT(stage < DX9_CACHED_STAGES);
    IDirect3DDevice9 * device = context->device;
    ApplyBlock(1, count, block, &context->tssMask[stage], context->tssValue[stage],
               [device, stage](u32 state, u32 value) {
                   DX9_ASSERT_RESULT(device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)state, value));
               },
               [stage](u32 state) { return Dx9StateDefaultStage(stage, state); });
}

//============================================================================
// Whole device
//============================================================================
void Dx9StateReset (DxContext * context) {
    IDirect3DDevice9 * device = context->device;
    MemZero(context->renderStateMask, sizeof(context->renderStateMask));
    MemZero(context->samplerStateMask, sizeof(context->samplerStateMask));
    MemZero(context->tssMask, sizeof(context->tssMask));
    if (!context->shaderCache)
        context->shaderCache = Dx9ShaderCacheCreate(device, { context->upcalls, context->deviceIndex });
    MemZero(context->renderStateValue, sizeof(context->renderStateValue));

    // The device's own state after a reset is not trusted: every state with a default is sent, unchecked.
    for (u32 state = 0; state < SHADER_RS_COUNT; ++state) {
        if (s_renderDefault[state] != NODEF)
            device->SetRenderState((D3DRENDERSTATETYPE)state, s_renderDefault[state]);
    }
    // Stage 7 is reset too, though the cache never holds it.
    for (u32 stage = 0; stage < 8; ++stage) {
        for (u32 state = 0; state < SHADER_SAMPLER_STATE_COUNT; ++state) {
            if (s_samplerDefault[state] != NODEF)
                device->SetSamplerState(stage, (D3DSAMPLERSTATETYPE)state, s_samplerDefault[state]);
        }
        for (u32 state = 0; state < SHADER_TSS_COUNT; ++state) {
            u32 value = s_stageDefault[stage ? 1 : 0][state];
            if (value != NODEF)
                device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)state, value);
        }
    }
    device->SetPixelShaderConstantF(0, &context->psConst[0][0], DX9_PS_CONST_CACHED);
    device->SetVertexShaderConstantF(0, &context->vsConst[0][0], DX9_VS_CONST_CACHED);
}

void Dx9StateOverlay (DxContext * context) {
    if (context->draw.pixelShader) {
        context->device->SetPixelShader(nullptr);
        context->draw.pixelShader = nullptr;
    }
    // Alpha blending of source over destination; everything else back to its default.
    static const u32 s_render[]  = { 0x08180000, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE };
    // Point magnification and minification.
    static const u32 s_sampler[] = { 0x60, D3DTEXF_POINT, D3DTEXF_POINT };
    // Colour and alpha both modulate the texture with the diffuse colour.
    static const u32 s_stage[]   = { 0x3E, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE };
    Dx9StateApplyRender(context, arrsize(s_render), s_render);
    // The fog of the frame's last fogged item would paint the overlay in the fog colour. The draw code keeps
    // the fog state, so it is told.
    if (!(context->draw.fogMultisample & DX_BATCH_ITEM_NO_FOG)) {
        DX9_ASSERT_RESULT(context->device->SetRenderState(D3DRS_FOGENABLE, FALSE));
        context->draw.fogMultisample |= DX_BATCH_ITEM_NO_FOG;
    }
    Dx9StateApplySampler(context, 0, arrsize(s_sampler), s_sampler);
    Dx9StateApplyStage(context, 0, arrsize(s_stage), s_stage);
}
