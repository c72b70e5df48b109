// GrPolygon: point-in-polygon and bounding-circle questions about the map environment's 2-D polygons.
#include "Engine/Services/GrPolygon.h"

bool PolygonContainsPoint (float x, float y, const TArray<Vec2> & polygon) {
    // Reading the first point up front asserts on an empty polygon.
    const Vec2 & first   = polygon[0];
    unsigned     count   = polygon.Count();
    int          winding = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Vec2 & p0 = polygon[i];
        const Vec2 & p1 = i + 1 < count ? polygon[i + 1] : first;
        // The sign of the float itself: truncating it to an integer would drop
        // points in a thin band inside an edge, and overflow on large maps.
        float cross = (p1.x - p0.x) * (y - p0.y) - (x - p0.x) * (p1.y - p0.y);
        if (p0.y <= y && y < p1.y) {
            if (cross > 0.0f)
                ++winding;
        }
        else if (p1.y <= y && y < p0.y) {
            if (cross < 0.0f)
                --winding;
        }
    }
    return winding != 0;
}

void PolygonGetBoundingCircle (const TArray<Vec2> & polygon, Vec2 * centre, float * radiusSq) {
    const Vec2 & first = polygon[0];
    unsigned     count = polygon.Count();
    float        sumX  = first.x;
    float        sumY  = first.y;
    for (unsigned i = 1; i < count; ++i) {
        sumX += polygon[i].x;
        sumY += polygon[i].y;
    }
    Vec2 c = { sumX / (float)count, sumY / (float)count };
    float best = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        float dx = polygon[i].x - c.x;
        float dy = polygon[i].y - c.y;
        float d  = dx * dx + dy * dy;
        if (d > best)
            best = d;
    }
    *centre   = c;
    *radiusSq = best;
}
