// Dx9Tex: the Direct3D 9 back-end's textures and render targets.
// LEAST STAND-IN: nothing of it is on the device yet; its commands answer 9 and its releases have nothing to free.
#include "Engine/Gr/Dx9/Dx9Tex.h"

void Dx9TexCheckFormats (DxContext *) {
}

DdiResult Dx9TexGet (DxContext *, u32, bool, bool, u32 * format, u32 * width, u32 * height,
                     IDirect3DSurface9 ** surface) {
    *format  = 0;
    *width   = 0;
    *height  = 0;
    *surface = nullptr;
    return DDI_UNKNOWN_COMMAND;
}

bool Dx9TexGetSize (DxContext *, u32, u32 * width, u32 * height) {
    *width  = 0;
    *height = 0;
    return false;
}

DdiResult Dx9TexUse (DxContext *, const DdiCmdTouchTextures &) {
    return DDI_UNKNOWN_COMMAND;
}

DdiResult Dx9TexUpdateRect (DxContext *, const DdiCmdUpdateTexture &) {
    return DDI_UNKNOWN_COMMAND;
}

void Dx9TexDestroy (DxContext *, u32) {
}

void Dx9TexBind (DxContext *, u32, const u32 *, float) {
}

void Dx9TexUnbindAll (DxContext *) {
}

void Dx9TexReleaseDefaultPool (DxContext *, bool) {
}

void Dx9TexRestore (DxContext *) {
}

void Dx9TexSetMipSkip (DxContext *, u32) {
}

void Dx9TexBudget (DxContext *, u32) {
}
