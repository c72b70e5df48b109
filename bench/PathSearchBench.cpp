// PathSearchBench: the route search on a 10,000-trapezoid map with walls against a textbook A*, and point location against a scan.
#include "Bench.h"
#include "Engine/Map/Path/PathInt.h"

#include <stdio.h>
#include <stdlib.h>

#define PATH_TEST_CHECK(cond, what)                                  \
    do {                                                             \
        if (!(cond)) {                                               \
            printf("PathSearchBench: fixture failed: %s\n", what);   \
            exit(1);                                                 \
        }                                                            \
    } while (0)
#include "../tests/Engine/Map/Path/PathSearchMaps.h"

#include <math.h>
#include <queue>
#include <vector>

static const int   ROWS    = 125;
static const int   COLUMNS = 460;
static const float CELL    = 20.0f;
static const int   ROUTES  = 400;
static const int   LOCATE_POINTS  = 1 << 14;

static u32 s_seed = 4242;
static u32 Next () {
    s_seed = s_seed * 1664525u + 1013904223u;
    return s_seed >> 8;
}
static float Random (float lo, float hi) {
    return lo + (hi - lo) * (float)Next() / 16777216.0f;
}

//============================================================================
// The reference: A* as the textbook gives it, over the same trapezoids: a
// trapezoid is entered at the middle of the stretch it shares with the one
// before; steps cost their straight length, the estimate is the straight
// distance to the goal; a binary heap with lazy deletion.
//============================================================================
struct AStar {
    struct Entry {
        float f;
        u32   id;
        bool operator< (const Entry & o) const { return f > o.f; }
    };
    const PathMap &    map;
    std::vector<float> g;
    std::vector<float> x, y;
    std::vector<u8>    closed;
    std::vector<u32>   touched;

    explicit AStar (const PathMap & m)
        : map(m), g(m.trapezoidCount, (float)HUGE_VAL), x(m.trapezoidCount), y(m.trapezoidCount),
          closed(m.trapezoidCount, 0) {}

    bool Search (const PathTrapezoid * from, float sx, float sy, const PathTrapezoid * to, float gx, float gy) {
        for (u32 id : touched) {
            g[id]      = (float)HUGE_VAL;
            closed[id] = 0;
        }
        touched.clear();
        std::priority_queue<Entry> open;
        g[from->id] = 0;
        x[from->id] = sx;
        y[from->id] = sy;
        touched.push_back(from->id);
        open.push({ hypotf(gx - sx, gy - sy), from->id });
        while (!open.empty()) {
            const Entry e = open.top();
            open.pop();
            if (closed[e.id])
                continue;
            closed[e.id] = 1;
            const PathTrapezoid & t = map.trapezoids[e.id];
            if (&t == to)
                return true;
            for (int k = 0; k < 4; ++k) {
                const PathTrapezoid * n = k < 2 ? t.above[k] : t.below[k - 2];
                if (!n || closed[n->id])
                    continue;
                const float lo = k < 2 ? fmaxf(t.topLeftX, n->bottomLeftX) : fmaxf(t.bottomLeftX, n->topLeftX);
                const float hi = k < 2 ? fminf(t.topRightX, n->bottomRightX) : fminf(t.bottomRightX, n->topRightX);
                const float cx = 0.5f * (lo + hi), cy = k < 2 ? t.topY : t.bottomY;
                const float ng = g[e.id] + hypotf(cx - x[e.id], cy - y[e.id]);
                if (ng < g[n->id]) {
                    if (g[n->id] == (float)HUGE_VAL)
                        touched.push_back(n->id);
                    g[n->id] = ng;
                    x[n->id] = cx;
                    y[n->id] = cy;
                    open.push({ ng + hypotf(gx - cx, gy - cy), n->id });
                }
            }
        }
        return false;
    }
};

int main () {
    CPathTestMaps maps;
    maps.AddMap(PathTestBricks(ROWS, COLUMNS, CELL, [] (u32 r, u32 run) { return (r * 7919u + run * 104729u) % 8 == 3; }));
    PathState *     path = maps.Build();
    const PathMap & map  = path->staticData->map[0];
    printf("PathSearchBench: %u trapezoids\n", map.trapezoidCount);

    // Routes between random walkable points across the whole map.
    std::vector<MapPoint> starts, goals;
    while ((int)starts.size() < ROUTES) {
        const PathTrapezoid & a = map.trapezoids[Next() % map.trapezoidCount];
        const PathTrapezoid & b = map.trapezoids[Next() % map.trapezoidCount];
        starts.push_back({ 0.5f * (a.bottomLeftX + a.bottomRightX), 0.5f * (a.bottomY + a.topY), 0, 0 });
        goals.push_back({ 0.5f * (b.bottomLeftX + b.bottomRightX), 0.5f * (b.bottomY + b.topY), 0, 0 });
    }
    const float limit = 1e6f;
    MapPoint    way[64];
    unsigned    routed = 0;
    const double search = BenchTime([&] {
        routed = 0;
        for (int i = 0; i < ROUTES; ++i) {
            unsigned count = 0;
            PathSearch(path, starts[i], goals[i], limit, 64, &count, way);
            routed += count != 0;
        }
        BenchKeep(routed);
    }, 3);
    AStar    astar(map);
    unsigned found = 0;
    const double reference = BenchTime([&] {
        found = 0;
        for (int i = 0; i < ROUTES; ++i) {
            const PathTrapezoid * a = FindTrapezoid(path, starts[i]);
            const PathTrapezoid * b = FindTrapezoid(path, goals[i]);
            found += astar.Search(a, starts[i].x, starts[i].y, b, goals[i].x, goals[i].y);
        }
        BenchKeep(found);
    }, 3);
    printf("PathSearchBench: %u of %d routes found by the search, %u by A*\n", routed, ROUTES, found);
    BenchReport("PathSearch", search, "textbook A* over the trapezoids", reference, ROUTES);

    std::vector<MapPoint> points(LOCATE_POINTS);
    const float width = COLUMNS * CELL, height = ROWS * CELL;
    for (MapPoint & p : points)
        p = { Random(-50.0f, width + 50.0f), Random(-50.0f, height + 50.0f), 0, 0 };
    uintptr_t sumFind = 0, sumScan = 0;
    const double find = BenchTime([&] {
        sumFind = 0;
        for (const MapPoint & p : points)
            sumFind += (uintptr_t)FindTrapezoid(path, p);
        BenchKeep(sumFind);
    });
    const int scanPoints = LOCATE_POINTS / 16;
    const double scan = BenchTime([&] {
        sumScan = 0;
        for (int i = 0; i < scanPoints; ++i) {
            for (u32 t = 0; t < map.trapezoidCount; ++t) {
                if (PathPointInTrapezoid(points[i], map.trapezoids[t])) {
                    sumScan += (uintptr_t)&map.trapezoids[t];
                    break;
                }
            }
        }
        BenchKeep(sumScan);
    });
    // The scan ran on a sixteenth of the points: its time per point is scaled up.
    BenchReport("FindTrapezoid", find, "linear scan of every trapezoid", scan * 16.0, LOCATE_POINTS);
    return 0;
}
