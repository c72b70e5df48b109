// Environment: an empty stand-in for the map's environment.
// LEAST STAND-IN: the layer's own chunk format and behaviour replace this file.
#include "Engine/Map/Environment/Environment.h"

#include "Base/Rtl/Assert.h"

struct Environment {
    u32 unused;
};

Environment * EnvCreateDefault (const MapParams & params) {
    return new Environment{};
}

Environment * EnvCreateFromData (const MapParams & params, unsigned bytes, const void * data, const wchar_t * deps, TrnTerrain * terrain, MapWater * water) {
    return new Environment{};
}

void EnvDestroy (Environment * environment) {
    ASSERT(environment);
    delete environment;
}
