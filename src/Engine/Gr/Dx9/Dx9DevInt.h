// Dx9DevInt: what the device and frame files of the Direct3D 9 back-end share: the core's upcalls and surface helpers.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"

// The core's upcalls go through the table that came with command 12, so that a back-end driven by another core
// (the tests' fake ones) reaches that core's services. An entry the table lacks reads as absent.
namespace Dx9DevUpcall {

inline GrUpcall Entry (const DxContext * context, u32 index) {
    return context->upcalls ? context->upcalls->entry[index] : nullptr;
}

// The core's current mode; false when it has none.
inline bool GetMode (const DxContext * context, u32 * mode) {
    typedef bool (*Proc)(u32, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE);
    return proc && proc(context->deviceIndex, mode);
}

// A metric of the core's current mode; false when the mode does not set it (or there is no mode).
inline bool GetMetric (const DxContext * context, u32 metric, u32 * value) {
    typedef bool (*Proc)(u32, u32, u32 *);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE_METRIC);
    u32  mode;
    return proc && GetMode(context, &mode) && proc(context->deviceIndex, metric, value);
}

inline u32 GetMetricOr (const DxContext * context, u32 metric, u32 absent) {
    u32 value;
    return GetMetric(context, metric, &value) ? value : absent;
}

inline void SetMetric (const DxContext * context, u32 mode, u32 metric, u32 value, bool markUpdate) {
    typedef void (*Proc)(u32, u32, u32, u32, bool);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_SET_MODE_METRIC))
        proc(context->deviceIndex, mode, metric, value, markUpdate);
}

inline void SetMode (const DxContext * context, u32 mode, bool markUpdate) {
    typedef void (*Proc)(u32, u32, bool);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_SET_MODE))
        proc(context->deviceIndex, mode, markUpdate);
}

inline u32 GetModeState (const DxContext * context) {
    typedef u32 (*Proc)(u32);
    Proc proc = (Proc)Entry(context, GR_UPCALL_GET_MODE_STATE);
    return proc ? proc(context->deviceIndex) : 0;
}

inline const char * GetTitle (const DxContext * context) {
    typedef const char * (*Proc)(u32);
    Proc         proc  = (Proc)Entry(context, GR_UPCALL_GET_WINDOW_TITLE);
    const char * title = proc ? proc(context->deviceIndex) : nullptr;
    return title ? title : "";
}

// The core's surfaces are gone with the reset: it counts a generation.
inline void NotifyReset (const DxContext * context) {
    typedef void (*Proc)(u32);
    if (Proc proc = (Proc)Entry(context, GR_UPCALL_NOTIFY_SURFACE_REBUILT))
        proc(context->deviceIndex);
}

} // namespace Dx9DevUpcall

// The desktop's refresh rate in hertz; a rate the system leaves to the hardware's default reads as 60.
u32 Dx9DevDesktopRefresh ();
// Bytes a surface of the description takes (formats the device makes for targets and depth buffers).
u32  Dx9DevSurfaceBytes (const D3DSURFACE_DESC & desc);
bool Dx9DevIs32Bit (u32 d3dFormat);
// Drops a held surface reference.
inline void Dx9DevReleaseSurface (IDirect3DSurface9 ** surface) {
    if (*surface)
        (*surface)->Release();
    *surface = nullptr;
}
// Takes references to back buffer 0 and the default depth-stencil surface when none are held.
void Dx9DevHoldSurfaces (DxContext * context);
// Present's and read-back's overlay step.
void Dx9DevDrawOverlay (DxContext * context);
