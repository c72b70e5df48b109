// PartyCliInt: the party client's context and party records, shared by the files of the party client.
#pragma once

#include "Game/Party/PartyCli.h"

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"

//============================================================================
// Caps on what the server's messages may make the client hold
//============================================================================
// Party, player, agent and listing ids arrive as 16-bit fields, so every
// table indexed by them stays below this.
#define PARTY_ID_LIMIT      0x10000u
// Entries of each of a party's member lists: the server appends members
// and heroes without checking for duplicates, so a party is capped here.
#define PARTY_LIST_MAX      64
// Slots of the battle list: an entry is stored only while it is shorter.
#define PARTY_BATTLE_SLOTS  20
// The choice lists of message 471.
#define PARTY_CHOICE_MAX    16

namespace PartyClient {

struct Party {
    u32                     partyId;
    TArray<PartyMember>     members{ 21 };      // in arrival order
    TArray<PartyHenchman>   henchmen{ 4 };
    TArray<PartyHero>       heroes{ 10 };
    TArray<PartyAgentId>    minions{ 64 };
    // The slot list and its two indexes by id, rebuilt from the four lists
    // above when asked for after a change.
    TArray<PartyMemberSlot> slots{ 21 };
    struct IndexEntry {
        u32 id;
        u32 slot;
    };
    TArray<IndexEntry>      agentIndex{ 32 };   // sorted by agent id
    TArray<IndexEntry>      playerIndex{ 32 };  // sorted by player id
    u32                     extraCount;
    u32                     changed;
    TLink                   link;               // in at most one invitation list
};

}   // namespace PartyClient

// The party search's share of the context.
struct PartySearchState {
    u32                     ownListingId;       // 0: not listed
    TBitArray               outgoing;           // bit n: the own listing asked listing n
    TBitArray               incoming;           // bit n: listing n asked the own listing
    TArray<PartyListing *>  listings{ 64 };     // by listing id, null slots empty
};

// One per property context, in slot PROP_SLOT_PARTY; zero-filled when made.
struct PartyCliContext {
    u32                                     m_choiceListsReceived;
    TArray<PartyBattleEntry *>              m_battles{ 64 };    // by battle id, null slots empty
    u32                                     m_partyFlags;
    u32                                     m_partyWord;
    LIST_DECL(PartyClient::Party, link)     m_incomingInvites;
    u32                                     m_incomingInviteCount;
    LIST_DECL(PartyClient::Party, link)     m_outgoingInvites;
    u32                                     m_outgoingInviteCount;
    u32                                     m_membershipLockRefCount;
    TArray<PartyClient::Party *>            m_parties{ 64 };    // by party id, null slots empty
    PartyClient::Party *                    m_partyBuilding;
    PartyClient::Party *                    m_partyClient;
    u32                                     m_partyState;
    Pool                                    m_partyPool;
    TArray<u32>                             m_recentMembers{ 64 };
    PartyChoiceLists                        m_choices;
    PartySearchState                        m_search;
};

// The current property context's party client, or null.
PartyCliContext * PartyCliGetContext ();
// The same for an operation of a received message: null, with an Error
// naming the operation, when the context has no party client.
PartyCliContext * PartyCliContextFor (const char * op);

// A party index names the own party (0) or a party id of the table; null
// for an unknown id or one beyond the table.
PartyClient::Party * PartyCliFindParty (PartyCliContext * context, u32 partyIndex);
// A fresh record from the context's pool, in no table and no list.
PartyClient::Party * PartyCliPartyNew (PartyCliContext * context, u32 partyId);
// Takes the record out of its invitation list (with the list's count) and
// returns it to the pool; the caller empties the table slot or pointer that held it.
void PartyCliPartyDelete (PartyCliContext * context, PartyClient::Party * party);

// Every listing deleted and the listing table emptied; the own listing id
// and the request bits stay (the game reset). `whole` frees the bit sets and
// the table's storage too (the context's end).
void PartyCliSearchClear (PartySearchState * search, bool whole);

// Broadcasts to the windows (and to the test seam); the record lives during the call.
void PartyCliBroadcast (u32 msgId, const void * record);
// Sends a record {u32 message id, fields} of `bytes` bytes on the game
// connection; nothing while there is none.
void PartyCliSend (unsigned bytes, const void * record);

//============================================================================
// Commands and search
//============================================================================
struct PartyCliRecvMsg478;
// The party search's messages; each refuses, with an Error, a listing id the
// table cannot hold or a listing the message needs and the client lacks.
void PartyCliSearchOnRequest (u32 listingA, u32 listingB);                  // 476
void PartyCliSearchOnRequestEnded (u32 listingA, u32 listingB);             // 477
void PartyCliSearchOnListing (const PartyCliRecvMsg478 & msg);              // 478
void PartyCliSearchOnOwnListing (u32 listingId);                            // 479
void PartyCliSearchOnListingRemoved (u32 listingId);                        // 480
void PartyCliSearchOnValuesCD (u32 listingId, u32 valueC, u32 valueD);      // 481
void PartyCliSearchOnValuesAB (u32 listingId, u32 valueA, u32 valueB);      // 482

// Sends a message record of PartyCliMsg.h whole.
template <class T>
inline void PartyCliSendRecord (const T & msg) {
    PartyCliSend(sizeof(msg), &msg);
}
