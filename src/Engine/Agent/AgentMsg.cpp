// AgentMsg: the game-channel message definitions of the engine agents and their handlers.
#include "Engine/Agent/AgentMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Net/Msg/Msg.h"

#include <math.h>
#include <string.h>

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send12[] = { 12 };
static const u32 s_send13[] = { 13 };

static const MsgSendDef s_sendDefs[] = {
    { s_send12, arrsize(s_send12) },
    { s_send13, arrsize(s_send13) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv30[] = { 30, 0x404 };
static const u32 s_recv31[] = { 31, 0x404 };
static const u32 s_recv32[] = {
    32, 0x404, 0x404, 0x104, 0x104, 0x12, 0x204, 0x2, 0x104, 0x21, 0x1, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404,
    0x404, 0x2, 0x12, 0x204, 0x404, 0x12, 0x204,
};
static const u32 s_recv33[] = { 33, 0x404 };
static const u32 s_recv34[] = { 34, 0x404, 0x404 };
static const u32 s_recv35[] = { 35, 0x404, 0x404 };
static const u32 s_recv36[] = { 36, 0x404, 0x404 };
static const u32 s_recv37[] = { 37, 0x404, 0x2, 0x104 };
static const u32 s_recv38[] = { 38, 0x404, 0x104 };
static const u32 s_recv39[] = { 39, 0x404, 0x21 };
static const u32 s_recv40[] = { 40, 0x404 };
static const u32 s_recv41[] = { 41, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv42[] = { 42, 0x404, 0x12, 0x204, 0x204, 0x404 };
static const u32 s_recv43[] = { 43, 0x404, 0x1, 0x104 };
static const u32 s_recv44[] = { 44, 0x404, 0x12, 0x204 };
static const u32 s_recv45[] = { 45, 0x404 };
static const u32 s_recv46[] = { 46, 0x404, 0x404, 0x404 };
static const u32 s_recv47[] = { 47, 0x404, 0x404 };

//============================================================================
// Handlers
//
// Each takes the record of its message (AgentRecvMsg<id>) and returns true
// to keep the connection reading. The server is outside data: a message that
// names an agent the client lacks, or carries a value the worlds cannot take,
// is dropped with one Error line and the connection goes on, so that both
// worlds stay as they were.
//============================================================================
// Messages that move the clocks: past this lead or lag the predicted world
// jumps instead of drifting back.
#define DRIFT_CATCH_UP     1000
#define DRIFT_RUNAWAY      (-10000)
#define ADVANCE_EVERYTHING 0x7FFFFFFFu
// A presence circle must fit in the margin between the world rectangle and
// the agent map's edge (AGENT_WORLD_MARGIN): a circle that reached past the
// map's last cell would find its next cell event due at once, for ever.
#define MAX_BOUNDING_RADIUS (AGENT_WORLD_MARGIN - AGENT_DEF_SPACING)
// The fastest an agent may be ordered to walk (units a second). A detour
// sidesteps at least about 9 units; at this speed that still takes a
// millisecond, so that chains of contacts and detours move the clock instead
// of firing at one time for ever.
#define MAX_AGENT_SPEED     5000.0f
// How far a creation order's walk may stray from the agent's speed and segment.
#define WALK_SPEED_SLACK    0.01f
#define WALK_TIME_SLACK_MS  1000.0f
// Dispatches a time reset may run to empty the notification queue.
#define RESET_DISPATCHES   8

// A program may speak to a game server without agents (no agent slot in its
// property context): their messages then have nothing to apply to.
static inline bool HasAgents () {
    return PropGet(PROP_SLOT_AGENT) != nullptr;
}

static inline float Float (u32 bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

static inline u32 Bits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

static inline MapPoint Point (const u32 xy[2], u32 plane) {
    return MapPoint{ Float(xy[0]), Float(xy[1]), plane, 0 };
}

static inline bool Finite2 (const u32 xy[2]) {
    return isfinite(Float(xy[0])) && isfinite(Float(xy[1]));
}

// Both objects of the named agent, neither of them on its way out.
static bool FindPair (u32 messageId, AgentId id, Agent ** sync, Agent ** async) {
    *sync  = AgentFindOrNull(WORLD_SYNC, id);
    *async = AgentFindOrNull(WORLD_ASYNC, id);
    if (!*sync || !*async || AgIsDestroying(*sync) || AgIsDestroying(*async)) {
        LogPrint(LOG_ERROR, "Agent message %u: no agent %u", messageId, id);
        return false;
    }
    return true;
}

// The predicted twin follows the server's facing orders unless the client steers it.
static Agent * AsyncWhenNotControlled (Agent * async) {
    if (AgTrackIsControlled(async->id) || AgentGetContext()->track.lastControlled == async->id)
        return nullptr;
    return async;
}

static bool CheckPosition (u32 messageId, AgentId id, const u32 xy[2]) {
    if (!Finite2(xy) || !AgentInWorldDims(Point(xy, 0))) {
        LogPrint(LOG_ERROR, "Agent message %u: agent %u position outside the world", messageId, id);
        return false;
    }
    return true;
}

static bool Recv30 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg30 * msg = (const AgentRecvMsg30 *)record;
    if ((int)msg->f1 < 0) {
        LogPrint(LOG_ERROR, "Agent time message: %u ms is beyond any step", msg->f1);
        return true;
    }
    AgentContext * context = AgentGetContext();
    AgTimerAdvance(&context->world[WORLD_SYNC].timerQueue, msg->f1);
    context->drift   = (int)(AgentWorldTime(WORLD_SYNC) - AgentWorldTime(WORLD_ASYNC));
    context->backlog = 0;
    if (context->drift < DRIFT_RUNAWAY) {
        AgTimerAdvance(&context->world[WORLD_ASYNC].timerQueue, ADVANCE_EVERYTHING);
        context->drift = 0;
    }
    else if (context->drift > DRIFT_CATCH_UP) {
        AgTimerAdvance(&context->world[WORLD_ASYNC].timerQueue, (u32)context->drift);
        context->drift = 0;
    }
    AgNotifyDispatch();
    return true;
}

// A nonzero time moved by delta stays nonzero (0 means none).
static inline u32 ShiftTime (u32 time, u32 delta) {
    if (!time)
        return 0;
    time += delta;
    return time ? time : 1;
}

static void ShiftAgentTimes (unsigned world, u32 delta) {
    for (Agent * agent : AgentGetContext()->world[world].agentArray) {
        if (!agent)
            continue;
        agent->m_time              += delta;
        agent->timeCellEvent        = ShiftTime(agent->timeCellEvent, delta);
        agent->timeObstacleEvent    = ShiftTime(agent->timeObstacleEvent, delta);
        agent->m_timeRadiusEvent    = ShiftTime(agent->m_timeRadiusEvent, delta);
        agent->m_timeStopMovement   = ShiftTime(agent->m_timeStopMovement, delta);
        agent->m_timeStopRotation   = ShiftTime(agent->m_timeStopRotation, delta);
    }
}

static bool Recv31 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg31 * msg = (const AgentRecvMsg31 *)record;
    AgentContext *         context = AgentGetContext();
    // Only a clear without a dispatch leaves notifications behind; they are
    // delivered at the times they belong to, before the clocks move.
    if (!AgNotifyIsEmpty()) {
        LogPrint(LOG_ERROR, "Agent time reset with notifications pending");
        for (unsigned i = 0; i < RESET_DISPATCHES && !AgNotifyIsEmpty(); ++i)
            AgNotifyDispatch();
    }
    context->drift   = 0;
    context->backlog = 0;
    // The queues move their entries with the clock; the agents' own times
    // must move with them, or a moving agent would find its clock past the
    // end of its segment (or short of its start).
    ShiftAgentTimes(WORLD_ASYNC, msg->f1 - AgentWorldTime(WORLD_ASYNC));
    ShiftAgentTimes(WORLD_SYNC, msg->f1 - AgentWorldTime(WORLD_SYNC));
    AgTrackClockReset();
    AgTimerSetTime(&context->world[WORLD_ASYNC].timerQueue, msg->f1);
    AgTimerSetTime(&context->world[WORLD_SYNC].timerQueue, msg->f1);
    return true;
}

// A walk in a creation order must be one the agent could walk: no faster
// than its speed, and ending by the time it reaches its segment's end. A walk
// that ran on for days past that point would keep the agent waking at the
// edge of the world until its stop time.
static bool CheckWalk (const AgentRecvMsg32 * msg) {
    // In doubles: the square of a finite f32 may pass the f32 range.
    double vx = Float(msg->f18[0]);
    double vy = Float(msg->f18[1]);
    double v  = sqrt(vx * vx + vy * vy);
    if (!isfinite(v) || v == 0.0)
        return true;    // not finite: refused with the other values
    float moveSpeed = Float(msg->f10);
    moveSpeed       = moveSpeed < AGENT_MIN_MOVE_SPEED ? AGENT_MIN_MOVE_SPEED
                      : moveSpeed > AGENT_MAX_MOVE_SPEED ? AGENT_MAX_MOVE_SPEED
                                                         : moveSpeed;
    double speed    = (double)Float(msg->f9) * moveSpeed;
    double dx       = (double)Float(msg->f22[0]) - Float(msg->f5[0]);
    double dy       = (double)Float(msg->f22[1]) - Float(msg->f5[1]);
    double walkMs   = sqrt(dx * dx + dy * dy) * 1000.0 / v;
    if (!(v <= speed * (1.0 + WALK_SPEED_SLACK) + WALK_SPEED_SLACK) ||
        !((double)(int)(msg->f14 - msg->f16) <= walkMs + WALK_TIME_SLACK_MS)) {
        LogPrint(LOG_ERROR, "Agent %u: walk at %g units a second until %u is not the agent's", msg->f1, v, msg->f14);
        return false;
    }
    return true;
}

static bool Recv32 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg32 * msg = (const AgentRecvMsg32 *)record;
    AgentCreateParams      params[WORLD_COUNT];
    u32                    syncTime = AgentWorldTime(WORLD_SYNC);
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        AgentCreateParams * p = &params[world];
        *p                    = AgentCreateParams{};
        p->world              = world;
        p->id                 = msg->f1;
        p->creationWord       = msg->f2;
        p->def                = msg->f3;
        p->flags              = msg->f4;
        p->position           = Point(msg->f5, msg->f6);
        p->facing[0]          = Float(msg->f7[0]);
        p->facing[1]          = Float(msg->f7[1]);
        p->facingMode         = msg->f8;
        p->maxSpeed           = Float(msg->f9);
        p->moveSpeed          = Float(msg->f10);
        p->boundingRadius     = Float(msg->f11);
        p->teamToken          = msg->f12;
        p->teamRadius         = Float(msg->f13);
        p->startTime          = msg->f16;
        p->avoidCount         = msg->f17;
        p->velocity[0]        = Float(msg->f18[0]);
        p->velocity[1]        = Float(msg->f18[1]);
        p->targetPoint        = Point(msg->f19, msg->f20);
        p->targetAgent        = msg->f21;
        p->segmentPoint       = Point(msg->f22, msg->f23);
        // Stop times are the server's clock; each world keeps them on its own.
        u32 shift             = AgentWorldTime(world) - syncTime;
        const u32 stops[2]    = { msg->f14, msg->f15 };
        u32       moved[2];
        for (unsigned k = 0; k < 2; ++k) {
            moved[k] = stops[k] ? stops[k] + shift : 0;
            if (stops[k] && !moved[k])
                moved[k] = 1;
        }
        p->timeStopMovement = moved[0];
        p->timeStopRotation = moved[1];
    }
    // The start time is when the order's position held: a time still to
    // come on the server's clock would put the agent's movement in the future.
    if ((int)(msg->f16 - syncTime) > 0) {
        LogPrint(LOG_ERROR, "Agent %u: start time %u after the server's clock %u", msg->f1, msg->f16, syncTime);
        return true;
    }
    if (Float(msg->f9) > MAX_AGENT_SPEED) {
        LogPrint(LOG_ERROR, "Agent %u: max speed %g beyond %g", msg->f1, Float(msg->f9), MAX_AGENT_SPEED);
        return true;
    }
    if (msg->f14 && !CheckWalk(msg))
        return true;
    float bounding = Float(msg->f11);
    if (bounding > MAX_BOUNDING_RADIUS) {
        LogPrint(LOG_ERROR, "Agent %u: bounding radius %g beyond %g", msg->f1, bounding, MAX_BOUNDING_RADIUS);
        return true;
    }
    // Both orders are checked before either world changes, so a refused one
    // leaves no agent behind in one world only.
    if (!AgentCreateCheck(params[WORLD_SYNC]) || !AgentCreateCheck(params[WORLD_ASYNC]))
        return true;
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        Agent * agent = AgentCreate(params[world]);
        ASSERT_TEXT(agent && AgIsInWorld(agent), "ptr->IsInWorld()");
    }
    AgNotifyDispatch();
    return true;
}

static bool Recv33 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg33 * msg = (const AgentRecvMsg33 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(33, msg->f1, &sync, &async))
        return true;
    AgentRemove(sync);
    AgentRemove(async);
    AgNotifyDispatch();
    return true;
}

static bool Recv34 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg34 * msg = (const AgentRecvMsg34 *)record;
    if (!msg->f1) {
        AgentClear(0);
        return true;
    }
    Agent * sync = AgentFindOrNull(WORLD_SYNC, msg->f1);
    if (!sync)
        return true;
    AgNotifyRaise(NOTIFY_SERVER, sync, sync, msg->f2);
    AgNotifyDispatch();
    return true;
}

static bool Recv35 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg35 * msg  = (const AgentRecvMsg35 *)record;
    Agent *                sync = AgentFindOrNull(WORLD_SYNC, msg->f1);
    if (!sync) {
        LogPrint(LOG_ERROR, "Agent message 35: no agent %u", msg->f1);
        return true;
    }
    // The stored values, not the position now: the server checks what it last ordered.
    u32 check = Bits(sync->m_point.x) ^ Bits(sync->m_point.y) ^ sync->m_point.plane ^ Bits(sync->velocity[0]) ^
                Bits(sync->velocity[1]);
    if (check != msg->f2 && !AgentGetContext()->pathMismatch)
        LogPrint(LOG_ERROR, "Agent %u position out of sync with server", msg->f1);
    return true;
}

static bool Recv36 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg36 * msg = (const AgentRecvMsg36 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(36, msg->f1, &sync, &async))
        return true;
    sync->creationWord  = msg->f2;
    async->creationWord = msg->f2;
    AgNotifyDispatch();
    return true;
}

static bool Recv37 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg37 * msg = (const AgentRecvMsg37 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(37, msg->f1, &sync, &async))
        return true;
    if (!Finite2(msg->f2) || msg->f3 > AGENT_FACING_MASK) {
        LogPrint(LOG_ERROR, "Agent message 37: agent %u facing refused (mode %u)", msg->f1, msg->f3);
        return true;
    }
    const float dir[2] = { Float(msg->f2[0]), Float(msg->f2[1]) };
    AgSetFacing(sync, dir, msg->f3);
    if (Agent * follower = AsyncWhenNotControlled(async))
        AgSetFacing(follower, dir, msg->f3);
    AgNotifyDispatch();
    return true;
}

static bool Recv38 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg38 * msg = (const AgentRecvMsg38 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(38, msg->f1, &sync, &async))
        return true;
    AgSetFlags(sync, msg->f2);
    AgSetFlags(async, msg->f2);
    AgNotifyDispatch();
    return true;
}

static bool Recv39 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg39 * msg = (const AgentRecvMsg39 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(39, msg->f1, &sync, &async))
        return true;
    float maxSpeed = Float(msg->f2);
    if (!isfinite(maxSpeed) || maxSpeed < 0.0f || maxSpeed > MAX_AGENT_SPEED) {
        LogPrint(LOG_ERROR, "Agent message 39: agent %u max speed %g refused", msg->f1, maxSpeed);
        return true;
    }
    AgSetMaxSpeed(sync, maxSpeed);
    AgSetMaxSpeed(async, maxSpeed);
    AgNotifyDispatch();
    return true;
}

static bool Recv40 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg40 * msg = (const AgentRecvMsg40 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(40, msg->f1, &sync, &async))
        return true;
    AgStopMovement(sync);
    AgStopMovement(async);
    AgNotifyDispatch();
    return true;
}

static void MoveSync (u32 messageId, AgentId id, const u32 xy[2], u32 targetPlane, u32 currentPlane,
                      AgentId targetAgent) {
    Agent * sync;
    Agent * async;
    if (!FindPair(messageId, id, &sync, &async) || !CheckPosition(messageId, id, xy))
        return;
    AgMoveTo(sync, Point(xy, targetPlane), targetAgent, currentPlane);
    AgNotifyDispatch();
}

static bool Recv41 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg41 * msg = (const AgentRecvMsg41 *)record;
    MoveSync(41, msg->f1, msg->f2, msg->f3, msg->f4, 0);
    return true;
}

static bool Recv42 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg42 * msg = (const AgentRecvMsg42 *)record;
    MoveSync(42, msg->f1, msg->f2, msg->f3, msg->f4, msg->f5);
    return true;
}

static bool Recv43 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg43 * msg = (const AgentRecvMsg43 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(43, msg->f1, &sync, &async))
        return true;
    float moveSpeed = Float(msg->f2);
    if (!isfinite(moveSpeed)) {
        LogPrint(LOG_ERROR, "Agent message 43: agent %u move speed not finite", msg->f1);
        return true;
    }
    // Out of range speeds and modes are brought into range, not refused:
    // the move order that follows still needs a speed.
    u32 facing = msg->f3 & AGENT_FACING_MASK;
    if (moveSpeed < AGENT_MIN_MOVE_SPEED || moveSpeed > AGENT_MAX_MOVE_SPEED || facing != msg->f3) {
        LogPrint(LOG_ERROR, "Agent message 43: agent %u move speed %g or facing mode %u out of range", msg->f1,
                 moveSpeed, msg->f3);
        moveSpeed = moveSpeed < AGENT_MIN_MOVE_SPEED ? AGENT_MIN_MOVE_SPEED
                    : moveSpeed > AGENT_MAX_MOVE_SPEED ? AGENT_MAX_MOVE_SPEED
                                                       : moveSpeed;
    }
    AgSetMoveSpeed(sync, moveSpeed, facing);
    AgNotifyDispatch();
    return true;
}

static bool Recv44 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg44 * msg = (const AgentRecvMsg44 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(44, msg->f1, &sync, &async) || !CheckPosition(44, msg->f1, msg->f2))
        return true;
    AgTrackReleaseControl(msg->f1);
    MapPoint point = Point(msg->f2, msg->f3);
    AgPlace(sync, point);
    AgPlace(async, point);
    AgNotifyDispatch();
    return true;
}

static bool Recv45 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg45 * msg = (const AgentRecvMsg45 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(45, msg->f1, &sync, &async))
        return true;
    AgStopRotation(sync);
    if (Agent * follower = AsyncWhenNotControlled(async))
        AgStopRotation(follower);
    AgNotifyDispatch();
    return true;
}

static bool Recv46 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg46 * msg = (const AgentRecvMsg46 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(46, msg->f1, &sync, &async))
        return true;
    float angle = Float(msg->f2);
    float rate  = Float(msg->f3);
    if (isnan(angle) || (isfinite(angle) && (angle < -AGENT_PI || angle > AGENT_PI))) {
        LogPrint(LOG_ERROR, "Agent message 46: agent %u target angle %g refused", msg->f1, angle);
        return true;
    }
    // A rate that would never end the turn, or end it at once, is held to
    // the bounds the client's own turns keep.
    if (!(rate > 0.0f) || !isfinite(rate)) {
        LogPrint(LOG_ERROR, "Agent message 46: agent %u rotation rate %g out of range", msg->f1, rate);
        rate = rate > 0.0f ? AGENT_MAX_ROTATE_RATE : AGENT_MIN_ROTATE_RATE;
    }
    AgRotate(sync, angle, rate);
    if (Agent * follower = AsyncWhenNotControlled(async))
        AgRotate(follower, angle, rate);
    AgNotifyDispatch();
    return true;
}

static bool Recv47 (const void * record, void * userContext) {
    if (!HasAgents())
        return true;
    const AgentRecvMsg47 * msg = (const AgentRecvMsg47 *)record;
    Agent *                sync;
    Agent *                async;
    if (!FindPair(47, msg->f1, &sync, &async))
        return true;
    AgSetTeamToken(sync, msg->f2);
    AgSetTeamToken(async, msg->f2);
    AgNotifyDispatch();
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv30, arrsize(s_recv30), Recv30 },
    { s_recv31, arrsize(s_recv31), Recv31 },
    { s_recv32, arrsize(s_recv32), Recv32 },
    { s_recv33, arrsize(s_recv33), Recv33 },
    { s_recv34, arrsize(s_recv34), Recv34 },
    { s_recv35, arrsize(s_recv35), Recv35 },
    { s_recv36, arrsize(s_recv36), Recv36 },
    { s_recv37, arrsize(s_recv37), Recv37 },
    { s_recv38, arrsize(s_recv38), Recv38 },
    { s_recv39, arrsize(s_recv39), Recv39 },
    { s_recv40, arrsize(s_recv40), Recv40 },
    { s_recv41, arrsize(s_recv41), Recv41 },
    { s_recv42, arrsize(s_recv42), Recv42 },
    { s_recv43, arrsize(s_recv43), Recv43 },
    { s_recv44, arrsize(s_recv44), Recv44 },
    { s_recv45, arrsize(s_recv45), Recv45 },
    { s_recv46, arrsize(s_recv46), Recv46 },
    { s_recv47, arrsize(s_recv47), Recv47 },
};

//============================================================================
// Registration
//============================================================================
void AgentMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
