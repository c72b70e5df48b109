// MapChunks: the chunk table and the handlers that forward each chunk type to its layer.
#include "Engine/Map/MapInt.h"
#include "Engine/Map/MapWater.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Environment/Environment.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/PathEngine/PathEngine.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Shore/Shore.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/Zones.h"

// Handlers that take only the Bloated stage.
#define REQUIRE_BLOAT(stage)       \
    switch (stage) {               \
        case MAP_STAGE_BLOAT: break; \
        DEFAULT_FATAL(stage);      \
    }

static unsigned FormatLevel (const MapParams & params) {
    return params.flags >> MAP_PARAMS_FORMAT_SHIFT;
}

//============================================================================
// Terrain
//============================================================================
static void TerrainCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT_TEXT(type == MAP_TYPE_CLIENT, "Client cannot create server maps");
    ASSERT(!map->terrain);
    map->terrain = TrnCreateFromStrip(map->params, map->params.flags);
    ASSERT_TEXT(map->terrain, "map->terrain");
    ASSERT_TEXT(map->zones, "map->zones");
    ZnSetTerrain(map->zones, map->terrain);
}

static bool TerrainLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                         const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->terrain);
    if (type == MAP_TYPE_SERVER) {
        LogPrint(LOG_ERROR, "Clients cannot create server maps");
        return false;
    }
    if (type != MAP_TYPE_CLIENT)
        return false;
    map->terrain = Terrain(map->params, map->params.flags, bytes, data, deps, progress);
    if (!map->terrain)
        return false;
    ASSERT_TEXT(map->zones, "map->zones");
    ZnSetTerrain(map->zones, map->terrain);
    return true;
}

static void TerrainDestroy (unsigned stage, Map * map) {
    if (map->terrain) {
        TrnDestroy(map->terrain);
        map->terrain = nullptr;
    }
}

static bool TerrainBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                          MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (type != MAP_TYPE_CLIENT && type != MAP_TYPE_EDIT_BLOATED) {
        LogPrint(LOG_ERROR, "Clients cannot bloat server maps");
        return false;
    }
    MsProgressPush(progress, 0.5f);
    bool ok = TrnDataBloat(state->params, bytes, data, progress, out);
    MsProgressPop(progress);
    if (!ok)
        return false;
    MsProgressPush(progress, 0.5f);
    // The bytes just written are read back for the path and sight bloats;
    // bytes that do not import make the chunk corrupt.
    state->terrain = Terrain(state->params, state->params.flags, out->Count(), out->Data(), deps, progress);
    // A map without a Zones chunk has no zones in the run to hand it to.
    if (state->terrain && state->zones)
        ZnSetTerrain(state->zones, state->terrain);
    MsProgressPop(progress);
    return state->terrain != nullptr;
}

//============================================================================
// Zones
//============================================================================
static void ZonesCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->zones);
    map->zones = ZnCreate(map->params, map->params.flags);
    ASSERT_TEXT(map->zones, "map->zones");
}

static bool ZonesLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                       const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->zones);
    map->zones = ZnCreateFromBloat(map->params, map->params.flags, bytes, data, deps);
    return map->zones != nullptr;
}

static void ZonesDestroy (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->zones) {
        ZnDestroy(map->zones);
        map->zones = nullptr;
    }
}

static bool ZonesBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                        MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (!ZnDataBloat(state->params, bytes, data, out))
        return false;
    state->zones = ZnCreateFromBloat(state->params, state->params.flags, out->Count(), out->Data(), deps);
    return state->zones != nullptr;
}

//============================================================================
// Props
//============================================================================
static void PropsCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->props);
    map->props = PrCreate(map->params);
    ASSERT_TEXT(map->props, "map->props");
}

static bool PropsLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                       const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->props);
    if (type != MAP_TYPE_CLIENT) {
        LogPrint(LOG_ERROR, "Only clients can bloat client maps");
        return false;
    }
    map->props = PrDataImport(map->params, bytes, data, deps, 0);
    return map->props != nullptr;
}

static void PropsDestroy (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->props) {
        PrDestroy(map->props);
        map->props = nullptr;
    }
}

static bool PropsBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                        MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (type == MAP_TYPE_SERVER) {
        LogPrint(LOG_ERROR, "Only servers can bloat server maps");
        return false;
    }
    MsProgressPush(progress, 0.9f);
    bool ok = PrDataBloat(state->params, bytes, data, deps, progress, out);
    MsProgressPop(progress);
    MsProgressPush(progress, 0.1f);
    if (ok) {
        state->props = PrDataImport(state->params, out->Count(), out->Data(), deps, 1);
        ok           = state->props != nullptr;
    }
    MsProgressPop(progress);
    return ok;
}

//============================================================================
// Water
//============================================================================
static void WaterCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->water);
    map->water = MapWaterCreate();
    ASSERT_TEXT(map->water, "map->water");
}

static bool WaterLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                       const wchar_t * deps, MsProgress * progress, Map * map) {
    ASSERT(!map->water);
    map->water = MapWaterCreateFromChunk(bytes, data, deps);
    return map->water != nullptr;
}

static void WaterDestroy (unsigned stage, Map * map) {
    if (map->water) {
        MapWaterFree(map->water);
        map->water = nullptr;
    }
}

//============================================================================
// Mission
//============================================================================
static void MissionCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    MapMissionInit(&map->mission);
}

static bool MissionLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                         const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    return MapMissionImport(&map->mission, bytes, data);
}

//============================================================================
// Path
//============================================================================
static void PathCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->path);
    const Vec2 origin = { 0, 0 };
    map->path         = PathCreateFromStartPoints(map->params.guid, 1, &origin);
    ASSERT_TEXT(map->path, "map->path");
}

static bool PathLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                      const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->path);
    map->path = PathCreateFromBloat(map->params.guid, bytes, data, progress);
    return map->path != nullptr;
}

static void PathDestroyHandler (unsigned stage, Map * map) {
    if (map->path) {
        PathDestroy(map->path);
        map->path = nullptr;
    }
}

static bool PathBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                       MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (type == MAP_TYPE_SERVER) {
        LogPrint(LOG_ERROR, "Only servers can bloat server maps");
        return false;
    }
    if (!state->terrain || !state->props)
        return false;
    return PathDataBloat(FormatLevel(state->params), state->params, state->params.flags, bytes, data, state->terrain,
                         state->props, state->zones, state->collision, out);
}

//============================================================================
// Environment
//============================================================================
static void EnvironmentCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT_TEXT(map->terrain, "map->terrain");
    ASSERT(!map->environment);
    map->environment = EnvCreateDefault(map->params);
    ASSERT_TEXT(map->environment, "map->environment");
}

static bool EnvironmentLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes,
                             const void * data, const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->environment);
    map->environment = EnvCreateFromData(map->params, bytes, data, deps, map->terrain, map->water);
    if (!map->environment)
        return false;
    ASSERT_TEXT(map->zones, "map->zones");
    ZnSetEnvironment(map->zones, map->environment);
    return true;
}

static void EnvironmentDestroy (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->environment) {
        EnvDestroy(map->environment);
        map->environment = nullptr;
    }
}

//============================================================================
// Locations
//============================================================================
static void LocationsCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->locations);
    map->locations = MapLocationsCreate();
    ASSERT_TEXT(map->locations, "map->locations");
}

static bool LocationsLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                           const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->locations);
    map->locations = MapLocationsImport(bytes, data);
    return map->locations != nullptr;
}

static void LocationsDestroy (unsigned stage, Map * map) {
    if (map->locations) {
        MapLocationsFree(map->locations);
        map->locations = nullptr;
    }
}

static bool LocationsBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                            MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (type == MAP_TYPE_SERVER) {
        LogPrint(LOG_ERROR, "Only servers can bloat server maps");
        return false;
    }
    return MapLocationsBloat(bytes, data, out);
}

//============================================================================
// Map parameters
//============================================================================
static void ParamsCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    MapParamsInit(&map->params, size);
}

static bool ParamsLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                        const wchar_t * deps, MsProgress * progress, Map * map) {
    return MapParamsImport(&map->params, filename, bytes, data);
}

static bool ParamsBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                         MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    // The chunk is copied by the driver; the later chunks' bloats need its
    // rectangle and format, which do not depend on the file's name.
    return MapParamsImport(&state->params, L"FILT", bytes, data);
}

//============================================================================
// Collision
//============================================================================
static void CollisionCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->collision);
    map->collision = MapCollisionCreate();
    ASSERT_TEXT(map->collision, "map->collision");
}

static bool CollisionLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                           const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->collision);
    // Only the path bloat reads the lines: the loaded map keeps none.
    map->collision = MapCollisionCreate();
    return map->collision != nullptr;
}

static void CollisionDestroy (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->collision) {
        MapCollisionFree(map->collision);
        map->collision = nullptr;
    }
}

static bool CollisionBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                            MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (type != MAP_TYPE_CLIENT && type != MAP_TYPE_EDIT_BLOATED) {
        LogPrint(LOG_ERROR, "Cannot bloat server collision data");
        return false;
    }
    out->Append(static_cast<const u8 *>(data), bytes);
    state->collision = MapCollisionImport(bytes, data);
    return state->collision != nullptr;
}

//============================================================================
// Light
//============================================================================
static void LightCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->light);
    map->light = MapLightCreate();
    ASSERT_TEXT(map->light, "map->light");
}

static bool LightLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                       const wchar_t * deps, MsProgress * progress, Map * map) {
    ASSERT(!map->light);
    MapLight * light = MapLightCreate();
    if (!MapLightImport(light, bytes, data)) {
        MapLightFree(light);
        return false;
    }
    map->light = light;
    return true;
}

static void LightDestroy (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->light) {
        MapLightFree(map->light);
        map->light = nullptr;
    }
}

//============================================================================
// Shore
//============================================================================
static void ShoreCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->shore);
    map->shore = ShrCreate(map->params);
    ASSERT_TEXT(map->shore, "map->shore");
}

static bool ShoreLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                       const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->shore);
    map->shore = ShrDataImport(map->params, bytes, data, deps);
    return map->shore != nullptr;
}

static void ShoreDestroy (unsigned stage, Map * map) {
    if (map->shore) {
        ShrDestroy(map->shore);
        map->shore = nullptr;
    }
}

//============================================================================
// Sight
//============================================================================
static void SightCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->sight);
    map->sight = StCreate(map->params.guid, map->params);
    ASSERT_TEXT(map->sight, "map->sight");
}

static bool SightLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                       const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->sight);
    map->sight = StCreateFromBloat(map->params.guid, map->params, bytes, data);
    return map->sight != nullptr;
}

static void SightDestroy (unsigned stage, Map * map) {
    if (map->sight) {
        StDestroy(map->sight);
        map->sight = nullptr;
    }
}

static bool SightBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                        MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (type == MAP_TYPE_SERVER) {
        LogPrint(LOG_ERROR, "Only servers can bloat server maps");
        return false;
    }
    if (!state->props)
        return false;
    return StDataBloat(state->params, state->params.flags, bytes, data, state->props, state->zones, progress,
                       out);
}

//============================================================================
// Sound
//============================================================================
static void SoundCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT_TEXT(map->environment, "map->environment");
    ASSERT(!map->sound);
    map->sound = MapSoundCreate();
    ASSERT_TEXT(map->sound, "map->sound");
}

static bool SoundLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                       const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->sound);
    map->sound = MapSoundImport(bytes, data, deps);
    return map->sound != nullptr;
}

static void SoundDestroy (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->sound) {
        MapSoundFree(map->sound);
        map->sound = nullptr;
    }
}

//============================================================================
// Cube map
//============================================================================
static void CubeMapCreateHandler (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress,
                                  Map * map) {
    ASSERT(!map->cubeMap);
    map->cubeMap = CubeMapCreate();
    ASSERT_TEXT(map->cubeMap, "map->cubeMap");
}

static bool CubeMapLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                         const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->cubeMap);
    map->cubeMap = CubeMapCreateFromData(bytes, data, deps);
    return map->cubeMap != nullptr;
}

static void CubeMapDestroyHandler (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->cubeMap) {
        CubeMapDestroy(map->cubeMap);
        map->cubeMap = nullptr;
    }
}

//============================================================================
// Visibility heights
//============================================================================
static void VisDataCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    // A map without heights lets the visibility layer treat every chunk as flat.
}

static bool VisDataLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes, const void * data,
                         const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->visData);
    // Bad heights only cost culling: the map loads without them.
    map->visData = MapVisDataImport(map->params, bytes, data);
    return true;
}

static void VisDataDestroy (unsigned stage, Map * map) {
    if (map->visData) {
        MapVisDataFree(map->visData);
        map->visData = nullptr;
    }
}

//============================================================================
// Occluders
//============================================================================
static void OccludersCreateHandler (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress,
                                    Map * map) {
    ASSERT(!map->occluders);
    map->occluders = OccludersCreate();
    ASSERT_TEXT(map->occluders, "map->occluders");
}

static bool OccludersLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes,
                           const void * data, const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->occluders);
    map->occluders = OccludersCreateFromData(bytes, data, deps);
    return map->occluders != nullptr;
}

static void OccludersDestroyHandler (unsigned stage, Map * map) {
    REQUIRE_BLOAT(stage);
    if (map->occluders) {
        OccludersDestroy(map->occluders);
        map->occluders = nullptr;
    }
}

//============================================================================
// PathEngine
//============================================================================
static void PathEngineCreate (const MapSize & size, unsigned type, unsigned stage, MsProgress * progress, Map * map) {
    ASSERT(!map->pathEngine);
    map->pathEngine = PeCreate();
}

static bool PathEngineLoad (unsigned stage, const wchar_t * filename, unsigned type, unsigned bytes,
                            const void * data, const wchar_t * deps, MsProgress * progress, Map * map) {
    REQUIRE_BLOAT(stage);
    ASSERT(!map->pathEngine);
    map->pathEngine = PeCreateFromChunk(bytes, data);
    return map->pathEngine != nullptr;
}

static void PathEngineDestroy (unsigned stage, Map * map) {
    if (map->pathEngine) {
        PeDestroy(map->pathEngine);
        map->pathEngine = nullptr;
    }
}

static bool PathEngineBloat (unsigned stage, unsigned type, unsigned bytes, const void * data, const wchar_t * deps,
                             MapBloatState * state, MsProgress * progress, TArray<u8> * out) {
    // The mesh is the SDK's own bytes: the driver copies them.
    return true;
}

//============================================================================
// The tables
//============================================================================
const MapChunkInfo s_chunkInfo[MAP_CHUNK_TYPES] = {
    { nullptr, nullptr, MapHeaderRead, nullptr, L"Header" },
    { nullptr, nullptr, nullptr, nullptr, L"Editor (old)" },
    { TerrainCreate, TerrainDestroy, TerrainLoad, TerrainBloat, L"Terrain" },
    { ZonesCreate, ZonesDestroy, ZonesLoad, ZonesBloat, L"Zones" },
    { PropsCreate, PropsDestroy, PropsLoad, PropsBloat, L"Props" },
    { nullptr, nullptr, nullptr, nullptr, L"Obsolete (1)" },
    { WaterCreate, WaterDestroy, WaterLoad, nullptr, L"Water" },
    { MissionCreate, nullptr, MissionLoad, nullptr, L"Mission" },
    { PathCreate, PathDestroyHandler, PathLoad, PathBloat, L"Path" },
    { EnvironmentCreate, EnvironmentDestroy, EnvironmentLoad, nullptr, L"Environment" },
    { LocationsCreate, LocationsDestroy, LocationsLoad, LocationsBloat, L"Locations" },
    { nullptr, nullptr, nullptr, nullptr, L"Obsolete (2)" },
    { ParamsCreate, nullptr, ParamsLoad, ParamsBloat, L"Map Parameters" },
    { nullptr, nullptr, nullptr, nullptr, L"Editor" },
    { CollisionCreate, CollisionDestroy, CollisionLoad, CollisionBloat, L"Collision" },
    { LightCreate, LightDestroy, LightLoad, nullptr, L"Light" },
    { ShoreCreate, ShoreDestroy, ShoreLoad, nullptr, L"Shore" },
    { SightCreate, SightDestroy, SightLoad, SightBloat, L"Sight" },
    { SoundCreate, SoundDestroy, SoundLoad, nullptr, L"Sound" },
    { CubeMapCreateHandler, CubeMapDestroyHandler, CubeMapLoad, nullptr, L"CubeMap" },
    { VisDataCreate, VisDataDestroy, VisDataLoad, nullptr, L"VisData" },
    { OccludersCreateHandler, OccludersDestroyHandler, OccludersLoad, nullptr, L"Occluders" },
    { PathEngineCreate, PathEngineDestroy, PathEngineLoad, PathEngineBloat, L"PathEngine" },
};

static const MapChunkEntry s_clientChunks[] = {
    { MAP_CHUNK_HEADER, false },      { MAP_CHUNK_PARAMS, false },    { MAP_CHUNK_PROPS, false },
    { MAP_CHUNK_ZONES, false },       { MAP_CHUNK_COLLISION, false }, { MAP_CHUNK_CUBEMAP, false },
    { MAP_CHUNK_TERRAIN, false },     { MAP_CHUNK_MISSION, false },   { MAP_CHUNK_WATER, false },
    { MAP_CHUNK_PATH, false },        { MAP_CHUNK_ENVIRONMENT, false }, { MAP_CHUNK_LOCATIONS, false },
    { MAP_CHUNK_LIGHT, false },       { MAP_CHUNK_SHORE, false },     { MAP_CHUNK_SIGHT, false },
    { MAP_CHUNK_SOUND, false },       { MAP_CHUNK_VISDATA, false },   { MAP_CHUNK_OCCLUDERS, false },
    { MAP_CHUNK_PATHENGINE, false },
};

static const MapChunkEntry s_editChunks[] = {
    { MAP_CHUNK_HEADER, false },      { MAP_CHUNK_PARAMS, false },    { MAP_CHUNK_EDITOR_OLD, false },
    { MAP_CHUNK_PROPS, false },       { MAP_CHUNK_ZONES, false },     { MAP_CHUNK_COLLISION, false },
    { MAP_CHUNK_CUBEMAP, false },     { MAP_CHUNK_TERRAIN, false },   { MAP_CHUNK_MISSION, false },
    { MAP_CHUNK_WATER, false },       { MAP_CHUNK_PATH, false },      { MAP_CHUNK_ENVIRONMENT, false },
    { MAP_CHUNK_LOCATIONS, false },   { MAP_CHUNK_LIGHT, false },     { MAP_CHUNK_SHORE, false },
    { MAP_CHUNK_SIGHT, false },       { MAP_CHUNK_SOUND, false },     { MAP_CHUNK_VISDATA, false },
    { MAP_CHUNK_OCCLUDERS, false },   { MAP_CHUNK_PATHENGINE, false }, { MAP_CHUNK_EDITOR, false },
};

static const MapChunkEntry s_serverChunks[] = {
    { MAP_CHUNK_HEADER, false }, { MAP_CHUNK_PARAMS, false },    { MAP_CHUNK_PROPS, true },
    { MAP_CHUNK_TERRAIN, true }, { MAP_CHUNK_MISSION, false },   { MAP_CHUNK_PATH, false },
    { MAP_CHUNK_LOCATIONS, false }, { MAP_CHUNK_SIGHT, false },  { MAP_CHUNK_PATHENGINE, false },
};

const MapTypeInfo s_mapTypes[MAP_TYPES] = {
    { MAP_STAGE_BLOAT, MAP_RIFF_TYPE_CLIENT, arrsize(s_clientChunks), s_clientChunks },
    { MAP_STAGE_RAW, MAP_RIFF_TYPE_OTHER, arrsize(s_editChunks), s_editChunks },
    { MAP_STAGE_BLOAT, MAP_RIFF_TYPE_OTHER, arrsize(s_serverChunks), s_serverChunks },
    { MAP_STAGE_BLOAT, MAP_RIFF_TYPE_OTHER, arrsize(s_editChunks), s_editChunks },
};
