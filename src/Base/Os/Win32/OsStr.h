// OsStr: conversions between wide text and the system's ANSI code page.
#pragma once

#include "Base/Rtl/Types.h"

// Both always terminate and cut to fit, never inside a double-byte character
// or a surrogate pair; they return the characters written without the
// terminator. The destination size must be neither 0 nor all-ones (a size
// of -1 is a caller passing "unbounded" where a real size is needed).
size_t OsStrToNarrow (char * dest, const wchar_t * source, size_t destChars);
size_t OsStrToWide (wchar_t * dest, const char * source, size_t destChars);
