// OsTextMetricTest: the line spacing of native windows' fonts, inside and outside a paint.
#include "Base/Os/Win32/OsText.h"
#include "Base/Os/Win32/OsTextMetric.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

class TextMetricWindow : public OsWindow {
public:
    void OnIdle () override {}
    void OnInput (const OsInputRecord &) override {}
    void OnPaint (u8 *, int, int) override {
        inPaint = OsWindowGetFontSpacing(this, font);
    }
    unsigned font    = 0;
    int      inPaint = -1;
};

TEST(OsTextMetric, SpacingIsTheSameInAndOutsideAPaintAndZeroForABadFont) {
    OsWindowSetHiddenForTest(true);
    TextMetricWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Spacing", 200, 100, false));
    const int heights[] = { 15, 22, 40 };
    for (int height : heights) {
        window.font = OsWindowAddFont(&window, height, false, false);
        int outside = OsWindowGetFontSpacing(&window, window.font);
        OsWindowRedraw(&window);
        EXPECT_EQ(outside, window.inPaint) << height;
        EXPECT_GE(outside, 0) << height;
        EXPECT_LT(outside, height) << height;
    }
    EXPECT_EQ(0, OsWindowGetFontSpacing(&window, 99));
    OsWindowDestroy(&window);
    OsWindowSetHiddenForTest(false);
}

}  // namespace
