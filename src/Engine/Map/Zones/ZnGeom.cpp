// ZnGeom: the zones of a map as polygons with solid-leaf BSP trees and 2-bit coverage masks, their partition, and the point, circle, segment and cell tests.
#include "Engine/Map/Zones/ZnInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Random.h"

#include <math.h>
#include <stddef.h>

// The mask of one zone is refused beyond this many cells (a map of 3,000 km²).
#define ZN_MAX_MASK_CELLS (1u << 26)

static float Cross (const Vec2 & a, const Vec2 & b) {
    return a.x * b.y - a.y * b.x;
}

// s(q) = (q - p) x d: positive in front of the node's line.
static float Side (const ZoneBspNode & node, const Vec2 & q) {
    return Cross(Vec2{ q.x - node.point.x, q.y - node.point.y }, node.dir);
}

//============================================================================
// The population's zone store
//============================================================================
void ZnPopInit (CZonePop * pop, const float mapRect[4], bool buildPartition) {
    for (unsigned i = 0; i < 4; ++i)
        pop->mapRect[i] = mapRect[i];
    if (buildPartition) {
        pop->partition = new CPartition;
        pop->partition->SetRecordOffset((u32)offsetof(IZones::Zone, partitionTag));
        pop->partition->Create(mapRect, 16);
    }
}

// Every zone drops its definition and leaves the partition; definitions no
// zone held go first.
static void ZonesFree (CZonePop * pop, CZoneDefs * defs) {
    if (defs->m_defArray.Count())
        ZnDefPurge(defs);
    for (IZones::Zone * zone : pop->zones) {
        if (zone->def)
            ZnDefRelease(zone->def);
        if (pop->partition)
            pop->partition->RemoveObject(zone);
        delete zone;
    }
    pop->zones.Free();
}

void ZnPopDestroy (CZonePop * pop, CZoneDefs * defs) {
    ZonesFree(pop, defs);
    if (pop->partition) {
        pop->partition->Clear();
        delete pop->partition;
        pop->partition = nullptr;
    }
    pop->masks.Free();
    pop->nodes.Free();
    pop->vertices.Free();
    pop->circleStack.Free();
    pop->bspStack.Free();
}

//============================================================================
// BSP trees
//============================================================================
static i32 BspNodeAdd (CZonePop * pop, const ZnSegment & segment) {
    ZoneBspNode node = { segment.p, segment.d, -1, -1 };
    return (i32)pop->nodes.Add(node);
}

// A piece reaching a child: a leaf there becomes a node for it, else it walks on.
static void BspPlace (CZonePop * pop, i32 node, bool front, const ZnSegment & piece) {
    const i32 child = front ? pop->nodes[node].front : pop->nodes[node].back;
    if (child != -1) {
        pop->bspStack.Add(ZnBspWork{ child, piece });
        return;
    }
    const i32 added = BspNodeAdd(pop, piece);
    if (front)
        pop->nodes[node].front = added;
    else
        pop->nodes[node].back = added;
}

static void ZnSegmentSplit (const ZnSegment & segment, float t, ZnSegment * first, ZnSegment * second) {
    const Vec2 at = { segment.p.x + segment.d.x * t, segment.p.y + segment.d.y * t };
    *first        = ZnSegment{ segment.p, Vec2{ at.x - segment.p.x, at.y - segment.p.y } };
    *second       = ZnSegment{ at, Vec2{ segment.p.x + segment.d.x - at.x, segment.p.y + segment.d.y - at.y } };
}

static void ZnZoneBspInsert (CZonePop * pop, i32 root, const ZnSegment & segment) {
    pop->bspStack.Clear();
    pop->bspStack.Add(ZnBspWork{ root, segment });
    while (pop->bspStack.Count()) {
        const ZnBspWork   work = pop->bspStack.Pop();
        const ZoneBspNode node = pop->nodes[work.node];
        float             t, u;
        if (MathIntersectLines2d(work.segment.p, work.segment.d, node.point, node.dir, &t, &u) && t > 0.0001f &&
            t < 0.9999f) {
            ZnSegment first, second;
            ZnSegmentSplit(work.segment, t, &first, &second);
            const bool firstFront = !(Side(node, work.segment.p) < 0);
            BspPlace(pop, work.node, firstFront, first);
            BspPlace(pop, work.node, !firstFront, second);
            continue;
        }
        const Vec2 mid = { work.segment.p.x + work.segment.d.x * 0.5f, work.segment.p.y + work.segment.d.y * 0.5f };
        BspPlace(pop, work.node, Side(node, mid) > 0, work.segment);
    }
}

static void ZnZoneBspBuild (CZonePop * pop, IZones::Zone * zone) {
    ASSERT_TEXT(zone->vertexCount > 2, "zone->vertexCount > 2");
    const u32    v     = zone->vertexCount;
    const Vec2 * verts = pop->vertices.Data() + zone->firstVertex;
    ZnSegment    edges[ZN_MAX_VERTICES];
    ASSERT(v <= ZN_MAX_VERTICES);
    for (u32 i = 0; i + 1 < v; ++i)
        edges[i] = ZnSegment{ verts[i], Vec2{ verts[i + 1].x - verts[i].x, verts[i + 1].y - verts[i].y } };
    const ZnSegment closing = { verts[v - 1], Vec2{ verts[0].x - verts[v - 1].x, verts[0].y - verts[v - 1].y } };

    // The same shuffle every run: the tree, and so every test, is repeatable.
    RandomMinStdGen gen;
    RandomMinStdSeed(&gen, 0);
    for (u32 j = 0; j + 1 < v; ++j) {
        const u32       k   = RandomMinStdNext(&gen) % (v - 1);
        const ZnSegment tmp = edges[j];
        edges[j]            = edges[k];
        edges[k]            = tmp;
    }
    zone->bspRoot = BspNodeAdd(pop, edges[0]);
    for (u32 j = 1; j + 1 < v; ++j)
        ZnZoneBspInsert(pop, zone->bspRoot, edges[j]);
    ZnZoneBspInsert(pop, zone->bspRoot, closing);
}

bool ZnZoneContainsPoint (const CZonePop * pop, const IZones::Zone * zone, const Vec2 & q) {
    i32 at = zone->bspRoot;
    for (;;) {
        const ZoneBspNode & node = pop->nodes[at];
        if (Side(node, q) <= 0) {
            if (node.back == -1)
                return false;
            at = node.back;
        }
        else {
            if (node.front == -1)
                return true;
            at = node.front;
        }
    }
}

bool ZnZoneContainsCircle (CZonePop * pop, const IZones::Zone * zone, const Vec2 & q, float r) {
    pop->circleStack.Clear();
    pop->circleStack.Add(zone->bspRoot);
    while (pop->circleStack.Count()) {
        const ZoneBspNode & node = pop->nodes[pop->circleStack.Pop()];
        const float         s    = Side(node, q);
        const float         dist = s * s * MathRecipFast(node.dir.x * node.dir.x + node.dir.y * node.dir.y);
        if (dist < r * r) {
            if (node.front == -1 || node.back == -1)
                return false;
            const i32 back = node.back;
            pop->circleStack.Add(node.front);
            pop->circleStack.Add(back);
        }
        else if (s <= 0) {
            if (node.back == -1)
                return false;
            pop->circleStack.Add(node.back);
        }
        else if (node.front != -1)
            pop->circleStack.Add(node.front);
    }
    return true;
}

void ZnZoneClassifySegment (CZonePop * pop, const IZones::Zone * zone, const ZnSegment & segment, bool * anyInside,
                            bool * wholeInside) {
    *anyInside   = false;
    *wholeInside = true;
    pop->bspStack.Clear();
    pop->bspStack.Add(ZnBspWork{ zone->bspRoot, segment });
    // A piece at a child: an inside leaf counts for any part, an outside leaf
    // against the whole, a node walks on.
    auto reach = [&](i32 child, bool front, const ZnSegment & piece) {
        if (child != -1)
            pop->bspStack.Add(ZnBspWork{ child, piece });
        else if (front)
            *anyInside = true;
        else
            *wholeInside = false;
    };
    while (pop->bspStack.Count()) {
        const ZnBspWork     work = pop->bspStack.Pop();
        const ZoneBspNode & node = pop->nodes[work.node];
        const i32           front = node.front, back = node.back;
        const Vec2          end   = { work.segment.p.x + work.segment.d.x, work.segment.p.y + work.segment.d.y };
        const float         s0    = Side(node, work.segment.p);
        const float         s1    = Side(node, end);
        if ((s0 < 0 && s1 > 0) || (s0 > 0 && s1 < 0)) {
            ZnSegment first, second;
            ZnSegmentSplit(work.segment, s0 / (s0 - s1), &first, &second);
            if (s0 > 0) {
                reach(front, true, first);
                reach(back, false, second);
            }
            else {
                reach(back, false, first);
                reach(front, true, second);
            }
        }
        else if (s0 <= 0)
            reach(back, false, work.segment);
        else
            reach(front, true, work.segment);
    }
}

//============================================================================
// Coverage masks
//============================================================================
static u32 MaskWidth (const IZones::Zone * zone) {
    return (u32)(zone->maskRect[2] - zone->maskRect[0]);
}

bool ZnZoneMaskFits (const CZonePop * pop, const IZones::Zone * zone) {
    const i64 w = (i64)zone->maskRect[2] - zone->maskRect[0];
    const i64 h = (i64)zone->maskRect[3] - zone->maskRect[1];
    if (w < 0 || h < 0 || (w & 3))
        return false;
    return (u64)zone->maskOffset + (u64)(w * h / 4) <= pop->masks.Count();
}

u32 ZnZoneMaskCode (const CZonePop * pop, const IZones::Zone * zone, i32 x, i32 y) {
    if (x < zone->maskRect[0] || x >= zone->maskRect[2] || y < zone->maskRect[1] || y >= zone->maskRect[3])
        return ZN_COVER_OUT;
    const u64 index = (u64)(y - zone->maskRect[1]) * MaskWidth(zone) + (u64)(x - zone->maskRect[0]);
    const u8  byte  = pop->masks[(unsigned)(zone->maskOffset + index / 4)];
    return (byte >> (6 - 2 * (index & 3))) & 3;
}

// A cell's code from its four edges: the first that crosses the boundary
// makes it partial, all four inside make it covered, else the corner decides.
static u32 CellCode (CZonePop * pop, const IZones::Zone * zone, float X, float Y) {
    const float     c = ZN_MASK_CELL;
    const ZnSegment edges[4] = {
        { { X, Y }, { c, 0 } },
        { { X, Y + c }, { c, 0 } },
        { { X, Y + c }, { 0, -c } },
        { { X + c, Y + c }, { 0, -c } },
    };
    bool allInside = true;
    for (const ZnSegment & edge : edges) {
        bool any, whole;
        ZnZoneClassifySegment(pop, zone, edge, &any, &whole);
        if (any && !whole)
            return ZN_COVER_PART;
        allInside = allInside && whole;
    }
    if (allInside)
        return ZN_COVER_IN;
    return ZnZoneContainsPoint(pop, zone, Vec2{ X, Y }) ? ZN_COVER_PART : ZN_COVER_OUT;
}

void ZnZoneBounds (const CZonePop * pop, const IZones::Zone * zone, float rect[4]) {
    const Vec2 * v = pop->vertices.Data() + zone->firstVertex;
    rect[0] = rect[2] = v[0].x;
    rect[1] = rect[3] = v[0].y;
    for (u32 i = 1; i < zone->vertexCount; ++i) {
        rect[0] = v[i].x < rect[0] ? v[i].x : rect[0];
        rect[1] = v[i].y < rect[1] ? v[i].y : rect[1];
        rect[2] = v[i].x > rect[2] ? v[i].x : rect[2];
        rect[3] = v[i].y > rect[3] ? v[i].y : rect[3];
    }
}

static bool ZnZoneBuildMask (CZonePop * pop, IZones::Zone * zone) {
    float bounds[4];
    ZnZoneBounds(pop, zone, bounds);
    for (unsigned i = 0; i < 2; ++i) {
        bounds[i]     = bounds[i] > pop->mapRect[i] ? bounds[i] : pop->mapRect[i];
        bounds[i + 2] = bounds[i + 2] < pop->mapRect[i + 2] ? bounds[i + 2] : pop->mapRect[i + 2];
    }
    double cells[4] = { floor(bounds[0] / ZN_MASK_CELL), floor(bounds[1] / ZN_MASK_CELL),
                        ceil(bounds[2] / ZN_MASK_CELL), ceil(bounds[3] / ZN_MASK_CELL) };
    // A zone wholly off the map keeps an empty mask.
    cells[2] = cells[2] < cells[0] ? cells[0] : cells[2];
    cells[3] = cells[3] < cells[1] ? cells[1] : cells[3];
    for (double cell : cells)
        if (!(cell > -1e9 && cell < 1e9)) {
            LogPrint(LOG_ERROR, "Zones: zone mask outside the world's cells");
            return false;
        }
    const i32 x0 = (i32)cells[0], y0 = (i32)cells[1];
    const i32 x1 = x0 + (((i32)cells[2] - x0 + 3) & ~3), y1 = (i32)cells[3];
    const u64 count = (u64)(x1 - x0) * (u64)(y1 - y0);
    if (count > ZN_MAX_MASK_CELLS) {
        LogPrint(LOG_ERROR, "Zones: zone mask of %llu cells is too large", (unsigned long long)count);
        return false;
    }
    zone->maskOffset  = pop->masks.Count();
    zone->maskRect[0] = x0;
    zone->maskRect[1] = y0;
    zone->maskRect[2] = x1;
    zone->maskRect[3] = y1;
    // A zone off the map keeps an empty mask, and no bytes.
    if (count)
        MemZero(pop->masks.GrowBy((unsigned)(count / 4)), (size_t)(count / 4));
    u64 index = 0;
    for (i32 j = y0; j < y1; ++j)
        for (i32 i = x0; i < x1; ++i, ++index) {
            const u32 code = CellCode(pop, zone, ZN_MASK_CELL * (float)i, ZN_MASK_CELL * (float)j);
            pop->masks[(unsigned)(zone->maskOffset + index / 4)] |= (u8)(code << (6 - 2 * (index & 3)));
        }
    return true;
}

u32 ZnZoneCellCoverage (const CZonePop * pop, const IZones::Zone * zone, u32 level, i32 x, i32 y) {
    i64 range[4];
    if (level >= 1) {
        const i64 step = (i64)1 << (level - 1);
        range[0]       = (i64)x * step;
        range[1]       = (i64)y * step;
        range[2]       = range[0] + step;
        range[3]       = range[1] + step;
    }
    else {
        // Halved towards minus infinity.
        range[0] = (i64)(x >> 1);
        range[1] = (i64)(y >> 1);
        range[2] = range[0] + 1;
        range[3] = range[1] + 1;
    }
    const i64 cut[4] = { range[0] > zone->maskRect[0] ? range[0] : zone->maskRect[0],
                         range[1] > zone->maskRect[1] ? range[1] : zone->maskRect[1],
                         range[2] < zone->maskRect[2] ? range[2] : zone->maskRect[2],
                         range[3] < zone->maskRect[3] ? range[3] : zone->maskRect[3] };
    if (cut[0] >= cut[2] || cut[1] >= cut[3])
        return ZN_COVER_OUT;
    bool covered = false;
    for (i64 j = cut[1]; j < cut[3]; ++j)
        for (i64 i = cut[0]; i < cut[2]; ++i) {
            const u32 code = ZnZoneMaskCode(pop, zone, (i32)i, (i32)j);
            if (code == ZN_COVER_PART)
                return ZN_COVER_PART;
            covered = covered || code == ZN_COVER_IN;
        }
    if (!covered)
        return ZN_COVER_OUT;
    const bool within = range[0] >= zone->maskRect[0] && range[1] >= zone->maskRect[1] &&
                        range[2] <= zone->maskRect[2] && range[3] <= zone->maskRect[3];
    return within ? ZN_COVER_IN : ZN_COVER_PART;
}

//============================================================================
// Zones
//============================================================================
IZones::Zone * ZnZoneCreate (CZonePop * pop, ZoneDef * def, u32 vertexCount, const Vec2 * vertices, u32 seed,
                             float altitude, u32 maskOffset, const i32 maskRect[4]) {
    IZones::Zone * zone = new IZones::Zone;
    zone->seed          = seed;
    zone->altitude      = altitude;
    zone->vertexCount   = vertexCount;
    zone->firstVertex   = pop->vertices.Count();
    zone->def           = nullptr;
    MemCopy(pop->vertices.GrowBy(vertexCount), vertices, (size_t)vertexCount * sizeof(Vec2));
    ZnZoneBspBuild(pop, zone);
    if (!maskRect) {
        if (!ZnZoneBuildMask(pop, zone)) {
            pop->vertices.Trim(zone->firstVertex);
            delete zone;
            return nullptr;
        }
    }
    else {
        zone->maskOffset = maskOffset;
        for (unsigned i = 0; i < 4; ++i)
            zone->maskRect[i] = maskRect[i];
    }
    if (def) {
        zone->def = def;
        ZnDefAddRef(def);
    }
    pop->zones.Add(zone);
    return zone;
}

void ZnZonePartitionInsert (CZonePop * pop, IZones::Zone * zone) {
    float rect[4];
    ZnZoneBounds(pop, zone, rect);
    pop->partition->SetObjectRect(zone, rect);
}
