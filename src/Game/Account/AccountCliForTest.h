// AccountCliForTest: the account client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the account client is handed here too (null: none).
typedef void (*AccountCliBroadcastProc)(u32 msgId, const void * record);
void AccountCliSetBroadcastForTest (AccountCliBroadcastProc proc);

// TEST SEAM ONLY: a decoded server record (AccountCliRecvMsg<id>) handed to its
// handler as the connection would; false for an id the account client does not receive.
bool AccountCliMsgHandleForTest (const void * record);

// TEST SEAM ONLY: the context's tables checked against each other (order,
// bounds, each owned unlock against its value entry); an Error line and
// false for the first disagreement.
bool AccountCliCheckForTest ();

// TEST SEAM ONLY: sets an installed unlock's bit without its value entry, a
// state the server's messages cannot make, to show how removal copes with it.
void AccountCliSetUnlockBitAloneForTest (unsigned unlock);
