// GrTrans: the five current transforms with their push stacks, projections, point mapping, the camera's frustum object and the transform upcalls.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrMatrix.h"

typedef u32 GrTransform;
enum {
    GR_TRANSFORM_PROJECTION = 0, // its inverse is kept alongside, so unprojection never inverts
    GR_TRANSFORM_VIEW       = 1, // world to view space; no scaling, no frustum, no rectangle map
    GR_TRANSFORM_WORLD      = 2,
    GR_TRANSFORM_TEXTURE0   = 3, // any scale, any sign
    GR_TRANSFORM_TEXTURE1   = 4, // any non-uniform scale
    GR_TRANSFORMS           = 5,
};

// What a field-of-view angle spans.
typedef u32 EGrPerspectiveType;
enum {
    GR_PERSPECTIVE_DIAGONAL   = 0, // of a frame no wider than GR_PERSPECTIVE_MAX_ASPECT
    GR_PERSPECTIVE_HORIZONTAL = 1,
    GR_PERSPECTIVE_VERTICAL   = 2,
};
#define GR_PERSPECTIVE_MAX_ASPECT 1.777778f
// A perspective's near plane lies at far times this.
#define GR_DEPTH_NEAR_RATIO       (1.0f / 1024.0f)

// {x0, y0, x1, y1}
struct GrRect {
    float x0, y0, x1, y1;
};

//============================================================================
// Building transforms. Each composition takes a matrix slot; 95 at one push
// level are the most a transform holds, so composers reset or pop regularly.
// Any change of the projection or view (pushes and pops too) drops the
// current frustum.
//============================================================================
void GrTransformSetIdentity (GrTransform transform);
// Callers use it for the world transform; set on the projection, its inverse
// follows (by GrMatrixInvert), and on the projection or view the frustum drops.
void GrTransformSetMatrix (GrTransform transform, const GrMatrix * matrix);
// Valid until the transform next changes.
const GrMatrix * GrTransformGetMatrix (GrTransform transform);
void             GrTransformPush (GrTransform transform);
void             GrTransformPop (GrTransform transform, u32 popCount);
// A push, then popCount levels back: 1 returns to the pushed matrix keeping the level.
void GrTransformPopEx (GrTransform transform, u32 popCount);
// Pops one level, leaving the transform from the saved frame into the one that was current.
void GrTransformRestore (GrTransform transform);
// current x rows.
void GrTransformMultiplyRows (GrTransform transform, const float row0[4], const float row1[4], const float row2[4]);
// current := current x rows with the flags current | flags, kept in the level's
// own slot as GrTransformSetMatrix keeps a matrix (the same result as that
// call on the product, without the copy); not for the projection.
void GrTransformSetProductByRows (GrTransform transform, const float rows[3][4], u32 flags);
void GrTransformTranslate (GrTransform transform, const Vec3 & v);
void GrTransformScale (GrTransform transform, float scale);
void GrTransformScaleNonUniform (GrTransform transform, const Vec3 & scale);
// Scale, then translate by center.
void GrTransformScaleAbout (GrTransform transform, const Vec3 & scale, const Vec3 & center);
void GrTransformRotate (GrTransform transform, float angle, const Vec3 & axis);
void GrTransformLookAt (GrTransform transform, const Vec3 & eye, const Vec3 & target, const Vec3 & up);
// current x inverse(view): cancels the camera's rotation (billboards, reflections).
void GrTransformCancelView (GrTransform transform);
// GR_MATRIX_STRIP_* parts.
void GrTransformStrip (GrTransform transform, u32 parts);
void GrTransformMapRect (GrTransform transform, const GrRect & src, const GrRect & dst, const float offset[2],
                         const float scale[2], u32 projective);
void GrTransformOrtho (GrTransform transform, const GrRect & rect, float depth);
// A perspective whose cross-section at distance far is the rectangle.
void GrTransformFrustum (GrTransform transform, const GrRect & rect, float farDist);
void GrTransformPerspective (GrTransform transform, float fov, float farDist, float aspect, EGrPerspectiveType type);
// The aspect of the default device's surface (1 when it reports no size).
void  GrTransformPerspectiveView (GrTransform transform, float fov, float farDist, EGrPerspectiveType type);
float GrTransformConvertFov (float fov, float aspect, EGrPerspectiveType from, EGrPerspectiveType to);
float GrPerspectiveFovFromRatio (float fov, float a, float b);

//============================================================================
// Using transforms (none changes one)
//============================================================================
void GrTransformPoints (GrTransform transform, u32 inverse, u32 count, Vec3 * points);
// Directions: the 3 x 3 part only.
void GrTransformMultiply (GrTransform transform, u32 inverse, u32 count, Vec3 * vectors);
// Homogeneous points (x, y, z, w) times the projection's perspective 4 x 4 form.
void GrTransformPoints4 (u32 count, float (*points)[4]);
// Normalised screen position to the world point on the far (farPlane != 0) or near plane.
void GrTransformScreenToWorld (Vec3 * out, float x, float y, u32 farPlane);
void GrTransformScreenToDirection (Vec3 * out, float x, float y);
void GrTransformWorldToScreen (float out[2], const Vec3 & point);
// The plane with normal (p2 - p1) x (p0 - p1) scaled by the fast reciprocal
// root of its squared length, through p0: a point p lies n . p + d from it.
void PlaneFromPointsFast (Plane * out, const Vec3 & p0, const Vec3 & p1, const Vec3 & p2);
// (m[2][2] / m[0][0], m[2][2] / m[1][1]) of the projection.
void GrTransformGetProjScale (float out[2]);
void GrTransformGetViewProjection4x4 (float view[16], float projection[16]);

// 4 x 4 row-vector forms (element (i, j) at 4i + j) for the back-ends.
void GrMatrixToAffine4x4 (const GrMatrix * m, float out[16]);
// Only for a projection whose row 2 is (0, 0, c, 0) with c non-zero.
void GrMatrixToPerspective4x4 (const GrMatrix * p, float out[16]);
// Inverse of a rigid or uniformly scaled matrix: R^T (p - t) / s^2.
Vec3 GrMatrixInvTransformPoint (const GrMatrix * m, const Vec3 & p);
Vec3 GrMatrixInvTransformVector (const GrMatrix * m, const Vec3 & v);

//============================================================================
// The frustum: the camera of the moment, shared by the models queued with it
//============================================================================
class CGrFrustum;
// Built when none is current; the caller adds a reference to keep it.
CGrFrustum * GrFrustumGetCurrent ();
void         GrFrustumAddRef (CGrFrustum * frustum);
void         GrFrustumRelease (CGrFrustum * frustum);
// planes: 5 x {nx, ny, nz, d}: the four sides and the far plane; points: the eye and the four far corners.
void GrFrustumGetPlanes (CGrFrustum * frustum, const Plane ** planes, const Vec3 ** points);
void GrFrustumGetInfo (CGrFrustum * frustum, u32 * id, const Plane ** planes, float * depth, u32 * cullCount,
                       const Plane ** cullPlanes);
const GrMatrix * GrFrustumGetView (CGrFrustum * frustum);
// A value that differs after every change of the frustum's planes or cull quads.
u32              GrFrustumGetStamp (const CGrFrustum * frustum);
// Quads of four world points (portal or occluder outlines): five planes each, facing the eye.
void GrViewSetCullPoints (u32 quadCount, const Vec3 * points);
// Drops the current frustum and deletes the parked ones; the device calls
// it once the last device is gone.
void GrTransformFreeSpares ();

//============================================================================
// Back-end upcalls. Array results last until the same upcall is called again.
//============================================================================
void          GrDdiGetTransform (u32 frustumId, float view[16], float projection[16], Vec3 * eye);
// The camera matrix of a frustum object (kind 3), for dynamic geometry that faces the camera.
const GrMatrix * GrDdiGetTransformView (u32 frustumId);
void          GrDdiGetSubmodelMatrices (u32 frustumId, u32 modelId, u32 submodel, const float ** out);
const float * GrDdiGetSubmodelTransforms (u32 modelId, u32 submodel, u32 * count, const float ** out);
const float * GrDdiGetSubmodelTransforms4x4 (u32 modelId, u32 submodel, u32 * count, const float ** out);
void          GrDdiGetSubmodelTransform (u32 modelId, u32 submodel, const GrMatrix ** out);
void          GrDdiGetModelTransforms (u32 modelId, u32 count, const u32 * indices, const float ** out);
void GrDdiGetModelTransformsEx (u32 modelId, u32 count, const u32 * indices, const u32 * is3d, const float ** out);
