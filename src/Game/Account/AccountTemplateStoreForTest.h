// AccountTemplateStoreForTest: the template store's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: every broadcast of the template store is handed here too,
// with the value its record word carries (null: none).
typedef void (*AccountTemplateBroadcastProc)(u32 msgId, u32 value);
void AccountCliTemplateSetBroadcastForTest (AccountTemplateBroadcastProc proc);
