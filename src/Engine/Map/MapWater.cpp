// MapWater: the least water surface of a map: an empty layer.
// LEAST STAND-IN: the water surface and its chunk replace this file.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"

struct MapWater {
    u32 unused;
};

MapWater * MapWaterCreate () {
    return new MapWater{};
}

MapWater * MapWaterCreateFromChunk (unsigned bytes, const void * data, const wchar_t * deps) {
    return new MapWater{};
}

void MapWaterFree (MapWater * water) {
    ASSERT(water);
    delete water;
}
