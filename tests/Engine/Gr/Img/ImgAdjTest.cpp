// ImgAdjTest: tests of colour adjustment: the matrix builders, the pixel core, every adjuster and the bad calls.
#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <functional>
#include <vector>

namespace ImgAdjTestNs {

//============================================================================
// Independent helpers: the channel rules written from their formulas, a
// fixed-point core of the test's own, a DXT1 colour block decoder written
// from the block layout, and a small deterministic random source.
//============================================================================
unsigned AdjUp4 (unsigned a) { return 17 * a; }
unsigned AdjUp5 (unsigned a) { return 8 * a + a / 4; }
unsigned AdjUp6 (unsigned a) { return 4 * a + a / 16; }
unsigned AdjDn4 (unsigned a) { return (a - a / 16 + 8) >> 4; }
unsigned AdjDn5 (unsigned a) { return (a - a / 32 + 4) >> 3; }
unsigned AdjDn6 (unsigned a) { return (a - a / 64 + 2) >> 2; }

unsigned AdjLum (unsigned blue, unsigned green, unsigned red) {
    return (14443 * red + 46649 * green + 4701 * blue) >> 16;
}

struct AdjRandom {
    u32 state;
    explicit AdjRandom (u32 seed) : state(seed) {}
    u32 Next () {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

ImgAdjMatrix AdjIdentity () {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    return m;
}

// out = 255 - in on every channel: exact in 16.16, and it reverses the
// order of DXT end points.
ImgAdjMatrix AdjInvert () {
    ImgAdjMatrix m = {};
    for (unsigned k = 0; k < 3; ++k) {
        m.m[k][k] = -1.0f;
        m.m[k][3] = 255.0f;
    }
    return m;
}

// blue := green, green := red, red := blue.
ImgAdjMatrix AdjRotateChannels () {
    ImgAdjMatrix m = {};
    m.m[0][1] = 1.0f;
    m.m[1][2] = 1.0f;
    m.m[2][0] = 1.0f;
    return m;
}

// The core in the test's own words: entries truncated into 16.16 (and held
// to the i32 range), 64-bit sums, clamped to 0 ... 0xFFFFFF.
unsigned AdjRefChannel (const ImgAdjMatrix & m, unsigned k, unsigned blue, unsigned green, unsigned red) {
    i64 fixed[4];
    for (unsigned c = 0; c < 4; ++c) {
        double v = trunc((double)m.m[k][c] * 65536.0);
        fixed[c] = v > 2147483647.0 ? 2147483647 : v < -2147483648.0 ? -2147483648LL : (i64)v;
    }
    i64 t = fixed[0] * blue + fixed[1] * green + fixed[2] * red + fixed[3];
    t     = t < 0 ? 0 : t > 0xFFFFFF ? 0xFFFFFF : t;
    return (unsigned)(t >> 16);
}

u32 AdjRefArgb (const ImgAdjMatrix & m, u32 pixel) {
    unsigned b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    return (pixel & 0xFF000000) | (AdjRefChannel(m, 2, b, g, r) << 16) | (AdjRefChannel(m, 1, b, g, r) << 8)
         | AdjRefChannel(m, 0, b, g, r);
}

unsigned AdjRef565 (const ImgAdjMatrix & m, unsigned c) {
    unsigned b = AdjUp5(c & 31), g = AdjUp6((c >> 5) & 63), r = AdjUp5(c >> 11);
    return AdjDn5(AdjRefChannel(m, 0, b, g, r)) | (AdjDn6(AdjRefChannel(m, 1, b, g, r)) << 5)
         | (AdjDn5(AdjRefChannel(m, 2, b, g, r)) << 11);
}

void AdjApply (void * bits, unsigned format, Coord2u dims, const ImgAdjMatrix & m) {
    void * levels[1] = { bits };
    ImgAdjApplyMatrix(levels, format, dims, 1, &m);
}

u32 AdjApplyArgb (const ImgAdjMatrix & m, u32 pixel) {
    AdjApply(&pixel, GR_FORMAT_ARGB8888, { 1, 1 }, m);
    return pixel;
}

void AdjPut16 (u8 * p, unsigned v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}

void AdjPut32 (u8 * p, u32 v) {
    for (unsigned i = 0; i < 4; ++i)
        p[i] = (u8)(v >> (8 * i));
}

unsigned AdjGet16 (const u8 * p) { return p[0] | (p[1] << 8); }
u32 AdjGet32 (const u8 * p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((u32)p[3] << 24); }

// A colour block as its pixels: entries 0 and 1 the end points, 2 and 3
// between them, or in three-colour mode the mid-point and transparent (0).
void AdjDecodeColorBlock (u32 (&pixels)[16], unsigned c0, unsigned c1, u32 indices, bool threeColor) {
    unsigned ends[2][3];
    for (unsigned e = 0; e < 2; ++e) {
        unsigned c = e ? c1 : c0;
        ends[e][0] = AdjUp5(c & 31);
        ends[e][1] = AdjUp6((c >> 5) & 63);
        ends[e][2] = AdjUp5(c >> 11);
    }
    u32 palette[4];
    for (unsigned e = 0; e < 2; ++e)
        palette[e] = 0xFF000000 | (ends[e][2] << 16) | (ends[e][1] << 8) | ends[e][0];
    u32 third = 0xFF000000, fourth = 0xFF000000;
    for (unsigned ch = 0; ch < 3; ++ch) {
        unsigned a = ends[0][ch], b = ends[1][ch];
        if (threeColor) {
            third |= ((a + b) / 2) << (8 * ch);
        } else {
            third |= ((2 * a + b) / 3) << (8 * ch);
            fourth |= ((a + 2 * b) / 3) << (8 * ch);
        }
    }
    palette[2] = third;
    palette[3] = threeColor ? 0 : fourth;
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = palette[(indices >> (2 * i)) & 3];
}

// A block as it decodes, its mode read from the order of its end points.
void AdjDecodeStored (u32 (&pixels)[16], const u8 * color, bool dxt1) {
    unsigned c0 = AdjGet16(color), c1 = AdjGet16(color + 2);
    AdjDecodeColorBlock(pixels, c0, c1, AdjGet32(color + 4), dxt1 && c0 <= c1);
}

//============================================================================
// Matrix builders.
//============================================================================
TEST(ImgAdjMatrixTest, IdentityAndConcatOrder) {
    ImgAdjMatrix m = AdjIdentity();
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[k][c], k == c ? 1.0f : 0.0f) << k << "," << c;
    }

    // Scale by 2, then add 64: the later adjustment acts on the result of the
    // earlier one, so the offset is not scaled.
    ImgAdjColorScale(2.0f, 2.0f, 2.0f, &m);
    ImgAdjBrightnessContrast2(0.25f, 1.0f, &m);
    ImgAdjMatrix reversed = AdjIdentity();
    ImgAdjBrightnessContrast2(0.25f, 1.0f, &reversed);
    ImgAdjColorScale(2.0f, 2.0f, 2.0f, &reversed);
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ(m.m[k][k], 2.0f);
        EXPECT_EQ(m.m[k][3], 64.0f);
        EXPECT_EQ(reversed.m[k][3], 128.0f);
    }
    EXPECT_EQ(AdjApplyArgb(m, 0xFF0A0A0A), 0xFF545454u);         // 2 x 10 + 64 = 84
    EXPECT_EQ(AdjApplyArgb(reversed, 0xFF0A0A0A), 0xFF949494u);  // 2 x (10 + 64) = 148
}

TEST(ImgAdjMatrixTest, ConcatIsAdjustmentTimesMatrix) {
    // Matrix: red and blue swapped, offsets 10 on blue and 20 on red.
    ImgAdjMatrix m = {};
    m.m[0][2] = 1.0f;
    m.m[0][3] = 10.0f;
    m.m[1][1] = 1.0f;
    m.m[2][0] = 1.0f;
    m.m[2][3] = 20.0f;
    ImgAdjMatrix a = {};
    a.m[0][0] = 2.0f;
    a.m[0][3] = 5.0f;
    a.m[1][1] = 1.0f;
    a.m[1][2] = 1.0f;
    a.m[2][2] = 3.0f;
    ImgAdjMatrixConcat(a, &m);
    const float expected[3][4] = {
        { 0, 0, 2, 25 },    // 2 x row 0 plus 5
        { 1, 1, 0, 20 },    // row 1 plus row 2
        { 3, 0, 0, 60 },    // 3 x row 2
    };
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[k][c], expected[k][c]) << k << "," << c;
    }

    // The sum is taken in double: in float 2^24 + 1 + 1 would stay 2^24.
    ImgAdjMatrix wide = {};
    wide.m[0][0] = 16777216.0f;
    wide.m[1][0] = 1.0f;
    wide.m[2][0] = 1.0f;
    ImgAdjMatrix ones = {};
    ones.m[0][0] = ones.m[0][1] = ones.m[0][2] = 1.0f;
    ImgAdjMatrixConcat(ones, &wide);
    EXPECT_EQ(wide.m[0][0], 16777218.0f);

    // A matrix concatenated onto itself squares.
    ImgAdjMatrix self = {};
    self.m[0][0] = self.m[1][1] = self.m[2][2] = 3.0f;
    self.m[0][3] = 1.0f;
    ImgAdjMatrixConcat(self, &self);
    EXPECT_EQ(self.m[0][0], 9.0f);
    EXPECT_EQ(self.m[0][3], 4.0f);  // 3 x 1 + 1
    EXPECT_EQ(self.m[1][3], 0.0f);
}

TEST(ImgAdjMatrixTest, BrightnessContrastEntries) {
    ImgAdjMatrix m = AdjIdentity();
    ImgAdjBrightnessContrast(0.25f, 0.0f, -0.5f, 1.5f, &m);
    const float offsets[3] = { 0.25f, 0.0f, -0.5f };
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_EQ(m.m[k][c], k == c ? 1.5f : 0.0f);
        EXPECT_EQ(m.m[k][3], (float)((2.0 * offsets[k] + 1.0 - 1.5) * 128.0)) << k;
    }
    ImgAdjMatrix same = AdjIdentity();
    ImgAdjBrightnessContrast2(0.0f, 1.0f, &same);
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_EQ(same.m[k][c], k == c ? 1.0f : 0.0f);
    }
}

// The hue rotation against the same product taken in double with exact
// square roots: the entries agree to the precision of the six-decimal basis.
TEST(ImgAdjMatrixTest, HueRotateMatchesExactRotation) {
    const double s2 = sqrt(0.5), s6 = sqrt(1.0 / 6.0), s3 = sqrt(1.0 / 3.0);
    const double basis[3][3] = { { s2, 0, -s2 }, { -s6, 2 * s6, -s6 }, { s3, s3, s3 } };
    struct Case {
        float angle, saturation, value;
    } cases[] = {
        { 0.0f, 1.0f, 1.0f }, { 0.5f, 1.0f, 1.0f }, { 2.0943951f, 1.0f, 1.0f },
        { -1.25f, 0.3f, 0.8f }, { 3.0f, 1.5f, 1.25f }, { 0.0f, 0.0f, 1.0f },
    };
    for (const Case & c : cases) {
        const double cs = c.saturation * cos(c.angle), sn = c.saturation * sin(c.angle);
        const double rot[3][3] = { { cs, sn, 0 }, { -sn, cs, 0 }, { 0, 0, c.value } };
        // The start matrix is not the identity, so that the product is seen
        // to act after it.
        ImgAdjMatrix start = {};
        start.m[0][0] = 0.5f;
        start.m[1][1] = 1.0f;
        start.m[2][2] = 2.0f;
        start.m[1][3] = 10.0f;
        ImgAdjMatrix m = start;
        ImgAdjHueRotate(c.angle, c.saturation, c.value, &m);
        for (unsigned k = 0; k < 3; ++k) {
            for (unsigned col = 0; col < 4; ++col) {
                // (transpose(B) x R x B x start)[k][col]
                double expected = 0;
                for (unsigned j = 0; j < 3; ++j) {
                    double hue = 0;
                    for (unsigned i = 0; i < 3; ++i) {
                        for (unsigned l = 0; l < 3; ++l)
                            hue += basis[i][k] * rot[i][l] * basis[l][j];
                    }
                    expected += hue * start.m[j][col];
                }
                EXPECT_NEAR(m.m[k][col], expected, 2e-5 * (1 + fabs(expected)))
                    << "angle " << c.angle << " row " << k << " col " << col;
            }
        }
    }
}

//============================================================================
// The pixel core through ARGB 8888: each case a matrix and pixels in and out.
//============================================================================
struct AdjPixelCase {
    const char *                      name;
    std::function<void(ImgAdjMatrix *)> build;
    std::vector<std::pair<u32, u32>>  pixels;   // in, out
};

TEST(ImgAdjCoreTest, Cases) {
    const AdjPixelCase cases[] = {
        { "BrightnessContrast2 (0, 0): grey 128",
          [](ImgAdjMatrix * m) { ImgAdjBrightnessContrast2(0.0f, 0.0f, m); },
          { { 0x12345678, 0x12808080 }, { 0xFF000000, 0xFF808080 }, { 0x00FFFFFF, 0x00808080 } } },
        { "BrightnessContrast2 (0.5, 1): up by 128 and stops at 255",
          [](ImgAdjMatrix * m) { ImgAdjBrightnessContrast2(0.5f, 1.0f, m); },
          { { 0xFF102030, 0xFF90A0B0 }, { 0x80807F01, 0x80FFFF81 }, { 0x01FFFFFF, 0x01FFFFFF } } },
        { "BrightnessContrast per channel: blue +64, red -128",
          [](ImgAdjMatrix * m) { ImgAdjBrightnessContrast(0.25f, 0.0f, -0.5f, 1.0f, m); },
          { { 0x80808080, 0x800080C0 }, { 0x00FF10F0, 0x007F10FF } } },
        { "contrast 2 about 128",
          [](ImgAdjMatrix * m) { ImgAdjBrightnessContrast2(0.0f, 2.0f, m); },
          { { 0x11966480, 0x11AC4880 } } },
        { "below 0 gives 0",
          [](ImgAdjMatrix * m) { ImgAdjBrightnessContrast2(-0.25f, 1.0f, m); },
          { { 0xAA104050, 0xAA000010 } } },
        { "256.0 or more gives 255, just below gives 254",
          [](ImgAdjMatrix * m) { ImgAdjColorScale(2.0f, 2.0f, 2.0f, m); },
          { { 0x01807F00, 0x01FFFE00 } } },
        { "scale 0.5, 1.5, 0.75 then +32",
          [](ImgAdjMatrix * m) {
              ImgAdjColorScale(0.5f, 1.5f, 0.75f, m);
              ImgAdjBrightnessContrast2(0.125f, 1.0f, m);
          },
          { { 0x80C86432, 0x80B6B639 } } },
        // 0.3f is 19,660.8 / 65,536: truncated to 19,660, so 10 x 0.3 gives 2
        // (196,600 < 3 x 65,536) and 255 x 0.3 gives 76.
        { "entries truncate into 16.16",
          [](ImgAdjMatrix * m) { ImgAdjColorScale(0.3f, 0.3f, 0.3f, m); },
          { { 0x000A0A0A, 0x00020202 }, { 0x00FFFFFF, 0x004C4C4C } } },
        { "red and blue swapped",
          [](ImgAdjMatrix * m) {
              ImgAdjMatrix swap = {};
              swap.m[0][2] = swap.m[1][1] = swap.m[2][0] = 1.0f;
              ImgAdjMatrixConcat(swap, m);
          },
          { { 0xFF112233, 0xFF332211 } } },
        // Entries beyond 32,768 and sums beyond 32 bits: a huge positive
        // result is 255 and a huge negative one 0.
        { "entries of 40,000",
          [](ImgAdjMatrix * m) { ImgAdjColorScale(40000.0f, 40000.0f, 40000.0f, m); },
          { { 0x40010203, 0x40FFFFFF }, { 0x40000100, 0x4000FF00 } } },
        { "entries of -40,000",
          [](ImgAdjMatrix * m) { ImgAdjColorScale(-40000.0f, -40000.0f, -40000.0f, m); },
          { { 0x40010203, 0x40000000 }, { 0x40FFFFFF, 0x40000000 } } },
        // 20,000 fits the 16.16 word, but 255 of it does not fit 32 bits.
        { "entries of 20,000",
          [](ImgAdjMatrix * m) { ImgAdjColorScale(20000.0f, 20000.0f, 20000.0f, m); },
          { { 0x40FFFFFF, 0x40FFFFFF }, { 0x40FF80FF, 0x40FFFFFF } } },
        { "weights that cancel within 32 bits of each",
          [](ImgAdjMatrix * m) {
              ImgAdjMatrix cancel = {};
              for (unsigned k = 0; k < 3; ++k) {
                  cancel.m[k][0] = 20000.0f;
                  cancel.m[k][2] = -20000.0f;
                  cancel.m[k][3] = 100.0f;
              }
              ImgAdjMatrixConcat(cancel, m);
          },
          { { 0x00FF00FF, 0x00646464 }, { 0x00010001, 0x00646464 } } },
        { "large offsets",
          [](ImgAdjMatrix * m) { ImgAdjBrightnessContrast2(1.0e6f, 1.0f, m); },
          { { 0x00000000, 0x00FFFFFF }, { 0x77FFFFFF, 0x77FFFFFF } } },
        { "large negative offsets",
          [](ImgAdjMatrix * m) { ImgAdjBrightnessContrast2(-1.0e6f, 1.0f, m); },
          { { 0x00FFFFFF, 0x00000000 }, { 0x77808080, 0x77000000 } } },
    };
    for (const AdjPixelCase & c : cases) {
        ImgAdjMatrix m = AdjIdentity();
        c.build(&m);
        for (const auto & pixel : c.pixels) {
            EXPECT_EQ(AdjApplyArgb(m, pixel.first), pixel.second)
                << c.name << ": 0x" << std::hex << pixel.first;
            EXPECT_EQ(AdjRefArgb(m, pixel.first), pixel.second) << c.name << " (test's own core)";
        }
    }
}

// A matrix of uneven weights on random pixels against the test's own core.
TEST(ImgAdjCoreTest, MixedWeightsAgainstOwnFixedPoint) {
    ImgAdjMatrix m = AdjIdentity();
    ImgAdjColorScale(0.9f, 1.1f, 0.7f, &m);
    ImgAdjHueRotate(0.7f, 0.6f, 1.05f, &m);
    ImgAdjBrightnessContrast(0.01f, -0.02f, 0.03f, 1.2f, &m);
    AdjRandom random(0x1234567);
    std::vector<u32> pixels(4096);
    for (u32 & p : pixels)
        p = random.Next();
    std::vector<u32> adjusted = pixels;
    AdjApply(adjusted.data(), GR_FORMAT_ARGB8888, { 64, 64 }, m);
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(adjusted[i], AdjRefArgb(m, pixels[i])) << std::hex << pixels[i];
}

TEST(ImgAdjCoreTest, HueRotateWithoutSaturationGivesGrey) {
    ImgAdjMatrix m = AdjIdentity();
    ImgAdjHueRotate(0.0f, 0.0f, 1.0f, &m);
    AdjRandom random(99);
    for (unsigned i = 0; i < 2000; ++i) {
        u32      in  = random.Next();
        u32      out = AdjApplyArgb(m, in);
        unsigned b = out & 0xFF, g = (out >> 8) & 0xFF, r = (out >> 16) & 0xFF;
        ASSERT_EQ(b, g) << std::hex << in;
        ASSERT_EQ(b, r) << std::hex << in;
        // Each weight is 0.57735 squared, just under a third.
        unsigned mean = ((in & 0xFF) + ((in >> 8) & 0xFF) + ((in >> 16) & 0xFF)) / 3;
        ASSERT_LE(b, mean);
        ASSERT_GE(b + 1, mean);
        ASSERT_EQ(out >> 24, in >> 24);
    }
}

TEST(ImgAdjCoreTest, HueRotateThirdTurnMovesEachChannel) {
    ImgAdjMatrix m = AdjIdentity();
    ImgAdjHueRotate(2.0943951f, 1.0f, 1.0f, &m);
    // A third of a turn carries green into blue, red into green and blue
    // into red; the six-decimal basis leaves the weights a hair under 1.
    const u32 in  = 0xFF2080C0;
    const u32 out = AdjApplyArgb(m, in);
    EXPECT_NEAR((int)(out & 0xFF), 0x80, 1);
    EXPECT_NEAR((int)((out >> 8) & 0xFF), 0x20, 1);
    EXPECT_NEAR((int)((out >> 16) & 0xFF), 0xC0, 1);
}

//============================================================================
// Uncompressed formats.
//============================================================================
enum AdjSpan {
    ADJ_ALL_16,     // every 16-bit value
    ADJ_ALL_8,      // every byte
    ADJ_RANDOM,     // random pixels
};

struct AdjFormatCase {
    unsigned format;
    unsigned bytes;                 // per pixel
    AdjSpan  span;
    u32      (*expected)(u32);      // the pixel after adjustment
};

// Identity: every bit stays, but RGB 555 has no bit 15.
TEST(ImgAdjFormatTest, IdentityKeepsEveryBit) {
    auto same  = [](u32 v) { return v; };
    const AdjFormatCase cases[] = {
        { GR_FORMAT_ARGB8888, 4, ADJ_RANDOM, same },
        { GR_FORMAT_XRGB8888, 4, ADJ_RANDOM, same },
        { GR_FORMAT_RGB888, 3, ADJ_RANDOM, same },
        { GR_FORMAT_ARGB4444, 2, ADJ_ALL_16, same },
        { GR_FORMAT_ARGB1555, 2, ADJ_ALL_16, same },
        { GR_FORMAT_RGB565, 2, ADJ_ALL_16, same },
        { GR_FORMAT_RGB555, 2, ADJ_ALL_16, [](u32 v) { return v & 0x7FFF; } },
        { GR_FORMAT_AL88, 2, ADJ_ALL_16, same },
        { GR_FORMAT_AL44, 1, ADJ_ALL_8, same },
        { GR_FORMAT_AL8, 1, ADJ_ALL_8, same },
        { GR_FORMAT_L8, 1, ADJ_ALL_8, same },
    };
    const ImgAdjMatrix identity = AdjIdentity();
    for (const AdjFormatCase & c : cases) {
        const u32 count = c.span == ADJ_ALL_16 ? 65536 : c.span == ADJ_ALL_8 ? 256 : 65536;
        std::vector<u32> values(count);
        AdjRandom        random(c.format + 7);
        for (u32 i = 0; i < count; ++i)
            values[i] = c.span == ADJ_RANDOM ? random.Next() & (c.bytes == 4 ? 0xFFFFFFFF : 0xFFFFFF) : i;
        std::vector<u8> image(count * c.bytes);
        for (u32 i = 0; i < count; ++i)
            memcpy(&image[i * c.bytes], &values[i], c.bytes);
        AdjApply(image.data(), c.format, { count / 256, 256 }, identity);
        for (u32 i = 0; i < count; ++i) {
            u32 got = 0;
            memcpy(&got, &image[i * c.bytes], c.bytes);
            ASSERT_EQ(got, c.expected(values[i])) << "format " << c.format << " value 0x" << std::hex << values[i];
        }
    }
}

// Channels routed to other channels find their own bits: the expected
// values come from the widening and narrowing formulas.
u32 AdjRouted4444 (u32 v) {
    unsigned b = AdjUp4(v & 15), g = AdjUp4((v >> 4) & 15), r = AdjUp4((v >> 8) & 15);
    return (v & 0xF000) | (AdjDn4(b) << 8) | (AdjDn4(r) << 4) | AdjDn4(g);
}
u32 AdjRouted1555 (u32 v) {
    unsigned b = AdjUp5(v & 31), g = AdjUp5((v >> 5) & 31), r = AdjUp5((v >> 10) & 31);
    return (v & 0x8000) | (AdjDn5(b) << 10) | (AdjDn5(r) << 5) | AdjDn5(g);
}
u32 AdjRouted555 (u32 v) { return AdjRouted1555(v) & 0x7FFF; }
u32 AdjRouted565 (u32 v) {
    unsigned b = AdjUp5(v & 31), g = AdjUp6((v >> 5) & 63), r = AdjUp5(v >> 11);
    return (AdjDn5(b) << 11) | (AdjDn6(r) << 5) | AdjDn5(g);
}
u32 AdjRouted8888 (u32 v) {
    return (v & 0xFF000000) | ((v & 0xFF) << 16) | (((v >> 16) & 0xFF) << 8) | ((v >> 8) & 0xFF);
}
u32 AdjRouted888 (u32 v) { return AdjRouted8888(v) & 0xFFFFFF; }

TEST(ImgAdjFormatTest, ChannelsRoutedByTheMatrix) {
    const AdjFormatCase cases[] = {
        { GR_FORMAT_ARGB8888, 4, ADJ_RANDOM, AdjRouted8888 },
        { GR_FORMAT_XRGB8888, 4, ADJ_RANDOM, AdjRouted8888 },
        { GR_FORMAT_RGB888, 3, ADJ_RANDOM, AdjRouted888 },
        { GR_FORMAT_ARGB4444, 2, ADJ_ALL_16, AdjRouted4444 },
        { GR_FORMAT_ARGB1555, 2, ADJ_ALL_16, AdjRouted1555 },
        { GR_FORMAT_RGB565, 2, ADJ_ALL_16, AdjRouted565 },
        { GR_FORMAT_RGB555, 2, ADJ_ALL_16, AdjRouted555 },
    };
    const ImgAdjMatrix rotate = AdjRotateChannels();
    for (const AdjFormatCase & c : cases) {
        const u32        count = 65536;
        std::vector<u32> values(count);
        AdjRandom        random(c.format + 11);
        for (u32 i = 0; i < count; ++i)
            values[i] = c.span == ADJ_RANDOM ? random.Next() & (c.bytes == 4 ? 0xFFFFFFFF : 0xFFFFFF) : i;
        std::vector<u8> image(count * c.bytes);
        for (u32 i = 0; i < count; ++i)
            memcpy(&image[i * c.bytes], &values[i], c.bytes);
        AdjApply(image.data(), c.format, { 256, 256 }, rotate);
        for (u32 i = 0; i < count; ++i) {
            u32 got = 0;
            memcpy(&got, &image[i * c.bytes], c.bytes);
            ASSERT_EQ(got, c.expected(values[i])) << "format " << c.format << " value 0x" << std::hex << values[i];
        }
    }
}

// The luminance formats: grey goes in as all three channels and the
// luminance of the result comes out; the alpha never changes.
TEST(ImgAdjFormatTest, LuminanceFormats) {
    struct Matrix {
        const char * name;
        ImgAdjMatrix m;
    };
    ImgAdjMatrix grey = AdjIdentity(), redOnly = {}, noRed = {}, invert = AdjInvert();
    ImgAdjBrightnessContrast2(0.0f, 0.0f, &grey);
    redOnly.m[2][2] = 1.0f;
    noRed.m[0][0] = noRed.m[1][1] = 1.0f;
    const Matrix matrices[] = { { "grey 128", grey }, { "red only", redOnly }, { "no red", noRed },
                                { "inverted", invert } };
    for (const Matrix & matrix : matrices) {
        // The test's own luminance of a grey g through the matrix.
        auto lum = [&](unsigned g) {
            return AdjLum(AdjRefChannel(matrix.m, 0, g, g, g), AdjRefChannel(matrix.m, 1, g, g, g),
                          AdjRefChannel(matrix.m, 2, g, g, g));
        };
        std::vector<u16> al88(65536);
        for (u32 i = 0; i < 65536; ++i)
            al88[i] = (u16)i;
        AdjApply(al88.data(), GR_FORMAT_AL88, { 256, 256 }, matrix.m);
        for (u32 i = 0; i < 65536; ++i)
            ASSERT_EQ(al88[i], (i & 0xFF00) | lum(i & 0xFF)) << matrix.name << " AL 88 0x" << std::hex << i;

        const unsigned byteFormats[] = { GR_FORMAT_AL44, GR_FORMAT_AL8, GR_FORMAT_L8 };
        for (unsigned format : byteFormats) {
            std::vector<u8> bytes(256);
            for (u32 i = 0; i < 256; ++i)
                bytes[i] = (u8)i;
            AdjApply(bytes.data(), format, { 16, 16 }, matrix.m);
            for (u32 i = 0; i < 256; ++i) {
                u32 expected = format == GR_FORMAT_AL44 ? (i & 0xF0) | AdjDn4(lum(AdjUp4(i & 15))) : lum(i);
                ASSERT_EQ(bytes[i], expected) << matrix.name << " format " << format << " value " << i;
            }
        }
    }
}

// Dims 4 x 1 over 3 levels: 4 x 1, 2 x 1, 1 x 1, and not a byte beyond.
TEST(ImgAdjFormatTest, LevelsHalveTheirDims) {
    struct Case {
        unsigned format;
        unsigned bytes;
    } cases[] = { { GR_FORMAT_ARGB8888, 4 }, { GR_FORMAT_RGB888, 3 }, { GR_FORMAT_L8, 1 } };
    const ImgAdjMatrix invert = AdjInvert();
    for (const Case & c : cases) {
        const unsigned   widths[3] = { 4, 2, 1 };
        std::vector<u8>  levels[3];
        void *           bits[3];
        for (unsigned l = 0; l < 3; ++l) {
            levels[l].assign(widths[l] * c.bytes + 16, 0xA5);
            for (unsigned i = 0; i < widths[l] * c.bytes; ++i)
                levels[l][i] = (u8)(0x10 * l + i);
            bits[l] = levels[l].data();
        }
        ImgAdjApplyMatrix(bits, c.format, { 4, 1 }, 3, &invert);
        for (unsigned l = 0; l < 3; ++l) {
            for (unsigned i = 0; i < widths[l] * c.bytes; ++i) {
                u8 in = (u8)(0x10 * l + i);
                // The alpha byte of ARGB 8888 stays.
                u8 expected = c.format == GR_FORMAT_ARGB8888 && i % 4 == 3 ? in : (u8)(255 - in);
                EXPECT_EQ(levels[l][i], expected) << "format " << c.format << " level " << l << " byte " << i;
            }
            for (size_t i = widths[l] * c.bytes; i < levels[l].size(); ++i)
                EXPECT_EQ(levels[l][i], 0xA5) << "format " << c.format << " level " << l << " past byte " << i;
        }
    }
}

//============================================================================
// DXT1 to DXT5: end points through the core, indices fixed up.
//============================================================================
struct AdjDxtCase {
    const char * name;
    unsigned     c0, c1;
    u32          indices;
    ImgAdjMatrix matrix;
    // The block as stored afterwards.
    unsigned     s0, s1;
    u32          sIndices;
};

// Exchanging indices 0 and 1, keeping 2 and 3, written index by index.
u32 AdjSwap01 (u32 indices) {
    u32 out = 0;
    for (unsigned i = 0; i < 16; ++i) {
        u32 index = (indices >> (2 * i)) & 3;
        index     = index == 0 ? 1 : index == 1 ? 0 : index;
        out |= index << (2 * i);
    }
    return out;
}

ImgAdjMatrix AdjGreyMatrix () {
    ImgAdjMatrix m = AdjIdentity();
    ImgAdjBrightnessContrast2(0.0f, 0.0f, &m);
    return m;
}

TEST(ImgAdjDxtTest, Dxt1EndPointsAndModes) {
    const ImgAdjMatrix identity = AdjIdentity(), invert = AdjInvert(), grey = AdjGreyMatrix();
    ImgAdjMatrix       lighter  = AdjIdentity();
    ImgAdjBrightnessContrast2(0.125f, 1.0f, &lighter);
    // Every index value in every quarter.
    const u32 mixed = 0xE4B41B4E;
    // 128 grey in RGB 565: red (128 - 4 + 4) >> 3 = 16, green (128 - 2 + 2) >> 2 = 32.
    const unsigned grey565 = (16 << 11) | (32 << 5) | 16;
    const unsigned dark = 0x18C3, bright = 0xE71C;     // 3, 6, 3 and 28, 56, 28
    const unsigned invDark = AdjRef565(invert, dark), invBright = AdjRef565(invert, bright);
    ASSERT_GT(invDark, invBright);
    const AdjDxtCase cases[] = {
        { "four colours, identity", 0xF81F, 0x07E0, mixed, identity, 0xF81F, 0x07E0, mixed },
        { "three colours, identity", 0x07E0, 0xF81F, mixed, identity, 0x07E0, 0xF81F, mixed },
        { "three colours, equal end points, identity", 0x1234, 0x1234, mixed, identity, 0x1234, 0x1234,
          AdjSwap01(mixed) },
        { "four colours whose end points coincide", 0xF800, 0x001F, mixed, grey, grey565, grey565, 0 },
        { "four colours reversed", bright, dark, mixed, invert, invDark, invBright, mixed ^ 0x55555555 },
        { "three colours whose end points coincide", bright, bright + 1, mixed, grey, grey565, grey565,
          AdjSwap01(mixed) },
        { "three colours kept in order", dark, bright, mixed, lighter, AdjRef565(lighter, dark),
          AdjRef565(lighter, bright), mixed },
        { "three colours reversed", dark, bright, mixed, invert, invBright, invDark, AdjSwap01(mixed) },
    };
    for (const AdjDxtCase & c : cases) {
        // Two blocks: 8 x 4 pixels.
        u8 blocks[16];
        for (unsigned b = 0; b < 2; ++b) {
            AdjPut16(blocks + 8 * b, c.c0);
            AdjPut16(blocks + 8 * b + 2, c.c1);
            AdjPut32(blocks + 8 * b + 4, c.indices);
        }
        AdjApply(blocks, GR_FORMAT_DXT1, { 8, 4 }, c.matrix);
        for (unsigned b = 0; b < 2; ++b) {
            EXPECT_EQ(AdjGet16(blocks + 8 * b), c.s0) << c.name;
            EXPECT_EQ(AdjGet16(blocks + 8 * b + 2), c.s1) << c.name;
            EXPECT_EQ(AdjGet32(blocks + 8 * b + 4), c.sIndices) << c.name;
        }

        // Decoded, every pixel shows its adjusted colour: the end points'
        // adjusted colours and their blends, and transparent where it was.
        const bool threeColor = c.c0 <= c.c1;
        u32        expected[16], got[16];
        unsigned   e0 = AdjRef565(c.matrix, c.c0), e1 = AdjRef565(c.matrix, c.c1);
        if (!threeColor && e0 == e1) {
            AdjDecodeColorBlock(expected, e0, e1, 0, false);
        } else {
            AdjDecodeColorBlock(expected, e0, e1, c.indices, threeColor);
        }
        AdjDecodeStored(got, blocks, true);
        // A four-colour block of one colour reads as three-colour, but its
        // index word 0 shows no pixel transparent.
        if (threeColor || e0 != e1) {
            EXPECT_EQ((AdjGet16(blocks) <= AdjGet16(blocks + 2)), threeColor) << c.name << ": mode kept";
        }
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_EQ(got[i], expected[i]) << c.name << " pixel " << i;
    }
}

TEST(ImgAdjDxtTest, Dxt2To5LargerFirstAlphaUntouched) {
    const ImgAdjMatrix identity = AdjIdentity(), invert = AdjInvert(), grey = AdjGreyMatrix();
    const unsigned     dark = 0x18C3, bright = 0xE71C;
    const unsigned     invDark = AdjRef565(invert, dark), invBright = AdjRef565(invert, bright);
    const unsigned     grey565 = (16 << 11) | (32 << 5) | 16;
    const u32          mixed   = 0x1BE44EB1;
    const AdjDxtCase   cases[] = {
        { "identity", bright, dark, mixed, identity, bright, dark, mixed },
        { "end points reverse", bright, dark, mixed, invert, invDark, invBright, mixed ^ 0x55555555 },
        { "smaller first comes out larger first", dark, bright, mixed, invert, invDark, invBright, mixed },
        { "end points coincide", bright, dark, mixed, grey, grey565, grey565, 0 },
    };
    const unsigned formats[] = { GR_FORMAT_DXT2, GR_FORMAT_DXT3, GR_FORMAT_DXT4, GR_FORMAT_DXT5 };
    const u8       alpha[8]  = { 0xFF, 0x01, 0x92, 0x49, 0x24, 0xB6, 0x6D, 0xDB };
    for (unsigned format : formats) {
        for (const AdjDxtCase & c : cases) {
            // 12 x 4 pixels: three blocks.
            u8 blocks[48];
            for (unsigned b = 0; b < 3; ++b) {
                memcpy(blocks + 16 * b, alpha, 8);
                AdjPut16(blocks + 16 * b + 8, c.c0);
                AdjPut16(blocks + 16 * b + 10, c.c1);
                AdjPut32(blocks + 16 * b + 12, c.indices);
            }
            AdjApply(blocks, format, { 12, 4 }, c.matrix);
            for (unsigned b = 0; b < 3; ++b) {
                EXPECT_EQ(memcmp(blocks + 16 * b, alpha, 8), 0) << c.name << " format " << format;
                EXPECT_EQ(AdjGet16(blocks + 16 * b + 8), c.s0) << c.name << " format " << format;
                EXPECT_EQ(AdjGet16(blocks + 16 * b + 10), c.s1) << c.name << " format " << format;
                EXPECT_EQ(AdjGet32(blocks + 16 * b + 12), c.sIndices) << c.name << " format " << format;
            }
        }
    }
}

// Narrow levels still take one whole block each.
TEST(ImgAdjDxtTest, LevelsOfOneBlock) {
    const ImgAdjMatrix invert = AdjInvert();
    const unsigned     dark = 0x18C3, bright = 0xE71C;
    u8                 levels[3][16];
    void *             bits[3];
    for (unsigned l = 0; l < 3; ++l) {
        memset(levels[l], 0xA5, sizeof(levels[l]));
        AdjPut16(levels[l], bright);
        AdjPut16(levels[l] + 2, dark);
        AdjPut32(levels[l] + 4, 0x12345678 + l);
        bits[l] = levels[l];
    }
    ImgAdjApplyMatrix(bits, GR_FORMAT_DXT1, { 4, 1 }, 3, &invert);
    for (unsigned l = 0; l < 3; ++l) {
        EXPECT_EQ(AdjGet16(levels[l]), AdjRef565(invert, dark)) << l;
        EXPECT_EQ(AdjGet16(levels[l] + 2), AdjRef565(invert, bright)) << l;
        EXPECT_EQ(AdjGet32(levels[l] + 4), (0x12345678 + l) ^ 0x55555555) << l;
        for (unsigned i = 8; i < 16; ++i)
            EXPECT_EQ(levels[l][i], 0xA5) << l;
    }
}

//============================================================================
// DXTL: decoded, adjusted and encoded again.
//============================================================================
TEST(ImgAdjDxtTest, DxtLRecoloursThroughTheCodec) {
    // Two blocks: a grey ramp and a flat colour.
    u32 source[2][16];
    for (unsigned i = 0; i < 16; ++i) {
        unsigned g   = 40 + 12 * i;
        source[0][i] = 0xFF000000 | (g << 16) | (g << 8) | g;
        source[1][i] = 0xFF5080B0;
    }
    u8 blocks[32];
    for (unsigned b = 0; b < 2; ++b) {
        u32      words[4], pixels[16];
        unsigned count = 0;
        memcpy(pixels, source[b], sizeof(pixels));
        ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);
        ASSERT_EQ(count, 4u);
        memcpy(blocks + 16 * b, words, 16);
    }
    u32 before[2][16];
    for (unsigned b = 0; b < 2; ++b)
        ImgDxtDecodeBlock(before[b], blocks + 16 * b, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);

    const ImgAdjMatrix grey = AdjGreyMatrix(), invert = AdjInvert();
    struct Case {
        const char *         name;
        const ImgAdjMatrix * matrix;
        int                  tolerance;
    } cases[] = { { "grey 128", &grey, 2 }, { "inverted", &invert, 12 } };
    for (const Case & c : cases) {
        u8 work[32];
        memcpy(work, blocks, sizeof(work));
        AdjApply(work, GR_FORMAT_DXTL, { 8, 4 }, *c.matrix);
        for (unsigned b = 0; b < 2; ++b) {
            u32 after[16];
            ImgDxtDecodeBlock(after, work + 16 * b, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);
            for (unsigned i = 0; i < 16; ++i) {
                u32 expected = AdjRefArgb(*c.matrix, before[b][i]);
                EXPECT_EQ(after[i] >> 24, 0xFFu) << c.name;
                for (unsigned ch = 0; ch < 3; ++ch) {
                    int e = (expected >> (8 * ch)) & 0xFF, g = (after[i] >> (8 * ch)) & 0xFF;
                    EXPECT_NEAR(g, e, c.tolerance) << c.name << " block " << b << " pixel " << i << " channel " << ch;
                }
            }
        }
    }
}

//============================================================================
// Bad calls, in the order they are tested.
//============================================================================
TEST(ImgAdjBadCallTest, Assertions) {
    const ImgAdjMatrix identity = AdjIdentity();
    u32                pixels[16] = {};
    void *             bits[1]    = { pixels };
    const char *       classText  = "ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE)";
    struct Case {
        unsigned             format;
        u32                  levels;
        const ImgAdjMatrix * matrix;
        const char *         text;
    } cases[] = {
        { GR_FORMAT_A8, 1, &identity, classText },
        { GR_FORMAT_VU88, 1, &identity, classText },
        { GR_FORMAT_DXTA, 1, &identity, classText },
        { GR_FORMAT_DXTN, 1, &identity, classText },
        { GR_FORMAT_UV88, 1, &identity, classText },
        { GR_FORMAT_P8, 1, &identity, "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)" },
        { GR_FORMAT_ARGB8888, 0, &identity, "levels" },
        { GR_FORMAT_ARGB8888, 1, nullptr, "matrix" },
        // The class is tested before the level count and the matrix.
        { GR_FORMAT_A8, 0, nullptr, classText },
        { GR_FORMAT_ABGR8888, 1, &identity, "adj" },
        { GR_FORMAT_BGR888, 1, &identity, "adj" },
        { GR_FORMAT_R32F, 1, &identity, "adj" },
        { GR_FORMAT_INTZ, 1, &identity, "adj" },
        { GR_FORMAT_ABGR8888, 0, &identity, "levels" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_ASSERTION(ImgAdjApplyMatrix(bits, c.format, { 4, 4 }, c.levels, c.matrix), c.text);
    }
    for (u32 p : pixels)
        EXPECT_EQ(p, 0u);
}

}  // namespace ImgAdjTestNs
