// DsForTest: the DirectSound device's test-only interface; only tests, benchmarks and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// TEST SEAM ONLY
//============================================================================
// Called with each DirectSound object the device makes; the device keeps what
// it returns (a wrapper that took over the object's reference). Null: the
// object as made.
struct IDirectSound8;
typedef IDirectSound8 * (*DsWrapProc)(IDirectSound8 * ds);
void DsSetWrapForTest (DsWrapProc wrap);

// The buffer descriptor size in use, the room-effect level in use, and the
// detected one.
u32 DsGetDescriptorSizeForTest ();
int DsGetUsedLevelForTest ();
int DsGetDetectedLevelForTest ();
// The crash report's "DirectSound Device Info" text of the last enumeration
// (empty before one), and a fresh enumeration at the next Initialize.
const char * DsGetInfoTextForTest ();
void         DsEnumerateAgainForTest ();
// The settings back to those of a fresh start.
void         DsResetSettingsForTest ();
