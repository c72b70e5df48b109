// GrMatrixTest: the 3 x 4 matrix helpers against hand-computed results and a plain 4 x 4 product.
#include "Engine/Gr/GrMatrix.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

namespace GrMatrixTest {

GrMatrix Make (const float (&rows)[3][4], u32 flags) {
    GrMatrix m;
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            m.m[r][c] = rows[r][c];
    }
    m.flags = flags;
    return m;
}

// Product through full 4 x 4 matrices with the implied fourth row, in double.
void RefProduct (const float a[3][4], const float b[3][4], double out[3][4]) {
    double fa[4][4] = {}, fb[4][4] = {};
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            fa[r][c] = a[r][c];
            fb[r][c] = b[r][c];
        }
    }
    fa[3][3] = fb[3][3] = 1.0;
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            double sum = 0;
            for (unsigned k = 0; k < 4; ++k)
                sum += fa[r][k] * fb[k][c];
            out[r][c] = sum;
        }
    }
}

void ExpectRowsNear (const GrMatrix & m, const double (&expect)[3][4], double tolerance) {
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(m.m[r][c], expect[r][c], tolerance) << "row " << r << " column " << c;
    }
}

void ExpectRows (const GrMatrix & m, const float (&expect)[3][4], double tolerance) {
    double e[3][4];
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            e[r][c] = expect[r][c];
    }
    ExpectRowsNear(m, e, tolerance);
}

// A rotation of 30 degrees about z, scaled by 2, then moved: every term non-trivial.
const float kTurn[3][4] = {
    { 1.7320508f, -1.0f, 0.0f, 3.0f },
    { 1.0f, 1.7320508f, 0.0f, -2.0f },
    { 0.0f, 0.0f, 2.0f, 0.5f },
};
const float kShearMove[3][4] = {
    { 1.0f, 0.5f, 0.0f, -1.0f },
    { 0.0f, 3.0f, 0.25f, 4.0f },
    { 0.75f, 0.0f, 2.0f, 1.0f },
};

} // namespace GrMatrixTest

using namespace GrMatrixTest;

TEST(GrMatrix, IdentityOverwritesEverything) {
    GrMatrix m = Make(kShearMove, 0xFF);
    GrMatrixSetIdentity(&m);
    const float expect[3][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } };
    ExpectRows(m, expect, 0);
    EXPECT_EQ(m.flags, 0u);
}

TEST(GrMatrix, ProductsAppliesTheRightFactorFirst) {
    // T(1, 2, 3) x diag(2, 3, 4): scale, then move.
    const GrMatrix move = Make({ { 1, 0, 0, 1 }, { 0, 1, 0, 2 }, { 0, 0, 1, 3 } }, 0);
    const GrMatrix scale =
        Make({ { 2, 0, 0, 0 }, { 0, 3, 0, 0 }, { 0, 0, 4, 0 } }, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    GrMatrix out;
    GrMatrixMultiply(&out, &move, &scale);
    ExpectRows(out, { { 2, 0, 0, 1 }, { 0, 3, 0, 2 }, { 0, 0, 4, 3 } }, 0);
    EXPECT_EQ(out.flags, 6u);
    // diag(2, 3, 4) x T(1, 2, 3): the move is scaled too.
    out = GrMatrixMultiply(&scale, &move);
    ExpectRows(out, { { 2, 0, 0, 2 }, { 0, 3, 0, 6 }, { 0, 0, 4, 12 } }, 0);
}

TEST(GrMatrix, ProductsMatchAFullProductAndMayOverwriteAFactor) {
    const GrMatrix a = Make(kTurn, GR_MATRIX_ROTATION | GR_MATRIX_SCALE);
    const GrMatrix b = Make(kShearMove, GR_MATRIX_SHEAR);
    double         expect[3][4];
    RefProduct(kTurn, kShearMove, expect);

    GrMatrix out;
    GrMatrixMultiply(&out, &a, &b);
    ExpectRowsNear(out, expect, 1e-5);
    EXPECT_EQ(out.flags, 0xBu);

    GrMatrix inPlaceLeft = a;
    GrMatrixMultiply(&inPlaceLeft, &inPlaceLeft, &b);
    ExpectRowsNear(inPlaceLeft, expect, 1e-5);
    GrMatrix inPlaceRight = b;
    GrMatrixMultiply(&inPlaceRight, &a, &inPlaceRight);
    ExpectRowsNear(inPlaceRight, expect, 1e-5);
}

TEST(GrMatrix, ProductsWithRowsTakeTheGivenSide) {
    const GrMatrix m = Make(kTurn, GR_MATRIX_ROTATION);
    double         mTimesRows[3][4], rowsTimesM[3][4];
    RefProduct(kTurn, kShearMove, mTimesRows);
    RefProduct(kShearMove, kTurn, rowsTimesM);

    GrMatrix out;
    EXPECT_EQ(GrMatrixMultiplyByRows(&out, &m, kShearMove[0], kShearMove[1], kShearMove[2], GR_MATRIX_SHEAR), 9u);
    ExpectRowsNear(out, mTimesRows, 1e-5);
    EXPECT_EQ(out.flags, 9u);

    GrMatrix self = m;
    EXPECT_EQ(GrMatrixMultiplyRowsBy(&self, kShearMove[0], kShearMove[1], kShearMove[2], GR_MATRIX_SCALE, &self), 3u);
    ExpectRowsNear(self, rowsTimesM, 1e-5);
}

TEST(GrMatrix, TranslationsInWorldAndLocalSpace) {
    const GrMatrix m = Make(kTurn, GR_MATRIX_ROTATION | GR_MATRIX_SCALE);
    const Vec3     v = { 1, 2, -1 };
    GrMatrix       out;
    GrMatrixTranslateWorld(&out, v, &m);
    ExpectRows(out, { { 1.7320508f, -1, 0, 4 }, { 1, 1.7320508f, 0, 0 }, { 0, 0, 2, -0.5f } }, 1e-6);
    EXPECT_EQ(out.flags, m.flags);

    // m x T(v): the offset goes through m's 3 x 3 first.
    const float t[3][4] = { { 1, 0, 0, 1 }, { 0, 1, 0, 2 }, { 0, 0, 1, -1 } };
    double      expect[3][4];
    RefProduct(kTurn, t, expect);
    GrMatrix self = m;
    GrMatrixTranslateLocal(&self, &self, v);
    ExpectRowsNear(self, expect, 1e-5);
    EXPECT_EQ(self.flags, m.flags);
}

TEST(GrMatrix, FlagsFromRows) {
    struct Case {
        float rows[3][4];
        u32   flags;
    };
    const Case cases[] = {
        { { { 1, 0, 0, 5 }, { 0, 1, 0, 6 }, { 0, 0, 1, 7 } }, 0x0 },      // translation only
        { { { 2, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, 2, 0 } }, 0x2 },      // uniform scale
        { { { 2, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0x6 },      // one axis stretched
        { { { 1.004f, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0x0 }, // squared 1.008: within the tolerance
        { { { 0, 1, 0, 0 }, { -1, 0, 0, 0 }, { 0, 0, 1, 0 } }, 0x1 },     // a quarter turn
        { { { 0, 3, 0, 0 }, { -3, 0, 0, 0 }, { 0, 0, 3, 0 } }, 0x3 },
        { { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0.0001f, 1, 0 } }, 0x1 }, // any off-diagonal term
    };
    for (const Case & c : cases) {
        GrMatrix m;
        m.flags = 0xFFFF;
        GrMatrixFromRows(&m, c.rows[0], c.rows[1], c.rows[2]);
        EXPECT_EQ(m.flags, c.flags) << c.rows[0][0] << " " << c.rows[0][1];
        ExpectRows(m, c.rows, 0);
    }
}

TEST(GrMatrix, TextureMatrixFromTwoRows) {
    GrMatrix m;
    GrMatrixFrom2d(&m, Vec3 { 2, 0, 5 }, Vec3 { 0, 2, 7 });
    ExpectRows(m, { { 2, 0, 0, 5 }, { 0, 2, 0, 7 }, { 0, 0, 1, 0 } }, 0);
    EXPECT_EQ(m.flags, (u32)GR_MATRIX_SCALE);

    GrMatrixFrom2d(&m, Vec3 { 0, 1, 0.5f }, Vec3 { -1, 0, 0 });
    ExpectRows(m, { { 0, 1, 0, 0.5f }, { -1, 0, 0, 0 }, { 0, 0, 1, 0 } }, 0);
    EXPECT_EQ(m.flags, (u32)GR_MATRIX_ROTATION);

    GrMatrixFrom2d(&m, Vec3 { 1, 0, 0 }, Vec3 { 0, 0.5f, 0 });
    EXPECT_EQ(m.flags, (u32)(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE));
}

TEST(GrMatrix, LargestScaleFollowsTheFlags) {
    // Terms that scale by 3 but flags that say otherwise: the flags win.
    GrMatrix m = Make({ { 3, 0, 0, 0 }, { 0, 3, 0, 0 }, { 0, 0, 3, 0 } }, 0);
    EXPECT_EQ(GrMatrixGetMaxScale(&m), 1.0f);
    m.flags = GR_MATRIX_SCALE;
    EXPECT_NEAR(GrMatrixGetMaxScale(&m), 3.0f, 3.0f * 0.002f);
    // Uniform: row 0 alone decides.
    m = Make({ { 2, 0, 0, 0 }, { 0, 5, 0, 0 }, { 0, 0, 4, 0 } }, GR_MATRIX_SCALE);
    EXPECT_NEAR(GrMatrixGetMaxScale(&m), 2.0f, 2.0f * 0.002f);
    m.flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    EXPECT_NEAR(GrMatrixGetMaxScale(&m), 5.0f, 5.0f * 0.002f);
}

TEST(GrMatrix, InverseByCofactors) {
    GrMatrix m = Make({ { 2, 0, 0, 2 }, { 0, 2, 0, 0 }, { 0, 0, 2, 0 } }, GR_MATRIX_SCALE);
    GrMatrixInvert(&m);
    ExpectRows(m, { { 0.5f, 0, 0, -1 }, { 0, 0.5f, 0, 0 }, { 0, 0, 0.5f, 0 } }, 1e-7);
    EXPECT_EQ(m.flags, (u32)GR_MATRIX_SCALE);

    // A general matrix times its inverse is the identity.
    GrMatrix inv = Make(kShearMove, GR_MATRIX_SHEAR);
    GrMatrixInvert(&inv);
    EXPECT_EQ(inv.flags, (u32)GR_MATRIX_SHEAR);
    double product[3][4];
    RefProduct(kShearMove, inv.m, product);
    ExpectRowsNear(Make({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0), product, 1e-5);
}

TEST(GrMatrix, InverseOfSingularMatricesIsZero) {
    const float cases[][3][4] = {
        { { 1, 2, 3, 1 }, { 2, 4, 6, 1 }, { 0, 0, 1, 1 } },                 // dependent rows
        { { 0.001f, 0, 0, 1 }, { 0, 0.001f, 0, 1 }, { 0, 0, 0.001f, 1 } },   // determinant 1e-9
        { { -0.001f, 0, 0, 1 }, { 0, 0.001f, 0, 1 }, { 0, 0, 0.001f, 1 } },  // determinant -1e-9
        { { NAN, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 1 } },                // no determinant at all
    };
    for (const auto & rows : cases) {
        GrMatrix m = Make(rows, GR_MATRIX_SCALE);
        GrMatrixInvert(&m);
        ExpectRows(m, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }, 0);
        EXPECT_EQ(m.flags, (u32)GR_MATRIX_SCALE);
    }
    // Determinant 1e-6: above the limit, so a true inverse.
    GrMatrix small = Make({ { 0.01f, 0, 0, 0.01f }, { 0, 0.01f, 0, 0 }, { 0, 0, 0.01f, 0 } }, 0);
    GrMatrixInvert(&small);
    ExpectRows(small, { { 100, 0, 0, -1 }, { 0, 100, 0, 0 }, { 0, 0, 100, 0 } }, 1e-3);
}

TEST(GrMatrix, InverseOfMirrorsIsTheirTrueInverse) {
    // A mirrored prop: x flipped, moved by (1, 2, 3). Its inverse flips x
    // back and moves by -(diag(-1, 1, 1) x (1, 2, 3)) = (1, -2, -3).
    GrMatrix m = Make({ { -1, 0, 0, 1 }, { 0, 1, 0, 2 }, { 0, 0, 1, 3 } }, 0);
    GrMatrixInvert(&m);
    ExpectRows(m, { { -1, 0, 0, 1 }, { 0, 1, 0, -2 }, { 0, 0, 1, -3 } }, 1e-7);
    EXPECT_EQ(m.flags, 0u);

    // A general matrix with a negative determinant: its product with the
    // inverse is the identity, worked out in double.
    float mirrored[3][4];
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            mirrored[r][c] = kShearMove[r][c];
    }
    for (unsigned c = 0; c < 3; ++c)
        mirrored[0][c] = -mirrored[0][c];
    GrMatrix inv = Make(mirrored, GR_MATRIX_SHEAR);
    GrMatrixInvert(&inv);
    double product[3][4];
    RefProduct(mirrored, inv.m, product);
    ExpectRowsNear(Make({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0), product, 1e-5);
}

// The cases callers lean on, one row each: flags from rows, the inverse of a
// scale with a move, of a mirror, and the fast inverse of a scaled turn.
TEST(GrMatrix, KeyCasesTable) {
    enum Op { FROM_ROWS, INVERT, INVERT_ORTHOGONAL };
    struct Case {
        const char * what;
        Op           op;
        float        rows[3][4];
        u32          flags;       // the input's flags (FROM_ROWS ignores them)
        float        expect[3][4];
        u32          expectFlags;
    };
    const Case cases[] = {
        { "uniform scale", FROM_ROWS, { { 2, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, 2, 0 } }, 0,
          { { 2, 0, 0, 0 }, { 0, 2, 0, 0 }, { 0, 0, 2, 0 } }, 0x2 },
        { "one axis stretched", FROM_ROWS, { { 2, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0,
          { { 2, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0x6 },
        { "squared length 1.008", FROM_ROWS, { { 1.004f, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0,
          { { 1.004f, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0x0 },
        { "scale 2 moved by (2, 0, 0)", INVERT, { { 2, 0, 0, 2 }, { 0, 2, 0, 0 }, { 0, 0, 2, 0 } }, 0x2,
          { { 0.5f, 0, 0, -1 }, { 0, 0.5f, 0, 0 }, { 0, 0, 0.5f, 0 } }, 0x2 },
        { "mirror diag(-1, 1, 1)", INVERT, { { -1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0,
          { { -1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, 0 },
        // A quarter turn about x scaled by 2, moved by (1, 2, 3): the
        // transpose over 4, and the move taken back through it.
        { "turn scaled by 2", INVERT_ORTHOGONAL, { { 2, 0, 0, 1 }, { 0, 0, -2, 2 }, { 0, 2, 0, 3 } }, 0x3,
          { { 0.5f, 0, 0, -0.5f }, { 0, 0, 0.5f, -1.5f }, { 0, -0.5f, 0, 1 } }, 0x3 },
    };
    for (const Case & c : cases) {
        GrMatrix m = Make(c.rows, c.flags);
        switch (c.op) {
            case FROM_ROWS:
                m.flags = 0xFFFF;
                GrMatrixFromRows(&m, c.rows[0], c.rows[1], c.rows[2]);
                break;
            case INVERT:
                GrMatrixInvert(&m);
                break;
            case INVERT_ORTHOGONAL:
                GrMatrixInvertOrthogonal(&m);
                break;
        }
        SCOPED_TRACE(c.what);
        ExpectRows(m, c.expect, 1e-6);
        EXPECT_EQ(m.flags, c.expectFlags);
    }
}

TEST(GrMatrix, FastInverseOfAScaledRotation) {
    GrMatrix m = Make(kTurn, GR_MATRIX_ROTATION | GR_MATRIX_SCALE);
    GrMatrixInvertOrthogonal(&m);
    // Transpose divided by 4; translation -(that x t).
    const double c = 1.7320508 / 4, s = 0.25;
    const double expect[3][4] = {
        { c, s, 0, -(c * 3 + s * -2) },
        { -s, c, 0, -(-s * 3 + c * -2) },
        { 0, 0, 0.5, -0.25 },
    };
    ExpectRowsNear(m, expect, 1e-6);
}

TEST(GrMatrix, FastInverseRefusesNonUniformScaleAndShear) {
    for (u32 flags : { (u32)GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SCALE, (u32)GR_MATRIX_SHEAR }) {
        GrMatrix m = Make(kShearMove, flags);
        EXPECT_ASSERTION(GrMatrixInvertOrthogonal(&m), "!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))");
    }
}

TEST(GrMatrix, StripRemovesTheAskedParts) {
    // Rows of lengths 2, 3 and 1 (a turn about z, then a stretch), moved.
    const float source[3][4] = {
        { 0, 2, 0, 4 },
        { -3, 0, 0, 5 },
        { 0, 0, 1, 6 },
    };
    const u32 allFlags = GR_MATRIX_ROTATION | GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR;
    struct Case {
        u32   parts;
        float expect[3][4];
        u32   flags;
        float tolerance;
    };
    const Case cases[] = {
        { 0x1, { { 0, 2, 0, 0 }, { -3, 0, 0, 0 }, { 0, 0, 1, 0 } }, allFlags, 0 },
        { 0x2, { { 2, 0, 0, 4 }, { 0, 3, 0, 5 }, { 0, 0, 1, 6 } }, allFlags & ~1u, 0.01f },
        { 0x6, { { 1, 0, 0, 4 }, { 0, 1, 0, 5 }, { 0, 0, 1, 6 } }, GR_MATRIX_SHEAR, 0 },
        { 0x4, { { 0, 1, 0, 4 }, { -1, 0, 0, 5 }, { 0, 0, 1, 6 } }, GR_MATRIX_ROTATION | GR_MATRIX_SHEAR, 0.003f },
        { 0x7, { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } }, GR_MATRIX_SHEAR, 0 },
    };
    for (const Case & c : cases) {
        GrMatrix m = Make(source, allFlags);
        GrMatrixStrip(&m, c.parts);
        ExpectRows(m, c.expect, c.tolerance);
        EXPECT_EQ(m.flags, c.flags) << "parts " << c.parts;
    }
}

TEST(GrMatrix, LookAlongBuildsTheBasisAndKeepsTheDirection) {
    struct Case {
        Vec3  position, forward, up;
        float expect[3][4];
    };
    const Case cases[] = {
        // Looking down +z from (1, 2, 3) with y up: the identity basis moved.
        { { 1, 2, 3 }, { 0, 0, 1 }, { 0, 1, 0 }, { { 1, 0, 0, -1 }, { 0, 1, 0, -2 }, { 0, 0, 1, -3 } } },
        // A direction of length 2 stays as given in row 2 only.
        { { 1, 2, 3 }, { 0, 0, 2 }, { 0, 1, 0 }, { { 1, 0, 0, -1 }, { 0, 1, 0, -2 }, { 0, 0, 2, -6 } } },
        // Along +x with z as the hint: right = z x x = y, up = x x y = z.
        { { 0, 4, 5 }, { 1, 0, 0 }, { 0, 0, 1 }, { { 0, 1, 0, -4 }, { 0, 0, 1, -5 }, { 1, 0, 0, 0 } } },
    };
    for (const Case & c : cases) {
        GrMatrix m;
        GrMatrixLookAlong(&m, c.position, c.forward, c.up);
        ExpectRows(m, c.expect, 1e-6);
        EXPECT_EQ(m.flags, (u32)GR_MATRIX_ROTATION);
    }
}

TEST(GrMatrix, FourByFourInverse) {
    const float source[16] = { 2, 0, 0, 1, 0, 1, 3, 0, 1, 0, 4, 0, 0, 2, 0, 1 };
    float       inv[16];
    GrMatrix4Invert(source, inv);
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            double sum = 0;
            for (unsigned k = 0; k < 4; ++k)
                sum += (double)source[4 * r + k] * inv[4 * k + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-5) << r << "," << c;
        }
    }
    // A mirror with a move inverts to the mirror with the move taken back.
    const float mirror[16] = { 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1 };
    GrMatrix4Invert(mirror, inv);
    const float mirrorInv[16] = { 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -3, 4, -5, 1 };
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(inv[i], mirrorInv[i], 1e-6) << i;

    const float singular[16] = { 1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1 };
    for (float & v : inv)
        v = 7.0f;
    GrMatrix4Invert(singular, inv);
    for (float v : inv)
        EXPECT_EQ(v, 0.0f);
}

// The products' exact bits: each term summed left to right in single
// precision, the left factor's translation added to the last column only, so
// that a -0 in another column stays -0. The factors may be the output.
TEST(GrMatrix, ProductsKeepTheBitsOfTheColumnSums) {
    // Column by column, as written out by hand.
    auto expected = [] (const float (&a)[3][4], const float (&b)[3][4], float (&out)[3][4]) {
        for (unsigned r = 0; r < 3; ++r) {
            for (unsigned c = 0; c < 4; ++c) {
                volatile float p0 = a[r][0] * b[0][c];
                volatile float p1 = a[r][1] * b[1][c];
                volatile float p2 = a[r][2] * b[2][c];
                volatile float s  = p0 + p1;
                volatile float t  = s + p2;
                out[r][c]         = c == 3 ? t + a[r][3] : t;
            }
        }
    };
    struct Case {
        const char * what;
        float        a[3][4];
        float        b[3][4];
    };
    const Case cases[] = {
        // The first row's first two columns sum -0 + -0 + -0.
        { "negative zeros", { { -1, 0, 0, 5 }, { 0, -2, 0, -1 }, { 0, 0, -3, 0.5f } },
          { { 0, 0, 1, 2 }, { -1, -1, 0, 3 }, { -1, -1, 0, 4 } } },
        // Large and small terms where the order of the sums shows.
        { "order of sums", { { 1e8f, 1, -1e8f, 0.1f }, { 3, 1e-8f, 7, -2 }, { 0.3f, 0.7f, 0.1f, 1e7f } },
          { { 1, 1e-3f, 0.1f, 1 }, { 3e-8f, 1e8f, 1, 1 }, { 1, -1e-3f, 0.3f, -1 } } },
        { "turn and shear", { { 1.7320508f, -1, 0, 3 }, { 1, 1.7320508f, 0, -2 }, { 0, 0, 2, 0.5f } },
          { { 1, 0.5f, 0, -1 }, { 0, 3, 0.25f, 4 }, { 0.75f, 0, 2, 1 } } },
    };
    for (const Case & k : cases) {
        float want[3][4];
        expected(k.a, k.b, want);
        const GrMatrix a = Make(k.a, GR_MATRIX_ROTATION);
        const GrMatrix b = Make(k.b, GR_MATRIX_SCALE);
        GrMatrix       products[5];
        GrMatrixMultiply(&products[0], &a, &b);
        GrMatrixMultiplyByRows(&products[1], &a, k.b[0], k.b[1], k.b[2], GR_MATRIX_SCALE);
        GrMatrixMultiplyRowsBy(&products[2], k.a[0], k.a[1], k.a[2], GR_MATRIX_ROTATION, &b);
        products[3] = a;
        GrMatrixMultiply(&products[3], &products[3], &b);
        products[4] = b;
        GrMatrixMultiply(&products[4], &a, &products[4]);
        for (const GrMatrix & got : products) {
            EXPECT_EQ(0, memcmp(got.m, want, sizeof(want))) << k.what << ", product " << (&got - products);
            EXPECT_EQ(got.flags, (u32)(GR_MATRIX_ROTATION | GR_MATRIX_SCALE)) << k.what;
        }
    }
}
