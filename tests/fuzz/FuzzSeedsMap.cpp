// FuzzSeedsMap: the seeds of the map file targets, written by the tests' own map writer.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/MapFileWriter.h"

static void Seed (const char * target, const char * name, const std::string & bytes) {
    WriteSeed(target, name, bytes.data(), bytes.size());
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
}
