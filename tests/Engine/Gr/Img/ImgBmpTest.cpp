// ImgBmpTest: BMP files against fixtures laid out field by field, run-length vectors, round trips and stb_image.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBmp.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

#include "ImgStbImage.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace BmpTest {

typedef std::vector<u8> Bytes;

void Put16 (Bytes & b, size_t at, u32 v) {
    b[at]     = (u8)v;
    b[at + 1] = (u8)(v >> 8);
}

void Put32 (Bytes & b, size_t at, u32 v) {
    for (unsigned i = 0; i < 4; ++i)
        b[at + i] = (u8)(v >> (8 * i));
}

u32 Get32 (const Bytes & b, size_t at) {
    return (u32)b[at] | (u32)b[at + 1] << 8 | (u32)b[at + 2] << 16 | (u32)b[at + 3] << 24;
}

u32 StrideOf (u32 width, u32 bitCount) {
    return (width * bitCount / 8 + 3) & ~3u;
}

//============================================================================
// Fixture generator: a file built from its byte layout. Fields inside the
// header are written only where the header size holds them; the defaults
// make a valid file.
//============================================================================
struct BmpLayout {
    i32              width       = 2;
    i32              height      = 2;
    u32              bitCount    = 24;
    u32              compression = 0;
    u32              headerSize  = 40;
    std::vector<u32> masks;             // red, green, blue[, alpha]
    std::vector<u32> palette;           // ARGB, stored blue, green, red, 0
    i64              colorsUsed  = -1;  // -1: the palette's entry count
    Bytes            data;              // pixel data as stored
    i64              imageSize   = -1;  // -1: the data's size
    i64              dataOffset  = -1;  // -1: right after what precedes it
    u32              planes      = 1;
};

Bytes MakeBmp (const BmpLayout & s) {
    // Room for the fields up to the bit count, even in a header too short for them.
    Bytes f(14 + s.headerSize > 30 ? 14 + s.headerSize : 30, 0);
    // Masks follow a 40-byte header; a longer one holds them at 54.
    for (size_t i = 0; i < s.masks.size(); ++i) {
        if (s.headerSize == 40) {
            f.resize(f.size() + 4);
            Put32(f, 54 + 4 * i, s.masks[i]);
        }
        else if (54 + 4 * i + 4 <= f.size()) {
            Put32(f, 54 + 4 * i, s.masks[i]);
        }
    }
    for (u32 color : s.palette) {
        f.push_back((u8)color);
        f.push_back((u8)(color >> 8));
        f.push_back((u8)(color >> 16));
        f.push_back(0);
    }
    size_t offset = s.dataOffset < 0 ? f.size() : (size_t)s.dataOffset;
    if (offset > f.size())
        f.resize(offset, 0x5A);
    f.insert(f.end(), s.data.begin(), s.data.end());
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, (u32)f.size());
    Put32(f, 10, (u32)offset);
    Put32(f, 14, s.headerSize);
    Put32(f, 18, (u32)s.width);
    Put32(f, 22, (u32)s.height);
    Put16(f, 26, s.planes);
    Put16(f, 28, s.bitCount);
    if (s.headerSize >= 20)
        Put32(f, 30, s.compression);
    if (s.headerSize >= 24)
        Put32(f, 34, s.imageSize < 0 ? (u32)s.data.size() : (u32)s.imageSize);
    if (s.headerSize >= 36)
        Put32(f, 46, s.colorsUsed < 0 ? (u32)s.palette.size() : (u32)s.colorsUsed);
    return f;
}

// Pixel data of height rows of a pattern, each padded to the stride.
Bytes PatternData (u32 width, u32 height, u32 bitCount) {
    Bytes data((size_t)StrideOf(width, bitCount) * height);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (u8)(i * 7 + 3);
    return data;
}

BmpLayout Plain (i32 width, i32 height, u32 bitCount) {
    BmpLayout s;
    s.width    = width;
    s.height   = height;
    s.bitCount = bitCount;
    s.data     = PatternData((u32)(width > 0 ? width : 1), (u32)(height > 0 ? height : 1), bitCount);
    if (bitCount == 8)
        s.palette = { 0xFF000000, 0xFF102030, 0xFF405060, 0xFFFFFFFF };
    return s;
}

BmpLayout BitFields (u32 bitCount, std::vector<u32> masks) {
    BmpLayout s     = Plain(2, 2, bitCount);
    s.compression = 3;
    s.masks       = masks;
    return s;
}

// What the reader makes of a file: null format when the probe refuses.
struct BmpImage {
    bool             accepted = false;
    unsigned         format   = GR_FORMATS;
    Coord2u          dims     = {};
    Bytes            pixels;
    std::vector<u32> palette;
};

BmpImage ReadBmp (const Bytes & file) {
    BmpImage image;
    u32      levels = 0;
    if (!ImgBmpProbe(file.data(), (u32)file.size(), &image.format, &image.dims, &levels))
        return image;
    image.accepted = true;
    EXPECT_EQ(levels, 1u);
    bool    paletted = (ImgFmtClassify(image.format) & IMG_FMT_PALETTED) != 0;
    u32 *   palette  = nullptr;
    void ** bits     = ImgMemAllocFormat(image.format, image.dims, 1, paletted ? &palette : nullptr);
    size_t  bytes    = (size_t)image.dims.x * image.dims.y * ImgFmtGetBitCount(image.format) / 8;
    memset(bits[0], 0xCD, bytes);
    ImgBmpReadImage(file.data(), (u32)file.size(), image.format, image.dims, 1, bits, palette);
    image.pixels.assign((const u8 *)bits[0], (const u8 *)bits[0] + bytes);
    if (palette)
        image.palette.assign(palette, palette + 256);
    MemFree(bits);
    return image;
}

//============================================================================
// Probe
//============================================================================
TEST(BmpProbe, FilesAreAcceptedWithTheirFormatOrRefused) {
    struct Case {
        std::string name;
        Bytes       file;
        unsigned    format;     // GR_FORMATS: refused
    };
    std::vector<Case> cases;
    auto add = [&](const char * name, const BmpLayout & layout, unsigned format) {
        cases.push_back({ name, MakeBmp(layout), format });
    };
    auto with = [](BmpLayout s, auto change) {
        change(s);
        return s;
    };

    add("24-bit", Plain(3, 2, 24), GR_FORMAT_RGB888);
    add("32-bit", Plain(3, 2, 32), GR_FORMAT_RGB888);
    add("16-bit", Plain(3, 2, 16), GR_FORMAT_RGB555);
    add("8-bit", Plain(3, 2, 8), GR_FORMAT_P8);
    add("8-bit with a 16-byte header", with(Plain(3, 2, 8), [](BmpLayout & s) { s.headerSize = 16; }), GR_FORMATS);
    add("565 bit fields", BitFields(16, { 0xF800, 0x7E0, 0x1F }), GR_FORMAT_RGB565);
    add("8888 bit fields without alpha", BitFields(32, { 0xFF0000, 0xFF00, 0xFF }), GR_FORMAT_XRGB8888);
    add("565 masks in a 32-bit file", BitFields(32, { 0xF800, 0x7E0, 0x1F }), GR_FORMAT_RGB565);
    add("BGR 888 masks", BitFields(24, { 0xFF, 0xFF00, 0xFF0000 }), GR_FORMAT_BGR888);
    add("alpha mask in a 56-byte header",
        with(BitFields(32, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }), [](BmpLayout & s) { s.headerSize = 56; }),
        GR_FORMAT_ARGB8888);
    // The word at 66 looks like an alpha mask but lies past a 40-byte header.
    add("no alpha mask after a 40-byte header", with(BitFields(32, { 0xFF0000, 0xFF00, 0xFF }), [](BmpLayout & s) {
            s.data[0] = s.data[1] = s.data[2] = 0;
            s.data[3] = 0xFF;
        }), GR_FORMAT_XRGB8888);
    add("XRGB masks in a 24-bit file", BitFields(24, { 0xFF0000, 0xFF00, 0xFF }), GR_FORMATS);
    add("masks of no format", BitFields(16, { 0x1F, 0x7E0, 0xF800 }), GR_FORMATS);
    add("8-bit bit fields, masks 0 and colours used", BitFields(8, { 0, 0, 0 }), GR_FORMAT_P8);
    add("8-bit bit fields, masks 0 and no colours used",
        with(BitFields(8, { 0, 0, 0 }), [](BmpLayout & s) { s.colorsUsed = 0; }), GR_FORMATS);
    add("run-length 24-bit", with(Plain(2, 2, 24), [](BmpLayout & s) { s.compression = 1; }), GR_FORMATS);
    add("compression 2", with(Plain(2, 2, 8), [](BmpLayout & s) { s.compression = 2; }), GR_FORMATS);
    add("compression 3 in a 58-byte file",
        with(Plain(1, 1, 16), [](BmpLayout & s) { s.compression = 3; }), GR_FORMAT_RGB555);
    // With a 16-byte header the words at 30 and 34 are pixel data.
    add("16-byte header, word at 30 ignored", with(Plain(2, 2, 24), [](BmpLayout & s) {
            s.headerSize = 16;
            s.data.assign(16, 0);
            s.data[0] = 1;
        }), GR_FORMAT_RGB888);
    add("16-byte header in a file of 38 bytes", with(Plain(2, 1, 24), [](BmpLayout & s) {
            s.headerSize = 16;
            s.data.assign(8, 0);
        }), GR_FORMAT_RGB888);
    add("16-byte header in a file of 34 bytes", with(Plain(1, 1, 16), [](BmpLayout & s) {
            s.headerSize = 16;
            s.data.assign(4, 0);
        }), GR_FORMATS);
    add("16-byte header, rows past the file", with(Plain(2, 2, 24), [](BmpLayout & s) {
            s.headerSize = 16;
            s.data.assign(12, 0);
        }), GR_FORMATS);
    add("image size 0, rows in the file", with(Plain(2, 2, 24), [](BmpLayout & s) { s.imageSize = 0; }),
        GR_FORMAT_RGB888);
    add("image size 0, rows past the file", with(Plain(2, 2, 24), [](BmpLayout & s) {
            s.imageSize = 0;
            s.data.resize(12);
        }), GR_FORMATS);
    add("image size below the rows", with(Plain(2, 2, 24), [](BmpLayout & s) { s.imageSize = 8; }), GR_FORMATS);
    add("image size past the file", with(Plain(2, 2, 24), [](BmpLayout & s) { s.imageSize = 17; }), GR_FORMATS);
    // 54 + 0xFFFFFFF0 is 38 in 32 bits.
    add("offset + image size wrapping 32 bits",
        with(Plain(2, 2, 24), [](BmpLayout & s) { s.imageSize = 0xFFFFFFF0; }), GR_FORMATS);
    add("more colours used than the palette holds",
        with(Plain(2, 2, 8), [](BmpLayout & s) { s.colorsUsed = 5; }), GR_FORMATS);
    // 4 x 0x40000001 is 4 in 32 bits.
    add("colours used wrapping 32 bits",
        with(Plain(2, 2, 8), [](BmpLayout & s) { s.colorsUsed = 0x40000001; }), GR_FORMATS);
    add("width 0", with(Plain(2, 2, 24), [](BmpLayout & s) { s.width = 0; }), GR_FORMATS);
    add("height 0", with(Plain(2, 2, 24), [](BmpLayout & s) { s.height = 0; }), GR_FORMATS);
    add("negative width", with(Plain(2, 2, 24), [](BmpLayout & s) { s.width = -2; }), GR_FORMATS);
    add("negative height", with(Plain(2, 2, 24), [](BmpLayout & s) { s.height = -2; }), GR_FORMATS);
    add("width 16,385", Plain(16385, 1, 8), GR_FORMATS);
    add("height 16,385", Plain(1, 16385, 8), GR_FORMATS);
    add("width 16,384", Plain(16384, 1, 8), GR_FORMAT_P8);
    add("height 16,384", Plain(1, 16384, 8), GR_FORMAT_P8);
    add("two planes", with(Plain(2, 2, 24), [](BmpLayout & s) { s.planes = 2; }), GR_FORMATS);
    add("4 bits per pixel", with(Plain(2, 2, 24), [](BmpLayout & s) { s.bitCount = 4; }), GR_FORMATS);
    add("header size 15", with(Plain(2, 2, 24), [](BmpLayout & s) { s.headerSize = 15; }), GR_FORMATS);
    add("pixel data inside the header", with(Plain(2, 2, 24), [](BmpLayout & s) { s.dataOffset = 53; }),
        GR_FORMATS);
    for (const Case & c : cases) {
        unsigned format = 99;
        Coord2u  dims;
        u32      levels;
        bool     accepted = ImgBmpProbe(c.file.data(), (u32)c.file.size(), &format, &dims, &levels);
        EXPECT_EQ(accepted, c.format != GR_FORMATS) << c.name;
        if (accepted && c.format != GR_FORMATS) {
            EXPECT_EQ(format, c.format) << c.name;
            EXPECT_EQ(levels, 1u) << c.name;
        }
    }
}

TEST(BmpProbe, DamagedFileHeadersAreRefused) {
    Bytes good = MakeBmp(Plain(2, 2, 24));
    struct Case {
        const char * name;
        size_t       at;
        u32          value;
        unsigned     width;     // bytes written
    } cases[] = {
        { "magic", 1, 'N', 1 },
        { "file size above the bytes", 2, (u32)good.size() + 1, 4 },
        { "file size below the bytes", 2, (u32)good.size() - 1, 4 },
        { "reserved word", 6, 1, 4 },
        { "header size beyond the file", 14, (u32)good.size() + 1, 4 },
    };
    unsigned format;
    Coord2u  dims;
    u32      levels;
    ASSERT_TRUE(ImgBmpProbe(good.data(), (u32)good.size(), &format, &dims, &levels));
    EXPECT_EQ(dims.x, 2u);
    EXPECT_EQ(dims.y, 2u);
    for (const Case & c : cases) {
        Bytes file = good;
        if (c.width == 1)
            file[c.at] = (u8)c.value;
        else
            Put32(file, c.at, c.value);
        EXPECT_FALSE(ImgBmpProbe(file.data(), (u32)file.size(), &format, &dims, &levels)) << c.name;
    }
    // A header of 56 bytes in a 66-byte file: its alpha mask would lie
    // past the end.
    Bytes shortFile = MakeBmp(BitFields(16, { 0xF800, 0x7E0, 0x1F }));
    shortFile.resize(66);
    Put32(shortFile, 2, 66);
    Put32(shortFile, 10, 70);
    Put32(shortFile, 14, 56);
    Put32(shortFile, 34, 0);
    EXPECT_FALSE(ImgBmpProbe(shortFile.data(), (u32)shortFile.size(), &format, &dims, &levels));
    EXPECT_FALSE(ImgBmpProbe(good.data(), 29, &format, &dims, &levels));
}

//============================================================================
// Reading
//============================================================================
TEST(BmpRead, PixelsAndPalettes) {
    const u32 P0 = 0xFF000000;
    struct Case {
        const char *     name;
        BmpLayout          layout;
        unsigned         format;
        Bytes            pixels;        // level 0, top row first
        std::vector<u32> palette;       // leading entries; the rest must be opaque black
    };
    auto layout = [](i32 width, i32 height, u32 bitCount, Bytes data) {
        BmpLayout s  = Plain(width, height, bitCount);
        s.data     = data;
        return s;
    };
    BmpLayout p8 = layout(3, 1, 8, { 0, 1, 2, 0xEE });
    p8.palette = { 0x00112233, 0x80445566, 0xFFFFFFFF };
    BmpLayout afterMasks = layout(2, 1, 8, { 1, 0, 0, 0 });
    afterMasks.compression = 3;
    afterMasks.masks       = { 0, 0, 0 };
    afterMasks.palette     = { 0xFFA0B0C0, 0xFF0A0B0C };
    // Two palette entries, then eight bytes before the pixel data, which
    // count as two more entries.
    BmpLayout gap = layout(1, 1, 8, { 3, 0, 0, 0 });
    gap.palette    = { 0xFF010203, 0xFF040506 };
    gap.dataOffset = 54 + 8 + 8;
    BmpLayout wide = layout(1, 1, 8, { 255, 0, 0, 0 });
    wide.palette.clear();
    for (u32 i = 0; i < 300; ++i)
        wide.palette.push_back(0xFF000000 | i * 0x010101u);
    wide.colorsUsed = 0;
    std::vector<u32> widePalette(wide.palette.begin(), wide.palette.begin() + 256);

    Case cases[] = {
        { "24-bit rows, bottom first, padded",
          layout(3, 2, 24, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE,
                           0xEE }),
          GR_FORMAT_RGB888, { 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, {} },
        { "32-bit drops the fourth byte", layout(2, 1, 32, { 1, 2, 3, 4, 5, 6, 7, 8 }), GR_FORMAT_RGB888,
          { 1, 2, 3, 5, 6, 7 }, {} },
        { "16-bit", layout(1, 2, 16, { 0x34, 0x12, 0, 0, 0xFF, 0x7F, 0, 0 }), GR_FORMAT_RGB555,
          { 0xFF, 0x7F, 0x34, 0x12 }, {} },
        { "565 bit fields", [&] {
              BmpLayout s = BitFields(16, { 0xF800, 0x7E0, 0x1F });
              s.data    = { 0x34, 0x12, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00 };
              return s;
          }(), GR_FORMAT_RGB565, { 0xE0, 0x07, 0x1F, 0x00, 0x34, 0x12, 0x00, 0xF8 }, {} },
        { "565 masks in a 32-bit file", [&] {
              BmpLayout s = BitFields(32, { 0xF800, 0x7E0, 0x1F });
              s.width   = 2;
              s.height  = 1;
              s.data    = { 0x34, 0x12, 0xAA, 0xBB, 0x00, 0xF8, 0xCC, 0xDD };
              return s;
          }(), GR_FORMAT_RGB565, { 0x34, 0x12, 0x00, 0xF8 }, {} },
        { "XRGB bit fields keep four bytes", [&] {
              BmpLayout s = BitFields(32, { 0xFF0000, 0xFF00, 0xFF });
              s.width   = 1;
              s.data    = { 1, 2, 3, 4, 5, 6, 7, 8 };
              return s;
          }(), GR_FORMAT_XRGB8888, { 5, 6, 7, 8, 1, 2, 3, 4 }, {} },
        { "palette without alpha", p8, GR_FORMAT_P8, { 0, 1, 2 }, { 0xFF112233, 0xFF445566, 0xFFFFFFFF } },
        { "palette after zero masks", afterMasks, GR_FORMAT_P8, { 1, 0 }, { 0xFFA0B0C0, 0xFF0A0B0C } },
        { "palette up to the pixel data", gap, GR_FORMAT_P8, { 3 }, { 0xFF010203, 0xFF040506, 0xFF5A5A5A, 0xFF5A5A5A } },
        { "palette of at most 256 entries", wide, GR_FORMAT_P8, { 255 }, widePalette },
    };
    for (const Case & c : cases) {
        BmpImage image = ReadBmp(MakeBmp(c.layout));
        ASSERT_TRUE(image.accepted) << c.name;
        EXPECT_EQ(image.format, c.format) << c.name;
        EXPECT_EQ(image.pixels, c.pixels) << c.name;
        if (c.format != GR_FORMAT_P8)
            continue;
        ASSERT_EQ(image.palette.size(), 256u);
        for (u32 i = 0; i < 256; ++i)
            EXPECT_EQ(image.palette[i], i < c.palette.size() ? c.palette[i] : P0) << c.name << " entry " << i;
    }
}

TEST(BmpRead, MoreThanOneLevelIsFatal) {
    Bytes   file = MakeBmp(Plain(2, 2, 24));
    void ** bits = ImgMemAllocFormat(GR_FORMAT_RGB888, { 2, 2 }, 2, nullptr);
    EXPECT_ASSERTION(ImgBmpReadImage(file.data(), (u32)file.size(), GR_FORMAT_RGB888, { 2, 2 }, 2, bits, nullptr),
                     "levels == 1");
    MemFree(bits);
}

//============================================================================
// Run-length coding
//============================================================================
TEST(BmpRle, DecodingCases) {
    struct Case {
        const char *       name;
        u32                width, height;
        Bytes              data;
        std::vector<Bytes> rows;        // file rows, bottom of the image first
        i64                imageSize;   // -1: the data's size
    };
    const u8 E = 255;
    Bytes    many(300, 9);
    Case cases[] = {
        { "a run then the end", 8, 1, { 8, 7, 0, 1 }, { Bytes(8, 7) }, -1 },
        { "absolute run with its pad byte", 5, 1, { 0, 5, 1, 2, 3, 4, 5, 0, 0, 1 }, { { 1, 2, 3, 4, 5 } }, -1 },
        { "single runs", 2, 1, { 1, 1, 1, 2, 0, 1 }, { { 1, 2 } }, -1 },
        { "a row of 300", 300, 1, { 255, 9, 45, 9, 0, 1 }, { many }, -1 },
        { "end of line at the start of an open row is an empty line", 2, 2, { 0, 0, 2, 5, 0, 1 },
          { { E, E }, { 5, 5 } }, -1 },
        { "end of line after a full row only opens the next", 2, 2, { 2, 3, 0, 0, 2, 4, 0, 1 },
          { { 3, 3 }, { 4, 4 } }, -1 },
        { "pixels past a row's end do not move into the next", 2, 2, { 3, 6, 0, 0, 2, 4 }, { { 6, 6 }, { 4, 4 } },
          -1 },
        { "end of line in a row fills its rest", 3, 2, { 1, 8, 0, 0, 3, 2 }, { { 8, E, E }, { 2, 2, 2 } }, -1 },
        { "delta writes 0 over the pixels it passes", 3, 3, { 1, 1, 0, 2, 1, 1, 1, 2, 0, 1 },
          { { 1, 0, 0 }, { 0, 0, 2 }, { E, E, E } }, -1 },
        { "delta past the image", 2, 2, { 1, 3, 0, 2, 255, 255, 1, 4 }, { { 3, 0 }, { 0, 0 } }, -1 },
        { "data ending early leave empty lines", 2, 3, { 2, 5 }, { { 5, 5 }, { E, E }, { E, E } }, -1 },
        { "data ending inside a row", 2, 2, { 1, 5 }, { { 5, E }, { E, E } }, -1 },
        { "a pair cut in half reads its value as 0", 2, 1, { 2 }, { { 0, 0 } }, -1 },
        { "absolute run cut short", 4, 1, { 0, 4, 7, 8 }, { { 7, 8, 0, 0 } }, -1 },
        { "the image size ends the data", 2, 2, { 2, 5, 0, 0, 2, 6 }, { { 5, 5 }, { E, E } }, 4 },
        { "image size 0 reads to the end of the file", 2, 2, { 2, 5, 0, 0, 2, 6 }, { { 5, 5 }, { 6, 6 } }, 0 },
    };
    for (const Case & c : cases) {
        BmpLayout s;
        s.width       = (i32)c.width;
        s.height      = (i32)c.height;
        s.bitCount    = 8;
        s.compression = 1;
        s.palette     = { 0xFF000000, 0xFFFFFFFF };
        s.data        = c.data;
        s.imageSize   = c.imageSize;
        BmpImage image = ReadBmp(MakeBmp(s));
        ASSERT_TRUE(image.accepted) << c.name;
        ASSERT_EQ(image.format, (unsigned)GR_FORMAT_P8) << c.name;
        Bytes want;
        for (u32 r = c.height; r--;)
            want.insert(want.end(), c.rows[r].begin(), c.rows[r].end());
        EXPECT_EQ(image.pixels, want) << c.name;
    }
}

// The P 8 image's file through the run-length writer.
Bytes WriteRle (u32 width, u32 height, const Bytes & pixels) {
    std::vector<u32> palette(256, 0xFF808080);
    void **          bits = ImgMemAllocFormat(GR_FORMAT_P8, { width, height }, 1, nullptr);
    memcpy(bits[0], pixels.data(), pixels.size());
    TArray<u8> out;
    EXPECT_TRUE(ImgBmpWriteRle(bits, palette.data(), GR_FORMAT_P8, { width, height }, 1, &out));
    MemFree(bits);
    return Bytes(out.Data(), out.Data() + out.Count());
}

TEST(BmpRle, EncodingCases) {
    struct Case {
        const char * name;
        u32          width, height;
        Bytes        pixels;    // top row first
        Bytes        coded;     // the data after the 1,078-byte header
    };
    Bytes longRow(300, 9);
    Bytes literals;             // 260 pixels without a run of 4 over a row of 7s
    for (u32 i = 0; i < 260; ++i)
        literals.push_back((u8)(i % 3));
    Bytes twoRows(260, 7);
    twoRows.insert(twoRows.end(), literals.begin(), literals.end());
    Bytes literalCode = { 0, 254 };
    literalCode.insert(literalCode.end(), literals.begin(), literals.begin() + 254);
    literalCode.insert(literalCode.end(), { 0, 6 });
    literalCode.insert(literalCode.end(), literals.begin() + 254, literals.end());
    literalCode.insert(literalCode.end(), { 0, 0, 255, 7, 5, 7, 0, 1 });
    Case cases[] = {
        { "one run", 8, 1, Bytes(8, 7), { 8, 7, 0, 1 } },
        { "five literals with a pad byte, rows ended by (0, 0)", 5, 2, { 1, 2, 3, 4, 5, 7, 7, 7, 7, 7 },
          { 5, 7, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1 } },
        { "two literals before a run as single runs", 8, 1, { 1, 2, 9, 9, 9, 9, 9, 9 },
          { 1, 1, 1, 2, 6, 9, 0, 1 } },
        { "two literals at the row's end as single runs", 8, 1, { 9, 9, 9, 9, 9, 9, 1, 2 },
          { 6, 9, 1, 1, 1, 2, 0, 1 } },
        { "three literals padded", 9, 1, { 1, 2, 3, 8, 8, 8, 8, 8, 8 }, { 0, 3, 1, 2, 3, 0, 6, 8, 0, 1 } },
        { "a run of three stays literal", 9, 1, { 5, 5, 5, 8, 8, 8, 8, 8, 8 }, { 0, 3, 5, 5, 5, 0, 6, 8, 0, 1 } },
        { "runs of at most 255", 300, 1, longRow, { 255, 9, 45, 9, 0, 1 } },
        { "254 pending literals are written at once", 260, 2, twoRows, literalCode },
    };
    for (const Case & c : cases) {
        Bytes file = WriteRle(c.width, c.height, c.pixels);
        ASSERT_EQ(file.size(), 1078 + c.coded.size()) << c.name;
        EXPECT_EQ(Get32(file, 2), (u32)file.size()) << c.name;
        EXPECT_EQ(Get32(file, 10), 1078u) << c.name;
        EXPECT_EQ(Get32(file, 30), 1u) << c.name;
        EXPECT_EQ(Get32(file, 34), (u32)c.coded.size()) << c.name;
        EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), c.coded) << c.name;
        // The reader gives the pixels back.
        BmpImage image = ReadBmp(file);
        ASSERT_TRUE(image.accepted) << c.name;
        EXPECT_EQ(image.pixels, c.pixels) << c.name;
    }
}

TEST(BmpRle, CodingThatIsNotSmallerIsWrittenPlain) {
    struct Case {
        u32   width;
        Bytes pixels;
    } cases[] = {
        { 4, { 1, 2, 3, 4 } },   // 8 coded bytes against 4 plain ones and the 2-byte alignment
        { 2, { 1, 2 } },         // 6 coded: exactly as long, not smaller
    };
    for (const Case & c : cases) {
        Bytes file = WriteRle(c.width, 1, c.pixels);
        ASSERT_EQ(file.size(), 1084u) << c.width;
        EXPECT_EQ(Get32(file, 30), 0u);
        EXPECT_EQ(Get32(file, 10), 1080u);
        EXPECT_EQ(file[1078], 0);
        EXPECT_EQ(file[1079], 0);
        EXPECT_EQ(Bytes(file.begin() + 1080, file.begin() + 1080 + c.width), c.pixels);
    }
}

//============================================================================
// Writing
//============================================================================
TEST(BmpWrite, HeadersByFormat) {
    struct Case {
        unsigned format;
        bool     written;
        u32      compression, offset;
        u32      masks[3];      // red, green, blue at 54
    } cases[] = {
        { GR_FORMAT_XRGB8888, true, 3, 68, { 0xFF0000, 0xFF00, 0xFF } },
        { GR_FORMAT_RGB888, true, 0, 56, {} },
        { GR_FORMAT_RGB565, true, 3, 68, { 0xF800, 0x7E0, 0x1F } },
        { GR_FORMAT_RGB555, true, 0, 56, {} },
        { GR_FORMAT_BGR888, true, 3, 68, { 0xFF, 0xFF00, 0xFF0000 } },
        { GR_FORMAT_P8, true, 0, 1080, {} },
        { GR_FORMAT_ARGB8888, false, 0, 0, {} },
        { GR_FORMAT_ARGB4444, false, 0, 0, {} },
        { GR_FORMAT_ARGB1555, false, 0, 0, {} },
        { GR_FORMAT_A8, false, 0, 0, {} },
        { GR_FORMAT_ABGR8888, false, 0, 0, {} },
        { GR_FORMAT_L8, false, 0, 0, {} },
        { GR_FORMAT_AL88, false, 0, 0, {} },
        { GR_FORMAT_VU88, false, 0, 0, {} },
        { GR_FORMAT_DXT1, false, 0, 0, {} },
    };
    const Coord2u    dims = { 3, 2 };
    std::vector<u32> palette(256, 0xFF123456);
    for (const Case & c : cases) {
        void ** bits = ImgMemAllocFormat(c.format, dims, 1, nullptr);
        memset(bits[0], 0x11, ImgCalcFormatLevelSize(c.format, dims, 0));
        TArray<u8> out;
        bool written = ImgBmpWritePlain(bits, palette.data(), c.format, dims, 1, &out);
        EXPECT_EQ(written, c.written) << ImgFmtGetName(c.format);
        MemFree(bits);
        if (!written)
            continue;
        Bytes file(out.Data(), out.Data() + out.Count());
        u32   bitCount = ImgFmtGetBitCount(c.format);
        u32   stride   = StrideOf(3, bitCount);
        ASSERT_EQ(file.size(), c.offset + 2 * stride);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Get32(file, 2), (u32)file.size());
        EXPECT_EQ(Get32(file, 6), 0u);
        EXPECT_EQ(Get32(file, 10), c.offset);
        EXPECT_EQ(Get32(file, 14), 40u);
        EXPECT_EQ(Get32(file, 18), 3u);
        EXPECT_EQ(Get32(file, 22), 2u);
        EXPECT_EQ(file[26] | file[27] << 8, 1);
        EXPECT_EQ((u32)(file[28] | file[29] << 8), bitCount);
        EXPECT_EQ(Get32(file, 30), c.compression);
        EXPECT_EQ(Get32(file, 34), 2 * stride);
        EXPECT_EQ(Get32(file, 46), c.format == GR_FORMAT_P8 ? 256u : 0u);
        EXPECT_EQ(Get32(file, 50), c.format == GR_FORMAT_P8 ? 256u : 0u);
        if (c.compression == 3) {
            EXPECT_EQ(Get32(file, 54), c.masks[0]) << ImgFmtGetName(c.format);
            EXPECT_EQ(Get32(file, 58), c.masks[1]);
            EXPECT_EQ(Get32(file, 62), c.masks[2]);
        }
        // The two bytes between the header area and the aligned pixel data.
        for (u32 i = c.offset - 2; i < c.offset; ++i)
            EXPECT_EQ(file[i], 0) << "byte " << i;
        // Each row is padded with zero bytes.
        for (u32 r = 0; r < 2; ++r)
            for (u32 i = 3 * bitCount / 8; i < stride; ++i)
                EXPECT_EQ(file[c.offset + r * stride + i], 0);
    }
}

TEST(BmpWrite, PalettedFilesHoldTheWholePalette) {
    std::vector<u32> palette(256);
    for (u32 i = 0; i < 256; ++i)
        palette[i] = (i * 0x01030507u) | 0xFF000000;
    void ** bits = ImgMemAllocFormat(GR_FORMAT_P8, { 1, 1 }, 1, nullptr);
    *(u8 *)bits[0] = 9;
    TArray<u8> out;
    ASSERT_TRUE(ImgBmpWritePlain(bits, palette.data(), GR_FORMAT_P8, { 1, 1 }, 1, &out));
    Bytes file(out.Data(), out.Data() + out.Count());
    ASSERT_EQ(file.size(), 1084u);
    for (u32 i = 0; i < 256; ++i) {
        EXPECT_EQ(file[54 + 4 * i], (u8)palette[i]) << i;
        EXPECT_EQ(file[55 + 4 * i], (u8)(palette[i] >> 8)) << i;
        EXPECT_EQ(file[56 + 4 * i], (u8)(palette[i] >> 16)) << i;
        EXPECT_EQ(file[57 + 4 * i], 0) << i;
    }
    EXPECT_EQ(file[1078], 0);
    EXPECT_EQ(file[1079], 0);
    EXPECT_EQ(file[1080], 9);
    // More than one level is not written.
    void ** two = ImgMemAllocFormat(GR_FORMAT_P8, { 2, 2 }, 2, nullptr);
    EXPECT_FALSE(ImgBmpWritePlain(two, palette.data(), GR_FORMAT_P8, { 2, 2 }, 2, &out));
    EXPECT_FALSE(ImgBmpWriteRle(two, palette.data(), GR_FORMAT_P8, { 2, 2 }, 2, &out));
    MemFree(two);
    MemFree(bits);
}

TEST(BmpWrite, EveryWrittenFileReadsBackEqual) {
    const unsigned formats[] = { GR_FORMAT_XRGB8888, GR_FORMAT_RGB888, GR_FORMAT_RGB565, GR_FORMAT_RGB555,
                                 GR_FORMAT_BGR888, GR_FORMAT_P8 };
    const Coord2u  sizes[]   = { { 1, 1 }, { 5, 3 }, { 16, 4 }, { 7, 9 } };
    std::mt19937   rng(132);
    for (unsigned format : formats) {
        for (const Coord2u & dims : sizes) {
            for (int rle = 0; rle < 2; ++rle) {
                std::vector<u32> palette(256);
                for (u32 & entry : palette)
                    entry = 0xFF000000 | (rng() & 0xFFFFFF);
                size_t bytes = (size_t)dims.x * dims.y * ImgFmtGetBitCount(format) / 8;
                Bytes  pixels(bytes);
                // Runs and noise, so both codings are taken.
                for (size_t i = 0; i < bytes; ++i)
                    pixels[i] = (i / 6) % 2 ? (u8)rng() : (u8)(i / 12);
                void ** bits = ImgMemAllocFormat(format, dims, 1, nullptr);
                memcpy(bits[0], pixels.data(), bytes);
                TArray<u8> out;
                bool       written = rle ? ImgBmpWriteRle(bits, palette.data(), format, dims, 1, &out)
                                         : ImgBmpWritePlain(bits, palette.data(), format, dims, 1, &out);
                MemFree(bits);
                ASSERT_TRUE(written);
                BmpImage image = ReadBmp(Bytes(out.Data(), out.Data() + out.Count()));
                ASSERT_TRUE(image.accepted) << ImgFmtGetName(format) << " " << dims.x << " x " << dims.y;
                EXPECT_EQ(image.format, format);
                EXPECT_EQ(image.dims.x, dims.x);
                EXPECT_EQ(image.dims.y, dims.y);
                EXPECT_EQ(image.pixels, pixels) << ImgFmtGetName(format) << " " << dims.x << " x " << dims.y;
                if (format == GR_FORMAT_P8) {
                    EXPECT_EQ(image.palette, palette);
                }
            }
        }
    }
}

//============================================================================
// Against stb_image: the same bytes decode to the same pixels.
//============================================================================
// A channel of `bits` widened to 8 by repeating its top bits.
u32 Widen (u32 value, u32 bits) {
    u32 v = value << (8 - bits);
    return v | v >> bits;
}

// Level 0 as R, G, B bytes.
Bytes ToRgb (const BmpImage & image) {
    Bytes  rgb;
    size_t count = (size_t)image.dims.x * image.dims.y;
    for (size_t i = 0; i < count; ++i) {
        const u8 * p = image.pixels.data() + i * ImgFmtGetBitCount(image.format) / 8;
        u32        r, g, b;
        switch (image.format) {
            case GR_FORMAT_P8: {
                u32 color = image.palette[p[0]];
                r = color >> 16 & 0xFF, g = color >> 8 & 0xFF, b = color & 0xFF;
                break;
            }
            case GR_FORMAT_RGB888:
            case GR_FORMAT_XRGB8888:
                r = p[2], g = p[1], b = p[0];
                break;
            case GR_FORMAT_RGB565: {
                u32 v = p[0] | p[1] << 8;
                r = Widen(v >> 11, 5), g = Widen(v >> 5 & 63, 6), b = Widen(v & 31, 5);
                break;
            }
            case GR_FORMAT_RGB555: {
                u32 v = p[0] | p[1] << 8;
                r = Widen(v >> 10 & 31, 5), g = Widen(v >> 5 & 31, 5), b = Widen(v & 31, 5);
                break;
            }
            default:
                ADD_FAILURE() << "no conversion for " << image.format;
                return rgb;
        }
        rgb.insert(rgb.end(), { (u8)r, (u8)g, (u8)b });
    }
    return rgb;
}

TEST(BmpStb, DecodingEqualsStbImage) {
    std::mt19937 rng(1732);
    auto noise = [&](u32 width, u32 height, u32 bitCount) {
        Bytes data((size_t)StrideOf(width, bitCount) * height);
        for (u8 & b : data)
            b = (u8)rng();
        return data;
    };
    struct Case {
        const char * name;
        BmpLayout      layout;
        unsigned     format;
    };
    std::vector<Case> cases;
    for (u32 width : { 1u, 5u, 7u, 16u }) {
        BmpLayout p8 = Plain((i32)width, 3, 8);
        p8.palette.clear();
        for (u32 i = 0; i < 256; ++i)
            p8.palette.push_back(0xFF000000 | (rng() & 0xFFFFFF));
        p8.data = noise(width, 3, 8);
        cases.push_back({ "8 bits", p8, GR_FORMAT_P8 });
        BmpLayout rgb = Plain((i32)width, 3, 24);
        rgb.data    = noise(width, 3, 24);
        cases.push_back({ "24 bits", rgb, GR_FORMAT_RGB888 });
        BmpLayout xrgb = Plain((i32)width, 3, 32);
        xrgb.data    = noise(width, 3, 32);
        cases.push_back({ "32 bits", xrgb, GR_FORMAT_RGB888 });
        BmpLayout x555 = Plain((i32)width, 3, 16);
        x555.data    = noise(width, 3, 16);
        cases.push_back({ "16 bits", x555, GR_FORMAT_RGB555 });
        BmpLayout f565 = BitFields(16, { 0xF800, 0x7E0, 0x1F });
        f565.width   = (i32)width;
        f565.height  = 3;
        f565.data    = noise(width, 3, 16);
        cases.push_back({ "565 bit fields", f565, GR_FORMAT_RGB565 });
        BmpLayout f8888 = BitFields(32, { 0xFF0000, 0xFF00, 0xFF });
        f8888.width   = (i32)width;
        f8888.height  = 3;
        f8888.data    = noise(width, 3, 32);
        cases.push_back({ "8888 bit fields", f8888, GR_FORMAT_XRGB8888 });
    }
    for (const Case & c : cases) {
        Bytes    file  = MakeBmp(c.layout);
        BmpImage image = ReadBmp(file);
        ASSERT_TRUE(image.accepted) << c.name;
        ASSERT_EQ(image.format, c.format) << c.name;
        int   width = 0, height = 0;
        Bytes stb   = ImgStbDecode(file, 3, &width, &height);
        ASSERT_FALSE(stb.empty()) << c.name << ": " << stbi_failure_reason();
        ASSERT_EQ((u32)width, image.dims.x);
        ASSERT_EQ((u32)height, image.dims.y);
        EXPECT_EQ(ToRgb(image), stb) << c.name << " width " << c.layout.width;
    }
}

// stb_image takes true-colour pixel data only right after the headers, where
// the writer aligns them to 4 bytes; a paletted file's pixel data follow its
// palette, which it reads to the offset.
TEST(BmpStb, WrittenPalettedFilesDecodeInStbImage) {
    std::mt19937 rng(99);
    for (Coord2u dims : { Coord2u{ 6, 5 }, Coord2u{ 1, 1 }, Coord2u{ 9, 2 } }) {
        std::vector<u32> palette(256);
        for (u32 & entry : palette)
            entry = 0xFF000000 | (rng() & 0xFFFFFF);
        size_t  bytes = (size_t)dims.x * dims.y;
        void ** bits  = ImgMemAllocFormat(GR_FORMAT_P8, dims, 1, nullptr);
        for (size_t i = 0; i < bytes; ++i)
            ((u8 *)bits[0])[i] = (u8)rng();
        TArray<u8> out;
        ASSERT_TRUE(ImgBmpWritePlain(bits, palette.data(), GR_FORMAT_P8, dims, 1, &out));
        BmpImage image;
        image.format = GR_FORMAT_P8;
        image.dims   = dims;
        image.pixels.assign((const u8 *)bits[0], (const u8 *)bits[0] + bytes);
        image.palette = palette;
        MemFree(bits);
        int   width = 0, height = 0;
        Bytes stb   = ImgStbDecode(Bytes(out.Data(), out.Data() + out.Count()), 3, &width, &height);
        ASSERT_FALSE(stb.empty()) << stbi_failure_reason();
        EXPECT_EQ(ToRgb(image), stb) << dims.x << " x " << dims.y;
    }
}

} // namespace BmpTest
