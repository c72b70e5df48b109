// Mp3ForTest: the decoder's test seams: an injected processor probe and the kernels and tables behind the interface.
#pragma once

#include "Engine/Sound/Mp3/Mp3Int.h"

// Chooses the kernels as for a processor with these CPU_SIMD_* bits (-1: the
// real probe), now and at every later start-up.
void Mp3SetSimdForTest (int simd);
