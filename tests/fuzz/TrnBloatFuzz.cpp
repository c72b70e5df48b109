// TrnBloatFuzz: a Stripped terrain payload from untrusted bytes: bloated over the rectangle its header names, and what the bloat writes imported.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"

static u32 ReadU32 (const u8 * p) {
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock chunk(data, (unsigned)size);
    // The map rectangle agrees with the header word where there is one, so
    // that the bloat goes past its header; small terrains only, to keep
    // each run quick.
    MapParams params {};
    params.x1 = 3072;
    params.y1 = 3072;
    if (size >= 13) {
        const u32 packed = ReadU32(chunk.data + 9);
        const u32 across = (packed >> 24) + 1, down = ((packed >> 16) & 0xFF) + 1;
        if (across * down > 64)
            return 0;
        params.x1 = 3072.0f * across;
        params.y1 = 3072.0f * down;
    }
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<u8> out;
    if (TrnDataBloat(params, chunk.bytes, chunk.data, &progress, &out)) {
        // Lists of no tiles bloat to no section, which the import refuses;
        // everything else the bloat writes imports.
        TrnTerrain * terrain = TrnDataImport(params, 0, out.Count(), out.Data(), L"", &progress);
        if (terrain)
            TrnDestroy(terrain);
    }
    return 0;
}
