// AlertCtlTest: the controls' shapes drawn into a caller's buffer: colour blending, bevel shades, frames and focus marks.
#include "Game/Alert/AlertCtl.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A canvas without a window: shapes only, no text. Pixels are blue, green, red.
struct CtlTestCanvas {
    CtlTestCanvas (int w, int h, u32 rgb) : width(w), height(h), pixels((size_t)w * h * 3) {
        for (size_t i = 0; i < pixels.size(); i += 3) {
            pixels[i]     = (u8)rgb;
            pixels[i + 1] = (u8)(rgb >> 8);
            pixels[i + 2] = (u8)(rgb >> 16);
        }
    }
    AlertCanvas Canvas (unsigned dpi = 96) {
        AlertCanvas canvas = {};
        canvas.pixels      = pixels.data();
        canvas.width       = width;
        canvas.height      = height;
        canvas.dpi         = dpi;
        return canvas;
    }
    u32 At (int x, int y) const {
        const u8 * p = &pixels[((size_t)y * width + x) * 3];
        return (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
    }
    int             width, height;
    std::vector<u8> pixels;
};

// The blend written out per component, from the colour's opacity byte.
u32 CtlTestBlend (u32 old, u32 argb) {
    u32 a   = argb >> 24;
    u32 out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        u32 o = (old >> shift) & 0xFF;
        u32 n = (argb >> shift) & 0xFF;
        out |= ((o * (255 - a) + n * a + 128) / 255) << shift;
    }
    return out;
}

// face + step per component, clamped.
u32 CtlTestShade (u32 face, int step) {
    u32 out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int v = (int)((face >> shift) & 0xFF) + step;
        v     = v < 0 ? 0 : v > 255 ? 255 : v;
        out  |= (u32)v << shift;
    }
    return out;
}

u32 CtlTestHalf (u32 rgb) {
    u32 out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((rgb >> shift) & 0xFF) / 2) << shift;
    return out;
}

TEST(AlertCtlDraw, PanelBlendsItsColourByItsOpacity) {
    struct Case {
        u32 old, argb;
    };
    const Case cases[] = {
        { 0x102030, 0x80FF8000 },   // half-transparent
        { 0xFFFFFF, 0x80000000 },
        { 0x00FF00, 0x40123456 },
        { 0xABCDEF, 0x00000000 },   // fully transparent: no change
        { 0xABCDEF, 0xFF445566 },   // opaque: the colour itself
        { 0x7F7F7F, 0x7F808080 },
    };
    for (const Case & c : cases) {
        CtlTestCanvas buffer(16, 12, c.old);
        AlertCtl *    panel = AlertCtlCreatePanel({ 4, 2, 12, 10 }, c.argb);
        AlertCtlDraw(panel, buffer.Canvas());
        AlertCtlDestroy(panel);
        u32 expected = CtlTestBlend(c.old, c.argb);
        EXPECT_EQ(expected, buffer.At(4, 2)) << std::hex << c.old << " under " << c.argb;
        EXPECT_EQ(expected, buffer.At(11, 9)) << std::hex << c.old << " under " << c.argb;
        // Right and bottom edges are outside.
        EXPECT_EQ(c.old, buffer.At(12, 5));
        EXPECT_EQ(c.old, buffer.At(5, 10));
        EXPECT_EQ(c.old, buffer.At(3, 5));
    }
    // The half-transparent case worked by hand: (0x10 * 127 + 0xFF * 128 + 128) / 255 = 0x88.
    EXPECT_EQ(0x88u, (CtlTestBlend(0x102030, 0x80FF8000) >> 16) & 0xFF);
}

// Which shade each edge line of a 40 x 20 button at 96 DPI carries: the light
// shade on top and left (1 line raised, 2 pressed without the default frame),
// the half-dark shade on the outermost bottom and right line and the dark one
// on the line inside it when the dark edge is 2 deep.
TEST(AlertCtlDraw, ButtonBevelShadesAndDefaultFrame) {
    struct Case {
        u32  face;
        bool pressed, frame;
        int  lightDepth, darkDepth;
    };
    const u32  faces[] = { 0xFFECE9D8, 0xFF202020, 0xFF808080, 0xFF10F080 };
    const Case states[] = {
        { 0, false, false, 1, 2 },
        { 0, false, true, 1, 2 },
        { 0, true, true, 1, 1 },
        { 0, true, false, 2, 2 },
    };
    const u32 back = 0x336699;
    for (u32 face : faces) {
        for (Case c : states) {
            c.face = face;
            CtlTestCanvas buffer(60, 40, back);
            unsigned      bits   = (c.pressed ? ALERT_CTL_PRESSED : 0) | (c.frame ? ALERT_CTL_DEF_FRAME : 0);
            AlertCtl *    button = AlertCtlCreateButton(2, { 10, 10, 50, 30 }, face, 0xFF000000, bits, nullptr);
            AlertCtlDraw(button, buffer.Canvas());
            AlertCtlDestroy(button);

            u32 rgb   = face & 0xFFFFFF;
            u32 light = CtlTestShade(rgb, c.pressed ? -64 : 64);
            u32 dark  = CtlTestShade(rgb, -64);
            u32 half  = CtlTestHalf(dark);
            SCOPED_TRACE(::testing::Message() << std::hex << face << (c.pressed ? " pressed" : " raised")
                                              << (c.frame ? " framed" : ""));
            EXPECT_EQ(back, buffer.At(9, 20));
            EXPECT_EQ(back, buffer.At(50, 20));
            int l = 10, t = 10, r = 50, b = 30;
            if (c.frame) {
                EXPECT_EQ(0u, buffer.At(l, 20));
                EXPECT_EQ(0u, buffer.At(30, t));
                EXPECT_EQ(0u, buffer.At(r - 1, 20));
                EXPECT_EQ(0u, buffer.At(30, b - 1));
                ++l, ++t, --r, --b;
            }
            for (int i = 0; i < c.lightDepth; ++i) {
                EXPECT_EQ(light, buffer.At(30, t + i)) << "top line " << i;
                EXPECT_EQ(light, buffer.At(l + i, 20)) << "left line " << i;
            }
            EXPECT_EQ(half, buffer.At(30, b - 1));
            EXPECT_EQ(half, buffer.At(r - 1, 20));
            if (c.darkDepth == 2) {
                EXPECT_EQ(dark, buffer.At(30, b - 2));
                EXPECT_EQ(dark, buffer.At(r - 2, 20));
            }
            // The face inside the bevel.
            EXPECT_EQ(rgb, buffer.At(l + c.lightDepth + 1, t + c.lightDepth + 1));
            EXPECT_EQ(rgb, buffer.At(30, b - c.darkDepth - 1));
        }
    }
}

TEST(AlertCtlDraw, FocusMarkIsDottedFourUnitsInsideLargeButtonsOnly) {
    const u32 face = 0xFF808080;
    struct Case {
        AlertCtlRect rect;
        bool         marked;
    };
    const Case cases[] = {
        { { 10, 10, 50, 30 }, true },
        { { 10, 10, 19, 19 }, true },     // 9 x 9
        { { 10, 10, 18, 30 }, false },    // 8 wide
        { { 10, 10, 50, 18 }, false },    // 8 high
    };
    for (const Case & c : cases) {
        CtlTestCanvas buffer(60, 40, 0x336699);
        AlertCtl *    button = AlertCtlCreateButton(2, c.rect, face, 0xFF0000FF, ALERT_CTL_FOCUS, nullptr);
        AlertCtlDraw(button, buffer.Canvas());
        AlertCtlDestroy(button);
        int y = c.rect.top + 4;
        int x = c.rect.left + 4;
        SCOPED_TRACE(::testing::Message() << c.rect.right - c.rect.left << " x " << c.rect.bottom - c.rect.top);
        if (!c.marked) {
            for (int i = c.rect.left + 2; i < c.rect.right - 3; ++i)
                EXPECT_EQ(0x808080u, buffer.At(i, y)) << i;
            continue;
        }
        // Every second pixel of the mark's edges is the mark's colour.
        for (int i = x; i < c.rect.right - 5; ++i) {
            u32 a = buffer.At(i, y), b = buffer.At(i + 1, y);
            EXPECT_TRUE((a == 0x0000FF && b == 0x808080) || (a == 0x808080 && b == 0x0000FF)) << i;
        }
        for (int j = y; j < c.rect.bottom - 5; ++j) {
            u32 a = buffer.At(x, j), b = buffer.At(x, j + 1);
            EXPECT_TRUE((a == 0x0000FF && b == 0x808080) || (a == 0x808080 && b == 0x0000FF)) << j;
        }
        // Nothing inside the mark but the face.
        EXPECT_EQ(0x808080u, buffer.At(x + 1, y + 1));
    }
}

TEST(AlertCtlDraw, ButtonsUnderTwoUnitsAreNotDrawn) {
    const AlertCtlRect rects[] = { { 10, 10, 11, 30 }, { 10, 10, 40, 11 } };
    for (const AlertCtlRect & rect : rects) {
        CtlTestCanvas buffer(60, 40, 0x336699);
        AlertCtl *    button = AlertCtlCreateButton(2, rect, 0xFF808080, 0, ALERT_CTL_DEF_FRAME | ALERT_CTL_FOCUS, "x");
        AlertCtlDraw(button, buffer.Canvas());
        AlertCtlDestroy(button);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(0x336699u, buffer.At(x, y)) << x << ", " << y;
    }
}

TEST(AlertCtlDraw, FontOfStyleBySizeThenFace) {
    struct Case {
        unsigned style, font;
    };
    const Case cases[] = {
        { 0, 0 },
        { ALERT_STYLE_BOLD, 1 },
        { ALERT_STYLE_UNDERLINE, 2 },
        { ALERT_STYLE_UNDERLINE | ALERT_STYLE_BOLD, 2 },
        { ALERT_STYLE_MIDDLE | ALERT_STYLE_BOLD, 4 },
        { ALERT_STYLE_LARGE | ALERT_STYLE_MIDDLE, 6 },
        { ALERT_STYLE_LARGE | ALERT_STYLE_UNDERLINE | ALERT_STYLE_WRAP | ALERT_STYLE_CENTER, 8 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.font, AlertCtlFontOfStyle(c.style)) << std::hex << c.style;
}

}  // namespace
