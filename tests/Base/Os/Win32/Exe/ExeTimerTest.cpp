// ExeTimerTest: tests of executive timers.
// Re-arming, stopping, the earlier-only flag, the clock wrap, deletion and its waits.
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeForTest.h"
#include "Base/Os/Win32/Exe/ExeThread.h"
#include "Base/Rtl/Log.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <atomic>
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

namespace {

// A timer procedure's record of its calls, and its scripted results.
struct Script {
    std::atomic<int> calls { 0 };
    int              results[8] = { EXE_TIMER_STOP };   // by call; the last one repeats
    int              resultCount = 1;
    HANDLE           called = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    ~Script () { CloseHandle(called); }
    void SetResults (std::initializer_list<int> list) {
        resultCount = 0;
        for (int result : list)
            results[resultCount++] = result;
    }
};

int ScriptProc (void * param) {
    Script * script = (Script *)param;
    int call   = script->calls++;
    int result = script->results[call < script->resultCount ? call : script->resultCount - 1];
    SetEvent(script->called);
    return result;
}

bool WaitUntil (bool (*pred)(void *), void * param, DWORD ms = 5000) {
    for (DWORD start = GetTickCount(); !pred(param);) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(1);
    }
    return true;
}

bool IsQueued (void * timer) {
    u32 due;
    return ExeTimerGetDue((ExeTimer *)timer, &due);
}

// Milliseconds until the timer is due, or a huge value when it is not queued.
i32 DueIn (ExeTimer * timer) {
    u32 due;
    if (!ExeTimerGetDue(timer, &due))
        return 0x7FFFFFFF;
    return (i32)(due - ExeTimeGetMs());
}


// The timer thread stays with the process between tests; the suite ends it,
// so that later tests find no registered thread left behind.
class ExeTimerTest : public ::testing::Test {
protected:
    static void TearDownTestSuite () { ExeTimerShutdown(INFINITE); }
};

}

TEST_F(ExeTimerTest, ReArmsFromTheResultAndStopsOnStop) {
    Script script;
    script.SetResults({ 1, 0, EXE_TIMER_STOP });
    ExeTimer * timer = nullptr;
    ExeTimerCreate(&timer, ScriptProc, 0, &script, nullptr);
    ASSERT_TRUE(timer);

    ASSERT_TRUE(WaitUntil([](void * p) { return ((Script *)p)->calls >= 3; }, &script));
    Sleep(20);
    EXPECT_EQ(script.calls, 3);
    EXPECT_FALSE(IsQueued(timer));
    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
}

TEST_F(ExeTimerTest, CreatedStoppedFiresOnlyOnceSet) {
    Script     script;
    ExeTimer * timer = nullptr;
    ExeTimerCreate(&timer, ScriptProc, EXE_TIMER_STOP, &script, nullptr);
    EXPECT_FALSE(IsQueued(timer));
    Sleep(20);
    EXPECT_EQ(script.calls, 0);

    // Due now: fires at once.
    ExeTimerSet(timer, 0, 0);
    EXPECT_EQ(WaitForSingleObject(script.called, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(script.calls, 1);
    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
}

TEST_F(ExeTimerTest, SetStopTakesTheTimerOutUnlessEarlierOnly) {
    Script     script;
    ExeTimer * timer = nullptr;
    ExeTimerCreate(&timer, ScriptProc, 100000, &script, nullptr);
    ExeTimerSet(timer, EXE_TIMER_STOP, EXE_TIMER_SET_EARLIER);
    EXPECT_TRUE(IsQueued(timer));
    ExeTimerSet(timer, EXE_TIMER_STOP, 0);
    EXPECT_FALSE(IsQueued(timer));
    ExeTimerDelete(timer, 0);
    EXPECT_EQ(script.calls, 0);
}

TEST_F(ExeTimerTest, EarlierOnlyFlagNeverMovesADueTimeLater) {
    Script     script;
    ExeTimer * timer = nullptr;
    ExeTimerCreate(&timer, ScriptProc, 1000, &script, nullptr);
    u32 first;
    ASSERT_TRUE(ExeTimerGetDue(timer, &first));

    ExeTimerSet(timer, 5000, EXE_TIMER_SET_EARLIER);
    u32 kept;
    ASSERT_TRUE(ExeTimerGetDue(timer, &kept));
    EXPECT_EQ(kept, first);

    ExeTimerSet(timer, 500, EXE_TIMER_SET_EARLIER);
    EXPECT_LE(DueIn(timer), 500);
    EXPECT_GT(DueIn(timer), 100);

    // Without the flag the due time moves either way.
    ExeTimerSet(timer, 5000, 0);
    EXPECT_GT(DueIn(timer), 4000);
    EXPECT_LE(DueIn(timer), 5000);

    ExeTimerDelete(timer, 0);
    EXPECT_EQ(script.calls, 0);
}

TEST_F(ExeTimerTest, NegativeDelaysRunAfterTwoMinutesAndAreReportedOncePerTimer) {
    CTestLogCapture log;
    Script   script;
    script.SetResults({ -2 });
    ExeTimer * timer = nullptr;
    ExeTimerCreate(&timer, ScriptProc, 0, &script, nullptr);
    // Queued from the start: wait for the call, then for the re-arm after it.
    ASSERT_TRUE(WaitUntil([](void * p) { return ((Script *)p)->calls >= 1; }, &script));
    ASSERT_TRUE(WaitUntil(IsQueued, timer));
    EXPECT_EQ(script.calls, 1);
    EXPECT_GT(DueIn(timer), EXE_TIMER_NEGATIVE_DELAY_MS - 1000);
    EXPECT_LE(DueIn(timer), EXE_TIMER_NEGATIVE_DELAY_MS);

    // Again from the procedure and from a set: no second message.
    ExeTimerSet(timer, 0, 0);
    ASSERT_TRUE(WaitUntil([](void * p) { return ((Script *)p)->calls >= 2; }, &script));
    ASSERT_TRUE(WaitUntil(IsQueued, timer));
    ExeTimerSet(timer, -5, 0);
    EXPECT_GT(DueIn(timer), EXE_TIMER_NEGATIVE_DELAY_MS - 1000);

    char expected[64];
    _snprintf(expected, sizeof(expected), "ExeTimer: negative sleep from %p", (void *)ScriptProc);
    wchar_t wide[64];
    swprintf(wide, 64, L"%hs", expected);
    EXPECT_EQ(log.Count(wide), 1);

    // Another timer reports its own fault.
    ExeTimer * other = nullptr;
    ExeTimerCreate(&other, ScriptProc, EXE_TIMER_STOP, &script, nullptr);
    ExeTimerSet(other, -3, 0);
    EXPECT_EQ(log.Count(wide), 2);

    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
    ExeTimerDelete(other, EXE_TIMER_DELETE_WAIT);
}

namespace {
struct WrapFiring {
    std::atomic<int> fired { 0 };
    int              order[4] = {};
    HANDLE           done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~WrapFiring () { CloseHandle(done); }
};
WrapFiring * s_wrap;

template <int DELAY>
int WrapProc (void *) {
    int index = s_wrap->fired++;
    s_wrap->order[index] = DELAY;
    if (index == 3)
        SetEvent(s_wrap->done);
    return EXE_TIMER_STOP;
}
}

TEST_F(ExeTimerTest, DueTimesAcrossTheClockWrapFireInDueOrder) {
    WrapFiring wrap;
    s_wrap = &wrap;
    u32 offset = ExeTimeSetNowForTest(0xFFFFFFFFu - 60);

    // Created out of order; two are due before the wrap and two after it.
    ExeTimer * timers[4];
    ExeTimerCreate(&timers[0], WrapProc<100>, 100, nullptr, nullptr);
    ExeTimerCreate(&timers[1], WrapProc<20>, 20, nullptr, nullptr);
    ExeTimerCreate(&timers[2], WrapProc<70>, 70, nullptr, nullptr);
    ExeTimerCreate(&timers[3], WrapProc<40>, 40, nullptr, nullptr);
    u32 before, after;
    EXPECT_TRUE(ExeTimerGetDue(timers[1], &before));
    EXPECT_TRUE(ExeTimerGetDue(timers[0], &after));
    EXPECT_GT(before, 0xFFFF0000u);
    EXPECT_LT(after, 0x100u);

    EXPECT_EQ(WaitForSingleObject(wrap.done, 5000), WAIT_OBJECT_0);
    ExeTimeSetOffsetForTest(offset);
    EXPECT_EQ(wrap.order[0], 20);
    EXPECT_EQ(wrap.order[1], 40);
    EXPECT_EQ(wrap.order[2], 70);
    EXPECT_EQ(wrap.order[3], 100);
    for (ExeTimer * timer : timers)
        ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
    s_wrap = nullptr;
}

TEST_F(ExeTimerTest, ProcedureRunsInItsContext) {
    static PropContext * s_seen;
    s_seen = PROP_CONTEXT_INVALID;
    PropContext * context = PropContextCreate(PROP_FLAG_NO_CREATE);
    Script        script;
    ExeTimer *    timer = nullptr;
    ExeTimerCreate(
        &timer,
        [](void * param) {
            s_seen = PropContextGet();
            return ScriptProc(param);
        },
        0, &script, context);
    EXPECT_EQ(WaitForSingleObject(script.called, 5000), WAIT_OBJECT_0);
    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
    EXPECT_EQ(s_seen, context);
    PropContextDestroy(context);
}

//============================================================================
// Deletion
//============================================================================
namespace {
// Timers that delete timers from their procedures; all share one procedure.
struct Deleter {
    std::atomic<int> calls { 0 };
    ExeTimer *       self   = nullptr;
    ExeTimer *       victim = nullptr;
    unsigned         flags  = 0;
    HANDLE           called = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~Deleter () { CloseHandle(called); }
};

int DeleterProc (void * param) {
    Deleter * deleter = (Deleter *)param;
    ++deleter->calls;
    if (deleter->victim)
        ExeTimerDelete(deleter->victim, deleter->flags);
    if (deleter->self)
        ExeTimerDelete(deleter->self, deleter->flags);
    SetEvent(deleter->called);
    // Would run again at once, were it not deleted.
    return 0;
}
}

TEST_F(ExeTimerTest, ProcedureDeletesItselfAndAnotherTimer) {
    Deleter victimState;
    Deleter killer;
    ExeTimerCreate(&killer.victim, DeleterProc, 50, &victimState, nullptr);
    ExeTimerCreate(&killer.self, DeleterProc, 0, &killer, nullptr);

    EXPECT_EQ(WaitForSingleObject(killer.called, 5000), WAIT_OBJECT_0);
    Sleep(80);
    EXPECT_EQ(killer.calls, 1);
    EXPECT_EQ(victimState.calls, 0);
}

TEST_F(ExeTimerTest, WaitingDeleteOnTheTimerThreadReturns) {
    // Both timers run one procedure: a delete that waited while "this
    // procedure" runs would wait for its own caller and never return.
    Deleter victimState;
    Deleter killer;
    killer.flags = EXE_TIMER_DELETE_WAIT;
    ExeTimerCreate(&killer.victim, DeleterProc, EXE_TIMER_STOP, &victimState, nullptr);
    ExeTimerCreate(&killer.self, DeleterProc, 0, &killer, nullptr);

    EXPECT_EQ(WaitForSingleObject(killer.called, 5000), WAIT_OBJECT_0);
    Sleep(20);
    EXPECT_EQ(killer.calls, 1);
    EXPECT_EQ(victimState.calls, 0);
}

namespace {
// A procedure that holds the timer thread until released.
struct Holder {
    HANDLE            entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE            release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> finished { false };
    ~Holder () {
        CloseHandle(entered);
        CloseHandle(release);
    }
};

int HolderProc (void * param) {
    Holder * holder = (Holder *)param;
    SetEvent(holder->entered);
    WaitForSingleObject(holder->release, 5000);
    Sleep(5);
    holder->finished = true;
    return 0;
}

// Releases a holder after a delay, from a thread of its own.
DWORD WINAPI ReleaseLater (void * param) {
    Sleep(30);
    SetEvent(((Holder *)param)->release);
    return 0;
}
}

TEST_F(ExeTimerTest, WaitingDeleteWaitsForTheRunningProcedure) {
    Holder     holder;
    ExeTimer * timer = nullptr;
    ExeTimerCreate(&timer, HolderProc, 0, &holder, nullptr);
    ASSERT_EQ(WaitForSingleObject(holder.entered, 5000), WAIT_OBJECT_0);

    HANDLE releaser = CreateThread(nullptr, 0, ReleaseLater, &holder, 0, nullptr);
    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
    EXPECT_TRUE(holder.finished);
    WaitForSingleObject(releaser, INFINITE);
    CloseHandle(releaser);
}

TEST_F(ExeTimerTest, WaitingDeleteWaitsOnlyForItsOwnTimer) {
    Holder     running;
    Holder     idle;
    ExeTimer * busy  = nullptr;
    ExeTimer * other = nullptr;
    ExeTimerCreate(&busy, HolderProc, 0, &running, nullptr);
    ExeTimerCreate(&other, HolderProc, EXE_TIMER_STOP, &idle, nullptr);
    ASSERT_EQ(WaitForSingleObject(running.entered, 5000), WAIT_OBJECT_0);

    // Same procedure, other timer: returns while the busy one still runs.
    ExeTimerDelete(other, EXE_TIMER_DELETE_WAIT);
    EXPECT_FALSE(running.finished);

    SetEvent(running.release);
    ExeTimerDelete(busy, EXE_TIMER_DELETE_WAIT);
    EXPECT_TRUE(running.finished);
}

TEST_F(ExeTimerTest, ShutdownEndsTheThreadAndANewTimerStartsIt) {
    ExeTimerShutdown(INFINITE);
    auto registered = [] {
        int count = 0;
        ExeThreadRegistryLock();
        ExeThreadForEach(
            [](void * param, ExeThreadRec * rec) {
                if (!wcscmp(rec->name, L"ExeTimer"))
                    ++*(int *)param;
            },
            &count);
        ExeThreadRegistryUnlock();
        return count;
    };
    EXPECT_EQ(registered(), 0);

    Script     script;
    ExeTimer * timer = nullptr;
    ExeTimerCreate(&timer, ScriptProc, 0, &script, nullptr);
    EXPECT_EQ(registered(), 1);
    EXPECT_EQ(WaitForSingleObject(script.called, 5000), WAIT_OBJECT_0);
    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
}

//============================================================================
// Faults
//============================================================================
namespace {
int DoubleDeleteProc (void * param) {
    ExeTimer * timer = *(ExeTimer **)param;
    ExeTimerDelete(timer, 0);
    ExeTimerDelete(timer, 0);
    return EXE_TIMER_STOP;
}

void DeleteTwice () {
    // On the timer thread, so that the thread cannot free the timer between the two calls.
    static ExeTimer * s_timer;
    ExeTimerCreate(&s_timer, DoubleDeleteProc, 0, &s_timer, nullptr);
    Sleep(10000);
}

void WaitingDeleteOnANoWaitThread () {
    ExeTimer * timer;
    ExeTimerCreate(&timer, ScriptProc, EXE_TIMER_STOP, nullptr, nullptr);
    ExeSetFailWaitCall(true);
    ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
}

u32 IdleProc (u32, unsigned) {
    return EXE_IDLE_INFINITE;
}

void ShutdownWithAnIdleProcedure () {
    ExeIdleProcAdd(IdleProc);
    ExeTimerShutdown(INFINITE);
}

void ShutdownWithAQueuedTimer () {
    ExeTimer * timer;
    ExeTimerCreate(&timer, ScriptProc, 100000, nullptr, nullptr);
    ExeTimerShutdown(INFINITE);
}
}

TEST_F(ExeTimerTest, Faults) {
    EXPECT_ASSERTION_DEATH(DeleteTwice(), "!timer->deleteLink.IsLinked()");
    EXPECT_ASSERTION_DEATH(WaitingDeleteOnANoWaitThread(), "AssertCanWait");
    EXPECT_ASSERTION_DEATH(ShutdownWithAQueuedTimer(), "!s_timerProcs.Root()");
    EXPECT_ASSERTION_DEATH(ShutdownWithAnIdleProcedure(), "!s_idleProcs.Count()");
}
