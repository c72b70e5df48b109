// GuildCliForTest: the guild client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the guild client is handed here too (null: none).
typedef void (*GuildCliBroadcastProc)(u32 msgId, const void * record);
void GuildCliSetBroadcastForTest (GuildCliBroadcastProc proc);

// TEST SEAM ONLY: what the guild client sends goes here instead of the game connection (null: the connection).
typedef void (*GuildCliSendProc)(unsigned bytes, const void * record);
void GuildCliSetSendForTest (GuildCliSendProc proc);

// TEST SEAM ONLY: a decoded server record (GuildCliRecvMsg<id>) handed to its
// handler as the connection would; false for an id the guild client does not receive.
bool GuildCliMsgHandleForTest (const void * record);

// TEST SEAM ONLY: the context's tables checked against each other (counts
// against the tables, hashes against the arrays); an Error line and false
// for the first disagreement.
bool GuildCliCheckForTest ();
