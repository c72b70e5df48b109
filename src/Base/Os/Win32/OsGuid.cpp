// OsGuid: new GUIDs from the system, and the computer and user names.
#include "Base/Os/Win32/OsGuid.h"
#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <atomic>
#include <windows.h>

// The name buffers the system's narrow calls are given: a NetBIOS name and a
// user name with their terminators.
#define COMPUTER_NAME_BYTES 16
#define USER_NAME_BYTES     257

typedef HRESULT (WINAPI * CoCreateGuidProc)(GUID * guid);

// ole32 is loaded only when the first GUID is made, not by every start of the program.
static CoCreateGuidProc GetCoCreateGuid () {
    static std::atomic<CoCreateGuidProc> s_proc;
    CoCreateGuidProc proc = s_proc.load(std::memory_order_acquire);
    if (proc)
        return proc;
    HMODULE module = LoadLibraryW(L"ole32.dll");
    if (!module)
        return nullptr;
    proc = (CoCreateGuidProc)(void *)GetProcAddress(module, "CoCreateGuid");
    if (!proc) {
        FreeLibrary(module);
        return nullptr;
    }
    // Two threads may both load it; the library's reference count keeps either result valid.
    s_proc.store(proc, std::memory_order_release);
    return proc;
}

bool OsCreateGuid (Guid * guid) {
    ASSERT(guid);
    static_assert(sizeof(GUID) == sizeof(Guid), "system GUID and GUID record must match");
    CoCreateGuidProc proc = GetCoCreateGuid();
    if (proc) {
        GUID value;
        if (SUCCEEDED(proc(&value))) {
            MemCopy(guid, &value, sizeof(*guid));
            return true;
        }
    }
    MemZero(guid, sizeof(*guid));
    return false;
}

void OsGetComputerName (size_t chars, wchar_t * name) {
    ASSERT(name);
    ASSERT(chars);
    char narrow[COMPUTER_NAME_BYTES];
    DWORD size = sizeof(narrow);
    if (!GetComputerNameA(narrow, &size)) {
        name[0] = 0;
        return;
    }
    narrow[sizeof(narrow) - 1] = 0;
    OsStrToWide(name, narrow, chars);
}

void OsGetUserName (size_t chars, wchar_t * name) {
    ASSERT(name);
    ASSERT(chars);
    char narrow[USER_NAME_BYTES];
    DWORD size = sizeof(narrow);
    if (!GetUserNameA(narrow, &size)) {
        name[0] = 0;
        return;
    }
    narrow[sizeof(narrow) - 1] = 0;
    OsStrToWide(name, narrow, chars);
}
