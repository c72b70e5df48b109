// PathSearchMaps: path maps of rectangular runs built in memory, with their location structure, for the location, search and pull tests.
#pragma once

#include "Engine/Map/Path/PathInt.h"

// A fixture that cannot be built fails the test; a benchmark gives its own check.
#ifndef PATH_TEST_CHECK
#include <gtest/gtest.h>
#define PATH_TEST_CHECK(cond, what) EXPECT_TRUE(cond) << what
#endif

#include <algorithm>
#include <string.h>
#include <vector>

// A path map of horizontal bands, each split into runs (rectangles); what
// lies between runs is wall. Runs of neighbouring bands that overlap in x are
// neighbours across their level edges; a run may have at most two neighbours
// on each side, as a trapezoidal decomposition gives.
struct PathTestRun {
    float left, right;
};

struct PathTestBand {
    float                    bottom, top;
    std::vector<PathTestRun> runs;
};

// One portal joining the right side of a run of one map to the left side of
// a run of another; the runs are numbered in band order, then left to right.
struct PathTestPortal {
    u32  mapA, runA;        // its right side
    u32  mapB, runB;        // its left side
    u8   flagsA = 0, flagsB = 0;
    bool pairB  = true;     // false: B's half names a partner that does not exist
};

class CPathTestMaps {
public:
    CPathTestMaps () {
        const u32 guid[4] = { 1, 2, 3, 4 };
        m_path = PathStateCreate(guid);
    }
    ~CPathTestMaps () {
        if (m_path)
            PathDestroy(m_path);
    }
    CPathTestMaps (const CPathTestMaps &)             = delete;
    CPathTestMaps & operator= (const CPathTestMaps &) = delete;

    void AddMap (std::vector<PathTestBand> bands) { m_maps.push_back(std::move(bands)); }
    void AddPortal (const PathTestPortal & portal) { m_portals.push_back(portal); }

    // Builds every map added; ids of trapezoids and nodes continue across maps.
    PathState * Build () {
        PathStaticData * data = m_path->staticData;
        data->map.SetCount((unsigned)m_maps.size());
        u32 trapezoidId = 0, nodeId = 0;
        for (u32 m = 0; m < m_maps.size(); ++m) {
            const std::vector<PathTestBand> & bands = m_maps[m];
            u32 runs = 0;
            for (const PathTestBand & band : bands)
                runs += (u32)band.runs.size();
            u32 portals = 0;
            for (const PathTestPortal & p : m_portals)
                portals += (p.mapA == m) + (p.mapB == m);

            PathMapCounts counts = {};
            counts.trapezoidCount  = runs;
            counts.sinkNodeCount   = runs;
            counts.xNodeCount      = 2 * runs;                  // a run's left and right lines
            counts.yNodeCount      = 3 * (u32)bands.size();     // a band's two lines and a split
            counts.portalCount     = portals;
            counts.portalListCount = portals;
            PathMap & pathMap = data->map[m];
            PATH_TEST_CHECK(PathMapAllocate(&pathMap, counts), "the map's block");
            pathMap.xNodeCount = 0;
            pathMap.yNodeCount = 0;

            // Trapezoids and their sinks.
            std::vector<std::vector<u32>> bandRuns(bands.size());
            u32 index = 0;
            for (u32 b = 0; b < bands.size(); ++b) {
                for (const PathTestRun & run : bands[b].runs) {
                    PathTrapezoid & t = pathMap.trapezoids[index];
                    t.id          = trapezoidId++;
                    t.portalLeft  = PATH_NO_PORTAL;
                    t.portalRight = PATH_NO_PORTAL;
                    t.topY        = bands[b].top;
                    t.bottomY     = bands[b].bottom;
                    t.topLeftX    = t.bottomLeftX = run.left;
                    t.topRightX   = t.bottomRightX = run.right;
                    PathSinkNode & sink = pathMap.sinks[index];
                    sink.type      = SINK_NODE;
                    sink.id        = 0;
                    sink.trapezoid = &t;
                    bandRuns[b].push_back(index++);
                }
            }
            // Neighbours across level edges, left to right.
            for (u32 b = 0; b + 1 < bands.size(); ++b) {
                if (bands[b].top != bands[b + 1].bottom)
                    continue;
                for (u32 lo : bandRuns[b]) {
                    for (u32 hi : bandRuns[b + 1]) {
                        PathTrapezoid & low = pathMap.trapezoids[lo], & high = pathMap.trapezoids[hi];
                        if (std::min(low.topRightX, high.bottomRightX) <= std::max(low.topLeftX, high.bottomLeftX))
                            continue;
                        Link(low.above, &high);
                        Link(high.below, &low);
                    }
                }
            }
            // Location: Y nodes split the bands, X nodes the runs of a band.
            pathMap.root = BuildBands(&pathMap, bands, bandRuns, 0, (u32)bands.size(), &nodeId);
            for (u32 s = 0; s < pathMap.sinkNodeCount; ++s)
                pathMap.sinks[s].id = ++nodeId;
        }
        // Portals: the half on A, then the half on B.
        std::vector<u32> next(m_maps.size(), 0);
        for (u32 i = 0; i < m_portals.size(); ++i) {
            const PathTestPortal & p = m_portals[i];
            PathMap & a = data->map[p.mapA], & b = data->map[p.mapB];
            const u32 ia = next[p.mapA]++, ib = next[p.mapB]++;
            PathPortal & ha = a.portals[ia], & hb = b.portals[ib];
            ha = PathPortal{ (i16)p.mapA, (i16)p.mapB, p.flagsA, nullptr, 1, &a.portalList[ia] };
            hb = PathPortal{ (i16)p.mapB, (i16)p.mapA, p.flagsB, nullptr, 1, &b.portalList[ib] };
            a.portalList[ia] = &a.trapezoids[p.runA];
            b.portalList[ib] = &b.trapezoids[p.runB];
            a.trapezoids[p.runA].portalRight = (u16)ia;
            b.trapezoids[p.runB].portalLeft  = (u16)ib;
            if (p.pairB) {
                ha.pair = &hb;
                hb.pair = &ha;
            }
        }
        data->totalTrapezoidCount = 0;
        for (const PathMap & pathMap : data->map)
            data->totalTrapezoidCount += pathMap.trapezoidCount;
        PathStateInit(m_path);
        return m_path;
    }

    PathState * Path () const { return m_path; }
    PathTrapezoid * Trapezoid (u32 map, u32 run) const { return &m_path->staticData->map[map].trapezoids[run]; }

private:
    static void Link (PathTrapezoid * (&slots)[2], PathTrapezoid * t) {
        if (!slots[0])
            slots[0] = t;
        else {
            PATH_TEST_CHECK(!slots[1], "a run with three neighbours on one side");
            slots[1] = t;
        }
    }

    static PathNodeBase * BuildBands (PathMap * pathMap, const std::vector<PathTestBand> & bands,
                                      const std::vector<std::vector<u32>> & bandRuns, u32 first, u32 end,
                                      u32 * nodeId) {
        if (first == end)
            return nullptr;
        if (end - first == 1) {
            // The band itself, below and above it nothing: a Y node on each
            // of its lines keeps points off the band out.
            PathYNode & top = pathMap->yNodes[pathMap->yNodeCount++];
            top.type  = Y_NODE;
            top.id    = ++*nodeId;
            top.x     = bandRuns[first].empty() ? 0.0f : pathMap->trapezoids[bandRuns[first][0]].topLeftX;
            top.y     = bands[first].top;
            top.above = nullptr;
            PathYNode & bottom = pathMap->yNodes[pathMap->yNodeCount++];
            bottom.type  = Y_NODE;
            bottom.id    = ++*nodeId;
            bottom.x     = top.x;
            bottom.y     = bands[first].bottom;
            bottom.below = nullptr;
            bottom.above = BuildRuns(pathMap, bands[first], bandRuns[first], 0, (u32)bandRuns[first].size(), nodeId);
            top.below    = &bottom;
            return &top;
        }
        const u32 mid = (first + end) / 2;
        PathYNode & split = pathMap->yNodes[pathMap->yNodeCount++];
        split.type  = Y_NODE;
        split.id    = ++*nodeId;
        split.x     = bandRuns[mid].empty() ? 0.0f : pathMap->trapezoids[bandRuns[mid][0]].bottomLeftX;
        split.y     = bands[mid].bottom;
        split.below = BuildBands(pathMap, bands, bandRuns, first, mid, nodeId);
        split.above = BuildBands(pathMap, bands, bandRuns, mid, end, nodeId);
        return &split;
    }

    // Runs [first, end) of a band: a vertical X node on a run's left line
    // splits wall (left) from run (right), one on its right line run from wall.
    static PathNodeBase * BuildRuns (PathMap * pathMap, const PathTestBand & band, const std::vector<u32> & runs,
                                     u32 first, u32 end, u32 * nodeId) {
        if (first == end)
            return nullptr;
        const u32 mid = (first + end) / 2;
        PathTrapezoid & t = pathMap->trapezoids[runs[mid]];
        PathXNode & left  = NewX(pathMap, t.topLeftX, band, nodeId);
        PathXNode & right = NewX(pathMap, t.topRightX, band, nodeId);
        left.left   = BuildRuns(pathMap, band, runs, first, mid, nodeId);
        left.right  = &right;
        right.left  = &pathMap->sinks[runs[mid]];
        right.right = BuildRuns(pathMap, band, runs, mid + 1, end, nodeId);
        return &left;
    }

    static PathXNode & NewX (PathMap * pathMap, float x, const PathTestBand & band, u32 * nodeId) {
        PathXNode & node = pathMap->xNodes[pathMap->xNodeCount++];
        node.type   = X_NODE;
        node.id     = ++*nodeId;
        node.startX = x;
        node.startY = band.top;
        node.dirX   = 0.0f;
        node.dirY   = band.bottom - band.top;
        return node;
    }

    PathState *                            m_path;
    std::vector<std::vector<PathTestBand>> m_maps;
    std::vector<PathTestPortal>            m_portals;
};

// A grid of bands of equal height, each band of `columns` cells of width
// `cell`; cells for which wall(row, column) holds are left out, and runs are
// the stretches of consecutive cells between walls.
template <class Wall>
std::vector<PathTestBand> PathTestGrid (u32 rows, u32 columns, float cell, Wall wall, float x0 = 0.0f,
                                        float y0 = 0.0f) {
    std::vector<PathTestBand> bands(rows);
    for (u32 r = 0; r < rows; ++r) {
        bands[r].bottom = y0 + r * cell;
        bands[r].top    = y0 + (r + 1) * cell;
        for (u32 c = 0; c < columns;) {
            if (wall(r, c)) {
                ++c;
                continue;
            }
            const u32 from = c;
            while (c < columns && !wall(r, c))
                ++c;
            bands[r].runs.push_back({ x0 + from * cell, x0 + c * cell });
        }
    }
    return bands;
}

// Links a corridor of trapezoids as the search leaves it and pulls it.
struct CPathTestCorridor {
    PathState *                  path;
    std::vector<IPath::PathNode> nodes;

    CPathTestCorridor (PathState * p, const std::vector<std::pair<u32, PathTrapezoid *>> & chain) : path(p), nodes(chain.size()) {
        for (size_t i = 0; i < chain.size(); ++i) {
            memset(&nodes[i], 0, sizeof(nodes[i]));
            nodes[i].point  = MapPoint{ 0, 0, chain[i].first, PathHintFromTrapezoid(chain[i].second) };
            nodes[i].parent = i + 1 < chain.size() ? &nodes[i + 1] : nullptr;
            path->nodeTable[chain[i].second->id] = &nodes[i];
        }
    }
    ~CPathTestCorridor () {
        for (IPath::PathNode *& node : path->nodeTable)
            node = nullptr;
    }
    std::vector<MapPoint> Pull (MapPoint start, MapPoint target, unsigned maxCount = 4096) {
        start.hint  = nodes.front().point.hint;
        target.hint = nodes.back().point.hint;
        std::vector<MapPoint> out(maxCount);
        unsigned count = 0;
        PathFind(path, start, target, maxCount, &count, out.data());
        out.resize(count);
        PATH_TEST_CHECK(!path->crossings.Count(), "crossing records left");
        return out;
    }
};

// Bands of runs four cells long with one-cell walls between them, every
// second band shifted by two cells, so that each run meets at most two runs
// above and below; runs for which removed(row, run) holds are walls too.
template <class Removed>
std::vector<PathTestBand> PathTestBricks (u32 rows, u32 columns, float cell, Removed removed) {
    return PathTestGrid(rows, columns, cell, [&] (u32 r, u32 c) {
        const u32 k = c + (r % 2) * 2;
        return k % 5 == 4 || removed(r, k / 5);
    });
}
