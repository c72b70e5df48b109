// ZonesForTest: the zones' test entry points, for the tests and the fuzz seams only.
#pragma once

#include "Engine/Map/Zones/Zones.h"

// LEAST STAND-IN: until the population places props, the placements every
// zones object answers from now on, each with its level.
void ZnAddPlacementForTest (const ZnPlacement & placement, unsigned level);
// ZnCreateFromBloat refuses every chunk while set, as it would a damaged one.
void ZnFailForTest (bool fail);
bool ZnFailingForTest ();
void ZnClearForTest ();
