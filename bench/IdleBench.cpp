// IdleBench: the share of a core the idle main event context takes, against its frame budget.
#include "Bench.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsSys.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Gr/GrDev.h"

#include <stdlib.h>
#include <string>
#include <thread>
#include "Engine/Gr/Dx9/Dx9Ddi.h"

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_idleBenchRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

// The context starts and opens its window, then settles before the measure.
static const DWORD kSettleMs  = 1000;
static const DWORD kMeasureMs = 5000;

// The share an idle game may take of one core.
static const double kGoalShare = 0.03;

static unsigned  s_rate;
static HGrDevice s_device;

static double CpuSeconds () {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    ULARGE_INTEGER k, u;
    k.LowPart  = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart  = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return double(k.QuadPart + u.QuadPart) / 1e7;
}

static double WallSeconds () {
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(freq.QuadPart);
}

static void OnUpdate (const EventInfo *, const void *) {
}

static void OnQuit (const EventInfo *, const void *) {
    s_device = HandleCloseSafe(s_device);
}

// As the game's own start: the device window on the context's worker, the
// input poll plugged in, a frame update with nothing to do.
static void OnStart (const EventInfo *, const void *) {
    EventSetHandler(EVENT_UPDATE, OnUpdate, 1);
    EventSetHandler(EVENT_QUIT, OnQuit, 0);
    s_device = GrDeviceCreate(0, 0, nullptr);
    EventSetFrameRate(s_rate);
}

// One measure in this process (the executive runs once per process).
static int MeasureHere (unsigned rate) {
    s_rate            = rate;
    unsigned period   = OsTimerBeginPeriod();
    double   share    = -1;
    EventInputInitialize();
    EventStartMain(OnStart, 0, nullptr);
    std::thread meter([&share] {
        Sleep(kSettleMs);
        double cpu0  = CpuSeconds();
        double wall0 = WallSeconds();
        Sleep(kMeasureMs);
        share = (CpuSeconds() - cpu0) / (WallSeconds() - wall0);
        EventQuit();
    });
    ExeRun();
    meter.join();
    OsTimerEndPeriod(period);
    printf("%.6f\n", share);
    return 0;
}

// Runs this program again for one rate and reads its figure.
static double MeasureChild (unsigned rate) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t cmdLine[MAX_PATH + 32];
    swprintf(cmdLine, arrsize(cmdLine), L"\"%ls\" %u", self, rate);

    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
    HANDLE              readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb           = sizeof(startup);
    startup.dwFlags      = STARTF_USESTDHANDLES;
    startup.hStdOutput   = writeEnd;
    startup.hStdError    = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput    = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessW(self, cmdLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string out;
    if (started) {
        char  buffer[256];
        DWORD read;
        while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read)
            out.append(buffer, read);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return out.empty() ? -1 : atof(out.c_str());
}

int main (int argc, char ** argv) {
    if (argc > 1)
        return MeasureHere((unsigned)atoi(argv[1]));

    const unsigned rates[] = { 60, 10 };
    int status = 0;
    for (unsigned rate : rates) {
        double share = MeasureChild(rate);
        if (share < 0) {
            printf("idle at %3u frames/s: the run failed\n", rate);
            status = 1;
            continue;
        }
        // The reference is the frame budget, a core's whole time between two
        // frames; the figure is the CPU time spent per frame within it.
        double budgetMs = 1000.0 / rate;
        double cpuMs    = share * budgetMs;
        printf("idle at %3u frames/s: %6.2f%% of a core   CPU per frame %6.3f ms   frame budget %7.3f ms   "
               "ratio %.4f   goal under %.0f%%: %s\n",
               rate, share * 100, cpuMs, budgetMs, cpuMs / budgetMs, kGoalShare * 100,
               share < kGoalShare ? "met" : "missed");
        fflush(stdout);
    }
    return status;
}
