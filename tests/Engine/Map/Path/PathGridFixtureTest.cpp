// PathGridFixtureTest: the tests' grid maps give the trapezoids, neighbours and location tree their description says.
#include "PathGridFixture.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(PathGridFixture, GridCellsNeighboursAndTree) {
    TestGrid g;
    g.rows = { "..", "#." };
    TestGridMap m = TestGridBuild(g);
    ASSERT_EQ(m.map.traps.size(), 3u);
    EXPECT_EQ(m.trapOf[1][0], -1);
    // Top-left cell: nothing below (a wall); top-right above bottom-right.
    EXPECT_EQ(m.map.traps[0].below[0], -1);
    EXPECT_EQ(m.map.traps[1].below[0], 2);
    EXPECT_EQ(m.map.traps[2].above[0], 1);
    EXPECT_EQ(m.map.rootType, 1);
    EXPECT_EQ(m.map.traps[2].topY, 100.0f);
    EXPECT_EQ(m.map.traps[2].bottomLeftX, 100.0f);
}

TEST(PathGridFixture, StaggeredRowsHaveTwoNeighbours) {
    TestGrid g;
    g.stagger = true;
    g.rows    = { "...", ".." };
    TestGridMap m = TestGridBuild(g);
    ASSERT_EQ(m.map.traps.size(), 5u);
    // Bottom row cell 0 spans 0..100; the shifted row's cells 0 (0..50) and 1 (50..150) lie above it.
    const TestPathTrap & t = m.map.traps[m.trapOf[1][0]];
    EXPECT_EQ(t.above[0], m.trapOf[0][0]);
    EXPECT_EQ(t.above[1], m.trapOf[0][1]);
}

TEST(PathGridFixture, BuiltStateHasMapsPortalsAndProps) {
    TestGroundAndBridge f = TestMakeGroundAndBridge();
    PathState *         path = TestPathBuild(f.desc);
    const PathStaticData & data = *path->staticData;
    ASSERT_EQ(data.map.Count(), 2u);
    EXPECT_EQ(data.totalTrapezoidCount, 8u + 3u);
    EXPECT_EQ(data.map[1].trapezoids[0].id, 8u);
    EXPECT_EQ(data.map[0].propIndex, -1);
    EXPECT_EQ(data.map[1].propIndex, 5);
    EXPECT_EQ(data.map[1].propLayer, 0);
    ASSERT_EQ(data.map[0].portalCount, 1u);
    EXPECT_EQ(data.map[0].portals[0].pair, &data.map[1].portals[0]);
    EXPECT_EQ(data.map[1].portals[0].pair, &data.map[0].portals[0]);
    EXPECT_EQ(path->nodeTable.Count(), 11u);
    PathDestroy(path);
}

} // namespace
