// TestDesktop: holds the Wine desktop for a whole suite, so that the desktop's process never carries a test's output.
//
// Wine starts its desktop process (explorer.exe /desktop) from the first
// program that needs the desktop, and that process inherits the program's
// standard error. It lives until no program has used the desktop for a while,
// and until then CTest waits for that output to close: the test entry that
// happened to start it took minutes instead of seconds whenever windowed tests
// kept running beside it. with-wine.sh starts this program first, with no
// output: the desktop process starts from it and stays in use until the suite
// ends and the Wine server is stopped.
//
//   VdTestDesktop.exe <ready file>
//
// The ready file is created once the desktop exists.
#include <windows.h>
#include <shellapi.h>

int main () {
    int       count;
    wchar_t ** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 2)
        return 2;
    if (!GetDesktopWindow())
        return 1;
    HANDLE ready = CreateFileW(args[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(ready);
    Sleep(INFINITE);
    return 0;
}
