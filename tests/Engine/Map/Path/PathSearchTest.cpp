// PathSearchTest: point location, the route search over trapezoids and the string pull, on path maps built in memory.
#include "Engine/Map/Path/PathInt.h"
#include "PathSearchMaps.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace PathSearchTestDetail {

const float kInf = (float)HUGE_VAL;

MapPoint Pt (float x, float y, u32 plane = 0) {
    return MapPoint{ x, y, plane, 0 };
}

u32 Bits (float f) {
    u32 u;
    memcpy(&u, &f, sizeof(u));
    return u;
}

PathTestBand Band (float bottom, float top, std::vector<PathTestRun> runs) {
    return PathTestBand{ bottom, top, std::move(runs) };
}

std::vector<MapPoint> Search (PathState * path, const MapPoint & start, const MapPoint & goal,
                              float limit = 100000.0f, unsigned maxCount = 16) {
    std::vector<MapPoint> out(maxCount);
    unsigned count = 0xDEAD;
    PathSearch(path, start, goal, limit, maxCount, &count, out.data());
    EXPECT_LE(count, maxCount);
    out.resize(count <= maxCount ? count : 0);
    // The search leaves nothing behind for the next one.
    EXPECT_EQ(0u, path->openQueue.heap.Count());
    EXPECT_EQ(0u, path->nodeList.Count());
    for (IPath::PathNode * node : path->nodeTable)
        EXPECT_EQ(nullptr, node);
    return out;
}

void ExpectWay (const std::vector<MapPoint> & got, const std::vector<MapPoint> & want) {
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(want[i].x, got[i].x) << "way point " << i;
        EXPECT_FLOAT_EQ(want[i].y, got[i].y) << "way point " << i;
        EXPECT_EQ(want[i].plane, got[i].plane) << "way point " << i;
    }
}

// Ground: a band of two runs, the wall x = 300 between them, joined by the
// band above; a bridge (map 1) over the right run, reached through a portal
// on the left run's right side.
struct GroundAndBridge : CPathTestMaps {
    explicit GroundAndBridge (u8 flagsGround = 0, bool paired = true) {
        AddMap({ Band(0, 100, { { 0, 300 }, { 300, 600 } }), Band(100, 200, { { 0, 600 } }) });
        AddMap({ Band(0, 100, { { 300, 600 } }) });
        PathTestPortal portal = { 0, 0, 1, 0 };
        portal.flagsA = flagsGround;
        portal.pairB  = paired;
        AddPortal(portal);
        Build();
    }
};

//============================================================================
// Point location
//============================================================================
TEST(PathLocate, TiesOnNodesGoAboveAndRight) {
    CPathTestMaps maps;
    maps.AddMap({ Band(0, 100, { { 0, 50 }, { 50, 100 } }), Band(100, 200, { { 0, 100 } }) });
    PathState * path = maps.Build();
    struct Case {
        MapPoint        point;
        PathTrapezoid * want;
    } cases[] = {
        { Pt(0, 100), maps.Trapezoid(0, 2) },      // the split's own vertex: above
        { Pt(50, 50), maps.Trapezoid(0, 1) },      // the line between two runs: right
        { Pt(100, 50), maps.Trapezoid(0, 1) },     // the right wall's line: right is null, left taken
        { Pt(0, 200), maps.Trapezoid(0, 2) },      // the top line's vertex: above is null, below taken
        { Pt(10, 200), nullptr },                  // on the top line right of the vertex: above only
        { Pt(25, 50), maps.Trapezoid(0, 0) },
        { Pt(-1, 50), nullptr },
        { Pt(50, 250), nullptr },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.want, FindTrapezoid(path, c.point)) << c.point.x << ", " << c.point.y;
}

TEST(PathLocate, BufferMovesOffPointsInside) {
    CPathTestMaps maps;
    maps.AddMap({ Band(0, 100, { { 0, 300 } }) });
    PathState * path = maps.Build();
    struct Case {
        MapPoint point;
        bool     located;
        float    x, y;
    } cases[] = {
        { Pt(-40, 50), true, 0.01f, 50 },          // beside the left side: onto it, 0.01 inside the corner
        { Pt(150, -40), true, 150, 0 },            // below the bottom edge: onto it
        { Pt(-24, -32), true, 0, 0 },              // diagonal off the corner: the corner itself (40 away)
        { Pt(350, 140), false, 350, 140 },         // off the corner by (50, 40): squared 4100
        { Pt(-60, 50), false, -60, 50 },           // squared distance 3600
        { Pt(150, 50), true, 150, 50 },            // inside: kept
    };
    for (const Case & c : cases) {
        MapPoint out;
        PathTrapezoid * t = PathLocatePoint(path, c.point, &out);
        EXPECT_EQ(c.located ? maps.Trapezoid(0, 0) : nullptr, t) << c.point.x << ", " << c.point.y;
        EXPECT_FLOAT_EQ(c.x, out.x) << c.point.x << ", " << c.point.y;
        EXPECT_FLOAT_EQ(c.y, out.y) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(c.point.plane, out.plane);
        EXPECT_EQ(PathHintFromTrapezoid(t), out.hint);
        EXPECT_EQ(0u, path->nodeCache.count);
    }
}

TEST(PathLocate, BufferPrefersContainingTrapezoid) {
    CPathTestMaps maps;
    maps.AddMap({ Band(0, 100, { { 0, 100 }, { 110, 200 } }) });
    PathState * path = maps.Build();
    // Within the buffer of both runs; the one holding the point wins.
    EXPECT_EQ(maps.Trapezoid(0, 1), FindBufferTrapezoid(path, Pt(111, 50)));
    EXPECT_EQ(maps.Trapezoid(0, 0), FindBufferTrapezoid(path, Pt(99, 50)));
    // In the wall between them: the nearer.
    EXPECT_EQ(maps.Trapezoid(0, 1), FindBufferTrapezoid(path, Pt(106, 50)));
}

TEST(PathLocate, BadPlanesAndPointsAreNowhere) {
    GroundAndBridge maps;
    PathState * path = maps.Path();
    CTestLogCapture log;
    const MapPoint bad[] = {
        Pt(50, 50, 2), Pt(50, 50, 0xFFFFFFFFu), Pt(NAN, 50), Pt(50, kInf), Pt(-kInf, 50),
    };
    for (const MapPoint & p : bad) {
        MapPoint out;
        EXPECT_EQ(nullptr, FindTrapezoid(path, p));
        EXPECT_EQ(nullptr, FindBufferTrapezoid(path, p));
        EXPECT_EQ(nullptr, PathLocatePoint(path, p, &out));
        EXPECT_EQ(0u, out.hint);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST(PathLocate, NodeCycleEndsWithMessage) {
    CPathTestMaps maps;
    maps.AddMap({ Band(0, 100, { { 0, 100 } }) });
    PathState * path = maps.Build();
    PathYNode * root = static_cast<PathYNode *>(path->staticData->map[0].root);
    ASSERT_EQ((u32)Y_NODE, root->type);
    root->above = root;            // broken: a point above the band loops
    CTestLogCapture log;
    EXPECT_EQ(nullptr, FindTrapezoid(path, Pt(50, 150)));
    EXPECT_EQ(1, log.Count(L"Path: FindTrapezoid loop count exceeded"));
    EXPECT_EQ(0u, path->workStack.Count());
    // The buffered descent visits each node once and still finds the band.
    EXPECT_EQ(maps.Trapezoid(0, 0), FindBufferTrapezoid(path, Pt(50, 120)));
}

TEST(PathLocate, PointInTrapezoidEdges) {
    PathTrapezoid t = {};
    t.topY = 100;
    t.bottomY = 0;
    t.topLeftX = 20;
    t.topRightX = 80;
    t.bottomLeftX = 0;
    t.bottomRightX = 100;
    struct Case {
        float x, y;
        bool  inside;
        float distSq;
    } cases[] = {
        { 50, 100, false, 0 },      // top line
        { 50, 0, false, 0 },        // bottom line
        { 10, 50, true, 0 },        // on the left side
        { 90, 50, true, 0 },        // on the right side
        { 50, 50, true, 0 },
        { 50, 110, false, 100 },
        { 50, -10, false, 100 },
        { 100, 110, false, 500 },   // off the top-right corner (80, 100)
    };
    for (const Case & c : cases) {
        EXPECT_EQ(c.inside, PathPointInTrapezoid(Pt(c.x, c.y), t)) << c.x << ", " << c.y;
        if (c.inside || c.distSq) {
            EXPECT_NEAR(c.distSq, PathTrapezoidDistanceSq(Pt(c.x, c.y), t), c.distSq * 0.01f) << c.x << ", " << c.y;
        }
    }
}

//============================================================================
// Route search
//============================================================================
TEST(PathSearchRoute, StartAndGoalInOneTrapezoid) {
    GroundAndBridge maps;
    ExpectWay(Search(maps.Path(), Pt(50, 50), Pt(250, 20)), { Pt(250, 20) });
    // A goal off the walkable area is moved onto the trapezoid.
    ExpectWay(Search(maps.Path(), Pt(50, 50), Pt(50, -30)), { Pt(50, 0) });
    // No start within the buffer, or no start or goal at all: no route.
    EXPECT_TRUE(Search(maps.Path(), Pt(50, -80), Pt(50, 50)).empty());
    EXPECT_TRUE(Search(maps.Path(), Pt(NAN, 50), Pt(50, 50)).empty());
    EXPECT_TRUE(Search(maps.Path(), Pt(50, 50), Pt(450, NAN)).empty());
    EXPECT_TRUE(Search(maps.Path(), Pt(50, 50), Pt(kInf, 50)).empty());
}

TEST(PathSearchRoute, AroundWallAndThroughPortal) {
    GroundAndBridge maps;
    // Over the wall x = 300 through the band above: its foot is the corner.
    ExpectWay(Search(maps.Path(), Pt(50, 50), Pt(450, 50)), { Pt(300, 100), Pt(450, 50) });
    // To the bridge straight through the portal: a point on it with the new plane first.
    ExpectWay(Search(maps.Path(), Pt(50, 50), Pt(450, 50, 1)), { Pt(300, 50, 1), Pt(450, 50, 1) });
}

TEST(PathSearchRoute, GoalAboveReachedGround) {
    struct Case {
        u8   flags;
        bool paired;
        bool blockBridge;
    } cases[] = {
        { PATH_PORTAL_FLAG_CLOSED, true, false },  // closed
        { 0, true, true },                         // the bridge's map blocked
        { 0, false, false },                       // a half without its partner
    };
    for (const Case & c : cases) {
        GroundAndBridge maps(c.flags, c.paired);
        if (c.blockBridge)
            maps.Path()->mapFlags[1] |= PATH_MAP_FLAG_BLOCKED;
        // The bridge cannot be reached: the route ends below the goal, on the ground.
        ExpectWay(Search(maps.Path(), Pt(50, 50), Pt(450, 50, 1)), { Pt(300, 100), Pt(450, 50) });
    }
}

TEST(PathSearchRoute, LimitBelowFirstCrossing) {
    GroundAndBridge maps;
    // From the right run the bridge is reached round the wall and through the portal.
    std::vector<MapPoint> way = Search(maps.Path(), Pt(350, 50), Pt(450, 50, 1));
    ASSERT_FALSE(way.empty());
    EXPECT_EQ(1u, way.back().plane);
    // A limit short of the first crossing expands the start only; the goal
    // lies over it, so the route ends there on the ground.
    ExpectWay(Search(maps.Path(), Pt(350, 50), Pt(450, 50, 1), 10.0f), { Pt(450, 50) });
}

TEST(PathSearchRoute, EqualEstimateReplaces) {
    CPathTestMaps maps;
    // Two mirror-image ways round a pillar; the one expanded later wins the tie.
    maps.AddMap({ Band(0, 100, { { -100, 100 } }), Band(100, 200, { { -100, -10 }, { 10, 100 } }),
                  Band(200, 300, { { -100, 100 } }) });
    PathState * path = maps.Build();
    std::vector<MapPoint> way = Search(path, Pt(0, 50), Pt(0, 250));
    ExpectWay(way, { Pt(10, 100), Pt(10, 200), Pt(0, 250) });
}

TEST(PathSearchRoute, CrossingsOfEdgesAndStretches) {
    const float give = 1.0f - 0.9f;
    EXPECT_EQ(Bits(0.100000024f), Bits(give));
    struct EdgeCase {
        MapPoint p, g;
        float    y, lo, hi, want;
    } edges[] = {
        { Pt(50, 50), Pt(450, 50), 100, 0, 300, 0.9f * 50 + give * 300 },     // level goal
        { Pt(50, 50), Pt(50, 150), 100, 100, 300, 100 },                       // straight up, clamped
        { Pt(50, 150), Pt(50, 50), 100, 0, 300, 50 },
    };
    for (const EdgeCase & c : edges)
        EXPECT_EQ(Bits(c.want), Bits(PathCrossEdge(c.p, c.g, c.y, c.lo, c.hi))) << c.want;

    const Vec2 u = { 1000, 2000 }, l = { 1000, 1000 };
    struct StretchCase {
        MapPoint p, g;
        Vec2     want;
    } stretches[] = {
        { Pt(0, 2500), Pt(100, 2500), u },                 // meets the line above U
        { Pt(500, 1500), Pt(500, 3000), u },               // parallel
        { Pt(0, 1500), Pt(2000, 1500), { 1000, 1500 } },   // through the stretch
        { Pt(0, 500), Pt(2000, 500), l },                  // below L: the end
    };
    for (const StretchCase & c : stretches) {
        const Vec2 got = PathCrossStretch(u, l, c.p, c.g);
        EXPECT_FLOAT_EQ(c.want.x, got.x);
        EXPECT_FLOAT_EQ(c.want.y, got.y);
    }
}

//============================================================================
// String pulling
//============================================================================
TEST(PathPull, CorridorShapes) {
    CPathTestMaps maps;
    // A column, then a turn to the right at the top.
    maps.AddMap({ Band(0, 100, { { 0, 100 } }), Band(100, 200, { { 0, 100 } }), Band(200, 300, { { 0, 100 } }),
                  Band(300, 400, { { 0, 400 } }) });
    PathState * path = maps.Build();
    ExpectWay(Search(path, Pt(50, 20), Pt(50, 380)), { Pt(50, 380) });
    ExpectWay(Search(path, Pt(50, 20), Pt(350, 350)), { Pt(100, 300), Pt(350, 350) });
    ExpectWay(Search(path, Pt(50, 20), Pt(350, 350), 100000.0f, 1), { Pt(100, 300) });
}

TEST(PathPull, PortalPointReplacesCoincidentCorner) {
    CPathTestMaps maps;
    // Down from the upper band, round the corner that is also the portal's upper end.
    maps.AddMap({ Band(0, 100, { { 0, 300 } }), Band(100, 200, { { 0, 500 } }) });
    maps.AddMap({ Band(0, 100, { { 300, 600 } }) });
    maps.AddPortal({ 0, 0, 1, 0 });
    PathState * path = maps.Build();
    ExpectWay(Search(path, Pt(450, 150), Pt(450, 50, 1)), { Pt(300, 100, 1), Pt(450, 50, 1) });
}

TEST(PathPull, UnpairedPortalIsAWall) {
    GroundAndBridge maps(0, false);
    CPathTestCorridor corridor(maps.Path(), { { 0, maps.Trapezoid(0, 0) }, { 1, maps.Trapezoid(1, 0) } });
    CTestLogCapture log;
    EXPECT_TRUE(corridor.Pull(Pt(50, 50), Pt(450, 50, 1)).empty());
    EXPECT_EQ(1, log.Count(L"Next pathing trapezoid not found"));
}

TEST(PathPull, StepLimitKeepsWayPointsWritten) {
    // A zigzag of 3,200 bands: every 100 bands the corridor shifts sideways.
    const u32 bands = 3200;
    std::vector<PathTestBand> map;
    for (u32 i = 0; i < bands; ++i) {
        const float x = (i / 100) % 2 ? 150.0f : 0.0f;
        map.push_back(Band(10.0f * i, 10.0f * (i + 1), { { x, x + 200 } }));
    }
    CPathTestMaps maps;
    maps.AddMap(map);
    PathState * path = maps.Build();
    std::vector<std::pair<u32, PathTrapezoid *>> chain;
    for (u32 i = 0; i < bands; ++i)
        chain.push_back({ 0, maps.Trapezoid(0, i) });
    CPathTestCorridor corridor(path, chain);
    CTestLogCapture log;
    std::vector<MapPoint> way = corridor.Pull(Pt(10, 5), Pt(160, 10.0f * bands - 5));
    EXPECT_EQ(1, log.Count(L"PathFind: map=0 (0x41200000,0x40a00000,0)"));
    // The corners before the limit are kept, and the target was never reached.
    ASSERT_FALSE(way.empty());
    EXPECT_LT(way.back().y, 10.0f * bands - 5);
    for (size_t i = 1; i < way.size(); ++i)
        EXPECT_GT(way[i].y, way[i - 1].y);
}

} // namespace PathSearchTestDetail
