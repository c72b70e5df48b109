// TextForTest: the Text module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Engine/Text/Text.h"

//============================================================================
// Text.h
//============================================================================
// TEST SEAMS ONLY: frees the current property context's text context (count, files, cache, jobs and
// buffers); the next call of the text system makes a fresh one.
void TextResetForTest ();
