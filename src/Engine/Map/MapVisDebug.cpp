// MapVisDebug: the development picture of the map visibility with its boxes and lines.
// LEAST STAND-IN: nothing is drawn yet; the debug picture and boxes replace this file.
#include "Engine/Map/MapInt.h"

void MapVisDebugBuild () {
}

void MapVisDebugAddLine (const Vec3 &, const Vec3 &, u32) {
}

void MapVisDebugRelease () {
}
