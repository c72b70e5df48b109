// PathBsp: the segment BSP of the path build, which cuts each new segment at
// the segments inserted before it and clips away what they already cover.
#include "Engine/Map/Path/PathBuildInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <algorithm>
#include <math.h>

namespace IPath {

// The front child holds what lies on the negative side of the node's line,
// the back child the positive side.
struct BspNode {
    PathVec2d start;
    PathVec2d end;
    PathVec2d vector;
    BspNode * front;
    BspNode * back;
};

// Parameters along the current segment that earlier collinear segments
// cover; the list is sorted by lo, its entries disjoint and not touching.
struct RangeEntry {
    double       lo;
    double       hi;
    RangeEntry * next;
};

} // namespace IPath

using IPath::BspNode;
using IPath::RangeEntry;

struct PathBsp {
    BspNode *             root;
    Pool                  nodePool;
    Pool                  rangePool;
    RangeEntry *          ranges;
    TArray<BspNode **>    slots;        // empty child fields met by the walk
    TArray<BspNode *>     stack;
    TArray<PathBspCut>    candidates;

    PathBsp () : root(nullptr), ranges(nullptr), slots(16), stack(64), candidates(16) {
        PoolInit(&nodePool);
        PoolInit(&rangePool);
    }
};

PathBsp * PathBspCreate () {
    return new PathBsp;
}

void PathBspDestroy (PathBsp * bsp) {
    if (!bsp)
        return;
    PoolFreeAll(&bsp->nodePool);
    PoolFreeAll(&bsp->rangePool);
    delete bsp;
}

static BspNode * NewNode (PathBsp * bsp, const PathBuildSegment & segment) {
    BspNode * node = (BspNode *)PoolAlloc(&bsp->nodePool, sizeof(BspNode), __FILE__);
    node->start    = segment.start;
    node->end      = segment.end;
    node->vector   = segment.vector;
    node->front    = nullptr;
    node->back     = nullptr;
    return node;
}

static void FreeRanges (PathBsp * bsp) {
    while (RangeEntry * range = bsp->ranges) {
        bsp->ranges = range->next;
        PoolFree(&bsp->rangePool, range);
    }
}

// Adds [lo, hi] to the covered ranges, merging it with every entry it meets.
static void PathBspAddRange (PathBsp * bsp, double lo, double hi) {
    RangeEntry ** link = &bsp->ranges;
    while (*link && lo > (*link)->hi)
        link = &(*link)->next;
    RangeEntry * range = *link;
    if (range && range->lo <= hi) {
        range->lo = std::min(lo, range->lo);
        range->hi = std::max(hi, range->hi);
        while (RangeEntry * next = range->next) {
            if (next->lo > range->hi)
                break;
            range->hi   = std::max(range->hi, next->hi);
            range->next = next->next;
            PoolFree(&bsp->rangePool, next);
        }
        return;
    }
    RangeEntry * entry = (RangeEntry *)PoolAlloc(&bsp->rangePool, sizeof(RangeEntry), __FILE__);
    entry->lo          = lo;
    entry->hi          = hi;
    entry->next        = range;
    *link              = entry;
}

static bool Same (const PathVec2d & a, const PathVec2d & b) {
    return a.x == b.x && a.y == b.y;
}

static bool Finite (const PathVec2d & v) {
    return isfinite(v.x) && isfinite(v.y);
}

// S and N lie on one line: N's ends clear the flags of S's ends they meet,
// and the stretch of S that N covers becomes a covered range.
static void Collinear (PathBsp * bsp, const PathBuildSegment & s, const BspNode & node) {
    if (Same(node.start, s.start) || Same(node.end, s.start))
        bsp->candidates[0].flag = 0;
    if (Same(node.start, s.end) || Same(node.end, s.end))
        bsp->candidates[1].flag = 0;
    const bool   useY = fabs(s.vector.x) <= fabs(s.vector.y);
    const double p0   = useY ? s.start.y : s.start.x;
    const double d    = useY ? s.vector.y : s.vector.x;
    const double t0   = ((useY ? node.start.y : node.start.x) - p0) / d;
    const double t1   = ((useY ? node.end.y : node.end.x) - p0) / d;
    const double lo   = std::min(t0, t1);
    const double hi   = std::max(t0, t1);
    if (lo > 0 && lo < 1)
        bsp->candidates.Add({ lo, 0 });
    if (hi > 0) {
        if (hi < 1)
            bsp->candidates.Add({ hi, 0 });
        if (lo < 1)
            PathBspAddRange(bsp, lo, hi);
    }
}

// Where S crosses N's line within both: cuts at the crossing, or the end
// flags cleared when the crossing is an end of both.
static void Crossing (PathBsp * bsp, double t, double s) {
    const bool onEnd = s == 0 || s == 1;
    if (t == 0 && onEnd)
        bsp->candidates[0].flag = 0;
    else if (t == 1 && onEnd)
        bsp->candidates[1].flag = 0;
    else if (t > 0 && t < 1) {
        if (onEnd)
            bsp->candidates.Add({ t, 0 });
        else if (s > 0 && s < 1)
            bsp->candidates.Add({ t, 1 });
    }
}

static void Visit (PathBsp * bsp, BspNode ** child) {
    if (*child)
        bsp->stack.Add(*child);
    else
        bsp->slots.Add(child);
}

static void Walk (PathBsp * bsp, const PathBuildSegment & s) {
    const PathVec2d & p0 = s.start;
    const PathVec2d & d  = s.vector;
    bsp->stack.Add(bsp->root);
    while (bsp->stack.Count()) {
        BspNode * node = bsp->stack.Pop();
        for (;;) {
            const PathVec2d & q0    = node->start;
            const PathVec2d & e     = node->vector;
            const double      denom = d.x * e.y - d.y * e.x;
            if (denom == 0 && (node->end.y - p0.y) * d.x == d.y * (node->end.x - p0.x)) {
                Collinear(bsp, s, *node);
                Visit(bsp, &node->front);
                Visit(bsp, &node->back);
                break;
            }
            if (denom != 0) {
                const double t = (e.x * (p0.y - q0.y) - e.y * (p0.x - q0.x)) / denom;
                const double u = (d.x * (p0.y - q0.y) - d.y * (p0.x - q0.x)) / denom;
                if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
                    Crossing(bsp, t, u);
                    Visit(bsp, &node->front);
                    Visit(bsp, &node->back);
                    break;
                }
            }
            const double a = (p0.x - q0.x) * e.y - (p0.y - q0.y) * e.x;
            const double b = (s.end.x - q0.x) * e.y - (s.end.y - q0.y) * e.x;
            BspNode **   side;
            if (a < 0 && b < 0)
                side = &node->front;
            else if (a > 0 && b > 0)
                side = &node->back;
            else {
                Visit(bsp, &node->front);
                Visit(bsp, &node->back);
                break;
            }
            if (!*side) {
                bsp->slots.Add(side);
                break;
            }
            node = *side;
        }
    }
}

static bool InsideRange (const PathBsp & bsp, double t) {
    for (const RangeEntry * range = bsp.ranges; range && range->lo < t; range = range->next) {
        if (t < range->hi)
            return true;
    }
    return false;
}

static bool CoversAll (const PathBsp & bsp) {
    for (const RangeEntry * range = bsp.ranges; range; range = range->next) {
        if (range->lo <= 0 && range->hi >= 1)
            return true;
    }
    return false;
}

bool PathBspCovers (const PathBsp * bsp, double t) {
    return bsp->root && InsideRange(*bsp, t);
}

bool PathBspInsert (PathBsp * bsp, const PathBuildSegment & segment, PathBuildSegment * out, TArray<PathBspCut> * cuts) {
    ASSERT(bsp && out && cuts && !cuts->Count());
    if (!Finite(segment.start) || !Finite(segment.end) || !Finite(segment.vector)
        || (segment.vector.x == 0 && segment.vector.y == 0))
        return false;

    *out = segment;
    if (!bsp->root) {
        bsp->root = NewNode(bsp, segment);
        cuts->Add({ 0, 1 });
        cuts->Add({ 1, 1 });
        return true;
    }

    FreeRanges(bsp);
    bsp->slots.Clear();
    bsp->candidates.Clear();
    bsp->candidates.Add({ 0, 1 });
    bsp->candidates.Add({ 1, 1 });
    Walk(bsp, segment);

    if (CoversAll(*bsp))
        return true;

    std::sort(bsp->candidates.begin(), bsp->candidates.end(),
              [] (const PathBspCut & a, const PathBspCut & b) { return a.t < b.t; });
    for (const PathBspCut & candidate : bsp->candidates) {
        if (InsideRange(*bsp, candidate.t))
            continue;
        PathBspCut * last = cuts->Count() ? cuts->Top() : nullptr;
        if (last && last->t == candidate.t)
            last->flag &= candidate.flag;
        else
            cuts->Add(candidate);
    }
    // Every covered range ends at a candidate that no other range holds, so
    // the list can be empty only for input the checks above refuse.
    if (!cuts->Count())
        return false;

    const double first = (*cuts)[0].t;
    const double last  = cuts->Top()->t;
    out->start         = { segment.start.x + first * segment.vector.x, segment.start.y + first * segment.vector.y };
    out->end           = { segment.start.x + last * segment.vector.x, segment.start.y + last * segment.vector.y };
    out->vector        = { out->end.x - out->start.x, out->end.y - out->start.y };
    for (BspNode ** slot : bsp->slots)
        *slot = NewNode(bsp, *out);
    return true;
}
