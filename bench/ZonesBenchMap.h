// ZonesBenchMap: the dense generated groundcover map the zones' benchmarks populate, with the model files its props grow from.
#pragma once

#include "BenchModelFile.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"
#include "Engine/Model/Model.h"

#include "../tests/Engine/Map/Zones/ZonesWriter.h"

#include <stdio.h>
#include <string.h>
#include <string>

// The props' model files, one per level: a tuft of grass the clusters
// merge, then four small solids of growing size.
static const wchar_t * const s_zonesBenchFiles[5] = { L"ZonesBenchGrass.mdl", L"ZonesBenchBush.mdl",
                                                      L"ZonesBenchRock.mdl", L"ZonesBenchShrub.mdl",
                                                      L"ZonesBenchTree.mdl" };

static const float s_zonesBenchSizes[5] = { 4, 12, 24, 50, 100 };

struct ZonesBenchMap {
    MapParams    params;
    std::wstring deps;
    TrnTerrain * terrain = nullptr;
    CZones *     zones   = nullptr;
    bool         served  = false;

    // Every file in the working folder, where the loader reads them: the
    // props are created from real files as in the game, not from the
    // placeholders of absent ones.
    bool Serve () {
        BenchStillSkel still;
        ModelSkeletonData & skel = still.skel;
        for (u32 L = 0; L < 5; ++L) {
            const float radius = s_zonesBenchSizes[L];
            BenchMesh   mesh;
            if (L == 0)
                mesh.Tuft(3, 16, 24);
            else
                mesh.Sphere(4, radius);
            BenchModelGeom file;
            // The clusters take a two-sided model of one plain layer.
            if (L == 0)
                file.Init(mesh, 1, 0x80, 7);
            else
                file.Init(mesh, 1);
            for (Vec3 & b : skel.m_bounds)
                b = Vec3 { radius, 2 * radius, 0 };
            if (!BenchModelServe(s_zonesBenchFiles[L], skel, file.geom))
                return false;
        }
        served = true;
        // As the game does: loaded files stay cached while no model uses them.
        ModelSetStartFlag(1);
        return true;
    }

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
    // slot offered, on flat ground, every cell seen, at density 2: as thick
    // as groundcover grows. The caller's device (CBenchDevice) must be up.
    // False, with the bench's name, when the chunk is refused.
    bool Make (const char * bench) {
        MapVisMarkAllVisible();
        ZnSetDensity(2);
        if (!Serve()) {
            printf("%s: the model files could not be served\n", bench);
            return false;
        }
        memset(&params, 0, sizeof(params));
        params.x1 = 30720;
        params.y1 = 30720;
        ZnWChunk chunk;
        ZnWDef   def;
        def.id          = 1;
        const float * size = s_zonesBenchSizes;
        def.models = { Model(size[0], 0, u"ZonesBenchGrass.mdl"), Model(size[1], 0, u"ZonesBenchBush.mdl"),
                       Model(size[2], 1, u"ZonesBenchRock.mdl"), Model(size[3], 2, u"ZonesBenchShrub.mdl"),
                       Model(size[4], 0, u"ZonesBenchTree.mdl") };
        chunk.defs      = { def };
        chunk.modelList = { { 0, 2 } };
        ZnWZone zone    = ZnWChunk::Square(1, 10, 10, params.x1 - 10, params.y1 - 10);
        zone.q          = 40000;    // the zone lies below the flat ground
        zone.seed       = 9;
        chunk.zones     = { zone };
        const std::string stripped = chunk.Build();
        TArray<u8>        bloated;
        if (!ZnDataBloat(params, (unsigned)stripped.size(), stripped.data(), &bloated)) {
            printf("%s: the chunk was refused\n", bench);
            return false;
        }
        const std::u16string deps16 = chunk.Deps();
        deps.assign(deps16.begin(), deps16.end());
        terrain = TrnCreateFromStrip(params, 0);
        zones   = ZnCreateFromBloat(params, 0, bloated.Count(), bloated.Data(), deps.c_str());
        if (!zones) {
            printf("%s: the chunk was refused\n", bench);
            return false;
        }
        ZnSetTerrain(zones, terrain);
        return true;
    }

    ~ZonesBenchMap () {
        if (zones)
            ZnDestroy(zones);
        if (terrain)
            TrnDestroy(terrain);
        if (served)
            ModelShutdown();
        for (const wchar_t * name : s_zonesBenchFiles)
            if (served)
                BenchModelWithdraw(name);
    }
};
