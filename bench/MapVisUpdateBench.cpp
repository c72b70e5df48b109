// MapVisUpdateBench: a visibility update with a horizon recompute on a hilly map against a plain loop reading as many grid cells as its rays can.
#include "Bench.h"
#include "../tests/Engine/Gr/GrTestBackend.h"

#include "Base/Rtl/Handle.h"

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Terrain/Terrain.h"

#include <math.h>
#include <vector>

namespace {

const unsigned SAMPLES = 320;    // 30,720 units
const unsigned RAYS    = 1596;   // one per border block of the window
const unsigned STEPS   = 400;    // the most blocks a ray crosses

// Rolling hills up to 2,000 units high, valleys under the water surface.
std::vector<float> Hills () {
    std::vector<float> heights(SAMPLES * SAMPLES);
    for (unsigned y = 0; y < SAMPLES; ++y)
        for (unsigned x = 0; x < SAMPLES; ++x)
            heights[y * SAMPLES + x] = -1000.0f * (sinf(x * 0.071f) * cosf(y * 0.053f) + 0.6f * sinf((x + y) * 0.023f));
    return heights;
}

} // namespace

int main () {
    // An interactive context whose clock the map and the device read, and
    // a null device on the recording back-end for the view pyramid.
    GrTestBackend::Backend backend;
    PropContext *          context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    TimeContextSet(TIME_EPOCH_2001, 1);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    if (!device) {
        printf("MapVisUpdateBench: no device\n");
        return 1;
    }
    std::vector<float> heights = Hills();
    TrnSetHeightsForTest(Vec2{ 0, 30720 }, Coord2u{ SAMPLES, SAMPLES }, heights.data());
    MapLoad(L"(null)", nullptr, nullptr);
    Map * map      = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    map->params.x0 = 0;
    map->params.y0 = 0;
    map->params.x1 = 30720;
    map->params.y1 = 30720;
    MapVisReset();
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 60000.0f, 1.333f, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformLookAt(GR_TRANSFORM_VIEW, Vec3{ 15000, 15000, 300 }, Vec3{ 25000, 22000, 0 }, Vec3{ 0, 0, 1 });

    // Heights are built once; every timed update recomputes the horizon
    // because the water level changes.
    bool  changed = false, water = false;
    float level   = 0.0f;
    MapVisUpdate(15000, 15000, -2500, level, &changed, &water);
    double update = BenchTime([&] {
        level = level == 0.0f ? 1.0f : 0.0f;
        MapVisUpdate(15000, 15000, -2500, level, &changed, &water);
        BenchKeep(water);
    }, 20);

    std::vector<MapVisBlock> grid(MAP_CY * MAP_VIS_HEIGHT_ROW);
    for (unsigned i = 0; i < grid.size(); ++i)
        grid[i] = MapVisBlock{ heights[i % heights.size()], heights[(i * 7) % heights.size()] };
    double plain = BenchTime([&] {
        float sum = 0.0f;
        for (unsigned r = 0; r < RAYS; ++r) {
            const unsigned row = r % MAP_CY;
            for (unsigned k = 0; k < STEPS; ++k) {
                const MapVisBlock & block = grid[((row + (k * r >> 10)) % MAP_CY) * MAP_VIS_HEIGHT_ROW + k];
                sum += block.top < sum ? block.top : block.bottom;
            }
        }
        BenchKeep(sum);
    }, 20);

    BenchReport("MapVisUpdate (horizon recompute)", update, "read 1,596 x 400 grid cells", plain, 1);
    printf("MapVisUpdate: %.3f ms per update\n", update * 1e3);
    MapDestroy();
    TrnClearForTest();
    HandleClose(device);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
