// CptHashFuzz: SHA-1, SHA-256 and the archive's CRC-32 over untrusted buffers, whole and in pieces, against references.
#include "FuzzUtil.h"

#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Crc.h"

#include <algorithm>
#include <vector>

// Layout: a control byte (bits 0-2: number of split points, bits 3-5: how
// many bytes the whole buffer is moved off its heap alignment), then that
// many u16 little-endian split points (each taken modulo the data's length
// + 1, in any order), then the data (the rest).
//
// The references below are written from the definitions in FIPS 180-4 and
// share nothing with the product's code: even the constants are derived
// here from the roots of primes, as the standard defines them.

typedef unsigned __int128 u128;

static u32 Rotl (u32 x, unsigned n) {
    return n ? (x << n) | (x >> (32 - n)) : x;
}

static u32 Rotr (u32 x, unsigned n) {
    return Rotl(x, (32 - n) & 31);
}

// floor(value ^ (1 / root) * 2^32) for value < 2^10, by bisection on exact integers.
static u64 RootFixed (u64 value, unsigned root) {
    u128 target = (u128)value << (32 * root);
    u64  low = 0, high = (u64)1 << 40;
    while (high - low > 1) {
        u64  mid   = low + (high - low) / 2;
        u128 power = 1;
        for (unsigned k = 0; k < root; ++k)
            power *= mid;
        (power <= target ? low : high) = mid;
    }
    return low;
}

static bool IsPrime (unsigned n) {
    for (unsigned d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return n >= 2;
}

// The message padded to whole 64-byte blocks: a 1 bit, zeros, the 64-bit big-endian bit length.
static std::vector<u8> Pad (const u8 * data, unsigned bytes) {
    std::vector<u8> padded(data, data + bytes);
    padded.push_back(0x80);
    while (padded.size() % 64 != 56)
        padded.push_back(0);
    u64 bits = (u64)bytes * 8;
    for (int shift = 56; shift >= 0; shift -= 8)
        padded.push_back((u8)(bits >> shift));
    return padded;
}

static u32 Word (const u8 * p) {
    return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
}

// SHA-1 (FIPS 180-4, 6.1) into the standard 20-byte big-endian digest.
static void RefSha1 (const u8 * data, unsigned bytes, u8 digest[20]) {
    // K: 2^30 times the square roots of 2, 3, 5 and 10.
    static const unsigned roots[4] = { 2, 3, 5, 10 };
    static u32            k[4];
    if (!k[0])
        for (unsigned t = 0; t < 4; ++t)
            k[t] = (u32)(RootFixed(roots[t], 2) >> 2);
    u32 h[5] = { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 };

    std::vector<u8> padded = Pad(data, bytes);
    for (size_t block = 0; block < padded.size(); block += 64) {
        u32 w[80];
        for (unsigned t = 0; t < 80; ++t)
            w[t] = t < 16 ? Word(&padded[block + 4 * t]) : Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        u32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (unsigned t = 0; t < 80; ++t) {
            u32 f = t < 20 ? (b & c) ^ (~b & d) : t < 40 ? b ^ c ^ d : t < 60 ? (b & c) ^ (b & d) ^ (c & d) : b ^ c ^ d;
            u32 temp = Rotl(a, 5) + f + e + k[t / 20] + w[t];
            e = d;
            d = c;
            c = Rotl(b, 30);
            b = a;
            a = temp;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    for (unsigned i = 0; i < 20; ++i)
        digest[i] = (u8)(h[i / 4] >> (24 - 8 * (i % 4)));
}

// SHA-256 (FIPS 180-4, 6.2) into the standard 32-byte digest.
static void RefSha256 (const u8 * data, unsigned bytes, u8 digest[32]) {
    // K: the cube roots of the first 64 primes; H: the square roots of the first 8.
    static u32  k[64], initial[8];
    static bool s_ready;
    if (!s_ready) {
        unsigned count = 0;
        for (unsigned n = 2; count < 64; ++n) {
            if (!IsPrime(n))
                continue;
            if (count < 8)
                initial[count] = (u32)RootFixed(n, 2);
            k[count++] = (u32)RootFixed(n, 3);
        }
        s_ready = true;
    }
    u32 h[8];
    memcpy(h, initial, sizeof(h));

    std::vector<u8> padded = Pad(data, bytes);
    for (size_t block = 0; block < padded.size(); block += 64) {
        u32 w[64];
        for (unsigned t = 0; t < 64; ++t) {
            if (t < 16) {
                w[t] = Word(&padded[block + 4 * t]);
                continue;
            }
            u32 s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            u32 s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t]   = s1 + w[t - 7] + s0 + w[t - 16];
        }
        u32 v[8];
        memcpy(v, h, sizeof(v));
        for (unsigned t = 0; t < 64; ++t) {
            u32 e = v[4], a = v[0];
            u32 t1 = v[7] + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & v[5]) ^ (~e & v[6])) + k[t] + w[t];
            u32 t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & v[1]) ^ (a & v[2]) ^ (v[1] & v[2]));
            memmove(v + 1, v, 7 * sizeof(u32));
            v[4] += t1;
            v[0]  = t1 + t2;
        }
        for (unsigned i = 0; i < 8; ++i)
            h[i] += v[i];
    }
    for (unsigned i = 0; i < 32; ++i)
        digest[i] = (u8)(h[i / 4] >> (24 - 8 * (i % 4)));
}

// The CRC-32 of zip, one bit at a time.
static u32 RefCrc (const u8 * data, unsigned bytes) {
    u32 crc = 0xFFFFFFFF;
    for (unsigned i = 0; i < bytes; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * input, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    unsigned splitCount = input[0] & 7;
    unsigned shift      = (input[0] >> 3) & 7;
    if (size < 1 + 2 * (size_t)splitCount)
        return 0;
    const uint8_t * data  = input + 1 + 2 * splitCount;
    unsigned        bytes = (unsigned)(size - 1 - 2 * splitCount);

    std::vector<unsigned> cuts = { 0, bytes };
    for (unsigned i = 0; i < splitCount; ++i)
        cuts.push_back((input[1 + 2 * i] | input[2 + 2 * i] << 8) % (bytes + 1));
    std::sort(cuts.begin(), cuts.end());

    // The whole buffer at the end of its block, off the heap's alignment:
    // a read past it is caught, and so would be a misaligned word load.
    FuzzBlock  whole(bytes + shift);
    memcpy(whole.data + shift, data, bytes);
    const u8 * wholeData = whole.data + shift;

    // Each piece in its own exact-size block; an empty piece is given as null.
    std::vector<FuzzBlock *>   pieces;
    std::vector<unsigned>      sizes;
    std::vector<const void *>  buffers;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        unsigned length = cuts[i + 1] - cuts[i];
        pieces.push_back(new FuzzBlock(data + cuts[i], length));
        sizes.push_back(length);
        buffers.push_back(length ? pieces.back()->data : nullptr);
    }

    // SHA-1: the product keeps the five chaining words in native order.
    u8 expect1[20], native1[20];
    RefSha1(data, bytes, expect1);
    for (unsigned i = 0; i < 20; ++i)
        native1[i] = expect1[(i & ~3u) + 3 - (i & 3)];
    u8 digest[32];
    CptProcessV(CPT_ALG_SHA1, digest, bytes, wholeData);
    FUZZ_CHECK(!memcmp(digest, native1, 20));
    memset(digest, 0xA5, sizeof(digest));
    CptHash(CPT_ALG_SHA1, digest, (unsigned)sizes.size(), sizes.data(), buffers.data());
    FUZZ_CHECK(!memcmp(digest, native1, 20));

    // SHA-256, whole and through the list.
    u8 expect256[32];
    RefSha256(data, bytes, expect256);
    CptProcessV(CPT_ALG_SHA256, digest, bytes, wholeData);
    FUZZ_CHECK(!memcmp(digest, expect256, 32));
    memset(digest, 0xA5, sizeof(digest));
    CptHash(CPT_ALG_SHA256, digest, (unsigned)sizes.size(), sizes.data(), buffers.data());
    FUZZ_CHECK(!memcmp(digest, expect256, 32));

    // CRC-32, whole and continued over the pieces.
    u32 expectCrc = RefCrc(data, bytes);
    FUZZ_CHECK(CrcUpdate(0, wholeData, bytes) == expectCrc);
    u32 crc = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
        crc = CrcUpdate(crc, buffers[i], sizes[i]);
    FUZZ_CHECK(crc == expectCrc);

    for (FuzzBlock * piece : pieces)
        delete piece;
    return 0;
}
