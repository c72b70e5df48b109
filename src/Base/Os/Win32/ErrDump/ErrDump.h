// ErrDump: assertions, crash reports and the guard that reports faults of code run under it.
#pragma once

#include "Base/Rtl/Assert.h"

#include <exception>

//============================================================================
// Reports
//
// A report is plain text appended to "Orvane.log" in the data folder
// (OsGetDataDirectory), with the minidump "Crash.dmp" in the dump folder.
//============================================================================
// Failed assertions (EdAssertFailed, Assert.h) and unhandled exceptions are
// reported through the entry points of EdReport.h.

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
// Reported guards
//
// Code that runs other code under a structured exception guard (the event
// engine runs each turn so) has a fault there reported with a section of
// its own; breakpoints left in the code are stepped over.
//============================================================================
typedef void (*EdGuardProc)(void * param);
// Writes the section's text; false when there is nothing to add this time.
typedef bool (*EdSectionTextProc)(char * text, unsigned chars);
struct EdSection {
    const char *      title;
    EdSectionTextProc text;
};

// Runs proc(param); true when it returned normally. A breakpoint inside is
// stepped over and execution goes on, also when its code bytes cannot be
// read; a breakpoint byte followed by a return or a second breakpoint byte
// ends a function or sits in padding, so it is a real fault. A fault gets
// the section (EdPrintText) when the section's text procedure gives one (a
// null section: none), is reported and passed on to the next outer guard or
// the unhandled-exception filter, which does not report it again.
bool EdGuardCallReported (EdGuardProc proc, void * param, const EdSection * section);
