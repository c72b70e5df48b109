// ImgConvDxtBlend: the converters that draw a source over a DXT destination, block by block.
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgConvInt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

const u8 g_imgConvDxtBlendLink = 0;

// A block cannot be changed pixel by pixel: it is decoded, blended and
// encoded again as a whole.

//============================================================================
// Blend into DXT: an uncompressed source over the decoded destination
// block. Pixels of an edge block outside dims keep their decoded values, so
// the block re-encodes what it already showed there.
//============================================================================

template <class Coding, class Source, u32 FLAGS>
class CImgConvBlendIntoDxt : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        ImgConvWalkBlocks(dims, [&](u32 x0, u32 y0) {
            u8 * block = dest + (size_t)(y0 / 4) * destPitch + (x0 / 4) * Coding::BLOCK_BYTES;
            u32  pixels[16];
            ImgDxtDecodeBlock(pixels, block, Coding::ALPHA_ENC, Coding::COLOR_MODE);
            u32        rows = dims.y - y0 < IMG_CONV_BLOCK ? dims.y - y0 : IMG_CONV_BLOCK;
            u32        cols = dims.x - x0 < IMG_CONV_BLOCK ? dims.x - x0 : IMG_CONV_BLOCK;
            const u8 * row  = source + (size_t)y0 * sourcePitch + x0 * Source::BYTES;
            for (u32 i = 0; i < rows; ++i, row += sourcePitch) {
                for (u32 j = 0; j < cols; ++j) {
                    u32 & pixel = pixels[i * IMG_CONV_BLOCK + j];
                    u32   over  = Source::Get(row + j * Source::BYTES);
                    pixel = (FLAGS & GR_BLT_PRESERVE_DEST_ALPHA) ? ImgConvBlendKeepAlpha(over, pixel)
                                                                 : ImgConvBlend(over, pixel);
                }
            }
            u32      words[4];
            unsigned resultCount;
            ImgDxtEncodeBlock(words, &resultCount, pixels, Coding::ALPHA_ENC, Coding::COLOR_MODE);
            MemCopy(block, words, Coding::BLOCK_BYTES);
        });
    }
};

const u32 IMG_DXT_BLEND      = GR_BLT_BLEND;
const u32 IMG_DXT_BLEND_KEEP = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA;
const u32 IMG_DXT_BLEND_RGB  = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB;

#define IMG_DXT_BLEND_INTO(Coding, format)                                                                      \
    static CImgConvBlendIntoDxt<Coding, ImgConvGetArgb8888, IMG_DXT_BLEND> s_blend##Coding(               \
        format, GR_FORMAT_ARGB8888, IMG_DXT_BLEND);                                                             \
    static CImgConvBlendIntoDxt<Coding, ImgConvGetArgb8888, IMG_DXT_BLEND_KEEP> s_blendKeep##Coding(      \
        format, GR_FORMAT_ARGB8888, IMG_DXT_BLEND_KEEP)

IMG_DXT_BLEND_INTO(ImgConvDxt1, GR_FORMAT_DXT1);
IMG_DXT_BLEND_INTO(ImgConvDxt2, GR_FORMAT_DXT2);
IMG_DXT_BLEND_INTO(ImgConvDxt3, GR_FORMAT_DXT3);
IMG_DXT_BLEND_INTO(ImgConvDxt4, GR_FORMAT_DXT4);
IMG_DXT_BLEND_INTO(ImgConvDxt5, GR_FORMAT_DXT5);
IMG_DXT_BLEND_INTO(ImgConvDxta, GR_FORMAT_DXTA);
IMG_DXT_BLEND_INTO(ImgConvDxtl, GR_FORMAT_DXTL);

static CImgConvBlendIntoDxt<ImgConvDxt5, ImgConvGetArgb4444, IMG_DXT_BLEND> s_dxt5BlendArgb4444(
    GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, IMG_DXT_BLEND);

//============================================================================
// DXT over DXT, whole block pairs. Sprites and decals are mostly blocks that
// are entirely opaque or entirely clear: those are settled on the stored
// fields; only mixed blocks are decoded, blended and encoded.
//============================================================================

// R, G and B of a colour weighted by one table row, packed as 24 bits.
static u32 ImgDxtBlendPart (u32 color, u32 weight) {
    const u32 * row = g_alphaBlendTable[weight];
    return (row[(color >> 16) & 0xFF] << 16) | (row[(color >> 8) & 0xFF] << 8) | row[color & 0xFF];
}

// A premultiplied source's stored colour plus the destination's part can
// pass 255; the sum is limited per channel.
static u32 ImgDxtBlendAdd (u32 a, u32 b) {
    ASSERT(!(a & ~0xffffff));
    ASSERT(!(b & ~0xffffff));
    u32 sum = 0;
    for (u32 shift = 0; shift < 24; shift += 8) {
        u32 channel = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        sum |= (channel > 0xFF ? 0xFF : channel) << shift;
    }
    return sum;
}

template <class Source, class Dest, u32 FLAGS>
class CImgConvBlendDxtOverDxt : public CImgBltConverter {
public:
    using CImgBltConverter::CImgBltConverter;

    void Convert (void * destBits, const u32 * destPalette, const u8 * destInverse, u32 destPitch,
                  const void * sourceBits, const u32 * sourcePalette, u32 sourcePitch,
                  Coord2u dims) const override {
        u8 *       dest   = (u8 *)destBits;
        const u8 * source = (const u8 *)sourceBits;
        ImgConvWalkBlocks(dims, [&](u32 x0, u32 y0) {
            u8 *       to   = dest + (size_t)(y0 / 4) * destPitch + (x0 / 4) * Dest::BLOCK_BYTES;
            const u8 * from = source + (size_t)(y0 / 4) * sourcePitch + (x0 / 4) * Source::BLOCK_BYTES;
            if (!Shortcut(to, from))
                Mix(to, from);
        });
    }

private:
    static constexpr bool SOURCE_PREMULT = Source::COLOR_MODE == IMG_DXT_COLOR_PREMULT;
    static constexpr u32  DEST_COLOR     = Dest::BLOCK_BYTES - 8;   // offset of the destination's colour block

    // True when the pair was settled on the stored fields.
    static bool Shortcut (u8 * to, const u8 * from) {
        if (Source::ALPHA_ENC == IMG_DXT_ALPHA_1BIT) {
            ImgConvColorBlock color = ImgConvReadColorBlock(from);
            if (color.c0 > color.c1) {
                // No transparent pixel; with the destination's alpha kept
                // the pixels still have to be mixed.
                if (FLAGS != IMG_DXT_BLEND)
                    return false;
                MemCopy(to + DEST_COLOR, from, 8);
                return true;
            }
            return color.indices == 0xFFFFFFFF;
        }

        bool explicitAlpha = Source::ALPHA_ENC == IMG_DXT_ALPHA_EXPLICIT;
        if (explicitAlpha ? ImgConvExplicitClear(from) : ImgConvInterpClear(from))
            return true;
        if (!(explicitAlpha ? ImgConvExplicitOpaque(from) : ImgConvInterpOpaque(from)))
            return false;
        if constexpr (FLAGS == IMG_DXT_BLEND) {
            // A DXT1 destination has only the colour block to take.
            if (Dest::BLOCK_BYTES == 8)
                MemCopy(to, from + 8, 8);
            else
                MemCopy(to, from, 16);
        }
        else if constexpr (FLAGS == IMG_DXT_BLEND_KEEP) {
            // A DXT1 destination's transparent pixels live in its colour
            // block, which only a four-colour block lacks.
            if (Dest::BLOCK_BYTES == 8 && !(ImgConvRead16(to) > ImgConvRead16(to + 2)))
                return false;
            MemCopy(to + DEST_COLOR, from + 8, 8);
        }
        else {
            static_assert(FLAGS == IMG_DXT_BLEND_RGB);
            MemCopy(to, from, 8);
        }
        return true;
    }

    static void Mix (u8 * to, const u8 * from) {
        // A premultiplied source adds its colour as stored: the multiplication
        // by its alpha is the blend's source part already.
        u32 over[16], under[16];
        const unsigned sourceMode = SOURCE_PREMULT ? (unsigned)IMG_DXT_COLOR_PLAIN : Source::COLOR_MODE;
        ImgDxtDecodeBlock(over, from, Source::ALPHA_ENC, sourceMode);
        ImgDxtDecodeBlock(under, to, Dest::ALPHA_ENC, Dest::COLOR_MODE);
        for (u32 i = 0; i < IMG_CONV_BLOCK_AREA; ++i) {
            u32 sourceAlpha = over[i] >> 24;
            u32 destAlpha   = under[i] >> 24;
            u32 larger      = sourceAlpha > destAlpha ? sourceAlpha : destAlpha;
            if (FLAGS == IMG_DXT_BLEND_RGB) {
                under[i] = (larger << 24) | (under[i] & 0x00FFFFFF);
                continue;
            }
            u32 weight = ImgConvBlendWeight(sourceAlpha);
            u32 a      = SOURCE_PREMULT ? over[i] & 0x00FFFFFF : ImgDxtBlendPart(over[i], weight);
            u32 b      = ImgDxtBlendPart(under[i], 15 - weight);
            u32 alpha  = FLAGS == IMG_DXT_BLEND ? larger : destAlpha;
            under[i]   = (alpha << 24) | ImgDxtBlendAdd(a, b);
        }
        u32      words[4];
        unsigned resultCount;
        ImgDxtEncodeBlock(words, &resultCount, under, Dest::ALPHA_ENC, Dest::COLOR_MODE);
        if (Dest::BLOCK_BYTES == 8)
            ASSERT(resultCount == 2);
        MemCopy(to, words, Dest::BLOCK_BYTES);
    }
};

#define IMG_DXT_BLEND_OVER(name, SourceCoding, DestCoding, destFormat, sourceFormat, flags) \
    static CImgConvBlendDxtOverDxt<SourceCoding, DestCoding, flags> name(destFormat, sourceFormat, flags)

IMG_DXT_BLEND_OVER(s_dxt1BlendDxt1, ImgConvDxt1, ImgConvDxt1, GR_FORMAT_DXT1, GR_FORMAT_DXT1, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt1BlendKeepDxt1, ImgConvDxt1, ImgConvDxt1, GR_FORMAT_DXT1, GR_FORMAT_DXT1, IMG_DXT_BLEND_KEEP);
IMG_DXT_BLEND_OVER(s_dxt1BlendDxt2, ImgConvDxt2, ImgConvDxt1, GR_FORMAT_DXT1, GR_FORMAT_DXT2, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt1BlendDxt3, ImgConvDxt3, ImgConvDxt1, GR_FORMAT_DXT1, GR_FORMAT_DXT3, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt1BlendKeepDxt5, ImgConvDxt5, ImgConvDxt1, GR_FORMAT_DXT1, GR_FORMAT_DXT5, IMG_DXT_BLEND_KEEP);
IMG_DXT_BLEND_OVER(s_dxt2BlendDxt2, ImgConvDxt2, ImgConvDxt2, GR_FORMAT_DXT2, GR_FORMAT_DXT2, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt2BlendKeepDxt2, ImgConvDxt2, ImgConvDxt2, GR_FORMAT_DXT2, GR_FORMAT_DXT2, IMG_DXT_BLEND_KEEP);
IMG_DXT_BLEND_OVER(s_dxt3BlendDxt2, ImgConvDxt2, ImgConvDxt3, GR_FORMAT_DXT3, GR_FORMAT_DXT2, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt3BlendKeepDxt2, ImgConvDxt2, ImgConvDxt3, GR_FORMAT_DXT3, GR_FORMAT_DXT2, IMG_DXT_BLEND_KEEP);
IMG_DXT_BLEND_OVER(s_dxt3BlendDxt3, ImgConvDxt3, ImgConvDxt3, GR_FORMAT_DXT3, GR_FORMAT_DXT3, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt3BlendKeepDxt3, ImgConvDxt3, ImgConvDxt3, GR_FORMAT_DXT3, GR_FORMAT_DXT3, IMG_DXT_BLEND_KEEP);
IMG_DXT_BLEND_OVER(s_dxt4BlendDxt4, ImgConvDxt4, ImgConvDxt4, GR_FORMAT_DXT4, GR_FORMAT_DXT4, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt4BlendKeepDxt4, ImgConvDxt4, ImgConvDxt4, GR_FORMAT_DXT4, GR_FORMAT_DXT4, IMG_DXT_BLEND_KEEP);
IMG_DXT_BLEND_OVER(s_dxt5BlendDxt5, ImgConvDxt5, ImgConvDxt5, GR_FORMAT_DXT5, GR_FORMAT_DXT5, IMG_DXT_BLEND);
IMG_DXT_BLEND_OVER(s_dxt5BlendKeepDxt5, ImgConvDxt5, ImgConvDxt5, GR_FORMAT_DXT5, GR_FORMAT_DXT5, IMG_DXT_BLEND_KEEP);
// Only the alpha is blended: each pixel keeps its colour and takes the larger alpha.
IMG_DXT_BLEND_OVER(s_dxt5BlendRgbDxt5, ImgConvDxt5, ImgConvDxt5, GR_FORMAT_DXT5, GR_FORMAT_DXT5, IMG_DXT_BLEND_RGB);
