// ImgMip: mip levels halved from the level above in the image's own format, by filters registered per format.
#include "Engine/Gr/Img/ImgMip.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Base/Rtl/Assert.h"

#include <string.h>

//============================================================================
// Registry
//============================================================================
static THash<CImgMipFilter> & MipFilters () {
    static THash<CImgMipFilter> s_mipFilters;
    return s_mipFilters;
}

CImgMipFilter::CImgMipFilter (unsigned format) : m_format(format), m_link() {
    HashRegisterStatic(MipFilters(), this, format);
}

static const CImgMipFilter * MipFind (unsigned format) {
    return (const CImgMipFilter *)MipFilters().FindIf(format, [format](void * node) {
        return ((const CImgMipFilter *)node)->m_format == format;
    });
}

bool ImgMipHasFilter (unsigned format) {
    return MipFind(format) != nullptr;
}

//============================================================================
// Pixel rules
//
// The plain means work on the packed pixel: the fields are spread so that a
// gap above each one holds the carries of its sum, the rounding addend (n/2
// at each field) goes in with them, and one shift divides every field at
// once. Only pixels whose alphas differ fall back to per-field division.
//============================================================================
static inline u32 MipLoad32 (const u8 * p) {
    u32 v;
    memcpy(&v, p, 4);
    return v;
}

static inline void MipStore32 (u8 * p, u32 v) {
    memcpy(p, &v, 4);
}

static inline u32 MipLoad16 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8);
}

static inline void MipStore16 (u8 * p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}

// Four 8-bit fields: blue and red travel in one word, green and alpha in
// another, each with eight spare bits above.
static inline u32 MipMean4Bytes (u32 p0, u32 p1, u32 p2, u32 p3) {
    u32 rb = (p0 & 0x00FF00FF) + (p1 & 0x00FF00FF) + (p2 & 0x00FF00FF) + (p3 & 0x00FF00FF) + 0x00020002;
    u32 ag = ((p0 >> 8) & 0x00FF00FF) + ((p1 >> 8) & 0x00FF00FF) + ((p2 >> 8) & 0x00FF00FF)
           + ((p3 >> 8) & 0x00FF00FF) + 0x00020002;
    return ((rb >> 2) & 0x00FF00FF) | ((ag << 6) & 0xFF00FF00);
}

static inline u32 MipMean2Bytes (u32 p0, u32 p1) {
    u32 rb = (p0 & 0x00FF00FF) + (p1 & 0x00FF00FF) + 0x00010001;
    u32 ag = ((p0 >> 8) & 0x00FF00FF) + ((p1 >> 8) & 0x00FF00FF) + 0x00010001;
    return ((rb >> 1) & 0x00FF00FF) | ((ag << 7) & 0xFF00FF00);
}

// The alpha-weighted colour of pixels whose alphas differ: C colour fields of
// W bits from bit 0 up, the alpha of W bits above them. The sum of the
// alphas is never 0 here, since they differ.
template <unsigned W, unsigned C, unsigned N>
static u32 MipWeighted (const u32 (&p)[N]) {
    const u32 mask = (1u << W) - 1;
    u32       alphas[N];
    u32       a = 0;
    for (unsigned i = 0; i < N; ++i) {
        alphas[i] = (p[i] >> (W * C)) & mask;
        a += alphas[i];
    }
    ASSERT(a);
    u32 out = (a / N) << (W * C);
    for (unsigned f = 0; f < C; ++f) {
        u32 sum = 0;
        for (unsigned i = 0; i < N; ++i)
            sum += ((p[i] >> (W * f)) & mask) * alphas[i];
        out |= (sum / a) << (W * f);
    }
    return out;
}

// The opaque-only mean over 8888 pixels whose alphas are 0 or 255, as the
// DXT1 blocks decode.
static u32 MipOpaque4Argb (u32 p0, u32 p1, u32 p2, u32 p3) {
    const u32 p[4] = { p0, p1, p2, p3 };
    u32       k    = 0;
    u32       sums[3] = { 0, 0, 0 };
    for (u32 v : p) {
        if (!(v >> 24))
            continue;
        ++k;
        sums[0] += v & 0xFF;
        sums[1] += (v >> 8) & 0xFF;
        sums[2] += (v >> 16) & 0xFF;
    }
    if (k == 0 || k == 4)
        return MipMean4Bytes(p0, p1, p2, p3);
    u32 alpha = k >= 2 ? 0xFF000000 : 0;
    return alpha | (sums[2] / k) << 16 | (sums[1] / k) << 8 | (sums[0] / k);
}

static u32 MipOpaque2Argb (u32 p0, u32 p1) {
    if ((p0 >> 24) && !(p1 >> 24))
        return p0;
    if ((p1 >> 24) && !(p0 >> 24))
        return p1;
    return MipMean2Bytes(p0, p1);
}

u32 ImgMipBlendArgb4 (u32 p0, u32 p1, u32 p2, u32 p3) {
    u32 a = p0 >> 24;
    if (a == (p1 >> 24) && a == (p2 >> 24) && a == (p3 >> 24))
        return MipMean4Bytes(p0, p1, p2, p3);
    const u32 p[4] = { p0, p1, p2, p3 };
    return MipWeighted<8, 3>(p);
}

u32 ImgMipBlendArgb2 (u32 p0, u32 p1) {
    if ((p0 >> 24) == (p1 >> 24))
        return MipMean2Bytes(p0, p1);
    const u32 p[2] = { p0, p1 };
    return MipWeighted<8, 3>(p);
}

u32 ImgMipUnpremultiply (u32 pixel) {
    u32 a = pixel >> 24;
    if (!a)
        return pixel;
    u32 out = pixel & 0xFF000000;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        u32 c = ((pixel >> shift) & 0xFF) * 255 / a;
        out |= (c < 255 ? c : 255) << shift;
    }
    return out;
}

//============================================================================
// Layouts of the uncompressed filters: how a pixel is read and written, and
// its means of four and of two.
//============================================================================
namespace {

struct MipArgb8888 {
    enum { BYTES = 4 };
    static u32  Load (const u8 * p) { return MipLoad32(p); }
    static void Store (u8 * p, u32 v) { MipStore32(p, v); }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return ImgMipBlendArgb4(p0, p1, p2, p3); }
    static u32  Mean2 (u32 p0, u32 p1) { return ImgMipBlendArgb2(p0, p1); }
};

// 4-bit fields spread one to a byte: the low nibbles of both bytes stay, the
// high nibbles move up by 12 bits.
struct MipArgb4444 {
    enum { BYTES = 2 };
    static u32  Load (const u8 * p) { return MipLoad16(p); }
    static void Store (u8 * p, u32 v) { MipStore16(p, v); }
    static u32  Spread (u32 v) { return (v | (v << 12)) & 0x0F0F0F0F; }
    static u32  Join (u32 s) { return (s & 0x0F0F) | ((s >> 12) & 0xF0F0); }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) {
        u32 a = p0 >> 12;
        if (a == (p1 >> 12) && a == (p2 >> 12) && a == (p3 >> 12))
            return Join(((Spread(p0) + Spread(p1) + Spread(p2) + Spread(p3) + 0x02020202) >> 2) & 0x0F0F0F0F);
        const u32 p[4] = { p0, p1, p2, p3 };
        return MipWeighted<4, 3>(p);
    }
    static u32 Mean2 (u32 p0, u32 p1) {
        if ((p0 >> 12) == (p1 >> 12))
            return Join(((Spread(p0) + Spread(p1) + 0x01010101) >> 1) & 0x0F0F0F0F);
        const u32 p[2] = { p0, p1 };
        return MipWeighted<4, 3>(p);
    }
};

// The 5-bit fields of 1555 and 555: blue stays at bit 0, red at bit 10, and
// green moves to bit 21, so that each sum has room above it.
static inline u32 Mip555Spread (u32 v) {
    return (v & 0x7C1F) | ((v & 0x03E0) << 16);
}

static inline u32 Mip555Join (u32 s) {
    return (s & 0x7C1F) | ((s >> 16) & 0x03E0);
}

static inline u32 Mip555Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) {
    u32 s = Mip555Spread(p0) + Mip555Spread(p1) + Mip555Spread(p2) + Mip555Spread(p3) + 0x00400802;
    return Mip555Join(s >> 2);
}

static inline u32 Mip555Mean2 (u32 p0, u32 p1) {
    return Mip555Join((Mip555Spread(p0) + Mip555Spread(p1) + 0x00200401) >> 1);
}

struct MipArgb1555 {
    enum { BYTES = 2 };
    static u32  Load (const u8 * p) { return MipLoad16(p); }
    static void Store (u8 * p, u32 v) { MipStore16(p, v); }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) {
        u32 k = (p0 >> 15) + (p1 >> 15) + (p2 >> 15) + (p3 >> 15);
        if (k == 0 || k == 4)
            return Mip555Mean4(p0, p1, p2, p3) | (p0 & 0x8000);
        const u32 p[4] = { p0, p1, p2, p3 };
        u32       sums[3] = { 0, 0, 0 };
        for (u32 v : p) {
            if (!(v & 0x8000))
                continue;
            sums[0] += v & 0x1F;
            sums[1] += (v >> 5) & 0x1F;
            sums[2] += (v >> 10) & 0x1F;
        }
        return (k >= 2 ? 0x8000 : 0) | (sums[2] / k) << 10 | (sums[1] / k) << 5 | (sums[0] / k);
    }
    static u32 Mean2 (u32 p0, u32 p1) {
        if ((p0 ^ p1) & 0x8000)
            return (p0 & 0x8000) ? p0 : p1;
        return Mip555Mean2(p0, p1) | (p0 & 0x8000);
    }
};

struct MipRgb888 {
    enum { BYTES = 3 };
    static u32  Load (const u8 * p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16); }
    static void Store (u8 * p, u32 v) {
        p[0] = (u8)v;
        p[1] = (u8)(v >> 8);
        p[2] = (u8)(v >> 16);
    }
    static u32 Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return MipMean4Bytes(p0, p1, p2, p3); }
    static u32 Mean2 (u32 p0, u32 p1) { return MipMean2Bytes(p0, p1); }
};

// 565: blue at bit 0, red at 11, green moved to 21.
struct MipRgb565 {
    enum { BYTES = 2 };
    static u32  Load (const u8 * p) { return MipLoad16(p); }
    static void Store (u8 * p, u32 v) { MipStore16(p, v); }
    static u32  Spread (u32 v) { return (v & 0xF81F) | ((v & 0x07E0) << 16); }
    static u32  Join (u32 s) { return (s & 0xF81F) | ((s >> 16) & 0x07E0); }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) {
        return Join((Spread(p0) + Spread(p1) + Spread(p2) + Spread(p3) + 0x00401002) >> 2);
    }
    static u32 Mean2 (u32 p0, u32 p1) { return Join((Spread(p0) + Spread(p1) + 0x00200801) >> 1); }
};

// Bit 15 never enters the spread fields, so the result's is always 0.
struct MipRgb555 {
    enum { BYTES = 2 };
    static u32  Load (const u8 * p) { return MipLoad16(p); }
    static void Store (u8 * p, u32 v) { MipStore16(p, v); }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return Mip555Mean4(p0, p1, p2, p3); }
    static u32  Mean2 (u32 p0, u32 p1) { return Mip555Mean2(p0, p1); }
};

// Luminance in byte 0, alpha moved from byte 1 to byte 2.
struct MipAl88 {
    enum { BYTES = 2 };
    static u32  Load (const u8 * p) { return MipLoad16(p); }
    static void Store (u8 * p, u32 v) { MipStore16(p, v); }
    static u32  Spread (u32 v) { return (v | (v << 8)) & 0x00FF00FF; }
    static u32  Join (u32 s) { return (s & 0xFF) | ((s >> 8) & 0xFF00); }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) {
        u32 a = p0 >> 8;
        if (a == (p1 >> 8) && a == (p2 >> 8) && a == (p3 >> 8))
            return Join(((Spread(p0) + Spread(p1) + Spread(p2) + Spread(p3) + 0x00020002) >> 2) & 0x00FF00FF);
        const u32 p[4] = { p0, p1, p2, p3 };
        return MipWeighted<8, 1>(p);
    }
    static u32 Mean2 (u32 p0, u32 p1) {
        if ((p0 >> 8) == (p1 >> 8))
            return Join(((Spread(p0) + Spread(p1) + 0x00010001) >> 1) & 0x00FF00FF);
        const u32 p[2] = { p0, p1 };
        return MipWeighted<8, 1>(p);
    }
};

// Luminance in bits 0-3, alpha moved from bits 4-7 to 8-11.
struct MipAl44 {
    enum { BYTES = 1 };
    static u32  Load (const u8 * p) { return *p; }
    static void Store (u8 * p, u32 v) { *p = (u8)v; }
    static u32  Spread (u32 v) { return (v | (v << 4)) & 0x0F0F; }
    static u32  Join (u32 s) { return (s & 0x0F) | ((s >> 4) & 0xF0); }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) {
        u32 a = p0 >> 4;
        if (a == (p1 >> 4) && a == (p2 >> 4) && a == (p3 >> 4))
            return Join(((Spread(p0) + Spread(p1) + Spread(p2) + Spread(p3) + 0x0202) >> 2) & 0x0F0F);
        const u32 p[4] = { p0, p1, p2, p3 };
        return MipWeighted<4, 1>(p);
    }
    static u32 Mean2 (u32 p0, u32 p1) {
        if ((p0 >> 4) == (p1 >> 4))
            return Join(((Spread(p0) + Spread(p1) + 0x0101) >> 1) & 0x0F0F);
        const u32 p[2] = { p0, p1 };
        return MipWeighted<4, 1>(p);
    }
};

struct Mip8Bit {
    enum { BYTES = 1 };
    static u32  Load (const u8 * p) { return *p; }
    static void Store (u8 * p, u32 v) { *p = (u8)v; }
    static u32  Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return (p0 + p1 + p2 + p3 + 2) >> 2; }
    static u32  Mean2 (u32 p0, u32 p1) { return (p0 + p1 + 1) >> 1; }
};

//============================================================================
// The uncompressed filters: one loop per direction over any layout.
//============================================================================
template <class L>
class TImgMipPacked : public CImgMipFilter {
public:
    explicit TImgMipPacked (unsigned format) : CImgMipFilter(format) {}

    void ShrinkXY (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const override {
        size_t dp = destPitch ? destPitch : (size_t)nextDims.x * L::BYTES;
        size_t sp = sourcePitch ? sourcePitch : (size_t)nextDims.x * 2 * L::BYTES;
        for (u32 y = 0; y < nextDims.y; ++y) {
            u8 *       d  = (u8 *)dest + y * dp;
            const u8 * s0 = (const u8 *)source + 2 * y * sp;
            const u8 * s1 = s0 + sp;
            for (u32 x = 0; x < nextDims.x; ++x, d += L::BYTES, s0 += 2 * L::BYTES, s1 += 2 * L::BYTES)
                L::Store(d, L::Mean4(L::Load(s0), L::Load(s0 + L::BYTES), L::Load(s1), L::Load(s1 + L::BYTES)));
        }
    }

    void ShrinkX (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const override {
        size_t dp = destPitch ? destPitch : (size_t)nextDims.x * L::BYTES;
        size_t sp = sourcePitch ? sourcePitch : (size_t)nextDims.x * 2 * L::BYTES;
        for (u32 y = 0; y < nextDims.y; ++y) {
            u8 *       d = (u8 *)dest + y * dp;
            const u8 * s = (const u8 *)source + y * sp;
            for (u32 x = 0; x < nextDims.x; ++x, d += L::BYTES, s += 2 * L::BYTES)
                L::Store(d, L::Mean2(L::Load(s), L::Load(s + L::BYTES)));
        }
    }

    void ShrinkY (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const override {
        size_t dp = destPitch ? destPitch : (size_t)nextDims.x * L::BYTES;
        size_t sp = sourcePitch ? sourcePitch : (size_t)nextDims.x * L::BYTES;
        for (u32 y = 0; y < nextDims.y; ++y) {
            u8 *       d  = (u8 *)dest + y * dp;
            const u8 * s0 = (const u8 *)source + 2 * y * sp;
            const u8 * s1 = s0 + sp;
            for (u32 x = 0; x < nextDims.x; ++x, d += L::BYTES, s0 += L::BYTES, s1 += L::BYTES)
                L::Store(d, L::Mean2(L::Load(s0), L::Load(s1)));
        }
    }
};

//============================================================================
// Codings of the compressed filters. The blocks are decoded without the
// codec's own colour-mode step: the premultiplied formats are made straight
// here by ImgMipUnpremultiply, and the brightness format is averaged as it
// is stored.
//============================================================================
struct MipDxt1 {
    enum { BLOCK_BYTES = 8, DECODE_ALPHA = IMG_DXT_ALPHA_1BIT, DECODE_COLOR = IMG_DXT_COLOR_PLAIN };
    enum { ENCODE_ALPHA = IMG_DXT_ALPHA_1BIT, ENCODE_COLOR = IMG_DXT_COLOR_PLAIN, UNPREMULTIPLY = 0 };
    static u32 Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return MipOpaque4Argb(p0, p1, p2, p3); }
    static u32 Mean2 (u32 p0, u32 p1) { return MipOpaque2Argb(p0, p1); }
};

template <unsigned ALPHA, unsigned COLOR, unsigned UNPREMULT>
struct MipDxtWeighted {
    enum { BLOCK_BYTES = 16, DECODE_ALPHA = ALPHA, DECODE_COLOR = IMG_DXT_COLOR_PLAIN };
    enum { ENCODE_ALPHA = ALPHA, ENCODE_COLOR = COLOR, UNPREMULTIPLY = UNPREMULT };
    static u32 Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return ImgMipBlendArgb4(p0, p1, p2, p3); }
    static u32 Mean2 (u32 p0, u32 p1) { return ImgMipBlendArgb2(p0, p1); }
};

using MipDxt2 = MipDxtWeighted<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT, 1>;
using MipDxt3 = MipDxtWeighted<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN, 0>;
using MipDxt4 = MipDxtWeighted<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULT, 1>;
using MipDxt5 = MipDxtWeighted<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN, 0>;

// Colour decodes as 0, so the plain mean of all four bytes is the alpha's.
struct MipDxtA {
    enum { BLOCK_BYTES = 8, DECODE_ALPHA = IMG_DXT_ALPHA_INTERP, DECODE_COLOR = IMG_DXT_COLOR_NONE };
    enum { ENCODE_ALPHA = IMG_DXT_ALPHA_INTERP, ENCODE_COLOR = IMG_DXT_COLOR_NONE, UNPREMULTIPLY = 0 };
    static u32 Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return MipMean4Bytes(p0, p1, p2, p3); }
    static u32 Mean2 (u32 p0, u32 p1) { return MipMean2Bytes(p0, p1); }
};

struct MipDxtL {
    enum { BLOCK_BYTES = 16, DECODE_ALPHA = IMG_DXT_ALPHA_INTERP, DECODE_COLOR = IMG_DXT_COLOR_PLAIN };
    enum { ENCODE_ALPHA = IMG_DXT_ALPHA_INTERP, ENCODE_COLOR = IMG_DXT_COLOR_PLAIN, UNPREMULTIPLY = 0 };
    static u32 Mean4 (u32 p0, u32 p1, u32 p2, u32 p3) { return MipMean4Bytes(p0, p1, p2, p3); }
    static u32 Mean2 (u32 p0, u32 p1) { return MipMean2Bytes(p0, p1); }
};

enum EMipDir { MIP_XY, MIP_X, MIP_Y };

//============================================================================
// The compressed filters: each destination block gathers its filtered
// pixels from up to four source blocks and is encoded once.
//============================================================================
template <class D>
class TImgMipDxt : public CImgMipFilter {
public:
    explicit TImgMipDxt (unsigned format) : CImgMipFilter(format) {}

    void ShrinkXY (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const override {
        Shrink(MIP_XY, (u8 *)dest, destPitch, nextDims, (const u8 *)source, sourcePitch);
    }
    void ShrinkX (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const override {
        Shrink(MIP_X, (u8 *)dest, destPitch, nextDims, (const u8 *)source, sourcePitch);
    }
    void ShrinkY (void * dest, u32 destPitch, Coord2u nextDims, const void * source, u32 sourcePitch) const override {
        Shrink(MIP_Y, (u8 *)dest, destPitch, nextDims, (const u8 *)source, sourcePitch);
    }

private:
    static size_t BlockPitch (u32 width) { return (size_t)((width + 3) >> 2) * D::BLOCK_BYTES; }

    static void Decode (u32 (&pixels)[16], const u8 * block) {
        ImgDxtDecodeBlock(pixels, block, D::DECODE_ALPHA, D::DECODE_COLOR);
        if (D::UNPREMULTIPLY) {
            for (u32 & pixel : pixels)
                pixel = ImgMipUnpremultiply(pixel);
        }
    }

    static void Shrink (EMipDir dir, u8 * dest, u32 destPitch, Coord2u nextDims, const u8 * source, u32 sourcePitch) {
        size_t dp = destPitch ? destPitch : BlockPitch(nextDims.x);
        size_t sp = sourcePitch ? sourcePitch : BlockPitch(dir == MIP_Y ? nextDims.x : 2 * nextDims.x);
        for (u32 y0 = 0; y0 < nextDims.y; y0 += 4) {
            u8 *       d      = dest + (size_t)(y0 >> 2) * dp;
            // Halving the height takes two source block rows per destination row.
            const u8 * srcRow = source + (size_t)(dir == MIP_X ? y0 >> 2 : y0 >> 1) * sp;
            for (u32 x0 = 0; x0 < nextDims.x; x0 += 4, d += D::BLOCK_BYTES) {
                u32 pixels[16];
                u32 out[16];
                if (dir == MIP_XY) {
                    // A block whose pixels fall outside the new level is not
                    // decoded: the one decoded last pads the destination.
                    for (u32 j = 0; j < 2; ++j) {
                        for (u32 i = 0; i < 2; ++i) {
                            if ((i == 0 && j == 0) || (x0 + 2 * i < nextDims.x && y0 + 2 * j < nextDims.y))
                                Decode(pixels, srcRow + j * sp + (size_t)((x0 >> 1) + i) * D::BLOCK_BYTES);
                            for (u32 v = 0; v < 2; ++v) {
                                for (u32 u = 0; u < 2; ++u) {
                                    const u32 * s = pixels + 8 * v + 2 * u;
                                    out[4 * (2 * j + v) + 2 * i + u] = D::Mean4(s[0], s[1], s[4], s[5]);
                                }
                            }
                        }
                    }
                }
                else if (dir == MIP_X) {
                    for (u32 i = 0; i < 2; ++i) {
                        if (i == 0 || x0 + 2 * i < nextDims.x)
                            Decode(pixels, srcRow + (size_t)((x0 >> 1) + i) * D::BLOCK_BYTES);
                        for (u32 r = 0; r < 4; ++r) {
                            for (u32 u = 0; u < 2; ++u)
                                out[4 * r + 2 * i + u] = D::Mean2(pixels[4 * r + 2 * u], pixels[4 * r + 2 * u + 1]);
                        }
                    }
                }
                else {
                    for (u32 j = 0; j < 2; ++j) {
                        if (j == 0 || y0 + 2 * j < nextDims.y)
                            Decode(pixels, srcRow + j * sp + (size_t)(x0 >> 2) * D::BLOCK_BYTES);
                        for (u32 v = 0; v < 2; ++v) {
                            for (u32 c = 0; c < 4; ++c)
                                out[4 * (2 * j + v) + c] = D::Mean2(pixels[8 * v + c], pixels[8 * v + 4 + c]);
                        }
                    }
                }
                u32      words[4];
                unsigned count = 0;
                ImgDxtEncodeBlock(words, &count, out, D::ENCODE_ALPHA, D::ENCODE_COLOR);
                memcpy(d, words, count * sizeof(u32));
            }
        }
    }
};

} // namespace

//============================================================================
// The filter classes and their registrations, in this order.
//============================================================================
#define MIP_FILTER_CLASS(name, base)                                 \
    class name : public base {                                       \
    public:                                                          \
        explicit name (unsigned format) : base(format) {}            \
    }

MIP_FILTER_CLASS(CImgMipArgb8888, TImgMipPacked<MipArgb8888>);
MIP_FILTER_CLASS(CImgMipArgb4444, TImgMipPacked<MipArgb4444>);
MIP_FILTER_CLASS(CImgMipArgb1555, TImgMipPacked<MipArgb1555>);
MIP_FILTER_CLASS(CImgMipRgb888, TImgMipPacked<MipRgb888>);
MIP_FILTER_CLASS(CImgMipRgb565, TImgMipPacked<MipRgb565>);
MIP_FILTER_CLASS(CImgMipRgb555, TImgMipPacked<MipRgb555>);
MIP_FILTER_CLASS(CImgMipAl88, TImgMipPacked<MipAl88>);
MIP_FILTER_CLASS(CImgMipAl44, TImgMipPacked<MipAl44>);
MIP_FILTER_CLASS(CImgMip8Bit, TImgMipPacked<Mip8Bit>);
MIP_FILTER_CLASS(CImgMipDxt1, TImgMipDxt<MipDxt1>);
MIP_FILTER_CLASS(CImgMipDxt2, TImgMipDxt<MipDxt2>);
MIP_FILTER_CLASS(CImgMipDxt3, TImgMipDxt<MipDxt3>);
MIP_FILTER_CLASS(CImgMipDxt4, TImgMipDxt<MipDxt4>);
MIP_FILTER_CLASS(CImgMipDxt5, TImgMipDxt<MipDxt5>);
MIP_FILTER_CLASS(CImgMipDxtA, TImgMipDxt<MipDxtA>);
MIP_FILTER_CLASS(CImgMipDxtL, TImgMipDxt<MipDxtL>);

static const CImgMipArgb8888 s_mipArgb8888(GR_FORMAT_ARGB8888);
static const CImgMipArgb8888 s_mipAbgr8888(GR_FORMAT_ABGR8888);
static const CImgMipArgb8888 s_mipXrgb8888(GR_FORMAT_XRGB8888);
static const CImgMipArgb4444 s_mipArgb4444(GR_FORMAT_ARGB4444);
static const CImgMipArgb1555 s_mipArgb1555(GR_FORMAT_ARGB1555);
static const CImgMipRgb888   s_mipRgb888(GR_FORMAT_RGB888);
static const CImgMipRgb888   s_mipBgr888(GR_FORMAT_BGR888);
static const CImgMipRgb565   s_mipRgb565(GR_FORMAT_RGB565);
static const CImgMipRgb555   s_mipRgb555(GR_FORMAT_RGB555);
static const CImgMipAl88     s_mipAl88(GR_FORMAT_AL88);
static const CImgMipAl44     s_mipAl44(GR_FORMAT_AL44);
static const CImgMip8Bit     s_mipAl8(GR_FORMAT_AL8);
static const CImgMip8Bit     s_mipL8(GR_FORMAT_L8);
static const CImgMip8Bit     s_mipA8(GR_FORMAT_A8);
static const CImgMipDxt1     s_mipDxt1(GR_FORMAT_DXT1);
static const CImgMipDxt2     s_mipDxt2(GR_FORMAT_DXT2);
static const CImgMipDxt3     s_mipDxt3(GR_FORMAT_DXT3);
static const CImgMipDxt4     s_mipDxt4(GR_FORMAT_DXT4);
static const CImgMipDxt5     s_mipDxt5(GR_FORMAT_DXT5);
static const CImgMipDxtA     s_mipDxtA(GR_FORMAT_DXTA);
static const CImgMipDxtL     s_mipDxtL(GR_FORMAT_DXTL);

//============================================================================
// ImgMipBuild
//============================================================================
static u32 MipLevelDim (u32 dim, u32 level) {
    u32 v = level < 32 ? dim >> level : 0;
    return v ? v : 1;
}

void ImgMipBuild (void * const * bits, unsigned format, Coord2u dims, const u32 * pitches,
                  u32 levelsProvided, u32 levelsRequested) {
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(levelsProvided);
    ASSERT(levelsProvided <= levelsRequested);
    const CImgMipFilter * shrink = MipFind(format);
    ASSERT(shrink);

    Coord2u prevDims    = { MipLevelDim(dims.x, levelsProvided - 1), MipLevelDim(dims.y, levelsProvided - 1) };
    u32     sourcePitch = pitches ? pitches[levelsProvided - 1] : 0;
    for (u32 level = levelsProvided; level < levelsRequested; ++level) {
        ASSERT((prevDims.x == 1) || !(prevDims.x & 1));
        ASSERT((prevDims.y == 1) || !(prevDims.y & 1));
        Coord2u nextDims  = { prevDims.x > 1 ? prevDims.x >> 1 : 1, prevDims.y > 1 ? prevDims.y >> 1 : 1 };
        u32     destPitch = pitches ? pitches[level] : 0;
        if (nextDims.x < prevDims.x) {
            if (nextDims.y < prevDims.y)
                shrink->ShrinkXY(bits[level], destPitch, nextDims, bits[level - 1], sourcePitch);
            else
                shrink->ShrinkX(bits[level], destPitch, nextDims, bits[level - 1], sourcePitch);
        }
        else {
            ASSERT(prevDims.y > nextDims.y);
            shrink->ShrinkY(bits[level], destPitch, nextDims, bits[level - 1], sourcePitch);
        }
        prevDims    = nextDims;
        sourcePitch = destPitch;
    }
}
