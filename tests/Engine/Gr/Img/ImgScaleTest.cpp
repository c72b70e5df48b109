// ImgScaleTest: cubic resampling against a double-precision evaluation of its formulas, and the halving cases.
#include "Engine/Gr/Img/ImgScale.h"

#include "TestUtil.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"

#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <string>
#include <vector>

namespace ScaleTest {

typedef std::vector<u32> Image;

std::string Hex (u32 v) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08X", v);
    return text;
}

// The kernel as written, in double precision.
void Kernel (double (&w)[4], double t, double s) {
    w[0] = 2 * s * t * t - s * t * t * t - s * t;
    w[1] = (2 - s) * t * t * t + (s - 3) * t * t + 1;
    w[2] = (s - 2) * t * t * t + (3 - 2 * s) * t * t + s * t;
    w[3] = s * t * t * t - s * t * t;
}

unsigned RoundHalfAway (double v) {
    return (unsigned)floor(v + 0.5);
}

double Clamp255 (double v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Every destination pixel from the 16 taps round its sample point, the
// taps wrapping round the image.
Image Reference (const Image & source, Coord2u sourceDims, Coord2u destDims, double sharpness) {
    Image dest;
    for (u32 y = 0; y < destDims.y; ++y) {
        double fy = (y + 0.5) * sourceDims.y / destDims.y - 0.5;
        double iy = floor(fy);
        double wy[4];
        Kernel(wy, fy - iy, sharpness);
        for (u32 x = 0; x < destDims.x; ++x) {
            double fx = (x + 0.5) * sourceDims.x / destDims.x - 0.5;
            double ix = floor(fx);
            double wx[4];
            Kernel(wx, fx - ix, sharpness);
            double a = 0, plain[3] = { 0, 0, 0 }, weighted[3] = { 0, 0, 0 };
            for (int r = 0; r < 4; ++r) {
                int row = ((int)iy - 1 + r) % (int)sourceDims.y;
                row     = row < 0 ? row + (int)sourceDims.y : row;
                for (int c = 0; c < 4; ++c) {
                    int col = ((int)ix - 1 + c) % (int)sourceDims.x;
                    col     = col < 0 ? col + (int)sourceDims.x : col;
                    u32    p = source[(size_t)row * sourceDims.x + col];
                    double w = wx[c] * wy[r];
                    double pa = p >> 24;
                    a += w * pa;
                    for (int ch = 0; ch < 3; ++ch) {
                        plain[ch] += w * ((p >> (8 * ch)) & 0xFF);
                        weighted[ch] += w * ((p >> (8 * ch)) & 0xFF) * pa;
                    }
                }
            }
            a            = Clamp255(a);
            unsigned ra  = RoundHalfAway(a);
            u32      out = ra << 24;
            for (int ch = 0; ch < 3; ++ch)
                out |= RoundHalfAway(Clamp255(ra == 0 || ra == 255 ? plain[ch] : weighted[ch] / a)) << (8 * ch);
            dest.push_back(out);
        }
    }
    return dest;
}

Image Scaled (void (*scale)(u32 *, Coord2u, const u32 *, Coord2u, float), const Image & source, Coord2u sourceDims,
           Coord2u destDims, float sharpness) {
    Image dest((size_t)destDims.x * destDims.y, 0xDEADBEEF);
    scale(dest.data(), destDims, source.data(), sourceDims, sharpness);
    return dest;
}

// The largest difference of any channel between two images.
unsigned MaxChannelDiff (const Image & a, const Image & b) {
    unsigned most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int ch = 0; ch < 4; ++ch) {
            int d = (int)((a[i] >> (8 * ch)) & 0xFF) - (int)((b[i] >> (8 * ch)) & 0xFF);
            most  = std::max(most, (unsigned)abs(d));
        }
    }
    return most;
}

struct PixelCase {
    const char * name;
    Coord2u      sourceDims;
    Image        source;
    float        sharpness;
    Image        expected;
};

// Halving cases with their results worked by hand.
const PixelCase kHalvingCases[] = {
    // Sharpness 0: the outer taps weigh 0, the four inner 0.25; the mean
    // rounds half away from zero (red 2/4 -> 1, green 1/4 -> 0, blue 9/4 -> 2).
    { "2 x 2 sharpness 0", { 2, 2 }, { 0xFF010103, 0xFF010003, 0xFF000003, 0xFF000000 }, 0.0f, { 0xFF010002 } },
    { "2 x 2 sharpness 0 high", { 2, 2 }, { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFEFFFF }, 0.0f, { 0xFFFFFFFF } },
    // Filtered alpha 0.25 rounds to 0: the colour is not weighted (200 / 4).
    { "alpha rounds to 0", { 2, 2 }, { 0x01C80000, 0x00000000, 0x00000000, 0x00000000 }, 0.0f, { 0x00320000 } },
    // Alpha 0.5 rounds away from zero to 1: the colour is weighted.
    { "alpha rounds to 1", { 2, 2 }, { 0x02C80000, 0x00000000, 0x00000000, 0x00000000 }, 0.0f, { 0x01C80000 } },
    // Alpha 63.75: the clear pixels' red 100 lends nothing.
    { "clear pixels lend no colour", { 2, 2 }, { 0xFFC80000, 0x00640000, 0x00640000, 0x00640000 }, 0.0f, { 0x40C80000 } },
    // Sharpness 1 over columns 0, 0, 255, 255: -0.125 x 255 x 2 and
    // 0.625 x 255 x 2 overshoot and clamp.
    { "overshoot clamps", { 4, 2 },
      { 0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000, 0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000 }, 1.0f,
      { 0xFF000000, 0xFFFF0000 } },
    { "alpha overshoot clamps", { 4, 2 },
      { 0x00000000, 0x00000000, 0xFF000000, 0xFF000000, 0x00000000, 0x00000000, 0xFF000000, 0xFF000000 }, 1.0f,
      { 0x00000000, 0xFF000000 } },
};

TEST(ImgScale, HalvingCases) {
    for (const PixelCase & c : kHalvingCases) {
        SCOPED_TRACE(c.name);
        Coord2u destDims = { c.sourceDims.x / 2, c.sourceDims.y / 2 };
        Image   halved   = Scaled(ImgScale, c.source, c.sourceDims, destDims, c.sharpness);
        Image   general  = Scaled(ImgScaleGeneral, c.source, c.sourceDims, destDims, c.sharpness);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(Hex(c.expected[i]), Hex(halved[i])) << "halving path, pixel " << i;
            EXPECT_EQ(Hex(c.expected[i]), Hex(general[i])) << "general path, pixel " << i;
        }
    }
}

// Sharpness 1.0 at t = 0.5 gives -0.125, 0.625, 0.625, -0.125: destination
// pixel (0, 0) takes column 3 and row 3 with -0.125. Every product of these
// weights and a byte is exact in single precision, so the result is exact.
TEST(ImgScale, HalvingFourByFourWrapsRoundTheEdges) {
    Image source(16);
    for (u32 y = 0; y < 4; ++y) {
        for (u32 x = 0; x < 4; ++x)
            source[4 * y + x] = 0xFF000000 | (x == 3 ? 200u : 40u) << 16 | (y == 3 ? 240u : 16u) << 8 | (17 * (x + 4 * y));
    }
    const double w[4] = { -0.125, 0.625, 0.625, -0.125 };
    Image        expected;
    for (u32 y = 0; y < 2; ++y) {
        for (u32 x = 0; x < 2; ++x) {
            double sums[3] = { 0, 0, 0 };
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    u32 p = source[4 * ((2 * y + 3 + r) % 4) + (2 * x + 3 + c) % 4];
                    for (int ch = 0; ch < 3; ++ch)
                        sums[ch] += w[c] * w[r] * ((p >> (8 * ch)) & 0xFF);
                }
            }
            u32 out = 0xFF000000;
            for (int ch = 0; ch < 3; ++ch)
                out |= RoundHalfAway(Clamp255(sums[ch])) << (8 * ch);
            expected.push_back(out);
        }
    }
    // Red of pixel (0, 0): 40 x (1 + 0.125) - 200 x 0.125 = 20 (no wrap: 40).
    EXPECT_EQ(20u, (expected[0] >> 16) & 0xFF);
    Image halved  = Scaled(ImgScale, source, { 4, 4 }, { 2, 2 }, 1.0f);
    Image general = Scaled(ImgScaleGeneral, source, { 4, 4 }, { 2, 2 }, 1.0f);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Hex(expected[i]), Hex(halved[i])) << i;
        EXPECT_EQ(Hex(expected[i]), Hex(general[i])) << i;
    }
}

// Column -1 of the 3 x 3 source is column 2 and column -2 is column 1: only
// column 2 is bright (and only row 2 green), so the left column is lit from
// the right and the top row from the bottom.
TEST(ImgScale, EnlargingWrapsLeftFromTheRightEdge) {
    Image source(9);
    for (u32 y = 0; y < 3; ++y) {
        for (u32 x = 0; x < 3; ++x)
            source[3 * y + x] = 0xFF000000 | (x == 2 ? 0xFF0000 : 0) | (y == 2 ? 0x00FF00 : 0) | (x + 3 * y) * 20;
    }
    for (float sharpness : { 0.0f, 0.5f, 1.0f }) {
        SCOPED_TRACE(sharpness);
        Image expected = Reference(source, { 3, 3 }, { 6, 6 }, sharpness);
        Image actual   = Scaled(ImgScale, source, { 3, 3 }, { 6, 6 }, sharpness);
        EXPECT_LE(MaxChannelDiff(expected, actual), 1u);
        // Clamped edges would leave them dark.
        EXPECT_GT((actual[0] >> 16) & 0xFF, 20u);
        EXPECT_GT((actual[1] >> 8) & 0xFF, 20u);
    }
}

TEST(ImgScale, GeneralPathFollowsTheFormulas) {
    std::mt19937 rng(31);
    struct {
        Coord2u source, dest;
        float   sharpness;
    } const cases[] = {
        { { 5, 7 }, { 3, 11 }, 0.5f }, { { 16, 16 }, { 5, 5 }, 1.0f }, { { 3, 2 }, { 13, 9 }, 0.0f },
        { { 8, 8 }, { 8, 8 }, 0.75f }, { { 1, 1 }, { 4, 2 }, 1.0f },
    };
    for (const auto & c : cases) {
        Image source((size_t)c.source.x * c.source.y);
        for (u32 & p : source)
            p = rng();
        Image expected = Reference(source, c.source, c.dest, c.sharpness);
        Image actual   = Scaled(ImgScale, source, c.source, c.dest, c.sharpness);
        EXPECT_LE(MaxChannelDiff(expected, actual), 1u)
            << c.source.x << " x " << c.source.y << " to " << c.dest.x << " x " << c.dest.y;
    }
}

// The two paths on the same halving input, over random pixels with clear,
// opaque and partial alphas.
TEST(ImgScale, BothPathsAgreeWithinOne) {
    std::mt19937 rng(8);
    const Coord2u sizes[] = { { 2, 2 }, { 4, 4 }, { 16, 8 }, { 8, 32 }, { 64, 64 }, { 2, 16 } };
    for (Coord2u size : sizes) {
        for (float sharpness : { 0.0f, 0.3f, 0.5f, 1.0f, 1.7f }) {
            Image source((size_t)size.x * size.y);
            for (u32 & p : source) {
                u32 alpha = rng() % 4;
                p         = (rng() & 0x00FFFFFF) | (alpha == 0 ? 0 : alpha == 1 ? 255 : rng() & 0xFF) << 24;
            }
            Coord2u dest    = { size.x / 2, size.y / 2 };
            Image   halved  = Scaled(ImgScaleHalve, source, size, dest, sharpness);
            Image   general = Scaled(ImgScaleGeneral, source, size, dest, sharpness);
            EXPECT_LE(MaxChannelDiff(halved, general), 1u) << size.x << " x " << size.y << " at " << sharpness;
            EXPECT_LE(MaxChannelDiff(Reference(source, size, dest, sharpness), halved), 1u);
        }
    }
}

// The halving path checks that its inner and outer weights pair up; it must
// hold for any sharpness a caller passes, not just the usual ones.
TEST(ImgScale, HalvingTakesEverySharpness) {
    std::mt19937 rng(3);
    Image        source = { 0xFF102030, 0x80405060, 0x00FFFFFF, 0xFF000000 };
    std::vector<float> values;
    for (int i = 0; i <= 256; ++i)
        values.push_back(i / 128.0f);
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::uniform_real_distribution<float>(0.0f, 2.0f)(rng));
    for (float sharpness : values) {
        u32 dest = 0;
        try {
            ImgScaleHalve(&dest, { 1, 1 }, source.data(), { 2, 2 }, sharpness);
        }
        catch (const EdAssertionForTest & failure) {
            ADD_FAILURE() << failure.expression << " at sharpness " << sharpness;
            break;
        }
    }
}

} // namespace ScaleTest
