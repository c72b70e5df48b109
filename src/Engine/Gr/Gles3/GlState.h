// GlState: Direct3D 9 render and sampler states turned into GL calls and the fragment uniform block.
// It also holds the texture-stage defaults and the names of the engine uniforms.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/Gles3/GlApi.h"

enum : u32 {
    GLSTATE_RS_COUNT            = 64,
    GLSTATE_SAMPLER_STATE_COUNT = 32,
    GLSTATE_TSS_COUNT           = 32,
    GLSTATE_MAX_STAGES          = 7, // samplers that keep state blocks
    GLSTATE_SAMPLER_UNITS       = 8, // sampler objects on units 0 to 7; the depth sampler is on unit 8
    GLSTATE_DEPTH_UNIT          = 8,
    GLSTATE_NODEF               = 0xFFFFFFFF,
    GLSTATE_UNIFORM_COUNT       = 54, // engine uniform ids; GlUniformId answers this for any other name
};

// The uniform block every generated fragment shader reads (std140: only vec4s, so no padding).
struct GlFragmentRenderState {
    float textureFactor[4];
    float fogColor[4];        // all -1 while fog is off
    float samplerBiases[8];   // sampler n at component n % 4 of vec4 n / 4
    float bumpEnvMat[32];     // per texture coordinate: m00, m01, m10, m11
    float discardSettings[4]; // x: alpha test sign (0 off), y: signed reference (-1 off), z: depth test
};
static_assert(sizeof(GlFragmentRenderState) == 208, "std140 layout of the fragment block");

// Part of GlContext: what was last applied, so that only changes reach the driver.
struct GlStateBlock {
    u32 rsValue[GLSTATE_RS_COUNT];
    u64 rsSet;  // states away from their default
    u64 rsHeld; // states without default whose value always counts

    u32 samplerMask[GLSTATE_MAX_STAGES];
    u32 samplerValue[GLSTATE_MAX_STAGES][GLSTATE_SAMPLER_STATE_COUNT];

    GlFragmentRenderState fragment;

    GLuint uniformBuffer;
    GLuint boundUniformBuffer; // last name bound to GL_UNIFORM_BUFFER
    GLuint samplers[GLSTATE_SAMPLER_UNITS];
    GLuint depthSampler;
};

struct GlContext;

// Defaults of the Direct3D 9 device; a state without one is fatal.
u32 GlShaderRsDefault (u32 index);
u32 GlSamplerStateDefault (u32 index);
u32 GlTssDefault (u32 index, u32 stage);

u32  GlShaderRsGet (const GlContext * context, u32 state);
void GlShaderSetRenderState (GlContext * context, u32 renderState, u32 value);
// block: mask of states 0-31, mask of states 32-63, then one value per set bit in increasing state order.
void GlShaderApplyRenderStates (GlContext * context, u32 count, const u32 * block);
// block: mask, then one value per set bit in increasing state order; sampler below GLSTATE_MAX_STAGES.
void GlShaderApplySamplerStates (GlContext * context, u32 sampler, u32 count, const u32 * block);
void GlFragmentBlockUpload (GlContext * context);

// Engine uniforms: ids 0 to 53 with fixed GLSL names.
const char * GlUniformName (u32 id);
u32          GlUniformId (const char * name);
u32          GlUniformVec4Count (u32 id);

// GlShaderResetStates (GlShader.h) makes the GL objects and puts everything back to the defaults.
// Deletes the sampler objects and the uniform buffer of the last reset (with the shader objects' release);
// nothing when no reset made them.
void GlStateRelease (GlContext * context);
