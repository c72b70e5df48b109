// PathEngine: an empty stand-in for the optional PathEngine mesh of a map and its queries.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/PathEngine/PathEngine.h"

#include "Base/Rtl/Assert.h"

struct PeMesh {
    u32 unused;
};

PeMesh * PeCreate () {
    return new PeMesh{};
}

PeMesh * PeCreateFromChunk (unsigned bytes, const void * data) {
    return new PeMesh{};
}

void PeDestroy (PeMesh * mesh) {
    ASSERT(mesh);
    delete mesh;
}
