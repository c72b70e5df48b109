// GlShader: the OpenGL ES 3 back-end's shader objects, programs and the render states they read.
// LEAST STAND-IN: no shader can be made yet; releases have nothing to release. The state reset is in GlState.
#include "Engine/Gr/Gles3/GlShader.h"

DdiResult GlShaderCreate (GlContext *, u32) {
    return DDI_UNKNOWN_COMMAND;
}
void GlShaderDestroy (GlContext *, u32) {}
void GlShaderReleaseAll (GlContext *) {}
