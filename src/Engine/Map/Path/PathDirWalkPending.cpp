// PathDirWalkPending: the direction walk until its own file lands (deleted at merge).
#include "Engine/Map/Path/PathPending.h"

#include "Base/Rtl/Assert.h"

// The end of the walk, when it can be located.
bool PathDirWalk (PathState * path, const MapPoint & start, const Vec2 & direction, float length, bool direct,
                  unsigned maxCount, unsigned * count, MapPoint * points) {
    *count = 0;
    MapPoint end = { start.x + direction.x * length, start.y + direction.y * length, start.plane, 0 };
    MapPoint located;
    if (!maxCount || !PathLocatePoint(path, end, &located))
        return false;
    points[(*count)++] = located;
    return true;
}
