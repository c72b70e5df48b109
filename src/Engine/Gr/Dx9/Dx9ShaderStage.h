// Dx9ShaderStage: shaders built from a material's texture-stage plan; Dx9Shader.h makes them (Dx9ShaderStageCreate).
#pragma once

#include "Engine/Gr/Dx9/Dx9Shader.h"

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// The words of a stage-based shader's compiled pass and their count; null for a pass it does not have.
const u32 * Dx9ShaderStageGetRecordForTest (CDx9Shader * shader, u32 pass, u32 * wordCount);
