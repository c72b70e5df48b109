// LangForTest: the Lang module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Lang/Lang.h"

//============================================================================
// Lang.h
//============================================================================
// TEST SEAMS ONLY: the system language LangResolve falls back on and the
// options list starts with (a negative value: the user's locale again);
// the list is built again from it.
void LangSetSystemLanguageForTest (int language);
