// PathSearch: the best-first route search over trapezoids, across level edges and portals, toward a goal point.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

using IPath::PathNode;
using IPath::PathNodeQueue;

// The share of the current point in a crossing that cannot follow the line
// toward the goal; the goal's share is its single-precision complement.
static const float CROSS_KEEP = 0.9f;
static const float CROSS_GIVE = 1.0f - 0.9f;     // 0.100000024
// Lowers the estimate of a trapezoid whose level band holds the goal.
static const float GOAL_BAND_BONUS = 0.01f;

//============================================================================
// Open queue: a heap with the largest priority on top. A new element does not
// pass a parent of equal priority; an element moving down passes children of
// equal priority; the right child is taken only when strictly larger.
//============================================================================
static inline void QueuePlace (PathNodeQueue * queue, PathNode * node, unsigned index) {
    queue->heap[index] = node;
    node->link.index   = index;
}

static void QueueSiftUp (PathNodeQueue * queue, PathNode * node, unsigned index) {
    while (index) {
        const unsigned parentIndex = (index - 1) >> 1;
        PathNode *     parent      = queue->heap[parentIndex];
        if (!(parent->link.priority < node->link.priority))
            break;
        QueuePlace(queue, parent, index);
        index = parentIndex;
    }
    QueuePlace(queue, node, index);
}

static void QueueSiftDown (PathNodeQueue * queue, PathNode * node, unsigned index) {
    const unsigned count = queue->heap.Count();
    for (;;) {
        unsigned child = 2 * index + 1;
        if (child >= count)
            break;
        if (child + 1 < count && queue->heap[child + 1]->link.priority > queue->heap[child]->link.priority)
            ++child;
        PathNode * next = queue->heap[child];
        if (next->link.priority < node->link.priority)
            break;
        QueuePlace(queue, next, index);
        index = child;
    }
    QueuePlace(queue, node, index);
}

static void QueueInsert (PathNodeQueue * queue, PathNode * node) {
    ASSERT(!node->link.queue);
    node->link.queue = queue;
    queue->heap.Add(node);
    QueueSiftUp(queue, node, queue->heap.Count() - 1);
}

static void QueueRemove (PathNodeQueue * queue, PathNode * node) {
    ASSERT(node->link.queue == queue);
    const unsigned index = node->link.index;
    PathNode *     last  = queue->heap.Pop();
    node->link.queue = nullptr;
    node->link.index = 0;
    if (last == node)
        return;
    if (index && queue->heap[(index - 1) >> 1]->link.priority < last->link.priority)
        QueueSiftUp(queue, last, index);
    else
        QueueSiftDown(queue, last, index);
}

static PathNode * QueueDequeue (PathNodeQueue * queue) {
    if (!queue->heap.Count())
        return nullptr;
    PathNode * top = queue->heap[0];
    QueueRemove(queue, top);
    return top;
}

//============================================================================
// Helpers
//============================================================================
static inline float ClampF (float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

struct SearchContext {
    PathState *     path;
    MapPoint        goal;           // located; its hint may be none
    PathTrapezoid * goalTrapezoid;
    float           limit;
};

// The trapezoid a node's point lies in.
static PathTrapezoid * NodeTrapezoid (const PathState * path, const PathNode * node) {
    return PathTrapezoidFromHint(path, node->point.plane, node->point.hint);
}

static PathNode * NodeOf (const PathState * path, const PathTrapezoid * trapezoid) {
    return path->nodeTable[trapezoid->id];
}

// Whether a neighbour may still be reached: no node yet, or an open one.
static bool NodeIsOpen (const PathState * path, const PathTrapezoid * trapezoid) {
    const PathNode * node = NodeOf(path, trapezoid);
    return !node || !node->closed;
}

static void PathNodeOpen (SearchContext * ctx, PathNode * parent, const MapPoint & point,
                          PathTrapezoid * trapezoid, float g, float f) {
    PathState * path = ctx->path;
    PathNode *  node = path->nodeTable[trapezoid->id];
    if (node) {
        // A worse estimate changes nothing; an equal one replaces the route.
        if (-f < node->link.priority)
            return;
        if (node->link.queue)
            QueueRemove(&path->openQueue, node);
    }
    else {
        node = (PathNode *)PoolAlloc(&path->nodePool, sizeof(PathNode), __FILE__);
        node->link.queue    = nullptr;
        node->link.index    = 0;
        node->link.priority = 0.0f;
        path->nodeTable[trapezoid->id] = node;
        path->nodeList.Add(node);
    }
    node->closed        = 0;
    node->g             = g;
    node->link.priority = -f;
    node->parent        = parent;
    node->point         = point;
    QueueInsert(&path->openQueue, node);
}

static void PathNodeTryOpen (SearchContext * ctx, PathNode * current, const MapPoint & crossing,
                             PathTrapezoid * n) {
    const MapPoint & p  = current->point;
    const MapPoint & gl = ctx->goal;
    const float dx = crossing.x - p.x, dy = crossing.y - p.y;
    const float g  = current->g + MathSqrt(dx * dx + dy * dy);

    const float tx = ClampF(gl.x, n->topLeftX, n->topRightX) - gl.x;
    const float ty = n->topY - gl.y;
    const float bx = ClampF(gl.x, n->bottomLeftX, n->bottomRightX) - gl.x;
    const float by = n->bottomY - gl.y;
    const float toTop    = MathSqrt(tx * tx + ty * ty);
    const float toBottom = MathSqrt(bx * bx + by * by);
    float h = toTop < toBottom ? toTop : toBottom;
    if (n->bottomY <= gl.y && gl.y <= n->topY)
        h -= GOAL_BAND_BONUS;

    if (g < ctx->limit)
        PathNodeOpen(ctx, current, crossing, n, g, g + h);
}

// Where the route from the current point toward the goal crosses the level
// edge y between lo and hi.
float PathCrossEdge (const MapPoint & p, const MapPoint & goal, float y, float lo, float hi) {
    const float t = goal.y == p.y ? -1.0f : (y - p.y) * MathRecipFast(goal.y - p.y);
    if (t >= 0.0f)
        return ClampF(p.x + t * (goal.x - p.x), lo, hi);
    return CROSS_KEEP * ClampF(p.x, lo, hi) + CROSS_GIVE * ClampF(goal.x, lo, hi);
}

static void TryLevelNeighbour (SearchContext * ctx, PathNode * current, const PathTrapezoid & t,
                               PathTrapezoid * n, bool up) {
    if (!n || !NodeIsOpen(ctx->path, n))
        return;
    float y, lo, hi;
    if (up) {
        y  = t.topY;
        lo = t.topLeftX > n->bottomLeftX ? t.topLeftX : n->bottomLeftX;
        hi = t.topRightX < n->bottomRightX ? t.topRightX : n->bottomRightX;
    }
    else {
        y  = t.bottomY;
        lo = t.bottomLeftX > n->topLeftX ? t.bottomLeftX : n->topLeftX;
        hi = t.bottomRightX < n->topRightX ? t.bottomRightX : n->topRightX;
    }
    MapPoint crossing;
    crossing.x     = PathCrossEdge(current->point, ctx->goal, y, lo, hi);
    crossing.y     = y;
    crossing.plane = current->point.plane;
    crossing.hint  = PathHintFromTrapezoid(n);
    PathNodeTryOpen(ctx, current, crossing, n);
}

void PathPortalStretch (const PathTrapezoid & t, const PathTrapezoid & n, bool leftSide, Vec2 * upper, Vec2 * lower) {
    if (leftSide) {
        *upper = n.topY <= t.topY ? Vec2{ n.topRightX, n.topY } : Vec2{ t.topLeftX, t.topY };
        *lower = t.bottomY <= n.bottomY ? Vec2{ n.bottomRightX, n.bottomY } : Vec2{ t.bottomLeftX, t.bottomY };
    }
    else {
        *upper = n.topY <= t.topY ? Vec2{ n.topLeftX, n.topY } : Vec2{ t.topRightX, t.topY };
        *lower = t.bottomY <= n.bottomY ? Vec2{ n.bottomLeftX, n.bottomY } : Vec2{ t.bottomRightX, t.bottomY };
    }
}

// Where the route crosses the stretch U..L shared by two sides of a portal.
Vec2 PathCrossStretch (const Vec2 & u, const Vec2 & l, const MapPoint & p, const MapPoint & goal) {
    const Vec2 d = { l.x - u.x, l.y - u.y };
    // A stretch of one point is crossed there; the weights below would
    // multiply an infinite reciprocal by the zero vector.
    if (d.x == 0.0f && d.y == 0.0f)
        return u;
    const Vec2 from = { p.x, p.y }, toward = { goal.x - p.x, goal.y - p.y };
    float t, s;
    if (MathIntersectLines2d(u, d, from, toward, &t, &s) && t >= 0.0f) {
        const float k = t < 1.0f ? t : 1.0f;
        return { u.x + k * d.x, u.y + k * d.y };
    }
    // The line toward the goal misses the stretch: its position along the
    // stretch's direction, as the ends' own coordinates give it.
    const float r = MathRecipFast(d.x * d.x + d.y * d.y);
    const float a = ClampF((u.x * d.x + u.y * d.y) * r, 0.0f, 1.0f);
    const float b = ClampF((l.x * d.x + l.y * d.y) * r, 0.0f, 1.0f);
    const float k = CROSS_KEEP * a + CROSS_GIVE * b;
    return { u.x + k * d.x, u.y + k * d.y };
}

static void PathCrossPortal (SearchContext * ctx, PathNode * current, const PathTrapezoid & t, u16 portalIndex,
                             bool leftSide) {
    if (portalIndex == PATH_NO_PORTAL)
        return;
    PathState *     path    = ctx->path;
    const PathMap & pathMap = path->staticData->map[current->point.plane];
    if (portalIndex >= pathMap.portalCount)
        return;
    const PathPortal & portal = pathMap.portals[portalIndex];
    // A half without its partner leads nowhere: the portal is closed.
    if ((portal.flags & PATH_PORTAL_FLAG_CLOSED) || !portal.pair)
        return;
    const u32 otherMap = (u32)(i32)portal.otherMap;
    if (otherMap >= path->mapFlags.Count() || (path->mapFlags[otherMap] & PATH_MAP_FLAG_BLOCKED))
        return;

    const PathPortal & pair = *portal.pair;
    for (u32 i = 0; i < pair.trapezoidCount; ++i) {
        PathTrapezoid * n = pair.trapezoids[i];
        if (!NodeIsOpen(path, n))
            continue;
        Vec2 u, l;
        PathPortalStretch(t, *n, leftSide, &u, &l);
        if (l.y > u.y)
            continue;
        const Vec2 c = PathCrossStretch(u, l, current->point, ctx->goal);
        MapPoint crossing;
        crossing.x     = c.x;
        crossing.y     = c.y;
        crossing.plane = otherMap;
        crossing.hint  = PathHintFromTrapezoid(n);
        PathNodeTryOpen(ctx, current, crossing, n);
    }
}

// Turns the chain from node back to the start into one that runs forward.
static void ReverseChain (PathNode * node) {
    PathNode * next = nullptr;
    while (node) {
        PathNode * prev = node->parent;
        node->parent    = next;
        next            = node;
        node            = prev;
    }
}

static void SearchCleanup (PathState * path) {
    PathNodeQueue & queue = path->openQueue;
    for (PathNode * node : queue.heap) {
        node->link.queue = nullptr;
        node->link.index = 0;
    }
    queue.heap.SetCount(0);
    for (PathNode * node : path->nodeList) {
        path->nodeTable[PathTrapezoidFromHint(path, node->point.plane, node->point.hint)->id] = nullptr;
        PoolFree(&path->nodePool, node);
    }
    path->nodeList.SetCount(0);
}

//============================================================================
// Public
//============================================================================
bool PathSearch (PathState * path, const MapPoint & start, const MapPoint & goal, float limit, unsigned maxCount,
                 unsigned * count, MapPoint * wayPoints) {
    ASSERT_TEXT(maxCount, "maxCount");
    *count = 0;
    // A goal that is no point of the plane has no route, nor a direction to walk in.
    if (!isfinite(goal.x) || !isfinite(goal.y))
        return false;

    PathTrapezoid * startTrapezoid = FindBufferTrapezoid(path, start);
    if (!startTrapezoid)
        return false;

    SearchContext ctx;
    ctx.path          = path;
    ctx.goalTrapezoid = PathLocatePoint(path, goal, &ctx.goal);
    ctx.limit         = limit;

    if (ctx.goalTrapezoid == startTrapezoid) {
        wayPoints[0] = ctx.goal;
        *count       = 1;
        return true;
    }

    MapPoint from = start;
    from.hint     = PathHintFromTrapezoid(startTrapezoid);
    PathNodeOpen(&ctx, nullptr, from, startTrapezoid, 0.0f, 0.0f);

    float           bestDist      = (float)HUGE_VAL;
    u32             bestPlane     = 0;
    PathTrapezoid * bestTrapezoid = nullptr;
    bool            routed        = false;
    while (PathNode * node = QueueDequeue(&path->openQueue)) {
        node->closed = 1;
        PathTrapezoid * t = NodeTrapezoid(path, node);
        if (t == ctx.goalTrapezoid) {
            ReverseChain(node);
            PathFind(path, from, ctx.goal, maxCount, count, wayPoints);
            routed = true;
            break;
        }
        const float q = PathTrapezoidDistanceSq(ctx.goal, *t);
        if (q < bestDist) {
            bestDist      = q;
            bestPlane     = node->point.plane;
            bestTrapezoid = t;
        }
        TryLevelNeighbour(&ctx, node, *t, t->above[0], true);
        TryLevelNeighbour(&ctx, node, *t, t->above[1], true);
        TryLevelNeighbour(&ctx, node, *t, t->below[0], false);
        TryLevelNeighbour(&ctx, node, *t, t->below[1], false);
        PathCrossPortal(&ctx, node, *t, t->portalLeft, true);
        PathCrossPortal(&ctx, node, *t, t->portalRight, false);
    }

    if (!routed) {
        if (bestTrapezoid && PathPointInTrapezoid(ctx.goal, *bestTrapezoid)) {
            // The goal lies over a reached trapezoid (on another plane): end
            // at its position there.
            MapPoint target;
            target.x     = ctx.goal.x;
            target.y     = ctx.goal.y;
            target.plane = bestPlane;
            target.hint  = PathHintFromTrapezoid(bestTrapezoid);
            ReverseChain(NodeOf(path, bestTrapezoid));
            PathFind(path, from, target, maxCount, count, wayPoints);
            routed = true;
        }
        else {
            Vec2 d = { goal.x - start.x, goal.y - start.y };
            const float lenSq = d.x * d.x + d.y * d.y;
            if (lenSq != 0.0f) {
                const float r = MathRecipSqrtFast(lenSq);
                d.x *= r;
                d.y *= r;
            }
            // Not a route: the agent walks toward the goal as far as it
            // gets, and a walking distance must not take it for one.
            PathDirWalk(path, start, d, limit, true, maxCount, count, wayPoints);
        }
    }
    SearchCleanup(path);
    return routed;
}
