// GameStandIn: a test artifact, never shipped: the run script's tests run it as Vd.exe to play the game's ends a real game cannot be made to play.
// It opens a window, logs to Vd.log in its working folder as the game does
// ("Severity: text" lines, CR LF), and on the window's close request logs the
// shutdown and ends. Its own words among the options:
//   -box         log a box entry as the game logs the boxes it shows
//   -noise       write an ALSA line, an X connection line and a line of its
//                own to stderr
//   -noclose     ignore the close request (only a forced end stops it)
//   -noshutdown  on the close request end with 0 but log no shutdown
//   -exit=N      the exit code after the shutdown (default 0)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static FILE * s_log;
static bool   s_noClose;
static bool   s_noShutdown;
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
    bool box   = false;
    bool noise = false;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "-box"))
            box = true;
        else if (!strcmp(argv[i], "-noise"))
            noise = true;
        else if (!strcmp(argv[i], "-noclose"))
            s_noClose = true;
        else if (!strcmp(argv[i], "-noshutdown"))
            s_noShutdown = true;
        else if (!strncmp(argv[i], "-exit=", 6))
            s_exitCode = atoi(argv[i] + 6);
    }

    // Text mode, as the game's log: each line ends CR LF.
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
    if (box)
        LogLine("Error: Stand-in Trouble\n\nThe stand-in cannot go on without you.");
    LogLine("Debug: Main: game started");

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (s_noShutdown)
        return 0;
    LogLine("Debug: Main: shut down");
    fclose(s_log);
    return s_exitCode;
}
