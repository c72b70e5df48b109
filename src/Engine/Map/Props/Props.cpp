// Props: an empty stand-in for the props of a map.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/Props/Props.h"

#include "Base/Rtl/Assert.h"

struct PrProps {
    u32 unused;
};

static bool CopyBytes (unsigned bytes, const void * data, TArray<u8> * out) {
    ASSERT(out);
    out->SetCount(0);
    out->Append(static_cast<const u8 *>(data), bytes);
    return true;
}

PrProps * PrCreate (const MapParams & params) {
    return new PrProps{};
}

PrProps * PrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, unsigned mode) {
    return new PrProps{};
}

void PrDestroy (PrProps * props) {
    ASSERT(props);
    delete props;
}

bool PrDataBloat (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, MsProgress * progress, TArray<u8> * out) {
    return CopyBytes(bytes, data, out);
}
