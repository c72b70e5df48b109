// EnvCloud: the ground cloud-layer block: set-up, per-frame selection and scroll, layer models and collection.
#include "Engine/Map/Environment/EnvCloudInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

EnvCloud * EnvCloudCreate (Environment * env) {
    EnvCloud * cloud = new EnvCloud();
    cloud->env       = env;
    cloud->stale     = 1;
    cloud->contributions.SetChunk(32);
    return cloud;
}

static void CloseAlphaMaps (EnvCloud * cloud) {
    for (u32 i = 0; i < ENV_CLOUD_ALPHA_MAPS; ++i) {
        if (cloud->alpha[i])
            HandleClose(cloud->alpha[i]);
        cloud->alpha[i]    = nullptr;
        cloud->altitude[i] = 0.0f;
    }
}

void EnvCloudDestroy (EnvCloud * cloud) {
    if (!cloud)
        return;
    CloseAlphaMaps(cloud);
    if (cloud->disc)
        HandleClose(cloud->disc);
    for (HGrModel model : cloud->models)
        if (model)
            GrModelClose(model);
    delete cloud;
}

void EnvCloudSetup (EnvCloud * cloud, TrnTerrain * terrain) {
    ASSERT(cloud && cloud->env);
    CloseAlphaMaps(cloud);
    if (terrain) {
        EnvCloudAddAlphaMap(cloud, &cloud->env->global, terrain);
        for (const EnvRecord * record : cloud->env->locals)
            EnvCloudAddAlphaMap(cloud, record, terrain);
    }
    cloud->stale = 1;
}

void EnvCloudClearWeights (EnvCloud * cloud) {
    ASSERT(cloud);
    cloud->contributions.Clear();
}

void EnvCloudAddWeight (EnvCloud * cloud, int key, float weight) {
    ASSERT(cloud);
    EnvLayerAddWeight(&cloud->contributions, key, weight);
}

void EnvCloudNormalize (EnvCloud * cloud, float total) {
    ASSERT(cloud);
    EnvLayerNormalize(&cloud->contributions, total);
}

void EnvCloudInvalidate (EnvCloud * cloud) {
    ASSERT(cloud);
    cloud->stale = 1;
}

void EnvCloudUpdate (EnvCloud * cloud, float seconds, const float windDir[3]) {
    ASSERT(cloud && windDir);
    EnvLayerSelect(&cloud->contributions);
    unsigned count   = cloud->contributions.Count();
    bool     changed = cloud->stale || count != cloud->builtCount;
    for (unsigned i = 0; i < count && !changed; ++i)
        changed = cloud->contributions[i].index != cloud->builtIndex[i];
    if (changed) {
        cloud->stale      = 0;
        cloud->builtCount = count;
        for (unsigned i = 0; i < count; ++i)
            cloud->builtIndex[i] = cloud->contributions[i].index;
        EnvCloudRebuildModels(cloud);
    }
    float speed = 0.0f;
    for (const EnvLayerWeight & entry : cloud->contributions)
        speed += entry.weight * EnvGetRecord(cloud->env, entry.index)->params.cloud.scrollSpeed;
    cloud->scroll[0] += speed * seconds * windDir[0] * 0.01f;
    cloud->scroll[1] += speed * seconds * windDir[1] * 0.01f;
}

//============================================================================
// Models
//============================================================================
static HGrMaterial ThreeStage (HGrTexture layer, HGrTexture alpha) {
    i32        bufferOp    = 7;
    unsigned   stages      = 3;
    u32        args[3]     = {0x23, 3, 8};
    HGrTexture textures[3] = {layer, alpha, nullptr};
    i32        colorOps[3] = {0xD, 0xD, 0x10};
    i32        alphaOps[3] = {0xD, 0xD, 0xD};
    u32        flags[3]    = {0xE00, 0x980, 0};
    i32        arrays[3]   = {0, 0, 0};
    i32        transforms[3] = {0, 1, -1};
    return GrMaterialCreatePasses(1, &bufferOp, &stages, 3, args, textures, colorOps, alphaOps, flags, arrays,
                                  transforms, 0xC0, 8);
}

static HGrMaterial TwoStage (HGrTexture layer) {
    i32        bufferOp    = 7;
    unsigned   stages      = 2;
    u32        args[2]     = {0x23, 8};
    HGrTexture textures[2] = {layer, nullptr};
    i32        colorOps[2] = {0xD, 0x10};
    i32        alphaOps[2] = {0xD, 0xD};
    u32        flags[2]    = {0xE00, 0};
    i32        arrays[2]   = {0, 0};
    i32        transforms[2] = {0, -1};
    return GrMaterialCreatePasses(1, &bufferOp, &stages, 2, args, textures, colorOps, alphaOps, flags, arrays,
                                  transforms, 0xC0, 8);
}

// Validated on the default device; one that cannot draw is dropped.
static HGrMaterial Validated (HGrMaterial material) {
    if (material && !GrDeviceValidateMaterial(nullptr, material)) {
        GrMaterialClose(material);
        return nullptr;
    }
    return material;
}

void EnvCloudRebuildModels (EnvCloud * cloud) {
    ASSERT(cloud);
    if (!cloud->disc) {
        // The blocks are handed over to the geoset.
        EnvSkyVertex * vertices = (EnvSkyVertex *)MEM_ALLOC(ENV_CLOUD_DISC_VERTS * sizeof(EnvSkyVertex));
        u16 *          indices  = (u16 *)MEM_ALLOC(ENV_CLOUD_DISC_INDICES * sizeof(u16));
        EnvCloudBuildMeshData(vertices, indices);
        cloud->disc = GrGeosetCreate(ENV_CLOUD_DISC_VERTS, ENV_SKY_FVF, vertices, ENV_CLOUD_DISC_INDICES, indices,
                                     GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
    }
    HGrModel old[ENV_CLOUD_LAYERS] = {cloud->models[0], cloud->models[1]};
    for (u32 i = 0; i < ENV_CLOUD_LAYERS; ++i) {
        cloud->models[i]    = nullptr;
        cloud->usesAlpha[i] = 0;
    }

    unsigned count = cloud->contributions.Count();
    for (unsigned i = 0; i < count && i < ENV_CLOUD_LAYERS; ++i) {
        int key = cloud->contributions[i].index;
        ASSERT_TEXT(key < 0 || (unsigned)key < cloud->env->locals.Count(), "index < m_count");
        const EnvCloudSection & section = EnvGetRecord(cloud->env, key)->params.cloud;
        if (!section.texture)
            continue;
        HGrTexture  layer    = GrTextureCreateFromFile(section.texture, 0);
        HGrMaterial material = nullptr;
        for (u32 slot = 0; slot < ENV_CLOUD_ALPHA_MAPS; ++slot) {
            if (cloud->altitude[slot] != section.altitude)
                continue;
            if (cloud->alpha[slot]) {
                material = Validated(ThreeStage(layer, cloud->alpha[slot]));
                if (material)
                    cloud->usesAlpha[i] = 1;
            }
            break;
        }
        if (!material)
            material = Validated(TwoStage(layer));
        if (material) {
            HGrGeometry geometry = cloud->disc;
            cloud->models[i]     = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
            GrModelSetSortGroup(cloud->models[i], 4);
            GrMaterialClose(material);
        }
        if (layer)
            HandleClose(layer);
    }
    for (HGrModel model : old)
        if (model)
            GrModelClose(model);
}

void EnvCloudCollect (Environment * env, const float camera[3], TArray<HGrModel> * models) {
    ASSERT(env && env->cloud && camera && models);
    EnvCloud * cloud = env->cloud;
    unsigned   count = cloud->contributions.Count();
    for (unsigned i = 0; i < count && i < ENV_CLOUD_LAYERS; ++i) {
        const EnvLayerWeight &  entry   = cloud->contributions[i];
        const EnvCloudSection & section = EnvGetRecord(env, entry.index)->params.cloud;
        HGrModel                model   = cloud->models[i];
        if (!section.texture || !model)
            continue;

        float t = section.tiling;
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformScaleAbout(GR_TRANSFORM_TEXTURE0, Vec3{t, t, 0.0f},
                              Vec3{t * (camera[0] / ENV_CLOUD_TILE_UNITS + cloud->scroll[0]),
                                   t * (camera[1] / ENV_CLOUD_TILE_UNITS + cloud->scroll[1]), 0.0f});
        GrModelSetTextureTransform(model, 0);
        // The partition spans the map's rectangle.
        if (cloud->usesAlpha[i] && env->partition.IsCreated()) {
            const float * rect = env->partition.GetRect();
            float a = (camera[0] - rect[0]) / (rect[2] - rect[0]);
            float c = 1.0f - (camera[1] - rect[1]) / (rect[3] - rect[1]);
            GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
            GrTransformScaleAbout(GR_TRANSFORM_TEXTURE0,
                                  Vec3{ENV_CLOUD_TILE_UNITS / (rect[2] - rect[0]),
                                       -ENV_CLOUD_TILE_UNITS / (rect[3] - rect[1]), 0.0f},
                                  Vec3{a, c, 0.0f});
            GrModelSetTextureTransform(model, 1);
        }
        GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);

        float d = fabsf(-camera[2] - section.altitude) / 500.0f;
        if (d > 1.0f)
            d = 1.0f;
        float level = 255.0f * d * d * section.opacity * entry.weight;
        u32   alpha = level >= 255.0f ? 255u : level > 0.0f ? (u32)level : 0u;
        if (!alpha)
            return;
        u32 color = (alpha << 24) | 0x00FFFFFFu;
        GrModelSetSubmodelColor(model, 0, &color);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{0.0f, 0.0f, -section.altitude});
        GrModelSetWorldTransform(model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        models->Add(model);
    }
}

// Packs the built indices 8 bits apart, first highest; for reading only:
// changes are found by comparing the indices themselves.
int EnvCloudGetSelectionKey (const EnvCloud * cloud) {
    ASSERT(cloud);
    if (cloud->stale)
        return ENV_KEY_REBUILD;
    u32 key = 0;
    for (u32 i = 0; i < cloud->builtCount; ++i)
        key = (key << 8) | (u32)cloud->builtIndex[i];
    return (int)key;
}
