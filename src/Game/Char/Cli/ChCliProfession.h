// ChCliProfession: the profession module's operations, for the character client's files (the attribute module reads them).
#pragma once

#include "Game/Char/CharCli.h"

// Each works on the current context. What the server sends is checked by the
// callers' facades (CharCliAttrib.h): a profession here is below
// CHAR_PROFESSIONS.

// Finds the agent's record or inserts one with no secondary bits; stores the
// professions and the flag (0 or 1); tells the windows.
void ProfessionSet (CharCliContext * context, AgentId agent, u32 primary, u32 secondary, u32 flags);
// Stores the professions the agent may take as secondary (bit n: profession
// n); without a record logs and changes nothing.
void OnProfessionSecondaryBits (CharCliContext * context, AgentId agent, u32 secondaryBits);
// Drops the agent's record; nothing without one.
void ProfessionRemove (CharCliContext * context, AgentId agent);

// CHAR_PROFESSIONS for an agent without a record.
u32  ProfessionGetPrimary (const CharCliContext * context, AgentId agent);
u32  ProfessionGetSecondary (const CharCliContext * context, AgentId agent);
// 0 for an agent without a record.
u32  ProfessionGetSecondaryBits (const CharCliContext * context, AgentId agent);
u32  ProfessionGetFlags (const CharCliContext * context, AgentId agent);
// Whether the profession is the agent's primary or secondary; false without a record.
bool ProfessionHas (const CharCliContext * context, AgentId agent, u32 profession);
// Whether the agent has a record at all.
bool ProfessionIsKnown (const CharCliContext * context, AgentId agent);
