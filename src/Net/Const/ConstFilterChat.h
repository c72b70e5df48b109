// ConstFilterChat: the built-in chat word filter that masks unwanted words of a chat line.
#pragma once

#include "Base/Rtl/Types.h"

// Strictness levels the user chooses from; 0 is no filtering.
#define CONST_FILTER_LEVEL_MIN 1
#define CONST_FILTER_LEVEL_MAX 3

// Masks the listed words of a wide, zero-terminated line in place: each of a
// word's characters that is not punctuation or a space becomes '-'. Case,
// full-width letters, katakana for hiragana and punctuation between letters
// do not hide a word. Level 0 or above CONST_FILTER_LEVEL_MAX leaves the line
// as it is. Any text is accepted: it usually comes from other players.
void ConstFilterChatText (wchar_t * text, unsigned level);
