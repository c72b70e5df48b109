// CharCliStatTest: the controlled character's stats shown after the agent view's queued actions, their maxima and visibility, the counters, the title tracks and ranks, and the players' flags and titles, in a property context of their own.
#include "TestUtil.h"
#include "CharContextTest.h"
#include "CharViewCalls.h"

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliStat.h"
#include "Game/Comm/CommCliForTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One broadcast of the character client or one chat line: its id, its
// record's words, and a chat line's channel and text.
struct StHeard {
    u32              msgId;
    std::vector<u32> words;
    std::wstring     text;
    bool operator== (const StHeard & other) const {
        return msgId == other.msgId && words == other.words && text == other.text;
    }
};

std::ostream & operator<< (std::ostream & out, const StHeard & heard) {
    out << std::hex << "0x" << heard.msgId << std::dec << " {";
    for (u32 word : heard.words)
        out << " " << word;
    out << " }";
    if (!heard.text.empty())
        out << " text of " << heard.text.size() << " words";
    return out;
}

std::vector<StHeard> g_stHeard;

const u32 ST_UI_AGENT_COUNTER  = 0x10000046;
const u32 ST_UI_PLAYER_TITLE   = 0x10000064;
const u32 ST_UI_TITLE_TRACK    = 0x10000065;
const u32 ST_UI_STAT           = 0x10000066;
const u32 ST_UI_PLAYER_FLAGS   = 0x10000067;
const u32 ST_UI_STAT_MAX_1     = 0x10000068;
const u32 ST_UI_STAT_MAX_3     = 0x10000069;
const u32 ST_UI_STAT_MAX_11    = 0x1000006A;
const u32 ST_UI_STAT_MAX_5     = 0x1000006B;
const u32 ST_UI_STAT_VIS       = 0x1000006C;
const u32 ST_UI_STATUS_COUNTER = 0x1000006D;

unsigned StRecordWords (u32 msgId) {
    switch (msgId) {
        case ST_UI_TITLE_TRACK:
        case ST_UI_STAT: return 1;
        case ST_UI_AGENT_COUNTER:
        case ST_UI_PLAYER_TITLE:
        case ST_UI_STAT_VIS:
        case ST_UI_STATUS_COUNTER: return 2;
        case ST_UI_PLAYER_FLAGS: return 4;
        default: return 0;
    }
}

void StHear (u32 msgId, const void * data) {
    StHeard heard = { msgId, {}, L"" };
    if (unsigned words = StRecordWords(msgId))
        heard.words.assign((const u32 *)data, (const u32 *)data + words);
    else
        EXPECT_EQ(data, nullptr) << "a broadcast without a record";
    g_stHeard.push_back(heard);
}

void StHearChat (u32 msgId, const CommCliTextMsg * msg) {
    g_stHeard.push_back({ msgId, { msg->channel }, msg->text });
}

StHeard StStat (u32 stat) {
    return { ST_UI_STAT, { stat }, L"" };
}

const AgentId ST_AGENT  = 30;       // the controlled character's agent
const AgentId ST_HOLDER = 90;       // an agent whose view holds a queued action

// A coded reference to a text of the string files: one word 0x100 + id.
std::wstring StCoded (unsigned textId) {
    return std::wstring(1, (wchar_t)(0x100 + textId));
}

//============================================================================
// A property context with the character client
//============================================================================
class CharCliStatTest : public CharContextTest {
protected:
    void SetUp () override {
        CharContextTest::SetUp();
        g_stHeard.clear();
        CharCliSetBroadcastForTest(StHear);
        CommCliSetBroadcastForTest(StHearChat);
    }

    void TearDown () override {
        m_controlled.reset();
        CommCliSetBroadcastForTest(nullptr);
        AvRecordCallsForTest(false);
        CharContextTest::TearDown();
    }

    // The controlled character, with its view, whose queue then holds the
    // gains the deltas show.
    void Control () {
        m_controlled = std::make_unique<CCharCliBase>(ST_AGENT, CHAR_CLASS_PLAYER_BASE + 7);
        CharCliGetContext()->playerControlledChar = m_controlled.get();
        AvCharCreate(ST_AGENT, CHAR_CLASS_PLAYER_BASE + 7);
    }

    // The agent view holds an action, so a deferred procedure waits for its frame.
    static void HoldAgentView () {
        AvCharCreate(ST_HOLDER, CHAR_CLASS_MONSTER_BASE + 1);
        AvCharQueueAction0(ST_HOLDER);
        ASSERT_EQ(AvGetQueuedTotalForTest(), 1u);
    }

    static std::vector<StHeard> Heard () {
        std::vector<StHeard> heard = std::move(g_stHeard);
        g_stHeard.clear();
        return heard;
    }

    static void AllStats (std::vector<u32> values) {
        values.resize(CHAR_STATS);
        CharCliOnStatsAll(values.data());
    }

    static std::vector<u32> Shown () {
        std::vector<u32> shown;
        for (unsigned stat = 0; stat < CHAR_STATS; ++stat)
            shown.push_back(CharCliGetStat(stat));
        return shown;
    }

    static void Track (u32 track, u32 value, const std::wstring & tier = StCoded(50),
                       const std::wstring & next = StCoded(51)) {
        u32 words[CHAR_TITLE_TRACK_WORDS] = { 0x1, value, 3, 4, 5, 6, 7, 8, 9 };
        CharCliOnTitleTrack(track, words, tier.c_str(), (unsigned)tier.size() + 1, next.c_str(),
                            (unsigned)next.size() + 1);
    }

    static void Rank (u32 rank, u32 flags, u32 value, const std::wstring & text) {
        CharCliOnTitleRank(rank, flags, value, text.c_str(), (unsigned)text.size() + 1);
    }

    static int Errors (CTestLogCapture & log, const wchar_t * op) {
        int errors = 0;
        for (const TestLogLine & line : log.Lines())
            errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
        return errors;
    }

    std::unique_ptr<CCharCliBase> m_controlled;
};

} // namespace

//============================================================================
// Stat deltas and the flush
//============================================================================
TEST_F(CharCliStatTest, DeltasBehindQueuedActionsAreShownOnceWithTheirSumAndWithNoneQueuedEachAtOnce) {
    HoldAgentView();
    CharCliOnStatDelta(1, 5);
    CharCliOnStatDelta(1, 7);
    CharCliOnStatDelta(1, 30);
    // The windows still read the old value: the animations have not played.
    EXPECT_EQ(CharCliGetStat(1), 0u);
    EXPECT_TRUE(Heard().empty());
    AvFrameUpdate();
    EXPECT_EQ(CharCliGetStat(1), 42u);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(1) }));
    AvFrameUpdate();
    EXPECT_TRUE(Heard().empty());

    // Nothing queued: each delta is shown and told at once.
    for (int delta : { 1, 2, 3 }) {
        CharCliOnStatDelta(1, delta);
        EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(1) })) << "delta " << delta;
    }
    EXPECT_EQ(CharCliGetStat(1), 48u);
}

TEST_F(CharCliStatTest, OnlyStatsThatChangedAreToldInIndexOrderAfterAllAreShown) {
    HoldAgentView();
    CharCliOnStatDelta(3, 4);
    CharCliOnStatDelta(0, 10);
    CharCliOnStatDelta(5, 2);
    CharCliOnStatDelta(5, -2);      // back where it was: nothing to tell
    // Each broadcast already reads every flushed value.
    CharCliSetBroadcastForTest([](u32 msgId, const void * data) {
        StHear(msgId, data);
        ASSERT_EQ(CharCliGetStat(0), 10u);
        ASSERT_EQ(CharCliGetStat(3), 4u);
    });
    AvFrameUpdate();
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(0), StStat(3) }));
}

// Which gain each stat shows on the controlled character: stat 0 one kind of
// side action, stats 1, 3, 11 and 5 the other with indices 0..3, the rest none.
TEST_F(CharCliStatTest, AGainShowsOnTheControlledCharacterByStatAndALossShowsNothing) {
    struct Case {
        u32          stat;
        int          delta;
        CharViewCall shown;             // name empty: nothing shown
    };
    const Case cases[] = {
        { 0, 250, { "AvCharQueueSideAction4", { ST_AGENT, 250 } } },
        { 1, 3, { "AvCharQueueSideAction5", { ST_AGENT, 0, 3 } } },
        { 3, 4, { "AvCharQueueSideAction5", { ST_AGENT, 1, 4 } } },
        { 11, 5, { "AvCharQueueSideAction5", { ST_AGENT, 2, 5 } } },
        { 5, 0, { "AvCharQueueSideAction5", { ST_AGENT, 3, 0 } } },
        { 2, 6, { "", {} } },
        { 9, 1, { "", {} } },
        { 1, -3, { "", {} } },
        { 0, -1, { "", {} } },
    };
    Control();
    AvRecordCallsForTest(true);
    for (const Case & c : cases) {
        u32 before = CharCliGetStat(c.stat);
        AvClearCallsForTest();
        CharCliOnStatDelta(c.stat, c.delta);
        std::vector<CharViewCall> calls;
        for (const CharViewCall & call : CharViewCallsRecorded()) {
            if (call.name.rfind("AvCharQueueSideAction", 0) == 0)
                calls.push_back(call);
        }
        std::vector<CharViewCall> expected;
        if (!c.shown.name.empty())
            expected.push_back(c.shown);
        EXPECT_EQ(calls, expected) << "stat " << c.stat << " delta " << c.delta;
        // A gain waits on the character's queue, and so does its number.
        if (!c.shown.name.empty()) {
            EXPECT_EQ(CharCliGetStat(c.stat), before) << "stat " << c.stat;
        }
        AvFrameUpdate();
        EXPECT_EQ(CharCliGetStat(c.stat), before + (u32)c.delta) << "stat " << c.stat;
    }
}

TEST_F(CharCliStatTest, ANewLevelIsToldInTheChatByItsTierAfterTheStatsBroadcast) {
    struct Case {
        u32 level;
        u32 tier;
    };
    const Case cases[] = { { 1, 5 }, { 10, 5 }, { 11, 10 }, { 15, 10 }, { 16, 15 }, { 20, 15 } };
    for (const Case & c : cases) {
        AllStats({ 0, 0, 0, 0, 0, 0, 0, 0, 0, c.level - 1 });
        Heard();
        CharCliOnStatDelta(CHAR_STAT_LEVEL, 1);
        std::wstring line = TextBuildParams(84410, TEXT_PARAM_NUM1, c.level, TEXT_PARAM_NUM1 + 1, c.tier,
                                            TEXT_PARAM_END);
        EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(CHAR_STAT_LEVEL), { COMM_CLI_MSG_TEXT, { 10 }, line } }))
            << "level " << c.level;
    }
    // Another stat posts no line.
    CharCliOnStatDelta(8, 1);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(8) }));
}

TEST_F(CharCliStatTest, AStatBeyondTheTableIsRefusedAndLoggedWithoutAFlush) {
    CTestLogCapture log;
    HoldAgentView();
    for (u32 stat : { (u32)CHAR_STATS, 0xFFFFFFFFu }) {
        CharCliOnStatDelta(stat, 1);
        EXPECT_EQ(Errors(log, L"CharCliOnStatDelta"), 1) << "stat " << stat;
    }
    CharCliOnStatDelta(CHAR_STATS - 1, 2);
    EXPECT_EQ(Errors(log, L"CharCliOnStatDelta"), 0);
    AvFrameUpdate();
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(CHAR_STATS - 1) }));
    EXPECT_ASSERTION(CharCliGetStat(CHAR_STATS), "stat < arrsize(context->stat)");
}

// The end of a game empties the stats while the agent view still holds the
// flush: it must find nothing to do, and the next delta must schedule anew.
TEST_F(CharCliStatTest, AFlushHeldAcrossTheEndOfAGameDoesNothingAndTheNextDeltaIsShown) {
    HoldAgentView();
    CharCliOnStatDelta(1, 5);
    CharCliContextReset();
    AvFrameUpdate();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(CharCliGetStat(1), 0u);

    // Held again across the end, then a delta of the next game.
    HoldAgentView();
    CharCliOnStatDelta(1, 5);
    CharCliContextReset();
    CharCliOnStatDelta(3, 2);
    AvFrameUpdate();
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(3) }));
    EXPECT_EQ(CharCliGetStat(3), 2u);
    EXPECT_EQ(CharCliGetStat(1), 0u);
    // And the schedule works on: nothing queued, shown at once.
    CharCliOnStatDelta(3, 1);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(3) }));
}

//============================================================================
// All stats (233), maxima, visibility
//============================================================================
TEST_F(CharCliStatTest, AllStatsTellOnlyAShownValueThatWasNonZeroAndChanged) {
    AllStats({ 0, 5, 6, 7 });
    EXPECT_TRUE(Heard().empty()) << "values never shown are filled in silently";
    AllStats({ 9, 5, 0, 8 });
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ StStat(2), StStat(3) }));
    EXPECT_EQ(Shown(), (std::vector<u32>{ 9, 5, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // Current goes with shown: a later delta starts from the new value.
    CharCliOnStatDelta(3, 1);
    EXPECT_EQ(CharCliGetStat(3), 9u);
}

TEST_F(CharCliStatTest, MaximaAreStoredAndToldEachByItsOwnMessage) {
    CharCliOnStatMax1(10);
    CharCliOnStatMax3(30);
    CharCliOnStatMax11(110);
    CharCliOnStatMax5(50);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ { ST_UI_STAT_MAX_1, {}, L"" },
                                              { ST_UI_STAT_MAX_3, {}, L"" },
                                              { ST_UI_STAT_MAX_11, {}, L"" },
                                              { ST_UI_STAT_MAX_5, {}, L"" } }));
    EXPECT_EQ(CharCliGetStat1Max(), 10u);
    EXPECT_EQ(CharCliGetStat3Max(), 30u);
    EXPECT_EQ(CharCliGetStat11Max(), 110u);
    EXPECT_EQ(CharCliGetStat5Max(), 50u);
}

TEST_F(CharCliStatTest, VisibilityTakesTheSetBitsAndKeepsTheUnmaskedOnes) {
    CharCliOnStatVisibility(0x0F, 0);
    CharCliOnStatVisibility(0x30, 0x05);
    EXPECT_EQ(CharCliGetStatVisibility(), 0x3Au);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ { ST_UI_STAT_VIS, { 0, 0x0F }, L"" },
                                              { ST_UI_STAT_VIS, { 0x05, 0x3A }, L"" } }));
    std::vector<bool> visible;
    for (unsigned vis = 0; vis < CHAR_STATS_VIS; ++vis)
        visible.push_back(CharCliIsStatVisible(vis));
    EXPECT_EQ(visible, (std::vector<bool>{ false, true, false, true, true, true, false, false }));
    EXPECT_ASSERTION(CharCliIsStatVisible(CHAR_STATS_VIS), "vis < CHAR_STATS_VIS");
}

TEST_F(CharCliStatTest, FactionAllegianceComparesTheShownValuesOfStats1And3) {
    struct Case {
        u32 one, three, allegiance;
    };
    const Case cases[] = { { 5, 5, 4 }, { 0, 0, 4 }, { 4, 5, 1 }, { 6, 5, 0 } };
    for (const Case & c : cases) {
        AllStats({ 0, c.one, 0, c.three });
        EXPECT_EQ(CharCliGetFactionAllegiance(), c.allegiance) << c.one << " and " << c.three;
    }
}

//============================================================================
// Counters (252, 147, 248)
//============================================================================
TEST_F(CharCliStatTest, TheStatusCounterPairIsStoredAndTold) {
    CharCliOnStatusCounter(3, 1);
    EXPECT_EQ(CharCliGetStatusCounter(), 3u);
    EXPECT_EQ(CharCliGetStatusCounterFlag(), 1u);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ { ST_UI_STATUS_COUNTER, { 3, 1 }, L"" } }));
}

TEST_F(CharCliStatTest, AnAgentKeepsOneCounterWithItsLastValueUntilTheServerForgetsIt) {
    CharCliOnAgentCounter(12, 4);
    CharCliOnAgentCounter(7, 1);
    CharCliOnAgentCounter(12, 9);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ { ST_UI_AGENT_COUNTER, { 12, 4 }, L"" },
                                              { ST_UI_AGENT_COUNTER, { 7, 1 }, L"" },
                                              { ST_UI_AGENT_COUNTER, { 12, 9 }, L"" } }));
    EXPECT_EQ(CharCliGetAgentCounter(12), 9u);
    CharCliOnAgentForget(12);
    EXPECT_EQ(CharCliGetAgentCounter(12), 0u);
    EXPECT_EQ(CharCliGetAgentCounter(7), 1u);
    // Forgetting an agent without one changes nothing.
    CharCliOnAgentForget(13);
    EXPECT_EQ(CharCliGetAgentCounter(7), 1u);
    // A second counter would show if the first had been kept beside it.
    CharCliOnAgentCounter(12, 2);
    CharCliOnAgentForget(12);
    EXPECT_EQ(CharCliGetAgentCounter(12), 0u);
}

TEST_F(CharCliStatTest, ACounterForAnAgentIdNoAgentCanHaveIsRefused) {
    CTestLogCapture log;
    CharCliOnAgentCounter(AGENT_ID_LIMIT, 1);
    EXPECT_EQ(Errors(log, L"CharCliOnAgentCounter"), 1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(CharCliGetAgentCounter(AGENT_ID_LIMIT), 0u);
}

//============================================================================
// Title tracks and ranks (243, 245, 246)
//============================================================================
TEST_F(CharCliStatTest, TitleEnumYieldsTheTracksWithAValueAndSkipsTheOthers) {
    Track(1, 4);
    Track(2, 0);
    Track(5, 7);
    std::vector<int> seen;
    u32              cursor = 0;
    for (int track; (track = CharCliTitleEnum(&cursor)) != -1;)
        seen.push_back(track);
    EXPECT_EQ(seen, (std::vector<int>{ 1, 5 }));
    EXPECT_EQ(CharCliTitleGetValue(5), 7u);
    EXPECT_EQ(CharCliTitleGetValue(6), 0u) << "beyond the table";
    EXPECT_EQ(CharCliGetTableEntryA(5)->words[2], 3u);
    EXPECT_EQ(CharCliTitleGetTierName(5), StCoded(50));
    EXPECT_EQ(CharCliTitleGetNextTierName(5), StCoded(51));
    EXPECT_ASSERTION(CharCliGetTableEntryA(6), "index < m_count");
}

TEST_F(CharCliStatTest, ATrackValueChangesOnlyATrackThatHasBeenReceived) {
    Track(4, 1);
    Heard();
    CharCliOnTitleValue(2, 9);      // inside the table, never received
    CharCliOnTitleValue(9, 9);      // beyond it
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(CharCliTitleGetValue(2), 0u);
    CharCliOnTitleValue(4, 6);
    EXPECT_EQ(CharCliTitleGetValue(4), 6u);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ { ST_UI_TITLE_TRACK, { 4 }, L"" } }));
    // A complete track has no next tier.
    Track(4, 6, StCoded(60), L"");
    EXPECT_EQ(CharCliTitleGetNextTierName(4), nullptr);
}

TEST_F(CharCliStatTest, TitleValuesAreFormattedInTenthsOrWhole) {
    std::wstring tenths = TextBuildParams(33145, TEXT_PARAM_NUM1, 12, TEXT_PARAM_NUM1 + 1, 5, TEXT_PARAM_END);
    std::wstring whole  = TextBuildParams(4, TEXT_PARAM_NUM1, 125, TEXT_PARAM_END);
    EXPECT_EQ(CharCliTitleFormatValue(1, 125), tenths);
    EXPECT_EQ(CharCliTitleFormatValue(0, 125), whole);
    EXPECT_EQ(CharCliTitleFormatValue(0xFFFFFFFE, 125), whole) << "only bit 0 counts";
}

TEST_F(CharCliStatTest, ARanksTextStandsAloneOrWithItsValueAfterThePrefixOfChoice) {
    Rank(3, 1, 125, StCoded(70));
    EXPECT_EQ(CharCliTitleGetText(3, true, false), StCoded(70));
    std::wstring value = TextBuildParams(33145, TEXT_PARAM_NUM1, 12, TEXT_PARAM_NUM1 + 1, 5, TEXT_PARAM_END);
    for (bool prefix : { true, false }) {
        std::wstring expected = TextConcatParams(TextBuild(prefix ? 10 : 11), 33146, TEXT_PARAM_CODED1,
                                                 StCoded(70).c_str(), TEXT_PARAM_CODED1 + 1, value.c_str(),
                                                 TEXT_PARAM_END);
        EXPECT_EQ(CharCliTitleGetText(3, prefix, true), expected) << "prefix " << prefix;
    }
    const CharCliTitleRank * rank = CharCliGetTableEntryB(3);
    EXPECT_EQ(rank->flags, 1u);
    EXPECT_EQ(rank->value, 125u);
    // A slot below it that the server never filled has no text.
    EXPECT_EQ(CharCliTitleGetText(2, true, true), nullptr);
    EXPECT_ASSERTION(CharCliGetTableEntryB(4), "index < m_count");
}

TEST_F(CharCliStatTest, TrackAndRankNumbersAtTheLimitAndBrokenTextsAreRefused) {
    CTestLogCapture log;
    Track(CHAR_TITLE_TRACK_LIMIT - 1, 1);
    Rank(CHAR_TITLE_RANK_LIMIT - 1, 0, 1, StCoded(70));
    EXPECT_EQ(Errors(log, L"CharCliOnTitle"), 0);
    Heard();

    struct Case {
        const char *          what;
        std::function<void()> send;
        const wchar_t *       op;
    };
    const wchar_t unended[2] = { 0x146, 0x146 };
    const Case    cases[]    = {
        { "track at the limit", [] { Track(CHAR_TITLE_TRACK_LIMIT, 1); }, L"CharCliOnTitleTrack" },
        { "track far beyond", [] { Track(0xFFFFFFFF, 1); }, L"CharCliOnTitleTrack" },
        { "rank at the limit", [] { Rank(CHAR_TITLE_RANK_LIMIT, 0, 1, StCoded(70)); }, L"CharCliOnTitleRank" },
        { "tier name not coded", [] { Track(1, 1, L"abc"); }, L"CharCliOnTitleTrack" },
        { "next tier name not coded", [] { Track(1, 1, StCoded(50), L"x"); }, L"CharCliOnTitleTrack" },
        { "tier name without its end",
          [&] {
              u32 words[CHAR_TITLE_TRACK_WORDS] = {};
              CharCliOnTitleTrack(1, words, unended, 2, L"", 1);
          },
          L"CharCliOnTitleTrack" },
        { "rank text without its end", [&] { CharCliOnTitleRank(1, 0, 1, unended, 2); }, L"CharCliOnTitleRank" },
        { "rank text not coded", [] { Rank(1, 0, 1, L"abc"); }, L"CharCliOnTitleRank" },
        { "rank without a text", [] { Rank(1, 0, 1, L""); }, L"CharCliOnTitleRank" },
    };
    for (const Case & c : cases) {
        c.send();
        EXPECT_EQ(Errors(log, c.op), 1) << c.what;
        EXPECT_TRUE(Heard().empty()) << c.what;
    }
    // Nothing grew or changed.
    u32 cursor = 0;
    EXPECT_EQ(CharCliTitleEnum(&cursor), (int)CHAR_TITLE_TRACK_LIMIT - 1);
    EXPECT_EQ(CharCliTitleGetValue(1), 0u);
    EXPECT_EQ(CharCliTitleGetText(1, true, false), nullptr);
    EXPECT_ASSERTION(CharCliGetTableEntryB(CHAR_TITLE_RANK_LIMIT), "index < m_count");
}

//============================================================================
// The end of a game
//============================================================================
TEST_F(CharCliStatTest, TheEndOfAGameEmptiesTheStatsButKeepsTheRanksAndTheMaximumOfStat5) {
    AllStats({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 });
    CharCliOnStatMax1(10);
    CharCliOnStatMax3(30);
    CharCliOnStatMax11(110);
    CharCliOnStatMax5(50);
    CharCliOnStatVisibility(0xFF, 0);
    CharCliOnStatusCounter(3, 1);
    CharCliOnAgentCounter(12, 4);
    Track(2, 5);
    Rank(3, 0, 125, StCoded(70));

    CharCliContextReset();
    EXPECT_EQ(Shown(), std::vector<u32>(CHAR_STATS, 0));
    EXPECT_EQ(CharCliGetStat1Max(), 0u);
    EXPECT_EQ(CharCliGetStat3Max(), 0u);
    EXPECT_EQ(CharCliGetStat11Max(), 0u);
    EXPECT_EQ(CharCliGetStat5Max(), 50u);
    EXPECT_EQ(CharCliGetStatVisibility(), 0u);
    EXPECT_EQ(CharCliGetStatusCounter(), 0u);
    EXPECT_EQ(CharCliGetStatusCounterFlag(), 0u);
    EXPECT_EQ(CharCliGetAgentCounter(12), 0u);
    u32 cursor = 0;
    EXPECT_EQ(CharCliTitleEnum(&cursor), -1);
    EXPECT_EQ(CharCliTitleGetValue(2), 0u);
    EXPECT_EQ(CharCliTitleGetText(3, false, false), StCoded(70));
    // The track must come again before its value may change.
    CharCliOnTitleValue(2, 9);
    EXPECT_EQ(CharCliTitleGetValue(2), 0u);
}

//============================================================================
// Players' flags (60) and titles (244)
//============================================================================
TEST_F(CharCliStatTest, APlayersFlagsLoseTheClearedBitsThenTakeTheSetOnes) {
    CharCliOnPlayerFlags(4, 0x0F, 0);
    CharCliOnPlayerFlags(4, 0x30, 0x13);   // 0x10 both cleared and set: set wins
    EXPECT_EQ(CharCliPlayerGetValue(4), 0x3Cu);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ { ST_UI_PLAYER_FLAGS, { 4, 0x0F, 0, 0x0F }, L"" },
                                              { ST_UI_PLAYER_FLAGS, { 4, 0x30, 0x13, 0x3C }, L"" } }));
    EXPECT_EQ(CharCliPlayerGetValue(3), 0u) << "the table grew with zeroed players";
}

TEST_F(CharCliStatTest, APlayersDisplayedTitleIsStoredAndTold) {
    CharCliOnPlayerTitle(6, 21);
    EXPECT_EQ(CharCliPlayerGetDisplayedTitle(6), 21u);
    EXPECT_EQ(Heard(), (std::vector<StHeard>{ { ST_UI_PLAYER_TITLE, { 6, 21 }, L"" } }));
}

TEST_F(CharCliStatTest, FlagsAndTitlesOfIdsNoPlayerCanHaveAreRefused) {
    CTestLogCapture log;
    for (u32 playerId : { CHAR_PLAYER_LIMIT, CHAR_CLASS_PLAYER_BASE + 1 }) {
        CharCliOnPlayerFlags(playerId, 1, 0);
        EXPECT_EQ(Errors(log, L"CharCliOnPlayerFlags"), 1) << playerId;
        CharCliOnPlayerTitle(playerId, 1);
        EXPECT_EQ(Errors(log, L"CharCliOnPlayerTitle"), 1) << playerId;
    }
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(CharCliGetContext()->players.Count(), 0u);
}

//============================================================================
// The character data tables, as the windows reach them
//============================================================================
TEST_F(CharCliStatTest, TheDataTablesAreReachedThroughTheirForwarders) {
    EXPECT_EQ(CharCliAppearanceGet(4, 3), 0xC0000000u);
    EXPECT_EQ(CharCliAppearanceGet(5, 0xFFFFFFFF), 0x1Eu) << "the slot's mask";
    EXPECT_EQ(CharCliAppearanceGetSlot(2, 0xFFFFFFFF), 63u);
    u32 start = 0, end = 0;
    CharCliExperienceToLevel(2000, &start, &end);
    EXPECT_EQ(start, 2000u);
    EXPECT_EQ(end, 4600u);
    // The purchase table, not the attribute ranks' costs.
    EXPECT_EQ(CharCliGetAttribPointCost(0), 50u);
    EXPECT_EQ(CharCliGetAttribPointCost(25), 1000u);
}
