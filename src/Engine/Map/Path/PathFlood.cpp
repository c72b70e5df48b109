// PathFlood: the terrain's walkable outline as map 0's segments: slope classes, flood from the start points, trace and simplification.
#include "Engine/Map/Path/PathInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Fifo.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Random.h"
#include "Engine/Services/GrGridWalk.h"

#include <math.h>
#include <stddef.h>

#define FLOOD_CELL_SIZE 96.0f
// Larger height grids are no terrain a map can carry (a side of 393,216
// units); keeping them out keeps every triangle index inside 31 bits.
#define FLOOD_MAX_DIM   4096u

// Triangle flags: the low bits hold the class.
enum {
    TRI_CLASS_WALKABLE = 0,
    TRI_CLASS_BLOCKED  = 1,
    TRI_CLASS_STEEP    = 2,
    TRI_CLASS_MASK     = 3,
    TRI_REACHED        = 0x04,
    TRI_FORCED         = 0x10,  // a start point's cell or a cell on a portal line
    TRI_NEAR_FORCED    = 0x20,
    TRI_LOOP_END       = 0x40,  // the outline entry that closes a polygon
};

// Ground below this height (z grows downwards) is under water everywhere.
#define FLOOD_WATER_HEIGHT 40.0f

// Chord limits of the simplification.
#define CHORD_MAX_DIST_SQ  18496.0f     // 136 units
#define CHORD_MAX_DIST_SUM 300.0f
#define CHORD_MAX_FAILURES 7

namespace IPath {

// One side of a reached triangle whose neighbour is unreached; the reached
// ground lies on its right in world coordinates.
struct TraceEdge {
    u32       startColumn, startRow;
    u32       endColumn, endRow;
    u32       kind;
    u32       triangle;
    THashLink link;
};

} // namespace IPath

using IPath::TraceEdge;

// Edge kinds: 0 top of a first triangle, 1 bottom of a second, 2 left of a
// first, 3 right of a second, 4 and 5 the diagonal seen from the second and
// from the first triangle.
enum {
    EDGE_TOP,
    EDGE_BOTTOM,
    EDGE_LEFT,
    EDGE_RIGHT,
    EDGE_DIAGONAL_SECOND,
    EDGE_DIAGONAL_FIRST,
    EDGE_KINDS
};

struct FloodTriangle {
    float slope;
    u32   flags;
};

struct OutlinePoint {
    float x, y;
    u32   flags;
};

namespace {

struct Turn {
    u32 kind;
    int columnStep;
    int rowStep;
};

// Around the current edge's end vertex, from the sharpest right turn on: the
// first candidate whose outer triangle is unreached continues the outline.
const Turn s_turns[EDGE_KINDS][5] = {
    { { 5, -1, +1 }, { 3, 0, +1 }, { 0, +1, 0 }, { 4, +1, -1 }, { 2, 0, -1 } },
    { { 4, +1, -1 }, { 2, 0, -1 }, { 1, -1, 0 }, { 5, -1, +1 }, { 3, 0, +1 } },
    { { 0, +1, 0 }, { 4, +1, -1 }, { 2, 0, -1 }, { 1, -1, 0 }, { 5, -1, +1 } },
    { { 1, -1, 0 }, { 5, -1, +1 }, { 3, 0, +1 }, { 0, +1, 0 }, { 4, +1, -1 } },
    { { 3, 0, +1 }, { 0, +1, 0 }, { 4, +1, -1 }, { 2, 0, -1 }, { 1, -1, 0 } },
    { { 2, 0, -1 }, { 1, -1, 0 }, { 5, -1, +1 }, { 3, 0, +1 }, { 0, +1, 0 } },
};

struct FloodStart {
    u32 column, row;
    u32 triangle;
};

struct Flood {
    u32                    columns = 0;
    u32                    rows    = 0;
    Vec2                   origin{};     // the grid's top-left corner
    float                  stepLimit = 0.0f;
    TArray<FloodTriangle>  triangles;
    CGridWalker            walker;
    THash<TraceEdge>       m_edgeTable{ (u32)offsetof(TraceEdge, link) };
    TArray<OutlinePoint>   loop;
    TArray<OutlinePoint>   polygon;
    TArray<OutlinePoint>   outline;
};

} // namespace

//============================================================================
// Grid
//============================================================================
static u32 CellIndex (const Flood & flood, u32 column, u32 row) {
    return row * flood.columns + column;
}

static FloodTriangle & Tri (Flood & flood, u32 column, u32 row, u32 second) {
    return flood.triangles[CellIndex(flood, column, row) * 2 + second];
}

static bool CellForced (const Flood & flood, u32 column, u32 row) {
    u32 index = CellIndex(flood, column, row) * 2;
    return ((flood.triangles[index].flags | flood.triangles[index + 1].flags) & TRI_FORCED) != 0;
}

static void GridRect (const Flood & flood, float rect[4]) {
    rect[0] = flood.origin.x;
    rect[1] = flood.origin.y - FLOOD_CELL_SIZE * (float)flood.rows;
    rect[2] = flood.origin.x + FLOOD_CELL_SIZE * (float)flood.columns;
    rect[3] = flood.origin.y;
}

// Slope of the triangle a, b, c (world x, y and z, z downwards): the angle of
// its normal from the up direction.
static float TriangleSlope (const float a[3], const float b[3], const float c[3]) {
    float e1[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
    float e2[3] = { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
    float nx    = e1[1] * e2[2] - e1[2] * e2[1];
    float ny    = e1[2] * e2[0] - e1[0] * e2[2];
    float nz    = e1[0] * e2[1] - e1[1] * e2[0];
    float scale = nx * nx + ny * ny + nz * nz;
    MathRecipSqrtFast(&scale);
    // The approximate root can put level ground a hair above 1.
    float up = -nz * scale;
    if (up >= 1.0f)
        return 0.0f;
    return acosf(up);
}

static u32 TriangleClass (float slope, const float heights[3], bool levelGround, float steepLimit,
                          float blockedLimit) {
    if (levelGround && heights[0] >= 0.0f)
        return TRI_CLASS_WALKABLE;
    if ((heights[0] > FLOOD_WATER_HEIGHT && heights[1] > FLOOD_WATER_HEIGHT && heights[2] > FLOOD_WATER_HEIGHT)
        || slope > blockedLimit)
        return TRI_CLASS_BLOCKED;
    if (slope > steepLimit)
        return TRI_CLASS_STEEP;
    return TRI_CLASS_WALKABLE;
}

static void Classify (Flood & flood, const Coord2u & dims, const float * heights, bool levelGround,
                      float steepLimit, float blockedLimit) {
    const float size = FLOOD_CELL_SIZE;
    for (u32 j = 0; j + 1 < dims.y; ++j) {
        for (u32 i = 0; i + 1 < dims.x; ++i) {
            float tl = heights[j * dims.x + i];
            float tr = heights[j * dims.x + i + 1];
            float bl = heights[(j + 1) * dims.x + i];
            float br = heights[(j + 1) * dims.x + i + 1];
            float pTl[3] = { 0.0f, 0.0f, tl };
            float pTr[3] = { size, 0.0f, tr };
            float pBl[3] = { 0.0f, -size, bl };
            float pBr[3] = { size, -size, br };

            FloodTriangle & first = Tri(flood, i + 1, j + 1, 0);
            first.slope           = TriangleSlope(pTl, pTr, pBl);
            float firstHeights[3] = { tl, tr, bl };
            first.flags           = TriangleClass(first.slope, firstHeights, levelGround, steepLimit, blockedLimit);

            FloodTriangle & second = Tri(flood, i + 1, j + 1, 1);
            second.slope           = TriangleSlope(pTr, pBr, pBl);
            float secondHeights[3] = { tr, br, bl };
            second.flags = TriangleClass(second.slope, secondHeights, levelGround, steepLimit, blockedLimit);
        }
        // The last column has no heights to its right: it repeats the one before.
        Tri(flood, dims.x, j + 1, 0) = Tri(flood, dims.x - 1, j + 1, 0);
        Tri(flood, dims.x, j + 1, 1) = Tri(flood, dims.x - 1, j + 1, 1);
    }
    for (u32 c = 1; c <= dims.x; ++c) {
        Tri(flood, c, dims.y, 0) = Tri(flood, c, dims.y - 1, 0);
        Tri(flood, c, dims.y, 1) = Tri(flood, c, dims.y - 1, 1);
    }
}

// The cell and a 5 x 5 block around it stay walkable: the flood starts, and
// portals open, there.
static void ForceCell (Flood & flood, u32 column, u32 row) {
    u32 r0 = row >= 2 ? row - 2 : 0;
    u32 c0 = column >= 2 ? column - 2 : 0;
    u32 r1 = row + 2 < flood.rows ? row + 2 : flood.rows - 1;
    u32 c1 = column + 2 < flood.columns ? column + 2 : flood.columns - 1;
    for (u32 r = r0; r <= r1; ++r) {
        for (u32 c = c0; c <= c1; ++c) {
            Tri(flood, c, r, 0).flags |= TRI_NEAR_FORCED;
            Tri(flood, c, r, 1).flags |= TRI_NEAR_FORCED;
        }
    }
    Tri(flood, column, row, 0).flags = TRI_FORCED | TRI_NEAR_FORCED;
    Tri(flood, column, row, 1).flags = TRI_FORCED | TRI_NEAR_FORCED;
}

static void ForcePortal (Flood & flood, const Vec2 & a, const Vec2 & b) {
    float pa[2] = { a.x, a.y };
    float pb[2] = { b.x, b.y };
    if (!flood.walker.BeginLine(pa, pb))
        return;
    do {
        ForceCell(flood, flood.walker.GetColumn(), flood.walker.GetRow());
    } while (flood.walker.Step());
}

static FloodStart LocateStart (const Flood & flood, const Vec2 & point) {
    float rect[4];
    GridRect(flood, rect);
    float x = point.x < rect[0] ? rect[0] : (point.x > rect[2] ? rect[2] : point.x);
    float y = point.y < rect[1] ? rect[1] : (point.y > rect[3] ? rect[3] : point.y);
    float fx = (x - flood.origin.x) / FLOOD_CELL_SIZE;
    float fy = (flood.origin.y - y) / FLOOD_CELL_SIZE;
    u32 column = MathFloorPos(fx);
    u32 row    = MathFloorPos(fy);
    // The grid's far edges belong to its last column and row.
    if (column >= flood.columns)
        column = flood.columns - 1;
    if (row >= flood.rows)
        row = flood.rows - 1;
    FloodStart start;
    start.column   = column;
    start.row      = row;
    u32 second     = (fx - (float)column) + (fy - (float)row) > 1.0f ? 1 : 0;
    start.triangle = CellIndex(flood, column, row) * 2 + second;
    return start;
}

static void BlockBorder (Flood & flood) {
    const float upright = 1.5707964f;
    for (u32 r = 0; r < flood.rows; ++r) {
        for (u32 c = 0; c < flood.columns; ++c) {
            if (r && c && r + 1 < flood.rows && c + 1 < flood.columns)
                continue;
            for (u32 s = 0; s < 2; ++s) {
                FloodTriangle & tri = Tri(flood, c, r, s);
                tri.slope           = upright;
                tri.flags           = (tri.flags & ~(u32)TRI_CLASS_MASK) | TRI_CLASS_BLOCKED;
            }
        }
    }
}

//============================================================================
// Flood
//============================================================================
static bool Enterable (const Flood & flood, const FloodTriangle & from, u32 index) {
    const FloodTriangle & tri = flood.triangles[index];
    if (tri.flags & TRI_REACHED)
        return false;
    u32 cls = tri.flags & TRI_CLASS_MASK;
    if (cls == TRI_CLASS_BLOCKED)
        return false;
    if (cls == TRI_CLASS_STEEP)
        return fabsf(tri.slope - from.slope) < flood.stepLimit;
    return true;
}

static void FloodFrom (Flood & flood, u32 first, TFifo<u32> * queue) {
    // Border triangles are blocked, so the flood never reaches past the
    // interior and every neighbour below is inside the grid.
    queue->Clear();
    queue->Push(first);
    const u32 rowStride = flood.columns * 2;
    while (queue->Count()) {
        u32 index            = queue->Pop();
        FloodTriangle & tri  = flood.triangles[index];
        if (tri.flags & TRI_REACHED)
            continue;
        tri.flags |= TRI_REACHED;
        u32 across = (index & 1) ? index + rowStride - 1 : index - rowStride + 1;
        u32 neighbours[3] = { index - 1, index + 1, across };
        for (u32 n : neighbours) {
            if (Enterable(flood, tri, n))
                queue->Push(n);
        }
    }
}

//============================================================================
// Trace
//============================================================================
static u32 EdgeKey (u32 startColumn, u32 startRow, u32 endColumn, u32 endRow) {
    return (startColumn + endColumn) ^ ((startRow + endRow) << 8);
}

// The edge of the given kind ending at vertex (column, row): its start, the
// triangle it belongs to and the triangle beyond it.
static void EdgeFromEnd (const Flood & flood, u32 kind, u32 column, u32 row, TraceEdge * edge, u32 * outer) {
    u32 cellColumn, cellRow, second, outerIndex;
    edge->kind      = kind;
    edge->endColumn = column;
    edge->endRow    = row;
    switch (kind) {
        case EDGE_TOP:
            cellColumn = column - 1, cellRow = row, second = 0;
            edge->startColumn = column - 1, edge->startRow = row;
            outerIndex        = CellIndex(flood, cellColumn, cellRow - 1) * 2 + 1;
            break;
        case EDGE_BOTTOM:
            cellColumn = column, cellRow = row - 1, second = 1;
            edge->startColumn = column + 1, edge->startRow = row;
            outerIndex        = CellIndex(flood, cellColumn, cellRow + 1) * 2;
            break;
        case EDGE_LEFT:
            cellColumn = column, cellRow = row, second = 0;
            edge->startColumn = column, edge->startRow = row + 1;
            outerIndex        = CellIndex(flood, cellColumn - 1, cellRow) * 2 + 1;
            break;
        case EDGE_RIGHT:
            cellColumn = column - 1, cellRow = row - 1, second = 1;
            edge->startColumn = column, edge->startRow = row - 1;
            outerIndex        = CellIndex(flood, cellColumn + 1, cellRow) * 2;
            break;
        case EDGE_DIAGONAL_SECOND:
            cellColumn = column - 1, cellRow = row, second = 1;
            edge->startColumn = column - 1, edge->startRow = row + 1;
            outerIndex        = CellIndex(flood, cellColumn, cellRow) * 2;
            break;
        default:
            ASSERT(kind == EDGE_DIAGONAL_FIRST);
            cellColumn = column, cellRow = row - 1, second = 0;
            edge->startColumn = column + 1, edge->startRow = row - 1;
            outerIndex        = CellIndex(flood, cellColumn, cellRow) * 2 + 1;
            break;
    }
    edge->triangle = CellIndex(flood, cellColumn, cellRow) * 2 + second;
    *outer         = outerIndex;
}

// The sides of a reached triangle whose neighbours are unreached, as edges
// ending at their end vertices.
static unsigned BoundaryEdges (const Flood & flood, u32 column, u32 row, u32 second, TraceEdge * edges) {
    static const u32 s_kinds[2][3] = {
        { EDGE_TOP, EDGE_LEFT, EDGE_DIAGONAL_FIRST },
        { EDGE_BOTTOM, EDGE_RIGHT, EDGE_DIAGONAL_SECOND },
    };
    // End vertex of each kind relative to the cell's top-left corner.
    static const u32 s_ends[EDGE_KINDS][2] = { { 1, 0 }, { 0, 1 }, { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 } };
    unsigned count = 0;
    for (u32 kind : s_kinds[second]) {
        TraceEdge edge;
        u32       outer;
        EdgeFromEnd(flood, kind, column + s_ends[kind][0], row + s_ends[kind][1], &edge, &outer);
        if (flood.triangles[outer].flags & TRI_REACHED)
            continue;
        if (edges) {
            TraceEdge & out  = edges[count];
            out.startColumn  = edge.startColumn;
            out.startRow     = edge.startRow;
            out.endColumn    = edge.endColumn;
            out.endRow       = edge.endRow;
            out.kind         = edge.kind;
            out.triangle     = edge.triangle;
        }
        ++count;
    }
    return count;
}

static void AddLoopPoint (Flood & flood, u32 column, u32 row, u32 triangle) {
    OutlinePoint point;
    point.x     = flood.origin.x + FLOOD_CELL_SIZE * (float)column;
    point.y     = flood.origin.y - FLOOD_CELL_SIZE * (float)row;
    point.flags = flood.triangles[triangle].flags;
    flood.loop.Add(point);
}

static TraceEdge * FindEdge (Flood & flood, const TraceEdge & key) {
    return (TraceEdge *)flood.m_edgeTable.FindIf(
        EdgeKey(key.startColumn, key.startRow, key.endColumn, key.endRow), [&key](void * node) {
            const TraceEdge * edge = (const TraceEdge *)node;
            return edge->kind == key.kind && edge->startColumn == key.startColumn && edge->startRow == key.startRow
                && edge->endColumn == key.endColumn && edge->endRow == key.endRow;
        });
}

static bool SameEdge (const TraceEdge & a, const TraceEdge & b) {
    return a.kind == b.kind && a.endColumn == b.endColumn && a.endRow == b.endRow;
}

// Follows one closed loop from the table's first edge, taking its edges out
// of the table; flood.loop receives its vertices, the last equal to the first.
static void TraceLoop (Flood & flood) {
    TraceEdge * first = flood.m_edgeTable.Head();
    flood.m_edgeTable.HashRemove(first);
    flood.loop.SetCount(0);
    AddLoopPoint(flood, first->startColumn, first->startRow, first->triangle);
    AddLoopPoint(flood, first->endColumn, first->endRow, first->triangle);

    const TraceEdge * current = first;
    for (;;) {
        TraceEdge next;
        bool      found = false;
        for (const Turn & turn : s_turns[current->kind]) {
            u32 outer;
            EdgeFromEnd(flood, turn.kind, current->endColumn + turn.columnStep, current->endRow + turn.rowStep, &next,
                        &outer);
            if (!(flood.triangles[outer].flags & TRI_REACHED)) {
                found = true;
                break;
            }
        }
        ASSERT_TEXT(found, "No adjacent edge");
        if (SameEdge(next, *first))
            break;
        TraceEdge * tableEdge = FindEdge(flood, next);
        ASSERT(tableEdge);
        flood.m_edgeTable.HashRemove(tableEdge);
        AddLoopPoint(flood, tableEdge->endColumn, tableEdge->endRow, tableEdge->triangle);
        current = tableEdge;
    }
}

//============================================================================
// Simplification
//============================================================================
static bool SamePos (const OutlinePoint & a, const OutlinePoint & b) {
    return a.x == b.x && a.y == b.y;
}

// Whether the line a-e passes over a forced cell.
static bool ChordCrossesForced (Flood & flood, const OutlinePoint & a, const OutlinePoint & e) {
    float pa[2] = { a.x, a.y };
    float pe[2] = { e.x, e.y };
    if (!flood.walker.BeginLine(pa, pe))
        return false;
    do {
        if (CellForced(flood, flood.walker.GetColumn(), flood.walker.GetRow()))
            return true;
    } while (flood.walker.Step());
    return false;
}

// Whether the chord from loop point a to loop point e may stand for the points
// between them.
static bool ChordAccepted (Flood & flood, unsigned a, unsigned e) {
    const OutlinePoint & pa = flood.loop[a];
    const OutlinePoint & pe = flood.loop[e];
    float dx   = pe.x - pa.x;
    float dy   = pe.y - pa.y;
    float len2 = dx * dx + dy * dy;
    float sum  = 0.0f;
    bool  nearForced = false;
    for (unsigned i = a + 1; i < e; ++i) {
        const OutlinePoint & p = flood.loop[i];
        float px = p.x - pa.x;
        float py = p.y - pa.y;
        if (dx * py - dy * px < 0.0f)
            return false;
        // A chord back to its own start has no direction: 0 / 0 refuses it.
        float t = (px * dx + py * dy) / len2;
        if (t < 0.0f)
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
        float ox    = px - dx * t;
        float oy    = py - dy * t;
        float dist2 = ox * ox + oy * oy;
        if (!(dist2 <= CHORD_MAX_DIST_SQ))
            return false;
        sum += sqrtf(dist2);
        if (!(sum <= CHORD_MAX_DIST_SUM))
            return false;
        if (p.flags & TRI_NEAR_FORCED)
            nearForced = true;
    }
    return !(nearForced && ChordCrossesForced(flood, pa, pe));
}

static bool OnLine (const OutlinePoint & a, const OutlinePoint & b, const OutlinePoint & p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) == 0.0f;
}

static void GreedyChords (Flood & flood) {
    TArray<OutlinePoint> & out = flood.polygon;
    const unsigned         n   = flood.loop.Count();
    out.SetCount(0);
    out.Add(flood.loop[0]);
    unsigned anchor = 0;
    while (anchor + 1 < n) {
        unsigned count = out.Count();
        ASSERT_TEXT(count == 1 || !SamePos(out[count - 1], out[count - 2]),
                    "(dest == vertices + 1) || (dest[-1].pos != dest[-2].pos)");
        unsigned end      = anchor + 1;
        unsigned failures = 0;
        for (unsigned e = anchor + 2; e < n && failures < CHORD_MAX_FAILURES; ++e) {
            if (ChordAccepted(flood, anchor, e)) {
                end      = e;
                failures = 0;
            }
            else {
                ++failures;
            }
        }
        const OutlinePoint & k = flood.loop[end];
        if (count >= 2 && OnLine(out[count - 2], out[count - 1], k))
            out[count - 1] = k;
        else
            out.Add(k);
        anchor = end;
    }
}

// Sharp corners move to the foot of the perpendicular from their nearer
// neighbour, so that no spike of the outline pokes into the blocked ground.
static void CutCorners (TArray<OutlinePoint> & points) {
    const unsigned count = points.Count();
    if (count <= 3)
        return;
    for (unsigned i = 1; i + 1 < count; ++i) {
        const OutlinePoint & a = points[i - 1];
        const OutlinePoint & c = (i + 2 == count) ? points[0] : points[i + 1];
        OutlinePoint &       b = points[i];
        float ux = a.x - b.x, uy = a.y - b.y;
        float vx = c.x - b.x, vy = c.y - b.y;
        float d  = ux * vx + uy * vy;
        if (!(d > 0.0f))
            continue;
        float uu  = ux * ux + uy * uy;
        float vv  = vx * vx + vy * vy;
        float cos2 = d * d / (uu * vv);
        if (!(cos2 > 0.75f || (cos2 > 0.49999997f && (uu <= CHORD_MAX_DIST_SQ || vv <= CHORD_MAX_DIST_SQ))))
            continue;
        float x, y;
        if (uu <= vv) {
            x = b.x + vx * d / vv;
            y = b.y + vy * d / vv;
        }
        else {
            x = b.x + ux * d / uu;
            y = b.y + uy * d / uu;
        }
        b.x = MathRoundF(x);
        b.y = MathRoundF(y);
    }
}

// Drops repeated points, the closing repeat of the first included.
static void DropRepeats (TArray<OutlinePoint> & points) {
    unsigned kept = 0;
    for (unsigned i = 0; i < points.Count(); ++i) {
        if (kept && SamePos(points[kept - 1], points[i]))
            continue;
        points[kept++] = points[i];
    }
    while (kept > 1 && SamePos(points[kept - 1], points[0]))
        --kept;
    points.SetCount(kept);
}

static void AppendSegments (const TArray<OutlinePoint> & points, TArray<PathBuildSegment> * segments) {
    const unsigned count = points.Count();
    for (unsigned i = 0; i < count; ++i) {
        const OutlinePoint & p = points[i];
        const OutlinePoint & q = points[i + 1 == count ? 0 : i + 1];
        bool pFirst = p.y > q.y || (p.y == q.y && p.x > q.x);
        const OutlinePoint & s = pFirst ? p : q;
        const OutlinePoint & e = pFirst ? q : p;
        PathBuildSegment * segment = segments->GrowBy(1);
        segment->start.x  = s.x;
        segment->start.y  = s.y;
        segment->end.x    = e.x;
        segment->end.y    = e.y;
        segment->vector.x = segment->end.x - segment->start.x;
        segment->vector.y = segment->end.y - segment->start.y;
        segment->map      = 0;
        segment->def      = PATH_SEGMENT_NO_DEF;
        ASSERT(segment->vector.x || segment->vector.y);
    }
}

static void SimplifyLoop (Flood & flood, TArray<PathBuildSegment> * segments) {
    if (flood.loop.Count() < 3)
        return;
    GreedyChords(flood);
    CutCorners(flood.polygon);
    DropRepeats(flood.polygon);
    if (flood.polygon.Count() < 4)
        return;
    flood.outline.Append(flood.polygon.Data(), flood.polygon.Count());
    OutlinePoint end = { 0.0f, 0.0f, TRI_LOOP_END };
    flood.outline.Add(end);
    AppendSegments(flood.polygon, segments);
}

// Every reached triangle's open sides go into the edge table, and the table
// is traced loop by loop until it is empty.
static void TraceReached (Flood & flood, TArray<PathBuildSegment> * segments) {
    unsigned count = 0;
    for (u32 r = 1; r + 1 < flood.rows; ++r) {
        for (u32 c = 1; c + 1 < flood.columns; ++c) {
            for (u32 s = 0; s < 2; ++s) {
                if (Tri(flood, c, r, s).flags & TRI_REACHED)
                    count += BoundaryEdges(flood, c, r, s, nullptr);
            }
        }
    }
    if (!count)
        return;
    // One allocation for the pass: the table links into the edges, so they
    // must not move while it holds them.
    TraceEdge * edges = new TraceEdge[count];
    unsigned    used  = 0;
    for (u32 r = 1; r + 1 < flood.rows; ++r) {
        for (u32 c = 1; c + 1 < flood.columns; ++c) {
            for (u32 s = 0; s < 2; ++s) {
                if (Tri(flood, c, r, s).flags & TRI_REACHED)
                    used += BoundaryEdges(flood, c, r, s, edges + used);
            }
        }
    }
    ASSERT(used == count);
    for (unsigned i = 0; i < count; ++i) {
        TraceEdge & edge = edges[i];
        flood.m_edgeTable.HashAdd(&edge, EdgeKey(edge.startColumn, edge.startRow, edge.endColumn, edge.endRow));
    }
    while (flood.m_edgeTable.Head()) {
        TraceLoop(flood);
        SimplifyLoop(flood, segments);
    }
    delete[] edges;
}

//============================================================================
// Exported
//============================================================================
bool PathFlood (unsigned formatLevel, const Coord2u & dims, const float * heights, const Vec2 & origin,
                bool levelGround, const Vec2 * startPoints, unsigned startCount, const Vec2 * portalPoints,
                unsigned portalCount, TArray<PathBuildSegment> * segments) {
    ASSERT(segments);
    ASSERT(heights || !dims.x || !dims.y);
    ASSERT(startPoints || !startCount);
    ASSERT(portalPoints || !portalCount);

    if (portalCount % 2) {
        LogPrint(LOG_ERROR, "PathFlood: portal points come in pairs, %u given", portalCount);
        return false;
    }
    if (dims.x < 2 || dims.y < 2 || dims.x > FLOOD_MAX_DIM || dims.y > FLOOD_MAX_DIM) {
        LogPrint(LOG_ERROR, "PathFlood: height grid of %u x %u cannot be flooded", dims.x, dims.y);
        return false;
    }
    if (!isfinite(origin.x) || !isfinite(origin.y)) {
        LogPrint(LOG_ERROR, "PathFlood: height grid origin is not finite");
        return false;
    }
    for (u32 i = 0; i < dims.x * dims.y; ++i) {
        if (!isfinite(heights[i])) {
            LogPrint(LOG_ERROR, "PathFlood: height %u is not finite", i);
            return false;
        }
    }

    float steepLimit, blockedLimit;
    Flood flood;
    if (formatLevel < 2) {
        steepLimit      = 0.5235988f;
        blockedLimit    = 0.6108653f;
        flood.stepLimit = 0.2617994f;
    }
    else {
        steepLimit      = 0.69813174f;
        blockedLimit    = 0.7853982f;
        flood.stepLimit = 0.17453294f;
    }

    flood.columns  = dims.x + 2;
    flood.rows     = dims.y + 2;
    flood.origin.x = origin.x - FLOOD_CELL_SIZE;
    flood.origin.y = origin.y + FLOOD_CELL_SIZE;
    flood.triangles.SetCountExact(flood.columns * flood.rows * 2);
    for (FloodTriangle & tri : flood.triangles)
        tri = FloodTriangle{ 0.0f, TRI_CLASS_WALKABLE };
    float rect[4];
    GridRect(flood, rect);
    const u32 walkDims[2] = { flood.columns, flood.rows };
    flood.walker.Init(rect, walkDims);
    flood.m_edgeTable.HashSetSlotCount(2048);

    Classify(flood, dims, heights, levelGround, steepLimit, blockedLimit);

    for (unsigned i = 0; i < portalCount; i += 2) {
        const Vec2 & a = portalPoints[i];
        const Vec2 & b = portalPoints[i + 1];
        if (!isfinite(a.x) || !isfinite(a.y) || !isfinite(b.x) || !isfinite(b.y)) {
            LogPrint(LOG_ERROR, "PathFlood: portal line %u is not finite", i / 2);
            continue;
        }
        ForcePortal(flood, a, b);
    }

    TArray<FloodStart> starts;
    for (unsigned i = 0; i < startCount; ++i) {
        const Vec2 & point = startPoints[i];
        if (!isfinite(point.x) || !isfinite(point.y)) {
            LogPrint(LOG_ERROR, "PathFlood: start point %u is not finite", i);
            continue;
        }
        FloodStart start = LocateStart(flood, point);
        ForceCell(flood, start.column, start.row);
        starts.Add(start);
    }
    BlockBorder(flood);

    const unsigned first = segments->Count();
    TFifo<u32>     queue;
    for (const FloodStart & start : starts) {
        if ((flood.triangles[start.triangle].flags & TRI_CLASS_MASK) != TRI_CLASS_BLOCKED)
            FloodFrom(flood, start.triangle, &queue);
        TraceReached(flood, segments);
    }

    // A fixed shuffle, so that every build of the same data inserts the
    // segments in the same order, yet not in the outline's long runs.
    const unsigned count = segments->Count() - first;
    RandomGen      gen;
    RandomSeed(&gen, 0);
    for (unsigned i = count; i-- > 0;) {
        unsigned j = RandomNext(&gen) % count;
        PathBuildSegment swap  = (*segments)[first + i];
        (*segments)[first + i] = (*segments)[first + j];
        (*segments)[first + j] = swap;
    }
    return true;
}

//============================================================================
// Tile coverage
//============================================================================
// The run [first, first + count) of tile indices clipped to [0, limit): false
// when nothing is left. Works in doubles so that a trapezoid reaching far past
// the map neither overflows nor loops over tiles it cannot touch.
static bool ClipRun (double first, double count, u32 limit, u32 * begin, u32 * end) {
    double lo = first < 0.0 ? 0.0 : first;
    double hi = first + count;
    if (hi > (double)limit)
        hi = (double)limit;
    if (!(lo < hi))
        return false;
    *begin = (u32)lo;
    *end   = (u32)hi;
    return true;
}

void PathTileCoverage (const PathState & path, const Vec2 & origin, const Coord2u & tileDims, u8 * tiles) {
    ASSERT(path.staticData->map.Count());
    ASSERT(tiles || !tileDims.x || !tileDims.y);
    const double   size = FLOOD_CELL_SIZE;
    const PathMap & ground = path.staticData->map[0];
    for (u32 t = 0; t < ground.trapezoidCount; ++t) {
        const PathTrapezoid & trap = ground.trapezoids[t];
        if (trap.topY == trap.bottomY)
            continue;
        if (!isfinite(trap.topLeftX) || !isfinite(trap.topRightX) || !isfinite(trap.bottomLeftX)
            || !isfinite(trap.bottomRightX) || !isfinite(trap.topY) || !isfinite(trap.bottomY))
            continue;
        double top    = trap.topY > trap.bottomY ? trap.topY : trap.bottomY;
        double bottom = trap.topY > trap.bottomY ? trap.bottomY : trap.topY;
        double left0  = trap.topY > trap.bottomY ? trap.topLeftX : trap.bottomLeftX;
        double right0 = trap.topY > trap.bottomY ? trap.topRightX : trap.bottomRightX;
        double left1  = trap.topY > trap.bottomY ? trap.bottomLeftX : trap.topLeftX;
        double right1 = trap.topY > trap.bottomY ? trap.bottomRightX : trap.topRightX;
        // Rows are sampled from the top down, one per tile height, each with
        // the sides where that sample crosses them.
        double leftStep  = (left1 - left0) * size / (top - bottom);
        double rightStep = (right1 - right0) * size / (top - bottom);
        double firstRow  = floor((origin.y - top) / size);
        u32    rowBegin, rowEnd;
        if (!ClipRun(firstRow, ceil((top - bottom) / size), tileDims.y, &rowBegin, &rowEnd))
            continue;
        for (u32 row = rowBegin; row < rowEnd; ++row) {
            double k     = (double)row - firstRow;
            double left  = left0 + leftStep * k;
            double right = right0 + rightStep * k;
            if (!(left < right))
                continue;
            u32 columnBegin, columnEnd;
            if (!ClipRun(floor((left - origin.x) / size), ceil((right - left) / size), tileDims.x, &columnBegin,
                         &columnEnd))
                continue;
            u8 * tilePtr = tiles + (size_t)row * tileDims.x;
            for (u32 column = columnBegin; column < columnEnd; ++column)
                tilePtr[column] = 0;
        }
    }
}
