// Zones: the groundcover of a map, placed by zones over the terrain.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrModel.h"

struct Environment;
struct MapParams;
struct TrnTerrain;
struct CZones;

#define ZONE_LEVEL_COUNT 5      // placement levels 0 .. 4
#define SLOTS_PER_CHUNK  5      // props per cell at most

// An empty object: no definitions, no zones.
CZones * ZnCreate (const MapParams & params, u32 flags);
// From the Bloated Zones chunk and its dependency list (the model file names,
// NUL-terminated one after another); null when the chunk is refused (logged).
CZones * ZnCreateFromBloat (const MapParams & params, u32 flags, unsigned bytes, const void * data,
                            const wchar_t * deps);
void     ZnDestroy (CZones * zones);
// Stripped Zones chunk to Bloated, appended to out; false when it is refused (logged).
bool     ZnDataBloat (const MapParams & params, unsigned bytes, const void * data, TArray<u8> * out);
void     ZnSetTerrain (CZones * zones, TrnTerrain * terrain);
void     ZnSetEnvironment (CZones * zones, Environment * environment);
// While disabled the props' occlusion fading is skipped (cinematics).
void     ZnSetUpdateEnabled (CZones * zones, bool enabled);
// The global density preference, 1 or 2, taken by the next object made.
void     ZnSetDensity (unsigned density);
unsigned ZnGetDensity ();

// Per frame: slides the level windows with the camera and rebuilds the visible lists.
void ZnUpdate (CZones * zones, const Vec3 & eye, const Vec3 & focus);
// Pass 0 the main scene, 1 the reflection: appends the visible props' and clusters' graphics models.
void ZnQueryModels (CZones * zones, unsigned pass, float timeStep, float animationRate, i32 frameNumber,
                    TArray<HGrModel> * models);

#define ZN_MODEL_CHARS 260
struct ZnPlacement {
    wchar_t model[ZN_MODEL_CHARS];
    Vec3    position;
    Vec3    forward;
    Vec3    up;
    float   radius;     // blocking radius for the path obstacles
    float   scale;
};

// Appends the placements of the levels from minLevel on: every prop the
// whole map grows there, once.
void ZnBuildPlacements (CZones * zones, unsigned minLevel, TArray<ZnPlacement> * out);
