// CharCliForTest: the character client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Char/CharCli.h"

// TEST SEAM ONLY: every broadcast of the character client's tables, with its
// message id and record, is also handed to the procedure (null: none is).
typedef void (*CharCliBroadcastProc)(u32 msgId, const void * data);
void CharCliSetBroadcastForTest (CharCliBroadcastProc proc);
