// Pending: mbuild's effects update and mimp's impostors, the least the evaluation calls, until the merge.
#include "Engine/Model/ModelInt.h"

int ModelImpostorIsEnabled () {
    return 0;
}

int ModelImpostorSelect (u32, const ModelView *, float, u32, u32, u32 * considered) {
    *considered = 0;
    return 0;
}

i32 ModelImpostorGetFade (u32) {
    return -1;
}

HGrModel ModelImpostorGetModel (u32) {
    return nullptr;
}

void ModelImpostorSetTransform (u32, const float[3][4], const float[2], const float *) {
}

int ModelImpostorBlend (u32, u32, u32 * modelAlpha) {
    *modelAlpha = 255;
    return 1;
}
