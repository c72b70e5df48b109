// MemStatus: the operating system's memory figures in MiB.
#include "Base/Rtl/Mem.h"
#include "Base/Os/Win32/OsSys.h"

void MemGetStatus (MemStatus * status) {
    OsMemoryStatus raw;
    OsGetMemoryStatus(&raw);
    status->totalPhysMb     = (u32)(raw.totalPhys >> 20);
    status->availPhysMb     = (u32)(raw.availPhys >> 20);
    status->totalPageFileMb = (u32)(raw.totalPageFile >> 20);
    status->availPageFileMb = (u32)(raw.availPageFile >> 20);
    status->totalVirtualMb  = (u32)(raw.totalVirtual >> 20);
    status->availVirtualMb  = (u32)(raw.availVirtual >> 20);
    status->memoryLoad      = raw.memoryLoad;
}
