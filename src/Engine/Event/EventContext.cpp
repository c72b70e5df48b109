// EventContext: event contexts, their turns and the scheduler that paces them on the workers.
//
// Design notes of the scheduler (tests cite them by number):
//  1. One event lock guards the heap, the serial order, the quitting flag, the
//     context count, the due times, the main context and the destroy callback.
//     Turns, handlers, slot procedures and the destroy callback run outside it.
//  2. Lock order: the event lock may take the executive's idle-procedure lock
//     (adding or removing the scheduler), never the reverse; the executive
//     calls the scheduler without its own lock held.
//  3. A context is out of the heap while its turn runs, so no two workers run
//     it at once; the interactive context is bound to the first worker that
//     runs it and runs only there, so what its turns touch sees one thread.
//  4. A context rescheduled during a scheduler call gets a newer serial than
//     the call's own and is not run again before that call returns.
//  5. Pacing: the period is 1,000,000 / frame rate microseconds (0: unpaced);
//     a paced turn starts no earlier than one period after the last one's
//     start, and an overrun turn is followed at once, with no catch-up turns.
//  6. Waiting: the bound worker never reports a wait to the executive. Further
//     than 250 microseconds from its frame it sleeps until just before that
//     window (an idle loop costs almost nothing), waking early by the moving
//     average of how late its recent sleeps woke, and sleeps a millisecond at a
//     time inside that margin; within 250 us it spins on the performance counter, so
//     the frame starts within microseconds of its time. A call that ran a turn
//     does not sleep, and frames shorter than 4 ms are only yielded between.
//  7. Workers not bound to the interactive context report at most 16 ms of
//     wait, and 1 ms while the interactive context, bound elsewhere, is first.
//  8. The frame rate is set from outside (the UI's frame-rate rule); the engine
//     only computes the cap its inputs allow and paces to what it is given.
#include "Engine/Event/EventInt.h"
#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/EventForTest.h"

#include <atomic>
#include <new>

// A stalled machine delivers at most a ten-minute step.
#define EVT_MAX_ELAPSED_MS      600000u
// Closer than this to its frame the bound worker spins instead of yielding.
#define EVT_SPIN_US             250u
// Further than this from the spin the bound worker sleeps; the margin covers
// a sleep's late wake-up, and grows to what a busy machine shows.
#define EVT_WAKE_MARGIN_US      50u
#define EVT_WAKE_MARGIN_MAX_US  2000u
// Shorter frames than this (above 250 frames per second) are drawn back to
// back: a late wake would cost a noticeable share of the frame, so the bound
// worker keeps yielding there.
#define EVT_SLEEP_MIN_PERIOD_US 4000u
// Longest wait a worker not bound to the interactive context reports.
#define EVT_MAX_WAIT_MS         16u

#define EVT_MIN_FRAME_RATE      15u
#define EVT_MAX_FRAME_RATE      400u
#define EVT_DEFAULT_REFRESH     60u

//============================================================================
// Engine state. The event lock guards the heap, the serial order, the
// quitting flag, the context count and the due times; turns run outside it.
//============================================================================
namespace {
struct EventLock {
    EventLock () { OsCritSectInit(&cs); }
    ~EventLock () { OsCritSectDelete(&cs); }
    OsCritSect cs;
};
}

static EventLock                        s_eventLock;
static TPriQ<EventContext>              s_heap(PriQMemberOffset(&EventContext::sched));
static std::atomic<u32>                 s_serial;
static std::atomic<bool>                s_quitting;
static unsigned                         s_contextCount;
static EventContext *                   s_mainContext;
static EventDestroyProc                 s_destroyCallback;
static std::atomic<unsigned>            s_frameRate;
static std::atomic<u64>                 s_framePeriodUs;
static std::atomic<EventInputPollProc>  s_pollProc;
// How late the bound worker's recent sleeps woke (us): rises at once, decays slowly.
static std::atomic<u32>                 s_wakeLateUs;

static void MakeAllDueLocked (u32 timeMs);

static u32 NextSerial () {
    return s_serial.fetch_add(1) + 1;
}

static u32 DueOf (const EventContext * context) {
    return (u32)context->sched.GetPriority();
}

static void SetDue (EventContext * context, u32 due) {
    context->sched.SetPriority((i32)due);
}

static bool Before (u32 a, u32 b) {
    return (i32)(a - b) < 0;
}

// The heap orders by due time only; among the contexts due at the same time
// as the root the oldest serial comes first. Those contexts form a subtree
// around the root (a heap's parent is never due later than its child), so
// only that subtree is searched.
static EventContext * HeapFirst () {
    unsigned count = s_heap.Count();
    if (!count)
        return nullptr;
    EventContext * first = s_heap.At(0);
    u32            due   = DueOf(first);

    unsigned stack[64];
    unsigned depth = 0;
    stack[depth++] = 0;
    while (depth) {
        unsigned index = stack[--depth];
        EventContext * context = s_heap.At(index);
        if (DueOf(context) != due)
            continue;
        if (Before(context->serial, first->serial))
            first = context;
        for (unsigned child = 2 * index + 1; child <= 2 * index + 2 && child < count; ++child) {
            ASSERT(depth < arrsize(stack));
            stack[depth++] = child;
        }
    }
    return first;
}

static void HeapInsert (EventContext * context) {
    s_heap.PriQInsert(context);
}

static u64 MicrosecondsSince (u64 counter) {
    return OsTimeTicksToUs(OsTimeGetPerformanceCounter() - counter);
}

EventContext * EvtContextGetCurrent () {
    if (!PropContextGet())
        return nullptr;
    return (EventContext *)PropGet(PROP_SLOT_EVENT);
}

void EventSetInputPoll (EventInputPollProc proc) {
    s_pollProc.store(proc);
}

//============================================================================
// Creation and destruction
//============================================================================
void * EventPropCreate () {
    {
        COsCritSectLock lock(&s_eventLock.cs);
        if (!s_contextCount++) {
            EventContextMarkCreated();
            ExeIdleProcAdd(EventSchedulerIdleProc);
        }
    }

    EventContext * context = new (MEM_ALLOCZ(sizeof(EventContext))) EventContext;
    // Slot procedures run with the new property context current.
    context->prop       = PropContextGet();
    context->frameStart = OsTimeGetPerformanceCounter();
    EvtQueueInit(&context->queue);
    return context;
}

void EventPropDestroy (void * object) {
    EventContext * context = (EventContext *)object;

    if (context->flags & EVENT_FLAG_INTERACTIVE) {
        EventDestroyProc callback;
        {
            COsCritSectLock lock(&s_eventLock.cs);
            callback          = s_destroyCallback;
            s_destroyCallback = nullptr;
        }
        if (callback)
            callback();

        COsCritSectLock lock(&s_eventLock.cs);
        if (!s_quitting.load()) {
            s_quitting.store(true);
            MakeAllDueLocked(context->lastTurnMs);
        }
    }

    EvtTimersRelease(context);
    EvtQueueRelease(&context->queue);
    EvtHandlersRelease(context);
    {
        COsCritSectLock lock(&s_eventLock.cs);
        if (context->sched.IsLinked())
            s_heap.PriQRemove(context);
        if (s_mainContext == context)
            s_mainContext = nullptr;
    }
    context->~EventContext();
    MemFree(context);

    COsCritSectLock lock(&s_eventLock.cs);
    ASSERT(s_contextCount);
    if (!--s_contextCount) {
        ExeIdleProcRemove(EventSchedulerIdleProc);
        EventContextMarkDestroyed();
        // The engine is back where it started: a later context (tests run
        // several lives in one process) is not born quitting.
        s_quitting.store(false);
        ExeQuit();
    }
}

namespace {
struct EventRegister {
    EventRegister () {
        PropRegisterCreateProc(PROP_SLOT_EVENT, EventPropCreate);
        PropRegisterDestroyProc(PROP_SLOT_EVENT, EventPropDestroy);
    }
};
}
static EventRegister s_eventRegister;

static EventContext * EventContextCreate (EventHandlerProc createHandler, unsigned bytes, const void * data) {
    PropContext * remembered = PropContextGet();
    PropContext * property   = PropContextCreate(PROP_FLAG_INTERACTIVE);
    ASSERT(property);
    EventContext * context = (EventContext *)property->slots[PROP_SLOT_EVENT];
    ASSERT(context);

    // The start handler and the start event go onto the new context.
    PropContextSet(property);
    context->flags      = EVENT_FLAG_INTERACTIVE;
    context->lastTurnMs = context->createMs = TimeGetSystemMs();
    context->mapId      = 0;
    context->queue.live = true;
    context->serial     = NextSerial();
    SetDue(context, context->createMs);

    EventSetHandler(EVENT_START, createHandler, 0);
    EventStartHeader header = { ExeTimeGetFileTime(), context->createMs, bytes };
    EventQueueAppend(context, EVENT_START, &header, sizeof(header), data, bytes);

    PropContextSet(remembered);
    return context;
}

static unsigned s_mainWorkerForTest;

void EventBindMainForTest (unsigned workerNumber) {
    s_mainWorkerForTest = workerNumber;
}

void EventStartMain (EventHandlerProc createHandler, unsigned bytes, const void * data) {
    ASSERT(!PropContextGet());
    ASSERT(createHandler);
    EventContext * context = EventContextCreate(createHandler, bytes, data);
    ASSERT(context);

    COsCritSectLock lock(&s_eventLock.cs);
    context->boundWorker = s_mainWorkerForTest;
    s_mainContext        = context;
    if (!s_quitting.load())
        HeapInsert(context);
}

//============================================================================
// Queries and settings
//============================================================================
EventContext * EventContextGetActive () {
    ASSERT(PropContextGet());
    return (EventContext *)PropGet(PROP_SLOT_EVENT);
}

EventContext * EventContextGetMain () {
    COsCritSectLock lock(&s_eventLock.cs);
    return s_mainContext;
}

u32 EventContextGetFlags (const EventContext * context) {
    ASSERT(context);
    return context->flags;
}

u32 EventContextGetClock (const EventContext * context) {
    ASSERT(context);
    return context->gameClock;
}

bool EventIsPlayback () {
    EventContext * context = EvtContextGetCurrent();
    ASSERT(context);
    return false;
}

void EventContextSetWord (u32 mapId) {
    EventContext * context = EvtContextGetCurrent();
    ASSERT(context);
    context->mapId = mapId;
}

void EventSetFrameRate (unsigned framesPerSecond) {
    s_frameRate.store(framesPerSecond);
    s_framePeriodUs.store(framesPerSecond ? 1000000ull / framesPerSecond : 0);
}

unsigned EventGetFrameRate () {
    return s_frameRate.load();
}

unsigned EventCalcFrameRate (const EventFrameLimit * limit) {
    ASSERT(limit);
    unsigned cap     = limit->cap ? limit->cap : EVT_MAX_FRAME_RATE;
    unsigned refresh = limit->hasDevice && limit->refreshRate ? limit->refreshRate : EVT_DEFAULT_REFRESH;
    unsigned prefCap = 0;
    switch (limit->fpsLimit) {
        case 1: prefCap = 30;      break;
        case 2: prefCap = 60;      break;
        case 3: prefCap = refresh; break;
    }
    if (prefCap && prefCap < cap)
        cap = prefCap;
    if (!cap || cap > EVT_MAX_FRAME_RATE)
        cap = EVT_MAX_FRAME_RATE;
    else if (cap < EVT_MIN_FRAME_RATE)
        cap = EVT_MIN_FRAME_RATE;
    if (limit->hasDevice && cap >= refresh && limit->unpacedAtRefresh)
        cap = 0;
    return cap;
}

void EventSetDestroyCallback (EventDestroyProc proc) {
    COsCritSectLock lock(&s_eventLock.cs);
    s_destroyCallback = proc;
}

//============================================================================
// Quitting
//============================================================================
// Under the event lock.
static void MakeAllDueLocked (u32 timeMs) {
    // Taken out and put back: re-sifting in place would move contexts
    // across the positions still to be visited.
    unsigned count = s_heap.Count();
    if (!count)
        return;
    EventContext ** contexts = (EventContext **)MEM_ALLOC(count * sizeof(EventContext *));
    for (unsigned index = 0; index < count; ++index)
        contexts[index] = s_heap.PriQDequeue();
    for (unsigned index = 0; index < count; ++index) {
        SetDue(contexts[index], timeMs);
        HeapInsert(contexts[index]);
    }
    MemFree(contexts);
}

void EventMakeAllDue (u32 timeMs) {
    COsCritSectLock lock(&s_eventLock.cs);
    MakeAllDueLocked(timeMs);
}

void EventQuit () {
    if (PropContextGet()) {
        EventContext * context = (EventContext *)PropGet(PROP_SLOT_EVENT);
        ASSERT(context);
    }

    COsCritSectLock lock(&s_eventLock.cs);
    s_quitting.store(true);
    if (s_contextCount)
        MakeAllDueLocked(TimeGetSystemMs());
    else
        ExeQuit();
}

void EventContextPostQuit () {
    EventContext * context = EvtContextGetCurrent();
    ASSERT(context);
    EventQueueAppend(context, EVENT_QUIT, nullptr, 0);

    COsCritSectLock lock(&s_eventLock.cs);
    SetDue(context, context->lastTurnMs);
}

//============================================================================
// One turn
//============================================================================
static bool EventContextRunTurn (EventContext * context, u32 now) {
    i32 delta   = (i32)(now - context->lastTurnMs);
    u32 elapsed = delta < 1 ? 0 : (u32)delta >= EVT_MAX_ELAPSED_MS ? EVT_MAX_ELAPSED_MS : (u32)delta;
    context->lastTurnMs = now;

    PropContextSet(context->prop);

    if (context->flags & EVENT_FLAG_INTERACTIVE) {
        if (EventInputPollProc poll = s_pollProc.load())
            poll(context);
    }

    if (s_quitting.load()) {
        EventDispatchOne(context, EVENT_QUIT, 0, nullptr);
    }
    else if (!(context->flags & EVENT_FLAG_STARTED)) {
        // The start event is the first queued record.
        EventDrainQueue(context);
    }
    else {
        EventDispatchOne(context, EVENT_UPDATE, sizeof(elapsed), &elapsed);
        EventDrainQueue(context);
        // EVENT_TIMERS_RAN runs the due timers before its handlers.
        if (!(context->flags & EVENT_FLAG_QUIT))
            EventDispatchOne(context, EVENT_TIMERS_RAN, sizeof(elapsed), &elapsed);
    }

    if (context->flags & EVENT_FLAG_QUIT) {
        PropContextDestroy(context->prop);
        return false;
    }
    return true;
}

namespace {
struct TurnCall {
    EventContext * context;
    u32            now;
    bool           alive;
};
}

static void TurnProc (void * param) {
    TurnCall * call = (TurnCall *)param;
    call->alive     = EventContextRunTurn(call->context, call->now);
}

// A fault inside a turn goes to the crash reporter with this section;
// breakpoints are stepped over there.
static const EdSection s_turnSection = { "Game Context", EventGetCrashText };

//============================================================================
// Scheduler
//============================================================================
u32 EventSchedulerIdleProc (u32 now, unsigned workerNumber) {
    ASSERT_TEXT(workerNumber, "threadId");
    u32  mySerial    = NextSerial();
    u32  result      = EXE_IDLE_INFINITE;
    bool interactive = false;
    bool haveNext    = false;
    u32  nextDue     = 0;
    // How long the bound worker may sleep before the frame's spin begins.
    u64  sleepUs     = 0;
    bool ranTurn     = false;

    OsCritSectEnter(&s_eventLock.cs);
    for (;;) {
        EventContext * top = HeapFirst();
        if (!top)
            break;

        u32 turnTime;
        if (top->flags & EVENT_FLAG_INTERACTIVE) {
            // The frame system, the graphics layer and the game see one thread.
            if (top->boundWorker && top->boundWorker != workerNumber) {
                result = 1;
                break;
            }
            top->boundWorker = workerNumber;
            interactive      = true;
            result           = 0;
            turnTime         = now;
        }
        else {
            turnTime = TimeGetSystemMs();
        }

        u64  periodUs = s_framePeriodUs.load();
        u32  due      = DueOf(top);
        bool isTopInteractive = (top->flags & EVENT_FLAG_INTERACTIVE) != 0;
        // A context rescheduled during this call is not run again before the worker returns.
        if (!Before(top->serial, mySerial) || Before(turnTime, due)) {
            if (Before(turnTime, due)) {
                result = (isTopInteractive && !periodUs) ? 0 : due - turnTime;
                if (isTopInteractive && periodUs) {
                    u64 elapsedUs = MicrosecondsSince(top->frameStart);
                    if (elapsedUs + EVT_SPIN_US < periodUs)
                        sleepUs = periodUs - elapsedUs - EVT_SPIN_US;
                }
            }
            else {
                result = 0;
            }
            break;
        }

        if (isTopInteractive && periodUs) {
            u64 elapsedUs = MicrosecondsSince(top->frameStart);
            if (elapsedUs + EVT_SPIN_US < periodUs) {
                result  = 1;
                sleepUs = periodUs - elapsedUs - EVT_SPIN_US;
                break;
            }
            while (MicrosecondsSince(top->frameStart) < periodUs)
                __builtin_ia32_pause();
            top->frameStart = OsTimeGetPerformanceCounter();
        }

        s_heap.PriQRemove(top);
        ranTurn = true;
        OsCritSectLeave(&s_eventLock.cs);
        TurnCall call = { top, turnTime, true };
        EdGuardCallReported(TurnProc, &call, &s_turnSection);
        OsCritSectEnter(&s_eventLock.cs);

        if (call.alive) {
            top->serial = NextSerial();
            u32 nextTurn = top->lastTurnMs;
            if (isTopInteractive && periodUs) {
                u64 elapsedUs = MicrosecondsSince(top->frameStart);
                if (elapsedUs < periodUs)
                    nextTurn += (u32)((periodUs - elapsedUs) / 1000);
            }
            SetDue(top, nextTurn);
            HeapInsert(top);
        }

        if (!interactive) {
            if (EventContext * first = HeapFirst()) {
                haveNext = true;
                nextDue  = DueOf(first);
            }
        }
    }
    OsCritSectLeave(&s_eventLock.cs);
    PropContextSet(nullptr);

    // The bound worker waits in place and keeps coming back, so the frame
    // starts within microseconds of its time (note 6 above).
    // A call that ran a turn only yields, so that the worker is back with the
    // executive right after each frame.
    if (interactive && result) {
        u32  lateUs = s_wakeLateUs.load();
        u32  margin = lateUs > EVT_WAKE_MARGIN_US ? lateUs : EVT_WAKE_MARGIN_US;
        bool sleeps = !ranTurn && s_framePeriodUs.load() >= EVT_SLEEP_MIN_PERIOD_US;
        if (sleeps && sleepUs > margin) {
            ExeAssertCanWait();
            u32 request = (u32)(sleepUs - margin);
            u64 start   = OsTimeGetPerformanceCounter();
            OsTimeSleepUs(request);
            u64 slept   = MicrosecondsSince(start);
            u32 late    = slept > request ? (u32)(slept - request) : 0;
            if (late > EVT_WAKE_MARGIN_MAX_US)
                late = EVT_WAKE_MARGIN_MAX_US;
            // A moving average: one late wake on a busy machine must not
            // turn the following frames into yield loops.
            s_wakeLateUs.store(lateUs - lateUs / 8 + late / 8);
        }
        else if (sleeps && sleepUs > 1000) {
            // Inside the margin but a millisecond or more from the spin.
            ExeSleep(1);
        }
        else {
            ExeSleep(result == 1 ? 0 : 1);
        }
        result = 0;
    }

    if (haveNext) {
        i32 untilNext = (i32)(nextDue - now);
        if (untilNext > 0) {
            if ((u32)untilNext < result)
                result = (u32)untilNext;
            if (result > EVT_MAX_WAIT_MS)
                result = EVT_MAX_WAIT_MS;
        }
        else {
            result = 0;
        }
    }

    ASSERT_TEXT(!interactive || !result, "!isInteractive || !sleep");
    return result;
}

//============================================================================
// Crash information
//============================================================================
bool EventGetCrashText (char * text, unsigned chars) {
    ASSERT(text && chars);
    text[0] = 0;
    EventContext * context = EvtContextGetCurrent();
    if (!context || !(context->flags & EVENT_FLAG_INTERACTIVE))
        return false;

    u32 elapsed = context->lastTurnMs - context->createMs;
    u32 hours   = elapsed / 3600000;
    u32 minutes = elapsed / 60000 % 60;
    u32 seconds = elapsed / 1000 % 60;
    StrPrintfA(text, chars, "MapId: %u\r\nFlags: 0x%x\r\nElapsedTime: %02u:%02u:%02u\r\n", context->mapId,
               context->flags, hours, minutes, seconds);
    return true;
}
