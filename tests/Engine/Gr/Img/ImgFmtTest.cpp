// ImgFmtTest: the format table, masks, packed pixel conversion and the precision table.
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "TestUtil.h"

#include <vector>

namespace ImgFmtTestNs {

struct FormatRow {
    unsigned        format;
    const wchar_t * name;
    u32             flags;
    u32             bits;
    u32             alphaBits;
    u32             block;
    u32             masks[4];   // blue, green, red, alpha
};

// Written out from the format table and the mask rules, field by field.
const FormatRow s_rows[] = {
    { GR_FORMAT_ARGB8888, L"ARGB 8888", 0x0b2, 32, 8, 1, { 0xFF, 0xFF00, 0xFF0000, 0xFF000000 } },
    { GR_FORMAT_XRGB8888, L"XRGB 8888", 0x012, 32, 8, 1, { 0xFF, 0xFF00, 0xFF0000, 0 } },
    { GR_FORMAT_ARGB4444, L"ARGB 4444", 0x0b2, 16, 4, 1, { 0xF, 0xF0, 0xF00, 0xF000 } },
    { GR_FORMAT_ARGB1555, L"ARGB 1555", 0x072, 16, 1, 1, { 0x1F, 0x3E0, 0x7C00, 0x8000 } },
    { GR_FORMAT_RGB888,   L"RGB 888",   0x012, 24, 0, 1, { 0xFF, 0xFF00, 0xFF0000, 0 } },
    { GR_FORMAT_RGB565,   L"RGB 565",   0x012, 16, 0, 1, { 0x1F, 0x7E0, 0xF800, 0 } },
    { GR_FORMAT_RGB555,   L"RGB 555",   0x012, 16, 0, 1, { 0x1F, 0x3E0, 0x7C00, 0 } },
    { GR_FORMAT_R32F,     L"R 32F",     0x100, 32, 0, 1, { 0, 0, 0, 0 } },
    { GR_FORMAT_AL88,     L"AL 88",     0x1a4, 16, 8, 1, { 0, 0, 0xFF, 0xFF00 } },
    { GR_FORMAT_AL44,     L"AL 44",     0x1a4, 8,  4, 1, { 0, 0, 0xF, 0xF0 } },
    { GR_FORMAT_AL8,      L"AL 8",      0x1a4, 8,  8, 1, { 0, 0, 0xFF, 0xFF } },
    { GR_FORMAT_L8,       L"L 8",       0x104, 8,  0, 1, { 0, 0, 0xFF, 0 } },
    { GR_FORMAT_A8,       L"A 8",       0x0a2, 8,  8, 1, { 0, 0, 0, 0xFF } },
    { GR_FORMAT_P8,       L"P 8",       0x078, 8,  1, 1, { 0, 0, 0, 0 } },
    { GR_FORMAT_VU88,     L"VU 88",     0x400, 16, 0, 1, { 0, 0xFF00, 0xFF, 0 } },
    { GR_FORMAT_DXT1,     L"DXT1",      0x071, 4,  1, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_DXT2,     L"DXT2",      0x0b1, 8,  4, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_DXT3,     L"DXT3",      0x0b1, 8,  4, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_DXT4,     L"DXT4",      0x0b1, 8,  4, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_DXT5,     L"DXT5",      0x0b1, 8,  4, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_DXTA,     L"DXTA",      0x0a1, 4,  4, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_DXTL,     L"DXTL",      0x011, 8,  0, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_DXTN,     L"DXTN",      0x201, 8,  0, 4, { 0, 0, 0, 0 } },
    { GR_FORMAT_INTZ,     L"INTZ",      0x100, 32, 0, 1, { 0, 0, 0, 0 } },
    { GR_FORMAT_ABGR8888, L"ABGR 8888", 0x8b2, 32, 8, 1, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 } },
    { GR_FORMAT_BGR888,   L"BGR 888",   0x812, 24, 0, 1, { 0xFF0000, 0xFF00, 0xFF, 0 } },
    { GR_FORMAT_UV88,     L"UV 88",     0x400, 16, 0, 1, { 0, 0xFF, 0xFF00, 0 } },
};

TEST(ImgFmt, TableHoldsEveryFormat) {
    ASSERT_EQ(arrsize(s_rows), (size_t)GR_FORMATS);
    for (const FormatRow & row : s_rows) {
        SCOPED_TRACE(row.format);
        EXPECT_STREQ(ImgFmtGetName(row.format), row.name);
        EXPECT_EQ(ImgFmtClassify(row.format), row.flags);
        EXPECT_EQ(ImgFmtGetBitCount(row.format), row.bits);
        EXPECT_EQ(ImgFmtGetAlphaBits(row.format), row.alphaBits);
        Coord2u block;
        ImgFmtGetBlockDims(&block, row.format);
        EXPECT_EQ(block.x, row.block);
        EXPECT_EQ(block.y, row.block);
        EXPECT_EQ(ImgFmtGetBlockBytes(row.format), row.bits * row.block * row.block / 8);
        u32 masks[4];
        ImgFmtGetMasks(masks, row.format);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(masks[i], row.masks[i]) << "mask " << i;
    }
    EXPECT_ASSERTION(ImgFmtClassify(GR_FORMATS), "format < GR_FORMATS");
    EXPECT_ASSERTION(ImgFmtGetName(GR_FORMATS), "format < GR_FORMATS");
}

TEST(ImgFmt, ConvertKnownValues) {
    struct Case {
        unsigned dest, source;
        u32      value, expected;
    };
    const Case cases[] = {
        { GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0xFF808080, 0x8410 },
        { GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0xFF808080, 0xC210 },
        { GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0x7F808080, 0x4210 },
        { GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0xFFFF, 0xFFFFFFFF },
        { GR_FORMAT_L8, GR_FORMAT_ARGB8888, 0x80306090, 0x60 },
        { GR_FORMAT_ARGB8888, GR_FORMAT_L8, 0x60, 0xFF606060 },
        { GR_FORMAT_ARGB8888, GR_FORMAT_A8, 0x40, 0x40FFFFFF },
        { GR_FORMAT_ARGB8888, GR_FORMAT_ABGR8888, 0xFF0000FF, 0xFFFF0000 },
        { GR_FORMAT_ABGR8888, GR_FORMAT_ARGB8888, 0x80112233, 0x80332211 },
        { GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, 0x00123456, 0xFF123456 },
        { GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, 0x80123456, 0x00123456 },
        { GR_FORMAT_ARGB8888, GR_FORMAT_AL8, 0x40, 0x40404040 },       // one byte is both
        { GR_FORMAT_AL8, GR_FORMAT_ARGB8888, 0x10306090, 0x60 },       // alpha dropped
        { GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0x80306090, 0x8060 },
        { GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, 0x88442211, 0x8421 },
        { GR_FORMAT_ARGB8888, GR_FORMAT_ARGB4444, 0x8421, 0x88442211 },
        { GR_FORMAT_BGR888, GR_FORMAT_ARGB8888, 0xFF112233, 0x332211 },
        { GR_FORMAT_AL44, GR_FORMAT_AL88, 0x80FF, 0x8F },               // luminance to luminance kept
    };
    for (const Case & c : cases)
        EXPECT_EQ(ImgFmtConvert(c.dest, c.source, c.value), c.expected)
            << "dest " << c.dest << " source " << c.source << " value " << std::hex << c.value;
    EXPECT_ASSERTION(ImgFmtConvert(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0),
                     "s_flags[destFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");
    EXPECT_ASSERTION(ImgFmtConvert(GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0),
                     "s_flags[sourceFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");
    EXPECT_ASSERTION(ImgFmtConvert(GR_FORMATS, GR_FORMAT_ARGB8888, 0), "destFormat < GR_FORMATS");
}

TEST(ImgFmt, FindByMasks) {
    struct Case {
        u32      masks[4];
        bool     luminance;
        unsigned expected;
    };
    const Case cases[] = {
        { { 0xFF, 0xFF00, 0xFF0000, 0xFF000000 }, false, GR_FORMAT_ARGB8888 },
        { { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }, false, GR_FORMAT_ABGR8888 },
        { { 0xFF, 0xFF00, 0xFF0000, 0 }, false, GR_FORMAT_XRGB8888 },   // RGB 888 has them too
        { { 0x1F, 0x7E0, 0xF800, 0 }, false, GR_FORMAT_RGB565 },
        { { 0, 0, 0, 0xFF }, false, GR_FORMAT_A8 },
        { { 0, 0, 0xFF, 0xFF00 }, true, GR_FORMAT_AL88 },
        { { 0, 0, 0xFF, 0xFF }, true, GR_FORMAT_AL8 },
        { { 0, 0, 0xFF, 0xFF00 }, false, GR_FORMATS },                  // luminance masks among colours
        { { 0x3F, 0x7C0, 0xF800, 0 }, false, GR_FORMATS },
    };
    for (const Case & c : cases)
        EXPECT_EQ(ImgFmtFindByMasks(c.masks, c.luminance), c.expected);
}

// Narrowing an 8-bit channel to n bits rounds as ((a + 1)(2^n - 1) + 128) >> 8.
TEST(ImgFmt, NarrowingMatchesItsClosedForm) {
    for (u32 a = 0; a < 256; ++a) {
        EXPECT_EQ(EQ_DN(4, 8, a), ((a + 1) * 15 + 128) >> 8) << a;
        EXPECT_EQ(EQ_DN(5, 8, a), ((a + 1) * 31 + 128) >> 8) << a;
        EXPECT_EQ(EQ_DN(6, 8, a), ((a + 1) * 63 + 128) >> 8) << a;
    }
    EXPECT_EQ(EQ_DN(4, 8, 8), 1u);
    EXPECT_EQ(EQ_DN(5, 8, 28), 4u);
}

// Widening replicates the top bits into the low ones.
TEST(ImgFmt, WideningReplicatesBits) {
    for (u32 a = 0; a < 16; ++a)
        EXPECT_EQ(EQ_UP(8, 4, a), (a << 4) | a);
    for (u32 a = 0; a < 32; ++a)
        EXPECT_EQ(EQ_UP(8, 5, a), (a << 3) | (a >> 2));
    for (u32 a = 0; a < 64; ++a)
        EXPECT_EQ(EQ_UP(8, 6, a), (a << 2) | (a >> 4));
}

// Every 16-bit value of these formats survives the way through ARGB 8888.
TEST(ImgFmt, SixteenBitValuesRoundTrip) {
    const unsigned formats[] = { GR_FORMAT_ARGB4444, GR_FORMAT_ARGB1555, GR_FORMAT_RGB565, GR_FORMAT_RGB555,
                                 GR_FORMAT_AL88 };
    for (unsigned format : formats) {
        unsigned mismatches = 0;
        for (u32 value = 0; value < 0x10000; ++value) {
            u32 wide     = ImgFmtConvert(GR_FORMAT_ARGB8888, format, value);
            u32 back     = ImgFmtConvert(format, GR_FORMAT_ARGB8888, wide);
            u32 expected = format == GR_FORMAT_RGB555 ? value & 0x7FFF : value;
            mismatches += back != expected;
        }
        EXPECT_EQ(mismatches, 0u) << "format " << format;
    }
}

TEST(ImgFmt, PrecTableChecksAtStartUp) {
    ImgPrecCheck();
    std::vector<u32> damaged(g_imgPrecTable, g_imgPrecTable + IMG_PREC_ENTRIES);
    damaged[IMG_PREC_DN_5_8 + 200] += 1;
    EXPECT_ASSERTION_DEATH(ImgPrecCheckTable(damaged.data()), "g_imgPrecTable[offset] == EQ_DN(5, 8, a)");
}

} // namespace ImgFmtTestNs
