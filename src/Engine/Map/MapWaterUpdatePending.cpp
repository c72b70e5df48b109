// MapWaterUpdatePending: the water entries the environment drives, until the water surface lands.
#include "Engine/Map/MapInt.h"

static const MapWaterParams s_defaults = {
    0.0f, 28072.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.5f, 0.707107f, 0.707107f,
    0xC080B0D0u, 0x60808080u,
};

const MapWaterParams * MapWaterGetDefaults () {
    return &s_defaults;
}

void MapWaterSetTexture (MapWater * water, const wchar_t * name) {
}

void MapWaterSetTexture2 (MapWater * water, const wchar_t * name) {
}

void MapWaterUpdate (MapWater * water, float seconds, const float viewPoint[3], const float sunDir[3],
                     const u8 sunColor[4], const MapWaterParams * params, u32 * reflect) {
    *reflect = 0;
}
