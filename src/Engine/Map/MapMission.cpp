// MapMission: the mission record: the loading screen's view and the start points by type.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

#include <math.h>

static const u32      MISSION_SIGNATURE   = 0x40010020;
static const u8       MISSION_VERSION     = 10;
static const unsigned MISSION_VIEW_END    = 29;
static const unsigned MISSION_START_BYTES = 13;
static const unsigned MISSION_EXTRA_BYTES = 8;
static const float    PI                  = 3.14159265358979f;

// A list whose records do not fit adds nothing; the next list is read from
// where its records would have begun, so the cursor always passes the count.
static void ReadStartList (const u8 ** cursor, const u8 * end, TArray<MapStartPoint> * starts) {
    const u8 * p = *cursor;
    if (end - p < 2) {
        *cursor = end;
        return;
    }
    const u32 count = MapReadRaw<u16>(p);
    p += 2;
    *cursor = p;
    if ((u64)count * MISSION_START_BYTES > (u64)(end - p))
        return;
    for (u32 i = 0; i < count; ++i, p += MISSION_START_BYTES) {
        MapStartPoint start;
        start.x     = (float)MapReadRaw<i32>(p);
        start.y     = (float)MapReadRaw<i32>(p + 4);
        start.angle = (float)(i8)p[8] * PI / 127.0f;
        start.value = MapReadRaw<u32>(p + 9);
        starts->Add(start);
    }
    *cursor = p;
}

void MapMissionInit (MapMission * mission) {
    ASSERT(mission);
    for (TArray<MapStartPoint> & starts : mission->starts) {
        starts.Clear();
        starts.Add(MapStartPoint {});
    }
    mission->viewEye    = Vec3 { 0, 0, -7000.0f };
    mission->viewTarget = Vec3 { 0, 1.0f, 0 };
}

bool MapMissionImport (MapMission * mission, unsigned bytes, const void * data) {
    ASSERT(mission);
    if (!data || bytes < MISSION_VIEW_END)
        return false;
    const u8 * p   = (const u8 *)data;
    const u8 * end = p + bytes;
    if (MapReadRaw<u32>(p) != MISSION_SIGNATURE || p[4] != MISSION_VERSION)
        return false;
    for (TArray<MapStartPoint> & starts : mission->starts)
        starts.Clear();
    mission->viewEye    = Vec3 { MapReadRaw<float>(p + 5), MapReadRaw<float>(p + 9), MapReadRaw<float>(p + 13) };
    mission->viewTarget = Vec3 { MapReadRaw<float>(p + 17), MapReadRaw<float>(p + 21), MapReadRaw<float>(p + 25) };
    p += MISSION_VIEW_END;

    ReadStartList(&p, end, &mission->starts[0]);
    ReadStartList(&p, end, &mission->starts[1]);

    // The extra points carry the stored values themselves: floats.
    if (end - p < 2)
        return true;
    const u32 count = MapReadRaw<u16>(p);
    p += 2;
    if ((u64)count * MISSION_EXTRA_BYTES > (u64)(end - p))
        return true;
    for (u32 i = 0; i < count; ++i, p += MISSION_EXTRA_BYTES) {
        MapStartPoint start = { MapReadRaw<float>(p), MapReadRaw<float>(p + 4), 0, 0 };
        mission->starts[2].Add(start);
    }
    return true;
}

//============================================================================
// Start points of the current map
//============================================================================
static Map * CurrentMap () {
    Map * map = (Map *)PropGet(PROP_SLOT_MAP);
    ASSERT(map);
    return map;
}

const MapStartPoint * MapMissionGetStart (unsigned type, unsigned index) {
    ASSERT(type < MAP_MISSION_START_TYPES);
    const TArray<MapStartPoint> & starts = CurrentMap()->mission.starts[type];
    return index < starts.Count() ? &starts[index] : nullptr;
}

unsigned MapMissionGetStartCount (unsigned type) {
    ASSERT(type < MAP_MISSION_START_TYPES);
    return CurrentMap()->mission.starts[type].Count();
}
