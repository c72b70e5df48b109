// PathEngine: the optional PathEngine mesh of a map and its queries.
#pragma once

#include "Base/Rtl/Types.h"

struct PeMesh;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
PeMesh * PeCreate ();
PeMesh * PeCreateFromChunk (unsigned bytes, const void * data);
void PeDestroy (PeMesh * mesh);
