// AgentApiTest: the agents' context, definitions, world rectangle and the agent API over scripted worlds.
#include "AgentFixture.h"

TEST_F(AgentFixture, CreatedAgentIsKnownToBothWorldsAndItsOwner) {
    ASSERT_TRUE(Create(7, 100, 200));
    ASSERT_NE(Sync(7), nullptr);
    ASSERT_NE(Async(7), nullptr);
    EXPECT_EQ(Codes(), std::vector<u32>{ NOTIFY_CREATE });
    AgentDefId def  = 0;
    uintptr_t  user = 0;
    EXPECT_EQ(AgentGetInfo(7, &def, &user), 1);
    EXPECT_EQ(def, (AgentDefId)VD_AGENTDEF_CHAR);
    EXPECT_EQ(user, (uintptr_t)Owner(7));
    MapPoint pos;
    AgentGetPosition(&pos, 7);
    EXPECT_EQ(pos.x, 100.0f);
    EXPECT_EQ(pos.y, 200.0f);
}
