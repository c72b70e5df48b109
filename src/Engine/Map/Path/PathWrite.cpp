// PathWrite: one built path map written as the ten sections the path runtime imports.
#include "Engine/Map/Path/PathBuildInt.h"

#include "Base/Rtl/Log.h"

#include <math.h>
#include <string.h>

using namespace IPath::IBuild;

static void PutU8 (TArray<u8> * out, u32 value) {
    out->Add((u8)value);
}

static void PutU16 (TArray<u8> * out, u32 value) {
    PutU8(out, value);
    PutU8(out, value >> 8);
}

static void PutU32 (TArray<u8> * out, u32 value) {
    PutU16(out, value);
    PutU16(out, value >> 16);
}

static void PutF32 (TArray<u8> * out, double value) {
    const float f = (float)value;
    u32         bits;
    memcpy(&bits, &f, sizeof(bits));
    PutU32(out, bits);
}

static unsigned OpenSection (unsigned tag, TArray<u8> * out) {
    unsigned at;
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, &at, out);
    return at;
}

static void CloseSection (unsigned at, TArray<u8> * out) {
    MsChunkPatchLength(MAP_STAGE_BLOAT, at, out);
}

static u32 NodeNumber (const QueryNodeContainer * node) {
    return node ? node->id : 0xFFFFFFFFu;
}

static u32 TrapezoidNumber (const Trapezoid * t) {
    return t ? t->index : 0xFFFFFFFFu;
}

// Numbers the nodes depth-first from the root: X nodes from 0, Y nodes from
// 0x40000000, sinks from 0x80000000, in the order they leave the stack.
static void NumberNodes (CPathBuild * build, TArray<QueryNodeContainer *> * order) {
    u32 next[3] = { 0, 0x40000000u, 0x80000000u };
    build->stack.Add(build->root);
    build->root->flags |= NODE_NUMBERED;
    while (build->stack.Count()) {
        QueryNodeContainer * node = build->stack.Pop();
        node->id                  = next[node->type]++;
        order->Add(node);
        if (node->type == SINK_NODE)
            continue;
        // Pushed left (above) child first, so the other leaves the stack first.
        for (QueryNodeContainer * child : node->child) {
            if (child && !(child->flags & NODE_NUMBERED)) {
                child->flags |= NODE_NUMBERED;
                build->stack.Add(child);
            }
        }
    }
}

bool PathBuildWrite (CPathBuild * build, TArray<u8> * out) {
    if (build->failed || !build->root)
        return false;

    u32 trapezoids = 0;
    for (Trapezoid * t = build->first; t; t = t->next)
        t->index = trapezoids++;
    u32 vertexCount = 0;
    for (CVertex * v = build->vertices.Head(); v; v = build->vertices.Next(v))
        v->index = vertexCount++;
    TArray<QueryNodeContainer *> order(256);
    NumberNodes(build, &order);
    u32 counts[3] = { 0, 0, 0 };
    for (const QueryNodeContainer * node : order)
        ++counts[node->type];

    unsigned at = OpenSection(PATH_TAG_MAP_HEADER, out);
    PutU32(out, build->startPoints.Count());
    PutU32(out, vertexCount);
    PutU32(out, trapezoids);
    PutU32(out, counts[X_NODE]);
    PutU32(out, counts[Y_NODE]);
    PutU32(out, counts[SINK_NODE]);
    PutU32(out, build->defs.Count());
    PutU32(out, build->portalTrapezoids.Count());
    CloseSection(at, out);

    // The start points' length field counts 16 bytes a point, as stored.
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_MAP_STARTS, build->startPoints.Count() * PATH_MAP_STARTS_LENGTH_PER_POINT,
                    nullptr, out);
    for (const PathVec2d & p : build->startPoints) {
        PutF32(out, p.x);
        PutF32(out, p.y);
    }

    at = OpenSection(PATH_TAG_VERTICES, out);
    for (const CVertex * v = build->vertices.Head(); v; v = build->vertices.Next(v)) {
        PutF32(out, v->x);
        PutF32(out, v->y);
    }
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_TRAPEZOIDS, out);
    for (Trapezoid * t = build->first; t; t = t->next) {
        if (t->topRightX < t->topLeftX)
            t->topRightX = t->topLeftX;
        if (t->bottomRightX < t->bottomLeftX)
            t->bottomRightX = t->bottomLeftX;
        if (t->top.y < t->bottom.y)
            t->top.y = t->bottom.y;
        const double bounds[6] = { t->top.y, t->bottom.y, t->topLeftX, t->topRightX, t->bottomLeftX, t->bottomRightX };
        for (double b : bounds) {
            if (!isfinite(b)) {
                LogPrint(LOG_ERROR, "Failure: Infinite trapezoid bounds");
                PathBuildFail(build, "bounds");
                return false;
            }
        }
        PutU32(out, TrapezoidNumber(t->above[0]));
        PutU32(out, TrapezoidNumber(t->above[1]));
        PutU32(out, TrapezoidNumber(t->below[0]));
        PutU32(out, TrapezoidNumber(t->below[1]));
        PutU16(out, t->leftDef);
        PutU16(out, t->rightDef);
        for (double b : bounds)
            PutF32(out, b);
    }
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_ROOT, out);
    PutU8(out, build->root->type);
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_X_NODES, out);
    for (const QueryNodeContainer * node : order) {
        if (node->type != X_NODE)
            continue;
        const CVertex * start = PathBuildFindVertex(*build, node->segment.start);
        const CVertex * end   = PathBuildFindVertex(*build, node->segment.end);
        if (!start || !end) {
            PathBuildFail(build, start ? "end" : "start");
            return false;
        }
        PutU32(out, start->index);
        PutU32(out, end->index);
        PutU32(out, NodeNumber(node->child[0]));
        PutU32(out, NodeNumber(node->child[1]));
    }
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_Y_NODES, out);
    for (const QueryNodeContainer * node : order) {
        if (node->type != Y_NODE)
            continue;
        const CVertex * vertex = PathBuildFindVertex(*build, node->point);
        if (!vertex) {
            PathBuildFail(build, "vertex");
            return false;
        }
        PutU32(out, vertex->index);
        PutU32(out, NodeNumber(node->child[0]));
        PutU32(out, NodeNumber(node->child[1]));
    }
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_SINKS, out);
    for (const QueryNodeContainer * node : order) {
        if (node->type == SINK_NODE)
            PutU32(out, node->sink->index);
    }
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_PORTAL_LIST, out);
    for (const Trapezoid * t : build->portalTrapezoids)
        PutU32(out, t->index);
    CloseSection(at, out);

    at = OpenSection(PATH_TAG_PORTALS, out);
    for (const PortalDef & def : build->defs) {
        const PortalSide & left  = def.trapezoidList[SIDE_LEFT];
        const PortalSide & right = def.trapezoidList[SIDE_RIGHT];
        if (left.count && right.count) {
            PathBuildFail(build, "!curr->trapezoidList[SIDE_LEFT].count || !curr->trapezoidList[SIDE_RIGHT].count");
            return false;
        }
        const PortalSide & side = left.count ? left : right;
        if (side.count >= 1024) {
            PathBuildFail(build, "def->trapezoidCount < 1024");
            return false;
        }
        PutU16(out, side.count);
        PutU16(out, side.count ? side.first : 0);
        PutU16(out, (u16)def.targetMap);
        PutU16(out, (u16)def.portalId);
        PutU8(out, def.sideFlags);
    }
    CloseSection(at, out);
    return true;
}
