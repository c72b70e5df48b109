// CharCli: the character client's context in its property slot, its tables and their lookups, and what it sends.
#include "Game/Char/CharCliForTest.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Game/Mission/MissionCli.h"
#include "Net/Msg/Msg.h"

#include <math.h>
#include <string.h>
#include <new>

static CharCliGameConnProc s_gameConn;
static const CharCliHooks  s_noHooks = {};
static const CharCliHooks * s_hooks = &s_noHooks;
static CharCliSendProc     s_sendForTest;

#define ASSERT_PLAYER_ID(playerId) ASSERT_TEXT(!((playerId) & CHAR_CLASS_BASE_MASK), "!(playerId & CHAR_CLASS_BASE_MASK)")

static const CharCliPoint kNoPoint = { (float)HUGE_VAL, (float)HUGE_VAL, 0, 0 };

//============================================================================
// Records
//============================================================================
static void PlayerFree (CharCliPlayer * player) {
    MemFree(player->displayName);
    MemFree(player->name);
    MemFree(player->group.members);
}

static void ClassFree (CharCliMonsterClass * monsterClass) {
    MemFree(monsterClass->name);
}

static void AgentRecordFree (CharCliAgentRecord * record) {
    MemFree(record->name);
}

static void PlayersFree (CharCliContext * context) {
    for (CharCliPlayer & player : context->players)
        PlayerFree(&player);
    context->players.Free();
}

static void ClassesFree (CharCliContext * context) {
    for (CharCliMonsterClass & monsterClass : context->classes)
        ClassFree(&monsterClass);
    context->classes.Free();
}

static void AgentsFree (CharCliContext * context) {
    for (CharCliAgentRecord & record : context->agents)
        AgentRecordFree(&record);
    context->agents.Free();
}

CharCliAgentRecord * CharCliAgentRecordGrow (CharCliContext * context, const char * op, AgentId agent) {
    if (agent >= AGENT_ID_LIMIT) {
        LogPrint(LOG_ERROR, "%s (agent %u): no agent can have this id", op, agent);
        return nullptr;
    }
    context->agents.GrowZeroed(agent + 1);
    return &context->agents[agent];
}

//============================================================================
// The context
//============================================================================
void * CharCliContextCreate () {
    CharCliContext * context = new (MEM_ALLOCZ(sizeof(CharCliContext))) CharCliContext;
    context->mapPosition     = kNoPoint;
    context->lastReported    = kNoPoint;
    CharCliTextInit(context);
    CharCliQuestInit(context);
    CharCliMapInit(context);
    CharCliStatInit(context);
    CharCliListInit(context);
    CharCliAttribInit(context);
    CharCliProfessionInit(context);
    CharCliBuffInit(context);
    CharCliHeroInit(context);
    CharCliMoraleInit(context);
    CharCliObserverInit(context);
    CharCliPetInit(context);
    CharCliScoreInit(context);
    // Every character agent of this property context gets its base object.
    CharCliAgentDefRegister();
    return context;
}

void CharCliContextDestroy (void * object) {
    CharCliContext * context = (CharCliContext *)object;
    ASSERT(context);
    MemFree(context->controlledName);
    CharAgentPoolTableFree(&context->pools);
    CharCliEventFree(context);
    CharCliScoreFree(context);
    CharCliPetFree(context);
    CharCliObserverFree(context);
    CharCliMoraleFree(context);
    CharCliHeroFree(context);
    CharCliBuffFree(context);
    CharCliProfessionFree(context);
    CharCliAttribFree(context);
    CharCliListFree(context);
    CharCliStatFree(context);
    CharCliMapFree(context);
    CharCliQuestFree(context);
    CharCliTextFree(context);
    AgentsFree(context);
    ClassesFree(context);
    PlayersFree(context);
    context->~CharCliContext();
    MemFree(context);
}

void CharCliContextReset () {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    CharCliTextReset(context);
    CharCliListReset(context);
    CharCliMapReset(context);
    CharCliAttribReset(context);
    CharCliQuestReset(context);
    CharCliBuffReset(context);
    CharCliHeroReset(context);
    CharCliStatReset(context);
    CharCliMoraleReset(context);
    CharCliObserverReset(context);
    CharCliPetReset(context);
    CharCliProfessionReset(context);
    context->mapPosition          = kNoPoint;
    context->lastReported         = kNoPoint;
    context->controlledPlayerId   = 0;
    context->playerControlledChar = nullptr;
    context->controlledAux        = 0;
    context->controlledAux2       = 0;
    context->playerTeamToken      = 0;
    context->minions.Free();
    context->availableAgents.Free();
    MemFree(context->controlledName);
    context->controlledName = nullptr;
    CharAgentPoolTableFree(&context->pools);
    CharCliEventReset(context);
    CharCliSkillReset(context);
    AgentsFree(context);
    ClassesFree(context);
    PlayersFree(context);
    // The explored map, the progress bits, the challenge completion bits, the
    // title ranks and the score history change only by their own messages:
    // they outlive the game.
}

void CharCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_CHAR, CharCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_CHAR, CharCliContextDestroy);
    CharCliJoinBaseObjects();
}

CharCliContext * CharCliGetContext () {
    return (CharCliContext *)PropGet(PROP_SLOT_CHAR);
}

//============================================================================
// Player lookups
//============================================================================
// The player's record, null beyond the table.
static CharCliPlayer * PlayerFind (CharCliContext * context, PlayerId playerId) {
    return playerId < context->players.Count() ? &context->players[playerId] : nullptr;
}

// The player's record, the table grown to hold it; null (logged) for an id
// beyond the players the table may hold.
static CharCliPlayer * PlayerGrow (CharCliContext * context, const char * op, PlayerId playerId) {
    if (playerId >= CHAR_PLAYER_LIMIT) {
        LogPrint(LOG_ERROR, "%s (player %u): no player can have this id", op, playerId);
        return nullptr;
    }
    context->players.GrowZeroed(playerId + 1);
    return &context->players[playerId];
}

AgentId CharCliPlayerGetAgentId (PlayerId playerId) {
    ASSERT_PLAYER_ID(playerId);
    CharCliPlayer * player = PlayerGrow(CharCliGetContext(), "CharCliPlayerGetAgentId", playerId);
    return player ? player->agent : 0;
}

AgentId CharCliGetControlledAgentId () {
    // The mission client's player id came from the server.
    u32 playerId = MissionCliGetPlayerId();
    if (!playerId)
        return 0;
    if (playerId & CHAR_CLASS_BASE_MASK) {
        LogPrint(LOG_ERROR, "CharCliGetControlledAgentId (player %u): no player can have this id", playerId);
        return 0;
    }
    CharCliPlayer * player = PlayerGrow(CharCliGetContext(), "CharCliGetControlledAgentId", playerId);
    return player ? player->agent : 0;
}

u32 * CharCliPlayerGetData (PlayerId playerId) {
    ASSERT_PLAYER_ID(playerId);
    CharCliPlayer * player = PlayerGrow(CharCliGetContext(), "CharCliPlayerGetData", playerId);
    return player ? player->words : nullptr;
}

u32 CharCliPlayerGetValue (PlayerId playerId) {
    ASSERT_PLAYER_ID(playerId);
    CharCliPlayer * player = PlayerFind(CharCliGetContext(), playerId);
    return player ? player->flags : 0;
}

const wchar_t * CharCliPlayerGetName (u32 playerId) {
    // Also the name callback of coded texts from the server, whose ids may
    // be anything.
    CharCliContext * context = CharCliGetContext();
    if ((playerId & CHAR_CLASS_BASE_MASK) || !context)
        return nullptr;
    if (context->controlledName && playerId && playerId == MissionCliGetPlayerId())
        return context->controlledName;
    CharCliPlayer * player = PlayerFind(context, playerId);
    return player ? player->displayName : nullptr;
}

const wchar_t * CharCliPlayerGetAccountName (PlayerId playerId) {
    ASSERT_PLAYER_ID(playerId);
    CharCliPlayer * player = PlayerFind(CharCliGetContext(), playerId);
    return player ? player->name : nullptr;
}

const wchar_t * CharCliPlayerGetAccountName2 (PlayerId playerId) {
    return CharCliPlayerGetAccountName(playerId);
}

u32 CharCliPlayerGetDisplayedTitle (PlayerId playerId) {
    ASSERT_PLAYER_ID(playerId);
    CharCliPlayer * player = PlayerFind(CharCliGetContext(), playerId);
    return player ? player->displayedTitle : 0;
}

const CharCliPlayerGroup * CharCliPlayerGetLinkedInfo (PlayerId playerId) {
    ASSERT_PLAYER_ID(playerId);
    CharCliContext * context = CharCliGetContext();
    const CharCliPlayer & player = context->players[playerId];
    return &context->players[player.leader].group;
}

PlayerId CharCliFindPlayerByName (const wchar_t * name) {
    if (!name)
        return 0;
    CharCliContext * context = CharCliGetContext();
    // Record 0 is never a real player: a name only it holds finds nobody.
    for (PlayerId playerId = 1; playerId < context->players.Count(); ++playerId) {
        const wchar_t * own = context->players[playerId].name;
        if (own && !StrCmp(own, name))
            return playerId;
    }
    return 0;
}

bool CharCliControlledIsFlag11 () {
    PlayerId        playerId = MissionCliGetPlayerId();
    CharCliPlayer * player   = playerId ? PlayerFind(CharCliGetContext(), playerId) : nullptr;
    if (!player)
        return false;
    return (player->words[CHAR_CLASS_WORD_FLAGS] & CHAR_CLASS_FLAG_ALT_ACCESS) != 0;
}

//============================================================================
// Class and agent lookups
//============================================================================
const u32 * CharCliGetClassRecord (u32 classId) {
    CharCliContext * context = CharCliGetContext();
    u32              index   = classId & ~CHAR_CLASS_BASE_MASK;
    switch (classId & CHAR_CLASS_BASE_MASK) {
        case CHAR_CLASS_MONSTER_BASE:
            if (index < context->classes.Count())
                return context->classes[index].words;
            break;
        case CHAR_CLASS_PLAYER_BASE:
            if (index < context->players.Count())
                return context->players[index].words;
            break;
        default:
            // Class ids reach here from the server's agents: a character of
            // no class range is unclassed, not a broken program.
            LogPrint(LOG_ERROR, "CharCliGetClassRecord (class 0x%08x): no class range", classId);
            return nullptr;
    }
    LogPrint(LOG_ERROR, "CharCliGetClassRecord (class 0x%08x): the server has not described it", classId);
    return nullptr;
}

// The agent's record, null beyond the table (nothing known).
static const CharCliAgentRecord * AgentFind (AgentId agent) {
    CharCliContext * context = CharCliGetContext();
    return agent < context->agents.Count() ? &context->agents[agent] : nullptr;
}

u32 CharCliAgentGetAppearanceValue (AgentId agent) {
    const CharCliAgentRecord * record = AgentFind(agent);
    return record ? record->appearanceValue : 0;
}

u32 CharCliAgentGetEquipSlot (AgentId agent, unsigned id) {
    ASSERT(id < CHAR_AGENT_EQUIP_SLOTS);
    const CharCliAgentRecord * record = AgentFind(agent);
    return record ? record->equip[id] : 0;
}

u32 CharCliAgentGetEquipSlotExtra (AgentId agent, unsigned id) {
    ASSERT(id < CHAR_AGENT_EQUIP_SLOTS);
    const CharCliAgentRecord * record = AgentFind(agent);
    return record ? record->equipExtra[id] : 0;
}

//============================================================================
// Commands
//============================================================================
void CharCliSetGameConnProc (CharCliGameConnProc proc) {
    s_gameConn = proc;
}

void CharCliSetHooks (const CharCliHooks * hooks) {
    s_hooks = hooks ? hooks : &s_noHooks;
}

const CharCliHooks & CharCliGetHooks () {
    return *s_hooks;
}

void CharCliSetSendForTest (CharCliSendProc proc) {
    s_sendForTest = proc;
}

bool CharCliSend (unsigned bytes, const void * record) {
    ASSERT(record && bytes >= sizeof(u32));
    if (s_sendForTest) {
        s_sendForTest(bytes, record);
        return true;
    }
    MsgConn * conn = s_gameConn ? s_gameConn() : nullptr;
    if (!conn) {
        // The windows reach commands only in a game; between the connection's
        // end and their next frame they may still ask.
        LogPrint(LOG_ERROR, "CharCliSend (message %u): no game connection, nothing sent", *(const u32 *)record);
        return false;
    }
    MsgConnSend(conn, bytes, record);
    return true;
}

bool CharCliSavePrefData (unsigned bytes, const void * data) {
    CharCliSendMsg69 msg;
    ASSERT_TEXT(bytes <= sizeof(msg.f2), "bytes <= sizeof(message.data)");
    ASSERT(!bytes || data);
    CharCliContext * context = CharCliGetContext();
    // The caller keeps the blob pending until a character is controlled.
    if (!context || !context->playerControlledChar)
        return false;
    memset(&msg, 0, sizeof(msg));
    msg.id = 69;
    msg.f1 = bytes;
    if (bytes)
        memcpy(msg.f2, data, bytes);
    CharCliSend(sizeof(msg), &msg);
    return true;
}
