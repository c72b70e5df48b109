// StrConvert: numbers to and from text, and hexadecimal byte strings.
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

//============================================================================
// Hexadecimal byte strings
//============================================================================
static int HexValue (wchar_t ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

static bool IsSkipped (wchar_t ch, const wchar_t * skip) {
    return ch && skip && StrChr(skip, ch);
}

bool StrParseHex (const wchar_t ** cursor, unsigned bytes, void * out, const wchar_t * skip) {
    const wchar_t * text = *cursor;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;

    // First pass checks, second stores: a failed parse leaves the output as
    // the caller had it.
    const wchar_t * start = text;
    for (unsigned digits = 2 * bytes; digits; ++text) {
        if (HexValue(*text) >= 0)
            --digits;
        else if (!IsSkipped(*text, skip))
            return false;
    }

    u8 * dest = (u8 *)out;
    unsigned digits = 0;
    for (const wchar_t * ch = start; ch < text; ++ch) {
        int value = HexValue(*ch);
        if (value < 0)
            continue;
        if (digits++ & 1)
            *dest++ |= (u8)value;
        else
            *dest = (u8)(value << 4);
    }
    *cursor = text;
    return true;
}
