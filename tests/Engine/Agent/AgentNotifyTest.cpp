// AgentNotifyTest: the owners' registry and the double-buffered delivery of what happens to agents.
#include "AgentFixture.h"

TEST_F(AgentFixture, NotificationCarriesBothAgentsAndTheirOwners) {
    ASSERT_TRUE(Create(Params(3, 100, 100, VD_AGENTDEF_CHAR)));
    ASSERT_TRUE(Create(Params(4, 200, 100, VD_AGENTDEF_ITEM)));
    notes.clear();
    AgNotifyRaise(NOTIFY_ARRIVED, Async(3), Async(4), 0xABCD);
    AgNotifyRaise(NOTIFY_SERVER, Sync(4), Sync(4), 7);
    EXPECT_FALSE(AgNotifyIsEmpty());
    AgNotifyDispatch();
    EXPECT_TRUE(AgNotifyIsEmpty());
    ASSERT_EQ(notes.size(), 2u);
    const AgentNotify & n = notes[0];
    EXPECT_EQ(n.code, (u32)NOTIFY_ARRIVED);
    EXPECT_EQ(n.targetAgent, 3u);
    EXPECT_EQ(n.targetDef, (u32)VD_AGENTDEF_CHAR);
    EXPECT_EQ(n.targetUser, (uintptr_t)Owner(3));
    EXPECT_EQ(n.otherAgent, 4u);
    EXPECT_EQ(n.otherDef, (u32)VD_AGENTDEF_ITEM);
    EXPECT_EQ(n.otherUser, (uintptr_t)Owner(4));
    EXPECT_EQ(n.data, 0xABCDu);
    EXPECT_EQ(notes[1].targetAgent, 4u);
    EXPECT_EQ(notes[1].otherAgent, 4u);
    // The factories' per-agent objects are whole pointers, not 32-bit words.
    static_assert(sizeof(notes[0].targetUser) == sizeof(void *));
}

TEST_F(AgentFixture, RemovalDropsLaterNotificationsButDeliversTheDestroy) {
    ASSERT_TRUE(Create(3, 100, 100));
    ASSERT_TRUE(Create(4, 200, 100));
    notes.clear();
    Agent * sync3 = Sync(3);
    AgNotifyRaise(NOTIFY_SERVER, sync3, sync3, 1);
    AgentRemove(sync3);
    AgentRemove(Async(3));
    AgNotifyRaise(NOTIFY_SERVER, sync3, sync3, 2);
    AgNotifyRaise(NOTIFY_ARRIVED, Async(4), Async(3), 3);
    AgNotifyRaise(NOTIFY_SERVER, Sync(4), Sync(4), 4);
    Owner(3)->deleted = false;
    AgNotifyDispatch();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].data, 1u);
    EXPECT_EQ(notes[1].code, (u32)NOTIFY_DESTROY);
    EXPECT_EQ(notes[1].targetAgent, 3u);
    EXPECT_EQ(notes[1].targetUser, (uintptr_t)Owner(3));
    EXPECT_EQ(notes[2].targetAgent, 4u);
    EXPECT_EQ(notes[2].data, 4u);
    // Both objects went with the destroy, and the registry forgot the owner.
    EXPECT_EQ(Sync(3), nullptr);
    EXPECT_EQ(Async(3), nullptr);
    EXPECT_TRUE(Owner(3)->deleted);
    EXPECT_EQ(Context()->notifyQueue.registry[3].func, nullptr);
    EXPECT_EQ(Context()->notifyQueue.registry[3].userWord, 0u);
}

TEST_F(AgentFixture, NotificationRaisedInTheSecondPassWaitsForTheNextDispatch) {
    ASSERT_TRUE(Create(3, 100, 100));
    notes.clear();
    onNotify = [this](const AgentNotify & note) {
        if (note.data < 3)
            AgNotifyRaise(NOTIFY_SERVER, Sync(3), Sync(3), note.data + 1);
    };
    AgNotifyRaise(NOTIFY_SERVER, Sync(3), Sync(3), 1);
    AgNotifyRaise(NOTIFY_SERVER, Sync(3), Sync(3), 10);
    AgNotifyDispatch();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].data, 10u);
    EXPECT_FALSE(AgNotifyIsEmpty());
    // What waited comes first in line at the next dispatch.
    AgNotifyRaise(NOTIFY_SERVER, Sync(3), Sync(3), 20);
    AgNotifyDispatch();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[2].data, 2u);
    EXPECT_EQ(notes[3].data, 20u);
    AgNotifyDispatch();
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[4].data, 3u);
    EXPECT_TRUE(AgNotifyIsEmpty());
}

TEST_F(AgentFixture, TimerAdvanceDispatchesBeforeItFires) {
    ASSERT_TRUE(Create(3, 100, 100));
    notes.clear();
    AgNotifyRaise(NOTIFY_SERVER, Sync(3), Sync(3), 5);
    AdvanceSync(0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].data, 5u);
}

TEST_F(AgentFixture, RegistryChecksItsCallers) {
    ASSERT_TRUE(Create(3, 100, 100));
    EXPECT_ASSERTION(AgNotifyRegister(0, Context()->notifyQueue.registry[3].func, 0), "agent");
    EXPECT_ASSERTION(AgNotifyRegister(5, nullptr, 0), "func");
    EXPECT_ASSERTION(AgNotifyUnregister(0), "agent");
    EXPECT_ASSERTION(AgNotifyRaise(NOTIFY_SERVER, nullptr, nullptr, 0), "target");
}
