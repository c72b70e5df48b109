// ImgScale: ARGB 8888 resampling with a separable cubic filter of chosen sharpness, taps wrapping round the edges.
#include "Engine/Gr/Img/ImgScale.h"
#include "Base/Rtl/Assert.h"

#include <emmintrin.h>

//============================================================================
// The kernel. The outer and inner weight pairs mirror each other about
// t = 0.5 (B2(t) = B1(1 - t), B3(t) = B0(1 - t)); evaluating the right-hand
// pair through the mirror keeps them bit-equal at 0.5 for every sharpness,
// which the expanded polynomials, rounded term by term, are not.
//============================================================================
static inline float B0 (float t, float s) {
    return 2.0f * s * t * t - s * t * t * t - s * t;
}

static inline float B1 (float t, float s) {
    return (2.0f - s) * t * t * t + (s - 3.0f) * t * t + 1.0f;
}

static inline float B2 (float t, float s) {
    return B1(1.0f - t, s);
}

static inline float B3 (float t, float s) {
    return B0(1.0f - t, s);
}

// The sums run four lanes at once (blue, green, red, alpha), each lane
// doing the very operations of the scalar formula in the same order, so the
// results are those of single-precision arithmetic channel by channel.
static inline __m128 ScaleUnpack (u32 pixel) {
    const __m128i zero = _mm_setzero_si128();
    __m128i       v    = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)pixel), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero));
}

static inline __m128 ScaleClamp (__m128 v) {
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
}

// MathRoundPos on clamped lanes: the whole part plus one when the fraction
// left over is a half or more (both exact below 2^23).
static inline u32 ScaleRoundPack (__m128 v) {
    __m128i whole = _mm_cvttps_epi32(v);
    __m128  frac  = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
    whole         = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(frac, _mm_set1_ps(0.5f))));
    whole         = _mm_packs_epi32(whole, whole);
    return (u32)_mm_cvtsi128_si32(_mm_packus_epi16(whole, whole));
}

// One destination pixel from N weighted source pixels. Alpha rounds on its
// own; a partly transparent result weights each colour by the source alphas,
// so that a clear pixel lends it nothing. The weighted sums are formed only
// for such a result.
template <unsigned N>
static u32 ScaleResolve (const u32 (&pixels)[N], const float (&weights)[N]) {
    __m128 products[N];
    __m128 plain = _mm_setzero_ps();
    for (unsigned i = 0; i < N; ++i) {
        products[i] = _mm_mul_ps(_mm_set1_ps(weights[i]), ScaleUnpack(pixels[i]));
        plain       = _mm_add_ps(plain, products[i]);
    }
    plain       = ScaleClamp(plain);
    u32 rounded = ScaleRoundPack(plain);
    u32 alpha   = rounded >> 24;
    if (alpha == 0 || alpha == 255)
        return rounded;
    __m128 weighted = _mm_setzero_ps();
    for (unsigned i = 0; i < N; ++i)
        weighted = _mm_add_ps(weighted, _mm_mul_ps(products[i], _mm_set1_ps((float)(pixels[i] >> 24))));
    // The clamped alpha before rounding divides.
    __m128 a = _mm_shuffle_ps(plain, plain, _MM_SHUFFLE(3, 3, 3, 3));
    return (ScaleRoundPack(ScaleClamp(_mm_div_ps(weighted, a))) & 0x00FFFFFF) | alpha << 24;
}

// The four taps round a sample position, wrapped into 0..size-1.
static void ScaleTaps (u32 (&taps)[4], float (&weights)[4], float f, u32 size, float sharpness) {
    int   i = MathFloorInt(f);
    float t = f - (float)i;
    for (int k = 0; k < 4; ++k) {
        int m = (i - 1 + k) % (int)size;
        taps[k] = (u32)(m < 0 ? m + (int)size : m);
    }
    weights[0] = B0(t, sharpness);
    weights[1] = B1(t, sharpness);
    weights[2] = B2(t, sharpness);
    weights[3] = B3(t, sharpness);
}

void ImgScaleGeneral (u32 * destBits, Coord2u destDims, const u32 * sourceBits, Coord2u sourceDims, float sharpness) {
    float recipX = 1.0f / (float)destDims.x;
    float recipY = 1.0f / (float)destDims.y;
    for (u32 y = 0; y < destDims.y; ++y) {
        u32   rows[4];
        float rowWeights[4];
        ScaleTaps(rows, rowWeights, ((float)y + 0.5f) * (float)sourceDims.y * recipY - 0.5f, sourceDims.y, sharpness);
        const u32 * rowBits[4];
        for (int k = 0; k < 4; ++k)
            rowBits[k] = sourceBits + (size_t)rows[k] * sourceDims.x;
        u32 * dest = destBits + (size_t)y * destDims.x;
        for (u32 x = 0; x < destDims.x; ++x) {
            u32   cols[4];
            float colWeights[4];
            ScaleTaps(cols, colWeights, (float)sourceDims.x * ((float)x + 0.5f) * recipX - 0.5f, sourceDims.x, sharpness);
            u32   pixels[16];
            float weights[16];
            for (int b = 0; b < 4; ++b) {
                for (int a = 0; a < 4; ++a) {
                    pixels[4 * b + a]  = rowBits[b][cols[a]];
                    weights[4 * b + a] = colWeights[a] * rowWeights[b];
                }
            }
            dest[x] = ScaleResolve(pixels, weights);
        }
    }
}

void ImgScaleHalve (u32 * destBits, Coord2u destDims, const u32 * sourceBits, Coord2u sourceDims, float sharpness) {
    float b12 = B1(0.5f, sharpness);
    float b03 = B0(0.5f, sharpness);
    ASSERT(b12 == B2(0.5f, sharpness));
    ASSERT(b03 == B3(0.5f, sharpness));
    const float corner = b03 * b03;
    const float edge   = b03 * b12;
    const float centre = b12 * b12;
    const u32   maskX  = sourceDims.x - 1;
    const u32   maskY  = sourceDims.y - 1;
    for (u32 y = 0; y < destDims.y; ++y) {
        const u32 * row[4];
        for (u32 k = 0; k < 4; ++k)
            row[k] = sourceBits + (size_t)((2 * y - 1 + k) & maskY) * sourceDims.x;
        u32 * dest = destBits + (size_t)y * destDims.x;
        if (b03 == 0.0f) {
            // Sharpness 0: the outer taps weigh exactly 0 and add nothing.
            const float weights[4] = { centre, centre, centre, centre };
            for (u32 x = 0; x < destDims.x; ++x) {
                u32         c0        = 2 * x;
                u32         c1        = (2 * x + 1) & maskX;
                const u32   pixels[4] = { row[1][c0], row[1][c1], row[2][c0], row[2][c1] };
                dest[x] = ScaleResolve(pixels, weights);
            }
            continue;
        }
        const float weights[16] = {
            corner, edge,   edge,   corner,
            edge,   centre, centre, edge,
            edge,   centre, centre, edge,
            corner, edge,   edge,   corner,
        };
        for (u32 x = 0; x < destDims.x; ++x) {
            u32 cols[4];
            for (u32 k = 0; k < 4; ++k)
                cols[k] = (2 * x - 1 + k) & maskX;
            u32 pixels[16];
            for (u32 b = 0; b < 4; ++b) {
                for (u32 a = 0; a < 4; ++a)
                    pixels[4 * b + a] = row[b][cols[a]];
            }
            dest[x] = ScaleResolve(pixels, weights);
        }
    }
}

void ImgScale (u32 * destBits, Coord2u destDims, const u32 * sourceBits, Coord2u sourceDims, float sharpness) {
    if (MathIsPow2(destDims.x) && MathIsPow2(destDims.y) && sourceDims.x == 2 * destDims.x
        && sourceDims.y == 2 * destDims.y)
        ImgScaleHalve(destBits, destDims, sourceBits, sourceDims, sharpness);
    else
        ImgScaleGeneral(destBits, destDims, sourceBits, sourceDims, sharpness);
}
