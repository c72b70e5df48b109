// GrInt: what the graphics core's modules call of one another: per-frame steps and the device's texture needs.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"

//============================================================================
// Textures, as the device uses them: the cursor and render targets it
// holds, the ids its commands carry, the per-flush and per-frame steps.
//============================================================================
class CIGrTexture;
// Null when the handle is not a live texture handle.
CIGrTexture * IGrTextureFromHandle (HGrTexture texture);
void          IGrTextureAddRef (CIGrTexture * texture);
void          IGrTextureRelease (CIGrTexture * texture);
u32           IGrTextureGetId (CIGrTexture * texture);
// Finishes loading and queued changes, so that the data is complete.
void          IGrTextureUpdate (CIGrTexture * texture);
// Before the queues of a flush are sent: DDI_CMD_UPDATE_TEXTURE for the
// rectangles changed since the last flush.
void          GrTextureFlushDirty ();
// Per-frame steps at the end of a device frame.
void          GrTextureResetBudget ();
void          GrTextureUpdateFrame ();

//============================================================================
// The other modules' steps that the device runs
//============================================================================
// When the last device is gone.
void GrTransformFreeSpares ();
// Models rendered on a device since its last sub-frame close.
void GrModelDropRenderRefs (u32 deviceIndex);
void GrFontEndFrame ();
void GrLightEndSubFrame ();
void GrLightEndFrame ();
void GrMaterialEndFrame ();
void GrTexCubeEndFrame ();
// freeAll: after the last device is destroyed.
void GrGlyphCacheAge (bool freeAll);

// Debug objects of the debug modes 2 to 5 (null for 0 and 1); creating one
// switches the performance overlay of the default device.
class CGrDebug;
CGrDebug * GrDebugCreate (u32 debugMode);
void       GrDebugRelease (CGrDebug * debug);
void       GrDebugOnClear (CGrDebug * debug, u32 * clearFlags, u32 * color);
