// DiagLibForTest: the DiagLib module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Net/DiagLib/DiagInt.h"

//============================================================================
// DiagInt.h -- never called by the product.
//============================================================================
// Runs the "Diag" thread's work on the calling thread, without a window:
// the whole series, then the log saved at logPath. The cancel can come from
// another thread (DiagTestsCancel).
void     DiagRunTestsForTest (const wchar_t * logPath);
// The ports of the "T" test (0 restores the ports of DiagInt.h).
void     DiagSetConnectPortsForTest (unsigned gamePort, unsigned webPort);
// Runs the dialog modally over the owner and returns its result, without
// hiding the owner or opening the log; the hook hears of the dialog window
// once it is initialised (so a test thread can drive it).
typedef void (*DiagDialogHook)(HWND dialog);
INT_PTR  DiagDialogRunForTest (HWND owner, const wchar_t * logPath, DiagDialogHook hook);
// Builds the dialog template; returns its bytes.
unsigned DiagBuildTemplateForTest (void * buffer, unsigned bytes);
