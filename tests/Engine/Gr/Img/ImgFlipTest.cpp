// ImgFlipTest: flips of every pixel size and block kind checked against flips computed here.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFlip.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "TestUtil.h"

#include <string.h>
#include <vector>

namespace FlipTest {

struct Rng {
    u32 state;
    explicit Rng (u32 seed) : state(seed) {}
    u32 Next () {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

struct Dir {
    bool x, y;
};
const Dir kDirs[] = { { true, false }, { false, true }, { true, true } };

Coord2u Half (Coord2u dims) {
    return { dims.x > 1 ? dims.x >> 1 : 1, dims.y > 1 ? dims.y >> 1 : 1 };
}

// Every level of an image in its own vector, with the level pointer table
// that the image routines take.
struct Image {
    std::vector<std::vector<u8>> levels;
    std::vector<void *>          table;
    std::vector<Coord2u>         dims;
    std::vector<u32>             pitches;

    void * const * Bits () { return table.data(); }
    // A copy's table must point at the copy's own levels.
    void Bind () {
        table.clear();
        for (auto & level : levels)
            table.push_back(level.data());
    }
};

// Levels of unitBytes per unit (pixel or block) of unit x unit pixels,
// filled with random bytes.
Image MakeImage (Coord2u dims, u32 levels, u32 unit, u32 unitBytes, Rng & rng) {
    Image image;
    for (u32 i = 0; i < levels; ++i, dims = Half(dims)) {
        u32 across = (dims.x + unit - 1) / unit;
        u32 down   = (dims.y + unit - 1) / unit;
        image.levels.emplace_back(across * down * unitBytes);
        for (u8 & b : image.levels.back())
            b = (u8)rng.Next();
        image.dims.push_back(dims);
        image.pitches.push_back(across * unitBytes);
    }
    image.Bind();
    return image;
}

// The uncompressed flip done the plain way: each destination pixel reads
// its mirrored source; what lies past a row stays.
std::vector<u8> ReferenceFlip (const std::vector<u8> & source, Coord2u dims, u32 pixelBytes, u32 pitch, Dir dir) {
    std::vector<u8> out = source;
    for (u32 y = 0; y < dims.y; ++y) {
        for (u32 x = 0; x < dims.x; ++x) {
            u32 sx = dir.x ? dims.x - 1 - x : x;
            u32 sy = dir.y ? dims.y - 1 - y : y;
            memcpy(&out[y * pitch + x * pixelBytes], &source[sy * pitch + sx * pixelBytes], pixelBytes);
        }
    }
    return out;
}

//============================================================================
// Block layouts read here field by field. Every stored pixel gets one key:
// the end points of its block and its own fields. Pixels with equal keys
// decode to equal colours and alphas, so comparing keys checks a compressed
// flip exactly, padding pixels of partly used blocks included.
//============================================================================
enum Kind { KIND_COLOR, KIND_EXPLICIT, KIND_INTERP, KIND_ALPHA };

u32 BlockBytesOf (Kind kind) {
    return kind == KIND_COLOR || kind == KIND_ALPHA ? 8 : 16;
}

u64 Bytes (const u8 * p, u32 count) {
    u64 value = 0;
    for (u32 i = 0; i < count; ++i)
        value |= (u64)p[i] << (8 * i);
    return value;
}

u64 ColorKey (const u8 * colour, u32 pixel) {
    u64 ends  = Bytes(colour, 4);
    u64 index = (Bytes(colour + 4, 4) >> (2 * pixel)) & 3;
    return ends | index << 32;
}

u64 InterpKey (const u8 * alpha, u32 pixel) {
    u64 ends = Bytes(alpha, 2);
    u64 code = (Bytes(alpha + 2, 6) >> (3 * pixel)) & 7;
    return ends | code << 16;
}

u64 PixelKey (Kind kind, const u8 * block, u32 pixel) {
    switch (kind) {
        case KIND_COLOR:
            return ColorKey(block, pixel);
        case KIND_EXPLICIT:
            return ColorKey(block + 8, pixel) | ((Bytes(block, 8) >> (4 * pixel)) & 15) << 34;
        case KIND_INTERP:
            return ColorKey(block + 8, pixel) | InterpKey(block, pixel) << 34;
        case KIND_ALPHA:
            return InterpKey(block, pixel);
    }
    return 0;
}

// Keys of every stored pixel, rows of (blocks across x 4) keys.
struct Keys {
    u32              width, height;
    std::vector<u64> key;
    u64 At (u32 x, u32 y) const { return key[y * width + x]; }
};

Keys LevelKeys (Kind kind, const u8 * bits, Coord2u dims) {
    u32  across = (dims.x + 3) / 4;
    u32  down   = (dims.y + 3) / 4;
    Keys keys{ across * 4, down * 4, {} };
    keys.key.resize(keys.width * keys.height);
    for (u32 y = 0; y < keys.height; ++y) {
        for (u32 x = 0; x < keys.width; ++x) {
            const u8 * block = bits + ((y / 4) * across + x / 4) * BlockBytesOf(kind);
            keys.key[y * keys.width + x] = PixelKey(kind, block, (y % 4) * 4 + x % 4);
        }
    }
    return keys;
}

// Every pixel of the level holds its mirror's key from before. Stored
// pixels outside the level (in partly used blocks) keep their place in
// their block, which moves like the others.
::testing::AssertionResult KeysFlipped (const Keys & before, const Keys & after, Coord2u dims, Dir dir) {
    u32 across = before.width / 4;
    u32 down   = before.height / 4;
    for (u32 y = 0; y < before.height; ++y) {
        for (u32 x = 0; x < before.width; ++x) {
            u32 sx, sy;
            if (x < dims.x && y < dims.y) {
                sx = dir.x ? dims.x - 1 - x : x;
                sy = dir.y ? dims.y - 1 - y : y;
            }
            else {
                sx = (dir.x ? across - 1 - x / 4 : x / 4) * 4 + x % 4;
                sy = (dir.y ? down - 1 - y / 4 : y / 4) * 4 + y % 4;
            }
            if (after.At(x, y) != before.At(sx, sy))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") of " << dims.x << " x "
                                                     << dims.y << " does not hold pixel (" << sx << ", " << sy << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

struct FormatKind {
    unsigned format;
    Kind     kind;
    const char * name;
};
const FormatKind kCompressed[] = {
    { GR_FORMAT_DXT1, KIND_COLOR, "DXT1" },    { GR_FORMAT_DXT2, KIND_EXPLICIT, "DXT2" },
    { GR_FORMAT_DXT3, KIND_EXPLICIT, "DXT3" }, { GR_FORMAT_DXT4, KIND_INTERP, "DXT4" },
    { GR_FORMAT_DXT5, KIND_INTERP, "DXT5" },   { GR_FORMAT_DXTA, KIND_ALPHA, "DXTA" },
    { GR_FORMAT_DXTL, KIND_INTERP, "DXTL" },   { GR_FORMAT_DXTN, KIND_INTERP, "DXTN" },
};

// Flips the image with ImgFlip and checks every level's keys.
void ExpectLevelsFlipped (const FormatKind & fk, Coord2u dims, u32 levels, Dir dir, u32 seed) {
    Rng   rng(seed);
    Image image = MakeImage(dims, levels, 4, BlockBytesOf(fk.kind), rng);
    std::vector<Keys> before;
    for (u32 i = 0; i < levels; ++i)
        before.push_back(LevelKeys(fk.kind, image.levels[i].data(), image.dims[i]));
    ImgFlip(image.Bits(), fk.format, dims, levels, dir.x, dir.y);
    for (u32 i = 0; i < levels; ++i) {
        SCOPED_TRACE(::testing::Message() << fk.name << " " << dims.x << " x " << dims.y << " level " << i
                                          << " flipX " << dir.x << " flipY " << dir.y);
        EXPECT_TRUE(KeysFlipped(before[i], LevelKeys(fk.kind, image.levels[i].data(), image.dims[i]),
                                image.dims[i], dir));
    }
}

u32 FullChain (Coord2u dims) {
    u32 larger = dims.x > dims.y ? dims.x : dims.y;
    u32 count  = 1;
    while (larger > 1) {
        larger >>= 1;
        ++count;
    }
    return count;
}

// Decoded pixels of a whole level through the codec, rows of (blocks across
// x 4) pixels.
std::vector<u32> DecodeLevel (unsigned format, const u8 * bits, Coord2u dims, u32 * width) {
    unsigned alphaEnc, colorMode;
    EXPECT_TRUE(ImgDxtGetCoding(format, &alphaEnc, &colorMode));
    u32 blockBytes = format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16;
    u32 across     = (dims.x + 3) / 4;
    u32 down       = (dims.y + 3) / 4;
    *width         = across * 4;
    std::vector<u32> out(across * 4 * down * 4);
    for (u32 by = 0; by < down; ++by) {
        for (u32 bx = 0; bx < across; ++bx) {
            u32 pixels[16];
            ImgDxtDecodeBlock(pixels, bits + (by * across + bx) * blockBytes, alphaEnc, colorMode);
            for (u32 i = 0; i < 16; ++i)
                out[(by * 4 + i / 4) * *width + bx * 4 + i % 4] = pixels[i];
        }
    }
    return out;
}


//============================================================================
// Uncompressed flips
//============================================================================
TEST(ImgFlipPixels, HalfTurnOf3x3Argb8888) {
    std::vector<u32> pixels = { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    void *           table[] = { pixels.data(), nullptr };
    ImgFlip(table, GR_FORMAT_ARGB8888, { 3, 3 }, 1, true, true);
    // The centre stays, the middle row is mirrored, (0, 0) goes to (2, 2).
    EXPECT_EQ(pixels, (std::vector<u32>{ 8, 7, 6, 5, 4, 3, 2, 1, 0 }));
}

TEST(ImgFlipPixels, EverySizeAndDirectionWithPaddedRows) {
    const Coord2u dims[] = { { 1, 1 }, { 2, 1 }, { 1, 5 }, { 3, 3 }, { 4, 7 }, { 5, 2 }, { 7, 6 } };
    Rng           rng(17);
    for (u32 pixelBytes = 1; pixelBytes <= 4; ++pixelBytes) {
        for (Dir dir : kDirs) {
            const CImgFlipper * flipper = ImgFlipFindFlipper(pixelBytes * 8, dir.x, dir.y);
            ASSERT_TRUE(flipper);
            for (Coord2u d : dims) {
                for (u32 extra : { 0u, 1u, 3u, 8u }) {
                    u32             pitch = d.x * pixelBytes + extra;
                    std::vector<u8> bits(pitch * d.y);
                    for (u8 & b : bits)
                        b = (u8)rng.Next();
                    std::vector<u8> expected = ReferenceFlip(bits, d, pixelBytes, pitch, dir);
                    flipper->Flip(bits.data(), d, pitch);
                    EXPECT_EQ(bits, expected) << pixelBytes * 8 << " bits, " << d.x << " x " << d.y << ", pitch "
                                              << pitch << ", flipX " << dir.x << " flipY " << dir.y;
                }
            }
        }
    }
}

TEST(ImgFlipPixels, EveryLevelOfEachPixelSize) {
    struct Case {
        unsigned format;
        u32      pixelBytes;
    };
    const Case cases[] = {
        { GR_FORMAT_L8, 1 }, { GR_FORMAT_P8, 1 },       { GR_FORMAT_RGB565, 2 },
        { GR_FORMAT_AL88, 2 }, { GR_FORMAT_RGB888, 3 }, { GR_FORMAT_ARGB8888, 4 }, { GR_FORMAT_R32F, 4 },
    };
    Rng rng(5);
    for (const Case & c : cases) {
        for (Dir dir : kDirs) {
            Coord2u dims  = { 13, 6 };
            Image   image = MakeImage(dims, 4, 1, c.pixelBytes, rng);
            std::vector<std::vector<u8>> expected;
            for (u32 i = 0; i < 4; ++i)
                expected.push_back(ReferenceFlip(image.levels[i], image.dims[i], c.pixelBytes, image.pitches[i], dir));
            ImgFlip(image.Bits(), c.format, dims, 4, dir.x, dir.y);
            for (u32 i = 0; i < 4; ++i)
                EXPECT_EQ(image.levels[i], expected[i]) << "format " << c.format << " level " << i << " flipX "
                                                        << dir.x << " flipY " << dir.y;
        }
    }
}

TEST(ImgFlipPixels, NeitherFlagLeavesTheImageAndAsksNothing) {
    Rng   rng(3);
    Image image = MakeImage({ 8, 8 }, 2, 4, 16, rng);
    auto  copy  = image.levels;
    // No format exists with this number: asking anything about it would be
    // fatal, so this also shows that nothing is looked up.
    ImgFlip(image.Bits(), GR_FORMATS, { 8, 8 }, 2, false, false);
    EXPECT_EQ(image.levels, copy);
}

TEST(ImgFlipPixels, RegistryHoldsEachSizeAndKindInEachDirection) {
    for (u32 size : { 8u, 16u, 24u, 32u, (u32)IMG_FLIP_DXT1, (u32)IMG_FLIP_DXT3, (u32)IMG_FLIP_DXT5,
                      (u32)IMG_FLIP_DXTA }) {
        for (Dir dir : kDirs) {
            const CImgFlipper * flipper = ImgFlipFindFlipper(size, dir.x, dir.y);
            ASSERT_TRUE(flipper) << size;
            EXPECT_EQ(flipper->m_size, size);
            EXPECT_EQ(flipper->m_flipX, dir.x ? 1u : 0u);
            EXPECT_EQ(flipper->m_flipY, dir.y ? 1u : 0u);
        }
        EXPECT_FALSE(ImgFlipFindFlipper(size, false, false)) << size;
    }
    EXPECT_FALSE(ImgFlipFindFlipper(12, true, false));
    EXPECT_FALSE(ImgFlipFindFlipper(4, true, true));
}

//============================================================================
// Compressed flips
//============================================================================
TEST(ImgFlipDxt, Vertical16x8Dxt1DecodesFlippedAtEveryLevel) {
    // 16 x 8 and 8 x 4 by whole blocks, 4 x 2, 2 x 1 and 1 x 1 inside their one block.
    Rng   rng(11);
    Image image = MakeImage({ 16, 8 }, 5, 4, 8, rng);
    std::vector<std::vector<u32>> before;
    u32                           width;
    for (u32 i = 0; i < 5; ++i)
        before.push_back(DecodeLevel(GR_FORMAT_DXT1, image.levels[i].data(), image.dims[i], &width));
    ImgFlip(image.Bits(), GR_FORMAT_DXT1, { 16, 8 }, 5, false, true);
    for (u32 i = 0; i < 5; ++i) {
        Coord2u          d     = image.dims[i];
        std::vector<u32> after = DecodeLevel(GR_FORMAT_DXT1, image.levels[i].data(), d, &width);
        for (u32 y = 0; y < d.y; ++y) {
            for (u32 x = 0; x < d.x; ++x)
                EXPECT_EQ(after[y * width + x], before[i][(d.y - 1 - y) * width + x])
                    << "level " << i << " pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(ImgFlipDxt, Horizontal12x4Dxt1ExchangesOuterBlocksAndMirrorsAll) {
    Rng             rng(23);
    std::vector<u8> level(24);
    for (u8 & b : level)
        b = (u8)rng.Next();
    // Mirrored block: end points as they were, index (x, y) from (3 - x, y).
    auto mirrored = [&](u32 block) {
        std::vector<u8> out(level.begin() + block * 8, level.begin() + block * 8 + 8);
        u32 indices = (u32)Bytes(&out[4], 4);
        u32 result  = 0;
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                result |= ((indices >> (2 * (y * 4 + 3 - x))) & 3) << (2 * (y * 4 + x));
        memcpy(&out[4], &result, 4);
        return out;
    };
    std::vector<u8> expected;
    for (u32 block : { 2u, 1u, 0u }) {
        std::vector<u8> m = mirrored(block);
        expected.insert(expected.end(), m.begin(), m.end());
    }
    void * table[] = { level.data(), nullptr };
    ImgFlip(table, GR_FORMAT_DXT1, { 12, 4 }, 1, true, false);
    EXPECT_EQ(level, expected);
}

TEST(ImgFlipDxt, SingleBlockFlipKeepsEndPointsAndOutsideFields) {
    // Keys hold the end points, so equal keys show that they stayed.
    typedef void (*BlockFlip)(void *, Coord2u, bool, bool);
    struct Case {
        BlockFlip flip;
        Kind      kind;
    };
    const Case cases[] = { { ImgFlipBlockDxt1, KIND_COLOR }, { ImgFlipBlockDxt3, KIND_EXPLICIT },
                           { ImgFlipBlockDxt5, KIND_INTERP }, { ImgFlipBlockDxtA, KIND_ALPHA } };
    Rng rng(29);
    for (const Case & c : cases) {
        for (Dir dir : kDirs) {
            for (u32 h = 1; h <= 4; ++h) {
                for (u32 w = 1; w <= 4; ++w) {
                    u8 block[16];
                    for (u8 & b : block)
                        b = (u8)rng.Next();
                    Keys before = LevelKeys(c.kind, block, { 4, 4 });
                    c.flip(block, { w, h }, dir.x, dir.y);
                    Keys after = LevelKeys(c.kind, block, { 4, 4 });
                    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " " << w << " x " << h << " flipX "
                                                      << dir.x << " flipY " << dir.y);
                    EXPECT_TRUE(KeysFlipped(before, after, { w, h }, dir));
                }
            }
        }
    }
}

TEST(ImgFlipDxt, TwoByTwoInsideADxt1BlockLeavesTheOtherTwelveIndices) {
    // End points 0x1234 and 0x5678; indices: pixel i holds i % 4.
    u8 block[8] = { 0x34, 0x12, 0x78, 0x56, 0xE4, 0xE4, 0xE4, 0xE4 };
    ImgFlipBlockDxt1(block, { 2, 2 }, true, true);
    // Pixels (0, 0) and (1, 1) exchange 0 and 1, as do (1, 0) and (0, 1):
    // rows 0 and 1 read 1, 0, 2, 3; rows 2 and 3 as before.
    const u8 expected[8] = { 0x34, 0x12, 0x78, 0x56, 0xE1, 0xE1, 0xE4, 0xE4 };
    EXPECT_EQ(0, memcmp(block, expected, 8));
}

TEST(ImgFlipDxt, WholeBlocksOfEveryKindAndDirection) {
    // Some extents end inside a block; those may only lie across the flip
    // (or inside one block), so each case names the flips it takes.
    struct Case {
        Coord2u dims;
        u32     levels;
        bool    x, y;
    };
    const Case cases[] = {
        { { 16, 8 }, 5, true, true }, { { 8, 16 }, 5, true, true }, { { 12, 12 }, 1, true, true },
        { { 4, 4 }, 3, true, true },  { { 32, 32 }, 6, true, true }, { { 8, 6 }, 1, true, false },
        { { 12, 3 }, 1, true, true }, { { 6, 2 }, 1, false, true }, { { 2, 6 }, 1, true, false },
        { { 6, 12 }, 1, false, true },
    };
    u32 seed = 1;
    for (const FormatKind & fk : kCompressed)
        for (const Case & c : cases)
            for (Dir dir : kDirs)
                if ((c.x || !dir.x) && (c.y || !dir.y))
                    ExpectLevelsFlipped(fk, c.dims, c.levels, dir, seed++);
}

TEST(ImgFlipDxt, FullChainsWithLevelsNarrowerOrLowerThanABlock) {
    // 4 x 16 has 2 x 8 and 1 x 4 levels, one block column of two or one
    // block rows; 16 x 64 has 2 x 8, 1 x 4, 1 x 2 and 1 x 1 below its 4 x 16;
    // 64 x 16 has the same levels turned.
    const Coord2u dims[] = { { 4, 16 }, { 16, 64 }, { 16, 4 }, { 64, 16 }, { 2, 8 }, { 8, 2 } };
    u32           seed   = 100;
    for (const FormatKind & fk : kCompressed)
        for (Coord2u d : dims)
            for (Dir dir : kDirs)
                ExpectLevelsFlipped(fk, d, FullChain(d), dir, seed++);
}

TEST(ImgFlipDxt, NarrowLevelFlipsDecodeToTheFlippedPixels) {
    // The 2 x 8 level of a 16 x 64 texture, through the codec for each
    // coding: block rows exchanged and each block mirrored inside.
    for (unsigned format : { GR_FORMAT_DXT1, GR_FORMAT_DXT5 }) {
        for (Dir dir : kDirs) {
            Rng   rng(41);
            Image image = MakeImage({ 16, 64 }, 7, 4, format == GR_FORMAT_DXT1 ? 8 : 16, rng);
            std::vector<std::vector<u32>> before;
            u32                           width;
            for (u32 i = 0; i < 7; ++i)
                before.push_back(DecodeLevel(format, image.levels[i].data(), image.dims[i], &width));
            ImgFlip(image.Bits(), format, { 16, 64 }, 7, dir.x, dir.y);
            for (u32 i = 0; i < 7; ++i) {
                Coord2u          d     = image.dims[i];
                std::vector<u32> after = DecodeLevel(format, image.levels[i].data(), d, &width);
                for (u32 y = 0; y < d.y; ++y) {
                    for (u32 x = 0; x < d.x; ++x) {
                        u32 sx = dir.x ? d.x - 1 - x : x;
                        u32 sy = dir.y ? d.y - 1 - y : y;
                        ASSERT_EQ(after[y * width + x], before[i][sy * width + sx])
                            << "format " << format << " level " << i << " (" << d.x << " x " << d.y << ") pixel ("
                            << x << ", " << y << ") flipX " << dir.x << " flipY " << dir.y;
                    }
                }
            }
        }
    }
}

TEST(ImgFlipDxt, LowDxt5LevelFlipsInsideItsBlocksExactly) {
    // 8 x 2: two blocks of two used rows. Mirroring rows 0 and 1 inside each
    // block is exact, so the level decodes to the flipped pixels bit for bit,
    // better than an encoding of them could, and rows 2 and 3 stay.
    Rng             rng(43);
    std::vector<u8> level(32);
    for (u8 & b : level)
        b = (u8)rng.Next();
    u32              width;
    std::vector<u32> before = DecodeLevel(GR_FORMAT_DXT5, level.data(), { 8, 2 }, &width);
    void *           table[] = { level.data(), nullptr };
    ImgFlip(table, GR_FORMAT_DXT5, { 8, 2 }, 1, false, true);
    std::vector<u32> after = DecodeLevel(GR_FORMAT_DXT5, level.data(), { 8, 2 }, &width);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            EXPECT_EQ(after[y * width + x], before[(y < 2 ? 1 - y : y) * width + x]) << x << ", " << y;
}

TEST(ImgFlipDxt, LevelsEndingInsideABlockGoThroughArgb8888) {
    // A flipped extent of 6 pixels (a 12 x 12 texture's level 1) cannot be
    // mirrored by moving blocks: that level is decoded, flipped and encoded
    // again; the others stay exact.
    struct Case {
        unsigned format;
        Kind     kind;
        Coord2u  dims;
        u32      levels;
    };
    const Case cases[] = {
        { GR_FORMAT_DXT5, KIND_INTERP, { 12, 12 }, 4 },
        { GR_FORMAT_DXT1, KIND_COLOR, { 6, 4 }, 3 },
        { GR_FORMAT_DXT3, KIND_EXPLICIT, { 4, 6 }, 3 },
    };
    for (const Case & c : cases) {
        for (Dir dir : kDirs) {
            Rng   rng(47);
            Image image = MakeImage(c.dims, c.levels, 4, BlockBytesOf(c.kind), rng);
            Image expect = image;
            expect.Bind();
            const std::vector<std::vector<u8>> original = image.levels;
            std::vector<Keys> before;
            for (u32 i = 0; i < c.levels; ++i)
                before.push_back(LevelKeys(c.kind, image.levels[i].data(), image.dims[i]));
            ImgFlip(image.Bits(), c.format, c.dims, c.levels, dir.x, dir.y);
            for (u32 i = 0; i < c.levels; ++i) {
                Coord2u d       = image.dims[i];
                bool    through = (dir.x && d.x > 4 && d.x % 4) || (dir.y && d.y > 4 && d.y % 4);
                SCOPED_TRACE(::testing::Message() << "format " << c.format << " level " << i << " flipX " << dir.x
                                                  << " flipY " << dir.y);
                if (!through) {
                    EXPECT_TRUE(KeysFlipped(before[i], LevelKeys(c.kind, image.levels[i].data(), d), d, dir));
                    continue;
                }
                // Expected: the blits to ARGB 8888 and back around a plain flip.
                std::vector<u8> argb(d.x * d.y * 4);
                void *          argbTable[] = { argb.data(), nullptr };
                u32             passes;
                ImgBlt(argbTable, nullptr, GR_FORMAT_ARGB8888, nullptr, &expect.table[i], nullptr, c.format, nullptr,
                       d, 1, 0, &passes);
                argb = ReferenceFlip(argb, d, 4, d.x * 4, dir);
                argbTable[0] = argb.data();
                ImgBlt(&expect.table[i], nullptr, c.format, nullptr, argbTable, nullptr, GR_FORMAT_ARGB8888, nullptr,
                       d, 1, 0, &passes);
                EXPECT_EQ(image.levels[i], expect.levels[i]);
                // Blits that did nothing would make both sides equal too.
                EXPECT_NE(image.levels[i], original[i]);
            }
        }
    }
}

TEST(ImgFlipDxt, FlippedExtentsThatAreNotWholeBlocksAssert) {
    Rng   rng(53);
    Image image = MakeImage({ 8, 8 }, 1, 4, 16, rng);
    const CImgFlipper * flipX = ImgFlipFindFlipper(IMG_FLIP_DXT5, true, false);
    const CImgFlipper * flipY = ImgFlipFindFlipper(IMG_FLIP_DXT5, false, true);
    const CImgFlipper * flipXY = ImgFlipFindFlipper(IMG_FLIP_DXT5, true, true);
    ASSERT_TRUE(flipX && flipY && flipXY);
    auto copy = image.levels;
    EXPECT_ASSERTION(flipX->Flip(image.table[0], { 6, 8 }, 32), "!(dims.x % DXT_BLOCK_CX)");
    EXPECT_ASSERTION(flipY->Flip(image.table[0], { 8, 6 }, 32), "!(dims.y % DXT_BLOCK_CY)");
    EXPECT_ASSERTION(flipXY->Flip(image.table[0], { 5, 4 }, 32), "!(dims.x % DXT_BLOCK_CX)");
    EXPECT_ASSERTION(flipXY->Flip(image.table[0], { 4, 7 }, 32), "!(dims.y % DXT_BLOCK_CY)");
    EXPECT_EQ(image.levels, copy);
    EXPECT_ASSERTION(ImgFlipBlockDxt1(image.table[0], { 0, 2 }, true, false), "dims.x");
    EXPECT_ASSERTION(ImgFlipBlockDxtA(image.table[0], { 2, 0 }, false, true), "dims.y");
}

} // namespace FlipTest
