// Text: the coded-text system: text ids built into strings, the string count and embedded texts.
#pragma once

#include "Base/Rtl/Types.h"

// The string of a text id with no parameters, in the calling thread's
// buffer, valid until that thread's next build. Ids below the string count
// name strings of the string files; the ids after them name the embedded
// texts (string count + index). Empty for a text that is not at hand.
const wchar_t * TextBuild (u32 textId);

// Stores the strings per string file and the embedded text table (indexed by
// embedded text id, ended by a null entry) on the current text context. A
// later call must pass the same count.
void TextSetStringCount (unsigned count, const char * const * table);
unsigned TextGetStringCount ();
