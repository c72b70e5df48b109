// MapUpdateInt: what the map's frame files share: the current map and the step record of the test seam.
#pragma once

#include "Engine/Map/MapInt.h"

// The current map of the context; null when none.
Map * MapFrameCurrent ();
// Notes a layer step while the test seam records.
void  MapFrameStep (const char * name);
