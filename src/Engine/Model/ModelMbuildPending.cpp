// Pending: mplay's ambient sounds and build spawn, and mquery's overlay rebuild, until the merge.
#include "Engine/Model/ModelInt.h"

void ModelStartAmbientSounds (CModel *) {
}

void ModelFireBuildSpawn (CModel *) {
}

void ModelEffectModelRebuild (CModel *) {
}
