// TradeCliMsg: the message records of the trade client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct TradeCliSendMsg0 { u32 id; u32 f1; };
static_assert(sizeof(TradeCliSendMsg0) == 8);
struct TradeCliSendMsg1 { u32 id; };
static_assert(sizeof(TradeCliSendMsg1) == 4);
struct TradeCliSendMsg2 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(TradeCliSendMsg2) == 12);
struct TradeCliSendMsg3 { u32 id; u32 f1; };
static_assert(sizeof(TradeCliSendMsg3) == 8);
struct TradeCliSendMsg4 { u32 id; };
static_assert(sizeof(TradeCliSendMsg4) == 4);
struct TradeCliSendMsg5 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(TradeCliSendMsg5) == 12);
struct TradeCliSendMsg6 { u32 id; };
static_assert(sizeof(TradeCliSendMsg6) == 4);
struct TradeCliSendMsg7 { u32 id; };
static_assert(sizeof(TradeCliSendMsg7) == 4);

//============================================================================
// Server to client
//============================================================================
struct TradeCliRecvMsg0 { u32 id; u32 f1; };
static_assert(sizeof(TradeCliRecvMsg0) == 8);
struct TradeCliRecvMsg1 { u32 id; u32 f1; };
static_assert(sizeof(TradeCliRecvMsg1) == 8);
struct TradeCliRecvMsg2 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(TradeCliRecvMsg2) == 12);
struct TradeCliRecvMsg3 { u32 id; u32 f1; };
static_assert(sizeof(TradeCliRecvMsg3) == 8);
struct TradeCliRecvMsg4 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(TradeCliRecvMsg4) == 12);
struct TradeCliRecvMsg5 { u32 id; u32 f1; };
static_assert(sizeof(TradeCliRecvMsg5) == 8);
struct TradeCliRecvMsg6 { u32 id; };
static_assert(sizeof(TradeCliRecvMsg6) == 4);
struct TradeCliRecvMsg7 { u32 id; };
static_assert(sizeof(TradeCliRecvMsg7) == 4);
struct TradeCliRecvMsg8 { u32 id; };
static_assert(sizeof(TradeCliRecvMsg8) == 4);
struct TradeCliRecvMsg9 { u32 id; };
static_assert(sizeof(TradeCliRecvMsg9) == 4);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void TradeCliMsgRegister ();
