// PathRoomTest: routes, walks and walking distances in and out of a room whose one door opens onto a yard.
#include "PathRoomFixture.h"
#include "PathTestShape.h"
#include "TestUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/Path.h"

#include <gtest/gtest.h>
#include <math.h>
#include <memory>
#include <vector>

namespace PathRoomDetail {

typedef PathTestRoom Room;

// Inside, south of the door's height; outside, in the yard south-east of the
// room: the straight line between them crosses the south wall.
const MapPoint kInside  = { 300.0f, 180.0f, 0, 0 };
const MapPoint kOutside = { 450.0f, 50.0f, 0, 0 };
const float    kLimit   = 2000.0f;

// The current map holds the room as its path layer; the ground shape is
// every trapezoid of it, for the independent checks.
class PathRoom : public ::testing::Test {
protected:
    void SetUp () override {
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        m_map         = new Map();
        m_map->params = { 0.0f, 0.0f, Room::kYard, Room::kYard, 0, { 0, 0, 0, 0 } };
        PropSet(PROP_SLOT_MAP, m_map);
    }
    void TearDown () override {
        m_map->path = nullptr;
        m_maps.reset();
        PropSet(PROP_SLOT_MAP, nullptr);
        delete m_map;
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    void Build (bool doorOpen) {
        m_maps.reset(new CPathTestMaps);
        m_maps->AddMap(Room::Bands(doorOpen));
        Finish();
    }
    // The door a map of its own: the ground shape holds its cell too.
    void BuildWithDoorMap () {
        m_maps.reset(new CPathTestMaps);
        Room::AddWithDoorMap(m_maps.get());
        Finish();
    }
    void Finish () {
        m_map->path = m_maps->Build();
        for (const PathMap & pathMap : m_map->path->staticData->map)
            for (u32 t = 0; t < pathMap.trapezoidCount; ++t)
                m_ground.traps.push_back(&pathMap.trapezoids[t]);
    }

    std::vector<MapPoint> Trace (const MapPoint & start, Vec2 vector, u32 flags) {
        MapPoint points[16];
        unsigned count = 0;
        MapPathTrace(start, vector, flags, 16, &count, points);
        return std::vector<MapPoint>(points, points + count);
    }

    // The legs from start through the points stay on the ground; their
    // length.
    double Walked (const MapPoint & start, const std::vector<MapPoint> & points) {
        double length = 0, x = start.x, y = start.y;
        for (const MapPoint & p : points) {
            EXPECT_TRUE(m_ground.Sees(x, y, p.x, p.y)) << "a leg through a wall to " << p.x << ", " << p.y;
            length += hypot(p.x - x, p.y - y);
            x = p.x;
            y = p.y;
        }
        return length;
    }

    CTestLogCapture                m_log;
    PropContext *                  m_context = nullptr;
    Map *                          m_map     = nullptr;
    std::unique_ptr<CPathTestMaps> m_maps;
    PathTestShape                  m_ground;
};

static bool Passes (const std::vector<MapPoint> & points, float x, float y) {
    for (const MapPoint & p : points)
        if (p.x == x && p.y == y)
            return true;
    return false;
}

// Out of the room the route takes the door: pulled taut, it turns at the
// door's two southern corners and at the ring's south-west corner, and is as
// short as the ground allows.
TEST_F(PathRoom, RouteOutLeavesThroughTheDoor) {
    Build(true);
    std::vector<MapPoint> way(20);
    unsigned              count = 0;
    EXPECT_TRUE(PathFindRoute(m_map->path, kInside, kOutside, kLimit, 20, &count, way.data()));
    way.resize(count);
    ASSERT_FALSE(way.empty());
    EXPECT_TRUE(Passes(way, Room::kFloor0, Room::kDoorBottom));
    EXPECT_TRUE(Passes(way, Room::kWallOut0, Room::kDoorBottom));
    EXPECT_TRUE(Passes(way, Room::kWallOut0, Room::kWallOut0));
    EXPECT_EQ(kOutside.x, way.back().x);
    EXPECT_EQ(kOutside.y, way.back().y);

    const double pulled   = Walked(kInside, way);
    const double shortest = m_ground.Shortest(kInside.x, kInside.y, kOutside.x, kOutside.y);
    EXPECT_NEAR(shortest, pulled, shortest * 0.001);
    // By hand: to the door's inner corner, across the door, down the ring's
    // west face, then straight to the yard point.
    EXPECT_NEAR(hypot(150.0, 70.0) + 50.0 + 150.0 + hypot(350.0, 50.0), shortest, 0.01);
}

// The walking distance is the route's length, the same either way round, and
// far more than the straight line through the wall.
TEST_F(PathRoom, DistanceOutIsTheRoutesLength) {
    Build(true);
    const float  there    = MapPathDistance(kInside, kOutside, kLimit, false);
    const double shortest = m_ground.Shortest(kInside.x, kInside.y, kOutside.x, kOutside.y);
    EXPECT_NEAR(shortest, there, shortest * 0.001);
    EXPECT_EQ(there, MapPathDistance(kOutside, kInside, kLimit, false));
    const float straight = MapPathDistance(kInside, kOutside, kLimit, true);
    EXPECT_FLOAT_EQ(hypotf(150.0f, 130.0f), straight);
    EXPECT_GT(there, 3.0f * straight);
}

// A walk at the west wall: direct, it stops on the wall's face; sliding, it
// follows the face past the stop and never leaves the ground. Aimed through
// the door it passes.
TEST_F(PathRoom, WalksStopOrSlideAtTheWallAndPassTheDoor) {
    Build(true);
    const Vec2     aim   = { -150.0f, 90.0f };
    const float    len   = hypotf(aim.x, aim.y);
    const Vec2     unit  = { aim.x / len, aim.y / len };
    const MapPoint below = { 200.0f, 180.0f, 0, 0 };   // meets the wall at (150, 210)

    std::vector<MapPoint> direct = Trace(below, aim, 1);
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(Room::kFloor0, direct.back().x);
    EXPECT_NEAR(210.0f, direct.back().y, 0.01f);
    Walked(below, direct);

    std::vector<MapPoint> slide = Trace(below, aim, 0);
    ASSERT_FALSE(slide.empty());
    const double slid = Walked(below, slide);
    EXPECT_LE(slid, len + 0.5f + 0.01f);
    auto along = [&] (const MapPoint & p) { return (p.x - below.x) * unit.x + (p.y - below.y) * unit.y; };
    EXPECT_GT(along(slide.back()), along(direct.back()) + 1.0f);

    // Through the door: from the floor into the yard beyond the west wall,
    // the whole way and half a unit.
    const MapPoint higher = { 200.0f, 230.0f, 0, 0 };
    std::vector<MapPoint> through = Trace(higher, aim, 1);
    ASSERT_FALSE(through.empty());
    Walked(higher, through);
    EXPECT_NEAR(higher.x + unit.x * (len + 0.5f), through.back().x, 0.01f);
    EXPECT_NEAR(higher.y + unit.y * (len + 0.5f), through.back().y, 0.01f);
    EXPECT_LT(through.back().x, Room::kWallOut0);
    EXPECT_EQ(0u, through.back().plane);
}

// With the door cell walled up the room is closed: no route, only the walk
// straight toward the goal as far as the wall, which the walking distance
// does not take for one (limit + 1, not the straight line); the walk
// through the doorway stops at it.
TEST_F(PathRoom, ClosedDoorLeavesNoWayOut) {
    Build(false);
    MapPoint way[20];
    unsigned count = 99;
    EXPECT_FALSE(PathFindRoute(m_map->path, kInside, kOutside, kLimit, 20, &count, way));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(Room::kFloor0, way[0].y);     // the floor's south face
    EXPECT_EQ(kLimit + 1.0f, MapPathDistance(kInside, kOutside, kLimit, false));
    EXPECT_EQ(kLimit + 1.0f, MapPathDistance(kOutside, kInside, kLimit, false));

    const MapPoint        higher  = { 200.0f, 230.0f, 0, 0 };
    std::vector<MapPoint> stopped = Trace(higher, Vec2{ -150.0f, 90.0f }, 1);
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(Room::kFloor0, stopped.back().x);
    EXPECT_NEAR(260.0f, stopped.back().y, 0.01f);
    // Inside the room everything still walks.
    EXPECT_LT(MapPathDistance(kInside, MapPoint{ 200.0f, 330.0f, 0, 0 }, kLimit, false), kLimit);
}

// The door a prop of its own: open, the route out crosses it as short as
// before; its plane blocked, there is no way out; cleared, the way is back.
TEST_F(PathRoom, BlockedDoorMapClosesTheRoom) {
    BuildWithDoorMap();
    const double shortest = m_ground.Shortest(kInside.x, kInside.y, kOutside.x, kOutside.y);
    const float  open     = MapPathDistance(kInside, kOutside, kLimit, false);
    EXPECT_NEAR(shortest, open, shortest * 0.001);

    std::vector<MapPoint> way(20);
    unsigned              count = 0;
    EXPECT_TRUE(PathFindRoute(m_map->path, kInside, kOutside, kLimit, 20, &count, way.data()));
    way.resize(count);
    Walked(kInside, way);
    bool onDoor = false;
    for (const MapPoint & p : way)
        onDoor |= p.plane == 1;
    EXPECT_TRUE(onDoor);
    ASSERT_FALSE(way.empty());
    EXPECT_EQ(0u, way.back().plane);

    PathSetMapBlocked(m_map->path, 1);
    EXPECT_EQ(kLimit + 1.0f, MapPathDistance(kInside, kOutside, kLimit, false));
    PathClearMapBlocked(m_map->path, 1);
    EXPECT_EQ(open, MapPathDistance(kInside, kOutside, kLimit, false));
}

} // namespace PathRoomDetail
