// ExeThread: named, registered threads, and the watchdog that reports them.
#pragma once

#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Registered threads
//
// Every long-lived thread starts through ExeThreadCreate, so that the
// watchdog and the shutdown check can name and inspect every one of them.
//============================================================================
#define EXE_THREAD_NAME_CHARS 16   // terminator included

struct ExeThreadRec;

// Called on the new thread with its own record; the result is the thread's exit code.
typedef unsigned (*ExeThreadMainProc)(ExeThreadRec * rec);

// Owned by the registry; valid until the thread's procedure returns.
struct ExeThreadRec {
    TLink             link;
    ExeThreadMainProc proc;
    void *            thread;       // the thread's handle (HANDLE)
    void *            param;        // the creator's parameter
    wchar_t           name[EXE_THREAD_NAME_CHARS];
};

// Starts a registered thread; the record is in the registry before the
// thread runs. Returns the thread's handle, which the caller owns (close it
// or pass it to ExeThreadJoin). Failure to start a thread is fatal.
void *  ExeThreadCreate (ExeThreadMainProc proc, void * param, const wchar_t * name);

// Waits without limit for the thread to end, then closes its handle.
void    ExeThreadJoin (void * thread);

// Walking the registry (thread reports): hold the registry lock around
// ExeThreadForEach, so that no thread registers or ends during the walk.
typedef void (*ExeThreadVisitProc)(void * param, ExeThreadRec * rec);
void    ExeThreadRegistryLock ();
void    ExeThreadRegistryUnlock ();
void    ExeThreadForEach (ExeThreadVisitProc visit, void * param);

//============================================================================
// Watchdog
//============================================================================
enum {
    EXE_WATCHDOG_KEY_CHORD = 1,    // report every thread while the key chord is held
};

// options := (options | setBits) & ~clearBits; the first call with set bits
// starts the watchdog thread.
void    ExeWatchdogSet (unsigned setBits, unsigned clearBits);

// From the executive's exit routine: stops the watchdog (waiting for it up to
// timeoutMs), then waits up to pollLimitMs for the registered threads to end
// and reports the ones that do not.
#define EXE_WATCHDOG_SHUTDOWN_POLL_MS 10000
void    ExeWatchdogStop (unsigned timeoutMs, unsigned pollLimitMs = EXE_WATCHDOG_SHUTDOWN_POLL_MS);

// The report chord (Ctrl+Alt+Shift+W+D), judged from a key-state reader so
// that it can be tried without a keyboard. isKeyDown takes a virtual key code.
typedef bool (*ExeWatchdogKeyProc)(int virtualKey);
bool    ExeWatchdogChordHeld (ExeWatchdogKeyProc isKeyDown);
