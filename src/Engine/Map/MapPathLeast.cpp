// MapPathLeast: the least path layer of a map: an empty layer whose bloat copies its chunk.
// LEAST STAND-IN: the path layer (path maps, its chunk and its build) replaces this file.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"

struct PathState {
    u32 guid[4];
};

PathState * PathCreateFromStartPoints (const u32 (&guid)[4], unsigned count, const Vec2 * points) {
    return new PathState{ { guid[0], guid[1], guid[2], guid[3] } };
}

PathState * PathCreateFromBloat (const u32 (&guid)[4], unsigned bytes, const void * data, MsProgress * progress) {
    return new PathState{ { guid[0], guid[1], guid[2], guid[3] } };
}

void PathDestroy (PathState * path) {
    ASSERT(path);
    delete path;
}

bool PathDataBloat (unsigned formatLevel, const MapParams & params, u32 flags, unsigned bytes, const void * data,
                    TrnTerrain * terrain, PrProps * props, ZnZones * zones, MapCollision * collision,
                    TArray<u8> * out) {
    ASSERT(out);
    out->SetCount(0);
    out->Append(static_cast<const u8 *>(data), bytes);
    return true;
}
