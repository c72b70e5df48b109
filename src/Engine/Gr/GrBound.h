// GrBound: a sphere and an axis-aligned box around one centre, built from boxes, points or spheres, and the culling and picking questions asked of it.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Every float; 28 bytes. The sphere answers cheap distance questions, the box
// refines them. A cleared bound is all zeros.
struct GrBound {
    Vec3  centre;
    float m_sphereRadius;
    Vec3  m_boxExtent;
};
static_assert(sizeof(GrBound) == 28, "seven floats");

// A sphere as the builders take it.
struct GrSphere {
    float x, y, z, r;
};

void GrBoundClear (GrBound * bound);
// Centre the middle of the box, extent its half size, radius the extent's length.
void GrBoundFromBox (GrBound * bound, const Vec3 & boxMin, const Vec3 & boxMax);
// The box of the points, and the largest distance from its middle to a point
// (tighter than the half diagonal); all zeros for no points.
void GrBoundFromPoints (GrBound * bound, u32 count, const void * points, u32 stride);
// The box of the spheres' boxes; non-finite spheres give a cleared bound.
// Asserts "count".
void GrBoundFromSpheres (GrBound * bound, u32 count, const GrSphere * spheres);

// Signed distance of the centre (positive on the plane's outer side).
float GrBoundPlaneDistance (const GrBound * bound, const Plane & plane);
// 1 when the bound's box and the box overlap with some volume, else 0.
u32 GrBoundIntersectsBox (const GrBound * bound, const Vec3 & boxMin, const Vec3 & boxMax);
// The swept sphere: 1 when the sphere meets the cone from apex along the unit
// axis whose radius grows by spread per unit of length (spread 0: a ray).
u32 GrBoundIntersectsCone (const GrBound * bound, const Vec3 & apex, const Vec3 & axis, float spread);
// Distance along the unit direction at which the ray enters the sphere: 0 from
// inside, +infinity when it misses; a sphere behind the origin is measured from it.
float GrBoundRayDistance (const GrBound * bound, const Vec3 & origin, const Vec3 & dir);

// The frustum test: planes holds five planes (numbered 1 to 5 in order);
// occluders are regions of five planes each. Returns 0 when culled; 1 when
// visible with *fade := where the bound lies in the fade range before plane 5
// (1/1024 at its far end, rising towards 1).
u32 GrBoundCullFrustum (const GrBound * bound, const Plane planes[5], float fadeRange, u32 occluderCount,
                        const Plane (*occluders)[5], float * fade);

// The vertical cylinder around the models (handles 'grmd') seen from the
// point (x, y): *radius the farthest horizontal reach of their world-space
// spheres, zRange their lowest and highest z. Spheres of radius 0 do not
// count; with none, *radius 0 and zRange [+infinity, -infinity].
struct HandleRec;
void GrModelArrayGetBounds (u32 count, HandleRec * const models[], float x, float y, float * radius,
                            float zRange[2]);
