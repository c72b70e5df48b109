// AgentSeam: the map's walking queries over open ground, for the agents' message handlers.
#include "Base/Rtl/Math.h"
#include "Engine/Map/Map.h"

#include <math.h>

bool MapIsCreated () {
    return true;
}

// The ground is open and flat on every plane: distances are straight within
// a plane, and no plane reaches another.
float MapPathDistance (const MapPoint & a, const MapPoint & b, float limit, bool straight) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float d  = sqrtf(dx * dx + dy * dy);
    if (!straight && a.plane != b.plane)
        return limit + 1.0f;
    return d <= limit ? d : limit + 1.0f;
}

void MapPathTrace (const MapPoint & start, const Vec2 & vector, u32 flags, unsigned maxCount, unsigned * pathCount,
                   MapPoint * pathArray) {
    *pathCount = maxCount ? 1 : 0;
    if (maxCount)
        pathArray[0] = MapPoint{ start.x + vector.x, start.y + vector.y, start.plane, 0 };
}

void MapPathTraceTo (const MapPoint & start, const MapPoint & target, float limit, unsigned maxCount,
                     unsigned * pathCount, MapPoint * pathArray) {
    *pathCount = maxCount ? 1 : 0;
    if (maxCount)
        pathArray[0] = target;
}

bool MapPathIsPointClear (const MapPoint & position) {
    return true;
}

float MapPathCastObstacles (const float start[2], const float velocity[2], float radius, const float limits[4],
                            float obstacleCenter[2], float * obstacleRadius) {
    return (float)HUGE_VAL;
}
