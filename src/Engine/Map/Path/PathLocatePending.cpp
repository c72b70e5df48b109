// PathLocatePending: point location until its own file lands (deleted at merge).
#include "Engine/Map/Path/PathPending.h"

#include "Base/Rtl/Assert.h"

// Exact location only, by a scan of the plane's trapezoids.
const PathTrapezoid * PathLocatePoint (PathState * path, const MapPoint & point, MapPoint * out) {
    ASSERT(path && out);
    *out      = point;
    out->hint = 0;
    const PathStaticData & data = *path->staticData;
    if (point.plane >= data.map.Count())
        return nullptr;
    const PathMap & m = data.map[point.plane];
    for (u32 i = 0; i < m.trapezoidCount; ++i) {
        const PathTrapezoid & t = m.trapezoids[i];
        if (point.y < t.bottomY || point.y > t.topY)
            continue;
        float k  = t.topY == t.bottomY ? 0.0f : (point.y - t.bottomY) / (t.topY - t.bottomY);
        float lx = t.bottomLeftX + k * (t.topLeftX - t.bottomLeftX);
        float rx = t.bottomRightX + k * (t.topRightX - t.bottomRightX);
        if (point.x >= lx && point.x <= rx) {
            out->hint = PathHintFromTrapezoid(&t);
            return &t;
        }
    }
    return nullptr;
}
