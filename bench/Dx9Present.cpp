// Dx9Present: clear, present and read-back of 800 x 600 through the Direct3D 9 back-end against bare Direct3D 9.
#include "Bench.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"

#include <d3d9.h>
#include <string.h>
#include <vector>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_dx9PresentRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 WIDTH   = 800;
const u32 HEIGHT  = 600;
const u32 FRAMES  = 1000;
const u32 READS   = 300;
const u32 COLOR_A = 0xFF336699;
const u32 COLOR_B = 0xFF996633;

u64 s_readSum;

void ReadCallback (void *, u32, const u32 *, const void * bits, u32, const u32 * dims, u32 pitch) {
    // Touch one value per row, as a consumer that copies the rows would reach each.
    if (!bits)
        return;
    for (u32 y = 0; y < dims[1]; ++y)
        s_readSum += *(const u32 *)((const u8 *)bits + (size_t)y * pitch);
}

//============================================================================
// The back-end, driven through its entry as the core drives it
//============================================================================
struct Engine {
    HGrDevice device = nullptr;
    u32       index  = 0;
    // One frame's queue: clear, then present.
    struct Frame {
        DdiCmdClear   clear;
        DdiCmdPresent present;
    } frame = {};

    bool Open () {
        GrWindowSetHiddenForTest(true);
        device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        if (!device)
            return false;
        GrDeviceSetDefault(device);
        index = GrDeviceGetIndex();
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_CAP, 0);
        frame.clear.hdr   = { sizeof(DdiCmdClear), DDI_CMD_CLEAR };
        frame.clear.flags = GR_CLEAR_COLOR | GR_CLEAR_DEPTH;
        frame.present.hdr = { sizeof(DdiCmdPresent), DDI_CMD_PRESENT };
        return GrDeviceValidate(device);
    }
    void Frames (u32 count) {
        for (u32 i = 0; i < count; ++i) {
            frame.clear.color = (i & 1) ? COLOR_A : COLOR_B;
            Dx9DdiEntry(index, sizeof(frame), &frame);
        }
    }
    void Reads (u32 count) {
        DdiCmdReadFrame read = {};
        read.hdr             = { sizeof(read), DDI_CMD_READ_FRAME };
        read.callback        = ReadCallback;
        for (u32 i = 0; i < count; ++i)
            Dx9DdiEntry(index, sizeof(read), &read);
    }
    void Close () { device = HandleCloseSafe(device); }
};

//============================================================================
// The bare program: its own window and device, the same calls without a back-end between
//============================================================================
struct Bare {
    HWND                window = nullptr;
    IDirect3D9 *        d3d    = nullptr;
    IDirect3DDevice9 *  device = nullptr;
    IDirect3DSurface9 * read   = nullptr;

    bool Open () {
        WNDCLASSW wc     = {};
        wc.lpfnWndProc   = DefWindowProcW;
        wc.hInstance     = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Dx9PresentBare";
        RegisterClassW(&wc);
        RECT rect = { 0, 0, (LONG)WIDTH, (LONG)HEIGHT };
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        window         = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                                         rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
        HMODULE module = LoadLibraryA("d3d9.dll");
        typedef IDirect3D9 *(WINAPI * CreateProc)(UINT);
        CreateProc create = module ? (CreateProc)(void *)GetProcAddress(module, "Direct3DCreate9") : nullptr;
        d3d               = create ? create(D3D_SDK_VERSION) : nullptr;
        if (!window || !d3d)
            return false;
        D3DDISPLAYMODE mode;
        d3d->GetAdapterDisplayMode(0, &mode);
        D3DPRESENT_PARAMETERS pp  = {};
        pp.BackBufferWidth        = WIDTH;
        pp.BackBufferHeight       = HEIGHT;
        pp.BackBufferFormat       = mode.Format;
        pp.BackBufferCount        = 1;
        pp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow          = window;
        pp.Windowed               = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device)))
            return false;
        return SUCCEEDED(
            device->CreateOffscreenPlainSurface(WIDTH, HEIGHT, mode.Format, D3DPOOL_SYSTEMMEM, &read, nullptr));
    }
    void Frames (u32 count) {
        for (u32 i = 0; i < count; ++i) {
            device->BeginScene();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, (i & 1) ? COLOR_A : COLOR_B, 1.0f, 0);
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
    void Reads (u32 count) {
        for (u32 i = 0; i < count; ++i) {
            IDirect3DSurface9 * back = nullptr;
            device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            device->GetRenderTargetData(back, read);
            back->Release();
            D3DLOCKED_RECT locked;
            if (SUCCEEDED(read->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                u32 dims[2] = { WIDTH, HEIGHT };
                ReadCallback(nullptr, 0, nullptr, locked.pBits, 0, dims, (u32)locked.Pitch);
                read->UnlockRect();
            }
        }
    }
    void Close () {
        if (read)
            read->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            DestroyWindow(window);
    }
};

} // namespace

int main () {
    Engine engine;
    Bare   bare;
    if (!engine.Open() || !bare.Open()) {
        printf("Dx9Present: skipped, no Direct3D 9 device on this machine\n");
        return 0;
    }
    // Warm both: first frames pay for surfaces and shader set-up.
    engine.Frames(20);
    bare.Frames(20);
    engine.Reads(2);
    bare.Reads(2);

    double engineFrames = BenchTime([&] { engine.Frames(FRAMES); }, 3);
    double bareFrames   = BenchTime([&] { bare.Frames(FRAMES); }, 3);
    BenchReport("back-end clear+present 800x600", engineFrames, "bare Direct3D 9", bareFrames, FRAMES);
    printf("  goal: within 1.1x of the bare program\n");

    double engineReads = BenchTime([&] { engine.Reads(READS); }, 5);
    double bareReads   = BenchTime([&] { bare.Reads(READS); }, 5);
    BenchReport("back-end read-back 800x600", engineReads, "bare GetRenderTargetData+Lock", bareReads, READS);
    printf("  goal: within 1.2x of the bare program\n");
    BenchKeep(s_readSum);

    engine.Close();
    bare.Close();
    return 0;
}
