// FntRasterTest: colour ramps and their ageing, the effect converters and their fallback, band layout and the quads.
#include "Engine/Gr/Fnt/FntRaster.h"

#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace FntRasterTestNs {

// Ramps written in plain ARGB, so that each entry reads as alpha and colour.
static u32 RasterArgb (unsigned, unsigned, u32 value) {
    return value;
}

class FntRasterRamp : public ::testing::Test {
protected:
    void SetUp () override {
        FntColorAge(true);
        FntColorSetConverter(RasterArgb);
    }
    void TearDown () override {
        FntColorAge(true);
        FntColorSetConverter(nullptr);
    }
};

static const FntRamp * RasterRamp (u32 color, u8 low, u8 high, u8 dimEnd, u8 brightStart) {
    const u8 alpha[2] = { low, high };
    const u8 level[2] = { dimEnd, brightStart };
    return FntColorGet(GR_FORMAT_ARGB8888, color, alpha, level);
}

//============================================================================
// Ramps
//============================================================================
TEST_F(FntRasterRamp, AlphaLevels64And192) {
    const FntRamp * ramp = RasterRamp(0x80FF0000, 64, 192, 255, 255);
    const u32 * normal   = ramp->m_ramp + FONT_RAMP_NORMAL;
    // Below the high level the red is dimmed to 255 x 192 / 255 = 192.
    const u32 cases[][2] = {
        { 0, 0x00C00000 },   { 64, 0x00C00000 },  { 65, 0x01C00000 },  { 128, 0x40C00000 },
        { 191, 0x7FC00000 }, { 192, 0x80C00000 }, { 255, 0x80FF0000 },
    };
    for (const auto & c : cases)
        EXPECT_EQ(normal[c[0]], c[1]) << c[0];
}

TEST_F(FntRasterRamp, ColourBlendsFromDimThroughTheColourToBright) {
    // Colour (32, 64, 128): dim at level 50 of 100 is (16, 32, 64); bright
    // is ((128 + 160) / 3, (128 + 320) / 3, (64 + 640) / 3) = (96, 149, 234).
    const FntRamp * ramp = RasterRamp(0xFF204080, 0, 50, 100, 200);
    const u32 * normal   = ramp->m_ramp + FONT_RAMP_NORMAL;
    const u32 cases[][2] = {
        { 0, 0x00102040 },      // alpha 0 at and below the low level
        { 25, 0x7F102040 },     // 255 x 25 / 50 = 127
        { 50, 0xFF102040 },
        { 75, 0xFF183060 },     // half way from dim to the colour
        { 100, 0xFF204080 },
        { 150, 0xFF406AB5 },    // half way from the colour to bright
        { 200, 0xFF6095EA },
        { 255, 0xFF6095EA },
    };
    for (const auto & c : cases)
        EXPECT_EQ(normal[c[0]], c[1]) << c[0];

    // Bright is limited to 255.
    const FntRamp * white = RasterRamp(0xFFFFFFFF, 0, 0, 1, 2);
    EXPECT_EQ(white->m_ramp[255], 0xFFFFFFFFu);
}

TEST_F(FntRasterRamp, BlendedTablesPutTheGlyphOverADarkLayer) {
    const FntRamp * ramp = RasterRamp(0x80FF0000, 64, 192, 255, 255);
    // Table 0 lies over nothing: it is the plain table.
    for (unsigned j = 0; j < 256; ++j)
        ASSERT_EQ(ramp->m_ramp[FONT_RAMP_BLENDED_BLACK + j], ramp->m_ramp[FONT_RAMP_NORMAL + j]) << j;
    // Table 8: the layer's coverage 128 has alpha 64. Over it, coverage 192
    // (alpha 128, red 192): A = 255 - 191 x 127 / 255 = 160, red 192 x 128 / 160 = 153.
    const u32 * table8 = ramp->m_ramp + FONT_RAMP_BLENDED_BLACK + 8 * 256;
    EXPECT_EQ(table8[192], 0xA0990000u);
    // Coverage 0 has no alpha of its own: the layer's alpha, no colour.
    EXPECT_EQ(table8[0], 0x40000000u);
    // Table 15 (layer coverage 240, alpha 128) over full ink: A = 255 - 127 x 127 / 255 = 192, red 255 x 128 / 192 = 170.
    EXPECT_EQ(ramp->m_ramp[FONT_RAMP_BLENDED_BLACK + 15 * 256 + 255], 0xC0AA0000u);
}

TEST_F(FntRasterRamp, RampsAreSharedAndWrittenByTheSetConverter) {
    const FntRamp * a = RasterRamp(0xFF00FF00, 0, 255, 255, 255);
    EXPECT_EQ(RasterRamp(0xFF00FF00, 0, 255, 255, 255), a);
    EXPECT_NE(RasterRamp(0xFF00FF00, 0, 255, 255, 254), a);
    // Keys whose byte sums agree still differ.
    EXPECT_NE(RasterRamp(0xFF01FE00, 0, 255, 255, 255), a);
    EXPECT_EQ(FntColorCount(), 3u);

    // The image library's conversion into ARGB 4444 once the default is back.
    FntColorSetConverter(nullptr);
    const u8        alpha[2] = { 0, 255 };
    const u8        level[2] = { 255, 255 };
    const FntRamp * r4444    = FntColorGet(GR_FORMAT_ARGB4444, 0xFF00FF00, alpha, level);
    EXPECT_EQ(r4444->m_ramp[255], 0xF0F0u);
    EXPECT_EQ(r4444->m_ramp[0], 0x00F0u);
}

TEST_F(FntRasterRamp, UnusedRampsAgeOutAfter6000Calls) {
    const FntRamp * kept = RasterRamp(0xFF123456, 0, 255, 255, 255);
    RasterRamp(0xFF654321, 0, 255, 255, 255);
    for (unsigned i = 0; i < 3000; ++i)
        FntColorAge(false);
    // Asking again makes it young.
    EXPECT_EQ(RasterRamp(0xFF123456, 0, 255, 255, 255), kept);
    for (unsigned i = 0; i < 3000; ++i)
        FntColorAge(false);
    EXPECT_EQ(FntColorCount(), 2u);
    FntColorAge(false);     // the other one's 6,001st call
    EXPECT_EQ(FntColorCount(), 1u);
    for (unsigned i = 0; i < 2999; ++i)
        FntColorAge(false);
    EXPECT_EQ(FntColorCount(), 1u);
    GrGlyphCacheAge(false);
    EXPECT_EQ(FntColorCount(), 0u);

    // Asked for again it is built again.
    const FntRamp * again = RasterRamp(0xFF654321, 0, 255, 255, 255);
    EXPECT_EQ(again->m_ramp[255], 0xFF654321u);
    EXPECT_EQ(FntColorCount(), 1u);
    GrGlyphCacheAge(true);
    EXPECT_EQ(FntColorCount(), 0u);
}

//============================================================================
// Converters
//============================================================================
struct ConvKey {
    u32 bytes, effects;
};

static const ConvKey kRasterConverters[] = {
    { 1, 0 }, { 2, 0 }, { 4, 0 }, { 2, 0x1 }, { 1, 0x4 }, { 2, 0x4 }, { 4, 0x4 },
    { 2, 0x8 }, { 1, 0x10 }, { 2, 0x10 }, { 4, 0x10 }, { 2, 0x20 }, { 2, 0x40 },
};

// The ramp entry a texel takes, straight from the effect table.
static u32 RasterRefEntry (u32 effects, const std::vector<u8> & cov, int w, int h, int x, int y) {
    auto at = [&](int cx, int cy) -> u32 {
        return cx >= 0 && cy >= 0 && cx < w && cy < h ? cov[cy * w + cx] : 0;
    };
    u32 c = at(x, y);
    auto blended = [&](u32 table) { return 256 + 256 * table + c; };
    switch (effects) {
    case 0x1: {
        u32 left = at(x - 1, y);
        return left != 0 && left >= c ? left : c;
    }
    case 0x4:
        return 255 - c;
    case 0x8: {
        u32 s = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                s += at(x + dx, y + dy);
        return s >= 512 ? blended(15) : s > 1 ? blended(s / 32) : c;
    }
    case 0x10: {
        u32 b = at(x - 1, y - 1);
        return b ? blended(b / 16) : c;
    }
    case 0x20: {
        u32 b = at(x + 1, y + 1);
        return b ? blended(b / 16) : c;
    }
    case 0x40: {
        u32 s = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                s += at(x + dx, y + dy);
        return s / 12 >= 256 ? blended(15) : s / 12 >= 1 ? blended(s / 192) : c;
    }
    default:
        return c;
    }
}

// A ramp whose every entry is its own index: the texel tells which entry was taken.
static std::unique_ptr<FntRamp> RasterIndexRamp () {
    std::unique_ptr<FntRamp> ramp(new FntRamp);
    for (u32 i = 0; i < FONT_RAMP_TABLES * 256; ++i)
        ramp->m_ramp[i] = i;
    return ramp;
}

static u32 RasterTexel (const std::vector<u8> & dest, u32 bytes, size_t index) {
    u32 value = 0;
    memcpy(&value, dest.data() + index * bytes, bytes);
    return value;
}

TEST(FntRasterConv, EveryRegisteredConverterFollowsItsRule) {
    std::unique_ptr<FntRamp> ramp = RasterIndexRamp();
    std::mt19937             random(21);
    const int                w = 9, h = 7, pitch = 11;
    for (const ConvKey & key : kRasterConverters) {
        const CFntConverter * conv = FntConverterFind(key.bytes, key.effects);
        ASSERT_NE(conv, nullptr) << key.bytes << " " << key.effects;
        EXPECT_EQ(conv->m_bytes, key.bytes);
        EXPECT_EQ(conv->m_effects, key.effects);
        for (int round = 0; round < 4; ++round) {
            // Sparse, dense and mixed ink, so every branch of the sums is met.
            std::vector<u8> cov(w * h);
            for (u8 & c : cov) {
                u32 r = random() % 8;
                c     = round == 0 ? (r == 0 ? (u8)(random() % 4) : 0)
                      : round == 1 ? (u8)(200 + random() % 56)
                                   : (u8)(r < 4 ? 0 : random() % 256);
            }
            std::vector<u8> dest(pitch * (h + 1) * key.bytes, 0xA5);
            conv->Convert(dest.data(), pitch, cov.data(), { (u32)w, (u32)h }, ramp->m_ramp);
            u32 mask = key.bytes == 4 ? 0xFFFFFFFF : (1u << 8 * key.bytes) - 1;
            for (int y = 0; y <= h; ++y) {
                for (int x = 0; x < pitch; ++x) {
                    u32 got = RasterTexel(dest, key.bytes, (size_t)y * pitch + x);
                    if (y == h || x >= w) {
                        EXPECT_EQ(got, 0xA5A5A5A5u & mask) << "written outside the band";
                        continue;
                    }
                    EXPECT_EQ(got, RasterRefEntry(key.effects, cov, w, h, x, y) & mask)
                        << "bytes " << key.bytes << " effects " << key.effects << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(FntRasterConv, KeysWithoutAConverter) {
    const ConvKey missing[] = { { 4, 0x1 }, { 1, 0x8 }, { 4, 0x20 }, { 1, 0x40 }, { 3, 0 }, { 2, 0x2 }, { 2, 0x18 } };
    for (const ConvKey & key : missing)
        EXPECT_EQ(FntConverterFind(key.bytes, key.effects), nullptr) << key.bytes << " " << key.effects;
}

TEST(FntRasterConv, ShadowLeavesTheFirstRowAndColumnUnshadowed) {
    std::unique_ptr<FntRamp> ramp = RasterIndexRamp();
    std::vector<u8>          cov(3 * 3, 200);
    for (u32 bytes : { 1u, 2u, 4u }) {
        std::vector<u8> dest(3 * 3 * bytes);
        FntConverterFind(bytes, 0x10)->Convert(dest.data(), 3, cov.data(), { 3, 3 }, ramp->m_ramp);
        // Blended table 200 / 16 = 12 at coverage 200: 256 + 12 x 256 + 200.
        const u32 shadowed = 3528;
        const u32 want[9]  = { 200, 200, 200, 200, shadowed, shadowed, 200, shadowed, shadowed };
        u32       mask     = bytes == 4 ? 0xFFFFFFFF : (1u << 8 * bytes) - 1;
        for (unsigned i = 0; i < 9; ++i)
            EXPECT_EQ(RasterTexel(dest, bytes, i), want[i] & mask) << bytes << " bytes, texel " << i;
    }
}

//============================================================================
// FontConvert
//============================================================================
struct ConvertRun {
    u32 bytes, effects;
    u32 usedEffects;        // the converter that must have served
    const wchar_t * logged; // null: nothing logged
};

TEST(FntRasterConvert, EffectsAreMaskedAndMissingOnesFallBackToPlain) {
    std::unique_ptr<FntRamp> ramp = RasterIndexRamp();
    const ConvertRun runs[] = {
        { 2, 0x2, 0, nullptr },                 // 2 is never a converter's
        { 2, 0x83, 0x1, nullptr },              // 0x80 and 2 masked away: bold
        { 4, 0x1, 0, L"FontConvert(): No converter available for effects 0x1" },
        { 2, 0x18, 0, L"FontConvert(): No converter available for effects 0x18" },
        { 1, 0x12, 0x10, nullptr },
    };
    std::vector<u8> cov = { 0, 90, 255, 10, 200, 0, 40, 255 };
    for (const ConvertRun & run : runs) {
        CTestLogCapture log;
        std::vector<u8> page(4 * 4 * run.bytes, 0);
        void *          dests[1] = { page.data() };
        const u8 *      covs[1]  = { cov.data() };
        FontConvert(dests, { 0, 0 }, 4, covs, { 4, 2 }, 1, run.effects, ramp.get(), run.bytes);
        u32 mask = run.bytes == 4 ? 0xFFFFFFFF : (1u << 8 * run.bytes) - 1;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(RasterTexel(page, run.bytes, y * 4 + x), RasterRefEntry(run.usedEffects, cov, 4, 2, x, y) & mask)
                    << run.effects << " at " << x << "," << y;
        std::vector<TestLogLine> lines = log.Lines();
        if (!run.logged) {
            for (const TestLogLine & line : lines)
                EXPECT_EQ(line.second.find(L"FontConvert"), std::wstring::npos) << run.effects;
            continue;
        }
        int found = 0;
        for (const TestLogLine & line : lines) {
            if (line.second.find(run.logged) != std::wstring::npos) {
                ++found;
                EXPECT_EQ(line.first, 2);
            }
        }
        EXPECT_EQ(found, 1) << run.effects;
    }
}

TEST(FntRasterConvert, LevelsLandAtTheBandPositionOfEachLevel) {
    std::unique_ptr<FntRamp> ramp = RasterIndexRamp();
    // An 8 x 4 band at (4, 8) of a 16-texel-wide page; level 1 is 4 x 2 at (2, 4) of an 8-wide page.
    std::vector<u8> cov0(8 * 4), cov1(4 * 2);
    for (size_t i = 0; i < cov0.size(); ++i)
        cov0[i] = (u8)(i + 1);
    for (size_t i = 0; i < cov1.size(); ++i)
        cov1[i] = (u8)(100 + i);
    std::vector<u32> level0(16 * 16, 0xDEAD), level1(8 * 8, 0xDEAD);
    void *           dests[2] = { level0.data(), level1.data() };
    const u8 *       covs[2]  = { cov0.data(), cov1.data() };
    FontConvert(dests, { 4, 8 }, 16, covs, { 8, 4 }, 2, 0, ramp.get(), 4);
    for (u32 y = 0; y < 16; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 8 && y < 12;
            EXPECT_EQ(level0[y * 16 + x], inside ? cov0[(y - 8) * 8 + x - 4] : 0xDEAD) << x << "," << y;
        }
    }
    for (u32 y = 0; y < 8; ++y) {
        for (u32 x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 4 && y < 6;
            EXPECT_EQ(level1[y * 8 + x], inside ? cov1[(y - 4) * 4 + x - 2] : 0xDEAD) << x << "," << y;
        }
    }
}

TEST(FntRasterConvert, PageNarrowerThanTheBandIsRefused) {
    std::unique_ptr<FntRamp> ramp = RasterIndexRamp();
    std::vector<u8>          cov(8 * 4), page(8 * 4 * 2);
    void *                   dests[1] = { page.data() };
    const u8 *               covs[1]  = { cov.data() };
    EXPECT_ASSERTION(FontConvert(dests, { 0, 0 }, 7, covs, { 8, 4 }, 1, 0, ramp.get(), 2), "destWidth >= bandDims.x");
}

//============================================================================
// Band layout
//============================================================================
struct BandExpect {
    Coord2u dims;
    FntClip clip;
    int     nextLeft;
};

struct BandLayoutCase {
    const char *            what;
    Coord2u                 strip;
    float                   height;
    Vec2                    origin;
    FntRectF                clip;
    Rect2u                  visible;
    Coord2u                 bandDims;
    u32                     levels;
    std::vector<BandExpect> bands;
    u32                     pages;
    Coord2u                 lastSize;
    u32                     lastLevels;
};

static const FntRectF kRasterOpen = { -10000, 10000, 10000, -10000 };

TEST(FntRasterBand, LayoutCases) {
    const BandLayoutCase cases[] = {
        { "254 texels fit one band", { 254, 21 }, 21, { 0, 0 }, kRasterOpen, { 0, 0, 254, 21 }, { 256, 32 }, 9,
          { { { 256, 32 }, { -1, 0, 255, 21 }, 254 } }, 1, { 256, 32 }, 9 },
        // Neighbouring bands share a column: 256 texels need a second band of 3 columns.
        { "256 texels need two bands", { 256, 21 }, 21, { 0, 0 }, kRasterOpen, { 0, 0, 256, 21 }, { 256, 32 }, 9,
          { { { 256, 32 }, { -1, 0, 255, 21 }, 254 }, { { 4, 32 }, { 254, 0, 257, 21 }, 509 } }, 1, { 256, 64 }, 9 },
        // Strip 100 x 20 drawn 10 high at (10, 50), 50 wide: the clip cuts all four sides.
        { "clipped on every side", { 100, 20 }, 10, { 10, 50 }, { 20, 58, 40, 52 }, { 20, 4, 60, 16 }, { 64, 16 }, 7,
          { { { 64, 16 }, { 19, 4, 61, 16 }, 82 } }, 1, { 64, 16 }, 7 },
        { "clipped away", { 100, 20 }, 10, { 10, 50 }, { 200, 58, 40, 52 }, { 0, 0, 0, 0 }, { 4, 4 }, 3, {}, 0, { 0, 0 }, 0 },
        // One band 256 wide and 4 high: the page is made taller until at most 8 times as wide.
        { "flat page kept to 8 to 1", { 200, 3 }, 3, { 0, 0 }, kRasterOpen, { 0, 0, 200, 3 }, { 256, 4 }, 9,
          { { { 256, 4 }, { -1, 0, 201, 3 }, 254 } }, 1, { 256, 32 }, 9 },
        { "small page", { 10, 3 }, 3, { 0, 0 }, kRasterOpen, { 0, 0, 10, 3 }, { 16, 4 }, 5,
          { { { 16, 4 }, { -1, 0, 11, 3 }, 14 } }, 1, { 16, 4 }, 5 },
        // A band taller than wide: the page is as wide as the band is high.
        { "tall band", { 3, 60 }, 60, { 0, 0 }, kRasterOpen, { 0, 0, 3, 60 }, { 8, 64 }, 7,
          { { { 8, 64 }, { -1, 0, 4, 60 }, 6 } }, 1, { 64, 64 }, 7 },
    };
    for (const BandLayoutCase & c : cases) {
        CFntBandSet set;
        set.FntBandInit(c.height, c.origin, c.clip, c.strip);
        Rect2u v = set.Visible();
        EXPECT_EQ(v.x0, c.visible.x0) << c.what;
        EXPECT_EQ(v.y0, c.visible.y0) << c.what;
        EXPECT_EQ(v.x1, c.visible.x1) << c.what;
        EXPECT_EQ(v.y1, c.visible.y1) << c.what;
        EXPECT_EQ(set.BandDims().x, c.bandDims.x) << c.what;
        EXPECT_EQ(set.BandDims().y, c.bandDims.y) << c.what;
        EXPECT_EQ(set.LevelCount(), c.levels) << c.what;
        EXPECT_EQ(set.BandCount(), (u32)c.bands.size()) << c.what;
        for (u32 i = 0; i < c.bands.size(); ++i) {
            Coord2u dims;
            FntClip clip;
            int     next;
            ASSERT_TRUE(set.FntBandClip(i, &dims, &clip, &next)) << c.what << " band " << i;
            const BandExpect & e = c.bands[i];
            EXPECT_EQ(dims.x, e.dims.x) << c.what << " band " << i;
            EXPECT_EQ(dims.y, e.dims.y) << c.what << " band " << i;
            EXPECT_EQ(clip.x0, e.clip.x0) << c.what << " band " << i;
            EXPECT_EQ(clip.y0, e.clip.y0) << c.what << " band " << i;
            EXPECT_EQ(clip.x1, e.clip.x1) << c.what << " band " << i;
            EXPECT_EQ(clip.y1, e.clip.y1) << c.what << " band " << i;
            EXPECT_EQ(next, e.nextLeft) << c.what << " band " << i;
        }
        int next;
        EXPECT_FALSE(set.FntBandClip((u32)c.bands.size(), nullptr, nullptr, &next)) << c.what;
        u32     pages, fullLevels, lastLevels;
        Coord2u full, last;
        set.FntBandPages(&pages, &full, &last, &fullLevels, &lastLevels);
        EXPECT_EQ(pages, c.pages) << c.what;
        EXPECT_EQ(full.x, 256u) << c.what;
        EXPECT_EQ(full.y, 256u) << c.what;
        EXPECT_EQ(fullLevels, c.levels) << c.what;
        EXPECT_EQ(last.x, c.lastSize.x) << c.what;
        EXPECT_EQ(last.y, c.lastSize.y) << c.what;
        EXPECT_EQ(lastLevels, c.lastLevels) << c.what;
    }
}

TEST(FntRasterBand, LevelBuffersAreBandSizedAndClearable) {
    CFntBandSet set;
    set.FntBandInit(21, { 0, 0 }, kRasterOpen, { 100, 21 });   // band 128 x 32, 8 levels
    ASSERT_EQ(set.LevelCount(), 8u);
    u8 * const * levels = set.FntBandLevels();
    size_t       at     = 0;
    for (u32 l = 0; l < 8; ++l) {
        u32 w = 128 >> l ? 128 >> l : 1, h = 32 >> l ? 32 >> l : 1;
        EXPECT_EQ(levels[l], levels[0] + at) << l;
        memset(levels[l], 0x77, (size_t)w * h);
        at += (size_t)w * h;
    }
    set.FntBandClear({ 50, 3 });
    for (size_t i = 0; i < 128 * 32; ++i)
        ASSERT_EQ(levels[0][i], i < 150 ? 0 : 0x77) << i;
    EXPECT_EQ(levels[1][0], 0x77);
}

TEST(FntRasterBand, ClipNeedsAnOutput) {
    CFntBandSet set;
    set.FntBandInit(21, { 0, 0 }, kRasterOpen, { 100, 21 });
    EXPECT_ASSERTION(set.FntBandClip(0, nullptr, nullptr, nullptr), "bandDims || bandClip || nextClipLeft");
}

//============================================================================
// Quads
//============================================================================
static void RasterExpectVertex (const FntVertex & v, float x, float y, float z, float u, float tv, const char * what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.u, u) << what;
    EXPECT_FLOAT_EQ(v.v, tv) << what;
}

TEST(FntRasterGeo, OneClippedBand) {
    CFntBandSet    set;
    const FntRectF clip = { 20, 58, 40, 52 };
    set.FntBandInit(10, { 10, 50 }, clip, { 100, 20 });
    TArray<FntVertex> vertices;
    TArray<u16>       indices;
    TArray<u32>       pageTable;
    FntGeoBuild(10, { 10, 50, 0.5f }, clip, { 100, 20 }, set, set.BandCount(), &vertices, &indices, &pageTable);
    ASSERT_EQ(vertices.Count(), 4u);
    // Half a screen unit per texel; the band's clip is 42 x 12 texels of a 64 x 16 page.
    RasterExpectVertex(vertices[0], 20, 58, 0.5f, 0, 0, "v0");
    RasterExpectVertex(vertices[1], 40.5f, 58, 0.5f, 42.0f / 64, 0, "v1");
    RasterExpectVertex(vertices[2], 20, 52, 0.5f, 0, 12.0f / 16, "v2");
    RasterExpectVertex(vertices[3], 40.5f, 52, 0.5f, 42.0f / 64, 12.0f / 16, "v3");
    ASSERT_EQ(indices.Count(), 6u);
    const u16 want[6] = { 0, 1, 2, 2, 1, 3 };
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], want[i]);
    ASSERT_EQ(pageTable.Count(), 2u);
    EXPECT_EQ(pageTable[0], 0u);
    EXPECT_EQ(pageTable[1], 4u);
}

TEST(FntRasterGeo, BandsOverTwoPagesRestartTheirIndices) {
    // 2,296 texels: ten bands of 32 rows, eight to a page.
    CFntBandSet set;
    set.FntBandInit(21, { 0, 0 }, kRasterOpen, { 2296, 21 });
    ASSERT_EQ(set.BandCount(), 10u);
    u32     page;
    Coord2u pos;
    set.FntBandPlace(7, &page, &pos);
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(pos.y, 224u);
    set.FntBandPlace(9, &page, &pos);
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(pos.x, 0u);
    EXPECT_EQ(pos.y, 32u);

    TArray<FntVertex> vertices;
    TArray<u16>       indices;
    TArray<u32>       pageTable;
    FntGeoBuild(21, { 0, 0, 0 }, kRasterOpen, { 2296, 21 }, set, 10, &vertices, &indices, &pageTable);
    ASSERT_EQ(vertices.Count(), 40u);
    ASSERT_EQ(indices.Count(), 60u);
    ASSERT_EQ(pageTable.Count(), 3u);
    EXPECT_EQ(pageTable[0], 0u);
    EXPECT_EQ(pageTable[1], 32u);
    EXPECT_EQ(pageTable[2], 40u);
    EXPECT_EQ(indices[6 * 7], 28);  // the last band of page 0
    EXPECT_EQ(indices[6 * 8], 0);   // the first of page 1
    EXPECT_EQ(indices[6 * 9 + 5], 7);
    // Band 0 on the full page: 256 columns; band 9 is 3 columns at row 32 of the 256 x 64 last page.
    RasterExpectVertex(vertices[1], 255, 21, 0, 1, 0, "band 0 v1");
    RasterExpectVertex(vertices[36], 9 * 255, 21, 0, 0, 0.5f, "band 9 v0");
    RasterExpectVertex(vertices[39], 9 * 255 + 2, 0, 0, 3.0f / 256, 53.0f / 64, "band 9 v3");
}

} // namespace FntRasterTestNs
