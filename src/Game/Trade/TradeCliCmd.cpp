// TradeCliCmd: the player's trade requests: checked against the session's flags and the one request the client may have outstanding, then sent to the game server; the state moves only when the server answers.
#include "Game/Trade/TradeCliInt.h"
#include "Game/Trade/TradeCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

static TradeCliContext * Context () {
    TradeCliContext * context = TradeCliGetContext();
    ASSERT_TEXT(context, "TradeCliGetContext()");
    return context;
}

// The context when a request may go out now: nothing is pending and there
// is somewhere to send it; else null.
static TradeCliContext * Ready (const char * op) {
    TradeCliContext * context = Context();
    if (context->pending != TRADE_PENDING_NONE)
        return nullptr;
    if (!TradeCliCanSend()) {
        LogPrint(LOG_ERROR, "%s: no game connection, the request is refused", op);
        return nullptr;
    }
    return context;
}

// The requests without fields.
template <class T>
static void SendBare (u32 msgId) {
    const T msg = { msgId };
    TradeCliSendRecord(msg);
}

u32 TradeCliCancel () {
    TradeCliContext * context = Context();
    if (!(context->flags & TRADE_FLAG_OPEN))
        return 1;
    if (!Ready("TradeCliCancel"))
        return 0;
    context->pending = TRADE_PENDING_CANCEL;
    SendBare<TradeCliSendMsg1>(1);
    return 1;
}

u32 TradeCliSubmitOffer () {
    TradeCliContext * context = Ready("TradeCliSubmitOffer");
    if (!context)
        return 0;
    // Submitted at once: a refusal takes it back.
    context->flags |= TRADE_FLAG_SUBMITTED;
    context->pending = TRADE_PENDING_SUBMIT;
    SendBare<TradeCliSendMsg7>(7);
    return 1;
}

u32 TradeCliAddItem (u32 item, u32 quantity) {
    if (quantity > TRADE_QUANTITY_MAX) {
        // The wire would cut it, and the offer kept here would differ from the server's.
        LogPrint(LOG_ERROR, "TradeCliAddItem (item %u): quantity %u does not fit its field, the request is refused", item,
                 quantity);
        return 0;
    }
    TradeCliContext * context = Ready("TradeCliAddItem");
    if (!context)
        return 0;
    context->pending  = TRADE_PENDING_ADD;
    context->pendingA = item;
    context->pendingB = quantity;
    const TradeCliSendMsg2 msg = { 2, item, quantity };
    TradeCliSendRecord(msg);
    return 1;
}

u32 TradeCliRemoveItem (u32 item) {
    TradeCliContext * context = Ready("TradeCliRemoveItem");
    if (!context)
        return 0;
    for (const TradeOfferEntry & entry : context->own.entries) {
        if (entry.item != item)
            continue;
        context->pending  = TRADE_PENDING_REMOVE;
        context->pendingA = item;
        context->pendingB = entry.quantity;
        const TradeCliSendMsg5 msg = { 5, item, entry.quantity };
        TradeCliSendRecord(msg);
        return 1;
    }
    return 0;
}

u32 TradeCliOfferGold (u32 gold) {
    TradeCliContext * context = Ready("TradeCliOfferGold");
    if (!context || (context->flags & TRADE_FLAG_GOLD))
        return 0;
    context->pending  = TRADE_PENDING_GOLD;
    context->flags   |= TRADE_FLAG_GOLD;
    context->pendingA = gold;
    const TradeCliSendMsg3 msg = { 3, gold };
    TradeCliSendRecord(msg);
    return 1;
}

// 4 and 6: bare requests allowed only while the flag stands.
template <class T>
static u32 SendWhileFlag (const char * op, u32 flag, u32 pending, u32 msgId) {
    TradeCliContext * context = Ready(op);
    if (!context || !(context->flags & flag))
        return 0;
    context->pending = pending;
    SendBare<T>(msgId);
    return 1;
}

u32 TradeCliSendCommand6 () {
    return SendWhileFlag<TradeCliSendMsg6>("TradeCliSendCommand6", TRADE_FLAG_GOLD, TRADE_PENDING_COMMAND6, 6);
}

u32 TradeCliSendCommand4 () {
    return SendWhileFlag<TradeCliSendMsg4>("TradeCliSendCommand4", TRADE_FLAG_SUBMITTED, TRADE_PENDING_COMMAND4, 4);
}
