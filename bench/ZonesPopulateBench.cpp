// ZonesPopulateBench: populating the five zone windows of a dense generated map, against creating the same props' models in a plain loop.
#include "Bench.h"
#include "BenchDevice.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Zones/ZnInt.h"
#include "Engine/Model/Model.h"

#include "ZonesBenchMap.h"

#include <vector>

static u32 Clusters (CZones * zones) {
    u32 built = 0;
    for (const ZoneCluster & cluster : zones->map.clusters)
        built += cluster.model != nullptr;
    return built;
}

int main () {
    // The clusters ask the default device what materials it takes.
    CBenchDevice device("ZonesPopulateBench");
    if (!device.Ok())
        return 1;
    ZonesBenchMap map;
    if (!map.Make("ZonesPopulateBench"))
        return 1;
    CZones * zones = map.zones;
    const Vec3 eye = { 15000, 15000, 100 };
    ZnUpdate(zones, eye, Vec3{ 15500, 15000, 0 });

    // The props of the five windows, and where the models of levels 1-4 stand.
    u32                  props = 0, ready = 0;
    std::vector<Vec3>    where;
    std::vector<const wchar_t *> names;
    for (u32 L = 0; L < ZONE_LEVEL_COUNT; ++L) {
        const i32 * a = zones->map.levels[L].active;
        for (i32 y = a[1]; y < a[3]; ++y)
            for (i32 x = a[0]; x < a[2]; ++x) {
                ZoneProp * cell;
                const u32  count = ZnMapGetCell(&zones->map, L, x, y, &cell, nullptr);
                props += count;
                for (u32 i = 0; L && i < count; ++i) {
                    ready += ModelIsReady(cell[i].model);
                    where.push_back(cell[i].position);
                    names.push_back(cell[i].defModel->names[cell[i].variant]);
                }
            }
    }

    const double populate = BenchTime([&] { ZnMapRefresh(&zones->map); }, 3);
    // The plain loop makes the same models and then closes them, as the
    // windows hold theirs until they are released: a model closed at once
    // would give its file's materials back to be made again for the next.
    std::vector<HModel> made(where.size());
    const double        plain = BenchTime(
        [&] {
            for (size_t i = 0; i < where.size(); ++i) {
                made[i] = ModelCreate(names[i], where[i], 0, nullptr);
                ModelSetPosition(made[i], where[i], Vec3{ 1, 0, 0 }, Vec3{ 0, 0, -1 });
            }
            for (HModel model : made)
                HandleClose(model);
        },
        3);

    BenchReport("populate the five windows", populate, "create the props' models", plain, props);
    printf("Populating: %u props (%zu with models) in %.1f ms, %.2fx the plain loop's props per second (goal 0.5x: %s)\n",
           props, where.size(), populate * 1e3, plain / populate, plain / populate >= 0.5 ? "met" : "missed");
    printf("checks: %u of the %zu models built from their files, %u level-0 clusters\n", ready, where.size(),
           Clusters(zones));
    return 0;
}
