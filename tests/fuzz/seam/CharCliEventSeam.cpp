// CharCliEventSeam: the model preload and the ground's height, which the fuzz build has neither of.
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"

// Nothing to wait for: the fuzz build has no archive to read models from.
int ModelPreload (const wchar_t * fileName) {
    (void)fileName;
    return 1;
}

// The ground is flat at height 0.
float MapQueryAltitudeOf (const MapPoint & position, float zHint) {
    (void)position;
    (void)zHint;
    return 0.0f;
}
