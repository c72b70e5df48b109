// ZonesForTest: the zones' test entry points, for the tests and the fuzz seams only.
#pragma once

#include "Engine/Map/Zones/Zones.h"

// ZnCreateFromBloat refuses every chunk while set, as it would a damaged one.
void ZnFailForTest (bool fail);
bool ZnFailingForTest ();
void ZnClearForTest ();

// While set, the hook populates each cell in place of the zones (through
// ZnMapSetCell), so the windows can be watched alone.
struct CZoneMap;
typedef void (*ZnPopulateHook)(CZoneMap * map, u32 level, i32 x, i32 y);
void ZnSetPopulateHookForTest (ZnPopulateHook hook);
