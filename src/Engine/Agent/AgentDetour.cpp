// AgentDetour: the short sidestep around an agent or obstacle in the way, and the test that a straight step is free.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"

#include <math.h>

// How far past the contact circle a sidestep goes.
#define DETOUR_CLEARANCE 10.0f
// A step is free when no obstacle is met within this many seconds.
#define SEGMENT_MIN_TIME 0.0005f
#define DETOUR_TRACE_POINTS 4

bool AgIsSegmentClear (Agent * agent, const MapPoint & from, const MapPoint & to) {
    AgentContext * context = AgentGetContext();
    AgWorld *      world   = AgentGetWorld(agent->m_world);
    const u32      now     = world->timerQueue.m_time;
    // A set of its own: this runs inside the contact scans, which hold theirs.
    TBitArray & set = context->segmentSet;
    AgMapQuery(&world->map, AGMAP_LINK_PRESENCE, agent->cellRect[AGMAP_LINK_PRESENCE], &set);

    float dx = to.x - from.x, dy = to.y - from.y;
    float m2 = dx * dx + dy * dy;
    if (!(m2 > 0.0f))
        return true;
    float inv     = MathRecipSqrtFast(m2);
    float unit[2] = { dx * inv, dy * inv };
    for (int index = set.FindSet(0); index >= 0; index = set.FindSet((unsigned)(index + 1) / 32,
                                                                         ~0u << ((index + 1) % 32))) {
        if ((AgentId)index == agent->id)
            continue;
        ASSERT_TEXT(index, "index");
        Agent * other = AgentFindOrNull(agent->m_world, (AgentId)index);
        ASSERT_TEXT(other, "checkPtr");
        ASSERT_TEXT(!(other->m_flags & AGENT_FLAG_INVISIBLE), "!(checkPtr->m_flags & AGENT_FLAG_INVISIBLE)");
        MapPoint q  = AgOtherPosition(other, now, context->worldDims);
        float    qx = q.x - from.x, qy = q.y - from.y;
        float    q2 = qx * qx + qy * qy;
        if (!(q2 > 0.0f))
            continue;
        float qi = MathRecipSqrtFast(q2);
        if (unit[0] * qx * qi + unit[1] * qy * qi > 0.5f && AgCombinedRadiusSq(agent, other) >= q2)
            return false;
    }
    float speed       = agent->maxSpeed * agent->moveSpeed;
    float velocity[2] = { unit[0] * speed, unit[1] * speed };
    return AgCastObstacles(agent, from, velocity) >= SEGMENT_MIN_TIME;
}

MapPoint ComputeDetour (Agent * agent, const MapPoint & p, const MapPoint & centre, float r2) {
    const MapPoint & target = agent->m_targetPoint;
    ASSERT_TEXT(AgentPointIsValid(target), "m_targetPoint.position != AGENT_INVALID_POSITION");
    ASSERT_TEXT(target.x != p.x || target.y != p.y, "m_targetPoint.position != point.position");
    const MapPoint none = AgentInvalidPoint();

    float cx = target.x - centre.x, cy = target.y - centre.y;
    if (r2 > cx * cx + cy * cy)
        return none;   // the target lies inside the contact circle

    float lx = target.x - p.x, ly = target.y - p.y;
    float inv = MathRecipSqrtFast(lx * lx + ly * ly);
    float nx = ly * inv, ny = -lx * inv;
    float s  = nx * centre.x + ny * centre.y - (nx * p.x + ny * p.y);
    float root = MathSqrt(r2);
    // The centre touches the agent, so it lies within the contact radius of
    // the line; the fast roots may put it a little beyond for large radii.
    float side = fabsf(s);
    if (side > root)
        side = root;
    float k = root + DETOUR_CLEARANCE - side;

    float vx = agent->velocity[0], vy = agent->velocity[1];
    float v2 = vx * vx + vy * vy;
    if (!(v2 > 0.0f))
        return none;
    float vi = MathRecipSqrtFast(v2);
    float dir[2];
    if (s >= 0.0f) {
        dir[0] = -vy * vi;
        dir[1] = vx * vi;
    }
    else {
        dir[0] = vy * vi;
        dir[1] = -vx * vi;
    }
    MapPoint detour = { p.x + k * dir[0], p.y + k * dir[1], p.plane, 0 };

    // Accepted only on free ground of the same plane, inside the world.
    if (!AgentInWorldDims(detour) || !MapIsCreated())
        return none;
    if (!MapPathIsPointClear(detour))
        return none;
    if (!AgIsSegmentClear(agent, p, detour))
        return none;
    MapPoint points[DETOUR_TRACE_POINTS];
    unsigned count = 0;
    MapPathTrace(p, Vec2{ detour.x - p.x, detour.y - p.y }, 1, DETOUR_TRACE_POINTS, &count, points);
    for (unsigned i = 0; i < count; ++i)
        if (points[i].plane != p.plane)
            return none;
    return detour;
}
