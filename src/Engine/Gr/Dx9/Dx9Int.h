// Dx9Int: the per-device context that the Direct3D 9 back-end's command handlers share.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"

struct GrUpcallTable;
struct GrWindow;
struct IDirect3DDevice9;

// One per device index, zero-filled when command 12 makes it; the context table owns it.
struct DxContext {
    u32                   clipPlanes;       // user clip planes applied
    u32                   deviceIndex;
    u32                   depthDisabled;
    DxDeviceInfo          info;             // the chosen adapter, copied from the enumeration

    IDirect3DDevice9 *    device;           // null until the first device update makes it
    u32                   devLost;
    u32                   drawInBatch;
    u32                   resetPending;
    u32                   frameNumber;      // 1 on, wraps from 0xFFFFFFFF to 1
    u32                   inScene;
    u32                   devMode;          // GR_MODE_*

    const GrUpcallTable * upcalls;
    GrWindow *            devWindow;
};
