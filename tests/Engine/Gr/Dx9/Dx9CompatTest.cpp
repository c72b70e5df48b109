// Dx9CompatTest: which workarounds, family levels and names adapters get from their identity and driver.
#include "Engine/Gr/Dx9/Dx9Compat.h"

#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>
#include <d3d9.h>

namespace Dx9CompatTest {

// Driver versions written as the vendors do: product.version.sub-version.build.
static u64 CompatDriver (u32 product, u32 version, u32 subVersion, u32 build) {
    return ((u64)product << 48) | ((u64)version << 32) | ((u64)subVersion << 16) | build;
}

// GetVersion's low word: major in the low byte, minor in the high byte; the build above is ignored.
static const u32 COMPAT_WIN95   = 0x00000004;
static const u32 COMPAT_WIN98   = 0x08000A04;
static const u32 COMPAT_WINME   = 0x0BB85A04;
static const u32 COMPAT_WIN2000 = 0x08930005;
static const u32 COMPAT_WINXP   = 0x0A280105;
static const u32 COMPAT_VISTA   = 0x17700006;
static const u32 COMPAT_WIN7    = 0x1DB10106;
static const u32 COMPAT_WIN10   = 0x4A64000A;

static DxDeviceInfo CompatHalRecord () {
    DxDeviceInfo device;
    memset(&device, 0xCD, sizeof(device));
    device.adapter = 0;
    device.devType = D3DDEVTYPE_HAL;
    return device;
}

//============================================================================
// One adapter through the whole rule set
//============================================================================
struct CompatCase {
    const char *    what;
    u32             vendorId;
    u32             deviceId;
    u64             driver;
    u32             osVersion;
    u32             compatFlags;
    u32             levelA;
    u32             levelB;
    const wchar_t * vendorName;
};

static const CompatCase s_compatCases[] = {
    { "NVIDIA family 43, recent driver: its rows, the NVIDIA note and the clip planes",
      0x10DE, 0x200, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7,
      0x200000 | 0x400 | 0x1 | 0x1000000 | 0x1, 1, 1, L"NVIDIA" },
    { "NVIDIA family 43, driver older than 6.13.10.4072 also keeps depth on targets",
      0x10DE, 0x20F, CompatDriver(6, 13, 10, 4000), COMPAT_WIN7,
      0x1200401 | 0x800000, 1, 1, L"NVIDIA" },
    { "AMD on Windows 98 from 4.14.1.512: the AMD row and the any-vendor row",
      0x1002, 0x1234, CompatDriver(4, 14, 1, 512), COMPAT_WIN98,
      0x10800 | 0x1, 2, 2, L"AMD" },
    { "AMD on Windows 98 below 4.14.1.512 still gets the any-vendor row",
      0x1002, 0x1234, CompatDriver(4, 14, 1, 511), COMPAT_WIN98,
      0x10800 | 0x1, 2, 2, L"AMD" },
    { "Intel family 30: software vertex shaders, 64 MB, the Intel note",
      0x8086, 0x2582, CompatDriver(6, 14, 10, 4000), COMPAT_WIN7,
      0x4000040 | 0x10000000 | 0x80 | 0x1, 1, 1, L"Intel" },
    { "Intel family 27: no target format check and 16 MB",
      0x8086, 0x7125, CompatDriver(6, 14, 10, 4000), COMPAT_WIN7,
      0x1000 | 0x8000000 | 0x80 | 0x1, 0, 0, L"Intel" },
    { "NVIDIA 0x324 is family 47, not 48 (the earlier row wins)",
      0x10DE, 0x324, CompatDriver(6, 14, 10, 5664), COMPAT_WIN7,
      0x8 | 0x200 | 0x400000 | 0x1000000 | 0x1, 0, 1, L"NVIDIA" },
    { "NVIDIA 0x325 is family 48; 4.x driver one below the haze limit",
      0x10DE, 0x325, CompatDriver(4, 14, 10, 5672), COMPAT_WIN7,
      0x8 | 0x200 | 0x400000 | 0x4000 | 0x800000 | 0x1000000 | 0x1, 0, 1, L"NVIDIA" },
    { "NVIDIA family 46 at the haze rows' limit misses them",
      0x10DE, 0x300, CompatDriver(6, 14, 10, 5673), COMPAT_WIN7,
      0x400000 | 0x1000000 | 0x1, 1, 1, L"NVIDIA" },
    { "Trident: vendor code 10, no family, no name",
      0x1023, 0x9880, CompatDriver(6, 14, 10, 4000), COMPAT_WIN7,
      0x1, 2, 2, L"" },
    { "Trident 0x9800 does not fall in the swapped range either",
      0x1023, 0x9800, CompatDriver(6, 14, 10, 4000), COMPAT_WINXP,
      0x1, 2, 2, L"" },
    { "an unknown vendor on Windows 95 gets only the any-vendor row",
      0x1234, 0x5678, CompatDriver(6, 14, 10, 4000), COMPAT_WIN95,
      0x10800 | 0x1, 2, 2, L"" },
    { "an unknown vendor on Windows 10 gets the clip-plane flag alone",
      0xABCD, 0x1, CompatDriver(31, 0, 15, 1000), COMPAT_WIN10,
      0x1, 2, 2, L"" },
    { "NVIDIA on Vista: surface re-creation does not reset",
      0x10DE, 0x9999, CompatDriver(7, 15, 11, 1000), COMPAT_VISTA,
      0x2000 | 0x1000000 | 0x1, 2, 2, L"NVIDIA" },
    { "NVIDIA on Windows Me: window flag and the any-vendor row",
      0x10DE, 0x9999, CompatDriver(7, 15, 11, 1000), COMPAT_WINME,
      0x2 | 0x10800 | 0x1000000 | 0x1, 2, 2, L"NVIDIA" },
    { "NVIDIA on Windows 2000: no system rows",
      0x10DE, 0x9999, CompatDriver(7, 15, 11, 1000), COMPAT_WIN2000,
      0x1000000 | 0x1, 2, 2, L"NVIDIA" },
    { "NVIDIA 5.13.1.1240: the single-build lock rule",
      0x10DE, 0x9999, CompatDriver(5, 13, 1, 1240), COMPAT_WINXP,
      0x100 | 0x4000 | 0x800000 | 0x1000000 | 0x1, 2, 2, L"NVIDIA" },
    { "NVIDIA 5.13.1.1241: the lock rule's limit",
      0x10DE, 0x9999, CompatDriver(5, 13, 1, 1241), COMPAT_WINXP,
      0x4000 | 0x800000 | 0x1000000 | 0x1, 2, 2, L"NVIDIA" },
    { "old NVIDIA vendor id 0x12D2 names NVIDIA and family 38",
      0x12D2, 0x19, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7,
      0x20 | 0x1000000 | 0x1, 0, 0, L"NVIDIA" },
    { "AMD 0x4337 is family 10 (the range above wins over family 11), software vertex processing",
      0x1002, 0x4337, CompatDriver(6, 14, 10, 6094), COMPAT_WIN7,
      0x40 | 0x400000 | 0x1, 2, 2, L"AMD" },
    { "AMD family 13 just below the vertex processing limit; levels 1 and 0",
      0x1002, 0xCAB3, CompatDriver(4, 14, 10, 6496), COMPAT_WIN7,
      0x10 | 0x40 | 0x400000 | 0x1, 1, 0, L"AMD" },
    { "AMD family 8 drops 32-bit textures",
      0x1002, 0x4750, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7,
      0x8000 | 0x1, 2, 2, L"AMD" },
    { "AMD family 19 uploads geometry its own way",
      0x1002, 0x5C62, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7,
      0x20000 | 0x1, 1, 1, L"AMD" },
    { "Qualcomm's four-character ids",
      0x4D4F4351, 0x36334330, CompatDriver(1, 0, 0, 0), COMPAT_WIN10,
      0x20000 | 0x1, 2, 2, L"Qualcomm" },
    { "3dlabs, matrox, s3 and sis have names and no rows",
      0x3D3D, 0x1004, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7, 0x1, 2, 2, L"3dlabs" },
    { "matrox", 0x102B, 0x2527, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7, 0x1, 2, 2, L"matrox" },
    { "s3",     0x5333, 0x8C11, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7, 0x1, 2, 2, L"s3" },
    { "sis",    0x1039, 0x6300, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7, 0x1, 2, 2, L"sis" },
    { "vendor code 1 has no name", 0x121A, 0x5, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7, 0x1, 2, 2, L"" },
};

TEST(CompatApply, EachAdapterGetsItsRowsLevelsAndName) {
    for (const CompatCase & c : s_compatCases) {
        SCOPED_TRACE(c.what);
        DxDeviceInfo device = CompatHalRecord();
        char         description[] = "Test Adapter 9000";
        Dx9CompatIdentity identity = { c.vendorId, c.deviceId, c.driver, c.osVersion, description };
        Dx9CompatApplyIdentity(&device, identity);

        EXPECT_EQ(c.compatFlags, device.compatFlags) << std::hex << c.compatFlags << " " << device.compatFlags;
        EXPECT_EQ(c.levelA, device.familyLevelA);
        EXPECT_EQ(c.levelB, device.familyLevelB);
        EXPECT_STREQ(c.vendorName, device.vendorName);
        EXPECT_EQ(c.vendorId, device.vendorId);
        EXPECT_EQ(c.deviceId, device.deviceId);
        EXPECT_STREQ(L"Test Adapter 9000", device.description);

        wchar_t driverText[32];
        swprintf(driverText, 32, L"%u.%u.%u.%u", (unsigned)(c.driver >> 48), (unsigned)(c.driver >> 32) & 0xFFFF,
                 (unsigned)(c.driver >> 16) & 0xFFFF, (unsigned)c.driver & 0xFFFF);
        EXPECT_STREQ(driverText, device.driverVersion);
    }
}

// The record's other members (the enumeration's) are left as they were.
TEST(CompatApply, LeavesTheEnumerationsMembersAlone) {
    DxDeviceInfo device = CompatHalRecord();
    device.adapter           = 3;
    device.capFlags          = 0x12345678;
    device.maxUserClipPlanes = 6;
    device.videoMemory       = 0x8000000;
    Dx9CompatIdentity identity = { 0x8086, 0x2582, CompatDriver(6, 14, 10, 4000), COMPAT_WIN7, "x" };
    Dx9CompatApplyIdentity(&device, identity);
    EXPECT_EQ(3u, device.adapter);
    EXPECT_EQ((u32)D3DDEVTYPE_HAL, device.devType);
    EXPECT_EQ(0x12345678u, device.capFlags);
    EXPECT_EQ(6u, device.maxUserClipPlanes);
    EXPECT_EQ(0x8000000u, device.videoMemory);
}

// Only HAL adapters are identified: any other keeps no flags and the default levels, and Direct3D is
// not asked (so this holds with no binding at all).
TEST(CompatApply, OtherDeviceTypesGetNothing) {
    static const u32 types[] = { D3DDEVTYPE_REF, D3DDEVTYPE_SW, D3DDEVTYPE_NULLREF };
    for (u32 type : types) {
        SCOPED_TRACE(type);
        DxDeviceInfo device = CompatHalRecord();
        device.devType      = type;
        device.vendorId     = 0x10DE;
        Dx9CompatApply(&device);
        EXPECT_EQ(0u, device.compatFlags);
        EXPECT_EQ(2u, device.familyLevelA);
        EXPECT_EQ(2u, device.familyLevelB);
        EXPECT_EQ(0x10DEu, device.vendorId);

        Dx9CompatIdentity identity = { 0x10DE, 0x200, CompatDriver(6, 14, 10, 9000), COMPAT_WIN7, "x" };
        Dx9CompatApplyIdentity(&device, identity);
        EXPECT_EQ(0u, device.compatFlags);
    }
}

// Long texts are cut to the record's room and stay terminated.
TEST(CompatApply, LongTextsAreCut) {
    char long_[300];
    memset(long_, 'D', sizeof(long_) - 1);
    long_[sizeof(long_) - 1] = 0;
    DxDeviceInfo device = CompatHalRecord();
    Dx9CompatIdentity identity = { 0x10DE, 0x200, CompatDriver(65535, 65535, 65535, 65534), COMPAT_WIN7, long_ };
    Dx9CompatApplyIdentity(&device, identity);
    EXPECT_EQ(127u, wcslen(device.description));
    // The version text has room for 19 characters and the terminator.
    EXPECT_STREQ(L"65535.65535.65535.6", device.driverVersion);
}

//============================================================================
// Pieces: devices, systems, driver ranges
//============================================================================
TEST(CompatFind, DeviceTableFirstMatchingRowWins) {
    static const struct { u32 vendorId, deviceId, vendorCode, family; } cases[] = {
        { 0x10DE, 0x324, 6, 47 },   // 0x321-0x324 comes before 0x324-0x32C
        { 0x10DE, 0x325, 6, 48 },
        { 0x10DE, 0x31A, 6, 46 },   // 0x310-0x31F comes before the 0x31A-0x31B row of family 48
        { 0x10DE, 0x174, 6, 45 },
        { 0x10DE, 0x173, 6, 42 },
        { 0x10DE, 0x1FF, 6, 0 },    // a known vendor's unknown device
        { 0x1002, 0x4337, 3, 10 },
        { 0x1002, 0x4C59, 3, 11 },
        { 0x1002, 0x5245, 3, 9 },
        { 0x1002, 0x534E, 3, 9 },
        { 0x1002, 0x534F, 3, 0 },
        { 0x8086, 0x712A, 4, 27 },
        { 0x8086, 0x712B, 4, 0 },
        { 0x121A, 0x3, 1, 1 },
        { 0x121A, 0x6, 1, 0 },
        { 0x1023, 0x9880, 10, 0 },
        { 0x1023, 0x9840, 10, 0 },
        { 0x4D4F4351, 0x41333830, 7, 53 },
        { 0x5333, 0x9102, 8, 61 },
        { 0x0000, 0x324, 0, 0 },
        { 0xFFFF, 0x0, 0, 0 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendorId << ":" << c.deviceId);
        u32 vendorCode = 99, family = 99;
        Dx9CompatFindDevice(c.vendorId, c.deviceId, &vendorCode, &family);
        EXPECT_EQ(c.vendorCode, vendorCode);
        EXPECT_EQ(c.family, family);
    }
}

TEST(CompatFind, SystemCodesFromTheVersionsLowWord) {
    static const struct { u32 version, code; } cases[] = {
        { COMPAT_WIN95, 1 },   { COMPAT_WIN98, 2 }, { COMPAT_WINME, 3 }, { COMPAT_WIN2000, 4 },
        { COMPAT_WINXP, 5 },   { COMPAT_VISTA, 6 }, { COMPAT_WIN7, 0 },  { COMPAT_WIN10, 0 },
        { 0x00000206, 0 },     { 0x00000306, 0 },   { 0x00000A05, 0 },   { 0x00000000, 0 },
        { 0xFFFF0105, 5 },     { 0x0105FFFF, 0 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version);
        EXPECT_EQ(c.code, Dx9CompatOsCode(c.version));
    }
}

// A rule holds from its lowest driver up to its limit: at the lowest it matches, at the limit it does not.
TEST(CompatFind, DriverRangesIncludeTheLowestAndExcludeTheLimit) {
    static const struct { u32 vendorCode, family, osCode; u64 driver; u32 flags; } cases[] = {
        // NVIDIA, no family, current systems: the 6.14.10.0 - 6.14.10.6177 description row.
        { 6, 0, 0, CompatDriver(6, 14, 10, 0),        0x400000 | 0x1000000 },
        { 6, 0, 0, CompatDriver(6, 14, 10, 6176),     0x400000 | 0x1000000 },
        { 6, 0, 0, CompatDriver(6, 14, 10, 6177),     0x1000000 },
        { 6, 0, 0, CompatDriver(6, 14, 9, 65535),     0x1000000 },
        // Below 6.13.10.4072 and below 6.0.0.0.
        { 6, 0, 0, CompatDriver(6, 13, 10, 4071),     0x800000 | 0x1000000 },
        { 6, 0, 0, CompatDriver(6, 13, 10, 4072),     0x1000000 },
        { 6, 0, 0, CompatDriver(5, 65535, 65535, 65535), 0x4000 | 0x800000 | 0x1000000 },
        { 6, 0, 0, CompatDriver(6, 0, 0, 0),          0x800000 | 0x1000000 },
        // The high part decides before the low part: 4.14.10.9137 is within, 4.15.0.0 is not.
        { 3, 0, 0, CompatDriver(4, 14, 10, 9137),     0x400000 },
        { 3, 0, 0, CompatDriver(4, 14, 10, 9138),     0 },
        { 3, 0, 0, CompatDriver(4, 15, 0, 0),         0 },
        { 3, 0, 0, CompatDriver(4, 14, 9, 65535),     0 },
        // AMD on Windows 95 from 4.14.1.512 on (no limit) and the any-vendor row of that system.
        { 3, 0, 1, CompatDriver(4, 14, 1, 512),       0x10800 },
        { 3, 0, 1, CompatDriver(4, 14, 1, 511),       0x10800 },
        // The single-build rows of family 13: 6094 up to 6497.
        { 3, 13, 0, CompatDriver(6, 14, 10, 6093),    0x10 | 0x400000 },
        { 3, 13, 0, CompatDriver(6, 14, 10, 6094),    0x10 | 0x40 | 0x400000 },
        { 3, 13, 0, CompatDriver(6, 14, 10, 6496),    0x10 | 0x40 },
        { 3, 13, 0, CompatDriver(6, 14, 10, 6497),    0x10 },
        // A family only matches rows of its vendor: NVIDIA's family number under AMD matches nothing of it.
        { 3, 43, 0, CompatDriver(7, 0, 0, 0),         0 },
        { 0, 0, 0, CompatDriver(7, 0, 0, 0),          0 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << c.vendorCode << "/" << c.family << "/" << c.osCode << " driver "
                                        << std::hex << c.driver);
        EXPECT_EQ(c.flags, Dx9CompatRuleFlags(c.vendorCode, c.family, c.osCode, c.driver));
    }
}

TEST(CompatFind, VendorNamesByCode) {
    static const struct { u32 code; const wchar_t * name; } cases[] = {
        { 0, L"" },      { 1, L"" },      { 2, L"3dlabs" },   { 3, L"AMD" },  { 4, L"Intel" }, { 5, L"matrox" },
        { 6, L"NVIDIA" }, { 7, L"Qualcomm" }, { 8, L"s3" }, { 9, L"sis" },  { 10, L"" },     { 11, L"" },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(c.name, Dx9CompatVendorName(c.code));
    }
}

//============================================================================
// The enumeration's uses: memory figure, clip planes, forced vertex shaders
//============================================================================
TEST(CompatLimits, MemoryFigureAndClipPlanes) {
    static const struct { u32 compatFlags, clipPlanes, memory, wantMemory, wantFlags; } cases[] = {
        { 0x1,                     6, 0x20000000, 0x20000000, 0x1 },
        { 0x0,                     6, 0x20000000, 0x20000000, 0x0 },
        { 0x0,                     0, 0x20000000, 0x20000000, 0x1 },
        { 0x8000000,               6, 0xDFFFFFFF, 0x1000000,  0x8000000 },
        { 0x10000000,              6, 0xDFFFFFFF, 0x4000000,  0x10000000 },
        { 0x8000000 | 0x10000000,  0, 0x20000000, 0x1000000,  0x18000001 },
        { 0x10000000,              6, 0x1000000,  0x4000000,  0x10000000 },   // raised as well as lowered
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.compatFlags << " planes " << c.clipPlanes);
        DxDeviceInfo device = CompatHalRecord();
        device.compatFlags       = c.compatFlags;
        device.maxUserClipPlanes = c.clipPlanes;
        device.videoMemory       = c.memory;
        Dx9CompatApplyMemory(&device);
        EXPECT_EQ(c.wantMemory, device.videoMemory);
        EXPECT_EQ(c.wantFlags, device.compatFlags);
    }
}

TEST(CompatLimits, SoftwareVertexShadersAreVersion11) {
    static const struct { u32 compatFlags, caps, version, wantCaps, wantVersion; } cases[] = {
        { 0x4000040, 0x8000000, 0,          0x8000000 | 0x2000000 | 0x100, 0xFFFE0101 },
        { 0x4000040, 0x8000040, 0xFFFE0300, 0x8000040 | 0x2000000 | 0x100, 0xFFFE0101 },
        { 0x40,      0x8000000, 0xFFFE0200, 0x8000000,                      0xFFFE0200 },
        { 0x0,       0x8000000, 0,          0x8000000,                      0 },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.compatFlags);
        DxDeviceInfo device = CompatHalRecord();
        device.compatFlags = c.compatFlags;
        device.capFlags    = c.caps;
        device.vsVersion   = c.version;
        Dx9CompatApplyVertexShaders(&device);
        EXPECT_EQ(c.wantCaps, device.capFlags);
        EXPECT_EQ(c.wantVersion, device.vsVersion);
    }
}

TEST(CompatLimits, SoftwareVertexShadersNeedSoftwareProcessing) {
    DxDeviceInfo device = CompatHalRecord();
    device.compatFlags  = 0x4000000;
    EXPECT_ASSERTION(Dx9CompatApplyVertexShaders(&device),
                     "device->compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING");
}

// The Intel family 30 adapter from identity to limits, as the enumeration runs the steps.
TEST(CompatLimits, IntelFamily30EndsWith64MegabytesAndShaders11) {
    DxDeviceInfo device = CompatHalRecord();
    device.maxUserClipPlanes = 0;
    device.videoMemory       = 0x20000000;
    device.capFlags          = 0x8000000 | 0x40 | 0x80;
    device.vsVersion         = 0;
    Dx9CompatIdentity identity = { 0x8086, 0x2792, CompatDriver(6, 14, 10, 4926), COMPAT_WINXP, "Intel GMA" };
    Dx9CompatApplyIdentity(&device, identity);
    Dx9CompatApplyMemory(&device);
    Dx9CompatApplyVertexShaders(&device);
    EXPECT_EQ(0x4000040u | 0x10000000u | 0x80u | 0x1u, device.compatFlags);
    EXPECT_EQ(64u << 20, device.videoMemory);
    EXPECT_EQ(0xFFFE0101u, device.vsVersion);
    EXPECT_EQ(0x8000000u | 0x40u | 0x80u | 0x2000000u | 0x100u, device.capFlags);
}

//============================================================================
// This machine's adapter
//============================================================================
typedef IDirect3D9 * (WINAPI * CompatCreateProc)(UINT sdkVersion);

TEST(CompatRealAdapter, FlagsOfTheAdapterHere) {
    HMODULE module = LoadLibraryA("d3d9.dll");
    ASSERT_TRUE(module);
    CompatCreateProc create = (CompatCreateProc)(void *)GetProcAddress(module, "Direct3DCreate9");
    ASSERT_TRUE(create);
    IDirect3D9 * d3d = create(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    ASSERT_GT(d3d->GetAdapterCount(), 0u);
    D3DADAPTER_IDENTIFIER9 identifier;
    ASSERT_EQ(D3D_OK, d3d->GetAdapterIdentifier(0, 0, &identifier));
    d3d->Release();
    FreeLibrary(module);

    // The back-end's own path: the binding asks Direct3D, then the rules run.
    ASSERT_TRUE(Dx9BindAcquire());
    DxDeviceInfo device = CompatHalRecord();
    Dx9CompatApply(&device);
    Dx9BindRelease();

    u64 driver = ((u64)(u32)identifier.DriverVersion.HighPart << 32) | identifier.DriverVersion.LowPart;
    u32 vendorCode, family;
    Dx9CompatFindDevice(identifier.VendorId, identifier.DeviceId, &vendorCode, &family);
    printf("adapter 0: vendor 0x%X device 0x%X (code %u, family %u), driver %ls, os 0x%X: compat 0x%X, "
           "levels %u %u, vendor name \"%ls\", \"%ls\"\n",
           (unsigned)identifier.VendorId, (unsigned)identifier.DeviceId, vendorCode, family, device.driverVersion,
           (unsigned)(GetVersion() & 0xFFFF), device.compatFlags, device.familyLevelA, device.familyLevelB,
           device.vendorName, device.description);

    EXPECT_EQ(identifier.VendorId, device.vendorId);
    EXPECT_EQ(identifier.DeviceId, device.deviceId);
    wchar_t description[128];
    MultiByteToWideChar(CP_ACP, 0, identifier.Description, -1, description, 128);
    description[127] = 0;
    EXPECT_STREQ(description, device.description);
    wchar_t driverText[32];
    swprintf(driverText, 32, L"%u.%u.%u.%u", (unsigned)(driver >> 48), (unsigned)(driver >> 32) & 0xFFFF,
             (unsigned)(driver >> 16) & 0xFFFF, (unsigned)driver & 0xFFFF);
    EXPECT_STREQ(driverText, device.driverVersion);

    // Wine's adapter here: NVIDIA, a device the table does not know, a driver past every NVIDIA driver
    // range and a system of code 0, so only the NVIDIA note and the clip-plane flag remain.
    EXPECT_EQ(0x1000001u, device.compatFlags);
}

// An adapter Direct3D does not know fails the identifier query, which is not a failure the back-end handles.
TEST(CompatRealAdapter, UnknownOrdinalIsFatal) {
    ASSERT_TRUE(Dx9BindAcquire());
    DxDeviceInfo device = CompatHalRecord();
    device.adapter      = 99;
    EXPECT_ASSERTION(Dx9CompatApply(&device), "!FAILED(result), result = 0x8876086c");
    Dx9BindRelease();
}

// The failure text carries the result in hexadecimal.
TEST(CompatRealAdapter, ResultFailureText) {
    static const struct { long result; const char * text; } cases[] = {
        { (long)0x88760868, "!FAILED(result), result = 0x88760868" },
        { (long)0x8007000E, "!FAILED(result), result = 0x8007000e" },
        { -1,               "!FAILED(result), result = 0xffffffff" },
    };
    for (const auto & c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_ASSERTION(DX9_ASSERT_RESULT(c.result), c.text);
    }
    DX9_ASSERT_RESULT(0);
    DX9_ASSERT_RESULT(1);   // S_FALSE is no failure

    // The checked call runs once, failing or not.
    int  calls  = 0;
    auto failed = [&calls] { ++calls; return (long)0x80004005; };
    EXPECT_ASSERTION(DX9_ASSERT_RESULT(failed()), "!FAILED(result), result = 0x80004005");
    EXPECT_EQ(1, calls);
}

}  // namespace Dx9CompatTest
