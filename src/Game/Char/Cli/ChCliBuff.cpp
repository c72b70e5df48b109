// ChCliBuff: the buff module: per agent, the buffs it maintains and the buffs that lie on it.
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"

#include <new>

// Broadcasts to the windows.
#define UI_MSG_BUFF_SOURCE_ADDED    0x10000062u    // {agent, address of the source}
#define UI_MSG_BUFF_SOURCE_REMOVED  0x10000063u    // {agent, buffId}
#define UI_MSG_BUFF_TARGET_ADDED    0x10000055u    // {agent, address of the target}
#define UI_MSG_BUFF_TARGET_EXTENDED 0x10000056u    // {buffId, value, duration}
#define UI_MSG_BUFF_TARGET_REMOVED  0x10000057u    // the buff id as the data word

// One agent's buffs, each list sorted by buff id.
struct CharBuffState {
    AgentId                   agent;    // the sort key
    TArray<CharCliBuffSource> sources;
    TArray<CharCliBuffTarget> targets;
};

struct CharBuffModule {
    TArray<CharBuffState> states;       // sorted by agent
};

struct BuffAddedRecord {
    AgentId      agent;
    const void * entry;
};

struct BuffExtendedRecord {
    u32   buffId;
    u32   value;
    float duration;
};

//============================================================================
// The module's life in the context
//============================================================================
void CharCliBuffInit (CharCliContext * context) {
    CharCliAreaNew(context->buffs);
}

void CharCliBuffFree (CharCliContext * context) {
    CharCliAreaDelete(context->buffs);
}

void CharCliBuffReset (CharCliContext * context) {
    context->buffs->states.Free();
}

void CharCliBuffForget (CharCliContext * context, AgentId agent) {
    unsigned index;
    if (context->buffs->states.FindSorted(agent, &index))
        context->buffs->states.DeleteOrdered(index);
}

//============================================================================
// Records
//============================================================================
static CharBuffModule * ModuleFor (const char * op) {
    CharCliContext * context = CharCliContextFor(op);
    return context ? context->buffs : nullptr;
}

static CharBuffState * StateFind (CharBuffModule * module, AgentId agent) {
    return module->states.FindSorted(agent);
}

// The agent's state, made when it has none; null (logged) when no more
// agents may hold buffs.
static CharBuffState * StateFindOrAdd (const char * op, CharBuffModule * module, AgentId agent) {
    unsigned index;
    if (CharBuffState * state = module->states.FindSorted(agent, &index))
        return state;
    if (module->states.Count() >= CHAR_BUFF_AGENTS_MAX) {
        LogPrint(LOG_ERROR, "%s (agent %u): %u agents hold buffs already, the message is dropped", op, agent,
                 CHAR_BUFF_AGENTS_MAX);
        return nullptr;
    }
    module->states.Insert(index, CharBuffState());
    CharBuffState * state = module->states.Element(index);
    state->agent          = agent;
    return state;
}

// The entry of the buff id, null for none; *index receives the place where
// it is or would be inserted. The lists are sorted by buff id, the third
// word, which the table's own search (by the first word) cannot use.
template <class T>
static T * EntryFind (TArray<T> & list, u32 buffId, unsigned * index) {
    unsigned low = 0, high = list.Count();
    while (low < high) {
        unsigned mid = low + (high - low) / 2;
        if (list[mid].buffId < buffId)
            low = mid + 1;
        else
            high = mid;
    }
    *index = low;
    return low < list.Count() && list[low].buffId == buffId ? list.Element(low) : nullptr;
}

template <class T>
static bool ListHasRoom (const char * op, const TArray<T> & list, AgentId agent, u32 buffId) {
    if (list.Count() < CHAR_BUFF_ENTRIES_MAX)
        return true;
    LogPrint(LOG_ERROR, "%s (agent %u, buffId %u): the agent holds %u such buffs already, the message is dropped", op,
             agent, buffId, CHAR_BUFF_ENTRIES_MAX);
    return false;
}

template <class T>
static const T * EntryEnum (TArray<T> & list, u32 * cursor) {
    ASSERT(cursor);
    if (*cursor >= list.Count())
        return nullptr;
    return list.Element((*cursor)++);
}

// The agent's state for a message about one of its buffs; null (logged in
// the operation's words) when it has none.
static CharBuffState * StateForMessage (const char * op, AgentId agent, u32 buffId) {
    CharBuffModule * module = ModuleFor(op);
    if (!module)
        return nullptr;
    CharBuffState * state = StateFind(module, agent);
    if (!state)
        LogPrint(LOG_ERROR, "%s (agent %d, buffId %d): No BuffState exists for agent", op, (int)agent, (int)buffId);
    return state;
}

// The entry of the message's buff id; null (logged with the operation's
// missing text) when the list does not hold it.
template <class T>
static T * EntryForMessage (const char * op, TArray<T> & list, AgentId agent, u32 buffId, const char * missing,
                            unsigned * index) {
    T * entry = EntryFind(list, buffId, index);
    if (!entry)
        LogPrint(LOG_ERROR, "%s (agent %d, buffId %d): %s", op, (int)agent, (int)buffId, missing);
    return entry;
}

static void BroadcastAdded (u32 msgId, AgentId agent, const void * entry) {
    BuffAddedRecord record = { agent, entry };
    CharCliBroadcast(msgId, &record);
}

//============================================================================
// Sources
//============================================================================
void BuffSourceAdd (AgentId targetAgent, AgentId agent, u32 skill, u32 value, u32 buffId) {
    static const char kOp[] = "BuffSourceAdd";
    CharBuffModule * module = ModuleFor(kOp);
    CharBuffState *  state  = module ? StateFindOrAdd(kOp, module, agent) : nullptr;
    if (!state)
        return;
    unsigned index;
    if (EntryFind(state->sources, buffId, &index)) {
        LogPrint(LOG_ERROR, "BuffSourceAdd (agent %d, skill %d): BuffId exists on agent already", (int)agent,
                 (int)skill);
        return;
    }
    if (!ListHasRoom(kOp, state->sources, agent, buffId))
        return;
    state->sources.Insert(index, CharCliBuffSource{ skill, value, buffId, targetAgent });
    BroadcastAdded(UI_MSG_BUFF_SOURCE_ADDED, agent, state->sources.Element(index));
}

void BuffSourceRemove (AgentId agent, u32 buffId) {
    static const char kOp[] = "BuffSourceRemove";
    CharBuffState *   state = StateForMessage(kOp, agent, buffId);
    unsigned          index;
    if (!state || !EntryForMessage(kOp, state->sources, agent, buffId, "BuffId is not on agent", &index))
        return;
    state->sources.DeleteOrdered(index);
    u32 record[2] = { agent, buffId };
    CharCliBroadcast(UI_MSG_BUFF_SOURCE_REMOVED, record);
}

const CharCliBuffSource * BuffSourceEnum (AgentId agent, u32 * cursor) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    CharBuffState * state = StateFind(context->buffs, agent);
    return state ? EntryEnum(state->sources, cursor) : nullptr;
}

//============================================================================
// Targets
//============================================================================
// Both forms of the add: the entry goes in unless its buff id is there.
static void TargetAdd (AgentId agent, const CharCliBuffTarget & entry) {
    static const char kOp[] = "BuffTargetAdd";
    CharBuffModule * module = ModuleFor(kOp);
    CharBuffState *  state  = module ? StateFindOrAdd(kOp, module, agent) : nullptr;
    if (!state)
        return;
    unsigned index;
    if (EntryFind(state->targets, entry.buffId, &index)) {
        LogPrint(LOG_ERROR, "BuffTargetAdd (agent %d, skill %d, buffId %d): BuffId exists on agent already",
                 (int)agent, (int)entry.skill, (int)entry.buffId);
        return;
    }
    if (!ListHasRoom(kOp, state->targets, agent, entry.buffId))
        return;
    state->targets.Insert(index, entry);
    BroadcastAdded(UI_MSG_BUFF_TARGET_ADDED, agent, state->targets.Element(index));
}

void BuffTargetAdd (AgentId agent, AgentId sourceAgent, u32 skill, u32 value, u32 buffId) {
    TargetAdd(agent, CharCliBuffTarget{ skill, value, buffId, sourceAgent, 0.0f, 0 });
}

void BuffTargetAddTimed (AgentId agent, u32 skill, u32 value, u32 buffId, float duration) {
    TargetAdd(agent, CharCliBuffTarget{ skill, value, buffId, 0, duration, TimeGetMs() });
}

void BuffTargetExtendTimed (AgentId agent, u32 value, u32 buffId, float duration) {
    static const char   kOp[] = "BuffTargetExtendTimed";
    CharBuffState *     state = StateForMessage(kOp, agent, buffId);
    unsigned            index;
    CharCliBuffTarget * target =
        state ? EntryForMessage(kOp, state->targets, agent, buffId, "BuffId not found for agent", &index) : nullptr;
    if (!target)
        return;
    // A buff that a source agent maintains lasts as long as the source does:
    // the server never extends one, and a message that does is refused.
    if (target->sourceAgent) {
        LogPrint(LOG_ERROR, "BuffTargetExtendTimed (agent %d, buffId %d): the buff is maintained by agent %d, not timed",
                 (int)agent, (int)buffId, (int)target->sourceAgent);
        return;
    }
    target->duration  = duration;
    target->startTime = TimeGetMs();
    BuffExtendedRecord record = { buffId, value, duration };
    CharCliBroadcast(UI_MSG_BUFF_TARGET_EXTENDED, &record);
}

void BuffTargetRemove (AgentId agent, u32 buffId) {
    static const char kOp[] = "BuffTargetRemove";
    CharBuffState *   state = StateForMessage(kOp, agent, buffId);
    unsigned          index;
    if (!state || !EntryForMessage(kOp, state->targets, agent, buffId, "BuffId is not on agent", &index))
        return;
    // The state stays, empty or not, until the agent is forgotten.
    state->targets.DeleteOrdered(index);
    CharCliBroadcast(UI_MSG_BUFF_TARGET_REMOVED, (void *)(uintptr_t)buffId);
}

const CharCliBuffTarget * BuffTargetEnum (AgentId agent, u32 * cursor) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    CharBuffState * state = StateFind(context->buffs, agent);
    return state ? EntryEnum(state->targets, cursor) : nullptr;
}

void BuffStateRemove (AgentId agent) {
    if (CharCliContext * context = CharCliContextFor("BuffStateRemove"))
        CharCliBuffForget(context, agent);
}

//============================================================================
// The windows' enumerators and the server's messages
//============================================================================
const CharCliBuffSource * CharCliEffectEnum (AgentId agent, u32 * cursor) {
    return BuffSourceEnum(agent, cursor);
}

const CharCliBuffTarget * CharCliBuffEnum (AgentId agent, u32 * cursor) {
    return BuffTargetEnum(agent, cursor);
}

void CharCliOnBuffSourceAdd (AgentId targetAgent, AgentId agent, u32 skill, u32 value, u32 buffId) {
    BuffSourceAdd(targetAgent, agent, skill, value, buffId);
}

void CharCliOnBuffSourceRemove (AgentId agent, u32 buffId) {
    BuffSourceRemove(agent, buffId);
}

void CharCliOnBuffTargetAdd (AgentId agent, AgentId sourceAgent, u32 skill, u32 value, u32 buffId) {
    BuffTargetAdd(agent, sourceAgent, skill, value, buffId);
}

void CharCliOnBuffTargetAddTimed (AgentId agent, u32 skill, u32 value, u32 buffId, float duration) {
    BuffTargetAddTimed(agent, skill, value, buffId, duration);
}

void CharCliOnBuffTargetExtend (AgentId agent, u32 value, u32 buffId, float duration) {
    BuffTargetExtendTimed(agent, value, buffId, duration);
}

void CharCliOnBuffTargetRemove (AgentId agent, u32 buffId) {
    BuffTargetRemove(agent, buffId);
}
