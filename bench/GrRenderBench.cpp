// GrRenderBench: sorting 10,000 submodels of 2,000 models into draw batches, against std::sort of the same keys and a plain record loop.
#include "Bench.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrRender.h"

#include <algorithm>
#include <random>
#include <string.h>
#include <vector>

namespace {

const u32 MODELS    = 2000;
const u32 SUBMODELS = 5;
const u32 MATERIALS = 40;
const u32 COUNT     = MODELS * SUBMODELS;

// A scene's spread of sort orders: mostly opaque state groups, some
// nearest-first, some farthest-first (glass, effects).
const u32 s_materialSort[8] = {12, 12, 13, 2, 1, 4, 8, 12};

u64 s_walkSum;

// A back-end that draws nothing still steps over every record.
DdiResult WalkRun (void *, const DdiCommand * command) {
    s_walkSum += command->type;
    return DDI_OK;
}

DdiResult WalkEntry (u32, u32 bytes, const void * records) {
    return GrDdiWalk(bytes, records, WalkRun, nullptr);
}

struct Scene {
    std::vector<GrSubmodel>   store;
    std::vector<GrSubmodel *> filed;
};

void MakeScene (Scene & scene) {
    std::mt19937 rng(104);
    scene.store.resize(COUNT);
    for (u32 m = 0; m < MODELS; ++m) {
        for (u32 s = 0; s < SUBMODELS; ++s) {
            GrSubmodel & sm  = scene.store[m * SUBMODELS + s];
            u32          mat = rng() % MATERIALS;
            sm.modelId       = m + 1;
            sm.index         = s;
            sm.dynamicId     = DDI_INVALID_ID;
            sm.geosetId      = 100 + rng() % 500;
            sm.sortOrder     = s_materialSort[mat % 8];
            sm.depth         = (float)(rng() % 100000) * 0.01f;
            sm.shaderId      = 1 + mat / 2;     // two materials share a shader
            sm.shaderFlags   = 0;
            sm.texSetId      = 1 + mat;
            sm.materialFlags = 0;
            sm.frustumId     = 1;
            sm.color         = 0xFFFFFFFF;
            sm.lights        = nullptr;
            sm.lightsExtra   = nullptr;
            memset(&sm.bound, 0, sizeof(sm.bound));
            sm.lightMask     = 0;
            sm.dynamic       = nullptr;
            sm.geoset        = nullptr;
            sm.geoset2       = nullptr;
            sm.material      = nullptr;
            sm.enabled       = 1;
            scene.filed.push_back(&sm);
        }
    }
}

// The reference: the same keys through std::sort (sort order, then state and
// depth), then one plain loop writing a draw record per submodel.
struct RefKey {
    u64          key;
    GrSubmodel * sm;
};

void Reference (const Scene & scene, std::vector<RefKey> & keys, std::vector<DdiCmdBatchDraw> & out) {
    for (u32 i = 0; i < COUNT; ++i) {
        const GrSubmodel * sm = scene.filed[i];
        u32                depthBits;
        memcpy(&depthBits, &sm->depth, 4);
        keys[i].key = ((u64)sm->sortOrder << 59) | ((u64)sm->shaderId << 52) | ((u64)sm->texSetId << 44) |
                      (u64)(~depthBits >> 1);
        keys[i].sm  = scene.filed[i];
    }
    std::sort(keys.begin(), keys.end(), [](const RefKey & a, const RefKey & b) { return a.key < b.key; });
    for (u32 i = 0; i < COUNT; ++i) {
        const GrSubmodel * sm   = keys[i].sm;
        DdiCmdBatchDraw &  draw = out[i];
        draw.hdr                = {sizeof(DdiCmdBatchDraw), DDI_CMD_BATCH_DRAW};
        draw.modelId            = sm->modelId;
        draw.submodel           = sm->index;
        draw.geosetId           = sm->geosetId;
        draw.transformId        = sm->frustumId;
        draw.materialFlags      = sm->materialFlags;
        draw.color              = sm->color;
        draw.run                = i;
        draw.lightMask          = 0;
        draw.params             = sm->params.Data();
        draw.paramCount         = sm->params.Count();
    }
    for (const DdiCmdBatchDraw & draw : out)
        s_walkSum += draw.hdr.type;
}

} // namespace

int main () {
    GrSetDispatchForTest(WalkEntry);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    if (!device) {
        printf("GrRenderBench: no device\n");
        return 1;
    }
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceValidate(device);

    Scene scene;
    MakeScene(scene);

    // The sort arrays, depth keys and queues keep their storage from frame to frame.
    auto render = [&] {
        GrDeviceRenderSubmodelsForTest(device, COUNT, scene.filed.data(), 0);
        GrDeviceFlush(device);
    };
    render();
    double core = BenchTime(render, 9);

    std::vector<RefKey>          keys(COUNT);
    std::vector<DdiCmdBatchDraw> out(COUNT);
    Reference(scene, keys, out);
    double plain = BenchTime([&] { Reference(scene, keys, out); }, 9);

    BenchReport("render 10,000 submodels + flush", core, "std::sort + plain records", plain, COUNT);
    printf("goal: ratio within 2\n");
    BenchKeep(s_walkSum);

    HandleClose(device);
    GrSetDispatchForTest(nullptr);
    return 0;
}
