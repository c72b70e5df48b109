// Dx9Tex: the Direct3D 9 back-end's textures and render targets.
// LEAST STAND-IN: nothing of it is on the device yet; its commands answer 9 and its releases have nothing to free.
#include "Engine/Gr/Dx9/Dx9Tex.h"

DdiResult Dx9TexUpdate (DxContext *, const DdiCmdTouchTextures &) {
    return DDI_UNKNOWN_COMMAND;
}

DdiResult Dx9TexUpdateRect (DxContext *, const DdiCmdUpdateTexture &) {
    return DDI_UNKNOWN_COMMAND;
}

void Dx9TexDestroy (DxContext *, u32) {
}
