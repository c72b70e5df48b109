// MapSmallPending: stand-ins for the small chunks' own files until they join this branch.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

static u32 ReadU32 (const u8 * bytes) {
    return (u32)bytes[0] | (u32)bytes[1] << 8 | (u32)bytes[2] << 16 | (u32)bytes[3] << 24;
}

void MapParamsInit (MapParams * params, const MapSize & size) {
    int cx       = (int)(size.width / MAP_CHUNK_UNITS + 0.5f);
    int cy       = (int)(size.height / MAP_CHUNK_UNITS + 0.5f);
    *params      = MapParams{};
    params->x0   = (float)(-(cx / 2) * MAP_CHUNK_UNITS);
    params->y0   = (float)(-(cy / 2) * MAP_CHUNK_UNITS);
    params->x1   = (float)((cx - cx / 2) * MAP_CHUNK_UNITS);
    params->y1   = (float)((cy - cy / 2) * MAP_CHUNK_UNITS);
    params->flags = 3u << MAP_PARAMS_FORMAT_SHIFT | MAP_PARAMS_FLAG_HIGH_FORMAT;
}

bool MapParamsImport (MapParams * params, const wchar_t * filename, unsigned bytes, const void * data) {
    const u8 * p = static_cast<const u8 *>(data);
    if (!p || bytes < 41 || ReadU32(p) != 0x5943EEEFu || p[4] != 2)
        return false;
    memcpy(params, p + 5, 36);
    return true;
}

void MapMissionInit (MapMission * mission) {
    for (TArray<MapStartPoint> & starts : mission->starts) {
        starts.SetCount(0);
        starts.Add(MapStartPoint{});
    }
    mission->viewEye    = Vec3{ 0, 0, -7000.0f };
    mission->viewTarget = Vec3{ 0, 1.0f, 0 };
}

bool MapMissionImport (MapMission * mission, unsigned bytes, const void * data) {
    const u8 * p = static_cast<const u8 *>(data);
    return p && bytes >= 29 && ReadU32(p) == 0x40010020u && p[4] == 10;
}

MapLocations * MapLocationsCreate () {
    return new MapLocations;
}

MapLocations * MapLocationsImport (unsigned bytes, const void * data) {
    const u8 * cursor = static_cast<const u8 *>(data);
    if (!cursor || bytes < 8 || ReadU32(cursor) != 0x090923F8u || ReadU32(cursor + 4) != 0)
        return nullptr;
    const u8 * end = cursor + bytes;
    cursor += 8;
    for (;;) {
        unsigned tag, length;
        if (!MsChunkReadAny(MAP_STAGE_BLOAT, &cursor, end, &tag, &length))
            return nullptr;
        if (tag == 255)
            return new MapLocations;
        if (tag > 1)
            return nullptr;
        cursor += length;
    }
}

void MapLocationsFree (MapLocations * locations) {
    ASSERT_TEXT(locations, "locations");
    delete locations;
}

bool MapLocationsBloat (unsigned bytes, const void * data, TArray<u8> * out) {
    return true;
}

MapLight * MapLightCreate () {
    return new MapLight;
}

bool MapLightImport (MapLight * light, unsigned bytes, const void * data) {
    return true;
}

void MapLightFree (MapLight * light) {
    delete light;
}

MapVisData * MapVisDataImport (const MapParams & params, unsigned bytes, const void * data) {
    return nullptr;
}

void MapVisDataFree (MapVisData * visData) {
    delete visData;
}

MapCollision * MapCollisionCreate () {
    return new MapCollision;
}

MapCollision * MapCollisionImport (unsigned bytes, const void * data) {
    return bytes >= 9 ? new MapCollision : nullptr;
}

void MapCollisionFree (MapCollision * collision) {
    delete collision;
}

const MapStartPoint * MapMissionGetStart (unsigned type, unsigned index) {
    return nullptr;
}

unsigned MapMissionGetStartCount (unsigned type) {
    return 0;
}
