// PathTileCoveragePending: the tile coverage until its own file lands (deleted at merge).
#include "Engine/Map/Path/PathPending.h"

// Clears the tiles under the ground map's trapezoids' centres.
void PathTileCoverage (const PathState * path, const Vec2 & origin, const Coord2u & dims, u8 * tiles) {
    const PathMap & m = path->staticData->map[0];
    for (u32 i = 0; i < m.trapezoidCount; ++i) {
        const PathTrapezoid & t = m.trapezoids[i];
        float cx = (t.topLeftX + t.topRightX) * 0.5f - origin.x;
        float cy = origin.y - (t.topY + t.bottomY) * 0.5f;
        if (cx >= 0 && cy >= 0 && (u32)(cx / 96) < dims.x && (u32)(cy / 96) < dims.y)
            tiles[(u32)(cy / 96) * dims.x + (u32)(cx / 96)] = 0;
    }
}
