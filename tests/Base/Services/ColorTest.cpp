// ColorTest: tests of the colour services: the rounded-up average and the HSL conversions.
#include "Base/Services/Color.h"

#include <gtest/gtest.h>

TEST(Color, AverageRoundsUp) {
    const u8 two[][3] = { { 0, 10, 255 }, { 1, 13, 254 } };
    u8       out[3];
    ColorAverageRgb(2, two, out);
    // Means 0.5, 11.5 and 254.5 round up.
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 12);
    EXPECT_EQ(out[2], 255);

    const u8 three[][3] = { { 0, 0, 0 }, { 0, 0, 0 }, { 1, 2, 255 } };
    ColorAverageRgb(3, three, out);
    EXPECT_EQ(out[0], 1);   // 1/3 up to 1
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 85);

    const u8 one[][3] = { { 12, 34, 56 } };
    ColorAverageRgb(1, one, out);
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[1], 34);
    EXPECT_EQ(out[2], 56);
}

TEST(Color, KnownConversions) {
    struct {
        float h, s, l;
        float r, g, b;
    } const cases[] = {
        { 0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f },
        { 1.0f / 3, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f },
        { 2.0f / 3, 1.0f, 0.5f, 0.0f, 0.0f, 1.0f },
        { 5.0f / 6, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f },
        { 0.5f, 0.5f, 0.25f, 0.125f, 0.375f, 0.375f },
        { 0.0f, 0.0f, 0.7f, 0.7f, 0.7f, 0.7f },
        { 0.1f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    };
    for (const auto & c : cases) {
        float r, g, b;
        ColorHslToRgb(c.h, c.s, c.l, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-5f) << c.h << "," << c.s << "," << c.l;
        EXPECT_NEAR(g, c.g, 1e-5f) << c.h << "," << c.s << "," << c.l;
        EXPECT_NEAR(b, c.b, 1e-5f) << c.h << "," << c.s << "," << c.l;

        if (c.s > 0 && c.l < 1) {
            float h, s, l;
            ColorRgbToHsl(c.r, c.g, c.b, &h, &s, &l);
            EXPECT_NEAR(h, c.h, 1e-5f);
            EXPECT_NEAR(s, c.s, 1e-5f);
            EXPECT_NEAR(l, c.l, 1e-5f);
        }
    }
}

TEST(Color, RoundTripAndRanges) {
    for (int r = 0; r <= 255; r += 51) {
        for (int g = 0; g <= 255; g += 17) {
            for (int b = 0; b <= 255; b += 85) {
                float h, s, l, r2, g2, b2;
                ColorRgbToHsl(r / 255.0f, g / 255.0f, b / 255.0f, &h, &s, &l);
                EXPECT_GE(h, 0.0f);
                EXPECT_LE(h, 1.0f);
                ColorHslToRgb(h, s, l, &r2, &g2, &b2);
                EXPECT_NEAR(r2 * 255.0f, (float)r, 0.01f);
                EXPECT_NEAR(g2 * 255.0f, (float)g, 0.01f);
                EXPECT_NEAR(b2 * 255.0f, (float)b, 0.01f);
            }
        }
    }
    // A grey past the range is clamped.
    float r, g, b;
    ColorHslToRgb(0.3f, 0.0f, 1.5f, &r, &g, &b);
    EXPECT_EQ(r, 1.0f);
}
