// TrnQueryFoot: the ground's triangles under a decal's footprint, a circle or a convex quadrilateral, as a geoset kept while they stay the same.
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnQuery.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Space.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

#include <math.h>

// 16-bit indices reach this many points: 5,461 triangles.
#define TRN_FOOT_MAX_POINTS 16383u

static TArray<Vec3> s_points;
static bool         s_capLogged;

enum EFootKind {
    FOOT_CIRCLE,
    FOOT_QUAD,
};

struct Footprint {
    EFootKind kind;
    Circle    circle;
    Vec2      q[4];     // clockwise corners
};

//============================================================================
// Tests of a footprint against a box square and a triangle
//============================================================================
static inline float Cross2 (float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

// Whether (x, y) lies strictly right of every directed edge of the
// quadrilateral.
static bool InQuad (const Footprint & f, float x, float y) {
    for (unsigned i = 0; i < 4; ++i) {
        const Vec2 & a = f.q[i];
        const Vec2 & b = f.q[(i + 1) & 3];
        if (!(Cross2(b.x - a.x, b.y - a.y, x - a.x, y - a.y) < 0.0f))
            return false;
    }
    return true;
}

// The segment p + t e, t in [0, 1], against {xmin, ymin, xmax, ymax}, bounds
// included.
static bool SlabHit (const Vec2 & p, const Vec2 & e, float xmin, float ymin, float xmax, float ymax) {
    float lo = 0.0f, hi = 1.0f;
    if (e.x > 0.0f) {
        if (p.x > xmax)
            return false;
        const float a = (xmax - p.x) / e.x, b = (xmin - p.x) / e.x;
        hi = a < 1.0f ? a : 1.0f;
        lo = b > 0.0f ? b : 0.0f;
    }
    else if (e.x < 0.0f) {
        if (p.x < xmin)
            return false;
        const float a = (xmin - p.x) / e.x, b = (xmax - p.x) / e.x;
        hi = a < 1.0f ? a : 1.0f;
        lo = b > 0.0f ? b : 0.0f;
    }
    else if (!(xmin <= p.x && p.x <= xmax))
        return false;
    if (lo > hi)
        return false;
    if (e.y > 0.0f)
        return (ymin - p.y) / e.y <= hi && lo <= (ymax - p.y) / e.y;
    if (e.y < 0.0f)
        return lo <= (ymin - p.y) / e.y && (ymax - p.y) / e.y <= hi;
    return ymin <= p.y && p.y <= ymax;
}

// The box square {west, north, side} against the footprint.
static bool BoxTest (const Footprint & f, float west, float north, float side) {
    const float east = west + side, south = north - side;
    if (f.kind == FOOT_CIRCLE) {
        const float r = f.circle.radius;
        const float x0 = west - f.circle.x, x1 = east - f.circle.x;
        const float y0 = south - f.circle.y, y1 = north - f.circle.y;
        return (-r > x0 ? -r : x0) < (r < x1 ? r : x1) && (-r > y0 ? -r : y0) < (r < y1 ? r : y1);
    }
    for (unsigned i = 0; i < 4; ++i) {
        const Vec2 & a = f.q[i];
        const Vec2 & b = f.q[(i + 1) & 3];
        if (SlabHit(a, Vec2{ b.x - a.x, b.y - a.y }, west, south, east, north))
            return true;
    }
    return InQuad(f, east, north);
}

static bool TriangleTest (const Footprint & f, const Vec3 p[3]) {
    if (f.kind == FOOT_CIRCLE) {
        const Circle & c = f.circle;
        Vec3           q[3];
        for (unsigned i = 0; i < 3; ++i) {
            q[i] = Vec3{ p[i].x - c.x, p[i].y - c.y, p[i].z };
            if (TrnQueryInCircle(q[i].x, q[i].y, c.radius))
                return true;
        }
        if (TrnQueryInTriangle(q[0], q[1], q[2], 0.0f, 0.0f))
            return true;
        float m = INFINITY;
        for (unsigned i = 0; i < 3; ++i) {
            const Vec3 & a = q[i];
            const Vec3 & b = q[(i + 1) % 3];
            if (TrnQueryCircleEdge(a, Vec3{ b.x - a.x, b.y - a.y, b.z - a.z }, c.radius, &m))
                return true;
        }
        return false;
    }
    for (unsigned i = 0; i < 4; ++i) {
        const Vec2 & a = f.q[i];
        const Vec2   e = { f.q[(i + 1) & 3].x - a.x, f.q[(i + 1) & 3].y - a.y };
        for (unsigned j = 0; j < 3; ++j) {
            const Vec3 & s = p[j];
            const Vec3 & t = p[(j + 1) % 3];
            if (MathSegmentsIntersect2(a, e, Vec2{ s.x, s.y }, Vec2{ t.x - s.x, t.y - s.y }))
                return true;
        }
    }
    if (TrnQueryInTriangle(p[0], p[1], p[2], f.q[0].x, f.q[0].y))
        return true;
    return InQuad(f, p[0].x, p[0].y);
}

//============================================================================
// Collection
//============================================================================
// Appends one triangle; false once the list is full (logged once a
// terrain).
static bool Emit (const Vec3 & a, const Vec3 & b, const Vec3 & c) {
    if (s_points.Count() + 3 > TRN_FOOT_MAX_POINTS) {
        if (!s_capLogged)
            LogPrint(LOG_ERROR, "TrnQueryGeo: footprint covers more than %u triangles; the rest are dropped",
                     TRN_FOOT_MAX_POINTS / 3);
        s_capLogged = true;
        return false;
    }
    Vec3 * slot = s_points.GrowBy(3);
    slot[0]     = a;
    slot[1]     = b;
    slot[2]     = c;
    return true;
}

// Every cell of a chunk without an object that the footprint's box test
// passes, as its two triangles.
static void ChunkCells (TrnTerrain * terrain, u32 cx, u32 cy, const Footprint & f) {
    const float west0  = terrain->mapRect.x0 + (float)(CHUNK_SIZE * XY_DIST) * (float)cx;
    const float north0 = terrain->mapRect.y1 - (float)(CHUNK_SIZE * XY_DIST) * (float)cy;
    u32 *       stack  = (u32 *)SpaceAlloc(TRN_QUERY_BOXES * sizeof(u32), false);
    unsigned    depth  = 0;
    for (u32 child = 4; child >= 1; --child)
        stack[depth++] = child;
    while (depth) {
        const u32         b      = stack[--depth];
        const TrnBoxCoord o      = s_boxOrigin[b];
        const float       side   = (float)XY_DIST * (float)s_boxSize[b];
        const float       west   = west0 + (float)XY_DIST * (float)o.x;
        const float       north  = north0 - (float)XY_DIST * (float)o.y;
        if (!BoxTest(f, west, north, side))
            continue;
        if (s_boxSize[b] > 1) {
            ASSERT(depth + 4 <= TRN_QUERY_BOXES);
            for (u32 child = 4 * b + 4; child >= 4 * b + 1; --child)
                stack[depth++] = child;
            continue;
        }
        const u32 column = CHUNK_SIZE * cx + o.x, row = CHUNK_SIZE * cy + o.y;
        // A terrain narrower than its chunks has no ground past its cells.
        if (column >= terrain->dims.x || row >= terrain->dims.y)
            continue;
        const float east = west + XY_DIST, south = north - XY_DIST;
        const Vec3  A = { west, north, TrnQueryHeight(terrain, column, row) };
        const Vec3  B = { east, north, TrnQueryHeight(terrain, column + 1, row) };
        const Vec3  C = { west, south, TrnQueryHeight(terrain, column, row + 1) };
        const Vec3  D = { east, south, TrnQueryHeight(terrain, column + 1, row + 1) };
        if (!Emit(A, B, C) || !Emit(D, B, C))
            break;
    }
    SpaceFree(stack);
}

// The level-of-detail triangles of a chunk object under the footprint.
static void ChunkLod (TrnTerrain * terrain, const TrnChunk * chunk, const Footprint & f) {
    const TrnChunkBox * state = chunk->meshBox;
    ASSERT(state);
    u32 *    boxes  = (u32 *)SpaceAlloc(TRN_QUERY_BOXES * sizeof(u32), false);
    u32 *    list   = (u32 *)SpaceAlloc(TRN_QUERY_BOXES * sizeof(u32), false);
    u32 *    tris   = (u32 *)SpaceAlloc(TRN_TABLE_TRIS * sizeof(u32), false);
    unsigned depth  = 0, listed = 0;
    if (!IsBoxSplit(state, 0))
        list[listed++] = 0;
    else {
        for (u32 child = 4; child >= 1; --child)
            boxes[depth++] = child;
        while (depth) {
            const u32 b = boxes[--depth];
            if (!BoxTest(f, chunk->origin.x + (float)XY_DIST * (float)s_boxOrigin[b].x,
                         chunk->origin.y - (float)XY_DIST * (float)s_boxOrigin[b].y,
                         (float)XY_DIST * (float)s_boxSize[b]))
                continue;
            if (b < TRN_QUERY_SPLIT_BOXES && IsBoxSplit(state, b)) {
                ASSERT(depth + 4 <= TRN_QUERY_BOXES);
                for (u32 child = 4 * b + 4; child >= 4 * b + 1; --child)
                    boxes[depth++] = child;
            }
            else {
                ASSERT(listed < TRN_QUERY_BOXES);
                list[listed++] = b;
            }
        }
    }
    bool room = true;
    for (unsigned i = 0; i < listed && room; ++i) {
        const u32 b = list[i];
        depth       = 0;
        tris[depth++] = 1;
        tris[depth++] = 0;
        while (depth && room) {
            const u32 t = tris[--depth];
            Vec3      p[3];
            TrnQueryLodTriangle(terrain, chunk, b, t, p);
            if (!TriangleTest(f, p))
                continue;
            if (TrnQueryTriIsInner(state, b, t)) {
                ASSERT(depth + 2 <= TRN_TABLE_TRIS);
                tris[depth++] = 2 * t + 3;
                tris[depth++] = 2 * t + 2;
            }
            else
                room = Emit(p[0], p[1], p[2]);
        }
    }
    SpaceFree(tris);
    SpaceFree(list);
    SpaceFree(boxes);
}

// The collected points as the caller's geoset.
static void Output (HGrGeoset * geoset, u32 * hash, int * changed) {
    const u32 n = s_points.Count();
    if (!n) {
        *hash = 0;
        if (*geoset)
            HandleClose(*geoset);
        *geoset  = nullptr;
        *changed = 1;
        return;
    }
    const u32 value = HashData(s_points.Data(), n * sizeof(Vec3)) ^ n;
    if (value == *hash) {
        *changed = 0;
        return;
    }
    *hash = value;
    if (*geoset)
        HandleClose(*geoset);
    // The collection stops at TRN_FOOT_MAX_POINTS: 16-bit indices reach
    // every point, the list rounded up to an even count.
    ASSERT_TEXT(n < 16 * 1024, "count < 16 * 1024");
    const u32 count   = (n + 1) & ~1u;
    u16 *     indices = (u16 *)MEM_ALLOC(count * sizeof(u16));
    for (u32 i = 0; i < count; ++i)
        indices[i] = (u16)i;
    *geoset  = GrGeosetCreate(n, GR_FVF_POSITION, s_points.Data(), n, indices, GR_GEOSET_OWN_INDICES);
    *changed = 1;
}

static void Query (TrnTerrain * terrain, const Footprint & f, float bx0, float by0, float bx1, float by1,
                   HGrGeoset * geoset, u32 * hash, int * changed) {
    s_points.SetCount(0);
    TrnCellRange range;
    if (TrnQueryBoxRange(terrain, bx0, by0, bx1, by1, &range)) {
        // Only the chunks the update keeps built.
        const Rect2u & built = terrain->update.builtRect;
        const u32      x0 = range.x0 > built.x0 ? range.x0 : built.x0;
        const u32      y0 = range.y0 > built.y0 ? range.y0 : built.y0;
        const u32      x1 = range.x1 < built.x1 ? range.x1 : built.x1;
        const u32      y1 = range.y1 < built.y1 ? range.y1 : built.y1;
        for (u32 cy = y0; cy < y1; ++cy) {
            for (u32 cx = x0; cx < x1; ++cx) {
                TrnChunk * chunk = TrnQueryChunk(terrain, cx, cy);
                if (!chunk)
                    ChunkCells(terrain, cx, cy, f);
                else {
                    TrnUpdateFlushChunk(terrain, Coord2u{ cx, cy }, 3);
                    ChunkLod(terrain, chunk, f);
                }
            }
        }
    }
    Output(geoset, hash, changed);
}

static void AssertClient (const TrnTerrain * terrain) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
}

void TrnQueryGeoPoint (TrnTerrain * terrain, const Circle & circle, HGrGeoset * geoset, u32 * hash, int * changed) {
    AssertClient(terrain);
    ASSERT(geoset && hash && changed);
    Footprint f = {};
    f.kind      = FOOT_CIRCLE;
    f.circle    = circle;
    const float r = circle.radius;
    // Radius 0 collects nothing; so does one that is negative or no number,
    // which fails the range's test.
    if (!(r > 0.0f)) {
        s_points.SetCount(0);
        Output(geoset, hash, changed);
        return;
    }
    Query(terrain, f, circle.x - r, circle.y - r, circle.x + r, circle.y + r, geoset, hash, changed);
}

void TrnQueryGeoRect (TrnTerrain * terrain, const Vec2 corners[4], HGrGeoset * geoset, u32 * hash, int * changed) {
    AssertClient(terrain);
    ASSERT(corners && geoset && hash && changed);
    Footprint f = {};
    f.kind      = FOOT_QUAD;
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    bool  finite = true;
    for (unsigned i = 0; i < 4; ++i) {
        f.q[i] = corners[i];
        finite = finite && isfinite(corners[i].x) && isfinite(corners[i].y);
        x0     = corners[i].x < x0 ? corners[i].x : x0;
        y0     = corners[i].y < y0 ? corners[i].y : y0;
        x1     = corners[i].x > x1 ? corners[i].x : x1;
        y1     = corners[i].y > y1 ? corners[i].y : y1;
    }
    if (!finite) {
        s_points.SetCount(0);
        Output(geoset, hash, changed);
        return;
    }
    Query(terrain, f, x0, y0, x1, y1, geoset, hash, changed);
}

void TrnQueryFootFreeBuffers () {
    s_points.Free();
    s_capLogged = false;
}
