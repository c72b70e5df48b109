// MapCubeOccApi: the map's entries to its cube-map samples and its occluders.
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/CubeMap/CubeMap.h"

HGrTexture MapCubeMapFind (const Vec3 & point) {
    Map * map = static_cast<Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT(map);
    ASSERT(map->cubeMap);
    return CubeMapFindNearest(map->cubeMap, point);
}

HGrTexture MapCubeMapGet (u32 kind) {
    const Map * map = static_cast<const Map *>(PropGet(PROP_SLOT_MAP));
    return map ? CubeMapGetFirst(map->cubeMap, kind) : nullptr;
}

void MapOccludersDebug () {
    LogPrintW(LOG_DEBUG, L"Occlusion plane rendering is only enabled for Dev. build versions.");
}
