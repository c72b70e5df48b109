// Dx9Dev: the life of one Direct3D 9 device (creation, resets, display settings, lost devices) and its frame commands.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"

//============================================================================
// The device
//============================================================================
DdiResult Dx9DevCreate (DxContext * context, const DdiCmdCreateDevice & cmd);
void      Dx9DevDestroy (DxContext * context);
// 1 when done, 0 without a window or when the device is lost afterwards.
u32       Dx9DevUpdate (DxContext * context, u32 updateFlags);
// True when the device exists and works afterwards.
bool      Dx9DevReset (DxContext * context);
// Set by a Direct3D call that reported a driver-internal error; the next present clears it.
void      Dx9DevMarkResetPending (DxContext * context);
// The colour target's texture id, DDI_INVALID_ID for the back buffer.
u32       IDxDeviceGetRenderTarget (const DxContext * context);

//============================================================================
// The frame
//============================================================================
// DDI_OK, or DDI_DEVICE_LOST when the scene cannot start.
DdiResult Dx9DevBeginScene (DxContext * context);
// Applies the user clip planes transformed by the frustum's matrix (null only with DDI_INVALID_ID).
void      Dx9DevSetFrustumClip (DxContext * context, u32 frustumId, const float * matrix);
