// TestRun: runs a test program and ends with its exit code, as the operating system reports it.
//
// Under Wine a process whose native side is still closing its libraries half a
// second after its Windows side ended is killed outright, and its runner then
// sees a killed process, not the exit code of a program that had finished. A
// loaded machine reaches that after the graphics libraries of a test that
// passed. This program, which loads none of them, waits for the test program
// and hands on the exit code it ended with.
#include <windows.h>

// The command line after this program's own name, as it was given.
static wchar_t * SkipOwnName (wchar_t * line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    }
    else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

int main () {
    wchar_t * command = SkipOwnName(GetCommandLineW());
    if (!*command) {
        static const char s_usage[] = "usage: VdTestRun.exe program [arguments]\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), s_usage, sizeof(s_usage) - 1, &written, nullptr);
        return 2;
    }
    STARTUPINFOW startup = {};
    startup.cb           = sizeof(startup);
    startup.dwFlags      = STARTF_USESTDHANDLES;
    startup.hStdInput    = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput   = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError    = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        static const char s_failed[] = "VdTestRun.exe: the test program could not be started\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), s_failed, sizeof(s_failed) - 1, &written, nullptr);
        return 127;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    if (!GetExitCodeProcess(process.hProcess, &code))
        code = 1;
    CloseHandle(process.hProcess);
    // A program that dies before it prints anything (a loader or start-up
    // failure) leaves nothing else to go on than its code: say it.
    if (code != 0) {
        char  line[96];
        int   length = wsprintfA(line, "VdTestRun.exe: the test program ended with exit code %lu (0x%08lX)\n", code, code);
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)length, &written, nullptr);
    }
    return (int)code;
}
