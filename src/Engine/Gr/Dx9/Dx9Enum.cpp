// Dx9Enum: the Direct3D 9 adapter records and the back-end's capability flags derived from them.
#include "Engine/Gr/Dx9/Dx9Enum.h"

#include "Base/Os/Win32/OsStr.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"

#include <windows.h>
#include <d3d9.h>
#include <dxgi.h>
#include <ddraw.h>

typedef HRESULT (WINAPI * DirectDrawCreateProc)(GUID * guid, IDirectDraw ** ddraw, IUnknown * outer);

static const GUID s_iidDirectDraw7 = { 0x15e65ec0, 0x3b9c, 0x11d2, { 0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b } };

// Quality level by anti-aliasing level when the adapter offers only non-maskable multisampling: NVIDIA's
// levels climb one step sooner.
static const u32 s_msaaQualityNvidia[5] = { 0, 0, 1, 2, 2 };
static const u32 s_msaaQualityOther[5]  = { 0, 0, 0, 1, 1 };
#define DX9_VENDOR_ID_NVIDIA 0x10DE

// Local video memory that can hold 3-D surfaces.
#define DX9_DDSCAPS_LOCAL_3D (DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE)

static TArray<DxDeviceInfo> s_devices;
static bool                 s_noDirectDrawForTest;

//============================================================================
// Video memory
//============================================================================
static u32 ClampMemory (u64 bytes) {
    return bytes >= DX9_VIDEO_MEMORY_MAX ? DX9_VIDEO_MEMORY_MAX : (u32)bytes;
}

static u64 DxgiMemory (IDXGIFactory * factory, DxDeviceInfo * device) {
    IDXGIAdapter * adapter = nullptr;
    if (FAILED(factory->EnumAdapters(device->adapter, &adapter)) || !adapter)
        return 0;
    DXGI_ADAPTER_DESC desc;
    u64               bytes = 0;
    if (SUCCEEDED(adapter->GetDesc(&desc))) {
        bytes = (u64)desc.DedicatedVideoMemory + (u64)desc.SharedSystemMemory;
        StrCopy(device->description, (const wchar_t *)desc.Description, arrsize(device->description));
    }
    adapter->Release();
    return bytes;
}

static u64 DirectDrawMemory () {
    if (s_noDirectDrawForTest)
        return 0;
    HMODULE module = LoadLibraryA("ddraw.dll");
    if (!module)
        return 0;
    u64                  bytes  = 0;
    DirectDrawCreateProc create = (DirectDrawCreateProc)(void *)GetProcAddress(module, "DirectDrawCreate");
    IDirectDraw *        ddraw  = nullptr;
    if (create && SUCCEEDED(create(nullptr, &ddraw, nullptr)) && ddraw) {
        IDirectDraw7 * ddraw7 = nullptr;
        if (SUCCEEDED(ddraw->QueryInterface(s_iidDirectDraw7, (void **)&ddraw7)) && ddraw7) {
            DDSCAPS2 caps = {};
            caps.dwCaps   = DX9_DDSCAPS_LOCAL_3D;
            DWORD total = 0, available = 0;
            if (SUCCEEDED(ddraw7->GetAvailableVidMem(&caps, &total, &available)))
                bytes = total;
            ddraw7->Release();
        }
        ddraw->Release();
    }
    FreeLibrary(module);
    return bytes;
}

static u32 VideoMemory (IDXGIFactory * factory, DxDeviceInfo * device) {
    u64 bytes = factory ? DxgiMemory(factory, device) : 0;
    if (!bytes)
        bytes = DirectDrawMemory();
    if (!bytes)
        bytes = 0x20000000;     // nothing says: assume 512 MB
    return ClampMemory(bytes);
}

//============================================================================
// Capabilities
//============================================================================
static u32 BaseCapFlags (const DxDeviceInfo & device, const D3DCAPS9 & caps) {
    u32 flags = DEVCAP_D3D9;
    if (device.devType == D3DDEVTYPE_HAL) {
        flags |= DEVCAP_HAL;
        if (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION)
            flags |= DEVCAP_HW_RASTER;
        if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
            flags |= DEVCAP_HW_TNL;
    }
    if (caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA)
        flags |= DEVCAP_GAMMA;
    if ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && !(device.compatFlags & COMPAT_NO_ANISOTROPY)) {
        if (caps.MaxAnisotropy >= 4)
            flags |= DEVCAP_ANISO_4;
        if (caps.MaxAnisotropy >= 8)
            flags |= DEVCAP_ANISO_8;
        if (caps.MaxAnisotropy >= 16)
            flags |= DEVCAP_ANISO_16;
    }
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR)
        flags |= DEVCAP_TRILINEAR;
    if (caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT)
        flags |= DEVCAP_CUBE_MIPMAP;
    if (device.psVersion >= DX9_PS_VERSION_1_1)
        flags |= DEVCAP_PS_1_1;
    if (device.psVersion >= DX9_PS_VERSION_1_4)
        flags |= DEVCAP_PS_1_4;
    if (device.psVersion >= DX9_PS_VERSION_2_0)
        flags |= DEVCAP_PS_2_0;
    if (device.psVersion >= DX9_PS_VERSION_3_0)
        flags |= DEVCAP_PS_3_0;
    if (device.vsVersion >= DX9_VS_VERSION_1_1)
        flags |= DEVCAP_VS_1_1;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) || !(caps.TextureCaps & D3DPTEXTURECAPS_POW2))
        flags |= DEVCAP_NONPOW2;
    return flags;
}

static void Multisampling (IDirect3D9 * d3d, DxDeviceInfo * device) {
    static const struct {
        D3DMULTISAMPLE_TYPE type;
        u32                 flag;
    } s_samples[] = {
        { D3DMULTISAMPLE_2_SAMPLES, DEVCAP_MSAA_2 },
        { D3DMULTISAMPLE_3_SAMPLES, DEVCAP_MSAA_3 },
        { D3DMULTISAMPLE_4_SAMPLES, DEVCAP_MSAA_4 },
        { D3DMULTISAMPLE_8_SAMPLES, DEVCAP_MSAA_8 },
    };
    for (const auto & s : s_samples) {
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(device->adapter, (D3DDEVTYPE)device->devType, D3DFMT_X8R8G8B8,
                                                      FALSE, s.type, nullptr)))
            device->capFlags |= s.flag;
    }
    if (device->capFlags & (DEVCAP_MSAA_2 | DEVCAP_MSAA_3 | DEVCAP_MSAA_4))
        return;

    // Adapters that count quality levels instead of samples: the levels stand in for sample counts.
    DWORD levels = 0;
    if (FAILED(d3d->CheckDeviceMultiSampleType(device->adapter, (D3DDEVTYPE)device->devType, D3DFMT_X8R8G8B8, FALSE,
                                               D3DMULTISAMPLE_NONMASKABLE, &levels)))
        return;
    device->capFlags |= DEVCAP_MSAA_2;
    device->msaaQualityBased = 1;
    if (device->vendorId == DX9_VENDOR_ID_NVIDIA) {
        device->msaaQuality = s_msaaQualityNvidia;
        if (levels > 0)
            device->capFlags |= DEVCAP_MSAA_3;
        if (levels > 1)
            device->capFlags |= DEVCAP_MSAA_4;
    } else {
        device->msaaQuality = s_msaaQualityOther;
        if (levels > 0)
            device->capFlags |= DEVCAP_MSAA_4;
    }
}

//============================================================================
// Enumeration
//============================================================================
static void Dx9EnumAdapter (IDirect3D9 * d3d, IDXGIFactory * factory, u32 ordinal, D3DDEVTYPE devType) {
    D3DCAPS9 caps;
    if (FAILED(d3d->GetDeviceCaps(ordinal, devType, &caps)))
        return;
    // Only hardware adapters are wanted, and a HAL must rasterise in hardware.
    if ((devType == D3DDEVTYPE_HAL) != ((caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0))
        return;

    DxDeviceInfo * device = s_devices.GrowBy(1);
    MemZero(device, sizeof(*device));
    device->adapter           = ordinal;
    device->devType           = devType;
    device->maxUserClipPlanes = caps.MaxUserClipPlanes;
    device->psVersion         = caps.PixelShaderVersion;
    device->textureStages     = caps.MaxTextureBlendStages < caps.MaxSimultaneousTextures ? caps.MaxTextureBlendStages
                                                                                          : caps.MaxSimultaneousTextures;
    device->vsVersion         = caps.VertexShaderVersion;

    Dx9CompatApply(device);
    device->videoMemory = VideoMemory(factory, device);

    if (ordinal == 0) {
        OsSysInfoVideo video = {};
        video.vendorId       = device->vendorId;
        video.deviceId       = device->deviceId;
        video.memMb          = device->videoMemory >> 20;
        OsStrToNarrow(video.name, device->description, arrsize(video.name));
        OsStrToNarrow(video.driverVersion, device->driverVersion, arrsize(video.driverVersion));
        OsSysInfoSetVideo(&video);
    }

    Dx9CompatApplyMemory(device);

    device->capFlags = BaseCapFlags(*device, caps);
    Dx9CompatApplyVertexShaders(device);
    if (!(device->capFlags & DEVCAP_PS_1_1))
        device->capFlags &= ~(u32)DEVCAP_VS_1_1;
    if (device->compatFlags & COMPAT_NO_PS_1_1)
        device->capFlags &= ~(u32)DEVCAP_PS_1_1;
    if (device->compatFlags & COMPAT_NO_VS_1_1)
        device->capFlags &= ~(u32)DEVCAP_VS_1_1;

    if (device->capFlags & DEVCAP_VS_1_1) {
        device->capFlags |= DEVCAP_VERTEX_SHADERS;
        device->vsLimit     = 128;
        u32 constants       = caps.MaxVertexShaderConst;
        device->vsConstants = constants < 96 ? 96 : constants > 256 ? 256 : constants;
    } else {
        device->vsLimit     = 0;
        device->vsConstants = 0;
    }

    if (!(device->compatFlags & COMPAT_NO_MULTISAMPLE))
        Multisampling(d3d, device);
}

void Dx9EnumAdapters (IDirect3D9 * d3d, IDXGIFactory * factory) {
    ASSERT(d3d);
    s_devices.SetCount(0);
    u32 count = d3d->GetAdapterCount();
    for (u32 ordinal = 0; ordinal < count; ++ordinal)
        Dx9EnumAdapter(d3d, factory, ordinal, D3DDEVTYPE_HAL);
    s_devices.SetCountExact(s_devices.Count());
}

void Dx9EnumFree () {
    s_devices.SetCountExact(0);
}

unsigned Dx9EnumGetCount () {
    return s_devices.Count();
}

bool Dx9EnumGetDevice (u32 index, DxDeviceInfo * dest) {
    if (index >= s_devices.Count())
        return false;
    *dest = s_devices[index];
    return true;
}

//============================================================================
// Adapter commands
//============================================================================
DdiResult Dx9EnumIdentifyAdapter (const DdiCmdIdentifyAdapter & cmd) {
    IDirect3D9 * d3d = Dx9BindGet();
    if (!d3d)
        return DDI_NO_LIBRARY;
    if (cmd.adapter >= s_devices.Count())
        return DDI_NO_DEVICE;
    const DxDeviceInfo & device = s_devices[cmd.adapter];

    D3DADAPTER_IDENTIFIER9 identifier;
    DX9_ASSERT_RESULT(d3d->GetAdapterIdentifier(device.adapter, 0, &identifier));
    if (cmd.desc && cmd.descChars)
        OsStrToWide(cmd.desc, identifier.Description, cmd.descChars);
    if (cmd.flags)
        *cmd.flags = device.capFlags;
    if (cmd.data)
        *cmd.data = device.videoMemory;
    return DDI_OK;
}

DdiResult Dx9EnumGetDisplayMode (const DdiCmdGetDisplayMode & cmd) {
    IDirect3D9 * d3d = Dx9BindGet();
    if (!d3d)
        return DDI_NO_LIBRARY;
    if (cmd.adapter >= s_devices.Count())
        return DDI_NO_DEVICE;
    u32 ordinal = s_devices[cmd.adapter].adapter;
    if (cmd.index >= d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8))
        return DDI_NO_SUCH_MODE;

    D3DDISPLAYMODE mode;
    DX9_ASSERT_RESULT(d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, cmd.index, &mode));
    *cmd.width       = mode.Width;
    *cmd.height      = mode.Height;
    *cmd.refreshRate = mode.RefreshRate;
    bool trueColor   = mode.Format == D3DFMT_R8G8B8 || mode.Format == D3DFMT_A8R8G8B8 || mode.Format == D3DFMT_X8R8G8B8;
    *cmd.colorBits   = trueColor ? 24 : 16;
    return DDI_OK;
}

//============================================================================
// Test seams
//============================================================================
void Dx9EnumSetNoDirectDrawForTest (bool missing) {
    s_noDirectDrawForTest = missing;
}
