// CharCliQuest: challenges with their markers, the map markers, the objectives and the notes.
#include "Game/Char/CharCliQuest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/Const.h"

#include <math.h>
#include <new>

// Broadcasts of this area.
#define UI_MSG_OBJECTIVES_CLEARED   0x10000013u   // none
#define UI_MSG_MARKER_CHANGED       0x10000091u   // the marker id as the data word
#define UI_MSG_NOTE_RESET           0x1000014Bu   // {0, 0, 1}
#define UI_MSG_NOTE_ADDED           0x1000014Cu   // CharCliNoteAdded
#define UI_MSG_NOTES_CLEARED        0x1000014Du   // none
#define UI_MSG_CHALLENGE_ADDED      0x1000014Eu   // CharCliChallengeView
#define UI_MSG_CHALLENGE_TEXT       0x1000014Fu   // CharCliChallengeView
#define UI_MSG_CHALLENGE_CLEARED    0x10000150u   // none
#define UI_MSG_CHALLENGE_MOVED      0x10000151u   // CharCliChallengeView
#define UI_MSG_CHALLENGE_REMOVED    0x10000152u   // {id}
#define UI_MSG_CHALLENGE_ACTIVATED  0x10000153u   // CharCliChallengeView
#define UI_MSG_CHALLENGE_PLACED     0x10000154u   // CharCliChallengeView
#define UI_MSG_CHALLENGE_RESULT     0x10000155u   // CharCliRewardNotice
#define UI_MSG_QUEST_REWARD         0x10000156u   // CharCliRewardNotice
#define UI_MSG_QUEST_OFFER          0x10000158u   // CharCliQuestOffer
#define UI_MSG_OBJECTIVE_ADDED      0x1000015Au   // CharCliObjectiveAdded
#define UI_MSG_OBJECTIVE_COMPLETED  0x1000015Bu   // {id}
#define UI_MSG_OBJECTIVE_TEXT       0x1000015Cu   // {id}

// Texts are owned; null is the empty text.
struct CharCliChallenge {
    u32          id;                    // the sort key
    u32          flags;
    wchar_t *    name;
    wchar_t *    text2;
    wchar_t *    text3;
    u32          value;
    CharCliPoint position;
    u32          map;
    wchar_t *    description1;
    wchar_t *    description2;
};

struct CharCliMarkerSlot {
    u32          markerId;              // 0: a free slot
    CharCliPoint position;
    u32          value[3];
    wchar_t *    text;
};

struct CharCliObjective {
    u32       id;                       // the sort key
    wchar_t * text;
    u32       flags;
};

struct CharCliNote {
    u32       value;
    wchar_t * text;
};

struct CharCliQuestState {
    TArray<CharCliChallenge>  challengeSortArray;
    u32                       current;          // 0 or CHAR_CHALLENGE_CLEARED: none
    TBitArray                 completionBits;   // kept across games
    TArray<CharCliMarkerSlot> markers;          // by marker id
    TArray<CharCliObjective>  objectives;       // sorted by id
    TArray<CharCliNote>       notes;            // in arrival order
};

static const CharCliPoint kNoPosition = { (float)HUGE_VAL, (float)HUGE_VAL, 0, 0 };

//============================================================================
// Records
//============================================================================
static void ChallengeFree (CharCliChallenge * challenge) {
    MemFree(challenge->name);
    MemFree(challenge->text2);
    MemFree(challenge->text3);
    MemFree(challenge->description1);
    MemFree(challenge->description2);
}

static void ChallengesFree (CharCliQuestState * quests) {
    for (CharCliChallenge & challenge : quests->challengeSortArray)
        ChallengeFree(&challenge);
    quests->challengeSortArray.Free();
}

static void MarkersFree (CharCliQuestState * quests) {
    for (CharCliMarkerSlot & marker : quests->markers)
        MemFree(marker.text);
    quests->markers.Free();
}

static void ObjectivesFree (CharCliQuestState * quests) {
    for (CharCliObjective & objective : quests->objectives)
        MemFree(objective.text);
    quests->objectives.Free();
}

static void NotesFree (CharCliQuestState * quests) {
    for (CharCliNote & note : quests->notes)
        MemFree(note.text);
    quests->notes.Free();
}

// Replaces an owned text; the empty text is kept as null.
static void TextSet (wchar_t ** slot, const wchar_t * text) {
    MemFree(*slot);
    *slot = (text && text[0]) ? StrDup(text) : nullptr;
}

static const wchar_t * TextOrEmpty (const wchar_t * text) {
    return text ? text : L"";
}

void CharCliQuestInit (CharCliContext * context) {
    CharCliAreaNew(context->quests);
}

void CharCliQuestFree (CharCliContext * context) {
    CharCliQuestState * quests = context->quests;
    if (!quests)
        return;
    ChallengesFree(quests);
    MarkersFree(quests);
    ObjectivesFree(quests);
    NotesFree(quests);
    CharCliAreaDelete(context->quests);
}

void CharCliQuestReset (CharCliContext * context) {
    CharCliQuestState * quests = context->quests;
    // The completion bits belong to the character: they outlive the game.
    NotesFree(quests);
    quests->current = 0;
    ChallengesFree(quests);
    ObjectivesFree(quests);
    MarkersFree(quests);
}

//============================================================================
// Checks of the server's fields
//============================================================================
static CharCliQuestState * QuestsFor (const char * op) {
    CharCliContext * context = CharCliContextFor(op);
    return context ? context->quests : nullptr;
}

// A text ends within its field (a null field is the empty text).
static bool TextFits (const char * op, const wchar_t * text, unsigned chars) {
    if (!text)
        return true;
    for (unsigned i = 0; i < chars; ++i) {
        if (!text[i])
            return true;
    }
    LogPrint(LOG_ERROR, "%s: a text without its end, the message is dropped", op);
    return false;
}

// The challenge the message names; null (logged) when the client holds none.
static CharCliChallenge * ChallengeFor (CharCliQuestState * quests, const char * op, u32 id) {
    CharCliChallenge * challenge = quests->challengeSortArray.FindSorted(id);
    if (!challenge)
        LogPrint(LOG_ERROR, "%s (challenge %u): no such challenge, the message is dropped", op, id);
    return challenge;
}

// The challenge, inserted zeroed at its sorted place when new; null (logged)
// when the table is full.
static CharCliChallenge * ChallengeFindOrInsert (CharCliQuestState * quests, const char * op, u32 id, bool * added) {
    unsigned           index     = 0;
    CharCliChallenge * challenge = quests->challengeSortArray.FindSorted(id, &index);
    *added                       = false;
    if (challenge)
        return challenge;
    if (quests->challengeSortArray.Count() >= CHAR_CHALLENGES_MAX) {
        LogPrint(LOG_ERROR, "%s (challenge %u): the %u challenges the table holds are all in use, the message is dropped",
                 op, id, CHAR_CHALLENGES_MAX);
        return nullptr;
    }
    CharCliChallenge fresh = {};
    fresh.id               = id;
    fresh.position         = kNoPosition;
    fresh.map              = MISSIONS;
    quests->challengeSortArray.Insert(index, fresh);
    *added = true;
    return &quests->challengeSortArray[index];
}

//============================================================================
// Broadcasts
//============================================================================
static void BroadcastView (u32 msgId, const CharCliChallenge & challenge, u32 flags) {
    CharCliChallengeView view = { challenge.id, challenge.position, challenge.map, flags };
    CharCliBroadcast(msgId, &view);
}

// Nothing to show when all three values are 0.
static void BroadcastReward (u32 msgId, u32 a, u32 b, u32 c) {
    CharCliRewardNotice notice = {};
    notice.entry               = CharCliRewardEntry{ CHAR_REWARD_ENTRY_KIND, { a, b, c } };
    if (a || b || c) {
        notice.count   = 1;
        notice.entries = &notice.entry;
    }
    CharCliBroadcast(msgId, &notice);
}

static void BroadcastMarker (u32 markerId) {
    CharCliBroadcast(UI_MSG_MARKER_CHANGED, (void *)(uintptr_t)markerId);
}

//============================================================================
// Queries
//============================================================================
// The window's challenge, which must exist.
static CharCliChallenge * ChallengeGet (u32 id) {
    CharCliChallenge * ptr = CharCliGetContext()->quests->challengeSortArray.FindSorted(id);
    ASSERT_TEXT(ptr, "ptr");
    return ptr;
}

u32 CharCliQuestEnum (u32 * cursor) {
    const CharCliQuestState * quests = CharCliGetContext()->quests;
    if (*cursor >= quests->challengeSortArray.Count())
        return CHAR_QUEST_ENUM_END;
    return quests->challengeSortArray[(*cursor)++].id;
}

void CharCliQuestGetInfo (u32 id, CharCliQuestInfo * out) {
    const CharCliChallenge * challenge = ChallengeGet(id);
    *out = CharCliQuestInfo{ TextOrEmpty(challenge->name), TextOrEmpty(challenge->text2), challenge->flags };
}

bool CharCliQuestGetTexts (u32 id, CharCliQuestTexts * out) {
    const CharCliChallenge * challenge = ChallengeGet(id);
    if (!(challenge->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED))
        return false;
    *out = CharCliQuestTexts{ TextOrEmpty(challenge->description1), TextOrEmpty(challenge->description2),
                              TextOrEmpty(challenge->text3), challenge->value };
    return true;
}

bool CharCliGetCurrentMarker (u32 * id, CharCliPoint * position, u32 * map) {
    CharCliQuestState * quests = CharCliGetContext()->quests;
    // Both words of "none" are ids a challenge may carry.
    const CharCliChallenge * challenge = nullptr;
    if (quests->current && quests->current != CHAR_CHALLENGE_CLEARED)
        challenge = quests->challengeSortArray.FindSorted(quests->current);
    if (id)
        *id = challenge ? challenge->id : 0;
    if (position)
        *position = challenge ? challenge->position : kNoPosition;
    if (map)
        *map = challenge ? challenge->map : MISSIONS;
    return challenge != nullptr;
}

const TArray<u32> * CharCliGetRequirementBits () {
    return &CharCliGetContext()->quests->completionBits;
}

static void MarkerView (const CharCliMarkerSlot & slot, CharCliMarker * out) {
    *out = CharCliMarker{ slot.markerId, slot.position, { slot.value[0], slot.value[1], slot.value[2] }, slot.text };
}

bool CharCliMarkerEnum (u32 * cursor, CharCliMarker * out) {
    const CharCliQuestState * quests = CharCliGetContext()->quests;
    for (u32 index = *cursor; index < quests->markers.Count(); ++index) {
        const CharCliMarkerSlot & slot = quests->markers[index];
        if (!slot.markerId)
            continue;
        MarkerView(slot, out);
        *cursor = index + 1;
        return true;
    }
    *cursor = quests->markers.Count();
    return false;
}

bool CharCliMarkerGet (u32 markerId, CharCliMarker * out) {
    *out                             = CharCliMarker{};
    const CharCliQuestState * quests = CharCliGetContext()->quests;
    if (markerId >= quests->markers.Count())
        return false;
    const CharCliMarkerSlot & marker = quests->markers[markerId];
    if (!marker.markerId)
        return false;
    ASSERT_TEXT(marker.markerId == markerId, "marker.markerId == markerId");
    MarkerView(marker, out);
    return true;
}

bool CharCliMarkerGetPlace (u32 markerId, AvMarkerPlace * out) {
    *out = AvMarkerPlace{};
    // The agent view may ask from a property context without a character client.
    if (!CharCliGetContext())
        return false;
    CharCliMarker marker;
    if (!CharCliMarkerGet(markerId, &marker))
        return false;
    *out = AvMarkerPlace{ marker.position.x, marker.position.y, marker.position.plane, marker.position.word };
    return true;
}

void CharCliQuestRegister () {
    AvSetMarkerReader(CharCliMarkerGetPlace);
}

u32 CharCliObjectiveEnum (u32 * cursor) {
    const CharCliQuestState * quests = CharCliGetContext()->quests;
    if (*cursor >= quests->objectives.Count())
        return CHAR_QUEST_ENUM_END;
    return quests->objectives[(*cursor)++].id;
}

void CharCliObjectiveGetText (u32 id, CharCliObjectiveText * out) {
    const CharCliObjective * ptr = CharCliGetContext()->quests->objectives.FindSorted(id);
    ASSERT_TEXT(ptr, "ptr");
    *out = CharCliObjectiveText{ TextOrEmpty(ptr->text), ptr->flags };
}

bool CharCliEnumValuePairs (u32 * cursor, CharCliValuePair * out) {
    const CharCliQuestState * quests = CharCliGetContext()->quests;
    if (*cursor >= quests->notes.Count()) {
        *out = CharCliValuePair{};
        return false;
    }
    const CharCliNote & note = quests->notes[(*cursor)++];
    *out = CharCliValuePair{ TextOrEmpty(note.text), note.value };
    return true;
}

//============================================================================
// Commands
//============================================================================
void CharCliQuestClearActive () {
    CharCliGetContext()->quests->current = CHAR_CHALLENGE_CLEARED;
    CharCliBroadcast(UI_MSG_CHALLENGE_CLEARED, nullptr);
    CharCliSendMsg19 msg = { 19 };
    CharCliSend(sizeof(msg), &msg);
}

void CharCliSetCurrentMarker (u32 id) {
    const CharCliChallenge * challenge      = ChallengeGet(id);
    CharCliGetContext()->quests->current    = id;
    bool                     hasNoPosition = challenge->position.x == (float)HUGE_VAL &&
                                             challenge->position.y == (float)HUGE_VAL;
    if (!hasNoPosition)
        BroadcastView(UI_MSG_CHALLENGE_MOVED, *challenge, challenge->flags);
    CharCliSendMsg20 msg = { 20, id, hasNoPosition ? 1u : 0u };
    CharCliSend(sizeof(msg), &msg);
}

// A window's command about a challenge, which must exist.
static void ChallengeAssertListed (u32 id) {
    ASSERT_TEXT(CharCliGetContext()->quests->challengeSortArray.FindSorted(id),
                "context->challengeSortArray.Find(challenge)");
}

void CharCliQuestSend17 (u32 id) {
    ChallengeAssertListed(id);
    CharCliSendMsg17 msg = { 17, id };
    CharCliSend(sizeof(msg), &msg);
}

void CharCliQuestSetActive (u32 id) {
    ChallengeAssertListed(id);
    CharCliSendMsg18 msg = { 18, id };
    CharCliSend(sizeof(msg), &msg);
}

//============================================================================
// Challenges
//============================================================================
static void ChallengeSetTexts (CharCliChallenge * challenge, const wchar_t * name, const wchar_t * text2,
                               const wchar_t * text3, u32 value) {
    TextSet(&challenge->name, name);
    TextSet(&challenge->text2, text2);
    TextSet(&challenge->text3, text3);
    challenge->value = value;
}

void CharCliOnChallengeSet (u32 id, const CharCliPoint & position, u32 map, u32 flags, const wchar_t * name,
                            unsigned nameChars, const wchar_t * text2, unsigned text2Chars, const wchar_t * text3,
                            unsigned text3Chars, u32 value) {
    static const char   kOp[]  = "CharCliOnChallengeSet";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, name, nameChars) || !TextFits(kOp, text2, text2Chars) ||
        !TextFits(kOp, text3, text3Chars))
        return;
    bool               added     = false;
    CharCliChallenge * challenge = ChallengeFindOrInsert(quests, kOp, id, &added);
    if (!challenge)
        return;
    // A challenge the client holds keeps the flags it has gathered.
    if (added)
        challenge->flags = flags;
    ChallengeSetTexts(challenge, name, text2, text3, value);
    challenge->position = position;
    challenge->map      = map;
    quests->current     = id;
    BroadcastView(UI_MSG_CHALLENGE_ADDED, *challenge, flags);
}

void CharCliOnChallengeAdd (u32 id, u32 flags, const wchar_t * name, unsigned nameChars, const wchar_t * text2,
                            unsigned text2Chars, const wchar_t * text3, unsigned text3Chars, u32 value) {
    static const char   kOp[]  = "CharCliOnChallengeAdd";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, name, nameChars) || !TextFits(kOp, text2, text2Chars) ||
        !TextFits(kOp, text3, text3Chars))
        return;
    // The descriptions come only with message 76: a flag claiming them
    // would make the quest log read texts that are not there.
    if (flags & CHAR_CHALLENGE_FLAG_DESC_FILLED) {
        LogPrint(LOG_ERROR, "%s (challenge %u, flags 0x%x): claims descriptions it does not carry, the message is dropped",
                 kOp, id, flags);
        return;
    }
    bool               added     = false;
    CharCliChallenge * challenge = ChallengeFindOrInsert(quests, kOp, id, &added);
    if (!challenge)
        return;
    challenge->flags = flags;
    ChallengeSetTexts(challenge, name, text2, text3, value);
    challenge->position = kNoPosition;
    challenge->map      = MISSIONS;
    BroadcastView(UI_MSG_CHALLENGE_ADDED, *challenge, flags);
}

void CharCliOnChallengeDesc (u32 id, const wchar_t * description1, unsigned description1Chars,
                             const wchar_t * description2, unsigned description2Chars) {
    static const char   kOp[]  = "CharCliOnChallengeDesc";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, description1, description1Chars) ||
        !TextFits(kOp, description2, description2Chars))
        return;
    CharCliChallenge * challenge = ChallengeFor(quests, kOp, id);
    if (!challenge)
        return;
    challenge->flags |= CHAR_CHALLENGE_FLAG_DESC_FILLED;
    TextSet(&challenge->description1, description1);
    TextSet(&challenge->description2, description2);
    BroadcastView(UI_MSG_CHALLENGE_TEXT, *challenge, challenge->flags);
}

void CharCliOnChallengeText (u32 id, const wchar_t * description2, unsigned description2Chars) {
    static const char   kOp[]  = "CharCliOnChallengeText";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, description2, description2Chars))
        return;
    CharCliChallenge * challenge = ChallengeFor(quests, kOp, id);
    if (!challenge || !(challenge->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED))
        return;
    TextSet(&challenge->description2, description2);
    BroadcastView(UI_MSG_CHALLENGE_TEXT, *challenge, challenge->flags);
}

// Messages 77, 81 and 83: the challenge's new place; null (logged) for a challenge the client does not hold.
static CharCliChallenge * ChallengePlace (const char * op, u32 id, const CharCliPoint & position, u32 map,
                                          CharCliQuestState ** questsOut) {
    CharCliQuestState * quests = QuestsFor(op);
    CharCliChallenge *  challenge = quests ? ChallengeFor(quests, op, id) : nullptr;
    if (!challenge)
        return nullptr;
    challenge->position = position;
    challenge->map      = map;
    *questsOut          = quests;
    return challenge;
}

void CharCliOnChallengeMarker (u32 id, const CharCliPoint & position, u32 map) {
    CharCliQuestState * quests    = nullptr;
    CharCliChallenge *  challenge = ChallengePlace("CharCliOnChallengeMarker", id, position, map, &quests);
    if (!challenge)
        return;
    challenge->flags |= CHAR_CHALLENGE_FLAG_MARKER;
    BroadcastView(UI_MSG_CHALLENGE_PLACED, *challenge, challenge->flags);
}

void CharCliOnChallengePosition (u32 id, const CharCliPoint & position, u32 map) {
    CharCliQuestState * quests    = nullptr;
    CharCliChallenge *  challenge = ChallengePlace("CharCliOnChallengePosition", id, position, map, &quests);
    if (challenge && quests->current == id)
        BroadcastView(UI_MSG_CHALLENGE_MOVED, *challenge, challenge->flags);
}

void CharCliOnChallengeSetCurrent (u32 id, const CharCliPoint & position, u32 map) {
    CharCliQuestState * quests    = nullptr;
    CharCliChallenge *  challenge = ChallengePlace("CharCliOnChallengeSetCurrent", id, position, map, &quests);
    if (!challenge)
        return;
    quests->current = id;
    BroadcastView(UI_MSG_CHALLENGE_ACTIVATED, *challenge, challenge->flags);
}

void CharCliOnChallengeRemove (u32 id) {
    CharCliQuestState * quests = QuestsFor("CharCliOnChallengeRemove");
    if (!quests)
        return;
    unsigned           index     = 0;
    CharCliChallenge * challenge = quests->challengeSortArray.FindSorted(id, &index);
    if (challenge) {
        ChallengeFree(challenge);
        quests->challengeSortArray.DeleteOrdered(index);
        if (quests->current == id)
            quests->current = 0;
    }
    // The windows drop the id whether or not the client held it.
    u32 record[1] = { id };
    CharCliBroadcast(UI_MSG_CHALLENGE_REMOVED, record);
}

void CharCliOnChallengeComplete (u32 id) {
    static const char   kOp[]  = "CharCliOnChallengeComplete";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests)
        return;
    // The bits are as many as message 75 can carry; the removal still stands.
    if (id < CHAR_CHALLENGE_BIT_WORDS_MAX * 32)
        quests->completionBits.SetBit(id);
    else
        LogPrint(LOG_ERROR, "%s (challenge %u): beyond the %u completion bits, no bit is set", kOp, id,
                 CHAR_CHALLENGE_BIT_WORDS_MAX * 32);
    CharCliOnChallengeRemove(id);
}

void CharCliOnChallengeCompleteBits (u32 count, const u32 * words) {
    static const char   kOp[]  = "CharCliOnChallengeCompleteBits";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests)
        return;
    if (count > CHAR_CHALLENGE_BIT_WORDS_MAX) {
        LogPrint(LOG_ERROR, "%s (%u words): beyond the %u words of completion bits, the message is dropped", kOp, count,
                 CHAR_CHALLENGE_BIT_WORDS_MAX);
        return;
    }
    quests->completionBits.Clear();
    if (count)
        quests->completionBits.Append(words, count);
}

void CharCliOnChallengeResult (u32 a, u32 b, u32 c) {
    BroadcastReward(UI_MSG_CHALLENGE_RESULT, a, b, c);
}

void CharCliOnQuestReward (u32 a, u32 b, u32 c) {
    BroadcastReward(UI_MSG_QUEST_REWARD, a, b, c);
}

void CharCliOnQuestOffer (u32 p1, u32 p2, u32 p3, u32 p4, u32 p5) {
    CharCliQuestOffer offer = {};
    offer.level2            = p2 & 3;
    offer.level1            = p1 & 3;
    offer.entry             = CharCliRewardEntry{ CHAR_REWARD_ENTRY_KIND, { p3, p5, p4 } };
    if (p3 || p5) {
        offer.count   = 1;
        offer.entries = &offer.entry;
    }
    CharCliBroadcast(UI_MSG_QUEST_OFFER, &offer);
}

//============================================================================
// Markers
//============================================================================
void CharCliOnMarkerSet (u32 id, const CharCliPoint & position, u32 a, u32 b, u32 c, const wchar_t * text,
                         unsigned textChars) {
    static const char   kOp[]  = "CharCliOnMarkerSet";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, text, textChars))
        return;
    // Id 0 marks a free slot; the table is indexed by the id.
    if (!id || id >= CHAR_MARKER_LIMIT) {
        LogPrint(LOG_ERROR, "%s (marker %u): no marker can have this id (1..%u), the message is dropped", kOp, id,
                 CHAR_MARKER_LIMIT - 1);
        return;
    }
    quests->markers.GrowZeroed(id + 1);
    CharCliMarkerSlot & marker = quests->markers[id];
    marker.markerId            = id;
    marker.position            = position;
    marker.value[0]            = a;
    marker.value[1]            = b;
    marker.value[2]            = c;
    TextSet(&marker.text, text);
    BroadcastMarker(id);
}

// The used slot of the id; null for a free slot or one beyond the table.
static CharCliMarkerSlot * MarkerFind (CharCliQuestState * quests, u32 id) {
    if (id >= quests->markers.Count() || quests->markers[id].markerId != id || !id)
        return nullptr;
    return &quests->markers[id];
}

// The used slot a message names; null when the marker is gone or never was
// (the server's messages may cross: nothing to tell).
static CharCliMarkerSlot * MarkerFor (const char * op, u32 id) {
    CharCliQuestState * quests = QuestsFor(op);
    return quests ? MarkerFind(quests, id) : nullptr;
}

void CharCliOnMarkerRemove (u32 id) {
    CharCliMarkerSlot * marker = MarkerFor("CharCliOnMarkerRemove", id);
    if (!marker)
        return;
    MemFree(marker->text);
    *marker = CharCliMarkerSlot{};
    BroadcastMarker(id);
}

static void MarkerSetValue (const char * op, u32 id, unsigned index, u32 value) {
    CharCliMarkerSlot * marker = MarkerFor(op, id);
    if (!marker)
        return;
    marker->value[index] = value;
    BroadcastMarker(id);
}

void CharCliOnMarkerValue (u32 id, u32 value) {
    MarkerSetValue("CharCliOnMarkerValue", id, 0, value);
}

void CharCliOnMarkerValue2 (u32 id, u32 value) {
    MarkerSetValue("CharCliOnMarkerValue2", id, 2, value);
}

//============================================================================
// Objectives and notes
//============================================================================
void CharCliOnObjectiveAdd (u32 id, u32 flags, const wchar_t * text, unsigned textChars) {
    static const char   kOp[]  = "CharCliOnObjectiveAdd";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, text, textChars))
        return;
    unsigned index = 0;
    if (quests->objectives.FindSorted(id, &index))
        return;
    if (quests->objectives.Count() >= CHAR_OBJECTIVES_MAX) {
        LogPrint(LOG_ERROR, "%s (objective %u): the %u objectives the table holds are all in use, the message is dropped",
                 kOp, id, CHAR_OBJECTIVES_MAX);
        return;
    }
    CharCliObjective objective = { id, nullptr, flags };
    TextSet(&objective.text, text);
    quests->objectives.Insert(index, objective);
    CharCliObjectiveAdded added = { id, flags, TextOrEmpty(objective.text) };
    CharCliBroadcast(UI_MSG_OBJECTIVE_ADDED, &added);
}

void CharCliOnObjectiveComplete (u32 id) {
    CharCliQuestState * quests    = QuestsFor("CharCliOnObjectiveComplete");
    CharCliObjective *  objective = quests ? quests->objectives.FindSorted(id) : nullptr;
    if (!objective)
        return;
    objective->flags |= CHAR_OBJECTIVE_FLAG_COMPLETED;
    u32 record[1] = { id };
    CharCliBroadcast(UI_MSG_OBJECTIVE_COMPLETED, record);
}

void CharCliOnObjectiveText (u32 id, const wchar_t * text, unsigned textChars) {
    static const char   kOp[]  = "CharCliOnObjectiveText";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, text, textChars))
        return;
    CharCliObjective * objective = quests->objectives.FindSorted(id);
    if (!objective)
        return;
    TextSet(&objective->text, text);
    u32 record[1] = { id };
    CharCliBroadcast(UI_MSG_OBJECTIVE_TEXT, record);
}

void CharCliOnObjectivesClear () {
    CharCliContext * context = CharCliContextFor("CharCliOnObjectivesClear");
    if (!context)
        return;
    NotesFree(context->quests);
    ObjectivesFree(context->quests);
    // A new map: the position the last cancelled action reported is stale.
    context->lastReported = kNoPosition;
    CharCliBroadcast(UI_MSG_OBJECTIVES_CLEARED, nullptr);
}

void CharCliOnNoteReset () {
    u32 record[3] = { 0, 0, 1 };
    CharCliBroadcast(UI_MSG_NOTE_RESET, record);
}

void CharCliOnNoteAdd (const wchar_t * text, unsigned textChars, u32 value) {
    static const char   kOp[]  = "CharCliOnNoteAdd";
    CharCliQuestState * quests = QuestsFor(kOp);
    if (!quests || !TextFits(kOp, text, textChars))
        return;
    if (quests->notes.Count() >= CHAR_NOTES_MAX) {
        LogPrint(LOG_ERROR, "%s: the %u notes the list holds are all in use, the message is dropped", kOp,
                 CHAR_NOTES_MAX);
        return;
    }
    CharCliNote note = { value, nullptr };
    TextSet(&note.text, text);
    quests->notes.Add(note);
    CharCliNoteAdded added = { TextOrEmpty(note.text), value };
    CharCliBroadcast(UI_MSG_NOTE_ADDED, &added);
}

void CharCliOnNoteClear () {
    CharCliQuestState * quests = QuestsFor("CharCliOnNoteClear");
    if (!quests)
        return;
    NotesFree(quests);
    CharCliBroadcast(UI_MSG_NOTES_CLEARED, nullptr);
}
