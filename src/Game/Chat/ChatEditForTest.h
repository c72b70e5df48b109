// ChatEditForTest: the chat edit line's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the edit line is handed here too (null: none).
typedef void (*ChatEditBroadcastProc)(u32 msgId, const void * record);
void ChatEditSetBroadcastForTest (ChatEditBroadcastProc proc);
