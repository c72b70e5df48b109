// FuzzSeedsPath: the seeds of the path data: the obstacle grid section and the Bloated path chunk, from the tests' own writers.
#include "../Engine/Map/Path/PathGridFixture.h"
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

void PathBloatSeeds () {
    struct Seed {
        const char *         name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Seed> seeds;
    TestGroundAndBridge bridge = TestMakeGroundAndBridge();
    seeds.push_back({ "bridge", TestPathChunk(bridge.desc) });

    // A staggered grid with walls, two props of two and one layers, obstacles.
    TestGrid g;
    g.stagger = true;
    g.rows    = { "..#.", "...", "#.#." };
    TestPathDesc props;
    props.maps  = { TestGridBuild(g).map, TestGridBuild(g).map, TestGridBuild(g).map, TestGridBuild(g).map };
    props.props = { 0, 5, 5, 7 };
    props.obstacles = TestObstacleSection(1, 1, 1, { { 1, 0 } }, { { 100, -200, 50 } });
    props.maps[0].starts = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    seeds.push_back({ "props", TestPathChunk(props) });

    // One empty ground map, as the least bloat writes it.
    TestPathDesc ground;
    ground.maps.resize(1);
    seeds.push_back({ "ground", TestPathChunk(ground) });

    // Chunks the import refuses: a half paired twice, an index out of range, a short chunk.
    TestGroundAndBridge twice = TestMakeGroundAndBridge();
    twice.desc.maps.push_back(twice.desc.maps[1]);
    twice.desc.props.push_back(6);
    seeds.push_back({ "pairedtwice", TestPathChunk(twice.desc) });
    TestGroundAndBridge sink = TestMakeGroundAndBridge();
    sink.desc.maps[1].sinks[0] = 99;
    seeds.push_back({ "sinkrange", TestPathChunk(sink.desc) });
    seeds.push_back({ "short", TestPathChunk(bridge.desc, true) });

    for (const Seed & s : seeds)
        WriteSeed("PathBloatFuzz", s.name, s.bytes.data(), s.bytes.size());
}

// Segment sets in PathBuildFuzz's form: a start point, then segments, every
// coordinate 16 times its value in units.
void PathBuildSeeds () {
    struct Seed {
        const char *            name;
        std::vector<int>        start;
        std::vector<int>        segments;
    } seeds[] = {
        { "empty", { 0, 0 }, {} },
        { "box", { -500, 0 }, { 0, 0, 400, 0, 400, 0, 400, 400, 400, 400, 0, 400, 0, 400, 0, 0 } },
        { "crossing", { -500, 0 }, { -300, -300, 300, 300, -300, 300, 300, -300, 0, -400, 0, 400 } },
        { "collinear", { 100, 100 }, { 0, 0, 0, 500, 0, 200, 0, 900, 0, 100, 0, 300, -200, 250, 200, 250 } },
        // Odd first words mark portals.
        { "portal", { -100, 0 }, { 1, -300, 1, 300, 401, -300, 401, 300, 1, 300, 401, 300 } },
        { "horizontal", { 0, -50 }, { -400, 0, 400, 0, -400, 100, 400, 100 } },
    };
    for (const Seed & s : seeds) {
        std::vector<uint8_t> bytes;
        auto put = [&bytes] (int value) {
            const int16_t v = (int16_t)(value * 16);
            bytes.push_back((uint8_t)v);
            bytes.push_back((uint8_t)((uint16_t)v >> 8));
        };
        for (int v : s.start)
            put(v);
        for (int v : s.segments)
            put(v);
        WriteSeed("PathBuildFuzz", s.name, bytes.data(), bytes.size());
    }
}
