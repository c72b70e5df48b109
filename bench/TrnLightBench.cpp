// TrnLightBench: the light-map steps of a chunk's texture task (shadow mask, light rows and encoding at every level), per charged budget unit.
#include "Bench.h"

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/TileGrid.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnCodec.h"

#include <random>
#include <stdio.h>
#include <string.h>

namespace {

// One chunk of rolling light with shadows in patches: its intensities, its
// mask's runs in the shadow store and a few wholly shadowed cells.
TrnTerrain * MakeTerrain () {
    MapParams p = {};
    p.x1        = 3072;
    p.y1        = 3072;
    TrnTerrain * terrain = TrnCreateFromStrip(p, 0);
    TrnMapMgr *  mgr     = &terrain->mapMgr;
    std::mt19937 rng(122);
    for (unsigned y = 0; y <= 32; ++y)
        for (unsigned x = 0; x <= 32; ++x)
            *TileGridCell(&mgr->intensity, x, y) = (u8)(128 + (int)(rng() % 120) - 60);
    static u8 bits[TRN_SHADOW_MAP_BYTES];
    for (unsigned y = 0; y < TRN_SHADOW_BITS; ++y)
        for (unsigned k = 0; k < TRN_SHADOW_LINE_BYTES; ++k)
            bits[y * TRN_SHADOW_LINE_BYTES + k] = ((y / 24 + k / 3) % 3 == 0) ? 0xFF : (k + y) % 11 == 0 ? 0x3C : 0;
    static u8      runs[65536];
    const unsigned bytes = TrnCodecShadowEncode(bits, TRN_SHADOW_BITS, TRN_SHADOW_LINE_BYTES, TRN_SHADOW_BITS, runs,
                                                sizeof(runs));
    TrnShadowStore * store = &mgr->shadows;
    store->m_shadowData.SetCount(bytes);
    memcpy(store->m_shadowData.Data(), runs, bytes);
    store->records[0].bytes  = bytes;
    store->records[0].offset = 0;
    for (unsigned i = 0; i < TRN_SHADOW_CELL_BYTES; i += 9)
        store->cells[i] = 0x18;
    TrnChunkGetOrCreate(&terrain->chunkMgr, Coord2u{ 0, 0 });
    return terrain;
}

struct Step {
    const char * name;
    unsigned     units;
    double       seconds;
    double       bare;
    unsigned     bytes;     // what the step writes, copied by the bare program
};

} // namespace

int main () {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    TrnTerrain *   terrain = MakeTerrain();
    TrnTexState *  state   = &terrain->texturing;
    const Coord2u  chunk   = { 0, 0 };
    static u8      sink[TRN_TEX_LIGHT_BUFFER_BYTES];
    const int      runs    = 50;

    std::vector<Step> steps;
    auto bareCopy = [&](unsigned bytes) {
        return BenchTime([&] {
            memcpy(sink, state->lightBuffer, bytes);
            BenchKeep(sink);
        }, runs);
    };
    steps.push_back({ "shadow mask", TRN_TEX_SHADOW_COST,
                      BenchTime([&] { BenchKeep(TrnTexLightShadowMask(state, terrain, chunk)); }, runs), 0,
                      TRN_SHADOW_MAP_BYTES });
    for (unsigned level = 0; level < TRN_TEX_LIGHT_LEVELS; ++level) {
        static char rowName[4][32], encName[4][32];
        snprintf(rowName[level], sizeof(rowName[level]), "light rows level %u", level);
        snprintf(encName[level], sizeof(encName[level]), "light encoding level %u", level);
        const unsigned side = 256u >> level;
        // Each row step on its own: the last one (level 0 has two) is timed.
        const u32 last = TrnTexLightRowSteps(level) - 1;
        steps.push_back({ rowName[level], TrnTexLightRowCost(level),
                          BenchTime([&] { BenchKeep(TrnTexStepLightRows(state, terrain, chunk, level, last)); }, runs),
                          0, side * side / TrnTexLightRowSteps(level) });
        steps.push_back({ encName[level], TrnTexLightEncodeCost(level),
                          BenchTimeAfter([&] { TrnTexLightRelease(state); },
                                         [&] { TrnTexStepLightEncode(state, level); }, runs),
                          0, side * side });
        TrnTexLightRelease(state);
    }
    bool   met   = true;
    double worst = 0;
    for (Step & s : steps) {
        s.bare = bareCopy(s.bytes);
        BenchReport(s.name, s.seconds, "bare copy of its output", s.bare, s.units);
        const double msPer1000 = s.seconds * 1e3 * 1000.0 / s.units;
        worst                  = msPer1000 > worst ? msPer1000 : worst;
        met                    = met && msPer1000 <= 1.0;
        printf("    %u units: %.4f ms, %.4f ms per 1,000 units\n", s.units, s.seconds * 1e3, msPer1000);
    }
    printf("goal <= 1 ms per 1,000 units for every step: worst %.4f ms, %s\n", worst, met ? "met" : "MISSED");
    TrnDestroy(terrain);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
