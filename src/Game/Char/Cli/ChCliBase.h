// ChCliBase: the character base object: one per character agent, its equipment, status and flags, and the controlled character's path, facing and turning.
#pragma once

#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Game/Char/CharPool.h"

//============================================================================
// Classes, flags, status
//============================================================================
// The high four bits of a class id select its range.
#define CHAR_CLASS_BASE_MASK    0xF0000000u
#define CHAR_CLASS_MONSTER_BASE 0x20000000u
#define CHAR_CLASS_PLAYER_BASE  0x30000000u

// Bits of CCharCliBase::m_flags.
enum {
    CHAR_BASE_FLAG_MOVE_LOCKED = 0x01,   // agent event 8
    FLAG_CONTROLLED            = 0x02,
    CHAR_BASE_FLAG_AUTO_FACING = 0x04,
    CHAR_BASE_FLAG_CLASS_4     = 0x08,   // monster class flag 0x10
    CHAR_BASE_FLAG_CLASS_5     = 0x10,   // monster class flag 0x20
    CHAR_BASE_FLAG_NO_TURN     = 0x20,   // monster class flag 0x1000
    CHAR_BASE_FLAG_MINION      = 0x40,   // listed in the minion table on a game map
};

// Status bits (copied from the agent's pool set, then set by the server;
// CHAR_STATUS_DEAD is the pools').
#define CHAR_STATUS_NO_MOVEMENT 0x100u

// The knots the controlled character still has to walk after the one it is
// walking to; a trace yields one more than this.
#define CHAR_BASE_PATH_KNOTS 8
#define CHAR_BASE_TRACE_KNOTS (CHAR_BASE_PATH_KNOTS + 1)

// A full turn rate: 120 degrees a second.
#define CHAR_BASE_TURN_RATE 2.0943952f

// The facing update waits this long after the input that asked for it, the
// velocity check this long between looks (agent-world ms); the velocity
// check stops once the last input is this old.
#define CHAR_BASE_FACING_DELAY_MS   250u
#define CHAR_BASE_VELOCITY_DELAY_MS 100u
#define CHAR_BASE_INPUT_WINDOW_MS   2000u

// The two timers of timerBits / timerDue.
enum {
    CHAR_BASE_TIMER_FACING   = 0,
    CHAR_BASE_TIMER_VELOCITY = 1,
    CHAR_BASE_TIMERS         = 2,
};

struct CCharCliBase;

// The engine's timer entry of one object, laid out so that the timer
// procedure finds its object.
struct CharCliBaseTimer {
    AgTimer        timer;   // first
    CCharCliBase * owner;
};

//============================================================================
// The object
//============================================================================
struct CCharCliBase {
    CharCliBaseTimer m_timer;
    AgentId          m_agent;
    u32              classId;
    u32              classOverride;     // monster class of message 174, or 0
    u32              compositeMask = 0; // bit i set: the class's composite entry i (mod 32) is left out
    u32              eventValue;        // agent event 13
    u32              props[9];          // item ids, 0 = none
    u32              weaponKind;        // item type of prop 0, ITEM_TYPES when empty
    float            facing[2];
    float            moveDir[2];        // (0, 0) while moving to a position
    u32              movementType;      // 1..8
    u32              facingMode;
    u32              m_flags;
    u32              pathSequence;
    float            speedFactor;
    MapPoint         m_path[CHAR_BASE_PATH_KNOTS];  // empty: {+inf, +inf, 0, 0}
    MapPoint         targetPosition;
    float            steer;
    float            sentAngle;
    float            sentSpeed;
    u32              status;
    u32              timerBits;
    u32              timerDue[CHAR_BASE_TIMERS];
    u32              interactTime;
    u32              inputTime;
    float            value;
    TLink            link;              // in the character client's list of objects

    // Builds the object and lists it with the current character client.
    CCharCliBase (AgentId agent, u32 classId);
    // Unlists it and cancels its timer.
    ~CCharCliBase ();
    CCharCliBase (const CCharCliBase &)             = delete;
    CCharCliBase & operator= (const CCharCliBase &) = delete;

    bool IsPlayer () const { return (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE; }
    bool IsMonster () const { return (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE; }
    // The engine's timer entry.
    bool IsLinked () const { return m_timer.timer.queue != nullptr; }
    u32  GetTargetMs () const { return m_timer.timer.due; }

    // Keyboard movement of the controlled character from start along movement
    // (its length the walk's), looking along direction (a unit vector);
    // movementType 1..8. False when no path results.
    bool MoveInDirection (const MapPoint & start, const float direction[2], const float movement[2], u32 movementType);
    // Click movement of the controlled character; false when no path results.
    bool MoveToPosition (const MapPoint & target);
    // The engine reached the knot handed out with the sequence.
    void AdvancePath (u32 sequence);
    void StopMovement ();
    void SetFacing (const float dir[2]);
    void SetEquipProp (unsigned prop, u32 itemId);
    void SetAutoFacing (bool on);
    // Turning by keyboard, x in [-1, 1].
    void Steer (float x);
    void SetStatus (u32 newStatus);
    void OnAgentEvent (u32 eventType, AgentId sourceAgent, u32 eventArg);
    // Whether OnAgentEvent does anything with events of the type: the
    // dispatcher looks the object up only for those.
    static bool TakesAgentEvent (u32 eventType) {
        return eventType == 4 || eventType == 8 || eventType == 13 || eventType == 50 || eventType == 60;
    }
    void OnAgentValue (u32 channel, float channelValue);
    void CancelMoveData ();
    void ScheduleFacingUpdate ();
    void NoteInput ();
    void ScheduleVelocityCheck ();
    // No bit set cancels the timer; else it is due at the earliest due time
    // of the set bits.
    void ScheduleTimers (u32 bits, unsigned count, const u32 due[]);
    // The engine's timer tick.
    void OnTimer ();

    void EmptyPath ();
    void AutoTurn ();
};

// The notification procedure the character agents' factory hands the engine
// with each object as the agent's user word.
void CharCliBaseOnNotify (const AgentNotify * notify);

//============================================================================
// What the base objects need of the rest of the game client
//============================================================================
// The character client's context, the agent view, the pools and the items
// are handed over here at start-up, so that this module uses none of them.
// A null entry (and a null table, the default) gives the answer in brackets.
struct CharCliBaseHooks {
    // The current context's list of base objects, a LIST_DECL(CCharCliBase,
    // link) (none: objects stay unlisted).
    TList<CCharCliBase> * (*objectList)();
    // The controlled player's id (0) and its setter (nothing).
    u32  (*getControlledPlayerId)();
    void (*setControlledPlayerId)(u32 playerId);
    // context->playerControlledChar (null) and its setter (nothing).
    CCharCliBase * (*getControlledChar)();
    void (*setControlledChar)(CCharCliBase * object);
    // context->playerTeamToken, the own team code of message 242 (0).
    u32  (*getOwnTeamToken)();
    // Resets the cached map position to (+inf, +inf) and its two words to 0 (nothing).
    void (*resetCachedPosition)();
    // Empties the objective table (nothing).
    void (*clearObjectives)();
    // The eight class words of a class id, null when the class table does not
    // hold it (null).
    const u32 * (*getClassRecord)(u32 classId);
    // The flags of the agent's pool set; false when it has none (false).
    bool (*getPoolFlags)(AgentId agent, u32 * flags);
    // Whether the agent is in the minion table (false).
    bool (*isMinion)(AgentId agent);
    // Clears the agent's per-agent record (nothing).
    void (*clearAgentRecord)(AgentId agent);
    // The controlled player's CHAR_APPEARANCE_SEX, 0 or 1; -1 unknown (-1).
    int  (*getControlledSex)();
    // CharCliAgentGetAllegiance (0).
    u32  (*getAllegiance)(AgentId agent);
    // MissionCliGetMap() == MISSION_MAP_GAME (false).
    bool (*isOnGameMap)();
    // The item type of an item id (ITEM_TYPES).
    u32  (*getItemType)(u32 itemId);
    // The agent view: AvCharCreate, AvCharCreateForPlayer, AvCharDestroy,
    // AvCharResetPending, AvSetMarkedAgent, AvCharQueueSideAction8 (nothing)
    // and AvManagerIsOptionBit1 (false).
    void (*avCharCreate)(AgentId agent, u32 classId);
    void (*avCharCreateForPlayer)(AgentId agent, u32 classId, u32 playerId);
    void (*avCharDestroy)(AgentId agent);
    void (*avCharResetPending)(AgentId agent);
    void (*avSetMarkedAgent)(AgentId agent);
    void (*avCharQueueSideAction8)(AgentId agent, u32 value);
    bool (*avManagerIsOptionBit1)();
};
// Copied; null restores every neutral answer.
void CharCliBaseSetHooks (const CharCliBaseHooks * hooks);
