// PathPull: pulling a corridor of trapezoids into the straight way points of the shortest line through it (a funnel).
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Event/Event.h"
#include "Engine/Map/Map.h"

#include <math.h>
#include <string.h>

using IPath::PathCrossingRecord;
using IPath::PathNode;

#define PATH_FIND_STEP_LIMIT 3000u

// Below these, a cross product counts as zero: the legs are taken as parallel.
static const float CROSS_ZERO      = 0.01f;
static const float CROSS_NORMALISE = 1.0f;
// A crossing this far outside its portal stretch snaps to the stretch's end.
static const float RECORD_SLACK    = 0.01f;

struct PullPoint {
    float           x, y;
    u32             plane;
    PathTrapezoid * trapezoid;
    unsigned        record;     // crossing records held when the point was taken
};

struct PullState {
    PathState *  m_path;
    PullPoint    left, right;
    Vec2         leftLeg, rightLeg;
    PullPoint    apex;
    u32          m_map;
    float        lastX, lastY;
    u32          lastPlane;
    MapPoint     start, target;
    MapPoint *   first;
    MapPoint *   pos;
    MapPoint *   end;
    PathNode *   current;
};

//============================================================================
// Helpers
//============================================================================
float PathCrossTolerant (const Vec2 & a, const Vec2 & b) {
    if ((a.x == 0.0f && a.y == 0.0f) || (b.x == 0.0f && b.y == 0.0f))
        return 0.0f;
    const float c = a.x * b.y - b.x * a.y;
    const float m = fabsf(c);
    if (m < CROSS_ZERO)
        return 0.0f;
    if (m < CROSS_NORMALISE) {
        // Short legs: judge the angle between them, not the area.
        const float la = sqrtf(a.x * a.x + a.y * a.y), lb = sqrtf(b.x * b.x + b.y * b.y);
        const float ax = a.x / la, ay = a.y / la, bx = b.x / lb, by = b.y / lb;
        const float u  = ax * by - bx * ay;
        if (u > -CROSS_ZERO && u < CROSS_ZERO)
            return 0.0f;
    }
    return c;
}

static inline bool LegIsZero (const Vec2 & v) {
    return v.x == 0.0f && v.y == 0.0f;
}

// Messages stay quiet while a recorded event stream plays back; a path used
// outside an event context (a tool, a test) runs live.
static bool PullIsPlayback () {
    return PropContextGet() && PropGet(PROP_SLOT_EVENT) && EventIsPlayback();
}

// The map the message names; none while no map is current (a path used on its own).
static MapId PullMapId () {
    return MapIsCreated() ? MapGetId() : 0;
}

static PathNode * NodeOfTrapezoid (const PullState & s, const PathTrapezoid * trapezoid) {
    return s.m_path->nodeTable[trapezoid->id];
}

static void WriteEntry (PullState * s, const MapPoint & entry) {
    if (s->pos > s->first && s->pos[-1].x == entry.x && s->pos[-1].y == entry.y) {
        // One position keeps one entry, with the newer plane.
        s->pos[-1] = entry;
        return;
    }
    if (s->pos < s->end)
        *s->pos++ = entry;
}

static void PathEmitWayPoints (PullState * s, float px, float py, u32 plane, u32 hint) {
    TArray<PathCrossingRecord> & records = s->m_path->crossings;
    const Vec2 apex = { s->apex.x, s->apex.y };
    const Vec2 toward = { px - apex.x, py - apex.y };
    for (unsigned i = 0; i < records.Count() && s->pos < s->end; ++i) {
        const PathCrossingRecord & r = records[i];
        float cx = r.originX, cy = r.originY;
        if (r.vectorX != 0.0f || r.vectorY != 0.0f) {
            const Vec2 origin = { r.originX, r.originY }, vector = { r.vectorX, r.vectorY };
            float t, u;
            if (!MathIntersectLines2d(origin, vector, apex, toward, &t, &u))
                t = 0.0f;
            if (t > 1.0f + RECORD_SLACK) {
                cx = r.originX + r.vectorX;
                cy = r.originY + r.vectorY;
            }
            else if (!(t < -RECORD_SLACK)) {
                cx = r.originX + t * r.vectorX;
                cy = r.originY + t * r.vectorY;
            }
        }
        if (cx != s->lastX || cy != s->lastY || r.plane != s->lastPlane) {
            s->lastX     = cx;
            s->lastY     = cy;
            s->lastPlane = r.plane;
            WriteEntry(s, MapPoint{ cx, cy, r.plane, PathHintFromTrapezoid(r.trapezoid) });
        }
    }
    records.SetCount(0);
    if (px != s->lastX || py != s->lastY || plane != s->lastPlane) {
        s->lastX     = px;
        s->lastY     = py;
        s->lastPlane = plane;
        if (s->pos < s->end)
            WriteEntry(s, MapPoint{ px, py, plane, hint });
    }
}

// The apex moves to point: the records taken after it are dropped and the
// way points up to it are written.
static void PathApexMoveTo (PullState * s, const PullPoint & point) {
    s->m_path->crossings.SetCount(point.record);
    PathEmitWayPoints(s, point.x, point.y, point.plane, PathHintFromTrapezoid(point.trapezoid));
    s->apex     = point;
    s->leftLeg  = Vec2{ 0.0f, 0.0f };
    s->rightLeg = Vec2{ 0.0f, 0.0f };
    s->m_map    = point.plane;
}

static void PathApexToLeft (PullState * s) {
    s->right   = s->left;
    s->current = NodeOfTrapezoid(*s, s->left.trapezoid);
    const PullPoint chosen = s->left;
    PathApexMoveTo(s, chosen);
}

static void PathApexToRight (PullState * s) {
    s->left    = s->right;
    s->current = NodeOfTrapezoid(*s, s->right.trapezoid);
    const PullPoint chosen = s->right;
    PathApexMoveTo(s, chosen);
}

static void PathFunnelAdvance (PullState * s, const PullPoint & candLeft, const PullPoint & candRight) {
    if (s->left.x == candLeft.x && s->left.y == candLeft.y) {
        PathApexToLeft(s);
        return;
    }
    if (s->right.x == candRight.x && s->right.y == candRight.y) {
        PathApexToRight(s);
        return;
    }
    const float lx = candLeft.x - s->apex.x, ly = candLeft.y - s->apex.y;
    const float rx = candRight.x - s->apex.x, ry = candRight.y - s->apex.y;
    const PullPoint chosen = lx * lx + ly * ly < rx * rx + ry * ry ? s->left : s->right;
    PathApexMoveTo(s, chosen);
}

static void PathFunnelStep (PullState * s, const Vec2 & F, const Vec2 & S, PathTrapezoid * n, PathNode * next) {
    const Vec2     f       = { F.x - s->apex.x, F.y - s->apex.y };
    const Vec2     sv      = { S.x - s->apex.x, S.y - s->apex.y };
    const unsigned records = s->m_path->crossings.Count();

    PullPoint candLeft  = s->left;
    Vec2      legLeft   = s->leftLeg;
    if (!(PathCrossTolerant(f, s->leftLeg) < 0.0f)) {
        candLeft = PullPoint{ F.x, F.y, s->m_map, n, records };
        legLeft  = f;
    }
    PullPoint candRight = s->right;
    Vec2      legRight  = s->rightLeg;
    if (!(PathCrossTolerant(sv, s->rightLeg) > 0.0f)) {
        candRight = PullPoint{ S.x, S.y, s->m_map, n, records };
        legRight  = sv;
    }

    if (!LegIsZero(s->leftLeg) && PathCrossTolerant(legLeft, legRight) > 0.0f) {
        // The funnel closed: the apex moves on, and this crossing is tried again from there.
        PathFunnelAdvance(s, candLeft, candRight);
        return;
    }
    s->left     = candLeft;
    s->leftLeg  = legLeft;
    s->right    = candRight;
    s->rightLeg = legRight;
    s->current  = next;
}

// True once the target is written.
static bool PathFunnelFinish (PullState * s) {
    const Vec2 v = { s->target.x - s->apex.x, s->target.y - s->apex.y };
    if (PathCrossTolerant(v, s->leftLeg) < 0.0f) {
        PathApexToLeft(s);
        return false;
    }
    if (PathCrossTolerant(v, s->rightLeg) > 0.0f) {
        PathApexToRight(s);
        return false;
    }
    PathEmitWayPoints(s, s->target.x, s->target.y, s->target.plane, s->target.hint);
    return true;
}

// The half of portal index on the current map through which n is reached, or null.
static const PathPortal * PathFindPortal (const PullState & s, u16 index, const PathTrapezoid * n) {
    if (index == PATH_NO_PORTAL)
        return nullptr;
    const PathStaticData * data = s.m_path->staticData;
    ASSERT_TEXT(s.m_map < data->map.Count(), "m_map < m_path.staticData->map.Count()");
    const PathMap & pathMap = data->map[s.m_map];
    ASSERT_TEXT(index < pathMap.portalCount, "index < pathMap.portalCount");
    const PathPortal & portal = pathMap.portals[index];
    // A half without its partner is a wall.
    if (!portal.pair)
        return nullptr;
    const PathPortal & pair = *portal.pair;
    for (u32 i = 0; i < pair.trapezoidCount; ++i) {
        if (pair.trapezoids[i] == n)
            return &portal;
    }
    return nullptr;
}

//============================================================================
// Public
//============================================================================
void PathFind (PathState * path, const MapPoint & start, const MapPoint & target, unsigned maxCount,
               unsigned * count, MapPoint * wayPoints) {
    PullState s;
    s.m_path    = path;
    s.apex      = PullPoint{ start.x, start.y, start.plane,
                             PathTrapezoidFromHint(path, start.plane, start.hint), 0 };
    s.left      = s.apex;
    s.right     = s.apex;
    s.leftLeg   = Vec2{ 0.0f, 0.0f };
    s.rightLeg  = Vec2{ 0.0f, 0.0f };
    s.m_map     = start.plane;
    s.lastX     = (float)HUGE_VAL;
    s.lastY     = (float)HUGE_VAL;
    s.lastPlane = 0xFFFFFFFFu;
    s.start     = start;
    s.target    = target;
    s.first     = wayPoints;
    s.pos       = wayPoints;
    s.end       = wayPoints + maxCount;
    s.current   = NodeOfTrapezoid(s, s.apex.trapezoid);
    path->crossings.SetCount(0);

    const PathTrapezoid * targetTrapezoid = PathTrapezoidFromHint(path, target.plane, target.hint);
    const PathNode *      targetNode      = NodeOfTrapezoid(s, targetTrapezoid);
    for (unsigned steps = 0;; ++steps) {
        if (steps >= PATH_FIND_STEP_LIMIT) {
            // A corridor of thousands of crossings: what is written so far stands.
            if (!PullIsPlayback()) {
                u32 sx, sy, tx, ty;
                memcpy(&sx, &start.x, 4);
                memcpy(&sy, &start.y, 4);
                memcpy(&tx, &target.x, 4);
                memcpy(&ty, &target.y, 4);
                LogPrint(LOG_PERF, "PathFind: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x,%d)", (int)PullMapId(),
                         sx, sy, (int)start.plane, tx, ty, (int)target.plane);
            }
            break;
        }
        PathNode * node = s.current;
        if (node->parent && node != targetNode) {
            const PathTrapezoid * t    = PathTrapezoidFromHint(path, node->point.plane, node->point.hint);
            PathNode *            next = node->parent;
            PathTrapezoid *       n    = PathTrapezoidFromHint(path, next->point.plane, next->point.hint);
            Vec2 F, S;
            const PathPortal * portal;
            if (t->above[0] == n || t->above[1] == n) {
                const float y = t->topY;
                F = Vec2{ n->bottomLeftX > t->topLeftX ? n->bottomLeftX : t->topLeftX, y };
                S = Vec2{ n->bottomRightX < t->topRightX ? n->bottomRightX : t->topRightX, y };
            }
            else if (t->below[0] == n || t->below[1] == n) {
                const float y = t->bottomY;
                F = Vec2{ n->topRightX < t->bottomRightX ? n->topRightX : t->bottomRightX, y };
                S = Vec2{ n->topLeftX > t->bottomLeftX ? n->topLeftX : t->bottomLeftX, y };
            }
            else if ((portal = PathFindPortal(s, t->portalRight, n)) != nullptr) {
                Vec2 u, l;
                PathPortalStretch(*t, *n, false, &u, &l);
                s.m_map = (u32)(i32)portal->otherMap;
                path->crossings.Add(PathCrossingRecord{ u.x, u.y, l.x - u.x, l.y - u.y, s.m_map, n });
                F = u;
                S = l;
            }
            else if ((portal = PathFindPortal(s, t->portalLeft, n)) != nullptr) {
                Vec2 u, l;
                PathPortalStretch(*t, *n, true, &u, &l);
                s.m_map = (u32)(i32)portal->otherMap;
                path->crossings.Add(PathCrossingRecord{ u.x, u.y, l.x - u.x, l.y - u.y, s.m_map, n });
                F = l;
                S = u;
            }
            else {
                if (!PullIsPlayback())
                    LogPrint(LOG_PERF, "Next pathing trapezoid not found");
                break;
            }
            PathFunnelStep(&s, F, S, n, next);
        }
        else if (PathFunnelFinish(&s))
            break;
    }
    path->crossings.SetCount(0);
    *count = (unsigned)(s.pos - s.first);
}
