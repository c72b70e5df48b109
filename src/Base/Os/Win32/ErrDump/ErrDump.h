// ErrDump: assertions and crash reports (failed assertions, unhandled exceptions, the watchdog's thread check), and the structured exception guard.
#pragma once

#include "Base/Rtl/Assert.h"

#include <exception>

struct _CONTEXT;
struct _EXCEPTION_POINTERS;

//============================================================================
// Reports
//
// A report is plain text appended to "Orvane.log" in the data folder
// (OsGetDataDirectory), with the minidump "Crash.dmp" in the dump folder.
//============================================================================
// EdAssertFailed (Assert.h) comes here with its own register context, in
// which the trace of the report starts. Writes the report, shows the crash
// dialog when one is set and ends the process with exit code 1.
[[noreturn]] void EdReportAssertion (const char * expression, const char * file, int line, const _CONTEXT * context);

// The process's unhandled-exception filter, installed before main.
long EdExceptionFilter (_EXCEPTION_POINTERS * pointers);

// Writes the exception report. A breakpoint is stepped over without a report
// and answers continue-execution; everything else answers execute-handler.
long EdReportException (_EXCEPTION_POINTERS * pointers);

// The watchdog's report of every registered thread ("Check Deadlock"), appended
// to the crash log; called with the thread-registry lock held. The process goes on.
void EdReportThreads ();

// Adds a titled section to every later crash report.
void EdPrintText (const char * title, const char * text);

// Texts 0..9 of the crash dialog; other indices are ignored. EdGetText gives
// null for a text never set, so that the dialog uses its own default.
#define ED_DIALOG_TEXTS 10
void         EdSetText (unsigned index, const char * text);
const char * EdGetText (unsigned index);

// The minidump's folder; only the first call counts. A relative folder is
// taken under the program's folder. Until set, the dump goes to the data folder.
void EdSetDumpDirectory (const wchar_t * folder);

// The crash dialog, shown after an assertion or exception report has been
// saved. The report text may be overwritten by the dialog (the mail's
// parameters go into the end of the buffer). Null (the default) shows
// nothing: the report path itself never shows a message box.
typedef int (*EdCrashDialogProc)(const char * caption, const char * kind, const char * file, int line,
                                 unsigned textSize, char * text);
void EdSetCrashDialog (EdCrashDialogProc proc);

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

//============================================================================
// Structured exception guard
//
// Runs proc(param); on an exception raised inside it the filter decides as a
// Windows exception filter does: EXCEPTION_EXECUTE_HANDLER unwinds to the
// guard, which returns false; EXCEPTION_CONTINUE_SEARCH passes the exception
// to the next outer guard or handler; EXCEPTION_CONTINUE_EXECUTION resumes
// at the faulting context. True when proc returned normally. Guards nest.
//============================================================================
typedef void (*EdGuardProc)(void * param);
typedef long (*EdGuardFilter)(_EXCEPTION_POINTERS * pointers, void * filterParam);
bool EdGuardCall (EdGuardProc proc, void * param, EdGuardFilter filter, void * filterParam);
