// AgentLife: an agent's creation in a world from the server's order, its removal, and the deletion of its object at dispatch.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <math.h>

//============================================================================
// The server's order is outside data
//============================================================================
static bool PointIsFinite (const MapPoint & p) {
    return isfinite(p.x) && isfinite(p.y);
}

static bool CheckFloats (const AgentCreateParams & params) {
    const float values[] = {
        params.position.x, params.position.y, params.facing[0], params.facing[1], params.maxSpeed,
        params.moveSpeed,  params.boundingRadius, params.teamRadius,
    };
    for (float value : values) {
        if (!isfinite(value))
            return false;
    }
    if (params.timeStopMovement) {
        if (!isfinite(params.velocity[0]) || !isfinite(params.velocity[1]) || !PointIsFinite(params.targetPoint) ||
            !PointIsFinite(params.segmentPoint))
            return false;
    }
    return true;
}

bool AgentCreateCheck (const AgentCreateParams & params) {
    ASSERT_TEXT(params.world < WORLD_COUNT, "world < WORLD_COUNT");
    AgentContext * context = AgentGetContext();
    const AgWorld & world  = context->world[params.world];
    if (!params.id || params.id >= AGENT_ID_LIMIT) {
        LogPrint(LOG_ERROR, "Agent %u: id out of range", params.id);
        return false;
    }
    if (params.id < world.agentArray.Count() && world.agentArray[params.id]) {
        LogPrint(LOG_ERROR, "Agent %u: already exists", params.id);
        return false;
    }
    if (!params.def || params.def >= AGENT_MAX_DEF_COUNT || !context->def[params.def].classFactoryFunc) {
        LogPrint(LOG_ERROR, "Agent %u: definition %u is not registered", params.id, params.def);
        return false;
    }
    if (!CheckFloats(params)) {
        LogPrint(LOG_ERROR, "Agent %u: value not finite", params.id);
        return false;
    }
    if (params.maxSpeed < 0 || params.boundingRadius < 0 || params.teamRadius < 0) {
        LogPrint(LOG_ERROR, "Agent %u: negative speed or radius", params.id);
        return false;
    }
    if (params.teamRadius > params.boundingRadius) {
        LogPrint(LOG_ERROR, "Agent %u: team radius %g above bounding radius %g", params.id, params.teamRadius,
                 params.boundingRadius);
        return false;
    }
    if (!AgentInWorldDims(params.position) ||
        (params.timeStopMovement &&
         (!AgentInWorldDims(params.targetPoint) || !AgentInWorldDims(params.segmentPoint)))) {
        LogPrint(LOG_ERROR, "Agent %u: position outside the world", params.id);
        return false;
    }
    // A stop time behind the clock would never fire: the agent would walk for ever.
    u32 now = world.timerQueue.m_time;
    if ((params.timeStopMovement && (int)(params.timeStopMovement - now) < 0) ||
        (params.timeStopRotation && (int)(params.timeStopRotation - now) < 0)) {
        LogPrint(LOG_ERROR, "Agent %u: stop time before the world's clock", params.id);
        return false;
    }
    return true;
}

//============================================================================
// Creation
//============================================================================
static void CallFactory (AgentContext * context, Agent * agent) {
    AgentFactoryProc factory = context->def[agent->def].classFactoryFunc;
    ASSERT_TEXT(agent->def < AGENT_MAX_DEF_COUNT, "agentDef < arrsize(context->def)");
    ASSERT_TEXT(factory, "context->def[agentDef].classFactoryFunc");
    AgentNotifyProc notifyProc          = nullptr;
    uintptr_t       userWord            = 0;
    float           visibilityRadius[3] = {};
    u32             visibilityMask[3]   = {};
    factory(agent->id, agent->creationWord, 0, &notifyProc, &userWord, visibilityRadius, visibilityMask);
    ASSERT_TEXT(!visibilityRadius[0], "context->contextType.IsServer() || !visibilityRadius[0]");
    AgNotifyRegister(agent->id, notifyProc, userWord);
    AgNotifyRaise(NOTIFY_CREATE, agent, nullptr, 0);
}

Agent * AgentCreate (const AgentCreateParams & params) {
    if (!AgentCreateCheck(params))
        return nullptr;
    AgentContext * context = AgentGetContext();
    AgWorld *      world   = &context->world[params.world];

    Agent * agent            = new Agent();
    agent->timer.orderKey    = params.id;
    agent->timer.onTimer     = AgOnTimer;
    agent->id                = params.id;
    agent->creationWord      = params.creationWord;
    agent->def               = params.def;
    // The server owns the low bits only.
    agent->m_flags           = params.flags & ~AGENT_FLAGS_INTERNAL;
    agent->m_world           = params.world;
    agent->facing[0]         = params.facing[0];
    agent->facing[1]         = params.facing[1];
    agent->facingMode        = params.facingMode & AGENT_FACING_MASK;
    agent->maxSpeed          = params.maxSpeed;
    agent->moveSpeed         = params.moveSpeed < AGENT_MIN_MOVE_SPEED   ? AGENT_MIN_MOVE_SPEED
                               : params.moveSpeed > AGENT_MAX_MOVE_SPEED ? AGENT_MAX_MOVE_SPEED
                                                                         : params.moveSpeed;
    agent->m_boundingRadius  = params.boundingRadius;
    agent->teamToken         = params.teamToken;
    agent->m_teamRadius      = params.teamRadius;
    agent->m_time            = params.startTime;
    agent->m_point           = AgentInvalidPoint();
    agent->m_segmentPoint    = AgentInvalidPoint();
    agent->m_targetPoint     = AgentInvalidPoint();
    agent->facingAngle       = HUGE_VALF;
    ASSERT_TEXT(agent->m_teamRadius <= agent->m_boundingRadius, "m_teamRadius <= m_boundingRadius");

    world->agentArray.GrowZeroed(params.id + 1);
    ASSERT_TEXT(!world->agentArray[params.id], "!array[agent]");
    world->agentArray[params.id] = agent;
    AgTrackAgentCreated(params.id);

    if (params.world == WORLD_SYNC)
        CallFactory(context, agent);

    agent->m_flags |= INTERNAL_FLAG_IN_WORLD;
    agent->m_point       = params.position;
    agent->m_point.hint  = 0;

    if (params.timeStopMovement) {
        agent->m_timeStopMovement = params.timeStopMovement;
        agent->avoidCount         = params.avoidCount;
        agent->velocity[0]        = params.velocity[0];
        agent->velocity[1]        = params.velocity[1];
        agent->m_segmentPoint     = params.segmentPoint;
        agent->m_targetPoint      = params.targetPoint;
        agent->m_segmentPoint.hint = 0;
        agent->m_targetPoint.hint  = 0;
        agent->targetAgent        = params.targetAgent;
        if (params.segmentPoint.x != params.targetPoint.x || params.segmentPoint.y != params.targetPoint.y ||
            params.segmentPoint.plane != params.targetPoint.plane)
            agent->m_flags |= INTERNAL_FLAG_DETOUR;
    }
    if (params.timeStopRotation)
        agent->m_timeStopRotation = params.timeStopRotation;

    u32      now = world->timerQueue.m_time;
    MapPoint p   = AgPositionAt(agent, now);
    AgUpdateCells(agent, now, p);
    // Zero means no event: a clock at 0 makes it 1.
    agent->timeObstacleEvent = now ? now : 1;
    agent->m_timeRadiusEvent = now ? now : 1;
    AgUpdateWatchers(agent, now, p, false);
    AgReschedule(agent, now);
    return agent;
}

//============================================================================
// Removal and deletion
//============================================================================
void AgentRemove (Agent * agent) {
    if (AgIsDestroying(agent))
        return;
    u32      now = AgentWorldTime(agent->m_world);
    MapPoint p   = agent->m_point;
    if (AgentPointIsValid(agent->m_point))
        p = AgPositionNow(agent, now);
    agent->m_flags &= ~INTERNAL_FLAG_IN_WORLD;
    AgPlace(agent, p);
    if (agent->m_world == WORLD_SYNC)
        AgNotifyRaise(NOTIFY_DESTROY, agent, nullptr, 0);
    agent->m_flags |= INTERNAL_FLAG_DESTROYING;
}

void AgentDelete (Agent * agent) {
    ASSERT_TEXT(agent->m_flags & INTERNAL_FLAG_DESTROYING, "m_flags & INTERNAL_FLAG_DESTROYING");
    ASSERT_TEXT(!(agent->m_flags & INTERNAL_FLAG_IN_WORLD), "!(m_flags & INTERNAL_FLAG_IN_WORLD)");
    AgNotifyUnregister(agent->id);
    TArray<Agent *> & array = AgentGetWorld(agent->m_world)->agentArray;
    ASSERT_TEXT(agent->id < array.Count() && array[agent->id] == agent,
                "context->world[m_world].agentArray[agent] == this");
    array[agent->id] = nullptr;
    AgTrackAgentDeleted(agent->id);
    AgTimerDestroy(&agent->timer);
    delete agent;
}
