// GrTrans: the five current transforms with their push stacks, projections, point mapping, the camera's frustum object and the transform upcalls.
#include "Engine/Gr/GrTrans.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/List.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrInt.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

//============================================================================
// Stacks. Matrices live in fixed slots so that no transform operation
// allocates; a push only remembers the slot that was current.
//============================================================================
enum {
    PUSH_COUNT   = 30,
    MATRIX_COUNT = 96,
    // Holds the inverse of the projection, kept in step with transform 0.
    PAIRED = GR_TRANSFORMS,
};

struct CGrTransformStack {
    u32      m_pushStack[PUSH_COUNT];
    u32      m_pushIndex;
    GrMatrix m_matrices[MATRIX_COUNT];
    u32      m_matrixIndex;
};

static CGrTransformStack s_stacks[GR_TRANSFORMS + 1];

static struct TransformStacksInit {
    TransformStacksInit() {
        for (CGrTransformStack & stack : s_stacks) {
            GrMatrixSetIdentity(&stack.m_matrices[0]);
            stack.m_matrixIndex  = 0;
            stack.m_pushIndex    = 0;
            stack.m_pushStack[0] = 0;
        }
    }
} s_stacksInit;

static void FrustumDrop ();

static inline GrMatrix * Current (CGrTransformStack & stack) {
    return &stack.m_matrices[stack.m_matrixIndex];
}

static void CheckTransform (GrTransform transform) {
    ASSERT(transform < GR_TRANSFORMS);
}

static void CheckNotView (GrTransform transform) {
    ASSERT(transform != GR_TRANSFORM_VIEW);
    ASSERT(transform < GR_TRANSFORMS);
}

// A change of the camera or projection invalidates the frustum built from them.
static void DropIfCamera (GrTransform transform) {
    if (transform <= GR_TRANSFORM_VIEW)
        FrustumDrop();
}

static u32 CheckedSlot (u32 index) {
    ASSERT_TEXT(index != MATRIX_COUNT, "m_matrixIndex != MATRIX_COUNT");
    return index;
}

// The slot right after the one saved at the current push level.
static GrMatrix * TakeFromBase (CGrTransformStack & stack) {
    stack.m_matrixIndex = CheckedSlot(stack.m_pushStack[stack.m_pushIndex] + 1);
    return Current(stack);
}

// The slot after the current one; the old current stays right below it.
static GrMatrix * TakeAfter (CGrTransformStack & stack) {
    stack.m_matrixIndex = CheckedSlot(stack.m_matrixIndex + 1);
    return Current(stack);
}

// A pushed matrix must survive until its pop, so it is copied before a change.
static GrMatrix * TakeInPlace (CGrTransformStack & stack) {
    if (stack.m_matrixIndex != stack.m_pushStack[stack.m_pushIndex])
        return Current(stack);
    GrMatrix * slot = TakeAfter(stack);
    slot[0]         = slot[-1];
    return slot;
}

// current := current x R, and for the projection paired := inverse(R) x paired.
static void Compose (GrTransform transform, const float rows[3][4], u32 flags, const float (*invRows)[4],
                     u32 invFlags) {
    DropIfCamera(transform);
    CGrTransformStack & stack = s_stacks[transform];
    GrMatrix *          dst   = TakeAfter(stack);
    GrMatrixMultiplyByRows(dst, dst - 1, rows[0], rows[1], rows[2], flags);
    if (transform == GR_TRANSFORM_PROJECTION) {
        GrMatrix * inv = TakeAfter(s_stacks[PAIRED]);
        GrMatrixMultiplyRowsBy(inv, invRows[0], invRows[1], invRows[2], invFlags, inv - 1);
    }
}

static void PushStack (CGrTransformStack & stack) {
    ASSERT_TEXT(stack.m_pushIndex + 1 != PUSH_COUNT, "m_pushIndex != PUSH_COUNT");
    stack.m_pushIndex += 1;
    stack.m_pushStack[stack.m_pushIndex] = stack.m_matrixIndex;
}

static void PopStack (CGrTransformStack & stack, u32 popCount) {
    ASSERT_TEXT(stack.m_pushIndex >= popCount, "m_pushIndex >= popCount");
    stack.m_pushIndex -= popCount;
    stack.m_matrixIndex = stack.m_pushStack[stack.m_pushIndex + 1];
}

static void PopStackEx (CGrTransformStack & stack, u32 popCount) {
    PushStack(stack);
    ASSERT_TEXT(stack.m_pushIndex >= popCount, "m_pushIndex >= popCount");
    stack.m_pushIndex -= popCount;
    stack.m_matrixIndex = stack.m_pushStack[stack.m_pushIndex];
}

// Pops one level; the slot after the saved one becomes left x saved.
static void RestoreLevel (CGrTransformStack & stack, const GrMatrix & left) {
    ASSERT_TEXT(stack.m_pushIndex >= 1, "m_pushIndex >= popCount");
    const u32 saved = stack.m_pushStack[stack.m_pushIndex];
    CheckedSlot(saved + 1);
    stack.m_pushIndex -= 1;
    stack.m_matrixIndex = saved + 1;
    GrMatrixMultiply(&stack.m_matrices[saved + 1], &left, &stack.m_matrices[saved]);
}

//============================================================================
// Building transforms
//============================================================================
void GrTransformSetIdentity (GrTransform transform) {
    CheckTransform(transform);
    DropIfCamera(transform);
    GrMatrixSetIdentity(TakeFromBase(s_stacks[transform]));
    if (transform == GR_TRANSFORM_PROJECTION)
        GrMatrixSetIdentity(TakeFromBase(s_stacks[PAIRED]));
}

void GrTransformSetMatrix (GrTransform transform, const GrMatrix * matrix) {
    CheckTransform(transform);
    // Callers set only the world transform this way. Should the camera or
    // projection be set so, the frustum and the projection's inverse still
    // follow, so that unprojection and culling never see a stale camera.
    DropIfCamera(transform);
    *TakeFromBase(s_stacks[transform]) = *matrix;
    if (transform == GR_TRANSFORM_PROJECTION) {
        GrMatrix * inv = TakeFromBase(s_stacks[PAIRED]);
        *inv           = *matrix;
        GrMatrixInvert(inv);
    }
}

void GrTransformSetProductByRows (GrTransform transform, const float rows[3][4], u32 flags) {
    CheckTransform(transform);
    ASSERT(transform != GR_TRANSFORM_PROJECTION);
    DropIfCamera(transform);
    CGrTransformStack & stack   = s_stacks[transform];
    const GrMatrix *    current = Current(stack);
    // The slot may be the current one: the product reads its factors first.
    GrMatrixMultiplyByRows(TakeFromBase(stack), current, rows[0], rows[1], rows[2], flags);
}

const GrMatrix * GrTransformGetMatrix (GrTransform transform) {
    CheckTransform(transform);
    return Current(s_stacks[transform]);
}

void GrTransformPush (GrTransform transform) {
    CheckTransform(transform);
    DropIfCamera(transform);
    PushStack(s_stacks[transform]);
    if (transform == GR_TRANSFORM_PROJECTION)
        PushStack(s_stacks[PAIRED]);
}

void GrTransformPop (GrTransform transform, u32 popCount) {
    CheckTransform(transform);
    ASSERT(popCount);
    DropIfCamera(transform);
    PopStack(s_stacks[transform], popCount);
    if (transform == GR_TRANSFORM_PROJECTION)
        PopStack(s_stacks[PAIRED], popCount);
}

void GrTransformPopEx (GrTransform transform, u32 popCount) {
    CheckTransform(transform);
    DropIfCamera(transform);
    PopStackEx(s_stacks[transform], popCount);
    if (transform == GR_TRANSFORM_PROJECTION)
        PopStackEx(s_stacks[PAIRED], popCount);
}

void GrTransformRestore (GrTransform transform) {
    CheckTransform(transform);
    DropIfCamera(transform);
    CGrTransformStack & stack = s_stacks[transform];
    ASSERT_TEXT(stack.m_pushIndex >= 1, "m_pushIndex >= popCount");
    GrMatrix inv = *Current(stack);
    if (transform == GR_TRANSFORM_PROJECTION) {
        // The projection's inverse is at hand. The new projection is
        // inverse(P) x S, so its inverse is inverse(S) x P, with inverse(S)
        // the paired matrix saved at this level.
        const GrMatrix      projection = inv;
        CGrTransformStack & paired     = s_stacks[PAIRED];
        inv                            = *Current(paired);
        ASSERT_TEXT(paired.m_pushIndex >= 1, "m_pushIndex >= popCount");
        const u32 saved = paired.m_pushStack[paired.m_pushIndex];
        CheckedSlot(saved + 1);
        paired.m_pushIndex -= 1;
        paired.m_matrixIndex = saved + 1;
        GrMatrixMultiply(&paired.m_matrices[saved + 1], &paired.m_matrices[saved], &projection);
    }
    else if (inv.flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)) {
        GrMatrixInvert(&inv);
    }
    else {
        GrMatrixInvertOrthogonal(&inv);
    }
    RestoreLevel(stack, inv);
}

void GrTransformMultiplyRows (GrTransform transform, const float row0[4], const float row1[4], const float row2[4]) {
    CheckTransform(transform);
    const float rows[3][4] = {
        { row0[0], row0[1], row0[2], row0[3] },
        { row1[0], row1[1], row1[2], row1[3] },
        { row2[0], row2[1], row2[2], row2[3] },
    };
    // The rows are taken to be rigid, so their inverse is the transpose.
    float inv[3][4];
    for (unsigned j = 0; j < 3; ++j) {
        inv[j][0] = rows[0][j];
        inv[j][1] = rows[1][j];
        inv[j][2] = rows[2][j];
        inv[j][3] = -(rows[0][j] * rows[0][3] + rows[1][j] * rows[1][3] + rows[2][j] * rows[2][3]);
    }
    Compose(transform, rows, GR_MATRIX_ROTATION, inv, GR_MATRIX_ROTATION);
}

void GrTransformTranslate (GrTransform transform, const Vec3 & v) {
    CheckTransform(transform);
    DropIfCamera(transform);
    GrMatrix * m = TakeInPlace(s_stacks[transform]);
    GrMatrixTranslateLocal(m, m, v);
    if (transform == GR_TRANSFORM_PROJECTION) {
        GrMatrix * inv = TakeInPlace(s_stacks[PAIRED]);
        GrMatrixTranslateWorld(inv, Vec3 { -v.x, -v.y, -v.z }, inv);
    }
}

void GrTransformScale (GrTransform transform, float scale) {
    CheckTransform(transform);
    if (transform != GR_TRANSFORM_TEXTURE0) {
        ASSERT(scale > 0);
        ASSERT(scale < 10000.0f);
        ASSERT(transform != GR_TRANSFORM_VIEW);
    }
    const float rows[3][4] = { { scale, 0, 0, 0 }, { 0, scale, 0, 0 }, { 0, 0, scale, 0 } };
    float       inv[3][4]  = {};
    if (transform == GR_TRANSFORM_PROJECTION) {
        ASSERT(scale);
        inv[0][0] = inv[1][1] = inv[2][2] = 1.0f / scale;
    }
    Compose(transform, rows, GR_MATRIX_SCALE, inv, GR_MATRIX_SCALE);
}

static void CheckScale (GrTransform transform, const Vec3 & scale, bool exempt) {
    if (!exempt) {
        ASSERT(scale.x > 0);
        ASSERT(scale.y > 0);
        ASSERT(scale.z > 0);
        ASSERT(transform != GR_TRANSFORM_VIEW);
    }
    if (transform == GR_TRANSFORM_PROJECTION) {
        ASSERT(scale.x);
        ASSERT(scale.y);
        ASSERT(scale.z);
    }
}

static u32 ScaleFlags (const Vec3 & s) {
    const float dxy = s.x - s.y, dyz = s.y - s.z;
    return (dxy * dxy + dyz * dyz >= 0.0001f) ? GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE : GR_MATRIX_SCALE;
}

void GrTransformScaleNonUniform (GrTransform transform, const Vec3 & scale) {
    CheckTransform(transform);
    CheckScale(transform, scale, transform == GR_TRANSFORM_TEXTURE0 || transform == GR_TRANSFORM_TEXTURE1);
    const float rows[3][4] = { { scale.x, 0, 0, 0 }, { 0, scale.y, 0, 0 }, { 0, 0, scale.z, 0 } };
    float       inv[3][4]  = {};
    if (transform == GR_TRANSFORM_PROJECTION) {
        inv[0][0] = 1.0f / scale.x;
        inv[1][1] = 1.0f / scale.y;
        inv[2][2] = 1.0f / scale.z;
    }
    const u32 flags = ScaleFlags(scale);
    Compose(transform, rows, flags, inv, flags);
}

void GrTransformScaleAbout (GrTransform transform, const Vec3 & scale, const Vec3 & center) {
    CheckTransform(transform);
    CheckScale(transform, scale, transform == GR_TRANSFORM_TEXTURE0);
    const float rows[3][4] = { { scale.x, 0, 0, center.x }, { 0, scale.y, 0, center.y }, { 0, 0, scale.z, center.z } };
    float       inv[3][4]  = {};
    if (transform == GR_TRANSFORM_PROJECTION) {
        inv[0][0] = 1.0f / scale.x;
        inv[0][3] = -center.x / scale.x;
        inv[1][1] = 1.0f / scale.y;
        inv[1][3] = -center.y / scale.y;
        inv[2][2] = 1.0f / scale.z;
        inv[2][3] = -center.z / scale.z;
    }
    const u32 flags = ScaleFlags(scale);
    Compose(transform, rows, flags, inv, flags);
}

void GrTransformRotate (GrTransform transform, float angle, const Vec3 & axis) {
    CheckTransform(transform);
    const float magSq = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    ASSERT(fabs(magSq - 1.0f) < 0.02f);
    const float c = cosf(angle), s = sinf(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    const float rows[3][4] = {
        { c + t * x * x, t * x * y + s * z, t * x * z - s * y, 0 },
        { t * x * y - s * z, c + t * y * y, t * y * z + s * x, 0 },
        { t * x * z + s * y, t * y * z - s * x, c + t * z * z, 0 },
    };
    float inv[3][4] = {};
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            inv[i][j] = rows[j][i];
    }
    Compose(transform, rows, GR_MATRIX_ROTATION, inv, GR_MATRIX_ROTATION);
}

static Vec3 Sub (const Vec3 & a, const Vec3 & b) {
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

static float Dot (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static Vec3 Cross (const Vec3 & a, const Vec3 & b) {
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

static Vec3 Scaled (const Vec3 & v, float s) {
    return { v.x * s, v.y * s, v.z * s };
}

static Vec3 Normalized (const Vec3 & v) {
    return Scaled(v, 1.0f / sqrtf(Dot(v, v)));
}

// Plane normals are many per frame and need no more than the table's precision.
static Vec3 NormalizedFast (const Vec3 & v) {
    return Scaled(v, MathRecipSqrtFast(Dot(v, v)));
}

void GrTransformLookAt (GrTransform transform, const Vec3 & eye, const Vec3 & target, const Vec3 & up) {
    CheckTransform(transform);
    const float upMag = sqrtf(Dot(up, up));
    ASSERT(fabs(upMag - 1.0f) < 0.01f);
    const Vec3  f          = Normalized(Sub(target, eye));
    const Vec3  r          = Normalized(Cross(up, f));
    const Vec3  u          = Normalized(Cross(f, r));
    const float rows[3][4] = {
        { r.x, r.y, r.z, -Dot(eye, r) },
        { u.x, u.y, u.z, -Dot(eye, u) },
        { f.x, f.y, f.z, -Dot(eye, f) },
    };
    const float inv[3][4] = {
        { r.x, u.x, f.x, eye.x },
        { r.y, u.y, f.y, eye.y },
        { r.z, u.z, f.z, eye.z },
    };
    Compose(transform, rows, GR_MATRIX_ROTATION, inv, GR_MATRIX_ROTATION);
}

void GrTransformCancelView (GrTransform transform) {
    CheckTransform(transform);
    const GrMatrix view = *Current(s_stacks[GR_TRANSFORM_VIEW]);
    GrMatrix       inv  = view;
    GrMatrixInvertOrthogonal(&inv);
    Compose(transform, inv.m, inv.flags, view.m, view.flags);
}

void GrTransformStrip (GrTransform transform, u32 parts) {
    CheckTransform(transform);
    DropIfCamera(transform);
    GrMatrixStrip(TakeInPlace(s_stacks[transform]), parts);
    if (transform == GR_TRANSFORM_PROJECTION)
        GrMatrixStrip(TakeInPlace(s_stacks[PAIRED]), parts);
}

void GrTransformMapRect (GrTransform transform, const GrRect & src, const GrRect & dst, const float offset[2],
                         const float scale[2], u32 projective) {
    CheckNotView(transform);
    const float m = (dst.x1 - dst.x0) / (src.x1 - src.x0) * scale[0];
    const float o = (dst.y1 - dst.y0) / (src.y1 - src.y0) * scale[1];
    const float t = ((dst.x0 + dst.x1) - (src.x0 + src.x1)) / 2 + offset[0];
    const float u = ((dst.y0 + dst.y1) - (src.y0 + src.y1)) / 2 + offset[1];
    u32         flags;
    if (m == 1.0f && o == 1.0f)
        flags = 0;
    else if (m == o)
        flags = GR_MATRIX_SCALE;
    else
        flags = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    // Under a perspective the offsets go into column 2 so that they scale with depth.
    const unsigned col = projective ? 2 : 3;
    if (projective && (t != 0.0f || u != 0.0f))
        flags |= GR_MATRIX_SHEAR;
    float rows[3][4] = { { m, 0, 0, 0 }, { 0, o, 0, 0 }, { 0, 0, 1, 0 } };
    float inv[3][4]  = { { 1.0f / m, 0, 0, 0 }, { 0, 1.0f / o, 0, 0 }, { 0, 0, 1, 0 } };
    rows[0][col]     = t;
    rows[1][col]     = u;
    inv[0][col]      = -t / m;
    inv[1][col]      = -u / o;
    Compose(transform, rows, flags, inv, flags);
}

void GrTransformOrtho (GrTransform transform, const GrRect & rect, float depth) {
    CheckTransform(transform);
    const float sx = 2.0f / (rect.x1 - rect.x0), ox = -(rect.x1 + rect.x0) / (rect.x1 - rect.x0);
    const float sy = 2.0f / (rect.y1 - rect.y0), oy = -(rect.y1 + rect.y0) / (rect.y1 - rect.y0);
    const float rows[3][4] = { { sx, 0, 0, ox }, { 0, sy, 0, oy }, { 0, 0, 1.0f / depth, 0 } };
    const float inv[3][4]  = { { 1.0f / sx, 0, 0, -ox / sx }, { 0, 1.0f / sy, 0, -oy / sy }, { 0, 0, depth, 0 } };
    const u32   flags      = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_ORTHOGRAPHIC;
    Compose(transform, rows, flags, inv, flags);
}

void GrTransformFrustum (GrTransform transform, const GrRect & rect, float farDist) {
    CheckNotView(transform);
    const float sx = 2.0f / (rect.x1 - rect.x0), sy = 2.0f / (rect.y1 - rect.y0), sz = 1.0f / farDist;
    const float ox         = -(rect.x0 + rect.x1) * sz / (rect.x1 - rect.x0);
    const float oy         = -(rect.y0 + rect.y1) * sz / (rect.y1 - rect.y0);
    const float rows[3][4] = { { sx, 0, ox, 0 }, { 0, sy, oy, 0 }, { 0, 0, sz, 0 } };
    const float inv[3][4]  = {
         { 1.0f / sx, 0, -ox / (sx * sz), 0 },
         { 0, 1.0f / sy, -oy / (sy * sz), 0 },
         { 0, 0, farDist, 0 },
    };
    u32 flags = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    if (ox != 0.0f || oy != 0.0f)
        flags |= GR_MATRIX_SHEAR;
    Compose(transform, rows, flags, inv, flags);
}

void GrTransformPerspective (GrTransform transform, float fov, float farDist, float aspect, EGrPerspectiveType type) {
    const float tanHalf = tanf(fov * 0.5f);
    float       w, h;
    switch (type) {
        case GR_PERSPECTIVE_DIAGONAL: {
            // Up to 16:9 the angle spans the diagonal; wider frames keep the
            // height of a 16:9 frame and widen, so that the world does not
            // shrink vertically on wide screens.
            const float a = aspect < GR_PERSPECTIVE_MAX_ASPECT ? aspect : GR_PERSPECTIVE_MAX_ASPECT;
            h             = farDist * tanHalf / sqrtf(1.0f + a * a);
            w             = h * aspect;
            break;
        }
        case GR_PERSPECTIVE_HORIZONTAL:
            w = farDist * tanHalf;
            h = w / aspect;
            break;
        case GR_PERSPECTIVE_VERTICAL:
            h = farDist * tanHalf;
            w = h * aspect;
            break;
            DEFAULT_FATAL(EGrPerspectiveType);
            return;
    }
    GrTransformFrustum(transform, GrRect { -w, -h, w, h }, farDist);
}

void GrTransformPerspectiveView (GrTransform transform, float fov, float farDist, EGrPerspectiveType type) {
    const u32   width  = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const u32   height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    const float aspect = (width && height) ? (float)width / (float)height : 1.0f;
    GrTransformPerspective(transform, fov, farDist, aspect, type);
}

float GrPerspectiveFovFromRatio (float fov, float a, float b) {
    return 2.0f * atan2f(b, a / tanf(fov * 0.5f));
}

float GrTransformConvertFov (float fov, float aspect, EGrPerspectiveType from, EGrPerspectiveType to) {
    const float diag = sqrtf(aspect * aspect + 1.0f);
    switch (to + 3 * from) {
        case 0:
        case 4:
        case 8:
            return fov;
        case 1:
            return GrPerspectiveFovFromRatio(fov, diag, aspect);
        case 2:
            return GrPerspectiveFovFromRatio(fov, diag, 1.0f);
        case 3:
            return GrPerspectiveFovFromRatio(fov, aspect, diag);
        case 5:
            return GrPerspectiveFovFromRatio(fov, aspect, 1.0f);
        case 6:
            return GrPerspectiveFovFromRatio(fov, 1.0f, diag);
        case 7:
            return GrPerspectiveFovFromRatio(fov, 1.0f, aspect);
            DEFAULT_FATAL(EGrPerspectiveType);
            return fov;
    }
}

//============================================================================
// Using transforms
//============================================================================
// R^T (p - t) / s^2 without the translation when point is false.
static void InvTransform (const GrMatrix * m, u32 count, Vec3 * v, bool point) {
    const float(*a)[4] = m->m;
    float invSq        = 1.0f;
    if (m->flags & GR_MATRIX_SCALE) {
        const u32 flags = m->flags;
        ASSERT(!(flags & GR_MATRIX_NON_UNIFORM_SCALE));
        invSq = 1.0f / (a[0][0] * a[0][0] + a[1][0] * a[1][0] + a[2][0] * a[2][0]);
    }
    const float tx = point ? a[0][3] : 0.0f, ty = point ? a[1][3] : 0.0f, tz = point ? a[2][3] : 0.0f;
    for (u32 i = 0; i < count; ++i) {
        const float x = v[i].x - tx, y = v[i].y - ty, z = v[i].z - tz;
        v[i].x = (a[0][0] * x + a[1][0] * y + a[2][0] * z) * invSq;
        v[i].y = (a[0][1] * x + a[1][1] * y + a[2][1] * z) * invSq;
        v[i].z = (a[0][2] * x + a[1][2] * y + a[2][2] * z) * invSq;
    }
}

// Mapping whole vertex arrays is the hot path: the vectoriser may take it
// even though the count is known only at run time.
__attribute__((optimize("vect-cost-model=dynamic"))) static void ForwardPoints (const GrMatrix * m, u32 count,
                                                                                Vec3 * v) {
    // The terms in locals let the compiler keep them in registers across the loop.
    const float m00 = m->m[0][0], m01 = m->m[0][1], m02 = m->m[0][2], m03 = m->m[0][3];
    const float m10 = m->m[1][0], m11 = m->m[1][1], m12 = m->m[1][2], m13 = m->m[1][3];
    const float m20 = m->m[2][0], m21 = m->m[2][1], m22 = m->m[2][2], m23 = m->m[2][3];
    for (u32 i = 0; i < count; ++i) {
        const float x = v[i].x, y = v[i].y, z = v[i].z;
        v[i].x = m00 * x + m01 * y + m02 * z + m03;
        v[i].y = m10 * x + m11 * y + m12 * z + m13;
        v[i].z = m20 * x + m21 * y + m22 * z + m23;
    }
}

static void ForwardVectors (const GrMatrix * m, u32 count, Vec3 * v) {
    const float(*a)[4] = m->m;
    for (u32 i = 0; i < count; ++i) {
        const float x = v[i].x, y = v[i].y, z = v[i].z;
        v[i].x = a[0][0] * x + a[0][1] * y + a[0][2] * z;
        v[i].y = a[1][0] * x + a[1][1] * y + a[1][2] * z;
        v[i].z = a[2][0] * x + a[2][1] * y + a[2][2] * z;
    }
}

static Vec3 ApplyPoint (const GrMatrix * m, const Vec3 & p) {
    Vec3 v = p;
    ForwardPoints(m, 1, &v);
    return v;
}

void GrTransformPoints (GrTransform transform, u32 inverse, u32 count, Vec3 * points) {
    CheckTransform(transform);
    if (!inverse)
        ForwardPoints(Current(s_stacks[transform]), count, points);
    else if (transform == GR_TRANSFORM_PROJECTION)
        ForwardPoints(Current(s_stacks[PAIRED]), count, points);
    else
        InvTransform(Current(s_stacks[transform]), count, points, true);
}

void GrTransformMultiply (GrTransform transform, u32 inverse, u32 count, Vec3 * vectors) {
    CheckTransform(transform);
    if (!inverse)
        ForwardVectors(Current(s_stacks[transform]), count, vectors);
    else if (transform == GR_TRANSFORM_PROJECTION)
        ForwardVectors(Current(s_stacks[PAIRED]), count, vectors);
    else
        InvTransform(Current(s_stacks[transform]), count, vectors, false);
}

Vec3 GrMatrixInvTransformPoint (const GrMatrix * m, const Vec3 & p) {
    Vec3 v = p;
    InvTransform(m, 1, &v, true);
    return v;
}

Vec3 GrMatrixInvTransformVector (const GrMatrix * m, const Vec3 & v) {
    Vec3 r = v;
    InvTransform(m, 1, &r, false);
    return r;
}

void GrMatrixToAffine4x4 (const GrMatrix * m, float out[16]) {
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 4; ++j)
            out[4 * j + i] = m->m[i][j];
    }
    out[3] = out[7] = out[11] = 0.0f;
    out[15]                   = 1.0f;
}

void GrMatrixToPerspective4x4 (const GrMatrix * p, float out[16]) {
    // Depth 0 belongs on the near plane at far / 1024 and 1 on the far
    // plane: k stretches the range between them to the whole of 0..1.
    const float k = 1024.0f / 1023.0f;
    for (unsigned i = 0; i < 4; ++i) {
        out[4 * i + 0] = p->m[0][i];
        out[4 * i + 1] = p->m[1][i];
        out[4 * i + 2] = k * p->m[2][i];
        out[4 * i + 3] = p->m[2][i];
    }
    out[14] = (p->m[2][3] - GR_DEPTH_NEAR_RATIO) * k;
    if (out[11] != 1.0f) {
        ASSERT_TEXT(out[11] != 0.0f, "m[2][3]");
        const float inv = 1.0f / p->m[2][2];
        for (unsigned i = 0; i < 16; ++i)
            out[i] *= inv;
        out[11] = 1.0f;
    }
    ASSERT_TEXT(out[3] == 0.0f, "m[0][3] == 0");
    ASSERT_TEXT(out[7] == 0.0f, "m[1][3] == 0");
    ASSERT_TEXT(out[11] == 1.0f, "m[2][3] == 1");
    ASSERT_TEXT(out[15] == 0.0f, "m[3][3] == 0");
}

static void ProjectionTo4x4 (const GrMatrix * p, float out[16]) {
    if (p->flags & GR_MATRIX_ORTHOGRAPHIC)
        GrMatrixToAffine4x4(p, out);
    else
        GrMatrixToPerspective4x4(p, out);
}

void GrTransformPoints4 (u32 count, float (*points)[4]) {
    float m[16];
    GrMatrixToPerspective4x4(Current(s_stacks[GR_TRANSFORM_PROJECTION]), m);
    for (u32 i = 0; i < count; ++i) {
        const float in[4] = { points[i][0], points[i][1], points[i][2], points[i][3] };
        for (unsigned j = 0; j < 4; ++j)
            points[i][j] = in[0] * m[j] + in[1] * m[4 + j] + in[2] * m[8 + j] + in[3] * m[12 + j];
    }
}

void GrTransformScreenToWorld (Vec3 * out, float x, float y, u32 farPlane) {
    const float u = farPlane ? 1.0f : GR_DEPTH_NEAR_RATIO;
    const Vec3  q = ApplyPoint(Current(s_stacks[PAIRED]), Vec3 { x * u, y * u, u });
    *out          = GrMatrixInvTransformPoint(Current(s_stacks[GR_TRANSFORM_VIEW]), q);
}

void GrTransformScreenToDirection (Vec3 * out, float x, float y) {
    Vec3 d = { x, y, 1.0f };
    ForwardVectors(Current(s_stacks[PAIRED]), 1, &d);
    const Vec3 e = GrMatrixInvTransformVector(Current(s_stacks[GR_TRANSFORM_VIEW]), d);
    *out         = NormalizedFast(e);
}

void GrTransformWorldToScreen (float out[2], const Vec3 & point) {
    const Vec3 v = ApplyPoint(Current(s_stacks[GR_TRANSFORM_VIEW]), point);
    const Vec3 c = ApplyPoint(Current(s_stacks[GR_TRANSFORM_PROJECTION]), v);
    out[0]       = c.x / c.z;
    out[1]       = c.y / c.z;
}

void GrTransformGetProjScale (float out[2]) {
    const float(*p)[4] = Current(s_stacks[GR_TRANSFORM_PROJECTION])->m;
    out[0]             = p[2][2] / p[0][0];
    out[1]             = p[2][2] / p[1][1];
}

void GrTransformGetViewProjection4x4 (float view[16], float projection[16]) {
    GrMatrixToAffine4x4(Current(s_stacks[GR_TRANSFORM_VIEW]), view);
    ProjectionTo4x4(Current(s_stacks[GR_TRANSFORM_PROJECTION]), projection);
}

//============================================================================
// The frustum. Models bind the current one when they are queued and the
// back-ends find it by id; released objects are parked with their storage
// so that steady drawing does not allocate.
//============================================================================
class CGrFrustum : public CGrIdObject {
public:
    CGrFrustum() : CGrIdObject(DDI_ID_TRANSFORM_STATE), m_cullPlanes(16) {}
    ~CGrFrustum() override {}

    void Build (const GrMatrix & view, const GrMatrix & projection, const GrMatrix & inverseProjection);
    void SetCullQuads (u32 quadCount, const Vec3 * points);

    float         m_depth = 0.0f;
    // Changes whenever the planes do, so that a kept cull result can tell it still holds.
    u32           m_stamp = 0;
    GrMatrix      m_view;
    GrMatrix      m_projection;
    Plane         m_planes[5];
    Vec3          m_points[5];
    TArray<Plane> m_cullPlanes;
    TLink         m_spareLink;
};

static CGrFrustum * s_current;
static u32          s_frustumStamp;
// The id object base makes the class polymorphic; GCC places members of such
// a single-inheritance class at fixed offsets, which is all the list needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static LIST_DECL(CGrFrustum, m_spareLink) s_spareList;
#pragma GCC diagnostic pop

// The process must not end with a camera or parked objects alive: their ids
// would leak past the devices that knew them.
static struct FrustumTeardownCheck {
    ~FrustumTeardownCheck() {
        ASSERT_TEXT(!s_current, "!m_current");
        ASSERT_TEXT(!s_spareList.Head(), "!m_spareList.Head()");
    }
} s_frustumTeardownCheck;

// The plane through A, B, C with normal (C - A) x (B - A), facing out of the frustum.
static Plane PlaneOf (const Vec3 & a, const Vec3 & b, const Vec3 & c) {
    const Vec3 n = NormalizedFast(Cross(Sub(c, a), Sub(b, a)));
    return { n.x, n.y, n.z, -Dot(n, b) };
}

void PlaneFromPointsFast (Plane * out, const Vec3 & p0, const Vec3 & p1, const Vec3 & p2) {
    const Vec3 n = NormalizedFast(Cross(Sub(p2, p1), Sub(p0, p1)));
    *out         = { n.x, n.y, n.z, -Dot(n, p0) };
}

void CGrFrustum::Build(const GrMatrix & view, const GrMatrix & projection, const GrMatrix & inverseProjection) {
    if (m_type == DDI_IDS) {
        // A parked object gave its id back; a new one takes it at construction.
        ASSERT(m_id == DDI_INVALID_ID);
        m_type = DDI_ID_TRANSFORM_STATE;
        m_id   = IdMgrAdd(GrIdGetMgr(DDI_ID_TRANSFORM_STATE), this);
    }
    m_view       = view;
    m_projection = projection;
    m_stamp      = ++s_frustumStamp;

    auto unproject = [&] (float x, float y, float z) {
        return GrMatrixInvTransformPoint(&view, ApplyPoint(&inverseProjection, Vec3 { x, y, z }));
    };
    static const float s_corners[5][3] = { { 0, 0, 0 }, { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } };
    for (unsigned i = 0; i < 5; ++i)
        m_points[i] = unproject(s_corners[i][0], s_corners[i][1], s_corners[i][2]);

    const Vec3 * p = m_points;
    if (!(projection.flags & GR_MATRIX_ORTHOGRAPHIC)) {
        m_planes[0] = PlaneOf(p[4], p[1], p[0]);
        m_planes[1] = PlaneOf(p[1], p[2], p[0]);
        m_planes[2] = PlaneOf(p[2], p[3], p[0]);
        m_planes[3] = PlaneOf(p[3], p[4], p[0]);
        m_planes[4] = PlaneOf(p[2], p[1], p[3]);
    }
    else {
        // The sides are parallel: they pass through the near corners, not the eye.
        const Vec3 e[4] = { unproject(-1, -1, 0), unproject(1, -1, 0), unproject(1, 1, 0), unproject(-1, 1, 0) };
        m_planes[0]     = PlaneOf(p[4], p[1], e[3]);
        m_planes[1]     = PlaneOf(p[1], p[2], e[0]);
        m_planes[2]     = PlaneOf(p[2], p[3], e[1]);
        m_planes[3]     = PlaneOf(p[3], p[4], e[2]);
        PlaneFromPointsFast(&m_planes[4], p[3], p[4], p[1]);
    }

    const Vec3 nearCenter = unproject(0, 0, GR_DEPTH_NEAR_RATIO);
    Vec3       farCenter  = { 0, 0, 0 };
    for (unsigned i = 1; i < 5; ++i)
        farCenter = { farCenter.x + p[i].x, farCenter.y + p[i].y, farCenter.z + p[i].z };
    const Vec3 span = Sub(Scaled(farCenter, 0.25f), nearCenter);
    m_depth         = sqrtf(Dot(span, span));
}

void CGrFrustum::SetCullQuads(u32 quadCount, const Vec3 * points) {
    const Vec3 eye = GrMatrixInvTransformPoint(&m_view, Vec3 { 0, 0, 0 });
    m_stamp        = ++s_frustumStamp;
    m_cullPlanes.SetCount(5 * quadCount);
    for (u32 q = 0; q < quadCount; ++q) {
        const Vec3 * quad = points + 4 * q;
        Plane *      out  = m_cullPlanes.Element(5 * q);
        Vec3         n    = NormalizedFast(Cross(Sub(quad[2], quad[1]), Sub(quad[0], quad[1])));
        float        d    = -Dot(n, quad[0]);
        // Outlines come in either winding; the quad's plane is turned to face
        // the eye and its side planes follow it.
        const float sign = (Dot(n, Sub(eye, quad[0])) < 0) ? -1.0f : 1.0f;
        out[0]           = { n.x * sign, n.y * sign, n.z * sign, d * sign };
        for (unsigned e = 0; e < 4; ++e) {
            const Vec3 & a = quad[e];
            const Vec3 & b = quad[(e + 1) & 3];
            n              = NormalizedFast(Cross(Sub(b, a), Sub(eye, a)));
            d              = -Dot(n, eye);
            out[1 + e]     = { n.x * sign, n.y * sign, n.z * sign, d * sign };
        }
    }
}

static void FrustumReleaseRef (CGrFrustum * frustum) {
    if (frustum->m_refCount == 1) {
        // The last holder: the devices drop their copies now, the object is
        // kept for the next camera.
        ASSERT(frustum->m_id != DDI_INVALID_ID);
        ASSERT(frustum->m_type < DDI_IDS);
        frustum->ReleaseId();
        frustum->m_cullPlanes.SetCount(0);
        s_spareList.LinkTail(frustum);
        return;
    }
    const i32 prevCount = frustum->m_refCount.fetch_sub(1);
    ASSERT(prevCount);
    if (prevCount == 1)
        delete frustum;
}

static void FrustumDrop () {
    if (!s_current)
        return;
    CGrFrustum * frustum = s_current;
    s_current            = nullptr;
    FrustumReleaseRef(frustum);
}

CGrFrustum * GrFrustumGetCurrent () {
    if (s_current)
        return s_current;
    ASSERT_TEXT(GrDeviceIsCreated(), "IGrDeviceGetCount()");
    CGrFrustum * frustum = s_spareList.Head();
    if (frustum) {
        s_spareList.Unlink(frustum);
    }
    else {
        frustum = new CGrFrustum;
        frustum->m_refCount.fetch_add(1);
    }
    s_current = frustum;
    ASSERT_TEXT(s_current->m_refCount == 1, "m_current->GetRefCount() == 1");
    frustum->Build(*Current(s_stacks[GR_TRANSFORM_VIEW]), *Current(s_stacks[GR_TRANSFORM_PROJECTION]),
                   *Current(s_stacks[PAIRED]));
    return frustum;
}

void GrFrustumAddRef (CGrFrustum * frustum) {
    frustum->m_refCount.fetch_add(1);
}

void GrFrustumRelease (CGrFrustum * frustum) {
    FrustumReleaseRef(frustum);
}

void GrFrustumGetPlanes (CGrFrustum * frustum, const Plane ** planes, const Vec3 ** points) {
    *planes = frustum->m_planes;
    *points = frustum->m_points;
}

void GrFrustumGetInfo (CGrFrustum * frustum, u32 * id, const Plane ** planes, float * depth, u32 * cullCount,
                       const Plane ** cullPlanes) {
    *id         = frustum->m_id;
    *planes     = frustum->m_planes;
    *depth      = frustum->m_depth;
    *cullCount  = frustum->m_cullPlanes.Count();
    *cullPlanes = frustum->m_cullPlanes.Data();
}

u32 GrFrustumGetStamp (const CGrFrustum * frustum) {
    return frustum->m_stamp;
}

const GrMatrix * GrFrustumGetView (CGrFrustum * frustum) {
    return &frustum->m_view;
}

void GrViewSetCullPoints (u32 quadCount, const Vec3 * points) {
    GrFrustumGetCurrent()->SetCullQuads(quadCount, points);
}

void GrTransformFreeSpares () {
    FrustumDrop();
    while (CGrFrustum * curr = s_spareList.Head()) {
        ASSERT_TEXT(curr->m_id == DDI_INVALID_ID, "curr->GetId() == DDI_INVALID_ID");
        ASSERT_TEXT(curr->m_type == DDI_IDS, "curr->GetType() == DDI_IDS");
        ASSERT_TEXT(curr->m_refCount == 1, "curr->GetRefCount() == 1");
        curr->m_refCount.fetch_sub(1);
        delete curr;
        ASSERT(curr != s_spareList.Head());
    }
}

//============================================================================
// Upcalls
//============================================================================
static CGrFrustum * FrustumFromId (u32 id) {
    return static_cast<CGrFrustum *>(GrIdDeref(DDI_ID_TRANSFORM_STATE, id));
}

void GrDdiGetTransform (u32 frustumId, float view[16], float projection[16], Vec3 * eye) {
    CGrFrustum * frustum = FrustumFromId(frustumId);
    *eye                 = GrMatrixInvTransformPoint(&frustum->m_view, Vec3 { 0, 0, 0 });
    GrMatrixToAffine4x4(&frustum->m_view, view);
    ProjectionTo4x4(&frustum->m_projection, projection);
}

const GrMatrix * GrDdiGetTransformView (u32 frustumId) {
    return &FrustumFromId(frustumId)->m_view;
}

// Which of a model's transform arrays an upcall reads.
enum EModelTransforms {
    MODEL_SUBMODEL_MATRICES,   // the submodel's group matrices, combined state brought up to date
    MODEL_SUBMODEL_TRANSFORMS, // the submodel's transform array
    MODEL_PERTURB_TRANSFORMS,
    MODEL_TEXTURE_TRANSFORMS,
};

static const GrMatrix * ModelGetTransforms (u32 modelId, u32 submodel, EModelTransforms which, u32 * count) {
    CGrModel * model = static_cast<CGrModel *>(GrIdDeref(DDI_ID_MODEL, modelId));
    switch (which) {
        case MODEL_SUBMODEL_MATRICES:
        case MODEL_SUBMODEL_TRANSFORMS:
            return IGrModelGetSubmodelMatrices(model, submodel, count);
        case MODEL_PERTURB_TRANSFORMS:
            return IGrModelGetPerturbTransforms(model, count);
        case MODEL_TEXTURE_TRANSFORMS:
            return IGrModelGetTextureTransforms(model, count);
        DEFAULT_FATAL(which);
    }
}

void GrDdiGetSubmodelMatrices (u32 frustumId, u32 modelId, u32 submodel, const float ** out) {
    static TArray<float> s_rows;
    CGrFrustum *         frustum = FrustumFromId(frustumId);
    const float(*v)[4]           = frustum->m_view.m;
    const float(*p)[4]           = frustum->m_projection.m;
    // Row 2 of P x V: the depth term of a view-space point.
    float w[4];
    for (unsigned j = 0; j < 4; ++j)
        w[j] = p[2][0] * v[0][j] + p[2][1] * v[1][j] + p[2][2] * v[2][j];
    w[3] += p[2][3];
    u32              count;
    const GrMatrix * groups = ModelGetTransforms(modelId, submodel, MODEL_SUBMODEL_MATRICES, &count);
    s_rows.SetCount(4 * count);
    for (u32 i = 0; i < count; ++i) {
        const float(*m)[4] = groups[i].m;
        float * row        = s_rows.Element(4 * i);
        for (unsigned c = 0; c < 4; ++c)
            row[c] = w[0] * m[0][c] + w[1] * m[1][c] + w[2] * m[2][c];
        row[3] += w[3];
    }
    *out = s_rows.Data();
}

const float * GrDdiGetSubmodelTransforms (u32 modelId, u32 submodel, u32 * count, const float ** out) {
    static TArray<float> s_packed;
    const GrMatrix *     transforms = ModelGetTransforms(modelId, submodel, MODEL_SUBMODEL_TRANSFORMS, count);
    s_packed.SetCount(12 * *count);
    for (u32 i = 0; i < *count; ++i)
        memcpy(s_packed.Element(12 * i), transforms[i].m, 12 * sizeof(float));
    *out = s_packed.Data();
    return *out;
}

const float * GrDdiGetSubmodelTransforms4x4 (u32 modelId, u32 submodel, u32 * count, const float ** out) {
    static TArray<float> s_forms;
    const GrMatrix *     transforms = ModelGetTransforms(modelId, submodel, MODEL_SUBMODEL_TRANSFORMS, count);
    s_forms.SetCount(16 * *count);
    for (u32 i = 0; i < *count; ++i)
        GrMatrixToAffine4x4(&transforms[i], s_forms.Element(16 * i));
    *out = s_forms.Data();
    return *out;
}

void GrDdiGetSubmodelTransform (u32 modelId, u32 submodel, const GrMatrix ** out) {
    u32 count;
    *out = ModelGetTransforms(modelId, submodel, MODEL_SUBMODEL_TRANSFORMS, &count);
}

void GrDdiGetModelTransforms (u32 modelId, u32 count, const u32 * indices, const float ** out) {
    static TArray<float> s_entries;
    u32                  transformCount;
    const GrMatrix *     transforms = ModelGetTransforms(modelId, 0, MODEL_PERTURB_TRANSFORMS, &transformCount);
    // Entries without an index keep what the array held: the back-ends rely
    // on the previous call's values there.
    s_entries.SetCount(4 * count);
    for (u32 i = 0; i < count; ++i) {
        if (indices[i] == 0xFFFFFFFF)
            continue;
        const u32 index = indices[i] & 0xFF;
        ASSERT(index < transformCount);
        const float(*t)[4] = transforms[index].m;
        float * entry      = s_entries.Element(4 * i);
        entry[0]           = t[0][0];
        entry[1]           = t[1][0];
        entry[2]           = t[0][1];
        entry[3]           = t[1][1];
    }
    *out = s_entries.Data();
}

void GrDdiGetModelTransformsEx (u32 modelId, u32 count, const u32 * indices, const u32 * is3d, const float ** out) {
    static TArray<float> s_entries;
    u32                  transformCount;
    const GrMatrix *     transforms = ModelGetTransforms(modelId, 0, MODEL_TEXTURE_TRANSFORMS, &transformCount);
    s_entries.SetCount(16 * count);
    for (u32 i = 0; i < count; ++i) {
        if (indices[i] == 0xFFFFFFFF)
            continue;
        const u32 index = indices[i] & 0xFF;
        ASSERT(index < transformCount);
        const GrMatrix & t     = transforms[index];
        float *          entry = s_entries.Element(16 * i);
        if (is3d[i]) {
            GrMatrixToAffine4x4(&t, entry);
            continue;
        }
        memset(entry, 0, 16 * sizeof(float));
        entry[0]  = t.m[0][0];
        entry[4]  = t.m[0][1];
        entry[8]  = t.m[0][3];
        entry[1]  = t.m[1][0];
        entry[5]  = t.m[1][1];
        entry[9]  = t.m[1][3];
        entry[10] = 1.0f;
        entry[15] = 1.0f;
    }
    *out = s_entries.Data();
}
