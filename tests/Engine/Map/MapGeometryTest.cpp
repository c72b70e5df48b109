// MapGeometryTest: the map's rectangle and loading view, and its walking queries over a path layer of the tests' own.
#include "MapTestFixture.h"
#include "Path/PathGridFixture.h"

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInt.h"

#include <math.h>

namespace {

// The current map is a default one whose path layer is replaced by the
// fixture's ground (a 3 x 3 grid of 100-unit cells, its middle a wall) and
// bridge (x 300 to 600, y 100 to 200, plane 1). Graphics objects (the debug
// model) need the interactive context.
class MapGeometryTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        Map * map = MapDataCreate(MAP_TYPE_CLIENT, MapSize{ MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE }, &progress);
        ASSERT_TRUE(map);
        map->params.x0 = 0.0f;
        map->params.y0 = 0.0f;
        map->params.x1 = 960.0f;
        map->params.y1 = 480.0f;
        PathDestroy(map->path);
        map->path = TestPathBuild(TestMakeGroundAndBridge().desc);
        PropSet(PROP_SLOT_MAP, map);
    }
    void TearDown () override {
        if (MapIsCreated())
            MapDestroy();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    static Map * Current () { return static_cast<Map *>(PropGet(PROP_SLOT_MAP)); }

    std::vector<MapPoint> TraceTo (MapPoint start, MapPoint target, float limit = 1000.0f) {
        MapPoint points[8];
        unsigned count = 99;
        MapPathTraceTo(start, target, limit, 8, &count, points);
        return std::vector<MapPoint>(points, points + count);
    }

    CTestLogCapture m_log;
    PropContext *   m_context = nullptr;
};

TEST_F(MapGeometryTest, RectangleAndLoadingView) {
    float rect[4];
    MapGetRect(rect);
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[2], 960.0f);
    EXPECT_EQ(rect[3], 480.0f);
    Current()->mission.viewEye    = Vec3{ 1, 2, 3 };
    Current()->mission.viewTarget = Vec3{ 4, 5, 6 };
    Vec3 eye, target;
    MapGetBounds(&eye, &target);
    EXPECT_EQ(eye.z, 3.0f);
    EXPECT_EQ(target.x, 4.0f);
    Vec2 size;
    MapGetElementSize(&size, MAP_ELEMENT_CHUNK);
    EXPECT_EQ(size.x, 3072.0f);
    EXPECT_EQ(size.y, 3072.0f);
    MapGetElementSize(&size, MAP_ELEMENT_TILE);
    EXPECT_EQ(size.x, 96.0f);
    EXPECT_ASSERTION(MapGetElementSize(&size, MAP_ELEMENTS), "element < MAP_ELEMENTS");
    MapDestroy();
    EXPECT_ASSERTION(MapGetBounds(&eye, &target), "map");
}

TEST_F(MapGeometryTest, DistanceIsStraightOrAlongARoute) {
    const float limit = 1000.0f;
    struct Case {
        MapPoint a, b;
        bool     straight;
        float    expected;
    } cases[] = {
        // 0.9 apart on one plane: straight, no search (a search finds
        // nothing inside the wall cell).
        { { 150, 150, 0, 0 }, { 150.9f, 150, 0, 0 }, false, 150.9f - 150.0f },
        // Asked straight.
        { { 0, 0, 0, 0 }, { 30, 40, 1, 0 }, true, 50.0f },
        // Along the route to the goal, up the left column.
        { { 50, 50, 0, 0 }, { 60, 250, 0, 0 }, false, sqrtf(10.0f * 10.0f + 200.0f * 200.0f) },
        // No route: limit + 1. Inside the wall cell no search starts; the
        // left and right columns never meet, and the straight walk toward
        // the goal that the failed search falls back on is no route.
        { { 50, 50, 0, 0 }, { 150, 150, 0, 0 }, false, limit + 1.0f },
        { { 50, 50, 0, 0 }, { 250, 50, 0, 0 }, false, limit + 1.0f },
        // Never beyond limit + 1, and nothing that is no number.
        { { 0, 0, 0, 0 }, { 3000, 4000, 0, 0 }, true, limit + 1.0f },
        { { NAN, 0, 0, 0 }, { 10, 0, 0, 0 }, true, limit + 1.0f },
    };
    for (const Case & c : cases) {
        EXPECT_FLOAT_EQ(MapPathDistance(c.a, c.b, limit, c.straight), c.expected) << c.a.x << " -> " << c.b.x;
        EXPECT_FLOAT_EQ(MapPathDistance(c.b, c.a, limit, c.straight), c.expected) << c.b.x << " -> " << c.a.x;
    }
}

// Both orders search from the larger plane, then the larger y: the same
// route whichever the caller names first.
TEST_F(MapGeometryTest, DistanceSearchesOneRouteForBothOrders) {
    // The ground's columns join only through level edges; the right column
    // reaches the bridge's first cell through the portal at x 300, y 100 to
    // 200.
    MapPoint ground = { 210, 290, 0, 0 };
    MapPoint low    = { 250, 50, 0, 0 };
    MapPoint bridge = { 390, 190, 1, 0 };
    float    down   = MapPathDistance(ground, low, 1000, false);
    EXPECT_EQ(down, MapPathDistance(low, ground, 1000, false));
    EXPECT_NEAR(down, sqrtf(40.0f * 40.0f + 240.0f * 240.0f), 0.01f);
    float there = MapPathDistance(ground, bridge, 1000, false);
    EXPECT_EQ(there, MapPathDistance(bridge, ground, 1000, false));
    // Down to the portal's top end, where the cell above ends, and across.
    EXPECT_NEAR(there, sqrtf(90.0f * 90.0f + 90.0f * 90.0f) + sqrtf(90.0f * 90.0f + 10.0f * 10.0f), 0.01f);
}

TEST_F(MapGeometryTest, TraceWalksTheVectorsLength) {
    MapPoint points[4];
    unsigned count = 0;
    MapPoint start = { 50, 50, 0, 0 };
    MapPathTrace(start, Vec2{ 0, 0 }, 0, 4, &count, points);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(points[0].x, 50.0f);
    // Up the grid's left column, across a level edge: the vector's length
    // and half a unit (the walk tilts an axis direction a little).
    MapPathTrace(start, Vec2{ 0, 100 }, 0, 4, &count, points);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(points[count - 1].plane, 0u);
    EXPECT_NEAR(points[count - 1].x, 50.0f, 0.2f);
    EXPECT_NEAR(points[count - 1].y, 150.5f, 0.001f);
    // The cell sides within a row are walls: a direct walk stops at x 100.
    MapPathTrace(start, Vec2{ 100, 0 }, 1, 4, &count, points);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(points[count - 1].x, 100.0f);
    EXPECT_ASSERTION(MapPathTrace(start, Vec2{ 1, 0 }, 0, 0, &count, points), "maxCount");
    EXPECT_ASSERTION(MapPathTrace(start, Vec2{ 1, 0 }, 0, 4, nullptr, points), "pathCount");
    EXPECT_ASSERTION(MapPathTrace(start, Vec2{ 1, 0 }, 0, 4, &count, nullptr), "pathArray");
}

TEST_F(MapGeometryTest, TraceToEndsExactlyOnTheTarget) {
    // Within a float's step: the target alone.
    std::vector<MapPoint> points = TraceTo({ 50, 50, 0, 0 }, { 50.0001f, 50, 0, 0 });
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 50.0001f);
    // Nothing between: the walk's end becomes the target.
    points = TraceTo({ 50, 50, 0, 0 }, { 60, 250, 0, 0 });
    ASSERT_GE(points.size(), 1u);
    EXPECT_EQ(points.back().x, 60.0f);
    EXPECT_EQ(points.back().y, 250.0f);
    EXPECT_EQ(points.back().plane, 0u);
    // A target inside the wall cell is no valid point: the route search
    // answers, and its end is not the target.
    points = TraceTo({ 50, 50, 0, 0 }, { 150, 150, 0, 0 });
    for (const MapPoint & p : points)
        EXPECT_FALSE(p.x == 150.0f && p.y == 150.0f);
}

TEST_F(MapGeometryTest, PointTestsAndValidityForward) {
    EXPECT_TRUE(MapPathIsPointClear(MapPoint{ 50, 50, 0, 0 }));
    EXPECT_FALSE(MapPathIsPointClear(MapPoint{ 150, 150, 0, 0 }));
    EXPECT_TRUE(MapPathIsPointValid(MapPoint{ 350, 150, 1, 0 }));
    EXPECT_FALSE(MapPathIsPointValid(MapPoint{ 350, 150, 7, 0 }));
    EXPECT_TRUE(MapPathIsValid());
    float start[2] = { 50, 50 }, velocity[2] = { 1, 0 }, limits[4] = { 0, 0, 960, 480 }, center[2], radius;
    EXPECT_TRUE(isinf(MapPathCastObstacles(start, velocity, 10.0f, limits, center, &radius)));
}

// The debug key shows the walls and hides them again.
TEST_F(MapGeometryTest, TwoDebugTogglesLeaveNoModel) {
    MapPathGetStats(0xFFFF0000u);
    EXPECT_NE(Current()->path->debugModel, nullptr);
    TArray<HGrModel> models;
    PathCollectDebugModel(Current()->path, &models);
    EXPECT_EQ(models.Count(), 1u);
    MapPathGetStats(0xFFFF0000u);
    EXPECT_EQ(Current()->path->debugModel, nullptr);
    models.SetCount(0);
    PathCollectDebugModel(Current()->path, &models);
    EXPECT_EQ(models.Count(), 0u);
    // Destroyed with the path while shown.
    MapPathGetStats(0xFF00FF00u);
    EXPECT_NE(Current()->path->debugModel, nullptr);
}

} // namespace
