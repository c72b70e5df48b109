// PathSearchCheckTest: location against a scan of every trapezoid, and pulled paths against the shortest path through their corridor.
#include "Engine/Map/Path/PathInt.h"
#include "PathSearchMaps.h"
#include "PathTestShape.h"

#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <deque>
#include <vector>

namespace PathSearchCheckDetail {

const float kCell = 10.0f;

struct Lcg {
    u32 state;
    u32 Next () {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Range (float lo, float hi) { return lo + (hi - lo) * (float)Next() / 16777216.0f; }
};

// Bricks of 60 x 60 cells with about one run in eight removed.
void BuildBricks (CPathTestMaps * maps) {
    maps->AddMap(PathTestBricks(60, 60, kCell, [] (u32 r, u32 run) { return (r * 7919u + run * 104729u) % 8 == 3; }));
    maps->Build();
}

TEST(PathSearchCheck, FindTrapezoidAgreesWithScan) {
    CPathTestMaps maps;
    BuildBricks(&maps);
    PathState *     path    = maps.Path();
    const PathMap & pathMap = path->staticData->map[0];
    Lcg rng = { 7 };
    int inside = 0;
    for (int i = 0; i < 10000; ++i) {
        const MapPoint p = { rng.Range(-20, 620), rng.Range(-20, 620), 0, 0 };
        // Points on a cell line are the location's tie rules, tested on their own.
        if (p.x == kCell * floorf(p.x / kCell) || p.y == kCell * floorf(p.y / kCell))
            continue;
        PathTrapezoid * want = nullptr;
        for (u32 t = 0; t < pathMap.trapezoidCount; ++t) {
            if (PathPointInTrapezoid(p, pathMap.trapezoids[t])) {
                EXPECT_EQ(nullptr, want) << "trapezoids overlap";
                want = &pathMap.trapezoids[t];
            }
        }
        inside += want != nullptr;
        ASSERT_EQ(want, FindTrapezoid(path, p)) << p.x << ", " << p.y;
    }
    // Both kinds of answer were asked for.
    EXPECT_GT(inside, 5000);
    EXPECT_GT(10000 - inside, 500);
}

std::string Dump (const PathTestShape & shape) {
    std::string out;
    char line[128];
    for (const PathTrapezoid * t : shape.traps) {
        snprintf(line, sizeof(line), "\n  [%g, %g] x [%g, %g]", t->bottomLeftX, t->bottomRightX, t->bottomY, t->topY);
        out += line;
    }
    return out;
}

// The corridor with the fewest trapezoids from a to b (none when apart).
std::vector<PathTrapezoid *> Corridor (const PathMap & pathMap, PathTrapezoid * a, PathTrapezoid * b) {
    const u32 first = pathMap.trapezoids[0].id;
    std::vector<int> from(pathMap.trapezoidCount, -2);
    std::deque<PathTrapezoid *> queue = { a };
    from[a->id - first] = -1;
    while (!queue.empty()) {
        PathTrapezoid * t = queue.front();
        queue.pop_front();
        if (t == b)
            break;
        for (PathTrapezoid * n : { t->above[0], t->above[1], t->below[0], t->below[1] }) {
            if (n && from[n->id - first] == -2) {
                from[n->id - first] = (int)(t->id - first);
                queue.push_back(n);
            }
        }
    }
    std::vector<PathTrapezoid *> chain;
    if (from[b->id - first] == -2)
        return chain;
    for (int i = (int)(b->id - first); i != -1; i = from[i])
        chain.push_back(&pathMap.trapezoids[i]);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

TEST(PathSearchCheck, PulledPathsAreShortestInCorridor) {
    CPathTestMaps maps;
    BuildBricks(&maps);
    PathState *     path    = maps.Path();
    const PathMap & pathMap = path->staticData->map[0];
    Lcg rng = { 99 };
    int checked = 0, bent = 0;
    while (checked < 60) {
        PathTrapezoid * a = &pathMap.trapezoids[rng.Next() % pathMap.trapezoidCount];
        PathTrapezoid * b = &pathMap.trapezoids[rng.Next() % pathMap.trapezoidCount];
        // Ends within a few runs of each other keep the visibility graph small.
        if (fabsf(a->bottomLeftX - b->bottomLeftX) > 150 || fabsf(a->bottomY - b->bottomY) > 150)
            continue;
        std::vector<PathTrapezoid *> chain = Corridor(pathMap, a, b);
        if (chain.size() < 2)
            continue;
        const MapPoint s = { rng.Range(a->bottomLeftX + 0.5f, a->bottomRightX - 0.5f), rng.Range(a->bottomY + 0.5f, a->topY - 0.5f), 0, 0 };
        const MapPoint t = { rng.Range(b->bottomLeftX + 0.5f, b->bottomRightX - 0.5f), rng.Range(b->bottomY + 0.5f, b->topY - 0.5f), 0, 0 };

        std::vector<std::pair<u32, PathTrapezoid *>> links;
        PathTestShape shape;
        for (PathTrapezoid * trap : chain) {
            links.push_back({ 0, trap });
            shape.traps.push_back(trap);
        }
        std::vector<MapPoint> way;
        {
            CPathTestCorridor corridor(path, links);
            way = corridor.Pull(s, t);
        }
        ASSERT_FALSE(way.empty());
        EXPECT_EQ(t.x, way.back().x);
        EXPECT_EQ(t.y, way.back().y);
        double pulled = 0, px = s.x, py = s.y;
        for (const MapPoint & w : way) {
            EXPECT_TRUE(shape.Sees(px, py, w.x, w.y)) << "a leg leaves the corridor at " << w.x << ", " << w.y << " from " << px << ", " << py << Dump(shape);
            pulled += hypot(w.x - px, w.y - py);
            px = w.x;
            py = w.y;
        }
        const double shortest = shape.Shortest(s.x, s.y, t.x, t.y);
        ASSERT_LT(shortest, HUGE_VAL);
        EXPECT_NEAR(shortest, pulled, shortest * 0.001) << "corridor of " << chain.size() << " from " << s.x << ", "
                                                        << s.y << " to " << t.x << ", " << t.y;
        bent += way.size() > 1;
        ++checked;
    }
    EXPECT_GT(bent, 30);
}

} // namespace PathSearchCheckDetail
