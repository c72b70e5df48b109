// Dx9Ddi: the Direct3D 9 back-end's entry (declared with the other entries in GrDdi.h) and its test seams.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// Slots of the context table (trailing empty slots are dropped when a device goes).
unsigned       Dx9DdiGetSlotCountForTest ();
// Whether the slot holds a context.
bool           Dx9DdiHasContextForTest (u32 deviceIndex);
// The device window of a context; null without context or window.
OsWindowHandle Dx9DdiGetWindowForTest (u32 deviceIndex);
