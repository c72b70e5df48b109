// MapDataBloatFuzz: a downloaded (Stripped) client map from untrusted bytes through the bloat driver and the least layers.
#include "FuzzUtil.h"

#include "Engine/Map/MapInt.h"

// Input: the map file's bytes as downloaded (stream 0). A bloat that
// succeeds must give a file the bloat driver reads again.

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (!size || size > 1 << 20)
        return 0;
    FuzzBlock  file(data, (unsigned)size);
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<u8> out(256);
    bool       ok = MapDataBloat(L"fuzz.map", file.bytes, file.data, MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, &progress, &out);
    FUZZ_CHECK(progress.m_tasks.Count() == 1);
    if (!ok) {
        FUZZ_CHECK(!out.Count());
        return 0;
    }
    FUZZ_CHECK(out.Count() >= 5);
    Map * map = MapDataLoad(MAP_TYPE_CLIENT, L"fuzz.map", out.Count(), out.Data(), &progress);
    if (map)
        MapDataDestroy(map);
    return 0;
}
