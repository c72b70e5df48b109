// GrImageTest: the image files face: reading by probing with refused dims, writing by extension, files, conversions.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgPcx.h"
#include "Engine/Gr/Img/ImgQtex.h"
#include "Engine/Gr/Img/ImgTga.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace GrImageTest {

typedef std::vector<u8> Bytes;

// A QTEX file of one DXT1 level whose blocks are all clear, written field
// by field: each run of up to 18 blocks is "01" or "00"+4 bits or "1", each
// followed by kind "1".
Bytes ClearDxt1File (u32 width, u32 height) {
    Bytes bytes = { 'Q', 'T', 'E', 'X', 'D', 'X', 'T', '1', (u8)width, (u8)(width >> 8), (u8)height,
                    (u8)(height >> 8) };
    auto  u32le = [&](u32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((u8)(v >> (8 * i)));
    };
    // One 4 x 4 block: "1" "1" then zero bits.
    u32le(12);
    u32le(QTEX_CODE_CLEAR);
    u32le(0xC0000000);
    return bytes;
}

bool GrImageRefusalLogged (CTestLogCapture & log) {
    bool found = false;
    for (const TestLogLine & line : log.Lines())
        found |= line.first == LOG_ERROR && line.second.find(L"refused") != std::wstring::npos;
    return found;
}

TEST(GrImageLoad, ReadsACompressedTexture) {
    Bytes    file    = ClearDxt1File(4, 4);
    void **  bits    = nullptr;
    u32 *    palette = (u32 *)1;
    unsigned format  = 0;
    Coord2u  dims    = {};
    u32      levels  = 0;
    ASSERT_TRUE(GrImageLoadFromMemory((u32)file.size(), file.data(), &bits, &palette, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT1);
    EXPECT_EQ(dims.x, 4u);
    EXPECT_EQ(dims.y, 4u);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(palette, nullptr);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(((u32 *)bits[0])[0], 0xFFFFFFFEu);
    EXPECT_EQ(((u32 *)bits[0])[1], 0xFFFFFFFFu);
    GrImageFree(bits);

    // Without bits only the description comes back.
    ASSERT_TRUE(GrImageLoadFromMemory((u32)file.size(), file.data(), nullptr, nullptr, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT1);
    EXPECT_EQ(levels, 1u);
}

TEST(GrImageLoad, UnknownDataClearsTheOuts) {
    const char * texts[] = { "BM not a bitmap at all", "QTE", "" };
    for (const char * text : texts) {
        void **  bits    = (void **)1;
        u32 *    palette = (u32 *)1;
        unsigned format  = 3;
        Coord2u  dims    = { 7, 7 };
        u32      levels  = 7;
        EXPECT_FALSE(GrImageLoadFromMemory((u32)strlen(text), text, &bits, &palette, &format, &dims, &levels));
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(palette, nullptr);
        EXPECT_EQ(format, (unsigned)GR_FORMATS);
        EXPECT_EQ(dims.x, 0u);
        EXPECT_EQ(dims.y, 0u);
        EXPECT_EQ(levels, 0u);
    }
    unsigned format;
    Coord2u  dims;
    u32      levels;
    EXPECT_FALSE(GrImageLoadFromMemory(4, nullptr, nullptr, nullptr, &format, &dims, &levels));
}

TEST(GrImageLoad, DimsOfNoPixelsOrBeyondTheLimitAreRefusedBeforeAllocating) {
    struct Case {
        u32  width, height;
        bool accepted;
    } cases[] = {
        { 0, 4, false }, { 4, 0, false }, { 0, 0, false }, { 16385, 4, false }, { 4, 16385, false },
        { 65535, 65535, false }, { 16384, 4, true }, { 4, 16384, true },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        Bytes           file = ClearDxt1File(c.width, c.height);
        void **         bits = nullptr;
        unsigned        format;
        Coord2u         dims;
        u32             levels;
        bool            loaded = GrImageLoadFromMemory((u32)file.size(), file.data(), &bits, nullptr, &format, &dims,
                                                       &levels);
        EXPECT_EQ(loaded, c.accepted) << c.width << " x " << c.height;
        if (loaded) {
            EXPECT_EQ(dims.x, c.width);
            EXPECT_EQ(dims.y, c.height);
            GrImageFree(bits);
            continue;
        }
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(format, (unsigned)GR_FORMATS);
        EXPECT_TRUE(GrImageRefusalLogged(log)) << c.width << " x " << c.height;
    }
}

TEST(GrImageLoad, PaletteWithoutBitsIsFatal) {
    u32 *    palette;
    unsigned format;
    Coord2u  dims;
    u32      levels;
    Bytes    file = ClearDxt1File(4, 4);
    EXPECT_ASSERTION(GrImageLoadFromMemory((u32)file.size(), file.data(), nullptr, &palette, &format, &dims, &levels),
                     "bits || !palette");
}

// Bytes that two readers take: a grey 4 x 4 PCX file (128-byte header, 16
// literal bytes) whose header fields also spell a valid colour-mapped TGA
// header: id length 10, map present (PCX version 5), type 1 (PCX encoding),
// map first 8 and length 1 of 24-bit entries (from xmin 0x100 and ymin
// 0x1800), dims 4 x 4 (the PCX resolution fields), depth 8.
Bytes PcxThatIsAlsoTga () {
    Bytes bytes(128, 0);
    auto  put16 = [&](size_t offset, u32 v) {
        bytes[offset]     = (u8)v;
        bytes[offset + 1] = (u8)(v >> 8);
    };
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
    put16(4, 0x100);        // xmin
    put16(6, 0x1800);       // ymin
    put16(8, 0x103);        // xmax: 4 wide
    put16(10, 0x1803);      // ymax: 4 high
    put16(12, 4);           // horizontal resolution
    put16(14, 4);           // vertical resolution
    bytes[16] = 8;          // first byte of the 16-colour palette
    bytes[65] = 1;          // planes
    put16(66, 4);           // bytes per line
    put16(68, 2);           // grey
    for (u8 n = 0; n < 16; ++n)
        bytes.push_back((u8)(0x10 + 9 * n));
    return bytes;
}

// A TGA probe that took data before the others would read this as P 8 (or
// depalettized); the face must hand it to the PCX reader first.
TEST(GrImageLoad, TgaIsTriedOnlyAfterEveryOtherReader) {
    Bytes    file = PcxThatIsAlsoTga();
    unsigned format;
    Coord2u  dims;
    u32      levels;
    ASSERT_TRUE(ImgTgaProbe(file.data(), (u32)file.size(), &format, &dims, &levels)) << "both readers take it";
    EXPECT_EQ(format, (unsigned)GR_FORMAT_P8);
    ASSERT_TRUE(ImgPcxProbe(file.data(), (u32)file.size(), &format, &dims, &levels));

    void ** bits = nullptr;
    ASSERT_TRUE(GrImageLoadFromMemory((u32)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_L8);
    EXPECT_EQ(dims.x, 4u);
    EXPECT_EQ(dims.y, 4u);
    ASSERT_NE(bits, nullptr);
    for (u32 n = 0; n < 16; ++n)
        EXPECT_EQ(((u8 *)bits[0])[n], (u8)(0x10 + 9 * n)) << n;
    GrImageFree(bits);
}

// A colour-mapped 4 x 2 TGA, top row first, of 32-bit map entries (stored
// blue, green, red, alpha); pixel n takes entry n % entries.
Bytes TgaMapped (const std::vector<u32> & entries) {
    Bytes bytes = { 0, 1, 1, 0, 0, (u8)entries.size(), 0, 32, 0, 0, 0, 0, 4, 0, 2, 0, 8, 0x20 };
    for (u32 e : entries)
        for (int i = 0; i < 4; ++i)
            bytes.push_back((u8)(e >> (8 * i)));
    for (u32 n = 0; n < 8; ++n)
        bytes.push_back((u8)(n % entries.size()));
    return bytes;
}

TEST(GrImageLoad, PalettedImageWithoutPaletteOutBecomesTrueColour) {
    struct Case {
        std::vector<u32> entries;
        unsigned         format;     // without a palette out
    };
    const Case cases[] = {
        { { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF }, GR_FORMAT_RGB888 },
        { { 0xFFFF0000, 0x8000FF00, 0xFF0000FF }, GR_FORMAT_ARGB8888 },
        { { 0x00102030 }, GR_FORMAT_ARGB8888 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "second entry " << std::hex << c.entries[c.entries.size() > 1]);
        Bytes    file = TgaMapped(c.entries);
        void **  bits = nullptr;
        unsigned format;
        Coord2u  dims;
        u32      levels;
        ASSERT_TRUE(GrImageLoadFromMemory((u32)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels));
        EXPECT_EQ(format, c.format);
        ASSERT_NE(bits, nullptr);
        for (u32 n = 0; n < 8; ++n) {
            u32 want = c.entries[n % c.entries.size()];
            if (format == GR_FORMAT_RGB888) {
                const u8 * p = (const u8 *)bits[0] + 3 * n;
                EXPECT_EQ((u32)(p[0] | p[1] << 8 | p[2] << 16), want & 0xFFFFFF) << n;
            }
            else {
                EXPECT_EQ(((const u32 *)bits[0])[n], want) << n;
            }
        }
        GrImageFree(bits);

        // Only the format asked for: the same answer, without pixels.
        ASSERT_TRUE(GrImageLoadFromMemory((u32)file.size(), file.data(), nullptr, nullptr, &format, &dims, &levels));
        EXPECT_EQ(format, c.format);

        // With the palette out the indices and the palette come back.
        u32 * palette = nullptr;
        ASSERT_TRUE(GrImageLoadFromMemory((u32)file.size(), file.data(), &bits, &palette, &format, &dims, &levels));
        EXPECT_EQ(format, (unsigned)GR_FORMAT_P8);
        ASSERT_NE(palette, nullptr);
        for (u32 e = 0; e < c.entries.size(); ++e)
            EXPECT_EQ(palette[e], c.entries[e]) << e;
        EXPECT_EQ(((u8 *)bits[0])[7], (u8)(7 % c.entries.size()));
        GrImageFree(bits);
    }
}

// A DDS file of 8 x 8 DXT1 with two levels (32 and 8 bytes); a cube map
// holds six such faces, face f's bytes all 0x10 * f + their index.
Bytes DdsDxt1File (bool cube, u32 faces) {
    Bytes bytes(128, 0);
    auto  put = [&](size_t offset, u32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (u8)(v >> (8 * i));
    };
    memcpy(bytes.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0xA1007);
    put(12, 8);
    put(16, 8);
    put(28, 2);
    put(76, 32);
    put(80, 0x4);
    memcpy(&bytes[84], "DXT1", 4);
    put(108, 0x401008);
    put(112, cube ? 0xFE00 : 0);
    for (u32 face = 0; face < faces; ++face)
        for (u32 n = 0; n < 40; ++n)
            bytes.push_back((u8)(0x10 * face + n));
    return bytes;
}

TEST(GrImageLoad, CubeMapsReadAllSixFaces) {
    Bytes    file   = DdsDxt1File(true, 6);
    void **  bits   = nullptr;
    unsigned format = 0;
    Coord2u  dims   = {};
    u32      levels = 0;
    ASSERT_TRUE(GrImageLoadCubeFromMemory((u32)file.size(), file.data(), &bits, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT1);
    EXPECT_EQ(dims.x, 8u);
    EXPECT_EQ(dims.y, 8u);
    EXPECT_EQ(levels, 2u);
    ASSERT_NE(bits, nullptr);
    for (u32 face = 0; face < 6; ++face) {
        void ** table = (void **)bits[face];
        EXPECT_EQ(memcmp(table[0], &file[128 + 40 * face], 32), 0) << face;
        EXPECT_EQ(memcmp(table[1], &file[128 + 40 * face + 32], 8), 0) << face;
    }
    GrImageFree(bits);

    // Without bits only the description comes back.
    ASSERT_TRUE(GrImageLoadCubeFromMemory((u32)file.size(), file.data(), nullptr, &format, &dims, &levels));
    EXPECT_EQ(levels, 2u);

    // The plain image loader takes face 0.
    ASSERT_TRUE(GrImageLoadFromMemory((u32)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels));
    EXPECT_EQ(memcmp(bits[0], &file[128], 32), 0);
    GrImageFree(bits);
}

// The same cube claiming a mip count of 0: no face would be written.
Bytes DdsCubeOfNoLevels () {
    Bytes bytes = DdsDxt1File(true, 6);
    bytes[28]   = 0;
    return bytes;
}

TEST(GrImageLoad, OnlyWholeCubeMapsAreCubes) {
    const Bytes files[] = { DdsDxt1File(false, 6), DdsDxt1File(true, 5), ClearDxt1File(4, 4), Bytes(),
                            DdsCubeOfNoLevels() };
    for (const Bytes & file : files) {
        void **  bits   = (void **)1;
        unsigned format = 0;
        Coord2u  dims   = { 1, 1 };
        u32      levels = 1;
        EXPECT_FALSE(GrImageLoadCubeFromMemory((u32)file.size(), file.data(), &bits, &format, &dims, &levels))
            << &file - files;
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(format, (unsigned)GR_FORMATS);
        EXPECT_EQ(dims.x, 0u);
        EXPECT_EQ(levels, 0u);
    }
}

//============================================================================
// Writing by extension
//============================================================================
TEST(GrImageEncode, TheExtensionChoosesTheWriter) {
    struct Case {
        const wchar_t * name;
        const char *    magic;      // null: no writer
    } cases[] = {
        { L"qtex", "QTEX" },        { L"QTTX", "QTTX" },      { L"tree.Qtex", "QTEX" }, { L"a.b.qttx", "QTTX" },
        { L"dir.qtex\\x", nullptr }, { L"shot.png", nullptr }, { L"qtex.", nullptr },    { L"x.qtexx", nullptr },
        { L"x.qte", nullptr },       { L"x.bmpq", nullptr },    { L"x.JPG", nullptr },    { L"", nullptr },
    };
    void ** bits = GrImageAlloc(GR_FORMAT_DXT1, { 8, 8 }, 0, nullptr);
    for (u32 n = 0; n < GrImageCalcLevelCount({ 8, 8 }); ++n)
        memset(bits[n], 0x5A, n == 0 ? 32 : 8);
    for (const Case & c : cases) {
        TArray<u8> out;
        out.SetCount(3);
        bool encoded = GrImageEncodeFile(&out, c.name, bits, nullptr, GR_FORMAT_DXT1, { 8, 8 }, 0);
        EXPECT_EQ(encoded, c.magic != nullptr) << &c - cases;
        EXPECT_EQ(out.Chunk(), 65536u);
        if (!c.magic) {
            EXPECT_EQ(out.Count(), 0u);
            continue;
        }
        ASSERT_GE(out.Count(), 12u);
        EXPECT_EQ(memcmp(out.Data(), c.magic, 4), 0);
        // Every level of the chain (8, 4, 2, 1) follows the header.
        unsigned format;
        Coord2u  dims;
        u32      levels;
        ASSERT_TRUE(ImgQtexProbe(out.Data(), out.Count(), &format, &dims, &levels));
        EXPECT_EQ(levels, 4u);
    }
    // A level limit cuts the chain.
    TArray<u8> two;
    ASSERT_TRUE(GrImageEncodeFile(&two, L"qtex", bits, nullptr, GR_FORMAT_DXT1, { 8, 8 }, 2));
    unsigned format;
    Coord2u  dims;
    u32      levels;
    ASSERT_TRUE(ImgQtexProbe(two.Data(), two.Count(), &format, &dims, &levels));
    EXPECT_EQ(levels, 2u);
    // A format the writer cannot store.
    void ** argb = GrImageAlloc(GR_FORMAT_ARGB8888, { 4, 4 }, 1, nullptr);
    EXPECT_FALSE(GrImageEncodeFile(&two, L"qtex", argb, nullptr, GR_FORMAT_ARGB8888, { 4, 4 }, 1));
    GrImageFree(argb);
    GrImageFree(bits);
}

// The image file writers chosen by extension, each read back through the
// loader's probes; a writer that does not take the format leaves nothing.
TEST(GrImageEncode, FileWritersLoadBack) {
    struct Case {
        const wchar_t * name;
        unsigned        format;
        u32             levelLimit;
        bool            written;
        u32             levels;     // read back
    } cases[] = {
        { L"x.bmp", GR_FORMAT_RGB888, 1, true, 1 },    { L"x.RLE", GR_FORMAT_P8, 1, true, 1 },
        { L"x.pcx", GR_FORMAT_RGB888, 1, true, 1 },    { L"x.dcx", GR_FORMAT_L8, 0, true, 4 },
        { L"x.psd", GR_FORMAT_ARGB8888, 1, true, 1 },  { L"x.bmp", GR_FORMAT_DXT1, 1, false, 0 },
        { L"x.bmp", GR_FORMAT_RGB888, 0, false, 0 },   { L"x.pcx", GR_FORMAT_ARGB8888, 1, false, 0 },
        { L"x.psd", GR_FORMAT_RGB565, 1, false, 0 },   { L"x.raw", GR_FORMAT_P8, 1, false, 0 },
    };
    const Coord2u dims = { 8, 6 };
    u32           palette[256];
    for (u32 i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i * 0x00030507u;
    for (const Case & c : cases) {
        void ** bits  = GrImageAlloc(c.format, dims, 0, nullptr);
        u32     chain = GrImageCalcLevelCount(dims);
        for (u32 n = 0; n < chain; ++n) {
            u32 size = ImgCalcFormatLevelSize(c.format, dims, n);
            for (u32 i = 0; i < size; ++i)
                ((u8 *)bits[n])[i] = (u8)(i * 29 + n * 7 + 1);
        }
        TArray<u8> out;
        bool       written = GrImageEncodeFile(&out, c.name, bits, palette, c.format, dims, c.levelLimit);
        EXPECT_EQ(written, c.written) << &c - cases;
        if (!written) {
            EXPECT_EQ(out.Count(), 0u) << &c - cases;
            GrImageFree(bits);
            continue;
        }
        void **  read        = nullptr;
        u32 *    readPalette = nullptr;
        unsigned format;
        Coord2u  readDims;
        u32      levels;
        ASSERT_TRUE(GrImageLoadFromMemory(out.Count(), out.Data(), &read, &readPalette, &format, &readDims, &levels))
            << &c - cases;
        EXPECT_EQ(format, c.format) << &c - cases;
        EXPECT_EQ(readDims.x, dims.x);
        EXPECT_EQ(readDims.y, dims.y);
        ASSERT_EQ(levels, c.levels) << &c - cases;
        for (u32 n = 0; n < levels; ++n)
            EXPECT_EQ(memcmp(read[n], bits[n], ImgCalcFormatLevelSize(c.format, dims, n)), 0) << &c - cases << " " << n;
        if (c.format == GR_FORMAT_P8) {
            ASSERT_NE(readPalette, nullptr);
            EXPECT_EQ(memcmp(readPalette, palette, sizeof(palette)), 0);
        }
        GrImageFree(read);
        GrImageFree(bits);
    }
    // Raw files are written only: the bytes of level 0.
    void ** bits = GrImageAlloc(GR_FORMAT_RGB888, dims, 0, nullptr);
    memset(bits[0], 0x3C, 8 * 6 * 3);
    TArray<u8> raw;
    ASSERT_TRUE(GrImageEncodeFile(&raw, L"x.raw", bits, nullptr, GR_FORMAT_RGB888, dims, 1));
    ASSERT_EQ(raw.Count(), 8u * 6 * 3);
    EXPECT_EQ(memcmp(raw.Data(), bits[0], raw.Count()), 0);
    GrImageFree(bits);
}

// The platform's encoder writes one XRGB 8888 level under "jpg"; a whole
// chain is more than it takes.
TEST(GrImageEncode, JpgExtensionWritesAJpegFile) {
    void ** bits = GrImageAlloc(GR_FORMAT_XRGB8888, { 16, 16 }, 0, nullptr);
    for (u32 n = 0; n < 16 * 16; ++n)
        ((u32 *)bits[0])[n] = 0x00102030 + n;
    struct Case {
        const wchar_t * name;
        u32             levelLimit;
        bool            written;
    } cases[] = {
        { L"x.jpg", 1, true }, { L"shot.JPG", 1, true }, { L"jpg", 1, true }, { L"x.jpeg", 1, false },
        { L"x.jpg", 0, false },
    };
    for (const Case & c : cases) {
        TArray<u8> out;
        EXPECT_EQ(GrImageEncodeFile(&out, c.name, bits, nullptr, GR_FORMAT_XRGB8888, { 16, 16 }, c.levelLimit),
                  c.written)
            << &c - cases;
        if (!c.written)
            continue;
        // Start and end of image markers.
        ASSERT_GE(out.Count(), 4u) << &c - cases;
        EXPECT_EQ(out[0], 0xFF);
        EXPECT_EQ(out[1], 0xD8);
        EXPECT_EQ(out[out.Count() - 2], 0xFF);
        EXPECT_EQ(out[out.Count() - 1], 0xD9);
    }
    GrImageFree(bits);
}

TEST(GrImageEncode, DdsAndTgaFilesLoadBack) {
    struct Case {
        const wchar_t * name;
        unsigned        format;
        u32             levels;         // written and read back
        unsigned        loadedFormat;   // without a palette out
    } cases[] = {
        { L"shot.DDS", GR_FORMAT_ARGB4444, 4, GR_FORMAT_ARGB4444 },
        { L"dds", GR_FORMAT_DXT5, 4, GR_FORMAT_DXT5 },
        { L"shot.tga", GR_FORMAT_RGB888, 1, GR_FORMAT_RGB888 },
        { L"x.Tga", GR_FORMAT_A8, 1, GR_FORMAT_A8 },
        { L"tga", GR_FORMAT_P8, 1, GR_FORMAT_RGB888 },
    };
    for (const Case & c : cases) {
        u32 *   palette = nullptr;
        void ** bits    = GrImageAlloc(c.format, { 8, 8 }, 0, &palette);
        u32     chain   = GrImageCalcLevelCount({ 8, 8 });
        for (u32 n = 0; n < chain; ++n) {
            u32 bytes = ImgCalcFormatLevelSize(c.format, { 8, 8 }, n);
            for (u32 b = 0; b < bytes; ++b)
                ((u8 *)bits[n])[b] = (u8)(b * 37 + n);
        }
        if (palette)
            for (u32 e = 0; e < 256; ++e)
                palette[e] = 0xFF000000 | e * 0x00010101;
        TArray<u8> out;
        ASSERT_TRUE(GrImageEncodeFile(&out, c.name, bits, palette, c.format, { 8, 8 }, c.levels)) << c.name;

        void **  read = nullptr;
        unsigned format;
        Coord2u  dims;
        u32      levels;
        ASSERT_TRUE(GrImageLoadFromMemory(out.Count(), out.Data(), &read, nullptr, &format, &dims, &levels))
            << c.name;
        EXPECT_EQ(format, c.loadedFormat) << c.name;
        EXPECT_EQ(dims.x, 8u);
        EXPECT_EQ(levels, c.levels) << c.name;
        if (format == c.format) {
            for (u32 n = 0; n < levels; ++n)
                EXPECT_EQ(memcmp(read[n], bits[n], ImgCalcFormatLevelSize(c.format, { 8, 8 }, n)), 0)
                    << c.name << " level " << n;
        }
        else {
            // Grey palette entries: each index comes back as its grey.
            for (u32 p = 0; p < 64; ++p) {
                u8 index = ((u8 *)bits[0])[p];
                EXPECT_EQ(((u8 *)read[0])[3 * p], index) << p;
                EXPECT_EQ(((u8 *)read[0])[3 * p + 2], index) << p;
            }
        }
        GrImageFree(read);
        GrImageFree(bits);
    }
}

TEST(GrImageEncode, Preconditions) {
    void ** bits = GrImageAlloc(GR_FORMAT_DXT1, { 4, 4 }, 1, nullptr);
    EXPECT_ASSERTION(GrImageEncodeFile(nullptr, L"qtex", bits, nullptr, GR_FORMAT_DXT1, { 4, 4 }, 1), "fileData");
    TArray<u8> out;
    EXPECT_ASSERTION(GrImageEncodeFile(&out, L"qtex", bits, nullptr, GR_FORMAT_P8, { 4, 4 }, 1),
                     "palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    GrImageFree(bits);
}

TEST(GrImageFile, WrittenFilesLoadBack) {
    std::wstring root = TestScratchFolder(L"GrImageScratch");
    std::wstring path = root + L"\\stone.QTEX";
    void **      bits = GrImageAlloc(GR_FORMAT_DXT5, { 16, 8 }, 0, nullptr);
    u32          chain = GrImageCalcLevelCount({ 16, 8 });
    for (u32 n = 0; n < chain; ++n) {
        u32 blocks = n == 0 ? 8 : n == 1 ? 2 : 1;
        for (u32 w = 0; w < 4 * blocks; ++w)
            ((u32 *)bits[n])[w] = 0x9E3779B9u * (w + 1) + n;
    }
    ASSERT_TRUE(GrImageWriteFile(path.c_str(), bits, nullptr, GR_FORMAT_DXT5, { 16, 8 }, 0));

    void **  read = nullptr;
    unsigned format;
    Coord2u  dims;
    u32      levels;
    ASSERT_TRUE(GrImageLoadFile(path.c_str(), &read, nullptr, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT5);
    EXPECT_EQ(levels, chain);
    for (u32 n = 0; n < chain; ++n) {
        u32 blocks = n == 0 ? 8 : n == 1 ? 2 : 1;
        EXPECT_EQ(memcmp(read[n], bits[n], 16 * blocks), 0) << n;
    }
    GrImageFree(read);

    std::wstring png = root + L"\\stone.png";
    EXPECT_FALSE(GrImageWriteFile(png.c_str(), bits, nullptr, GR_FORMAT_DXT5, { 16, 8 }, 0));
    EXPECT_EQ(GetFileAttributesW(png.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(GrImageLoadFile((root + L"\\missing.qtex").c_str(), &read, nullptr, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMATS);
    GrImageFree(bits);
    TestRemoveTree(root);
}

//============================================================================
// Conversions
//============================================================================
TEST(GrImageConvert, BltConvertsEveryLevel) {
    void ** argb = GrImageAlloc(GR_FORMAT_ARGB8888, { 4, 2 }, 0, nullptr);
    void ** rgb  = GrImageAlloc(GR_FORMAT_RGB565, { 4, 2 }, 0, nullptr);
    const u32 colours[] = { 0xFFFF00FF, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF };
    const u16 packed[]  = { 0xF81F, 0x07E0, 0x001F, 0xFFFF };
    u32 chain = GrImageCalcLevelCount({ 4, 2 });
    ASSERT_EQ(chain, 3u);
    for (u32 n = 0; n < chain; ++n)
        for (u32 p = 0; p < (8u >> (2 * n) ? 8u >> (2 * n) : 1); ++p)
            ((u32 *)argb[n])[p] = colours[(p + n) % 4];
    GrImageBlt(rgb, nullptr, GR_FORMAT_RGB565, argb, nullptr, GR_FORMAT_ARGB8888, { 4, 2 }, 0, 0);
    for (u32 n = 0; n < chain; ++n)
        for (u32 p = 0; p < (8u >> (2 * n) ? 8u >> (2 * n) : 1); ++p)
            EXPECT_EQ(((u16 *)rgb[n])[p], packed[(p + n) % 4]) << n << " " << p;
    EXPECT_ASSERTION(GrImageBlt(rgb, nullptr, GR_FORMAT_P8, argb, nullptr, GR_FORMAT_ARGB8888, { 4, 2 }, 0, 0),
                     "destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)");
    GrImageFree(rgb);
    GrImageFree(argb);
}

TEST(GrImageConvert, BuildMipsFillsOnlyMissingLevels) {
    void ** bits  = GrImageAlloc(GR_FORMAT_RGB565, { 8, 8 }, 0, nullptr);
    u32     chain = GrImageCalcLevelCount({ 8, 8 });
    for (u32 n = 0; n < chain; ++n) {
        u32 pixels = (8u >> n) * (8u >> n);
        for (u32 p = 0; p < pixels; ++p)
            ((u16 *)bits[n])[p] = n == 0 ? 0x07E0 : 0x1234;
    }
    // Every level provided: nothing changes.
    GrImageBuildMips(bits, nullptr, GR_FORMAT_RGB565, { 8, 8 }, chain, 0, 0.0f);
    EXPECT_EQ(((u16 *)bits[1])[0], 0x1234);
    // From level 0 of one colour, every level is that colour.
    GrImageBuildMips(bits, nullptr, GR_FORMAT_RGB565, { 8, 8 }, 1, 0, 0.0f);
    for (u32 n = 1; n < chain; ++n)
        for (u32 p = 0; p < (8u >> n) * (8u >> n); ++p)
            EXPECT_EQ(((u16 *)bits[n])[p], 0x07E0) << n << " " << p;
    EXPECT_ASSERTION(GrImageBuildMips(bits, nullptr, GR_FORMAT_RGB565, { 8, 8 }, 0, 0, 0.0f), "levelsProvided");
    GrImageFree(bits);
}

TEST(GrImageConvert, ScaleThroughTrueColour) {
    void ** source = GrImageAlloc(GR_FORMAT_RGB565, { 8, 8 }, 1, nullptr);
    void ** dest   = GrImageAlloc(GR_FORMAT_RGB565, { 2, 4 }, 1, nullptr);
    for (u32 p = 0; p < 64; ++p)
        ((u16 *)source[0])[p] = 0xF800;
    GrImageScale(dest, nullptr, GR_FORMAT_RGB565, { 2, 4 }, source, nullptr, GR_FORMAT_RGB565, { 8, 8 }, 1.0f);
    for (u32 p = 0; p < 8; ++p)
        EXPECT_EQ(((u16 *)dest[0])[p], 0xF800) << p;
    EXPECT_ASSERTION(GrImageScale(dest, nullptr, GR_FORMAT_RGB565, { 0, 4 }, source, nullptr, GR_FORMAT_RGB565,
                                  { 8, 8 }, 1.0f),
                     "destDims.x");
    GrImageFree(dest);
    GrImageFree(source);
}

} // namespace GrImageTest
