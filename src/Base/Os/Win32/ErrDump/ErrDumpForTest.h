// ErrDumpForTest: the ErrDump module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Os/Win32/ErrDump/ErrDump.h"

//============================================================================
// ErrDump.h
//============================================================================
// TEST SEAM ONLY -- never called by the product. The dialog's countdown
// reads this millisecond clock (null: the system's tick count), so that a
// test can run the 60 seconds without waiting for them.
typedef unsigned (*EdClockProc)();
void EdSetCrashClockForTest (EdClockProc clock);

// TEST SEAM ONLY -- never called by the product. The mail connects to this
// port instead of the one its parameters name (0: theirs), so that a mail
// meant for port 25, where no test can listen, still reaches a test server.
void EdSetMailConnectPortForTest (unsigned port);

// TEST SEAM ONLY -- never called by the product, which always writes the
// whole report. A full report (symbols, machine, minidump) takes seconds
// under some systems, so test executables switch to ED_REPORT_STDERR: the
// report's first lines on the standard error, nothing saved, the process
// ending as it would. The crash reporter's own tests switch back.
enum {
    ED_REPORT_FULL,
    ED_REPORT_STDERR,
};
void EdSetReportModeForTest (unsigned mode);

// TEST SEAM ONLY -- never called by the product, whose assertions always end
// the process. A new process per checked precondition is what test suites
// spend their time on under some systems, so test executables switch this
// on: a failed assertion on the thread that switched it on throws
// EdAssertionForTest instead of reporting, and the test catches it. Failures
// on any other thread still end the process: an exception thrown there could
// not reach the test. The text is copied: some are built on the stack.
struct EdAssertionForTest : std::exception {
    char         expression[512];
    const char * file;
    int          line;

    const char * what () const noexcept override { return expression; }
};
void EdSetAssertThrowForTest (bool on);
