// GlShaderBinary: precompiled material shaders: a technique of a material's DX9S chunk, its passes registered with the shader cache.
// LEAST STAND-IN: no precompiled shader is taken yet.
#include "Engine/Gr/Gles3/GlShader.h"

CGlShader * GlShaderBinaryCreate (GlContext *, u32) {
    return nullptr;
}
