// CharCliMorale: the character client's small keyed tables: the agents' morale, the observer's ranking of teams, the pets and the player groups.
#pragma once

#include "Game/Char/CharCli.h"

//============================================================================
// Morale (message 156)
//============================================================================
// Broadcast {agent, morale} when a morale value arrives.
#define UI_MSG_CHAR_MORALE 0x10000047u

// An agent id no agent can have is refused (logged).
void CharCliOnMorale (AgentId agent, int morale);

//============================================================================
// The observer (messages 172, 173)
//
// The observer follows an agent or a map marker and ranks the teams of the
// visible players by how many of their characters stand near it; the
// ranking is broadcast {count, teamTokens[count]}, best first, and made
// again every OBSERVER_REFRESH_MS while there is something to follow.
//============================================================================
#define UI_MSG_CHAR_OBSERVER_RANKING 0x1000010Eu
#define OBSERVER_REFRESH_MS          5000u

// 172: follow the agent (the agent view marks it); 173: follow the marker.
// Both rank the teams at once.
void ObserverFollowAgent (AgentId agent);
void ObserverFollowMarker (u32 markerId);
// The observer HUD asks for a fresh ranking.
void CharCliObserverRefresh ();

//============================================================================
// Pets (messages 178, 179, 180, and 98, 99 with the hero module)
//
// A field no record may hold (an agent id beyond the agents, a name without
// its end within its field) is logged at Error with the operation's name
// and the message is dropped; so is a pet added twice, or removed or renamed
// without being added.
//============================================================================
#define UI_MSG_CHAR_PET_ADDED   0x10000049u     // {agent, aiMode}
#define UI_MSG_CHAR_PET_REMOVED 0x1000004Au     // agent, the data word itself
#define UI_MSG_CHAR_PET_AI_MODE 0x1000004Bu     // {agent, aiMode}
#define UI_MSG_CHAR_PET_TARGET  0x1000004Cu     // {agent, target}
#define UI_MSG_CHAR_PET_RENAMED 0x100000ADu     // agent, the data word itself

// A pet's name holds at most this many characters with its end: the
// message's field.
#define CHAR_PET_NAME_CHARS 32

// A pet as the game view and the skill checks read it.
struct CharCliPet {
    AgentId         agent;
    AgentId         owner;
    const wchar_t * name;               // the table's; valid until the pet changes
    u32             value1;
    u32             value2;
    u32             aiMode;
    AgentId         target;
};

// 178
void CharCliOnPetAdd (AgentId agent, AgentId owner, const wchar_t * name, unsigned nameChars, u32 value1,
                      u32 value2, u32 aiMode);
// 179
void CharCliOnPetRemove (AgentId agent);
// 180
void CharCliOnPetRename (AgentId agent, const wchar_t * name, unsigned nameChars);
// 98, 99: the hero's and the pet's behaviour mode and locked target; the pet
// part does nothing for an agent that is no pet.
void CharCliOnCompanionMode (AgentId agent, u32 aiMode);
void CharCliOnCompanionTarget (AgentId agent, AgentId target);

// The pet at *cursor, the cursor moved past it; 0 at the end.
AgentId CharCliPetEnum (u32 * cursor);
// The agent's pet record; false (out zeroed) when the agent is no pet.
bool    CharCliPetGet (AgentId agent, CharCliPet * out);

//============================================================================
// Player groups (messages 176, 177)
//
// Each player record leads a group; a player is a member of its leader's
// group. A player id beyond the player table's limit is refused (logged).
//============================================================================
// Broadcast with a PlayerId as the data word: that player's group changed.
#define UI_MSG_CHAR_PLAYER_GROUP 0x10000048u

// 176: the player's own group takes the player as leader and the state; every member is told.
void CharCliOnPlayerGroupState (u32 playerId, u32 state);
// 177: the player leaves its old leader's group for the new leader's.
void CharCliOnPlayerLink (u32 playerId, u32 leader);

// The group's leader and state; every member is told.
void PlayerGroupSetState (CharCliPlayerGroup * group, PlayerId leader, u32 state);
// Appends the player; false (logged) when it is a member already.
bool PlayerGroupAddMember (CharCliPlayerGroup * group, PlayerId playerId);
// Removes the first occurrence; the last member takes its place. False when
// the player is no member.
bool PlayerGroupRemoveMember (CharCliPlayerGroup * group, PlayerId playerId);
