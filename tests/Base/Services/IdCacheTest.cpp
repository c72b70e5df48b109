// IdCacheTest: tests of id sets: sizing, duplicates, growth, wrapping probes, clearing, id 0.
#include "Base/Services/IdCache.h"
#include "TestUtil.h"

#include <random>
#include <set>
#include <vector>

TEST(IdCache, InitSizesToAPowerOfTwoAtLeastTwiceTheCapacity) {
    struct Case { unsigned capacity, slots; } cases[] = {
        { 0, 1 }, { 1, 2 }, { 2, 4 }, { 3, 8 }, { 4, 8 }, { 5, 16 }, { 1000, 2048 },
    };
    for (const Case & c : cases) {
        IdCache cache;
        IdCacheInit(&cache, c.capacity);
        EXPECT_EQ(cache.slots.Count(), c.slots) << c.capacity;
        EXPECT_EQ(cache.mask, c.slots - 1) << c.capacity;
        EXPECT_EQ(cache.count, 0u);
    }
}

TEST(IdCache, InitOnASetThatHoldsIdsChangesNothing) {
    IdCache cache;
    u32     ids[] = { 5, 6 };
    IdCacheAddArray(&cache, 2, ids);
    unsigned slots = cache.slots.Count();
    IdCacheInit(&cache, 1000);
    EXPECT_EQ(cache.slots.Count(), slots);
    EXPECT_TRUE(IdCacheContains(&cache, 5));
    EXPECT_TRUE(IdCacheContains(&cache, 6));
}

TEST(IdCache, DuplicatesCountOnce) {
    IdCache cache;
    u32     twice[] = { 77, 77 };
    IdCacheAddArray(&cache, 2, twice);
    EXPECT_EQ(cache.count, 1u);
    IdCacheAddArray(&cache, 1, twice);
    EXPECT_EQ(cache.count, 1u);
    EXPECT_TRUE(IdCacheContains(&cache, 77));
}

TEST(IdCache, IdZeroIsNeverHeld) {
    IdCache cache;
    IdCacheInit(&cache, 8);
    u32 ids[] = { 0, 3, 0, 9 };
    IdCacheAddArray(&cache, 4, ids);
    EXPECT_EQ(cache.count, 2u);
    EXPECT_FALSE(IdCacheContains(&cache, 0));
    EXPECT_TRUE(IdCacheContains(&cache, 3));

    // Through a rebuild as well.
    u32 many[40] = {};
    for (u32 i = 0; i < 40; i += 2)
        many[i] = 1000 + i;
    IdCacheAddArray(&cache, 40, many);
    EXPECT_EQ(cache.count, 22u);
    EXPECT_FALSE(IdCacheContains(&cache, 0));
    for (u32 slot : cache.slots)
        EXPECT_NE(slot, 1u);    // nothing but ids and empty slots
}

TEST(IdCache, ProbesWrapPastTheLastSlot) {
    IdCache cache;
    IdCacheInit(&cache, 4);             // 8 slots
    u32 ids[] = { 7, 15, 23 };          // all start at the last slot
    IdCacheAddArray(&cache, 3, ids);
    ASSERT_EQ(cache.slots.Count(), 8u);
    EXPECT_EQ(cache.slots[7], 7u);
    EXPECT_EQ(cache.slots[0], 15u);
    EXPECT_EQ(cache.slots[1], 23u);
    for (u32 id : ids)
        EXPECT_TRUE(IdCacheContains(&cache, id));
    EXPECT_FALSE(IdCacheContains(&cache, 31));
}

TEST(IdCache, StaysBelowTwoThirdsFull) {
    IdCache cache;
    IdCacheInit(&cache, 4);             // 8 slots: 5 ids fit, the sixth grows it
    u32 five[] = { 1, 2, 3, 4, 5 };
    IdCacheAddArray(&cache, 5, five);
    EXPECT_EQ(cache.slots.Count(), 8u);
    u32 six = 6;
    IdCacheAddArray(&cache, 1, &six);
    EXPECT_EQ(cache.slots.Count(), 16u);
    EXPECT_EQ(cache.count, 6u);
    for (u32 id = 1; id <= 6; ++id)
        EXPECT_TRUE(IdCacheContains(&cache, id));
}

TEST(IdCache, HoldsExactlyWhatWasAdded) {
    std::mt19937  random(7);
    IdCache       cache;
    std::set<u32> added;
    for (int round = 0; round < 50; ++round) {
        std::vector<u32> ids(random() % 40);
        for (u32 & id : ids) {
            // Small ids collide often; large ones test the mask.
            id = (random() & 1) ? random() % 300 : (u32)random();
            if (id)
                added.insert(id);
        }
        IdCacheAddArray(&cache, (unsigned)ids.size(), ids.data());
        ASSERT_EQ(cache.count, added.size());
        ASSERT_LT(cache.count * 3, cache.slots.Count() * 2);
    }
    for (u32 id : added)
        EXPECT_TRUE(IdCacheContains(&cache, id)) << id;
    for (u32 id = 1; id < 300; ++id)
        EXPECT_EQ(IdCacheContains(&cache, id), added.count(id) == 1) << id;
}

TEST(IdCache, ClearEmptiesButKeepsTheSlots) {
    IdCache cache;
    EXPECT_FALSE(IdCacheContains(&cache, 1));
    u32 ids[] = { 1, 2, 3 };
    IdCacheAddArray(&cache, 3, ids);
    unsigned slots = cache.slots.Count();
    IdCacheClear(&cache);
    EXPECT_EQ(cache.count, 0u);
    EXPECT_EQ(cache.slots.Count(), slots);
    EXPECT_FALSE(IdCacheContains(&cache, 1));
    IdCacheAddArray(&cache, 1, ids + 2);
    EXPECT_FALSE(IdCacheContains(&cache, 2));
    EXPECT_TRUE(IdCacheContains(&cache, 3));
}
