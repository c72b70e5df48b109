// ItemCliForTest: the item client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the item client is handed here too (null: none).
typedef void (*ItemCliBroadcastProc)(u32 msgId, const u32 * words, unsigned count);
void ItemCliSetBroadcastForTest (ItemCliBroadcastProc proc);

// TEST SEAM ONLY: what the item client sends goes here instead of the game connection (null: the connection).
typedef void (*ItemCliSendProc)(unsigned bytes, const void * record);
void ItemCliSetSendForTest (ItemCliSendProc proc);

// TEST SEAM ONLY: how many times the item-name builder ran.
unsigned ItemCliGetNameBuildsForTest ();

// TEST SEAM ONLY: hands a decoded record of the server's item messages to its handler (false: no handler).
bool ItemCliMsgHandleForTest (const void * record);
