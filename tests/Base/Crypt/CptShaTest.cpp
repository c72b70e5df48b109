// CptShaTest: tests of SHA-1 and SHA-256 on the standard vectors and on input split across calls.
#include "Base/Crypt/Cpt.h"

#include <gtest/gtest.h>
#include "TestHex.h"
#include "TestUtil.h"
#include <string.h>
#include <string>
#include <vector>

namespace {

const char kMessage448[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// SHA-1 digests are held as five native words: word k is the standard
// digest's bytes 4k .. 4k + 3 read big-endian.
std::vector<u32> Sha1Words (const char * hex) {
    std::vector<u8>  b = TestHexBytes(hex);
    std::vector<u32> words;
    for (size_t k = 0; k < 5; ++k)
        words.push_back((u32)b[4 * k] << 24 | (u32)b[4 * k + 1] << 16 | (u32)b[4 * k + 2] << 8 | b[4 * k + 3]);
    return words;
}

std::vector<u32> Sha1 (unsigned count, const unsigned sizes[], const void * const buffers[]) {
    u32 digest[5];
    CptHash(CPT_ALG_SHA1, digest, count, sizes, buffers);
    return std::vector<u32>(digest, digest + 5);
}

std::vector<u8> Sha256 (unsigned count, const unsigned sizes[], const void * const buffers[]) {
    u8 digest[32];
    CptHash(CPT_ALG_SHA256, digest, count, sizes, buffers);
    return std::vector<u8>(digest, digest + 32);
}

// Test bytes that are not all alike, so that a block taken twice or
// skipped changes the digest.
std::vector<u8> Pattern (size_t bytes) {
    std::vector<u8> data(bytes);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = (u8)(i * 7 + 3);
    return data;
}

struct Vector {
    size_t       bytes;     // of Pattern(), or of the named message
    const char * sha1;
    const char * sha256;
};

// Lengths around the padding boundaries: 55 leaves room for the length in
// the same block, 56 does not; 63, 64 and 65 straddle the block boundary.
const Vector kPatternVectors[] = {
    { 55, "ddf57317ef34bfee3b6df83d359098930eb278bc", "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b" },
    { 56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369", "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27" },
    { 63, "c55856749bef509bdfe6bfebfc7bf4e793e82132", "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055" },
    { 64, "bede92be29c3874e1b54ddc77988d606fc857a8e", "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241" },
    { 65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f", "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e" },
    { 119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23", "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e" },
    { 120, "82134b02fb3f702491be9bed581eeab59334acb2", "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5" },
    { 128, "a09133e6730ffe899efb70204cb5646cd5dc24ee", "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6" },
    { 200, "892b673ca3c696ab13ab8aab3cf3abfbc3aaeb3b", "2c7e18c942ef065b526a2d4e5546283749cd3ddfb51d8fc71f42717363685f46" },
};

} // namespace

TEST(CptSha, StandardVectors) {
    std::string million(1000000, 'a');
    struct {
        const char * name;
        const void * data;
        unsigned     bytes;
        const char * sha1;
        const char * sha256;
    } const cases[] = {
        { "empty", "", 0, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
          "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "abc", 3, "a9993e364706816aba3e25717850c26c9cd0d89d",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "448 bits", kMessage448, 56, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "million a", million.data(), 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
          "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (const auto & c : cases) {
        EXPECT_EQ(Sha1(1, &c.bytes, &c.data), Sha1Words(c.sha1)) << c.name;
        EXPECT_EQ(Sha256(1, &c.bytes, &c.data), TestHexBytes(c.sha256)) << c.name;

        u32 words[5];
        CptProcessV(CPT_ALG_SHA1, words, c.bytes, c.data);
        EXPECT_EQ(std::vector<u32>(words, words + 5), Sha1Words(c.sha1)) << c.name;
        u8 digest[32];
        CptProcessV(CPT_ALG_SHA256, digest, c.bytes, c.data);
        EXPECT_EQ(std::vector<u8>(digest, digest + 32), TestHexBytes(c.sha256)) << c.name;
    }
}

TEST(CptSha, Sha1DigestIsNativeWords) {
    // The first byte of the standard digest is the most significant byte of
    // the first word, so it stands fourth in memory.
    u32 digest[5];
    CptProcessV(CPT_ALG_SHA1, digest, 3, "abc");
    const u8 expected[20] = { 0x36, 0x3E, 0x99, 0xA9, 0x6A, 0x81, 0x06, 0x47, 0x71, 0x25,
                              0x3E, 0xBA, 0x6C, 0xC2, 0x50, 0x78, 0x9D, 0xD8, 0xD0, 0x9C };
    EXPECT_EQ(memcmp(digest, expected, sizeof(expected)), 0);
    EXPECT_EQ(digest[0], 0xA9993E36u);
}

TEST(CptSha, EmptyListIsEmptyInput) {
    EXPECT_EQ(Sha1(0, nullptr, nullptr), Sha1Words("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(Sha256(0, nullptr, nullptr), TestHexBytes("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

TEST(CptSha, PaddingBoundaries) {
    for (const Vector & v : kPatternVectors) {
        std::vector<u8> data  = Pattern(v.bytes);
        unsigned        bytes = (unsigned)v.bytes;
        const void *    ptr   = data.data();
        EXPECT_EQ(Sha1(1, &bytes, &ptr), Sha1Words(v.sha1)) << v.bytes;
        EXPECT_EQ(Sha256(1, &bytes, &ptr), TestHexBytes(v.sha256)) << v.bytes;
    }
}

TEST(CptSha, InputSplitAcrossCalls) {
    const unsigned splits[] = { 1, 55, 56, 63, 64, 65 };
    for (const Vector & v : kPatternVectors) {
        std::vector<u8> data = Pattern(v.bytes);
        for (unsigned first : splits) {
            if (first > v.bytes)
                continue;
            // Two pieces, and three with an empty one between them.
            unsigned     sizes2[]   = { first, (unsigned)v.bytes - first };
            const void * buffers2[] = { data.data(), data.data() + first };
            EXPECT_EQ(Sha1(2, sizes2, buffers2), Sha1Words(v.sha1)) << v.bytes << " split at " << first;
            EXPECT_EQ(Sha256(2, sizes2, buffers2), TestHexBytes(v.sha256)) << v.bytes << " split at " << first;

            unsigned     sizes3[]   = { first, 0, (unsigned)v.bytes - first };
            const void * buffers3[] = { data.data(), nullptr, data.data() + first };
            EXPECT_EQ(Sha1(3, sizes3, buffers3), Sha1Words(v.sha1)) << v.bytes << " split at " << first;
            EXPECT_EQ(Sha256(3, sizes3, buffers3), TestHexBytes(v.sha256)) << v.bytes << " split at " << first;
        }
    }
}

TEST(CptSha, ByteAtATime) {
    const Vector &  v    = kPatternVectors[arrsize(kPatternVectors) - 1];
    std::vector<u8> data = Pattern(v.bytes);

    CptSha1Context   sha1;
    u32              words[5];
    CptSha256Context sha256;
    u8               digest[32];
    CptSha1Init(&sha1, words);
    CptSha256Init(&sha256);
    for (u8 b : data) {
        CptSha1Update(&sha1, words, &b, 1);
        CptSha256Update(&sha256, &b, 1);
    }
    CptSha1Final(&sha1, words);
    CptSha256Final(&sha256, digest);
    EXPECT_EQ(std::vector<u32>(words, words + 5), Sha1Words(v.sha1));
    EXPECT_EQ(std::vector<u8>(digest, digest + 32), TestHexBytes(v.sha256));
}

TEST(CptSha, Misuse) {
    u32            words[5];
    CptSha1Context context;
    EXPECT_ASSERTION(CptSha1Init(nullptr, words), "shsInfo");
    EXPECT_ASSERTION(CptSha1Init(&context, nullptr), "digest");
    CptSha1Init(&context, words);
    EXPECT_ASSERTION(CptSha1Update(&context, words, nullptr, 1), "buffer || !bytes");
    EXPECT_ASSERTION(CptProcessV(3, words, 3, "abc"), "No valid case for switch variable 'algorithm'");
}
