// EventTimer: one-shot timers on an event context's game clock, run each turn after the events.
#include "Engine/Event/EventInt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <new>

// A timer set from a timer procedure with a delay that truncates to 0 ms is
// due at once and runs in the same run. A procedure that re-arms itself that
// way would keep the run from ever ending, so one level of such re-arming
// runs at once and anything set deeper waits for the next turn's run.
// Depth: 0 for timers set outside a run; a timer set while a depth-d timer
// is being called gets d + 1.
#define EVT_TIMER_RUN_DEPTH 1

static EvtTimer * TimerAlloc () {
    return new (MEM_ALLOCZ(sizeof(EvtTimer))) EvtTimer;
}

static void TimerFree (EvtTimer * timer) {
    timer->~EvtTimer();
    MemFree(timer);
}

// seconds x 1,000 in float arithmetic (0.01 s is then exactly 10 ms, where a
// wider product of the float would truncate to 9), truncated toward zero and
// held to what a signed difference of two clock readings can express (NaN
// to 0), so no delay wraps into the past or the far future.
static i32 DelayMs (float seconds) {
    float ms = seconds * 1000.0f;
    if (isnan(ms))
        return 0;
    if (ms >= 2147483647.0f)
        return 0x7FFFFFFF;
    if (ms <= -2147483647.0f)
        return -0x7FFFFFFF;
    return (i32)ms;
}

void EventSetTimer (float seconds, EventHandlerProc handler, u32 param) {
    EventContext * context = EvtContextGetCurrent();
    ASSERT(context);
    ASSERT(handler);

    EvtTimer * timer = TimerAlloc();
    timer->proc      = handler;
    timer->param     = param;
    timer->setTime   = context->gameClock;
    timer->depth     = context->timerCallDepth;
    timer->due.SetPriority((i32)(context->gameClock + (u32)DelayMs(seconds)));
    context->timers.PriQInsert(timer);
}

void EventClearTimer (EventHandlerProc handler, u32 param) {
    EventContext * context = EvtContextGetCurrent();
    ASSERT(context);
    TPriQ<EvtTimer> * timers = &context->timers;
    for (unsigned index = 0; index < timers->Count(); ++index) {
        EvtTimer * timer = timers->At(index);
        if (timer->proc == handler && timer->param == param) {
            TimerFree(timer);   // leaving the heap with its priority record
            return;
        }
    }
}

void EvtTimersRun (EventContext * context, u32 clock) {
    TPriQ<EvtTimer> * timers   = &context->timers;
    TArray<EvtTimer *> later;

    while (EvtTimer * timer = timers->Head()) {
        if ((i32)((u32)timer->due.GetPriority() - clock) > 0)
            break;
        timers->PriQDequeue();
        if (timer->depth > EVT_TIMER_RUN_DEPTH) {
            later.Add(timer);
            continue;
        }

        EventHandlerProc proc  = timer->proc;
        EventTimerData   data  = { timer->param, (float)(clock - timer->setTime) / 1000.0f };
        u32              depth = timer->depth;
        TimerFree(timer);
        ASSERT(proc);

        static const EventInfo s_timerInfo = { 0, EVENT_TIMER, sizeof(EventTimerData), nullptr, nullptr };
        context->timerCallDepth = depth + 1;
        proc(&s_timerInfo, &data);
        context->timerCallDepth = 0;
    }

    // Still due: first in the next run, where they count as set outside it.
    for (unsigned index = 0; index < later.Count(); ++index) {
        later[index]->depth = 0;
        timers->PriQInsert(later[index]);
    }
}

void EvtTimersRelease (EventContext * context) {
    while (EvtTimer * timer = context->timers.PriQDequeue())
        TimerFree(timer);
}
