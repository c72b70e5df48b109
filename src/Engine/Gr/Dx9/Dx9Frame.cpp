// Dx9Frame: the Direct3D 9 back-end's frame commands, from the scene start to present and read-back.
#include "Engine/Gr/Dx9/Dx9Dev.h"

#include "Base/Os/Win32/Ime/OsIme.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9DevInt.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/Dx/DxBatch.h"
#include "Engine/Gr/GrDdiUpcall.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <windows.h>

#define ASSERT_DEVICE(context) ASSERT_TEXT((context)->device, "context->device")

// Performance counters of the surface memory a frame touched.
enum {
    PERF_TEXTURE_BYTES = 16,
    PERF_SURFACE_BYTES = 17,
};

static u64 (*s_clockForTest)();
static void (*s_sleepForTest)(u32 ms);

//============================================================================
// Pacing clock
//============================================================================
// Monotonic: a system clock set back or forward must not stretch or skip a frame.
static u64 PaceNow () {
    if (s_clockForTest)
        return s_clockForTest();
    static u64 s_frequency;
    if (!s_frequency) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        s_frequency = (u64)frequency.QuadPart;
    }
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    u64 ticks = (u64)counter.QuadPart;
    return ticks / s_frequency * 10000000ull + ticks % s_frequency * 10000000ull / s_frequency;
}

static void PaceSleep (u32 ms) {
    if (s_sleepForTest)
        s_sleepForTest(ms);
    else
        Sleep(ms);
}

//============================================================================
// Scene
//============================================================================
DdiResult Dx9DevBeginScene (DxContext * context) {
    if (context->inScene)
        return DDI_OK;
    if (context->devLost && !Dx9DevUpdate(context, 0x80))
        return DDI_DEVICE_LOST;
    ASSERT_DEVICE(context);
    if (FAILED(context->device->BeginScene()))
        return DDI_DEVICE_LOST;
    context->inScene = 1;
    return DDI_OK;
}

void Dx9DevEndScene (DxContext * context) {
    if (!context->inScene)
        return;
    context->inScene = 0;
    if (context->device)
        context->device->EndScene();
}

DdiResult Dx9DevClear (DxContext * context, const DdiCmdClear & cmd) {
    // The scene start asserts the device once a lost one had its chance to be made again.
    if (Dx9DevBeginScene(context) != DDI_OK)
        return DDI_DEVICE_LOST;
    DWORD flags = 0;
    if ((cmd.flags & 1) ||
        (context->devRenderTarget == DDI_INVALID_ID && (context->info.compatFlags & COMPAT_CLEAR_ALWAYS_COLOR)))
        flags |= D3DCLEAR_TARGET;
    if (cmd.flags & 2) {
        ASSERT(!context->depthDisabled);
        flags |= D3DCLEAR_ZBUFFER;
    }
    if ((cmd.flags & 4) && context->hasStencil) {
        ASSERT(!context->depthDisabled);
        flags |= D3DCLEAR_STENCIL;
    }
    context->device->Clear(0, nullptr, flags, cmd.color, 1.0f, 0);
    return DDI_OK;
}

//============================================================================
// Clip planes and viewport
//============================================================================
DdiResult Dx9DevApplyClipPlanes (DxContext * context, const float * matrix) {
    u32 count           = context->clipPlaneArray.Count();
    context->clipPlanes = count;
    // These adapters clip in the draw code.
    if (context->info.compatFlags & COMPAT_NO_CLIP_PLANES)
        return DDI_OK;
    if (!matrix)
        context->frustumId = DDI_INVALID_ID;
    bool ok = true;
    for (u32 i = 0; i < count; ++i) {
        const float * p = context->clipPlaneArray[i].plane;
        float         plane[4];
        for (u32 j = 0; j < 4; ++j) {
            plane[j] =
                matrix ? p[0] * matrix[j] + p[1] * matrix[4 + j] + p[2] * matrix[8 + j] + p[3] * matrix[12 + j] : p[j];
        }
        ok &= SUCCEEDED(context->device->SetClipPlane(i, plane));
    }
    ok &= SUCCEEDED(context->device->SetRenderState(D3DRS_CLIPPLANEENABLE, (1u << count) - 1));
    return ok ? DDI_OK : DDI_NOT_SUPPORTED;
}

void Dx9DevSetFrustumClip (DxContext * context, u32 frustumId, const float * matrix) {
    ASSERT_TEXT(frustumId == DDI_INVALID_ID || matrix, "frustumId == DDI_INVALID_ID || matrix");
    context->frustumId = frustumId;
    Dx9DevApplyClipPlanes(context, matrix);
}

DdiResult Dx9DevSetClipPlanes (DxContext * context, const DdiCmdSetClipPlanes & cmd) {
    ASSERT_DEVICE(context);
    const DdiClipPlane * planes = (const DdiClipPlane *)(&cmd + 1);
    context->clipPlaneArray.SetCount(cmd.planeCount);
    for (u32 i = 0; i < cmd.planeCount; ++i)
        context->clipPlaneArray[i] = planes[i];
    if (cmd.applyNow && !context->devLost)
        Dx9DevApplyClipPlanes(context, nullptr);
    return DDI_OK;
}

DdiResult Dx9DevApplyViewport (DxContext * context) {
    u32 width  = context->backBufferDesc.Width;
    u32 height = context->backBufferDesc.Height;
    u32 texWidth, texHeight;
    if (context->devRenderTarget != DDI_INVALID_ID &&
        Dx9TexGetSize(context, context->devRenderTarget, &texWidth, &texHeight)) {
        width  = texWidth;
        height = texHeight;
    }
    if ((int)width < 0 || (int)height < 0) {
        LogPrint(2, "rt 0x%x, width %u, height %u, bb width %u, bb height %u", context->devRenderTarget, width, height,
                 context->backBufferDesc.Width, context->backBufferDesc.Height);
        ASSERT_TEXT((int)width >= 0, "(int)width >= 0");
        ASSERT_TEXT((int)height >= 0, "(int)height >= 0");
    }
    // Each edge is rounded on its own, so that neighbouring viewports share their edges.
    u32          left   = MathRoundPos(context->viewport[0] * width);
    u32          right  = MathRoundPos(context->viewport[2] * width);
    u32          top    = MathRoundPos((1.0f - context->viewport[3]) * height);
    u32          bottom = MathRoundPos((1.0f - context->viewport[1]) * height);
    D3DVIEWPORT9 vp     = { left, top, right - left, bottom - top, 0.0f, 1.0f };
    return SUCCEEDED(context->device->SetViewport(&vp)) ? DDI_OK : DDI_NOT_SUPPORTED;
}

DdiResult Dx9DevSetViewport (DxContext * context, const DdiCmdSetViewport & cmd) {
    context->viewport[0] = cmd.x0;
    context->viewport[1] = cmd.y0;
    context->viewport[2] = cmd.x1;
    context->viewport[3] = cmd.y1;
    if (!cmd.applyNow)
        return DDI_OK;
    ASSERT_DEVICE(context);
    if (!context->devLost)
        Dx9DevApplyViewport(context);
    return DDI_OK;
}

//============================================================================
// Render targets
//============================================================================
// The own depth buffer of texture targets, grown to hold width x height; 8 when video memory ran out.
static DdiResult GrowTargetDepth (DxContext * context, u32 width, u32 height) {
    u32 wantWidth  = width > context->targetDepthWidth ? width : context->targetDepthWidth;
    u32 wantHeight = height > context->targetDepthHeight ? height : context->targetDepthHeight;
    if (context->targetDepth && wantWidth == context->targetDepthWidth && wantHeight == context->targetDepthHeight)
        return DDI_OK;
    Dx9DevReleaseSurface(&context->targetDepth);
    context->targetDepthWidth  = 0;
    context->targetDepthHeight = 0;
    context->device->EvictManagedResources();
    HRESULT hr =
        context->device->CreateDepthStencilSurface(wantWidth, wantHeight, (D3DFORMAT)context->depthFormat,
                                                   D3DMULTISAMPLE_NONE, 0, TRUE, &context->targetDepth, nullptr);
    if (hr == D3DERR_OUTOFVIDEOMEMORY) {
        context->targetDepth = nullptr;
        return DDI_OUT_OF_VIDEO_MEMORY;
    }
    DX9_ASSERT_RESULT(hr);
    context->targetDepthWidth  = wantWidth;
    context->targetDepthHeight = wantHeight;
    return DDI_OK;
}

DdiResult Dx9DevSetRenderTarget (DxContext * context, const DdiCmdSetRenderTarget & cmd) {
    ASSERT_DEVICE(context);
    if (context->devLost)
        return DDI_DEVICE_LOST;
    Dx9DevHoldSurfaces(context);
    context->devRenderTarget = cmd.colorTextureId;

    IDirect3DSurface9 * depthTarget = nullptr;
    if (cmd.depthTextureId != DDI_INVALID_ID) {
        u32 format, width, height;
        Dx9TexGet(context, cmd.depthTextureId, false, true, &format, &width, &height, &depthTarget);
        ASSERT(depthTarget);
    }

    if (cmd.colorTextureId == DDI_INVALID_ID) {
        context->depthDisabled = 0;
        context->device->SetRenderTarget(0, context->backBuffer);
        context->device->SetDepthStencilSurface(depthTarget ? depthTarget : context->defaultDepth);
        Dx9DevReleaseSurface(&depthTarget);
        Dx9DevApplyViewport(context);
        return DDI_OK;
    }

    u32                 format, width, height;
    IDirect3DSurface9 * surface = nullptr;
    DdiResult result = Dx9TexGet(context, cmd.colorTextureId, false, true, &format, &width, &height, &surface);
    if (!surface) {
        Dx9DevReleaseSurface(&depthTarget);
        return result;
    }
    context->depthDisabled    = !cmd.useDepthBuffer;
    IDirect3DSurface9 * depth = nullptr;
    if (cmd.useDepthBuffer || (context->info.compatFlags & COMPAT_TARGET_ALWAYS_DEPTH)) {
        if (depthTarget) {
            depth = depthTarget;
        }
        else if (width > context->backBufferDesc.Width || height > context->backBufferDesc.Height ||
                 context->multisampleType) {
            // The default depth buffer cannot serve a larger or single-sampled target.
            DdiResult grown = GrowTargetDepth(context, width, height);
            if (grown != DDI_OK)
                result = grown;
            depth = context->targetDepth;
        }
        else {
            depth = context->defaultDepth;
        }
    }

    HRESULT hr = context->device->SetRenderTarget(0, surface);
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        Dx9DevReleaseSurface(&surface);
        Dx9DevReleaseSurface(&depthTarget);
        Dx9DevMarkResetPending(context);
        return DDI_DRIVER_FAILED;
    }
    context->device->SetDepthStencilSurface(depth);
    Dx9DevReleaseSurface(&surface);
    Dx9DevReleaseSurface(&depthTarget);
    return result;
}

//============================================================================
// Present
//============================================================================
void Dx9DevDrawOverlay (DxContext * context) {
    if (!context->perfHud || context->devLost)
        return;
    Dx9StateOverlay(context);
    Dx9PerfHudDraw(context->perfHud, context->device);
    Dx9DrawForgetVertexFormat(context);
}

static u32 HeldSurfaceBytes (IDirect3DSurface9 * surface) {
    D3DSURFACE_DESC desc;
    if (!surface || FAILED(surface->GetDesc(&desc)))
        return 0;
    return Dx9DevSurfaceBytes(desc);
}

DdiResult Dx9DevPresent (DxContext * context, const DdiCmdPresent & cmd) {
    ASSERT_DEVICE(context);
    if (!context->devWindow)
        return DDI_OK;
    Dx9DevEndScene(context);

    const D3DDISPLAYMODE & mode         = context->deviceDisplayMode;
    u32                    surfaceBytes = mode.Width * mode.Height * (Dx9DevIs32Bit(mode.Format) ? 4 : 2);
    surfaceBytes += HeldSurfaceBytes(context->backBuffer);
    surfaceBytes += HeldSurfaceBytes(context->defaultDepth);
    surfaceBytes += HeldSurfaceBytes(context->targetDepth);
    GrDdiUpcall::PerfAddCount(context, PERF_TEXTURE_BYTES, context->frameTextureBytes);
    GrDdiUpcall::PerfAddCount(context, PERF_SURFACE_BYTES, surfaceBytes + context->frameTextureBytes);
    Dx9DevReleaseSurface(&context->backBuffer);
    Dx9DevReleaseSurface(&context->defaultDepth);

    Dx9DevDrawOverlay(context);

    if (!cmd.skipPresent) {
        if (context->device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST)
            context->devLost = 1;
        if (context->frameInterval) {
            u64 now     = PaceNow();
            u64 elapsed = now >= context->lastPresentTime ? (now - context->lastPresentTime) / 10000 : ~0ull;
            if (elapsed < context->frameInterval) {
                u32 rest = context->frameInterval - (u32)elapsed;
                PaceSleep(rest);
                // The frame was due when the sleep ends: timing the next one from before the sleep would let
                // every other frame through unpaced.
                context->lastPresentTime = now + (u64)rest * 10000;
            }
            else {
                context->lastPresentTime = now;
            }
        }
    }

    Dx9BufferFrame(context);
    Dx9TexBudget(context, surfaceBytes);
    context->frameNumber       = context->frameNumber == 0xFFFFFFFF ? 1 : context->frameNumber + 1;
    context->frameTextureBytes = 0;

    OsWindowHandle window = GrWindowGetHwnd(context->devWindow);
    OsInputFlushQueue(window);
    if (context->resetPending) {
        context->resetPending = 0;
        GrDdiReportReset(GR_RESET_NEEDED, (void *)window);
    }
    return DDI_OK;
}

//============================================================================
// Read-back and back-buffer copy
//============================================================================
static u32 ImageFormatOf (D3DFORMAT format) {
    D3DDISPLAYMODE mode = {};
    mode.Format         = format;
    switch (mode.Format) {
        case D3DFMT_R8G8B8:
            return GR_FORMAT_RGB888;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return GR_FORMAT_ARGB8888;
        case D3DFMT_R5G6B5:
            return GR_FORMAT_RGB565;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            return GR_FORMAT_ARGB1555;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            return GR_FORMAT_ARGB4444;
            DEFAULT_FATAL(mode.Format);
    }
}

// Copies the back buffer (resolved when multisampled) into the kept system-memory surface.
static DdiResult ReadBackBuffer (DxContext * context, u32 width, u32 height, D3DFORMAT format) {
    IDirect3DDevice9 * device = context->device;
    if (!context->readSurface || context->readWidth != width || context->readHeight != height ||
        context->readFormat != (u32)format) {
        Dx9DevReleaseSurface(&context->readSurface);
        context->readWidth = context->readHeight = context->readFormat = 0;
        HRESULT hr = device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM,
                                                         &context->readSurface, nullptr);
        if (hr == D3DERR_INVALIDCALL)
            LogPrint(2, "(%u, %u, %u)\n", width, height, (u32)format);
        DX9_ASSERT_RESULT(hr);
        context->readWidth  = width;
        context->readHeight = height;
        context->readFormat = (u32)format;
    }

    IDirect3DSurface9 * back = nullptr;
    DX9_ASSERT_RESULT(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    IDirect3DSurface9 * resolve = nullptr;
    if (context->multisampleType) {
        HRESULT hr =
            device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &resolve, nullptr);
        if (FAILED(hr)) {
            device->EvictManagedResources();
            hr = device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &resolve, nullptr);
        }
        if (FAILED(hr)) {
            LogPrint(2, "Unable to create temp resolving surface for anti-aliased back buffer. (%u, %u) %u 0x%08x",
                     width, height, (u32)format, (u32)hr);
            resolve = nullptr;
        }
        else if (FAILED(hr = device->StretchRect(back, nullptr, resolve, nullptr, D3DTEXF_POINT))) {
            LogPrint(2, "StretchRect to resolve surface failed. (%u, %u) %u 0x%08x", width, height, (u32)format,
                     (u32)hr);
            Dx9DevReleaseSurface(&resolve);
        }
    }
    HRESULT hr = device->GetRenderTargetData(resolve ? resolve : back, context->readSurface);
    Dx9DevReleaseSurface(&resolve);
    Dx9DevReleaseSurface(&back);
    if (hr == D3DERR_DEVICELOST)
        return DDI_DEVICE_LOST;
    if (hr == D3DERR_NOTAVAILABLE)
        return DDI_NOT_SUPPORTED;
    return FAILED(hr) ? DDI_UNKNOWN_COMMAND : DDI_OK;
}

DdiResult Dx9DevReadFrame (DxContext * context, const DdiCmdReadFrame & cmd) {
    ASSERT_DEVICE(context);
    if (context->devLost)
        return DDI_DEVICE_LOST;
    Dx9DevEndScene(context);
    Dx9DevDrawOverlay(context);

    u32                 dims[2];
    u32                 format;
    IDirect3DSurface9 * surface = nullptr;
    DdiResult           result;
    if (context->devRenderTarget == DDI_INVALID_ID) {
        dims[0] = context->backBufferDesc.Width;
        dims[1] = context->backBufferDesc.Height;
        if (!dims[0] || !dims[1])
            return DDI_OK;
        D3DFORMAT d3dFormat = context->deviceDisplayMode.Format;
        format              = ImageFormatOf(d3dFormat);
        result              = ReadBackBuffer(context, dims[0], dims[1], d3dFormat);
        surface             = context->readSurface;
        surface->AddRef();
    }
    else {
        result = Dx9TexGet(context, context->devRenderTarget, true, false, &format, &dims[0], &dims[1], &surface);
        if (result != DDI_OK) {
            Dx9DevReleaseSurface(&surface);
            return result;
        }
        if (!dims[0] || !dims[1] || !surface) {
            Dx9DevReleaseSurface(&surface);
            return DDI_OK;
        }
    }

    // Pixels that were not read are not handed on: the caller gets null and fills in its own.
    D3DLOCKED_RECT locked = {};
    if (result == DDI_OK && SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        cmd.callback(cmd.bits, cmd.format, &cmd.width, locked.pBits, format, dims, (u32)locked.Pitch);
        DX9_ASSERT_RESULT(surface->UnlockRect());
    }
    else {
        cmd.callback(cmd.bits, cmd.format, &cmd.width, nullptr, format, dims, 0);
    }
    Dx9DevReleaseSurface(&surface);
    return result;
}

DdiResult Dx9DevCopyBackBuffer (DxContext * context, const DdiCmdCopyBackBuffer & cmd) {
    if (context->devLost)
        return DDI_DEVICE_LOST;
    Dx9DevEndScene(context);
    ASSERT_TEXT(context->devRenderTarget == DDI_INVALID_ID, "context->devRenderTarget == DDI_INVALID_ID");
    IDirect3DSurface9 * back = nullptr;
    DX9_ASSERT_RESULT(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    u32                 format, width, height;
    IDirect3DSurface9 * surface = nullptr;
    Dx9TexGet(context, cmd.textureId, false, true, &format, &width, &height, &surface);
    DdiResult result = DDI_NOT_SUPPORTED;
    if (surface && width == context->backBufferDesc.Width && height == context->backBufferDesc.Height) {
        HRESULT hr = context->device->StretchRect(back, nullptr, surface, nullptr, D3DTEXF_NONE);
        if (hr == D3DERR_DEVICELOST) {
            result = DDI_DEVICE_LOST;
        }
        else {
            if (FAILED(hr))
                LogPrint(2, "Failed to copy %u to %u.\n", (u32)context->deviceDisplayMode.Format, format);
            DX9_ASSERT_RESULT(hr);
            result = DDI_OK;
        }
    }
    Dx9DevReleaseSurface(&surface);
    Dx9DevReleaseSurface(&back);
    return result;
}

//============================================================================
// Cursor
//============================================================================
static void BltCursor (const DxContext * context, u32 format, void * bits, u32 pitch) {
    typedef void (*Proc)(const DdiTextureBltArgs *);
    Proc proc = context->upcalls ? (Proc)context->upcalls->entry[GR_UPCALL_TEXTURE_BLT] : nullptr;
    if (!proc) {
        MemZero(bits, pitch * GR_WINDOW_CURSOR_SIZE);
        return;
    }
    DdiTextureBltArgs args = { context->cursorTexture, format, bits, pitch, 0 };
    proc(&args);
}

void Dx9DevRebuildCursor (DxContext * context) {
    if (!context->devWindow)
        return;
    if (context->cursorTexture == DDI_INVALID_ID) {
        GrWindowResetCursor(context->devWindow);
        return;
    }
    const u32 pixels = GR_WINDOW_CURSOR_SIZE * GR_WINDOW_CURSOR_SIZE;
    u8        coverage[pixels];
    BltCursor(context, GR_FORMAT_A8, coverage, GR_WINDOW_CURSOR_SIZE);
    if (Dx9DevIs32Bit(context->deviceDisplayMode.Format)) {
        u32 color[pixels];
        BltCursor(context, GR_FORMAT_ARGB8888, color, GR_WINDOW_CURSOR_SIZE * 4);
        for (u32 i = 0; i < pixels; ++i) {
            if (coverage[i] < 128)
                color[i] = 0;
        }
        GrWindowSetCursorImage(context->devWindow, GR_WINDOW_CURSOR_ARGB8888, color, coverage, (i32)context->cursorX,
                               (i32)context->cursorY);
    }
    else {
        u16 color[pixels];
        BltCursor(context, GR_FORMAT_RGB565, color, GR_WINDOW_CURSOR_SIZE * 2);
        for (u32 i = 0; i < pixels; ++i) {
            if (coverage[i] < 128)
                color[i] = 0;
        }
        GrWindowSetCursorImage(context->devWindow, GR_WINDOW_CURSOR_RGB565, color, coverage, (i32)context->cursorX,
                               (i32)context->cursorY);
    }
}

DdiResult Dx9DevSetCursor (DxContext * context, const DdiCmdSetCursor & cmd) {
    if (!(context->info.capFlags & DEVCAP_HAL))
        return DDI_NOT_SUPPORTED;
    context->cursorX       = (u32)cmd.hotSpotX;
    context->cursorY       = (u32)cmd.hotSpotY;
    context->cursorTexture = cmd.textureId;
    Dx9DevRebuildCursor(context);
    return DDI_OK;
}

//============================================================================
// Small commands
//============================================================================
DdiResult Dx9DevDestroyWindow (DxContext * context) {
    if (context->devWindow) {
        GrWindowDestroy(context->devWindow);
        ASSERT_TEXT(!context->devWindow, "!context->devWindow");
    }
    return DDI_OK;
}

DdiResult Dx9DevGetDescription (DxContext * context, const DdiCmdGetDeviceInfo & cmd) {
    if (cmd.flag)
        *cmd.flag = (context->info.compatFlags & COMPAT_DESCRIPTION_ZERO) ? 0 : 1;
    if (cmd.buffer && cmd.bytes)
        StrCopy((wchar_t *)cmd.buffer, context->info.vendorName, cmd.bytes);
    return DDI_OK;
}

DdiResult Dx9DevGetWindow (DxContext * context, const DdiCmdGetWindow & cmd) {
    ASSERT_TEXT(Dx9BindGet(), "d3d");
    *cmd.window = context && context->devWindow ? GrWindowGetHwnd(context->devWindow) : nullptr;
    return DDI_OK;
}

DdiResult Dx9DevSetFog (DxContext * context, const DdiCmdSetFog & cmd) {
    if (cmd.fogFar != 0.0f && cmd.fogFar >= cmd.fogNear) {
        context->fogEnable    = 1;
        context->fogColor     = cmd.color;
        context->fogColorF[0] = ((cmd.color >> 16) & 0xFF) * (1.0f / 255.0f);
        context->fogColorF[1] = ((cmd.color >> 8) & 0xFF) * (1.0f / 255.0f);
        context->fogColorF[2] = (cmd.color & 0xFF) * (1.0f / 255.0f);
        context->fogColorF[3] = 1.0f;
        DxBatchFogVector(cmd.fogNear, cmd.fogFar, context->fogParams);
    }
    else {
        context->fogEnable = 0;
    }
    return DDI_OK;
}

DdiResult Dx9DevSetHaze (DxContext * context, const DdiCmdSetHaze & cmd) {
    if (context->info.compatFlags & COMPAT_NO_HAZE)
        return DDI_OK;
    if (cmd.hazeFar > cmd.hazeNear) {
        float range            = cmd.hazeFar - cmd.hazeNear;
        context->hazeEnable    = 1;
        context->hazeParams[0] = cmd.hazeNear;
        context->hazeParams[1] = 1.0f / (2.0f * range);
        context->hazeParams[2] = 1.0f / range;
        context->hazeParams[3] = cmd.hazeFar / range;
    }
    else {
        context->hazeEnable = 0;
    }
    return DDI_OK;
}

DdiResult Dx9DevIme (DxContext * context, const DdiCmdIme & cmd) {
    if (!context->devWindow)
        return DDI_OK;
    OsWindowHandle window  = GrWindowGetHwnd(context->devWindow);
    u32            command = cmd.command;
    switch (command) {
        case 0:
            OsImeCmd0(window);
            break;
        case 1:
            OsImeCmd1(window);
            break;
        case 2:
            OsImeCmdCandidatePos(window, cmd.value);
            break;
        case 3:
            OsImeCmd3(window, cmd.value, cmd.value2);
            break;
        case 4:
            OsImeCmd4(window, cmd.value, cmd.value2);
            break;
        case 5:
            OsImeCmdReset5(window);
            break;
        case 6:
            OsImeCmdReset6(window);
            break;
            DEFAULT_FATAL(command);
    }
    return DDI_OK;
}

DdiResult Dx9DevSetPerfHud (DxContext * context, const DdiCmdSetPerfHud & cmd) {
    ASSERT_DEVICE(context);
    if (context->devLost)
        return DDI_DEVICE_LOST;
    if (cmd.on) {
        if (!context->perfHud)
            context->perfHud = Dx9PerfHudCreate(context->device, { context->upcalls, context->deviceIndex });
        if (context->perfHud)
            Dx9PerfHudSetVisible(context->perfHud, true);
    }
    else if (context->perfHud) {
        Dx9PerfHudSetVisible(context->perfHud, false);
    }
    return DDI_OK;
}

//============================================================================
// Test seams
//============================================================================
void Dx9DevSetClockForTest (u64 (*clock)()) {
    s_clockForTest = clock;
}

void Dx9DevSetSleepForTest (void (*sleep)(u32 ms)) {
    s_sleepForTest = sleep;
}
