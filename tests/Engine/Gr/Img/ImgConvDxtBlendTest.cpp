// ImgConvDxtBlendTest: blending into DXT destinations and DXT over DXT: the whole-block shortcuts, the mixed blocks and edge blocks.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "ImgConvTestUtil.h"
#include "TestUtil.h"

#include <random>
#include <vector>

namespace ImgConvDxtBlendTest {

using ImgConvTestUtil::Find;

typedef std::vector<u8> DxtBlendBytes;

// The codec's parameters of each format, from the format table of the block
// layouts. The codec itself is tested on its own; here it decodes and encodes
// the expected blocks.
struct DxtBlendCoding {
    unsigned alphaEnc;
    unsigned colorMode;
    u32      bytes;
};

inline DxtBlendCoding DxtBlendCodingOf (unsigned format) {
    switch (format) {
        case GR_FORMAT_DXT1: return { IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN, 8 };
        case GR_FORMAT_DXT2: return { IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT, 16 };
        case GR_FORMAT_DXT3: return { IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN, 16 };
        case GR_FORMAT_DXT4: return { IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULT, 16 };
        case GR_FORMAT_DXT5: return { IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN, 16 };
        case GR_FORMAT_DXTA: return { IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, 8 };
        case GR_FORMAT_DXTL: return { IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS, 16 };
        default: ADD_FAILURE() << "not a DXT format: " << format; return { 0, 0, 0 };
    }
}

inline void DxtBlendDecode (u32 (&pixels)[16], const u8 * block, unsigned format) {
    DxtBlendCoding c = DxtBlendCodingOf(format);
    ImgDxtDecodeBlock(pixels, block, c.alphaEnc, c.colorMode);
}

inline DxtBlendBytes DxtBlendEncode (u32 (&pixels)[16], unsigned format) {
    DxtBlendCoding c = DxtBlendCodingOf(format);
    u32            words[4];
    unsigned       count = 0;
    ImgDxtEncodeBlock(words, &count, pixels, c.alphaEnc, c.colorMode);
    EXPECT_EQ(count * 4, c.bytes);
    return DxtBlendBytes((const u8 *)words, (const u8 *)words + c.bytes);
}

//============================================================================
// The blend rule, from its defining formulas.
//============================================================================
struct DxtBlendTable {
    u32 t[16][256];
    DxtBlendTable () {
        for (u32 a = 0; a < 8; ++a)
            for (u32 v = 0; v < 256; ++v)
                t[a][v] = (v * a + 8) / 15;
        for (u32 a = 8; a < 16; ++a)
            for (u32 v = 0; v < 256; ++v)
                t[a][v] = v - t[15 - a][v];
    }
};

inline u32 DxtBlendT (u32 weight, u32 v) {
    static const DxtBlendTable s_table;
    return s_table.t[weight][v];
}

inline u32 DxtBlendWeight (u32 alpha) {
    return (15 * alpha + 128) / 255;
}

inline u32 DxtBlendChannel (u32 argb, u32 shift) {
    return (argb >> shift) & 0xFF;
}

// The rule; with keepAlpha the destination's alpha instead of the larger.
inline u32 DxtBlendRule (u32 s, u32 d, bool keepAlpha) {
    u32 g     = DxtBlendWeight(s >> 24);
    u32 alpha = keepAlpha ? d >> 24 : ((s >> 24) > (d >> 24) ? s >> 24 : d >> 24);
    u32 out   = alpha << 24;
    for (u32 shift = 0; shift < 24; shift += 8)
        out |= (DxtBlendT(g, DxtBlendChannel(s, shift)) + DxtBlendT(15 - g, DxtBlendChannel(d, shift))) << shift;
    return out;
}

//============================================================================
// Running a converter over whole block rows.
//============================================================================
inline DxtBlendBytes DxtBlendRun (unsigned destFormat, unsigned sourceFormat, u32 flags, DxtBlendBytes dest,
                                  const DxtBlendBytes & source, Coord2u dims) {
    const CImgBltConverter * conv = Find(destFormat, sourceFormat, flags);
    EXPECT_NE(conv, nullptr) << destFormat << " <- " << sourceFormat << " /" << flags;
    if (!conv)
        return dest;
    u32 blocksX     = (dims.x + 3) / 4;
    u32 destPitch   = blocksX * DxtBlendCodingOf(destFormat).bytes;
    u32 sourcePitch = (ImgFmtClassify(sourceFormat) & IMG_FMT_COMPRESSED)
                        ? blocksX * DxtBlendCodingOf(sourceFormat).bytes
                        : dims.x * ImgFmtGetBitCount(sourceFormat) / 8;
    conv->Convert(dest.data(), nullptr, nullptr, destPitch, source.data(), nullptr, sourcePitch, dims);
    return dest;
}

inline DxtBlendBytes DxtBlendCat (const DxtBlendBytes & a, const DxtBlendBytes & b) {
    DxtBlendBytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

inline DxtBlendBytes DxtBlendRandom (size_t count, std::mt19937 & rng) {
    DxtBlendBytes bytes(count);
    for (u8 & b : bytes)
        b = (u8)rng();
    return bytes;
}

// A block the encoder made from random pixels with some alpha in them.
inline DxtBlendBytes DxtBlendRandomBlock (unsigned format, std::mt19937 & rng) {
    u32 pixels[16];
    for (u32 & p : pixels)
        p = rng();
    return DxtBlendEncode(pixels, format);
}

// Colour blocks: four-colour (c0 > c1) and three-colour (c0 <= c1).
const DxtBlendBytes DXT_BLEND_FOUR_COLOR  = { 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0x4E, 0xB1 };
const DxtBlendBytes DXT_BLEND_THREE_COLOR = { 0x1F, 0x00, 0xE0, 0x07, 0xC4, 0x3B, 0xF0, 0x0F };
const DxtBlendBytes DXT_BLEND_ALL_THREE   = { 0x1F, 0x00, 0xE0, 0x07, 0xFF, 0xFF, 0xFF, 0xFF };
// Interpolated alpha halves.
const DxtBlendBytes DXT_BLEND_OPAQUE_A0      = { 0xFF, 0x12, 0, 0, 0, 0, 0, 0 };
const DxtBlendBytes DXT_BLEND_OPAQUE_OTHER   = { 0xFF, 0xFF, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24 };
const DxtBlendBytes DXT_BLEND_CLEAR_A0       = { 0x00, 0x80, 0, 0, 0, 0, 0, 0 };
const DxtBlendBytes DXT_BLEND_CLEAR_A1_ONES  = { 0x80, 0x00, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24 };
const DxtBlendBytes DXT_BLEND_MIXED_ALPHA    = { 0xF0, 0x10, 0x88, 0x46, 0x1A, 0x53, 0xFA, 0x05 };

//============================================================================
// Whole-block shortcuts and the cases around them.
//============================================================================
struct DxtBlendBlockCase {
    const char *  what;
    unsigned      dest;
    unsigned      source;
    u32           flags;
    DxtBlendBytes sourceBlock;
    // What the destination block becomes, from the destination block before.
    DxtBlendBytes (*expected)(const DxtBlendBytes & source, const DxtBlendBytes & dest);
};

inline DxtBlendBytes DxtBlendUnchanged (const DxtBlendBytes &, const DxtBlendBytes & dest) {
    return dest;
}

inline DxtBlendBytes DxtBlendWhole (const DxtBlendBytes & source, const DxtBlendBytes &) {
    return source;
}

inline DxtBlendBytes DxtBlendColorHalf (const DxtBlendBytes & source, const DxtBlendBytes & dest) {
    DxtBlendBytes out = dest;
    std::copy(source.end() - 8, source.end(), out.end() - 8);
    return out;
}

inline DxtBlendBytes DxtBlendAlphaHalf (const DxtBlendBytes & source, const DxtBlendBytes & dest) {
    DxtBlendBytes out = dest;
    std::copy(source.begin(), source.begin() + 8, out.begin());
    return out;
}

const DxtBlendBytes DXT_BLEND_DXT5_OPAQUE = DxtBlendCat(DXT_BLEND_OPAQUE_A0, DXT_BLEND_FOUR_COLOR);

const DxtBlendBlockCase s_blockCases[] = {
    { "opaque DXT5 block, flags 1: copied whole", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 1, DXT_BLEND_DXT5_OPAQUE,
      DxtBlendWhole },
    { "opaque DXT5 block, flags 3: colour half only", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 3, DXT_BLEND_DXT5_OPAQUE,
      DxtBlendColorHalf },
    { "opaque DXT5 block, flags 5: alpha half only", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 5, DXT_BLEND_DXT5_OPAQUE,
      DxtBlendAlphaHalf },
    { "opaque DXT5 block coded by a1 >= a0 and sevens", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 1,
      DxtBlendCat({ 0x40, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, DXT_BLEND_FOUR_COLOR), DxtBlendWhole },
    { "opaque DXT4 block, flags 1", GR_FORMAT_DXT4, GR_FORMAT_DXT4, 1, DXT_BLEND_DXT5_OPAQUE, DxtBlendWhole },
    { "opaque DXT4 block, flags 3", GR_FORMAT_DXT4, GR_FORMAT_DXT4, 3, DXT_BLEND_DXT5_OPAQUE, DxtBlendColorHalf },
    { "clear DXT5 block a0 = 0, flags 1", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 1,
      DxtBlendCat(DXT_BLEND_CLEAR_A0, DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "clear DXT5 block a0 = 0, flags 3", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 3,
      DxtBlendCat(DXT_BLEND_CLEAR_A0, DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "clear DXT5 block a0 = 0, flags 5", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 5,
      DxtBlendCat(DXT_BLEND_CLEAR_A0, DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "clear DXT5 block a1 = 0 and ones, flags 1", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 1,
      DxtBlendCat(DXT_BLEND_CLEAR_A1_ONES, DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "clear DXT5 block a1 = 0 and ones, flags 3", GR_FORMAT_DXT5, GR_FORMAT_DXT5, 3,
      DxtBlendCat(DXT_BLEND_CLEAR_A1_ONES, DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "clear DXT5 over DXT1, flags 3", GR_FORMAT_DXT1, GR_FORMAT_DXT5, 3,
      DxtBlendCat(DXT_BLEND_CLEAR_A0, DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "opaque DXT3 block, flags 1", GR_FORMAT_DXT3, GR_FORMAT_DXT3, 1,
      DxtBlendCat(DxtBlendBytes(8, 0xFF), DXT_BLEND_FOUR_COLOR), DxtBlendWhole },
    { "opaque DXT3 block, flags 3", GR_FORMAT_DXT3, GR_FORMAT_DXT3, 3,
      DxtBlendCat(DxtBlendBytes(8, 0xFF), DXT_BLEND_FOUR_COLOR), DxtBlendColorHalf },
    { "opaque DXT2 into DXT3, flags 1", GR_FORMAT_DXT3, GR_FORMAT_DXT2, 1,
      DxtBlendCat(DxtBlendBytes(8, 0xFF), DXT_BLEND_FOUR_COLOR), DxtBlendWhole },
    { "opaque DXT3 over DXT1 gives its colour block", GR_FORMAT_DXT1, GR_FORMAT_DXT3, 1,
      DxtBlendCat(DxtBlendBytes(8, 0xFF), DXT_BLEND_THREE_COLOR), DxtBlendColorHalf },
    { "clear DXT3 block", GR_FORMAT_DXT3, GR_FORMAT_DXT3, 1,
      DxtBlendCat(DxtBlendBytes(8, 0), DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "clear DXT2 over DXT1", GR_FORMAT_DXT1, GR_FORMAT_DXT2, 1,
      DxtBlendCat(DxtBlendBytes(8, 0), DXT_BLEND_FOUR_COLOR), DxtBlendUnchanged },
    { "DXT1 over DXT1, flags 1: four-colour block replaces", GR_FORMAT_DXT1, GR_FORMAT_DXT1, 1,
      DXT_BLEND_FOUR_COLOR, DxtBlendWhole },
    { "DXT1 over DXT1, flags 1: all transparent leaves", GR_FORMAT_DXT1, GR_FORMAT_DXT1, 1, DXT_BLEND_ALL_THREE,
      DxtBlendUnchanged },
    { "DXT1 over DXT1, flags 3: all transparent leaves", GR_FORMAT_DXT1, GR_FORMAT_DXT1, 3, DXT_BLEND_ALL_THREE,
      DxtBlendUnchanged },
};

TEST(ImgConvDxtBlend, WholeBlockShortcuts) {
    std::mt19937 rng(7);
    for (const DxtBlendBlockCase & c : s_blockCases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 4; ++round) {
            // Random bytes: the shortcuts never look at the destination's coding
            // except for a DXT1 destination's mode.
            DxtBlendBytes dest = DxtBlendRandom(DxtBlendCodingOf(c.dest).bytes, rng);
            if (c.dest == GR_FORMAT_DXT1 && round % 2 == 0) {
                // A four-colour destination block.
                dest[1] = 0xFF;
                dest[3] = 0x00;
            }
            DxtBlendBytes out = DxtBlendRun(c.dest, c.source, c.flags, dest, c.sourceBlock, { 4, 4 });
            EXPECT_EQ(out, c.expected(c.sourceBlock, dest));
        }
    }
}

// A block that is opaque but not in one of the two plain codings is mixed:
// every pixel takes the source colour, and the block is encoded anew.
TEST(ImgConvDxtBlend, OpaqueBlockCodedOtherwiseIsEncodedAgain) {
    DxtBlendBytes source = DxtBlendCat(DXT_BLEND_OPAQUE_OTHER, DXT_BLEND_FOUR_COLOR);
    std::mt19937  rng(11);
    DxtBlendBytes dest   = DxtBlendRandomBlock(GR_FORMAT_DXT5, rng);
    u32           pixels[16];
    DxtBlendDecode(pixels, source.data(), GR_FORMAT_DXT5);
    for (u32 p : pixels)
        ASSERT_EQ(p >> 24, 255u);
    DxtBlendBytes expected = DxtBlendEncode(pixels, GR_FORMAT_DXT5);
    DxtBlendBytes out      = DxtBlendRun(GR_FORMAT_DXT5, GR_FORMAT_DXT5, 1, dest, source, { 4, 4 });
    EXPECT_EQ(out, expected);
    EXPECT_NE(out, source);
}

// Flags 3 with a solid four-colour source: every pixel gets the colour, the
// destination's transparent pixels stay transparent.
TEST(ImgConvDxtBlend, Dxt1OverDxt1KeepingAlpha) {
    const DxtBlendBytes solid = { 0x00, 0xF8, 0x1F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF };
    u32 solidPixels[16];
    DxtBlendDecode(solidPixels, solid.data(), GR_FORMAT_DXT1);
    DxtBlendBytes dest = DXT_BLEND_THREE_COLOR;
    u32           before[16];
    DxtBlendDecode(before, dest.data(), GR_FORMAT_DXT1);

    DxtBlendBytes out = DxtBlendRun(GR_FORMAT_DXT1, GR_FORMAT_DXT1, 3, dest, solid, { 4, 4 });
    u32           after[16];
    DxtBlendDecode(after, out.data(), GR_FORMAT_DXT1);
    u32 want[16];
    for (u32 i = 0; i < 16; ++i) {
        want[i] = (before[i] & 0xFF000000) | (solidPixels[i] & 0xFFFFFF);
        EXPECT_EQ(after[i] >> 24, before[i] >> 24) << "pixel " << i;
    }
    EXPECT_EQ(out, DxtBlendEncode(want, GR_FORMAT_DXT1));
}

// DXT1 from an opaque DXT5 block with flags 3: the colour block is copied
// over a destination without transparent pixels; over one with them the
// pixels are mixed and those stay transparent.
TEST(ImgConvDxtBlend, Dxt1FromOpaqueDxt5KeepingAlpha) {
    DxtBlendBytes source = DXT_BLEND_DXT5_OPAQUE;
    DxtBlendBytes fourColorDest = { 0x00, 0x7C, 0x10, 0x00, 0x1B, 0xE4, 0x1B, 0xE4 };
    EXPECT_EQ(DxtBlendRun(GR_FORMAT_DXT1, GR_FORMAT_DXT5, 3, fourColorDest, source, { 4, 4 }), DXT_BLEND_FOUR_COLOR);

    DxtBlendBytes dest = DXT_BLEND_THREE_COLOR;
    u32           sourcePixels[16], before[16], after[16], want[16];
    DxtBlendDecode(sourcePixels, source.data(), GR_FORMAT_DXT5);
    DxtBlendDecode(before, dest.data(), GR_FORMAT_DXT1);
    DxtBlendBytes out = DxtBlendRun(GR_FORMAT_DXT1, GR_FORMAT_DXT5, 3, dest, source, { 4, 4 });
    DxtBlendDecode(after, out.data(), GR_FORMAT_DXT1);
    bool anyClear = false;
    for (u32 i = 0; i < 16; ++i) {
        want[i] = DxtBlendRule(sourcePixels[i], before[i], true);
        EXPECT_EQ(after[i] >> 24, before[i] >> 24) << "pixel " << i;
        anyClear |= !(before[i] >> 24);
    }
    EXPECT_TRUE(anyClear);
    EXPECT_EQ(out, DxtBlendEncode(want, GR_FORMAT_DXT1));
}

// ARGB 8888 into DXTA keeping the alpha re-encodes the block from its own
// decoded alphas, whatever the source holds.
TEST(ImgConvDxtBlend, IntoDxtaKeepingAlphaKeepsTheAlpha) {
    std::mt19937 rng(21);
    for (int round = 0; round < 20; ++round) {
        DxtBlendBytes dest = DxtBlendRandomBlock(GR_FORMAT_DXTA, rng);
        DxtBlendBytes source(64);
        for (u8 & b : source)
            b = (u8)rng();
        u32 before[16];
        DxtBlendDecode(before, dest.data(), GR_FORMAT_DXTA);
        DxtBlendBytes expected = DxtBlendEncode(before, GR_FORMAT_DXTA);
        DxtBlendBytes out      = DxtBlendRun(GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, 3, dest, source, { 4, 4 });
        EXPECT_EQ(out, expected);
        u32 after[16];
        DxtBlendDecode(after, out.data(), GR_FORMAT_DXTA);
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(after[i] >> 24, before[i] >> 24) << "pixel " << i;
    }
}

// A 2 x 2 level: the four pixels inside take the blend, the other twelve
// are encoded again from their decoded values.
TEST(ImgConvDxtBlend, TwoByTwoLevelChangesFourPixels) {
    std::mt19937  rng(31);
    DxtBlendBytes dest = DxtBlendRandomBlock(GR_FORMAT_DXT5, rng);
    const u32     source[4] = { 0x80FF0000, 0xFF00FF00, 0x400000FF, 0x00FFFFFF };
    DxtBlendBytes sourceBytes((const u8 *)source, (const u8 *)source + sizeof(source));
    u32           pixels[16];
    DxtBlendDecode(pixels, dest.data(), GR_FORMAT_DXT5);
    u32 want[16];
    for (u32 i = 0; i < 16; ++i)
        want[i] = pixels[i];
    want[0] = DxtBlendRule(source[0], pixels[0], false);
    want[1] = DxtBlendRule(source[1], pixels[1], false);
    want[4] = DxtBlendRule(source[2], pixels[4], false);
    want[5] = DxtBlendRule(source[3], pixels[5], false);
    DxtBlendBytes out = DxtBlendRun(GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, 1, dest, sourceBytes, { 2, 2 });
    EXPECT_EQ(out, DxtBlendEncode(want, GR_FORMAT_DXT5));
}

//============================================================================
// Every blend into DXT, random images with partial edge blocks, against the
// rule applied to the decoded destination.
//============================================================================
TEST(ImgConvDxtBlend, EveryBlendIntoDxtFollowsTheRule) {
    struct Row {
        unsigned dest;
        unsigned source;
        u32      flags;
    };
    const Row rows[] = {
        { GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 1 }, { GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, 1 },
        { GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, 1 }, { GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, 1 },
        { GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, 1 }, { GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, 1 },
        { GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, 1 }, { GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 3 },
        { GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, 3 }, { GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, 3 },
        { GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, 3 }, { GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, 3 },
        { GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, 3 }, { GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, 3 },
        { GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, 1 },
    };
    const Coord2u dims = { 7, 6 };
    std::mt19937  rng(41);
    for (const Row & row : rows) {
        SCOPED_TRACE(testing::Message() << ImgFmtGetName(row.dest) << " <- " << ImgFmtGetName(row.source) << " /"
                                        << row.flags);
        u32           blockBytes = DxtBlendCodingOf(row.dest).bytes;
        DxtBlendBytes dest;
        for (u32 i = 0; i < 4; ++i)
            dest = DxtBlendCat(dest, DxtBlendRandomBlock(row.dest, rng));
        u32              sourceBytes = ImgFmtGetBitCount(row.source) / 8;
        DxtBlendBytes    source      = DxtBlendRandom(dims.x * dims.y * sourceBytes, rng);
        std::vector<u32> wide(dims.x * dims.y);
        for (u32 i = 0; i < wide.size(); ++i) {
            if (sourceBytes == 4) {
                wide[i] = source[4 * i] | (source[4 * i + 1] << 8) | (source[4 * i + 2] << 16)
                        | ((u32)source[4 * i + 3] << 24);
            }
            else {
                u32 v   = source[2 * i] | (source[2 * i + 1] << 8);
                wide[i] = 0x11 * (((v >> 12) << 24) | (((v >> 8) & 15) << 16) | (((v >> 4) & 15) << 8) | (v & 15));
            }
        }
        DxtBlendBytes expected;
        for (u32 by = 0; by < 2; ++by) {
            for (u32 bx = 0; bx < 2; ++bx) {
                u32 pixels[16];
                DxtBlendDecode(pixels, &dest[(by * 2 + bx) * blockBytes], row.dest);
                for (u32 i = 0; i < 16; ++i) {
                    u32 x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    if (x < dims.x && y < dims.y)
                        pixels[i] = DxtBlendRule(wide[y * dims.x + x], pixels[i], row.flags == 3);
                }
                expected = DxtBlendCat(expected, DxtBlendEncode(pixels, row.dest));
            }
        }
        EXPECT_EQ(DxtBlendRun(row.dest, row.source, row.flags, dest, source, dims), expected);
    }
}

//============================================================================
// Every DXT over DXT row on mixed blocks, against the per-pixel combination.
//============================================================================
inline u32 DxtBlendMix (u32 s, u32 d, unsigned sourceFormat, u32 flags) {
    u32 sa = s >> 24, da = d >> 24;
    u32 larger = sa > da ? sa : da;
    if (flags == 5)
        return (larger << 24) | (d & 0xFFFFFF);
    u32  g        = DxtBlendWeight(sa);
    bool premult  = sourceFormat == GR_FORMAT_DXT2 || sourceFormat == GR_FORMAT_DXT4;
    u32  out      = (flags == 1 ? larger : da) << 24;
    for (u32 shift = 0; shift < 24; shift += 8) {
        u32 part = premult ? DxtBlendChannel(s, shift) : DxtBlendT(g, DxtBlendChannel(s, shift));
        u32 sum  = part + DxtBlendT(15 - g, DxtBlendChannel(d, shift));
        out |= (sum > 255 ? 255 : sum) << shift;
    }
    return out;
}

TEST(ImgConvDxtBlend, EveryDxtOverDxtRowMixesMixedBlocks) {
    struct Row {
        unsigned dest;
        unsigned source;
        u32      flags;
    };
    const Row rows[] = {
        { GR_FORMAT_DXT1, GR_FORMAT_DXT1, 1 }, { GR_FORMAT_DXT1, GR_FORMAT_DXT2, 1 },
        { GR_FORMAT_DXT1, GR_FORMAT_DXT3, 1 }, { GR_FORMAT_DXT1, GR_FORMAT_DXT1, 3 },
        { GR_FORMAT_DXT1, GR_FORMAT_DXT5, 3 }, { GR_FORMAT_DXT2, GR_FORMAT_DXT2, 1 },
        { GR_FORMAT_DXT2, GR_FORMAT_DXT2, 3 }, { GR_FORMAT_DXT3, GR_FORMAT_DXT2, 1 },
        { GR_FORMAT_DXT3, GR_FORMAT_DXT2, 3 }, { GR_FORMAT_DXT3, GR_FORMAT_DXT3, 1 },
        { GR_FORMAT_DXT3, GR_FORMAT_DXT3, 3 }, { GR_FORMAT_DXT4, GR_FORMAT_DXT4, 1 },
        { GR_FORMAT_DXT4, GR_FORMAT_DXT4, 3 }, { GR_FORMAT_DXT5, GR_FORMAT_DXT5, 1 },
        { GR_FORMAT_DXT5, GR_FORMAT_DXT5, 3 }, { GR_FORMAT_DXT5, GR_FORMAT_DXT5, 5 },
    };
    std::mt19937 rng(51);
    for (const Row & row : rows) {
        SCOPED_TRACE(testing::Message() << ImgFmtGetName(row.dest) << " <- " << ImgFmtGetName(row.source) << " /"
                                        << row.flags);
        for (int round = 0; round < 8; ++round) {
            DxtBlendBytes dest = DxtBlendRandomBlock(row.dest, rng);
            // Mixed source blocks: a three-colour DXT1 block with some
            // transparent pixels, or an alpha half with a spread of alphas.
            DxtBlendBytes source;
            DxtBlendBytes color = DxtBlendRandom(8, rng);
            if (row.source == GR_FORMAT_DXT1) {
                source = color;
                if (row.flags == 1 || round % 2) {
                    source[1] = 0x00;   // c0 <= c1: three-colour
                    source[3] = 0xFF;
                }
            }
            else if (row.source == GR_FORMAT_DXT5 || row.source == GR_FORMAT_DXT4) {
                source = DxtBlendCat(DXT_BLEND_MIXED_ALPHA, color);
                source[2 + round % 6] ^= (u8)(round * 37);
            }
            else {
                source = DxtBlendCat(DxtBlendRandom(8, rng), color);
            }
            u32 over[16], under[16], want[16];
            bool premult = row.source == GR_FORMAT_DXT2 || row.source == GR_FORMAT_DXT4;
            // A premultiplied source is read as stored.
            ImgDxtDecodeBlock(over, source.data(), DxtBlendCodingOf(row.source).alphaEnc,
                              premult ? (unsigned)IMG_DXT_COLOR_PLAIN : DxtBlendCodingOf(row.source).colorMode);
            DxtBlendDecode(under, dest.data(), row.dest);
            for (u32 i = 0; i < 16; ++i)
                want[i] = DxtBlendMix(over[i], under[i], row.source, row.flags);
            EXPECT_EQ(DxtBlendRun(row.dest, row.source, row.flags, dest, source, { 4, 4 }),
                      DxtBlendEncode(want, row.dest))
                << "round " << round;
        }
    }
}

} // namespace ImgConvDxtBlendTest
