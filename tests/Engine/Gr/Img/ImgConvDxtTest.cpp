// ImgConvDxtTest: the DXT converters: decode, encode with its gather, encode keeping part of the destination, transcodes and alpha replacements.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "ImgConvTestUtil.h"
#include "TestUtil.h"

#include <functional>
#include <random>
#include <vector>

namespace ImgConvDxtTest {

using ImgConvTestUtil::Dn;
using ImgConvTestUtil::Find;
using ImgConvTestUtil::Up;

inline u32 Swap (u32 argb) {
    return (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb & 0xFF) << 16);
}

inline u32 Get16 (const u8 * p) {
    return p[0] | (p[1] << 8);
}

inline u32 Get32 (const u8 * p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24);
}

inline u32 BlockBytes (unsigned format) {
    return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16;
}

//============================================================================
// A decoder written from the block layouts alone.
//============================================================================
inline void RefColors (u32 (&out)[16], const u8 * colorBlock, bool dxt1) {
    u32 c0 = Get16(colorBlock), c1 = Get16(colorBlock + 2), indices = Get32(colorBlock + 4);
    u32 ch[4][3];
    const u32 e[2] = { c0, c1 };
    for (int k = 0; k < 2; ++k) {
        ch[k][0] = Up(5, e[k] >> 11);
        ch[k][1] = Up(6, (e[k] >> 5) & 63);
        ch[k][2] = Up(5, e[k] & 31);
    }
    for (int c = 0; c < 3; ++c) {
        if (c0 > c1) {
            ch[2][c] = (2 * ch[0][c] + ch[1][c] + 1) / 3;
            ch[3][c] = (ch[0][c] + 2 * ch[1][c] + 1) / 3;
        }
        else {
            ch[2][c] = ch[3][c] = (ch[0][c] + ch[1][c] + 1) / 2;
        }
    }
    for (int i = 0; i < 16; ++i) {
        u32 k     = (indices >> (2 * i)) & 3;
        u32 alpha = dxt1 && c0 <= c1 && k == 3 ? 0 : 255;
        out[i]    = (alpha << 24) | (ch[k][0] << 16) | (ch[k][1] << 8) | ch[k][2];
    }
}

inline u32 RefInterpAlpha (const u8 * block, int i) {
    u32 a0 = block[0], a1 = block[1];
    u64 codes = 0;
    for (int b = 7; b >= 2; --b)
        codes = (codes << 8) | block[b];
    u32 k = (codes >> (3 * i)) & 7;
    if (k == 0)
        return a0;
    if (k == 1)
        return a1;
    if (a0 > a1)
        return ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    if (k == 6)
        return 0;
    if (k == 7)
        return 255;
    return ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
}

inline u32 RefExplicitAlpha (const u8 * block, int i) {
    return ((block[i / 2] >> (4 * (i & 1))) & 15) * 17;
}

// The 16 pixels of a block of a DXT format, as the codec defines them.
inline void RefDecode (u32 (&out)[16], const u8 * block, unsigned format) {
    switch (format) {
    case GR_FORMAT_DXT1:
        RefColors(out, block, true);
        return;
    case GR_FORMAT_DXTA:
        for (int i = 0; i < 16; ++i)
            out[i] = RefInterpAlpha(block, i) << 24;
        return;
    default:
        break;
    }
    RefColors(out, block + 8, false);
    bool explicitAlpha = format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3;
    for (int i = 0; i < 16; ++i) {
        u32 a = explicitAlpha ? RefExplicitAlpha(block, i) : RefInterpAlpha(block, i);
        u32 c[3] = { (out[i] >> 16) & 0xFF, (out[i] >> 8) & 0xFF, out[i] & 0xFF };
        if ((format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT4) && a) {
            for (u32 & v : c)
                v = std::min(255u, (v * 255 + a / 2) / a);
        }
        if (format == GR_FORMAT_DXTL) {
            for (u32 & v : c)
                v = (v * a + 128) / 255;
            a = 255;
        }
        out[i] = (a << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
    }
}

inline std::vector<u8> RandomBytes (size_t count, u32 seed) {
    std::mt19937    random(seed);
    std::vector<u8> bytes(count);
    for (u8 & b : bytes)
        b = (u8)random();
    return bytes;
}

// Encoder pixels of the block at (x0, y0): right of the edge the row's last
// pixel again, below the edge the last pixel taken.
inline void RefGather (u32 (&out)[16], Coord2u dims, u32 x0, u32 y0, const std::function<u32 (u32, u32)> & at) {
    u32 last = 0;
    for (u32 i = 0; i < 4; ++i)
        for (u32 j = 0; j < 4; ++j) {
            if (y0 + i < dims.y && x0 + j < dims.x)
                last = at(x0 + j, y0 + i);
            out[i * 4 + j] = last;
        }
}

inline std::vector<u8> Encoded (u32 (&pixels)[16], unsigned alphaEnc, unsigned colorMode) {
    u32      words[4];
    unsigned count = 0;
    ImgDxtEncodeBlock(words, &count, pixels, alphaEnc, colorMode);
    std::vector<u8> bytes(count * 4);
    memcpy(bytes.data(), words, bytes.size());
    return bytes;
}

inline std::vector<u8> ColorBlock (u32 c0, u32 c1, u32 indices) {
    return { (u8)c0, (u8)(c0 >> 8), (u8)c1, (u8)(c1 >> 8), (u8)indices, (u8)(indices >> 8), (u8)(indices >> 16),
             (u8)(indices >> 24) };
}

inline std::vector<u8> InterpBlock (u32 a0, u32 a1, u64 codes) {
    std::vector<u8> block = { (u8)a0, (u8)a1 };
    for (int i = 0; i < 6; ++i)
        block.push_back((u8)(codes >> (8 * i)));
    return block;
}

inline std::vector<u8> Join (std::vector<u8> a, const std::vector<u8> & b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<u8> Slice (const std::vector<u8> & bytes, size_t from, size_t count) {
    return std::vector<u8>(bytes.begin() + from, bytes.begin() + from + count);
}

// One conversion of a rectangle with tight pitches.
inline std::vector<u8> DxtRun (unsigned dest, unsigned source, u32 flags, const std::vector<u8> & sourceBytes,
                            std::vector<u8> destBytes, Coord2u dims, u32 destPitch, u32 sourcePitch) {
    const CImgBltConverter * conv = Find(dest, source, flags);
    EXPECT_NE(conv, nullptr) << dest << " <- " << source << " /" << flags;
    if (conv)
        conv->Convert(destBytes.data(), nullptr, nullptr, destPitch, sourceBytes.data(), nullptr, sourcePitch, dims);
    return destBytes;
}

// Block pitch of a DXT format for a width in pixels.
inline u32 BlockPitch (unsigned format, u32 width) {
    return (width + 3) / 4 * BlockBytes(format);
}

const u32 ALL_INDEX_1 = 0x55555555;
const u64 CODES_ALL_1 = 0x249249249249ull;
const u64 CODES_ALL_7 = 0xFFFFFFFFFFFFull;


//============================================================================
// Decode
//============================================================================

struct DecodeRow {
    unsigned dest;
    unsigned source;
};

const DecodeRow s_decodeRows[] = {
    { GR_FORMAT_ARGB8888, GR_FORMAT_DXT1 }, { GR_FORMAT_ARGB8888, GR_FORMAT_DXT2 },
    { GR_FORMAT_ARGB8888, GR_FORMAT_DXT3 }, { GR_FORMAT_ARGB8888, GR_FORMAT_DXT4 },
    { GR_FORMAT_ARGB8888, GR_FORMAT_DXT5 }, { GR_FORMAT_ARGB8888, GR_FORMAT_DXTL },
    { GR_FORMAT_ARGB8888, GR_FORMAT_DXTN }, { GR_FORMAT_ARGB8888, GR_FORMAT_DXTA },
    { GR_FORMAT_ABGR8888, GR_FORMAT_DXTA }, { GR_FORMAT_ABGR8888, GR_FORMAT_DXT1 },
    { GR_FORMAT_ABGR8888, GR_FORMAT_DXT2 }, { GR_FORMAT_ABGR8888, GR_FORMAT_DXT3 },
    { GR_FORMAT_ABGR8888, GR_FORMAT_DXT4 }, { GR_FORMAT_ABGR8888, GR_FORMAT_DXTL },
    { GR_FORMAT_ABGR8888, GR_FORMAT_DXT5 }, { GR_FORMAT_ABGR8888, GR_FORMAT_DXTN },
    { GR_FORMAT_BGR888, GR_FORMAT_DXT1 },   { GR_FORMAT_BGR888, GR_FORMAT_DXT2 },
    { GR_FORMAT_ARGB4444, GR_FORMAT_DXT2 }, { GR_FORMAT_ARGB4444, GR_FORMAT_DXT3 },
    { GR_FORMAT_ARGB4444, GR_FORMAT_DXT4 }, { GR_FORMAT_ARGB4444, GR_FORMAT_DXT5 },
    { GR_FORMAT_ARGB4444, GR_FORMAT_DXTA }, { GR_FORMAT_ARGB1555, GR_FORMAT_DXT1 },
    { GR_FORMAT_RGB565, GR_FORMAT_DXT1 },   { GR_FORMAT_RGB565, GR_FORMAT_DXTL },
    { GR_FORMAT_L8, GR_FORMAT_DXT1 },       { GR_FORMAT_A8, GR_FORMAT_DXT1 },
};

// The destination's pixel for a decoded pixel, from the narrowing rules.
inline u32 Narrowed (unsigned dest, u32 p) {
    u32 a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    switch (dest) {
    case GR_FORMAT_ARGB8888: return p;
    case GR_FORMAT_ABGR8888: return Swap(p);
    case GR_FORMAT_BGR888: return r | (g << 8) | (b << 16);
    case GR_FORMAT_ARGB4444: return (Dn(4, a) << 12) | (Dn(4, r) << 8) | (Dn(4, g) << 4) | Dn(4, b);
    case GR_FORMAT_ARGB1555: return ((a >= 128) << 15) | (Dn(5, r) << 10) | (Dn(5, g) << 5) | Dn(5, b);
    case GR_FORMAT_RGB565: return (Dn(5, r) << 11) | (Dn(6, g) << 5) | Dn(5, b);
    case GR_FORMAT_L8: return (14443 * r + 46649 * g + 4701 * b) >> 16;
    case GR_FORMAT_A8: return a;
    }
    ADD_FAILURE() << "no narrowing for " << dest;
    return 0;
}


// Random blocks of every decoded format, over a rectangle with partial edge
// blocks: every pixel inside is the layouts' decode, adjusted for DXTA and
// DXTN and narrowed; every pixel outside stays as it was.
TEST(ImgConvDxt, DecodeRowsFollowTheBlockLayouts) {
    const Coord2u dims = { 7, 6 };
    for (const DecodeRow & row : s_decodeRows) {
        SCOPED_TRACE(testing::Message() << row.dest << " <- " << row.source);
        u32             destPixelBytes = ImgFmtGetBitCount(row.dest) / 8;
        u32             sourcePitch    = BlockPitch(row.source, dims.x);
        u32             destPitch      = 8 * destPixelBytes;
        std::vector<u8> source         = RandomBytes(sourcePitch * 2, row.source * 41 + row.dest);
        std::vector<u8> before(destPitch * 8, 0x3C);
        std::vector<u8> out = DxtRun(row.dest, row.source, 0, source, before, dims, destPitch, sourcePitch);
        for (u32 by = 0; by < 2; ++by)
            for (u32 bx = 0; bx < 2; ++bx) {
                u32 pixels[16];
                RefDecode(pixels, &source[by * sourcePitch + bx * BlockBytes(row.source)], row.source);
                for (u32 i = 0; i < 16; ++i) {
                    u32 x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    u32 p = pixels[i];
                    if (row.source == GR_FORMAT_DXTA)
                        p |= 0xFFFFFF;
                    if (row.source == GR_FORMAT_DXTN && row.dest == GR_FORMAT_ARGB8888)
                        p = 0xFF000000 | ((p >> 24) << 16) | (p & 0xFFFF);
                    u32 expected = Narrowed(row.dest, p);
                    u32 got      = 0;
                    for (u32 k = 0; k < destPixelBytes; ++k)
                        got |= (u32)out[y * destPitch + x * destPixelBytes + k] << (8 * k);
                    if (x < dims.x && y < dims.y)
                        ASSERT_EQ(got, expected) << "pixel " << x << ", " << y;
                    else
                        ASSERT_EQ(got, 0x3C3C3C3Cu & (destPixelBytes == 4 ? ~0u : (1u << 8 * destPixelBytes) - 1))
                            << "pixel " << x << ", " << y << " outside the rectangle";
                }
            }
    }
}

// The transparent pixels of a DXT1 block in three-colour mode: the
// midpoint colour with alpha 0, into each destination.
TEST(ImgConvDxt, Dxt1TransparentPixels) {
    // c0 blue below c1 red: three-colour mode; pixel 0 has index 0, the rest 3.
    std::vector<u8> block = ColorBlock(0x001F, 0xF800, 0xFFFFFFFC);
    const Coord2u   dims  = { 4, 4 };
    struct Case {
        unsigned dest;
        u32      bytes;
        u32      opaque;      // pixel 0: blue, opaque
        u32      clear;       // the other pixels: (128, 0, 128) with alpha 0
    } cases[] = {
        { GR_FORMAT_ARGB8888, 4, 0xFF0000FF, 0x00800080 },
        { GR_FORMAT_ARGB1555, 2, 0x801F, 0x4010 },
        { GR_FORMAT_A8, 1, 0xFF, 0x00 },
        { GR_FORMAT_RGB565, 2, 0x001F, 0x8010 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.dest);
        std::vector<u8> out = DxtRun(c.dest, GR_FORMAT_DXT1, 0, block, std::vector<u8>(16 * c.bytes), dims, 4 * c.bytes, 8);
        for (u32 i = 0; i < 16; ++i) {
            u32 got = 0;
            for (u32 k = 0; k < c.bytes; ++k)
                got |= (u32)out[i * c.bytes + k] << (8 * k);
            EXPECT_EQ(got, i ? c.clear : c.opaque) << i;
        }
    }
}

// DXTA carries only alpha: its pixels are white.
TEST(ImgConvDxt, DxtaDecodesWhite) {
    std::vector<u8> block = InterpBlock(0x80, 0x80, 0);
    for (unsigned dest : { GR_FORMAT_ARGB8888, GR_FORMAT_ABGR8888 }) {
        std::vector<u8> out = DxtRun(dest, GR_FORMAT_DXTA, 0, block, std::vector<u8>(64), { 4, 4 }, 16, 8);
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(Get32(&out[4 * i]), 0x80FFFFFFu) << dest << " pixel " << i;
    }
    std::vector<u8> out = DxtRun(GR_FORMAT_ARGB4444, GR_FORMAT_DXTA, 0, block, std::vector<u8>(32), { 4, 4 }, 8, 8);
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(Get16(&out[2 * i]), 0x8FFFu) << i;
}

// A decode into a 2 x 2 level writes its top-left four pixels only.
TEST(ImgConvDxt, DecodeIntoTwoByTwoWritesFourPixels) {
    std::vector<u8> block = RandomBytes(8, 3);
    std::vector<u8> out   = DxtRun(GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0, block, std::vector<u8>(64, 0x77), { 2, 2 }, 16, 8);
    u32 pixels[16];
    RefDecode(pixels, block.data(), GR_FORMAT_DXT1);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(Get32(&out[y * 16 + x * 4]), x < 2 && y < 2 ? pixels[y * 4 + x] : 0x77777777u) << x << ", " << y;
}

//============================================================================
// Encode
//============================================================================
TEST(ImgConvDxt, GatherRepeatsTheEdgePixels) {
    const u32 p00 = 0xFF102030, p01 = 0xFFE0C0A0, p10 = 0xFF30F010, p11 = 0xFF0808F8;
    std::vector<u8> source(16);
    memcpy(&source[0], &p00, 4);
    memcpy(&source[4], &p01, 4);
    memcpy(&source[8], &p10, 4);
    memcpy(&source[12], &p11, 4);
    u32 gathered[16] = { p00, p01, p01, p01, p10, p11, p11, p11, p11, p11, p11, p11, p11, p11, p11, p11 };
    std::vector<u8> expected = Encoded(gathered, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(DxtRun(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0, source, std::vector<u8>(8), { 2, 2 }, 8, 8), expected);

    u32 single[16];
    for (u32 & p : single)
        p = p10;
    expected = Encoded(single, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(DxtRun(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0, Slice(source, 8, 4), std::vector<u8>(8), { 1, 1 }, 8, 4),
              expected);
}


struct EncodeRow {
    unsigned dest;
    unsigned source;
    unsigned alphaEnc;
    unsigned colorMode;
};

const EncodeRow s_encodeRows[] = {
    { GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN },
    { GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT },
    { GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN },
    { GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULT },
    { GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN },
    { GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE },
    { GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS },
    { GR_FORMAT_DXTN, GR_FORMAT_ARGB8888, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN },
    { GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN },
};


// Each encoder over rectangles with edge blocks: every block is the codec's
// encoding of the gathered pixels (ARGB 4444 widened, DXTN's channels moved).
TEST(ImgConvDxt, EncodeRowsEncodeTheGatheredBlocks) {
    const Coord2u sizes[] = { { 1, 1 }, { 2, 2 }, { 3, 5 }, { 8, 4 }, { 6, 7 } };
    for (const EncodeRow & row : s_encodeRows) {
        for (Coord2u dims : sizes) {
            SCOPED_TRACE(testing::Message() << row.dest << " <- " << row.source << " " << dims.x << " x " << dims.y);
            u32             pixelBytes  = ImgFmtGetBitCount(row.source) / 8;
            u32             sourcePitch = dims.x * pixelBytes;
            std::vector<u8> source      = RandomBytes(sourcePitch * dims.y, dims.x * 13 + dims.y + row.dest);
            u32             destPitch   = BlockPitch(row.dest, dims.x);
            u32             blockRows   = (dims.y + 3) / 4;
            std::vector<u8> out = DxtRun(row.dest, row.source, 0, source, std::vector<u8>(destPitch * blockRows), dims,
                                      destPitch, sourcePitch);
            for (u32 y0 = 0; y0 < dims.y; y0 += 4)
                for (u32 x0 = 0; x0 < dims.x; x0 += 4) {
                    u32 pixels[16];
                    RefGather(pixels, dims, x0, y0, [&](u32 x, u32 y) {
                        const u8 * p = &source[y * sourcePitch + x * pixelBytes];
                        if (row.source == GR_FORMAT_ARGB4444) {
                            u32 v = Get16(p);
                            return ((v >> 12) * 17 << 24) | (((v >> 8) & 15) * 17 << 16) | (((v >> 4) & 15) * 17 << 8)
                                 | ((v & 15) * 17);
                        }
                        u32 v = Get32(p);
                        if (row.dest == GR_FORMAT_DXTN)
                            v = (((v >> 16) & 0xFF) << 24) | 0x800000 | (v & 0xFFFF);
                        return v;
                    });
                    std::vector<u8> expected = Encoded(pixels, row.alphaEnc, row.colorMode);
                    ASSERT_EQ(expected.size(), BlockBytes(row.dest));
                    EXPECT_EQ(Slice(out, (y0 / 4) * destPitch + (x0 / 4) * expected.size(), expected.size()), expected)
                        << "block at " << x0 << ", " << y0;
                }
        }
    }
}

// DXTN moves red into the alpha block: 0xFF102030 enters the DXT5 encoder
// as 0x10802030 and decodes with alpha 255 and the stored alpha as red.
TEST(ImgConvDxt, DxtnMovesRedIntoAlpha) {
    std::vector<u8> source;
    for (int i = 0; i < 16; ++i)
        for (u8 b : { 0x30, 0x20, 0x10, 0xFF })
            source.push_back(b);
    u32 moved[16];
    for (u32 & p : moved)
        p = 0x10802030;
    std::vector<u8> block = DxtRun(GR_FORMAT_DXTN, GR_FORMAT_ARGB8888, 0, source, std::vector<u8>(16), { 4, 4 }, 16, 16);
    EXPECT_EQ(block, Encoded(moved, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN));

    std::vector<u8> decoded = DxtRun(GR_FORMAT_ARGB8888, GR_FORMAT_DXTN, 0, block, std::vector<u8>(64), { 4, 4 }, 16, 16);
    for (u32 i = 0; i < 16; ++i) {
        u32 p = Get32(&decoded[4 * i]);
        EXPECT_EQ(p >> 24, 0xFFu) << i;
        EXPECT_EQ((p >> 16) & 0xFF, (u32)RefInterpAlpha(block.data(), i)) << i;
        EXPECT_EQ((p >> 16) & 0xFF, 0x10u) << i;
    }
}

//============================================================================
// Encode keeping one part of the destination
//============================================================================
TEST(ImgConvDxt, EncodeKeepingPartOfTheDestination) {
    const Coord2u sizes[] = { { 4, 4 }, { 2, 3 }, { 7, 6 } };
    const struct {
        unsigned dest;
        u32      flags;
    } rows[] = {
        { GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_ALPHA },
        { GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB },
        { GR_FORMAT_DXT3, GR_BLT_PRESERVE_DEST_RGB },
        { GR_FORMAT_DXT5, GR_BLT_PRESERVE_DEST_RGB },
    };
    for (const auto & row : rows) {
        for (Coord2u dims : sizes) {
            SCOPED_TRACE(testing::Message() << row.dest << " /" << row.flags << " " << dims.x << " x " << dims.y);
            u32             sourcePitch = dims.x * 4;
            std::vector<u8> source      = RandomBytes(sourcePitch * dims.y, dims.x + 3 * dims.y);
            u32             destPitch   = BlockPitch(row.dest, dims.x);
            u32             blockBytes  = BlockBytes(row.dest);
            std::vector<u8> dest        = RandomBytes(destPitch * ((dims.y + 3) / 4), dims.y + row.flags);
            std::vector<u8> out =
                DxtRun(row.dest, GR_FORMAT_ARGB8888, row.flags, source, dest, dims, destPitch, sourcePitch);
            for (u32 y0 = 0; y0 < dims.y; y0 += 4)
                for (u32 x0 = 0; x0 < dims.x; x0 += 4) {
                    size_t at = (y0 / 4) * destPitch + (x0 / 4) * blockBytes;
                    u32    kept[16];
                    RefDecode(kept, &dest[at], row.dest);
                    u32 pixels[16];
                    RefGather(pixels, dims, x0, y0, [&](u32 x, u32 y) {
                        u32 s = Get32(&source[y * sourcePitch + x * 4]);
                        u32 d = kept[(y - y0) * 4 + (x - x0)];
                        if (row.dest != GR_FORMAT_DXT1)
                            return s;
                        return row.flags == GR_BLT_PRESERVE_DEST_ALPHA ? (s & 0xFFFFFF) | (d & 0xFF000000)
                                                                        : (d & 0xFFFFFF) | (s & 0xFF000000);
                    });
                    if (row.dest == GR_FORMAT_DXT1) {
                        EXPECT_EQ(Slice(out, at, 8), Encoded(pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN));
                    }
                    else {
                        unsigned alphaEnc = row.dest == GR_FORMAT_DXT3 ? IMG_DXT_ALPHA_EXPLICIT : IMG_DXT_ALPHA_INTERP;
                        EXPECT_EQ(Slice(out, at, 8), Slice(Encoded(pixels, alphaEnc, IMG_DXT_COLOR_PLAIN), 0, 8));
                        EXPECT_EQ(Slice(out, at + 8, 8), Slice(dest, at + 8, 8)) << "the colour half changed";
                    }
                }
        }
    }
}

//============================================================================
// Transcodes and alpha replacements, one block each. The rectangle is 1 x 1:
// these converters work on whole blocks regardless of the pixels inside.
//============================================================================

struct BlockCase {
    const char *    what;
    unsigned        dest;
    unsigned        source;
    u32             flags;
    std::vector<u8> sourceBlock;
    std::vector<u8> destBlock;      // before
    std::vector<u8> expected;       // after
};

inline std::vector<u8> Ff (size_t count) {
    return std::vector<u8>(count, 0xFF);
}

inline std::vector<u8> Explicit (u64 alphas) {
    std::vector<u8> bytes(8);
    for (int i = 0; i < 8; ++i)
        bytes[i] = (u8)(alphas >> (8 * i));
    return bytes;
}

// The explicit alpha half of decoded interpolated alphas.
inline std::vector<u8> NibblesOf (const std::vector<u8> & interp) {
    u64 alphas = 0;
    for (int i = 0; i < 16; ++i)
        alphas |= (u64)((15 * RefInterpAlpha(interp.data(), i) + 128) / 255) << (4 * i);
    return Explicit(alphas);
}

inline std::vector<u8> EncodeAlpha (const u32 (&pixels)[16]) {
    std::vector<u8> block(8);
    ImgDxtEncodeAlpha(block.data(), pixels);
    return block;
}

inline std::vector<BlockCase> BlockCases () {
    const std::vector<u8> four      = ColorBlock(0xF800, 0x001F, 0x1B1B1B1B);     // c0 > c1, index 3 included
    const std::vector<u8> threeNone = ColorBlock(0x001F, 0xF800, 0x12121212);     // c0 < c1, no index 3
    const std::vector<u8> threeSome = ColorBlock(0x001F, 0xF800, 0xC000000F);     // index 3 at pixels 0, 1, 15
    const std::vector<u8> colorHalf = ColorBlock(0x07E0, 0x0010, 0xE4E4E4E4);
    const std::vector<u8> interp    = InterpBlock(200, 40, 0x123456789ABCull);
    const std::vector<u8> mixedExp  = Explicit(0x0123456789ABCDEFull);

    u32 someClear[16];
    for (int i = 0; i < 16; ++i)
        someClear[i] = i == 0 || i == 1 || i == 15 ? 0 : 0xFF000000;
    std::vector<u8> dxt3Mixed = Join(mixedExp, colorHalf);
    std::vector<u8> dxtlMixed = Join(InterpBlock(255, 0, CODES_ALL_7), colorHalf);
    u32 mixedPixels[16];
    ImgDxtDecodeBlock(mixedPixels, dxt3Mixed.data(), IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
    u32 dxtlPixels[16];
    ImgDxtDecodeBlock(dxtlPixels, dxtlMixed.data(), IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);

    const u32 flag4 = GR_BLT_PRESERVE_DEST_RGB;
    std::vector<u8> anyDest16 = RandomBytes(16, 99);
    std::vector<u8> anyDest8  = RandomBytes(8, 98);
    return {
        { "DXT3 from four-colour DXT1", GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, four, anyDest16, Join(Ff(8), four) },
        { "DXT3 from three-colour DXT1 without index 3", GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, threeNone, anyDest16,
          Join(Ff(8), threeNone) },
        { "DXT3 from three-colour DXT1 with index 3", GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, threeSome, anyDest16,
          Join(Explicit(0x0FFFFFFFFFFFFF00ull), threeSome) },
        { "DXT5 from four-colour DXT1", GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0, four, anyDest16, Join(Ff(8), four) },
        { "DXT5 from three-colour DXT1", GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0, threeSome, anyDest16,
          Join(EncodeAlpha(someClear), threeSome) },
        { "DXT1 from opaque DXT3", GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, Join(Ff(8), colorHalf), anyDest8, colorHalf },
        { "DXT1 from clear DXT3", GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, Join(Explicit(0), colorHalf), anyDest8,
          ColorBlock(0x07E0, 0x07E0, 0xFFFFFFFF) },
        { "DXT1 from mixed DXT3", GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, dxt3Mixed, anyDest8,
          Encoded(mixedPixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN) },
        { "DXT1 from DXTL opaque by a0", GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, Join(InterpBlock(255, 7, 0), colorHalf),
          anyDest8, colorHalf },
        { "DXT1 from DXTL opaque by code 7", GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0,
          Join(InterpBlock(10, 200, CODES_ALL_7), colorHalf), anyDest8, colorHalf },
        { "DXT1 from DXTL clear by a1", GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0,
          Join(InterpBlock(77, 0, CODES_ALL_1), colorHalf), anyDest8, ColorBlock(1, 0, ALL_INDEX_1) },
        { "DXT1 from DXTL clear by a0", GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, Join(InterpBlock(0, 50, 0), colorHalf),
          anyDest8, ColorBlock(1, 0, ALL_INDEX_1) },
        { "DXT1 from DXTL otherwise", GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, dxtlMixed, anyDest8,
          Encoded(dxtlPixels, IMG_DXT_ALPHA_NONE, IMG_DXT_COLOR_PREMULT) },
        { "DXT3 from DXT5", GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0, Join(interp, colorHalf), anyDest16,
          Join(NibblesOf(interp), colorHalf) },
        { "DXT5 from DXTA", GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0, interp, anyDest16,
          Join(interp, ColorBlock(0xFFFF, 0xFFFE, 0)) },
        { "DXT3 alpha from DXT3", GR_FORMAT_DXT3, GR_FORMAT_DXT3, flag4, Join(mixedExp, four), Join(Ff(8), colorHalf),
          Join(mixedExp, colorHalf) },
        { "DXT5 alpha from DXT5", GR_FORMAT_DXT5, GR_FORMAT_DXT5, flag4, Join(interp, four), Join(Ff(8), colorHalf),
          Join(interp, colorHalf) },
        { "DXT5 alpha from DXTA", GR_FORMAT_DXT5, GR_FORMAT_DXTA, flag4, interp, Join(Ff(8), colorHalf),
          Join(interp, colorHalf) },
        { "DXT3 alpha from DXTA", GR_FORMAT_DXT3, GR_FORMAT_DXTA, flag4, interp, Join(Ff(8), colorHalf),
          Join(NibblesOf(interp), colorHalf) },
        { "DXT1 alpha: opaque over opaque", GR_FORMAT_DXT1, GR_FORMAT_DXT1, flag4, four,
          ColorBlock(0x07E0, 0x0010, 0x1B1B1B1B), ColorBlock(0x07E0, 0x0010, 0x1B1B1B1B) },
        { "DXT1 alpha: opaque over three-colour", GR_FORMAT_DXT1, GR_FORMAT_DXT1, flag4, four,
          ColorBlock(0x0010, 0x07E0, 0x1B1B1B1B), ColorBlock(0x0010, 0x07E0, 0) },
        { "DXT1 alpha: clear over clear", GR_FORMAT_DXT1, GR_FORMAT_DXT1, flag4, ColorBlock(1, 2, 0xFFFFFFFF),
          ColorBlock(0x0100, 0x0200, 0xFFFFFFFF), ColorBlock(0x0100, 0x0200, 0xFFFFFFFF) },
        { "DXT1 alpha: clear over opaque", GR_FORMAT_DXT1, GR_FORMAT_DXT1, flag4, ColorBlock(1, 2, 0xFFFFFFFF),
          ColorBlock(0x07E0, 0x0010, 0x1B1B1B1B), ColorBlock(0x0010, 0x07E0, 0xFFFFFFFF) },
        { "DXT1 alpha: some clear over opaque", GR_FORMAT_DXT1, GR_FORMAT_DXT1, flag4, threeSome,
          ColorBlock(0x07E0, 0x0010, 0x1B1B1B1B), ColorBlock(0x0010, 0x07E0, 0xC000000F) },
        { "DXT1 alpha: equal end points count as not clear", GR_FORMAT_DXT1, GR_FORMAT_DXT1, flag4,
          ColorBlock(0x1234, 0x1234, 0xFFFFFFFF), ColorBlock(0x0200, 0x0100, 0xFFFFFFFF),
          ColorBlock(0x0100, 0x0200, 0xFFFFFFFF) },
        { "DXT1 alpha: clear source over a destination with other indices", GR_FORMAT_DXT1, GR_FORMAT_DXT1, flag4,
          ColorBlock(1, 2, 0xFFFFFFFF), ColorBlock(0x0100, 0x0200, 0x0000FFFF),
          ColorBlock(0x0100, 0x0200, 0xFFFFFFFF) },
    };
}


TEST(ImgConvDxt, TranscodesAndAlphaReplacements) {
    for (const BlockCase & c : BlockCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.sourceBlock.size(), BlockBytes(c.source));
        ASSERT_EQ(c.destBlock.size(), BlockBytes(c.dest));
        std::vector<u8> out = DxtRun(c.dest, c.source, c.flags, c.sourceBlock, c.destBlock, { 1, 1 },
                                  (u32)c.destBlock.size(), (u32)c.sourceBlock.size());
        EXPECT_EQ(out, c.expected);
    }
}

// What the transcoded blocks mean: the clear pixels of a DXT1 source stay
// clear in DXT3 and DXT5, and a DXTA block becomes white with its alphas.
TEST(ImgConvDxt, TranscodedBlocksDecodeAsTheSource) {
    std::vector<u8> threeSome = ColorBlock(0x001F, 0xF800, 0xC000000F);
    u32             source[16];
    RefDecode(source, threeSome.data(), GR_FORMAT_DXT1);
    for (unsigned dest : { GR_FORMAT_DXT3, GR_FORMAT_DXT5 }) {
        std::vector<u8> out = DxtRun(dest, GR_FORMAT_DXT1, 0, threeSome, std::vector<u8>(16), { 4, 4 }, 16, 8);
        u32             decoded[16];
        RefDecode(decoded, out.data(), dest);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(decoded[i], source[i]) << dest << " pixel " << i;
    }
    std::vector<u8> dxta = InterpBlock(200, 40, 0x123456789ABCull);
    std::vector<u8> out  = DxtRun(GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0, dxta, std::vector<u8>(16), { 4, 4 }, 16, 8);
    u32             decoded[16];
    RefDecode(decoded, out.data(), GR_FORMAT_DXT5);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(decoded[i], (RefInterpAlpha(dxta.data(), i) << 24) | 0xFFFFFF) << i;
}

// Whole blocks over a wider rectangle: every block of ceil(dims / 4) is
// transcoded, edge blocks included, at its own place in the rows.
TEST(ImgConvDxt, TranscodesCoverEveryBlockOfTheRectangle) {
    const Coord2u   dims        = { 9, 5 };
    const u32       sourcePitch = 3 * 8 + 8;
    const u32       destPitch   = 3 * 16 + 4;
    std::vector<u8> source      = RandomBytes(sourcePitch * 2, 77);
    std::vector<u8> out = DxtRun(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, source, std::vector<u8>(destPitch * 2, 0x11), dims,
                              destPitch, sourcePitch);
    for (u32 by = 0; by < 2; ++by)
        for (u32 bx = 0; bx < 3; ++bx) {
            std::vector<u8> one = DxtRun(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, Slice(source, by * sourcePitch + bx * 8, 8),
                                      std::vector<u8>(16), { 4, 4 }, 16, 8);
            EXPECT_EQ(Slice(out, by * destPitch + bx * 16, 16), one) << bx << ", " << by;
            EXPECT_EQ(Slice(out, by * destPitch + bx * 16 + 8, 8), Slice(source, by * sourcePitch + bx * 8, 8));
        }
    EXPECT_EQ(Slice(out, 48, 4), std::vector<u8>(4, 0x11));
}

} // namespace ImgConvDxtTest
