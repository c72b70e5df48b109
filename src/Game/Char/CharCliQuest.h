// CharCliQuest: the character's challenges (quests) with their texts and map positions, the current challenge, the completion bits, the map markers of the current game, the objectives of the current map and the notes.
#pragma once

#include "Game/Char/CharCli.h"

#include "Base/Rtl/Array.h"

struct AvMarkerPlace;

//============================================================================
// Records
//============================================================================
// Bits of a challenge's flag word; the others are the server's own.
enum {
    CHAR_CHALLENGE_FLAG_DESC_FILLED = 0x1,  // the two description texts are present
    CHAR_CHALLENGE_FLAG_MARKER      = 0x2,  // message 77 placed its marker
};
// The current challenge id after CharCliQuestClearActive (0 is also none).
#define CHAR_CHALLENGE_CLEARED 0xFFFFFFFFu
// What the enumerations answer at their end.
#define CHAR_QUEST_ENUM_END    0xFFFFFFFFu
// An objective's flag once it is completed.
#define CHAR_OBJECTIVE_FLAG_COMPLETED 0x2u

// The server chooses every id and count below, so each table stops at a cap;
// a message beyond it is logged at Error and dropped. Marker ids index their
// table directly.
#define CHAR_MARKER_LIMIT          4096u
#define CHAR_CHALLENGES_MAX        4096u
#define CHAR_OBJECTIVES_MAX        4096u
#define CHAR_NOTES_MAX             4096u
// Message 75 carries at most this many words of completion bits, and a
// completion (message 74) may set no bit beyond them.
#define CHAR_CHALLENGE_BIT_WORDS_MAX 64u

// The texts of the server's messages come in fields of a fixed capacity:
// each operation takes the field and its capacity in characters, and a text
// that does not end inside its field drops the message (Error).
#define CHAR_CHALLENGE_NAME_CHARS 8u
#define CHAR_QUEST_TEXT_CHARS     128u

struct CharCliQuestInfo {
    const wchar_t * name;               // "" when absent, as every text below
    const wchar_t * text2;
    u32             flags;
};

struct CharCliQuestTexts {
    const wchar_t * description1;
    const wchar_t * description2;
    const wchar_t * text3;
    u32             value;
};

struct CharCliObjectiveText {
    const wchar_t * text;
    u32             flags;
};

struct CharCliValuePair {
    const wchar_t * text;               // null only at the end of the notes
    u32             value;
};

// The record view of a challenge the broadcasts carry (all but 0x10000152).
struct CharCliChallengeView {
    u32          id;
    CharCliPoint position;
    u32          map;
    u32          flags;
};
static_assert(sizeof(CharCliChallengeView) == 28, "a challenge view is seven words");

// A reward notice (0x10000155, 0x10000156, 0x10000159): count 1 with entries
// at its own entry, or count 0 and null entries when it has nothing to show.
#define CHAR_REWARD_ENTRY_KIND 4u
struct CharCliRewardEntry {
    u32 kind;                           // CHAR_REWARD_ENTRY_KIND
    u32 value[3];
};
struct CharCliRewardNotice {
    u32                        zero;
    u32                        count;
    const CharCliRewardEntry * entries;
    CharCliRewardEntry         entry;
};

// Message 150's broadcast (0x10000158): the offer's two levels beside the notice.
struct CharCliQuestOffer {
    u32                        zero;
    u32                        count;
    const CharCliRewardEntry * entries;
    u32                        level2;  // bits 0 and 1 of the second flag word
    u32                        level1;  // bits 0 and 1 of the first
    CharCliRewardEntry         entry;
};

// 0x1000014C
struct CharCliNoteAdded {
    const wchar_t * text;
    u32             value;
};

// 0x1000015A
struct CharCliObjectiveAdded {
    u32             id;
    u32             flags;
    const wchar_t * text;
};

//============================================================================
// Queries of the current context (the windows' calls: a challenge or
// objective that does not exist is a programming error)
//============================================================================
// The id at *cursor, which advances; CHAR_QUEST_ENUM_END at the end.
u32  CharCliQuestEnum (u32 * cursor);
void CharCliQuestGetInfo (u32 id, CharCliQuestInfo * out);
// False (out untouched) while the challenge has no descriptions.
bool CharCliQuestGetTexts (u32 id, CharCliQuestTexts * out);
// The current challenge's id, position and map (each pointer may be null);
// false, with id 0, no position and map MISSIONS, without one.
bool CharCliGetCurrentMarker (u32 * id, CharCliPoint * position, u32 * map);
// The challenge completion bits by challenge id (also the world map's requirements).
const TArray<u32> * CharCliGetRequirementBits ();
// The next used marker from *cursor, which moves past it; false at the end.
bool CharCliMarkerEnum (u32 * cursor, CharCliMarker * out);
u32  CharCliObjectiveEnum (u32 * cursor);
void CharCliObjectiveGetText (u32 id, CharCliObjectiveText * out);
// The note at *cursor, which advances; false (out zeroed) at the end.
bool CharCliEnumValuePairs (u32 * cursor, CharCliValuePair * out);

// The agent view's reader of the markers; false (out zeroed) for a marker
// the current context does not hold, or without a character client.
bool CharCliMarkerGetPlace (u32 markerId, AvMarkerPlace * out);
// Start-up hands the reader to the agent view (AvSetMarkerReader).
void CharCliQuestRegister ();

//============================================================================
// Commands
//============================================================================
// Current = CHAR_CHALLENGE_CLEARED; sends message 19.
void CharCliQuestClearActive ();
// Current = id (it must exist); sends message 20.
void CharCliSetCurrentMarker (u32 id);
// Send messages 17 and 18 about an existing challenge.
void CharCliQuestSend17 (u32 id);
void CharCliQuestSetActive (u32 id);

//============================================================================
// Operations of the server's messages
//
// Messages 76, 77, 81, 83 and 84 about a challenge the client does not hold,
// message 80 that claims descriptions, a marker id of 0 or of
// CHAR_MARKER_LIMIT or more, a table at its cap, bit words beyond their cap
// and a text without its end are logged at Error and dropped.
//============================================================================
// 73
void CharCliOnChallengeSet (u32 id, const CharCliPoint & position, u32 map, u32 flags, const wchar_t * name,
                            unsigned nameChars, const wchar_t * text2, unsigned text2Chars, const wchar_t * text3,
                            unsigned text3Chars, u32 value);
// 80
void CharCliOnChallengeAdd (u32 id, u32 flags, const wchar_t * name, unsigned nameChars, const wchar_t * text2,
                            unsigned text2Chars, const wchar_t * text3, unsigned text3Chars, u32 value);
// 76
void CharCliOnChallengeDesc (u32 id, const wchar_t * description1, unsigned description1Chars,
                             const wchar_t * description2, unsigned description2Chars);
// 84
void CharCliOnChallengeText (u32 id, const wchar_t * description2, unsigned description2Chars);
// 77, 81, 83
void CharCliOnChallengeMarker (u32 id, const CharCliPoint & position, u32 map);
void CharCliOnChallengePosition (u32 id, const CharCliPoint & position, u32 map);
void CharCliOnChallengeSetCurrent (u32 id, const CharCliPoint & position, u32 map);
// 82, 74
void CharCliOnChallengeRemove (u32 id);
void CharCliOnChallengeComplete (u32 id);
// 75
void CharCliOnChallengeCompleteBits (u32 count, const u32 * words);
// 78, 108, 150
void CharCliOnChallengeResult (u32 a, u32 b, u32 c);
void CharCliOnQuestReward (u32 a, u32 b, u32 c);
void CharCliOnQuestOffer (u32 p1, u32 p2, u32 p3, u32 p4, u32 p5);
// 141, 142, 143, 144
void CharCliOnMarkerSet (u32 id, const CharCliPoint & position, u32 a, u32 b, u32 c, const wchar_t * text,
                         unsigned textChars);
void CharCliOnMarkerRemove (u32 id);
void CharCliOnMarkerValue (u32 id, u32 value);
void CharCliOnMarkerValue2 (u32 id, u32 value);
// 187, 188, 189, 171
void CharCliOnObjectiveAdd (u32 id, u32 flags, const wchar_t * text, unsigned textChars);
void CharCliOnObjectiveComplete (u32 id);
void CharCliOnObjectiveText (u32 id, const wchar_t * text, unsigned textChars);
void CharCliOnObjectivesClear ();
// 184, 185, 186
void CharCliOnNoteReset ();
void CharCliOnNoteAdd (const wchar_t * text, unsigned textChars, u32 value);
void CharCliOnNoteClear ();
