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

//============================================================================
// Crash dialog and report mail
//
// The dialog explains the failure, takes the player's notes and can mail the
// report to the maker's bug-report mailbox (PRODUCT_ENDPOINT_REPORT_SERVER
// and its companions in Product.h) through a small SMTP client on a thread
// of its own, with a 60-second countdown. It is built in memory and needs
// neither the system's heap nor its UI: the program around it is broken.
//============================================================================
// The program's crash dialog, for EdSetCrashDialog: IDOK or IDCANCEL, 0 when
// the dialog could not be created. The report's last bytes carry the mail's
// parameters once a mail starts.
int EdShowCrashDialog (const char * caption, const char * kind, const char * file, int line, unsigned textSize,
                       char * text);

// The reply address of later reports (the account's e-mail, from log-in),
// cut to 127 characters. Until set, the maker's placeholder sender.
void EdSetReporterEmail (const wchar_t * email);

// Prepares the mail in the last bytes of the report buffer (the report text
// ends before them) and sends it to server ("host" or "host:port"; port 25
// when none is given). notes is UTF-8, empty or null for none; the reporter
// e-mail is named only with includeEmail. Asynchronous: gives the mail
// thread, whose exit code is 0 once the server accepted the mail and 1
// otherwise (the caller closes it); null when no thread could be started.
// Synchronous: sends in place, gives null and the exit code in *exitCode.
void * EdMailStart (const char * caption, const char * server, const char * kind, const char * file, int line,
                    const char * notes, unsigned textSize, char * text, bool synchronous, bool includeEmail,
                    unsigned * exitCode);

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
