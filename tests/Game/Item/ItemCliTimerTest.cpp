// ItemCliTimerTest: keyed item timers on the agents' synchronised clock: order of expiry, cancelling, destruction and the item client's assignment timers.
#include "ItemCliFixture.h"

#include <vector>

namespace {

struct TimerCall {
    char kind;      // 'e' expired, 'c' cancelled
    u32  key;
    u32  data;
    bool operator== (const TimerCall & other) const {
        return kind == other.kind && key == other.key && data == other.data;
    }
};

std::ostream & operator<< (std::ostream & out, const TimerCall & call) {
    return out << call.kind << "(" << call.key << ", " << call.data << ")";
}

std::vector<TimerCall> g_timerCalls;

void TimerTestExpire (ItemTimer *, u32 key, u32 data) {
    g_timerCalls.push_back({ 'e', key, data });
}

void TimerTestCancel (ItemTimer *, u32 key, u32 data) {
    g_timerCalls.push_back({ 'c', key, data });
}

const ItemTimerProcs s_timerTestProcs = { TimerTestExpire, TimerTestCancel };

class ItemCliTimerTest : public ItemCliFixture {
protected:
    void SetUp () override {
        ItemCliFixture::SetUp();
        g_timerCalls.clear();
        m_timer = ItemTimerCreate(&s_timerTestProcs, 77);
    }

    void TearDown () override {
        ItemTimerDestroy(m_timer);
        ItemCliFixture::TearDown();
    }

    bool Scheduled () const { return m_timer->timer.queue != nullptr; }

    ItemTimer * m_timer = nullptr;
};

} // namespace

TEST_F(ItemCliTimerTest, ADelayOfZeroExpiresBeforeTheAddReturnsAndLeavesTheTimerUnscheduled) {
    ItemTimerAdd(m_timer, 5, 0, 50);
    EXPECT_EQ(g_timerCalls, (std::vector<TimerCall>{ { 'e', 5, 50 } }));
    EXPECT_FALSE(Scheduled());
    EXPECT_EQ(m_timer->m_list.Head(), nullptr);
}

TEST_F(ItemCliTimerTest, EntriesExpireByDueTimeAndEqualDueTimesLastAddedFirst) {
    ItemTimerAdd(m_timer, 1, 100, 10);
    ItemTimerAdd(m_timer, 2, 100, 20);
    ItemTimerAdd(m_timer, 3, 50, 30);
    ItemTimerAdd(m_timer, 4, 100, 40);
    EXPECT_TRUE(Scheduled());
    EXPECT_EQ(m_timer->timer.due, AgentGetTime() + 50);
    Advance(49);
    EXPECT_TRUE(g_timerCalls.empty());
    Advance(1);
    EXPECT_EQ(g_timerCalls, (std::vector<TimerCall>{ { 'e', 3, 30 } }));
    EXPECT_EQ(m_timer->timer.due, AgentGetTime() + 50);
    Advance(50);
    EXPECT_EQ(g_timerCalls, (std::vector<TimerCall>{ { 'e', 3, 30 }, { 'e', 4, 40 }, { 'e', 2, 20 }, { 'e', 1, 10 } }));
    EXPECT_FALSE(Scheduled());
}

TEST_F(ItemCliTimerTest, CancellingTheOnlyEntryUnschedulesAndAnAbsentKeyCallsNothing) {
    ItemTimerAdd(m_timer, 1, 100, 10);
    ItemTimerCancel(m_timer, 9);
    EXPECT_TRUE(g_timerCalls.empty());
    EXPECT_TRUE(Scheduled());
    ItemTimerCancel(m_timer, 1);
    EXPECT_EQ(g_timerCalls, (std::vector<TimerCall>{ { 'c', 1, 10 } }));
    EXPECT_FALSE(Scheduled());
    Advance(500);
    EXPECT_EQ(g_timerCalls.size(), 1u);
    // Nothing left: cancelling again calls nothing.
    ItemTimerCancel(m_timer, 1);
    EXPECT_EQ(g_timerCalls.size(), 1u);
}

// The first entry cancelled, the timer moves on to the next one's due time;
// a later entry cancelled leaves it where it was.
TEST_F(ItemCliTimerTest, CancellingAnEntryKeepsTheTimerAtTheEarliestLeft) {
    struct Case {
        u32 cancel;
        u32 due;       // ms from now the timer is due at after the cancel
        u32 expired;   // the key expiring first
    };
    const Case cases[] = {
        { 1, 200, 2 },
        { 2, 100, 1 },
    };
    for (const Case & c : cases) {
        g_timerCalls.clear();
        ItemTimerAdd(m_timer, 1, 100, 10);
        ItemTimerAdd(m_timer, 2, 200, 20);
        ItemTimerCancel(m_timer, c.cancel);
        EXPECT_EQ(m_timer->timer.due, AgentGetTime() + c.due) << c.cancel;
        Advance(c.due);
        ASSERT_EQ(g_timerCalls.size(), 2u) << c.cancel;
        EXPECT_EQ(g_timerCalls[1].key, c.expired) << c.cancel;
        EXPECT_FALSE(Scheduled()) << c.cancel;
    }
}

TEST_F(ItemCliTimerTest, DestroyingATimerWithThreeEntriesCancelsThreeAndExpiresNone) {
    ItemTimer * timer = ItemTimerCreate(&s_timerTestProcs, 8);
    ItemTimerAdd(timer, 1, 100, 10);
    ItemTimerAdd(timer, 2, 300, 20);
    ItemTimerAdd(timer, 3, 200, 30);
    ItemTimerDestroy(timer);
    EXPECT_EQ(g_timerCalls, (std::vector<TimerCall>{ { 'c', 1, 10 }, { 'c', 3, 30 }, { 'c', 2, 20 } }));
    // The world's queue no longer holds it.
    Advance(1000);
    EXPECT_EQ(g_timerCalls.size(), 3u);
}

// The item client's timers are found by key; an assigned item's timer goes
// when the item does, taking its pending entries with it.
TEST_F(ItemCliTimerTest, TheItemClientsTimerOfAnItemIsFoundByItsIdAndGoesWithTheItem) {
    Item(12);
    ItemCliItemFind(12)->data.internalFlags |= ITEM_FLAG_INTERNAL_ASSIGNED;
    ItemTimer * timer = ItemCliTimerGet(12, 1, 100, 0);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(ItemCliTimerFind(12), timer);
    EXPECT_EQ(ItemCliTimerFind(13), nullptr);
    EXPECT_EQ(ItemCliTimerGet(12, 2, 200, 0), timer);
    ItemCliItemDestroy(12);
    EXPECT_EQ(ItemCliTimerFind(12), nullptr);
    Advance(1000);
}
