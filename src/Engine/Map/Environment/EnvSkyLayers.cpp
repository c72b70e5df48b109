// EnvSkyLayers: the sky's layer materials for the selected records: programs, embedded materials or fixed-function stages.
#include "Engine/Map/Environment/EnvSkyInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrTex2d.h"

enum {
    CAPS_PROGRAMS = 0x200,
    STAGE_FLAGS   = 768,
};

static HGrTexture TextureOrPlaceholder (const EnvSky * sky, const wchar_t * name) {
    HGrTexture texture = name ? GrTextureCreateFromFile(name, 0) : nullptr;
    return texture ? texture : HandleDuplicate(sky->m_placeHolderTexture);
}

static HGrTexture RampTexture (EnvSky * sky, const wchar_t * name) {
    if (name) {
        HGrTexture cached = EnvSkyFindCached(sky, name);
        if (cached)
            return HandleDuplicate(cached);
    }
    return TextureOrPlaceholder(sky, name);
}

static HGrMaterial FixedFunction (const EnvSky * sky, unsigned n, HGrTexture ramps[], HGrTexture domes[]) {
    HGrTexture placeholder = sky->m_placeHolderTexture;
    if (n == 1) {
        if (domes[0] == placeholder) {
            i32 op    = 0;
            u32 flags = 768;
            return GrMaterialCreate(1, &ramps[0], &op, &flags, nullptr, nullptr, 448, 3);
        }
        HGrTexture textures[2] = {ramps[0], domes[0]};
        i32        ops[2]      = {0, 7};
        u32        flags[2]    = {768, 2816};
        return GrMaterialCreate(2, textures, ops, flags, nullptr, nullptr, 448, 3);
    }
    if (domes[0] != placeholder || domes[1] != placeholder) {
        HGrTexture textures[4]  = {ramps[0], domes[0], ramps[1], domes[1]};
        i32        ops[4]       = {0, 7, 7, 7};
        u32        flags[4]     = {768, 2816, 786, 2834};
        i32        arrays[4]    = {0, 0, 0, 0};
        i32        transforms[4] = {-1, 0, -1, 0};
        return GrMaterialCreate(4, textures, ops, flags, arrays, transforms, 448, 3);
    }
    HGrTexture textures[2] = {ramps[0], ramps[1]};
    i32        ops[2]      = {0, 7};
    u32        flags[2]    = {768, 786};
    return GrMaterialCreate(2, textures, ops, flags, nullptr, nullptr, 448, 3);
}

// The colour dome's material for n layers (EnvSkyBuildMaterial).
static HGrMaterial BuildMaterial (const EnvSky * sky, unsigned n, HGrTexture ramps[], HGrTexture domes[]) {
    ASSERT_TEXT(n, "count");
    ASSERT_TEXT(ramps[0], "ramps[0]");
    HGrTexture textures[2 * ENV_SKY_MAX_LAYERS];
    u32        flags[2 * ENV_SKY_MAX_LAYERS];
    for (unsigned i = 0; i < n; ++i) {
        textures[2 * i]     = ramps[i];
        textures[2 * i + 1] = domes[i];
        flags[2 * i]        = STAGE_FLAGS;
        flags[2 * i + 1]    = STAGE_FLAGS;
    }
    if (sky->m_useShaders) {
        u32 caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
        if (caps & CAPS_PROGRAMS) {
            unsigned    count   = 2 * n;
            i32         blend   = 0;
            HGrMaterial material = GrMaterialCreateWithProgram(
                1, &sky->pixel[ENV_SKY_PS_COLOR1 + n - 1], &sky->vertex[ENV_SKY_VS_COLOR - ENV_SKY_VS_CLOUD], &count,
                textures, flags, nullptr, nullptr, &blend, 192, 3);
            if (material && GrDeviceValidateMaterial(nullptr, material))
                return material;
            if (material)
                GrMaterialClose(material);
        } else {
            u32          bytes = 0;
            const void * data  = EnvSkyBuiltinMaterial(ENV_SKY_MTL_COLOR1 + n - 1, &bytes);
            return GrMaterialCreateFromData(bytes, data, 2 * n, textures, 0, nullptr, 192);
        }
    }
    return FixedFunction(sky, n, ramps, domes);
}

static HGrMaterial BuildCloudMaterial (const EnvSky * sky, unsigned n, HGrTexture clouds[]) {
    ASSERT_TEXT(n, "count");
    ASSERT_TEXT(sky->m_useShaders, "m_useShaders");
    u32 caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    if (caps & CAPS_PROGRAMS) {
        u32 flags[ENV_SKY_MAX_LAYERS] = {STAGE_FLAGS, STAGE_FLAGS};
        i32 blend                     = 11;
        return GrMaterialCreateWithProgram(1, &sky->pixel[ENV_SKY_PS_CLOUD1 + n - 1], &sky->vertex[0], &n, clouds,
                                           flags, nullptr, nullptr, &blend, 449, 7);
    }
    u32          bytes = 0;
    const void * data  = EnvSkyBuiltinMaterial(ENV_SKY_MTL_CLOUD1 + n - 1, &bytes);
    return GrMaterialCreateFromData(bytes, data, n, clouds, 0, nullptr, 449);
}

void EnvSkyRebuildLayers (EnvSky * sky) {
    ASSERT(sky);
    unsigned n = sky->m_selectArray.Count();
    ASSERT_TEXT(n, "m_selectArray.Count()");
    ASSERT_TEXT(n <= ENV_SKY_MAX_LAYERS, "m_selectArray.Count() <= MAX_LAYERS");

    HGrTexture ramps[ENV_SKY_MAX_LAYERS], domes[ENV_SKY_MAX_LAYERS], clouds[ENV_SKY_MAX_LAYERS];
    sky->cloudTextureFlag = 0;
    for (unsigned i = 0; i < n; ++i) {
        const EnvRecord * record = EnvGetRecord(sky->m_env, sky->m_selectArray[i].index);
        ASSERT(record);
        const EnvSkySection & section = record->params.sky;
        ramps[i]  = RampTexture(sky, section.texture[ENV_SKY_TEXTURE_RAMP]);
        domes[i]  = TextureOrPlaceholder(sky, section.texture[ENV_SKY_TEXTURE_DOME]);
        clouds[i] = TextureOrPlaceholder(sky, section.texture[ENV_SKY_TEXTURE_CLOUD]);
        if (section.texture[ENV_SKY_TEXTURE_CLOUD])
            sky->cloudTextureFlag = 1;
    }

    HGrMaterial material = BuildMaterial(sky, n, ramps, domes);
    if (material) {
        GrModelSetMaterial(sky->dome[0], material);
        GrMaterialClose(material);
    }
    if (sky->dome[1]) {
        HGrMaterial cloud = BuildCloudMaterial(sky, n, clouds);
        if (cloud) {
            GrModelSetMaterial(sky->dome[1], cloud);
            GrMaterialClose(cloud);
        }
    }
    for (unsigned i = 0; i < n; ++i) {
        HandleClose(ramps[i]);
        HandleClose(domes[i]);
        HandleClose(clouds[i]);
    }
}
