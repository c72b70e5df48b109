// ImgConvDxt: the converters that decode, encode and transcode DXT blocks without blending.
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgConvInt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

const u8 g_imgConvDxtLink = 0;

//============================================================================
// Codings of their own here. DXTN is stored as DXT5 with its channels moved;
// DXTA has no colour, so its pixels are taken as white carrying the block's
// alpha.
//============================================================================
struct ImgConvDxtaWhite : ImgConvDxta {
    static u32 Decoded (u32 argb) { return argb | 0x00FFFFFF; }
};

// A normal map keeps its X in the alpha block, which has the best precision
// of the block, and leaves a neutral 128 where X was.
struct ImgConvDxtn : ImgConvDxt5 {
    static u32 Decoded (u32 argb) { return 0xFF000000 | ((argb >> 8) & 0xFF0000) | (argb & 0xFFFF); }
    static u32 ToEncode (u32 argb) { return ((argb << 8) & 0xFF000000) | 0x800000 | (argb & 0xFFFF); }
};

//============================================================================
// The uncompressed side: how a pixel is written from ARGB 8888 or read into it.
//============================================================================
struct ImgConvPutArgb8888 {
    enum { BYTES = 4 };
    static void Put (u8 * dest, u32 argb) { ImgConvWrite32(dest, argb); }
};

struct ImgConvPutAbgr8888 {
    enum { BYTES = 4 };
    static void Put (u8 * dest, u32 argb) { ImgConvWrite32(dest, ImgConvSwapRB(argb)); }
};

struct ImgConvPutBgr888 {
    enum { BYTES = 3 };
    static void Put (u8 * dest, u32 argb) { ImgConvWrite24(dest, ImgConvSwapRB(argb)); }
};

struct ImgConvPutArgb4444 {
    enum { BYTES = 2 };
    static void Put (u8 * dest, u32 argb) { ImgConvWrite16(dest, ImgConvNarrow4444(argb)); }
};

struct ImgConvPutArgb1555 {
    enum { BYTES = 2 };
    static void Put (u8 * dest, u32 argb) { ImgConvWrite16(dest, ImgConvNarrow1555(argb)); }
};

struct ImgConvPutRgb565 {
    enum { BYTES = 2 };
    static void Put (u8 * dest, u32 argb) { ImgConvWrite16(dest, ImgConvNarrow565(argb)); }
};

struct ImgConvPutL8 {
    enum { BYTES = 1 };
    static void Put (u8 * dest, u32 argb) { *dest = (u8)ImgConvLuminance(argb); }
};

struct ImgConvPutA8 {
    enum { BYTES = 1 };
    static void Put (u8 * dest, u32 argb) { *dest = (u8)(argb >> 24); }
};

//============================================================================
// Decode: whole blocks are decoded, but only the pixels inside dims are
// written, so an edge block never spills past the caller's rectangle.
//============================================================================
template <class Coding, class Dest>
class CImgConvDecode : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        ImgConvWalkBlocks(dims, [&](u32 x0, u32 y0) {
            u32 pixels[16];
            ImgDxtDecodeBlock(pixels, source + (size_t)(y0 / 4) * sourcePitch + (x0 / 4) * Coding::BLOCK_BYTES,
                              Coding::ALPHA_ENC, Coding::COLOR_MODE);
            if (x0 + IMG_CONV_BLOCK <= dims.x && y0 + IMG_CONV_BLOCK <= dims.y) {
                u8 * row = dest + (size_t)y0 * destPitch + x0 * Dest::BYTES;
                for (u32 i = 0; i < IMG_CONV_BLOCK; ++i, row += destPitch)
                    for (u32 j = 0; j < IMG_CONV_BLOCK; ++j)
                        Dest::Put(row + j * Dest::BYTES, Coding::Decoded(pixels[i * IMG_CONV_BLOCK + j]));
                return;
            }
            ImgConvScatter(pixels, dims, x0, y0, [&](u32 x, u32 y, u32 argb) {
                Dest::Put(dest + (size_t)y * destPitch + x * Dest::BYTES, Coding::Decoded(argb));
            });
        });
    }
};

// ARGB 8888 and ABGR 8888 from DXTA share one class: white is its own swap.
static CImgConvDecode<ImgConvDxt1, ImgConvPutArgb8888>      s_argb8888FromDxt1(GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0);
static CImgConvDecode<ImgConvDxt2, ImgConvPutArgb8888>      s_argb8888FromDxt2(GR_FORMAT_ARGB8888, GR_FORMAT_DXT2, 0);
static CImgConvDecode<ImgConvDxt3, ImgConvPutArgb8888>      s_argb8888FromDxt3(GR_FORMAT_ARGB8888, GR_FORMAT_DXT3, 0);
static CImgConvDecode<ImgConvDxt4, ImgConvPutArgb8888>      s_argb8888FromDxt4(GR_FORMAT_ARGB8888, GR_FORMAT_DXT4, 0);
static CImgConvDecode<ImgConvDxt5, ImgConvPutArgb8888>      s_argb8888FromDxt5(GR_FORMAT_ARGB8888, GR_FORMAT_DXT5, 0);
static CImgConvDecode<ImgConvDxtl, ImgConvPutArgb8888>      s_argb8888FromDxtl(GR_FORMAT_ARGB8888, GR_FORMAT_DXTL, 0);
static CImgConvDecode<ImgConvDxtn, ImgConvPutArgb8888>      s_argb8888FromDxtn(GR_FORMAT_ARGB8888, GR_FORMAT_DXTN, 0);
static CImgConvDecode<ImgConvDxtaWhite, ImgConvPutArgb8888> s_argb8888FromDxta(GR_FORMAT_ARGB8888, GR_FORMAT_DXTA, 0);
static CImgConvDecode<ImgConvDxtaWhite, ImgConvPutArgb8888> s_abgr8888FromDxta(GR_FORMAT_ABGR8888, GR_FORMAT_DXTA, 0);
static CImgConvDecode<ImgConvDxt1, ImgConvPutAbgr8888>      s_abgr8888FromDxt1(GR_FORMAT_ABGR8888, GR_FORMAT_DXT1, 0);
static CImgConvDecode<ImgConvDxt2, ImgConvPutAbgr8888>      s_abgr8888FromDxt2(GR_FORMAT_ABGR8888, GR_FORMAT_DXT2, 0);
static CImgConvDecode<ImgConvDxt3, ImgConvPutAbgr8888>      s_abgr8888FromDxt3(GR_FORMAT_ABGR8888, GR_FORMAT_DXT3, 0);
static CImgConvDecode<ImgConvDxt4, ImgConvPutAbgr8888>      s_abgr8888FromDxt4(GR_FORMAT_ABGR8888, GR_FORMAT_DXT4, 0);
static CImgConvDecode<ImgConvDxtl, ImgConvPutAbgr8888>      s_abgr8888FromDxtl(GR_FORMAT_ABGR8888, GR_FORMAT_DXTL, 0);
// Devices that take ABGR normal maps want the channels as stored.
static CImgConvDecode<ImgConvDxt5, ImgConvPutAbgr8888>      s_abgr8888FromDxt5(GR_FORMAT_ABGR8888, GR_FORMAT_DXT5, 0);
static CImgConvDecode<ImgConvDxt5, ImgConvPutAbgr8888>      s_abgr8888FromDxtn(GR_FORMAT_ABGR8888, GR_FORMAT_DXTN, 0);
static CImgConvDecode<ImgConvDxt1, ImgConvPutBgr888>        s_bgr888FromDxt1(GR_FORMAT_BGR888, GR_FORMAT_DXT1, 0);
static CImgConvDecode<ImgConvDxt2, ImgConvPutBgr888>        s_bgr888FromDxt2(GR_FORMAT_BGR888, GR_FORMAT_DXT2, 0);
static CImgConvDecode<ImgConvDxt2, ImgConvPutArgb4444>      s_argb4444FromDxt2(GR_FORMAT_ARGB4444, GR_FORMAT_DXT2, 0);
static CImgConvDecode<ImgConvDxt3, ImgConvPutArgb4444>      s_argb4444FromDxt3(GR_FORMAT_ARGB4444, GR_FORMAT_DXT3, 0);
static CImgConvDecode<ImgConvDxt4, ImgConvPutArgb4444>      s_argb4444FromDxt4(GR_FORMAT_ARGB4444, GR_FORMAT_DXT4, 0);
static CImgConvDecode<ImgConvDxt5, ImgConvPutArgb4444>      s_argb4444FromDxt5(GR_FORMAT_ARGB4444, GR_FORMAT_DXT5, 0);
static CImgConvDecode<ImgConvDxtaWhite, ImgConvPutArgb4444> s_argb4444FromDxta(GR_FORMAT_ARGB4444, GR_FORMAT_DXTA, 0);
static CImgConvDecode<ImgConvDxt1, ImgConvPutArgb1555>      s_argb1555FromDxt1(GR_FORMAT_ARGB1555, GR_FORMAT_DXT1, 0);
static CImgConvDecode<ImgConvDxt1, ImgConvPutRgb565>        s_rgb565FromDxt1(GR_FORMAT_RGB565, GR_FORMAT_DXT1, 0);
static CImgConvDecode<ImgConvDxtl, ImgConvPutRgb565>        s_rgb565FromDxtl(GR_FORMAT_RGB565, GR_FORMAT_DXTL, 0);
static CImgConvDecode<ImgConvDxt1, ImgConvPutL8>            s_l8FromDxt1(GR_FORMAT_L8, GR_FORMAT_DXT1, 0);
static CImgConvDecode<ImgConvDxt1, ImgConvPutA8>            s_a8FromDxt1(GR_FORMAT_A8, GR_FORMAT_DXT1, 0);

//============================================================================
// Encode
//============================================================================
template <class Source, class Coding>
class CImgConvEncode : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        ImgConvWalkBlocks(dims, [&](u32 x0, u32 y0) {
            u32 pixels[16];
            ImgConvGather(pixels, dims, x0, y0, [&](u32 x, u32 y) {
                return Coding::ToEncode(Source::Get(source + (size_t)y * sourcePitch + x * Source::BYTES));
            });
            u32      words[4];
            unsigned resultCount;
            ImgDxtEncodeBlock(words, &resultCount, pixels, Coding::ALPHA_ENC, Coding::COLOR_MODE);
            MemCopy(dest + (size_t)(y0 / 4) * destPitch + (x0 / 4) * Coding::BLOCK_BYTES, words, Coding::BLOCK_BYTES);
        });
    }
};

static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxt1> s_dxt1FromArgb8888(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxt2> s_dxt2FromArgb8888(GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxt3> s_dxt3FromArgb8888(GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxt4> s_dxt4FromArgb8888(GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxt5> s_dxt5FromArgb8888(GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxta> s_dxtaFromArgb8888(GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxtl> s_dxtlFromArgb8888(GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb8888, ImgConvDxtn> s_dxtnFromArgb8888(GR_FORMAT_DXTN, GR_FORMAT_ARGB8888, 0);
static CImgConvEncode<ImgConvGetArgb4444, ImgConvDxt5> s_dxt5FromArgb4444(GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, 0);

//============================================================================
// Encode keeping one part of the destination
//============================================================================
// DXT1 has no separate alpha: the kept part is taken from the decoded
// destination block and the whole block is encoded again.
struct ImgConvKeepDestAlpha {
    static u32 Mix (u32 source, u32 dest) { return (source & 0x00FFFFFF) | (dest & 0xFF000000); }
};

struct ImgConvKeepDestColor {
    static u32 Mix (u32 source, u32 dest) { return (dest & 0x00FFFFFF) | (source & 0xFF000000); }
};

template <class Keep>
class CImgConvEncodeDxt1Keep : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        ImgConvWalkBlocks(dims, [&](u32 x0, u32 y0) {
            u8 * block = dest + (size_t)(y0 / 4) * destPitch + (x0 / 4) * ImgConvDxt1::BLOCK_BYTES;
            u32  kept[16];
            ImgDxtDecodeBlock(kept, block, ImgConvDxt1::ALPHA_ENC, ImgConvDxt1::COLOR_MODE);
            u32 pixels[16];
            ImgConvGather(pixels, dims, x0, y0, [&](u32 x, u32 y) {
                return Keep::Mix(ImgConvRead32(source + (size_t)y * sourcePitch + x * 4),
                                 kept[(y - y0) * IMG_CONV_BLOCK + (x - x0)]);
            });
            u32      words[4];
            unsigned resultCount;
            ImgDxtEncodeBlock(words, &resultCount, pixels, ImgConvDxt1::ALPHA_ENC, ImgConvDxt1::COLOR_MODE);
            ASSERT(resultCount == 2);
            MemCopy(block, words, ImgConvDxt1::BLOCK_BYTES);
        });
    }
};

// The alpha half is encoded on its own terms, so the destination's colour
// block can stay as it is.
template <class Coding>
class CImgConvEncodeAlphaHalf : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        ImgConvWalkBlocks(dims, [&](u32 x0, u32 y0) {
            u32 pixels[16];
            ImgConvGather(pixels, dims, x0, y0, [&](u32 x, u32 y) {
                return ImgConvRead32(source + (size_t)y * sourcePitch + x * 4);
            });
            u32      words[4];
            unsigned resultCount;
            ImgDxtEncodeBlock(words, &resultCount, pixels, Coding::ALPHA_ENC, Coding::COLOR_MODE);
            ASSERT(resultCount == 4);
            MemCopy(dest + (size_t)(y0 / 4) * destPitch + (x0 / 4) * Coding::BLOCK_BYTES, words, 8);
        });
    }
};

static CImgConvEncodeDxt1Keep<ImgConvKeepDestAlpha> s_dxt1FromArgb8888KeepAlpha(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888,
                                                                                GR_BLT_PRESERVE_DEST_ALPHA);
static CImgConvEncodeDxt1Keep<ImgConvKeepDestColor> s_dxt1FromArgb8888KeepColor(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888,
                                                                                GR_BLT_PRESERVE_DEST_RGB);
static CImgConvEncodeAlphaHalf<ImgConvDxt3>         s_dxt3FromArgb8888KeepColor(GR_FORMAT_DXT3, GR_FORMAT_ARGB8888,
                                                                                GR_BLT_PRESERVE_DEST_RGB);
static CImgConvEncodeAlphaHalf<ImgConvDxt5>         s_dxt5FromArgb8888KeepColor(GR_FORMAT_DXT5, GR_FORMAT_ARGB8888,
                                                                                GR_BLT_PRESERVE_DEST_RGB);

//============================================================================
// Block to block: transcodes and alpha replacements work on whole blocks,
// edge blocks included, and on the stored fields wherever they can.
//============================================================================
template <class Rule>
class CImgConvBlocks : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        ImgConvWalkBlocks(dims, [&](u32 x0, u32 y0) {
            Rule::Block(dest + (size_t)(y0 / 4) * destPitch + (x0 / 4) * Rule::DEST_BYTES,
                        source + (size_t)(y0 / 4) * sourcePitch + (x0 / 4) * Rule::SOURCE_BYTES);
        });
    }
};

#define IMG_CONV_BLOCK_RULE(name, destBytes, sourceBytes)            \
    struct name {                                                    \
        enum { DEST_BYTES = destBytes, SOURCE_BYTES = sourceBytes }; \
        static void Block (u8 * dest, const u8 * source);            \
    };                                                               \
    void name::Block (u8 * dest, const u8 * source)

// A DXT1 block in four-colour mode has no transparent pixel.
static bool ImgConvFourColor (const ImgConvColorBlock & color) {
    return color.c0 > color.c1;
}

// The 16 explicit alpha nibbles of a DXT1 block: clear where the index is
// the transparent 3 of three-colour mode.
static u64 ImgConvExplicitFromDxt1 (const ImgConvColorBlock & color) {
    if (ImgConvFourColor(color))
        return ~(u64)0;
    u32 clear  = ImgConvIndexThreeMask(color.indices);
    u64 alphas = 0;
    for (u32 i = 0; i < IMG_CONV_BLOCK_AREA; ++i)
        if (!((clear >> (2 * i)) & 3))
            alphas |= (u64)0xF << (4 * i);
    return alphas;
}

static void ImgConvWriteExplicit (u8 * alphaHalf, u64 alphas) {
    ImgConvWrite32(alphaHalf, (u32)alphas);
    ImgConvWrite32(alphaHalf + 4, (u32)(alphas >> 32));
}

// The explicit alpha half of 16 decoded alphas.
static void ImgConvExplicitFromAlphas (u8 * alphaHalf, const u32 (&pixels)[16]) {
    u64 alphas = 0;
    for (u32 i = 0; i < IMG_CONV_BLOCK_AREA; ++i)
        alphas |= (u64)ImgConvAlphaNibble(pixels[i] >> 24) << (4 * i);
    ImgConvWriteExplicit(alphaHalf, alphas);
}

IMG_CONV_BLOCK_RULE(ImgConvDxt3FromDxt1, 16, 8) {
    ImgConvWriteExplicit(dest, ImgConvExplicitFromDxt1(ImgConvReadColorBlock(source)));
    MemCopy(dest + 8, source, 8);
}

IMG_CONV_BLOCK_RULE(ImgConvDxt5FromDxt1, 16, 8) {
    ImgConvColorBlock color = ImgConvReadColorBlock(source);
    if (ImgConvFourColor(color)) {
        MemSet(dest, 0xFF, 8);
    }
    else {
        u32 clear = ImgConvIndexThreeMask(color.indices);
        u32 pixels[16];
        for (u32 i = 0; i < IMG_CONV_BLOCK_AREA; ++i)
            pixels[i] = ((clear >> (2 * i)) & 3) ? 0 : 0xFF000000;
        ImgDxtEncodeAlpha(dest, pixels);
    }
    MemCopy(dest + 8, source, 8);
}

IMG_CONV_BLOCK_RULE(ImgConvDxt1FromDxt3, 8, 16) {
    if (ImgConvExplicitOpaque(source)) {
        MemCopy(dest, source + 8, 8);
        return;
    }
    if (ImgConvExplicitClear(source)) {
        u32 c0 = ImgConvRead16(source + 8);
        ImgConvWriteColorBlock(dest, c0, c0, 0xFFFFFFFF);
        return;
    }
    u32 pixels[16];
    ImgDxtDecodeBlock(pixels, source, ImgConvDxt3::ALPHA_ENC, ImgConvDxt3::COLOR_MODE);
    u32      words[4];
    unsigned resultCount;
    ImgDxtEncodeBlock(words, &resultCount, pixels, ImgConvDxt1::ALPHA_ENC, ImgConvDxt1::COLOR_MODE);
    ASSERT(resultCount == 2);
    MemCopy(dest, words, 8);
}

// DXT1 has no brightness channel: the brightness is folded into an opaque
// colour block.
IMG_CONV_BLOCK_RULE(ImgConvDxt1FromDxtl, 8, 16) {
    if (ImgConvInterpOpaque(source)) {
        MemCopy(dest, source + 8, 8);
        return;
    }
    if (ImgConvInterpClear(source)) {
        ImgConvWriteColorBlock(dest, 1, 0, 0x55555555);
        return;
    }
    u32 pixels[16];
    ImgDxtDecodeBlock(pixels, source, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    u32      words[4];
    unsigned resultCount;
    ImgDxtEncodeBlock(words, &resultCount, pixels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PREMULT);
    ASSERT(resultCount == 2);
    MemCopy(dest, words, 8);
}

IMG_CONV_BLOCK_RULE(ImgConvDxt3FromDxt5, 16, 16) {
    u32 pixels[16] = {};
    ImgDxtDecodeAlpha(pixels, source);
    ImgConvExplicitFromAlphas(dest, pixels);
    MemCopy(dest + 8, source + 8, 8);
}

// An alpha-only image becomes white pixels carrying its alpha.
IMG_CONV_BLOCK_RULE(ImgConvDxt5FromDxta, 16, 8) {
    MemCopy(dest, source, 8);
    ImgConvWriteColorBlock(dest + 8, 0xFFFF, 0xFFFE, 0);
}

static CImgConvBlocks<ImgConvDxt3FromDxt1> s_dxt3FromDxt1(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0);
static CImgConvBlocks<ImgConvDxt5FromDxt1> s_dxt5FromDxt1(GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0);
static CImgConvBlocks<ImgConvDxt1FromDxt3> s_dxt1FromDxt3(GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0);
static CImgConvBlocks<ImgConvDxt1FromDxtl> s_dxt1FromDxtl(GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0);
static CImgConvBlocks<ImgConvDxt3FromDxt5> s_dxt3FromDxt5(GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0);
static CImgConvBlocks<ImgConvDxt5FromDxta> s_dxt5FromDxta(GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0);

//----------------------------------------------------------------------------
// Replacing the alpha of a DXT destination
//----------------------------------------------------------------------------
IMG_CONV_BLOCK_RULE(ImgConvReplaceAlphaHalf, 16, 16) {
    MemCopy(dest, source, 8);
}

IMG_CONV_BLOCK_RULE(ImgConvReplaceDxt5AlphaFromDxta, 16, 8) {
    MemCopy(dest, source, 8);
}

IMG_CONV_BLOCK_RULE(ImgConvReplaceDxt3AlphaFromDxta, 16, 8) {
    u32 pixels[16] = {};
    ImgDxtDecodeAlpha(pixels, source);
    ImgConvExplicitFromAlphas(dest, pixels);
}

// The destination's colours stay as far as a DXT1 block with the source's
// transparent pixels allows: three-colour mode keeps only c0 (index 0) for
// the opaque pixels, the lower end point, with index 3 where the source is
// clear.
IMG_CONV_BLOCK_RULE(ImgConvReplaceDxt1AlphaFromDxt1, 8, 8) {
    ImgConvColorBlock from = ImgConvReadColorBlock(source);
    ImgConvColorBlock to   = ImgConvReadColorBlock(dest);
    u32               low  = to.c0 < to.c1 ? to.c0 : to.c1;
    u32               high = to.c0 < to.c1 ? to.c1 : to.c0;
    if (ImgConvFourColor(from)) {
        if (!ImgConvFourColor(to))
            ImgConvWriteColorBlock(dest, low, high, 0);
        return;
    }
    u32 clear = ImgConvIndexThreeMask(from.indices);
    if (from.c0 < from.c1 && clear == 0xFFFFFFFF && to.c0 < to.c1 && ImgConvIndexThreeMask(to.indices) == 0xFFFFFFFF)
        return;
    ImgConvWriteColorBlock(dest, low, high, clear);
}

static CImgConvBlocks<ImgConvReplaceAlphaHalf>         s_dxt3FromDxt3KeepColor(GR_FORMAT_DXT3, GR_FORMAT_DXT3,
                                                                               GR_BLT_PRESERVE_DEST_RGB);
static CImgConvBlocks<ImgConvReplaceAlphaHalf>         s_dxt5FromDxt5KeepColor(GR_FORMAT_DXT5, GR_FORMAT_DXT5,
                                                                               GR_BLT_PRESERVE_DEST_RGB);
static CImgConvBlocks<ImgConvReplaceDxt3AlphaFromDxta> s_dxt3FromDxtaKeepColor(GR_FORMAT_DXT3, GR_FORMAT_DXTA,
                                                                               GR_BLT_PRESERVE_DEST_RGB);
static CImgConvBlocks<ImgConvReplaceDxt5AlphaFromDxta> s_dxt5FromDxtaKeepColor(GR_FORMAT_DXT5, GR_FORMAT_DXTA,
                                                                               GR_BLT_PRESERVE_DEST_RGB);
static CImgConvBlocks<ImgConvReplaceDxt1AlphaFromDxt1> s_dxt1FromDxt1KeepColor(GR_FORMAT_DXT1, GR_FORMAT_DXT1,
                                                                               GR_BLT_PRESERVE_DEST_RGB);
