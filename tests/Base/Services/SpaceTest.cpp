// SpaceTest: tests of the work-buffer pool and of word copies.
// Reuse of the largest spare, growth, large buffers, zero-filling, misuse and threads.
#include "Base/Services/Space.h"
#include "TestUtil.h"

#include <string.h>
#include <thread>
#include <vector>

namespace {

// The pool is process-wide: every test starts with no spares.
class SpaceTest : public ::testing::Test {
protected:
    void SetUp () override { SpaceFreeSpares(); }
    void TearDown () override { SpaceFreeSpares(); }
};

} // namespace

TEST_F(SpaceTest, SmallRequestReusesTheFreedBuffer) {
    void * big = SpaceAlloc(4096, false);
    SpaceFree(big);
    EXPECT_EQ(SpaceGetSpareCount(), 1u);
    void * small = SpaceAlloc(100, false);
    EXPECT_EQ(small, big);
    EXPECT_EQ(SpaceGetSpareCount(), 0u);
    // The buffer keeps its recorded size: a later 4096-byte request takes it again.
    SpaceFree(small);
    EXPECT_EQ(SpaceAlloc(4096, false), big);
    SpaceFree(big);
}

TEST_F(SpaceTest, LargestSpareIsLentFirst) {
    void * a = SpaceAlloc(1000, false);
    void * b = SpaceAlloc(3000, false);
    void * c = SpaceAlloc(2000, false);
    SpaceFree(a);
    SpaceFree(b);
    SpaceFree(c);
    EXPECT_EQ(SpaceAlloc(10, false), b);
    EXPECT_EQ(SpaceAlloc(10, false), c);
    EXPECT_EQ(SpaceAlloc(10, false), a);
    SpaceFree(a);
    SpaceFree(b);
    SpaceFree(c);
}

TEST_F(SpaceTest, TooSmallSpareGrows) {
    u8 * spare = (u8 *)SpaceAlloc(100, false);
    SpaceFree(spare);
    u8 * grown = (u8 *)SpaceAlloc(20000, false);
    EXPECT_EQ(SpaceGetSpareCount(), 0u);
    memset(grown, 0x5A, 20000);
    SpaceFree(grown);
    // Whether it grew in place or moved, the pool knows it by its new address
    // and its new size.
    EXPECT_EQ(SpaceAlloc(20000, false), grown);
    SpaceFree(grown);
}

TEST_F(SpaceTest, LargeBuffersNeverTouchTheSpares) {
    void * spare = SpaceAlloc(64, false);
    SpaceFree(spare);
    u8 * large = (u8 *)SpaceAlloc(70000, false);
    EXPECT_NE(large, spare);
    EXPECT_EQ(SpaceGetSpareCount(), 1u);
    memset(large, 1, 70000);
    SpaceFree(large);
    EXPECT_EQ(SpaceGetSpareCount(), 1u);

    // Exactly 64 KiB is still kept (the spare grows to it).
    void * limit = SpaceAlloc(SPACE_MAX_SPARE_BYTES, false);
    SpaceFree(limit);
    EXPECT_EQ(SpaceGetSpareCount(), 1u);
    EXPECT_EQ(SpaceAlloc(SPACE_MAX_SPARE_BYTES, false), limit);
    SpaceFree(limit);
}

TEST_F(SpaceTest, ZeroFillCleansReusedBuffers) {
    u8 * dirty = (u8 *)SpaceAlloc(512, false);
    memset(dirty, 0xCC, 512);
    SpaceFree(dirty);
    u8 * clean = (u8 *)SpaceAlloc(300, true);
    ASSERT_EQ(clean, dirty);
    for (unsigned i = 0; i < 300; ++i)
        ASSERT_EQ(clean[i], 0) << i;
    SpaceFree(clean);

    u8 * fresh = (u8 *)SpaceAlloc(80000, true);
    for (unsigned i = 0; i < 80000; i += 997)
        ASSERT_EQ(fresh[i], 0) << i;
    SpaceFree(fresh);
}

TEST_F(SpaceTest, ThreadsShareThePool) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t]() {
            for (int i = 0; i < 2000; ++i) {
                unsigned bytes = 16 + (unsigned)((i * 37 + t * 101) % 5000);
                u8 *     data  = (u8 *)SpaceAlloc(bytes, false);
                memset(data, t, bytes);
                SpaceFree(data);
            }
        });
    }
    for (std::thread & thread : threads)
        thread.join();
    EXPECT_LE(SpaceGetSpareCount(), 4u);
}

TEST_F(SpaceTest, ForeignOrTwiceFreedBuffersAreAssertions) {
    EXPECT_ASSERTION({
        static int notFromThePool;
        SpaceFree(&notFromThePool);
    }, "space");
    EXPECT_ASSERTION({
        void * buffer = SpaceAlloc(10, false);
        SpaceFree(buffer);
        SpaceFree(buffer);
    }, "!space->IsLinked()");
}

TEST(MemCopyWords, CopiesWordsAndToleratesOverlap) {
    u32 source[5] = { 1, 2, 3, 4, 5 };
    u32 dest[5]   = {};
    MemCopyWords(dest, source, 3);
    EXPECT_EQ(dest[0], 1u);
    EXPECT_EQ(dest[2], 3u);
    EXPECT_EQ(dest[3], 0u);
    MemCopyWords(source + 1, source, 4);
    EXPECT_EQ(source[1], 1u);
    EXPECT_EQ(source[4], 4u);
    MemCopyWords(nullptr, nullptr, 0);
}
