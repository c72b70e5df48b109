// EventTimerTest: tests of event timers.
// Order on the game clock, what a procedure receives, clearing, delays at and below zero, re-arming, the quit turn.
#include "EventTestDrive.h"
#include "TestUtil.h"

#include <algorithm>
#include <math.h>
#include <string.h>

namespace {

struct Fired {
    u32   param;
    float seconds;
    u32   clock;
};
std::vector<Fired> g_fired;

void TimerRecord (const EventInfo * info, const void * data) {
    EXPECT_EQ(info->mode, 0u);
    EXPECT_EQ(info->id, (u32)EVENT_TIMER);
    EXPECT_EQ(info->bytes, sizeof(EventTimerData));
    EXPECT_EQ(info->stop, nullptr);
    EXPECT_EQ(info->result, nullptr);
    EventTimerData timer;
    memcpy(&timer, data, sizeof(timer));
    g_fired.push_back({ timer.param, timer.seconds, EventContextGetClock(EventContextGetActive()) });
}

std::vector<u32> Params () {
    std::vector<u32> params;
    for (const Fired & fired : g_fired)
        params.push_back(fired.param);
    return params;
}

// Re-arms itself with no delay: the case that used to keep a turn from ending.
unsigned g_rearmCalls;

void TimerRearm (const EventInfo * info, const void * data) {
    ++g_rearmCalls;
    EventSetTimer(0.0f, TimerRearm, 0);
}

// Sets one more timer with no delay, which the same run still calls.
void TimerSetsAnother (const EventInfo * info, const void * data) {
    TimerRecord(info, data);
    EventSetTimer(0.0f, TimerRecord, 99);
}

std::vector<std::string> g_timerOrder;

void OnTimersRanZeroResult (const EventInfo * info, const void * data) {
    g_timerOrder.push_back("timers-ran");
    ASSERT_NE(info->result, nullptr);
    const u8 zero[8] = {};
    EXPECT_EQ(0, memcmp(info->result, zero, sizeof(zero)));
}

void TimerOrder (const EventInfo * info, const void * data) {
    g_timerOrder.push_back("timer");
}

class EventTimerTest : public EventDriveTest {
protected:
    void SetUp () override {
        g_fired.clear();
        g_timerOrder.clear();
        g_rearmCalls = 0;
        drive.Start();
    }

    u32 Clock () { return EventContextGetClock(drive.context); }
};

} // namespace

TEST_F(EventTimerTest, FireInDueOrderOnTheGameClock) {
    u32 setClock = 0;
    drive.InTurn([&] {
        setClock = Clock();
        EventSetTimer(0.05f, TimerRecord, 5);
        EventSetTimer(0.01f, TimerRecord, 1);
        EventSetTimer(0.03f, TimerRecord, 3);
        EventSetTimer(0.03f, TimerRecord, 33);
    }, 0);
    for (int step = 0; step < 6; ++step)
        drive.Turn(10);
    // Equal due times have no defined order between them.
    std::vector<u32> params = Params();
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0], 1u);
    EXPECT_TRUE((params[1] == 3 && params[2] == 33) || (params[1] == 33 && params[2] == 3));
    EXPECT_EQ(params[3], 5u);
    for (const Fired & fired : g_fired) {
        u32 delay = fired.param == 1 ? 10 : fired.param == 5 ? 50 : 30;
        EXPECT_EQ(fired.clock, setClock + delay);
        EXPECT_FLOAT_EQ(fired.seconds, delay / 1000.0f);
    }
}

TEST_F(EventTimerTest, ShortTimerWaitsForTheFirstTurnAtLeastItsDelayLater) {
    drive.InTurn([] { EventSetTimer(0.01f, TimerRecord, 1); }, 0);
    EXPECT_TRUE(g_fired.empty());
    drive.Turn(5);
    EXPECT_TRUE(g_fired.empty());
    drive.Turn(4);
    EXPECT_TRUE(g_fired.empty());
    drive.Turn(7);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_FLOAT_EQ(g_fired[0].seconds, 0.016f);
}

TEST_F(EventTimerTest, ZeroNegativeAndTinyDelaysAreDueAtOnce) {
    drive.InTurn([] {
        EventSetTimer(0.0f, TimerRecord, 1);
        EventSetTimer(-5.0f, TimerRecord, 2);
        EventSetTimer(0.0009f, TimerRecord, 3);
        EventSetTimer(NAN, TimerRecord, 4);
        // Beyond what a clock difference can say: far off, never in the past.
        EventSetTimer(1e12f, TimerRecord, 5);
        EventSetTimer(-1e12f, TimerRecord, 6);
    }, 0);
    // Set at the input poll, run by the same turn's timer step.
    std::vector<u32> params = Params();
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<u32>{ 1, 2, 3, 4, 6 }));
    for (int step = 0; step < 4; ++step)
        drive.Turn(600000);
    EXPECT_EQ(g_fired.size(), 5u);
}

TEST_F(EventTimerTest, ClearRemovesOneMatchingTimerPerCall) {
    drive.InTurn([] {
        EventSetTimer(0.01f, TimerRecord, 7);
        EventSetTimer(0.01f, TimerRecord, 7);
        EventSetTimer(0.01f, TimerRecord, 7);
        EventSetTimer(0.01f, TimerRecord, 8);
        EventClearTimer(TimerRecord, 9);        // wrong parameter: nothing
        EventClearTimer(TimerRearm, 7);         // wrong procedure: nothing
        EventClearTimer(TimerRecord, 7);
        EventClearTimer(TimerRecord, 7);
    }, 0);
    drive.Turn(10);
    std::vector<u32> params = Params();
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<u32>{ 7, 8 }));
}

TEST_F(EventTimerTest, TimersRunAfterTheQueuedEventsAndBeforeTheirEvent) {
    drive.InTurn([] {
        EventSetHandler(EVENT_TIMERS_RAN, OnTimersRanZeroResult, 0);
        EventSetHandler(EVENT_POST, [](const EventInfo *, const void *) { g_timerOrder.push_back("post"); }, 0);
        EventSetTimer(0.0f, TimerOrder, 0);
        EventPost(EventContextGetActive(), 0, 0, nullptr, 0);
    });
    EXPECT_EQ(g_timerOrder, (std::vector<std::string>{ "post", "timer", "timers-ran" }));
}

TEST_F(EventTimerTest, TimerSetWithNoDelayInsideARunRunsInThatRun) {
    drive.InTurn([] { EventSetTimer(0.0f, TimerSetsAnother, 1); });
    EXPECT_EQ(Params(), (std::vector<u32>{ 1, 99 }));
}

// A procedure that re-arms itself below 1 ms must not keep its turn from
// ending: one level of re-arming runs in the run, the rest in later turns.
TEST_F(EventTimerTest, SelfRearmingTimerRunsABoundedNumberOfTimesPerTurn) {
    drive.InTurn([] {
        EventSetTimer(0.0f, TimerRearm, 0);
        EventSetTimer(0.0f, TimerRecord, 1);
        EventSetTimer(0.0f, TimerRecord, 2);
    });
    EXPECT_EQ(g_rearmCalls, 2u);
    EXPECT_EQ(g_fired.size(), 2u);          // the other due timers still ran
    drive.Turn();
    EXPECT_EQ(g_rearmCalls, 4u);
    drive.InTurn([] { EventClearTimer(TimerRearm, 0); });
    EXPECT_EQ(g_rearmCalls, 4u);
    drive.Turn();
    EXPECT_EQ(g_rearmCalls, 4u);
}

TEST_F(EventTimerTest, NoTimerRunsInTheQuitTurnAndPendingOnesAreFreed) {
    drive.InTurn([] {
        EventSetTimer(0.0f, TimerRecord, 1);
        EventSetTimer(0.5f, TimerRecord, 2);
        EventContextPostQuit();
    });
    EXPECT_FALSE(drive.Alive());
    EXPECT_TRUE(g_fired.empty());
}

TEST_F(EventTimerTest, EngineQuitRunsNoTimers) {
    drive.InTurn([] {
        EventSetTimer(0.0f, TimerRecord, 1);
        EventSetTimer(0.001f, TimerRecord, 2);
    }, 0);
    ASSERT_EQ(g_fired.size(), 1u);
    // The quit turn comes at least 1 ms later, when timer 2 is due; it runs no timers.
    drive.Quit();
    EXPECT_EQ(g_fired.size(), 1u);
}

TEST_F(EventTimerTest, Assertions) {
    EXPECT_ASSERTION(EventSetTimer(1.0f, TimerRecord, 0), "context");
    EXPECT_ASSERTION(EventClearTimer(TimerRecord, 0), "context");
    EXPECT_ASSERTION_DEATH(drive.InTurn([] { EventSetTimer(1.0f, nullptr, 0); }), "handler");
}
