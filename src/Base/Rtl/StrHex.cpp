// StrHex: hexadecimal byte strings read from text, apart from the number conversions that lean on the C library.
#include "Base/Rtl/Str.h"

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
