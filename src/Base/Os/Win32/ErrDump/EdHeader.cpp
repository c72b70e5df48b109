// EdHeader: the head of a crash report: the program, the machine and the loaded modules.
// Before windows.h, which would otherwise bring in the older sockets header.
#include <winsock2.h>

#include "Base/Os/Win32/ErrDump/EdReport.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

#include <string.h>
#include <tlhelp32.h>

// The executable's fixed name and the program the reports name.
#define ED_APP_NAME   "Vd.exe"
#define ED_PROGRAM_ID 1u

#define ED_COMPUTER_CHARS 128
#define ED_ADDRESS_CHARS  256

static void GetComputer (char * name, unsigned chars) {
    DWORD size = chars;
    if (!GetComputerNameA(name, &size))
        StrCopyA(name, "*unknown*", chars);
}

// Windows Sockets 1.1 is started for this alone: the program's own network
// layer may not be running, or may be what failed.
static void GetAddresses (char * addresses, unsigned chars) {
    addresses[0] = 0;
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data))
        return;
    if (data.wVersion == MAKEWORD(1, 1)) {
        char host[256];
        if (!gethostname(host, sizeof(host))) {
            if (const hostent * entry = gethostbyname(host)) {
                for (unsigned i = 0; entry->h_addrtype == AF_INET && entry->h_addr_list[i]; ++i) {
                    in_addr address;
                    memcpy(&address, entry->h_addr_list[i], sizeof(address));
                    if (i)
                        StrCatA(addresses, " ", chars);
                    StrCatA(addresses, inet_ntoa(address), chars);
                }
            }
        }
    }
    WSACleanup();
}

static const char * SystemBits () {
#ifdef _WIN64
    // A 64-bit program runs on nothing else.
    return "64";
#else
    typedef BOOL (WINAPI * FIsWow64Process)(HANDLE process, BOOL * wow64);
    HMODULE         kernel = GetModuleHandleW(L"kernel32.dll");
    FIsWow64Process isWow64 = kernel ? (FIsWow64Process)(void *)GetProcAddress(kernel, "IsWow64Process") : nullptr;
    BOOL            wow64   = FALSE;
    if (isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64)
        return "64";
    return "32";
#endif
}

// The process's modules, through the module enumeration of PSAPI (in the
// kernel on later systems), else through a ToolHelp snapshot.
static unsigned ListModules (HMODULE * modules, unsigned maxModules) {
    typedef BOOL (WINAPI * FEnumProcessModules)(HANDLE process, HMODULE * modules, DWORD bytes, DWORD * needed);
    FEnumProcessModules enumModules = nullptr;
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        enumModules = (FEnumProcessModules)(void *)GetProcAddress(kernel, "K32EnumProcessModules");
    HMODULE psapi = nullptr;
    if (!enumModules && (psapi = LoadLibraryW(L"psapi.dll")) != nullptr)
        enumModules = (FEnumProcessModules)(void *)GetProcAddress(psapi, "EnumProcessModules");

    unsigned count = 0;
    DWORD    needed;
    if (enumModules && enumModules(GetCurrentProcess(), modules, maxModules * sizeof(HMODULE), &needed)) {
        count = needed / sizeof(HMODULE);
        if (count > maxModules)
            count = maxModules;
    }
    if (psapi)
        FreeLibrary(psapi);
    if (count)
        return count;

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    MODULEENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Module32FirstW(snapshot, &entry); more && count < maxModules;
         more = Module32NextW(snapshot, &entry))
        modules[count++] = entry.hModule;
    CloseHandle(snapshot);
    return count;
}

void EdWriteHeader (EdReport * report, const wchar_t * dumpPath) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char dumpName[MAX_PATH];
    OsStrToNarrow(dumpName, OsPathGetFileName(dumpPath), arrsize(dumpName));
    EdPrintf(report,
             "App: %s\r\nBaseAddr: %p\r\nProgramId: %u\r\nBuild: %u\r\nWhen: %d/%d/%d %02d:%02d:%02d\r\n"
             "Flags: %#x\r\nDumpFile: %s\r\n\r\n",
             ED_APP_NAME, (void *)GetModuleHandleW(nullptr), ED_PROGRAM_ID, PRODUCT_REPORT_BUILD,
             now.wMonth, now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond, 0u, dumpName);

    char computer[ED_COMPUTER_CHARS + 1];
    GetComputer(computer, arrsize(computer));
    char addresses[ED_ADDRESS_CHARS];
    GetAddresses(addresses, arrsize(addresses));
    OsSysInfo info;
    OsGetSystemInfo(&info);
    EdPrintHeading(report, "System");
    EdPrintf(report, "Name: %s\r\nIpAddr: %s\r\nProcessors: %u [%.*s:%d:%d:%d]\r\nOSVersion: %d.%d (%s bit)\r\n\r\n",
             computer, addresses, (unsigned)info.processors, (int)sizeof(info.cpuVendor), info.cpuVendor,
             (info.cpuSignature >> 8) & 15, (info.cpuSignature >> 4) & 15, info.cpuSignature & 15,
             info.osMajor, info.osMinor, SystemBits());

    EdPrintHeading(report, "DllList");
    HMODULE * modules = report->scratch.modules;
    unsigned  count   = ListModules(modules, ED_MODULES_MAX);
    for (unsigned i = 0; i < count; ++i) {
        wchar_t wide[MAX_PATH];
        DWORD   chars = GetModuleFileNameW(modules[i], wide, arrsize(wide));
        if (chars && chars < arrsize(wide)) {
            char name[MAX_PATH * 2];
            OsStrToNarrow(name, wide, arrsize(name));
            EdPrintf(report, "%p - %s\r\n", (void *)modules[i], name);
        }
        else {
            EdPrintf(report, "(unnamed module %p\r\n)", (void *)modules[i]);
        }
    }
    EdPrintf(report, "\r\n");
}
