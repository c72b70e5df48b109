// Agent: the agents' context with its two worlds, the definitions, the world rectangle and the agent API the rest of the client calls.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

#include <math.h>

// The world's cell coordinates are stored as signed bytes.
#define AGMAP_DIM_MIN (-128)
#define AGMAP_DIM_MAX 127

//============================================================================
// Context
//============================================================================
AgentContext * AgentGetContext () {
    AgentContext * context = (AgentContext *)PropGet(PROP_SLOT_AGENT);
    ASSERT_TEXT(context, "context");
    return context;
}

static void * AgentContextCreate () {
    AgentContext * context = new AgentContext();
    for (unsigned world = 0; world < WORLD_COUNT; ++world)
        AgTimerQueueInit(&context->world[world].timerQueue);
    return context;
}

static void AgentContextDestroy (void * object) {
    AgentContext * context = (AgentContext *)object;
    // The quit path clears with flush 1 first; agents still here (a context
    // ended some other way) would otherwise be lost with their storage.
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        AgWorld * w = &context->world[world];
        for (Agent * agent : w->agentArray) {
            if (!agent)
                continue;
            AgTimerDestroy(&agent->timer);
            delete agent;
        }
        w->agentArray.Clear();
        AgTimerQueueFree(&w->timerQueue);
        AgMapFree(&w->map);
    }
    AgTrackFree(&context->track);
    delete context;
}

void AgentRegister () {
    PropRegisterCreateProc(PROP_SLOT_AGENT, AgentContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_AGENT, AgentContextDestroy);
}

//============================================================================
// Lookups
//============================================================================
Agent * AgentFind (unsigned world, AgentId agent) {
    const TArray<Agent *> & array = AgentGetWorld(world)->agentArray;
    ASSERT_TEXT(agent < array.Count(), "index < m_count");
    Agent * ptr = array[agent];
    ASSERT_TEXT(ptr, "ptr");
    return ptr;
}

Agent * AgentFindOrNull (unsigned world, AgentId agent) {
    const TArray<Agent *> & array = AgentGetWorld(world)->agentArray;
    return agent < array.Count() ? array[agent] : nullptr;
}

bool AgentInWorldDims (const MapPoint & p) {
    const float * dims = AgentGetContext()->worldDims;
    return p.x >= dims[0] && p.y >= dims[1] && p.x <= dims[2] && p.y <= dims[3];
}

void AgentAssertInWorldDims (const MapPoint & pos) {
    const float * dims = AgentGetContext()->worldDims;
    ASSERT_TEXT(pos.x >= dims[0], "pos.x >= worldDims.x0");
    ASSERT_TEXT(pos.y >= dims[1], "pos.y >= worldDims.y0");
    ASSERT_TEXT(pos.x <= dims[2], "pos.x <= worldDims.x1");
    ASSERT_TEXT(pos.y <= dims[3], "pos.y <= worldDims.y1");
}

//============================================================================
// Worlds
//============================================================================
void AgentUpdateSequence (u32 elapsedMs) {
    AgentContext * context = AgentGetContext();
    AgTrackAdvanceClock(&elapsedMs);
    AgTrackUpdate();
    AgTimerAdvance(&context->world[WORLD_ASYNC].timerQueue, elapsedMs);
}

int AgentUpdate (u32 elapsedMs) {
    ASSERT_TEXT((int)elapsedMs >= 0, "(int)elapsedMs >= 0");
    AgentUpdateSequence(elapsedMs);
    return -1;
}

void AgentClear (int flush) {
    AgentContext * context = AgentGetContext();
    if (flush)
        AgentUpdate(0);
    ++context->apiClearing;
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        TArray<Agent *> & array = context->world[world].agentArray;
        for (unsigned index = array.Count(); index-- > 0;) {
            Agent * agent = array[index];
            if (agent && !AgIsDestroying(agent))
                AgentRemove(agent);
        }
    }
    if (flush)
        AgentUpdateSequence(0);
    ASSERT_TEXT(context->apiClearing, "context->apiClearing");
    --context->apiClearing;
}

void AgentRegisterDef (AgentDefId agentDef, AgentFactoryProc factory) {
    ASSERT_TEXT(agentDef, "agentDef");
    ASSERT_TEXT(agentDef < AGENT_MAX_DEF_COUNT, "agentDef < AGENT_MAX_DEF_COUNT");
    AgDef * def            = &AgentGetContext()->def[agentDef];
    def->classFactoryFunc  = factory;
    def->reserved          = 0;
    def->spacing           = AGENT_DEF_SPACING;
}

void AgentSetPathMismatch () {
    AgentGetContext()->pathMismatch = 1;
}

void AgentSetTrackSink (MsgConn * conn) {
    // The game connection comes and goes on threads and in programs that may
    // run without agents (no agent slot registered): there is nothing to report to.
    AgentContext * context = (AgentContext *)PropGet(PROP_SLOT_AGENT);
    if (context)
        context->track.sink = conn;
}

static int CellFloor (float value) {
    float cell = floorf(value / (float)CELL_SIZE);
    if (cell < (float)AGMAP_DIM_MIN)
        return AGMAP_DIM_MIN;
    if (cell > (float)AGMAP_DIM_MAX)
        return AGMAP_DIM_MAX;
    return (int)cell;
}

void AgentSetWorldRect (const float rect[4]) {
    AgentContext * context = AgentGetContext();
    // The rectangle comes from the map file: a broken one must neither wrap
    // the signed cell coordinates nor size the grids.
    for (unsigned i = 0; i < 4; ++i) {
        if (!isfinite(rect[i])) {
            LogPrint(LOG_ERROR, "Agent world rectangle is not finite");
            return;
        }
    }
    if (rect[2] < rect[0] || rect[3] < rect[1]) {
        LogPrint(LOG_ERROR, "Agent world rectangle (%g, %g, %g, %g) is inverted", rect[0], rect[1], rect[2], rect[3]);
        return;
    }
    float dims[4] = {
        rect[0] - AGENT_WORLD_MARGIN,
        rect[1] - AGENT_WORLD_MARGIN,
        rect[2] + AGENT_WORLD_MARGIN,
        rect[3] + AGENT_WORLD_MARGIN,
    };
    AgRect cells;
    cells.x0 = (i8)CellFloor(dims[0]);
    cells.y0 = (i8)CellFloor(dims[1]);
    cells.x1 = (i8)(CellFloor(dims[2]) + (CellFloor(dims[2]) < AGMAP_DIM_MAX ? 1 : 0));
    cells.y1 = (i8)(CellFloor(dims[3]) + (CellFloor(dims[3]) < AGMAP_DIM_MAX ? 1 : 0));
    // A map beyond the cells' range keeps its agents inside the grid.
    float lo[2] = { (float)cells.x0 * CELL_SIZE, (float)cells.y0 * CELL_SIZE };
    float hi[2] = { (float)cells.x1 * CELL_SIZE, (float)cells.y1 * CELL_SIZE };
    bool  clamped = false;
    for (unsigned axis = 0; axis < 2; ++axis) {
        if (dims[axis] < lo[axis]) {
            dims[axis] = lo[axis];
            clamped    = true;
        }
        if (dims[axis + 2] > hi[axis]) {
            dims[axis + 2] = hi[axis];
            clamped        = true;
        }
    }
    if (clamped)
        LogPrint(LOG_ERROR, "Agent world rectangle (%g, %g, %g, %g) exceeds the agent grid", rect[0], rect[1], rect[2],
                 rect[3]);
    for (unsigned i = 0; i < 4; ++i)
        context->worldDims[i] = dims[i];
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        AgWorld * w = &context->world[world];
        AgMapSetDims(&w->map, cells);
        // Agents still standing in the world lost their cells with the
        // resize: their stored rectangles would name cells of the old grid.
        u32 now = w->timerQueue.m_time;
        for (Agent * agent : w->agentArray) {
            if (!agent)
                continue;
            for (unsigned link = 0; link < LINKS; ++link)
                agent->cellRect[link] = AgRect{};
            if (AgIsInWorld(agent) && AgentPointIsValid(agent->m_point))
                AgUpdateCells(agent, now, AgPositionNow(agent, now));
        }
    }
}

//============================================================================
// Agents
//============================================================================
void AgentGetDirection (float dir[2], AgentId agentId) {
    Agent * agent = AgentFind(WORLD_ASYNC, agentId);
    if (!agent->m_timeStopRotation) {
        dir[0] = agent->facing[0];
        dir[1] = agent->facing[1];
        return;
    }
    u32 t = AgentWorldTime(WORLD_ASYNC);
    if ((int)(agent->m_timeStopRotation - t) < 0)
        t = agent->m_timeStopRotation;
    float angle = AgFacingAt(agent, t);
    dir[0]      = cosf(angle);
    dir[1]      = sinf(angle);
}

int AgentGetInfo (AgentId agentId, AgentDefId * agentDef, uintptr_t * userWord) {
    *agentDef    = 0;
    *userWord    = 0;
    Agent * agent = AgentFindOrNull(WORLD_SYNC, agentId);
    if (!agent)
        return 0;
    const TArray<AgNotifyReg> & registry = AgentGetContext()->notifyQueue.registry;
    *agentDef = agent->def;
    *userWord = agentId < registry.Count() ? registry[agentId].userWord : 0;
    return 1;
}

void AgentGetPosition (MapPoint * pos, AgentId agentId) {
    Agent * agent = AgentFind(WORLD_ASYNC, agentId);
    *pos          = AgPositionNow(agent, AgentWorldTime(WORLD_ASYNC));
    AgentAssertInWorldDims(*pos);
}

void AgentGetPosition2d (float pos[2], AgentId agentId) {
    MapPoint point;
    AgentGetPosition(&point, agentId);
    pos[0] = point.x;
    pos[1] = point.y;
}

u32 AgentGetTeamToken (AgentId agentId) {
    return AgentFind(WORLD_ASYNC, agentId)->teamToken;
}

void AgentGetVelocity (float vel[2], AgentId agentId) {
    Agent * agent = AgentFind(WORLD_ASYNC, agentId);
    vel[0]        = agent->velocity[0];
    vel[1]        = agent->velocity[1];
}

void AgentSetMoveData (AgentId agentId, u32 data) {
    Agent * agent   = AgentFind(WORLD_ASYNC, agentId);
    agent->moveData = data;
    AgStopMovement(agent);
}

void AgentSetRotateData (AgentId agentId, u32 data) {
    Agent * agent     = AgentFind(WORLD_ASYNC, agentId);
    agent->rotateData = data;
    AgStopRotation(agent);
}

void AgentSetFacing (AgentId agentId, const float dir[2], u32 facing) {
    ASSERT_TEXT(!(facing & ~AGENT_FACING_MASK), "!(facing & ~AGENT_FACING_MASK)");
    Agent * agent = AgentFind(WORLD_ASYNC, agentId);
    AgTrackTakeControl(agentId);
    AgSetFacing(agent, dir, facing);
}

void AgentMoveTo (AgentId agentId, const MapPoint & target, float moveSpeed, u32 facing, u32 data) {
    ASSERT_TEXT(AgentPointIsValid(target), "targetPoint.position != AGENT_INVALID_POSITION");
    ASSERT_TEXT(moveSpeed >= AGENT_MIN_MOVE_SPEED, "moveSpeed >= AGENT_MIN_MOVE_SPEED");
    ASSERT_TEXT(moveSpeed <= AGENT_MAX_MOVE_SPEED, "moveSpeed <= AGENT_MAX_MOVE_SPEED");
    AgentAssertInWorldDims(target);
    Agent * agent = AgentFind(WORLD_ASYNC, agentId);
    AgTrackTakeControl(agentId);
    facing &= AGENT_FACING_MASK;
    if (agent->facingMode != facing || agent->moveSpeed != moveSpeed)
        AgSetMoveSpeed(agent, moveSpeed, facing);
    agent->moveData = data;
    AgMoveTo(agent, target, 0, ~0u);
}

void AgentRotate (AgentId agentId, float targetAngle, float rotationRate, u32 data) {
    bool infinity = isinf(targetAngle);
    ASSERT_TEXT(infinity || (targetAngle >= -AGENT_PI), "infinity || (targetAngle >= -PI)");
    ASSERT_TEXT(infinity || (targetAngle <= AGENT_PI), "infinity || (targetAngle <= PI)");
    ASSERT_TEXT(rotationRate > 0, "rotationRate > 0");
    Agent * agent     = AgentFind(WORLD_ASYNC, agentId);
    agent->rotateData = data;
    if (rotationRate > AGENT_MAX_ROTATE_RATE)
        rotationRate = AGENT_MAX_ROTATE_RATE;
    if (rotationRate < AGENT_MIN_ROTATE_RATE)
        rotationRate = AGENT_MIN_ROTATE_RATE;
    AgRotate(agent, targetAngle, rotationRate);
}

void AgentTrackReset (AgentId agentId) {
    AgentFind(WORLD_ASYNC, agentId);
    AgTrackReleaseControl(agentId);
}

void AgentResyncAll () {
    AgentContext *          context = AgentGetContext();
    const TArray<Agent *> & array   = context->world[WORLD_ASYNC].agentArray;
    for (unsigned index = 0; index < array.Count(); ++index) {
        Agent * agent = array[index];
        if (!agent || AgIsDestroying(agent))
            continue;
        AgTrackReleaseControl(index);
        AgResynchronise(agent, AgentFind(WORLD_SYNC, index), index != context->track.lastControlled);
    }
}

int AgentIsVisible (AgentId agentId) {
    AgentContext *          context = (AgentContext *)PropGet(PROP_SLOT_AGENT);
    if (!context)
        return 0;
    const TArray<Agent *> & array   = context->world[WORLD_ASYNC].agentArray;
    if (agentId >= array.Count() || !array[agentId])
        return 0;
    return AgIsDestroying(array[agentId]) ? 0 : 1;
}

u32 AgentGetTime () {
    return AgentWorldTime(WORLD_SYNC);
}

void AgTimerSchedule (AgTimer * timer, u32 due) {
    AgTimerQueueSchedule(&AgentGetWorld(WORLD_SYNC)->timerQueue, timer, due);
}
