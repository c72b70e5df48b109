// ZonesUpdateBench: the zone map's update as the eye crosses level-0 cells over five-prop cells, against a plain loop gathering as many prop pointers.
#include "Bench.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Zones/ZnInt.h"

#include <math.h>
#include <string.h>
#include <vector>

namespace {

ZoneDefModel s_defModel;
float        s_fadeDistance[1] = { INFINITY };
void *       s_info[1]         = { nullptr };

// Every cell is as full as a cell gets.
void FillCell (CZoneMap * map, u32 level, i32 x, i32 y) {
    ZoneProp props[SLOTS_PER_CHUNK];
    memset(props, 0, sizeof(props));
    for (u32 i = 0; i < SLOTS_PER_CHUNK; ++i) {
        props[i].mipLevel  = (u8)level;
        props[i].position  = Vec3 { x * 96.0f * (1 << level) + i, y * 96.0f * (1 << level), 0 };
        props[i].defModel  = &s_defModel;
        props[i].opacity   = 1;
        props[i].hold      = 1.5f;
        props[i].lastFrame = -1;
    }
    const bool occupied[SLOTS_PER_CHUNK] = { true, true, true, true, true };
    ZnMapSetCell(map, level, x, y, SLOTS_PER_CHUNK, occupied, props);
}

} // namespace

int main () {
    s_defModel.fadeStart    = 1000;
    s_defModel.fadeDistance = s_fadeDistance;
    s_defModel.info         = s_info;
    ZnSetPopulateHookForTest(FillCell);
    MapVisMarkAllVisible();
    ZnSetDensity(2);
    MapParams params;
    memset(&params, 0, sizeof(params));
    params.x1      = 30720;
    params.y1      = 30720;
    CZones * zones = ZnCreate(params, 0);

    const unsigned CROSSINGS = 64;
    float          x         = 10000;
    ZnUpdate(zones, Vec3 { x, 15000, 100 }, Vec3 { x + 500, 15000, 0 });
    double update = BenchTime(
        [&] {
            for (unsigned i = 0; i < CROSSINGS; ++i) {
                x += 96;
                ZnUpdate(zones, Vec3 { x, 15000, 100 }, Vec3 { x + 500, 15000, 0 });
            }
            x -= 96 * CROSSINGS;
            ZnUpdate(zones, Vec3 { x, 15000, 100 }, Vec3 { x + 500, 15000, 0 });
        },
        5);
    update *= (double)CROSSINGS / (CROSSINGS + 1);
    const unsigned visible = zones->map.visibleProps[0].Count() + zones->map.visibleProps[1].Count();

    std::vector<ZoneProp>   props(visible / 2 + 1);
    std::vector<ZoneProp *> list;
    list.reserve(visible);
    double plain = BenchTime(
        [&] {
            for (unsigned i = 0; i < CROSSINGS + 1; ++i) {
                list.clear();
                for (ZoneProp & prop : props) {
                    list.push_back(&prop);
                    list.push_back(&prop);
                }
                BenchKeep(list.back());
            }
        },
        5);

    BenchReport("ZnUpdate crossing a level-0 cell", update, "gather as many prop pointers", plain, CROSSINGS);
    printf("ZnUpdate: %.3f ms per crossing (goal 1 ms), %u props listed\n", update * 1e3 / CROSSINGS, visible);
    ZnDestroy(zones);
    ZnSetPopulateHookForTest(nullptr);
    return 0;
}
