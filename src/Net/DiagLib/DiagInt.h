// DiagInt: what the diagnostic tool's files share: the log text, the tool state and the tests.
#pragma once

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

#include <windows.h>

//============================================================================
// Settings
//============================================================================
// The "T" test connects to every address of a service host on these ports:
// the game's port and the web port.
#define DIAG_PORT_GAME          6112u
#define DIAG_PORT_WEB           80u
// A look-up or a connection test waits this long for its answer before it
// cancels; then it waits in steps of DIAG_WAIT_STEP_MS for the cancel to land.
#define DIAG_WAIT_MS            10000u
#define DIAG_WAIT_STEP_MS       1000u
// The external-address answer is kept up to this size; a service that sends
// more is cut off (its answer is then refused as invalid).
#define DIAG_ANSWER_MAX_BYTES   (64u * 1024u)
// Socket buffers of the "A" connection.
#define DIAG_SOCK_BUFFER_BYTES  65535u
// Addresses kept of one host's look-up.
#define DIAG_MAX_ADDRS          16u
// The log text: reserved at the start, then grown in these steps. Tools and
// the DirectX report are outside data: what a text would take beyond its
// limit is dropped (a report is some hundred KiB, the whole log a few).
#define DIAG_LOG_RESERVE_BYTES  (64u * 1024u)
#define DIAG_LOG_GROW_BYTES     256u
#define DIAG_LOG_MAX_BYTES      (16u * 1024u * 1024u)
#define DIAG_LOG_SPARE_BYTES    (256u * 1024u)      // the tool's own lines beyond that
// A reader thread reads a child's pipe in blocks of this size.
#define DIAG_READ_BLOCK_BYTES   8192u

// Window messages from the "Diag" thread to the dialog.
#define DIAG_MSG_CANCELLED      (WM_APP)        // the tests stopped after a cancel
#define DIAG_MSG_TEST           (WM_APP + 1)    // wParam test, lParam 1 done / 0 started
#define DIAG_MSG_STATE          (WM_APP + 2)    // wParam the dialog's new state
// The dialog's states: running, cancelling, finished (results to view).
enum {
    DIAG_STATE_RUNNING    = 0,
    DIAG_STATE_CANCELLING = 1,
    DIAG_STATE_FINISHED   = 2,
};

enum {
    DIAG_TESTS = 6,
};

//============================================================================
// A text that several threads append to
//============================================================================
struct DiagText {
    CRITICAL_SECTION lock;
    TArray<char>     text;
    bool             full;      // the limit was reached (said once in the program's log)
};
void DiagTextInit (DiagText * out);
void DiagTextDestroy (DiagText * out);
void DiagTextAppend (DiagText * out, const char * data, unsigned bytes);
void DiagTextPrintf (DiagText * out, const char * format, ...);
// The log as saved: no NUL, no carriage return of its own, and each line
// feed written as carriage return and line feed.
void DiagTextToFileForm (const char * data, unsigned bytes, TArray<char> * saved);

//============================================================================
// Tool state
//============================================================================
// True once the player cancelled (or the dialog went away).
bool   DiagCancelled ();
// The manual-reset event set with the cancel flag.
HANDLE DiagCancelEvent ();
// The auto-reset event a look-up or a socket test signals when it is done.
HANDLE DiagDoneEvent ();
// The test's title as the dialog and the log show it.
const char * DiagGetTestTitle (unsigned test);

// Starts the "Diag" thread (the window, if any, hears of the progress);
// creating its events is fatal when the system refuses.
void   DiagTestsStart (HWND window, const wchar_t * logPath);
// Sets the cancel flag and the cancel event.
void   DiagTestsCancel ();
// Creates the tool's events and clears the cancel flag (fatal when the
// system refuses), and closes them again; DiagTestsStart and
// DiagTestsStop do both around the thread.
void   DiagStateOpen ();
void   DiagStateClose ();
// Cancels, waits for the thread without limit and closes the events.
void   DiagTestsStop ();

//============================================================================
// The tests' parts
//============================================================================
// Looks the host up ("name" or "name:port"); returns the addresses kept (0
// when the name did not resolve or the wait was cancelled).
unsigned DiagResolve (const char * host, unsigned defaultPort, ExeAddr (&addrs)[DIAG_MAX_ADDRS]);
// The "A" and "T" tests of one host; their lines go to the log.
void     DiagTestAddress (DiagText * log, const char * host);
void     DiagTestConnect (DiagText * log, const char * host);
// The "R" test: a route command (a tool name and its arguments) per address.
void     DiagTestRoute (DiagText * log, const char * host, const wchar_t * routeTool, const wchar_t * routeArgs);
// The "P" test: the DirectX report read from a temporary file.
void     DiagTestDxReport (DiagText * log);

// Runs a system tool (its name, without folder or extension, and its
// arguments) as a child process and appends all it writes to the output.
// Returns when it ends, or, with a cancel event, when that is set (the child
// is then terminated).
void     DiagExec (const wchar_t * tool, const wchar_t * args, DiagText * output, HANDLE cancelEvent);
// The command line DiagExec starts: the tool's full path in the system
// folder, quoted, then the arguments.
void     DiagMakeCommand (const wchar_t * tool, const wchar_t * args, wchar_t * command, unsigned chars);

// The version class that picks the route command: 0 Windows 9x; NT 1 below
// 5.0, 2 for 5.0, 3 for 5.x (x > 0), 6 and later and any other platform.
unsigned DiagVersionClass (unsigned platformId, unsigned major, unsigned minor);
