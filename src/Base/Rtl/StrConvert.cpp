// StrConvert: numbers to and from text.
#include "Base/Rtl/Str.h"

#include <stdlib.h>
#include <wchar.h>

unsigned StrFromUint64A (char * buffer, size_t size, u64 value) {
    if (!size)
        return 0;

    // Least significant digit first, then written out reversed so that a
    // buffer too small keeps the leading digits.
    char digits[20];
    unsigned count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);

    unsigned written = 0;
    while (written < count && written < size - 1) {
        buffer[written] = digits[count - 1 - written];
        ++written;
    }
    buffer[written] = 0;
    return written;
}

unsigned long StrToUnsigned (const wchar_t * text, wchar_t ** end, int base) {
    return wcstoul(text, end, base);
}

long StrToLong (const wchar_t * text, wchar_t ** end, int base) {
    return wcstol(text, end, base);
}

unsigned long StrToUnsignedLongA (const char * text, char ** end, int base) {
    return strtoul(text, end, base);
}

long StrToLongA (const char * text, char ** end, int base) {
    return strtol(text, end, base);
}

i64 StrToInt64A (const char * text, char ** end, int base) {
    return strtoll(text, end, base);
}

float StrToFloat (const wchar_t * text, wchar_t ** end) {
    // Through double, as the values stored in text were written from doubles.
    return (float)wcstod(text, end);
}
