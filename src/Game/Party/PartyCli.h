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
// Party reasons
//============================================================================
// Code 81 lets a command go out; the server's answers carry codes 0..80.
#define PARTY_REASON_OK    81
#define PARTY_REASON_CODES 81
// The coded text of a reason (in the thread's temporary text buffer); a code
// without a text of its own gives text 2599, a code beyond the table null.
const wchar_t * PartyReasonText (u32 code);
