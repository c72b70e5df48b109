// Props: the Props chunk's import and bloat, as far as this build has them.
// LEAST STAND-IN: the chunk's own import and bloat replace this file: the
// import gives an empty layer and the bloat copies the chunk unchanged.
#include "Engine/Map/Props/PropsInt.h"

#include "Base/Rtl/Assert.h"

PrProps * PrDataImport (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps,
                        unsigned keepBuildData) {
    return PrCreate(params);
}

bool PrDataBloat (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps,
                  MsProgress * progress, TArray<u8> * out) {
    ASSERT(out);
    out->SetCount(0);
    out->Append(static_cast<const u8 *>(data), bytes);
    return true;
}
