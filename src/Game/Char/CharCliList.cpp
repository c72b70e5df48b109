// CharCliList: the accumulated lists, rewards and score values, the dialog notices and the messages passed on to windows, preferences and the party client.
#include "Game/Char/CharCliList.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/Cli/ChCliScore.h"

#include <new>

// The sealed-deck preferences message 223 sets (the preferences' own ids:
// they use the character client, so it cannot include them).
#define PREF_SEALED_SEED        34
#define PREF_SEALED_COUNT       35
#define PREF_SEALED_COUNT_VALUE 20
#define PREF_SEALED_FLAG_FIRST  73
#define PREF_SEALED_FLAG_LAST   77

struct CharCliListState {
    // Streamed by the list messages, handed on and emptied by the message
    // that closes them.
    TArray<u32>           accumIntList[2];
    TArray<CharCliReward> rewards;
    TArray<u32>           scoreValues;
};

// The dialog speaker belongs to the process, not to a context: set from the
// speaker message until the next dialog notice.
static struct {
    AgentId agent;
    u32     set;
} s_speaker;

//============================================================================
// The context's lists
//============================================================================
void CharCliListInit (CharCliContext * context) {
    CharCliAreaNew(context->lists);
}

void CharCliListFree (CharCliContext * context) {
    CharCliAreaDelete(context->lists);
}

void CharCliListReset (CharCliContext * context) {
    CharCliListState * lists = context->lists;
    lists->accumIntList[0].Free();
    lists->accumIntList[1].Free();
    lists->rewards.Free();
    lists->scoreValues.Free();
}

// The current context's lists; null (logged) without a context.
static CharCliListState * ListsFor (const char * op) {
    CharCliContext * context = CharCliContextFor(op);
    return context ? context->lists : nullptr;
}

// Appends the message's values; a list the values would take past its cap
// is dropped with them and starts again.
static void Append (const char * op, TArray<u32> * list, u32 count, const u32 * values) {
    ASSERT(values || !count);
    if (count > CHAR_LIST_VALUES_MAX - list->Count()) {
        LogPrint(LOG_ERROR, "%s (%u values): the list holds %u of at most %u, it is dropped and starts again", op, count,
                 list->Count(), CHAR_LIST_VALUES_MAX);
        list->Free();
        return;
    }
    list->Append(values, count);
}

static bool TextEnds (const char * op, const wchar_t * text, unsigned textChars) {
    ASSERT(text);
    if (StrChr(text, L'\0', textChars))
        return true;
    LogPrint(LOG_ERROR, "%s: a text without its end, the message is dropped", op);
    return false;
}

//============================================================================
// Accumulated lists (132, 133, 134, 212, 213, 215, 216, 224, 225, 249)
//============================================================================
void CharCliOnAccumIntAppend (u32 count, const u32 * values) {
    static const char kOp[] = "CharCliOnAccumIntAppend";
    if (CharCliListState * lists = ListsFor(kOp))
        Append(kOp, &lists->accumIntList[0], count, values);
}

void CharCliOnAccumInt2Append (u32 count, const u32 * values) {
    static const char kOp[] = "CharCliOnAccumInt2Append";
    if (CharCliListState * lists = ListsFor(kOp))
        Append(kOp, &lists->accumIntList[1], count, values);
}

void CharCliOnAccumIntAppendTo (u32 toSecond, u32 count, const u32 * values) {
    static const char kOp[] = "CharCliOnAccumIntAppendTo";
    if (CharCliListState * lists = ListsFor(kOp))
        Append(kOp, &lists->accumIntList[toSecond ? 1 : 0], count, values);
}

void CharCliOnItemListFlush (u32 kind) {
    CharCliListState * lists = ListsFor("CharCliOnItemListFlush");
    if (!lists)
        return;
    TArray<u32> &     list   = lists->accumIntList[0];
    CharCliListNotify notify = { kind, list.Count(), list.Data() };
    CharCliBroadcast(UI_MSG_CHAR_ITEM_LIST, &notify);
    list.Clear();
}

void CharCliOnTradeListFlush (u32 kind) {
    static const char kOp[] = "CharCliOnTradeListFlush";
    CharCliListState * lists = ListsFor(kOp);
    if (!lists)
        return;
    TArray<u32> & list  = lists->accumIntList[0];
    TArray<u32> & list2 = lists->accumIntList[1];
    // Values and their partners come in two lists: lists of different
    // lengths pair nothing reliably.
    if (list.Count() != list2.Count()) {
        LogPrint(LOG_ERROR, "%s (kind %u): lists of %u and %u values, both are dropped", kOp, kind, list.Count(),
                 list2.Count());
    }
    else {
        CharCliTradeListNotify notify = { kind, list.Count(), list.Data(), list2.Data() };
        CharCliBroadcast(UI_MSG_CHAR_TRADE_LIST, &notify);
    }
    list.Clear();
    list2.Clear();
}

void CharCliOnSkillListFlush (u32 kind) {
    CharCliListState * lists = ListsFor("CharCliOnSkillListFlush");
    if (!lists)
        return;
    TArray<u32> &          list   = lists->accumIntList[0];
    TArray<u32> &          list2  = lists->accumIntList[1];
    CharCliSkillListNotify notify = { kind, list.Count(), list.Data(), list2.Count(), list2.Data() };
    CharCliBroadcast(UI_MSG_CHAR_SKILL_LIST, &notify);
    list.Clear();
    list2.Clear();
}

void CharCliOnSkillCaptureList () {
    CharCliListState * lists = ListsFor("CharCliOnSkillCaptureList");
    if (!lists)
        return;
    TArray<u32> &            list   = lists->accumIntList[0];
    TArray<u32> &            list2  = lists->accumIntList[1];
    CharCliCaptureListNotify notify = { list2.Count(), list2.Data(), list.Count(), list.Data() };
    CharCliBroadcast(UI_MSG_CHAR_SKILL_CAPTURE_LIST, &notify);
    list.Clear();
    list2.Clear();
}

void CharCliOnSkillCaptureClose () {
    CharCliBroadcast(UI_MSG_CHAR_SKILL_CAPTURE_CLOSE, nullptr);
}

void CharCliOnSkillCopy (u32 targetSkill, u32 sourceSkill, u32 sourceSkillCopy) {
    CharCliOnSkillReplace(targetSkill, sourceSkill, sourceSkillCopy);
}

//============================================================================
// Dialogs (195..205)
//============================================================================
// The notice's first words; the speaker's set mark goes with this notice.
static CharCliDialogNotice DialogHead (u32 kind, u32 value) {
    CharCliDialogNotice head = { kind, s_speaker.agent, value, s_speaker.set };
    s_speaker.set            = 0;
    return head;
}

void CharCliOnDialogSpeaker (AgentId agent) {
    s_speaker.agent = agent;
    s_speaker.set   = 1;
    CharCliContext * context = CharCliContextFor("CharCliOnDialogSpeaker");
    if (context && context->playerControlledChar)
        CharCliAgentFaceAgent((CCharCliBase *)context->playerControlledChar, agent);
}

void CharCliOnDialogValue (u32 kind, u32 value) {
    CharCliDialogNotice notice = DialogHead(kind, value);
    CharCliBroadcast(UI_MSG_CHAR_DIALOG_NOTICE, &notice);
}

void CharCliOnDialogText (u32 kind, const wchar_t * text, unsigned textChars) {
    static const char kOp[] = "CharCliOnDialogText";
    CharCliListState * lists = ListsFor(kOp);
    if (!lists)
        return;
    TArray<u32> & list = lists->accumIntList[0];
    // The list was streamed for this message: it goes with it.
    if (!TextEnds(kOp, text, textChars)) {
        list.Clear();
        return;
    }
    // The list's first value closes the notice: without one there is none.
    if (!list.Count()) {
        LogPrint(LOG_ERROR, "%s (kind %u): no value in the list, the message is dropped", kOp, kind);
        return;
    }
    CharCliDialogTextNotice notice = { DialogHead(kind, 0), 1.0f, list.Count() - 1, list.Data() + 1, text, list[0] };
    CharCliBroadcast(UI_MSG_CHAR_DIALOG_NOTICE, &notice);
    list.Clear();
}

void CharCliOnDialogItems (u32 kind, u32 value, u32 count, const u32 * values) {
    static const char kOp[] = "CharCliOnDialogItems";
    if (count > CHAR_DIALOG_ITEMS_MAX) {
        LogPrint(LOG_ERROR, "%s (kind %u): %u values of at most %u, the message is dropped", kOp, kind, count,
                 CHAR_DIALOG_ITEMS_MAX);
        return;
    }
    ASSERT(values || !count);
    CharCliDialogItemsNotice notice = { DialogHead(kind, value), count, values };
    CharCliBroadcast(UI_MSG_CHAR_DIALOG_NOTICE, &notice);
}

// A notice of the head and up to three words.
static void DialogWords (u32 kind, u32 a, u32 b, u32 c) {
    CharCliDialogWordsNotice notice = { DialogHead(kind, 0), { a, b, c } };
    CharCliBroadcast(UI_MSG_CHAR_DIALOG_NOTICE, &notice);
}

void CharCliOnDialogTwoValues (u32 kind, u32 a, u32 b) {
    DialogWords(kind, a, b, 0);
}

void CharCliOnDialogByte (u32 kind, u32 a) {
    DialogWords(kind, a, 0, 0);
}

void CharCliOnDialogAmount (u32 kind, float amount) {
    CharCliListState * lists = ListsFor("CharCliOnDialogAmount");
    if (!lists)
        return;
    TArray<u32> &             list   = lists->accumIntList[0];
    CharCliDialogAmountNotice notice = { DialogHead(kind, 0), amount, list.Count(), list.Data() };
    CharCliBroadcast(UI_MSG_CHAR_DIALOG_NOTICE, &notice);
    list.Clear();
}

void CharCliOnDialogPairs (u32 kind) {
    CharCliListState * lists = ListsFor("CharCliOnDialogPairs");
    if (!lists)
        return;
    TArray<u32> & list = lists->accumIntList[0];
    if (kind == CHAR_DIALOG_KIND_PAIRS) {
        TArray<CharCliDialogPair> pairs;
        CharCliDialogPair *       write = pairs.GrowBy(list.Count());
        for (u32 value : list)
            *write++ = CharCliDialogPair{ value & 0x7FFFFFFFu, value >> 31 };
        CharCliDialogPairsNotice notice = { DialogHead(kind, 0), pairs.Count(), pairs.Data() };
        CharCliBroadcast(UI_MSG_CHAR_DIALOG_NOTICE, &notice);
    }
    list.Clear();
}

void CharCliOnDialogKind (u32 kind, u32 a, u32 b, u32 c) {
    if (kind == CHAR_DIALOG_KIND_WORDS_3)
        DialogWords(kind, a, b, c);
    else if (kind == CHAR_DIALOG_KIND_WORDS_2)
        DialogWords(kind, a, b, 0);
}

void CharCliOnDialogShow (u32 kind, u32 value) {
    u32 data[2] = { kind, value };
    CharCliBroadcast(UI_MSG_CHAR_DIALOG_SHOW, data);
}

void CharCliOnDialogClose (u32 kind) {
    u32 data[1] = { kind };
    CharCliBroadcast(UI_MSG_CHAR_DIALOG_CLOSE, data);
}

void CharCliOnUnlockNotice (u32 a, u32 b) {
    u32 data[3] = { CHAR_UNLOCK_NOTICE_KIND, a, b };
    CharCliBroadcast(UI_MSG_CHAR_UNLOCK_NOTICE, data);
}

void CharCliOnTradeValue (u32 a, u32 b) {
    u32 data[2] = { a, b };
    CharCliBroadcast(UI_MSG_CHAR_TRADE_VALUE, data);
}

//============================================================================
// Rewards (151, 152)
//============================================================================
void CharCliOnRewardAdd (u32 a, u32 b, u32 c, u32 d) {
    static const char kOp[] = "CharCliOnRewardAdd";
    CharCliListState * lists = ListsFor(kOp);
    if (!lists)
        return;
    if (lists->rewards.Count() >= CHAR_REWARDS_MAX) {
        LogPrint(LOG_ERROR, "%s: the list holds %u rewards, it is dropped and starts again", kOp, CHAR_REWARDS_MAX);
        lists->rewards.Free();
        return;
    }
    lists->rewards.Add(CharCliReward{ { a, b, c, d } });
}

void CharCliOnRewardListFlush (u32 value, const wchar_t * text, unsigned textChars) {
    static const char kOp[] = "CharCliOnRewardListFlush";
    CharCliListState * lists = ListsFor(kOp);
    if (!lists)
        return;
    if (!TextEnds(kOp, text, textChars)) {
        lists->rewards.Clear();
        return;
    }
    CharCliRewardListNotify notify = { text, lists->rewards.Count(), lists->rewards.Data(), value };
    CharCliBroadcast(UI_MSG_CHAR_REWARD_LIST, &notify);
    lists->rewards.Clear();
}

//============================================================================
// Score values (191..194)
//============================================================================
void CharCliOnScoreIntAppend (u32 count, const u32 * values) {
    static const char kOp[] = "CharCliOnScoreIntAppend";
    if (CharCliListState * lists = ListsFor(kOp))
        Append(kOp, &lists->scoreValues, count, values);
}

void CharCliOnScoreText (u32 value, const wchar_t * text, unsigned textChars, u32 value2, const wchar_t * text2,
                         unsigned text2Chars, u32 value3) {
    static const char kOp[] = "CharCliOnScoreText";
    if (!TextEnds(kOp, text, textChars) || !TextEnds(kOp, text2, text2Chars))
        return;
    CharCliScoreTextNotify notify = { value, text, value2, text2, value3 };
    CharCliBroadcast(UI_MSG_CHAR_SCORE_TEXT, &notify);
}

void CharCliOnScoreHistory (u32 sliceCount, u32 scoreMask) {
    CharCliContext * context = CharCliContextFor("CharCliOnScoreHistory");
    if (!context)
        return;
    TArray<u32> & list = context->lists->scoreValues;
    bool          ok   = ScoreSetHistory(context->score, sliceCount, scoreMask, list.Count(), list.Data());
    // A whole history is the largest list: its storage is not kept.
    list.Free();
    if (ok)
        CharCliBroadcast(UI_MSG_CHAR_SCORE_HISTORY, nullptr);
}

void CharCliOnScoreSlice (u32 timeSlice, u32 scoreMask) {
    CharCliContext * context = CharCliContextFor("CharCliOnScoreSlice");
    if (!context)
        return;
    TArray<u32> & list = context->lists->scoreValues;
    bool          ok   = ScoreAddSlice(context->score, timeSlice, scoreMask, list.Count(), list.Data());
    list.Clear();
    if (ok) {
        u32 data[1] = { ScoreGetTimeSliceCount(context->score) };
        CharCliBroadcast(UI_MSG_CHAR_SCORE_SLICE, data);
    }
}

//============================================================================
// The map (145, 146)
//============================================================================
void CharCliOnMinimapDraw (u32 value, u32 value2, u32 count, const i32 * knots) {
    if (count > CHAR_MINIMAP_KNOTS_MAX) {
        LogPrint(LOG_ERROR, "CharCliOnMinimapDraw: %u knots of at most %u, the message is dropped", count,
                 CHAR_MINIMAP_KNOTS_MAX);
        return;
    }
    ASSERT(knots || !count);
    CharCliMinimapDrawNotify notify = { value, value2, count, knots };
    CharCliBroadcast(UI_MSG_CHAR_MINIMAP_DRAW, &notify);
}

void CharCliOnMinimapPoint (u32 point, u32 value) {
    CharCliMinimapPointNotify notify = { (i16)(point & 0xFFFF), (i16)(point >> 16), value };
    CharCliBroadcast(UI_MSG_CHAR_MINIMAP_POINT, &notify);
}

//============================================================================
// Preferences, available agents, the party (52, 113, 181, 223)
//============================================================================
void CharCliOnSkillPresetPrefs (AgentId agent, u32 value) {
    const CharCliHooks & hooks = CharCliGetHooks();
    if (hooks.prefSetValue) {
        hooks.prefSetValue(PREF_SEALED_SEED, value);
        hooks.prefSetValue(PREF_SEALED_COUNT, PREF_SEALED_COUNT_VALUE);
    }
    if (hooks.prefSetFlag) {
        for (unsigned pref = PREF_SEALED_FLAG_FIRST; pref <= PREF_SEALED_FLAG_LAST; ++pref)
            hooks.prefSetFlag(pref, 1);
    }
    CharCliBroadcast(UI_MSG_CHAR_SKILL_PRESET, (void *)(uintptr_t)value);
    u32 data[1] = { agent };
    CharCliBroadcast(UI_MSG_CHAR_SKILL_BAR, data);
}

void CharCliOnCharacterPrefs (u32 count, const u8 * bytes) {
    ASSERT(bytes || !count);
    if (CharCliGetHooks().prefSetServerData)
        CharCliGetHooks().prefSetServerData(count, bytes);
}

void CharCliOnAvailableAdd (AgentId agent) {
    static const char kOp[] = "CharCliOnAvailableAdd";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    // Agent 0 would end the list's enumeration early; agent ids beyond the
    // engine's bound the list's length.
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrint(LOG_ERROR, "%s (agent %u): no agent can have this id", kOp, agent);
        return;
    }
    TArray<AgentId> & list  = context->availableAgents;
    unsigned          index = 0;
    if (list.FindSorted(agent, &index))
        return;
    list.Insert(index, agent);
    u32 data[1] = { agent };
    CharCliBroadcast(UI_MSG_CHAR_AVAILABLE_ADDED, data);
}

void CharCliOnPartyValue (PlayerId playerId, AgentId agent) {
    if (CharCliGetHooks().partySetMemberValue)
        CharCliGetHooks().partySetMemberValue(playerId, agent);
}

AgentId CharCliHeroEnumIds (u32 * cursor) {
    ASSERT(cursor);
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    if (*cursor >= context->availableAgents.Count())
        return 0;
    return context->availableAgents[(*cursor)++];
}
