// PathWrite: one built path map written as the ten sections the path runtime imports.
#include "Engine/Map/Path/PathBuildInt.h"

#include "Base/Rtl/Log.h"

#include <math.h>
#include <string.h>

using namespace IPath::IBuild;

void PathPutU8 (TArray<u8> * out, u32 value) {
    out->Add((u8)value);
}

void PathPutU16 (TArray<u8> * out, u32 value) {
    PathPutU8(out, value);
    PathPutU8(out, value >> 8);
}

void PathPutU32 (TArray<u8> * out, u32 value) {
    PathPutU16(out, value);
    PathPutU16(out, value >> 16);
}

static void PutF32 (TArray<u8> * out, double value) {
    const float f = (float)value;
    u32         bits;
    memcpy(&bits, &f, sizeof(bits));
    PathPutU32(out, bits);
}

unsigned PathOpenSection (unsigned tag, TArray<u8> * out) {
    unsigned at;
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, 0, &at, out);
    return at;
}

void PathCloseSection (unsigned at, TArray<u8> * out) {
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

    unsigned at = PathOpenSection(PATH_TAG_MAP_HEADER, out);
    PathPutU32(out, build->startPoints.Count());
    PathPutU32(out, vertexCount);
    PathPutU32(out, trapezoids);
    PathPutU32(out, counts[X_NODE]);
    PathPutU32(out, counts[Y_NODE]);
    PathPutU32(out, counts[SINK_NODE]);
    PathPutU32(out, build->defs.Count());
    PathPutU32(out, build->portalTrapezoids.Count());
    PathCloseSection(at, out);

    // The start points' length field counts 16 bytes a point, as stored.
    MsChunkWriteTag(MAP_STAGE_BLOAT, PATH_TAG_MAP_STARTS, build->startPoints.Count() * PATH_MAP_STARTS_LENGTH_PER_POINT,
                    nullptr, out);
    for (const PathVec2d & p : build->startPoints) {
        PutF32(out, p.x);
        PutF32(out, p.y);
    }

    at = PathOpenSection(PATH_TAG_VERTICES, out);
    for (const CVertex * v = build->vertices.Head(); v; v = build->vertices.Next(v)) {
        PutF32(out, v->x);
        PutF32(out, v->y);
    }
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_TRAPEZOIDS, out);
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
        PathPutU32(out, TrapezoidNumber(t->above[0]));
        PathPutU32(out, TrapezoidNumber(t->above[1]));
        PathPutU32(out, TrapezoidNumber(t->below[0]));
        PathPutU32(out, TrapezoidNumber(t->below[1]));
        PathPutU16(out, t->leftDef);
        PathPutU16(out, t->rightDef);
        for (double b : bounds)
            PutF32(out, b);
    }
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_ROOT, out);
    PathPutU8(out, build->root->type);
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_X_NODES, out);
    for (const QueryNodeContainer * node : order) {
        if (node->type != X_NODE)
            continue;
        const CVertex * start = PathBuildFindVertex(*build, node->segment.start);
        const CVertex * end   = PathBuildFindVertex(*build, node->segment.end);
        if (!start || !end) {
            PathBuildFail(build, start ? "end" : "start");
            return false;
        }
        PathPutU32(out, start->index);
        PathPutU32(out, end->index);
        PathPutU32(out, NodeNumber(node->child[0]));
        PathPutU32(out, NodeNumber(node->child[1]));
    }
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_Y_NODES, out);
    for (const QueryNodeContainer * node : order) {
        if (node->type != Y_NODE)
            continue;
        const CVertex * vertex = PathBuildFindVertex(*build, node->point);
        if (!vertex) {
            PathBuildFail(build, "vertex");
            return false;
        }
        PathPutU32(out, vertex->index);
        PathPutU32(out, NodeNumber(node->child[0]));
        PathPutU32(out, NodeNumber(node->child[1]));
    }
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_SINKS, out);
    for (const QueryNodeContainer * node : order) {
        if (node->type == SINK_NODE)
            PathPutU32(out, node->sink->index);
    }
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_PORTAL_LIST, out);
    for (const Trapezoid * t : build->portalTrapezoids)
        PathPutU32(out, t->index);
    PathCloseSection(at, out);

    at = PathOpenSection(PATH_TAG_PORTALS, out);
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
        PathPutU16(out, side.count);
        PathPutU16(out, side.count ? side.first : 0);
        PathPutU16(out, (u16)def.targetMap);
        PathPutU16(out, (u16)def.portalId);
        PathPutU8(out, def.sideFlags);
    }
    PathCloseSection(at, out);
    return true;
}
