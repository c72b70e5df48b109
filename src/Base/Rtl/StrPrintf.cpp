// StrPrintf: bounded formatting through the C library's printf with the legacy wide-string convention.
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Assert.h"

#include <stdio.h>
#include <wchar.h>

// The underscore forms are the system C library's own, which keep the legacy
// meaning of %s and %S; the plain names may be the standard C ones.

template <class Char>
static int Clip (Char * buffer, size_t size, int result) {
    if (result < 0 || (size_t)result >= size) {
        // Did not fit, or a formatting error: cut and terminate.
        buffer[size - 1] = 0;
        return (int)(size - 1);
    }
    ASSERT(result <= (int)size);
    return result;
}

int StrPrintfV (wchar_t * buffer, size_t size, const wchar_t * format, va_list args) {
    if (!size)
        return 0;
    return Clip(buffer, size, _vsnwprintf(buffer, size, format, args));
}

int StrPrintfVA (char * buffer, size_t size, const char * format, va_list args) {
    if (!size)
        return 0;
    return Clip(buffer, size, _vsnprintf(buffer, size, format, args));
}

int StrPrintf (wchar_t * buffer, size_t size, const wchar_t * format, ...) {
    va_list args;
    va_start(args, format);
    int result = StrPrintfV(buffer, size, format, args);
    va_end(args);
    return result;
}

int StrPrintfA (char * buffer, size_t size, const char * format, ...) {
    va_list args;
    va_start(args, format);
    int result = StrPrintfVA(buffer, size, format, args);
    va_end(args);
    return result;
}
