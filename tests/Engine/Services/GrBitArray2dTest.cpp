// GrBitArray2dTest: the chained table of 2-bit entries against a plain table of bools, and its word layout.
#include "Engine/Services/GrBitArray2d.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace GrBitArray2dTest {

// Two bools per entry, rows by columns, grown as entries are set.
struct BitRef {
    unsigned          rows = 0, cols = 0;
    std::vector<bool> bits;   // (row * kMaxCols + col) * 2 + bit
    static const unsigned kMaxCols = 128;

    unsigned Get (unsigned r, unsigned c) const {
        if (r >= rows || c >= kMaxCols)
            return 0;
        size_t i = ((size_t)r * kMaxCols + c) * 2;
        return (unsigned)bits[i] | (unsigned)bits[i + 1] << 1;
    }
    void Set (unsigned r, unsigned c, unsigned v) {
        if (r >= rows) {
            rows = r + 1;
            bits.resize((size_t)rows * kMaxCols * 2, false);
        }
        if (c >= cols)
            cols = c + 1;
        size_t i = ((size_t)r * kMaxCols + c) * 2;
        bits[i]     = (v & 1) != 0;
        bits[i + 1] = (v & 2) != 0;
    }
};

TEST(BitArray2d, RandomEntriesMatchAPlainTableAndTheWordLayout) {
    std::mt19937 rng(77);
    BitArray2d   table;
    BitRef       ref;
    for (int step = 0; step < 3000; ++step) {
        unsigned r = rng() % 150, c = rng() % 90, v = rng() % 4;
        // Grow in bursts from the top too, so that low rows are set after growth.
        if (step < 200)
            r = rng() % 20;
        BitArray2dSet(&table, r, c, v);
        ref.Set(r, c, v);
    }
    for (unsigned r = 0; r < 160; ++r)
        for (unsigned c = 0; c < 100; ++c)
            ASSERT_EQ(BitArray2dGet(&table, r, c), ref.Get(r, c)) << r << "," << c;

    // Level n word r holds columns 16 n to 16 n + 15, column c at bits 2 (c mod 16).
    unsigned levels = (ref.cols + 15) / 16;
    for (unsigned n = 0; n < levels; ++n) {
        TArray<u32> * words = BitArray2dGetLevel(&table, n);
        ASSERT_EQ(words->Count(), ref.rows) << "level " << n;
        for (unsigned r = 0; r < ref.rows; ++r) {
            u32 want = 0;
            for (unsigned k = 0; k < 16; ++k)
                want |= (u32)ref.Get(r, 16 * n + k) << (2 * k);
            ASSERT_EQ((*words)[r], want) << "level " << n << " row " << r;
        }
    }
    EXPECT_ASSERTION(BitArray2dGetLevel(&table, levels), "array");
}

TEST(BitArray2d, LevelsGrowTogetherZeroFilled) {
    BitArray2d table;
    BitArray2dGrow(&table, 4);
    EXPECT_EQ(table.words.Count(), 5u);
    table.words[4] = 0xFFFFFFFFu;

    // New levels take the first level's word count, all zero.
    BitArray2dEnsureLevels(&table, 2);
    for (unsigned n = 1; n <= 2; ++n) {
        TArray<u32> * words = BitArray2dGetLevel(&table, n);
        ASSERT_EQ(words->Count(), 5u);
        for (u32 w : *words)
            EXPECT_EQ(w, 0u);
        (*words)[0] = 0x12345678u;
    }
    // Asking for fewer levels changes nothing.
    BitArray2dEnsureLevels(&table, 1);
    EXPECT_EQ((*BitArray2dGetLevel(&table, 2))[0], 0x12345678u);
    EXPECT_ASSERTION(BitArray2dGetLevel(&table, 3), "array");

    // Growing reaches every level; old words keep their values, new ones are zero.
    BitArray2dGrow(&table, 69);
    for (unsigned n = 0; n <= 2; ++n) {
        TArray<u32> * words = BitArray2dGetLevel(&table, n);
        ASSERT_EQ(words->Count(), 70u);
        for (unsigned r = 5; r < 70; ++r)
            EXPECT_EQ((*words)[r], 0u) << n << "," << r;
    }
    EXPECT_EQ(table.words[4], 0xFFFFFFFFu);
    EXPECT_EQ((*BitArray2dGetLevel(&table, 1))[0], 0x12345678u);
    // Growing to a smaller row shrinks nothing.
    BitArray2dGrow(&table, 3);
    EXPECT_EQ(BitArray2dGetLevel(&table, 2)->Count(), 70u);
}

TEST(BitArray2d, NextLevelIteratesTheChainOnce) {
    BitArray2d table;
    BitArray2dEnsureLevels(&table, 3);
    std::vector<TArray<u32> *> want;
    for (unsigned n = 0; n < 4; ++n)
        want.push_back(BitArray2dGetLevel(&table, n));
    std::vector<TArray<u32> *> got;
    BitArray2d *               cursor = nullptr;
    while (TArray<u32> * words = BitArray2dNextLevel(&table, &cursor))
        got.push_back(words);
    EXPECT_EQ(got, want);
    EXPECT_EQ(want[0], &table.words);

    // Freeing keeps the owner's level, empty, and drops the rest.
    BitArray2dFree(&table);
    cursor = nullptr;
    EXPECT_EQ(BitArray2dNextLevel(&table, &cursor), &table.words);
    EXPECT_EQ(BitArray2dNextLevel(&table, &cursor), nullptr);
    EXPECT_EQ(table.words.Count(), 0u);
    EXPECT_EQ(BitArray2dGet(&table, 0, 40), 0u);
}

} // namespace GrBitArray2dTest
