// LangForTest: the Lang module's test-only interface; only tests and fuzz seams include it (and the module's own definitions).
#pragma once

#include "Game/Lang/Lang.h"

//============================================================================
// Lang.h
//============================================================================
// TEST SEAMS ONLY: the system language LangResolve falls back on (a
// negative value: the user's locale again).
void LangSetSystemLanguageForTest (int language);
