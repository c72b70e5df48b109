// AvInt: what the agent view's files share: the view records per agent, the call log and the broadcast helper.
// LEAST STAND-IN: records of what each view was told, until the agent view draws them.
#pragma once

#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvForTest.h"

#include "Base/Rtl/Array.h"

#include <initializer_list>

enum {
    AV_VIEW_CHAR   = 1,
    AV_VIEW_GADGET = 2,
    AV_VIEW_ITEM   = 3,
};

struct AvView {
    u32     kind;
    AgentId agent;
    bool    shown;

    // Character views.
    u32   classId;
    u32   playerId;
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
    bool  markNextAction3;
    HandleRec * lipSyncSound;

    // Gadget views.
    u32  gadgetIndex;
    u32  teamColour;
    u32  tabardToken;
    u32  stateAnim;
    u32  activeAnim;
    bool flag20000;
    bool launched;

    // Item views.
    u32 itemId;
    u32 assignedPlayer;

    // Actions waiting for the next frame, oldest first.
    TArray<AvCall> queue;
};

// One past the largest agent id that has had a view.
unsigned AvViewCount ();
// The agent's view, null when it has none (any id, also one beyond the table).
AvView * AvViewFind (AgentId agent);
// The agent's view of that kind, null when it has none or one of another kind.
AvView * AvViewFindKind (AgentId agent, u32 kind);

// Keeps a call in the test log when the log is on.
void  AvNote (const char * name, std::initializer_list<u32> args);
u32   AvBits (float value);
float AvFloat (u32 bits);
void  AvBroadcast (u32 msgId, const u32 * record, unsigned words);

// Appends the action to the queue of the agent's view of that kind; an agent
// without one takes no action.
void AvQueueAction (const char * name, AgentId agent, u32 kind, std::initializer_list<u32> args);
// Drops the view's queued actions (the view goes away).
void AvQueueDrop (AvView * view);
void AvQueueResetForTest ();
