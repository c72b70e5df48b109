// PathObstacleBench: the obstacle grid's point test and ray cast among 10,000 circles against a scan of every circle.
#include "Bench.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Zones/Zones.h"

#include <math.h>
#include <string.h>
#include <vector>

static const int   OBSTACLES = 10000;
static const int   QUERIES   = 1 << 14;
static const float HALF      = 24576.0f;     // a 48 x 48-cell map, 16 chunks a side

static u32 s_seed = 12345;
static float Random (float lo, float hi) {
    s_seed = s_seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s_seed >> 8) / 16777216.0f;
}

// The reference: every circle, the same tests as the grid's.
static bool ScanHitsPoint (const std::vector<PathObstacle> & all, const float p[2]) {
    for (const PathObstacle & o : all) {
        const float dx = p[0] - o.x, dy = p[1] - o.y;
        if (o.radius * o.radius > dx * dx + dy * dy)
            return true;
    }
    return false;
}

static float ScanRayCast (const std::vector<PathObstacle> & all, const float s[2], const float d[2], float extra) {
    const float dd   = d[0] * d[0] + d[1] * d[1];
    float       best = (float)HUGE_VAL;
    for (const PathObstacle & o : all) {
        const float fx = s[0] - o.x, fy = s[1] - o.y, F = fx * d[0] + fy * d[1];
        if (F >= 0.0f)
            continue;
        const float R = o.radius + extra, ff = fx * fx + fy * fy;
        if (ff < R * R)
            return 0.0f;
        const float D = F * F - dd * (ff - R * R);
        if (!(D > 0.0f))
            continue;
        const float t = (-F - sqrtf(D)) / dd;
        if (t >= 0.0f && t < best)
            best = t;
    }
    return best;
}

int main () {
    const float map[4] = { -HALF, -HALF, HALF, HALF };
    std::vector<ZnPlacement> placements(OBSTACLES);
    std::vector<PathObstacle> all;
    for (ZnPlacement & p : placements) {
        memset(&p, 0, sizeof(p));
        p.position = { Random(-HALF, HALF), Random(-HALF, HALF), 0.0f };
        p.radius   = Random(20.0f, 120.0f);
        all.push_back({ p.position.x, p.position.y, p.radius });
    }
    PathObstacleGrid grid;
    if (!PathObstaclesBuild(map, placements.data(), OBSTACLES, &grid)) {
        printf("PathObstacleBench: build failed\n");
        return 1;
    }

    // Agents' queries: points anywhere, and short moves (an agent's presence
    // rectangle as the walk limits) in every direction.
    std::vector<float> points(QUERIES * 2), dirs(QUERIES * 2);
    for (int i = 0; i < QUERIES; ++i) {
        points[2 * i]     = Random(-HALF, HALF);
        points[2 * i + 1] = Random(-HALF, HALF);
        const float a     = Random(-3.14159f, 3.14159f);
        dirs[2 * i]       = 300.0f * cosf(a);
        dirs[2 * i + 1]   = 300.0f * sinf(a);
    }

    int hitsGrid = 0, hitsScan = 0;
    const double gridPoint = BenchTime([&] {
        hitsGrid = 0;
        for (int i = 0; i < QUERIES; ++i)
            hitsGrid += PathObstacleHitsPoint(grid, map, &points[2 * i]);
        BenchKeep(hitsGrid);
    });
    const double scanPoint = BenchTime([&] {
        hitsScan = 0;
        for (int i = 0; i < QUERIES; ++i)
            hitsScan += ScanHitsPoint(all, &points[2 * i]);
        BenchKeep(hitsScan);
    });
    if (hitsGrid != hitsScan)
        printf("PathObstacleBench: point tests disagree (%d against %d)\n", hitsGrid, hitsScan);
    BenchReport("PathObstacleHitsPoint", gridPoint, "scan of every circle", scanPoint, QUERIES);

    float sumGrid = 0.0f, sumScan = 0.0f;
    const double gridRay = BenchTime([&] {
        for (int i = 0; i < QUERIES; ++i) {
            const float * s = &points[2 * i];
            const float limits[4] = { s[0] - 2048.0f, s[1] - 2048.0f, s[0] + 2048.0f, s[1] + 2048.0f };
            float centre[2], radius;
            const float t = PathObstacleRayCast(grid, map, s, &dirs[2 * i], 40.0f, limits, centre, &radius);
            sumGrid += t < 1e30f ? t : 0.0f;
        }
        BenchKeep(sumGrid);
    });
    const double scanRay = BenchTime([&] {
        for (int i = 0; i < QUERIES; ++i) {
            const float t = ScanRayCast(all, &points[2 * i], &dirs[2 * i], 40.0f);
            sumScan += t < 1e30f ? t : 0.0f;
        }
        BenchKeep(sumScan);
    });
    BenchReport("PathObstacleRayCast", gridRay, "scan of every circle", scanRay, QUERIES);
    PathObstaclesClear(&grid);
    return 0;
}
