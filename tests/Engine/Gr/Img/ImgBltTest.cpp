// ImgBltTest: whole-level and rectangle blits against copies and 2 x 2 means computed here.
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgInt.h"
#include "Engine/Gr/Img/ImgPal.h"
#include "Base/Rtl/Types.h"
#include "TestUtil.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ImgBltTest {

// The test's own view of the formats it uses: 32-bit pixels (alpha in the
// top byte for both channel orders), 8-bit indices and DXT1 blocks.
struct Layout {
    u32 block;          // block side in pixels
    u32 blockBytes;
};

Layout LayoutOf (unsigned format) {
    switch (format) {
        case GR_FORMAT_DXT1: return { 4, 8 };
        case GR_FORMAT_P8:   return { 1, 1 };
        default:             return { 1, 4 };
    }
}

u32 Widen5 (u32 v) { return (v << 3) | (v >> 2); }
u32 Widen6 (u32 v) { return (v << 2) | (v >> 4); }

// A DXT1 block of one colour: both end points the colour, every index 0.
u32 SolidBlockColour (const u8 * block) {
    u32 c = block[0] | (block[1] << 8);
    return 0xFF000000 | (Widen5(c >> 11) << 16) | (Widen6((c >> 5) & 63) << 8) | Widen5(c & 31);
}

// An image of separate level buffers, each row padded by `pad` bytes, with
// its level pointer table (null after the last level) and pitch table.
struct Image {
    unsigned                     format;
    Coord2u                      dims;
    Layout                       layout;
    std::vector<std::vector<u8>> data;
    std::vector<void *>          bits;
    std::vector<u32>             pitches;

    Coord2u LevelDims (u32 level) const {
        u32 x = dims.x >> level, y = dims.y >> level;
        return { x ? x : 1, y ? y : 1 };
    }
    u32 BlockRows (u32 level) const {
        return (LevelDims(level).y + layout.block - 1) / layout.block;
    }
    u8 * At (u32 level, u32 bx, u32 by) {
        return data[level].data() + by * pitches[level] + bx * layout.blockBytes;
    }
    u32 & Pixel (u32 level, u32 x, u32 y) {
        return *(u32 *)At(level, x, y);
    }
};

// Pixels get random colours, opaque so that the mip filter's means are
// plain rounded means; DXT1 blocks get random solid colours; padding gets
// random bytes that must survive.
Image MakeImage (unsigned format, Coord2u dims, u32 levels, u32 pad, std::mt19937 & random, u32 tableSize = 0) {
    Image image;
    image.format = format;
    image.dims   = dims;
    image.layout = LayoutOf(format);
    for (u32 level = 0; level < levels; ++level) {
        Coord2u levelDims = image.LevelDims(level);
        u32     rowBytes   = (levelDims.x + image.layout.block - 1) / image.layout.block * image.layout.blockBytes;
        image.pitches.push_back(rowBytes + pad);
        image.data.emplace_back((size_t)image.pitches[level] * image.BlockRows(level));
        for (u8 & b : image.data[level])
            b = (u8)random();
        u32 blocksX = rowBytes / image.layout.blockBytes;
        for (u32 by = 0; by < image.BlockRows(level); ++by) {
            for (u32 bx = 0; bx < blocksX; ++bx) {
                u8 * block = image.At(level, bx, by);
                if (format == GR_FORMAT_DXT1) {
                    block[2] = block[0];
                    block[3] = block[1];
                    block[4] = block[5] = block[6] = block[7] = 0;
                }
                else if (image.layout.blockBytes == 4) {
                    block[3] = 0xFF;
                }
            }
        }
    }
    u32 slots = tableSize > levels ? tableSize : levels;
    for (u32 level = 0; level <= slots; ++level)
        image.bits.push_back(level < levels ? image.data[level].data() : nullptr);
    image.pitches.resize(slots + 1, 0);
    return image;
}

// The exact text of the assertion that fn fails, or "(none)".
std::string FailedAssertion (const std::function<void ()> & fn) {
    try {
        fn();
    }
    catch (const EdAssertionForTest & failure) {
        return failure.expression;
    }
    return "(none)";
}

void ExpectSameLevels (const Image & actual, const Image & expected, const char * label) {
    for (u32 level = 0; level < expected.data.size(); ++level) {
        const std::vector<u8> & a = actual.data[level];
        const std::vector<u8> & e = expected.data[level];
        for (size_t i = 0; i < e.size(); ++i) {
            if (a[i] != e[i]) {
                u32 pitch = expected.pitches[level];
                ADD_FAILURE() << label << ": level " << level << " differs first at row " << i / pitch << " byte "
                              << i % pitch << ": " << (u32)a[i] << " instead of " << (u32)e[i];
                break;
            }
        }
    }
}

//============================================================================
// Whole-level blits
//============================================================================

// Palette entries of colours exactly representable in RGB 565 and far apart,
// so that the nearest entry of each is itself.
void MakeDistinctPalette (u32 (&palette)[IMG_PAL_ENTRIES]) {
    const u32 reds[]   = { 0, 10, 21, 31 };
    const u32 greens[] = { 0, 21, 42, 63 };
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e)
        palette[e] = 0;
    for (u32 e = 0; e < 32; ++e)
        palette[e] = 0xFF000000 | (Widen5(reds[e & 3]) << 16) | (Widen6(greens[(e >> 2) & 3]) << 8)
                     | Widen5((e >> 4) ? 31 : 0);
}

TEST(ImgBltLevels, PassesAndResults) {
    enum Palettes { NONE, SAME, DIFFERENT };
    struct Case {
        const char * name;
        unsigned     format;
        Palettes     palettes;
        u32          pad;
        u32          passes;
    };
    const Case cases[] = {
        { "ARGB 8888 copies", GR_FORMAT_ARGB8888, NONE, 0, 1 },
        { "ARGB 8888 ignores two palettes", GR_FORMAT_ARGB8888, DIFFERENT, 0, 1 },
        { "ABGR 8888 swaps twice", GR_FORMAT_ABGR8888, NONE, 0, 2 },
        { "P 8 with one palette copies", GR_FORMAT_P8, SAME, 0, 1 },
        { "P 8 between two palettes recolours", GR_FORMAT_P8, DIFFERENT, 0, 2 },
        { "ARGB 8888 with padded rows", GR_FORMAT_ARGB8888, NONE, 12, 1 },
        { "ABGR 8888 with padded rows", GR_FORMAT_ABGR8888, NONE, 20, 2 },
        { "P 8 recoloured with padded rows", GR_FORMAT_P8, DIFFERENT, 3, 2 },
    };
    const Coord2u dims   = { 16, 8 };
    const u32     levels = 4;

    u32 sourcePalette[IMG_PAL_ENTRIES], destPalette[IMG_PAL_ENTRIES];
    u32 perm[32];
    MakeDistinctPalette(sourcePalette);
    for (u32 e = 0; e < 32; ++e)
        perm[e] = (e * 7 + 3) % 32 + 100;
    for (u32 e = 0; e < IMG_PAL_ENTRIES; ++e)
        destPalette[e] = 0x00FFFFFF;           // clear, so never chosen
    for (u32 e = 0; e < 32; ++e)
        destPalette[perm[e]] = sourcePalette[e];

    for (const Case & c : cases) {
        std::mt19937 random(11);
        Image source = MakeImage(c.format, dims, levels, c.pad + 4, random);
        Image dest   = MakeImage(c.format, dims, levels, c.pad, random);
        if (c.format == GR_FORMAT_P8) {
            for (auto & level : source.data) {
                for (u8 & index : level)
                    index %= 32;
            }
        }
        Image expected = dest;
        for (u32 level = 0; level < levels; ++level) {
            Coord2u ld = source.LevelDims(level);
            for (u32 y = 0; y < ld.y; ++y) {
                for (u32 x = 0; x < ld.x; ++x) {
                    if (c.format == GR_FORMAT_P8) {
                        u8 index                   = *source.At(level, x, y);
                        *expected.At(level, x, y) = (u8)(c.palettes == DIFFERENT ? perm[index] : index);
                    }
                    else {
                        expected.Pixel(level, x, y) = source.Pixel(level, x, y);
                    }
                }
            }
        }

        const u32 * sp = c.palettes == NONE ? nullptr : sourcePalette;
        const u32 * dp = c.palettes == NONE ? nullptr : c.palettes == SAME ? sourcePalette : destPalette;
        bool        natural = c.pad == 0;
        u32         passes  = 0;
        ImgBlt(dest.bits.data(), dp, c.format, natural ? nullptr : dest.pitches.data(),
               (const void * const *)source.bits.data(), sp, c.format, source.pitches.data(), dims, levels, 0,
               &passes);
        EXPECT_EQ(c.passes, passes) << c.name;
        ExpectSameLevels(dest, expected, c.name);
    }
}

TEST(ImgBltLevels, BlendBetweenEqualFormatsLooksUpItsConverter) {
    u32 count = 0;
    for (const CImgBltConverter * conv = ImgBltFirstConverter(); conv; conv = ImgBltNextConverter(conv)) {
        if (conv->m_bltFlags != GR_BLT_BLEND || conv->m_destFormat != conv->m_sourceFormat)
            continue;
        ++count;
        unsigned                 format = conv->m_destFormat;
        const CImgBltConverter * one    = nullptr;
        const CImgBltConverter * two    = nullptr;
        ImgBltFindConverters(format, format, GR_BLT_BLEND, false, &one, &two);
        EXPECT_EQ(conv, one) << ImgFmtGetName(format);
        EXPECT_EQ(nullptr, two) << ImgFmtGetName(format);

        // Two different palettes would send a plain blit through ARGB 8888.
        u32 paletteA[IMG_PAL_ENTRIES] = {}, paletteB[IMG_PAL_ENTRIES] = {};
        paletteB[1]                   = 0xFFFFFFFF;
        std::vector<u8> destLevel(256), sourceLevel(256);
        void *          destBits[]   = { destLevel.data(), nullptr };
        const void *    sourceBits[] = { sourceLevel.data(), nullptr };
        u32             passes       = 0;
        ImgBlt(destBits, paletteA, format, nullptr, sourceBits, paletteB, format, nullptr, { 4, 4 }, 1, GR_BLT_BLEND,
               &passes);
        EXPECT_EQ(1u, passes) << ImgFmtGetName(format);
    }
    if (!count)
        GTEST_SKIP() << "no blend converter between equal formats is registered";
}

TEST(ImgBltLevels, TwelveLevelsRun) {
    std::mt19937 random(5);
    Image        source = MakeImage(GR_FORMAT_ARGB8888, { 64, 32 }, 12, 0, random);
    Image        dest   = MakeImage(GR_FORMAT_ARGB8888, { 64, 32 }, 12, 0, random);
    ImgBlt(dest.bits.data(), nullptr, GR_FORMAT_ARGB8888, nullptr, (const void * const *)source.bits.data(),
           nullptr, GR_FORMAT_ARGB8888, nullptr, { 64, 32 }, 12, 0, nullptr);
    ExpectSameLevels(dest, source, "12 levels");
}

TEST(ImgBltLevels, ThirteenLevelsEndTheProcess) {
    std::mt19937 random(5);
    Image        source = MakeImage(GR_FORMAT_ARGB8888, { 64, 32 }, 13, 0, random);
    Image        dest   = MakeImage(GR_FORMAT_ARGB8888, { 64, 32 }, 13, 0, random);
    EXPECT_ASSERTION_DEATH(ImgBlt(dest.bits.data(), nullptr, GR_FORMAT_ARGB8888, nullptr,
                                  (const void * const *)source.bits.data(), nullptr, GR_FORMAT_ARGB8888, nullptr,
                                  { 64, 32 }, 13, 0, nullptr),
                           "levels < MAX_LEVEL_COUNT");
}

TEST(ImgBltLevels, MissingPalettesAndLevelsFail) {
    std::mt19937 random(3);
    Image        argb    = MakeImage(GR_FORMAT_ARGB8888, { 8, 8 }, 2, 0, random);
    Image        argbTwo = MakeImage(GR_FORMAT_ARGB8888, { 8, 8 }, 2, 0, random);
    Image        p8      = MakeImage(GR_FORMAT_P8, { 8, 8 }, 1, 0, random);
    u32          palette[IMG_PAL_ENTRIES] = {};
    const void * const * argbSource = (const void * const *)argbTwo.bits.data();
    const void * const * p8Source   = (const void * const *)p8.bits.data();
    std::vector<void *>       destHole   = argb.bits;
    std::vector<const void *> sourceHole(argbTwo.bits.begin(), argbTwo.bits.end());
    destHole[1]   = nullptr;
    sourceHole[1] = nullptr;

    struct Case {
        const char *            text;
        std::function<void ()> blit;
    };
    const Case cases[] = {
        { "destPalette", [&] { ImgBlt(p8.bits.data(), nullptr, GR_FORMAT_P8, nullptr, argbSource, nullptr,
                                      GR_FORMAT_ARGB8888, nullptr, { 8, 8 }, 1, 0, nullptr); } },
        { "sourcePalette", [&] { ImgBlt(argb.bits.data(), nullptr, GR_FORMAT_ARGB8888, nullptr, p8Source, nullptr,
                                        GR_FORMAT_P8, nullptr, { 8, 8 }, 1, 0, nullptr); } },
        { "destBits[level]", [&] { ImgBlt(destHole.data(), palette, GR_FORMAT_ARGB8888, nullptr, argbSource, nullptr,
                                          GR_FORMAT_ARGB8888, nullptr, { 8, 8 }, 2, 0, nullptr); } },
        { "sourceBits[level]", [&] { ImgBlt(argb.bits.data(), nullptr, GR_FORMAT_ARGB8888, nullptr,
                                            sourceHole.data(), nullptr, GR_FORMAT_ARGB8888, nullptr, { 8, 8 }, 2,
                                            0, nullptr); } },
    };
    for (const Case & c : cases)
        EXPECT_EQ(std::string(c.text), FailedAssertion(c.blit));
}

//============================================================================
// Rectangle blits
//
// Each case lists what it expects per level: the copies (destination
// rectangle in pixels and the source pixel its corner comes from) and the
// rectangles filtered from the level above. The test applies them to a
// copy of the destination with its own 2 x 2 means and compares every byte
// of every level, padding included, so nothing outside them may change.
//============================================================================

struct RectStep {
    u32     level;
    bool    copy;
    Rect2u  rect;
    Coord2u from;
};

struct RectCase {
    const char *          name;
    unsigned              destFormat;
    Coord2u               destDims;
    Coord2u               destPos;
    unsigned              sourceFormat;
    Coord2u               sourceDims;
    u32                   sourceLevels;
    Rect2u                sourceRect;
    u32                   levels;
    u32                   pad;      // extra row bytes; 0 passes no pitch tables
    u32                   passes;
    std::vector<RectStep> steps;
};

RectStep RectCopy (u32 level, Rect2u rect, Coord2u from) {
    return { level, true, rect, from };
}

RectStep RectRebuild (u32 level, Rect2u rect) {
    return { level, false, rect, { 0, 0 } };
}

u32 RectSourcePixel (Image & source, u32 level, u32 x, u32 y) {
    if (source.format == GR_FORMAT_DXT1)
        return SolidBlockColour(source.At(level, x / 4, y / 4));
    return source.Pixel(level, x, y);
}

// The rounded mean of each byte over the 2 x 2 (or 2 x 1, 1 x 2 at a
// one-pixel side) pixels of the level above.
u32 RectMean (Image & image, u32 level, u32 x, u32 y) {
    Coord2u above = image.LevelDims(level - 1);
    u32     nx = above.x > 1 ? 2 : 1, ny = above.y > 1 ? 2 : 1;
    u32     n = nx * ny, result = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        u32 sum = 0;
        for (u32 j = 0; j < ny; ++j) {
            for (u32 i = 0; i < nx; ++i)
                sum += (image.Pixel(level - 1, x * nx + i, y * ny + j) >> shift) & 0xFF;
        }
        result |= ((sum + n / 2) / n) << shift;
    }
    return result;
}

void RectApply (Image & expected, Image & source, const RectStep & step) {
    const Rect2u & r = step.rect;
    if (expected.format == GR_FORMAT_DXT1) {
        ASSERT_TRUE(step.copy && source.format == GR_FORMAT_DXT1) << "the model copies DXT1 blocks only";
        for (u32 by = r.y0 / 4; by < r.y1 / 4; ++by) {
            for (u32 bx = r.x0 / 4; bx < r.x1 / 4; ++bx) {
                const u8 * from = source.At(step.level, step.from.x / 4 + bx - r.x0 / 4, step.from.y / 4 + by - r.y0 / 4);
                memcpy(expected.At(step.level, bx, by), from, 8);
            }
        }
        return;
    }
    for (u32 y = r.y0; y < r.y1; ++y) {
        for (u32 x = r.x0; x < r.x1; ++x) {
            expected.Pixel(step.level, x, y) =
                step.copy ? RectSourcePixel(source, step.level, step.from.x + x - r.x0, step.from.y + y - r.y0)
                          : RectMean(expected, step.level, x, y);
        }
    }
}

template <size_t N>
void RectRun (const RectCase (&cases)[N]) {
    for (const RectCase & c : cases) {
        std::mt19937 random(29);
        Image source   = MakeImage(c.sourceFormat, c.sourceDims, c.sourceLevels, c.pad ? c.pad + 4 : 0, random,
                                   c.levels);
        Image dest     = MakeImage(c.destFormat, c.destDims, c.levels, c.pad, random);
        Image expected = dest;
        for (const RectStep & step : c.steps)
            RectApply(expected, source, step);

        u32 passes = 0;
        ImgBltRect(dest.bits.data(), nullptr, c.destFormat, c.destPos, c.destDims,
                   c.pad ? dest.pitches.data() : nullptr, (const void * const *)source.bits.data(), nullptr,
                   c.sourceFormat, c.sourceRect, c.sourceDims, c.pad ? source.pitches.data() : nullptr, c.levels, 0,
                   &passes);
        EXPECT_EQ(c.passes, passes) << c.name;
        ExpectSameLevels(dest, expected, c.name);
    }
}

TEST(ImgBltRectangle, CopiesAndRebuilds) {
    const unsigned ARGB = GR_FORMAT_ARGB8888, ABGR = GR_FORMAT_ABGR8888;
    std::vector<RectStep> squareSteps = {
        RectCopy(0, { 6, 6, 10, 10 }, { 0, 0 }), RectCopy(1, { 3, 3, 5, 5 }, { 0, 0 }),
        RectRebuild(2, { 1, 1, 3, 3 }), RectRebuild(3, { 0, 0, 2, 2 }),
    };
    for (u32 level = 4; level < 9; ++level)
        squareSteps.push_back(RectRebuild(level, { 0, 0, 1, 1 }));

    const RectCase cases[] = {
        // The destination start becomes 1.5 on level 2 while the source's is 0.
        { "4 x 4 at (6, 6) of a 256 x 256 image", ARGB, { 256, 256 }, { 6, 6 }, ARGB, { 4, 4 }, 3, { 0, 0, 4, 4 }, 9, 0,
          1, squareSteps },
        { "the same through ARGB 8888 with padded rows", ABGR, { 256, 256 }, { 6, 6 }, ABGR, { 4, 4 }, 3,
          { 0, 0, 4, 4 }, 9, 12, 2, squareSteps },
        { "wider and higher than the room right of and below destPos", ARGB, { 16, 16 }, { 12, 4 }, ARGB, { 8, 8 },
          4, { 0, 0, 8, 8 }, 3, 0, 1,
          { RectCopy(0, { 12, 4, 16, 12 }, { 0, 0 }), RectCopy(1, { 6, 2, 8, 6 }, { 0, 0 }),
            RectCopy(2, { 3, 1, 4, 3 }, { 0, 0 }) } },
        { "far corner beyond the source", ARGB, { 16, 16 }, { 0, 0 }, ARGB, { 4, 4 }, 3, { 2, 2, 100, 100 }, 2, 0, 1,
          { RectCopy(0, { 0, 0, 2, 2 }, { 2, 2 }), RectCopy(1, { 0, 0, 1, 1 }, { 1, 1 }) } },
        { "far corner beyond the source in y only, padded", ARGB, { 16, 16 }, { 4, 8 }, ARGB, { 8, 4 }, 3,
          { 4, 0, 8, 9 }, 1, 8, 1, { RectCopy(0, { 4, 8, 8, 12 }, { 4, 0 }) } },
        { "aligned until the rectangle vanishes", ARGB, { 32, 32 }, { 8, 16 }, ARGB, { 8, 8 }, 4, { 0, 0, 8, 8 }, 6,
          0, 1,
          { RectCopy(0, { 8, 16, 16, 24 }, { 0, 0 }), RectCopy(1, { 4, 8, 8, 12 }, { 0, 0 }),
            RectCopy(2, { 2, 4, 4, 6 }, { 0, 0 }), RectCopy(3, { 1, 2, 2, 3 }, { 0, 0 }),
            RectRebuild(4, { 0, 1, 1, 2 }), RectRebuild(5, { 0, 0, 1, 1 }) } },
        { "an odd source start stops after level 0", ARGB, { 16, 16 }, { 2, 0 }, ARGB, { 8, 8 }, 4, { 1, 0, 5, 4 },
          3, 0, 1,
          { RectCopy(0, { 2, 0, 6, 4 }, { 1, 0 }), RectRebuild(1, { 1, 0, 3, 2 }), RectRebuild(2, { 0, 0, 2, 1 }) } },
        { "matching half pixels copy the middle and rebuild the edges", ARGB, { 16, 16 }, { 3, 3 }, ARGB, { 8, 8 },
          4, { 1, 1, 5, 5 }, 3, 0, 1,
          { RectCopy(0, { 3, 3, 7, 7 }, { 1, 1 }), RectCopy(1, { 2, 2, 3, 3 }, { 1, 1 }),
            RectRebuild(1, { 1, 1, 4, 2 }), RectRebuild(1, { 1, 3, 4, 4 }), RectRebuild(1, { 1, 2, 2, 3 }),
            RectRebuild(1, { 3, 2, 4, 3 }), RectRebuild(2, { 0, 0, 2, 2 }) } },
        // Levels 2 to 4 of a 16 x 4 image are one pixel high: their filter
        // reads no row below the image.
        { "a wide image filters down to one pixel", ARGB, { 16, 4 }, { 1, 0 }, ARGB, { 4, 4 }, 3, { 0, 0, 4, 4 }, 5,
          0, 1,
          { RectCopy(0, { 1, 0, 5, 4 }, { 0, 0 }), RectRebuild(1, { 0, 0, 3, 2 }), RectRebuild(2, { 0, 0, 2, 1 }),
            RectRebuild(3, { 0, 0, 1, 1 }), RectRebuild(4, { 0, 0, 1, 1 }) } },
    };

    RectRun(cases);
}

TEST(ImgBltRectangle, BlockFormats) {
    const unsigned ARGB = GR_FORMAT_ARGB8888, DXT1 = GR_FORMAT_DXT1;
    const RectCase cases[] = {
        // Source blocks four pixels wide: on level 1 the destination's first
        // whole pixel (1) lines up with half a source block; the copy starts
        // at the first whole source block, destination pixel 3.
        { "DXT1 blocks into pixels a level down", ARGB, { 32, 32 }, { 2, 2 }, DXT1, { 16, 16 }, 3,
          { 4, 4, 16, 16 }, 3, 0, 1,
          { RectCopy(0, { 2, 2, 14, 14 }, { 4, 4 }), RectCopy(1, { 3, 3, 7, 7 }, { 4, 4 }),
            RectRebuild(1, { 1, 1, 7, 3 }), RectRebuild(1, { 1, 3, 3, 7 }), RectRebuild(2, { 0, 0, 4, 4 }) } },
        { "DXT1 on block boundaries copies blocks", DXT1, { 16, 16 }, { 8, 8 }, DXT1, { 8, 8 }, 2, { 0, 0, 8, 8 }, 2,
          0, 1, { RectCopy(0, { 8, 8, 16, 16 }, { 0, 0 }), RectCopy(1, { 4, 4, 8, 8 }, { 0, 0 }) } },
        { "DXT1 blocks with padded rows", DXT1, { 16, 16 }, { 4, 8 }, DXT1, { 16, 8 }, 1, { 8, 4, 16, 8 }, 1, 5, 1,
          { RectCopy(0, { 4, 8, 12, 12 }, { 8, 4 }) } },
    };
    RectRun(cases);
}

u32 Random565Colour (std::mt19937 & random) {
    u32 c = random() & 0xFFFF;
    return 0xFF000000 | (Widen5(c >> 11) << 16) | (Widen6((c >> 5) & 63) << 8) | Widen5(c & 31);
}

// Pixels into DXT1 blocks at (4, 4): on level 1 the destination starts half
// a block in, so its first whole block (1) takes source pixels 2 to 5 of the
// source's level 1. Solid 4 x 4 areas become the encoder's block of their
// colour; the partial blocks around are the mip filter's, and the blocks past
// the rectangle stay as they were.
TEST(ImgBltRectangle, PixelsIntoDxt1BlocksALevelDown) {
    std::mt19937 random(41);
    Image        source = MakeImage(GR_FORMAT_ARGB8888, { 16, 16 }, 2, 0, random);
    Image        dest   = MakeImage(GR_FORMAT_DXT1, { 32, 32 }, 2, 0, random);
    Image        before = dest;
    u32          areaColour[4][4];
    for (auto & row : areaColour) {
        for (u32 & colour : row)
            colour = Random565Colour(random);
    }
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 16; ++x)
            source.Pixel(0, x, y) = areaColour[y / 4][x / 4];
    }
    u32 middle = Random565Colour(random);
    for (u32 y = 2; y < 6; ++y) {
        for (u32 x = 2; x < 6; ++x)
            source.Pixel(1, x, y) = middle;
    }

    u32 passes = 0;
    ImgBltRect(dest.bits.data(), nullptr, GR_FORMAT_DXT1, { 4, 4 }, { 32, 32 }, nullptr,
               (const void * const *)source.bits.data(), nullptr, GR_FORMAT_ARGB8888, { 0, 0, 16, 16 }, { 16, 16 },
               nullptr, 2, 0, &passes);
    EXPECT_EQ(1u, passes);

    struct Expect {
        u32 level, bx, by;
        u32 colour;         // 0: the block stays as it was
    };
    std::vector<Expect> expects;
    for (u32 by = 0; by < 8; ++by) {
        for (u32 bx = 0; bx < 8; ++bx) {
            bool inside = bx >= 1 && bx < 5 && by >= 1 && by < 5;
            expects.push_back({ 0, bx, by, inside ? areaColour[by - 1][bx - 1] : 0 });
        }
    }
    expects.push_back({ 1, 1, 1, middle });
    for (u32 i = 0; i < 4; ++i) {
        expects.push_back({ 1, 3, i, 0 });
        expects.push_back({ 1, i, 3, 0 });
    }
    for (const Expect & e : expects) {
        const u8 * block = dest.At(e.level, e.bx, e.by);
        if (!e.colour) {
            EXPECT_EQ(0, memcmp(block, before.At(e.level, e.bx, e.by), 8))
                << "level " << e.level << " block (" << e.bx << ", " << e.by << ") changed";
            continue;
        }
        // The encoder's own block for the solid colour: the copy must be
        // exactly what encoding that one area gives.
        u32 solid[16];
        for (u32 & pixel : solid)
            pixel = e.colour;
        u32      words[4];
        unsigned count = 0;
        ImgDxtEncodeBlock(words, &count, solid, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
        ASSERT_EQ(2u, count);
        EXPECT_EQ(0, memcmp(block, words, 8)) << "level " << e.level << " block (" << e.bx << ", " << e.by
                                              << ") is not the block of colour 0x" << std::hex << e.colour;
    }
}

// Between two palettes a rectangle goes through ARGB 8888 and comes back as
// the destination palette's index of each source colour.
TEST(ImgBltRectangle, RecolouredBetweenPalettes) {
    u32 sourcePalette[IMG_PAL_ENTRIES], destPalette[IMG_PAL_ENTRIES];
    MakeDistinctPalette(sourcePalette);
    for (u32 & entry : destPalette)
        entry = 0x40FFFFFF;
    for (u32 e = 0; e < 32; ++e)
        destPalette[255 - 3 * e] = sourcePalette[e];

    std::mt19937 random(13);
    Image        source = MakeImage(GR_FORMAT_P8, { 8, 8 }, 1, 0, random);
    Image        dest   = MakeImage(GR_FORMAT_P8, { 16, 16 }, 1, 0, random);
    for (u8 & index : source.data[0])
        index %= 32;
    Image expected = dest;
    for (u32 y = 0; y < 6; ++y) {
        for (u32 x = 0; x < 6; ++x)
            *expected.At(0, 4 + x, 4 + y) = (u8)(255 - 3 * *source.At(0, 2 + x, 2 + y));
    }
    u32 passes = 0;
    ImgBltRect(dest.bits.data(), destPalette, GR_FORMAT_P8, { 4, 4 }, { 16, 16 }, nullptr,
               (const void * const *)source.bits.data(), sourcePalette, GR_FORMAT_P8, { 2, 2, 8, 8 }, { 8, 8 },
               nullptr, 1, 0, &passes);
    EXPECT_EQ(2u, passes);
    ExpectSameLevels(dest, expected, "recoloured rectangle");
}

TEST(ImgBltRectangle, BadArgumentsFail) {
    const unsigned ARGB = GR_FORMAT_ARGB8888, DXT1 = GR_FORMAT_DXT1;
    std::mt19937   random(17);
    Image          argb = MakeImage(ARGB, { 16, 16 }, 2, 0, random);
    Image          dxt  = MakeImage(DXT1, { 16, 16 }, 2, 0, random);
    Image          a8   = MakeImage(GR_FORMAT_A8, { 16, 16 }, 1, 0, random);

    struct Case {
        const char * text;
        unsigned     destFormat;
        Coord2u      destDims;
        Coord2u      destPos;
        unsigned     sourceFormat;
        Coord2u      sourceDims;
        Rect2u       sourceRect;
        u32          levels;
        u32          flags;
    };
    const Case cases[] = {
        { "MathIsPow2(destDims.x)", ARGB, { 12, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, 0 },
        { "MathIsPow2(sourceDims.y)", ARGB, { 16, 16 }, { 0, 0 }, ARGB, { 16, 12 }, { 0, 0, 4, 4 }, 1, 0 },
        { "destPos.y <= destDims.y", ARGB, { 16, 16 }, { 0, 17 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, 0 },
        { "sourceRect.x0 <= sourceDims.x", ARGB, { 16, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 17, 0, 20, 4 }, 1, 0 },
        { "sourceRect.y1 >= sourceRect.y0", ARGB, { 16, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 0, 4, 4, 3 }, 1, 0 },
        { "!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA)", ARGB, { 16, 16 },
          { 0, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, GR_BLT_PRESERVE_DEST_RGB | GR_BLT_PRESERVE_DEST_ALPHA },
        { "!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || (ImgFmtClassify(destFormat) & IMG_FMT_COLOR)",
          GR_FORMAT_A8, { 16, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, GR_BLT_PRESERVE_DEST_RGB },
        { "!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA)",
          GR_FORMAT_RGB565, { 16, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, GR_BLT_PRESERVE_DEST_ALPHA },
        { "!(destDims.y & destBlockMaskY)", DXT1, { 16, 2 }, { 0, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, 0 },
        { "levels", ARGB, { 16, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 0, 0 },
        { "!(destRect.x0 & destBlockMaskX)", DXT1, { 16, 16 }, { 2, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, 0 },
        { "!(destRect.y1 & destBlockMaskY)", DXT1, { 16, 16 }, { 4, 4 }, ARGB, { 16, 16 }, { 0, 0, 4, 6 }, 1, 0 },
        { "!(sourceRect.x0 & sourceBlockMaskX)", ARGB, { 16, 16 }, { 0, 0 }, DXT1, { 16, 16 }, { 2, 0, 6, 4 }, 1, 0 },
        // Clipped to the room right of destPos, the source's part ends
        // inside a block.
        { "!(sourceRect.x1 & sourceBlockMaskX)", ARGB, { 16, 16 }, { 10, 0 }, DXT1, { 16, 16 }, { 0, 0, 8, 8 }, 1,
          0 },
        { "level", ARGB, { 16, 16 }, { 16, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 1, 0 },
        { "level", ARGB, { 16, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 4, 4, 4, 8 }, 2, 0 },
        { "levels < MAX_LEVEL_COUNT", ARGB, { 16, 16 }, { 0, 0 }, ARGB, { 16, 16 }, { 0, 0, 4, 4 }, 13, 0 },
    };
    for (const Case & c : cases) {
        Image & dest   = c.destFormat == DXT1 ? dxt : c.destFormat == ARGB ? argb : a8;
        Image & source = c.sourceFormat == DXT1 ? dxt : argb;
        std::string text = FailedAssertion([&] {
            ImgBltRect(dest.bits.data(), nullptr, c.destFormat, c.destPos, c.destDims, nullptr,
                       (const void * const *)source.bits.data(), nullptr, c.sourceFormat, c.sourceRect, c.sourceDims,
                       nullptr, c.levels, c.flags, nullptr);
        });
        EXPECT_EQ(std::string(c.text), text);
    }
}

TEST(ImgBltRectangle, RebuildBadArgumentsFail) {
    std::mt19937 random(2);
    Image        image = MakeImage(GR_FORMAT_ARGB8888, { 16, 16 }, 2, 0, random);
    struct Case {
        const char * text;
        Coord2u      dims;
        Rect2u       rect;
        u32          level;
    };
    const Case cases[] = {
        { "MathIsPow2(destDims.x)", { 24, 16 }, { 0, 0, 1, 1 }, 1 },
        { "rect.x1 > rect.x0", { 16, 16 }, { 2, 0, 2, 1 }, 1 },
        { "rect.y1 > rect.y0", { 16, 16 }, { 0, 3, 1, 2 }, 1 },
        { "level", { 16, 16 }, { 0, 0, 1, 1 }, 0 },
    };
    for (const Case & c : cases) {
        std::string text = FailedAssertion([&] {
            ImgBltRebuildRect(image.bits.data(), GR_FORMAT_ARGB8888, c.dims, nullptr, { 1, 1 }, 4, c.rect, c.level);
        });
        EXPECT_EQ(std::string(c.text), text);
    }
}

// A rebuild with pitch tables of its own reads and writes by them.
TEST(ImgBltRectangle, RebuildHonoursPitches) {
    std::mt19937 random(8);
    Image        image    = MakeImage(GR_FORMAT_ARGB8888, { 16, 8 }, 3, 24, random);
    Image        expected = image;
    RectApply(expected, expected, RectRebuild(2, { 1, 0, 3, 2 }));
    ImgBltRebuildRect(image.bits.data(), GR_FORMAT_ARGB8888, { 16, 8 }, image.pitches.data(), { 1, 1 }, 4,
                      { 1, 0, 3, 2 }, 2);
    ExpectSameLevels(image, expected, "padded rebuild");
}

} // namespace ImgBltTest
