// Zones: the groundcover of a map, placed by zones over the terrain.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct Environment;
struct MapParams;
struct TrnTerrain;
struct ZnZones;

// LEAST STAND-IN: no groundcover grows; the placements come from a test seam
// and the chunk bytes are kept unread.
ZnZones * ZnCreate (const MapParams & params, u32 flags);
// From the Bloated Zones chunk; null when it is bad.
ZnZones * ZnCreateFromBloat (const MapParams & params, u32 flags, unsigned bytes, const void * data,
                             const wchar_t * deps);
void      ZnDestroy (ZnZones * zones);
// Stripped Zones chunk to Bloated; false when it is bad.
bool      ZnDataBloat (const MapParams & params, unsigned bytes, const void * data, TArray<u8> * out);
void      ZnSetTerrain (ZnZones * zones, TrnTerrain * terrain);
void      ZnSetEnvironment (ZnZones * zones, Environment * environment);

#define ZN_MODEL_CHARS 260
struct ZnPlacement {
    wchar_t model[ZN_MODEL_CHARS];
    Vec3    position;
    Vec3    up;
    float   radius;     // blocking radius for the path obstacles
    float   scale;
};

// Appends the placements of the mip levels from minLevel on.
void ZnBuildPlacements (ZnZones * zones, unsigned minLevel, TArray<ZnPlacement> * out);

//============================================================================
// TEST SEAM ONLY
//============================================================================
// The placements every zone set answers from now on, each with its mip level.
void ZnAddPlacementForTest (const ZnPlacement & placement, unsigned level);
void ZnClearForTest ();
