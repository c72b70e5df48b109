// GrBound: a sphere and an axis-aligned box around one centre, built from boxes, points or spheres, and the culling and picking questions asked of it.
#include "Engine/Gr/GrBound.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

// How far a box extent may reach past the radius before the build is wrong:
// the fast square root under-reads a little.
static const float TOLERANCE = 1.0f;

static bool BoundInvariantHolds (const GrBound * b) {
    const float r = b->m_sphereRadius + TOLERANCE;
    return r >= b->m_boxExtent.x || r >= b->m_boxExtent.y || r >= b->m_boxExtent.z;
}

static float Dot3 (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void GrBoundClear (GrBound * bound) {
    *bound = GrBound {};
}

void GrBoundFromBox (GrBound * bound, const Vec3 & boxMin, const Vec3 & boxMax) {
    bound->centre      = { (boxMin.x + boxMax.x) * 0.5f, (boxMin.y + boxMax.y) * 0.5f, (boxMin.z + boxMax.z) * 0.5f };
    bound->m_boxExtent = { (boxMax.x - boxMin.x) * 0.5f, (boxMax.y - boxMin.y) * 0.5f, (boxMax.z - boxMin.z) * 0.5f };
    bound->m_sphereRadius = MathSqrt(Dot3(bound->m_boxExtent, bound->m_boxExtent));
    ASSERT(BoundInvariantHolds(bound));
}

void GrBoundFromPoints (GrBound * bound, u32 count, const void * points, u32 stride) {
    if (!count) {
        GrBoundClear(bound);
        return;
    }
    // Plain comparisons (single min and max instructions), not fminf and
    // fmaxf calls: merged groundcover builds its bounds over thousands of
    // points. A NaN coordinate is passed over as those calls pass it over;
    // only a column of nothing but NaN (the box left inside out) stays NaN.
    const u8 * bytes = (const u8 *)points;
    Vec3       lo    = { INFINITY, INFINITY, INFINITY };
    Vec3       hi    = { -INFINITY, -INFINITY, -INFINITY };
    for (u32 i = 0; i < count; ++i) {
        const Vec3 & p = *(const Vec3 *)(bytes + (size_t)i * stride);
        lo.x           = p.x < lo.x ? p.x : lo.x;
        lo.y           = p.y < lo.y ? p.y : lo.y;
        lo.z           = p.z < lo.z ? p.z : lo.z;
        hi.x           = p.x > hi.x ? p.x : hi.x;
        hi.y           = p.y > hi.y ? p.y : hi.y;
        hi.z           = p.z > hi.z ? p.z : hi.z;
    }
    if (lo.x > hi.x)
        lo.x = hi.x = NAN;
    if (lo.y > hi.y)
        lo.y = hi.y = NAN;
    if (lo.z > hi.z)
        lo.z = hi.z = NAN;
    const Vec3 c       = { (lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f };
    bound->centre      = c;
    bound->m_boxExtent = { hi.x - c.x, hi.y - c.y, hi.z - c.z };
    // The farthest point, not the box corner: points rarely fill a box's corners.
    float maxSq = 0.0f;
    for (u32 i = 0; i < count; ++i) {
        const Vec3 & p = *(const Vec3 *)(bytes + (size_t)i * stride);
        const Vec3   v = { p.x - c.x, p.y - c.y, p.z - c.z };
        const float  d = Dot3(v, v);
        maxSq          = d > maxSq ? d : maxSq;
    }
    bound->m_sphereRadius = maxSq > 0.0f ? MathSqrt(maxSq) : 0.0f;
    ASSERT(BoundInvariantHolds(bound));
}

void GrBoundFromSpheres (GrBound * bound, u32 count, const GrSphere * spheres) {
    ASSERT(count);
    // Spheres come from animated models; a NaN or infinite one must not
    // reach the table square root or poison culling (fminf would drop a NaN
    // silently, so look at every value).
    for (u32 i = 0; i < count; ++i) {
        const GrSphere & s = spheres[i];
        if (!isfinite(s.x) || !isfinite(s.y) || !isfinite(s.z) || !isfinite(s.r)) {
            GrBoundClear(bound);
            return;
        }
    }
    Vec3 lo = { spheres[0].x - spheres[0].r, spheres[0].y - spheres[0].r, spheres[0].z - spheres[0].r };
    Vec3 hi = { spheres[0].x + spheres[0].r, spheres[0].y + spheres[0].r, spheres[0].z + spheres[0].r };
    // Every value is finite here, so plain comparisons do what fminf and
    // fmaxf would, without their calls (models update this every frame).
    for (u32 i = 1; i < count; ++i) {
        const GrSphere & s = spheres[i];
        const Vec3       a = { s.x - s.r, s.y - s.r, s.z - s.r };
        const Vec3       b = { s.x + s.r, s.y + s.r, s.z + s.r };
        lo.x               = a.x < lo.x ? a.x : lo.x;
        lo.y               = a.y < lo.y ? a.y : lo.y;
        lo.z               = a.z < lo.z ? a.z : lo.z;
        hi.x               = b.x > hi.x ? b.x : hi.x;
        hi.y               = b.y > hi.y ? b.y : hi.y;
        hi.z               = b.z > hi.z ? b.z : hi.z;
    }
    bound->centre      = { (lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f };
    bound->m_boxExtent = { (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f };
    const float sq     = Dot3(bound->m_boxExtent, bound->m_boxExtent);
    if (!isfinite(sq) || !isfinite(bound->centre.x) || !isfinite(bound->centre.y) || !isfinite(bound->centre.z)) {
        GrBoundClear(bound);
        return;
    }
    bound->m_sphereRadius = sq > 0.0f ? MathSqrt(sq) : 0.0f;
    if (!BoundInvariantHolds(bound))
        GrBoundClear(bound);
}

float GrBoundPlaneDistance (const GrBound * bound, const Plane & plane) {
    return plane.nx * bound->centre.x + plane.ny * bound->centre.y + plane.nz * bound->centre.z + plane.d;
}

u32 GrBoundIntersectsBox (const GrBound * bound, const Vec3 & boxMin, const Vec3 & boxMax) {
    const float * c  = &bound->centre.x;
    const float * e  = &bound->m_boxExtent.x;
    const float * lo = &boxMin.x;
    const float * hi = &boxMax.x;
    for (int i = 0; i < 3; ++i) {
        if (!(fmaxf(lo[i], c[i] - e[i]) < fminf(hi[i], c[i] + e[i])))
            return 0;
    }
    return 1;
}

u32 GrBoundIntersectsCone (const GrBound * bound, const Vec3 & apex, const Vec3 & axis, float spread) {
    Vec3  v = { bound->centre.x - apex.x, bound->centre.y - apex.y, bound->centre.z - apex.z };
    float t = Dot3(v, axis);
    if (t > 0.0f)
        v = { v.x - t * axis.x, v.y - t * axis.y, v.z - t * axis.z };
    else
        t = 0.0f;
    const float sq  = Dot3(v, v);
    const float len = sq > 0.0f ? MathSqrt(sq) : 0.0f;
    return t * spread + bound->m_sphereRadius >= len ? 1 : 0;
}

float GrBoundRayDistance (const GrBound * bound, const Vec3 & origin, const Vec3 & dir) {
    Vec3  v = { bound->centre.x - origin.x, bound->centre.y - origin.y, bound->centre.z - origin.z };
    float t = Dot3(v, dir);
    if (t > 0.0f)
        v = { v.x - t * dir.x, v.y - t * dir.y, v.z - t * dir.z };
    else
        t = 0.0f;
    const float r2   = bound->m_sphereRadius * bound->m_sphereRadius;
    const float off2 = Dot3(v, v);
    if (r2 < off2)
        return INFINITY;
    const float inside = r2 - off2;
    return fmaxf(0.0f, t - (inside > 0.0f ? MathSqrt(inside) : 0.0f));
}

// The box corner deepest inside the plane; the box lies wholly outside when
// even that corner is outside.
static bool BoundBoxOutside (const GrBound * b, const Plane & p) {
    const Vec3 corner = {
        b->centre.x + (p.nx > 0.0f ? -b->m_boxExtent.x : b->m_boxExtent.x),
        b->centre.y + (p.ny > 0.0f ? -b->m_boxExtent.y : b->m_boxExtent.y),
        b->centre.z + (p.nz > 0.0f ? -b->m_boxExtent.z : b->m_boxExtent.z),
    };
    return p.nx * corner.x + p.ny * corner.y + p.nz * corner.z + p.d > 0.0f;
}

u32 GrBoundCullFrustum (const GrBound * bound, const Plane planes[5], float fadeRange, u32 occluderCount,
                        const Plane (*occluders)[5], float * fade) {
    const float R          = bound->m_sphereRadius;
    const float minBoxDist = fminf(bound->m_boxExtent.x, fminf(bound->m_boxExtent.y, bound->m_boxExtent.z));
    ASSERT_TEXT(minBoxDist <= R, "minBoxDist <= m_sphereRadius");
    *fade = 0.0f;

    // Planes whose distance leaves the sphere test undecided but puts the
    // centre beyond the box's thinnest half: only the box corner can tell.
    bool        boxTest[5] = {};
    const float d5         = GrBoundPlaneDistance(bound, planes[4]);
    if (d5 > R || d5 < -R - fadeRange)
        return 0;
    boxTest[4]    = d5 > minBoxDist;
    const float w = d5 + fadeRange - R;

    // The side planes come in opposite pairs (1 with 3, 2 with 4): a sphere
    // wholly inside one cannot touch it, only its partner.
    for (int pair = 0; pair < 2; ++pair) {
        const int   a = pair, b = pair + 2;
        const float da = GrBoundPlaneDistance(bound, planes[a]);
        if (da > R)
            return 0;
        if (da < -R) {
            const float db = GrBoundPlaneDistance(bound, planes[b]);
            if (db > R)
                return 0;
            boxTest[b] = db > minBoxDist;
        }
        else {
            boxTest[a] = da > minBoxDist;
        }
    }
    for (int i = 0; i < 5; ++i) {
        if (boxTest[i] && BoundBoxOutside(bound, planes[i]))
            return 0;
    }
    for (u32 o = 0; o < occluderCount; ++o) {
        bool hidden = true;
        for (int i = 0; i < 5 && hidden; ++i)
            hidden = GrBoundPlaneDistance(bound, occluders[o][i]) <= -R;
        if (hidden)
            return 0;
    }
    float f = w * 0.9990234375f / fadeRange + 0.0009765625f;
    if (isnan(f))
        f = 0.0009765625f;
    *fade = f;
    return 1;
}
