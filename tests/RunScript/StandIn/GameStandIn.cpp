// GameStandIn: a test artifact, never shipped: the run script's tests run it as Vd.exe to play the game's ends a real game cannot be made to play.
// It opens a window, logs to Vd.log in its working folder as the game does
// ("Severity: text" lines, CR LF), tells its parent on the standard error what
// the game tells it (its process id, each box, its start, the end of its
// shutdown: the lines of Base/Os/Win32/OsParent.h), and on the window's close request logs
// the shutdown and ends. Its own words among the options:
//   -box         show a box: logged and told as the game logs and tells its
//                boxes; its text holds a Windows path
//   -noise       write an ALSA line, an X connection line and a line of its
//                own to stderr
//   -noclose     ignore the close request (only a forced end stops it)
//   -noshutdown  on the close request end with 0 but log no shutdown
//   -nolog       write no log (a log that cannot be written)
//   -nostart     never log the game start (a start-up download that never
//                ends)
//   -crash       write the crash report's head to stderr as a failed
//                assertion does; the window then plays the crash dialog,
//                and its close ends the process with 1, without shutdown
//   -documents   write Stand-in.txt into the Documents folder, where the
//                game's crash reports go
//   -exit=N      the exit code after the shutdown (default 0)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <shlobj.h>
#include <windows.h>

static FILE * s_log;
static bool   s_noClose;
static bool   s_noShutdown;
static bool   s_crashed;
static int    s_exitCode;

static void LogLine (const char * line) {
    if (!s_log)
        return;
    fputs(line, s_log);
    fputc('\n', s_log);
    fflush(s_log);
}

static LRESULT CALLBACK WindowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        if (s_noClose) {
            LogLine("Debug: Stand-in: close request ignored");
            return 0;
        }
        if (s_crashed) {
            // The crash dialog's end: the process ends at once.
            if (s_log)
                fflush(s_log);
            _exit(1);
        }
        LogLine("Debug: Main: quit");
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int main (int argc, char ** argv) {
    bool box       = false;
    bool noise     = false;
    bool noLog     = false;
    bool noStart   = false;
    bool crash     = false;
    bool documents = false;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "-box"))
            box = true;
        else if (!strcmp(argv[i], "-noise"))
            noise = true;
        else if (!strcmp(argv[i], "-noclose"))
            s_noClose = true;
        else if (!strcmp(argv[i], "-noshutdown"))
            s_noShutdown = true;
        else if (!strcmp(argv[i], "-nolog"))
            noLog = true;
        else if (!strcmp(argv[i], "-nostart"))
            noStart = true;
        else if (!strcmp(argv[i], "-crash"))
            crash = true;
        else if (!strcmp(argv[i], "-documents"))
            documents = true;
        else if (!strncmp(argv[i], "-exit=", 6))
            s_exitCode = atoi(argv[i] + 6);
    }

    fprintf(stderr, "*--> Process %lu <--*\n", (unsigned long)GetCurrentProcessId());
    fflush(stderr);
    // Text mode, as the game's log: each line ends CR LF.
    if (!noLog)
        s_log = fopen("Vd.log", "wt");
    LogLine("Debug: Main: Valdren stand-in starting");

    WNDCLASSA wc     = {};
    wc.lpfnWndProc   = WindowProc;
    wc.hInstance     = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VdGameStandIn";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("VdGameStandIn", "Valdren", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, wc.hInstance, nullptr);
    if (!window) {
        LogLine("Error: Stand-in: no window");
        return 3;
    }

    if (noise) {
        fputs("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n", stderr);
        fputs("X connection to :99 broken (explicit kill or server shutdown).\n", stderr);
        fputs("Stand-in: a line of the game's own\n", stderr);
        fflush(stderr);
    }
    if (box) {
        static const char text[] = "The stand-in cannot go on without C:\\tmp\\build\\vault\\Vd.dat.";
        char line[256];
        snprintf(line, sizeof(line), "Error: Stand-in Trouble\n\n%s", text);
        LogLine(line);
        fprintf(stderr, "*--> Box <--*\nStand-in Trouble\n\n%s\n*--> End of box <--*\n", text);
        fflush(stderr);
    }
    if (crash) {
        s_crashed = true;
        fputs("*--> Crash <--*\r\nAssertion: standIn\r\nGameStandIn.cpp(1)\r\n", stderr);
        fflush(stderr);
    }
    if (documents) {
        wchar_t folder[MAX_PATH];
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder))) {
            wcscat(folder, L"\\Stand-in.txt");
            if (FILE * file = _wfopen(folder, L"wt")) {
                fputs("a crash report stands here\n", file);
                fclose(file);
            }
        }
    }
    if (noStart) {
        LogLine("Debug: Stand-in: downloading");
    }
    else {
        LogLine("Debug: Main: game started");
        fputs("*--> Started <--*\n", stderr);
        fflush(stderr);
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (s_noShutdown)
        return 0;
    LogLine("Debug: Main: shut down");
    if (s_log)
        fclose(s_log);
    fputs("*--> Shut down <--*\n", stderr);
    fflush(stderr);
    return s_exitCode;
}
