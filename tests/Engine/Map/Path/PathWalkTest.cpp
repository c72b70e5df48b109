// PathWalkTest: walks along a direction over grid maps: direct walks stop at walls, sliding walks follow them.
#include "PathGridFixture.h"
#include "TestUtil.h"

#include "Engine/Map/MapInt.h"
#include "Base/Rtl/Prop.h"

#include <ctype.h>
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
    CTestLogCapture m_log;
};

//============================================================================
// The walks
//============================================================================
enum Fixture {
    WIDE,       // one cell of 1000
    HUGE_CELL,  // one cell of 4000 over a map rectangle of 100
    ROOMS,      // "...", ".#.": walls between the cells of a row and around the left-out cell
    NEAR_WALL,  // ".#": the start beside the walkable cell
    STAGGER,    // "....", "...": the bottom middle cell has neighbours 50..150 and 150..250 above
    LEDGE,      // "#...", "...": the bottom-left cell's top is a wall up to x 50, open beyond
    COLUMN,     // four cells one above the other
    CELL,       // one closed cell of 100
    BRIDGE,     // ground and bridge joined at x 300 by a portal pair
    SLANT,      // one trapezoid whose right side runs from (200, 100) down to (100, 0)
};

enum Tweak { AS_BUILT, BLOCK_GROUND, BLOCK_BRIDGE, UNPAIR_GROUND, UNPAIR_BRIDGE };

const float EXACT = 0.0f;
const int   ANY   = -1;

struct WayPoint {
    float x, y;
    u32   plane;
    int   row, col;     // of the trapezoid its hint names, in its plane's grid; ANY unchecked
    float tolerance;    // EXACT: bit for bit
};

struct WalkCase {
    const char *          name;
    Fixture               fixture;
    Tweak                 tweak;
    float                 x, y;
    u32                   plane;
    Vec2                  d;
    float                 length;
    bool                  direct;
    std::vector<WayPoint> points;
    unsigned              maxCount = 16;
    float                 rect[4]  = { -1000, -1000, 2000, 2000 };
};

void PrintTo (const WalkCase & c, std::ostream * os) {
    *os << c.name;
}

const float h      = 0.70710677f;
const float kHitY  = 50.0f + 50.0f / 0.6f * 0.8f;      // where the column's walk meets its left wall
const float kSlant = 100.0f - 35.0f / h;                // left of the slanted walk after the wall

const std::vector<WalkCase> & WalkCases () {
    static const std::vector<WalkCase> cases = {
        // A direction along an axis (or within 0.001 of one) is tilted.
        { "axis plus x", WIDE, AS_BUILT, 500, 500, 0, { 1, 0 }, 100, true,
          { { 500 + 0.999999f * 100, 500 + 0.001f * 100, 0, 0, 0, EXACT } } },
        { "near plus x", WIDE, AS_BUILT, 500, 500, 0, { 1, 0.0009f }, 100, true,
          { { 500 + 0.999999f * 100, 500 + 0.001f * 100, 0, 0, 0, EXACT } } },
        { "axis minus x", WIDE, AS_BUILT, 500, 500, 0, { -1, 0 }, 100, true,
          { { 500 - 0.999999f * 100, 500 + 0.001f * 100, 0, 0, 0, EXACT } } },
        { "zero", WIDE, AS_BUILT, 500, 500, 0, { 0, -0.0f }, 100, true,
          { { 500 - 0.999999f * 100, 500 + 0.001f * 100, 0, 0, 0, EXACT } } },
        { "axis plus y", WIDE, AS_BUILT, 500, 500, 0, { 0, 1 }, 100, true,
          { { 500 + 0.001f * 100, 500 + 0.999999f * 100, 0, 0, 0, EXACT } } },
        { "near minus y", WIDE, AS_BUILT, 500, 500, 0, { -0.0005f, -1 }, 100, true,
          { { 500 + 0.001f * 100, 500 - 0.999999f * 100, 0, 0, 0, EXACT } } },
        // The end is written only inside the map rectangle grown by 1024, low borders included.
        { "end inside grown rect", HUGE_CELL, AS_BUILT, 0, 0, 0, { 0.999999f, 0.001f }, 1100, true,
          { { 1100, 1.1f, 0, 0, 0, 0.01f } }, 16, { 0, 0, 100, 100 } },
        { "end outside grown rect", HUGE_CELL, AS_BUILT, 0, 0, 0, { 0.999999f, 0.001f }, 1200, true,
          {}, 16, { 0, 0, 100, 100 } },
        { "end on low border", HUGE_CELL, AS_BUILT, -1024, 0, 0, { 0.999999f, 0.001f }, 0, true,
          { { -1024, 0, 0, 0, 0, EXACT } }, 16, { 0, 0, 100, 100 } },
        { "end on high border", HUGE_CELL, AS_BUILT, 0, 0, 0, { 0.999999f, 0.001f }, 0, true,
          {}, 16, { -2000, 0, -1024, 100 } },
        // Direct mode stops at the first wall and writes where it stands.
        { "short of the wall", ROOMS, AS_BUILT, 50, 50, 0, { 0.6f, 0.8f }, 30, true,
          { { 68, 74, 0, 1, 0, 0.001f } } },
        { "direct into side wall", ROOMS, AS_BUILT, 50, 50, 0, { 0.6f, 0.8f }, 500, true,
          { { 100, kHitY, 0, 0, 0, 0.01f } } },
        { "direct into left-out cell", ROOMS, AS_BUILT, 150, 150, 0, { 0, -1 }, 500, true,
          { { 150.05f, 100, 0, 0, 1, 0.001f } } },
        // Off the walkable area: nowhere, or moved onto the nearest trapezoid (its side pulled in by 0.01).
        { "start far off", NEAR_WALL, AS_BUILT, 180, 50, 0, { -1, 0 }, 10, true, {} },
        { "plane beyond the maps", NEAR_WALL, AS_BUILT, 50, 50, 1, { -1, 0 }, 10, true, {} },
        { "start moved on", NEAR_WALL, AS_BUILT, 130, 50, 0, { -1, 0 }, 10, true,
          { { 89.99f, 50.01f, 0, 0, 0, 0.001f } } },
        // At the shared x of two neighbours the sign of d.x picks one; the
        // other would hold the walker at its side.
        { "shared x toward plus x", STAGGER, AS_BUILT, 110, 60, 0, { 0.5f, 0.5f }, 100, true,
          { { 160, 110, 0, 0, 2, EXACT } } },
        { "shared x toward minus x", STAGGER, AS_BUILT, 190, 60, 0, { -0.5f, 0.5f }, 100, true,
          { { 140, 110, 0, 0, 1, EXACT } } },
        // Through the portal: a point on it with the bridge's plane. A map
        // switched off, or a half without its partner, is a wall.
        { "portal", BRIDGE, AS_BUILT, 250, 150, 0, { 1, 0 }, 100, true,
          { { 300, 150.05f, 1, 0, 0, 0.01f }, { 350, 150.1f, 1, 0, 0, 0.01f } } },
        { "portal full array", BRIDGE, AS_BUILT, 250, 150, 0, { 1, 0 }, 100, true,
          { { 300, 150.05f, 1, 0, 0, 0.01f } }, 1 },
        { "portal to blocked map", BRIDGE, BLOCK_BRIDGE, 250, 150, 0, { 1, 0 }, 100, true,
          { { 300, 150.05f, 0, 1, 2, 0.01f } } },
        { "portal unpaired", BRIDGE, UNPAIR_GROUND, 250, 150, 0, { 1, 0 }, 100, true,
          { { 300, 150.05f, 0, 1, 2, 0.01f } } },
        // A wall of one side per cell, all in line: no corner points.
        { "slide along straight wall", COLUMN, AS_BUILT, 50, 50, 0, { -0.6f, 0.8f }, 200, false,
          { { 0, kHitY, 0, 2, 0, 0.01f }, { 0, kHitY + 200 - 50 / 0.6f, 0, 1, 0, 0.01f } } },
        { "direct at straight wall", COLUMN, AS_BUILT, 50, 50, 0, { -0.6f, 0.8f }, 200, true,
          { { 0, kHitY, 0, 2, 0, 0.01f } } },
        // The next wall runs back against the direction: the walk ends in the corner.
        { "inner corner", CELL, AS_BUILT, 50, 50, 0, { -0.6f, 0.8f }, 500, false,
          { { 12.5f, 100, 0, 0, 0, 0.01f }, { 0, 100, 0, 0, 0, EXACT } } },
        // Past the wall's end the next wall points away: free walking from its end.
        { "past wall end", LEDGE, AS_BUILT, 10, 50, 0, { 0.6f, 0.8f }, 115, false,
          { { 47.5f, 100, 0, 1, 0, 0.01f }, { 50, 100, 0, 0, 1, EXACT }, { 80, 140, 0, 0, 1, 0.01f } } },
        // Along the bridge's bottom to the portal: the wall goes on in the
        // ground, whose plane the walker takes before walking free there.
        { "wall through portal", BRIDGE, AS_BUILT, 350, 140, 1, { -0.6f, -0.8f }, 100, false,
          { { 320, 100, 1, 0, 0, 0.01f }, { 300, 100, 0, 2, 2, EXACT }, { 282, 76, 0, 2, 2, 0.01f } } },
        { "wall to blocked map", BRIDGE, BLOCK_GROUND, 350, 140, 1, { -0.6f, -0.8f }, 100, false,
          { { 320, 100, 1, 0, 0, 0.01f }, { 300, 100, 1, 0, 0, EXACT } } },
        { "wall through unpaired portal", BRIDGE, UNPAIR_BRIDGE, 350, 140, 1, { -0.6f, -0.8f }, 100, false,
          { { 320, 100, 1, 0, 0, 0.01f }, { 300, 100, 1, 0, 0, EXACT } } },
        // Exactly across the slanted side (dot product 0): toward its start, up.
        { "perpendicular slides to start", SLANT, AS_BUILT, 80, 50, 0, { h, -h }, 100, false,
          { { 115, 15, 0, 0, 0, 0.01f }, { 115 + kSlant * h, 15 + kSlant * h, 0, 0, 0, 0.01f } } },
    };
    return cases;
}

class PathWalkTable : public PathWalk, public ::testing::WithParamInterface<WalkCase> {
protected:
    // The trapezoid index of a grid cell, per plane.
    std::vector<std::vector<std::vector<int>>> m_cells;

    void Build (Fixture fixture) {
        TestGrid g;
        switch (fixture) {
            case WIDE:      g.cell = 1000.0f; g.rows = { "." }; break;
            case HUGE_CELL: g.left = -2000.0f; g.bottom = -10.0f; g.cell = 4000.0f; g.rows = { "." }; break;
            case ROOMS:     g.rows = { "...", ".#." }; break;
            case NEAR_WALL: g.rows = { ".#" }; break;
            case STAGGER:   g.stagger = true; g.rows = { "....", "..." }; break;
            case LEDGE:     g.stagger = true; g.rows = { "#...", "..." }; break;
            case COLUMN:    g.rows = { ".", ".", ".", "." }; break;
            case CELL:      g.rows = { "." }; break;
            case BRIDGE: {
                TestGroundAndBridge f = TestMakeGroundAndBridge();
                Use(f.desc);
                m_cells = { f.ground.trapOf, f.bridge.trapOf };
                return;
            }
            case SLANT: {
                TestPathMapDesc m;
                TestPathTrap    t;
                t.topY = 100.0f;
                t.bottomY = 0.0f;
                t.topLeftX = t.bottomLeftX = 0.0f;
                t.topRightX = 200.0f;
                t.bottomRightX = 100.0f;
                m.traps    = { t };
                m.sinks    = { 0 };
                m.rootType = 2;
                TestPathDesc desc;
                desc.maps = { m };
                Use(desc);
                m_cells = { { { 0 } } };
                return;
            }
        }
        UseGrid(g);
        m_cells = { m_grid.trapOf };
    }

    void Apply (Tweak tweak) {
        PathStaticData & data = *m_path->staticData;
        switch (tweak) {
            case AS_BUILT:      break;
            case BLOCK_GROUND:  m_path->mapFlags[0] |= PATH_MAP_FLAG_BLOCKED; break;
            case BLOCK_BRIDGE:  m_path->mapFlags[1] |= PATH_MAP_FLAG_BLOCKED; break;
            case UNPAIR_GROUND: data.map[0].portals[0].pair = nullptr; break;
            case UNPAIR_BRIDGE: data.map[1].portals[0].pair = nullptr; break;
        }
    }
};

TEST_P(PathWalkTable, Walks) {
    const WalkCase & c = GetParam();
    Build(c.fixture);
    Apply(c.tweak);
    SetRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    std::vector<MapPoint> p = Walk(c.x, c.y, c.plane, c.d, c.length, c.direct, c.maxCount);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), c.points.size());
    for (size_t i = 0; i < p.size(); ++i) {
        const WayPoint & e = c.points[i];
        SCOPED_TRACE(i);
        if (e.tolerance == EXACT) {
            EXPECT_EQ(p[i].x, e.x);
            EXPECT_EQ(p[i].y, e.y);
        }
        else {
            EXPECT_NEAR(p[i].x, e.x, e.tolerance);
            EXPECT_NEAR(p[i].y, e.y, e.tolerance);
        }
        EXPECT_EQ(p[i].plane, e.plane);
        if (e.row != ANY) {
            EXPECT_EQ(p[i].hint, Hint(e.plane, m_cells[e.plane][e.row][e.col]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PathWalk, PathWalkTable, ::testing::ValuesIn(WalkCases()),
                         [] (const ::testing::TestParamInfo<WalkCase> & info) {
                             std::string name;
                             for (const char * c = info.param.name; *c; ++c)
                                 name += isalnum((unsigned char)*c) ? *c : '_';
                             return name;
                         });

//============================================================================
// Way points and limits
//============================================================================
// A point at the previous one's place is dropped on the same plane and
// replaces it on another (a portal crossing where the walk already stood);
// a full array takes nothing.
TEST_F(PathWalk, EmitReplacesCoincidentPointOnNewPlane) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    Use(f.desc);
    MapPoint points[2] = {};
    PathDirWalker w = {};
    w.begin = w.write = points;
    w.end   = points + 2;
    w.pos   = { 300.0f, 150.0f };
    w.plane = 0;
    w.m_trapezoid = &m_path->staticData->map[0].trapezoids[f.ground.trapOf[1][2]];
    PathDirEmit(&w);
    PathDirEmit(&w);
    EXPECT_EQ(w.write - w.begin, 1);
    w.plane       = 1;
    w.m_trapezoid = &m_path->staticData->map[1].trapezoids[f.bridge.trapOf[0][0]];
    PathDirEmit(&w);
    ASSERT_EQ(w.write - w.begin, 1);
    EXPECT_EQ(points[0].plane, 1u);
    EXPECT_EQ(points[0].hint, Hint(1, f.bridge.trapOf[0][0]));
    w.pos = { 310.0f, 150.0f };
    PathDirEmit(&w);
    w.pos = { 320.0f, 150.0f };
    PathDirEmit(&w);
    ASSERT_EQ(w.write - w.begin, 2);
    EXPECT_EQ(points[1].x, 310.0f);
}

// A trace that would cross a 501st trapezoid fails the walk, with no way
// points; the message comes once per run.
TEST_F(PathWalk, CrossingLimitFailsTheWalk) {
    TestGrid g;
    g.cell = 1.0f;
    g.rows.assign(600, ".");
    UseGrid(g);
    const wchar_t * message = L"value < 500";
    std::vector<MapPoint> p = Walk(0.5f, 0.5f, 0, { 0.0f, 1.0f }, 1000.0f, kDirect);
    EXPECT_FALSE(m_ok);
    EXPECT_EQ(p.size(), 0u);
    EXPECT_EQ(m_log.Count(message), 1);
    p = Walk(0.5f, 0.5f, 0, { 0.0f, 1.0f }, 1000.0f, kSlide);
    EXPECT_FALSE(m_ok);
    EXPECT_EQ(m_log.Count(message), 1);
    // 500 crossings are within the limit, the 501st is not.
    p = Walk(0.5f, 0.5f, 0, { 0.0f, 1.0f }, 500.5f, kDirect);
    EXPECT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].hint, Hint(0, m_grid.trapOf[600 - 1 - 500][0]));
    p = Walk(0.5f, 0.5f, 0, { 0.0f, 1.0f }, 501.5f, kDirect);
    EXPECT_FALSE(m_ok);
}

// Neighbours whose facing edges lie 0.01 or more apart in y are logged with
// the walk (map, start and direction as bit patterns); the walk goes on.
TEST_F(PathWalk, MisalignedNeighbourIsLogged) {
    TestPathMapDesc m;
    TestPathTrap    lower, upper;
    lower.bottomY = 0.0f;
    lower.topY    = 100.0f;
    upper.bottomY = 100.02f;
    upper.topY    = 200.0f;
    for (TestPathTrap * t : { &lower, &upper }) {
        t->topLeftX = t->bottomLeftX = 0.0f;
        t->topRightX = t->bottomRightX = 100.0f;
    }
    lower.above[0] = 1;
    upper.below[0] = 0;
    m.traps    = { lower, upper };
    m.sinks    = { 0 };
    m.rootType = 2;
    TestPathDesc desc;
    desc.maps = { m };
    Use(desc);
    m_map->mapId = 7;
    std::vector<MapPoint> p = Walk(50.0f, 50.0f, 0, { 0.0f, 1.0f }, 100.0f, kDirect);
    ASSERT_TRUE(m_ok);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].hint, Hint(0, 1));
    EXPECT_EQ(m_log.Count(L"PathDir: map=7 (0x42480000,0x42480000,0) (0x3a83126f,0x3f7fffef)"), 1);
}

} // namespace
