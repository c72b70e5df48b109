// OsSys: the global memory status of the system, the process's environment and its timer resolution.
#include "Base/Os/Win32/OsSys.h"
#include "Base/Rtl/Assert.h"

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

bool OsGetEnvironment (const wchar_t * name, wchar_t * dest, unsigned destChars) {
    ASSERT(name);
    ASSERT(dest);
    ASSERT(destChars);
    dest[0]     = 0;
    DWORD chars = GetEnvironmentVariableW(name, dest, destChars);
    // A value that does not fit gives the size it needs, which is above destChars.
    if (!chars || chars >= destChars) {
        dest[0] = 0;
        return false;
    }
    return true;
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
