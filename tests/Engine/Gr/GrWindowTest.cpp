// GrWindowTest: the device window on real windows: close, mode keys, placement, sticky keys, touch, cursors, DPI.
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Os/Win32/OsInstanceInt.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace GrWindowTest {

struct WindowSeen {
    std::vector<GrWindowEvent> events;

    unsigned Count (u32 kind) const {
        unsigned count = 0;
        for (const GrWindowEvent & event : events)
            count += event.kind == kind;
        return count;
    }
};

static void WindowRecord (const GrWindowEvent & event, void * data) {
    ((WindowSeen *)data)->events.push_back(event);
}

// The system's sticky-keys setting, as the seam stands in for it.
struct WindowSticky {
    u32      flags;
    bool     readable;
    unsigned writes;
};
static WindowSticky s_windowSticky;

static bool WindowStickyProc (bool set, u32 * flags) {
    if (set) {
        s_windowSticky.flags = *flags;
        ++s_windowSticky.writes;
        return true;
    }
    if (!s_windowSticky.readable)
        return false;
    *flags = s_windowSticky.flags;
    return true;
}

// The cursor confinement the window asked for last. The system keeps one for
// the whole desktop, and the suite's other programs set their device windows'
// free while this one runs: what the desktop holds says nothing of ours.
struct WindowClip {
    unsigned calls;
    bool     confined;
    RECT     rect;
};
static WindowClip s_windowClip;

static void WindowClipProc (const GrWindowRect * rect) {
    ++s_windowClip.calls;
    s_windowClip.confined = rect != nullptr;
    s_windowClip.rect     = rect ? RECT{ rect->left, rect->top, rect->right, rect->bottom } : RECT{};
}

class GrWindowOps : public ::testing::Test {
protected:
    void SetUp () override {
        OsInputResetForTest();
        // Every window of the fixture confines through the recorder, so none
        // of them sets another program's cursor free either.
        s_windowClip = {};
        GrWindowSetClipCursorForTest(WindowClipProc);
        window = GrWindowCreate("Valdren Ascendant", 0, WindowRecord, &seen);
        ASSERT_NE(nullptr, window);
        hwnd = (HWND)GrWindowGetHwnd(window);
    }

    void TearDown () override {
        if (window)
            GrWindowDestroy(window);
        GrWindowSetStickyKeysForTest(nullptr);
        GrWindowSetClipCursorForTest(nullptr);
        GrWindowSetProcessIdForTest(0);
        SetMessageExtraInfo(0);
        OsInputResetForTest();
        // Nothing of one test may reach the next through the thread's queue.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Distances between client area and window rectangle, measured here
    // rather than asked of the code under test.
    RECT Borders () const {
        RECT  frame, client;
        GetWindowRect(hwnd, &frame);
        GetClientRect(hwnd, &client);
        POINT topLeft = { 0, 0 }, bottomRight = { client.right, client.bottom };
        ClientToScreen(hwnd, &topLeft);
        ClientToScreen(hwnd, &bottomRight);
        return { topLeft.x - frame.left, topLeft.y - frame.top, frame.right - bottomRight.x,
                 frame.bottom - bottomRight.y };
    }

    void MonitorRects (RECT * monitor, RECT * work, RECT * primaryWork) const {
        MONITORINFO info = {};
        info.cbSize      = sizeof(info);
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info));
        *monitor = info.rcMonitor;
        *work    = info.rcWork;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, primaryWork, 0);
    }

    WindowSeen seen;
    CGrWindow * window = nullptr;
    HWND       hwnd   = nullptr;
};

TEST_F(GrWindowOps, TheWindowKeepsTheGamesTitleAndIsFoundAsOurs) {
    wchar_t title[64] = {};
    char    className[64] = {};
    GetWindowTextW(hwnd, title, 64);
    GetClassNameA(hwnd, className, sizeof(className));
    EXPECT_STREQ(L"Valdren Ascendant", title);
    EXPECT_STREQ("Orvane_Dx_Window_Class", className);
    // The single-instance rule stops its enumeration at the game's window.
    EXPECT_FALSE(OsInstanceWndEnumProc(hwnd, (LPARAM) "Valdren Ascendant"));
    // The object's whole address lives in the window.
    EXPECT_EQ((LONG_PTR)window, GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

TEST_F(GrWindowOps, TheClassCursorShowsNothing) {
    HCURSOR cursor = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
    ASSERT_NE(nullptr, cursor);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(nullptr, info.hbmColor) << "a two-plane cursor";
    BITMAP planes = {};
    ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof(planes), &planes));
    const int width = GetSystemMetrics(SM_CXCURSOR), height = GetSystemMetrics(SM_CYCURSOR);
    ASSERT_EQ(width, planes.bmWidth);
    ASSERT_EQ(2 * height, planes.bmHeight) << "the AND plane above the XOR plane";
    std::vector<u8> bits((size_t)planes.bmWidthBytes * planes.bmHeight);
    ASSERT_EQ((LONG)bits.size(), GetBitmapBits(info.hbmMask, (LONG)bits.size(), bits.data()));
    // Every pixel lets the screen through unchanged: AND all ones, XOR all zeros.
    for (int y = 0; y < 2 * height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool bit = (bits[(size_t)y * planes.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(y < height, bit) << x << ", " << y;
        }
    }
    DeleteObject(info.hbmMask);
}

TEST_F(GrWindowOps, ACloseRequestLeavesTheWindowOpen) {
    unsigned live = GrWindowGetLiveCount();
    EXPECT_EQ(0, SendMessageW(hwnd, WM_CLOSE, 0, 0));
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(live, GrWindowGetLiveCount());
    EXPECT_EQ(0u, seen.Count(GR_WINDOW_EVENT_DESTROY));
}

TEST_F(GrWindowOps, AltEnterNotifiesByMode) {
    struct Case {
        u32    mode;
        LPARAM key;
        int    kind;    // -1: no notification
    } cases[] = {
        { GR_WINDOW_MODE_WINDOWED, VK_RETURN, GR_WINDOW_EVENT_FULL_SCREEN },
        { GR_WINDOW_MODE_FULLSCREEN, VK_RETURN, GR_WINDOW_EVENT_WINDOWED },
        { GR_WINDOW_MODE_HIDDEN, VK_RETURN, -1 },
        { GR_WINDOW_MODE_WINDOWED, 'F', -1 },
        { GR_WINDOW_MODE_FULLSCREEN, ' ', -1 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        GrWindowSetMode(window, c.mode, GR_WINDOW_STYLE_FRAMED, nullptr);
        seen.events.clear();
        // The system menu never opens from the keyboard: the command is taken.
        EXPECT_EQ(0, SendMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, c.key));
        EXPECT_EQ(c.kind >= 0 ? 1u : 0u, seen.Count(GR_WINDOW_EVENT_FULL_SCREEN) + seen.Count(GR_WINDOW_EVENT_WINDOWED));
        if (c.kind >= 0) {
            EXPECT_EQ(1u, seen.Count((u32)c.kind));
        }
    }
}

TEST_F(GrWindowOps, MinimiseAndMaximiseGiveNoSizeNotification) {
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(GrWindowIsMinimized(window));
    EXPECT_EQ(0u, seen.Count(GR_WINDOW_EVENT_SIZE));
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(hwnd, SW_RESTORE);
    ShowWindow(hwnd, SW_HIDE);

    // Full screen: the display mode sizes the window, which hears a maximise.
    GrWindowSetFullScreenSize(window, 800, 600);
    GrWindowSetMode(window, GR_WINDOW_MODE_FULLSCREEN, GR_WINDOW_STYLE_FRAMED, nullptr);
    RECT before;
    GetWindowRect(hwnd, &before);
    seen.events.clear();
    GrWindowMove(window, 10, 20, 800, 600);
    EXPECT_EQ(0u, seen.Count(GR_WINDOW_EVENT_SIZE));
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the window is not moved";

    // A restored size is reported.
    seen.events.clear();
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    ASSERT_EQ(1u, seen.Count(GR_WINDOW_EVENT_SIZE));
    EXPECT_EQ(640, seen.events.back().a);
    EXPECT_EQ(480, seen.events.back().b);
}

TEST_F(GrWindowOps, TouchMadeMouseMessagesSkipTheInputHook) {
    struct Case {
        UINT      message;
        ULONG_PTR extra;
        bool      hooked;
    } cases[] = {
        { WM_MOUSEMOVE, 0xFF515700, false },
        { WM_LBUTTONDOWN, 0xFF5157A3, false },
        { WM_RBUTTONDBLCLK, 0xFF5157FF, false },
        { WM_LBUTTONDOWN, 0, true },
        { WM_LBUTTONDOWN, 0xFF515600, true },
        { WM_LBUTTONDOWN, 0x7F515700, true },
        // Outside the range the signature is not looked at.
        { WM_MBUTTONDOWN, 0xFF515700, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.extra);
        SetMessageExtraInfo((LPARAM)c.extra);
        ASSERT_EQ((LPARAM)c.extra, GetMessageExtraInfo());
        unsigned queued = OsInputQueuedBytesForTest();
        SendMessageW(hwnd, c.message, 0, MAKELPARAM(5, 6));
        EXPECT_EQ(c.hooked, OsInputQueuedBytesForTest() > queued);
    }
}

TEST_F(GrWindowOps, StickyKeysHotKeyIsHeldWhileActiveAndRestoredOnce) {
    const u32 hotKey = SKF_HOTKEYACTIVE;
    const u32 others = SKF_STICKYKEYSON | SKF_AVAILABLE | SKF_AUDIBLEFEEDBACK;
    struct Case {
        const char * name;
        u32          flags;
        bool         readable;
        // Setting and write count after: activate, activate again, deactivate, deactivate again.
        u32      flagsAfter[4];
        unsigned writesAfter[4];
    } cases[] = {
        { "hot key on", hotKey | others, true,
          { others, others, hotKey | others, hotKey | others }, { 1, 1, 2, 2 } },
        { "hot key alone", hotKey, true, { 0, 0, hotKey, hotKey }, { 1, 1, 2, 2 } },
        { "hot key off", others, true, { others, others, others, others }, { 0, 0, 0, 0 } },
        { "unreadable", hotKey, false, { hotKey, hotKey, hotKey, hotKey }, { 0, 0, 0, 0 } },
    };
    GrWindowSetStickyKeysForTest(WindowStickyProc);
    const WPARAM steps[4] = { TRUE, TRUE, FALSE, FALSE };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        s_windowSticky = { c.flags, c.readable, 0 };
        for (int step = 0; step < 4; ++step) {
            SendMessageW(hwnd, WM_ACTIVATEAPP, steps[step], 0);
            EXPECT_EQ(c.flagsAfter[step], s_windowSticky.flags) << "step " << step;
            EXPECT_EQ(c.writesAfter[step], s_windowSticky.writes) << "step " << step;
        }
    }

    // A window that goes while active gives the user's setting back.
    s_windowSticky = { hotKey | others, true, 0 };
    SendMessageW(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(others, s_windowSticky.flags);
    GrWindowDestroy(window);
    window = nullptr;
    EXPECT_EQ(hotKey | others, s_windowSticky.flags);
    EXPECT_EQ(2u, s_windowSticky.writes);
}

TEST_F(GrWindowOps, FitToWorkAreaKeepsTheCaptionOnTheWorkArea) {
    RECT monitor, work, primaryWork;
    MonitorRects(&monitor, &work, &primaryWork);
    const i32 caption = Borders().top;
    ASSERT_GT(caption, 0) << "a framed window has a caption";
    const i32 workWidth  = work.right - work.left;
    const i32 workHeight = work.bottom - work.top;
    const i32 widest     = std::max(workWidth, (i32)(primaryWork.right - primaryWork.left));

    struct Case {
        const char * name;
        i32          x, y, width, height;
        bool         toCorner;
        // Expected top-left and size from the work area.
        i32 wantX, wantY, wantWidth, wantHeight;
    } cases[] = {
        { "inside", work.left + 40, work.top + caption + 30, 320, 200, false,
          work.left + 40, work.top + caption + 30, 320, 200 },
        { "above the work area", work.left + 10, work.top - 500, 320, 200, false,
          work.left + 10, work.top + caption, 320, 200 },
        { "right under the top", work.left + 10, work.top + caption - 1, 320, 200, false,
          work.left + 10, work.top + caption, 320, 200 },
        { "below the work area", work.left + 10, work.bottom + 900, 320, 200, false,
          work.left + 10, work.bottom, 320, 200 },
        { "far left", work.left - 5000, work.top + caption, 320, 200, false,
          work.left + caption - 320, work.top + caption, 320, 200 },
        { "far right", work.right + 5000, work.top + caption, 320, 200, false,
          work.right - caption, work.top + caption, 320, 200 },
        { "too large", work.left, work.top, widest + 999, workHeight + 999, false,
          work.left, work.top + caption, widest, workHeight - caption },
        { "to the corner", work.left + 300, work.top + 300, 320, 200, true,
          work.left, work.top + caption, 320, 200 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        GrWindowRect in  = { c.x, c.y, c.x + c.width, c.y + c.height };
        GrWindowRect out = {};
        GrWindowFitToWorkArea(window, &out, in, c.toCorner);
        EXPECT_GE(out.top, work.top + caption);
        EXPECT_LE(out.right - out.left, widest);
        EXPECT_EQ(c.wantX, out.left);
        EXPECT_EQ(c.wantY, out.top);
        EXPECT_EQ(c.wantWidth, out.right - out.left);
        EXPECT_EQ(c.wantHeight, out.bottom - out.top);
    }

    // Borderless styles take the work area or the whole monitor.
    GrWindowRect in = { 5, 5, 100, 100 }, out = {};
    GrWindowSetMode(window, GR_WINDOW_MODE_WINDOWED, GR_WINDOW_STYLE_WORK_AREA, nullptr);
    GrWindowFitToWorkArea(window, &out, in, false);
    EXPECT_EQ(work.left, out.left);
    EXPECT_EQ(work.top, out.top);
    EXPECT_EQ(work.right, out.right);
    EXPECT_EQ(work.bottom, out.bottom);
    GrWindowSetMode(window, GR_WINDOW_MODE_WINDOWED, GR_WINDOW_STYLE_MONITOR, nullptr);
    GrWindowFitToWorkArea(window, &out, in, true);
    EXPECT_EQ(monitor.left, out.left);
    EXPECT_EQ(monitor.top, out.top);
    EXPECT_EQ(monitor.right, out.right);
    EXPECT_EQ(monitor.bottom, out.bottom);
}

TEST_F(GrWindowOps, MovePlacesTheClientAreaAndFullScreenReportsTheModeSize) {
    RECT monitor, work, primaryWork;
    MonitorRects(&monitor, &work, &primaryWork);
    const i32 x = work.left + 100, y = work.top + 120;
    GrWindowMove(window, x, y, 320, 240);
    GrWindowRect area = {};
    GrWindowGetClientArea(window, &area);
    EXPECT_EQ(x, area.left);
    EXPECT_EQ(y, area.top);
    EXPECT_EQ(x + 320, area.right);
    EXPECT_EQ(y + 240, area.bottom);

    GrWindowSetFullScreenSize(window, 1280, 720);
    GrWindowSetMode(window, GR_WINDOW_MODE_FULLSCREEN, GR_WINDOW_STYLE_FRAMED, nullptr);
    GrWindowGetClientArea(window, &area);
    EXPECT_EQ(0, area.left);
    EXPECT_EQ(0, area.top);
    EXPECT_EQ(1280, area.right);
    EXPECT_EQ(720, area.bottom);
}

TEST_F(GrWindowOps, SetModeChangesFrameStackingAndTheLiveCount) {
    const DWORD frameBits = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    struct Case {
        u32   mode, style;
        DWORD set, clear;
        bool  topmost;
    } cases[] = {
        { GR_WINDOW_MODE_FULLSCREEN, GR_WINDOW_STYLE_FRAMED, WS_POPUP | WS_SYSMENU, frameBits, true },
        { GR_WINDOW_MODE_WINDOWED, GR_WINDOW_STYLE_FRAMED, WS_OVERLAPPEDWINDOW, WS_POPUP, false },
        { GR_WINDOW_MODE_WINDOWED, GR_WINDOW_STYLE_WORK_AREA, 0, frameBits | WS_SYSMENU | WS_POPUP, false },
        { GR_WINDOW_MODE_WINDOWED, GR_WINDOW_STYLE_MONITOR, 0, frameBits | WS_SYSMENU | WS_POPUP, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " style " << c.style);
        GrWindowSetMode(window, c.mode, c.style, nullptr);
        DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
        EXPECT_EQ(c.set, style & c.set);
        EXPECT_EQ(0u, style & c.clear);
        EXPECT_EQ(0u, style & WS_VISIBLE) << "a hidden window stays hidden";
        EXPECT_EQ(c.topmost, (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
        EXPECT_EQ(c.mode, GrWindowGetMode(window));
        EXPECT_EQ(c.style, GrWindowGetStyle(window));
    }

    unsigned live = GrWindowGetLiveCount();
    GrWindowSetMode(window, GR_WINDOW_MODE_HIDDEN, GR_WINDOW_STYLE_FRAMED, nullptr);
    EXPECT_EQ(live - 1, GrWindowGetLiveCount());
    GrWindowSetMode(window, GR_WINDOW_MODE_HIDDEN, GR_WINDOW_STYLE_FRAMED, nullptr);
    EXPECT_EQ(live - 1, GrWindowGetLiveCount());
    GrWindowSetMode(window, GR_WINDOW_MODE_WINDOWED, GR_WINDOW_STYLE_FRAMED, nullptr);
    EXPECT_EQ(live, GrWindowGetLiveCount());
    // A hidden window going takes nothing more off the count.
    GrWindowSetMode(window, GR_WINDOW_MODE_HIDDEN, GR_WINDOW_STYLE_FRAMED, nullptr);
    GrWindowDestroy(window);
    window = nullptr;
    EXPECT_EQ(live - 1, GrWindowGetLiveCount());
}

// The mask bit of a pixel in a 32 x 32 one-bit bitmap read by rows of four bytes.
static bool WindowMaskBit (const u8 * bits, unsigned x, unsigned y) {
    return (bits[y * 4 + x / 8] >> (7 - x % 8)) & 1;
}

TEST_F(GrWindowOps, CursorCoverageOf128IsOpaqueAnd127Transparent) {
    struct Pixel {
        unsigned x, y;
        u8       coverage;
        bool     transparent;
    } pixels[] = {
        { 0, 0, 128, false }, { 1, 0, 127, true }, { 7, 3, 255, false }, { 8, 3, 0, true },
        { 31, 5, 128, false }, { 30, 5, 127, true }, { 16, 31, 200, false }, { 17, 31, 1, true },
    };
    u8 coverage[32 * 32];
    memset(coverage, 255, sizeof(coverage));
    for (const Pixel & p : pixels)
        coverage[p.y * 32 + p.x] = p.coverage;

    static u32 colors[32 * 32];
    for (unsigned i = 0; i < 32 * 32; ++i)
        colors[i] = 0xFF000000u | (i * 2654435761u >> 8);

    const u32 formats[] = { GR_WINDOW_CURSOR_ARGB8888, GR_WINDOW_CURSOR_RGB565 };
    for (u32 format : formats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        HCURSOR blank = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
        GrWindowSetCursorImage(window, format, colors, coverage, 3, 9);
        HCURSOR cursor = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
        ASSERT_NE(nullptr, cursor);
        ASSERT_NE(blank, cursor) << "the class cursor is the new one";

        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(3u, info.xHotspot);
        EXPECT_EQ(9u, info.yHotspot);
        BITMAP mask = {};
        ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof(mask), &mask));
        EXPECT_EQ(32, mask.bmWidth);
        EXPECT_EQ(1, mask.bmBitsPixel);
        u8 bits[4 * 64] = {};
        ASSERT_GE(GetBitmapBits(info.hbmMask, sizeof(bits), bits), 4 * 32);
        for (const Pixel & p : pixels)
            EXPECT_EQ(p.transparent, WindowMaskBit(bits, p.x, p.y)) << p.x << ", " << p.y << ": " << (int)p.coverage;
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);

        GrWindowResetCursor(window);
        EXPECT_NE(cursor, (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR));
    }

    // Any other format leaves no custom cursor behind.
    HCURSOR blank = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
    GrWindowSetCursorImage(window, GR_WINDOW_CURSOR_ARGB8888, colors, coverage, 0, 0);
    GrWindowSetCursorImage(window, 3, colors, coverage, 0, 0);
    EXPECT_EQ(blank, (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR));
}

TEST_F(GrWindowOps, MouseMovesKeepTheCustomCursorAndTheFlagKeepsTheClassOneAway) {
    u8  coverage[32 * 32];
    u32 colors[32 * 32];
    memset(coverage, 200, sizeof(coverage));
    memset(colors, 0x80, sizeof(colors));
    GrWindowSetCursorImage(window, GR_WINDOW_CURSOR_ARGB8888, colors, coverage, 0, 0);
    HCURSOR custom = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR);
    ASSERT_EQ(custom, GetCursor());
    HCURSOR arrow = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    SetCursor(arrow);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(custom, GetCursor());

    // WM_SETCURSOR: the default applies the class cursor, the flag keeps whatever is set.
    struct Case {
        u32  flags;
        bool classCursor;
    } cases[] = { { 0, true }, { GR_WINDOW_FLAG_KEEP_CURSOR, false } };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        CGrWindow * other = GrWindowCreate("Valdren Ascendant", c.flags, nullptr, nullptr);
        ASSERT_NE(nullptr, other);
        HWND otherHwnd = (HWND)GrWindowGetHwnd(other);
        SetCursor(arrow);
        SendMessageW(otherHwnd, WM_SETCURSOR, (WPARAM)otherHwnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        HCURSOR classCursor = (HCURSOR)GetClassLongPtrW(otherHwnd, GCLP_HCURSOR);
        EXPECT_EQ(c.classCursor ? classCursor : arrow, GetCursor());
        GrWindowDestroy(other);
    }
}

TEST_F(GrWindowOps, FullScreenConfinesTheCursorWhileActive) {
    GrWindowMove(window, 50, 80, 320, 240);
    GrWindowSetFullScreenSize(window, 640, 480);
    GrWindowSetMode(window, GR_WINDOW_MODE_FULLSCREEN, GR_WINDOW_STYLE_FRAMED, nullptr);
    // A full-screen window has no frame: its client area is its whole
    // rectangle, in its own coordinates.
    RECT frame;
    ASSERT_TRUE(GetWindowRect(hwnd, &frame));
    const RECT client = { 0, 0, frame.right - frame.left, frame.bottom - frame.top };
    ASSERT_FALSE(IsRectEmpty(&client));

    struct Case {
        u32    mode;
        WPARAM active;
        bool   confined;
    } cases[] = {
        { GR_WINDOW_MODE_FULLSCREEN, TRUE, true },
        { GR_WINDOW_MODE_FULLSCREEN, FALSE, false },
        { GR_WINDOW_MODE_FULLSCREEN, TRUE, true },
        { GR_WINDOW_MODE_WINDOWED, TRUE, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " active " << c.active);
        if (GrWindowGetMode(window) != c.mode)
            GrWindowSetMode(window, c.mode, GR_WINDOW_STYLE_FRAMED, nullptr);
        // The opposite of what is expected, so that a missing call shows.
        s_windowClip = { 0, !c.confined, { 1, 2, 3, 4 } };
        SendMessageW(hwnd, WM_ACTIVATEAPP, c.active, 0);
        EXPECT_EQ(1u, s_windowClip.calls);
        EXPECT_EQ(c.confined, s_windowClip.confined);
        if (c.confined) {
            EXPECT_TRUE(EqualRect(&client, &s_windowClip.rect))
                << s_windowClip.rect.left << "," << s_windowClip.rect.top << " " << s_windowClip.rect.right << ","
                << s_windowClip.rect.bottom;
        }
    }

    // A window that goes sets the cursor free.
    s_windowClip.confined = true;
    GrWindowDestroy(window);
    window = nullptr;
    EXPECT_FALSE(s_windowClip.confined);
}

TEST_F(GrWindowOps, DpiChangeTakesTheSmallerAxisAndTheSuggestedRectangle) {
    // The input layer heard the DPI measured at creation.
    bool         heard = false;
    OsInputRecord record;
    while (OsInputTranslateMessage(&record)) {
        if (record.type == OS_INPUT_DPI_CHANGED) {
            heard = true;
            EXPECT_EQ((i32)GrWindowGetDpi(window), record.x);
            EXPECT_EQ((i32)GrWindowGetDpi(window), record.y);
        }
    }
    EXPECT_TRUE(heard);

    RECT suggested = { 50, 60, 50 + 400, 60 + 300 };
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 120), (LPARAM)&suggested);
    EXPECT_EQ(120u, GrWindowGetDpi(window));
    RECT frame;
    GetWindowRect(hwnd, &frame);
    EXPECT_TRUE(EqualRect(&suggested, &frame));
}

//============================================================================
// The launcher's leftover window
//============================================================================
struct WindowLauncherSeen {
    unsigned destroy;
    unsigned ncDestroy;
};
static WindowLauncherSeen s_windowLauncher;

static LRESULT CALLBACK WindowLauncherProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        ++s_windowLauncher.destroy;
    if (message == WM_NCDESTROY)
        ++s_windowLauncher.ncDestroy;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(GrWindowLauncher, OnlyTheLauncherWindowOfThisProcessIsEnded) {
    WNDCLASSA wc     = {};
    wc.lpfnWndProc   = WindowLauncherProc;
    wc.hInstance     = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MOM Class";
    RegisterClassA(&wc);

    struct Case {
        const char * name;
        bool         foreign;
    } cases[] = { { "another program's", true }, { "our own", false } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        HWND launcher = CreateWindowExA(0, "MOM Class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, launcher);
        ShowWindow(launcher, SW_SHOWNA);
        ASSERT_TRUE(IsWindowVisible(launcher));
        // Process ids are multiples of four: one more is nobody's, so the window looks foreign.
        GrWindowSetProcessIdForTest(c.foreign ? (u32)GetCurrentProcessId() + 1 : 0);
        s_windowLauncher = {};

        CGrWindow * window = GrWindowCreate("Valdren Ascendant", 0, nullptr, nullptr);
        GrWindowSetProcessIdForTest(0);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(c.foreign, IsWindowVisible(launcher) != FALSE);
        EXPECT_EQ(c.foreign ? 0u : 1u, s_windowLauncher.destroy);
        EXPECT_EQ(c.foreign ? 0u : 1u, s_windowLauncher.ncDestroy);

        GrWindowDestroy(window);
        DestroyWindow(launcher);
    }
    UnregisterClassA("MOM Class", GetModuleHandleA(nullptr));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace GrWindowTest
