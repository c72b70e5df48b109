// ErrDump: assertions and crash reports.
#pragma once

#include "Base/Rtl/Assert.h"

// Adds a titled section to every later crash report.
void EdPrintText (const char * title, const char * text);
