// CharCliTest: the character client's context, its player, class and per-agent tables and the messages that fill them, run in turns of the main event context over agents of its world.
#include "Engine/Agent/AgentFixture.h"
#include "Engine/Event/EventTestDrive.h"
#include "TestUtil.h"
#include "CharDriveTest.h"
#include "CharViewCalls.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Mission/MissionCliForTest.h"
#include "Net/Msg/Msg.h"

#include <math.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

//============================================================================
// The game channel's character-client records, as the decoder fills them
//============================================================================
void PutText (wchar_t * field, unsigned chars, const wchar_t * text) {
    memset(field, 0, chars * sizeof(wchar_t));
    for (unsigned i = 0; text[i] && i + 1 < chars; ++i)
        field[i] = text[i];
}

CharCliRecvMsg86 Msg86 (u32 classIndex, const u32 values[7], const wchar_t * name) {
    CharCliRecvMsg86 msg = {};
    msg.id               = 86;
    msg.f1               = classIndex;
    u32 * v[7]           = { &msg.f2, &msg.f3, &msg.f4, &msg.f5, &msg.f6, &msg.f7, &msg.f8 };
    for (unsigned i = 0; i < 7; ++i)
        *v[i] = values[i];
    PutText(msg.f9, arrsize(msg.f9), name);
    return msg;
}

CharCliRecvMsg87 Msg87 (u32 classIndex, u32 count, const u32 * ids) {
    CharCliRecvMsg87 msg = {};
    msg.id               = 87;
    msg.f1               = classIndex;
    msg.f2               = count;
    for (unsigned i = 0; i < count && i < arrsize(msg.f3); ++i)
        msg.f3[i] = ids[i];
    return msg;
}

CharCliRecvMsg88 Msg88 (u32 playerId, const wchar_t * name) {
    CharCliRecvMsg88 msg = {};
    msg.id               = 88;
    msg.f1               = playerId;
    PutText(msg.f2, arrsize(msg.f2), name);
    return msg;
}

// {player, agent, appearance, value (u8), value2, value3, name}
CharCliRecvMsg89 Msg89 (u32 playerId, AgentId agent, u32 appearance, u32 value, u32 value2, u32 value3,
                        const wchar_t * name) {
    CharCliRecvMsg89 msg = {};
    msg.id               = 89;
    msg.f1               = playerId;
    msg.f2               = agent;
    msg.f3               = appearance;
    msg.f4               = value;
    msg.f5               = value2;
    msg.f6               = value3;
    PutText(msg.f7, arrsize(msg.f7), name);
    return msg;
}

CharCliRecvMsg90 Msg90 (u32 playerId) {
    return CharCliRecvMsg90{ 90, playerId };
}

CharCliRecvMsg174 Msg174 (AgentId agent, u32 classIndex) {
    return CharCliRecvMsg174{ 174, agent, classIndex };
}

CharCliRecvMsg175 Msg175 (const wchar_t * name) {
    CharCliRecvMsg175 msg = {};
    msg.id                = 175;
    PutText(msg.f1, arrsize(msg.f1), name);
    return msg;
}

// Hands a record to its handler as the connection would; every handler of the
// character client keeps the connection reading.
template <class T>
void Dispatch (const T & msg) {
    unsigned     largest = 0;
    MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    ASSERT_NE(channel, nullptr);
    const MsgRecvDef * def = MsgChannelGetRecvDef(channel, msg.id);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->dispatch(&msg, nullptr));
    MsgChannelRelease(channel);
}

// The display name of a player: a reference to text 2729 with the name as
// its first literal parameter, {2729 as a value word, parameter word of kind
// 7, the name, end of the parameter, end of the string}.
std::wstring DisplayName (const wchar_t * name) {
    std::wstring coded;
    coded += (wchar_t)(0x100 + 2729);
    coded += (wchar_t)(0x100 + 7);
    coded += name;
    coded += (wchar_t)1;
    return coded;
}

std::wstring Text (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

// What the character base object would be told of message 174.
std::vector<std::pair<uintptr_t, u32>> g_overrides;
void RecordOverride (uintptr_t object, u32 classId) {
    g_overrides.push_back({ object, classId });
}

MsgConn * NoGameConnection () {
    return nullptr;
}


void CharTestOwnerNotify (const AgentNotify *) {}

// The character agents' objects of the test: the agent id as the user word.
void CharTestFactory (AgentId agent, u32, u32, AgentNotifyProc * notifyProc, uintptr_t * userWord, float[3],
                      u32[3]) {
    *notifyProc = CharTestOwnerNotify;
    *userWord   = 0x1000 + agent;
}

//============================================================================
// The fixture: the main event context with the character and mission
// clients and the engine agents in its property context
//============================================================================
class CharCliTest : public CharDriveTest {
protected:
    void SetUp () override {
        static bool s_registered = [] {
            AgentRegister();
            MissionCliRegister();
            CharCliRegister();
            // The program's other fixture may have given the game channel
            // the character client's messages already.
            unsigned     largest = 0;
            MsgChannel * channel = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
            bool         known   = channel && MsgChannelGetRecvDef(channel, 174);
            if (channel)
                MsgChannelRelease(channel);
            if (!known)
                CharCliMsgRegister();
            return true;
        }();
        (void)s_registered;
        AvResetForTest();
        AvRecordCallsForTest(true);
        g_overrides.clear();
        drive.Start();
        Turn([] {
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
            AgentRegisterDef(VD_AGENTDEF_CHAR, CharTestFactory);
            AgentRegisterDef(VD_AGENTDEF_GADGET, CharTestFactory);
        });
    }

    void TearDown () override {
        Turn([] { AgentClear(1); });
        CharCliSetClassOverrideProc(nullptr);
        CharCliSetGameConnProc(nullptr);
        EventDriveTest::TearDown();
        AvRecordCallsForTest(false);
        AvResetForTest();
    }


    // An agent of the definition in both worlds, as the server creates one.
    static void CreateAgent (AgentId id, AgentDefId def) {
        AgentCreateParams params = AgentFixture::Params(id, 100.0f, 100.0f, def);
        for (unsigned world = 0; world < WORLD_COUNT; ++world) {
            params.world = world;
            ASSERT_TRUE(AgentCreate(params));
        }
        AgNotifyDispatch();
    }
};

const u32 kNoWords[CHAR_CLASS_WORDS] = {};

std::vector<u32> Words (const u32 * words) {
    return words ? std::vector<u32>(words, words + CHAR_CLASS_WORDS) : std::vector<u32>{};
}

} // namespace

//============================================================================
// The controlled character
//============================================================================
TEST_F(CharCliTest, ControlledAgentIsZeroUntilTheMissionClientKnowsAPlayerThenThatPlayersAgent) {
    Turn([] {
        Dispatch(Msg89(3, 40, 0, 0, 0, 0, L"Other"));
        // No player id from the mission client yet.
        EXPECT_EQ(CharCliGetControlledAgentId(), 0u);
        MissionCliSetPlayerIdForTest(7);
        // A player id whose record has no agent yet.
        EXPECT_EQ(CharCliGetControlledAgentId(), 0u);
        Dispatch(Msg88(7, L"Valka"));
        EXPECT_EQ(CharCliGetControlledAgentId(), 0u);
        Dispatch(Msg89(7, 12, 0, 0, 0, 0, L"Valka"));
        EXPECT_EQ(CharCliGetControlledAgentId(), 12u);
        EXPECT_EQ(CharCliPlayerGetAgentId(3), 40u);
    });
}

TEST_F(CharCliTest, TheControlledPlayersNameIsMessage175s) {
    Turn([] {
        MissionCliSetPlayerIdForTest(7);
        Dispatch(Msg89(7, 12, 0, 0, 0, 0, L"Valka"));
        Dispatch(Msg88(8, L"Bjorn"));
        EXPECT_EQ(Text(CharCliPlayerGetName(7)), DisplayName(L"Valka"));
        Dispatch(Msg175(L"Valka the Bold"));
        EXPECT_EQ(Text(CharCliPlayerGetName(7)), L"Valka the Bold");
        // Another player keeps its display name, and the plain names stay.
        EXPECT_EQ(Text(CharCliPlayerGetName(8)), DisplayName(L"Bjorn"));
        EXPECT_EQ(Text(CharCliPlayerGetAccountName(7)), L"Valka");
        EXPECT_EQ(Text(CharCliPlayerGetAccountName2(8)), L"Bjorn");
        EXPECT_EQ(CharCliPlayerGetName(9), nullptr);
    });
}

TEST_F(CharCliTest, ANameCallbackIdOfAClassRangeIsNoName) {
    Turn([] {
        Dispatch(Msg88(1, L"Ann"));
        for (u32 id : { 0x10000000u, 0x10000001u, 0x30000001u, 0xF0000001u, 0xFFFFFFFFu })
            EXPECT_EQ(CharCliPlayerGetName(id), nullptr) << std::hex << id;
        // As the coded-text system calls it for the player references of a text.
        TextResolveFunc resolve = CharCliPlayerGetName;
        EXPECT_EQ(resolve(0x10000001), nullptr);
        EXPECT_EQ(Text(resolve(1)), DisplayName(L"Ann"));
    });
}

//============================================================================
// The player table
//============================================================================
TEST_F(CharCliTest, FindPlayerByNameStartsAtIndexOne) {
    Turn([] {
        Dispatch(Msg88(0, L"Ann"));
        Dispatch(Msg88(0, L"Zed"));
        Dispatch(Msg88(2, L"Bob"));
        Dispatch(Msg88(3, L"Ann"));
        struct Case {
            const wchar_t * name;
            PlayerId        expected;
        };
        const Case cases[] = {
            { L"Bob", 2 },
            { L"Ann", 3 },      // record 0 holds it too, but is never a player
            { L"Zed", 0 },      // only record 0 holds it
            { L"bob", 0 },      // the whole name, as written
            { L"Bo", 0 },
            { L"Bobby", 0 },
            { L"", 0 },
            { nullptr, 0 },
        };
        for (const Case & c : cases)
            EXPECT_EQ(CharCliFindPlayerByName(c.name), c.expected) << Text(c.name).c_str();
    });
}

TEST_F(CharCliTest, PlayerRecordsKeepClassWordsAndRemovalKeepsTheNames) {
    Turn([] {
        // {player, agent, appearance, value, value2, value3, name}: class words
        // {0, 0, 0, appearance, value2 with the player flag, profession, value, 0}.
        // The profession is bits 20-23 of the appearance word: 3.
        Dispatch(Msg89(5, 30, 0x12345678, 0x44, 0x30, 0x99, L"Kara"));
        const std::vector<u32> words = { 0, 0, 0, 0x12345678, 0x38, 3, 0x44, 0 };
        EXPECT_EQ(Words(CharCliPlayerGetData(5)), words);
        EXPECT_EQ(Words(CharCliGetClassRecord(CHAR_CLASS_PLAYER_BASE + 5)), words);
        EXPECT_EQ(CharCliPlayerGetAgentId(5), 30u);

        // Message 88 keeps no agent and no class words.
        Dispatch(Msg88(6, L"Lone"));
        EXPECT_EQ(CharCliPlayerGetAgentId(6), 0u);
        EXPECT_EQ(Words(CharCliPlayerGetData(6)), Words(kNoWords));

        AvClearCallsForTest();
        Dispatch(Msg90(5));
        EXPECT_EQ(CharCliPlayerGetAgentId(5), 0u);
        EXPECT_EQ(Words(CharCliPlayerGetData(5)), Words(kNoWords));
        EXPECT_EQ(CharCliPlayerGetValue(5), 0u);
        EXPECT_EQ(CharCliFindPlayerByName(L"Kara"), 5u);
        EXPECT_EQ(Text(CharCliPlayerGetName(5)), DisplayName(L"Kara"));
        // The player's agent is forgotten as when it goes away.
        const std::vector<CharViewCall> expected = { { "AvCharResetPending", { 30 } } };
        EXPECT_EQ(CharViewCallsRecorded(), expected);
    });
}

TEST_F(CharCliTest, APlayersAgentGetsItsStatusBytes) {
    Turn([] {
        Dispatch(Msg89(5, 30, 0, 0x44, 0x30, 0, L"Kara"));
        Dispatch(Msg89(6, 0, 0, 0x45, 0x30, 0, L"Nobody"));
        // Class words 5 and 6: the profession (none known to this build
        // without its appearance reader) and value.
        const std::vector<CharViewCall> expected = { { "AvCharSetStatusBytes", { 30, 0, 0x44 } } };
        EXPECT_EQ(CharViewCallsRecorded(), expected);
    });
}

TEST_F(CharCliTest, MonsterClassesKeepTheirWordsNameAndComposites) {
    Turn([] {
        const u32 values[7] = { 11, 12, 13, 14, 15, 0x16, 0x17 };
        const wchar_t name[] = { 0x100 + 55, 0 };    // a coded reference to text 55
        Dispatch(Msg86(4, values, name));
        const std::vector<u32> words = { 11, 12, 13, 14, 15, 0x16, 0, 0x17 };
        EXPECT_EQ(Words(CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + 4)), words);
        CharCliContext * context = CharCliGetContext();
        ASSERT_EQ(context->classes.Count(), 5u);
        EXPECT_EQ(Text(context->classes[4].name), name);

        const u32 ids[3] = { 70, 71, 72 };
        Dispatch(Msg87(4, 3, ids));
        EXPECT_EQ(context->classes[4].compositeCount, 3u);
        EXPECT_EQ(context->classes[4].composite[2], 72u);
        // A new description empties the composite list.
        Dispatch(Msg86(4, values, L""));
        EXPECT_EQ(context->classes[4].compositeCount, 0u);
        EXPECT_EQ(context->classes[4].name, nullptr);
    });
}

TEST_F(CharCliTest, AClassIdOfNoRangeIsUnclassed) {
    Turn([] {
        CTestLogCapture log;
        const u32 values[7] = {};
        Dispatch(Msg86(1, values, L""));
        EXPECT_NE(CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + 1), nullptr);
        for (u32 classId : { 0x00000001u, 0x10000001u, 0x40000001u, 0xF0000001u })
            EXPECT_EQ(CharCliGetClassRecord(classId), nullptr) << std::hex << classId;
        EXPECT_EQ(log.Count(L"CharCliGetClassRecord (class 0x40000001)"), 1);
        // A class the server has not described yet.
        EXPECT_EQ(CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + 2), nullptr);
        EXPECT_EQ(CharCliGetClassRecord(CHAR_CLASS_PLAYER_BASE + 9), nullptr);
    });
}

//============================================================================
// Message 174 over the world's agents
//============================================================================
TEST_F(CharCliTest, AClassOverrideReachesTheCharactersObjectAndItsView) {
    Turn([this] {
        CharCliSetClassOverrideProc(RecordOverride);
        CreateAgent(20, VD_AGENTDEF_CHAR);
        CreateAgent(21, VD_AGENTDEF_GADGET);
        AvClearCallsForTest();
        CTestLogCapture log;
        Dispatch(Msg174(20, 5));
        Dispatch(Msg174(20, 0));
        // Neither an agent the world does not know nor a gadget has a class.
        Dispatch(Msg174(22, 5));
        Dispatch(Msg174(21, 5));
        const std::vector<std::pair<uintptr_t, u32>> overrides = { { 0x1000 + 20, 0x20000005 }, { 0x1000 + 20, 0 } };
        EXPECT_EQ(g_overrides, overrides);
        const std::vector<CharViewCall> expected = {
            { "AvCharSetScale", { 20, 0x20000005 } },
            { "AvCharRecreateComposite", { 20 } },
        };
        EXPECT_EQ(CharViewCallsRecorded(), expected);
        EXPECT_EQ(log.Count(L"CharCliOnAgentClassOverride (agent 22)"), 1);
        EXPECT_EQ(log.Count(L"CharCliOnAgentClassOverride (agent 21)"), 1);
    });
}

//============================================================================
// Bad fields: one Error naming the operation, the message dropped
//============================================================================
TEST_F(CharCliTest, FieldsNoTableMayHoldAreRefused) {
    Turn([] {
        const u32 values[7] = { 1, 2, 3, 4, 5, 6, 7 };
        const u32 ids[9]    = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        const wchar_t broken[] = { 0x100 + 55, 0x100 + 7, 0 };     // a parameter without its value
        struct Case {
            std::function<void()> send;
            const wchar_t *       logged;
        };
        const Case cases[] = {
            { [] { Dispatch(Msg88(0x10000000, L"Huge")); }, L"CharCliOnPlayerName (player 0x10000000)" },
            { [] { Dispatch(Msg88(0xF0000005, L"Huge")); }, L"CharCliOnPlayerName (player 0xf0000005)" },
            { [] { Dispatch(Msg88(CHAR_PLAYER_LIMIT, L"Huge")); }, L"CharCliOnPlayerName (player 65536)" },
            { [&] { Dispatch(Msg89(0x1FFFFFFF, 2, 0, 0, 0, 0, L"Huge")); }, L"CharCliOnPlayerData (player 0x1fffffff)" },
            { [&] { Dispatch(Msg89(4, AGENT_ID_LIMIT, 0, 0, 0, 0, L"Far")); }, L"CharCliOnPlayerData (agent 1048576)" },
            { [] { Dispatch(Msg90(0x30000001)); }, L"CharCliOnPlayerRemove (player 0x30000001)" },
            { [] { Dispatch(Msg90(70000)); }, L"CharCliOnPlayerRemove (player 70000)" },
            { [&] { Dispatch(Msg86(CHAR_MONSTER_CLASS_LIMIT, values, L"")); }, L"CharCliOnMonsterClass (class 65536)" },
            { [&] { Dispatch(Msg86(3, values, broken)); }, L"CharCliOnMonsterClass (class 3)" },
            { [&] { Dispatch(Msg87(0xFFFFFFFF, 1, ids)); }, L"CharCliOnMonsterComposite (class 4294967295)" },
            { [&] { Dispatch(Msg87(3, 9, ids)); }, L"CharCliOnMonsterComposite (class 3)" },
            { [] { Dispatch(Msg174(5, CHAR_MONSTER_CLASS_LIMIT)); }, L"CharCliOnAgentClassOverride (class 65536)" },
        };
        CharCliContext * context = CharCliGetContext();
        for (const Case & c : cases) {
            CTestLogCapture log;
            c.send();
            std::vector<std::wstring> errors;
            for (const TestLogLine & line : log.Lines()) {
                if (line.first >= LOG_ERROR)
                    errors.push_back(line.second);
            }
            ASSERT_EQ(errors.size(), 1u) << Text(c.logged).c_str();
            EXPECT_NE(errors[0].find(c.logged), std::wstring::npos) << errors[0].c_str();
            // Nothing was kept.
            EXPECT_EQ(context->players.Count(), 0u);
            EXPECT_EQ(context->classes.Count(), 0u);
        }
        EXPECT_TRUE(CharViewCallsRecorded().empty());
    });
}

//============================================================================
// Reset and destruction
//============================================================================
TEST_F(CharCliTest, ResetEmptiesTheTablesAndKeepsTheExploredMap) {
    Turn([] {
        MissionCliSetPlayerIdForTest(7);
        const u32 values[7] = { 1, 2, 3, 4, 5, 6, 7 };
        Dispatch(Msg86(2, values, L""));
        Dispatch(Msg89(7, 12, 0, 0, 0, 0, L"Valka"));
        Dispatch(Msg175(L"Valka the Bold"));
        CharCliContext * context = CharCliGetContext();
        CharCliAgentRecordGrow(context, "test", 12)->appearanceValue = 99;
        // A 32 x 16 explored map whose first 256 cells are explored: one
        // band of 3 bytes, a run of no 0-bits and one of 256 1-bits.
        CharCliOnMapInitStart(32, 16, 5);
        const u32 stream[2] = { 0xFF000003, 0x00000000 };
        CharCliOnMapInitData(2, stream);
        context->mapPosition = CharCliPoint{ 5, 6, 1, 2 };

        CharCliContextReset();
        EXPECT_EQ(CharCliGetControlledAgentId(), 0u);
        EXPECT_EQ(CharCliPlayerGetName(7), nullptr);
        EXPECT_EQ(CharCliFindPlayerByName(L"Valka"), 0u);
        EXPECT_EQ(CharCliGetClassRecord(CHAR_CLASS_MONSTER_BASE + 2), nullptr);
        EXPECT_EQ(CharCliAgentGetAppearanceValue(12), 0u);
        EXPECT_EQ(context->controlledName, nullptr);
        EXPECT_EQ(context->mapPosition.x, (float)HUGE_VAL);
        EXPECT_EQ(context->mapPosition.y, (float)HUGE_VAL);
        // The explored map belongs to the player, not to the game.
        const TArray<u32> & bits = *CharCliGetMapBitsC();
        ASSERT_EQ(bits.Count(), 16u);
        EXPECT_EQ(bits[7], 0xFFFFFFFFu);
        EXPECT_EQ(bits[8], 0u);
        EXPECT_EQ(CharCliGetMapBitsD()[0], 32u);
        EXPECT_EQ(CharCliGetMapBitsD()[1], 16u);
    });
}

TEST_F(CharCliTest, AContextBesideTheGameKeepsItsOwnTables) {
    // A playback beside the game: a property context of its own.
    PropContext * playback = PropContextCreate(0);
    ASSERT_NE(playback->slots[PROP_SLOT_CHAR], nullptr);
    Turn([playback] {
        Dispatch(Msg88(1, L"Live"));
        PropContext * game = PropContextGet();
        PropContextSet(playback);
        EXPECT_EQ(CharCliFindPlayerByName(L"Live"), 0u);
        Dispatch(Msg88(1, L"Replayed"));
        Dispatch(Msg175(L"Replayed"));
        PropContextSet(game);
        EXPECT_EQ(CharCliFindPlayerByName(L"Live"), 1u);
        EXPECT_EQ(CharCliFindPlayerByName(L"Replayed"), 0u);
        EXPECT_EQ(CharCliGetContext()->controlledName, nullptr);
    });
    PropContextSet(playback);
    EXPECT_EQ(CharCliFindPlayerByName(L"Replayed"), 1u);
    PropContextSet(nullptr);
    PropContextDestroy(playback);
}

//============================================================================
// Commands
//============================================================================
TEST_F(CharCliTest, ACommandWithoutAGameConnectionSendsNothing) {
    Turn([] {
        const u32 record[3] = { 86, 5, 0 };     // {hero, 0}
        CTestLogCapture log;
        EXPECT_FALSE(CharCliSend(sizeof(record), record));
        CharCliSetGameConnProc(NoGameConnection);
        EXPECT_FALSE(CharCliSend(sizeof(record), record));
        EXPECT_EQ(log.Count(L"CharCliSend (message 86): no game connection"), 2);
    });
}
