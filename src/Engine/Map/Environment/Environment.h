// Environment: the map's environment: fog, sky, water colours and lights by place.
#pragma once

#include "Base/Rtl/Types.h"

struct Environment;
struct MapParams;
struct MapWater;
struct TrnTerrain;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
Environment * EnvCreateDefault (const MapParams & params);
Environment * EnvCreateFromData (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, TrnTerrain * terrain, MapWater * water);
void EnvDestroy (Environment * environment);
