// Dx9Tex: the Direct3D 9 back-end's textures and render targets.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"

// Creates or refreshes the textures named by the bit set that follows the record.
DdiResult Dx9TexUpdate (DxContext * context, const DdiCmdTouchTextures & cmd);
DdiResult Dx9TexUpdateRect (DxContext * context, const DdiCmdUpdateTexture & cmd);
void      Dx9TexDestroy (DxContext * context, u32 textureId);
