// GlShaderBinary: precompiled material shaders on OpenGL ES 3; GlShader.h makes them (GlShaderBinaryCreate).
#pragma once

#include "Base/Rtl/Types.h"

class CGlShader;

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// The chosen technique's index, 0xFFFFFFFF for none.
u32  GlShaderBinaryGetTechniqueForTest (CGlShader * shader);
// The samplers of a pass that read flipped and the stages that divide by w, as the fragment shader is
// asked for them; false for a pass past the records.
bool GlShaderBinaryGetMasksForTest (CGlShader * shader, u32 pass, u32 * flipMask, u32 * projMask);
// A pass's sampler-block array: [0] the stage count, [1 + s] where stage s's block starts in the array.
const u32 * GlShaderBinaryGetSamplerBlocksForTest (CGlShader * shader, u32 pass);
