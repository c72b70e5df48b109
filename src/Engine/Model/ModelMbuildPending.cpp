// Pending: mquery's overlay rebuild, until the merge.
#include "Engine/Model/ModelInt.h"

void ModelEffectModelRebuild (CModel *) {
}
