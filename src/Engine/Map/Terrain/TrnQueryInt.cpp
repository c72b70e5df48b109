// TrnQueryInt: where a segment first meets the ground, walking the chunks and then the cells under its ground track in order.
#include "Engine/Map/Terrain/Terrain.h"
#include "Engine/Map/Terrain/TrnQuery.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Services/GrGridWalk.h"

#include <math.h>

// The longest ray TrnQueryInt follows.
#define TRN_INT_MAX_DISTANCE 40000.0f

// The plane z = 0 seen from above.
static const Plane s_zeroLevel = { 0.0f, 0.0f, -1.0f, 0.0f };

struct Segment {
    Vec3 p0, p1;
    Vec3 d;         // p1 - p0
    Vec3 u;         // its direction, roughly unit; 0 for a point
};

static inline bool IsFinite (const Vec3 & v) {
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

// The crossing of a one-sided plane from above: true with *t when the
// segment passes through it at t >= 0 while running downward against it.
static bool PlaneCrossing (const Plane & plane, const Segment & s, float * t) {
    if (plane.nx * s.u.x + plane.ny * s.u.y + plane.nz * s.u.z > 0.0f)
        return false;
    const float da = plane.nx * s.p0.x + plane.ny * s.p0.y + plane.nz * s.p0.z + plane.d;
    const float db = plane.nx * s.p1.x + plane.ny * s.p1.y + plane.nz * s.p1.z + plane.d;
    if (!((da <= 0.0f || db <= 0.0f) && (da >= 0.0f || db >= 0.0f)))
        return false;
    const float at = da == db ? 0.0f : da / (da - db);
    if (!(at >= 0.0f))
        return false;
    *t = at;
    return true;
}

static bool Overlaps (float s0, float s1, float lo, float hi) {
    const float a = s0 < s1 ? s0 : s1;
    const float b = s0 < s1 ? s1 : s0;
    return (a > lo ? a : lo) <= (b < hi ? b : hi);
}

// The chunk grid's world rectangle {x0, y0, x1, y1}: whole chunks from the
// map rectangle's north-west corner.
static void ChunkGridRect (const TrnTerrain * terrain, float rect[4]) {
    const float units = (float)(CHUNK_SIZE * XY_DIST);
    rect[0] = terrain->mapRect.x0;
    rect[1] = terrain->mapRect.y1 - units * (float)terrain->chunks.y;
    rect[2] = terrain->mapRect.x0 + units * (float)terrain->chunks.x;
    rect[3] = terrain->mapRect.y1;
}

// Whether the segment, over the part of it above the cell's square, stays
// wholly above or wholly below the cell's four corners: then it crosses
// neither of the cell's triangles there (their heights lie between the
// corners'), and the planes need not be made.
static bool AboveOrBelow (const Segment & s, const float bounds[4], float a, float b, float c, float d) {
    float lo = 0.0f, hi = 1.0f;
    for (unsigned axis = 0; axis < 2; ++axis) {
        const float p  = axis ? s.p0.y : s.p0.x;
        const float e  = axis ? s.d.y : s.d.x;
        const float b0 = bounds[axis], b1 = bounds[axis + 2];
        if (e == 0.0f)
            continue;
        float t0 = (b0 - p) / e, t1 = (b1 - p) / e;
        if (t0 > t1) {
            const float t = t0;
            t0            = t1;
            t1            = t;
        }
        lo = t0 > lo ? t0 : lo;
        hi = t1 < hi ? t1 : hi;
    }
    if (!(lo <= hi))
        return false;
    // A little slack: the walk, not this cull, decides at the edges.
    const float margin = 0.01f;
    const float z0 = s.p0.z + lo * s.d.z, z1 = s.p0.z + hi * s.d.z;
    const float segMin = (z0 < z1 ? z0 : z1) - margin, segMax = (z0 < z1 ? z1 : z0) + margin;
    const float groundMin = fminf(fminf(a, b), fminf(c, d)), groundMax = fmaxf(fmaxf(a, b), fmaxf(c, d));
    return segMax < groundMin || segMin > groundMax;
}

// The first hit in one chunk, walking its cells under the track.
static bool ChunkHit (TrnTerrain * terrain, u32 cx, u32 cy, const Segment & s, float * t) {
    const TrnChunkBounds box =
        TrnMapChunkBounds(terrain->mapMgr.ranges, terrain->chunks, Coord2u{ cx, cy }, terrain->mapRect);
    if (!Overlaps(s.p0.x, s.p1.x, box.x0, box.x1) || !Overlaps(s.p0.y, s.p1.y, box.y0, box.y1) ||
        !Overlaps(s.p0.z, s.p1.z, box.min, box.max))
        return false;

    CGridWalker   cells;
    const float   rect[4] = { box.x0, box.y0, box.x1, box.y1 };
    const u32     dims[2] = { CHUNK_SIZE, CHUNK_SIZE };
    const float   a[2]    = { s.p0.x, s.p0.y };
    const float   b[2]    = { s.p1.x, s.p1.y };
    cells.Init(rect, dims);
    if (!cells.BeginLine(a, b))
        return false;
    do {
        const u32 column = CHUNK_SIZE * cx + cells.GetColumn();
        const u32 row    = CHUNK_SIZE * cy + cells.GetRow();
        // A terrain narrower than its chunks has no ground past its cells.
        if (column >= terrain->dims.x || row >= terrain->dims.y)
            continue;
        float bounds[4];
        cells.GetBounds(bounds);
        const float west = bounds[0], south = bounds[1], east = bounds[2], north = bounds[3];
        const Vec3 A = { west, north, TrnQueryHeight(terrain, column, row) };
        const Vec3 B = { east, north, TrnQueryHeight(terrain, column + 1, row) };
        const Vec3 C = { west, south, TrnQueryHeight(terrain, column, row + 1) };
        const Vec3 D = { east, south, TrnQueryHeight(terrain, column + 1, row + 1) };
        if (AboveOrBelow(s, bounds, A.z, B.z, C.z, D.z))
            continue;
        Plane plane;
        float at;
        PlaneFromPointsFast(&plane, A, B, C);
        if (PlaneCrossing(plane, s, &at)) {
            const float x = s.p0.x + at * s.d.x, y = s.p0.y + at * s.d.y;
            if (x >= A.x && y <= A.y && x - B.x <= y - B.y) {
                *t = at;
                return true;
            }
        }
        PlaneFromPointsFast(&plane, B, D, C);
        if (PlaneCrossing(plane, s, &at)) {
            const float x = s.p0.x + at * s.d.x, y = s.p0.y + at * s.d.y;
            if (x <= B.x && y >= D.y && y - C.y <= x - C.x) {
                *t = at;
                return true;
            }
        }
    } while (cells.Step());
    return false;
}

// The segment test: 1 with *t on a hit, 0 (and *t 0) without, -1 when the
// ground track misses the terrain altogether.
static int SegmentTest (TrnTerrain * terrain, const Vec3 & p0, const Vec3 & p1, float * t) {
    if (!terrain->chunks.x || !terrain->chunks.y)
        return -1;
    float       rect[4];
    const u32   dims[2] = { terrain->chunks.x, terrain->chunks.y };
    const float a[2]    = { p0.x, p0.y };
    const float b[2]    = { p1.x, p1.y };
    ChunkGridRect(terrain, rect);
    CGridWalker chunks;
    chunks.Init(rect, dims);
    if (!chunks.BeginLine(a, b))
        return -1;

    Segment s;
    s.p0 = p0;
    s.p1 = p1;
    s.d  = Vec3{ p1.x - p0.x, p1.y - p0.y, p1.z - p0.z };
    const float squared = s.d.x * s.d.x + s.d.y * s.d.y + s.d.z * s.d.z;
    const float scale   = squared > 0.0f ? MathRecipSqrtFast(squared) : 0.0f;
    s.u = Vec3{ s.d.x * scale, s.d.y * scale, s.d.z * scale };

    bool  zeroHit = false;
    float zeroT   = 0.0f;
    if (terrain->flags & TRN_FLAG_CLAMP_ZERO) {
        float at;
        if (PlaneCrossing(s_zeroLevel, s, &at)) {
            const float     x = p0.x + at * s.d.x, y = p0.y + at * s.d.y;
            const TrnRect & m = terrain->mapRect;
            if (x >= m.x0 && x < m.x1 && y >= m.y0 && y < m.y1) {
                zeroHit = true;
                zeroT   = at;
            }
        }
    }

    do {
        float at;
        if (!ChunkHit(terrain, chunks.GetColumn(), chunks.GetRow(), s, &at))
            continue;
        *t = zeroHit && zeroT < at ? zeroT : at;
        return 1;
    } while (chunks.Step());
    *t = zeroHit ? zeroT : 0.0f;
    return zeroHit ? 1 : 0;
}

int TrnQueryInt (TrnTerrain * terrain, const Vec3 & origin, const Vec3 & direction, float * distance) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(distance, "distance");
    // A ray from outside that went bad (no direction, no number) meets
    // nothing rather than walking the whole terrain or nowhere.
    if (!IsFinite(origin) || !IsFinite(direction) || !(*distance >= 0.0f))
        return 0;
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
        return 0;
    const float length = *distance < TRN_INT_MAX_DISTANCE ? *distance : TRN_INT_MAX_DISTANCE;
    const Vec3  end    = { origin.x + direction.x * length, origin.y + direction.y * length,
                           origin.z + direction.z * length };
    if (!IsFinite(end))
        return 0;
    float t;
    if (SegmentTest(terrain, origin, end, &t) <= 0)
        return 0;
    *distance = t * length;
    return 1;
}

int TrnQueryIntFirst (TrnTerrain * terrain, const Vec3 & start, const Vec3 & end, float * fraction) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT_TEXT(fraction, "fraction");
    if (!IsFinite(start) || !IsFinite(end))
        return 0;
    float     t;
    const int result = SegmentTest(terrain, start, end, &t);
    if (result < 0)
        return 0;
    *fraction = t;
    return result;
}
