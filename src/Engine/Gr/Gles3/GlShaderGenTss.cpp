// GlShaderGenTss: fragment shaders written from the texture-stage states of a stage-based pass.
// LEAST STAND-IN: no text is written yet.
#include "Engine/Gr/Gles3/GlShaderGenTss.h"

GLuint GlShaderGenTssBuild (u32, u32, u32, u32, u32, const u32 *) {
    return 0;
}
const char * GlShaderGenTssText (u32, u32, u32, u32, u32, const u32 *) {
    return "";
}
