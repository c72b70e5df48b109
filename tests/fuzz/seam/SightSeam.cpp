// SightSeam: the model runtime's collision data and placement matrix that the sight build asks for, answered on the fuzz build.
// The model runtime does not build natively: no model has collision data,
// so a build places nothing.
#include "Base/Rtl/Assert.h"
#include "Engine/Model/Model.h"

HFile ModelLoadCollision (const wchar_t * fileName, unsigned * error) {
    ASSERT(fileName);
    if (error)
        *error = FILE_ERROR_NOT_FOUND;
    return nullptr;
}

void ModelGetCollisionPlanes (HFile file, TArray<u8> * flags, TArray<u32> * planeCounts, TArray<Plane> * planes) {
    ASSERT(flags && planeCounts && planes);
    (void)file;
}

void MathMatrixFromAxes (const Vec3 & p, const Vec3 & f, const Vec3 & u, float k, float row0[4], float row1[4],
                         float row2[4]) {
    (void)p, (void)f, (void)u, (void)k, (void)row0, (void)row1, (void)row2;
    ASSERT(!"no model of the fuzz build is placed");
}
