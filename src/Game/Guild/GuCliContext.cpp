// GuCliContext: the guild client's context in its property slot: its life cycle, the guild records and the guild directory.
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliForTest.h"
#include "Game/Guild/GuildCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/MissionCli.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/Msg/Msg.h"

#include <stdlib.h>
#include <string.h>
#include <new>

using GuildClient::Guild;

// A new record's value D until the full description says otherwise.
#define GUILD_DEFAULT_VALUE_D 7u

static GuildCliBroadcastProc s_broadcastForTest;
static GuildCliSendProc      s_sendForTest;

void GuildCliSetBroadcastForTest (GuildCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void GuildCliSetSendForTest (GuildCliSendProc proc) {
    s_sendForTest = proc;
}

void GuildCliBroadcast (u32 msgId, const void * record) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, record);
    FrameBroadcast(msgId, (void *)record, nullptr);
}

void GuildCliBroadcastValue (u32 msgId, u32 value) {
    const GuildValueRecord record = { value };
    GuildCliBroadcast(msgId, &record);
}

void GuildCliBroadcastPair (u32 msgId, u32 first, u32 second) {
    const GuildPairRecord record = { first, second };
    GuildCliBroadcast(msgId, &record);
}

void GuildCliSend (unsigned bytes, const void * record) {
    if (s_sendForTest) {
        s_sendForTest(bytes, record);
        return;
    }
    if (MsgConn * conn = GcGetGameConn())
        MsgConnSend(conn, bytes, record);
    else
        LogPrint(LOG_ERROR, "GuildCliSend: no game connection, message %u is not sent", *(const u32 *)record);
}

void GuildCliCopyText (wchar_t * dest, unsigned destChars, const wchar_t * source, unsigned sourceChars) {
    // Never read past the field: a text that fills it has no terminator.
    StrCopy(dest, source, destChars < sourceChars + 1 ? destChars : sourceChars + 1);
}

bool GuildCliKeyEqual (const GuildKey & a, const GuildKey & b) {
    return !memcmp(a.bytes, b.bytes, sizeof(a.bytes));
}

u32 GuildCliKeyHash (const GuildKey & key) {
    return HashData(key.bytes, sizeof(key.bytes));
}

//============================================================================
// Guild records
//============================================================================
Guild * GuildCliFindGuild (const GuildCliContext * context, u32 guildIndex) {
    return GuildCliGuildAt(context, guildIndex ? guildIndex : context->m_ownGuild);
}

Guild * GuildCliGuildAt (const GuildCliContext * context, u32 guildIndex) {
    if (guildIndex >= context->m_guilds.byIndex.Count())
        return nullptr;
    return context->m_guilds.byIndex[guildIndex];
}

Guild * GuildCliGuildByKey (const GuildCliContext * context, const GuildKey & key) {
    return (Guild *)context->m_guilds.byKey.FindIf(GuildCliKeyHash(key), [&key](void * node) {
        return GuildCliKeyEqual(((const Guild *)node)->key, key);
    });
}

void GuildCliGuildsClear (GuildCliContext * context) {
    GuildRecords & guilds = context->m_guilds;
    for (Guild * guild : guilds.byIndex) {
        if (!guild)
            continue;
        guild->~Guild();
        PoolFree(&guilds.pool, guild);
    }
    guilds.byIndex.Free();
}

// The fields both descriptions carry; the rest is the caller's.
static Guild * StoreGuild (GuildCliContext * context, u32 guildIndex, const GuildKey & key, const wchar_t * name,
                           const wchar_t * tag, u32 flagByte, bool full) {
    GuildRecords & guilds = context->m_guilds;
    ASSERT(guildIndex < GUILD_INDEX_LIMIT);
    if (guildIndex >= guilds.byIndex.Count())
        guilds.byIndex.GrowZeroed(guildIndex + 1);
    Guild * guild = guilds.byIndex[guildIndex];
    bool    fresh = false;
    if (!guild) {
        guild = new (PoolAlloc(&guilds.pool, sizeof(Guild), __FILE__)) Guild;
        guilds.byIndex[guildIndex] = guild;
        fresh = true;
    }
    if (fresh || !GuildCliKeyEqual(guild->key, key)) {
        guild->flags  = 0;
        guild->valueA = 0;
        guild->valueB = 0;
        guild->valueD = GUILD_DEFAULT_VALUE_D;
    }
    guild->key        = key;
    guild->guildIndex = guildIndex;
    GuildCliCopyText(guild->name, GUILD_NAME_CHARS, name, GUILD_NAME_CHARS);
    GuildCliCopyText(guild->tag, GUILD_TAG_CHARS, tag, GUILD_TAG_CHARS);
    // The full description replaces the flags; a partial one keeps the others.
    if (full)
        guild->flags = GUILD_FLAG_FULL;
    else
        guild->flags &= ~(GUILD_FLAG_BIT0 | GUILD_FLAG_ACTIVE);
    if (flagByte & 1)
        guild->flags |= GUILD_FLAG_BIT0;
    if (flagByte & 2)
        guild->flags |= GUILD_FLAG_ACTIVE;
    guilds.byKey.HashAdd(guild, GuildCliKeyHash(key));
    if (flagByte & 2)
        guilds.activeGuild = guildIndex;
    if (GuildAllianceEntry * entry = GuildCliAllianceFind(context, key)) {
        entry->guildIndex = guildIndex;
        guild->flags |= GUILD_FLAG_LISTED;
    }
    return guild;
}

static void CapeFrom (GuildCape * cape, const u32 * words) {
    memcpy(cape->words, words, sizeof(cape->words));
}

void GuildCliOnGuild (GuildCliContext * context, const GuildCliRecvMsg288 & msg) {
    GuildKey key;
    memcpy(key.bytes, msg.f2, sizeof(key.bytes));
    Guild * guild = StoreGuild(context, msg.f1, key, msg.f3, msg.f4, msg.f15, false);
    guild->status           = msg.f5;
    CapeFrom(&guild->cape, &msg.f6);
    guild->allegiance       = msg.f13;
    guild->allegiancePoints = msg.f14;
    guild->valueC           = 0;
    const GuildRecordRecord record = { msg.f1, guild };
    GuildCliBroadcast(GUILD_MSG_RECORD, &record);
}

void GuildCliOnGuildFull (GuildCliContext * context, const GuildCliRecvMsg289 & msg) {
    GuildKey key;
    memcpy(key.bytes, msg.f2, sizeof(key.bytes));
    Guild * guild = StoreGuild(context, msg.f1, key, msg.f3, msg.f4, msg.f19, true);
    guild->status           = msg.f5;
    guild->valueD           = msg.f6;
    CapeFrom(&guild->cape, &msg.f7);
    guild->allegiance       = msg.f14;
    guild->allegiancePoints = msg.f15;
    guild->valueC           = msg.f16;
    guild->valueB           = msg.f17;
    guild->valueA           = msg.f18;
    const GuildRecordRecord record = { msg.f1, guild };
    GuildCliBroadcast(GUILD_MSG_FULL_RECORD, &record);
}

//============================================================================
// Directory
//============================================================================
void GuildCliDirectoryClear (GuildCliContext * context) {
    GuildDirectory & directory = context->m_directory;
    directory.entries.Clear();
    memset(directory.kindCounts, 0, sizeof(directory.kindCounts));
    directory.completed = 0;
}

void GuildCliOnDirectoryEntry (GuildCliContext * context, const GuildCliRecvMsg282 & msg) {
    GuildDirectory & directory = context->m_directory;
    ASSERT(msg.f3 < GUILD_DIRECTORY_KINDS);
    if (directory.completed)
        GuildCliDirectoryClear(context);
    GuildDirectoryEntry * entry = directory.entries.PushSlot();
    memset(entry, 0, sizeof(*entry));
    entry->value1 = msg.f2;
    entry->kind   = msg.f3;
    entry->value2 = msg.f4;
    GuildCliCopyText(entry->name, GUILD_NAME_CHARS, msg.f5, GUILD_NAME_CHARS);
    GuildCliCopyText(entry->tag, GUILD_TAG_CHARS, msg.f6, GUILD_TAG_CHARS);
    CapeFrom(&entry->cape, &msg.f7);
    entry->guildId = msg.f1;
    ++directory.kindCounts[msg.f3];
}

static int CompareGuildId (const void * a, const void * b) {
    u32 idA = ((const GuildDirectoryEntry *)a)->guildId;
    u32 idB = ((const GuildDirectoryEntry *)b)->guildId;
    return idA < idB ? -1 : idA > idB ? 1 : 0;
}

void GuildCliOnDirectoryDone (GuildCliContext * context, u32 value, u32 count) {
    GuildDirectory & directory = context->m_directory;
    directory.completed  = 1;
    directory.value      = value;
    directory.tableCount = count;
    // An empty directory has no storage to sort.
    if (directory.entries.Count() > 1)
        qsort(directory.entries.Data(), directory.entries.Count(), sizeof(GuildDirectoryEntry), CompareGuildId);
    GuildCliBroadcast(GUILD_MSG_DIRECTORY, nullptr);
}

//============================================================================
// Own guild
//============================================================================
static void CopyPlayerName (GuildCliContext * context) {
    const wchar_t * name = MissionCliGetPlayerName();
    StrCopy(context->m_ownName, name ? name : L"", GUILD_PLAYER_CHARS);
}

void GuildCliOnOwnGuild (GuildCliContext * context, u32 guildIndex, const GuildKey & key, u32 rank) {
    Guild * guild = GuildCliGuildAt(context, guildIndex);
    ASSERT(guild && rank < GUILD_RANKS);
    context->m_ownGuild    = guildIndex;
    context->m_ownGuildKey = key;
    context->m_ownRank     = rank;
    GuildCliInvitationsDropKind(context, 2, false);
    CopyPlayerName(context);
    GuildCliAllianceSetOwn(context, guildIndex, guild->key);
    GuildOwnRecord record = { guild->name, guild->tag, guild->cape };
    GuildCliBroadcast(GUILD_MSG_OWN_GUILD, &record);
}

void GuildCliOnOwnGuildLeft (GuildCliContext * context, bool everything) {
    memset(&context->m_ownGuildKey, 0, sizeof(context->m_ownGuildKey));
    context->m_ownGuild          = 0;
    context->m_hallMap           = GUILD_NO_HALL_MAP;
    context->m_announcement[0]   = 0;
    context->m_announcementAuthor[0] = 0;
    context->m_ownRank           = 0;
    GuildCliAllianceClear(context, true);
    GuildCliEventsClear(context);
    GuildCliMembersClear(context);
    if (everything) {
        context->m_joinValue = 0;
        GuildCliInvitationsClear(context);
    }
    else {
        CopyPlayerName(context);
    }
    GuildCliBroadcast(GUILD_MSG_CLEARED, nullptr);
}

// The chat channel of system notices, and the coded text that shows an
// announcement there with its author.
#define GUILD_CHAT_CHANNEL      10
#define GUILD_ANNOUNCEMENT_TEXT 532

void GuildCliOnAnnouncement (GuildCliContext * context, const wchar_t * text, const wchar_t * name) {
    GuildCliCopyText(context->m_announcement, GUILD_ANNOUNCE_CHARS, text, GUILD_ANNOUNCE_CHARS);
    GuildCliCopyText(context->m_announcementAuthor, GUILD_PLAYER_CHARS, name, GUILD_PLAYER_CHARS);
    if (context->m_announcement[0]) {
        CommCliPostCodedText(GUILD_CHAT_CHANNEL, TextBuildParams(GUILD_ANNOUNCEMENT_TEXT, TEXT_PARAM_STR1,
                                                                 context->m_announcementAuthor, TEXT_PARAM_STR1 + 1,
                                                                 context->m_announcement, TEXT_PARAM_END));
    }
    const GuildAnnouncementRecord record = { context->m_announcement, GuildCliGetAnnouncementAuthor() };
    GuildCliBroadcast(GUILD_MSG_ANNOUNCEMENT, &record);
}

//============================================================================
// Life cycle
//============================================================================
static void * GuildCliContextCreate () {
    GuildCliContext * context = new (MemAlloc(sizeof(GuildCliContext), MEM_ZERO, __FILE__, __LINE__)) GuildCliContext;
    context->m_allianceByKey.HashSetSlotCount(8);
    PoolInit(&context->m_guilds.pool);
    context->m_guilds.byKey.HashSetSlotCount(8);
    context->m_invitations.slots.Add(nullptr);
    context->m_members.slots.Add(nullptr);
    context->m_members.byName.HashSetSlotCount(8);
    return context;
}

// Everything a reset empties, told to the windows or not.
static void ClearAll (GuildCliContext * context, bool broadcast) {
    context->m_ownName[0]            = 0;
    context->m_announcement[0]       = 0;
    context->m_announcementAuthor[0] = 0;
    context->m_guildInfoReceived     = 0;
    context->m_ownGuild              = 0;
    context->m_joinValue             = 0;
    context->m_ownRank               = 0;
    context->m_hallMap               = GUILD_NO_HALL_MAP;
    memset(&context->m_ownGuildKey, 0, sizeof(context->m_ownGuildKey));
    GuildCliAllianceClear(context, broadcast);
    GuildCliEventsClear(context);
    GuildCliGuildsClear(context);
    GuildCliInvitationsClear(context);
    GuildCliMembersClear(context);
    GuildCliStagedDrop(context);
    if (broadcast)
        GuildCliBroadcast(GUILD_MSG_CLEARED, nullptr);
}

static void GuildCliContextDestroy (void * object) {
    GuildCliContext * context = (GuildCliContext *)object;
    ASSERT(context);
    ClearAll(context, false);
    GuildCliAllianceDestroy(context);
    GuildCliEventsDestroy(context);
    GuildCliInvitationsDestroy(context);
    GuildCliMembersDestroy(context);
    context->m_guilds.byKey.HashClear();
    PoolFreeAll(&context->m_guilds.pool);
    context->~GuildCliContext();
    MemFree(context);
}

void GuildCliReset () {
    if (GuildCliContext * context = GuildCliGetContext())
        ClearAll(context, true);
}

void GuildCliResetState () {
    GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return;
    context->m_ownGuild = 0;
    context->m_ownRank  = 0;
    GuildCliAllianceForgetIndexes(context);
    GuildCliGuildsClear(context);
}

void GuildCliOnConnect () {
    GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return;
    context->m_ownGuild = 0;
    context->m_ownRank  = 0;
}

void GuildCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_GUILD, GuildCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_GUILD, GuildCliContextDestroy);
}

GuildCliContext * GuildCliGetContext () {
    return (GuildCliContext *)PropGet(PROP_SLOT_GUILD);
}

GuildCliContext * GuildCliContextFor (const char * op) {
    GuildCliContext * context = GuildCliGetContext();
    if (!context)
        LogPrint(LOG_ERROR, "%s: no guild client in this context, the message is dropped", op);
    return context;
}

//============================================================================
// Consistency, for the fuzz target and the tests
//============================================================================
#define GUILD_CHECK(cond, what)                                                     \
    if (!(cond)) {                                                                  \
        LogPrint(LOG_ERROR, "GuildCliCheckForTest: %s", what);                     \
        return false;                                                               \
    }

bool GuildCliCheckForTest () {
    const GuildCliContext * context = GuildCliGetContext();
    if (!context)
        return true;
    // Guild records: the key hash holds exactly the array's records.
    unsigned guilds = 0;
    for (unsigned i = 0; i < context->m_guilds.byIndex.Count(); ++i) {
        const Guild * guild = context->m_guilds.byIndex[i];
        if (!guild)
            continue;
        ++guilds;
        GUILD_CHECK(guild->guildIndex == i && guild->hashLink.IsLinked(), "a guild record out of its place");
        GUILD_CHECK(GuildCliGuildByKey(context, guild->key), "a guild record missing from the key hash");
    }
    unsigned hashed = 0;
    for (const Guild * guild = context->m_guilds.byKey.Head(); guild; guild = context->m_guilds.byKey.Next(guild))
        ++hashed;
    GUILD_CHECK(hashed == guilds, "the key hash and the record array disagree");
    GUILD_CHECK(context->m_guilds.byIndex.Count() <= GUILD_INDEX_LIMIT, "the record array beyond the guild indexes");
    // Alliance: every listed entry is hashed, and nothing else is.
    unsigned listed = 0;
    for (const GuildAllianceEntry * entry = context->m_alliance.Head(); entry; entry = context->m_alliance.Next(entry)) {
        ++listed;
        GUILD_CHECK(GuildCliAllianceFind(context, entry->key) == entry, "an alliance entry missing from its hash");
    }
    unsigned allianceHashed = 0;
    for (auto * entry = context->m_allianceByKey.Head(); entry; entry = context->m_allianceByKey.Next(entry))
        ++allianceHashed;
    GUILD_CHECK(listed == allianceHashed, "the alliance hash and list disagree");
    // Directory counts.
    u32 kinds[GUILD_DIRECTORY_KINDS] = {};
    for (const GuildDirectoryEntry & entry : context->m_directory.entries) {
        GUILD_CHECK(entry.kind < GUILD_DIRECTORY_KINDS, "a directory entry of no kind");
        ++kinds[entry.kind];
    }
    GUILD_CHECK(!memcmp(kinds, context->m_directory.kindCounts, sizeof(kinds)), "the directory's counts");
    // Events: indexes are places, the list holds them all in order.
    GUILD_CHECK(context->m_events.Count() <= GUILD_EVENTS_MAX, "events beyond their cap");
    unsigned eventIndex = 0;
    for (const GuildEvent * event = context->m_eventList.Head(); event; event = context->m_eventList.Next(event), ++eventIndex) {
        GUILD_CHECK(eventIndex < context->m_events.Count() && context->m_events[eventIndex] == event &&
                        event->eventIndex == eventIndex,
                    "the event list and array disagree");
    }
    GUILD_CHECK(eventIndex == context->m_events.Count(), "events missing from their list");
    // Invitations and members: counts, free lists and the name hash.
    const GuildInvitations & invitations = context->m_invitations;
    GUILD_CHECK(invitations.slots.Count() >= 1 && !invitations.slots[0], "the reserved invitation slot");
    u32      inviteKinds[GUILD_INVITATION_KINDS] = {};
    unsigned emptyInvites = 0;
    for (unsigned i = 1; i < invitations.slots.Count(); ++i) {
        const GuildInvitation * invitation = invitations.slots[i];
        if (!invitation) {
            ++emptyInvites;
            continue;
        }
        GUILD_CHECK(invitation->invitationIndex == i && invitation->kind < GUILD_INVITATION_KINDS, "an invitation");
        ++inviteKinds[invitation->kind];
    }
    GUILD_CHECK(!memcmp(inviteKinds, invitations.kindCounts, sizeof(inviteKinds)), "the invitations' counts");
    GUILD_CHECK(emptyInvites == invitations.freed.Count(), "the invitations' free list");
    const GuildMembers & members = context->m_members;
    GUILD_CHECK(members.slots.Count() >= 1 && !members.slots[0], "the reserved member slot");
    u32      ranks[GUILD_RANKS] = {};
    unsigned count = 0, emptyMembers = 0;
    for (unsigned i = 1; i < members.slots.Count(); ++i) {
        const GuildMember * member = members.slots[i];
        if (!member) {
            ++emptyMembers;
            continue;
        }
        GUILD_CHECK(member->memberIndex == i && member->rank < GUILD_RANKS, "a member");
        ++ranks[member->rank];
        ++count;
    }
    GUILD_CHECK(count == members.count && !memcmp(ranks, members.rankCounts, sizeof(ranks)), "the members' counts");
    GUILD_CHECK(emptyMembers == members.freed.Count(), "the members' free list");
    unsigned named = 0;
    for (const GuildMember * member = members.byName.Head(); member; member = members.byName.Next(member))
        ++named;
    GUILD_CHECK(named == count, "the member hash and table disagree");
    return true;
}
