// AlertBench: one redraw of the alert window against a bare GDI copy of a bitmap of its size to a window.
// The redraw fills the bitmap, draws every control with its texts and copies it to
// the window; the reference only copies. The goal is a redraw within one 60 Hz
// frame (16 ms).
#include "Bench.h"

#include "Game/Alert/Alert.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Services/Language.h"
#include "Base/Services/Url.h"

static const unsigned kRedraws   = 200;
static const double   kFrameMs   = 16.0;

static LRESULT CALLBACK BenchWndProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// A plain window with the alert's client size and a 24-bit top-down bitmap of
// that size, copied to it kRedraws times.
static double BareBlit (int width, int height) {
    WNDCLASSA wc     = {};
    wc.lpfnWndProc   = BenchWndProc;
    wc.hInstance     = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AlertBenchReference";
    RegisterClassA(&wc);
    RECT frame = { 0, 0, width, height };
    AdjustWindowRect(&frame, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, FALSE);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "Reference", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window)
        return 0;

    BITMAPINFO info              = {};
    info.bmiHeader.biSize        = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth       = (width + 3) & ~3;
    info.bmiHeader.biHeight      = -height;
    info.bmiHeader.biPlanes      = 1;
    info.bmiHeader.biBitCount    = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *  bits                 = nullptr;
    HDC     screen               = GetDC(window);
    HBITMAP bitmap               = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC     memDc                = CreateCompatibleDC(screen);
    HGDIOBJ old                  = SelectObject(memDc, bitmap);
    ReleaseDC(window, screen);

    double seconds = BenchTime([&] {
        for (unsigned i = 0; i < kRedraws; ++i) {
            HDC dc = GetDC(window);
            BitBlt(dc, 0, 0, width, height, memDc, 0, 0, SRCCOPY);
            ReleaseDC(window, dc);
        }
        GdiFlush();
    });

    SelectObject(memDc, old);
    DeleteDC(memDc);
    DeleteObject(bitmap);
    DestroyWindow(window);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    return seconds;
}

int main () {
    OsSetLanguage(0);
    CAlertWindow * alert = AlertOpenForTest("The graphics device could not be started. Please update the drivers "
                                            "of your video card and try again.",
                                            "Do you want to open the help page?", URL_ID_SUPPORT);
    if (!alert) {
        printf("AlertBench: no alert window (no display?)\n");
        return 1;
    }
    RECT client = {};
    GetClientRect(AlertHandleForTest(alert), &client);

    double redraw = BenchTime([&] {
        for (unsigned i = 0; i < kRedraws; ++i)
            AlertRedrawForTest(alert);
        GdiFlush();
    });
    AlertDestroyForTest(alert);
    double blit = BareBlit(client.right, client.bottom);

    printf("alert window %ld x %ld pixels, %u redraws per run, best of 5 runs\n", client.right, client.bottom,
           kRedraws);
    BenchReport("alert redraw", redraw, "bare GDI BitBlt", blit, kRedraws);
    double redrawMs = redraw * 1000.0 / kRedraws;
    double blitMs   = blit * 1000.0 / kRedraws;
    printf("alert redraw %.3f ms, bare BitBlt %.3f ms, ratio %.2f; goal: under one %.0f ms frame: %s\n", redrawMs,
           blitMs, blit > 0 ? redraw / blit : 0.0, kFrameMs, redrawMs < kFrameMs ? "met" : "MISSED");
    return 0;
}
