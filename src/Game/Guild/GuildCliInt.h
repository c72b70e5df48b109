// GuildCliInt: the guild client's context, shared by the files of the guild client.
#pragma once

#include "Game/Guild/GuildCli.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"

//============================================================================
// Caps on what the server's messages may make the client hold
//============================================================================
// Guild indexes arrive as 16-bit fields, so the record array stays below this.
#define GUILD_INDEX_LIMIT       0x10000u
// The server appends events without ever removing one: past this many the
// oldest gives way.
#define GUILD_EVENTS_MAX        1024u
// Directory entries are of two kinds, invitations of three.
#define GUILD_DIRECTORY_KINDS   2u
#define GUILD_INVITATION_KINDS  3u

// What a staged member update carries.
#define GUILD_STAGED_DISPLAY    0x1u
#define GUILD_STAGED_TEXT       0x2u
#define GUILD_STAGED_VALUE      0x4u
#define GUILD_STAGED_RANK       0x8u

// Parts of a member update, gathered until the update names its member.
struct GuildMemberUpdate {
    u32     flags;                      // GUILD_STAGED_*
    wchar_t displayName[GUILD_PLAYER_CHARS];
    wchar_t text[GUILD_TEXT_CHARS];
    u32     valueA;
    u32     rank;
    u32     online;
};

struct GuildDirectory {
    TArray<GuildDirectoryEntry> entries{ 2 };
    u32                         kindCounts[GUILD_DIRECTORY_KINDS];
    u32                         tableCount;     // the byte value of the closing message
    u32                         value;
    u32                         completed;
};

struct GuildRecords {
    u32                                             activeGuild;
    Pool                                            pool;
    TArray<GuildClient::Guild *>                    byIndex{ 64 };  // null slots empty
    HASH_DECL(GuildClient::Guild, hashLink)         byKey;
};

struct GuildInvitations {
    TArray<GuildInvitation *>   slots{ 64 };    // slot 0 reserved
    u32                         kindCounts[GUILD_INVITATION_KINDS];
    TArray<u32>                 freed{ 64 };    // most recently freed last
};

struct GuildMembers {
    TArray<GuildMember *>               slots{ 64 };    // slot 0 reserved
    u32                                 count;
    u32                                 rankCounts[GUILD_RANKS];
    TArray<u32>                         freed{ 64 };    // most recently freed last
    HASH_DECL(GuildMember, hashLink)    byName;
};

// One per property context, in slot PROP_SLOT_GUILD; zero-filled when made.
struct GuildCliContext {
    GuildAllianceEntry *                        m_ownAllianceEntry;     // the own guild standing alone
    LIST_DECL(GuildAllianceEntry, link)         m_alliance;             // kind 3 at the head
    HASH_DECL(GuildAllianceEntry, hashLink)     m_allianceByKey;
    wchar_t                                     m_ownName[GUILD_PLAYER_CHARS];
    u32                                         m_guildInfoReceived;
    u32                                         m_ownGuild;
    GuildKey                                    m_ownGuildKey;
    u32                                         m_hallMap;
    wchar_t                                     m_announcement[GUILD_ANNOUNCE_CHARS];
    wchar_t                                     m_announcementAuthor[GUILD_PLAYER_CHARS];
    u32                                         m_ownRank;
    u32                                         m_joinValue;
    GuildDirectory                              m_directory;
    TArray<GuildEvent *>                        m_events{ 64 };
    LIST_DECL(GuildEvent, link)                 m_eventList;            // arrival order
    GuildRecords                                m_guilds;
    GuildInvitations                            m_invitations;
    GuildMembers                                m_members;
    GuildMemberUpdate *                         memberUpdate;
};

// The current property context's guild client, or null.
GuildCliContext * GuildCliGetContext ();
// The same for a received message: null, with an Error naming the operation,
// when the context has no guild client.
GuildCliContext * GuildCliContextFor (const char * op);

// Broadcasts to the windows (and to the test seam); the record lives during the call.
void GuildCliBroadcast (u32 msgId, const void * record);
void GuildCliBroadcastValue (u32 msgId, u32 value);
void GuildCliBroadcastPair (u32 msgId, u32 first, u32 second);
// Sends a record {u32 message id, fields} of `bytes` bytes on the game connection.
void GuildCliSend (unsigned bytes, const void * record);
template <class T>
inline void GuildCliSendRecord (const T & msg) {
    GuildCliSend(sizeof(msg), &msg);
}

// A received text of `sourceChars` units, taken up to its terminator or its
// capacity and truncated to the destination.
void GuildCliCopyText (wchar_t * dest, unsigned destChars, const wchar_t * source, unsigned sourceChars);
bool GuildCliKeyEqual (const GuildKey & a, const GuildKey & b);
u32  GuildCliKeyHash (const GuildKey & key);

// The record at a guild index (0: the own guild), or null.
GuildClient::Guild * GuildCliFindGuild (const GuildCliContext * context, u32 guildIndex);
// The record at exactly that index (messages name index 0 as any other), or null.
GuildClient::Guild * GuildCliGuildAt (const GuildCliContext * context, u32 guildIndex);
GuildClient::Guild * GuildCliGuildByKey (const GuildCliContext * context, const GuildKey & key);

//============================================================================
// Parts of the context (GuCliAlliance, GuCliMember, GuCliInvite, GuCliEvent,
// GuCliContext)
//============================================================================
// The whole alliance, own entry and list, freed; broadcast when asked.
void GuildCliAllianceClear (GuildCliContext * context, bool broadcast);
void GuildCliAllianceDestroy (GuildCliContext * context);
// The own standalone entry replaced (null for guild 0).
void GuildCliAllianceSetOwn (GuildCliContext * context, u32 guildIndex, const GuildKey & key);
// Every alliance entry's guild index made 0 (the records are going).
void GuildCliAllianceForgetIndexes (GuildCliContext * context);
GuildAllianceEntry * GuildCliAllianceFind (const GuildCliContext * context, const GuildKey & key);
// The entry of a guild: list first, then the own entry.
GuildAllianceEntry * GuildCliAllianceByIndex (const GuildCliContext * context, u32 guildIndex);

// The member with exactly that key name, or null.
GuildMember * GuildCliMemberByName (const GuildCliContext * context, const wchar_t * keyName);
void GuildCliMembersClear (GuildCliContext * context);
void GuildCliMembersDestroy (GuildCliContext * context);
void GuildCliStagedDrop (GuildCliContext * context);
void GuildCliInvitationsClear (GuildCliContext * context);
void GuildCliInvitationsDestroy (GuildCliContext * context);
void GuildCliEventsClear (GuildCliContext * context);
void GuildCliEventsDestroy (GuildCliContext * context);
void GuildCliGuildsClear (GuildCliContext * context);
void GuildCliDirectoryClear (GuildCliContext * context);

//============================================================================
// Received messages: the operations their handlers call with checked fields
//============================================================================
struct GuildCliRecvMsg282;
struct GuildCliRecvMsg288;
struct GuildCliRecvMsg289;
struct GuildCliRecvMsg291;
struct GuildCliRecvMsg295;

void GuildCliOnAllianceEntry (GuildCliContext * context, u32 guildIndex, const GuildKey & key, u32 kind, u32 value); // 278
void GuildCliOnAllianceLeft (GuildCliContext * context, const GuildKey & key);                          // 279
void GuildCliOnOwnGuild (GuildCliContext * context, u32 guildIndex, const GuildKey & key, u32 rank);     // 280
void GuildCliOnOwnGuildLeft (GuildCliContext * context, bool everything);                               // 281, 305
void GuildCliOnDirectoryEntry (GuildCliContext * context, const GuildCliRecvMsg282 & msg);               // 282
void GuildCliOnDirectoryDone (GuildCliContext * context, u32 value, u32 count);                          // 283
void GuildCliOnEvent (GuildCliContext * context, u32 value, const wchar_t * text, unsigned textChars);   // 287
void GuildCliOnGuild (GuildCliContext * context, const GuildCliRecvMsg288 & msg);                        // 288
void GuildCliOnGuildFull (GuildCliContext * context, const GuildCliRecvMsg289 & msg);                    // 289
void GuildCliOnInvitation (GuildCliContext * context, const GuildCliRecvMsg291 & msg);                   // 291
void GuildCliOnInvitationGone (GuildCliContext * context, const GuildKey & key, u32 kind);              // 292
void GuildCliOnMember (GuildCliContext * context, const GuildCliRecvMsg295 & msg);                       // 295
void GuildCliOnMemberGone (GuildCliContext * context, const wchar_t * keyName, unsigned nameChars);     // 296
// 297, 299, 300, 301: one part of the next member update.
GuildMemberUpdate * GuildCliStaged (GuildCliContext * context);
void GuildCliOnMemberUpdate (GuildCliContext * context, const wchar_t * keyName, unsigned nameChars);   // 298
void GuildCliOnAnnouncement (GuildCliContext * context, const wchar_t * text, const wchar_t * name);    // 303
// Removes every invitation of the kind, each with a broadcast when asked.
void GuildCliInvitationsDropKind (GuildCliContext * context, u32 kind, bool broadcast);
