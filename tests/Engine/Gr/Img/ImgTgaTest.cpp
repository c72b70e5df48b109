// ImgTgaTest: TGA files from a generator in this file: the probe's checks, row orders, colour maps, run-length data, the writer and stb_image as the reference decoder.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgTga.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <random>
#include <string.h>
#include <vector>

// stb_image decodes the same bytes as the reference. Another test file of
// this program may have brought its implementation in already.
#ifndef STBI_INCLUDE_STB_IMAGE_H
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include "stb_image.h"
#undef STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic pop
#endif

namespace TgaTest {

typedef std::vector<u8> Bytes;

//============================================================================
// The generator: a header, the image ID, the colour map, the data, more
// bytes and an optional footer, each written as the layout says.
//============================================================================
enum TgaFooter { TGA_NO_FOOTER, TGA_UPPER_FOOTER, TGA_LOWER_FOOTER };

struct TgaLayout {
    u8        mapType    = 0;
    u8        imageType  = 2;
    u16       mapFirst   = 0;
    u16       mapLength  = 0;
    u8        mapBits    = 0;
    u16       width      = 2;
    u16       height     = 2;
    u8        depth      = 8;
    u8        descriptor = 0;
    Bytes     id;
    Bytes     map;
    Bytes     data;
    Bytes     extra;            // between the data and the footer
    TgaFooter footer     = TGA_NO_FOOTER;
    u32       extOffset  = 0;
    u32       devOffset  = 0;
};

void TgaPut16 (Bytes & b, u32 v) {
    b.push_back((u8)v);
    b.push_back((u8)(v >> 8));
}

void TgaPut32 (Bytes & b, u32 v) {
    for (unsigned i = 0; i < 4; ++i)
        b.push_back((u8)(v >> (8 * i)));
}

Bytes TgaFile (const TgaLayout & s) {
    Bytes b;
    b.push_back((u8)s.id.size());
    b.push_back(s.mapType);
    b.push_back(s.imageType);
    TgaPut16(b, s.mapFirst);
    TgaPut16(b, s.mapLength);
    b.push_back(s.mapBits);
    TgaPut32(b, 0x00050003);  // origin, ignored
    TgaPut16(b, s.width);
    TgaPut16(b, s.height);
    b.push_back(s.depth);
    b.push_back(s.descriptor);
    b.insert(b.end(), s.id.begin(), s.id.end());
    b.insert(b.end(), s.map.begin(), s.map.end());
    b.insert(b.end(), s.data.begin(), s.data.end());
    b.insert(b.end(), s.extra.begin(), s.extra.end());
    if (s.footer != TGA_NO_FOOTER) {
        TgaPut32(b, s.extOffset);
        TgaPut32(b, s.devOffset);
        const char * text = s.footer == TGA_UPPER_FOOTER ? "TRUEVISION-XFILE." : "truevision-xfile.";
        b.insert(b.end(), text, text + 18);     // with its zero byte
    }
    return b;
}

// A counting map of length entries of entry bits.
Bytes TgaMap (u32 length, u32 bits) {
    Bytes map(length * ((bits + 7) / 8));
    for (size_t n = 0; n < map.size(); ++n)
        map[n] = (u8)(0x31 + 3 * n);
    return map;
}

// An image to store: pixels of pixelBytes bytes, rows top first.
struct TgaImage {
    u32   width, height, pixelBytes;
    Bytes pixels;

    const u8 * At (u32 x, u32 y) const { return &pixels[((size_t)y * width + x) * pixelBytes]; }
};

// Pixels drawn from a few values so that runs occur, with some rows of
// all-different pixels.
TgaImage TgaRandomImage (u32 width, u32 height, u32 pixelBytes, std::mt19937 & random) {
    TgaImage image = { width, height, pixelBytes, Bytes((size_t)width * height * pixelBytes) };
    u8 values[4][4];
    for (auto & value : values)
        for (u8 & byte : value)
            byte = (u8)random();
    for (size_t p = 0; p < (size_t)width * height; ++p) {
        bool noisy = (p / width) % 5 == 3;
        for (u32 b = 0; b < pixelBytes; ++b)
            image.pixels[p * pixelBytes + b] = noisy ? (u8)random() : values[random() % 4 < 3 ? p / 7 % 4 : 0][b];
    }
    return image;
}

// The pixels in file order: rows bottom first unless top down, each row
// right to left when asked.
Bytes TgaFileOrder (const TgaImage & image, bool topDown, bool rightToLeft) {
    Bytes out;
    for (u32 r = 0; r < image.height; ++r) {
        u32 y = topDown ? r : image.height - 1 - r;
        for (u32 c = 0; c < image.width; ++c) {
            u32 x = rightToLeft ? image.width - 1 - c : c;
            out.insert(out.end(), image.At(x, y), image.At(x, y) + image.pixelBytes);
        }
    }
    return out;
}

// Run-length packets over a pixel stream, cut at random lengths: runs of
// equal pixels (sometimes of one pixel) and literal packets (which may hold
// equal neighbours), running on across rows.
Bytes TgaPackets (const Bytes & stream, u32 pixelBytes, std::mt19937 & random) {
    Bytes  out;
    size_t count = stream.size() / pixelBytes;
    auto   same  = [&](size_t a, size_t b) {
        return !memcmp(&stream[a * pixelBytes], &stream[b * pixelBytes], pixelBytes);
    };
    for (size_t p = 0; p < count;) {
        size_t run = 1;
        while (p + run < count && run < 128 && same(p, p + run))
            ++run;
        if (run >= 2 || random() % 4 == 0) {
            if (run > 2 && random() % 3 == 0)
                run = 1 + random() % run;
            out.push_back((u8)(0x80 | (run - 1)));
            out.insert(out.end(), &stream[p * pixelBytes], &stream[p * pixelBytes] + pixelBytes);
            p += run;
            continue;
        }
        size_t literal = 1 + random() % 128;
        if (literal > count - p)
            literal = count - p;
        out.push_back((u8)(literal - 1));
        out.insert(out.end(), &stream[p * pixelBytes], &stream[(p + literal) * pixelBytes]);
        p += literal;
    }
    return out;
}

// Reads bytes the probe accepts into one level with guard bytes after it;
// fails the test when the guard is touched.
struct TgaRead {
    unsigned format = GR_FORMATS;
    Coord2u  dims   = {};
    Bytes    pixels;
    u32      palette[256];
};

::testing::AssertionResult TgaReadFile (const Bytes & file, TgaRead * read, u8 fill = 0xCD) {
    u32 levels = 0;
    if (!ImgTgaProbe(file.data(), (u32)file.size(), &read->format, &read->dims, &levels))
        return ::testing::AssertionFailure() << "probe refused";
    if (levels != 1)
        return ::testing::AssertionFailure() << levels << " levels";
    size_t size = (size_t)read->dims.x * read->dims.y * ImgFmtGetBitCount(read->format) / 8;
    Bytes  buffer(size + 64, fill);
    void * table[1] = { buffer.data() };
    bool   mapped = read->format == GR_FORMAT_P8;
    ImgTgaReadImage(file.data(), (u32)file.size(), read->format, read->dims, 1, table,
                    mapped ? read->palette : nullptr);
    for (size_t n = size; n < buffer.size(); ++n)
        if (buffer[n] != fill)
            return ::testing::AssertionFailure() << "wrote past the level at " << n - size;
    buffer.resize(size);
    read->pixels = buffer;
    return ::testing::AssertionSuccess();
}

//============================================================================
// The probe
//============================================================================
TgaLayout TgaRaw (u8 type, u8 depth, u8 descriptor, u16 width = 2, u16 height = 2) {
    TgaLayout s;
    s.imageType  = type;
    s.depth      = depth;
    s.descriptor = descriptor;
    s.width      = width;
    s.height     = height;
    s.data.assign((size_t)width * height * ((depth + 7) / 8), 0x5A);
    return s;
}

TgaLayout TgaMapped (u16 first, u16 length, u8 entryBits) {
    TgaLayout s  = TgaRaw(1, 8, 0);
    s.mapType  = 1;
    s.mapFirst = first;
    s.mapLength = length;
    s.mapBits  = entryBits;
    s.map      = TgaMap(length, entryBits);
    return s;
}

TgaLayout TgaChange (TgaLayout s, void (*change)(TgaLayout &)) {
    change(s);
    return s;
}

TEST(TgaProbe, HeadersMapsSizesAndFooters) {
    const unsigned NONE = GR_FORMATS;
    struct Case {
        const char * what;
        TgaLayout      layout;
        unsigned     format;
        int          trim = 0;      // bytes cut from the end of the file
    } cases[] = {
        // Types, depths and alpha bits.
        { "mapped", TgaMapped(0, 256, 24), GR_FORMAT_P8 },
        { "mapped, alpha bits 8", TgaChange(TgaMapped(0, 4, 32), [](TgaLayout & s) { s.descriptor = 8; }),
          GR_FORMAT_P8 },
        { "mapped without a map", TgaChange(TgaMapped(0, 4, 24), [](TgaLayout & s) { s.mapType = 0; }), NONE },
        { "mapped map type 3", TgaChange(TgaMapped(0, 4, 24), [](TgaLayout & s) { s.mapType = 3; }), GR_FORMAT_P8 },
        { "mapped of 16 bits", TgaChange(TgaMapped(0, 4, 24), [](TgaLayout & s) { s.depth = 16; }), NONE },
        { "32 bits", TgaRaw(2, 32, 8), GR_FORMAT_ARGB8888 },
        { "32 bits, no alpha bits", TgaRaw(2, 32, 0), GR_FORMAT_ARGB8888 },
        { "24 bits", TgaRaw(2, 24, 0), GR_FORMAT_RGB888 },
        { "24 bits, alpha bit 1", TgaRaw(2, 24, 1), GR_FORMAT_RGB888 },
        { "24 bits, alpha bits 2", TgaRaw(2, 24, 2), NONE },
        { "16 bits, alpha bit 1", TgaRaw(2, 16, 1), GR_FORMAT_ARGB1555 },
        { "16 bits, no alpha", TgaRaw(2, 16, 0), GR_FORMAT_RGB555 },
        { "16 bits, alpha bits 4", TgaRaw(2, 16, 4), NONE },
        { "15 bits", TgaRaw(2, 15, 0), GR_FORMAT_RGB555 },
        { "15 bits, alpha bits 2", TgaRaw(2, 15, 2), NONE },
        { "true colour 8 bits, alpha 8", TgaRaw(2, 8, 8), GR_FORMAT_A8 },
        { "true colour 8 bits", TgaRaw(2, 8, 0), GR_FORMAT_L8 },
        { "12 bits", TgaRaw(2, 12, 0), NONE },
        { "32 bits, alpha bits 9", TgaRaw(2, 32, 9), NONE },
        { "grey", TgaRaw(3, 8, 0), GR_FORMAT_L8 },
        { "grey, alpha bits 4", TgaRaw(3, 8, 4), GR_FORMAT_L8 },
        { "grey, alpha bits 8", TgaRaw(3, 8, 8), GR_FORMAT_A8 },
        { "grey of 16 bits", TgaRaw(3, 16, 0), NONE },
        { "run-length true colour", TgaChange(TgaRaw(10, 24, 0), [](TgaLayout & s) { s.data.clear(); }),
          GR_FORMAT_RGB888 },
        { "run-length grey", TgaRaw(11, 8, 0), GR_FORMAT_L8 },
        { "run-length mapped", TgaChange(TgaMapped(0, 2, 16), [](TgaLayout & s) { s.imageType = 9; }), GR_FORMAT_P8 },
        { "type 0", TgaRaw(0, 8, 0), NONE },
        { "type 4", TgaRaw(4, 8, 0), NONE },
        { "type 32", TgaRaw(32, 8, 0), NONE },
        { "type 34", TgaRaw(34, 8, 0), NONE },
        // Colour maps.
        { "map of no entries", TgaChange(TgaMapped(0, 4, 24), [](TgaLayout & s) { s.mapLength = 0; }), NONE },
        { "map entries 246 to 255", TgaMapped(246, 10, 24), GR_FORMAT_P8 },
        { "map entries 250 to 256", TgaMapped(250, 7, 24), NONE },
        { "map of 8-bit entries", TgaMapped(0, 4, 8), NONE },
        { "map of 15-bit entries", TgaMapped(0, 4, 15), GR_FORMAT_P8 },
        { "map cut short", TgaChange(TgaMapped(0, 4, 32), [](TgaLayout & s) { s.data.clear(); }), NONE },
        { "true colour with a map", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) {
              s.mapType = 1; s.mapLength = 3; s.mapBits = 32; s.map = TgaMap(3, 32); }), GR_FORMAT_RGB888 },
        // Sizes.
        { "raw data a byte short", TgaRaw(2, 24, 0), NONE, 1 },
        { "an image ID counted", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) { s.id.assign(9, 'i'); }),
          GR_FORMAT_RGB888 },
        { "an image ID not held", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) { s.id.assign(9, 'i'); }), NONE,
          1 },
        { "width 0", TgaRaw(2, 8, 0, 0, 2), NONE },
        { "height 0", TgaRaw(2, 8, 0, 2, 0), NONE },
        { "width 16,385", TgaRaw(2, 8, 0, 16385, 1), NONE },
        { "width 16,384", TgaRaw(2, 8, 0, 16384, 1), GR_FORMAT_L8 },
        { "run-length 65,535 high", TgaChange(TgaRaw(11, 8, 0), [](TgaLayout & s) {
              s.height = 65535; s.data.clear(); }), NONE },
        // Footers.
        { "footer", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) { s.footer = TGA_UPPER_FOOTER; }),
          GR_FORMAT_RGB888 },
        { "lower-case footer", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) { s.footer = TGA_LOWER_FOOTER; }),
          GR_FORMAT_RGB888 },
        { "footer over the last data byte", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) {
              s.footer = TGA_UPPER_FOOTER; s.data.pop_back(); }), NONE },
        // 18 + 12 bytes of pixels: offsets from 30 on lie past them.
        { "extension at the data's end", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) {
              s.footer = TGA_UPPER_FOOTER; s.extra.assign(4, 0); s.extOffset = 30; }), GR_FORMAT_RGB888 },
        { "extension inside the image", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) {
              s.footer = TGA_UPPER_FOOTER; s.extOffset = 29; }), NONE },
        { "directory inside the image", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) {
              s.footer = TGA_UPPER_FOOTER; s.devOffset = 20; }), NONE },
        { "extension past the file", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) {
              s.footer = TGA_UPPER_FOOTER; s.extOffset = 57; }), NONE },
        { "extension at the file's end", TgaChange(TgaRaw(2, 24, 0), [](TgaLayout & s) {
              s.footer = TGA_UPPER_FOOTER; s.extOffset = 56; }), GR_FORMAT_RGB888 },
        // Run-length data: two packets of 2 x 2 grey, 4 bytes from 18 on.
        { "extension inside run-length data", TgaChange(TgaRaw(11, 8, 0), [](TgaLayout & s) {
              s.data = { 0x81, 7, 0x81, 9 }; s.footer = TGA_UPPER_FOOTER; s.extOffset = 21; }), NONE },
        { "extension after run-length data", TgaChange(TgaRaw(11, 8, 0), [](TgaLayout & s) {
              s.data = { 0x81, 7, 0x81, 9 }; s.extra.assign(5, 0x81); s.footer = TGA_UPPER_FOOTER;
              s.extOffset = 22; }), GR_FORMAT_L8 },
        { "extension after unfinished run-length data", TgaChange(TgaRaw(11, 8, 0), [](TgaLayout & s) {
              s.data = { 0x81, 7 }; s.extra.assign(5, 0x81); s.footer = TGA_UPPER_FOOTER;
              s.extOffset = 20; }), NONE },
    };
    for (const Case & c : cases) {
        Bytes file = TgaFile(c.layout);
        file.resize(file.size() - c.trim);
        unsigned format = 99;
        Coord2u  dims   = {};
        u32      levels = 0;
        bool     accepted = ImgTgaProbe(file.data(), (u32)file.size(), &format, &dims, &levels);
        EXPECT_EQ(accepted, c.format != NONE) << c.what;
        if (!accepted || c.format == NONE)
            continue;
        EXPECT_EQ(format, c.format) << c.what;
        EXPECT_EQ(dims.x, c.layout.width) << c.what;
        EXPECT_EQ(dims.y, c.layout.height) << c.what;
        EXPECT_EQ(levels, 1u) << c.what;
    }
    unsigned format;
    Coord2u  dims;
    u32      levels;
    Bytes    file = TgaFile(TgaRaw(3, 8, 0, 1, 0));
    EXPECT_FALSE(ImgTgaProbe(file.data(), 17, &format, &dims, &levels));
    EXPECT_FALSE(ImgTgaProbe(nullptr, 100, &format, &dims, &levels));
}

//============================================================================
// The reader
//============================================================================
TEST(TgaRead, RowOrderComesFromTheDescriptor) {
    // File pixels 1 2 3 / 4 5 6 (first stored row first) of a 3 x 2 image.
    struct Case {
        u8 descriptor;
        u8 image[6];    // rows top first
    } cases[] = {
        { 0x00, { 4, 5, 6, 1, 2, 3 } },
        { 0x20, { 1, 2, 3, 4, 5, 6 } },
        { 0x10, { 6, 5, 4, 3, 2, 1 } },
        { 0x30, { 3, 2, 1, 6, 5, 4 } },
    };
    for (const Case & c : cases) {
        for (bool rle : { false, true }) {
            TgaLayout s = TgaRaw(rle ? 11 : 3, 8, 0, 3, 2);
            s.descriptor = c.descriptor;
            // The run-length file takes a literal across both rows.
            s.data = rle ? Bytes{ 0x01, 1, 2, 0x03, 3, 4, 5, 6 } : Bytes{ 1, 2, 3, 4, 5, 6 };
            TgaRead read;
            ASSERT_TRUE(TgaReadFile(TgaFile(s), &read)) << (int)c.descriptor;
            EXPECT_EQ(read.pixels, Bytes(c.image, c.image + 6)) << (int)c.descriptor << (rle ? " rle" : " raw");
        }
    }
}

TEST(TgaRead, ColourMapEntries) {
    struct Case {
        u32   bits;
        Bytes entry;
        u32   expected;
    } cases[] = {
        { 15, { 0xFF, 0x7F }, 0xFFFFFFFF },
        { 15, { 0x1F, 0x00 }, 0xFF0000FF },
        { 15, { 0x00, 0x80 }, 0xFF000000 },    // the top bit means nothing on 15 bits
        { 16, { 0xFF, 0x7F }, 0x00FFFFFF },
        { 16, { 0xE0, 0x83 }, 0xFF00FF00 },
        { 16, { 0x00, 0xFC }, 0xFFFF0000 },
        // 5 bits widen by replication: 01001 -> 01001010.
        { 16, { 0x29, 0xA5 }, 0xFF4A4A4A },
        { 24, { 0x01, 0x02, 0x03 }, 0xFF030201 },
        { 32, { 0x01, 0x02, 0x03, 0x04 }, 0x04030201 },
    };
    for (const Case & c : cases) {
        u32 palette[256];
        memset(palette, 0x77, sizeof(palette));
        ImgTgaReadColorMap(palette, c.entry.data(), 5, 1, c.bits);
        EXPECT_EQ(palette[5], c.expected) << c.bits;
        EXPECT_EQ(palette[4], 0xFF000000u);
        EXPECT_EQ(palette[6], 0xFF000000u);
        EXPECT_EQ(palette[255], 0xFF000000u);
    }
    u32 palette[256];
    u8  entry[4] = {};
    EXPECT_ASSERTION(ImgTgaReadColorMap(palette, entry, 0, 1, 8), "No valid case for switch variable 'depth'");
    EXPECT_ASSERTION(ImgTgaReadColorMap(palette, entry, 0, 0, 64), "No valid case for switch variable 'depth'");
}

TEST(TgaRead, MapEntriesTenToNineteen) {
    TgaLayout s = TgaMapped(10, 10, 24);
    s.data    = { 10, 19, 0, 255 };
    TgaRead read;
    ASSERT_TRUE(TgaReadFile(TgaFile(s), &read));
    for (u32 e = 0; e < 256; ++e) {
        u32 expected = 0xFF000000;
        if (e >= 10 && e < 20) {
            const u8 * p = &s.map[3 * (e - 10)];
            expected |= (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
        }
        EXPECT_EQ(read.palette[e], expected) << e;
    }
    // Bottom row first: the indices come through unchanged.
    EXPECT_EQ(read.pixels, (Bytes{ 0, 255, 10, 19 }));
}

TEST(TgaRead, TrueColourIsReadFromAfterItsMap) {
    TgaLayout s   = TgaRaw(2, 24, 0, 1, 1);
    s.mapType   = 1;
    s.mapLength = 5;
    s.mapBits   = 16;
    s.map       = TgaMap(5, 16);
    s.id        = { 'x', 'y', 'z' };
    s.data      = { 0xA1, 0xB2, 0xC3 };
    TgaRead read;
    ASSERT_TRUE(TgaReadFile(TgaFile(s), &read));
    EXPECT_EQ(read.format, (unsigned)GR_FORMAT_RGB888);
    EXPECT_EQ(read.pixels, (Bytes{ 0xA1, 0xB2, 0xC3 }));
}

TEST(TgaRead, RunLengthDataClippedAndCutShort) {
    struct Case {
        const char * what;
        u8           depth;
        Bytes        data;
        Bytes        expected;      // the 3 x 2 image, rows top first (file rows bottom first)
    } cases[] = {
        { "a run past the image", 8, { 0x02, 1, 2, 3, 0xFF, 9 }, { 9, 9, 9, 1, 2, 3 } },
        { "a literal past the image", 8, { 0x04, 1, 2, 3, 4, 5, 0x7F, 6, 7, 8 }, { 4, 5, 6, 1, 2, 3 } },
        { "no data", 8, {}, { 0, 0, 0, 0, 0, 0 } },
        { "a run without its value", 8, { 0x81, 1, 0x81 }, { 0, 0, 0, 1, 1, 0 } },
        { "a literal short of pixels", 8, { 0x05, 1, 2, 3, 4 }, { 4, 0, 0, 1, 2, 3 } },
        { "a literal ending inside a pixel", 16, { 0x02, 1, 2, 3, 4, 5 },
          { 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0 } },
        { "a run ending inside its value", 16, { 0x80, 1, 2, 0x85, 7 }, { 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0 } },
    };
    for (const Case & c : cases) {
        TgaLayout s = TgaRaw(c.depth == 8 ? 11 : 10, c.depth, 0, 3, 2);
        s.data    = c.data;
        TgaRead read;
        ASSERT_TRUE(TgaReadFile(TgaFile(s), &read)) << c.what;
        EXPECT_EQ(read.pixels, c.expected) << c.what;
    }
}

TEST(TgaRead, TheFooterEndsTheData) {
    // The data stop where the extension area starts: its bytes are no packets.
    TgaLayout s   = TgaRaw(11, 8, 0, 3, 1);
    s.data      = { 0x81, 7 };
    s.extra     = { 0x80, 9 };
    s.footer    = TGA_LOWER_FOOTER;
    s.extOffset = 0;
    TgaRead read;
    ASSERT_TRUE(TgaReadFile(TgaFile(s), &read));
    EXPECT_EQ(read.pixels, (Bytes{ 7, 7, 9 }));     // without the offset, the extra bytes are data
    s.extOffset = 20;
    Bytes file  = TgaFile(s);
    unsigned format;
    Coord2u  dims;
    u32      levels;
    // Unfinished data whose end the offset marks: the walk reads on to the
    // footer, so the offset lies inside what may be data.
    EXPECT_FALSE(ImgTgaProbe(file.data(), (u32)file.size(), &format, &dims, &levels));
    s.data      = { 0x82, 7 };
    s.extOffset = 20;
    ASSERT_TRUE(TgaReadFile(TgaFile(s), &read));
    EXPECT_EQ(read.pixels, (Bytes{ 7, 7, 7 }));
}

TEST(TgaRead, Preconditions) {
    Bytes   file = TgaFile(TgaRaw(3, 8, 0));
    u8      level[4];
    void *  table[1] = { level };
    EXPECT_ASSERTION(ImgTgaReadImage(file.data(), (u32)file.size(), GR_FORMAT_L8, { 2, 2 }, 2, table, nullptr),
                     "levels == 1");
    // Raw pixels past the end of the data.
    EXPECT_ASSERTION(ImgTgaReadImage(file.data(), (u32)file.size(), GR_FORMAT_L8, { 2, 3 }, 1, table, nullptr),
                     "offset + dims.y * bytesPerScanLine <= termOffset");
}

//============================================================================
// The writer
//============================================================================
struct TgaWritten {
    Bytes file;
    u8    imageType, descriptor;
    Bytes data;     // between the header (and map) and the footer
};

::testing::AssertionResult TgaWriteImage (unsigned format, Coord2u dims, const Bytes & pixels, const u32 * palette,
                                          TgaWritten * w) {
    const void * table[1] = { pixels.data() };
    TArray<u8>   out;
    out.SetCount(5);
    if (!ImgTgaWrite(table, palette, format, dims, 1, &out))
        return ::testing::AssertionFailure() << "writer refused";
    w->file.assign(out.Data(), out.Data() + out.Count());
    if (w->file.size() < 18 + 26)
        return ::testing::AssertionFailure() << "file of " << w->file.size() << " bytes";
    static const char footer[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    if (memcmp(&w->file[w->file.size() - 26], footer, 26))
        return ::testing::AssertionFailure() << "no footer";
    w->imageType  = w->file[2];
    w->descriptor = w->file[17];
    size_t mapBytes = w->file[1] ? 256 * (w->file[7] / 8) : 0;
    w->data.assign(w->file.begin() + 18 + mapBytes, w->file.end() - 26);
    return ::testing::AssertionSuccess();
}

Bytes TgaU32s (std::initializer_list<u32> values) {
    Bytes out;
    for (u32 v : values)
        TgaPut32(out, v);
    return out;
}

TEST(TgaWrite, PacketsAndHeaders) {
    const u32 A = 0x11223344, B = 0x55667788, C = 0x99AABBCC;
    struct Case {
        const char * what;
        unsigned     format;
        Coord2u      dims;
        Bytes        pixels;
        u8           imageType, depth, descriptor;
        Bytes        data;
    } cases[] = {
        { "four equal pixels", GR_FORMAT_ARGB8888, { 4, 1 }, TgaU32s({ A, A, A, A }), 10, 32, 8,
          { 0x83, 0x44, 0x33, 0x22, 0x11 } },
        { "A B C C C", GR_FORMAT_ARGB8888, { 5, 1 }, TgaU32s({ A, B, C, C, C }), 10, 32, 8,
          { 0x01, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0x82, 0xCC, 0xBB, 0xAA, 0x99 } },
        // Coding would take 9 bytes for 8: raw rows, the last image row first.
        { "raw when not smaller", GR_FORMAT_RGB555, { 2, 2 }, { 1, 2, 3, 4, 5, 6, 7, 8 }, 2, 16, 0,
          { 5, 6, 7, 8, 1, 2, 3, 4 } },
        { "a run across rows", GR_FORMAT_L8, { 3, 2 }, { 4, 4, 5, 4, 4, 4 }, 11, 8, 0,
          { 0x84, 4, 0x00, 5 } },
        { "A 8", GR_FORMAT_A8, { 3, 1 }, { 9, 9, 9 }, 11, 8, 8, { 0x82, 9 } },
        { "ARGB 1555", GR_FORMAT_ARGB1555, { 3, 1 }, { 1, 0x80, 1, 0x80, 1, 0x80 }, 10, 16, 1, { 0x82, 1, 0x80 } },
        { "RGB 888", GR_FORMAT_RGB888, { 1, 3 }, { 1, 2, 3, 1, 2, 3, 1, 2, 3 }, 10, 24, 0, { 0x82, 1, 2, 3 } },
    };
    for (const Case & c : cases) {
        TgaWritten w;
        ASSERT_TRUE(TgaWriteImage(c.format, c.dims, c.pixels, nullptr, &w)) << c.what;
        EXPECT_EQ(w.file[0], 0) << c.what;
        EXPECT_EQ(w.file[1], 0) << c.what;
        EXPECT_EQ(w.imageType, c.imageType) << c.what;
        EXPECT_EQ(w.file[12] | w.file[13] << 8, (int)c.dims.x) << c.what;
        EXPECT_EQ(w.file[14] | w.file[15] << 8, (int)c.dims.y) << c.what;
        EXPECT_EQ(w.file[16], c.depth) << c.what;
        EXPECT_EQ(w.descriptor, c.descriptor) << c.what;
        EXPECT_EQ(w.data, c.data) << c.what;
        EXPECT_EQ(w.file.size(), 18 + c.data.size() + 26) << c.what;
    }
}

TEST(TgaWrite, PalettedImagesCarryTheirMap) {
    for (bool alpha : { false, true }) {
        u32 palette[256];
        for (u32 e = 0; e < 256; ++e)
            palette[e] = 0xFF000000 | e * 0x010203;
        if (alpha)
            palette[200] = 0x7F123456;
        Bytes      pixels = { 3, 1, 4, 1, 5, 9, 2, 6 };
        TgaWritten w;
        ASSERT_TRUE(TgaWriteImage(GR_FORMAT_P8, { 4, 2 }, pixels, palette, &w));
        EXPECT_EQ(w.file[1], 1);
        EXPECT_EQ(w.imageType, 1);
        EXPECT_EQ(w.file[3] | w.file[4] << 8, 0);
        EXPECT_EQ(w.file[5] | w.file[6] << 8, 256);
        EXPECT_EQ(w.file[7], alpha ? 32 : 24);
        EXPECT_EQ(w.descriptor, 8);
        EXPECT_EQ(w.data, (Bytes{ 5, 9, 2, 6, 3, 1, 4, 1 }));
        u32 entryBytes = alpha ? 4 : 3;
        for (u32 e = 0; e < 256; ++e) {
            const u8 * p = &w.file[18 + entryBytes * e];
            u32 stored = (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (alpha ? (u32)p[3] << 24 : 0xFF000000);
            EXPECT_EQ(stored, palette[e]) << e;
        }
    }
}

TEST(TgaWrite, RefusedImages) {
    Bytes    pixels(64, 0);
    u32      palette[256] = {};
    TArray<u8> out;
    const void * table[2] = { pixels.data(), pixels.data() };
    for (unsigned format : { (unsigned)GR_FORMAT_XRGB8888, (unsigned)GR_FORMAT_RGB565, (unsigned)GR_FORMAT_ARGB4444,
                             (unsigned)GR_FORMAT_AL88, (unsigned)GR_FORMAT_DXT1, (unsigned)GR_FORMAT_VU88,
                             (unsigned)GR_FORMAT_ABGR8888 })
        EXPECT_FALSE(ImgTgaWrite(table, palette, format, { 2, 2 }, 1, &out)) << format;
    EXPECT_FALSE(ImgTgaWrite(table, palette, GR_FORMAT_L8, { 2, 2 }, 2, &out));
    EXPECT_FALSE(ImgTgaWrite(table, palette, GR_FORMAT_L8, { 2, 2 }, 0, &out));
    EXPECT_FALSE(ImgTgaWrite(table, palette, GR_FORMAT_L8, { 65536, 1 }, 1, &out));
    EXPECT_TRUE(ImgTgaWrite(table, palette, GR_FORMAT_L8, { 8, 8 }, 1, &out));
}

//============================================================================
// The encoder alone
//============================================================================
TEST(TgaEncode, PacketLimitsAndTheEndOfTheOutput) {
    struct Case {
        const char * what;
        Bytes        stream;        // one row of 8-bit pixels
        Bytes        prefix;        // the packets' first bytes
        size_t       size;
    } cases[] = {
        { "128 different pixels", {}, { 0x7F, 0 }, 129 },
        { "129 different pixels", {}, { 0x7F, 0 }, 131 },
        { "128 equal pixels", Bytes(128, 3), { 0xFF, 3 }, 2 },
        { "129 equal pixels", Bytes(129, 3), { 0xFF, 3, 0x00, 3 }, 4 },
        { "200 equal pixels", Bytes(200, 3), { 0xFF, 3, 0xC7, 3 }, 4 },
        { "one pixel", { 6 }, { 0x00, 6 }, 2 },
    };
    cases[0].stream.resize(128);
    cases[1].stream.resize(129);
    for (size_t n = 0; n < 129; ++n) {
        if (n < 128)
            cases[0].stream[n] = (u8)n;
        cases[1].stream[n] = (u8)(n * 2);
    }
    for (const Case & c : cases) {
        Bytes out(300, 0xEE);
        u32   size = ImgTgaEncodeRle(out.data(), out.data() + out.size(), c.stream.data(), 1,
                                     { (u32)c.stream.size(), 1 });
        EXPECT_EQ(size, c.size) << c.what;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.prefix.size()), c.prefix) << c.what;
        EXPECT_EQ(out[size], 0xEE) << c.what;
    }
    // The 129th different pixel opens a second literal packet.
    Bytes out(300);
    ImgTgaEncodeRle(out.data(), out.data() + out.size(), cases[1].stream.data(), 1, { 129, 1 });
    EXPECT_EQ(out[129], 0x00);
    EXPECT_EQ(out[130], (u8)(128 * 2));

    // An output too small: bytes stop at its end, a pixel cut in two.
    const u8 pixels[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    Bytes    small(7, 0xEE);
    u32      size = ImgTgaEncodeRle(small.data(), small.data() + 4, pixels, 2, { 4, 1 });
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small, (Bytes{ 0x00, 1, 2, 3, 0xEE, 0xEE, 0xEE }));
}

//============================================================================
// Round trips and the reference decoder
//============================================================================
TEST(TgaWrite, WrittenImagesReadBack) {
    std::mt19937 random(21);
    const unsigned formats[] = { GR_FORMAT_ARGB8888, GR_FORMAT_ARGB1555, GR_FORMAT_RGB888, GR_FORMAT_RGB555,
                                 GR_FORMAT_L8,       GR_FORMAT_A8,       GR_FORMAT_P8 };
    const Coord2u dimsList[] = { { 1, 1 }, { 7, 3 }, { 130, 5 }, { 64, 64 } };
    for (unsigned format : formats) {
        for (Coord2u dims : dimsList) {
            for (bool noisy : { false, true }) {
                u32      pixelBytes = ImgFmtGetBitCount(format) / 8;
                TgaImage image      = TgaRandomImage(dims.x, dims.y, pixelBytes, random);
                if (noisy)
                    for (u8 & b : image.pixels)
                        b = (u8)random();
                u32 palette[256];
                for (u32 & e : palette)
                    e = random() | (random() % 2 ? 0xFF000000 : 0);
                TgaWritten w;
                ASSERT_TRUE(TgaWriteImage(format, dims, image.pixels, palette, &w));
                TgaRead read;
                ASSERT_TRUE(TgaReadFile(w.file, &read)) << format << " " << dims.x << " x " << dims.y;
                EXPECT_EQ(read.format, format);
                EXPECT_EQ(read.dims.x, dims.x);
                EXPECT_EQ(read.dims.y, dims.y);
                EXPECT_EQ(read.pixels, image.pixels) << format << " " << dims.x << " x " << dims.y;
                if (format == GR_FORMAT_P8) {
                    EXPECT_EQ(memcmp(read.palette, palette, sizeof(palette)), 0);
                }
            }
        }
    }
}

// One pixel as stb_image gives it (R, G, B, A), from our level's bytes.
void TgaToRgba (unsigned format, const u8 * p, const u32 * palette, u8 (&rgba)[4]) {
    switch (format) {
        case GR_FORMAT_ARGB8888:
            rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = p[3];
            break;
        case GR_FORMAT_RGB888:
            rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = 255;
            break;
        case GR_FORMAT_L8:
            rgba[0] = rgba[1] = rgba[2] = p[0], rgba[3] = 255;
            break;
        case GR_FORMAT_P8: {
            u32 e = palette[p[0]];
            rgba[0] = (u8)(e >> 16), rgba[1] = (u8)(e >> 8), rgba[2] = (u8)e, rgba[3] = (u8)(e >> 24);
            break;
        }
        default: {     // 16 bits: five bits a channel
            u32 v = p[0] | p[1] << 8;
            rgba[0] = (u8)(v >> 10 & 31), rgba[1] = (u8)(v >> 5 & 31), rgba[2] = (u8)(v & 31), rgba[3] = 0;
            break;
        }
    }
}

TEST(TgaRead, EqualsStbImage) {
    struct Case {
        const char * what;
        u8           imageType, depth, alphaBits, mapBits;
    } cases[] = {
        { "mapped, 24-bit entries", 1, 8, 0, 24 },
        { "mapped, 32-bit entries", 1, 8, 8, 32 },
        { "32 bits", 2, 32, 8, 0 },
        { "24 bits", 2, 24, 0, 0 },
        { "16 bits", 2, 16, 0, 0 },
        { "15 bits", 2, 15, 0, 0 },
        { "grey", 3, 8, 0, 0 },
    };
    std::mt19937 random(4135);
    const Coord2u dimsList[] = { { 1, 1 }, { 13, 7 }, { 64, 40 } };
    for (const Case & c : cases) {
        for (bool rle : { false, true }) {
            for (bool topDown : { false, true }) {
                for (Coord2u dims : dimsList) {
                    u32      pixelBytes = (c.depth + 7) / 8;
                    TgaImage image      = TgaRandomImage(dims.x, dims.y, pixelBytes, random);
                    TgaLayout  s;
                    s.imageType  = (u8)(c.imageType + (rle ? 8 : 0));
                    s.depth      = c.depth;
                    s.descriptor = (u8)(c.alphaBits | (topDown ? 0x20 : 0));
                    s.width      = (u16)dims.x;
                    s.height     = (u16)dims.y;
                    if (c.mapBits) {
                        s.mapType   = 1;
                        s.mapLength = 256;
                        s.mapBits   = c.mapBits;
                        s.map.resize(256 * c.mapBits / 8);
                        for (u8 & b : s.map)
                            b = (u8)random();
                    }
                    Bytes stream = TgaFileOrder(image, topDown, false);
                    s.data       = rle ? TgaPackets(stream, pixelBytes, random) : stream;
                    Bytes file   = TgaFile(s);
                    std::string what = std::string(c.what) + (rle ? " rle" : " raw") + (topDown ? " top down" : "") +
                                       " " + std::to_string(dims.x) + " x " + std::to_string(dims.y);

                    TgaRead read;
                    ASSERT_TRUE(TgaReadFile(file, &read)) << what;
                    int   w = 0, h = 0, comp = 0;
                    u8 *  reference = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &comp, 4);
                    ASSERT_NE(reference, nullptr) << what << ": " << stbi_failure_reason();
                    ASSERT_EQ((u32)w, dims.x) << what;
                    ASSERT_EQ((u32)h, dims.y) << what;
                    u32 wrong = 0;
                    for (u32 p = 0; p < dims.x * dims.y && wrong < 4; ++p) {
                        u8 ours[4];
                        TgaToRgba(read.format, &read.pixels[p * pixelBytes], read.palette, ours);
                        u8 theirs[4];
                        memcpy(theirs, reference + 4 * p, 4);
                        if (c.depth == 16 || c.depth == 15) {
                            // stb widens five bits its own way; compare at five.
                            for (int ch = 0; ch < 3; ++ch)
                                theirs[ch] = (u8)((theirs[ch] * 31 + 127) / 255);
                            theirs[3] = 0;
                        }
                        if (memcmp(ours, theirs, 4)) {
                            ++wrong;
                            ADD_FAILURE() << what << " pixel " << p << ": ours " << (int)ours[0] << " "
                                          << (int)ours[1] << " " << (int)ours[2] << " " << (int)ours[3] << ", stb "
                                          << (int)theirs[0] << " " << (int)theirs[1] << " " << (int)theirs[2] << " "
                                          << (int)theirs[3];
                        }
                    }
                    stbi_image_free(reference);
                }
            }
        }
    }
}

} // namespace TgaTest
