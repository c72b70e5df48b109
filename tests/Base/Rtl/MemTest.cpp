// MemTest: tests of the allocation front end, block pools and property contexts.
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <thread>
#include <vector>

TEST(Mem, ZeroFillAndRealloc) {
    u8 * block = (u8 *)MemRealloc(nullptr, 64, MEM_ZERO, __FILE__, __LINE__);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0);
    EXPECT_GE(MemSize(block), 64u);
    memset(block, 0xAB, 64);
    block = (u8 *)MemRealloc(block, 4096, 0, __FILE__, __LINE__);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0xAB);
    MemFree(block);
    MemFree(nullptr);
}

TEST(Mem, InPlaceReallocFailureKeepsBlock) {
    // A small block with a neighbour right behind it cannot grow a megabyte in place.
    u8 * block = (u8 *)MemAlloc(16, 0, __FILE__, __LINE__);
    void * neighbour = MemAlloc(16, 0, __FILE__, __LINE__);
    memset(block, 0x5A, 16);
    EXPECT_EQ(MemRealloc(block, 1 << 20, MEM_INPLACE, __FILE__, __LINE__), nullptr);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(block[i], 0x5A);
    MemFree(neighbour);
    MemFree(block);
}

TEST(Mem, OversizeRequestAsserts) {
    EXPECT_ASSERTION(MemAlloc(0x7FFFFFFF, 0, __FILE__, __LINE__), "bytes < MAX_ALLOC");
}

TEST(Mem, CmpByFirstDifferingByteUnsigned) {
    struct { const char * a; const char * b; size_t n; int expect; } cases[] = {
        { "abcdefgh", "abcdefgh", 8, 0 },
        { "abcdefgh", "abcdefgi", 8, -1 },
        { "abcdXfgh", "abcdAfgz", 8, 1 },     // decided in the second word, by its first differing byte
        { "\x80", "\x7f", 1, 1 },             // unsigned
        { "ab", "ac", 1, 0 },
    };
    for (auto & c : cases)
        EXPECT_EQ(MemCmp(c.a, c.b, c.n), c.expect) << c.a << " vs " << c.b;
}

TEST(Mem, CopyHandlesOverlap) {
    char text[] = "0123456789";
    MemCopy(text + 2, text, 6);
    EXPECT_STREQ(text, "0101234589");
}

TEST(MemZeroSecure, ZeroesExactlyTheRange) {
    u8 buffer[16];
    memset(buffer, 0xA5, sizeof(buffer));
    MemZeroSecure(buffer + 2, 11);
    for (size_t i = 0; i < sizeof(buffer); ++i)
        EXPECT_EQ(buffer[i], (i >= 2 && i < 13) ? 0 : 0xA5) << i;
    MemZeroSecure(buffer, 0);
}

//============================================================================
// Pools
//============================================================================
// Chunk sizes in blocks: each round empties the free list so that the next call takes a new chunk.
static std::vector<unsigned> PoolChunkSizes (unsigned itemBytes, unsigned chunks) {
    Pool pool;
    PoolInit(&pool);
    std::vector<unsigned> sizes;
    for (unsigned i = 0; i < chunks; ++i) {
        PoolAlloc(&pool, itemBytes, __FILE__);
        sizes.push_back(pool.itemsPerChunk);
        while (pool.freeList)
            PoolAlloc(&pool, itemBytes, __FILE__);
    }
    PoolFreeAll(&pool);
    return sizes;
}

TEST(Pool, GrowthSequences) {
    std::vector<unsigned> big = PoolChunkSizes(300, 11);
    std::vector<unsigned> expectBig = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 512 };
    EXPECT_EQ(big, expectBig);

    std::vector<unsigned> small = PoolChunkSizes(4, 9);
    std::vector<unsigned> expectSmall = { 64, 128, 256, 512, 1024, 2048, 4096, 8192, 8192 };
    EXPECT_EQ(small, expectSmall);
}

TEST(Pool, LastBlockFirstAndLifoReuse) {
    Pool pool;
    PoolInit(&pool);
    u8 * first  = (u8 *)PoolAlloc(&pool, 32, __FILE__);
    u8 * second = (u8 *)PoolAlloc(&pool, 32, __FILE__);
    // 256 / 32 = 8 blocks; the first one handed out is the chunk's last.
    EXPECT_EQ(pool.itemsPerChunk, 8u);
    EXPECT_EQ(first - second, 32);
    EXPECT_EQ((u8 *)pool.chunkList + 8 + 7 * 32, first);
    PoolFree(&pool, second);
    EXPECT_EQ(PoolAlloc(&pool, 32, __FILE__), second);
    PoolFreeAll(&pool);
    EXPECT_EQ(pool.freeList, nullptr);
    EXPECT_EQ(pool.chunkList, nullptr);
    EXPECT_EQ(pool.itemsPerChunk, 0u);
}

//============================================================================
// Property contexts
//============================================================================
static std::vector<int> s_order;
static int s_slotValue[PROP_SLOTS];

template <int N> static void * CreateSlot () {
    s_order.push_back(N);
    return &s_slotValue[N];
}
// A slot destroyed with another slot's object shows as -1 in the order.
template <int N> static void DestroySlot (void * object) {
    s_order.push_back(object == &s_slotValue[N] ? 100 + N : -1);
}

template <int... N> static void RegisterAll (std::integer_sequence<int, N...>) {
    (PropRegisterCreateProc(N, CreateSlot<N>), ...);
    (PropRegisterDestroyProc(N, DestroySlot<N>), ...);
}
template <int... N> static void UnregisterAll (std::integer_sequence<int, N...>) {
    (PropRegisterCreateProc(N, nullptr), ...);
    (PropRegisterDestroyProc(N, nullptr), ...);
}

// Registering every slot replaces the components' own procedures (random,
// time) for the rest of the process, and they cannot be read back to be put
// again: these checks run in a child, which reports what is wrong on its
// standard error and exits with 0 when all is right.
static std::string OrderText (const std::vector<int> & order) {
    std::string text;
    for (int n : order)
        text += std::to_string(n) + " ";
    return text;
}

static int CheckSlotsCreatedInOrderDestroyedInReverse () {
    RegisterAll(std::make_integer_sequence<int, PROP_SLOTS>());
    s_order.clear();
    PropContext * context     = PropContextCreate(PROP_FLAG_INTERACTIVE);
    uintptr_t     interactive = context->notInteractive;
    PropContextDestroy(context);
    UnregisterAll(std::make_integer_sequence<int, PROP_SLOTS>());

    std::vector<int> expect;
    for (int i = 0; i < PROP_SLOTS; ++i)
        expect.push_back(i);
    for (int i = PROP_SLOTS - 1; i >= 0; --i)
        expect.push_back(100 + i);
    int result = 0;
    if (interactive != 0) {
        fprintf(stderr, "notInteractive is %u, not 0\n", (unsigned)interactive);
        result = 2;
    }
    if (s_order != expect) {
        fprintf(stderr, "order %s\nexpected %s\n", OrderText(s_order).c_str(), OrderText(expect).c_str());
        result = 2;
    }
    return result;
}

static int CheckNoCreateFlagGivesEmptySlots () {
    RegisterAll(std::make_integer_sequence<int, PROP_SLOTS>());
    s_order.clear();
    PropContext * context = PropContextCreate(PROP_FLAG_NO_CREATE);
    int           result  = 0;
    for (unsigned slot = 0; slot < PROP_SLOTS; ++slot) {
        if (context->slots[slot]) {
            fprintf(stderr, "slot %u is not empty\n", slot);
            result = 2;
        }
    }
    if (context->notInteractive != 1) {
        fprintf(stderr, "notInteractive is %u, not 1\n", (unsigned)context->notInteractive);
        result = 2;
    }
    PropContextDestroy(context);
    UnregisterAll(std::make_integer_sequence<int, PROP_SLOTS>());
    if (!s_order.empty()) {
        fprintf(stderr, "procedures called: %s\n", OrderText(s_order).c_str());
        result = 2;
    }
    return result;
}

TEST(Prop, SlotsCreatedInOrderDestroyedInReverse) {
    EXPECT_EXIT(_exit(CheckSlotsCreatedInOrderDestroyedInReverse()), ::testing::ExitedWithCode(0), "");
}

TEST(Prop, NoCreateFlagGivesEmptySlots) {
    EXPECT_EXIT(_exit(CheckNoCreateFlagGivesEmptySlots()), ::testing::ExitedWithCode(0), "");
}

TEST(Prop, ThreadWithoutContextSeesDefault) {
    ASSERT_EQ(PropContextGet(), nullptr);
    EXPECT_TRUE(PropIsInteractive());
    PropSet(7, (void *)0x1234);
    EXPECT_EQ(PropGet(7), (void *)0x1234);

    PropContext * context = PropContextCreate(0);
    PropContextSet(context);
    EXPECT_EQ(PropGet(7), nullptr);
    EXPECT_FALSE(PropIsInteractive());
    PropContextSet(nullptr);
    EXPECT_EQ(PropGet(7), (void *)0x1234);
    PropSet(7, nullptr);
    PropContextDestroy(context);
}

// The current context belongs to the thread that set it: a second thread
// starts on the default context, and its own choice does not reach back.
TEST(Prop, EachThreadHasItsOwnContext) {
    PropContext * mine   = PropContextCreate(PROP_FLAG_NO_CREATE);
    PropContext * theirs = PropContextCreate(PROP_FLAG_NO_CREATE);
    PropContextSet(mine);
    PropContext * seenAtStart = mine;
    PropContext * seenAfterSet = nullptr;
    std::thread other([&] {
        seenAtStart = PropContextGet();
        PropContextSet(theirs);
        seenAfterSet = PropContextGet();
    });
    other.join();
    EXPECT_EQ(seenAtStart, nullptr);
    EXPECT_EQ(seenAfterSet, theirs);
    EXPECT_EQ(PropContextGet(), mine);
    PropContextSet(nullptr);
    PropContextDestroy(theirs);
    PropContextDestroy(mine);
}

TEST(Prop, InvalidContextReadsZeroAndAssertsOnWrite) {
    PropContextSet(PROP_CONTEXT_INVALID);
    EXPECT_EQ(PropGet(3), nullptr);
    EXPECT_EXIT(PropSet(3, nullptr), ::testing::ExitedWithCode(1), "Assertion: \r?\n");
    PropContextSet(nullptr);
}
