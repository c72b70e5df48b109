// CptSha256: SHA-256 with the standard big-endian digest.
#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

static const u32 s_roundConstants[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

static inline u32 Rotr (u32 x, unsigned n) {
    return (x >> n) | (x << (32 - n));
}

static void Compress (u32 state[8], const u8 block[64]) {
    // The schedule lives in a ring of 16 words, expanded as the rounds need
    // it (see the SHA-1 compression for why not all at once).
    u32 w[16];
    for (unsigned t = 0; t < 16; ++t) {
        const u8 * p = block + 4 * t;
        w[t]         = ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
    }

    auto word = [&w](unsigned t) {
        if (t >= 16) {
            u32 w15 = w[(t + 1) & 15];
            u32 w2  = w[(t + 14) & 15];
            u32 s0  = Rotr(w15, 7) ^ Rotr(w15, 18) ^ (w15 >> 3);
            u32 s1  = Rotr(w2, 17) ^ Rotr(w2, 19) ^ (w2 >> 10);
            w[t & 15] += s0 + w[(t + 9) & 15] + s1;
        }
        return w[t & 15];
    };

    u32 a = state[0], b = state[1], c = state[2], d = state[3];
    u32 e = state[4], f = state[5], g = state[6], h = state[7];
    // Eight rounds per pass with the roles of the words rotated in the
    // names, so that no round moves a word from one register to another.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, t)                                                  \
    do {                                                                                         \
        u32 temp1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) +        \
                    s_roundConstants[t] + word(t);                                               \
        u32 temp2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));   \
        d += temp1;                                                                              \
        h  = temp1 + temp2;                                                                      \
    } while (0)
    for (unsigned t = 0; t < 64; t += 8) {
        SHA256_ROUND(a, b, c, d, e, f, g, h, t);
        SHA256_ROUND(h, a, b, c, d, e, f, g, t + 1);
        SHA256_ROUND(g, h, a, b, c, d, e, f, t + 2);
        SHA256_ROUND(f, g, h, a, b, c, d, e, t + 3);
        SHA256_ROUND(e, f, g, h, a, b, c, d, t + 4);
        SHA256_ROUND(d, e, f, g, h, a, b, c, t + 5);
        SHA256_ROUND(c, d, e, f, g, h, a, b, t + 6);
        SHA256_ROUND(b, c, d, e, f, g, h, a, t + 7);
    }
#undef SHA256_ROUND
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void CptSha256Init (CptSha256Context * shsInfo) {
    ASSERT(shsInfo);
    static const u32 s_initial[8] = {
        0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19,
    };
    MemCopy(shsInfo->state, s_initial, sizeof(s_initial));
    shsInfo->bitCount = 0;
    shsInfo->partial  = 0;
}

void CptSha256Update (CptSha256Context * shsInfo, const void * buffer, unsigned bytes) {
    ASSERT(shsInfo);
    ASSERT(buffer || !bytes);
    if (!bytes)
        return;
    const u8 * data = (const u8 *)buffer;
    shsInfo->bitCount += (u64)bytes << 3;

    if (shsInfo->partial) {
        unsigned take = 64 - shsInfo->partial;
        if (bytes < take) {
            MemCopy(shsInfo->block + shsInfo->partial, data, bytes);
            shsInfo->partial += bytes;
            return;
        }
        MemCopy(shsInfo->block + shsInfo->partial, data, take);
        Compress(shsInfo->state, shsInfo->block);
        shsInfo->partial = 0;
        data  += take;
        bytes -= take;
    }
    for (; bytes >= 64; data += 64, bytes -= 64)
        Compress(shsInfo->state, data);
    if (bytes)
        MemCopy(shsInfo->block, data, bytes);
    shsInfo->partial = bytes;
}

void CptSha256Final (CptSha256Context * shsInfo, u8 digest[32]) {
    ASSERT(shsInfo);
    ASSERT(digest);
    u8 *     block   = shsInfo->block;
    unsigned partial = shsInfo->partial;
    block[partial++] = 0x80;
    if (partial > 56) {
        MemZero(block + partial, 64 - partial);
        Compress(shsInfo->state, block);
        partial = 0;
    }
    MemZero(block + partial, 56 - partial);
    for (unsigned i = 0; i < 8; ++i)
        block[56 + i] = (u8)(shsInfo->bitCount >> (56 - 8 * i));
    Compress(shsInfo->state, block);

    for (unsigned i = 0; i < 8; ++i) {
        u32 word          = shsInfo->state[i];
        digest[4 * i]     = (u8)(word >> 24);
        digest[4 * i + 1] = (u8)(word >> 16);
        digest[4 * i + 2] = (u8)(word >> 8);
        digest[4 * i + 3] = (u8)word;
    }
    MemZeroSecure(shsInfo, sizeof(*shsInfo));
}
