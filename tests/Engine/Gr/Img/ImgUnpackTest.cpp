// ImgUnpackTest: DXT5 alpha sampling and the alpha-half unpackers checked against the codings computed here.
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgUnpack.h"
#include "TestUtil.h"

#include <string.h>
#include <vector>

namespace UnpackTest {

u32 Lower (u32 a) {
    return a >= 128 ? 255 : 2 * a;
}

u32 Upper (u32 a) {
    return a >= 128 ? 2 * (a - 128) : 0;
}

// An interpolated alpha block (with an opaque colour block after it) of end
// points a0, a1 and one code per pixel.
void MakeAlphaBlock (u8 * block, u32 a0, u32 a1, const u32 (&codes)[16]) {
    u64 packed = 0;
    for (u32 i = 0; i < 16; ++i)
        packed |= (u64)codes[i] << (3 * i);
    block[0] = (u8)a0;
    block[1] = (u8)a1;
    for (u32 i = 0; i < 6; ++i)
        block[2 + i] = (u8)(packed >> (8 * i));
    for (u32 i = 8; i < 16; ++i)
        block[i] = (u8)(0x5A + i);
}

void FillAlphaBlock (u8 * block, u32 a0, u32 a1, u32 code) {
    u32 codes[16];
    for (u32 & c : codes)
        c = code;
    MakeAlphaBlock(block, a0, a1, codes);
}

// The interpolated alpha a code stands for, from the block layout's rules.
u32 CodeAlpha (u32 a0, u32 a1, u32 code) {
    if (code == 0)
        return a0;
    if (code == 1)
        return a1;
    if (a0 > a1)
        return ((8 - code) * a0 + (code - 1) * a1 + 3) / 7;
    if (code >= 6)
        return code == 6 ? 0 : 255;
    return ((6 - code) * a0 + (code - 1) * a1 + 2) / 5;
}


//============================================================================
// Sampling
//============================================================================
TEST(ImgUnpackSample, CornersOfA4x4BlockReadTheFirstAndLastPixel) {
    u32 codes[16];
    for (u32 & c : codes)
        c = 2;
    codes[0]  = 1;
    codes[15] = 0;
    u8 block[16];
    MakeAlphaBlock(block, 200, 100, codes);
    EXPECT_EQ(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 4 }, { 0, 0 }), 100u);
    EXPECT_EQ(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 4 }, { 1, 1 }), 200u);
    EXPECT_EQ(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 4 }, { 0.5f, 0.5f }), 186u);
}

TEST(ImgUnpackSample, EveryCodeInBothModes) {
    struct Case {
        u32 a0, a1, code, alpha;
    };
    const Case cases[] = {
        { 200, 100, 2, 186 }, { 100, 200, 2, 120 }, { 100, 200, 6, 0 }, { 100, 200, 7, 255 },
        { 200, 100, 0, 200 }, { 200, 100, 1, 100 }, { 200, 100, 7, 114 }, { 0, 0, 7, 255 },
    };
    u8 block[16];
    for (const Case & c : cases) {
        FillAlphaBlock(block, c.a0, c.a1, c.code);
        EXPECT_EQ(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 4 }, { 0.25f, 0.75f }), c.alpha)
            << c.a0 << ", " << c.a1 << " code " << c.code;
    }
    for (u32 a0 = 0; a0 < 256; a0 += 15) {
        for (u32 a1 = 3; a1 < 256; a1 += 21) {
            for (u32 code = 0; code < 8; ++code) {
                FillAlphaBlock(block, a0, a1, code);
                ASSERT_EQ(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 4 }, { 1, 0 }), CodeAlpha(a0, a1, code))
                    << a0 << ", " << a1 << " code " << code;
            }
        }
    }
}

TEST(ImgUnpackSample, EachPixelOfABlockReadsItsOwnCode) {
    // Codes 0 to 7 twice, with a0 > a1 so that each gives another alpha;
    // pixel (x, y) of 4 x 4 sits at uv (x / 3, y / 3).
    u32 codes[16];
    for (u32 i = 0; i < 16; ++i)
        codes[i] = (i * 5) % 8;
    u8 block[16];
    MakeAlphaBlock(block, 240, 16, codes);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 4 }, { x / 3.0f, y / 3.0f }),
                      CodeAlpha(240, 16, codes[y * 4 + x]))
                << x << ", " << y;
}

TEST(ImgUnpackSample, LevelsNarrowerThanABlockUseTheirStoredBlocks) {
    // Block i has all codes 0 and a0 = 10 (i + 1), so the alpha names the block.
    struct Case {
        Coord2u dims;
        Vec2    uv;
        u32     block;
    };
    const Case cases[] = {
        { { 2, 8 }, { 0, 0 }, 0 },    { { 2, 8 }, { 1, 1 }, 1 },    { { 2, 8 }, { 1, 0.6f }, 1 },
        { { 1, 8 }, { 0, 1 }, 1 },    { { 6, 8 }, { 1, 1 }, 3 },    { { 6, 8 }, { 1, 0 }, 1 },
        { { 6, 8 }, { 0, 1 }, 2 },    { { 16, 8 }, { 1, 1 }, 7 },   { { 16, 8 }, { 0.5f, 0.5f }, 1 },
    };
    for (const Case & c : cases) {
        u32             blocks = ((c.dims.x + 3) / 4) * ((c.dims.y + 3) / 4);
        std::vector<u8> level(blocks * 16);
        for (u32 i = 0; i < blocks; ++i)
            FillAlphaBlock(&level[i * 16], 10 * (i + 1), 5, 0);
        EXPECT_EQ(ImgSampleAlphaDxt5(level.data(), GR_FORMAT_DXT5, c.dims, c.uv), 10 * (c.block + 1))
            << c.dims.x << " x " << c.dims.y << " at (" << c.uv.x << ", " << c.uv.y << ")";
    }
}

TEST(ImgUnpackSample, BadArgumentsAssert) {
    u8 block[16] = {};
    EXPECT_ASSERTION(ImgSampleAlphaDxt5(nullptr, GR_FORMAT_DXT5, { 4, 4 }, { 0, 0 }), "bits");
    EXPECT_ASSERTION(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT1, { 4, 4 }, { 0, 0 }), "format == GR_FORMAT_DXT5");
    EXPECT_ASSERTION(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 0, 4 }, { 0, 0 }), "dims.x && dims.y");
    EXPECT_ASSERTION(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 0 }, { 0, 0 }), "dims.x && dims.y");
    const char * uvText = "uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1";
    for (Vec2 uv : { Vec2{ -0.1f, 0 }, Vec2{ 1.01f, 0 }, Vec2{ 0, -0.5f }, Vec2{ 0, 2 } })
        EXPECT_ASSERTION(ImgSampleAlphaDxt5(block, GR_FORMAT_DXT5, { 4, 4 }, uv), uvText);
}

//============================================================================
// Unpacking
//============================================================================
TEST(ImgUnpackArgb, HalvesStretchToTheFullRange) {
    struct Case {
        u32 alpha, lower, upper;
    };
    const Case cases[] = { { 0, 0, 0 }, { 64, 128, 0 }, { 127, 254, 0 }, { 128, 255, 0 }, { 255, 255, 254 } };
    for (bool lowerHalf : { true, false }) {
        std::vector<u32> level;
        for (const Case & c : cases)
            level.push_back(c.alpha << 24 | 0x123456 * (c.alpha + 1) % 0x1000000);
        std::vector<u32> source = level;
        void *           table[] = { level.data(), nullptr };
        ImgUnpack(table, GR_FORMAT_ARGB8888, { 5, 1 }, 1, lowerHalf);
        for (u32 i = 0; i < 5; ++i) {
            EXPECT_EQ(level[i] >> 24, lowerHalf ? cases[i].lower : cases[i].upper)
                << "alpha " << cases[i].alpha << " lowerHalf " << lowerHalf;
            EXPECT_EQ(level[i] & 0xFFFFFF, source[i] & 0xFFFFFF);
        }
    }
}

TEST(ImgUnpackArgb, EveryAlphaOfEveryLevel) {
    // 16 x 16 holds each alpha once; the levels below repeat the first ones.
    for (bool lowerHalf : { true, false }) {
        std::vector<std::vector<u32>> levels;
        for (u32 size = 16; size; size >>= 1) {
            levels.emplace_back(size * size);
            for (u32 i = 0; i < size * size; ++i)
                levels.back()[i] = i << 24 | (0xA5C3E1 ^ i * 0x10101);
        }
        std::vector<void *> table;
        for (auto & level : levels)
            table.push_back(level.data());
        ImgUnpack(table.data(), GR_FORMAT_ARGB8888, { 16, 16 }, 5, lowerHalf);
        for (u32 l = 0; l < levels.size(); ++l) {
            for (u32 i = 0; i < levels[l].size(); ++i) {
                u32 expected = (lowerHalf ? Lower(i) : Upper(i)) << 24 | ((0xA5C3E1 ^ i * 0x10101) & 0xFFFFFF);
                ASSERT_EQ(levels[l][i], expected) << "level " << l << " pixel " << i << " lowerHalf " << lowerHalf;
            }
        }
    }
}

TEST(ImgUnpackDxt5, BlocksAreDecodedRemappedAndEncodedAgain) {
    // Levels 8 x 8, 4 x 4, 2 x 2 (one partly used block) and 1 x 1. Every
    // third block starts with a zero word but still has codes 7 (alpha 255)
    // further on: unpacking would change it, so it must be left alone.
    for (bool lowerHalf : { true, false }) {
        u32                           state = 0x2468ACE1;
        std::vector<std::vector<u8>>  levels;
        u32                           count = 0;
        for (u32 size = 8; size; size >>= 1) {
            u32 blocks = ((size + 3) / 4) * ((size + 3) / 4);
            levels.emplace_back(blocks * 16);
            for (u8 & b : levels.back()) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                b = (u8)state;
            }
            for (u32 i = 0; i < blocks; ++i, ++count) {
                if (count % 3 == 0) {
                    memset(&levels.back()[i * 16], 0, 4);
                    levels.back()[i * 16 + 6] = 0xFF;
                }
            }
        }
        std::vector<std::vector<u8>> expected = levels;
        for (auto & level : expected) {
            for (size_t at = 0; at < level.size(); at += 16) {
                u32 first;
                memcpy(&first, &level[at], 4);
                if (!first)
                    continue;
                u32 pixels[16] = {};
                ImgDxtDecodeAlpha(pixels, &level[at]);
                for (u32 & p : pixels)
                    p = (lowerHalf ? Lower(p >> 24) : Upper(p >> 24)) << 24;
                ImgDxtEncodeAlpha(&level[at], pixels);
            }
        }
        std::vector<void *> table;
        for (auto & level : levels)
            table.push_back(level.data());
        ImgUnpack(table.data(), GR_FORMAT_DXT5, { 8, 8 }, 4, lowerHalf);
        EXPECT_EQ(levels, expected) << "lowerHalf " << lowerHalf;
    }
}

TEST(ImgUnpackDxt5, NarrowLevelUnpacksEachStoredBlock) {
    // 2 x 8: two blocks; solid alpha 64 becomes 128 in the lower half.
    std::vector<u8> level(32);
    FillAlphaBlock(&level[0], 64, 64, 0);
    FillAlphaBlock(&level[16], 64, 64, 0);
    void * table[] = { level.data(), nullptr };
    ImgUnpack(table, GR_FORMAT_DXT5, { 2, 8 }, 1, true);
    for (u32 block = 0; block < 2; ++block) {
        for (u32 y = 0; y < 4; ++y) {
            for (u32 x = 0; x < 4; ++x) {
                u32 pixels[16] = {};
                ImgDxtDecodeAlpha(pixels, &level[block * 16]);
                EXPECT_EQ(pixels[y * 4 + x] >> 24, 128u) << "block " << block;
            }
        }
        EXPECT_EQ(level[block * 16 + 8], 0x5A + 8);
    }
}

TEST(ImgUnpack, FormatWithoutUnpackerIsFatal) {
    u8     block[8] = {};
    void * table[]  = { block, nullptr };
    EXPECT_ASSERTION(ImgUnpack(table, GR_FORMAT_DXT1, { 4, 4 }, 1, true), "unpack");
    EXPECT_ASSERTION(ImgUnpack(table, GR_FORMAT_DXT3, { 4, 4 }, 1, false), "unpack");
    EXPECT_ASSERTION(ImgUnpack(table, GR_FORMAT_ARGB4444, { 1, 1 }, 1, true), "unpack");
}

} // namespace UnpackTest
