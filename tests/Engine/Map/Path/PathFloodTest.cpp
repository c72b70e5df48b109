// PathFloodTest: the terrain flood on the least terrain's heights: slope classes, flood, outline, chords, shuffle, tile coverage.
#include "Engine/Map/Path/PathInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "PathGridFixture.h"
#include "TestUtil.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Random.h"

#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

const float kCell = 96.0f;

// A height grid of w x h vertices, the map's top-left corner at origin.
struct FloodTerrain {
    Coord2u            dims;
    Vec2               origin;
    std::vector<float> heights;

    FloodTerrain (u32 w, u32 h, Vec2 at = { -1152.0f, 480.0f }) : dims{ w, h }, origin(at), heights(w * h, 0.0f) {}

    float & At (u32 column, u32 row) { return heights[row * dims.x + column]; }
    // World position of a vertex.
    Vec2 Vertex (float column, float row) const { return { origin.x + kCell * column, origin.y - kCell * row }; }
    // The middle of the flood cell of the given interior cell.
    Vec2 CellMiddle (u32 column, u32 row) const { return Vertex(column + 0.5f, row + 0.5f); }
    float Left () const { return origin.x; }
    float Right () const { return origin.x + kCell * dims.x; }
    float Top () const { return origin.y; }
    float Bottom () const { return origin.y - kCell * dims.y; }
};

// The least terrain reads no map parameters: any reference serves.
const MapParams & NoParams () {
    alignas(16) static const u8 s_bytes[256] = {};
    return *(const MapParams *)s_bytes;
}

struct FloodRun {
    std::vector<Vec2> starts;
    std::vector<Vec2> portals;
    unsigned          level       = 1;
    bool              levelGround = false;
};

// Floods the heights as the least terrain hands them out.
bool Flood (const FloodTerrain & terrain, const FloodRun & run, TArray<PathBuildSegment> * segments) {
    TrnSetHeightsForTest(terrain.origin, terrain.dims, terrain.heights.data());
    TrnTerrain * trn = TrnCreateFromStrip(NoParams(), 0);
    TArray<float> heights;
    Coord2u       dims = TrnMapCopyHeights(trn, &heights);
    TrnDestroy(trn);
    TrnClearForTest();
    return PathFlood(run.level, dims, heights.Data(), terrain.origin, run.levelGround, run.starts.data(),
                     (unsigned)run.starts.size(), run.portals.data(), (unsigned)run.portals.size(), segments);
}

struct Bounds {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
};

Bounds OutlineBounds (const TArray<PathBuildSegment> & segments) {
    Bounds b;
    for (const PathBuildSegment & s : segments) {
        for (const PathVec2d & p : { s.start, s.end }) {
            b.minX = std::min(b.minX, p.x);
            b.maxX = std::max(b.maxX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxY = std::max(b.maxY, p.y);
        }
    }
    return b;
}

// Whether point lies inside the outline: odd crossings of a ray toward +x.
bool Inside (const TArray<PathBuildSegment> & segments, Vec2 point) {
    bool inside = false;
    for (const PathBuildSegment & s : segments) {
        const PathVec2d & a = s.start;
        const PathVec2d & b = s.end;
        if ((a.y > point.y) != (b.y > point.y)) {
            double x = a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x > point.x)
                inside = !inside;
        }
    }
    return inside;
}

// Every segment is well formed, and the outline is closed: each end point is
// shared by an even number of segment ends.
void ExpectClosedOutline (const TArray<PathBuildSegment> & segments) {
    std::map<std::pair<double, double>, int> ends;
    for (const PathBuildSegment & s : segments) {
        EXPECT_EQ(0u, s.map);
        EXPECT_EQ(PATH_SEGMENT_NO_DEF, s.def);
        EXPECT_TRUE(s.start.y > s.end.y || (s.start.y == s.end.y && s.start.x > s.end.x));
        EXPECT_EQ(s.end.x - s.start.x, s.vector.x);
        EXPECT_EQ(s.end.y - s.start.y, s.vector.y);
        ++ends[{ s.start.x, s.start.y }];
        ++ends[{ s.end.x, s.end.y }];
    }
    for (const auto & end : ends)
        EXPECT_EQ(0, end.second % 2) << "open outline at (" << end.first.first << ", " << end.first.second << ")";
}

PathBuildSegment Seg (Vec2 a, Vec2 b) {
    bool aFirst = a.y > b.y || (a.y == b.y && a.x > b.x);
    Vec2 s      = aFirst ? a : b;
    Vec2 e      = aFirst ? b : a;
    PathBuildSegment seg;
    seg.start  = { s.x, s.y };
    seg.end    = { e.x, e.y };
    seg.vector = { seg.end.x - seg.start.x, seg.end.y - seg.start.y };
    seg.map    = 0;
    seg.def    = PATH_SEGMENT_NO_DEF;
    return seg;
}

bool SameSegment (const PathBuildSegment & a, const PathBuildSegment & b) {
    return a.start.x == b.start.x && a.start.y == b.start.y && a.end.x == b.end.x && a.end.y == b.end.y;
}

} // namespace

//============================================================================
// Outline of level ground
//============================================================================
TEST(PathFlood, LevelGroundGivesTheMapRectangleInTheShuffledOrder) {
    FloodTerrain terrain(20, 12);
    FloodRun     run;
    run.starts = { terrain.CellMiddle(9, 6) };
    TArray<PathBuildSegment> segments;
    segments.Add(Seg({ 1, 2 }, { 3, 4 }));     // earlier segments stay where they are
    ASSERT_TRUE(Flood(terrain, run, &segments));
    ASSERT_EQ(5u, segments.Count());
    EXPECT_TRUE(SameSegment(Seg({ 1, 2 }, { 3, 4 }), segments[0]));

    // The interior cells reach one cell past the last height on the right and
    // at the bottom; the traced loop runs from the top-left corner clockwise.
    Vec2 tl = { terrain.Left(), terrain.Top() }, tr = { terrain.Right(), terrain.Top() };
    Vec2 br = { terrain.Right(), terrain.Bottom() }, bl = { terrain.Left(), terrain.Bottom() };
    PathBuildSegment traced[4] = { Seg(tl, tr), Seg(tr, br), Seg(br, bl), Seg(bl, tl) };
    // The shuffle swaps from the last down with draws of a private generator seeded with 0.
    RandomGen gen;
    RandomSeed(&gen, 0);
    for (unsigned i = 4; i-- > 0;)
        std::swap(traced[i], traced[RandomNext(&gen) % 4]);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(SameSegment(traced[i], segments[1 + i])) << "segment " << i;
    for (unsigned i = 1; i < 5; ++i) {
        EXPECT_EQ(0u, segments[i].map);
        EXPECT_EQ(PATH_SEGMENT_NO_DEF, segments[i].def);
    }
}

TEST(PathFlood, PrivateGeneratorDrawsTheFixedSequence) {
    RandomGen gen;
    RandomSeed(&gen, 0);
    u32 draw = 0;
    for (int i = 0; i < 39; ++i)
        draw = RandomNext(&gen);
    EXPECT_EQ(2099406802u, draw);
    // Not the library's minimal standard generator: its sign folding differs.
    std::minstd_rand library(RANDOM_DEFAULT_SEED);
    library.discard(38);
    EXPECT_NE((u32)library(), draw);
}

TEST(PathFlood, SameDataGivesTheSameSegmentsInTheSameOrder) {
    FloodTerrain terrain(16, 16);
    for (u32 r = 4; r < 10; ++r)
        for (u32 c = 6; c < 12; ++c)
            terrain.At(c, r) = 60.0f;   // a pond in the middle
    FloodRun run;
    run.level  = 3;
    run.starts = { terrain.CellMiddle(2, 2) };
    TArray<PathBuildSegment> a, b;
    ASSERT_TRUE(Flood(terrain, run, &a));
    ASSERT_TRUE(Flood(terrain, run, &b));
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_GT(a.Count(), 4u);
    for (unsigned i = 0; i < a.Count(); ++i)
        EXPECT_TRUE(SameSegment(a[i], b[i])) << i;
    ExpectClosedOutline(a);
    EXPECT_TRUE(Inside(a, terrain.CellMiddle(1, 1)));
    EXPECT_FALSE(Inside(a, terrain.CellMiddle(8, 6)));
}

//============================================================================
// Slope classes
//============================================================================
namespace {

enum class Ground { Up, Down, Water };

struct SlopeCase {
    const char * name;
    unsigned     level;
    bool         levelGround;
    Ground       ground;
    float        degrees;
    bool         fromLevel;     // the flood from level ground enters the slope
    bool         onSlope;       // a flood started on the slope covers it
};

// Level ground on the left; from vertex column 12 on, a slope along x (or a
// pond 50 units deep: its gentle shore cells end at column 12).
FloodTerrain SlopeTerrain (Ground ground, float degrees) {
    FloodTerrain terrain(24, 10);
    float rise = kCell * tanf(degrees * 3.14159265f / 180.0f);
    for (u32 r = 0; r < terrain.dims.y; ++r) {
        for (u32 c = 12; c < terrain.dims.x; ++c) {
            float steps = (float)(c - 12);
            terrain.At(c, r) = ground == Ground::Up ? -rise * steps : ground == Ground::Down ? rise * steps : 50.0f;
        }
    }
    return terrain;
}

} // namespace

TEST(PathFlood, SlopeClassesFollowTheFormatLevel) {
    const SlopeCase cases[] = {
        { "level 1, 25 degrees walkable", 1, false, Ground::Up, 25.0f, true, true },
        { "level 1, 33 degrees steep", 1, false, Ground::Up, 33.0f, false, true },
        { "level 1, 37 degrees blocked", 1, false, Ground::Up, 37.0f, false, false },
        { "level 0 as level 1", 0, false, Ground::Up, 33.0f, false, true },
        { "level 2, 37 degrees walkable", 2, false, Ground::Up, 37.0f, true, true },
        { "level 3, 33 degrees walkable", 3, false, Ground::Up, 33.0f, true, true },
        { "level 3, 43 degrees steep", 3, false, Ground::Up, 43.0f, false, true },
        { "level 3, 48 degrees blocked", 3, false, Ground::Up, 48.0f, false, false },
        { "downhill 50 degrees blocked", 1, false, Ground::Down, 50.0f, false, false },
        { "downhill below level 0 walkable with the flag", 1, true, Ground::Down, 50.0f, true, true },
        { "uphill above level 0 keeps its class with the flag", 1, true, Ground::Up, 37.0f, false, false },
        { "pond deeper than 40 blocked", 1, false, Ground::Water, 0.0f, false, false },
        { "pond walkable with the flag", 1, true, Ground::Water, 0.0f, true, true },
    };
    for (const SlopeCase & c : cases) {
        SCOPED_TRACE(c.name);
        FloodTerrain terrain = SlopeTerrain(c.ground, c.degrees);
        const double slopeX  = terrain.Vertex(12, 0).x;
        FloodRun     run;
        run.level       = c.level;
        run.levelGround = c.levelGround;

        run.starts = { terrain.CellMiddle(4, 5) };
        TArray<PathBuildSegment> fromLevel;
        ASSERT_TRUE(Flood(terrain, run, &fromLevel));
        ExpectClosedOutline(fromLevel);
        Bounds b = OutlineBounds(fromLevel);
        EXPECT_EQ(terrain.Left(), b.minX);
        if (c.fromLevel)
            EXPECT_EQ(terrain.Right(), b.maxX);
        else
            EXPECT_EQ(slopeX, b.maxX);

        run.starts = { terrain.CellMiddle(18, 5) };
        TArray<PathBuildSegment> onSlope;
        ASSERT_TRUE(Flood(terrain, run, &onSlope));
        ExpectClosedOutline(onSlope);
        if (c.onSlope) {
            Bounds s = OutlineBounds(onSlope);
            EXPECT_EQ(terrain.Right(), s.maxX);
            EXPECT_TRUE(Inside(onSlope, terrain.CellMiddle(22, 2)));
        }
        else {
            EXPECT_FALSE(Inside(onSlope, terrain.CellMiddle(22, 2)));
            EXPECT_FALSE(Inside(onSlope, terrain.CellMiddle(14, 2)));
        }
    }
}

TEST(PathFlood, SmoothSteepSlopeFloodsWithinTheStepLimit) {
    // Level 1: the slope steepens by 4 degrees a column up to 34 (steep), so
    // neighbouring triangles differ by less than 15 degrees; the same 34
    // degrees straight from level ground is not entered.
    FloodTerrain smooth(24, 10), abrupt(24, 10);
    for (u32 r = 0; r < smooth.dims.y; ++r) {
        float z = 0.0f, zAbrupt = 0.0f;
        for (u32 c = 9; c < smooth.dims.x; ++c) {
            float degrees = std::min(34.0f, 4.0f * (float)(c - 8));
            z -= kCell * tanf(degrees * 3.14159265f / 180.0f);
            zAbrupt -= kCell * tanf(34.0f * 3.14159265f / 180.0f);
            smooth.At(c, r) = z;
            abrupt.At(c, r) = zAbrupt;
        }
    }
    FloodRun run;
    run.starts = { smooth.CellMiddle(3, 5) };
    TArray<PathBuildSegment> a, b;
    ASSERT_TRUE(Flood(smooth, run, &a));
    ASSERT_TRUE(Flood(abrupt, run, &b));
    EXPECT_EQ(smooth.Right(), OutlineBounds(a).maxX);
    EXPECT_TRUE(Inside(a, smooth.CellMiddle(21, 5)));
    EXPECT_EQ(abrupt.Vertex(8, 0).x, OutlineBounds(b).maxX);
}

//============================================================================
// Start points
//============================================================================
TEST(PathFlood, StartInABorderCellFloodsNothing) {
    FloodTerrain terrain(12, 8);
    const Vec2 outside[] = {
        { terrain.Left() - 5000.0f, terrain.Top() + 5000.0f },  // clamped into the top-left border cell
        { terrain.Left() - 10.0f, terrain.Top() - 200.0f },     // in the left border column
        { terrain.Right() + 96.0f, terrain.Bottom() - 10.0f },  // the grid's far corner
    };
    for (const Vec2 & start : outside) {
        FloodRun run;
        run.starts = { start };
        TArray<PathBuildSegment> segments;
        EXPECT_TRUE(Flood(terrain, run, &segments));
        EXPECT_EQ(0u, segments.Count()) << start.x << ", " << start.y;
    }
    // Just inside the map the flood covers it.
    FloodRun run;
    run.starts = { { terrain.Left() + 10.0f, terrain.Top() - 200.0f } };
    TArray<PathBuildSegment> segments;
    ASSERT_TRUE(Flood(terrain, run, &segments));
    EXPECT_EQ(4u, segments.Count());
}

TEST(PathFlood, RegionReachedTwiceIsTracedTwice) {
    FloodTerrain terrain(12, 8);
    FloodRun     run;
    run.starts = { terrain.CellMiddle(3, 3), terrain.CellMiddle(8, 4) };
    TArray<PathBuildSegment> segments;
    ASSERT_TRUE(Flood(terrain, run, &segments));
    EXPECT_EQ(8u, segments.Count());
}

//============================================================================
// Outline simplification
//============================================================================
TEST(PathFlood, ThreePointLoopGivesNoSegments) {
    // Level 3 keeps the 41-unit rises walkable; a triangle whose three corners
    // lie deeper than 40 is blocked.
    FloodTerrain oneTriangle(16, 12), wholeCell(16, 12);
    oneTriangle.At(7, 5) = oneTriangle.At(8, 5) = oneTriangle.At(7, 6) = 41.0f;
    wholeCell.At(7, 5) = wholeCell.At(8, 5) = wholeCell.At(7, 6) = wholeCell.At(8, 6) = 41.0f;
    FloodRun run;
    run.level  = 3;
    run.starts = { oneTriangle.CellMiddle(2, 2) };
    TArray<PathBuildSegment> a, b;
    ASSERT_TRUE(Flood(oneTriangle, run, &a));
    ASSERT_TRUE(Flood(wholeCell, run, &b));
    EXPECT_EQ(4u, a.Count());       // the map's rectangle only
    EXPECT_EQ(8u, b.Count());       // and the square hole
    ExpectClosedOutline(b);
    EXPECT_FALSE(Inside(b, wholeCell.CellMiddle(7, 5)));
    EXPECT_TRUE(Inside(b, wholeCell.CellMiddle(6, 5)));
}

namespace {

struct BumpCase {
    const char * name;
    u32          width;         // open vertex columns of the bump
    u32          height;        // open vertex rows of the bump
    bool         startInBump;   // the start point lies in the bump
    bool         cut;           // the chord passes under the bump
};

// A pond fills the bottom vertex rows 10 to 13 but for a bump of open
// vertices reaching down from the ground's bottom edge at vertex row 10.
FloodTerrain BumpTerrain (const BumpCase & c) {
    FloodTerrain terrain(28, 14);
    for (u32 r = 10; r < terrain.dims.y; ++r)
        for (u32 col = 0; col < terrain.dims.x; ++col)
            terrain.At(col, r) = 41.0f;
    for (u32 r = 10; r < 10 + c.height; ++r)
        for (u32 col = 12; col < 12 + c.width; ++col)
            terrain.At(col, r) = 0.0f;
    return terrain;
}

} // namespace

TEST(PathFlood, ChordsSkipSmallBumpsOnly) {
    // A bump of one row skips as many points 96 units off the chord as it has
    // open columns plus one: up to three (288) stay within the sum of 300.
    // Points 192 units off are beyond the 136 allowed. A start cell in the
    // bump forces its points to be kept.
    const BumpCase cases[] = {
        { "one column: two points, 192 in sum", 1, 1, false, true },
        { "two columns: three points, 288 in sum", 2, 1, false, true },
        { "three columns: four points, 384 in sum", 3, 1, false, false },
        { "two rows: points 192 off", 1, 2, false, false },
        { "a start point's cell in it", 1, 1, true, false },
    };
    for (const BumpCase & c : cases) {
        SCOPED_TRACE(c.name);
        FloodTerrain terrain = BumpTerrain(c);
        FloodRun     run;
        run.level  = 3;
        run.starts = { c.startInBump ? terrain.CellMiddle(12, 10) : terrain.CellMiddle(4, 4) };
        TArray<PathBuildSegment> segments;
        ASSERT_TRUE(Flood(terrain, run, &segments));
        ExpectClosedOutline(segments);
        double edgeY = terrain.Vertex(0, 10).y;
        if (c.cut)
            EXPECT_EQ(edgeY, OutlineBounds(segments).minY);
        else
            EXPECT_GT(edgeY, OutlineBounds(segments).minY);
        EXPECT_TRUE(Inside(segments, terrain.CellMiddle(5, 9)));
    }
}

//============================================================================
// Portal lines
//============================================================================
TEST(PathFlood, PortalLineOpensAWayThroughBlockedGround) {
    // A pond splits the map; a portal line across it keeps its cells walkable.
    FloodTerrain terrain(24, 10);
    for (u32 r = 0; r < terrain.dims.y; ++r)
        for (u32 c = 9; c <= 14; ++c)
            terrain.At(c, r) = 50.0f;
    FloodRun run;
    run.starts = { terrain.CellMiddle(3, 5) };
    TArray<PathBuildSegment> closed, open;
    ASSERT_TRUE(Flood(terrain, run, &closed));
    EXPECT_FALSE(Inside(closed, terrain.CellMiddle(20, 5)));

    run.portals = { terrain.CellMiddle(7, 5), terrain.CellMiddle(17, 5) };
    ASSERT_TRUE(Flood(terrain, run, &open));
    ExpectClosedOutline(open);
    EXPECT_TRUE(Inside(open, terrain.CellMiddle(20, 5)));
    EXPECT_TRUE(Inside(open, terrain.CellMiddle(11, 5)));
    EXPECT_FALSE(Inside(open, terrain.CellMiddle(11, 1)));
}

TEST(PathFlood, OddPortalPointCountFailsTheFlood) {
    FloodTerrain terrain(12, 8);
    FloodRun     run;
    run.starts  = { terrain.CellMiddle(3, 3) };
    run.portals = { terrain.CellMiddle(1, 1), terrain.CellMiddle(5, 1), terrain.CellMiddle(6, 6) };
    CTestLogCapture log;
    TArray<PathBuildSegment> segments;
    EXPECT_FALSE(Flood(terrain, run, &segments));
    EXPECT_EQ(0u, segments.Count());
    bool error = false;
    for (const TestLogLine & line : log.Lines())
        error |= line.first == LOG_ERROR && line.second.find(L"PathFlood") != std::wstring::npos;
    EXPECT_TRUE(error);
}

TEST(PathFlood, UnusableInputIsRefused) {
    FloodTerrain terrain(12, 8);
    FloodRun     run;
    run.starts = { terrain.CellMiddle(3, 3) };
    TArray<PathBuildSegment> segments;

    FloodTerrain nan = terrain;
    nan.At(4, 4) = NAN;
    CTestLogCapture log;
    EXPECT_FALSE(Flood(nan, run, &segments));
    EXPECT_FALSE(PathFlood(1, Coord2u{ 1, 8 }, terrain.heights.data(), terrain.origin, false, run.starts.data(), 1,
                           nullptr, 0, &segments));
    EXPECT_EQ(0u, segments.Count());
    EXPECT_EQ(2, (int)log.Lines().size());

    // A start point that is not finite is left out; the others flood.
    run.starts.insert(run.starts.begin(), Vec2{ NAN, 0.0f });
    run.portals = { Vec2{ INFINITY, 0.0f }, terrain.CellMiddle(5, 5) };
    EXPECT_TRUE(Flood(terrain, run, &segments));
    EXPECT_EQ(4u, segments.Count());
}

//============================================================================
// Tile coverage
//============================================================================
namespace {

// A path with map 0 of the given trapezoids (their links unused).
PathState * CoveragePath (const std::vector<TestPathTrap> & traps) {
    TestGrid grid;
    grid.rows = { std::string(traps.size(), '.') };
    TestGridMap g = TestGridBuild(grid);
    for (size_t i = 0; i < traps.size(); ++i) {
        TestPathTrap & t = g.map.traps[i];
        t.topY = traps[i].topY, t.bottomY = traps[i].bottomY;
        t.topLeftX = traps[i].topLeftX, t.topRightX = traps[i].topRightX;
        t.bottomLeftX = traps[i].bottomLeftX, t.bottomRightX = traps[i].bottomRightX;
    }
    TestPathDesc desc;
    desc.maps.push_back(g.map);
    return TestPathBuild(desc);
}

TestPathTrap Trap (float topY, float bottomY, float topLeft, float topRight, float bottomLeft, float bottomRight) {
    TestPathTrap t;
    t.topY = topY, t.bottomY = bottomY;
    t.topLeftX = topLeft, t.topRightX = topRight, t.bottomLeftX = bottomLeft, t.bottomRightX = bottomRight;
    return t;
}

std::vector<std::string> CoverageRows (const std::vector<TestPathTrap> & traps, Coord2u dims) {
    PathState *     path = CoveragePath(traps);
    std::vector<u8> tiles(dims.x * dims.y, 1);
    PathTileCoverage(*path, Vec2{ 0.0f, 480.0f }, dims, tiles.data());
    PathDestroy(path);
    std::vector<std::string> rows(dims.y);
    for (u32 r = 0; r < dims.y; ++r)
        for (u32 c = 0; c < dims.x; ++c)
            rows[r] += tiles[r * dims.x + c] ? '1' : '0';
    return rows;
}

} // namespace

TEST(PathFlood, TileCoverageClearsTheTilesUnderMapZero) {
    // Tiles of 96 from (0, 480): 6 x 5 tiles.
    const Coord2u dims = { 6, 5 };
    // A rectangle of 2 x 2 tiles.
    EXPECT_EQ((std::vector<std::string>{ "111111", "100111", "100111", "111111", "111111" }),
              CoverageRows({ Trap(384, 192, 96, 288, 96, 288) }, dims));
    // A trapezoid narrowing downwards: its sides move 96 in x per row.
    EXPECT_EQ((std::vector<std::string>{ "000000", "100001", "110011", "111111", "111111" }),
              CoverageRows({ Trap(480, 192, 0, 576, 288, 288) }, dims));
    // Flat and non-finite trapezoids cover nothing.
    EXPECT_EQ((std::vector<std::string>{ "111111", "111111", "111111", "111111", "111111" }),
              CoverageRows({ Trap(288, 288, 0, 576, 0, 576), Trap(288, 96, 0, NAN, 0, 576) }, dims));
}

TEST(PathFlood, TileCoverageClipsTrapezoidsReachingPastTheMap) {
    const Coord2u dims = { 6, 5 };
    // Reaching past every side of the tile map, and one far outside.
    EXPECT_EQ((std::vector<std::string>{ "000000", "000000", "000000", "000000", "000000" }),
              CoverageRows({ Trap(1e6f, -1e6f, -1e6f, 1e6f, -1e6f, 1e6f) }, dims));
    EXPECT_EQ((std::vector<std::string>{ "111111", "111111", "111111", "111000", "111000" }),
              CoverageRows({ Trap(192, -500, 288, 900, 288, 900), Trap(3e30f, 2e30f, 0, 96, 0, 96) }, dims));
}

TEST(PathFlood, TileCoverageNeedsPathMaps) {
    const u32    guid[4] = { 1, 2, 3, 4 };
    Vec2         start   = { 0.0f, 0.0f };
    PathState *  path    = PathCreateFromStartPoints(guid, 1, &start);
    u8           tile    = 1;
    EXPECT_ASSERTION(PathTileCoverage(*path, Vec2{ 0.0f, 0.0f }, Coord2u{ 1, 1 }, &tile),
                     "path.staticData->map.Count()");
    PathDestroy(path);
}

//============================================================================
// Rough ground
//============================================================================
TEST(PathFlood, RoughGroundTracesClosedOutlines) {
    // Random heights with ponds, cliffs and pinches, random start points and
    // portal lines: every trace closes and every outline is a closed polygon
    // that holds its start points' cells' neighbourhood consistently.
    std::mt19937 random(49);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        u32          w = 3 + random() % 20, h = 3 + random() % 20;
        FloodTerrain terrain(w, h);
        int          roughness = random() % 4;
        for (float & z : terrain.heights) {
            switch (roughness) {
                case 0: z = (random() % 3) ? 0.0f : 60.0f; break;                    // ponds
                case 1: z = (float)((int)(random() % 200) - 100); break;             // rough
                case 2: z = (random() % 2) ? -(float)(random() % 120) : 45.0f; break; // cliffs and water
                default: z = (random() % 5) ? 0.0f : -300.0f; break;                 // spikes
            }
        }
        FloodRun run;
        run.level       = random() % 4;
        run.levelGround = random() % 5 == 0;
        for (u32 i = 1 + random() % 4; i-- > 0;) {
            run.starts.push_back({ terrain.Left() - 96.0f + (float)(random() % ((w + 2) * 96)),
                                   terrain.Top() + 96.0f - (float)(random() % ((h + 2) * 96)) });
        }
        for (u32 i = random() % 3; i-- > 0;) {
            for (int end = 0; end < 2; ++end) {
                run.portals.push_back({ terrain.Left() + (float)(random() % (w * 96)),
                                        terrain.Top() - (float)(random() % (h * 96)) });
            }
        }
        TArray<PathBuildSegment> segments;
        ASSERT_TRUE(Flood(terrain, run, &segments));
        ExpectClosedOutline(segments);
        Bounds b = OutlineBounds(segments);
        if (segments.Count()) {
            EXPECT_LE(terrain.Left(), b.minX);
            EXPECT_GE(terrain.Right(), b.maxX);
            EXPECT_LE(terrain.Bottom(), b.minY);
            EXPECT_GE(terrain.Top(), b.maxY);
        }
        if (HasFailure())
            break;
    }
}
