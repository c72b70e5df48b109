// OsSysInfo: the description of the machine that crash reports and hardware reports are built from.
#pragma once

#include "Base/Rtl/Types.h"

// The record travels in reports byte for byte; every byte not named below is zero
// and every text is narrow and terminated within its field.
const u8  OS_SYSINFO_VERSION = 3;
const u16 OS_SYSINFO_SIZE    = 180;

struct OsSysInfo {
    u8   version;               //   0: OS_SYSINFO_VERSION
    u8   reserved0;             //   1
    u16  size;                  //   2: OS_SYSINFO_SIZE
    u16  processors;            //   4
    u16  cpuFeatures;           //   6: OS_CPU_* bits
    u16  cpuMhz;                //   8: 0 without a time-stamp counter
    u16  cpuSignature;          //  10: stepping bits 0..3, model 4..7, family 8..11
    char cpuVendor[12];         //  12: not terminated
    u8   osMajor;               //  24
    u8   osMinor;               //  25
    u16  reserved1;             //  26
    u32  osBuild;               //  28: 0 when unknown
    u32  physMemMb;             //  32
    u16  dxLevel;               //  36: OS_DXLEVEL_*
    u16  reserved2;             //  38
    u32  videoDeviceId;         //  40: second identifier word of the adapter
    u32  videoVendorId;         //  44: first identifier word of the adapter
    u32  videoMemMb;            //  48
    char videoName[64];         //  52
    char videoDriver[20];       // 116
    char soundName[24];         // 136
    char soundVersion[16];      // 160
    u32  soundValues;           // 176: ((a | b << 12) << 4) | c
};

// Processor feature bits.
const u16 OS_CPU_3DNOW    = 0x001;  // only trusted on "AuthenticAMD"
const u16 OS_CPU_CMOV     = 0x002;
const u16 OS_CPU_SPEEDSTEP = 0x004;  // enhanced SpeedStep
const u16 OS_CPU_HTT      = 0x008;
const u16 OS_CPU_MMX      = 0x010;
const u16 OS_CPU_PSN      = 0x020;  // processor serial number
const u16 OS_CPU_SSE      = 0x040;
const u16 OS_CPU_SSE2     = 0x080;
const u16 OS_CPU_SSE3     = 0x100;
const u16 OS_CPU_TSC      = 0x200;

// DirectX level codes.
const u16 OS_DXLEVEL_NONE = 0;
const u16 OS_DXLEVEL_80   = 0x8020;
const u16 OS_DXLEVEL_81   = 0x8120;
const u16 OS_DXLEVEL_81B  = 0x8161;
const u16 OS_DXLEVEL_9    = 0x9020;

// The display adapter as the graphics back-end's enumeration describes it.
struct OsSysInfoVideo {
    u32  vendorId;              // first identifier word
    u32  deviceId;              // second identifier word
    u32  memMb;
    char name[64];
    char driverVersion[16];
};

// Fills the record: processor, clock (about 100 ms of spinning when the
// processor has a time-stamp counter), Windows version, memory, the kept video
// and sound descriptions and the DirectX level.
void OsGetSystemInfo (OsSysInfo * info);

// Kept for every later record; each is written once by its component.
void OsSysInfoSetVideo (const OsSysInfoVideo * video);
// name and version need not be terminated within their 24 and 16 characters.
// The sound engine passes its 2-D and 3-D channel counts and room-effect level
// as a, b and c.
void OsSysInfoSetSound (const char name[24], const char version[16], unsigned a, unsigned b, unsigned c);

// The fixed file version of a file's version resource (most and least
// significant words); both 0 when the file has none or its version block is
// larger than 8,192 bytes.
void OsGetFileVersion (const wchar_t * fileName, u32 * versionMs, u32 * versionLs);

//============================================================================
// Pure parts, kept apart so that they can be checked without the machine
//============================================================================
// The feature bits from the identification words: leaf 1's edx and ecx and
// leaf 0x80000001's edx (each 0 when the leaf does not exist).
u16 OsSysInfoCalcFeatures (const char vendor[12], u32 features, u32 features2, u32 extFeatures);

struct OsFileVersion {
    u16 major;
    u16 minor;
    u16 build;
    u16 revision;
};
OsFileVersion OsFileVersionFromWords (u32 versionMs, u32 versionLs);

// The DirectX level code from what the system's DirectX files say.
u16 OsSysInfoCalcDxLevel (bool d3d9HasVersion, const OsFileVersion & d3d8, const OsFileVersion & ddraw);
