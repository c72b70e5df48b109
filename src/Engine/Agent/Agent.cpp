// Agent: the agent worlds' clock, their clearing and the connection their movement goes through.
// LEAST STAND-IN: a clock with no agents; the agent worlds bring the agents, their movement and position track.
#include "Engine/Agent/Agent.h"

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
