// Pending: mplay's sequence advance until the merge.
#include "Engine/Model/ModelInt.h"

float ModelAdvanceSequences (CModel *, i32) {
    return 0;
}
