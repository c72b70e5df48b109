// AgentMove: an agent's straight segments, facing and turning, evaluated from a start point and time, and its events.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <math.h>

#define AG_PI     3.14159265f
#define AG_TWO_PI 6.28318531f

// Collision events fire at the last millisecond of their 64 ms slot.
#define EVENT_SLOT_MASK 63u

// A computed time of 0 means none: it is stored as 1.
static u32 NonZeroTime (u32 t) {
    return t ? t : 1;
}

static bool IsAsync (const Agent * agent) {
    return agent->m_world == WORLD_ASYNC;
}

static u32 WorldClock (const Agent * agent) {
    return AgentWorldTime(agent->m_world);
}

static AgMap * WorldMap (const Agent * agent) {
    return &AgentGetWorld(agent->m_world)->map;
}

static void AssertInWorld (const Agent * agent) {
    ASSERT_TEXT(agent->m_flags & INTERNAL_FLAG_IN_WORLD, "m_flags & INTERNAL_FLAG_IN_WORLD");
}

static void RaiseMoveEnd (Agent * agent, u32 code, const Agent * other) {
    if (!IsAsync(agent))
        return;
    AgNotifyRaise(code, agent, other, agent->moveData);
    agent->moveData = 0;
}

static void RaiseRotateEnd (Agent * agent, u32 code) {
    if (!IsAsync(agent))
        return;
    AgNotifyRaise(code, agent, nullptr, agent->rotateData);
    agent->rotateData = 0;
}

//============================================================================
// Evaluation
//============================================================================
MapPoint AgPositionAt (const Agent * agent, u32 t) {
    ASSERT_TEXT(AgentPointIsValid(agent->m_point), "m_point.position != AGENT_INVALID_POSITION");
    ASSERT_TEXT(!agent->m_timeStopMovement || (int)(agent->m_timeStopMovement - t) >= 0,
                "!m_timeStopMovement || ((int)(m_timeStopMovement - time) >= 0)");
    return AgEvaluateAt(agent, t, AgentGetContext()->worldDims);
}

MapPoint AgPositionNow (const Agent * agent, u32 t) {
    if (AgIsMoving(agent) && (int)(t - agent->m_timeStopMovement) >= 0)
        return agent->m_segmentPoint;
    return AgPositionAt(agent, t);
}

// The facing angle at t without caching it (the record may be another's).
static float FacingOf (const Agent * agent, float a, u32 t) {
    if (!agent->m_timeStopRotation)
        return a;
    float d = agent->targetAngle - a;
    if (d > AG_PI)
        d -= AG_TWO_PI;
    else if (d < -AG_PI)
        d += AG_TWO_PI;
    float r = d < 0.0f ? -agent->rotationRate : agent->rotationRate;
    float e = fmodf(a + r * 0.001f * (float)(i32)(t - agent->m_time), AG_TWO_PI);
    if (e > AG_PI)
        e -= AG_TWO_PI;
    else if (e < -AG_PI)
        e += AG_TWO_PI;
    return e;
}

static float StoredAngle (const Agent * agent) {
    if (agent->facingAngle == (float)HUGE_VAL)
        return atan2f(agent->facing[1], agent->facing[0]);
    return agent->facingAngle;
}

float AgFacingAt (Agent * agent, u32 t) {
    if (agent->facingAngle == (float)HUGE_VAL)
        agent->facingAngle = atan2f(agent->facing[1], agent->facing[0]);
    return FacingOf(agent, agent->facingAngle, t);
}

static void SetAngle (Agent * agent, float angle) {
    agent->facingAngle = angle;
    agent->facing[0]   = cosf(angle);
    agent->facing[1]   = sinf(angle);
}

//============================================================================
// State
//============================================================================
void AgUpdateState (Agent * agent) {
    u32 now = WorldClock(agent);
    if (AgIsMoving(agent)) {
        agent->m_point = AgPositionAt(agent, now);
        AgMapCheckPoint(WorldMap(agent), agent->m_point);
    }
    if (agent->m_timeStopRotation)
        SetAngle(agent, AgFacingAt(agent, now));
    agent->m_time = now;
}

static void Normalized (float out[2], float x, float y) {
    float length = sqrtf(x * x + y * y);
    if (length > 0.0f) {
        out[0] = x / length;
        out[1] = y / length;
    }
    else {
        out[0] = 0.0f;
        out[1] = 0.0f;
    }
}

void AgSetFacing (Agent * agent, const float dir[2], u32 mode) {
    const float vx = dir[0], vy = dir[1];
    float       f[2];
    switch (mode) {
        case 1: f[0] = vx; f[1] = vy; break;
        case 2: Normalized(f, 2.0f * vx + vy, 2.0f * vy - vx); break;
        case 3: Normalized(f, 2.0f * vx - vy, 2.0f * vy + vx); break;
        case 4: f[0] = -vx; f[1] = -vy; break;
        case 5: Normalized(f, -vx + vy, -vy - vx); break;
        case 6: Normalized(f, -vx - vy, -vy + vx); break;
        case 7: f[0] = vy; f[1] = -vx; break;
        case 8: f[0] = -vy; f[1] = vx; break;
        default: return;   // 0 and 9..15 keep the facing
    }
    agent->facingAngle = (float)HUGE_VAL;
    agent->facing[0]   = f[0];
    agent->facing[1]   = f[1];
}

void AgSetMoveSpeed (Agent * agent, float moveSpeed, u32 facing) {
    AssertInWorld(agent);
    // The server's speeds and modes are outside data: held to their range.
    if (!(moveSpeed >= AGENT_MIN_MOVE_SPEED && moveSpeed <= AGENT_MAX_MOVE_SPEED) || facing > AGENT_FACING_MASK) {
        LogPrint(2, "Agent %u move speed %f or facing mode %u out of range", agent->id, (double)moveSpeed, facing);
        moveSpeed = moveSpeed > AGENT_MAX_MOVE_SPEED ? AGENT_MAX_MOVE_SPEED
                    : moveSpeed >= AGENT_MIN_MOVE_SPEED ? moveSpeed
                                                        : AGENT_MIN_MOVE_SPEED;
        facing &= AGENT_FACING_MASK;
    }
    agent->m_flags |= INTERNAL_FLAG_MOVEMENT_STALE;
    agent->facingMode = facing;
    agent->moveSpeed  = moveSpeed;
}

//============================================================================
// Segments
//============================================================================
void AgStopAt (Agent * agent, const MapPoint & point) {
    ASSERT_TEXT(AgentPointIsValid(point), "point.position != AGENT_INVALID_POSITION");
    MapPoint at = point;   // the caller's point may be one of the record's own
    AgUpdateState(agent);
    agent->velocity[0]        = 0.0f;
    agent->velocity[1]        = 0.0f;
    agent->m_point            = at;
    agent->m_segmentPoint     = AgentInvalidPoint();
    agent->m_targetPoint      = AgentInvalidPoint();
    agent->targetAgent        = 0;
    agent->timeCellEvent      = 0;
    agent->timeObstacleEvent  = 0;
    agent->m_timeStopMovement = 0;
    AgTrackAgentMoved(agent);
}

void StartSegment (Agent * agent, const MapPoint & point, bool detour, bool setFacing) {
    ASSERT_TEXT(AgentPointIsValid(point) && AgentPointIsValid(agent->m_point),
                "segmentPoint.position != AGENT_INVALID_POSITION");
    MapPoint to = point;
    AgMapCheckPoint(WorldMap(agent), to);
    AgUpdateState(agent);
    u32 now = agent->m_time;

    if (!(agent->m_flags & AGENT_FLAG_ROTATE_WHILE_MOVING)) {
        agent->rotationRate       = 0.0f;
        agent->targetAngle        = 0.0f;
        agent->m_timeStopRotation = 0;
    }
    if (detour) {
        agent->m_flags |= INTERNAL_FLAG_DETOUR;
    }
    else {
        agent->avoidCount = 0;
        agent->m_flags &= ~INTERNAL_FLAG_DETOUR;
    }

    float dx = to.x - agent->m_point.x;
    float dy = to.y - agent->m_point.y;
    float d2 = dx * dx + dy * dy;
    if (d2 <= 1.0f) {
        agent->m_point = to;
        // The segment's end is where it is: a detour's last leg may be this
        // short, and its end is checked against the target.
        agent->m_segmentPoint     = to;
        agent->velocity[0]        = 0.0f;
        agent->velocity[1]        = 0.0f;
        agent->m_timeStopMovement = NonZeroTime(now + 1);
        return;
    }

    // The server's max speed is outside data: with no usable speed the
    // duration would divide by zero, so the agent stays where it stands.
    float speed = agent->maxSpeed * agent->moveSpeed;
    if (!(speed > 0.0f) || !isfinite(speed)) {
        LogPrint(2, "Agent %u cannot walk at speed %f: it stops where it stands", agent->id, (double)speed);
        RaiseMoveEnd(agent, NOTIFY_MOVE_STOPPED, nullptr);
        AgStopAt(agent, agent->m_point);
        return;
    }

    agent->m_segmentPoint = to;
    float dist            = sqrtf(d2);
    float duration        = floorf(dist * 1000.0f / speed);
    // No event lies further ahead than any other's latest.
    u32   ms              = duration >= (float)AGENT_MAX_DELAY ? AGENT_MAX_DELAY : (u32)duration;
    agent->m_timeStopMovement = NonZeroTime(now + ms);
    agent->velocity[0]        = dx / dist * speed;
    agent->velocity[1]        = dy / dist * speed;
    if (setFacing) {
        const float dir[2] = { dx / dist, dy / dist };
        AgSetFacing(agent, dir, agent->facingMode);
    }
    AgTrackAgentMoved(agent);
}

void AgMoveTo (Agent * agent, const MapPoint & point, AgentId targetAgent, u32 plane) {
    AssertInWorld(agent);
    MapPoint to = point;
    agent->m_flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
    if (plane != ~0u)
        agent->m_point.plane = plane;
    agent->m_segmentPoint = to;
    agent->m_targetPoint  = to;
    agent->targetAgent    = targetAgent;
    StartSegment(agent, to, false, true);
    u32      now = agent->m_time;
    MapPoint p   = agent->m_point;
    AgUpdateCells(agent, now, p);
    AgCheckObstacles(agent, now, p);
    CheckContacts(agent, now, p, true, false);
    AgUpdateWatchers(agent, now, p, false);
    AgReschedule(agent, now);
}

void AgPlace (Agent * agent, const MapPoint & point) {
    MapPoint at  = point;
    u32      now = WorldClock(agent);
    if (AgIsMoving(agent)) {
        AgStopAt(agent, at);
    }
    else {
        agent->m_point = at;
        AgTrackAgentMoved(agent);
    }
    AgUpdateCells(agent, now, at);
    agent->timeObstacleEvent = 0;
    CheckContacts(agent, now, at, true, true);
    AgUpdateWatchers(agent, now, at, true);
    AgReschedule(agent, now);
}

void AgStopMovement (Agent * agent) {
    if (!AgIsInWorld(agent))
        return;
    RaiseMoveEnd(agent, NOTIFY_MOVE_STOPPED, nullptr);
    AgUpdateState(agent);
    AgStopAt(agent, agent->m_point);
    ASSERT_TEXT(agent->m_time == WorldClock(agent), "time == context->world[m_world].timerQueue.GetTime()");
    MapPoint p = agent->m_point;
    AgUpdateWatchers(agent, agent->m_time, p, false);
}

//============================================================================
// Turning
//============================================================================
static void EndRotation (Agent * agent) {
    agent->rotationRate       = 0.0f;
    agent->targetAngle        = 0.0f;
    agent->m_timeStopRotation = 0;
}

void AgStopRotation (Agent * agent) {
    if (!AgIsInWorld(agent))
        return;
    RaiseRotateEnd(agent, NOTIFY_ROTATE_STOPPED);
    AgUpdateState(agent);
    EndRotation(agent);
}

void AgRotate (Agent * agent, float targetAngle, float rate) {
    AssertInWorld(agent);
    if (AgIsMoving(agent) && !(agent->m_flags & AGENT_FLAG_ROTATE_WHILE_MOVING))
        return;
    // The duration divides by the rate: one that is no positive number is
    // held to the range the agent API allows. A goal that is no number
    // cannot be reached.
    if (!(rate > 0.0f) || !isfinite(rate))
        rate = rate > AGENT_MAX_ROTATE_RATE ? AGENT_MAX_ROTATE_RATE : AGENT_MIN_ROTATE_RATE;
    if (isnan(targetAngle))
        return;
    agent->targetAngle  = targetAngle;
    agent->rotationRate = rate;
    AgUpdateState(agent);
    u32 t = agent->m_time;
    if (isinf(targetAngle)) {
        t += AGENT_MAX_DELAY;
    }
    else {
        float a = StoredAngle(agent);
        float d = targetAngle - a;
        if (d > AG_PI)
            d -= AG_TWO_PI;
        else if (d < -AG_PI)
            d += AG_TWO_PI;
        float ms = floorf(fabsf(d) * 1000.0f / rate);
        t += ms >= (float)AGENT_MAX_DELAY ? AGENT_MAX_DELAY : (u32)ms;
    }
    agent->m_timeStopRotation = NonZeroTime(t);
    AgReschedule(agent, agent->m_time);
}

//============================================================================
// The server's other orders
//============================================================================
void AgSetMaxSpeed (Agent * agent, float maxSpeed) {
    // A speed that is no positive number is refused where the agent walks
    // (it stops there), so it is kept as given.
    AgUpdateState(agent);
    agent->maxSpeed = maxSpeed;
    if (AgIsInWorld(agent) && AgentPointIsValid(agent->m_targetPoint))
        AgMoveTo(agent, agent->m_targetPoint, agent->targetAgent, ~0u);
}

void AgSetFlags (Agent * agent, u32 value) {
    AssertInWorld(agent);
    u32 old        = agent->m_flags;
    agent->m_flags = (old & AGENT_FLAGS_INTERNAL) | (value & ~AGENT_FLAGS_INTERNAL);
    if (!((old ^ agent->m_flags) & AGENT_FLAG_INVISIBLE))
        return;
    // Cells are taken or given up standing: a walk under way ends first.
    if (AgIsMoving(agent)) {
        LogPrint(2, "Agent %u changed its visibility while moving: it stops first", agent->id);
        AgStopMovement(agent);
    }
    AgPlace(agent, agent->m_point);
}

void AgSetTeamToken (Agent * agent, u32 token) {
    agent->teamToken = token;
    if (IsAsync(agent))
        AgNotifyRaise(NOTIFY_TEAM_TOKEN, agent, nullptr, token);
}

void AgResynchronise (Agent * agent, const Agent * sync, bool withFacing) {
    const u32 tS = AgentWorldTime(WORLD_SYNC);
    const u32 tA = AgentWorldTime(WORLD_ASYNC);
    if (AgIsMoving(agent))
        AgStopMovement(agent);
    MapPoint q = AgPositionNow(sync, tA);
    ASSERT_TEXT(AgentPointIsValid(q), "syncPoint.position != AGENT_INVALID_POSITION");
    AgPlace(agent, q);
    if (AgIsMoving(sync) && (int)(tA - tS) >= 0 && (int)(sync->m_timeStopMovement - tA) >= 0) {
        AgSetMoveSpeed(agent, sync->moveSpeed, sync->facingMode);
        AgMoveTo(agent, sync->m_targetPoint, sync->targetAgent, ~0u);
    }
    if (!withFacing)
        return;
    if (AgIsMoving(agent) && AgIsInWorld(agent)) {
        RaiseRotateEnd(agent, NOTIFY_ROTATE_STOPPED);
        AgUpdateState(agent);
        EndRotation(agent);
    }
    u32 t = tA;
    if (sync->m_timeStopRotation && (int)(sync->m_timeStopRotation - tA) < 0)
        t = sync->m_timeStopRotation;
    SetAngle(agent, FacingOf(sync, StoredAngle(sync), t));
    if (sync->m_timeStopRotation && (int)(tA - tS) >= 0 && (int)(sync->m_timeStopMovement - tA) >= 0)
        AgRotate(agent, sync->targetAngle, sync->rotationRate);
}

//============================================================================
// Events
//============================================================================
void AgReschedule (Agent * agent, u32 now) {
    u32  delay = AGENT_MAX_DELAY;
    bool any   = false;
    auto lower = [&] (u32 time, u32 slotMask) {
        if (!time)
            return;
        any   = true;
        u32 d = (time | slotMask) - now;
        if (d < delay)
            delay = d;
    };
    lower(agent->m_timeStopMovement, 0);
    lower(agent->m_timeStopRotation, 0);
    lower(agent->timeCellEvent, EVENT_SLOT_MASK);
    lower(agent->timeObstacleEvent, EVENT_SLOT_MASK);
    lower(agent->m_timeRadiusEvent, EVENT_SLOT_MASK);
    if (!any) {
        if (AgTimerIsLinked(&agent->timer))
            AgTimerQueueRemove(agent->timer.queue, agent->timer.heapIndex);
        return;
    }
    AgTimerQueueSchedule(&AgentGetWorld(agent->m_world)->timerQueue, &agent->timer, now + delay);
}

static bool IsDue (u32 event, u32 a) {
    return event && (int)(a - event) >= 0;
}

void AgOnTimer (AgTimer * timer) {
    Agent * agent = reinterpret_cast<Agent *>(timer);
    ASSERT(AgTimerIsLinked(timer));
    const u32 a = timer->due;
    ASSERT_TEXT(a, "time");
    // A server move-speed order waits for its move order; an event falling
    // due in between finds the mark stale, and the segment under way goes on.
    if (agent->m_flags & INTERNAL_FLAG_MOVEMENT_STALE) {
        LogPrint(2, "Agent %u event at %u while its move speed waits for a move order", agent->id, a);
        agent->m_flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
    }

    const u32 c = agent->m_timeStopMovement;
    MapPoint  p = AgIsMoving(agent) && (int)(a - c) >= 0 ? agent->m_segmentPoint : AgPositionAt(agent, a);
    const bool segmentEnd = c && a == c;
    if (segmentEnd) {
        ASSERT(AgentPointIsValid(p));
        ASSERT(AgentPointIsValid(agent->m_segmentPoint));
        ASSERT(AgentPointIsValid(agent->m_targetPoint));
        if (agent->m_flags & INTERNAL_FLAG_DETOUR) {
            StartSegment(agent, agent->m_targetPoint, false, false);
        }
        else {
            float dx = agent->m_targetPoint.x - p.x;
            float dy = agent->m_targetPoint.y - p.y;
            ASSERT_TEXT(dx * dx + dy * dy <= 1.0f, "MathMagnitudeSq(m_targetPoint.position - point.position) <= SQ(1.0f)");
            AgStopAt(agent, agent->m_targetPoint);
            RaiseMoveEnd(agent, NOTIFY_ARRIVED, nullptr);
        }
        p = agent->m_point;
    }

    if (agent->m_timeStopRotation && a == agent->m_timeStopRotation) {
        float e = isinf(agent->targetAngle) ? AgFacingAt(agent, a) : agent->targetAngle;
        agent->m_timeStopRotation = 0;
        AgUpdateState(agent);
        SetAngle(agent, e);
        agent->rotationRate = 0.0f;
        agent->targetAngle  = 0.0f;
        RaiseRotateEnd(agent, NOTIFY_ROTATE_DONE);
    }

    bool r1 = false, r2 = false, r3 = false;
    if (IsDue(agent->timeCellEvent, a) || segmentEnd)
        r1 = AgUpdateCells(agent, a, p);
    if (IsDue(agent->timeObstacleEvent, a) || segmentEnd || r1)
        r2 = AgCheckObstacles(agent, a, p);
    bool contacts = true;
    if (IsDue(agent->m_timeRadiusEvent, a) || segmentEnd)
        r3 = CheckContacts(agent, a, p, true, false);
    else if (r1 || r2)
        r3 = CheckContacts(agent, a, p, r2, false);
    else
        contacts = false;
    if (contacts && (segmentEnd || r1 || r2 || r3))
        AgUpdateWatchers(agent, a, p, false);
    AgReschedule(agent, a);
}
