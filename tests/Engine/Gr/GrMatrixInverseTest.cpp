// GrMatrixInverseTest: undoing rotations with uniform scale and translation on single points and directions.
#include "Engine/Gr/GrMatrix.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace GrMatrixInverseTest {

// s x (rotation by 90 degrees about z: x to y) with translation t.
GrMatrix InvTurnedScaled (float s, const Vec3 & t, u32 flags) {
    GrMatrix    m;
    const float rows[3][4] = { { 0, -s, 0, t.x }, { s, 0, 0, t.y }, { 0, 0, s, t.z } };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    m.flags = flags;
    return m;
}

} // namespace GrMatrixInverseTest

using namespace GrMatrixInverseTest;

// m p = (-s p.y + t.x, s p.x + t.y, s p.z + t.z): the inverse of a point is
// ((q.y - t.y) / s, -(q.x - t.x) / s, (q.z - t.z) / s).
TEST(GrMatrixInverse, PointsAndDirections) {
    struct Case {
        float s;
        u32   flags;
    };
    const Case cases[] = { { 1, GR_MATRIX_ROTATION }, { 2, GR_MATRIX_ROTATION | GR_MATRIX_SCALE } };
    const Vec3 t       = { 5, -3, 7 };
    const Vec3 q       = { 1, 2, 3 };
    for (const Case & k : cases) {
        const GrMatrix m = InvTurnedScaled(k.s, t, k.flags);
        const Vec3     p = GrMatrixInverseTransformPoint(&m, q);
        EXPECT_FLOAT_EQ(p.x, (q.y - t.y) / k.s) << k.s;
        EXPECT_FLOAT_EQ(p.y, -(q.x - t.x) / k.s) << k.s;
        EXPECT_FLOAT_EQ(p.z, (q.z - t.z) / k.s) << k.s;
        const Vec3 d = GrMatrixInverseRotate(&m, q);
        EXPECT_FLOAT_EQ(d.x, q.y / k.s) << k.s;
        EXPECT_FLOAT_EQ(d.y, -q.x / k.s) << k.s;
        EXPECT_FLOAT_EQ(d.z, q.z / k.s) << k.s;
    }
}

TEST(GrMatrixInverse, NonUniformScaleAsserts) {
    GrMatrix m = InvTurnedScaled(1, Vec3 { 0, 0, 0 }, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    EXPECT_ASSERTION(GrMatrixInverseRotate(&m, Vec3 { 1, 0, 0 }), "!(flags & GR_MATRIX_NON_UNIFORM_SCALE)");
    EXPECT_ASSERTION(GrMatrixInverseTransformPoint(&m, Vec3 { 1, 0, 0 }), "!(flags & GR_MATRIX_NON_UNIFORM_SCALE)");
}
