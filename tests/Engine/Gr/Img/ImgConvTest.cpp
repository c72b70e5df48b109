// ImgConvTest: the converter rows, the uncompressed converters' rules and edge cases, and the guard checks of every converter.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgConvInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgPal.h"
#include "ImgConvTestUtil.h"
#include "TestUtil.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace ImgConvTest {

enum Kind {
    COPY,
    WIDEN,
    NARROW,
    SWAP,
    TO_BGR,
    DIRECT,
    DECODE,
    ENCODE,
    ENCODE_KEEP,
    TRANSCODE,
    REPLACE_ALPHA,
    BLEND,
    BLEND_INTO_DXT,
    BLEND_DXT,
};

struct Row {
    unsigned dest;
    unsigned source;
    u32      flags;
    Kind     kind;
};

enum : unsigned {
    ARGB8888 = GR_FORMAT_ARGB8888,
    XRGB8888 = GR_FORMAT_XRGB8888,
    ARGB4444 = GR_FORMAT_ARGB4444,
    ARGB1555 = GR_FORMAT_ARGB1555,
    RGB888   = GR_FORMAT_RGB888,
    RGB565   = GR_FORMAT_RGB565,
    RGB555   = GR_FORMAT_RGB555,
    R32F     = GR_FORMAT_R32F,
    AL88     = GR_FORMAT_AL88,
    AL44     = GR_FORMAT_AL44,
    AL8      = GR_FORMAT_AL8,
    L8       = GR_FORMAT_L8,
    A8       = GR_FORMAT_A8,
    P8       = GR_FORMAT_P8,
    VU88     = GR_FORMAT_VU88,
    DXT1     = GR_FORMAT_DXT1,
    DXT2     = GR_FORMAT_DXT2,
    DXT3     = GR_FORMAT_DXT3,
    DXT4     = GR_FORMAT_DXT4,
    DXT5     = GR_FORMAT_DXT5,
    DXTA     = GR_FORMAT_DXTA,
    DXTL     = GR_FORMAT_DXTL,
    DXTN     = GR_FORMAT_DXTN,
    ABGR8888 = GR_FORMAT_ABGR8888,
    BGR888   = GR_FORMAT_BGR888,
    UV88     = GR_FORMAT_UV88,
};

// Every row of the registration table.
const Row s_rows[] = {
    // copies
    { ARGB8888, ARGB8888, 0, COPY }, { XRGB8888, XRGB8888, 0, COPY }, { R32F, R32F, 0, COPY },
    { RGB888, RGB888, 0, COPY }, { RGB888, RGB888, 1, COPY },
    { ARGB4444, ARGB4444, 0, COPY }, { ARGB1555, ARGB1555, 0, COPY }, { RGB565, RGB565, 0, COPY },
    { RGB555, RGB555, 0, COPY }, { AL88, AL88, 0, COPY }, { VU88, VU88, 0, COPY },
    { RGB565, RGB565, 1, COPY }, { RGB555, RGB555, 1, COPY }, { VU88, VU88, 1, COPY },
    { AL44, AL44, 0, COPY }, { AL8, AL8, 0, COPY }, { L8, L8, 0, COPY }, { A8, A8, 0, COPY }, { P8, P8, 0, COPY },
    { L8, L8, 1, COPY },
    { DXT1, DXT1, 0, COPY }, { DXTA, DXTA, 0, COPY }, { DXTA, DXTA, 1, COPY },
    { DXT2, DXT2, 0, COPY }, { DXT3, DXT3, 0, COPY }, { DXT4, DXT4, 0, COPY }, { DXT5, DXT5, 0, COPY },
    { DXTL, DXTL, 0, COPY }, { DXTN, DXTN, 0, COPY }, { DXTL, DXTL, 1, COPY },
    // widen to ARGB 8888
    { ARGB8888, XRGB8888, 0, WIDEN }, { ARGB8888, ARGB4444, 0, WIDEN }, { ARGB8888, ARGB1555, 0, WIDEN },
    { ARGB8888, RGB888, 0, WIDEN }, { ARGB8888, RGB565, 0, WIDEN }, { ARGB8888, RGB555, 0, WIDEN },
    { ARGB8888, R32F, 0, WIDEN }, { ARGB8888, AL88, 0, WIDEN }, { ARGB8888, AL44, 0, WIDEN },
    { ARGB8888, AL8, 0, WIDEN }, { ARGB8888, L8, 0, WIDEN }, { ARGB8888, A8, 0, WIDEN },
    { ARGB8888, P8, 0, WIDEN }, { ARGB8888, VU88, 0, WIDEN },
    // narrow from ARGB 8888
    { XRGB8888, ARGB8888, 0, NARROW }, { ARGB4444, ARGB8888, 0, NARROW }, { ARGB1555, ARGB8888, 0, NARROW },
    { RGB888, ARGB8888, 0, NARROW }, { RGB565, ARGB8888, 0, NARROW }, { RGB555, ARGB8888, 0, NARROW },
    { AL88, ARGB8888, 0, NARROW }, { AL44, ARGB8888, 0, NARROW }, { A8, ARGB8888, 0, NARROW },
    { P8, ARGB8888, 0, NARROW }, { VU88, ARGB8888, 0, NARROW }, { AL8, ARGB8888, 0, NARROW },
    { L8, ARGB8888, 0, NARROW },
    // swapped orders, BGR 888 and direct pairs
    { ARGB8888, ABGR8888, 0, SWAP }, { ABGR8888, ARGB8888, 0, SWAP },
    { BGR888, ARGB8888, 0, TO_BGR }, { BGR888, RGB888, 0, TO_BGR },
    { ARGB4444, A8, 0, DIRECT }, { RGB888, P8, 0, DIRECT }, { RGB565, L8, 0, DIRECT },
    { ABGR8888, ARGB4444, 0, DIRECT }, { ABGR8888, P8, 0, DIRECT }, { UV88, VU88, 0, DIRECT },
    // decode
    { ARGB8888, DXT1, 0, DECODE }, { ARGB8888, DXT2, 0, DECODE }, { ARGB8888, DXT3, 0, DECODE },
    { ARGB8888, DXT4, 0, DECODE }, { ARGB8888, DXT5, 0, DECODE }, { ARGB8888, DXTL, 0, DECODE },
    { ARGB8888, DXTN, 0, DECODE }, { ARGB8888, DXTA, 0, DECODE }, { ABGR8888, DXTA, 0, DECODE },
    { ABGR8888, DXT1, 0, DECODE }, { ABGR8888, DXT2, 0, DECODE }, { ABGR8888, DXT3, 0, DECODE },
    { ABGR8888, DXT4, 0, DECODE }, { ABGR8888, DXTL, 0, DECODE }, { ABGR8888, DXT5, 0, DECODE },
    { ABGR8888, DXTN, 0, DECODE }, { BGR888, DXT1, 0, DECODE }, { BGR888, DXT2, 0, DECODE },
    { ARGB4444, DXT2, 0, DECODE }, { ARGB4444, DXT3, 0, DECODE }, { ARGB4444, DXT4, 0, DECODE },
    { ARGB4444, DXT5, 0, DECODE }, { ARGB4444, DXTA, 0, DECODE }, { ARGB1555, DXT1, 0, DECODE },
    { RGB565, DXT1, 0, DECODE }, { RGB565, DXTL, 0, DECODE }, { L8, DXT1, 0, DECODE }, { A8, DXT1, 0, DECODE },
    // encode
    { DXT1, ARGB8888, 0, ENCODE }, { DXT2, ARGB8888, 0, ENCODE }, { DXT3, ARGB8888, 0, ENCODE },
    { DXT4, ARGB8888, 0, ENCODE }, { DXT5, ARGB8888, 0, ENCODE }, { DXTA, ARGB8888, 0, ENCODE },
    { DXTL, ARGB8888, 0, ENCODE }, { DXTN, ARGB8888, 0, ENCODE }, { DXT5, ARGB4444, 0, ENCODE },
    // encode keeping one part of the destination
    { DXT1, ARGB8888, GR_BLT_PRESERVE_DEST_ALPHA, ENCODE_KEEP }, { DXT1, ARGB8888, GR_BLT_PRESERVE_DEST_RGB, ENCODE_KEEP },
    { DXT3, ARGB8888, GR_BLT_PRESERVE_DEST_RGB, ENCODE_KEEP }, { DXT5, ARGB8888, GR_BLT_PRESERVE_DEST_RGB, ENCODE_KEEP },
    // transcode
    { DXT1, DXT3, 0, TRANSCODE }, { DXT1, DXTL, 0, TRANSCODE }, { DXT3, DXT1, 0, TRANSCODE },
    { DXT3, DXT5, 0, TRANSCODE }, { DXT5, DXT1, 0, TRANSCODE }, { DXT5, DXTA, 0, TRANSCODE },
    // replace the alpha of a DXT destination
    { DXT1, DXT1, GR_BLT_PRESERVE_DEST_RGB, REPLACE_ALPHA }, { DXT3, DXT3, GR_BLT_PRESERVE_DEST_RGB, REPLACE_ALPHA },
    { DXT5, DXT5, GR_BLT_PRESERVE_DEST_RGB, REPLACE_ALPHA }, { DXT3, DXTA, GR_BLT_PRESERVE_DEST_RGB, REPLACE_ALPHA },
    { DXT5, DXTA, GR_BLT_PRESERVE_DEST_RGB, REPLACE_ALPHA },
    // blend
    { ARGB8888, ARGB8888, 1, BLEND }, { XRGB8888, XRGB8888, 1, BLEND }, { XRGB8888, ARGB8888, 1, BLEND },
    { ARGB4444, ARGB4444, 1, BLEND }, { ARGB1555, ARGB1555, 1, BLEND }, { AL88, AL88, 1, BLEND },
    { AL44, AL44, 1, BLEND }, { AL8, AL8, 1, BLEND }, { A8, A8, 1, BLEND }, { P8, P8, 1, BLEND },
    { ARGB4444, ARGB8888, 1, BLEND }, { ARGB1555, ARGB8888, 1, BLEND }, { RGB888, ARGB8888, 1, BLEND },
    { RGB565, ARGB8888, 1, BLEND }, { RGB555, ARGB8888, 1, BLEND }, { AL88, ARGB8888, 1, BLEND },
    { AL44, ARGB8888, 1, BLEND }, { AL8, ARGB8888, 1, BLEND }, { L8, ARGB8888, 1, BLEND },
    { A8, ARGB8888, 1, BLEND }, { P8, ARGB8888, 1, BLEND },
    // blend into DXT
    { DXT1, ARGB8888, 1, BLEND_INTO_DXT }, { DXT2, ARGB8888, 1, BLEND_INTO_DXT }, { DXT3, ARGB8888, 1, BLEND_INTO_DXT },
    { DXT4, ARGB8888, 1, BLEND_INTO_DXT }, { DXT5, ARGB8888, 1, BLEND_INTO_DXT }, { DXTA, ARGB8888, 1, BLEND_INTO_DXT },
    { DXTL, ARGB8888, 1, BLEND_INTO_DXT }, { DXT1, ARGB8888, 3, BLEND_INTO_DXT }, { DXT2, ARGB8888, 3, BLEND_INTO_DXT },
    { DXT3, ARGB8888, 3, BLEND_INTO_DXT }, { DXT4, ARGB8888, 3, BLEND_INTO_DXT }, { DXT5, ARGB8888, 3, BLEND_INTO_DXT },
    { DXTA, ARGB8888, 3, BLEND_INTO_DXT }, { DXTL, ARGB8888, 3, BLEND_INTO_DXT }, { DXT5, ARGB4444, 1, BLEND_INTO_DXT },
    // blend DXT over DXT
    { DXT1, DXT1, 1, BLEND_DXT }, { DXT1, DXT2, 1, BLEND_DXT }, { DXT1, DXT3, 1, BLEND_DXT },
    { DXT1, DXT1, 3, BLEND_DXT }, { DXT1, DXT5, 3, BLEND_DXT }, { DXT2, DXT2, 1, BLEND_DXT },
    { DXT2, DXT2, 3, BLEND_DXT }, { DXT3, DXT2, 1, BLEND_DXT }, { DXT3, DXT2, 3, BLEND_DXT },
    { DXT3, DXT3, 1, BLEND_DXT }, { DXT3, DXT3, 3, BLEND_DXT }, { DXT4, DXT4, 1, BLEND_DXT },
    { DXT4, DXT4, 3, BLEND_DXT }, { DXT5, DXT5, 1, BLEND_DXT }, { DXT5, DXT5, 3, BLEND_DXT },
    { DXT5, DXT5, 5, BLEND_DXT },
};

using ImgConvTestUtil::Dn;
using ImgConvTestUtil::Find;
using ImgConvTestUtil::Up;

inline u32 Luma (u32 argb) {
    return (14443 * ((argb >> 16) & 0xFF) + 46649 * ((argb >> 8) & 0xFF) + 4701 * (argb & 0xFF)) >> 16;
}

inline u32 FloatBits (float v) {
    return std::bit_cast<u32>(v);
}

// The bytes of a little-endian value.
inline std::vector<u8> Bytes (u32 value, u32 count) {
    std::vector<u8> bytes(count);
    for (u32 i = 0; i < count; ++i)
        bytes[i] = (u8)(value >> (8 * i));
    return bytes;
}

// Converts one row of pixels with the registered converter of the triple.
inline std::vector<u8> ConvertRow (unsigned dest, unsigned source, u32 flags, const std::vector<u8> & sourceBytes,
                                   u32 width, const u32 * palette = nullptr, const u8 * inverse = nullptr) {
    const CImgBltConverter * conv = Find(dest, source, flags);
    EXPECT_NE(conv, nullptr);
    std::vector<u8> out(ImgFmtGetBitCount(dest) / 8 * width, 0xCD);
    if (conv)
        conv->Convert(out.data(), nullptr, inverse, (u32)out.size(), sourceBytes.data(), palette,
                      (u32)sourceBytes.size(), Coord2u{ width, 1 });
    return out;
}


//============================================================================
// The registry
//============================================================================
TEST(ImgConv, RegistryHoldsExactlyTheRowsByFlags) {
    std::set<std::tuple<unsigned, unsigned, u32>> keys;
    u32 byFlags[8] = {};
    for (const CImgBltConverter * conv = ImgBltFirstConverter(); conv; conv = ImgBltNextConverter(conv)) {
        EXPECT_TRUE(keys.insert({ conv->m_destFormat, conv->m_sourceFormat, conv->m_bltFlags }).second)
            << "key registered twice: " << conv->m_destFormat << " <- " << conv->m_sourceFormat << " /"
            << conv->m_bltFlags;
        ASSERT_LT(conv->m_bltFlags, 8u);
        ++byFlags[conv->m_bltFlags];
    }
    EXPECT_EQ(keys.size(), 171u);
    EXPECT_EQ(byFlags[0], 103u);
    EXPECT_EQ(byFlags[1], 44u);
    EXPECT_EQ(byFlags[2], 1u);
    EXPECT_EQ(byFlags[3], 14u);
    EXPECT_EQ(byFlags[4], 8u);
    EXPECT_EQ(byFlags[5], 1u);
    EXPECT_EQ(byFlags[6] + byFlags[7], 0u);
    // The table and the registry are the same set: every row resolves, and
    // nothing is registered that the table lacks.
    std::set<std::tuple<unsigned, unsigned, u32>> rows;
    for (const Row & row : s_rows) {
        EXPECT_TRUE(rows.insert({ row.dest, row.source, row.flags }).second)
            << "row listed twice: " << row.dest << " <- " << row.source << " /" << row.flags;
        EXPECT_NE(Find(row.dest, row.source, row.flags), nullptr)
            << "missing " << row.dest << " <- " << row.source << " /" << row.flags;
        // Each row is reached directly, never through ARGB 8888.
        const CImgBltConverter * one = nullptr;
        const CImgBltConverter * two = nullptr;
        ImgBltFindConverters(row.dest, row.source, row.flags, true, &one, &two);
        EXPECT_EQ(one, Find(row.dest, row.source, row.flags)) << row.dest << " <- " << row.source << " /" << row.flags;
        EXPECT_EQ(two, nullptr) << row.dest << " <- " << row.source << " /" << row.flags;
    }
    EXPECT_EQ(rows, keys);
}

// The table's classes: rows that do the same conversion share one class,
// and no two different conversions do.
TEST(ImgConv, SharedClassesFollowTheTable) {
    auto same = [](unsigned d0, unsigned s0, u32 f0, unsigned d1, unsigned s1, u32 f1) {
        const CImgBltConverter * a = Find(d0, s0, f0);
        const CImgBltConverter * b = Find(d1, s1, f1);
        return a && b && typeid(*a) == typeid(*b);
    };
    EXPECT_TRUE(same(AL8, ARGB8888, 0, L8, ARGB8888, 0));
    EXPECT_TRUE(same(ARGB8888, ABGR8888, 0, ABGR8888, ARGB8888, 0));
    EXPECT_TRUE(same(ARGB8888, DXTA, 0, ABGR8888, DXTA, 0));
    EXPECT_TRUE(same(ABGR8888, DXT5, 0, ABGR8888, DXTN, 0));
    EXPECT_TRUE(same(DXT3, DXT3, GR_BLT_PRESERVE_DEST_RGB, DXT5, DXT5, GR_BLT_PRESERVE_DEST_RGB));
    EXPECT_TRUE(same(RGB565, RGB565, 0, RGB565, RGB565, 1));
    EXPECT_TRUE(same(ARGB8888, ARGB8888, 1, XRGB8888, XRGB8888, 1));
    EXPECT_FALSE(same(XRGB8888, XRGB8888, 1, XRGB8888, ARGB8888, 1));
    EXPECT_FALSE(same(ARGB8888, DXT5, 0, ARGB8888, DXTN, 0));
    EXPECT_FALSE(same(ARGB8888, ARGB4444, 0, ABGR8888, ARGB4444, 0));
}

//============================================================================
// Edge cases of the pixel rules, one pixel each
//============================================================================

struct PixelCase {
    const char * what;
    unsigned     dest;
    unsigned     source;
    u32          sourceValue;
    u32          expected;
};

// Source and destination values are little-endian pixel words.
const PixelCase s_pixelCases[] = {
    { "ARGB 4444 widens by nibble", ARGB8888, ARGB4444, 0x8421, 0x88442211 },
    { "RGB 565 white", ARGB8888, RGB565, 0xFFFF, 0xFFFFFFFF },
    { "RGB 565 narrow", RGB565, ARGB8888, 0xFF808080, 0x8410 },
    { "ARGB 1555 narrow", ARGB1555, ARGB8888, 0xFF808080, 0xC210 },
    { "ARGB 1555 alpha 127", ARGB1555, ARGB8888, 0x7F808080, 0x4210 },
    { "ARGB 1555 alpha 128", ARGB1555, ARGB8888, 0x80808080, 0xC210 },
    { "ARGB 1555 alpha bit", ARGB8888, ARGB1555, 0x801F, 0xFF0000FF },
    { "ARGB 1555 no alpha bit", ARGB8888, ARGB1555, 0x7C00, 0x00FF0000 },
    { "RGB 555 ignores bit 15", ARGB8888, RGB555, 0x83E0, 0xFF00FF00 },
    { "RGB 555 narrows bit 15 clear", RGB555, ARGB8888, 0xFFFFFFFF, 0x7FFF },
    { "luminance of red", L8, ARGB8888, 0xFFFF0000, 56 },
    { "luminance of green", L8, ARGB8888, 0xFF00FF00, 181 },
    { "luminance of blue", L8, ARGB8888, 0xFF0000FF, 18 },
    { "luminance of white", L8, ARGB8888, 0xFFFFFFFF, 255 },
    { "luminance of grey", L8, ARGB8888, 0xFF808080, 128 },
    { "AL 8 ignores alpha", AL8, ARGB8888, 0x00FFFFFF, 255 },
    { "AL 8 widens to all four", ARGB8888, AL8, 0x40, 0x40404040 },
    { "AL 88 narrow", AL88, ARGB8888, 0x80FF0000, 0x8038 },
    { "AL 88 widen", ARGB8888, AL88, 0x8040, 0x80404040 },
    { "AL 44 narrow", AL44, ARGB8888, 0x80FFFFFF, 0x8F },
    { "AL 44 widen", ARGB8888, AL44, 0x84, 0x88444444 },
    { "L 8 widen", ARGB8888, L8, 0x40, 0xFF404040 },
    { "A 8 widen", ARGB8888, A8, 0x40, 0x40FFFFFF },
    { "A 8 narrow", A8, ARGB8888, 0x40123456, 0x40 },
    { "ARGB 4444 from A 8", ARGB4444, A8, 0x40, 0x4FFF },
    { "ARGB 4444 narrow", ARGB4444, ARGB8888, 0x88442211, 0x8421 },
    { "XRGB keeps the top byte", XRGB8888, ARGB8888, 0x12345678, 0x12345678 },
    { "XRGB widens opaque", ARGB8888, XRGB8888, 0x00345678, 0xFF345678 },
    { "RGB 888 widen", ARGB8888, RGB888, 0x112233, 0xFF112233 },
    { "RGB 888 narrow", RGB888, ARGB8888, 0x80112233, 0x112233 },
    { "VU 88 zero widens", ARGB8888, VU88, 0x0000, 0xFF8080FF },
    { "VU 88 top bit", ARGB8888, VU88, 0x807F, 0xFFFF00FF },
    { "VU 88 zero narrows back", VU88, ARGB8888, 0xFF8080FF, 0x0000 },
    { "VU 88 narrows top bit", VU88, ARGB8888, 0xFFFF00FF, 0x807F },
    { "UV 88 exchanges the bytes", UV88, VU88, 0x1234, 0x3412 },
    { "R 32F half", ARGB8888, R32F, 0x3F000000, 0xFF7F7F7F },
    { "R 32F one", ARGB8888, R32F, 0x3F800000, 0xFFFFFFFF },
    { "R 32F zero", ARGB8888, R32F, 0x00000000, 0xFF000000 },
    { "R 32F below one", ARGB8888, R32F, 0x3F7FFFFF, 0xFFFEFEFE },
    { "R 32F negative", ARGB8888, R32F, 0xBF000000, 0xFF000000 },
    { "R 32F negative zero", ARGB8888, R32F, 0x80000000, 0xFF000000 },
    { "R 32F NaN", ARGB8888, R32F, 0x7FC00000, 0xFF000000 },
    { "R 32F minus infinity", ARGB8888, R32F, 0xFF800000, 0xFF000000 },
    { "R 32F above one", ARGB8888, R32F, 0x40000000, 0xFFFFFFFF },
    { "R 32F huge", ARGB8888, R32F, 0x7F000000, 0xFFFFFFFF },
    { "R 32F infinity", ARGB8888, R32F, 0x7F800000, 0xFFFFFFFF },
    { "BGR 888 from ARGB", BGR888, ARGB8888, 0x00112233, 0x332211 },
    { "BGR 888 from RGB 888", BGR888, RGB888, 0x112233, 0x332211 },
    { "ARGB from ABGR", ARGB8888, ABGR8888, 0xFF0000FF, 0xFFFF0000 },
    { "ABGR from ARGB", ABGR8888, ARGB8888, 0x80112233, 0x80332211 },
    { "ABGR from ARGB 4444", ABGR8888, ARGB4444, 0x8421, 0x88112244 },
    { "RGB 565 from L 8", RGB565, L8, 0x80, 0x8410 },
    { "RGB 565 from L 8 white", RGB565, L8, 0xFF, 0xFFFF },
};


TEST(ImgConv, PixelEdgeCases) {
    for (const PixelCase & c : s_pixelCases) {
        SCOPED_TRACE(c.what);
        u32 sourceBytes = ImgFmtGetBitCount(c.source) / 8;
        u32 destBytes   = ImgFmtGetBitCount(c.dest) / 8;
        std::vector<u8> out = ConvertRow(c.dest, c.source, 0, Bytes(c.sourceValue, sourceBytes), 1);
        EXPECT_EQ(out, Bytes(c.expected, destBytes));
    }
}

// The 0.5 case and the floor rule checked beside the explicit table: the
// product is rounded to a float before the floor.
TEST(ImgConv, R32fFloorsTheFloatProduct) {
    std::mt19937 random(18);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        float v = unit(random);
        u32   g = v >= 1.0f ? 255 : (u32)std::floor((float)(255.0f * v));
        EXPECT_EQ(ConvertRow(ARGB8888, R32F, 0, Bytes(FloatBits(v), 4), 1), Bytes(0xFF000000 | g * 0x010101, 4)) << v;
    }
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ConvertRow(ARGB8888, R32F, 0, Bytes(FloatBits(-nan), 4), 1), Bytes(0xFF000000, 4));
}

// Palette sides: the palette entry as it is, and into P 8 the inverse
// palette by the colour's 5-6-5, or its last byte for a pixel below alpha 128.
TEST(ImgConv, PalettedSides) {
    u32 palette[256];
    for (u32 i = 0; i < 256; ++i)
        palette[i] = 0x01000000 * (255 - i) + 0x00010203 * i;
    std::vector<u8> inverse(IMG_PAL_INVERSE_BYTES);
    for (u32 c = 0; c < IMG_PAL_INVERSE_BYTES; ++c)
        inverse[c] = (u8)(c * 7 + (c >> 8));
    inverse[IMG_PAL_TRANSPARENT] = 0xEE;

    std::vector<u8> indices = { 0, 1, 0x80, 0xFF };
    std::vector<u8> argb    = ConvertRow(ARGB8888, P8, 0, indices, 4, palette);
    std::vector<u8> abgr    = ConvertRow(ABGR8888, P8, 0, indices, 4, palette);
    std::vector<u8> rgb     = ConvertRow(RGB888, P8, 0, indices, 4, palette);
    for (u32 i = 0; i < 4; ++i) {
        u32 entry = palette[indices[i]];
        u32 swapped = (entry & 0xFF00FF00) | ((entry >> 16) & 0xFF) | ((entry & 0xFF) << 16);
        EXPECT_EQ(std::vector<u8>(argb.begin() + 4 * i, argb.begin() + 4 * i + 4), Bytes(entry, 4));
        EXPECT_EQ(std::vector<u8>(abgr.begin() + 4 * i, abgr.begin() + 4 * i + 4), Bytes(swapped, 4));
        EXPECT_EQ(std::vector<u8>(rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3), Bytes(entry, 3));
    }

    const u32 colors[] = { 0xFF808080, 0x80FF0000, 0x7FFFFFFF, 0x00000000, 0xC0123456, 0xFFFFFFFF };
    std::vector<u8> source;
    for (u32 color : colors)
        for (u8 b : Bytes(color, 4))
            source.push_back(b);
    std::vector<u8> out = ConvertRow(P8, ARGB8888, 0, source, 6, nullptr, inverse.data());
    for (u32 i = 0; i < 6; ++i) {
        u32 c  = colors[i];
        u32 rgb565 = (Dn(5, (c >> 16) & 0xFF) << 11) | (Dn(6, (c >> 8) & 0xFF) << 5) | Dn(5, c & 0xFF);
        u8  expected = (c >> 24) >= 128 ? inverse[rgb565] : 0xEE;
        EXPECT_EQ(out[i], expected) << std::hex << c;
    }
    EXPECT_EQ(out[0], inverse[0x8410]);
}

// Every channel value through each narrowing, against the rounding formula.
TEST(ImgConv, NarrowingRoundsEveryChannelValue) {
    std::vector<u8> source;
    for (u32 v = 0; v < 256; ++v)
        for (u8 b : Bytes(v * 0x01000000 + (v ^ 0x5A) * 0x10000 + (v ^ 0xA5) * 0x100 + (255 - v), 4))
            source.push_back(b);
    std::vector<u8> c4444 = ConvertRow(ARGB4444, ARGB8888, 0, source, 256);
    std::vector<u8> c1555 = ConvertRow(ARGB1555, ARGB8888, 0, source, 256);
    std::vector<u8> c565  = ConvertRow(RGB565, ARGB8888, 0, source, 256);
    std::vector<u8> c555  = ConvertRow(RGB555, ARGB8888, 0, source, 256);
    std::vector<u8> cAl88 = ConvertRow(AL88, ARGB8888, 0, source, 256);
    std::vector<u8> cAl44 = ConvertRow(AL44, ARGB8888, 0, source, 256);
    std::vector<u8> cL8   = ConvertRow(L8, ARGB8888, 0, source, 256);
    std::vector<u8> bytes(256);
    for (u32 v = 0; v < 256; ++v)
        bytes[v] = (u8)v;
    std::vector<u8> fromA8 = ConvertRow(ARGB4444, A8, 0, bytes, 256);
    std::vector<u8> fromL8 = ConvertRow(RGB565, L8, 0, bytes, 256);
    for (u32 v = 0; v < 256; ++v) {
        u32 a = v, r = v ^ 0x5A, g = v ^ 0xA5, b = 255 - v;
        u32 y = (14443 * r + 46649 * g + 4701 * b) >> 16;
        auto word = [](const std::vector<u8> & bytes, u32 i) { return (u32)bytes[2 * i] | ((u32)bytes[2 * i + 1] << 8); };
        EXPECT_EQ(word(c4444, v), (Dn(4, a) << 12) | (Dn(4, r) << 8) | (Dn(4, g) << 4) | Dn(4, b)) << v;
        EXPECT_EQ(word(c1555, v), ((a >= 128) << 15) | (Dn(5, r) << 10) | (Dn(5, g) << 5) | Dn(5, b)) << v;
        EXPECT_EQ(word(c565, v), (Dn(5, r) << 11) | (Dn(6, g) << 5) | Dn(5, b)) << v;
        EXPECT_EQ(word(c555, v), (Dn(5, r) << 10) | (Dn(5, g) << 5) | Dn(5, b)) << v;
        EXPECT_EQ(word(cAl88, v), (a << 8) | y) << v;
        EXPECT_EQ(cAl44[v], (Dn(4, a) << 4) | Dn(4, y)) << v;
        EXPECT_EQ(cL8[v], y) << v;
        EXPECT_EQ(word(fromA8, v), (Dn(4, v) << 12) | 0xFFF) << v;
        EXPECT_EQ(word(fromL8, v), (Dn(5, v) << 11) | (Dn(6, v) << 5) | Dn(5, v)) << v;
    }
}

// Every 16-bit value widens by bit replication and narrows back to itself.
TEST(ImgConv, SixteenBitFormatsRoundTripThroughArgb8888) {
    struct Format {
        unsigned format;
        u32      keepMask;
    };
    const Format formats[] = { { ARGB4444, 0xFFFF }, { ARGB1555, 0xFFFF }, { RGB565, 0xFFFF },
                               { RGB555, 0x7FFF }, { AL88, 0xFFFF } };
    std::vector<u8> all(65536 * 2);
    for (u32 v = 0; v < 65536; ++v) {
        all[2 * v]     = (u8)v;
        all[2 * v + 1] = (u8)(v >> 8);
    }
    for (const Format & f : formats) {
        SCOPED_TRACE(f.format);
        const CImgBltConverter * widen  = Find(ARGB8888, f.format, 0);
        const CImgBltConverter * narrow = Find(f.format, ARGB8888, 0);
        ASSERT_TRUE(widen && narrow);
        std::vector<u32> wide(65536);
        std::vector<u8>  back(65536 * 2);
        widen->Convert(wide.data(), nullptr, nullptr, 256 * 4, all.data(), nullptr, 256 * 2, Coord2u{ 256, 256 });
        narrow->Convert(back.data(), nullptr, nullptr, 256 * 2, wide.data(), nullptr, 256 * 4, Coord2u{ 256, 256 });
        for (u32 v = 0; v < 65536; ++v) {
            u32 expected;
            switch (f.format) {
            case ARGB4444:
                expected = (Up(4, v >> 12) << 24) | (Up(4, (v >> 8) & 15) << 16) | (Up(4, (v >> 4) & 15) << 8)
                         | Up(4, v & 15);
                break;
            case ARGB1555:
                expected = ((v & 0x8000) ? 0xFF000000 : 0) | (Up(5, (v >> 10) & 31) << 16)
                         | (Up(5, (v >> 5) & 31) << 8) | Up(5, v & 31);
                break;
            case RGB565:
                expected = 0xFF000000 | (Up(5, v >> 11) << 16) | (Up(6, (v >> 5) & 63) << 8) | Up(5, v & 31);
                break;
            case RGB555:
                expected = 0xFF000000 | (Up(5, (v >> 10) & 31) << 16) | (Up(5, (v >> 5) & 31) << 8) | Up(5, v & 31);
                break;
            default:
                expected = ((v >> 8) << 24) | ((v & 0xFF) * 0x010101);
                break;
            }
            ASSERT_EQ(wide[v], expected) << std::hex << v;
            u32 returned = back[2 * v] | (back[2 * v + 1] << 8);
            ASSERT_EQ(returned, v & f.keepMask) << std::hex << v;
        }
    }
}

//============================================================================
// Copies
//============================================================================

inline std::vector<u8> RandomBytes (size_t count, u32 seed) {
    std::mt19937    random(seed);
    std::vector<u8> bytes(count);
    for (u8 & b : bytes)
        b = (u8)random();
    return bytes;
}

// Bytes of one row of the rectangle and its row count, in the format's units.
inline void RowShape (unsigned format, Coord2u dims, u32 * rowBytes, u32 * rows) {
    Coord2u block;
    ImgFmtGetBlockDims(&block, format);
    *rowBytes = (dims.x + block.x - 1) / block.x * ImgFmtGetBlockBytes(format);
    *rows     = (dims.y + block.y - 1) / block.y;
}


// Contiguous rows move as one piece and give what row-by-row copies give;
// rows with gaps copy row by row and leave the gaps alone.
TEST(ImgConv, CopiesMatchRowByRowCopies) {
    const Coord2u sizes[] = { { 5, 3 }, { 1, 1 }, { 8, 8 }, { 13, 6 } };
    for (const Row & row : s_rows) {
        if (row.kind != COPY)
            continue;
        SCOPED_TRACE(testing::Message() << row.dest << " /" << row.flags);
        const CImgBltConverter * conv = Find(row.dest, row.source, row.flags);
        ASSERT_NE(conv, nullptr);
        for (Coord2u dims : sizes) {
            u32 rowBytes, rows;
            RowShape(row.source, dims, &rowBytes, &rows);
            const Coord2u gaps[] = { { 0, 0 }, { 0, 5 }, { 7, 0 }, { 7, 3 } };
            for (Coord2u gap : gaps) {
                u32             destPitch   = rowBytes + gap.x;
                u32             sourcePitch = rowBytes + gap.y;
                std::vector<u8> source      = RandomBytes(sourcePitch * rows, dims.x * 31 + gap.y);
                std::vector<u8> dest(destPitch * rows, 0x5C);
                std::vector<u8> expected = dest;
                for (u32 y = 0; y < rows; ++y)
                    memcpy(&expected[y * destPitch], &source[y * sourcePitch], rowBytes);
                conv->Convert(dest.data(), nullptr, nullptr, destPitch, source.data(), nullptr, sourcePitch, dims);
                EXPECT_EQ(dest, expected) << dims.x << " x " << dims.y << " gaps " << gap.x << ", " << gap.y;
            }
        }
    }
}

//============================================================================
// Every converter keeps to its rectangles: nothing is written past a row's
// end, between rows or around the image, and nothing outside the source
// rectangle changes what is written.
//============================================================================

const u32 GUARD_BYTES = 24;
const u8  GUARD_FILL  = 0xA7;

// A rectangle of a format inside a buffer with guards before and after, and
// a gap after every row.
struct Image {
    std::vector<u8> bytes;
    u32             pitch;
    u32             rowBytes;
    u32             rows;

    Image (unsigned format, Coord2u dims, u32 gap) {
        RowShape(format, dims, &rowBytes, &rows);
        pitch = rowBytes + gap;
        bytes.assign(GUARD_BYTES + pitch * rows + GUARD_BYTES, GUARD_FILL);
    }
    u8 * Bits () { return bytes.data() + GUARD_BYTES; }
    bool InRect (size_t offset) const {
        if (offset < GUARD_BYTES || offset >= GUARD_BYTES + (size_t)pitch * rows)
            return false;
        return (offset - GUARD_BYTES) % pitch < rowBytes;
    }
};


TEST(ImgConv, EveryConverterStaysInsideItsRectangles) {
    const Coord2u sizes[] = { { 7, 6 }, { 2, 2 }, { 9, 1 } };
    u32 palette[256];
    for (u32 i = 0; i < 256; ++i)
        palette[i] = 0x9E3779B9 * (i + 1);
    std::vector<u8> inverse = RandomBytes(IMG_PAL_INVERSE_BYTES, 5);

    u32 count = 0;
    for (const CImgBltConverter * conv = ImgBltFirstConverter(); conv; conv = ImgBltNextConverter(conv)) {
        ++count;
        SCOPED_TRACE(testing::Message() << conv->m_destFormat << " <- " << conv->m_sourceFormat << " /"
                                        << conv->m_bltFlags);
        for (Coord2u dims : sizes) {
            SCOPED_TRACE(testing::Message() << dims.x << " x " << dims.y);
            Image source(conv->m_sourceFormat, dims, 5);
            source.bytes = RandomBytes(source.bytes.size(), dims.x + 100 * conv->m_sourceFormat);
            Image dest(conv->m_destFormat, dims, 6);
            // The destination's own rectangle starts with content: some
            // converters keep part of it.
            std::vector<u8> destStart = RandomBytes(dest.bytes.size(), dims.y + 7 * conv->m_destFormat);
            for (size_t i = 0; i < dest.bytes.size(); ++i)
                if (dest.InRect(i))
                    dest.bytes[i] = destStart[i];
            Image first = dest;

            conv->Convert(first.Bits(), palette, inverse.data(), first.pitch, source.Bits(), palette, source.pitch,
                          dims);
            for (size_t i = 0; i < first.bytes.size(); ++i) {
                if (!first.InRect(i)) {
                    ASSERT_EQ(first.bytes[i], GUARD_FILL) << "byte " << i << " outside the rectangle written";
                }
            }

            // Whatever lies outside the source rectangle must not matter.
            for (size_t i = 0; i < source.bytes.size(); ++i)
                if (!source.InRect(i))
                    source.bytes[i] ^= 0xFF;
            Image second = dest;
            conv->Convert(second.Bits(), palette, inverse.data(), second.pitch, source.Bits(), palette,
                          source.pitch, dims);
            EXPECT_EQ(second.bytes, first.bytes) << "the result depends on bytes outside the source rectangle";
        }
    }
    EXPECT_EQ(count, 171u);
}

} // namespace ImgConvTest
