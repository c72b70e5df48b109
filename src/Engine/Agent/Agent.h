// Agent: the engine agent worlds' per-frame update, their clearing at quit, the track sink and the agents' context slot.
#pragma once

#include "Base/Rtl/Types.h"

struct MsgConn;

// Advances the agent worlds by elapsedMs.
void AgentUpdate (u32 elapsedMs);
// Destroys every agent of both worlds; finalUpdate 1 runs a zero-time update first.
void AgentClear (int finalUpdate);
// The game connection that client-controlled movement is reported through; null detaches it.
void AgentSetTrackSink (MsgConn * conn);

// The time the worlds have advanced since the last clear (ms), and the sink.
u64       AgentGetTimeMs ();
MsgConn * AgentGetTrackSink ();

// Registers the create and destroy procedures of the agents' context (the
// property slot PROP_SLOT_AGENT); run once by the start-up table before main.
void AgentRegister ();
