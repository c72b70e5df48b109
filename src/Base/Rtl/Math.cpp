// Math: rounding with range checks and bit scans.
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Assert.h"

#include <math.h>

//============================================================================
// Rounding
//============================================================================
// Halves away from zero, done by hand: the C runtime's roundf adds 0.5f first,
// which rounds 0.49999997f up to 1. Below 2^23 the truncation is exact in an
// int and so is the fraction left over; from 2^23 up every float is whole.
static float RoundHalfAway (float val) {
    if (!(fabsf(val) < 8388608.0f))
        return val;
    float whole = (float)(int)val;
    float frac = val - whole;
    if (frac >= 0.5f)
        whole += 1.0f;
    else if (frac <= -0.5f)
        whole -= 1.0f;
    // Keeps -0.4f rounding to -0.0f like the other rounding functions.
    return copysignf(whole, val);
}

int MathRound (float val) {
    return (int)RoundHalfAway(val);
}

float MathRoundF (float val) {
    return RoundHalfAway(val);
}

float MathCeil (float val) {
    return ceilf(val);
}

int MathCeilInt (float val) {
    return (int)ceilf(val);
}

float MathFloor (float val) {
    return floorf(val);
}

int MathFloorInt (float val) {
    return (int)floorf(val);
}

unsigned MathRoundPos (float val) {
    ASSERT(val >= -0.5f);
    // -0.5f itself rounds away from zero to -1, which has no unsigned form: it counts as 0.
    float r = RoundHalfAway(val);
    return r > 0 ? (unsigned)r : 0;
}

// The two below truncate and correct rather than call ceilf and floorf:
// the groundcover's placement asks them four times a candidate. A 64-bit
// truncation holds every unsigned result exactly.
unsigned MathCeilPos (float val) {
    ASSERT(val > -1);
    const long long whole = (long long)val;
    return (unsigned)(whole + ((float)whole < val ? 1 : 0));
}

unsigned MathFloorPos (float val) {
    ASSERT(val >= 0);
    return (unsigned)(long long)val;
}

//============================================================================
// Bit scans
//============================================================================
unsigned MathHighBitPos (u32 v) {
    return v ? 31u - (unsigned)__builtin_clz(v) : 0;
}

unsigned MathLowBitPos (u32 v) {
    return v ? (unsigned)__builtin_ctz(v) : 31;
}

//============================================================================
// Critically damped springs
//============================================================================
// The exact decay e^-x is replaced by the reciprocal of its cubic Taylor
// polynomial: stable for any step, and within a fraction of a percent of
// the exact spring at frame-sized steps.
static float SpringDecay (float smoothTime, float dt, float * w) {
    *w            = 2.0f / smoothTime;
    const float x = *w * dt;
    return 1.0f / (1.0f + x + x * x * 0.5f + x * x * x * (1.0f / 6.0f));
}

static void SpringComponent (float * value, float target, float * velocity, float w, float k, float dt) {
    const float c = *value - target;
    const float t = (*velocity + w * c) * dt;
    *value        = target + (c + t) * k;
    *velocity     = (*velocity - w * t) * k;
}

void SpringDamperUpdate1 (SpringDamper1 * spring, float dt) {
    float       w;
    const float k = SpringDecay(spring->smoothTime, dt, &w);
    SpringComponent(&spring->value, spring->target, &spring->velocity, w, k, dt);
}

void SpringDamperUpdate2 (SpringDamper2 * spring, float dt) {
    float       w;
    const float k = SpringDecay(spring->smoothTime, dt, &w);
    SpringComponent(&spring->value.x, spring->target.x, &spring->velocity.x, w, k, dt);
    SpringComponent(&spring->value.y, spring->target.y, &spring->velocity.y, w, k, dt);
}

void SpringDamperUpdate3 (SpringDamper3 * spring, float dt) {
    float       w;
    const float k = SpringDecay(spring->smoothTime, dt, &w);
    SpringComponent(&spring->value.x, spring->target.x, &spring->velocity.x, w, k, dt);
    SpringComponent(&spring->value.y, spring->target.y, &spring->velocity.y, w, k, dt);
    SpringComponent(&spring->value.z, spring->target.z, &spring->velocity.z, w, k, dt);
}

//============================================================================
// The effects' generator
//============================================================================
// PCG32 (O'Neill's permuted congruential generator, XSH RR output): 64-bit
// state, two multiplies' worth of work, and none of the low-bit patterns
// that a bare congruential generator's 15-bit outputs show. The top 15 bits
// of each 32-bit output are the result. Starts as the generator's published
// default stream.
static u64            s_randState = 0x853C49E6748FEA9Bull;
static u64            s_randInc   = 0xDA3E39CB94B95BDBull;
static MathRandSource s_randSource;

static u32 RandNext32 () {
    const u64 old = s_randState;
    s_randState   = old * 6364136223846793005ull + s_randInc;
    const u32 xs  = (u32)(((old >> 18) ^ old) >> 27);
    const u32 rot = (u32)(old >> 59);
    return (xs >> rot) | (xs << ((0u - rot) & 31));
}

u32 MathRand () {
    if (s_randSource)
        return s_randSource() & MATH_RAND_MAX;
    return RandNext32() >> 17;
}

void MathRandSeed (u64 state, u64 sequence) {
    s_randState = 0;
    s_randInc   = (sequence << 1) | 1;
    RandNext32();
    s_randState += state;
    RandNext32();
}

MathRandSource MathRandSetSource (MathRandSource source) {
    const MathRandSource previous = s_randSource;
    s_randSource                  = source;
    return previous;
}
