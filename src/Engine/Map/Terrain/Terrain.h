// Terrain: the ground of a map, its heights and its texturing, as the map calls it.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct MapParams;
struct MsProgress;
struct TrnTerrain;

// LEAST STAND-IN: the terrain is flat; its heights come from a test seam and
// its chunk bytes are kept unread.
// The flat terrain of a map without a Terrain chunk.
TrnTerrain * TrnCreateFromStrip (const MapParams & params, u32 flags);
// From the Bloated Terrain chunk; null when it is bad.
TrnTerrain * Terrain (const MapParams & params, u32 flags, unsigned bytes, const void * data, const wchar_t * deps,
                      MsProgress * progress);
void         TrnDestroy (TrnTerrain * terrain);
// Stripped Terrain chunk to Bloated; false when it is bad.
bool         TrnDataBloat (const MapParams & params, unsigned bytes, const void * data, MsProgress * progress,
                           TArray<u8> * out);

// The altitude (the negated z) under a point; false outside the terrain.
bool TrnQueryAlt (TrnTerrain * terrain, const Vec3 & point, float * altitude, Vec3 * normal);
// The height grid, dims x by dims y f32 row by row from the top row.
Coord2u TrnMapCopyHeights (TrnTerrain * terrain, TArray<float> * out);

//============================================================================
// TEST SEAM ONLY
//============================================================================
// Heights (z values) of the terrains made from now on: dims.x by dims.y
// vertices, 96 units apart, the first at origin.
void TrnSetHeightsForTest (const Vec2 & origin, const Coord2u & dims, const float * heights);
void TrnClearForTest ();
