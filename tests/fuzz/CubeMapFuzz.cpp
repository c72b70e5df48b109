// CubeMapFuzz: the map's CubeMap chunk from untrusted bytes: imported, searched for its nearest sample and its first, freed.
#include "FuzzUtil.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Map/CubeMap/CubeMap.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock chunk(data, (unsigned)size);
    unsigned  handlesBefore, chunks;
    HandleGetCounts(&handlesBefore, &chunks);
    if (CubeMapSamples * cubeMap = CubeMapCreateFromData(chunk.bytes, chunk.data, L"")) {
        FUZZ_CHECK(CubeMapFindNearest(cubeMap, Vec3 { 0, 0, 0 }) != nullptr);
        FUZZ_CHECK(CubeMapFindNearest(cubeMap, Vec3 { 1e30f, -1e30f, 5 }) != nullptr);
        if (HGrTexture first = CubeMapGetFirst(cubeMap, CUBEMAP_KIND_FIRST))
            HandleClose(first);
        CubeMapDestroy(cubeMap);
    }
    // Every texture made, the white ones of undecodable samples included,
    // went with the set or with the refused chunk.
    unsigned handlesAfter;
    HandleGetCounts(&handlesAfter, &chunks);
    FUZZ_CHECK(handlesAfter == handlesBefore);
    return 0;
}
