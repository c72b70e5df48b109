// PathBloatLeast: the path chunk's bloat while the client cannot yet build path maps.
// LEAST STAND-IN: the path build (trapezoidal maps, portals, path-map writing) replaces this file; until then the bloat copies its chunk.
#include "Engine/Map/Path/Path.h"

#include "Base/Rtl/Assert.h"

bool PathDataBloat (unsigned formatLevel, const MapParams & params, u32 flags, unsigned bytes, const void * data,
                    TrnTerrain * terrain, PrProps * props, ZnZones * zones, MapCollision * collision,
                    TArray<u8> * out) {
    ASSERT_TEXT(data || !bytes, "stripData || !stripDataLength");
    ASSERT_TEXT(out, "buffer");
    out->SetCount(0);
    out->Append(static_cast<const u8 *>(data), bytes);
    return true;
}
