// CharCliSkillTest: skill bars (adrenaline with the agent view's deferred update, recharge, active and pending skills, the bar commands) and the skill inventory, in a property context of their own with a clock the tests move.
#include "TestUtil.h"
#include "CharContextTest.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Const/ConstEffect.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/MissionCliForTest.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// One broadcast of the character client: its id and its record's words
// (floats as their bit patterns; message 0x10000054's data word itself).
struct SkHeard {
    u32              msgId;
    std::vector<u32> words;
    bool operator== (const SkHeard & other) const { return msgId == other.msgId && words == other.words; }
};

std::ostream & operator<< (std::ostream & out, const SkHeard & heard) {
    out << std::hex << "0x" << heard.msgId << " {";
    for (u32 word : heard.words)
        out << " 0x" << word;
    return out << " }" << std::dec;
}

std::vector<SkHeard>           g_skHeard;
std::vector<std::vector<u32>>  g_skSent;
std::vector<std::wstring>      g_skPreloaded;

unsigned SkRecordWords (u32 msgId) {
    switch (msgId) {
        case 0x10000051: return 3;
        case 0x10000058: return 2;
        case 0x10000059: return 1;
        case 0x1000005A: return 3;
        case 0x1000005B: return 4;
        case 0x1000005C: return 4;
        case 0x1000005D: return 5;
        case 0x1000005E: return 1;
        case 0x10000060: return 2;
        default: return 0;
    }
}

void SkHear (u32 msgId, const void * data) {
    SkHeard heard = { msgId, {} };
    if (msgId == 0x10000054)
        heard.words.push_back((u32)(uintptr_t)data);
    else if (unsigned words = SkRecordWords(msgId))
        heard.words.assign((const u32 *)data, (const u32 *)data + words);
    g_skHeard.push_back(heard);
}

void SkSend (unsigned bytes, const void * record) {
    EXPECT_EQ(bytes % 4, 0u);
    g_skSent.push_back(std::vector<u32>((const u32 *)record, (const u32 *)record + bytes / 4));
}

int SkPreload (const wchar_t * fileName) {
    g_skPreloaded.push_back(fileName);
    return 1;
}

u32 Bits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Skills of the table by what the tests need of them.
u32 SkillWithCost (unsigned nth) {
    for (u32 skill = 1; skill < SKILLS; ++skill) {
        if (ConstSkillGet(skill)->adrenaline && !nth--)
            return skill;
    }
    ADD_FAILURE() << "the skill table has too few skills with an adrenaline cost";
    return 0;
}

u32 SkillWithoutCost () {
    for (u32 skill = 1; skill < SKILLS; ++skill) {
        if (!ConstSkillGet(skill)->adrenaline)
            return skill;
    }
    ADD_FAILURE() << "every skill has an adrenaline cost";
    return 0;
}

u32 Cost (u32 skill) {
    return ConstSkillGet(skill)->adrenaline;
}

const AgentId SK_AGENT  = 30;
const AgentId SK_OTHER  = 31;
const AgentId SK_HOLDER = 90;       // an agent whose view holds a queued action
const u32     SK_START  = 50000;    // the clock at each test's start

const u32 UI_ADDED        = 0x10000051;
const u32 UI_REPLACED     = 0x10000054;
const u32 UI_GAIN         = 0x10000058;
const u32 UI_ADRENALINE   = 0x10000059;
const u32 UI_FLAG         = 0x1000005A;
const u32 UI_PENDING      = 0x1000005B;
const u32 UI_ACTIVE       = 0x1000005C;
const u32 UI_RECHARGE     = 0x1000005D;
const u32 UI_BAR          = 0x1000005E;
const u32 UI_INVENTORY    = 0x1000005F;
const u32 UI_COPY_REMOVED = 0x10000060;

//============================================================================
// A property context with the mission and character clients, its clock set
//============================================================================
class CharCliSkillTest : public CharContextTest {
protected:
    void SetUp () override {
        CharContextTest::SetUp();
        TimeContextSet(TIME_EPOCH_2001, SK_START);
        AvResetForTest();
        g_skHeard.clear();
        g_skSent.clear();
        g_skPreloaded.clear();
        CharCliSetBroadcastForTest(SkHear);
        CharCliSetSendForTest(SkSend);
        CharCliSetPreloadForTest(SkPreload);
        MissionCliSetMapForTest(MISSION_MAP_OUTPOST);
    }

    void TearDown () override {
        CharContextTest::TearDown();
    }

    static CharCliContext * Context () { return CharCliGetContext(); }

    static const CharCliHotKeyState * State (AgentId agent) {
        return Context()->hotKeyStates.FindSorted(agent);
    }

    static const CharCliHotKey & Slot (AgentId agent, unsigned hotKey) {
        const CharCliHotKeyState * state = State(agent);
        EXPECT_NE(state, nullptr);
        static const CharCliHotKey kNone = {};
        return state ? state->hotKey[hotKey] : kNone;
    }

    // A fresh bar of the skills, copy 0 each unless given; what it broadcast is dropped.
    static void Bar (AgentId agent, std::vector<u32> skills, std::vector<u32> copies = {}) {
        copies.resize(skills.size());
        CharCliOnSkillBarLoad(agent, (u32)skills.size(), skills.data(), (u32)copies.size(), copies.data(), 1);
        ASSERT_NE(State(agent), nullptr);
        g_skHeard.clear();
    }

    // The agent view holds an action, so a deferred procedure waits for its frame.
    static void HoldAgentView () {
        AvCharCreate(SK_HOLDER, CHAR_CLASS_MONSTER_BASE + 1);
        AvCharQueueAction0(SK_HOLDER);
        ASSERT_EQ(AvGetQueuedTotalForTest(), 1u);
    }

    static std::vector<SkHeard> Heard () {
        std::vector<SkHeard> heard = std::move(g_skHeard);
        g_skHeard.clear();
        return heard;
    }

    static std::vector<std::vector<u32>> Sent () {
        std::vector<std::vector<u32>> sent = std::move(g_skSent);
        g_skSent.clear();
        return sent;
    }

    // Everything the skill records hold, to show that a refused message changed nothing.
    static std::vector<u32> Snapshot () {
        std::vector<u32>  words;
        CharCliContext *  context = Context();
        for (const CharCliHotKeyState & state : context->hotKeyStates) {
            words.push_back(state.agent);
            const u32 * slots = (const u32 *)state.hotKey;
            words.insert(words.end(), slots, slots + sizeof(state.hotKey) / 4);
            words.push_back(state.flags);
            words.push_back(state.activeHotKey);
            for (const CharCliPendingSkill & pending : state.pending) {
                words.push_back(pending.key);
                words.push_back(pending.refCount);
            }
            words.push_back(0xEEEEEEEE);
        }
        for (const TArray<u32> * bits : { (const TArray<u32> *)&context->skillBits, (const TArray<u32> *)&context->skillBits2 }) {
            words.insert(words.end(), bits->begin(), bits->end());
            words.push_back(0xEEEEEEEE);
        }
        for (const CharCliSkillCount & count : context->m_inventoryCountSortArray) {
            words.push_back(count.skill);
            words.push_back(count.copies);
        }
        words.insert(words.end(), context->skillAdrenalineUpdateArray.begin(),
                     context->skillAdrenalineUpdateArray.end());
        return words;
    }

    static int Errors (CTestLogCapture & log, const wchar_t * op) {
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
        return errors;
    }

};

} // namespace

//============================================================================
// Adrenaline
//============================================================================
// Only ready slots whose skill costs adrenaline gain, never beyond the cost;
// what the windows show follows once the agent view's queue is played.
TEST_F(CharCliSkillTest, GainSkipsRechargingDisabledAndCostlessSlotsAndStopsAtTheCostShownAfterTheQueue) {
    const u32 a = SkillWithCost(0), b = SkillWithCost(1), c = SkillWithCost(2), d = SkillWithCost(3);
    const u32 free = SkillWithoutCost();
    Bar(SK_AGENT, { a, b, c, free, d });
    CharCliOnSkillRechargeStart(SK_AGENT, b, 0, 10);
    CharCliOnSkillAdrenalineSet(SK_AGENT, b, 0, 5);         // recharging, with some left
    CharCliOnSkillDisabled(SK_AGENT, c, 0);
    CharCliOnSkillAdrenalineSet(SK_AGENT, c, 0, 5);         // disabled, with some left
    CharCliOnSkillAdrenalineSet(SK_AGENT, d, 0, Cost(d) - 1);
    const u32 amount = Cost(a) > 1 ? Cost(a) - 1 : 1;
    HoldAgentView();
    Heard();

    CharCliOnSkillAdrenalineGain(SK_AGENT, amount);

    EXPECT_EQ(Slot(SK_AGENT, 0).adrenaline, amount);
    EXPECT_EQ(Slot(SK_AGENT, 1).adrenaline, 5u);
    EXPECT_EQ(Slot(SK_AGENT, 2).adrenaline, 5u);
    EXPECT_EQ(Slot(SK_AGENT, 3).adrenaline, 0u);
    EXPECT_EQ(Slot(SK_AGENT, 4).adrenaline, Cost(d));
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_GAIN, { SK_AGENT, Bits(25.0f) } } }));
    // Shown only once the view's queued actions have played.
    EXPECT_EQ(CharCliSkillBarGetShownAdrenaline(SK_AGENT, 0), 0u);
    EXPECT_EQ(CharCliSkillBarGetShownAdrenaline(SK_AGENT, 4), Cost(d) - 1);

    AvFrameUpdate();
    EXPECT_EQ(CharCliSkillBarGetShownAdrenaline(SK_AGENT, 0), amount);
    EXPECT_EQ(CharCliSkillBarGetShownAdrenaline(SK_AGENT, 4), Cost(d));
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_ADRENALINE, { SK_AGENT } } }));
    EXPECT_EQ(Context()->skillAdrenalineUpdateArray.Count(), 0u);

    // A gain far beyond the cost fills to the cost, not around the word.
    CharCliOnSkillAdrenalineGain(SK_AGENT, 0xFFFFFFF0);
    EXPECT_EQ(Slot(SK_AGENT, 0).adrenaline, Cost(a));
}

// A gain where no slot qualifies is silent; a slot already at its cost
// still counts.
TEST_F(CharCliSkillTest, AGainWithoutAQualifyingSlotNeitherBroadcastsNorQueuesOneAtItsCostDoesBoth) {
    const u32 a = SkillWithCost(0);
    Bar(SK_AGENT, { SkillWithoutCost(), a });
    CharCliOnSkillRechargeStart(SK_AGENT, a, 0, 3);
    Bar(SK_OTHER, { a });
    CharCliOnSkillAdrenalineSet(SK_OTHER, a, 0, Cost(a));
    HoldAgentView();
    Heard();

    CharCliOnSkillAdrenalineGain(SK_AGENT, 10);
    EXPECT_EQ(Heard(), std::vector<SkHeard>{});
    EXPECT_EQ(Context()->skillAdrenalineUpdateArray.Count(), 0u);

    CharCliOnSkillAdrenalineGain(SK_OTHER, 10);
    EXPECT_EQ(Slot(SK_OTHER, 0).adrenaline, Cost(a));
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_GAIN, { SK_OTHER, Bits(25.0f) } } }));
    EXPECT_EQ(Context()->skillAdrenalineUpdateArray.Count(), 1u);
    // An agent without a bar is ignored.
    CharCliOnSkillAdrenalineGain(77, 10);
    EXPECT_EQ(Heard(), std::vector<SkHeard>{});
}

// Each deferred run takes one waiting agent, oldest first.
TEST_F(CharCliSkillTest, TwoGainsBeforeTheDeferredUpdateQueueTheAgentTwiceAndEachRunTakesOne) {
    const u32 a = SkillWithCost(0);
    Bar(SK_AGENT, { a });
    Bar(SK_OTHER, { a });
    HoldAgentView();

    CharCliOnSkillAdrenalineGain(SK_AGENT, 1);
    CharCliOnSkillAdrenalineGain(SK_OTHER, 1);
    CharCliOnSkillAdrenalineGain(SK_AGENT, 1);
    const TArray<AgentId> & queue = Context()->skillAdrenalineUpdateArray;
    ASSERT_EQ(queue.Count(), 3u);
    EXPECT_EQ(queue[0], SK_AGENT);
    EXPECT_EQ(queue[1], SK_OTHER);
    EXPECT_EQ(queue[2], SK_AGENT);
    EXPECT_EQ(CharCliSkillBarGetShownAdrenaline(SK_AGENT, 0), 0u);
    Heard();

    AvFrameUpdate();
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_ADRENALINE, { SK_AGENT } },
                                              { UI_ADRENALINE, { SK_OTHER } },
                                              { UI_ADRENALINE, { SK_AGENT } } }));
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(CharCliSkillBarGetShownAdrenaline(SK_AGENT, 0), 2u);
}

// The end of a game empties the queue while the agent view still holds the
// deferred update: it then finds nothing to do.
TEST_F(CharCliSkillTest, ADeferredUpdateThatOutlivesTheGameDoesNothing) {
    Bar(SK_AGENT, { SkillWithCost(0) });
    HoldAgentView();
    CharCliOnSkillAdrenalineGain(SK_AGENT, 1);
    CharCliContextReset();
    EXPECT_EQ(State(SK_AGENT), nullptr);
    Heard();
    AvFrameUpdate();
    EXPECT_EQ(Heard(), std::vector<SkHeard>{});
}

// Spending zeroes the used slot and takes 25 from every other, never below 0.
TEST_F(CharCliSkillTest, SpendingZeroesTheUsedSlotAndTakesTwentyFiveFromTheOthers) {
    const u32 a = SkillWithCost(0), b = SkillWithCost(1), c = SkillWithCost(2);
    Bar(SK_AGENT, { a, b, c, a }, { 0, 0, 0, 1 });
    const u32 values[4] = { 100, 30, 20, 60 };
    const u32 copies[4] = { 0, 0, 0, 1 };
    const u32 skills[4] = { a, b, c, a };
    for (unsigned i = 0; i < 4; ++i)
        CharCliOnSkillAdrenalineSet(SK_AGENT, skills[i], copies[i], values[i]);
    Heard();

    CharCliOnSkillAdrenalineSpent(SK_AGENT, a, 0);

    const u32 expected[4] = { 0, 5, 0, 35 };
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(Slot(SK_AGENT, i).adrenaline, expected[i]) << "slot " << i;
        EXPECT_EQ(Slot(SK_AGENT, i).shownAdrenaline, expected[i]) << "slot " << i;
    }
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_ADRENALINE, { SK_AGENT } } }));

    CharCliOnSkillAdrenalineClear(SK_AGENT);
    EXPECT_EQ(Slot(SK_AGENT, 1).adrenaline, 0u);
    EXPECT_EQ(Slot(SK_AGENT, 3).shownAdrenaline, 0u);
}

//============================================================================
// The bar's skills
//============================================================================
// A whole-bar load onto a kept bar carries a staying skill's slot along,
// wherever it moves; a fresh one or another copy starts empty.
TEST_F(CharCliSkillTest, AWholeBarLoadKeepsAStayingSkillsAdrenalineAndRechargeWhereverItMoves) {
    const u32 a = SkillWithCost(0), b = SkillWithCost(1), c = SkillWithCost(2), d = SkillWithCost(3);
    Bar(SK_AGENT, { a, b, c });
    CharCliOnSkillAdrenalineSet(SK_AGENT, a, 0, 40);
    CharCliOnSkillAdrenalineSet(SK_AGENT, c, 0, 7);
    CharCliOnSkillRechargeStart(SK_AGENT, b, 0, 9);
    CharCliOnSkillHotKeyFlag(SK_AGENT, 2, 1);
    CharCliOnSkillActivate(SK_AGENT, b, 0);
    const CharCliHotKey oldA = Slot(SK_AGENT, 0), oldB = Slot(SK_AGENT, 1);
    ASSERT_NE(oldB.rechargeEnd, 0u);
    Heard();

    const u32 skills[3] = { b, a, c };
    const u32 copies[3] = { 0, 0, 1 };
    CharCliOnSkillBarLoad(SK_AGENT, 3, skills, 3, copies, 0);

    EXPECT_EQ(memcmp(&Slot(SK_AGENT, 0), &oldB, sizeof(oldB)), 0);
    EXPECT_EQ(memcmp(&Slot(SK_AGENT, 1), &oldA, sizeof(oldA)), 0);
    EXPECT_EQ(Slot(SK_AGENT, 2).skill, c);
    EXPECT_EQ(Slot(SK_AGENT, 2).copy, 1u);
    EXPECT_EQ(Slot(SK_AGENT, 2).adrenaline, 0u);
    EXPECT_EQ(Slot(SK_AGENT, 3).skill, 0u);
    EXPECT_EQ(State(SK_AGENT)->flags, 0u);
    EXPECT_EQ(State(SK_AGENT)->activeHotKey, (u32)CHAR_SKILL_HOTKEY_NONE);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_BAR, { SK_AGENT } } }));

    // A fresh load of the same skills starts them empty.
    const u32 fresh[1] = { b };
    CharCliOnSkillBarLoad(SK_AGENT, 1, fresh, 1, copies, 1);
    EXPECT_EQ(Slot(SK_AGENT, 0).rechargeEnd, 0u);
    EXPECT_EQ(Slot(SK_AGENT, 1).skill, 0u);

    // Without fresh, an agent without a bar gets none.
    const u32 one[1] = { d };
    CharCliOnSkillBarLoad(SK_OTHER, 1, one, 1, copies, 0);
    EXPECT_EQ(State(SK_OTHER), nullptr);
}

// On a game map the bar's skills preload the models their activation shows.
TEST_F(CharCliSkillTest, SkillsPutOnTheBarOnAGameMapPreloadTheirActivationEffects) {
    u32 skill = 0;
    for (u32 s = 1; s < SKILLS && !skill; ++s) {
        const ConstSkill * record = ConstSkillGet(s);
        if (record->effects[0] != SKILL_EFFECT_NONE && record->effects[1] != SKILL_EFFECT_NONE)
            skill = s;
    }
    ASSERT_NE(skill, 0u);
    std::vector<std::wstring> expected;
    for (unsigned i = 0; i < 2; ++i) {
        wchar_t path[3];
        if (MakeArchiveFilePath(ConstEffectGet(ConstSkillGet(skill)->effects[i])->modelFileId, path))
            expected.push_back(path);
    }
    ASSERT_FALSE(expected.empty());
    Bar(SK_AGENT, { SkillWithoutCost() });

    CharCliOnSkillBarSlot(SK_AGENT, 3, skill, 2);
    EXPECT_EQ(g_skPreloaded, std::vector<std::wstring>{});
    EXPECT_EQ(Slot(SK_AGENT, 3).skill, skill);
    EXPECT_EQ(Slot(SK_AGENT, 3).copy, 2u);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_BAR, { SK_AGENT } } }));

    MissionCliSetMapForTest(MISSION_MAP_GAME);
    CharCliOnSkillBarSlot(SK_AGENT, 4, skill, 0);
    EXPECT_EQ(g_skPreloaded, expected);
    g_skPreloaded.clear();
    Bar(SK_OTHER, { skill });
    EXPECT_EQ(g_skPreloaded, expected);
}

// The list {A, B, A} numbers A's copies in order; the rest of the bar empties.
TEST_F(CharCliSkillTest, ApplyingABarOfABAStoresCopiesZeroZeroOneAndSendsTheList) {
    const u32 a = SkillWithCost(0), b = SkillWithoutCost();
    Bar(SK_AGENT, { b, b, b, b, b });
    CharCliOnSkillAdrenalineSet(SK_AGENT, b, 0, 9);
    CharCliOnSkillHotKeyFlags(SK_AGENT, 0xFF);
    Heard();

    const u32 list[3] = { a, b, a };
    CharCliSkillBarApply(SK_AGENT, 3, list);

    EXPECT_EQ(Sent(), (std::vector<std::vector<u32>>{ { 93, SK_AGENT, 3, a, b, a, 0, 0, 0, 0, 0 } }));
    const u32 copies[3] = { 0, 0, 1 };
    for (unsigned i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        EXPECT_EQ(Slot(SK_AGENT, i).skill, i < 3 ? list[i] : 0u) << "hot key " << i;
        EXPECT_EQ(Slot(SK_AGENT, i).copy, i < 3 ? copies[i] : 0u) << "hot key " << i;
        EXPECT_EQ(Slot(SK_AGENT, i).adrenaline, 0u) << "hot key " << i;
    }
    EXPECT_EQ(State(SK_AGENT)->flags, 0u);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_BAR, { SK_AGENT } } }));

    // Nine skills send and store eight.
    const u32 nine[9] = { b, b, b, b, b, b, b, b, a };
    CharCliSkillBarApply(SK_AGENT, 9, nine);
    std::vector<std::vector<u32>> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], 8u);
    EXPECT_EQ(Slot(SK_AGENT, 7).copy, 7u);
}

// Changing the bar is for outposts, and for a synthetic client anywhere.
TEST_F(CharCliSkillTest, TheBarChangesInAnOutpostOrForASyntheticClientOnly) {
    const u32 a = SkillWithCost(0), b = SkillWithoutCost();
    Bar(SK_AGENT, { a });
    const u32 list[1] = { b };
    struct Case {
        u32  map;
        u32  clientFlags;
        bool changes;
    } cases[] = {
        { MISSION_MAP_GAME, 0, false },
        { MISSION_MAPS, 0, false },
        { MISSION_MAP_GAME, CHAR_CLIENT_FLAG_SYNTH, true },
        { MISSION_MAP_OUTPOST, 0, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "map " << c.map << ", flags " << c.clientFlags);
        MissionCliSetMapForTest(c.map);
        Context()->clientFlags = c.clientFlags;
        CharCliSkillBarSet(SK_AGENT, 0, a, 0);
        CharCliSkillBarSet(SK_AGENT, 5, b, 3);
        CharCliSkillBarApply(SK_AGENT, 1, list);
        std::vector<std::vector<u32>> sent = Sent();
        if (!c.changes) {
            EXPECT_EQ(sent, std::vector<std::vector<u32>>{});
            EXPECT_EQ(Slot(SK_AGENT, 5).skill, 0u);
            EXPECT_EQ(Heard(), std::vector<SkHeard>{});
            continue;
        }
        EXPECT_EQ(sent, (std::vector<std::vector<u32>>{ { 92, SK_AGENT, 0, a, 0 },
                                                        { 92, SK_AGENT, 5, b, 3 },
                                                        { 93, SK_AGENT, 1, b, 0, 0, 0, 0, 0, 0, 0 } }));
        EXPECT_EQ(Slot(SK_AGENT, 0).skill, b);
        EXPECT_EQ(Slot(SK_AGENT, 5).skill, 0u);
        EXPECT_EQ(Heard().size(), 3u);
        Bar(SK_AGENT, { a });
    }
}

// Setting one slot empties it and clears its flag, the others' flags stay.
TEST_F(CharCliSkillTest, SettingASlotEmptiesItAndClearsOnlyItsFlag) {
    const u32 a = SkillWithCost(0), b = SkillWithCost(1);
    Bar(SK_AGENT, { a, a });
    CharCliOnSkillAdrenalineSet(SK_AGENT, a, 0, 11);
    CharCliOnSkillHotKeyFlags(SK_AGENT, 0x3);
    Heard();

    CharCliSkillBarSet(SK_AGENT, 0, b, 2);

    EXPECT_EQ(Sent(), (std::vector<std::vector<u32>>{ { 92, SK_AGENT, 0, b, 2 } }));
    const CharCliHotKey expected = { 0, 0, 0, b, 2 };
    EXPECT_EQ(memcmp(&Slot(SK_AGENT, 0), &expected, sizeof(expected)), 0);
    EXPECT_EQ(State(SK_AGENT)->flags, 0x2u);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_BAR, { SK_AGENT } } }));
}

// A swap tells the server by which slots hold skills, then exchanges the
// slots and their flags, on any map.
TEST_F(CharCliSkillTest, SwappingSendsByWhichSlotsHoldSkillsAndExchangesSlotsAndFlags) {
    const u32 a = SkillWithCost(0), b = SkillWithCost(1);
    MissionCliSetMapForTest(MISSION_MAP_GAME);
    struct Case {
        std::vector<u32>  bar;
        std::vector<u32>  sent;
    } cases[] = {
        { { a, 0, b }, { 94, SK_AGENT, a, 0, b, 1 } },
        { { a, 0, 0 }, { 95, SK_AGENT, a, 0, 2 } },
        { { 0, 0, b }, { 95, SK_AGENT, b, 1, 0 } },
        { { 0, 0, 0 }, {} },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "skills " << c.bar[0] << ", " << c.bar[2]);
        Bar(SK_AGENT, c.bar, { 0, 0, 1 });
        CharCliOnSkillAdrenalineSet(SK_AGENT, a, 0, 13);
        CharCliOnSkillHotKeyFlags(SK_AGENT, 0x1);
        const CharCliHotKey slot0 = Slot(SK_AGENT, 0), slot2 = Slot(SK_AGENT, 2);
        Heard();

        CharCliSkillBarSwap(SK_AGENT, 0, 2);

        std::vector<std::vector<u32>> sent = Sent();
        EXPECT_EQ(sent, c.sent.empty() ? std::vector<std::vector<u32>>{} : std::vector<std::vector<u32>>{ c.sent });
        EXPECT_EQ(memcmp(&Slot(SK_AGENT, 0), &slot2, sizeof(slot2)), 0);
        EXPECT_EQ(memcmp(&Slot(SK_AGENT, 2), &slot0, sizeof(slot0)), 0);
        EXPECT_EQ(State(SK_AGENT)->flags, 0x4u);
        EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_BAR, { SK_AGENT } } }));
    }
}

// A skill is used or stopped only on a game map, with the slot's skill and copy.
TEST_F(CharCliSkillTest, UseAndStopSendOnAGameMapOnly) {
    const u32 a = SkillWithCost(0);
    Bar(SK_AGENT, { 0, a }, { 0, 4 });
    EXPECT_EQ(CharCliSkillUse(SK_AGENT, 1, 55), (u32)MISSION_MAP_OUTPOST);
    CharCliSkillStop(SK_AGENT, 1);
    EXPECT_EQ(Sent(), std::vector<std::vector<u32>>{});

    MissionCliSetMapForTest(MISSION_MAP_GAME);
    EXPECT_EQ(CharCliSkillUse(SK_AGENT, 1, 55), (u32)MISSION_MAP_GAME);
    CharCliSkillStop(SK_AGENT, 1);
    EXPECT_EQ(CharCliSkillUse(SK_OTHER, 1, 55), 0u);
    EXPECT_EQ(Sent(), (std::vector<std::vector<u32>>{ { 28, SK_AGENT, a, 4, 55 }, { 29, SK_AGENT, a, 4 } }));
    // Commands never change the bar.
    EXPECT_EQ(Heard(), std::vector<SkHeard>{});
}

//============================================================================
// Recharge
//============================================================================
// How long a slot waits after each recharge message, with the clock moved on.
TEST_F(CharCliSkillTest, RechargeMessagesSetWhatCheckUsableReports) {
    const u32 a = SkillWithCost(0);
    struct Case {
        const char * name;
        void (*message)(u32 skill);
        u32 afterMs;
        u32 usable;
    } cases[] = {
        { "229 of 0 seconds is ready", [](u32 s) { CharCliOnSkillRechargeStart(SK_AGENT, s, 0, 0); }, 0, 0 },
        { "229 of 10 seconds", [](u32 s) { CharCliOnSkillRechargeStart(SK_AGENT, s, 0, 10); }, 4000, 6000 },
        { "an end passed waits for the server", [](u32 s) { CharCliOnSkillRechargeStart(SK_AGENT, s, 0, 1); },
          5000, 1 },
        { "231 disables", [](u32 s) { CharCliOnSkillDisabled(SK_AGENT, s, 0); }, 100000, 0x7FFFFFFF },
        { "232 of 2.5 s", [](u32 s) { CharCliOnSkillRecharge(SK_AGENT, s, 0, 8, 2.5f); }, 500, 2000 },
        { "232 of 0 s", [](u32 s) { CharCliOnSkillRecharge(SK_AGENT, s, 0, 8, 0.0f); }, 0, 0 },
        { "negative seconds count as 0", [](u32 s) { CharCliOnSkillRechargeStart(SK_AGENT, s, 0, 0xFFFFFFF6); },
          0, 0 },
        { "a negative remaining time counts as 0", [](u32 s) { CharCliOnSkillRecharge(SK_AGENT, s, 0, 8, -3.0f); },
          0, 0 },
        { "NaN counts as 0", [](u32 s) { CharCliOnSkillRecharge(SK_AGENT, s, 0, 8, NAN); }, 0, 0 },
        { "infinity counts as 0", [](u32 s) { CharCliOnSkillRecharge(SK_AGENT, s, 0, 8, INFINITY); }, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        Bar(SK_AGENT, { a });
        CharCliOnSkillDisabled(SK_AGENT, a, 0);     // every case starts from a slot that waits
        c.message(a);
        TimeContextAdvance(c.afterMs);
        EXPECT_EQ(CharCliSkillBarCheckUsable(SK_AGENT, 0), c.usable);
    }
    // 230 ends any recharge.
    CharCliOnSkillDisabled(SK_AGENT, a, 0);
    CharCliOnSkillRechargeEnd(SK_AGENT, a, 0);
    EXPECT_EQ(CharCliSkillBarCheckUsable(SK_AGENT, 0), 0u);
}

// A recharge drops the slot's adrenaline (told when shown) and tells the
// windows its figures; the reserved ends never arise from the clock.
TEST_F(CharCliSkillTest, RechargeBroadcastsItsFiguresAndNeverEndsAtAReservedValue) {
    const u32 a = SkillWithCost(0);
    Bar(SK_AGENT, { a });
    CharCliOnSkillAdrenalineSet(SK_AGENT, a, 0, 20);
    Heard();

    CharCliOnSkillRechargeStart(SK_AGENT, a, 0, 4);
    EXPECT_EQ(Slot(SK_AGENT, 0).adrenaline, 0u);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_ADRENALINE, { SK_AGENT } },
                                              { UI_RECHARGE, { SK_AGENT, a, 0, Bits(4.0f), Bits(4.0f) } } }));
    CharCliOnSkillDisabled(SK_AGENT, a, 0);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_RECHARGE, { SK_AGENT, a, 0, Bits(INFINITY), Bits(INFINITY) } } }));
    CharCliOnSkillRecharge(SK_AGENT, a, 0, 12, NAN);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_RECHARGE, { SK_AGENT, a, 0, Bits(0.0f), Bits(12.0f) } } }));

    // The clock at 0xFFFFFFFF - 999: one second later is 0, the next is 1.
    EventContextMarkDestroyed();
    PropContextSet(nullptr);
    PropContextDestroy(m_context);
    m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(m_context);
    EventContextMarkCreated();
    TimeContextSet(TIME_EPOCH_2001, 0xFFFFFFFFu - 999);
    Bar(SK_AGENT, { a });
    CharCliOnSkillRechargeStart(SK_AGENT, a, 0, 1);
    EXPECT_EQ(Slot(SK_AGENT, 0).rechargeEnd, 1u);
    CharCliOnSkillRecharge(SK_AGENT, a, 0, 1, 0.999f);
    EXPECT_EQ(Slot(SK_AGENT, 0).rechargeEnd, 1u);
}

//============================================================================
// Flags, the active hot key and pending skills
//============================================================================
TEST_F(CharCliSkillTest, FlagMessagesStoreTheBitsAndTellEachChange) {
    Bar(SK_AGENT, { SkillWithCost(0) });
    CharCliOnSkillHotKeyFlag(SK_AGENT, 6, 9);
    EXPECT_TRUE(CharCliSkillBarGetHotKeyFlag(SK_AGENT, 6));
    CharCliOnSkillHotKeyFlags(SK_AGENT, 0x05);
    EXPECT_EQ(State(SK_AGENT)->flags, 0x05u);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_FLAG, { SK_AGENT, 6, 9 } },
                                              { UI_FLAG, { SK_AGENT, 0, 1 } },
                                              { UI_FLAG, { SK_AGENT, 2, 1 } },
                                              { UI_FLAG, { SK_AGENT, 6, 0 } } }));
    CharCliOnSkillHotKeyFlag(SK_AGENT, 0, 0);
    EXPECT_FALSE(CharCliSkillBarGetHotKeyFlag(SK_AGENT, 0));
    EXPECT_TRUE(CharCliSkillBarGetHotKeyFlag(SK_AGENT, 2));
}

TEST_F(CharCliSkillTest, ActivationMovesBetweenHotKeysAndEndsOnce) {
    const u32 a = SkillWithCost(0), b = SkillWithCost(1);
    Bar(SK_AGENT, { a, b, b }, { 0, 0, 1 });

    CharCliOnSkillActivate(SK_AGENT, a, 0);
    CharCliOnSkillActivate(SK_AGENT, b, 1);
    CharCliOnSkillActivate(SK_AGENT, b, 1);
    CharCliOnSkillActivate(SK_AGENT, a, 5);     // no hot key holds it
    EXPECT_TRUE(CharCliSkillIsHotKeyActive(SK_AGENT, 2));
    EXPECT_FALSE(CharCliSkillIsHotKeyActive(SK_AGENT, 0));
    CharCliOnSkillActivateEnd(SK_AGENT);
    CharCliOnSkillActivateEnd(SK_AGENT);
    EXPECT_FALSE(CharCliSkillIsHotKeyActive(SK_AGENT, 2));
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_ACTIVE, { SK_AGENT, a, 0, 1 } },
                                              { UI_ACTIVE, { SK_AGENT, a, 0, 0 } },
                                              { UI_ACTIVE, { SK_AGENT, b, 1, 1 } },
                                              { UI_ACTIVE, { SK_AGENT, b, 1, 0 } } }));
}

// A use pending twice needs two releases; only the first add and the last
// release are told.
TEST_F(CharCliSkillTest, PendingSkillsCountTheirUsesAndTellOnlyTheFirstAndTheLast) {
    const u32 a = SkillWithCost(0);
    Bar(SK_AGENT, { a, a }, { 0, 1 });
    CharCliOnSkillPendingAdd(SK_AGENT, a, 1);
    CharCliOnSkillPendingAdd(SK_AGENT, a, 1);
    EXPECT_FALSE(CharCliSkillBarIsPending(SK_AGENT, 0));
    EXPECT_TRUE(CharCliSkillBarIsPending(SK_AGENT, 1));
    CharCliOnSkillPendingRelease(SK_AGENT, a, 1);
    EXPECT_TRUE(CharCliSkillBarIsPending(SK_AGENT, 1));
    CharCliOnSkillPendingRelease(SK_AGENT, a, 1);
    EXPECT_FALSE(CharCliSkillBarIsPending(SK_AGENT, 1));
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_PENDING, { SK_AGENT, a, 1, 1 } },
                                              { UI_PENDING, { SK_AGENT, a, 1, 0 } } }));

    CTestLogCapture log;
    CharCliOnSkillPendingRelease(SK_AGENT, a, 1);
    EXPECT_EQ(log.Count(L"CharCliOnSkillPendingRelease (agent 30): Pending skill"), 1);
    EXPECT_EQ(Heard(), std::vector<SkHeard>{});
}

//============================================================================
// The skill inventory
//============================================================================
TEST_F(CharCliSkillTest, TheInventoryEnumeratesAvailableSkillsWithTheirCopies) {
    u32 words[4] = { 0x1 | (1u << 5), 0, 1u << 1, 0 };     // skills 0 (never available), 5 and 65
    CharCliOnSkillAvailable(4, words);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_INVENTORY, {} } }));
    CharCliOnSkillCopiesAdd(65, 3);
    CharCliOnSkillCopiesSet(40, 2);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_ADDED, { 65, 2, 0xFFFFFFFF } } }));

    std::vector<std::pair<u32, u32>> listed;
    u32 cursor = 0, skill = 0, copies = 0;
    while (CharCliSkillInventoryEnum(&cursor, &skill, &copies))
        listed.push_back({ skill, copies });
    EXPECT_EQ(listed, (std::vector<std::pair<u32, u32>>{ { 5, 1 }, { 40, 2 }, { 65, 3 } }));
    EXPECT_EQ(skill, 0u);
    EXPECT_EQ(copies, 0u);
    EXPECT_EQ(CharCliSkillGetByAgent(40), 2u);
    EXPECT_EQ(CharCliSkillGetByAgent(6), 0u);

    CharCliOnSkillCopiesSet(65, 1);
    EXPECT_EQ(CharCliSkillGetByAgent(65), 1u);
    EXPECT_EQ(Context()->m_inventoryCountSortArray.Count(), 1u);
    CharCliOnSkillCopiesSet(5, 0);
    EXPECT_EQ(CharCliSkillGetByAgent(5), 0u);
    EXPECT_EQ(Heard(), std::vector<SkHeard>{});

    CharCliOnSkillRemove(40);
    EXPECT_EQ(CharCliSkillGetByAgent(40), 0u);
    EXPECT_EQ(Context()->m_inventoryCountSortArray.Count(), 0u);
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_COPY_REMOVED, { 40, 1 } }, { UI_COPY_REMOVED, { 40, 0 } } }));

    CharCliOnSkillBits2(1, words);
    EXPECT_TRUE(Context()->skillBits2.Test(5));
}

// Replacing a source skill takes one of its copies (its bit goes with the
// last) and turns that copy on the controlled character's bar into the new skill.
TEST_F(CharCliSkillTest, ReplacementTakesOneCopyOfTheSourceAndRewritesTheControlledBar) {
    const u32 s = SkillWithCost(0), t = SkillWithCost(1), other = SkillWithCost(2);
    const u32 words[CHAR_CLASS_WORDS] = {};
    MissionCliSetPlayerIdForTest(7);
    CharCliOnPlayerData(7, SK_AGENT, words, L"Valka", 6);
    Bar(SK_AGENT, { s, other, s, s }, { 1, 0, 0, 2 });
    CharCliOnSkillAdrenalineSet(SK_AGENT, s, 1, 30);
    CharCliOnSkillCopiesSet(s, 3);
    Heard();

    CharCliOnSkillReplace(t, s, 1);

    EXPECT_EQ(CharCliSkillGetByAgent(s), 2u);
    EXPECT_EQ(CharCliSkillGetByAgent(t), 1u);
    const CharCliHotKey replaced = { 0, 0, 0, t, 0 };
    EXPECT_EQ(memcmp(&Slot(SK_AGENT, 0), &replaced, sizeof(replaced)), 0);
    EXPECT_EQ(Slot(SK_AGENT, 1).skill, other);
    EXPECT_EQ(Slot(SK_AGENT, 2).copy, 0u);      // below the replaced copy: kept
    EXPECT_EQ(Slot(SK_AGENT, 3).copy, 1u);      // above it: one lower
    EXPECT_EQ(Heard(), (std::vector<SkHeard>{ { UI_ADDED, { t, 0, 0xFFFFFFFF } },
                                              { UI_COPY_REMOVED, { s, 1 } },
                                              { UI_BAR, { SK_AGENT } },
                                              { UI_REPLACED, { t } } }));

    // With one copy and no entry the source leaves the inventory.
    CharCliOnSkillCopiesSet(other, 1);
    CharCliOnSkillReplace(SkillWithCost(3), other, 0);
    EXPECT_EQ(CharCliSkillGetByAgent(other), 0u);
    EXPECT_FALSE(Context()->skillBits.Test(other));
}

//============================================================================
// What the server may not send
//============================================================================
// Each refused message logs one Error naming its operation and changes nothing.
TEST_F(CharCliSkillTest, MessagesNoBarOrInventoryMayHoldAreRefusedAndChangeNothing) {
    const u32 a = SkillWithCost(0), b = SkillWithCost(1);
    Bar(SK_AGENT, { a, b });
    CharCliOnSkillCopiesSet(a, 2);
    CharCliOnSkillCopiesSet(b, 1);
    CharCliOnSkillPendingAdd(SK_AGENT, a, 0);
    Heard();
    static u32 s_a, s_b;
    s_a = a;
    s_b = b;
    static u32 s_words[CHAR_SKILL_BIT_WORDS_MAX + 1];
    struct Case {
        const wchar_t * op;
        void (*message)();
    } cases[] = {
        { L"CharCliOnSkillHotKeyFlag", [] { CharCliOnSkillHotKeyFlag(SK_AGENT, 8, 1); } },
        { L"CharCliOnSkillHotKeyFlags", [] { CharCliOnSkillHotKeyFlags(SK_AGENT, 0x100); } },
        { L"CharCliOnSkillBarSlot", [] { CharCliOnSkillBarSlot(SK_AGENT, 8, s_b, 0); } },
        { L"CharCliOnSkillBarSlot", [] { CharCliOnSkillBarSlot(SK_AGENT, 1, SKILLS, 0); } },
        { L"CharCliOnSkillBarLoad", [] {
              const u32 skills[2] = { s_a, SKILLS };
              const u32 copies[2] = {};
              CharCliOnSkillBarLoad(SK_AGENT, 2, skills, 2, copies, 1);
          } },
        { L"CharCliOnSkillBarLoad", [] {
              const u32 skills[9] = {};
              CharCliOnSkillBarLoad(SK_AGENT, 9, skills, 0, skills, 1);
          } },
        { L"CharCliOnSkillBarLoad", [] {
              const u32 skills[1] = { s_a };
              CharCliOnSkillBarLoad(AGENT_ID_LIMIT, 1, skills, 1, skills, 1);
          } },
        { L"CharCliOnSkillActivate", [] { CharCliOnSkillActivate(SK_AGENT, 0x10000 + s_a, 0); } },
        { L"CharCliOnSkillAdrenalineSet", [] { CharCliOnSkillAdrenalineSet(SK_AGENT, SKILLS, 0, 9); } },
        { L"CharCliOnSkillCopiesAdd", [] { CharCliOnSkillCopiesAdd(s_b, 0); } },
        { L"CharCliOnSkillCopiesAdd", [] { CharCliOnSkillCopiesAdd(SKILLS, 2); } },
        { L"CharCliOnSkillCopiesAdd", [] { CharCliOnSkillCopiesAdd(0, 2); } },
        { L"CharCliOnSkillCopiesSet", [] { CharCliOnSkillCopiesSet(s_b, CHAR_SKILL_COPIES_MAX + 1); } },
        { L"CharCliOnSkillRemove", [] { CharCliOnSkillRemove(SKILLS); } },
        { L"CharCliOnSkillReplace", [] { CharCliOnSkillReplace(s_b, s_b, 0); } },
        { L"CharCliOnSkillReplace", [] { CharCliOnSkillReplace(s_b + 1, s_a, 2); } },
        { L"CharCliOnSkillReplace", [] { CharCliOnSkillReplace(s_b + 1, s_a, 0xFFFFFFFF); } },
        { L"CharCliOnSkillReplace", [] { CharCliOnSkillReplace(s_a, s_b, 0); } },
        { L"CharCliOnSkillReplace", [] { CharCliOnSkillReplace(SKILLS, s_b, 0); } },
        { L"CharCliOnSkillPendingAdd", [] { CharCliOnSkillPendingAdd(SK_AGENT, SKILLS, 0); } },
        { L"CharCliOnSkillPendingRelease", [] { CharCliOnSkillPendingRelease(SK_AGENT, s_a, 1); } },
        { L"CharCliOnSkillRechargeStart", [] { CharCliOnSkillRechargeStart(SK_AGENT, SKILLS + s_a, 0, 5); } },
        { L"CharCliOnSkillAvailable", [] { CharCliOnSkillAvailable(CHAR_SKILL_BIT_WORDS_MAX + 1, s_words); } },
        { L"CharCliOnSkillAvailable", [] {
              u32 words[SKILLS / 32 + 1] = {};
              words[SKILLS / 32] = 1u << (SKILLS % 32);
              CharCliOnSkillAvailable(SKILLS / 32 + 1, words);
          } },
        { L"CharCliOnSkillBits2", [] { CharCliOnSkillBits2(CHAR_SKILL_BIT_WORDS_MAX + 1, s_words); } },
    };
    const std::vector<u32> before = Snapshot();
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CTestLogCapture log;
        c.message();
        EXPECT_EQ(Errors(log, c.op), 1);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(Heard(), std::vector<SkHeard>{});
    }
}

// A pending entry released more often than it was used is refused, not
// counted around to a huge number.
TEST_F(CharCliSkillTest, AReleaseOfAnEntryWithoutUsesIsRefused) {
    const u32 a = SkillWithCost(0);
    Bar(SK_AGENT, { a });
    CharCliOnSkillPendingAdd(SK_AGENT, a, 0);
    Context()->hotKeyStates.FindSorted(SK_AGENT)->pending[0].refCount = 0;
    Heard();
    CTestLogCapture log;
    CharCliOnSkillPendingRelease(SK_AGENT, a, 0);
    EXPECT_EQ(Errors(log, L"CharCliOnSkillPendingRelease"), 1);
    ASSERT_EQ(State(SK_AGENT)->pending.Count(), 1u);
    EXPECT_EQ(State(SK_AGENT)->pending[0].refCount, 0u);
    EXPECT_EQ(Heard(), std::vector<SkHeard>{});
}

// The windows' own calls keep their assertions.
TEST_F(CharCliSkillTest, AWindowsHotKeyBeyondTheBarOrAMissingAgentIsAProgrammingError) {
    Bar(SK_AGENT, { SkillWithCost(0) });
    EXPECT_ASSERTION(CharCliSkillBarGetShownAdrenaline(SK_AGENT, 8), "hotKey < arrsize(hotKeyState->hotKey)");
    EXPECT_ASSERTION(CharCliSkillBarSwap(SK_AGENT, 0, 8), "hotKey < arrsize(hotKeyState->hotKey)");
    EXPECT_ASSERTION(CharCliSkillUse(SK_AGENT, 9, 0), "hotKey < arrsize(hotKeyState->hotKey)");
    EXPECT_ASSERTION(CharCliSkillBarCheckUsable(0, 0), "agent || (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH)");
    Context()->clientFlags = CHAR_CLIENT_FLAG_SYNTH;
    EXPECT_EQ(CharCliSkillBarCheckUsable(0, 0), 0u);
}

//============================================================================
// The bar's life
//============================================================================
TEST_F(CharCliSkillTest, AnAgentForgottenDropsItsBarAndTheResetEmptiesBarsAndInventory) {
    const u32 a = SkillWithCost(0);
    Bar(SK_AGENT, { a });
    Bar(SK_OTHER, { a });
    CharCliOnSkillPendingAdd(SK_OTHER, a, 0);
    CharCliOnAgentForget(SK_OTHER);
    EXPECT_EQ(State(SK_OTHER), nullptr);
    EXPECT_NE(State(SK_AGENT), nullptr);
    u32 skill = 1, copy = 1;
    CharCliSkillGetHotKey(SK_OTHER, 0, &skill, &copy);
    EXPECT_EQ(skill, 0u);
    EXPECT_EQ(copy, 0u);

    CharCliOnSkillCopiesSet(a, 2);
    const u32 words[1] = { 0x10 };
    CharCliOnSkillBits2(1, words);
    CharCliContextReset();
    EXPECT_EQ(Snapshot(), std::vector<u32>({ 0xEEEEEEEE, 0xEEEEEEEE }));
}
