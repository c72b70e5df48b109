// CtFilterForTest: the chat filter's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Base/Rtl/Types.h"

// TEST SEAM ONLY: forgets every word list, the file's store time and the
// last check, so that the next ChatFilterApply reads the player's file and
// (at a non-zero level) the message-of-the-day file again.
void ChatFilterResetForTest ();
