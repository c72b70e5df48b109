// TrnLodTest: the level-of-detail metric, distance levels, box error bytes and the box selection.
#include "Engine/Map/Terrain/TrnBox.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnTables.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"
#include "TestUtil.h"
#include "TrnLodWorld.h"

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
        TrnChunkComputeBoxes(&next, &previous, errors.data(), metrics, &e, &c);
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
    EXPECT_NEAR((10000 + 1e-13 * 1e16) / 5000, TrnLodMetric(Vec3{ 0, 0, 10 }, Vec3{ 0, 0, 10010 }), 0.02);
    EXPECT_NEAR(0.0f, TrnLodMetric(Vec3{ 5, 5, 5 }, Vec3{ 5, 5, 5 }), 1e-6f);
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
    TrnChunkComputeBoxes(&next, &previous, ErrorsBySize(rough).data(), metrics, &edges, &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(edges & 1u);
    EXPECT_FALSE(edges & 2u);
}

//============================================================================
// Per chunk
//============================================================================
namespace {

class TrnLodChunkTest : public ::testing::Test {
protected:
    void SetUp () override {
        MapParams params = {};
        params.x1        = 8 * 3072.0f;
        params.y1        = 8 * 3072.0f;
        m_terrain        = TrnCreateFromStrip(params, 0);
        ASSERT_NE(nullptr, m_terrain);
        m_chunk = TrnChunkGetOrCreate(&m_terrain->chunkMgr, Coord2u{ 2, 3 });
        TrnChunkSetOrigin(m_chunk, Coord2u{ 2, 3 }, m_terrain->mapRect);
        TrnSetLodScale(nullptr, 1.0f);
    }
    void TearDown () override {
        TrnSetLodScale(nullptr, 1.0f);
        TrnDestroy(m_terrain);
    }
    // The camera dx units east of the chunk's right side, at its middle row.
    u32 Update (float dx) {
        const Vec2 camera = { m_chunk->origin.x + (dx > 0 ? 3072.0f + dx : 1000.0f), m_chunk->origin.y - 1536.0f };
        u32        result = 99;
        TrnChunkUpdateLevel(m_chunk, m_terrain, camera, &result);
        return result;
    }

    TrnTerrain * m_terrain = nullptr;
    TrnChunk *   m_chunk   = nullptr;
};

const u32 kLevelFlags = CHUNK_FLAG_FULL_SPLIT | CHUNK_FLAG_HIGH_DETAIL | CHUNK_FLAG_HIGH_DETAIL_PENDING;

} // namespace

TEST_F(TrnLodChunkTest, LevelsAndFlagsByTextureQuality) {
    struct {
        unsigned quality;
        float    dx;
        i32      level;
        u32      flags, result;
    } steps[] = {
        // Low quality: level 0 is a full split, never high detail.
        { 0, 0.0f, 0, CHUNK_FLAG_FULL_SPLIT, TRN_LEVEL_TEXTURE },
        { 0, 0.0f, 0, CHUNK_FLAG_FULL_SPLIT, TRN_LEVEL_UNCHANGED },
        { 0, 1500.0f, 0, CHUNK_FLAG_FULL_SPLIT, TRN_LEVEL_UNCHANGED },
        { 0, 2000.0f, 1, 0, TRN_LEVEL_TEXTURE },
        { 1, 4700.0f, 2, 0, TRN_LEVEL_TEXTURE },
        { 1, 1e9f, 3, 0, TRN_LEVEL_TEXTURE },
        // High quality: level 0 is high detail, and entering or leaving it
        // changes the geometry.
        { 2, 0.0f, 0, kLevelFlags, TRN_LEVEL_GEOMETRY },
        { 2, 3000.0f, 0, kLevelFlags, TRN_LEVEL_UNCHANGED },
        { 2, 5000.0f, 1, 0, TRN_LEVEL_GEOMETRY },
        { 2, 5000.0f, 1, 0, TRN_LEVEL_UNCHANGED },
        { 4, 9000.0f, 2, 0, TRN_LEVEL_TEXTURE },
        // A quality above the table's counts as its highest.
        { 9, 3000.0f, 0, kLevelFlags, TRN_LEVEL_GEOMETRY },
    };
    for (auto & s : steps) {
        m_terrain->texturing.quality = s.quality;
        EXPECT_EQ(s.result, Update(s.dx)) << s.quality << " " << s.dx;
        EXPECT_EQ(s.level, m_chunk->distanceLevel) << s.quality << " " << s.dx;
        EXPECT_EQ(s.flags, m_chunk->flags & kLevelFlags) << s.quality << " " << s.dx;
    }
}

TEST_F(TrnLodChunkTest, CameraInsideIsLevelZeroAtAnyHeight) {
    m_terrain->texturing.quality = 0;
    const Vec2 inside = { m_chunk->origin.x + 3072.0f, m_chunk->origin.y - 3072.0f };
    u32        result;
    TrnChunkUpdateLevel(m_chunk, m_terrain, inside, &result);
    EXPECT_EQ(0.0f, m_chunk->scaledDistance);
    EXPECT_EQ(0, m_chunk->distanceLevel);
    EXPECT_EQ(0u, TrnLodLevel(m_chunk->scaledDistance, 4));
}

TEST_F(TrnLodChunkTest, TheScaleReachesTheDistanceAndTheTerrainsRefresh) {
    m_terrain->update.flags = 0;
    TrnSetLodScale(m_terrain, 10.0f);
    EXPECT_TRUE(m_terrain->update.flags & TRN_UPDATE_REFRESH);
    Update(2000.0f);
    EXPECT_NEAR(200.0f, m_chunk->scaledDistance, 1.0f);
    EXPECT_EQ(0, m_chunk->distanceLevel);

    m_terrain->update.flags = 0;
    TrnSetLodScale(nullptr, 0.05f);
    EXPECT_EQ(0u, m_terrain->update.flags);
    Update(2000.0f);
    EXPECT_NEAR(20000.0f, m_chunk->scaledDistance, 100.0f);
    EXPECT_EQ(3, m_chunk->distanceLevel);
}

namespace {

struct TrnPredecimateTest : ::testing::Test {
    TrnLodWorld world;
    void SetUp () override {
        world.Create(3, 3);
        TrnSetLodScale(nullptr, 1.0f);
    }
    void TearDown () override { world.Destroy(); }

    std::vector<std::pair<u32, u32>> Queue () {
        std::vector<std::pair<u32, u32>> out;
        for (const TrnChunkCoord & c : world.triQueue)
            out.push_back({ c.x, c.y });
        return out;
    }
};

const Vec3 kFar = { 1e6f, -1e6f, 0.0f };

} // namespace

TEST_F(TrnPredecimateTest, FullSplitSelectsEveryBox) {
    TrnChunk * centre = world.At(1, 1);
    centre->flags |= CHUNK_FLAG_FULL_SPLIT;
    TrnChunkPredecimate(centre, kFar, &world.triQueue);
    EXPECT_EQ(1024u, centre->boxNext.m_leafCount);
    EXPECT_EQ(0xFFFFFFFFu, centre->boxNext.m_signature);
    EXPECT_EQ(&centre->boxPrev, centre->meshBox);
    // The chunk first, then its four neighbours.
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 1, 1 }, { 0, 1 }, { 2, 1 }, { 1, 0 }, { 1, 2 } }), Queue());
    EXPECT_TRUE(world.At(0, 1)->flags & CHUNK_FLAG_AWAITING_TRIANGULATION);
}

TEST_F(TrnPredecimateTest, UnchangedBoxesQueueOnlyWhatTheFlagsAsk) {
    TrnChunk * centre = world.At(1, 1);
    // A new chunk tells all four neighbours, once.
    TrnChunkPredecimate(centre, kFar, &world.triQueue);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 0, 1 }, { 2, 1 }, { 1, 0 }, { 1, 2 } }), Queue());
    EXPECT_EQ(&centre->boxNext, centre->meshBox);
    for (TrnChunk & c : world.chunks)
        c.flags &= ~(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_ALL_EDGES);
    world.triQueue.Clear();

    TrnChunkPredecimate(centre, kFar, &world.triQueue);
    EXPECT_TRUE(Queue().empty());

    // A new geoset asks for the chunk's own triangulation.
    centre->flags |= CHUNK_FLAG_MODELLED;
    TrnChunkPredecimate(centre, kFar, &world.triQueue);
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 1, 1 } }), Queue());
    EXPECT_FALSE(centre->flags & CHUNK_FLAG_MODELLED);

    // A chunk with a list still to send is not predecimated.
    centre->m_splitsToBeSent = 2;
    EXPECT_ASSERTION(TrnChunkPredecimate(centre, kFar, &world.triQueue), "!m_splitsToBeSent");
    centre->m_splitsToBeSent = 0;
}

TEST_F(TrnPredecimateTest, RoughGroundNearTheCameraSplitsAndTellsTheChangedSides) {
    for (TrnChunk & c : world.chunks)
        c.flags &= ~CHUNK_FLAG_ALL_EDGES;
    TrnChunk * centre = world.At(1, 1);
    // Only the chunk's left half is rough.
    for (unsigned b = 0; b < TRN_TABLE_PARENT_BOXES; ++b)
        centre->m_errorField[b] = (s_boxOrigin[b].x < 16 && s_boxSize[b] < 32) ? 60 : 0;
    centre->m_errorField[0] = 50;
    const Vec3 camera = { centre->origin.x + 1536.0f, centre->origin.y - 1536.0f, -20000.0f };
    TrnChunkPredecimate(centre, camera, &world.triQueue);
    EXPECT_GT(centre->boxNext.m_leafCount, 4u);
    EXPECT_TRUE(IsBoxSplit(&centre->boxNext, 1));
    EXPECT_FALSE(IsBoxSplit(&centre->boxNext, 2));
    // The chunk, its left neighbour and the top and bottom ones (box 0's
    // split touches every side, so the right one too).
    EXPECT_EQ((std::vector<std::pair<u32, u32>>{ { 1, 1 }, { 0, 1 }, { 2, 1 }, { 1, 0 }, { 1, 2 } }), Queue());
}
