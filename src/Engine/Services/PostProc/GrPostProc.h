// GrPostProc: screen post-processing: which effects the device affords, their smoothed values and the passes that draw a frame through them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrModel.h"

// Effects, as wanted by the caller, possible on the device or needed by the next frame.
enum : u32 {
    POST_EFFECT_BLOOM      = 0x1,
    POST_EFFECT_BLOOM_WIDE = 0x2,   // the multi-level chain instead of the quarter-size blur
    POST_EFFECT_OVERLAY    = 0x4,   // a second model list drawn after post-processing
    POST_EFFECT_MOTION     = 0x8,
    POST_EFFECT_GRADE      = 0x10,  // saturation and tint
    POST_EFFECT_FXAA       = 0x20,
    POST_EFFECT_SSAO       = 0x40,
};

// Which effect targets are set; the transition level moves the picture towards them.
enum : u32 {
    POST_TARGET_BLOOM   = 0x1,
    POST_TARGET_DISTORT = 0x2,
    POST_TARGET_MOTION  = 0x4,
    POST_TARGET_GRADE   = 0x8,
};

// Surfaces; a surface is made when bit (1 << index) of the request is set.
enum : u32 {
    POST_SURFACE_BACK_BUFFER       = 0,
    POST_SURFACE_BACK_BUFFER_DEPTH = 1,
    POST_SURFACE_HALF_A            = 2,
    POST_SURFACE_HALF_B            = 3,
    POST_SURFACE_QUARTER_A         = 4,
    POST_SURFACE_QUARTER_B         = 5,
    POST_SURFACE_SCENE             = 6,
    POST_SURFACE_SCENE_B           = 7,
    POST_SURFACE_DEPTH             = 8,
    POST_SURFACES                  = 9,
};

//============================================================================
// Set-up (user interface start-up and options)
//============================================================================
// Keeps wanted & possible and makes the surfaces and passes when that is not 0.
void PostProcConfigure (u32 wanted);
// Releases everything and forgets the effect state: unconfigured again.
void PostProcReset ();
// 1 once configured, 0 before and after a reset.
u32  PostProcGetLevel ();

//============================================================================
// Effect values. Colours are the address of an ARGB value; alpha is ignored.
//============================================================================
// Resting values, set by the environment every frame.
void PostProcClearEffects ();
void PostProcSetBloom (float strength, u32 addSmooth);
void PostProcSetTintBase (float tintAmount, const u32 * color, float saturation);

// Targets: the first one set after the flag was clear starts from a value
// of its own (bloom from the base, the others from the target itself).
void PostProcSetValue (float bloom);
void PostProcSetBlend (float amount, float zoom);
void PostProcSetTint (float tintAmount, const u32 * color, float saturation);
void PostProcSetTarget2 (float amplitude, float frequency, float speed);

// Towards the targets (out) or back to the bases (in) over about `time` seconds.
void PostProcFadeOut (float time);
void PostProcFadeIn (float time);

void PostProcUpdate (float dt);

//============================================================================
// Drawing (GrPostProcPass.cpp)
//============================================================================
// The scene list may get the fallback quad appended when drawn directly; the
// overlay list may be null.
void PostProcRender (TArray<HGrModel> * scene, const TArray<HGrModel> * overlay, u32 clearColor, const u32 * color);
// The texture of a surface; null for the back buffer, its depth and surfaces not made.
HGrTexture PostProcGetSurface (u32 surface);
void       PostProcInitResources (u32 surfaceRequest);
void       PostProcReleaseResources ();

//============================================================================
// What the next frame draws with, for the passes and the tests
//============================================================================
struct PostProcValues {
    u32   activeMask;
    u32   possibleMask;     // wanted-and-possible
    u32   targetFlags;      // POST_TARGET_*
    u32   bloomAddSmooth;
    float level;            // transition value L
    float levelTarget;
    float bloom;
    float motion[2];        // amount, zoom
    float grade[2];         // tint amount, saturation
    float color[3];         // tint red, green, blue
    float distort[3];       // amplitude, frequency, speed (spring value)
    float phase;
};
void PostProcGetValues (PostProcValues * values);

//============================================================================
// Pass materials (GrPostProcShader.cpp): material files built once, kept for the run
//============================================================================
enum : u32 {
    POST_PASS_BLOOM_ADD,
    POST_PASS_BLOOM_SCREEN,
    POST_PASS_BLOOM_SATURATE,
    POST_PASS_BLOOM_TINT,
    POST_PASS_DISTORT,
    POST_PASS_BLUR_H,
    POST_PASS_BLUR_V,
    POST_PASS_COPY,
    POST_PASS_DOWNSAMPLE,
    POST_PASS_RESAMPLE_FIRST,
    POST_PASS_RESAMPLE,
    POST_PASS_UPSAMPLE,
    POST_PASS_FXAA,
    POST_PASS_MOTION,
    POST_PASS_TRANSFER,
    POST_PASS_SSAO,
    POST_PASSES,
};

// The bytes of a pass's material file; they stay valid for the run.
const void * PostProcPassData (u32 pass, u32 * bytes);
// The pass's cache slot (several passes share one) and its texture count.
u32 PostProcPassSlot (u32 pass);
u32 PostProcPassTextureCount (u32 pass);

// The levels of the wide bloom chain for a back buffer size (at least 1).
u32 PostProcWideLevels (u32 width, u32 height);
// The grey (0 to 255) the direct-drawing quad adds for a bloom strength.
u32 PostProcFallbackGrey (float bloom, u32 addSmooth);
