// PathSearchPending: the route search until its own file lands (deleted at merge).
#include "Engine/Map/Path/PathPending.h"

#include "Base/Rtl/Assert.h"

// The goal alone when both ends are located on one plane, else no route.
void PathSearch (PathState * path, const MapPoint & start, const MapPoint & goal, float limit, unsigned maxCount,
                 unsigned * count, MapPoint * points) {
    ASSERT(maxCount);
    *count = 0;
    MapPoint a, b;
    if (start.plane == goal.plane && PathLocatePoint(path, start, &a) && PathLocatePoint(path, goal, &b))
        points[(*count)++] = b;
}
