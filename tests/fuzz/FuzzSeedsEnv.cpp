// FuzzSeedsEnv: the seeds of the environment chunk target, written by the tests' own chunk writer.
#include "FuzzSeeds.h"

#include "../Engine/Map/Environment/EnvChunkWriter.h"

using namespace EnvChunkWriter;

// The target's input: the number of dependency names, then the body.
static void Seed (const char * name, unsigned names, const Chunk & chunk) {
    Bytes input(1, (uint8_t)names);
    Bytes body = chunk.Build();
    input.insert(input.end(), body.begin(), body.end());
    WriteSeed("EnvChunkFuzz", name, input.data(), input.size());
}

// The plain body, then the forms the readers treat specially: named
// textures, local circles and polygons, tags of both kinds and the sky
// entries of the extension.
void EnvSeeds () {
    Seed("minimal", 0, Minimal());

    static const uint16_t names[4] = {0, 1, 2, 3};
    static const float    water[10] = {10, 2, 1, 1, 1, 1, 1, 0.5f, 0.25f, 0.5f};
    Chunk c = Minimal();
    c.tables[kCloud].push_back(CloudEntry(200, 32, 2000, 64, 100, 4));
    c.tables[kSky].push_back(SkyEntry(250, names, 32, 1000, 60000, 16));
    c.tables[kWater].push_back(WaterEntry(2, 5, water, 0x80102030u, 0x40506070u, 5, 6));
    c.tables[kWind].push_back(WindEntry(10, 65, 128, 255));
    Indices all;
    for (int t = 0; t < kTables; ++t)
        all.at[t] = t == kCloud || t == kSky || t == kWater || t == kWind ? 1 : 0;
    c.global = GlobalEntry(all, 200);
    c.locals.push_back(LocalEntry(all, 1000, -2000, 100, 900));
    c.locals.push_back(LocalEntry(Indices(), 5000, 5000, 0, 0));
    c.tags.push_back(TagEntry(3, kNone, 0));
    c.tags.push_back(TagEntry(4, 0, 1));
    c.tags.push_back(TagEntry(5, 1, 0));
    c.hasPolygons = true;
    c.polygons.push_back(PolygonEntry(1, {{0, 0}, {300, 0}, {300, 300}}));
    c.polygons.push_back(PolygonEntry(1, {}));
    Seed("locals", 7, c);

    Chunk ext = Minimal();
    static const uint16_t none[4] = {kNone, kNone, kNone, kNone};
    ext.extension = 1;
    ext.tables[kSky][0] = SkyEntry(1, none, 2, 3, 4, 5, true, 6);
    Seed("extension", 0, ext);
}
