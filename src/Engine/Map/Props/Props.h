// Props: the props of a map: placed models with their animation and collision.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct MapParams;
struct MsProgress;
struct PrProps;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
// mode 0 for the map's load, 1 for the bloat's scratch copy.
PrProps * PrCreate (const MapParams & params);
PrProps * PrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, unsigned mode);
void PrDestroy (PrProps * props);
bool PrDataBloat (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, MsProgress * progress, TArray<u8> * out);
