// AgentInt: the agent module's data model (context, definitions, worlds, agents, timers, notifications, track, grid) and its internal operations.
#pragma once

#include "Engine/Agent/Agent.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitArray.h"
#include "Engine/Map/Map.h"

#include <math.h>

//============================================================================
// Constants
//============================================================================
enum {
    WORLD_SYNC  = 0,            // confirmed by the server; moved by its time messages
    WORLD_ASYNC = 1,            // the client's prediction; moved every frame
    WORLD_COUNT = 2,
};

// Bits 16..21 of m_flags are the agent's own, never the server's.
enum {
    AGENT_FLAGS_SERVER             = 0x0000FFFF,
    AGENT_FLAGS_INTERNAL           = 0x003F0000,
    INTERNAL_FLAG_DESTROYING       = 0x00010000,
    INTERNAL_FLAG_IN_WORLD         = 0x00020000,
    INTERNAL_FLAG_DETOUR           = 0x00040000,
    INTERNAL_FLAG_MOVEMENT_STALE   = 0x00080000,
};

#define AGENT_PI                   3.14159265358979f
#define AGENT_DEF_SPACING          56.0f
#define AGENT_WORLD_MARGIN         1024.0f
#define AGENT_MAX_AVOID            6
// The latest any agent event lies ahead of its world's clock (ms).
#define AGENT_MAX_DELAY            0x1FFFFFFFu

// The agent map's cells and links.
#define CELL_SIZE                  2048
#define LINKS                      2
#define AGMAP_LINK_PRESENCE        0
#define AGMAP_LINK_WATCH           1

// Timer queue limits: firings in a row at one time.
#define AGTIMER_REPS_ERROR         3072
#define AGTIMER_REPS_MAX           0x1000

// Playback rates are in 32nds.
#define RATE_DENOM                 32
#define TOLERANCE_TIME             250
#define AGTRACK_BLOCK_NODES        256

// AGENT_INVALID_POSITION: x = y = +infinity.
inline bool AgentPointIsValid (const MapPoint & point) {
    return !(point.x == HUGE_VALF && point.y == HUGE_VALF);
}
inline MapPoint AgentInvalidPoint () {
    return MapPoint{ HUGE_VALF, HUGE_VALF, 0, 0 };
}

//============================================================================
// Timer queue (AgentTimer.cpp)
//============================================================================
struct AgTimerQueue {
    bool              m_advancing;
    bool              m_errorRepsAtTime;
    TArray<AgTimer *> heap;
    u32               m_time;
};

void AgTimerQueueInit (AgTimerQueue * queue);
void AgTimerQueueFree (AgTimerQueue * queue);
// Advances the clock by elapsedMs, firing what falls due in order; returns
// the ms from the new clock to the earliest remaining entry, -1 when none.
int  AgTimerAdvance (AgTimerQueue * queue, u32 elapsedMs);
// Schedules or reschedules an entry in the given queue.
void AgTimerQueueSchedule (AgTimerQueue * queue, AgTimer * timer, u32 due);
void AgTimerInsert (AgTimerQueue * queue, AgTimer * timer);
// Moves the clock to t, every queued entry by the same step.
void AgTimerSetTime (AgTimerQueue * queue, u32 t);
inline u32 AgTimerGetTime (const AgTimerQueue * queue) { return queue->m_time; }
inline bool AgTimerIsLinked (const AgTimer * timer) { return timer->queue != nullptr; }

//============================================================================
// Notification queue (AgentNotify.cpp)
//============================================================================
struct AgNotifyReg {
    AgentNotifyProc func;
    uintptr_t       userWord;
};

struct AgNotifyEntry {
    AgentNotifyProc func;
    AgentNotify     record;
};

struct AgNotifyQueue {
    unsigned              current;      // the buffer new notifications go to
    TArray<AgNotifyReg>   registry;     // by AgentId
    TArray<AgNotifyEntry> buffers[2];
};

struct Agent;
void AgNotifyRegister (AgentId agent, AgentNotifyProc func, uintptr_t userWord);
void AgNotifyUnregister (AgentId agent);
// Queued unless the target or the other agent is being removed.
void AgNotifyRaise (u32 code, const Agent * target, const Agent * other, u32 data);
void AgNotifyDispatch ();
bool AgNotifyIsEmpty ();

//============================================================================
// Agent map
//============================================================================
struct AgRect {
    i8 x0, y0, x1, y1;          // cells; x1, y1 exclusive; all 0 = empty
};

struct AgMap {
    AgRect             m_dims;
    TArray<TBitArray>  cells[LINKS];    // row-major from (x0, y0)
};

//============================================================================
// Agent record
//============================================================================
struct Agent {
    AgTimer    timer;                   // first: order key = id, onTimer = AgOnTimer
    AgentId    id;
    u32        creationWord;
    AgentDefId def;
    u32        m_flags;
    u32        m_world;
    u32        timeCellEvent;           // 0 = none
    u32        timeObstacleEvent;       // 0 = none
    u32        m_timeRadiusEvent;       // 0 = none
    u32        m_timeStopMovement;      // 0 = standing
    u32        m_timeStopRotation;      // 0 = not rotating
    u32        moveData;
    u32        rotateData;
    u32        m_time;                  // when m_point and the facing were brought up to date
    float      maxSpeed;
    float      moveSpeed;
    u32        avoidCount;
    MapPoint   m_point;
    MapPoint   m_segmentPoint;
    AgentId    targetAgent;
    MapPoint   m_targetPoint;
    float      velocity[2];
    float      facingAngle;             // +infinity = not computed
    float      facing[2];
    u32        facingMode;
    float      rotationRate;
    float      targetAngle;             // +/-infinity = spin
    float      m_boundingRadius;
    u32        teamToken;
    float      m_teamRadius;
    AgRect     cellRect[LINKS];         // presence, watch
};

inline bool AgIsMoving (const Agent * agent) { return agent->m_timeStopMovement != 0; }
inline bool AgIsInWorld (const Agent * agent) { return (agent->m_flags & INTERNAL_FLAG_IN_WORLD) != 0; }
inline bool AgIsDestroying (const Agent * agent) { return (agent->m_flags & INTERNAL_FLAG_DESTROYING) != 0; }

//============================================================================
// Position track
//============================================================================
struct AgTrackNode {
    u32           time;
    AgTrackNode * older;
    MapPoint      point;
    float         velocity[2];
    float         maxSpeed;
    float         moveSpeed;
    u32           facingMode;
};

struct AgTrackBlock {
    unsigned    used;
    AgTrackNode nodes[AGTRACK_BLOCK_NODES];
};

struct AgTrackState {
    u32           clientControlled;
    AgTrackNode * history;              // newest node, or null
    MapPoint      lastPoint;
    u32           lastTime;
};

struct AgTrack {
    u32                    agentCount;  // agent objects holding a state, both worlds
    u32                    remainder;   // 32nds of a ms, 0..31
    TArray<AgTrackBlock *> blocks;      // newest last
    AgentId                lastControlled;
    u32                    prevBacklog;
    MsgConn *              sink;
    TArray<AgTrackState>   states;      // by AgentId
};

//============================================================================
// Context, definitions and worlds
//============================================================================
struct AgDef {
    AgentFactoryProc classFactoryFunc;  // null = unregistered
    u32              reserved;
    float            spacing;
};

struct AgWorld {
    TArray<Agent *> agentArray;         // by AgentId
    AgMap           map;
    AgTimerQueue    timerQueue;
};

struct AgentContext {
    i32           apiClearing;
    AgDef         def[AGENT_MAX_DEF_COUNT];
    AgNotifyQueue notifyQueue;
    AgWorld       world[WORLD_COUNT];
    float         worldDims[4];         // x0, y0, x1, y1
    i32           drift;
    u32           backlog;
    u32           pathMismatch;
    AgTrack       track;
    TBitArray     scanSet;              // contact and watcher scans
    TBitArray     segmentSet;           // segment tests run inside a scan
};

// The current property context's agents (asserted present).
AgentContext * AgentGetContext ();
inline AgWorld * AgentGetWorld (unsigned world) { return &AgentGetContext()->world[world]; }
inline u32 AgentWorldTime (unsigned world) { return AgentGetContext()->world[world].timerQueue.m_time; }

// The agent of the id, asserting it exists ("index < m_count", "ptr").
Agent * AgentFind (unsigned world, AgentId agent);
// The same, null for an id beyond the array or with no agent.
Agent * AgentFindOrNull (unsigned world, AgentId agent);
// Whether p lies inside worldDims.
bool    AgentInWorldDims (const MapPoint & p);
// The API's asserts that p lies inside worldDims.
void    AgentAssertInWorldDims (const MapPoint & p);

//============================================================================
// Agent lifecycle (Agent.cpp, AgentLife.cpp)
//============================================================================
// Every field of the server's creation order; times already in the world's clock.
struct AgentCreateParams {
    unsigned   world;
    AgentId    id;
    AgentDefId def;
    u32        creationWord;
    u32        flags;
    MapPoint   position;
    float      facing[2];
    u32        facingMode;
    float      maxSpeed;
    float      moveSpeed;
    float      boundingRadius;
    u32        teamToken;
    float      teamRadius;
    u32        timeStopMovement;
    u32        timeStopRotation;
    u32        startTime;
    u32        avoidCount;
    float      velocity[2];
    MapPoint   targetPoint;
    AgentId    targetAgent;
    MapPoint   segmentPoint;
};

// Checks the order as outside data: a refused one logs one Error line and
// returns false, changing nothing.
bool    AgentCreateCheck (const AgentCreateParams & params);
// Creates the agent in params.world; null (after AgentCreateCheck's log) when refused.
Agent * AgentCreate (const AgentCreateParams & params);
// Takes the agent out of its world; it is deleted when its destroy
// notification is dispatched.
void    AgentRemove (Agent * agent);
// Deletes a removed agent's object and clears its slot.
void    AgentDelete (Agent * agent);
// The whole update sequence of one frame.
void    AgentUpdateSequence (u32 elapsedMs);

//============================================================================
// Agent object and movement (AgentMove*.cpp)
//============================================================================
MapPoint AgPositionAt (const Agent * agent, u32 t);
MapPoint AgPositionNow (const Agent * agent, u32 t);
float    AgFacingAt (Agent * agent, u32 t);
void     AgUpdateState (Agent * agent);
void     AgSetFacing (Agent * agent, const float dir[2], u32 mode);
void     StartSegment (Agent * agent, const MapPoint & point, bool detour, bool setFacing);
// plane ~0u keeps the plane of m_point.
void     AgMoveTo (Agent * agent, const MapPoint & point, AgentId targetAgent, u32 plane);
void     AgStopAt (Agent * agent, const MapPoint & point);
void     AgPlace (Agent * agent, const MapPoint & point);
void     AgStopMovement (Agent * agent);
void     AgStopRotation (Agent * agent);
void     AgRotate (Agent * agent, float targetAngle, float rate);
void     AgSetMoveSpeed (Agent * agent, float moveSpeed, u32 facing);
void     AgSetMaxSpeed (Agent * agent, float maxSpeed);
void     AgSetFlags (Agent * agent, u32 value);
void     AgSetTeamToken (Agent * agent, u32 token);
void     AgResynchronise (Agent * agent, const Agent * sync, bool withFacing);
void     AgOnTimer (AgTimer * timer);
void     AgReschedule (Agent * agent, u32 now);

//============================================================================
// Spatial grid, contacts and detours (AgentGrid*.cpp, AgentContact*.cpp, AgentDetour*.cpp)
//============================================================================
AgRect   AgMapRectForCircle (const MapPoint & position, float r);
void     AgMapClampRect (const AgMap * map, AgRect * rect);
bool     AgMapMove (AgMap * map, unsigned link, AgentId agent, AgRect * stored, const AgRect & rect);
void     AgMapQuery (const AgMap * map, unsigned link, const AgRect & rect, TBitArray * out);
void     AgMapCheckPoint (const AgMap * map, const MapPoint & point);
// Takes new dimensions; each link's cells become empty.
void     AgMapSetDims (AgMap * map, const AgRect & dims);
void     AgMapFree (AgMap * map);

bool     AgUpdateCells (Agent * agent, u32 now, const MapPoint & p);
bool     AgCheckObstacles (Agent * agent, u32 now, const MapPoint & p);
bool     CheckContacts (Agent * agent, u32 now, const MapPoint & p, bool recalculate, bool force);
void     AgUpdateWatchers (Agent * agent, u32 now, const MapPoint & p, bool force);
MapPoint ComputeDetour (Agent * agent, const MapPoint & p, const MapPoint & centre, float r2);
bool     AgIsSegmentClear (Agent * agent, const MapPoint & from, const MapPoint & to);
float    TimeToContact (float d2, float w2, float dot, float r2);
float    AgCombinedRadiusSq (const Agent * a, const Agent * b);

//============================================================================
// Position track (AgentTrack*.cpp)
//============================================================================
void AgTrackAdvanceClock (u32 * elapsedMs);
void AgTrackUpdate ();
void AgTrackTakeControl (AgentId agent);
void AgTrackReleaseControl (AgentId agent);
bool AgTrackIsControlled (AgentId agent);
void AgTrackAgentCreated (AgentId agent);
void AgTrackAgentDeleted (AgentId agent);
// Every segment start, stop and placement of either world.
void AgTrackAgentMoved (Agent * agent);
// Frees the track's storage with the context.
void AgTrackFree (AgTrack * track);

//============================================================================
// Movement helpers shared by the grid, contact and detour files
//============================================================================
// spacing / 2 + bounding radius: the presence and watch circles' radius.
float    AgPresenceRadius (const Agent * agent);
// The position at t from the start point, time and velocity, clamped to
// the world rectangle dims (no checks: the scans run it for many agents).
inline MapPoint AgEvaluateAt (const Agent * agent, u32 t, const float dims[4]) {
    float s = (float)((double)(i32)(t - agent->m_time) * 0.001);
    float x = agent->m_point.x + agent->velocity[0] * s;
    float y = agent->m_point.y + agent->velocity[1] * s;
    x       = x < dims[0] ? dims[0] : x > dims[2] ? dims[2] : x;
    y       = y < dims[1] ? dims[1] : y > dims[3] ? dims[3] : y;
    return MapPoint{ x, y, agent->m_point.plane, 0 };
}
// Another agent's position at its world's time, for the scans.
MapPoint AgOtherPosition (const Agent * other, u32 now, const float dims[4]);
// Seconds until the agent's circle moving from `from` at velocity (units a
// second) touches a map obstacle; +infinity when none or without a map.
float    AgCastObstacles (const Agent * agent, const MapPoint & from, const float velocity[2]);

//============================================================================
// Position track and server clocks (AgentTrack.cpp, AgentMsg.cpp)
//============================================================================
// The server reset its clock: recorded histories are in the old clocks' times
// and are dropped; the next movements record anew.
void AgTrackClockReset ();
