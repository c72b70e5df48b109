// CharCliList: the lists the server streams and then hands to a window, the dialog notices, the score history's readings, and the messages the character client passes on to the windows, the preferences and the party client.
#pragma once

#include "Game/Char/CharCli.h"

#include "Base/Rtl/Array.h"

//============================================================================
// Caps on what the server may make the client keep
//
// A list message that would take a list past its cap is logged at Error:
// the list so far and the message are dropped and the list starts again
// empty, so that a server that never closes a list cannot grow it without end.
//============================================================================
// Values one accumulated list, and the score value list, hold at most.
#define CHAR_LIST_VALUES_MAX   65536
// Reward records the reward list holds at most.
#define CHAR_REWARDS_MAX       4096
// Knots of a line drawn on the map, values of a dialog item list: the
// messages carry at most these many; more is refused.
#define CHAR_MINIMAP_KNOTS_MAX 16
#define CHAR_DIALOG_ITEMS_MAX  16

//============================================================================
// Broadcasts (the record each carries)
//============================================================================
#define UI_MSG_CHAR_AVAILABLE_ADDED     0x10000036u     // {agent}
#define UI_MSG_CHAR_SKILL_CAPTURE_LIST  0x10000052u     // CharCliCaptureListNotify
#define UI_MSG_CHAR_SKILL_CAPTURE_CLOSE 0x10000053u     // no record
#define UI_MSG_CHAR_SKILL_BAR           0x1000005Eu     // {agent}
#define UI_MSG_CHAR_SKILL_PRESET        0x10000061u     // the preset value as the data word
#define UI_MSG_CHAR_MINIMAP_DRAW        0x1000009Eu     // CharCliMinimapDrawNotify
#define UI_MSG_CHAR_MINIMAP_POINT       0x1000009Fu     // CharCliMinimapPointNotify
#define UI_MSG_CHAR_DIALOG_NOTICE       0x100000B5u     // CharCliDialogNotice and the kind's words after it
#define UI_MSG_CHAR_DIALOG_SHOW         0x100000B6u     // {kind, value}
#define UI_MSG_CHAR_ITEM_LIST           0x100000B8u     // CharCliListNotify
#define UI_MSG_CHAR_TRADE_LIST          0x100000B9u     // CharCliTradeListNotify
#define UI_MSG_CHAR_SKILL_LIST          0x100000BAu     // CharCliSkillListNotify
#define UI_MSG_CHAR_DIALOG_CLOSE        0x100000BBu     // {kind}
#define UI_MSG_CHAR_UNLOCK_NOTICE       0x100000BCu     // {CHAR_UNLOCK_NOTICE_KIND, a, b}
#define UI_MSG_CHAR_TRADE_VALUE         0x100000BDu     // {a, b}
#define UI_MSG_CHAR_REWARD_LIST         0x10000157u     // CharCliRewardListNotify
#define UI_MSG_CHAR_SCORE_TEXT          0x1000015Du     // CharCliScoreTextNotify
#define UI_MSG_CHAR_SCORE_HISTORY       0x1000015Eu     // no record
#define UI_MSG_CHAR_SCORE_SLICE         0x1000015Fu     // {time slices received}

#define CHAR_UNLOCK_NOTICE_KIND 15

// Lists in the records are the context's own, valid during the broadcast.
struct CharCliListNotify {
    u32         kind;
    u32         count;
    const u32 * values;
};
struct CharCliTradeListNotify {
    u32         kind;
    u32         count;
    const u32 * values;                 // accumulated list 0
    const u32 * values2;                // accumulated list 1, as long
};
struct CharCliSkillListNotify {
    u32         kind;
    u32         count;
    const u32 * values;
    u32         count2;
    const u32 * values2;
};
// The second list comes first here.
struct CharCliCaptureListNotify {
    u32         count2;
    const u32 * values2;
    u32         count;
    const u32 * values;
};

// A reward record: the server's four words, then four the client keeps zero.
struct CharCliReward {
    u32 word[8];
};
static_assert(sizeof(CharCliReward) == 32, "a reward record is eight words");
struct CharCliRewardListNotify {
    const wchar_t *       text;
    u32                   count;
    const CharCliReward * records;
    u32                   value;
};

struct CharCliScoreTextNotify {
    u32             value;
    const wchar_t * text;
    u32             value2;
    const wchar_t * text2;
    u32             value3;
};

// Knots are {x, y} pairs widened from signed 16-bit map coordinates.
struct CharCliMinimapDrawNotify {
    u32         value;
    u32         value2;
    u32         count;
    const i32 * knots;                  // 2 x count words
};
struct CharCliMinimapPointNotify {
    i32 x;
    i32 y;
    u32 value;
};

// Every dialog notice starts with the dialog speaker: the agent of the last
// speaker message, and speakerSet 1 for the first notice after it, else 0.
// What follows depends on the operation (below).
struct CharCliDialogNotice {
    u32     kind;
    AgentId speaker;
    u32     value;
    u32     speakerSet;
};
// 200 (two words), 201 (one), 205 (three for kind 12, two for kind 13).
struct CharCliDialogWordsNotice {
    CharCliDialogNotice head;
    u32                 word[3];
};
// 199
struct CharCliDialogItemsNotice {
    CharCliDialogNotice head;
    u32                 count;
    const u32 *         values;
};
// 202: accumulated list 0.
struct CharCliDialogAmountNotice {
    CharCliDialogNotice head;
    float               amount;
    u32                 count;
    const u32 *         values;
};
// 197: accumulated list 0 without its first value, which comes last.
struct CharCliDialogTextNotice {
    CharCliDialogNotice head;
    float               scale;          // 1.0
    u32                 count;
    const u32 *         values;
    const wchar_t *     text;
    u32                 first;
};
// 203 (kind CHAR_DIALOG_KIND_PAIRS only): accumulated list 0 as pairs.
struct CharCliDialogPair {
    u32 value;                          // the low 31 bits
    u32 flag;                           // the top bit
};
struct CharCliDialogPairsNotice {
    CharCliDialogNotice       head;
    u32                       count;
    const CharCliDialogPair * pairs;
};

// The kinds of 203 and 205 that make a notice.
#define CHAR_DIALOG_KIND_PAIRS   10
#define CHAR_DIALOG_KIND_WORDS_3 12
#define CHAR_DIALOG_KIND_WORDS_2 13

//============================================================================
// The server's messages
//
// Each works on the current context; without one it logs and returns.
// Lists are handed as a count and the values; values must hold count words
// (the message's record bounds them): the operations read no further.
// A text is handed with the characters of its field; one without its end
// there is logged and the message dropped, and the list it closes emptied.
//============================================================================
// 132, 215: to list 0; 216, 249: to list 1; 224: to list 1 when toSecond,
// else to list 0.
void CharCliOnAccumIntAppend (u32 count, const u32 * values);
void CharCliOnAccumInt2Append (u32 count, const u32 * values);
void CharCliOnAccumIntAppendTo (u32 toSecond, u32 count, const u32 * values);
// 133: list 0 to the windows, emptied.
void CharCliOnItemListFlush (u32 kind);
// 134: both lists, which must be as long: lists of different lengths are
// logged, dropped and emptied without a broadcast.
void CharCliOnTradeListFlush (u32 kind);
// 225, 212: both lists, emptied; 213.
void CharCliOnSkillListFlush (u32 kind);
void CharCliOnSkillCaptureList ();
void CharCliOnSkillCaptureClose ();
// 214: the skill module's replacement (CharCliOnSkillReplace), which tells
// the windows itself.
void CharCliOnSkillCopy (u32 targetSkill, u32 sourceSkill, u32 sourceSkillCopy);

// 196: the dialog speaker, one for the whole process; the controlled
// character turns towards it.
void CharCliOnDialogSpeaker (AgentId agent);
// 195
void CharCliOnDialogValue (u32 kind, u32 value);
// 197: list 0 must hold a value (an empty one is logged and the message
// dropped); emptied.
void CharCliOnDialogText (u32 kind, const wchar_t * text, unsigned textChars);
// 199: count is at most CHAR_DIALOG_ITEMS_MAX.
void CharCliOnDialogItems (u32 kind, u32 value, u32 count, const u32 * values);
// 200, 201
void CharCliOnDialogTwoValues (u32 kind, u32 a, u32 b);
void CharCliOnDialogByte (u32 kind, u32 a);
// 202, 203: list 0, emptied (203 tells only of kind CHAR_DIALOG_KIND_PAIRS).
void CharCliOnDialogAmount (u32 kind, float amount);
void CharCliOnDialogPairs (u32 kind);
// 205: kinds CHAR_DIALOG_KIND_WORDS_3 and _2 only.
void CharCliOnDialogKind (u32 kind, u32 a, u32 b, u32 c);
// 198, 204, 206, 247
void CharCliOnDialogShow (u32 kind, u32 value);
void CharCliOnDialogClose (u32 kind);
void CharCliOnUnlockNotice (u32 a, u32 b);
void CharCliOnTradeValue (u32 a, u32 b);

// 152, 151
void CharCliOnRewardAdd (u32 a, u32 b, u32 c, u32 d);
void CharCliOnRewardListFlush (u32 value, const wchar_t * text, unsigned textChars);
// 191, 192
void CharCliOnScoreIntAppend (u32 count, const u32 * values);
void CharCliOnScoreText (u32 value, const wchar_t * text, unsigned textChars, u32 value2, const wchar_t * text2,
                         unsigned text2Chars, u32 value3);
// 193, 194: the score value list to the score history; a list that does not
// fit is logged and dropped, the windows told nothing. The list is freed
// (193) or emptied (194) either way.
void CharCliOnScoreHistory (u32 sliceCount, u32 scoreMask);
void CharCliOnScoreSlice (u32 timeSlice, u32 scoreMask);

// 145: knots holds count {x, y} pairs; count is at most CHAR_MINIMAP_KNOTS_MAX.
void CharCliOnMinimapDraw (u32 value, u32 value2, u32 count, const i32 * knots);
// 146: x is the signed low half of point, y the signed high half.
void CharCliOnMinimapPoint (u32 point, u32 value);

// 223, 181: through the preferences' calls handed over at start-up.
void CharCliOnSkillPresetPrefs (AgentId agent, u32 value);
void CharCliOnCharacterPrefs (u32 count, const u8 * bytes);
// 113: an agent id no agent can have (0 included) is refused.
void CharCliOnAvailableAdd (AgentId agent);
// 52: through the party client's call handed over at start-up.
void CharCliOnPartyValue (PlayerId playerId, AgentId agent);

//============================================================================
// Readings
//============================================================================
// The available agent at *cursor, which it advances; 0 at the end.
AgentId CharCliHeroEnumIds (u32 * cursor);

// The next score index from *cursor that holds a time slice, *cursor moved
// past it; 0 when none is left (*cursor then the entry count). Callers stop
// at 0: an entry at index 0 is never listed.
u32  CharCliScoreEnum (u32 * cursor);
// Appends column 0..2 of every time slice of the score index, in order, to
// *out. The index must be one the table holds.
void CharCliScoreGetHistory (u32 scoreIndex, unsigned column, TArray<u32> * out);
