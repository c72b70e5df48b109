// FuzzSeedsCubeOcc: the seeds of the cube-map and occluder chunk targets, written by the tests' own chunk writers.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/CubeMap/CubeMapWriter.h"
#include "../Engine/Map/Occluders/OccludersWriter.h"

static void Seed (const char * target, const char * name, const std::string & bytes) {
    WriteSeed(target, name, bytes.data(), bytes.size());
}

// Samples with a decodable cube, with bytes that are no image, with a cube
// of four faces; an empty list; a list cut inside its second image.
static void CubeMapChunkSeeds () {
    const std::string cube = CubeWDds(3);
    Seed("CubeMapFuzz", "samples", CubeWChunk({ { 1, 2, 3, 1, cube }, { -4, 5, 6, 0, "no image" },
                                                { 0, 0, 0, 0, CubeWDds(0, 0x3C00) } }));
    Seed("CubeMapFuzz", "empty", CubeWChunk({}));
    const std::string two = CubeWChunk({ { 1, 2, 3, 1, cube }, { 4, 5, 6, 1, cube } });
    Seed("CubeMapFuzz", "cut", two.substr(0, two.size() - 9));
}

// Quads spread so that the tree has children on both sides, an occluder of
// three points among them, and an empty list.
static void OccludersChunkSeeds () {
    std::vector<OccWEntry> entries;
    for (u32 i = 0; i < 12; ++i)
        entries.push_back(OccWQuad(i, (float)(i % 4) * 9000.0f, (float)(i / 4) * 15000.0f, -(float)i));
    OccWEntry three = OccWQuad(99, 0, 0, 0);
    three.points.pop_back();
    entries.insert(entries.begin() + 5, three);
    Seed("OccludersFuzz", "quads", OccWChunk(entries));
    Seed("OccludersFuzz", "empty", OccWChunk({}));
}

void CubeOccSeeds () {
    CubeMapChunkSeeds();
    OccludersChunkSeeds();
}
