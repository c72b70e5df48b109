// ImgConv: the converters between uncompressed formats: copies, the ways into and out of ARGB 8888, direct pairs.
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgConvInt.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"

const u8 g_imgConvLink = 0;

//============================================================================
// Copies: one class per unit size. A unit is a pixel, or a 4 x 4 block for
// the block formats, whose rectangle is ceil(dims / 4) units each way.
//============================================================================
template <u32 UNIT_BYTES, u32 UNIT_DIM>
class CImgConvCopy : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        size_t rowBytes = (size_t)((dims.x + UNIT_DIM - 1) / UNIT_DIM) * UNIT_BYTES;
        u32    rows     = (dims.y + UNIT_DIM - 1) / UNIT_DIM;
        // Rows that follow each other without a gap move as one piece; any
        // gap belongs to the caller and must not be touched.
        if (destPitch == rowBytes && sourcePitch == rowBytes) {
            MemCopy(destBits, sourceBits, rowBytes * rows);
            return;
        }
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        for (u32 row = 0; row < rows; ++row, dest += destPitch, source += sourcePitch)
            MemCopy(dest, source, rowBytes);
    }
};

static CImgConvCopy<4, 1>  s_copyArgb8888(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0);
static CImgConvCopy<4, 1>  s_copyXrgb8888(GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, 0);
static CImgConvCopy<4, 1>  s_copyR32f(GR_FORMAT_R32F, GR_FORMAT_R32F, 0);
static CImgConvCopy<3, 1>  s_copyRgb888(GR_FORMAT_RGB888, GR_FORMAT_RGB888, 0);
static CImgConvCopy<3, 1>  s_copyRgb888Blend(GR_FORMAT_RGB888, GR_FORMAT_RGB888, GR_BLT_BLEND);
static CImgConvCopy<2, 1>  s_copyArgb4444(GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444, 0);
static CImgConvCopy<2, 1>  s_copyArgb1555(GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0);
static CImgConvCopy<2, 1>  s_copyRgb565(GR_FORMAT_RGB565, GR_FORMAT_RGB565, 0);
static CImgConvCopy<2, 1>  s_copyRgb555(GR_FORMAT_RGB555, GR_FORMAT_RGB555, 0);
static CImgConvCopy<2, 1>  s_copyAl88(GR_FORMAT_AL88, GR_FORMAT_AL88, 0);
static CImgConvCopy<2, 1>  s_copyVu88(GR_FORMAT_VU88, GR_FORMAT_VU88, 0);
// Blending over a format without alpha replaces the pixel.
static CImgConvCopy<2, 1>  s_copyRgb565Blend(GR_FORMAT_RGB565, GR_FORMAT_RGB565, GR_BLT_BLEND);
static CImgConvCopy<2, 1>  s_copyRgb555Blend(GR_FORMAT_RGB555, GR_FORMAT_RGB555, GR_BLT_BLEND);
static CImgConvCopy<2, 1>  s_copyVu88Blend(GR_FORMAT_VU88, GR_FORMAT_VU88, GR_BLT_BLEND);
static CImgConvCopy<1, 1>  s_copyAl44(GR_FORMAT_AL44, GR_FORMAT_AL44, 0);
static CImgConvCopy<1, 1>  s_copyAl8(GR_FORMAT_AL8, GR_FORMAT_AL8, 0);
static CImgConvCopy<1, 1>  s_copyL8(GR_FORMAT_L8, GR_FORMAT_L8, 0);
static CImgConvCopy<1, 1>  s_copyA8(GR_FORMAT_A8, GR_FORMAT_A8, 0);
static CImgConvCopy<1, 1>  s_copyP8(GR_FORMAT_P8, GR_FORMAT_P8, 0);
static CImgConvCopy<1, 1>  s_copyL8Blend(GR_FORMAT_L8, GR_FORMAT_L8, GR_BLT_BLEND);
static CImgConvCopy<8, 4>  s_copyDxt1(GR_FORMAT_DXT1, GR_FORMAT_DXT1, 0);
static CImgConvCopy<8, 4>  s_copyDxta(GR_FORMAT_DXTA, GR_FORMAT_DXTA, 0);
static CImgConvCopy<8, 4>  s_copyDxtaBlend(GR_FORMAT_DXTA, GR_FORMAT_DXTA, GR_BLT_BLEND);
static CImgConvCopy<16, 4> s_copyDxt2(GR_FORMAT_DXT2, GR_FORMAT_DXT2, 0);
static CImgConvCopy<16, 4> s_copyDxt3(GR_FORMAT_DXT3, GR_FORMAT_DXT3, 0);
static CImgConvCopy<16, 4> s_copyDxt4(GR_FORMAT_DXT4, GR_FORMAT_DXT4, 0);
static CImgConvCopy<16, 4> s_copyDxt5(GR_FORMAT_DXT5, GR_FORMAT_DXT5, 0);
static CImgConvCopy<16, 4> s_copyDxtl(GR_FORMAT_DXTL, GR_FORMAT_DXTL, 0);
static CImgConvCopy<16, 4> s_copyDxtn(GR_FORMAT_DXTN, GR_FORMAT_DXTN, 0);
static CImgConvCopy<16, 4> s_copyDxtlBlend(GR_FORMAT_DXTL, GR_FORMAT_DXTL, GR_BLT_BLEND);

//============================================================================
// Pixel by pixel. A rule gives its pixel sizes and turns one source pixel
// into one destination pixel; the palette and inverse palette reach the
// rules with a P 8 side.
//============================================================================
template <class Rule>
class CImgConvPixels : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       destRow   = (u8 *)destBits;
        const u8 * sourceRow = (const u8 *)sourceBits;
        for (u32 y = 0; y < dims.y; ++y, destRow += destPitch, sourceRow += sourcePitch)
            Row(destRow, sourceRow, dims.x, sourcePalette, destInverse);
    }

private:
    // The sides never overlap; runs of a fixed pixel count let the compiler
    // turn the rules that are plain arithmetic into vector code.
    static void Row (u8 * __restrict dest, const u8 * __restrict source, u32 width, const u32 * palette,
                     const u8 * inverse) {
        const u32 RUN = 8;
        u32       x   = 0;
        for (; x + RUN <= width; x += RUN, dest += RUN * Rule::DEST_BYTES, source += RUN * Rule::SOURCE_BYTES)
            for (u32 i = 0; i < RUN; ++i)
                Rule::Pixel(dest + i * Rule::DEST_BYTES, source + i * Rule::SOURCE_BYTES, palette, inverse);
        for (; x < width; ++x, dest += Rule::DEST_BYTES, source += Rule::SOURCE_BYTES)
            Rule::Pixel(dest, source, palette, inverse);
    }
};

// The rules' common shape: DEST_BYTES and SOURCE_BYTES, and Pixel.
#define IMG_CONV_RULE(name, destBytes, sourceBytes)                                                   \
    struct name {                                                                                     \
        enum { DEST_BYTES = destBytes, SOURCE_BYTES = sourceBytes };                                  \
        static inline void Pixel (u8 * dest, const u8 * source, const u32 * palette, const u8 * inverse); \
    };                                                                                                \
    inline void name::Pixel (u8 * dest, const u8 * source, [[maybe_unused]] const u32 * palette,       \
                             [[maybe_unused]] const u8 * inverse)

//----------------------------------------------------------------------------
// Widening into ARGB 8888
//----------------------------------------------------------------------------
IMG_CONV_RULE(ImgConvFromXrgb8888, 4, 4) {
    ImgConvWrite32(dest, ImgConvRead32(source) | 0xFF000000);
}

IMG_CONV_RULE(ImgConvFromArgb4444, 4, 2) {
    ImgConvWrite32(dest, ImgConvWiden4444(ImgConvRead16(source)));
}

IMG_CONV_RULE(ImgConvFromArgb1555, 4, 2) {
    ImgConvWrite32(dest, ImgConvWiden1555(ImgConvRead16(source)));
}

IMG_CONV_RULE(ImgConvFromRgb888, 4, 3) {
    ImgConvWrite32(dest, ImgConvRead24(source) | 0xFF000000);
}

IMG_CONV_RULE(ImgConvFromRgb565, 4, 2) {
    ImgConvWrite32(dest, ImgConvWiden565(ImgConvRead16(source)));
}

IMG_CONV_RULE(ImgConvFromRgb555, 4, 2) {
    ImgConvWrite32(dest, ImgConvWiden555(ImgConvRead16(source)));
}

// Depth and distance values belong in 0 to 1; anything else (NaN included)
// is clamped into a channel rather than left to wrap or to trip the floor.
IMG_CONV_RULE(ImgConvFromR32f, 4, 4) {
    float value;
    memcpy(&value, source, sizeof(value));
    u32 grey;
    if (!(value > 0.0f))
        grey = 0;
    else if (value >= 1.0f)
        grey = 255;
    else
        grey = MathFloorPos((float)(255.0f * value));
    ImgConvWrite32(dest, 0xFF000000 | (grey * 0x010101));
}

IMG_CONV_RULE(ImgConvFromAl88, 4, 2) {
    u32 v = ImgConvRead16(source);
    ImgConvWrite32(dest, ((v & 0xFF00) << 16) | ((v & 0xFF) * 0x010101));
}

IMG_CONV_RULE(ImgConvFromAl44, 4, 1) {
    u32 v = *source;
    ImgConvWrite32(dest, (EQ_UP(8, 4, v >> 4) << 24) | (EQ_UP(8, 4, v & 0xF) * 0x010101));
}

IMG_CONV_RULE(ImgConvFromAl8, 4, 1) {
    ImgConvWrite32(dest, *source * 0x01010101u);
}

IMG_CONV_RULE(ImgConvFromL8, 4, 1) {
    ImgConvWrite32(dest, 0xFF000000 | (*source * 0x010101u));
}

IMG_CONV_RULE(ImgConvFromA8, 4, 1) {
    ImgConvWrite32(dest, ((u32)*source << 24) | 0xFFFFFF);
}

IMG_CONV_RULE(ImgConvFromP8, 4, 1) {
    ImgConvWrite32(dest, palette[*source]);
}

// Signed bytes around 0 become unsigned channels around 128.
IMG_CONV_RULE(ImgConvFromVu88, 4, 2) {
    u32 red   = (source[0] + 128) & 0xFF;
    u32 green = (source[1] + 128) & 0xFF;
    ImgConvWrite32(dest, 0xFF0000FF | (red << 16) | (green << 8));
}

static CImgConvPixels<ImgConvFromXrgb8888> s_argb8888FromXrgb8888(GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, 0);
static CImgConvPixels<ImgConvFromArgb4444> s_argb8888FromArgb4444(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB4444, 0);
static CImgConvPixels<ImgConvFromArgb1555> s_argb8888FromArgb1555(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB1555, 0);
static CImgConvPixels<ImgConvFromRgb888>   s_argb8888FromRgb888(GR_FORMAT_ARGB8888, GR_FORMAT_RGB888, 0);
static CImgConvPixels<ImgConvFromRgb565>   s_argb8888FromRgb565(GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0);
static CImgConvPixels<ImgConvFromRgb555>   s_argb8888FromRgb555(GR_FORMAT_ARGB8888, GR_FORMAT_RGB555, 0);
static CImgConvPixels<ImgConvFromR32f>     s_argb8888FromR32f(GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0);
static CImgConvPixels<ImgConvFromAl88>     s_argb8888FromAl88(GR_FORMAT_ARGB8888, GR_FORMAT_AL88, 0);
static CImgConvPixels<ImgConvFromAl44>     s_argb8888FromAl44(GR_FORMAT_ARGB8888, GR_FORMAT_AL44, 0);
static CImgConvPixels<ImgConvFromAl8>      s_argb8888FromAl8(GR_FORMAT_ARGB8888, GR_FORMAT_AL8, 0);
static CImgConvPixels<ImgConvFromL8>       s_argb8888FromL8(GR_FORMAT_ARGB8888, GR_FORMAT_L8, 0);
static CImgConvPixels<ImgConvFromA8>       s_argb8888FromA8(GR_FORMAT_ARGB8888, GR_FORMAT_A8, 0);
static CImgConvPixels<ImgConvFromP8>       s_argb8888FromP8(GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0);
static CImgConvPixels<ImgConvFromVu88>     s_argb8888FromVu88(GR_FORMAT_ARGB8888, GR_FORMAT_VU88, 0);

//----------------------------------------------------------------------------
// Narrowing from ARGB 8888
//----------------------------------------------------------------------------
// The top byte goes along: it is don't-care to XRGB users, and keeping it
// lets an XRGB image carry an alpha through to a later conversion.
IMG_CONV_RULE(ImgConvToXrgb8888, 4, 4) {
    ImgConvWrite32(dest, ImgConvRead32(source));
}

IMG_CONV_RULE(ImgConvToArgb4444, 2, 4) {
    ImgConvWrite16(dest, ImgConvNarrow4444(ImgConvRead32(source)));
}

IMG_CONV_RULE(ImgConvToArgb1555, 2, 4) {
    ImgConvWrite16(dest, ImgConvNarrow1555(ImgConvRead32(source)));
}

IMG_CONV_RULE(ImgConvToRgb888, 3, 4) {
    ImgConvWrite24(dest, ImgConvRead32(source));
}

IMG_CONV_RULE(ImgConvToRgb565, 2, 4) {
    ImgConvWrite16(dest, ImgConvNarrow565(ImgConvRead32(source)));
}

IMG_CONV_RULE(ImgConvToRgb555, 2, 4) {
    ImgConvWrite16(dest, ImgConvNarrow555(ImgConvRead32(source)));
}

IMG_CONV_RULE(ImgConvToAl88, 2, 4) {
    u32 argb = ImgConvRead32(source);
    ImgConvWrite16(dest, ImgConvLuminance(argb) | ((argb >> 16) & 0xFF00));
}

IMG_CONV_RULE(ImgConvToAl44, 1, 4) {
    u32 argb = ImgConvRead32(source);
    *dest    = (u8)(ImgConvDn4(ImgConvLuminance(argb)) | (ImgConvDn4(argb >> 24) << 4));
}

// AL 8 keeps its one byte for both, and the luminance wins.
IMG_CONV_RULE(ImgConvToLuminance8, 1, 4) {
    *dest = (u8)ImgConvLuminance(ImgConvRead32(source));
}

IMG_CONV_RULE(ImgConvToA8, 1, 4) {
    *dest = source[3];
}

IMG_CONV_RULE(ImgConvToP8, 1, 4) {
    *dest = ImgConvNarrowP8(ImgConvRead32(source), inverse);
}

IMG_CONV_RULE(ImgConvToVu88, 2, 4) {
    dest[0] = (u8)(source[2] - 128);
    dest[1] = (u8)(source[1] - 128);
}

static CImgConvPixels<ImgConvToXrgb8888>   s_xrgb8888FromArgb8888(GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToArgb4444>   s_argb4444FromArgb8888(GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToArgb1555>   s_argb1555FromArgb8888(GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToRgb888>     s_rgb888FromArgb8888(GR_FORMAT_RGB888, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToRgb565>     s_rgb565FromArgb8888(GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToRgb555>     s_rgb555FromArgb8888(GR_FORMAT_RGB555, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToAl88>       s_al88FromArgb8888(GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToAl44>       s_al44FromArgb8888(GR_FORMAT_AL44, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToLuminance8> s_al8FromArgb8888(GR_FORMAT_AL8, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToLuminance8> s_l8FromArgb8888(GR_FORMAT_L8, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToA8>         s_a8FromArgb8888(GR_FORMAT_A8, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToP8>         s_p8FromArgb8888(GR_FORMAT_P8, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvToVu88>       s_vu88FromArgb8888(GR_FORMAT_VU88, GR_FORMAT_ARGB8888, 0);

//----------------------------------------------------------------------------
// Swapped channel orders and direct pairs
//----------------------------------------------------------------------------
// One exchange serves both directions.
IMG_CONV_RULE(ImgConvSwapRedBlue, 4, 4) {
    ImgConvWrite32(dest, ImgConvSwapRB(ImgConvRead32(source)));
}

IMG_CONV_RULE(ImgConvArgb8888ToBgr888, 3, 4) {
    dest[0] = source[2];
    dest[1] = source[1];
    dest[2] = source[0];
}

IMG_CONV_RULE(ImgConvRgb888ToBgr888, 3, 3) {
    dest[0] = source[2];
    dest[1] = source[1];
    dest[2] = source[0];
}

// An alpha mask as a white ARGB 4444 image, for devices without A 8.
IMG_CONV_RULE(ImgConvA8ToArgb4444, 2, 1) {
    ImgConvWrite16(dest, (ImgConvDn4(*source) << 12) | 0x0FFF);
}

IMG_CONV_RULE(ImgConvP8ToRgb888, 3, 1) {
    ImgConvWrite24(dest, palette[*source]);
}

IMG_CONV_RULE(ImgConvL8ToRgb565, 2, 1) {
    u32 v = *source;
    u32 five = ImgConvDn5(v);
    ImgConvWrite16(dest, (five << 11) | (ImgConvDn6(v) << 5) | five);
}

IMG_CONV_RULE(ImgConvArgb4444ToAbgr8888, 4, 2) {
    ImgConvWrite32(dest, ImgConvSwapRB(ImgConvWiden4444(ImgConvRead16(source))));
}

IMG_CONV_RULE(ImgConvP8ToAbgr8888, 4, 1) {
    ImgConvWrite32(dest, ImgConvSwapRB(palette[*source]));
}

IMG_CONV_RULE(ImgConvVu88ToUv88, 2, 2) {
    dest[0] = source[1];
    dest[1] = source[0];
}

static CImgConvPixels<ImgConvSwapRedBlue>        s_argb8888FromAbgr8888(GR_FORMAT_ARGB8888, GR_FORMAT_ABGR8888, 0);
static CImgConvPixels<ImgConvSwapRedBlue>        s_abgr8888FromArgb8888(GR_FORMAT_ABGR8888, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvArgb8888ToBgr888>   s_bgr888FromArgb8888(GR_FORMAT_BGR888, GR_FORMAT_ARGB8888, 0);
static CImgConvPixels<ImgConvRgb888ToBgr888>     s_bgr888FromRgb888(GR_FORMAT_BGR888, GR_FORMAT_RGB888, 0);
static CImgConvPixels<ImgConvA8ToArgb4444>       s_argb4444FromA8(GR_FORMAT_ARGB4444, GR_FORMAT_A8, 0);
static CImgConvPixels<ImgConvP8ToRgb888>         s_rgb888FromP8(GR_FORMAT_RGB888, GR_FORMAT_P8, 0);
static CImgConvPixels<ImgConvL8ToRgb565>         s_rgb565FromL8(GR_FORMAT_RGB565, GR_FORMAT_L8, 0);
static CImgConvPixels<ImgConvArgb4444ToAbgr8888> s_abgr8888FromArgb4444(GR_FORMAT_ABGR8888, GR_FORMAT_ARGB4444, 0);
static CImgConvPixels<ImgConvP8ToAbgr8888>       s_abgr8888FromP8(GR_FORMAT_ABGR8888, GR_FORMAT_P8, 0);
static CImgConvPixels<ImgConvVu88ToUv88>         s_uv88FromVu88(GR_FORMAT_UV88, GR_FORMAT_VU88, 0);
