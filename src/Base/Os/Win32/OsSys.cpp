// OsSys: the global memory status of the system.
#include "Base/Os/Win32/OsSys.h"

#include <windows.h>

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
