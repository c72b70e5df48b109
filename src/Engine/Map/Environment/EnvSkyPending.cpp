// EnvSkyPending: the sky block's entries until the sky lands.
#include "Engine/Map/Environment/EnvInt.h"

struct EnvSky {
    Environment * env;
    int           key;
    float         farDist;
};

EnvSky * EnvSkyCreate (Environment * env) {
    EnvSky * sky = new EnvSky{};
    sky->env = env;
    sky->key = ENV_KEY_REBUILD;
    return sky;
}

void EnvSkyDestroy (EnvSky * sky) {
    delete sky;
}

void EnvSkySetFarDistance (EnvSky * sky, float farDist) {
    sky->farDist = farDist;
}

void EnvSkyClearWeights (EnvSky * sky) {
}

void EnvSkyAddWeight (EnvSky * sky, int key, float weight) {
}

void EnvSkyNormalize (EnvSky * sky, float total) {
}

void EnvSkyInvalidate (EnvSky * sky) {
    sky->key = ENV_KEY_REBUILD;
}

void EnvSkyUpdate (EnvSky * sky, float seconds, Environment * env, const EnvParams * next) {
}

void EnvSkyCollect (EnvSky * sky, const EnvSkySection * current, TArray<HGrModel> * models) {
}

void EnvSkyCacheTexture (EnvSky * sky, const wchar_t * name) {
}

int EnvSkyGetSelectionKey (const EnvSky * sky) {
    return sky->key;
}
