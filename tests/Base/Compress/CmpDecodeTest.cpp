// CmpDecodeTest: tests of the decoder on streams written by the tests' own bit writer.
// Zero-bit and single-symbol tables, raw data, and corrupt streams.
#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Log.h"
#include "TestBitWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const uint8_t  DECODE_CANARY       = 0xA5;
// Output size of the corrupt streams: tables take some room, and a stream must
// stay shorter than its output to be a stream at all.
const size_t   OUTPUT              = 400;
const unsigned DECODE_CANARY_BYTES = 64;

struct Decoded {
    int   result;
    Bytes output;
    bool  canaryIntact;
    bool  loggedCorrupt;
};

// Decodes into a buffer guarded by canary bytes, noting the corrupt-data log line.
Decoded Decode (const Bytes & stream, size_t outputBytes, const Bytes * old = nullptr, size_t compressedBytes = SIZE_MAX) {
    if (compressedBytes == SIZE_MAX)
        compressedBytes = stream.size();
    Bytes buffer(outputBytes + DECODE_CANARY_BYTES, DECODE_CANARY);
    LogQueue * log = LogQueueCreate(0);
    Decoded    d;
    d.result = CmpDecompress(buffer.data(), (unsigned)outputBytes, stream.data(), (unsigned)compressedBytes,
                             old ? old->data() : nullptr, old ? (unsigned)old->size() : 0);
    d.loggedCorrupt = false;
    int severity;
    while (const wchar_t * line = LogQueueRead(log, &severity))
        if (severity == LOG_ERROR && std::wstring(line) == L"CmpDecompress(): corrupt data")
            d.loggedCorrupt = true;
    LogQueueDestroy(log);
    d.canaryIntact = true;
    for (size_t i = outputBytes; i < buffer.size(); ++i)
        d.canaryIntact &= buffer[i] == DECODE_CANARY;
    d.output.assign(buffer.begin(), buffer.begin() + outputBytes);
    return d;
}

void ExpectDecodes (const Bytes & stream, const Bytes & expected, const Bytes * old = nullptr) {
    ASSERT_LT(stream.size(), expected.size()) << "a stream must be shorter than its data";
    Decoded d = Decode(stream, expected.size(), old);
    EXPECT_EQ(d.result, 1);
    EXPECT_FALSE(d.loggedCorrupt);
    EXPECT_TRUE(d.canaryIntact);
    EXPECT_TRUE(d.output == expected);
}

void ExpectCorrupt (const Bytes & stream, size_t outputBytes, const Bytes * old = nullptr) {
    ASSERT_LT(stream.size(), outputBytes) << "otherwise the size alone makes it corrupt";
    Decoded d = Decode(stream, outputBytes, old);
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.loggedCorrupt);
    EXPECT_TRUE(d.canaryIntact);
}

// Symbols a table can code: those with a length, or the zero-bit highest symbol.
std::vector<unsigned> Usable (const TestCode & code, unsigned first, unsigned end) {
    std::vector<unsigned> result;
    bool                  any = false;
    for (uint8_t length : code.lengths)
        any |= length != 0;
    unsigned count = (unsigned)code.lengths.size();
    for (unsigned s = first; s < end && s < count; ++s)
        if (any ? code.lengths[s] != 0 : s == count - 1)
            result.push_back(s);
    return result;
}

template <class T>
T Pick (const std::vector<T> & from, std::mt19937 & rng) {
    return from[rng() % from.size()];
}

// A random stream of either method with random code tables, and the data it
// decodes to, computed from the format's rules.
struct RandomStream {
    Bytes stream;
    Bytes expected;
};

RandomStream MakeRandomStream (unsigned seed, bool delta, const Bytes & old) {
    static const unsigned maxBitsChoice[] = { 8, 12, 20, 31 };
    std::mt19937  rng(seed);
    unsigned      maxBits = maxBitsChoice[seed % 4];
    unsigned      m1      = rng() % 16;
    unsigned      m2      = rng() % 16;
    TestBitWriter w;
    Bytes         out;
    int64_t       cursor = 0, lastOld = 0;

    w.Put(delta ? 1 : 0, 4);
    w.Put(m1, 4);
    if (delta)
        w.Put(m2, 4);
    unsigned blocks = 1 + rng() % 3;
    for (unsigned b = 0; b < blocks; ++b) {
        TestCode lit, dist, pos;
        std::vector<unsigned> literals;
        do {
            // Sometimes a table that stops short of the alphabet's end.
            unsigned count = delta ? 314 : 285;
            if (rng() % 4 == 0)
                count = 257 + rng() % (count - 256);
            lit      = TestCode(TestRandomLengths(count, maxBits, rng, 30));
            literals = Usable(lit, 0, 256);
        } while (literals.empty());
        dist = TestCode(TestRandomLengths(1 + rng() % 30, maxBits, rng, 20));
        pos  = TestCode(TestRandomLengths(1 + rng() % 124, maxBits, rng, 10));
        std::vector<unsigned> lengthSyms = Usable(lit, 256, 285);
        std::vector<unsigned> oldSyms    = Usable(lit, 285, 314);
        std::vector<unsigned> distSyms   = Usable(dist, 0, 30);
        std::vector<bool>     posUsable(124);
        for (unsigned p : Usable(pos, 0, 124))
            posUsable[p] = true;

        TestPutTable(w, lit.lengths, 1 + rng() % 8);
        TestPutTable(w, dist.lengths, 1 + rng() % 8);
        if (delta)
            TestPutTable(w, pos.lengths, 1 + rng() % 8);
        unsigned units = 1 + rng() % 2;
        w.Put(units - 1, 4);
        unsigned symbols = units * 4096;
        if (b + 1 == blocks)
            symbols = symbols / 2 + rng() % (symbols / 2);     // the output fills up within the block

        for (unsigned n = 0; n < symbols; ++n) {
            unsigned kind = rng() % 4;
            if (kind == 1 && !lengthSyms.empty() && !out.empty()) {
                std::vector<unsigned> reachable;
                for (unsigned d : distSyms)
                    if (TestClassBase(d) + 1 <= out.size())
                        reachable.push_back(d);
                if (!reachable.empty()) {
                    unsigned symbol  = Pick(lengthSyms, rng);
                    unsigned code    = symbol - 256;
                    uint32_t extra   = rng() & ((1u << TestLengthExtraBits(code)) - 1);
                    size_t   length  = TestLengthBase(code) + extra + m1 + 1;
                    unsigned d       = Pick(reachable, rng);
                    uint64_t room    = out.size() - TestClassBase(d) - 1;
                    uint64_t maxDist = ((uint64_t)1 << TestClassExtraBits(d)) - 1;
                    uint32_t dExtra  = (uint32_t)(rng() % ((room < maxDist ? room : maxDist) + 1));
                    size_t   from    = out.size() - (TestClassBase(d) + dExtra + 1);
                    lit.Put(w, symbol);
                    w.Put(extra, TestLengthExtraBits(code));
                    dist.Put(w, d);
                    w.Put(dExtra, TestClassExtraBits(d));
                    for (size_t i = 0; i < length; ++i)
                        out.push_back(out[from + i]);
                    cursor += (int64_t)length;
                    continue;
                }
            }
            if (kind == 2 && delta && !oldSyms.empty()) {
                unsigned symbol = Pick(oldSyms, rng);
                unsigned code   = symbol - 285;
                uint32_t extra  = rng() & ((1u << TestLengthExtraBits(code)) - 1);
                int64_t  length = TestLengthBase(code) + extra + m2 + 1;
                int64_t  at     = rng() % 2 ? cursor + (int64_t)(rng() % 21) - 10 : (int64_t)(rng() % old.size());
                if (at >= 0 && at + length <= (int64_t)old.size()) {
                    int64_t   offset = at - cursor;
                    TestField field  = TestClassField((uint32_t)(offset > 0 ? offset : -offset));
                    unsigned  p      = 2 * field.code + (offset <= 0);
                    if (posUsable[p]) {
                        lit.Put(w, symbol);
                        w.Put(extra, TestLengthExtraBits(code));
                        pos.Put(w, p);
                        w.Put(field.extra, field.extraBits);
                        out.insert(out.end(), old.begin() + at, old.begin() + at + length);
                        int64_t jump = at > lastOld ? at - lastOld : lastOld - at;
                        cursor  = jump <= (int64_t)m2 + 1 + 255 ? at + length : cursor + length;
                        lastOld = at;
                        continue;
                    }
                }
            }
            unsigned symbol = Pick(literals, rng);
            lit.Put(w, symbol);
            out.push_back((uint8_t)symbol);
            ++cursor;
        }
    }
    return { w.Finish(), out };
}

// Writes the 4-bit method and the minimum-length fields the encoder uses.
TestBitWriter Header (unsigned method) {
    TestBitWriter w;
    w.Put(method, 4);
    w.Put(2, 4);
    if (method == 1)
        w.Put(5, 4);
    return w;
}

} // namespace

//============================================================================
// Streams of the tests' own writer
//============================================================================
TEST(CmpDecode, RandomDictionaryStreamsDecodeExactly) {
    // Random tables (incomplete codes, codes up to 31 bits, runs and single
    // length entries), several blocks, every length and distance code with
    // its extra bits, and overlapping copies.
    for (unsigned seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        RandomStream s = MakeRandomStream(seed, false, Bytes());
        ExpectDecodes(s.stream, s.expected);
    }
}

TEST(CmpDecode, RandomDeltaStreamsDecodeExactly) {
    std::mt19937 rng(7);
    Bytes        old(3000);
    for (auto & b : old)
        b = (uint8_t)rng();
    for (unsigned seed = 100; seed < 140; ++seed) {
        SCOPED_TRACE(seed);
        RandomStream s = MakeRandomStream(seed, true, old);
        ExpectDecodes(s.stream, s.expected, &old);
    }
}

TEST(CmpDecode, SingleZeroLengthEntryDecodesZeroBytesWithoutBits) {
    // Literal table: one symbol, length 0; no distance codes. Three blocks of
    // 4,096 symbols are needed, so the second and third block's tables must
    // follow the first block's symbol count directly.
    TestBitWriter w = Header(0);
    for (int block = 0; block < 3; ++block) {
        TestPutTable(w, { 0 });
        TestPutTable(w, {});
        w.Put(0, 4);
    }
    ExpectDecodes(w.Finish(), Bytes(2 * 4096 + 5, 0));
}

TEST(CmpDecode, AllZeroLengthsCodeTheHighestSymbolWithZeroBits) {
    TestBitWriter w = Header(0);
    TestPutTable(w, std::vector<uint8_t>('A' + 1, 0));
    TestPutTable(w, {});
    w.Put(0, 4);
    ExpectDecodes(w.Finish(), Bytes(100, 'A'));
}

TEST(CmpDecode, ZeroBitDistanceAndPositionCodes) {
    // Dictionary method: 'x', then matches of length 5 (code 2) whose distance
    // code 0 (distance 1) costs no bits.
    TestBitWriter w = Header(0);
    std::vector<uint8_t> lit(259, 0);
    lit['x'] = 1;
    lit[258] = 1;
    TestCode litCode(lit);
    TestPutTable(w, lit);
    TestPutTable(w, { 0 });
    w.Put(0, 4);
    litCode.Put(w, 'x');
    for (int i = 0; i < 20; ++i)
        litCode.Put(w, 258);
    ExpectDecodes(w.Finish(), Bytes(101, 'x'));

    // Delta method: old-data matches of 6 bytes whose position symbol 1
    // (offset 0) is the zero-bit highest symbol; the cursor keeps pace.
    Bytes old(300);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = (uint8_t)(i * 7 + 1);
    TestBitWriter d = Header(1);
    std::vector<uint8_t> dlit(286, 0);
    dlit[285] = 1;
    dlit[0]   = 1;
    TestCode dlitCode(dlit);
    TestPutTable(d, dlit);
    TestPutTable(d, {});
    TestPutTable(d, { 0, 0 });
    d.Put(0, 4);
    for (int i = 0; i < 50; ++i)
        dlitCode.Put(d, 285);
    ExpectDecodes(d.Finish(), old, &old);
}

TEST(CmpDecode, SingleSymbolWithALengthHasAOneBitCode) {
    // Symbol 0 of length 1 gets the canonical code 0, inverted: the bit 1.
    TestBitWriter w = Header(0);
    TestPutTable(w, { 1 });
    TestPutTable(w, {});
    w.Put(0, 4);
    for (int i = 0; i < 40; ++i)
        w.PutBit(1);
    ExpectDecodes(w.Finish(), Bytes(40, 0));

    // The bit 0 is no code of that table.
    TestBitWriter bad = Header(0);
    TestPutTable(bad, { 1 });
    TestPutTable(bad, {});
    bad.Put(0, 4);
    bad.PutBit(1);
    bad.PutBit(0);
    bad.Put(0xFFFFFFFF, 32);
    ExpectCorrupt(bad.Finish(), 40);
}

TEST(CmpDecode, ReadsZeroBitsPastTheLastWholeWord) {
    // Method 0, one zero-bit literal table, no distance codes: every field
    // after the literal table's only entry is zero, so the second word can be
    // dropped, and trailing bytes beyond a whole word are ignored.
    TestBitWriter w = Header(0);
    TestPutTable(w, { 0 });
    TestPutTable(w, {});
    w.Put(0, 4);
    Bytes stream = w.Finish();
    ASSERT_EQ(stream.size(), 8u);
    ASSERT_EQ(stream[4] | stream[5] | stream[6] | stream[7], 0);
    Bytes shorter(stream.begin(), stream.begin() + 4);
    ExpectDecodes(shorter, Bytes(100, 0));
    for (uint8_t junk : { 0x00, 0xFF }) {
        for (size_t extra = 1; extra < 4; ++extra) {
            Bytes padded = shorter;
            padded.insert(padded.end(), extra, junk);
            ExpectDecodes(padded, Bytes(100, 0));
        }
    }
}

//============================================================================
// Raw data and sizes
//============================================================================
TEST(CmpDecode, EqualSizesMeanRawData) {
    Bytes raw = { 9, 8, 7, 6, 5, 4, 3 };
    Decoded d = Decode(raw, raw.size());
    EXPECT_EQ(d.result, 1);
    EXPECT_TRUE(d.output == raw);
    EXPECT_TRUE(d.canaryIntact);

    // Raw data is data, not a stream: a method field of 15 means nothing.
    Bytes looksBad(16, 0xFF);
    EXPECT_EQ(Decode(looksBad, looksBad.size()).output, looksBad);

    EXPECT_EQ(Decode(Bytes(), 0).result, 1);
}

TEST(CmpDecode, CompressedSizeAboveOutputSizeIsCorruptData) {
    // Both sizes come from outside: a failure, not an assertion.
    Decoded d = Decode(Bytes(20, 0), 10);
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.loggedCorrupt);
    EXPECT_TRUE(d.canaryIntact);
    d = Decode(Bytes(4, 0), 0);
    EXPECT_EQ(d.result, 0);
}

//============================================================================
// Corrupt streams
//============================================================================
TEST(CmpDecode, CorruptStreamsFailCleanly) {
    Bytes old(1000);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = (uint8_t)i;

    struct Case {
        const char *         name;
        std::vector<uint8_t> stream;
        size_t               outputBytes;
        bool                 withOld;
    };
    std::vector<Case> cases;
    auto add = [&](const char * name, TestBitWriter w, size_t outputBytes = OUTPUT, bool withOld = false) {
        w.Put(0, 32);
        cases.push_back({ name, w.Finish(), outputBytes, withOld });
    };
    // A literal/length table of the literal 'a' and the length symbol given
    // (1 bit each), and a distance table of one 1-bit code.
    auto matchTables = [](TestBitWriter & w, unsigned lengthSymbol, unsigned distSymbol) {
        std::vector<uint8_t> lit(lengthSymbol + 1, 0);
        lit['a']          = 1;
        lit[lengthSymbol] = 1;
        TestPutTable(w, lit);
        std::vector<uint8_t> dist(distSymbol + 1, 0);
        dist[distSymbol] = 1;
        TestPutTable(w, dist);
    };
    // 'a' is the code 1, the length symbol the code 0; a 1-bit distance code is 1.
    const unsigned A = 1, LEN = 0, DIST = 1;

    for (unsigned method : { 2u, 3u, 15u }) {
        TestBitWriter w;
        w.Put(method, 4);
        add("method", w);
    }
    {
        TestBitWriter w = Header(0);
        TestPutTable(w, std::vector<uint8_t>(286, 0));
        add("literal table above the dictionary alphabet", w);
    }
    {
        TestBitWriter w = Header(1);
        TestPutTable(w, std::vector<uint8_t>(315, 0));
        add("literal table above the delta alphabet", w);
    }
    {
        TestBitWriter w = Header(0);
        TestPutTable(w, { 0 });
        TestPutTable(w, std::vector<uint8_t>(33, 0));
        add("distance table above its alphabet", w);
    }
    {
        TestBitWriter w = Header(1);
        TestPutTable(w, { 0 });
        TestPutTable(w, {});
        TestPutTable(w, std::vector<uint8_t>(125, 0));
        add("position table above its alphabet", w, OUTPUT, true);
    }
    {
        TestBitWriter w = Header(0);
        TestPutTable(w, { 1, 1, 1 });
        add("over-subscribed lengths", w);
    }
    {
        TestBitWriter w = Header(0);
        w.Put(3, 16);
        TestPutEntry(w, (3 << 5) | 2);      // four symbols' lengths for a table of three
        add("repeat run past symbol 0", w);
    }
    {
        TestBitWriter w = Header(0);
        TestPutTable(w, {});
        TestPutTable(w, {});
        w.Put(0, 4);
        add("no literal/length codes", w);
    }
    {
        TestBitWriter w = Header(0);
        std::vector<uint8_t> lit(256, 0);
        lit['a'] = 2;                       // code 11; 00, 01 and 10 are no codes
        TestPutTable(w, lit);
        TestPutTable(w, {});
        w.Put(0, 4);
        add("bits that are no code", w);
    }
    for (unsigned distSymbol : { 30u, 31u }) {
        // Enough output before them that code 30 (32,769 and up) would reach back within it.
        TestBitWriter w = Header(0);
        matchTables(w, 256, distSymbol);
        w.Put(8, 4);                        // 9 x 4,096 symbols
        for (int i = 0; i < 33000; ++i)
            w.Put(A, 1);
        w.Put(LEN, 1);
        w.Put(DIST, 1);
        add("distance codes 30 and 31", w, 33003);
    }
    {
        TestBitWriter w = Header(0);
        matchTables(w, 256, 0);
        w.Put(0, 4);
        w.Put(LEN, 1);                      // a match with nothing before it
        w.Put(DIST, 1);
        add("distance before the start", w);
    }
    {
        TestBitWriter w = Header(0);
        matchTables(w, 262, 0);             // length code 6: 9 bytes
        w.Put(0, 4);
        for (size_t i = 0; i < OUTPUT - 8; ++i)
            w.Put(A, 1);
        w.Put(LEN, 1);
        w.Put(DIST, 1);
        add("match past the output", w);
    }

    // Delta method: old-data matches of 6 bytes (symbol 285, code 0) with a
    // position symbol written in full by the 124-symbol table of 7-bit codes.
    auto oldMatch = [&](int64_t offset, size_t literalsFirst, size_t outputBytes, const char * name) {
        TestBitWriter w = Header(1);
        std::vector<uint8_t> lit(286, 0);
        lit['a'] = 1;
        lit[285] = 1;
        TestCode litCode(lit);
        TestCode posCode(std::vector<uint8_t>(124, 7));
        TestPutTable(w, lit);
        TestPutTable(w, {});
        TestPutTable(w, posCode.lengths);
        w.Put(0, 4);
        for (size_t i = 0; i < literalsFirst; ++i)
            litCode.Put(w, 'a');
        litCode.Put(w, 285);
        TestField field = TestClassField((uint32_t)(offset > 0 ? offset : -offset));
        posCode.Put(w, 2 * field.code + (offset <= 0));
        w.Put(field.extra, field.extraBits);
        add(name, w, outputBytes, true);
    };
    oldMatch((int64_t)old.size() - 5, 0, OUTPUT, "old data match past the old data's end");
    oldMatch(-6, 0, OUTPUT, "old data position below 0 that wraps into range");
    oldMatch(-1, 0, OUTPUT, "old data position -1");
    oldMatch(-2000000000, 3, OUTPUT, "old data position far below 0");
    oldMatch(0x7FFFFFFF, 3, OUTPUT, "largest old data offset");
    oldMatch(0, OUTPUT - 4, OUTPUT, "old data match past the output");

    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCorrupt(c.stream, c.outputBytes, c.withOld ? &old : nullptr);
    }

    // The same matches within bounds decode.
    Decoded d = Decode(cases.back().stream, OUTPUT + 2, &old);
    EXPECT_EQ(d.result, 1);
    EXPECT_TRUE(std::equal(d.output.end() - 6, d.output.end(), old.begin() + OUTPUT - 4));
}

TEST(CmpDecode, DeltaStreamWithoutOldDataFails) {
    // Old-data matches of 6 bytes at offset 0, all coded with zero bits.
    TestBitWriter w = Header(1);
    TestPutTable(w, std::vector<uint8_t>(286, 0));
    TestPutTable(w, {});
    TestPutTable(w, { 0, 0 });
    w.Put(0, 4);
    Bytes stream = w.Finish();
    ExpectCorrupt(stream, 60);
    Bytes old(60, 'o');
    ExpectDecodes(stream, old, &old);
}

//============================================================================
// Interface misuse
//============================================================================
TEST(CmpDecodeDeathTest, MisuseAsserts) {
    uint8_t buffer[64] = {};
    EXPECT_ASSERTION(CmpDecompress(buffer, 32, buffer + 32, 8, nullptr, 4), "oldSourceData || !oldSourceBytes");
    EXPECT_ASSERTION(CmpDecompress(buffer, 32, buffer + 16, 8, nullptr, 0), "output overlaps compressedData");
}
