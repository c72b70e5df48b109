// GuCliApi: what the windows, the world map, chat and the agent view read of the guild client; every reader gives its default for what the client does not know.
#include "Game/Guild/GuildCliInt.h"

using GuildClient::Guild;

// A guild's record through the current context, or null.
static const Guild * Find (u32 guildIndex) {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? GuildCliFindGuild(context, guildIndex) : nullptr;
}

u32 GuildCliGetOwnGuildIndex () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? context->m_ownGuild : 0;
}

const GuildKey * GuildCliGetOwnGuildKey () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? &context->m_ownGuildKey : nullptr;
}

u32 GuildCliGetOwnRank () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? context->m_ownRank : 0;
}

const wchar_t * GuildCliGetName (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild ? guild->name : nullptr;
}

const wchar_t * GuildCliGetTag (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild ? guild->tag : nullptr;
}

// The status from which a guild shows its cape, and from which its hall is reachable.
#define GUILD_STATUS_CAPE 20u
#define GUILD_STATUS_HALL 40u

const GuildCape * GuildCliGetCape (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild && guild->status >= GUILD_STATUS_CAPE ? &guild->cape : nullptr;
}

u32 GuildCliGetStatus (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild ? guild->status : 0;
}

u32 GuildCliGetInfoNumberA (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild ? guild->valueA : 0;
}

u32 GuildCliGetInfoNumberB (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild ? guild->valueB : 0;
}

u32 GuildCliGetGuildValue3 (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild ? guild->valueC : 0;
}

u32 GuildCliGetInfoTextId (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild ? guild->valueD : 7;
}

void GuildCliGetAllegiance (u32 guildIndex, u32 * allegiance, u32 * points) {
    const Guild * guild = Find(guildIndex);
    *allegiance = guild ? guild->allegiance : GUILD_NO_ALLEGIANCE;
    *points     = guild ? guild->allegiancePoints : 0;
}

u32 GuildCliGuildHasFlag1 (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild && (guild->flags & GUILD_FLAG_LISTED) ? 1 : 0;
}

u32 GuildCliIsFlag2 (u32 guildIndex) {
    const Guild * guild = Find(guildIndex);
    return guild && (guild->flags & GUILD_FLAG_BIT0) ? 1 : 0;
}

u32 GuildCliGetActiveGuild () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? context->m_guilds.activeGuild : 0;
}

const Guild * GuildCliFindGuildByKey (const GuildKey * key) {
    const GuildCliContext * context = GuildCliGetContext();
    return context && key ? GuildCliGuildByKey(context, *key) : nullptr;
}

u32 GuildCliGetHallMap () {
    const GuildCliContext * context = GuildCliGetContext();
    const Guild *           own     = Find(0);
    return context && own && own->status >= GUILD_STATUS_HALL ? context->m_hallMap : GUILD_NO_HALL_MAP;
}

const wchar_t * GuildCliGetPlayerName () {
    const GuildCliContext * context = GuildCliGetContext();
    return context && context->m_ownName[0] ? context->m_ownName : nullptr;
}

const wchar_t * GuildCliGetAnnouncementText () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? context->m_announcement : nullptr;
}

const wchar_t * GuildCliGetAnnouncementAuthor () {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return nullptr;
    // Without an announcement its author is the empty announcement itself.
    return context->m_announcement[0] ? context->m_announcementAuthor : context->m_announcement;
}

u32 GuildCliGetStateFlag () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? context->m_guildInfoReceived : 0;
}

u32 GuildCliGetJoinValue () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? context->m_joinValue : 0;
}

//============================================================================
// Alliance
//============================================================================
const GuildAllianceEntry * GuildCliEnumList (const GuildAllianceEntry * previous) {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return nullptr;
    if (!previous) {
        const GuildAllianceEntry * head = context->m_alliance.Head();
        return head ? head : context->m_ownAllianceEntry;
    }
    // The standalone entry is in no list: it ends the enumeration.
    if (previous == context->m_ownAllianceEntry)
        return nullptr;
    return context->m_alliance.Next(previous);
}

u32 GuildCliGetListedGuild () {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return 0;
    const GuildAllianceEntry * head = context->m_alliance.Head();
    if (head && head->kind == 3)
        return head->guildIndex;
    return context->m_ownAllianceEntry ? context->m_ownAllianceEntry->guildIndex : 0;
}

u32 GuildCliIsOwnGuildListed () {
    const GuildCliContext * context = GuildCliGetContext();
    return context && context->m_ownGuild && context->m_ownRank == GUILD_RANK_LEADER &&
                   GuildCliGetListedGuild() == context->m_ownGuild
               ? 1
               : 0;
}

const GuildKey * GuildCliGetAllianceKey (u32 guildIndex) {
    const GuildCliContext * context = GuildCliGetContext();
    const GuildAllianceEntry * entry = context ? GuildCliAllianceByIndex(context, guildIndex) : nullptr;
    return entry ? &entry->key : nullptr;
}

u32 GuildCliGetEntryWord2 (u32 guildIndex) {
    const GuildCliContext * context = GuildCliGetContext();
    const GuildAllianceEntry * entry = context ? GuildCliAllianceByIndex(context, guildIndex) : nullptr;
    return entry ? entry->kind : 0;
}

void GuildCliGetListedAllegiance (u32 * allegiance, u32 * points) {
    *allegiance = GUILD_NO_ALLEGIANCE;
    *points     = 0;
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return;
    const GuildAllianceEntry * head = context->m_alliance.Head();
    if (!head) {
        if (context->m_ownAllianceEntry) {
            if (const Guild * guild = GuildCliGuildAt(context, context->m_ownAllianceEntry->guildIndex)) {
                *allegiance = guild->allegiance;
                *points     = guild->allegiancePoints;
            }
        }
        return;
    }
    const Guild * first = GuildCliGuildAt(context, head->guildIndex);
    if (!first)
        return;
    *allegiance = first->allegiance;
    for (const GuildAllianceEntry * entry = head; entry; entry = context->m_alliance.Next(entry)) {
        if (entry->kind != 2 && entry->kind != 3)
            continue;
        const Guild * guild = GuildCliGuildAt(context, entry->guildIndex);
        if (guild && guild->allegiance == *allegiance)
            *points += guild->allegiancePoints;
    }
}

//============================================================================
// Directory, events, invitations, members
//============================================================================
const GuildDirectoryEntry * GuildCliFindById (u32 guildId) {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return nullptr;
    const TArray<GuildDirectoryEntry> & entries = context->m_directory.entries;
    unsigned low = 0, high = entries.Count();
    while (low < high) {
        unsigned mid = low + (high - low) / 2;
        if (entries[mid].guildId < guildId)
            low = mid + 1;
        else
            high = mid;
    }
    return low < entries.Count() && entries[low].guildId == guildId ? &entries[low] : nullptr;
}

u32 GuildCliGetTableCount () {
    const GuildCliContext * context = GuildCliGetContext();
    return context ? context->m_directory.tableCount : 0;
}

const GuildEvent * GuildCliGetEvent (u32 eventIndex) {
    const GuildCliContext * context = GuildCliGetContext();
    return context && eventIndex < context->m_events.Count() ? context->m_events[eventIndex] : nullptr;
}

const GuildInvitation * GuildCliGetInvitation (u32 invitationIndex) {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context || invitationIndex >= context->m_invitations.slots.Count())
        return nullptr;
    return context->m_invitations.slots[invitationIndex];
}

const GuildKey * GuildCliGetInvitationKey (u32 invitationIndex) {
    const GuildInvitation * invitation = GuildCliGetInvitation(invitationIndex);
    return invitation ? &invitation->key : nullptr;
}

const GuildInvitation * GuildCliEnumInvitations (u32 * index) {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return nullptr;
    const TArray<GuildInvitation *> & slots = context->m_invitations.slots;
    for (u32 i = *index; i < slots.Count(); ++i) {
        if (slots[i]) {
            *index = i + 1;
            return slots[i];
        }
    }
    *index = slots.Count();
    return nullptr;
}

u32 GuildCliGetInvitationCount (u32 kind) {
    const GuildCliContext * context = GuildCliGetContext();
    return context && kind < GUILD_INVITATION_KINDS ? context->m_invitations.kindCounts[kind] : 0;
}

const wchar_t * GuildCliGetMember (u32 memberIndex) {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context || memberIndex >= context->m_members.slots.Count() || !context->m_members.slots[memberIndex])
        return nullptr;
    return context->m_members.slots[memberIndex]->keyName;
}

const wchar_t * GuildCliEnumMembers (u32 * index) {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return nullptr;
    const TArray<GuildMember *> & slots = context->m_members.slots;
    for (u32 i = *index; i < slots.Count(); ++i) {
        if (slots[i]) {
            *index = i + 1;
            return slots[i]->keyName;
        }
    }
    *index = slots.Count();
    return nullptr;
}

u32 GuildCliCountSeniorMembers () {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return 0;
    const u32 * counts = context->m_members.rankCounts;
    return counts[3] + counts[4] + counts[5];
}
