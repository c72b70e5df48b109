// Str: bounded wide and narrow string operations; every buffer write takes the size in characters and terminates.
#pragma once

#include "Base/Rtl/Types.h"

#include <stdarg.h>

// Bounded formatting with the legacy wide convention: in a wide format %s is
// wide and %S narrow; in a narrow format %s is narrow and %S wide. A result
// that does not fit is cut at size - 1 characters and size - 1 is returned.
int StrPrintf (wchar_t * buffer, size_t size, const wchar_t * format, ...);
int StrPrintfA (char * buffer, size_t size, const char * format, ...);
int StrPrintfV (wchar_t * buffer, size_t size, const wchar_t * format, va_list args);
int StrPrintfVA (char * buffer, size_t size, const char * format, va_list args);
