// ExeTimerBench: how late executive timers fire, beside a Win32 waitable timer doing the same.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Bench.h"

#include <algorithm>
#include <mmsystem.h>
#include <vector>

#define FIRINGS   200
#define PERIOD_MS 5

namespace {

struct Lateness {
    std::vector<double> ms;

    void Print (const char * name) const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double value : sorted)
            sum += value;
        printf("%-26s mean %6.3f ms   median %6.3f ms   p95 %6.3f ms   max %6.3f ms   (%zu firings of %d ms)\n",
               name, sum / sorted.size(), sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100],
               sorted.back(), sorted.size(), PERIOD_MS);
        fflush(stdout);
    }
    double Mean () const {
        double sum = 0;
        for (double value : ms)
            sum += value;
        return sum / ms.size();
    }
};

double Now () {
    static LARGE_INTEGER s_frequency;
    if (!s_frequency.QuadPart)
        QueryPerformanceFrequency(&s_frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(s_frequency.QuadPart);
}

// The timer sets its own next due time, so that the moment of setting (and so
// the due time) is known to the counter's precision.
struct TimerRun {
    ExeTimer * timer;
    double     setAt;
    Lateness   lateness;
    HANDLE     done;
};

int TimerProc (void * param) {
    TimerRun * run = (TimerRun *)param;
    run->lateness.ms.push_back(Now() - run->setAt - PERIOD_MS);
    if (run->lateness.ms.size() == FIRINGS) {
        SetEvent(run->done);
        return EXE_TIMER_STOP;
    }
    run->setAt = Now();
    ExeTimerSet(run->timer, PERIOD_MS, 0);
    return EXE_TIMER_STOP;
}

Lateness RunExeTimer () {
    TimerRun run;
    run.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ExeTimerCreate(&run.timer, TimerProc, EXE_TIMER_STOP, &run, nullptr);
    run.setAt = Now();
    ExeTimerSet(run.timer, PERIOD_MS, 0);
    WaitForSingleObject(run.done, INFINITE);
    ExeTimerDelete(run.timer, EXE_TIMER_DELETE_WAIT);
    CloseHandle(run.done);
    return run.lateness;
}

Lateness RunWaitableTimer () {
    Lateness lateness;
    HANDLE   timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    for (int i = 0; i < FIRINGS; ++i) {
        LARGE_INTEGER due;
        due.QuadPart = -(LONGLONG)PERIOD_MS * 10000;   // relative, 100-ns units
        double setAt = Now();
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        WaitForSingleObject(timer, INFINITE);
        lateness.ms.push_back(Now() - setAt - PERIOD_MS);
    }
    CloseHandle(timer);
    return lateness;
}

}

int main () {
    // The executive runs with the 1 ms multimedia timer resolution; give the reference the same.
    timeBeginPeriod(1);
    Lateness exe      = RunExeTimer();
    Lateness waitable = RunWaitableTimer();
    timeEndPeriod(1);

    exe.Print("ExeTimer");
    waitable.Print("Win32 waitable timer");
    printf("ratio of mean lateness (ExeTimer / waitable timer): %5.2f\n",
           waitable.Mean() != 0 ? exe.Mean() / waitable.Mean() : 0.0);
    ExeTimerShutdown(INFINITE);
    return 0;
}
