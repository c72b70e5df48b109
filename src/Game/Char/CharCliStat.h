// CharCliStat: the controlled character's stats, their maxima and visibility, the title tracks and ranks, the status and agent counters, and the player flags and titles the server sets.
#pragma once

#include "Game/Char/CharCli.h"

//============================================================================
// Stats
//
// Each stat has a current value, which the server's messages change, and a
// shown value, which the windows read: a change is shown once the agent
// view has played the actions queued before it, so that the numbers move
// with the animations that show them.
//============================================================================
#define CHAR_STATS     15
// Bits of the stat-visibility word; each makes a stat group visible.
#define CHAR_STATS_VIS 8

enum {
    CHAR_STAT_EXPERIENCE = 0,
    CHAR_STAT_LEVEL      = 9,
};

// The stat's shown value (stat < CHAR_STATS, a programming error otherwise).
u32  CharCliGetStat (unsigned stat);
u32  CharCliGetStat1Max ();
u32  CharCliGetStat3Max ();
u32  CharCliGetStat11Max ();
u32  CharCliGetStat5Max ();
// vis < CHAR_STATS_VIS, a programming error otherwise.
bool CharCliIsStatVisible (unsigned vis);
// 4 when the shown values of stats 1 and 3 are equal, 1 when stat 3's is the
// larger, else 0.
u32  CharCliGetFactionAllegiance ();
// The status counter pair: its first and its second value.
u32  CharCliGetStatusCounter ();
u32  CharCliGetStatusCounterFlag ();
// The agent's counter, 0 when it has none.
u32  CharCliGetAgentCounter (AgentId agent);

//============================================================================
// Title tracks and ranks
//
// The server numbers both: the tables grow to the largest number they are
// told of, so a number at or above its limit is refused (logged) rather
// than sizing a table. The names and rank texts are coded texts; one that
// is not, or that does not end within its field, is refused the same way.
//============================================================================
#define CHAR_TITLE_TRACK_LIMIT 4096u
#define CHAR_TITLE_RANK_LIMIT  4096u
#define CHAR_TITLE_TRACK_WORDS 9

// The word of a track that holds its current value.
#define CHAR_TITLE_TRACK_WORD_VALUE 1
// A rank whose value is counted in tenths.
#define CHAR_TITLE_RANK_FLAG_TENTHS 0x1u

struct CharCliTitleTrack {
    u32       words[CHAR_TITLE_TRACK_WORDS];
    wchar_t * tierName;                 // coded, owned; null = none
    wchar_t * nextTierName;             // coded, owned; null = none (a complete track)
    bool      received;                 // its record has come: its value may change
};

struct CharCliTitleRank {
    u32       flags;                    // CHAR_TITLE_RANK_FLAG_*
    u32       value;
    wchar_t * text;                     // coded, owned; null until the rank is received
};

// The next track at or after *cursor whose current value is non-zero, the
// cursor moved past it; -1 at the end.
int             CharCliTitleEnum (u32 * cursor);
// The track's current value, 0 beyond the table.
u32             CharCliTitleGetValue (u32 track);
// The track and rank must be in their tables (programming errors otherwise).
const wchar_t * CharCliTitleGetTierName (u32 track);
const wchar_t * CharCliTitleGetNextTierName (u32 track);
const CharCliTitleTrack * CharCliGetTableEntryA (u32 track);
const CharCliTitleRank *  CharCliGetTableEntryB (u32 rank);
// Temporary coded texts (they live until the frame's text cleanup): the
// value as the rank's flags count it, and the rank's text, formatted with
// its value (text 10 before it with the prefix, else text 11) or alone;
// null for a rank slot the server has not filled.
const wchar_t * CharCliTitleFormatValue (u32 flags, u32 value);
const wchar_t * CharCliTitleGetText (u32 rank, bool withPrefix, bool formatted);

//============================================================================
// The character data tables, as the windows reach them
//============================================================================
// The slot's bits of the appearance word holding value (with 0xFFFFFFFF the
// slot's mask), and the slot's value in an appearance word.
u32  CharCliAppearanceGet (unsigned slot, u32 value);
u32  CharCliAppearanceGetSlot (unsigned slot, u32 appearance);
// The start and end experience of the level that holds experience.
void CharCliExperienceToLevel (u32 experience, u32 * start, u32 * end);
// The gold price of the next attribute point after `index` bought.
u32  CharCliGetAttribPointCost (unsigned index);

//============================================================================
// The server's messages
//============================================================================
// 233
void CharCliOnStatsAll (const u32 values[CHAR_STATS]);
// 238: a stat of CHAR_STATS or more is refused (logged).
void CharCliOnStatDelta (u32 stat, int delta);
// 234, 235, 236, 237
void CharCliOnStatMax1 (u32 max);
void CharCliOnStatMax3 (u32 max);
void CharCliOnStatMax11 (u32 max);
void CharCliOnStatMax5 (u32 max);
// 239
void CharCliOnStatVisibility (u32 set, u32 mask);
// 252
void CharCliOnStatusCounter (u32 a, u32 b);
// 147: an agent id no agent can have is refused (logged).
void CharCliOnAgentCounter (AgentId agent, u32 value);
// 246: the names are fields of the given lengths.
void CharCliOnTitleTrack (u32 track, const u32 words[CHAR_TITLE_TRACK_WORDS], const wchar_t * tierName,
                          unsigned tierNameChars, const wchar_t * nextTierName, unsigned nextTierNameChars);
// 245: nothing for a track that has not been received.
void CharCliOnTitleValue (u32 track, u32 value);
// 243
void CharCliOnTitleRank (u32 rank, u32 flags, u32 value, const wchar_t * text, unsigned textChars);

// 60: the player's flag word loses clear's bits, then takes set's.
void CharCliOnPlayerFlags (u32 playerId, u32 set, u32 clear);
// 244: the title track the player shows with its name.
void CharCliOnPlayerTitle (u32 playerId, u32 title);
