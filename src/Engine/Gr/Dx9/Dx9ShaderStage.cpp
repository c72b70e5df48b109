// Dx9ShaderStage: shaders built from texture-stage descriptions on Direct3D 9.
// LEAST STAND-IN: no stage-based shader is made yet.
#include "Engine/Gr/Dx9/Dx9Shader.h"

CDx9Shader * Dx9ShaderStageCreate (DxContext *, u32) {
    return nullptr;
}
