// InstallTestStart: the install strings and registry folder that every install test starts from, set once per program.
#pragma once

#include "Base/Os/Win32/Install/Install.h"

#include <string>
#include <windows.h>

namespace {

const char * const kStrings[IN_STRING_COUNT] = {
    "Valdren", "&Location", "&Folders", "Select installation folder", "Invalid folder name",
    "Error: unable to create folder.", "OK", "Cancel", "C:\\Program Files", "Valdren Web Site",
    "Valdren Support Web Site", "http://www.example.com/", "http://support.example.com/",
    "Not enough space.\nRequired:  %u MB\nAvailable: %u MB", "Uninstall Successful",
};
const Guid kGuid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace

// The registry folder may be set only once in a process.
inline void InstallTestStart () {
    static bool s_started;
    if (!s_started) {
        InSetRegistryFolder(kStrings, kGuid);
        s_started = true;
    }
}

// A folder of this process's own at the root of the system's drive (the
// caller makes it). The install tests work there rather than below the
// checkout: the paths they build (shell folders, shortcuts) then keep their
// length wherever the checkout sits, and the folder tree reaches them
// through no folder of the checkout's path, which may hold one whose name
// starts with a dot and so is hidden.
inline std::wstring InstallTestDriveFolder (const wchar_t * name) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows, 3) + name + std::to_wstring(GetCurrentProcessId());
}
