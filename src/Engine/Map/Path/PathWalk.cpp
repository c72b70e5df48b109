// PathWalk: walking a point along a direction over the trapezoids of the path maps, through level edges and portals.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Event/Event.h"
#include "Engine/Map/Map.h"

#include <math.h>
#include <string.h>

// Two hits closer than this along the ray are one corner hit.
#define PATH_DIR_T_TOLERANCE    0.01f
// How far past its ends an edge still counts as hit.
#define PATH_DIR_S_TOLERANCE    0.001f
// A walk that ends this far outside the map writes no end point.
#define PATH_DIR_MAP_MARGIN     1024.0f
// The least component a walk direction keeps, so that no edge is parallel to it.
#define PATH_DIR_MIN_COMPONENT  0.001f
#define PATH_DIR_MAX_COMPONENT  0.999999f

static bool s_limitLogged;

//============================================================================
// Messages
//============================================================================
static u32 FloatBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void PathDirLogWalk (const PathDirWalker & walker) {
    if (EventIsPlayback())
        return;
    LogPrintW(LOG_PERF, L"PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)", (int)MapGetId(),
              FloatBits(walker.start.x), FloatBits(walker.start.y), (int)walker.start.plane,
              FloatBits(walker.dir.x), FloatBits(walker.dir.y));
}

void PathDirLogLimit (const PathDirWalker & walker, int limit) {
    if (s_limitLogged || EventIsPlayback())
        return;
    s_limitLogged = true;
    LogPrintW(LOG_PERF, L"PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)  value < %d", (int)MapGetId(),
              FloatBits(walker.start.x), FloatBits(walker.start.y), (int)walker.start.plane,
              FloatBits(walker.dir.x), FloatBits(walker.dir.y), limit);
}

void PathDirResetLimitLogForTest () {
    s_limitLogged = false;
}

//============================================================================
// Shared helpers
//============================================================================
void PathDirLoadEdges (PathDirWalker * walker) {
    const PathTrapezoid * t = walker->m_trapezoid;
    ASSERT_TEXT(t, "trapezoid");
    walker->edges[PATH_EDGE_TOP]    = { { t->topLeftX, t->topY }, { t->topRightX - t->topLeftX, 0.0f } };
    walker->edges[PATH_EDGE_RIGHT]  = { { t->topRightX, t->topY },
                                        { t->bottomRightX - t->topRightX, t->bottomY - t->topY } };
    walker->edges[PATH_EDGE_BOTTOM] = { { t->bottomRightX, t->bottomY }, { t->bottomLeftX - t->bottomRightX, 0.0f } };
    walker->edges[PATH_EDGE_LEFT]   = { { t->bottomLeftX, t->bottomY },
                                        { t->topLeftX - t->bottomLeftX, t->topY - t->bottomY } };
}

void PathDirEmit (PathDirWalker * walker) {
    if (walker->write == walker->end)
        return;
    if (walker->write != walker->begin) {
        MapPoint * prev = walker->write - 1;
        if (prev->x == walker->pos.x && prev->y == walker->pos.y) {
            // A portal crossing at the same spot: the point keeps its place, takes the new plane.
            if (prev->plane != walker->plane) {
                prev->plane = walker->plane;
                prev->hint  = PathHintFromTrapezoid(walker->m_trapezoid);
            }
            return;
        }
    }
    *walker->write++ = { walker->pos.x, walker->pos.y, walker->plane, PathHintFromTrapezoid(walker->m_trapezoid) };
}

void PathEdgeOverlap (const PathDirWalker & walker, float left, float right, float y, float otherLeft,
                      float otherRight, float otherY, float * overlapLeft, float * overlapRight) {
    *overlapLeft  = left > otherLeft ? left : otherLeft;
    *overlapRight = right < otherRight ? right : otherRight;
    if (fabsf(y - otherY) >= 0.01f)
        PathDirLogWalk(walker);
}

// The paired half of a side's portal the walker may pass, or null when the
// side is a wall: no portal, the other map switched off, or no other half.
const PathPortal * PathDirOpenPortal (const PathState & path, u32 plane, u16 portalIndex, bool leftSide) {
    if (portalIndex == PATH_NO_PORTAL)
        return nullptr;
    const PathMap & pathMap = path.staticData->map[plane];
    if (leftSide)
        ASSERT_TEXT(portalIndex < pathMap.portalCount, "m_trapezoid->portalLeft < pathMap.portalCount");
    else
        ASSERT_TEXT(portalIndex < pathMap.portalCount, "m_trapezoid->portalRight < pathMap.portalCount");
    const PathPortal & portal = pathMap.portals[portalIndex];
    if (portal.otherMap < 0 || (unsigned)portal.otherMap >= path.mapFlags.Count())
        return nullptr;
    if (path.mapFlags[portal.otherMap] & PATH_MAP_FLAG_BLOCKED)
        return nullptr;
    // An unpaired half is legal in stored data; it leads nowhere.
    return portal.pair;
}

//============================================================================
// Crossing one trapezoid
//============================================================================
static u32 OppositeEdge (u32 edge) {
    ASSERT_TEXT(edge < PATH_DIR_EDGES, "edge < EDGES");
    return (edge + 2) & 3;
}

// The candidate exit edges in the order they are tried; the entry edge never is one.
static unsigned PathDirCandidates (const PathDirWalker & walker, u32 candidates[3]) {
    u32 entry = walker.lastExit == PATH_DIR_EDGE_NONE ? PATH_DIR_EDGE_NONE : OppositeEdge(walker.lastExit);
    u32 order[3] = { walker.dir.y > 0 ? (u32)PATH_EDGE_TOP : (u32)PATH_EDGE_BOTTOM, PATH_EDGE_LEFT, PATH_EDGE_RIGHT };
    unsigned count = 0;
    for (u32 edge : order)
        if (edge != entry)
            candidates[count++] = edge;
    return count;
}

static void PathDirEdgeHit (const PathDirWalker & walker, const u32 * candidates, unsigned count, u32 * exitEdge,
                            float * bestT, unsigned * hitCount, u32 * hitSet) {
    *bestT = -HUGE_VALF;
    for (unsigned i = 0; i < count; ++i) {
        const PathDirEdge & edge = walker.edges[candidates[i]];
        float s, t;
        if (!MathIntersectLines2d(edge.origin, edge.vector, walker.pos, walker.dir, &s, &t))
            continue;
        if (s < -PATH_DIR_S_TOLERANCE || s > 1.0f + PATH_DIR_S_TOLERANCE)
            continue;
        if (t < *bestT - PATH_DIR_T_TOLERANCE)
            continue;
        if (t > *bestT + PATH_DIR_T_TOLERANCE) {
            *bestT    = t;
            *exitEdge = candidates[i];
            *hitCount = 1;
            *hitSet   = 1u << candidates[i];
        }
        else {
            ++*hitCount;
            *hitSet |= 1u << candidates[i];
        }
    }
}

static void PathDirEdgeNearMiss (const PathDirWalker & walker, const u32 * candidates, unsigned count, u32 * exitEdge,
                                 float * bestT) {
    float bestMiss = HUGE_VALF;
    for (unsigned i = 0; i < count; ++i) {
        const PathDirEdge & edge = walker.edges[candidates[i]];
        float s, t;
        if (!MathIntersectLines2d(edge.origin, edge.vector, walker.pos, walker.dir, &s, &t))
            continue;
        float miss = 0.0f;
        if (s < -PATH_DIR_S_TOLERANCE)
            miss = -s;
        else if (s > 1.0f + PATH_DIR_S_TOLERANCE)
            miss = s - 1.0f;
        if (miss < bestMiss) {
            bestMiss  = miss;
            *exitEdge = candidates[i];
            *bestT    = t;
        }
    }
}

// Several edges hit at one spot: the ray passes a corner. The edge leaving
// that corner most along the direction is the way out.
static u32 PathDirCornerExit (const PathDirWalker & walker, u32 hitSet) {
    const PathTrapezoid * t = walker.m_trapezoid;
    bool  top = fabsf(walker.pos.y - t->topY) < fabsf(walker.pos.y - t->bottomY);
    float y   = top ? t->topY : t->bottomY;
    float lx  = top ? t->topLeftX : t->bottomLeftX;
    float rx  = top ? t->topRightX : t->bottomRightX;
    float x   = fabsf(walker.pos.x - lx) < fabsf(walker.pos.x - rx) ? lx : rx;

    u32 entry = walker.lastExit == PATH_DIR_EDGE_NONE ? PATH_DIR_EDGE_NONE : OppositeEdge(walker.lastExit);
    bool flat = t->topY == t->bottomY;
    u32   exitEdge = PATH_DIR_EDGE_NONE;
    float bestDot  = -HUGE_VALF;
    for (u32 e = 0; e < PATH_DIR_EDGES; ++e) {
        if (!(hitSet & (1u << e)) || e == entry)
            continue;
        if (flat && (e == PATH_EDGE_LEFT || e == PATH_EDGE_RIGHT))
            continue;
        const PathDirEdge & edge = walker.edges[e];
        float scale = MathRecipSqrtFast(edge.vector.x * edge.vector.x + edge.vector.y * edge.vector.y);
        Vec2  u     = { edge.vector.x * scale, edge.vector.y * scale };
        if (!(fabsf(edge.origin.x - x) <= 0.01f && fabsf(edge.origin.y - y) <= 0.01f))
            u = { -u.x, -u.y };
        float dot = walker.dir.x * u.x + walker.dir.y * u.y;
        if (dot > bestDot) {
            bestDot  = dot;
            exitEdge = e;
        }
    }
    return exitEdge;
}

// Moves the walker to where it leaves its trapezoid, or as far as its length
// reaches. False when no exit edge is found.
static bool PathDirCrossTrapezoid (PathDirWalker * walker) {
    u32      candidates[3];
    unsigned count    = PathDirCandidates(*walker, candidates);
    u32      exitEdge = PATH_DIR_EDGE_NONE;
    float    bestT    = 0.0f;
    unsigned hitCount = 0;
    u32      hitSet   = 0;
    PathDirEdgeHit(*walker, candidates, count, &exitEdge, &bestT, &hitCount, &hitSet);
    if (!hitCount)
        PathDirEdgeNearMiss(*walker, candidates, count, &exitEdge, &bestT);
    else if (hitCount > 1)
        exitEdge = PathDirCornerExit(*walker, hitSet);
    if (exitEdge == PATH_DIR_EDGE_NONE)
        return false;
    walker->lastExit = exitEdge;

    const PathTrapezoid * t = walker->m_trapezoid;
    const Vec2 p = walker->pos;
    Vec2 exit;
    bool clamped = false;
    if (exitEdge == PATH_EDGE_TOP || exitEdge == PATH_EDGE_BOTTOM) {
        bool  top   = exitEdge == PATH_EDGE_TOP;
        float left  = top ? t->topLeftX : t->bottomLeftX;
        float right = top ? t->topRightX : t->bottomRightX;
        exit = { p.x + walker->dir.x * bestT, top ? t->topY : t->bottomY };
        if (exit.x < left) {
            exit.x  = left;
            clamped = true;
        }
        else if (exit.x > right) {
            exit.x  = right;
            clamped = true;
        }
    }
    else {
        bool right = exitEdge == PATH_EDGE_RIGHT;
        exit = { p.x + bestT * walker->dir.x, p.y + bestT * walker->dir.y };
        if (exit.y > t->topY) {
            exit    = { right ? t->topRightX : t->topLeftX, t->topY };
            clamped = true;
        }
        else if (exit.y < t->bottomY) {
            exit    = { right ? t->bottomRightX : t->bottomLeftX, t->bottomY };
            clamped = true;
        }
    }
    float distance;
    if (clamped) {
        float dx = exit.x - p.x;
        float dy = exit.y - p.y;
        distance = sqrtf(dx * dx + dy * dy);
    }
    else
        distance = bestT < 0 ? 0.0f : bestT;

    if (distance <= walker->remaining) {
        walker->pos        = exit;
        walker->remaining -= distance;
    }
    else {
        walker->pos.x    += walker->dir.x * walker->remaining;
        walker->pos.y    += walker->dir.y * walker->remaining;
        walker->remaining = 0.0f;
    }
    return true;
}

//============================================================================
// Leaving a trapezoid
//============================================================================
static void PathDirSetWall (PathDirWalker * walker, float startX, float startY, float endX, float endY, u32 edge) {
    PathDirWall & wall = walker->wall;
    wall.start     = { startX, startY };
    wall.end       = { endX, endY };
    wall.vector    = { endX - startX, endY - startY };
    wall.edge      = edge;
    wall.map       = walker->plane;
    wall.trapezoid = walker->m_trapezoid;
    float scale    = MathRecipSqrtFast(wall.vector.x * wall.vector.x + wall.vector.y * wall.vector.y);
    float dot      = wall.vector.x * scale * walker->dir.x + wall.vector.y * scale * walker->dir.y;
    wall.sense     = dot <= 0 ? 1u : 0u;
}

// Through the top or bottom edge into the neighbour over the walker's x.
// True when a stretch of the edge stops the walker.
static bool PathDirLeaveLevel (PathDirWalker * walker, bool top) {
    PathTrapezoid * t = walker->m_trapezoid;
    PathTrapezoid * const * next = top ? t->above : t->below;
    float y     = top ? t->topY : t->bottomY;
    float left  = top ? t->topLeftX : t->bottomLeftX;
    float right = top ? t->topRightX : t->bottomRightX;
    u32   edge  = top ? PATH_EDGE_TOP : PATH_EDGE_BOTTOM;
    float x     = walker->pos.x;

    // Walls run clockwise: the top from left to right, the bottom from right to left.
    auto wall = [&] (float a, float b) {
        if (top)
            PathDirSetWall(walker, a, y, b, y, edge);
        else
            PathDirSetWall(walker, b, y, a, y, edge);
        return true;
    };
    auto overlap = [&] (const PathTrapezoid * n, float * a, float * b) {
        if (top)
            PathEdgeOverlap(*walker, left, right, y, n->bottomLeftX, n->bottomRightX, n->bottomY, a, b);
        else
            PathEdgeOverlap(*walker, left, right, y, n->topLeftX, n->topRightX, n->topY, a, b);
    };
    auto enter = [&] (PathTrapezoid * n) {
        walker->m_trapezoid = n;
        return false;
    };

    if (!next[0])
        return wall(left, right);
    if (!next[1]) {
        float a, b;
        overlap(next[0], &a, &b);
        if (x < a)
            return wall(left, a);
        if (x > b)
            return wall(b, right);
        return enter(next[0]);
    }
    float a0, b0, a1, b1;
    overlap(next[0], &a0, &b0);
    overlap(next[1], &a1, &b1);
    if (x < a0)
        return wall(left, a0);
    if (x > b1)
        return wall(b1, right);
    if (x == b0 && b0 == a1)
        return enter(walker->dir.x > 0 ? next[1] : next[0]);
    if (x <= b0)
        return enter(next[0]);
    if (x >= a1)
        return enter(next[1]);
    return wall(b0, a1);
}

// The parameter of point's projection along a..b, 0 at a and 1 at b.
static bool PathOnPortalSide (const Vec2 & point, float ax, float ay, float bx, float by) {
    float vx  = bx - ax;
    float vy  = by - ay;
    float len = vx * vx + vy * vy;
    if (len == 0)
        return point.x == ax && point.y == ay;
    float s = ((point.x - ax) * vx + (point.y - ay) * vy) / len;
    return s >= -0.01f && s <= 1.01f;
}

// Through a side: only a portal into a map that is switched on lets the
// walker on, onto the first trapezoid of the other half it stands beside.
static bool PathDirLeaveSide (PathDirWalker * walker, bool leftSide) {
    const PathTrapezoid * t = walker->m_trapezoid;
    const PathPortal * pair = PathDirOpenPortal(*walker->m_path, walker->plane,
                                                leftSide ? t->portalLeft : t->portalRight, leftSide);
    if (pair) {
        for (u32 i = 0; i < pair->trapezoidCount; ++i) {
            PathTrapezoid * n = pair->trapezoids[i];
            bool on = leftSide ? PathOnPortalSide(walker->pos, n->topRightX, n->topY, n->bottomRightX, n->bottomY)
                               : PathOnPortalSide(walker->pos, n->bottomLeftX, n->bottomY, n->topLeftX, n->topY);
            if (!on)
                continue;
            walker->m_trapezoid = n;
            walker->plane       = (u32)pair->map;
            PathDirEmit(walker);
            return false;
        }
        // The other half has no trapezoid beside the walker: the side holds it like a wall.
    }
    if (leftSide)
        PathDirSetWall(walker, t->bottomLeftX, t->bottomY, t->topLeftX, t->topY, PATH_EDGE_LEFT);
    else
        PathDirSetWall(walker, t->topRightX, t->topY, t->bottomRightX, t->bottomY, PATH_EDGE_RIGHT);
    return true;
}

static bool PathDirLeave (PathDirWalker * walker) {
    if (!walker->m_trapezoid) {
        PathDirLogWalk(*walker);
        FATAL("trapezoid");
    }
    switch (walker->lastExit) {
        case PATH_EDGE_TOP:    return PathDirLeaveLevel(walker, true);
        case PATH_EDGE_BOTTOM: return PathDirLeaveLevel(walker, false);
        case PATH_EDGE_LEFT:   return PathDirLeaveSide(walker, true);
        case PATH_EDGE_RIGHT:  return PathDirLeaveSide(walker, false);
        default:               FATAL("edge != EDGE_NONE");
    }
    return true;
}

//============================================================================
// The walk
//============================================================================
static bool PathDirInsideMap (const Vec2 & pos) {
    float rect[4];
    MapGetRect(rect);
    return rect[0] - PATH_DIR_MAP_MARGIN <= pos.x && pos.x < rect[2] + PATH_DIR_MAP_MARGIN &&
           rect[1] - PATH_DIR_MAP_MARGIN <= pos.y && pos.y < rect[3] + PATH_DIR_MAP_MARGIN;
}

// Walks from trapezoid to trapezoid until the length is used up or a wall
// stops the walker. False when no way out of a trapezoid is found or the
// walk crosses too many.
static bool PathDirTrace (PathDirWalker * walker) {
    walker->lastExit = PATH_DIR_EDGE_NONE;
    for (unsigned crossings = 0;;) {
        if (!PathDirCrossTrapezoid(walker))
            return false;
        if (walker->remaining == 0) {
            if (PathDirInsideMap(walker->pos))
                PathDirEmit(walker);
            return true;
        }
        ASSERT_TEXT(walker->lastExit != PATH_DIR_EDGE_NONE, "edge != EDGE_NONE");
        if (PathDirLeave(walker)) {
            PathDirEmit(walker);
            return true;
        }
        PathDirLoadEdges(walker);
        if (crossings >= PATH_DIR_LIMIT) {
            PathDirLogLimit(*walker, PATH_DIR_LIMIT);
            return false;
        }
        ++crossings;
    }
}

// Keeps every component of a direction away from zero, so that the ray is
// never parallel to a level edge or a vertical side.
static Vec2 PathDirFixDirection (Vec2 d) {
    if (fabsf(d.y) < PATH_DIR_MIN_COMPONENT)
        return { d.x > 0 ? PATH_DIR_MAX_COMPONENT : -PATH_DIR_MAX_COMPONENT, PATH_DIR_MIN_COMPONENT };
    if (fabsf(d.x) < PATH_DIR_MIN_COMPONENT)
        return { PATH_DIR_MIN_COMPONENT, d.y > 0 ? PATH_DIR_MAX_COMPONENT : -PATH_DIR_MAX_COMPONENT };
    return d;
}

bool PathDirWalk (PathState * path, const MapPoint & start, const Vec2 & direction, float length, bool direct,
                  unsigned maxCount, unsigned * count, MapPoint * points) {
    ASSERT(path);
    ASSERT(count);
    ASSERT(points || !maxCount);
    *count = 0;

    PathDirWalker walker;
    memset(&walker, 0, sizeof(walker));
    walker.m_path = path;
    walker.begin  = points;
    walker.write  = points;
    walker.end    = points + maxCount;
    walker.start  = start;

    MapPoint located;
    walker.m_trapezoid = PathLocatePoint(path, start, &located);
    walker.pos         = { located.x, located.y };
    walker.plane       = start.plane;
    walker.remaining   = length;
    walker.dir         = PathDirFixDirection(direction);
    walker.lastExit    = PATH_DIR_EDGE_NONE;
    walker.wall.edge   = PATH_DIR_EDGE_NONE;
    if (!walker.m_trapezoid)
        return true;

    PathDirLoadEdges(&walker);
    if (direct) {
        if (!PathDirTrace(&walker))
            return false;
        *count = (unsigned)(walker.write - walker.begin);
        return true;
    }

    // Sliding ends when the length is used up or a trace ends where the one
    // before it did: the walker makes no more progress.
    if (!PathDirTrace(&walker))
        return false;
    const PathTrapezoid * previous = nullptr;
    for (unsigned slides = 0;;) {
        if (walker.remaining == 0 || walker.m_trapezoid == previous)
            break;
        previous = walker.m_trapezoid;
        if (!PathDirSlide(&walker))
            return false;
        if (walker.remaining == 0)
            break;
        if (slides >= PATH_DIR_LIMIT) {
            PathDirLogLimit(walker, PATH_DIR_LIMIT);
            return false;
        }
        ++slides;
        if (!PathDirTrace(&walker))
            return false;
    }
    *count = (unsigned)(walker.write - walker.begin);
    return true;
}
