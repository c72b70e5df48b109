// ImgQtexTest: the compressed texture files against fixtures written byte by byte, round trips, expansion and damaged files.
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgQtex.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace QtexTest {

typedef std::vector<u8> Bytes;

//============================================================================
// Fixture writing: little-endian fields appended in file order.
//============================================================================
struct FileText {
    Bytes bytes;

    FileText & Chars (const char * text) {
        while (*text)
            bytes.push_back((u8)*text++);
        return *this;
    }
    FileText & U16 (u32 v) {
        bytes.push_back((u8)v);
        bytes.push_back((u8)(v >> 8));
        return *this;
    }
    FileText & U32 (u32 v) {
        for (unsigned i = 0; i < 4; ++i)
            bytes.push_back((u8)(v >> (8 * i)));
        return *this;
    }
    FileText & Fill (size_t count, u8 value) {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    FileText & Header (const char * magic, const char * fourCC, u32 width, u32 height) {
        return Chars(magic).Chars(fourCC).U16(width).U16(height);
    }
};

// A bit string ("1", "0", spaces ignored) as 32-bit words, first bit in bit
// 31 of the first word, the last word padded with zeros.
std::vector<u32> BitWords (const std::string & bits) {
    std::vector<u32> words;
    unsigned         used = 0;
    for (char c : bits) {
        if (c != '0' && c != '1')
            continue;
        if (used % 32 == 0)
            words.push_back(0);
        if (c == '1')
            words.back() |= 1u << (31 - used % 32);
        ++used;
    }
    return words;
}

u32 Word (const Bytes & bytes, size_t offset) {
    return (u32)bytes[offset] | (u32)bytes[offset + 1] << 8 | (u32)bytes[offset + 2] << 16 |
           (u32)bytes[offset + 3] << 24;
}

u32 BlockWordsOf (unsigned format) {
    return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 2 : 4;
}

u32 BlockCount (Coord2u dims, u32 level) {
    u32 w = dims.x >> level ? dims.x >> level : 1;
    u32 h = dims.y >> level ? dims.y >> level : 1;
    return ((w + 3) / 4) * ((h + 3) / 4);
}

// An image block whose levels are given as words, freed on destruction.
struct Image {
    unsigned format;
    Coord2u  dims;
    u32      levels;
    void **  bits;

    Image (unsigned format, Coord2u dims, u32 levels) : format(format), dims(dims), levels(levels) {
        bits = ImgMemAllocFormat(format, dims, levels, nullptr);
        for (u32 n = 0; n < levels; ++n)
            memset(bits[n], 0xCD, BlockCount(dims, n) * BlockWordsOf(format) * 4);
    }
    ~Image () { MemFree(bits); }
    Image (const Image &)             = delete;
    Image & operator= (const Image &) = delete;

    u32 * Block (u32 level, u32 block) { return (u32 *)bits[level] + block * BlockWordsOf(format); }
    std::vector<u32> Level (u32 level) const {
        const u32 * words = (const u32 *)bits[level];
        return std::vector<u32>(words, words + BlockCount(dims, level) * BlockWordsOf(format));
    }
};

Bytes Write (const Image & image, u32 magic = QTEX_MAGIC) {
    TArray<u8> out;
    EXPECT_TRUE(ImgQtexWrite(image.bits, image.format, image.dims, image.levels, magic, &out));
    return Bytes(out.Data(), out.Data() + out.Count());
}

// Probes and reads a file into a new image; null when the probe refuses.
std::unique_ptr<Image> Read (const Bytes & file) {
    unsigned format = 99;
    Coord2u  dims   = {};
    u32      levels = 0;
    if (!ImgQtexProbe(file.data(), (u32)file.size(), &format, &dims, &levels))
        return nullptr;
    auto image = std::make_unique<Image>(format, dims, levels);
    ImgQtexReadLevels(file.data(), (u32)file.size(), format, dims, levels, image->bits, nullptr);
    return image;
}

// Widening by bit replication, as the colour of a half is defined.
u32 Rgb565ToArgb (u32 c) {
    u32 r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return 0xFF000000 | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

//============================================================================
// The writer's coded levels, byte by byte
//============================================================================
TEST(QtexWriter, ClearDxt1BlockIsOneRunOfOneCodedBlock) {
    Image image(GR_FORMAT_DXT1, { 4, 4 }, 1);
    image.Block(0, 0)[0] = 0x12341234;     // c0 = c1
    image.Block(0, 0)[1] = 0xFFFFFFFF;
    Bytes expected = FileText().Header("QTEX", "DXT1", 4, 4).U32(12).U32(QTEX_CODE_CLEAR).U32(0xC0000000).bytes;
    EXPECT_EQ(Write(image), expected);

    auto read = Read(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Level(0), (std::vector<u32>{ 0xFFFFFFFE, 0xFFFFFFFF }));
}

TEST(QtexWriter, ConstantAlphaDxt3HasNoExplicitData) {
    // Four blocks of alpha 0xF, each an opaque pure red (c0 > c1, indices 0).
    Image image(GR_FORMAT_DXT3, { 8, 8 }, 1);
    for (u32 b = 0; b < 4; ++b) {
        u32 * block = image.Block(0, b);
        block[0] = block[1] = 0xFFFFFFFF;
        block[2] = 0xF800 | 0x0000 << 16;
        block[3] = 0;
    }
    // Alpha: value 1111, run 4 ("00" 1101), kind 2 ("11"); colour: FF0000,
    // run 4, kind 1 ("1").
    std::vector<u32> stream = BitWords("1111 001101 11  11111111 00000000 00000000 001101 1");
    FileText expected = FileText().Header("QTEX", "DXT3", 8, 8).U32(8 + 4 * (u32)stream.size());
    expected.U32(QTEX_CODE_ALPHA4 | QTEX_CODE_COLOR);
    for (u32 w : stream)
        expected.U32(w);
    EXPECT_EQ(Write(image), expected.bytes);

    auto read = Read(expected.bytes);
    ASSERT_TRUE(read);
    for (u32 b = 0; b < 4; ++b) {
        const u32 * block = read->Block(0, b);
        EXPECT_EQ(block[0], 0xFFFFFFFF);
        EXPECT_EQ(block[1], 0xFFFFFFFF);
        u32 pixels[16];
        ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
        for (u32 p : pixels)
            EXPECT_EQ(p, 0xFFFF0000) << "block " << b;
    }
}

TEST(QtexWriter, RunOfNineteenIsEighteenThenOne) {
    Image image(GR_FORMAT_DXT1, { 76, 4 }, 1);
    for (u32 b = 0; b < 19; ++b) {
        image.Block(0, b)[0] = 0x00000000;
        image.Block(0, b)[1] = 0xFFFFFFFF;
    }
    // "01" run 18, "1" kind 1, "1" run 1, "1" kind 1.
    Bytes expected = FileText().Header("QTEX", "DXT1", 76, 4).U32(12).U32(QTEX_CODE_CLEAR).U32(0x78000000).bytes;
    EXPECT_EQ(Write(image), expected);
    auto read = Read(expected);
    ASSERT_TRUE(read);
    for (u32 b = 0; b < 19; ++b)
        EXPECT_EQ(read->Block(0, b)[0], 0xFFFFFFFE) << b;
}

TEST(QtexWriter, RunLengthsAndKindsReadBack) {
    // DXT5 first halves: runs of every length 1 to 20 of alternating kinds
    // 1 (alpha 0) and 2 (the best alpha), with stored halves between.
    const u32 best = 0x80;
    Image     image(GR_FORMAT_DXT5, { 4 * 256, 4 }, 1);
    std::mt19937 random(7);
    u32 b = 0;
    for (u32 run = 1; run <= 20 && b < 256; ++run) {
        for (u32 i = 0; i < run && b < 256; ++i, ++b) {
            u32 * block = image.Block(0, b);
            block[0]    = run & 1 ? 0 : best * 0x0101;
            block[1]    = 0;
            block[2]    = random() | 1;     // noisy colours: stored
            block[3]    = random() | 0x100;
        }
        if (b < 256) {
            u32 * block = image.Block(0, b++);
            block[0]    = 0xFF00 | (random() & 0xFFFF0000) | 0x10000;     // not solid: stored
            block[1]    = random() | 0x80000000;
            block[2]    = random() | 1;
            block[3]    = random() | 0x100;
        }
    }
    for (; b < 256; ++b) {
        u32 * block = image.Block(0, b);
        block[0]    = best * 0x0101;
        block[1]    = 0;
        block[2]    = random() | 1;
        block[3]    = random() | 0x100;
    }
    Bytes file = Write(image);
    EXPECT_EQ(Word(file, 16), (u32)QTEX_CODE_ALPHA8);
    EXPECT_EQ(Word(file, 20) >> 24, best);
    auto read = Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Level(0), image.Level(0));
}

TEST(QtexWriter, SolidAlphaOfValueZeroReadsAsZeroHalf) {
    // a0 = 255, a1 = 0, all indices 1: every pixel has alpha 0.
    Image image(GR_FORMAT_DXT5, { 4, 4 }, 1);
    u32 * block = image.Block(0, 0);
    // Bytes 2 to 7 hold sixteen 3-bit indices of 1: 0x249249249249.
    u64 indices = 0x249249249249ull;
    block[0] = 0x00FF | (u32)(indices & 0xFFFF) << 16;
    block[1] = (u32)(indices >> 16);
    block[2] = 0x0000F800;
    block[3] = 0x12345678;
    ASSERT_TRUE(ImgQtexIsSolidAlpha(block));
    ASSERT_EQ(ImgQtexBlockAlpha(block), 0u);

    Bytes file = Write(image);
    EXPECT_EQ(Word(file, 16) & QTEX_CODE_ALPHA8, (u32)QTEX_CODE_ALPHA8);
    auto read = Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Block(0, 0)[0], 0u);
    EXPECT_EQ(read->Block(0, 0)[1], 0u);
    EXPECT_EQ(read->Block(0, 0)[2], 0x0000F800u);
    EXPECT_EQ(read->Block(0, 0)[3], 0x12345678u);
    u32 pixels[16];
    ImgDxtDecodeBlock(pixels, read->Block(0, 0), IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    for (u32 p : pixels)
        EXPECT_EQ(p >> 24, 0u);
}

TEST(QtexWriter, AlternatingAlphaNibblesAreStored) {
    Image image(GR_FORMAT_DXT3, { 4, 4 }, 1);
    u32 * block = image.Block(0, 0);
    block[0] = block[1] = 0x12121212;
    block[2] = 0x0000F800;
    block[3] = 0x1B1B1B1B;
    Bytes file = Write(image);
    EXPECT_EQ(Word(file, 16), 0u);
    EXPECT_EQ(Word(file, 12), 8u + 16u);
    auto read = Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Level(0), image.Level(0));
}

TEST(QtexWriter, BestAlphaIsTheFirstToLeadAlone) {
    // Constant alphas in block order; the best value is the first whose
    // count passes every count before it, later ties do not take over.
    struct Case {
        std::vector<u32> alphas;
        u32              best;
    } cases[] = { { { 5, 5, 7, 7 }, 5 }, { { 5, 7, 7 }, 7 }, { { 0, 0, 9, 3, 3, 9 }, 3 }, { { 2, 0xF, 0xF, 2, 2 }, 2 } };
    for (const Case & c : cases) {
        Image image(GR_FORMAT_DXT3, { 4 * (u32)c.alphas.size(), 4 }, 1);
        for (u32 b = 0; b < c.alphas.size(); ++b) {
            u32 * block = image.Block(0, b);
            block[0] = block[1] = c.alphas[b] * 0x11111111u;
            block[2] = 0x1234F800 + b;      // stored colours
            block[3] = 0x1B1B1B1B;
        }
        Bytes file = Write(image);
        EXPECT_EQ(Word(file, 16), (u32)QTEX_CODE_ALPHA4);
        EXPECT_EQ(Word(file, 20) >> 28, c.best) << c.alphas.size();
        auto read = Read(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Level(0), image.Level(0));
    }
}

TEST(QtexWriter, EqualCountsChooseTheSmallerColour) {
    // Five green then five blue solid blocks, interleaved; blue (0x0000FF)
    // is numerically smaller than green (0x00FF00).
    Image image(GR_FORMAT_DXT1, { 40, 4 }, 1);
    for (u32 b = 0; b < 10; ++b) {
        image.Block(0, b)[0] = b & 1 ? 0x001F : 0x07E0;     // c0 > c1 = 0
        image.Block(0, b)[1] = 0;
    }
    Bytes file = Write(image);
    EXPECT_EQ(Word(file, 16), (u32)QTEX_CODE_COLOR);
    EXPECT_EQ(Word(file, 20) >> 8, 0x0000FFu);
    auto read = Read(file);
    ASSERT_TRUE(read);
    for (u32 b = 0; b < 10; ++b) {
        u32 pixels[16];
        ImgDxtDecodeBlock(pixels, read->Block(0, b), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        EXPECT_EQ(pixels[7], b & 1 ? 0xFF0000FFu : 0xFF00FF00u) << b;
    }
}

//============================================================================
// Terrain textures
//============================================================================
void QtexMirrorPixels (u32 (&pixels)[16], bool x, bool y) {
    u32 copy[16];
    memcpy(copy, pixels, sizeof(copy));
    for (u32 row = 0; row < 4; ++row)
        for (u32 col = 0; col < 4; ++col)
            pixels[row * 4 + col] = copy[(y ? 3 - row : row) * 4 + (x ? 3 - col : col)];
}

TEST(QtexTerrain, BordersAreNotStoredAndComeBackMirrored) {
    Image image(GR_FORMAT_DXT3, { 256, 256 }, 2);
    std::mt19937 random(19);
    for (u32 n = 0; n < 2; ++n)
        for (u32 b = 0; b < BlockCount(image.dims, n); ++b)
            for (u32 w = 0; w < 4; ++w)
                image.Block(n, b)[w] = random() | (w == 2 ? 0x10000 : 0);
    Bytes texture = Write(image, QTEX_MAGIC);
    Bytes terrain = Write(image, QTTX_MAGIC);

    u32 level0 = Word(texture, 12);
    EXPECT_EQ(level0, 8u + 4096u * 16u);
    EXPECT_EQ(Word(terrain, 12), level0 - 960u * 16u);
    EXPECT_EQ(Word(terrain, 16), (u32)QTEX_CODE_BORDERS);
    EXPECT_EQ(Word(texture, 12 + level0), 8u + 1024u * 16u);
    EXPECT_EQ(Word(terrain, 12 + Word(terrain, 12)), 8u + 1024u * 16u);
    EXPECT_EQ(terrain.size(), texture.size() - 960u * 16u);

    auto read = Read(terrain);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Level(1), image.Level(1));
    const u32 border = TERRAIN_BORDERS;
    unsigned  borders = 0;
    for (u32 by = 0; by < 64; ++by) {
        for (u32 bx = 0; bx < 64; ++bx) {
            bool mx = (border >> (bx % 32)) & 1, my = (border >> (by % 32)) & 1;
            u32  got[16], want[16];
            ImgDxtDecodeBlock(got, read->Block(0, by * 64 + bx), IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
            if (!mx && !my) {
                EXPECT_EQ(memcmp(read->Block(0, by * 64 + bx), image.Block(0, by * 64 + bx), 16), 0);
                continue;
            }
            ++borders;
            u32 sx = mx ? bx ^ 3 : bx, sy = my ? by ^ 3 : by;
            ImgDxtDecodeBlock(want, image.Block(0, sy * 64 + sx), IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN);
            QtexMirrorPixels(want, mx, my);
            ASSERT_EQ(memcmp(got, want, sizeof(got)), 0) << "block " << bx << ", " << by;
        }
    }
    EXPECT_EQ(borders, 960u);
}

TEST(QtexTerrain, OtherFormatsAndSizesKeepEveryBlock) {
    struct Case {
        unsigned format;
        Coord2u  dims;
    } cases[] = { { GR_FORMAT_DXT5, { 256, 256 } }, { GR_FORMAT_DXT3, { 128, 128 } }, { GR_FORMAT_DXT2, { 256, 128 } } };
    for (const Case & c : cases) {
        Image image(c.format, c.dims, 1);
        std::mt19937 random(c.format);
        for (u32 b = 0; b < BlockCount(c.dims, 0); ++b)
            for (u32 w = 0; w < 4; ++w)
                image.Block(0, b)[w] = random() | (w == 2 ? 0x10000 : 0);
        Bytes terrain = Write(image, QTTX_MAGIC);
        EXPECT_EQ(Word(terrain, 16), 0u) << c.format;
        EXPECT_EQ(Word(terrain, 12), 8u + BlockCount(c.dims, 0) * 16u);
    }
}

// The level records of a file, header included, one string of bytes each.
std::vector<Bytes> QtexRecords (const Bytes & file) {
    std::vector<Bytes> records;
    for (size_t offset = 12; offset + 8 <= file.size(); offset += Word(file, offset))
        records.emplace_back(file.begin() + offset, file.begin() + offset + Word(file, offset));
    return records;
}

void QtexFillNoise (Image & image, u32 seed) {
    std::mt19937 random(seed);
    for (u32 n = 0; n < image.levels; ++n)
        for (u32 b = 0; b < BlockCount(image.dims, n); ++b)
            for (u32 w = 0; w < BlockWordsOf(image.format); ++w)
                image.Block(n, b)[w] = random() | (w == 2 ? 0x10000 : 0);
}

TEST(QtexTerrain, BorderFlagIsTakenOnAnyLevelAndAppliedBySize) {
    // A 256 x 256 DXT3 level written with its borders, and the same level
    // as read from that file: the reference for wherever such a record lies.
    Image inner(GR_FORMAT_DXT3, { 256, 256 }, 1);
    QtexFillNoise(inner, 41);
    Bytes terrain = Write(inner, QTTX_MAGIC);
    auto  rebuilt = Read(terrain);
    ASSERT_TRUE(rebuilt);
    Bytes bordered = QtexRecords(terrain).at(0);
    ASSERT_EQ(Word(bordered, 4), (u32)QTEX_CODE_BORDERS);

    // Level 1 of a 512 x 512 file, in both magics: its borders are rebuilt.
    Image top(GR_FORMAT_DXT3, { 512, 512 }, 1);
    QtexFillNoise(top, 43);
    Bytes level0 = QtexRecords(Write(top)).at(0);
    for (const char * magic : { "QTTX", "QTEX" }) {
        FileText file = FileText().Header(magic, "DXT3", 512, 512);
        file.bytes.insert(file.bytes.end(), level0.begin(), level0.end());
        file.bytes.insert(file.bytes.end(), bordered.begin(), bordered.end());
        auto read = Read(file.bytes);
        ASSERT_TRUE(read) << magic;
        ASSERT_EQ(read->levels, 2u);
        EXPECT_EQ(read->Level(0), top.Level(0)) << magic;
        EXPECT_EQ(read->Level(1), rebuilt->Level(0)) << magic;
    }

    // Where the level is not a 256 x 256 DXT2 or DXT3 one the flag is passed
    // over: every block is read from the record as written.
    struct Case {
        unsigned format;
        Coord2u  dims;
    } cases[] = { { GR_FORMAT_DXT3, { 128, 128 } }, { GR_FORMAT_DXT5, { 256, 256 } }, { GR_FORMAT_DXT1, { 256, 256 } },
                  { GR_FORMAT_DXT2, { 256, 128 } } };
    for (const Case & c : cases) {
        Image image(c.format, c.dims, 1);
        QtexFillNoise(image, c.format + c.dims.y);
        Bytes file = Write(image, QTTX_MAGIC);
        ASSERT_EQ(Word(file, 16), 0u) << c.format;
        file[16] = QTEX_CODE_BORDERS;
        auto read = Read(file);
        ASSERT_TRUE(read) << c.format << " " << c.dims.y;
        EXPECT_EQ(read->Level(0), image.Level(0)) << c.format << " " << c.dims.y;
    }
}

//============================================================================
// Round trips of the eight formats
//============================================================================
// Noise blocks mixed with the shapes each coder stores as a kind, in the
// form its decoder gives back, so that the bytes must return unchanged.
void QtexFillRandom (Image & image, std::mt19937 & random) {
    bool dxt1     = image.format == GR_FORMAT_DXT1;
    u32  words    = BlockWordsOf(image.format);
    bool hasFirst = image.format != GR_FORMAT_DXT1;
    bool hasColor = image.format != GR_FORMAT_DXTA;
    u32  colorAt  = hasFirst && hasColor ? 2 : 0;
    bool alpha4   = image.format == GR_FORMAT_DXT2 || image.format == GR_FORMAT_DXT3;
    bool alpha8   = image.format >= GR_FORMAT_DXT4 && image.format <= GR_FORMAT_DXTL;

    // A few colours a solid half gives back exactly.
    std::vector<std::pair<u32, u32>> solids;
    while (solids.size() < 3) {
        u32 color = Rgb565ToArgb(random() & 0xFFFF);
        u32 half[2];
        ImgDxtSolidColorBlock(half, color, dxt1);
        if (ImgQtexBlockColor(half) == color && (half[1] == 0 || half[1] == 0x55555555 || half[1] == 0xAAAAAAAA ||
                                                 half[1] == 0xFFFFFFFF))
            solids.push_back({ half[0], half[1] });
    }
    u32 alphaBest = 1 + random() % 15;
    u32 alpha8Best = 1 + random() % 255;
    for (u32 n = 0; n < image.levels; ++n) {
        for (u32 b = 0; b < BlockCount(image.dims, n); ++b) {
            u32 * block = image.Block(n, b);
            for (u32 w = 0; w < words; ++w)
                block[w] = random();
            unsigned pick = random() % 8;
            if (hasFirst && alpha4 && pick < 3)
                block[0] = block[1] = (pick == 0 ? 0 : pick == 1 ? alphaBest : random() % 16) * 0x11111111u;
            if (hasFirst && alpha8 && pick < 3) {
                block[0] = (pick == 0 ? 0 : pick == 1 ? alpha8Best : random() % 256) * 0x0101;
                block[1] = 0;
            }
            unsigned shape = random() % 8;
            if (hasColor && shape < 3) {
                const auto & solid = solids[shape];
                block[colorAt]     = solid.first;
                block[colorAt + 1] = solid.second;
            }
            if (dxt1 && shape == 3) {
                block[0] = 0xFFFFFFFE;
                block[1] = 0xFFFFFFFF;
            }
        }
    }
}

TEST(QtexRoundTrip, RandomImagesOfTheEightFormatsComeBackExactly) {
    const Coord2u sizes[] = { { 40, 24 }, { 4, 4 }, { 256, 256 }, { 2, 33 } };
    for (unsigned format = GR_FORMAT_DXT1; format <= GR_FORMAT_DXTN; ++format) {
        for (Coord2u dims : sizes) {
            for (u32 magic : { QTEX_MAGIC, QTTX_MAGIC }) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", " << dims.x << " x " << dims.y);
                std::mt19937 random(format * 1000 + dims.x);
                Image        image(format, dims, ImgCalcLevelCount(dims));
                QtexFillRandom(image, random);
                Bytes file = Write(image, magic);
                auto  read = Read(file);
                ASSERT_TRUE(read);
                ASSERT_EQ(read->format, format);
                ASSERT_EQ(read->levels, image.levels);
                // A terrain level is rebuilt from its inner blocks, so only
                // the QTEX file must come back byte for byte there.
                bool terrain = magic == QTTX_MAGIC && dims.x == 256 &&
                               (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3);
                for (u32 n = terrain ? 1 : 0; n < image.levels; ++n)
                    EXPECT_EQ(read->Level(n), image.Level(n)) << "level " << n;
            }
        }
    }
}

// Every pixel of every block of a level as the format decodes it. A
// transparent DXT1 texel is black on the device whatever its end points say
// (the clear blocks are all stored as one block), so it is taken as 0.
std::vector<u32> QtexDecodeLevel (const Image & image, u32 level) {
    u32 alphaEnc, colorMode;
    ImgDxtGetCoding(image.format, &alphaEnc, &colorMode);
    std::vector<u32> pixels;
    u32              words = BlockWordsOf(image.format);
    for (u32 b = 0; b < BlockCount(image.dims, level); ++b) {
        u32 block[16];
        ImgDxtDecodeBlock(block, (const u32 *)image.bits[level] + b * words, alphaEnc, colorMode);
        for (u32 p : block)
            pixels.push_back(image.format == GR_FORMAT_DXT1 && !(p >> 24) ? 0 : p);
    }
    return pixels;
}

// A colour half whose sixteen pixels show the colour as the first third
// between two 565 end points (c0 > c1), found channel by channel.
bool QtexThirdHalf (u32 color, u32 half[2]) {
    const u32 bits[3] = { 5, 6, 5 }, shift[3] = { 11, 5, 0 };
    std::vector<std::pair<u32, u32>> pairs[3];
    for (u32 ch = 0; ch < 3; ++ch) {
        u32 top = (1u << bits[ch]) - 1, want = (color >> (16 - 8 * ch)) & 0xFF;
        auto widen = [&](u32 v) { return bits[ch] == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4); };
        for (u32 a = 0; a <= top; ++a)
            for (u32 b = 0; b <= top; ++b)
                if ((2 * widen(a) + widen(b) + 1) / 3 == want)
                    pairs[ch].push_back({ a, b });
    }
    for (auto r : pairs[0])
        for (auto g : pairs[1])
            for (auto b : pairs[2]) {
                u32 c0 = r.first << shift[0] | g.first << shift[1] | b.first << shift[2];
                u32 c1 = r.second << shift[0] | g.second << shift[1] | b.second << shift[2];
                if (c0 > c1) {
                    half[0] = c0 | c1 << 16;
                    half[1] = 0xAAAAAAAA;
                    return true;
                }
            }
    return false;
}

TEST(QtexRoundTrip, RandomLevelsReadBackAsTheyDecode) {
    // Levels where one solid colour half of any end points and index is the
    // most frequent, beside other solid halves and noise: the colour they
    // show is mostly not one a 565 colour gives back.
    std::mt19937 random(1234);
    for (unsigned format = GR_FORMAT_DXT1; format <= GR_FORMAT_DXTN; ++format) {
        if (format == GR_FORMAT_DXTA)
            continue;
        u32 colorAt = format == GR_FORMAT_DXT1 ? 0 : 2;
        for (u32 round = 0; round < 24; ++round) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", round " << round);
            Image image(format, { 32, 32 }, 1);
            QtexFillNoise(image, random());
            auto solidHalf = [&] { return std::pair<u32, u32>(random(), (random() & 3) * 0x55555555u); };
            std::pair<u32, u32> best = solidHalf();
            for (u32 b = 0; b < BlockCount(image.dims, 0); ++b) {
                unsigned pick = random() % 3;
                if (pick == 2)
                    continue;
                std::pair<u32, u32> half = pick == 0 ? best : solidHalf();
                image.Block(0, b)[colorAt]     = half.first;
                image.Block(0, b)[colorAt + 1] = half.second;
            }
            auto read = Read(Write(image));
            ASSERT_TRUE(read);
            ASSERT_EQ(QtexDecodeLevel(*read, 0), QtexDecodeLevel(image, 0));
        }
    }
}

TEST(QtexRoundTrip, LevelOfOneColourKeepsItsColour) {
    // 0xFF71BD5D is a third of the way between two 565 colours, and the
    // solid block of it the reader would build shows 0xFF70BD5D.
    u32 half[2];
    ASSERT_TRUE(QtexThirdHalf(0xFF71BD5D, half));
    ASSERT_EQ(ImgQtexBlockColor(half), 0xFF71BD5Du);
    for (unsigned format : { GR_FORMAT_DXT1, GR_FORMAT_DXT5 }) {
        Image image(format, { 16, 16 }, 1);
        u32   colorAt = format == GR_FORMAT_DXT1 ? 0 : 2;
        for (u32 b = 0; b < BlockCount(image.dims, 0); ++b) {
            image.Block(0, b)[0]           = 0;
            image.Block(0, b)[1]           = 0;
            image.Block(0, b)[colorAt]     = half[0];
            image.Block(0, b)[colorAt + 1] = half[1];
        }
        auto read = Read(Write(image));
        ASSERT_TRUE(read);
        std::vector<u32> pixels = QtexDecodeLevel(*read, 0);
        EXPECT_EQ(pixels, QtexDecodeLevel(image, 0)) << format;
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x71BD5Du) << format;
    }
}

//============================================================================
// Block queries
//============================================================================
TEST(QtexBlock, AlphaOfPixelZero) {
    struct Case {
        u32 a0, a1, k, alpha;
    } cases[] = {
        { 200, 100, 0, 200 }, { 200, 100, 1, 100 }, { 200, 100, 2, (6 * 200 + 1 * 100 + 3) / 7 },
        { 200, 100, 7, (1 * 200 + 6 * 100 + 3) / 7 }, { 100, 200, 2, (4 * 100 + 1 * 200 + 2) / 5 },
        { 100, 200, 5, (1 * 100 + 4 * 200 + 2) / 5 }, { 100, 200, 6, 0 }, { 100, 200, 7, 255 }, { 7, 7, 4, 7 },
    };
    for (const Case & c : cases) {
        u32 half[2] = { c.a0 | c.a1 << 8 | c.k << 16 | 0xFFF80000, 0xFFFFFFFF };
        EXPECT_EQ(ImgQtexBlockAlpha(half), c.alpha) << c.a0 << " " << c.a1 << " " << c.k;
    }
}

TEST(QtexBlock, SolidAlphaNeedsSixteenEqualIndices) {
    for (u32 k = 0; k < 8; ++k) {
        u64 indices = k * 0x249249249249ull;
        u32 half[2] = { 0x1234 | (u32)(indices & 0xFFFF) << 16, (u32)(indices >> 16) };
        EXPECT_TRUE(ImgQtexIsSolidAlpha(half)) << k;
        for (u32 p = 0; p < 16; ++p) {
            u64 other = indices ^ ((u64)1 << (3 * p));
            u32 odd[2] = { 0x1234 | (u32)(other & 0xFFFF) << 16, (u32)(other >> 16) };
            EXPECT_FALSE(ImgQtexIsSolidAlpha(odd)) << k << " pixel " << p;
        }
    }
}

TEST(QtexBlock, ColourOfPixelZero) {
    u32 p0 = Rgb565ToArgb(0xF81F), p1 = Rgb565ToArgb(0x07E0);
    auto mix = [](u32 a, u32 b, u32 wa, u32 wb, u32 d) {
        u32 out = 0;
        for (u32 s = 0; s < 24; s += 8)
            out |= ((wa * ((a >> s) & 0xFF) + wb * ((b >> s) & 0xFF) + d / 2) / d) << s;
        return out;
    };
    struct Case {
        u32 c0, c1, index, color;
    } cases[] = {
        { 0xF81F, 0x07E0, 0, p0 },
        { 0xF81F, 0x07E0, 1, p1 },
        { 0xF81F, 0x07E0, 2, 0xFF000000 | mix(p0, p1, 2, 1, 3) },
        { 0xF81F, 0x07E0, 3, 0xFF000000 | mix(p0, p1, 1, 2, 3) },
        { 0x07E0, 0xF81F, 2, 0xFF000000 | mix(p1, p0, 1, 1, 2) },
        { 0x07E0, 0xF81F, 3, mix(p1, p0, 1, 1, 2) },
    };
    for (const Case & c : cases) {
        u32 half[2] = { c.c0 | c.c1 << 16, c.index | 0xFFFFFFFC };
        EXPECT_EQ(ImgQtexBlockColor(half), c.color) << c.c0 << " " << c.index;
    }
}

//============================================================================
// Probe
//============================================================================
TEST(QtexProbe, TwentyBytesRefusedTwentyOneAccepted) {
    CTestLogCapture log;
    Bytes twenty = FileText().Header("QTEX", "DXT1", 4, 4).U32(8).U32(0).bytes;
    ASSERT_EQ(twenty.size(), 20u);
    unsigned format;
    Coord2u  dims;
    u32      levels;
    EXPECT_FALSE(ImgQtexProbe(twenty.data(), 20, &format, &dims, &levels));
    EXPECT_EQ(log.Count(L"Texture file refused"), 1);

    Bytes twentyOne = FileText().Header("QTEX", "DXT5", 4, 8).U32(9).U32(0).Fill(1, 0).bytes;
    ASSERT_TRUE(ImgQtexProbe(twentyOne.data(), 21, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT5);
    EXPECT_EQ(dims.x, 4u);
    EXPECT_EQ(dims.y, 8u);
    EXPECT_EQ(levels, 1u);
}

TEST(QtexProbe, LevelCountIsTheRecordsPresent) {
    FileText file = FileText().Header("QTTX", "DXT3", 256, 256);
    for (u32 n = 0; n < 3; ++n)
        file.U32(12).U32(0).U32(0);
    unsigned format;
    Coord2u  dims;
    u32      levels;
    ASSERT_TRUE(ImgQtexProbe(file.bytes.data(), (u32)file.bytes.size(), &format, &dims, &levels));
    EXPECT_EQ(levels, 3u);
    // Bytes after the full chain of a 2 x 1 texture (two levels) are ignored.
    FileText small = FileText().Header("QTEX", "DXT1", 2, 1).U32(9).U32(0).Fill(1, 0).U32(9).U32(0).Fill(1, 0);
    small.Fill(5, 0xEE);
    ASSERT_TRUE(ImgQtexProbe(small.bytes.data(), (u32)small.bytes.size(), &format, &dims, &levels));
    EXPECT_EQ(levels, 2u);
}

TEST(QtexProbe, OtherDataIsNotOursAndNotLogged) {
    CTestLogCapture log;
    const char * texts[] = { "", "QTE", "DDS |||||||||||||||||||||||||", "qtex0000111122223333" };
    for (const char * text : texts) {
        unsigned format;
        Coord2u  dims;
        u32      levels;
        EXPECT_FALSE(ImgQtexProbe(text, (u32)strlen(text), &format, &dims, &levels)) << text;
    }
    EXPECT_EQ(log.Count(L"Texture file refused"), 0);
}

// Damaged files: each is refused with an error in the log and no assertion.
struct QtexDamage {
    const char * name;
    Bytes        bytes;
};

std::vector<QtexDamage> QtexDamagedFiles () {
    std::vector<QtexDamage> files;
    auto add = [&](const char * name, const FileText & text) { files.push_back({ name, text.bytes }); };
    add("unknown FourCC", FileText().Header("QTEX", "DXT6", 4, 4).U32(12).U32(0).U32(0));
    add("lower-case FourCC", FileText().Header("QTEX", "dxt1", 4, 4).U32(12).U32(0).U32(0));
    add("record of 8", FileText().Header("QTEX", "DXT1", 4, 4).U32(8).U32(0).U32(0));
    add("record of 0", FileText().Header("QTEX", "DXT1", 4, 4).U32(0).U32(0).U32(0));
    add("record past the end", FileText().Header("QTEX", "DXT1", 4, 4).U32(13).U32(0).U32(0));
    // 12 + 0xFFFFFFF8 is 4 in 32 bits. 24 + 0xFFFFFFF4 is 12 in 32 bits:
    // the walk would go back to the first record and accept four levels.
    add("wrapped record size", FileText().Header("QTEX", "DXT1", 8, 8).U32(0xFFFFFFF8).U32(0).U32(0));
    add("wrapped second record",
        FileText().Header("QTEX", "DXT1", 8, 8).U32(12).U32(0).U32(0).U32(0xFFFFFFF4).U32(0).U32(0));
    add("second header cut", FileText().Header("QTEX", "DXT1", 8, 8).U32(12).U32(0).U32(0).U32(12));
    add("flags of 32", FileText().Header("QTEX", "DXT1", 4, 4).U32(12).U32(32).U32(0));
    add("flags 0x80000000", FileText().Header("QTEX", "DXT1", 4, 4).U32(12).U32(0x80000000).U32(0));
    add("4-bit alpha on DXT1", FileText().Header("QTEX", "DXT1", 4, 4).U32(12).U32(QTEX_CODE_ALPHA4).U32(0));
    add("clear on DXT5", FileText().Header("QTEX", "DXT5", 4, 4).U32(12).U32(QTEX_CODE_CLEAR).U32(0));
    add("8-bit alpha on DXT3", FileText().Header("QTEX", "DXT3", 4, 4).U32(12).U32(QTEX_CODE_ALPHA8).U32(0));
    add("colour on DXTA", FileText().Header("QTEX", "DXTA", 4, 4).U32(12).U32(QTEX_CODE_COLOR).U32(0));
    add("alpha on DXTN", FileText().Header("QTEX", "DXTN", 4, 4).U32(12).U32(QTEX_CODE_ALPHA8).U32(0));
    add("zero width", FileText().Header("QTEX", "DXT1", 0, 4).U32(12).U32(0).U32(0));
    add("zero dims", FileText().Header("QTEX", "DXT1", 0, 0).U32(12).U32(0).U32(0));
    add("header only", FileText().Header("QTTX", "DXT3", 4, 4).Fill(7, 0));
    return files;
}

TEST(QtexProbe, DamagedFilesAreRefusedWithAnError) {
    for (const QtexDamage & damage : QtexDamagedFiles()) {
        CTestLogCapture log;
        unsigned format;
        Coord2u  dims;
        u32      levels;
        EXPECT_FALSE(ImgQtexProbe(damage.bytes.data(), (u32)damage.bytes.size(), &format, &dims, &levels))
            << damage.name;
        bool error = false;
        for (const TestLogLine & line : log.Lines())
            error |= line.first == LOG_ERROR && line.second.find(L"Texture file refused") != std::wstring::npos;
        EXPECT_TRUE(error) << damage.name;
        // The download path refuses them the same way.
        TArray<u8> out;
        void *     holder = nullptr;
        EXPECT_EQ(ImgQtexExpand((u32)damage.bytes.size(), damage.bytes.data(), &out, &holder), 0) << damage.name;
        EXPECT_EQ(holder, nullptr);
    }
}

TEST(QtexExpand, SidesAboveTheLimitAreRefusedBeforeAllocating) {
    // The probe takes any u16 side; a tiny file must not make the expansion
    // allocate for 60,000 x 60,000 pixels.
    const Coord2u sides[] = { { 16385, 4 }, { 4, 16385 }, { 60000, 60000 } };
    for (Coord2u dims : sides) {
        CTestLogCapture log;
        Bytes file = FileText().Header("QTEX", "DXT1", dims.x, dims.y).U32(12).U32(QTEX_CODE_CLEAR).U32(0).bytes;
        unsigned format;
        Coord2u  probed;
        u32      levels;
        ASSERT_TRUE(ImgQtexProbe(file.data(), (u32)file.size(), &format, &probed, &levels));
        TArray<u8> out;
        void *     holder = nullptr;
        EXPECT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &out, &holder), 0);
        EXPECT_EQ(holder, nullptr);
        EXPECT_EQ(out.Count(), 0u);
        EXPECT_EQ(log.Count(L"Texture file refused"), 1);
    }
}

// The bit stream of the clear coder over `blocks` clear DXT1 blocks: runs of
// 18 ("01", kind "1"), then the rest.
std::vector<u32> QtexClearRuns (u32 blocks) {
    std::vector<u32> words;
    u32              used = 0;
    auto put = [&](u32 value, u32 bits) {
        for (u32 i = bits; i-- > 0;) {
            if (used % 32 == 0)
                words.push_back(0);
            words.back() |= ((value >> i) & 1) << (31 - used % 32);
            ++used;
        }
    };
    for (; blocks >= 18; blocks -= 18)
        put(0x3, 3);
    if (blocks == 1)
        put(0x3, 2);
    else if (blocks)
        put((17 - blocks) << 1 | 1, 7);
    return words;
}

Bytes QtexClearFile (Coord2u dims, u32 streamWords) {
    std::vector<u32> stream = QtexClearRuns(BlockCount(dims, 0));
    stream.resize(streamWords ? streamWords : stream.size());
    FileText file = FileText().Header("QTEX", "DXT1", dims.x, dims.y).U32(8 + 4 * (u32)stream.size());
    file.U32(QTEX_CODE_CLEAR);
    for (u32 w : stream)
        file.U32(w);
    return file.bytes;
}

TEST(QtexExpand, TinyFileDeclaringHugeSidesIsRefusedBeforeAllocating) {
    // 276 bytes that declare 16,384 x 16,384: the reader would fill out the
    // rest of level 0 with zeros, and the expansion would allocate about
    // 1.4 GB for it. The first step, which allocates the image, refuses.
    Bytes file = QtexClearFile({ 16384, 16384 }, 64);
    ASSERT_EQ(file.size(), 276u);
    CTestLogCapture log;
    TArray<u8>      out;
    void *          holder = nullptr;
    ASSERT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &out, &holder), 0);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &out, nullptr), 0);
    EXPECT_EQ(out.Count(), 0u);
    bool error = false;
    for (const TestLogLine & line : log.Lines())
        error |= line.first == LOG_ERROR && line.second.find(L"Texture file refused") != std::wstring::npos;
    EXPECT_TRUE(error);
}

TEST(QtexExpand, FilesThatHoldTheirLevelAreBoundByTheBudget) {
    // Really coded levels: 16,384 x 16,384 in 350 KB and 8,192 x 8,192 in
    // 87 KB of runs, whose work images alone pass the budget, are refused at
    // the first step; the densest file the writer makes of 512 x 512 expands.
    for (Coord2u dims : { Coord2u{ 16384, 16384 }, Coord2u{ 8192, 8192 } }) {
        Bytes file = QtexClearFile(dims, 0);
        ASSERT_LT(file.size(), 400000u);
        CTestLogCapture log;
        TArray<u8>      out;
        void *          holder = nullptr;
        ASSERT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &out, &holder), 0) << dims.x;
        EXPECT_EQ(holder, nullptr);
        EXPECT_EQ(log.Count(L"Texture file refused"), 1) << dims.x;
    }

    Image clear(GR_FORMAT_DXT1, { 512, 512 }, 1);
    for (u32 b = 0; b < BlockCount(clear.dims, 0); ++b) {
        clear.Block(0, b)[0] = 0xFFFFFFFE;
        clear.Block(0, b)[1] = 0xFFFFFFFF;
    }
    Bytes dense = Write(clear);
    EXPECT_EQ(dense, QtexClearFile(clear.dims, 0));
    TArray<u8> out;
    ASSERT_EQ(ImgQtexExpand((u32)dense.size(), dense.data(), &out, nullptr), 1);
    auto read = Read(Bytes(out.Data(), out.Data() + out.Count()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->levels, 10u);
    EXPECT_EQ(read->Level(0), clear.Level(0));
}

TEST(QtexWriter, RefusesWhatTheFormatCannotHold) {
    Image image(GR_FORMAT_DXT1, { 4, 4 }, 1);
    struct Case {
        unsigned format;
        Coord2u  dims;
        u32      levels;
    } cases[] = { { GR_FORMAT_ARGB8888, { 4, 4 }, 1 }, { GR_FORMAT_P8, { 4, 4 }, 1 }, { GR_FORMAT_DXT1, { 65536, 4 }, 1 },
                  { GR_FORMAT_DXT1, { 4, 65536 }, 1 }, { GR_FORMAT_DXT1, { 4, 4 }, 0 } };
    for (const Case & c : cases) {
        TArray<u8> out;
        EXPECT_FALSE(ImgQtexWrite(image.bits, c.format, c.dims, c.levels, QTEX_MAGIC, &out)) << c.format;
    }
}

TEST(QtexProbe, EveryTruncationIsRefusedOrReadsItsWholeRecords) {
    Image image(GR_FORMAT_DXT5, { 16, 8 }, 4);
    std::mt19937 random(3);
    QtexFillRandom(image, random);
    Bytes file = Write(image);
    // Where each record ends: a cut there leaves a shorter, valid file.
    std::vector<size_t> ends;
    for (size_t offset = 12; offset < file.size(); offset += Word(file, offset))
        ends.push_back(offset + Word(file, offset));
    ASSERT_EQ(ends.size(), 4u);
    for (size_t length = 0; length < file.size(); ++length) {
        Bytes    cut(file.begin(), file.begin() + length);
        unsigned format;
        Coord2u  dims;
        u32      levels = 0;
        bool     ok     = ImgQtexProbe(cut.data(), (u32)length, &format, &dims, &levels);
        u32      whole  = 0;
        for (u32 n = 0; n < ends.size(); ++n)
            if (ends[n] == length)
                whole = n + 1;
        EXPECT_EQ(ok, whole > 0) << "length " << length;
        if (!ok)
            continue;
        EXPECT_EQ(levels, whole) << "length " << length;
        auto read = Read(cut);
        ASSERT_TRUE(read);
        for (u32 n = 0; n < levels; ++n)
            EXPECT_EQ(read->Level(n), image.Level(n));
    }
}

//============================================================================
// Reading damaged records stays inside them
//============================================================================
TEST(QtexReader, ShortRecordsReadMissingWordsAsZero) {
    // A 8 x 4 DXT1 level whose record holds one stream word: the clear
    // coder says block 0 is clear ("1", "1"), block 1 then needs two
    // explicit words that the record does not have.
    Bytes file = FileText().Header("QTEX", "DXT1", 8, 4).U32(12).U32(QTEX_CODE_CLEAR).U32(0xC0000000).bytes;
    auto  read = Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Level(0), (std::vector<u32>{ 0xFFFFFFFE, 0xFFFFFFFF, 0, 0 }));

    // A colour coder whose stream ends after the value: the zero bits that
    // follow read as runs of 17 blocks of kind 0.
    Bytes colour = FileText().Header("QTEX", "DXT3", 256, 4).U32(12).U32(QTEX_CODE_COLOR).U32(0x12345600).bytes;
    auto  readColour = Read(colour);
    ASSERT_TRUE(readColour);
    for (u32 w : readColour->Level(0))
        EXPECT_EQ(w, 0u);
}

//============================================================================
// The colour to store
//============================================================================
int g_qtexSolidCalls;

void QtexDriftingSolid (void * block, u32 color, bool) {
    // A maker that never gives the colour back: each block is one red step on.
    ++g_qtexSolidCalls;
    u32 red   = ((color >> 19) + 1) & 0x1F;
    u32 * out = (u32 *)block;
    out[0]    = red << 11 | 0 << 16;
    out[1]    = 0;
}

TEST(QtexColour, StoredColourSearchStopsAfterFourRounds) {
    g_qtexSolidCalls = 0;
    u32 color = ImgQtexColorToStore(0xFF000000, false, QtexDriftingSolid);
    EXPECT_EQ(g_qtexSolidCalls, 4);
    EXPECT_EQ(color, Rgb565ToArgb(4 << 11));

    // The codec's own solid block settles: a representable colour at once.
    u32 exact = Rgb565ToArgb(0x8410);
    EXPECT_EQ(ImgQtexColorToStore(exact, true, ImgDxtSolidColorBlock), exact);
    EXPECT_EQ(ImgQtexColorToStore(exact, false, ImgDxtSolidColorBlock), exact);
}

//============================================================================
// Expansion of downloaded files
//============================================================================
Bytes QtexGradientFile (unsigned format, Coord2u dims, u32 levels) {
    Image image(format, dims, levels);
    u32   alphaEnc, colorMode;
    ImgDxtGetCoding(format, &alphaEnc, &colorMode);
    std::mt19937 random(5);
    for (u32 n = 0; n < levels; ++n) {
        u32 w = dims.x >> n ? dims.x >> n : 1, blocksX = (w + 3) / 4;
        for (u32 b = 0; b < BlockCount(dims, n); ++b) {
            u32 pixels[16];
            for (u32 p = 0; p < 16; ++p) {
                u32 x = (b % blocksX) * 4 + p % 4, y = (b / blocksX) * 4 + p / 4;
                pixels[p] = 0xFF000000 | ((x * 4) & 0xFF) << 16 | ((y * 4) & 0xFF) << 8 | (random() & 0x1F);
            }
            unsigned count;
            ImgDxtEncodeBlock(image.Block(n, b), &count, pixels, alphaEnc, colorMode);
        }
    }
    return Write(image);
}

TEST(QtexExpand, HolderStepsFourteenTimesThenWrites) {
    Bytes      file = QtexGradientFile(GR_FORMAT_DXT1, { 64, 64 }, 1);
    TArray<u8> sliced;
    void *     holder = nullptr;
    for (int step = 0; step < 14; ++step) {
        ASSERT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &sliced, &holder), 1) << step;
        ASSERT_NE(holder, nullptr) << step;
    }
    EXPECT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &sliced, &holder), 1);
    EXPECT_EQ(holder, nullptr);

    TArray<u8> whole;
    EXPECT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &whole, nullptr), 1);
    ASSERT_EQ(whole.Count(), sliced.Count());
    EXPECT_EQ(memcmp(whole.Data(), sliced.Data(), whole.Count()), 0);

    Bytes result(whole.Data(), whole.Data() + whole.Count());
    auto  read = Read(result);
    auto  src  = Read(file);
    ASSERT_TRUE(read && src);
    EXPECT_EQ(read->levels, 7u);
    EXPECT_EQ(read->Level(0), src->Level(0));
    // The 1 x 1 level of a gradient whose red runs 0 to 252 and green 0 to
    // 252 lies near the middle of both.
    u32 pixels[16];
    ImgDxtDecodeBlock(pixels, read->Block(6, 0), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    EXPECT_NEAR((int)((pixels[0] >> 16) & 0xFF), 126, 24);
    EXPECT_NEAR((int)((pixels[0] >> 8) & 0xFF), 126, 24);
}

TEST(QtexExpand, SeveralLevelsOfAnyFormatKeepTheirLevels) {
    for (unsigned format : { GR_FORMAT_DXT1, GR_FORMAT_DXT5, GR_FORMAT_DXTN }) {
        Bytes      file = QtexGradientFile(format, { 32, 16 }, 2);
        TArray<u8> out;
        EXPECT_EQ(ImgIsQtex((unsigned)file.size(), file.data(), &out, nullptr), 1) << format;
        auto read = Read(Bytes(out.Data(), out.Data() + out.Count()));
        auto src  = Read(file);
        ASSERT_TRUE(read && src);
        EXPECT_EQ(read->levels, 6u);
        EXPECT_EQ(read->Level(0), src->Level(0));
        EXPECT_EQ(read->Level(1), src->Level(1));
    }
}

TEST(QtexExpand, SidesOfOneAndAHalfPowersOfTwoGetTheLibrarysLevelCount) {
    // Found by fuzzing: 48 counts 7 levels in the image library (1.5 times a
    // power of two counts as the next one) but its chain in the file has 6
    // (48 >> 6 is 0); the seventh 1 x 1 record is written and the probe
    // leaves it out. A 48 x 16 DXT1 texture of twelve clear blocks: run 12
    // ("00" 0101), kind "1".
    Bytes file = FileText().Header("QTEX", "DXT1", 48, 16).U32(12).U32(QTEX_CODE_CLEAR).U32(0x16000000).bytes;
    auto  src  = Read(file);
    ASSERT_TRUE(src);
    for (u32 b = 0; b < 12; ++b)
        EXPECT_EQ(src->Block(0, b)[0], 0xFFFFFFFE) << b;
    TArray<u8> out;
    ASSERT_EQ(ImgQtexExpand((u32)file.size(), file.data(), &out, nullptr), 1);
    Bytes result(out.Data(), out.Data() + out.Count());
    size_t offset  = 12;
    u32    records = 0;
    while (offset < result.size()) {
        offset += Word(result, offset);
        ++records;
    }
    EXPECT_EQ(offset, result.size());
    EXPECT_EQ(records, 7u);
    auto read = Read(result);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->levels, 6u);
}

TEST(QtexExpand, OnlyTheTextureMagicIsExpanded) {
    Bytes      file = QtexGradientFile(GR_FORMAT_DXT3, { 256, 256 }, 1);
    TArray<u8> out;
    file[1] = 'T';
    file[2] = 'T';      // "QTTX": the map code expands those
    EXPECT_EQ(ImgIsQtex((unsigned)file.size(), file.data(), &out, nullptr), 0);
    EXPECT_EQ(ImgIsQtex(3, "QTE", &out, nullptr), 0);
    EXPECT_EQ(out.Count(), 0u);
}

} // namespace QtexTest
