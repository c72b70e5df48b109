// CharCli: the character client: its context in the property slot, the player, class and per-agent tables and their lookups.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Agent/Agent.h"

//============================================================================
// Ids
//============================================================================
// A player's index in the player table; 0 is never a real player.
typedef u32 PlayerId;

// The high four bits of a class id choose its range: monster class n is
// CHAR_CLASS_MONSTER_BASE + n, the class words of player n are
// CHAR_CLASS_PLAYER_BASE + n. A player id has none of them set.
#define CHAR_CLASS_BASE_MASK    0xF0000000u
#define CHAR_CLASS_MONSTER_BASE 0x20000000u
#define CHAR_CLASS_PLAYER_BASE  0x30000000u

// Player ids and monster class indexes the server may choose lie below
// these: the tables grow to the largest id they are told of, so an id from a
// hostile message must not size them. Per-agent records grow to agent ids
// below AGENT_ID_LIMIT.
#define CHAR_PLAYER_LIMIT        65536u
#define CHAR_MONSTER_CLASS_LIMIT 65536u

//============================================================================
// Class words: eight words describing a character class
//============================================================================
#define CHAR_CLASS_WORDS 8

enum {
    CHAR_CLASS_WORD_APPEARANCE = 2,     // bytes 0..2 a tint (0 none), byte 3 the model scale in percent
    CHAR_CLASS_WORD_PACKED     = 3,     // a player's packed appearance
    CHAR_CLASS_WORD_FLAGS      = 4,
    CHAR_CLASS_WORD_STATUS_A   = 5,     // the two status bytes of the agent view
    CHAR_CLASS_WORD_STATUS_B   = 6,
    CHAR_CLASS_WORD_LEVEL      = 7,
};

enum {
    CHAR_CLASS_FLAG_PLAYER       = 0x8,
    CHAR_CLASS_FLAG_FRIENDLY     = 0x30,
    CHAR_CLASS_FLAG_NEUTRAL_5    = 0x100,
    CHAR_CLASS_FLAG_NEUTRAL_6    = 0x200,
    CHAR_CLASS_FLAG_ALT_ACCESS   = 0x800,   // the second of the mission client's availability words applies
    CHAR_CLASS_FLAG_TARGET_KIND  = 0x4000,
};

// A monster class lists at most this many composite ids.
#define MONSTER_COMPOSITE_MAX_DWORDS 8
// Slots of the per-agent equipment values.
#define CHAR_AGENT_EQUIP_SLOTS 5
// The text a player's display name is built from, the name its literal parameter.
#define CHAR_TEXT_PLAYER_NAME 2729

// A position record as the server sends it and the windows read it; x and y
// are +infinity while there is none.
struct CharCliPoint {
    float x, y;
    u32   plane;
    u32   word;
};
static_assert(sizeof(CharCliPoint) == 16, "a position record is four words");

//============================================================================
// The context
//============================================================================
struct CharCliContext;

// Registers the create and destroy procedures of the character client's
// context (the property slot PROP_SLOT_CHAR); run once by the start-up table before main.
void             CharCliRegister ();
void *           CharCliContextCreate ();
void             CharCliContextDestroy (void * context);
// Empties the current context between games; the explored map, the progress
// and location bits and the title ranks stay.
void             CharCliContextReset ();
// The current property context's, null when it has none.
CharCliContext * CharCliGetContext ();

//============================================================================
// Lookups of the current context
//
// Player ids handed to these are the program's own: an id with any of the
// class-range bits set is a programming error, except for CharCliPlayerGetName,
// which is also the name callback of coded texts from the server and
// answers null for it. The lookups that grow the player table refuse an id
// of CHAR_PLAYER_LIMIT or more (logged).
//============================================================================
// The class words of a class id; null (logged) for a class id of no range or
// one the server has not described.
const u32 *     CharCliGetClassRecord (u32 classId);
u32             CharCliAgentGetAppearanceValue (AgentId agent);
u32             CharCliAgentGetEquipSlot (AgentId agent, unsigned id);
u32             CharCliAgentGetEquipSlotExtra (AgentId agent, unsigned id);
AgentId         CharCliPlayerGetAgentId (PlayerId playerId);
// 0 while the mission client knows no player id, else that player's agent.
AgentId         CharCliGetControlledAgentId ();
// The player's class words (CHAR_CLASS_WORDS); grows the table.
u32 *           CharCliPlayerGetData (PlayerId playerId);
u32             CharCliPlayerGetValue (PlayerId playerId);
const wchar_t * CharCliPlayerGetName (u32 playerId);
const wchar_t * CharCliPlayerGetAccountName (PlayerId playerId);
const wchar_t * CharCliPlayerGetAccountName2 (PlayerId playerId);
u32             CharCliPlayerGetDisplayedTitle (PlayerId playerId);
PlayerId        CharCliFindPlayerByName (const wchar_t * name);
bool            CharCliControlledIsFlag11 ();

// The group a player leads: its leader, state and members.
struct CharCliPlayerGroup {
    PlayerId   leader;
    u32        state;
    unsigned   memberCount;
    PlayerId * members;
};
// The group of the player's leader.
const CharCliPlayerGroup * CharCliPlayerGetLinkedInfo (PlayerId playerId);

//============================================================================
// Operations of the server's messages
//
// Each works on the current context. A field no table may hold (a player
// id, class index or agent beyond its limit, a name that is not text) is
// logged at Error with the operation's name and the message is dropped.
//============================================================================
// 86: words {value1..value5, value6, 0, value7}; name is a coded string.
void CharCliOnMonsterClass (u32 classIndex, const u32 words[CHAR_CLASS_WORDS], const wchar_t * name,
                            unsigned nameChars);
// 87
void CharCliOnMonsterComposite (u32 classIndex, u32 count, const u32 * ids);
// 88
void CharCliOnPlayerName (u32 playerId, const wchar_t * name, unsigned nameChars);
// 89: words as the message's stub built them; the operation marks them a player's.
void CharCliOnPlayerData (u32 playerId, AgentId agent, const u32 words[CHAR_CLASS_WORDS], const wchar_t * name,
                          unsigned nameChars);
// 90
void CharCliOnPlayerRemove (u32 playerId);
// 174
void CharCliOnAgentClassOverride (AgentId agent, u32 classIndex);
// 175
void CharCliOnControlledName (const wchar_t * name, unsigned nameChars);
// 154
void CharCliOnAgentWord (AgentId agent, u32 appearance);
// 155
void CharCliOnAgentName (AgentId agent, const wchar_t * name, unsigned nameChars);
// 170
void CharCliOnMinionAdd (AgentId agent, u32 owner, u32 classId);
// 242
void CharCliOnOwnTeam (u32 teamToken);
// What the character client forgets of an agent that goes away (message 62's
// operation; message 90 runs it for a removed player's agent).
void CharCliOnAgentRemove (AgentId agent);
// 248: every feature area drops what it keeps of the agent (its attributes,
// buffs, hero activation, pet, professions, skill bar, counter).
void CharCliOnAgentForget (AgentId agent);

//============================================================================
// Agent events to the agent view
//
// What the server says characters do reaches the agent view through these
// (messages 53, 72, 92, 109-111, 135-137, 157, 159-164, 166-169, 172, 173,
// 190, 240, 241). Each keeps what later messages need (pool sets, staging
// words, per-agent records) and makes the matching agent-view call. An
// agent id no agent can have, an equipment source or prop beyond its slots,
// or a file id no archive path can name is logged at Error with the
// operation's name and the message is dropped.
//============================================================================
// Bits of the client flag word (message 91).
#define CHAR_CLIENT_FLAG_SYNTH 0x2u     // a synthetic client: the agent view is told nothing

// Positional sounds kept at most at once; one more is refused (logged), so
// that a server cannot grow the list without end. Finished sounds make room.
#define CHAR_POSITIONAL_SOUNDS_MAX 64

struct MapPoint;

// 159 (source 0), 160
void CharCliOnAgentEvent (u32 type, AgentId agent, AgentId source, u32 value);
// 162 (source 0), 163
void CharCliOnAgentFloat (u32 channel, AgentId agent, AgentId source, float value);
// 109: props 0 and 1; 110: props 0..8; 111: one prop.
void CharCliOnEquipMain (AgentId agent, const u32 items[2]);
void CharCliOnEquipAll (AgentId agent, const u32 items[9]);
void CharCliOnEquipProp (AgentId agent, u32 prop, u32 item);
// 157
void CharCliOnAgentScale (AgentId agent, float a, float b);
// 240, 241
void CharCliOnAgentValueA (AgentId agent, u32 status);
void CharCliOnAgentValueB (AgentId agent, u32 status);
// 53
void CharCliOnAttackTiming (AgentId agent, float base, float modifier);
// 72
void CharCliOnAgentShown (AgentId agent, bool shown);
// 92
void CharCliOnEffectEnd (AgentId agent, AgentId target, u32 value);
// 135, 136, 137: passed on unchanged.
void CharCliOnMannequinSet (const u32 * fields, unsigned count);
void CharCliOnMannequinRemove (u32 index);
void CharCliOnMannequinPlace (u32 index, const u32 * record, unsigned words);
// 161
void CharCliOnAgentAction (const MapPoint & position, AgentId agent, u32 value, u32 a, u32 b);
// 164
void CharCliOnAgentProjectile (AgentId agent, const MapPoint & position, float value, u32 a, u32 b);
// 166
void CharCliOnAgentStatusBytes (AgentId agent, u32 a, u32 b);
// 167
void CharCliOnAgentAnimation (AgentId agent, u32 a, u32 b);
// 168
void CharCliOnPositionalSound (const MapPoint & position, u32 fileId);
// 169
void CharCliOnAgentVoice (AgentId agent, u32 fileId);
// 190
void CharCliOnAgentRebuild (AgentId agent);
// 172, 173: the observer follows the agent, or the marker.
void CharCliOnObservedSet (AgentId agent, u32 select);
void CharCliOnObservedClear (u32 markerId);

//============================================================================
// Character agents
//
// The agent must be a character the engine knows (a programming error
// otherwise), except where said.
//============================================================================
// Allegiance to the player.
enum {
    CHAR_ALLEGIANCE_NONE         = 0,   // an unclassed character of the own team
    CHAR_ALLEGIANCE_ALLY         = 1,   // own team: a player, or a monster class of flags 0x30
    CHAR_ALLEGIANCE_ANIMAL       = 2,   // another team, team code 'anim'
    CHAR_ALLEGIANCE_HOSTILE      = 3,
    CHAR_ALLEGIANCE_ALLY_MONSTER = 4,   // own team, a monster of none of the flags 0x30, 0x100, 0x200
    CHAR_ALLEGIANCE_ALLY_5       = 5,   // own team, monster class flag 0x100
    CHAR_ALLEGIANCE_NEUTRAL      = 6,   // own team with flag 0x200, or a neutral team
};

// The class words of the current class (the override when set) and of the
// base class; null (logged) for a class the tables do not hold.
const u32 *     CharCliAgentGetClassRecord (AgentId agent);
const u32 *     CharCliAgentGetBaseClassRecord (AgentId agent);
// The level: the per-agent override, else class word 7 of the current class.
u32             CharCliAgentGetClassWord (AgentId agent);
u32             CharCliAgentGetAppearanceWord (AgentId agent);
// The next composite id of a monster's current class from *cursor, which it
// advances; false at the end and for players.
bool            CharCliCharacterEnumCompositeData (AgentId agent, u32 * cursor, u32 * out);
// The name to show; for an agent the engine does not know, text 3.
const wchar_t * CharCliGetDisplayName (AgentId agent);
u32             CharCliAgentGetAllegiance (AgentId agent);
bool            CharCliAllegianceIsFriendly (u32 code);
// The item in the agent view's slot 0..8.
u32             CharCliAgentGetEquipProp (AgentId agent, unsigned slot);
// The bundle the agent holds, 0 for none (also for an agent the engine does not know).
u32             CharCliAgentGetHeldBundle (AgentId agent);
u32             CharCliControlledGetHeldBundle ();
bool            CharCliAgentIsListed (AgentId agent);
// The monster class of the agent's minion entry, which must exist.
const u32 *     CharCliMinionGetClassRecord (AgentId agent);

// The controlled character (nothing, or zeros, without one).
void            CharCliControlledGetVector2 (float out[2]);
bool            CharCliControlledGetMoveFlag ();
// Not while it is dead.
void            CharCliControlledSetFacing (const float vector[2]);
void            CharCliControlledSetFlag (bool on);
u32             CharCliGetControlledAux ();
u32             CharCliGetControlledAux2 ();
const wchar_t * CharCliGetControlledName ();

//============================================================================
// Calls into parts of the character client that come later, handed over
// when they land
//============================================================================
// Stores a character agent's override class (0 clears it) in the object the
// agent's definition made for it.
typedef void (*CharCliClassOverrideProc)(uintptr_t object, u32 classId);
void CharCliSetClassOverrideProc (CharCliClassOverrideProc proc);

//============================================================================
// Commands
//============================================================================
// Sends a record {u32 message id, fields} of `bytes` bytes on the game
// connection; false, with an Error naming the message, while there is none.
bool CharCliSend (unsigned bytes, const void * record);
// Where the game connection comes from; start-up hands the game-client
// API's reader over (the network client sits above the game model).
struct MsgConn;
typedef MsgConn * (*CharCliGameConnProc)();
void CharCliSetGameConnProc (CharCliGameConnProc proc);

//============================================================================
// Readings one feature area makes of another
//============================================================================
// A map marker of the current game.
struct CharCliMarker {
    u32             markerId;           // 0: a free slot
    CharCliPoint    position;
    u32             value[3];
    const wchar_t * text;               // the table's; null = none
};
// The marker; false (and out zeroed) for a free slot or an id beyond the table.
bool CharCliMarkerGet (u32 markerId, CharCliMarker * out);
// The stat-visibility word (also the costume visibility bits of the hero looks).
u32  CharCliGetStatVisibility ();
// The morale module's value for the agent, 0 for one never reported.
int  CharCliGetMorale (AgentId agent);

// The calls of modules that use the character client (the party client, the
// preferences), handed over at start-up; a null member does nothing.
struct CharCliHooks {
    void (*partySetMemberValue)(PlayerId playerId, u32 value);
    void (*partyAddMinion)(u32 partyIndex, AgentId agent);
    void (*partyRemoveMinion)(u32 partyIndex, AgentId agent);
    void (*prefSetValue)(unsigned pref, u32 value);
    void (*prefSetFlag)(unsigned pref, u32 value);
    void (*prefSetServerData)(unsigned bytes, const void * data);
    // The first word of the controlled player's composite summary (0 without
    // one); the composite module sits above the character client.
    u32 (*controlledCompositeSummary)();
};
// The table must outlive the character client; null takes the calls back.
void CharCliSetHooks (const CharCliHooks * hooks);

// Sends the character preference blob (at most 256 bytes); false when there
// is no controlled character.
bool CharCliSavePrefData (unsigned bytes, const void * data);

//============================================================================
// Skills
//
// Each agent may have a skill bar of eight hot keys; the controlled
// character has a skill inventory. The windows' operations do nothing and
// answer 0 for an agent without a bar; a hot key of CHAR_SKILL_HOTKEYS or
// more from a window is a programming error. The server's operations ignore
// an agent without a bar; a field no bar or inventory may hold (a hot key
// beyond the bar, a skill id of SKILLS or more, copies or bit words beyond
// their caps, a replacement that contradicts the inventory, a release of a
// use that is not pending) is logged at Error with the operation's name and
// the message is dropped.
//============================================================================
#define CHAR_SKILL_HOTKEYS      8
#define CHAR_SKILL_HOTKEY_NONE  CHAR_SKILL_HOTKEYS

// A recharge end: disabled until the server says otherwise.
#define CHAR_SKILL_RECHARGE_DISABLED 0xFFFFFFFFu
// CharCliSkillBarCheckUsable's answer for such a slot.
#define CHAR_SKILL_UNUSABLE_DISABLED 0x7FFFFFFFu
// A recharge from the server lasts at most this many milliseconds, so that
// its end stays ahead of the clock as a signed difference.
#define CHAR_SKILL_RECHARGE_MAX_MS   0x7FFFFFFEu
// The server's skill bit sets hold at most this many words.
#define CHAR_SKILL_BIT_WORDS_MAX     128
// Copies of one skill the inventory holds at most; each copy leaving is
// told to the windows one by one.
#define CHAR_SKILL_COPIES_MAX        255
// Skill uses one agent may have pending at once.
#define CHAR_SKILL_PENDING_MAX       64

// The windows' reading operations; the agent is 0 only for a synthetic client.
u32  CharCliSkillBarGetShownAdrenaline (AgentId agent, unsigned hotKey);
bool CharCliSkillBarGetHotKeyFlag (AgentId agent, unsigned hotKey);
bool CharCliSkillBarIsPending (AgentId agent, unsigned hotKey);
bool CharCliSkillIsHotKeyActive (AgentId agent, unsigned hotKey);
// Milliseconds until the slot is ready: 0 when it is,
// CHAR_SKILL_UNUSABLE_DISABLED when it is disabled without end, else at least 1.
u32  CharCliSkillBarCheckUsable (AgentId agent, unsigned hotKey);
// The slot's skill and copy; both 0 for an agent without a bar.
void CharCliSkillGetHotKey (AgentId agent, unsigned hotKey, u32 * skill, u32 * copy);

// Commands. CharCliSkillUse and CharCliSkillStop send only on a game map;
// CharCliSkillUse answers the map kind (0 for an agent without a bar).
u32  CharCliSkillUse (AgentId agent, unsigned hotKey, AgentId target);
void CharCliSkillStop (AgentId agent, unsigned hotKey);
// Only in an outpost, unless the client is synthetic; the bar changes at once.
void CharCliSkillBarSet (AgentId agent, unsigned hotKey, u32 skill, u32 copy);
// Skills beyond the eighth are left out; equal skills number their copies in order.
void CharCliSkillBarApply (AgentId agent, unsigned count, const u32 * skills);
void CharCliSkillBarSwap (AgentId agent, unsigned hotKey1, unsigned hotKey2);

// The available skill at or after *cursor, its copies, and the cursor moved
// past it; false (and zeros) at the end.
bool CharCliSkillInventoryEnum (u32 * cursor, u32 * skill, u32 * copies);
// The copies of an available skill; 0 when it is not available.
u32  CharCliSkillGetByAgent (u32 skill);
// Preloads the models the skill's activation shows.
void CharCliSkillPreload (u32 skill);

// The server's messages.
// 100, 101
void CharCliOnSkillHotKeyFlag (AgentId agent, u32 hotKey, u32 value);
void CharCliOnSkillHotKeyFlags (AgentId agent, u32 flags);
// 104, 105
void CharCliOnSkillActivate (AgentId agent, u32 skill, u32 copy);
void CharCliOnSkillActivateEnd (AgentId agent);
// 207, 208, 209, 210
void CharCliOnSkillAdrenalineGain (AgentId agent, u32 amount);
void CharCliOnSkillAdrenalineClear (AgentId agent);
void CharCliOnSkillAdrenalineSet (AgentId agent, u32 skill, u32 copy, u32 value);
void CharCliOnSkillAdrenalineSpent (AgentId agent, u32 skill, u32 copy);
// 211, 219: the words of the second and of the available-skill bit set.
void CharCliOnSkillBits2 (u32 count, const u32 * words);
void CharCliOnSkillAvailable (u32 count, const u32 * words);
// 214
void CharCliOnSkillReplace (u32 targetSkill, u32 sourceSkill, u32 sourceSkillCopy);
// 217
void CharCliOnSkillBarSlot (AgentId agent, u32 hotKey, u32 skill, u32 copy);
// 218
void CharCliOnSkillBarLoad (AgentId agent, u32 skillCount, const u32 * skills, u32 copyCount, const u32 * copies,
                            u32 fresh);
// 220, 221, 222
void CharCliOnSkillCopiesAdd (u32 skill, u32 copies);
void CharCliOnSkillCopiesSet (u32 skill, u32 copies);
void CharCliOnSkillRemove (u32 skill);
// 228 (and the windows' own use of a hot key), 226 and 227
void CharCliOnSkillPendingAdd (AgentId agent, u32 skill, u32 copy);
void CharCliOnSkillPendingRelease (AgentId agent, u32 skill, u32 copy);
// 229, 230, 231, 232
void CharCliOnSkillRechargeStart (AgentId agent, u32 skill, u32 copy, u32 seconds);
void CharCliOnSkillRechargeEnd (AgentId agent, u32 skill, u32 copy);
void CharCliOnSkillDisabled (AgentId agent, u32 skill, u32 copy);
void CharCliOnSkillRecharge (AgentId agent, u32 skill, u32 copy, u32 total, float remaining);
