// TradeCliForTest: the trade client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the trade client is handed here too (null: none).
typedef void (*TradeCliBroadcastProc)(u32 msgId, const void * record);
void TradeCliSetBroadcastForTest (TradeCliBroadcastProc proc);

// TEST SEAM ONLY: what the trade client sends goes here instead of the game connection (null: the connection).
typedef void (*TradeCliSendProc)(unsigned bytes, const void * record);
void TradeCliSetSendForTest (TradeCliSendProc proc);

// TEST SEAM ONLY: a decoded server record (TradeCliRecvMsg<id>) handed to its
// handler as the connection would; false for an id the trade client does not receive.
bool TradeCliMsgHandleForTest (const void * record);
