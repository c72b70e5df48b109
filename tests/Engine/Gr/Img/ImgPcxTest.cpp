// ImgPcxTest: PCX files and DCX page collections against fixtures laid out byte by byte, run vectors and round trips.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgPcx.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace PcxTest {

typedef std::vector<u8> Bytes;

void Put16 (Bytes & b, size_t at, u32 v) {
    b[at]     = (u8)v;
    b[at + 1] = (u8)(v >> 8);
}

void Put32 (Bytes & b, size_t at, u32 v) {
    for (unsigned i = 0; i < 4; ++i)
        b[at + i] = (u8)(v >> (8 * i));
}

u32 Get16 (const Bytes & b, size_t at) {
    return (u32)b[at] | (u32)b[at + 1] << 8;
}

u32 Get32 (const Bytes & b, size_t at) {
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

//============================================================================
// Fixture generator: the 128-byte header, the coded data and the footer.
//============================================================================
struct PcxLayout {
    u32   manufacturer = 10, version = 5, encoding = 1, bitsPerPlane = 8;
    u32   xmin = 0, ymin = 0, xmax = 1, ymax = 1;
    u32   reserved    = 0;
    u32   planes      = 1;
    i64   bytesPerLine = -1;    // -1: the width
    u32   paletteInfo = 2;
    Bytes data;
    bool  footer = false;       // the marker 12 and 256 entries
    u32   marker = 12;
};

// Footer entry i is red i, green 255 - i, blue 3i.
u32 FooterEntry (u32 i) {
    return 0xFF000000 | i << 16 | (255 - i) << 8 | ((3 * i) & 0xFF);
}

Bytes MakePcx (const PcxLayout & s) {
    Bytes f(128, 0);
    f[0] = (u8)s.manufacturer;
    f[1] = (u8)s.version;
    f[2] = (u8)s.encoding;
    f[3] = (u8)s.bitsPerPlane;
    Put16(f, 4, s.xmin);
    Put16(f, 6, s.ymin);
    Put16(f, 8, s.xmax);
    Put16(f, 10, s.ymax);
    f[64] = (u8)s.reserved;
    f[65] = (u8)s.planes;
    Put16(f, 66, s.bytesPerLine < 0 ? s.xmax - s.xmin + 1 : (u32)s.bytesPerLine);
    Put16(f, 68, s.paletteInfo);
    f.insert(f.end(), s.data.begin(), s.data.end());
    if (s.footer) {
        f.push_back((u8)s.marker);
        for (u32 i = 0; i < 256; ++i) {
            u32 c = FooterEntry(i);
            f.insert(f.end(), { (u8)(c >> 16), (u8)(c >> 8), (u8)c });
        }
    }
    return f;
}

// A line coded the plain way: a byte of 192 or more as a run of one.
Bytes CodeLine (const Bytes & line) {
    Bytes out;
    for (u8 v : line) {
        if (v >= 192)
            out.push_back(193);
        out.push_back(v);
    }
    return out;
}

PcxLayout Grey (u32 width, u32 height) {
    PcxLayout s;
    s.xmax = width - 1;
    s.ymax = height - 1;
    for (u32 i = 0; i < width * height; ++i)
        s.data.push_back((u8)(i % 150));
    return s;
}

PcxLayout Paletted (u32 width, u32 height) {
    PcxLayout s     = Grey(width, height);
    s.paletteInfo = 1;
    s.footer      = true;
    return s;
}

PcxLayout Color (u32 width, u32 height) {
    PcxLayout s     = Grey(width, height);
    s.planes      = 3;
    s.paletteInfo = 1;
    s.data.clear();
    for (u32 i = 0; i < 3 * width * height; ++i)
        s.data.push_back((u8)(i % 170));
    return s;
}

// The levels an image reads to, with its palette.
struct PcxImage {
    bool               accepted = false;
    unsigned           format   = GR_FORMATS;
    Coord2u            dims     = {};
    u32                levels   = 0;
    std::vector<Bytes> pixels;
    std::vector<u32>   palette;
};

Coord2u LevelDims (Coord2u dims, u32 level) {
    return { dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1 };
}

PcxImage ReadFile (const Bytes & file, bool dcx) {
    PcxImage image;
    bool     accepted = dcx ? ImgDcxProbe(file.data(), (u32)file.size(), &image.format, &image.dims, &image.levels)
                            : ImgPcxProbe(file.data(), (u32)file.size(), &image.format, &image.dims, &image.levels);
    if (!accepted)
        return image;
    image.accepted = true;
    bool    paletted = image.format == GR_FORMAT_P8;
    u32 *   palette  = nullptr;
    void ** bits     = ImgMemAllocFormat(image.format, image.dims, 0, paletted ? &palette : nullptr);
    u32     bpp      = ImgFmtGetBitCount(image.format) / 8;
    for (u32 n = 0; n < image.levels; ++n) {
        Coord2u d = LevelDims(image.dims, n);
        memset(bits[n], 0xCD, (size_t)d.x * d.y * bpp);
    }
    if (dcx)
        ImgDcxReadImage(file.data(), (u32)file.size(), image.format, image.dims, image.levels, bits, palette);
    else
        ImgPcxReadImage(file.data(), (u32)file.size(), image.format, image.dims, image.levels, bits, palette);
    for (u32 n = 0; n < image.levels; ++n) {
        Coord2u d = LevelDims(image.dims, n);
        image.pixels.emplace_back((const u8 *)bits[n], (const u8 *)bits[n] + (size_t)d.x * d.y * bpp);
    }
    if (palette)
        image.palette.assign(palette, palette + 256);
    MemFree(bits);
    return image;
}

PcxImage ReadPcx (const Bytes & file) {
    return ReadFile(file, false);
}

PcxImage ReadDcx (const Bytes & file) {
    return ReadFile(file, true);
}

//============================================================================
// PCX probe and reader
//============================================================================
TEST(PcxProbe, FilesAreAcceptedWithTheirFormatOrRefused) {
    struct Case {
        std::string name;
        PcxLayout     layout;
        unsigned    format;     // GR_FORMATS: refused
        Coord2u     dims;
    };
    auto with = [](PcxLayout s, auto change) {
        change(s);
        return s;
    };
    PcxLayout wide = Grey(1, 1);
    wide.xmax    = 16383;
    wide.data.clear();
    // Runs of 63 and one more pixel: 64 pixels a group.
    for (u32 i = 0; i < 16384 / 64; ++i)
        wide.data.insert(wide.data.end(), { 0xC0 + 63, 4, 4 });
    Case cases[] = {
        { "paletted", Paletted(3, 2), GR_FORMAT_P8, { 3, 2 } },
        { "greyscale", Grey(3, 2), GR_FORMAT_L8, { 3, 2 } },
        { "three planes", Color(3, 2), GR_FORMAT_RGB888, { 3, 2 } },
        { "three planes with grey palette information", with(Color(3, 2), [](PcxLayout & s) { s.paletteInfo = 2; }),
          GR_FORMAT_RGB888, { 3, 2 } },
        { "version 6", with(Grey(3, 2), [](PcxLayout & s) { s.version = 6; }), GR_FORMAT_L8, { 3, 2 } },
        { "corners away from 0", with(Grey(3, 2), [](PcxLayout & s) {
              s.xmin = 10, s.xmax = 12, s.ymin = 7, s.ymax = 8;
          }), GR_FORMAT_L8, { 3, 2 } },
        { "width 16,384", wide, GR_FORMAT_L8, { 16384, 1 } },
        { "width 16,385", with(wide, [](PcxLayout & s) { s.xmax = 16384; }), GR_FORMATS, {} },
        { "height 16,385", with(Grey(1, 1), [](PcxLayout & s) {
              s.ymax = 16384;
              s.data.assign(16385, 1);
          }), GR_FORMATS, {} },
        { "manufacturer 11", with(Grey(3, 2), [](PcxLayout & s) { s.manufacturer = 11; }), GR_FORMATS, {} },
        { "version 4", with(Grey(3, 2), [](PcxLayout & s) { s.version = 4; }), GR_FORMATS, {} },
        { "encoding 0", with(Grey(3, 2), [](PcxLayout & s) { s.encoding = 0; }), GR_FORMATS, {} },
        { "4 bits per plane", with(Grey(3, 2), [](PcxLayout & s) { s.bitsPerPlane = 4; }), GR_FORMATS, {} },
        { "xmax below xmin", with(Grey(3, 2), [](PcxLayout & s) { s.xmin = 3; }), GR_FORMATS, {} },
        { "ymax below ymin", with(Grey(3, 2), [](PcxLayout & s) { s.ymin = 2; }), GR_FORMATS, {} },
        { "reserved byte", with(Grey(3, 2), [](PcxLayout & s) { s.reserved = 1; }), GR_FORMATS, {} },
        { "two planes", with(Grey(3, 2), [](PcxLayout & s) { s.planes = 2; }), GR_FORMATS, {} },
        { "four planes", with(Grey(3, 2), [](PcxLayout & s) { s.planes = 4; }), GR_FORMATS, {} },
        { "lines rounded up", with(Grey(3, 2), [](PcxLayout & s) { s.bytesPerLine = 4; }), GR_FORMATS, {} },
        { "palette information 0", with(Grey(3, 2), [](PcxLayout & s) { s.paletteInfo = 0; }), GR_FORMATS, {} },
        { "palette information 3", with(Grey(3, 2), [](PcxLayout & s) { s.paletteInfo = 3; }), GR_FORMATS, {} },
        { "paletted without its marker", with(Paletted(3, 2), [](PcxLayout & s) { s.marker = 13; }), GR_FORMATS, {} },
        { "paletted file without pixel data", with(Paletted(1, 1), [](PcxLayout & s) { s.data.clear(); }),
          GR_FORMATS, {} },
        { "paletted file of 898 bytes", with(Paletted(1, 1), [](PcxLayout & s) { s.data = { 5 }; }), GR_FORMAT_P8,
          { 1, 1 } },
        { "fewer bytes than lines", with(Color(2, 4), [](PcxLayout & s) { s.data.resize(11); }), GR_FORMATS, {} },
        { "one byte per line", with(Color(2, 4), [](PcxLayout & s) { s.data.resize(12); }), GR_FORMAT_RGB888,
          { 2, 4 } },
    };
    for (const Case & c : cases) {
        Bytes    file   = MakePcx(c.layout);
        unsigned format = 99;
        Coord2u  dims   = {};
        u32      levels = 0;
        bool     accepted = ImgPcxProbe(file.data(), (u32)file.size(), &format, &dims, &levels);
        EXPECT_EQ(accepted, c.format != GR_FORMATS) << c.name;
        if (!accepted || c.format == GR_FORMATS)
            continue;
        EXPECT_EQ(format, c.format) << c.name;
        EXPECT_EQ(dims.x, c.dims.x) << c.name;
        EXPECT_EQ(dims.y, c.dims.y) << c.name;
        EXPECT_EQ(levels, 1u) << c.name;
    }
    Bytes header = MakePcx(Grey(1, 1));
    unsigned format;
    Coord2u  dims;
    u32      levels;
    EXPECT_FALSE(ImgPcxProbe(header.data(), 127, &format, &dims, &levels));
    // Paletted files under 897 bytes are refused before the marker is looked
    // for, even with a 12 where it would be.
    PcxLayout paletted = Paletted(1, 1);
    paletted.footer  = false;
    paletted.data.clear();
    for (u32 size : { 896u, 300u, 129u }) {
        Bytes file = MakePcx(paletted);
        file.resize(size, 12);
        file[127] = 12;     // byteCount - 769 for 896 bytes
        EXPECT_FALSE(ImgPcxProbe(file.data(), (u32)file.size(), &format, &dims, &levels)) << size;
    }
}

TEST(PcxRead, RunsLinesAndPlanes) {
    struct Case {
        const char * name;
        PcxLayout      layout;
        Bytes        pixels;
    };
    auto layout = [](PcxLayout s, Bytes data) {
        s.data = data;
        return s;
    };
    Case cases[] = {
        { "runs and single pixels", layout(Grey(4, 1), { 0xC3, 9, 7 }), { 9, 9, 9, 7 } },
        { "a run of 255 copies is 63", layout(Grey(64, 1), { 0xFF, 5, 0xC1, 6 }), [] {
              Bytes b(63, 5);
              b.push_back(6);
              return b;
          }() },
        { "a run is cut at its line's end", layout(Grey(3, 2), { 0xC5, 4, 1, 2, 3 }), { 4, 4, 4, 1, 2, 3 } },
        { "a run of no copies", layout(Grey(2, 1), { 0xC0, 5, 0xC2, 6 }), { 6, 6 } },
        { "values of 192 and up come as runs of one", layout(Grey(2, 1), { 0xC1, 200, 0xC1, 0xFF }), { 200, 255 } },
        { "data ending early read as 0", layout(Grey(3, 2), { 0xC2, 8 }), { 8, 8, 0, 0, 0, 0 } },
        { "a run without its value reads 0", layout(Grey(4, 1), { 1, 0xC3 }), { 1, 0, 0, 0 } },
        { "red, green and blue lines into bytes 2, 1 and 0",
          layout(Color(2, 2), { 10, 11, 20, 21, 30, 31, 0xC2, 1, 0xC2, 2, 0xC2, 3 }),
          { 30, 20, 10, 31, 21, 11, 3, 2, 1, 3, 2, 1 } },
        { "a run does not pass into the next plane", layout(Color(2, 1), { 0xC4, 10, 20, 21, 30, 31 }),
          { 30, 20, 10, 31, 21, 10 } },
        // The run's value would be the marker: the data end before it.
        { "paletted data end at the palette", layout(Paletted(2, 1), { 0xC2 }), { 0, 0 } },
    };
    for (const Case & c : cases) {
        PcxImage image = ReadPcx(MakePcx(c.layout));
        ASSERT_TRUE(image.accepted) << c.name;
        ASSERT_EQ(image.levels, 1u);
        EXPECT_EQ(image.pixels[0], c.pixels) << c.name;
        if (c.layout.footer) {
            ASSERT_EQ(image.palette.size(), 256u);
            for (u32 i = 0; i < 256; ++i)
                EXPECT_EQ(image.palette[i], FooterEntry(i)) << i;
        }
    }
}

TEST(PcxRead, Preconditions) {
    Bytes   file = MakePcx(Paletted(2, 2));
    u32     palette[256];
    void ** bits = ImgMemAllocFormat(GR_FORMAT_P8, { 2, 2 }, 0, nullptr);
    EXPECT_ASSERTION(ImgPcxReadImage(file.data(), (u32)file.size(), GR_FORMAT_P8, { 2, 2 }, 2, bits, palette),
                     "levels == 1");
    file[file.size() - 769] = 13;
    EXPECT_ASSERTION(ImgPcxReadImage(file.data(), (u32)file.size(), GR_FORMAT_P8, { 2, 2 }, 1, bits, palette),
                     "footer.signature2 == SIGNATURE2");
    MemFree(bits);
}

//============================================================================
// PCX writer
//============================================================================
Bytes WritePcx (unsigned format, Coord2u dims, const Bytes & pixels, const u32 * palette) {
    void ** bits = ImgMemAllocFormat(format, dims, 1, nullptr);
    memcpy(bits[0], pixels.data(), pixels.size());
    TArray<u8> out;
    EXPECT_TRUE(ImgPcxWrite(bits, palette, format, dims, 1, &out));
    MemFree(bits);
    return Bytes(out.Data(), out.Data() + out.Count());
}

TEST(PcxWrite, LinesAreCodedAsRunsAndPixels) {
    struct Case {
        const char * name;
        Bytes        line;
        Bytes        coded;
    } cases[] = {
        { "100 pixels of 5", Bytes(100, 5), { 192 + 63, 5, 192 + 37, 5 } },
        { "one pixel of 200", { 200 }, { 193, 200 } },
        { "one pixel of 7", { 7 }, { 7 } },
        { "one pixel of 191", { 191 }, { 191 } },
        { "mixed", { 1, 1, 2, 200, 200, 3 }, { 194, 1, 2, 194, 200, 3 } },
    };
    for (const Case & c : cases) {
        Bytes file = WritePcx(GR_FORMAT_L8, { (u32)c.line.size(), 1 }, c.line, nullptr);
        ASSERT_EQ(file.size(), 128 + c.coded.size() + 769) << c.name;
        EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 128 + c.coded.size()), c.coded) << c.name;
    }
}

TEST(PcxWrite, HeadersAndPalettes) {
    struct Case {
        unsigned format;
        u32      planes, paletteInfo;
        bool     footer;
    } cases[] = {
        { GR_FORMAT_P8, 1, 1, true },
        { GR_FORMAT_L8, 1, 2, true },
        { GR_FORMAT_RGB888, 3, 1, false },
    };
    std::vector<u32> palette(256);
    for (u32 i = 0; i < 256; ++i)
        palette[i] = 0x7F000000 | (i * 0x00050301u & 0xFFFFFF);
    const Coord2u dims = { 5, 3 };
    for (const Case & c : cases) {
        Bytes pixels(5 * 3 * c.planes, 0x44);
        Bytes file = WritePcx(c.format, dims, pixels, palette.data());
        // Each plane line of five equal pixels is one run.
        ASSERT_EQ(file.size(), 128 + 2 * 3 * c.planes + (c.footer ? 769 : 0)) << ImgFmtGetName(c.format);
        const u8 head[4] = { 10, 5, 1, 8 };
        EXPECT_EQ(memcmp(file.data(), head, 4), 0);
        EXPECT_EQ(Get32(file, 4), 0u);
        EXPECT_EQ(Get16(file, 8), 4u);
        EXPECT_EQ(Get16(file, 10), 2u);
        EXPECT_EQ(Get16(file, 12), 72u);
        EXPECT_EQ(Get16(file, 14), 72u);
        EXPECT_EQ(file[64], 0);
        EXPECT_EQ(file[65], c.planes);
        EXPECT_EQ(Get16(file, 66), 5u);
        EXPECT_EQ(Get16(file, 68), c.paletteInfo);
        for (u32 i = 70; i < 128; ++i)
            EXPECT_EQ(file[i], 0) << i;
        for (u32 i = 0; i < 16; ++i) {
            u32 entry = c.format == GR_FORMAT_P8 ? palette[240 + i] : c.format == GR_FORMAT_L8 ? (240 + i) * 0x010101u
                                                                                             : 0;
            EXPECT_EQ(file[16 + 3 * i], (u8)(entry >> 16)) << ImgFmtGetName(c.format) << " map " << i;
            EXPECT_EQ(file[17 + 3 * i], (u8)(entry >> 8));
            EXPECT_EQ(file[18 + 3 * i], (u8)entry);
        }
        if (!c.footer)
            continue;
        size_t marker = file.size() - 769;
        EXPECT_EQ(file[marker], 12);
        for (u32 i = 0; i < 256; ++i) {
            u32 entry = c.format == GR_FORMAT_P8 ? palette[i] : i * 0x010101u;
            EXPECT_EQ(file[marker + 1 + 3 * i], (u8)(entry >> 16)) << i;
            EXPECT_EQ(file[marker + 2 + 3 * i], (u8)(entry >> 8)) << i;
            EXPECT_EQ(file[marker + 3 + 3 * i], (u8)entry) << i;
        }
    }
}

TEST(PcxWrite, OtherFormatsAndLevelCountsAreNotWritten) {
    struct Case {
        unsigned format;
        u32      levels;
    } cases[] = {
        { GR_FORMAT_ARGB8888, 1 }, { GR_FORMAT_XRGB8888, 1 }, { GR_FORMAT_RGB565, 1 }, { GR_FORMAT_A8, 1 },
        { GR_FORMAT_DXT1, 1 },     { GR_FORMAT_L8, 2 },       { GR_FORMAT_L8, 0 },
    };
    u32 palette[256] = {};
    for (const Case & c : cases) {
        void **    bits = ImgMemAllocFormat(c.format, { 4, 4 }, 0, nullptr);
        TArray<u8> out;
        EXPECT_FALSE(ImgPcxWrite(bits, palette, c.format, { 4, 4 }, c.levels, &out)) << ImgFmtGetName(c.format);
        if (c.levels == 1) {
            EXPECT_FALSE(ImgDcxWrite(bits, palette, c.format, { 4, 4 }, 1, &out)) << ImgFmtGetName(c.format);
        }
        MemFree(bits);
    }
}

TEST(PcxWrite, EveryWrittenFileReadsBackEqual) {
    std::mt19937 rng(133);
    for (unsigned format : { GR_FORMAT_P8, GR_FORMAT_L8, GR_FORMAT_RGB888 }) {
        for (Coord2u dims : { Coord2u{ 1, 1 }, Coord2u{ 7, 3 }, Coord2u{ 130, 5 } }) {
            std::vector<u32> palette(256);
            for (u32 & entry : palette)
                entry = 0xFF000000 | (rng() & 0xFFFFFF);
            Bytes pixels((size_t)dims.x * dims.y * ImgFmtGetBitCount(format) / 8);
            // Long runs, short ones and noise over the whole byte range.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = i % 90 < 70 ? (u8)(190 + i / 90) : (u8)rng();
            PcxImage image = ReadPcx(WritePcx(format, dims, pixels, palette.data()));
            ASSERT_TRUE(image.accepted) << ImgFmtGetName(format);
            EXPECT_EQ(image.format, format);
            EXPECT_EQ(image.dims.x, dims.x);
            EXPECT_EQ(image.dims.y, dims.y);
            EXPECT_EQ(image.pixels[0], pixels) << ImgFmtGetName(format) << " " << dims.x << " x " << dims.y;
            if (format == GR_FORMAT_P8) {
                EXPECT_EQ(image.palette, palette);
            }
        }
    }
}

//============================================================================
// DCX
//============================================================================
// A DCX of the pages with the table of their offsets and a closing 0 word.
Bytes MakeDcx (const std::vector<Bytes> & pages, bool closingWord = true) {
    Bytes f(4 + 4 * pages.size() + (closingWord ? 4 : 0), 0);
    Put32(f, 0, 0x3ADE68B1);
    for (size_t i = 0; i < pages.size(); ++i) {
        Put32(f, 4 + 4 * i, (u32)f.size());
        f.insert(f.end(), pages[i].begin(), pages[i].end());
    }
    return f;
}

// A greyscale page whose pixel i is seed + i.
Bytes GreyPage (u32 width, u32 height, u32 seed) {
    PcxLayout s = Grey(width, height);
    Bytes   line;
    for (u32 i = 0; i < width * height; ++i)
        line.push_back((u8)(seed + i));
    s.data = CodeLine(line);
    return MakePcx(s);
}

Bytes GreyPixels (u32 width, u32 height, u32 seed) {
    Bytes b;
    for (u32 i = 0; i < width * height; ++i)
        b.push_back((u8)(seed + i));
    return b;
}

TEST(DcxProbe, PagesAreLevelsOfOneImage) {
    PcxImage image = ReadDcx(MakeDcx({ GreyPage(64, 64, 1), GreyPage(32, 32, 2), GreyPage(16, 16, 3) }));
    ASSERT_TRUE(image.accepted);
    EXPECT_EQ(image.format, (unsigned)GR_FORMAT_L8);
    EXPECT_EQ(image.dims.x, 64u);
    EXPECT_EQ(image.dims.y, 64u);
    ASSERT_EQ(image.levels, 3u);
    EXPECT_EQ(image.pixels[0], GreyPixels(64, 64, 1));
    EXPECT_EQ(image.pixels[1], GreyPixels(32, 32, 2));
    EXPECT_EQ(image.pixels[2], GreyPixels(16, 16, 3));

    // Sides halve down to 1 and stay there.
    image = ReadDcx(MakeDcx({ GreyPage(4, 1, 1), GreyPage(2, 1, 2), GreyPage(1, 1, 3) }));
    ASSERT_TRUE(image.accepted);
    EXPECT_EQ(image.levels, 3u);
    EXPECT_EQ(image.pixels[2], GreyPixels(1, 1, 3));
}

TEST(DcxProbe, DamagedFilesAreRefused) {
    struct Case {
        std::string name;
        Bytes       file;
    };
    Bytes three = MakeDcx({ GreyPage(4, 4, 1), GreyPage(2, 2, 2), GreyPage(1, 1, 3) });
    auto  patch = [](Bytes file, size_t at, u32 value) {
        Put32(file, at, value);
        return file;
    };
    Bytes tableOnly(12, 0);
    Put32(tableOnly, 0, 0x3ADE68B1);
    Put32(tableOnly, 4, 12);
    Put32(tableOnly, 8, 20);
    std::vector<Case> cases = {
        { "a third page of 15 x 16", MakeDcx({ GreyPage(64, 64, 1), GreyPage(32, 32, 2), GreyPage(15, 16, 3) }) },
        { "a page of another format", MakeDcx({ GreyPage(4, 4, 1), MakePcx(Paletted(2, 2)) }) },
        { "pages beyond the levels of page 0", MakeDcx({ GreyPage(2, 2, 1), GreyPage(1, 1, 2), GreyPage(1, 1, 3) }) },
        { "a second page of 1 x 1 after 1 x 1", MakeDcx({ GreyPage(1, 1, 1), GreyPage(1, 1, 2) }) },
        { "an offset table without its 0 word at the end of the file", tableOnly },
        { "offsets not increasing", patch(three, 8, Get32(three, 4)) },
        { "a page inside the table", patch(three, 4, 8) },
        { "the last page past the file", patch(three, 12, (u32)three.size() + 1) },
        { "a page cut by the next one", patch(three, 8, Get32(three, 8) - 1) },
        { "first offset 0", patch(three, 4, 0) },
        { "magic", patch(three, 0, 0x3ADE68B2) },
        { "a damaged page", patch(three, Get32(three, 8), 0x0105080B) },
        { "fewer than 12 bytes", Bytes(three.begin(), three.begin() + 11) },
    };
    unsigned format;
    Coord2u  dims;
    u32      levels;
    ASSERT_TRUE(ImgDcxProbe(three.data(), (u32)three.size(), &format, &dims, &levels));
    EXPECT_EQ(levels, 3u);
    for (const Case & c : cases)
        EXPECT_FALSE(ImgDcxProbe(c.file.data(), (u32)c.file.size(), &format, &dims, &levels)) << c.name;
}

TEST(DcxWrite, NineLevelsGiveNineOffsetsAndReadBack) {
    const Coord2u    dims   = { 256, 256 };
    const u32        levels = 9;
    std::vector<u32> palette(256);
    for (u32 i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i * 0x00010203u;
    void **      bits = ImgMemAllocFormat(GR_FORMAT_P8, dims, levels, nullptr);
    std::mt19937 rng(9);
    for (u32 n = 0; n < levels; ++n) {
        Coord2u d = LevelDims(dims, n);
        for (u32 i = 0; i < d.x * d.y; ++i)
            ((u8 *)bits[n])[i] = (u8)((i / 5) % 3 ? rng() : n);
    }
    TArray<u8> out;
    ASSERT_TRUE(ImgDcxWrite(bits, palette.data(), GR_FORMAT_P8, dims, levels, &out));
    Bytes file(out.Data(), out.Data() + out.Count());
    EXPECT_EQ(Get32(file, 0), 0x3ADE68B1u);
    EXPECT_EQ(Get32(file, 4), 44u);
    EXPECT_EQ(Get32(file, 40), 0u);
    for (u32 n = 0; n < levels; ++n) {
        u32 start = Get32(file, 4 + 4 * n);
        u32 end   = n + 1 < levels ? Get32(file, 8 + 4 * n) : (u32)file.size();
        ASSERT_LT(start, end);
        // Each page is the PCX file of its level.
        Bytes    page(file.begin() + start, file.begin() + end);
        unsigned format;
        Coord2u  pageDims;
        u32      pageLevels;
        ASSERT_TRUE(ImgPcxProbe(page.data(), (u32)page.size(), &format, &pageDims, &pageLevels)) << n;
        EXPECT_EQ(pageDims.x, 256u >> n);
    }
    PcxImage image = ReadDcx(file);
    ASSERT_TRUE(image.accepted);
    ASSERT_EQ(image.levels, levels);
    for (u32 n = 0; n < levels; ++n) {
        Coord2u d = LevelDims(dims, n);
        EXPECT_EQ(image.pixels[n], Bytes((u8 *)bits[n], (u8 *)bits[n] + d.x * d.y)) << n;
    }
    EXPECT_EQ(image.palette, palette);
    MemFree(bits);
}

TEST(DcxWrite, LevelCountsOutsideTheTableAreNotWritten) {
    void **    bits = ImgMemAllocFormat(GR_FORMAT_L8, { 4, 4 }, 0, nullptr);
    TArray<u8> out;
    EXPECT_FALSE(ImgDcxWrite(bits, nullptr, GR_FORMAT_L8, { 4, 4 }, 0, &out));
    EXPECT_FALSE(ImgDcxWrite(bits, nullptr, GR_FORMAT_L8, { 4, 4 }, 1025, &out));
    EXPECT_TRUE(ImgDcxWrite(bits, nullptr, GR_FORMAT_L8, { 4, 4 }, 3, &out));
    MemFree(bits);
}

TEST(DcxRead, TheLastPagesPaletteRemains) {
    PcxLayout first  = Paletted(2, 2);
    PcxLayout second = Paletted(1, 1);
    Bytes   a      = MakePcx(first);
    Bytes   b      = MakePcx(second);
    // The second page's entries are the first's with red and blue swapped.
    for (u32 i = 0; i < 256; ++i)
        std::swap(b[b.size() - 768 + 3 * i], b[b.size() - 768 + 3 * i + 2]);
    PcxImage image = ReadDcx(MakeDcx({ a, b }));
    ASSERT_TRUE(image.accepted);
    ASSERT_EQ(image.palette.size(), 256u);
    for (u32 i = 0; i < 256; ++i) {
        u32 c = FooterEntry(i);
        EXPECT_EQ(image.palette[i], (c & 0xFF00FF00) | (c >> 16 & 0xFF) | (c & 0xFF) << 16) << i;
    }
}

} // namespace PcxTest
