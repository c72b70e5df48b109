// GrMatrix: the graphics core's 3 x 4 matrix with flags naming its kinds of terms, and the helpers on it.
#include "Engine/Gr/GrMatrix.h"

#include "Base/Rtl/Assert.h"

#include <emmintrin.h>
#include <math.h>
#include <string.h>

// Squared row lengths closer to 1 (and to each other) than this count as
// unit (and equal): texture and model data carry rounding in their rows.
static const float SCALE_TOLERANCE = 0.01f;

// Products are on every bone of every animated model each frame, so a row is
// done four columns at a time: each lane sums its three terms in the same
// order as a column-by-column loop would, so the results are the same bits.
// Only the translation column takes the left row's translation: adding zero
// to the others would turn a -0 into +0. Every input is read before the first
// store, so out may be either factor.
static void MulRows (float out[3][4], const float * a0, const float * a1, const float * a2, const float * b0,
                     const float * b1, const float * b2) {
    const __m128  c0    = _mm_loadu_ps(b0);
    const __m128  c1    = _mm_loadu_ps(b1);
    const __m128  c2    = _mm_loadu_ps(b2);
    const __m128  last  = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    const float * a[3]  = { a0, a1, a2 };
    __m128        r[3];
    for (unsigned i = 0; i < 3; ++i) {
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(a[i][0]), c0), _mm_mul_ps(_mm_set1_ps(a[i][1]), c1)),
                                      _mm_mul_ps(_mm_set1_ps(a[i][2]), c2));
        const __m128 moved = _mm_add_ps(sum, _mm_set1_ps(a[i][3]));
        r[i]               = _mm_or_ps(_mm_andnot_ps(last, sum), _mm_and_ps(last, moved));
    }
    _mm_storeu_ps(out[0], r[0]);
    _mm_storeu_ps(out[1], r[1]);
    _mm_storeu_ps(out[2], r[2]);
}

static void RowsToArray (float out[3][4], const float row0[4], const float row1[4], const float row2[4]) {
    memcpy(out[0], row0, sizeof(out[0]));
    memcpy(out[1], row1, sizeof(out[1]));
    memcpy(out[2], row2, sizeof(out[2]));
}

static u32 ScaleFlags (float len0, float len1, float len2) {
    if (fabsf(len0 - 1.0f) <= SCALE_TOLERANCE && fabsf(len1 - 1.0f) <= SCALE_TOLERANCE &&
        fabsf(len2 - 1.0f) <= SCALE_TOLERANCE)
        return 0;
    if (fabsf(len0 - len1) > SCALE_TOLERANCE || fabsf(len0 - len2) > SCALE_TOLERANCE)
        return GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    return GR_MATRIX_SCALE;
}

static float RowLenSq (const float row[4]) {
    return row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
}

void GrMatrixSetIdentity (GrMatrix * m) {
    memset(m, 0, sizeof(*m));
    m->m[0][0] = m->m[1][1] = m->m[2][2] = 1.0f;
}

void GrMatrixMultiply (GrMatrix * out, const GrMatrix * a, const GrMatrix * b) {
    const u32 flags = a->flags | b->flags;
    MulRows(out->m, a->m[0], a->m[1], a->m[2], b->m[0], b->m[1], b->m[2]);
    out->flags = flags;
}

GrMatrix GrMatrixMultiply (const GrMatrix * a, const GrMatrix * b) {
    GrMatrix out;
    GrMatrixMultiply(&out, a, b);
    return out;
}

u32 GrMatrixMultiplyRowsBy (GrMatrix * out, const float row0[4], const float row1[4], const float row2[4],
                            u32 extraFlags, const GrMatrix * m) {
    const u32 flags = m->flags | extraFlags;
    MulRows(out->m, row0, row1, row2, m->m[0], m->m[1], m->m[2]);
    out->flags = flags;
    return out->flags;
}

u32 GrMatrixMultiplyByRows (GrMatrix * out, const GrMatrix * m, const float row0[4], const float row1[4],
                            const float row2[4], u32 extraFlags) {
    const u32 flags = m->flags | extraFlags;
    MulRows(out->m, m->m[0], m->m[1], m->m[2], row0, row1, row2);
    out->flags = flags;
    return out->flags;
}

void GrMatrixTranslateWorld (GrMatrix * out, const Vec3 & offset, const GrMatrix * m) {
    if (out != m)
        *out = *m;
    out->m[0][3] += offset.x;
    out->m[1][3] += offset.y;
    out->m[2][3] += offset.z;
}

void GrMatrixTranslateLocal (GrMatrix * out, const GrMatrix * m, const Vec3 & offset) {
    if (out != m)
        *out = *m;
    for (unsigned r = 0; r < 3; ++r)
        out->m[r][3] = m->m[r][0] * offset.x + m->m[r][1] * offset.y + m->m[r][2] * offset.z + m->m[r][3];
}

void GrMatrixFromRows (GrMatrix * out, const float row0[4], const float row1[4], const float row2[4]) {
    RowsToArray(out->m, row0, row1, row2);
    const float(*m)[4] = out->m;
    u32 flags          = 0;
    if (m[0][1] != 0.0f || m[0][2] != 0.0f || m[1][0] != 0.0f || m[1][2] != 0.0f || m[2][0] != 0.0f || m[2][1] != 0.0f)
        flags |= GR_MATRIX_ROTATION;
    flags |= ScaleFlags(RowLenSq(m[0]), RowLenSq(m[1]), RowLenSq(m[2]));
    out->flags = flags;
}

void GrMatrixFrom2d (GrMatrix * out, const Vec3 & a, const Vec3 & b) {
    const float rows[3][4] = {
        { a.x, a.y, 0.0f, a.z },
        { b.x, b.y, 0.0f, b.z },
        { 0.0f, 0.0f, 1.0f, 0.0f },
    };
    memcpy(out->m, rows, sizeof(rows));
    u32 flags = (a.y != 0.0f || b.x != 0.0f) ? GR_MATRIX_ROTATION : 0;
    // Only the 2 x 2 part scales; the third axis stays unit.
    const float lenA = a.x * a.x + a.y * a.y;
    const float lenB = b.x * b.x + b.y * b.y;
    if (fabsf(lenA - 1.0f) > SCALE_TOLERANCE || fabsf(lenB - 1.0f) > SCALE_TOLERANCE) {
        flags |= GR_MATRIX_SCALE;
        if (fabsf(lenA - lenB) > SCALE_TOLERANCE)
            flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    }
    out->flags = flags;
}

float GrMatrixGetMaxScale (const GrMatrix * m) {
    if (!(m->flags & GR_MATRIX_SCALE))
        return 1.0f;
    float lenSq = RowLenSq(m->m[0]);
    if (m->flags & GR_MATRIX_NON_UNIFORM_SCALE) {
        const float len1 = RowLenSq(m->m[1]);
        const float len2 = RowLenSq(m->m[2]);
        if (len1 > lenSq)
            lenSq = len1;
        if (len2 > lenSq)
            lenSq = len2;
    }
    return MathSqrt(lenSq);
}

void GrMatrixInvert (GrMatrix * m) {
    float(*a)[4]    = m->m;
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // Mirrored props and reflection clip planes carry a negative
    // determinant and need their true inverse; only a collapsed matrix has
    // none, and a zero matrix makes whatever is drawn with it vanish visibly.
    // The negated test also sends a NaN determinant there.
    if (!(fabsf(det) > 1e-8f)) {
        memset(m->m, 0, sizeof(m->m));
        return;
    }
    const float inv = 1.0f / det;
    float       r[3][4];
    r[0][0] = c00 * inv;
    r[1][0] = c01 * inv;
    r[2][0] = c02 * inv;
    r[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    for (unsigned i = 0; i < 3; ++i)
        r[i][3] = -(r[i][0] * a[0][3] + r[i][1] * a[1][3] + r[i][2] * a[2][3]);
    memcpy(m->m, r, sizeof(r));
}

void GrMatrixInvertOrthogonal (GrMatrix * m) {
    const u32 flags = m->flags;
    ASSERT(!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)));
    float(*a)[4]      = m->m;
    const float invSq = 1.0f / RowLenSq(a[0]);
    float       r[3][4];
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            r[i][j] = a[j][i] * invSq;
    }
    for (unsigned i = 0; i < 3; ++i)
        r[i][3] = -(r[i][0] * a[0][3] + r[i][1] * a[1][3] + r[i][2] * a[2][3]);
    memcpy(m->m, r, sizeof(r));
}

void GrMatrixStrip (GrMatrix * m, u32 parts) {
    float(*a)[4] = m->m;
    if (parts & GR_MATRIX_STRIP_TRANSLATION)
        a[0][3] = a[1][3] = a[2][3] = 0.0f;
    if (parts & GR_MATRIX_STRIP_ROTATION) {
        float diag[3];
        for (unsigned r = 0; r < 3; ++r)
            diag[r] = (parts & GR_MATRIX_STRIP_SCALE) ? 1.0f : MathSqrt(RowLenSq(a[r]));
        for (unsigned r = 0; r < 3; ++r) {
            for (unsigned c = 0; c < 3; ++c)
                a[r][c] = (r == c) ? diag[r] : 0.0f;
        }
        m->flags &= ~(u32)GR_MATRIX_ROTATION;
    }
    else if (parts & GR_MATRIX_STRIP_SCALE) {
        for (unsigned r = 0; r < 3; ++r) {
            const float recip = MathRecipSqrtFast(RowLenSq(a[r]));
            a[r][0] *= recip;
            a[r][1] *= recip;
            a[r][2] *= recip;
        }
    }
    if (parts & GR_MATRIX_STRIP_SCALE)
        m->flags &= ~(u32)(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
}

static Vec3 Cross (const Vec3 & a, const Vec3 & b) {
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

static Vec3 Normalized (const Vec3 & v) {
    const float inv = 1.0f / sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x * inv, v.y * inv, v.z * inv };
}

void GrMatrixLookAlong (GrMatrix * out, const Vec3 & position, const Vec3 & forward, const Vec3 & up) {
    const Vec3 right   = Normalized(Cross(up, forward));
    const Vec3 upward  = Normalized(Cross(forward, right));
    const Vec3 rows[3] = { right, upward, forward };
    for (unsigned r = 0; r < 3; ++r) {
        out->m[r][0] = rows[r].x;
        out->m[r][1] = rows[r].y;
        out->m[r][2] = rows[r].z;
        out->m[r][3] = -(rows[r].x * position.x + rows[r].y * position.y + rows[r].z * position.z);
    }
    out->flags = GR_MATRIX_ROTATION;
}

// Determinant of the 3 x 3 minor of a row-major 4 x 4 without row skipRow and column skipCol.
static float Minor3 (const float s[16], unsigned skipRow, unsigned skipCol) {
    float    v[9];
    unsigned n = 0;
    for (unsigned r = 0; r < 4; ++r) {
        if (r == skipRow)
            continue;
        for (unsigned c = 0; c < 4; ++c) {
            if (c != skipCol)
                v[n++] = s[4 * r + c];
        }
    }
    return v[0] * (v[4] * v[8] - v[5] * v[7]) - v[1] * (v[3] * v[8] - v[5] * v[6]) + v[2] * (v[3] * v[7] - v[4] * v[6]);
}

void GrMatrix4Invert (const float source[16], float out[16]) {
    float cof[16];
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            const float minor = Minor3(source, r, c);
            cof[4 * r + c]    = ((r + c) & 1) ? -minor : minor;
        }
    }
    const float det = source[0] * cof[0] + source[1] * cof[1] + source[2] * cof[2] + source[3] * cof[3];
    // As for the 3 x 4 inverse: a mirror inverts, a collapse gives zeros.
    if (!(fabsf(det) > 1e-8f)) {
        memset(out, 0, 16 * sizeof(float));
        return;
    }
    const float inv = 1.0f / det;
    // The inverse is the transposed cofactor matrix over the determinant;
    // cof is complete before out is written, so out may be source.
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            out[4 * r + c] = cof[4 * c + r] * inv;
    }
}

Vec3 GrMatrixInverseRotate (const GrMatrix * m, const Vec3 & dir) {
    const u32 flags = m->flags;
    ASSERT(!(flags & GR_MATRIX_NON_UNIFORM_SCALE));
    const float(*a)[4] = m->m;
    Vec3 r             = { a[0][0] * dir.x + a[1][0] * dir.y + a[2][0] * dir.z,
                           a[0][1] * dir.x + a[1][1] * dir.y + a[2][1] * dir.z,
                           a[0][2] * dir.x + a[1][2] * dir.y + a[2][2] * dir.z };
    if (flags & GR_MATRIX_SCALE) {
        const float inv = 1.0f / (a[0][0] * a[0][0] + a[1][0] * a[1][0] + a[2][0] * a[2][0]);
        r               = { r.x * inv, r.y * inv, r.z * inv };
    }
    return r;
}

Vec3 GrMatrixTransformPoint (const GrMatrix * m, const Vec3 & p) {
    return Vec3 { m->m[0][0] * p.x + m->m[0][1] * p.y + m->m[0][2] * p.z + m->m[0][3],
                  m->m[1][0] * p.x + m->m[1][1] * p.y + m->m[1][2] * p.z + m->m[1][3],
                  m->m[2][0] * p.x + m->m[2][1] * p.y + m->m[2][2] * p.z + m->m[2][3] };
}

Vec3 GrMatrixInverseTransformPoint (const GrMatrix * m, const Vec3 & point) {
    const Vec3 d = { point.x - m->m[0][3], point.y - m->m[1][3], point.z - m->m[2][3] };
    return GrMatrixInverseRotate(m, d);
}
