// PathLocatePending: exact point location until the location file lands (deleted at merge).
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"

static bool Inside (const MapPoint & p, const PathTrapezoid & t) {
    if (!(t.bottomY < p.y && p.y < t.topY))
        return false;
    float l = (p.y - t.topY) * (t.bottomLeftX - t.topLeftX) - (t.bottomY - t.topY) * (p.x - t.topLeftX);
    float r = (p.y - t.topY) * (t.bottomRightX - t.topRightX) - (t.bottomY - t.topY) * (p.x - t.topRightX);
    return l >= 0 && r <= 0;
}

PathTrapezoid * PathLocatePoint (PathState * path, const MapPoint & point, MapPoint * out) {
    *out      = point;
    out->hint = 0;
    if (point.plane >= path->staticData->map.Count())
        return nullptr;
    PathMap & m = path->staticData->map[point.plane];
    for (u32 i = 0; i < m.trapezoidCount; ++i)
        if (Inside(point, m.trapezoids[i])) {
            out->hint = PathHintFromTrapezoid(&m.trapezoids[i]);
            return &m.trapezoids[i];
        }
    return nullptr;
}
