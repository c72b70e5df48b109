// Win32ForTest: the Win32 module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsInstance.h"
#include "Base/Os/Win32/OsStress.h"
#include "Base/Os/Win32/OsWindow.h"

//============================================================================
// OsDpi.h
//============================================================================
// TEST SEAM ONLY. Replaces the monitor's DPI (0: ask the system).
void OsWindowSetDpiForTest (unsigned dpi);

//============================================================================
// OsGamepad.h
//============================================================================
// TEST SEAM ONLY: the library names to try, null for the product's list.
// Takes effect at the next load (after OsInputGamepadUnload).
void OsInputGamepadSetLibrariesForTest (const char * const * names, unsigned count);

//============================================================================
// OsInput.h -- the product reaches these through the functions there.
//============================================================================
// Empties the buffer (freeing payloads) and clears the mouse, touch and capture state.
void OsInputResetForTest ();
// Bytes queued and the read position.
unsigned OsInputQueuedBytesForTest ();
unsigned OsInputHeldButtonsForTest ();
bool     OsInputIsCapturedForTest ();
void     OsInputSetScreenSizeForTest (int width, int height);
void     OsInputSetLastRawForTest (int x, int y);
void     OsInputGetLastRawForTest (int * x, int * y);
// Hears every confinement of the cursor (confined false: set free) instead of
// the system, which keeps one for the whole desktop; null for the system.
typedef void (*OsInputClipCursorProc)(bool confined, int left, int top, int right, int bottom);
void OsInputSetClipCursorForTest (OsInputClipCursorProc proc);

//============================================================================
// OsInstance.h
//============================================================================
// TEST SEAMS ONLY. The bound of the wait (60,000 ms in the product; 0
// restores it), and the release of a mutex this process acquired.
void OsInstanceSetTimeoutForTest (unsigned ms);
void OsInstanceReleaseForTest ();

//============================================================================
// OsStress.h
//============================================================================
// Pass (-1 in the fill phase), block and the step total; back to the start
// with the fault cleared; one cell changed as a fault would; the table of
// expected hashes; the rounds of one pass step over one block.
void OsStressGetStateForTest (int * pass, unsigned * block, u32 * stepTotal);
void OsStressResetForTest ();
void OsStressCorruptForTest (unsigned cell);
u32  OsStressExpectedForTest (unsigned pass);
u32  OsStressRoundsForTest (double * cells, u32 hash);

//============================================================================
// OsWindow.h -- the product reaches these through the functions there.
//============================================================================
// Windows are created without WS_VISIBLE.
void     OsWindowSetHiddenForTest (bool hidden);
// Records in the registry (free ones included), and free ones.
unsigned OsWindowRecordCountForTest ();
unsigned OsWindowFreeCountForTest ();
