// MathFast: table-driven reciprocal, reciprocal square root and square root.
#include "Base/Rtl/Math.h"

#include <bit>

// Each table holds 256 mantissa words (the low 23 bits of a float in [1, 2)),
// each the function's value at the middle of its input interval, so the worst
// error sits at the interval ends and is split evenly between them.

static constexpr u32 MANTISSA_MASK = 0x007FFFFF;
static constexpr u32 EXPONENT_MASK = 0x7F800000;
static constexpr u32 SIGN_MASK     = 0x80000000;

// Newton's method in double precision: std::sqrt is not usable in constant expressions.
static constexpr double ConstSqrt (double v) {
    double r = v > 1 ? v : 1;
    for (int i = 0; i < 64; ++i) {
        double next = 0.5 * (r + v / r);
        if (next == r)
            break;
        r = next;
    }
    return r;
}

// The mantissa bits of a value in [1, 2), rounded to the nearest float.
static constexpr u32 MantissaOf (double v) {
    return std::bit_cast<u32>((float)v) & MANTISSA_MASK;
}

// Reciprocal: index i covers mantissas 1 + [i, i + 1) / 256; 1 / middle lies in
// (1/2, 1], stored doubled so that it is a mantissa.
struct RecipTable {
    u32 mantissa[256];
    constexpr RecipTable () : mantissa() {
        for (int i = 0; i < 256; ++i)
            mantissa[i] = MantissaOf(2.0 / (1.0 + (i + 0.5) / 256.0));
    }
};

// Roots: the index is bits 16..23 of the float, the lowest exponent bit and the
// top seven mantissa bits. An odd biased exponent is an even power of two, so
// indices 128..255 cover [1, 2) in steps of 1/128 and indices 0..127 cover [2, 4)
// in steps of 1/64; together the 256 intervals cover [1, 4).
static constexpr double RootIntervalMiddle (int index) {
    double mantissa = 1.0 + ((index & 127) + 0.5) / 128.0;
    return (index & 128) ? mantissa : 2.0 * mantissa;
}

// 1 / sqrt of the middle lies in (1/2, 1], stored doubled.
struct RecipSqrtTable {
    u32 mantissa[256];
    constexpr RecipSqrtTable () : mantissa() {
        for (int i = 0; i < 256; ++i)
            mantissa[i] = MantissaOf(2.0 / ConstSqrt(RootIntervalMiddle(i)));
    }
};

struct SqrtTable {
    u32 mantissa[256];
    constexpr SqrtTable () : mantissa() {
        for (int i = 0; i < 256; ++i)
            mantissa[i] = MantissaOf(ConstSqrt(RootIntervalMiddle(i)));
    }
};

static constexpr RecipTable     s_recip;
static constexpr RecipSqrtTable s_recipSqrt;
static constexpr SqrtTable      s_sqrt;

// Spot checks of the generated tables against values worked out by hand.
static_assert(s_recip.mantissa[0] == MantissaOf(1024.0 / 513.0));
static_assert(s_sqrt.mantissa[128] == MantissaOf(1.0019512213675874));        // sqrt(1 + 1/256)
static_assert(s_sqrt.mantissa[0] == MantissaOf(1.4169730060943293));          // sqrt(2 + 1/128)
static_assert(s_recipSqrt.mantissa[255] == MantissaOf(2.0 / 1.4128318194321643)); // 1/sqrt(2 - 1/256)

//============================================================================
void MathRecipFast (float * x) {
    u32 bits = std::bit_cast<u32>(*x);
    u32 exponent = (bits & EXPONENT_MASK) >> 23;
    // 1 / (2^E m) = 2^(-E-1) (2/m) with E = e - 127: biased exponent 253 - e.
    u32 result = (bits & SIGN_MASK) | (((253 - exponent) << 23) & EXPONENT_MASK)
               | s_recip.mantissa[(bits >> 15) & 0xFF];
    *x = std::bit_cast<float>(result);
}

void MathRecipSqrtFast (float * x) {
    u32 bits = std::bit_cast<u32>(*x);
    u32 exponent = (bits & EXPONENT_MASK) >> 23;
    // x = 4^k y with y in [1, 4) and k = floor((e - 127) / 2); the table holds
    // 2 / sqrt(y), so the biased exponent is 127 - k - 1 = (380 - e) / 2.
    u32 result = (((380 - exponent) >> 1) << 23) | s_recipSqrt.mantissa[(bits >> 16) & 0xFF];
    *x = std::bit_cast<float>(result);
}

float MathSqrt (float x) {
    u32 bits = std::bit_cast<u32>(x);
    u32 exponent = (bits & EXPONENT_MASK) >> 23;
    // As above with the table holding sqrt(y): biased exponent k + 127 = (e + 127) / 2.
    u32 result = (((exponent + 127) >> 1) << 23) | s_sqrt.mantissa[(bits >> 16) & 0xFF];
    return std::bit_cast<float>(result);
}
