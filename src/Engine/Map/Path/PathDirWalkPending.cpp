// PathDirWalkPending: a stand-in for the straight walk along a direction until that walk is merged.
#include "Engine/Map/Path/PathInt.h"

bool PathDirWalk (PathState * path, const MapPoint & start, const Vec2 & direction, float length, bool direct,
                  unsigned maxCount, unsigned * count, MapPoint * wayPoints) {
    // Walks nowhere: the route search's fallback then ends with no way points.
    *count = 0;
    return false;
}
