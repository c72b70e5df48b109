// PathDataTest: the import of the Bloated path chunk: numbering, pointers, portal pairs, prop layers, and bad chunks refused.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/PathInt.h"
#include "PathChunkWriter.h"
#include "PathGridFixture.h"
#include "TestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <math.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

const u32 kGuid[4] = { 11, 22, 33, 44 };

PathState * Import (const std::vector<uint8_t> & bytes, MsProgress * progress = nullptr) {
    return PathCreateFromBloat(kGuid, (unsigned)bytes.size(), bytes.data(), progress);
}

// A map of every record by position, pointers turned back into indices, so
// that two states built differently can be compared as text.
std::string Describe (const PathState * path) {
    std::ostringstream s;
    const PathStaticData & data = *path->staticData;
    s << "maps " << data.map.Count() << " traps " << data.totalTrapezoidCount << " mismatch " << data.mismatch
      << " table " << path->nodeTable.Count() << " flags " << path->mapFlags.Count() << "\n";
    for (unsigned i = 0; i < data.map.Count(); ++i) {
        const PathMap & m = data.map[i];
        auto trap = [&m] (const PathTrapezoid * t) { return t ? (long)(t - m.trapezoids) : -1L; };
        auto node = [&m] (const PathNodeBase * n) -> std::string {
            if (!n)
                return "-";
            switch (n->type) {
                case X_NODE: return "x" + std::to_string((const PathXNode *)n - m.xNodes);
                case Y_NODE: return "y" + std::to_string((const PathYNode *)n - m.yNodes);
                default:     return "s" + std::to_string((const PathSinkNode *)n - m.sinks);
            }
        };
        s << "map " << i << " prop " << m.propIndex << "/" << m.propLayer << " root " << node(m.root)
          << " vertices " << m.vertices.Count() << "\n";
        for (u32 k = 0; k < m.startPointCount; ++k)
            s << " start " << m.startPoints[k].x << "," << m.startPoints[k].y << "\n";
        for (u32 k = 0; k < m.trapezoidCount; ++k) {
            const PathTrapezoid & t = m.trapezoids[k];
            s << " trap " << t.id << " a " << trap(t.above[0]) << "," << trap(t.above[1]) << " b "
              << trap(t.below[0]) << "," << trap(t.below[1]) << " p " << t.portalLeft << "," << t.portalRight
              << " " << t.topLeftX << "," << t.topRightX << "," << t.topY << " " << t.bottomLeftX << ","
              << t.bottomRightX << "," << t.bottomY << "\n";
        }
        for (u32 k = 0; k < m.xNodeCount; ++k) {
            const PathXNode & n = m.xNodes[k];
            s << " x " << n.type << " " << n.id << " " << n.startX << "," << n.startY << " " << n.dirX << ","
              << n.dirY << " " << node(n.left) << " " << node(n.right) << "\n";
        }
        for (u32 k = 0; k < m.yNodeCount; ++k) {
            const PathYNode & n = m.yNodes[k];
            s << " y " << n.type << " " << n.id << " " << n.x << "," << n.y << " " << node(n.above) << " "
              << node(n.below) << "\n";
        }
        for (u32 k = 0; k < m.sinkNodeCount; ++k)
            s << " s " << m.sinks[k].type << " " << m.sinks[k].id << " " << trap(m.sinks[k].trapezoid) << "\n";
        for (u32 k = 0; k < m.portalCount; ++k) {
            const PathPortal & p = m.portals[k];
            s << " portal " << p.map << "->" << p.otherMap << " f " << (int)p.flags << " n " << p.trapezoidCount
              << " first " << (p.trapezoids - m.portalList) << " pair ";
            if (p.pair)
                s << p.pair->map << ":" << (p.pair - data.map[(unsigned)p.pair->map].portals);
            else
                s << "-";
            s << "\n";
        }
        for (u32 k = 0; k < m.portalListCount; ++k)
            s << " list " << trap(m.portalList[k]) << "\n";
    }
    return s.str();
}

struct PathHolder {
    PathState * path = nullptr;
    ~PathHolder () {
        if (path)
            PathDestroy(path);
    }
};

//============================================================================
// Numbering, pointers and pairs
//============================================================================
TEST(PathData, ImportMatchesTheDescription) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    PathHolder imported, built;
    imported.path = Import(TestPathChunk(f.desc));
    ASSERT_NE(imported.path, nullptr);
    built.path = TestPathBuild(f.desc);
    EXPECT_EQ(Describe(imported.path), Describe(built.path));
    EXPECT_EQ(memcmp(imported.path->staticData->guid, kGuid, sizeof(kGuid)), 0);
    const PathObstacleGrid & grid = imported.path->staticData->obstacles;
    ASSERT_EQ(grid.obstacles.Count(), 1u);
    EXPECT_EQ(grid.obstacles[0].radius, 20.0f);
}

TEST(PathData, IdsContinueAcrossMapsAndNodesStartAtOne) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    PathHolder h;
    h.path = Import(TestPathChunk(f.desc));
    ASSERT_NE(h.path, nullptr);
    const PathStaticData & data = *h.path->staticData;
    const PathMap & ground = data.map[0], & bridge = data.map[1];
    ASSERT_EQ(ground.trapezoidCount, 8u);
    EXPECT_EQ(ground.trapezoids[0].id, 0u);
    EXPECT_EQ(bridge.trapezoids[0].id, ground.trapezoidCount);
    EXPECT_EQ(data.totalTrapezoidCount, ground.trapezoidCount + bridge.trapezoidCount);
    EXPECT_EQ(h.path->nodeTable.Count(), data.totalTrapezoidCount);
    // X nodes, then Y nodes, then sinks, map after map.
    const u32 groundNodes = ground.xNodeCount + ground.yNodeCount + ground.sinkNodeCount;
    ASSERT_GT(ground.xNodeCount, 0u);
    EXPECT_EQ(ground.xNodes[0].id, 1u);
    EXPECT_EQ(ground.yNodes[0].id, ground.xNodeCount + 1);
    EXPECT_EQ(ground.sinks[ground.sinkNodeCount - 1].id, groundNodes);
    EXPECT_EQ(bridge.xNodes[0].id, groundNodes + 1);
    // The grid's root is its first Y node although X nodes exist.
    EXPECT_EQ(ground.root, (PathNodeBase *)&ground.yNodes[0]);
}

TEST(PathData, PropEntriesCountLayersPerProp) {
    // Ground, then maps of props 5, 5, 7 and one map no entry names.
    TestGrid   g;
    g.rows = { ".." };
    TestPathDesc d;
    for (int i = 0; i < 5; ++i)
        d.maps.push_back(TestGridBuild(g).map);
    d.props = { 0, 5, 5, 7 };
    PathHolder h;
    h.path = Import(TestPathChunk(d));
    ASSERT_NE(h.path, nullptr);
    const PathStaticData & data = *h.path->staticData;
    const int expected[5][2] = { { -1, -1 }, { 5, 0 }, { 5, 1 }, { 7, 0 }, { -1, -1 } };
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(data.map[i].propIndex, expected[i][0]) << i;
        EXPECT_EQ(data.map[i].propLayer, expected[i][1]) << i;
    }
    for (unsigned i = 1; i <= 3; ++i) {
        const PathPropEntry * e = data.propTable.HashFindDword(PATH_PROP_KEY(expected[i][0], expected[i][1]));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->mapIndex, i);
    }
    EXPECT_EQ(data.propTable.HashFindDword(PATH_PROP_KEY(7, 1)), nullptr);
}

TEST(PathData, LaterPartnerIsPairedMissingOneLeavesNone) {
    TestGrid g;
    g.rows = { "..." };
    TestPathDesc d;
    d.maps = { TestGridBuild(g).map, TestGridBuild(g).map, TestGridBuild(g).map };
    // Map 0 id 3 meets map 2, read later; map 1 id 4 names map 0, which has no id 4.
    TestAddPortal(d.maps[0], 0, 2, true, d.maps[2], 2, 0, false, 3, 0, PATH_PORTAL_FLAG_CLOSED);
    d.maps[1].portals.push_back({ 1, 0, 0, 4, 0 });
    d.maps[1].portalList.push_back(0);
    d.maps[1].traps[0].portalLeft = 0;
    PathHolder h;
    h.path = Import(TestPathChunk(d));
    ASSERT_NE(h.path, nullptr);
    const PathStaticData & data = *h.path->staticData;
    EXPECT_EQ(data.map[0].portals[0].pair, &data.map[2].portals[0]);
    EXPECT_EQ(data.map[2].portals[0].pair, &data.map[0].portals[0]);
    EXPECT_EQ(data.map[2].portals[0].flags, PATH_PORTAL_FLAG_CLOSED);
    EXPECT_EQ(data.map[0].portals[0].trapezoids[0], &data.map[0].trapezoids[2]);
    EXPECT_EQ(data.map[1].portals[0].pair, nullptr);
    EXPECT_EQ(data.map[1].portals[0].otherMap, 0);
}

TEST(PathData, MapStartPointsReadThroughTheirLongLength) {
    TestGrid g;
    g.rows = { "." };
    TestPathDesc d;
    d.maps = { TestGridBuild(g).map };
    d.maps[0].starts = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    std::vector<uint8_t> bytes = TestPathChunk(d);
    // Tag 11's length field says 48 while 24 bytes follow.
    const uint8_t pattern[] = { 11, 48, 0, 0, 0 };
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 5);
    ASSERT_NE(at, bytes.end());
    float first;
    memcpy(&first, &*(at + 5), 4);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(*(at + 5 + 24), 1);     // the vertices' tag follows the 24 bytes
    PathHolder h;
    h.path = Import(bytes);
    ASSERT_NE(h.path, nullptr);
    const PathMap & m = h.path->staticData->map[0];
    ASSERT_EQ(m.startPointCount, 3u);
    EXPECT_EQ(m.startPoints[2].x, 5.0f);
    EXPECT_EQ(m.startPoints[2].y, 6.0f);
}

TEST(PathData, MismatchByteAndProgress) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    f.desc.mismatch = 3;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    PathHolder h;
    h.path = Import(TestPathChunk(f.desc), &progress);
    ASSERT_NE(h.path, nullptr);
    EXPECT_EQ(h.path->staticData->mismatch, 1u);
    EXPECT_EQ(progress.m_tasks.Count(), 1u);
    EXPECT_FLOAT_EQ(progress.current, 1.0f);
    for (u32 flags : h.path->mapFlags)
        EXPECT_EQ(flags, 0u);
}

TEST(PathData, StartPointsMakeAPathWithoutMaps) {
    const Vec2  points[2] = { { 0, 0 }, { 7, 8 } };
    PathHolder  h;
    h.path = PathCreateFromStartPoints(kGuid, 2, points);
    const PathStaticData & data = *h.path->staticData;
    EXPECT_EQ(data.map.Count(), 0u);
    ASSERT_EQ(data.startPoints.Count(), 2u);
    EXPECT_EQ(data.startPoints[1].y, 8.0f);
    EXPECT_EQ(h.path->nodeTable.Count(), 0u);
}

TEST(PathData, CallerErrorsAssert) {
    EXPECT_ASSERTION(PathCreateFromStartPoints(kGuid, 1, nullptr), "!startCount || startPoints");
    EXPECT_ASSERTION(PathCreateFromBloat(kGuid, 4, nullptr, nullptr), "bloatData || !bloatDataLength");
    EXPECT_ASSERTION(PathDestroy(nullptr), "path");
    TArray<u8> out;
    EXPECT_ASSERTION(PathDataBloat(3, MapParams{}, 0, 4, nullptr, nullptr, nullptr, nullptr, nullptr, &out),
                     "stripData || !stripDataLength");
    EXPECT_ASSERTION(PathDataBloat(3, MapParams{}, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                     "buffer");
}

//============================================================================
// Bad chunks: each fails the import with an error, nothing asserts
//============================================================================
void PutU32 (std::vector<uint8_t> & b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

TEST(PathData, EveryTruncationFails) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    const std::vector<uint8_t> bytes = TestPathChunk(f.desc);
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        PathState * path = Import(cut);
        EXPECT_EQ(path, nullptr) << n;
        if (path)
            PathDestroy(path);
    }
}

struct BadCase {
    const char * what;
    void (*spoil)(TestPathDesc & d);
    const wchar_t * logged;
};

const BadCase kBadCases[] = {
    { "magic", [] (TestPathDesc & d) { d.magic = 0xEEFE704D; }, L"wrong magic or version" },
    { "version", [] (TestPathDesc & d) { d.version = 11; }, L"wrong magic or version" },
    { "quick-save sequence", [] (TestPathDesc & d) { d.sequence = 0xFFFFFFFF; }, L"quick-save sequence" },
    { "root type", [] (TestPathDesc & d) { d.maps[0].rootType = 3; }, L"root type" },
    { "neighbour index", [] (TestPathDesc & d) { d.maps[0].traps[0].below[1] = (int32_t)d.maps[0].traps.size(); },
      L"trapezoid neighbour out of range" },
    { "negative neighbour", [] (TestPathDesc & d) { d.maps[0].traps[0].above[0] = -2; },
      L"trapezoid neighbour out of range" },
    { "trapezoid portal", [] (TestPathDesc & d) { d.maps[1].traps[1].portalRight = 1; },
      L"trapezoid portal out of range" },
    { "X node vertex", [] (TestPathDesc & d) { d.maps[0].xNodes[0].end = (uint32_t)d.maps[0].vertices.size(); },
      L"X node vertex out of range" },
    { "Y node vertex", [] (TestPathDesc & d) { d.maps[0].yNodes[0].vertex = 0x7FFFFFFF; },
      L"Y node vertex out of range" },
    { "X child", [] (TestPathDesc & d) { d.maps[0].xNodes[0].left = (uint32_t)d.maps[0].xNodes.size(); },
      L"X node child out of range" },
    { "Y child", [] (TestPathDesc & d) { d.maps[0].yNodes[0].above = TEST_PATH_Y(d.maps[0].yNodes.size()); },
      L"Y node child out of range" },
    { "sink child", [] (TestPathDesc & d) { d.maps[0].yNodes[0].below = TEST_PATH_SINK(d.maps[0].sinks.size()); },
      L"Y node child out of range" },
    { "sink trapezoid", [] (TestPathDesc & d) { d.maps[1].sinks[0] = (uint32_t)d.maps[1].traps.size(); },
      L"sink trapezoid out of range" },
    { "portal list entry", [] (TestPathDesc & d) { d.maps[1].portalList[0] = 99; },
      L"portal list trapezoid out of range" },
    { "portal range", [] (TestPathDesc & d) { d.maps[0].portals[0].trapCount = 2; },
      L"portal trapezoids out of range" },
    { "portal target", [] (TestPathDesc & d) { d.maps[0].portals[0].targetMap = 2; },
      L"portal target map out of range" },
    { "too many prop entries", [] (TestPathDesc & d) { d.props = { 0, 5, 5 }; }, L"more prop entries than maps" },
    { "no maps", [] (TestPathDesc & d) { d.maps.clear(); d.props.clear(); d.propsAsGiven = true; }, L"no path maps" },
    { "no maps, one entry", [] (TestPathDesc & d) { d.maps.clear(); d.props = { 0 }; }, L"more prop entries than maps" },
    { "vertex not finite", [] (TestPathDesc & d) { d.maps[0].vertices[0].x = NAN; }, L"vertex not finite" },
    { "trapezoid not finite", [] (TestPathDesc & d) { d.maps[1].traps[0].topY = INFINITY; },
      L"trapezoid not finite" },
    { "top edge reversed", [] (TestPathDesc & d) { std::swap(d.maps[1].traps[0].topLeftX, d.maps[1].traps[0].topRightX); },
      L"trapezoid edges out of order" },
    { "upside down", [] (TestPathDesc & d) { std::swap(d.maps[1].traps[0].topY, d.maps[1].traps[0].bottomY); },
      L"trapezoid edges out of order" },
    { "portal paired twice",
      [] (TestPathDesc & d) {
          // A third map claims the ground's half of portal 1 as well.
          TestPathMapDesc extra = d.maps[1];
          d.maps.push_back(extra);
          d.props.push_back(6);
      },
      L"portal half paired twice" },
    { "obstacle grid", [] (TestPathDesc & d) { d.obstacles = { 1, 0, 1, 0, 0, 0, 5, 0, 0 }; }, L"obstacle grid" },
};

TEST(PathData, BadChunksFailWithAnError) {
    for (const BadCase & c : kBadCases) {
        TestGroundAndBridge f = TestMakeGroundAndBridge();
        c.spoil(f.desc);
        CTestLogCapture log;
        PathState * path = Import(TestPathChunk(f.desc));
        EXPECT_EQ(path, nullptr) << c.what;
        if (path)
            PathDestroy(path);
        EXPECT_EQ(log.Count(c.logged), 1) << c.what;
    }
}

TEST(PathData, CountsBeyondTheChunkAllocateNothing) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    std::vector<uint8_t> bytes = TestPathChunk(f.desc);
    // The first map header's body follows the header (12), tag 7 (5 + 2 + 8),
    // tag 8's header (5), the map count (4) and tag 0's header (5).
    const size_t header = 12 + 15 + 5 + 4 + 5;
    ASSERT_EQ(bytes[header - 5], 0);
    struct {
        unsigned field;
        uint32_t value;
    } cases[] = { { 2, 0x7FFFFFFF }, { 1, 0x20000000 }, { 3, 0x10000000 }, { 6, 0xFFFF }, { 7, 0xFFFFFFFF } };
    for (const auto & c : cases) {
        std::vector<uint8_t> b = bytes;
        PutU32(b, header + 4 * c.field, c.value);
        CTestLogCapture log;
        PathState * path = Import(b);
        EXPECT_EQ(path, nullptr) << c.field;
        if (path)
            PathDestroy(path);
        EXPECT_GE(log.Count(L"Path: invalid path chunk"), 1) << c.field;
    }
    // A map count no chunk of this length can hold.
    std::vector<uint8_t> b = bytes;
    PutU32(b, header - 9, 0x10000000);
    CTestLogCapture log;
    EXPECT_EQ(Import(b), nullptr);
    EXPECT_EQ(log.Count(L"map count exceeds the chunk"), 1);
}

TEST(PathData, WrongSectionOrderFails) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    std::vector<uint8_t> bytes = TestPathChunk(f.desc);
    // The end tag becomes another tag.
    bytes[bytes.size() - 5] = 254;
    EXPECT_EQ(Import(bytes), nullptr);
    // No chunk at all.
    EXPECT_EQ(PathCreateFromBloat(kGuid, 0, nullptr, nullptr), nullptr);
}

//============================================================================
// A Stripped chunk the bloat reads
//============================================================================
std::string Stripped (uint16_t startCount) {
    std::vector<TestPathPoint> starts;
    for (uint16_t i = 0; i < startCount; ++i)
        starts.push_back({ 10.0f * i, -1.0f });
    return TestStrippedPath(starts, 0xABCD, 9);
}

TEST(PathData, StrippedChunkCutShortFailsTheBloat) {
    const std::string strip = Stripped(3);
    for (size_t n = 0; n < strip.size(); ++n) {
        TArray<u8> cut;
        EXPECT_FALSE(PathDataBloat(3, MapParams{}, 0, (unsigned)n, strip.data(), nullptr, nullptr, nullptr, nullptr,
                                   &cut))
            << n;
    }
}

} // namespace
