// ErrDump: assertions and crash reports.
#pragma once

#include "Base/Rtl/Assert.h"

// Adds a titled section to every later crash report.
void EdPrintText (const char * title, const char * text);

// The watchdog's report of every registered thread ("Check Deadlock"), appended
// to the crash log; called with the thread-registry lock held. The process goes on.
void EdReportThreads ();
