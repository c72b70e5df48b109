// CharPool: values that change at a constant rate between updates (energy, health), and each agent's set of them.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Pools
//============================================================================
// A value read at a time in ms of the agents' synchronised clock: current
// holds at stamp and moves by rate per second from there, never above range.
// A pool above 0 never falls below 0; one at or below 0 never falls below
// where it stands. A time before the stamp reads the value at the stamp.
struct CharPool {
    float current;
    float range;    // assigned as a positive whole number
    float rate;     // per second
    u32   stamp;
};

// {1, 1, 0, 0}.
void  CharPoolInit (CharPool * pool);
// Advances current to time and returns it.
float CharPoolUpdate (CharPool * pool, u32 time);
// The value at time; the pool is left as it is.
float CharPoolGet (const CharPool * pool, u32 time);
// current := base + delta, never above range; with clampLow, never below 0
// when base is above 0, else never below base. Returns the new current.
float CharPoolSetDelta (CharPool * pool, u32 time, float base, float delta, bool clampLow);
// current := fraction of range; a fraction above 1 is fatal.
void  CharPoolSetFraction (CharPool * pool, u32 time, float fraction);
// current := the smaller of value and range.
void  CharPoolSetValue (CharPool * pool, u32 time, float value);
// A new range (0 or less is fatal), advancing the pool to time first. With
// keepDeficit, current moves by the range's change (never above a grown range;
// a shrinking range may take it below 0). False when the range is the same.
bool  CharPoolSetRange (CharPool * pool, u32 time, float range, bool keepDeficit);
// A new rate, advancing the pool to time first. False when the rate is the
// same, and then the pool is not advanced.
bool  CharPoolSetRate (CharPool * pool, u32 time, float rate);

//============================================================================
// An agent's pool set
//============================================================================
enum {
    CHAR_POOL_ENERGY         = 0,
    CHAR_POOL_ENERGY_CEILING = 1,
    CHAR_POOL_HEALTH         = 2,
    CHAR_POOLS               = 3,
};

// The agent's status flag of death: a dead agent's pools are emptied and stop.
#define CHAR_STATUS_DEAD 0x10

struct CharAgentPools {
    CharPool pool[CHAR_POOLS];
    u32      flags;     // the last status the server gave the agent
};

// The operations below take the time from the agents' synchronised clock
// (the current property context's). The values come from the game server:
// a value the pools cannot take is logged at Error and dropped, or clamped
// where that is said.
void CharAgentPoolsInit (CharAgentPools * set);
// The ceiling (pool 1) at fraction of its range, moving at rate x range per second.
void CharAgentPoolsSetCeiling (CharAgentPools * set, float fraction, float rate);
// Agent event: 32 refills health and stops it; 41 gives energy and its
// ceiling the range value, 42 health (a range of 0 or less is dropped). Other
// events change nothing here.
void CharAgentPoolsOnEvent (CharAgentPools * set, u32 eventType, u32 value);
// Agent value on a channel: health and energy deltas (16, 55; 52, 62),
// fractions (33, 34: clamped to [0, 1], not-a-number dropped) and rates
// (43, 44). Other channels change nothing here.
void CharAgentPoolsOnValue (CharAgentPools * set, u32 channel, float value);
// The agent's status; a dead agent's pools go to 0 and stop.
void CharAgentPoolsSetFlags (CharAgentPools * set, u32 flags);

//============================================================================
// Every agent's pool sets
//============================================================================
// Agent ids whose pool sets are kept lie below this: the agents' own limit
// (AGENT_ID_LIMIT), so that no server id sizes the table beyond what the
// agent worlds allow. At most 52 bytes a set, 52 MiB at the limit.
#define CHAR_POOL_AGENT_LIMIT 0x100000u

// The pool sets by agent id, as the character client keeps them. Zero-filled
// is empty; CharAgentPoolTableFree empties it again.
struct CharAgentPoolTable {
    CharAgentPools * sets;
    u32              count;     // sets [0, count) are initialised
    u32              alloc;
};

// The agent's pool set, the table grown to it with new sets initialised.
// Null, with an Error line naming the caller (the handler of the message),
// when the id is at or above CHAR_POOL_AGENT_LIMIT: the caller drops the
// message and logs nothing more.
CharAgentPools *       CharAgentPoolTableGrow (CharAgentPoolTable * table, u32 agent, const char * caller);
// The agent's pool set, null when the table never grew to it.
const CharAgentPools * CharAgentPoolTableFind (const CharAgentPoolTable * table, u32 agent);
void                   CharAgentPoolTableFree (CharAgentPoolTable * table);
