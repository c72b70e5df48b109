// ZonesBenchMap: the dense generated groundcover map the zones' benchmarks populate.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"

#include "../tests/Engine/Map/Zones/ZonesWriter.h"

#include <string.h>
#include <string>

struct ZonesBenchMap {
    MapParams    params;
    std::wstring deps;
    TrnTerrain * terrain = nullptr;
    CZones *     zones   = nullptr;

    static ZnWModel Model (float size, u8 pattern, std::u16string name) {
        ZnWModel m;
        m.size    = size;
        m.pattern = pattern;
        m.density = 1;
        m.scale   = 0.2f;
        m.names   = { name };
        return m;
    }

    // One zone over a 30,720-unit map with a model at every level, every
    // slot offered, on flat ground: as thick as groundcover grows. False when
    // the chunk is refused.
    bool Make () {
        memset(&params, 0, sizeof(params));
        params.x1 = 30720;
        params.y1 = 30720;
        ZnWChunk chunk;
        ZnWDef   def;
        def.id          = 1;
        def.models      = { Model(4, 0, u"grass.mdl"), Model(12, 0, u"bush.mdl"), Model(24, 1, u"rock.mdl"),
                            Model(50, 2, u"shrub.mdl"), Model(100, 0, u"tree.mdl") };
        chunk.defs      = { def };
        chunk.modelList = { { 0, 2 } };
        ZnWZone zone    = ZnWChunk::Square(1, 10, 10, params.x1 - 10, params.y1 - 10);
        zone.q          = 40000;    // the zone lies below the flat ground
        zone.seed       = 9;
        chunk.zones     = { zone };
        const std::string stripped = chunk.Build();
        TArray<u8>        bloated;
        if (!ZnDataBloat(params, (unsigned)stripped.size(), stripped.data(), &bloated))
            return false;
        const std::u16string deps16 = chunk.Deps();
        deps.assign(deps16.begin(), deps16.end());
        terrain = TrnCreateFromStrip(params, 0);
        zones   = ZnCreateFromBloat(params, 0, bloated.Count(), bloated.Data(), deps.c_str());
        if (!zones)
            return false;
        ZnSetTerrain(zones, terrain);
        return true;
    }

    ~ZonesBenchMap () {
        if (zones)
            ZnDestroy(zones);
        if (terrain)
            TrnDestroy(terrain);
    }
};
