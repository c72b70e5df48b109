// OsSysInfo: processor identification and clock, Windows version, memory and DirectX level.
#include "Base/Os/Win32/OsSysInfo.h"

#include "Base/Os/Win32/OsSys.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Mem.h"

#include <cpuid.h>
#include <stddef.h>
#include <x86intrin.h>
#include <windows.h>

static_assert(offsetof(OsSysInfo, version)       ==   0, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, size)          ==   2, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, processors)    ==   4, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, cpuFeatures)   ==   6, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, cpuMhz)        ==   8, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, cpuSignature)  ==  10, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, cpuVendor)     ==  12, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, osMajor)       ==  24, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, osMinor)       ==  25, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, osBuild)       ==  28, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, physMemMb)     ==  32, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, dxLevel)       ==  36, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, videoDeviceId) ==  40, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, videoVendorId) ==  44, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, videoMemMb)    ==  48, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, videoName)     ==  52, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, videoDriver)   == 116, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, soundName)     == 136, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, soundVersion)  == 160, "OsSysInfo layout");
static_assert(offsetof(OsSysInfo, soundValues)   == 176, "OsSysInfo layout");
static_assert(sizeof(OsSysInfo) == OS_SYSINFO_SIZE, "OsSysInfo size");
static_assert(sizeof(OsSysInfoVideo) == 92, "OsSysInfoVideo size");

// The size RtlGetVersion is told, that of the extended version record.
static_assert(sizeof(OSVERSIONINFOEXW) == 284, "extended version record size");

// Larger version blocks are refused rather than allocated.
static const DWORD VERSION_BLOCK_MAX = 8192;

// How long the time-stamp counter is watched against the millisecond clock.
static const u32 CLOCK_SAMPLE_MS = 100;

// Descriptions handed over by the graphics back-end and the sound engine; each
// is written once, before any report is likely to read it.
static struct {
    u32  videoDeviceId;
    u32  videoVendorId;
    u32  videoMemMb;
    char videoName[64];
    char videoDriver[20];
    char soundName[24];
    char soundVersion[16];
    u32  soundValues;
} s_kept;

//============================================================================
// Helpers
//============================================================================
// Copies at most sourceSize characters, stopping at a terminator, and always
// leaves dest terminated with the rest of it zero.
static void CopyTextField (char * dest, size_t destSize, const char * source, size_t sourceSize) {
    size_t count = 0;
    if (source) {
        while (count < sourceSize && count + 1 < destSize && source[count]) {
            dest[count] = source[count];
            ++count;
        }
    }
    MemZero(dest + count, destSize - count);
}

static bool VersionAtLeast (const OsFileVersion & v, u16 major, u16 minor, u16 build, u16 revision) {
    // Numbering restarted with each major number, so versions of different
    // majors do not compare.
    if (v.major != major)
        return false;
    if (v.minor != minor)
        return v.minor > minor;
    if (v.build != build)
        return v.build > build;
    return v.revision >= revision;
}

//============================================================================
// Pure parts
//============================================================================
u16 OsSysInfoCalcFeatures (const char vendor[12], u32 features, u32 features2, u32 extFeatures) {
    u16 bits = 0;
    // Other vendors used extended bit 31 for something else.
    if ((extFeatures & (1u << 31)) && !MemCmp(vendor, "AuthenticAMD", 12))
        bits |= OS_CPU_3DNOW;
    if (features & (1u << 15))
        bits |= OS_CPU_CMOV;
    if (features2 & (1u << 7))
        bits |= OS_CPU_SPEEDSTEP;
    if (features & (1u << 28))
        bits |= OS_CPU_HTT;
    if (features & (1u << 23))
        bits |= OS_CPU_MMX;
    if (features & (1u << 18))
        bits |= OS_CPU_PSN;
    if (features & (1u << 25))
        bits |= OS_CPU_SSE;
    if (features & (1u << 26))
        bits |= OS_CPU_SSE2;
    if (features2 & (1u << 0))
        bits |= OS_CPU_SSE3;
    if (features & (1u << 4))
        bits |= OS_CPU_TSC;
    return bits;
}

OsFileVersion OsFileVersionFromWords (u32 versionMs, u32 versionLs) {
    OsFileVersion v;
    v.major    = (u16)(versionMs >> 16);
    v.minor    = (u16)versionMs;
    v.build    = (u16)(versionLs >> 16);
    v.revision = (u16)versionLs;
    return v;
}

u16 OsSysInfoCalcDxLevel (bool d3d9HasVersion, const OsFileVersion & d3d8, const OsFileVersion & ddraw) {
    if (d3d9HasVersion)
        return OS_DXLEVEL_9;
    if (VersionAtLeast(d3d8, 4, 8, 1, 901) || VersionAtLeast(d3d8, 5, 1, 2600, 901))
        return OS_DXLEVEL_81B;
    if (VersionAtLeast(d3d8, 4, 8, 1, 881) || VersionAtLeast(d3d8, 5, 1, 2600, 881))
        return OS_DXLEVEL_81;
    if (VersionAtLeast(ddraw, 4, 8, 0, 400) || VersionAtLeast(ddraw, 5, 1, 2258, 400))
        return OS_DXLEVEL_80;
    return OS_DXLEVEL_NONE;
}

//============================================================================
// File versions
//============================================================================
typedef DWORD (WINAPI * FGetFileVersionInfoSizeW)(LPCWSTR, LPDWORD);
typedef BOOL  (WINAPI * FGetFileVersionInfoW)(LPCWSTR, DWORD, DWORD, LPVOID);
typedef BOOL  (WINAPI * FVerQueryValueW)(LPCVOID, LPCWSTR, LPVOID *, PUINT);

void OsGetFileVersion (const wchar_t * fileName, u32 * versionMs, u32 * versionLs) {
    *versionMs = 0;
    *versionLs = 0;

    // Loaded only for the moment: this runs once or twice per report.
    HMODULE version = LoadLibraryW(L"version.dll");
    if (!version)
        return;
    FGetFileVersionInfoSizeW getSize = (FGetFileVersionInfoSizeW)(void *)GetProcAddress(version, "GetFileVersionInfoSizeW");
    FGetFileVersionInfoW     getInfo = (FGetFileVersionInfoW)(void *)GetProcAddress(version, "GetFileVersionInfoW");
    FVerQueryValueW          query   = (FVerQueryValueW)(void *)GetProcAddress(version, "VerQueryValueW");
    if (getSize && getInfo && query) {
        DWORD handle = 0;
        DWORD bytes  = getSize(fileName, &handle);
        alignas(8) u8 block[VERSION_BLOCK_MAX];
        if (bytes && bytes <= sizeof(block) && getInfo(fileName, 0, bytes, block)) {
            void * fixed  = nullptr;
            UINT   length = 0;
            if (query(block, L"\\", &fixed, &length) && fixed && length >= sizeof(VS_FIXEDFILEINFO)) {
                const VS_FIXEDFILEINFO * info = (const VS_FIXEDFILEINFO *)fixed;
                *versionMs = info->dwFileVersionMS;
                *versionLs = info->dwFileVersionLS;
            }
        }
    }
    FreeLibrary(version);
}

static OsFileVersion GetFileVersion (const wchar_t * fileName) {
    u32 ms, ls;
    OsGetFileVersion(fileName, &ms, &ls);
    return OsFileVersionFromWords(ms, ls);
}

static u16 GetDxLevel () {
    u32 ms, ls;
    OsGetFileVersion(L"d3d9.dll", &ms, &ls);
    if (ms || ls)
        return OsSysInfoCalcDxLevel(true, OsFileVersion(), OsFileVersion());
    return OsSysInfoCalcDxLevel(false, GetFileVersion(L"d3d8.dll"), GetFileVersion(L"ddraw.dll"));
}

//============================================================================
// Processor
//============================================================================
// Whether the identification flag (bit 21) of the flags register can be
// toggled, which is how a processor says it has the identification instruction.
static bool HasIdentification () {
#if defined(__x86_64__)
    // Every x86-64 processor has the instruction; the flag test is moot there.
    return true;
#else
    unsigned flags, original;
    __asm__ volatile (
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "popfl\n\t"
        : "=&r"(flags), "=&r"(original)
        : "i"(0x00200000));
    return ((flags ^ original) & 0x00200000) != 0;
#endif
}

static void ReadProcessor (OsSysInfo * info) {
    if (!HasIdentification())
        return;

    unsigned maxLeaf, eax, ebx, ecx, edx;
    __cpuid(0, maxLeaf, ebx, ecx, edx);
    MemCopy(info->cpuVendor + 0, &ebx, 4);
    MemCopy(info->cpuVendor + 4, &edx, 4);
    MemCopy(info->cpuVendor + 8, &ecx, 4);
    if (maxLeaf < 1)
        return;

    __cpuid(1, eax, ebx, ecx, edx);
    info->cpuSignature = (u16)(eax & 0xfff);
    u32 features  = edx;
    u32 features2 = ecx;

    u32 extFeatures = 0;
    if (__get_cpuid_max(0x80000000, nullptr) >= 0x80000001) {
        __cpuid(0x80000001, eax, ebx, ecx, edx);
        extFeatures = edx;
    }
    info->cpuFeatures = OsSysInfoCalcFeatures(info->cpuVendor, features, features2, extFeatures);
}

// Counts time-stamp ticks over at least CLOCK_SAMPLE_MS of the millisecond
// clock, at the highest priorities so that the sample is not cut into.
static u16 MeasureClockMhz () {
    HANDLE thread      = GetCurrentThread();
    HANDLE process     = GetCurrentProcess();
    int    oldPriority = GetThreadPriority(thread);
    DWORD  oldClass    = GetPriorityClass(process);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(process, REALTIME_PRIORITY_CLASS);

    // Start on a clock edge so that the whole first millisecond counts.
    u32 prev = ExeTimeGetMs();
    u32 start;
    while ((start = ExeTimeGetMs()) == prev)
        ;
    u64 ticks0 = __rdtsc();
    u32 elapsed;
    while ((elapsed = ExeTimeGetMs() - start) < CLOCK_SAMPLE_MS)
        ;
    u64 ticks1 = __rdtsc();

    SetPriorityClass(process, oldClass);
    SetThreadPriority(thread, oldPriority);

    u64 d = elapsed;
    return (u16)((ticks1 - ticks0 + 100 * d) / (1000 * d));
}

//============================================================================
// Windows version
//============================================================================
typedef LONG (WINAPI * FRtlGetVersion)(OSVERSIONINFOEXW *);

static void ReadWindowsVersion (OsSysInfo * info) {
    // GetVersion lies to programs without a compatibility manifest; the kernel's
    // own answer does not.
    HMODULE ntdll = GetModuleHandleW(L"ntdll");
    FRtlGetVersion rtlGetVersion = ntdll ? (FRtlGetVersion)(void *)GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    if (rtlGetVersion) {
        OSVERSIONINFOEXW version = {};
        version.dwOSVersionInfoSize = sizeof(version);
        if (rtlGetVersion(&version) == 0) {
            info->osMajor = (u8)version.dwMajorVersion;
            info->osMinor = (u8)version.dwMinorVersion;
            info->osBuild = version.dwBuildNumber;
            return;
        }
    }
    DWORD version = GetVersion();
    info->osMajor = LOBYTE(LOWORD(version));
    info->osMinor = HIBYTE(LOWORD(version));
    info->osBuild = 0;
}

//============================================================================
// Exported
//============================================================================
void OsSysInfoSetVideo (const OsSysInfoVideo * video) {
    s_kept.videoVendorId = video->vendorId;
    s_kept.videoDeviceId = video->deviceId;
    s_kept.videoMemMb    = video->memMb;
    CopyTextField(s_kept.videoName, sizeof(s_kept.videoName), video->name, sizeof(video->name));
    CopyTextField(s_kept.videoDriver, sizeof(s_kept.videoDriver), video->driverVersion, sizeof(video->driverVersion));
}

void OsSysInfoSetSound (const char name[24], const char version[16], unsigned a, unsigned b, unsigned c) {
    CopyTextField(s_kept.soundName, sizeof(s_kept.soundName), name, 24);
    CopyTextField(s_kept.soundVersion, sizeof(s_kept.soundVersion), version, 16);
    s_kept.soundValues = (u32)((a | b << 12) << 4 | c);
}

void OsGetSystemInfo (OsSysInfo * info) {
    MemZero(info, sizeof(*info));
    info->version = OS_SYSINFO_VERSION;
    info->size    = OS_SYSINFO_SIZE;

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    info->processors = (u16)system.dwNumberOfProcessors;

    ReadProcessor(info);
    if (info->cpuFeatures & OS_CPU_TSC)
        info->cpuMhz = MeasureClockMhz();

    ReadWindowsVersion(info);

    OsMemoryStatus memory;
    OsGetMemoryStatus(&memory);
    info->physMemMb = (u32)(memory.totalPhys >> 20);

    info->videoDeviceId = s_kept.videoDeviceId;
    info->videoVendorId = s_kept.videoVendorId;
    info->videoMemMb    = s_kept.videoMemMb;
    static_assert(sizeof(info->videoName) == sizeof(s_kept.videoName), "kept video name");
    static_assert(sizeof(info->videoDriver) == sizeof(s_kept.videoDriver), "kept video driver");
    static_assert(sizeof(info->soundName) == sizeof(s_kept.soundName), "kept sound name");
    static_assert(sizeof(info->soundVersion) == sizeof(s_kept.soundVersion), "kept sound version");
    MemCopy(info->videoName, s_kept.videoName, sizeof(info->videoName));
    MemCopy(info->videoDriver, s_kept.videoDriver, sizeof(info->videoDriver));
    MemCopy(info->soundName, s_kept.soundName, sizeof(info->soundName));
    MemCopy(info->soundVersion, s_kept.soundVersion, sizeof(info->soundVersion));
    info->soundValues = s_kept.soundValues;

    info->dxLevel = GetDxLevel();
}
