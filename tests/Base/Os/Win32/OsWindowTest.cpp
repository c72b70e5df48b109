// OsWindowTest: tests of native windows under the test display, their registry and painting.
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Os/Win32/OsText.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <vector>

namespace {

//============================================================================
// DPI arithmetic
//============================================================================
TEST(OsWindowDpi, MonitorDpiIsTheSmallerAxisOr96) {
    struct Case {
        unsigned x, y, expected;
    };
    const Case cases[] = {
        { 96, 96, 96 },
        { 144, 144, 144 },
        { 144, 120, 120 },
        { 120, 192, 120 },
        { 0, 0, 96 },       // unavailable
        { 0, 144, 96 },
    };
    for (const Case & c : cases)
        EXPECT_EQ(c.expected, OsDpiFromMonitor(c.x, c.y)) << c.x << " x " << c.y;
}

TEST(OsWindowDpi, LogicalUnitsAndPixels) {
    struct Case {
        int      logical;
        unsigned dpi;
        int      pixels;
    };
    const Case scale[] = {
        { 600, 144, 900 },
        { 200, 144, 300 },
        { 600, 96, 600 },
        { 13, 120, 16 },        // 16.25 truncated
        { -13, 144, -19 },      // font heights may be negative
        { 1000000, 192, 2000000 },
    };
    for (const Case & c : scale)
        EXPECT_EQ(c.pixels, OsDpiScale(c.logical, c.dpi)) << c.logical << " at " << c.dpi;

    const Case unscale[] = {
        { 200, 144, 300 },
        { 100, 144, 150 },
        { 133, 144, 200 },      // 133.3 truncated
        { 300, 0, 300 },        // no DPI: left as it is, not divided by zero
    };
    for (const Case & c : unscale)
        EXPECT_EQ(c.logical, OsDpiUnscale(c.pixels, c.dpi)) << c.pixels << " at " << c.dpi;
}

//============================================================================
// Native windows
//============================================================================
class TestWindow : public OsWindow {
public:
    void OnIdle () override {
        ++idleCalls;
    }
    void OnInput (const OsInputRecord & record) override {
        records.push_back(record);
    }
    void OnPaint (u8 * pixels, int width, int height) override {
        ++paints;
        paintWidth  = width;
        paintHeight = height;
        firstPixel[0] = pixels[0];
        firstPixel[1] = pixels[1];
        firstPixel[2] = pixels[2];
        lastPixel[0]  = pixels[(size_t)width * height * 3 - 3];
        if (paintProc)
            paintProc(this);
    }

    bool HasRecord (u32 type) const {
        for (const OsInputRecord & record : records)
            if (record.type == type)
                return true;
        return false;
    }

    std::vector<OsInputRecord> records;
    unsigned idleCalls = 0;
    unsigned paints    = 0;
    int      paintWidth = 0, paintHeight = 0;
    u8       firstPixel[3] = {};
    u8       lastPixel[1]  = {};
    void (*  paintProc)(TestWindow * window) = nullptr;

    // Filled by paint procedures.
    int          measured = -1;
    bool         drew     = false;
    const char * next     = nullptr;
    const char * text     = nullptr;
    unsigned     font     = 0;
};

class OsWindowTest : public ::testing::Test {
protected:
    void SetUp () override {
        OsWindowSetHiddenForTest(true);
    }
    void TearDown () override {
        OsWindowSetDpiForTest(0);
        OsWindowSetHiddenForTest(false);
    }
};

TEST_F(OsWindowTest, DpiScaledClientAreaAndLogicalMouse) {
    OsWindowSetDpiForTest(144);
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Dpi Window", 600, 200, true));
    HWND handle = OsWindowGetHandle(&window);
    ASSERT_TRUE(handle);
    EXPECT_EQ(144u, OsWindowGetDpi(&window));
    EXPECT_EQ(handle, OsGetAppWindow());

    RECT client;
    ASSERT_TRUE(GetClientRect(handle, &client));
    EXPECT_EQ(900, client.right);
    EXPECT_EQ(300, client.bottom);

    LONG style = GetWindowLongA(handle, GWL_STYLE);
    EXPECT_EQ((LONG)(WS_CAPTION | WS_MINIMIZEBOX | WS_SYSMENU),
              style & (WS_CAPTION | WS_MINIMIZEBOX | WS_SYSMENU | WS_MAXIMIZEBOX));
    char className[64];
    GetClassNameA(handle, className, sizeof(className));
    EXPECT_STREQ("Orvane_Dialog_Class", className);

    window.records.clear();
    SendMessageA(handle, WM_MOUSEMOVE, 0, MAKELPARAM(300, 150));
    ASSERT_EQ(1u, window.records.size());
    EXPECT_EQ((u32)OS_INPUT_MOUSE_MOVE, window.records[0].type);
    EXPECT_EQ(200, window.records[0].x);
    EXPECT_EQ(100, window.records[0].y);

    // Key records carry no position and pass unchanged.
    window.records.clear();
    SendMessageA(handle, WM_CHAR, 'a', 0);
    ASSERT_EQ(1u, window.records.size());
    EXPECT_EQ((u32)OS_INPUT_CHAR, window.records[0].type);
    EXPECT_EQ('a', window.records[0].value);

    OsWindowDestroy(&window);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(nullptr, OsGetAppWindow());
}

TEST_F(OsWindowTest, WithoutSystemMenu) {
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "No Menu", 100, 50, false));
    LONG style = GetWindowLongA(OsWindowGetHandle(&window), GWL_STYLE);
    EXPECT_EQ((LONG)(WS_CAPTION | WS_MINIMIZEBOX), style & (WS_CAPTION | WS_MINIMIZEBOX | WS_SYSMENU));
    OsWindowDestroy(&window);
}

TEST_F(OsWindowTest, RegistryReusesTheLastFreedRecordAndEmptiesItself) {
    TestWindow a, b, c, d;
    ASSERT_TRUE(OsWindowCreate(&a, "A", 50, 50, false));
    ASSERT_TRUE(OsWindowCreate(&b, "B", 50, 50, false));
    ASSERT_TRUE(OsWindowCreate(&c, "C", 50, 50, false));
    EXPECT_EQ(0u, a.m_windowIndex);
    EXPECT_EQ(1u, b.m_windowIndex);
    EXPECT_EQ(2u, c.m_windowIndex);
    EXPECT_EQ(OsWindowGetHandle(&c), OsGetAppWindow());

    OsWindowDestroy(&a);
    OsWindowDestroy(&b);
    EXPECT_EQ(3u, OsWindowRecordCountForTest());
    EXPECT_EQ(2u, OsWindowFreeCountForTest());
    ASSERT_TRUE(OsWindowCreate(&d, "D", 50, 50, false));
    EXPECT_EQ(1u, d.m_windowIndex);

    OsWindowDestroy(&c);
    OsWindowDestroy(&d);
    EXPECT_EQ(0u, OsWindowRecordCountForTest());
    EXPECT_EQ(0u, OsWindowFreeCountForTest());
    EXPECT_FALSE(OsWindowPump(false));

    ASSERT_TRUE(OsWindowCreate(&a, "A again", 50, 50, false));
    EXPECT_EQ(0u, a.m_windowIndex);
    OsWindowDestroy(&a);
}

TEST_F(OsWindowTest, CloseLeavesTheRecordAndThePumpEnds) {
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Closing", 80, 40, true));
    EXPECT_TRUE(OsWindowPump(false));
    // The close box: the window goes, the record stays until destroyed.
    SendMessageA(OsWindowGetHandle(&window), WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, OsWindowGetHandle(&window));
    EXPECT_FALSE(OsWindowPump(false));
    EXPECT_FALSE(OsWindowClose(&window));
    EXPECT_EQ(1u, OsWindowRecordCountForTest());
    OsWindowDestroy(&window);
    EXPECT_EQ(0u, OsWindowRecordCountForTest());

    ASSERT_TRUE(OsWindowCreate(&window, "Closing", 80, 40, true));
    EXPECT_TRUE(OsWindowClose(&window));
    EXPECT_FALSE(OsWindowPump(false));
    OsWindowDestroy(&window);
}

TEST_F(OsWindowTest, PumpIdlesAndDeliversTimerTicks) {
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Timer", 80, 40, false));
    for (int i = 0; i < 100 && !window.idleCalls; ++i)
        ASSERT_TRUE(OsWindowPump(false));
    EXPECT_GT(window.idleCalls, 0u);

    OsWindowStartTimer(&window, 10);
    for (int i = 0; i < 100 && !window.HasRecord(OS_INPUT_TIMER); ++i)
        ASSERT_TRUE(OsWindowPump(true));
    EXPECT_TRUE(window.HasRecord(OS_INPUT_TIMER));
    OsWindowStopTimer(&window);
    OsWindowDestroy(&window);
}

TEST_F(OsWindowTest, PaintFillsABitmapRoundedToFourPixels) {
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Paint", 301, 37, false));
    RECT client;
    ASSERT_TRUE(GetClientRect(OsWindowGetHandle(&window), &client));
    ASSERT_EQ(301, client.right);
    ASSERT_EQ(37, client.bottom);
    OsWindowRedraw(&window);
    ASSERT_EQ(1u, window.paints);
    EXPECT_EQ(304, window.paintWidth);
    EXPECT_EQ(40, window.paintHeight);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(GetBValue(face), window.firstPixel[0]);
    EXPECT_EQ(GetGValue(face), window.firstPixel[1]);
    EXPECT_EQ(GetRValue(face), window.firstPixel[2]);
    EXPECT_EQ(GetBValue(face), window.lastPixel[0]);
    OsWindowDestroy(&window);
}

TEST_F(OsWindowTest, TextOnlyDuringAPaintAndWithAGoodFont) {
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Text", 300, 100, false));
    unsigned font = OsWindowAddFont(&window, -13, false, false);
    EXPECT_EQ(0u, font);
    EXPECT_EQ(1u, OsWindowAddFont(&window, 24, true, true));
    EXPECT_EQ(13, OsWindowGetFontHeight(&window, 0));
    EXPECT_EQ(24, OsWindowGetFontHeight(&window, 1));
    EXPECT_EQ(0, OsWindowGetFontHeight(&window, 2));

    const u8     black[3] = { 0, 0, 0 };
    const char * text     = "outside";
    const char * next     = nullptr;
    EXPECT_EQ(0, OsWindowMeasureText(&window, font, text));
    EXPECT_FALSE(OsWindowDrawText(&window, font, black, { 0, 0, 100, 20 }, 0, text, &next));
    EXPECT_EQ(text, next);

    window.font      = font;
    window.paintProc = [](TestWindow * w) {
        const u8 ink[3] = { 0, 0, 0 };
        w->measured     = OsWindowMeasureText(w, w->font, "measured text");
        const char * after = nullptr;
        // A bad font index draws nothing even inside a paint.
        if (OsWindowMeasureText(w, 7, "x") || OsWindowDrawText(w, 7, ink, { 0, 0, 50, 20 }, 0, "x", &after))
            w->measured = -2;
        w->drew = OsWindowDrawText(w, w->font, ink, { 0, 0, 300, 20 }, OS_TEXT_CENTER | OS_TEXT_VCENTER,
                                   w->text, &w->next);
    };
    window.text = "first line\nsecond line";
    OsWindowRedraw(&window);
    EXPECT_GT(window.measured, 0);
    EXPECT_TRUE(window.drew);
    EXPECT_STREQ("second line", window.next);
    OsWindowDestroy(&window);
}

TEST_F(OsWindowTest, WrappedLineBreaksAtABlankThatFits) {
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Wrap", 300, 100, false));
    window.font      = OsWindowAddFont(&window, 16, false, false);
    window.text      = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
    window.paintProc = [](TestWindow * w) {
        const u8 ink[3] = { 0, 0, 0 };
        w->measured     = OsWindowMeasureText(w, w->font, "alpha beta gamma");
        w->drew         = OsWindowDrawText(w, w->font, ink, { 0, 0, 120, 20 }, OS_TEXT_WRAP, w->text, &w->next);
    };
    OsWindowRedraw(&window);
    ASSERT_TRUE(window.drew);
    ASSERT_GT(window.measured, 0);
    ptrdiff_t drawn = window.next - window.text;
    EXPECT_GT(drawn, 1);
    EXPECT_LT(drawn, (ptrdiff_t)strlen(window.text));
    // The line ended at a blank: next starts a word.
    EXPECT_EQ(' ', window.text[drawn - 1]);
    EXPECT_NE(' ', window.text[drawn]);
    OsWindowDestroy(&window);
}

TEST_F(OsWindowTest, DpiChangeRecreatesFontsAndReports) {
    TestWindow window;
    ASSERT_TRUE(OsWindowCreate(&window, "Dpi Change", 200, 100, false));
    OsWindowAddFont(&window, 12, false, false);
    HWND handle    = OsWindowGetHandle(&window);
    RECT suggested = { 10, 10, 10 + 400, 10 + 250 };
    window.records.clear();
    SendMessageA(handle, WM_DPICHANGED, MAKEWPARAM(192, 144), (LPARAM)&suggested);
    EXPECT_EQ(144u, OsWindowGetDpi(&window));
    EXPECT_EQ(12, OsWindowGetFontHeight(&window, 0));
    EXPECT_TRUE(window.HasRecord(OS_INPUT_DPI_CHANGED));
    // A zero DPI from outside is ignored.
    SendMessageA(handle, WM_DPICHANGED, 0, 0);
    EXPECT_EQ(144u, OsWindowGetDpi(&window));
    OsWindowDestroy(&window);
}

TEST(OsWindowScreen, SizeAndScale) {
    int width = 0, height = 0;
    OsGetScreenSize(&width, &height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GE(OsGetDpiScale(), 1.0f);
    EXPECT_FALSE(OsWindowMinimize(nullptr));
}

}  // namespace
