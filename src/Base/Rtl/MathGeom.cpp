// MathGeom: closest points, segment and line intersections, circles, planes and unit vectors.
#include "Base/Rtl/Math.h"

#include <bit>
#include <math.h>

static inline float Cross2 (const Vec2 & a, const Vec2 & b) {
    return a.x * b.y - a.y * b.x;
}

static inline float Dot2 (const Vec2 & a, const Vec2 & b) {
    return a.x * b.x + a.y * b.y;
}

static inline float Dot3 (const Vec3 & a, const Vec3 & b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

//============================================================================
// Closest points and distances
//============================================================================
// The end tests compare the unscaled projection against |b - a|^2 so that the
// division happens only for interior points, and a zero-length segment yields a.
void MathClosestPointOnSegment (Vec2 * out, const Vec2 & point, const Vec2 & a, const Vec2 & b) {
    Vec2 ab = { b.x - a.x, b.y - a.y };
    Vec2 ap = { point.x - a.x, point.y - a.y };
    float proj = Dot2(ab, ap);
    if (proj <= 0) {
        *out = a;
        return;
    }
    float lenSq = Dot2(ab, ab);
    if (proj >= lenSq) {
        *out = b;
        return;
    }
    float t = proj / lenSq;
    *out = { a.x + t * ab.x, a.y + t * ab.y };
}

void MathClosestPointOnSegment (Vec3 * out, const Vec3 & point, const Vec3 & a, const Vec3 & b) {
    Vec3 ab = { b.x - a.x, b.y - a.y, b.z - a.z };
    Vec3 ap = { point.x - a.x, point.y - a.y, point.z - a.z };
    float proj = Dot3(ab, ap);
    if (proj <= 0) {
        *out = a;
        return;
    }
    float lenSq = Dot3(ab, ab);
    if (proj >= lenSq) {
        *out = b;
        return;
    }
    float t = proj / lenSq;
    *out = { a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z };
}

float MathPointSegmentDistSq (const Vec2 & point, const Vec2 & a, const Vec2 & b, float * t) {
    Vec2 ab = { b.x - a.x, b.y - a.y };
    Vec2 ap = { point.x - a.x, point.y - a.y };
    float lenSq = Dot2(ab, ab);
    // A zero-length segment is its start point rather than 0/0.
    float u = lenSq > 0 ? Dot2(ap, ab) / lenSq : 0.0f;
    if (u < 0)
        u = 0;
    else if (u > 1)
        u = 1;
    if (t)
        *t = u;
    float dx = ap.x - u * ab.x;
    float dy = ap.y - u * ab.y;
    return dx * dx + dy * dy;
}

float MathSegmentDistSq (const Vec2 & point, const Vec2 & a, const Vec2 & b) {
    return MathPointSegmentDistSq(point, a, b, nullptr);
}

//============================================================================
// Lines and segments
//============================================================================
// With w = q - p, p + s d = q + t e crossed with e and with d gives
// s (d x e) = w x e and t (d x e) = w x d.
bool MathIntersectLines2d (const Vec2 & p, const Vec2 & d, const Vec2 & q, const Vec2 & e, float * s, float * t) {
    float denom = Cross2(d, e);
    if (denom == 0)
        return false;
    Vec2 w = { q.x - p.x, q.y - p.y };
    *s = Cross2(w, e) / denom;
    *t = Cross2(w, d) / denom;
    return true;
}

// The same equations with both parameters checked against 0..1 as numerators
// against the denominator, so no division is needed and the ends count as hits.
bool MathSegmentsIntersect2 (const Vec2 & p, const Vec2 & d, const Vec2 & q, const Vec2 & e) {
    float denom = Cross2(d, e);
    if (denom == 0)
        return false;
    Vec2 w = { q.x - p.x, q.y - p.y };
    float sNum = Cross2(w, e);
    float tNum = Cross2(w, d);
    if (denom > 0)
        return sNum >= 0 && sNum <= denom && tNum >= 0 && tNum <= denom;
    return sNum <= 0 && sNum >= denom && tNum <= 0 && tNum >= denom;
}

//============================================================================
// Circles
//============================================================================
// |f + t d|^2 = r^2 with f = p - c: (d.d) t^2 + 2 (f.d) t + (f.f - r^2) = 0,
// solved in its half-coefficient form.
bool MathRayCircleIntersect (const Circle & circle, const Vec2 & p, const Vec2 & d, float * t0, float * t1) {
    float a = Dot2(d, d);
    if (a == 0)
        return false;
    Vec2 f = { p.x - circle.x, p.y - circle.y };
    float b = Dot2(f, d);
    float c = Dot2(f, f) - circle.radius * circle.radius;
    float disc = b * b - a * c;
    if (disc < 0)
        return false;
    float root = sqrtf(disc);
    *t0 = (-b - root) / a;
    *t1 = (-b + root) / a;
    return true;
}

bool MathSegmentHitsCircle (const Circle & circle, const Vec2 & p, const Vec2 & d, float * t0, float * t1) {
    if (!MathRayCircleIntersect(circle, p, d, t0, t1))
        return false;
    if (*t0 >= 0 && *t0 <= 1)
        return true;
    if (*t1 >= 0 && *t1 <= 1)
        return true;
    // Entry before the start and exit after the end: the whole segment is inside.
    return *t0 < 0 && *t1 > 1;
}

//============================================================================
// Planes
//============================================================================
void PlaneFromPoints (Plane * out, const Vec3 & p0, const Vec3 & p1, const Vec3 & p2) {
    Vec3 u = { p2.x - p1.x, p2.y - p1.y, p2.z - p1.z };
    Vec3 v = { p0.x - p1.x, p0.y - p1.y, p0.z - p1.z };
    Vec3 n = {
        u.y * v.z - u.z * v.y,
        u.z * v.x - u.x * v.z,
        u.x * v.y - u.y * v.x,
    };
    MathNormalize3InPlace(&n);
    out->nx = n.x;
    out->ny = n.y;
    out->nz = n.z;
    out->d  = -Dot3(n, p0);
}

//============================================================================
// Unit vectors
//============================================================================
// The zero test is on the bits: only +0.0 components count as the zero vector,
// and a vector of negative zeros goes on to divide by its zero length.
static inline bool IsZeroBits2 (const Vec2 & v) {
    return (std::bit_cast<u32>(v.x) | std::bit_cast<u32>(v.y)) == 0;
}

static inline bool IsZeroBits3 (const Vec3 & v) {
    return (std::bit_cast<u32>(v.x) | std::bit_cast<u32>(v.y) | std::bit_cast<u32>(v.z)) == 0;
}

void Vec2NormalizeTo (Vec2 * out, const Vec2 & in) {
    if (IsZeroBits2(in)) {
        *out = { 0.0f, 0.0f };
        return;
    }
    float len = sqrtf(Dot2(in, in));
    *out = { in.x / len, in.y / len };
}

void Vec2NormalizeInPlace (Vec2 * v) {
    if (IsZeroBits2(*v))
        return;
    float len = sqrtf(Dot2(*v, *v));
    v->x /= len;
    v->y /= len;
}

Vec2 Vec2MulComponents (const Vec2 & a, const Vec2 & b) {
    return { a.x * b.x, a.y * b.y };
}

Vec2 Vec2DivComponents (const Vec2 & a, const Vec2 & b) {
    return { a.x / b.x, a.y / b.y };
}

Vec2 Vec2Round (const Vec2 & a) {
    return { MathRoundF(a.x), MathRoundF(a.y) };
}

void MathNormalize3 (Vec3 * out, const Vec3 & in) {
    if (IsZeroBits3(in)) {
        *out = { 0.0f, 0.0f, 0.0f };
        return;
    }
    float len = sqrtf(Dot3(in, in));
    *out = { in.x / len, in.y / len, in.z / len };
}

void MathNormalize3InPlace (Vec3 * v) {
    if (IsZeroBits3(*v))
        return;
    float len = sqrtf(Dot3(*v, *v));
    v->x /= len;
    v->y /= len;
    v->z /= len;
}

void Vec2Add (Vec2 * out, const Vec2 & a, const Vec2 & b) {
    *out = { a.x + b.x, a.y + b.y };
}

void Vec2Subtract (Vec2 * out, const Vec2 & a, const Vec2 & b) {
    *out = { a.x - b.x, a.y - b.y };
}

// The exact length, unlike PlaneFromPointsFast's table root: terrain normals
// and light directions feed rounding that must not drift. The length is taken
// in double precision, where the squares of tiny or huge components neither
// underflow nor overflow. A vector of length 0 (either sign of zero) stays
// zero rather than turning into NaNs.
void Vec3Normalize (Vec3 * out, const Vec3 & v) {
    const double x = v.x, y = v.y, z = v.z;
    const double len = sqrt(x * x + y * y + z * z);
    if (len == 0.0) {
        *out = { 0.0f, 0.0f, 0.0f };
        return;
    }
    *out = { (float)(x / len), (float)(y / len), (float)(z / len) };
}

void Vec3Cross (Vec3 * out, const Vec3 & a, const Vec3 & b) {
    *out = { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

void Vec3Subtract (Vec3 * out, const Vec3 & a, const Vec3 & b) {
    *out = { a.x - b.x, a.y - b.y, a.z - b.z };
}

void Vec3Lerp (Vec3 * out, const Vec3 & a, const Vec3 & b, float t) {
    *out = { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z) };
}

// The axis-angle matrix applied transposed: every caller (light directions,
// cameras) relies on this sense of turning and on this order of operations.
void Vec3Rotate (Vec3 * out, const Vec3 & v, const Vec3 & axis, float angle) {
    const float c = cosf(angle);
    const float s = sinf(angle);
    const float o = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Vec3 r;
    r.x = v.x * (c + x * x * o) + v.y * (x * y * o + z * s) + v.z * (x * z * o - y * s);
    r.y = v.x * (x * y * o - z * s) + v.y * (c + y * y * o) + v.z * (y * z * o + x * s);
    r.z = v.x * (x * z * o + y * s) + v.y * (y * z * o - x * s) + v.z * (c + z * z * o);
    *out = r;
}
