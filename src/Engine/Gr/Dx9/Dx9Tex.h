// Dx9Tex: the Direct3D 9 back-end's textures, render targets and texture memory budget.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"

// What the adapter holds of the core's formats (device creation).
void      Dx9TexCheckFormats (DxContext * context);
// The object of an id, made when needed, with its format and size; with mustBeTarget only a render target
// answers its surface (else DDI_NOT_SUPPORTED and a null surface).
DdiResult Dx9TexGet (DxContext * context, u32 textureId, bool forRead, bool mustBeTarget, u32 * format, u32 * width,
                     u32 * height, IDirect3DSurface9 ** surface);
// False (and 0 x 0) without an object.
bool      Dx9TexGetSize (DxContext * context, u32 textureId, u32 * width, u32 * height);
// Command 33: the textures named by the bit set that follows the record are made and counted as used.
DdiResult Dx9TexUse (DxContext * context, const DdiCmdTouchTextures & cmd);
// Command 34.
DdiResult Dx9TexUpdateRect (DxContext * context, const DdiCmdUpdateTexture & cmd);
// Command 28 kind 10.
void      Dx9TexDestroy (DxContext * context, u32 textureId);
// Sampler binding for the draw batches, with redundant binds skipped.
void      Dx9TexBind (DxContext * context, u32 samplerCount, const u32 * ids, float value);
void      Dx9TexUnbindAll (DxContext * context);
// all false: the default-pool textures let go of their Direct3D objects (before a reset); true: every object goes.
void      Dx9TexReleaseDefaultPool (DxContext * context, bool all);
// After a device is created or reset.
void      Dx9TexRestore (DxContext * context);
void      Dx9TexSetMipSkip (DxContext * context, u32 levels);
// The texture memory budget, run by present after the frame is shown.
void      Dx9TexBudget (DxContext * context, u32 frameBytes);
