// PriQTest: tests of the priority queue: order, re-prioritising, removal, a random run.
#include "Base/Rtl/PriQ.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// The priority record as a member: the element is not standard-layout, so the offset is computed.
struct Timer {
    int       id;
    CPriority m_priority;

    explicit Timer (int id_, u32 due = 0) : id(id_), m_priority((i32)due) {}
};

struct TimerQueue : TPriQ<Timer> {
    TimerQueue () : TPriQ<Timer>(PriQMemberOffset(&Timer::m_priority)) {}
};

// The priority record as a base: the queue finds it by itself.
struct Event : CPriority {
    int id;
    explicit Event (int id_, i32 due) : CPriority(due), id(id_) {}
};

// Every parent is due no later than its children, and every element knows its place.
::testing::AssertionResult HeapValid (const TPriQBase & queue) {
    for (unsigned i = 0; i < queue.Count(); ++i) {
        const CPriority * priority = queue.PriorityOf(queue.At(i));
        if (priority->GetQueue() != &queue || priority->GetIndex() != i)
            return ::testing::AssertionFailure() << "element " << i << " has a wrong queue or index";
        if (i && PriQBefore(priority->GetPriority(), queue.PriorityOf(queue.At((i - 1) / 2))->GetPriority()))
            return ::testing::AssertionFailure() << "element " << i << " is due before its parent";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PriQ, OrderAcrossTheClockWrap) {
    // 0xFFFFFFF0 - 0x00000010 is negative as a signed 32-bit value: the first is due first.
    for (bool lateFirst : { false, true }) {
        Timer early(1, 0xFFFFFFF0), late(2, 0x00000010);
        TimerQueue queue;
        queue.PriQInsert(lateFirst ? &late : &early);
        queue.PriQInsert(lateFirst ? &early : &late);
        EXPECT_EQ(queue.Head(), &early);
        EXPECT_EQ(queue.PriQDequeue(), &early);
        EXPECT_EQ(queue.PriQDequeue(), &late);
        EXPECT_EQ(queue.PriQDequeue(), nullptr);
        EXPECT_FALSE(early.m_priority.IsLinked());
    }
}

TEST(PriQ, LaterPriorityMovesTheHeadDown) {
    std::vector<std::unique_ptr<Timer>> timers;
    TimerQueue queue;
    for (u32 due : { 100u, 200u, 150u, 300u, 250u, 175u, 400u }) {
        timers.push_back(std::make_unique<Timer>((int)due, due));
        queue.PriQInsert(timers.back().get());
    }
    Timer * head = queue.Head();
    ASSERT_EQ(head->id, 100);
    queue.PriQSetPriority(head, 260);
    EXPECT_EQ(queue.Head()->id, 150);
    EXPECT_TRUE(HeapValid(queue));
    EXPECT_TRUE(head->m_priority.IsLinked());
    EXPECT_NE(head->m_priority.GetIndex(), 0u);

    // An equal priority changes nothing; an earlier one brings it back up.
    unsigned index = head->m_priority.GetIndex();
    head->m_priority.SetPriority(260);
    EXPECT_EQ(head->m_priority.GetIndex(), index);
    head->m_priority.SetPriority(50);
    EXPECT_EQ(queue.Head(), head);

    // A record that is not queued only stores the value.
    Timer loose(0, 5);
    loose.m_priority.SetPriority(7);
    EXPECT_EQ(loose.m_priority.GetPriority(), 7);
    EXPECT_FALSE(loose.m_priority.IsLinked());
}

TEST(PriQ, RemovingTheLastPositionMovesNothing) {
    std::vector<std::unique_ptr<Timer>> timers;
    TimerQueue queue;
    for (u32 due = 1; due <= 10; ++due) {
        timers.push_back(std::make_unique<Timer>((int)due, due * 10));
        queue.PriQInsert(timers.back().get());
    }
    std::vector<Timer *> before;
    for (unsigned i = 0; i < queue.Count(); ++i)
        before.push_back(queue.At(i));
    Timer * last = before.back();
    queue.PriQRemoveAt(queue.Count() - 1);
    EXPECT_FALSE(last->m_priority.IsLinked());
    EXPECT_EQ(last->m_priority.GetIndex(), 0u);
    ASSERT_EQ(queue.Count(), 9u);
    for (unsigned i = 0; i < queue.Count(); ++i)
        EXPECT_EQ(queue.At(i), before[i]);
}

TEST(PriQ, RemovalInTheMiddleCanSiftUp) {
    // Heap 10 | 100 20 | 110 120 30 40: removing 110 brings 40 into a subtree whose root is 100.
    TimerQueue queue;
    std::vector<std::unique_ptr<Timer>> timers;
    for (u32 due : { 10u, 100u, 20u, 110u, 120u, 30u, 40u }) {
        timers.push_back(std::make_unique<Timer>((int)due, due));
        queue.PriQInsert(timers.back().get());
    }
    ASSERT_EQ(queue.At(3)->id, 110);
    queue.PriQRemoveAt(3);
    EXPECT_TRUE(HeapValid(queue));
    EXPECT_EQ(queue.At(1)->id, 40);
    EXPECT_EQ(queue.At(3)->id, 100);
}

TEST(PriQ, DestroyedRecordLeavesItsQueue) {
    TPriQ<Event> queue;
    Event a(1, 30), c(3, 10);
    queue.PriQInsert(&a);
    {
        Event b(2, 20);
        queue.PriQInsert(&b);
        queue.PriQInsert(&c);
        EXPECT_EQ(queue.Count(), 3u);
    }
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_TRUE(HeapValid(queue));
    EXPECT_EQ(queue.PriQDequeue(), &c);
    EXPECT_EQ(queue.PriQDequeue(), &a);

    // A deleted record goes through the virtual destructor.
    CPriority * heapEvent = new Event(4, 1);
    queue.PriQInsert((Event *)heapEvent);
    delete heapEvent;
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(PriQ, ClearMarksEveryElementUnqueued) {
    std::vector<std::unique_ptr<Timer>> timers;
    TimerQueue queue;
    for (int i = 0; i < 20; ++i) {
        timers.push_back(std::make_unique<Timer>(i, (u32)(i * 37 % 11)));
        queue.PriQInsert(timers.back().get());
    }
    queue.PriQClear();
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(queue.Head(), nullptr);
    for (auto & timer : timers) {
        EXPECT_FALSE(timer->m_priority.IsLinked());
        EXPECT_EQ(timer->m_priority.GetIndex(), 0u);
    }
    // Elements can be queued again, here or elsewhere.
    TimerQueue other;
    other.PriQInsert(timers[0].get());
    EXPECT_EQ(other.Head(), timers[0].get());
}

TEST(PriQ, Assertions) {
    TimerQueue queue;
    Timer timer(1, 5);
    EXPECT_ASSERTION(queue.PriQRemoveAt(0), "this->m_count");
    queue.PriQInsert(&timer);
    EXPECT_ASSERTION(queue.PriQInsert(&timer), "!priority->IsLinked()");
    EXPECT_ASSERTION(queue.PriQSetIndex(1), "index < m_count");
    TPriQ<Timer> unset;
    EXPECT_ASSERTION(unset.PriQInsert(&timer), "m_linkOffset != LINK_OFFSET_UNINIT");
}

TEST(PriQ, RandomAgainstModel) {
    // Priorities straddle the clock wrap; all lie within a small window, as due times do.
    std::mt19937 rng(777);
    const u32 base = 0xFFFFF000;
    const int count = 300;
    std::vector<std::unique_ptr<Timer>> timers;
    for (int i = 0; i < count; ++i)
        timers.push_back(std::make_unique<Timer>(i));
    TimerQueue queue;
    // Model: the queued ids; the head is the one due first (ties: any of the earliest).
    auto offsetOf = [&](const Timer * t) { return (i32)((u32)t->m_priority.GetPriority() - base); };
    std::vector<int> model;

    for (int op = 0; op < 20000; ++op) {
        Timer * timer = timers[rng() % count].get();
        unsigned action = rng() % 10;
        if (action < 4) {
            if (!timer->m_priority.IsLinked()) {
                timer->m_priority.SetPriority((i32)(base + rng() % 0x2000));
                queue.PriQInsert(timer);
                model.push_back(timer->id);
            }
        }
        else if (action < 6) {
            if (timer->m_priority.IsLinked()) {
                queue.PriQRemove(timer);
                model.erase(std::find(model.begin(), model.end(), timer->id));
            }
        }
        else if (action < 8) {
            queue.PriQSetPriority(timer, (i32)(base + rng() % 0x2000));
        }
        else if (Timer * head = queue.PriQDequeue()) {
            auto earliest = std::min_element(model.begin(), model.end(), [&](int a, int b) {
                return offsetOf(timers[a].get()) < offsetOf(timers[b].get());
            });
            ASSERT_EQ(offsetOf(head), offsetOf(timers[*earliest].get()));
            model.erase(std::find(model.begin(), model.end(), head->id));
        }
        ASSERT_EQ(queue.Count(), model.size());
        if (op % 50 == 0) {
            ASSERT_TRUE(HeapValid(queue)) << "op " << op;
        }
    }

    // Draining gives every queued element in order.
    i32 previous = INT32_MIN;
    while (Timer * head = queue.PriQDequeue()) {
        ASSERT_GE(offsetOf(head), previous);
        previous = offsetOf(head);
        model.erase(std::find(model.begin(), model.end(), head->id));
    }
    EXPECT_TRUE(model.empty());
}
