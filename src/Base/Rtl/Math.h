// Math: rounding with range checks, bit scans, fast approximations and small 2-D/3-D geometry.
#pragma once

#include "Base/Rtl/Types.h"

struct Vec2 {
    float x, y;
};

struct Vec3 {
    float x, y, z;
};

// Image and texture sizes and positions in pixels.
struct Coord2u {
    u32 x, y;
};

// A rectangle of pixels: x0 <= x < x1, y0 <= y < y1.
struct Rect2u {
    u32 x0, y0, x1, y1;
};

// A circle in the plane.
struct Circle {
    float x, y, radius;
};

// Points p on the plane satisfy n . p + d = 0.
struct Plane {
    float nx, ny, nz, d;
};

//============================================================================
// Rounding (single precision; halves round away from zero)
//============================================================================
int   MathRound (float val);
float MathRoundF (float val);
float MathCeil (float val);
int   MathCeilInt (float val);
float MathFloor (float val);
int   MathFloorInt (float val);

// The larger and the smaller of two floats; when either is a NaN the
// second argument is returned.
inline float MathMaxFloat (float a, float b) {
    return a > b ? a : b;
}
inline float MathMinFloat (float a, float b) {
    return a < b ? a : b;
}

// The unsigned forms are for values the caller knows to be non-negative (sizes,
// counts, grid cells); a value outside their range is a caller bug and fatal.
unsigned MathRoundPos (float val);     // val >= -0.5f
unsigned MathCeilPos (float val);      // val > -1
unsigned MathFloorPos (float val);     // val >= 0

//============================================================================
// Bit scans
//============================================================================
unsigned MathHighBitPos (u32 v);       // highest set bit; 0 for 0
unsigned MathLowBitPos (u32 v);        // lowest set bit; 31 for 0

// The value of the lowest set bit alone (0x28 gives 8); 0 for 0.
inline u32 MathLowBitValue (u32 v) {
    return v & (0u - v);
}

// True for 1, 2, 4, ... 0x80000000; false for 0.
inline bool MathIsPow2 (u32 v) {
    return v && !(v & (v - 1));
}

//============================================================================
// Fast approximations for per-frame geometry
//
// Each is one table look-up on the top mantissa bits plus exponent arithmetic:
// relative error about 1/512 for the reciprocal and 1/256 for the others.
// Zero, infinities, denormals and negative arguments to the roots get no
// special handling; callers keep them out.
//============================================================================
void  MathRecipFast (float * x);       // *x := about 1 / *x
void  MathRecipSqrtFast (float * x);   // *x := about 1 / sqrt(*x)
float MathSqrt (float x);              // about sqrt(x)

// Value forms of the same approximations.
inline float MathRecipFast (float x) {
    MathRecipFast(&x);
    return x;
}

inline float MathRecipSqrtFast (float x) {
    MathRecipSqrtFast(&x);
    return x;
}

inline void MathSqrt (float * x) {
    *x = MathSqrt(*x);
}

//============================================================================
// Geometry (single precision)
//============================================================================
// The point of segment a..b closest to point.
void MathClosestPointOnSegment (Vec2 * out, const Vec2 & point, const Vec2 & a, const Vec2 & b);
void MathClosestPointOnSegment (Vec3 * out, const Vec3 & point, const Vec3 & a, const Vec3 & b);

// Squared distance from point to segment a..b; t (optional) receives the clamped
// projection parameter along a..b.
float MathSegmentDistSq (const Vec2 & point, const Vec2 & a, const Vec2 & b);
float MathPointSegmentDistSq (const Vec2 & point, const Vec2 & a, const Vec2 & b, float * t);

// Lines p + s d and q + t e: false when parallel, else true with both parameters.
bool MathIntersectLines2d (const Vec2 & p, const Vec2 & d, const Vec2 & q, const Vec2 & e, float * s, float * t);

// Segments p..p+d and q..q+e: true when they meet (ends included); parallel segments never meet.
bool MathSegmentsIntersect2 (const Vec2 & p, const Vec2 & d, const Vec2 & q, const Vec2 & e);

// Ray p + t d against a circle: false for a zero direction or a miss, else true with t0 <= t1.
bool MathRayCircleIntersect (const Circle & circle, const Vec2 & p, const Vec2 & d, float * t0, float * t1);

// Segment p..p+d against a circle: true when it enters, leaves or lies inside the circle.
bool MathSegmentHitsCircle (const Circle & circle, const Vec2 & p, const Vec2 & d, float * t0, float * t1);

// The plane through three points, normal (p2 - p1) x (p0 - p1) scaled to unit length.
void PlaneFromPoints (Plane * out, const Vec3 & p0, const Vec3 & p1, const Vec3 & p2);

// Unit vectors. A vector whose components are all +0.0 stays zero; one of length
// zero made of negative zeros divides by zero (callers avoid it).
void Vec2NormalizeTo (Vec2 * out, const Vec2 & in);
void Vec2NormalizeInPlace (Vec2 * v);
// Component-wise product and quotient, each component to the nearest integer
// (halves away from zero). They return their result, unlike the out-parameter
// forms above.
Vec2 Vec2MulComponents (const Vec2 & a, const Vec2 & b);
Vec2 Vec2DivComponents (const Vec2 & a, const Vec2 & b);
Vec2 Vec2Round (const Vec2 & a);
void MathNormalize3 (Vec3 * out, const Vec3 & in);
void MathNormalize3InPlace (Vec3 * v);

// Component-wise sums and differences; out may be one of the inputs.
void Vec2Add (Vec2 * out, const Vec2 & a, const Vec2 & b);
void Vec2Subtract (Vec2 * out, const Vec2 & a, const Vec2 & b);
// v over its exact length; a zero vector stays zero. out may be v.
void Vec3Normalize (Vec3 * out, const Vec3 & v);
// a x b, a - b; out may be one of the inputs.
void Vec3Cross (Vec3 * out, const Vec3 & a, const Vec3 & b);
void Vec3Subtract (Vec3 * out, const Vec3 & a, const Vec3 & b);
// out = a + t (b - a) per component: t = 0 gives a exactly, t = 1 gives b
// only up to rounding.
void Vec3Lerp (Vec3 * out, const Vec3 & a, const Vec3 & b, float t);
// v turned about a unit axis by angle radians, clockwise when the axis points
// at the viewer (about (0, 0, 1), x turns toward -y); out may be v.
void Vec3Rotate (Vec3 * out, const Vec3 & v, const Vec3 & axis, float angle);

//============================================================================
// Critically damped springs: each step moves value toward target without
// overshoot, taking about smoothTime to settle; velocity carries between
// steps, so a moving target is followed smoothly.
//============================================================================
struct SpringDamper1 {
    float smoothTime;
    float value;
    float target;
    float velocity;
};

struct SpringDamper2 {
    float smoothTime;
    Vec2  value;
    Vec2  target;
    Vec2  velocity;
};

struct SpringDamper3 {
    float smoothTime;
    Vec3  value;
    Vec3  target;
    Vec3  velocity;
};

void SpringDamperUpdate1 (SpringDamper1 * spring, float dt);
void SpringDamperUpdate2 (SpringDamper2 * spring, float dt);
void SpringDamperUpdate3 (SpringDamper3 * spring, float dt);

//============================================================================
// The process-wide generator of the visual effects: 0..32767 per call.
// Not for game rules (Random.h keeps those repeatable per context); the
// effects only need numbers that look random, cheaply, on one thread.
//============================================================================
#define MATH_RAND_MAX 32767

u32  MathRand ();
// Restarts the generator: equal seeds give equal sequences.
void MathRandSeed (u64 state, u64 sequence);

// Test seam: while a source is set, MathRand returns source() & MATH_RAND_MAX
// instead of drawing, so that tests can script the numbers an effect sees.
// Null restores the generator (its state untouched meanwhile). Returns the
// source that was set.
typedef u32 (*MathRandSource)();
MathRandSource MathRandSetSource (MathRandSource source);
