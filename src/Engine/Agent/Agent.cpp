// Agent: the agent worlds' clock, their clearing and the connection their movement goes through.
// LEAST STAND-IN: a clock with no agents; the agent worlds bring the agents, their movement and position track.
#include "Engine/Agent/Agent.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

static u64       s_timeMs;
static MsgConn * s_trackSink;

void AgentUpdate (u32 elapsedMs) {
    s_timeMs += elapsedMs;
}

void AgentClear (int finalUpdate) {
    if (finalUpdate)
        AgentUpdate(0);
    s_timeMs = 0;
}

void AgentSetTrackSink (MsgConn * conn) {
    s_trackSink = conn;
}

u64 AgentGetTimeMs () {
    return s_timeMs;
}

MsgConn * AgentGetTrackSink () {
    return s_trackSink;
}

//============================================================================
// The agents' context, one per property context
//============================================================================
// LEAST STAND-IN: an empty record; the agent worlds keep their agents, maps and factories here.
struct AgentContext {
    u32 agentCount;
};

static void * AgentContextCreate () {
    return MemAlloc(sizeof(AgentContext), MEM_ZERO, __FILE__, __LINE__);
}

static void AgentContextDestroy (void * object) {
    MemFree(object);
}

void AgentRegister () {
    PropRegisterCreateProc(PROP_SLOT_AGENT, AgentContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_AGENT, AgentContextDestroy);
}
