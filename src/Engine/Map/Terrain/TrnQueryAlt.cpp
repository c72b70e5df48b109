// TrnQueryAlt: the highest ground under a circle, over the full-resolution cells or over the drawn level-of-detail triangles.
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnQuery.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

#include <math.h>

// Circles smaller than this are as wide as it: a point stands on the
// triangles around it.
#define TRN_MIN_RADIUS 1.0f

// Stack blocks of the level-of-detail walk, as 32-bit entries.
#define STACK_ENTRIES (TRN_STACK_BYTES / sizeof(u32))

//============================================================================
// Circle against edge and triangle
//============================================================================
bool TrnQueryCircleEdge (const Vec3 & p, const Vec3 & e, float r, float * m) {
    // An end inside the circle is ground under it whether or not the
    // other end is: a peak whose edges all leave the circle still counts.
    const bool in0 = TrnQueryInCircle(p.x, p.y, r);
    const bool in1 = TrnQueryInCircle(p.x + e.x, p.y + e.y, r);
    if (in0 && *m > p.z)
        *m = p.z;
    if (in1 && *m > p.z + e.z)
        *m = p.z + e.z;
    if (in0 && in1)
        return true;

    const float a    = e.x * e.x + e.y * e.y;
    const float b    = 2.0f * (p.x * e.x + p.y * e.y);
    const float c    = p.x * p.x + p.y * p.y - r * r;
    const float disc = b * b - 4.0f * a * c;
    if (!(disc >= 0.0f))
        return false;
    float s = sqrtf(disc);
    float t1, t2;
    if (a != 0.0f) {
        t1 = (-b - s) / (2.0f * a);
        t2 = (s - b) / (2.0f * a);
    }
    else {
        // No horizontal extent: no parameter of it is usable.
        if (b > 0.0f)
            s = -s;
        t1 = -1.0f;
        t2 = 2.0f * c / (s - b);
    }
    bool        reached = false;
    const float ts[2]   = { t2, t1 };
    for (float t : ts) {
        if (t >= 0.0f && t <= 1.0f) {
            const float z = p.z + t * e.z;
            if (*m > z)
                *m = z;
            reached = true;
        }
    }
    return reached || in0 || in1;
}

// The point of the circle's rim where the plane a u + b v + c z + d = 0 has
// its least z, in the plane's own axes u, v (a not 0).
static void RimAlong (float a, float b, float c, float d, float r, float * u, float * v, float * z) {
    const float k  = b / a;
    const float q  = a + b * k;
    const float w  = (r * q / c) / sqrtf(1.0f + k * k);
    const float e  = d / c;
    const float z0 = -w - e, z1 = w - e;
    *z = z0 < z1 ? z0 : z1;
    *u = -(c * *z + d) / q;
    *v = k * *u;
}

// The point of the circle's rim where the plane n . p + d = 0 (not
// horizontal) has its least z.
static Vec3 RimPoint (const Vec3 & n, float d, float r) {
    Vec3 out;
    if (n.x != 0.0f)
        RimAlong(n.x, n.y, n.z, d, r, &out.x, &out.y, &out.z);
    else {
        ASSERT_TEXT(n.y != 0.0f, "plane.y");
        RimAlong(n.y, n.x, n.z, d, r, &out.y, &out.x, &out.z);
    }
    return out;
}

static inline Vec3 Sub (const Vec3 & a, const Vec3 & b) {
    return Vec3{ a.x - b.x, a.y - b.y, a.z - b.z };
}

static inline Vec3 Cross (const Vec3 & a, const Vec3 & b) {
    return Vec3{ a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

int TrnQueryCircleTriangle (const Vec3 & p0, const Vec3 & p1, const Vec3 & p2, float r, unsigned flags,
                            float * altitude, Vec3 * normal) {
    // No point of the triangle lies higher than its highest corner: one no
    // higher than the ground found so far cannot raise it.
    if ((flags & TRN_QUERY_ALTITUDE) && fminf(fminf(p0.z, p1.z), p2.z) >= *altitude)
        flags &= ~TRN_QUERY_ALTITUDE;
    float m = INFINITY;
    // Every edge is tested: each lowers m.
    bool reached = TrnQueryCircleEdge(p0, Sub(p1, p0), r, &m);
    reached      = TrnQueryCircleEdge(p1, Sub(p2, p1), r, &m) || reached;
    reached      = TrnQueryCircleEdge(p2, Sub(p0, p2), r, &m) || reached;
    const Vec3 n = Cross(Sub(p2, p1), Sub(p0, p1));

    // Without an edge in it the circle lies wholly inside the triangle, or
    // misses it.
    if (reached || TrnQueryInTriangle(p0, p1, p2, 0.0f, 0.0f)) {
        if (flags & TRN_QUERY_ALTITUDE) {
            if (*altitude > m)
                *altitude = m;
            // The rim point does not depend on the normal's length: the
            // plane is taken as it comes.
            if (n.z != 0.0f) {
                const float d = -(n.x * p0.x + n.y * p0.y + n.z * p0.z);
                if (n.x == 0.0f && n.y == 0.0f) {
                    if (*altitude > p0.z)
                        *altitude = p0.z;
                }
                else {
                    const Vec3 rim = RimPoint(n, d, r);
                    if ((!reached || TrnQueryInTriangle(p0, p1, p2, rim.x, rim.y)) && *altitude > rim.z)
                        *altitude = rim.z;
                }
            }
        }
    }
    else
        return 0;

    if (flags & TRN_QUERY_NORMAL) {
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        if (squared > 0.0f) {
            const float s = MathRecipSqrtFast(squared);
            normal->x += n.x * s;
            normal->y += n.y * s;
            normal->z += n.z * s;
        }
    }
    return 1;
}

//============================================================================
// Full resolution
//============================================================================
// The cells of the range inside chunk (cx, cy), each as its two triangles.
static int ChunkCells (TrnTerrain * terrain, u32 cx, u32 cy, const TrnCellRange & range, const Circle & circle,
                       float r, unsigned flags, float * altitude, Vec3 * normal) {
    const u32 first = CHUNK_SIZE * cx, top = CHUNK_SIZE * cy;
    const u32 c0 = range.c0 > first ? range.c0 : first;
    const u32 c1 = range.c1 < first + CHUNK_SIZE ? range.c1 : first + CHUNK_SIZE;
    const u32 r0 = range.r0 > top ? range.r0 : top;
    const u32 r1 = range.r1 < top + CHUNK_SIZE ? range.r1 : top + CHUNK_SIZE;
    if (c0 >= c1 || r0 >= r1)
        return 0;
    const TrnRect & m     = terrain->mapRect;
    int             found = 0;
    for (u32 row = r0; row < r1; ++row) {
        const float y  = m.y1 - (float)XY_DIST * (float)row - circle.y;
        float       hA = TrnQueryHeight(terrain, c0, row);
        float       hC = TrnQueryHeight(terrain, c0, row + 1);
        for (u32 column = c0; column < c1; ++column) {
            const float x  = m.x0 + (float)XY_DIST * (float)column - circle.x;
            const float hB = TrnQueryHeight(terrain, column + 1, row);
            const float hD = TrnQueryHeight(terrain, column + 1, row + 1);
            // A cell whose square lies wholly beyond the circle has no
            // triangle touching it: the square's nearest point to the
            // centre tells.
            const float nx = x > 0.0f ? x : x + XY_DIST < 0.0f ? x + XY_DIST : 0.0f;
            const float ny = y < 0.0f ? y : y - XY_DIST > 0.0f ? y - XY_DIST : 0.0f;
            // Once something is found, a cell no higher than the ground so
            // far matters only to the normal.
            const bool useful = !found || (flags & TRN_QUERY_NORMAL) ||
                                fminf(fminf(hA, hB), fminf(hC, hD)) < *altitude;
            if (useful && nx * nx + ny * ny <= r * r) {
                const Vec3 A = { x, y, hA }, B = { x + XY_DIST, y, hB };
                const Vec3 C = { x, y - XY_DIST, hC }, D = { x + XY_DIST, y - XY_DIST, hD };
                found |= TrnQueryCircleTriangle(A, B, C, r, flags, altitude, normal);
                found |= TrnQueryCircleTriangle(B, D, C, r, flags, altitude, normal);
            }
            hA = hB;
            hC = hD;
        }
    }
    return found;
}

// A circle's radius as the queries take it; false for one that is negative
// or no number (a position from outside gone bad: the query misses).
static bool QueryRadius (const Circle & circle, float * r) {
    if (!(circle.radius >= 0.0f) || !isfinite(circle.x) || !isfinite(circle.y))
        return false;
    *r = circle.radius > TRN_MIN_RADIUS ? circle.radius : TRN_MIN_RADIUS;
    return true;
}

int TrnQueryAlt (TrnTerrain * terrain, const Circle & circle, float * altitude, Vec3 * normal) {
    ASSERT_TEXT(terrain, "terrain");
    float        r;
    TrnCellRange range;
    if (!QueryRadius(circle, &r) || !TrnQueryCellRange(terrain, circle.x, circle.y, r, &range)) {
        if (altitude)
            *altitude = 0.0f;
        return 0;
    }
    // The altitude is followed even when only the normal is asked for: the
    // zero-level clamp must know whether the ground lies below zero.
    const unsigned flags  = TRN_QUERY_ALTITUDE | (normal ? TRN_QUERY_NORMAL : 0u);
    float          lowest = INFINITY;
    Vec3           sum    = { 0, 0, 0 };
    int            found  = 0;
    for (u32 cy = range.y0; cy < range.y1; ++cy)
        for (u32 cx = range.x0; cx < range.x1; ++cx)
            found |= ChunkCells(terrain, cx, cy, range, circle, r, flags, &lowest, &sum);

    if (lowest > 0.0f && (terrain->flags & TRN_FLAG_CLAMP_ZERO)) {
        if (altitude)
            *altitude = 0.0f;
        if (normal)
            *normal = Vec3{ 0, 0, -1 };
        return 1;
    }
    if (!found) {
        if (altitude)
            *altitude = 0.0f;
        if (normal)
            *normal = Vec3{ 0, 0, 0 };
        return 0;
    }
    if (altitude)
        *altitude = lowest;
    if (normal) {
        const float squared = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
        const float s       = squared > 0.0f ? MathRecipSqrtFast(squared) : 0.0f;
        *normal             = Vec3{ sum.x * s, sum.y * s, sum.z * s };
    }
    return found;
}

//============================================================================
// The drawn surface
//============================================================================
// The box square of box b relative to the circle's centre.
struct BoxSquare {
    float x0, y0, size;     // west, north, side
};

static BoxSquare BoxOf (const TrnChunk * chunk, unsigned b, const Circle & circle) {
    return BoxSquare{ chunk->origin.x + (float)XY_DIST * (float)s_boxOrigin[b].x - circle.x,
                      chunk->origin.y - (float)XY_DIST * (float)s_boxOrigin[b].y - circle.y,
                      (float)XY_DIST * (float)s_boxSize[b] };
}

// 0: the box misses the circle; 1: it may touch it; 2: it lies wholly inside
// and has lowered the altitude by its peak.
static int BoxTest (TrnTerrain * terrain, const TrnChunk * chunk, unsigned b, const Circle & circle, float r,
                    float * altitude) {
    const BoxSquare q = BoxOf(chunk, b, circle);
    const float     x1 = q.x0 + q.size, y1 = q.y0 - q.size;
    const bool in[4] = { TrnQueryInCircle(q.x0, q.y0, r), TrnQueryInCircle(x1, q.y0, r),
                         TrnQueryInCircle(q.x0, y1, r), TrnQueryInCircle(x1, y1, r) };
    if (in[0] && in[1] && in[2] && in[3]) {
        float z;
        if (s_boxSize[b] == 1) {
            const TrnBoxCoord o = s_boxOrigin[b];
            z = TrnQueryChunkHeight(terrain, chunk, o.x, o.y);
            const float others[3] = { TrnQueryChunkHeight(terrain, chunk, o.x + 1, o.y),
                                      TrnQueryChunkHeight(terrain, chunk, o.x, o.y + 1),
                                      TrnQueryChunkHeight(terrain, chunk, o.x + 1, o.y + 1) };
            for (float h : others)
                z = h < z ? h : z;
        }
        else
            z = TrnQueryPeakHeight(terrain, chunk, b);
        if (*altitude > z)
            *altitude = z;
        return 2;
    }
    if (in[0] || in[1] || in[2] || in[3])
        return 1;
    const float lx = -r > q.x0 ? -r : q.x0, hx = r < x1 ? r : x1;
    const float ly = -r > y1 ? -r : y1, hy = r < q.y0 ? r : q.y0;
    return lx < hx && ly < hy;
}

// The level-of-detail triangles of one chunk object under the circle.
static int ChunkLod (TrnTerrain * terrain, const TrnChunk * chunk, const Circle & circle, float r, float * altitude) {
    const TrnChunkBox * state = chunk->meshBox;
    ASSERT(state);
    u32 *    stack = (u32 *)TrnStackGet(0);
    u32 *    list  = (u32 *)TrnStackGet(1);
    unsigned depth = 0, listed = 0;
    int      found = 0;
    if (!IsBoxSplit(state, 0))
        list[listed++] = 0;
    else {
        for (u32 child = 4; child >= 1; --child)
            stack[depth++] = child;
        while (depth) {
            const u32 b      = stack[--depth];
            const int result = BoxTest(terrain, chunk, b, circle, r, altitude);
            if (result == 2)
                found = 1;
            if (result != 1)
                continue;
            if (b < TRN_QUERY_SPLIT_BOXES && IsBoxSplit(state, b)) {
                ASSERT(depth + 4 <= STACK_ENTRIES);
                for (u32 child = 4 * b + 4; child >= 4 * b + 1; --child)
                    stack[depth++] = child;
            }
            else {
                ASSERT(listed < STACK_ENTRIES);
                list[listed++] = b;
            }
        }
    }

    for (unsigned i = 0; i < listed; ++i) {
        const u32 b = list[i];
        depth       = 0;
        stack[depth++] = 1;
        stack[depth++] = 0;
        while (depth) {
            const u32  t     = stack[--depth];
            const bool inner = TrnQueryTriIsInner(state, b, t);
            Vec3       p[3];
            TrnQueryLodTriangle(terrain, chunk, b, t, p);
            for (Vec3 & v : p) {
                v.x -= circle.x;
                v.y -= circle.y;
            }
            if (!TrnQueryCircleTriangle(p[0], p[1], p[2], r, inner ? 0u : TRN_QUERY_ALTITUDE, altitude, nullptr))
                continue;
            if (!inner) {
                found = 1;
                continue;
            }
            ASSERT(depth + 2 <= STACK_ENTRIES);
            stack[depth++] = 2 * t + 3;
            stack[depth++] = 2 * t + 2;
        }
    }
    return found;
}

int TrnQueryAltLod (TrnTerrain * terrain, const Circle & circle, float * altitude) {
    ASSERT_TEXT(terrain, "terrainPtr");
    ASSERT_TEXT(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(altitude, "altitude");
    float        r;
    TrnCellRange range;
    if (!QueryRadius(circle, &r) || !TrnQueryCellRange(terrain, circle.x, circle.y, r, &range)) {
        *altitude = 0.0f;
        return 0;
    }
    TrnStackCreate(0);
    TrnStackCreate(1);
    float lowest = INFINITY;
    int   found  = 0;
    for (u32 cy = range.y0; cy < range.y1; ++cy) {
        for (u32 cx = range.x0; cx < range.x1; ++cx) {
            TrnChunk * chunk = TrnQueryChunk(terrain, cx, cy);
            if (!chunk) {
                found |= ChunkCells(terrain, cx, cy, range, circle, r, TRN_QUERY_ALTITUDE, &lowest, nullptr);
                continue;
            }
            TrnUpdateFlushChunk(terrain, Coord2u{ cx, cy }, 3);
            found |= ChunkLod(terrain, chunk, circle, r, &lowest);
        }
    }
    TrnStackFree(1);
    TrnStackFree(0);

    if (lowest > 0.0f && (terrain->flags & TRN_FLAG_CLAMP_ZERO)) {
        *altitude = 0.0f;
        return 1;
    }
    *altitude = found ? lowest : 0.0f;
    return found;
}
