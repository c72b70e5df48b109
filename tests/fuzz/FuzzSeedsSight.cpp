// FuzzSeedsSight: the seeds of the Sight chunk target, written by the tests' own chunk writer.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/Sight/SightChunkWriter.h"

namespace Sw = SightChunkWriter;

static void Seed (const char * name, const std::string & bytes) {
    WriteSeed("SightFuzz", name, bytes.data(), bytes.size());
}

// A split tree over two models, one of state and class solids, with ids; a
// chunk of no placements; the Stripped form; a tree cut inside a node.
void SightSeeds () {
    std::vector<u32>  models;
    const std::string modelBytes =
        Sw::Models({ { Sw::Solid { 12, Sw::BoxPlanes(10) } },
                     { Sw::Solid { 1 | 4, Sw::BoxPlanes(5) }, Sw::Solid { 2 | 8, Sw::BoxPlanes(20) } } },
                   &models);
    const std::string placements = Sw::Placements({ Sw::At(models[0], 500, 300, 0, 7), Sw::At(models[1], 100, 800, 0),
                                                    Sw::At(models[1], 900, 900, -5, 8) });
    const std::string tree = Sw::Tree({ Sw::Node { 16, 36, 500, {} }, Sw::Node { 0, 56, 500, { 0 } },
                                        Sw::Node { 0, 0, 500, { 0, 2 } }, Sw::Node { 0, 0, 100, { 1 } } });
    Seed("split", Sw::Chunk(tree, placements, modelBytes));
    Seed("empty", Sw::Chunk(Sw::Tree({ Sw::Node { 0, 0, 2048, {} } }), "", ""));
    Seed("stripped", Sw::Stripped());
    Seed("cut", Sw::Chunk(tree.substr(0, 30), placements, modelBytes));
}
