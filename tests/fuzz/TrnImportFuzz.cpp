// TrnImportFuzz: a Bloated terrain payload from untrusted bytes: imported, its grids, lists and shadows walked, destroyed.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnData.h"

#include <math.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 22)
        return 0;
    FuzzBlock  chunk(data, (unsigned)size);
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    // The rectangle never limits the import: its dims come from the header.
    MapParams params {};
    params.x1 = 6144;
    params.y1 = 6144;
    static const wchar_t deps[] = L"shiny\0tile\0";
    TrnTerrain * terrain = TrnDataImport(params, 0x08, chunk.bytes, chunk.data, deps, &progress);
    if (!terrain)
        return 0;
    TrnMapMgr * mgr = &terrain->mapMgr;
    FUZZ_CHECK((u64)mgr->dims.x * mgr->dims.y <= TRN_MAX_CELLS);
    FUZZ_CHECK(mgr->GetTileCount() && mgr->GetTileCount() == mgr->tileIds.Count());
    for (unsigned y = 0; y <= mgr->dims.y; y += 7)
        for (unsigned x = 0; x <= mgr->dims.x; x += 5) {
            float z;
            memcpy(&z, TileGridCell(&mgr->heights, x, y), sizeof(z));
            FUZZ_CHECK(isfinite(z));
            FUZZ_CHECK(*TileGridCell(&mgr->tileIndex, x, y) < mgr->GetTileCount());
        }
    for (unsigned i = 0; i < mgr->ranges.Count(); ++i)
        FUZZ_CHECK(mgr->ranges[i].min <= mgr->ranges[i].max);
    u8 * map = new u8[TRN_SHADOW_MAP_BYTES];
    for (unsigned cy = 0; cy < terrain->chunks.y; ++cy)
        for (unsigned cx = 0; cx < terrain->chunks.x; ++cx)
            TrnMapShadowDecode(&mgr->shadows, Coord2u{ cx, cy }, map);
    delete[] map;
    TArray<u8> written;
    TrnMapShadowWrite(&mgr->shadows, &written);
    TrnDestroy(terrain);
    return 0;
}
