// TradeCli: the trade client: one player-to-player trade session kept in its property slot, the player's trade requests and what the trade window reads.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Records the windows read
//============================================================================
// Session flags.
#define TRADE_FLAG_OPEN         0x1u    // a session is open
#define TRADE_FLAG_GOLD         0x2u    // the own gold offer is sent and not withdrawn
#define TRADE_FLAG_SUBMITTED    0x4u    // the own offer is submitted

// The request waiting for the server's answer.
#define TRADE_PENDING_NONE      0u
#define TRADE_PENDING_CANCEL    1u
#define TRADE_PENDING_SUBMIT    2u
#define TRADE_PENDING_ADD       3u
#define TRADE_PENDING_COMMAND4  4u
#define TRADE_PENDING_REMOVE    5u
#define TRADE_PENDING_COMMAND6  6u
#define TRADE_PENDING_GOLD      7u

// The answers of the server to the pending request.
#define TRADE_STATUS_GRANTED    0u
#define TRADE_STATUS_REFUSED    1u
#define TRADE_STATUS_OVER       2u
#define TRADE_STATUS_KEPT       3u    // the request stays pending
// The only status the offer count message carries.
#define TRADE_STATUS_OFFER_COUNT 0u

// Quantities travel as 8 bits.
#define TRADE_QUANTITY_MAX      0xFFu

// One item of an offer.
struct TradeOfferEntry {
    u32 item;       // ItemId
    u32 quantity;
};
static_assert(sizeof(TradeOfferEntry) == 8);

//============================================================================
// UI broadcasts (the record lives only during the call)
//============================================================================
#define TRADE_MSG_ITEM_ADDED        0x10000104u // TradeItemRecord: an own item joined the offer
#define TRADE_MSG_ITEM_REMOVED      0x10000105u // TradeItemRecord: an own item left the offer
#define TRADE_MSG_SESSION_OVER      0x10000162u // none: the server ended the session in its answer
#define TRADE_MSG_PARTNER_GOLD      0x10000163u // none: the partner's gold changed
#define TRADE_MSG_SESSION_ENDED     0x10000164u // none: the session ended
#define TRADE_MSG_SESSION_OPENED    0x10000165u // TradeSessionRecord
#define TRADE_MSG_166               0x10000166u // none
#define TRADE_MSG_PARTNER_CLEARED   0x10000167u // none: the partner's offer was emptied
#define TRADE_MSG_KEPT              0x10000168u // none: the pending request stays pending
#define TRADE_MSG_OFFER_COUNT       0x10000169u // TradeValueRecord
#define TRADE_MSG_REFUSED           0x1000016Au // none: the pending request was refused
#define TRADE_MSG_GRANTED           0x1000016Bu // none: the pending request was granted

struct TradeItemRecord {
    u32 item;
};
static_assert(sizeof(TradeItemRecord) == 4);

struct TradeSessionRecord {
    u32 answered;   // 1 when the client answered the opening (message 0), 0 for message 5
    u32 player;
};
static_assert(sizeof(TradeSessionRecord) == 8);

struct TradeValueRecord {
    u32 value;
};
static_assert(sizeof(TradeValueRecord) == 4);

//============================================================================
// Life cycle
//============================================================================
// Registers the create and destroy procedures of the trade client's context
// (the property slot PROP_SLOT_TRADE); run once by the start-up table before main.
void TradeCliRegister ();
// Back to closed: both offers cleared, flags, pending and its first value
// zero; the second value and the partner's name stay. No broadcast.
void TradeCliReset ();

//============================================================================
// Requests (the player's actions)
//
// Each returns 1 when the message was sent and 0 when it was refused here
// (a request is pending, the flags forbid it, or there is no game
// connection); a refused request changes nothing and sends nothing.
//============================================================================
// 1 without sending when no session is open.
u32 TradeCliCancel ();
u32 TradeCliSubmitOffer ();
// Refused for a quantity above TRADE_QUANTITY_MAX.
u32 TradeCliAddItem (u32 item, u32 quantity);
// Refused when the own offer holds no entry with the item.
u32 TradeCliRemoveItem (u32 item);
// Refused while the gold offer stands.
u32 TradeCliOfferGold (u32 gold);
// Refused unless the own offer is submitted.
u32 TradeCliSendCommand4 ();
// Refused unless the gold offer stands.
u32 TradeCliSendCommand6 ();

//============================================================================
// Queries
//============================================================================
// 1 while a request waits for its answer.
u32  TradeCliIsRequestPending ();
// The own offer (A) and the partner's (B); the entries stay the trade client's
// and live until the offer next changes.
void TradeCliGetOfferA (u32 * outGold, u32 * outCount, const TradeOfferEntry ** outEntries);
void TradeCliGetOfferB (u32 * outGold, u32 * outCount, const TradeOfferEntry ** outEntries);
// Keeps a copy of the partner's name (null forgets it).
void TradeCliSetPartnerName (const wchar_t * name);
// 1 when a partner's name is kept and equals the name exactly.
u32  TradeCliIsPartner (const wchar_t * name);
