// AgentView: the agent view as the game model sees it: character, gadget and item views per agent, their action queues and the view's broadcasts.
// LEAST STAND-IN: the views keep what they are told and answer from it; nothing is drawn or animated. The agent
// view's models, animation, effects, sounds and picking replace it.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Agent/Agent.h"

struct HandleRec;
struct MapPoint;

//============================================================================
// Broadcasts of the agent view (FrameBroadcast, data a record of 32-bit words)
//============================================================================
enum {
    AV_MSG_CHAR_CREATED  = 0x10000007,  // {agent}
    AV_MSG_CHAR_DESTROYED = 0x10000008, // {agent}
    AV_MSG_MARKED_AGENT  = 0x10000022,  // {agent}
    AV_MSG_ACTIVE_MARKER = 0x10000070,  // AvActiveMarkerRecord
};

struct AvAgentRecord {
    AgentId agent;
};

struct AvActiveMarkerRecord {
    u32   markerId;
    float x, y;
    u32   plane;
    u32   hint;
    u32   word[2];
};

// Actions waiting on one agent's queue at most; a queue that is full refuses
// the next action with an Error (the agents and what they are told come
// from the game server, so nothing it sends may grow a queue without end).
#define AV_QUEUE_MAX_ACTIONS 256

// The largest music state; higher values are ignored.
#define AV_MUSIC_STATE_MAX 22

// Item-view slots of a character view.
#define AV_EQUIP_SLOTS 9

//============================================================================
// Every agent's view
//============================================================================
bool  AvAgentIsPresent (AgentId agent);
// The agent's position while it has a view and the engine knows it; zeros otherwise.
void  AvAgentGetPosition (MapPoint * point, AgentId agent);
float AvAgentGetScale (AgentId agent);
void  AvAgentSetShown (AgentId agent, bool shown);

//============================================================================
// Character views
//============================================================================
struct AvCharView;

void AvCharCreate (AgentId agent, u32 classId);
void AvCharCreateForPlayer (AgentId agent, u32 classId, u32 playerId);
void AvCharDestroy (AgentId agent);
// Null when the agent has no character view.
const AvCharView * AvCharGetView (AgentId agent);

void AvCharAttachLipSyncSound (AgentId agent, HandleRec * sound);
void AvCharStopLipSync (AgentId agent);
void AvCharPlayLipSync (AgentId agent, const wchar_t * fileName, u32 mode);
void AvCharClearEquipSlot (AgentId agent, u32 slot);
void AvCharSetEquipSlot (AgentId agent, u32 slot, u32 item);
void AvCharEndType3Effect (AgentId agent, u32 value);
void AvCharStopType3Triggers (AgentId agent);
void AvCharFadeTo (AgentId agent, float target, u32 durationMs);
void AvCharForceStateWord (AgentId agent, u32 word);
void AvCharSetStateWord (AgentId agent, u32 word);
void AvCharMarkNextAction3 (AgentId agent);
void AvCharPlayAnimation (AgentId agent, u32 animation, bool loop, float offset);
void AvCharResumeIdle (AgentId agent);
void AvCharPlaySequence (AgentId agent, u32 sequence, u32 flag);
void AvCharStopSequence (AgentId agent, u32 sequence);
void AvCharSetSequencePhase (AgentId agent, u32 sequence, float phase);
void AvCharPlayNpcBang (AgentId agent, u32 value);
void AvCharRebuildModels (AgentId agent);
void AvCharRecreateComposite (AgentId agent);
void AvCharRefreshAppearance (AgentId agent, u32 value);
void AvCharResetPending (AgentId agent);
void AvCharSetAttackTiming (AgentId agent, float base, float modifier);
void AvCharSetGlow (AgentId agent, u32 glow);
void AvCharSetLevel (AgentId agent, u32 level);
void AvCharSetScale (AgentId agent, u32 classId);
void AvCharSetStatFraction (AgentId agent, u32 stat, float fraction);
void AvCharSetStatRate (AgentId agent, u32 stat, float rate);
void AvCharSetStatusByte5 (AgentId agent, u32 value);
void AvCharSetStatusByte7 (AgentId agent, u32 value);
void AvCharSetStatusBytes (AgentId agent, u32 a, u32 b);
void AvCharSetWeaponsHidden (AgentId agent, bool hidden);
void AvCharUpdatePartyState (AgentId agent);
void AvCharUpdateAllPartyStates ();

// Actions: each joins the agent's queue, which the UI's frame empties.
void AvCharQueueAction0 (AgentId agent);
void AvCharQueueAction1 (AgentId agent);
void AvCharQueueAction2 (AgentId agent);
void AvCharQueueAction3 (AgentId agent, AgentId source, u32 value);
void AvCharQueueAction5 (AgentId agent, u32 value, u32 a, u32 flags);
void AvCharQueueAction6 (AgentId agent, u32 value, u32 a);
void AvCharQueueAction7 (AgentId agent, u32 value, u32 a);
void AvCharQueueAction8 (AgentId agent, u32 value, u32 a);
void AvCharQueueAction11 (AgentId agent, const MapPoint & position, float value, u32 a, u32 b);
void AvCharQueueAction12 (AgentId agent, u32 a, u32 b);
void AvCharQueueAction13 (AgentId agent, u32 value);
void AvCharQueueAction15 (AgentId agent);
void AvCharQueueAction17 (AgentId agent);
void AvCharQueueAction18 (AgentId agent);
void AvCharQueueAction19 (AgentId agent);
void AvCharQueueAction21 (AgentId agent, AgentId source, u32 value);
void AvCharQueueAction22 (AgentId agent);
void AvCharQueueAction23 (AgentId agent);
void AvCharQueueAction24 (AgentId agent, float value);
void AvCharQueueAction25 (AgentId agent, AgentId source, u32 value);
void AvCharQueueEnergyChange (AgentId agent, u32 zero, float value);
void AvCharQueueLevelChange (AgentId agent, u32 level);
void AvCharQueueSideAction0 (AgentId agent, u32 value, bool on);
void AvCharQueueSideAction1 (AgentId agent);
void AvCharQueueSideAction2 (AgentId agent, AgentId source, float value, u32 pending, u32 kind);
void AvCharQueueSideAction4 (AgentId agent, u32 value);
void AvCharQueueSideAction5 (AgentId agent, u32 index, u32 value);
void AvCharQueueSideAction7 (AgentId agent, AgentId source, u32 value);
void AvCharQueueSideAction8 (AgentId agent, u32 value);
void AvCharQueueSideAction9 (AgentId agent, AgentId source, u32 value);
void AvCharQueueSideAction10 (const MapPoint & position, AgentId agent, u32 value, u32 a, u32 b);
void AvCharQueueSideAction11 (AgentId agent, AgentId source, u32 mode, float value, u32 pending, u32 kind);
void AvCharQueueSideAction12 (AgentId agent, u32 zero, u32 a, u32 b);
void AvCharQueueSideAction13 (AgentId agent, u32 kind, u32 value);
void AvCharQueueSideAction14 (AgentId agent, u32 kind, u32 value);
void AvCharQueueSideAction17 (AgentId agent, u32 status);
void AvCharQueueSideAction18 (AgentId agent, u32 status);
void AvCharQueueSideAction19 (AgentId agent, float value);

//============================================================================
// Gadget and item views
//============================================================================
void AvGadgetCreate (AgentId agent, u32 gadgetIndex);
void AvGadgetDestroy (AgentId agent);
void AvGadgetLaunch (AgentId agent);
void AvGadgetApplyTeamColor (AgentId agent, u32 colour);
void AvGadgetApplyPartyTabard (AgentId agent, u32 teamToken);
void AvGadgetPlayStateAnim (AgentId agent, u32 state);
void AvGadgetPlayActiveAnim (AgentId agent, u32 state);
void AvGadgetSetFlag20000 (AgentId agent, bool on);
void AvGadgetQueueAction11 (AgentId agent, const MapPoint & position, float value, u32 a, u32 b);
void AvGadgetQueueAction12 (AgentId agent, u32 a, u32 b);

void AvItemCreate (AgentId agent, u32 itemId);
void AvItemDestroy (AgentId agent);
void AvItemQueueDropFrom (AgentId itemAgent, AgentId droppingAgent);
void AvItemRefresh (AgentId agent);
// False when the agent has no item view.
bool AvItemSetAssigned (AgentId agent, u32 playerId);
void AvQueueItemPickup (AgentId itemAgent, AgentId receivingAgent);

//============================================================================
// The view as a whole
//============================================================================
bool    AvManagerIsOptionBit1 ();
void    AvMannequinPlace (u32 index, const u32 * record, unsigned words);
void    AvMannequinRemove (u32 index);
void    AvMannequinSet (const u32 * fields, unsigned count);
void    AvMusicSetState (u32 state);
void    AvCinematicBegin ();
void    AvCinematicEnd ();
AgentId AvSelectGetSelectedAgent ();
// Selects the agent (0 clears the selection).
void    AvSelectIsSelectable (AgentId agent);
// Broadcasts the marker's place as the active one (marker 0: none is active,
// broadcast with a zero place); a marker the reader does not know (the id
// comes from the server) is logged at Error and nothing is broadcast.
void    AvSetActiveMarker (u32 markerId);
void    AvSetMarkedAgent (AgentId agent);

// Where a map marker stands, as the game model keeps it.
struct AvMarkerPlace {
    float x, y;
    u32   plane;
    u32   word;
};
// The game model's markers sit above the agent view: start-up hands over
// their reader, which answers false (out zeroed) for a marker it does not
// hold. Null takes it back (every marker is then unknown).
typedef bool (*AvMarkerReadProc)(u32 markerId, AvMarkerPlace * out);
void AvSetMarkerReader (AvMarkerReadProc proc);

// Runs the procedure at once when no action waits on any queue (and no
// procedure waits before it), else after the next emptying of the queues,
// behind the actions and procedures handed over before it.
typedef void (*AvDeferProc)();
void AvDeferCallback (AvDeferProc proc);

// Once per frame, from the UI's frame: plays every queued action, then runs
// the deferred procedures.
void AvFrameUpdate ();
