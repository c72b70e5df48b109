// OsInputMce: the return to the Media Center shell at exit when the program was started from it.
#include "Base/Os/Win32/OsInput.h"

#include <windows.h>
#include <shellapi.h>

#define MCE_SHELL_PATH L"%SystemRoot%\\ehome\\ehshell.exe"

bool OsLaunchShellIfPresent (const wchar_t * unexpandedPath) {
    wchar_t path[MAX_PATH];
    DWORD   chars = ExpandEnvironmentStringsW(unexpandedPath, path, MAX_PATH);
    // Zero is a failure; more than the buffer is a path we would have cut.
    if (!chars || chars > MAX_PATH)
        return false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return (INT_PTR)ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL) > 32;
}

bool OsLaunchMediaCenterShell (bool mceOption) {
    // Systems without Media Center (and Wine) say so here.
    if (!mceOption || !GetSystemMetrics(SM_MEDIACENTER))
        return false;
    return OsLaunchShellIfPresent(MCE_SHELL_PATH);
}
