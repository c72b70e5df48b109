// PathLocate: finding the trapezoid under a map point, exactly or within a buffer, and moving an off-map point onto it.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <math.h>

// The pops a descent may take before the structure is deemed broken (a cycle).
#define PATH_LOCATE_LOOP_LIMIT 50000u
// How far off the walkable area the buffered location still looks.
#define PATH_BUFFER_DISTANCE   50.0f
#define PATH_BUFFER_DIST_SQ    2500.0f
// A level edge at least this long gets its ends pulled in, so that a moved
// point lies inside the trapezoid rather than on a corner shared with a wall.
#define PATH_EDGE_PULL_MIN     0.02f
#define PATH_EDGE_PULL         0.01f

//============================================================================
// Helpers
//============================================================================
static const PathMap * LocateMap (const PathState * path, const MapPoint & point) {
    const PathStaticData * data = path->staticData;
    if (point.plane >= data->map.Count())
        return nullptr;
    // A non-finite point lies on no trapezoid; the comparisons of the descent
    // would otherwise send it down an arbitrary side.
    if (!isfinite(point.x) || !isfinite(point.y))
        return nullptr;
    return &data->map[point.plane];
}

// Squared distance from p to the segment a..b, by the approximate reciprocal
// the location's distances have always used.
static float EdgeDistanceSq (float px, float py, float ax, float ay, float bx, float by) {
    const float ux = bx - ax, uy = by - ay;
    const float lenSq = ux * ux + uy * uy;
    float qx = ax, qy = ay;
    if (lenSq != 0.0f) {
        const float t = ((px - ax) * ux + (py - ay) * uy) * MathRecipFast(lenSq);
        if (t > 1.0f) {
            qx = bx;
            qy = by;
        }
        else if (!(t < 0.0f)) {
            qx = ax + t * ux;
            qy = ay + t * uy;
        }
    }
    const float dx = px - qx, dy = py - qy;
    return dx * dx + dy * dy;
}

static inline float ClampF (float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

//============================================================================
// Public
//============================================================================
bool PathPointInTrapezoid (const MapPoint & p, const PathTrapezoid & t) {
    if (!(t.bottomY < p.y && p.y < t.topY))
        return false;
    const float leftSide  = (p.y - t.topY) * (t.bottomLeftX - t.topLeftX) - (t.bottomY - t.topY) * (p.x - t.topLeftX);
    if (!(leftSide >= 0.0f))
        return false;
    const float rightSide = (p.y - t.topY) * (t.bottomRightX - t.topRightX) - (t.bottomY - t.topY) * (p.x - t.topRightX);
    return rightSide <= 0.0f;
}

float PathTrapezoidDistanceSq (const MapPoint & p, const PathTrapezoid & t) {
    if (PathPointInTrapezoid(p, t))
        return 0.0f;
    float best = EdgeDistanceSq(p.x, p.y, t.topLeftX, t.topY, t.topRightX, t.topY);
    float q    = EdgeDistanceSq(p.x, p.y, t.topRightX, t.topY, t.bottomRightX, t.bottomY);
    if (q < best)
        best = q;
    q = EdgeDistanceSq(p.x, p.y, t.bottomRightX, t.bottomY, t.bottomLeftX, t.bottomY);
    if (q < best)
        best = q;
    q = EdgeDistanceSq(p.x, p.y, t.bottomLeftX, t.bottomY, t.topLeftX, t.topY);
    if (q < best)
        best = q;
    return best;
}

PathTrapezoid * FindTrapezoid (PathState * path, const MapPoint & p) {
    const PathMap * pathMap = LocateMap(path, p);
    if (!pathMap)
        return nullptr;

    TArray<const PathNodeBase *> & stack = path->workStack;
    stack.SetCount(0);
    stack.Add(pathMap->root);
    for (unsigned loops = 1;;) {
        if (!stack.Count())
            return nullptr;
        const PathNodeBase * curr = stack.Pop();
        if (curr) {
            if (curr->type == SINK_NODE) {
                stack.SetCount(0);
                return static_cast<const PathSinkNode *>(curr)->trapezoid;
            }
            if (curr->type == Y_NODE) {
                const PathYNode * node = static_cast<const PathYNode *>(curr);
                const float       d    = p.y - node->y;
                if (d > 0.0f)
                    stack.Add(node->above);
                else if (d < 0.0f)
                    stack.Add(node->below);
                else {
                    const float e = p.x - node->x;
                    if (e > 0.0f)
                        stack.Add(node->above);
                    else if (e < 0.0f)
                        stack.Add(node->below);
                    else {
                        // The above side first; the below side only behind a pruned child.
                        stack.Add(node->below);
                        stack.Add(node->above);
                    }
                }
            }
            else {
                ASSERT_TEXT(curr->type == X_NODE, "curr->type == X_NODE");
                const PathXNode * node = static_cast<const PathXNode *>(curr);
                const float c = (p.y - node->startY) * node->dirX - (p.x - node->startX) * node->dirY;
                if (c > 0.0f)
                    stack.Add(node->right);
                else if (c < 0.0f)
                    stack.Add(node->left);
                else {
                    stack.Add(node->left);
                    stack.Add(node->right);
                }
            }
        }
        if (stack.Count() && ++loops >= PATH_LOCATE_LOOP_LIMIT) {
            LogPrint(LOG_PERF, "Path: FindTrapezoid loop count exceeded");
            stack.SetCount(0);
            return nullptr;
        }
    }
}

PathTrapezoid * FindBufferTrapezoid (PathState * path, const MapPoint & p) {
    ASSERT_TEXT(!path->nodeCache.count, "nodeCache.IsEmpty()");
    const PathMap * pathMap = LocateMap(path, p);
    if (!pathMap)
        return nullptr;

    TArray<const PathNodeBase *> & stack = path->workStack;
    stack.SetCount(0);
    stack.Add(pathMap->root);
    PathTrapezoid * best     = nullptr;
    float           bestDist = (float)HUGE_VAL;
    for (unsigned loops = 1;;) {
        if (!stack.Count())
            break;
        const PathNodeBase * curr = stack.Pop();
        if (curr && !IdCacheContains(&path->nodeCache, curr->id)) {
            IdCacheAddArray(&path->nodeCache, 1, &curr->id);
            if (curr->type == Y_NODE) {
                const PathYNode * node = static_cast<const PathYNode *>(curr);
                const float       d    = p.y - node->y;
                if (d > PATH_BUFFER_DISTANCE)
                    stack.Add(node->above);
                else {
                    stack.Add(node->below);
                    if (d >= -PATH_BUFFER_DISTANCE)
                        stack.Add(node->above);
                }
            }
            else if (curr->type == X_NODE) {
                const PathXNode * node = static_cast<const PathXNode *>(curr);
                const float c = (p.y - node->startY) * node->dirX - (p.x - node->startX) * node->dirY;
                const float f = c * MathRecipSqrtFast(node->dirX * node->dirX + node->dirY * node->dirY);
                if (f > PATH_BUFFER_DISTANCE)
                    stack.Add(node->right);
                else {
                    stack.Add(node->left);
                    if (f >= -PATH_BUFFER_DISTANCE)
                        stack.Add(node->right);
                }
            }
            else {
                ASSERT_TEXT(curr->type == SINK_NODE, "curr->type == SINK_NODE");
                PathTrapezoid * trapezoid = static_cast<const PathSinkNode *>(curr)->trapezoid;
                const float     q         = PathTrapezoidDistanceSq(p, *trapezoid);
                if (q == 0.0f) {
                    best = trapezoid;
                    break;
                }
                if (q < bestDist && q < PATH_BUFFER_DIST_SQ) {
                    bestDist = q;
                    best     = trapezoid;
                }
            }
        }
        if (stack.Count() && ++loops >= PATH_LOCATE_LOOP_LIMIT) {
            LogPrint(LOG_PERF, "Path: FindBufferTrapezoid loop count exceeded");
            best = nullptr;
            break;
        }
    }
    stack.SetCount(0);
    IdCacheClear(&path->nodeCache);
    return best;
}

// The point of the trapezoid nearest to p: the level edges as they are, then
// the sides between the pulled-in corners.
static void NearestPointOnTrapezoid (const MapPoint & p, const PathTrapezoid & t, float * outX, float * outY) {
    Vec2 tl = { t.topLeftX, t.topY }, tr = { t.topRightX, t.topY };
    Vec2 bl = { t.bottomLeftX, t.bottomY }, br = { t.bottomRightX, t.bottomY };
    float best = (float)HUGE_VAL;
    float bx = p.x, by = p.y;

    const Vec2 * level[2][2] = { { &tl, &tr }, { &bl, &br } };
    for (const auto & edge : level) {
        const Vec2 & left = *edge[0], & right = *edge[1];
        ASSERT_TEXT(left.y == right.y, "left.y == right.y");
        ASSERT_TEXT(right.x >= left.x, "right.x >= left.x");
        const float x  = ClampF(p.x, left.x, right.x);
        const float dx = p.x - x, dy = p.y - left.y;
        const float q  = dx * dx + dy * dy;
        if (q < best) {
            best = q;
            bx   = x;
            by   = left.y;
        }
    }

    if (tr.x - tl.x >= PATH_EDGE_PULL_MIN) {
        tl.x += PATH_EDGE_PULL;
        tr.x -= PATH_EDGE_PULL;
    }
    if (br.x - bl.x >= PATH_EDGE_PULL_MIN) {
        bl.x += PATH_EDGE_PULL;
        br.x -= PATH_EDGE_PULL;
    }

    const Vec2 * side[2][2] = { { &tr, &br }, { &tl, &bl } };
    for (const auto & edge : side) {
        const Vec2 & a = *edge[0], & b = *edge[1];
        const float ux = b.x - a.x, uy = b.y - a.y;
        const float lenSq = ux * ux + uy * uy;
        float x = a.x, y = a.y;
        if (lenSq != 0.0f) {
            const float t = ClampF(((p.x - a.x) * ux + (p.y - a.y) * uy) / lenSq, 0.0f, 1.0f);
            x = a.x + t * ux;
            y = a.y + t * uy;
        }
        y = ClampF(y, b.y, a.y);
        const float dx = p.x - x, dy = p.y - y;
        const float q  = dx * dx + dy * dy;
        if (q < best) {
            best = q;
            bx   = x;
            by   = y;
        }
    }
    *outX = bx;
    *outY = by;
}

PathTrapezoid * PathLocatePoint (PathState * path, const MapPoint & point, MapPoint * out) {
    MapPoint result = point;
    PathTrapezoid * trapezoid = FindTrapezoid(path, point);
    if (!trapezoid) {
        trapezoid = FindBufferTrapezoid(path, point);
        if (trapezoid)
            NearestPointOnTrapezoid(point, *trapezoid, &result.x, &result.y);
    }
    result.hint = PathHintFromTrapezoid(trapezoid);
    *out        = result;
    return trapezoid;
}

PathTrapezoid * PathTrapezoidFromHint (const PathState * path, u32 plane, u32 hint) {
    const PathStaticData * data = path->staticData;
    if (!hint || plane >= data->map.Count())
        return nullptr;
    const PathMap & pathMap = data->map[plane];
    if (!pathMap.trapezoidCount)
        return nullptr;
    // Ids run on from map to map, so a map's trapezoids are one range of them.
    const u32 first = pathMap.trapezoids[0].id;
    const u32 id    = hint - 1;
    if (id < first || id - first >= pathMap.trapezoidCount)
        return nullptr;
    return &pathMap.trapezoids[id - first];
}
