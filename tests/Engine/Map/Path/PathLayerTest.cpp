// PathLayerTest: the path layer's entries for the map: prop planes, blocking, point tests, validity, tile map and debug walls.
#include "PathGridFixture.h"
#include "PathObstacleWriter.h"

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInt.h"
#include "TestUtil.h"

#include <algorithm>
#include <math.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The ground and bridge of the fixture, with two more prop maps: entries 5,
// 5, 7 after the ground's.
TestPathDesc GroundAndProps () {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    TestGrid g;
    g.left   = 2000.0f;
    g.rows   = { ".." };
    TestGridMap upper = TestGridBuild(g);
    g.left   = 3000.0f;
    TestGridMap other = TestGridBuild(g);
    f.desc.maps.push_back(upper.map);
    f.desc.maps.push_back(other.map);
    f.desc.props = { 0, 5, 5, 7 };
    return f.desc;
}

class PathLayerTest : public ::testing::Test {
protected:
    void TearDown () override {
        for (PathState * path : m_paths)
            PathDestroy(path);
    }
    PathState * Build (const TestPathDesc & desc) {
        m_paths.push_back(TestPathBuild(desc));
        return m_paths.back();
    }
    std::vector<PathState *> m_paths;
    CTestLogCapture          m_log;
};

TEST_F(PathLayerTest, PropLayerPlanes) {
    PathState * path = Build(GroundAndProps());
    EXPECT_EQ(PathFindPropMap(path, 5, 0), 1u);
    // A prop's layer 1 is the map after its layer 0.
    EXPECT_EQ(PathFindPropMap(path, 5, 1), 2u);
    EXPECT_EQ(PathFindPropMap(path, 7, 0), 3u);
    // No plane: 0, which is never a prop's.
    EXPECT_EQ(PathFindPropMap(path, 5, 2), 0u);
    EXPECT_EQ(PathFindPropMap(path, 9, 0), 0u);

    struct Case {
        u32 map;
        i32 prop, layer;
    } cases[] = { { 0, -1, -1 }, { 1, 5, 0 }, { 2, 5, 1 }, { 3, 7, 0 } };
    for (const Case & c : cases) {
        i32 prop = 99, layer = 99;
        PathGetProp(path, c.map, &prop, &layer);
        EXPECT_EQ(prop, c.prop) << c.map;
        EXPECT_EQ(layer, c.layer) << c.map;
    }
    EXPECT_EQ(m_log.Count(L"PathGetProp"), 0);
}

// A plane the server names that this client's path data lacks is logged and
// taken for the ground.
TEST_F(PathLayerTest, PlaneBeyondTheMapsIsTheGround) {
    PathState * path = Build(GroundAndProps());
    for (u32 plane : { 4u, 0x7FFFFFFFu, 0xFFFFFFFFu }) {
        i32 prop = 99, layer = 99;
        PathGetProp(path, plane, &prop, &layer);
        EXPECT_EQ(prop, -1);
        EXPECT_EQ(layer, -1);
    }
    EXPECT_EQ(m_log.Count(L"PathGetProp: Map=4 (guid=00000001-00000002-00000003-00000004)"), 1);
    EXPECT_EQ(m_log.Count(L"PathGetProp: mission=0 map=4"), 1);
    i32 value = 0;
    EXPECT_ASSERTION(PathGetProp(path, 0, nullptr, &value), "propIndex && propLayer");
    EXPECT_ASSERTION(PathGetProp(path, 0, &value, nullptr), "propIndex && propLayer");
}

TEST_F(PathLayerTest, BlockingSetsAndClearsOnlyItsPlane) {
    PathState * path = Build(GroundAndProps());
    PathSetMapBlocked(path, PathFindPropMap(path, 5, 1));
    EXPECT_EQ(path->mapFlags[2], PATH_MAP_FLAG_BLOCKED);
    EXPECT_EQ(path->mapFlags[1], 0u);
    PathSetMapBlocked(path, 2);
    EXPECT_EQ(path->mapFlags[2], PATH_MAP_FLAG_BLOCKED);
    PathClearMapBlocked(path, 2);
    EXPECT_EQ(path->mapFlags[2], 0u);
    EXPECT_ASSERTION(PathSetMapBlocked(path, 4), "index < m_count");
    EXPECT_ASSERTION(PathClearMapBlocked(path, 4), "index < m_count");
}

TEST_F(PathLayerTest, PointTests) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    // One obstacle of radius 20 at (150, 250), in one grid cell over the map.
    f.desc.obstacles = TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { 150.0f, 250.0f, 20.0f } });
    PathState * path    = Build(f.desc);
    const float rect[4] = { 0.0f, 0.0f, 1024.0f, 1024.0f };
    struct Case {
        MapPoint point;
        bool     valid, clear;
    } cases[] = {
        { { 50, 50, 0, 0 }, true, true },
        { { 150, 150, 0, 0 }, false, false },      // the wall cell
        { { 350, 150, 1, 0 }, true, true },        // on the bridge
        { { 50, 50, 2, 0 }, false, false },        // no such plane
        { { NAN, 50, 0, 0 }, false, false },
    };
    for (const Case & c : cases) {
        EXPECT_EQ(PathIsPointValid(path, c.point), c.valid) << c.point.x << ", " << c.point.y << " / " << c.point.plane;
        EXPECT_EQ(PathIsPointClear(path, rect, c.point), c.clear) << c.point.x << ", " << c.point.y << " / "
                                                                   << c.point.plane;
    }

    float start[2] = { 150.0f, 100.0f }, dir[2] = { 0.0f, 1.0f }, limits[4] = { 0, 0, 1024, 1024 };
    float center[2], radius;
    EXPECT_EQ(PathCastObstacles(path, rect, start, dir, 10.0f, limits, center, &radius), 120.0f);
    EXPECT_EQ(center[0], 150.0f);
    EXPECT_EQ(radius, 20.0f);
    EXPECT_ASSERTION(PathCastObstacles(path, rect, start, dir, 10.0f, limits, nullptr, &radius), "obstacleCenter");
    EXPECT_ASSERTION(PathCastObstacles(path, rect, start, dir, 10.0f, limits, center, nullptr), "obstacleRadius");
}

// The route from the ground's right column onto the bridge crosses the portal; with the
// bridge's plane blocked no route reaches it, and clearing the bit restores it.
TEST_F(PathLayerTest, BlockingAPropPlaneReroutes) {
    PathState * path  = Build(TestMakeGroundAndBridge().desc);
    MapPoint    start = { 250, 150, 0, 0 }, goal = { 350, 170, 1, 0 };
    MapPoint    points[16];
    unsigned    count = 0;
    auto reaches = [&] {
        PathFindRoute(path, start, goal, 5000.0f, 16, &count, points);
        return count && points[count - 1].plane == 1 && points[count - 1].x == goal.x && points[count - 1].y == goal.y;
    };
    EXPECT_TRUE(reaches());
    u32 plane = PathFindPropMap(path, 5, 0);
    ASSERT_EQ(plane, 1u);
    PathSetMapBlocked(path, plane);
    EXPECT_FALSE(reaches());
    for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(points[i].plane, 0u) << "no way point on the blocked plane";
    PathClearMapBlocked(path, plane);
    EXPECT_TRUE(reaches());
}

TEST_F(PathLayerTest, ValidityIsTheChecksumMatch) {
    TestPathDesc desc = TestMakeGroundAndBridge().desc;
    EXPECT_TRUE(PathIsValid(Build(desc)));
    desc.mismatch = 1;
    EXPECT_FALSE(PathIsValid(Build(desc)));
}

TEST_F(PathLayerTest, WalkAndRouteRequireTheirOutputs) {
    PathState * path  = Build(TestMakeGroundAndBridge().desc);
    MapPoint    a     = { 50, 50, 0, 0 }, b = { 250, 50, 0, 0 };
    MapPoint    points[4];
    unsigned    count = 0;
    EXPECT_ASSERTION(PathTraceDir(path, a, Vec2{ 1, 0 }, 10, 0, 4, nullptr, points), "pathCount");
    EXPECT_ASSERTION(PathTraceDir(path, a, Vec2{ 1, 0 }, 10, 0, 4, &count, nullptr), "pathArray");
    EXPECT_ASSERTION(PathFindRoute(path, a, b, 1000, 4, nullptr, nullptr), "pathCount");
    EXPECT_ASSERTION(PathFindRoute(path, a, b, 1000, 4, &count, nullptr), "pathArray");
}

TEST_F(PathLayerTest, TileMapCoversTheGround) {
    // 960 x 480 units is 10 x 5 tiles; the ground map covers cells of 96
    // units in the top-left corner.
    TestGrid g;
    g.cell   = 96.0f;
    g.left   = 0.0f;
    g.bottom = 480.0f - 2 * 96.0f;
    g.rows   = { "..", "#." };
    TestPathDesc desc;
    desc.maps = { TestGridBuild(g).map };
    PathState * path    = Build(desc);
    const float rect[4] = { 0.0f, 0.0f, 960.0f, 480.0f };
    Coord2u     dims    = { 99, 99 };
    TArray<u8>  tiles;
    PathGetTileMap(path, rect, &dims, &tiles);
    EXPECT_EQ(dims.x, 10u);
    EXPECT_EQ(dims.y, 5u);
    ASSERT_EQ(tiles.Count(), 50u);
    EXPECT_EQ(tiles[0], 0);
    EXPECT_EQ(tiles[1], 0);
    EXPECT_EQ(tiles[10], 1);     // the wall cell
    EXPECT_EQ(tiles[11], 0);
    EXPECT_EQ(std::count(tiles.Data(), tiles.Data() + 50, 1), 47);

    EXPECT_ASSERTION(PathGetTileMap(path, rect, nullptr, &tiles), "tileDims");
    EXPECT_ASSERTION(PathGetTileMap(path, rect, &dims, nullptr), "tileMap");
}

// A path made from start points has no ground map: every tile stays set;
// a rectangle that is no map's gives no tiles.
TEST_F(PathLayerTest, TileMapWithoutPathMapsOrRectangle) {
    const u32   guid[4] = { 0, 0, 0, 0 };
    const Vec2  start   = { 10, 10 };
    PathState * path    = PathCreateFromStartPoints(guid, 1, &start);
    m_paths.push_back(path);
    const float rect[4] = { -480.0f, -96.0f, 480.0f, 96.0f };
    Coord2u     dims;
    TArray<u8>  tiles;
    PathGetTileMap(path, rect, &dims, &tiles);
    EXPECT_EQ(dims.x, 10u);
    EXPECT_EQ(dims.y, 2u);
    EXPECT_EQ(std::count(tiles.Data(), tiles.Data() + tiles.Count(), 1), 20);

    const float bad[][4] = { { 0, 0, -96, 96 }, { 0, 0, NAN, 96 }, { 0, 0, 1e30f, 1e30f } };
    for (const auto & r : bad) {
        PathGetTileMap(path, r, &dims, &tiles);
        EXPECT_EQ(dims.x * dims.y, 0u);
        EXPECT_EQ(tiles.Count(), 0u);
    }
    EXPECT_EQ(m_log.Count(L"PathGetTileMap"), 3);
}

// The walls of the debug view: sides without portals, open edges, and the
// parts of a top line that the trapezoid above does not share.
TEST_F(PathLayerTest, DebugWallsOfTrapezoids) {
    auto segments = [] (const TestPathDesc & desc, unsigned mapIndex) {
        PathState *              path = TestPathBuild(desc);
        TArray<PathDebugSegment> out;
        PathCollectTrapezoidEdges(path->staticData->map[mapIndex], &out);
        std::vector<PathDebugSegment> v(out.Data(), out.Data() + out.Count());
        PathDestroy(path);
        return v;
    };
    auto expect = [] (const std::vector<PathDebugSegment> & got, std::vector<std::vector<float>> want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].p.x, want[i][0]) << i;
            EXPECT_EQ(got[i].p.y, want[i][1]) << i;
            EXPECT_EQ(got[i].q.x, want[i][2]) << i;
            EXPECT_EQ(got[i].q.y, want[i][3]) << i;
        }
    };

    // One cell: left, right, top, bottom.
    TestGrid g;
    g.rows = { "." };
    TestPathDesc one;
    one.maps = { TestGridBuild(g).map };
    expect(segments(one, 0), { { 0, 100, 0, 0 }, { 100, 100, 100, 0 }, { 0, 100, 100, 100 }, { 0, 0, 100, 0 } });

    // A narrow trapezoid on a wide one: the wide one's top line shows left
    // and right of it.
    TestPathDesc narrow;
    narrow.maps.resize(1);
    TestPathTrap top, wide;
    top.topY = 200, top.bottomY = 100, top.topLeftX = top.bottomLeftX = 100, top.topRightX = top.bottomRightX = 200;
    wide.topY = 100, wide.bottomY = 0, wide.topLeftX = wide.bottomLeftX = 0, wide.topRightX = wide.bottomRightX = 300;
    top.below[0] = 1;
    wide.above[0] = 0;
    narrow.maps[0].traps = { top, wide };
    narrow.maps[0].sinks = { 0 };
    expect(segments(narrow, 0), { { 100, 200, 100, 100 }, { 200, 200, 200, 100 }, { 100, 200, 200, 200 },
                                  { 0, 100, 0, 0 }, { 300, 100, 300, 0 }, { 0, 0, 300, 0 },
                                  { 0, 100, 100, 100 }, { 300, 100, 200, 100 } });

    // Two trapezoids under one: the left one's stretch ends at the right
    // one's top-left x; the right one shows only its right part.
    TestPathDesc pair;
    pair.maps.resize(1);
    TestPathTrap upper, left, right;
    upper.topY = 200, upper.bottomY = 100, upper.topLeftX = upper.bottomLeftX = 50;
    upper.topRightX = upper.bottomRightX = 250;
    left.topY = right.topY = 100, left.bottomY = right.bottomY = 0;
    left.topLeftX = left.bottomLeftX = 0, left.topRightX = left.bottomRightX = 150;
    right.topLeftX = right.bottomLeftX = 150, right.topRightX = right.bottomRightX = 300;
    upper.below[0] = 1, upper.below[1] = 2;
    left.above[0] = 0, right.above[0] = 0;
    pair.maps[0].traps = { upper, left, right };
    pair.maps[0].sinks = { 0 };
    std::vector<PathDebugSegment> got = segments(pair, 0);
    ASSERT_EQ(got.size(), 3u + 4u + 4u);
    // left: sides, bottom, then 0 -> 50 and 150 -> 150 (none).
    EXPECT_EQ(got[6].p.x, 0.0f);
    EXPECT_EQ(got[6].q.x, 50.0f);
    // right: sides, bottom, then 300 -> 250.
    EXPECT_EQ(got[10].p.x, 300.0f);
    EXPECT_EQ(got[10].q.x, 250.0f);
    EXPECT_EQ(got[10].p.y, 100.0f);

    // The portal side of the ground's trapezoid is no wall.
    TestGroundAndBridge f     = TestMakeGroundAndBridge();
    std::vector<PathDebugSegment> bridge = segments(f.desc, 1);
    for (const PathDebugSegment & s : bridge)
        EXPECT_FALSE(s.p.x == 300.0f && s.q.x == 300.0f) << "the portal side at x 300";
}

} // namespace
