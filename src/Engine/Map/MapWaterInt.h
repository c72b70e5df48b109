// MapWaterInt: the water object's fields and the helpers its life-cycle and drawing files share.
#pragma once

#include "Engine/Map/MapWater.h"

static const float MAP_WATER_TWO_PI = 6.2831855f;

struct MapWater {
    u32                constIds[4];
    u8                 techniqueAllowed[MAP_WATER_TECHNIQUES];
    u8                 colorCache[4];
    float              radiusCache;
    HGrMaterial        material[MAP_WATER_NOISE_FRAMES];
    HGrModel           model;
    TArray<wchar_t>    noiseNames;
    TArray<wchar_t>    patternName;
    TArray<wchar_t>    perturbName;
    HGrMaterialProgram pixel[2];
    unsigned           reflectQuality;
    float              level;
    unsigned           technique;
    HGrTexture         textureColor;
    HGrTexture         textureFresnel;
    HGrTexture         textureNoise[MAP_WATER_NOISE_FRAMES];
    HGrTexture         texturePattern;
    HGrTexture         texturePerturbation;
    HGrTexture         reflectTarget;
    unsigned           reflectWidth, reflectHeight;
    HGrTexture         textureSpecular;
    HGrMaterialProgram vertex[2];
    u32                visible;
};

// Release helpers (MapWaterLife.cpp); each leaves its handles null.
void MapWaterReleaseMaterials (MapWater * water);
void MapWaterReleaseModel (MapWater * water);
// Every texture and material except the reflection target and the programs.
void MapWaterReleaseTextures (MapWater * water);
void MapWaterReleaseReflectTarget (MapWater * water);
// Model, textures and materials go; the next update chooses the technique again.
void MapWaterReset (MapWater * water);
