// MissionCliObserve: the games the player may watch as an observer, listed by the server and published as a whole.
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "Game/Const/Const.h"

#include <string.h>

// Bits of a party's flags byte.
#define MISSION_OBSERVE_PARTY_FLAG   0x1
#define MISSION_OBSERVE_PARTY_EMBLEM 0x2

MissionObserveEntry * MissionObserveTable::Find (u32 gameKey) {
    for (MissionObserveEntry * entry : published) {
        if (entry->game.gameKey == gameKey)
            return entry;
    }
    return nullptr;
}

static void FreeEntries (TArray<MissionObserveEntry *> & entries) {
    for (MissionObserveEntry * entry : entries)
        MemFree(entry);
    entries.Clear();
}

void MissionCliObserveClear (MissionObserveTable * table) {
    FreeEntries(table->published);
    FreeEntries(table->pending);
    table->pendingBytes = 0;
}

void MissionCliOnObserveGame (const MissionCliRecvMsg413 & msg) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnObserveGame");
    if (!context)
        return;
    // The observer window names the game's map from the mission table.
    if (msg.f2 >= MISSIONS || msg.f7 > MISSION_OBSERVE_PARTIES) {
        LogPrint(LOG_ERROR, "MissionCliOnObserveGame (game %u, map %u, parties %u): no such map or too many parties, "
                 "the message is dropped", msg.f1, msg.f2, msg.f7);
        return;
    }
    unsigned nameChars[MISSION_OBSERVE_PARTIES] = {};
    unsigned chars                              = 0;
    for (unsigned party = 0; party < msg.f7; ++party) {
        nameChars[party] = MissionCliTextChars(msg.items[party].f17, arrsize(msg.items[party].f17));
        chars += nameChars[party] + 1;
    }
    unsigned bytes = sizeof(MissionObserveEntry) + chars * sizeof(wchar_t);
    MissionObserveTable & table = context->observeTable;
    if (table.pendingBytes + bytes > MISSION_OBSERVE_PENDING_BYTES) {
        LogPrint(LOG_ERROR, "MissionCliOnObserveGame (game %u): %u bytes of games wait already, the message is "
                 "dropped", msg.f1, table.pendingBytes);
        return;
    }

    MissionObserveEntry * entry = (MissionObserveEntry *)MEM_ALLOCZ(bytes);
    entry->names                = (wchar_t *)(entry + 1);
    entry->bytes                = bytes;
    MissionObserveGame & game   = entry->game;
    game.gameKey                = msg.f1;
    game.mapId                  = msg.f2;
    game.minutes                = msg.f3;
    game.c                      = msg.f4;
    game.d                      = msg.f5;
    game.e                      = msg.f6;
    game.partyCount             = msg.f7;
    wchar_t * name              = entry->names;
    for (unsigned index = 0; index < msg.f7; ++index) {
        const MissionCliRecvMsg413::Item & item  = msg.items[index];
        MissionObserveParty &              party = game.parties[index];
        party.colour                             = item.f9;
        party.flag                               = (item.f8 & MISSION_OBSERVE_PARTY_FLAG) != 0;
        party.hasEmblem                          = (item.f8 & MISSION_OBSERVE_PARTY_EMBLEM) != 0;
        const u32 emblem[MISSION_OBSERVE_EMBLEM_WORDS] = { item.f10, item.f11, item.f12, item.f13,
                                                           item.f14, item.f15, item.f16 };
        memcpy(party.emblem, emblem, sizeof(emblem));
        memcpy(name, item.f17, nameChars[index] * sizeof(wchar_t));
        party.name = name;
        name += nameChars[index] + 1;
    }
    table.pending.Add(entry);
    table.pendingBytes += bytes;
}

void MissionCliOnObservePublish () {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnObservePublish");
    if (!context)
        return;
    MissionObserveTable & table = context->observeTable;
    FreeEntries(table.published);
    table.published.Append(table.pending);
    table.pending.Clear();
    table.pendingBytes = 0;
    MissionCliBroadcast(UI_MSG_MISSION_OBSERVE_LIST, nullptr);
}

unsigned MissionCliObserveGetCount () {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    return context->observeTable.published.Count();
}

const MissionObserveGame * MissionCliObserveGetGameAt (unsigned position) {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    const TArray<MissionObserveEntry *> & published = context->observeTable.published;
    return position < published.Count() ? &published[position]->game : nullptr;
}

const MissionObserveGame * MissionCliObserveGetGame (u32 gameKey) {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    MissionObserveEntry * entry = context->observeTable.Find(gameKey);
    return entry ? &entry->game : nullptr;
}

void MissionCliObserveJoin (u32 gameKey) {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    ASSERT(context->observeTable.Find(gameKey));
    MissionCliSendMsg142 msg = { 142, gameKey };
    MissionCliSend(sizeof(msg), &msg);
}

void MissionCliObserveRefresh () {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    u32 now = TimeGetMs();
    if (context->observeRequested && now - context->observeRequestTime < MISSION_OBSERVE_REQUEST_MS) {
        MissionCliBroadcast(UI_MSG_MISSION_OBSERVE_LIST, nullptr);
        return;
    }
    MissionCliSendMsg143 msg = { 143 };
    MissionCliSend(sizeof(msg), &msg);
    context->observeRequested   = true;
    context->observeRequestTime = now;
}
