// ImgConvBlend: the converters that draw a source over an uncompressed destination by the source's alpha.
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgConvInt.h"

const u8 g_imgConvBlendLink = 0;

//============================================================================
// Sides. Each format on either side of a blend is widened to ARGB 8888 with
// the converters' own rules, and the destination narrowed back the same way,
// so a blend of weight 0 writes back exactly what it read (for the formats
// whose widening loses nothing).
//============================================================================
struct ImgBlendWord {
    enum { BYTES = 4 };
    static u32 Widen (const u8 * p, const u32 *) { return ImgConvRead32(p); }
    static void Narrow (u8 * p, u32 argb, const u8 *) { ImgConvWrite32(p, argb); }
};

// An XRGB destination under an ARGB source has no alpha of its own, so the
// source's alpha is what its top byte ends up holding.
struct ImgBlendXrgbUnder {
    enum { BYTES = 4 };
    static u32 Widen (const u8 * p, const u32 *) { return ImgConvRead32(p) & 0x00FFFFFF; }
    static void Narrow (u8 * p, u32 argb, const u8 *) { ImgConvWrite32(p, argb); }
};

struct ImgBlendArgb4444 {
    enum { BYTES = 2 };
    static u32 Widen (const u8 * p, const u32 *) { return ImgConvWiden4444(ImgConvRead16(p)); }
    static void Narrow (u8 * p, u32 argb, const u8 *) { ImgConvWrite16(p, ImgConvNarrow4444(argb)); }
};

struct ImgBlendArgb1555 {
    enum { BYTES = 2 };
    static u32 Widen (const u8 * p, const u32 *) { return ImgConvWiden1555(ImgConvRead16(p)); }
    static void Narrow (u8 * p, u32 argb, const u8 *) { ImgConvWrite16(p, ImgConvNarrow1555(argb)); }
};

struct ImgBlendRgb888 {
    enum { BYTES = 3 };
    static u32 Widen (const u8 * p, const u32 *) { return ImgConvRead24(p) | 0xFF000000; }
    static void Narrow (u8 * p, u32 argb, const u8 *) { ImgConvWrite24(p, argb); }
};

struct ImgBlendRgb565 {
    enum { BYTES = 2 };
    static u32 Widen (const u8 * p, const u32 *) { return ImgConvWiden565(ImgConvRead16(p)); }
    static void Narrow (u8 * p, u32 argb, const u8 *) { ImgConvWrite16(p, ImgConvNarrow565(argb)); }
};

struct ImgBlendRgb555 {
    enum { BYTES = 2 };
    static u32 Widen (const u8 * p, const u32 *) { return ImgConvWiden555(ImgConvRead16(p)); }
    static void Narrow (u8 * p, u32 argb, const u8 *) { ImgConvWrite16(p, ImgConvNarrow555(argb)); }
};

struct ImgBlendAl88 {
    enum { BYTES = 2 };
    static u32 Widen (const u8 * p, const u32 *) { return ((u32)p[1] << 24) | (p[0] * 0x010101u); }
    static void Narrow (u8 * p, u32 argb, const u8 *) {
        p[0] = (u8)ImgConvLuminance(argb);
        p[1] = (u8)(argb >> 24);
    }
};

struct ImgBlendAl44 {
    enum { BYTES = 1 };
    static u32 Widen (const u8 * p, const u32 *) {
        return (EQ_UP(8, 4, *p >> 4) << 24) | (EQ_UP(8, 4, *p & 0xF) * 0x010101u);
    }
    static void Narrow (u8 * p, u32 argb, const u8 *) {
        *p = (u8)(ImgConvDn4(ImgConvLuminance(argb)) | (ImgConvDn4(argb >> 24) << 4));
    }
};

// One byte serves as both grey and alpha; the luminance is what is kept.
struct ImgBlendAl8 {
    enum { BYTES = 1 };
    static u32 Widen (const u8 * p, const u32 *) { return *p * 0x01010101u; }
    static void Narrow (u8 * p, u32 argb, const u8 *) { *p = (u8)ImgConvLuminance(argb); }
};

struct ImgBlendL8 {
    enum { BYTES = 1 };
    static u32 Widen (const u8 * p, const u32 *) { return 0xFF000000 | (*p * 0x010101u); }
    static void Narrow (u8 * p, u32 argb, const u8 *) { *p = (u8)ImgConvLuminance(argb); }
};

struct ImgBlendA8 {
    enum { BYTES = 1 };
    static u32 Widen (const u8 * p, const u32 *) { return ((u32)*p << 24) | 0x00FFFFFF; }
    static void Narrow (u8 * p, u32 argb, const u8 *) { *p = (u8)(argb >> 24); }
};

struct ImgBlendP8 {
    enum { BYTES = 1 };
    static u32 Widen (const u8 * p, const u32 * palette) { return palette[*p]; }
    static void Narrow (u8 * p, u32 argb, const u8 * inverse) { *p = ImgConvNarrowP8(argb, inverse); }
};

//============================================================================
// Pixel by pixel: each destination pixel is read, blended and written back
// in place.
//============================================================================
template <class Dest, class Source>
class CImgConvBlendPixels : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       destRow   = (u8 *)destBits;
        const u8 * sourceRow = (const u8 *)sourceBits;
        for (u32 y = 0; y < dims.y; ++y, destRow += destPitch, sourceRow += sourcePitch) {
            u8 *       dest   = destRow;
            const u8 * source = sourceRow;
            for (u32 x = 0; x < dims.x; ++x, dest += Dest::BYTES, source += Source::BYTES) {
                u32 blended = ImgConvBlend(Source::Widen(source, sourcePalette), Dest::Widen(dest, destPalette));
                Dest::Narrow(dest, blended, destInverse);
            }
        }
    }
};

#define IMG_CONV_BLEND(name, DestSide, SourceSide, destFormat, sourceFormat) \
    static CImgConvBlendPixels<DestSide, SourceSide> name(destFormat, sourceFormat, GR_BLT_BLEND)

// ARGB 8888 and XRGB 8888 over themselves share one class: the top byte of
// an XRGB pixel stands in for the alpha on both sides.
IMG_CONV_BLEND(s_argb8888BlendArgb8888, ImgBlendWord, ImgBlendWord, GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_xrgb8888BlendXrgb8888, ImgBlendWord, ImgBlendWord, GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888);
IMG_CONV_BLEND(s_xrgb8888BlendArgb8888, ImgBlendXrgbUnder, ImgBlendWord, GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888);

IMG_CONV_BLEND(s_argb4444BlendArgb4444, ImgBlendArgb4444, ImgBlendArgb4444, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444);
IMG_CONV_BLEND(s_argb1555BlendArgb1555, ImgBlendArgb1555, ImgBlendArgb1555, GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555);
IMG_CONV_BLEND(s_al88BlendAl88, ImgBlendAl88, ImgBlendAl88, GR_FORMAT_AL88, GR_FORMAT_AL88);
IMG_CONV_BLEND(s_al44BlendAl44, ImgBlendAl44, ImgBlendAl44, GR_FORMAT_AL44, GR_FORMAT_AL44);
IMG_CONV_BLEND(s_al8BlendAl8, ImgBlendAl8, ImgBlendAl8, GR_FORMAT_AL8, GR_FORMAT_AL8);
IMG_CONV_BLEND(s_a8BlendA8, ImgBlendA8, ImgBlendA8, GR_FORMAT_A8, GR_FORMAT_A8);

IMG_CONV_BLEND(s_argb4444BlendArgb8888, ImgBlendArgb4444, ImgBlendWord, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_argb1555BlendArgb8888, ImgBlendArgb1555, ImgBlendWord, GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_rgb888BlendArgb8888, ImgBlendRgb888, ImgBlendWord, GR_FORMAT_RGB888, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_rgb565BlendArgb8888, ImgBlendRgb565, ImgBlendWord, GR_FORMAT_RGB565, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_rgb555BlendArgb8888, ImgBlendRgb555, ImgBlendWord, GR_FORMAT_RGB555, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_al88BlendArgb8888, ImgBlendAl88, ImgBlendWord, GR_FORMAT_AL88, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_al44BlendArgb8888, ImgBlendAl44, ImgBlendWord, GR_FORMAT_AL44, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_al8BlendArgb8888, ImgBlendAl8, ImgBlendWord, GR_FORMAT_AL8, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_l8BlendArgb8888, ImgBlendL8, ImgBlendWord, GR_FORMAT_L8, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_a8BlendArgb8888, ImgBlendA8, ImgBlendWord, GR_FORMAT_A8, GR_FORMAT_ARGB8888);
IMG_CONV_BLEND(s_p8BlendArgb8888, ImgBlendP8, ImgBlendWord, GR_FORMAT_P8, GR_FORMAT_ARGB8888);

//============================================================================
// P 8 over P 8 cannot mix two palettes' colours into an index worth having:
// each pixel takes the source's colour where it is opaque enough to show,
// else keeps the destination's, and is then indexed in the destination's
// palette.
//============================================================================
class CImgConvBlendPalette : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       destRow   = (u8 *)destBits;
        const u8 * sourceRow = (const u8 *)sourceBits;
        for (u32 y = 0; y < dims.y; ++y, destRow += destPitch, sourceRow += sourcePitch) {
            for (u32 x = 0; x < dims.x; ++x) {
                u32 color = sourcePalette[sourceRow[x]];
                if (!(color & 0x80000000))
                    color = destPalette[destRow[x]];
                destRow[x] = ImgConvNarrowP8(color, destInverse);
            }
        }
    }
};

static CImgConvBlendPalette s_p8BlendP8(GR_FORMAT_P8, GR_FORMAT_P8, GR_BLT_BLEND);
