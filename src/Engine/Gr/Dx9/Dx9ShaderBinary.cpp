// Dx9ShaderBinary: precompiled material shaders on Direct3D 9.
// LEAST STAND-IN: no precompiled shader is made yet; the stage-based kind serves every material.
#include "Engine/Gr/Dx9/Dx9Shader.h"

CDx9Shader * Dx9ShaderBinaryCreate (DxContext *, u32) {
    return nullptr;
}
