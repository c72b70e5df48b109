// OsStr: conversions between wide text and the system's ANSI code page.
#pragma once

#include "Base/Rtl/Types.h"

// Both always terminate and cut to fit; they return the characters written without the terminator.
size_t OsStrToNarrow (char * dest, const wchar_t * source, size_t destChars);
size_t OsStrToWide (wchar_t * dest, const char * source, size_t destChars);
