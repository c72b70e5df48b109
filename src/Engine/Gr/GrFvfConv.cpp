// GrFvfConv: the registered vertex converters, straight-line loops for the format pairs converted all the time.
#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfInt.h"
#include "Engine/Gr/GrMatrix.h"

#include <emmintrin.h>
#include <string.h>

// Named by GrFvf so that the linker keeps the registrations below.
extern const u8 g_grFvfConvLink;
const u8        g_grFvfConvLink = 0;

// Every layout here is whole floats (the group word and packed frame are
// moved as their bits), so each loop body reads and writes fields at offsets
// that the key fixes: straight-line code. Fields go from the source straight
// to the destination, never through a vertex-sized array on the stack,
// whose narrow stores and wide reloads would stall store forwarding.
namespace {

inline float FvfLoad (const u8 * vertex, u32 index) {
    float f;
    memcpy(&f, vertex + 4 * index, 4);
    return f;
}

// The same sums with the matrix's columns as vectors, lane r being row r:
// each lane adds in the order of the scalar forms, so the bytes agree.
struct FvfColumns {
    __m128 c[4];
    explicit FvfColumns(const GrMatrix * matrix) {
        __m128 r0 = _mm_loadu_ps(matrix->m[0]), r1 = _mm_loadu_ps(matrix->m[1]);
        __m128 r2 = _mm_loadu_ps(matrix->m[2]), r3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        c[0] = r0;
        c[1] = r1;
        c[2] = r2;
        c[3] = r3;
    }
    __m128 Direction (const u8 * in) const {
        __m128 x = _mm_set1_ps(FvfLoad(in, 0)), y = _mm_set1_ps(FvfLoad(in, 1)), z = _mm_set1_ps(FvfLoad(in, 2));
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], x), _mm_mul_ps(c[1], y)), _mm_mul_ps(c[2], z));
    }
    __m128 Point (const u8 * in) const { return _mm_add_ps(Direction(in), c[3]); }
};

// The frame byte of each lane (GrFvfPackByte four at a time).
inline __m128i FvfPackBytes (__m128 v) {
    __m128 biased = _mm_add_ps(_mm_set1_ps(1.5f), _mm_mul_ps(_mm_set1_ps(0.49999952f), v));
    return _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(biased), 15), _mm_set1_epi32(0xFF));
}

// Floats of the fields of the layouts used here.
constexpr u32 FvfFloats (GrFvf fvf) {
    return 3 + ((fvf & GR_FVF_GROUP) ? 1 : 0) + ((fvf & GR_FVF_NORMAL) ? 3 : 0) + ((fvf & GR_FVF_TANGENT) ? 3 : 0) +
           ((fvf & GR_FVF_BITANGENT) ? 3 : 0) + ((fvf & GR_FVF_TANGENT_FRAME) ? 3 : 0) + 2 * GR_FVF_TEXCOORD_COUNT(fvf);
}

// What every key here holds to: a position, sets from set 0, no diffuse.
constexpr bool FvfPlainLayout (GrFvf fvf) {
    return (fvf & GR_FVF_POSITION) && !(fvf & GR_FVF_DIFFUSE) && !(fvf & 0x80) &&
           (fvf & GR_FVF_TEXCOORD_MASK) == GR_FVF_TEXCOORDS(GR_FVF_TEXCOORD_COUNT(fvf));
}

template <GrFvf DEST, GrFvf SOURCE, u32 TRANSFORM>
class TFvfConverter : public CGrFvfConverter {
protected:
    static_assert(FvfPlainLayout(DEST) && FvfPlainLayout(SOURCE), "a layout these loops do not cover");
    static constexpr u32 kSource     = FvfFloats(SOURCE);
    static constexpr u32 kDest       = FvfFloats(DEST);
    static constexpr u32 kSourceSets = GR_FVF_TEXCOORD_COUNT(SOURCE);
    static constexpr u32 kDestSets   = GR_FVF_TEXCOORD_COUNT(DEST);
    // Where the sets start.
    static constexpr u32 kSourceUv = kSource - 2 * kSourceSets;
    static constexpr u32 kDestUv   = kDest - 2 * kDestSets;

    // The sets both have are copied, the destination's others are zero.
    static void Sets (u8 * out, const u8 * in) {
        constexpr u32 kCopied = kSourceSets < kDestSets ? kSourceSets : kDestSets;
        memcpy(out + 4 * kDestUv, in + 4 * kSourceUv, 8 * kCopied);
        if constexpr (kDestSets > kCopied)
            memset(out + 4 * (kDestUv + 2 * kCopied), 0, 8 * (kDestSets - kCopied));
    }

public:
    TFvfConverter() : CGrFvfConverter(DEST, SOURCE, TRANSFORM) {}
};

// No transform, no group: the position copied, a normal copied, dropped or
// zero, and the sets copied, dropped or zero.
template <GrFvf DEST, GrFvf SOURCE>
class TFvfCopy : public TFvfConverter<DEST, SOURCE, 0> {
    typedef TFvfConverter<DEST, SOURCE, 0> Base;
    static_assert(!((DEST | SOURCE) & (GR_FVF_GROUP | 0x70)), "position, normal and sets only");
    static constexpr bool kNormalBoth = (DEST & SOURCE & GR_FVF_NORMAL) != 0;
    static constexpr bool kNormalZero = (DEST & ~SOURCE & GR_FVF_NORMAL) != 0;

public:
    void Convert (u8 * dest, u8 * destTerm, const u8 * source, u32 count, const GrMatrix *, u32) const override {
        for (u32 v = 0; v < count; ++v, source += 4 * Base::kSource, dest += 4 * Base::kDest) {
            // Position and normal lie together at the start when both have them.
            memcpy(dest, source, kNormalBoth ? 24 : 12);
            if constexpr (kNormalZero)
                memset(dest + 12, 0, 12);
            Base::Sets(dest, source);
        }
        ASSERT(dest == destTerm);
    }
};

// Position and normal (both sides have it or neither) through the vertex's
// matrix: the group's when the source has one (dropped here), else matrix 0.
template <GrFvf DEST, GrFvf SOURCE>
class TFvfTransform : public TFvfConverter<DEST, SOURCE, 1> {
    typedef TFvfConverter<DEST, SOURCE, 1> Base;
    static_assert(!((DEST | SOURCE) & 0x70) && !(DEST & GR_FVF_GROUP), "position, normal and sets only");
    static_assert((DEST & GR_FVF_NORMAL) == (SOURCE & GR_FVF_NORMAL), "the normal is kept or absent");
    static constexpr bool kGroup  = (SOURCE & GR_FVF_GROUP) != 0;
    static constexpr bool kNormal = (SOURCE & GR_FVF_NORMAL) != 0;

public:
    void Convert (u8 * dest, u8 * destTerm, const u8 * source, u32 count, const GrMatrix * matrices,
                  u32 matrixCount) const override {
        for (u32 v = 0; v < count; ++v, source += 4 * Base::kSource, dest += 4 * Base::kDest) {
            FvfColumns columns(kGroup ? GrFvfGroupMatrix(matrices, matrixCount, source[12]) : &matrices[0]);
            float      t[4];
            _mm_storeu_ps(t, columns.Point(source));
            memcpy(dest, t, 12);
            if constexpr (kNormal) {
                _mm_storeu_ps(t, columns.Direction(source + (kGroup ? 16 : 12)));
                memcpy(dest + 12, t, 12);
            }
            Base::Sets(dest, source);
        }
        ASSERT(dest == destTerm);
    }
};

// Normal, tangent and bitangent packed into the frame, after going through
// the group's matrix when transforming; a group not dropped is copied.
template <GrFvf DEST, GrFvf SOURCE, u32 TRANSFORM>
class TFvfFrame : public TFvfConverter<DEST, SOURCE, TRANSFORM> {
    typedef TFvfConverter<DEST, SOURCE, TRANSFORM> Base;
    static_assert((SOURCE & 0x74) == 0x34 && (DEST & 0x74) == 0x40, "frame from its three vectors");
    static_assert(!TRANSFORM || (SOURCE & GR_FVF_GROUP), "transforms by the group's matrix");
    static_assert(GR_FVF_TEXCOORD_COUNT(DEST) == GR_FVF_TEXCOORD_COUNT(SOURCE) && GR_FVF_TEXCOORD_COUNT(SOURCE),
                  "sets carried as they are, at least one");
    static constexpr u32 kIn  = (SOURCE & GR_FVF_GROUP) ? 4 : 3;
    static constexpr u32 kOut = (DEST & GR_FVF_GROUP) ? 4 : 3;

public:
    void Convert (u8 * dest, u8 * destTerm, const u8 * source, u32 count, const GrMatrix * matrices,
                  u32 matrixCount) const override {
        for (u32 v = 0; v < count; ++v, source += 4 * Base::kSource, dest += 4 * Base::kDest) {
            // Bytes of normal, tangent and bitangent turned into x, y and z
            // across the three: the words come out of two shifts.
            __m128 n, t, b;
            if constexpr (TRANSFORM != 0) {
                FvfColumns columns(GrFvfGroupMatrix(matrices, matrixCount, source[12]));
                float      point[4];
                _mm_storeu_ps(point, columns.Point(source));
                memcpy(dest, point, 12);
                n = columns.Direction(source + 4 * kIn);
                t = columns.Direction(source + 4 * (kIn + 3));
                b = columns.Direction(source + 4 * (kIn + 6));
            }
            else {
                memcpy(dest, source, 12);
                // The fourth lanes read the next field (a set always follows).
                n = _mm_loadu_ps((const float *)(source + 4 * kIn));
                t = _mm_loadu_ps((const float *)(source + 4 * (kIn + 3)));
                b = _mm_loadu_ps((const float *)(source + 4 * (kIn + 6)));
            }
            n        = _mm_castsi128_ps(FvfPackBytes(n));
            t        = _mm_castsi128_ps(FvfPackBytes(t));
            b        = _mm_castsi128_ps(FvfPackBytes(b));
            __m128 w = _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(n, t, b, w);
            __m128i words = _mm_or_si128(
                _mm_or_si128(_mm_slli_epi32(_mm_castps_si128(n), 16), _mm_slli_epi32(_mm_castps_si128(t), 8)),
                _mm_castps_si128(b));
            _mm_storel_epi64((__m128i *)(dest + 4 * kOut), words);
            u32 last = (u32)_mm_cvtsi128_si32(_mm_shuffle_epi32(words, 2));
            memcpy(dest + 4 * (kOut + 2), &last, 4);
            if constexpr (kOut == 4)
                memcpy(dest + 12, source + 12, 4);
            Base::Sets(dest, source);
        }
        ASSERT(dest == destTerm);
    }
};

} // namespace

//============================================================================
// The registrations, in start-up order
//============================================================================
// Position with or without a normal, and the group applied.
static TFvfCopy<0x1, 0x5>      s_fvf1;
static TFvfCopy<0x5, 0x1>      s_fvf2;
static TFvfTransform<0x5, 0x7> s_fvf3;
// One to four sets: drop or add the normal, matrix 0, the group's matrix.
static TFvfCopy<0x101, 0x105>      s_fvf4;
static TFvfCopy<0x105, 0x101>      s_fvf5;
static TFvfTransform<0x105, 0x105> s_fvf6;
static TFvfTransform<0x101, 0x103> s_fvf7;
static TFvfTransform<0x105, 0x107> s_fvf8;
static TFvfCopy<0x301, 0x305>      s_fvf9;
static TFvfCopy<0x305, 0x301>      s_fvf10;
static TFvfTransform<0x305, 0x305> s_fvf11;
static TFvfTransform<0x305, 0x307> s_fvf12;
static TFvfCopy<0x701, 0x705>      s_fvf13;
static TFvfCopy<0x705, 0x701>      s_fvf14;
static TFvfTransform<0x705, 0x705> s_fvf15;
static TFvfTransform<0x705, 0x707> s_fvf16;
static TFvfCopy<0xF01, 0xF05>      s_fvf17;
static TFvfCopy<0xF05, 0xF01>      s_fvf18;
static TFvfTransform<0xF05, 0xF05> s_fvf19;
static TFvfTransform<0xF05, 0xF07> s_fvf20;
// Every set dropped, without and with the group's matrix.
static TFvfCopy<0x5, 0x105>      s_fvf21;
static TFvfCopy<0x5, 0x305>      s_fvf22;
static TFvfCopy<0x5, 0x705>      s_fvf23;
static TFvfCopy<0x5, 0xF05>      s_fvf24;
static TFvfTransform<0x5, 0x107> s_fvf25;
static TFvfTransform<0x5, 0x307> s_fvf26;
static TFvfTransform<0x5, 0x707> s_fvf27;
static TFvfTransform<0x5, 0xF07> s_fvf28;
// Sets added as zeros or dropped, without and with matrix 0.
static TFvfCopy<0x705, 0x105>      s_fvf29;
static TFvfCopy<0x705, 0x305>      s_fvf30;
static TFvfCopy<0x105, 0x305>      s_fvf31;
static TFvfTransform<0x705, 0x105> s_fvf32;
static TFvfTransform<0x705, 0x305> s_fvf33;
static TFvfTransform<0x105, 0x305> s_fvf34;
// Tangent frames packed, with the group applied or kept.
static TFvfFrame<0x141, 0x135, 0> s_fvf35;
static TFvfFrame<0x341, 0x335, 0> s_fvf36;
static TFvfFrame<0x341, 0x337, 1> s_fvf37;
static TFvfFrame<0x343, 0x337, 0> s_fvf38;
static TFvfFrame<0x741, 0x735, 0> s_fvf39;
static TFvfFrame<0x741, 0x737, 1> s_fvf40;
static TFvfFrame<0x743, 0x737, 0> s_fvf41;
static TFvfFrame<0xF41, 0xF37, 1> s_fvf42;
static TFvfFrame<0xF43, 0xF37, 0> s_fvf43;
static TFvfFrame<0xF41, 0xF35, 0> s_fvf44;
