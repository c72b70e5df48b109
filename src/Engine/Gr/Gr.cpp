// Gr: the graphics device as the shell needs it before the renderer exists.
// LEAST STAND-IN: a window without a Direct3D device; the graphics core replaces the device, the adapter query
// and the counters.
#include "Engine/Gr/Gr.h"

#include "Base/Os/Win32/OsIme.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include <windows.h>

// The single-instance rule looks for windows of this system by the class
// prefix "Orvane" and the product title.
static const wchar_t s_className[] = L"Orvane_Dx_Window_Class";

#define GR_DEFAULT_WIDTH    1024
#define GR_DEFAULT_HEIGHT   768
#define GR_DEFAULT_REFRESH  60

struct GrDevice {
    HWND window;
    u32  mode;
    u32  metrics[GR_METRICS];
    // Set while GrDeviceDestroy closes the window: only a close by the
    // user means the program should end.
    bool closing;
};

static GrDevice * s_default;
static bool       s_classRegistered;
static bool       s_hiddenForTest;
static bool       s_failCreateForTest;

//============================================================================
// Window
//============================================================================
static LRESULT CALLBACK GrWndProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = OsInputWndProc(window, message, wParam, lParam);

    if (message == WM_DESTROY) {
        OsImeWindowDestroyed(window);
        GrDevice * device = (GrDevice *)GetWindowLongPtrW(window, GWLP_USERDATA);
        // The input poll of the main context turns this into the quit event.
        if (!device || !device->closing)
            PostQuitMessage(0);
    }
    else if (message == WM_NCDESTROY) {
        GrDevice * device = (GrDevice *)GetWindowLongPtrW(window, GWLP_USERDATA);
        if (device)
            device->window = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }

    return handled ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

static bool RegisterDeviceClass () {
    if (s_classRegistered)
        return true;
    WNDCLASSW wc     = {};
    wc.style         = CS_DBLCLKS;
    wc.lpfnWndProc   = GrWndProc;
    wc.hInstance     = GetModuleHandleW(nullptr);
    wc.hCursor       = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    wc.hIcon         = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIconW(nullptr, (LPCWSTR)IDI_WINLOGO);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = s_className;
    s_classRegistered = RegisterClassW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return s_classRegistered;
}

static u32 QueryRefreshRate () {
    DEVMODEW mode = {};
    mode.dmSize   = sizeof(mode);
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return GR_DEFAULT_REFRESH;
    // 0 and 1 stand for the hardware's default rate, which the system does not name.
    if (mode.dmDisplayFrequency <= 1)
        return GR_DEFAULT_REFRESH;
    return mode.dmDisplayFrequency;
}

//============================================================================
// Device
//============================================================================
GrDevice * GrDeviceCreate () {
    if (s_failCreateForTest) {
        LogPrint(LOG_ERROR, "Graphics: unable to create the device window (refused for a test)");
        return nullptr;
    }
    if (!RegisterDeviceClass()) {
        LogPrint(LOG_ERROR, "Graphics: unable to register the window class (error %u)", (unsigned)GetLastError());
        return nullptr;
    }

    DWORD style = WS_OVERLAPPEDWINDOW | (s_hiddenForTest ? 0 : WS_VISIBLE);
    RECT  frame = { 0, 0, GR_DEFAULT_WIDTH, GR_DEFAULT_HEIGHT };
    AdjustWindowRect(&frame, style, FALSE);

    GrDevice * device = (GrDevice *)MEM_ALLOCZ(sizeof(GrDevice));
    device->mode      = GR_MODE_WINDOWED;

    u32 caps = 0;
    u64 memory = 0;
    GrGetAdapterInfo(0, 0, 0, nullptr, &caps, &memory);
    device->metrics[GR_METRIC_CAPS]          = caps;
    device->metrics[GR_METRIC_VIDEO_MEMORY]  = memory > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)memory;
    device->metrics[GR_METRIC_REFRESH_RATE]  = QueryRefreshRate();

    wchar_t title[arrsize(PRODUCT_TITLE)];
    StrFromUtf8(title, PRODUCT_TITLE, arrsize(title));
    // The input-method bridge chooses its path before the window exists, so
    // that the window's first messages already reach it.
    OsImeInitialize();
    HWND window = CreateWindowExW(0, s_className, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        LogPrint(LOG_ERROR, "Graphics: unable to create the device window (error %u)", (unsigned)GetLastError());
        MemFree(device);
        return nullptr;
    }
    device->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)device);
    OsImeSetWindow(window);

    if (!s_default)
        s_default = device;
    return device;
}

void GrDeviceDestroy (GrDevice * device) {
    if (!device)
        device = s_default;
    if (!device)
        return;
    if (device->window) {
        device->closing = true;
        DestroyWindow(device->window);
    }
    if (device == s_default)
        s_default = nullptr;
    MemFree(device);
}

static GrDevice * Resolve (GrDevice * device) {
    return device ? device : s_default;
}

u32 GrDeviceGetMetric (GrDevice * device, unsigned metric) {
    ASSERT(metric < GR_METRICS);
    device = Resolve(device);
    return device ? device->metrics[metric] : 0;
}

u32 GrDeviceGetMode (GrDevice * device) {
    device = Resolve(device);
    return device ? device->mode : GR_MODES;
}

OsWindowHandle GrDeviceGetWindow (GrDevice * device) {
    device = Resolve(device);
    return device ? device->window : nullptr;
}

// GrDeviceIsCreated is the graphics device's (GrDev.cpp); it asks this one
// too while the shell still opens its window here.
bool GrLeastDeviceIsCreated () {
    return s_default != nullptr;
}

//============================================================================
// Adapter
//============================================================================
bool GrGetAdapterInfo (unsigned interfaceId, unsigned adapter, unsigned flags, wchar_t * description, u32 * caps,
                       u64 * videoMemory) {
    (void)flags;
    if (description)
        description[0] = 0;
    // Capabilities and memory are learnt from the renderer's interface,
    // which does not exist yet: report none rather than guess.
    if (caps)
        *caps = 0;
    if (videoMemory)
        *videoMemory = 0;
    if (interfaceId != 0)
        return false;

    DISPLAY_DEVICEW display = {};
    display.cb              = sizeof(display);
    if (!EnumDisplayDevicesW(nullptr, adapter, &display, 0))
        return false;
    if (description)
        StrCopy(description, (const wchar_t *)display.DeviceString, GR_ADAPTER_DESC_CHARS);
    return true;
}

//============================================================================
// Test seams
//============================================================================
void GrSetHiddenForTest (bool hidden) {
    s_hiddenForTest = hidden;
}

void GrFailCreateForTest (bool fail) {
    s_failCreateForTest = fail;
}

void GrSetMetricForTest (GrDevice * device, unsigned metric, u32 value) {
    ASSERT(metric < GR_METRICS);
    device = Resolve(device);
    ASSERT(device);
    device->metrics[metric] = value;
}
