// FifoTest: the ring-buffer queue and its growth.
#include "Base/Rtl/Fifo.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

TEST(Fifo, OrderSurvivesGrowthOfAWrappedRing) {
    TFifo<u32> queue;
    queue.Reserve(4);
    EXPECT_EQ(4u, queue.Alloc());
    // Wrap the ring: the front moves to slot 3, the next elements sit in slots 0..2.
    for (u32 i = 0; i < 3; ++i)
        queue.Push(i);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(i, queue.Pop());
    for (u32 i = 10; i < 14; ++i)
        queue.Push(i);
    EXPECT_EQ(4u, queue.Alloc());
    queue.Push(14);                               // full and wrapped: grows
    EXPECT_GE(queue.Alloc(), 5u);
    for (u32 i = 15; i < 40; ++i)
        queue.Push(i);
    ASSERT_EQ(30u, queue.Count());
    for (u32 i = 10; i < 40; ++i)
        EXPECT_EQ(i, queue.Pop());
    EXPECT_EQ(0u, queue.Count());
}

TEST(Fifo, ReserveKeepsContentAndNeverShrinks) {
    struct Cell { u16 x, y; };
    TFifo<Cell> queue;
    for (u16 i = 0; i < 6; ++i)
        queue.Push({ i, (u16)(100 + i) });
    queue.Pop();
    queue.Pop();
    const unsigned alloc = queue.Alloc();
    queue.Reserve(2);                             // less than held: nothing changes
    EXPECT_EQ(alloc, queue.Alloc());
    queue.Reserve(1000);
    EXPECT_EQ(1000u, queue.Alloc());              // at least what was asked, at least double
    for (u16 i = 2; i < 6; ++i) {
        Cell c = queue.Pop();
        EXPECT_EQ(i, c.x);
        EXPECT_EQ(100 + i, c.y);
    }
}

TEST(Fifo, GrowthDoubles) {
    FifoStore store = { nullptr, 0, 0, 0 };
    FifoReserve(&store, 8, 4);
    EXPECT_EQ(8u, store.m_alloc);
    FifoReserve(&store, 9, 4);
    EXPECT_EQ(16u, store.m_alloc);
    FifoFree(&store);
    EXPECT_EQ(nullptr, store.m_data);
    EXPECT_EQ(0u, store.m_alloc);
}

TEST(Fifo, PopOfEmptyAsserts) {
    TFifo<u32> queue;
    EXPECT_ASSERTION(queue.Pop(), "m_store.m_count");
}
