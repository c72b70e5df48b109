// MapLocations: the map's two lists of marked locations, read from their chunk and widened from the downloaded form.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

static const u32      LOCATIONS_SIGNATURE    = 0x090923F8;
static const u32      LOCATIONS_VERSION      = 0;
static const unsigned LOCATIONS_HEADER_BYTES = 8;
static const unsigned LOCATION_STRIP_BYTES   = 11;
static const u32      LOCATIONS_TAG_END      = 255;
static const float    TWO_PI                 = 6.28318530717959f;

static_assert(sizeof(MapLocation) == 16, "the Bloated records are the records in memory");

static bool ReadHeader (const u8 * p, const u8 * end) {
    return end - p >= (ptrdiff_t)LOCATIONS_HEADER_BYTES && MapReadRaw<u32>(p) == LOCATIONS_SIGNATURE &&
           MapReadRaw<u32>(p + 4) == LOCATIONS_VERSION;
}

MapLocations * MapLocationsCreate () {
    return new MapLocations;
}

void MapLocationsFree (MapLocations * locations) {
    ASSERT(locations);
    delete locations;
}

MapLocations * MapLocationsImport (unsigned bytes, const void * data) {
    if (!data)
        return nullptr;
    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    if (!ReadHeader(p, end))
        return nullptr;
    p += LOCATIONS_HEADER_BYTES;

    MapLocations * locations = new MapLocations;
    for (;;) {
        unsigned tag, length;
        if (!MsChunkReadAny(MAP_STAGE_BLOAT, &p, end, &tag, &length))
            break;
        if (tag == LOCATIONS_TAG_END)
            return locations;
        if (tag >= MAP_LOCATION_KINDS || length < 2)
            break;
        const u32 count = MapReadRaw<u16>(p);
        if ((u64)count * sizeof(MapLocation) > length - 2)
            break;
        if (count) {
            MapLocation * dest = locations->kinds[tag].GrowBy(count);
            MemCopy(dest, p + 2, (size_t)count * sizeof(MapLocation));
        }
        p += length;
    }
    MapLocationsFree(locations);
    return nullptr;
}

bool MapLocationsBloat (unsigned bytes, const void * data, TArray<u8> * out) {
    ASSERT(out);
    if (!data)
        return false;
    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    if (end - p < (ptrdiff_t)LOCATIONS_HEADER_BYTES)
        return false;
    out->Append(p, LOCATIONS_HEADER_BYTES);
    p += LOCATIONS_HEADER_BYTES;

    for (;;) {
        unsigned tag;
        if (!MsChunkReadAny(MAP_STAGE_STRIP, &p, end, &tag, nullptr))
            return false;
        unsigned lengthPos;
        if (tag == LOCATIONS_TAG_END) {
            MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, &lengthPos, out);
            return true;
        }
        if (tag >= MAP_LOCATION_KINDS || end - p < 2)
            return false;
        const u32 count = MapReadRaw<u16>(p);
        p += 2;
        if ((u64)count * LOCATION_STRIP_BYTES > (u64)(end - p))
            return false;
        MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, &lengthPos, out);
        const u16 storedCount = (u16)count;
        out->Append((const u8 *)&storedCount, sizeof(storedCount));
        for (u32 i = 0; i < count; ++i, p += LOCATION_STRIP_BYTES) {
            MapLocation location;
            location.x     = MapReadRaw<float>(p);
            location.y     = MapReadRaw<float>(p + 4);
            location.angle = (float)p[8] * (TWO_PI / 256.0f);
            location.value = (float)((double)MapReadRaw<u16>(p + 9) * 65535.0 / 65536.0);
            out->Append((const u8 *)&location, sizeof(location));
        }
        MsChunkPatchLength(MAP_STAGE_BLOAT, lengthPos, out);
    }
}
