// OsStress: the floating-point stress test that catches faulty or overheating hardware.
#pragma once

#include "Base/Rtl/Types.h"

// One slice of the stress test, about msPerFrame long and at least 10 steps;
// false once a fault was found (and from then on).
bool OsRunHardwareCheck (unsigned msPerFrame);
