// DownloadForTest: the Download module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Download/DnBloat.h"
#include "Game/Download/DnDlg.h"
#include "Game/Download/DnInt.h"

//============================================================================
// DnBloat.h
//============================================================================
// TEST SEAM ONLY: while set, replaces every kind's expander. It receives what
// the expander of the kind would: newData only for the kinds whose expander
// returns bytes (1 and 6), the slice state only for the kinds that may run in
// slices (1, 4 and 5); its result is the expander's success. Null restores
// the real expanders.
typedef int (*DnBloatExpanderForTest)(unsigned kind, u32 fileId, unsigned bytes, const void * data,
                                      TArray<u8> * newData, void ** slice);
void DnBloatSetExpanderForTest (DnBloatExpanderForTest expander);

//============================================================================
// DnDlg.h -- the tests and the refresh benchmark drive open windows
// through these; the product never calls them.
//============================================================================
// Redraws and copies the window's bitmap (top-down blue, green, red rows of
// width * 3 bytes) into the buffer; false when it does not fit. width and
// height get the bitmap's size either way.
bool DnDlgReadBitmapForTest (DnDlg * dlg, u8 * buffer, size_t bytes, int * width, int * height);
OsWindowHandle DnDlgHandleForTest (DnDlg * dlg);
// Hands the window an input record as its window procedure would.
void DnDlgInputForTest (DnDlg * dlg, const OsInputRecord & record);
// Replaces the progress tracker's poll that the update and install windows
// read (null: the tracker's own).
typedef void (* DnDlgPollProc)(unsigned state, const FcProgress & progress, u32 * signature, u32 * percent,
                               u32 * bar, u32 * phase, u32 * bytes, u32 * rate, u32 * filesRemaining);
void DnDlgSetPollForTest (DnDlgPollProc poll);
// Called before every pass of the windows' modal pumps (error window,
// install check, disc prompt) with the window.
typedef void (* DnDlgPumpHook)(DnDlg * dlg, void * param);
void DnDlgSetPumpHookForTest (DnDlgPumpHook hook, void * param);
// Replaces the install window's calls of the install layer: the folder's
// check and picker and the look-up of a registered installation (null: the
// install layer's).
typedef bool (* DnDlgValidateProc)(OsWindowHandle owner, unsigned chars, wchar_t * folder);
typedef bool (* DnDlgBrowseProc)(unsigned chars, wchar_t * folder);
typedef bool (* DnDlgRegisteredProc)();
void DnDlgSetFolderCallsForTest (DnDlgValidateProc validate, DnDlgBrowseProc browse, DnDlgRegisteredProc registered);

//============================================================================
// DnInt.h
//============================================================================
// TEST SEAM ONLY: replaces the file client, the archive's auto-commit word and
// the clock for the module's tests; null restores the real ones.
void DnSetTestExtern (const DnExtern * calls);

//============================================================================
// DnInt.h
//============================================================================
// TEST SEAM ONLY: replaces what the start-up road reaches outside the module
// (the real calls for every entry left null); null restores them all.
void DnSetTestStartupExtern (const DnStartupExtern * calls);
