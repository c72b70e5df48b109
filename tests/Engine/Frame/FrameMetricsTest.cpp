// FrameMetricsTest: the root's logical size and the pixel size from the display size, the DPI factor and snapping.
#include "FrameTestFixture.h"

namespace {

class FrameMetricsTest : public FrameWindowTest {
protected:
    void SetUp () override {
        FrameWindowTest::SetUp();
        s_metricsHeard          = 0;
        FrameScripts().quiet[3] = true;
        FrameScripts().on[3]    = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            if (hdr->msgId == FRAME_MSG_METRICS)
                ++s_metricsHeard;
            return FrameCallNext(hdr, data, result);
        };
    }
    static inline unsigned s_metricsHeard;
};

TEST_F(FrameMetricsTest, TheDisplaySizeGivesTheRootAndThePixel) {
    struct Case {
        i32   width, height;
        float logicalWidth, logicalHeight;     // the root before the pixel step
        float scaleFactor;                     // what the display does to the font part's scale
    };
    const Case cases[] = {
        { 1024, 768, 1024, 768, 1.0f },         // 1280 squared exactly: not below
        { 800, 600, 800, 600, 0.9f },           // between 956 and 1280 squared
        { 1000, 700, 1000, 700, 0.9f },
        { 1100, 700, 1100, 700, 1.0f },
        { 792, 536, 792, 536, 0.9f },           // the smallest unshrunk display
        { 640, 480, 792, 594, 1.0f },           // m = 640 / 792, the width's ratio
        { 900, 500, 964.8f, 536, 1.0f },        // m = 500 / 536, the height's ratio
        { 70000, 70000, 70000, 70000, 1.0f },
        { 65536, 65536, 65536, 65536, 1.0f },   // squares that pass 32 bits
        { 46341, 46341, 46341, 46341, 1.0f },
    };
    for (const Case & c : cases) {
        Deliver(EVENT_WINDOW_RESIZED, c.width, c.height);
        float scale = FrameFontGetScale() * c.scaleFactor;
        float pixel = 1.0f / scale;
        float width, height;
        FrameGetRootSize(&width, &height);
        std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_NEAR(FrameGetPixelSize(), pixel, pixel * 1e-5) << name;
        EXPECT_NEAR(width, c.logicalWidth * pixel, c.logicalWidth * pixel * 1e-4) << name;
        EXPECT_NEAR(height, c.logicalHeight * pixel, c.logicalHeight * pixel * 1e-4) << name;
    }
}

TEST_F(FrameMetricsTest, OnlyANewDisplaySizeIsBroadcast) {
    In([] {
        FrameId ear = Make("ear", 0, 3);
        FrameRegister(ear, FRAME_MSG_METRICS);
    });
    struct Step {
        const char * name;
        unsigned     event;     // 39, 10, or 0 for FrameSetDpiScaling(1, second)
        i32          first, second;
        unsigned     heard;
    };
    const Step steps[] = {
        { "the size the metrics started from", EVENT_WINDOW_RESIZED, 1024, 768, 0 },
        { "a new size", EVENT_WINDOW_RESIZED, 800, 600, 1 },
        { "the same size again", EVENT_WINDOW_RESIZED, 800, 600, 0 },
        { "a new DPI pair", EVENT_DPI, 144, 144, 0 },
        { "DPI scaling switched on", 0, 0, 120, 0 },
        { "no size: the window is minimised", EVENT_WINDOW_RESIZED, 0, 600, 0 },
        { "the old size back", EVENT_WINDOW_RESIZED, 800, 600, 0 },
        { "another size", EVENT_WINDOW_RESIZED, 1280, 720, 1 },
    };
    for (const Step & step : steps) {
        s_metricsHeard = 0;
        if (step.event)
            Deliver(step.event, step.first, step.second);
        else
            In([&] { FrameSetDpiScaling(1, (u32)step.second); });
        EXPECT_EQ(s_metricsHeard, step.heard) << step.name;
    }
}

TEST_F(FrameMetricsTest, TheDpiFactorComesFromTheSettingsOrTheWindow) {
    struct Case {
        const char * name;
        u32          enable, override;
        u32          dpiX, dpiY;
        float        factor;
    };
    const Case cases[] = {
        { "scaling off", 0, 0, 192, 192, 1.0f },
        { "the window's pair", 1, 0, 192, 192, 2.0f },
        { "the smaller of the pair", 1, 0, 192, 144, 1.5f },
        { "a pair of 0 x 0", 1, 0, 0, 0, 1.0f },
        { "one side 0", 1, 0, 0, 192, 1.0f },
        { "the override first", 1, 120, 192, 192, 1.25f },
        { "an override while off", 0, 120, 192, 192, 1.0f },
    };
    for (const Case & c : cases) {
        In([&] {
            FrameSetDpiScaling(c.enable, c.override);
            EXPECT_FLOAT_EQ(FrameGetDpiFactor(c.dpiX, c.dpiY), c.factor) << c.name;
        });
    }
}

TEST_F(FrameMetricsTest, SnappingMeetsWholePixels) {
    // 800 x 600: one pixel is 1 / 0.9 units.
    Deliver(EVENT_WINDOW_RESIZED, 800, 600);
    const float pixel = FrameGetPixelSize();
    ASSERT_NEAR(pixel * FrameFontGetScale(), 1.0f / 0.9f, 1e-5);
    struct Case {
        float length;
        float pixels;   // FrameSnapUp's result in pixels
    };
    // A hundredth of a pixel over a whole count is taken as that count.
    const Case cases[] = {
        { 0.0f, 0 }, { 9.0f * pixel, 9 }, { 9.005f * pixel, 9 }, { 9.02f * pixel, 10 }, { 8.5f * pixel, 9 },
    };
    for (const Case & c : cases)
        EXPECT_NEAR(FrameSnapUp(c.length), c.pixels * pixel, 1e-4) << c.length;

    FramePointF point;
    FrameSnapPoint(&point, {2.4f * pixel, 2.6f * pixel});
    EXPECT_NEAR(point.x, 2 * pixel, 1e-4);
    EXPECT_NEAR(point.y, 3 * pixel, 1e-4);
    FrameRectF rect;
    FrameSnapRectUp(&rect, {0.2f * pixel, 1.005f * pixel, 3.5f * pixel, 4.0f * pixel});
    EXPECT_NEAR(rect.x0, 1 * pixel, 1e-4);
    EXPECT_NEAR(rect.y0, 1 * pixel, 1e-4);
    EXPECT_NEAR(rect.x1, 4 * pixel, 1e-4);
    EXPECT_NEAR(rect.y1, 4 * pixel, 1e-4);

    float width, height;
    FrameGetRootSize(&width, &height);
    FrameScalePoint(&point, {width / 2, height / 4});
    EXPECT_FLOAT_EQ(point.x, 0.5f);
    EXPECT_FLOAT_EQ(point.y, 0.25f);
}

TEST_F(FrameMetricsTest, TheInterfaceScaleIsKeptAndNeverAutomatic) {
    In([] {
        EXPECT_EQ(FrameGetUiScale(), 0);
        FrameSetUiScale(-1);
        EXPECT_EQ(FrameGetUiScale(), -1);
        EXPECT_FALSE(FrameIsUiScaleAuto());
    });
}

} // namespace
