// AlertTest: the alert window under the test display: its bitmap read back at two DPIs, its input, commands and modal wait.
#include "Game/Alert/Alert.h"
#include "Game/Alert/AlertForTest.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Game/Alert/AlertCtl.h"

#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Services/Language.h"
#include "Base/Services/Url.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_alertTestRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

// The layouts' numbers, written out here from the window's description.
const u32 kAlertFace     = 0xECE9D8;
const u32 kAlertLink     = 0x003399;
const u32 kAlertLinkOver = 0xFF3300;

struct AlertTestRect {
    int left, top, right, bottom;
};
const AlertTestRect kMsgText    = { 16, 16, 584, 128 };
const AlertTestRect kMsgOk      = { 262, 167, 338, 190 };
const AlertTestRect kMsgLink    = { 16, 128, 584, 144 };
const AlertTestRect kQText      = { 16, 16, 584, 96 };
const AlertTestRect kQSecond    = { 16, 128, 584, 144 };
const AlertTestRect kQYes       = { 220, 167, 296, 190 };
const AlertTestRect kQNo        = { 304, 167, 380, 190 };
const AlertTestRect kQLink      = { 16, 96, 584, 128 };

const unsigned kAlertPage = URL_ID_SUPPORT;

std::vector<unsigned> g_alertOpened;

bool AlertTestOpener (unsigned pageId) {
    g_alertOpened.push_back(pageId);
    return true;
}

int AlertTestScale (int units, unsigned dpi) {
    return units * (int)dpi / 96;
}

// One read-back of the window's bitmap.
struct AlertTestBitmap {
    bool Read (CAlertWindow * window) {
        pixels.assign((size_t)1024 * 400 * 3, 0);
        return AlertReadBitmapForTest(window, pixels.data(), pixels.size(), &width, &height);
    }
    u32 At (int x, int y) const {
        const u8 * p = &pixels[((size_t)y * width + x) * 3];
        return (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
    }
    // Pixels of the logical rectangle within tolerance of a colour (each component).
    int CountNear (const AlertTestRect & r, unsigned dpi, u32 rgb, int tolerance) const {
        int count = 0;
        for (int y = AlertTestScale(r.top, dpi); y < AlertTestScale(r.bottom, dpi); ++y)
            for (int x = AlertTestScale(r.left, dpi); x < AlertTestScale(r.right, dpi); ++x) {
                u32  p    = At(x, y);
                bool within = true;
                for (int shift = 0; shift < 24; shift += 8) {
                    int d = (int)((p >> shift) & 0xFF) - (int)((rgb >> shift) & 0xFF);
                    within &= d <= tolerance && d >= -tolerance;
                }
                count += within;
            }
        return count;
    }
    std::vector<u8> pixels;
    int             width = 0, height = 0;
};

class AlertWindowTest : public ::testing::Test {
protected:
    void SetUp () override {
        OsWindowSetHiddenForTest(true);
        OsSetLanguage(0);
        g_alertOpened.clear();
        AlertSetPageOpenerForTest(AlertTestOpener);
    }
    void TearDown () override {
        AlertSetPageOpenerForTest(nullptr);
        AlertSetOpenHookForTest(nullptr, nullptr);
        OsWindowSetDpiForTest(0);
        OsWindowSetHiddenForTest(false);
    }
};

//============================================================================
// The bitmap
//============================================================================
// Text glyphs depend on the fonts of the system: they are looked for by their
// colour inside their rectangles (dark pixels: every component below 0x60;
// link pixels: within 0x30 of the link colour). Fills, frames and bevels are
// compared exactly (tolerance 0): they are plain pixel arithmetic.
void AlertTestCheckButton (const AlertTestBitmap & bmp, const AlertTestRect & r, unsigned dpi, bool framed,
                           const char * name) {
    SCOPED_TRACE(name);
    const u32 light = 0xFFFFFF;                         // 0xEC + 64 and the others clamp at 255
    const u32 dark  = 0xECE9D8 - 0x404040;              // 0xACA998
    const u32 half  = ((dark >> 1) & 0x7F7F7F);         // 0x56544C
    int l = AlertTestScale(r.left, dpi), t = AlertTestScale(r.top, dpi);
    int rr = AlertTestScale(r.right, dpi), b = AlertTestScale(r.bottom, dpi);
    int one  = AlertTestScale(1, dpi) < 1 ? 1 : AlertTestScale(1, dpi);
    int midY = (t + b) / 2;
    // Left of the centred caption.
    int probeX = l + AlertTestScale(10, dpi);

    if (framed) {
        EXPECT_EQ(0u, bmp.At(l, midY));
        EXPECT_EQ(0u, bmp.At(probeX, t));
        EXPECT_EQ(0u, bmp.At(rr - 1, midY));
        EXPECT_EQ(0u, bmp.At(probeX, b - 1));
        l += one, t += one, rr -= one, b -= one;
    }
    EXPECT_EQ(light, bmp.At(probeX, t));
    EXPECT_EQ(light, bmp.At(l, midY));
    EXPECT_EQ(half, bmp.At(probeX, b - 1));
    EXPECT_EQ(half, bmp.At(rr - 1, midY));
    EXPECT_EQ(dark, bmp.At(probeX, b - 2));
    EXPECT_EQ(dark, bmp.At(rr - 2, midY));
    EXPECT_EQ(kAlertFace, bmp.At(probeX, midY));

    // The focus mark: alternate pixels of the row 4 units inside, left of the caption.
    int  markY  = AlertTestScale(r.top + 4, dpi);
    int  markX  = AlertTestScale(r.left + 4, dpi);
    bool dotted = true, plain = true;
    for (int x = markX + 1; x < markX + AlertTestScale(10, dpi); ++x) {
        u32 a = bmp.At(x, markY), c = bmp.At(x + 1, markY);
        dotted &= (a == 0 && c == kAlertFace) || (a == kAlertFace && c == 0);
        plain &= a == kAlertFace;
    }
    EXPECT_EQ(framed, dotted) << "focus mark";
    EXPECT_EQ(!framed, plain) << "no focus mark";

    // The caption, somewhere inside.
    AlertTestRect inner = { r.left + 2, r.top + 2, r.right - 2, r.bottom - 2 };
    EXPECT_GT(bmp.CountNear(inner, dpi, 0x000000, 0x60), 3) << "caption";
}

TEST_F(AlertWindowTest, LayoutsAndColoursAtTwoDpis) {
    for (unsigned dpi : { 96u, 144u }) {
        for (bool question : { false, true }) {
            SCOPED_TRACE(::testing::Message() << dpi << " DPI, " << (question ? "question" : "message"));
            OsWindowSetDpiForTest(dpi);
            CAlertWindow * window =
                AlertOpenForTest("Something went wrong while the game started. Please try again later.",
                                 question ? "Do you want to read the help page?" : nullptr, kAlertPage);
            ASSERT_TRUE(window);
            AlertTestBitmap bmp;
            ASSERT_TRUE(bmp.Read(window));
            EXPECT_EQ((AlertTestScale(600, dpi) + 3) & ~3, bmp.width);
            EXPECT_EQ(AlertTestScale(200, dpi), bmp.height);

            // The panel where nothing else is.
            const int blank[][2] = { { 4, 4 }, { 596, 196 }, { 8, 160 }, { 590, 10 }, { 100, 150 }, { 500, 180 } };
            for (const auto & p : blank)
                EXPECT_EQ(kAlertFace, bmp.At(AlertTestScale(p[0], dpi), AlertTestScale(p[1], dpi)))
                    << p[0] << ", " << p[1];

            if (!question) {
                AlertTestCheckButton(bmp, kMsgOk, dpi, true, "OK");
                EXPECT_GT(bmp.CountNear(kMsgText, dpi, 0x000000, 0x60), 30) << "message";
                EXPECT_GT(bmp.CountNear(kMsgLink, dpi, kAlertLink, 0x30), 10) << "link";
                EXPECT_EQ(0, bmp.CountNear(kMsgText, dpi, kAlertLink, 0x30)) << "no link colour in the message";
            }
            else {
                AlertTestCheckButton(bmp, kQYes, dpi, true, "Yes");
                AlertTestCheckButton(bmp, kQNo, dpi, false, "No");
                EXPECT_GT(bmp.CountNear(kQText, dpi, 0x000000, 0x60), 30) << "question";
                EXPECT_GT(bmp.CountNear(kQSecond, dpi, 0x000000, 0x60), 10) << "second text";
                EXPECT_GT(bmp.CountNear(kQLink, dpi, kAlertLink, 0x30), 10) << "link";
                EXPECT_EQ(0, bmp.CountNear(kQSecond, dpi, kAlertLink, 0x30)) << "no link colour in the second text";
            }
            AlertDestroyForTest(window);
        }
    }
}

TEST_F(AlertWindowTest, HoveredLinkTakesItsHoverColourAndFocusMark) {
    CAlertWindow * window = AlertOpenForTest("Message", nullptr, kAlertPage);
    ASSERT_TRUE(window);
    AlertTestBitmap before;
    ASSERT_TRUE(before.Read(window));
    EXPECT_EQ(0, before.CountNear(kMsgLink, 96, kAlertLinkOver, 0x30));

    OsInputRecord move = { OS_INPUT_MOUSE_MOVE, 20, 135, 0, 0, nullptr };
    AlertInputForTest(window, move);
    OsInputRecord timer = { OS_INPUT_TIMER, 0, 0, 0, 0, nullptr };
    AlertInputForTest(window, timer);
    AlertTestBitmap after;
    ASSERT_TRUE(after.Read(window));
    EXPECT_GT(after.CountNear(kMsgLink, 96, kAlertLinkOver, 0x30), 10);
    EXPECT_EQ(0, after.CountNear(kMsgLink, 96, kAlertLink, 0x30));
    // The focus moved to the link: the OK button lost its focus mark but kept the default frame.
    int y = 167 + 4;
    for (int x = 262 + 5; x < 262 + 14; ++x)
        EXPECT_EQ(kAlertFace, after.At(x, y)) << x;
    EXPECT_EQ(0u, after.At(262, 178));
    // The dotted mark around the link's text starts at its left edge.
    bool dotted = false;
    for (int yy = 128; yy < 144; ++yy)
        dotted |= after.At(16, yy) == kAlertLinkOver;
    EXPECT_TRUE(dotted);
    AlertDestroyForTest(window);
}

//============================================================================
// Input
//============================================================================
struct AlertStep {
    u32 type;
    int x, y, value;
};
const AlertStep kShiftDown = { OS_INPUT_KEY_DOWN, 0, 0, KEY_SHIFT };
const AlertStep kEnterDown = { OS_INPUT_KEY_DOWN, 0, 0, KEY_ENTER };
const AlertStep kEnterUp   = { OS_INPUT_KEY_UP, 0, 0, KEY_ENTER };
const AlertStep kSpaceDown = { OS_INPUT_KEY_DOWN, 0, 0, KEY_SPACE };
const AlertStep kSpaceUp   = { OS_INPUT_KEY_UP, 0, 0, KEY_SPACE };
const AlertStep kTab       = { OS_INPUT_KEY_DOWN, 0, 0, KEY_TAB };
const AlertStep kLeft      = { OS_INPUT_KEY_DOWN, 0, 0, KEY_LEFT };
const AlertStep kRight     = { OS_INPUT_KEY_DOWN, 0, 0, KEY_RIGHT };
const AlertStep kUp        = { OS_INPUT_KEY_DOWN, 0, 0, KEY_UP };
const AlertStep kDown      = { OS_INPUT_KEY_DOWN, 0, 0, KEY_DOWN };
const AlertStep kTimer     = { OS_INPUT_TIMER, 0, 0, 0 };
constexpr AlertStep AlertDown (int x, int y) { return { OS_INPUT_BUTTON_DOWN, x, y, OS_INPUT_BUTTON_LEFT }; }
constexpr AlertStep AlertUp (int x, int y) { return { OS_INPUT_BUTTON_UP, x, y, OS_INPUT_BUTTON_LEFT }; }
constexpr AlertStep AlertMove (int x, int y) { return { OS_INPUT_MOUSE_MOVE, x, y, 0 }; }
const AlertStep kEnd = { ~0u, 0, 0, 0 };

struct AlertInputCase {
    const char * name;
    bool         question;
    AlertStep    steps[6];
    bool         closed;
    unsigned     answer;
    unsigned     focusId;       // the focused control's command (1 link, 2 OK or Yes, 3 No)
    unsigned     frameId;       // the one with the default frame
    unsigned     opened;        // pages opened
    unsigned     pressedId = ~0u;
};

const AlertInputCase kAlertInputCases[] = {
    { "enter answers yes", true, { kEnterDown, kEnterUp, kEnd }, true, 1, 2, 2, 0 },
    { "enter in the message", false, { kEnterDown, kEnterUp, kEnd }, true, 1, 2, 2, 0 },
    { "space on the focus", true, { kSpaceDown, kSpaceUp, kEnd }, true, 1, 2, 2, 0 },
    { "tab then enter answers no", true, { kTab, kEnterDown, kEnterUp, kEnd }, true, 0, 3, 3, 0 },
    { "tab twice reaches the link", true, { kTab, kTab, kEnd }, false, 0, 1, 2, 0 },
    { "tab wraps to the first", true, { kTab, kTab, kTab, kEnd }, false, 0, 2, 2, 0 },
    { "shift tab wraps to the last", true, { kShiftDown, kTab, kEnd }, false, 0, 1, 2, 0 },
    { "shift tab back from no", true, { kTab, kShiftDown, kTab, kEnd }, false, 0, 2, 2, 0 },
    { "right", true, { kRight, kEnd }, false, 0, 3, 3, 0 },
    { "down", true, { kDown, kEnd }, false, 0, 3, 3, 0 },
    { "left", true, { kLeft, kEnd }, false, 0, 1, 2, 0 },
    { "up", true, { kUp, kEnd }, false, 0, 1, 2, 0 },
    { "enter on the link opens the page", true, { kUp, kEnterDown, kEnterUp, kEnd }, false, 0, 1, 2, 1 },
    { "click on no", true, { AlertDown(340, 178), AlertUp(340, 178), kEnd }, true, 0, 2, 2, 0 },
    { "release outside activates nothing", true, { AlertDown(258, 178), AlertMove(100, 60), AlertUp(100, 60), kEnd },
      false, 0, 2, 2, 0 },
    { "release on another button", false, { AlertDown(300, 178), AlertUp(20, 135), kEnd }, false, 0, 2, 2, 0 },
    { "no focus move while pressed", true, { AlertDown(258, 178), kTab, kEnd }, false, 0, 2, 2, 0, 2 },
    { "click on the link", false, { AlertDown(20, 135), AlertUp(20, 135), kEnd }, false, 0, 2, 2, 1 },
    { "hover focuses the link", true, { AlertMove(20, 110), kTimer, kEnd }, false, 0, 1, 2, 0 },
    { "hover on no focuses it", true, { AlertMove(340, 178), kTimer, kEnd }, false, 0, 3, 3, 0 },
    { "hover left before the tick", true, { AlertMove(20, 110), AlertMove(300, 60), kTimer, kEnd }, false, 0, 2, 2,
      0 },
};

unsigned AlertTestIdWith (CAlertWindow * window, unsigned flag) {
    for (unsigned i = 0; i < AlertControlCountForTest(window); ++i)
        if (AlertControlForTest(window, i)->flags & flag)
            return AlertControlForTest(window, i)->id;
    return ~0u;
}

TEST_F(AlertWindowTest, InputTable) {
    for (const AlertInputCase & c : kAlertInputCases) {
        SCOPED_TRACE(c.name);
        g_alertOpened.clear();
        CAlertWindow * window = AlertOpenForTest("Text", c.question ? "Second" : nullptr, kAlertPage);
        ASSERT_TRUE(window);
        for (const AlertStep & step : c.steps) {
            if (step.type == kEnd.type)
                break;
            OsInputRecord record = { step.type, step.x, step.y, step.value, 0, nullptr };
            AlertInputForTest(window, record);
        }
        EXPECT_EQ(c.closed, AlertIsClosedForTest(window));
        EXPECT_EQ(c.closed, AlertHandleForTest(window) == nullptr);
        if (c.question) {
            EXPECT_EQ(c.answer, AlertAnswerForTest(window));
        }
        EXPECT_EQ(c.focusId, AlertTestIdWith(window, ALERT_CTL_FOCUS));
        EXPECT_EQ(c.frameId, AlertTestIdWith(window, ALERT_CTL_DEF_FRAME));
        EXPECT_EQ(c.pressedId, AlertTestIdWith(window, ALERT_CTL_PRESSED));
        EXPECT_EQ(c.opened, g_alertOpened.size());
        for (unsigned page : g_alertOpened)
            EXPECT_EQ(kAlertPage, page);
        AlertDestroyForTest(window);
    }
}

TEST_F(AlertWindowTest, HoverTimerRunsWhileAControlIsHovered) {
    CAlertWindow * window = AlertOpenForTest("Text", "Second", kAlertPage);
    ASSERT_TRUE(window);
    struct Step {
        AlertStep step;
        bool      timerOn;
        unsigned  hoveredId;
    };
    const Step steps[] = {
        { AlertMove(300, 60), false, ~0u },     // text: does not follow the mouse
        { AlertMove(20, 110), true, 1 },        // the link
        { AlertMove(340, 178), true, 3 },       // No
        { kTab, false, 3 },                     // a key stops it
        { AlertMove(250, 178), true, 2 },       // Yes
        { AlertDown(250, 178), false, 2 },
        { AlertUp(250, 178), false, 2 },
    };
    for (const Step & s : steps) {
        OsInputRecord record = { s.step.type, s.step.x, s.step.y, s.step.value, 0, nullptr };
        AlertInputForTest(window, record);
        EXPECT_EQ(s.timerOn, AlertIsHoverTimerOnForTest(window)) << s.step.type << " at " << s.step.x;
        if (!AlertIsClosedForTest(window)) {
            EXPECT_EQ(s.hoveredId, AlertTestIdWith(window, ALERT_CTL_MOUSE)) << s.step.type << " at " << s.step.x;
        }
    }
    EXPECT_TRUE(AlertIsClosedForTest(window));
    EXPECT_EQ(1u, AlertAnswerForTest(window));
    AlertDestroyForTest(window);
}

//============================================================================
// The link and the device window
//============================================================================
TEST_F(AlertWindowTest, LinkMinimisesTheDeviceWindowOnlyWhenThereIsOne) {
    ASSERT_FALSE(GrDeviceIsCreated());
    CAlertWindow * window = AlertOpenForTest("Text", nullptr, kAlertPage);
    ASSERT_TRUE(window);
    OsInputRecord down = { OS_INPUT_BUTTON_DOWN, 20, 135, OS_INPUT_BUTTON_LEFT, 0, nullptr };
    OsInputRecord up   = { OS_INPUT_BUTTON_UP, 20, 135, OS_INPUT_BUTTON_LEFT, 0, nullptr };
    AlertInputForTest(window, down);
    AlertInputForTest(window, up);
    ASSERT_EQ(1u, g_alertOpened.size());
    EXPECT_EQ(kAlertPage, g_alertOpened[0]);

    GrWindowSetHiddenForTest(true);
    HGrDevice device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device);
    HWND gameWindow = (HWND)GrDeviceGetWindow(nullptr);
    ASSERT_TRUE(gameWindow);
    EXPECT_FALSE(IsIconic(gameWindow));
    AlertInputForTest(window, down);
    AlertInputForTest(window, up);
    EXPECT_TRUE(IsIconic(gameWindow));
    EXPECT_EQ(2u, g_alertOpened.size());
    EXPECT_FALSE(AlertIsClosedForTest(window));
    HandleClose(device);
    GrWindowSetHiddenForTest(false);
    AlertDestroyForTest(window);
}

TEST_F(AlertWindowTest, PageZeroShowsNoAddressAndOpensNothing) {
    CAlertWindow * window = AlertOpenForTest("Text", nullptr, 0);
    ASSERT_TRUE(window);
    AlertTestBitmap bmp;
    ASSERT_TRUE(bmp.Read(window));
    EXPECT_EQ(0, bmp.CountNear(kMsgLink, 96, kAlertLink, 0x30));
    OsInputRecord down = { OS_INPUT_BUTTON_DOWN, 20, 135, OS_INPUT_BUTTON_LEFT, 0, nullptr };
    OsInputRecord up   = { OS_INPUT_BUTTON_UP, 20, 135, OS_INPUT_BUTTON_LEFT, 0, nullptr };
    AlertInputForTest(window, down);
    AlertInputForTest(window, up);
    EXPECT_TRUE(g_alertOpened.empty());
    AlertDestroyForTest(window);
}

//============================================================================
// The modal wait, through real window messages
//============================================================================
struct AlertPosted {
    UINT   message;
    WPARAM wParam;
    LPARAM lParam;
};

struct AlertHookData {
    std::vector<AlertPosted> posted;
    int                      calls = 0;
};

void AlertTestPostHook (CAlertWindow * window, void * param) {
    AlertHookData * data = (AlertHookData *)param;
    ++data->calls;
    HWND handle = AlertHandleForTest(window);
    for (const AlertPosted & p : data->posted)
        PostMessageA(handle, p.message, p.wParam, p.lParam);
}

// Key messages carry the scan code, by which the window layer names the key.
const LPARAM kEnterDownParam = 0x001C0001;
const LPARAM kEnterUpParam   = (LPARAM)0xC01C0001u;
const LPARAM kTabDownParam   = 0x000F0001;

TEST_F(AlertWindowTest, ModalWaitEndsByItsOwnWindow) {
    struct Case {
        const char *             name;
        bool                     question;
        std::vector<AlertPosted> posted;
        unsigned                 answer;
    };
    const Case cases[] = {
        { "enter answers yes", true,
          { { WM_KEYDOWN, VK_RETURN, kEnterDownParam }, { WM_KEYUP, VK_RETURN, kEnterUpParam } }, 1 },
        { "tab, enter answers no", true,
          { { WM_KEYDOWN, VK_TAB, kTabDownParam }, { WM_KEYDOWN, VK_RETURN, kEnterDownParam },
            { WM_KEYUP, VK_RETURN, kEnterUpParam } }, 0 },
        { "system close answers 0", true, { { WM_CLOSE, 0, 0 } }, 0 },
        { "system close of the message", false, { { WM_CLOSE, 0, 0 } }, 0 },
        // Pixels at 144 DPI: the No button's middle (342, 178) is (513, 267).
        { "click on no", true,
          { { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(513, 267) }, { WM_LBUTTONUP, 0, MAKELPARAM(513, 267) } }, 0 },
        { "click on yes", true,
          { { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(387, 267) }, { WM_LBUTTONUP, 0, MAKELPARAM(387, 267) } }, 1 },
        { "click on ok", false,
          { { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(450, 267) }, { WM_LBUTTONUP, 0, MAKELPARAM(450, 267) } }, 0 },
    };
    OsWindowSetDpiForTest(144);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        AlertHookData data;
        data.posted = c.posted;
        AlertSetOpenHookForTest(AlertTestPostHook, &data);
        if (c.question)
            EXPECT_EQ(c.answer, AlertRunModalEx("Question?", "Second text", kAlertPage));
        else
            AlertRunModal("Message", kAlertPage);
        EXPECT_EQ(1, data.calls);
        EXPECT_EQ(0u, OsWindowRecordCountForTest()) << "the window and its record are gone";
        EXPECT_TRUE(g_alertOpened.empty());
    }
}

class AlertTestOtherWindow : public OsWindow {
public:
    void OnIdle () override {}
    void OnInput (const OsInputRecord &) override {}
    void OnPaint (u8 *, int, int) override {}
};

TEST_F(AlertWindowTest, SystemCloseEndsTheWaitBesideAnotherWindow) {
    AlertTestOtherWindow other;
    ASSERT_TRUE(OsWindowCreate(&other, "Other", 100, 50, false));
    AlertHookData data;
    data.posted = { { WM_CLOSE, 0, 0 } };
    AlertSetOpenHookForTest(AlertTestPostHook, &data);
    EXPECT_EQ(0u, AlertRunModalEx("Question?", "Second", kAlertPage));
    EXPECT_TRUE(OsWindowGetHandle(&other));
    OsWindowDestroy(&other);
}

}  // namespace
