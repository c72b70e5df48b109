// CmpRoundTripTest: tests of CmpCompress through CmpDecompress.
// A corpus of text, machine code, pixels and random bytes, the stored sizes, and the encoder's choices.
#include "Base/Compress/Cmp.h"
#include "TestCorpus.h"
#include "TestStreamParser.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const uint8_t  ROUNDTRIP_CANARY       = 0x5A;
const unsigned ROUNDTRIP_CANARY_BYTES = 64;

// Compresses into a buffer of the source's size guarded by canaries and checks
// the size rule: raw, or whole words at least one word shorter than the source.
Bytes Compress (const Bytes & source, const Bytes * old = nullptr) {
    Bytes    buffer(source.size() + ROUNDTRIP_CANARY_BYTES, ROUNDTRIP_CANARY);
    unsigned outputBytes = 0xDEADBEEF;
    CmpCompress(buffer.data(), &outputBytes, source.data(), (unsigned)source.size(),
                old ? old->data() : nullptr, old ? (unsigned)old->size() : 0, 0);
    for (size_t i = source.size(); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], ROUNDTRIP_CANARY) << "written past the output at " << i;
    EXPECT_LE(outputBytes, source.size());
    if (outputBytes == source.size()) {
        EXPECT_TRUE(memcmp(buffer.data(), source.data(), source.size()) == 0) << "raw data is the source";
    }
    else {
        EXPECT_EQ(outputBytes % 4, 0u);
        EXPECT_LE(outputBytes + 4, source.size());
    }
    buffer.resize(outputBytes < source.size() ? outputBytes : source.size());
    return buffer;
}

Bytes Decompress (const Bytes & compressed, size_t outputBytes, const Bytes * old = nullptr) {
    Bytes buffer(outputBytes + ROUNDTRIP_CANARY_BYTES, ROUNDTRIP_CANARY);
    EXPECT_EQ(CmpDecompress(buffer.data(), (unsigned)outputBytes, compressed.data(), (unsigned)compressed.size(),
                            old ? old->data() : nullptr, old ? (unsigned)old->size() : 0), 1);
    for (size_t i = outputBytes; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], ROUNDTRIP_CANARY) << "written past the output at " << i;
    buffer.resize(outputBytes);
    return buffer;
}

// Round trip; returns the compressed size.
size_t ExpectRoundTrip (const Bytes & source) {
    Bytes compressed = Compress(source);
    EXPECT_TRUE(Decompress(compressed, source.size()) == source);
    return compressed.size();
}

// A sequence over 64 symbols in which no three consecutive symbols repeat (a
// de Bruijn sequence of order 3, 262,144 symbols long), as printable bytes.
Bytes NoRepeatedTriples (size_t bytes) {
    const unsigned k = 64, n = 3;
    std::vector<unsigned> a(k * n, 0);
    Bytes                 seq;
    // The classic recursive construction, written with an explicit stack of (t, p).
    struct Frame { unsigned t, p, j; };
    std::vector<Frame> stack = { { 1, 1, 0 } };
    while (!stack.empty() && seq.size() < bytes) {
        Frame & f = stack.back();
        if (f.t > n) {
            if (n % f.p == 0)
                for (unsigned i = 1; i <= f.p && seq.size() < bytes; ++i)
                    seq.push_back((uint8_t)(0x30 + a[i]));
            stack.pop_back();
            continue;
        }
        if (f.j == 0) {
            a[f.t] = a[f.t - f.p];
            f.j    = a[f.t - f.p] + 1;
            Frame next = { f.t + 1, f.p, 0 };
            stack.push_back(next);
            continue;
        }
        if (f.j < k) {
            unsigned j = f.j++;
            a[f.t]     = j;
            Frame next = { f.t + 1, f.t, 0 };
            stack.push_back(next);
            continue;
        }
        stack.pop_back();
    }
    return seq;
}

} // namespace

//============================================================================
// Corpus
//============================================================================
TEST(CmpRoundTrip, CorpusRoundTripsAndCompresses) {
    struct Case {
        const char * name;
        Bytes        data;
        double       maxRatio;   // compressed / source; 1 means stored raw
    };
    const Case cases[] = {
        { "text", TestText(300000), 0.40 },
        { "machine code", TestMachineCode(256 * 1024), 0.75 },
        { "image", TestImage(256, 256), 0.50 },
        { "random", TestRandom(70000), 1.0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.data.size(), 65536u);
        size_t compressed = ExpectRoundTrip(c.data);
        EXPECT_LE((double)compressed, c.maxRatio * (double)c.data.size());
        if (c.maxRatio == 1.0) {
            EXPECT_EQ(compressed, c.data.size()) << "random data is stored raw";
        }
        // Pieces of every size class: short ones cannot pay for their tables.
        for (size_t size : { 1, 7, 8, 9, 33, 100, 1000, 4097, 65537 }) {
            SCOPED_TRACE(size);
            ExpectRoundTrip(Bytes(c.data.begin(), c.data.begin() + size));
        }
    }
}

TEST(CmpRoundTrip, TinySources) {
    EXPECT_EQ(Compress(Bytes()).size(), 0u);
    EXPECT_TRUE(Decompress(Bytes(), 0).empty());
    // Seven bytes cannot save a whole word: always raw.
    for (const Bytes & seven : { Bytes(7, 0), Bytes(7, 'a'), TestRandom(7) })
        EXPECT_EQ(Compress(seven), seven);
    for (size_t size = 0; size < 40; ++size) {
        ExpectRoundTrip(Bytes(size, 0));
        ExpectRoundTrip(TestText(size));
    }
}

TEST(CmpRoundTrip, MatchesReachBackAWholeWindowAndNoFurther) {
    // Random bytes repeated with a period at the window's edge: at 32,768 bytes
    // the repeats are matches, at 32,769 they are out of reach.
    for (size_t period : { 32768u, 32769u }) {
        SCOPED_TRACE(period);
        Bytes data = TestRandom(period + 20000, (unsigned)period);
        for (size_t i = period; i < data.size(); ++i)
            data[i] = data[i - period];
        Bytes     compressed = Compress(data);
        TestParse parse      = TestParseStream(compressed, data.size());
        if (period == 32768) {
            ASSERT_TRUE(parse.ok);
            bool farthest = false;
            for (const TestToken & t : parse.tokens)
                farthest |= t.kind == TEST_MATCH && t.where == 32768;
            EXPECT_TRUE(farthest);
        }
        else {
            EXPECT_EQ(compressed.size(), data.size()) << "nothing to gain within the window";
        }
        EXPECT_TRUE(Decompress(compressed, data.size()) == data);
    }
}

TEST(CmpRoundTrip, PeriodicPatternsAndLongRuns) {
    Bytes data;
    for (size_t period = 1; period < 300; period += 7) {
        Bytes unit = TestRandom(period, (unsigned)period);
        for (size_t i = 0; i < 700; ++i)
            data.push_back(unit[i % period]);
    }
    ExpectRoundTrip(data);
}

//============================================================================
// The encoder's choices
//============================================================================
TEST(CmpRoundTrip, ThousandZerosAreOneLiteralAndMatchesAtDistanceOne) {
    Bytes     data(1000, 0);
    Bytes     compressed = Compress(data);
    EXPECT_LE(compressed.size(), 40u) << "about 35 of them are the literal/length table";
    TestParse parse = TestParseStream(compressed, data.size());
    ASSERT_TRUE(parse.ok);
    EXPECT_EQ(parse.method, 0u);
    EXPECT_EQ(parse.minLength, 3u);
    ASSERT_GE(parse.tokens.size(), 2u);
    EXPECT_EQ(parse.tokens[0].kind, TEST_LITERAL);
    EXPECT_EQ(parse.tokens[0].value, 0u);
    for (size_t i = 1; i < parse.tokens.size(); ++i) {
        EXPECT_EQ(parse.tokens[i].kind, TEST_MATCH);
        EXPECT_EQ(parse.tokens[i].where, 1);
        EXPECT_LE(parse.tokens[i].value, 258u);
    }
    EXPECT_EQ(parse.tokens[1].value, 258u);
}

TEST(CmpRoundTrip, BlockHoldsAtMost65536Symbols) {
    // No three bytes repeat, so every byte is a literal; 64 byte values make
    // the literals compressible.
    Bytes full = NoRepeatedTriples(65536);
    ASSERT_EQ(full.size(), 65536u);
    TestParse parse = TestParseStream(Compress(full), full.size());
    ASSERT_TRUE(parse.ok);
    ASSERT_EQ(parse.blocks.size(), 1u);
    EXPECT_EQ(parse.blocks[0].symbolUnits, 16u);
    EXPECT_EQ(parse.tokens.size(), 65536u);

    Bytes more = NoRepeatedTriples(65537);
    parse = TestParseStream(Compress(more), more.size());
    ASSERT_TRUE(parse.ok);
    ASSERT_EQ(parse.blocks.size(), 2u);
    EXPECT_EQ(parse.blocks[1].firstToken, 65536u);
    EXPECT_EQ(parse.blocks[1].symbolUnits, 1u);
    EXPECT_TRUE(Decompress(Compress(more), more.size()) == more);
}

TEST(CmpRoundTrip, BlocksEndOnWholeUnitsOfSymbols) {
    Bytes     text       = TestText(300000, 9);
    Bytes     compressed = Compress(text);
    TestParse parse      = TestParseStream(compressed, text.size());
    ASSERT_TRUE(parse.ok);
    ASSERT_GT(parse.blocks.size(), 1u) << "matches split the blocks of text";
    for (size_t b = 0; b < parse.blocks.size(); ++b) {
        size_t end    = b + 1 < parse.blocks.size() ? parse.blocks[b + 1].firstToken : parse.tokens.size();
        size_t tokens = end - parse.blocks[b].firstToken;
        if (b + 1 < parse.blocks.size())
            EXPECT_EQ(tokens, parse.blocks[b].symbolUnits * 4096u);
        else
            EXPECT_LE(tokens, parse.blocks[b].symbolUnits * 4096u);
        EXPECT_GT(tokens, (parse.blocks[b].symbolUnits - 1) * 4096u);
    }
}

TEST(CmpRoundTripDeathTest, MisuseAsserts) {
    uint8_t  buffer[64] = {};
    unsigned bytes;
    EXPECT_ASSERTION(CmpCompress(buffer, &bytes, buffer + 32, 16, nullptr, 0, 1), "!flags");
    EXPECT_ASSERTION(CmpCompress(buffer, &bytes, buffer + 8, 16, nullptr, 0, 0), "output overlaps source");
    EXPECT_ASSERTION(CmpCompress(buffer, &bytes, buffer + 16, 16, buffer + 24, 8, 0), "source overlaps oldSourceData");
}
