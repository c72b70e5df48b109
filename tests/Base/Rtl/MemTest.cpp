// MemTest: tests of the allocation front end, block pools and property contexts.
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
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
template <int N> static void DestroySlot (void * object) {
    EXPECT_EQ(object, &s_slotValue[N]);
    s_order.push_back(100 + N);
}

template <int... N> static void RegisterAll (std::integer_sequence<int, N...>) {
    (PropRegisterCreateProc(N, CreateSlot<N>), ...);
    (PropRegisterDestroyProc(N, DestroySlot<N>), ...);
}
template <int... N> static void UnregisterAll (std::integer_sequence<int, N...>) {
    (PropRegisterCreateProc(N, nullptr), ...);
    (PropRegisterDestroyProc(N, nullptr), ...);
}

TEST(Prop, SlotsCreatedInOrderDestroyedInReverse) {
    RegisterAll(std::make_integer_sequence<int, PROP_SLOTS>());
    s_order.clear();
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    EXPECT_EQ(context->notInteractive, 0u);
    PropContextDestroy(context);
    UnregisterAll(std::make_integer_sequence<int, PROP_SLOTS>());

    std::vector<int> expect;
    for (int i = 0; i < PROP_SLOTS; ++i)
        expect.push_back(i);
    for (int i = PROP_SLOTS - 1; i >= 0; --i)
        expect.push_back(100 + i);
    EXPECT_EQ(s_order, expect);
}

TEST(Prop, NoCreateFlagGivesEmptySlots) {
    RegisterAll(std::make_integer_sequence<int, PROP_SLOTS>());
    s_order.clear();
    PropContext * context = PropContextCreate(PROP_FLAG_NO_CREATE);
    for (void * slot : context->slots)
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(context->notInteractive, 1u);
    PropContextDestroy(context);
    UnregisterAll(std::make_integer_sequence<int, PROP_SLOTS>());
    EXPECT_TRUE(s_order.empty());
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

TEST(Prop, InvalidContextReadsZeroAndAssertsOnWrite) {
    PropContextSet(PROP_CONTEXT_INVALID);
    EXPECT_EQ(PropGet(3), nullptr);
    EXPECT_EXIT(PropSet(3, nullptr), ::testing::ExitedWithCode(1), "Assertion: \r?\n");
    PropContextSet(nullptr);
}
