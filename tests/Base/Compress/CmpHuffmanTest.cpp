// CmpHuffmanTest: tests of the encoder's code tables.
// Huffman lengths within 31 bits, the single-symbol rule, and the run-length form read back by the tests' reader.
#include "Base/Compress/CmpEncoder.h"
#include "TestStreamParser.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Sum of 2^-length over the used symbols, in units of 2^-31.
uint64_t CodeSpace (const u8 * lengths, unsigned count) {
    uint64_t sum = 0;
    for (unsigned s = 0; s < count; ++s)
        if (lengths[s])
            sum += 1ull << (31 - lengths[s]);
    return sum;
}

std::vector<uint8_t> WriteTable (const std::vector<u8> & lengths) {
    std::vector<uint8_t> buffer(4096);
    CCmpBitWriter        writer(buffer.data(), (unsigned)buffer.size());
    CmpWriteTable(&writer, lengths.data(), (unsigned)lengths.size());
    writer.Flush();
    EXPECT_FALSE(writer.Overflowed());
    buffer.resize(writer.Bytes());
    return buffer;
}

} // namespace

TEST(CmpHuffman, UnusedAndSingleSymbolTables) {
    u32 freqs[CMP_DIST_SYMBOLS] = {};
    u8  lengths[CMP_DIST_SYMBOLS];
    EXPECT_EQ(CmpBuildLengths(freqs, CMP_DIST_SYMBOLS, lengths), 0u);

    // One used symbol: the table ends at it and it takes the zero-bit code.
    freqs[5] = 1000;
    memset(lengths, 0xEE, sizeof(lengths));
    EXPECT_EQ(CmpBuildLengths(freqs, CMP_DIST_SYMBOLS, lengths), 6u);
    for (u8 length : lengths)
        EXPECT_EQ(length, 0);

    freqs[2] = 1;
    EXPECT_EQ(CmpBuildLengths(freqs, CMP_DIST_SYMBOLS, lengths), 6u);
    EXPECT_EQ(lengths[2], 1);
    EXPECT_EQ(lengths[5], 1);
}

TEST(CmpHuffman, LengthsAreCompleteAndFollowFrequency) {
    std::mt19937 rng(5);
    for (int round = 0; round < 50; ++round) {
        u32 freqs[CMP_DELTA_SYMBOLS];
        for (u32 & f : freqs)
            f = rng() % 3 ? 0 : rng() % (1u << (rng() % 16));
        u8       lengths[CMP_DELTA_SYMBOLS];
        unsigned count = CmpBuildLengths(freqs, CMP_DELTA_SYMBOLS, lengths);
        unsigned used  = 0;
        for (u32 f : freqs)
            used += f != 0;
        for (unsigned s = 0; s < CMP_DELTA_SYMBOLS; ++s) {
            EXPECT_EQ(lengths[s] != 0, used > 1 && freqs[s] != 0);
            if (freqs[s]) {
                EXPECT_LT(s, count);
            }
        }
        if (used < 2)
            continue;
        EXPECT_EQ(CodeSpace(lengths, count), 1ull << 31) << "a Huffman code is complete";
        for (unsigned a = 0; a < count; ++a)
            for (unsigned b = 0; b < count; ++b)
                if (freqs[a] && freqs[b] && freqs[a] > freqs[b]) {
                    EXPECT_LE(lengths[a], lengths[b]);
                }
    }
}

TEST(CmpHuffman, DeepTreesAreLimitedTo31Bits) {
    // Fibonacci frequencies make a Huffman tree as deep as it gets: 44 levels.
    u32 freqs[45];
    freqs[0] = freqs[1] = 1;
    for (unsigned i = 2; i < 45; ++i)
        freqs[i] = freqs[i - 1] + freqs[i - 2];
    u8 lengths[45];
    ASSERT_EQ(CmpBuildLengths(freqs, 45, lengths), 45u);
    for (unsigned s = 0; s < 45; ++s) {
        EXPECT_GE(lengths[s], 1);
        EXPECT_LE(lengths[s], 31);
        if (s > 1) {
            EXPECT_LE(lengths[s], lengths[s - 1]) << "more frequent, not longer";
        }
    }
    EXPECT_EQ(CodeSpace(lengths, 45), 1ull << 31);
}

TEST(CmpHuffman, SingleFFLiteralTableIsThirtyTwoRunsOfZeros) {
    u32 freqs[CMP_WINDOW_SYMBOLS] = {};
    freqs[0xFF] = 4096;
    std::vector<u8> lengths(CMP_WINDOW_SYMBOLS);
    unsigned count = CmpBuildLengths(freqs, CMP_WINDOW_SYMBOLS, lengths.data());
    ASSERT_EQ(count, 256u);
    lengths.resize(count);
    std::vector<uint8_t> stream = WriteTable(lengths);

    static const TestDecodeMap entries(TestEntryLengths());
    TestBitReader r(stream.data(), stream.size());
    EXPECT_EQ(r.Get(16), 256u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(entries.Decode(r), 224);
    EXPECT_EQ(r.Position(), 16u + 32 * 5) << "the entry 224 has a 5-bit code";
}

TEST(CmpHuffman, TablesReadBackWithRunsOfAtMostEight) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        std::vector<u8> lengths(1 + rng() % CMP_MAX_SYMBOLS);
        u8              value = 0;
        for (u8 & length : lengths) {
            if (rng() % 4 == 0)
                value = (u8)(rng() % 32);
            length = value;
        }
        std::vector<uint8_t> stream = WriteTable(lengths);
        TestBitReader        r(stream.data(), stream.size());
        std::vector<uint8_t> back;
        ASSERT_TRUE(TestReadTable(r, &back));
        EXPECT_TRUE(back == std::vector<uint8_t>(lengths.begin(), lengths.end()));
    }
}
