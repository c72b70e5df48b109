// ChatForTest: the chat log's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the chat log is handed here too (null: none).
typedef void (*ChatBroadcastProc)(u32 msgId, const void * record);
void ChatSetBroadcastForTest (ChatBroadcastProc proc);
