// TextForTest: the Text module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Text/Text.h"

//============================================================================
// Text.h
//============================================================================
// TEST SEAMS ONLY: forgets the count and the table.
void TextResetForTest ();
