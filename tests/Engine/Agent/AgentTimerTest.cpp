// AgentTimerTest: the worlds' clocks and timer heaps: firing order, the advance's bounds, rescheduling, time resets and the components' own timers.
#include "AgentFixture.h"

#include <random>
#include <utility>

namespace {

// A component's timer: records each firing, then reschedules itself at the
// same time while it has repeats left, else leaves its queue.
struct TestTimer {
    AgTimer                                    timer;
    unsigned                                   name;
    unsigned                                   repeats;
    std::vector<std::pair<unsigned, u32>> *    fired;
};

void OnTestTimer (AgTimer * timer) {
    TestTimer * owner = (TestTimer *)timer;
    owner->fired->push_back({ owner->name, timer->queue->m_time });
    if (owner->repeats) {
        --owner->repeats;
        AgTimerQueueSchedule(timer->queue, timer, timer->queue->m_time);
    }
    else
        AgTimerQueueRemove(timer->queue, timer->heapIndex);
}

struct Entry {
    u32      due;
    u32      key;
    unsigned repeats;
};

struct AdvanceCase {
    const char *                          name;
    u32                                   start;
    std::vector<Entry>                    entries;
    u32                                   advance;
    std::vector<std::pair<unsigned, u32>> fired;     // {entry index, clock}
    int                                   result;
    u32                                   clock;
};

} // namespace

TEST_F(AgentFixture, TimerAdvanceCases) {
    const AdvanceCase cases[] = {
        { "empty queue", 0, {}, 500, {}, -1, 500 },
        { "equal due times by order key", 0, { { 100, 9, 0 }, { 100, 3, 0 }, { 100, 5, 0 } }, 100,
          { { 1, 100 }, { 2, 100 }, { 0, 100 } }, -1, 100 },
        { "due at the advance's end", 0, { { 500, 1, 0 }, { 501, 2, 0 } }, 500, { { 0, 500 } }, 1, 500 },
        { "rescheduled at now fires before the clock moves", 0, { { 200, 1, 2 }, { 300, 2, 0 } }, 1000,
          { { 0, 200 }, { 0, 200 }, { 0, 200 }, { 1, 300 } }, -1, 1000 },
        { "remaining time to the next entry", 0, { { 1000, 1, 0 }, { 100, 2, 0 } }, 300, { { 1, 100 } }, 700, 300 },
        { "across the clock's wrap", 0xFFFFFF00u, { { 0x10, 1, 0 }, { 0xFFFFFFF0u, 2, 0 } }, 0x200,
          { { 1, 0xFFFFFFF0u }, { 0, 0x10 } }, -1, 0x100 },
        { "zero advance fires what is due now", 50, { { 50, 4, 0 }, { 51, 3, 0 } }, 0, { { 0, 50 } }, 1, 50 },
    };
    for (const AdvanceCase & c : cases) {
        SCOPED_TRACE(c.name);
        AgTimerQueue queue;
        AgTimerQueueInit(&queue);
        AgTimerSetTime(&queue, c.start);
        std::vector<std::pair<unsigned, u32>> fired;
        std::vector<TestTimer>                timers(c.entries.size());
        for (unsigned i = 0; i < c.entries.size(); ++i) {
            timers[i]               = TestTimer{ {}, i, c.entries[i].repeats, &fired };
            timers[i].timer.orderKey = c.entries[i].key;
            timers[i].timer.onTimer  = OnTestTimer;
            AgTimerQueueSchedule(&queue, &timers[i].timer, c.entries[i].due);
        }
        EXPECT_EQ(AgTimerAdvance(&queue, c.advance), c.result);
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(queue.m_time, c.clock);
        EXPECT_FALSE(queue.m_advancing);
        AgTimerQueueFree(&queue);
    }
}

TEST_F(AgentFixture, TimeResetMovesEveryEntry) {
    std::vector<std::pair<unsigned, u32>> fired;
    TestTimer                             timer = { {}, 0, 0, &fired };
    timer.timer.onTimer                         = OnTestTimer;
    AdvanceSync(400);
    AgTimerSchedule(&timer.timer, 450);
    AgTimerSetTime(Queue(WORLD_SYNC), 1000);
    EXPECT_EQ(timer.timer.due, 1050u);
    EXPECT_EQ(AgentGetTime(), 1000u);
    EXPECT_EQ(AdvanceSync(49), 1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(AdvanceSync(1), -1);
    EXPECT_EQ(fired, (std::vector<std::pair<unsigned, u32>>{ { 0, 1050 } }));
}

TEST_F(AgentFixture, ComponentTimersLiveInTheSynchronisedWorld) {
    std::vector<std::pair<unsigned, u32>> fired;
    TestTimer                             a = { {}, 0, 0, &fired };
    TestTimer                             b = { {}, 1, 0, &fired };
    a.timer.onTimer = b.timer.onTimer = OnTestTimer;
    AgTimerSchedule(&a.timer, AgentGetTime() + 100);
    AgTimerSchedule(&b.timer, AgentGetTime() + 50);
    // Rescheduling a linked entry moves it.
    AgTimerSchedule(&b.timer, AgentGetTime() + 150);
    EXPECT_EQ(Queue(WORLD_SYNC)->heap.Count(), 2u);
    AgentUpdate(1000);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(AdvanceSync(100), 50);
    AgTimerDestroy(&b.timer);
    EXPECT_FALSE(AgTimerIsLinked(&b.timer));
    EXPECT_EQ(AdvanceSync(100), -1);
    EXPECT_EQ(fired, (std::vector<std::pair<unsigned, u32>>{ { 0, 100 } }));
    // Destroying an entry that is not linked does nothing.
    AgTimerDestroy(&b.timer);
}

TEST_F(AgentFixture, TimerQueueAssertions) {
    std::vector<std::pair<unsigned, u32>> fired;
    TestTimer                             timer = { {}, 0, 0, &fired };
    timer.timer.onTimer                         = OnTestTimer;
    AdvanceSync(100);
    EXPECT_ASSERTION(AgTimerSchedule(&timer.timer, 99), "(int)(timer->GetTargetMs() - m_time) >= 0");
    AgTimerDestroy(&timer.timer);
    AgTimerSchedule(&timer.timer, 200);
    EXPECT_ASSERTION(AgTimerInsert(Queue(WORLD_SYNC), &timer.timer), "!priority->IsLinked()");
    EXPECT_ASSERTION(AdvanceSync(0x80000000u), "(int)elapsedMs >= 0");
    EXPECT_ASSERTION(AgTimerQueueRemove(Queue(WORLD_SYNC), 1), "index < m_count");
    AgTimerDestroy(&timer.timer);
}

// Entries that keep the queue at one time trip the repetition guards rather
// than hanging the game: from the 3,072nd firing after the clock last moved
// an entry must move on, and no more than 4,095 may fire without it moving.
TEST_F(AgentFixture, TimersFiringForEverAtOneTimeAreStopped) {
    std::vector<std::pair<unsigned, u32>> fired;
    TestTimer                             again = { {}, 0, 0xFFFFFFFF, &fired };
    again.timer.onTimer                         = OnTestTimer;
    AgTimerSchedule(&again.timer, 10);
    EXPECT_ASSERTION(AdvanceSync(10), "!m_errorRepsAtTime || ((int)(timer->GetTargetMs() - m_time) > 0)");
    EXPECT_EQ(fired.size(), 3073u);
    AgTimerDestroy(&again.timer);
    Queue(WORLD_SYNC)->m_advancing = false;

    fired.clear();
    std::vector<TestTimer> many(4100);
    for (unsigned i = 0; i < many.size(); ++i) {
        many[i]               = TestTimer{ {}, i, 0, &fired };
        many[i].timer.onTimer = OnTestTimer;
        AgTimerSchedule(&many[i].timer, 20);
    }
    EXPECT_ASSERTION(AdvanceSync(10), "repsAtTime < 0x1000");
    EXPECT_EQ(fired.size(), 4096u);
    for (TestTimer & t : many)
        AgTimerDestroy(&t.timer);
    Queue(WORLD_SYNC)->m_advancing      = false;
    Queue(WORLD_SYNC)->m_errorRepsAtTime = false;
}

// The heap under a mixed load: whatever is inserted, moved and removed, the
// rest fires in (due time, order key) order.
TEST_F(AgentFixture, TimerHeapKeepsOrderUnderInsertsMovesAndRemovals) {
    std::mt19937                          random(12345);
    std::vector<std::pair<unsigned, u32>> fired;
    std::vector<TestTimer>                timers(300);
    AgTimerQueue *                        queue = Queue(WORLD_SYNC);
    for (unsigned i = 0; i < timers.size(); ++i) {
        timers[i]                = TestTimer{ {}, i, 0, &fired };
        timers[i].timer.onTimer  = OnTestTimer;
        timers[i].timer.orderKey = random() % 50;
        AgTimerSchedule(&timers[i].timer, 1 + random() % 200);
    }
    for (unsigned step = 0; step < 400; ++step) {
        TestTimer & t = timers[random() % timers.size()];
        if (random() % 3 == 0)
            AgTimerDestroy(&t.timer);
        else
            AgTimerSchedule(&t.timer, 1 + random() % 200);
    }
    for (unsigned i = 0; i < queue->heap.Count(); ++i)
        ASSERT_EQ(queue->heap[i]->heapIndex, i);
    unsigned linked = queue->heap.Count();
    EXPECT_EQ(AdvanceSync(1000), -1);
    ASSERT_EQ(fired.size(), linked);
    for (unsigned i = 1; i < fired.size(); ++i) {
        const AgTimer & a = timers[fired[i - 1].first].timer;
        const AgTimer & b = timers[fired[i].first].timer;
        ASSERT_TRUE(a.due < b.due || (a.due == b.due && a.orderKey <= b.orderKey)) << i;
        ASSERT_EQ(fired[i].second, b.due);
    }
}
