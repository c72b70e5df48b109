// FuzzSeedsMap: the seeds of the map file targets and of the small-chunk target, written by the tests' own map writer.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/MapFileWriter.h"
#include "../Engine/Map/MapWaterWriter.h"

static void Seed (const char * target, const char * name, const std::string & bytes) {
    WriteSeed(target, name, bytes.data(), bytes.size());
}

static void SmallSeed (const char * name, const std::string & bytes) {
    Seed("MapSmallFuzz", name, bytes);
}

// Every chunk whole, and the forms their readers treat specially: level 0
// parameters, a mission cut inside a list, locations in both stages, a
// height table with runs and missing cells, portals on collision lines.
static void MapSmallSeeds () {
    MapWParamsFields params;
    params.stored[0] = 0x12345678;
    SmallSeed("params", MapWParamsChunk(params));
    params.flags   = 0x00000001;
    params.rect[2] = 6144;
    SmallSeed("params-level0", MapWParamsChunk(params));

    MapWMissionFields mission;
    mission.starts[0]   = { { 100, -200, 127, 7 }, { -5, 5, -127, 9 } };
    mission.starts[1]   = { { 3, 4, 0, 1 } };
    mission.extra       = true;
    mission.extraPoints = { { 0x3FC00000, 0xC0100000 } };
    std::string whole   = MapWMissionChunk(mission);
    SmallSeed("mission", whole);
    SmallSeed("mission-cut", whole.substr(0, whole.size() - 12));

    MapBytes stripped;
    MapWLocationsHeader(&stripped);
    MapWStrippedLocationSection(&stripped, 0, { { 1, 2, 64, 65535 } });
    MapWStrippedLocationSection(&stripped, 1, { { 3, 4, 128, 1 }, { 5, 6, 0, 0 } });
    stripped.U8(255);
    SmallSeed("locations-stripped", stripped.bytes);
    MapBytes bloated;
    MapWLocationsHeader(&bloated);
    MapWBloatedLocationSection(&bloated, 1, { { 1, 2, 3, 4 } });
    MapWBloatedLocationSection(&bloated, 0, {});
    MapWBloatedLocationEnd(&bloated);
    SmallSeed("locations-bloated", bloated.bytes);

    SmallSeed("light", MapWLightChunk({ { 1, 2, -3, 10, 500, { 1, 2, 3 }, 200 }, { 0, 0, 0, 0, 0, { 0, 0, 0 }, 0 } }));

    std::vector<MapWVisCell> cells(6);
    std::vector<uint8_t>     codes(256, 0);
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = (uint8_t)(i < 100 ? i % 3 : i < 200 ? 0 : 7);
    cells[0].codes   = MapWVisCodes(codes);
    cells[1].present = false;
    cells[2].codes   = MapWVisCodes(std::vector<uint8_t>(256, 4));
    cells[3].present = false;
    cells[4].codes   = MapWVisCodes(codes);
    cells[5].present = false;
    SmallSeed("visdata", MapWVisChunk(MapWVisHeights(cells)));

    SmallSeed("collision", MapWCollisionChunk({ { { 0, 0, 0 }, { 10, 0, 1 }, { 20, 0, 2 }, { 30, 0, 0 } },
                                           { { -5, -5, 3 }, { 5, 5, 0 } } }));
}

// The Water chunk: both flags with a full name list, another version, a
// short body, one name too few.
static void MapWaterSeeds () {
    Seed("MapWaterFuzz", "high", MapWaterFuzzInput(MapWaterChunkBody(1, 1), MapWaterNoiseNames(32)));
    Seed("MapWaterFuzz", "low", MapWaterFuzzInput(MapWaterChunkBody(1, 0), MapWaterNoiseNames(32)));
    Seed("MapWaterFuzz", "version2", MapWaterFuzzInput(MapWaterChunkBody(2, 1), u""));
    Seed("MapWaterFuzz", "short", MapWaterFuzzInput(MapWaterChunkBody(1, 1).substr(0, 4), u""));
    Seed("MapWaterFuzz", "names31", MapWaterFuzzInput(MapWaterChunkBody(1, 1), MapWaterNoiseNames(31)));
}

void MapSeeds () {
    MapWFile whole = MapWClientFile(2);
    whole.Put(MapWId(19, 2, true), MapWDeps({ u"sky.tga", u"water.tga" }));
    Seed("MapDataLoadFuzz", "whole", whole.Bytes());
    MapWFile sparse;
    sparse.Put(MapWId(0, 2), MapWHeader());
    sparse.Put(MapWId(12, 2), MapWParams());
    sparse.Put(MapWId(7, 2), MapWMission({ { 10, 20, 5, 1 } }, { { -1, -2, -5, 2 } }, { { 0x40000000u, 0 } }));
    Seed("MapDataLoadFuzz", "sparse", sparse.Bytes());
    MapWFile cut = MapWClientFile(2);
    cut.Put(MapWId(10, 2), MapWLocations(2, false));
    Seed("MapDataLoadFuzz", "locations-unended", cut.Bytes());

    MapWFile stripped = MapWClientFile(1);
    stripped.Put(MapWId(4, 1, true), MapWDeps({ u"tree.mdl" }, 0x76981124));
    Seed("MapDataBloatFuzz", "whole", stripped.Bytes());
    MapWFile bare;
    bare.Put(MapWId(0, 1), MapWHeader());
    Seed("MapDataBloatFuzz", "header-only", bare.Bytes());

    MapSmallSeeds();
    MapWaterSeeds();
}
