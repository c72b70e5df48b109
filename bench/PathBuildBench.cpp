// PathBuildBench: the path chunk's bloat of a map with 20,000 collision segments against the same bloat with 10,000: the build should grow as n log n.
#include "Bench.h"
#include "../tests/Engine/Map/MapFileWriter.h"

#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Terrain/Terrain.h"

#include <algorithm>
#include <random>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

const float kCell = 96.0f;

// Boxes of 40 units on a grid of 80 over flat ground, four segments each,
// each box a little turned so that no two edges line up.
std::string Boxes (unsigned side) {
    std::vector<std::vector<MapWCollisionPoint>> lines;
    for (unsigned row = 0; row < side; ++row) {
        for (unsigned column = 0; column < side; ++column) {
            const i32 x = 200 + (i32)column * 80, y = 200 + (i32)row * 80;
            const i32 t = (i32)((row * 7 + column * 3) % 5);
            lines.push_back({ { x, y + t, 0 }, { x + 40 - t, y, 0 }, { x + 40, y + 40 - t, 0 }, { x + t, y + 40, 0 },
                              { x, y + t, 0 } });
        }
    }
    // The lines of a map come in the order they were drawn, not row by row.
    std::mt19937 rng(17);
    std::shuffle(lines.begin(), lines.end(), rng);
    return MapWCollisionChunk(lines);
}

std::vector<u8> Stripped () {
    std::vector<u8> s = { 0x4C, 0x70, 0xFE, 0xEE, 12, 1, 0, 0, 0, 7, 1, 0 };
    const float     start[2] = { 100.0f, 100.0f };
    const u8 *      p        = (const u8 *)start;
    s.insert(s.end(), p, p + sizeof(start));
    const u8 tail[] = { 14, 0, 0, 0, 0, 0, 255 };
    s.insert(s.end(), tail, tail + sizeof(tail));
    return s;
}

// Seconds of the best bloat of a map with side x side boxes.
double BloatSeconds (unsigned side, unsigned * segments) {
    const u32          cells = 64;
    std::vector<float> heights(cells * cells, 0.0f);
    MapParams          params = {};
    params.x1 = params.y1 = cells * kCell;
    TrnSetHeightsForTest(Vec2{ 0.0f, params.y1 }, Coord2u{ cells, cells }, heights.data());
    TrnTerrain *          terrain   = TrnCreateFromStrip(params, 0);
    const std::string     chunk     = Boxes(side);
    MapCollision *        collision = MapCollisionImport((unsigned)chunk.size(), chunk.data());
    const std::vector<u8> strip     = Stripped();
    *segments                       = side * side * 4;
    bool   ok                       = true;
    double seconds                  = BenchTime([&] {
        TArray<u8> out;
        ok &= PathDataBloat(0, params, 0, (unsigned)strip.size(), strip.data(), terrain, nullptr, nullptr, collision,
                            &out);
        BenchKeep(out.Count());
    }, 3);
    if (!ok)
        printf("PathBuildBench: the bloat of %u segments failed\n", *segments);
    MapCollisionFree(collision);
    TrnDestroy(terrain);
    TrnClearForTest();
    return ok ? seconds : 0;
}

} // namespace

int main () {
    unsigned     small = 0, large = 0;
    const double t10   = BloatSeconds(50, &small);      // 10,000 segments
    const double t20   = BloatSeconds(71, &large);      // 20,164 segments
    printf("path bloat: %u segments %.1f ms, %u segments %.1f ms\n", small, t10 * 1e3, large, t20 * 1e3);
    BenchReport("PathDataBloat (20,164 segments)", t20, "PathDataBloat (10,000 segments)", t10, 1);
    printf("goal: at most 2.3x (n log n for 2x the segments)\n");
    return t10 > 0 && t20 > 0 ? 0 : 1;
}
