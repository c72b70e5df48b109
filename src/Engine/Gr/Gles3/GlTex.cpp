// GlTex: the OpenGL ES 3 back-end's textures and render targets.
// LEAST STAND-IN: no texture is held yet, so no texture can be a target.
#include "Engine/Gr/Gles3/GlTex.h"

DdiResult GlTexturesUse (GlContext *, const DdiCmdTouchTextures &) {
    return DDI_OK;
}
DdiResult GlTextureUpdate (GlContext *, const DdiCmdUpdateTexture &) {
    return DDI_OK;
}
void GlTextureDestroy (GlContext *, u32) {}
void GlTexturesDestroyAll (GlContext *) {}
void GlTexturesInitialize (GlContext *) {}
void GlTexturesSetMipSkip (GlContext *, u32) {}
bool GlTextureGetSize (GlContext *, u32, u32 *, u32 *) {
    return false;
}
void GlTexturesBind (GlContext *, u32, const u32 *, float) {}
void GlTexturesUnbindAll (GlContext *) {}
void GlTextureBindUnit (GlContext *, u32, u32, GLuint) {}
DdiResult GlTextureGetRenderTarget (GlContext *, u32, bool, GLuint * color, GLuint * depth, u32 * width,
                                    u32 * height) {
    *color  = 0;
    *depth  = 0;
    *width  = 0;
    *height = 0;
    return DDI_NOT_SUPPORTED;
}
