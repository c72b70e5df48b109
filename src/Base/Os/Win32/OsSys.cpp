// OsSys: the global memory status of the system and the process's timer resolution.
#include "Base/Os/Win32/OsSys.h"

#include <windows.h>
#include <mmsystem.h>

void OsGetMemoryStatus (OsMemoryStatus * status) {
    MEMORYSTATUSEX raw = {};
    raw.dwLength = sizeof(raw);
    if (!GlobalMemoryStatusEx(&raw)) {
        *status = {};
        return;
    }
    status->totalPhys     = raw.ullTotalPhys;
    status->availPhys     = raw.ullAvailPhys;
    status->totalPageFile = raw.ullTotalPageFile;
    status->availPageFile = raw.ullAvailPageFile;
    status->totalVirtual  = raw.ullTotalVirtual;
    status->availVirtual  = raw.ullAvailVirtual;
    status->memoryLoad    = raw.dwMemoryLoad;
}

unsigned OsTimerChoosePeriod (unsigned minPeriod, unsigned maxPeriod) {
    unsigned period = minPeriod ? minPeriod : 1;
    return period > maxPeriod ? maxPeriod : period;
}

unsigned OsTimerBeginPeriod () {
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return 0;
    unsigned period = OsTimerChoosePeriod(caps.wPeriodMin, caps.wPeriodMax);
    if (!period || timeBeginPeriod(period) != TIMERR_NOERROR)
        return 0;
    return period;
}

void OsTimerEndPeriod (unsigned period) {
    if (period)
        timeEndPeriod(period);
}
