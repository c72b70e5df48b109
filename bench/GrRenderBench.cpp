// GrRenderBench: rendering 2,000 models of 5 submodels into draw batches, against a plain cull of their spheres, std::sort of the same keys and a plain record loop.
#include "Bench.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"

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
u64 s_drawCount;

DdiResult WalkRun (void *, const DdiCommand * command) {
    s_walkSum += command->type;
    if (command->type == DDI_CMD_DRAW_BATCH) {
        // The back-end steps over a batch by its total: count its draws here.
        const u8 * at  = (const u8 *)command + command->size;
        const u8 * end = (const u8 *)command + ((const DdiCmdDrawBatch *)command)->total;
        s_drawCount    = 0;
        for (; at < end; at += ((const DdiCommand *)at)->size)
            s_drawCount += ((const DdiCommand *)at)->type == DDI_CMD_BATCH_DRAW;
    }
    return DDI_OK;
}

DdiResult WalkEntry (u32, u32 bytes, const void * records) {
    return GrDdiWalk(bytes, records, WalkRun, nullptr);
}

struct Scene {
    std::vector<HGrTexture>   textures;
    std::vector<HGrMaterial>  materials;
    std::vector<HGrGeoset>    geosets;
    std::vector<HGrModel>     models;
    std::vector<GrSubmodel *> filed;
};

// 2,000 visible models of five one-triangle submodels each, their materials
// drawn from 40, spread through the view at depths 5 to 95.
void MakeScene (Scene & scene) {
    std::mt19937 rng(104);
    for (GrTransform t = 0; t < GR_TRANSFORMS; ++t)
        GrTransformSetIdentity(t);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, GrRect{-100.0f, -100.0f, 100.0f, 100.0f}, 100.0f);

    for (u32 i = 0; i < MATERIALS; ++i) {
        HGrTexture texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{4, 4}, 0, 0);
        u32        sort    = s_materialSort[i % 8];
        bool       opaque  = (sort >= 1 && sort <= 3) || (sort >= 12 && sort <= 14);
        i32        op      = opaque ? GR_TEXOP_LOAD : GR_TEXOP_BLEND;
        scene.textures.push_back(texture);
        scene.materials.push_back(GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, sort));
    }
    for (u32 s = 0; s < SUBMODELS; ++s) {
        float x = (float)s * 0.2f;
        const float vertices[3][3] = {{x, 0.0f, 0.0f}, {x + 0.1f, 0.0f, 0.0f}, {x, 0.1f, 0.0f}};
        const u16   indices[3]     = {0, 1, 2};
        scene.geosets.push_back(GrGeosetCreate(3, GR_FVF_POSITION, vertices, 3, indices, 0));
    }
    for (u32 m = 0; m < MODELS; ++m) {
        HGrGeometry geometry[SUBMODELS];
        HGrMaterial material[SUBMODELS];
        for (u32 s = 0; s < SUBMODELS; ++s) {
            geometry[s] = scene.geosets[s];
            material[s] = scene.materials[rng() % MATERIALS];
        }
        HGrModel model = GrModelCreate(SUBMODELS, geometry, material, nullptr, nullptr);
        float    z     = 5.0f + (float)(rng() % 9000) * 0.01f;
        float    x     = ((float)(rng() % 1000) * 0.001f - 0.5f) * z;
        float    y     = ((float)(rng() % 1000) * 0.001f - 0.5f) * z;
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{x, y, z});
        GrModelSetWorldTransform(model, 0);
        GrModelSetCurrentTransforms(model);
        scene.models.push_back(model);
    }
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
}

void FreeScene (Scene & scene) {
    for (HGrModel model : scene.models)
        GrModelClose(model);
    for (HGrMaterial material : scene.materials)
        GrMaterialClose(material);
    for (HGrGeoset geoset : scene.geosets)
        HandleClose(geoset);
    for (HGrTexture texture : scene.textures)
        HandleClose(texture);
}

// The reference: each submodel's sphere tested against the five planes of
// the view and its depth taken from the far plane, as the renderer must cull
// every submodel it is given; then the same keys through std::sort (sort
// order, then state and depth), then one plain loop writing a draw record per
// submodel.
struct RefKey {
    u64          key;
    GrSubmodel * sm;
};

struct RefView {
    const Plane * planes;     // five
    float         fadeRange;
};

void Reference (const Scene & scene, const RefView & view, std::vector<RefKey> & keys,
                std::vector<DdiCmdBatchDraw> & out) {
    u32 count = 0;
    for (GrSubmodel * sm : scene.filed) {
        const GrBound & b = sm->bound;
        const float     r = b.m_sphereRadius;
        float           d[5];
        bool            inside = true;
        for (u32 p = 0; p < 5; ++p) {
            const Plane & plane = view.planes[p];
            d[p]                = plane.nx * b.centre.x + plane.ny * b.centre.y + plane.nz * b.centre.z + plane.d;
            inside &= d[p] <= r;
        }
        inside &= d[4] >= -r - view.fadeRange;
        if (!inside)
            continue;
        float depth = (d[4] + view.fadeRange - r) * 0.9990234375f / view.fadeRange + 0.0009765625f;
        if (!(depth >= 0.0f))
            depth = 0.0f;
        u32 depthBits;
        memcpy(&depthBits, &depth, 4);
        keys[count].key = ((u64)sm->sortOrder << 59) | ((u64)sm->shaderId << 52) | ((u64)sm->texSetId << 44) |
                          (u64)(~depthBits >> 1);
        keys[count].sm  = sm;
        ++count;
    }
    std::sort(keys.begin(), keys.begin() + count, [](const RefKey & a, const RefKey & b) { return a.key < b.key; });
    for (u32 i = 0; i < count; ++i) {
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
    for (u32 i = 0; i < count; ++i)
        s_walkSum += out[i].hdr.type;
}

} // namespace

int main () {
    // Graphics objects are made on the interactive context only.
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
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
        GrDeviceRenderModels(device, MODELS, scene.models.data(), 0);
        GrDeviceFlush(device);
    };
    render();
    double core = BenchTime(render, 9);

    // The reference sorts what the renderer filed: every visible submodel.
    for (HGrModel model : scene.models)
        for (GrSubmodel & sm : IGrModelFromHandle(model)->m_submodel)
            scene.filed.push_back(&sm);
    // Every model was placed under the one camera.
    RefView       view;
    u32           frustumId, cullCount;
    const Plane * cullPlanes;
    GrFrustumGetInfo(IGrModelFromHandle(scene.models[0])->m_frustum, &frustumId, &view.planes, &view.fadeRange,
                     &cullCount, &cullPlanes);
    std::vector<RefKey>          keys(scene.filed.size());
    std::vector<DdiCmdBatchDraw> out(scene.filed.size());
    Reference(scene, view, keys, out);
    double plain = BenchTime([&] { Reference(scene, view, keys, out); }, 9);

    BenchReport("render 2,000 models x 5 + flush", core, "cull + std::sort + records", plain, COUNT);
    printf("draws per call: %u of %u submodels\n", (u32)s_drawCount, COUNT);
    printf("goal: ratio within 2\n");
    BenchKeep(s_walkSum);

    FreeScene(scene);
    HandleClose(device);
    GrSetDispatchForTest(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
