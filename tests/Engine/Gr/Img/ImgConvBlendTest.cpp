// ImgConvBlendTest: the blend rule and the blending converters into uncompressed formats, against a reference written here.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgPal.h"
#include "ImgConvTestUtil.h"
#include "TestUtil.h"

#include <functional>
#include <random>
#include <vector>

namespace ImgConvBlendTest {

using ImgConvTestUtil::Dn;
using ImgConvTestUtil::Find;
using ImgConvTestUtil::Up;

//============================================================================
// The reference: the weight table from its defining formulas, the rule, and
// each format's widening and narrowing from the pixel layouts.
//============================================================================
struct BlendRefTable {
    u32 t[16][256];
    BlendRefTable () {
        for (u32 a = 0; a < 8; ++a)
            for (u32 v = 0; v < 256; ++v)
                t[a][v] = (v * a + 8) / 15;
        for (u32 a = 8; a < 16; ++a)
            for (u32 v = 0; v < 256; ++v)
                t[a][v] = v - t[15 - a][v];
    }
};

inline const BlendRefTable & BlendRefT () {
    static const BlendRefTable s_table;
    return s_table;
}

inline u32 BlendRefRule (u32 s, u32 d) {
    u32 sa = s >> 24, da = d >> 24;
    u32 g  = (15 * sa + 128) / 255;
    const auto & t = BlendRefT().t;
    u32 out = (sa > da ? sa : da) << 24;
    for (u32 shift = 0; shift < 24; shift += 8)
        out |= (t[g][(s >> shift) & 0xFF] + t[15 - g][(d >> shift) & 0xFF]) << shift;
    return out;
}

inline u32 BlendRefLuma (u32 argb) {
    return (14443 * ((argb >> 16) & 0xFF) + 46649 * ((argb >> 8) & 0xFF) + 4701 * (argb & 0xFF)) >> 16;
}

inline u32 BlendRefArgb (u32 a, u32 r, u32 g, u32 b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline u32 BlendRefGrey (u32 a, u32 v) {
    return BlendRefArgb(a, v, v, v);
}

// A 565 address of the inverse palette, or its transparent slot.
inline u32 BlendRefInverseSlot (u32 argb) {
    if ((argb >> 24) < 128)
        return IMG_PAL_TRANSPARENT;
    return (Dn(5, (argb >> 16) & 0xFF) << 11) | (Dn(6, (argb >> 8) & 0xFF) << 5) | Dn(5, argb & 0xFF);
}

struct BlendRefPalettes {
    const u32 * dest;
    const u32 * source;
    const u8 *  inverse;
};

// One format as a side of a blend: its pixel size, how a stored value widens
// to ARGB 8888, and how a result is stored.
struct BlendRefSide {
    u32                                                   bytes;
    std::function<u32(u32, const u32 *)>                  widen;
    std::function<u32(u32, const u8 *)>                   narrow;
};

inline BlendRefSide BlendRefSideOf (unsigned format) {
    switch (format) {
        case GR_FORMAT_ARGB8888:
        case GR_FORMAT_XRGB8888:
            return { 4, [](u32 v, const u32 *) { return v; }, [](u32 v, const u8 *) { return v; } };
        case GR_FORMAT_ARGB4444:
            return { 2,
                     [](u32 v, const u32 *) {
                         return BlendRefArgb(17 * (v >> 12), 17 * ((v >> 8) & 15), 17 * ((v >> 4) & 15), 17 * (v & 15));
                     },
                     [](u32 v, const u8 *) {
                         return (Dn(4, v >> 24) << 12) | (Dn(4, (v >> 16) & 0xFF) << 8) | (Dn(4, (v >> 8) & 0xFF) << 4)
                              | Dn(4, v & 0xFF);
                     } };
        case GR_FORMAT_ARGB1555:
            return { 2,
                     [](u32 v, const u32 *) {
                         return BlendRefArgb(v & 0x8000 ? 255 : 0, Up(5, (v >> 10) & 31), Up(5, (v >> 5) & 31),
                                             Up(5, v & 31));
                     },
                     [](u32 v, const u8 *) {
                         return ((v >> 24) >= 128 ? 0x8000u : 0u) | (Dn(5, (v >> 16) & 0xFF) << 10)
                              | (Dn(5, (v >> 8) & 0xFF) << 5) | Dn(5, v & 0xFF);
                     } };
        case GR_FORMAT_RGB888:
            return { 3, [](u32 v, const u32 *) { return 0xFF000000 | v; },
                     [](u32 v, const u8 *) { return v & 0xFFFFFF; } };
        case GR_FORMAT_RGB565:
            return { 2,
                     [](u32 v, const u32 *) {
                         return BlendRefArgb(255, Up(5, v >> 11), Up(6, (v >> 5) & 63), Up(5, v & 31));
                     },
                     [](u32 v, const u8 *) {
                         return (Dn(5, (v >> 16) & 0xFF) << 11) | (Dn(6, (v >> 8) & 0xFF) << 5) | Dn(5, v & 0xFF);
                     } };
        case GR_FORMAT_RGB555:
            return { 2,
                     [](u32 v, const u32 *) {
                         return BlendRefArgb(255, Up(5, (v >> 10) & 31), Up(5, (v >> 5) & 31), Up(5, v & 31));
                     },
                     [](u32 v, const u8 *) {
                         return (Dn(5, (v >> 16) & 0xFF) << 10) | (Dn(5, (v >> 8) & 0xFF) << 5) | Dn(5, v & 0xFF);
                     } };
        case GR_FORMAT_AL88:
            return { 2, [](u32 v, const u32 *) { return BlendRefGrey(v >> 8, v & 0xFF); },
                     [](u32 v, const u8 *) { return BlendRefLuma(v) | ((v >> 24) << 8); } };
        case GR_FORMAT_AL44:
            return { 1, [](u32 v, const u32 *) { return BlendRefGrey(17 * (v >> 4), 17 * (v & 15)); },
                     [](u32 v, const u8 *) { return Dn(4, BlendRefLuma(v)) | (Dn(4, v >> 24) << 4); } };
        case GR_FORMAT_AL8:
            return { 1, [](u32 v, const u32 *) { return BlendRefGrey(v, v); },
                     [](u32 v, const u8 *) { return BlendRefLuma(v); } };
        case GR_FORMAT_L8:
            return { 1, [](u32 v, const u32 *) { return BlendRefGrey(255, v); },
                     [](u32 v, const u8 *) { return BlendRefLuma(v); } };
        case GR_FORMAT_A8:
            return { 1, [](u32 v, const u32 *) { return (v << 24) | 0xFFFFFF; },
                     [](u32 v, const u8 *) { return v >> 24; } };
        case GR_FORMAT_P8:
            return { 1, [](u32 v, const u32 * palette) { return palette[v]; },
                     [](u32 v, const u8 * inverse) { return (u32)inverse[BlendRefInverseSlot(v)]; } };
        default:
            ADD_FAILURE() << "no reference side for format " << format;
            return { 1, nullptr, nullptr };
    }
}

// The expected destination value of one pixel of a row.
inline u32 BlendRefPixel (unsigned destFormat, unsigned sourceFormat, u32 destValue, u32 sourceValue,
                          const BlendRefPalettes & palettes) {
    BlendRefSide dest   = BlendRefSideOf(destFormat);
    BlendRefSide source = BlendRefSideOf(sourceFormat);
    if (destFormat == GR_FORMAT_P8 && sourceFormat == GR_FORMAT_P8) {
        // The source colour where it shows at all, else the destination's.
        u32 color = palettes.source[sourceValue];
        if ((color >> 24) < 128)
            color = palettes.dest[destValue];
        return palettes.inverse[BlendRefInverseSlot(color)];
    }
    u32 under = dest.widen(destValue, palettes.dest);
    // An XRGB destination under an ARGB source carries no alpha of its own.
    if (destFormat == GR_FORMAT_XRGB8888 && sourceFormat == GR_FORMAT_ARGB8888)
        under &= 0xFFFFFF;
    return dest.narrow(BlendRefRule(source.widen(sourceValue, palettes.source), under), palettes.inverse);
}

inline u32 BlendGet (const u8 * p, u32 bytes) {
    u32 v = 0;
    for (u32 i = 0; i < bytes; ++i)
        v |= (u32)p[i] << (8 * i);
    return v;
}

inline void BlendPut (u8 * p, u32 bytes, u32 v) {
    for (u32 i = 0; i < bytes; ++i)
        p[i] = (u8)(v >> (8 * i));
}

// Blends one row of pixels with the registered converter of (dest, source, 1).
inline std::vector<u32> BlendRow (unsigned destFormat, unsigned sourceFormat, const std::vector<u32> & destValues,
                                  const std::vector<u32> & sourceValues, const BlendRefPalettes & palettes) {
    u32 destBytes   = ImgFmtGetBitCount(destFormat) / 8;
    u32 sourceBytes = ImgFmtGetBitCount(sourceFormat) / 8;
    u32 width       = (u32)destValues.size();
    std::vector<u8> dest(width * destBytes), source(width * sourceBytes);
    for (u32 x = 0; x < width; ++x) {
        BlendPut(&dest[x * destBytes], destBytes, destValues[x]);
        BlendPut(&source[x * sourceBytes], sourceBytes, sourceValues[x]);
    }
    const CImgBltConverter * conv = Find(destFormat, sourceFormat, GR_BLT_BLEND);
    EXPECT_NE(conv, nullptr);
    if (conv)
        conv->Convert(dest.data(), palettes.dest, palettes.inverse, (u32)dest.size(), source.data(), palettes.source,
                      (u32)source.size(), Coord2u{ width, 1 });
    std::vector<u32> out(width);
    for (u32 x = 0; x < width; ++x)
        out[x] = BlendGet(&dest[x * destBytes], destBytes);
    return out;
}

// Palettes and an inverse palette whose bytes are arbitrary: the converters
// only look up the inverse, they never check it against the palette.
struct BlendPaletteFixture {
    u32             dest[256];
    u32             source[256];
    std::vector<u8> inverse;
    BlendPaletteFixture () : inverse(IMG_PAL_INVERSE_BYTES) {
        std::mt19937 rng(99);
        for (u32 i = 0; i < 256; ++i) {
            dest[i]   = rng();
            source[i] = rng();
        }
        for (u8 & b : inverse)
            b = (u8)rng();
    }
    BlendRefPalettes Palettes () const { return { dest, source, inverse.data() }; }
};

//============================================================================
// The reference's own table, against the figures the rule is known by.
//============================================================================
TEST(ImgConvBlend, ReferenceTableHoldsItsKnownFigures) {
    const auto & t = BlendRefT().t;
    EXPECT_EQ(t[8][255], 136u);
    EXPECT_EQ(t[7][255], 119u);
    EXPECT_EQ(t[8][1], 0u);
    for (u32 a = 0; a < 16; ++a)
        for (u32 v = 0; v < 256; ++v)
            ASSERT_EQ(t[a][v] + t[15 - a][v], v);
}

//============================================================================
// Edge cases, one pixel each.
//============================================================================
struct BlendCase {
    const char * what;
    unsigned     dest;
    unsigned     source;
    u32          destValue;
    u32          sourceValue;
    u32          expected;
};

const BlendCase s_blendCases[] = {
    { "half white over opaque black", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0xFF000000, 0x80FFFFFF, 0xFF888888 },
    { "half black over clear white", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0x80000000, 0x80777777 },
    { "opaque source replaces", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0x20ABCDEF, 0xFF123456, 0xFF123456 },
    { "larger destination alpha stays", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0xC0000000, 0x40FFFFFF,
      0xC0444444 },
    { "XRGB top byte acts as alpha", GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, 0xFF000000, 0x80FFFFFF, 0xFF888888 },
    { "XRGB under ARGB takes the source alpha", GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, 0xFF000000, 0x80FFFFFF,
      0x80888888 },
    { "A 8 keeps the larger destination", GR_FORMAT_A8, GR_FORMAT_A8, 0x90, 0x30, 0x90 },
    { "A 8 takes the larger source", GR_FORMAT_A8, GR_FORMAT_A8, 0x10, 0xA0, 0xA0 },
    { "A 8 under ARGB 8888", GR_FORMAT_A8, GR_FORMAT_ARGB8888, 0x10, 0xA0123456, 0xA0 },
    // g = 6: red T[6][255] = 102, blue T[9][255] = 153; alpha 100 leaves bit 15 clear.
    { "ARGB 1555 at alpha 100", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0x001F, 0x64FF0000, 0x3013 },
    { "ARGB 1555 set bit replaces", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0x7FFF, 0x8123, 0x8123 },
    { "ARGB 1555 clear bit keeps", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0x7FFF, 0x0123, 0x7FFF },
    // g = 8 from 0x88: T[8][0x88] + T[7][0x20] = 72 + 15.
    { "AL 8 over AL 8", GR_FORMAT_AL8, GR_FORMAT_AL8, 0x20, 0x88, 87 },
    { "RGB 565 takes an opaque source", GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0x0000, 0xFFFFFFFF, 0xFFFF },
};

TEST(ImgConvBlend, EdgeCases) {
    BlendPaletteFixture fixture;
    for (const BlendCase & c : s_blendCases) {
        std::vector<u32> out = BlendRow(c.dest, c.source, { c.destValue }, { c.sourceValue }, fixture.Palettes());
        EXPECT_EQ(out[0], c.expected) << c.what << std::hex << " got 0x" << out[0];
    }
}

// Weight 0 (source alphas 0 to 8) leaves the colour as it was; the alpha is
// still the larger of the two.
TEST(ImgConvBlend, WeightZeroKeepsTheColour) {
    for (u32 alpha = 0; alpha <= 8; ++alpha) {
        for (u32 destAlpha : { 0u, 4u, 0x40u }) {
            u32 dest   = (destAlpha << 24) | 0xABCDEF;
            u32 source = (alpha << 24) | 0x123456;
            u32 want   = ((alpha > destAlpha ? alpha : destAlpha) << 24) | 0xABCDEF;
            BlendPaletteFixture fixture;
            EXPECT_EQ(BlendRow(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, { dest }, { source }, fixture.Palettes())[0],
                      want)
                << "alpha " << alpha << " over alpha " << destAlpha;
        }
    }
    // Alpha 9 is the first that moves the colour.
    BlendPaletteFixture fixture;
    EXPECT_NE(BlendRow(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, { 0xFF000000 }, { 0x09FFFFFF }, fixture.Palettes())[0],
              0xFF000000u);
}

TEST(ImgConvBlend, PaletteOverPalette) {
    BlendPaletteFixture fixture;
    fixture.source[1] = 0x7FFF0000;   // not opaque enough to show
    fixture.source[2] = 0x80FF0000;
    fixture.source[3] = 0x00000000;
    fixture.dest[5]   = 0xFF00FF00;
    fixture.dest[6]   = 0x7F00FF00;
    const u8 * inverse = fixture.inverse.data();
    std::vector<u32> out = BlendRow(GR_FORMAT_P8, GR_FORMAT_P8, { 5, 5, 6 }, { 1, 2, 3 }, fixture.Palettes());
    // 0x7F keeps the destination's green, re-indexed in its palette.
    EXPECT_EQ(out[0], inverse[0x07E0]);
    EXPECT_EQ(out[1], inverse[0xF800]);
    // Neither shows: the transparent index.
    EXPECT_EQ(out[2], inverse[IMG_PAL_TRANSPARENT]);

    // ARGB 8888 over P 8 blends with the destination's palette entry.
    fixture.dest[7] = 0xFF000000;
    out = BlendRow(GR_FORMAT_P8, GR_FORMAT_ARGB8888, { 7 }, { 0x80FFFFFF }, fixture.Palettes());
    EXPECT_EQ(out[0], inverse[(Dn(5, 0x88) << 11) | (Dn(6, 0x88) << 5) | Dn(5, 0x88)]);
}

// Every blend row, random pixels, against the reference.
TEST(ImgConvBlend, EveryRowFollowsTheRule) {
    BlendPaletteFixture fixture;
    std::mt19937        rng(1234);
    u32                 rows = 0;
    for (const CImgBltConverter * conv = ImgBltFirstConverter(); conv; conv = ImgBltNextConverter(conv)) {
        if (conv->m_bltFlags != GR_BLT_BLEND || (ImgFmtClassify(conv->m_destFormat) & IMG_FMT_COMPRESSED))
            continue;
        unsigned destFormat = conv->m_destFormat, sourceFormat = conv->m_sourceFormat;
        // Same-format rows of formats without alpha are copies.
        if (destFormat == sourceFormat && !(ImgFmtClassify(destFormat) & IMG_FMT_ALPHA)
            && destFormat != GR_FORMAT_XRGB8888 && destFormat != GR_FORMAT_P8)
            continue;
        ++rows;
        SCOPED_TRACE(testing::Message() << ImgFmtGetName(destFormat) << " <- " << ImgFmtGetName(sourceFormat));
        u32 destMask   = ImgFmtGetBitCount(destFormat) == 32 ? 0xFFFFFFFF : (1u << ImgFmtGetBitCount(destFormat)) - 1;
        u32 sourceMask = ImgFmtGetBitCount(sourceFormat) == 32 ? 0xFFFFFFFF
                                                               : (1u << ImgFmtGetBitCount(sourceFormat)) - 1;
        const u32 WIDTH = 997;
        std::vector<u32> dest(WIDTH), source(WIDTH);
        for (u32 x = 0; x < WIDTH; ++x) {
            dest[x]   = rng() & destMask;
            source[x] = rng() & sourceMask;
            // Alphas at the ends of the range and around the weight steps.
            if (x % 5 == 0 && ImgFmtGetBitCount(sourceFormat) == 32)
                source[x] = (source[x] & 0xFFFFFF) | ((u32)(x % 3 == 0 ? 0xFF : x % 3 == 1 ? 0 : 8 + x % 20) << 24);
        }
        std::vector<u32> out = BlendRow(destFormat, sourceFormat, dest, source, fixture.Palettes());
        for (u32 x = 0; x < WIDTH; ++x)
            ASSERT_EQ(out[x], BlendRefPixel(destFormat, sourceFormat, dest[x], source[x], fixture.Palettes()))
                << "pixel " << x << std::hex << " dest 0x" << dest[x] << " source 0x" << source[x];
    }
    EXPECT_EQ(rows, 21u);
}

// Blending writes whole pixels inside dims and nothing past them.
TEST(ImgConvBlend, RowsStayInsideDims) {
    const u32 PITCH = 16, WIDTH = 3, HEIGHT = 2;
    std::vector<u8> dest(PITCH * HEIGHT, 0xEE), source(PITCH * HEIGHT, 0x80);
    const CImgBltConverter * conv = Find(GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, GR_BLT_BLEND);
    ASSERT_NE(conv, nullptr);
    conv->Convert(dest.data(), nullptr, nullptr, PITCH, source.data(), nullptr, PITCH, Coord2u{ WIDTH, HEIGHT });
    for (u32 y = 0; y < HEIGHT; ++y) {
        for (u32 x = 0; x < PITCH / 4; ++x) {
            u32 v = BlendGet(&dest[y * PITCH + x * 4], 4);
            if (x < WIDTH)
                EXPECT_EQ(v, BlendRefRule(0x80808080, 0x00EEEEEE)) << x << ", " << y;
            else
                EXPECT_EQ(v, 0xEEEEEEEEu) << x << ", " << y;
        }
    }
}

// A blend from a format without a row of its own goes through ARGB 8888,
// which works only where the destination has a row from ARGB 8888 under the
// same flags.
struct BlendPassCase {
    unsigned dest;
    unsigned source;
    u32      flags;
    u32      passes;
};

const BlendPassCase s_blendPassCases[] = {
    { GR_FORMAT_DXT5, GR_FORMAT_RGB565, GR_BLT_BLEND, 2 },
    { GR_FORMAT_DXT1, GR_FORMAT_P8, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA, 2 },
    { GR_FORMAT_ARGB4444, GR_FORMAT_AL88, GR_BLT_BLEND, 2 },
    { GR_FORMAT_A8, GR_FORMAT_A8, GR_BLT_BLEND, 1 },
    { GR_FORMAT_DXT5, GR_FORMAT_DXT5, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB, 1 },
    { GR_FORMAT_DXT3, GR_FORMAT_DXT5, GR_BLT_BLEND, 2 },
    { GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA, 2 },
};

TEST(ImgConvBlend, FallbackThroughArgb8888) {
    for (const BlendPassCase & c : s_blendPassCases) {
        const CImgBltConverter * one = nullptr;
        const CImgBltConverter * two = nullptr;
        ImgBltFindConverters(c.dest, c.source, c.flags, true, &one, &two);
        SCOPED_TRACE(testing::Message() << ImgFmtGetName(c.dest) << " <- " << ImgFmtGetName(c.source) << " /"
                                        << c.flags);
        if (c.passes == 1) {
            EXPECT_EQ(one, Find(c.dest, c.source, c.flags));
            EXPECT_EQ(two, nullptr);
        }
        else {
            EXPECT_EQ(one, Find(GR_FORMAT_ARGB8888, c.source, 0));
            EXPECT_EQ(two, Find(c.dest, GR_FORMAT_ARGB8888, c.flags));
        }
    }
    // No blend row leads from ARGB 8888 into these.
    const CImgBltConverter * one = nullptr;
    const CImgBltConverter * two = nullptr;
    EXPECT_ASSERTION(ImgBltFindConverters(GR_FORMAT_R32F, GR_FORMAT_ARGB8888, GR_BLT_BLEND, true, &one, &two),
                     "*passTwo");
    EXPECT_ASSERTION(ImgBltFindConverters(GR_FORMAT_ABGR8888, GR_FORMAT_ARGB4444, GR_BLT_BLEND, true, &one, &two),
                     "*passTwo");
    EXPECT_ASSERTION(ImgBltFindConverters(GR_FORMAT_DXTN, GR_FORMAT_ARGB8888, GR_BLT_BLEND, true, &one, &two),
                     "*passTwo");
}

// A whole-level blit with the blend flag over an image larger than one row:
// the pitches of both sides are honoured.
TEST(ImgConvBlend, WholeLevelBlit) {
    const Coord2u    dims = { 5, 3 };
    std::mt19937     rng(3);
    std::vector<u32> dest(dims.x * dims.y), source(dims.x * dims.y), want(dims.x * dims.y);
    for (u32 i = 0; i < dest.size(); ++i) {
        dest[i]   = rng();
        source[i] = rng();
        want[i]   = BlendRefRule(source[i], dest[i]);
    }
    void *       destBits[]   = { dest.data() };
    const void * sourceBits[] = { source.data() };
    u32          passes       = 0;
    ImgBlt(destBits, nullptr, GR_FORMAT_ARGB8888, nullptr, sourceBits, nullptr, GR_FORMAT_ARGB8888, nullptr, dims, 1,
           GR_BLT_BLEND, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(dest, want);
}

} // namespace ImgConvBlendTest
