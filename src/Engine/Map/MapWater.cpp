// MapWater: the water surface: technique choice from the device, resources, mesh, per-frame animation and the reflection pass.
#include "Engine/Map/MapWaterInt.h"
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/GrTrans.h"

#include <math.h>

enum {
    CAP_PROGRAM_MATERIALS = 0x200,
    CAP_PROGRAM_STAGES    = 0x8000,
    CAP_BUMP              = 0x100000,
    CAP_PROJECTED         = 0x2000000,
    VIDEO_MEMORY_HIGH     = 0x4000000,
    SORT_ORDER            = 5,
    SORT_GROUP            = 7,
    // Texture-coordinate slots of the layers.
    SLOT_PATTERN          = 0,
    SLOT_REFLECTION       = 1,
    SLOT_PERTURBATION     = 2,
    SLOT_GLINT            = 3,
};

// Which textures a technique keeps: reflection target, colour, noise,
// perturbation, fresnel, specular.
static const u8 s_keeps[MAP_WATER_TECHNIQUES][6] = {
    {0, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 0},
    {1, 1, 0, 1, 0, 0},
    {1, 0, 0, 1, 1, 0},
    {1, 0, 0, 1, 1, 1},
};

static const char * const s_constNames[4] = {"waterAbsorption", "waterFresnel", "waterPattern", "waterSpecularColor"};

// Shared by every water: the scene's waves and scrolls run on, whichever
// water draws them.
static float s_phase[4];
static float s_patternOffset[2];
static float s_perturbOffset[2];
static float s_noisePhase;
static int   s_lastNoiseFrame = -1;

//============================================================================
// Resources
//============================================================================
static u32 Argb (const u8 bgra[4]) {
    return (u32)bgra[3] << 24 | (u32)bgra[2] << 16 | (u32)bgra[1] << 8 | bgra[0];
}

static void BuildColorTexture (MapWater * water) {
    u32 argb = Argb(water->colorCache);
    if (!water->textureColor) {
        water->textureColor = GrBuildSolidColorTextureFlags(&argb, GR_TEXTURE_ENABLE_MODIFICATION);
        return;
    }
    HGrTexture solid = GrBuildSolidColorTexture(&argb);
    GrTextureCopy(water->textureColor, Coord2u{0, 0}, solid, 0);
    HandleClose(solid);
}

static unsigned PowerOfTwoBelow (unsigned value, unsigned cap) {
    unsigned p = 1;
    while (p * 2 <= value && p * 2 <= cap)
        p *= 2;
    return p;
}

// True when the target was (re)made.
static bool UpdateReflectTarget (MapWater * water) {
    if (water->reflectQuality == 1 && GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY) < VIDEO_MEMORY_HIGH)
        water->reflectQuality = 0;
    const unsigned deviceWidth  = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const unsigned deviceHeight = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    unsigned width, height;
    switch (water->reflectQuality) {
        case 0:
            width  = PowerOfTwoBelow(deviceWidth, 1024) / 2;
            height = PowerOfTwoBelow(deviceHeight, 512) / 2;
            break;
        case 1:
            width  = PowerOfTwoBelow(deviceWidth, 1024);
            height = PowerOfTwoBelow(deviceHeight, 512);
            break;
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'm_reflectQuality'");
            return false;
    }
    // A device too small to halve still gets a one-texel target.
    width  = width ? width : 1;
    height = height ? height : 1;
    if (height > width)
        height = width;
    if (width > 8 * height)
        width = 8 * height;
    if (water->reflectTarget && water->reflectWidth == width && water->reflectHeight == height)
        return false;
    MapWaterReleaseReflectTarget(water);
    water->reflectTarget = GrTextureCreateRenderTarget(Coord2u{width, height}, 0);
    water->reflectWidth  = width;
    water->reflectHeight = height;
    GrDeviceMarkTexturesUsed(nullptr, 1, &water->reflectTarget);
    return true;
}

static void BuildPrograms (MapWater * water) {
    if (water->pixel[0])
        return;
    for (u32 which = 0; which < MAP_WATER_PROGRAMS; ++which) {
        u32                  bytes;
        const void *         data;
        const char * const * names;
        u32                  count   = MapWaterBuiltinProgram(which, &bytes, &data, &names);
        const bool           isVertex = which == MAP_WATER_PROGRAM_VERTEX1 || which == MAP_WATER_PROGRAM_VERTEX2;
        HGrMaterialProgram   program = GrMaterialProgramCreate(isVertex ? 1 : 0, bytes, data, count, names);
        (isVertex ? water->vertex : water->pixel)[which / 2] = program;
    }
}

static void BuildTextures (MapWater * water) {
    BuildColorTexture(water);
    ASSERT_TEXT(!water->textureFresnel, "!m_textureFresnel");
    water->textureFresnel = MapWaterTexCreate(MAP_WATER_TEX_FRESNEL);
    const wchar_t * name = water->noiseNames.Data();
    for (unsigned layer = 0; layer < MAP_WATER_NOISE_FRAMES; ++layer) {
        ASSERT_TEXT(!water->textureNoise[layer], "!m_textureNoise[layer]");
        if (name && name[0]) {
            water->textureNoise[layer] = GrTextureCreateFromFile(name, 0);
            name += StrLen(name) + 1;
        } else {
            u32 grey                   = 0xFF808080;
            water->textureNoise[layer] = GrBuildSolidColorTexture(&grey);
        }
    }
    ASSERT_TEXT(!water->texturePattern, "!m_texturePattern");
    if (water->patternName.Count() > 1) {
        water->texturePattern = GrTextureCreateFromFile(water->patternName.Data(), 0);
    } else {
        u32 black             = 0xFF000000;
        water->texturePattern = GrBuildSolidColorTexture(&black);
    }
    ASSERT_TEXT(!water->texturePerturbation, "!m_texturePerturbation");
    water->texturePerturbation = water->perturbName.Count() > 1
                                     ? GrTextureCreateFromFile(water->perturbName.Data(), 0)
                                     : MapWaterTexCreate(MAP_WATER_TEX_PERTURBATION);
    UpdateReflectTarget(water);
    ASSERT_TEXT(!water->textureSpecular, "!m_textureSpecular");
    water->textureSpecular = MapWaterTexCreate(MAP_WATER_TEX_SPECULAR);
    BuildPrograms(water);
}

static HGrMaterial BuildMaterial (MapWater * water, unsigned technique, unsigned n) {
    const u32 T = GR_TEXFLAG_TRANSFORM;
    const u32 B = GR_TEXFLAG_TRANSFORM | GR_TEXFLAG_BUMP;
    switch (technique) {
        case 0: {
            const i32 op[1]        = {GR_TEXOP_BLEND};
            const u32 flags[1]     = {T};
            const i32 transform[1] = {SLOT_PATTERN};
            return GrMaterialCreate(1, &water->texturePattern, op, flags, nullptr, transform, 0, SORT_ORDER);
        }
        case 1: {
            const i32        buffer[2]    = {GR_TEXOP_BLEND, GR_TEXOP_BLEND};
            const unsigned   stages[2]    = {2, 2};
            const u32        args[4]      = {3, 3, 3, 3};
            const HGrTexture tex[4]       = {water->reflectTarget, water->textureColor, water->texturePattern,
                                             water->textureNoise[n]};
            const i32        ops[4]       = {GR_TEXOP_LOAD, GR_TEXOP_MODULATE, GR_TEXOP_LOAD, GR_TEXOP_MODULATE};
            const u32        flags[4]     = {T, 0, T, T};
            const i32        transform[4] = {SLOT_REFLECTION, -1, SLOT_PATTERN, SLOT_PERTURBATION};
            return GrMaterialCreatePasses(2, buffer, stages, 4, args, tex, ops, ops, flags, nullptr, transform, 0,
                                          SORT_ORDER);
        }
        case 2: {
            const i32        buffer[2]    = {GR_TEXOP_BLEND, GR_TEXOP_BLEND};
            const unsigned   stages[2]    = {3, 2};
            const u32        args[5]      = {3, 3, 3, 3, 3};
            const HGrTexture tex[5]       = {water->texturePerturbation, water->reflectTarget, water->textureColor,
                                             water->texturePerturbation, water->texturePattern};
            const i32        ops[5]       = {GR_TEXOP_BUMP, GR_TEXOP_LOAD, GR_TEXOP_MODULATE, GR_TEXOP_BUMP,
                                             GR_TEXOP_LOAD};
            const u32        flags[5]     = {B, T, 0, B, T};
            const i32        transform[5] = {SLOT_PERTURBATION, SLOT_REFLECTION, -1, SLOT_PERTURBATION, SLOT_PATTERN};
            return GrMaterialCreatePasses(2, buffer, stages, 5, args, tex, ops, ops, flags, nullptr, transform, 0,
                                          SORT_ORDER);
        }
        case 3:
        case 4: {
            const HGrTexture tex[7]       = {water->texturePerturbation, water->reflectTarget, water->textureFresnel,
                                             water->texturePattern,      water->texturePerturbation,
                                             water->textureSpecular,     water->textureFresnel};
            const i32        transform[7] = {SLOT_PERTURBATION, SLOT_REFLECTION, -1, SLOT_PATTERN,
                                             SLOT_PERTURBATION, SLOT_GLINT,      -1};
            if (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAP_PROGRAM_MATERIALS) {
                const unsigned passes   = technique == 3 ? 1 : 2;
                const unsigned count[2] = {4, 3};
                const i32      blend[2] = {GR_TEXOP_BLEND, GR_TEXOP_ADD};
                const u32      flags[7] = {B, T, 0, T, B, T, 0};
                return GrMaterialCreateWithProgram(passes, water->pixel, water->vertex, count, tex, flags, nullptr,
                                                   transform, blend, 1, SORT_ORDER);
            }
            u32          bytes;
            const void * data = MapWaterBuiltinMaterial(&bytes);
            return GrMaterialCreateFromData(bytes, data, 4, tex, 4, transform, 0);
        }
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'm_technique'");
            return nullptr;
    }
}

static void BuildMaterials (MapWater * water) {
    MapWaterReleaseMaterials(water);
    const unsigned count = water->technique == 1 ? MAP_WATER_NOISE_FRAMES : 1;
    for (unsigned n = 0; n < count; ++n)
        water->material[n] = BuildMaterial(water, water->technique, n);
}

void MapWaterBuildMesh (float radius, Vec3 positions[MAP_WATER_VERTICES], u16 indices[MAP_WATER_INDICES]) {
    positions[0] = {0, 0, 0};
    for (unsigned r = 0; r < MAP_WATER_RINGS; ++r) {
        const float ringRadius = (float)(r * r) / 225.0f * radius;
        for (unsigned j = 0; j < MAP_WATER_RING_VERTICES; ++j) {
            const float angle                            = (float)j / 23.0f * MAP_WATER_TWO_PI;
            positions[1 + r * MAP_WATER_RING_VERTICES + j] = {ringRadius * cosf(angle), ringRadius * sinf(angle), 0};
        }
    }
    unsigned n = 0;
    for (unsigned j = 0; j < 23; ++j) {
        indices[n++] = 0;
        indices[n++] = (u16)(j + 2);
        indices[n++] = (u16)(j + 1);
    }
    indices[n++] = 0;
    indices[n++] = 1;
    indices[n++] = 24;
    for (unsigned r = 0; r + 1 < MAP_WATER_RINGS; ++r) {
        const unsigned a = 24 * r + 1, b = a + 24;
        for (unsigned j = 0; j < 23; ++j) {
            indices[n++] = (u16)(a + j);
            indices[n++] = (u16)(a + j + 1);
            indices[n++] = (u16)(b + j + 1);
            indices[n++] = (u16)(a + j);
            indices[n++] = (u16)(b + j + 1);
            indices[n++] = (u16)(b + j);
        }
    }
    ASSERT(n == MAP_WATER_INDICES);
}

static void BuildModel (MapWater * water, float radius) {
    MapWaterReleaseModel(water);
    struct Vertex {
        Vec3 position;
        Vec3 normal;
    };
    Vec3   positions[MAP_WATER_VERTICES];
    u16    indices[MAP_WATER_INDICES];
    Vertex vertices[MAP_WATER_VERTICES];
    MapWaterBuildMesh(radius, positions, indices);
    for (unsigned i = 0; i < MAP_WATER_VERTICES; ++i)
        vertices[i] = {positions[i], {0, 0, -1}};
    HGrGeoset   geoset   = GrGeosetCreate(MAP_WATER_VERTICES, GR_FVF_POSITION | GR_FVF_NORMAL, vertices,
                                          MAP_WATER_INDICES, indices, 0);
    HGrGeometry geometry = (HGrGeometry)geoset;
    water->model         = GrModelCreate(1, &geometry, &water->material[0], nullptr, nullptr);
    HandleClose(geoset);
    GrModelSetSortGroup(water->model, SORT_GROUP);
}

static void ReleaseUnkept (MapWater * water) {
    const u8 * keeps = s_keeps[water->technique];
    if (!keeps[0])
        MapWaterReleaseReflectTarget(water);
    if (!keeps[1])
        water->textureColor = (HGrTexture)HandleCloseSafe(water->textureColor);
    if (!keeps[2])
        for (HGrTexture & noise : water->textureNoise)
            noise = (HGrTexture)HandleCloseSafe(noise);
    if (!keeps[3])
        water->texturePerturbation = (HGrTexture)HandleCloseSafe(water->texturePerturbation);
    if (!keeps[4])
        water->textureFresnel = (HGrTexture)HandleCloseSafe(water->textureFresnel);
    if (!keeps[5])
        water->textureSpecular = (HGrTexture)HandleCloseSafe(water->textureSpecular);
}

static unsigned WantedTechnique (const MapWaterParams & params) {
    if (params.fresnel > 0.0f)
        return params.specular != 0.0f ? 4 : 3;
    return params.perturbStrength > 0.0f ? 2 : 1;
}

static void UpdateResources (MapWater * water, const MapWaterParams & params) {
    const unsigned wanted = WantedTechnique(params);
    if ((wanted != water->technique && water->techniqueAllowed[wanted]) || params.radius != water->radiusCache) {
        MapWaterReset(water);
        water->radiusCache = params.radius;
    }
    if (water->model) {
        if (water->technique == 0)
            return;
        if (UpdateReflectTarget(water)) {
            BuildMaterials(water);
            BuildModel(water, water->radiusCache);
        }
        return;
    }

    BuildTextures(water);
    const u32 caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    if (!(caps & CAP_BUMP))
        for (unsigned t = 1; t < MAP_WATER_TECHNIQUES; ++t)
            water->techniqueAllowed[t] = 0;
    if (!(caps & CAP_PROGRAM_STAGES) || !(caps & CAP_PROJECTED))
        water->techniqueAllowed[3] = water->techniqueAllowed[4] = 0;

    if (water->technique == MAP_WATER_TECHNIQUE_NONE) {
        static const unsigned s_order[4] = {4, 3, 2, 1};
        for (unsigned candidate : s_order) {
            if ((candidate > 1 && wanted < candidate) || !water->techniqueAllowed[candidate])
                continue;
            HGrMaterial material = BuildMaterial(water, candidate, 0);
            if (material && GrDeviceValidateMaterial(nullptr, material)) {
                water->material[0] = material;
                water->technique   = candidate;
                break;
            }
            HandleCloseSafe(material);
            water->techniqueAllowed[candidate] = 0;
        }
        if (water->technique == MAP_WATER_TECHNIQUE_NONE) {
            water->technique   = 0;
            water->material[0] = BuildMaterial(water, 0, 0);
        } else if (water->technique == 1) {
            for (unsigned n = 1; n < MAP_WATER_NOISE_FRAMES; ++n)
                water->material[n] = BuildMaterial(water, 1, n);
        }
    }
    ReleaseUnkept(water);
    BuildModel(water, water->radiusCache);
}

//============================================================================
// Animation
//============================================================================
static void SetTextureSlot (HGrModel model, u32 slot) {
    GrModelSetTextureTransform(model, slot);
    GrTransformPop(GR_TRANSFORM_TEXTURE0, 1);
}

static void Animate (MapWater * water, float seconds, const Vec3 & viewPoint, const Vec3 & sunDir,
                     const u8 sunColor[4], const MapWaterParams & params, const u8 absorption[4], const u8 surface[4]) {
    HGrModel model = water->model;
    u32      color = params.surfaceColor;   // B, G, R, A bytes: ARGB read as a word
    GrModelSetSubmodelColor(model, 0, &color);
    if (!absorption[3] && !surface[3]) {
        water->visible = 0;
        return;
    }
    water->visible = 1;

    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3{0, 0, water->level});
    GrModelSetWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);

    const unsigned technique = water->technique;
    s_patternOffset[0] += params.windX * seconds * 0.01f * params.patternSpeed;
    s_patternOffset[1] += params.windY * seconds * 0.01f * params.patternSpeed;
    GrTransformPush(GR_TRANSFORM_TEXTURE0);
    GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3{s_patternOffset[0], s_patternOffset[1], 0});
    GrTransformScale(GR_TRANSFORM_TEXTURE0, params.patternScale * 0.00025f);
    SetTextureSlot(model, SLOT_PATTERN);

    float scale[2];
    GrTransformGetProjScale(scale);
    const GrRect visible = {-scale[0], -scale[1], scale[0], scale[1]};
    const GrRect unit    = {0, 0, 1, 1};
    if (technique >= 1) {
        const float none[2] = {0, 0}, one[2] = {1, 1};
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformMapRect(GR_TRANSFORM_TEXTURE0, visible, unit, none, one, 1);
        SetTextureSlot(model, SLOT_REFLECTION);
    }
    if (technique == 4) {
        Vec3        sun    = sunDir;
        const float length = sqrtf(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
        if (length > 0.0f)
            sun = Vec3{sun.x / length, sun.y / length, sun.z / length};
        Vec3 point = {viewPoint.x - sun.x * params.radius, viewPoint.y - sun.y * params.radius,
                      viewPoint.z - sun.z * params.radius};
        point.z    = 2.0f * water->level - point.z;
        float ndc[2];
        GrTransformWorldToScreen(ndc, point);
        for (float & v : ndc)
            v = isfinite(v) ? v : 0.0f;
        const float s         = params.glintSize > 0.0f ? 1.0f / (2.0f * params.glintSize) : 0.0f;
        const float offset[2] = {-0.5f * ndc[0] * s, -0.5f * ndc[1] * s};
        const float scales[2] = {s, s};
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformMapRect(GR_TRANSFORM_TEXTURE0, visible, unit, offset, scales, 1);
        SetTextureSlot(model, SLOT_GLINT);
    }
    if (technique >= 2) {
        s_perturbOffset[0] -= params.windX * seconds * 0.02f * params.perturbSpeed;
        s_perturbOffset[1] -= params.windY * seconds * 0.02f * params.perturbSpeed;
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE0, Vec3{s_perturbOffset[0], s_perturbOffset[1], 0});
        GrTransformScale(GR_TRANSFORM_TEXTURE0, params.perturbScale * 0.0005f);
        SetTextureSlot(model, SLOT_PERTURBATION);
        GrTransformPush(GR_TRANSFORM_TEXTURE1);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE1);
        GrTransformScale(GR_TRANSFORM_TEXTURE1, params.perturbStrength * 0.04f);
        if (technique == 2) {
            GrModelSetPerturbTransform(model, 2);
        } else {
            GrModelSetPerturbTransform(model, 1);
            GrModelSetPerturbTransform(model, 0);
            if (technique == 4)
                GrModelSetPerturbTransform(model, 3);
        }
        GrTransformPop(GR_TRANSFORM_TEXTURE1, 1);
    } else if (technique == 1) {
        GrTransformPush(GR_TRANSFORM_TEXTURE0);
        GrTransformSetIdentity(GR_TRANSFORM_TEXTURE0);
        GrTransformScale(GR_TRANSFORM_TEXTURE0, params.perturbScale * 0.001f);
        SetTextureSlot(model, SLOT_PERTURBATION);
    }

    // The shaders divide by the absorption alpha and by its complement.
    const u8 alpha = absorption[3] < 1 ? 1 : absorption[3] > 254 ? 254 : absorption[3];
    if (technique == 1 || technique == 2) {
        const u8 wanted[4] = {absorption[0], absorption[1], absorption[2], alpha};
        if (MemCmp(wanted, water->colorCache, 4)) {
            MemCopy(water->colorCache, wanted, 4);
            BuildColorTexture(water);
        }
    }
    if (technique >= 3) {
        for (unsigned i = 0; i < 4; ++i)
            if (!water->constIds[i])
                water->constIds[i] = GrMatConstRegister(s_constNames[i]);
        const float absorb[4]     = {absorption[2] / 255.0f, absorption[1] / 255.0f,
                                     absorption[0] / 255.0f, alpha / 255.0f};
        const float pattern[4]    = {surface[2] / 255.0f, surface[1] / 255.0f,
                                     surface[0] / 255.0f, surface[3] / 255.0f};
        const float fresnel[4]    = {params.fresnel, params.fresnel, params.fresnel, params.fresnel};
        GrDeviceSetConstant(nullptr, water->constIds[0], absorb);
        GrDeviceSetConstant(nullptr, water->constIds[2], pattern);
        GrDeviceSetConstant(nullptr, water->constIds[1], fresnel);
        if (technique == 4) {
            const float specular[4] = {params.specular * sunColor[2] / 255.0f, params.specular * sunColor[1] / 255.0f,
                                       params.specular * sunColor[0] / 255.0f, 1.0f};
            GrDeviceSetConstant(nullptr, water->constIds[3], specular);
        }
    }
    if (technique == 1 && params.perturbScale != 0.0f) {
        s_noisePhase    = fmodf(s_noisePhase + seconds * 32.0f / 3.0f, 32.0f);
        const int frame = (int)s_noisePhase & 31;
        if (frame != s_lastNoiseFrame) {
            s_lastNoiseFrame = frame;
            ASSERT_TEXT(water->material[frame], "m_material[layer]");
            GrModelSetSubmodelMaterial(model, 0, water->material[frame]);
        }
    }
}

//============================================================================
// Interface
//============================================================================
static void ColorBytes (u32 bgra, u8 out[4]) {
    for (unsigned i = 0; i < 4; ++i)
        out[i] = (u8)(bgra >> (8 * i));
}

void MapWaterUpdate (MapWater * water, float seconds, const float viewPointIn[3], const float sunDirIn[3],
                     const u8 sunColor[4], const MapWaterParams * paramsIn, u32 * reflect) {
    ASSERT(water);
    ASSERT(paramsIn);
    const MapWaterParams & params    = *paramsIn;
    const Vec3             viewPoint = {viewPointIn[0], viewPointIn[1], viewPointIn[2]};
    const Vec3             sunDir    = {sunDirIn[0], sunDirIn[1], sunDirIn[2]};
    u8                     absorption[4], surface[4];
    ColorBytes(params.absorptionColor, absorption);
    ColorBytes(params.surfaceColor, surface);
    static const float s_speeds[4] = {4.586267f, 2.327106f, 0.933609f, 0.286120f};
    float              sum         = 0.0f;
    for (int i = 3; i >= 0; --i) {
        s_phase[i] += seconds * s_speeds[i];
        if (s_phase[i] >= MAP_WATER_TWO_PI)
            s_phase[i] -= MAP_WATER_TWO_PI;
        sum += sinf(s_phase[i]) * (float)i * 0.25f;
    }
    water->level = 2.0f * sum * params.waveAmplitude - params.depth;

    UpdateResources(water, params);
    Animate(water, seconds, viewPoint, sunDir, sunColor, params, absorption, surface);
    if (reflect)
        *reflect = s_keeps[water->technique][0] && absorption[3] && surface[3] != 255 ? 1 : 0;
}

void MapWaterCollect (MapWater * water, unsigned modelCount, const HGrModel models[]) {
    ASSERT(water);
    if (!water->reflectTarget)
        return;
    GrDeviceSetRenderTarget(nullptr, water->reflectTarget, true, nullptr);
    const float plane[1][4] = {{0, 0, -1, water->level + 1.0f}};
    GrDeviceSetClipPlanes(nullptr, 1, plane);
    const u32 black = 0;
    GrDeviceClear(nullptr, 2, &black);
    GrDeviceRenderModels(nullptr, modelCount, models, 0);
    GrDeviceSetRenderTarget(nullptr, nullptr, true, nullptr);
    GrDeviceSetClipPlanes(nullptr, 0, nullptr);
}

void MapWaterDraw (MapWater * water, TArray<HGrModel> * models) {
    ASSERT(water);
    if (!water->visible)
        return;
    ASSERT_TEXT(water->model, "m_model");
    models->Add(water->model);
}

void MapWaterResetAnimation () {
    MemZero(s_phase, sizeof(s_phase));
    MemZero(s_patternOffset, sizeof(s_patternOffset));
    MemZero(s_perturbOffset, sizeof(s_perturbOffset));
    s_noisePhase     = 0;
    s_lastNoiseFrame = -1;
}
