// MsgUtil: the message layer's cipher (its own key pre-mix, then RC4) and the resumable little-endian reader.
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgSettings.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

static inline u32 Rotl (u32 x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

static inline u32 ReadLe32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static inline void WriteLe32 (u8 * p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    p[2] = (u8)(v >> 16);
    p[3] = (u8)(v >> 24);
}

// Five steps shaped like SHA-1 rounds: each new word is rotl5 of the newest
// word plus the choice of the next three, a constant and the oldest word.
static void PreMix (u8 key[MIX_KEY_BYTES]) {
    u32 a = ReadLe32(key + 0);
    u32 b = ReadLe32(key + 4);
    u32 c = ReadLe32(key + 8);
    u32 d = ReadLe32(key + 12);
    u32 e = ReadLe32(key + 16);
    for (unsigned step = 0; step < MIX_WORDS; ++step) {
        u32 t = Rotl(a, 5) + (d ^ (b & (c ^ d))) + s_mixConstants[step] + e;
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    WriteLe32(key + 0, a);
    WriteLe32(key + 4, b);
    WriteLe32(key + 8, c);
    WriteLe32(key + 12, d);
    WriteLe32(key + 16, e);
}

void MsgCipherInit (MsgCipher * state, unsigned keyBytes, const void * key) {
    ASSERT_TEXT(keyBytes <= MIX_KEY_BYTES, "init");
    u8 mixed[MIX_KEY_BYTES];
    memset(mixed, 0, sizeof(mixed));
    for (unsigned k = 0; k < keyBytes; ++k)
        mixed[k] ^= ((const u8 *)key)[k];
    PreMix(mixed);
    CptRc4Init(state, sizeof(mixed), mixed);
}

void MsgCipherCrypt (MsgCipher * state, unsigned n, const void * in, void * out) {
    CptRc4Crypt(state, n, in, out);
}

bool MsgBitReaderRead (MsgBitReader * reader, unsigned bits, u32 mask, void * out, unsigned outBytes) {
    // Whole bytes only; 24 serves three-byte integer fields.
    ASSERT(bits >= 8 && bits <= 32 && !(bits & 7));
    ASSERT(outBytes <= sizeof(u32));
    // The usual case: a whole value at hand and nothing accumulated.
    if (!reader->bits && (unsigned)(reader->end - reader->in) >= bits / 8) {
        u32 value = 0;
        for (unsigned k = 0; k < bits / 8; ++k)
            value |= (u32)reader->in[k] << (8 * k);
        reader->in += bits / 8;
        value &= mask;
        u8 bytes[4];
        WriteLe32(bytes, value);
        memcpy(out, bytes, outBytes);
        return true;
    }
    while (reader->bits < bits) {
        if (reader->in == reader->end)
            return false;
        reader->accum |= (u32)*reader->in++ << reader->bits;
        reader->bits += 8;
    }
    u32 value = reader->accum & mask;
    reader->accum = 0;
    reader->bits  = 0;
    u8 bytes[4];
    WriteLe32(bytes, value);
    memcpy(out, bytes, outBytes);
    return true;
}
