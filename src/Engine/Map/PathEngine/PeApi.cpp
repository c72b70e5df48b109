// PeApi: the ground and trace queries answered by the PathEngine mesh.
#include "Engine/Map/PathEngine/PeInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

// The height the mesh's position query searches down from.
#define POSITION_SEARCH_HEIGHT 50000
// Integer coordinates beyond this are no map's (maps end at 258,048 units)
// and keep every sum below in range of an i32.
#define POSITION_MAX_REACH 16777216.0f

// The integer point of a world point; false for a non-finite or far point.
static bool PeRound (float x, float y, i32 out[2]) {
    if (!(fabsf(x) <= POSITION_MAX_REACH) || !(fabsf(y) <= POSITION_MAX_REACH))
        return false;
    out[0] = MathRound(x);
    out[1] = MathRound(y);
    return true;
}

// The mesh position of an integer point; false off the mesh.
static bool PeLocate (const PeMesh * pe, const i32 xy[2], PeSdkPosition * position) {
    const i32 point[3] = { xy[0], xy[1], POSITION_SEARCH_HEIGHT };
    *position = pe->mesh->PositionFor3D(point);
    return position->cell != -1;
}

static bool PeLocatePoint (const PeMesh * pe, const Vec2 & point, PeSdkPosition * position) {
    i32 xy[2];
    return PeRound(point.x, point.y, xy) && PeLocate(pe, xy, position);
}

bool PeQueryAltitude (const PeMesh * pe, const Vec2 & point, float * altitude) {
    ASSERT(pe);
    ASSERT(altitude);
    *altitude = 0.0f;
    PeSdkPosition position;
    if (!pe->mesh || !PeLocatePoint(pe, point, &position))
        return false;
    *altitude = -pe->mesh->HeightAtPosition(position);
    return true;
}

void PePathTraceTo (PeMesh * pe, const Vec2 & start, const Vec2 & goal, unsigned maxCount, unsigned * count,
                    Vec2 * points) {
    ASSERT(pe);
    ASSERT(count);
    ASSERT(points || !maxCount);
    *count = 0;
    PeSdkPosition from;
    PeSdkPosition to;
    if (!pe->mesh || !PeLocatePoint(pe, start, &from) || !PeLocatePoint(pe, goal, &to))
        return;
    iPePath * path = pe->mesh->FindShortestPathFor(pe->shape, from, to);
    if (!path)
        return;
    u32 size = path->Size();
    for (u32 i = 0; i < size && *count < maxCount; ++i) {
        PeSdkPosition position = path->Position(i);
        points[(*count)++]     = Vec2{ (float)position.x, (float)position.y };
    }
    path->Release();
}

void PeNudge (const i32 line[4], const Vec2 & free, i32 contact[2]) {
    double ex = (double)line[2] - line[0];
    double ey = (double)line[3] - line[1];
    double freeSide    = ex * ((double)free.y - line[1]) - ey * ((double)free.x - line[0]);
    double contactSide = ex * ((double)contact[1] - line[1]) - ey * ((double)contact[0] - line[0]);
    if (freeSide == 0.0 || (ex == 0.0 && ey == 0.0))
        return;
    if ((freeSide > 0.0) == (contactSide > 0.0) && contactSide != 0.0)
        return;
    // (-ey, ex) points to the side where the side value is positive.
    double sign = freeSide > 0.0 ? 1.0 : -1.0;
    if (fabs(ey) > fabs(ex))
        contact[0] += (-ey * sign > 0.0) ? 1 : -1;
    else
        contact[1] += (ex * sign > 0.0) ? 1 : -1;
}

void PePathTrace (PeMesh * pe, const Vec2 & start, const Vec2 & vector, bool stop, unsigned maxCount,
                  unsigned * count, Vec2 * points) {
    ASSERT(pe);
    ASSERT(count);
    ASSERT(points || !maxCount);
    *count = 0;
    PeSdkPosition position;
    if (!pe->mesh || !maxCount || !PeLocatePoint(pe, start, &position))
        return;
    Vec2 move = vector;
    for (unsigned leg = 0; leg < 2; ++leg) {
        i32 target[2];
        if (!PeRound((float)position.x + move.x, (float)position.y + move.y, target))
            return;
        iPeCollisionInfo * collision = pe->mesh->FirstCollision(pe->shape, position, target[0], target[1]);
        if (!collision) {
            points[(*count)++] = Vec2{ (float)target[0], (float)target[1] };
            return;
        }
        i32 line[4];
        collision->GetCollidingLine(line);
        collision->Release();

        // Where the movement meets the wall's line; the position itself when
        // it runs along it.
        Vec2  from = { (float)position.x, (float)position.y };
        Vec2  d    = { (float)target[0] - from.x, (float)target[1] - from.y };
        Vec2  e    = { (float)line[2] - (float)line[0], (float)line[3] - (float)line[1] };
        Vec2  at   = from;
        float s;
        float t;
        if (MathIntersectLines2d(from, d, Vec2{ (float)line[0], (float)line[1] }, e, &s, &t))
            at = Vec2{ from.x + s * d.x, from.y + s * d.y };
        i32 contact[2];
        if (!PeRound(at.x, at.y, contact))
            return;
        PeNudge(line, from, contact);
        points[(*count)++] = Vec2{ (float)contact[0], (float)contact[1] };
        if (stop || *count == maxCount || leg == 1)
            return;

        // The rest of the walk slides along the wall: the vector's part along it.
        float ee = e.x * e.x + e.y * e.y;
        if (ee == 0.0f || !PeLocate(pe, contact, &position))
            return;
        float along = (vector.x * e.x + vector.y * e.y) / ee;
        move        = Vec2{ e.x * along, e.y * along };
    }
}
