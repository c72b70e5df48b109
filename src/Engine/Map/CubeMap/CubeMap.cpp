// CubeMap: an empty stand-in for the cube-map samples that give reflections by position.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/CubeMap/CubeMap.h"

#include "Base/Rtl/Assert.h"

struct CubeMapSamples {
    u32 unused;
};

CubeMapSamples * CubeMapCreate () {
    return new CubeMapSamples{};
}

CubeMapSamples * CubeMapCreateFromData (unsigned bytes, const void * data, const wchar_t * deps) {
    return new CubeMapSamples{};
}

void CubeMapDestroy (CubeMapSamples * cubeMap) {
    ASSERT(cubeMap);
    delete cubeMap;
}
