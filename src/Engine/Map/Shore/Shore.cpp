// Shore: an empty stand-in for the animated wave strips along a map's shorelines.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/Shore/Shore.h"

#include "Base/Rtl/Assert.h"

struct ShrShore {
    u32 unused;
};

ShrShore * ShrCreate (const MapParams & params) {
    return new ShrShore{};
}

ShrShore * ShrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps) {
    return new ShrShore{};
}

void ShrDestroy (ShrShore * shore) {
    ASSERT(shore);
    delete shore;
}
