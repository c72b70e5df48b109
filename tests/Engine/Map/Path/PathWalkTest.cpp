// PathWalkTest: walks along a direction over grid maps: direct walks stop at walls, sliding walks follow them.
#include "PathGridFixture.h"
#include "TestUtil.h"

#include "Engine/Map/MapInt.h"
#include "Base/Rtl/Prop.h"

#include <gtest/gtest.h>
#include <math.h>
#include <vector>

namespace {

const bool kDirect = PATH_WALK_DIRECT;
const bool kSlide  = PATH_WALK_SLIDE;

// A current map (for the map rectangle and the messages) around a path state.
class PathWalk : public ::testing::Test {
protected:
    void SetUp () override {
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        m_map = new Map();
        SetRect(-1000.0f, -1000.0f, 2000.0f, 2000.0f);
        PropSet(PROP_SLOT_MAP, m_map);
        PathDirResetLimitLogForTest();
    }
    void TearDown () override {
        if (m_path)
            PathDestroy(m_path);
        PropSet(PROP_SLOT_MAP, nullptr);
        delete m_map;
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    void SetRect (float x0, float y0, float x1, float y1) { m_map->params = { x0, y0, x1, y1, 0, { 0, 0, 0, 0 } }; }

    void Use (const TestPathDesc & desc) { m_path = TestPathBuild(desc); }
    void UseGrid (const TestGrid & grid) {
        m_grid = TestGridBuild(grid);
        TestPathDesc desc;
        desc.maps = { m_grid.map };
        Use(desc);
    }

    u32 Hint (unsigned map, int trap) const { return m_path->staticData->map[map].trapezoids[trap].id + 1; }

    // Walks and keeps the way points; the result of the walk in m_ok.
    std::vector<MapPoint> Walk (float x, float y, u32 plane, Vec2 d, float length, bool direct,
                                unsigned maxCount = 16) {
        std::vector<MapPoint> points(maxCount);
        unsigned count = 12345;
        MapPoint start = { x, y, plane, 0 };
        m_ok = PathDirWalk(m_path, start, d, length, direct, maxCount, &count, points.data());
        points.resize(count);
        return points;
    }

    PropContext * m_context = nullptr;
    Map *         m_map     = nullptr;
    PathState *   m_path    = nullptr;
    TestGridMap   m_grid;
    bool          m_ok      = false;
};

//============================================================================
// Direct walks
//============================================================================
// A direction along an axis (or within 0.001 of one) is tilted so that it
// crosses every level edge and side; the walk inside one wide cell shows it.
TEST_F(PathWalk, AxisDirectionsAreTilted) {
    TestGrid g;
    g.cell = 1000.0f;
    g.rows = { "." };
    UseGrid(g);
    struct Case { Vec2 d; Vec2 used; } cases[] = {
        { {  1.0f,    0.0f   }, {  0.999999f, 0.001f    } },
        { {  1.0f,    0.0009f}, {  0.999999f, 0.001f    } },
        { { -1.0f,    0.0f   }, { -0.999999f, 0.001f    } },
        { {  0.0f,   -0.0f   }, { -0.999999f, 0.001f    } },
        { {  0.0f,    1.0f   }, {  0.001f,    0.999999f } },
        { { -0.0005f,-1.0f   }, {  0.001f,   -0.999999f } },
    };
    for (const Case & c : cases) {
        std::vector<MapPoint> p = Walk(500.0f, 500.0f, 0, c.d, 100.0f, kDirect);
        ASSERT_TRUE(m_ok);
        ASSERT_EQ(p.size(), 1u) << c.d.x << ", " << c.d.y;
        EXPECT_EQ(p[0].x, 500.0f + c.used.x * 100.0f);
        EXPECT_EQ(p[0].y, 500.0f + c.used.y * 100.0f);
        EXPECT_EQ(p[0].plane, 0u);
        EXPECT_EQ(p[0].hint, Hint(0, 0));
    }
}

// The end is written only inside the map rectangle grown by 1024, its low
// borders included and its high ones not.
TEST_F(PathWalk, EndOutsideTheGrownRectangleIsNotWritten) {
    TestGrid g;
    g.left = -2000.0f;
    g.bottom = -10.0f;
    g.cell = 4000.0f;
    g.rows = { "." };
    UseGrid(g);
    SetRect(0.0f, 0.0f, 100.0f, 100.0f);
    const Vec2 right = { 0.999999f, 0.001f };
    struct Case { float startX; float length; unsigned count; } cases[] = {
        { 0.0f,     1100.0f, 1 },   // x 1100 inside
        { 0.0f,     1200.0f, 0 },   // x 1200 beyond 1124
        { -1024.0f, 0.0f,    1 },   // on the low border
    };
    for (const Case & c : cases) {
        std::vector<MapPoint> p = Walk(c.startX, 0.0f, 0, right, c.length, kDirect);
        EXPECT_TRUE(m_ok);
        EXPECT_EQ(p.size(), c.count) << c.length;
    }
    // A walk ending on the high border (x1 + 1024) writes nothing.
    SetRect(-2000.0f, 0.0f, -1024.0f, 100.0f);
    std::vector<MapPoint> p = Walk(0.0f, 0.0f, 0, right, 0.0f, kDirect);
    EXPECT_TRUE(m_ok);
    EXPECT_EQ(p.size(), 0u);
}

// Direct mode stops at the first wall and writes the point where it stands;
// walls between cells of a row and a left-out cell both stop it.
TEST_F(PathWalk, DirectWalkStopsAtWall) {
    TestGrid g;
    g.rows = { "...", ".#." };
    UseGrid(g);
    // Right along the bottom-left cell: its right side is a wall at x 100.
    std::vector<MapPoint> p = Walk(50.0f, 50.0f, 0, { 0.6f, 0.8f }, 30.0f, kDirect);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].x, 68.0f);
    // Far enough to reach the wall: through the top edge into the cell above, then its right side.
    p = Walk(50.0f, 50.0f, 0, { 0.6f, 0.8f }, 500.0f, kDirect);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].x, 100.0f, 0.001f);
    EXPECT_NEAR(p[0].y, 50.0f + 50.0f / 0.6f * 0.8f, 0.01f);
    EXPECT_EQ(p[0].hint, Hint(0, m_grid.trapOf[0][0]));
    // Down from the top middle cell: the left-out cell below makes its bottom a wall.
    p = Walk(150.0f, 150.0f, 0, { 0.0f, -1.0f }, 500.0f, kDirect);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].y, 100.0f);
    EXPECT_EQ(p[0].hint, Hint(0, m_grid.trapOf[0][1]));
}

// A start on no trapezoid walks nowhere and succeeds.
TEST_F(PathWalk, StartOffTheMapWritesNothing) {
    TestGrid g;
    g.rows = { "." };
    UseGrid(g);
    std::vector<MapPoint> p = Walk(500.0f, 500.0f, 0, { 1.0f, 0.0f }, 10.0f, kDirect);
    EXPECT_TRUE(m_ok);
    EXPECT_EQ(p.size(), 0u);
    p = Walk(50.0f, 50.0f, 1, { 1.0f, 0.0f }, 10.0f, kDirect);      // plane beyond the maps
    EXPECT_TRUE(m_ok);
    EXPECT_EQ(p.size(), 0u);
}

// At exactly the x where two neighbours above meet, the walker enters the
// right one moving toward +x and the left one otherwise; the wrong one would
// hold it at its side.
TEST_F(PathWalk, SharedXOfTwoNeighboursGoesByDirection) {
    TestGrid g;
    g.stagger = true;
    g.rows = { "....", "..." };     // the bottom middle cell 100..200 has neighbours 50..150 and 150..250
    UseGrid(g);
    struct Case { float startX; Vec2 d; int column; float endX; } cases[] = {
        { 110.0f, {  0.5f, 0.5f }, 2, 160.0f },
        { 190.0f, { -0.5f, 0.5f }, 1, 140.0f },
    };
    for (const Case & c : cases) {
        std::vector<MapPoint> p = Walk(c.startX, 60.0f, 0, c.d, 100.0f, kDirect);
        ASSERT_TRUE(m_ok);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].x, c.endX);
        EXPECT_EQ(p[0].y, 110.0f);
        EXPECT_EQ(p[0].hint, Hint(0, m_grid.trapOf[0][c.column]));
    }
}

// Through the portal to the bridge: a point on the portal with the bridge's
// plane, then the end on the bridge. A bridge switched off or a portal half
// without its partner is a wall.
TEST_F(PathWalk, PortalLeadsOnlyToAnOpenPairedHalf) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    Use(f.desc);
    const int from   = f.ground.trapOf[1][2];
    const int bridge = f.bridge.trapOf[0][0];
    enum { OPEN, BLOCKED, UNPAIRED };
    for (int how : { OPEN, BLOCKED, UNPAIRED }) {
        PathPortal & half = m_path->staticData->map[0].portals[0];
        PathPortal * pair = half.pair;
        if (how == BLOCKED)
            m_path->mapFlags[1] |= PATH_MAP_FLAG_BLOCKED;
        if (how == UNPAIRED)
            half.pair = nullptr;
        std::vector<MapPoint> p = Walk(250.0f, 150.0f, 0, { 1.0f, 0.0f }, 100.0f, kDirect);
        ASSERT_TRUE(m_ok);
        if (how == OPEN) {
            ASSERT_EQ(p.size(), 2u);
            EXPECT_NEAR(p[0].x, 300.0f, 0.001f);
            EXPECT_EQ(p[0].plane, 1u);
            EXPECT_EQ(p[0].hint, Hint(1, bridge));
            EXPECT_EQ(p[1].plane, 1u);
            EXPECT_NEAR(p[1].x, 350.0f, 0.01f);
        }
        else {
            ASSERT_EQ(p.size(), 1u) << how;
            EXPECT_NEAR(p[0].x, 300.0f, 0.001f);
            EXPECT_EQ(p[0].plane, 0u);
            EXPECT_EQ(p[0].hint, Hint(0, from));
        }
        m_path->mapFlags[1] &= ~PATH_MAP_FLAG_BLOCKED;
        half.pair = pair;
    }
}

// A full way-point array keeps its first entries; the walk still succeeds.
TEST_F(PathWalk, FullArrayKeepsFirstPoints) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    Use(f.desc);
    std::vector<MapPoint> p = Walk(250.0f, 150.0f, 0, { 1.0f, 0.0f }, 100.0f, kDirect, 1);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].x, 300.0f, 0.001f);
    EXPECT_EQ(p[0].plane, 1u);
}

//============================================================================
// Sliding
//============================================================================
// Up a column of cells: the left wall is made of one side per cell, all in
// line, so the slide writes only where it met the wall and where it ended.
TEST_F(PathWalk, StraightWallOfSeveralEdgesHasNoCorners) {
    TestGrid g;
    g.rows = { ".", ".", ".", "." };
    UseGrid(g);
    std::vector<MapPoint> p = Walk(50.0f, 50.0f, 0, { -0.6f, 0.8f }, 200.0f, kSlide);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 2u);
    const float hitY = 50.0f + 50.0f / 0.6f * 0.8f;
    EXPECT_NEAR(p[0].x, 0.0f, 0.001f);
    EXPECT_NEAR(p[0].y, hitY, 0.01f);
    EXPECT_EQ(p[1].x, 0.0f);
    EXPECT_NEAR(p[1].y, hitY + (200.0f - 50.0f / 0.6f), 0.01f);
    EXPECT_EQ(p[1].hint, Hint(0, m_grid.trapOf[1][0]));    // the cell the end lies in, not the first wall's
    // The same in direct mode stops at the wall.
    p = Walk(50.0f, 50.0f, 0, { -0.6f, 0.8f }, 200.0f, kDirect);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].y, hitY, 0.01f);
}

// In a closed cell the slide along the top reaches the corner, where the
// next wall runs back against the direction: the walk ends in the corner.
TEST_F(PathWalk, InnerCornerStops) {
    TestGrid g;
    g.rows = { "." };
    UseGrid(g);
    std::vector<MapPoint> p = Walk(50.0f, 50.0f, 0, { -0.6f, 0.8f }, 500.0f, kSlide);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].x, 12.5f, 0.01f);
    EXPECT_EQ(p[0].y, 100.0f);
    EXPECT_EQ(p[1].x, 0.0f);
    EXPECT_EQ(p[1].y, 100.0f);
}

// The top of the bottom-left cell is a wall up to x 50, open beyond: sliding
// along it to its end, the walker finds the next wall pointing away from its
// direction and walks free from the wall's end.
TEST_F(PathWalk, PastWallEndWalkingResumes) {
    TestGrid g;
    g.stagger = true;
    g.rows = { "#...", "..." };
    UseGrid(g);
    std::vector<MapPoint> p = Walk(10.0f, 50.0f, 0, { 0.6f, 0.8f }, 62.5f + 2.5f + 50.0f, kSlide);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].x, 47.5f, 0.01f);
    EXPECT_EQ(p[0].y, 100.0f);
    EXPECT_EQ(p[1].x, 50.0f);
    EXPECT_EQ(p[1].y, 100.0f);
    EXPECT_EQ(p[1].hint, Hint(0, m_grid.trapOf[0][1]));
    EXPECT_NEAR(p[2].x, 80.0f, 0.01f);
    EXPECT_NEAR(p[2].y, 140.0f, 0.01f);
    EXPECT_EQ(p[2].hint, Hint(0, m_grid.trapOf[0][1]));
}

// Sliding along the bridge's bottom to the portal: the wall goes on in the
// ground map, so the walker takes the ground's plane and walks free there.
// With the ground switched off or the portal half unpaired, the bridge's
// side is the next wall and the walk stops in the corner on the bridge.
TEST_F(PathWalk, WallThroughPortalSwitchesPlane) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    Use(f.desc);
    const Vec2 d = { -0.6f, -0.8f };
    enum { OPEN, BLOCKED, UNPAIRED };
    for (int how : { OPEN, BLOCKED, UNPAIRED }) {
        PathPortal & half = m_path->staticData->map[1].portals[0];
        PathPortal * pair = half.pair;
        if (how == BLOCKED)
            m_path->mapFlags[0] |= PATH_MAP_FLAG_BLOCKED;
        if (how == UNPAIRED)
            half.pair = nullptr;
        std::vector<MapPoint> p = Walk(350.0f, 140.0f, 1, d, 100.0f, kSlide);
        ASSERT_TRUE(m_ok);
        ASSERT_GE(p.size(), 2u);
        EXPECT_EQ(p[0].y, 100.0f);
        EXPECT_EQ(p[0].plane, 1u);
        EXPECT_EQ(p[1].x, 300.0f);
        EXPECT_EQ(p[1].y, 100.0f);
        if (how == OPEN) {
            EXPECT_EQ(p[1].plane, 0u);
            EXPECT_EQ(p[1].hint, Hint(0, f.ground.trapOf[2][2]));
            ASSERT_EQ(p.size(), 3u);
            EXPECT_EQ(p.back().plane, 0u);
            EXPECT_LT(p.back().y, 100.0f);
            EXPECT_LT(p.back().x, 300.0f);
        }
        else {
            EXPECT_EQ(p.size(), 2u) << how;
            EXPECT_EQ(p[1].plane, 1u);
            EXPECT_EQ(p[1].hint, Hint(1, f.bridge.trapOf[0][0]));
        }
        m_path->mapFlags[0] &= ~PATH_MAP_FLAG_BLOCKED;
        half.pair = pair;
    }
}

// Exactly across a slanted side the dot product is 0: the slide goes toward
// the side's start, its upper end.
TEST_F(PathWalk, PerpendicularDirectionSlidesTowardWallStart) {
    TestPathMapDesc m;
    TestPathTrap t;
    t.topY = 100.0f;
    t.bottomY = 0.0f;
    t.topLeftX = 0.0f;
    t.bottomLeftX = 0.0f;
    t.topRightX = 200.0f;
    t.bottomRightX = 100.0f;
    m.traps = { t };
    m.sinks = { 0 };
    m.rootType = 2;
    TestPathDesc desc;
    desc.maps = { m };
    Use(desc);
    const float h = 0.70710677f;
    std::vector<MapPoint> p = Walk(80.0f, 50.0f, 0, { h, -h }, 100.0f, kSlide);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].x, 115.0f, 0.01f);
    EXPECT_NEAR(p[0].y, 15.0f, 0.01f);
    // Up the side toward (200, 100) by what is left of the length.
    const float left = 100.0f - 35.0f / h;
    EXPECT_NEAR(p[1].x, 115.0f + left * h, 0.01f);
    EXPECT_NEAR(p[1].y, 15.0f + left * h, 0.01f);
}

} // namespace
