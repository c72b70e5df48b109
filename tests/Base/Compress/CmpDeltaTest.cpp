// CmpDeltaTest: tests of the delta method.
// The choice of method, old-data matches and the cursor that keeps their offsets at 0, round trips of edited data.
#include "Base/Compress/Cmp.h"
#include "TestCorpus.h"
#include "TestStreamParser.h"

#include <gtest/gtest.h>
#include <string.h>
#include <random>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// The decoder's result; the output is left as decoded.
int Decompress (const Bytes & compressed, Bytes * output, const Bytes * old) {
    return CmpDecompress(output->data(), (unsigned)output->size(), compressed.data(), (unsigned)compressed.size(),
                         old ? old->data() : nullptr, old ? (unsigned)old->size() : 0);
}

void ExpectRoundTrip (const Bytes & source, const Bytes & old) {
    Bytes compressed = TestCompress(source, &old);
    Bytes output(source.size());
    EXPECT_EQ(Decompress(compressed, &output, &old), 1);
    EXPECT_TRUE(output == source);
}

// Random edits: replaced, inserted and deleted runs of a few bytes.
Bytes Edit (const Bytes & old, unsigned edits, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes        data = old;
    for (unsigned e = 0; e < edits; ++e) {
        size_t at  = rng() % data.size();
        size_t len = 1 + rng() % 40;
        switch (rng() % 3) {
            case 0:
                for (size_t i = at; i < at + len && i < data.size(); ++i)
                    data[i] = (uint8_t)rng();
                break;
            case 1: {
                Bytes inserted = TestText(len, rng());
                data.insert(data.begin() + at, inserted.begin(), inserted.end());
                break;
            }
            default:
                data.erase(data.begin() + at, data.begin() + (at + len < data.size() ? at + len : data.size()));
                break;
        }
    }
    return data;
}

} // namespace

TEST(CmpDelta, IdenticalDataIsOldMatchesAtOffsetZero) {
    Bytes old  = TestRandom(10000);
    Bytes data = old;
    Bytes compressed = TestCompress(data, &old);
    TestParse parse  = TestParseStream(compressed, data.size());
    ASSERT_TRUE(parse.ok);
    EXPECT_EQ(parse.method, 1u);
    EXPECT_EQ(parse.minLength, 3u);
    EXPECT_EQ(parse.minOldLength, 6u);
    ASSERT_EQ(parse.tokens.size(), (data.size() + 260) / 261);
    for (size_t i = 0; i < parse.tokens.size(); ++i) {
        EXPECT_EQ(parse.tokens[i].kind, TEST_OLD_MATCH);
        EXPECT_EQ(parse.tokens[i].where, 0);
        EXPECT_EQ(parse.tokens[i].value, i + 1 < parse.tokens.size() ? 261u : data.size() % 261);
    }
    ExpectRoundTrip(data, old);
}

TEST(CmpDelta, InsertedBytesGiveOneNegativeOffsetThenZeroAgain) {
    Bytes old      = TestRandom(10000);
    Bytes inserted = TestRandom(10, 77);
    inserted[0]    = (uint8_t)(old[100] + 1);
    Bytes data(old.begin(), old.begin() + 100);
    data.insert(data.end(), inserted.begin(), inserted.end());
    data.insert(data.end(), old.begin() + 100, old.end());

    TestParse parse = TestParseStream(TestCompress(data, &old), data.size());
    ASSERT_TRUE(parse.ok);
    ASSERT_GT(parse.tokens.size(), 13u);
    const std::vector<TestToken> & t = parse.tokens;
    EXPECT_EQ(t[0].kind, TEST_OLD_MATCH);
    EXPECT_EQ(t[0].value, 100u);
    EXPECT_EQ(t[0].where, 0);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(t[1 + i].kind, TEST_LITERAL);
        EXPECT_EQ(t[1 + i].value, inserted[i]);
    }
    EXPECT_EQ(t[11].kind, TEST_OLD_MATCH);
    EXPECT_EQ(t[11].where, -10);
    for (size_t i = 12; i < t.size(); ++i) {
        EXPECT_EQ(t[i].kind, TEST_OLD_MATCH);
        EXPECT_EQ(t[i].where, 0) << "token " << i;
    }
    ExpectRoundTrip(data, old);
}

TEST(CmpDelta, OldDataWithinAFactorOfTwoChoosesTheDeltaMethod) {
    Bytes text = TestText(4000, 21);
    struct Case {
        size_t   newBytes;
        size_t   oldBytes;
        unsigned method;
    };
    const Case cases[] = {
        { 2000, 4000, 1 }, { 2000, 4001, 0 }, { 4000, 2000, 1 }, { 4000, 1999, 0 }, { 3000, 3000, 1 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.newBytes << " against " << c.oldBytes);
        Bytes data(text.begin(), text.begin() + c.newBytes);
        Bytes old(text.rbegin(), text.rbegin() + c.oldBytes);
        Bytes compressed = TestCompress(data, &old);
        ASSERT_LT(compressed.size(), data.size());
        EXPECT_EQ(TestParseStream(compressed, data.size()).method, c.method);
        ExpectRoundTrip(data, old);
    }
    // No old data: the dictionary method.
    Bytes data(text.begin(), text.begin() + 3000);
    EXPECT_EQ(TestParseStream(TestCompress(data, nullptr), data.size()).method, 0u);
}

TEST(CmpDelta, EditedDataIsFarSmallerThanAlone) {
    struct Case {
        const char * name;
        Bytes        old;
    };
    const Case cases[] = {
        { "text", TestText(200000, 31) },
        { "machine code", TestMachineCode(200000) },
        { "random", TestRandom(200000, 32) },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data  = Edit(c.old, 30, 5);
        Bytes delta = TestCompress(data, &c.old);
        Bytes alone = TestCompress(data, nullptr);
        EXPECT_EQ(TestParseStream(delta, data.size()).method, 1u);
        EXPECT_LT(delta.size() * 10, alone.size()) << delta.size() << " bytes against " << alone.size();
        ExpectRoundTrip(data, c.old);
    }
}

TEST(CmpDelta, WrongOldDataGivesWrongBytesWithoutAnError) {
    Bytes old  = TestText(50000, 41);
    Bytes data = Edit(old, 10, 6);
    Bytes compressed = TestCompress(data, &old);
    Bytes otherOld   = old;
    for (size_t i = 0; i < otherOld.size(); i += 97)
        otherOld[i] ^= 0x20;
    Bytes output(data.size());
    EXPECT_EQ(Decompress(compressed, &output, &otherOld), 1);
    EXPECT_FALSE(output == data);

    // Old data too short for the matches: corrupt.
    Bytes shortOld(old.begin(), old.begin() + old.size() / 2);
    EXPECT_EQ(Decompress(compressed, &output, &shortOld), 0);
    EXPECT_EQ(Decompress(compressed, &output, nullptr), 0);
}
