// TrnImportFuzz: a Bloated terrain payload from untrusted bytes: imported, its grids, lists and shadows walked, its chunks lit, its ground asked, destroyed.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Terrain/TrnData.h"

#include <math.h>

// A normal of finite parts that does not point down.
static bool IsUpOrNone (const Vec3 & normal) {
    return isfinite(normal.x) && isfinite(normal.y) && isfinite(normal.z) && !(normal.z > 0);
}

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
    // The interactive context makes light maps; the process ends in its own.
    static PropContext * s_interactive = PropContextCreate(PROP_FLAG_INTERACTIVE);
    struct ContextScope {
        PropContext * previous = PropContextGet();
        ContextScope () { PropContextSet(s_interactive); }
        ~ContextScope () { PropContextSet(previous); }
    } scope;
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

    // The first chunks lit at every level from the payload's intensities,
    // shadows and full-shadow cells, and relit from its heights.
    TrnTexState * state = &terrain->texturing;
    unsigned      lit   = 0;
    for (unsigned cy = 0; cy < terrain->chunks.y && lit < 4; ++cy)
        for (unsigned cx = 0; cx < terrain->chunks.x && lit < 4; ++cx, ++lit) {
            const Coord2u at    = { cx, cy };
            const unsigned level = lit;
            TrnChunkGetOrCreate(&terrain->chunkMgr, at);
            TrnTexIntensityChunk(state, terrain, Rect2u{ 32 * cx, 32 * cy, 32 * cx + 33, 32 * cy + 33 });
            TrnTexLightShadowMask(state, terrain, at);
            u32 step = 0;
            while (step < TRN_TEX_STEP_ENCODE)
                step = TrnTexStepLightRows(state, terrain, at, level, step);
            TrnTexStepLightEncode(state, level);
            FUZZ_CHECK(state->m_lightMap);
            TrnTexLightRelease(state);
        }

    // The ground under points and circles spread over and around the map.
    const TrnRect & rect = terrain->mapRect;
    for (unsigned i = 0; i < 16; ++i) {
        const float x = rect.x0 - 100 + (rect.x1 - rect.x0 + 200) * (float)(i % 4) / 3.0f;
        const float y = rect.y0 - 100 + (rect.y1 - rect.y0 + 200) * (float)(i / 4) / 3.0f;
        // Up is -z; a NaN would pass that test alone.
        Vec3        normal;
        TrnQueryGeoNormal(terrain, Vec3{ x, y, 0 }, &normal);
        FUZZ_CHECK(IsUpOrNone(normal));
        const Circle circle = { x, y, 50.0f + 150.0f * (float)i };
        TrnQueryGeoCircle(terrain, circle, &normal);
        FUZZ_CHECK(IsUpOrNone(normal));
        float altitude = 0;
        normal         = Vec3{ 0, 0, 0 };
        TrnQueryAlt(terrain, circle, &altitude, &normal);
        FUZZ_CHECK(isfinite(altitude) && IsUpOrNone(normal));
        Coord2u coord;
        TrnQueryCoord(terrain, Vec2{ x, y }, &coord);
        TrnQueryLightMapAlphaFull(terrain, Vec2{ x, y });
        const float world[4] = { x - 500, y - 300, x + 500, y + 300 };
        Rect2u      window;
        TrnQueryHeights(terrain, world, 1u << (i % 6), &window, nullptr, nullptr);
    }
    TrnDestroy(terrain);
    return 0;
}
