// PathGridFixture: grid-shaped path maps for the path tests: cells as trapezoids, built in memory or written as a chunk.
#pragma once

#include "PathChunkWriter.h"

#include "Engine/Map/Path/PathInt.h"

#include <string>
#include <vector>

//============================================================================
// A grid of square cells as one path map.
//
// rows: top row first, one character per cell, '.' walkable, '#' a wall
// (left out). Every walkable cell is one trapezoid; trapezoids are numbered
// row by row from the top, left to right. Neighbours across a level edge are
// the walkable cells of the next row that overlap the cell. The vertical
// sides between cells are walls: in a trapezoidal map only level edges and
// portals join trapezoids.
//
// stagger: every second row from the bottom (rows 1, 3, ... counted from the
// bottom) is shifted by half a cell and has one cell more, the outer two of
// half width, so that each cell has two neighbours above and below and the
// map is connected. Such rows need one more character.
//
// The location tree: Y nodes between rows (vertex at the grid's left x and
// the rows' shared y), then X nodes on the cell sides within a row (from the
// side's top to its bottom), then sinks; walls are null children. Nodes are
// made parent first, so the root is the first of its kind.
//============================================================================
struct TestGrid {
    float                    left     = 0.0f;
    float                    bottom   = 0.0f;
    float                    cell     = 100.0f;
    std::vector<std::string> rows;
    bool                     stagger  = false;
};

struct TestGridMap {
    TestPathMapDesc               map;
    std::vector<std::vector<int>> trapOf;   // [row from top][column] -> trapezoid index, -1 for a wall
    std::vector<std::vector<float>> sides;  // [row from top] -> the x of the cell boundaries
};

namespace TestGridDetail {

inline uint32_t Vertex (TestPathMapDesc & m, float x, float y) {
    m.vertices.push_back({ x, y });
    return (uint32_t)m.vertices.size() - 1;
}

struct Builder {
    const TestGrid & grid;
    TestGridMap &    out;
    float RowTop (size_t r) const { return grid.bottom + grid.cell * (float)(grid.rows.size() - r); }
    float RowBottom (size_t r) const { return grid.bottom + grid.cell * (float)(grid.rows.size() - r - 1); }

    uint32_t Columns (size_t r, size_t c0, size_t c1) {
        if (c1 - c0 == 1) {
            int t = out.trapOf[r][c0];
            if (t < 0)
                return TEST_PATH_NO_NODE;
            out.map.sinks.push_back((uint32_t)t);
            return TEST_PATH_SINK(out.map.sinks.size() - 1);
        }
        size_t index = out.map.xNodes.size();
        out.map.xNodes.push_back({});
        size_t mid   = (c0 + c1) / 2;
        float  x     = out.sides[r][mid];
        uint32_t s   = Vertex(out.map, x, RowTop(r));
        uint32_t e   = Vertex(out.map, x, RowBottom(r));
        uint32_t l   = Columns(r, c0, mid);
        uint32_t rt  = Columns(r, mid, c1);
        out.map.xNodes[index] = { s, e, l, rt };
        return (uint32_t)index;
    }

    uint32_t Rows (size_t r0, size_t r1) {
        if (r1 - r0 == 1)
            return Columns(r0, 0, grid.rows[r0].size());
        size_t index = out.map.yNodes.size();
        out.map.yNodes.push_back({});
        size_t   mid = (r0 + r1) / 2;
        uint32_t v   = Vertex(out.map, grid.left, RowTop(mid));
        uint32_t a   = Rows(r0, mid);
        uint32_t b   = Rows(mid, r1);
        out.map.yNodes[index] = { v, a, b };
        return TEST_PATH_Y(index);
    }
};

} // namespace TestGridDetail

inline TestGridMap TestGridBuild (const TestGrid & grid) {
    TestGridMap out;
    const size_t rows = grid.rows.size();
    // The bottom row is never shifted: it gives the column count.
    const size_t cols = rows ? grid.rows[rows - 1].size() : 0;
    out.trapOf.resize(rows);
    out.sides.resize(rows);
    for (size_t r = 0; r < rows; ++r) {
        const bool shifted = grid.stagger && ((rows - 1 - r) % 2 == 1);
        std::vector<float> & xs = out.sides[r];
        xs.push_back(grid.left);
        if (shifted) {
            for (size_t j = 0; j < cols; ++j)
                xs.push_back(grid.left + grid.cell * ((float)j + 0.5f));
        } else {
            for (size_t j = 1; j < cols; ++j)
                xs.push_back(grid.left + grid.cell * (float)j);
        }
        xs.push_back(grid.left + grid.cell * (float)cols);
        out.trapOf[r].assign(grid.rows[r].size(), -1);
        for (size_t c = 0; c < grid.rows[r].size() && c + 1 < xs.size(); ++c) {
            if (grid.rows[r][c] == '#')
                continue;
            TestPathTrap t;
            t.topY         = grid.bottom + grid.cell * (float)(rows - r);
            t.bottomY      = grid.bottom + grid.cell * (float)(rows - r - 1);
            t.topLeftX     = t.bottomLeftX  = xs[c];
            t.topRightX    = t.bottomRightX = xs[c + 1];
            out.trapOf[r][c] = (int)out.map.traps.size();
            out.map.traps.push_back(t);
        }
    }
    // Level-edge neighbours, left to right.
    for (size_t r = 0; r + 1 < rows; ++r) {
        for (size_t a = 0; a < out.trapOf[r].size(); ++a) {
            int ta = out.trapOf[r][a];
            if (ta < 0)
                continue;
            for (size_t b = 0; b < out.trapOf[r + 1].size(); ++b) {
                int tb = out.trapOf[r + 1][b];
                if (tb < 0)
                    continue;
                float lo = out.sides[r][a] > out.sides[r + 1][b] ? out.sides[r][a] : out.sides[r + 1][b];
                float hi = out.sides[r][a + 1] < out.sides[r + 1][b + 1] ? out.sides[r][a + 1] : out.sides[r + 1][b + 1];
                if (!(lo < hi))
                    continue;
                TestPathTrap & upper = out.map.traps[ta];
                TestPathTrap & lower = out.map.traps[tb];
                (upper.below[0] < 0 ? upper.below[0] : upper.below[1]) = tb;
                (lower.above[0] < 0 ? lower.above[0] : lower.above[1]) = ta;
            }
        }
    }
    if (rows) {
        TestGridDetail::Builder b{ grid, out };
        uint32_t root = b.Rows(0, rows);
        out.map.rootType = root == TEST_PATH_NO_NODE ? 2 : root >= 0x80000000u ? 2 : root >= 0x40000000u ? 1 : 0;
    }
    return out;
}

// Joins a side of trapezoid ta in map a to a side of trapezoid tb in map b
// by a portal pair of the given id.
inline void TestAddPortal (TestPathMapDesc & a, int mapA, int ta, bool rightSideA, TestPathMapDesc & b, int mapB,
                           int tb, bool rightSideB, int16_t id, uint8_t flagsA = 0, uint8_t flagsB = 0) {
    auto half = [] (TestPathMapDesc & m, int t, bool right, int target, int16_t pid, uint8_t flags) {
        uint16_t index = (uint16_t)m.portals.size();
        m.portals.push_back({ 1, (uint16_t)m.portalList.size(), (int16_t)target, pid, flags });
        m.portalList.push_back((uint32_t)t);
        (right ? m.traps[t].portalRight : m.traps[t].portalLeft) = index;
    };
    half(a, ta, rightSideA, mapB, id, flagsA);
    half(b, tb, rightSideB, mapA, id, flagsB);
}

//============================================================================
// Building the run-time records straight from a description, without the
// import, with its rules: ids continue across maps, node ids from 1, portal
// halves paired by (map, id), prop layers counted per prop. The description
// must be consistent (nothing here is checked).
//============================================================================
inline PathState * TestPathBuild (const TestPathDesc & d, const uint32_t (&guid)[4] = { 1, 2, 3, 4 }) {
    PathState *      path = PathStateCreate(guid);
    PathStaticData & data = *path->staticData;
    data.map.SetCountExact((unsigned)d.maps.size());
    u32 trapCounter = 0, nodeCounter = 0;
    for (size_t i = 0; i < d.maps.size(); ++i) {
        const TestPathMapDesc & m  = d.maps[i];
        PathMap &               pm = data.map[(unsigned)i];
        PathMapCounts counts = { (u32)m.starts.size(), (u32)m.vertices.size(), (u32)m.traps.size(),
                                 (u32)m.xNodes.size(), (u32)m.yNodes.size(), (u32)m.sinks.size(),
                                 (u32)m.portals.size(), (u32)m.portalList.size() };
        PathMapAllocate(&pm, counts);
        for (size_t k = 0; k < m.starts.size(); ++k)
            pm.startPoints[k] = { m.starts[k].x, m.starts[k].y };
        for (size_t k = 0; k < m.traps.size(); ++k) {
            const TestPathTrap & t  = m.traps[k];
            PathTrapezoid &      pt = pm.trapezoids[k];
            pt.id = trapCounter++;
            for (int s = 0; s < 2; ++s) {
                pt.above[s] = t.above[s] < 0 ? nullptr : &pm.trapezoids[t.above[s]];
                pt.below[s] = t.below[s] < 0 ? nullptr : &pm.trapezoids[t.below[s]];
            }
            pt.portalLeft   = t.portalLeft;
            pt.portalRight  = t.portalRight;
            pt.topY         = t.topY;
            pt.bottomY      = t.bottomY;
            pt.topLeftX     = t.topLeftX;
            pt.topRightX    = t.topRightX;
            pt.bottomLeftX  = t.bottomLeftX;
            pt.bottomRightX = t.bottomRightX;
        }
        PathNodeBase * unused;
        for (size_t k = 0; k < m.xNodes.size(); ++k) {
            const TestPathXNode & n  = m.xNodes[k];
            PathXNode &           px = pm.xNodes[k];
            px.type   = X_NODE;
            px.id     = ++nodeCounter;
            px.startX = m.vertices[n.start].x;
            px.startY = m.vertices[n.start].y;
            px.dirX   = m.vertices[n.end].x - m.vertices[n.start].x;
            px.dirY   = m.vertices[n.end].y - m.vertices[n.start].y;
            PathNodeFromIndex(pm, n.left, &px.left);
            PathNodeFromIndex(pm, n.right, &px.right);
        }
        for (size_t k = 0; k < m.yNodes.size(); ++k) {
            const TestPathYNode & n  = m.yNodes[k];
            PathYNode &           py = pm.yNodes[k];
            py.type = Y_NODE;
            py.id   = ++nodeCounter;
            py.x    = m.vertices[n.vertex].x;
            py.y    = m.vertices[n.vertex].y;
            PathNodeFromIndex(pm, n.above, &py.above);
            PathNodeFromIndex(pm, n.below, &py.below);
        }
        for (size_t k = 0; k < m.sinks.size(); ++k) {
            pm.sinks[k].type      = SINK_NODE;
            pm.sinks[k].id        = ++nodeCounter;
            pm.sinks[k].trapezoid = &pm.trapezoids[m.sinks[k]];
        }
        (void)unused;
        pm.root = m.rootType == 0   ? (pm.xNodeCount ? (PathNodeBase *)&pm.xNodes[0] : nullptr)
                  : m.rootType == 1 ? (pm.yNodeCount ? (PathNodeBase *)&pm.yNodes[0] : nullptr)
                                    : (pm.sinkNodeCount ? (PathNodeBase *)&pm.sinks[0] : nullptr);
        for (size_t k = 0; k < m.portalList.size(); ++k)
            pm.portalList[k] = &pm.trapezoids[m.portalList[k]];
        for (size_t k = 0; k < m.portals.size(); ++k) {
            const TestPathPortal & p  = m.portals[k];
            PathPortal &           pp = pm.portals[k];
            pp.map            = (i16)i;
            pp.otherMap       = p.targetMap;
            pp.flags          = p.flags;
            pp.pair           = nullptr;
            pp.trapezoidCount = p.trapCount;
            pp.trapezoids     = pm.portalList + p.first;
        }
        pm.vertices.SetCountExact(0);
    }
    // Pair the halves: (map, id) against (target, id).
    for (size_t i = 0; i < d.maps.size(); ++i) {
        for (size_t k = 0; k < d.maps[i].portals.size(); ++k) {
            const TestPathPortal & p = d.maps[i].portals[k];
            if (p.targetMap < 0 || (size_t)p.targetMap >= d.maps.size())
                continue;
            const TestPathMapDesc & other = d.maps[(size_t)p.targetMap];
            for (size_t q = 0; q < other.portals.size(); ++q) {
                if (other.portals[q].portalId == p.portalId && other.portals[q].targetMap == (int16_t)i) {
                    data.map[(unsigned)i].portals[k].pair = &data.map[(unsigned)p.targetMap].portals[q];
                    break;
                }
            }
        }
    }
    // Prop layers.
    std::vector<uint16_t> props = d.props.empty() ? std::vector<uint16_t>{ 0 } : d.props;
    if (props.size() > 1) {
        data.propEntries    = new PathPropEntry[props.size() - 1];
        data.propEntryCount = (u32)props.size() - 1;
    }
    i32 layer = 0;
    for (size_t e = 1; e < props.size() && e < d.maps.size(); ++e) {
        layer = (e == 1 || props[e] != props[e - 1]) ? 0 : layer + 1;
        PathMap & pm  = data.map[(unsigned)e];
        pm.propIndex  = props[e];
        pm.propLayer  = layer;
        PathPropEntry & entry = data.propEntries[e - 1];
        entry.key      = PATH_PROP_KEY(pm.propIndex, pm.propLayer);
        entry.mapIndex = (u32)e;
        data.propTable.HashAdd(&entry, HashDword(entry.key));
    }
    if (!d.obstacles.empty())
        PathObstaclesRead((unsigned)d.obstacles.size(), d.obstacles.data(), &data.obstacles);
    data.totalTrapezoidCount = trapCounter;
    data.mismatch            = d.mismatch;
    PathStateInit(path);
    return path;
}

//============================================================================
// Ready-made fixtures
//============================================================================
// A ground map (map 0) and a bridge map (map 1, prop 5 layer 0) joined by a
// portal pair (id 1): the ground's trapezoid groundTrap's right side meets
// the bridge's trapezoid bridgeTrap's left side.
struct TestGroundAndBridge {
    TestPathDesc desc;
    TestGridMap  ground;
    TestGridMap  bridge;
};

inline TestGroundAndBridge TestMakeGroundAndBridge () {
    TestGroundAndBridge f;
    TestGrid g;
    g.rows = { "...", ".#.", "..." };
    f.ground = TestGridBuild(g);
    TestGrid b;
    b.left = 300.0f;
    b.bottom = 100.0f;
    b.rows = { "..." };
    f.bridge = TestGridBuild(b);
    // Ground cell (1, 2) right side at x 300 meets bridge cell (0, 0) left side.
    TestAddPortal(f.ground.map, 0, f.ground.trapOf[1][2], true, f.bridge.map, 1, f.bridge.trapOf[0][0], false, 1);
    f.ground.map.starts = { { 50.0f, 50.0f } };
    f.desc.starts       = { { 50.0f, 50.0f } };
    f.desc.maps         = { f.ground.map, f.bridge.map };
    f.desc.props        = { 0, 5 };
    return f;
}
