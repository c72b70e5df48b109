// GlTex: the OpenGL ES 3 back-end's textures and render targets.
#pragma once

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Gles3/GlApi.h"

struct GlContext;

DdiResult GlTexturesUse (GlContext * context, const DdiCmdTouchTextures & cmd);
DdiResult GlTextureUpdate (GlContext * context, const DdiCmdUpdateTexture & cmd);
void      GlTextureDestroy (GlContext * context, u32 textureId);
void      GlTexturesDestroyAll (GlContext * context);
void      GlTexturesInitialize (GlContext * context);
void      GlTexturesSetMipSkip (GlContext * context, u32 levels);
// False when the id names no texture the back-end holds.
bool      GlTextureGetSize (GlContext * context, u32 textureId, u32 * width, u32 * height);
// The colour texture of a target (0 when none, with the answer saying why), its size and, when asked, its
// depth texture.
// Binds the textures of ids (DDI_INVALID_ID: none) to units 0 to count - 1 and clears surplus units; a
// unit whose id is unchanged is left alone. value rides along with the draw code's binds.
void      GlTexturesBind (GlContext * context, u32 samplerCount, const u32 * ids, float value);
void      GlTexturesUnbindAll (GlContext * context);
// type: 0 2-D, 1 volume, 2 cube.
void      GlTextureBindUnit (GlContext * context, u32 unit, u32 type, GLuint name);
DdiResult GlTextureGetRenderTarget (GlContext * context, u32 textureId, bool withDepth, GLuint * color,
                                    GLuint * depth, u32 * width, u32 * height);
