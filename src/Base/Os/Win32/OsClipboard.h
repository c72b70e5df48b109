// OsClipboard: Unicode text to and from the system clipboard for the edit controls.
#pragma once

#include "Base/Rtl/Array.h"

// Copies at most maxChars - 1 characters of the clipboard's CF_UNICODETEXT
// into text, which must be empty on entry, and appends a terminator that is
// counted: the count is the length plus one (1 when there is no text or the
// clipboard cannot be opened).
void OsClipboardGetText (unsigned maxChars, TArray<wchar_t> * text);

// Puts the text with its terminator on the clipboard as CF_UNICODETEXT;
// nothing happens when the clipboard cannot be opened.
void OsClipboardSetText (const wchar_t * text);
