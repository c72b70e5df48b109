// OsWindow: the registry of native windows, their procedure and painting through a memory bitmap.
#include "Base/Os/Win32/OsWindowInt.h"
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#define OS_WINDOW_CLASS "Orvane_Dialog_Class"
#define OS_WINDOW_TIMER 1

// Everything here belongs to the thread that created the windows.
static TArray<OsWindowData> s_records;
static TArray<unsigned>     s_free;
static HWND                 s_appWindow;
static bool                 s_classRegistered;
static bool                 s_hiddenForTest;

static OsWindowData * Record (unsigned index) {
    return index < s_records.Count() && s_records[index].owner ? &s_records[index] : nullptr;
}

OsWindowData * OsWindowOwnerRecord (OsWindow * owner) {
    ASSERT(owner);
    OsWindowData * data = Record(owner->m_windowIndex);
    ASSERT(data && data->owner == owner);
    return data;
}

//============================================================================
// Painting
//============================================================================
static void Paint (unsigned index, bool wmPaint) {
    OsWindowData * data = Record(index);
    if (!data || !data->window || data->memDc)
        return;
    HWND window = data->window;

    RECT client;
    GetClientRect(window, &client);
    int width  = (client.right + 3) & ~3;
    int height = (client.bottom + 3) & ~3;

    PAINTSTRUCT paint;
    HDC         dc = wmPaint ? BeginPaint(window, &paint) : GetDC(window);
    if (!dc)
        return;

    if (width > 0 && height > 0) {
        if (!data->bitmap || width != data->bitmapWidth || height != data->bitmapHeight) {
            if (data->bitmap)
                DeleteObject(data->bitmap);
            BITMAPINFO info              = {};
            info.bmiHeader.biSize        = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth       = width;
            info.bmiHeader.biHeight      = -height;  // top-down
            info.bmiHeader.biPlanes      = 1;
            info.bmiHeader.biBitCount    = 24;
            info.bmiHeader.biCompression = BI_RGB;
            void * bits                  = nullptr;
            data->bitmap       = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            data->pixels       = data->bitmap ? (u8 *)bits : nullptr;
            data->bitmapWidth  = data->bitmap ? width : 0;
            data->bitmapHeight = data->bitmap ? height : 0;
        }
    }

    HDC memDc = data->bitmap && width > 0 && height > 0 ? CreateCompatibleDC(dc) : nullptr;
    if (memDc) {
        COLORREF face  = GetSysColor(COLOR_BTNFACE);
        u8 *     pixel = data->pixels;
        for (size_t i = 0, count = (size_t)width * height; i < count; ++i, pixel += 3) {
            pixel[0] = GetBValue(face);
            pixel[1] = GetGValue(face);
            pixel[2] = GetRValue(face);
        }
        HGDIOBJ oldBitmap = SelectObject(memDc, data->bitmap);
        HGDIOBJ oldFont   = GetCurrentObject(memDc, OBJ_FONT);
        data->memDc       = memDc;
        data->owner->OnPaint(data->pixels, width, height);
        // The paint operation may have added windows and moved the registry.
        data = Record(index);
        if (data)
            data->memDc = nullptr;
        BitBlt(dc, 0, 0, client.right, client.bottom, memDc, 0, 0, SRCCOPY);
        SelectObject(memDc, oldFont);
        SelectObject(memDc, oldBitmap);
        DeleteDC(memDc);
    }

    if (wmPaint)
        EndPaint(window, &paint);
    else
        ReleaseDC(window, dc);
}

//============================================================================
// Window procedure
//============================================================================
static bool IsPositionRecord (u32 type) {
    switch (type) {
        case OS_INPUT_BUTTON_DOWN:
        case OS_INPUT_MOUSE_MOVE:
        case OS_INPUT_BUTTON_UP:
        case OS_INPUT_WHEEL:
        case OS_INPUT_TOUCH_DOWN:
        case OS_INPUT_TOUCH_MOVE:
        case OS_INPUT_TOUCH_UP:
            return true;
        default:
            return false;
    }
}

static void EnableNonClientScaling (HWND window) {
    typedef BOOL (WINAPI * EnableProc)(HWND);
    HMODULE user = GetModuleHandleA("User32.dll");
    EnableProc proc = user ? (EnableProc)(void *)GetProcAddress(user, "EnableNonClientDpiScaling") : nullptr;
    if (proc)
        proc(window);
}

static void ChangeDpi (unsigned index, WPARAM wParam, LPARAM lParam) {
    OsWindowData * data = Record(index);
    unsigned       x    = LOWORD(wParam);
    unsigned       y    = HIWORD(wParam);
    unsigned       dpi  = x < y ? x : y;
    // A zero DPI would make every later conversion divide by zero.
    if (!data || !dpi)
        return;
    data->dpi = dpi;
    OsWindowScaleFonts(data, dpi);
    const RECT * suggested = (const RECT *)lParam;
    if (suggested)
        SetWindowPos(data->window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(data->window, nullptr, FALSE);
}

static LRESULT CALLBACK WndProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        EnableNonClientScaling(window);

    if (message == WM_CREATE) {
        const CREATESTRUCTA * create = (const CREATESTRUCTA *)lParam;
        unsigned              index  = (unsigned)(uintptr_t)create->lpCreateParams;
        s_appWindow                  = window;
        // Stored one up, so that 0 means a window of no record.
        SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)index + 1);
        if (OsWindowData * data = Record(index))
            data->window = window;
    }

    LONG_PTR stored = GetWindowLongPtrA(window, GWLP_USERDATA);
    if (!stored)
        return DefWindowProcA(window, message, wParam, lParam);
    unsigned index   = (unsigned)(stored - 1);
    bool     handled = false;

    switch (message) {
        case WM_DESTROY:
            if (s_appWindow == window)
                s_appWindow = nullptr;
            if (OsWindowData * data = Record(index); data && data->window == window)
                data->window = nullptr;
            break;
        case WM_PAINT:
            Paint(index, true);
            handled = true;
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU)
                handled = true;
            break;
        case WM_ACTIVATEAPP:
            SetPriorityClass(GetCurrentProcess(), wParam ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
            break;
        case WM_LBUTTONDOWN:
            SetCapture(window);
            break;
        case WM_LBUTTONUP:
            ReleaseCapture();
            break;
        case WM_DPICHANGED:
            ChangeDpi(index, wParam, lParam);
            break;
        case WM_CLOSE:
            // The translation destroys the window; the default would try again.
            handled = true;
            break;
    }

    OsInputMsg input = {};
    input.window     = window;
    input.message    = message;
    input.wParam     = (u32)wParam;
    input.lParam     = (u32)lParam;
    OsInputRecord record;
    if (OsInputTranslateOne(input, &record)) {
        OsWindowData * data = Record(index);
        if (data) {
            if (IsPositionRecord(record.type)) {
                record.x = OsDpiUnscale(record.x, data->dpi);
                record.y = OsDpiUnscale(record.y, data->dpi);
            }
            data->owner->OnInput(record);
        }
    }

    return handled ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

//============================================================================
// Registry
//============================================================================
static bool RegisterWindowClass () {
    if (s_classRegistered)
        return true;
    WNDCLASSA wc     = {};
    wc.lpfnWndProc   = WndProc;
    wc.hInstance     = GetModuleHandleA(nullptr);
    wc.hCursor       = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hIcon         = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_WINLOGO);
    wc.lpszClassName = OS_WINDOW_CLASS;
    s_classRegistered = RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    if (!s_classRegistered)
        LogPrint(LOG_ERROR, "OsWindow: RegisterClassA() failed with GetLastError() %x", (unsigned)GetLastError());
    return s_classRegistered;
}

static unsigned TakeRecord () {
    if (s_free.Count())
        return s_free.Pop();
    s_records.PushSlot();
    return s_records.Count() - 1;
}

static void FreeRecord (unsigned index) {
    OsWindowData & data = s_records[index];
    data.owner          = nullptr;
    data.window         = nullptr;
    s_free.Add(index);
    if (s_free.Count() == s_records.Count()) {
        s_records.SetCountExact(0);
        s_free.SetCountExact(0);
    }
}

bool OsWindowCreate (OsWindow * owner, const char * title, int logicalWidth, int logicalHeight, bool sysMenu) {
    ASSERT(owner);
    ASSERT(title);
    if (!RegisterWindowClass())
        return false;

    unsigned dpi    = OsGetPrimaryDpi();
    int      width  = OsDpiScale(logicalWidth, dpi);
    int      height = OsDpiScale(logicalHeight, dpi);
    u32      style  = WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX | (sysMenu ? WS_SYSMENU : 0);
    if (s_hiddenForTest)
        style &= ~WS_VISIBLE;

    RECT frame = { 0, 0, width, height };
    AdjustWindowRect(&frame, style, FALSE);
    int screenWidth, screenHeight;
    OsGetScreenSize(&screenWidth, &screenHeight);
    int outerWidth  = frame.right - frame.left;
    int outerHeight = frame.bottom - frame.top;
    int x           = (screenWidth - outerWidth) / 2;
    int y           = (screenHeight - outerHeight) / 2;

    unsigned       index = TakeRecord();
    OsWindowData & data  = s_records[index];
    data.bitmap          = nullptr;
    data.bitmapWidth     = 0;
    data.bitmapHeight    = 0;
    data.pixels          = nullptr;
    data.memDc           = nullptr;
    data.fonts.SetCountExact(0);
    data.owner           = owner;
    data.logicalWidth    = logicalWidth;
    data.logicalHeight   = logicalHeight;
    data.dpi             = dpi;
    data.style           = style;
    data.window          = nullptr;
    owner->m_windowIndex = index;

    HWND window = CreateWindowExA(0, OS_WINDOW_CLASS, title, style, x < 0 ? 0 : x, y < 0 ? 0 : y, outerWidth,
                                  outerHeight, nullptr, nullptr, GetModuleHandleA(nullptr), (void *)(uintptr_t)index);
    if (!window) {
        // The callers only say that a window is missing; the system's reason
        // (no display, no desktop) is what tells a broken set-up apart.
        LogPrint(LOG_ERROR, "OsWindow: CreateWindowExA() failed with GetLastError() %x", (unsigned)GetLastError());
        FreeRecord(index);
        return false;
    }
    s_records[index].window = window;
    return true;
}

void OsWindowDestroy (OsWindow * owner) {
    OsWindowData * data = OsWindowOwnerRecord(owner);
    unsigned       index = owner->m_windowIndex;
    if (data->bitmap) {
        DeleteObject(data->bitmap);
        data->bitmap = nullptr;
        data->pixels = nullptr;
    }
    OsWindowDeleteFonts(data);
    ASSERT(!data->memDc);
    if (data->window) {
        HWND window = data->window;
        DestroyWindow(window);
    }
    FreeRecord(index);
}

bool OsWindowClose (OsWindow * owner) {
    OsWindowData * data = OsWindowOwnerRecord(owner);
    if (!data->window)
        return false;
    return DestroyWindow(data->window) != 0;
}

bool OsWindowPump (bool wait) {
    bool any = false;
    for (const OsWindowData & data : s_records)
        any |= data.owner && data.window;
    if (!any)
        return false;

    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // By index: an idle call may create or destroy windows.
        for (unsigned i = 0; i < s_records.Count(); ++i) {
            OsWindowData * data = Record(i);
            if (data && data->window)
                data->owner->OnIdle();
        }
        if (!wait)
            return true;
    }
    if (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

void OsWindowStartTimer (OsWindow * owner, unsigned ms) {
    OsWindowData * data = OsWindowOwnerRecord(owner);
    if (data->window)
        SetTimer(data->window, OS_WINDOW_TIMER, ms, nullptr);
}

void OsWindowStopTimer (OsWindow * owner) {
    OsWindowData * data = OsWindowOwnerRecord(owner);
    if (data->window)
        KillTimer(data->window, OS_WINDOW_TIMER);
}

void OsWindowRedraw (OsWindow * owner) {
    OsWindowData * data = OsWindowOwnerRecord(owner);
    if (data->window)
        Paint(owner->m_windowIndex, false);
}

OsWindowHandle OsWindowGetHandle (OsWindow * owner) {
    return OsWindowOwnerRecord(owner)->window;
}

unsigned OsWindowGetDpi (OsWindow * owner) {
    return OsWindowOwnerRecord(owner)->dpi;
}

OsWindowHandle OsGetAppWindow () {
    return s_appWindow;
}

//============================================================================
// Test seams
//============================================================================
void OsWindowSetHiddenForTest (bool hidden) {
    s_hiddenForTest = hidden;
}

unsigned OsWindowRecordCountForTest () {
    return s_records.Count();
}

unsigned OsWindowFreeCountForTest () {
    return s_free.Count();
}
