// ExeWatchdog: reports every registered thread on a key chord, and the shutdown deadlock check.
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Rtl/Log.h"

#include <atomic>
#include <process.h>
#include <windows.h>

#define WATCHDOG_PERIOD_MS       5000
#define WATCHDOG_SHUTDOWN_STEP_MS 10

static std::atomic<unsigned> s_options;
static std::atomic<long>     s_started;
static std::atomic<bool>     s_stop;
static HANDLE                s_event;
static HANDLE                s_thread;

bool ExeWatchdogChordHeld (ExeWatchdogKeyProc isKeyDown) {
    // W(atch) and D(ump): letters no game binding asks to be held together
    // with all three modifiers.
    static const int s_chord[] = { VK_CONTROL, VK_MENU, VK_SHIFT, 'W', 'D' };
    for (int key : s_chord) {
        if (!isKeyDown(key))
            return false;
    }
    return true;
}

static bool AsyncKeyDown (int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

static unsigned __stdcall ExeWatchdogThreadProc (void *) {
    for (;;) {
        DWORD wait = WaitForSingleObject(s_event, WATCHDOG_PERIOD_MS);
        if (s_stop)
            return 0;

        // The report suspends the registered threads; holding the registry
        // lock keeps them from registering or ending meanwhile.
        ExeThreadRegistryLock();
        bool chord = (s_options & EXE_WATCHDOG_KEY_CHORD) && ExeWatchdogChordHeld(AsyncKeyDown);
        if (chord || wait == WAIT_OBJECT_0)
            EdReportThreads();
        ExeThreadRegistryUnlock();
    }
}

void ExeWatchdogSet (unsigned setBits, unsigned clearBits) {
    unsigned options = s_options.load();
    while (!s_options.compare_exchange_weak(options, (options | setBits) & ~clearBits))
        ;

    if (!setBits || s_started.exchange(1))
        return;

    s_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!s_event)
        ExeFatal("CreateEvent %#x", (unsigned)GetLastError());

    // Not a registered thread: it must keep running while it reports on them.
    unsigned  threadId;
    uintptr_t thread = _beginthreadex(nullptr, 0, ExeWatchdogThreadProc, nullptr, 0, &threadId);
    if (!thread)
        ExeFatal("_beginthreadex %#x", (unsigned)GetLastError());
    s_thread = (HANDLE)thread;
    SetThreadPriority(s_thread, THREAD_PRIORITY_HIGHEST);
}

static void CountStillRegistered (void * param, ExeThreadRec *) {
    ++*(unsigned *)param;
}

void ExeWatchdogStop (unsigned timeoutMs, unsigned pollLimitMs) {
    if (s_thread) {
        s_stop = true;
        SetEvent(s_event);
        WaitForSingleObject(s_thread, timeoutMs);
        CloseHandle(s_thread);
        s_thread = nullptr;
        s_stop   = false;
        s_started = 0;
    }
    if (s_event) {
        CloseHandle(s_event);
        s_event = nullptr;
    }

    // Registered threads were told to end before this; give them a bounded time.
    for (DWORD start = GetTickCount();;) {
        if (ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING) <= 0)
            break;
        if (GetTickCount() - start >= pollLimitMs)
            break;
        ExeSleep(WATCHDOG_SHUTDOWN_STEP_MS);
    }

    ExeThreadRegistryLock();
    unsigned stillRegistered = 0;
    ExeThreadForEach(CountStillRegistered, &stillRegistered);
    if (stillRegistered) {
        LogPrint(LOG_ERROR, "Deadlock on shutdown");
        EdReportThreads();
    }
    ExeThreadRegistryUnlock();
}
