// PropsBench: a frame's props update and draw collect over 5,000 props, 1,000 of them on seen cells, against a plain loop choosing as many of the same props by distance (and, for the collect, updating the drawn props' models).
#include "Bench.h"
#include "BenchModelFile.h"
#include "../tests/Engine/Gr/GrTestBackend.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Props/PropsInt.h"
#include "Engine/Model/ModelInt.h"

#include <math.h>
#include <vector>

namespace {

const unsigned kProps   = 5000;   // 50 columns of 100 props over a 30,720-unit map
const float    kMap     = 30720;
const float    kCell    = 1536;
const u32      kSeenX[2] = { 5, 15 };   // 10 x 8 seen cells in the middle: 1,000 props
const u32      kSeenY[2] = { 6, 14 };

// Level 0 of the visibility grid with the cells' blocks set (the window at
// the map's corner: a cell is 8 blocks a side).
void SeeMiddle () {
    std::vector<u32> words(MAP_CY * MAP_CX_DWORDS, 0);
    for (u32 cy = kSeenY[0]; cy < kSeenY[1]; ++cy)
        for (u32 cx = kSeenX[0]; cx < kSeenX[1]; ++cx)
            for (u32 y = cy * 8; y < cy * 8 + 8; ++y)
                for (u32 x = cx * 8; x < cx * 8 + 8; ++x)
                    words[y * MAP_CX_DWORDS + x / 32] |= 1u << (x % 32);
    MapVisSetLevel0ForTest(0, words.data());
    std::vector<u32> none(MAP_CY * MAP_CX_DWORDS, 0);
    MapVisSetLevel0ForTest(1, none.data());
}

} // namespace

int main () {
    GrTestBackend::Backend backend;
    PropContext *          context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    TimeContextSet(TIME_EPOCH_2001, 1);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    if (!device) {
        printf("PropsBench: no device\n");
        return 1;
    }
    GrDeviceSetDefault(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceValidate(device);

    // A small rock: a sphere, tall enough that the occlusion test runs.
    BenchMesh mesh;
    mesh.Sphere(6, 100);
    BenchModelGeom file;
    file.Init(mesh, 1);
    BenchStillSkel  still;
    ModelSkeletonData & skel = still.skel;
    for (Vec3 & b : skel.m_bounds)
        b = Vec3 { 100, 200, 0 };
    if (!BenchModelServe(L"PropsBench.mdl", skel, file.geom))
        return 1;
    ModelSetStartFlag(1);
    ModelTexNestSyncLoad(1);

    const MapParams params = { 0, 0, kMap, kMap, 0, {} };
    PrProps *       props  = PrCreate(params);
    for (unsigned i = 0; i < kProps; ++i) {
        PrRecord r {};
        r.position = Vec3 { ((float)(i % 50) + 0.5f) * kMap / 50, ((float)(i / 50) + 0.5f) * kMap / 100, 0 };
        r.vecA     = Vec3 { 0, 0, -1 };
        r.vecB     = Vec3 { 0, 1, 0 };
        r.scale    = 1;
        PrPropCreate(props, i, r, L"PropsBench.mdl");
    }
    SeeMiddle();
    const Vec3 camera = { kMap / 2, kMap / 2, -3000 };
    const Vec3 target = { kMap / 2 + 2000, kMap / 2 + 1000, 0 };
    ModelSetView(camera.x, camera.y, camera.z, target.x - camera.x, target.y - camera.y, target.z - camera.z);

    // Every model of the seen props made before the timing starts.
    TArray<HGrModel> models;
    u32              frame = 1;
    PrUpdate(props, camera, target, 100000);
    PrCollect(props, 0, 0.016f, frame++, &models, nullptr);
    const unsigned listed = props->listA.Count();

    const double update = BenchTime([&] { PrUpdate(props, camera, target, 100000); }, 20);
    const double collect = BenchTime([&] {
        models.SetCount(0);
        PrCollect(props, 0, 0.016f, frame++, &models, nullptr);
        BenchKeep(models.Count());
    }, 20);

    // The plain loop: as many of the same props chosen by their distance.
    std::vector<const IProps::Prop *> chosen;
    chosen.reserve(kProps);
    const float  reach   = sqrtf((float)listed / kProps * kMap * kMap / 3.14159265f);
    const double plain   = BenchTime([&] {
        chosen.clear();
        for (const IProps::Prop * prop : props->propArray) {
            const float dx = prop->position.x - camera.x, dy = prop->position.y - camera.y;
            if (dx * dx + dy * dy < reach * reach)
                chosen.push_back(prop);
        }
        BenchKeep(chosen.size());
    }, 20);

    // The draw pass must also animate every drawn prop's model and hand its
    // graphics models on: the plain loop does the same for the same props,
    // in their order, by the same step.
    std::vector<HModel> drawn;
    for (const IProps::Prop * prop : props->listA)
        drawn.push_back(prop->model);
    TArray<HGrModel> updated;
    const double     plainDraw = BenchTime([&] {
        chosen.clear();
        for (const IProps::Prop * prop : props->propArray) {
            const float dx = prop->position.x - camera.x, dy = prop->position.y - camera.y;
            if (dx * dx + dy * dy < reach * reach)
                chosen.push_back(prop);
        }
        updated.SetCount(0);
        for (HModel model : drawn)
            ModelUpdate(model, 0.016f, &updated, 0);
        BenchKeep(chosen.size());
        BenchKeep(updated.Count());
    }, 20);

    BenchReport("PrUpdate (5,000 props)", update, "distance loop", plain, 1);
    BenchReport("PrCollect (1,000 drawn)", collect, "distance loop, models updated", plainDraw, 1);
    printf("PrUpdate: %.3f ms, %.2fx the loop (goal within 3x and under 1 ms: %s)\n", update * 1e3, update / plain,
           update <= 3 * plain && update < 1e-3 ? "met" : "missed");
    printf("PrCollect: %.3f ms, %.2fx the loop updating the drawn models (goal within 3x and under 1 ms: %s;"
           " %.2fx the bare distance loop)\n",
           collect * 1e3, collect / plainDraw, collect <= 3 * plainDraw && collect < 1e-3 ? "met" : "missed",
           collect / plain);
    printf("checks: %u props listed (about 1,000: props at a seen cell's edge come in through it), %u chosen by the loop, %u graphics models drawn, %u by the loop\n", listed,
           (unsigned)chosen.size(), models.Count(), updated.Count());

    PrDestroy(props);
    ModelTexNestSyncLoad(0);
    ModelShutdown();
    BenchModelWithdraw(L"PropsBench.mdl");
    HandleClose(device);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
