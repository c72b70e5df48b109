// MissionCliTourn: the tournaments the game server lists, their party entries and instances, and the HUD's tournament notice.
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"

// The opponent field's "none" as it travels.
#define MISSION_TOURN_WIRE_NO_OPPONENT 0xFFFFu
// The map types a notice may show on, and what a tournament's type asks for.
#define MISSION_TOURN_MAP_TYPE_A       4
#define MISSION_TOURN_MAP_TYPE_B       15
#define MISSION_TOURN_TYPE_A           1
#define MISSION_TOURN_TYPE_B           0
// Party entry states a notice is shown for: bit s for state s.
#define MISSION_TOURN_NOTICE_STATES    0x1FD2u
#define MISSION_TOURN_STATE_WAITING    1
// Notice periods and their texts; other periods show none.
#define MISSION_TOURN_PERIOD_SOON      1
#define MISSION_TOURN_PERIOD_ENTRY     2
#define MISSION_TOURN_PERIOD_RUNNING   3
#define MISSION_TOURN_TEXT_SOON        59884u
#define MISSION_TOURN_TEXT_RUNNING     59901u
#define MISSION_TOURN_TEXT_WAITING     63053u
#define MISSION_TOURN_TEXT_READY       59885u
#define MISSION_TOURN_TEXT_NOT_READY   61782u
// Notice kinds: how the HUD presents it.
#define MISSION_TOURN_KIND_PLAIN       4
#define MISSION_TOURN_KIND_NOT_READY   5
#define MISSION_TOURN_KIND_LEADER      6
// An instance asked for longer ago than this has its stored value dropped.
#define MISSION_TOURN_VALUE_MS         60000

//============================================================================
// Freeing
//============================================================================
static void FreeParties (TArray<MissionTournParty *> * parties) {
    for (MissionTournParty * party : *parties)
        MemFree(party);
    parties->Clear();
}

static void FreeInstances (MissionTournament * tourn) {
    for (MissionTournInstance * instance : tourn->instances) {
        if (!instance)
            continue;
        FreeParties(&instance->parties);
        instance->~MissionTournInstance();
        MemFree(instance);
    }
    tourn->instances.Clear();
}

static void FreeTournament (MissionTournament * tourn) {
    FreeInstances(tourn);
    tourn->~MissionTournament();
    MemFree(tourn);
}

static void EmptyTable (MissionTournTable * table) {
    for (MissionTournament * tourn : table->tournaments) {
        if (tourn)
            FreeTournament(tourn);
    }
    table->tournaments.Clear();
    table->count = 0;
}

static void FreeEntries (MissionCliContext * context) {
    for (MissionTournEntry * entry : context->tournEntries)
        MemFree(entry);
    context->tournEntries.Clear();
}

void MissionCliTournClear (MissionCliContext * context) {
    ASSERT(context);
    EmptyTable(&context->tournTableA);
    EmptyTable(&context->tournTableB);
    FreeEntries(context);
    FreeParties(&context->tournPending);
    context->tournCurrent  = &context->tournTableA;
    context->tournBuilding = &context->tournTableA;
}

//============================================================================
// Lookups
//============================================================================
static bool IsBatching (const MissionCliContext * context) {
    return context->tournBuilding != context->tournCurrent;
}

static MissionTournament * Find (const MissionTournTable * table, u32 index) {
    return index < table->tournaments.Count() ? table->tournaments[index] : nullptr;
}

static MissionTournInstance * FindInstance (const MissionTournament * tourn, u32 instance) {
    return tourn && instance < tourn->instances.Count() ? tourn->instances[instance] : nullptr;
}

// The first party entry of the tournament, of the team unless team is 0.
static unsigned FindEntry (const MissionCliContext * context, u32 tournament, u32 team) {
    unsigned count = context->tournEntries.Count();
    for (unsigned position = 0; position < count; ++position) {
        const MissionTournEntry * entry = context->tournEntries[position];
        if (entry->tournament == tournament && (!team || entry->team == team))
            return position;
    }
    return count;
}

//============================================================================
// The notice
//============================================================================
static u32 MapType (const MissionCliContext * context) {
    return ConstMissionGetClientData(context->mapId)->mapType;
}

static bool NoticeApplies (const MissionTournament * tourn, u32 mapType) {
    if (tourn->type == MISSION_TOURN_TYPE_A)
        return mapType == MISSION_TOURN_MAP_TYPE_A;
    if (tourn->type == MISSION_TOURN_TYPE_B)
        return mapType == MISSION_TOURN_MAP_TYPE_B;
    return true;
}

static bool HookSays (bool (*hook)()) {
    return hook && hook();
}

static void UpdateNotice (MissionCliContext * context) {
    // An empty table has no candidate: a notice still shown is cleared.
    if (IsBatching(context) || context->mapId >= MISSIONS)
        return;
    u32 mapType = MapType(context);
    if (mapType != MISSION_TOURN_MAP_TYPE_A && mapType != MISSION_TOURN_MAP_TYPE_B)
        return;

    // The nearest tournament whose next event concerns one of the player's teams.
    u32                       best   = 0xFFFFFFFFu;
    const MissionTournament * chosen = nullptr;
    const MissionTournEntry * entry  = nullptr;
    u32                       now    = TimeGetRealTimeLocal();
    for (const MissionTournament * tourn : context->tournCurrent->tournaments) {
        if (!tourn)
            continue;
        unsigned position = FindEntry(context, tourn->tournament, 0);
        if (position == context->tournEntries.Count() || !NoticeApplies(tourn, mapType))
            continue;
        const MissionTournEntry * first = context->tournEntries[position];
        // Both clocks wrap; the difference is read signed, as the server's
        // time may lie before the local one.
        i32 ahead     = (i32)(tourn->start + tourn->clockOffset - now);
        u32 remaining = ahead > 0 ? (u32)ahead : 0;
        if (remaining >= best || first->state >= 32 || !((MISSION_TOURN_NOTICE_STATES >> first->state) & 1))
            continue;
        if (tourn->period != MISSION_TOURN_PERIOD_SOON && tourn->period != MISSION_TOURN_PERIOD_ENTRY &&
            tourn->period != MISSION_TOURN_PERIOD_RUNNING)
            continue;
        best   = remaining;
        chosen = tourn;
        entry  = first;
    }

    if (!chosen) {
        if (context->tournNoticeFlags & MISSION_TOURN_NOTICE_SHOWN) {
            context->tournNoticeFlags &= ~(u32)MISSION_TOURN_NOTICE_SHOWN;
            MissionTournNotify notify = {};
            MissionCliBroadcast(UI_MSG_MISSION_TOURN_NOTICE, &notify);
        }
        return;
    }

    const wchar_t * name = TextBuild(chosen->nameText);
    MissionTournNotify notify = { nullptr, MISSION_TOURN_KIND_PLAIN, chosen->tournament, best };
    if (chosen->period == MISSION_TOURN_PERIOD_ENTRY) {
        u32 text = MISSION_TOURN_TEXT_NOT_READY;
        if (entry->state == MISSION_TOURN_STATE_WAITING) {
            text = MISSION_TOURN_TEXT_WAITING;
        }
        else if (HookSays(MissionCliGetHooks().partyCheckStateWord)) {
            text        = MISSION_TOURN_TEXT_READY;
            bool leader = HookSays(MissionCliGetHooks().partyHasState) && HookSays(MissionCliGetHooks().partyIsLeader);
            notify.kind = leader ? MISSION_TOURN_KIND_LEADER : MISSION_TOURN_KIND_PLAIN;
        }
        else {
            notify.kind = MISSION_TOURN_KIND_NOT_READY;
        }
        notify.text = TextBuildParams(text, TEXT_PARAM_NUM1, chosen->num1, TEXT_PARAM_NUM1 + 1, chosen->num2,
                                      TEXT_PARAM_CODED1, name, TEXT_PARAM_STR1 + 1, entry->name, TEXT_PARAM_CODED3,
                                      ConstTournamentFormatState(chosen->state, chosen->num1, chosen->num2),
                                      TEXT_PARAM_END);
    }
    else if (chosen->period == MISSION_TOURN_PERIOD_RUNNING) {
        notify.text = TextBuildParams(MISSION_TOURN_TEXT_RUNNING, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED3,
                                      ConstTournamentFormatState(chosen->state, chosen->num1, chosen->num2),
                                      TEXT_PARAM_NUM1, chosen->num1, TEXT_PARAM_NUM1 + 1, chosen->num2,
                                      TEXT_PARAM_END);
    }
    else {
        notify.text = TextBuildParams(MISSION_TOURN_TEXT_SOON, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
    }
    context->tournNoticeFlags |= MISSION_TOURN_NOTICE_SHOWN;
    MissionCliBroadcast(UI_MSG_MISSION_TOURN_NOTICE, &notify);
}

void MissionCliTournUpdateNotice () {
    if (MissionCliContext * context = MissionCliGetContext())
        UpdateNotice(context);
}

//============================================================================
// Batches
//============================================================================
void MissionCliOnTournBatchStart () {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournBatchStart");
    if (!context)
        return;
    if (IsBatching(context)) {
        // The open batch goes on; starting over would lose what it holds.
        LogPrint(LOG_ERROR, "MissionCliOnTournBatchStart: a batch is open already, the message is dropped");
        return;
    }
    MissionTournTable * other = context->tournCurrent == &context->tournTableA ? &context->tournTableB
                                                                               : &context->tournTableA;
    EmptyTable(other);
    context->tournBuilding = other;
    FreeEntries(context);
}

void MissionCliOnTournBatchEnd () {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournBatchEnd");
    if (!context)
        return;
    if (!IsBatching(context)) {
        LogPrint(LOG_ERROR, "MissionCliOnTournBatchEnd: no batch is open, the message is dropped");
        return;
    }
    EmptyTable(context->tournCurrent);
    context->tournCurrent = context->tournBuilding;
    MissionCliBroadcast(UI_MSG_MISSION_TOURN_ENTRIES, nullptr);
    MissionCliBroadcast(UI_MSG_MISSION_TOURN_LIST, nullptr);
    UpdateNotice(context);
}

//============================================================================
// Tournaments
//============================================================================
// After a change of the building table: published at once outside a batch.
static void ListChanged (MissionCliContext * context) {
    if (!IsBatching(context))
        MissionCliBroadcast(UI_MSG_MISSION_TOURN_LIST, nullptr);
}

// Removes the first party entry of the tournament, of the team unless team is 0.
static void RemoveEntry (MissionCliContext * context, u32 tournament, u32 team) {
    unsigned position = FindEntry(context, tournament, team);
    if (position == context->tournEntries.Count())
        return;
    MemFree(context->tournEntries[position]);
    context->tournEntries.DeleteUnordered(position);
    MissionCliBroadcast(UI_MSG_MISSION_TOURN_ENTRIES, nullptr);
    UpdateNotice(context);
}

// 369 and 372 carry the same fields.
static_assert(sizeof(MissionCliRecvMsg369) == sizeof(MissionCliRecvMsg372));

template <class Msg>
static void Store (MissionCliContext * context, const Msg & msg) {
    MissionTournament * tourn = new (MEM_ALLOCZ(sizeof(MissionTournament))) MissionTournament;
    tourn->tournament  = msg.f1;
    tourn->type        = msg.f2;
    tourn->nameText    = msg.f3;
    tourn->b           = msg.f4;
    tourn->c           = msg.f6;
    tourn->d           = msg.f7;
    tourn->start       = msg.f8;
    tourn->e           = msg.f9;
    tourn->f           = msg.f10;
    tourn->num1        = msg.f11;
    tourn->state       = msg.f12;
    tourn->num2        = msg.f13;
    tourn->m           = msg.f14;
    tourn->n           = msg.f15;
    tourn->p           = msg.f16;
    tourn->q           = msg.f17;
    tourn->r           = msg.f18;
    tourn->s           = msg.f19;
    tourn->u           = msg.f21;
    tourn->t           = msg.f20;
    tourn->v           = msg.f22;
    tourn->period      = msg.f23;
    tourn->clockOffset = TimeGetRealTimeLocal() - msg.f5;

    MissionTournTable * table = context->tournBuilding;
    if (msg.f1 >= table->tournaments.Count())
        table->tournaments.GrowZeroed(msg.f1 + 1);
    if (MissionTournament * old = table->tournaments[msg.f1])
        FreeTournament(old);
    else
        ++table->count;
    table->tournaments[msg.f1] = tourn;
    UpdateNotice(context);
    ListChanged(context);
}

void MissionCliOnTournAdd (const MissionCliRecvMsg369 & msg) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournAdd");
    if (!context)
        return;
    if (msg.f1 >= MISSION_TOURN_INDEXES) {
        LogPrint(LOG_ERROR, "MissionCliOnTournAdd (tournament %u): beyond the %u indexes held, the message is "
                 "dropped", msg.f1, MISSION_TOURN_INDEXES);
        return;
    }
    Store(context, msg);
}

void MissionCliOnTournReplace (const MissionCliRecvMsg372 & msg) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournReplace");
    if (!context)
        return;
    if (!Find(context->tournBuilding, msg.f1)) {
        LogPrint(LOG_ERROR, "MissionCliOnTournReplace (tournament %u): no such tournament, the message is dropped",
                 msg.f1);
        return;
    }
    // The old record goes as the new one takes its slot.
    Store(context, msg);
}

void MissionCliOnTournRemove (u32 tournament) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournRemove");
    if (!context)
        return;
    MissionTournTable * table = context->tournBuilding;
    MissionTournament * tourn = Find(table, tournament);
    if (!tourn) {
        LogPrint(LOG_ERROR, "MissionCliOnTournRemove (tournament %u): no such tournament, the message is dropped",
                 tournament);
        return;
    }
    RemoveEntry(context, tournament, 0);
    FreeTournament(tourn);
    table->tournaments[tournament] = nullptr;
    --table->count;
    // The entry's removal computed the notice while the tournament was still
    // listed: a second entry of it would keep it on the HUD.
    UpdateNotice(context);
    ListChanged(context);
}

void MissionCliOnTournClearInstances (u32 tournament) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournClearInstances");
    if (!context)
        return;
    MissionTournament * tourn = Find(context->tournBuilding, tournament);
    if (!tourn) {
        LogPrint(LOG_ERROR, "MissionCliOnTournClearInstances (tournament %u): no such tournament, the message is "
                 "dropped", tournament);
        return;
    }
    FreeInstances(tourn);
    RemoveEntry(context, tournament, 0);
    UpdateNotice(context);
    ListChanged(context);
}

//============================================================================
// Party entries
//============================================================================
static void SetEntry (MissionTournEntry * entry, u32 team, u32 state, const wchar_t * name) {
    entry->team  = team;
    entry->state = state;
    StrCopy(entry->name, name, arrsize(entry->name));
}

void MissionCliOnTournEntryAdd (u32 tournament, u32 team, u32 state, const wchar_t * name) {
    ASSERT(name);
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournEntryAdd");
    if (!context)
        return;
    if (context->tournEntries.Count() >= MISSION_TOURN_ENTRIES) {
        LogPrint(LOG_ERROR, "MissionCliOnTournEntryAdd (tournament %u, team %u): %u entries held already, the "
                 "message is dropped", tournament, team, MISSION_TOURN_ENTRIES);
        return;
    }
    MissionTournEntry * entry = (MissionTournEntry *)MEM_ALLOCZ(sizeof(MissionTournEntry));
    entry->tournament         = tournament;
    SetEntry(entry, team, state, name);
    context->tournEntries.Add(entry);
    MissionCliBroadcast(UI_MSG_MISSION_TOURN_ENTRIES, nullptr);
    UpdateNotice(context);
}

void MissionCliOnTournEntryRemove (u32 tournament, u32 team) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournEntryRemove");
    if (!context)
        return;
    RemoveEntry(context, tournament, team);
}

void MissionCliOnTournEntryUpdate (u32 tournament, u32 team, u32 state, const wchar_t * name) {
    ASSERT(name);
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournEntryUpdate");
    if (!context)
        return;
    unsigned position = FindEntry(context, tournament, 0);
    if (position == context->tournEntries.Count())
        return;
    SetEntry(context->tournEntries[position], team, state, name);
    MissionCliBroadcast(UI_MSG_MISSION_TOURN_ENTRIES, nullptr);
    UpdateNotice(context);
}

//============================================================================
// Instance party records
//============================================================================
void MissionCliOnTournParty (const MissionCliRecvMsg376 & msg) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournParty");
    if (!context)
        return;
    if (context->tournPending.Count() >= MISSION_TOURN_PENDING) {
        LogPrint(LOG_ERROR, "MissionCliOnTournParty (party %u): %u records wait already, the message is dropped",
                 msg.f1, MISSION_TOURN_PENDING);
        return;
    }
    MissionTournParty * party = (MissionTournParty *)MEM_ALLOCZ(sizeof(MissionTournParty));
    party->party              = msg.f1;
    StrCopy(party->name, msg.f2, arrsize(party->name));
    StrCopy(party->tag, msg.f3, arrsize(party->tag));
    party->opponent = msg.f4 == MISSION_TOURN_WIRE_NO_OPPONENT ? MISSION_TOURN_NO_OPPONENT : msg.f4;
    party->a        = msg.f5;
    party->b        = msg.f6;
    party->c        = msg.f7;
    party->d        = msg.f8;
    party->e        = msg.f9;
    party->f        = msg.f10;
    party->g        = msg.f11;
    party->h        = msg.f12;
    party->k        = msg.f13;
    party->m        = msg.f14;
    party->n        = msg.f15;
    party->p        = msg.f16;
    party->q        = msg.f17;
    party->r        = msg.f18;
    party->s        = msg.f19;
    party->t        = msg.f20;
    context->tournPending.Add(party);
}

void MissionCliOnTournAttach (u32 tournament, u32 instance, u32 value) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnTournAttach");
    if (!context)
        return;
    MissionTournament * tourn = Find(context->tournBuilding, tournament);
    if (!tourn || instance >= MISSION_TOURN_INSTANCES) {
        // The waiting records belong to this instance: none may reach another.
        if (tourn) {
            LogPrint(LOG_ERROR, "MissionCliOnTournAttach (tournament %u, instance %u): beyond the %u instances held, "
                     "the message and its %u records are dropped", tournament, instance, MISSION_TOURN_INSTANCES,
                     context->tournPending.Count());
        }
        FreeParties(&context->tournPending);
        return;
    }
    if (instance >= tourn->instances.Count())
        tourn->instances.GrowZeroed(instance + 1);
    MissionTournInstance *& slot = tourn->instances[instance];
    if (!slot)
        slot = new (MEM_ALLOCZ(sizeof(MissionTournInstance))) MissionTournInstance;
    slot->time  = TimeGetMs();
    slot->value = value;
    FreeParties(&slot->parties);
    unsigned count = context->tournPending.Count();
    for (unsigned position = 0; position < count; ++position) {
        MissionTournParty * party = context->tournPending[position];
        party->number             = position + 1;
        slot->parties.Add(party);
    }
    context->tournPending.Clear();
    MissionTournInstanceNotify notify = { tournament, instance };
    MissionCliBroadcast(UI_MSG_MISSION_TOURN_INSTANCE, &notify);
}

//============================================================================
// Readers and the request
//============================================================================
static const MissionTournTable * Published () {
    MissionCliContext * context = MissionCliGetContext();
    return context ? context->tournCurrent : nullptr;
}

const MissionTournament * MissionCliTournGet (u32 index) {
    const MissionTournTable * table = Published();
    return table ? Find(table, index) : nullptr;
}

const MissionTournament * MissionCliTournEnum (u32 * cursor) {
    ASSERT(cursor);
    const MissionTournTable * table = Published();
    unsigned                  count = table ? table->tournaments.Count() : 0;
    for (; *cursor < count; ++*cursor) {
        if (const MissionTournament * tourn = table->tournaments[*cursor]) {
            ++*cursor;
            return tourn;
        }
    }
    return nullptr;
}

unsigned MissionCliTournGetCount () {
    const MissionTournTable * table = Published();
    return table ? table->count : 0;
}

const MissionTournParty * MissionCliTournGetEntry (u32 tournament, u32 instance, u32 index) {
    const MissionTournInstance * slot = FindInstance(MissionCliTournGet(tournament), instance);
    return slot && index < slot->parties.Count() ? slot->parties[index] : nullptr;
}

unsigned MissionCliTournGetPartyCount (u32 tournament, u32 instance) {
    const MissionTournInstance * slot = FindInstance(MissionCliTournGet(tournament), instance);
    return slot ? slot->parties.Count() : 0;
}

u32 MissionCliGetEntryValue (u32 tournament) {
    MissionCliContext * context = MissionCliGetContext();
    if (!context)
        return 0;
    unsigned position = FindEntry(context, tournament, 0);
    return position < context->tournEntries.Count() ? context->tournEntries[position]->team : 0;
}

void MissionCliTournRequest (u32 tournament, u32 instance) {
    // The windows ask for instances the server named in a 16-bit field.
    ASSERT(instance <= 0xFFFF);
    MissionCliContext * context = MissionCliGetContext();
    MissionTournament * tourn   = context ? Find(context->tournCurrent, tournament) : nullptr;
    if (!tourn)
        return;
    u32 value = 0;
    u32 now   = TimeGetMs();
    if (MissionTournInstance * slot = FindInstance(tourn, instance)) {
        u32 since = now - slot->time;
        if (slot->time && since < MISSION_TOURN_REQUEST_MS)
            return;
        value      = slot->time && since > MISSION_TOURN_VALUE_MS ? 0 : slot->value & 0xFF;
        slot->time = now;
    }
    MissionCliSendMsg150 msg = { 150, tournament, instance, value };
    MissionCliSend(sizeof(msg), &msg);
}
