// TrnCodecTest: the terrain's bit store, canonical Huffman, height codec, shadow runs and block encoder against streams written from their layouts.
#include "Engine/Map/Terrain/TrnCodec.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "TestUtil.h"
#include "TrnPayloadWriter.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

const u8 * Bytes (const std::string & s) {
    return reinterpret_cast<const u8 *>(s.data());
}

//============================================================================
// Bit store
//============================================================================
TEST(TrnCodecBits, ReadsFieldsMostSignificantFirstAndZerosPastTheEnd) {
    TrnWBits w;
    w.Put(3, 5);
    w.Put(13, 0x1ABC);
    w.Put(1, 1);
    w.Put(31, 0x7FEDCBA9);
    w.Align();
    TrnBitReader r;
    TrnBitReaderInit(&r, w.bytes.data(), (unsigned)w.bytes.size());
    EXPECT_EQ(TrnBitRead(&r, 3), 5u);
    EXPECT_EQ(TrnBitRead(&r, 13), 0x1ABCu);
    EXPECT_EQ(TrnBitRead(&r, 1), 1u);
    EXPECT_EQ(TrnBitRead(&r, 31), 0x7FEDCBA9u);
    EXPECT_EQ(TrnBitBytesConsumed(&r), 6u);
    TrnBitAlign(&r);
    EXPECT_EQ(TrnBitValid(&r), 0u);
    EXPECT_EQ(TrnBitRead(&r, 17), 0u);
    EXPECT_EQ(TrnBitBytesConsumed(&r), 6u);
}

TEST(TrnCodecBits, AlignSkipsToTheNextByte) {
    const u8     data[3] = { 0xFF, 0x81, 0x7E };
    TrnBitReader r;
    TrnBitReaderInit(&r, data, 3);
    TrnBitSkip(&r, 0);
    EXPECT_EQ(TrnBitBytesConsumed(&r), 0u);
    TrnBitSkip(&r, 3);
    TrnBitAlign(&r);
    EXPECT_EQ(TrnBitBytesConsumed(&r), 1u);
    EXPECT_EQ(TrnBitPeek(&r, 8), 0x81u);
    TrnBitAlign(&r);
    EXPECT_EQ(TrnBitRead(&r, 16), 0x817Eu);
    EXPECT_EQ(TrnBitValid(&r), 0u);
}

TEST(TrnCodecBits, WriterMatchesTheReaderAndStopsAtItsEnd) {
    u8           buf[8] = {};
    TrnBitWriter w;
    TrnBitWriterInit(&w, buf, 5);
    TrnBitWrite(&w, 31, 0x12345678 >> 1);
    TrnBitWrite(&w, 7, 0x55);
    TrnBitWrite(&w, 5, 0x1F);
    TrnBitFlush(&w);
    TrnBitReader r;
    TrnBitReaderInit(&r, buf, 5);
    EXPECT_EQ(TrnBitRead(&r, 31), 0x12345678u >> 1);
    EXPECT_EQ(TrnBitRead(&r, 7), 0x55u);
    EXPECT_EQ(TrnBitRead(&r, 2), 3u);   // the last byte holds what fitted
    EXPECT_EQ(buf[5], 0);               // nothing past the end
    EXPECT_ASSERTION(TrnBitSkip(&r, 32), "bits < 32");
}

//============================================================================
// Canonical Huffman
//============================================================================
// A table of counts (lengths 1 .. counts.size()) and symbols, countWidth + 1
// bits per count.
std::string Table (const std::vector<u32> & counts, const std::vector<u32> & symbols, unsigned countWidth = 7,
                   unsigned maxLength = 18, const std::string & tail = "") {
    TrnWBits w;
    w.Put(8, countWidth);
    for (unsigned l = 1; l <= maxLength; ++l)
        w.Put(countWidth + 1 > 31 ? 31 : countWidth + 1, l <= counts.size() ? counts[l - 1] : 0);
    for (u32 s : symbols)
        w.Put(10, s);
    for (char c : tail)
        w.Put(1, c == '1');
    w.Align();
    w.bytes += std::string(8, '\0');
    return w.bytes;
}

struct HuffCase {
    const char *          name;
    std::vector<u32>      counts;
    std::vector<u32>      symbols;
    std::string           bits;     // codes to decode
    std::vector<unsigned> expect;
};

TEST(TrnCodecHuffman, DecodesCanonicalCodes) {
    std::vector<u32> many(300);
    for (unsigned i = 0; i < 300; ++i)
        many[i] = 1000 - i;
    const HuffCase cases[] = {
        { "one length-1 code", { 1 }, { 77 }, "0000", { 77, 77, 77, 77 } },
        { "00, 010, 011", { 0, 1, 2 }, { 5, 6, 7 }, "00010011", { 5, 6, 7 } },
        { "nine-bit codes past the fast table", { 0, 0, 0, 0, 0, 0, 0, 0, 300 }, many,
          "000000000" "100101011" "000000001", { 1000, 1000 - 299, 999 } },
        { "mixed lengths", { 1, 0, 0, 0, 0, 0, 0, 0, 0, 4 }, { 9, 1, 2, 3, 4 }, "0" "1000000011" "0" "1000000000",
          { 9, 4, 9, 1 } },
    };
    for (const HuffCase & c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = Table(c.counts, c.symbols, 9, 18, c.bits);
        TrnBitReader      r;
        TrnBitReaderInit(&r, data.data(), (unsigned)data.size());
        TrnHuffLengths lengths;
        ASSERT_TRUE(TrnHuffReadLengths(&lengths, &r, 1024, 18, 8));
        TrnHuffman huff;
        TrnHuffBuild(&huff, &lengths);
        for (unsigned expect : c.expect)
            EXPECT_EQ(TrnHuffDecode(&huff, &r), expect);
    }
}

TEST(TrnCodecHuffman, RefusesTablesThatCannotBeACode) {
    struct Case {
        const char *     name;
        std::vector<u32> counts;
        unsigned         countWidth;
    };
    const Case cases[] = {
        { "count width of 32 bits", { 1 }, 31 },
        { "over-subscribed length 1", { 3 }, 7 },
        { "over-subscribed across lengths", { 1, 2, 1 }, 7 },
        { "more symbols than the alphabet", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1025 }, 15 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = Table(c.counts, std::vector<u32>(4, 1), c.countWidth);
        TrnBitReader      r;
        TrnBitReaderInit(&r, data.data(), (unsigned)data.size());
        TrnHuffLengths lengths;
        EXPECT_FALSE(TrnHuffReadLengths(&lengths, &r, 1024, 18, 8));
    }
    // Counts that end the data leave no table.
    TrnWBits w;
    w.Put(8, 0);
    for (unsigned l = 1; l <= 16; ++l)
        w.Put(1, 0);
    TrnBitReader r;
    TrnBitReaderInit(&r, w.bytes.data(), (unsigned)w.bytes.size());
    TrnHuffLengths lengths;
    EXPECT_FALSE(TrnHuffReadLengths(&lengths, &r, 1024, 18, 8));
}

//============================================================================
// Height codec
//============================================================================
std::vector<float> Decode (const std::vector<TrnWChunk> & chunks, Coord2u dims, bool * ok, unsigned * used = nullptr,
                           std::string * stream = nullptr) {
    TrnWBits w;
    for (const TrnWChunk & c : chunks)
        c.Write(&w);
    const std::string data = w.bytes + "tail";
    if (stream)
        *stream = w.bytes;
    const u8 *  cursor = Bytes(data);
    TArray<u8>  out;
    *ok = TrnCodecHeightDecode(dims, &cursor, Bytes(data) + data.size(), &out);
    if (used)
        *used = (unsigned)(cursor - Bytes(data));
    std::vector<float> heights(out.Count() / 4);
    memcpy(heights.data(), out.Data(), out.Count());
    return heights;
}

std::vector<float> Expected (const std::vector<TrnWChunk> & chunks) {
    std::vector<float> out(chunks.size() * 1024);
    for (size_t i = 0; i < chunks.size(); ++i)
        chunks[i].Heights(&out[i * 1024]);
    return out;
}

TEST(TrnCodecHeight, CasesDecodeToTheTransformedCoefficients) {
    std::mt19937 rng(56);
    TrnWChunk    flat = TrnWChunk::Flat(-300);
    TrnWChunk    escape;
    escape.dcBase = -1000;
    escape.dcBits = 12;
    escape.SetDc(0);
    escape.escBase = -32768;
    escape.escBits = 16;
    escape.k[0][1] = -32768;
    escape.k[0][2] = 32767;
    escape.k[5][15] = 511;      // the one value the symbols leave to the escape
    escape.k[63][7] = -513;
    TrnWChunk random;
    random.dcBase = -2000;
    random.dcBits = 13;
    for (auto & block : random.k) {
        block[0] = -2000 + (int)(rng() % 8192);
        for (unsigned i = 1; i < 16; ++i)
            block[i] = (int)(rng() % 1200) - 600;
    }
    struct Case {
        const char *           name;
        std::vector<TrnWChunk> chunks;
        Coord2u                dims;
    };
    const Case cases[] = {
        { "15 AC symbols 512: a flat block of k0", { flat }, { 32, 32 } },
        { "escapes span -32768 .. 32767", { escape }, { 32, 32 } },
        { "random coefficients, 2 x 1 chunks", { random, flat }, { 64, 32 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        bool        ok;
        unsigned    used;
        std::string stream;
        const std::vector<float> heights = Decode(c.chunks, c.dims, &ok, &used, &stream);
        ASSERT_TRUE(ok);
        EXPECT_EQ(used, stream.size());
        EXPECT_EQ(heights, Expected(c.chunks));
    }
    bool ok;
    EXPECT_EQ(Decode({ flat }, { 32, 32 }, &ok)[0], -300.0f);
    EXPECT_EQ(Decode({ escape }, { 32, 32 }, &ok), Expected({ escape }));
}

TEST(TrnCodecHeight, AStreamCutAtAnyByteFails) {
    TrnWChunk c = TrnWChunk::Flat(7);
    c.k[3][4]   = 9;
    TrnWBits w;
    c.Write(&w);
    for (size_t cut = 0; cut < w.bytes.size(); ++cut) {
        const std::string part = w.bytes.substr(0, cut);
        const u8 *        cursor = Bytes(part);
        TArray<u8>        out;
        EXPECT_FALSE(TrnCodecHeightDecode(Coord2u{ 32, 32 }, &cursor, Bytes(part) + part.size(), &out)) << cut;
        EXPECT_EQ(cursor, Bytes(part));
    }
}

//============================================================================
// Shadow runs
//============================================================================
std::vector<u8> Line (unsigned width, unsigned firstOnes, unsigned lastOnes = 0) {
    std::vector<u8> bits((width + 7) / 8);
    for (unsigned x = 0; x < width; ++x)
        if (x < firstOnes || x >= width - lastOnes)
            bits[x / 8] |= (u8)(0x80 >> (x % 8));
    return bits;
}

TEST(TrnCodecShadow, LinesCodeBothWays) {
    struct Case {
        const char *    name;
        unsigned        width;
        std::vector<u8> bits;
        std::vector<u8> runs;
    };
    const Case cases[] = {
        { "272 zero bits", 272, Line(272, 0), { 255, 18 } },
        { "272 one bits", 272, Line(272, 272), { 0, 255, 18 } },
        { "one bit at the start", 272, Line(272, 1), { 0, 1, 255, 17 } },
        { "a run of 254", 254, Line(254, 0), { 254 } },
        { "a run of 255", 255, Line(255, 0), { 255, 1 } },
        { "a run of 508", 508, Line(508, 0), { 255, 254 } },
        { "ones at the end", 272, Line(272, 0, 3), { 255, 15, 3 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned stride = (c.width + 7) / 8;
        u8             runs[16];
        const unsigned n = TrnCodecShadowEncode(c.bits.data(), c.width, stride, 1, runs, sizeof(runs));
        EXPECT_EQ(std::vector<u8>(runs, runs + n), c.runs);
        std::vector<u8> back(stride, 0xAA);
        EXPECT_TRUE(TrnCodecShadowDecode((unsigned)c.runs.size(), c.runs.data(), back.data(), c.width, stride, 1));
        EXPECT_EQ(back, c.bits);
        // The independent writer agrees.
        const std::string w = TrnWShadowRuns(c.bits, c.width, 1);
        EXPECT_EQ(std::vector<u8>(w.begin(), w.end()), c.runs);
    }
}

TEST(TrnCodecShadow, BadRunsFailAndCapacityIsKept) {
    u8              out[34];
    const u8        over[]  = { 255, 19 };
    const u8        short_[] = { 255, 17 };
    EXPECT_FALSE(TrnCodecShadowDecode(2, over, out, 272, 34, 1));
    EXPECT_FALSE(TrnCodecShadowDecode(2, short_, out, 272, 34, 1));
    EXPECT_FALSE(TrnCodecShadowDecode(0, nullptr, out, 272, 34, 1));
    const std::vector<u8> ones = Line(272, 272);
    u8                    runs[2] = {};
    EXPECT_EQ(TrnCodecShadowEncode(ones.data(), 272, 34, 1, runs, 2), 2u);
    EXPECT_EQ(runs[0], 0);
    EXPECT_EQ(runs[1], 255);
}

//============================================================================
// Block encoder
//============================================================================
TEST(TrnCodecBlock, EqualValuesAndARamp) {
    u8 src[4 * 8], half[2 * 8] = {};
    memset(src, 200, sizeof(src));
    u8 block[16];
    TrnCodecBlockEncode(src, 8, 0x12345678, block, half);
    const u8 flat[16] = { 55, 55, 0, 0, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0 };
    EXPECT_EQ(memcmp(block, flat, 16), 0);
    EXPECT_EQ(half[0], 200);
    EXPECT_EQ(half[1], 200);
    EXPECT_EQ(half[8], 200);
    EXPECT_EQ(half[9], 200);

    // 0 .. 150 in steps of 10: lo 0, hi 150, positions (p * 3058 + 32768) >> 16.
    for (unsigned i = 0; i < 16; ++i)
        src[(i / 4) * 8 + i % 4] = (u8)(10 * i);
    TrnCodecBlockEncode(src, 8, 0, block, half);
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 105);
    static const u8 code[8] = { 0, 2, 3, 4, 5, 6, 7, 1 };
    u64             bits    = 0;
    for (unsigned i = 0; i < 6; ++i)
        bits |= (u64)block[2 + i] << (8 * i);
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned pos = (10 * i * (458752 / 150) + 32768) >> 16;
        EXPECT_EQ((bits >> (3 * i)) & 7, code[pos]) << i;
    }
    EXPECT_EQ(half[0], (0 + 10 + 40 + 50) / 4);
    EXPECT_EQ(half[9], (100 + 110 + 140 + 150) / 4);
}

} // namespace
