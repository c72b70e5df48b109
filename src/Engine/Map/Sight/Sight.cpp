// Sight: an empty stand-in for the line-of-sight solids of a map and their queries.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/Sight/Sight.h"

#include "Base/Rtl/Assert.h"

struct StSight {
    u32 unused;
};

static bool CopyBytes (unsigned bytes, const void * data, TArray<u8> * out) {
    ASSERT(out);
    out->SetCount(0);
    out->Append(static_cast<const u8 *>(data), bytes);
    return true;
}

StSight * StCreate (const u32 (&guid)[4], const MapParams & params) {
    return new StSight{};
}

StSight * StCreateFromBloat (const u32 (&guid)[4], const MapParams & params, unsigned bytes, const void * data) {
    return new StSight{};
}

void StDestroy (StSight * sight) {
    ASSERT(sight);
    delete sight;
}

bool StDataBloat (u32 flags, unsigned bytes, const void * data, PrProps * props, ZnZones * zones, TArray<u8> * out) {
    return CopyBytes(bytes, data, out);
}
