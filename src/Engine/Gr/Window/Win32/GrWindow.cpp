// GrWindow: the device window: class, creation, title, visibility, and the window procedure's notifications.
// LEAST STAND-IN: no full-screen styles, placement, work-area fitting, custom cursors, sticky keys or DPI yet; the
// window stays windowed and a user's close destroys it at once, as the shell's message loop expects.
#include "Engine/Gr/Window/Win32/GrWindow.h"

#include "Base/Os/Win32/OsIme.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <windows.h>

// The single-instance rule and the crash dialog find the game's window by
// this class prefix ("Orvane") and the window's title.
static const wchar_t s_className[] = L"Orvane_Dx_Window_Class";

struct GrWindow {
    u32              flags;
    GrWindowCallback callback;
    void *           callbackData;
    u32              mode;
    HWND             hwnd;
    // Set while the owner destroys the window: only a window that goes any
    // other way (the user closed it) means the program should end.
    bool             ownerDestroying;
};

static unsigned s_liveCount;
static bool     s_hiddenForTest;
static bool     s_failCreateForTest;

//============================================================================
// Window procedure
//============================================================================
static void Notify (GrWindow * window, u32 kind, intptr_t a = 0, intptr_t b = 0) {
    if (!window->callback)
        return;
    GrWindowEvent event = { kind, a, b };
    window->callback(event, window->callbackData);
}

// Touch and pen input reaches the input layer as touch messages; the mouse
// messages Windows makes from them carry this signature and would count twice.
static bool IsMouseFromTouch (UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK
        && ((u32)GetMessageExtraInfo() & 0xFFFFFF00u) == 0xFF515700u;
}

static LRESULT OnDestroy (HWND hwnd, GrWindow * window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window->mode != GR_WINDOW_MODE_HIDDEN) {
        window->mode = GR_WINDOW_MODE_HIDDEN;
        ASSERT(s_liveCount);
        --s_liveCount;
        // The main context's input poll turns the quit message into its end.
        if (!s_liveCount && !window->ownerDestroying) {
            SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
            PostQuitMessage(0);
        }
    }
    OsImeWindowDestroyed(hwnd);
    Notify(window, GR_WINDOW_EVENT_DESTROY);
    ClipCursor(nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    MemFree(window);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

static LRESULT WindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    GrWindow * window = (GrWindow *)GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    if (message == WM_CREATE) {
        window = (GrWindow *)((const CREATESTRUCTW *)lParam)->lpCreateParams;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)window);
        window->hwnd = hwnd;
        Notify(window, GR_WINDOW_EVENT_CREATE, (intptr_t)window);
    }
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_DESTROY)
        return OnDestroy(hwnd, window, message, wParam, lParam);
    if (IsMouseFromTouch(message))
        return DefWindowProcW(hwnd, message, wParam, lParam);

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

        case WM_ERASEBKGND:
            // The device paints every pixel of the client area.
            handled = true;
            result  = 1;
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
    }

    if (window->mode != GR_WINDOW_MODE_HIDDEN && OsInputWndProc(hwnd, message, wParam, lParam))
        return result;
    return handled ? result : DefWindowProcW(hwnd, message, wParam, lParam);
}

static LRESULT CALLBACK GrWindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Window code runs with the precision the back-ends draw with.
    unsigned precision = FpuSetPrecision(0);
    LRESULT  result    = WindowProc(hwnd, message, wParam, lParam);
    FpuSetPrecision(precision);
    return result;
}

//============================================================================
// Creation and operations
//============================================================================
GrWindow * GrWindowCreate (const char * title, u32 flags, GrWindowCallback callback, void * callbackData) {
    ASSERT(title);
    HINSTANCE instance = GetModuleHandleA(nullptr);

    // A leftover window of the launcher would stand in front of the game.
    if (HWND launcher = FindWindowA("MOM Class", nullptr)) {
        ShowWindow(launcher, SW_HIDE);
        SendMessageA(launcher, WM_DESTROY, 0, 0);
        SendMessageA(launcher, WM_NCDESTROY, 0, 0);
    }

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

    GrWindow * window     = (GrWindow *)MEM_ALLOCZ(sizeof(GrWindow));
    window->flags         = flags;
    window->callback      = callback;
    window->callbackData  = callbackData;
    window->mode          = GR_WINDOW_MODE_WINDOWED;
    ++s_liveCount;

    // Registered again for every window: a failure means an earlier window
    // registered it already.
    WNDCLASSW wc     = {};
    wc.style         = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc   = GrWindowProc;
    wc.hInstance     = instance;
    wc.hIcon         = icon;
    // Nothing draws a cursor of the game's own yet: keep the system's arrow.
    wc.hCursor       = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    wc.lpszClassName = s_className;
    RegisterClassW(&wc);

    wchar_t wideTitle[256];
    OsStrToWide(wideTitle, title, arrsize(wideTitle));
    HWND hwnd = CreateWindowExW(0, s_className, wideTitle, WS_OVERLAPPEDWINDOW, work.left, work.top,
                                work.right - work.left, work.bottom - work.top, nullptr, nullptr, instance, window);
    if (!hwnd) {
        LogPrint(LOG_ERROR, "Graphics: unable to create the device window (error %u)", (unsigned)GetLastError());
        // WM_DESTROY never came, so the count is still raised.
        --s_liveCount;
        MemFree(window);
        return nullptr;
    }
    OsImeSetWindow(hwnd);
    return window;
}

void GrWindowDestroy (GrWindow * window) {
    ASSERT(window);
    // The window procedure frees the object during WM_DESTROY.
    window->ownerDestroying = true;
    DestroyWindow(window->hwnd);
}

OsWindowHandle GrWindowGetHwnd (const GrWindow * window) {
    ASSERT(window);
    return window->hwnd;
}

u32 GrWindowGetMode (const GrWindow * window) {
    ASSERT(window);
    return window->mode;
}

bool GrWindowIsMinimized (const GrWindow * window) {
    ASSERT(window);
    return IsIconic(window->hwnd) != FALSE;
}

void GrWindowSetTitle (GrWindow * window, const char * title) {
    ASSERT(window);
    ASSERT(title);
    SetWindowTextA(window->hwnd, title);
}

void GrWindowShow (GrWindow * window) {
    ASSERT(window);
    bool hide = window->mode == GR_WINDOW_MODE_HIDDEN || s_hiddenForTest;
    ShowWindow(window->hwnd, hide ? SW_HIDE : SW_SHOW);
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
