// ErrDump: assertions and crash reports (failed assertions, unhandled exceptions, the watchdog's thread check), and the structured exception guard.
#pragma once

#include "Base/Rtl/Assert.h"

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

//============================================================================
// Reported guards
//
// Code that runs other code under a guard (the event engine runs each turn
// so) hands a fault there to the crash reporter through this filter, with a
// section of its own in the report. The caller needs none of the system's
// exception records: stepping over breakpoints is done here.
//============================================================================
// Writes the section's text; false when there is nothing to add this time.
typedef bool (*EdSectionTextProc)(char * text, unsigned chars);
// The titled section the filter adds; registered once, before the first
// guarded call, by the code that owns the guarded calls. Null text: none.
void EdSetGuardSection (const char * title, EdSectionTextProc text);

// The filter (filterParam unused). A breakpoint left in the code is stepped
// over and execution continues, also when its code bytes cannot be read; a
// breakpoint byte followed by a return or a second breakpoint byte ends a
// function or sits in padding, so it is a real fault. A fault gets the
// section (EdPrintText) when the text procedure gives one, is reported
// (EdReportException) and passed on (continue-search); the unhandled-exception
// filter does not report it again.
long EdGuardReportFilter (_EXCEPTION_POINTERS * pointers, void * filterParam);
