// CharCliEventTest: agent events, values, equipment and status of characters in a driven game context, read in the agent view's recorded calls and the character client's broadcasts.
#include "Engine/Agent/AgentFixture.h"
#include "Engine/Event/EventTestDrive.h"
#include "TestUtil.h"
#include "CharDriveTest.h"
#include "CharViewCalls.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Sound/Snd.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Const/ConstEffect.h"
#include "Game/Item/ItemCliInt.h"
#include "Game/Mission/MissionCliForTest.h"

#include <math.h>
#include <string.h>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The calls recorded since the last look, which clears them.
std::vector<CharViewCall> EvViewCalls () {
    std::vector<CharViewCall> seen = CharViewCallsRecorded();
    AvClearCallsForTest();
    return seen;
}

u32 EvBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The character client's own broadcasts, as {message, words}.
std::vector<CharViewCall> g_evHeard;

void EvHear (u32 msgId, const void * data) {
    const u32 * words = (const u32 *)data;
    unsigned    count = msgId == 0x10000031 ? 2 : msgId == 0x10000025 ? 2 : 1;
    CharViewCall      heard = { std::to_string(msgId - 0x10000000), std::vector<u32>(words, words + count) };
    g_evHeard.push_back(heard);
}

std::vector<CharViewCall> EvHeard () {
    std::vector<CharViewCall> heard = std::move(g_evHeard);
    g_evHeard.clear();
    return heard;
}

// The paths handed to the model preload.
std::vector<std::wstring> g_evPreloaded;

int EvPreload (const wchar_t * fileName) {
    g_evPreloaded.push_back(fileName);
    return 0;
}

// Sounds as handles of their own: each plays until the test ends it.
struct EvSound : CRefObj {
    bool     playing  = true;
    Vec3     position = {};
    u32      flags    = 0;
};
std::vector<EvSound *> g_evSounds;
unsigned               g_evSoundsAlive;

struct EvSoundObject : EvSound {
    EvSoundObject () { ++g_evSoundsAlive; }
    ~EvSoundObject () override { --g_evSoundsAlive; }
};

HandleRec * EvPlay3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance) {
    (void)path;
    (void)distance;
    EvSoundObject * sound = new EvSoundObject;
    sound->position       = position;
    sound->flags          = flags;
    g_evSounds.push_back(sound);
    return HandleCreate(sound, "HSound", SND_SOUND_KEY, nullptr, nullptr);
}

bool EvIsPlaying (HandleRec * handle) {
    return ((EvSound *)HandleGetObject(handle, SND_SOUND_KEY))->playing;
}

std::vector<unsigned> g_evStopFades;

void EvStop (HandleRec * handle, unsigned fadeMs) {
    // Stopped while its handle is open.
    ASSERT_NE(HandleGetObject(handle, SND_SOUND_KEY), nullptr);
    g_evStopFades.push_back(fadeMs);
}

const CharCliSoundProcs kEvSound = { EvPlay3d, EvIsPlaying, EvStop };

// Counts the Error lines naming the operation.
int EvErrors (CTestLogCapture & log, const wchar_t * op) {
    int errors = 0;
    for (const TestLogLine & line : log.Lines())
        errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
    return errors;
}

const u32     EV_TEAM    = 0x1234;
const u32     EV_CLASS   = 2;
const AgentId EV_AGENT   = 40;
const AgentId EV_SOURCE  = 41;

//============================================================================
// The main event context with the engine agents, the item, mission and
// character clients as the game's start-up joins them
//============================================================================
class CharCliEventTest : public CharDriveTest {
protected:
    void SetUp () override {
        AgentRegister();
        ItemCliRegister();
        MissionCliRegister();
        CharCliRegister();
        AvResetForTest();
        AvRecordCallsForTest(true);
        g_evHeard.clear();
        g_evPreloaded.clear();
        g_evSounds.clear();
        CharCliSetBroadcastForTest(EvHear);
        CharCliSetPreloadForTest(EvPreload);
        CharCliSetSoundForTest(&kEvSound);
        drive.Start();
        Turn([] {
            const float rect[4] = { 0, 0, 4096, 4096 };
            AgentSetWorldRect(rect);
            const u32 words[CHAR_CLASS_WORDS] = {};
            CharCliOnMonsterClass(EV_CLASS, words, L"", 1);
        });
    }

    void TearDown () override {
        if (drive.Alive())
            Turn([] { AgentClear(1); });
        EventDriveTest::TearDown();
        CharCliSetBroadcastForTest(nullptr);
        CharCliSetPreloadForTest(nullptr);
        CharCliSetSoundForTest(nullptr);
        AvRecordCallsForTest(false);
        AvResetForTest();
    }


    // A monster character of the fixture's class and team; its creation's
    // view calls are dropped.
    static void CreateMonster (AgentId id, float y = 100.0f) {
        CreateChar(id, CHAR_CLASS_MONSTER_BASE + EV_CLASS, EV_TEAM, y);
        AvClearCallsForTest();
    }

    static CCharCliBase * Object (AgentId id) {
        AgentDefId def  = 0;
        uintptr_t  user = 0;
        EXPECT_EQ(AgentGetInfo(id, &def, &user), 1);
        return (CCharCliBase *)user;
    }

    // An item the server defined: its model file and kind.
    static void DefineItem (ItemId id, u32 fileId, u32 kind) {
        bool existed = false;
        ASSERT_TRUE(ItemCliItemDefine(id, fileId, kind, 0, 0, 0, 0, 0, 1, &existed));
    }
};

//============================================================================
// Agent events
//============================================================================
// A synthetic client keeps the pools, base objects, pending source and the
// agent of event 64 as ever, but tells the view nothing and keeps its
// staging words and per-agent records as they were.
TEST_F(CharCliEventTest, ASyntheticClientChangesPoolsAndObjectsButCallsNoView) {
    Turn([] {
        CreateMonster(EV_AGENT);
        CharCliContext * context = CharCliGetContext();
        context->clientFlags     = CHAR_CLIENT_FLAG_SYNTH;

        CharCliOnAgentEvent(42, EV_AGENT, 0, 300);      // health range
        CharCliOnAgentEvent(8, EV_AGENT, 0, 1);         // the base object locks its movement
        CharCliOnAgentEvent(10, EV_AGENT, 0, 77);
        CharCliOnAgentEvent(64, EV_AGENT, 0, 0);
        CharCliOnAgentEvent(23, EV_AGENT, 0, 5);
        CharCliOnAgentEvent(0, EV_AGENT, 0, 9);
        CharCliOnAgentEvent(36, EV_AGENT, 0, 12);
        CharCliOnAgentEvent(14, EV_AGENT, 2, 3);
        CharCliOnAgentFloat(16, EV_AGENT, EV_SOURCE, -0.25f);
        CharCliOnAgentFloat(33, EV_AGENT, 0, 0.5f);

        EXPECT_EQ(EvViewCalls(), std::vector<CharViewCall>{});
        EXPECT_EQ(EvHeard(), std::vector<CharViewCall>{});
        const CharAgentPools * pools = CharAgentPoolTableFind(&context->pools, EV_AGENT);
        ASSERT_NE(pools, nullptr);
        EXPECT_EQ(pools->pool[CHAR_POOL_HEALTH].range, 300.0f);
        EXPECT_TRUE(Object(EV_AGENT)->m_flags & CHAR_BASE_FLAG_MOVE_LOCKED);
        // The value did not take the staged source: no view call took it.
        EXPECT_EQ(context->pendingSource, 77u);
        EXPECT_EQ(context->lastEvent64Agent, EV_AGENT);
        for (u32 word : context->staging)
            EXPECT_EQ(word, 0u);
        EXPECT_EQ(CharCliAgentGetAppearanceValue(EV_AGENT), 0u);
        EXPECT_EQ(CharCliAgentGetEquipSlot(EV_AGENT, 2), 0u);
        EXPECT_EQ(CharCliAgentGetClassWord(EV_AGENT), 0u);

        // The same client without the flag tells the view.
        context->clientFlags = 0;
        CharCliOnAgentEvent(36, EV_AGENT, 0, 12);
        EXPECT_EQ(EvViewCalls(), (std::vector<CharViewCall>{ { "AvCharSetLevel", { EV_AGENT, 12 } } }));
        EXPECT_EQ(CharCliAgentGetClassWord(EV_AGENT), 12u);
    });
}

// Events 23..27 stage words; the next 22 sends exactly one action, the
// first of 7, 8, 6, 5 whose word is staged, and clears every word.
TEST_F(CharCliEventTest, StagedWordsShapeOneActionOfTheNextEvent22) {
    struct Case {
        std::vector<u32> staged;    // event types, each staging its type * 10
        CharViewCall           call;
    };
    const Case cases[] = {
        { { 23, 24, 25, 26, 27 }, { "AvCharQueueAction7", { EV_AGENT, 900, 260 } } },
        { { 27, 25, 24, 23 }, { "AvCharQueueAction8", { EV_AGENT, 900, 270 } } },
        { { 25, 24, 23 }, { "AvCharQueueAction6", { EV_AGENT, 900, 250 } } },
        { { 24, 23 }, { "AvCharQueueAction5", { EV_AGENT, 900, 240, 230 } } },
        { {}, { "AvCharQueueAction5", { EV_AGENT, 900, 0, 0 } } },
    };
    Turn([&] {
        for (const Case & c : cases) {
            for (u32 type : c.staged)
                CharCliOnAgentEvent(type, EV_AGENT, 0, type * 10);
            EXPECT_EQ(EvViewCalls(), std::vector<CharViewCall>{});
            CharCliOnAgentEvent(22, EV_AGENT, 0, 900);
            EXPECT_EQ(EvViewCalls(), std::vector<CharViewCall>{ c.call }) << c.call;
            // Nothing staged is left for the next one.
            CharCliOnAgentEvent(22, EV_AGENT, 0, 900);
            EXPECT_EQ(EvViewCalls(), (std::vector<CharViewCall>{ { "AvCharQueueAction5", { EV_AGENT, 900, 0, 0 } } }));
        }

        // Event 28 marks its action 5 and clears the staging as well.
        CharCliOnAgentEvent(26, EV_AGENT, 0, 7);
        CharCliOnAgentEvent(24, EV_AGENT, 0, 8);
        CharCliOnAgentEvent(23, EV_AGENT, 0, 0x3);
        CharCliOnAgentEvent(28, EV_AGENT, 0, 900);
        CharCliOnAgentEvent(22, EV_AGENT, 0, 901);
        EXPECT_EQ(EvViewCalls(), (std::vector<CharViewCall>{ { "AvCharQueueAction5", { EV_AGENT, 900, 8, 0x13 } },
                                                       { "AvCharQueueAction5", { EV_AGENT, 901, 0, 0 } } }));
    });
}

// What one game staged does not reach the first action of the next.
TEST_F(CharCliEventTest, AResetGameStartsWithNothingStaged) {
    Turn([] {
        for (u32 type = 23; type <= 27; ++type)
            CharCliOnAgentEvent(type, EV_AGENT, 0, type);
        CharCliOnAgentEvent(10, EV_AGENT, 0, 55);
        CharCliContextReset();
        CharCliOnAgentEvent(22, EV_AGENT, 0, 1);
        CharCliOnAgentFloat(16, EV_AGENT, EV_SOURCE, 1.0f);
        EXPECT_EQ(EvViewCalls(),
                  (std::vector<CharViewCall>{ { "AvCharQueueAction5", { EV_AGENT, 1, 0, 0 } },
                                        { "AvCharQueueSideAction2", { EV_AGENT, EV_SOURCE, EvBits(1.0f), 0, 0 } } }));
    });
}

// Event 10 stages a source that the next value of a taking channel passes
// on once; a second value passes 0.
TEST_F(CharCliEventTest, TheStagedSourcePassesOnce) {
    struct Case {
        u32    channel;
        CharViewCall taken;     // with the staged source 55
        CharViewCall again;
    };
    const float v     = -0.5f;
    const Case  cases[] = {
        { 16, { "AvCharQueueSideAction2", { EV_AGENT, EV_SOURCE, EvBits(v), 55, 0 } },
          { "AvCharQueueSideAction2", { EV_AGENT, EV_SOURCE, EvBits(v), 0, 0 } } },
        { 18, { "AvCharQueueSideAction2", { EV_AGENT, EV_SOURCE, EvBits(v), 55, 2 } },
          { "AvCharQueueSideAction2", { EV_AGENT, EV_SOURCE, EvBits(v), 0, 2 } } },
        { 56, { "AvCharQueueSideAction11", { EV_AGENT, EV_SOURCE, 1, EvBits(v), 55, 1 } },
          { "AvCharQueueSideAction11", { EV_AGENT, EV_SOURCE, 1, EvBits(v), 0, 1 } } },
    };
    Turn([&] {
        for (const Case & c : cases) {
            CharCliOnAgentEvent(10, EV_AGENT, 0, 55);
            // A channel that takes no source leaves it staged.
            CharCliOnAgentFloat(52, EV_AGENT, EV_SOURCE, v);
            CharCliOnAgentFloat(c.channel, EV_AGENT, EV_SOURCE, v);
            CharCliOnAgentFloat(c.channel, EV_AGENT, EV_SOURCE, v);
            const std::vector<CharViewCall> expected = {
                { "AvCharQueueSideAction11", { EV_AGENT, EV_SOURCE, 0, EvBits(v), 0, 0 } }, c.taken, c.again
            };
            EXPECT_EQ(EvViewCalls(), expected) << "channel " << c.channel;
        }
    });
}

// Events 4, 50 and 60 turn a character towards their source; other events
// and a missing source leave it facing as it was.
TEST_F(CharCliEventTest, AttacksTurnTheCharacterTowardsTheirSource) {
    struct Case {
        u32     type;
        AgentId source;
        bool    turns;
    };
    const Case cases[] = {
        { 4, EV_SOURCE, true }, { 50, EV_SOURCE, true }, { 60, EV_SOURCE, true },
        { 38, EV_SOURCE, false }, { 4, 0, false }, { 4, 99, false },    // 99: no agent
    };
    Turn([&] {
        CreateMonster(EV_AGENT);
        CreateMonster(EV_SOURCE, 300.0f);      // one along x, 200 along y
        Agent * agent = AgentFind(WORLD_ASYNC, EV_AGENT);
        for (const Case & c : cases) {
            agent->targetAngle = 7.0f;
            CharCliOnAgentEvent(c.type, EV_AGENT, c.source, 0);
            const float expected = atan2f(200.0f, 1.0f);
            if (c.turns)
                EXPECT_NEAR(agent->targetAngle, expected, 1e-5f) << "type " << c.type;
            else
                EXPECT_EQ(agent->targetAngle, 7.0f) << "type " << c.type << ", source " << c.source;
        }
    });
}

//============================================================================
// Equipment
//============================================================================
// Message 110 replacing a costume takes the old aura off before the new one
// goes on (its model preloaded), then shows the item.
TEST_F(CharCliEventTest, ACostumeChangeRemovesTheOldAuraBeforeAddingTheNew) {
    Turn([] {
        CreateMonster(EV_AGENT);
        DefineItem(501, 3980, 12);      // headgear costume of aura 41
        DefineItem(502, 4350, 12);      // headgear costume of aura 43
        DefineItem(503, 3803, 12);      // body costume of aura 0
        DefineItem(504, 77, 12);        // no costume
        u32 items[9] = {};
        items[8]     = 501;
        CharCliOnEquipAll(EV_AGENT, items);
        EvViewCalls();
        g_evPreloaded.clear();

        items[7] = 503;
        items[8] = 502;
        CharCliOnEquipAll(EV_AGENT, items);
        const std::vector<CharViewCall> expected = {
            { "AvCharClearEquipSlot", { EV_AGENT, 0 } },
            { "AvCharClearEquipSlot", { EV_AGENT, 1 } },
            { "AvCharClearEquipSlot", { EV_AGENT, 2 } },
            { "AvCharClearEquipSlot", { EV_AGENT, 5 } },
            { "AvCharClearEquipSlot", { EV_AGENT, 3 } },
            { "AvCharClearEquipSlot", { EV_AGENT, 6 } },
            { "AvCharClearEquipSlot", { EV_AGENT, 4 } },
            { "AvCharQueueSideAction0", { EV_AGENT, 0, 1 } },
            { "AvCharSetEquipSlot", { EV_AGENT, 7, 503 } },
            { "AvCharQueueSideAction0", { EV_AGENT, 41, 0 } },
            { "AvCharQueueSideAction0", { EV_AGENT, 43, 1 } },
            { "AvCharSetEquipSlot", { EV_AGENT, 8, 502 } },
        };
        EXPECT_EQ(EvViewCalls(), expected);
        wchar_t aura0[3];
        wchar_t aura43[3];
        ASSERT_TRUE(MakeArchiveFilePath(ConstAuraGet(0)->modelFileId, aura0));
        ASSERT_TRUE(MakeArchiveFilePath(ConstAuraGet(43)->modelFileId, aura43));
        EXPECT_EQ(g_evPreloaded, (std::vector<std::wstring>{ aura0, aura43 }));
        EXPECT_EQ(Object(EV_AGENT)->props[8], 502u);

        // An item of no costume carries no aura on or off.
        CharCliOnEquipProp(EV_AGENT, 8, 504);
        CharCliOnEquipProp(EV_AGENT, 8, 0);
        EXPECT_EQ(EvViewCalls(), (std::vector<CharViewCall>{ { "AvCharQueueSideAction0", { EV_AGENT, 43, 0 } },
                                                       { "AvCharSetEquipSlot", { EV_AGENT, 8, 504 } },
                                                       { "AvCharClearEquipSlot", { EV_AGENT, 8 } } }));
    });
}

// Prop 0 tells the windows when a bundle comes into or leaves the hands: a
// bundle replacing a bundle only comes.
TEST_F(CharCliEventTest, APropZeroChangeTellsOfBundlesHeld) {
    struct Case {
        u32                 item;
        std::vector<CharViewCall> heard;
    };
    const Case cases[] = {
        { 601, { { "49", { EV_AGENT, 601 } } } },    // a bundle into empty hands
        { 602, { { "49", { EV_AGENT, 602 } } } },    // a bundle for a bundle: only 0x10000031
        { 602, {} },                                 // no change
        { 603, { { "50", { EV_AGENT } } } },         // a sword for a bundle
        { 604, {} },                                 // a sword for a sword
        { 601, { { "49", { EV_AGENT, 601 } } } },
        { 0, { { "50", { EV_AGENT } } } },
    };
    Turn([&] {
        CreateMonster(EV_AGENT);
        DefineItem(601, 1, 6);
        DefineItem(602, 2, 6);
        DefineItem(603, 3, 2);
        DefineItem(604, 4, 2);
        for (const Case & c : cases) {
            CharCliOnEquipProp(EV_AGENT, 0, c.item);
            EXPECT_EQ(EvHeard(), c.heard) << "item " << c.item;
        }
        // Message 109 says the same of prop 0.
        const u32 main[2] = { 602, 0 };
        CharCliOnEquipMain(EV_AGENT, main);
        EXPECT_EQ(EvHeard(), (std::vector<CharViewCall>{ { "49", { EV_AGENT, 602 } } }));
        EXPECT_EQ(CharCliAgentGetHeldBundle(EV_AGENT), 602u);
    });
}

//============================================================================
// Status, ceiling and what passes straight to the view
//============================================================================
TEST_F(CharCliEventTest, StatusReachesPoolsViewAndObject) {
    Turn([] {
        CreateMonster(EV_AGENT);
        CharCliOnAgentValueA(EV_AGENT, CHAR_STATUS_DEAD);
        CharCliOnAgentValueB(EV_SOURCE, 0x4);
        CharCliOnAgentScale(EV_SOURCE, 0.5f, 0.25f);
        const std::vector<CharViewCall> expected = {
            { "AvCharQueueSideAction17", { EV_AGENT, CHAR_STATUS_DEAD } },
            { "AvCharQueueSideAction18", { EV_SOURCE, 0x4 } },
            { "AvCharQueueSideAction12", { EV_SOURCE, 0, EvBits(0.5f), EvBits(0.25f) } },
        };
        EXPECT_EQ(EvViewCalls(), expected);
        EXPECT_TRUE(Object(EV_AGENT)->status & CHAR_STATUS_DEAD);
        const CharCliContext * context = CharCliGetContext();
        EXPECT_EQ(CharAgentPoolTableFind(&context->pools, EV_AGENT)->flags, CHAR_STATUS_DEAD);
        EXPECT_EQ(CharAgentPoolTableFind(&context->pools, EV_SOURCE)->flags, 0x4u);
    });
}

// Projectiles and animations go to the view of the agent's kind, and to
// none for an agent the engine does not know.
TEST_F(CharCliEventTest, ProjectilesAndAnimationsFollowTheAgentsKind) {
    Turn([] {
        CreateMonster(EV_AGENT);
        const MapPoint at = { 1, 2, 0, 0 };
        CharCliOnAgentProjectile(EV_AGENT, at, 1.0f, 3, 4);
        CharCliOnAgentAnimation(EV_AGENT, 5, 6);
        CharCliOnAgentProjectile(99, at, 1.0f, 3, 4);
        CharCliOnAgentAnimation(99, 5, 6);
        const std::vector<CharViewCall> expected = {
            { "AvCharQueueAction11", { EV_AGENT, EvBits(1.0f), EvBits(2.0f), 0, EvBits(1.0f), 3, 4 } },
            { "AvCharQueueAction12", { EV_AGENT, 5, 6 } },
        };
        EXPECT_EQ(EvViewCalls(), expected);
    });
}

//============================================================================
// Positional sounds
//============================================================================
// The server's sounds are kept up to the cap; an ended one makes room, and
// the game's end stops the rest with a fade.
TEST_F(CharCliEventTest, PositionalSoundsAreCappedAndFadeWhenTheGameEnds) {
    Turn([] {
        CTestLogCapture log;
        const MapPoint  at = { 10, 20, 0, 0 };
        for (unsigned i = 0; i < CHAR_POSITIONAL_SOUNDS_MAX; ++i)
            CharCliOnPositionalSound(at, 1000 + i);
        EXPECT_EQ(EvErrors(log, L"CharCliOnPositionalSound"), 0);
        ASSERT_EQ(g_evSounds.size(), (size_t)CHAR_POSITIONAL_SOUNDS_MAX);
        EXPECT_EQ(g_evSounds[0]->position.x, 10.0f);
        EXPECT_EQ(g_evSounds[0]->position.y, 20.0f);
        EXPECT_EQ(g_evSounds[0]->flags, 1u);

        CharCliOnPositionalSound(at, 2000);
        EXPECT_EQ(EvErrors(log, L"CharCliOnPositionalSound"), 1);
        EXPECT_EQ(g_evSounds.size(), (size_t)CHAR_POSITIONAL_SOUNDS_MAX);

        g_evSounds[3]->playing = false;
        CharCliOnPositionalSound(at, 2001);
        EXPECT_EQ(g_evSounds.size(), (size_t)CHAR_POSITIONAL_SOUNDS_MAX + 1);
        // The ended sound's handle was closed.
        EXPECT_EQ(g_evSoundsAlive, (unsigned)CHAR_POSITIONAL_SOUNDS_MAX);
        EXPECT_EQ(CharCliGetContext()->positionalSounds.Count(), (unsigned)CHAR_POSITIONAL_SOUNDS_MAX);

        // Every kept sound is stopped with a fade, then its handle closes.
        g_evStopFades.clear();
        CharCliContextReset();
        EXPECT_EQ(g_evStopFades, std::vector<unsigned>(CHAR_POSITIONAL_SOUNDS_MAX, 500));
        EXPECT_EQ(g_evSoundsAlive, 0u);
        EXPECT_EQ(CharCliGetContext()->positionalSounds.Count(), 0u);
    });
}

//============================================================================
// What the server may get wrong
//============================================================================
TEST_F(CharCliEventTest, OutOfRangeFieldsAreRefusedAndLogged) {
    struct Case {
        const wchar_t *       op;
        std::function<void()> send;
    };
    const Case cases[] = {
        { L"CharCliOnAgentEvent", [] { CharCliOnAgentEvent(14, EV_AGENT, 5, 1); } },
        { L"CharCliOnAgentEvent", [] { CharCliOnAgentEvent(15, EV_AGENT, 0xFFFFFFFF, 1); } },
        { L"CharCliOnEquipProp", [] { CharCliOnEquipProp(EV_AGENT, 9, 601); } },
        { L"CharCliOnEquipProp", [] { CharCliOnEquipProp(EV_SOURCE, 0, 601); } },     // no character
        { L"CharCliOnAgentEvent", [] { CharCliOnAgentEvent(1, CHAR_POOL_AGENT_LIMIT, 0, 1); } },
        { L"CharCliOnAgentFloat", [] { CharCliOnAgentFloat(16, CHAR_POOL_AGENT_LIMIT, 0, 1.0f); } },
        { L"CharCliOnAgentValueA", [] { CharCliOnAgentValueA(CHAR_POOL_AGENT_LIMIT, 1); } },
        { L"CharCliOnAgentScale", [] { CharCliOnAgentScale(0xFFFFFFFF, 0.5f, 0.5f); } },
        { L"CharCliOnAgentVoice", [] { CharCliOnAgentVoice(EV_AGENT, 0); } },
        { L"CharCliOnPositionalSound", [] { CharCliOnPositionalSound(MapPoint{ 1, 2, 0, 0 }, 0); } },
        { L"CharCliOnPositionalSound",
          [] { CharCliOnPositionalSound(MapPoint{ std::numeric_limits<float>::quiet_NaN(), 2, 0, 0 }, 5); } },
    };
    Turn([&] {
        CreateMonster(EV_AGENT);
        DefineItem(601, 1, 6);
        const CharCliContext * context = CharCliGetContext();
        for (const Case & c : cases) {
            CTestLogCapture log;
            unsigned        poolsBefore = context->pools.count;
            c.send();
            EXPECT_EQ(EvErrors(log, c.op), 1) << std::wstring(c.op);
            EXPECT_EQ(EvViewCalls(), std::vector<CharViewCall>{}) << std::wstring(c.op);
            EXPECT_EQ(context->pools.count, poolsBefore) << std::wstring(c.op);
        }
        for (unsigned slot = 0; slot < CHAR_AGENT_EQUIP_SLOTS; ++slot)
            EXPECT_EQ(CharCliAgentGetEquipSlotExtra(EV_AGENT, slot), 0u);
        EXPECT_EQ(Object(EV_AGENT)->props[0], 0u);
        EXPECT_TRUE(g_evSounds.empty());
    });
}

} // namespace
