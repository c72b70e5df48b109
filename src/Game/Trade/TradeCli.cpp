// TradeCli: the trade client's context in its property slot: its life cycle, the two offers, the session as the server's messages move it, and what the windows read.
#include "Game/Trade/TradeCliInt.h"
#include "Game/Trade/TradeCliForTest.h"
#include "Game/Trade/TradeCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/Msg/Msg.h"

#include <new>

//============================================================================
// Broadcasts and sends, with their test seams
//============================================================================
static TradeCliBroadcastProc s_broadcastForTest;
static TradeCliSendProc      s_sendForTest;

void TradeCliSetBroadcastForTest (TradeCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void TradeCliSetSendForTest (TradeCliSendProc proc) {
    s_sendForTest = proc;
}

void TradeCliBroadcast (u32 msgId, const void * record) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, record);
    FrameBroadcast(msgId, (void *)record, nullptr);
}

void TradeCliBroadcastItem (u32 msgId, u32 item) {
    const TradeItemRecord record = { item };
    TradeCliBroadcast(msgId, &record);
}

bool TradeCliCanSend () {
    return s_sendForTest || GcGetGameConn();
}

void TradeCliSend (unsigned bytes, const void * record) {
    if (s_sendForTest) {
        s_sendForTest(bytes, record);
        return;
    }
    if (MsgConn * conn = GcGetGameConn())
        MsgConnSend(conn, bytes, record);
    else
        LogPrint(LOG_ERROR, "TradeCliSend: no game connection, message %u is not sent", GetFirstDword(record));
}

//============================================================================
// Offers
//============================================================================
void TradeCliOfferClear (TradeOffer * offer) {
    offer->gold = 0;
    offer->entries.Free();
}

static void OfferAdd (TradeOffer * offer, u32 item, u32 quantity) {
    const TradeOfferEntry entry = { item, quantity };
    offer->entries.Add(entry);
}

static void OfferGet (const TradeOffer & offer, u32 * outGold, u32 * outCount, const TradeOfferEntry ** outEntries) {
    ASSERT(outGold && outCount && outEntries);
    *outGold    = offer.gold;
    *outCount   = offer.entries.Count();
    *outEntries = offer.entries.Data();
}

//============================================================================
// Life cycle
//============================================================================
static void * TradeCliContextCreate () {
    return new (MemAlloc(sizeof(TradeCliContext), MEM_ZERO, __FILE__, __LINE__)) TradeCliContext();
}

static void TradeCliContextDestroy (void * object) {
    TradeCliContext * context = (TradeCliContext *)object;
    ASSERT(context);
    MemFree(context->partnerName);
    context->~TradeCliContext();
    MemFree(context);
}

void TradeCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_TRADE, TradeCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_TRADE, TradeCliContextDestroy);
}

TradeCliContext * TradeCliGetContext () {
    return (TradeCliContext *)PropGet(PROP_SLOT_TRADE);
}

static TradeCliContext * Context () {
    TradeCliContext * context = TradeCliGetContext();
    ASSERT_TEXT(context, "TradeCliGetContext()");
    return context;
}

void TradeCliReset () {
    TradeCliContext * context = Context();
    TradeCliOfferClear(&context->own);
    TradeCliOfferClear(&context->partner);
    context->flags    = 0;
    context->pending  = TRADE_PENDING_NONE;
    context->pendingA = 0;
}

//============================================================================
// Queries
//============================================================================
u32 TradeCliIsRequestPending () {
    return Context()->pending != TRADE_PENDING_NONE;
}

void TradeCliGetOfferA (u32 * outGold, u32 * outCount, const TradeOfferEntry ** outEntries) {
    OfferGet(Context()->own, outGold, outCount, outEntries);
}

void TradeCliGetOfferB (u32 * outGold, u32 * outCount, const TradeOfferEntry ** outEntries) {
    OfferGet(Context()->partner, outGold, outCount, outEntries);
}

void TradeCliSetPartnerName (const wchar_t * name) {
    TradeCliContext * context = Context();
    MemFree(context->partnerName);
    context->partnerName = name ? StrDup(name) : nullptr;
}

u32 TradeCliIsPartner (const wchar_t * name) {
    const wchar_t * partner = Context()->partnerName;
    return partner && name && !StrCmp(partner, name);
}

//============================================================================
// The session as the server moves it
//============================================================================
void TradeCliOnOpened (TradeCliContext * context, u32 player, bool answer) {
    context->flags |= TRADE_FLAG_OPEN;
    if (answer) {
        const TradeCliSendMsg0 msg = { 0, player };
        TradeCliSendRecord(msg);
    }
    const TradeSessionRecord record = { answer ? 1u : 0u, player };
    TradeCliBroadcast(TRADE_MSG_SESSION_OPENED, &record);
}

void TradeCliOnEnded (TradeCliContext * context, u32 msgId) {
    // Each own item is given back to the windows before the session closes.
    for (const TradeOfferEntry & entry : context->own.entries)
        TradeCliBroadcastItem(TRADE_MSG_ITEM_REMOVED, entry.item);
    TradeCliBroadcast(msgId, nullptr);
    context->flags   = 0;
    context->pending = TRADE_PENDING_NONE;
    TradeCliOfferClear(&context->own);
    TradeCliOfferClear(&context->partner);
}

static void OnGranted (TradeCliContext * context) {
    TradeOffer & own = context->own;
    switch (context->pending) {
        case TRADE_PENDING_ADD:
            OfferAdd(&own, context->pendingA, context->pendingB);
            TradeCliBroadcastItem(TRADE_MSG_ITEM_ADDED, context->pendingA);
            context->pendingA = 0;
            context->pendingB = 0;
            break;
        case TRADE_PENDING_COMMAND4:
            context->flags &= ~(TRADE_FLAG_GOLD | TRADE_FLAG_SUBMITTED);
            context->pendingA = 0;
            break;
        case TRADE_PENDING_REMOVE:
            // The entry may be gone by now: then there is nothing to give back.
            for (unsigned i = 0; i < own.entries.Count(); ++i) {
                if (own.entries[i].item == context->pendingA && own.entries[i].quantity == context->pendingB) {
                    own.entries.DeleteOrdered(i);
                    TradeCliBroadcastItem(TRADE_MSG_ITEM_REMOVED, context->pendingA);
                    break;
                }
            }
            context->pendingA = 0;
            context->pendingB = 0;
            break;
        case TRADE_PENDING_COMMAND6:
            context->flags &= ~TRADE_FLAG_GOLD;
            context->pendingA = 0;
            break;
        case TRADE_PENDING_GOLD:
            own.gold          = context->pendingA;
            context->pendingA = 0;
            break;
        default:
            break;
    }
    context->pending = TRADE_PENDING_NONE;
    TradeCliBroadcast(TRADE_MSG_GRANTED, nullptr);
}

static void OnRefused (TradeCliContext * context) {
    switch (context->pending) {
        case TRADE_PENDING_SUBMIT:
            context->flags &= ~TRADE_FLAG_SUBMITTED;
            break;
        case TRADE_PENDING_ADD:
        case TRADE_PENDING_REMOVE:
            context->pendingA = 0;
            context->pendingB = 0;
            break;
        case TRADE_PENDING_GOLD:
            context->flags &= ~TRADE_FLAG_GOLD;
            context->pendingA = 0;
            break;
        default:
            break;
    }
    context->pending = TRADE_PENDING_NONE;
    TradeCliBroadcast(TRADE_MSG_REFUSED, nullptr);
}

void TradeCliOnAnswer (TradeCliContext * context, u32 status) {
    if (!(context->flags & TRADE_FLAG_OPEN))
        return;
    switch (status) {
        case TRADE_STATUS_GRANTED: OnGranted(context); break;
        case TRADE_STATUS_REFUSED: OnRefused(context); break;
        case TRADE_STATUS_OVER: TradeCliOnEnded(context, TRADE_MSG_SESSION_OVER); break;
        case TRADE_STATUS_KEPT: TradeCliBroadcast(TRADE_MSG_KEPT, nullptr); break;
        DEFAULT_FATAL(status);
    }
}

void TradeCliOnPartnerGold (TradeCliContext * context, u32 gold) {
    context->partner.gold = gold;
    TradeCliBroadcast(TRADE_MSG_PARTNER_GOLD, nullptr);
}

void TradeCliOnPartnerItem (TradeCliContext * context, u32 item, u32 quantity) {
    if (context->partner.entries.Count() >= TRADE_PARTNER_ENTRIES_MAX) {
        LogPrint(LOG_ERROR, "TradeCliOnPartnerItem (item %u, quantity %u): the partner's offer holds %u entries, the entry is dropped",
                 item, quantity, TRADE_PARTNER_ENTRIES_MAX);
        return;
    }
    OfferAdd(&context->partner, item, quantity);
}

void TradeCliOnPartnerCleared (TradeCliContext * context, bool withdrawSubmit) {
    TradeCliOfferClear(&context->partner);
    if (withdrawSubmit)
        context->flags &= ~TRADE_FLAG_SUBMITTED;
    TradeCliBroadcast(TRADE_MSG_PARTNER_CLEARED, nullptr);
}
