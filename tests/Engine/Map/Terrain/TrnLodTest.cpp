// TrnLodTest: the level-of-detail metric, distance levels, box error bytes and the box selection.
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnTables.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

// Box levels by index range: sizes 32, 16, 8, 4, 2.
const unsigned kLevelFirst[6] = { 0, 1, 5, 21, 85, 341 };

// Errors set per box size: err[0] for size 32 ... err[4] for size 2.
std::vector<u8> ErrorsBySize (const u8 (&bySize)[5]) {
    std::vector<u8> errors(TRN_TABLE_PARENT_BOXES);
    for (unsigned level = 0; level < 5; ++level) {
        for (unsigned b = kLevelFirst[level]; b < kLevelFirst[level + 1]; ++b)
            errors[b] = bySize[level];
    }
    return errors;
}

struct TrnLodSelect : ::testing::Test {
    TrnChainAllocator allocator;
    TrnChunkBox       next, previous;

    void SetUp () override {
        TrnChainAllocatorInit(&allocator);
        TrnChunkBoxInit(&next);
        TrnChunkBoxInit(&previous);
        TrnChunkBoxReset(&next, &allocator);
        TrnChunkBoxReset(&previous, &allocator);
    }
    void TearDown () override {
        TrnChunkBoxFree(&next);
        TrnChunkBoxFree(&previous);
        TrnChainAllocatorFree(&allocator);
    }
    // Selects with every corner at one metric value; returns the leaf count.
    u32 Select (const std::vector<u8> & errors, float metric, u32 * edges = nullptr, bool * changed = nullptr) {
        const float metrics[4] = { metric, metric, metric, metric };
        u32         e;
        bool        c;
        TrnLodSelectBoxes(&next, &previous, errors.data(), metrics, &e, &c);
        if (edges)
            *edges = e;
        if (changed)
            *changed = c;
        return next.m_leafCount;
    }
};

} // namespace

TEST(TrnLodMetric, DistanceAndItsFourthPowerByTheScale) {
    TrnSetLodScale(nullptr, 1.0f);
    // 5,000 units: (5000 + 1e-13 x 5000^4) / 5000.
    EXPECT_NEAR(1.0125f, TrnLodMetric(Vec3{ 0, 0, 0 }, Vec3{ 3000, 4000, 0 }), 0.01f);
    EXPECT_NEAR(2.0f * (10000 + 1e-13 * 1e16) / 5000, TrnLodMetric(Vec3{ 0, 0, 10 }, Vec3{ 0, 0, 10010 }), 0.02);
    EXPECT_EQ(0.0f, TrnLodMetric(Vec3{ 5, 5, 5 }, Vec3{ 5, 5, 5 }));
    // A point no number is far.
    EXPECT_GT(TrnLodMetric(Vec3{ 0, 0, 0 }, Vec3{ NAN, 0, 0 }), 1e30f);
    EXPECT_GT(TrnLodMetric(Vec3{ 0, 0, 0 }, Vec3{ 0, 0, 3e38f }), 1e30f);

    TrnSetLodScale(nullptr, 10.0f);
    EXPECT_NEAR(10.125f, TrnLodMetric(Vec3{ 0, 0, 0 }, Vec3{ 3000, 4000, 0 }), 0.1f);
    TrnSetLodScale(nullptr, 1.0f);
}

TEST(TrnLodMetric, ScaleBelowATenthIsATenth) {
    TrnSetLodScale(nullptr, 0.05f);
    EXPECT_NEAR(10.0f, TrnGetLodFactor(), 0.05f);
    TrnSetLodScale(nullptr, 0.1f);
    const float tenth = TrnGetLodFactor();
    TrnSetLodScale(nullptr, 0.05f);
    EXPECT_EQ(tenth, TrnGetLodFactor());
    TrnSetLodScale(nullptr, 1.0f);
    EXPECT_NEAR(1.0f, TrnGetLodFactor(), 0.005f);
}

TEST(TrnLodLevel, ThresholdsByQuality) {
    const float low = 1535.69287109375f, high = 3071.69287109375f;
    struct {
        float    scaled;
        unsigned quality, level;
    } cases[] = {
        { 0.0f, 0, 0 },         { 0.0f, 4, 0 },
        { low, 0, 0 },          { low, 1, 0 },          { low + 1, 0, 1 },       { low + 1, 2, 0 },
        { high, 2, 0 },         { high + 1, 3, 1 },     { high + 1, 4, 1 },
        { low + 3072, 0, 1 },   { low + 3073, 0, 2 },   { low + 6145, 1, 3 },    { 1e9f, 0, 3 },
        { INFINITY, 2, 3 },     { NAN, 2, 3 },
        // A quality beyond the table counts as the highest.
        { high, 9, 0 },         { high + 1, 200, 1 },
    };
    for (auto & c : cases)
        EXPECT_EQ(c.level, TrnLodLevel(c.scaled, c.quality)) << c.scaled << " quality " << c.quality;
}

TEST(TrnLodErrors, FlatSpikedAndBrokenHeights) {
    std::vector<float> heights(TRN_LOD_WINDOW * TRN_LOD_WINDOW, -100.0f);
    std::vector<u8>    errors(TRN_TABLE_PARENT_BOXES, 99);
    TrnLodComputeErrors(heights.data(), errors.data());
    for (unsigned b = 0; b < TRN_TABLE_PARENT_BOXES; ++b)
        ASSERT_EQ(0, errors[b]) << b;

    // A spike of 20,000 in the middle of the chunk: box 0's planes are flat,
    // so its error is 4 x 20000 / 33^2 = 73.5.
    heights[16 * TRN_LOD_WINDOW + 16] = -100.0f - 20000.0f;
    TrnLodComputeErrors(heights.data(), errors.data());
    EXPECT_NEAR(73.0, errors[0], 1.0);
    // The size-2 boxes away from the spike stay flat.
    EXPECT_EQ(0, errors[85]);

    // A tilted plane is no error at all, whatever its slope.
    for (unsigned r = 0; r < TRN_LOD_WINDOW; ++r) {
        for (unsigned c = 0; c < TRN_LOD_WINDOW; ++c)
            heights[r * TRN_LOD_WINDOW + c] = 3.0f * (float)c - 7.0f * (float)r;
    }
    TrnLodComputeErrors(heights.data(), errors.data());
    for (unsigned b = 0; b < TRN_TABLE_PARENT_BOXES; ++b)
        ASSERT_LE(errors[b], 1) << b;

    // Heights that are no number, or huge, saturate instead of asserting.
    for (float bad : { NAN, INFINITY, -3e38f, 1e30f }) {
        std::fill(heights.begin(), heights.end(), 0.0f);
        heights[5 * TRN_LOD_WINDOW + 7] = bad;
        TrnLodComputeErrors(heights.data(), errors.data());
        EXPECT_EQ(255, errors[0]) << bad;
    }
}

TEST_F(TrnLodSelect, FlatGroundKeepsOneBoxAtAnyDistance) {
    const u8 flat[5] = { 0, 0, 0, 0, 0 };
    EXPECT_EQ(1u, Select(ErrorsBySize(flat), 1000.0f));
    EXPECT_EQ(1u, Select(ErrorsBySize(flat), 0.0f));
    EXPECT_EQ(0u, next.m_signature);
}

TEST_F(TrnLodSelect, AnErrorAboveFortySplitsOnce) {
    std::vector<u8> errors(TRN_TABLE_PARENT_BOXES, 0);
    errors[0] = 41;
    EXPECT_EQ(4u, Select(errors, 1000.0f));
    errors[0] = 40;
    EXPECT_EQ(1u, Select(errors, 1000.0f));
}

TEST_F(TrnLodSelect, RoughnessKeepsTheMetricsBoxSize) {
    struct {
        u8  bySize[5];
        u32 leaves;
    } cases[] = {
        // Every size-2 box strays by more than 6 from its flat unit boxes.
        { { 7, 7, 7, 7, 7 }, 1024 },
        { { 6, 6, 6, 6, 6 }, 1 },
        // The size-8 boxes stray from their size-4 children: size 4 stays.
        { { 10, 10, 10, 0, 0 }, 64 },
        // A child rougher than its parent (a negative difference) stops too.
        { { 0, 0, 0, 5, 3 }, 64 },
        // Size-2 boxes rougher than their flat parents.
        { { 0, 0, 0, 0, 10 }, 1024 },
    };
    for (auto & c : cases) {
        EXPECT_EQ(c.leaves, Select(ErrorsBySize(c.bySize), 0.0f)) << (int)c.bySize[3] << " " << (int)c.bySize[4];
        // Far away the metric allows the whole chunk.
        EXPECT_EQ(1u, Select(ErrorsBySize(c.bySize), 100.0f));
    }
}

TEST_F(TrnLodSelect, MetricSetsTheBoxSizeAndSidesReportChanges) {
    // Each level strays from the one below by 10: the metric's size holds.
    const u8 rough[5] = { 40, 30, 20, 10, 0 };
    EXPECT_EQ(256u, Select(ErrorsBySize(rough), 0.0f));
    // k = floor(m x 2/3): F = 4 for k 2..3, so m = 4.5 gives boxes of 4.
    u32  edges;
    bool changed;
    EXPECT_EQ(64u, Select(ErrorsBySize(rough), 4.5f, &edges, &changed));
    EXPECT_EQ(0xFu, edges);
    EXPECT_TRUE(changed);
    for (unsigned b = 21; b < 85; ++b)
        ASSERT_FALSE(IsBoxSplit(&next, b)) << b;

    // The same again from the state it made: nothing changed.
    TrnChunkBoxCopy(&previous, &next);
    EXPECT_EQ(64u, Select(ErrorsBySize(rough), 4.5f, &edges, &changed));
    EXPECT_EQ(0u, edges);
    EXPECT_FALSE(changed);

    // Coarser by one level: every side's boxes merged.
    EXPECT_EQ(16u, Select(ErrorsBySize(rough), 9.0f, &edges, &changed));
    EXPECT_EQ(0xFu, edges);
    EXPECT_TRUE(changed);

    // Near the left side only: the right side's boxes are as before.
    TrnChunkBoxCopy(&previous, &next);
    const float metrics[4] = { 4.5f, 9.0f, 9.0f, 4.5f };
    TrnLodSelectBoxes(&next, &previous, ErrorsBySize(rough).data(), metrics, &edges, &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(edges & 1u);
    EXPECT_FALSE(edges & 2u);
}
