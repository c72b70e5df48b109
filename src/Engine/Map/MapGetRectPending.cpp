// MapGetRectPending: the map rectangle until the map's geometry queries land (deleted at merge).
#include "Engine/Map/MapInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Prop.h"

void MapGetRect (float rect[4]) {
    const Map * map = static_cast<const Map *>(PropGet(PROP_SLOT_MAP));
    ASSERT_TEXT(map, "map");
    rect[0] = map->params.x0;
    rect[1] = map->params.y0;
    rect[2] = map->params.x1;
    rect[3] = map->params.y1;
}
