// StrPrintf: bounded formatting through the C library's printf, and appending to growable texts.
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"

#include <stdio.h>
#include <wchar.h>

// The underscore forms are the system C library's own, which keep the legacy
// meaning of %s and %S; the plain names may be the standard C ones.

// The legacy bounded printf returns a negative value when the text did not
// fit, or exactly count when it fit without room for the terminator; it never
// returns more than count.
template <class Char>
static int Clip (Char * buffer, size_t count, int result) {
    if (result < 0 || (size_t)result == count) {
        buffer[count - 1] = 0;
        return (int)(count - 1);
    }
    ASSERT(result <= (int)count);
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

//============================================================================
// Appending to a growable text
//============================================================================
static int RawPrintf (wchar_t * buffer, size_t count, const wchar_t * format, va_list args) {
    return _vsnwprintf(buffer, count, format, args);
}
static int RawPrintf (char * buffer, size_t count, const char * format, va_list args) {
    return _vsnprintf(buffer, count, format, args);
}
static int NeededChars (const wchar_t * format, va_list args) {
    return _vscwprintf(format, args);
}
static int NeededChars (const char * format, va_list args) {
    return _vscprintf(format, args);
}

template <class Char>
static void Appendf (TArray<Char> * dest, const Char * format, va_list args) {
    unsigned count = dest->Count();
    if (count && !dest->Data()[count - 1])
        --count;

    // Format straight into the array, doubling the room until the text fits
    // with its terminator. The allocation only grows, so a text that is
    // appended to repeatedly settles at its largest size.
    int result = -1;
    bool checked = false;
    for (unsigned trial = 128;; trial *= 2) {
        dest->SetCount(count + trial);
        va_list copy;
        va_copy(copy, args);
        result = RawPrintf(dest->Data() + count, trial, format, copy);
        va_end(copy);
        if (result >= 0 && (unsigned)result < trial)
            break;

        // The legacy printf reports a text too long and a text that cannot
        // be formatted at all (a wide string with no narrow form) alike;
        // more room would never end the second.
        if (result < 0 && !checked) {
            checked = true;
            va_copy(copy, args);
            int needed = NeededChars(format, copy);
            va_end(copy);
            if (needed < 0) {
                dest->Data()[count] = 0;
                result = 0;
                break;
            }
        }
    }

    dest->Trim(count + (unsigned)result + 1);
    ASSERT(!*dest->Top());
}

void StrAppendf (TArray<wchar_t> * dest, const wchar_t * format, ...) {
    va_list args;
    va_start(args, format);
    Appendf(dest, format, args);
    va_end(args);
}

void StrAppendfA (TArray<char> * dest, const char * format, ...) {
    va_list args;
    va_start(args, format);
    Appendf(dest, format, args);
    va_end(args);
}

void StrAppendfVA (TArray<char> * dest, const char * format, va_list args) {
    Appendf(dest, format, args);
}
