// StrUtf8: conversion between UTF-16 text and UTF-8, one UTF-16 unit at a time.
#include "Base/Rtl/Str.h"

// Units are converted one by one: a surrogate pair becomes two three-byte
// sequences rather than one four-byte sequence, and the decoder drops
// four-byte sequences. Both sides of every exchange use these routines, so the
// texts survive the round trip.

static unsigned Utf8Bytes (unsigned unit) {
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

unsigned StrToUtf8 (char * dest, const wchar_t * source, size_t destBytes) {
    if (!destBytes)
        return 0;

    size_t written = 0;
    for (; *source; ++source) {
        unsigned unit = (u16)*source;
        unsigned bytes = Utf8Bytes(unit);
        if (written + bytes >= destBytes)
            break;
        u8 * out = (u8 *)dest + written;
        if (bytes == 1) {
            out[0] = (u8)unit;
        }
        else if (bytes == 2) {
            out[0] = (u8)(0xC0 | (unit >> 6));
            out[1] = (u8)(0x80 | (unit & 0x3F));
        }
        else {
            out[0] = (u8)(0xE0 | (unit >> 12));
            out[1] = (u8)(0x80 | ((unit >> 6) & 0x3F));
            out[2] = (u8)(0x80 | (unit & 0x3F));
        }
        written += bytes;
    }
    dest[written] = 0;
    return (unsigned)written;
}

unsigned StrUtf8Size (const wchar_t * source, size_t maxChars) {
    unsigned bytes = 1;
    for (; maxChars && *source; --maxChars, ++source)
        bytes += Utf8Bytes((u16)*source);
    return bytes;
}

unsigned StrFromUtf8N (wchar_t * dest, const char * source, size_t destChars, size_t sourceBytes) {
    if (!destChars)
        return 0;

    const u8 * in = (const u8 *)source;
    size_t left = sourceBytes;
    size_t written = 0;
    while (written + 1 < destChars && left && *in) {
        unsigned lead = *in++;
        --left;

        unsigned value;
        unsigned follow;
        if (lead < 0x80) {
            value = lead;
            follow = 0;
        }
        else if (lead >= 0xC0 && lead <= 0xDF) {
            value = lead & 0x1F;
            follow = 1;
        }
        else if (lead >= 0xE0 && lead <= 0xEF) {
            value = lead & 0x0F;
            follow = 2;
        }
        else {
            // Stray continuation byte or the lead of a four-byte sequence.
            continue;
        }

        // A byte that is not a continuation is still eaten in its place; the
        // end of the text cuts the sequence short and keeps what it gathered.
        for (; follow && left && *in; --follow, --left, ++in) {
            if ((*in & 0xC0) == 0x80)
                value = (value << 6) | (*in & 0x3F);
        }
        dest[written++] = (wchar_t)value;
    }
    dest[written] = 0;
    return (unsigned)written;
}

unsigned StrFromUtf8 (wchar_t * dest, const char * source, size_t destChars) {
    return StrFromUtf8N(dest, source, destChars, STR_UNBOUNDED);
}
