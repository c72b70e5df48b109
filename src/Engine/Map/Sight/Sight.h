// Sight: the line-of-sight solids of a map and their queries.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct MapParams;
struct PrProps;
struct StSight;
struct ZnZones;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
StSight * StCreate (const u32 (&guid)[4], const MapParams & params);
StSight * StCreateFromBloat (const u32 (&guid)[4], const MapParams & params, unsigned bytes, const void * data);
void StDestroy (StSight * sight);
bool StDataBloat (u32 flags, unsigned bytes, const void * data, PrProps * props, ZnZones * zones, TArray<u8> * out);
