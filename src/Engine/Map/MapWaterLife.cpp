// MapWaterLife: the water object's life: creation, the Water chunk import, names, quality and release.
#include "Engine/Map/MapWaterInt.h"
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

static const MapWaterParams s_defaults = {
    0.0f, 28072.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.5f, 0.707107f, 0.707107f,
    0xC080B0D0u,    // absorption: B 208, G 176, R 128, A 192
    0x60808080u,    // surface: B 128, G 128, R 128, A 96
};

static void SetName (TArray<wchar_t> * name, const wchar_t * fileName) {
    unsigned chars = fileName ? StrLen(fileName) : 0;
    name->SetCount(chars + 1);
    for (unsigned i = 0; i < chars; ++i)
        (*name)[i] = fileName[i];
    (*name)[chars] = 0;
}

void MapWaterReleaseMaterials (MapWater * water) {
    for (HGrMaterial & material : water->material)
        material = (HGrMaterial)HandleCloseSafe(material);
}

void MapWaterReleaseModel (MapWater * water) {
    water->model = (HGrModel)HandleCloseSafe(water->model);
}

void MapWaterReleaseTextures (MapWater * water) {
    MapWaterReleaseMaterials(water);
    water->textureColor        = (HGrTexture)HandleCloseSafe(water->textureColor);
    water->textureFresnel      = (HGrTexture)HandleCloseSafe(water->textureFresnel);
    for (HGrTexture & noise : water->textureNoise)
        noise = (HGrTexture)HandleCloseSafe(noise);
    water->texturePattern      = (HGrTexture)HandleCloseSafe(water->texturePattern);
    water->texturePerturbation = (HGrTexture)HandleCloseSafe(water->texturePerturbation);
    water->textureSpecular     = (HGrTexture)HandleCloseSafe(water->textureSpecular);
}

void MapWaterReleaseReflectTarget (MapWater * water) {
    water->reflectTarget = (HGrTexture)HandleCloseSafe(water->reflectTarget);
    water->reflectWidth  = 0;
    water->reflectHeight = 0;
}

void MapWaterReset (MapWater * water) {
    MapWaterReleaseModel(water);
    water->technique = MAP_WATER_TECHNIQUE_NONE;
    MapWaterReleaseTextures(water);
}

MapWater * MapWaterCreate () {
    MapWater * water = new MapWater();   // value-initialised: every handle null, every number 0
    for (u8 & allowed : water->techniqueAllowed)
        allowed = 1;
    MemSet(water->colorCache, 0xC0, sizeof(water->colorCache));
    water->radiusCache = MapWaterGetDefaults()->radius;
    water->noiseNames.SetCount(2);
    water->noiseNames[0] = water->noiseNames[1] = 0;
    SetName(&water->patternName, nullptr);
    SetName(&water->perturbName, nullptr);
    water->technique = MAP_WATER_TECHNIQUE_NONE;
    water->visible   = 1;
    return water;
}

// The noise names: exactly 32 non-empty names, or none; anything else keeps
// the solid noise of an empty list.
static void ImportNoiseNames (MapWater * water, const wchar_t * deps) {
    if (!deps || !deps[0])
        return;
    unsigned        names = 0;
    const wchar_t * at    = deps;
    while (at[0] && names <= MAP_WATER_NOISE_FRAMES) {
        at += StrLen(at) + 1;
        ++names;
    }
    if (names != MAP_WATER_NOISE_FRAMES) {
        LogPrint(LOG_ERROR, "Water chunk: %u noise names instead of %u; the noise stays solid", names,
                 (unsigned)MAP_WATER_NOISE_FRAMES);
        return;
    }
    const unsigned chars = (unsigned)(at - deps);
    water->noiseNames.SetCount(chars + 1);
    MemCopy(water->noiseNames.Data(), deps, chars * sizeof(wchar_t));
    water->noiseNames[chars] = 0;
}

MapWater * MapWaterCreateFromChunk (unsigned bytes, const void * data, const wchar_t * deps) {
    MapWater * water = MapWaterCreate();
    if (!bytes) {
        water->reflectQuality = 1;
    } else if (data && bytes >= 5 && MapReadRaw<u32>((const u8 *)data) == 1) {
        water->reflectQuality = ((const u8 *)data)[4] ? 1 : 0;
    } else {
        LogPrint(LOG_ERROR, "Water chunk: unreadable body of %u bytes; low reflection quality", bytes);
    }
    ImportNoiseNames(water, deps);
    return water;
}

void MapWaterFree (MapWater * water) {
    if (!water)
        return;
    MapWaterReset(water);
    MapWaterReleaseReflectTarget(water);
    for (HGrMaterialProgram & program : water->pixel)
        program = (HGrMaterialProgram)HandleCloseSafe(program);
    for (HGrMaterialProgram & program : water->vertex)
        program = (HGrMaterialProgram)HandleCloseSafe(program);
    delete water;
}

const MapWaterParams * MapWaterGetDefaults () {
    return &s_defaults;
}

float MapWaterGetCurrentLevel (const MapWater * water) {
    ASSERT(water);
    return water->level;
}

void MapWaterSetTexture (MapWater * water, const wchar_t * fileName) {
    ASSERT(water);
    SetName(&water->patternName, fileName);
    MapWaterReset(water);
}

void MapWaterSetTexture2 (MapWater * water, const wchar_t * fileName) {
    ASSERT(water);
    SetName(&water->perturbName, fileName);
    MapWaterReset(water);
}

void MapWaterSetParams (MapWater * water, unsigned reflectQuality) {
    ASSERT(water);
    ASSERT_TEXT(reflectQuality <= 1, "No valid case for switch variable 'm_reflectQuality'");
    if (reflectQuality == water->reflectQuality)
        return;
    water->reflectQuality = reflectQuality;
    MapWaterReset(water);
}

unsigned MapWaterGetTechnique (const MapWater * water) {
    return water->technique;
}

unsigned MapWaterGetReflectQuality (const MapWater * water) {
    return water->reflectQuality;
}

bool MapWaterIsVisible (const MapWater * water) {
    return water->visible != 0;
}

HGrModel MapWaterGetModel (const MapWater * water) {
    return water->model;
}

HGrMaterial MapWaterGetMaterial (const MapWater * water, unsigned index) {
    ASSERT(index < MAP_WATER_NOISE_FRAMES);
    return water->material[index];
}

unsigned MapWaterGetNoiseNameCount (const MapWater * water) {
    unsigned        names = 0;
    for (const wchar_t * at = water->noiseNames.Data(); at[0]; at += StrLen(at) + 1)
        ++names;
    return names;
}

