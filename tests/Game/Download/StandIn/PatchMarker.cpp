// PatchMarker: a test artifact, never shipped: served as a newer build, it appends one line (its path and command line) to "patched.log" beside itself and ends.
#include <windows.h>

int WINAPI wWinMain (HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t path[MAX_PATH];
    DWORD   chars = GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t log[MAX_PATH + 16];
    lstrcpyW(log, path);
    wchar_t * slash = log;
    for (wchar_t * c = log; *c; ++c) {
        if (*c == L'\\')
            slash = c + 1;
    }
    lstrcpyW(slash, L"patched.log");

    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    char  line[2048];
    int   bytes   = WideCharToMultiByte(CP_UTF8, 0, path, (int)chars, line, 1024, nullptr, nullptr);
    line[bytes++] = ' ';
    const wchar_t * cmd = GetCommandLineW();
    bytes += WideCharToMultiByte(CP_UTF8, 0, cmd, lstrlenW(cmd), line + bytes, 1000, nullptr, nullptr);
    line[bytes++] = '\n';
    DWORD written = 0;
    WriteFile(file, line, (DWORD)bytes, &written, nullptr);
    CloseHandle(file);
    return 0;
}
