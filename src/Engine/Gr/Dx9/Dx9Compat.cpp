// Dx9Compat: the known faults of graphics adapters and drivers, and the workarounds each adapter gets.
#include "Engine/Gr/Dx9/Dx9Compat.h"

#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"

#include <windows.h>
#include <d3d9.h>

//============================================================================
// Tables
//============================================================================
struct CompatVendorName {
    u32             code;
    const wchar_t * name;
};

static const CompatVendorName s_vendorNames[] = {
    { DX9_VENDOR_3DLABS,   L"3dlabs"   },
    { DX9_VENDOR_AMD,      L"AMD"      },
    { DX9_VENDOR_INTEL,    L"Intel"    },
    { DX9_VENDOR_MATROX,   L"matrox"   },
    { DX9_VENDOR_NVIDIA,   L"NVIDIA"   },
    { DX9_VENDOR_QUALCOMM, L"Qualcomm" },
    { DX9_VENDOR_S3,       L"s3"       },
    { DX9_VENDOR_SIS,      L"sis"      },
};

// Keyed by GetVersion's low word: major version in the low byte, minor in the high byte.
struct CompatOs {
    u16 version;
    u32 code;
};

static const CompatOs s_osCodes[] = {
    { 0x0004, 1 },  // 95
    { 0x0A04, 2 },  // 98
    { 0x5A04, 3 },  // Me
    { 0x0005, 4 },  // 2000
    { 0x0105, 5 },  // XP
    { 0x0006, 6 },  // Vista
};

struct CompatDevice {
    u32 vendorId;
    u32 lowDevice;
    u32 highDevice;
    u32 vendorCode;
    u32 family;
};

// Scanned from the top: the first row whose range holds the device decides its family, so a narrower row
// above a wider one carves the narrower range out of it.
static const CompatDevice s_devices[] = {
    { 0x121A, 0x3, 0x4, DX9_VENDOR_3DFX, 1 },
    { 0x121A, 0x5, 0x5, DX9_VENDOR_3DFX, 2 },
    { 0x121A, 0x7, 0x7, DX9_VENDOR_3DFX, 3 },
    { 0x121A, 0x9, 0x9, DX9_VENDOR_3DFX, 4 },

    { 0x3D3D, 0x4,    0x5,    DX9_VENDOR_3DLABS, 5 },
    { 0x3D3D, 0x1004, 0x1004, DX9_VENDOR_3DLABS, 5 },
    { 0x3D3D, 0x7,    0x7,    DX9_VENDOR_3DLABS, 6 },
    { 0x3D3D, 0x9,    0x9,    DX9_VENDOR_3DLABS, 6 },
    { 0x3D3D, 0x100,  0x100,  DX9_VENDOR_3DLABS, 6 },
    { 0x3D3D, 0x301,  0x301,  DX9_VENDOR_3DLABS, 6 },
    { 0x3D3D, 0x3D04, 0x3D07, DX9_VENDOR_3DLABS, 6 },
    { 0x3D3D, 0xA,    0xA,    DX9_VENDOR_3DLABS, 7 },

    { 0x1002, 0x4742, 0x4750, DX9_VENDOR_AMD, 8 },
    { 0x1002, 0x4C47, 0x4C54, DX9_VENDOR_AMD, 8 },
    { 0x1002, 0x5041, 0x5058, DX9_VENDOR_AMD, 9 },
    { 0x1002, 0x5245, 0x534E, DX9_VENDOR_AMD, 9 },
    { 0x1002, 0x4C46, 0x4C46, DX9_VENDOR_AMD, 9 },
    { 0x1002, 0x4335, 0x4337, DX9_VENDOR_AMD, 10 },
    { 0x1002, 0x4337, 0x4337, DX9_VENDOR_AMD, 11 },
    { 0x1002, 0x4C59, 0x4C5A, DX9_VENDOR_AMD, 11 },
    { 0x1002, 0x4C57, 0x4C57, DX9_VENDOR_AMD, 12 },
    { 0x1002, 0x4237, 0x4237, DX9_VENDOR_AMD, 13 },
    { 0x1002, 0x4437, 0x4437, DX9_VENDOR_AMD, 13 },
    { 0x1002, 0x5159, 0x515A, DX9_VENDOR_AMD, 13 },
    { 0x1002, 0xCAB3, 0xCAB3, DX9_VENDOR_AMD, 13 },
    { 0x1002, 0x5144, 0x5144, DX9_VENDOR_AMD, 14 },
    { 0x1002, 0x5157, 0x5157, DX9_VENDOR_AMD, 15 },
    { 0x1002, 0x4242, 0x4242, DX9_VENDOR_AMD, 16 },
    { 0x1002, 0x5148, 0x5155, DX9_VENDOR_AMD, 16 },
    { 0x1002, 0x4966, 0x496F, DX9_VENDOR_AMD, 17 },
    { 0x1002, 0x4C64, 0x4C64, DX9_VENDOR_AMD, 17 },
    { 0x1002, 0x4C66, 0x4C66, DX9_VENDOR_AMD, 17 },
    { 0x1002, 0x4C67, 0x4C6F, DX9_VENDOR_AMD, 17 },
    { 0x1002, 0x514D, 0x516D, DX9_VENDOR_AMD, 18 },
    { 0x1002, 0x5833, 0x5838, DX9_VENDOR_AMD, 18 },
    { 0x1002, 0x7834, 0x7834, DX9_VENDOR_AMD, 18 },
    { 0x1002, 0x5960, 0x5964, DX9_VENDOR_AMD, 19 },
    { 0x1002, 0x5940, 0x5942, DX9_VENDOR_AMD, 19 },
    { 0x1002, 0x5D44, 0x5D44, DX9_VENDOR_AMD, 19 },
    { 0x1002, 0x5C41, 0x5C41, DX9_VENDOR_AMD, 19 },
    { 0x1002, 0x5C43, 0x5C43, DX9_VENDOR_AMD, 19 },
    { 0x1002, 0x5C61, 0x5C63, DX9_VENDOR_AMD, 19 },
    { 0x1002, 0x4150, 0x4152, DX9_VENDOR_AMD, 20 },
    { 0x1002, 0x4E44, 0x4E45, DX9_VENDOR_AMD, 21 },
    { 0x1002, 0x4E64, 0x4E65, DX9_VENDOR_AMD, 21 },
    { 0x1002, 0x4E50, 0x4E50, DX9_VENDOR_AMD, 21 },
    { 0x1002, 0x4148, 0x4148, DX9_VENDOR_AMD, 22 },
    { 0x1002, 0x4168, 0x4168, DX9_VENDOR_AMD, 22 },
    { 0x1002, 0x4E48, 0x4E49, DX9_VENDOR_AMD, 22 },
    { 0x1002, 0x4E4A, 0x4E4B, DX9_VENDOR_AMD, 22 },
    { 0x1002, 0x4E68, 0x4E6B, DX9_VENDOR_AMD, 22 },
    { 0x1002, 0x5B60, 0x5B60, DX9_VENDOR_AMD, 23 },
    { 0x1002, 0x5B70, 0x5B70, DX9_VENDOR_AMD, 23 },
    { 0x1002, 0x5B64, 0x5B64, DX9_VENDOR_AMD, 23 },
    { 0x1002, 0x5B74, 0x5B74, DX9_VENDOR_AMD, 23 },
    { 0x1002, 0x3E50, 0x3E50, DX9_VENDOR_AMD, 24 },
    { 0x1002, 0x3E70, 0x3E70, DX9_VENDOR_AMD, 24 },
    { 0x1002, 0x3E54, 0x3E54, DX9_VENDOR_AMD, 24 },
    { 0x1002, 0x3E74, 0x3E74, DX9_VENDOR_AMD, 24 },
    { 0x1002, 0x4A48, 0x4A4E, DX9_VENDOR_AMD, 25 },
    { 0x1002, 0x4A68, 0x4A6E, DX9_VENDOR_AMD, 25 },
    { 0x1002, 0x5548, 0x5554, DX9_VENDOR_AMD, 25 },
    { 0x1002, 0x5568, 0x5568, DX9_VENDOR_AMD, 25 },

    { 0x8086, 0x7800, 0x7800, DX9_VENDOR_INTEL, 26 },
    { 0x8086, 0x7120, 0x712A, DX9_VENDOR_INTEL, 27 },
    { 0x8086, 0x1132, 0x1132, DX9_VENDOR_INTEL, 28 },
    { 0x8086, 0x2562, 0x2562, DX9_VENDOR_INTEL, 29 },
    { 0x8086, 0x2582, 0x2582, DX9_VENDOR_INTEL, 30 },
    { 0x8086, 0x2782, 0x2782, DX9_VENDOR_INTEL, 30 },
    { 0x8086, 0x2592, 0x2592, DX9_VENDOR_INTEL, 30 },
    { 0x8086, 0x2792, 0x2792, DX9_VENDOR_INTEL, 30 },
    { 0x8086, 0x2772, 0x2772, DX9_VENDOR_INTEL, 31 },
    { 0x8086, 0x2776, 0x2776, DX9_VENDOR_INTEL, 31 },
    { 0x8086, 0x27A2, 0x27A2, DX9_VENDOR_INTEL, 31 },
    { 0x8086, 0x27A6, 0x27A6, DX9_VENDOR_INTEL, 31 },
    { 0x8086, 0x2972, 0x2973, DX9_VENDOR_INTEL, 31 },
    { 0x8086, 0x29A2, 0x29A3, DX9_VENDOR_INTEL, 32 },
    { 0x8086, 0x2A02, 0x2A03, DX9_VENDOR_INTEL, 32 },
    { 0x8086, 0x2992, 0x2993, DX9_VENDOR_INTEL, 32 },

    { 0x102B, 0x1000, 0x1001, DX9_VENDOR_MATROX, 33 },
    { 0x102B, 0x520,  0x521,  DX9_VENDOR_MATROX, 34 },
    { 0x102B, 0x525,  0x525,  DX9_VENDOR_MATROX, 35 },
    { 0x102B, 0x1525, 0x1525, DX9_VENDOR_MATROX, 36 },
    { 0x102B, 0x1527, 0x1527, DX9_VENDOR_MATROX, 37 },
    { 0x102B, 0x2527, 0x2527, DX9_VENDOR_MATROX, 37 },

    { 0x12D2, 0x18, 0x19, DX9_VENDOR_NVIDIA, 38 },

    { 0x10DE, 0x20,  0x20,  DX9_VENDOR_NVIDIA, 39 },
    { 0x10DE, 0x28,  0x2D,  DX9_VENDOR_NVIDIA, 40 },
    { 0x10DE, 0xA0,  0xA0,  DX9_VENDOR_NVIDIA, 40 },
    { 0x10DE, 0x2E,  0x2F,  DX9_VENDOR_NVIDIA, 40 },
    { 0x10DE, 0x100, 0x10F, DX9_VENDOR_NVIDIA, 41 },
    { 0x10DE, 0x110, 0x11F, DX9_VENDOR_NVIDIA, 42 },
    { 0x10DE, 0x150, 0x15F, DX9_VENDOR_NVIDIA, 42 },
    { 0x10DE, 0x170, 0x173, DX9_VENDOR_NVIDIA, 42 },
    { 0x10DE, 0x174, 0x17C, DX9_VENDOR_NVIDIA, 45 },
    { 0x10DE, 0x180, 0x18F, DX9_VENDOR_NVIDIA, 42 },
    { 0x10DE, 0x200, 0x20F, DX9_VENDOR_NVIDIA, 43 },
    { 0x10DE, 0x250, 0x25F, DX9_VENDOR_NVIDIA, 44 },
    { 0x10DE, 0x280, 0x28F, DX9_VENDOR_NVIDIA, 44 },
    { 0x10DE, 0x300, 0x30F, DX9_VENDOR_NVIDIA, 46 },
    { 0x10DE, 0x310, 0x31F, DX9_VENDOR_NVIDIA, 46 },
    { 0x10DE, 0x321, 0x324, DX9_VENDOR_NVIDIA, 47 },
    { 0x10DE, 0x330, 0x338, DX9_VENDOR_NVIDIA, 46 },
    { 0x10DE, 0x341, 0x343, DX9_VENDOR_NVIDIA, 46 },
    { 0x10DE, 0x31A, 0x31B, DX9_VENDOR_NVIDIA, 48 },
    { 0x10DE, 0x324, 0x32C, DX9_VENDOR_NVIDIA, 48 },
    { 0x10DE, 0x14F, 0x14F, DX9_VENDOR_NVIDIA, 49 },
    { 0x10DE, 0x221, 0x221, DX9_VENDOR_NVIDIA, 49 },
    { 0x10DE, 0xF3,  0xF3,  DX9_VENDOR_NVIDIA, 49 },
    { 0x10DE, 0x161, 0x162, DX9_VENDOR_NVIDIA, 49 },
    { 0x10DE, 0x167, 0x167, DX9_VENDOR_NVIDIA, 49 },
    { 0x10DE, 0x164, 0x164, DX9_VENDOR_NVIDIA, 49 },
    { 0x10DE, 0xF1,  0xF2,  DX9_VENDOR_NVIDIA, 50 },
    { 0x10DE, 0x140, 0x148, DX9_VENDOR_NVIDIA, 50 },
    { 0x10DE, 0x40,  0x4E,  DX9_VENDOR_NVIDIA, 51 },
    { 0x10DE, 0xF0,  0xF0,  DX9_VENDOR_NVIDIA, 51 },
    { 0x10DE, 0xF9,  0xF9,  DX9_VENDOR_NVIDIA, 51 },
    { 0x10DE, 0xC0,  0xC1,  DX9_VENDOR_NVIDIA, 51 },
    { 0x10DE, 0xC2,  0xC2,  DX9_VENDOR_NVIDIA, 51 },
    { 0x10DE, 0xC8,  0xC8,  DX9_VENDOR_NVIDIA, 51 },
    { 0x10DE, 0xC9,  0xC9,  DX9_VENDOR_NVIDIA, 51 },
    { 0x10DE, 0x91,  0x92,  DX9_VENDOR_NVIDIA, 52 },
    { 0x10DE, 0x99,  0x99,  DX9_VENDOR_NVIDIA, 52 },

    // Their device ids are four-character texts, as the vendor id is.
    { 0x4D4F4351, 0x41333830, 0x41333830, DX9_VENDOR_QUALCOMM, 53 },
    { 0x4D4F4351, 0x36334130, 0x36334130, DX9_VENDOR_QUALCOMM, 54 },
    { 0x4D4F4351, 0x41333430, 0x41333430, DX9_VENDOR_QUALCOMM, 55 },
    { 0x4D4F4351, 0x36333630, 0x36333630, DX9_VENDOR_QUALCOMM, 56 },
    { 0x4D4F4351, 0x37314430, 0x37314430, DX9_VENDOR_QUALCOMM, 57 },
    { 0x4D4F4351, 0x36334330, 0x36334330, DX9_VENDOR_QUALCOMM, 58 },

    { 0x5333, 0x8A20, 0x8A21, DX9_VENDOR_S3, 59 },
    { 0x5333, 0x8A22, 0x8A23, DX9_VENDOR_S3, 60 },
    { 0x5333, 0x8C10, 0x8C12, DX9_VENDOR_S3, 60 },
    { 0x5333, 0x9102, 0x9102, DX9_VENDOR_S3, 61 },

    { 0x1039, 0x6300, 0x6300, DX9_VENDOR_SIS, 62 },

    // The range is empty (its ends are swapped), so no device gets this family; the row still names the vendor.
    { 0x1023, 0x9880, 0x9800, DX9_VENDOR_TRIDENT, 63 },
};
static_assert(arrsize(s_devices) == 135, "the device table has 135 rows");

// Families without a row keep levels 2 and 2.
struct CompatFamilyLevels {
    u32 family;
    u32 levelA;
    u32 levelB;
};

static const CompatFamilyLevels s_familyLevels[] = {
    { 13, 1, 0 }, { 14, 1, 0 }, { 15, 1, 0 }, { 16, 1, 1 }, { 17, 1, 1 }, { 19, 1, 1 }, { 20, 1, 1 },
    { 21, 1, 1 }, { 22, 1, 1 }, { 23, 1, 1 }, { 24, 1, 1 }, { 25, 2, 2 }, { 26, 0, 0 }, { 27, 0, 0 },
    { 28, 0, 0 }, { 29, 0, 0 }, { 30, 1, 1 }, { 31, 1, 1 }, { 32, 1, 1 }, { 38, 0, 0 }, { 39, 0, 0 },
    { 40, 0, 0 }, { 41, 0, 0 }, { 42, 0, 0 }, { 43, 1, 1 }, { 44, 1, 1 }, { 45, 0, 1 }, { 46, 1, 1 },
    { 47, 0, 1 }, { 48, 0, 1 }, { 49, 1, 1 }, { 50, 2, 2 }, { 51, 2, 2 }, { 52, 2, 2 },
};
static_assert(arrsize(s_familyLevels) == 34, "the family level table has 34 rows");

// A zero vendor code, family or system matches anything; a rule holds for drivers from its lowest
// version up to, but not including, its limit.
struct CompatRule {
    u32 vendorCode;
    u32 family;
    u32 osCode;
    u64 lowestDriver;
    u64 driverLimit;
    u32 flags;
};

#define DRV(p, v, s, b) DX9_DRIVER_VERSION(p, v, s, b)
#define ANY_DRIVER      0, 0xFFFFFFFFFFFFFFFFull
#define FROM(p, v, s, b) DRV(p, v, s, b), 0xFFFFFFFFFFFFFFFFull
#define BELOW(p, v, s, b) 0, DRV(p, v, s, b)

static const CompatRule s_rules[] = {
    { 3, 8,  0, ANY_DRIVER,                                   0x8000 },
    { 3, 9,  0, ANY_DRIVER,                                   0x8000 },
    { 6, 38, 0, ANY_DRIVER,                                   0x20 },
    { 6, 0,  0, BELOW(6, 0, 0, 0),                            0x4000 },
    { 6, 0,  0, DRV(4, 13, 1, 1240), DRV(4, 13, 1, 1241),     0x100 },
    { 6, 0,  0, DRV(5, 13, 1, 1240), DRV(5, 13, 1, 1241),     0x100 },
    { 6, 0,  0, BELOW(6, 13, 10, 4072),                       0x800000 },
    { 6, 41, 0, ANY_DRIVER,                                   0x200000 },
    { 6, 42, 0, ANY_DRIVER,                                   0x200000 },
    { 6, 43, 0, ANY_DRIVER,                                   0x200000 },
    { 6, 43, 0, ANY_DRIVER,                                   0x400 },
    { 6, 41, 0, ANY_DRIVER,                                   0x1 },
    { 6, 42, 0, ANY_DRIVER,                                   0x1 },
    { 6, 43, 0, ANY_DRIVER,                                   0x1 },
    { 6, 44, 0, ANY_DRIVER,                                   0x1 },
    { 6, 0,  0, ANY_DRIVER,                                   0x1000000 },
    { 3, 13, 0, ANY_DRIVER,                                   0x10 },
    { 3, 14, 0, ANY_DRIVER,                                   0x10 },
    { 3, 15, 0, ANY_DRIVER,                                   0x10 },
    { 6, 46, 0, DRV(4, 14, 10, 5664), DRV(4, 14, 10, 5673),   0x8 },
    { 6, 46, 0, DRV(6, 14, 10, 5664), DRV(6, 14, 10, 5673),   0x8 },
    { 6, 47, 0, DRV(4, 14, 10, 5664), DRV(4, 14, 10, 5673),   0x8 },
    { 6, 47, 0, DRV(6, 14, 10, 5664), DRV(6, 14, 10, 5673),   0x8 },
    { 6, 48, 0, DRV(4, 14, 10, 5664), DRV(4, 14, 10, 5673),   0x8 },
    { 6, 48, 0, DRV(6, 14, 10, 5664), DRV(6, 14, 10, 5673),   0x8 },
    { 4, 0,  0, ANY_DRIVER,                                   0x80 },
    { 6, 0,  2, ANY_DRIVER,                                   0x2 },
    { 6, 0,  3, ANY_DRIVER,                                   0x2 },
    { 3, 13, 0, DRV(4, 14, 10, 6094), DRV(4, 14, 10, 6497),   0x40 },
    { 3, 13, 0, DRV(6, 14, 10, 6094), DRV(6, 14, 10, 6497),   0x40 },
    { 3, 10, 0, DRV(4, 14, 10, 6094), DRV(4, 14, 10, 6497),   0x40 },
    { 3, 10, 0, DRV(6, 14, 10, 6094), DRV(6, 14, 10, 6497),   0x40 },
    { 4, 27, 0, ANY_DRIVER,                                   0x1000 },
    { 6, 39, 0, ANY_DRIVER,                                   0x1000 },
    { 6, 40, 0, ANY_DRIVER,                                   0x1000 },
    { 6, 0,  0, DRV(4, 14, 10, 5664), DRV(4, 14, 10, 5673),   0x200 },
    { 6, 0,  0, DRV(6, 14, 10, 5664), DRV(6, 14, 10, 5673),   0x200 },
    { 3, 16, 0, ANY_DRIVER,                                   0x20000 },
    { 3, 17, 0, ANY_DRIVER,                                   0x20000 },
    { 3, 18, 0, ANY_DRIVER,                                   0x20000 },
    { 3, 19, 0, ANY_DRIVER,                                   0x20000 },
    { 4, 30, 0, ANY_DRIVER,                                   0x4000040 },
    { 4, 31, 0, ANY_DRIVER,                                   0x4000040 },
    { 4, 32, 0, ANY_DRIVER,                                   0x4000040 },
    { 4, 26, 0, ANY_DRIVER,                                   0x8000000 },
    { 4, 27, 0, ANY_DRIVER,                                   0x8000000 },
    { 4, 28, 0, ANY_DRIVER,                                   0x8000000 },
    { 4, 29, 0, ANY_DRIVER,                                   0x8000000 },
    { 4, 30, 0, ANY_DRIVER,                                   0x10000000 },
    { 4, 31, 0, ANY_DRIVER,                                   0x10000000 },
    { 4, 32, 0, ANY_DRIVER,                                   0x10000000 },
    { 3, 0,  1, FROM(4, 14, 1, 512),                          0x10800 },
    { 3, 0,  2, FROM(4, 14, 1, 512),                          0x10800 },
    { 3, 0,  3, FROM(4, 14, 1, 512),                          0x10800 },
    { 0, 0,  1, ANY_DRIVER,                                   0x10800 },
    { 0, 0,  2, ANY_DRIVER,                                   0x10800 },
    { 0, 0,  3, ANY_DRIVER,                                   0x10800 },
    { 6, 0,  6, ANY_DRIVER,                                   0x2000 },
    { 3, 0,  0, DRV(4, 14, 10, 0), DRV(4, 14, 10, 9138),      0x400000 },
    { 3, 0,  0, DRV(6, 14, 10, 0), DRV(6, 14, 10, 6476),      0x400000 },
    { 6, 0,  0, DRV(4, 14, 10, 0), DRV(4, 14, 10, 6176),      0x400000 },
    { 6, 0,  0, DRV(6, 14, 10, 0), DRV(6, 14, 10, 6177),      0x400000 },
    { 7, 0,  0, ANY_DRIVER,                                   0x20000 },
};
static_assert(arrsize(s_rules) == 63, "the rule table has 63 rows");

#undef BELOW
#undef FROM
#undef ANY_DRIVER
#undef DRV

//============================================================================
// Lookups
//============================================================================
void Dx9CompatFindDevice (u32 vendorId, u32 deviceId, u32 * vendorCode, u32 * family) {
    *vendorCode = DX9_VENDOR_UNKNOWN;
    *family     = 0;
    for (const CompatDevice & row : s_devices) {
        if (row.vendorId != vendorId)
            continue;
        // Every row of the vendor names it, even one whose range is empty.
        *vendorCode = row.vendorCode;
        if (deviceId >= row.lowDevice && deviceId <= row.highDevice) {
            *family = row.family;
            return;
        }
    }
}

u32 Dx9CompatOsCode (u32 osVersion) {
    u16 version = (u16)osVersion;
    for (const CompatOs & row : s_osCodes)
        if (row.version == version)
            return row.code;
    return 0;
}

u32 Dx9CompatRuleFlags (u32 vendorCode, u32 family, u32 osCode, u64 driverVersion) {
    u32 flags = 0;
    for (const CompatRule & rule : s_rules) {
        if (rule.vendorCode && rule.vendorCode != vendorCode)
            continue;
        if (rule.family && rule.family != family)
            continue;
        if (rule.osCode && rule.osCode != osCode)
            continue;
        if (driverVersion < rule.lowestDriver || driverVersion >= rule.driverLimit)
            continue;
        flags |= rule.flags;
    }
    return flags;
}

const wchar_t * Dx9CompatVendorName (u32 vendorCode) {
    for (const CompatVendorName & row : s_vendorNames)
        if (row.code == vendorCode)
            return row.name;
    return L"";
}

//============================================================================
// Applying the rules
//============================================================================
static void ResetCompat (DxDeviceInfo * device) {
    device->compatFlags  = 0;
    device->familyLevelA = 2;
    device->familyLevelB = 2;
}

void Dx9CompatApplyIdentity (DxDeviceInfo * device, const Dx9CompatIdentity & identity) {
    ResetCompat(device);
    if (device->devType != D3DDEVTYPE_HAL)
        return;

    device->deviceId = identity.deviceId;
    device->vendorId = identity.vendorId;
    OsStrToWide(device->description, identity.description ? identity.description : "", arrsize(device->description));
    u64 version = identity.driverVersion;
    StrPrintf(device->driverVersion, arrsize(device->driverVersion), L"%u.%u.%u.%u", (unsigned)(version >> 48),
              (unsigned)(version >> 32) & 0xFFFF, (unsigned)(version >> 16) & 0xFFFF, (unsigned)version & 0xFFFF);

    u32 vendorCode, family;
    Dx9CompatFindDevice(identity.vendorId, identity.deviceId, &vendorCode, &family);
    u32 osCode = Dx9CompatOsCode(identity.osVersion);

    // Every adapter gets the clip-plane workaround: the rules only add to it.
    device->compatFlags = Dx9CompatRuleFlags(vendorCode, family, osCode, version) | COMPAT_NO_CLIP_PLANES;

    for (const CompatFamilyLevels & row : s_familyLevels) {
        if (row.family == family) {
            device->familyLevelA = row.levelA;
            device->familyLevelB = row.levelB;
        }
    }

    StrCopy(device->vendorName, Dx9CompatVendorName(vendorCode), arrsize(device->vendorName));
}

void Dx9CompatApply (DxDeviceInfo * device) {
    if (device->devType != D3DDEVTYPE_HAL) {
        ResetCompat(device);
        return;
    }

    IDirect3D9 * d3d = Dx9BindGet();
    ASSERT(d3d);
    D3DADAPTER_IDENTIFIER9 identifier;
    HRESULT result = d3d->GetAdapterIdentifier(device->adapter, 0, &identifier);
    DX9_ASSERT_RESULT(result);

    Dx9CompatIdentity identity;
    identity.vendorId      = identifier.VendorId;
    identity.deviceId      = identifier.DeviceId;
    identity.driverVersion = ((u64)(u32)identifier.DriverVersion.HighPart << 32) | identifier.DriverVersion.LowPart;
    identity.osVersion     = GetVersion();
    identity.description   = identifier.Description;
    Dx9CompatApplyIdentity(device, identity);
}

void Dx9CompatApplyMemory (DxDeviceInfo * device) {
    if (!device->maxUserClipPlanes)
        device->compatFlags |= COMPAT_NO_CLIP_PLANES;
    if (device->compatFlags & COMPAT_MEMORY_16MB)
        device->videoMemory = 0x1000000;
    else if (device->compatFlags & COMPAT_MEMORY_64MB)
        device->videoMemory = 0x4000000;
}

void Dx9CompatApplyVertexShaders (DxDeviceInfo * device) {
    if (!(device->compatFlags & COMPAT_SOFTWARE_VERTEX_SHADERS))
        return;
    ASSERT(device->compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING);
    device->vsVersion = DX9_VS_VERSION_1_1;
    device->capFlags |= DEVCAP_VS_1_1 | DEVCAP_HW_TNL;
}
