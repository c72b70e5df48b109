// CharCliGroupTest: the player groups of messages 176 and 177, and the minions the party client is told of on a game map.
#include "CharAreaTest.h"

#include "Game/Mission/MissionCliInt.h"

#include <vector>

namespace {

std::vector<PlayerId> GrpMembers (const CharCliPlayerGroup & group) {
    return std::vector<PlayerId>(group.members, group.members + group.memberCount);
}

// What the party client was told: {party, agent, joined}.
struct GrpTold {
    u32     party;
    AgentId agent;
    bool    joined;
    bool operator== (const GrpTold & other) const {
        return party == other.party && agent == other.agent && joined == other.joined;
    }
};
std::vector<GrpTold> g_grpTold;

void GrpAddMinion (u32 party, AgentId agent) {
    g_grpTold.push_back({ party, agent, true });
}
void GrpRemoveMinion (u32 party, AgentId agent) {
    g_grpTold.push_back({ party, agent, false });
}

class CharCliGroupTest : public CharAreaTest {
protected:
    void SetUp () override {
        CharAreaTest::SetUp();
        g_grpTold.clear();
        m_hooks                   = {};
        m_hooks.partyAddMinion    = GrpAddMinion;
        m_hooks.partyRemoveMinion = GrpRemoveMinion;
        CharCliSetHooks(&m_hooks);
    }

    static const CharCliPlayerGroup & GroupOf (PlayerId leader) { return CharCliGetContext()->players[leader].group; }

    CharCliHooks m_hooks;
};

std::ostream & operator<< (std::ostream & out, const GrpTold & told) {
    return out << "{" << told.party << " " << told.agent << (told.joined ? " joined}" : " left}");
}

} // namespace

//============================================================================
// The group's list
//============================================================================
TEST(CharCliGroup, RemovingAMemberFromTheMiddleMovesTheLastIntoItsPlace) {
    CharCliPlayerGroup group = {};
    for (PlayerId member : { 4u, 5u, 6u, 7u })
        ASSERT_TRUE(PlayerGroupAddMember(&group, member));
    EXPECT_TRUE(PlayerGroupRemoveMember(&group, 5));
    EXPECT_EQ(GrpMembers(group), (std::vector<PlayerId>{ 4, 7, 6 }));
    EXPECT_FALSE(PlayerGroupRemoveMember(&group, 5));
    EXPECT_TRUE(PlayerGroupRemoveMember(&group, 6));
    EXPECT_EQ(GrpMembers(group), (std::vector<PlayerId>{ 4, 7 }));
    MemFree(group.members);
}

// A player joins a group once: the list stays within the player ids.
TEST(CharCliGroup, APlayerJoinsAGroupOnce) {
    CharCliPlayerGroup group = {};
    CTestLogCapture    log;
    ASSERT_TRUE(PlayerGroupAddMember(&group, 4));
    EXPECT_FALSE(PlayerGroupAddMember(&group, 4));
    EXPECT_EQ(log.Count(L"PlayerGroupAddMember (player 4"), 1);
    EXPECT_EQ(GrpMembers(group), (std::vector<PlayerId>{ 4 }));
    MemFree(group.members);
}

//============================================================================
// Messages 176 and 177
//============================================================================
TEST_F(CharCliGroupTest, ALinkMovesThePlayerFromItsOldLeadersGroupToTheNewOnes) {
    Turn([] {
        CharCliOnPlayerLink(3, 9);
        CharCliOnPlayerLink(4, 9);
        EXPECT_EQ(GrpMembers(GroupOf(9)), (std::vector<PlayerId>{ 3, 4 }));
        EXPECT_EQ(GrpMembers(*CharCliPlayerGetLinkedInfo(3)), (std::vector<PlayerId>{ 3, 4 }));
        // An unchanged leader does nothing.
        CharCliOnPlayerLink(3, 9);
        const std::vector<CharAreaHeard> linked = {
            { UI_MSG_CHAR_PLAYER_GROUP, { 3 } },
            { UI_MSG_CHAR_PLAYER_GROUP, { 4 } },
        };
        EXPECT_EQ(Heard(), linked);

        CharCliOnPlayerLink(3, 12);
        EXPECT_EQ(GrpMembers(GroupOf(9)), (std::vector<PlayerId>{ 4 }));
        EXPECT_EQ(GrpMembers(GroupOf(12)), (std::vector<PlayerId>{ 3 }));
        EXPECT_EQ(&GroupOf(12), CharCliPlayerGetLinkedInfo(3));

        // Leader 0 is nobody: the player leaves its group and joins none.
        CharCliOnPlayerLink(3, 0);
        CharCliOnPlayerLink(3, 12);
        CharCliOnPlayerLink(3, 0);
        EXPECT_EQ(GrpMembers(GroupOf(12)), std::vector<PlayerId>{});
        EXPECT_EQ(GrpMembers(GroupOf(0)), std::vector<PlayerId>{});
        EXPECT_EQ(Heard().size(), 4u);
    });
}

// Message 176 makes the player its own group's leader and tells every member.
TEST_F(CharCliGroupTest, AGroupsStateTellsEveryMember) {
    Turn([] {
        CharCliOnPlayerLink(3, 9);
        CharCliOnPlayerLink(4, 9);
        Heard();
        CharCliOnPlayerGroupState(9, 2);
        EXPECT_EQ(GroupOf(9).leader, 9u);
        EXPECT_EQ(GroupOf(9).state, 2u);
        const std::vector<CharAreaHeard> told = {
            { UI_MSG_CHAR_PLAYER_GROUP, { 3 } },
            { UI_MSG_CHAR_PLAYER_GROUP, { 4 } },
        };
        EXPECT_EQ(Heard(), told);
        // A group without members tells nobody.
        CharCliOnPlayerGroupState(12, 1);
        EXPECT_EQ(GroupOf(12).leader, 12u);
        EXPECT_TRUE(Heard().empty());
    });
}

// Player ids beyond the table's limit would size it: refused.
TEST_F(CharCliGroupTest, PlayerIdsBeyondTheLimitAreRefused) {
    Turn([] {
        CharCliOnPlayerLink(3, 9);
        Heard();
        unsigned players = CharCliGetContext()->players.Count();
        CTestLogCapture log;
        CharCliOnPlayerGroupState(CHAR_PLAYER_LIMIT, 1);
        CharCliOnPlayerLink(CHAR_PLAYER_LIMIT + 1, 9);
        CharCliOnPlayerLink(3, CHAR_PLAYER_LIMIT);
        EXPECT_EQ(log.Count(L"CharCliOnPlayerGroupState (player 65536)"), 1);
        EXPECT_EQ(log.Count(L"CharCliOnPlayerLink (player 65537)"), 1);
        EXPECT_EQ(log.Count(L"CharCliOnPlayerLink (player 65536)"), 1);
        EXPECT_EQ(CharCliGetContext()->players.Count(), players);
        EXPECT_EQ(GrpMembers(GroupOf(9)), (std::vector<PlayerId>{ 3 }));
        EXPECT_TRUE(Heard().empty());
    });
}

// The game's end empties the groups with the players.
TEST_F(CharCliGroupTest, TheGamesEndEmptiesTheGroups) {
    Turn([] {
        CharCliOnPlayerLink(3, 9);
        CharCliContextReset();
        CharCliOnPlayerLink(3, 9);
        EXPECT_EQ(GrpMembers(GroupOf(9)), (std::vector<PlayerId>{ 3 }));
    });
}

//============================================================================
// Minions on a game map (messages 170 and 62)
//============================================================================
TEST_F(CharCliGroupTest, OnAGameMapTheMinionJoinsAndLeavesEveryPartyOfItsOwner) {
    Turn([] {
        MissionCliSetMapForTest(MISSION_MAP_GAME);
        MissionCliOnTeamParty(2, 0x77, 0, 0, 0, L"");
        MissionCliOnTeamParty(3, 0x88, 0, 0, 0, L"");
        MissionCliOnTeamParty(5, 0x77, 0, 0, 0, L"");
        CharCliOnMinionAdd(40, 0x77, CHAR_CLASS_MONSTER_BASE + 1);
        // Listed already: nothing, and the party client hears nothing.
        CharCliOnMinionAdd(40, 0x77, CHAR_CLASS_MONSTER_BASE + 1);
        CharCliOnMinionAdd(41, 0x99, CHAR_CLASS_MONSTER_BASE + 1);
        const std::vector<GrpTold> joined = { { 2, 40, true }, { 5, 40, true } };
        EXPECT_EQ(g_grpTold, joined);
        g_grpTold.clear();

        CharCliOnAgentRemove(40);
        CharCliOnAgentRemove(40);
        const std::vector<GrpTold> left = { { 2, 40, false }, { 5, 40, false } };
        EXPECT_EQ(g_grpTold, left);
    });
}

// In an outpost the game entries are not asked for, and without the party
// client's calls nothing is told.
TEST_F(CharCliGroupTest, OffAGameMapOrWithoutThePartyClientNobodyIsTold) {
    Turn([] {
        MissionCliSetMapForTest(MISSION_MAP_OUTPOST);
        CharCliOnMinionAdd(40, 0x77, CHAR_CLASS_MONSTER_BASE + 1);
        CharCliOnAgentRemove(40);
        EXPECT_TRUE(g_grpTold.empty());

        MissionCliSetMapForTest(MISSION_MAP_GAME);
        MissionCliOnTeamParty(2, 0x77, 0, 0, 0, L"");
        CharCliSetHooks(nullptr);
        CharCliOnMinionAdd(40, 0x77, CHAR_CLASS_MONSTER_BASE + 1);
        CharCliOnAgentRemove(40);
        EXPECT_TRUE(g_grpTold.empty());
        EXPECT_FALSE(CharCliAgentIsListed(40));
    });
}
