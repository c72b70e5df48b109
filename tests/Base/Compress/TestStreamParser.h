// TestStreamParser: the tests' own slow reader of compressed streams and the encoder's choices.
#pragma once

#include "TestBitWriter.h"

#include <map>
#include <utility>
#include <vector>

enum TestTokenKind { TEST_LITERAL, TEST_MATCH, TEST_OLD_MATCH };

struct TestToken {
    TestTokenKind kind;
    unsigned      value;    // the byte, or the match length
    int64_t       where;    // distance of a match, offset of an old-data match
};

struct TestBlock {
    std::vector<uint8_t> litLengths, distLengths, posLengths;     // sizes are the tables' symbol counts
    unsigned             symbolUnits;                              // the 4-bit field + 1
    size_t               firstToken;
};

struct TestParse {
    bool                   ok = false;
    unsigned               method = 0;
    unsigned               minLength = 0;
    unsigned               minOldLength = 0;
    std::vector<TestBlock> blocks;
    std::vector<TestToken> tokens;
};

class TestBitReader {
public:
    TestBitReader (const uint8_t * data, size_t bytes) : m_data(data), m_words(bytes / 4) {}

    unsigned Bit () {
        size_t word = m_pos / 32;
        unsigned bit = 0;
        if (word < m_words) {
            const uint8_t * p = m_data + word * 4;
            uint32_t        w = p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
            bit = (w >> (31 - m_pos % 32)) & 1;
        }
        ++m_pos;
        return bit;
    }

    size_t Position () const { return m_pos; }

    uint32_t Get (unsigned bits) {
        uint32_t value = 0;
        for (unsigned i = 0; i < bits; ++i)
            value = (value << 1) | Bit();
        return value;
    }

private:
    const uint8_t * m_data;
    size_t          m_words;
    size_t          m_pos = 0;
};

// A table's decoding map, bit by bit.
class TestDecodeMap {
public:
    explicit TestDecodeMap (const std::vector<uint8_t> & lengths) : m_count((unsigned)lengths.size()) {
        std::vector<uint32_t> codes = TestCanonicalCodes(lengths);
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s])
                m_codes[{ lengths[s], codes[s] }] = (unsigned)s;
    }

    // -1 when no code matches.
    int Decode (TestBitReader & r) const {
        if (!m_count)
            return -1;
        if (m_codes.empty())
            return (int)m_count - 1;
        uint32_t code = 0;
        for (unsigned bits = 1; bits <= 31; ++bits) {
            code = (code << 1) | r.Bit();
            auto found = m_codes.find({ bits, code });
            if (found != m_codes.end())
                return (int)found->second;
        }
        return -1;
    }

private:
    unsigned                                         m_count;
    std::map<std::pair<unsigned, uint32_t>, unsigned> m_codes;
};

inline bool TestReadTable (TestBitReader & r, std::vector<uint8_t> * lengths) {
    static const TestDecodeMap entries(TestEntryLengths());
    unsigned count = r.Get(16);
    lengths->assign(count, 0);
    unsigned s = count;
    while (s) {
        int value = entries.Decode(r);
        if (value < 0 || (unsigned)(value >> 5) + 1 > s)
            return false;
        for (unsigned i = 0; i <= (unsigned)(value >> 5); ++i)
            (*lengths)[--s] = (uint8_t)(value & 31);
    }
    return true;
}

// Lists the stream's blocks and tokens until outputBytes bytes are covered.
inline TestParse TestParseStream (const std::vector<uint8_t> & stream, size_t outputBytes) {
    TestParse     parse;
    TestBitReader r(stream.data(), stream.size());
    parse.method = r.Get(4);
    if (parse.method > 1)
        return parse;
    bool delta = parse.method == 1;
    parse.minLength = r.Get(4) + 1;
    if (delta)
        parse.minOldLength = r.Get(4) + 1;

    size_t produced = 0;
    while (produced < outputBytes) {
        TestBlock block;
        if (!TestReadTable(r, &block.litLengths) || !TestReadTable(r, &block.distLengths))
            return parse;
        if (delta && !TestReadTable(r, &block.posLengths))
            return parse;
        block.symbolUnits = r.Get(4) + 1;
        block.firstToken  = parse.tokens.size();
        parse.blocks.push_back(block);
        TestDecodeMap lit(block.litLengths), dist(block.distLengths), pos(block.posLengths);
        for (unsigned n = 0; n < block.symbolUnits * 4096 && produced < outputBytes; ++n) {
            int symbol = lit.Decode(r);
            if (symbol < 0)
                return parse;
            if (symbol < 256) {
                parse.tokens.push_back({ TEST_LITERAL, (unsigned)symbol, 0 });
                ++produced;
                continue;
            }
            bool     old  = symbol >= 285;
            unsigned code = (unsigned)symbol - (old ? 285 : 256);
            if (code > 28 || (old && !delta))
                return parse;
            unsigned length = TestLengthBase(code) + r.Get(TestLengthExtraBits(code)) + (old ? parse.minOldLength : parse.minLength);
            if (!old) {
                int d = dist.Decode(r);
                if (d < 0 || d >= 30)
                    return parse;
                int64_t distance = TestClassBase((unsigned)d) + r.Get(TestClassExtraBits((unsigned)d)) + 1;
                parse.tokens.push_back({ TEST_MATCH, length, distance });
            }
            else {
                int p = pos.Decode(r);
                if (p < 0)
                    return parse;
                int64_t magnitude = TestClassBase((unsigned)p / 2) + r.Get(TestClassExtraBits((unsigned)p / 2));
                parse.tokens.push_back({ TEST_OLD_MATCH, length, (p & 1) ? -magnitude : magnitude });
            }
            produced += length;
        }
    }
    parse.ok = produced == outputBytes;
    return parse;
}
