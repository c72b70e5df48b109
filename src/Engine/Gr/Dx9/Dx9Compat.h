// Dx9Compat: the known faults of graphics adapters and drivers, and the workarounds each adapter gets.
#pragma once

#include "Base/Rtl/Types.h"

struct DxDeviceInfo;

//============================================================================
// Compatibility flags (DxDeviceInfo::compatFlags)
//============================================================================
enum {
    COMPAT_NO_CLIP_PLANES                     = 0x1,        // user clip planes stay off the device
    COMPAT_WINDOW_FLAG                        = 0x2,        // handed to the device window at creation
    COMPAT_16BIT_TARGET_NEEDS_16BIT_MODE      = 0x4,
    COMPAT_NO_HAZE                            = 0x8,
    COMPAT_NO_ANISOTROPY                      = 0x10,
    COMPAT_NOTE_OLD_NVIDIA                    = 0x20,       // shown in the device information only
    COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING = 0x40,
    COMPAT_NOTE_INTEL                         = 0x80,       // shown in the device information only
    COMPAT_NO_LOCK_HINTS                      = 0x100,      // dynamic buffers lock without discard / no-overwrite
    COMPAT_NO_MULTISAMPLE                     = 0x200,
    COMPAT_NO_STAGE_OP_23                     = 0x400,      // stage-based shaders refuse texture operation 23
    COMPAT_NO_PS_1_1                          = 0x800,
    COMPAT_NO_TARGET_FORMAT_CHECK             = 0x1000,
    COMPAT_NO_SURFACE_RESET                   = 0x2000,     // surface re-creation leaves the device alone
    COMPAT_WINDOWED_D16                       = 0x4000,
    COMPAT_NO_32BIT_TEXTURES                  = 0x8000,
    COMPAT_NO_VS_1_1                          = 0x10000,
    COMPAT_GEOMETRY_UPLOAD                    = 0x20000,
    COMPAT_FORCE_FULL_SCREEN                  = 0x40000,
    COMPAT_CLEAR_ALWAYS_COLOR                 = 0x80000,
    COMPAT_AVOID_DXT1                         = 0x200000,
    COMPAT_DESCRIPTION_ZERO                   = 0x400000,   // the description command reports 0 instead of 1
    COMPAT_TARGET_ALWAYS_DEPTH                = 0x800000,
    COMPAT_NOTE_NVIDIA                        = 0x1000000,  // shown in the device information only
    COMPAT_SOFTWARE_VERTEX_SHADERS            = 0x4000000,  // needs COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING
    COMPAT_MEMORY_16MB                        = 0x8000000,
    COMPAT_MEMORY_64MB                        = 0x10000000, // unless COMPAT_MEMORY_16MB
};

// Vendor codes of the device table (1 and 10 have no name).
enum {
    DX9_VENDOR_UNKNOWN  = 0,
    DX9_VENDOR_3DFX     = 1,
    DX9_VENDOR_3DLABS   = 2,
    DX9_VENDOR_AMD      = 3,
    DX9_VENDOR_INTEL    = 4,
    DX9_VENDOR_MATROX   = 5,
    DX9_VENDOR_NVIDIA   = 6,
    DX9_VENDOR_QUALCOMM = 7,
    DX9_VENDOR_S3       = 8,
    DX9_VENDOR_SIS      = 9,
    DX9_VENDOR_TRIDENT  = 10,
};

// A driver version as the adapter identifier gives it: product << 48 | version << 32 | sub-version << 16 | build.
#define DX9_DRIVER_VERSION(product, version, subVersion, build)                          \
    (((u64)(product) << 48) | ((u64)(version) << 32) | ((u64)(subVersion) << 16) | (u64)(build))

//============================================================================
// Applying the rules
//============================================================================
// Fills the record's compatibility flags, family levels, ids, description, driver version text and vendor
// name from the adapter's identifier (through the binding). The record's ordinal, device type and limits are
// set; its capability flags are derived afterwards. Adapters other than HAL get no flags and default levels.
void Dx9CompatApply (DxDeviceInfo * device);

// What Dx9CompatApply reads of an adapter and of the system.
struct Dx9CompatIdentity {
    u32          vendorId;
    u32          deviceId;
    u64          driverVersion;     // DX9_DRIVER_VERSION
    u32          osVersion;         // GetVersion; only its low word (major, minor) counts
    const char * description;       // narrow, as the identifier gives it
};

// Dx9CompatApply with the identity given rather than asked of Direct3D.
void Dx9CompatApplyIdentity (DxDeviceInfo * device, const Dx9CompatIdentity & identity);

// The enumeration's two uses of the flags: the clip-plane flag and the memory figure once the video
// memory is known, then the forced software vertex shaders once the capability flags are derived.
void Dx9CompatApplyMemory (DxDeviceInfo * device);
void Dx9CompatApplyVertexShaders (DxDeviceInfo * device);

//============================================================================
// Lookups (device information text, tests)
//============================================================================
// Vendor code and device family of an adapter; 0 for an unknown vendor or device.
void           Dx9CompatFindDevice (u32 vendorId, u32 deviceId, u32 * vendorCode, u32 * family);
// Operating-system code of a GetVersion value; 0 for systems the rules do not name.
u32            Dx9CompatOsCode (u32 osVersion);
// The union of the flags of every rule that matches (without COMPAT_NO_CLIP_PLANES, which every adapter gets).
u32            Dx9CompatRuleFlags (u32 vendorCode, u32 family, u32 osCode, u64 driverVersion);
// Name of a vendor code; empty when it has none.
const wchar_t * Dx9CompatVendorName (u32 vendorCode);
