// CharCliStat: the controlled character's stats, the title tracks and ranks, the status and agent counters.
#include "Game/Char/CharCliStat.h"
#include "Game/Char/CharCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharData.h"
#include "Game/Comm/CommCli.h"

#include <new>
#include <string.h>

// Broadcasts to the windows.
#define UI_MSG_AGENT_COUNTER  0x10000046u   // {agent, value}
#define UI_MSG_TITLE_TRACK    0x10000065u   // {track}
#define UI_MSG_STAT           0x10000066u   // {stat}
#define UI_MSG_STAT_MAX_1     0x10000068u   // no record
#define UI_MSG_STAT_MAX_3     0x10000069u
#define UI_MSG_STAT_MAX_11    0x1000006Au
#define UI_MSG_STAT_MAX_5     0x1000006Bu
#define UI_MSG_STAT_VIS       0x1000006Cu   // {mask, visibility}
#define UI_MSG_STATUS_COUNTER 0x1000006Du   // {first, second}

// The chat line that tells of a new level, and the channel it goes on.
#define STAT_TEXT_LEVEL       84410
#define STAT_LEVEL_CHANNEL    10

// Texts of the title windows.
#define TITLE_TEXT_TENTHS     33145         // a value in tenths: its whole part, then its tenth
#define TITLE_TEXT_NUMBER     4             // a whole value
#define TITLE_TEXT_PREFIX     10
#define TITLE_TEXT_NO_PREFIX  11
#define TITLE_TEXT_RANK       33146         // a rank's text with its value

struct CharCliStatPair {
    u32 current;                        // what the server's messages make it
    u32 shown;                          // what the windows read
};

struct CharCliAgentCounter {
    AgentId agent;                      // the sort key
    u32     value;
};

// The maxima the server tells, by the stat they bound.
enum {
    STAT_MAX_1,
    STAT_MAX_3,
    STAT_MAX_11,
    STAT_MAX_5,
    STAT_MAXIMA,
};

struct CharCliStatState {
    CharCliStatPair stat[CHAR_STATS];
    u32             max[STAT_MAXIMA];
    u32             visibility;
    // 1 while a flush waits behind the agent view's queued actions.
    u32             pendingStat;
    u32             statusCounter[2];
    TArray<CharCliAgentCounter> agentCounters;  // sorted by agent
    TArray<CharCliTitleTrack>   titleTracks;    // by track number
    TArray<CharCliTitleRank>    titleRanks;     // by rank number; kept across games
};

//============================================================================
// The area's life
//============================================================================
static void TracksFree (CharCliStatState * state) {
    for (CharCliTitleTrack & track : state->titleTracks) {
        MemFree(track.tierName);
        MemFree(track.nextTierName);
    }
    state->titleTracks.Free();
}

static void RanksFree (CharCliStatState * state) {
    for (CharCliTitleRank & rank : state->titleRanks)
        MemFree(rank.text);
    state->titleRanks.Free();
}

void CharCliStatInit (CharCliContext * context) {
    CharCliAreaNew(context->stats);
}

void CharCliStatFree (CharCliContext * context) {
    CharCliStatState * state = context->stats;
    if (!state)
        return;
    TracksFree(state);
    RanksFree(state);
    CharCliAreaDelete(context->stats);
}

void CharCliStatReset (CharCliContext * context) {
    CharCliStatState * state = context->stats;
    memset(state->stat, 0, sizeof(state->stat));
    // The maximum of stat 5 changes only by its own message: it outlives the game.
    state->max[STAT_MAX_1]  = 0;
    state->max[STAT_MAX_3]  = 0;
    state->max[STAT_MAX_11] = 0;
    state->visibility       = 0;
    state->pendingStat      = 0;
    state->statusCounter[0] = 0;
    state->statusCounter[1] = 0;
    state->agentCounters.Free();
    TracksFree(state);
    // The title ranks stay, as the maximum of stat 5 does.
}

void CharCliStatForget (CharCliContext * context, AgentId agent) {
    unsigned index = 0;
    if (context->stats->agentCounters.FindSorted(agent, &index))
        context->stats->agentCounters.DeleteOrdered(index);
}

// The current context's stat area; asserts that there is a character client.
static CharCliStatState * State () {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    return context->stats;
}

//============================================================================
// Queries
//============================================================================
u32 CharCliGetStat (unsigned stat) {
    CharCliStatState * state = State();
    ASSERT_TEXT(stat < arrsize(state->stat), "stat < arrsize(context->stat)");
    return state->stat[stat].shown;
}

u32 CharCliGetStat1Max () {
    return State()->max[STAT_MAX_1];
}

u32 CharCliGetStat3Max () {
    return State()->max[STAT_MAX_3];
}

u32 CharCliGetStat11Max () {
    return State()->max[STAT_MAX_11];
}

u32 CharCliGetStat5Max () {
    return State()->max[STAT_MAX_5];
}

bool CharCliIsStatVisible (unsigned vis) {
    ASSERT_TEXT(vis < CHAR_STATS_VIS, "vis < CHAR_STATS_VIS");
    return (State()->visibility >> vis) & 1;
}

u32 CharCliGetStatVisibility () {
    // Also the costume bits of the hero looks, which a context without a
    // character client may draw.
    CharCliContext * context = CharCliGetContext();
    return context ? context->stats->visibility : 0;
}

u32 CharCliGetFactionAllegiance () {
    CharCliStatState * state = State();
    u32                one   = state->stat[1].shown;
    u32                three = state->stat[3].shown;
    if (one == three)
        return 4;
    return three > one ? 1 : 0;
}

u32 CharCliGetStatusCounter () {
    return State()->statusCounter[0];
}

u32 CharCliGetStatusCounterFlag () {
    return State()->statusCounter[1];
}

u32 CharCliGetAgentCounter (AgentId agent) {
    const CharCliAgentCounter * counter = State()->agentCounters.FindSorted(agent);
    return counter ? counter->value : 0;
}

//============================================================================
// The character data tables
//============================================================================
u32 CharCliAppearanceGet (unsigned slot, u32 value) {
    return CharDataAppearanceMake(slot, value);
}

u32 CharCliAppearanceGetSlot (unsigned slot, u32 appearance) {
    return CharDataAppearanceGet(slot, appearance);
}

void CharCliExperienceToLevel (u32 experience, u32 * start, u32 * end) {
    CharDataExperienceGetRange(experience, start, end);
}

u32 CharCliGetAttribPointCost (unsigned index) {
    return CharDataGetPurchaseCost(index);
}

//============================================================================
// Stats (233..239) and the flush
//============================================================================
static void BroadcastStat (unsigned stat) {
    u32 data[1] = { stat };
    CharCliBroadcast(UI_MSG_STAT, data);
}

static void CharCliStatFlush (CharCliStatState * state) {
    // Every value is shown before any window hears of one, so a window that
    // reads another stat on a broadcast reads the flushed one.
    unsigned changed[CHAR_STATS];
    unsigned count = 0;
    for (unsigned stat = 0; stat < CHAR_STATS; ++stat) {
        CharCliStatPair & pair = state->stat[stat];
        if (pair.current == pair.shown)
            continue;
        pair.shown       = pair.current;
        changed[count++] = stat;
    }
    for (unsigned i = 0; i < count; ++i) {
        BroadcastStat(changed[i]);
        if (changed[i] != CHAR_STAT_LEVEL)
            continue;
        u32 level = state->stat[CHAR_STAT_LEVEL].shown;
        u32 tier  = level >= 16 ? 15 : level >= 11 ? 10 : 5;
        CommCliPostCodedText(STAT_LEVEL_CHANNEL, TextBuildParams(STAT_TEXT_LEVEL, TEXT_PARAM_NUM1, level,
                                                                 TEXT_PARAM_NUM1 + 1, tier, TEXT_PARAM_END));
    }
}

static void CharCliStatFlushCallback () {
    // The end of a game empties the stats and drops the flush while the agent
    // view may still hold this call for it; a flush scheduled after that
    // finds its stats already shown.
    CharCliContext * context = CharCliGetContext();
    if (!context || !context->stats->pendingStat)
        return;
    CharCliStatState * state = context->stats;
    --state->pendingStat;
    ASSERT_TEXT(!state->pendingStat, "!context->pendingStat");
    CharCliStatFlush(state);
}

void CharCliOnStatsAll (const u32 values[CHAR_STATS]) {
    CharCliContext * context = CharCliContextFor("CharCliOnStatsAll");
    if (!context)
        return;
    CharCliStatState * state = context->stats;
    for (unsigned stat = 0; stat < CHAR_STATS; ++stat) {
        CharCliStatPair & pair = state->stat[stat];
        // A stat never shown is being filled in, not changed.
        bool tell    = pair.shown && pair.shown != values[stat];
        pair.current = values[stat];
        pair.shown   = values[stat];
        if (tell)
            BroadcastStat(stat);
    }
}

void CharCliOnStatDelta (u32 stat, int delta) {
    static const char kOp[] = "CharCliOnStatDelta";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    if (stat >= CHAR_STATS) {
        LogPrint(LOG_ERROR, "%s (stat %u): beyond the %u stats, the message is dropped", kOp, stat, CHAR_STATS);
        return;
    }
    CharCliStatState * state = context->stats;
    state->stat[stat].current += (u32)delta;
    const CCharCliBase * controlled = (const CCharCliBase *)context->playerControlledChar;
    if (controlled && delta >= 0) {
        AgentId agent = controlled->m_agent;
        switch (stat) {
            case 0:  AvCharQueueSideAction4(agent, (u32)delta); break;
            case 1:  AvCharQueueSideAction5(agent, 0, (u32)delta); break;
            case 3:  AvCharQueueSideAction5(agent, 1, (u32)delta); break;
            case 11: AvCharQueueSideAction5(agent, 2, (u32)delta); break;
            case 5:  AvCharQueueSideAction5(agent, 3, (u32)delta); break;
            default: break;
        }
    }
    if (state->pendingStat)
        return;
    // Set first: with nothing queued the agent view runs the flush at once.
    state->pendingStat = 1;
    AvDeferCallback(CharCliStatFlushCallback);
}

static void SetMax (const char * op, unsigned index, u32 max, u32 msgId) {
    CharCliContext * context = CharCliContextFor(op);
    if (!context)
        return;
    context->stats->max[index] = max;
    CharCliBroadcast(msgId, nullptr);
}

void CharCliOnStatMax1 (u32 max) {
    SetMax("CharCliOnStatMax1", STAT_MAX_1, max, UI_MSG_STAT_MAX_1);
}

void CharCliOnStatMax3 (u32 max) {
    SetMax("CharCliOnStatMax3", STAT_MAX_3, max, UI_MSG_STAT_MAX_3);
}

void CharCliOnStatMax11 (u32 max) {
    SetMax("CharCliOnStatMax11", STAT_MAX_11, max, UI_MSG_STAT_MAX_11);
}

void CharCliOnStatMax5 (u32 max) {
    SetMax("CharCliOnStatMax5", STAT_MAX_5, max, UI_MSG_STAT_MAX_5);
}

void CharCliOnStatVisibility (u32 set, u32 mask) {
    CharCliContext * context = CharCliContextFor("CharCliOnStatVisibility");
    if (!context)
        return;
    CharCliStatState * state = context->stats;
    state->visibility        = set | (state->visibility & ~mask);
    u32 data[2]              = { mask, state->visibility };
    CharCliBroadcast(UI_MSG_STAT_VIS, data);
}

//============================================================================
// Counters (252, 147)
//============================================================================
void CharCliOnStatusCounter (u32 a, u32 b) {
    CharCliContext * context = CharCliContextFor("CharCliOnStatusCounter");
    if (!context)
        return;
    context->stats->statusCounter[0] = a;
    context->stats->statusCounter[1] = b;
    u32 data[2]                      = { a, b };
    CharCliBroadcast(UI_MSG_STATUS_COUNTER, data);
}

void CharCliOnAgentCounter (AgentId agent, u32 value) {
    static const char kOp[] = "CharCliOnAgentCounter";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    // One pair per agent: the agent ids bound the list.
    if (!CharCliAgentIdFits(kOp, agent))
        return;
    TArray<CharCliAgentCounter> & counters = context->stats->agentCounters;
    unsigned                      index    = 0;
    if (CharCliAgentCounter * counter = counters.FindSorted(agent, &index))
        counter->value = value;
    else
        counters.Insert(index, CharCliAgentCounter{ agent, value });
    u32 data[2] = { agent, value };
    CharCliBroadcast(UI_MSG_AGENT_COUNTER, data);
}

//============================================================================
// Title tracks and ranks (243, 245, 246)
//============================================================================
// A coded text of the server: it ends within its field and, unless empty,
// is a valid coded text (the windows build it into others, where a broken
// one would end the process). Logs and answers false otherwise.
static bool CodedTextFits (const char * op, u32 number, const wchar_t * text, unsigned chars) {
    unsigned length = 0;
    while (length < chars && text[length])
        ++length;
    if (length == chars) {
        LogPrint(LOG_ERROR, "%s (%u): a text without its end, the message is dropped", op, number);
        return false;
    }
    if (length && !TextValidateCoded(text)) {
        LogPrint(LOG_ERROR, "%s (%u): a text that is not a coded text, the message is dropped", op, number);
        return false;
    }
    return true;
}

static wchar_t * DupOrNull (const wchar_t * text) {
    return text[0] ? StrDup(text) : nullptr;
}

// A track or rank number the table may grow to; logs and answers false otherwise.
static bool NumberFits (const char * op, const char * what, u32 number, u32 limit) {
    if (number < limit)
        return true;
    LogPrint(LOG_ERROR, "%s (%s %u): beyond the %u %ss the table holds, the message is dropped", op, what, number,
             limit, what);
    return false;
}

static void BroadcastTrack (u32 track) {
    u32 data[1] = { track };
    CharCliBroadcast(UI_MSG_TITLE_TRACK, data);
}

void CharCliOnTitleTrack (u32 track, const u32 words[CHAR_TITLE_TRACK_WORDS], const wchar_t * tierName,
                          unsigned tierNameChars, const wchar_t * nextTierName, unsigned nextTierNameChars) {
    static const char kOp[] = "CharCliOnTitleTrack";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !NumberFits(kOp, "track", track, CHAR_TITLE_TRACK_LIMIT))
        return;
    if (!CodedTextFits(kOp, track, tierName, tierNameChars) ||
        !CodedTextFits(kOp, track, nextTierName, nextTierNameChars))
        return;
    TArray<CharCliTitleTrack> & tracks = context->stats->titleTracks;
    tracks.GrowZeroed(track + 1);
    CharCliTitleTrack & record = tracks[track];
    memcpy(record.words, words, sizeof(record.words));
    MemFree(record.tierName);
    MemFree(record.nextTierName);
    record.tierName     = DupOrNull(tierName);
    record.nextTierName = DupOrNull(nextTierName);
    record.received     = true;
    BroadcastTrack(track);
}

void CharCliOnTitleValue (u32 track, u32 value) {
    CharCliContext * context = CharCliContextFor("CharCliOnTitleValue");
    if (!context)
        return;
    TArray<CharCliTitleTrack> & tracks = context->stats->titleTracks;
    if (track >= tracks.Count() || !tracks[track].received)
        return;
    tracks[track].words[CHAR_TITLE_TRACK_WORD_VALUE] = value;
    BroadcastTrack(track);
}

void CharCliOnTitleRank (u32 rank, u32 flags, u32 value, const wchar_t * text, unsigned textChars) {
    static const char kOp[] = "CharCliOnTitleRank";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !NumberFits(kOp, "rank", rank, CHAR_TITLE_RANK_LIMIT))
        return;
    if (!CodedTextFits(kOp, rank, text, textChars))
        return;
    // The title windows build the rank's text into theirs: a rank must have one.
    if (!text[0]) {
        LogPrint(LOG_ERROR, "%s (rank %u): a rank without a text, the message is dropped", kOp, rank);
        return;
    }
    TArray<CharCliTitleRank> & ranks = context->stats->titleRanks;
    ranks.GrowZeroed(rank + 1);
    CharCliTitleRank & record = ranks[rank];
    MemFree(record.text);
    record.flags = flags;
    record.value = value;
    record.text  = StrDup(text);
}

// The windows' lookups: a track or rank beyond its table is a programming error.
static const CharCliTitleTrack & Track (u32 track) {
    return State()->titleTracks[track];
}

static const CharCliTitleRank & Rank (u32 rank) {
    return State()->titleRanks[rank];
}

int CharCliTitleEnum (u32 * cursor) {
    const TArray<CharCliTitleTrack> & tracks = State()->titleTracks;
    for (u32 track = *cursor; track < tracks.Count(); ++track) {
        if (tracks[track].words[CHAR_TITLE_TRACK_WORD_VALUE]) {
            *cursor = track + 1;
            return (int)track;
        }
    }
    return -1;
}

u32 CharCliTitleGetValue (u32 track) {
    const TArray<CharCliTitleTrack> & tracks = State()->titleTracks;
    return track < tracks.Count() ? tracks[track].words[CHAR_TITLE_TRACK_WORD_VALUE] : 0;
}

const wchar_t * CharCliTitleGetTierName (u32 track) {
    return Track(track).tierName;
}

const wchar_t * CharCliTitleGetNextTierName (u32 track) {
    return Track(track).nextTierName;
}

const CharCliTitleTrack * CharCliGetTableEntryA (u32 track) {
    return &Track(track);
}

const CharCliTitleRank * CharCliGetTableEntryB (u32 rank) {
    return &Rank(rank);
}

const wchar_t * CharCliTitleFormatValue (u32 flags, u32 value) {
    if (flags & CHAR_TITLE_RANK_FLAG_TENTHS)
        return TextBuildParams(TITLE_TEXT_TENTHS, TEXT_PARAM_NUM1, value / 10, TEXT_PARAM_NUM1 + 1, value % 10,
                               TEXT_PARAM_END);
    return TextBuildParams(TITLE_TEXT_NUMBER, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
}

const wchar_t * CharCliTitleGetText (u32 rank, bool withPrefix, bool formatted) {
    const CharCliTitleRank & record = Rank(rank);
    // A slot below the highest rank received has no text yet: null, as the
    // windows expect of a rank they cannot name.
    if (!formatted || !record.text)
        return record.text;
    const wchar_t * value = CharCliTitleFormatValue(record.flags, record.value);
    return TextConcatParams(TextBuild(withPrefix ? TITLE_TEXT_PREFIX : TITLE_TEXT_NO_PREFIX), TITLE_TEXT_RANK,
                            TEXT_PARAM_CODED1, record.text, TEXT_PARAM_CODED1 + 1, value, TEXT_PARAM_END);
}
