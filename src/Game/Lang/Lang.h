// Lang: the languages the game knows, which of them the client runs in, and the order the options list shows them.
#pragma once

#include "Base/Rtl/Types.h"

// Language values are 0..10 and 17; the system's language is one of 0..10.
#define LANG_COUNT 12

// Languages 0..5 and 7.
bool LangIsSupported (int language);
// The language when supported, else the system's language when supported, else 0.
int  LangResolve (int language);
// The system's language (the user's locale).
int  LangGetSystemLanguage ();

// The twelve languages in the options list's order: the system's first,
// then the others in ascending order. Index below LangGetCount().
unsigned LangGetCount ();
int      LangEnumGet (unsigned index);

// Text ids of a language's name and its second name; any value that names
// no language gives the "no text" id.
u32 LangGetNameText (int language);
u32 LangGetNativeNameText (int language);

// Fills the options list's order from the system's language; run once by
// the start-up table before main.
void LangStartupInit ();
