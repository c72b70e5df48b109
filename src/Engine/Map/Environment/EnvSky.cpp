// EnvSky: the sky block: set-up, colour-ramp cache, sun, layer materials, per-frame selection, constants and collection.
#include "Engine/Map/Environment/EnvSkyInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

enum {
    CAPS_PROGRAMS   = 0x200,
    CAPS_STAGES     = 0x8000,
    CAPS_SHADERS    = 0x2000000,
};

const char * const g_envSkyProgramConstants[8] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "skyCloudScroll1",
    "skyHazeScale",      "skyCloudScroll2",   "grFogColor",        "skyBlendWeights0",
};

static u32 Caps () {
    return GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
}

EnvSky * EnvSkyCreate (Environment * env) {
    EnvSky * sky          = new EnvSky();
    sky->m_env            = env;
    sky->m_selectArray.SetChunk(32);
    sky->stale            = 1;
    sky->cloudTextureFlag = 1;
    sky->phase[1]         = 1.5707964f;
    return sky;
}

void EnvSkySetFarDistance (EnvSky * sky, float farDist) {
    ASSERT(sky);
    sky->m_farDist = farDist;
}

void EnvSkyInvalidate (EnvSky * sky) {
    ASSERT(sky);
    sky->stale = 1;
}

//============================================================================
// Colour-ramp cache
//============================================================================
static EnvSkyRamp * FindRamp (const EnvSky * sky, const wchar_t * name) {
    u32 hash = StrHash(name);
    for (const EnvSkyRamp & ramp : sky->cache)
        if (ramp.hash == hash && !StrCmp(ramp.name, name))
            return const_cast<EnvSkyRamp *>(&ramp);
    return nullptr;
}

HGrTexture EnvSkyFindCached (const EnvSky * sky, const wchar_t * name) {
    ASSERT(sky && name);
    EnvSkyRamp * ramp = FindRamp(sky, name);
    return ramp ? ramp->texture : nullptr;
}

// Without programmable stages the ramp is kept in RGB 565: the fixed-function
// path has no use for its alpha.
static HGrTexture LoadRamp565 (const wchar_t * name) {
    void **  bits    = nullptr;
    u32 *    palette = nullptr;
    unsigned format  = 0;
    Coord2u  dims    = {0, 0};
    u32      levels  = 0;
    if (!GrImageLoadFile(name, &bits, &palette, &format, &dims, &levels))
        return nullptr;
    HGrTexture texture = nullptr;
    void **    dest    = GrImageAlloc(GR_FORMAT_RGB565, dims, levels, nullptr);
    if (dest) {
        GrImageBlt(dest, nullptr, GR_FORMAT_RGB565, bits, palette, format, dims, levels, 0);
        texture = GrTextureCreate(dest, GR_FORMAT_RGB565, dims, levels, 0);
        GrImageFree(dest);
    }
    GrImageFree(bits);
    return texture;
}

void EnvSkyCacheTexture (EnvSky * sky, const wchar_t * name) {
    ASSERT(sky && name);
    ASSERT_TEXT(sky->m_placeHolderTexture, "m_placeHolderTexture");
    if (FindRamp(sky, name))
        return;
    HGrTexture texture = sky->m_useShaders ? GrTextureCreateFromFile(name, 0) : LoadRamp565(name);
    if (!texture)
        texture = HandleDuplicate(sky->m_placeHolderTexture);
    EnvSkyRamp ramp;
    ramp.hash    = StrHash(name);
    ramp.name    = StrDup(name);
    ramp.texture = texture;
    sky->cache.Add(ramp);
}

void EnvSkyCacheAll (EnvSky * sky) {
    ASSERT(sky);
    ASSERT_TEXT(sky->m_env, "m_env");
    const Environment * env = sky->m_env;
    if (env->global.params.sky.texture[ENV_SKY_TEXTURE_RAMP])
        EnvSkyCacheTexture(sky, env->global.params.sky.texture[ENV_SKY_TEXTURE_RAMP]);
    for (const EnvRecord * record : env->locals)
        if ((record->params.mask & ENV_SECTION_SKY) && record->params.sky.texture[ENV_SKY_TEXTURE_RAMP])
            EnvSkyCacheTexture(sky, record->params.sky.texture[ENV_SKY_TEXTURE_RAMP]);
}

//============================================================================
// Set-up, sun and destruction
//============================================================================
static HGrModel BuildDomeModel (float radius) {
    u32         black    = 0;
    HGrGeometry geoset   = EnvSkyBuildDome(radius);
    HGrMaterial material = GrBuildSolidColorMaterialPlain(&black);
    HGrModel    model    = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrModelSetSortGroup(model, 4);
    GrMaterialClose(material);
    HandleClose(geoset);
    return model;
}

static void CreatePrograms (EnvSky * sky) {
    for (u32 p = 0; p < ENV_SKY_PROGRAMS; ++p) {
        u32                bytes = 0;
        const void *       data  = EnvSkyBuiltinProgram(p, &bytes);
        bool               isVs  = p >= ENV_SKY_VS_CLOUD;
        HGrMaterialProgram program =
            GrMaterialProgramCreate(isVs ? 1 : 0, bytes, data, 8, g_envSkyProgramConstants);
        if (isVs)
            sky->vertex[p - ENV_SKY_VS_CLOUD] = program;
        else
            sky->pixel[p] = program;
    }
}

void EnvSkyInit (EnvSky * sky, float farDist, const EnvSkySection & section, const Vec3 & sunDir) {
    ASSERT(sky);
    sky->domeRadius           = farDist;
    sky->initialised          = 1;
    u32 black                 = 0;
    sky->m_placeHolderTexture = GrBuildSolidColorTexture(&black);

    u32 caps          = Caps();
    sky->m_useShaders = (caps & CAPS_SHADERS) && (caps & CAPS_STAGES) ? 1 : 0;
    sky->dome[0]      = BuildDomeModel(farDist);
    if (sky->m_useShaders) {
        sky->dome[1] = BuildDomeModel(farDist);
        CreatePrograms(sky);
    }

    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    for (HGrModel dome : sky->dome)
        if (dome)
            GrModelSetWorldTransform(dome, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);

    if (sky->m_useShaders) {
        sky->constHazeScale = GrMatConstRegister("skyHazeScale");
        sky->constBlend0    = GrMatConstRegister("skyBlendWeights0");
        sky->constBlend1    = GrMatConstRegister("skyBlendWeights1");
        sky->constScroll1   = GrMatConstRegister("skyCloudScroll1");
        sky->constScroll2   = GrMatConstRegister("skyCloudScroll2");
    }
    EnvSkySetSun(sky, section, sunDir);
    EnvSkyCacheAll(sky);
}

void EnvSkySetSun (EnvSky * sky, const EnvSkySection & section, const Vec3 & sunDir) {
    ASSERT(sky);
    if (sky->sun) {
        GrModelClose(sky->sun);
        sky->sun = nullptr;
    }
    if (!section.sunTexture || section.sunSize == 0.0f)
        return;
    EnvSkyVertex vertices[4];
    u16          indices[6];
    Vec3         toward = {-sunDir.x, -sunDir.y, -sunDir.z};
    EnvSkyBuildSunQuadData(sky->domeRadius, 25000.0f * section.sunSize, toward, vertices, indices);
    HGrGeometry geoset  = GrGeosetCreate(4, ENV_SKY_FVF, vertices, 6, indices, 0);
    HGrTexture  texture = GrTextureCreateFromFile(section.sunTexture, 0);
    i32         op      = 7;
    u32         flags   = 0x180;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 448, 4);
    sky->sun             = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrModelSetSortGroup(sky->sun, 4);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(sky->sun, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    if (material)
        GrMaterialClose(material);
    if (texture)
        HandleClose(texture);
    HandleClose(geoset);
}

void EnvSkyDestroy (EnvSky * sky) {
    if (!sky)
        return;
    for (HGrModel & dome : sky->dome)
        if (dome) {
            GrModelClose(dome);
            dome = nullptr;
        }
    if (sky->sun) {
        GrModelClose(sky->sun);
        sky->sun = nullptr;
    }
    if (sky->m_placeHolderTexture) {
        HandleClose(sky->m_placeHolderTexture);
        sky->m_placeHolderTexture = nullptr;
    }
    for (HGrMaterialProgram & program : sky->pixel)
        if (program) {
            GrMaterialProgramClose(program);
            program = nullptr;
        }
    for (HGrMaterialProgram & program : sky->vertex)
        if (program) {
            GrMaterialProgramClose(program);
            program = nullptr;
        }
    for (EnvSkyRamp & ramp : sky->cache) {
        if (ramp.texture)
            HandleClose(ramp.texture);
        MemFree(ramp.name);
    }
    delete sky;
}

//============================================================================
// Layer selection
//============================================================================
void EnvLayerAddWeight (TArray<EnvLayerWeight> * list, i32 index, float weight) {
    ASSERT(list);
    for (EnvLayerWeight & entry : *list)
        if (entry.index == index) {
            entry.weight += weight;
            return;
        }
    list->Add(EnvLayerWeight{index, weight});
}

void EnvLayerNormalize (TArray<EnvLayerWeight> * list, float total) {
    ASSERT(list);
    float scale = 1.0f / total;
    for (EnvLayerWeight & entry : *list)
        entry.weight *= scale;
}

void EnvLayerSelect (TArray<EnvLayerWeight> * list) {
    ASSERT(list);
    // Insertion sort: the lists hold a handful of entries.
    EnvLayerWeight * a = list->Data();
    for (unsigned i = 1; i < list->Count(); ++i) {
        EnvLayerWeight e = a[i];
        unsigned       j = i;
        for (; j > 0 && a[j - 1].weight < e.weight; --j)
            a[j] = a[j - 1];
        a[j] = e;
    }
    if (list->Count() > ENV_SKY_MAX_LAYERS) {
        list->SetCount(ENV_SKY_MAX_LAYERS);
        float sum = a[0].weight + a[1].weight;
        if (sum > 0.0f) {
            a[0].weight /= sum;
            a[1].weight /= sum;
        }
    }
}

void EnvSkyClearWeights (EnvSky * sky) {
    ASSERT(sky);
    sky->m_selectArray.Clear();
}

void EnvSkyAddWeight (EnvSky * sky, int index, float weight) {
    ASSERT(sky);
    EnvLayerAddWeight(&sky->m_selectArray, index, weight);
}

void EnvSkyNormalize (EnvSky * sky, float total) {
    ASSERT(sky);
    EnvLayerNormalize(&sky->m_selectArray, total);
}

//============================================================================
// Per frame
//============================================================================
static Vec3 SunDirection (const Environment * env) {
    const float * d = env->light ? EnvLightGetDirection(env->light) : nullptr;
    return d ? Vec3{d[0], d[1], d[2]} : Vec3{0.70710677f, 0.0f, 0.70710677f};
}

void EnvSkyUpdate (EnvSky * sky, float seconds, Environment * env, const EnvParams * next) {
    ASSERT(sky && env && next);
    const EnvParams & current = env->current;
    Vec3              sunDir  = SunDirection(env);
    if (!sky->initialised) {
        ASSERT_TEXT(sky->m_farDist != 0, "m_farDist != 0");
        EnvSkyInit(sky, sky->m_farDist, next->sky, sunDir);
    }
    if (next->sky.sunSize != current.sky.sunSize || next->sky.sunTexture != current.sky.sunTexture
        || next->light.sunAngle != current.light.sunAngle)
        EnvSkySetSun(sky, next->sky, sunDir);

    ASSERT_TEXT(sky->m_selectArray.Count(), "m_selectArray.Count()");
    EnvLayerSelect(&sky->m_selectArray);
    unsigned count   = sky->m_selectArray.Count();
    bool     changed = sky->stale || count != sky->builtCount;
    for (unsigned i = 0; i < count && !changed; ++i)
        changed = sky->m_selectArray[i].index != sky->builtIndex[i];
    if (changed) {
        EnvSkyRebuildLayers(sky);
        sky->stale      = 0;
        sky->builtCount = count;
        for (unsigned i = 0; i < count; ++i)
            sky->builtIndex[i] = sky->m_selectArray[i].index;
    }

    if (count == 2) {
        ASSERT_TEXT(sky->m_selectArray.Count() <= ENV_SKY_MAX_LAYERS, "m_selectArray.Count() <= MAX_LAYERS");
        ASSERT_TEXT(sky->m_selectArray.Count() > 1, "m_selectArray.Count() > 1");
        float w0 = sky->m_selectArray[0].weight;
        float w1 = sky->m_selectArray[1].weight;
        if (sky->m_useShaders) {
            float c0[4] = {0.0f, 0.0f, 0.0f, w0};
            float c1[4] = {0.0f, 0.0f, 0.0f, w1};
            GrDeviceSetConstant(nullptr, sky->constBlend0, c0);
            GrDeviceSetConstant(nullptr, sky->constBlend1, c1);
        } else {
            u32 level = 255u - (u32)(255.0f * w0);
            u32 color = level * 0x01010101u;
            GrModelSetColor(sky->dome[0], &color);
        }
    }
    sky->phase[0] += seconds * current.sky.scrollSpeed[0] * 0.03125f;
    sky->phase[1] += seconds * current.sky.scrollSpeed[1] * 0.03125f;
}

void EnvSkyCollect (EnvSky * sky, const EnvSkySection * section, TArray<HGrModel> * models) {
    ASSERT(sky && section && models);
    const EnvSkySection & current = *section;
    if (!sky->initialised)
        return;
    if (sky->m_useShaders) {
        float haze[4] = {current.hazeScale == 0.0f ? 100000000.0f : 1.0f / (current.hazeScale * current.hazeScale),
                         -current.hazeOffset, 0.0f, 0.0f};
        GrDeviceSetConstant(nullptr, sky->constHazeScale, haze);
    }
    const float twoPi = 6.2831855f;
    float       p1    = fmodf(sky->phase[0] / twoPi, 1.0f);
    if (sky->m_useShaders) {
        float scroll1[4] = {p1, 0.0f, 0.0f, 0.0f};
        GrDeviceSetConstant(nullptr, sky->constScroll1, scroll1);
        if (sky->dome[1]) {
            float scroll2[4] = {fmodf(sky->phase[1] / twoPi, 1.0f), 0.0f, 0.0f, 0.0f};
            GrDeviceSetConstant(nullptr, sky->constScroll2, scroll2);
        }
    } else {
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3{p1, 0.0f, 0.0f});
        GrModelSetTextureTransform(sky->dome[0], 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);
    }

    models->Add(sky->dome[0]);
    if (sky->dome[1] && sky->cloudTextureFlag == 1) {
        float size = current.cloudDomeSize < 0.95f ? current.cloudDomeSize : 0.95f;
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrTransformScale(GR_TRANSFORM_WORLD, 0.5f + 0.5f * size);
        GrModelSetWorldTransform(sky->dome[1], 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        models->Add(sky->dome[1]);
    }
    if (sky->sun)
        models->Add(sky->sun);
}

// Packs the built indices 8 bits apart, first highest; for reading only:
// changes are found by comparing the indices themselves.
int EnvSkyGetSelectionKey (const EnvSky * sky) {
    ASSERT(sky);
    if (sky->stale)
        return ENV_KEY_REBUILD;
    u32 key = 0;
    for (u32 i = 0; i < sky->builtCount; ++i)
        key = (key << 8) | (u32)sky->builtIndex[i];
    return (int)key;
}
