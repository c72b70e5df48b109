// GrWindow: the device window: creation, display modes and frame styles, placement, cursors and its window procedure.
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <windows.h>

#include <stddef.h>
#include <string.h>

static_assert(sizeof(GrWindowRect) == sizeof(RECT));
static_assert(offsetof(GrWindowRect, bottom) == offsetof(RECT, bottom));

// The single-instance rule and the crash dialog find the game's window by
// this class prefix ("Orvane") and the window's title.
static const char    s_classNameA[] = "Orvane_Dx_Window_Class";
static const wchar_t s_classNameW[] = L"Orvane_Dx_Window_Class";

// A mouse message that Windows made from touch or pen input carries this in
// its extra information; the input layer has the touch already.
static const u32 TOUCH_SIGNATURE_MASK = 0xFFFFFF00;
static const u32 TOUCH_SIGNATURE      = 0xFF515700;

struct CGrWindow {
    u32              flags;
    GrWindowCallback callback;
    void *           callbackData;
    // Negative: a system without the wide window services.
    i32              osVersion;
    u32              mode;
    u32              style;
    HWND             hwnd;
    HWND             parent;
    HCURSOR          cursor;
    i32              fullWidth;
    i32              fullHeight;
    i32              borderLeft;
    i32              borderTop;
    i32              borderRight;
    i32              borderBottom;
    // The user's setting while we hold its hot key off; its flags lack the
    // hot key when nothing waits to be restored.
    STICKYKEYS       stickyKeys;
    u32              dpi;
    // Set while the owner destroys the window: only a window that goes any
    // other way (the user closed it) means the program should end.
    bool             ownerDestroying;
};

static unsigned               s_liveCount;
static bool                   s_hiddenForTest;
static bool                   s_failCreateForTest;
static GrWindowStickyKeysProc s_stickyKeysForTest;
static GrWindowClipCursorProc s_clipCursorForTest;
static u32                    s_processIdForTest;
// Invisible in every pixel: the client area shows no system cursor unless
// the game sets one of its own. Made once and kept while the class may name
// it: a destroyed handle left in the class could come back as another cursor.
static HCURSOR                s_blankCursor;

static bool IsAnsi (const CGrWindow * window) {
    return window->osVersion < 0;
}

static void RaiseLiveCount () {
    ++s_liveCount;
}

static void LowerLiveCount () {
    ASSERT(s_liveCount);
    --s_liveCount;
}

// Every confinement goes through here, so that a test hears what the window
// asks for: the system keeps one for the whole desktop, shared with every
// other program on it.
static void ConfineCursor (const RECT * rect) {
    if (s_clipCursorForTest) {
        s_clipCursorForTest((const GrWindowRect *)rect);
        return;
    }
    ClipCursor(rect);
}

//============================================================================
// Sticky keys
//============================================================================
static bool StickyKeys (bool set, STICKYKEYS * keys) {
    keys->cbSize = sizeof(*keys);
    if (s_stickyKeysForTest) {
        u32  flags = keys->dwFlags;
        bool ok    = s_stickyKeysForTest(set, &flags);
        keys->dwFlags = flags;
        return ok;
    }
    return SystemParametersInfoA(set ? SPI_SETSTICKYKEYS : SPI_GETSTICKYKEYS, sizeof(*keys), keys, 0) != FALSE;
}

// Five Shift presses would otherwise pull the player out of the game into the
// accessibility dialog; only the hot key is taken, the rest of the user's
// setting stays as it is.
static void HoldStickyKeys (CGrWindow * window) {
    // Activated twice without a deactivation between: the first reading is
    // the user's and must not be overwritten by our own cleared one.
    if (window->stickyKeys.dwFlags & SKF_HOTKEYACTIVE)
        return;
    STICKYKEYS keys = {};
    if (!StickyKeys(false, &keys))
        return;
    window->stickyKeys = keys;
    if (keys.dwFlags & SKF_HOTKEYACTIVE) {
        keys.dwFlags &= ~(DWORD)SKF_HOTKEYACTIVE;
        StickyKeys(true, &keys);
    }
}

static void RestoreStickyKeys (CGrWindow * window) {
    if (!(window->stickyKeys.dwFlags & SKF_HOTKEYACTIVE))
        return;
    StickyKeys(true, &window->stickyKeys);
    window->stickyKeys = {};
}

//============================================================================
// Cursor
//============================================================================
static void SetClassCursor (HWND hwnd, HCURSOR cursor) {
    // The pointer-sized form: the 32-bit one cuts a 64-bit handle.
    SetClassLongPtrW(hwnd, GCLP_HCURSOR, (LONG_PTR)cursor);
}

static void ReleaseCursor (CGrWindow * window) {
    if (!window->cursor)
        return;
    DestroyCursor(window->cursor);
    window->cursor = nullptr;
    // Back to the blank one rather than none: with no class cursor the
    // system's arrow would stay over the client area once it got there.
    if (window->hwnd)
        SetClassCursor(window->hwnd, s_blankCursor);
    SetCursor(nullptr);
}

//============================================================================
// Window procedure
//============================================================================
static void Notify (CGrWindow * window, u32 kind, intptr_t a = 0, intptr_t b = 0) {
    if (!window->callback)
        return;
    GrWindowEvent event = { kind, a, b };
    window->callback(event, window->callbackData);
}

// The default procedure must match the window's character set: before
// WM_CREATE there is no object yet, and the narrow procedure would read the
// wide title of WM_NCCREATE as narrow text and keep only its first letter.
static LRESULT DefaultProc (const CGrWindow * window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool ansi = window ? IsAnsi(window) : !IsWindowUnicode(hwnd);
    if (ansi)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

static LRESULT OnDestroy (HWND hwnd, CGrWindow * window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window->mode != GR_WINDOW_MODE_HIDDEN) {
        window->mode = GR_WINDOW_MODE_HIDDEN;
        LowerLiveCount();
        // The main context's input poll turns the quit message into its end.
        if (!s_liveCount && !window->ownerDestroying) {
            SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
            PostQuitMessage(0);
        }
    }
    OsImeWindowDestroyed(hwnd);
    Notify(window, GR_WINDOW_EVENT_DESTROY);
    ConfineCursor(nullptr);
    // A window that goes while active would otherwise leave the user's
    // sticky-keys hot key off for good, and a user's close leaks the cursor.
    RestoreStickyKeys(window);
    ReleaseCursor(window);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    MemFree(window);
    return DefaultProc(nullptr, hwnd, message, wParam, lParam);
}

static void OnActivateApp (CGrWindow * window, bool active) {
    if (!active) {
        RestoreStickyKeys(window);
        ConfineCursor(nullptr);
        return;
    }
    HoldStickyKeys(window);
    RECT client;
    if (window->mode == GR_WINDOW_MODE_FULLSCREEN && GetClientRect(window->hwnd, &client))
        ConfineCursor(&client);
    else
        ConfineCursor(nullptr);
}

static LRESULT WindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer-sized user data: the 32-bit slot cuts a 64-bit address.
    CGrWindow * window = (CGrWindow *)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (message == WM_CREATE) {
        // Both structure forms keep the creation parameter at the same place.
        window = (CGrWindow *)((const CREATESTRUCTW *)lParam)->lpCreateParams;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)window);
        // Notifications during creation may already ask for the handle.
        window->hwnd = hwnd;
        Notify(window, GR_WINDOW_EVENT_CREATE, (intptr_t)window);
    }
    if (!window)
        return DefaultProc(nullptr, hwnd, message, wParam, lParam);
    if (message == WM_DESTROY)
        return OnDestroy(hwnd, window, message, wParam, lParam);

    if (message == WM_MOUSEMOVE && window->cursor)
        SetCursor(window->cursor);
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK
        && ((u32)GetMessageExtraInfo() & TOUCH_SIGNATURE_MASK) == TOUCH_SIGNATURE)
        return DefaultProc(window, hwnd, message, wParam, lParam);

    LRESULT result  = 0;
    bool    handled = false;
    switch (message) {
        case WM_MOVE:
            Notify(window, GR_WINDOW_EVENT_MOVE, (i16)LOWORD(lParam), (i16)HIWORD(lParam));
            break;

        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED && wParam != SIZE_MAXIMIZED)
                Notify(window, GR_WINDOW_EVENT_SIZE, (i16)LOWORD(lParam), (i16)HIWORD(lParam));
            break;

        case WM_DISPLAYCHANGE:
            Notify(window, GR_WINDOW_EVENT_DISPLAY_CHANGE);
            break;

        case WM_ACTIVATEAPP:
            OnActivateApp(window, wParam != FALSE);
            break;

        case WM_ERASEBKGND:
            // The device paints every pixel of the client area.
            handled = true;
            result  = 1;
            break;

        case WM_CLOSE:
            // The input layer carries the close out when the game reads it;
            // the device decides, not the system's default.
            handled = true;
            break;

        case WM_SETCURSOR:
            handled = (window->flags & GR_WINDOW_FLAG_KEEP_CURSOR) != 0;
            break;

        case WM_NCHITTEST:
            if (window->mode == GR_WINDOW_MODE_FULLSCREEN) {
                handled = true;
                result  = HTCLIENT;
            }
            break;

        case WM_CHAR:
            if (wParam == '\t')
                Notify(window, GR_WINDOW_EVENT_TAB, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0);
            break;

        case WM_SYSCHAR:
            Notify(window, GR_WINDOW_EVENT_SYSCHAR, (intptr_t)(wParam & 0xFF));
            break;

        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
                if (IsIconic(hwnd))
                    ShowWindow(hwnd, SW_RESTORE);
                Notify(window, GR_WINDOW_EVENT_FULL_SCREEN);
                handled = true;
            }
            else if ((wParam & 0xFFF0) == SC_KEYMENU) {
                // The system menu never opens from the keyboard: Alt belongs to the game.
                handled = true;
                if (lParam == VK_RETURN) {
                    if (window->mode == GR_WINDOW_MODE_WINDOWED)
                        Notify(window, GR_WINDOW_EVENT_FULL_SCREEN);
                    else if (window->mode == GR_WINDOW_MODE_FULLSCREEN)
                        Notify(window, GR_WINDOW_EVENT_WINDOWED);
                }
            }
            break;

        case WM_DPICHANGED: {
            u32 x       = LOWORD(wParam);
            u32 y       = HIWORD(wParam);
            window->dpi = x < y ? x : y;
            const RECT * suggested = (const RECT *)lParam;
            if (suggested) {
                SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        }
    }

    if (window->mode != GR_WINDOW_MODE_HIDDEN && OsInputWndProc(hwnd, message, wParam, lParam))
        return result;
    return handled ? result : DefaultProc(window, hwnd, message, wParam, lParam);
}

static LRESULT CALLBACK GrWindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Window code runs with the precision the back-ends draw with.
    unsigned precision = FpuSetPrecision(0);
    LRESULT  result    = WindowProc(hwnd, message, wParam, lParam);
    FpuSetPrecision(precision);
    return result;
}

//============================================================================
// Creation
//============================================================================
static HCURSOR CreateBlankCursor (HINSTANCE instance) {
    if (s_blankCursor)
        return s_blankCursor;
    int      width  = GetSystemMetrics(SM_CXCURSOR);
    int      height = GetSystemMetrics(SM_CYCURSOR);
    unsigned pitch  = (((unsigned)width + 7) / 8 + 3) & ~3u;
    unsigned bytes  = pitch * (unsigned)height;
    u8 *     andPlane = (u8 *)MEM_ALLOC(bytes ? bytes : 1);
    u8 *     xorPlane = (u8 *)MEM_ALLOCZ(bytes ? bytes : 1);
    memset(andPlane, 0xFF, bytes);
    HCURSOR cursor = CreateCursor(instance, 0, 0, width, height, andPlane, xorPlane);
    MemFree(andPlane);
    MemFree(xorPlane);
    s_blankCursor = cursor;
    return cursor;
}

static u32 CurrentProcessId () {
    return s_processIdForTest ? s_processIdForTest : (u32)GetCurrentProcessId();
}

// The launcher's window would stand in front of the game. Another program
// may own a window of that class too: only one of this process is ours to end.
static void CloseLauncherWindows () {
    HWND found = nullptr;
    while ((found = FindWindowExA(nullptr, found, "MOM Class", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner != CurrentProcessId())
            continue;
        ShowWindow(found, SW_HIDE);
        SendMessageA(found, WM_DESTROY, 0, 0);
        SendMessageA(found, WM_NCDESTROY, 0, 0);
    }
}

typedef HRESULT (WINAPI * GetDpiForMonitorProc)(HMONITOR, int, UINT *, UINT *);

static void MeasureDpi (CGrWindow * window) {
    // Present from Windows 8.1 on; the library stays loaded.
    HMODULE shcore = LoadLibraryA("Shcore.dll");
    GetDpiForMonitorProc getDpi =
        shcore ? (GetDpiForMonitorProc)(void *)GetProcAddress(shcore, "GetDpiForMonitor") : nullptr;
    if (!getDpi)
        return;
    const int effectiveDpi = 0;
    UINT      x = 0, y = 0;
    HMONITOR  monitor = MonitorFromWindow(window->hwnd, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(getDpi(monitor, effectiveDpi, &x, &y)))
        window->dpi = x < y ? x : y;
}

static HWND CreateHwnd (CGrWindow * window, HINSTANCE instance, HICON icon, HCURSOR cursor, const char * title,
                        const RECT & work) {
    // Registered again for every window: a failure means an earlier window
    // registered it already.
    int x = work.left, y = work.top, width = work.right - work.left, height = work.bottom - work.top;
    if (IsAnsi(window)) {
        WNDCLASSA wc     = {};
        wc.style         = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc   = GrWindowProc;
        wc.hInstance     = instance;
        wc.hIcon         = icon;
        wc.hCursor       = cursor;
        wc.lpszClassName = s_classNameA;
        RegisterClassA(&wc);
        return CreateWindowExA(0, s_classNameA, title, WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                               instance, window);
    }
    WNDCLASSW wc     = {};
    wc.style         = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc   = GrWindowProc;
    wc.hInstance     = instance;
    wc.hIcon         = icon;
    wc.hCursor       = cursor;
    wc.lpszClassName = s_classNameW;
    RegisterClassW(&wc);
    wchar_t wideTitle[256];
    OsStrToWide(wideTitle, title, arrsize(wideTitle));
    return CreateWindowExW(0, s_classNameW, wideTitle, WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                           instance, window);
}

CGrWindow * GrWindowCreate (const char * title, u32 flags, GrWindowCallback callback, void * callbackData) {
    ASSERT(title);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HCURSOR   blank    = CreateBlankCursor(instance);
    CloseLauncherWindows();

    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    if (!icon)
        icon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
    RECT work = { 0, 0, 1024, 768 };
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);

    if (s_failCreateForTest) {
        LogPrint(LOG_ERROR, "Graphics: unable to create the device window (refused for a test)");
        return nullptr;
    }

    // The input-method bridge chooses its path before the window exists, so
    // that the window's first messages already reach it.
    OsImeInitialize();

    CGrWindow * window    = (CGrWindow *)MEM_ALLOCZ(sizeof(CGrWindow));
    window->flags        = flags;
    window->callback     = callback;
    window->callbackData = callbackData;
    window->osVersion    = (i32)GetVersion();
    window->mode         = GR_WINDOW_MODE_WINDOWED;
    window->style        = GR_WINDOW_STYLE_FRAMED;
    window->dpi          = USER_DEFAULT_SCREEN_DPI;
    RaiseLiveCount();

    HWND hwnd = CreateHwnd(window, instance, icon, blank, title, work);
    if (!hwnd) {
        LogPrint(LOG_ERROR, "Graphics: unable to create the device window (error %u)", (unsigned)GetLastError());
        // WM_DESTROY never came, so the count is still raised.
        LowerLiveCount();
        MemFree(window);
        return nullptr;
    }

    OsImeSetWindow(hwnd);
    RegisterTouchWindow(hwnd, 0);
    OsInputRegisterRawMouse();

    window->hwnd = hwnd;
    RECT  frame, client;
    POINT topLeft = {}, bottomRight = {};
    if (GetClientRect(hwnd, &client) && GetWindowRect(hwnd, &frame)) {
        topLeft     = { client.left, client.top };
        bottomRight = { client.right, client.bottom };
        ClientToScreen(hwnd, &topLeft);
        ClientToScreen(hwnd, &bottomRight);
        window->borderLeft   = topLeft.x - frame.left;
        window->borderTop    = topLeft.y - frame.top;
        window->borderRight  = frame.right - bottomRight.x;
        window->borderBottom = frame.bottom - bottomRight.y;
    }
    MeasureDpi(window);

    // The input layer learns the DPI before the first real message. The
    // record's lParam is 32 bits and the measured rectangle would not outlive
    // this call; the input layer reads only the DPI.
    OsInputMsg dpiMsg = {};
    dpiMsg.window     = hwnd;
    dpiMsg.message    = WM_DPICHANGED;
    dpiMsg.wParam     = window->dpi | (window->dpi << 16);
    OsInputPostMessage(dpiMsg);
    return window;
}

//============================================================================
// Operations
//============================================================================
void GrWindowDestroy (CGrWindow * window) {
    ASSERT(window);
    GrWindowResetCursor(window);
    // The window procedure frees the object during WM_DESTROY.
    window->ownerDestroying = true;
    if (window->hwnd)
        DestroyWindow(window->hwnd);
}

OsWindowHandle GrWindowGetHwnd (const CGrWindow * window) {
    ASSERT(window);
    return window->hwnd;
}

GrMonitorHandle GrWindowGetMonitor (const CGrWindow * window) {
    ASSERT(window);
    return MonitorFromWindow(window->hwnd, MONITOR_DEFAULTTONEAREST);
}

bool GrWindowIsMinimized (const CGrWindow * window) {
    ASSERT(window);
    return IsIconic(window->hwnd) != FALSE;
}

void GrWindowGetClientArea (const CGrWindow * window, GrWindowRect * out) {
    ASSERT(window);
    ASSERT(out);
    if (window->mode == GR_WINDOW_MODE_FULLSCREEN) {
        *out = { 0, 0, window->fullWidth, window->fullHeight };
        return;
    }
    RECT client = {};
    GetClientRect(window->hwnd, &client);
    POINT topLeft     = { client.left, client.top };
    POINT bottomRight = { client.right, client.bottom };
    ClientToScreen(window->hwnd, &topLeft);
    ClientToScreen(window->hwnd, &bottomRight);
    *out = { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
}

void GrWindowFitToWorkArea (const CGrWindow * window, GrWindowRect * out, const GrWindowRect & in, bool toCorner) {
    ASSERT(window);
    ASSERT(out);
    HMONITOR monitor = MonitorFromWindow(window->hwnd, MONITOR_DEFAULTTONEAREST);
    RECT     primaryWork = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &primaryWork, 0);
    RECT monitorRect = { 0, 0, window->fullWidth, window->fullHeight };
    RECT work        = primaryWork;
    MONITORINFO info = {};
    info.cbSize      = sizeof(info);
    if (monitor && GetMonitorInfoA(monitor, &info)) {
        monitorRect = info.rcMonitor;
        work        = info.rcWork;
    }
    else {
        monitor = nullptr;
    }

    if (window->style == GR_WINDOW_STYLE_WORK_AREA) {
        *out = { work.left, work.top, work.right, work.bottom };
        return;
    }
    if (window->style == GR_WINDOW_STYLE_MONITOR) {
        *out = { monitorRect.left, monitorRect.top, monitorRect.right, monitorRect.bottom };
        return;
    }

    // The caption's height: at least that much of the window stays on the
    // work area, so the player can always grab it.
    i32 caption = window->parent ? 0 : window->borderTop;
    i32 workWidth    = work.right - work.left;
    i32 primaryWidth = primaryWork.right - primaryWork.left;
    i32 widest       = workWidth > primaryWidth ? workWidth : primaryWidth;
    u32 wantWidth    = (u32)(in.right - in.left);
    u32 wantHeight   = (u32)(in.bottom - in.top);
    u32 roomHeight   = (u32)(work.bottom - work.top - caption);
    i32 width        = (i32)(wantWidth < (u32)widest ? wantWidth : (u32)widest);
    i32 height       = (i32)(wantHeight < roomHeight ? wantHeight : roomHeight);

    i32 x = in.left, y = in.top;
    if (toCorner) {
        x = work.left;
        y = work.top + caption;
    }
    else {
        if (monitor) {
            if (x < work.left + caption - width)
                x = work.left + caption - width;
            if (x > work.right - caption)
                x = work.right - caption;
        }
        if (y < work.top + caption)
            y = work.top + caption;
        if (y > work.bottom)
            y = work.bottom;
    }
    *out = { x, y, x + width, y + height };
}

void GrWindowSetFullScreenSize (CGrWindow * window, i32 width, i32 height) {
    ASSERT(window);
    window->fullWidth  = width;
    window->fullHeight = height;
}

void GrWindowSetMode (CGrWindow * window, u32 mode, u32 style, OsWindowHandle parent) {
    ASSERT(window);
    if (window->mode != GR_WINDOW_MODE_HIDDEN)
        LowerLiveCount();
    window->mode   = mode;
    window->style  = style;
    window->parent = parent;
    if (mode != GR_WINDOW_MODE_HIDDEN)
        RaiseLiveCount();

    HWND  hwnd      = window->hwnd;
    DWORD styleWord = IsWindowVisible(hwnd) ? WS_VISIBLE : 0;
    HWND  after;
    if (parent) {
        SetParent(hwnd, parent);
        styleWord |= WS_CHILD;
        after = HWND_NOTOPMOST;
    }
    else if (mode == GR_WINDOW_MODE_WINDOWED) {
        ConfineCursor(nullptr);
        if (style == GR_WINDOW_STYLE_FRAMED)
            styleWord |= WS_OVERLAPPEDWINDOW;
        after = HWND_NOTOPMOST;
    }
    else if (mode == GR_WINDOW_MODE_FULLSCREEN) {
        styleWord |= WS_POPUP | WS_SYSMENU;
        after = HWND_TOPMOST;
    }
    else {
        return;
    }
    SetWindowLongA(hwnd, GWL_STYLE, (LONG)styleWord);
    SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
}

void GrWindowMove (CGrWindow * window, i32 x, i32 y, i32 width, i32 height) {
    ASSERT(window);
    if (window->mode == GR_WINDOW_MODE_WINDOWED && !window->parent && window->style == GR_WINDOW_STYLE_FRAMED) {
        MoveWindow(window->hwnd, x - window->borderLeft, y - window->borderTop,
                   width + window->borderLeft + window->borderRight, height + window->borderTop + window->borderBottom,
                   TRUE);
    }
    else if (window->mode == GR_WINDOW_MODE_FULLSCREEN) {
        // The display mode sets the size; the window only hears of it.
        SendMessageA(window->hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(width, height));
    }
    else {
        MoveWindow(window->hwnd, x, y, width, height, TRUE);
    }
}

void GrWindowSetTitle (CGrWindow * window, const char * title) {
    ASSERT(window);
    ASSERT(title);
    SetWindowTextA(window->hwnd, title);
}

void GrWindowShow (CGrWindow * window) {
    ASSERT(window);
    bool hide = window->mode == GR_WINDOW_MODE_HIDDEN || s_hiddenForTest;
    ShowWindow(window->hwnd, hide ? SW_HIDE : SW_SHOW);
}

void GrWindowResetCursor (CGrWindow * window) {
    ASSERT(window);
    ReleaseCursor(window);
}

void GrWindowSetCursorImage (CGrWindow * window, u32 format, const void * pixels, const u8 * coverage, i32 hotX,
                             i32 hotY) {
    ASSERT(window);
    GrWindowResetCursor(window);
    u32 bitsPerPixel;
    if (format == GR_WINDOW_CURSOR_ARGB8888)
        bitsPerPixel = 32;
    else if (format == GR_WINDOW_CURSOR_RGB565)
        bitsPerPixel = 16;
    else
        return;
    ASSERT(pixels);
    ASSERT(coverage);

    // One bit per pixel, leftmost pixel in the top bit of each row's first
    // byte: a set bit lets the screen show through.
    u8 mask[GR_WINDOW_CURSOR_SIZE * GR_WINDOW_CURSOR_SIZE / 8];
    for (unsigned row = 0; row < GR_WINDOW_CURSOR_SIZE; ++row) {
        u32 word = 0;
        for (unsigned column = 0; column < GR_WINDOW_CURSOR_SIZE; ++column) {
            if (coverage[row * GR_WINDOW_CURSOR_SIZE + column] < 128)
                word |= 0x80000000u >> column;
        }
        mask[row * 4 + 0] = (u8)(word >> 24);
        mask[row * 4 + 1] = (u8)(word >> 16);
        mask[row * 4 + 2] = (u8)(word >> 8);
        mask[row * 4 + 3] = (u8)word;
    }

    HBITMAP  maskBitmap  = CreateBitmap(GR_WINDOW_CURSOR_SIZE, GR_WINDOW_CURSOR_SIZE, 1, 1, mask);
    HBITMAP  colorBitmap = CreateBitmap(GR_WINDOW_CURSOR_SIZE, GR_WINDOW_CURSOR_SIZE, 1, bitsPerPixel, pixels);
    ICONINFO info        = {};
    info.fIcon           = FALSE;
    info.xHotspot        = (DWORD)hotX;
    info.yHotspot        = (DWORD)hotY;
    info.hbmMask         = maskBitmap;
    info.hbmColor        = colorBitmap;
    HCURSOR cursor       = (HCURSOR)CreateIconIndirect(&info);
    if (maskBitmap)
        DeleteObject(maskBitmap);
    if (colorBitmap)
        DeleteObject(colorBitmap);
    if (!cursor)
        return;

    window->cursor = cursor;
    SetCursor(cursor);
    SetClassCursor(window->hwnd, cursor);
}

u32 GrWindowGetMode (const CGrWindow * window) {
    ASSERT(window);
    return window->mode;
}

u32 GrWindowGetStyle (const CGrWindow * window) {
    ASSERT(window);
    return window->style;
}

u32 GrWindowGetDpi (const CGrWindow * window) {
    ASSERT(window);
    return window->dpi;
}

unsigned GrWindowGetLiveCount () {
    return s_liveCount;
}

//============================================================================
// Test seams
//============================================================================
void GrWindowSetHiddenForTest (bool hidden) {
    s_hiddenForTest = hidden;
}

void GrWindowFailCreateForTest (bool fail) {
    s_failCreateForTest = fail;
}

void GrWindowSetStickyKeysForTest (GrWindowStickyKeysProc proc) {
    s_stickyKeysForTest = proc;
}

void GrWindowSetProcessIdForTest (u32 processId) {
    s_processIdForTest = processId;
}

void GrWindowSetClipCursorForTest (GrWindowClipCursorProc proc) {
    s_clipCursorForTest = proc;
}
