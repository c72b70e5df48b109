// GlShaderGenVertex: the OpenGL ES 3 back-end's generated vertex shaders, read from the graphics core's vertex format.
#pragma once

#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

// The same build as Dx9ShaderGenBuild (the same generator, the same tokens,
// which GlShaderGlsl then translates), but the format word is the graphics
// core's GR_FVF_* word rather than the Direct3D one derived from it.
// False, with the tokens emptied and the map as it was, for a key that asks
// for more constant registers than the shader has room for.
bool GlShaderGenVertexBuild (TArray<u32> *  tokens,
                             TArray<u32> *  constMap,
                             u32            lightKey,
                             u32            grFvf,
                             unsigned       texGenCount,
                             const u32 *    texGen,
                             unsigned       boneCount);
