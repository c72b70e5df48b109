// CharCliTextForTest: the coded-text area's test-only interface; only tests, benchmarks, fuzz seams and the area's own definitions include it.
#pragma once

#include "Game/Char/CharCliText.h"

// TEST SEAM ONLY: the units the first (1) or second (2) pending text of the
// current context holds, its terminator counted; 0 when none is pending.
unsigned CharCliTextGetPendingForTest (unsigned text);
