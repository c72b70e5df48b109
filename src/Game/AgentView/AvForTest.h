// AvForTest: the agent view's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
// LEAST STAND-IN: what the agent view was told is readable here until the agent view draws it.
#pragma once

#include "Game/AgentView/AgentView.h"

// One call of the agent view, or one of its broadcasts (name "FrameBroadcast",
// args[0] the message id, then the record's words). Floats are kept as their
// bit patterns; a pointer argument is left out.
#define AV_CALL_MAX_ARGS 8

struct AvCall {
    const char * name;
    unsigned     argCount;
    u32          args[AV_CALL_MAX_ARGS];
};

// TEST SEAM ONLY: from now on every call and broadcast is kept, in order
// (off: none is, and the kept ones are dropped).
void           AvRecordCallsForTest (bool on);
const AvCall * AvGetCallsForTest (unsigned * count);
void           AvClearCallsForTest ();

// TEST SEAM ONLY: every view, queue, deferred procedure and setting dropped,
// as at process start.
void AvResetForTest ();

// TEST SEAM ONLY: what a character view keeps (false when the agent has none).
struct AvCharViewState {
    u32   classId;
    u32   playerId;
    bool  shown;
    u32   level;
    u32   scaleClass;
    u32   stateWord;
    u32   glow;
    u32   statusA;
    u32   statusB;
    u32   statusByte5;
    u32   statusByte7;
    u32   equip[AV_EQUIP_SLOTS];
    float fade;
    float statFraction[2];
    float statRate[2];
    bool  weaponsHidden;
};
bool     AvGetCharViewForTest (AgentId agent, AvCharViewState * state);
// TEST SEAM ONLY: the actions waiting on one agent's queue, and on all of them.
unsigned AvGetQueuedForTest (AgentId agent);
unsigned AvGetQueuedTotalForTest ();
