// CharCliQuestTest: challenges (the sorted table, the current one, completion), map markers with the agent view's reading of them, objectives and notes, and the messages refused for ids, texts and tables the client cannot hold.
#include "CharQuestFixture.h"

#include "Game/Const/Const.h"

#include <functional>
#include <math.h>

namespace {

const CharCliPoint kCqNone = { (float)HUGE_VAL, (float)HUGE_VAL, 0, 0 };
const CharCliPoint kCqHere = { 100.5f, -20.25f, 3, 0 };
const CharCliPoint kCqThere = { -7.0f, 8.0f, 1, 0 };

// The challenge view the broadcasts carry.
std::vector<u32> CqView (u32 id, const CharCliPoint & position, u32 map, u32 flags) {
    return { id, CqFloat(position.x), CqFloat(position.y), position.plane, position.word, map, flags };
}

class CharCliQuestTest : public CharQuestFixture {
protected:
    // Message 80: a challenge without a place.
    static void Add (u32 id, u32 flags = 0, const wchar_t * name = L"name") {
        CharCliOnChallengeAdd(id, flags, name, CHAR_CHALLENGE_NAME_CHARS, L"two", CHAR_CHALLENGE_NAME_CHARS, L"three",
                              CHAR_CHALLENGE_NAME_CHARS, 12);
    }

    // Message 73: a challenge placed and made current.
    static void Set (u32 id, const CharCliPoint & position, u32 map, u32 flags, const wchar_t * name = L"name") {
        CharCliOnChallengeSet(id, position, map, flags, name, CHAR_CHALLENGE_NAME_CHARS, L"two",
                              CHAR_CHALLENGE_NAME_CHARS, L"three", CHAR_CHALLENGE_NAME_CHARS, 12);
    }

    static void Desc (u32 id, const wchar_t * one, const wchar_t * two) {
        CharCliOnChallengeDesc(id, one, CHAR_QUEST_TEXT_CHARS, two, CHAR_QUEST_TEXT_CHARS);
    }

    static void Marker (u32 id, const CharCliPoint & position, const wchar_t * text = L"camp") {
        CharCliOnMarkerSet(id, position, 1, 2, 3, text, CHAR_CHALLENGE_NAME_CHARS);
    }

    static std::vector<u32> Ids () {
        std::vector<u32> ids;
        u32              cursor = 0;
        for (u32 id; (id = CharCliQuestEnum(&cursor)) != CHAR_QUEST_ENUM_END;)
            ids.push_back(id);
        return ids;
    }

    static std::vector<u32> MarkerIds () {
        std::vector<u32> ids;
        u32              cursor = 0;
        CharCliMarker    marker;
        while (CharCliMarkerEnum(&cursor, &marker))
            ids.push_back(marker.markerId);
        return ids;
    }

    static std::vector<u32> ObjectiveIds () {
        std::vector<u32> ids;
        u32              cursor = 0;
        for (u32 id; (id = CharCliObjectiveEnum(&cursor)) != CHAR_QUEST_ENUM_END;)
            ids.push_back(id);
        return ids;
    }

    static std::vector<std::wstring> Notes () {
        std::vector<std::wstring> notes;
        u32                       cursor = 0;
        CharCliValuePair          pair;
        while (CharCliEnumValuePairs(&cursor, &pair))
            notes.push_back(std::wstring(pair.text) + L"=" + std::to_wstring(pair.value));
        EXPECT_EQ(pair.text, nullptr);
        return notes;
    }

    static u32 Current () {
        u32 id = 0xDEAD;
        CharCliGetCurrentMarker(&id, nullptr, nullptr);
        return id;
    }
};

} // namespace

//============================================================================
// Challenges
//============================================================================
TEST_F(CharCliQuestTest, ChallengesStaySortedByIdAndMessage73MakesItsOwnCurrent) {
    Add(30);
    Set(10, kCqHere, 5, 0x40);
    Add(20);
    EXPECT_EQ(Ids(), (std::vector<u32>{ 10, 20, 30 }));
    CharCliPoint position;
    u32          id = 0, map = 0;
    EXPECT_TRUE(CharCliGetCurrentMarker(&id, &position, &map));
    EXPECT_EQ(id, 10u);
    EXPECT_EQ(map, 5u);
    EXPECT_EQ(position.x, kCqHere.x);
    EXPECT_EQ(position.plane, 3u);
    CharCliQuestInfo info;
    CharCliQuestGetInfo(20, &info);
    EXPECT_STREQ(info.name, L"name");
    EXPECT_STREQ(info.text2, L"two");
    const std::vector<CqHeard> expected = {
        { 0x1000014E, CqView(30, kCqNone, MISSIONS, 0), {} },
        { 0x1000014E, CqView(10, kCqHere, 5, 0x40), {} },
        { 0x1000014E, CqView(20, kCqNone, MISSIONS, 0), {} },
    };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, Message73KeepsTheFlagsOfAHeldChallengeAndBroadcastsItsOwn) {
    Add(4, 0x10);
    Desc(4, L"d1", L"d2");
    Heard();
    Set(4, kCqThere, 7, 0x20, L"renamed");
    CharCliQuestInfo info;
    CharCliQuestGetInfo(4, &info);
    EXPECT_EQ(info.flags, 0x10u | CHAR_CHALLENGE_FLAG_DESC_FILLED);
    EXPECT_STREQ(info.name, L"renamed");
    const std::vector<CqHeard> expected = { { 0x1000014E, CqView(4, kCqThere, 7, 0x20), {} } };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, Message80TakesItsFlagsAndDropsThePlace) {
    Set(4, kCqHere, 7, 0x10);
    Add(4, 0x8);
    CharCliQuestInfo info;
    CharCliQuestGetInfo(4, &info);
    EXPECT_EQ(info.flags, 0x8u);
    // Still current, now without a place.
    CharCliPoint position;
    u32          map = 0;
    EXPECT_TRUE(CharCliGetCurrentMarker(nullptr, &position, &map));
    EXPECT_EQ(position.x, kCqNone.x);
    EXPECT_EQ(map, (u32)MISSIONS);
}

TEST_F(CharCliQuestTest, DescriptionsAndTheSecondTextFollowTheFilledFlag) {
    Add(4);
    CharCliQuestTexts texts = {};
    EXPECT_FALSE(CharCliQuestGetTexts(4, &texts));
    // 84 before 76 changes nothing and is silent.
    CharCliOnChallengeText(4, L"early", CHAR_QUEST_TEXT_CHARS);
    Heard();
    Desc(4, L"first", L"second");
    CharCliOnChallengeText(4, L"later", CHAR_QUEST_TEXT_CHARS);
    ASSERT_TRUE(CharCliQuestGetTexts(4, &texts));
    EXPECT_STREQ(texts.description1, L"first");
    EXPECT_STREQ(texts.description2, L"later");
    EXPECT_STREQ(texts.text3, L"three");
    EXPECT_EQ(texts.value, 12u);
    const std::vector<CqHeard> expected = {
        { 0x1000014F, CqView(4, kCqNone, MISSIONS, CHAR_CHALLENGE_FLAG_DESC_FILLED), {} },
        { 0x1000014F, CqView(4, kCqNone, MISSIONS, CHAR_CHALLENGE_FLAG_DESC_FILLED), {} },
    };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, PlacesOfAChallenge) {
    Add(4);
    Add(5);
    Set(6, kCqHere, 2, 0);
    Heard();
    // 77 marks the place; 81 off the current stores silently, on it broadcasts; 83 makes it current.
    CharCliOnChallengeMarker(4, kCqHere, 9);
    CharCliOnChallengePosition(5, kCqThere, 8);
    CharCliOnChallengePosition(6, kCqThere, 8);
    CharCliOnChallengeSetCurrent(5, kCqHere, 1);
    const std::vector<CqHeard> expected = {
        { 0x10000154, CqView(4, kCqHere, 9, CHAR_CHALLENGE_FLAG_MARKER), {} },
        { 0x10000151, CqView(6, kCqThere, 8, 0), {} },
        { 0x10000153, CqView(5, kCqHere, 1, 0), {} },
    };
    EXPECT_EQ(Heard(), expected);
    CharCliPoint position;
    u32          id = 0, map = 0;
    EXPECT_TRUE(CharCliGetCurrentMarker(&id, &position, &map));
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(position.x, kCqHere.x);
    EXPECT_EQ(map, 1u);
}

TEST_F(CharCliQuestTest, Message82ForAnUnknownIdStillBroadcasts) {
    Add(4);
    Heard();
    CharCliOnChallengeRemove(99);
    CharCliOnChallengeRemove(4);
    const std::vector<CqHeard> expected = { { 0x10000152, { 99 }, {} }, { 0x10000152, { 4 }, {} } };
    EXPECT_EQ(Heard(), expected);
    EXPECT_TRUE(Ids().empty());
}

TEST_F(CharCliQuestTest, ClearingTheActiveChallengeLeavesNoCurrentMarker) {
    Set(4, kCqHere, 2, 0);
    Heard();
    CharCliQuestClearActive();
    CharCliPoint position = kCqHere;
    u32          id = 0xDEAD, map = 0;
    EXPECT_FALSE(CharCliGetCurrentMarker(&id, &position, &map));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(map, (u32)MISSIONS);
    EXPECT_EQ(position.x, kCqNone.x);
    EXPECT_EQ(position.y, kCqNone.y);
    const std::vector<CqHeard> expected = { { 0x10000150, {}, {} } };
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(Sent(), (std::vector<std::vector<u32>>{ { 19 } }));
}

TEST_F(CharCliQuestTest, NoCurrentChallengeIsNoneEvenWhenAChallengeCarriesItsId) {
    Add(0);
    Add(CHAR_CHALLENGE_CLEARED);
    EXPECT_FALSE(CharCliGetCurrentMarker(nullptr, nullptr, nullptr));
    CharCliQuestClearActive();
    u32 id = 0xDEAD;
    EXPECT_FALSE(CharCliGetCurrentMarker(&id, nullptr, nullptr));
    EXPECT_EQ(id, 0u);
}

TEST_F(CharCliQuestTest, Message74CompletesTheCurrentChallenge) {
    Set(40, kCqHere, 2, 0);
    Heard();
    CharCliOnChallengeComplete(40);
    EXPECT_TRUE(BitArrayTest(CharCliGetRequirementBits(), 40));
    EXPECT_FALSE(BitArrayTest(CharCliGetRequirementBits(), 39));
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(Current(), 0u);
    EXPECT_FALSE(CharCliGetCurrentMarker(nullptr, nullptr, nullptr));
    const std::vector<CqHeard> expected = { { 0x10000152, { 40 }, {} } };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, CompletionBitsAreReplacedWholeAndOutliveTheGame) {
    const u32 words[2] = { 0x5, 0x80000000 };
    CharCliOnChallengeCompleteBits(2, words);
    Set(4, kCqHere, 2, 0);
    Marker(3, kCqHere);
    CharCliOnObjectiveAdd(1, 0, L"goal", CHAR_QUEST_TEXT_CHARS);
    CharCliOnNoteAdd(L"note", CHAR_QUEST_TEXT_CHARS, 1);
    CharCliContextReset();
    const TArray<u32> & bits = *CharCliGetRequirementBits();
    ASSERT_EQ(bits.Count(), 2u);
    EXPECT_EQ(bits[0], 0x5u);
    EXPECT_EQ(bits[1], 0x80000000u);
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(MarkerIds().empty());
    EXPECT_TRUE(ObjectiveIds().empty());
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(Current(), 0u);
    const u32 one[1] = { 0x2 };
    CharCliOnChallengeCompleteBits(1, one);
    ASSERT_EQ(bits.Count(), 1u);
    EXPECT_EQ(bits[0], 0x2u);
}

TEST_F(CharCliQuestTest, CommandsAboutAChallenge) {
    Add(4);
    Set(5, kCqHere, 2, 0x40);
    Heard();
    // Without a place: no broadcast, and the server is told so.
    CharCliSetCurrentMarker(4);
    EXPECT_EQ(Current(), 4u);
    CharCliSetCurrentMarker(5);
    CharCliQuestSend17(5);
    CharCliQuestSetActive(4);
    const std::vector<CqHeard> expected = { { 0x10000151, CqView(5, kCqHere, 2, 0x40), {} } };
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(Sent(), (std::vector<std::vector<u32>>{ { 20, 4, 1 }, { 20, 5, 0 }, { 17, 5 }, { 18, 4 } }));
    // A window naming a challenge the client does not hold is a programming error.
    EXPECT_ASSERTION(CharCliSetCurrentMarker(6), "ptr");
    CharCliQuestInfo info;
    EXPECT_ASSERTION(CharCliQuestGetInfo(6, &info), "ptr");
    EXPECT_ASSERTION(CharCliQuestSend17(6), "context->challengeSortArray.Find(challenge)");
    EXPECT_ASSERTION(CharCliQuestSetActive(6), "context->challengeSortArray.Find(challenge)");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharCliQuestTest, RewardNoticesAndOffers) {
    CharCliOnChallengeResult(1, 2, 3);
    CharCliOnQuestReward(0, 0, 0);
    CharCliOnQuestOffer(0x7, 0x6, 11, 12, 13);
    CharCliOnQuestOffer(1, 2, 0, 12, 0);
    const std::vector<CqHeard> expected = {
        { 0x10000155, { 0, 1, 1, 4, 1, 2, 3 }, {} },
        { 0x10000156, { 0, 0, 0, 4, 0, 0, 0 }, {} },
        { 0x10000158, { 0, 1, 1, 2, 3, 4, 11, 13, 12 }, {} },
        // Nothing to offer while the third and fifth values are 0.
        { 0x10000158, { 0, 0, 0, 2, 1, 4, 0, 0, 12 }, {} },
    };
    EXPECT_EQ(Heard(), expected);
}

//============================================================================
// Markers
//============================================================================
TEST_F(CharCliQuestTest, MarkersAreKeptByIdAndEnumeratedPastFreeSlots) {
    Marker(7, kCqHere, L"camp");
    Marker(2, kCqThere, L"");
    CharCliOnMarkerValue(7, 9);
    CharCliOnMarkerValue2(7, 99);
    EXPECT_EQ(MarkerIds(), (std::vector<u32>{ 2, 7 }));
    CharCliMarker marker;
    ASSERT_TRUE(CharCliMarkerGet(7, &marker));
    EXPECT_EQ(marker.markerId, 7u);
    EXPECT_EQ(marker.position.x, kCqHere.x);
    EXPECT_EQ(marker.value[0], 9u);
    EXPECT_EQ(marker.value[1], 2u);
    EXPECT_EQ(marker.value[2], 99u);
    EXPECT_STREQ(marker.text, L"camp");
    ASSERT_TRUE(CharCliMarkerGet(2, &marker));
    EXPECT_EQ(marker.text, nullptr);
    CharCliOnMarkerRemove(2);
    EXPECT_EQ(MarkerIds(), (std::vector<u32>{ 7 }));
    // A free slot and an id beyond the table read as nothing, zeroed.
    for (u32 id : { 2u, 5u, 8u, 4000u }) {
        marker.markerId = 0xDEAD;
        EXPECT_FALSE(CharCliMarkerGet(id, &marker)) << id;
        EXPECT_EQ(marker.markerId, 0u);
        EXPECT_EQ(marker.text, nullptr);
    }
    const std::vector<CqHeard> expected = {
        { 0x10000091, { 7 }, {} }, { 0x10000091, { 2 }, {} }, { 0x10000091, { 7 }, {} },
        { 0x10000091, { 7 }, {} }, { 0x10000091, { 2 }, {} },
    };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, MessagesForAFreeMarkerSlotChangeNothing) {
    Marker(3, kCqHere);
    CharCliOnMarkerRemove(3);
    Heard();
    // The slot is free (id 0 stored), 5 lies beyond the table.
    for (u32 id : { 3u, 5u, 0u }) {
        CharCliOnMarkerRemove(id);
        CharCliOnMarkerValue(id, 1);
        CharCliOnMarkerValue2(id, 1);
    }
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(MarkerIds().empty());
}

TEST_F(CharCliQuestTest, MarkerIdsBeyondTheTableAreRefused) {
    Marker(CHAR_MARKER_LIMIT - 1, kCqHere);
    EXPECT_EQ(MarkerIds(), (std::vector<u32>{ CHAR_MARKER_LIMIT - 1 }));
    Heard();
    for (u32 id : { 0u, CHAR_MARKER_LIMIT, 0xFFFFFFFFu }) {
        CTestLogCapture log;
        Marker(id, kCqThere);
        ExpectOneError(log, L"CharCliOnMarkerSet (marker ");
    }
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(MarkerIds(), (std::vector<u32>{ CHAR_MARKER_LIMIT - 1 }));
}

TEST_F(CharCliQuestTest, TheAgentViewShowsAMarkerTheClientHolds) {
    CharCliQuestRegister();
    AvRecordCallsForTest(true);
    Marker(6, kCqHere);
    AvSetActiveMarker(6);
    CTestLogCapture log;
    AvSetActiveMarker(8);
    ExpectOneError(log, L"AvSetActiveMarker (marker 8)");
    unsigned       count = 0;
    const AvCall * calls = AvGetCallsForTest(&count);
    std::vector<std::vector<u32>> broadcasts;
    for (unsigned i = 0; i < count; ++i) {
        if (!strcmp(calls[i].name, "FrameBroadcast"))
            broadcasts.push_back(std::vector<u32>(calls[i].args, calls[i].args + calls[i].argCount));
    }
    const std::vector<std::vector<u32>> expected = {
        { 0x10000070, 6, CqFloat(kCqHere.x), CqFloat(kCqHere.y), kCqHere.plane, 0, 0, 0 },
    };
    EXPECT_EQ(broadcasts, expected);
    AvRecordCallsForTest(false);
    AvSetMarkerReader(nullptr);
}

//============================================================================
// Objectives and notes
//============================================================================
TEST_F(CharCliQuestTest, Message187TwiceKeepsTheFirstText) {
    CharCliOnObjectiveAdd(9, 0x1, L"first", CHAR_QUEST_TEXT_CHARS);
    CharCliOnObjectiveAdd(9, 0x4, L"second", CHAR_QUEST_TEXT_CHARS);
    CharCliOnObjectiveAdd(3, 0, L"", CHAR_QUEST_TEXT_CHARS);
    EXPECT_EQ(ObjectiveIds(), (std::vector<u32>{ 3, 9 }));
    CharCliObjectiveText text;
    CharCliObjectiveGetText(9, &text);
    EXPECT_STREQ(text.text, L"first");
    EXPECT_EQ(text.flags, 0x1u);
    CharCliObjectiveGetText(3, &text);
    EXPECT_STREQ(text.text, L"");
    const std::vector<CqHeard> expected = {
        { 0x1000015A, { 9, 1, CQ_TEXT_WORD }, L"first" },
        { 0x1000015A, { 3, 0, CQ_TEXT_WORD }, L"" },
    };
    EXPECT_EQ(Heard(), expected);
    EXPECT_ASSERTION(CharCliObjectiveGetText(4, &text), "ptr");
}

TEST_F(CharCliQuestTest, ObjectivesCompleteAndChangeTheirTextOnlyWhenListed) {
    CharCliOnObjectiveAdd(9, 0x1, L"first", CHAR_QUEST_TEXT_CHARS);
    Heard();
    CharCliOnObjectiveComplete(8);
    CharCliOnObjectiveText(8, L"x", CHAR_QUEST_TEXT_CHARS);
    CharCliOnObjectiveComplete(9);
    CharCliOnObjectiveText(9, L"renamed", CHAR_QUEST_TEXT_CHARS);
    CharCliObjectiveText text;
    CharCliObjectiveGetText(9, &text);
    EXPECT_STREQ(text.text, L"renamed");
    EXPECT_EQ(text.flags, 0x1u | CHAR_OBJECTIVE_FLAG_COMPLETED);
    const std::vector<CqHeard> expected = { { 0x1000015B, { 9 }, {} }, { 0x1000015C, { 9 }, {} } };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, NotesInArrivalOrder) {
    CharCliOnNoteReset();
    CharCliOnNoteAdd(L"b", CHAR_QUEST_TEXT_CHARS, 2);
    CharCliOnNoteAdd(L"a", CHAR_QUEST_TEXT_CHARS, 1);
    EXPECT_EQ(Notes(), (std::vector<std::wstring>{ L"b=2", L"a=1" }));
    CharCliOnNoteClear();
    EXPECT_TRUE(Notes().empty());
    const std::vector<CqHeard> expected = {
        { 0x1000014B, { 0, 0, 1 }, {} },
        { 0x1000014C, { CQ_TEXT_WORD, 2 }, L"b" },
        { 0x1000014C, { CQ_TEXT_WORD, 1 }, L"a" },
        { 0x1000014D, {}, {} },
    };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, Message171EmptiesNotesAndObjectivesAndTheLastReportedPosition) {
    CharCliOnObjectiveAdd(9, 0, L"goal", CHAR_QUEST_TEXT_CHARS);
    CharCliOnNoteAdd(L"n", CHAR_QUEST_TEXT_CHARS, 2);
    Add(4);
    CharCliGetContext()->lastReported = kCqHere;
    Heard();
    CharCliOnObjectivesClear();
    EXPECT_TRUE(ObjectiveIds().empty());
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(CharCliGetContext()->lastReported.x, kCqNone.x);
    EXPECT_EQ(CharCliGetContext()->lastReported.y, kCqNone.y);
    // The challenges are not the map's.
    EXPECT_EQ(Ids(), (std::vector<u32>{ 4 }));
    const std::vector<CqHeard> expected = { { 0x10000013, {}, {} } };
    EXPECT_EQ(Heard(), expected);
}

//============================================================================
// What the server may not make the client keep
//============================================================================
TEST_F(CharCliQuestTest, MessagesAboutAChallengeTheClientDoesNotHoldAreLoggedAndIgnored) {
    Add(4);
    Heard();
    struct Case {
        const wchar_t *       logged;
        std::function<void()> send;
    };
    const Case cases[] = {
        { L"CharCliOnChallengeDesc (challenge 5)", [] { Desc(5, L"a", L"b"); } },
        { L"CharCliOnChallengeText (challenge 5)", [] { CharCliOnChallengeText(5, L"b", CHAR_QUEST_TEXT_CHARS); } },
        { L"CharCliOnChallengeMarker (challenge 5)", [] { CharCliOnChallengeMarker(5, kCqHere, 1); } },
        { L"CharCliOnChallengePosition (challenge 5)", [] { CharCliOnChallengePosition(5, kCqHere, 1); } },
        { L"CharCliOnChallengeSetCurrent (challenge 5)", [] { CharCliOnChallengeSetCurrent(5, kCqHere, 1); } },
        // 80 may not claim the descriptions only 76 brings.
        { L"CharCliOnChallengeAdd (challenge 4, flags 0x9)", [] { Add(4, 0x9); } },
        { L"CharCliOnChallengeCompleteBits (65 words)",
          [] {
              static const u32 words[65] = {};
              CharCliOnChallengeCompleteBits(65, words);
          } },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        c.send();
        ExpectOneError(log, c.logged);
        EXPECT_TRUE(Heard().empty()) << c.logged;
    }
    EXPECT_EQ(Ids(), (std::vector<u32>{ 4 }));
    CharCliQuestInfo info;
    CharCliQuestGetInfo(4, &info);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(Current(), 0u);
    EXPECT_TRUE(CharCliGetRequirementBits()->Count() == 0);
}

TEST_F(CharCliQuestTest, ACompletionBeyondTheBitsStillRemovesTheChallenge) {
    const u32 id = CHAR_CHALLENGE_BIT_WORDS_MAX * 32;
    Add(id);
    Heard();
    CTestLogCapture log;
    CharCliOnChallengeComplete(id);
    ExpectOneError(log, L"CharCliOnChallengeComplete (challenge 2048)");
    EXPECT_EQ(CharCliGetRequirementBits()->Count(), 0u);
    EXPECT_TRUE(Ids().empty());
    const std::vector<CqHeard> expected = { { 0x10000152, { id }, {} } };
    EXPECT_EQ(Heard(), expected);
}

TEST_F(CharCliQuestTest, ATextWithoutItsEndDropsTheMessage) {
    const wchar_t full[CHAR_CHALLENGE_NAME_CHARS] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' };
    CTestLogCapture log;
    CharCliOnChallengeAdd(4, 0, full, CHAR_CHALLENGE_NAME_CHARS, L"", 1, L"", 1, 0);
    ExpectOneError(log, L"CharCliOnChallengeAdd: a text without its end");
    CharCliOnMarkerSet(2, kCqHere, 0, 0, 0, full, CHAR_CHALLENGE_NAME_CHARS);
    ExpectOneError(log, L"CharCliOnMarkerSet: a text without its end");
    CharCliOnNoteAdd(full, CHAR_CHALLENGE_NAME_CHARS, 0);
    ExpectOneError(log, L"CharCliOnNoteAdd: a text without its end");
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(MarkerIds().empty());
    EXPECT_TRUE(Notes().empty());
}

TEST_F(CharCliQuestTest, TablesStopAtTheirCaps) {
    for (u32 id = 0; id < CHAR_CHALLENGES_MAX; ++id)
        Add(id + 1, 0, L"");
    for (u32 id = 0; id < CHAR_OBJECTIVES_MAX; ++id)
        CharCliOnObjectiveAdd(id + 1, 0, L"", 1);
    for (u32 id = 0; id < CHAR_NOTES_MAX; ++id)
        CharCliOnNoteAdd(L"", 1, id);
    Heard();
    CTestLogCapture log;
    Add(CHAR_CHALLENGES_MAX + 1);
    ExpectOneError(log, L"CharCliOnChallengeAdd (challenge 4097)");
    CharCliOnObjectiveAdd(CHAR_OBJECTIVES_MAX + 1, 0, L"", 1);
    ExpectOneError(log, L"CharCliOnObjectiveAdd (objective 4097)");
    CharCliOnNoteAdd(L"", 1, 0);
    ExpectOneError(log, L"CharCliOnNoteAdd: the 4096 notes");
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Ids().size(), (size_t)CHAR_CHALLENGES_MAX);
    // A held challenge still takes its updates.
    Set(1, kCqHere, 2, 0);
    EXPECT_EQ(Current(), 1u);
}
