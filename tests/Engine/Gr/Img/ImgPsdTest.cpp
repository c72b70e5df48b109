// ImgPsdTest: PSD files against fixtures laid out section by section, PackBits rows, writers, raw dumps and stb_image.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgPsd.h"

#include "ImgStbImage.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace PsdTest {

typedef std::vector<u8> Bytes;

void PutBe16 (Bytes & b, u32 v) {
    b.push_back((u8)(v >> 8));
    b.push_back((u8)v);
}

void PutBe32 (Bytes & b, u32 v) {
    PutBe16(b, v >> 16);
    PutBe16(b, v);
}

u32 GetBe16 (const Bytes & b, size_t at) {
    return (u32)b[at] << 8 | b[at + 1];
}

u32 GetBe32 (const Bytes & b, size_t at) {
    return GetBe16(b, at) << 16 | GetBe16(b, at + 2);
}

//============================================================================
// Fixture generator: the header, the three sections and the image data.
//============================================================================
struct PsdLayout {
    const char * signature = "8BPS";
    u32          version   = 1;
    u32          channels  = 3;
    u32          height    = 2;
    u32          width     = 2;
    u32          depth     = 8;
    u32          mode      = 3;
    Bytes        colorMode;
    Bytes        resources;
    Bytes        layers;
    i64          colorModeLength = -1;  // -1: the section's size
    i64          resourcesLength = -1;
    i64          layersLength    = -1;
    u32          compression     = 0;
    Bytes        data;
};

Bytes MakePsd (const PsdLayout & s) {
    Bytes f(s.signature, s.signature + 4);
    PutBe16(f, s.version);
    f.insert(f.end(), 6, 0);
    PutBe16(f, s.channels);
    PutBe32(f, s.height);
    PutBe32(f, s.width);
    PutBe16(f, s.depth);
    PutBe16(f, s.mode);
    auto section = [&](const Bytes & bytes, i64 length) {
        PutBe32(f, length < 0 ? (u32)bytes.size() : (u32)length);
        f.insert(f.end(), bytes.begin(), bytes.end());
    };
    section(s.colorMode, s.colorModeLength);
    section(s.resources, s.resourcesLength);
    section(s.layers, s.layersLength);
    PutBe16(f, s.compression);
    f.insert(f.end(), s.data.begin(), s.data.end());
    return f;
}

// Planes laid one after another, as raw image data.
Bytes RawData (const std::vector<Bytes> & planes) {
    Bytes data;
    for (const Bytes & plane : planes)
        data.insert(data.end(), plane.begin(), plane.end());
    return data;
}

// One row coded with PackBits: runs of three or more equal bytes as a
// repeat, the rest as literals of up to 128.
Bytes PackRow (const Bytes & row) {
    Bytes  out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.push_back((u8)(1 - (int)run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t start = i;
        while (i < row.size() && i - start < 128) {
            if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
        }
        out.push_back((u8)(i - start - 1));
        out.insert(out.end(), row.begin() + start, row.begin() + i);
    }
    return out;
}

// PackBits image data: the table of row byte counts, then the rows, each
// channel's rows in turn. rows[c][y] is row y of channel c, already coded.
Bytes PackedData (const std::vector<std::vector<Bytes>> & rows) {
    Bytes data;
    for (const auto & channel : rows)
        for (const Bytes & row : channel)
            PutBe16(data, (u32)row.size());
    for (const auto & channel : rows)
        for (const Bytes & row : channel)
            data.insert(data.end(), row.begin(), row.end());
    return data;
}

// Planes of width x height coded row by row.
Bytes PackPlanes (const std::vector<Bytes> & planes, u32 width, u32 height) {
    std::vector<std::vector<Bytes>> rows;
    for (const Bytes & plane : planes) {
        rows.emplace_back();
        for (u32 y = 0; y < height; ++y)
            rows.back().push_back(PackRow(Bytes(plane.begin() + y * width, plane.begin() + (y + 1) * width)));
    }
    return PackedData(rows);
}

PsdLayout Rgb (u32 channels, u32 width, u32 height) {
    PsdLayout s;
    s.channels = channels;
    s.width    = width;
    s.height   = height;
    for (u32 c = 0; c < channels; ++c)
        for (u32 i = 0; i < width * height; ++i)
            s.data.push_back((u8)(16 * c + i));
    return s;
}

PsdLayout Grey (u32 channels, u32 width, u32 height) {
    PsdLayout s = Rgb(channels, width, height);
    s.mode    = 1;
    return s;
}

PsdLayout Indexed (u32 width, u32 height) {
    PsdLayout s = Rgb(1, width, height);
    s.mode    = 2;
    for (u32 c = 0; c < 3; ++c)
        for (u32 i = 0; i < 256; ++i)
            s.colorMode.push_back((u8)(i * (c + 1)));
    return s;
}

struct PsdImage {
    bool             accepted = false;
    unsigned         format   = GR_FORMATS;
    Coord2u          dims     = {};
    Bytes            pixels;
    std::vector<u32> palette;
};

PsdImage ReadPsd (const Bytes & file) {
    PsdImage image;
    u32      levels = 0;
    if (!ImgPsdProbe(file.data(), (u32)file.size(), &image.format, &image.dims, &levels))
        return image;
    image.accepted = true;
    EXPECT_EQ(levels, 1u);
    bool    paletted = image.format == GR_FORMAT_P8;
    u32 *   palette  = nullptr;
    void ** bits     = ImgMemAllocFormat(image.format, image.dims, 1, paletted ? &palette : nullptr);
    size_t  bytes    = (size_t)image.dims.x * image.dims.y * ImgFmtGetBitCount(image.format) / 8;
    memset(bits[0], 0xCD, bytes);
    ImgPsdReadImage(file.data(), (u32)file.size(), image.format, image.dims, 1, bits, palette);
    image.pixels.assign((const u8 *)bits[0], (const u8 *)bits[0] + bytes);
    if (palette)
        image.palette.assign(palette, palette + 256);
    MemFree(bits);
    return image;
}

//============================================================================
// Probe
//============================================================================
TEST(PsdProbe, FilesAreAcceptedWithTheirFormatOrRefused) {
    struct Case {
        std::string name;
        PsdLayout     layout;
        unsigned    format;     // GR_FORMATS: refused
    };
    auto with = [](PsdLayout s, auto change) {
        change(s);
        return s;
    };
    auto packed = [](PsdLayout s) {
        std::vector<Bytes> planes;
        for (u32 c = 0; c < s.channels; ++c)
            planes.emplace_back(s.data.begin() + c * s.width * s.height,
                                s.data.begin() + (c + 1) * s.width * s.height);
        s.data        = PackPlanes(planes, s.width, s.height);
        s.compression = 1;
        return s;
    };
    // Five channels whose fifth has row counts far past the file: its rows
    // are never read.
    PsdLayout fifthPastTheEnd = packed(Rgb(5, 2, 2));
    fifthPastTheEnd.data[16] = fifthPastTheEnd.data[18] = 0xFF;
    Case cases[] = {
        { "RGB", Rgb(3, 2, 2), GR_FORMAT_RGB888 },
        { "RGB with alpha", Rgb(4, 2, 2), GR_FORMAT_ARGB8888 },
        { "five channels", Rgb(5, 2, 2), GR_FORMAT_ARGB8888 },
        { "greyscale", Grey(1, 2, 2), GR_FORMAT_L8 },
        { "greyscale with three channels", Grey(3, 2, 2), GR_FORMAT_L8 },
        { "indexed", Indexed(2, 2), GR_FORMAT_P8 },
        { "PackBits RGB", packed(Rgb(3, 2, 2)), GR_FORMAT_RGB888 },
        { "PackBits with a fifth channel past the end", fifthPastTheEnd, GR_FORMAT_ARGB8888 },
        { "width 16,384", Grey(1, 16384, 1), GR_FORMAT_L8 },
        { "height 16,384", Grey(1, 1, 16384), GR_FORMAT_L8 },
        { "indexed with two channels", with(Indexed(2, 2), [](PsdLayout & s) {
              s.channels = 2;
              s.data.resize(8);
          }), GR_FORMATS },
        { "RGB with two channels", Rgb(2, 2, 2), GR_FORMATS },
        { "greyscale without channels", Grey(0, 2, 2), GR_FORMATS },
        { "CMYK", with(Rgb(4, 2, 2), [](PsdLayout & s) { s.mode = 4; }), GR_FORMATS },
        { "bitmap mode", with(Grey(1, 2, 2), [](PsdLayout & s) { s.mode = 0; }), GR_FORMATS },
        { "version 2", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.version = 2; }), GR_FORMATS },
        { "16 bits a channel", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.depth = 16; }), GR_FORMATS },
        { "signature", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.signature = "8BPB"; }), GR_FORMATS },
        { "width 0", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.width = 0; }), GR_FORMATS },
        { "height 0", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.height = 0; }), GR_FORMATS },
        { "width 16,385", Grey(1, 16385, 1), GR_FORMATS },
        { "height 16,385", Grey(1, 1, 16385), GR_FORMATS },
        { "indexed palette of 767 bytes", with(Indexed(2, 2), [](PsdLayout & s) { s.colorMode.resize(767); }),
          GR_FORMATS },
        { "colour mode data past the end", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.colorModeLength = 100; }),
          GR_FORMATS },
        // 30 + 0xFFFFFFF0 is 14 in 32 bits.
        { "colour mode length wrapping 32 bits",
          with(Rgb(3, 2, 2), [](PsdLayout & s) { s.colorModeLength = 0xFFFFFFF0; }), GR_FORMATS },
        { "image resources past the end", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.resourcesLength = 40; }),
          GR_FORMATS },
        { "layers past the end", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.layersLength = 12; }), GR_FORMATS },
        { "layers wrapping 32 bits", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.layersLength = 0xFFFFFFFE; }),
          GR_FORMATS },
        { "sections that skip to the data", with(Rgb(3, 2, 2), [](PsdLayout & s) {
              s.resources = Bytes(10, 1);
              s.layers    = Bytes(7, 2);
          }), GR_FORMAT_RGB888 },
        { "compression 2", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.compression = 2; }), GR_FORMATS },
        { "raw planes one byte short", with(Rgb(3, 2, 2), [](PsdLayout & s) { s.data.pop_back(); }), GR_FORMATS },
        { "row table past the end", with(packed(Rgb(3, 2, 2)), [](PsdLayout & s) { s.data.resize(11); }),
          GR_FORMATS },
        { "rows past the end", with(packed(Rgb(3, 2, 2)), [](PsdLayout & s) { s.data.pop_back(); }), GR_FORMATS },
    };
    for (const Case & c : cases) {
        Bytes    file   = MakePsd(c.layout);
        unsigned format = 99;
        Coord2u  dims   = {};
        u32      levels = 0;
        bool     accepted = ImgPsdProbe(file.data(), (u32)file.size(), &format, &dims, &levels);
        EXPECT_EQ(accepted, c.format != GR_FORMATS) << c.name;
        if (!accepted || c.format == GR_FORMATS)
            continue;
        EXPECT_EQ(format, c.format) << c.name;
        EXPECT_EQ(dims.x, c.layout.width) << c.name;
        EXPECT_EQ(dims.y, c.layout.height) << c.name;
        EXPECT_EQ(levels, 1u) << c.name;
    }
    Bytes    file = MakePsd(Rgb(3, 2, 2));
    unsigned format;
    Coord2u  dims;
    u32      levels;
    EXPECT_FALSE(ImgPsdProbe(file.data(), 25, &format, &dims, &levels));
}

//============================================================================
// Reading
//============================================================================
TEST(PsdRead, PlanesIntoPixels) {
    struct Case {
        const char * name;
        PsdLayout      layout;
        Bytes        pixels;
    };
    auto raw = [](PsdLayout s, std::vector<Bytes> planes) {
        s.data = RawData(planes);
        return s;
    };
    // Rows given already coded, channel by channel.
    auto rows = [](PsdLayout s, std::vector<std::vector<Bytes>> coded) {
        s.data        = PackedData(coded);
        s.compression = 1;
        return s;
    };
    Case cases[] = {
        { "RGB into bytes 2, 1, 0", raw(Rgb(3, 2, 1), { { 1, 2 }, { 3, 4 }, { 5, 6 } }), { 5, 3, 1, 6, 4, 2 } },
        { "alpha into byte 3", raw(Rgb(4, 1, 2), { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 } }),
          { 5, 3, 1, 7, 6, 4, 2, 8 } },
        { "five channels read four", raw(Rgb(5, 1, 2), { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, { 9, 9 } }),
          { 5, 3, 1, 7, 6, 4, 2, 8 } },
        { "greyscale with three channels reads the first", raw(Grey(3, 2, 1), { { 1, 2 }, { 3, 4 }, { 5, 6 } }),
          { 1, 2 } },
        { "indexed", raw(Indexed(3, 1), { { 0, 7, 255 } }), { 0, 7, 255 } },
        { "a repeat", rows(Grey(1, 3, 1), { { { 0xFE, 0x07 } } }), { 7, 7, 7 } },
        { "a skipped header before a literal", rows(Grey(1, 3, 1), { { { 0x80, 0x02, 0x01, 0x02, 0x03 } } }),
          { 1, 2, 3 } },
        { "rows of five channels, four read",
          rows(Rgb(5, 2, 1), { { { 0xFF, 1 } }, { { 0x01, 2, 3 } }, { { 0xFF, 4 } }, { { 0xFF, 5 } },
                               { { 0xFF, 6 } } }),
          { 4, 2, 1, 5, 4, 3, 1, 5 } },
        { "greyscale rows of two channels", rows(Grey(2, 2, 2), { { { 0xFF, 1 }, { 0xFF, 2 } }, { { 0xFF, 3 }, { 0xFF, 4 } } }),
          { 1, 1, 2, 2 } },
        { "a row ending early leaves 0", rows(Grey(1, 3, 2), { { { 0x00, 9 }, { 0xFE, 4 } } }), { 9, 0, 0, 4, 4, 4 } },
        { "a literal longer than the row stays in it", rows(Grey(1, 2, 2), { { { 0x03, 1, 2, 3, 4 }, { 0xFF, 5 } } }),
          { 1, 2, 5, 5 } },
        { "a literal past its count stops there", rows(Grey(1, 3, 2), { { { 0x02, 5 }, { 0xFE, 6 } } }),
          { 5, 0, 0, 6, 6, 6 } },
        { "a repeat without its byte", rows(Grey(1, 2, 2), { { { 0xFF }, { 0xFF, 6 } } }), { 0, 0, 6, 6 } },
        { "a repeat longer than the row", rows(Grey(1, 3, 2), { { { 0xF0, 4 }, { 0x00, 8 } } }),
          { 4, 4, 4, 8, 0, 0 } },
        { "a row of no bytes", rows(Grey(1, 2, 2), { { {}, { 0xFF, 3 } } }), { 0, 0, 3, 3 } },
    };
    for (const Case & c : cases) {
        PsdImage image = ReadPsd(MakePsd(c.layout));
        ASSERT_TRUE(image.accepted) << c.name;
        EXPECT_EQ(image.pixels, c.pixels) << c.name;
    }
}

TEST(PsdRead, PaletteFromTheColourModeData) {
    PsdImage image = ReadPsd(MakePsd(Indexed(1, 1)));
    ASSERT_TRUE(image.accepted);
    ASSERT_EQ(image.format, (unsigned)GR_FORMAT_P8);
    ASSERT_EQ(image.palette.size(), 256u);
    for (u32 i = 0; i < 256; ++i)
        EXPECT_EQ(image.palette[i], 0xFF000000 | i << 16 | ((2 * i) & 0xFF) << 8 | ((3 * i) & 0xFF)) << i;
}

TEST(PsdRead, MoreThanOneLevelIsFatal) {
    Bytes   file = MakePsd(Rgb(3, 2, 2));
    void ** bits = ImgMemAllocFormat(GR_FORMAT_RGB888, { 2, 2 }, 2, nullptr);
    EXPECT_ASSERTION(ImgPsdReadImage(file.data(), (u32)file.size(), GR_FORMAT_RGB888, { 2, 2 }, 2, bits, nullptr),
                     "levels == 1");
    MemFree(bits);
}

//============================================================================
// Writers
//============================================================================
Bytes WritePsd (unsigned format, Coord2u dims, const void * pixels, const u32 * palette) {
    void ** bits = ImgMemAllocFormat(format, dims, 1, nullptr);
    memcpy(bits[0], pixels, (size_t)dims.x * dims.y * ImgFmtGetBitCount(format) / 8);
    TArray<u8> out;
    EXPECT_TRUE(ImgPsdWrite(bits, palette, format, dims, 1, &out));
    MemFree(bits);
    return Bytes(out.Data(), out.Data() + out.Count());
}

TEST(PsdWrite, ArgbPlanesFollowTheHead) {
    const u32 pixels[] = { 0x11223344, 0x55667788 };
    Bytes     file     = WritePsd(GR_FORMAT_ARGB8888, { 2, 1 }, pixels, nullptr);
    ASSERT_EQ(file.size(), 48u);
    EXPECT_EQ(memcmp(file.data(), "8BPS", 4), 0);
    EXPECT_EQ(GetBe16(file, 4), 1u);
    for (u32 i = 6; i < 12; ++i)
        EXPECT_EQ(file[i], 0);
    EXPECT_EQ(GetBe16(file, 12), 4u);
    EXPECT_EQ(GetBe32(file, 14), 1u);
    EXPECT_EQ(GetBe32(file, 18), 2u);
    EXPECT_EQ(GetBe16(file, 22), 8u);
    EXPECT_EQ(GetBe16(file, 24), 3u);
    EXPECT_EQ(GetBe32(file, 26), 0u);
    EXPECT_EQ(GetBe32(file, 30), 0u);
    EXPECT_EQ(GetBe32(file, 34), 0u);
    EXPECT_EQ(GetBe16(file, 38), 0u);
    EXPECT_EQ(Bytes(file.begin() + 40, file.end()), Bytes({ 0x22, 0x66, 0x33, 0x77, 0x44, 0x88, 0x11, 0x55 }));
}

TEST(PsdWrite, PalettedFilesHoldThePaletteInThreePlanes) {
    std::vector<u32> palette(256);
    for (u32 i = 0; i < 256; ++i)
        palette[i] = 0x80000000 | i << 16 | (255 - i) << 8 | (i ^ 0x5A);
    const u8 pixels[] = { 3, 200, 9 };
    Bytes    file     = WritePsd(GR_FORMAT_P8, { 3, 1 }, pixels, palette.data());
    ASSERT_EQ(file.size(), 808u + 3);
    EXPECT_EQ(GetBe16(file, 12), 1u);
    EXPECT_EQ(GetBe16(file, 24), 2u);
    EXPECT_EQ(GetBe32(file, 26), 768u);
    for (u32 i = 0; i < 256; ++i) {
        EXPECT_EQ(file[30 + i], i) << i;
        EXPECT_EQ(file[286 + i], 255 - i) << i;
        EXPECT_EQ(file[542 + i], i ^ 0x5A) << i;
    }
    EXPECT_EQ(GetBe32(file, 798), 0u);
    EXPECT_EQ(GetBe32(file, 802), 0u);
    EXPECT_EQ(GetBe16(file, 806), 0u);
    EXPECT_EQ(Bytes(file.begin() + 808, file.end()), Bytes({ 3, 200, 9 }));
}

TEST(PsdWrite, FormatsAndModes) {
    struct Case {
        unsigned format;
        bool     written;
        u32      channels, mode;
    } cases[] = {
        { GR_FORMAT_ARGB8888, true, 4, 3 }, { GR_FORMAT_RGB888, true, 3, 3 }, { GR_FORMAT_L8, true, 1, 1 },
        { GR_FORMAT_P8, true, 1, 2 },       { GR_FORMAT_XRGB8888, false, 0, 0 }, { GR_FORMAT_RGB565, false, 0, 0 },
        { GR_FORMAT_A8, false, 0, 0 },      { GR_FORMAT_AL88, false, 0, 0 },  { GR_FORMAT_DXT1, false, 0, 0 },
        { GR_FORMAT_BGR888, false, 0, 0 },
    };
    std::vector<u32> palette(256, 0xFF000000);
    for (const Case & c : cases) {
        void ** bits = ImgMemAllocFormat(c.format, { 4, 4 }, 0, nullptr);
        TArray<u8> out;
        EXPECT_EQ(ImgPsdWrite(bits, palette.data(), c.format, { 4, 4 }, 1, &out), c.written)
            << ImgFmtGetName(c.format);
        if (c.written) {
            Bytes file(out.Data(), out.Data() + out.Count());
            EXPECT_EQ(file.size(), 40 + (c.format == GR_FORMAT_P8 ? 768 : 0) + 16 * c.channels);
            EXPECT_EQ(GetBe16(file, 12), c.channels);
            EXPECT_EQ(GetBe16(file, 24), c.mode);
            EXPECT_FALSE(ImgPsdWrite(bits, palette.data(), c.format, { 4, 4 }, 2, &out));
        }
        MemFree(bits);
    }
}

TEST(PsdWrite, EveryWrittenFileReadsBackEqual) {
    std::mt19937 rng(134);
    for (unsigned format : { GR_FORMAT_ARGB8888, GR_FORMAT_RGB888, GR_FORMAT_L8, GR_FORMAT_P8 }) {
        for (Coord2u dims : { Coord2u{ 1, 1 }, Coord2u{ 5, 3 }, Coord2u{ 64, 2 } }) {
            std::vector<u32> palette(256);
            for (u32 & entry : palette)
                entry = 0xFF000000 | (rng() & 0xFFFFFF);
            Bytes pixels((size_t)dims.x * dims.y * ImgFmtGetBitCount(format) / 8);
            for (u8 & b : pixels)
                b = (u8)rng();
            PsdImage image = ReadPsd(WritePsd(format, dims, pixels.data(), palette.data()));
            ASSERT_TRUE(image.accepted) << ImgFmtGetName(format);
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

TEST(RawWrite, TheBytesOfLevelZero) {
    struct Case {
        unsigned format;
        Coord2u  dims;
        u32      levels;
        i64      bytes;     // -1: not written
    } cases[] = {
        { GR_FORMAT_DXT1, { 4, 4 }, 1, 8 },      { GR_FORMAT_RGB888, { 3, 2 }, 1, 18 },
        { GR_FORMAT_ARGB8888, { 2, 2 }, 1, 16 }, { GR_FORMAT_DXT5, { 8, 4 }, 1, 32 },
        { GR_FORMAT_L8, { 5, 1 }, 1, 5 },        { GR_FORMAT_P8, { 4, 4 }, 1, -1 },
        { GR_FORMAT_RGB888, { 4, 4 }, 2, -1 },
    };
    for (const Case & c : cases) {
        void ** bits = ImgMemAllocFormat(c.format, c.dims, 0, nullptr);
        u32     size = ImgCalcFormatLevelSize(c.format, c.dims, 0);
        for (u32 i = 0; i < size; ++i)
            ((u8 *)bits[0])[i] = (u8)(i * 13 + 1);
        u32        palette[256] = {};
        TArray<u8> out;
        bool       written = ImgRawWrite(bits, palette, c.format, c.dims, c.levels, &out);
        EXPECT_EQ(written, c.bytes >= 0) << ImgFmtGetName(c.format);
        if (written) {
            ASSERT_EQ((i64)out.Count(), c.bytes) << ImgFmtGetName(c.format);
            EXPECT_EQ(memcmp(out.Data(), bits[0], out.Count()), 0) << ImgFmtGetName(c.format);
        }
        MemFree(bits);
    }
}

//============================================================================
// Against stb_image: the same bytes decode to the same pixels.
//============================================================================
// Level 0 as R, G, B, A bytes.
Bytes ToRgba (const PsdImage & image) {
    Bytes  rgba;
    u32    bytes = ImgFmtGetBitCount(image.format) / 8;
    size_t count = (size_t)image.dims.x * image.dims.y;
    for (size_t i = 0; i < count; ++i) {
        const u8 * p = image.pixels.data() + i * bytes;
        rgba.insert(rgba.end(), { p[2], p[1], p[0], bytes == 4 ? p[3] : (u8)255 });
    }
    return rgba;
}

TEST(PsdStb, DecodingEqualsStbImage) {
    std::mt19937 rng(2011);
    for (u32 channels : { 3u, 4u }) {
        for (bool packBits : { false, true }) {
            for (Coord2u dims : { Coord2u{ 1, 1 }, Coord2u{ 7, 3 }, Coord2u{ 200, 4 } }) {
                PsdLayout s = Rgb(channels, dims.x, dims.y);
                std::vector<Bytes> planes(channels, Bytes(dims.x * dims.y));
                for (u32 c = 0; c < channels; ++c) {
                    for (u32 i = 0; i < dims.x * dims.y; ++i) {
                        // stb_image takes a white matte out of partly
                        // transparent pixels: alphas here are 0 or 255.
                        u8 v = (i / 9) % 2 ? (u8)rng() : (u8)(c * 50 + i / 9);
                        planes[c][i] = c == 3 ? (v & 1 ? 255 : 0) : v;
                    }
                }
                s.data        = packBits ? PackPlanes(planes, dims.x, dims.y) : RawData(planes);
                s.compression = packBits ? 1 : 0;
                Bytes    file  = MakePsd(s);
                PsdImage image = ReadPsd(file);
                ASSERT_TRUE(image.accepted);
                int   width = 0, height = 0;
                Bytes stb   = ImgStbDecode(file, 4, &width, &height);
                ASSERT_FALSE(stb.empty()) << stbi_failure_reason();
                ASSERT_EQ((u32)width, dims.x);
                ASSERT_EQ((u32)height, dims.y);
                EXPECT_EQ(ToRgba(image), stb) << channels << " channels, " << (packBits ? "PackBits " : "raw ")
                                              << dims.x << " x " << dims.y;
            }
        }
    }
}

} // namespace PsdTest
