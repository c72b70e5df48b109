// PathSlide: a walk that meets a wall slides along it and the walls that continue it, until it can walk free again.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"

#include <math.h>

// A finder that has looked at this many edges without meeting a wall gives up.
#define PATH_DIR_FINDER_LIMIT 20

//============================================================================
// Edge tables
//============================================================================
// The edge to look at after a finder moved on without a wall, by edge and sense.
static const u32 s_nextEdge[PATH_DIR_EDGES][2] = {
    { PATH_EDGE_LEFT,   PATH_EDGE_RIGHT  },     // top
    { PATH_EDGE_TOP,    PATH_EDGE_BOTTOM },     // right
    { PATH_EDGE_RIGHT,  PATH_EDGE_LEFT   },     // bottom
    { PATH_EDGE_BOTTOM, PATH_EDGE_TOP    },     // left
};

static u32 NextEdge (u32 edge, u32 sense) {
    ASSERT_TEXT(edge < PATH_DIR_EDGES, "edge < EDGES");
    return s_nextEdge[edge][sense ? 1 : 0];
}

// The wall that continues the current one past the end the walker slides to.
// A side whose level edge has shrunk to a point with nothing beyond it turns
// straight onto the opposite side.
static u32 FirstEdge (const PathDirWall & wall) {
    const PathTrapezoid * t = wall.trapezoid;
    bool noTop    = !t->above[0] && t->topLeftX == t->topRightX;
    bool noBottom = !t->below[0] && t->bottomLeftX == t->bottomRightX;
    switch (wall.edge) {
        case PATH_EDGE_TOP:
            return wall.sense ? PATH_EDGE_LEFT : PATH_EDGE_RIGHT;
        case PATH_EDGE_RIGHT:
            if (wall.sense)
                return noTop ? PATH_EDGE_LEFT : PATH_EDGE_TOP;
            return noBottom ? PATH_EDGE_LEFT : PATH_EDGE_BOTTOM;
        case PATH_EDGE_BOTTOM:
            return wall.sense ? PATH_EDGE_RIGHT : PATH_EDGE_LEFT;
        case PATH_EDGE_LEFT:
            if (wall.sense)
                return noBottom ? PATH_EDGE_RIGHT : PATH_EDGE_BOTTOM;
            return noTop ? PATH_EDGE_RIGHT : PATH_EDGE_TOP;
        DEFAULT_FATAL(nextBarrier->edge);
    }
    return PATH_DIR_EDGE_NONE;
}

//============================================================================
// Finders: each either sets the wall's ends or moves the wall on
//============================================================================
static bool SetEnds (PathDirWall * wall, float startX, float startY, float endX, float endY) {
    wall->start  = { startX, startY };
    wall->end    = { endX, endY };
    wall->vector = { endX - startX, endY - startY };
    return true;
}

static bool MoveInto (PathDirWall * wall, PathTrapezoid * next) {
    wall->trapezoid = next;
    wall->edge      = NextEdge(wall->edge, wall->sense);
    return false;
}

static bool PathWallOnTop (const PathDirWalker & walker, PathDirWall * wall) {
    PathTrapezoid * t = wall->trapezoid;
    float x = walker.pos.x;
    float y = t->topY;
    bool  s1 = wall->sense != 0;
    bool  s0 = !s1;
    if (!t->above[0])
        return SetEnds(wall, t->topLeftX, y, t->topRightX, y);
    if (!t->above[1]) {
        const PathTrapezoid * n = t->above[0];
        float a, b;
        PathEdgeOverlap(walker, t->topLeftX, t->topRightX, y, n->bottomLeftX, n->bottomRightX, n->bottomY, &a, &b);
        if (x < a || (x == a && s1 && t->topLeftX < a))
            return SetEnds(wall, t->topLeftX, y, a, y);
        if (b < x || (x == b && s0 && b < t->topRightX))
            return SetEnds(wall, b, y, t->topRightX, y);
        return MoveInto(wall, t->above[0]);
    }
    const PathTrapezoid * n0 = t->above[0];
    const PathTrapezoid * n1 = t->above[1];
    float a0, b0, a1, b1;
    PathEdgeOverlap(walker, t->topLeftX, t->topRightX, y, n0->bottomLeftX, n0->bottomRightX, n0->bottomY, &a0, &b0);
    PathEdgeOverlap(walker, t->topLeftX, t->topRightX, y, n1->bottomLeftX, n1->bottomRightX, n1->bottomY, &a1, &b1);
    if (x < a0 || (x == a0 && s1 && t->topLeftX < a0))
        return SetEnds(wall, t->topLeftX, y, a0, y);
    if (b1 < x || (x == b1 && s0 && b1 < t->topRightX))
        return SetEnds(wall, b1, y, t->topRightX, y);
    if (b0 <= x && x <= a1 && !(x == b0 && s1) && !(x == a1 && s0))
        return SetEnds(wall, b0, y, a1, y);
    return MoveInto(wall, (x < b0 || (x == b0 && s1)) ? t->above[0] : t->above[1]);
}

// The bottom runs from right to left, so the senses of the top's tie rules swap.
static bool PathWallOnBottom (const PathDirWalker & walker, PathDirWall * wall) {
    PathTrapezoid * t = wall->trapezoid;
    float x = walker.pos.x;
    float y = t->bottomY;
    bool  s1 = wall->sense != 0;
    bool  s0 = !s1;
    if (!t->below[0])
        return SetEnds(wall, t->bottomRightX, y, t->bottomLeftX, y);
    if (!t->below[1]) {
        const PathTrapezoid * n = t->below[0];
        float a, b;
        PathEdgeOverlap(walker, t->bottomLeftX, t->bottomRightX, y, n->topLeftX, n->topRightX, n->topY, &a, &b);
        if (x < a || (x == a && s0 && t->bottomLeftX < a))
            return SetEnds(wall, a, y, t->bottomLeftX, y);
        if (b < x || (x == b && s1 && b < t->bottomRightX))
            return SetEnds(wall, t->bottomRightX, y, b, y);
        return MoveInto(wall, t->below[0]);
    }
    const PathTrapezoid * n0 = t->below[0];
    const PathTrapezoid * n1 = t->below[1];
    float a0, b0, a1, b1;
    PathEdgeOverlap(walker, t->bottomLeftX, t->bottomRightX, y, n0->topLeftX, n0->topRightX, n0->topY, &a0, &b0);
    PathEdgeOverlap(walker, t->bottomLeftX, t->bottomRightX, y, n1->topLeftX, n1->topRightX, n1->topY, &a1, &b1);
    if (x < a0 || (x == a0 && s0 && t->bottomLeftX < a0))
        return SetEnds(wall, a0, y, t->bottomLeftX, y);
    if (b1 < x || (x == b1 && s1 && b1 < t->bottomRightX))
        return SetEnds(wall, t->bottomRightX, y, b1, y);
    if (b0 <= x && x <= a1 && !(x == b0 && s0) && !(x == a1 && s1))
        return SetEnds(wall, a1, y, b0, y);
    return MoveInto(wall, (x < b0 || (x == b0 && s0)) ? t->below[0] : t->below[1]);
}

static bool NearPoint (const Vec2 & pos, float x, float y) {
    return fabsf(pos.x - x) <= 0.01f && fabsf(pos.y - y) <= 0.01f;
}

// A side matters only when the walker stands at one of its ends; there a
// portal into a map that is switched on carries the wall into the other map.
static bool PathWallOnSide (const PathDirWalker & walker, PathDirWall * wall, bool leftSide) {
    PathTrapezoid * t = wall->trapezoid;
    float topX    = leftSide ? t->topLeftX : t->topRightX;
    float bottomX = leftSide ? t->bottomLeftX : t->bottomRightX;
    if (!NearPoint(walker.pos, topX, t->topY) && !NearPoint(walker.pos, bottomX, t->bottomY)) {
        wall->edge = NextEdge(wall->edge, wall->sense);
        return false;
    }
    const PathState & path = *walker.m_path;
    ASSERT_TEXT(wall->map <= path.staticData->map.Count(), "barrier->map <= m_path.staticData->map.Count()");
    const PathPortal * pair = wall->map < path.staticData->map.Count()
                                  ? PathDirOpenPortal(path, wall->map, leftSide ? t->portalLeft : t->portalRight,
                                                      leftSide)
                                  : nullptr;
    if (pair) {
        float y = walker.pos.y;
        // Sliding down the portal takes the first trapezoid reaching below the
        // walker; sliding up, the first reaching above it, else the last ending at it.
        bool downward = leftSide == (wall->sense != 0);
        PathTrapezoid * found = nullptr;
        for (u32 i = 0; i < pair->trapezoidCount; ++i) {
            PathTrapezoid * n = pair->trapezoids[i];
            if (downward) {
                if (n->bottomY <= y) {
                    found = n;
                    break;
                }
            }
            else if (n->bottomY < y) {
                found = n;
                break;
            }
        }
        if (!found && !downward)
            for (u32 i = pair->trapezoidCount; i-- > 0;)
                if (pair->trapezoids[i]->bottomY == y) {
                    found = pair->trapezoids[i];
                    break;
                }
        if (found) {
            wall->trapezoid = found;
            wall->map       = (u32)pair->map;
            return false;
        }
    }
    if (leftSide)
        return SetEnds(wall, t->bottomLeftX, t->bottomY, t->topLeftX, t->topY);
    return SetEnds(wall, t->topRightX, t->topY, t->bottomRightX, t->bottomY);
}

// The wall that continues the current one, found from its first-choice edge.
static bool PathDirNextWall (PathDirWalker * walker, PathDirWall * next) {
    if (!walker->wall.trapezoid) {
        PathDirLogWalk(*walker);
        FATAL("trapezoid");
    }
    *next      = walker->wall;
    next->edge = FirstEdge(walker->wall);
    for (unsigned step = 0; step <= PATH_DIR_FINDER_LIMIT; ++step) {
        bool found = false;
        switch (next->edge) {
            case PATH_EDGE_TOP:    found = PathWallOnTop(*walker, next); break;
            case PATH_EDGE_RIGHT:  found = PathWallOnSide(*walker, next, false); break;
            case PATH_EDGE_BOTTOM: found = PathWallOnBottom(*walker, next); break;
            case PATH_EDGE_LEFT:   found = PathWallOnSide(*walker, next, true); break;
            DEFAULT_FATAL(nextBarrier->edge);
        }
        if (found)
            return true;
    }
    PathDirLogLimit(*walker, PATH_DIR_FINDER_LIMIT);
    return false;
}

//============================================================================
// Sliding
//============================================================================
// Moves the walker along the current wall toward the end it slides to, as
// far as the remaining length reaches.
static void PathDirSlideAlong (PathDirWalker * walker) {
    const PathDirWall & wall = walker->wall;
    if (!wall.trapezoid)
        return;
    const Vec2 & target = wall.sense ? wall.start : wall.end;
    float &      r      = walker->remaining;
    if (wall.edge == PATH_EDGE_TOP || wall.edge == PATH_EDGE_BOTTOM) {
        float distance = fabsf(walker->pos.x - target.x);
        if (distance <= r) {
            walker->pos.x = target.x;
            r -= distance;
        }
        else {
            walker->pos.x += target.x > walker->pos.x ? r : -r;
            r = 0.0f;
        }
        return;
    }
    float dx       = target.x - walker->pos.x;
    float dy       = target.y - walker->pos.y;
    float distance = sqrtf(dx * dx + dy * dy);
    if (r < distance) {
        float scale = r / distance;
        walker->pos.x += dx * scale;
        walker->pos.y += dy * scale;
        r = 0.0f;
    }
    else {
        walker->pos = target;
        r -= distance;
    }
}

static void TakeWall (PathDirWalker * walker, const PathDirWall & wall) {
    walker->plane       = wall.map;
    walker->m_trapezoid = wall.trapezoid;
}

bool PathDirSlide (PathDirWalker * walker) {
    PathDirSlideAlong(walker);
    unsigned zeroWalls = 0;
    unsigned walls     = 0;
    for (;;) {
        if (walker->remaining == 0) {
            // Walls in line with the first are slid along without taking their
            // trapezoids; the end point lies on the last one, so that one is
            // the trapezoid its hint names.
            if (walker->wall.trapezoid && walker->wall.map == walker->plane)
                walker->m_trapezoid = walker->wall.trapezoid;
            PathDirEmit(walker);
            return true;
        }
        PathDirWall next;
        if (!PathDirNextWall(walker, &next))
            return false;
        const Vec2 v = next.vector;
        if (v.x == 0 && v.y == 0) {
            if (!next.trapezoid) {
                PathDirEmit(walker);
                walker->remaining = 0.0f;
                return true;
            }
            walker->wall = next;
            if (zeroWalls >= PATH_DIR_LIMIT) {
                PathDirLogLimit(*walker, PATH_DIR_LIMIT);
                return false;
            }
            ++zeroWalls;
            continue;
        }
        zeroWalls = 0;

        float lengthSq = v.x * v.x + v.y * v.y;
        if (lengthSq >= 0.0001f) {
            float length = sqrtf(lengthSq);
            Vec2  u      = { v.x / length, v.y / length };
            // The direction leaves the wall: walk free again from here.
            float c = walker->dir.y * u.x - walker->dir.x * u.y;
            if (c < 0) {
                TakeWall(walker, next);
                PathDirEmit(walker);
                PathDirLoadEdges(walker);
                return true;
            }
            // Sliding on would run against the direction: the walk stops here.
            float e = walker->dir.x * u.x + walker->dir.y * u.y;
            if (next.sense)
                e = -e;
            if (e < 0) {
                TakeWall(walker, next);
                PathDirEmit(walker);
                walker->remaining = 0.0f;
                return true;
            }
            if (next.map != walker->plane) {
                TakeWall(walker, next);
                PathDirEmit(walker);
                PathDirLoadEdges(walker);
                return true;
            }
        }
        // A corner of the slide; walls in line with each other make none.
        const Vec2 & w = walker->wall.vector;
        if (v.x * w.y - v.y * w.x != 0) {
            TakeWall(walker, next);
            PathDirEmit(walker);
        }
        walker->wall = next;
        if (walls >= PATH_DIR_LIMIT) {
            PathDirLogLimit(*walker, PATH_DIR_LIMIT);
            return false;
        }
        ++walls;
        PathDirSlideAlong(walker);
    }
}
