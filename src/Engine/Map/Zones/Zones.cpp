// Zones: the least groundcover: no zones grow, placements a test sets, chunk bytes kept unread.
// LEAST STAND-IN: the groundcover zones and their chunk format replace this file.
#include "Engine/Map/Zones/Zones.h"

#include "Base/Rtl/Assert.h"

struct ZnZones {
    TrnTerrain *  terrain;
    Environment * environment;
};

struct ZnTestPlacement {
    ZnPlacement placement;
    unsigned    level;
};

static TArray<ZnTestPlacement> s_testPlacements;

ZnZones * ZnCreate (const MapParams & params, u32 flags) {
    return new ZnZones{};
}

ZnZones * ZnCreateFromBloat (const MapParams & params, u32 flags, unsigned bytes, const void * data,
                             const wchar_t * deps) {
    return new ZnZones{};
}

void ZnDestroy (ZnZones * zones) {
    ASSERT(zones);
    delete zones;
}

bool ZnDataBloat (const MapParams & params, unsigned bytes, const void * data, TArray<u8> * out) {
    ASSERT(out);
    out->SetCount(0);
    out->Append(static_cast<const u8 *>(data), bytes);
    return true;
}

void ZnSetTerrain (ZnZones * zones, TrnTerrain * terrain) {
    ASSERT(zones);
    zones->terrain = terrain;
}

void ZnSetEnvironment (ZnZones * zones, Environment * environment) {
    ASSERT(zones);
    zones->environment = environment;
}

void ZnBuildPlacements (ZnZones * zones, unsigned minLevel, TArray<ZnPlacement> * out) {
    ASSERT(zones);
    ASSERT(out);
    for (const ZnTestPlacement & entry : s_testPlacements)
        if (entry.level >= minLevel)
            out->Add(entry.placement);
}

//============================================================================
// Test seam
//============================================================================
void ZnAddPlacementForTest (const ZnPlacement & placement, unsigned level) {
    s_testPlacements.Add(ZnTestPlacement{ placement, level });
}

void ZnClearForTest () {
    s_testPlacements.Free();
}
