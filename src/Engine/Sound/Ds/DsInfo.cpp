// DsInfo: the sound drivers DirectSound knows, the default driver's name, company and version for the crash report.
#include "Engine/Sound/Ds/DsForTest.h"
#include "Engine/Sound/Ds/DsInt.h"

#include "Base/Os/Win32/ErrDump/ErrDump.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"

#include <string.h>

#define DS_VERSION_INFO_MAX 8192

typedef HRESULT (WINAPI * DsEnumerateProc)(LPDSENUMCALLBACKA callback, void * context);
typedef HRESULT (WINAPI * DsGetDeviceIdProc)(LPCGUID alias, GUID * device);

// Systems of the older family have only the narrow file functions; set once
// at start, before any sound call.
static const bool s_narrowFiles = (GetVersion() & 0x80000000u) != 0;

static TArray<char> s_info;

namespace {
struct EnumContext {
    DsGetDeviceIdProc getDeviceId;
    GUID              defaultDevice;
    bool              haveDefault;
};
}

static const char * LevelName (int level) {
    static const char * const s_names[] = { "None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5" };
    return level >= 0 && level <= 5 ? s_names[level] : "None";
}

// The file's version information, or false when it has none or an unlikely amount.
static bool ReadVersionInfo (const char * module, TArray<u8> * info) {
    DWORD handle = 0;
    DWORD size   = 0;
    if (s_narrowFiles) {
        char path[MAX_PATH];
        UINT chars = GetSystemDirectoryA(path, MAX_PATH);
        if (!chars || chars >= MAX_PATH)
            return false;
        StrPrintfA(path + chars, MAX_PATH - chars, "\\drivers\\%s", module);
        size = GetFileVersionInfoSizeA(path, &handle);
        if (!size || size > DS_VERSION_INFO_MAX)
            return false;
        info->SetCount(size);
        return GetFileVersionInfoA(path, 0, size, info->Data()) != 0;
    }
    wchar_t path[MAX_PATH];
    UINT    chars = GetSystemDirectoryW(path, MAX_PATH);
    if (!chars || chars >= MAX_PATH)
        return false;
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, module, -1, wide, MAX_PATH))
        return false;
    _snwprintf(path + chars, MAX_PATH - chars, L"\\drivers\\%s", wide);
    path[MAX_PATH - 1] = 0;
    size = GetFileVersionInfoSizeW(path, &handle);
    if (!size || size > DS_VERSION_INFO_MAX)
        return false;
    info->SetCount(size);
    return GetFileVersionInfoW(path, 0, size, info->Data()) != 0;
}

static void ReportDefaultDriver (const char * description, const char * module) {
    TArray<u8> info;
    if (!ReadVersionInfo(module, &info))
        return;
    VS_FIXEDFILEINFO * fixed = nullptr;
    UINT               bytes = 0;
    DWORD              high = 0, low = 0;
    if (VerQueryValueA(info.Data(), "\\", (void **)&fixed, &bytes) && fixed && bytes >= sizeof(*fixed)) {
        high = fixed->dwFileVersionMS;
        low  = fixed->dwFileVersionLS;
    }
    StrAppendfA(&s_info, "Description  = %s\r\nModule       = %s\r\nVersion (MS) = 0x%08x\r\nVersion (LS) = 0x%08x\r\n",
                description, module, (unsigned)high, (unsigned)low);
    StrCopyA(g_ds.deviceName, description, sizeof(g_ds.deviceName));

    const WORD * translations = nullptr;
    if (!VerQueryValueA(info.Data(), "\\VarFileInfo\\Translation", (void **)&translations, &bytes) || !translations)
        return;
    bool english = false;
    for (UINT i = 0; i + 1 < bytes / sizeof(WORD); i += 2)
        english |= translations[i] == 1033 && translations[i + 1] == 1200;
    if (!english)
        return;
    const char * company = nullptr;
    if (VerQueryValueA(info.Data(), "\\StringFileInfo\\040904b0\\CompanyName", (void **)&company, &bytes) && company &&
        bytes) {
        // The value's length counts its terminator; a value without one is cut.
        char text[DS_NAME_CHARS];
        StrCopyA(text, company, bytes < sizeof(text) ? bytes + 1 : sizeof(text));
        StrAppendfA(&s_info, "Company      = %s\r\n", text);
        StrCopyA(g_ds.vendorName, text, sizeof(g_ds.vendorName));
    }
}

static BOOL CALLBACK EnumProc (GUID * guid, const char * description, const char * module, void * param) {
    EnumContext * context = (EnumContext *)param;
    if (!guid || !description || !module || !context)
        return TRUE;
    ++g_ds.driverCount;
    if (!context->haveDefault) {
        if (!context->getDeviceId || FAILED(context->getDeviceId(&DSDEVID_DefaultPlayback, &context->defaultDevice)))
            return TRUE;
        context->haveDefault = true;
    }
    if (!IsEqualGUID(*guid, context->defaultDevice))
        return TRUE;
    ReportDefaultDriver(description, module);
    return TRUE;
}

void DsEnumerateDrivers () {
    if (g_ds.enumerated)
        return;
    g_ds.enumerated = true;
    s_info.Clear();
    StrCopyA(g_ds.deviceName, "Unknown Device", sizeof(g_ds.deviceName));
    StrCopyA(g_ds.vendorName, "Unknown Vendor", sizeof(g_ds.vendorName));

    DsEnumerateProc enumerate = (DsEnumerateProc)(void *)GetProcAddress(g_ds.dll, "DirectSoundEnumerateA");
    EnumContext     context   = {};
    context.getDeviceId       = (DsGetDeviceIdProc)(void *)GetProcAddress(g_ds.dll, "GetDeviceID");
    if (enumerate)
        enumerate(EnumProc, &context);

    StrAppendfA(&s_info, "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n",
                g_ds.channels3d, g_ds.channels2d, LevelName(g_ds.detectedLevel), g_ds.driverCount);
    EdPrintText("DirectSound Device Info", s_info.Data());
}

const char * DsGetInfoTextForTest () {
    return s_info.Count() ? s_info.Data() : "";
}

void DsEnumerateAgainForTest () {
    g_ds.enumerated = false;
}
