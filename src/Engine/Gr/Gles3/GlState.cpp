// GlState: Direct3D 9 render and sampler states turned into GL calls and the fragment uniform block.
// The back-end keeps the Direct3D values as given, so that only real changes reach the driver.
#include "Engine/Gr/Gles3/GlState.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"

#include <stdlib.h>
#include <string.h>

static const u32 NODEF = GLSTATE_NODEF;

// Direct3D 9 state numbers this back-end translates.
enum : u32 {
    RS_FILLMODE         = 8,
    RS_ALPHATESTENABLE  = 15,
    RS_SRCBLEND         = 19,
    RS_DESTBLEND        = 20,
    RS_CULLMODE         = 22,
    RS_ALPHAREF         = 24,
    RS_ALPHAFUNC        = 25,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE        = 28,
    RS_FOGCOLOR         = 34,
    RS_STENCILPASS      = 55,
    RS_STENCILFUNC      = 56,
    RS_TEXTUREFACTOR    = 60,

    SAMP_ADDRESSU      = 1,
    SAMP_ADDRESSV      = 2,
    SAMP_ADDRESSW      = 3,
    SAMP_MAGFILTER     = 5,
    SAMP_MINFILTER     = 6,
    SAMP_MIPFILTER     = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXANISOTROPY = 10,

    CMP_LESSEQUAL    = 4,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS       = 8,
};

#define RS_BIT(state) (1ull << (state))

//============================================================================
// Defaults
//============================================================================
static u32 RsDefaultRaw (u32 state) {
    switch (state) {
        case RS_FILLMODE:
            return 3;
        case RS_ALPHATESTENABLE:
            return 0;
        case RS_SRCBLEND:
            return 2;
        case RS_DESTBLEND:
            return 1;
        case RS_CULLMODE:
            return 3;
        case RS_ALPHAREF:
            return 0;
        case RS_ALPHAFUNC:
            return 8;
        case RS_ALPHABLENDENABLE:
            return 0;
        case RS_FOGCOLOR:
            return 0;
        case RS_STENCILPASS:
            return 1;
        case RS_STENCILFUNC:
            return 8;
        default:
            return NODEF;
    }
}

static u32 SamplerDefaultRaw (u32 state) {
    switch (state) {
        case SAMP_ADDRESSU:
        case SAMP_ADDRESSV:
            return 1;
        case SAMP_MAGFILTER:
        case SAMP_MINFILTER:
            return 1;
        case SAMP_MIPFILTER:
            return 0;
        case SAMP_MIPMAPLODBIAS:
            return 0;
        case SAMP_MAXANISOTROPY:
            return 1;
        default:
            return NODEF;
    }
}

u32 GlShaderRsDefault (u32 index) {
    ASSERT_TEXT(index < GLSTATE_RS_COUNT, "index < SHADER_RS_COUNT");
    u32 result = RsDefaultRaw(index);
    if (result == NODEF)
        LogPrint(LOG_ERROR, "index %u", index);
    ASSERT(result != NODEF);
    return result;
}

u32 GlSamplerStateDefault (u32 index) {
    ASSERT_TEXT(index < GLSTATE_SAMPLER_STATE_COUNT, "index < SHADER_SAMPLER_STATE_COUNT");
    u32 result = SamplerDefaultRaw(index);
    ASSERT(result != NODEF);
    return result;
}

u32 GlTssDefault (u32 index, u32 stage) {
    ASSERT_TEXT(index < GLSTATE_TSS_COUNT, "index < SHADER_TSS_COUNT");
    u32 result;
    switch (index) {
        case 1:
            result = stage ? 1 : 4;
            break; // colour op: modulate on stage 0, else disable
        case 2:
            result = 2;
            break;
        case 3:
            result = 1;
            break;
        case 4:
            result = stage ? 1 : 2;
            break; // alpha op: first argument on stage 0, else disable
        case 5:
            result = 2;
            break;
        case 6:
            result = 1;
            break;
        case 7:
        case 8:
        case 9:
        case 10:
            result = 0;
            break; // bump matrix
        case 11:
            result = stage;
            break; // each stage reads its own coordinates
        case 24:
            result = 0;
            break;
        default:
            result = NODEF;
            break;
    }
    ASSERT(result != NODEF);
    return result;
}

u32 GlShaderRsGet (const GlContext * context, u32 state) {
    const GlStateBlock & s = context->state;
    if ((s.rsSet | s.rsHeld) & RS_BIT(state))
        return s.rsValue[state];
    return RsDefaultRaw(state);
}

//============================================================================
// Fragment block fields
//============================================================================
static bool SetFloats (float * field, const float * value, u32 count) {
    if (!memcmp(field, value, count * sizeof(float)))
        return false;
    memcpy(field, value, count * sizeof(float));
    return true;
}

static void ArgbToFloats (u32 argb, float * out) {
    out[0] = (float)((argb >> 16) & 0xFF) / 255.0f;
    out[1] = (float)((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (float)(argb & 0xFF) / 255.0f;
    out[3] = (float)(argb >> 24) / 255.0f;
}

// The fragment epilogue discards where x * alpha < y: x = 1, y = reference keeps alpha >= reference;
// x = -1, y = -reference keeps alpha <= reference.
static bool AlphaTest (GlContext * context, u32 enable, u32 reference, u32 function) {
    float xy[2];
    if (!enable || function == CMP_ALWAYS) {
        xy[0] = 0.0f;
        xy[1] = -1.0f;
    }
    else if (function == CMP_LESSEQUAL) {
        xy[0] = -1.0f;
        xy[1] = -(float)(reference & 0xFF) / 255.0f;
    }
    else {
        if (function != CMP_GREATEREQUAL)
            LogPrint(LOG_DEBUG, "Alpha function 0x%x not implemented", function);
        xy[0] = 1.0f;
        xy[1] = (float)(reference & 0xFF) / 255.0f;
    }
    return SetFloats(context->state.fragment.discardSettings, xy, 2);
}

static bool FogColor (GlContext * context, u32 enable, u32 argb) {
    float color[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
    if (enable)
        ArgbToFloats(argb, color);
    return SetFloats(context->state.fragment.fogColor, color, 4);
}

//============================================================================
// Render-state translation
//============================================================================
static GLenum Blend (u32 blend) {
    switch (blend) {
        case 1:
            return GL_ZERO;
        case 2:
            return GL_ONE;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_SRC_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_ALPHA;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_DST_COLOR;
        case 10:
            return GL_ONE_MINUS_DST_COLOR;
        case 11:
            return GL_SRC_ALPHA_SATURATE;
    }
    LogPrint(LOG_DEBUG, "unsupported DX blend mode 0x%x, using GL_ONE", blend);
    return GL_ONE;
}

static GLenum StencilOp (u32 op) {
    switch (op) {
        case 1:
            return GL_KEEP;
        case 2:
            return GL_ZERO;
        case 3:
            return GL_REPLACE;
        case 4:
            return GL_INCR;
        case 5:
            return GL_DECR;
        case 6:
            return GL_INVERT;
        case 7:
            return GL_INCR_WRAP;
        case 8:
            return GL_DECR_WRAP;
    }
    LogPrint(LOG_DEBUG, "unsupported DX stencil operation 0x%x, using GL_KEEP", op);
    return GL_KEEP;
}

static GLenum Compare (u32 function) {
    switch (function) {
        case 1:
            return GL_NEVER;
        case 2:
            return GL_LESS;
        case 3:
            return GL_EQUAL;
        case 4:
            return GL_LEQUAL;
        case 5:
            return GL_GREATER;
        case 6:
            return GL_NOTEQUAL;
        case 7:
            return GL_GEQUAL;
        case 8:
            return GL_ALWAYS;
    }
    LogPrint(LOG_DEBUG, "unsupported DX comparison function 0x%x, using GL_ALWAYS", function);
    return GL_ALWAYS;
}

static void ApplyRenderState (GlContext * context, u32 type, u32 value, bool * changed) {
    switch (type) {
        case RS_FILLMODE:
            if (value != 3)
                LogPrint(LOG_DEBUG, "DRS_FILLMODE 0x%x not supported", value);
            break;
        case RS_ALPHATESTENABLE:
            *changed |=
                AlphaTest(context, value, GlShaderRsGet(context, RS_ALPHAREF), GlShaderRsGet(context, RS_ALPHAFUNC));
            break;
        case RS_SRCBLEND:
            glBlendFunc(Blend(value), Blend(GlShaderRsGet(context, RS_DESTBLEND)));
            break;
        case RS_DESTBLEND:
            glBlendFunc(Blend(GlShaderRsGet(context, RS_SRCBLEND)), Blend(value));
            break;
        case RS_CULLMODE:
            if (value == 1)
                glDisable(GL_CULL_FACE);
            else {
                glEnable(GL_CULL_FACE);
                // Direct3D names the faces it drops by winding; front faces here wind counter-clockwise.
                glCullFace(value == 2 ? GL_BACK : GL_FRONT);
            }
            break;
        case RS_ALPHAREF:
            *changed |= AlphaTest(context, GlShaderRsGet(context, RS_ALPHATESTENABLE), value,
                                  GlShaderRsGet(context, RS_ALPHAFUNC));
            break;
        case RS_ALPHAFUNC:
            *changed |= AlphaTest(context, GlShaderRsGet(context, RS_ALPHATESTENABLE),
                                  GlShaderRsGet(context, RS_ALPHAREF), value);
            break;
        case RS_ALPHABLENDENABLE:
            if (value)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            break;
        case RS_FOGENABLE:
            *changed |= FogColor(context, value, GlShaderRsGet(context, RS_FOGCOLOR));
            break;
        case RS_FOGCOLOR:
            *changed |= FogColor(context, GlShaderRsGet(context, RS_FOGENABLE), value);
            break;
        case RS_STENCILPASS:
            glStencilOp(GL_KEEP, GL_KEEP, StencilOp(value));
            break;
        case RS_STENCILFUNC:
            glStencilFunc(Compare(value), 0, 0xFFFFFFFF);
            break;
        case RS_TEXTUREFACTOR:
            ArgbToFloats(value, context->state.fragment.textureFactor);
            *changed = true;
            break;
            DEFAULT_FATAL(type);
    }
}

void GlFragmentBlockUpload (GlContext * context) {
    GlStateBlock & s = context->state;
    if (s.boundUniformBuffer != s.uniformBuffer) {
        glBindBuffer(GL_UNIFORM_BUFFER, s.uniformBuffer);
        s.boundUniformBuffer = s.uniformBuffer;
    }
    glBufferData(GL_UNIFORM_BUFFER, sizeof(s.fragment), &s.fragment, GL_DYNAMIC_DRAW);
}

void GlShaderSetRenderState (GlContext * context, u32 renderState, u32 value) {
    ASSERT_TEXT(renderState < GLSTATE_RS_COUNT, "renderState < SHADER_RS_COUNT");
    if (value == GlShaderRsGet(context, renderState))
        return;
    bool changed = false;
    ApplyRenderState(context, renderState, value, &changed);
    GlStateBlock & s   = context->state;
    u32            def = RsDefaultRaw(renderState);
    if (def == NODEF || value != def)
        s.rsSet |= RS_BIT(renderState);
    else
        s.rsSet &= ~RS_BIT(renderState);
    s.rsValue[renderState] = value;
    if (changed)
        GlFragmentBlockUpload(context);
}

static u32 LowBitIndex (u64 mask) {
    return (u32)__builtin_ctzll(mask);
}

static u32 BitCount (u32 mask) {
    u32 bits = 0;
    for (; mask; mask &= mask - 1)
        ++bits;
    return bits;
}

void GlShaderApplyRenderStates (GlContext * context, u32 count, const u32 * block) {
    ASSERT(count >= 2);
    u32 bits = BitCount(block[0]) + BitCount(block[1]);
    ASSERT(count == 2 + bits);

    GlStateBlock & s       = context->state;
    u64            mask    = (u64)block[0] | ((u64)block[1] << 32);
    bool           changed = false;

    // States a previous block left set go back to their defaults.
    for (u64 stale = s.rsSet & ~s.rsHeld & ~mask; stale; stale &= stale - 1) {
        u32 state = LowBitIndex(stale);
        s.rsSet &= ~RS_BIT(state);
        ApplyRenderState(context, state, GlShaderRsDefault(state), &changed);
    }

    const u32 * value = block + 2;
    const u32 * term  = block + count;
    for (u64 rest = mask; rest; rest &= rest - 1) {
        u32 state = LowBitIndex(rest);
        if (!(s.rsSet & RS_BIT(state)) || s.rsValue[state] != *value) {
            ApplyRenderState(context, state, *value, &changed);
            s.rsSet |= RS_BIT(state);
            s.rsValue[state] = *value;
        }
        ++value;
    }
    const u32 * state = value;
    ASSERT(state == term);
    if (changed)
        GlFragmentBlockUpload(context);
}

//============================================================================
// Sampler-state translation
//============================================================================
static GLint Address (u32 mode) {
    switch (mode) {
        case 1:
            return GL_REPEAT;
        case 2:
            return GL_MIRRORED_REPEAT;
        case 3:
            return GL_CLAMP_TO_EDGE;
    }
    // GL ES 3.0 has no border colour and no mirror-once: clamping keeps a border's edge texels apart from
    // the opposite side, mirroring is mirror-once's nearest neighbour, and wrap is the device default.
    GLint result = mode == 4 ? GL_CLAMP_TO_EDGE : mode == 5 ? GL_MIRRORED_REPEAT : GL_REPEAT;
    LogPrint(LOG_DEBUG, "unsupported DX texture address mode 0x%x, using %s", mode,
             result == GL_CLAMP_TO_EDGE     ? "GL_CLAMP_TO_EDGE"
             : result == GL_MIRRORED_REPEAT ? "GL_MIRRORED_REPEAT"
                                            : "GL_REPEAT");
    return result;
}

static GLint Minify (u32 minFilter, u32 mipFilter) {
    static const GLint s_minify[2][3] = {
        { GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST },
        { GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR },
    };
    if (minFilter < 1 || minFilter > 3) {
        LogPrint(LOG_DEBUG, "unsupported DX texture filter type 0x%x, using GL_NEAREST", minFilter);
        return GL_NEAREST;
    }
    u32 mip = mipFilter == 1 ? 0 : mipFilter == 2 ? 1 : 2;
    return s_minify[minFilter == 1 ? 0 : 1][mip];
}

static void ApplySamplerState (GlContext * context, u32 sampler, u32 type, const u32 * values, bool * changed) {
    GLuint object = context->state.samplers[sampler];
    u32    value  = values[type];
    switch (type) {
        case SAMP_ADDRESSU:
            glSamplerParameteri(object, GL_TEXTURE_WRAP_S, Address(value));
            break;
        case SAMP_ADDRESSV:
            glSamplerParameteri(object, GL_TEXTURE_WRAP_T, Address(value));
            break;
        case SAMP_ADDRESSW:
            glSamplerParameteri(object, GL_TEXTURE_WRAP_R, Address(value));
            break;
        case SAMP_MAGFILTER: {
            GLint filter = GL_NEAREST;
            if (value == 2 || value == 3)
                filter = GL_LINEAR;
            else if (value != 1)
                LogPrint(LOG_DEBUG, "unsupported DX texture filter type 0x%x, using GL_NEAREST", value);
            glSamplerParameteri(object, GL_TEXTURE_MAG_FILTER, filter);
            break;
        }
        case SAMP_MINFILTER:
            glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER, Minify(value, values[SAMP_MIPFILTER]));
            break;
        case SAMP_MIPFILTER:
            glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER, Minify(values[SAMP_MINFILTER], value));
            break;
        case SAMP_MIPMAPLODBIAS: {
            // Direct3D hands the bias as the bits of a float; the shaders add it themselves.
            float bias;
            memcpy(&bias, &value, sizeof(bias));
            *changed |= SetFloats(&context->state.fragment.samplerBiases[sampler], &bias, 1);
            break;
        }
        case SAMP_MAXANISOTROPY: {
            float largest = context->maxAnisotropy;
            if (largest > 1.0f) {
                float amount = (float)value < largest ? (float)value : largest;
                glSamplerParameterf(object, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount < 1.0f ? 1.0f : amount);
            }
            break;
        }
            DEFAULT_FATAL(type);
    }
}

void GlShaderApplySamplerStates (GlContext * context, u32 sampler, u32 count, const u32 * block) {
    ASSERT(sampler < GLSTATE_MAX_STAGES);
    ASSERT(count >= 1);
    u32 mask = block[0];
    u32 bits = BitCount(mask);
    ASSERT(count == 1 + bits);

    GlStateBlock & s        = context->state;
    u32 *          stored   = s.samplerValue[sampler];
    u32            previous = s.samplerMask[sampler];
    bool           changed  = false;

    // The values the sampler ends with: the block's, else the defaults. Every translation reads its
    // companion state (the minify filter pairs the min and mip filters) from here, so that a companion the
    // block dropped counts at its default rather than at a value left from an older block.
    u32 current[GLSTATE_SAMPLER_STATE_COUNT];
    for (u32 state = 0; state < GLSTATE_SAMPLER_STATE_COUNT; ++state)
        current[state] = SamplerDefaultRaw(state);
    const u32 * value = block + 1;
    for (u32 rest = mask; rest; rest &= rest - 1)
        current[LowBitIndex(rest)] = *value++;

    for (u32 stale = previous & ~mask; stale; stale &= stale - 1)
        ApplySamplerState(context, sampler, LowBitIndex(stale), current, &changed);

    value            = block + 1;
    const u32 * term = block + count;
    for (u32 rest = mask; rest; rest &= rest - 1) {
        u32 state = LowBitIndex(rest);
        if (!(previous & (1u << state)) || stored[state] != *value) {
            stored[state] = *value;
            ApplySamplerState(context, sampler, state, current, &changed);
        }
        ++value;
    }
    s.samplerMask[sampler] = mask;
    const u32 * state      = value;
    ASSERT(state == term);
    if (changed)
        GlFragmentBlockUpload(context);
}

//============================================================================
// Reset
//============================================================================
void GlShaderResetStates (GlContext * context) {
    // Every surface creation comes here; the cache lives until the shader objects are all released.
    if (!context->shaderCache)
        context->shaderCache = GlShaderCacheCreate(context, { context->upcalls, context->deviceIndex });
    GlStateBlock & s = context->state;
    s.rsSet          = 0;
    s.rsHeld         = 0;
    memset(s.samplerMask, 0, sizeof(s.samplerMask));
    memset(s.rsValue, 0, sizeof(s.rsValue));

    glFrontFace(GL_CCW);
    s.rsHeld |= RS_BIT(RS_TEXTUREFACTOR) | RS_BIT(RS_FOGENABLE);
    // The held word says white as the block does (Direct3D's own default), so that a later factor of 0
    // is a change and reaches the shaders.
    s.rsValue[RS_TEXTUREFACTOR] = 0xFFFFFFFF;
    for (float & c : s.fragment.textureFactor)
        c = 1.0f;
    FogColor(context, 0, 0);
    s.rsHeld |= RS_BIT(RS_FOGCOLOR);
    FogColor(context, GlShaderRsGet(context, RS_FOGENABLE), GlShaderRsGet(context, RS_FOGCOLOR));

    glGenBuffers(1, &s.uniformBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, s.uniformBuffer);
    s.boundUniformBuffer = s.uniformBuffer;
    glBufferData(GL_UNIFORM_BUFFER, sizeof(s.fragment), &s.fragment, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, s.uniformBuffer);

    bool changed = false;
    for (u32 state = 0; state < GLSTATE_RS_COUNT; ++state) {
        u32 def = RsDefaultRaw(state);
        if (def != NODEF)
            ApplyRenderState(context, state, def, &changed);
    }

    u32 defaults[GLSTATE_SAMPLER_STATE_COUNT];
    for (u32 state = 0; state < GLSTATE_SAMPLER_STATE_COUNT; ++state)
        defaults[state] = SamplerDefaultRaw(state);
    glGenSamplers(GLSTATE_SAMPLER_UNITS, s.samplers);
    for (u32 unit = 0; unit < GLSTATE_SAMPLER_UNITS; ++unit) {
        glBindSampler(unit, s.samplers[unit]);
        for (u32 state = 0; state < GLSTATE_SAMPLER_STATE_COUNT; ++state) {
            if (defaults[state] != NODEF)
                ApplySamplerState(context, unit, state, defaults, &changed);
        }
    }

    glGenSamplers(1, &s.depthSampler);
    glBindSampler(GLSTATE_DEPTH_UNIT, s.depthSampler);
    glSamplerParameteri(s.depthSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(s.depthSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    // The defaults move the alpha reference of a fresh block to -1; the shaders should see what the
    // state says from the first draw on.
    if (changed)
        GlFragmentBlockUpload(context);
}

void GlStateRelease (GlContext * context) {
    GlStateBlock & s = context->state;
    if (!s.uniformBuffer)
        return;
    glDeleteSamplers(GLSTATE_SAMPLER_UNITS, s.samplers);
    glDeleteSamplers(1, &s.depthSampler);
    // Every reset makes a new buffer, so the old one goes with the samplers.
    glDeleteBuffers(1, &s.uniformBuffer);
    memset(s.samplers, 0, sizeof(s.samplers));
    s.depthSampler       = 0;
    s.uniformBuffer      = 0;
    s.boundUniformBuffer = 0;
}

//============================================================================
// Engine uniforms
//============================================================================
struct GlUniform {
    const char * name;
    u32          vec4s;
};

// In id order.
static const GlUniform s_uniforms[GLSTATE_UNIFORM_COUNT] = {
    { "grProjection", 4 },       { "grView", 3 },
    { "grViewProj", 4 },         { "grWorld", 3 },
    { "grWorldView", 3 },        { "grWorldViewProj", 4 },
    { "grLightAmbient", 1 },     { "grLightDirDiffuse0", 1 },
    { "grLightDirDiffuse1", 1 }, { "grLightDirDiffuse2", 1 },
    { "grLightDirDiffuse3", 1 }, { "grLightDirDiffuse4", 1 },
    { "grLightDirDiffuse5", 1 }, { "grLightDirDiffuse6", 1 },
    { "grLightDirDiffuse7", 1 }, { "grLightDirDir0", 1 },
    { "grLightDirDir1", 1 },     { "grLightDirDir2", 1 },
    { "grLightDirDir3", 1 },     { "grLightDirDir4", 1 },
    { "grLightDirDir5", 1 },     { "grLightDirDir6", 1 },
    { "grLightDirDir7", 1 },     { "grLightPtDiffuse0", 1 },
    { "grLightPtDiffuse1", 1 },  { "grLightPtDiffuse2", 1 },
    { "grLightPtDiffuse3", 1 },  { "grLightPtDiffuse4", 1 },
    { "grLightPtDiffuse5", 1 },  { "grLightPtDiffuse6", 1 },
    { "grLightPtDiffuse7", 1 },  { "grLightPtPos0", 1 },
    { "grLightPtPos1", 1 },      { "grLightPtPos2", 1 },
    { "grLightPtPos3", 1 },      { "grLightPtPos4", 1 },
    { "grLightPtPos5", 1 },      { "grLightPtPos6", 1 },
    { "grLightPtPos7", 1 },      { "grTexTrans0", 3 },
    { "grTexTrans1", 3 },        { "grTexTrans2", 3 },
    { "grTexTrans3", 3 },        { "grTexTrans4", 3 },
    { "grTexTrans5", 3 },        { "grTexTrans6", 3 },
    { "grTexTrans7", 3 },        { "grCameraPosition", 1 },
    { "grModelColor", 1 },       { "grTime", 1 },
    { "grHazeColor", 1 },        { "grHazeHeight", 1 },
    { "grHazeParams", 1 },       { "grBones", 3 * 67 },
};

static int CompareUniformIds (const void * a, const void * b) {
    return strcmp(s_uniforms[*(const u8 *)a].name, s_uniforms[*(const u8 *)b].name);
}

// Ids sorted by name, made once, for the binary search of the names shaders bind by.
static const u8 * SortedUniformIds () {
    static u8   s_sorted[GLSTATE_UNIFORM_COUNT];
    static bool s_made = [] {
        for (u32 id = 0; id < GLSTATE_UNIFORM_COUNT; ++id)
            s_sorted[id] = (u8)id;
        qsort(s_sorted, GLSTATE_UNIFORM_COUNT, sizeof(s_sorted[0]), CompareUniformIds);
        return true;
    }();
    (void)s_made;
    return s_sorted;
}

const char * GlUniformName (u32 id) {
    return id < GLSTATE_UNIFORM_COUNT ? s_uniforms[id].name : nullptr;
}

u32 GlUniformVec4Count (u32 id) {
    return id < GLSTATE_UNIFORM_COUNT ? s_uniforms[id].vec4s : 0;
}

u32 GlUniformId (const char * name) {
    if (strncmp(name, "gr", 2))
        return GLSTATE_UNIFORM_COUNT;
    const u8 * sorted = SortedUniformIds();
    u32        lo = 0, hi = GLSTATE_UNIFORM_COUNT;
    while (lo < hi) {
        u32 mid   = (lo + hi) / 2;
        int order = strcmp(name, s_uniforms[sorted[mid]].name);
        if (!order)
            return sorted[mid];
        if (order < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return GLSTATE_UNIFORM_COUNT;
}
