// GuildCli: the guild client: guilds, members, invitations and the alliance kept in its property slot, what the windows read of them, and the player's guild requests.
#pragma once

#include "Base/Rtl/List.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Records the windows read (addresses of live records in the context)
//============================================================================
// Ranks run 0..5; the top rank leads the guild.
#define GUILD_RANKS         6
#define GUILD_RANK_LEADER   5
#define GUILD_RANK_OFFICER  4
// The hall map of a guild without one.
#define GUILD_NO_HALL_MAP   877u
// A guild with no allegiance.
#define GUILD_NO_ALLEGIANCE 4u
// Local results of refused requests, in the second word of GUILD_MSG_RESULT.
#define GUILD_RESULT_NO_INVITATION 17u
#define GUILD_RESULT_RANK          25u

#define GUILD_KEY_BYTES     16
#define GUILD_NAME_CHARS    32
#define GUILD_TAG_CHARS     6
#define GUILD_PLAYER_CHARS  20
#define GUILD_TEXT_CHARS    64
#define GUILD_ANNOUNCE_CHARS 256

// The cape design as the server sends it: seven values in their wire order.
struct GuildCape {
    u32 words[7];
};
static_assert(sizeof(GuildCape) == 28);

struct GuildKey {
    u8 bytes[GUILD_KEY_BYTES];
};

// One guild of the alliance list; kind 3 heads the alliance.
struct GuildAllianceEntry {
    u32         guildIndex;
    u32         value;
    u32         kind;
    GuildKey    key;
    TLink       link;
    THashLink   hashLink;
};

struct GuildDirectoryEntry {
    u32     value1;
    u32     kind;                       // 0 or 1
    u32     value2;
    wchar_t name[GUILD_NAME_CHARS];
    wchar_t tag[GUILD_TAG_CHARS];
    GuildCape cape;
    u32     guildId;                    // the sort key
};

struct GuildEvent {
    u32     value;
    wchar_t text[GUILD_TEXT_CHARS];
    u32     eventIndex;                 // its place in the event array
    TLink   link;
};

struct GuildInvitation {
    wchar_t  guildName[GUILD_NAME_CHARS];
    wchar_t  tag[GUILD_TAG_CHARS];
    wchar_t  inviter[GUILD_NAME_CHARS];
    u32      value2;
    u32      arrivalMs;
    u32      value1;
    u32      invitationIndex;
    u32      kind;                      // 0..2
    GuildKey key;
};

// A member; the windows get the address of keyName, the record's first field.
struct GuildMember {
    wchar_t   keyName[GUILD_PLAYER_CHARS];
    wchar_t   displayName[GUILD_PLAYER_CHARS];
    wchar_t   thirdName[GUILD_PLAYER_CHARS];
    wchar_t   text[GUILD_TEXT_CHARS];
    u32       valueA;
    u32       timeMs;
    u32       valueB;
    u32       rank;                     // 0..5
    u32       online;                   // 0: offline
    u32       memberIndex;
    THashLink hashLink;
};

namespace GuildClient {

// A guild the server has described, in the record array by guild index and
// in the key hash.
struct Guild {
    GuildKey  key;
    THashLink hashLink;
    u32       guildIndex;
    u32       valueA;
    u32       status;                   // a cape from 20 up, the hall from 40 up
    wchar_t   name[GUILD_NAME_CHARS];
    u32       valueB;
    u32       allegiance;
    u32       allegiancePoints;
    u32       valueC;
    wchar_t   tag[GUILD_TAG_CHARS];
    u32       flags;                    // GUILD_FLAG_*
    GuildCape cape;
    u32       valueD;
};

}   // namespace GuildClient

#define GUILD_FLAG_LISTED   0x1u        // on the alliance list
#define GUILD_FLAG_FULL     0x2u        // from the full description
#define GUILD_FLAG_BIT0     0x4u        // bit 0 of the description's flag byte
#define GUILD_FLAG_ACTIVE   0x8u        // bit 1: the active guild

//============================================================================
// Broadcasts to the windows (FrameBroadcast); records live during the call
//============================================================================
#define GUILD_MSG_ALLIANCE_ADDED    0x100000c8u // GuildEntryRecord
#define GUILD_MSG_ALLIANCE_REMOVED  0x100000c9u // GuildValueRecord {guild index}
#define GUILD_MSG_ALLIANCE_CLEARED  0x100000cau // none
#define GUILD_MSG_OWN_GUILD         0x100000cbu // GuildOwnRecord
#define GUILD_MSG_CLEARED           0x100000ccu // none
#define GUILD_MSG_DIRECTORY         0x100000cdu // none
#define GUILD_MSG_INFO              0x100000ceu // none
#define GUILD_MSG_RANK              0x100000cfu // GuildValueRecord {rank}
#define GUILD_MSG_FULL_RECORD       0x100000d0u // GuildRecordRecord
#define GUILD_MSG_RECORD            0x100000d1u // GuildRecordRecord
#define GUILD_MSG_VALUE_C           0x100000d2u // GuildValueRecord
#define GUILD_MSG_EVENT             0x100000d3u // GuildEventRecord
#define GUILD_MSG_ALLEGIANCE        0x100000d4u // GuildPairRecord {allegiance, points}
#define GUILD_MSG_INVITATION        0x100000d5u // GuildInvitationRecord
#define GUILD_MSG_INVITATION_GONE   0x100000d6u // GuildValueRecord {invitation index}
#define GUILD_MSG_STATUS            0x100000d7u // GuildPairRecord {guild, status}
#define GUILD_MSG_MEMBER_ADDED      0x100000d8u // GuildMemberRecord
#define GUILD_MSG_MEMBER_REMOVED    0x100000d9u // GuildValueRecord {member index}
#define GUILD_MSG_MEMBER_UPDATED    0x100000dau // GuildMemberUpdateRecord
#define GUILD_MSG_HALL_MAP          0x100000dbu // GuildValueRecord {map id}
#define GUILD_MSG_ANNOUNCEMENT      0x100000dcu // GuildAnnouncementRecord
#define GUILD_MSG_VALUE_A           0x100000ddu // GuildValueRecord
#define GUILD_MSG_VALUE_B           0x100000deu // GuildValueRecord
#define GUILD_MSG_RESULT            0x100000dfu // GuildPairRecord {request tag, result}
#define GUILD_MSG_308               0x100000e0u // none

struct GuildValueRecord {
    u32 value;
};
struct GuildPairRecord {
    u32 first;
    u32 second;
};
struct GuildEntryRecord {
    const GuildAllianceEntry * entry;
};
struct GuildOwnRecord {
    const wchar_t * name;
    const wchar_t * tag;
    GuildCape       cape;
};
struct GuildRecordRecord {
    u32                         guildIndex;
    const GuildClient::Guild *  guild;
};
struct GuildEventRecord {
    const GuildEvent * event;
};
struct GuildInvitationRecord {
    const GuildInvitation * invitation;
};
struct GuildMemberRecord {
    const wchar_t * keyName;
};
struct GuildMemberUpdateRecord {
    const wchar_t * keyName;
    u32             oldTimeMs;
    u32             oldOnline;
};
struct GuildAnnouncementRecord {
    const wchar_t * text;
    const wchar_t * author;
};

//============================================================================
// Life cycle
//============================================================================
// Registers the create and destroy procedures of the guild client's context
// (the property slot PROP_SLOT_GUILD); run once by the start-up table before main.
void GuildCliRegister ();
// Empties the whole context and tells the windows (the game UI's start, a saved map's join).
void GuildCliReset ();
// The game connection's end: the own guild forgotten, every guild record freed; silent.
void GuildCliResetState ();
// A new game connection: the own guild and rank forgotten until the server names them.
void GuildCliOnConnect ();

//============================================================================
// Reading. A guild index of 0 names the own guild; unknown ones give defaults.
//============================================================================
u32                         GuildCliGetOwnGuildIndex ();
const GuildKey *            GuildCliGetOwnGuildKey ();
u32                         GuildCliGetOwnRank ();
const wchar_t *             GuildCliGetName (u32 guildIndex);
const wchar_t *             GuildCliGetTag (u32 guildIndex);
const GuildCape *           GuildCliGetCape (u32 guildIndex);
u32                         GuildCliGetStatus (u32 guildIndex);
u32                         GuildCliGetInfoNumberA (u32 guildIndex);
u32                         GuildCliGetInfoNumberB (u32 guildIndex);
u32                         GuildCliGetGuildValue3 (u32 guildIndex);
u32                         GuildCliGetInfoTextId (u32 guildIndex);
void                        GuildCliGetAllegiance (u32 guildIndex, u32 * allegiance, u32 * points);
u32                         GuildCliGuildHasFlag1 (u32 guildIndex);
u32                         GuildCliIsFlag2 (u32 guildIndex);
u32                         GuildCliGetActiveGuild ();
const GuildClient::Guild *  GuildCliFindGuildByKey (const GuildKey * key);
u32                         GuildCliGetHallMap ();
const wchar_t *             GuildCliGetPlayerName ();
const wchar_t *             GuildCliGetAnnouncementText ();
const wchar_t *             GuildCliGetAnnouncementAuthor ();
u32                         GuildCliGetStateFlag ();
u32                         GuildCliGetJoinValue ();
const GuildAllianceEntry *  GuildCliEnumList (const GuildAllianceEntry * previous);
u32                         GuildCliGetListedGuild ();
u32                         GuildCliIsOwnGuildListed ();
const GuildKey *            GuildCliGetAllianceKey (u32 guildIndex);
u32                         GuildCliGetEntryWord2 (u32 guildIndex);
void                        GuildCliGetListedAllegiance (u32 * allegiance, u32 * points);
const GuildDirectoryEntry * GuildCliFindById (u32 guildId);
u32                         GuildCliGetTableCount ();
const GuildEvent *          GuildCliGetEvent (u32 eventIndex);
const GuildInvitation *     GuildCliGetInvitation (u32 invitationIndex);
const GuildKey *            GuildCliGetInvitationKey (u32 invitationIndex);
const GuildInvitation *     GuildCliEnumInvitations (u32 * index);
u32                         GuildCliGetInvitationCount (u32 kind);
const wchar_t *             GuildCliGetMember (u32 memberIndex);
const wchar_t *             GuildCliEnumMembers (u32 * index);
u32                         GuildCliCountSeniorMembers ();

//============================================================================
// Requests to the game server. Each carries the caller's tag, which comes
// back with the result (GUILD_MSG_RESULT); a request refused here reports
// its local result the same way and sends nothing.
//============================================================================
void GuildCliInviteByName (const wchar_t * name, u32 tag);              // 179, leader
void GuildCliLeaderCommand180 (const wchar_t * text, u32 tag);          // 180, leader
void GuildCliMemberCommandSet (const wchar_t * memberName, u32 tag);    // 181 mode 1, officer
void GuildCliMemberCommandClear (const wchar_t * memberName, u32 tag);  // 181 mode 0, leader
void GuildCliMemberCommandMode2 (const wchar_t * memberName, u32 tag);  // 181 mode 2, officer
void GuildCliInvitationCommand182 (u32 invitationIndex, u32 tag);
void GuildCliInvitationCommand183 (u32 invitationIndex, u32 tag);
void GuildCliCommand184 (const wchar_t * text, u32 tag);                // officer
void GuildCliCommand185 (u32 value, u32 tag);                           // leader
void GuildCliCommand186 (const wchar_t * text, u32 tag);                // officer
void GuildCliCommand187 (u32 tag);
void GuildCliCommand188 (u32 tag);                                      // not while heading the alliance
void GuildCliCommand189 (const wchar_t * text, u32 tag);                // officer
void GuildCliSetAnnouncement (const wchar_t * text, u32 tag);           // 190, officer
void GuildCliCommand191Mode2 (const wchar_t * text, u32 tag);           // officer
void GuildCliCommand191Mode0 (const wchar_t * text, u32 tag);           // officer
