// CmpFormat: the compressed stream's alphabets and codes, shared by encoder and decoder.
// Length and distance codes, the fixed length-entry code and canonical code assignment.
#pragma once

#include "Base/Rtl/Types.h"

enum {
    CMP_METHOD_WINDOW       = 0,        // LZ77 within the data, Huffman coded
    CMP_METHOD_DELTA        = 1,        // plus matches against the old data

    CMP_LITERALS            = 256,
    CMP_LENGTH_CODES        = 29,
    CMP_WINDOW_LENGTH_BASE  = 256,      // first in-data length symbol
    CMP_DELTA_LENGTH_BASE   = 285,      // first old-data length symbol (delta method)
    CMP_WINDOW_SYMBOLS      = 285,      // literal/length alphabet of the dictionary method
    CMP_DELTA_SYMBOLS       = 314,      // literal/length alphabet of the delta method
    CMP_DIST_SYMBOLS        = 32,       // distance table alphabet
    CMP_DIST_CODES          = 30,       // codes 30 and 31 never occur
    CMP_POS_SYMBOLS         = 124,      // old-data position alphabet: 62 classes x sign
    CMP_MAX_SYMBOLS         = 314,
    CMP_ENTRY_SYMBOLS       = 256,      // values of the fixed length-entry code

    CMP_MAX_CODE_BITS       = 31,
    CMP_MAX_LENGTH_VALUE    = 255,      // a match length minus its kind's minimum
    CMP_WINDOW_BYTES        = 32768,
    CMP_BLOCK_UNIT          = 4096,     // the block symbol count is coded in these
    CMP_MAX_BLOCK_SYMBOLS   = 65536,

    // What the encoder writes into the stream header; a decoder uses the header.
    CMP_MIN_LENGTH          = 3,
    CMP_MIN_OLD_LENGTH      = 6,
    CMP_MAX_LENGTH          = CMP_MIN_LENGTH + CMP_MAX_LENGTH_VALUE,       // 258
    CMP_MAX_OLD_LENGTH      = CMP_MIN_OLD_LENGTH + CMP_MAX_LENGTH_VALUE,   // 261
};

// Length codes 0..28: base value and extra bits.
inline constexpr u8 g_cmpLengthBase[CMP_LENGTH_CODES] = {
    0,   1,   2,   3,   4,   5,   6,   7,
    8,   10,  12,  14,  16,  20,  24,  28,
    32,  40,  48,  56,  64,  80,  96,  112,
    128, 160, 192, 224, 255,
};
inline constexpr u8 g_cmpLengthExtra[CMP_LENGTH_CODES] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 2, 2, 2, 2,
    3, 3, 3, 3, 4, 4, 4, 4,
    5, 5, 5, 5, 0,
};

// Distance codes and old-data position classes follow one rule: codes below 4
// stand for themselves, code c above that covers (2 + (c & 1)) << (c / 2 - 1)
// plus c / 2 - 1 extra bits.
inline u32 CmpClassBase (unsigned code) {
    return code < 4 ? code : (2u + (code & 1)) << (code / 2 - 1);
}
inline unsigned CmpClassExtra (unsigned code) {
    return code < 4 ? 0 : code / 2 - 1;
}
inline unsigned CmpClassOf (u32 value) {
    if (value < 4)
        return value;
    unsigned high = 31 - (unsigned)__builtin_clz(value);
    return 2 * high + ((value >> (high - 1)) & 1);
}

// Canonical codes (RFC 1951 order) with every bit inverted: within one length
// the smallest symbol gets the numerically largest code. Zero lengths get no
// code. Lengths must be at most CMP_MAX_CODE_BITS and must not over-subscribe.
constexpr void CmpAssignCodes (const u8 * lengths, unsigned count, u32 * codes) {
    u32 lengthCount[CMP_MAX_CODE_BITS + 1] = {};
    for (unsigned s = 0; s < count; ++s)
        ++lengthCount[lengths[s]];
    lengthCount[0] = 0;
    u64 next[CMP_MAX_CODE_BITS + 1] = {};
    u64 code = 0;
    for (unsigned bits = 1; bits <= CMP_MAX_CODE_BITS; ++bits) {
        code       = (code + lengthCount[bits - 1]) << 1;
        next[bits] = code;
    }
    for (unsigned s = 0; s < count; ++s) {
        unsigned bits = lengths[s];
        if (!bits) {
            codes[s] = 0;
            continue;
        }
        u64 mask = ((u64)1 << bits) - 1;
        codes[s] = (u32)(~next[bits]++ & mask);
    }
}

// The fixed code of the length entries of code tables: entry value
// v = (repeat << 5) | length, code lengths 3..16.
struct CmpEntryCode {
    u8  bits[CMP_ENTRY_SYMBOLS];
    u32 code[CMP_ENTRY_SYMBOLS];
};
extern const CmpEntryCode g_cmpEntryCode;

// True when two buffers share a byte; an empty buffer overlaps nothing.
inline bool CmpOverlaps (const void * a, size_t aBytes, const void * b, size_t bBytes) {
    if (!aBytes || !bBytes)
        return false;
    uintptr_t a0 = (uintptr_t)a, b0 = (uintptr_t)b;
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}
