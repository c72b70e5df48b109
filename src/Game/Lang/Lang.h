// Lang: the interface languages the game ships texts for.
#pragma once

#include "Base/Rtl/Types.h"

// Languages 0..5 and 7.
bool LangIsSupported (int language);
// The language when supported, else the system's language when supported, else 0.
int  LangResolve (int language);
// The system's language (the user's locale).
int  LangGetSystemLanguage ();
