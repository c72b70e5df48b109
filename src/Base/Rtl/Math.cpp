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

unsigned MathCeilPos (float val) {
    ASSERT(val > -1);
    return (unsigned)ceilf(val);
}

unsigned MathFloorPos (float val) {
    ASSERT(val >= 0);
    return (unsigned)floorf(val);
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
