// OsSys: raw figures of the machine that the runtime reads through the platform layer.
#pragma once

#include "Base/Rtl/Types.h"

struct OsMemoryStatus {
    u64 totalPhys;
    u64 availPhys;
    u64 totalPageFile;
    u64 availPageFile;
    u64 totalVirtual;
    u64 availVirtual;
    u32 memoryLoad;
};

void OsGetMemoryStatus (OsMemoryStatus * status);
