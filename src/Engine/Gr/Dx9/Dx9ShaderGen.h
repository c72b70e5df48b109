// Dx9ShaderGen: vs_1_1 vertex shaders generated from fixed-function state (lights, haze, texture coordinates, skinning).
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx/DxShaderKey.h"

// The names by id ("grProjection" to "grBones").
extern const char * const g_shaderConstNames[SHADER_CONSTS];

//============================================================================
// Build
//============================================================================
// What the generator reads of a vertex format, whichever back-end's word it came from.
struct VsFormat {
    bool     skinned;
    bool     normal;
    bool     tangent;
    bool     binormal;
    bool     packedFrame;
    bool     color;
    unsigned texCount;
};

// The build behind both back-ends' entries, once each has read its own
// vertex-format word: the Direct3D 9 entry here and the OpenGL ES one in
// Gles3/GlShaderGenVertex, so the two can never emit different shaders.
bool Dx9ShaderGenBuildFormat (TArray<u32> * tokens, TArray<u32> * constMap, u32 lightKey, const VsFormat & format,
                              unsigned texGenCount, const u32 * texGen, unsigned boneCount);

// Writes the shader's tokens (the array is emptied first) and appends to the
// constant map, per named constant read, its id and (first register | count << 16).
// Returns false, with the tokens emptied and the map as it was, when the
// key asks for more constant registers than the shader has room for: the
// caller treats it as a refused shader and tries a smaller key.
bool Dx9ShaderGenBuild (TArray<u32> *  tokens,
                        TArray<u32> *  constMap,
                        u32            lightKey,
                        u32            fvf,
                        unsigned       texGenCount,
                        const u32 *    texGen,
                        unsigned       boneCount);
