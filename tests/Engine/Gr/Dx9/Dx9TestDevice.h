// Dx9TestDevice: a context holding a real Direct3D 9 device on a hidden window, for the tests of the modules
// that work on a made device (buffers, state, textures) without going through the device's own creation.
#pragma once

#include "Engine/Event/EvtGr.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Dx9TestBinding.h"

#include <d3d9.h>
#include <windows.h>

// The back-end this program draws with, handed to the graphics core before any device, and the event side's
// hook for its reset reports, as the game's start-up does both (GrDdi.h rules 1 and 5).
static const bool s_dx9TestDeviceRegistered =
    (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), EventGrInstallResetHook(), true);

class Dx9TestDevice {
public:
    // A windowed device with a width x height back buffer, D24S8 depth and hardware vertex processing when
    // the adapter has it; Ok() tells whether it was made.
    explicit Dx9TestDevice (u32 width = 64, u32 height = 64) {
        m_context = new DxContext();
        // The real core answers upcalls unless a test hands the context a table of its own.
        m_context->upcalls         = GrGetUpcallTable();
        m_context->frameNumber     = 1;
        m_context->devRenderTarget = 0xFFFFFFFF;
        m_context->frustumId       = 0xFFFFFFFF;
        m_context->shaderQuality   = 3;
        Dx9TestKeepBinding();
        if (!Dx9BindAcquire() || !Dx9EnumGetDevice(0, &m_context->info))
            return;
        WNDCLASSW wc     = {};
        wc.lpfnWndProc   = DefWindowProcW;
        wc.hInstance     = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Dx9TestDeviceClass";
        RegisterClassW(&wc);
        m_window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, (int)width, (int)height,
                                   nullptr, nullptr, wc.hInstance, nullptr);
        if (!m_window)
            return;
        D3DPRESENT_PARAMETERS pp  = {};
        pp.BackBufferWidth        = width;
        pp.BackBufferHeight       = height;
        pp.BackBufferFormat       = D3DFMT_X8R8G8B8;
        pp.BackBufferCount        = 1;
        pp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow          = m_window;
        pp.Windowed               = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.Flags                  = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        pp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
        IDirect3D9 * d3d          = Dx9BindGet();
        DWORD        vp = (m_context->info.capFlags & DEVCAP_HW_TNL) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                     : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        if (FAILED(d3d->CreateDevice(m_context->info.adapter, D3DDEVTYPE_HAL, m_window, vp, &pp,
                                     &m_context->device)))
            m_context->device = nullptr;
        m_context->softwareVp = vp == D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        m_context->hasStencil = 1;
        if (m_context->device)
            m_context->device->GetDisplayMode(0, &m_context->deviceDisplayMode);
    }

    ~Dx9TestDevice () {
        if (m_context->device)
            m_context->device->Release();
        delete m_context;
        if (m_window)
            DestroyWindow(m_window);
        Dx9BindRelease();
    }

    Dx9TestDevice (const Dx9TestDevice &)             = delete;
    Dx9TestDevice & operator= (const Dx9TestDevice &) = delete;

    bool               Ok () const { return m_context->device != nullptr; }
    DxContext *        Context () const { return m_context; }
    IDirect3DDevice9 * Device () const { return m_context->device; }

private:
    DxContext * m_context = nullptr;
    HWND        m_window  = nullptr;
};

// The graphics core's own Direct3D 9 device in a hidden window of width x
// height, the default device, not yet validated; earlier tests' device state
// forgotten. Null where the machine has no Direct3D 9.
inline HGrDevice Dx9TestCoreDevice (u32 width, u32 height) {
    GrDeviceResetForTest();
    GrWindowSetHiddenForTest(true);
    Dx9TestKeepBinding();
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (!device)
        return nullptr;
    GrDeviceSetDefault(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
    return device;
}
