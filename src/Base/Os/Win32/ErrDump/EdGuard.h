// EdGuard: the structured exception guard with the caller's filter, for the crash reporter.
#pragma once

#include "Base/Os/Win32/ErrDump/ErrDump.h"

#include <windows.h>

// Runs proc(param); on an exception raised inside it the filter decides as a
// Windows exception filter does: EXCEPTION_EXECUTE_HANDLER unwinds to the
// guard, which returns false; EXCEPTION_CONTINUE_SEARCH passes the exception
// to the next outer guard or handler; EXCEPTION_CONTINUE_EXECUTION resumes
// at the faulting context. True when proc returned normally. Guards nest.
typedef long (*EdGuardFilter)(EXCEPTION_POINTERS * pointers, void * filterParam);
bool EdGuardCall (EdGuardProc proc, void * param, EdGuardFilter filter, void * filterParam);

// The filter of EdGuardCallReported; filterParam is its const EdSection *.
long EdGuardReportFilter (EXCEPTION_POINTERS * pointers, void * filterParam);
