// GrMatrix: the graphics core's 3 x 4 matrix with flags naming its kinds of terms, and the helpers on it.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// What a matrix may contain, so that callers can take cheap paths: flags 0
// are a pure translation, exactly GR_MATRIX_SCALE an axis scale with
// translation. Products OR the flags of their factors; only the builders
// from rows compute them from the terms.
enum {
    GR_MATRIX_ROTATION          = 0x1,  // an off-diagonal term of the 3 x 3 part may be non-zero
    GR_MATRIX_SCALE             = 0x2,  // the rows are not of unit length
    GR_MATRIX_NON_UNIFORM_SCALE = 0x4,  // the rows' lengths differ
    GR_MATRIX_SHEAR             = 0x8,  // not a scaled rotation (also off-centre projection terms)
    GR_MATRIX_ORTHOGRAPHIC      = 0x10, // a projection without perspective
};

// Rows 0..2; column 3 is the translation, the implied fourth row (0, 0, 0, 1).
// A x B applies B first.
struct GrMatrix {
    float m[3][4];
    u32   flags;
};
static_assert(sizeof(GrMatrix) == 52, "thirteen words");

// Parts of GrMatrixStrip.
enum {
    GR_MATRIX_STRIP_TRANSLATION = 0x1,
    GR_MATRIX_STRIP_ROTATION    = 0x2, // 3 x 3 := diag(row lengths), or identity with the scale bit
    GR_MATRIX_STRIP_SCALE       = 0x4, // rows to unit length
};

void GrMatrixSetIdentity (GrMatrix * m);

// out := a x b, flags a | b. out may be a or b.
void     GrMatrixMultiply (GrMatrix * out, const GrMatrix * a, const GrMatrix * b);
GrMatrix GrMatrixMultiply (const GrMatrix * a, const GrMatrix * b);

// R has the given rows and the implied (0, 0, 0, 1). out := R x m, or m x R;
// out's flags := m's | extraFlags, which they return. out may be m.
u32 GrMatrixMultiplyRowsBy (GrMatrix * out, const float row0[4], const float row1[4], const float row2[4],
                            u32 extraFlags, const GrMatrix * m);
u32 GrMatrixMultiplyByRows (GrMatrix * out, const GrMatrix * m, const float row0[4], const float row1[4],
                            const float row2[4], u32 extraFlags);

// out := T(offset) x m: offset added to the translation column.
void GrMatrixTranslateWorld (GrMatrix * out, const Vec3 & offset, const GrMatrix * m);
// out := m x T(offset): the offset moved through m's 3 x 3 part first.
void GrMatrixTranslateLocal (GrMatrix * out, const GrMatrix * m, const Vec3 & offset);

// Copies the rows and derives the flags from the terms (never GR_MATRIX_SHEAR).
void GrMatrixFromRows (GrMatrix * out, const float row0[4], const float row1[4], const float row2[4]);
// The 2-D map u' = a.x u + a.y v + a.z, v' = b.x u + b.y v + b.z as rows
// (a.x, a.y, 0, a.z), (b.x, b.y, 0, b.z), (0, 0, 1, 0); flags from its 2 x 2 part.
void GrMatrixFrom2d (GrMatrix * out, const Vec3 & a, const Vec3 & b);

// 1 unless the flags say the matrix scales; then the length of row 0, or of
// the longest row when the scale is not uniform.
float GrMatrixGetMaxScale (const GrMatrix * m);

// In place by cofactors; a determinant within 1e-8 of zero (singular or
// tiny) zeroes all twelve terms, a negative one (a mirror) inverts like any
// other. Flags unchanged.
void GrMatrixInvert (GrMatrix * m);
// In place for a rotation with uniform scale and translation: the transposed
// 3 x 3 divided by row 0's squared length. Fatal on non-uniform scale or shear.
void GrMatrixInvertOrthogonal (GrMatrix * m);

// Removes the GR_MATRIX_STRIP_* parts in place.
void GrMatrixStrip (GrMatrix * m, u32 parts);

// A view from position along the unit forward f: row 0 := normalise(up x f),
// row 1 := normalise(f x row 0), row 2 := f (as given); translation
// -(row . position); flags GR_MATRIX_ROTATION.
void GrMatrixLookAlong (GrMatrix * out, const Vec3 & position, const Vec3 & forward, const Vec3 & up);

// Row-major 4 x 4 inverse by cofactors; a determinant within 1e-8 of zero gives 16 zeros.
void GrMatrix4Invert (const float source[16], float out[16]);

// The point through the matrix (its translation included).
Vec3 GrMatrixTransformPoint (const GrMatrix * m, const Vec3 & point);

// Undo a rotation with uniform scale: the point less the translation, or
// the direction alone, through the transposed 3 x 3, divided by the squared
// length of column 0 when the flags say it scales. Fatal on non-uniform scale.
Vec3 GrMatrixInverseTransformPoint (const GrMatrix * m, const Vec3 & point);
Vec3 GrMatrixInverseRotate (const GrMatrix * m, const Vec3 & dir);
