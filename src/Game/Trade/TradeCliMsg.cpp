// TradeCliMsg: the game-channel message definitions of the trade client and their handlers.
#include "Game/Trade/TradeCliMsg.h"

#include "Game/Trade/TradeCliForTest.h"
#include "Game/Trade/TradeCliInt.h"

#include "Base/Rtl/Log.h"
#include "Net/Msg/Msg.h"

#include <string.h>

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send0[] = { 0, 0x404 };
static const u32 s_send1[] = { 1 };
static const u32 s_send2[] = { 2, 0x404, 0x104 };
static const u32 s_send3[] = { 3, 0x404 };
static const u32 s_send4[] = { 4 };
static const u32 s_send5[] = { 5, 0x404, 0x104 };
static const u32 s_send6[] = { 6 };
static const u32 s_send7[] = { 7 };

static const MsgSendDef s_sendDefs[] = {
    { s_send0, arrsize(s_send0) },
    { s_send1, arrsize(s_send1) },
    { s_send2, arrsize(s_send2) },
    { s_send3, arrsize(s_send3) },
    { s_send4, arrsize(s_send4) },
    { s_send5, arrsize(s_send5) },
    { s_send6, arrsize(s_send6) },
    { s_send7, arrsize(s_send7) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv0[] = { 0, 0x404 };
static const u32 s_recv1[] = { 1, 0x104 };
static const u32 s_recv2[] = { 2, 0x104, 0x404 };
static const u32 s_recv3[] = { 3, 0x404 };
static const u32 s_recv4[] = { 4, 0x404, 0x104 };
static const u32 s_recv5[] = { 5, 0x404 };
static const u32 s_recv6[] = { 6 };
static const u32 s_recv7[] = { 7 };
static const u32 s_recv8[] = { 8 };
static const u32 s_recv9[] = { 9 };

//============================================================================
// Handlers
//
// Each takes the record of its message (TradeCliRecvMsg<id>), refuses with
// an Error what the context cannot take, and returns true to keep the
// connection reading.
//============================================================================
// The context, or null with an Error naming the handler.
static TradeCliContext * ContextFor (const char * op) {
    TradeCliContext * context = TradeCliGetContext();
    if (!context)
        LogPrint(LOG_ERROR, "%s: no trade client in this context, the message is dropped", op);
    return context;
}

#define TRADE_CONTEXT(op)                           \
    TradeCliContext * context = ContextFor(op);     \
    if (!context)                                   \
        return true

static bool Recv0 (const void * record, void * userContext) {
    const TradeCliRecvMsg0 & msg = *(const TradeCliRecvMsg0 *)record;
    TRADE_CONTEXT("TradeCliOnOpened");
    TradeCliOnOpened(context, msg.f1, true);
    return true;
}

static bool Recv1 (const void * record, void * userContext) {
    const TradeCliRecvMsg1 & msg = *(const TradeCliRecvMsg1 *)record;
    TRADE_CONTEXT("TradeCliOnAnswer");
    if (msg.f1 > TRADE_STATUS_KEPT) {
        LogPrint(LOG_ERROR, "TradeCliOnAnswer (status %u): no such answer, the message is dropped", msg.f1);
        return true;
    }
    TradeCliOnAnswer(context, msg.f1);
    return true;
}

static bool Recv2 (const void * record, void * userContext) {
    const TradeCliRecvMsg2 & msg = *(const TradeCliRecvMsg2 *)record;
    TRADE_CONTEXT("TradeCliOnOfferCount");
    // Only the offer count is known to come in this message.
    if (msg.f1 != TRADE_STATUS_OFFER_COUNT) {
        LogPrint(LOG_ERROR, "TradeCliOnOfferCount (status %u, value %u): not the offer count, the message is dropped",
                 msg.f1, msg.f2);
        return true;
    }
    const TradeValueRecord value = { msg.f2 };
    TradeCliBroadcast(TRADE_MSG_OFFER_COUNT, &value);
    return true;
}

static bool Recv3 (const void * record, void * userContext) {
    const TradeCliRecvMsg3 & msg = *(const TradeCliRecvMsg3 *)record;
    TRADE_CONTEXT("TradeCliOnPartnerGold");
    TradeCliOnPartnerGold(context, msg.f1);
    return true;
}

static bool Recv4 (const void * record, void * userContext) {
    const TradeCliRecvMsg4 & msg = *(const TradeCliRecvMsg4 *)record;
    TRADE_CONTEXT("TradeCliOnPartnerItem");
    TradeCliOnPartnerItem(context, msg.f1, msg.f2);
    return true;
}

static bool Recv5 (const void * record, void * userContext) {
    const TradeCliRecvMsg5 & msg = *(const TradeCliRecvMsg5 *)record;
    TRADE_CONTEXT("TradeCliOnOpened");
    TradeCliOnOpened(context, msg.f1, false);
    return true;
}

static bool Recv6 (const void * record, void * userContext) {
    TRADE_CONTEXT("TradeCliOnMessage6");
    TradeCliBroadcast(TRADE_MSG_166, nullptr);
    return true;
}

static bool Recv7 (const void * record, void * userContext) {
    TRADE_CONTEXT("TradeCliOnPartnerCleared");
    TradeCliOnPartnerCleared(context, true);
    return true;
}

static bool Recv8 (const void * record, void * userContext) {
    TRADE_CONTEXT("TradeCliOnPartnerCleared");
    TradeCliOnPartnerCleared(context, false);
    return true;
}

static bool Recv9 (const void * record, void * userContext) {
    TRADE_CONTEXT("TradeCliOnEnded");
    TradeCliOnEnded(context, TRADE_MSG_SESSION_ENDED);
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv0, arrsize(s_recv0), Recv0 },
    { s_recv1, arrsize(s_recv1), Recv1 },
    { s_recv2, arrsize(s_recv2), Recv2 },
    { s_recv3, arrsize(s_recv3), Recv3 },
    { s_recv4, arrsize(s_recv4), Recv4 },
    { s_recv5, arrsize(s_recv5), Recv5 },
    { s_recv6, arrsize(s_recv6), Recv6 },
    { s_recv7, arrsize(s_recv7), Recv7 },
    { s_recv8, arrsize(s_recv8), Recv8 },
    { s_recv9, arrsize(s_recv9), Recv9 },
};

//============================================================================
// Registration
//============================================================================
void TradeCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}

bool TradeCliMsgHandleForTest (const void * record) {
    return MsgRecvDispatchForTest(s_recvDefs, arrsize(s_recvDefs), record);
}
