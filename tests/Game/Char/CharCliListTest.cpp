// CharCliListTest: the accumulated lists and their closing messages, the dialog notices and their speaker, rewards, score values handed to the score history, and the messages passed on to the preferences, the party client and the windows.
#include "TestUtil.h"
#include "CharContextTest.h"
#include "CharDriveTest.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliList.h"
#include "Game/Mission/MissionCliForTest.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// How the test reads the dialog notice it is about to cause.
enum LiLayout { LI_HEAD, LI_WORDS, LI_ITEMS, LI_AMOUNT, LI_TEXT, LI_PAIRS };
LiLayout g_liLayout = LI_HEAD;

// One broadcast: its id, its record's words with the lists it points at laid
// out in place (floats as their bit patterns), and its texts.
struct LiHeard {
    u32                       msgId;
    std::vector<u32>          words;
    std::vector<std::wstring> texts;
};
std::vector<LiHeard> g_liHeard;

u32 LiBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void LiPut (std::vector<u32> * words, u32 count, const u32 * values) {
    words->push_back(count);
    words->insert(words->end(), values, values + count);
}

void LiHearNotice (const void * data, LiHeard * heard) {
    const CharCliDialogNotice * head = (const CharCliDialogNotice *)data;
    heard->words = { head->kind, head->speaker, head->value, head->speakerSet };
    switch (g_liLayout) {
        case LI_HEAD: break;
        case LI_WORDS: {
            const CharCliDialogWordsNotice * notice = (const CharCliDialogWordsNotice *)data;
            heard->words.insert(heard->words.end(), notice->word, notice->word + 3);
            break;
        }
        case LI_ITEMS: {
            const CharCliDialogItemsNotice * notice = (const CharCliDialogItemsNotice *)data;
            LiPut(&heard->words, notice->count, notice->values);
            break;
        }
        case LI_AMOUNT: {
            const CharCliDialogAmountNotice * notice = (const CharCliDialogAmountNotice *)data;
            heard->words.push_back(LiBits(notice->amount));
            LiPut(&heard->words, notice->count, notice->values);
            break;
        }
        case LI_TEXT: {
            const CharCliDialogTextNotice * notice = (const CharCliDialogTextNotice *)data;
            heard->words.push_back(LiBits(notice->scale));
            LiPut(&heard->words, notice->count, notice->values);
            heard->words.push_back(notice->first);
            heard->texts.push_back(notice->text);
            break;
        }
        case LI_PAIRS: {
            const CharCliDialogPairsNotice * notice = (const CharCliDialogPairsNotice *)data;
            LiPut(&heard->words, notice->count * 2, (const u32 *)notice->pairs);
            break;
        }
    }
}

void LiHear (u32 msgId, const void * data) {
    LiHeard           heard = { msgId, {}, {} };
    std::vector<u32> & w    = heard.words;
    const u32 *        raw  = (const u32 *)data;
    switch (msgId) {
        case UI_MSG_CHAR_AVAILABLE_ADDED:
        case UI_MSG_CHAR_SKILL_BAR:
        case UI_MSG_CHAR_DIALOG_CLOSE:
        case UI_MSG_CHAR_SCORE_SLICE: w.assign(raw, raw + 1); break;
        case UI_MSG_CHAR_DIALOG_SHOW:
        case UI_MSG_CHAR_TRADE_VALUE: w.assign(raw, raw + 2); break;
        case UI_MSG_CHAR_UNLOCK_NOTICE: w.assign(raw, raw + 3); break;
        case 0x10000054:
        case UI_MSG_CHAR_SKILL_PRESET: w.push_back((u32)(uintptr_t)data); break;
        case UI_MSG_CHAR_SKILL_CAPTURE_CLOSE:
        case UI_MSG_CHAR_SCORE_HISTORY: EXPECT_EQ(data, nullptr); break;
        case UI_MSG_CHAR_SKILL_CAPTURE_LIST: {
            const CharCliCaptureListNotify * notify = (const CharCliCaptureListNotify *)data;
            LiPut(&w, notify->count2, notify->values2);
            LiPut(&w, notify->count, notify->values);
            break;
        }
        case UI_MSG_CHAR_ITEM_LIST: {
            const CharCliListNotify * notify = (const CharCliListNotify *)data;
            w.push_back(notify->kind);
            LiPut(&w, notify->count, notify->values);
            break;
        }
        case UI_MSG_CHAR_TRADE_LIST: {
            const CharCliTradeListNotify * notify = (const CharCliTradeListNotify *)data;
            w.push_back(notify->kind);
            LiPut(&w, notify->count, notify->values);
            w.insert(w.end(), notify->values2, notify->values2 + notify->count);
            break;
        }
        case UI_MSG_CHAR_SKILL_LIST: {
            const CharCliSkillListNotify * notify = (const CharCliSkillListNotify *)data;
            w.push_back(notify->kind);
            LiPut(&w, notify->count, notify->values);
            LiPut(&w, notify->count2, notify->values2);
            break;
        }
        case UI_MSG_CHAR_REWARD_LIST: {
            const CharCliRewardListNotify * notify = (const CharCliRewardListNotify *)data;
            heard.texts.push_back(notify->text);
            LiPut(&w, notify->count * 8, (const u32 *)notify->records);
            w.push_back(notify->value);
            break;
        }
        case UI_MSG_CHAR_SCORE_TEXT: {
            const CharCliScoreTextNotify * notify = (const CharCliScoreTextNotify *)data;
            w = { notify->value, notify->value2, notify->value3 };
            heard.texts = { notify->text, notify->text2 };
            break;
        }
        case UI_MSG_CHAR_MINIMAP_DRAW: {
            const CharCliMinimapDrawNotify * notify = (const CharCliMinimapDrawNotify *)data;
            w = { notify->value, notify->value2 };
            LiPut(&w, notify->count * 2, (const u32 *)notify->knots);
            break;
        }
        case UI_MSG_CHAR_MINIMAP_POINT: {
            const CharCliMinimapPointNotify * notify = (const CharCliMinimapPointNotify *)data;
            w = { (u32)notify->x, (u32)notify->y, notify->value };
            break;
        }
        case UI_MSG_CHAR_DIALOG_NOTICE: LiHearNotice(data, &heard); break;
        default: break;         // the skill module's own broadcasts: the id is enough
    }
    g_liHeard.push_back(heard);
}

// The preferences' and the party client's calls.
std::vector<std::vector<u32>> g_liHooked;

void LiPrefValue (unsigned pref, u32 value) {
    g_liHooked.push_back({ 'v', pref, value });
}
void LiPrefFlag (unsigned pref, u32 value) {
    g_liHooked.push_back({ 'f', pref, value });
}
void LiPrefServerData (unsigned bytes, const void * data) {
    std::vector<u32> call = { 's', bytes };
    for (unsigned i = 0; i < bytes; ++i)
        call.push_back(((const u8 *)data)[i]);
    g_liHooked.push_back(call);
}
void LiPartyValue (PlayerId playerId, u32 value) {
    g_liHooked.push_back({ 'p', playerId, value });
}

const CharCliHooks kLiHooks = [] {
    CharCliHooks hooks        = {};
    hooks.partySetMemberValue = LiPartyValue;
    hooks.prefSetValue        = LiPrefValue;
    hooks.prefSetFlag         = LiPrefFlag;
    hooks.prefSetServerData   = LiPrefServerData;
    return hooks;
}();

std::vector<u32> LiValues (u32 first, unsigned count) {
    std::vector<u32> values(count);
    for (unsigned i = 0; i < count; ++i)
        values[i] = first + i;
    return values;
}

// The Error lines logged since it was made.
class LiLog {
public:
    int Errors (const wchar_t * op) {
        for (const TestLogLine & line : m_capture.Lines())
            m_lines.push_back(line);
        int errors = 0;
        for (const TestLogLine & line : m_lines)
            errors += line.first == LOG_ERROR && line.second.find(op) != std::wstring::npos;
        return errors;
    }

private:
    CTestLogCapture          m_capture;
    std::vector<TestLogLine> m_lines;
};

//============================================================================
// A property context with the mission and character clients
//============================================================================
class CharCliListTest : public CharContextTest {
protected:
    void SetUp () override {
        CharContextTest::SetUp();
        g_liHeard.clear();
        g_liHooked.clear();
        g_liLayout = LI_HEAD;
        CharCliSetBroadcastForTest(LiHear);
        CharCliSetHooks(&kLiHooks);
    }

    void TearDown () override {
        CharContextTest::TearDown();
    }

    static std::vector<LiHeard> Heard () {
        std::vector<LiHeard> heard = std::move(g_liHeard);
        g_liHeard.clear();
        return heard;
    }

    // The one broadcast heard since the last look, which must have the id.
    static LiHeard Only (u32 msgId) {
        std::vector<LiHeard> heard = Heard();
        EXPECT_EQ(heard.size(), 1u);
        if (heard.size() != 1)
            return LiHeard{ 0, {}, {} };
        EXPECT_EQ(heard[0].msgId, msgId);
        return heard[0];
    }

    // What the two accumulated lists hold, read through message 225.
    static std::vector<u32> BothLists () {
        Heard();
        CharCliOnSkillListFlush(0);
        return Only(UI_MSG_CHAR_SKILL_LIST).words;
    }

    // The dialog speaker, whose set mark a notice has taken already.
    static void Speaker (AgentId agent) {
        CharCliOnDialogSpeaker(agent);
        CharCliOnDialogValue(0, 0);
        Heard();
    }

    static void Append (const std::vector<u32> & values) { CharCliOnAccumIntAppend((u32)values.size(), values.data()); }
    static void Append2 (const std::vector<u32> & values) {
        CharCliOnAccumInt2Append((u32)values.size(), values.data());
    }
    static void ScoreValues (const std::vector<u32> & values) {
        CharCliOnScoreIntAppend((u32)values.size(), values.data());
    }

};

} // namespace

//============================================================================
// Accumulated lists
//============================================================================
TEST_F(CharCliListTest, TwoListMessagesCloseAsOneListAndTheNextCloseIsEmpty) {
    Append({ 1, 2, 3 });
    Append({ 4, 5 });
    CharCliOnItemListFlush(7);
    EXPECT_EQ(Only(UI_MSG_CHAR_ITEM_LIST).words, (std::vector<u32>{ 7, 5, 1, 2, 3, 4, 5 }));

    CharCliOnItemListFlush(8);
    EXPECT_EQ(Only(UI_MSG_CHAR_ITEM_LIST).words, (std::vector<u32>{ 8, 0 }));
}

// Each list message feeds its own list: {kind, count 0, list 0, count 1, list 1}.
TEST_F(CharCliListTest, EachListMessageFeedsItsList) {
    struct Case {
        const char *     what;
        void             (*append)(u32 count, const u32 * values);
        std::vector<u32> lists;
    };
    const Case cases[] = {
        { "132/215", [](u32 n, const u32 * v) { CharCliOnAccumIntAppend(n, v); }, { 0, 2, 9, 8, 0 } },
        { "216/249", [](u32 n, const u32 * v) { CharCliOnAccumInt2Append(n, v); }, { 0, 0, 2, 9, 8 } },
        { "224 to the second", [](u32 n, const u32 * v) { CharCliOnAccumIntAppendTo(1, n, v); }, { 0, 0, 2, 9, 8 } },
        { "224 to the first", [](u32 n, const u32 * v) { CharCliOnAccumIntAppendTo(0, n, v); }, { 0, 2, 9, 8, 0 } },
    };
    const u32 values[] = { 9, 8 };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        c.append(2, values);
        EXPECT_EQ(BothLists(), c.lists);
    }
}

// 212 hands the second list first; 213 has no record.
TEST_F(CharCliListTest, SkillCaptureHandsTheSecondListFirstAndEmptiesBoth) {
    Append({ 1 });
    Append2({ 2, 3 });
    CharCliOnSkillCaptureList();
    EXPECT_EQ(Only(UI_MSG_CHAR_SKILL_CAPTURE_LIST).words, (std::vector<u32>{ 2, 2, 3, 1, 1 }));
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));

    CharCliOnSkillCaptureClose();
    Only(UI_MSG_CHAR_SKILL_CAPTURE_CLOSE);
}

TEST_F(CharCliListTest, TradeListPairsTwoListsOfOneLength) {
    Append({ 10, 11 });
    Append2({ 20, 21 });
    CharCliOnTradeListFlush(3);
    EXPECT_EQ(Only(UI_MSG_CHAR_TRADE_LIST).words, (std::vector<u32>{ 3, 2, 10, 11, 20, 21 }));
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));
}

// Lists of different lengths pair nothing: the message is dropped with an
// Error and both lists are emptied, so the next trade list starts clean.
TEST_F(CharCliListTest, TradeListOfUnequalListsIsDroppedAndBothEmptied) {
    Append({ 10, 11 });
    Append2({ 20 });
    LiLog log;

    CharCliOnTradeListFlush(3);

    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log.Errors(L"CharCliOnTradeListFlush"), 1);
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));
}

// A list may grow to its cap; a message past it drops the list and itself,
// and the list starts again with the next message.
TEST_F(CharCliListTest, AListPastItsCapIsDroppedAndStartsAgain) {
    const std::vector<u32> chunk = LiValues(0, 4096);
    for (unsigned i = 0; i < CHAR_LIST_VALUES_MAX / 4096; ++i)
        Append(chunk);
    CharCliOnItemListFlush(0);
    EXPECT_EQ(Only(UI_MSG_CHAR_ITEM_LIST).words.size(), 2u + CHAR_LIST_VALUES_MAX);

    for (unsigned i = 0; i < CHAR_LIST_VALUES_MAX / 4096; ++i)
        Append(chunk);
    LiLog log;
    Append({ 1 });
    EXPECT_EQ(log.Errors(L"CharCliOnAccumIntAppend"), 1);
    Append({ 5, 6 });
    CharCliOnItemListFlush(0);
    EXPECT_EQ(Only(UI_MSG_CHAR_ITEM_LIST).words, (std::vector<u32>{ 0, 2, 5, 6 }));
}

// One count beyond what any list may hold is refused without growing anything.
TEST_F(CharCliListTest, ACountBeyondTheCapIsRefusedAlone) {
    const std::vector<u32> values = LiValues(0, CHAR_LIST_VALUES_MAX + 1);
    LiLog                  log;
    CharCliOnAccumInt2Append((u32)values.size(), values.data());
    CharCliOnScoreIntAppend((u32)values.size(), values.data());
    EXPECT_EQ(log.Errors(L"CharCliOnAccumInt2Append"), 1);
    EXPECT_EQ(log.Errors(L"CharCliOnScoreIntAppend"), 1);
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));
}

// Leaving a game empties the lists.
TEST_F(CharCliListTest, ResetEmptiesTheLists) {
    Append({ 1 });
    Append2({ 2 });
    CharCliOnRewardAdd(1, 2, 3, 4);
    ScoreValues({ 1, 2, 3 });

    CharCliContextReset();

    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));
    const wchar_t text[] = L"r";
    CharCliOnRewardListFlush(0, text, 2);
    EXPECT_EQ(Only(UI_MSG_CHAR_REWARD_LIST).words, (std::vector<u32>{ 0, 0 }));
    // An empty value list is a history of no slices.
    CharCliOnScoreHistory(0, 0);
    Only(UI_MSG_CHAR_SCORE_HISTORY);
}

//============================================================================
// Dialogs
//============================================================================
// The first notice after the speaker message carries the speaker marked
// set; the next one the same speaker, unmarked.
TEST_F(CharCliListTest, TheSpeakersSetMarkGoesWithTheFirstNoticeOnly) {
    CharCliOnDialogSpeaker(44);
    CharCliOnDialogValue(2, 99);
    EXPECT_EQ(Only(UI_MSG_CHAR_DIALOG_NOTICE).words, (std::vector<u32>{ 2, 44, 99, 1 }));

    g_liLayout = LI_WORDS;
    CharCliOnDialogTwoValues(3, 5, 6);
    EXPECT_EQ(Only(UI_MSG_CHAR_DIALOG_NOTICE).words, (std::vector<u32>{ 3, 44, 0, 0, 5, 6, 0 }));
}

// A message that makes no notice leaves the set mark for the next one.
TEST_F(CharCliListTest, OnlyANoticeTakesTheSetMark) {
    CharCliOnDialogSpeaker(45);
    CharCliOnDialogPairs(4);
    CharCliOnDialogKind(14, 1, 2, 3);
    CharCliOnDialogShow(1, 2);
    Heard();
    CharCliOnDialogValue(2, 0);
    EXPECT_EQ(Only(UI_MSG_CHAR_DIALOG_NOTICE).words, (std::vector<u32>{ 2, 45, 0, 1 }));
}

// 197 closes with the list's first value and hands the rest before it.
TEST_F(CharCliListTest, DialogTextEndsWithTheListsFirstValue) {
    CharCliOnDialogSpeaker(46);
    Heard();
    Append({ 70, 71, 72 });
    g_liLayout = LI_TEXT;
    const wchar_t text[8] = L"hail";

    CharCliOnDialogText(5, text, 8);

    LiHeard heard = Only(UI_MSG_CHAR_DIALOG_NOTICE);
    EXPECT_EQ(heard.words, (std::vector<u32>{ 5, 46, 0, 1, LiBits(1.0f), 2, 71, 72, 70 }));
    EXPECT_EQ(heard.texts, (std::vector<std::wstring>{ L"hail" }));
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));
}

TEST_F(CharCliListTest, DialogTextWithoutAListValueIsDropped) {
    LiLog log;
    const wchar_t   text[4] = L"x";
    CharCliOnDialogText(5, text, 4);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log.Errors(L"CharCliOnDialogText"), 1);
}

// A text that fills its field without an end is never read past the field;
// the list it closed goes with it.
TEST_F(CharCliListTest, ClosingTextsWithoutTheirEndAreDroppedWithTheirLists) {
    const wchar_t full[3] = { L'a', L'b', L'c' };
    Append({ 1, 2 });
    CharCliOnRewardAdd(1, 2, 3, 4);
    LiLog log;

    CharCliOnDialogText(5, full, 3);
    CharCliOnRewardListFlush(0, full, 3);
    CharCliOnScoreText(1, L"ok", 3, 2, full, 3, 3);

    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log.Errors(L"CharCliOnDialogText"), 1);
    EXPECT_EQ(log.Errors(L"CharCliOnRewardListFlush"), 1);
    EXPECT_EQ(log.Errors(L"CharCliOnScoreText"), 1);
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));
    CharCliOnRewardListFlush(0, L"", 1);
    EXPECT_EQ(Only(UI_MSG_CHAR_REWARD_LIST).words, (std::vector<u32>{ 0, 0 }));
}

// 203 of another kind tells nothing but still empties list 0; kind 10
// splits each value into its low 31 bits and its top bit.
TEST_F(CharCliListTest, DialogPairsOnlyForTheirKindButAlwaysEmptyTheList) {
    Speaker(47);
    Append({ 1, 2 });
    CharCliOnDialogPairs(9);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));

    Append({ 0x80000005u, 6 });
    g_liLayout = LI_PAIRS;
    CharCliOnDialogPairs(CHAR_DIALOG_KIND_PAIRS);
    LiHeard heard = Only(UI_MSG_CHAR_DIALOG_NOTICE);
    EXPECT_EQ(heard.words[0], (u32)CHAR_DIALOG_KIND_PAIRS);
    EXPECT_EQ(std::vector<u32>(heard.words.begin() + 4, heard.words.end()), (std::vector<u32>{ 4, 5, 1, 6, 0 }));
}

TEST_F(CharCliListTest, DialogAmountHandsListZeroAndEmptiesIt) {
    Speaker(46);
    Append({ 3, 4 });
    g_liLayout = LI_AMOUNT;
    CharCliOnDialogAmount(6, 2.5f);
    EXPECT_EQ(std::vector<u32>(Only(UI_MSG_CHAR_DIALOG_NOTICE).words),
              (std::vector<u32>{ 6, 46, 0, 0, LiBits(2.5f), 2, 3, 4 }));
    EXPECT_EQ(BothLists(), (std::vector<u32>{ 0, 0, 0 }));
}

TEST_F(CharCliListTest, DialogKindTellsKinds12And13Only) {
    Speaker(48);
    g_liLayout = LI_WORDS;
    CharCliOnDialogKind(12, 1, 2, 3);
    CharCliOnDialogKind(13, 1, 2, 3);
    CharCliOnDialogKind(11, 1, 2, 3);
    CharCliOnDialogByte(8, 0xFF);
    std::vector<LiHeard> heard = Heard();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(std::vector<u32>(heard[0].words.begin() + 4, heard[0].words.end()), (std::vector<u32>{ 1, 2, 3 }));
    EXPECT_EQ(std::vector<u32>(heard[1].words.begin() + 4, heard[1].words.end()), (std::vector<u32>{ 1, 2, 0 }));
    EXPECT_EQ(heard[2].words[0], 8u);
    EXPECT_EQ(heard[2].words[4], 0xFFu);
}

// The items of 199 come from its own list, which may not be longer than the
// message can carry.
TEST_F(CharCliListTest, DialogItemsCarryTheirOwnListUpToTheCap) {
    g_liLayout = LI_ITEMS;
    const std::vector<u32> items = LiValues(100, CHAR_DIALOG_ITEMS_MAX + 1);
    CharCliOnDialogItems(2, 9, CHAR_DIALOG_ITEMS_MAX, items.data());
    LiHeard heard = Only(UI_MSG_CHAR_DIALOG_NOTICE);
    ASSERT_EQ(heard.words.size(), 5u + CHAR_DIALOG_ITEMS_MAX);
    EXPECT_EQ(heard.words[2], 9u);
    EXPECT_EQ(heard.words.back(), 100u + CHAR_DIALOG_ITEMS_MAX - 1);

    LiLog log;
    CharCliOnDialogItems(2, 9, CHAR_DIALOG_ITEMS_MAX + 1, items.data());
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log.Errors(L"CharCliOnDialogItems"), 1);
}

// The messages passed straight to the windows, with their records.
TEST_F(CharCliListTest, PlainNoticesCarryTheirWords) {
    CharCliOnDialogShow(4, 5);
    EXPECT_EQ(Only(UI_MSG_CHAR_DIALOG_SHOW).words, (std::vector<u32>{ 4, 5 }));
    CharCliOnDialogClose(4);
    EXPECT_EQ(Only(UI_MSG_CHAR_DIALOG_CLOSE).words, (std::vector<u32>{ 4 }));
    CharCliOnUnlockNotice(6, 7);
    EXPECT_EQ(Only(UI_MSG_CHAR_UNLOCK_NOTICE).words, (std::vector<u32>{ 15, 6, 7 }));
    CharCliOnTradeValue(8, 9);
    EXPECT_EQ(Only(UI_MSG_CHAR_TRADE_VALUE).words, (std::vector<u32>{ 8, 9 }));
    CharCliOnScoreText(1, L"one", 4, 2, L"two", 4, 3);
    LiHeard heard = Only(UI_MSG_CHAR_SCORE_TEXT);
    EXPECT_EQ(heard.words, (std::vector<u32>{ 1, 2, 3 }));
    EXPECT_EQ(heard.texts, (std::vector<std::wstring>{ L"one", L"two" }));
}

//============================================================================
// The map
//============================================================================
TEST_F(CharCliListTest, MapPointHalvesAreSigned) {
    CharCliOnMinimapPoint(0xFFFE0003u, 12);
    EXPECT_EQ(Only(UI_MSG_CHAR_MINIMAP_POINT).words, (std::vector<u32>{ 3, (u32)-2, 12 }));
    CharCliOnMinimapPoint(0x7FFF8000u, 0);
    EXPECT_EQ(Only(UI_MSG_CHAR_MINIMAP_POINT).words, (std::vector<u32>{ (u32)-32768, 32767, 0 }));
}

TEST_F(CharCliListTest, MapDrawingCarriesItsKnotsUpToTheCap) {
    std::vector<i32> knots(2 * (CHAR_MINIMAP_KNOTS_MAX + 1), -1);
    knots[0] = 5;
    CharCliOnMinimapDraw(1, 2, 1, knots.data());
    EXPECT_EQ(Only(UI_MSG_CHAR_MINIMAP_DRAW).words, (std::vector<u32>{ 1, 2, 2, 5, (u32)-1 }));

    LiLog log;
    CharCliOnMinimapDraw(1, 2, CHAR_MINIMAP_KNOTS_MAX + 1, knots.data());
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log.Errors(L"CharCliOnMinimapDraw"), 1);
}

//============================================================================
// Rewards
//============================================================================
TEST_F(CharCliListTest, RewardsCloseAsEightWordRecordsAfterTheText) {
    CharCliOnRewardAdd(1, 2, 3, 4);
    CharCliOnRewardAdd(5, 6, 7, 8);
    CharCliOnRewardListFlush(9, L"won", 4);
    LiHeard heard = Only(UI_MSG_CHAR_REWARD_LIST);
    EXPECT_EQ(heard.texts, (std::vector<std::wstring>{ L"won" }));
    EXPECT_EQ(heard.words, (std::vector<u32>{ 16, 1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0, 9 }));

    CharCliOnRewardListFlush(9, L"", 1);
    EXPECT_EQ(Only(UI_MSG_CHAR_REWARD_LIST).words, (std::vector<u32>{ 0, 9 }));
}

TEST_F(CharCliListTest, RewardsPastTheirCapAreDroppedAndStartAgain) {
    for (unsigned i = 0; i < CHAR_REWARDS_MAX; ++i)
        CharCliOnRewardAdd(i, 0, 0, 0);
    LiLog log;
    CharCliOnRewardAdd(1, 1, 1, 1);
    EXPECT_EQ(log.Errors(L"CharCliOnRewardAdd"), 1);
    CharCliOnRewardAdd(2, 2, 2, 2);
    CharCliOnRewardListFlush(0, L"", 1);
    EXPECT_EQ(Only(UI_MSG_CHAR_REWARD_LIST).words, (std::vector<u32>{ 8, 2, 2, 2, 2, 0, 0, 0, 0, 0 }));
}

//============================================================================
// Score values and the score history
//============================================================================
// The history of two indexes arrives over several value messages; the
// chart lists indexes 1 and 3, then a slice grows index 2 and tells the new
// slice count.
TEST_F(CharCliListTest, ScoreValuesBecomeTheHistoryAndItsSlices) {
    const std::vector<u32> values = LiValues(0, 18);
    CharCliOnScoreIntAppend(10, values.data());
    CharCliOnScoreIntAppend(8, values.data() + 10);
    CharCliOnScoreHistory(3, 0b1010);
    Only(UI_MSG_CHAR_SCORE_HISTORY);

    u32 cursor = 0;
    EXPECT_EQ(CharCliScoreEnum(&cursor), 1u);
    EXPECT_EQ(CharCliScoreEnum(&cursor), 3u);
    EXPECT_EQ(CharCliScoreEnum(&cursor), 0u);
    EXPECT_EQ(cursor, 4u);
    TArray<u32> column;
    column.Add(77);
    CharCliScoreGetHistory(3, 0, &column);
    EXPECT_EQ(std::vector<u32>(column.begin(), column.end()), (std::vector<u32>{ 77, 9, 12, 15 }));

    ScoreValues({ 30, 31, 32 });
    CharCliOnScoreSlice(3, 0b0100);
    EXPECT_EQ(Only(UI_MSG_CHAR_SCORE_SLICE).words, (std::vector<u32>{ 4 }));
    column.Clear();
    CharCliScoreGetHistory(2, 1, &column);
    EXPECT_EQ(std::vector<u32>(column.begin(), column.end()), (std::vector<u32>{ 0, 0, 0, 31 }));
}

// A value list that does not fit is dropped whole and the windows hear
// nothing; the next list starts clean, so the right slice after it fits.
TEST_F(CharCliListTest, AScoreListThatDoesNotFitIsDroppedWhole) {
    ScoreValues(LiValues(0, 6));
    CharCliOnScoreHistory(2, 0b1);
    Only(UI_MSG_CHAR_SCORE_HISTORY);

    LiLog log;
    ScoreValues({ 1, 2 });
    CharCliOnScoreSlice(2, 0b1);
    ScoreValues({ 1, 2, 3 });
    CharCliOnScoreSlice(5, 0b1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log.Errors(L"ScoreAddSlice"), 2);

    ScoreValues({ 7, 8, 9 });
    CharCliOnScoreSlice(2, 0b1);
    EXPECT_EQ(Only(UI_MSG_CHAR_SCORE_SLICE).words, (std::vector<u32>{ 3 }));

    ScoreValues({ 1, 2 });
    CharCliOnScoreHistory(1, 0b1);
    EXPECT_TRUE(Heard().empty());
    TArray<u32> column;
    CharCliScoreGetHistory(0, 0, &column);
    EXPECT_EQ(std::vector<u32>(column.begin(), column.end()), (std::vector<u32>{ 0, 3, 7 }));
}

// Leaving the game keeps the score history for the chart.
TEST_F(CharCliListTest, TheScoreHistoryOutlivesTheGame) {
    ScoreValues({ 1, 2, 3 });
    CharCliOnScoreHistory(1, 0b10);
    CharCliContextReset();
    u32 cursor = 0;
    EXPECT_EQ(CharCliScoreEnum(&cursor), 1u);
}

//============================================================================
// Preferences, available agents, the party, skills
//============================================================================
TEST_F(CharCliListTest, SkillPresetSetsItsPreferencesAndTellsTheBar) {
    CharCliOnSkillPresetPrefs(30, 6);

    EXPECT_EQ(g_liHooked, (std::vector<std::vector<u32>>{ { 'v', 34, 6 },
                                                           { 'v', 35, 20 },
                                                           { 'f', 73, 1 },
                                                           { 'f', 74, 1 },
                                                           { 'f', 75, 1 },
                                                           { 'f', 76, 1 },
                                                           { 'f', 77, 1 } }));
    std::vector<LiHeard> heard = Heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].msgId, UI_MSG_CHAR_SKILL_PRESET);
    EXPECT_EQ(heard[0].words, (std::vector<u32>{ 6 }));
    EXPECT_EQ(heard[1].msgId, UI_MSG_CHAR_SKILL_BAR);
    EXPECT_EQ(heard[1].words, (std::vector<u32>{ 30 }));
}

// Without the modules' calls handed over, the messages change nothing but
// still reach the windows.
TEST_F(CharCliListTest, WithoutTheHandedCallsNothingIsCalled) {
    CharCliSetHooks(nullptr);
    CharCliOnSkillPresetPrefs(30, 6);
    CharCliOnCharacterPrefs(1, (const u8 *)"x");
    CharCliOnPartyValue(3, 30);
    EXPECT_TRUE(g_liHooked.empty());
    EXPECT_EQ(Heard().size(), 2u);
}

TEST_F(CharCliListTest, CharacterPrefsAndPartyValueReachTheirModules) {
    const u8 bytes[3] = { 1, 0, 255 };
    CharCliOnCharacterPrefs(3, bytes);
    CharCliOnPartyValue(4, 31);
    EXPECT_EQ(g_liHooked, (std::vector<std::vector<u32>>{ { 's', 3, 1, 0, 255 }, { 'p', 4, 31 } }));
    EXPECT_TRUE(Heard().empty());
}

// Agents join the available list in order, once; the list is read in order.
TEST_F(CharCliListTest, AvailableAgentsAreListedOnceInOrder) {
    CharCliOnAvailableAdd(50);
    CharCliOnAvailableAdd(30);
    CharCliOnAvailableAdd(50);
    CharCliOnAvailableAdd(40);
    std::vector<LiHeard> heard = Heard();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].words, (std::vector<u32>{ 50 }));
    EXPECT_EQ(heard[1].words, (std::vector<u32>{ 30 }));
    EXPECT_EQ(heard[2].words, (std::vector<u32>{ 40 }));

    u32              cursor = 0;
    std::vector<u32> listed;
    while (AgentId agent = CharCliHeroEnumIds(&cursor))
        listed.push_back(agent);
    EXPECT_EQ(listed, (std::vector<u32>{ 30, 40, 50 }));
    EXPECT_EQ(CharCliHeroEnumIds(&cursor), 0u);
}

TEST_F(CharCliListTest, AvailableAgentsOfNoAgentsIdAreRefused) {
    LiLog log;
    CharCliOnAvailableAdd(0);
    CharCliOnAvailableAdd(AGENT_ID_LIMIT);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(log.Errors(L"CharCliOnAvailableAdd"), 2);
    u32 cursor = 0;
    EXPECT_EQ(CharCliHeroEnumIds(&cursor), 0u);
}

// 214 is the skill module's replacement, which tells the windows once.
TEST_F(CharCliListTest, SkillCopyIsTheSkillModulesReplacement) {
    u32 words[2] = { 1u << 5, 0 };
    CharCliOnSkillAvailable(2, words);
    Heard();

    CharCliOnSkillCopy(7, 5, 0);

    int replaced = 0;
    for (const LiHeard & heard : Heard()) {
        if (heard.msgId == 0x10000054) {
            ++replaced;
            EXPECT_EQ(heard.words, (std::vector<u32>{ 7 }));
        }
    }
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(CharCliSkillGetByAgent(7), 1u);
    EXPECT_EQ(CharCliSkillGetByAgent(5), 0u);
}

//============================================================================
// The speaker turns the controlled character
//============================================================================
namespace {

class CharCliListSpeakerTest : public CharDriveTest {
protected:
    void SetUp () override {
        AgentRegister();
        MissionCliRegister();
        CharCliRegister();
        AvResetForTest();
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
        AvResetForTest();
    }
};

} // namespace

TEST_F(CharCliListSpeakerTest, TheControlledCharacterTurnsTowardsTheSpeaker) {
    Turn([] {
        const u32 team                    = 0x1234;
        const u32 words[CHAR_CLASS_WORDS] = {};
        MissionCliSetPlayerIdForTest(7);
        CharCliOnOwnTeam(team);
        CharCliOnPlayerData(7, 30, words, L"Valka", 6);
        CharCliOnPlayerData(8, 40, words, L"Orm", 4);
        CreateChar(30, CHAR_CLASS_PLAYER_BASE + 7, team, 100.0f);
        CreateChar(40, CHAR_CLASS_PLAYER_BASE + 8, team, 120.0f);
        ASSERT_NE(CharCliGetContext()->playerControlledChar, nullptr);

        CharCliOnDialogSpeaker(40);

        // Agent 30 stands at (130, 100), agent 40 at (140, 120).
        const Agent * agent = AgentFind(WORLD_ASYNC, 30);
        EXPECT_NE(agent->m_timeStopRotation, 0u);
        EXPECT_NEAR(agent->targetAngle, atan2f(20.0f, 10.0f), 1e-5f);
        MissionCliSetPlayerIdForTest(0);
    });
}
