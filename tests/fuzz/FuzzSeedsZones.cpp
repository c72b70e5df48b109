// FuzzSeedsZones: the seeds of the Zones chunk's import and bloat targets, written by the tests' own chunk writer.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/Zones/ZonesWriter.h"

static void Seed (const char * target, const char * name, const std::string & bytes) {
    WriteSeed(target, name, bytes.data(), bytes.size());
}

// Two definitions (one of level-0 grass listed in the model list), a square,
// a triangle and a concave zone.
static ZnWChunk Chunk (unsigned stage) {
    ZnWChunk chunk = ZnWChunk::Small(stage);
    ZnWDef   grass;
    grass.id = 2;
    ZnWModel blade;
    blade.size    = 3;
    blade.pattern = 4;
    blade.scale   = 0.25f;
    blade.names   = { u"grass.mdl" };
    grass.models  = { blade };
    chunk.defs.push_back(grass);
    chunk.modelList = { { 2, 1 } };
    ZnWZone tri;
    tri.defId    = 2;
    tri.seed     = 9;
    tri.q        = 40000;
    tri.vertices = { { -500, -500 }, { -500, 300 }, { 200, -500 } };
    chunk.zones.push_back(tri);
    ZnWZone notch;
    notch.vertices = { { 1000, 1000 }, { 1000, 2000 }, { 2000, 2000 }, { 2000, 1900 }, { 1300, 1500 }, { 2000, 1000 } };
    chunk.zones.push_back(notch);
    if (stage == 2) {
        chunk.zones[1].maskOffset = 3;
        chunk.zones[1].maskRect   = { -3, -3, 1, 0 };
        chunk.zones[2].maskOffset = 6;
        chunk.zones[2].maskRect   = { 5, 5, 9, 6 };
        chunk.masks               = std::string("\xFF\xFF\xFF\x55\x7D\xFF\x55", 7);
    }
    return chunk;
}

void ZonesSeeds () {
    // The import: the first byte is the number of names the list holds.
    const std::string bloated = Chunk(2).Build();
    Seed("ZonesImportFuzz", "two-defs", std::string(1, '\x04') + bloated);
    Seed("ZonesImportFuzz", "small", std::string(1, '\x02') + ZnWChunk::Small(2).Build());
    Seed("ZonesImportFuzz", "names-short", std::string(1, '\x01') + bloated);
    Seed("ZonesBloatFuzz", "two-defs", Chunk(1).Build());
    Seed("ZonesBloatFuzz", "small", ZnWChunk::Small(1).Build());
    ZnWChunk empty;
    Seed("ZonesBloatFuzz", "empty", empty.Build());
}
