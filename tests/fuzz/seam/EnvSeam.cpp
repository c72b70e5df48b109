// EnvSeam: what the environment layer asks of the device, the post-processing and its cloud, sky, light and fireworks blocks, answered on the fuzz build.
// The fuzz build has no device: the fog is never set. The blocks are plain
// objects here, so that a leak or a double free of one is seen.
#include "Engine/Gr/GrDev.h"
#include "Engine/Map/Environment/EnvInt.h"
#include "Engine/Services/PostProc/GrPostProc.h"

bool GrDeviceIsCreated () {
    return false;
}

void GrDeviceSetFog (HGrDevice, const u32 *, float, float) {
}

void GrDeviceSetHaze (HGrDevice, float, float) {
}

void PostProcClearEffects () {
}

struct EnvCloud {
    int key;
};

EnvCloud * EnvCloudCreate (Environment *) {
    return new EnvCloud{ENV_KEY_REBUILD};
}
void EnvCloudDestroy (EnvCloud * cloud) {
    delete cloud;
}
void EnvCloudSetup (EnvCloud *, TrnTerrain *) {
}
void EnvCloudInvalidate (EnvCloud * cloud) {
    cloud->key = ENV_KEY_REBUILD;
}
int EnvCloudGetSelectionKey (const EnvCloud * cloud) {
    return cloud->key;
}

struct EnvSky {
    int   key;
    float farDist;
};

EnvSky * EnvSkyCreate (Environment *) {
    return new EnvSky{ENV_KEY_REBUILD, 0.0f};
}
void EnvSkyDestroy (EnvSky * sky) {
    delete sky;
}
void EnvSkySetFarDistance (EnvSky * sky, float farDist) {
    sky->farDist = farDist;
}
void EnvSkyInvalidate (EnvSky * sky) {
    sky->key = ENV_KEY_REBUILD;
}
int EnvSkyGetSelectionKey (const EnvSky * sky) {
    return sky->key;
}

struct EnvLight {
    float sunDir[3];
};

EnvLight * EnvLightCreate (const MapParams &, const EnvLightSection *) {
    return new EnvLight{{1.0f, 0.0f, 0.0f}};
}
void EnvLightDestroy (EnvLight * light) {
    delete light;
}
void EnvLightSetZone (EnvLight *, unsigned) {
}
const float * EnvLightGetDirection (const EnvLight * light) {
    return light->sunDir;
}

void EnvFireworksDestroy (EnvFireworks *) {
}
