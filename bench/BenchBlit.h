// BenchBlit: the bare GDI reference of the window benchmarks: a bitmap of the window's size copied to a plain window.
#pragma once

#include "Bench.h"

static LRESULT CALLBACK BenchBlitWndProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Seconds for `copies` copies of a 24-bit top-down bitmap of the given client
// size to a plain window of that size; 0 when the window cannot be made.
inline double BenchBareBlit (int width, int height, unsigned copies) {
    WNDCLASSA wc     = {};
    wc.lpfnWndProc   = BenchBlitWndProc;
    wc.hInstance     = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BenchBlitReference";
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
        for (unsigned i = 0; i < copies; ++i) {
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
