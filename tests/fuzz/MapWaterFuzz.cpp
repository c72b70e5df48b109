// MapWaterFuzz: the Water chunk import from untrusted bytes: its body and its list of noise names.
#include "FuzzUtil.h"

#include "Engine/Map/MapWater.h"

#include <string.h>
#include <vector>

// Input: a 2-byte body length, the body, then the dependency list's two-byte
// characters; the list is closed with two empty names as the map's reader
// closes what it read.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 1 << 20)
        return 0;
    unsigned bodyBytes = data[0] | data[1] << 8;
    if (bodyBytes > size - 2)
        bodyBytes = (unsigned)(size - 2);
    FuzzBlock body(data + 2, bodyBytes);
    const size_t rest = size - 2 - bodyBytes;
    std::vector<wchar_t> deps(rest / 2 + 2, 0);
    memcpy(deps.data(), data + 2 + bodyBytes, rest / 2 * 2);
    for (const wchar_t * list : {(const wchar_t *)deps.data(), (const wchar_t *)nullptr}) {
        MapWater * water = MapWaterCreateFromChunk(body.bytes, body.data, list);
        FUZZ_CHECK(water);
        FUZZ_CHECK(MapWaterGetReflectQuality(water) <= 1);
        const unsigned names = MapWaterGetNoiseNameCount(water);
        FUZZ_CHECK(names == 0 || names == MAP_WATER_NOISE_FRAMES);
        FUZZ_CHECK(MapWaterGetTechnique(water) == MAP_WATER_TECHNIQUE_NONE);
        MapWaterFree(water);
    }
    return 0;
}
