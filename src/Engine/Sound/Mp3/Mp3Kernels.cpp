// Mp3Kernels: the IMDCT, synthesis matrixing and windowing kernels in their three variants, and the processor probe that picks them.
#include "Engine/Sound/Mp3/Mp3Int.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <math.h>

#define MP3_PI 3.14159265358979323846

Mp3Kernels g_mp3Kernels;

// cos(pi/72 (2n+1)(2k+1)), the 18-point DCT-IV the long IMDCT folds onto.
static float s_cos18[18][18];
// cos(pi/24 (2n+1)(2k+1)), the 6-point DCT-IV of the short IMDCT.
static float s_cos6[6][6];
// sin((i + 1/2) pi/12): the short window.
static float s_shortWin[12];
// cos(m (2s+1) pi/64) for the even/odd halves of the matrixing.
static float s_cos32[32][16];

//============================================================================
// Processor probe
//============================================================================
static bool HasCpuid () {
    // The ID bit of EFLAGS can be flipped only where CPUID exists.
    unsigned long long before, after;
    __asm__ volatile (
        "pushfq\n\t"
        "pop %0\n\t"
        "mov %0, %1\n\t"
        "xor $0x200000, %1\n\t"
        "push %1\n\t"
        "popfq\n\t"
        "pushfq\n\t"
        "pop %1\n\t"
        "push %0\n\t"
        "popfq\n\t"
        : "=&r"(before), "=&r"(after) :: "cc");
    return ((before ^ after) & 0x200000) != 0;
}

unsigned CpuDetectSimd () {
    if (!HasCpuid())
        return 0;
    unsigned eax, ebx, ecx, edx;
    __cpuid(1, eax, ebx, ecx, edx);
    if (!(edx & (1u << 23)))
        return 0;
    unsigned result = CPU_SIMD_MMX;
    if (edx & (1u << 25))
        result |= CPU_SIMD_SSE;
    __cpuid(0x80000000, eax, ebx, ecx, edx);
    if (eax > 0x80000000) {
        __cpuid(0x80000001, eax, ebx, ecx, edx);
        if (edx & (1u << 31))
            result |= CPU_SIMD_3DNOW;
    }
    return result;
}

void Mp3ChooseKernels (unsigned simd) {
    bool use3dNow = (simd & CPU_SIMD_3DNOW) != 0;
    bool useSse = (simd & CPU_SIMD_SSE) != 0;
    g_mp3Kernels.imdctLong  = use3dNow ? Mp3ImdctLong3dNow : Mp3ImdctLong;
    g_mp3Kernels.imdctShort = use3dNow ? Mp3ImdctShort3dNow : Mp3ImdctShort;
    g_mp3Kernels.synthDct   = use3dNow ? Mp3SynthDct3dNow : Mp3SynthDct;
    g_mp3Kernels.synthWindow = useSse ? Mp3SynthWindowSse : use3dNow ? Mp3SynthWindow3dNow : Mp3SynthWindow;
}

//============================================================================
// Tables
//============================================================================
void Mp3BuildKernelTables () {
    const float pi36 = 0.0872664600610733f;
    const float pi12 = 0.2617993950843811f;
    float (* w)[36] = g_mp3.imdctWindow;
    for (int i = 0; i < 36; ++i) {
        w[0][i] = sinf((i + 0.5f) * pi36);
        w[1][i] = i < 18 ? sinf((i + 0.5f) * pi36) : i < 24 ? 1.0f : i < 30 ? sinf((i - 18 + 0.5f) * pi12) : 0.0f;
        w[2][i] = 0.0f;
        w[3][i] = i < 6 ? 0.0f : i < 12 ? sinf((i - 6 + 0.5f) * pi12) : i < 18 ? 1.0f : sinf((i + 0.5f) * pi36);
    }
    for (int i = 0; i < 12; ++i)
        s_shortWin[i] = sinf((i + 0.5f) * pi12);
    for (int n = 0; n < 18; ++n)
        for (int k = 0; k < 18; ++k)
            s_cos18[n][k] = (float)cos(MP3_PI / 72.0 * (2 * n + 1) * (2 * k + 1));
    for (int n = 0; n < 6; ++n)
        for (int k = 0; k < 6; ++k)
            s_cos6[n][k] = (float)cos(MP3_PI / 24.0 * (2 * n + 1) * (2 * k + 1));
    for (int m = 0; m < 32; ++m)
        for (int s = 0; s < 16; ++s)
            s_cos32[m][s] = (float)cos(MP3_PI / 64.0 * m * (2 * s + 1));

    // Double rows of the synthesis window: D[j + 32k] * 16383.5 for k = 0..15
    // twice, so that 16 taps rotated by the ring offset are consecutive.
    g_mp3.synthRows = (float *)(((uintptr_t)g_mp3.synthWindow + 15) & ~(uintptr_t)15);
    for (int j = 0; j < 17; ++j) {
        for (int k = 0; k < 16; ++k) {
            float v = (float)(g_mp3SynthD[j + 32 * k] * 16383.5);
            g_mp3.synthRows[j * 32 + k] = v;
            g_mp3.synthRows[j * 32 + 16 + k] = v;
        }
    }
}

//============================================================================
// IMDCT
//============================================================================
// The IMDCT of n = 36 is an 18-point DCT-IV c(n) read at n = i + 9, folded by
// c(35 - n) = -c(n) and c(n + 36) = -c(n).
static inline float Long36 (const float * c, int i) {
    if (i < 9)
        return c[i + 9];
    if (i < 27)
        return -c[26 - i];
    return -c[i - 27];
}

static void ImdctLongFinish (const float * c, int subband, float * out, float * overlap, const float * window) {
    for (int i = 0; i < 18; ++i) {
        float v = window[i] * Long36(c, i) + overlap[i];
        out[i] = (subband & 1) && (i & 1) ? -v : v;
        overlap[i] = window[18 + i] * Long36(c, 18 + i);
    }
}

void Mp3ImdctLong (float * in, int subband, float * out, float * overlap, const float * window) {
    float c[18];
    for (int n = 0; n < 18; ++n) {
        float sum = 0.0f;
        for (int k = 0; k < 18; ++k)
            sum += in[k] * s_cos18[n][k];
        c[n] = sum;
    }
    ImdctLongFinish(c, subband, out, overlap, window);
}

// The pairwise twin: two partial sums, as a processor that works on pairs of
// floats adds them.
void Mp3ImdctLong3dNow (float * in, int subband, float * out, float * overlap, const float * window) {
    float c[18];
    for (int n = 0; n < 18; ++n) {
        float even = 0.0f, odd = 0.0f;
        for (int k = 0; k < 18; k += 2) {
            even += in[k] * s_cos18[n][k];
            odd += in[k + 1] * s_cos18[n][k + 1];
        }
        c[n] = even + odd;
    }
    ImdctLongFinish(c, subband, out, overlap, window);
}

// The IMDCT of n = 12 is a 6-point DCT-IV read at n = i + 3.
static inline float Short12 (const float * c, int i) {
    if (i < 3)
        return c[i + 3];
    if (i < 9)
        return -c[8 - i];
    return -c[i - 9];
}

static void ImdctShortFinish (const float (* c)[6], int subband, float * out, float * overlap) {
    float block[36] = {};
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 12; ++i)
            block[6 + 6 * w + i] += Short12(c[w], i) * s_shortWin[i];
    for (int i = 0; i < 18; ++i) {
        float v = block[i] + overlap[i];
        out[i] = (subband & 1) && (i & 1) ? -v : v;
        overlap[i] = block[18 + i];
    }
}

void Mp3ImdctShort (float * in, int subband, float * out, float * overlap) {
    float c[3][6];
    for (int w = 0; w < 3; ++w) {
        for (int n = 0; n < 6; ++n) {
            float sum = 0.0f;
            for (int k = 0; k < 6; ++k)
                sum += in[6 * w + k] * s_cos6[n][k];
            c[w][n] = sum;
        }
    }
    ImdctShortFinish(c, subband, out, overlap);
}

void Mp3ImdctShort3dNow (float * in, int subband, float * out, float * overlap) {
    float c[3][6];
    for (int w = 0; w < 3; ++w) {
        for (int n = 0; n < 6; ++n) {
            float even = 0.0f, odd = 0.0f;
            for (int k = 0; k < 6; k += 2) {
                even += in[6 * w + k] * s_cos6[n][k];
                odd += in[6 * w + k + 1] * s_cos6[n][k + 1];
            }
            c[w][n] = even + odd;
        }
    }
    ImdctShortFinish(c, subband, out, overlap);
}

//============================================================================
// Synthesis matrixing
//============================================================================
// X[m] = sum over s of S[s] cos(m (2s+1) pi/64); S[31 - s] enters with the
// sign (-1)^m. Column A takes 2 X[16 + j] (rows 0..15), column B -2 X[16 - j]
// (rows 0..16): the two halves of the standard's vector V that the window
// reads for the slot's age.
static void DctStore (const float * x, float * colA, float * colB) {
    for (int j = 0; j < 16; ++j)
        colA[j * 16] = 2.0f * x[16 + j];
    for (int j = 0; j < 17; ++j)
        colB[j * 16] = -2.0f * x[16 - j];
}

// The first butterfly of the 32-point transform: the mirrored subbands'
// sums feed the even outputs, their differences the odd ones.
static void DctFold (const float * hybrid, int slot, float * sum, float * diff) {
    for (int s = 0; s < 16; ++s) {
        float a = hybrid[s * 18 + slot];
        float b = hybrid[(31 - s) * 18 + slot];
        sum[s] = a + b;
        diff[s] = a - b;
    }
}

void Mp3SynthDct (const float * hybrid, int slot, float * colA, float * colB) {
    float sum[16], diff[16];
    DctFold(hybrid, slot, sum, diff);
    float x[32];
    for (int m = 0; m < 32; ++m) {
        const float * in = (m & 1) ? diff : sum;
        float acc = 0.0f;
        for (int s = 0; s < 16; ++s)
            acc += in[s] * s_cos32[m][s];
        x[m] = acc;
    }
    DctStore(x, colA, colB);
}

void Mp3SynthDct3dNow (const float * hybrid, int slot, float * colA, float * colB) {
    float sum[16], diff[16];
    DctFold(hybrid, slot, sum, diff);
    float x[32];
    for (int m = 0; m < 32; ++m) {
        const float * in = (m & 1) ? diff : sum;
        float even = 0.0f, odd = 0.0f;
        for (int s = 0; s < 16; s += 2) {
            even += in[s] * s_cos32[m][s];
            odd += in[s + 1] * s_cos32[m][s + 1];
        }
        x[m] = even + odd;
    }
    DctStore(x, colA, colB);
}

//============================================================================
// Synthesis windowing
//============================================================================
static inline i16 ClipNearest (float v) {
    long r = lrintf(v);
    if (r > 32767)
        return 32767;
    if (r < -32768)
        return -32768;
    return (i16)r;
}

static inline i16 ClipTruncate (float v) {
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return (i16)(int)v;
}

static inline void PutSample (i16 * pcm, int stride, int index, i16 v) {
    *(i16 *)((u8 *)pcm + index * stride) = v;
}

// The 33 sums of one slot, in the order of the standard's output samples.
static void WindowSums (const Mp3SynthBank * bank, const float * window, int offset, int parity, float * out) {
    for (int j = 0; j < 16; ++j) {
        const float * t = window + j * 32 + 16 - offset;
        float acc = 0.0f;
        for (int k = 0; k < 16; ++k)
            acc += bank->row[j][k] * t[k];
        out[j] = acc;
    }
    {
        const float * t = window + 16 * 32 + 16 - offset;
        float acc = 0.0f;
        for (int k = parity ? 0 : 1; k < 16; k += 2)
            acc += bank->row[16][k] * t[k];
        out[16] = acc;
    }
    for (int j = 1; j < 16; ++j) {
        const float * t = window + j * 32 + offset;
        // The sum of (-1)^k bank[k] T[offset + 15 - k], walked by kk = 15 - k.
        float acc = 0.0f;
        for (int k = 0; k < 16; k += 2)
            acc += bank->row[j][15 - k - 1] * t[k + 1] - bank->row[j][15 - k] * t[k];
        out[32 - j] = parity ? -acc : acc;
    }
}

void Mp3SynthWindow (const Mp3SynthBank * bank, const float * window, int offset, i16 * pcm, int stride, int parity) {
    float out[33];
    WindowSums(bank, window, offset, parity, out);
    for (int i = 0; i < 32; ++i)
        PutSample(pcm, stride, i, ClipNearest(out[i]));
}

void Mp3SynthWindow3dNow (const Mp3SynthBank * bank, const float * window, int offset, i16 * pcm, int stride, int parity) {
    float out[33];
    WindowSums(bank, window, offset, parity, out);
    for (int i = 0; i < 32; ++i)
        PutSample(pcm, stride, i, ClipTruncate(out[i]));
}

// Four rows at a time: the bank rows with aligned loads, the rotated taps
// unaligned; converted four at once with saturation.
void Mp3SynthWindowSse (const Mp3SynthBank * bank, const float * window, int offset, i16 * pcm, int stride, int parity) {
    float out[33];
    for (int j = 0; j < 16; j += 4) {
        __m128 acc[4];
        for (int r = 0; r < 4; ++r) {
            const float * b = bank->row[j + r];
            const float * t = window + (j + r) * 32 + 16 - offset;
            __m128 a = _mm_mul_ps(_mm_load_ps(b), _mm_loadu_ps(t));
            a = _mm_add_ps(a, _mm_mul_ps(_mm_load_ps(b + 4), _mm_loadu_ps(t + 4)));
            a = _mm_add_ps(a, _mm_mul_ps(_mm_load_ps(b + 8), _mm_loadu_ps(t + 8)));
            a = _mm_add_ps(a, _mm_mul_ps(_mm_load_ps(b + 12), _mm_loadu_ps(t + 12)));
            acc[r] = a;
        }
        _MM_TRANSPOSE4_PS(acc[0], acc[1], acc[2], acc[3]);
        __m128 s = _mm_add_ps(_mm_add_ps(acc[0], acc[1]), _mm_add_ps(acc[2], acc[3]));
        __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(s), _mm_setzero_si128());
        PutSample(pcm, stride, j + 0, (i16)_mm_extract_epi16(packed, 0));
        PutSample(pcm, stride, j + 1, (i16)_mm_extract_epi16(packed, 1));
        PutSample(pcm, stride, j + 2, (i16)_mm_extract_epi16(packed, 2));
        PutSample(pcm, stride, j + 3, (i16)_mm_extract_epi16(packed, 3));
    }
    WindowSums(bank, window, offset, parity, out);
    PutSample(pcm, stride, 16, ClipNearest(out[16]));
    for (int j = 17; j < 32; j += 4) {
        int n = j + 4 <= 32 ? 4 : 32 - j;
        __m128 v = _mm_set_ps(n > 3 ? out[j + 3] : 0.0f, n > 2 ? out[j + 2] : 0.0f, out[j + 1], out[j]);
        __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(v), _mm_setzero_si128());
        i16 s[8];
        _mm_storeu_si128((__m128i *)s, packed);
        for (int i = 0; i < n; ++i)
            PutSample(pcm, stride, j + i, s[i]);
    }
}
