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

//============================================================================
// Environment
//============================================================================
// The value of the process's environment variable into dest (always
// terminated). False, with dest empty, when it is unset, empty or does not
// fit: a cut value would name the wrong thing.
bool OsGetEnvironment (const wchar_t * name, wchar_t * dest, unsigned destChars);

//============================================================================
// Timer resolution of the process
//============================================================================
// The period asked for from the multimedia timer's limits: the minimum,
// raised to 1 when it is 0, lowered to the maximum when above it.
unsigned OsTimerChoosePeriod (unsigned minPeriod, unsigned maxPeriod);
// Raises the timer resolution for the life of the run; the period set, or 0
// when the capabilities or the request were refused (nothing changed then).
unsigned OsTimerBeginPeriod ();
// Undoes OsTimerBeginPeriod; 0 does nothing.
void     OsTimerEndPeriod (unsigned period);
