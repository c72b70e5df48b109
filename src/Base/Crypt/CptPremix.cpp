// CptPremix: turns key material of any length into the 20-byte key of the coded-text cipher.
#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// The mix is our own: three steps shaped like SHA-1 rounds, each with its
// own additive constant and a mask on the choice function's second input,
// then the input words added back so that every word depends on all five.
// Enciphered data was produced with exactly these constants; changing one
// makes every coded text unreadable.
static const u32 s_stepConstants[3] = { 0x6E8C3B19, 0x93D1A57F, 0x2B47E0C5 };
static const u32 s_stepMasks[3]     = { 0xF0F0F0F0, 0x0FF00FF0, 0x33CC33CC };

static inline u32 Rotl (u32 x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

static void Mix (u32 words[5]) {
    u32 a = words[0], b = words[1], c = words[2], d = words[3], e = words[4];
    for (unsigned step = 0; step < 3; ++step) {
        u32 choice = (b & (c ^ s_stepMasks[step])) | (~b & d);
        u32 temp   = Rotl(a, 5) + choice + e + s_stepConstants[step];
        e          = d;
        d          = c;
        c          = Rotl(b, 30);
        b          = a;
        a          = temp;
    }
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
    words[4] += e;
}

void CptProcessDirect (unsigned algorithm, unsigned unused, unsigned bytes, const void * data, TArray<u8> * out) {
    switch (algorithm) {
        case CPT_ALG_RC4: {
            ASSERT(bytes);
            ASSERT(data);
            ASSERT(out);
            const u8 * material = (const u8 *)data;
            u8         block[CPT_PREMIX_KEY_BYTES];
            // Short material repeats; long material folds onto the block.
            for (unsigned k = 0; k < CPT_PREMIX_KEY_BYTES; ++k)
                block[k] = material[k % bytes];
            for (unsigned k = CPT_PREMIX_KEY_BYTES; k < bytes; ++k)
                block[k % CPT_PREMIX_KEY_BYTES] ^= material[k];

            u32 words[5];
            for (unsigned w = 0; w < 5; ++w) {
                const u8 * p = block + 4 * w;
                words[w]     = (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
            }
            Mix(words);

            out->SetCount(CPT_PREMIX_KEY_BYTES);
            u8 * dst = out->Data();
            for (unsigned w = 0; w < 5; ++w) {
                dst[4 * w]     = (u8)words[w];
                dst[4 * w + 1] = (u8)(words[w] >> 8);
                dst[4 * w + 2] = (u8)(words[w] >> 16);
                dst[4 * w + 3] = (u8)(words[w] >> 24);
            }
            MemZeroSecure(block, sizeof(block));
            MemZeroSecure(words, sizeof(words));
        }
        break;

        DEFAULT_FATAL(algorithm);
    }
}
