// Dx9Enum: the Direct3D 9 adapter records, whose capability flags (DEVCAP_*, GrDdi.h) the back-end derives from Direct3D.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"

struct IDirect3D9;
struct IDXGIFactory;

// Shader versions as Direct3D writes them.
#define DX9_VS_VERSION_1_1 0xFFFE0101u
#define DX9_PS_VERSION_1_1 0xFFFF0101u
#define DX9_PS_VERSION_1_4 0xFFFF0104u
#define DX9_PS_VERSION_2_0 0xFFFF0200u
#define DX9_PS_VERSION_3_0 0xFFFF0300u

// The most video memory an adapter reports: the figure stays a positive u32 with room above it.
#define DX9_VIDEO_MEMORY_MAX 0xDFFFFFFFu

//============================================================================
// One enumerated adapter; a device's context holds a copy of its adapter's
//============================================================================
struct DxDeviceInfo {
    u32         adapter;            // Direct3D adapter ordinal
    u32         compatFlags;        // COMPAT_* (Dx9Compat.h)
    u32         devType;            // D3DDEVTYPE; enumerated adapters are always HAL
    u32         capFlags;           // DEVCAP_*
    u32         deviceId;
    u32         vendorId;
    u32         maxUserClipPlanes;
    u32         vsConstants;        // usable vertex shader constants, 0 without vertex shaders
    u32         vsLimit;            // 128 with vertex shaders, else 0
    u32         msaaQualityBased;   // anti-aliasing goes through non-maskable quality levels
    const u32 * msaaQuality;        // 5 quality levels by anti-aliasing level
    u32         familyLevelA;       // per-family levels, 2 and 2 unless the family has a row
    u32         familyLevelB;
    u32         psVersion;
    u32         textureStages;
    u32         vsVersion;
    u32         videoMemory;        // bytes, at most 0xDFFFFFFF
    wchar_t     vendorName[32];     // empty when the vendor is not known
    wchar_t     description[128];
    wchar_t     driverVersion[20];  // "product.version.sub-version.build"
};

//============================================================================
// The adapter table
//============================================================================
// Fills the table afresh with every adapter of the Direct3D object that rasterises in hardware;
// the factory (or null) gives the video memory.
void     Dx9EnumAdapters (IDirect3D9 * d3d, IDXGIFactory * factory);
void     Dx9EnumFree ();
unsigned Dx9EnumGetCount ();
// Copies the record of an accepted adapter; false when the index is not below the count.
bool     Dx9EnumGetDevice (u32 index, DxDeviceInfo * dest);

// The adapter commands, which need no device.
DdiResult Dx9EnumIdentifyAdapter (const DdiCmdIdentifyAdapter & cmd);
DdiResult Dx9EnumGetDisplayMode (const DdiCmdGetDisplayMode & cmd);
