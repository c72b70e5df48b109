// ImgConvInt: what the pixel and DXT converters share: pixel access, channel rules, the blend rule, the block walk and the gather.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgPal.h"

#include <string.h>

//============================================================================
// Pixel access. Pitches and rectangle origins come from the caller and need
// not be aligned, so multi-byte pixels are moved bytewise (the compiler turns
// these into single loads and stores on x86).
//============================================================================
inline u32 ImgConvRead16 (const u8 * p) {
    return ImgLoad16(p);
}

inline u32 ImgConvRead24 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16);
}

inline u32 ImgConvRead32 (const u8 * p) {
    return ImgLoad32(p);
}

inline void ImgConvWrite16 (u8 * p, u32 v) {
    ImgStore16(p, v);
}

inline void ImgConvWrite24 (u8 * p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    p[2] = (u8)(v >> 16);
}

inline void ImgConvWrite32 (u8 * p, u32 v) {
    ImgStore32(p, v);
}

//============================================================================
// Channel rules between the packed formats and ARGB 8888 (B in bits 0 to 7,
// A in 24 to 31). Every channel goes through the precision table, so that
// the converters, the mip filters and the codec round alike.
//============================================================================

// Weights summing to 65,793 keep every grey exactly (white stays 255).
inline u32 ImgConvLuminance (u32 argb) {
    return (14443 * ((argb >> 16) & 0xFF) + 46649 * ((argb >> 8) & 0xFF) + 4701 * (argb & 0xFF)) >> 16;
}

inline u32 ImgConvSwapRB (u32 argb) {
    return (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb & 0xFF) << 16);
}

inline u32 ImgConvWiden4444 (u32 v) {
    return (EQ_UP(8, 4, v >> 12) << 24) | (EQ_UP(8, 4, (v >> 8) & 0xF) << 16) | (EQ_UP(8, 4, (v >> 4) & 0xF) << 8)
         | EQ_UP(8, 4, v & 0xF);
}

// Sources the DXT encoders and blends read pixel by pixel.
struct ImgConvGetArgb8888 {
    enum { BYTES = 4 };
    static u32 Get (const u8 * source) { return ImgConvRead32(source); }
};

struct ImgConvGetArgb4444 {
    enum { BYTES = 2 };
    static u32 Get (const u8 * source) { return ImgConvWiden4444(ImgConvRead16(source)); }
};

inline u32 ImgConvWiden1555 (u32 v) {
    return ((v & 0x8000) ? 0xFF000000 : 0) | (EQ_UP(8, 5, (v >> 10) & 0x1F) << 16)
         | (EQ_UP(8, 5, (v >> 5) & 0x1F) << 8) | EQ_UP(8, 5, v & 0x1F);
}

inline u32 ImgConvWiden565 (u32 v) {
    return 0xFF000000 | (EQ_UP(8, 5, (v >> 11) & 0x1F) << 16) | (EQ_UP(8, 6, (v >> 5) & 0x3F) << 8)
         | EQ_UP(8, 5, v & 0x1F);
}

// Bit 15 means nothing in RGB 555.
inline u32 ImgConvWiden555 (u32 v) {
    return 0xFF000000 | (EQ_UP(8, 5, (v >> 10) & 0x1F) << 16) | (EQ_UP(8, 5, (v >> 5) & 0x1F) << 8)
         | EQ_UP(8, 5, v & 0x1F);
}

// The narrowing sub-tables' defining formulas (the start-up check holds
// the table to them), written out so that the compiler can turn a row of
// pixels into vector code, which a table lookup per channel prevents.
inline u32 ImgConvDn4 (u32 a) {
    return (a - (a >> 4) + 8) >> 4;
}

inline u32 ImgConvDn5 (u32 a) {
    return (a - (a >> 5) + 4) >> 3;
}

inline u32 ImgConvDn6 (u32 a) {
    return (a - (a >> 6) + 2) >> 2;
}

inline u32 ImgConvNarrow4444 (u32 argb) {
    return (ImgConvDn4(argb >> 24) << 12) | (ImgConvDn4((argb >> 16) & 0xFF) << 8)
         | (ImgConvDn4((argb >> 8) & 0xFF) << 4) | ImgConvDn4(argb & 0xFF);
}

// The alpha bit is the top bit of the alpha byte: 128 and more are opaque.
inline u32 ImgConvNarrow1555 (u32 argb) {
    return ((argb >> 16) & 0x8000) | (ImgConvDn5((argb >> 16) & 0xFF) << 10)
         | (ImgConvDn5((argb >> 8) & 0xFF) << 5) | ImgConvDn5(argb & 0xFF);
}

inline u32 ImgConvNarrow565 (u32 argb) {
    return (ImgConvDn5((argb >> 16) & 0xFF) << 11) | (ImgConvDn6((argb >> 8) & 0xFF) << 5)
         | ImgConvDn5(argb & 0xFF);
}

inline u32 ImgConvNarrow555 (u32 argb) {
    return (ImgConvDn5((argb >> 16) & 0xFF) << 10) | (ImgConvDn5((argb >> 8) & 0xFF) << 5)
         | ImgConvDn5(argb & 0xFF);
}

// The inverse palette (ImgPal) is addressed by the colour's RGB 565; a
// pixel that is not opaque takes the palette's most transparent entry.
inline u8 ImgConvNarrowP8 (u32 argb, const u8 * inverse) {
    if (!(argb & 0x80000000))
        return inverse[IMG_PAL_TRANSPARENT];
    return inverse[ImgConvNarrow565(argb)];
}

//============================================================================
// Blocks. A block converter walks its rectangle in 4 x 4 blocks, block row
// by block row; the uncompressed side of block row y0 / 4 covers pixel rows
// y0 to y0 + 3, of which only those inside dims are touched.
//============================================================================
constexpr u32 IMG_CONV_BLOCK      = 4;
constexpr u32 IMG_CONV_BLOCK_AREA = 16;

// fn(x0, y0) for the top-left pixel of every block touching the rectangle.
template <class Fn>
inline void ImgConvWalkBlocks (Coord2u dims, Fn && fn) {
    for (u32 y0 = 0; y0 < dims.y; y0 += IMG_CONV_BLOCK)
        for (u32 x0 = 0; x0 < dims.x; x0 += IMG_CONV_BLOCK)
            fn(x0, y0);
}

// The 16 encoder pixels of the block at (x0, y0); pixelAt(x, y) is asked
// only for pixels inside dims. Positions right of the edge repeat the last
// pixel taken in their row, and rows below the edge repeat the last pixel
// taken so far, so that an edge block encodes the colours it really holds
// rather than whatever lies past the rectangle.
template <class Fn>
inline void ImgConvGather (u32 (&pixels)[16], Coord2u dims, u32 x0, u32 y0, Fn && pixelAt) {
    u32 last = 0;
    for (u32 i = 0; i < IMG_CONV_BLOCK; ++i) {
        u32 * row = pixels + i * IMG_CONV_BLOCK;
        if (y0 + i < dims.y) {
            for (u32 j = 0; j < IMG_CONV_BLOCK; ++j) {
                if (x0 + j < dims.x)
                    last = pixelAt(x0 + j, y0 + i);
                row[j] = last;
            }
        }
        else {
            row[0] = row[1] = row[2] = row[3] = last;
        }
    }
}

// Stores the decoded pixels of the block at (x0, y0) that lie inside dims;
// store(x, y, argb) with rectangle coordinates.
template <class Fn>
inline void ImgConvScatter (const u32 (&pixels)[16], Coord2u dims, u32 x0, u32 y0, Fn && store) {
    u32 rows = dims.y - y0 < IMG_CONV_BLOCK ? dims.y - y0 : IMG_CONV_BLOCK;
    u32 cols = dims.x - x0 < IMG_CONV_BLOCK ? dims.x - x0 : IMG_CONV_BLOCK;
    for (u32 i = 0; i < rows; ++i)
        for (u32 j = 0; j < cols; ++j)
            store(x0 + j, y0 + i, pixels[i * IMG_CONV_BLOCK + j]);
}

//============================================================================
// Stored block fields. Colour block: u16 c0, u16 c1, u32 indices (2 bits per
// pixel); explicit alpha half: two u32 of 4-bit alphas; interpolated alpha
// block: a0, a1, 48 bits of 3-bit codes.
//============================================================================
struct ImgConvColorBlock {
    u32 c0;
    u32 c1;
    u32 indices;
};

inline ImgConvColorBlock ImgConvReadColorBlock (const u8 * block) {
    ImgConvColorBlock color;
    color.c0      = ImgConvRead16(block);
    color.c1      = ImgConvRead16(block + 2);
    color.indices = ImgConvRead32(block + 4);
    return color;
}

inline void ImgConvWriteColorBlock (u8 * block, u32 c0, u32 c1, u32 indices) {
    ImgConvWrite16(block, c0);
    ImgConvWrite16(block + 2, c1);
    ImgConvWrite32(block + 4, indices);
}

// Every 2-bit index of a colour block that equals 3, as 0b11 in its place.
inline u32 ImgConvIndexThreeMask (u32 indices) {
    u32 both = indices & (indices >> 1) & 0x55555555;
    return both | (both << 1);
}

inline u64 ImgConvReadAlphaCodes (const u8 * alphaBlock) {
    u64 codes = 0;
    for (int i = 7; i >= 2; --i)
        codes = (codes << 8) | alphaBlock[i];
    return codes;
}

constexpr u64 IMG_CONV_CODES_ALL_0 = 0;
constexpr u64 IMG_CONV_CODES_ALL_1 = 0x249249249249ull;
constexpr u64 IMG_CONV_CODES_ALL_7 = 0xFFFFFFFFFFFFull;

// Only the plain codings of a whole opaque or clear block count: the tests
// look at the stored fields, never at decoded pixels.
inline bool ImgConvExplicitOpaque (const u8 * alphaHalf) {
    return ImgConvRead32(alphaHalf) == 0xFFFFFFFF && ImgConvRead32(alphaHalf + 4) == 0xFFFFFFFF;
}

inline bool ImgConvExplicitClear (const u8 * alphaHalf) {
    return !ImgConvRead32(alphaHalf) && !ImgConvRead32(alphaHalf + 4);
}

inline bool ImgConvInterpOpaque (const u8 * alphaBlock) {
    u64 codes = ImgConvReadAlphaCodes(alphaBlock);
    return (alphaBlock[0] == 255 && codes == IMG_CONV_CODES_ALL_0)
        || (alphaBlock[1] >= alphaBlock[0] && codes == IMG_CONV_CODES_ALL_7);
}

inline bool ImgConvInterpClear (const u8 * alphaBlock) {
    u64 codes = ImgConvReadAlphaCodes(alphaBlock);
    return (alphaBlock[1] == 0 && codes == IMG_CONV_CODES_ALL_1)
        || (alphaBlock[0] == 0 && codes == IMG_CONV_CODES_ALL_0);
}

// An alpha byte rounded to the 4-bit alpha of an explicit alpha half.
inline u32 ImgConvAlphaNibble (u32 alpha) {
    return (15 * alpha + 128) / 255;
}

//============================================================================
// Block codings: the codec's parameters and the block size of each DXT
// format the converters handle.
//============================================================================
template <unsigned alphaEnc, unsigned colorMode, u32 blockBytes>
struct ImgConvCoding {
    static constexpr unsigned ALPHA_ENC   = alphaEnc;
    static constexpr unsigned COLOR_MODE  = colorMode;
    static constexpr u32      BLOCK_BYTES = blockBytes;
    static u32 Decoded (u32 argb) { return argb; }
    static u32 ToEncode (u32 argb) { return argb; }
};

typedef ImgConvCoding<IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN, 8>           ImgConvDxt1;
typedef ImgConvCoding<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT, 16>    ImgConvDxt2;
typedef ImgConvCoding<IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN, 16>      ImgConvDxt3;
typedef ImgConvCoding<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULT, 16>      ImgConvDxt4;
typedef ImgConvCoding<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN, 16>        ImgConvDxt5;
typedef ImgConvCoding<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, 8>          ImgConvDxta;
typedef ImgConvCoding<IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS, 16>   ImgConvDxtl;

//============================================================================
// The blend rule of every blending converter: the source drawn over the
// destination by the source's alpha rounded to 4 bits. The two table rows
// are complements, so a channel never needs clamping; the alpha only grows.
//============================================================================

// The source alpha rounded to the table's 4 bits: 0 to 8 give 0, 255 gives 15.
inline u32 ImgConvBlendWeight (u32 alpha) {
    return (15 * alpha + 128) / 255;
}

// R, G and B of source over dest by the weight, alpha 0.
inline u32 ImgConvBlendColor (u32 source, u32 dest, u32 weight) {
    const u32 * over  = g_alphaBlendTable[weight];
    const u32 * under = g_alphaBlendTable[15 - weight];
    return ((over[(source >> 16) & 0xFF] + under[(dest >> 16) & 0xFF]) << 16)
         | ((over[(source >> 8) & 0xFF] + under[(dest >> 8) & 0xFF]) << 8)
         | (over[source & 0xFF] + under[dest & 0xFF]);
}

inline u32 ImgConvBlend (u32 source, u32 dest) {
    u32 sourceAlpha = source >> 24;
    u32 destAlpha   = dest >> 24;
    u32 alpha       = sourceAlpha > destAlpha ? sourceAlpha : destAlpha;
    return (alpha << 24) | ImgConvBlendColor(source, dest, ImgConvBlendWeight(sourceAlpha));
}

// The colour by the rule, the destination's alpha kept.
inline u32 ImgConvBlendKeepAlpha (u32 source, u32 dest) {
    return (dest & 0xFF000000) | ImgConvBlendColor(source, dest, ImgConvBlendWeight(source >> 24));
}
