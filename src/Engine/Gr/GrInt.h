// GrInt: what the graphics core's modules call of one another: per-frame steps, and debug objects.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
// Materials poll their pending files at the end of every frame; the models a
// device rendered are released when it closes a sub-frame.
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
// The texture calls the device makes (the cursor and targets it holds, the
// ids its commands carry, the per-flush and per-frame steps) and the
// transforms' release of their spare states are their modules' own.
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"

//============================================================================
// The other modules' steps that the device runs
//============================================================================
void GrFontFrameUpdate ();
void GrLightEndSubFrame ();
void GrLightEndFrame ();
void GrTexCubeStartSubFrame ();

// Debug objects of the debug modes 2 to 5 (null for 0 and 1); creating one
// switches the performance overlay of the default device.
class CGrDebug;
CGrDebug * GrDebugCreate (u32 debugMode);
void       GrDebugRelease (CGrDebug * debug);
void       GrDebugClearOverride (CGrDebug * debug, u32 * clearFlags, u32 * color);
// A draw's shader, shader state word, material id and material flags, replaced by the debug look's.
void       GrDebugSubstitute (CGrDebug * debug, u32 * shader, u32 * state, u32 * materialId, u32 * flags);
