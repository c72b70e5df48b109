// MapWater: the animated water plane of a map or an interface scene: its parameters, textures, technique and mesh.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Map/Map.h"

// MapWaterParams, MapWaterGetDefaults, MapWaterSetTexture, MapWaterSetTexture2
// and MapWaterUpdate, which the environment calls, are declared in Map.h.

// Techniques, cheapest first; MAP_WATER_TECHNIQUE_NONE means "not chosen yet".
enum {
    MAP_WATER_TECHNIQUES      = 5,
    MAP_WATER_TECHNIQUE_NONE  = 5,
    MAP_WATER_NOISE_FRAMES    = 32,
    MAP_WATER_RING_VERTICES   = 24,
    MAP_WATER_RINGS           = 16,
    MAP_WATER_VERTICES        = 1 + MAP_WATER_RINGS * MAP_WATER_RING_VERTICES,
    MAP_WATER_INDICES         = 3 * 24 + 6 * 23 * (MAP_WATER_RINGS - 1),
};

MapWater *             MapWaterCreate ();
// The Water chunk body and its dependency list (names, then an empty name; null when none).
MapWater *             MapWaterCreateFromChunk (unsigned bytes, const void * data, const wchar_t * deps);
void                   MapWaterFree (MapWater * water);
float                  MapWaterGetCurrentLevel (const MapWater * water);
void                   MapWaterSetParams (MapWater * water, unsigned reflectQuality);
void                   MapWaterCollect (MapWater * water, unsigned modelCount, const HGrModel models[]);
void                   MapWaterDraw (MapWater * water, TArray<HGrModel> * models);

// What the object holds, for the map's debug output and the tests.
unsigned    MapWaterGetTechnique (const MapWater * water);
unsigned    MapWaterGetReflectQuality (const MapWater * water);
bool        MapWaterIsVisible (const MapWater * water);
HGrModel    MapWaterGetModel (const MapWater * water);
HGrMaterial MapWaterGetMaterial (const MapWater * water, unsigned index);
// Counts the noise names held (0 or 32).
unsigned    MapWaterGetNoiseNameCount (const MapWater * water);
// Forgets the wave phases, scroll offsets and noise frame every water shares.
void        MapWaterResetAnimation ();

// The disc: a centre and 16 rings of 24 points, ring r at (r / 15)^2 x radius.
void MapWaterBuildMesh (float radius, Vec3 positions[MAP_WATER_VERTICES], u16 indices[MAP_WATER_INDICES]);

// The generated textures (MapWaterTex.cpp).
enum {
    MAP_WATER_TEX_FRESNEL,          // 256 x 4, A 8
    MAP_WATER_TEX_PERTURBATION,     // 256 x 256, signed U then V
    MAP_WATER_TEX_SPECULAR,         // 256 x 256, L 8
    MAP_WATER_TEXS,
};
// Dimensions, pixel format and level count of a generated texture.
void       MapWaterTexInfo (unsigned which, Coord2u * dims, unsigned * format, unsigned * levels);
// Writes one level's texels (rows top down) into out; returns the bytes of
// the level, or 0 when capacity is short or the level does not exist.
unsigned   MapWaterTexLevel (unsigned which, unsigned level, u8 * out, unsigned capacity);
HGrTexture MapWaterTexCreate (unsigned which);

// The written programs and the embedded material (MapWaterBuiltin.cpp, made by
// scripts/mapwater/MapWaterGen).
enum {
    MAP_WATER_PROGRAM_PIXEL1,
    MAP_WATER_PROGRAM_VERTEX1,
    MAP_WATER_PROGRAM_PIXEL2,
    MAP_WATER_PROGRAM_VERTEX2,
    MAP_WATER_PROGRAMS,
};
// The byte code and its constant names; returns the name count.
u32          MapWaterBuiltinProgram (u32 which, u32 * bytes, const void ** data, const char * const ** names);
const void * MapWaterBuiltinMaterial (u32 * bytes);
