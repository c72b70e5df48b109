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

// The chat channel of system notices and refusals.
#define PARTY_CHAT_CHANNEL 10
// Battle types the battle guide shows only beside a known tournament: the
// first while the party has no entry in it, the other two while it has one.
#define PARTY_BATTLE_TYPE_UNENTERED 6
#define PARTY_BATTLE_TYPE_ENTERED_1 7
#define PARTY_BATTLE_TYPE_ENTERED_2 8

// A reason told as the refusals of the chat form are: its text posted on the
// chat (when it has one) and broadcast with the code (empty when none).
void PartyCliReasonTell (u32 msgId, u32 reason);
// The answer to a battle, mission or travel choice (an empty text for none).
void PartyCliSelectAnswer (u32 reason, u32 subIndex, const wchar_t * text);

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

//============================================================================
// Received messages
//
// The operations of the server's party messages, called by their handlers
// with the record's fields. What the server names but the client does not
// hold is logged at Error and the message dropped.
//============================================================================
// The slot list and its two indexes, rebuilt when a member list changed.
void PartyCliRefreshSlots (PartyClient::Party * party);
// 0 for the own party, else its id: how broadcasts name a party.
u32  PartyCliReportedId (const PartyCliContext * context, const PartyClient::Party * party);
// The battle guide's filter of the battle list.
bool PartyCliBattlePasses (const PartyBattleEntry * entry);
// The party a member, henchman or hero message changes: the record under
// construction when its id matches (*building set: the change is silent),
// else the party by index.
PartyClient::Party * PartyCliFindForAdd (PartyCliContext * context, u32 partyId, bool * building);

void PartyCliOwnPartySet (PartyCliContext * context, u32 partyId, u32 leader);                // 434
void PartyCliBattleStore (PartyCliContext * context, u32 battleId, u32 type, const wchar_t * name, unsigned nameChars,
                          u32 value1, u32 value2, u32 tournament, bool broadcast);           // 435, 437
void PartyCliBattlesClear (PartyCliContext * context);                                      // 436
void PartyCliBattlesChanged (PartyCliContext * context);                                    // 438
void PartyCliBattleDelete (PartyCliContext * context, u32 battleId);                        // 439
void PartyCliModeRefused (PartyCliContext * context, u32 reason);                           // 440
void PartyCliModeEntered (PartyCliContext * context);                                       // 441
void PartyCliModeLeft (PartyCliContext * context);                                          // 442
void PartyCliNoticeSet (PartyCliContext * context, u32 value, u32 flag, const wchar_t * text, unsigned textChars); // 443
void PartyCliRequestRefused (PartyCliContext * context, u32 reason);                        // 444
void PartyCliPartyWordSet (PartyCliContext * context, u32 word);                            // 445
void PartyCliOptionSet (PartyCliContext * context, u32 value);                              // 446
void PartyCliHenchmanAdd (PartyCliContext * context, u32 partyId, PartyAgentId agentId, const wchar_t * name,
                          unsigned nameChars, u32 value1, u32 value2);                      // 447
void PartyCliHenchmanRemove (PartyCliContext * context, u32 partyId, PartyAgentId agentId); // 448
void PartyCliHenchmenClear (PartyCliContext * context, u32 partyId);                        // 449
void PartyCliHeroAdd (PartyCliContext * context, u32 partyId, PartyPlayerId owner, PartyAgentId heroAgentId,
                      u32 heroId, u32 value);                                               // 450
void PartyCliHeroRemove (PartyCliContext * context, u32 partyId, PartyPlayerId owner, PartyAgentId heroAgentId); // 451
// 452, 453: a party joins the outgoing or incoming invitations.
void PartyCliInviteAdd (PartyCliContext * context, u32 partyId, bool outgoing);
// 454-457: it leaves them, reported with the reason 0..3.
void PartyCliInviteRemove (PartyCliContext * context, u32 partyId, bool outgoing, u32 reason);
void PartyCliLeaderSet (PartyCliContext * context, u32 leader);                             // 458
void PartyCliMemberAdd (PartyCliContext * context, u32 partyId, PartyPlayerId playerId, u32 flags); // 459
// 460-463, 465: one member flag written, broadcast as msgId.
void PartyCliMemberFlagSet (PartyCliContext * context, u32 msgId, u32 partyId, PartyPlayerId playerId, u32 flag,
                            bool on);
void PartyCliMemberRemove (PartyCliContext * context, u32 partyId, PartyPlayerId playerId);  // 464
void PartyCliBuildBegin (PartyCliContext * context, u32 partyId);                           // 466
void PartyCliBuildEnd (PartyCliContext * context, u32 partyId);                             // 467
void PartyCliMarkedSet (PartyCliContext * context);                                         // 469
void PartyCliCancelRefused (PartyCliContext * context, u32 reason);                         // 470
void PartyCliChoicesSet (PartyCliContext * context, u32 idCount, const u16 * ids, u32 entryCount,
                         const PartyChoiceEntry * entries);                                 // 471
void PartyCliStartReadySet (PartyCliContext * context);                                     // 472
void PartyCliStateSet (PartyCliContext * context, u32 state, u32 flag, const wchar_t * text, unsigned textChars); // 473
void PartyCliExtraCountSet (PartyCliContext * context, u32 partyId, u32 value);             // 475
void PartyCliSelectRefused (PartyCliContext * context, u32 reason);                         // 483
void PartyCliSelectRefusedText (PartyCliContext * context, const wchar_t * text, unsigned textChars); // 484
void PartyCliSelectRefusedIndex (PartyCliContext * context, u32 index);                     // 485
void PartyCliSelectNotice (PartyCliContext * context, u32 index);                           // 486
