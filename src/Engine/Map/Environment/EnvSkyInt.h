// EnvSkyInt: the sky block of the environment: its domes, sun billboard, layer selection and colour-ramp cache.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProgram.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Map/Environment/EnvInt.h"

// One record's share of the frame's blend: a local record's list index, or
// -1 for the global record. The sky and the ground cloud layers keep a list
// each.
struct EnvLayerWeight {
    i32   index;
    float weight;
};

enum {
    ENV_SKY_MAX_LAYERS  = 2,
    ENV_SKY_RINGS       = 11,
    ENV_SKY_RING_VERTS  = 24,
    ENV_SKY_DOME_VERTS  = ENV_SKY_RINGS * ENV_SKY_RING_VERTS,
    ENV_SKY_DOME_INDICES = (ENV_SKY_RINGS - 1) * (ENV_SKY_RING_VERTS - 1) * 6,
    ENV_SKY_FVF         = 0x109,   // position, ARGB colour, one texture pair
};

// The six programs, in the order of the table the generator writes.
enum {
    ENV_SKY_PS_COLOR1,
    ENV_SKY_PS_COLOR2,
    ENV_SKY_PS_CLOUD1,
    ENV_SKY_PS_CLOUD2,
    ENV_SKY_VS_CLOUD,
    ENV_SKY_VS_COLOR,
    ENV_SKY_PROGRAMS,
};

// The materials for devices with programmable stages that take no programs.
enum {
    ENV_SKY_MTL_COLOR1,
    ENV_SKY_MTL_COLOR2,
    ENV_SKY_MTL_CLOUD1,
    ENV_SKY_MTL_CLOUD2,
    ENV_SKY_MATERIALS,
};

// A vertex of the domes and of the sun quad (format 0x109).
struct EnvSkyVertex {
    float x, y, z;
    u32   color;
    float u, v;
};

struct EnvSkyRamp {
    u32        hash;
    wchar_t *  name;      // the entry's own copy: interned names may go away with a fade
    HGrTexture texture;
};

struct EnvSky {
    u32                     constBlend0;
    u32                     constBlend1;
    // The selection the layer materials were built for; stale forces a
    // rebuild. The records are compared by index itself, not by a packed key
    // that the global record's -1 would smear over every other index.
    u32                     stale;
    u32                     builtCount;
    i32                     builtIndex[ENV_SKY_MAX_LAYERS];
    u32                     constScroll1;
    u32                     constScroll2;
    u32                     cloudTextureFlag;
    Environment *           m_env;
    float                   domeRadius;
    float                   m_farDist;
    u32                     constHazeScale;
    u32                     initialised;
    HGrModel                dome[2];
    HGrMaterialProgram      pixel[4];
    HGrTexture              m_placeHolderTexture;
    TArray<EnvSkyRamp>      cache;
    float                   phase[2];
    TArray<EnvLayerWeight>  m_selectArray;
    HGrModel                sun;
    u32                     m_useShaders;
    HGrMaterialProgram      vertex[2];   // cloud dome, colour dome
};

// EnvSkyCreate builds the construction state: stale, cloud-texture flag
// 1, phase 2 = pi/2; the rest waits for the first update.

// Geometry; the arrays take ENV_SKY_DOME_VERTS / ENV_SKY_DOME_INDICES and 4 / 6 entries.
void EnvSkyBuildDomeData (float radius, EnvSkyVertex * vertices, u16 * indices);
HGrGeoset EnvSkyBuildDome (float radius);
void EnvSkyBuildSunQuadData (float radius, float halfSize, const Vec3 & direction, EnvSkyVertex * vertices, u16 * indices);

void EnvSkyInit (EnvSky * sky, float farDist, const EnvSkySection & section, const Vec3 & sunDir);
void EnvSkySetSun (EnvSky * sky, const EnvSkySection & section, const Vec3 & sunDir);
HGrTexture EnvSkyFindCached (const EnvSky * sky, const wchar_t * name);
void EnvSkyCacheAll (EnvSky * sky);
void EnvSkyRebuildLayers (EnvSky * sky);

// The frame's contributions of the sky and the cloud layers.
void EnvLayerAddWeight (TArray<EnvLayerWeight> * list, i32 index, float weight);
void EnvLayerNormalize (TArray<EnvLayerWeight> * list, float total);
// Largest weight first; beyond two entries the first two are kept and
// share their sum.
void EnvLayerSelect (TArray<EnvLayerWeight> * list);

// The generated programs and materials (EnvSkyBuiltin).
const void * EnvSkyBuiltinProgram (u32 program, u32 * bytes);
const void * EnvSkyBuiltinMaterial (u32 material, u32 * bytes);
extern const char * const g_envSkyProgramConstants[8];
