// EnvCloudPending: the cloud-layer block's entries until the cloud layers land.
#include "Engine/Map/Environment/EnvInt.h"

struct EnvCloud {
    Environment * env;
    int           key;
};

EnvCloud * EnvCloudCreate (Environment * env) {
    EnvCloud * cloud = new EnvCloud{};
    cloud->env = env;
    cloud->key = ENV_KEY_REBUILD;
    return cloud;
}

void EnvCloudDestroy (EnvCloud * cloud) {
    delete cloud;
}

void EnvCloudSetup (EnvCloud * cloud, TrnTerrain * terrain) {
    cloud->key = ENV_KEY_REBUILD;
}

void EnvCloudClearWeights (EnvCloud * cloud) {
}

void EnvCloudAddWeight (EnvCloud * cloud, int key, float weight) {
}

void EnvCloudNormalize (EnvCloud * cloud, float total) {
}

void EnvCloudInvalidate (EnvCloud * cloud) {
    cloud->key = ENV_KEY_REBUILD;
}

void EnvCloudUpdate (EnvCloud * cloud, float seconds, const float windDir[3]) {
}

void EnvCloudCollect (Environment * env, const float camera[3], TArray<HGrModel> * models) {
}

int EnvCloudGetSelectionKey (const EnvCloud * cloud) {
    return cloud->key;
}
