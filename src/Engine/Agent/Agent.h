// Agent: the engine agents' public interface: the two worlds' update and clearing, definitions, the agent API and the synchronised world's timers.
#pragma once

#include "Base/Rtl/Types.h"

struct MapPoint;
struct MsgConn;

//============================================================================
// Ids, definitions and limits
//============================================================================
// An agent's index, chosen by the game server, the same in both worlds; 0 is no agent.
typedef u32 AgentId;
// An agent definition, 1..AGENT_MAX_DEF_COUNT - 1.
typedef u32 AgentDefId;

#define AGENT_MAX_DEF_COUNT   9
// Ids the server may choose lie below this: the worlds' arrays grow to the
// largest id, so an id from a hostile message must not size them.
#define AGENT_ID_LIMIT        0x100000u
#define AGENT_MIN_MOVE_SPEED  0.01f
#define AGENT_MAX_MOVE_SPEED  1.0f
#define AGENT_FACING_MASK     15u
#define AGENT_MIN_ROTATE_RATE 0.03141593f
#define AGENT_MAX_ROTATE_RATE 62.831856f

// The definitions the game client registers.
enum {
    VD_AGENTDEF_CHAR   = 1,
    VD_AGENTDEF_GADGET = 2,
    VD_AGENTDEF_ITEM   = 4,
};

// The server's agent flags (the low byte of m_flags).
enum {
    AGENT_FLAG_SOLID                = 0x01,
    AGENT_FLAG_INVISIBLE            = 0x02,
    AGENT_FLAG_ROTATE_WHILE_MOVING  = 0x04,
    AGENT_FLAG_PASS_TARGET_OBSTACLE = 0x08,
};

//============================================================================
// Notifications
//============================================================================
enum {
    NOTIFY_CREATE         = 0,   // created (synchronised world)
    NOTIFY_DESTROY        = 1,   // destroyed (synchronised world)
    NOTIFY_SERVER         = 2,   // the server's word for the agent (other agent = itself)
    NOTIFY_TEAM_TOKEN     = 3,   // team token changed; data = the token
    NOTIFY_MOVE_STOPPED   = 4,   // movement ended without arrival; data = move data
    NOTIFY_ARRIVED        = 5,   // arrived; data = move data
    NOTIFY_ROTATE_STOPPED = 6,   // rotation cancelled; data = rotate data
    NOTIFY_ROTATE_DONE    = 7,   // rotation completed; data = rotate data
};

// What a notification function receives. The user words are whatever the
// definition's factory returned for the agent: the component's own object.
struct AgentNotify {
    u32        code;
    AgentId    targetAgent;
    AgentDefId targetDef;
    uintptr_t  targetUser;
    AgentId    otherAgent;
    AgentDefId otherDef;
    uintptr_t  otherUser;
    u32        data;
};

typedef void (*AgentNotifyProc)(const AgentNotify * notify);

// Called once when the synchronised world creates an agent of the definition.
// serverData is always 0 here. The function must set *notifyProc (non-null)
// and may set *userWord; both arrays arrive zeroed and must stay so.
typedef void (*AgentFactoryProc)(AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                                 uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]);

//============================================================================
// Timers of the synchronised world
//============================================================================
struct AgTimer;
struct AgTimerQueue;

// Fired at timer->due. The entry stays queued: the procedure must
// reschedule it (at the same or a later time) or remove it.
typedef void (*AgTimerProc)(AgTimer * timer);

// A timed entry, embedded at the start of the record that owns it.
struct AgTimer {
    AgTimerQueue * queue;       // null when not linked
    u32            heapIndex;
    u32            due;         // ms of its world's clock, while linked
    u32            orderKey;    // orders entries due at the same time
    AgTimerProc    onTimer;
};

// Schedules or reschedules the entry in the synchronised world's queue.
void AgTimerSchedule (AgTimer * timer, u32 due);
// Takes the entry at heapIndex out of the queue.
void AgTimerQueueRemove (AgTimerQueue * queue, u32 heapIndex);
// Takes the entry out of its queue when it is linked (before its owner goes).
void AgTimerDestroy (AgTimer * timer);
// The synchronised world's clock.
u32  AgentGetTime ();

//============================================================================
// Worlds
//============================================================================
// Advances the predicted world by elapsedMs (at the track's playback rate); returns -1.
int  AgentUpdate (u32 elapsedMs);
// Removes every agent of both worlds; flush 1 dispatches before and after,
// so the agents' objects are gone when it returns.
void AgentClear (int flush);
void AgentRegisterDef (AgentDefId agentDef, AgentFactoryProc factory);
// The client's path data differs from the server's: stop checking positions.
void AgentSetPathMismatch ();
// The game connection that client-controlled movement is reported through; null detaches it.
void AgentSetTrackSink (MsgConn * conn);
// The map's rectangle x0, y0, x1, y1 (world units).
void AgentSetWorldRect (const float rect[4]);

//============================================================================
// Agents (the predicted world unless said otherwise)
//============================================================================
void AgentGetDirection (float dir[2], AgentId agent);
// From the synchronised world; 0 with both outputs 0 when the id has no agent.
int  AgentGetInfo (AgentId agent, AgentDefId * agentDef, uintptr_t * userWord);
void AgentGetPosition (MapPoint * pos, AgentId agent);
void AgentGetPosition2d (float pos[2], AgentId agent);
u32  AgentGetTeamToken (AgentId agent);
void AgentGetVelocity (float vel[2], AgentId agent);
void AgentSetMoveData (AgentId agent, u32 data);
void AgentSetRotateData (AgentId agent, u32 data);
void AgentSetFacing (AgentId agent, const float dir[2], u32 facing);
void AgentMoveTo (AgentId agent, const MapPoint & target, float moveSpeed, u32 facing, u32 data);
// targetAngle in [-pi, pi], or +/-infinity to spin that way without end.
void AgentRotate (AgentId agent, float targetAngle, float rotationRate, u32 data);
// Releases client control of the agent.
void AgentTrackReset (AgentId agent);
// Copies every predicted agent from its synchronised twin.
void AgentResyncAll ();
// 1 when the predicted world has the agent and is not removing it; never asserts.
int  AgentIsVisible (AgentId agent);

// Registers the create and destroy procedures of the agents' context (the
// property slot PROP_SLOT_AGENT); run once by the start-up table before main.
void AgentRegister ();
