// Occluders: an empty stand-in for the occluder quads that cull what lies behind them.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/Occluders/Occluders.h"

#include "Base/Rtl/Assert.h"

struct OccluderSet {
    u32 unused;
};

OccluderSet * OccludersCreate () {
    return new OccluderSet{};
}

OccluderSet * OccludersCreateFromData (unsigned bytes, const void * data, const wchar_t * deps) {
    return new OccluderSet{};
}

void OccludersDestroy (OccluderSet * occluders) {
    ASSERT(occluders);
    delete occluders;
}
