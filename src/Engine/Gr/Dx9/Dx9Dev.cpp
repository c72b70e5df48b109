// Dx9Dev: the life of one Direct3D 9 device: creation, resets, display settings, gamma and teardown.
#include "Engine/Gr/Dx9/Dx9Dev.h"

#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx/DxDdi.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9DevInt.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrDdiWindow.h"
#include "Engine/Gr/GrDev.h"

#include <math.h>
#include <stdio.h>
#include <wchar.h>

using namespace Dx9DevUpcall;

// An update, a teardown or a reset through the window is running: the window's notifications that the work
// itself causes (moves, sizes) must not start another.
static bool s_updating;
// The crash report gets the device information once per process.
static bool s_infoPrinted;

// Update bits of the core's pending word.
enum {
    UPDATE_COLOR_BITS  = 0x1,
    UPDATE_CLIP_PLANES = 0x2,
    UPDATE_RESET       = 0x4,
    UPDATE_DIALOG_BOX  = 0x8,
    UPDATE_FRAME_CAP   = 0x10,
    UPDATE_GAMMA       = 0x20,
    UPDATE_DISPLAY     = 0x80,
    UPDATE_MULTISAMPLE = 0x100,
    UPDATE_PLACE       = 0x400,
    UPDATE_REFRESH     = 0x800,
    UPDATE_SHADERS     = 0x1000,
    UPDATE_SIZE        = 0x2000,
    UPDATE_FILTERING   = 0x4000,
    UPDATE_MIP_SKIP    = 0x8000,
    UPDATE_TITLE       = 0x10000,
    UPDATE_TRILINEAR   = 0x20000,
    UPDATE_VIEWPORT    = 0x40000,
    UPDATE_TO_CORNER   = 0x80000,
    // Every bit whose change needs the device made again or reset.
    UPDATE_RECREATE = 0x2B8D,
};

// Capabilities command 6 may take away.
#define DEV_ALLOW_DISABLE (DEVCAP_PS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_VS_1_1)

//============================================================================
// Surfaces and resources
//============================================================================
bool Dx9DevIs32Bit (u32 d3dFormat) {
    return d3dFormat == D3DFMT_R8G8B8 || d3dFormat == D3DFMT_A8R8G8B8 || d3dFormat == D3DFMT_X8R8G8B8;
}

u32 Dx9DevSurfaceBytes (const D3DSURFACE_DESC & desc) {
    u32 bytes;
    switch (desc.Format) {
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_D16:
        case D3DFMT_D16_LOCKABLE:
        case D3DFMT_D15S1:
            bytes = 2;
            break;
        case D3DFMT_R8G8B8:
            bytes = 3;
            break;
        default:
            bytes = 4;
            break;
    }
    return desc.Width * desc.Height * bytes;
}

void Dx9DevHoldSurfaces (DxContext * context) {
    if (!context->backBuffer)
        DX9_ASSERT_RESULT(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &context->backBuffer));
    // A device without a depth buffer answers "not found"; that is no fault.
    if (!context->defaultDepth && FAILED(context->device->GetDepthStencilSurface(&context->defaultDepth)))
        context->defaultDepth = nullptr;
}

// Everything made on the device but the shaders (unless asked) and the device itself.
static void ReleaseResources (DxContext * context, bool withShaders) {
    if (withShaders)
        Dx9ShaderDestroyAll(context);
    Dx9FvfReleaseDeclarations(context);
    Dx9BufferReleaseAll(context);
    Dx9TexReleaseDefaultPool(context, withShaders);
    Dx9DevReleaseSurface(&context->targetDepth);
    context->targetDepthWidth  = 0;
    context->targetDepthHeight = 0;
}

static void ReleaseSurfaces (DxContext * context, bool teardown) {
    Dx9DevReleaseSurface(&context->backBuffer);
    Dx9DevReleaseSurface(&context->defaultDepth);
    Dx9DevReleaseSurface(&context->readSurface);
    context->readWidth = context->readHeight = context->readFormat = 0;
    if (!teardown)
        return;
    if (context->perfHud) {
        Dx9PerfHudDestroy(context->perfHud);
        context->perfHud = nullptr;
    }
    if (context->device) {
        context->device->Release();
        context->device = nullptr;
    }
}

//============================================================================
// Display mode, window placement, gamma
//============================================================================
u32 Dx9DevDesktopRefresh () {
    DEVMODEW mode = {};
    mode.dmSize   = sizeof(mode);
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return 60;
    // 0 and 1 stand for the hardware's default rate, which the system does not name.
    return mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency : 60;
}

static void ReadAdapterMode (DxContext * context, CGrWindow * window) {
    D3DDISPLAYMODE mode = {};
    HRESULT        hr   = Dx9BindGet()->GetAdapterDisplayMode(context->info.adapter, &mode);
    if (hr == D3DERR_DEVICELOST) {
        mode.Width       = 1024;
        mode.Height      = 768;
        mode.RefreshRate = 0;
        mode.Format      = D3DFMT_X8R8G8B8;
    }
    else {
        DX9_ASSERT_RESULT(hr);
    }
    context->adapterDisplayMode = mode;
    if (window)
        GrWindowSetFullScreenSize(window, (i32)mode.Width, (i32)mode.Height);
    // Frame pacing divides by the rate: a default rate is named by the desktop's.
    u32 refresh = mode.RefreshRate > 1 ? mode.RefreshRate : Dx9DevDesktopRefresh();
    SetMetric(context, context->devMode, GR_METRIC_DESKTOP_REFRESH, refresh, false);
}

static void PlaceWindow (DxContext * context, u32 flags) {
    GrWindowRect rect   = GrDdiUpcall::PlaceWindow(context, (flags & UPDATE_TO_CORNER) != 0);
    context->windowRect = { rect.left, rect.top, rect.right, rect.bottom };
}

static void ApplyGamma (DxContext * context) {
    u32 metric;
    if (!(context->info.capFlags & DEVCAP_GAMMA) || !GetMetric(context, GR_METRIC_GAMMA, &metric))
        return;
    double       g = metric ? metric / 65536.0 : 1.0;
    D3DGAMMARAMP current;
    context->device->GetGammaRamp(0, &current);
    D3DGAMMARAMP ramp;
    for (u32 i = 0; i < 256; ++i) {
        // The bias keeps the exact points of the curve (every entry of the identity) from rounding down.
        WORD value    = (WORD)floor(pow(i / 255.0, 1.0 / g) * 65535.0 + 1e-7);
        ramp.red[i]   = value;
        ramp.green[i] = value;
        ramp.blue[i]  = value;
    }
    // Drivers skip a ramp equal to the one they hold, which may not be what the screen shows.
    if (!memcmp(&ramp, &current, sizeof(ramp))) {
        ramp.red[255] ^= 1;
        ramp.green[255] ^= 1;
        ramp.blue[255] ^= 1;
    }
    context->device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

//============================================================================
// Creation and reset
//============================================================================
static void PrintDeviceInfo (const DxContext * context) {
    unsigned parts[4] = {};
    swscanf(context->info.driverVersion, L"%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    char description[256];
    OsStrToNarrow(description, context->info.description, sizeof(description));
    char text[512];
    snprintf(text, sizeof(text),
             "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = %u.%u.%04u.%04u\r\nDescription = %s\r\n"
             "Compat      = 0x%08x\r\nVidMem      = %u MB\r\n",
             context->info.vendorId, context->info.deviceId, parts[0], parts[1], parts[2], parts[3], description,
             context->info.compatFlags, context->info.videoMemory >> 20);
    EdPrintText("DirectX Device Info", text);
}

// One creation attempt; a failure leaves the device null.
static bool CreateAttempt (DxContext * context, DWORD behaviour, D3DPRESENT_PARAMETERS * pp) {
    D3DPRESENT_PARAMETERS params = *pp;
    HRESULT               hr =
        Dx9BindGet()->CreateDevice(context->info.adapter, (D3DDEVTYPE)context->info.devType,
                                   (HWND)GrWindowGetHwnd(context->devWindow), behaviour, &params, &context->device);
    if (FAILED(hr) || !context->device) {
        context->device = nullptr;
        return false;
    }
    for (u32 mode = 0; mode < GR_MODES; ++mode) {
        SetMetric(context, mode, GR_METRIC_VIDEO_MEMORY, context->info.videoMemory, false);
        SetMetric(context, mode, GR_METRIC_ADAPTER_DATA_2, context->info.familyLevelA, false);
        SetMetric(context, mode, GR_METRIC_ADAPTER_DATA_3, context->info.familyLevelB, false);
        SetMetric(context, mode, GR_METRIC_ADAPTER_DATA_0, context->info.deviceId, false);
        SetMetric(context, mode, GR_METRIC_ADAPTER_DATA_1, context->info.vendorId, false);
    }
    if (!s_infoPrinted) {
        s_infoPrinted = true;
        PrintDeviceInfo(context);
    }
    return true;
}

bool Dx9DevReset (DxContext * context) {
    ReleaseResources(context, false);
    ASSERT_TEXT(Dx9BindGet(), "d3d");

    bool      fullScreen = context->devMode == GR_MODE_FULLSCREEN;
    bool      is32       = Dx9DevIs32Bit(context->adapterDisplayMode.Format);
    D3DFORMAT format     = context->adapterDisplayMode.Format;
    u32       refresh    = 0;
    if (fullScreen) {
        u32 bits = GetMetricOr(context, GR_METRIC_COLOR_BITS, is32 ? 32 : 16);
        bits     = bits > 16 ? 32 : 16;
        SetMetric(context, context->devMode, GR_METRIC_COLOR_BITS, bits, false);
        format  = bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        refresh = GetMetricOr(context, GR_METRIC_REFRESH_RATE, 0);
    }

    u32 vsync;
    u32 interval = D3DPRESENT_INTERVAL_DEFAULT;
    if (GetMetric(context, GR_METRIC_VSYNC, &vsync))
        interval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;
    DWORD               quality = 0;
    if (!(context->info.compatFlags & COMPAT_NO_MULTISAMPLE)) {
        static const D3DMULTISAMPLE_TYPE s_types[] = {
            D3DMULTISAMPLE_NONE,      D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES,
            D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES,
        };
        u32 level = GetMetricOr(context, GR_METRIC_MULTISAMPLE, 0);
        if (level > 4)
            level = 4;
        if (level && context->info.msaaQualityBased) {
            samples = D3DMULTISAMPLE_NONMASKABLE;
            quality = context->info.msaaQuality ? context->info.msaaQuality[level] : 0;
        }
        else {
            samples = s_types[level];
        }
    }
    u32 dialogBox = GetMetricOr(context, GR_METRIC_LOCKABLE_BACK_BUFFER, 0);
    OsImeEnable(fullScreen);

    D3DPRESENT_PARAMETERS pp      = {};
    LONG                  width   = context->windowRect.right - context->windowRect.left;
    LONG                  height  = context->windowRect.bottom - context->windowRect.top;
    pp.BackBufferWidth            = width > 1 ? (UINT)width : 1;
    pp.BackBufferHeight           = height > 1 ? (UINT)height : 1;
    pp.BackBufferFormat           = format;
    pp.BackBufferCount            = 1;
    pp.MultiSampleType            = samples;
    pp.MultiSampleQuality         = quality;
    pp.SwapEffect                 = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow              = (HWND)GrWindowGetHwnd(context->devWindow);
    pp.Windowed                   = !fullScreen;
    pp.EnableAutoDepthStencil     = TRUE;
    pp.Flags                      = dialogBox ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    pp.FullScreen_RefreshRateInHz = fullScreen ? refresh : 0;
    pp.PresentationInterval       = interval;

    D3DFORMAT depthFormats[2] = { D3DFMT_D24S8, D3DFMT_D16 };
    u32       firstDepth      = !fullScreen && (context->info.compatFlags & COMPAT_WINDOWED_D16) ? 1 : 0;
    D3DFORMAT depthUsed       = D3DFMT_UNKNOWN;
    bool      wasReset        = context->device != nullptr;

    if (context->device) {
        ReleaseSurfaces(context, false);
        for (u32 i = firstDepth; i < 2 && depthUsed == D3DFMT_UNKNOWN; ++i) {
            pp.AutoDepthStencilFormat     = depthFormats[i];
            D3DPRESENT_PARAMETERS attempt = pp;
            context->device->TestCooperativeLevel();
            if (SUCCEEDED(context->device->Reset(&attempt)))
                depthUsed = depthFormats[i];
        }
        if (depthUsed == D3DFMT_UNKNOWN) {
            context->devLost = 1;
            return false;
        }
    }
    else {
        context->softwareVp = (context->info.compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING) ||
                              !(context->info.capFlags & DEVCAP_VS_1_1);
        DWORD vp = context->softwareVp ? D3DCREATE_SOFTWARE_VERTEXPROCESSING : D3DCREATE_HARDWARE_VERTEXPROCESSING;
        for (u32 i = firstDepth; i < 2 && depthUsed == D3DFMT_UNKNOWN; ++i) {
            pp.AutoDepthStencilFormat = depthFormats[i];
            if (context->info.devType == D3DDEVTYPE_HAL &&
                (CreateAttempt(context, D3DCREATE_PUREDEVICE | vp, &pp) || CreateAttempt(context, vp, &pp))) {
                depthUsed = depthFormats[i];
            }
            else if (CreateAttempt(context, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp)) {
                context->softwareVp = 1;
                depthUsed           = depthFormats[i];
            }
        }
        if (depthUsed == D3DFMT_UNKNOWN) {
            context->devLost = 1;
            return false;
        }
    }

    IDirect3DDevice9 * device = context->device;
    context->hasStencil       = depthUsed == D3DFMT_D24S8;
    context->devLost          = 0;
    if (fullScreen)
        DX9_ASSERT_RESULT(device->SetDialogBoxMode(dialogBox != 0));
    DX9_ASSERT_RESULT(device->GetDisplayMode(0, &context->deviceDisplayMode));
    context->depthFormat        = depthUsed;
    context->multisampleType    = samples;
    context->videoMemoryAtReset = context->info.videoMemory;

    bool deviceIs32 = Dx9DevIs32Bit(context->deviceDisplayMode.Format);
    DX9_ASSERT_RESULT(device->SetRenderState(D3DRS_NORMALIZENORMALS, (context->info.capFlags & DEVCAP_HW_TNL) ? 1 : 0));
    DX9_ASSERT_RESULT(device->SetRenderState(D3DRS_DITHERENABLE, deviceIs32 ? 0 : 1));
    DX9_ASSERT_RESULT(device->SetRenderState(D3DRS_LOCALVIEWER, 0));
    D3DMATERIAL9 material = {};
    material.Diffuse      = { 1.0f, 1.0f, 1.0f, 1.0f };
    material.Ambient      = { 1.0f, 1.0f, 1.0f, 1.0f };
    DX9_ASSERT_RESULT(device->SetMaterial(&material));

    if (!wasReset)
        Dx9TexCheckFormats(context);
    Dx9DrawResetState(context);
    Dx9StateReset(context);
    Dx9TexRestore(context);
    ApplyGamma(context);
    SetMetric(context, context->devMode, GR_METRIC_CAPS,
              context->info.capFlags | (context->hasStencil ? DEVCAP_STENCIL : 0), false);

    if (wasReset) {
        GrDdiReportReset(GR_RESET_DONE, (void *)GrWindowGetHwnd(context->devWindow));
        NotifyReset(context);
    }
    return true;
}

//============================================================================
// Update
//============================================================================
// A state reset or a move without touching the device.
static void UpdateWithoutDevice (DxContext * context, u32 flags) {
    if (flags & UPDATE_PLACE) {
        PlaceWindow(context, flags);
        MoveDeviceWindow(context);
    }
    if (flags & UPDATE_SHADERS)
        Dx9StateReset(context);
}

u32 Dx9DevUpdate (DxContext * context, u32 flags) {
    if (!context->devWindow)
        return 0;
    flags |= context->pendingUpdate;
    context->pendingUpdate = 0;
    Dx9DevEndScene(context);

    ASSERT(!s_updating);
    s_updating = true;

    // A core that chose no mode yet keeps the one the device has (windowed from its creation).
    u32 mode;
    if (!GetMode(context, &mode))
        mode = context->devMode;
    if ((context->info.compatFlags & COMPAT_FORCE_FULL_SCREEN) && mode == GR_MODE_WINDOWED)
        mode = GR_MODE_FULLSCREEN;
    context->devMode = mode;
    SetMode(context, mode, false);

    if (mode == GR_MODE_WINDOWED || (flags & (UPDATE_DISPLAY | UPDATE_REFRESH)))
        ReadAdapterMode(context, context->devWindow);
    if (flags & UPDATE_SHADERS)
        Dx9ShaderDestroyAll(context);
    if (flags & UPDATE_TITLE)
        GrWindowSetTitle(context->devWindow, GetTitle(context));
    if (flags & UPDATE_FRAME_CAP) {
        u32 cap                = GetMetricOr(context, GR_METRIC_FRAME_CAP, 0);
        context->frameInterval = cap ? 1000 / cap : 0;
    }

    if (flags & UPDATE_RECREATE) {
        if (GrWindowIsMinimized(context->devWindow)) {
            UpdateWithoutDevice(context, flags);
        }
        else {
            GrWindowSetMode(context->devWindow, mode, GetMetricOr(context, GR_METRIC_WINDOW_PLACEMENT, 0),
                            (OsWindowHandle)(uintptr_t)GetModeState(context));
            PlaceWindow(context, flags);
            bool working = Dx9DevReset(context);
            // A device whose reset failed may have no back buffer to describe.
            IDirect3DSurface9 * back = nullptr;
            if (context->device && SUCCEEDED(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
                back) {
                DX9_ASSERT_RESULT(back->GetDesc(&context->backBufferDesc));
                back->Release();
                SetMetric(context, mode, GR_METRIC_WIDTH, context->backBufferDesc.Width, false);
                SetMetric(context, mode, GR_METRIC_HEIGHT, context->backBufferDesc.Height, false);
            }
            else {
                context->backBufferDesc.Width  = 0;
                context->backBufferDesc.Height = 0;
            }
            if (!working) {
                ASSERT_TEXT(context->devLost, "context->devLost");
                s_updating = false;
                return 0;
            }
            MoveDeviceWindow(context);
            GrWindowShow(context->devWindow);
        }
    }
    else {
        UpdateWithoutDevice(context, flags);
    }

    if (!context->devLost && context->device) {
        // A new or reset device holds none of these; the others come with their own bits.
        const u32 remade = UPDATE_DISPLAY | UPDATE_SIZE;
        if (flags & (remade | UPDATE_CLIP_PLANES))
            Dx9DevApplyClipPlanes(context, nullptr);
        if (flags & remade)
            Dx9DevRebuildCursor(context);
        if (flags & (remade | UPDATE_GAMMA))
            ApplyGamma(context);
        if (flags & (remade | UPDATE_VIEWPORT))
            Dx9DevApplyViewport(context);
    }
    if (flags & (UPDATE_FILTERING | UPDATE_TRILINEAR)) {
        context->trilinear =
            GetMetricOr(context, GR_METRIC_SHADER_OPTION, 0) && (context->info.capFlags & DEVCAP_TRILINEAR);
        Dx9ShaderDestroyAll(context);
        Dx9StateReset(context);
    }
    if (flags & UPDATE_SHADERS)
        context->shaderQuality = GetMetricOr(context, GR_METRIC_SHADER_QUALITY, 3);
    if (flags & UPDATE_MIP_SKIP)
        Dx9TexSetMipSkip(context, GetMetricOr(context, GR_METRIC_TEXTURE_REDUCTION, 0));

    s_updating = false;
    return 1;
}

//============================================================================
// Window notifications
//============================================================================
// Switches the core's mode and makes the device for it; what cannot be made falls back.
static void SwitchMode (DxContext * context, u32 target) {
    u32 previous;
    if (!GetMode(context, &previous))
        previous = GR_MODES;
    SetMode(context, target, false);
    if (!context->devWindow) {
        SetMode(context, previous, false);
        return;
    }
    if (Dx9DevUpdate(context, UPDATE_DISPLAY))
        return;
    if (target == GR_MODE_FULLSCREEN) {
        // The refresh rate asked for may be one the display cannot do: the default rate next.
        u32  refresh;
        bool hadRefresh = GetMetric(context, GR_METRIC_REFRESH_RATE, &refresh);
        SetMetric(context, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 0, false);
        if (Dx9DevUpdate(context, UPDATE_DISPLAY))
            return;
        SetMetric(context, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, hadRefresh ? refresh : 0, false);
    }
    SetMode(context, previous, false);
    Dx9DevUpdate(context, UPDATE_DISPLAY);
}

void Dx9DevWindowEvent (const GrWindowEvent & event, void * data) {
    DxContext * context = (DxContext *)data;
    if (TrackWindow(context, event, s_updating))
        return;
    switch (event.kind) {
        case GR_WINDOW_EVENT_CREATE:
            ReadAdapterMode(context, (CGrWindow *)event.a);
            break;

        case GR_WINDOW_EVENT_DISPLAY_CHANGE:
            if (context->devMode == GR_MODE_FULLSCREEN)
                ReadAdapterMode(context, context->devWindow);
            else if (context->devMode == GR_MODE_WINDOWED) {
                if (s_updating)
                    context->pendingUpdate = UPDATE_COLOR_BITS | UPDATE_RESET | UPDATE_SIZE;
                else
                    Dx9DevUpdate(context, UPDATE_COLOR_BITS | UPDATE_RESET | UPDATE_SIZE);
            }
            break;

        case GR_WINDOW_EVENT_FULL_SCREEN:
            SwitchMode(context, GR_MODE_FULLSCREEN);
            break;

        case GR_WINDOW_EVENT_WINDOWED:
            SwitchMode(context, GR_MODE_WINDOWED);
            break;

        case GR_WINDOW_EVENT_TAB:
            if (context->perfHud)
                Dx9PerfHudCycle(context->perfHud, event.a != 0);
            break;

        case GR_WINDOW_EVENT_SYSCHAR:
            if (context->perfHud)
                Dx9PerfHudKey(context->perfHud, (u32)event.a);
            break;
    }
}

//============================================================================
// Commands
//============================================================================
DdiResult Dx9DevCreate (DxContext * context, const DdiCmdCreateDevice & cmd) {
    context->devMode = GR_MODE_HIDDEN;
    if (!Dx9BindAcquire())
        return DDI_NO_LIBRARY;
    if (!Dx9EnumGetDevice(cmd.adapter, &context->info))
        return DDI_NO_DEVICE;
    context->devWindow =
        GrWindowCreate(GetTitle(context), context->info.compatFlags & COMPAT_WINDOW_FLAG, Dx9DevWindowEvent, context);
    if (!context->devWindow)
        return DDI_NO_DEVICE;

    DxDevSetDefaults(context);
    context->frustumId = DDI_INVALID_ID;
    if (context->info.capFlags & DEVCAP_VS_1_1)
        context->boneMatrixCount = (context->info.vsConstants - 53) / 3;
    return DDI_OK;
}

void Dx9DevDestroy (DxContext * context) {
    ASSERT(!s_updating);
    s_updating = true;
    ReleaseResources(context, true);
    ReleaseSurfaces(context, true);
    if (context->devWindow) {
        GrWindowDestroy(context->devWindow);
        ASSERT_TEXT(!context->devWindow, "!context->devWindow");
    }
    else {
        ASSERT_TEXT(context->devMode == GR_MODE_HIDDEN, "context->devMode == GR_MODE_HIDDEN");
    }
    s_updating = false;
    // Every context took a reference on the binding, even when binding failed.
    Dx9BindRelease();
}

void Dx9DevMarkResetPending (DxContext * context) {
    context->resetPending = 1;
}

u32 IDxDeviceGetRenderTarget (const DxContext * context) {
    return context->devRenderTarget;
}

DdiResult Dx9DevDisableCaps (DxContext * context, const DdiCmdDisableCaps & cmd) {
    ASSERT_TEXT(cmd.caps & DEV_ALLOW_DISABLE, "cmd.disabledDevCaps & allowDisable");
    u32 caps = cmd.caps;
    if (caps & DEVCAP_VS_1_1)
        caps |= DEVCAP_VERTEX_SHADERS;
    context->info.capFlags &= ~caps;
    SetMetric(context, context->devMode, GR_METRIC_CAPS,
              context->info.capFlags | (context->hasStencil ? DEVCAP_STENCIL : 0), false);
    return DDI_OK;
}

DdiResult Dx9DevResetCommand (DxContext * context) {
    ASSERT_TEXT(context->device, "context->device");
    Dx9DevEndScene(context);
    if (!context->devLost && !(context->info.compatFlags & COMPAT_NO_SURFACE_RESET))
        Dx9DevReset(context);
    return DDI_OK;
}

DdiResult Dx9DevUpdateCommand (DxContext * context, const DdiCmdUpdateDevice & cmd) {
    ASSERT_TEXT(Dx9BindGet(), "d3d");
    if (!context->devWindow)
        return DDI_OK;
    return Dx9DevUpdate(context, cmd.flags) ? DDI_OK : DDI_UPDATE_REFUSED;
}
