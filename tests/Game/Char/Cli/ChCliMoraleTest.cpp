// ChCliMoraleTest: the morale of agents kept by the character client of a driven game context.
#include "../CharAreaTest.h"

namespace {

class ChCliMoraleTest : public CharAreaTest {};

} // namespace

// The first value of an agent makes its node; an agent never reported reads
// 0, also one that shares the slot of a reported one.
TEST_F(ChCliMoraleTest, ANewAgentGetsItsNodeAnAgentNeverReportedIsZero) {
    Turn([] {
        EXPECT_EQ(CharCliGetMorale(5), 0);
        CharCliOnMorale(5, -20);
        EXPECT_EQ(CharCliGetMorale(5), -20);
        EXPECT_EQ(CharCliGetMorale(13), 0);     // 13 & 7 == 5 & 7
        CharCliOnMorale(13, 40);
        CharCliOnMorale(5, 10);
        EXPECT_EQ(CharCliGetMorale(5), 10);
        EXPECT_EQ(CharCliGetMorale(13), 40);
        const std::vector<CharAreaHeard> expected = {
            { UI_MSG_CHAR_MORALE, { 5, (u32)-20 } },
            { UI_MSG_CHAR_MORALE, { 13, 40 } },
            { UI_MSG_CHAR_MORALE, { 5, 10 } },
        };
        EXPECT_EQ(Heard(), expected);
    });
}

// Many agents crowd the eight slots until the table grows: each still reads
// its own value.
TEST_F(ChCliMoraleTest, EveryAgentKeepsItsOwnValueAsTheTableGrows) {
    Turn([] {
        for (AgentId agent = 1; agent <= 200; ++agent)
            CharCliOnMorale(agent, (int)agent * 3 - 100);
        for (AgentId agent = 1; agent <= 200; ++agent)
            ASSERT_EQ(CharCliGetMorale(agent), (int)agent * 3 - 100) << agent;
        EXPECT_EQ(CharCliGetMorale(201), 0);
    });
}

TEST_F(ChCliMoraleTest, TheGamesEndForgetsEveryValue) {
    Turn([] {
        CharCliOnMorale(5, 30);
        CharCliContextReset();
        EXPECT_EQ(CharCliGetMorale(5), 0);
        CharCliOnMorale(5, 7);
        EXPECT_EQ(CharCliGetMorale(5), 7);
    });
}

// An agent id no agent can have would make a node the table keeps until
// the game ends: refused.
TEST_F(ChCliMoraleTest, AnAgentIdBeyondTheAgentsIsRefused) {
    Turn([] {
        CTestLogCapture log;
        CharCliOnMorale(AGENT_ID_LIMIT, 5);
        EXPECT_EQ(Errors(log, L"CharCliOnMorale"), 1);
        EXPECT_EQ(CharCliGetMorale(AGENT_ID_LIMIT), 0);
        EXPECT_TRUE(Heard().empty());
    });
}
