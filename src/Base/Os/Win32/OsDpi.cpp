// OsDpi: screen size, DPI and logical units of the native windows; minimising the game window.
#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include <windows.h>

static unsigned s_dpiForTest;

unsigned OsDpiFromMonitor (unsigned dpiX, unsigned dpiY) {
    unsigned dpi = dpiX < dpiY ? dpiX : dpiY;
    return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int OsDpiScale (int logical, unsigned dpi) {
    return (int)((i64)logical * (i64)dpi / USER_DEFAULT_SCREEN_DPI);
}

int OsDpiUnscale (int pixels, unsigned dpi) {
    // A record can only come from a window with a DPI, but 0 must not divide.
    if (!dpi)
        return pixels;
    return (int)((i64)pixels * USER_DEFAULT_SCREEN_DPI / (i64)dpi);
}

unsigned OsGetPrimaryDpi () {
    if (s_dpiForTest)
        return s_dpiForTest;

    // The entry exists from Windows 8.1 on; resolved once.
    typedef HRESULT (WINAPI * GetDpiProc)(HMONITOR, int, UINT *, UINT *);
    static bool       s_resolved;
    static GetDpiProc s_getDpi;
    if (!s_resolved) {
        s_resolved     = true;
        HMODULE shcore = LoadLibraryA("Shcore.dll");
        s_getDpi       = shcore ? (GetDpiProc)(void *)GetProcAddress(shcore, "GetDpiForMonitor") : nullptr;
    }
    if (!s_getDpi)
        return USER_DEFAULT_SCREEN_DPI;

    const POINT origin  = { 0, 0 };
    HMONITOR    monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    UINT        dpiX = 0, dpiY = 0;
    const int   effectiveDpi = 0;
    if (!monitor || FAILED(s_getDpi(monitor, effectiveDpi, &dpiX, &dpiY)))
        return USER_DEFAULT_SCREEN_DPI;
    return OsDpiFromMonitor(dpiX, dpiY);
}

float OsGetDpiScale () {
    return (float)OsGetPrimaryDpi() / USER_DEFAULT_SCREEN_DPI;
}

void OsGetScreenSize (int * width, int * height) {
    if (width)
        *width = GetSystemMetrics(SM_CXSCREEN);
    if (height)
        *height = GetSystemMetrics(SM_CYSCREEN);
}

void OsWindowCenter (OsWindowHandle window) {
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return;
    int screenWidth, screenHeight;
    OsGetScreenSize(&screenWidth, &screenHeight);
    int x = (screenWidth - (rect.right - rect.left)) / 2;
    int y = (screenHeight - (rect.bottom - rect.top)) / 2;
    SetWindowPos(window, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool OsWindowMinimize (OsWindowHandle window) {
    if (!IsWindow(window) || IsIconic(window))
        return false;
    ShowWindow(window, SW_MINIMIZE);
    return true;
}

void OsWindowRestore (OsWindowHandle window) {
    if (IsWindow(window))
        ShowWindow(window, SW_RESTORE);
}

void OsWindowSetDpiForTest (unsigned dpi) {
    s_dpiForTest = dpi;
}
