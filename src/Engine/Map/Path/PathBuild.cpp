// PathBuild: the trapezoidal map build of one path map: vertices, trapezoids,
// the point-location structure and the insertion of one segment after another.
#include "Engine/Map/Path/PathBuildInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <math.h>
#include <stddef.h>

using namespace IPath::IBuild;

static const double EPS = PATH_BUILD_EPSILON;

//============================================================================
// Life of a build
//============================================================================
CPathBuild::CPathBuild ()
    : map(0), failed(false), startPoints(16), first(nullptr), last(nullptr),
      vertices((u32)offsetof(CVertex, link)), root(nullptr), stack(64), nodeList(64), deleteQueue(64),
      m_subsegmentTerm(0), cuts(16), points(16), bsp(nullptr), nextTrapezoidId(1), nextNodeId(1) {
    PoolInit(&trapezoidPool);
    PoolInit(&nodePool);
    PoolInit(&tagPool);
    PoolInit(&vertexPool);
    PoolInit(&m_subsegments);
    vertices.HashSetSlotCount(8);
}

void PathBuildFail (CPathBuild * build, const char * what) {
    if (!build->failed)
        LogPrint(LOG_ERROR, "PathBuild: map %u cannot be built (%s)", build->map, what);
    build->failed = true;
}

bool PathBuildFailed (const CPathBuild & build) {
    return build.failed;
}

static Trapezoid * NewTrapezoid (CPathBuild * build) {
    Trapezoid * t = (Trapezoid *)PoolAlloc(&build->trapezoidPool, sizeof(Trapezoid), __FILE__);
    *t            = {};
    t->id         = build->nextTrapezoidId++;
    t->leftDef    = PATH_SEGMENT_NO_DEF;
    t->rightDef   = PATH_SEGMENT_NO_DEF;
    t->prev       = build->last;
    if (build->last)
        build->last->next = t;
    else
        build->first = t;
    build->last = t;
    return t;
}

void PathBuildFreeTrapezoid (CPathBuild * build, Trapezoid * t) {
    if (t->prev)
        t->prev->next = t->next;
    else
        build->first = t->next;
    if (t->next)
        t->next->prev = t->prev;
    else
        build->last = t->prev;
    PoolFree(&build->trapezoidPool, t);
}

static QueryNodeContainer * NewNode (CPathBuild * build, u8 type) {
    QueryNodeContainer * node = (QueryNodeContainer *)PoolAlloc(&build->nodePool, sizeof(QueryNodeContainer), __FILE__);
    *node                     = {};
    node->type                = type;
    node->id                  = build->nextNodeId++;
    return node;
}

void PathBuildFreeNode (CPathBuild * build, QueryNodeContainer * node) {
    PoolFree(&build->nodePool, node);
}

static QueryNodeContainer * NewSink (CPathBuild * build, Trapezoid * t) {
    QueryNodeContainer * sink = NewNode(build, SINK_NODE);
    sink->sink                = t;
    t->sink                   = sink;
    return sink;
}

CPathBuild * PathBuildCreate (u16 map) {
    CPathBuild * build = new CPathBuild;
    build->map         = map;

    Trapezoid * t   = NewTrapezoid(build);
    t->top          = { INFINITY, INFINITY };
    t->bottom       = { -INFINITY, -INFINITY };
    t->topLeftX     = -INFINITY;
    t->bottomLeftX  = -INFINITY;
    t->topRightX    = INFINITY;
    t->bottomRightX = INFINITY;
    build->root     = NewSink(build, t);
    build->bsp      = PathBspCreate();
    return build;
}

void PathBuildDestroy (CPathBuild * build) {
    if (!build)
        return;
    PathBspDestroy(build->bsp);
    build->vertices.HashClear();
    PoolFreeAll(&build->trapezoidPool);
    PoolFreeAll(&build->nodePool);
    PoolFreeAll(&build->tagPool);
    PoolFreeAll(&build->vertexPool);
    PoolFreeAll(&build->m_subsegments);
    delete build;
}

Trapezoid * PathBuildFirstTrapezoid (const CPathBuild & build) {
    return build.first;
}

const CVertex * PathBuildFirstVertex (const CPathBuild & build) {
    return build.vertices.Head();
}

const CVertex * PathBuildNextVertex (const CPathBuild & build, const CVertex * vertex) {
    return build.vertices.Next(vertex);
}

//============================================================================
// Vertices
//============================================================================
static double Snap (double v) {
    return (double)(long long)(v / 0.01) * 0.01;
}

static const CVertex * FindSnapped (const CPathBuild & build, const double (&xy)[2], u32 hash) {
    return (const CVertex *)build.vertices.FindIf(hash, [&xy] (void * node) {
        const CVertex * v = (const CVertex *)node;
        return v->x == xy[0] && v->y == xy[1];
    });
}

const CVertex * PathBuildFindVertex (const CPathBuild & build, const PathVec2d & point) {
    const double xy[2] = { Snap(point.x), Snap(point.y) };
    return FindSnapped(build, xy, HashData(xy, sizeof(xy)));
}

void PathBuildAddVertex (CPathBuild * build, const PathVec2d & point) {
    const double xy[2] = { Snap(point.x), Snap(point.y) };
    const u32    hash  = HashData(xy, sizeof(xy));
    if (FindSnapped(*build, xy, hash))
        return;
    CVertex * vertex = (CVertex *)PoolAlloc(&build->vertexPool, sizeof(CVertex), __FILE__);
    new (&vertex->link) THashLink();
    vertex->x     = xy[0];
    vertex->y     = xy[1];
    vertex->index = 0;
    build->vertices.HashAdd(vertex, hash);
}

//============================================================================
// Geometry
//============================================================================
static double SegmentX (CPathBuild * build, const PathBuildSegment & s, double y) {
    if (y == s.start.y)
        return s.start.x;
    if (y == s.end.y)
        return s.end.x;
    if (s.vector.y == 0) {
        PathBuildFail(build, "segment.vector.y");
        return s.start.x;
    }
    return s.start.x + (y - s.start.y) / s.vector.y * s.vector.x;
}

static bool Horizontal (const PathBuildSegment & s) {
    return fabs(s.end.y - s.start.y) <= EPS;
}

// Which side of a segment's line a point lies: <= 0 left (or on), > 0 right.
static double Side (const PathBuildSegment & s, const PathVec2d & p) {
    return (p.y - s.start.y) * s.vector.x - (p.x - s.start.x) * s.vector.y;
}

static bool Same (const PathVec2d & a, const PathVec2d & b) {
    return a.x == b.x && a.y == b.y;
}

static double BoundX (CPathBuild * build, const PathBuildSegment * s, const PathVec2d & vertex, double none) {
    if (!s || !isfinite(vertex.y))
        return none;
    if (Horizontal(*s))
        return vertex.x;
    return SegmentX(build, *s, vertex.y);
}

// Sets the four x values whenever a trapezoid is (re)bounded.
static void Bound (CPathBuild * build, Trapezoid * t) {
    t->topLeftX     = BoundX(build, t->left, t->top, -INFINITY);
    t->topRightX    = BoundX(build, t->right, t->top, INFINITY);
    t->bottomLeftX  = BoundX(build, t->left, t->bottom, -INFINITY);
    t->bottomRightX = BoundX(build, t->right, t->bottom, INFINITY);
}

static bool CrossesBottom (CPathBuild * build, const PathBuildSegment & s, const Trapezoid & t) {
    if (Horizontal(s))
        return false;
    const PathVec2d & b = t.bottom;
    if (fabs(s.start.y - b.y) <= EPS ? !(b.x < s.start.x) : !(b.y <= s.start.y))
        return false;
    if (fabs(s.end.y - b.y) <= EPS ? !(b.x > s.end.x) : !(b.y >= s.end.y))
        return false;
    const double x = SegmentX(build, s, b.y);
    return x >= t.bottomLeftX - EPS && x <= t.bottomRightX + EPS;
}

static bool CrossesTop (CPathBuild * build, const PathBuildSegment & s, const Trapezoid & t) {
    if (Horizontal(s))
        return false;
    const PathVec2d & v = t.top;
    if (fabs(v.y - s.end.y) <= EPS ? !(v.x > s.end.x) : !(v.y <= s.start.y))
        return false;
    if (fabs(v.y - s.start.y) <= EPS ? !(v.x < s.end.x) : !(v.y >= s.end.y))
        return false;
    const double x = SegmentX(build, s, v.y);
    return x >= t.topLeftX - EPS && x <= t.topRightX + EPS;
}

static bool HoldsStart (const PathBuildSegment & s, const Trapezoid & t) {
    const PathVec2d & p = s.start;
    if (!(p.y < t.top.y))
        return false;
    if (fabs(p.y - t.bottom.y) > EPS ? !(t.bottom.y <= p.y) : !(t.bottom.x <= p.x))
        return false;
    if (t.left && !(Side(*t.left, p) >= 0))
        return false;
    return !t.right || Side(*t.right, p) <= 0;
}

//============================================================================
// Point location and splitting
//============================================================================
Trapezoid * PathBuildLocate (const CPathBuild & build, const PathVec2d & q) {
    const QueryNodeContainer * node = build.root;
    while (node) {
        switch (node->type) {
            case SINK_NODE:
                return node->sink;
            case Y_NODE: {
                const PathVec2d & v = node->point;
                node = (v.y < q.y || (v.y == q.y && v.x <= q.x)) ? node->child[0] : node->child[1];
                break;
            }
            default:
                ASSERT(node->type == X_NODE);
                node = Side(node->segment, q) <= 0 ? node->child[0] : node->child[1];
                break;
        }
    }
    return nullptr;
}

static void Replace (Trapezoid ** pair, const Trapezoid * old, Trapezoid * with) {
    if (pair[0] == old)
        pair[0] = with;
    else if (pair[1] == old)
        pair[1] = with;
}

Trapezoid * PathBuildSplitAtPoint (CPathBuild * build, const PathVec2d & p, Trapezoid * t) {
    Trapezoid * u = NewTrapezoid(build);
    Trapezoid * d = NewTrapezoid(build);
    for (Trapezoid * part : { u, d }) {
        part->left     = t->left;
        part->right    = t->right;
        part->leftDef  = t->leftDef;
        part->rightDef = t->rightDef;
    }
    u->top      = t->top;
    u->bottom   = p;
    d->top      = p;
    d->bottom   = t->bottom;
    u->above[0] = t->above[0];
    u->above[1] = t->above[1];
    u->below[0] = d;
    d->above[0] = u;
    d->below[0] = t->below[0];
    d->below[1] = t->below[1];
    for (Trapezoid * a : t->above) {
        if (a)
            Replace(a->below, t, u);
    }
    for (Trapezoid * b : t->below) {
        if (b)
            Replace(b->above, t, d);
    }
    Bound(build, u);
    Bound(build, d);

    QueryNodeContainer * node = t->sink;
    node->type                = Y_NODE;
    node->sink                = nullptr;
    node->point               = p;
    node->child[0]            = NewSink(build, u);
    node->child[1]            = NewSink(build, d);
    PathBuildFreeTrapezoid(build, t);
    return u;
}

//============================================================================
// Inserting a piece
//============================================================================
namespace {

// A trapezoid the piece passes, with the two parts it is cut into.
struct Threaded {
    Trapezoid * orig;
    Trapezoid * left;
    Trapezoid * right;
};

} // namespace

// The first neighbour in `pair` that passes the tests in their order: the
// two given tests on each neighbour, then holding the start on each.
template <class TestA, class TestB>
static Trapezoid * PassingNeighbour (Trapezoid * const * pair, const PathBuildSegment & s, TestA testA, TestB testB) {
    Trapezoid * n[2] = { pair[0], pair[1] };
    if (!n[0]) {
        n[0] = n[1];
        n[1] = nullptr;
    }
    for (Trapezoid * t : n)
        if (t && testA(s, *t))
            return t;
    for (Trapezoid * t : n)
        if (t && testB(s, *t))
            return t;
    for (Trapezoid * t : n)
        if (t && HoldsStart(s, *t))
            return t;
    return nullptr;
}

static bool LocateStart (CPathBuild * build, const PathBuildSegment & s) {
    const PathVec2d probe = { s.start.x + 0.1 * s.vector.x, s.start.y + 0.1 * s.vector.y };
    Trapezoid *     t     = PathBuildLocate(*build, probe);
    if (!t) {
        PathBuildFail(build, "point location");
        return false;
    }
    auto bottom = [build] (const PathBuildSegment & seg, const Trapezoid & n) { return CrossesBottom(build, seg, n); };
    auto top    = [build] (const PathBuildSegment & seg, const Trapezoid & n) { return CrossesTop(build, seg, n); };
    for (;;) {
        Trapezoid * next = PassingNeighbour(t->above, s, bottom, top);
        if (!next)
            break;
        const bool before = fabs(next->bottom.y - s.start.y) <= EPS ? s.start.x > next->bottom.x
                                                                    : next->bottom.y <= s.start.y;
        if (!before)
            break;
        t = next;
    }
    if (!Same(s.start, t->top))
        PathBuildSplitAtPoint(build, s.start, t);
    return !build->failed;
}

static Trapezoid * LocateEnd (CPathBuild * build, const PathBuildSegment & s) {
    const PathVec2d probe = { s.end.x - 0.1 * s.vector.x, s.end.y - 0.1 * s.vector.y };
    Trapezoid *     t     = PathBuildLocate(*build, probe);
    if (!t) {
        PathBuildFail(build, "point location");
        return nullptr;
    }
    auto bottom = [build] (const PathBuildSegment & seg, const Trapezoid & n) { return CrossesBottom(build, seg, n); };
    auto top    = [build] (const PathBuildSegment & seg, const Trapezoid & n) { return CrossesTop(build, seg, n); };
    for (;;) {
        Trapezoid * next = PassingNeighbour(t->below, s, top, bottom);
        if (!next)
            break;
        const bool atOrBelow = fabs(next->top.y - s.end.y) <= EPS ? next->top.x <= s.end.x : next->top.y < s.end.y;
        if (atOrBelow)
            break;
        t = next;
    }
    if (!Same(s.end, t->bottom))
        t = PathBuildSplitAtPoint(build, s.end, t);
    return t;
}

static Trapezoid * NewPart (CPathBuild * build, const Trapezoid & orig, const PathBuildSegment * left,
                            const PathBuildSegment * right) {
    Trapezoid * part = NewTrapezoid(build);
    part->left       = left;
    part->right      = right;
    part->leftDef    = left ? left->def : PATH_SEGMENT_NO_DEF;
    part->rightDef   = right ? right->def : PATH_SEGMENT_NO_DEF;
    part->top        = orig.top;
    part->bottom     = orig.bottom;
    Bound(build, part);
    NewSink(build, part);
    return part;
}

// The piece's top: a part pinched at the top vertex gets no neighbour above;
// the neighbours above point back at the part or parts that took them.
static void LinkTop (CPathBuild * build, const Threaded & top) {
    Trapezoid * const orig   = top.orig;
    Trapezoid * const a0     = orig->above[0];
    Trapezoid * const a1     = orig->above[1];
    const bool        pinchL = fabs(top.left->topLeftX - top.left->topRightX) <= EPS;
    const bool        pinchR = fabs(top.right->topLeftX - top.right->topRightX) <= EPS;
    if (!pinchL && !pinchR) {
        top.left->above[0]  = a0;
        top.right->above[0] = a1 ? a1 : a0;
        if (a1) {
            Replace(a0->below, orig, top.left);
            Replace(a1->below, orig, top.right);
        } else if (a0) {
            if (a0->below[0] != orig || a0->below[1]) {
                PathBuildFail(build, "above->below[1] == orig");
                return;
            }
            a0->below[0] = top.left;
            a0->below[1] = top.right;
        }
        return;
    }
    Trapezoid * taker = pinchL && pinchR ? nullptr : pinchL ? top.right : top.left;
    if (taker) {
        taker->above[0] = a0;
        taker->above[1] = a1;
    }
    for (Trapezoid * a : { a0, a1 }) {
        if (!a)
            continue;
        if (a->below[0] != orig && a->below[1] != orig) {
            PathBuildFail(build, "above->below[0] == orig");
            return;
        }
        Replace(a->below, orig, taker);
        if (!a->below[0]) {
            a->below[0] = a->below[1];
            a->below[1] = nullptr;
        }
    }
}

// The mirror of LinkTop at the piece's end.
static void LinkBottom (CPathBuild * build, const Threaded & bottom) {
    Trapezoid * const orig   = bottom.orig;
    Trapezoid * const b0     = orig->below[0];
    Trapezoid * const b1     = orig->below[1];
    const bool        pinchL = fabs(bottom.left->bottomLeftX - bottom.left->bottomRightX) <= EPS;
    const bool        pinchR = fabs(bottom.right->bottomLeftX - bottom.right->bottomRightX) <= EPS;
    if (!pinchL && !pinchR) {
        bottom.left->below[0]  = b0;
        bottom.right->below[0] = b1 ? b1 : b0;
        if (b1) {
            Replace(b0->above, orig, bottom.left);
            Replace(b1->above, orig, bottom.right);
        } else if (b0) {
            if (b0->above[0] != orig || b0->above[1]) {
                PathBuildFail(build, "below->above[1] == orig");
                return;
            }
            b0->above[0] = bottom.left;
            b0->above[1] = bottom.right;
        }
        return;
    }
    Trapezoid * taker = pinchL && pinchR ? nullptr : pinchL ? bottom.right : bottom.left;
    if (taker) {
        taker->below[0] = b0;
        taker->below[1] = b1;
    }
    for (Trapezoid * b : { b0, b1 }) {
        if (!b)
            continue;
        if (b->above[0] != orig && b->above[1] != orig) {
            PathBuildFail(build, "below->above[0]");
            return;
        }
        Replace(b->above, orig, taker);
        if (!b->above[0]) {
            b->above[0] = b->above[1];
            b->above[1] = nullptr;
        }
    }
}

// Links the parts of a lower threaded trapezoid o to those of the one above it, n.
static void LinkPair (CPathBuild * build, const Threaded & o, const Threaded & n) {
    if (n.orig == o.orig->above[0]) {
        o.left->above[0]  = n.left;
        o.right->above[0] = n.right;
        o.right->above[1] = o.orig->above[1];
        if (Trapezoid * other = o.orig->above[1])
            other->below[0] = o.right;
    } else if (n.orig == o.orig->above[1]) {
        o.left->above[0]  = o.orig->above[0];
        o.left->above[1]  = n.left;
        o.right->above[0] = n.right;
        if (Trapezoid * other = o.orig->above[0])
            other->below[0] = o.left;
    } else {
        PathBuildFail(build, "orig->above[1] == next.orig");
        return;
    }
    if (o.orig == n.orig->below[0]) {
        n.left->below[0]  = o.left;
        n.right->below[0] = o.right;
        n.right->below[1] = n.orig->below[1];
        if (Trapezoid * other = n.orig->below[1])
            other->above[0] = n.right;
    } else if (o.orig == n.orig->below[1]) {
        n.left->below[0]  = n.orig->below[0];
        n.left->below[1]  = o.left;
        n.right->below[0] = o.right;
        if (Trapezoid * other = n.orig->below[0])
            other->above[0] = n.left;
    } else
        PathBuildFail(build, "orig->below[1] == prev.orig");
}

// Two consecutive parts between the same segments become the lower one.
static Trapezoid * Merge (CPathBuild * build, Trapezoid * lower, Trapezoid * upper) {
    if (lower == upper || lower->left != upper->left || lower->right != upper->right)
        return upper;
    lower->above[0]  = upper->above[0];
    lower->above[1]  = upper->above[1];
    lower->top       = upper->top;
    lower->topLeftX  = upper->topLeftX;
    lower->topRightX = upper->topRightX;
    for (Trapezoid * a : upper->above) {
        if (a)
            Replace(a->below, upper, lower);
    }
    PathBuildFreeNode(build, upper->sink);
    PathBuildFreeTrapezoid(build, upper);
    return lower;
}

static void InsertPiece (CPathBuild * build, const PathBuildSegment * s, const PathBuildSegment & clipped) {
    if (!LocateStart(build, *s))
        return;
    Trapezoid * t = LocateEnd(build, *s);
    if (!t || build->failed)
        return;

    // The trapezoids the piece passes, from its end up to its start.
    TArray<Threaded> threaded(16);
    for (unsigned guard = 0;; ++guard) {
        threaded.Add({ t, nullptr, nullptr });
        if (fabs(s->start.y - t->top.y) <= EPS && t->top.x >= s->start.x)
            break;
        if (!t->above[0] || guard >= build->nextTrapezoidId) {
            PathBuildFail(build, "trapezoid->above[0]");
            return;
        }
        t = CrossesBottom(build, clipped, *t->above[0]) ? t->above[0] : t->above[1];
        if (!t) {
            PathBuildFail(build, "trapezoid->above[1]");
            return;
        }
    }
    for (Threaded & th : threaded) {
        th.left  = NewPart(build, *th.orig, th.orig->left, s);
        th.right = NewPart(build, *th.orig, s, th.orig->right);
    }

    const unsigned n = threaded.Count();
    LinkBottom(build, threaded[0]);
    for (unsigned i = 0; i + 1 < n && !build->failed; ++i)
        LinkPair(build, threaded[i], threaded[i + 1]);
    if (!build->failed)
        LinkTop(build, threaded[n - 1]);
    if (build->failed)
        return;

    for (unsigned i = 0; i + 1 < n; ++i) {
        threaded[i + 1].left  = Merge(build, threaded[i].left, threaded[i + 1].left);
        threaded[i + 1].right = Merge(build, threaded[i].right, threaded[i + 1].right);
    }
    // Each passed trapezoid's sink becomes an X node over the piece; a run of
    // merged parts all name the lowest, which survived.
    for (unsigned i = 0; i < n; ++i) {
        QueryNodeContainer * node = threaded[i].orig->sink;
        node->type                = X_NODE;
        node->sink                = nullptr;
        node->segment             = *s;
        node->child[0]            = threaded[i].left->sink;
        node->child[1]            = threaded[i].right->sink;
        PathBuildFreeTrapezoid(build, threaded[i].orig);
    }
}

bool PathBuildInsert (CPathBuild * build, const PathBuildSegment & given) {
    if (build->failed)
        return false;
    // Every piece runs from its higher end down (on equal y from the larger x).
    PathBuildSegment segment = given;
    if (segment.start.y < segment.end.y || (segment.start.y == segment.end.y && segment.start.x < segment.end.x)) {
        segment.start  = given.end;
        segment.end    = given.start;
        segment.vector = { -given.vector.x, -given.vector.y };
    }
    PathBuildSegment clipped;
    build->cuts.Clear();
    if (!PathBspInsert(build->bsp, segment, &clipped, &build->cuts)) {
        PathBuildFail(build, "segment without length");
        return false;
    }
    if (!build->cuts.Count())
        return true;

    build->points.Clear();
    for (const PathBspCut & cut : build->cuts) {
        const PathVec2d p = { segment.start.x + cut.t * segment.vector.x, segment.start.y + cut.t * segment.vector.y };
        build->points.Add(p);
        if (cut.flag)
            PathBuildAddVertex(build, p);
    }
    for (unsigned i = 0; i + 1 < build->points.Count() && !build->failed; ++i) {
        // A stretch between two cuts that an earlier collinear segment covers
        // is in the map already: inserting it again would make trapezoids of
        // no width.
        if (PathBspCovers(build->bsp, 0.5 * (build->cuts[i].t + build->cuts[i + 1].t)))
            continue;
        // Pieces come from a pool: a segment crossed by many others makes
        // many pieces, and none may move while trapezoids point at it.
        PathBuildSegment * piece = (PathBuildSegment *)PoolAlloc(&build->m_subsegments, sizeof(PathBuildSegment), __FILE__);
        ++build->m_subsegmentTerm;
        piece->start             = build->points[i];
        piece->end               = build->points[i + 1];
        piece->vector            = { piece->end.x - piece->start.x, piece->end.y - piece->start.y };
        piece->map               = segment.map;
        piece->def               = segment.def;
        if (piece->vector.x == 0 && piece->vector.y == 0)
            continue;
        InsertPiece(build, piece, clipped);
    }
    return !build->failed;
}
