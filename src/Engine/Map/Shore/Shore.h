// Shore: the animated wave strips along a map's shorelines.
#pragma once

#include "Base/Rtl/Types.h"

struct MapParams;
struct ShrShore;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
ShrShore * ShrCreate (const MapParams & params);
ShrShore * ShrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps);
void ShrDestroy (ShrShore * shore);
