// TradeCliInt: the trade client's context and the operations of its received messages, shared by the files of the trade client.
#pragma once

#include "Game/Trade/TradeCli.h"

#include "Base/Rtl/Array.h"

// Offers grow by this many entries at a time.
#define TRADE_OFFER_CHUNK           32u
// The server appends to the partner's offer and only ever empties it whole:
// past this many entries a further one is refused, so that a server that
// never stops cannot make the client hold without end.
#define TRADE_PARTNER_ENTRIES_MAX   1024u

struct TradeOffer {
    u32                     gold;
    TArray<TradeOfferEntry> entries{ TRADE_OFFER_CHUNK };
};

// One per property context, in slot PROP_SLOT_TRADE; zero-filled when made.
struct TradeCliContext {
    u32         flags;          // TRADE_FLAG_*
    u32         pending;        // TRADE_PENDING_*
    u32         pendingA;       // item, or gold
    u32         pendingB;       // quantity
    TradeOffer  own;
    TradeOffer  partner;
    wchar_t *   partnerName;    // owned; null when none
};

// The current property context's trade client, or null.
TradeCliContext * TradeCliGetContext ();

// Broadcasts to the windows (and to the test seam); the record lives during the call.
void TradeCliBroadcast (u32 msgId, const void * record);
void TradeCliBroadcastItem (u32 msgId, u32 item);
// True when a record can go out: the test seam or a game connection.
bool TradeCliCanSend ();
// Sends a record {u32 message id, fields} of `bytes` bytes on the game connection.
void TradeCliSend (unsigned bytes, const void * record);
template <class T>
inline void TradeCliSendRecord (const T & msg) {
    TradeCliSend(sizeof(msg), &msg);
}

void TradeCliOfferClear (TradeOffer * offer);

//============================================================================
// Received messages: the operations their handlers call with checked fields
//============================================================================
void TradeCliOnOpened (TradeCliContext * context, u32 player, bool answer);    // 0, 5
void TradeCliOnAnswer (TradeCliContext * context, u32 status);                 // 1
void TradeCliOnPartnerGold (TradeCliContext * context, u32 gold);              // 3
void TradeCliOnPartnerItem (TradeCliContext * context, u32 item, u32 quantity); // 4
void TradeCliOnPartnerCleared (TradeCliContext * context, bool withdrawSubmit); // 7, 8
void TradeCliOnEnded (TradeCliContext * context, u32 msgId);                   // 9, status 2
