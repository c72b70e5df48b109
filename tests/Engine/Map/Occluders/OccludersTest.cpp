// OccludersTest: the Occluders chunk import, the ball tree's shape and the query of the occluders near a point.
#include "Engine/Map/Occluders/OccludersInt.h"

#include "OccludersWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <math.h>
#include <set>

namespace OccludersTestNs {

static OccluderSet * Import (const std::string & chunk) {
    return OccludersCreateFromData((unsigned)chunk.size(), chunk.data(), L"");
}

// The ids of the occluders a query finds, read back from their first corners.
static std::vector<u32> QueryIds (OccluderSet * set, const Vec3 & at, const std::vector<OccWEntry> & entries) {
    TArray<Vec3> points;
    unsigned     count = 12345;
    OccludersQuery(set, at, &points, &count);
    EXPECT_EQ(points.Count(), count * OCCLUDER_POINTS);
    std::vector<u32> ids;
    for (unsigned i = 0; i < count; ++i) {
        const Vec3 & p = points[i * OCCLUDER_POINTS];
        auto found = std::find_if(entries.begin(), entries.end(), [&](const OccWEntry & e) {
            return !e.points.empty() && e.points[0][0] == p.x && e.points[0][1] == p.y && e.points[0][2] == p.z;
        });
        EXPECT_NE(found, entries.end());
        ids.push_back(found == entries.end() ? ~0u : found->id);
    }
    return ids;
}

TEST(OccludersImport, ReadsEveryQuadWithItsCentre) {
    const std::vector<OccWEntry> entries = { OccWQuad(7, 10, 20, -30), OccWQuad(0xDEADBEEF, -500, 4, 8) };
    OccluderSet * set = Import(OccWChunk(entries));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->occluders.Count(), 2u);
    EXPECT_EQ(set->occluders[0]->id, 7u);
    EXPECT_EQ(set->occluders[1]->id, 0xDEADBEEFu);
    EXPECT_EQ(set->occluders[1]->points.Count(), 4u);
    EXPECT_EQ(set->occluders[1]->points[2].x, -499.0f);
    EXPECT_EQ(set->occluders[0]->centre.x, 10.0f);
    EXPECT_EQ(set->occluders[0]->centre.y, 20.0f);
    EXPECT_EQ(set->occluders[0]->centre.z, -30.0f);
    EXPECT_EQ(set->dirty, 1u);
    EXPECT_EQ(set->debug, 0u);
    OccludersDestroy(set);
}

TEST(OccludersImport, DamagedChunksAreRefused) {
    const std::vector<OccWEntry> one = { OccWQuad(1, 0, 0, 0) };
    const std::string whole = OccWChunk(one);
    std::string wrongTag = whole;
    wrongTag[8] = 1;
    const struct {
        const char * what;
        std::string  chunk;
    } cases[] = {
        { "empty", "" },
        { "short header", whole.substr(0, 7) },
        { "signature", OccWChunk(one, -1, 0x46554343) },
        { "version", OccWChunk(one, -1, 0x46554342, 2) },
        { "no list tag", whole.substr(0, 8) },
        { "list tag", wrongTag },
        { "no count", whole.substr(0, 10) },
        { "cut in a head", whole.substr(0, 13) },
        { "cut in the points", whole.substr(0, whole.size() - 2) },
        { "no end tag", OccWChunk(one, -1, 0x46554342, 1, false) },
        { "count past the bytes", OccWChunk(one, 60000) },
        { "count short of the entries", OccWChunk(one, 0) },
    };
    CTestLogCapture log;
    for (const auto & c : cases)
        EXPECT_EQ(Import(c.chunk), nullptr) << c.what;
    for (const TestLogLine & line : log.Lines())
        EXPECT_EQ(line.first, LOG_ERROR);
}

TEST(OccludersImport, OccludersOfAnotherPointCountAreSkipped) {
    OccWEntry three = OccWQuad(2, 0, 0, 0);
    three.points.pop_back();
    OccWEntry five = OccWQuad(3, 0, 0, 0);
    five.points.push_back({ 9, 9, 9 });
    OccWEntry none { 4, {} };
    // Points off every map: a NaN centre would hide what the tree puts below it.
    OccWEntry nan = OccWQuad(6, 0, 0, 0);
    nan.points[1][2] = NAN;
    const std::vector<OccWEntry> entries = { OccWQuad(1, 0, 0, 0), three, five,           none,
                                             nan,                  OccWQuad(7, 1e8f, 0, 0), OccWQuad(5, 6, 0, 0) };
    CTestLogCapture log;
    OccluderSet *   set = Import(OccWChunk(entries));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->occluders.Count(), 2u);
    EXPECT_EQ(set->occluders[0]->id, 1u);
    EXPECT_EQ(set->occluders[1]->id, 5u);
    EXPECT_EQ(log.Count(L"skipped"), 5);
    // The corners stay in fours: the second quad's corners follow the first's.
    EXPECT_EQ(QueryIds(set, Vec3 { 0, 0, 0 }, entries), (std::vector<u32> { 1, 5 }));
    OccludersDestroy(set);
}

TEST(OccludersQuery, AnEmptySetFindsNothing) {
    for (OccluderSet * set : { OccludersCreate(), Import(OccWChunk({})), OccludersCreateFromData(0, nullptr, L"a") }) {
        ASSERT_NE(set, nullptr);
        TArray<Vec3> points;
        points.Add(Vec3 { 1, 2, 3 });
        unsigned count = 99;
        OccludersQuery(set, Vec3 { 0, 0, 0 }, &points, &count);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(points.Count(), 1u);
        OccludersDestroy(set);
    }
    OccludersDestroy(nullptr);
}

TEST(OccludersQuery, TheRimOfTheQueryBallCounts) {
    const std::vector<OccWEntry> entries = { OccWQuad(1, 20000.0f, 0, 0), OccWQuad(2, 0, -20000.0f, 0),
                                             OccWQuad(3, 0, 0, 20002.0f), OccWQuad(4, 12000.0f, 16000.0f, 0) };
    OccluderSet * set = Import(OccWChunk(entries));
    ASSERT_NE(set, nullptr);
    std::vector<u32> ids = QueryIds(set, Vec3 { 0, 0, 0 }, entries);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<u32> { 1, 2, 4 }));
    OccludersDestroy(set);
}

TEST(OccludersTree, EqualDistancesGoToSideOne) {
    // Pivots at x = -10 and x = 10; the third and fourth centres lie on the
    // plane between them, the fifth nearer pivot 0.
    OccluderSet * set = OccludersCreate();
    const OccWEntry quads[] = { OccWQuad(1, -10, 0, 0), OccWQuad(2, 10, 0, 0), OccWQuad(3, 0, 5, 0),
                                OccWQuad(4, 0, -7, 0), OccWQuad(5, -20, 0, 0) };
    for (const OccWEntry & q : quads) {
        Vec3 points[4];
        for (int i = 0; i < 4; ++i)
            points[i] = Vec3 { q.points[i][0], q.points[i][1], q.points[i][2] };
        OccludersAdd(set, points, 4, q.id);
    }
    OccludersRebuildTree(set);
    const OccluderNode & root = set->root;
    EXPECT_EQ(root.pivot[0]->id, 1u);
    EXPECT_EQ(root.pivot[1]->id, 2u);
    ASSERT_NE(root.child[1], nullptr);
    EXPECT_EQ(root.child[1]->pivot[0]->id, 3u);
    EXPECT_EQ(root.child[1]->pivot[1]->id, 4u);
    // The radius covers the farther of the two centres below side 1.
    EXPECT_FLOAT_EQ(root.radius[1], sqrtf(100.0f + 49.0f));
    ASSERT_NE(root.child[0], nullptr);
    EXPECT_EQ(root.child[0]->pivot[0]->id, 5u);
    EXPECT_FLOAT_EQ(root.radius[0], 10.0f);
    OccludersDestroy(set);
}

TEST(OccludersQuery, AddingAfterAQueryRebuilds) {
    std::vector<OccWEntry> entries = { OccWQuad(1, 0, 0, 0), OccWQuad(2, 50000, 0, 0) };
    OccluderSet * set = Import(OccWChunk(entries));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(QueryIds(set, Vec3 { 0, 0, 0 }, entries), (std::vector<u32> { 1 }));
    EXPECT_EQ(set->dirty, 0u);

    entries.push_back(OccWQuad(3, 100, 0, 0));
    Vec3 points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = Vec3 { entries[2].points[i][0], entries[2].points[i][1], entries[2].points[i][2] };
    EXPECT_EQ(OccludersAdd(set, points, 4, 3), 2u);
    EXPECT_EQ(set->dirty, 1u);
    std::vector<u32> ids = QueryIds(set, Vec3 { 0, 0, 0 }, entries);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<u32> { 1, 3 }));
    OccludersDestroy(set);
}

// The tree answers as a scan of the whole list would, over scattered sets
// and query points both inside and outside the occluders' spread.
TEST(OccludersQuery, EqualsALinearScan) {
    u32  seed = 12345;
    auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return ((float)(seed >> 8) / (float)(1u << 24) - 0.5f) * range;
    };
    std::vector<OccWEntry> entries;
    for (u32 i = 0; i < 1000; ++i)
        entries.push_back(OccWQuad(i, next(200000), next(200000), next(4000)));
    OccluderSet * set = Import(OccWChunk(entries));
    ASSERT_NE(set, nullptr);
    for (int q = 0; q < 200; ++q) {
        const Vec3 at = { next(260000), next(260000), next(8000) };
        std::multiset<u32> expected;
        for (const Occluder * o : set->occluders) {
            const float dx = o->centre.x - at.x, dy = o->centre.y - at.y, dz = o->centre.z - at.z;
            if (dx * dx + dy * dy + dz * dz <= 20000.0f * 20000.0f)
                expected.insert(o->id);
        }
        const std::vector<u32> found = QueryIds(set, at, entries);
        EXPECT_EQ(std::multiset<u32>(found.begin(), found.end()), expected) << q;
    }
    OccludersDestroy(set);
}

TEST(OccludersDebug, NothingIsCollected) {
    OccluderSet * set = Import(OccWChunk({ OccWQuad(1, 0, 0, 0) }));
    ASSERT_NE(set, nullptr);
    TArray<HGrModel> models;
    OccludersCollectDebug(set, &models);
    EXPECT_EQ(models.Count(), 0u);
    OccludersDestroy(set);
}

}  // namespace OccludersTestNs
