// CptSha1: SHA-1 whose digest stays in the form of its five native chaining words.
#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

static inline u32 Rotl (u32 x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

static inline u32 LoadBig (const u8 * p) {
    return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
}

static void Compress (u32 digest[5], const u8 block[64]) {
    // The schedule is expanded in a ring of 16 words as the steps need it:
    // expanding all 80 words first invites the vectoriser to store pairs of
    // words and read them back across the pairs, which stalls every load.
    u32 w[16];
    for (unsigned t = 0; t < 16; ++t)
        w[t] = LoadBig(block + 4 * t);
    auto word = [&w](unsigned t) {
        if (t < 16)
            return w[t];
        u32 next   = Rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = next;
        return next;
    };

    u32 a = digest[0], b = digest[1], c = digest[2], d = digest[3], e = digest[4];
    // Five steps per pass with the roles of the words rotated in the names,
    // so that no step moves a word from one register to another.
#define SHA1_STEP(a, b, c, d, e, f, k, word)            \
    e += Rotl(a, 5) + (f) + (k) + (word);               \
    b  = Rotl(b, 30)
#define SHA1_FIVE(f, k, t)                              \
    SHA1_STEP(a, b, c, d, e, f(b, c, d), k, word(t));      \
    SHA1_STEP(e, a, b, c, d, f(a, b, c), k, word(t + 1));  \
    SHA1_STEP(d, e, a, b, c, f(e, a, b), k, word(t + 2));  \
    SHA1_STEP(c, d, e, a, b, f(d, e, a), k, word(t + 3));  \
    SHA1_STEP(b, c, d, e, a, f(c, d, e), k, word(t + 4))
#define CHOICE(x, y, z)   (((x) & (y)) | (~(x) & (z)))
#define PARITY(x, y, z)   ((x) ^ (y) ^ (z))
#define MAJORITY(x, y, z) (((x) & (y)) | ((x) & (z)) | ((y) & (z)))
    for (unsigned t = 0; t < 20; t += 5) {
        SHA1_FIVE(CHOICE, 0x5A827999, t);
    }
    for (unsigned t = 20; t < 40; t += 5) {
        SHA1_FIVE(PARITY, 0x6ED9EBA1, t);
    }
    for (unsigned t = 40; t < 60; t += 5) {
        SHA1_FIVE(MAJORITY, 0x8F1BBCDC, t);
    }
    for (unsigned t = 60; t < 80; t += 5) {
        SHA1_FIVE(PARITY, 0xCA62C1D6, t);
    }
#undef SHA1_STEP
#undef SHA1_FIVE
#undef CHOICE
#undef PARITY
#undef MAJORITY
    digest[0] += a;
    digest[1] += b;
    digest[2] += c;
    digest[3] += d;
    digest[4] += e;
}

void CptSha1Init (CptSha1Context * shsInfo, u32 digest[5]) {
    ASSERT(shsInfo);
    ASSERT(digest);
    digest[0]          = 0x67452301;
    digest[1]          = 0xEFCDAB89;
    digest[2]          = 0x98BADCFE;
    digest[3]          = 0x10325476;
    digest[4]          = 0xC3D2E1F0;
    shsInfo->countLow  = 0;
    shsInfo->countHigh = 0;
}

void CptSha1Update (CptSha1Context * shsInfo, u32 digest[5], const void * buffer, unsigned bytes) {
    ASSERT(shsInfo);
    ASSERT(digest);
    ASSERT(buffer || !bytes);
    if (!bytes)
        return;
    const u8 * data    = (const u8 *)buffer;
    unsigned   partial = (shsInfo->countLow >> 3) & 63;

    u64 bits = ((u64)shsInfo->countHigh << 32 | shsInfo->countLow) + ((u64)bytes << 3);
    shsInfo->countLow  = (u32)bits;
    shsInfo->countHigh = (u32)(bits >> 32);

    if (partial) {
        unsigned take = 64 - partial;
        if (bytes < take) {
            MemCopy(shsInfo->block + partial, data, bytes);
            return;
        }
        MemCopy(shsInfo->block + partial, data, take);
        Compress(digest, shsInfo->block);
        data  += take;
        bytes -= take;
    }
    // Whole blocks straight from the caller's buffer.
    for (; bytes >= 64; data += 64, bytes -= 64)
        Compress(digest, data);
    if (bytes)
        MemCopy(shsInfo->block, data, bytes);
}

void CptSha1Final (CptSha1Context * shsInfo, u32 digest[5]) {
    ASSERT(shsInfo);
    ASSERT(digest);
    unsigned partial = (shsInfo->countLow >> 3) & 63;
    u32      low     = shsInfo->countLow;
    u32      high    = shsInfo->countHigh;

    u8 * block       = shsInfo->block;
    block[partial++] = 0x80;
    if (partial > 56) {
        MemZero(block + partial, 64 - partial);
        Compress(digest, block);
        partial = 0;
    }
    MemZero(block + partial, 56 - partial);
    for (unsigned i = 0; i < 4; ++i) {
        block[56 + i] = (u8)(high >> (24 - 8 * i));
        block[60 + i] = (u8)(low >> (24 - 8 * i));
    }
    Compress(digest, block);
    MemZeroSecure(shsInfo, sizeof(*shsInfo));
}
