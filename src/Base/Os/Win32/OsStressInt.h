// OsStressInt: the arithmetic of the stress test, kept apart from the slices that time it.
#pragma once

#include "Base/Os/Win32/OsStress.h"

#define STRESS_BLOCKS      8
#define STRESS_BLOCK_CELLS 65536
#define STRESS_PASSES      1024

// The hash every block reaches after the pass on correct hardware (pass
// below STRESS_PASSES).
u32  OsStressExpected (unsigned pass);
// One block at the start of the passes: cell k holds k + 1.
void OsStressFill (double * cells);
// The rounds of one pass over one block of STRESS_BLOCK_CELLS cells, from
// the block's hash so far; the block's new hash.
u32  OsStressRounds (double * cells, u32 hash);
