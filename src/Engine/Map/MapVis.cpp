// MapVis: the least map visibility: the object allowance and nothing culled.
// LEAST STAND-IN: the visibility layer (horizon casting over the terrain chunks) replaces this file.
#include "Engine/Map/MapInt.h"

// The allowance a freshly loaded map starts with.
#define MAP_VIS_DEFAULT_ALLOWANCE 240.0f

static float s_objectAllowance = MAP_VIS_DEFAULT_ALLOWANCE;

void MapVisReset () {
    s_objectAllowance = MAP_VIS_DEFAULT_ALLOWANCE;
}

void MapVisSetObjectAllowance (float allowance) {
    s_objectAllowance = allowance;
}

float MapVisGetObjectAllowance () {
    return s_objectAllowance;
}

void MapVisDebugRelease () {
}
