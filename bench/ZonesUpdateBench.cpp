// ZonesUpdateBench: the zone map's update as the eye crosses level-0 cells of a dense generated map, populating what enters, against a plain loop gathering as many prop pointers.
#include "Bench.h"
#include "BenchDevice.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Zones/ZnInt.h"

#include "ZonesBenchMap.h"

#include <vector>

int main () {
    // The clusters ask the default device what materials it takes.
    CBenchDevice device("ZonesUpdateBench");
    if (!device.Ok())
        return 1;
    ZonesBenchMap map;
    if (!map.Make("ZonesUpdateBench"))
        return 1;
    CZones * zones = map.zones;

    // Eastward across 64 cells from where an untimed jump put the eye: the
    // windows slide and populate the cells that enter.
    // Each crossing is also timed alone, its best over the runs kept: every
    // run repeats the same crossings, and the slowest of them is the frame a
    // player would feel.
    const unsigned CROSSINGS = 64;
    float          x         = 10000;
    LARGE_INTEGER  frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> each(CROSSINGS, 1e30);
    const double        update = BenchTimeAfter(
        [&] {
            x = 10000;
            ZnUpdate(zones, Vec3 { 2000, 2000, 100 }, Vec3 { 2500, 2000, 0 });
            ZnUpdate(zones, Vec3 { x, 15000, 100 }, Vec3 { x + 500, 15000, 0 });
        },
        [&] {
            for (unsigned i = 0; i < CROSSINGS; ++i) {
                x += 96;
                LARGE_INTEGER a, b;
                QueryPerformanceCounter(&a);
                ZnUpdate(zones, Vec3 { x, 15000, 100 }, Vec3 { x + 500, 15000, 0 });
                QueryPerformanceCounter(&b);
                const double s = double(b.QuadPart - a.QuadPart) / double(frequency.QuadPart);
                each[i]        = s < each[i] ? s : each[i];
            }
        },
        5);
    unsigned worst = 0;
    for (unsigned i = 1; i < CROSSINGS; ++i)
        worst = each[i] > each[worst] ? i : worst;
    const unsigned visible = zones->map.visibleProps[0].Count() + zones->map.visibleProps[1].Count();

    std::vector<ZoneProp>   props(visible / 2 + 1);
    std::vector<ZoneProp *> list;
    list.reserve(visible);
    double plain = BenchTime(
        [&] {
            for (unsigned i = 0; i < CROSSINGS; ++i) {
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
    // A player feels the slowest frame: the goal is judged by the slowest
    // crossing, the average is printed beside it.
    printf("ZnUpdate: %.3f ms per crossing on average, %u props listed\n", update * 1e3 / CROSSINGS, visible);
    printf("slowest crossing: %.3f ms (goal 1 ms: %s; crossing %u of %u; level 0 slides four cells every fourth"
           " crossing, and every level moves on every sixteenth)\n",
           each[worst] * 1e3, each[worst] <= 1e-3 ? "met" : "missed", worst + 1, CROSSINGS);
    return 0;
}
