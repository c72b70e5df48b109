// MainEntry: the process entry: start-up, the executive's run, shutdown and the exit code.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsSys.h"
#include "Game/Main/Main.h"

int main (int, char **) {
    unsigned period = OsTimerBeginPeriod();
    MainStartup();
    ExeRun();
    MainShutdown();
    OsTimerEndPeriod(period);
    return MainGetExitCode();
}
