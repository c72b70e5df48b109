// Sight: the map's line-of-sight layer: convex solids of the placed props and groundcover, and the line queries against them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct MapParams;
struct MsProgress;
struct PrProps;
struct StSight;
struct CZones;

// An empty layer: every query reports a free line.
StSight * StCreate (const u32 (&guid)[4], const MapParams & params);
// From the Bloated Sight chunk; null (logged) when the chunk is bad.
StSight * StCreateFromBloat (const u32 (&guid)[4], const MapParams & params, unsigned bytes, const void * data);
void      StDestroy (StSight * sight);

// Stripped Sight chunk to Bloated: the solids, placements and tree built
// from the props and the groundcover over the map's rectangle. False when
// the Stripped chunk is bad. flags is not read.
bool StDataBloat (const MapParams & params, u32 flags, unsigned bytes, const void * data, PrProps * props,
                  CZones * zones, MsProgress * progress, TArray<u8> * out);

// Query classes of the solids; a mask of 0 means ST_CLASS_DEFAULT.
#define ST_CLASS_A        4u
#define ST_CLASS_DEFAULT  8u

// True when a solid blocks the line from start to end; *fraction (optional)
// becomes the first contact along it (0 the start, 1 the end). A radius
// above 0 tests a thick line. No tree: false, *fraction untouched.
bool StQueryLine (StSight * sight, const Vec3 & start, const Vec3 & end, u32 classMask, float * fraction,
                  float radius);
// The state of the placements with that id (0 until set); an unknown id does nothing.
void StSetState (StSight * sight, u32 id, u32 state);
