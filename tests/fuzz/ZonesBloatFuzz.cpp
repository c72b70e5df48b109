// ZonesBloatFuzz: the map's Stripped Zones chunk from untrusted bytes, bloated twice to the same bytes and the result read back.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Zones/ZnInt.h"

#include <string.h>

// Enough names for any definitions the bloat lets through to take theirs:
// one name repeated.
static const wchar_t * Names () {
    static wchar_t names[4096 * 2 + 1];
    if (!names[0])
        for (unsigned i = 0; i < 4096; ++i)
            names[2 * i] = (wchar_t)('a' + i % 26);
    return names;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    MapParams params;
    memset(&params, 0, sizeof(params));
    // A small map: every zone's mask is computed cell by cell.
    params.x0 = params.y0 = -3072;
    params.x1 = params.y1 = 3072;
    FuzzBlock  chunk(data, (unsigned)size);
    TArray<u8> first;
    if (!ZnDataBloat(params, chunk.bytes, chunk.data, &first))
        return 0;
    TArray<u8> second;
    FUZZ_CHECK(ZnDataBloat(params, chunk.bytes, chunk.data, &second));
    FUZZ_CHECK(first.Count() == second.Count() && !memcmp(first.Data(), second.Data(), first.Count()));
    // The bloat checks all it can without the names; the read may still
    // refuse a level-0 model the list does not name.
    FuzzBlock bloated(first.Data(), first.Count());
    if (CZones * zones = ZnCreateFromBloat(params, 0, bloated.bytes, bloated.data, Names()))
        ZnDestroy(zones);
    return 0;
}
