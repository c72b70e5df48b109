// MapVisWindow: where the visibility window lies, for the layers that test their own cells against its bits.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"

void MapVisGetWindowOrigin (i32 origin[2]) {
    ASSERT(origin);
    MapVisState state;
    MapVisGetState(&state);
    origin[0] = state.origin[0];
    origin[1] = state.origin[1];
}
