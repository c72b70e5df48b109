// MapDataLoadFuzz: a client map file from untrusted bytes through the load driver and the least layers, then destroyed.
#include "FuzzUtil.h"

#include "Engine/Map/MapInt.h"

// Input: the map file's bytes, as stream 1 of its archive file holds them.

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (!size || size > 1 << 20)
        return 0;
    FuzzBlock  file(data, (unsigned)size);
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Map * map = MapDataLoad(MAP_TYPE_CLIENT, L"fuzz.map", file.bytes, file.data, &progress);
    // A failed load leaves the tracker as it found it.
    FUZZ_CHECK(progress.m_tasks.Count() == 1);
    if (map) {
        FUZZ_CHECK(map->terrain && map->zones && map->props && map->environment && map->sound);
        MapDataDestroy(map);
    }
    return 0;
}
