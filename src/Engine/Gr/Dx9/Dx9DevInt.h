// Dx9DevInt: what the device and frame files of the Direct3D 9 back-end share: the core's upcalls and surface helpers.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDdiUpcall.h"

// The core's services go through the upcall table that came with command 12 (GrDdiUpcall.h).
namespace Dx9DevUpcall {

using namespace GrDdiUpcall;

inline const char * GetTitle (const DxContext * context) {
    return GrDdiUpcall::GetTitle(context, "");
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
