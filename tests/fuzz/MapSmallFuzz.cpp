// MapSmallFuzz: the map's small chunks from untrusted bytes: parameters, mission, locations (both stages), light, visibility heights and collision lines.
#include "FuzzUtil.h"

#include "Engine/Map/MapInt.h"

#include <math.h>

// Input: one chunk's bytes, handed whole to every reader; each takes what
// its own signature admits.

static void FuzzParams (const FuzzBlock & chunk) {
    MapParams params = {};
    if (!MapParamsImport(&params, L"Fuzz", chunk.bytes, chunk.data))
        return;
    const float coords[4] = { params.x0, params.y0, params.x1, params.y1 };
    for (float c : coords)
        FUZZ_CHECK(isfinite(c) && fabsf(c) <= 258048.0f);
    FUZZ_CHECK(params.x1 > params.x0 && params.y1 > params.y0);
    FUZZ_CHECK(fmodf(params.x1 - params.x0, MAP_CHUNK_UNITS) == 0 &&
               fmodf(params.y1 - params.y0, MAP_CHUNK_UNITS) == 0);
    const u32 level = params.flags >> MAP_PARAMS_FORMAT_SHIFT;
    FUZZ_CHECK(level >= 1);
    FUZZ_CHECK(level <= 2 || (params.flags & MAP_PARAMS_FLAG_HIGH_FORMAT));
}

static void FuzzMission (const FuzzBlock & chunk) {
    MapMission mission;
    MapMissionInit(&mission);
    if (!MapMissionImport(&mission, chunk.bytes, chunk.data))
        return;
    FUZZ_CHECK((u64)(mission.starts[0].Count() + mission.starts[1].Count()) * 13 <= chunk.bytes);
    FUZZ_CHECK((u64)mission.starts[2].Count() * 8 <= chunk.bytes);
}

static u32 LocationCount (const MapLocations * locations) {
    return locations->kinds[0].Count() + locations->kinds[1].Count();
}

static void FuzzLocations (const FuzzBlock & chunk) {
    if (MapLocations * locations = MapLocationsImport(chunk.bytes, chunk.data)) {
        FUZZ_CHECK((u64)LocationCount(locations) * sizeof(MapLocation) <= chunk.bytes);
        MapLocationsFree(locations);
    }
    // A Stripped chunk that bloats imports with the records it held.
    TArray<u8> bloated;
    if (!MapLocationsBloat(chunk.bytes, chunk.data, &bloated))
        return;
    FuzzBlock      copy(bloated.Data(), bloated.Count());
    MapLocations * locations = MapLocationsImport(copy.bytes, copy.data);
    if (!locations) {
        // Only a header of another signature or version is refused.
        FUZZ_CHECK(chunk.bytes >= 8);
        return;
    }
    FUZZ_CHECK((u64)LocationCount(locations) * 11 <= chunk.bytes);
    MapLocationsFree(locations);
}

static void FuzzLight (const FuzzBlock & chunk) {
    MapLight * light = MapLightCreate();
    if (MapLightImport(light, chunk.bytes, chunk.data)) {
        FUZZ_CHECK(light->records.Count() == light->lights.Count());
        FUZZ_CHECK((u64)light->records.Count() * 24 <= chunk.bytes);
    }
    else {
        FUZZ_CHECK(light->records.Count() == 0 && light->lights.Count() == 0);
    }
    MapLightFree(light);
}

static void FuzzVisData (const FuzzBlock & chunk) {
    MapParams params = {};
    params.x0        = -6144;
    params.y0        = -3072;
    params.x1        = 3072;
    params.y1        = 3072;
    MapVisData * vis = MapVisDataImport(params, chunk.bytes, chunk.data);
    if (!vis)
        return;
    FUZZ_CHECK(vis->cellsX == 3 && vis->cellsY == 2);
    MapVisHeight slots[MAP_VIS_HEIGHT_SLOTS + 1];
    for (MapVisHeight & slot : slots)
        slot = MapVisHeight { 1e30f, 0xA5A5A5A5 };
    for (u32 y = 0; y <= vis->cellsY; ++y) {
        for (u32 x = 0; x <= vis->cellsX; ++x)
            MapVisDataGetHeights(vis, Coord2u { x, y }, slots);
    }
    for (const MapVisHeight & slot : slots)
        FUZZ_CHECK(slot.data == 0xA5A5A5A5);
    FUZZ_CHECK(slots[MAP_VIS_HEIGHT_SLOTS].height == 1e30f);
    MapVisDataFree(vis);
}

static void FuzzCollision (const FuzzBlock & chunk) {
    MapCollision * collision = MapCollisionImport(chunk.bytes, chunk.data);
    if (!collision)
        return;
    FUZZ_CHECK((u64)collision->lines.Count() + (u64)collision->points.Count() * 9 <= chunk.bytes);
    TArray<PathPoint> points;
    TArray<Vec2>      portals;
    MapCollisionAppendSegments(collision, &points, &portals);
    FUZZ_CHECK(points.Count() == collision->points.Count());
    FUZZ_CHECK(portals.Count() % 2 == 0);
    MapCollisionFree(collision);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    FuzzBlock chunk(data, (unsigned)size);
    FuzzParams(chunk);
    FuzzMission(chunk);
    FuzzLocations(chunk);
    FuzzLight(chunk);
    FuzzVisData(chunk);
    FuzzCollision(chunk);
    return 0;
}
