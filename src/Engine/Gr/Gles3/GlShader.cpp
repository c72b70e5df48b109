// GlShader: the OpenGL ES 3 back-end's shader objects, programs and the render states they read.
// LEAST STAND-IN: no shader can be made yet; a release frees only the state objects of GlState, which
// also holds the state reset.
#include "Engine/Gr/Gles3/GlShader.h"

#include "Engine/Gr/Gles3/GlState.h"

DdiResult GlShaderCreate (GlContext *, u32) {
    return DDI_UNKNOWN_COMMAND;
}
void GlShaderDestroy (GlContext *, u32) {}
void GlShaderReleaseAll (GlContext * context) {
    GlStateRelease(context);
}
