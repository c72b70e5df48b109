// AgentContact: an agent's predicted cell, obstacle and agent-contact events, and what a contact does to its walk.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Math.h"

#include <math.h>

// Events lie at most this far ahead, so that long walks are looked at again.
#define EVENT_HORIZON_MS 60000.0f
// An obstacle further off than this in seconds is none.
#define OBSTACLE_NEVER_S 536870.9375f

static u32 NonZeroTime (u32 t) {
    return t ? t : 1;
}

static bool IsZero (const float v[2]) {
    return v[0] == 0.0f && v[1] == 0.0f;
}

static AgentContext * Context () {
    return AgentGetContext();
}

static AgMap * WorldMap (const Agent * agent) {
    return &AgentGetWorld(agent->m_world)->map;
}

static bool IsSolid (const Agent * agent) {
    return (agent->m_flags & AGENT_FLAG_SOLID) != 0;
}

// ms until an event t seconds ahead: rounded up, at least 1, at most the horizon.
static u32 EventMs (float seconds) {
    float ms = seconds * 1000.0f;
    if (ms > EVENT_HORIZON_MS)
        ms = EVENT_HORIZON_MS;
    u32 whole = (u32)ceilf(ms);
    return whole ? whole : 1;
}

float AgPresenceRadius (const Agent * agent) {
    return Context()->def[agent->def].spacing * 0.5f + agent->m_boundingRadius;
}

// A candidate of a scan: present in the map, so it exists and is seen.
static Agent * Candidate (const Agent * agent, int index) {
    ASSERT_TEXT(index, "index");
    Agent * other = AgentFindOrNull(agent->m_world, (AgentId)index);
    ASSERT_TEXT(other, "checkPtr");
    ASSERT_TEXT(!(other->m_flags & AGENT_FLAG_INVISIBLE), "!(checkPtr->m_flags & AGENT_FLAG_INVISIBLE)");
    return other;
}

// Where another agent is at its world's time. Its segment end fires at its
// time, so the clock never passes it; the segment point stands in should it.
MapPoint AgOtherPosition (const Agent * other, u32 now, const float dims[4]) {
    if (AgIsMoving(other) && (int)(now - other->m_timeStopMovement) > 0)
        return other->m_segmentPoint;
    return AgEvaluateAt(other, now, dims);
}

float AgCombinedRadiusSq (const Agent * a, const Agent * b) {
    float r;
    if (a->def == b->def) {
        if (a->teamToken && a->teamToken == b->teamToken && a->targetAgent != b->id && b->targetAgent != a->id) {
            float team = a->m_teamRadius < b->m_teamRadius ? a->m_teamRadius : b->m_teamRadius;
            r          = 2.0f * team;
        }
        else {
            r = a->m_boundingRadius + b->m_boundingRadius + Context()->def[a->def].spacing;
        }
    }
    else {
        r = a->m_boundingRadius + b->m_boundingRadius;
    }
    return r * r;
}

float TimeToContact (float d2, float w2, float dot, float r2) {
    if (w2 == 0.0f)
        return (float)HUGE_VAL;
    float c = d2 - r2;
    ASSERT(c >= 0);
    float disc = dot * dot - w2 * c;
    if (disc <= 0.0f)
        return (float)HUGE_VAL;
    float t = (-dot - sqrtf(disc)) / w2;
    if (t < 0.0f)
        return (float)HUGE_VAL;
    return t;
}

//============================================================================
// Cells
//============================================================================
static bool RectIsEmpty (const AgRect & rect) {
    return rect.x1 <= rect.x0 || rect.y1 <= rect.y0;
}

bool AgUpdateCells (Agent * agent, u32 now, const MapPoint & p) {
    const bool inWorld   = AgIsInWorld(agent) && AgentPointIsValid(p);
    const bool invisible = (agent->m_flags & AGENT_FLAG_INVISIBLE) != 0;
    const float r0       = AgPresenceRadius(agent);
    AgRect presence      = { 0, 0, 0, 0 };
    AgRect watch         = { 0, 0, 0, 0 };
    if (inWorld) {
        if (!invisible)
            presence = AgMapRectForCircle(p, r0);
        watch = AgMapRectForCircle(p, r0);
    }
    AgMap * map    = WorldMap(agent);
    bool    moved0 = AgMapMove(map, AGMAP_LINK_PRESENCE, agent->id, &agent->cellRect[AGMAP_LINK_PRESENCE], presence);
    bool    moved1 = AgMapMove(map, AGMAP_LINK_WATCH, agent->id, &agent->cellRect[AGMAP_LINK_WATCH], watch);

    agent->timeCellEvent = 0;
    if (!inWorld || IsZero(agent->velocity))
        return moved0 || moved1;
    u32 best = 0;
    bool any = false;
    const float pos[2] = { p.x, p.y };
    for (int axis = 0; axis < 2; ++axis) {
        float v = agent->velocity[axis];
        if (v == 0.0f)
            continue;
        bool  have = false;
        float d    = 0.0f;
        for (unsigned link = 0; link < LINKS; ++link) {
            if (link == AGMAP_LINK_PRESENCE && invisible)
                continue;
            const AgRect & rect = agent->cellRect[link];
            if (RectIsEmpty(rect))
                continue;
            float lo   = (float)(axis ? rect.y0 : rect.x0) * (float)CELL_SIZE;
            float hi   = (float)(axis ? rect.y1 : rect.x1) * (float)CELL_SIZE;
            float edge = v > 0.0f ? hi - (pos[axis] + r0) : (pos[axis] - r0) - lo;
            if (!have || edge < d)
                d = edge;
            have = true;
        }
        if (!have)
            continue;
        u32 ms = d < 0.0f ? 0 : EventMs(d / fabsf(v));
        if (!any || ms < best)
            best = ms;
        any = true;
    }
    if (any)
        agent->timeCellEvent = NonZeroTime(now + best);
    return moved0 || moved1;
}

//============================================================================
// Obstacles
//============================================================================
// The map's obstacles ahead of the agent's circle, in seconds; none without a map.
static float CastObstacles (const Agent * agent, const MapPoint & from, const float velocity[2], float centre[2],
                            float * radius) {
    centre[0] = (float)HUGE_VAL;
    centre[1] = (float)HUGE_VAL;
    *radius   = 0.0f;
    if (!MapIsCreated())
        return (float)HUGE_VAL;
    const AgRect & rect      = agent->cellRect[AGMAP_LINK_PRESENCE];
    const float    limits[4] = { (float)rect.x0 * CELL_SIZE, (float)rect.y0 * CELL_SIZE, (float)rect.x1 * CELL_SIZE,
                                 (float)rect.y1 * CELL_SIZE };
    const float    start[2]  = { from.x, from.y };
    return MapPathCastObstacles(start, velocity, agent->m_boundingRadius, limits, centre, radius);
}

float AgCastObstacles (const Agent * agent, const MapPoint & from, const float velocity[2]) {
    float centre[2], radius;
    return CastObstacles(agent, from, velocity, centre, &radius);
}

bool AgCheckObstacles (Agent * agent, u32 now, const MapPoint & p) {
    bool met = false;
    for (;;) {
        if (IsZero(agent->velocity) || !IsSolid(agent)) {
            agent->timeObstacleEvent = 0;
            return met;
        }
        float centre[2], obstacleRadius;
        float t = CastObstacles(agent, p, agent->velocity, centre, &obstacleRadius);
        ASSERT_TEXT(t >= 0, "timeToEvent >= 0");
        ASSERT_TEXT(t == (float)HUGE_VAL || centre[0] != agent->m_point.x || centre[1] != agent->m_point.y,
                    "(timeToEvent == (float)HUGE_VAL) || (m_point.position != obstacleCenter)");
        u32 ms = t > OBSTACLE_NEVER_S ? AGENT_MAX_DELAY : (u32)MathRoundPos(t * 1000.0f);
        if (ms) {
            agent->timeObstacleEvent = ms == AGENT_MAX_DELAY ? 0 : NonZeroTime(now + ms);
            return met;
        }

        // Touching one now.
        met      = true;
        float R  = agent->m_boundingRadius + obstacleRadius;
        float tx = agent->m_targetPoint.x - centre[0];
        float ty = agent->m_targetPoint.y - centre[1];
        if (!(agent->m_flags & AGENT_FLAG_PASS_TARGET_OBSTACLE) && tx * tx + ty * ty < R * R) {
            if (agent->m_world == WORLD_ASYNC) {
                AgNotifyRaise(NOTIFY_MOVE_STOPPED, agent, nullptr, agent->moveData);
                agent->moveData = 0;
            }
            AgStopAt(agent, p);
            continue;
        }
        u32            old    = agent->avoidCount++;
        const MapPoint centreAt = { centre[0], centre[1], p.plane, 0 };
        if (old < AGENT_MAX_AVOID) {
            MapPoint detour = ComputeDetour(agent, p, centreAt, R * R);
            if (AgentPointIsValid(detour)) {
                StartSegment(agent, detour, true, false);
                AgUpdateCells(agent, now, p);
                continue;
            }
        }
        // The agent keeps its course; obstacles wait for its next change.
        agent->timeObstacleEvent = 0;
        return true;
    }
}

//============================================================================
// Agents
//============================================================================
// The unit vector of v by the fast reciprocal root; false for a zero vector.
static bool FastUnit (float out[2], float x, float y) {
    float m2 = x * x + y * y;
    if (!(m2 > 0.0f))
        return false;
    float inv = MathRecipSqrtFast(m2);
    out[0]    = x * inv;
    out[1]    = y * inv;
    return true;
}

bool CheckContacts (Agent * agent, u32 now, const MapPoint & p, bool recalculate, bool force) {
    ASSERT_TEXT(recalculate || !agent->m_timeRadiusEvent || (int)(agent->m_timeRadiusEvent - now) > 0,
                "recalcAll || !m_timeRadiusEvent || ((int)(m_timeRadiusEvent - time) > 0)");
    u32   best    = AGENT_MAX_DELAY;
    float horizon = (float)best * 0.001f;
    if (!recalculate && agent->m_timeRadiusEvent) {
        best    = agent->m_timeRadiusEvent - now;
        horizon = (float)best * 0.001f;
    }
    bool           met     = false;
    AgentContext * context = Context();
    TBitArray &    set     = context->scanSet;
    AgMapQuery(WorldMap(agent), AGMAP_LINK_PRESENCE, agent->cellRect[AGMAP_LINK_WATCH], &set);

    // Only a solid walker meets anyone, and only ahead of it: what does not
    // hang on the candidate is settled once, before its position is taken.
    float heading[2];
    bool  looks = AgIsMoving(agent) && IsSolid(agent) && FastUnit(heading, agent->velocity[0], agent->velocity[1]);
    for (int index = looks ? set.FindSet(0) : -1; index >= 0;
         index     = set.FindSet((unsigned)(index + 1) / 32, ~0u << ((index + 1) % 32))) {
        if ((AgentId)index == agent->id)
            continue;
        Agent * other = Candidate(agent, index);
        if (!IsSolid(other))
            continue;
        MapPoint q       = AgOtherPosition(other, now, context->worldDims);
        float    rel[2]  = { q.x - p.x, q.y - p.y };
        float    relV[2] = { other->velocity[0] - agent->velocity[0], other->velocity[1] - agent->velocity[1] };
        float    d2      = rel[0] * rel[0] + rel[1] * rel[1];
        float    w2      = relV[0] * relV[0] + relV[1] * relV[1];
        float    dot     = rel[0] * relV[0] + rel[1] * relV[1];
        if (!(dot <= 0.0f || force))
            continue;
        if (q.x == p.x && q.y == p.y)
            continue;
        float toward[2];
        if (!FastUnit(toward, rel[0], rel[1]))
            continue;
        if (!(heading[0] * toward[0] + heading[1] * toward[1] > 0.5f))
            continue;

        float r2 = AgCombinedRadiusSq(other, agent);
        if (r2 >= d2) {
            if ((AgentId)index == agent->targetAgent) {
                if (agent->m_world == WORLD_ASYNC) {
                    AgNotifyRaise(NOTIFY_ARRIVED, agent, other, agent->moveData);
                    agent->moveData = 0;
                }
                AgStopAt(agent, p);
            }
            else {
                u32      old    = agent->avoidCount++;
                MapPoint detour = AgentInvalidPoint();
                bool     atGoal = agent->m_targetPoint.x == agent->m_point.x && agent->m_targetPoint.y == agent->m_point.y;
                if (!atGoal && old < AGENT_MAX_AVOID)
                    detour = ComputeDetour(agent, p, q, r2);
                if (!AgentPointIsValid(detour)) {
                    if (agent->m_world == WORLD_ASYNC) {
                        AgNotifyRaise(NOTIFY_MOVE_STOPPED, agent, nullptr, agent->moveData);
                        agent->moveData = 0;
                    }
                    AgStopAt(agent, p);
                }
                else {
                    StartSegment(agent, detour, true, false);
                    AgCheckObstacles(agent, now, p);
                    AgUpdateCells(agent, now, p);
                }
            }
            met = true;
            // Again from the lowest candidate, over the same set, with the
            // walk the contact left.
            looks = AgIsMoving(agent) && FastUnit(heading, agent->velocity[0], agent->velocity[1]);
            if (!looks)
                break;
            index = -1;
            continue;
        }
        float t = TimeToContact(d2, w2, dot, r2);
        if (t < horizon) {
            horizon = t;
            best    = EventMs(t);
        }
    }
    agent->m_timeRadiusEvent = best == AGENT_MAX_DELAY ? 0 : NonZeroTime(now + best);
    return met;
}

void AgUpdateWatchers (Agent * agent, u32 now, const MapPoint & p, bool force) {
    AgentContext * context = Context();
    TBitArray &    set     = context->scanSet;
    AgMapQuery(WorldMap(agent), AGMAP_LINK_WATCH, agent->cellRect[AGMAP_LINK_PRESENCE], &set);
    // Only solid walkers watch for solid agents.
    if (!IsSolid(agent))
        return;
    for (int index = set.FindSet(0); index >= 0; index = set.FindSet((unsigned)(index + 1) / 32,
                                                                         ~0u << ((index + 1) % 32))) {
        if ((AgentId)index == agent->id)
            continue;
        // Watchers may be invisible: they watch all the same.
        Agent * g = AgentFindOrNull(agent->m_world, (AgentId)index);
        ASSERT_TEXT(g, "checkPtr");
        if (!AgIsMoving(g) || !IsSolid(g))
            continue;
        MapPoint q       = AgOtherPosition(g, now, context->worldDims);
        float    rel[2]  = { p.x - q.x, p.y - q.y };
        float    relV[2] = { agent->velocity[0] - g->velocity[0], agent->velocity[1] - g->velocity[1] };
        float    dot     = rel[0] * relV[0] + rel[1] * relV[1];
        if (!(dot <= 0.0f || force))
            continue;
        if (q.x == p.x && q.y == p.y)
            continue;
        float d2     = rel[0] * rel[0] + rel[1] * rel[1];
        float u      = AgCombinedRadiusSq(agent, g);
        float b      = u >= d2 ? 0.0f : TimeToContact(d2, relV[0] * relV[0] + relV[1] * relV[1], dot, u);
        bool  sooner = g->m_timeRadiusEvent ? b < (float)(i32)(g->m_timeRadiusEvent - now) * 0.001f : isfinite(b);
        if (!sooner)
            continue;
        g->m_timeRadiusEvent = NonZeroTime(now + EventMs(b));
        AgReschedule(g, now);
    }
}
