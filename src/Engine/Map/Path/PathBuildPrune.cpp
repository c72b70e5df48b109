// PathBuildPrune: the end of a path map's trapezoid build: flat trapezoids
// removed, and everything no start point reaches pruned.
#include "Engine/Map/Path/PathBuildInt.h"

#include "Base/Rtl/Assert.h"

using namespace IPath::IBuild;

//============================================================================
// Flat trapezoids
//============================================================================
static bool Flat (const Trapezoid & t) {
    return t.top.y == t.bottom.y && !t.above[1] && !t.below[1]
           && (!t.left || t.left->def == PATH_SEGMENT_NO_DEF) && (!t.right || t.right->def == PATH_SEGMENT_NO_DEF);
}

static bool FlatSink (const QueryNodeContainer * node) {
    return node && node->type == SINK_NODE && Flat(*node->sink);
}

// The sink of the first trapezoid that is not flat along one neighbour chain.
static QueryNodeContainer * FirstSolid (Trapezoid * t, bool down) {
    for (; t; t = down ? t->below[0] : t->above[0]) {
        if (!Flat(*t))
            return t->sink;
    }
    return nullptr;
}

static void Normalise (Trapezoid ** pair) {
    if (!pair[0]) {
        pair[0] = pair[1];
        pair[1] = nullptr;
    }
    if (pair[0] == pair[1])
        pair[1] = nullptr;
}

static void Enqueue (CPathBuild * build, QueryNodeContainer * sink) {
    if (sink->flags & NODE_FLAT_SEEN)
        return;
    sink->flags |= NODE_FLAT_SEEN;
    build->deleteQueue.Add(sink);
    build->nodeList.Add(sink);
}

bool PathBuildRemoveFlat (CPathBuild * build) {
    ASSERT(!build->stack.Count() && !build->nodeList.Count() && !build->deleteQueue.Count());
    if (build->failed || !build->root)
        return false;
    if (FlatSink(build->root))
        return false;       // a map of one flat trapezoid keeps it

    build->stack.Add(build->root);
    build->root->flags |= NODE_FLAT_SEEN;
    build->nodeList.Add(build->root);
    while (build->stack.Count()) {
        QueryNodeContainer * node = build->stack.Pop();
        if (node->type == SINK_NODE)
            continue;
        for (unsigned c = 0; c < 2; ++c) {
            QueryNodeContainer * child = node->child[c];
            if (FlatSink(child)) {
                Enqueue(build, child);
                if (node->type == X_NODE)
                    node->child[c] = nullptr;
                else
                    node->child[c] = FirstSolid(child->sink, c == 0);
                child = node->child[c];
            }
            if (child && !(child->flags & NODE_FLAT_SEEN)) {
                child->flags |= NODE_FLAT_SEEN;
                build->nodeList.Add(child);
                build->stack.Add(child);
            }
        }
    }
    for (QueryNodeContainer * node : build->nodeList)
        node->flags &= ~NODE_FLAT_SEEN;
    build->nodeList.Clear();

    const bool removed = build->deleteQueue.Count() != 0;
    for (QueryNodeContainer * sink : build->deleteQueue) {
        Trapezoid * f = sink->sink;
        if (Trapezoid * a = f->above[0]) {
            if (a->below[0] == f)
                a->below[0] = f->below[0];
            else if (a->below[1] == f)
                a->below[1] = f->below[0];
            Normalise(a->below);
        }
        if (Trapezoid * b = f->below[0]) {
            if (b->above[0] == f)
                b->above[0] = f->above[0];
            else if (b->above[1] == f)
                b->above[1] = f->above[0];
            Normalise(b->above);
        }
        PathBuildFreeTrapezoid(build, f);
        PathBuildFreeNode(build, sink);
    }
    build->deleteQueue.Clear();
    return removed;
}

//============================================================================
// Reachability and pruning
//============================================================================
static void Flood (CPathBuild * build, const PathVec2d * startPoints, unsigned startCount) {
    TArray<Trapezoid *> work(64);
    for (unsigned i = 0; i < startCount; ++i) {
        Trapezoid * t = PathBuildLocate(*build, startPoints[i]);
        if (!t || (t->sink->flags & NODE_REACHABLE))
            continue;
        t->sink->flags |= NODE_REACHABLE;
        work.Add(t);
        while (work.Count()) {
            Trapezoid * at = work.Pop();
            for (Trapezoid * n : { at->above[0], at->above[1], at->below[0], at->below[1] }) {
                if (n && !(n->sink->flags & NODE_REACHABLE)) {
                    n->sink->flags |= NODE_REACHABLE;
                    work.Add(n);
                }
            }
        }
    }
}

// A node is removable when its subtree holds no reachable sink. Decided in
// post-order with the build's stack, so a deep structure cannot exhaust the
// program's own stack, and each node of the shared structure once.
static void MarkRemovable (CPathBuild * build) {
    auto removable = [] (const QueryNodeContainer * n) { return !n || (n->flags & NODE_REMOVABLE); };
    build->stack.Add(build->root);
    while (build->stack.Count()) {
        QueryNodeContainer * node = *build->stack.Top();
        if (node->flags & NODE_DECIDED) {
            build->stack.Pop();
            continue;
        }
        if (node->type == SINK_NODE) {
            build->stack.Pop();
            node->flags |= NODE_DECIDED | (node->flags & NODE_REACHABLE ? 0 : NODE_REMOVABLE);
            build->nodeList.Add(node);
            continue;
        }
        bool pending = false;
        for (QueryNodeContainer * child : node->child) {
            if (child && !(child->flags & NODE_DECIDED)) {
                build->stack.Add(child);
                pending = true;
            }
        }
        if (pending)
            continue;
        build->stack.Pop();
        node->flags |= NODE_DECIDED | (removable(node->child[0]) && removable(node->child[1]) ? NODE_REMOVABLE : 0);
        build->nodeList.Add(node);
    }
    for (QueryNodeContainer * node : build->nodeList)
        node->flags &= ~NODE_DECIDED;
    build->nodeList.Clear();
}

void PathBuildPrune (CPathBuild * build, const PathVec2d * startPoints, unsigned startCount) {
    ASSERT(!build->stack.Count() && !build->nodeList.Count() && !build->deleteQueue.Count());
    if (build->failed || !build->root)
        return;
    Flood(build, startPoints, startCount);
    MarkRemovable(build);
    if (build->root->flags & NODE_REMOVABLE) {
        PathBuildFail(build, "no start point reaches the map");
        return;
    }

    build->stack.Add(build->root);
    build->root->flags |= NODE_PRUNE_SEEN;
    while (build->stack.Count()) {
        QueryNodeContainer * node = build->stack.Pop();
        if (node->flags & NODE_REMOVABLE)
            build->deleteQueue.Add(node);
        if (node->type == SINK_NODE)
            continue;
        for (QueryNodeContainer *& child : node->child) {
            if (!child)
                continue;
            if (!(child->flags & NODE_PRUNE_SEEN)) {
                child->flags |= NODE_PRUNE_SEEN;
                build->stack.Add(child);
            }
            if (child->flags & NODE_REMOVABLE)
                child = nullptr;
        }
    }
    for (QueryNodeContainer * node : build->deleteQueue) {
        if (node->type == SINK_NODE)
            PathBuildFreeTrapezoid(build, node->sink);
        PathBuildFreeNode(build, node);
    }
    build->deleteQueue.Clear();
}

//============================================================================
// One map's trapezoids
//============================================================================
bool PathBuildTrapezoids (CPathBuild * build, const PathBuildSegment * segments, unsigned count,
                          const PathVec2d * startPoints, unsigned startCount, MsProgress * progress) {
    // About two vertices a segment: a table sized for them keeps its slots
    // short (a table left to grow stops growing long before a large map's
    // vertex count). The slot count changes no order: vertices are written
    // in the order they were added.
    unsigned slots = 8;
    while (slots < 2 * count && slots < (1u << 16))
        slots *= 2;
    build->vertices.HashSetSlotCount(slots);

    MsProgressPush(progress, 0.8f);
    for (unsigned i = 0; i < count && !build->failed; ++i) {
        PathBuildInsert(build, segments[i]);
        MsProgressSet(progress, float(i + 1) / float(count));
    }
    PathBspDestroy(build->bsp);
    build->bsp = nullptr;
    MsProgressPop(progress);

    MsProgressPush(progress, 0.1f);
    build->startPoints.Clear();
    build->startPoints.Append(startPoints, startCount);
    while (PathBuildRemoveFlat(build)) {
    }
    PathBuildPrune(build, startPoints, startCount);
    MsProgressPop(progress);
    return !build->failed;
}
