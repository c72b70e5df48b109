// EnvFireworksPending: the fireworks' entries until the fireworks land; none ever run.
#include "Engine/Map/Environment/EnvInt.h"

void EnvFireworksDestroy (EnvFireworks * fireworks) {
}

void EnvFireworksUpdate (EnvFireworks * fireworks, float seconds, const float viewDir[3]) {
}

void EnvFireworksCollect (EnvFireworks * fireworks, TArray<HGrModel> * models) {
}
