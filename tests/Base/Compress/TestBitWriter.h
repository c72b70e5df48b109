// TestBitWriter: the tests' own writer of compressed streams, written from the stream format alone.
#pragma once

#include <stdint.h>
#include <random>
#include <vector>

// Fields most significant bit first, packed into 32-bit words stored little-endian.
class TestBitWriter {
public:
    void Put (uint32_t value, unsigned bits) {
        for (unsigned i = bits; i--; )
            PutBit((value >> i) & 1);
    }

    void PutBit (unsigned bit) {
        m_word = (m_word << 1) | (bit & 1);
        if (++m_bits == 32)
            StoreWord();
    }

    size_t BitCount () const { return m_bytes.size() * 8 + m_bits; }

    // The stream: the last word padded with zero bits.
    std::vector<uint8_t> Finish () {
        if (m_bits) {
            m_word <<= 32 - m_bits;
            StoreWord();
        }
        return m_bytes;
    }

private:
    void StoreWord () {
        for (unsigned i = 0; i < 4; ++i)
            m_bytes.push_back((uint8_t)(m_word >> (8 * i)));
        m_word = 0;
        m_bits = 0;
    }

    std::vector<uint8_t> m_bytes;
    uint32_t             m_word = 0;
    unsigned             m_bits = 0;
};

// Canonical codes in the order of RFC 1951, every bit inverted.
inline std::vector<uint32_t> TestCanonicalCodes (const std::vector<uint8_t> & lengths) {
    uint64_t count[33] = {}, next[33] = {};
    for (uint8_t length : lengths)
        if (length)
            ++count[length];
    uint64_t code = 0;
    for (unsigned bits = 1; bits <= 32; ++bits) {
        code       = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (unsigned bits = lengths[s])
            codes[s] = (uint32_t)(~next[bits]++ & ((1ull << bits) - 1));
    return codes;
}

// The fixed code of table length entries, from its listing: the values with
// codes of 3 to 15 bits; all others have 16 bits.
inline const std::vector<uint8_t> & TestEntryLengths () {
    static const std::vector<uint8_t> lengths = [] {
        static const std::vector<std::vector<unsigned>> byLength = {
            { 8, 9, 10 },
            { 0, 7, 11, 12 },
            { 6, 41, 42, 224 },
            { 4, 5, 32, 40, 43, 44, 64, 74 },
            { 3, 13, 37, 38, 39, 72, 73 },
            { 36, 71, 75, 76, 105, 106 },
            { 35, 70, 96, 99, 103, 104, 136, 137, 160, 232 },
            { 1, 2, 45, 67, 68, 69, 101, 102, 128, 135, 138, 168, 169, 192, 201, 233 },
            { 14, 77, 100, 107, 108, 132, 133, 139, 164, 165, 170, 200, 229 },
            { 131, 134, 166, 167, 199, 202, 231 },
            { 34, 46, 140, 196, 228, 230 },
            { 78, 109, 198, 236 },
            { 15, 16, 17, 141, 171, 172, 204, 234 },
        };
        std::vector<uint8_t> result(256, 16);
        for (size_t i = 0; i < byLength.size(); ++i)
            for (unsigned value : byLength[i])
                result[value] = (uint8_t)(3 + i);
        return result;
    }();
    return lengths;
}

inline void TestPutEntry (TestBitWriter & w, unsigned value) {
    static const std::vector<uint32_t> codes = TestCanonicalCodes(TestEntryLengths());
    w.Put(codes[value], TestEntryLengths()[value]);
}

// A code table: symbol count lengths.size(), then the lengths from the highest
// symbol down, in runs of up to maxRun equal lengths per entry.
inline void TestPutTable (TestBitWriter & w, const std::vector<uint8_t> & lengths, unsigned maxRun = 8) {
    w.Put((uint32_t)lengths.size(), 16);
    size_t s = lengths.size();
    while (s) {
        unsigned run = 1;
        while (run < maxRun && run < s && lengths[s - 1 - run] == lengths[s - 1])
            ++run;
        TestPutEntry(w, ((run - 1) << 5) | lengths[s - 1]);
        s -= run;
    }
}

// One table's codes, ready to write symbols with.
struct TestCode {
    std::vector<uint8_t>  lengths;
    std::vector<uint32_t> codes;

    TestCode () = default;
    explicit TestCode (std::vector<uint8_t> l) : lengths(std::move(l)), codes(TestCanonicalCodes(lengths)) {}

    void Put (TestBitWriter & w, unsigned symbol) const { w.Put(codes.at(symbol), lengths.at(symbol)); }
};

// A length value (0..255) or a distance / old-data magnitude as its code and extra bits.
struct TestField {
    unsigned code;
    unsigned extraBits;
    uint32_t extra;
};

inline uint32_t TestClassBase (unsigned code) {
    return code < 4 ? code : (uint32_t)(2 + (code & 1)) << (code / 2 - 1);
}

inline unsigned TestClassExtraBits (unsigned code) {
    return code < 4 ? 0 : code / 2 - 1;
}

inline TestField TestClassField (uint32_t value) {
    unsigned code = 0;
    while (code < 61 && TestClassBase(code + 1) <= value)
        ++code;
    return { code, TestClassExtraBits(code), value - TestClassBase(code) };
}

inline uint32_t TestLengthBase (unsigned code) {
    static const uint8_t base[29] = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28,
        32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255,
    };
    return base[code];
}

inline unsigned TestLengthExtraBits (unsigned code) {
    return code < 8 || code == 28 ? 0 : (code - 4) / 4;
}

inline TestField TestLengthField (unsigned value) {
    unsigned code = 0;
    while (code < 28 && TestLengthBase(code + 1) <= value)
        ++code;
    return { code, TestLengthExtraBits(code), value - TestLengthBase(code) };
}

// Random code lengths of at most maxBits for n symbols: some unused, the rest
// lengthened until they fit the code space (so the code may be incomplete).
inline std::vector<uint8_t> TestRandomLengths (unsigned n, unsigned maxBits, std::mt19937 & rng, unsigned unusedPercent) {
    std::vector<uint8_t> lengths(n);
    for (auto & length : lengths)
        length = rng() % 100 < unusedPercent ? 0 : (uint8_t)(1 + rng() % maxBits);
    auto space = [&] {
        uint64_t sum = 0;
        for (uint8_t length : lengths)
            if (length)
                sum += 1ull << (32 - length);
        return sum;
    };
    while (space() > (1ull << 32)) {
        unsigned s = rng() % n;
        if (lengths[s] && lengths[s] < maxBits)
            ++lengths[s];
    }
    return lengths;
}
