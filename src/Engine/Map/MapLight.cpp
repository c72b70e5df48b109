// MapLight: the map's point lights, read from their chunk and kept as graphics lights while the map lives.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

static const u8       LIGHT_SIGNATURE[4] = { 'L', 'I', 'T', 'E' };
static const u8       LIGHT_VERSION      = 2;
static const unsigned LIGHT_HEADER_BYTES = 7;
static const unsigned LIGHT_STORED_BYTES = 24;

MapLight * MapLightCreate () {
    return new MapLight;
}

void MapLightFree (MapLight * light) {
    ASSERT(light);
    for (HGrLight handle : light->lights)
        GrLightClose(handle);
    delete light;
}

bool MapLightImport (MapLight * light, unsigned bytes, const void * data) {
    ASSERT(light);
    if (!data || bytes < LIGHT_HEADER_BYTES)
        return false;
    const u8 * p = (const u8 *)data;
    if (MemCmp(p, LIGHT_SIGNATURE, sizeof(LIGHT_SIGNATURE)) || p[4] != LIGHT_VERSION)
        return false;
    const u32 count = MapReadRaw<u16>(p + 5);
    if ((u64)count * LIGHT_STORED_BYTES > bytes - LIGHT_HEADER_BYTES)
        return false;
    p += LIGHT_HEADER_BYTES;

    for (u32 i = 0; i < count; ++i, p += LIGHT_STORED_BYTES) {
        MapLightRecord rec;
        rec.x         = MapReadRaw<float>(p);
        rec.y         = MapReadRaw<float>(p + 4);
        rec.z         = (float)(i32)MapReadRaw<u32>(p + 8);
        rec.rangeNear = (float)MapReadRaw<u32>(p + 12);
        rec.rangeFar  = (float)MapReadRaw<u32>(p + 16);
        rec.color[0]  = p[20];
        rec.color[1]  = p[21];
        rec.color[2]  = p[22];
        rec.color[3]  = 0;
        rec.intensity = (float)p[23] * 0.234375f - 30.0f;
        light->records.Add(rec);

        u32 color;
        MemCopy(&color, rec.color, sizeof(color));
        const float position[3] = { rec.x, rec.y, rec.z };
        HGrLight    handle      = GrLightCreate(GR_LIGHT_OMNI, &color, rec.intensity);
        GrLightSetColor(handle, &color, rec.intensity);
        GrLightSetPosition(handle, position, false);
        GrLightSetRange(handle, rec.rangeNear, rec.rangeFar);
        light->lights.Add(handle);
    }
    return true;
}
