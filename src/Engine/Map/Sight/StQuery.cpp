// StQuery: a line, thin or thick, walked down the sight tree and clipped against the solids of the placements it meets.
#include "Engine/Map/Sight/StInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// Keeps a contact on a plane the line only grazes.
static const float ST_EPSILON = 0.00000001f;

struct StQuery {
    StSight *       sight;
    const StData *  data;
    Vec3            start;
    Vec3            end;
    u32             mask;
    float           radius;
    float           best;
    bool            firstContactEnds;   // no fraction asked: any contact answers
    bool            stop;
};

static u32 ReadU32 (const u8 * p) {
    u32 value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

static float ReadF32 (const u8 * p) {
    float value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

static Vec3 Transform (const float m[3][4], const Vec3 & p) {
    return Vec3 { m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                  m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                  m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3] };
}

static float PlaneDistance (const Plane & plane, const Vec3 & p) {
    return plane.nx * p.x + plane.ny * p.y + plane.nz * p.z + plane.d;
}

// The line s-e clipped against the solid's planes, each moved outward by
// radius. A thin line (radius 0) that starts inside the solid is not stopped
// by it; a thick one is stopped at once. Only planes that face the movement
// narrow a thick line's interval.
static bool SolidContact (const u8 * planes, u32 count, const Vec3 & s, const Vec3 & e, float radius, float * t) {
    const bool thick        = radius > 0;
    const Vec3 move         = { e.x - s.x, e.y - s.y, e.z - s.z };
    float      tEnter       = -1;
    float      tExit        = 1;
    bool       startOutside = false;
    bool       endOutside   = false;
    for (u32 i = 0; i < count; ++i) {
        Plane plane;
        MemCopy(&plane, planes + i * ST_PLANE_BYTES, sizeof(plane));
        plane.d -= radius;
        const float ds = PlaneDistance(plane, s);
        const float de = PlaneDistance(plane, e);
        if (ds > 0 && de > 0)
            return false;
        if (ds > 0)
            startOutside = true;
        const bool narrows = !(ds < 0 && de < 0) &&
                             (!thick || plane.nx * move.x + plane.ny * move.y + plane.nz * move.z < 0);
        if (narrows) {
            if (ds > de) {
                const float enter = (ds - ST_EPSILON) / (ds - de);
                if (enter > tEnter)
                    tEnter = enter;
            }
            else {
                const float exit = (ds + ST_EPSILON) / (ds - de);
                if (exit < tExit)
                    tExit = exit;
            }
        }
        if (de > 0)
            endOutside = true;
    }
    if (!startOutside) {
        if (!thick)
            return false;
        *t = 0;
        return true;
    }
    if ((tEnter >= tExit && endOutside) || tEnter <= -1)
        return false;
    *t = tEnter > 0 ? tEnter : 0;
    return true;
}

static void TestNode (StQuery * q, const u8 * node) {
    const StData * data    = q->data;
    const u32      count   = ReadU32(node + 12);
    const u32      counter = q->sight->counter;
    u32 *          stamps  = q->sight->stamps.Data();
    const u8 *     models  = data->models.Data();
    for (u32 i = 0; i < count; ++i) {
        const u32 index = ReadU32(node + ST_NODE_HEAD_BYTES + i * 4);
        if (stamps[index] == counter)
            continue;
        stamps[index]                 = counter;
        ++q->sight->placementTests;
        const StPlacement & placement = data->placements[index];
        const u32           state     = q->sight->states[index];
        ASSERT_TEXT(placement.model < data->models.Count(), "placement->model < data->models.Count()");
        const Vec3 s      = Transform(placement.matrix, q->start);
        const Vec3 e      = Transform(placement.matrix, q->end);
        const u8 * model  = models + placement.model;
        const u32  solids = ReadU32(model);
        for (u32 k = 0; k < solids; ++k) {
            const u32 offset = ReadU32(model + ST_MODEL_HEAD_BYTES + k * 4);
            ASSERT_TEXT(offset < data->models.Count(), "model->solids[s] < data->models.Count()");
            const u8 * solid = models + offset;
            const u32  flags = ReadU32(solid);
            if (!(flags & q->mask & ST_SOLID_CLASSES))
                continue;
            if ((flags & ST_SOLID_STATE_1) && state != 1)
                continue;
            if ((flags & ST_SOLID_STATE_2) && state != 2)
                continue;
            float t;
            if (!SolidContact(solid + ST_SOLID_HEAD_BYTES, ReadU32(solid + 4), s, e, q->radius, &t) || t >= q->best)
                continue;
            q->best = t;
            if (q->firstContactEnds) {
                q->stop = true;
                return;
            }
        }
    }
}

static Vec3 Lerp (const Vec3 & a, const Vec3 & b, float u) {
    return Vec3 { a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u };
}

// The piece s-e (which only steers the descent) cut where it crosses the
// split, each part walked thin by the child on its side.
static void WalkThin (StQuery * q, u32 offset, unsigned axis, const Vec3 & s, const Vec3 & e);

static void WalkParts (StQuery * q, u32 first, u32 second, unsigned axis, const Vec3 & s, const Vec3 & e, float ds,
                       float de) {
    const unsigned next = axis ^ 1;
    // Parallel to the split: no cut point, and each side gets the whole piece.
    const Vec3 mid = ds == de ? e : Lerp(s, e, ds / (ds - de));
    const Vec3 & firstFrom  = ds == de ? s : ds < de ? s : mid;
    const Vec3 & firstTo    = ds == de ? e : ds < de ? mid : e;
    const Vec3 & secondFrom = ds == de ? s : ds < de ? mid : s;
    const Vec3 & secondTo   = ds == de ? e : ds < de ? e : mid;
    if (ds < de) {
        if (first)
            WalkThin(q, first, next, firstFrom, firstTo);
        if (second && !q->stop)
            WalkThin(q, second, next, secondFrom, secondTo);
    }
    else {
        if (second)
            WalkThin(q, second, next, secondFrom, secondTo);
        if (first && !q->stop)
            WalkThin(q, first, next, firstFrom, firstTo);
    }
}

static void WalkThin (StQuery * q, u32 offset, unsigned axis, const Vec3 & s, const Vec3 & e) {
    const u8 * node = q->data->tree.Data() + offset;
    TestNode(q, node);
    if (q->stop)
        return;
    const u32   first  = ReadU32(node);
    const u32   second = ReadU32(node + 4);
    const float split  = ReadF32(node + 8);
    const float ds     = (axis ? s.y : s.x) - split;
    const float de     = (axis ? e.y : e.x) - split;
    if (ds > 0 && de > 0) {
        if (second)
            WalkThin(q, second, axis ^ 1, s, e);
    }
    else if (ds <= 0 && de <= 0) {
        if (first)
            WalkThin(q, first, axis ^ 1, s, e);
    }
    else
        WalkParts(q, first, second, axis, s, e, ds, de);
}

// Keeps a margin of the radius about the split until the first cut; below it
// the descent is thin, while every solid test stays thick.
static void WalkThick (StQuery * q, u32 offset, unsigned axis, const Vec3 & s, const Vec3 & e) {
    const u8 * node = q->data->tree.Data() + offset;
    TestNode(q, node);
    if (q->stop)
        return;
    const u32   first  = ReadU32(node);
    const u32   second = ReadU32(node + 4);
    const float split  = ReadF32(node + 8);
    const float r      = q->radius;
    const float ds     = (axis ? s.y : s.x) - split;
    const float de     = (axis ? e.y : e.x) - split;
    if (ds > r && de > r) {
        if (second)
            WalkThick(q, second, axis ^ 1, s, e);
    }
    else if (ds <= -r && de <= -r) {
        if (first)
            WalkThick(q, first, axis ^ 1, s, e);
    }
    else
        WalkParts(q, first, second, axis, s, e, ds, de);
}

bool StQueryLine (StSight * sight, const Vec3 & start, const Vec3 & end, u32 classMask, float * fraction,
                  float radius) {
    ASSERT_TEXT(sight, "sight");
    const StData * data = sight->data;
    if (!data->tree.Count())
        return false;
    StQuery q;
    q.sight            = sight;
    q.data             = data;
    q.start            = start;
    q.end              = end;
    q.mask             = classMask ? classMask : ST_CLASS_DEFAULT;
    q.radius           = radius > 0 ? radius : 0;
    q.best             = 1;
    q.firstContactEnds = !fraction;
    q.stop             = false;
    // Stamps of 0 are those of placements never tested: a counter come round
    // to 0 starts the stamps afresh.
    if (!++sight->counter) {
        if (sight->stamps.Count())
            MemZero(sight->stamps.Data(), sight->stamps.Count() * sizeof(u32));
        sight->counter = 1;
    }
    if (radius > 0)
        WalkThick(&q, 0, 0, start, end);
    else
        WalkThin(&q, 0, 0, start, end);
    if (fraction)
        *fraction = q.best;
    return q.best < 1;
}
