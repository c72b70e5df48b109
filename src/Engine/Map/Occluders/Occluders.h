// Occluders: the occluder quads that cull what lies behind them.
#pragma once

#include "Base/Rtl/Types.h"

struct OccluderSet;

// LEAST STAND-IN: the layer is empty: a load keeps nothing of its chunk and a
// bloat copies the chunk unchanged.
OccluderSet * OccludersCreate ();
OccluderSet * OccludersCreateFromData (unsigned bytes, const void * data, const wchar_t * deps);
void OccludersDestroy (OccluderSet * occluders);
