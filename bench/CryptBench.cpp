// CryptBench: hash and cipher speed against a plain copy, and the key exchange against a frame.
#include "Bench.h"
#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/BigNum.h"

#include <string.h>
#include <vector>

static const unsigned kBufferBytes = 1 << 20;
static const int      kPasses      = 16;

static double MbPerSecond (double seconds) {
    return double(kBufferBytes) * kPasses / seconds / 1e6;
}

// Throughput of one piece of work beside the copy of the same bytes: the
// ratio says how many copies of the buffer one pass costs.
static void ReportThroughput (const char * name, double seconds, double copySeconds) {
    printf("%-26s %9.1f MB/s   %-26s %9.1f MB/s   ratio %6.2f\n", name, MbPerSecond(seconds),
           "memcpy of the same buffer", MbPerSecond(copySeconds), seconds / copySeconds);
    fflush(stdout);
}

int main () {
    std::vector<u8> source(kBufferBytes), target(kBufferBytes);
    for (unsigned i = 0; i < kBufferBytes; ++i)
        source[i] = (u8)(i * 2654435761u >> 13);

    double copy = BenchTime([&] {
        for (int p = 0; p < kPasses; ++p) {
            source[p] ^= 1;     // a copy the optimiser cannot skip
            memcpy(target.data(), source.data(), kBufferBytes);
            BenchKeep(target[p]);
        }
    });

    u32    sha1Digest[5];
    double sha1 = BenchTime([&] {
        for (int p = 0; p < kPasses; ++p)
            CptProcessV(CPT_ALG_SHA1, sha1Digest, kBufferBytes, source.data());
        BenchKeep(sha1Digest);
    });
    ReportThroughput("SHA-1", sha1, copy);

    u8     sha256Digest[32];
    double sha256 = BenchTime([&] {
        for (int p = 0; p < kPasses; ++p)
            CptProcessV(CPT_ALG_SHA256, sha256Digest, kBufferBytes, source.data());
        BenchKeep(sha256Digest);
    });
    ReportThroughput("SHA-256", sha256, copy);

    const u8   key[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    HCryptKey  rc4Key  = CptKeyCreate(CPT_ALG_RC4, sizeof(key), key);
    TArray<u8> out;
    out.SetCount(kBufferBytes);
    double rc4 = BenchTime([&] {
        for (int p = 0; p < kPasses; ++p)
            CptProcess(rc4Key, &out, kBufferBytes, source.data());
        BenchKeep(out[0]);
    });
    HandleClose(rc4Key);
    ReportThroughput("RC4", rc4, copy);

    // The key exchange: a 512-bit private exponent drawn from a 20-byte seed,
    // raised against a 512-bit modulus whose top digit is all ones.
    BigNum modulus, base, seed, exponent, result;
    u32    digits[16];
    for (unsigned i = 0; i < 16; ++i)
        digits[i] = 0x9E3779B9u * (i + 1) ^ 0x7F4A7C15u;
    digits[0] |= 1;
    digits[15] = 0xFFFFFFFF;
    BigNumInitBytes(&modulus, sizeof(digits), digits);
    for (unsigned i = 0; i < 16; ++i)
        digits[i] = 0x85EBCA6Bu * (i + 7);
    digits[15] = 0x12345678;
    BigNumInitBytes(&base, sizeof(digits), digits);
    const u8 seedBytes[20] = { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4 };
    BigNumInitBytes(&seed, sizeof(seedBytes), seedBytes);
    BigNumRandom(&exponent, 512, &seed);

    const int kPowMods = 20;
    double    powMod   = BenchTime([&] {
        for (int i = 0; i < kPowMods; ++i)
            BigNumPowMod(&result, base, exponent, modulus);
        BenchKeep(result[0]);
    }) / kPowMods;
    const double frameMs = 16.0;
    printf("%-26s %9.3f ms     %-26s %9.3f ms     ratio %6.3f\n", "512-bit modular power", powMod * 1e3,
           "one 16 ms frame", frameMs, powMod * 1e3 / frameMs);
    printf("%-26s %9.3f ms     %-26s %9.3f ms     ratio %6.3f\n", "key exchange (2 powers)", 2 * powMod * 1e3,
           "one 16 ms frame", frameMs, 2 * powMod * 1e3 / frameMs);
    return 0;
}
