// ImgMipTest: mip levels of every filtered format against a per-field reference written here, and the build's checks.
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"

#include "TestUtil.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace MipTest {

//============================================================================
// The reference: pixels are read field by field and every rule is applied
// as stated, with no packing.
//============================================================================
enum ERule { RULE_PLAIN, RULE_WEIGHTED, RULE_OPAQUE };

struct Field {
    unsigned shift, bits;
};

struct Layout {
    unsigned format;
    unsigned bytes;
    ERule    rule;
    Field    alpha;     // bits 0: none
    unsigned colours;
    Field    colour[3];
};

const Layout kLayouts[] = {
    { GR_FORMAT_ARGB8888, 4, RULE_WEIGHTED, { 24, 8 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } },
    { GR_FORMAT_ABGR8888, 4, RULE_WEIGHTED, { 24, 8 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } },
    { GR_FORMAT_XRGB8888, 4, RULE_WEIGHTED, { 24, 8 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } },
    { GR_FORMAT_ARGB4444, 2, RULE_WEIGHTED, { 12, 4 }, 3, { { 0, 4 }, { 4, 4 }, { 8, 4 } } },
    { GR_FORMAT_ARGB1555, 2, RULE_OPAQUE, { 15, 1 }, 3, { { 0, 5 }, { 5, 5 }, { 10, 5 } } },
    { GR_FORMAT_RGB888, 3, RULE_PLAIN, { 0, 0 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } },
    { GR_FORMAT_BGR888, 3, RULE_PLAIN, { 0, 0 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } },
    { GR_FORMAT_RGB565, 2, RULE_PLAIN, { 0, 0 }, 3, { { 0, 5 }, { 5, 6 }, { 11, 5 } } },
    // Bit 15 is no field: the reference never sets it.
    { GR_FORMAT_RGB555, 2, RULE_PLAIN, { 0, 0 }, 3, { { 0, 5 }, { 5, 5 }, { 10, 5 } } },
    { GR_FORMAT_AL88, 2, RULE_WEIGHTED, { 8, 8 }, 1, { { 0, 8 } } },
    { GR_FORMAT_AL44, 1, RULE_WEIGHTED, { 4, 4 }, 1, { { 0, 4 } } },
    { GR_FORMAT_AL8, 1, RULE_PLAIN, { 0, 0 }, 1, { { 0, 8 } } },
    { GR_FORMAT_L8, 1, RULE_PLAIN, { 0, 0 }, 1, { { 0, 8 } } },
    { GR_FORMAT_A8, 1, RULE_PLAIN, { 0, 0 }, 1, { { 0, 8 } } },
};

u32 Get (u32 v, Field f) {
    return (v >> f.shift) & ((1u << f.bits) - 1);
}

u32 Put (u32 v, Field f) {
    return v << f.shift;
}

// One destination pixel from n = 2 or 4 source pixels.
u32 Combine (const Layout & layout, const std::vector<u32> & p) {
    u32  n = (u32)p.size();
    auto plainField = [&](Field f) {
        u32 sum = 0;
        for (u32 v : p)
            sum += Get(v, f);
        return (sum + n / 2) / n;
    };
    u32 out = 0;
    if (layout.rule == RULE_PLAIN || !layout.alpha.bits) {
        for (unsigned c = 0; c < layout.colours; ++c)
            out |= Put(plainField(layout.colour[c]), layout.colour[c]);
        return out;
    }
    bool same = true;
    for (u32 v : p)
        same = same && Get(v, layout.alpha) == Get(p[0], layout.alpha);
    if (same) {
        for (unsigned c = 0; c < layout.colours; ++c)
            out |= Put(plainField(layout.colour[c]), layout.colour[c]);
        return out | Put(Get(p[0], layout.alpha), layout.alpha);
    }
    if (layout.rule == RULE_WEIGHTED) {
        u32 a = 0;
        for (u32 v : p)
            a += Get(v, layout.alpha);
        for (unsigned c = 0; c < layout.colours; ++c) {
            u32 sum = 0;
            for (u32 v : p)
                sum += Get(v, layout.colour[c]) * Get(v, layout.alpha);
            out |= Put(sum / a, layout.colour[c]);
        }
        return out | Put(a / n, layout.alpha);
    }
    // Opaque-only: a pair hands on its opaque pixel whole.
    if (n == 2)
        return Get(p[0], layout.alpha) ? p[0] : p[1];
    u32 k = 0;
    for (u32 v : p)
        k += Get(v, layout.alpha) ? 1 : 0;
    for (unsigned c = 0; c < layout.colours; ++c) {
        u32 sum = 0;
        for (u32 v : p)
            sum += Get(v, layout.alpha) ? Get(v, layout.colour[c]) : 0;
        out |= Put(sum / k, layout.colour[c]);
    }
    return out | Put(k >= 2 ? 1 : 0, layout.alpha);
}

// A level as pixel values, rows of `width`.
struct Level {
    Coord2u          dims;
    std::vector<u32> pixels;
    u32              At (u32 x, u32 y) const { return pixels[(size_t)y * dims.x + x]; }
};

// The next level by the step its dims call for: both halve, only the width
// (one row), or only the height (one column).
Level Shrink (const Layout & layout, const Level & prev) {
    Level next;
    next.dims = { prev.dims.x > 1 ? prev.dims.x / 2 : 1, prev.dims.y > 1 ? prev.dims.y / 2 : 1 };
    for (u32 y = 0; y < next.dims.y; ++y) {
        for (u32 x = 0; x < next.dims.x; ++x) {
            std::vector<u32> p;
            if (prev.dims.x > 1 && prev.dims.y > 1)
                p = { prev.At(2 * x, 2 * y), prev.At(2 * x + 1, 2 * y), prev.At(2 * x, 2 * y + 1), prev.At(2 * x + 1, 2 * y + 1) };
            else if (prev.dims.x > 1)
                p = { prev.At(2 * x, y), prev.At(2 * x + 1, y) };
            else
                p = { prev.At(x, 2 * y), prev.At(x, 2 * y + 1) };
            next.pixels.push_back(Combine(layout, p));
        }
    }
    return next;
}

//============================================================================
// Image memory for the tests: one buffer per level, with the pitch chosen
// by the case and guard bytes after every row.
//============================================================================
const u8 kGuard = 0xA5;

struct Chain {
    unsigned                      bytes;     // per pixel
    std::vector<Coord2u>          dims;
    std::vector<u32>              pitches;   // the real ones
    std::vector<std::vector<u8>>  memory;
    std::vector<void *>           bits;
    std::vector<u32>              passed;    // what the call is given

    Chain (unsigned bytesPerPixel, Coord2u top, u32 levels, u32 padding) : bytes(bytesPerPixel) {
        for (u32 l = 0; l < levels; ++l) {
            Coord2u d = { top.x >> l ? top.x >> l : 1, top.y >> l ? top.y >> l : 1 };
            u32     natural = d.x * bytes;
            dims.push_back(d);
            pitches.push_back(natural + padding);
            passed.push_back(padding ? natural + padding : 0);
            memory.emplace_back((size_t)(natural + padding) * d.y, kGuard);
        }
        for (auto & m : memory)
            bits.push_back(m.data());
    }

    u32 Read (u32 level, u32 x, u32 y) const {
        const u8 * p = memory[level].data() + (size_t)y * pitches[level] + x * bytes;
        u32        v = 0;
        for (unsigned b = 0; b < bytes; ++b)
            v |= (u32)p[b] << (8 * b);
        return v;
    }

    void Write (u32 level, u32 x, u32 y, u32 v) {
        u8 * p = memory[level].data() + (size_t)y * pitches[level] + x * bytes;
        for (unsigned b = 0; b < bytes; ++b)
            p[b] = (u8)(v >> (8 * b));
    }

    Level Get (u32 level) const {
        Level out;
        out.dims = dims[level];
        for (u32 y = 0; y < out.dims.y; ++y) {
            for (u32 x = 0; x < out.dims.x; ++x)
                out.pixels.push_back(Read(level, x, y));
        }
        return out;
    }

    bool GuardsIntact (u32 level) const {
        for (u32 y = 0; y < dims[level].y; ++y) {
            for (u32 b = dims[level].x * bytes; b < pitches[level]; ++b) {
                if (memory[level][(size_t)y * pitches[level] + b] != kGuard)
                    return false;
            }
        }
        return true;
    }
};

// Random pixels whose alphas come from a small pool, so that groups with
// equal alphas and groups with different ones both occur often.
void Fill (Chain & chain, const Layout & layout, std::mt19937 & rng, bool poolAlphas) {
    u32 mask  = chain.bytes == 4 ? 0xFFFFFFFF : (1u << (8 * chain.bytes)) - 1;
    u32 amax  = layout.alpha.bits ? (1u << layout.alpha.bits) - 1 : 0;
    u32 pool[3] = { 0, amax, amax ? (u32)(rng() % amax) : 0 };
    for (u32 y = 0; y < chain.dims[0].y; ++y) {
        for (u32 x = 0; x < chain.dims[0].x; ++x) {
            u32 v = rng() & mask;
            if (poolAlphas && layout.alpha.bits)
                v = (v & ~Put(amax, layout.alpha)) | Put(pool[rng() % 3], layout.alpha);
            chain.Write(0, x, y, v);
        }
    }
}

std::string Hex (u32 v) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08X", v);
    return text;
}

// Runs the whole chain and checks each level against the reference step
// from the level the call actually wrote before it.
void CheckChain (const Layout & layout, Coord2u top, u32 levels, u32 padding, std::mt19937 & rng, bool poolAlphas) {
    Chain chain(layout.bytes, top, levels, padding);
    Fill(chain, layout, rng, poolAlphas);
    ImgMipBuild(chain.bits.data(), layout.format, top, padding ? chain.passed.data() : nullptr, 1, levels);
    for (u32 l = 1; l < levels; ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        Level expected = Shrink(layout, chain.Get(l - 1));
        Level actual   = chain.Get(l);
        ASSERT_EQ(expected.dims.x, actual.dims.x);
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            ASSERT_EQ(Hex(expected.pixels[i]), Hex(actual.pixels[i]))
                << "pixel " << i % expected.dims.x << ", " << i / expected.dims.x;
        }
        EXPECT_TRUE(chain.GuardsIntact(l)) << "a row was written past its width";
    }
}

struct ChainCase {
    Coord2u top;
    u32     levels;
    u32     padding;    // bytes after each row; 0 passes no pitches
};

// 8 x 2 halves both ways once and then only the width; 1 x 8 only the
// height; the padded cases pass explicit pitches.
const ChainCase kChainCases[] = {
    { { 8, 2 }, 4, 0 },  { { 1, 8 }, 4, 0 },  { { 16, 16 }, 5, 0 }, { { 32, 4 }, 6, 0 },
    { { 4, 32 }, 6, 0 }, { { 8, 2 }, 4, 5 },  { { 1, 8 }, 4, 3 },   { { 16, 8 }, 5, 7 },
};

TEST(ImgMip, EveryUncompressedLayoutMatchesTheFieldRules) {
    std::mt19937 rng(1234);
    for (const Layout & layout : kLayouts) {
        SCOPED_TRACE("format " + std::to_string(layout.format));
        for (const ChainCase & c : kChainCases) {
            SCOPED_TRACE(std::to_string(c.top.x) + " x " + std::to_string(c.top.y) + " padding "
                         + std::to_string(c.padding));
            CheckChain(layout, c.top, c.levels, c.padding, rng, true);
            CheckChain(layout, c.top, c.levels, c.padding, rng, false);
        }
    }
}

//============================================================================
// The stated cases, one 2 x 2 or 2 x 1 group each.
//============================================================================
struct GroupCase {
    const char * name;
    unsigned     format;
    unsigned     bytes;
    Coord2u      dims;
    u32          source[4];
    u32          expected;
};

const GroupCase kGroupCases[] = {
    // Colour: the truncated mean of the two opaque pixels; alpha 510 / 4.
    { "alphas 255 255 0 0", GR_FORMAT_ARGB8888, 4, { 2, 2 }, { 0xFF102030, 0xFF112131, 0x00FFFFFF, 0x00FFFFFF }, 0x7F102030 },
    // Every alpha 0: plain means, halves up (2/4 -> 1, 1/4 -> 0, 9/4 -> 2).
    { "all alphas 0", GR_FORMAT_ARGB8888, 4, { 2, 2 }, { 0x00010103, 0x00010003, 0x00000003, 0x00000000 }, 0x00010002 },
    // The X byte weighs: red = 255 x 128 / 256.
    { "XRGB X bytes weigh", GR_FORMAT_XRGB8888, 4, { 2, 2 }, { 0x80FF0000, 0x40000000, 0x40000000, 0x00FFFFFF }, 0x407F0000 },
    { "ABGR pair", GR_FORMAT_ABGR8888, 4, { 2, 1 }, { 0xFF0000FF, 0x010000FF }, 0x800000FF },
    // One opaque pixel of four: transparent, with that pixel's colour.
    { "1555 one opaque", GR_FORMAT_ARGB1555, 2, { 2, 2 }, { 0x0000, 0x7FFF, 0x9CE7, 0x0421 }, 0x1CE7 },
    // Two opaque: opaque, the truncated mean (blue (1 + 2) / 2 = 1, red (3 + 4) / 2 = 3).
    { "1555 two opaque", GR_FORMAT_ARGB1555, 2, { 2, 2 }, { 0x8C01, 0x7FFF, 0x9002, 0x0000 }, 0x8C01 },
    { "1555 three opaque", GR_FORMAT_ARGB1555, 2, { 2, 2 }, { 0x8001, 0x8002, 0x8002, 0x7FFF }, 0x8001 },
    { "1555 all opaque", GR_FORMAT_ARGB1555, 2, { 2, 2 }, { 0x8001, 0x8001, 0x8000, 0x8000 }, 0x8001 },
    { "1555 pair: the opaque one whole", GR_FORMAT_ARGB1555, 2, { 2, 1 }, { 0x1234, 0xF0F0 }, 0xF0F0 },
    { "1555 pair both clear", GR_FORMAT_ARGB1555, 2, { 1, 2 }, { 0x0001, 0x0002 }, 0x0002 },
    { "555 drops bit 15", GR_FORMAT_RGB555, 2, { 2, 2 }, { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF }, 0x7FFF },
    { "565 halves up", GR_FORMAT_RGB565, 2, { 2, 1 }, { 0x0821, 0x0000 }, 0x0821 },
    { "4444 weighted", GR_FORMAT_ARGB4444, 2, { 2, 2 }, { 0xF00F, 0x0000, 0x0000, 0x0000 }, 0x300F },
    { "AL 44 equal alphas", GR_FORMAT_AL44, 1, { 2, 2 }, { 0x51, 0x51, 0x50, 0x50 }, 0x51 },
    { "L 8 halves up", GR_FORMAT_L8, 1, { 2, 2 }, { 1, 1, 0, 0 }, 1 },
};

TEST(ImgMip, StatedGroups) {
    for (const GroupCase & c : kGroupCases) {
        SCOPED_TRACE(c.name);
        Chain chain(c.bytes, c.dims, 2, 0);
        for (u32 i = 0; i < c.dims.x * c.dims.y; ++i)
            chain.Write(0, i % c.dims.x, i / c.dims.x, c.source[i]);
        ImgMipBuild(chain.bits.data(), c.format, c.dims, nullptr, 1, 2);
        EXPECT_EQ(Hex(c.expected), Hex(chain.Read(1, 0, 0)));
    }
}

TEST(ImgMip, BlendsAndUnpremultiply) {
    EXPECT_EQ(Hex(0x7F102030), Hex(ImgMipBlendArgb4(0xFF102030, 0xFF112131, 0x00FFFFFF, 0x00000000)));
    // Equal alphas: the plain mean, rounded up, with that alpha.
    EXPECT_EQ(Hex(0x40020202), Hex(ImgMipBlendArgb4(0x40010101, 0x40020202, 0x40020202, 0x40020202)));
    EXPECT_EQ(Hex(0x40020202), Hex(ImgMipBlendArgb2(0x40010101, 0x40020202)));
    // (200 x 200 + 100 x 0) / 200 with alpha 100.
    EXPECT_EQ(Hex(0x640000C8), Hex(ImgMipBlendArgb2(0xC80000C8, 0x00000064)));

    struct {
        u32 pixel, expected;
    } const cases[] = {
        { 0x80400000, 0x807F0000 },   // 64 x 255 / 128 = 127
        { 0x00123456, 0x00123456 },   // alpha 0 keeps its colour
        { 0x10FF2001, 0x10FFFF0F },   // clamped at 255; 1 x 255 / 16 = 15
        { 0xFFABCDEF, 0xFFABCDEF },
        { 0x02010000, 0x027F0000 },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Hex(c.expected), Hex(ImgMipUnpremultiply(c.pixel))) << Hex(c.pixel);
}

//============================================================================
// The build's own rules
//============================================================================
// The exact text of the assertion a call fails with ("" when none does).
template <class Fn>
std::string FailedText (Fn fn) {
    try {
        fn();
    }
    catch (const EdAssertionForTest & failure) {
        return failure.expression;
    }
    return "";
}

TEST(ImgMip, RefusesWhatItCannotBuild) {
    std::vector<u8> memory(4096, 0);
    void *          bits[8];
    for (void *& b : bits)
        b = memory.data();
    struct {
        unsigned     format;
        Coord2u      dims;
        u32          provided, requested;
        const char * text;
    } const cases[] = {
        { GR_FORMAT_P8, { 4, 4 }, 1, 2, "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)" },
        { GR_FORMAT_ARGB8888, { 4, 4 }, 0, 2, "levelsProvided" },
        { GR_FORMAT_ARGB8888, { 4, 4 }, 3, 2, "levelsProvided <= levelsRequested" },
        // No filter: refused even with nothing to write.
        { GR_FORMAT_R32F, { 4, 4 }, 1, 1, "shrink" },
        { GR_FORMAT_DXTN, { 4, 4 }, 2, 2, "shrink" },
        { GR_FORMAT_VU88, { 4, 4 }, 1, 2, "shrink" },
        { GR_FORMAT_INTZ, { 4, 4 }, 1, 1, "shrink" },
        { GR_FORMAT_UV88, { 4, 4 }, 1, 1, "shrink" },
    };
    for (const auto & c : cases) {
        EXPECT_EQ(c.text, FailedText([&] { ImgMipBuild(bits, c.format, c.dims, nullptr, c.provided, c.requested); }))
            << "format " << c.format;
    }
}

TEST(ImgMip, StopsAtAnOddLevelOrPastOneByOneAfterWritingTheRealLevels) {
    const Layout & layout = kLayouts[0];
    struct {
        Coord2u      top;
        u32          levels;
        u32          written;   // levels after level 0 that must hold their pixels
        const char * text;
    } const cases[] = {
        { { 6, 6 }, 3, 1, "(prevDims.x == 1) || !(prevDims.x & 1)" },
        { { 4, 6 }, 3, 1, "(prevDims.y == 1) || !(prevDims.y & 1)" },
        // 4 x 4 has three levels: the fourth asked for is below 1 x 1.
        { { 4, 4 }, 4, 2, "prevDims.y > nextDims.y" },
        { { 8, 2 }, 5, 3, "prevDims.y > nextDims.y" },
    };
    std::mt19937 rng(77);
    for (const auto & c : cases) {
        SCOPED_TRACE(c.text);
        Chain chain(layout.bytes, c.top, c.levels, 0);
        Fill(chain, layout, rng, false);
        EXPECT_EQ(c.text, FailedText([&] { ImgMipBuild(chain.bits.data(), layout.format, c.top, nullptr, 1, c.levels); }));
        for (u32 l = 1; l <= c.written; ++l) {
            Level expected = Shrink(layout, chain.Get(l - 1));
            EXPECT_EQ(expected.pixels, chain.Get(l).pixels) << "level " << l;
        }
    }
}

TEST(ImgMip, StartsFromTheLastProvidedLevel) {
    const Layout & layout = kLayouts[0];
    std::mt19937   rng(5);
    Chain          chain(layout.bytes, { 16, 16 }, 5, 0);
    for (u32 y = 0; y < 8; ++y) {
        for (u32 x = 0; x < 8; ++x)
            chain.Write(1, x, y, rng());
    }
    // Level 0 holds something that no level below could come from.
    std::fill(chain.memory[0].begin(), chain.memory[0].end(), 0xEE);
    Level level1 = chain.Get(1);
    ImgMipBuild(chain.bits.data(), layout.format, { 16, 16 }, nullptr, 2, 5);
    EXPECT_EQ(level1.pixels, chain.Get(1).pixels) << "a provided level was written";
    Level expected = level1;
    for (u32 l = 2; l < 5; ++l) {
        expected = Shrink(layout, expected);
        EXPECT_EQ(expected.pixels, chain.Get(l).pixels) << "level " << l;
    }
}

//============================================================================
// The compressed formats: a decoder written from the block layouts, the
// block choice of each step, and the stated codings.
//============================================================================
struct DxtCase {
    unsigned format;
    unsigned blockBytes;
    unsigned alphaEnc, colorMode;   // of the re-encoding
    ERule    rule;
    bool     premultiplied;
};

const DxtCase kDxtCases[] = {
    { GR_FORMAT_DXT1, 8, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN, RULE_OPAQUE, false },
    { GR_FORMAT_DXT2, 16, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT, RULE_WEIGHTED, true },
    { GR_FORMAT_DXT3, 16, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PLAIN, RULE_WEIGHTED, false },
    { GR_FORMAT_DXT4, 16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULT, RULE_WEIGHTED, true },
    { GR_FORMAT_DXT5, 16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN, RULE_WEIGHTED, false },
    { GR_FORMAT_DXTA, 8, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, RULE_PLAIN, false },
    { GR_FORMAT_DXTL, 16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN, RULE_PLAIN, false },
};

// The 21 registrations: every filtered format with nothing to write does
// nothing and passes.
TEST(ImgMip, EveryFilteredFormatHasItsFilter) {
    std::vector<u8> memory(4096, 0);
    void *          bits[8];
    for (void *& b : bits)
        b = memory.data();
    std::vector<unsigned> formats;
    for (const Layout & layout : kLayouts)
        formats.push_back(layout.format);
    for (const DxtCase & dxt : kDxtCases)
        formats.push_back(dxt.format);
    EXPECT_EQ(21u, formats.size());
    for (unsigned format : formats)
        EXPECT_EQ("", FailedText([&] { ImgMipBuild(bits, format, { 4, 4 }, nullptr, 3, 3); })) << "format " << format;
}

u32 Le (const u8 * p, unsigned bytes) {
    u32 v = 0;
    for (unsigned b = 0; b < bytes; ++b)
        v |= (u32)p[b] << (8 * b);
    return v;
}

// 16 ARGB 8888 pixels of one block, as the filters see them: straight
// colour for the premultiplied formats, the brightness format as stored.
void DecodeRef (u32 (&pixels)[16], const u8 * block, const DxtCase & dxt) {
    u32 alphas[16];
    for (u32 & a : alphas)
        a = 255;
    if (dxt.format == GR_FORMAT_DXT2 || dxt.format == GR_FORMAT_DXT3) {
        for (unsigned i = 0; i < 16; ++i)
            alphas[i] = ((block[i / 2] >> (4 * (i % 2))) & 15) * 17;
    }
    else if (dxt.blockBytes == 16 || dxt.format == GR_FORMAT_DXTA) {
        u32 a[8] = { block[0], block[1] };
        for (unsigned k = 2; k < 8; ++k) {
            if (a[0] > a[1])
                a[k] = ((8 - k) * a[0] + (k - 1) * a[1] + 3) / 7;
            else
                a[k] = k <= 5 ? ((6 - k) * a[0] + (k - 1) * a[1] + 2) / 5 : k == 6 ? 0 : 255;
        }
        u64 codes = 0;
        for (unsigned b = 0; b < 6; ++b)
            codes |= (u64)block[2 + b] << (8 * b);
        for (unsigned i = 0; i < 16; ++i)
            alphas[i] = a[(codes >> (3 * i)) & 7];
    }
    if (dxt.format == GR_FORMAT_DXTA) {
        for (unsigned i = 0; i < 16; ++i)
            pixels[i] = alphas[i] << 24;
        return;
    }
    const u8 * colour = block + dxt.blockBytes - 8;
    u32        c[2]   = { Le(colour, 2), Le(colour + 2, 2) };
    u32        entry[4][3];   // r, g, b
    for (unsigned e = 0; e < 2; ++e) {
        u32 r = c[e] >> 11, g = (c[e] >> 5) & 63, b = c[e] & 31;
        entry[e][0] = 8 * r + r / 4;
        entry[e][1] = 4 * g + g / 16;
        entry[e][2] = 8 * b + b / 4;
    }
    for (unsigned ch = 0; ch < 3; ++ch) {
        if (c[0] > c[1]) {
            entry[2][ch] = (2 * entry[0][ch] + entry[1][ch] + 1) / 3;
            entry[3][ch] = (entry[0][ch] + 2 * entry[1][ch] + 1) / 3;
        }
        else {
            entry[2][ch] = entry[3][ch] = (entry[0][ch] + entry[1][ch] + 1) / 2;
        }
    }
    u32 indices = Le(colour + 4, 4);
    for (unsigned i = 0; i < 16; ++i) {
        unsigned e = (indices >> (2 * i)) & 3;
        u32      a = alphas[i];
        if (dxt.format == GR_FORMAT_DXT1)
            a = (e == 3 && c[0] <= c[1]) ? 0 : 255;
        u32 rgb[3] = { entry[e][0], entry[e][1], entry[e][2] };
        if (dxt.premultiplied && a) {
            for (u32 & v : rgb)
                v = std::min<u32>(v * 255 / a, 255);
        }
        pixels[i] = a << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
}

// DXT1's alphas are 0 or 255: the opaque-only rule on the top bit, with the
// result's alpha widened back.
u32 CombineDxt (const DxtCase & dxt, const std::vector<u32> & p) {
    static const Layout argb = { GR_FORMAT_ARGB8888, 4, RULE_WEIGHTED, { 24, 8 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } };
    static const Layout plain = { GR_FORMAT_ARGB8888, 4, RULE_PLAIN, { 0, 0 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } };
    static const Layout opaque = { GR_FORMAT_ARGB1555, 4, RULE_OPAQUE, { 31, 1 }, 3, { { 0, 8 }, { 8, 8 }, { 16, 8 } } };
    if (dxt.rule == RULE_OPAQUE) {
        u32 v = Combine(opaque, p);
        return (v & 0x80000000) ? v | 0xFF000000 : v & 0x00FFFFFF;
    }
    if (dxt.rule == RULE_PLAIN) {
        u32 v = Combine(plain, p);   // three colour fields...
        u32 sum = 0;
        for (u32 q : p)
            sum += q >> 24;
        return v | ((sum + (u32)p.size() / 2) / (u32)p.size()) << 24;   // ...and the alpha
    }
    return Combine(argb, p);
}

struct DxtLevel {
    Coord2u         dims;
    u32             pitch;
    std::vector<u8> bytes;
    u32             BlocksX () const { return (dims.x + 3) / 4; }
    u32             BlocksY () const { return (dims.y + 3) / 4; }
};

// The expected blocks of the step from prev into a level of nextDims. Each
// destination pixel (c, r) of a block names its source block by its
// quadrant; a source block whose pixels lie outside the new level was not
// decoded, and the one decoded last before it in the visiting order serves.
std::vector<u8> ExpectDxtStep (const DxtCase & dxt, const DxtLevel & prev, Coord2u nextDims, u32 destPitch) {
    bool halveX = prev.dims.x > 1;
    bool halveY = prev.dims.y > 1;
    u32  blocksX = (nextDims.x + 3) / 4, blocksY = (nextDims.y + 3) / 4;
    std::vector<u8> out((size_t)destPitch * blocksY, kGuard);
    for (u32 by = 0; by < blocksY; ++by) {
        for (u32 bx = 0; bx < blocksX; ++bx) {
            u32 x0 = 4 * bx, y0 = 4 * by;
            // Candidate source blocks in visiting order (row first).
            struct Source {
                u32  col, row;
                bool decoded;
            } sources[4];
            unsigned count = 0;
            for (u32 j = 0; j < (halveY ? 2u : 1u); ++j) {
                for (u32 i = 0; i < (halveX ? 2u : 1u); ++i) {
                    u32  col = halveX ? 2 * bx + i : bx;
                    u32  row = halveY ? 2 * by + j : by;
                    bool in  = (!halveX || x0 + 2 * i < nextDims.x) && (!halveY || y0 + 2 * j < nextDims.y);
                    sources[count++] = { col, row, in };
                }
            }
            u32 decoded[4][16];
            int last = -1;
            int used[4];
            for (unsigned s = 0; s < count; ++s) {
                if (sources[s].decoded) {
                    DecodeRef(decoded[s], prev.bytes.data() + (size_t)sources[s].row * prev.pitch
                                              + (size_t)sources[s].col * dxt.blockBytes, dxt);
                    last = (int)s;
                }
                used[s] = last;
            }
            u32 pixels[16];
            for (u32 r = 0; r < 4; ++r) {
                for (u32 c = 0; c < 4; ++c) {
                    unsigned         s = (halveY ? (r / 2) * (halveX ? 2 : 1) : 0) + (halveX ? c / 2 : 0);
                    const u32 *      b = decoded[used[s]];
                    u32              sc = halveX ? 2 * (c % 2) : c;
                    u32              sr = halveY ? 2 * (r % 2) : r;
                    std::vector<u32> p;
                    if (halveX && halveY)
                        p = { b[4 * sr + sc], b[4 * sr + sc + 1], b[4 * (sr + 1) + sc], b[4 * (sr + 1) + sc + 1] };
                    else if (halveX)
                        p = { b[4 * sr + sc], b[4 * sr + sc + 1] };
                    else
                        p = { b[4 * sr + sc], b[4 * (sr + 1) + sc] };
                    pixels[4 * r + c] = CombineDxt(dxt, p);
                }
            }
            u32      words[4];
            unsigned n = 0;
            ImgDxtEncodeBlock(words, &n, pixels, dxt.alphaEnc, dxt.colorMode);
            EXPECT_EQ(dxt.blockBytes / 4, n);
            memcpy(out.data() + (size_t)by * destPitch + (size_t)bx * dxt.blockBytes, words, n * 4);
        }
    }
    return out;
}

void CheckDxtChain (const DxtCase & dxt, Coord2u top, u32 levels, u32 padding, std::mt19937 & rng) {
    std::vector<DxtLevel> chain;
    std::vector<void *>   bits;
    std::vector<u32>      pitches;
    for (u32 l = 0; l < levels; ++l) {
        DxtLevel level;
        level.dims  = { top.x >> l ? top.x >> l : 1, top.y >> l ? top.y >> l : 1 };
        level.pitch = level.BlocksX() * dxt.blockBytes + padding;
        level.bytes.assign((size_t)level.pitch * level.BlocksY(), kGuard);
        chain.push_back(level);
        pitches.push_back(padding ? level.pitch : 0);
    }
    for (u8 & b : chain[0].bytes)
        b = (u8)rng();
    for (auto & level : chain)
        bits.push_back(level.bytes.data());
    ImgMipBuild(bits.data(), dxt.format, top, padding ? pitches.data() : nullptr, 1, levels);
    for (u32 l = 1; l < levels; ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        std::vector<u8> expected = ExpectDxtStep(dxt, chain[l - 1], chain[l].dims, chain[l].pitch);
        ASSERT_EQ(expected, chain[l].bytes);
    }
}

TEST(ImgMip, CompressedLevelsAreFilteredBlocksEncodedAgain) {
    const ChainCase cases[] = {
        { { 16, 16 }, 5, 0 }, { { 8, 2 }, 4, 0 }, { { 1, 8 }, 4, 0 }, { { 32, 8 }, 6, 0 },
        { { 8, 32 }, 6, 0 },  { { 16, 8 }, 5, 8 }, { { 4, 16 }, 5, 16 },
    };
    std::mt19937 rng(99);
    for (const DxtCase & dxt : kDxtCases) {
        SCOPED_TRACE("format " + std::to_string(dxt.format));
        for (const ChainCase & c : cases) {
            SCOPED_TRACE(std::to_string(c.top.x) + " x " + std::to_string(c.top.y));
            CheckDxtChain(dxt, c.top, c.levels, c.padding, rng);
        }
    }
}

// 16 pixels encoded by the codec as the format's source block.
std::vector<u8> EncodeBlock (const DxtCase & dxt, const u32 (&source)[16], unsigned alphaEnc, unsigned colorMode) {
    u32      pixels[16];
    u32      words[4];
    unsigned n = 0;
    memcpy(pixels, source, sizeof(pixels));
    ImgDxtEncodeBlock(words, &n, pixels, alphaEnc, colorMode);
    std::vector<u8> bytes(dxt.blockBytes);
    memcpy(bytes.data(), words, dxt.blockBytes);
    return bytes;
}

TEST(ImgMip, Dxt1FourByFourFillsEveryQuadrantWithTheSameFourPixels) {
    const DxtCase & dxt = kDxtCases[0];
    u32             source[16];
    for (unsigned i = 0; i < 16; ++i)
        source[i] = 0xFF000000 | (i * 0x0F0A05);
    std::vector<u8> block = EncodeBlock(dxt, source, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    u32             decoded[16];
    DecodeRef(decoded, block.data(), dxt);
    u32 four[4];
    for (u32 v = 0; v < 2; ++v) {
        for (u32 u = 0; u < 2; ++u) {
            const u32 * s = decoded + 8 * v + 2 * u;
            four[2 * v + u] = CombineDxt(dxt, { s[0], s[1], s[4], s[5] });
        }
    }
    u32 expectedPixels[16];
    for (unsigned i = 0; i < 16; ++i)
        expectedPixels[i] = four[2 * ((i / 4) % 2) + i % 2];
    std::vector<u8> expected = EncodeBlock(dxt, expectedPixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);

    std::vector<u8> level1(8, kGuard);
    void *          bits[2] = { block.data(), level1.data() };
    ImgMipBuild(bits, dxt.format, { 4, 4 }, nullptr, 1, 2);
    EXPECT_EQ(expected, level1);
}

TEST(ImgMip, Dxt5FourByEightTakesEachHalfFromItsOwnBlockRow) {
    const DxtCase & dxt = kDxtCases[4];
    u32             top[16], bottom[16];
    for (unsigned i = 0; i < 16; ++i) {
        top[i]    = 0x30000000 * (i % 3) + 0x10203040 + i * 0x00030507;
        bottom[i] = 0xFF000000 - 0x11000000 * i + 0x00C08040 - i * 0x00050301;
    }
    std::vector<u8> source = EncodeBlock(dxt, top, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    std::vector<u8> second = EncodeBlock(dxt, bottom, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    source.insert(source.end(), second.begin(), second.end());

    u32 expectedPixels[16];
    for (u32 half = 0; half < 2; ++half) {
        u32 decoded[16];
        DecodeRef(decoded, source.data() + 16 * half, dxt);
        for (u32 r = 0; r < 2; ++r) {
            for (u32 c = 0; c < 4; ++c) {
                const u32 * s = decoded + 8 * r + 2 * (c % 2);
                expectedPixels[4 * (2 * half + r) + c] = CombineDxt(dxt, { s[0], s[1], s[4], s[5] });
            }
        }
    }
    std::vector<u8> expected = EncodeBlock(dxt, expectedPixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);

    std::vector<u8> level1(16, kGuard);
    void *          bits[2] = { source.data(), level1.data() };
    ImgMipBuild(bits, dxt.format, { 4, 8 }, nullptr, 1, 2);
    EXPECT_EQ(expected, level1);
}

// A DXT2 block of one colour is made straight once before filtering: with
// alpha nibble 8 (136) and red 8 (66) the filter sees red 66 x 255 / 136.
// (The codec's own premultiplied decoding rounds to 124, and making that
// straight a second time would give 232.)
TEST(ImgMip, Dxt2FiltersStraightColour) {
    const DxtCase & dxt = kDxtCases[1];
    u8              block[16];
    for (unsigned i = 0; i < 8; ++i)
        block[i] = 0x88;
    u16 c = 8 << 11;
    memcpy(block + 8, &c, 2);
    memcpy(block + 10, &c, 2);
    memset(block + 12, 0, 4);
    u32 decoded[16];
    DecodeRef(decoded, block, dxt);
    EXPECT_EQ(Hex(0x887B0000), Hex(decoded[0]));   // 66 x 255 / 136 = 123
    u32 expectedPixels[16];
    for (u32 & p : expectedPixels)
        p = decoded[0];
    std::vector<u8> expected = EncodeBlock(dxt, expectedPixels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULT);
    std::vector<u8> level1(16, kGuard);
    void *          bits[2] = { block, level1.data() };
    ImgMipBuild(bits, dxt.format, { 4, 4 }, nullptr, 1, 2);
    EXPECT_EQ(expected, level1);
}

} // namespace MipTest
