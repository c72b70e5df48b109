// ExeTimer: the timer thread, its due-time queue and the deferred freeing of deleted timers.
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Os/Win32/OsLock.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/PriQ.h"

#include <new>
#include <windows.h>

struct ExeTimer {
    CPriority     priority;     // due time on the ms clock
    ExeTimerProc  proc;
    void *        param;
    PropContext * context;
    TLink         deleteLink;
    bool          negativeReported;
};

// offsetof is not portable here: the priority record makes ExeTimer polymorphic.
static u32 DeleteLinkOffset () {
    unsigned char * probe = PriQProbe<ExeTimer>();
    return (u32)((unsigned char *)&reinterpret_cast<ExeTimer *>(probe)->deleteLink - probe);
}

namespace {
struct TimerState {
    OsCritSect      lock;
    TPriQ<ExeTimer> timerProcs;
    TList<ExeTimer> deleteList;
    // The timer whose procedure runs now, and a count of procedure starts, so
    // that a waiting delete can tell "still this run" from a later timer that
    // happens to reuse the freed timer's memory.
    ExeTimer *      runningTimer;
    unsigned        runSerial;
    HANDLE          thread;
    DWORD           threadId;
    HANDLE          wakeEvent;
    bool            running;

    TimerState ()
    :   timerProcs(PriQMemberOffset(&ExeTimer::priority)),
        deleteList(DeleteLinkOffset()),
        runningTimer(nullptr),
        runSerial(0),
        thread(nullptr),
        threadId(0),
        wakeEvent(nullptr),
        running(false)
    {
        OsCritSectInit(&lock);
    }
};
}

// Built on first use and never destroyed: without a shutdown (tests, a crash
// path) the timer thread is still alive while the run-time destroys statics.
static TimerState * State () {
    alignas(TimerState) static u8 s_storage[sizeof(TimerState)];
    static TimerState *           s_state = new (s_storage) TimerState;
    return s_state;
}

namespace {
struct TimerStart {
    TimerStart () { State(); }
};
}
static TimerStart s_timerStart;

// Under the lock. Negative delays other than a stop are a caller's fault; the
// timer still runs, rarely, so the fault shows without flooding the log.
static int FixNegativeDelay (ExeTimer * timer, int ms) {
    if (ms >= 0)
        return ms;
    if (!timer->negativeReported) {
        timer->negativeReported = true;
        LogPrint(LOG_ERROR, "ExeTimer: negative sleep from %p", (void *)timer->proc);
    }
    return EXE_TIMER_NEGATIVE_DELAY_MS;
}

// Under the lock.
static void FreeDeleted (TimerState * state) {
    while (ExeTimer * timer = state->deleteList.Head()) {
        state->deleteList.Unlink(timer);
        if (timer->priority.IsLinked())
            state->timerProcs.PriQRemove(timer);
        delete timer;
    }
}

static unsigned ExeTimerThreadProc (ExeThreadRec *) {
    TimerState * state = State();
    OsCritSectEnter(&state->lock);
    state->threadId = GetCurrentThreadId();

    while (state->running) {
        // Deleted timers go first, so that none of them fires once deleted.
        FreeDeleted(state);

        u32        now   = ExeTimeGetMs();
        ExeTimer * timer = state->timerProcs.Head();
        if (!timer || (i32)((u32)timer->priority.GetPriority() - now) > 0) {
            DWORD  wait      = timer ? (DWORD)((u32)timer->priority.GetPriority() - now) : INFINITE;
            HANDLE wakeEvent = state->wakeEvent;
            OsCritSectLeave(&state->lock);
            WaitForSingleObject(wakeEvent, wait);
            OsCritSectEnter(&state->lock);
            continue;
        }

        state->timerProcs.PriQRemove(timer);
        state->runningTimer = timer;
        ++state->runSerial;
        OsCritSectLeave(&state->lock);

        PropContextSet(timer->context);
        int result = timer->proc(timer->param);
        PropContextSet(nullptr);

        OsCritSectEnter(&state->lock);
        state->runningTimer = nullptr;
        if (result != EXE_TIMER_STOP) {
            u32 due = ExeTimeGetMs() + (u32)FixNegativeDelay(timer, result);
            // The procedure may have set its own timer meanwhile; the earlier
            // of the two due times wins.
            if (!timer->priority.IsLinked()) {
                timer->priority.SetPriority((i32)due);
                state->timerProcs.PriQInsert(timer);
            }
            else if (PriQBefore((i32)due, timer->priority.GetPriority())) {
                timer->priority.SetPriority((i32)due);
            }
        }
    }

    state->threadId = 0;
    OsCritSectLeave(&state->lock);
    return 0;
}

// Under the lock.
static void StartThread (TimerState * state) {
    state->running   = true;
    state->wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!state->wakeEvent)
        ExeFatal("CreateEvent %u", (unsigned)GetLastError());
    state->thread = (HANDLE)ExeThreadCreate(ExeTimerThreadProc, nullptr, L"ExeTimer");
}

void ExeTimerCreate (ExeTimer ** timer, ExeTimerProc proc, int firstDelayMs, void * param, PropContext * context) {
    ExeTimer * created = new ExeTimer;
    created->proc             = proc;
    created->param            = param;
    created->context          = context;
    created->negativeReported = false;

    TimerState * state = State();
    u32 due = ExeTimeGetMs() + (u32)firstDelayMs;
    created->priority.SetPriority((i32)due);

    bool wake = false;
    OsCritSectEnter(&state->lock);
    if (!state->thread)
        StartThread(state);
    *timer = created;
    if (firstDelayMs != EXE_TIMER_STOP) {
        state->timerProcs.PriQInsert(created);
        wake = state->timerProcs.Head() == created;
    }
    OsCritSectLeave(&state->lock);

    if (wake)
        SetEvent(state->wakeEvent);
}

void ExeTimerSet (ExeTimer * timer, int ms, unsigned flags) {
    TimerState * state = State();
    bool wake = false;

    OsCritSectEnter(&state->lock);
    if (ms == EXE_TIMER_STOP) {
        if (!(flags & EXE_TIMER_SET_EARLIER) && timer->priority.IsLinked())
            state->timerProcs.PriQRemove(timer);
        OsCritSectLeave(&state->lock);
        return;
    }

    u32 due = ExeTimeGetMs() + (u32)FixNegativeDelay(timer, ms);
    if (!timer->priority.IsLinked()) {
        timer->priority.SetPriority((i32)due);
        state->timerProcs.PriQInsert(timer);
    }
    else if (!(flags & EXE_TIMER_SET_EARLIER) || !PriQBefore(timer->priority.GetPriority(), (i32)due)) {
        timer->priority.SetPriority((i32)due);
    }
    wake = state->timerProcs.Head() == timer;
    OsCritSectLeave(&state->lock);

    if (wake)
        SetEvent(state->wakeEvent);
}

void ExeTimerDelete (ExeTimer * timer, unsigned flags) {
    TimerState * state = State();

    OsCritSectEnter(&state->lock);
    ASSERT(!timer->deleteLink.IsLinked());
    state->deleteList.LinkTail(timer);
    // A running timer is neither queued nor freed until its procedure returns.
    bool     running = state->runningTimer == timer;
    unsigned serial  = state->runSerial;
    bool     onTimerThread = GetCurrentThreadId() == state->threadId;
    HANDLE   wakeEvent     = state->wakeEvent;
    OsCritSectLeave(&state->lock);
    // Freed promptly rather than at the next due time.
    if (wakeEvent)
        SetEvent(wakeEvent);

    if (!(flags & EXE_TIMER_DELETE_WAIT))
        return;
    ExeAssertCanWait();

    // On the timer thread the running procedure is the caller: nothing else
    // can be running, and waiting for the caller would never end.
    if (onTimerThread)
        return;

    // Once deleted a timer never starts again, so waiting for the one run that
    // may be under way is enough. The serial tells that run from any later
    // one of a new timer that got the freed timer's memory.
    while (running) {
        ExeSleep(1);
        OsCritSectEnter(&state->lock);
        running = state->runningTimer == timer && state->runSerial == serial;
        OsCritSectLeave(&state->lock);
    }
}

void ExeTimerShutdown (unsigned timeoutMs) {
    TimerState * state = State();

    OsCritSectEnter(&state->lock);
    state->running = false;
    HANDLE thread  = state->thread;
    HANDLE event   = state->wakeEvent;
    OsCritSectLeave(&state->lock);

    if (thread) {
        SetEvent(event);
        WaitForSingleObject(thread, timeoutMs);
        CloseHandle(thread);
        CloseHandle(event);
    }

    OsCritSectEnter(&state->lock);
    state->thread    = nullptr;
    state->wakeEvent = nullptr;
    FreeDeleted(state);
    ASSERT_TEXT(!state->timerProcs.Head(), "!s_timerProcs.Root()");
    OsCritSectLeave(&state->lock);
    // The workers are gone by now, so nothing would ever run an idle procedure
    // still registered: its owner never ended.
    ASSERT_TEXT(!ExeIdleProcCount(), "!s_idleProcs.Count()");
}

bool ExeTimerGetDue (ExeTimer * timer, u32 * due) {
    TimerState * state = State();
    COsCritSectLock lock(&state->lock);
    if (!timer->priority.IsLinked())
        return false;
    *due = (u32)timer->priority.GetPriority();
    return true;
}
