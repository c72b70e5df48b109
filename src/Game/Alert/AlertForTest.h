// AlertForTest: the Alert module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Alert/Alert.h"

//============================================================================
// Alert.h -- the tests and the redraw benchmark drive an open window
// through these; the product reaches it only through the two modal calls.
//============================================================================
class CAlertWindow;

// Opens the window without pumping: secondText null makes the message form.
// Null when the window cannot be made.
CAlertWindow *    AlertOpenForTest (const char * text, const char * secondText, unsigned pageId);
// Destroys the controls and the window.
void             AlertDestroyForTest (CAlertWindow * window);
// Hands the window an input record as its window procedure would.
void             AlertInputForTest (CAlertWindow * window, const OsInputRecord & record);
// Redraws and copies the window's bitmap (top-down blue, green, red rows of
// width * 3 bytes) into the buffer; false when there is no window or the
// buffer is too small. width and height get the bitmap's size either way.
bool             AlertReadBitmapForTest (CAlertWindow * window, u8 * buffer, size_t bytes, int * width, int * height);
void             AlertRedrawForTest (CAlertWindow * window);
unsigned         AlertControlCountForTest (CAlertWindow * window);
const AlertCtl * AlertControlForTest (CAlertWindow * window, unsigned index);
bool             AlertIsClosedForTest (CAlertWindow * window);
unsigned         AlertAnswerForTest (CAlertWindow * window);
bool             AlertIsHoverTimerOnForTest (CAlertWindow * window);
OsWindowHandle   AlertHandleForTest (CAlertWindow * window);

// Replaces the browser opener of the link (null: the page-address service's).
typedef bool (* AlertPageOpener)(unsigned pageId);
void AlertSetPageOpenerForTest (AlertPageOpener opener);
// Called by the modal calls once the window is up, before they pump.
typedef void (* AlertOpenHook)(CAlertWindow * window, void * param);
void AlertSetOpenHookForTest (AlertOpenHook hook, void * param);
