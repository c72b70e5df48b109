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

// Every cell's centre descends the built tree to its own trapezoid, a wall's
// to nothing, on plain and staggered grids.
const PathTrapezoid * Descend (const PathNodeBase * n, float x, float y) {
    while (n) {
        if (n->type == SINK_NODE)
            return ((const PathSinkNode *)n)->trapezoid;
        if (n->type == Y_NODE) {
            const PathYNode * yn = (const PathYNode *)n;
            n = y > yn->y ? yn->above : yn->below;
        } else {
            const PathXNode * xn = (const PathXNode *)n;
            const float c = (y - xn->startY) * xn->dirX - (x - xn->startX) * xn->dirY;
            n = c > 0 ? xn->right : xn->left;
        }
    }
    return nullptr;
}

TEST(PathGridFixture, TreeLocatesEveryCell) {
    for (bool stagger : { false, true }) {
        TestGrid g;
        g.left    = -250.0f;
        g.bottom  = 40.0f;
        g.stagger = stagger;
        g.rows    = stagger ? std::vector<std::string>{ ".#..", ".#.", "#...", "..#" }
                            : std::vector<std::string>{ ".#.", "...", "#.#", "..#", "..." };
        TestGridMap  m = TestGridBuild(g);
        TestPathDesc d;
        d.maps = { m.map };
        PathState * path = TestPathBuild(d);
        const PathMap & pm = path->staticData->map[0];
        for (size_t r = 0; r < g.rows.size(); ++r) {
            for (size_t c = 0; c < g.rows[r].size(); ++c) {
                const float x = (m.sides[r][c] + m.sides[r][c + 1]) * 0.5f;
                const float y = g.bottom + g.cell * ((float)(g.rows.size() - r) - 0.5f);
                const PathTrapezoid * t = Descend(pm.root, x, y);
                const int expected = m.trapOf[r][c];
                EXPECT_EQ(t ? (int)(t - pm.trapezoids) : -1, expected) << stagger << " " << r << " " << c;
            }
        }
        PathDestroy(path);
    }
}

} // namespace
