// OccludersTree: the ball tree over the occluders' centres, its rebuild and the query of the occluders near a point.
#include "Engine/Map/Occluders/OccludersInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

static float DistSq (const Vec3 & a, const Vec3 & b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A chain of adversarial centres makes the tree as deep as the list is
// long, so no walk here recurses: each keeps its own stack.
void OccludersFreeTree (OccluderSet * occluders) {
    TArray<OccluderNode *> pending;
    for (OccluderNode * child : occluders->root.child)
        if (child)
            pending.Add(child);
    while (pending.Count()) {
        OccluderNode * node = pending.Pop();
        for (OccluderNode * child : node->child)
            if (child)
                pending.Add(child);
        delete node;
    }
    occluders->root = OccluderNode();
}

static void Insert (OccluderNode * node, Occluder * occluder) {
    const Vec3 & c = occluder->centre;
    for (;;) {
        if (!node->pivot[0]) {
            ASSERT_TEXT(!node->pivot[1], "m_planes[0]");
            node->pivot[0] = occluder;
            return;
        }
        if (!node->pivot[1]) {
            node->pivot[1] = occluder;
            return;
        }
        const float d0   = DistSq(c, node->pivot[0]->centre);
        const float d1   = DistSq(c, node->pivot[1]->centre);
        // Ties go to side 1.
        const unsigned side = d1 > d0 ? 0 : 1;
        const float    d    = side ? d1 : d0;
        if (!node->child[side])
            node->child[side] = new OccluderNode;
        if (node->radius[side] * node->radius[side] < d)
            node->radius[side] = sqrtf(d);
        node = node->child[side];
    }
}

void OccludersRebuildTree (OccluderSet * occluders) {
    ASSERT(occluders);
    if (!occluders->dirty)
        return;
    OccludersFreeTree(occluders);
    for (Occluder * occluder : occluders->occluders)
        Insert(&occluders->root, occluder);
    occluders->dirty = 0;
}

void OccludersQuery (OccluderSet * occluders, const Vec3 & point, TArray<Vec3> * points, unsigned * count) {
    ASSERT(occluders && points && count);
    OccludersRebuildTree(occluders);
    *count = 0;

    // Side 0 of a node, with everything below it, comes before side 1: the
    // stack holds the side of each open node still to visit.
    struct Visit {
        const OccluderNode * node;
        unsigned             side;
    };
    const float   r = OCCLUDER_QUERY_RADIUS;
    TArray<Visit> pending;
    pending.Add(Visit { &occluders->root, 0 });
    while (pending.Count()) {
        Visit visit = pending.Pop();
        if (visit.side < 1)
            pending.Add(Visit { visit.node, visit.side + 1 });
        const Occluder * pivot = visit.node->pivot[visit.side];
        if (!pivot)
            continue;
        const float d2 = DistSq(pivot->centre, point);
        if (r * r >= d2) {
            points->Append(pivot->points.Data(), pivot->points.Count());
            ++*count;
        }
        const OccluderNode * child = visit.node->child[visit.side];
        if (child && sqrtf(d2) <= r + visit.node->radius[visit.side])
            pending.Add(Visit { child, 0 });
    }
}
