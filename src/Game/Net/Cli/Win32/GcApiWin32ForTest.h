// GcApiWin32ForTest: the GcApiWin32 module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"
#include "Game/Net/Cli/Win32/Win32GcWeb.h"

//============================================================================
// Win32GcDllLoader.h
//============================================================================
// TEST SEAMS ONLY: the folder the libraries and the licence texts go to
// (null: the executable's); the answer to whether the user is an
// administrator (-1: ask the system); and a system error with which creating
// a library beside the executable fails (0: none). Wine cannot be made to
// change the first answer, nor to deny a process that runs as the machine's
// owner.
void GcDllSetFolderForTest (const wchar_t * folder);
void GcDllSetAdministratorForTest (int administrator);
void GcDllSetCreateErrorForTest (unsigned code);

//============================================================================
// Win32GcWeb.h
//============================================================================
// Test seam: requests whose records are not freed yet (a request's record is
// freed just after its reply procedure returns).
unsigned GcWebTestLiveRequests ();
