// GlShaderStage: shaders built from a material's texture-stage plan; GlShader.h makes them (GlShaderStageCreate).
#pragma once

#include "Engine/Gr/Gles3/GlShader.h"

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// The words of a stage-based shader's compiled pass and their count; null for a pass it does not have.
const u32 * GlShaderStageGetRecordForTest (CGlShader * shader, u32 pass, u32 * wordCount);
// The union of the layer masks of its passes: layers whose textures are sampled upside down.
u32 GlShaderStageGetFlipMaskForTest (CGlShader * shader);
