// OsStress: the floating-point stress test that catches faulty or overheating hardware.
#pragma once

#include "Base/Rtl/Types.h"

// One slice of the stress test, about msPerFrame long and at least 10 steps;
// false once a fault was found (and from then on).
bool OsRunHardwareCheck (unsigned msPerFrame);

//============================================================================
// TEST SEAMS ONLY
//============================================================================
// Pass (-1 in the fill phase), block and the step total; back to the start
// with the fault cleared; one cell changed as a fault would; the table of
// expected hashes; the rounds of one pass step over one block.
void OsStressGetStateForTest (int * pass, unsigned * block, u32 * stepTotal);
void OsStressResetForTest ();
void OsStressCorruptForTest (unsigned cell);
u32  OsStressExpectedForTest (unsigned pass);
u32  OsStressRoundsForTest (double * cells, u32 hash);
