// GlShaderStage: shaders built from a material's texture-stage plan, compiled once into pass records that pick fragment programs.
// LEAST STAND-IN: no stage-based shader is made yet.
#include "Engine/Gr/Gles3/GlShader.h"

CGlShader * GlShaderStageCreate (GlContext *, u32) {
    return nullptr;
}
