// AgentMovePending: the least agent movement and grid the agent API and lifecycle call, until the movement and grid files land.
// LEAST STAND-IN: straight evaluation, placement and timers without the grid's events, contacts or detours.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"

#include <math.h>

static float ClampF (float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

MapPoint AgPositionAt (const Agent * agent, u32 t) {
    const float * dims = AgentGetContext()->worldDims;
    float         s    = (float)((double)(int)(t - agent->m_time) * 0.001);
    MapPoint      p    = agent->m_point;
    p.x                = ClampF(p.x + agent->velocity[0] * s, dims[0], dims[2]);
    p.y                = ClampF(p.y + agent->velocity[1] * s, dims[1], dims[3]);
    p.hint             = 0;
    return p;
}

MapPoint AgPositionNow (const Agent * agent, u32 t) {
    if (agent->m_timeStopMovement && (int)(t - agent->m_timeStopMovement) >= 0)
        return agent->m_segmentPoint;
    return AgPositionAt(agent, t);
}

float AgFacingAt (Agent * agent, u32 t) {
    if (agent->facingAngle == HUGE_VALF)
        agent->facingAngle = atan2f(agent->facing[1], agent->facing[0]);
    float a = agent->facingAngle;
    if (!agent->m_timeStopRotation)
        return a;
    float d = agent->targetAngle - a;
    if (d > AGENT_PI)
        d -= 2 * AGENT_PI;
    else if (d < -AGENT_PI)
        d += 2 * AGENT_PI;
    float r      = d < 0 ? -agent->rotationRate : agent->rotationRate;
    float result = fmodf(a + r * 0.001f * (float)(int)(t - agent->m_time), 2 * AGENT_PI);
    if (result > AGENT_PI)
        result -= 2 * AGENT_PI;
    else if (result < -AGENT_PI)
        result += 2 * AGENT_PI;
    return result;
}

void AgUpdateState (Agent * agent) {
    u32 now = AgentWorldTime(agent->m_world);
    if (agent->m_timeStopMovement)
        agent->m_point = AgPositionAt(agent, now);
    if (agent->m_timeStopRotation) {
        agent->facingAngle = AgFacingAt(agent, now);
        agent->facing[0]   = cosf(agent->facingAngle);
        agent->facing[1]   = sinf(agent->facingAngle);
    }
    agent->m_time = now;
}

void AgSetFacing (Agent * agent, const float dir[2], u32 mode) {
    if (mode == 1) {
        agent->facingAngle = HUGE_VALF;
        agent->facing[0]   = dir[0];
        agent->facing[1]   = dir[1];
    }
}

void AgStartSegment (Agent * agent, const MapPoint & point, bool detour, bool setFacing) {
    AgUpdateState(agent);
    agent->m_point            = point;
    agent->m_segmentPoint     = point;
    agent->velocity[0]        = 0;
    agent->velocity[1]        = 0;
    agent->m_timeStopMovement = agent->m_time + 1 ? agent->m_time + 1 : 1;
    AgTrackAgentMoved(agent);
}

void AgMoveTo (Agent * agent, const MapPoint & point, AgentId targetAgent, u32 plane) {
    agent->m_flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
    agent->m_targetPoint = point;
    agent->targetAgent   = targetAgent;
    AgStartSegment(agent, point, false, true);
    AgReschedule(agent, agent->m_time);
}

void AgStopAt (Agent * agent, const MapPoint & point) {
    AgUpdateState(agent);
    agent->velocity[0]        = 0;
    agent->velocity[1]        = 0;
    agent->m_point            = point;
    agent->m_segmentPoint     = AgentInvalidPoint();
    agent->m_targetPoint      = AgentInvalidPoint();
    agent->targetAgent        = 0;
    agent->timeCellEvent      = 0;
    agent->timeObstacleEvent  = 0;
    agent->m_timeStopMovement = 0;
    AgTrackAgentMoved(agent);
}

void AgPlace (Agent * agent, const MapPoint & point) {
    u32 now = AgentWorldTime(agent->m_world);
    if (AgIsMoving(agent))
        AgStopAt(agent, point);
    else {
        agent->m_point = point;
        AgTrackAgentMoved(agent);
    }
    AgUpdateCells(agent, now, point);
    agent->timeObstacleEvent = 0;
    agent->m_timeRadiusEvent = 0;
    AgReschedule(agent, now);
}

void AgStopMovement (Agent * agent) {
    if (!AgIsInWorld(agent))
        return;
    if (agent->m_world == WORLD_ASYNC)
        AgNotifyRaise(NOTIFY_MOVE_STOPPED, agent, nullptr, agent->moveData);
    agent->moveData = 0;
    AgUpdateState(agent);
    AgStopAt(agent, agent->m_point);
}

void AgStopRotation (Agent * agent) {
    if (!AgIsInWorld(agent))
        return;
    if (agent->m_world == WORLD_ASYNC)
        AgNotifyRaise(NOTIFY_ROTATE_STOPPED, agent, nullptr, agent->rotateData);
    agent->rotateData = 0;
    AgUpdateState(agent);
    agent->rotationRate       = 0;
    agent->targetAngle        = 0;
    agent->m_timeStopRotation = 0;
}

void AgRotate (Agent * agent, float targetAngle, float rate) {
    if (AgIsMoving(agent) && !(agent->m_flags & AGENT_FLAG_ROTATE_WHILE_MOVING))
        return;
    agent->targetAngle  = targetAngle;
    agent->rotationRate = rate;
    AgUpdateState(agent);
    u32 t = agent->m_time + 1;
    agent->m_timeStopRotation = t ? t : 1;
    AgReschedule(agent, agent->m_time);
}

void AgSetMoveSpeed (Agent * agent, float moveSpeed, u32 facing) {
    agent->m_flags |= INTERNAL_FLAG_MOVEMENT_STALE;
    agent->facingMode = facing & AGENT_FACING_MASK;
    agent->moveSpeed  = moveSpeed;
}

void AgSetMaxSpeed (Agent * agent, float maxSpeed) {
    agent->maxSpeed = maxSpeed;
}

void AgSetFlags (Agent * agent, u32 value) {
    agent->m_flags = (agent->m_flags & AGENT_FLAGS_INTERNAL) | (value & ~AGENT_FLAGS_INTERNAL);
}

void AgSetTeamToken (Agent * agent, u32 token) {
    agent->teamToken = token;
    if (agent->m_world == WORLD_ASYNC)
        AgNotifyRaise(NOTIFY_TEAM_TOKEN, agent, nullptr, token);
}

void AgResynchronise (Agent * agent, const Agent * sync, bool withFacing) {
    AgPlace(agent, AgPositionNow(sync, AgentWorldTime(WORLD_ASYNC)));
}

void AgOnTimer (AgTimer * timer) {
    Agent * agent = (Agent *)timer;
    u32     a     = timer->due;
    if (a == agent->m_timeStopMovement) {
        MapPoint target = agent->m_targetPoint;
        AgStopAt(agent, target);
        if (agent->m_world == WORLD_ASYNC)
            AgNotifyRaise(NOTIFY_ARRIVED, agent, nullptr, agent->moveData);
        agent->moveData = 0;
    }
    if (a == agent->m_timeStopRotation) {
        agent->m_timeStopRotation = 0;
        if (agent->m_world == WORLD_ASYNC)
            AgNotifyRaise(NOTIFY_ROTATE_DONE, agent, nullptr, agent->rotateData);
        agent->rotateData = 0;
    }
    agent->timeCellEvent = agent->timeObstacleEvent = agent->m_timeRadiusEvent = 0;
    AgReschedule(agent, a);
}

void AgReschedule (Agent * agent, u32 now) {
    u32 delay = AGENT_MAX_DELAY;
    if (agent->m_timeStopMovement && agent->m_timeStopMovement - now < delay)
        delay = agent->m_timeStopMovement - now;
    if (agent->m_timeStopRotation && agent->m_timeStopRotation - now < delay)
        delay = agent->m_timeStopRotation - now;
    const u32 events[] = { agent->timeCellEvent, agent->timeObstacleEvent, agent->m_timeRadiusEvent };
    bool      any      = agent->m_timeStopMovement || agent->m_timeStopRotation;
    for (u32 event : events) {
        if (!event)
            continue;
        any = true;
        if ((event | 63) - now < delay)
            delay = (event | 63) - now;
    }
    if (!any) {
        AgTimerDestroy(&agent->timer);
        return;
    }
    AgTimerQueueSchedule(&AgentGetWorld(agent->m_world)->timerQueue, &agent->timer, now + delay);
}

//============================================================================
// Grid
//============================================================================
void AgMapSetDims (AgMap * map, const AgRect & dims) {
    map->m_dims   = dims;
    unsigned cells = (unsigned)(dims.x1 - dims.x0) * (unsigned)(dims.y1 - dims.y0);
    for (unsigned link = 0; link < LINKS; ++link) {
        map->cells[link].Clear();
        map->cells[link].SetCount(cells);
    }
}

void AgMapFree (AgMap * map) {
    for (unsigned link = 0; link < LINKS; ++link)
        map->cells[link].SetCountExact(0);
}

bool AgUpdateCells (Agent * agent, u32 now, const MapPoint & p) {
    return false;
}

void AgUpdateWatchers (Agent * agent, u32 now, const MapPoint & p, bool force) {
}
