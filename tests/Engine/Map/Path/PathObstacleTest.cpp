// PathObstacleTest: the obstacle grid: registration in cells, the section, the point test and the ray cast.
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Zones/Zones.h"
#include "PathObstacleWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

namespace {

const float kMap[4]   = { -3072.0f, -3072.0f, 3072.0f, 3072.0f };   // 6 x 6 cells
const float kInf      = (float)HUGE_VAL;

ZnPlacement Placement (float x, float y, float radius) {
    ZnPlacement p;
    memset(&p, 0, sizeof(p));
    p.position = { x, y, 0.0f };
    p.up       = { 0.0f, 0.0f, -1.0f };
    p.radius   = radius;
    p.scale    = 1.0f;
    return p;
}

struct Grid {
    PathObstacleGrid grid;
    ~Grid () { PathObstaclesClear(&grid); }
    bool Build (const std::vector<ZnPlacement> & placements, const float * rect = kMap) {
        return PathObstaclesBuild(rect, placements.data(), (unsigned)placements.size(), &grid);
    }
};

// A deterministic stream of small integers for the brute-force comparison.
struct Lcg {
    u32 state;
    int Next (int lo, int hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (int)((state >> 8) % (u32)(hi - lo + 1));
    }
};

} // namespace

//============================================================================
// Build
//============================================================================
// Each circle's square grown by 100 and clipped to the map lands in every cell
// it overlaps (open intervals), newest first; checked against a direct scan of
// cells x placements with coordinates that make every division exact.
TEST(PathObstacle, CellsMatchBruteForce) {
    Lcg rng = { 12345 };
    std::vector<ZnPlacement> placements;
    for (int i = 0; i < 400; ++i) {
        float r = (float)(i % 7 == 0 ? 0 : rng.Next(1, 300));
        placements.push_back(Placement((float)rng.Next(-3600, 3600), (float)rng.Next(-3600, 3600), r));
    }
    // Edge makers: squares ending exactly on cell lines and on the map border.
    placements.push_back(Placement(-1024.0f, 0.0f, 924.0f));       // square -2048..0
    placements.push_back(Placement(3072.0f + 150.0f, 0.0f, 50.0f)); // touches the border only
    placements.push_back(Placement(5000.0f, 5000.0f, 10.0f));       // wholly off the map

    Grid g;
    ASSERT_TRUE(g.Build(placements));
    ASSERT_EQ(6u, g.grid.width);
    ASSERT_EQ(6u, g.grid.height);

    unsigned next = 0;
    for (u32 row = 0; row < 6; ++row) {
        for (u32 col = 0; col < 6; ++col) {
            const float cl = kMap[0] + 1024.0f * col, cr = cl + 1024.0f;
            const float ct = kMap[3] - 1024.0f * row, cb = ct - 1024.0f;
            std::vector<PathObstacle> want;
            for (size_t i = placements.size(); i-- > 0;) {
                const ZnPlacement & p = placements[i];
                if (p.radius == 0.0f)
                    continue;
                float l = fmaxf(p.position.x - p.radius - 100.0f, kMap[0]);
                float r = fminf(p.position.x + p.radius + 100.0f, kMap[2]);
                float b = fmaxf(p.position.y - p.radius - 100.0f, kMap[1]);
                float t = fminf(p.position.y + p.radius + 100.0f, kMap[3]);
                if (l < r && b < t && l < cr && r > cl && b < ct && t > cb)
                    want.push_back({ p.position.x, p.position.y, p.radius });
            }
            const PathObstacleCell & cell = g.grid.cells[row * 6 + col];
            ASSERT_EQ(want.size(), cell.count) << col << "," << row;
            EXPECT_EQ(next, cell.first) << "cells are consecutive in row-major order";
            for (size_t k = 0; k < want.size(); ++k) {
                const PathObstacle & o = g.grid.obstacles[cell.first + (u32)k];
                EXPECT_EQ(want[k].x, o.x);
                EXPECT_EQ(want[k].y, o.y);
                EXPECT_EQ(want[k].radius, o.radius);
            }
            next += cell.count;
        }
    }
    EXPECT_EQ(next, g.grid.obstacles.Count());
}

TEST(PathObstacle, GridCoversPartCells) {
    const float rect[4] = { 0.0f, 0.0f, 2049.0f, 1000.0f };
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(2048.5f, 500.0f, 10.0f) }, rect));
    EXPECT_EQ(3u, g.grid.width);
    EXPECT_EQ(1u, g.grid.height);
    EXPECT_EQ(1u, g.grid.cells[1].count);       // its square reaches back into column 1
    EXPECT_EQ(1u, g.grid.cells[2].count);
}

TEST(PathObstacle, RadiusZeroIsNoObstacle) {
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(100.0f, 100.0f, 0.0f) }));
    EXPECT_EQ(0u, g.grid.obstacles.Count());
    const float centre[2] = { 100.0f, 100.0f };
    EXPECT_FALSE(PathObstacleHitsPoint(g.grid, kMap, centre));
    const float from[2] = { 0.0f, 100.0f }, dir[2] = { 1.0f, 0.0f };
    float       c[2], r;
    EXPECT_EQ(kInf, PathObstacleRayCast(g.grid, kMap, from, dir, 10.0f, kMap, c, &r));
}

TEST(PathObstacle, CellLimits) {
    // 255 obstacles in one cell fit its count; one more does not.
    std::vector<ZnPlacement> same(255, Placement(512.0f, 512.0f, 10.0f));
    {
        Grid g;
        EXPECT_TRUE(g.Build(same));
        EXPECT_EQ(255u, g.grid.cells[2 * 6 + 3].count);
    }
    same.push_back(Placement(512.0f, 512.0f, 10.0f));
    CTestLogCapture log;
    Grid g;
    EXPECT_FALSE(g.Build(same));
    EXPECT_EQ(0u, g.grid.cells.Count());
    EXPECT_EQ(0u, g.grid.obstacles.Count());
    auto lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(LOG_ERROR, lines.back().first);
}

TEST(PathObstacle, ListLimit) {
    // One obstacle per cell in the middle of the cell, over a map of 504 x 504
    // cells: 65,535 entries fit the list's 16-bit indices, 65,536 do not.
    const float big[4] = { -258048.0f, -258048.0f, 258048.0f, 258048.0f };
    std::vector<ZnPlacement> placements;
    for (u32 i = 0; i < 65536; ++i) {
        const u32 col = i % 504, row = i / 504;
        placements.push_back(Placement(big[0] + 1024.0f * col + 512.0f, big[3] - 1024.0f * row - 512.0f, 5.0f));
    }
    {
        Grid g;
        EXPECT_TRUE(PathObstaclesBuild(big, placements.data(), 65535, &g.grid));
        EXPECT_EQ(65535u, g.grid.obstacles.Count());
    }
    Grid g;
    EXPECT_FALSE(g.Build(placements, big));
    EXPECT_EQ(0u, g.grid.obstacles.Count());
}

TEST(PathObstacle, BadPlacementsAreLeftOut) {
    // The zones' data comes from the file: a negative or non-finite circle is
    // logged and skipped, the good ones stay.
    CTestLogCapture log;
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(0.0f, 0.0f, -5.0f), Placement(NAN, 0.0f, 5.0f), Placement(0.0f, 0.0f, INFINITY),
                          Placement(200.0f, 200.0f, 20.0f) }));
    EXPECT_EQ(1u, g.grid.obstacles.Count());
    int errors = 0;
    for (auto & line : log.Lines())
        errors += line.first == LOG_ERROR;
    EXPECT_EQ(3, errors);
}

TEST(PathObstacle, BadMapRectangleFailsTheBuild) {
    const float rects[][4] = {
        { 0.0f, 0.0f, 0.0f, 100.0f },
        { 10.0f, 0.0f, 0.0f, 100.0f },
        { 0.0f, NAN, 100.0f, 100.0f },
        { -1e30f, -1e30f, 1e30f, 1e30f },
    };
    for (auto & rect : rects) {
        Grid g;
        EXPECT_FALSE(g.Build({ Placement(1.0f, 1.0f, 1.0f) }, rect));
        EXPECT_EQ(0u, g.grid.cells.Count());
    }
}

//============================================================================
// Section
//============================================================================
TEST(PathObstacle, SectionLayout) {
    const float rect[4] = { 0.0f, 0.0f, 2048.0f, 1024.0f };
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(100.0f, 500.0f, 10.0f), Placement(1500.0f, 500.0f, 20.0f),
                          Placement(1000.0f, 400.0f, 30.0f) }, rect));
    TArray<u8> out;
    out.Add(0xEE);                                 // the section is appended
    PathObstaclesWrite(g.grid, &out);
    // Cell 0: the third then the first; cell 1: the third then the second.
    std::vector<uint8_t> want = TestObstacleSection(2, 1, 4, { { 2, 0 }, { 2, 2 } },
                                                    { { 1000, 400, 30 }, { 100, 500, 10 },
                                                      { 1000, 400, 30 }, { 1500, 500, 20 } });
    want.insert(want.begin(), 0xEE);
    ASSERT_EQ(want.size(), out.Count());
    EXPECT_EQ(0, memcmp(want.data(), out.Data(), want.size()));
}

TEST(PathObstacle, SectionRoundTrips) {
    Lcg rng = { 99 };
    std::vector<ZnPlacement> placements;
    for (int i = 0; i < 300; ++i)
        placements.push_back(Placement(rng.Next(-3000, 3000) + 0.25f, rng.Next(-3000, 3000) - 0.5f,
                                       (float)rng.Next(0, 200) / 3.0f));
    Grid g;
    ASSERT_TRUE(g.Build(placements));
    TArray<u8> bytes;
    PathObstaclesWrite(g.grid, &bytes);
    EXPECT_EQ(6u + 36u * 3u + 12u * g.grid.obstacles.Count(), bytes.Count());

    Grid back;
    ASSERT_TRUE(PathObstaclesRead(bytes.Count(), bytes.Data(), &back.grid));
    EXPECT_EQ(g.grid.width, back.grid.width);
    EXPECT_EQ(g.grid.height, back.grid.height);
    ASSERT_EQ(g.grid.cells.Count(), back.grid.cells.Count());
    for (u32 i = 0; i < g.grid.cells.Count(); ++i) {
        EXPECT_EQ(g.grid.cells[i].count, back.grid.cells[i].count);
        EXPECT_EQ(g.grid.cells[i].first, back.grid.cells[i].first);
    }
    ASSERT_EQ(g.grid.obstacles.Count(), back.grid.obstacles.Count());
    EXPECT_EQ(0, memcmp(g.grid.obstacles.Data(), back.grid.obstacles.Data(), g.grid.obstacles.Bytes()));
    TArray<u8> again;
    PathObstaclesWrite(back.grid, &again);
    ASSERT_EQ(bytes.Count(), again.Count());
    EXPECT_EQ(0, memcmp(bytes.Data(), again.Data(), bytes.Count()));
}

TEST(PathObstacle, ReadRefusesBadSections) {
    const std::vector<TestObstacleCell> cells = { { 1, 0 }, { 2, 1 } };
    const std::vector<TestObstacle>     obs   = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    const std::vector<uint8_t> good = TestObstacleSection(2, 1, 3, cells, obs);
    {
        Grid g;
        EXPECT_TRUE(PathObstaclesRead((unsigned)good.size(), good.data(), &g.grid));
        EXPECT_EQ(3u, g.grid.obstacles.Count());
    }
    // Every cut short of the counts fails.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Grid g;
        EXPECT_FALSE(PathObstaclesRead((unsigned)cut, good.data(), &g.grid)) << cut;
        EXPECT_EQ(0u, g.grid.cells.Count());
        EXPECT_EQ(0u, g.grid.width);
    }
    struct { const char * what; std::vector<uint8_t> bytes; bool ok; } cases[] = {
        { "run past the list",       TestObstacleSection(2, 1, 3, { { 1, 0 }, { 3, 1 } }, obs), false },
        { "run starting past it",    TestObstacleSection(2, 1, 3, { { 0, 4 }, { 0, 0 } }, obs), false },
        { "empty run at the end",    TestObstacleSection(2, 1, 3, { { 0, 3 }, { 3, 0 } }, obs), true },
        { "count 255 past the list", TestObstacleSection(1, 1, 3, { { 255, 0 } }, obs), false },
        { "NaN centre",              TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { NAN, 0, 1 } }), false },
        { "infinite radius",         TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { 0, 0, INFINITY } }), false },
        { "negative radius",         TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { 0, 0, -1 } }), false },
        { "far centre",              TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { 3e6f, 0, 1 } }), false },
        { "huge grid, no cells",     TestObstacleSection(65535, 65535, 0, {}, {}), false },
        { "no cells at all",         TestObstacleSection(0, 0, 0, {}, {}), true },
    };
    for (auto & c : cases) {
        CTestLogCapture log;
        Grid g;
        EXPECT_EQ(c.ok, PathObstaclesRead((unsigned)c.bytes.size(), c.bytes.data(), &g.grid)) << c.what;
        if (!c.ok) {
            EXPECT_EQ(0u, g.grid.obstacles.Count()) << c.what;
            auto lines = log.Lines();
            ASSERT_FALSE(lines.empty()) << c.what;
            EXPECT_EQ(LOG_ERROR, lines.back().first) << c.what;
        }
    }
}

//============================================================================
// Point test
//============================================================================
TEST(PathObstacle, HitsPoint) {
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(100.0f, 200.0f, 50.0f), Placement(-3072.0f, 0.0f, 500.0f),
                          Placement(0.0f, 3072.0f, 500.0f), Placement(1024.0f, 1024.0f, 30.0f) }));
    struct { float x, y; bool inside; } cases[] = {
        { 100.0f, 200.0f, true },
        { 150.0f, 200.0f, false },          // on the rim
        { 100.0f, 150.0f, false },
        { 149.99f, 200.0f, true },
        { 130.0f, 240.0f, false },          // 30-40-50: on the rim
        { 129.9f, 239.9f, true },
        { -3072.0f, 0.0f, false },          // on the map's left border, at a centre
        { -3071.0f, 0.0f, true },
        { 0.0f, 3072.0f, false },           // on the top border
        { 0.0f, 3071.5f, true },
        { -3100.0f, 0.0f, false },          // outside the map
        { 1024.0f, 1024.0f, true },         // on a cell line: the cell right and below
        { 1023.0f, 1025.0f, true },
        { 2000.0f, -2000.0f, false },
    };
    for (auto & c : cases) {
        const float p[2] = { c.x, c.y };
        EXPECT_EQ(c.inside, PathObstacleHitsPoint(g.grid, kMap, p)) << c.x << ", " << c.y;
    }
}

TEST(PathObstacle, HitsPointOnAGridSmallerThanTheMap) {
    // A section read from a file need not cover the map: no cell, no obstacle.
    const std::vector<uint8_t> bytes = TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { -2500, 2500, 5000 } });
    Grid g;
    ASSERT_TRUE(PathObstaclesRead((unsigned)bytes.size(), bytes.data(), &g.grid));
    const float inCell[2] = { -3000.0f, 3000.0f }, beyond[2] = { 1000.0f, 1000.0f };   // both within the radius
    EXPECT_TRUE(PathObstacleHitsPoint(g.grid, kMap, inCell));
    EXPECT_FALSE(PathObstacleHitsPoint(g.grid, kMap, beyond));
}

//============================================================================
// Ray cast
//============================================================================
TEST(PathObstacle, RayCast) {
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(100.0f, 200.0f, 50.0f), Placement(400.0f, 200.0f, 50.0f),
                          Placement(500.0f, -2500.0f, 100.0f) }));
    struct Case {
        const char * what;
        float        sx, sy, dx, dy, extra;
        float        t;
        float        cx, cy, r;
    } cases[] = {
        { "ahead, scaled direction",   0, 200, 10, 0, 0,     5.0f,   100, 200, 50 },
        { "the nearer of two",         250, 200, 1, 0, 0,    100.0f, 400, 200, 50 },
        { "the nearer of two, back",   250, 200, -1, 0, 0,   100.0f, 100, 200, 50 },
        { "grown by the extra radius", 0, 200, 1, 0, 20,     30.0f,  100, 200, 50 },
        { "inside the grown circle",   160, 200, -1, 0, 20,  0.0f,   100, 200, 50 },
        { "inside, moving away",       160, 200, 0.6f, 0.8f, 20, kInf, kInf, kInf, 0 },
        { "away, centre behind",       -40, 200, -1, 0, 0,   kInf,   kInf, kInf, 0 },
        { "beside, moving across",     180, 200, 0, 1, 0,    kInf,   kInf, kInf, 0 },
        { "passing by",                0, 260, 1, 0, 5,      kInf,   kInf, kInf, 0 },
        { "zero direction",            100, 200, 0, 0, 0,    kInf,   kInf, kInf, 0 },
    };
    for (const Case & c : cases) {
        const float start[2] = { c.sx, c.sy }, dir[2] = { c.dx, c.dy };
        float       centre[2] = { -1, -1 }, radius = -1;
        const float t = PathObstacleRayCast(g.grid, kMap, start, dir, c.extra, kMap, centre, &radius);
        EXPECT_EQ(c.t, t) << c.what;
        EXPECT_EQ(c.cx, centre[0]) << c.what;
        EXPECT_EQ(c.cy, centre[1]) << c.what;
        EXPECT_EQ(c.r, radius) << c.what;
    }
}

TEST(PathObstacle, RayCastWalksCellsAndKeepsToItsLimits) {
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(2000.0f, -2000.0f, 100.0f) }));
    const float start[2] = { -2500.0f, 2500.0f }, dir[2] = { 1.0f, -1.0f };
    float       centre[2], radius;
    // Diagonally through the cells to the obstacle near the bottom-right corner.
    const double fx = -4500.0, fy = 4500.0, F = fx * 1 + fy * -1, c = fx * fx + fy * fy - 100.0 * 100.0;
    const double want = (-F - sqrt(F * F - 2 * c)) / 2;
    float t = PathObstacleRayCast(g.grid, kMap, start, dir, 0.0f, kMap, centre, &radius);
    EXPECT_NEAR(want, t, 1e-2);
    EXPECT_EQ(2000.0f, centre[0]);
    EXPECT_EQ(-2000.0f, centre[1]);
    EXPECT_EQ(100.0f, radius);

    // Limits that stop short of the obstacle's cells see nothing.
    const float limits[4] = { -3072.0f, 0.0f, 0.0f, 3072.0f };
    t = PathObstacleRayCast(g.grid, kMap, start, dir, 0.0f, limits, centre, &radius);
    EXPECT_EQ(kInf, t);
    EXPECT_EQ(kInf, centre[0]);
    EXPECT_EQ(0.0f, radius);

    // A start outside the limits finds no first cell.
    const float away[4] = { 1024.0f, -3072.0f, 3072.0f, -1024.0f };
    EXPECT_EQ(kInf, PathObstacleRayCast(g.grid, kMap, start, dir, 0.0f, away, centre, &radius));
}

TEST(PathObstacle, RayCastTakesTheFirstCellWithAHit) {
    // The first cell along the walk that holds a hit decides, even when a
    // circle listed only in a later cell would be met sooner by a mover wider
    // than the 100-unit margin: circle A lies in cells (3, 2) and (4, 2) (its
    // square reaches back over x = 1024), circle B only in (4, 2); B's contact
    // would come at t = 1040.
    Grid g;
    ASSERT_TRUE(g.Build({ Placement(1100.0f, 650.0f, 10.0f), Placement(1200.0f, 500.0f, 10.0f) }));
    ASSERT_EQ(1u, g.grid.cells[2 * 6 + 3].count);
    const float start[2] = { 0.0f, 500.0f }, dir[2] = { 1.0f, 0.0f };
    float       centre[2], radius;
    const float t = PathObstacleRayCast(g.grid, kMap, start, dir, 150.0f, kMap, centre, &radius);
    EXPECT_EQ(1100.0f, centre[0]);
    EXPECT_EQ(650.0f, centre[1]);
    EXPECT_NEAR(1100.0 - sqrt(3100.0), t, 1e-2);
}
