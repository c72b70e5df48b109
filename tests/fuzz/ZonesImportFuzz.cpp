// ZonesImportFuzz: the map's Bloated Zones chunk from untrusted bytes, read with a dependency list of as many names as the first byte asks.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Zones/ZnInt.h"

#include <string.h>

// Names "m0.mdl" .. "mF.mdl" one after another, the first count of them kept.
// Built by hand: the fuzz build's wide characters are not the C library's.
static const wchar_t * Names (unsigned count) {
    static wchar_t names[16 * 7 + 1];
    unsigned       at = 0;
    for (unsigned i = 0; i < count; ++i) {
        const char plain[] = { 'm', "0123456789ABCDEF"[i], '.', 'm', 'd', 'l' };
        for (char c : plain)
            names[at++] = (wchar_t)c;
        names[at++] = 0;
    }
    names[at] = 0;
    return names;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 20)
        return 0;
    MapParams params;
    memset(&params, 0, sizeof(params));
    params.x0 = params.y0 = -12288;
    params.x1 = params.y1 = 12288;
    FuzzBlock chunk(data + 1, (unsigned)(size - 1));
    CZones *  zones = ZnCreateFromBloat(params, 0, chunk.bytes, chunk.data, Names(data[0] & 15));
    if (!zones)
        return 0;
    // What was accepted answers its queries inside its own arrays.
    for (const IZones::Zone * zone : zones->pop.zones) {
        FUZZ_CHECK(zone->def && zone->vertexCount >= 3 && zone->vertexCount <= ZN_MAX_VERTICES);
        FUZZ_CHECK(ZnZoneMaskFits(&zones->pop, zone));
        for (u32 level = 0; level < ZONE_LEVEL_COUNT; ++level)
            ZnZoneCellCoverage(&zones->pop, zone, level, zone->maskRect[0] >> 1, zone->maskRect[1] >> 1);
        ZnZoneContainsPoint(&zones->pop, zone, Vec2{ 0, 0 });
        ZnZoneContainsCircle(&zones->pop, zone, Vec2{ 100, 100 }, 50);
    }
    ZnDestroy(zones);
    return 0;
}
