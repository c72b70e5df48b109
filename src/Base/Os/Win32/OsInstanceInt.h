// OsInstanceInt: the window search of the single-instance rule, for the rule itself and its tests.
#pragma once

#include "Base/Os/Win32/OsInstance.h"

#include <windows.h>

// Enumeration procedure of the check; title is the const char * window
// title. Stops (FALSE) at a window of this system with that title.
BOOL CALLBACK OsInstanceWndEnumProc (HWND window, LPARAM title);
