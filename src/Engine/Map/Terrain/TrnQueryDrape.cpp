// TrnQueryDrape: a ground line draped over the drawn surface, one point where it enters each level-of-detail triangle.
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnQuery.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnUpdate.h"
#include "Engine/Services/GrGridWalk.h"

#include <math.h>

// Triangle steps one chunk's walk may take, and the remaining squared
// length below which the line has ended.
#define DRAPE_MAX_STEPS     1000
#define DRAPE_END_SQUARED   10.0f
// Points closer than this on every axis are one.
#define DRAPE_SAME          0.1f
// Collinear within this.
#define DRAPE_COLLINEAR     0.0001f

#define CHUNK_UNITS         ((float)(CHUNK_SIZE * XY_DIST))
#define STACK_ENTRIES       (TRN_STACK_BYTES / sizeof(u32))

static TArray<Vec3> s_line;
static bool         s_stepsLogged;
static bool         s_lostLogged;
static unsigned     s_maxSteps = DRAPE_MAX_STEPS;

struct DrapeWalk {
    TrnTerrain *        terrain;
    const TrnChunk *    chunk;
    const TrnChunkBox * state;
    float               west, south, east, north;
    float               qx, qy;     // current point
    float               vx, vy;     // to the line's end
    u32                 box, tri;
    u32 *               stack;
};

//============================================================================
// Locating a point in the chunk's mesh
//============================================================================
bool TrnQueryLodInTriangle (u32 b, u32 t, float px, float py) {
    const u32   s  = s_boxSize[b];
    const float ox = (float)(((s_triBoxOrigin[t].x * s) >> CHUNK_SIZE_LOG2) + s_boxOrigin[b].x);
    const float oy = (float)(((s_triBoxOrigin[t].y * s) >> CHUNK_SIZE_LOG2) + s_boxOrigin[b].y);
    const float S  = (float)XY_DIST * (float)((s_triSize[t] * s) >> CHUNK_SIZE_LOG2);
    const float fx = px - (float)XY_DIST * ox, fy = py - (float)XY_DIST * oy;
    if (fx < 0.0f || fy < 0.0f || fx > S || fy > S)
        return false;
    switch (s_triOrient[t]) {
        case 0: return fx + fy <= S;
        case 1: return fx + fy >= S;
        case 2: return fx <= fy;
        case 3: return fy <= fx;
        case 4: return fx + fy <= S && fx <= fy;
        case 5: return fx + fy <= S && fy <= fx;
        case 6: return fx + fy >= S && fy <= fx;
        case 7: return fx + fy >= S && fx <= fy;
        DEFAULT_FATAL(triIndex);
    }
    return false;
}

// The leaf box and triangle of the current point; false when no box holds
// it (a point the walk should never reach).
static bool Locate (DrapeWalk * w, u32 * box, u32 * tri) {
    float px = w->qx - w->west, py = w->north - w->qy;
    px       = px < 0.0f ? 0.0f : px > CHUNK_UNITS ? CHUNK_UNITS : px;
    py       = py < 0.0f ? 0.0f : py > CHUNK_UNITS ? CHUNK_UNITS : py;
    if (!(px == px) || !(py == py))
        return false;

    u32 *    stack = w->stack;
    unsigned depth = 0;
    bool     found = false;
    u32      b     = 0;
    if (IsBoxSplit(w->state, 0)) {
        for (u32 child = 1; child <= 4; ++child)
            stack[depth++] = child;
        while (depth) {
            b                   = stack[--depth];
            const float side    = (float)XY_DIST * (float)s_boxSize[b];
            const float fx      = px - (float)XY_DIST * (float)s_boxOrigin[b].x;
            const float fy      = py - (float)XY_DIST * (float)s_boxOrigin[b].y;
            if (!(fx >= 0.0f && fx <= side && fy >= 0.0f && fy <= side))
                continue;
            if (b >= TRN_QUERY_SPLIT_BOXES || !IsBoxSplit(w->state, b)) {
                found = true;
                break;
            }
            ASSERT(depth + 4 <= STACK_ENTRIES);
            for (u32 child = 4 * b + 1; child <= 4 * b + 4; ++child)
                stack[depth++] = child;
        }
        if (!found)
            return false;
    }

    depth          = 0;
    stack[depth++] = 0;
    stack[depth++] = 1;
    u32 t          = 0;
    found          = false;
    while (depth) {
        const u32 at = stack[--depth];
        if (!TrnQueryLodInTriangle(b, at, px, py))
            continue;
        if (!TrnQueryTriIsInner(w->state, b, at)) {
            t     = at;
            found = true;
            break;
        }
        ASSERT(depth + 2 <= STACK_ENTRIES);
        stack[depth++] = 2 * at + 3;
        stack[depth++] = 2 * at + 2;
    }
    *box = b;
    *tri = found ? t : 0;
    return true;
}

//============================================================================
// One triangle at a time
//============================================================================
static inline float Cross2 (float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

static void SortClamp (float * lo, float * hi) {
    if (*lo > *hi) {
        const float t = *lo;
        *lo           = *hi;
        *hi           = t;
    }
    *lo = *lo < 0.0f ? 0.0f : *lo > 1.0f ? 1.0f : *lo;
    *hi = *hi < 0.0f ? 0.0f : *hi > 1.0f ? 1.0f : *hi;
}

// The line q + u d against the edge a + s e in the plane: true with the
// edge's interval [s0, s1] and the line's [u0, u1] where they meet.
static bool LineEdge (const Vec3 & a, const Vec3 & e, float qx, float qy, float dx, float dy, float s[2], float u[2]) {
    const float ed = Cross2(e.x, e.y, dx, dy);
    if (ed != 0.0f) {
        const float wx = a.x - qx, wy = a.y - qy;
        s[0] = s[1] = Cross2(dx, dy, wx, wy) / ed;
        u[0] = u[1] = Cross2(e.x, e.y, wx, wy) / ed;
        return s[0] >= 0.0f && s[0] <= 1.0f && u[0] >= 0.0f && u[0] <= 1.0f;
    }
    // Parallel. A mesh edge without extent in the plane cannot be met.
    if (e.x == 0.0f && e.y == 0.0f)
        return false;
    // Measured along the axis the edge runs on (y for an edge along y).
    const bool  alongY = e.x == 0.0f;
    const float ea = alongY ? e.y : e.x, eb = alongY ? e.x : e.y;
    const float aa = alongY ? a.y : a.x, ab = alongY ? a.x : a.y;
    const float qa = alongY ? qy : qx, qb = alongY ? qx : qy;
    const float da = alongY ? dy : dx;
    if (!(fabsf(ab + eb * (qa - aa) / ea - qb) <= DRAPE_COLLINEAR))
        return false;
    const float off = qa - aa;
    s[0] = off / ea;
    s[1] = (off + da) / ea;
    u[0] = -off / da;
    u[1] = (ea - off) / da;
    SortClamp(&s[0], &s[1]);
    SortClamp(&u[0], &u[1]);
    return true;
}

// The z of the plane through p at (x, y).
static float PlaneZ (const Vec3 p[3], float x, float y) {
    const Vec3 e0 = { p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z };
    const Vec3 e1 = { p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z };
    const Vec3 n  = { e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x };
    if (n.z == 0.0f)
        return p[0].z;
    return p[0].z - (n.x * (x - p[0].x) + n.y * (y - p[0].y)) / n.z;
}

// Appends the point (x, y) on the current triangle's plane.
static void AppendOnPlane (const DrapeWalk * w, float x, float y) {
    Vec3 p[3];
    TrnQueryLodTriangle(w->terrain, w->chunk, w->box, w->tri, p);
    *s_line.PushSlot() = Vec3{ x, y, PlaneZ(p, x, y) };
}

// One step across the current triangle, appending where the line leaves
// it; false when the walk of this chunk has ended.
static bool TriangleStep (DrapeWalk * w) {
    Vec3 p[3];
    TrnQueryLodTriangle(w->terrain, w->chunk, w->box, w->tri, p);
    const Vec3 starts[3] = { p[2], p[1], p[0] };
    const Vec3 edges[3]  = { { p[0].x - p[2].x, p[0].y - p[2].y, p[0].z - p[2].z },
                             { p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z },
                             { p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z } };
    // The exit is the crossing farthest along the line. An edge met only
    // where the line is now (its entry, when the walk came in across it)
    // lies behind: the point where the line left the last triangle is
    // already in the collection.
    int   exit  = -1;
    float exitS = 0, exitU = 0;
    for (int i = 0; i < 3; ++i) {
        float s[2], u[2];
        if (!LineEdge(starts[i], edges[i], w->qx, w->qy, w->vx, w->vy, s, u) || !(u[1] > 0.0f))
            continue;
        if (exit < 0 || u[1] > exitU) {
            exit  = i;
            exitS = s[1];
            exitU = u[1];
        }
    }

    if (exit < 0) {
        // The line ends in this triangle: its end on the triangle's plane.
        const float x = w->qx + w->vx, y = w->qy + w->vy;
        *s_line.PushSlot() = Vec3{ x, y, PlaneZ(p, x, y) };
        w->vx = w->vy = 0.0f;
        return false;
    }

    const Vec3 & b = starts[exit];
    const Vec3 & f = edges[exit];
    *s_line.PushSlot() = Vec3{ b.x + exitS * f.x, b.y + exitS * f.y, b.z + exitS * f.z };
    w->qx = b.x + exitS * f.x;
    w->qy = b.y + exitS * f.y;
    w->vx *= 1.0f - exitU;
    w->vy *= 1.0f - exitU;
    // One unit on, into the next triangle.
    const float squared = w->vx * w->vx + w->vy * w->vy;
    if (squared > 0.0f) {
        const float s = MathRecipSqrtFast(squared);
        w->qx += w->vx * s;
        w->qy += w->vy * s;
        w->vx -= w->vx * s;
        w->vy -= w->vy * s;
    }
    if (w->qx < w->west || w->qx > w->east || w->qy < w->south || w->qy > w->north)
        return false;

    u32 box, tri;
    if (!Locate(w, &box, &tri))
        return false;
    if (box != w->box || tri != w->tri) {
        w->box = box;
        w->tri = tri;
        return true;
    }
    // No progress: the rest of the line is taken as one.
    w->qx += w->vx;
    w->qy += w->vy;
    w->vx = w->vy = 0.0f;
    return true;
}

//============================================================================
// The line
//============================================================================
static bool Drape (TrnTerrain * terrain, const Vec2 & start, const Vec2 & end) {
    if (!terrain->chunks.x || !terrain->chunks.y)
        return false;
    const float rect[4] = { terrain->mapRect.x0, terrain->mapRect.y1 - CHUNK_UNITS * (float)terrain->chunks.y,
                            terrain->mapRect.x0 + CHUNK_UNITS * (float)terrain->chunks.x, terrain->mapRect.y1 };
    const u32   dims[2] = { terrain->chunks.x, terrain->chunks.y };
    const float a[2]    = { start.x, start.y };
    const float b[2]    = { end.x, end.y };
    CGridWalker chunks;
    chunks.Init(rect, dims);
    if (!chunks.BeginLine(a, b))
        return false;

    float altitude = 0.0f;
    TrnQueryAltLod(terrain, Circle{ chunks.GetX(), chunks.GetY(), 0.0f }, &altitude);
    *s_line.PushSlot() = Vec3{ chunks.GetX(), chunks.GetY(), altitude };

    const double dx = (double)end.x - start.x, dy = (double)end.y - start.y;
    const double length = sqrt(dx * dx + dy * dy);
    const float  ux = length > 0.0 ? (float)(dx / length) : 0.0f;
    const float  uy = length > 0.0 ? (float)(dy / length) : 0.0f;

    TrnStackCreate(0);
    DrapeWalk w     = {};
    bool      first = true;
    w.terrain       = terrain;
    w.stack     = (u32 *)TrnStackGet(0);
    do {
        const u32  cx = chunks.GetColumn(), cy = chunks.GetRow();
        TrnChunk * chunk = TrnQueryChunk(terrain, cx, cy);
        if (!chunk) {
            first = false;
            continue;
        }
        TrnUpdateFlushChunk(terrain, Coord2u{ cx, cy }, 3);
        w.chunk = chunk;
        w.state = chunk->meshBox;
        ASSERT(w.state);
        w.west  = chunk->origin.x;
        w.north = chunk->origin.y;
        w.east  = w.west + CHUNK_UNITS;
        w.south = w.north - CHUNK_UNITS;
        w.qx    = chunks.GetX();
        w.qy    = chunks.GetY();
        const float remaining = chunks.GetRemaining();
        w.vx = ux * remaining;
        w.vy = uy * remaining;
        if (!Locate(&w, &w.box, &w.tri)) {
            if (!s_lostLogged)
                LogPrint(LOG_ERROR, "TrnQueryLine: point (%f, %f) lies in no box of chunk (%u, %u)", (double)w.qx,
                         (double)w.qy, cx, cy);
            s_lostLogged = true;
            first        = false;
            continue;
        }
        // Past the first chunk, where the line comes in: the previous chunk
        // may have drawn nothing.
        if (!first)
            AppendOnPlane(&w, w.qx, w.qy);
        first = false;
        // The walk of a chunk crosses each of its triangles once at most;
        // one that does not end is cut off, and the next chunk goes on.
        unsigned steps = 0;
        bool     more  = false;
        do {
            if (++steps > s_maxSteps) {
                if (!s_stepsLogged)
                    LogPrint(LOG_ERROR, "TrnQueryLine: the walk of chunk (%u, %u) took over %u steps", cx, cy,
                             s_maxSteps);
                s_stepsLogged = true;
                // Cut where the walk stopped: the line's end lies beyond.
                more = false;
                break;
            }
            more = TriangleStep(&w);
        } while (more && w.vx * w.vx + w.vy * w.vy >= DRAPE_END_SQUARED);
        // The line ends within a few units: its end where it lies.
        if (more && Locate(&w, &w.box, &w.tri))
            AppendOnPlane(&w, w.qx + w.vx, w.qy + w.vy);
    } while (chunks.Step());
    TrnStackFree(0);
    return true;
}

bool TrnQueryLine (TrnTerrain * terrain, const Vec2 & start, const Vec2 & end, TArray<Vec3> * lineVertices) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(lineVertices, "lineVertices");
    // Ends that are no numbers have no track: nothing is collected.
    if (!isfinite(start.x) || !isfinite(start.y) || !isfinite(end.x) || !isfinite(end.y))
        return false;
    s_line.SetCount(0);
    const bool touched = Drape(terrain, start, end);

    const unsigned n = s_line.Count();
    for (unsigned i = 0; i < n; ++i) {
        const Vec3 & p = s_line[i];
        if (n > 2 && i + 1 < n) {
            const Vec3 & q = s_line[i + 1];
            if (!(fabsf(p.x - q.x) > DRAPE_SAME || fabsf(p.y - q.y) > DRAPE_SAME || fabsf(p.z - q.z) > DRAPE_SAME))
                continue;
        }
        lineVertices->Add(p);
    }
    if (lineVertices->Count() < 2) {
        lineVertices->SetCount(2);
        (*lineVertices)[0] = Vec3{ start.x, start.y, 0.0f };
        (*lineVertices)[1] = Vec3{ end.x, end.y, 0.0f };
    }
    return touched;
}

void TrnQueryDrapeFreeBuffers () {
    s_line.Free();
    s_stepsLogged = false;
    s_lostLogged  = false;
}

void TrnQueryDrapeSetStepLimitForTest (unsigned steps) {
    s_maxSteps = steps ? steps : DRAPE_MAX_STEPS;
}
