// ChCliAttrib: the attribute module: per agent, attribute ranks, points and the changes the server has not yet confirmed.
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/Cli/ChCliProfession.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Char/CharData.h"
#include "Game/Mission/MissionCli.h"

#include <new>
#include <string.h>

// The message's fields of points, counters, ids and ranks are bytes.
#define ATTRIB_BYTE_FIELD_MAX 255u

#define ASSERT_STATE(state)   ASSERT_TEXT((state), "attribState")
#define ASSERT_ATTRIB(attrib) ASSERT_TEXT((attrib) < CHAR_ATTRIBS, "attrib < arrsize(attribState->attrib)")

// A change shown before the server confirms it.
struct AttribPending {
    u32 sequence;
    u32 attrib;
    i32 baseDelta;
    i32 pointsDelta;
};

struct AttribState {
    AgentId               agent;        // the sort key
    CharCliAttribEntry    attrib[CHAR_ATTRIBS];
    TArray<AttribPending> pending;      // oldest first
    TArray<u32>           freeSequences;    // acknowledged, reused last freed first
    u32                   nextSequence;
    TArray<u32>           list;         // the attribute ids to show, ascending
    i32                   attribPointsAvail;
    i32                   secondCounter;
};

struct CharAttribModule {
    TArray<AttribState> states;         // sorted by agent
};

//============================================================================
// Records
//============================================================================
static AttribState * StateFind (CharCliContext * context, AgentId agent) {
    return context->attrib->states.FindSorted(agent);
}

// The agent's state for a window's call, which must find one.
static AttribState * StateForWindow (AgentId agent) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    AttribState * state = StateFind(context, agent);
    ASSERT_STATE(state);
    return state;
}

void CharCliAttribInit (CharCliContext * context) {
    CharCliAreaNew(context->attrib);
}

void CharCliAttribFree (CharCliContext * context) {
    CharCliAreaDelete(context->attrib);
}

// AttribStatesClear
void CharCliAttribReset (CharCliContext * context) {
    context->attrib->states.Free();
}

// AttribStateRemove
void CharCliAttribForget (CharCliContext * context, AgentId agent) {
    unsigned index;
    if (context->attrib->states.FindSorted(agent, &index))
        context->attrib->states.DeleteOrdered(index);
}

//============================================================================
// Broadcasts
//============================================================================
static void BroadcastPair (u32 msgId, AgentId agent, u32 value) {
    u32 data[2] = { agent, value };
    CharCliBroadcast(msgId, data);
}

static void BroadcastEntry (const AttribState * state, u32 attrib) {
    CharCliAttribChanged data = { state->agent, &state->attrib[attrib] };
    CharCliBroadcast(UI_MSG_ATTRIB_CHANGED, &data);
}

//============================================================================
// Costs and availability
//============================================================================
// Whether the agent may raise the attribute: its profession is one of the
// agent's, and a primary-only attribute only of the primary profession.
// Without a profession record nothing is available.
static bool Available (const CharCliContext * context, AgentId agent, u32 attrib) {
    u32 profession = ConstAttribGetProfession(attrib);
    if (!profession || !ProfessionHas(context, agent, profession))
        return false;
    return profession == ProfessionGetPrimary(context, agent) || !ConstAttribIsPrimary(attrib);
}

// AttribUpdateCosts
static void UpdateCosts (const CharCliContext * context, AttribState * state, u32 attrib) {
    CharCliAttribEntry & entry = state->attrib[attrib];
    entry.lastCost             = CharDataAttribGetLastCost((unsigned)entry.baseValue);
    entry.nextCost             = CharDataAttribGetNextCost((unsigned)entry.baseValue);
    if (!Available(context, state->agent, attrib))
        entry.nextCost = -1;
}

//============================================================================
// Changes
//============================================================================
// Values the server sends are small, and the deltas single ranks and their
// costs; the shown value, though, is any word, so it wraps rather than
// overflows.
static i32 AddWrapped (i32 a, i32 b) {
    return (i32)((u32)a + (u32)b);
}

// A base delta cut so that the rank stays within 0..CHAR_ATTRIB_RANK_MAX: the
// costs have no rank beyond the top, and the server may hold the top rank
// while a raise of it is still pending.
static i32 CutBaseDelta (i32 baseValue, i32 baseDelta) {
    if (baseDelta < 0 && baseValue + baseDelta < 0)
        return -baseValue;
    if (baseDelta > 0 && baseValue + baseDelta > CHAR_ATTRIB_RANK_MAX)
        return CHAR_ATTRIB_RANK_MAX - baseValue;
    return baseDelta;
}

static i32 CutPointsDelta (i32 points, i32 pointsDelta) {
    return pointsDelta < 0 && points + pointsDelta < 0 ? -points : pointsDelta;
}

static void ApplyChange (AttribState * state, AttribPending * change) {
    CharCliAttribEntry & entry = state->attrib[change->attrib];
    change->baseDelta          = CutBaseDelta(entry.baseValue, change->baseDelta);
    change->pointsDelta        = CutPointsDelta(state->attribPointsAvail, change->pointsDelta);
    entry.baseValue += change->baseDelta;
    entry.value = AddWrapped(entry.value, change->baseDelta);
    state->attribPointsAvail += change->pointsDelta;
    ASSERT_TEXT((int)entry.baseValue >= 0, "(int)attribState->attrib[attrib].baseValue >= 0");
    ASSERT_TEXT((int)state->attribPointsAvail >= 0, "(int)attribState->attribPointsAvail >= 0");
    BroadcastPair(UI_MSG_ATTRIB_POINTS, state->agent, (u32)state->attribPointsAvail);
}

// The server's values now hold the change.
static void RevertChange (const CharCliContext * context, AttribState * state, const AttribPending & change) {
    CharCliAttribEntry & entry = state->attrib[change.attrib];
    entry.baseValue -= change.baseDelta;
    entry.value = AddWrapped(entry.value, -change.baseDelta);
    state->attribPointsAvail -= change.pointsDelta;
    if (entry.baseValue < 0)
        entry.baseValue = 0;
    if (entry.baseValue > CHAR_ATTRIB_RANK_MAX)
        entry.baseValue = CHAR_ATTRIB_RANK_MAX;
    if (entry.value < 0)
        entry.value = 0;
    if (state->attribPointsAvail < 0)
        state->attribPointsAvail = 0;
    UpdateCosts(context, state, change.attrib);
    BroadcastPair(UI_MSG_ATTRIB_POINTS, state->agent, (u32)state->attribPointsAvail);
}

// Shows the change, sends it with a sequence number (the last one freed, else
// a new one) and keeps it until the server confirms it.
static void MakeChange (CharCliContext * context, AttribState * state, u32 attrib, i32 baseDelta, i32 pointsDelta) {
    u32 sequence = state->freeSequences.Count() ? state->freeSequences.Pop() : state->nextSequence++;
    state->pending.Add(AttribPending{ sequence, attrib, baseDelta, pointsDelta });
    ApplyChange(state, state->pending.Top());
    UpdateCosts(context, state, attrib);
    BroadcastEntry(state, attrib);
    if (baseDelta > 0) {
        CharCliSendMsg15 msg = { 15, state->agent, sequence, attrib };
        CharCliSend(sizeof(msg), &msg);
    }
    else {
        CharCliSendMsg14 msg = { 14, state->agent, sequence, attrib };
        CharCliSend(sizeof(msg), &msg);
    }
}

// AttribSetValues: the server's values with every pending change of the
// attribute shown on top; the points stay.
static void SetValues (const CharCliContext * context, AttribState * state, u32 attrib, i32 baseValue, i32 value) {
    ASSERT_ATTRIB(attrib);
    CharCliAttribEntry & entry = state->attrib[attrib];
    entry.attrib               = attrib;
    entry.baseValue            = baseValue;
    entry.value                = value;
    for (AttribPending & change : state->pending) {
        if (change.attrib != attrib)
            continue;
        change.baseDelta = CutBaseDelta(entry.baseValue, change.baseDelta);
        entry.baseValue += change.baseDelta;
        entry.value = AddWrapped(entry.value, change.baseDelta);
    }
    UpdateCosts(context, state, attrib);
}

// Puts the attribute into the list at its place; false when it was there.
static bool ListInsert (AttribState * state, u32 attrib) {
    unsigned index;
    if (state->list.FindSorted(attrib, &index))
        return false;
    state->list.Insert(index, attrib);
    return true;
}

//============================================================================
// The list of attributes to show
//============================================================================
// The chapters whose professions the agent may show: all for most agents;
// for the controlled character, the account's content.
static u32 ChapterMask (const CharCliContext * context, AgentId agent) {
    if (agent != CharCliGetControlledAgentId())
        return 0xFFFFFFFFu;
    return (ProfessionGetFlags(context, agent) & 1) ? MissionCliGetAccessBitsC() : MissionCliGetAccessBits();
}

static bool ChapterShown (u32 mask, u32 profession) {
    u32 chapter = ConstCharGetProfessionChapter(profession);
    return chapter < 32 && (mask & (1u << chapter));
}

// Lists every attribute of the profession the list lacks, at rank 0.
static void ListProfession (const CharCliContext * context, AttribState * state, u32 profession, bool secondary) {
    unsigned cursor = 0;
    for (u32 attrib; (attrib = ConstAttribEnumByProfession(profession, &cursor)) < CHAR_ATTRIBS;) {
        if (secondary && ConstAttribIsPrimary(attrib))
            continue;
        if (!ListInsert(state, attrib))
            continue;
        SetValues(context, state, attrib, 0, 0);
        BroadcastEntry(state, attrib);
    }
}

// AttribRefreshList: the list follows the agent's professions. An agent the
// server has not described a profession of lists none of their attributes
// (the server describes them first; until it does, there is no chapter to
// show them by).
static void RefreshList (const CharCliContext * context, AttribState * state) {
    const AgentId agent = state->agent;
    const u32     mask  = ChapterMask(context, agent);
    for (unsigned i = state->list.Count(); i--;) {
        u32                        attrib = state->list[i];
        const CharCliAttribEntry & entry  = state->attrib[attrib];
        bool shown = Available(context, agent, attrib) && ChapterShown(mask, ConstAttribGetProfession(attrib));
        if (!shown && !entry.baseValue && !entry.value) {
            state->list.DeleteOrdered(i);
            BroadcastPair(UI_MSG_ATTRIB_DROPPED, agent, attrib);
            continue;
        }
        // A profession the agent lost leaves its ranked attributes listed,
        // but no longer to be raised.
        i32 nextCost = entry.nextCost;
        UpdateCosts(context, state, attrib);
        if (entry.nextCost != nextCost)
            BroadcastEntry(state, attrib);
    }
    if (!ProfessionIsKnown(context, agent))
        return;
    u32 primary   = ProfessionGetPrimary(context, agent);
    u32 secondary = ProfessionGetSecondary(context, agent);
    if (primary && ChapterShown(mask, primary))
        ListProfession(context, state, primary, false);
    if (secondary && ChapterShown(mask, secondary))
        ListProfession(context, state, secondary, true);
}

//============================================================================
// Checks of the server's fields
//
// Each logs one Error naming the operation and refuses the message.
//============================================================================
static bool AttribFits (const char * op, AgentId agent, u32 attrib) {
    if (attrib < CHAR_ATTRIBS)
        return true;
    LogPrint(LOG_ERROR, "%s (agent %u): attribute %u, there are %u, the message is dropped", op, agent, attrib,
             CHAR_ATTRIBS);
    return false;
}

static bool RankFits (const char * op, AgentId agent, u32 attrib, u32 baseValue) {
    if (baseValue <= CHAR_ATTRIB_RANK_MAX)
        return true;
    LogPrint(LOG_ERROR, "%s (agent %u): attribute %u at rank %u, the top is %u, the message is dropped", op, agent,
             attrib, baseValue, CHAR_ATTRIB_RANK_MAX);
    return false;
}

static bool ByteFits (const char * op, AgentId agent, const char * field, u32 value) {
    if (value <= ATTRIB_BYTE_FIELD_MAX)
        return true;
    LogPrint(LOG_ERROR, "%s (agent %u): %s %u does not fit its byte, the message is dropped", op, agent, field, value);
    return false;
}

// The agent's state for a message about it; null (logged) without one.
static AttribState * StateForMessage (const char * op, CharCliContext ** context, AgentId agent) {
    *context = CharCliContextFor(op);
    if (!*context)
        return nullptr;
    AttribState * state = StateFind(*context, agent);
    if (!state)
        LogPrint(LOG_ERROR, "%s (agent %u): the agent has no attribute state, the message is dropped", op, agent);
    return state;
}

//============================================================================
// The server's messages
//============================================================================
// AttribAck
void CharCliOnAttribAck (AgentId agent, u32 sequence) {
    static const char kOp[] = "CharCliOnAttribAck";
    CharCliContext *  context = CharCliContextFor(kOp);
    AttribState *     state   = context ? StateFind(context, agent) : nullptr;
    if (!state)
        return;
    if (!state->pending.Count()) {
        LogPrint(LOG_ERROR, "%s (agent %u, sequence %u): no change is pending, the message is dropped", kOp, agent,
                 sequence);
        return;
    }
    AttribPending oldest = state->pending[0];
    if (oldest.sequence != sequence) {
        LogPrint(LOG_ERROR, "%s (agent %u, sequence %u): the oldest pending change is %u, the message is dropped", kOp,
                 agent, sequence, oldest.sequence);
        return;
    }
    RevertChange(context, state, oldest);
    state->pending.DeleteOrdered(0);
    state->freeSequences.Add(oldest.sequence);
}

// AttribStateCreate
void CharCliOnAttribCreate (AgentId agent, u32 points, u32 secondCounter) {
    static const char kOp[] = "CharCliOnAttribCreate";
    CharCliContext *  context = CharCliContextFor(kOp);
    if (!context || !ByteFits(kOp, agent, "points", points) || !ByteFits(kOp, agent, "counter", secondCounter))
        return;
    TArray<AttribState> & states = context->attrib->states;
    unsigned              index;
    if (states.FindSorted(agent, &index)) {
        LogPrint(LOG_ERROR, "%s (agent %u): the agent has an attribute state already, the message is dropped", kOp,
                 agent);
        return;
    }
    if (!CharCliAgentIdFits(kOp, agent))
        return;
    if (states.Count() >= CHAR_ATTRIB_STATES_MAX) {
        LogPrint(LOG_ERROR, "%s (agent %u): %u agents have attribute states, the message is dropped", kOp, agent,
                 CHAR_ATTRIB_STATES_MAX);
        return;
    }
    states.Insert(index, AttribState());
    AttribState & state      = states[index];
    state.agent              = agent;
    state.attribPointsAvail  = (i32)points;
    state.secondCounter      = (i32)secondCounter;
}

// AttribSetPointsAvail: the received points, less what the pending changes
// still spend (never below 0), plus what they refund.
void CharCliOnAttribPoints (AgentId agent, u32 points) {
    static const char kOp[] = "CharCliOnAttribPoints";
    CharCliContext *  context;
    AttribState *     state = StateForMessage(kOp, &context, agent);
    if (!state || !ByteFits(kOp, agent, "points", points))
        return;
    state->attribPointsAvail = (i32)points;
    for (AttribPending & change : state->pending) {
        change.pointsDelta = CutPointsDelta(state->attribPointsAvail, change.pointsDelta);
        state->attribPointsAvail += change.pointsDelta;
    }
    ASSERT_TEXT((int)state->attribPointsAvail >= 0, "(int)attribState->attribPointsAvail >= 0");
    BroadcastPair(UI_MSG_ATTRIB_POINTS, agent, points);
}

// AttribSetSecondCounter
void CharCliOnAttribSecondCounter (AgentId agent, u32 secondCounter) {
    static const char kOp[] = "CharCliOnAttribSecondCounter";
    CharCliContext *  context;
    AttribState *     state = StateForMessage(kOp, &context, agent);
    if (!state || !ByteFits(kOp, agent, "counter", secondCounter))
        return;
    state->secondCounter = (i32)secondCounter;
    BroadcastPair(UI_MSG_ATTRIB_COUNTER, agent, secondCounter);
}

// AttribSetAll: the pending changes are dropped (the server's list holds
// what it took of them), then the list and the entries are the server's.
void CharCliOnAttribList (AgentId agent, u32 count, const u32 * ids, const u32 * baseValues, const u32 * values) {
    static const char kOp[] = "CharCliOnAttribList";
    CharCliContext *  context;
    AttribState *     state = StateForMessage(kOp, &context, agent);
    if (!state)
        return;
    if (count > CHAR_ATTRIBS) {
        LogPrint(LOG_ERROR, "%s (agent %u): %u attributes, there are %u, the message is dropped", kOp, agent, count,
                 CHAR_ATTRIBS);
        return;
    }
    for (u32 i = 0; i < count; ++i) {
        if (!AttribFits(kOp, agent, ids[i]) || !RankFits(kOp, agent, ids[i], baseValues[i]))
            return;
    }
    for (const AttribPending & change : state->pending) {
        RevertChange(context, state, change);
        state->freeSequences.Add(change.sequence);
    }
    state->pending.Clear();
    memset(state->attrib, 0, sizeof(state->attrib));
    state->list.Clear();
    for (u32 i = 0; i < count; ++i) {
        ListInsert(state, ids[i]);
        SetValues(context, state, ids[i], (i32)baseValues[i], (i32)values[i]);
        BroadcastEntry(state, ids[i]);
    }
    RefreshList(context, state);
}

// AttribSet
void CharCliOnAttribSet (AgentId agent, u32 attrib, u32 baseValue, u32 value) {
    static const char kOp[] = "CharCliOnAttribSet";
    CharCliContext *  context;
    AttribState *     state = StateForMessage(kOp, &context, agent);
    if (!state || !AttribFits(kOp, agent, attrib) || !RankFits(kOp, agent, attrib, baseValue)
        || !ByteFits(kOp, agent, "value", value))
        return;
    ListInsert(state, attrib);
    SetValues(context, state, attrib, (i32)baseValue, (i32)value);
    BroadcastEntry(state, attrib);
    RefreshList(context, state);
}

// ProfessionSet, then AttribRefresh. The server describes an agent's
// professions before its attributes, so an agent without an attribute state
// has no list to refresh yet.
void CharCliOnProfessionSet (AgentId agent, u32 primary, u32 secondary, u32 flags) {
    static const char kOp[] = "CharCliOnProfessionSet";
    CharCliContext *  context = CharCliContextFor(kOp);
    if (!context)
        return;
    if (primary >= CHAR_PROFESSIONS || secondary >= CHAR_PROFESSIONS) {
        LogPrint(LOG_ERROR, "%s (agent %u, primary %u, secondary %u): there are %u professions, the message is dropped",
                 kOp, agent, primary, secondary, CHAR_PROFESSIONS);
        return;
    }
    if (!CharCliAgentIdFits(kOp, agent))
        return;
    ProfessionSet(context, agent, primary, secondary, flags);
    if (AttribState * state = StateFind(context, agent))
        RefreshList(context, state);
}

//============================================================================
// The windows' calls
//============================================================================
// AttribIncrease
void CharCliAttribIncrease (AgentId agent, unsigned attrib) {
    AttribState * state = StateForWindow(agent);
    ASSERT_ATTRIB(attrib);
    i32 cost = state->attrib[attrib].nextCost;
    if (cost <= 0 || state->attribPointsAvail < cost)
        return;
    MakeChange(CharCliGetContext(), state, attrib, +1, -cost);
}

// AttribDecrease
void CharCliAttribDecrease (AgentId agent, unsigned attrib) {
    AttribState * state = StateForWindow(agent);
    ASSERT_ATTRIB(attrib);
    if (!state->attrib[attrib].baseValue)
        return;
    MakeChange(CharCliGetContext(), state, attrib, -1, state->attrib[attrib].lastCost);
}

// AttribApply
void CharCliAttribApply (AgentId agent, unsigned count, const u32 * ids, const u32 * values) {
    StateForWindow(agent);
    CharCliSendMsg16 msg = {};
    ASSERT_TEXT(count <= arrsize(msg.f3), "count <= arrsize(msg.attribs)");
    ASSERT(!count || (ids && values));
    msg.id = 16;
    msg.f1 = agent;
    msg.f2 = count;
    msg.f4 = count;
    for (unsigned i = 0; i < count; ++i) {
        msg.f3[i] = ids[i];
        msg.f5[i] = values[i];
    }
    CharCliSend(sizeof(msg), &msg);
}

// AttribGet
const CharCliAttribEntry * CharCliAttribGet (AgentId agent, unsigned attrib) {
    ASSERT_TEXT(attrib < CHAR_ATTRIBS, "attrib < CHAR_ATTRIBS");
    return &StateForWindow(agent)->attrib[attrib];
}

// AttribEnum
const CharCliAttribEntry * CharCliAttribEnum (AgentId agent, unsigned * cursor) {
    const AttribState * state = StateForWindow(agent);
    ASSERT(cursor);
    if (*cursor >= state->list.Count())
        return nullptr;
    return &state->attrib[state->list[(*cursor)++]];
}

// AttribGetPointsAvail
int CharCliAttribGetInfo (AgentId agent) {
    return StateForWindow(agent)->attribPointsAvail;
}

// AttribGetSecondCounter
int CharCliAttribGetSecondCounter (AgentId agent) {
    return StateForWindow(agent)->secondCounter;
}
