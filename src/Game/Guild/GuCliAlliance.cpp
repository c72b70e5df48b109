// GuCliAlliance: the own guild's alliance list, its key hash and the own guild's standalone entry.
#include "Game/Guild/GuildCliInt.h"

#include "Base/Rtl/Log.h"

#include <string.h>
#include <new>

using GuildClient::Guild;

#define GUILD_KIND_HEAD 3u

static GuildAllianceEntry * EntryNew (u32 guildIndex, u32 value, u32 kind, const GuildKey & key) {
    GuildAllianceEntry * entry = new (MemAlloc(sizeof(GuildAllianceEntry), MEM_ZERO, __FILE__, __LINE__)) GuildAllianceEntry;
    entry->guildIndex = guildIndex;
    entry->value      = value;
    entry->kind       = kind;
    entry->key        = key;
    return entry;
}

// Unlinks the entry from the list and the hash (its destructor does both).
static void EntryDelete (GuildAllianceEntry * entry) {
    entry->~GuildAllianceEntry();
    MemFree(entry);
}

GuildAllianceEntry * GuildCliAllianceFind (const GuildCliContext * context, const GuildKey & key) {
    return (GuildAllianceEntry *)context->m_allianceByKey.FindIf(GuildCliKeyHash(key), [&key](void * node) {
        return GuildCliKeyEqual(((const GuildAllianceEntry *)node)->key, key);
    });
}

GuildAllianceEntry * GuildCliAllianceByIndex (const GuildCliContext * context, u32 guildIndex) {
    for (GuildAllianceEntry * entry = context->m_alliance.Head(); entry; entry = context->m_alliance.Next(entry)) {
        if (entry->guildIndex == guildIndex)
            return entry;
    }
    GuildAllianceEntry * own = context->m_ownAllianceEntry;
    return own && own->guildIndex == guildIndex ? own : nullptr;
}

void GuildCliAllianceClear (GuildCliContext * context, bool broadcast) {
    if (context->m_ownAllianceEntry) {
        EntryDelete(context->m_ownAllianceEntry);
        context->m_ownAllianceEntry = nullptr;
    }
    while (GuildAllianceEntry * entry = context->m_alliance.Head())
        EntryDelete(entry);
    if (broadcast)
        GuildCliBroadcast(GUILD_MSG_ALLIANCE_CLEARED, nullptr);
}

void GuildCliAllianceDestroy (GuildCliContext * context) {
    GuildCliAllianceClear(context, false);
    context->m_allianceByKey.HashClear();
}

void GuildCliAllianceSetOwn (GuildCliContext * context, u32 guildIndex, const GuildKey & key) {
    if (context->m_ownAllianceEntry) {
        EntryDelete(context->m_ownAllianceEntry);
        context->m_ownAllianceEntry = nullptr;
    }
    // The standalone entry is reached by the own guild, never through the key hash.
    if (guildIndex)
        context->m_ownAllianceEntry = EntryNew(guildIndex, 0, GUILD_KIND_HEAD, key);
}

void GuildCliAllianceForgetIndexes (GuildCliContext * context) {
    for (GuildAllianceEntry * entry = context->m_alliance.Head(); entry; entry = context->m_alliance.Next(entry))
        entry->guildIndex = 0;
    if (context->m_ownAllianceEntry)
        context->m_ownAllianceEntry->guildIndex = 0;
}

static void AnnounceOwn (const GuildCliContext * context) {
    if (context->m_ownAllianceEntry) {
        const GuildEntryRecord record = { context->m_ownAllianceEntry };
        GuildCliBroadcast(GUILD_MSG_ALLIANCE_ADDED, &record);
    }
}

// The list entry goes; the windows hear of it, and of the own entry when a head left.
static void RemoveOne (GuildCliContext * context, GuildAllianceEntry * entry) {
    const u32 guildIndex = entry->guildIndex;
    const u32 kind       = entry->kind;
    EntryDelete(entry);
    GuildCliBroadcastValue(GUILD_MSG_ALLIANCE_REMOVED, guildIndex);
    if (kind == GUILD_KIND_HEAD)
        AnnounceOwn(context);
}

void GuildCliOnAllianceEntry (GuildCliContext * context, u32 guildIndex, const GuildKey & key, u32 kind, u32 value) {
    Guild * guild = GuildCliGuildAt(context, guildIndex);
    if (!guild) {
        LogPrint(LOG_ERROR, "Guild: %d Rank: %d", (int)guildIndex, (int)kind);
        return;
    }
    if (kind == 2)
        GuildCliInvitationsDropKind(context, 0, true);
    if (GuildAllianceEntry * old = GuildCliAllianceFind(context, key))
        RemoveOne(context, old);
    GuildAllianceEntry * entry = EntryNew(guildIndex, value, kind, key);
    if (kind == GUILD_KIND_HEAD) {
        if (context->m_ownAllianceEntry)
            GuildCliBroadcastValue(GUILD_MSG_ALLIANCE_REMOVED, context->m_ownAllianceEntry->guildIndex);
        context->m_alliance.LinkHead(entry);
    }
    else {
        context->m_alliance.LinkTail(entry);
    }
    context->m_allianceByKey.HashAdd(entry, GuildCliKeyHash(key));
    const GuildEntryRecord record = { entry };
    GuildCliBroadcast(GUILD_MSG_ALLIANCE_ADDED, &record);
    guild->flags |= GUILD_FLAG_LISTED;
}

void GuildCliOnAllianceLeft (GuildCliContext * context, const GuildKey & key) {
    if (Guild * guild = GuildCliGuildByKey(context, key))
        guild->flags &= ~GUILD_FLAG_LISTED;
    GuildAllianceEntry * entry = GuildCliAllianceFind(context, key);
    bool                 own   = false;
    if (!entry && context->m_ownAllianceEntry && GuildCliKeyEqual(context->m_ownAllianceEntry->key, key)) {
        entry = context->m_ownAllianceEntry;
        own   = true;
    }
    if (!entry)
        return;
    if (entry->guildIndex == context->m_ownGuild) {
        // The own guild left its alliance: the list goes, the standalone entry stays.
        while (GuildAllianceEntry * listed = context->m_alliance.Head())
            EntryDelete(listed);
        GuildCliBroadcast(GUILD_MSG_ALLIANCE_CLEARED, nullptr);
        AnnounceOwn(context);
        return;
    }
    if (own) {
        // The standalone entry of a guild that is no longer the own one.
        const u32 guildIndex = entry->guildIndex;
        EntryDelete(entry);
        context->m_ownAllianceEntry = nullptr;
        GuildCliBroadcastValue(GUILD_MSG_ALLIANCE_REMOVED, guildIndex);
        return;
    }
    RemoveOne(context, entry);
}
