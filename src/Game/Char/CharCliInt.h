// CharCliInt: the character client's context record, shared by the files of the character client.
#pragma once

#include "Game/Char/CharCli.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Game/Char/CharPool.h"
#include "Game/Char/Cli/ChCliBase.h"

#include <new>
#include <string.h>

// Agent events 23..27 stage one word each.
#define CHAR_STAGING_FIRST_EVENT 23
#define CHAR_STAGING_WORDS       5

struct HandleRec;

struct CharCliPlayer {
    AgentId            agent;
    u32                words[CHAR_CLASS_WORDS];
    wchar_t *          displayName;     // coded string of CHAR_TEXT_PLAYER_NAME, owned; null = none
    wchar_t *          name;            // the plain name, owned; null = none
    PlayerId           leader;
    u32                displayedTitle;
    u32                flags;
    CharCliPlayerGroup group;           // members owned
};

struct CharCliMonsterClass {
    u32       words[CHAR_CLASS_WORDS];
    wchar_t * name;                     // coded string, owned; null = none
    u32       compositeCount;
    u32       composite[MONSTER_COMPOSITE_MAX_DWORDS];
};

// Zero is "nothing known".
struct CharCliAgentRecord {
    u32       appearanceValue;
    u32       equip[CHAR_AGENT_EQUIP_SLOTS];
    u32       equipExtra[CHAR_AGENT_EQUIP_SLOTS];
    u32       levelOverride;
    u32       appearanceOverride;
    wchar_t * name;                     // owned; null = none
};

// A minion the server lists for display: at most one per agent.
struct CharCliMinion {
    AgentId agent;
    u32     owner;
    u32     classId;
};

// The records above hold only plain words and owned pointers, so the tables
// move them as bytes; the context frees what they own.

// One hot key of a skill bar: five words.
struct CharCliHotKey {
    u32 adrenaline;
    u32 shownAdrenaline;                // what the windows show; brought up to date after the agent view's queue
    u32 rechargeEnd;                    // TimeGetMs time; 0 ready, CHAR_SKILL_RECHARGE_DISABLED without end
    u32 skill;
    u32 copy;
};
static_assert(sizeof(CharCliHotKey) == 20, "a hot key is five words");

// A skill use waiting for the server's answer.
struct CharCliPendingSkill {
    u32 key;                            // skill * 65536 + copy, the sort key
    u32 refCount;                       // never 0 while the entry exists
};

// One agent's skill bar; its pending skills are its own, freed with it.
struct CharCliHotKeyState {
    AgentId                     agent;  // the sort key
    CharCliHotKey               hotKey[CHAR_SKILL_HOTKEYS];
    u32                         flags;  // bit n: hot key n's flag
    TArray<CharCliPendingSkill> pending;
    u32                         activeHotKey;   // CHAR_SKILL_HOTKEY_NONE for none
};

// A skill of the inventory held in more than one copy.
struct CharCliSkillCount {
    u32 skill;                          // the sort key
    u32 copies;
};

// The context's feature areas: each file keeps its record behind a pointer
// of the context. Init makes it with the context, Free frees it with the
// context, Reset empties what the area loses between games, Forget drops what
// it keeps of an agent the server forgets (message 248).
struct CharCliTextState;
struct CharCliQuestState;
struct CharCliMapState;
struct CharCliStatState;
struct CharCliListState;
struct CharAttribModule;
struct CharProfessionModule;
struct CharBuffModule;
struct CharHeroModule;
struct CharMoraleModule;
struct CharObserverModule;
struct CharPetModule;
struct CharScoreModule;

struct CharCliContext {
    // The map position record (+infinity until the server places it).
    CharCliPoint mapPosition;

    // Every character agent's pools, by agent id.
    CharAgentPoolTable pools;

    // The controlled character.
    PlayerId  controlledPlayerId;
    void *    playerControlledChar;     // its character base object
    u32       controlledAux;
    u32       controlledAux2;
    wchar_t * controlledName;           // owned; null until the server names it

    // The last position reported when an action was cancelled.
    CharCliPoint lastReported;

    // The base object of every character agent of this context.
    LIST_DECL(CCharCliBase, link) objects;
    // The player's own team code (message 242).
    u32 playerTeamToken;

    // The client flag word (CHAR_CLIENT_FLAG_*).
    u32 clientFlags;
    // What agent events 23..27 staged for the next event 22 or 28.
    u32 staging[CHAR_STAGING_WORDS];
    // The source agent event 10 staged for the next value of channels 16,
    // 17, 18, 55 or 56.
    AgentId pendingSource;
    // The agent of the last agent event 64.
    AgentId lastEvent64Agent;
    // The sounds message 168 started, oldest first; owned handles.
    TArray<HandleRec *> positionalSounds;

    TArray<CharCliMinion> minions;          // sorted by agent
    TArray<AgentId>       availableAgents;  // sorted

    // Every agent's skill bar, sorted by agent.
    TArray<CharCliHotKeyState> hotKeyStates;
    // Agents whose shown adrenaline waits for the agent view's queue, oldest first.
    TArray<AgentId>            skillAdrenalineUpdateArray;
    // The controlled character's skill inventory: the available skills, the
    // copies of those held more than once (sorted by skill), and the second
    // set the server keeps there.
    TBitArray                  skillBits;
    TArray<CharCliSkillCount>  m_inventoryCountSortArray;
    TBitArray                  skillBits2;

    TArray<CharCliAgentRecord>  agents;     // by AgentId
    TArray<CharCliMonsterClass> classes;    // by monster class index
    TArray<CharCliPlayer>       players;    // by PlayerId

    // The feature areas, each a record of its own file, made with the context.
    CharCliTextState *     texts;           // the account name, the pending coded texts
    CharCliQuestState *    quests;          // challenges, markers, objectives, notes
    CharCliMapState *      map;             // the explored map, the progress bits, requested files
    CharCliStatState *     stats;           // stats, titles, status and agent counters
    CharCliListState *     lists;           // accumulated lists, rewards, score values, dialogs
    CharAttribModule *     attrib;
    CharProfessionModule * professions;
    CharBuffModule *       buffs;
    CharHeroModule *       heroes;
    CharMoraleModule *     morale;
    CharObserverModule *   observer;
    CharPetModule *        pets;
    CharScoreModule *      score;
};

// The current context; null, logged with the operation's name, when the
// current property context has no character client.
CharCliContext * CharCliContextFor (const char * op);

// The context's per-agent record, grown to hold the agent; null (logged with
// the operation's name) for an agent id no agent can have.
CharCliAgentRecord * CharCliAgentRecordGrow (CharCliContext * context, const char * op, AgentId agent);

// False (logged at Error with the operation's name, the message dropped)
// for an agent id from the server that no agent can have.
bool CharCliAgentIdFits (const char * op, AgentId agent);

// Makes a feature area's record (zero-filled, then constructed), and frees it.
template <class T>
void CharCliAreaNew (T *& area) {
    area = new (MEM_ALLOCZ(sizeof(T))) T;
}
template <class T>
void CharCliAreaDelete (T *& area) {
    if (!area)
        return;
    area->~T();
    MemFree(area);
    area = nullptr;
}

// The agent's base object, null for an agent the engine does not know or
// that is no character.
CCharCliBase * CharCliObjectFind (AgentId agent);
// Turns the object's agent towards the other agent while that one is
// visible, unless the object cannot turn.
void CharCliAgentFaceAgent (CCharCliBase * object, AgentId agent);
// Broadcasts to the windows (and to the test's listener).
void CharCliBroadcast (u32 msgId, void * data);
// The agent-event state of the context emptied between games: the staging
// words, the pending source, the agent of event 64, the client flags, and
// the positional sounds (stopped with a fade).
void CharCliEventReset (CharCliContext * context);
// Closes the positional sounds' handles without stopping them.
void CharCliEventFree (CharCliContext * context);

// The character agents' definition and what the base objects are handed.
void CharCliAgentDefRegister ();
void CharCliJoinBaseObjects ();

// Empties the skill bars, their queue and the skill inventory.
void CharCliSkillReset (CharCliContext * context);
// Drops the agent's skill bar; nothing when it has none.
void CharCliSkillRemoveAgent (CharCliContext * context, AgentId agent);
// Preloads the model of the archive file; nothing for a file id no archive
// path can name.
void CharCliPreloadModelFile (u32 fileId);

// Take the agent out of the minion entries and the available agents; false
// when it was not there.
bool CharCliMinionRemove (CharCliContext * context, AgentId agent);
// On a game map, tells the party client that the minion joined (or left)
// every game entry of its owner; a copy, since the party client may change
// the table while it hears.
void CharCliMinionTellParties (CharCliMinion minion, bool joined);
bool CharCliAvailableRemove (CharCliContext * context, AgentId agent);

//============================================================================
// The feature areas' lives (see the context's record)
//============================================================================
void CharCliTextInit (CharCliContext * context);
void CharCliTextFree (CharCliContext * context);
void CharCliTextReset (CharCliContext * context);
void CharCliQuestInit (CharCliContext * context);
void CharCliQuestFree (CharCliContext * context);
void CharCliQuestReset (CharCliContext * context);
void CharCliMapInit (CharCliContext * context);
void CharCliMapFree (CharCliContext * context);
void CharCliMapReset (CharCliContext * context);
void CharCliStatInit (CharCliContext * context);
void CharCliStatFree (CharCliContext * context);
void CharCliStatReset (CharCliContext * context);
void CharCliStatForget (CharCliContext * context, AgentId agent);
void CharCliListInit (CharCliContext * context);
void CharCliListFree (CharCliContext * context);
void CharCliListReset (CharCliContext * context);
void CharCliAttribInit (CharCliContext * context);
void CharCliAttribFree (CharCliContext * context);
void CharCliAttribReset (CharCliContext * context);
void CharCliAttribForget (CharCliContext * context, AgentId agent);
void CharCliProfessionInit (CharCliContext * context);
void CharCliProfessionFree (CharCliContext * context);
void CharCliProfessionReset (CharCliContext * context);
void CharCliProfessionForget (CharCliContext * context, AgentId agent);
void CharCliBuffInit (CharCliContext * context);
void CharCliBuffFree (CharCliContext * context);
void CharCliBuffReset (CharCliContext * context);
void CharCliBuffForget (CharCliContext * context, AgentId agent);
void CharCliHeroInit (CharCliContext * context);
void CharCliHeroFree (CharCliContext * context);
void CharCliHeroReset (CharCliContext * context);
void CharCliHeroForget (CharCliContext * context, AgentId agent);
void CharCliMoraleInit (CharCliContext * context);
void CharCliMoraleFree (CharCliContext * context);
void CharCliMoraleReset (CharCliContext * context);
void CharCliObserverInit (CharCliContext * context);
void CharCliObserverFree (CharCliContext * context);
void CharCliObserverReset (CharCliContext * context);
void CharCliPetInit (CharCliContext * context);
void CharCliPetFree (CharCliContext * context);
void CharCliPetReset (CharCliContext * context);
void CharCliPetForget (CharCliContext * context, AgentId agent);
// The score history outlives games: it has no reset.
void CharCliScoreInit (CharCliContext * context);
void CharCliScoreFree (CharCliContext * context);

// The hero module's part of messages 98 and 99 (the pet module's handlers
// call it): an activated hero's behaviour mode and locked target; nothing for
// an agent that is no activated hero.
void HeroSetAiMode (AgentId agent, u32 aiMode);
void HeroSetTarget (AgentId agent, AgentId target);

// What start-up handed over of the modules that use the character client
// (CharCliSetHooks); members are null until then.
const CharCliHooks & CharCliGetHooks ();

// The two halves of the receive tables (messages 48 to 140, 141 to 253);
// CharCliMsgRegister registers them with the send table.
void CharCliRecvARegister ();
void CharCliRecvBRegister ();

// A decoded record's float field (its slot holds the bits) and position
// record (the vector's two slots and the plane that follows), as the
// receive handlers hand them on.
inline float CharCliSlotFloat (u32 slot) {
    float value;
    memcpy(&value, &slot, sizeof(value));
    return value;
}
// The inverse, for a record the client sends.
inline u32 CharCliFloatSlot (float value) {
    u32 slot;
    memcpy(&slot, &value, sizeof(slot));
    return slot;
}
inline CharCliPoint CharCliSlotPoint (const u32 xy[2], u32 plane) {
    CharCliPoint point = { CharCliSlotFloat(xy[0]), CharCliSlotFloat(xy[1]), plane, 0 };
    return point;
}

// The controlled character's base object; null without one (or without a context).
inline CCharCliBase * CharCliControlled () {
    CharCliContext * context = CharCliGetContext();
    return context ? (CCharCliBase *)context->playerControlledChar : nullptr;
}
