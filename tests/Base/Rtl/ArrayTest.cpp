// ArrayTest: tests of growable arrays (growth policy, moves, bounds) and bit arrays.
#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitArray.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <string>
#include <vector>


template <class T>
static std::vector<T> Contents (const TArray<T> & a) {
    return std::vector<T>(a.begin(), a.end());
}

static void Fill (TArray<int> * a, std::initializer_list<int> values) {
    a->Clear();
    for (int v : values)
        a->Add(v);
}

//============================================================================
// Growth policy
//============================================================================
TEST(ArrayCalcAlloc, Cases) {
    struct {
        unsigned n, a, chunk;
        unsigned expect, expectChunk;
    } cases[] = {
        { 5, 0, 64, 5, 64 },            // first allocation is exact
        { 30, 10, 64, 30, 64 },         // below one chunk and beyond double: the count
        { 12, 10, 64, 20, 64 },         // below one chunk: double
        { 300, 100, 64, 300, 64 },      // at least double: the count
        { 1101, 1100, 64, 1228, 128 },  // past 16 chunks: the chunk doubles, then a + k
        { 1023, 1000, 64, 1064, 64 },   // just below 16 chunks: a + k, chunk kept
        { 180, 100, 64, 192, 64 },      // beyond a + k: rounded up to the chunk
        { 192, 100, 64, 192, 64 },      // already a multiple of the chunk
        { 65, 64, 64, 128, 64 },
        { 3, 2, 1, 3, 1 },              // chunk 1: always exactly the count
        { 4, 2, 1, 4, 1 },
        { 0xFFFFFFFF, 0xFFFFFFF0, 64, 0xFFFFFFFF, 128 },  // no wrap near the top of the range
    };
    for (auto & c : cases) {
        unsigned chunk = c.chunk;
        EXPECT_EQ(ArrayCalcAlloc(c.n, c.a, &chunk), c.expect) << "n " << c.n << " a " << c.a;
        EXPECT_EQ(chunk, c.expectChunk) << "n " << c.n << " a " << c.a;
    }
}

// Counting up one element at a time: the counts at which the allocation
// changes and what it becomes.
TEST(Array, GrowthSequenceChunk64) {
    TArray<u32> a(64);
    std::vector<std::pair<unsigned, unsigned>> steps;
    for (unsigned i = 0; i < 260; ++i) {
        unsigned before = a.Alloc();
        a.Add(i);
        if (a.Alloc() != before)
            steps.push_back({ a.Count(), a.Alloc() });
    }
    std::vector<std::pair<unsigned, unsigned>> expect = {
        { 1, 1 }, { 2, 2 }, { 3, 4 }, { 5, 8 }, { 9, 16 }, { 17, 32 }, { 33, 64 },
        { 65, 128 }, { 129, 192 }, { 193, 256 }, { 257, 320 },
    };
    EXPECT_EQ(steps, expect);
    for (unsigned i = 0; i < a.Count(); ++i)
        ASSERT_EQ(a[i], i);
}

TEST(Array, LargeArraysDoubleTheirChunk) {
    TArray<u8> a(64);
    a.SetCount(1100);
    EXPECT_EQ(a.Alloc(), 1100u);
    a.SetCount(1101);
    EXPECT_EQ(a.Chunk(), 128u);
    EXPECT_EQ(a.Alloc(), 1228u);
}

//============================================================================
// Counts and allocations
//============================================================================
TEST(Array, SetCountNeverReleases) {
    TArray<int> a;
    a.SetCount(40);
    EXPECT_EQ(a.Alloc(), 40u);
    a.SetCount(3);
    EXPECT_EQ(a.Count(), 3u);
    EXPECT_EQ(a.Alloc(), 40u);
    a.Resize(10, 7);            // allocation already larger: kept
    EXPECT_EQ(a.Alloc(), 40u);
    EXPECT_EQ(a.Count(), 7u);
    a.Resize(5, 50);            // a count above the requested allocation still fits
    EXPECT_GE(a.Alloc(), 50u);
    EXPECT_EQ(a.Count(), 50u);
}

TEST(Array, SetAllocCountIsExactAndKeepsElements) {
    TArray<int> a;
    Fill(&a, { 1, 2, 3, 4, 5, 6 });
    a.SetAllocCount(100, 4);
    EXPECT_EQ(a.Alloc(), 100u);
    EXPECT_EQ(Contents(a), (std::vector<int>{ 1, 2, 3, 4 }));
    a.SetCountExact(3);
    EXPECT_EQ(a.Alloc(), 3u);
    EXPECT_EQ(Contents(a), (std::vector<int>{ 1, 2, 3 }));
    a.SetAllocCount(8, 3);
    EXPECT_EQ(a.Alloc(), 8u);
    EXPECT_EQ(Contents(a), (std::vector<int>{ 1, 2, 3 }));

    a.SetAllocCount(0, 0);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Alloc(), 0u);
    EXPECT_EQ(a.Count(), 0u);
    a.Add(9);                   // usable again after being freed
    EXPECT_EQ(Contents(a), (std::vector<int>{ 9 }));
}

TEST(Array, AttachTakesTheBlocksRealSize) {
    int * block = (int *)MEM_ALLOC(10 * sizeof(int));
    for (int i = 0; i < 3; ++i)
        block[i] = i + 1;
    TArray<int> a;
    a.Attach(block, 3);
    EXPECT_EQ(a.Data(), block);
    EXPECT_EQ(a.Alloc(), MemSize(block) / sizeof(int));
    EXPECT_EQ(Contents(a), (std::vector<int>{ 1, 2, 3 }));
    int * taken = a.Detach();
    EXPECT_EQ(taken, block);
    EXPECT_EQ(a.Count(), 0u);
    MemFree(taken);
}

//============================================================================
// Insert, delete, pop
//============================================================================
TEST(Array, EditOperations) {
    enum Op { INSERT, DEL_ORDERED, DEL_UNORDERED, DEL_RANGE, POP, TRIM };
    struct {
        Op               op;
        unsigned         index, arg;
        std::vector<int> expect;
    } cases[] = {
        { INSERT, 0, 9, { 9, 0, 1, 2, 3, 4 } },
        { INSERT, 2, 9, { 0, 1, 9, 2, 3, 4 } },
        { INSERT, 5, 9, { 0, 1, 2, 3, 4, 9 } },     // index = count appends
        { DEL_ORDERED, 0, 0, { 1, 2, 3, 4 } },
        { DEL_ORDERED, 4, 0, { 0, 1, 2, 3 } },
        { DEL_UNORDERED, 1, 0, { 0, 4, 2, 3 } },
        { DEL_UNORDERED, 4, 0, { 0, 1, 2, 3 } },    // the last one: nothing moves
        { DEL_RANGE, 1, 3, { 0, 4 } },
        { DEL_RANGE, 0, 5, {} },
        { DEL_RANGE, 5, 0, { 0, 1, 2, 3, 4 } },
        { POP, 0, 0, { 0, 1, 2, 3 } },
        { TRIM, 2, 0, { 0, 1 } },
        { TRIM, 5, 0, { 0, 1, 2, 3, 4 } },
    };
    for (auto & c : cases) {
        TArray<int> a;
        Fill(&a, { 0, 1, 2, 3, 4 });
        switch (c.op) {
            case INSERT:        a.Insert(c.index, (int)c.arg); break;
            case DEL_ORDERED:   a.DeleteOrdered(c.index); break;
            case DEL_UNORDERED: a.DeleteUnordered(c.index); break;
            case DEL_RANGE:     a.DeleteRange(c.index, c.arg); break;
            case POP:           EXPECT_EQ(a.Pop(), 4); break;
            case TRIM:          a.Trim(c.index); break;
        }
        EXPECT_EQ(Contents(a), c.expect) << "op " << c.op << " index " << c.index;
    }
}

// The element passed in may live in the array's own storage, which growing moves.
TEST(Array, AddAndInsertOfOwnElementSurviveGrowth) {
    TArray<int> a;
    Fill(&a, { 7, 8 });
    ASSERT_EQ(a.Alloc(), a.Count());
    a.Add(a[0]);
    a.Add(a[1]);
    ASSERT_EQ(a.Alloc(), a.Count());
    a.Insert(0, a[2]);
    EXPECT_EQ(Contents(a), (std::vector<int>{ 7, 7, 8, 7, 8 }));
}

TEST(Array, AppendFromOwnStorageFollowsTheMove) {
    TArray<int> a;
    Fill(&a, { 1, 2, 3, 4 });
    ASSERT_EQ(a.Alloc(), 4u);
    a.Append(a.Data(), 2);      // grows past the allocation: the source moves with the storage
    a.Append(a.Data() + 1, 2);
    EXPECT_EQ(Contents(a), (std::vector<int>{ 1, 2, 3, 4, 1, 2, 2, 3 }));
}

TEST(Array, AppendAndCopy) {
    TArray<wchar_t> a;
    EXPECT_EQ(a.Append(L"abc", 3), 0u);
    EXPECT_EQ(a.Append(L"de", 2), 3u);
    TArray<wchar_t> b(16);
    b.Append(L"zz", 2);
    b.Copy(a);
    EXPECT_EQ(std::wstring(b.begin(), b.end()), L"abcde");
    b.Copy(b);
    EXPECT_EQ(b.Count(), 5u);
    TArray<wchar_t> c(b);
    EXPECT_EQ(std::wstring(c.begin(), c.end()), L"abcde");
}

TEST(Array, ByteArrayAppendDwordIsLowByteFirst) {
    TArray<u8> a;
    a.Append((const u8 *)"x", 1);
    EXPECT_EQ(1u, ByteArrayAppendDword(&a, 0x11223344u));
    EXPECT_EQ(5u, ByteArrayAppendDword(&a, 0xFFFFFFFEu));
    const u8 expect[] = { 'x', 0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF };
    ASSERT_EQ(sizeof(expect), a.Count());
    EXPECT_EQ(0, memcmp(expect, a.Data(), sizeof(expect)));
}

TEST(Array, FindSorted) {
    struct Rec {
        u32 key;
        u32 value;
    };
    TArray<Rec> a;
    unsigned index = 99;
    EXPECT_EQ(a.FindSorted(3, &index), nullptr);
    EXPECT_EQ(index, 0u);

    for (u32 key : { 3u, 5u, 9u, 0x80000000u })
        a.Add(Rec{ key, key * 10 });
    struct {
        u32      key;
        bool     found;
        unsigned index;
    } cases[] = {
        { 1, false, 0 }, { 3, true, 0 }, { 5, true, 1 }, { 6, false, 2 },
        { 9, true, 2 }, { 10, false, 3 }, { 0x80000000u, true, 3 }, { 0xFFFFFFFFu, false, 4 },
    };
    for (auto & c : cases) {
        Rec * rec = a.FindSorted(c.key, &index);
        EXPECT_EQ(index, c.index) << c.key;
        if (c.found) {
            ASSERT_NE(rec, nullptr) << c.key;
            EXPECT_EQ(rec, a.Element(c.index));
            EXPECT_EQ(rec->value, c.key * 10);
        }
        else {
            EXPECT_EQ(rec, nullptr) << c.key;
        }
    }
}

//============================================================================
// Element types with their own copy and destruction
//============================================================================
struct Tracked {
    static int s_live;
    int *      m_value;
    Tracked () : m_value(new int(0)) { ++s_live; }
    Tracked (int v) : m_value(new int(v)) { ++s_live; }
    Tracked (const Tracked & o) : m_value(new int(*o.m_value)) { ++s_live; }
    Tracked (Tracked && o) noexcept : m_value(o.m_value) {
        o.m_value = nullptr;
        ++s_live;
    }
    Tracked & operator= (const Tracked & o) {
        *m_value = *o.m_value;
        return *this;
    }
    Tracked & operator= (Tracked && o) noexcept {
        std::swap(m_value, o.m_value);
        return *this;
    }
    ~Tracked () {
        delete m_value;
        --s_live;
    }
};
int Tracked::s_live;

static std::vector<int> Values (const TArray<Tracked> & a) {
    std::vector<int> values;
    for (const Tracked & t : a)
        values.push_back(*t.m_value);
    return values;
}

TEST(Array, NonTrivialElementsAreConstructedMovedAndDestroyed) {
    {
        TArray<Tracked> a(2);
        for (int i = 0; i < 20; ++i)
            a.Add(Tracked(i));                  // several moves of the storage
        EXPECT_EQ(Tracked::s_live, 20);
        a.Insert(1, Tracked(100));
        a.DeleteOrdered(3);
        a.DeleteUnordered(0);
        a.DeleteRange(10, 5);
        EXPECT_EQ(Values(a), (std::vector<int>{ 19, 100, 1, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18 }));
        EXPECT_EQ(*a.Pop().m_value, 18);
        a.SetCount(16);                         // new elements default-constructed
        EXPECT_EQ(*a[15].m_value, 0);
        TArray<Tracked> b;
        b.Copy(a);
        a.SetCountExact(2);
        EXPECT_EQ(Values(a), (std::vector<int>{ 19, 100 }));
        EXPECT_EQ(b.Count(), 16u);
        EXPECT_EQ(Tracked::s_live, 18);
    }
    EXPECT_EQ(Tracked::s_live, 0);
}

TEST(Array, ArraysOfArrays) {
    TArray<TArray<int>> outer(1);
    for (int i = 0; i < 10; ++i) {
        TArray<int> * inner = outer.PushSlot();
        for (int j = 0; j <= i; ++j)
            inner->Add(j);
    }
    TArray<TArray<int>> copy(outer);
    outer.Free();
    ASSERT_EQ(copy.Count(), 10u);
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(copy[i].Count(), i + 1);
}

//============================================================================
// Assertions
//============================================================================
TEST(ArrayDeathTest, BoundsAssertions) {
    TArray<int> a;
    Fill(&a, { 1, 2, 3, 4 });
    const TArray<int> & ca = a;
    TArray<int> empty;
    EXPECT_ASSERTION(a[4], "index < m_count");
    EXPECT_ASSERTION(ca.Element(7), "index < m_count");
    EXPECT_ASSERTION_DEATH(a.Insert(5, 0), "index < m_count");
    EXPECT_ASSERTION(a.DeleteOrdered(4), "index < this->m_count");
    EXPECT_ASSERTION(a.DeleteRange(2, 0xFFFFFFFF), "index + count <= m_count");
    EXPECT_ASSERTION(a.Trim(5), "count <= this->m_count");
    EXPECT_ASSERTION(empty.Pop(), "this->m_count");
    EXPECT_ASSERTION(empty.Top(), "m_count");
    EXPECT_ASSERTION(a.Move(3, 0, 2), "destIndex + count <= this->m_count");
}

TEST(ArrayDeathTest, OverlappingAppendAsserts) {
    TArray<int> a;
    Fill(&a, { 1, 2, 3, 4, 5, 6 });
    a.SetCount(4);              // room behind the elements: no move
    EXPECT_ASSERTION(a.Append(a.Data() + 2, 4), "(dest + count <= source) || (source + count <= dest)");
    EXPECT_ASSERTION(a.Append(a.Data() + 4, 1), "(dest + count <= source) || (source + count <= dest)");
}

TEST(ArrayDeathTest, AttachCountBeyondBlockAsserts) {
    int * block = (int *)MEM_ALLOC(sizeof(int));
    TArray<int> a;
    EXPECT_ASSERTION(a.Attach(block, 1000), "m_alloc >= m_count");
    MemFree(block);
}

//============================================================================
// Bit arrays
//============================================================================
static std::vector<u32> Words (const TArray<u32> & a) {
    return std::vector<u32>(a.begin(), a.end());
}

TEST(BitArray, SetClearAndTrim) {
    TBitArray b;
    b.SetBit(70);
    EXPECT_EQ(Words(b), (std::vector<u32>{ 0, 0, 0x40 }));
    EXPECT_TRUE(b.Test(70));
    EXPECT_FALSE(b.Test(69));
    EXPECT_FALSE(b.Test(100000));
    b.ClearBit(70);
    EXPECT_EQ(b.Count(), 0u);

    b.SetBit(0);
    b.SetBit(31);
    b.SetBit(100);
    b.ClearBit(500);            // beyond the words: nothing
    EXPECT_EQ(Words(b), (std::vector<u32>{ 0x80000001, 0, 0, 0x10 }));
    b.ClearBit(100);            // trailing zero words all dropped
    EXPECT_EQ(Words(b), (std::vector<u32>{ 0x80000001 }));
    b.ClearBit(31);
    EXPECT_EQ(Words(b), (std::vector<u32>{ 1 }));
}

TEST(BitArray, SetBits) {
    struct {
        std::vector<u32> start;
        unsigned         first, count, value;
        std::vector<u32> expect;
    } cases[] = {
        { {}, 0, 4, 0xA, { 0xA } },
        { {}, 36, 8, 0xFF, { 0, 0xFF0 } },
        { {}, 28, 8, 0xFF, { 0xF0000000, 0xF } },                 // straddles two words
        { {}, 32, 32, 0xFFFFFFFF, { 0, 0xFFFFFFFF } },
        { { 0xFFFFFFFF }, 4, 8, 0, { 0xFFFFF00F } },
        { { 1, 0xF0 }, 36, 4, 0, { 1 } },                          // last word cleared: trimmed
        { { 1, 0xF0, 5 }, 36, 4, 0, { 1, 0, 5 } },                // not the last word: untouched count
        { { 1 }, 60, 8, 0x5A, { 1, 0xA0000000, 0x5 } },
    };
    for (auto & c : cases) {
        TBitArray b;
        b.Append(c.start.data(), (unsigned)c.start.size());
        b.SetBits(c.first, c.count, c.value);
        EXPECT_EQ(Words(b), c.expect) << "first " << c.first << " count " << c.count;
    }
}

TEST(BitArray, SetBytesReplacesTheSet) {
    const u8 bytes[] = { 0x01, 0x02, 0x03, 0x04, 0x05 };
    TBitArray b;
    b.SetBytes(bytes, 5);
    EXPECT_EQ(Words(b), (std::vector<u32>{ 0x04030201, 0x05 }));

    TBitArray longer;
    for (unsigned bit : { 39u, 40u, 200u })
        longer.SetBit(bit);
    longer.SetBytes(bytes, 5);
    EXPECT_EQ(Words(longer), Words(b));

    const u8 zeros[] = { 1, 0, 0, 0, 0, 0, 0, 0 };
    b.SetBytes(zeros, 8);
    EXPECT_EQ(Words(b), (std::vector<u32>{ 1 }));
    b.SetBytes(zeros + 1, 3);
    EXPECT_EQ(b.Count(), 0u);
}

TEST(BitArray, Or) {
    TBitArray a, b;
    a.SetBit(1);
    b.SetBit(2);
    b.SetBit(64);
    a.Or(b);
    EXPECT_EQ(Words(a), (std::vector<u32>{ 6, 0, 1 }));
    TBitArray shorter;
    shorter.SetBit(33);
    a.Or(shorter);
    EXPECT_EQ(Words(a), (std::vector<u32>{ 6, 2, 1 }));
    a.Or(a);
    EXPECT_EQ(Words(a), (std::vector<u32>{ 6, 2, 1 }));
}

TEST(BitArray, FindSetAndClear) {
    TBitArray b;
    const u32 words[] = { 0x0000000F, 0x00000000, 0xFFFFFFFF, 0x80000000 };
    b.Append(words, 4);
    struct {
        unsigned word;
        u32      mask;
        int      set, clear;
    } cases[] = {
        { 0, 0xFFFFFFFF, 0, 4 },
        { 0, 0xFFFFFFF0, 64, 4 },       // the mask skips bits 0..3 of the first word
        { 0, 0xFFFFFFF2, 1, 4 },
        { 0, 0x00000000, 64, 32 },      // an empty mask: the search starts in the next word
        { 1, 0xFFFFFFFF, 64, 32 },
        { 2, 0x0000FFFF, 64, 96 },
        { 2, 0xFFFFFFFF, 64, 96 },
        { 3, 0x7FFFFFFF, -1, 96 },
        { 3, 0x80000000, 127, -1 },     // no clear bit among the words in use
        { 4, 0xFFFFFFFF, -1, -1 },
    };
    for (auto & c : cases) {
        EXPECT_EQ(b.FindSet(c.word, c.mask), c.set) << c.word << " " << std::hex << c.mask;
        EXPECT_EQ(b.FindClear(c.word, c.mask), c.clear) << c.word << " " << std::hex << c.mask;
    }
}

TEST(BitArrayDeathTest, SetBitsAssertions) {
    TBitArray b;
    EXPECT_ASSERTION(b.SetBits(0, 4, 0x10), "(count == 8 * sizeof(value)) || !(value >> count)");
    EXPECT_ASSERTION(b.SetBits(0, 33, 1), "count <= 8 * sizeof(unsigned)");
}
