// FuzzSeedsPath: the seeds of the obstacle grid section, written with the tests' own section writer.
#include "../Engine/Map/Path/PathObstacleWriter.h"
#include "FuzzSeeds.h"

void PathSeeds () {
    struct Seed {
        const char *                  name;
        std::vector<uint8_t>          bytes;
    } seeds[] = {
        { "empty", TestObstacleSection(0, 0, 0, {}, {}) },
        { "one", TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { 100, -200, 50 } }) },
        // Two cells sharing a circle near their border, newest first.
        { "shared", TestObstacleSection(2, 1, 4, { { 2, 0 }, { 2, 2 } },
                                        { { 1000, 400, 30 }, { 100, 500, 10 }, { 1000, 400, 30 }, { 1500, 500, 20 } }) },
        // A 6 x 6 map with circles on cell lines and at the corners.
        { "grid6", TestObstacleSection(6, 6, 5,
                                       { { 1, 0 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 },
                                         { 0, 1 }, { 2, 1 }, { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 },
                                         { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 },
                                         { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 },
                                         { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 }, { 1, 3 }, { 0, 4 },
                                         { 0, 4 }, { 0, 4 }, { 0, 4 }, { 0, 4 }, { 0, 4 }, { 1, 4 } },
                                       { { -3072, 3072, 200 }, { -2048, 2048, 300 }, { -1024, 2048, 50 },
                                         { 1024, -1024, 80 }, { 3072, -3072, 200 } }) },
        // Counts that lie: a run past the list, and a grid the bytes cannot hold.
        { "runpast", TestObstacleSection(1, 1, 1, { { 2, 0 } }, { { 0, 0, 1 } }) },
        { "short", TestObstacleSection(300, 300, 10, { { 1, 0 } }, {}) },
    };
    for (const Seed & s : seeds)
        WriteSeed("PathObstacleFuzz", s.name, s.bytes.data(), s.bytes.size());
}
