// Dx9ShaderBinary: precompiled material shaders; Dx9Shader.h makes them (Dx9ShaderBinaryCreate).
#pragma once

#include "Engine/Gr/Dx9/Dx9Shader.h"

// The constant map that SetPass hands out for a precompiled pass: word 0 the number of pairs, then the pairs
// {constant id, register | register count << 16} sorted by id.

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// A pass's sampler-block array: [0] the stage count, [1 + s] where stage s's block starts in the array.
const u32 * Dx9ShaderBinaryGetSamplerBlocksForTest (CDx9Shader * shader, u32 pass);
// The chosen technique's index, 0xFFFFFFFF for none.
u32         Dx9ShaderBinaryGetTechniqueForTest (CDx9Shader * shader);
