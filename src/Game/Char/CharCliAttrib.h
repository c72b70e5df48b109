// CharCliAttrib: the character client's attributes and professions: what the attribute windows read and change, and the server's messages that feed them.
#pragma once

#include "Game/Char/CharCli.h"
#include "Game/Const/Const.h"

//============================================================================
// Attributes
//
// An agent has an attribute state from the server's message 55 until message
// 248 or the end of the game: the 51 attributes (CHAR_ATTRIBS) with their
// ranks, the points to spend, and the raises and lowerings the server has not
// confirmed yet, which every value it sends is shown with.
//
// The windows' calls need an agent with a state and an attribute id below
// CHAR_ATTRIBS (programming errors otherwise). The server's operations log a
// message they cannot take (no state, a second state, an attribute id, rank
// or count beyond its bounds, an acknowledgement of no pending change) at
// Error with the operation's name and drop it.
//============================================================================
// One attribute of an agent.
struct CharCliAttribEntry {
    u32 attrib;
    i32 baseValue;                      // the rank bought with points, 0..CHAR_ATTRIB_RANK_MAX
    i32 value;                          // the rank shown, with modifiers
    i32 lastCost;                       // the points lowering it one rank refunds
    i32 nextCost;                       // the points of the next rank; -1 when it cannot be raised
};
static_assert(sizeof(CharCliAttribEntry) == 20, "an attribute entry is five words");

// Broadcasts to the windows.
#define UI_MSG_ATTRIB_DROPPED 0x1000002Du   // {agent, attrib}: the attribute left the agent's list
#define UI_MSG_ATTRIB_POINTS  0x1000002Eu   // {agent, points}
#define UI_MSG_ATTRIB_COUNTER 0x1000002Fu   // {agent, secondCounter}
#define UI_MSG_ATTRIB_CHANGED 0x10000030u   // CharCliAttribChanged
struct CharCliAttribChanged {
    AgentId                    agent;
    const CharCliAttribEntry * entry;   // the state's own, valid during the call
};

// A distribution sent at once holds at most this many attributes.
#define CHAR_ATTRIB_APPLY_MAX 16
// Agents with an attribute state at once: the controlled character, its
// heroes and its party's characters; a server asking for more is refused.
#define CHAR_ATTRIB_STATES_MAX 1024

// One rank up or down, shown at once and sent with a sequence number; nothing
// when the points do not reach the cost, at the top rank, for an attribute
// the agent may not raise, or at rank 0.
void CharCliAttribIncrease (AgentId agent, unsigned attrib);
void CharCliAttribDecrease (AgentId agent, unsigned attrib);
// Sends a whole distribution (count at most CHAR_ATTRIB_APPLY_MAX); the
// state waits for the server's answer.
void CharCliAttribApply (AgentId agent, unsigned count, const u32 * ids, const u32 * values);
const CharCliAttribEntry * CharCliAttribGet (AgentId agent, unsigned attrib);
// The entry of the agent's list at *cursor (ascending attribute ids) and the
// cursor moved past it; null at the end.
const CharCliAttribEntry * CharCliAttribEnum (AgentId agent, unsigned * cursor);
// The points to spend.
int CharCliAttribGetInfo (AgentId agent);
int CharCliAttribGetSecondCounter (AgentId agent);

// The server's messages.
// 54: the oldest pending change, which must carry the sequence.
void CharCliOnAttribAck (AgentId agent, u32 sequence);
// 55
void CharCliOnAttribCreate (AgentId agent, u32 points, u32 secondCounter);
// 56, 57
void CharCliOnAttribPoints (AgentId agent, u32 points);
void CharCliOnAttribSecondCounter (AgentId agent, u32 secondCounter);
// 58: count attributes (the message's list / 3), each an id, a base value
// and a value; replaces them all.
void CharCliOnAttribList (AgentId agent, u32 count, const u32 * ids, const u32 * baseValues, const u32 * values);
// 59
void CharCliOnAttribSet (AgentId agent, u32 attrib, u32 baseValue, u32 value);

//============================================================================
// Professions
//
// An agent's professions arrive with message 183, before its attributes.
// A profession of CHAR_PROFESSIONS or more from the server is logged at Error
// and the message dropped.
//============================================================================
// 182: the professions the agent may take as secondary (bit n: profession n).
void CharCliOnProfessionValue (AgentId agent, u32 secondaryBits);
// 183: the professions, then the agent's attribute list follows them.
void CharCliOnProfessionSet (AgentId agent, u32 primary, u32 secondary, u32 flags);
// CHAR_PROFESSIONS for an agent the server has not described.
u32 CharCliGetProfessionPrimary (AgentId agent);
u32 CharCliGetProfessionSecondary (AgentId agent);
// The secondary-profession bits; 0 for an agent the server has not described.
u32 CharCliGetProfessionBits (AgentId agent);
