// TextForTest: the Text module's test-only interface; only tests and fuzz seams include it (and the module's own definitions).
#pragma once

#include "Engine/Text/Text.h"

//============================================================================
// Text.h
//============================================================================
// TEST SEAMS ONLY: forgets the count and the table.
void TextResetForTest ();
