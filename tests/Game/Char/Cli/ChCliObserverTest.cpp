// ChCliObserverTest: the observer's ranking of the teams around the observed agent or marker, over the engine agents of a driven game context.
#include "../CharAreaTest.h"

namespace {

const u32 OB_TEAM_A = 0xA0;
const u32 OB_TEAM_B = 0xB0;
const u32 OB_TEAM_C = 0xC0;
const u32 OB_TEAM_E = 0xE0;

// The observed point stands at y = OB_Y (x = 100 + agent).
const float   OB_Y       = 100.0f;
const AgentId OB_WATCHED = 50;

class ChCliObserverTest : public CharAreaTest {
protected:
    // Team A: one character within 1250 units of the watched monster, one
    // within 2000, one beyond (1 + 0.5 + 0.25); team E: two within 1250 (2);
    // team B: a single player far away. The watched monster belongs to no
    // player's team and has none of the flags that count.
    static void Populate () {
        CreateMonster(OB_WATCHED, 1, 0, OB_TEAM_C, OB_Y);
        CreatePlayer(1, 51, OB_TEAM_A, OB_Y + 1000);
        CreatePlayer(2, 52, OB_TEAM_A, OB_Y + 1800);
        CreatePlayer(3, 53, OB_TEAM_A, OB_Y + 2500);
        CreatePlayer(4, 54, OB_TEAM_E, OB_Y + 500);
        CreatePlayer(5, 55, OB_TEAM_E, OB_Y + 600);
        CreatePlayer(6, 56, OB_TEAM_B, 4000);
        // A player whose agent the engine does not have, and one of team 0:
        // neither team is ranked.
        const u32 words[CHAR_CLASS_WORDS] = {};
        CharCliOnPlayerData(7, 57, words, L"", 1);
        CreatePlayer(8, 58, 0, OB_Y);
        ViewCalls();
        Heard();
    }

    // The entries of the agents' timer queue.
    static unsigned Timers () { return AgentGetWorld(WORLD_SYNC)->timerQueue.heap.Count(); }

    static std::vector<CharAreaHeard> Ranking (std::vector<u32> tokens) {
        tokens.insert(tokens.begin(), (u32)tokens.size());
        return { { UI_MSG_CHAR_OBSERVER_RANKING, tokens } };
    }
};

} // namespace

// Characters count by their distance to the watched agent; a team whose
// only character is the selected one scores 100 and ranks first.
TEST_F(ChCliObserverTest, ATeamOfOnlyTheSelectedAgentScores100AndRanksFirst) {
    Turn([] {
        Populate();
        AvSelectIsSelectable(56);
        CharCliOnObservedSet(OB_WATCHED, 0);
        EXPECT_EQ(Heard(), Ranking({ OB_TEAM_B, OB_TEAM_E, OB_TEAM_A }));
        const std::vector<CharViewCall> calls = {
            { "AvSelectIsSelectable", { 56 } },
            { "AvSetMarkedAgent", { OB_WATCHED } },
            { "AvSelectGetSelectedAgent", {} },
        };
        EXPECT_EQ(ViewCalls(), calls);

        // Without the selection team B has only its far character.
        AvSelectIsSelectable(0);
        CharCliObserverRefresh();
        EXPECT_EQ(Heard(), Ranking({ OB_TEAM_E, OB_TEAM_A, OB_TEAM_B }));
    });
}

// A character weighs 1 within 1250 units of the watched point, 0.5 within
// 2000, 0.25 beyond: four of team A at one distance rank against team E's
// three near ones (3) and team B's near and middle one (1.5).
TEST_F(ChCliObserverTest, ACharactersWeightFallsWithItsDistance) {
    struct Case {
        float            dy;
        std::vector<u32> ranking;
    };
    const Case cases[] = {
        { 1249, { OB_TEAM_A, OB_TEAM_E, OB_TEAM_B } },  // 4
        { 1251, { OB_TEAM_E, OB_TEAM_A, OB_TEAM_B } },  // 2
        { 1999, { OB_TEAM_E, OB_TEAM_A, OB_TEAM_B } },  // 2
        { 2001, { OB_TEAM_E, OB_TEAM_B, OB_TEAM_A } },  // 1
    };
    for (const Case & c : cases) {
        Turn([&] {
            AgentClear(1);
            CharCliContextReset();
            CreateMonster(OB_WATCHED, 1, 0, OB_TEAM_C, OB_Y);
            for (PlayerId player = 1; player <= 4; ++player)
                CreatePlayer(player, 50 + player, OB_TEAM_A, OB_Y + c.dy);
            for (PlayerId player = 5; player <= 7; ++player)
                CreatePlayer(player, 50 + player, OB_TEAM_E, OB_Y + 10);
            CreatePlayer(8, 58, OB_TEAM_B, OB_Y + 10);
            CreatePlayer(9, 59, OB_TEAM_B, OB_Y + 1500);
            Heard();
            CharCliOnObservedSet(OB_WATCHED, 0);
            EXPECT_EQ(Heard(), Ranking(c.ranking)) << c.dy;
        });
    }
}

// The observed agent itself weighs 100 for its team; message 172's select
// makes the agent view select it.
TEST_F(ChCliObserverTest, TheObservedAgentWeighs100AndIsSelectedWhenAsked) {
    Turn([] {
        Populate();
        CharCliOnObservedSet(53, 1);
        EXPECT_EQ(Heard(), Ranking({ OB_TEAM_A, OB_TEAM_E, OB_TEAM_B }));
        const std::vector<CharViewCall> calls = {
            { "AvSetMarkedAgent", { 53 } },
            { "AvSelectGetSelectedAgent", {} },
            { "AvSelectIsSelectable", { 53 } },
        };
        EXPECT_EQ(ViewCalls(), calls);
    });
}

// A monster counts when its class makes it a listed or flagged character.
TEST_F(ChCliObserverTest, AMonsterCountsByItsClassFlags) {
    Turn([] {
        Populate();
        // Class flag 0x10 sets the object's flag 0x08: two such monsters
        // near the watched one lift team A above team E.
        CreateMonster(60, 2, 0x10, OB_TEAM_A, OB_Y);
        CreateMonster(61, 2, 0x10, OB_TEAM_A, OB_Y);
        // Of another class, without the flags: nothing.
        CreateMonster(62, 3, 0, OB_TEAM_B, OB_Y);
        CreateMonster(63, 3, 0, OB_TEAM_B, OB_Y);
        CreateMonster(64, 3, 0, OB_TEAM_B, OB_Y);
        Heard();
        CharCliOnObservedSet(OB_WATCHED, 0);
        EXPECT_EQ(Heard(), Ranking({ OB_TEAM_A, OB_TEAM_E, OB_TEAM_B }));
    });
}

// Marker 0 and no agent: nothing to look at, no ranking, no timer.
TEST_F(ChCliObserverTest, MarkerZeroAndNoAgentRecomputeNothing) {
    Turn([] {
        Populate();
        CharCliOnObservedClear(0);
        CharCliObserverRefresh();
        Advance(3 * OBSERVER_REFRESH_MS);
        EXPECT_EQ(Heard(), std::vector<CharAreaHeard>{});
        const std::vector<CharViewCall> calls = {
            { "AvSetActiveMarker", { 0 } },
            { "AvSelectIsSelectable", { 0 } },
        };
        EXPECT_EQ(ViewCalls(), calls);
    });
}

// The ranking is made again every five seconds while the watched agent is
// there; once it is gone the timer ends.
TEST_F(ChCliObserverTest, TheRankingIsMadeAgainEveryFiveSecondsWhileThereIsSomethingToWatch) {
    Turn([] {
        Populate();
        CharCliOnObservedSet(OB_WATCHED, 0);
        ASSERT_EQ(Heard().size(), 1u);
        Advance(OBSERVER_REFRESH_MS - 1);
        EXPECT_TRUE(Heard().empty());
        Advance(1);
        EXPECT_EQ(Heard(), Ranking({ OB_TEAM_E, OB_TEAM_A, OB_TEAM_B }));
        Advance(OBSERVER_REFRESH_MS);
        EXPECT_EQ(Heard().size(), 1u);

        // A refresh on demand starts the five seconds again.
        Advance(OBSERVER_REFRESH_MS - 10);
        CharCliObserverRefresh();
        ASSERT_EQ(Heard().size(), 1u);
        Advance(10);
        EXPECT_TRUE(Heard().empty());
        Advance(OBSERVER_REFRESH_MS - 10);
        EXPECT_EQ(Heard().size(), 1u);

        // The watched agent goes: the next run finds nothing to look at and
        // the timer is not armed again.
        AgentClear(1);
        Advance(4 * OBSERVER_REFRESH_MS);
        EXPECT_TRUE(Heard().empty());
        EXPECT_EQ(Timers(), 0u);
    });
}

// A marker the table does not hold (the id is the server's) ends the ranking
// as no marker does, logged.
TEST_F(ChCliObserverTest, AMarkerBeyondTheTableEndsTheRankingLogged) {
    Turn([] {
        Populate();
        CharCliOnObservedSet(OB_WATCHED, 0);
        Heard();
        CTestLogCapture log;
        CharCliOnObservedClear(77);
        EXPECT_EQ(Errors(log, L"ObserverRecompute (marker 77)"), 1);
        EXPECT_TRUE(Heard().empty());
        // The armed run of the agent's ranking finds the marker missing too.
        Advance(OBSERVER_REFRESH_MS);
        EXPECT_EQ(Errors(log, L"ObserverRecompute (marker 77)"), 1);
        EXPECT_TRUE(Heard().empty());
        // That run did not arm the timer again.
        Advance(2 * OBSERVER_REFRESH_MS);
        EXPECT_EQ(Errors(log, L"ObserverRecompute (marker 77)"), 0);
    });
}

TEST_F(ChCliObserverTest, AnAgentIdBeyondTheAgentsIsRefused) {
    Turn([] {
        Populate();
        CTestLogCapture log;
        CharCliOnObservedSet(AGENT_ID_LIMIT + 5, 1);
        EXPECT_EQ(Errors(log, L"ObserverFollowAgent"), 1);
        EXPECT_TRUE(Heard().empty());
        EXPECT_EQ(ViewCalls(), std::vector<CharViewCall>{});
    });
}

// The game's end forgets what was watched and stops the timer.
TEST_F(ChCliObserverTest, TheGamesEndForgetsTheWatchedAgent) {
    Turn([] {
        Populate();
        unsigned idle = Timers();
        CharCliOnObservedSet(OB_WATCHED, 0);
        Heard();
        EXPECT_EQ(Timers(), idle + 1);
        CharCliContextReset();
        EXPECT_EQ(Timers(), idle);
        CharCliObserverRefresh();
        Advance(2 * OBSERVER_REFRESH_MS);
        EXPECT_TRUE(Heard().empty());
    });
}
