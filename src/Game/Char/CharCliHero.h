// CharCliHero: the buffs each agent maintains and carries, and the account's heroes: the hero pool and the heroes active in the world.
#pragma once

#include "Game/Char/CharCli.h"

//============================================================================
// Buffs
//
// Per agent, the buffs it maintains on others (its sources) and the buffs
// that lie on it (its targets), each named by the server's buff id and kept
// sorted by it. An agent's state is made by its first buff and lives until
// the agent is forgotten (message 248) or the context is reset. An absent
// state or buff id and a duplicate are logged at Error and ignored; so is an
// extension of a target that a source agent maintains (only timed buffs run
// out), and a buff beyond the caps below.
//============================================================================
// Agents that may hold buffs at once, and buffs of each list of one agent:
// the server's ids must not grow the tables without end.
#define CHAR_BUFF_AGENTS_MAX  4096
#define CHAR_BUFF_ENTRIES_MAX 256

// A buff the agent maintains on another.
struct CharCliBuffSource {
    u32     skill;
    u32     value;
    u32     buffId;
    AgentId targetAgent;
};
static_assert(sizeof(CharCliBuffSource) == 16, "a buff source is four words");

// A buff on the agent: one a source agent maintains (no duration), or a
// timed one, whose time left is duration - (now - startTime) / 1000 seconds.
struct CharCliBuffTarget {
    u32     skill;
    u32     value;
    u32     buffId;
    AgentId sourceAgent;                // 0 for a timed buff
    float   duration;                   // seconds; 0 for an untimed buff
    u32     startTime;                  // TimeGetMs; 0 for an untimed buff
};
static_assert(sizeof(CharCliBuffTarget) == 24, "a buff target is six words");

// The module's operations (messages 63 to 68 and 248).
void BuffSourceAdd (AgentId targetAgent, AgentId agent, u32 skill, u32 value, u32 buffId);
void BuffSourceRemove (AgentId agent, u32 buffId);
void BuffTargetAdd (AgentId agent, AgentId sourceAgent, u32 skill, u32 value, u32 buffId);
void BuffTargetAddTimed (AgentId agent, u32 skill, u32 value, u32 buffId, float duration);
void BuffTargetExtendTimed (AgentId agent, u32 value, u32 buffId, float duration);
void BuffTargetRemove (AgentId agent, u32 buffId);
void BuffStateRemove (AgentId agent);
// The entry at *cursor, which moves on; null at the end and for an agent
// without buffs.
const CharCliBuffSource * BuffSourceEnum (AgentId agent, u32 * cursor);
const CharCliBuffTarget * BuffTargetEnum (AgentId agent, u32 * cursor);

// The windows' enumerators: the agent's sources and its targets.
const CharCliBuffSource * CharCliEffectEnum (AgentId agent, u32 * cursor);
const CharCliBuffTarget * CharCliBuffEnum (AgentId agent, u32 * cursor);

// The server's messages.
// 63
void CharCliOnBuffSourceAdd (AgentId targetAgent, AgentId agent, u32 skill, u32 value, u32 buffId);
// 64
void CharCliOnBuffSourceRemove (AgentId agent, u32 buffId);
// 65
void CharCliOnBuffTargetAdd (AgentId agent, AgentId sourceAgent, u32 skill, u32 value, u32 buffId);
// 66
void CharCliOnBuffTargetAddTimed (AgentId agent, u32 skill, u32 value, u32 buffId, float duration);
// 67
void CharCliOnBuffTargetExtend (AgentId agent, u32 value, u32 buffId, float duration);
// 68
void CharCliOnBuffTargetRemove (AgentId agent, u32 buffId);

//============================================================================
// Heroes
//
// The pool holds one record per hero of the account, sorted by hero id, until
// the context is reset; a hero is active (has an agent) between its
// activation and its deactivation or the agent's forgetting. The pool and
// the active heroes always agree: a message that breaks that (a duplicate, a
// hero not in the pool, an agent that is no active hero, a hero id beyond
// the hero table, a behaviour mode of CHAR_AI_MODES or more) is logged at
// Error and ignored.
//============================================================================
#define HERO_UNUSED 0
// Behaviour modes of an active hero.
#define CHAR_AI_MODES 3
// Items of the custom look: equipment slots 2 to 6.
#define CHAR_HERO_LOOK_SLOTS 5
// A custom name holds at most this many characters; a longer one from the
// server is cut (logged).
#define CHAR_HERO_NAME_CHARS 19

// Bit of a hero's flags.
#define CHAR_HERO_FLAG_DISABLED 0x1u

// A hero of the pool; the windows read it as thirty words.
struct CharCliHeroData {
    u32     heroId;
    AgentId agentId;                    // 0 while it is not active
    u32     level;
    u32     primary;                    // CHAR_PROFESSIONS: none
    u32     secondary;
    u32     composite;                  // the two values its model is built from
    u32     appearance;
    u32     value5;                     // the server's; the client gives it no meaning
    u32     flags;                      // CHAR_HERO_FLAG_*
    u32     custom;                     // non-zero: it shows the custom look and name
    u32     look[CHAR_HERO_LOOK_SLOTS];         // (dye byte << 16) | file id, one per slot 2..6
    u32     lookValues[CHAR_HERO_LOOK_SLOTS];   // the items' colour words
    wchar_t name[CHAR_HERO_NAME_CHARS + 1];     // terminated
};
static_assert(sizeof(CharCliHeroData) == 120, "a hero record is thirty words");

// A hero active in the world.
struct CharCliHeroActive {
    u32          hero;
    AgentId      agent;
    u32          inventoryId;
    u32          aiMode;                // < CHAR_AI_MODES
    CharCliPoint movePoint;             // x and y +infinity when none
    AgentId      target;                // 0 when none
};
static_assert(sizeof(CharCliHeroActive) == 36, "an active hero is nine words");

// The module's operations (messages 98, 99, 102, 114 to 119, 121 and 248,
// agent event 37). look and lookValues may be null when custom is 0; name
// is read only when custom is non-zero, at most nameChars characters.
void HeroDataAdd (u32 heroId, u32 level, u32 primary, u32 secondary, u32 composite, u32 appearance, u32 value5,
                  u32 disabled, u32 custom, const u32 * look, const u32 * lookValues, const wchar_t * name,
                  unsigned nameChars);
void HeroActivate (u32 heroId, AgentId agent, u32 inventoryId, u32 aiMode);
void HeroDeactivate (AgentId agent);
// As HeroDeactivate, silent for an agent that is no active hero.
void HeroForget (AgentId agent);
void HeroDisable (u32 heroId);
void HeroEnable (u32 heroId);
void HeroSetAppearance (u32 heroId, u32 appearance);
void CommandMoveToPoint (AgentId agent, const CharCliPoint & point);
void HeroSetLevel (AgentId agent, u32 level);
// The mercenary commands' look: 0 clears the look (the name stays);
// otherwise the look is taken from the account's equipment and costumes and
// the name from the controlled player.
void HeroSetCustomLook (u32 heroId, u32 custom);
const CharCliHeroData *   HeroGetData (u32 heroId);
const CharCliHeroActive * HeroGetByAgent (AgentId agent);
bool                      HeroIsDisabled (u32 heroId);
// The record at *cursor, which moves on; null at the end.
const CharCliHeroActive * HeroEnumActivated (u32 * cursor);
const CharCliHeroData *   HeroEnumData (u32 * cursor);
void                      HeroClear ();

// The server's messages (98 and 99 reach the heroes through the pets'
// handlers: HeroSetAiMode, HeroSetTarget).
// 102
void CharCliOnHeroMoveToPoint (AgentId agent, const CharCliPoint & point);
// 114
void CharCliOnHeroActivate (u32 heroId, AgentId agent, u32 inventoryId, u32 aiMode);
// 115 (custom 0, no look, no name) and 116
void CharCliOnHeroData (u32 heroId, u32 level, u32 primary, u32 secondary, u32 composite, u32 appearance, u32 value5,
                        u32 disabled, u32 custom, const u32 * look, const u32 * lookValues, const wchar_t * name,
                        unsigned nameChars);
// 117
void CharCliOnHeroDeactivate (AgentId agent);
// 118, 119
void CharCliOnHeroDisable (u32 heroId);
void CharCliOnHeroEnable (u32 heroId);
// 121: the hero's appearance value.
void CharCliOnHeroValue (u32 heroId, u32 value);
