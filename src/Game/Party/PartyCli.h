// PartyCli: the party client: the player's own party and every party the server describes, their members, heroes, henchmen and minions, invitations, the battle list, the party's flags and state, and the party search.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

typedef u32 PartyPlayerId;
typedef u32 PartyAgentId;

//============================================================================
// The context
//============================================================================
// Registers the create and destroy procedures of the party client's context
// (the property slot PROP_SLOT_PARTY); run once by the start-up table before main.
void PartyCliRegister ();
// The game reset, from the mission client's component reset: every party,
// invitation, battle entry, listing and choice list goes; the party word,
// the own listing id and the listings' request bits stay. No broadcast.
void PartyCliContextReset ();

//============================================================================
// Records the windows read (addresses stay valid until that list changes)
//============================================================================
#define PARTY_NAME_CHARS         20
#define PARTY_BATTLE_NAME_CHARS  32
#define PARTY_LISTING_TEXT_CHARS 32

// Member flags.
enum {
    PARTY_MEMBER_FLAG_1     = 0x1,
    PARTY_MEMBER_FLAG_READY = 0x2,      // the member's ready mark
    PARTY_MEMBER_FLAG_4     = 0x4,
};
struct PartyMember {
    PartyPlayerId playerId;
    u32           value;                // an agent reported for the member (own party only); 0 none
    u32           flags;
};
struct PartyHenchman {
    PartyAgentId agentId;
    wchar_t      name[PARTY_NAME_CHARS];
    u32          value1;
    u32          value2;
};
struct PartyHero {
    PartyAgentId  heroAgentId;
    PartyPlayerId ownerPlayerId;
    u32           heroId;
    u32           value;
};
enum {
    PARTY_SLOT_PLAYER = 0,
    PARTY_SLOT_AGENT  = 1,              // a hero, henchman or minion
};
struct PartyMemberSlot {
    u32 slot;                           // its own position in the slot list
    u32 kind;
    u32 id;                             // player id or agent id, by kind
};
struct PartyBattleEntry {
    u32     battleId;
    u32     type;
    wchar_t name[PARTY_BATTLE_NAME_CHARS];
    u32     value1;
    u32     value2;
    u32     tournament;                 // 0 none
};
// The two lists of message 471; the broadcast hands the windows this record.
struct PartyChoiceEntry {
    u32 a, b, c;
};
struct PartyChoiceLists {
    TArray<u32>              m_choiceIds{ 64 };
    TArray<PartyChoiceEntry> m_choiceEntries{ 21 };
};
struct PartyListing {
    u32     listingId;
    u32     valueA;
    u32     valueB;
    u32     region;
    u32     language;
    u32     valueC;
    u32     valueD;
    wchar_t text[PARTY_LISTING_TEXT_CHARS];
    wchar_t leaderName[PARTY_NAME_CHARS];
    u32     profession1;
    u32     profession2;
    u32     level;
    u32     valueE;
};

//============================================================================
// The party flag word
//============================================================================
enum {
    PARTY_FLAG_MODE_PENDING   = 0x1,
    PARTY_FLAG_CANCEL_PENDING = 0x2,
    PARTY_FLAG_SELECT_PENDING = 0x4,
    PARTY_FLAG_NOTICE         = 0x8,
    PARTY_FLAG_OPTION         = 0x10,
    PARTY_FLAG_START_READY    = 0x20,
    PARTY_FLAG_MODE           = 0x40,
    PARTY_FLAG_LEADER         = 0x80,
    PARTY_FLAG_MARKED         = 0x100,
    PARTY_FLAGS_PENDING       = PARTY_FLAG_MODE_PENDING | PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_SELECT_PENDING,
};

//============================================================================
// Reading the party client; without a context every answer is 0
//============================================================================
u32  PartyCliGetOwnPartyId ();
bool PartyCliIsLeader ();
bool PartyCliGetFlag4 ();
bool PartyCliGetFlag6 ();
bool PartyCliGetFlag8 ();
bool PartyCliIsMembershipLocked ();
bool PartyCliHasPartyState ();
bool PartyCliCheckStateWord ();

//============================================================================
// Parties, members and battles as the windows read them
//
// A party index names the player's own party (0) or another party by its
// id; an unknown party, position or id gives 0 or null. Without a context
// every answer is 0 or null.
//============================================================================
u32                     PartyCliCountMembers (u32 partyIndex);
const PartyMember *     PartyCliGetMemberEntry (u32 partyIndex, u32 position);
u32                     PartyCliCountHenchmen (u32 partyIndex);
const PartyHenchman *   PartyCliGetHenchmanEntry (u32 partyIndex, u32 position);
u32                     PartyCliGetHeroCount (u32 partyIndex);
const PartyHero *       PartyCliGetHeroEntry (u32 partyIndex, u32 position);
u32                     PartyCliGetMinionCount (u32 partyIndex);
const PartyAgentId *    PartyCliGetMinion (u32 partyIndex, u32 position);
u32                     PartyCliGetExtraMemberCount (u32 partyIndex);
// Each sets *position (or *owner) to 0 first; true when found.
bool                    PartyCliFindPlayer (u32 partyIndex, PartyPlayerId playerId, u32 * position);
bool                    PartyCliFindHenchman (u32 partyIndex, PartyAgentId agentId, u32 * position);
bool                    PartyCliFindHero (u32 partyIndex, PartyAgentId heroAgentId, PartyPlayerId * owner);
// The member's ready mark; an absent party reads as ready. The player must
// be a member (asserted: the windows ask only about the members they show).
bool                    PartyCliPlayerGetFlag2 (u32 partyIndex, PartyPlayerId playerId);
// True when the player is a member of a party the own party has invited.
bool                    PartyCliIsInvitedPlayer (PartyPlayerId playerId);
// Append the ids of the parties that invited the own party (First) and of
// those it invited (Second), in the order they arrived.
void                    PartyCliListFirstIds (TArray<u32> * ids);
void                    PartyCliListSecondIds (TArray<u32> * ids);
// The HUD's numbered slots: each member followed by the heroes that member
// owns, then the henchmen, then the minions.
const PartyMemberSlot * PartyCliGetMemberSlot (u32 partyIndex, u32 slot);
const PartyMemberSlot * PartyCliGetMemberSlotByAgent (u32 partyIndex, PartyAgentId agentId);
const PartyMemberSlot * PartyCliGetMemberSlotByPlayer (u32 partyIndex, PartyPlayerId playerId);
// The own party's member whose reported agent came n-th from the newest (0 newest).
const PartyMember *     PartyCliGetRecentEntry (u32 n);
const PartyBattleEntry * PartyCliGetBattleEntry (u32 battleId);
// The next battle at or after *index that the battle guide offers; *index
// is left just past it. Null at the end, with *index the list's slot count.
const PartyBattleEntry * PartyCliEnumBattleEntries (u32 * index);

//============================================================================
// What the character client tells the party client
//============================================================================
// The agent reported for a member of the own party (0: none).
void PartyCliSetMemberValue (PartyPlayerId playerId, u32 value);
// An agent joined or left a party's team agents; an unknown party id gets
// a record of its own for later messages to fill.
void PartyCliAddMinion (u32 partyIndex, PartyAgentId agentId);
void PartyCliRemoveMinion (u32 partyIndex, PartyAgentId agentId);

//============================================================================
// Broadcasts of the party client's records (FrameBroadcast; the record and
// the entries it points at live during the call). A party in a record is
// 0 for the own party, else its id.
//============================================================================
#define PARTY_MSG_OWN_PARTY            0x10000114u  // PartyOwnPartyRecord
#define PARTY_MSG_MEMBER_VALUE         0x10000115u  // PartyMemberValueRecord
#define PARTY_MSG_BATTLES              0x10000116u  // none
#define PARTY_MSG_MODE_REFUSED         0x10000117u  // PartyReasonRecord
#define PARTY_MSG_MODE                 0x10000118u  // PartyWordRecord {1 entered, 0 left}
#define PARTY_MSG_REFUSED              0x10000119u  // PartyReasonRecord
#define PARTY_MSG_OPTION               0x1000011au  // PartyWordRecord
#define PARTY_MSG_HENCHMAN_ADDED       0x1000011bu  // PartyHenchmanRecord
#define PARTY_MSG_HENCHMAN_REMOVED     0x1000011cu  // PartyAgentRecord
#define PARTY_MSG_HENCHMEN_CLEARED     0x1000011du  // PartyWordRecord {party}
#define PARTY_MSG_HERO_ADDED           0x1000011eu  // PartyHeroRecord
#define PARTY_MSG_HERO_REMOVED         0x1000011fu  // PartyHeroRemovedRecord
#define PARTY_MSG_INVITED_BY           0x10000120u  // PartyWordRecord {party}
#define PARTY_MSG_INVITED              0x10000121u  // PartyWordRecord {party}
#define PARTY_MSG_LEADER               0x10000122u  // none
#define PARTY_MSG_MEMBER_ADDED         0x10000123u  // PartyMemberRecord
#define PARTY_MSG_MEMBER_FLAG1_SET     0x10000124u  // PartyMemberRecord
#define PARTY_MSG_MEMBER_FLAG4_CLEARED 0x10000125u  // PartyMemberRecord
#define PARTY_MSG_MEMBER_FLAG1_CLEARED 0x10000126u  // PartyMemberRecord
#define PARTY_MSG_MEMBER_FLAG4_SET     0x10000127u  // PartyMemberRecord
#define PARTY_MSG_MEMBER_REMOVED       0x10000128u  // PartyPlayerRecord
#define PARTY_MSG_MEMBER_READY         0x10000129u  // PartyMemberRecord
#define PARTY_MSG_LOCKED               0x1000012au  // PartyWordRecord {1 locked, 0 free}
#define PARTY_MSG_MARKED               0x1000012bu  // none
#define PARTY_MSG_CANCEL_REFUSED       0x1000012cu  // PartyReasonRecord
#define PARTY_MSG_NOTICE               0x1000012du  // PartyNoticeRecord
#define PARTY_MSG_CHOICES              0x1000012eu  // PartyChoiceListsRecord
#define PARTY_MSG_START_READY          0x1000012fu  // none
#define PARTY_MSG_STATE                0x10000130u  // PartyWordRecord {1 left idle, 0 idle again}
#define PARTY_MSG_INVITE_ENDED         0x10000131u  // PartyInviteEndedRecord
#define PARTY_MSG_EXTRA_COUNT          0x10000132u  // PartyValueRecord
#define PARTY_MSG_SELECT_ANSWER        0x1000013au  // PartySelectRecord
#define PARTY_MSG_MINION_ADDED         0x1000013bu  // PartyMinionRecord
#define PARTY_MSG_MINION_REMOVED       0x1000013cu  // PartyAgentRecord
#define PARTY_MSG_SELECT_NOTICE        0x1000013eu  // PartyIndexTextRecord

struct PartyWordRecord {
    u32 word;
};
struct PartyOwnPartyRecord {
    u32 partyId;                        // as the server named it
    u32 leader;
};
struct PartyMemberValueRecord {
    PartyPlayerId playerId;             // with value: the member now current
    u32           value;
    PartyPlayerId clearedPlayerId;      // the member whose agent went, or 0
};
// The text is empty for a reason that has none.
struct PartyReasonRecord {
    u32             reason;
    const wchar_t * text;
};
struct PartyHenchmanRecord {
    u32                   party;
    const PartyHenchman * entry;
};
struct PartyHeroRecord {
    u32               party;
    const PartyHero * entry;
};
struct PartyMemberRecord {
    u32                 party;
    const PartyMember * entry;
};
struct PartyMinionRecord {
    u32                  party;
    const PartyAgentId * entry;
};
struct PartyAgentRecord {
    u32          party;
    PartyAgentId agentId;
};
struct PartyPlayerRecord {
    u32           party;
    PartyPlayerId playerId;
};
struct PartyValueRecord {
    u32 party;
    u32 value;
};
struct PartyHeroRemovedRecord {
    u32           party;
    PartyAgentId  heroAgentId;
    PartyPlayerId ownerPlayerId;
    u32           heroId;
};
// A party left an invitation list: reasons 0 and 2 from the parties that
// invited the own party, 1 and 3 from those it invited.
struct PartyInviteEndedRecord {
    u32 party;
    u32 reason;
};
struct PartyNoticeRecord {
    const wchar_t * text;
    u32             flag;
    u32             value;
};
// The answer to a battle, mission or travel choice: a reason code (81 with
// a text of the server's) and a canned text's index (8 when none).
#define PARTY_SELECT_NO_INDEX 8
struct PartySelectRecord {
    u32             reason;
    u32             subIndex;
    const wchar_t * text;
};
struct PartyChoiceListsRecord {
    const PartyChoiceLists * lists;
};
struct PartyIndexTextRecord {
    u32             index;
    const wchar_t * text;
};

//============================================================================
// Party reasons
//============================================================================
// Code 81 lets a command go out; the server's answers carry codes 0..80.
#define PARTY_REASON_OK    81
#define PARTY_REASON_CODES 81
// The coded text of a reason (in the thread's temporary text buffer); a code
// without a text of its own gives text 2599, a code beyond the table null.
const wchar_t * PartyReasonText (u32 code);

//============================================================================
// Commands and search
//============================================================================
// A command checks what the client knows, sends one message and leaves the
// state to the server's answer. Those that need the player's own party
// assert it: the windows offer them only to a player in a party.

// A refused command is told with PARTY_MSG_REFUSED (posted on the chat too)
// or, for battle, mission and travel choices, PARTY_MSG_SELECT_ANSWER.

// The party's mode: entered by 152, left by 153 (leader only, one request at a time).
void PartyCliSendCommand152 ();
void PartyCliSendCommand153 ();
// Asks for the mission choices; when they are here already they are broadcast at once.
void PartyCliRequestMissionChoices ();
void PartyCliSendCommand155 (u32 value);
// Answers to an invitation of the party (156 and 158) and the withdrawal of one
// the player's party made; the party must be in the matching invitation list.
void PartyCliInvitationCommand156 (u32 partyId);
void PartyCliWithdrawInvitation (u32 partyId);
void PartyCliInvitationCommand158 (u32 partyId);
void PartyCliAddHenchman (PartyAgentId agentId);
void PartyCliRemoveHenchman (PartyAgentId agentId);
void PartyCliInvitePlayer (PartyPlayerId playerId);
void PartyCliInviteByName (const wchar_t * name);
void PartyCliKickPlayer (PartyPlayerId playerId);
// Leaving is offered only to a party of more than one.
void PartyCliLeave ();
void PartyCliSendCommand163 ();
// The battle guide's choice (the text is cut to 63 characters), the battle of
// a tournament, and the travel target (map MISSIONS: none).
#define PARTY_BATTLE_TEXT_CHARS  64
void PartyCliBattleGuideSend (u32 battleId, const wchar_t * text);
void PartyCliSetMission (u32 tournament);
void PartyCliSetTravelTarget (u32 mapId, u32 value, u32 flag);
void PartyCliClearTravelTarget (u32 flag);
// Starts the party's game; only a leader whose start is ready and who waits on nothing.
void PartyCliSendCommand167 ();
void PartyCliSetReadyFlag (u32 ready);
#define PARTY_MAP_KEY_BYTES      16
void PartyCliTravelToMapKey (const u8 mapKey[PARTY_MAP_KEY_BYTES], u32 value);
void PartyCliTravelToMap (u32 mapId, u32 value1, u32 value2, u32 value3, u32 value4);
void PartyCliTravelCommand178 (u32 value);

// Broadcasts of the party search.
#define PARTY_MSG_LISTING_ADDED    0x10000133u  // PartyListingRecord
#define PARTY_MSG_OWN_LISTING      0x10000134u  // PartyListingIdRecord
#define PARTY_MSG_LISTING_REMOVED  0x10000135u  // PartyListingIdRecord
#define PARTY_MSG_LISTING_CHANGED  0x10000136u  // PartyListingRecord, with its change mask
#define PARTY_MSG_REQUEST_IN       0x10000137u  // PartyListingIdRecord: that listing asked the own one
#define PARTY_MSG_REQUEST_ENDED    0x10000138u  // PartyListingIdRecord
#define PARTY_MSG_REQUEST_OUT      0x10000139u  // PartyListingIdRecord: the own listing asked that one
// Change masks of PARTY_MSG_LISTING_CHANGED.
enum {
    PARTY_LISTING_REWRITTEN = 0,
    PARTY_LISTING_CHANGED_CD = 1,
    PARTY_LISTING_CHANGED_B = 2,
    PARTY_LISTING_CHANGED_A = 4,
};
struct PartyListingRecord {
    const PartyListing * listing;
    u32                  mask;          // PARTY_MSG_LISTING_CHANGED only
};
struct PartyListingIdRecord {
    u32 listingId;
};

// The listing id is sent as 0 unless that listing is known; leader only.
void PartyCliSearchPost (u32 value, const wchar_t * text, u32 listingId);
void PartyCliSearchWithdraw ();
// Requests to a known listing.
void PartyCliSearchCommand172 (u32 listingId);
void PartyCliSearchCommand173 (u32 listingId);
// Only while the player's party is listed.
void PartyCliSearchCommand174 (u32 value);

u32                  PartyCliSearchGetOwnListingId ();     // 0: not listed
const PartyListing * PartyCliSearchGetListing (u32 listingId);
// The next listing at or after *index; *index is left just past it. Null at
// the end, with *index at the table's size.
const PartyListing * PartyCliSearchEnum (u32 * index);
// That listing asked the own listing (A), or the own listing asked it (B).
bool PartyCliSearchHasFlagA (u32 listingId);
bool PartyCliSearchHasFlagB (u32 listingId);
