// CharCliAgentTest: character agents of a driven game context with the character client's real tables: their base objects, class words, names, allegiance and minions.
#include "Engine/Agent/AgentFixture.h"
#include "Engine/Event/EventTestDrive.h"
#include "TestUtil.h"
#include "CharDriveTest.h"
#include "CharViewCalls.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/MissionCliForTest.h"
#include "Net/Msg/Msg.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

template <class T>
void Deliver (const T & msg) {
    unsigned     largest = 0;
    MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    ASSERT_NE(channel, nullptr);
    const MsgRecvDef * def = MsgChannelGetRecvDef(channel, msg.id);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->dispatch(&msg, nullptr));
    MsgChannelRelease(channel);
}

void FillText (wchar_t * field, unsigned chars, const wchar_t * text) {
    memset(field, 0, chars * sizeof(wchar_t));
    for (unsigned i = 0; text[i] && i + 1 < chars; ++i)
        field[i] = text[i];
}

// A monster class {flags (class word 4), level (class word 7)} and its coded name.
void DescribeMonster (u32 classIndex, u32 flags, u32 level, const wchar_t * name) {
    CharCliRecvMsg86 msg = {};
    msg.id               = 86;
    msg.f1               = classIndex;
    msg.f6               = flags;     // value5: class word 4
    msg.f8               = level;     // value7: class word 7
    FillText(msg.f9, arrsize(msg.f9), name);
    Deliver(msg);
}

void DescribePlayer (u32 playerId, AgentId agent, const wchar_t * name) {
    CharCliRecvMsg89 msg = {};
    msg.id               = 89;
    msg.f1               = playerId;
    msg.f2               = agent;
    FillText(msg.f7, arrsize(msg.f7), name);
    Deliver(msg);
}

void OwnTeam (u32 token) {
    Deliver(CharCliRecvMsg242{ 242, token });
}

void NameAgent (AgentId agent, const wchar_t * name) {
    CharCliRecvMsg155 msg = {};
    msg.id                = 155;
    msg.f1                = agent;
    FillText(msg.f2, arrsize(msg.f2), name);
    Deliver(msg);
}

void ListMinion (AgentId agent, u32 owner, u32 classId) {
    Deliver(CharCliRecvMsg170{ 170, agent, owner, classId });
}


// The character client's own broadcasts: {message, agent, name}.
struct Heard {
    u32          msgId;
    AgentId      agent;
    std::wstring name;
};
std::vector<Heard> g_heard;

void HearBroadcast (u32 msgId, const void * data) {
    Heard heard = { msgId, ((const u32 *)data)[0], L"" };
    if (msgId == 0x1000001E) {
        struct Named {
            u32             agent;
            const wchar_t * name;
        };
        heard.name = ((const Named *)data)->name;
    }
    g_heard.push_back(heard);
}

const u32 MULTI_ANIM = ('a' << 24) | ('n' << 16) | ('i' << 8) | 'm';
const u32 MULTI_NONC = ('n' << 24) | ('o' << 16) | ('n' << 8) | 'c';
const u32 OWN_TEAM   = 0x1234;
const u32 FOE_TEAM   = 0x5678;

// A coded reference to a text of the string files: one unit 0x100 + id.
std::wstring Coded (unsigned textId) {
    return std::wstring(1, (wchar_t)(0x100 + textId));
}

bool CharMessagesRegistered () {
    unsigned     largest = 0;
    MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    if (!channel)
        return false;
    bool known = MsgChannelGetRecvDef(channel, 174) != nullptr;
    MsgChannelRelease(channel);
    return known;
}

//============================================================================
// The main event context with the engine agents, the mission client and the
// character client as the game's start-up joins them
//============================================================================
class CharCliAgentTest : public CharDriveTest {
protected:
    void SetUp () override {
        // The game channel takes the character client's messages once per
        // process; the program's other fixture may have given them already.
        AgentRegister();
        MissionCliRegister();
        if (!CharMessagesRegistered())
            CharCliMsgRegister();
        // The start-up registration, which also joins the base objects.
        CharCliRegister();
        AvResetForTest();
        AvRecordCallsForTest(true);
        g_heard.clear();
        CharCliSetBroadcastForTest(HearBroadcast);
        drive.Start();
        Turn([] {
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
        });
    }

    void TearDown () override {
        if (drive.Alive())
            Turn([] { AgentClear(1); });
        EventDriveTest::TearDown();
        CharCliSetBroadcastForTest(nullptr);
        AvRecordCallsForTest(false);
        AvResetForTest();
    }



    static CCharCliBase * Object (AgentId id) {
        AgentDefId def  = 0;
        uintptr_t  user = 0;
        EXPECT_EQ(AgentGetInfo(id, &def, &user), 1);
        EXPECT_EQ(def, (AgentDefId)VD_AGENTDEF_CHAR);
        return (CCharCliBase *)user;
    }
};

} // namespace

//============================================================================
// The base objects over the real tables
//============================================================================
TEST_F(CharCliAgentTest, TheControlledPlayersCharacterIsControlledListedAndMarked) {
    Turn([] {
        MissionCliSetPlayerIdForTest(7);
        OwnTeam(OWN_TEAM);
        DescribePlayer(7, 30, L"Valka");
        DescribeMonster(2, 0, 5, Coded(40).c_str());
        AvClearCallsForTest();
        CreateChar(30, CHAR_CLASS_PLAYER_BASE + 7, OWN_TEAM);
        CreateChar(31, CHAR_CLASS_MONSTER_BASE + 2, FOE_TEAM);

        CharCliContext * context = CharCliGetContext();
        CCharCliBase *   hero    = Object(30);
        CCharCliBase *   monster = Object(31);
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(monster, nullptr);
        EXPECT_EQ(context->playerControlledChar, (void *)hero);
        EXPECT_TRUE(hero->m_flags & FLAG_CONTROLLED);
        EXPECT_FALSE(monster->m_flags & FLAG_CONTROLLED);
        // Both are in the context's list, in the order they came.
        EXPECT_EQ(context->objects.Head(), hero);
        EXPECT_EQ(context->objects.Next(hero), monster);

        // The server hands the player its character: the view marks it.
        AgentNotify notify = {};
        notify.code        = NOTIFY_SERVER;
        notify.targetAgent = 30;
        notify.targetDef   = VD_AGENTDEF_CHAR;
        notify.targetUser  = (uintptr_t)hero;
        notify.data        = 1;
        CharCliBaseOnNotify(&notify);
        EXPECT_EQ(context->controlledPlayerId, 7u);

        const std::vector<CharViewCall> expected = {
            { "AvCharCreateForPlayer", { 30, CHAR_CLASS_PLAYER_BASE + 7, 7 } },
            { "FrameBroadcast", { 0x10000007, 30 } },
            { "AvCharCreate", { 31, CHAR_CLASS_MONSTER_BASE + 2 } },
            { "FrameBroadcast", { 0x10000007, 31 } },
            { "AvSetMarkedAgent", { 30 } },
            { "FrameBroadcast", { 0x10000022, 30 } },
        };
        EXPECT_EQ(CharViewCallsRecorded(), expected);
    });
}

// The object made for an agent starts from the status of the agent's pools,
// which the context keeps until the game ends.
TEST_F(CharCliAgentTest, AnObjectStartsFromItsAgentsPoolStatus) {
    Turn([] {
        DescribeMonster(2, 0, 5, Coded(40).c_str());
        CharCliContext * context = CharCliGetContext();
        CharAgentPools * dead    = CharAgentPoolTableGrow(&context->pools, 31, "test");
        ASSERT_NE(dead, nullptr);
        CharAgentPoolsSetFlags(dead, CHAR_STATUS_DEAD);
        CreateChar(31, CHAR_CLASS_MONSTER_BASE + 2, FOE_TEAM);
        CreateChar(32, CHAR_CLASS_MONSTER_BASE + 2, FOE_TEAM);
        ASSERT_NE(Object(31), nullptr);
        ASSERT_NE(Object(32), nullptr);
        EXPECT_TRUE(Object(31)->status & CHAR_STATUS_DEAD);
        EXPECT_FALSE(Object(32)->status & CHAR_STATUS_DEAD);

        CharCliContextReset();
        EXPECT_EQ(CharAgentPoolTableFind(&context->pools, 31), nullptr);
    });
}

//============================================================================
// Classes, names and allegiance
//============================================================================
TEST_F(CharCliAgentTest, AnOverrideClassDrawsNamesAndLevelsTheBaseClassDecidesAllegiance) {
    Turn([] {
        OwnTeam(OWN_TEAM);
        DescribeMonster(4, 0x0, 3, Coded(41).c_str());      // own team: 4
        DescribeMonster(5, 0x30, 30, Coded(42).c_str());    // own team: 1
        CreateChar(20, CHAR_CLASS_MONSTER_BASE + 4, OWN_TEAM);
        EXPECT_EQ(CharCliAgentGetClassWord(20), 3u);
        EXPECT_EQ(std::wstring(CharCliGetDisplayName(20)), Coded(41));

        AvClearCallsForTest();
        Deliver(CharCliRecvMsg174{ 174, 20, 5 });
        EXPECT_EQ(Object(20)->classOverride, CHAR_CLASS_MONSTER_BASE + 5);
        const std::vector<CharViewCall> scaled = { { "AvCharSetScale", { 20, CHAR_CLASS_MONSTER_BASE + 5 } } };
        EXPECT_EQ(CharViewCallsRecorded(), scaled);
        EXPECT_EQ(CharCliAgentGetClassRecord(20), CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + 5));
        EXPECT_EQ(CharCliAgentGetBaseClassRecord(20), CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + 4));
        EXPECT_EQ(CharCliAgentGetClassWord(20), 30u);
        EXPECT_EQ(std::wstring(CharCliGetDisplayName(20)), Coded(42));
        EXPECT_EQ(CharCliAgentGetAllegiance(20), 4u);

        // Cleared, the base class draws and names again.
        Deliver(CharCliRecvMsg174{ 174, 20, 0 });
        EXPECT_EQ(Object(20)->classOverride, 0u);
        EXPECT_EQ(std::wstring(CharCliGetDisplayName(20)), Coded(41));
    });
}

TEST_F(CharCliAgentTest, AllegianceFollowsTheTeamAndTheBaseClassFlags) {
    static const struct {
        u32 classFlags;     // class word 4 of a monster class; ~0u: a player
        u32 team;
        u32 allegiance;
        bool friendly;
    } cases[] = {
        { ~0u, OWN_TEAM, 1, true },
        { 0x10, OWN_TEAM, 1, true },
        { 0x20, OWN_TEAM, 1, true },
        { 0x0, OWN_TEAM, 4, true },
        { 0x100, OWN_TEAM, 5, true },
        { 0x200, OWN_TEAM, 6, true },
        { 0x0, FOE_TEAM, 3, false },
        { ~0u, FOE_TEAM, 3, false },
        // Animals are never hostile, though a neutral team's test would take them too.
        { 0x0, MULTI_ANIM, 2, true },
        { 0x30, MULTI_NONC, 6, true },
    };
    Turn([] {
        OwnTeam(OWN_TEAM);
        AgentId agent = 100;
        for (const auto & c : cases) {
            u32 classId = 0;
            if (c.classFlags == ~0u) {
                DescribePlayer(agent, agent, L"P");
                classId = CHAR_CLASS_PLAYER_BASE + agent;
            }
            else {
                DescribeMonster(agent, c.classFlags, 1, L"");
                classId = CHAR_CLASS_MONSTER_BASE + agent;
            }
            CreateChar(agent, classId, c.team);
            u32 allegiance = CharCliAgentGetAllegiance(agent);
            EXPECT_EQ(allegiance, c.allegiance) << "flags " << std::hex << c.classFlags << " team " << c.team;
            EXPECT_EQ(CharCliAllegianceIsFriendly(allegiance), c.friendly) << allegiance;
            ++agent;
        }
        EXPECT_FALSE(CharCliAllegianceIsFriendly(0));
    });
}

TEST_F(CharCliAgentTest, TheControlledCharactersNameGoesBeforeItsAgentNameAndAnUnknownAgentIsText3) {
    Turn([] {
        MissionCliSetPlayerIdForTest(7);
        OwnTeam(OWN_TEAM);
        DescribePlayer(7, 30, L"Valka");
        DescribePlayer(8, 31, L"Bjorn");
        CreateChar(30, CHAR_CLASS_PLAYER_BASE + 7, OWN_TEAM);
        CreateChar(31, CHAR_CLASS_PLAYER_BASE + 8, OWN_TEAM);
        NameAgent(30, Coded(50).c_str());
        NameAgent(31, Coded(51).c_str());
        // No name of message 175 yet: the agent's own.
        EXPECT_EQ(std::wstring(CharCliGetDisplayName(30)), Coded(50));
        CharCliRecvMsg175 named = {};
        named.id                = 175;
        FillText(named.f1, arrsize(named.f1), L"Valka the Bold");
        Deliver(named);
        EXPECT_EQ(std::wstring(CharCliGetDisplayName(30)), L"Valka the Bold");
        EXPECT_EQ(std::wstring(CharCliGetDisplayName(31)), Coded(51));
        EXPECT_EQ(std::wstring(CharCliGetDisplayName(99)), std::wstring(TextBuild(3)));
    });
}

//============================================================================
// Minions (155, 170, 62)
//============================================================================
TEST_F(CharCliAgentTest, AMinionsNameIsBroadcastOnlyWhenItChanges) {
    Turn([] {
        ListMinion(40, 9, CHAR_CLASS_MONSTER_BASE + 3);
        NameAgent(41, Coded(60).c_str());                       // not listed: nothing
        NameAgent(40, Coded(61).c_str());                       // first name
        NameAgent(40, Coded(61).c_str());                       // the stored name
        NameAgent(40, Coded(62).c_str());                       // changed
        ASSERT_EQ(g_heard.size(), 2u);
        EXPECT_EQ(g_heard[0].msgId, 0x1000001Eu);
        EXPECT_EQ(g_heard[0].agent, 40u);
        EXPECT_EQ(g_heard[0].name, Coded(61));
        EXPECT_EQ(g_heard[1].name, Coded(62));
    });
}

TEST_F(CharCliAgentTest, ASecondListingOfAMinionChangesNothing) {
    Turn([] {
        ListMinion(40, 9, CHAR_CLASS_MONSTER_BASE + 3);
        ListMinion(12, 9, CHAR_CLASS_MONSTER_BASE + 3);
        ListMinion(40, 11, CHAR_CLASS_MONSTER_BASE + 6);
        CharCliContext * context = CharCliGetContext();
        ASSERT_EQ(context->minions.Count(), 2u);
        EXPECT_EQ(context->minions[0].agent, 12u);
        EXPECT_EQ(context->minions[1].agent, 40u);
        EXPECT_EQ(context->minions[1].owner, 9u);
        EXPECT_EQ(context->minions[1].classId, CHAR_CLASS_MONSTER_BASE + 3);
        EXPECT_TRUE(CharCliAgentIsListed(40));
        EXPECT_FALSE(CharCliAgentIsListed(41));

        // The agent goes: its entry with it.
        Deliver(CharCliRecvMsg62{ 62, 40 });
        EXPECT_FALSE(CharCliAgentIsListed(40));
        EXPECT_TRUE(CharCliAgentIsListed(12));
    });
}

//============================================================================
// Bad input
//============================================================================
TEST_F(CharCliAgentTest, FieldsNoTableMayHoldAreRefused) {
    Turn([] {
        CTestLogCapture log;
        NameAgent(AGENT_ID_LIMIT, Coded(60).c_str());
        ListMinion(AGENT_ID_LIMIT, 1, CHAR_CLASS_MONSTER_BASE + 1);
        ListMinion(5, 1, CHAR_CLASS_PLAYER_BASE + 1);
        const wchar_t broken[] = { 0x100 + 55, 0x100 + 7, 0 };    // a parameter without its value
        NameAgent(6, broken);
        EXPECT_EQ(log.Count(L"CharCliOnAgentName (agent 1048576)"), 1);
        EXPECT_EQ(log.Count(L"CharCliOnMinionAdd (agent 1048576)"), 1);
        EXPECT_EQ(log.Count(L"CharCliOnMinionAdd (agent 5)"), 1);
        EXPECT_EQ(log.Count(L"CharCliOnAgentName (agent 6)"), 1);
        CharCliContext * context = CharCliGetContext();
        EXPECT_EQ(context->minions.Count(), 0u);
        EXPECT_LE(context->agents.Count(), 7u);
    });
}
