// Base64: encoding and decoding with the standard alphabet.
#include "Base/Services/Base64.h"
#include "Base/Rtl/Assert.h"

static constexpr char s_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static const u8 INVALID = 0xFF;

// Character -> value; INVALID for everything outside the alphabet ('=' too).
struct Base64DecodeTable {
    u8 value[256];

    constexpr Base64DecodeTable () : value() {
        for (unsigned c = 0; c < 256; ++c)
            value[c] = INVALID;
        for (unsigned v = 0; v < 64; ++v)
            value[(u8)s_alphabet[v]] = (u8)v;
        // The URL-safe form's character for 63, which older stored texts use.
        value['-'] = 63;
    }
};

static constexpr Base64DecodeTable s_decode;

unsigned Base64Encode (unsigned srcChars, const u8 * srcData, unsigned dstChars, char * dstData) {
    ASSERT(srcData);
    ASSERT(dstData);
    ASSERT(dstChars >= Base64EncodeSize(srcChars));

    char * dst = dstData;
    for (; srcChars >= 3; srcChars -= 3, srcData += 3) {
        u32 group = (u32)srcData[0] << 16 | (u32)srcData[1] << 8 | srcData[2];
        *dst++    = s_alphabet[group >> 18];
        *dst++    = s_alphabet[(group >> 12) & 63];
        *dst++    = s_alphabet[(group >> 6) & 63];
        *dst++    = s_alphabet[group & 63];
    }
    if (srcChars) {
        u32 group = (u32)srcData[0] << 16 | (srcChars == 2 ? (u32)srcData[1] << 8 : 0);
        *dst++    = s_alphabet[group >> 18];
        *dst++    = s_alphabet[(group >> 12) & 63];
        *dst++    = srcChars == 2 ? s_alphabet[(group >> 6) & 63] : '=';
        *dst++    = '=';
    }
    *dst++ = 0;
    return (unsigned)(dst - dstData);
}

unsigned Base64Decode (unsigned srcChars, const char * srcData, unsigned dstChars, u8 * dstData) {
    ASSERT(srcData);
    ASSERT(dstData);
    ASSERT(dstChars >= Base64DecodeSize(srcChars));

    u8 * dst = dstData;
    for (; srcChars >= 4; srcChars -= 4, srcData += 4) {
        u32      group = 0;
        unsigned valid = 0;
        for (; valid < 4; ++valid) {
            u8 value = s_decode.value[(u8)srcData[valid]];
            if (value == INVALID)
                break;
            group = group << 6 | value;
        }
        if (valid == 4) {
            *dst++ = (u8)(group >> 16);
            *dst++ = (u8)(group >> 8);
            *dst++ = (u8)group;
            continue;
        }
        // Padding, or a character that is no digit: whatever whole bytes the
        // group's digits before it hold are the last.
        group <<= 6 * (4 - valid);
        if (valid >= 2)
            *dst++ = (u8)(group >> 16);
        if (valid >= 3)
            *dst++ = (u8)(group >> 8);
        break;
    }
    return (unsigned)(dst - dstData);
}
