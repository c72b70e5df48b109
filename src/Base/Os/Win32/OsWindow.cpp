// OsWindow: the registry of native windows, their procedure, painting through a memory bitmap, fonts and text lines.
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/OsLocale.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <windows.h>

#define OS_WINDOW_CLASS "Orvane_Dialog_Class"
#define OS_WINDOW_TIMER 1

struct OsWindowFont {
    HFONT font;
    int   height;       // logical (96-DPI) units
    bool  bold;
    bool  underline;
};

struct OsWindowData {
    HBITMAP               bitmap;
    int                   bitmapWidth;
    int                   bitmapHeight;
    u8 *                  pixels;
    HDC                   memDc;          // only while a paint is in progress
    TArray<OsWindowFont>  fonts { 16 };
    OsWindow *            owner;
    int                   logicalWidth;
    int                   logicalHeight;
    unsigned              dpi;
    u32                   style;
    HWND                  window;
};

// Everything here belongs to the thread that created the windows.
static TArray<OsWindowData> s_records;
static TArray<unsigned>     s_free;
static HWND                 s_appWindow;
static bool                 s_classRegistered;
static bool                 s_hiddenForTest;

static OsWindowData * Record (unsigned index) {
    return index < s_records.Count() && s_records[index].owner ? &s_records[index] : nullptr;
}

static OsWindowData * OwnerRecord (OsWindow * owner) {
    ASSERT(owner);
    OsWindowData * data = Record(owner->m_windowIndex);
    ASSERT(data && data->owner == owner);
    return data;
}

static void DeleteFonts (OsWindowData * data) {
    for (unsigned i = data->fonts.Count(); i--; )
        DeleteObject(data->fonts[i].font);
    data->fonts.SetCountExact(0);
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
    for (OsWindowFont & font : data->fonts) {
        HFONT created = OsWindowCreateFont(OsDpiScale(font.height, dpi), font.bold, font.underline);
        if (!created)
            continue;
        DeleteObject(font.font);
        font.font = created;
    }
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
        FreeRecord(index);
        return false;
    }
    s_records[index].window = window;
    return true;
}

void OsWindowDestroy (OsWindow * owner) {
    OsWindowData * data = OwnerRecord(owner);
    unsigned       index = owner->m_windowIndex;
    if (data->bitmap) {
        DeleteObject(data->bitmap);
        data->bitmap = nullptr;
        data->pixels = nullptr;
    }
    DeleteFonts(data);
    ASSERT(!data->memDc);
    if (data->window) {
        HWND window = data->window;
        DestroyWindow(window);
    }
    FreeRecord(index);
}

bool OsWindowClose (OsWindow * owner) {
    OsWindowData * data = OwnerRecord(owner);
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
    OsWindowData * data = OwnerRecord(owner);
    if (data->window)
        SetTimer(data->window, OS_WINDOW_TIMER, ms, nullptr);
}

void OsWindowStopTimer (OsWindow * owner) {
    OsWindowData * data = OwnerRecord(owner);
    if (data->window)
        KillTimer(data->window, OS_WINDOW_TIMER);
}

void OsWindowRedraw (OsWindow * owner) {
    OsWindowData * data = OwnerRecord(owner);
    if (data->window)
        Paint(owner->m_windowIndex, false);
}

OsWindowHandle OsWindowGetHandle (OsWindow * owner) {
    return OwnerRecord(owner)->window;
}

unsigned OsWindowGetDpi (OsWindow * owner) {
    return OwnerRecord(owner)->dpi;
}

OsWindowHandle OsGetAppWindow () {
    return s_appWindow;
}

//============================================================================
// Fonts
//============================================================================
HFONT OsWindowCreateFont (int pixelHeight, bool bold, bool underline) {
    // Every supported system is NT-based, so the 9x copy of the default GUI font is not needed.
    int absHeight = pixelHeight < 0 ? -pixelHeight : pixelHeight;
    return CreateFontA(pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET,
                       OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                       absHeight < 21 ? "MS Shell Dlg" : nullptr);
}

unsigned OsWindowAddFont (OsWindow * owner, int logicalHeight, bool bold, bool underline) {
    OsWindowData * data = OwnerRecord(owner);
    OsWindowFont   font;
    font.font      = OsWindowCreateFont(OsDpiScale(logicalHeight, data->dpi), bold, underline);
    font.height    = logicalHeight;
    font.bold      = bold;
    font.underline = underline;
    return data->fonts.Add(font);
}

static const OsWindowFont * Font (OsWindowData * data, unsigned font) {
    return font < data->fonts.Count() && data->fonts[font].font ? &data->fonts[font] : nullptr;
}

int OsWindowGetFontHeight (OsWindow * owner, unsigned font) {
    const OsWindowFont * entry = Font(OwnerRecord(owner), font);
    if (!entry)
        return 0;
    return entry->height < 0 ? -entry->height : entry->height;
}

unsigned OsWindowGetFontSizeClass (OsWindow * owner, unsigned font) {
    if (OsGetCodePageCharset() == OS_CHARSET_OTHER || OsGetLanguage() == OS_LANGUAGE_ENGLISH)
        return 0;
    int height = OsWindowGetFontHeight(owner, font);
    return height <= 11 ? 1 : height <= 17 ? 2 : 3;
}

//============================================================================
// Text
//============================================================================
static bool BreaksAnywhere (unsigned codePage) {
    return codePage == 932 || codePage == 949 || codePage == 950 || codePage == 936;
}

unsigned OsWindowWrapLine (const char * line, unsigned lineBytes, unsigned fitChars, unsigned codePage) {
    ASSERT(line);
    unsigned cut   = 0;
    unsigned first = 0;     // bytes of the first character: where the second one starts
    for (unsigned chars = 0; chars < fitChars && cut < lineBytes; ++chars) {
        cut += IsDBCSLeadByteEx(codePage, (BYTE)line[cut]) && cut + 1 < lineBytes ? 2 : 1;
        if (!chars)
            first = cut;
    }
    if (cut >= lineBytes)
        return lineBytes;
    if (!cut) {
        // Nothing fits: one character anyway, or a caller stepping through
        // the text by next would never move on.
        return IsDBCSLeadByteEx(codePage, (BYTE)line[0]) && lineBytes > 1 ? 2 : 1;
    }
    if (!BreaksAnywhere(codePage)) {
        for (unsigned pos = cut; pos >= first; --pos) {
            if (line[pos] == ' ')
                return pos;
        }
    }
    return cut;
}

const char * OsWindowNextLine (const char * text, unsigned drawnBytes) {
    ASSERT(text);
    const char * next = text + drawnBytes;
    while (*next == ' ')
        ++next;
    if (*next == '\n')
        ++next;
    return next;
}

static unsigned LineBytes (const char * text) {
    const char * end = text;
    while (*end && *end != '\n')
        ++end;
    return (unsigned)(end - text);
}

// Characters of the line that fit in the width, counted as the system's
// characters (a double-byte character is one).
static unsigned FitChars (HDC dc, const char * line, unsigned lineBytes, int width) {
    if (!lineBytes)
        return 0;
    int      wideChars = MultiByteToWideChar(CP_ACP, 0, line, (int)lineBytes, nullptr, 0);
    wchar_t  stackBuffer[512];
    wchar_t * wide = wideChars <= (int)arrsize(stackBuffer) ? stackBuffer : (wchar_t *)MEM_ALLOC(wideChars * sizeof(wchar_t));
    MultiByteToWideChar(CP_ACP, 0, line, (int)lineBytes, wide, wideChars);
    int  fit  = 0;
    SIZE size = {};
    if (!GetTextExtentExPointW(dc, wide, wideChars, width < 0 ? 0 : width, &fit, nullptr, &size))
        fit = wideChars;
    if (wide != stackBuffer)
        MemFree(wide);
    return (unsigned)fit;
}

bool OsWindowDrawText (OsWindow * owner, unsigned font, const u8 rgb[3], const OsWindowRect & rect, unsigned flags,
                       const char * text, const char ** next) {
    ASSERT(text);
    ASSERT(rgb);
    if (next)
        *next = text;
    OsWindowData *       data  = OwnerRecord(owner);
    const OsWindowFont * entry = Font(data, font);
    if (!data->memDc || !entry)
        return false;

    unsigned dpi    = data->dpi;
    RECT     pixels = { OsDpiScale(rect.left, dpi), OsDpiScale(rect.top, dpi), OsDpiScale(rect.right, dpi),
                        OsDpiScale(rect.bottom, dpi) };
    HDC      dc     = data->memDc;
    SelectObject(dc, entry->font);

    unsigned bytes = LineBytes(text);
    if (flags & OS_TEXT_WRAP) {
        unsigned fit = FitChars(dc, text, bytes, pixels.right - pixels.left);
        bytes        = OsWindowWrapLine(text, bytes, fit, GetACP());
    }

    UINT align = TA_TOP;
    int  x     = pixels.left;
    int  y     = pixels.top;
    if (flags & OS_TEXT_RIGHT) {
        align |= TA_RIGHT;
        x      = pixels.right;
    }
    else if (flags & OS_TEXT_CENTER) {
        align |= TA_CENTER;
        x      = (pixels.left + pixels.right) / 2;
    }
    else
        align |= TA_LEFT;
    if (flags & OS_TEXT_BOTTOM) {
        align = (align & ~TA_TOP) | TA_BOTTOM;
        y     = pixels.bottom;
    }
    else if (flags & OS_TEXT_VCENTER) {
        int fontHeight = OsDpiScale(entry->height < 0 ? -entry->height : entry->height, dpi);
        int rectHeight = pixels.bottom - pixels.top;
        if (fontHeight < rectHeight)
            y += (rectHeight - fontHeight) / 2;
    }

    SetTextAlign(dc, align);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(rgb[0], rgb[1], rgb[2]));
    ExtTextOutA(dc, x, y, (flags & OS_TEXT_WRAP) ? 0 : ETO_CLIPPED, &pixels, text, bytes, nullptr);

    if (next)
        *next = OsWindowNextLine(text, bytes);
    return true;
}

int OsWindowMeasureText (OsWindow * owner, unsigned font, const char * text) {
    ASSERT(text);
    OsWindowData *       data  = OwnerRecord(owner);
    const OsWindowFont * entry = Font(data, font);
    if (!data->memDc || !entry)
        return 0;
    SelectObject(data->memDc, entry->font);
    SIZE size = {};
    if (!GetTextExtentPoint32A(data->memDc, text, (int)StrLenA(text), &size))
        return 0;
    return OsDpiUnscale(size.cx, data->dpi);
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
