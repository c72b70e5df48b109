// PartyCliForTest: the party client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the party client is handed here too (null: none).
typedef void (*PartyCliBroadcastProc)(u32 msgId, const void * record);
void PartyCliSetBroadcastForTest (PartyCliBroadcastProc proc);

// TEST SEAM ONLY: what the party client sends goes here instead of the game connection (null: the connection).
typedef void (*PartyCliSendProc)(unsigned bytes, const void * record);
void PartyCliSetSendForTest (PartyCliSendProc proc);

// TEST SEAM ONLY: a decoded server record (PartyCliRecvMsg<id>) handed to its
// handler as the connection would; false for an id the party client does not receive.
bool PartyCliMsgHandleForTest (const void * record);
