// Dx9Dev: the life of one Direct3D 9 device (creation, resets, display settings, lost devices) and its frame commands.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"

//============================================================================
// The device (Dx9Dev.cpp)
//============================================================================
DdiResult Dx9DevCreate (DxContext * context, const DdiCmdCreateDevice & cmd);
void      Dx9DevDestroy (DxContext * context);
// 1 when done, 0 without a window or when the device is lost afterwards.
u32 Dx9DevUpdate (DxContext * context, u32 updateFlags);
// True when the device exists and works afterwards.
bool Dx9DevReset (DxContext * context);
// Set by a Direct3D call that reported a driver-internal error; the next present clears it.
void Dx9DevMarkResetPending (DxContext * context);
// The colour target's texture id, DDI_INVALID_ID for the back buffer.
u32 IDxDeviceGetRenderTarget (const DxContext * context);
// The device window's notifications; data is the context.
void Dx9DevWindowEvent (const GrWindowEvent & event, void * data);

// Commands 6, 13 and 17.
DdiResult Dx9DevDisableCaps (DxContext * context, const DdiCmdDisableCaps & cmd);
DdiResult Dx9DevResetCommand (DxContext * context);
DdiResult Dx9DevUpdateCommand (DxContext * context, const DdiCmdUpdateDevice & cmd);

//============================================================================
// The frame (Dx9Frame.cpp)
//============================================================================
// DDI_OK, or DDI_DEVICE_LOST when the scene cannot start.
DdiResult Dx9DevBeginScene (DxContext * context);
void      Dx9DevEndScene (DxContext * context);
// Applies the user clip planes transformed by the frustum's matrix (null only with DDI_INVALID_ID).
void Dx9DevSetFrustumClip (DxContext * context, u32 frustumId, const float * matrix);
// The stored clip planes, transformed by a 4 x 4 row-major matrix or as they are: DDI_OK or DDI_NOT_SUPPORTED.
DdiResult Dx9DevApplyClipPlanes (DxContext * context, const float * matrix);
DdiResult Dx9DevApplyViewport (DxContext * context);
void      Dx9DevRebuildCursor (DxContext * context);

// The frame commands.
DdiResult Dx9DevClear (DxContext * context, const DdiCmdClear & cmd);
DdiResult Dx9DevSetClipPlanes (DxContext * context, const DdiCmdSetClipPlanes & cmd);
DdiResult Dx9DevDestroyWindow (DxContext * context);
DdiResult Dx9DevCopyBackBuffer (DxContext * context, const DdiCmdCopyBackBuffer & cmd);
DdiResult Dx9DevSetCursor (DxContext * context, const DdiCmdSetCursor & cmd);
DdiResult Dx9DevGetDescription (DxContext * context, const DdiCmdGetDeviceInfo & cmd);
DdiResult Dx9DevGetWindow (DxContext * context, const DdiCmdGetWindow & cmd);
DdiResult Dx9DevSetFog (DxContext * context, const DdiCmdSetFog & cmd);
DdiResult Dx9DevSetHaze (DxContext * context, const DdiCmdSetHaze & cmd);
DdiResult Dx9DevIme (DxContext * context, const DdiCmdIme & cmd);
DdiResult Dx9DevSetPerfHud (DxContext * context, const DdiCmdSetPerfHud & cmd);
DdiResult Dx9DevPresent (DxContext * context, const DdiCmdPresent & cmd);
DdiResult Dx9DevReadFrame (DxContext * context, const DdiCmdReadFrame & cmd);
DdiResult Dx9DevSetRenderTarget (DxContext * context, const DdiCmdSetRenderTarget & cmd);
DdiResult Dx9DevSetViewport (DxContext * context, const DdiCmdSetViewport & cmd);
