// PathObstacleFuzz: the obstacle grid section of a map's path data from untrusted bytes, read, written back and queried.
#include "FuzzUtil.h"

#include "Engine/Map/Path/Path.h"

#include <math.h>

// Input: the section body. What reads is written back byte for byte, and the
// queries run over every cell's obstacles (point tests on their centres and
// rims, casts toward and away from them) over two map rectangles: the grid's
// own extent and a fixed one that need not match it.
static void FuzzQueries (const PathObstacleGrid & grid, const float map[4]) {
    const float limits[4] = { map[0], map[1], map[2], map[3] };
    unsigned    budget    = 256;
    for (u32 i = 0; i < grid.obstacles.Count() && budget; ++i, --budget) {
        const PathObstacle & o = grid.obstacles[i];
        const float centre[2] = { o.x, o.y }, rim[2] = { o.x + o.radius, o.y };
        volatile bool inside = PathObstacleHitsPoint(grid, map, centre) || PathObstacleHitsPoint(grid, map, rim);
        (void)inside;
        const float from[2] = { o.x + o.radius + 5.0f, o.y + 3.0f };
        const float toward[2] = { -1.0f, 0.0f }, away[2] = { 1.0f, 0.5f };
        float       hit[2], radius;
        float       t = PathObstacleRayCast(grid, map, from, toward, 10.0f, limits, hit, &radius);
        FUZZ_CHECK(t >= 0.0f);
        FUZZ_CHECK(t == (float)HUGE_VAL ? radius == 0.0f : radius >= 0.0f);
        t = PathObstacleRayCast(grid, map, from, away, 0.0f, limits, hit, &radius);
        FUZZ_CHECK(t >= 0.0f);
    }
    const float corner[2] = { map[0] + 1.0f, map[3] - 1.0f }, diagonal[2] = { 3.0f, -2.0f };
    float       hit[2], radius;
    FUZZ_CHECK(PathObstacleRayCast(grid, map, corner, diagonal, 50.0f, limits, hit, &radius) >= 0.0f);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 20))
        return 0;
    FuzzBlock        section(data, (unsigned)size);
    PathObstacleGrid grid;
    if (PathObstaclesRead(section.bytes, section.data, &grid)) {
        FUZZ_CHECK(grid.cells.Count() == grid.width * grid.height);
        for (const PathObstacleCell & cell : grid.cells)
            FUZZ_CHECK(cell.count <= 255 && cell.first + cell.count <= grid.obstacles.Count());
        TArray<u8> out;
        PathObstaclesWrite(grid, &out);
        FUZZ_CHECK(out.Count() <= size && memcmp(out.Data(), data, out.Count()) == 0);

        if (grid.width && grid.height) {
            const float own[4] = { 0.0f, -1024.0f * grid.height, 1024.0f * grid.width, 0.0f };
            FuzzQueries(grid, own);
        }
        const float fixed[4] = { -3072.0f, -3072.0f, 3072.0f, 3072.0f };
        FuzzQueries(grid, fixed);
    }
    else {
        FUZZ_CHECK(!grid.width && !grid.height && !grid.cells.Count() && !grid.obstacles.Count());
    }
    PathObstaclesClear(&grid);
    return 0;
}
