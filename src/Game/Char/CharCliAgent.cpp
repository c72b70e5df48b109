// CharCliAgent: character agents: their definition and base objects, class words, names, allegiance, equipment and minions.
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharData.h"
#include "Game/Const/Const.h"
#include "Game/Item/ItemCli.h"
#include "Game/Mission/MissionCli.h"

#include <math.h>
#include <new>

// The team code of animals: never hostile, whichever team they are on.
#define CHAR_TEAM_ANIMAL 0x616E696Du            // 'anim'

// The text of a character the engine does not know.
#define CHAR_TEXT_UNKNOWN 3

// The item kind of a bundle held in the hands.
#define CHAR_WEAPON_KIND_BUNDLE 6

//============================================================================
// The character agents' objects
//============================================================================
// The engine's factory for agents of VD_AGENTDEF_CHAR: each gets a base
// object, whose notifications the object itself handles.
static void CharCliAgentDefCreate (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                                   uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]) {
    (void)serverData;
    (void)visibilityRadius;
    (void)visibilityMask;
    *notifyProc = CharCliBaseOnNotify;
    *userWord   = (uintptr_t) new CCharCliBase(agent, creationWord);
}

void CharCliAgentDefRegister () {
    // A context without engine agents has no characters to make.
    if (PropGet(PROP_SLOT_AGENT))
        AgentRegisterDef(VD_AGENTDEF_CHAR, CharCliAgentDefCreate);
}

//============================================================================
// What the base objects are handed
//============================================================================
static TList<CCharCliBase> * HookObjectList () {
    CharCliContext * context = CharCliGetContext();
    return context ? &context->objects : nullptr;
}

static u32 HookGetControlledPlayerId () {
    CharCliContext * context = CharCliGetContext();
    if (context && context->controlledPlayerId)
        return context->controlledPlayerId;
    // Before the controlled agent is handed over, the mission client already
    // knows the player's id (from the server: a class-range id is no player).
    u32 playerId = MissionCliGetPlayerId();
    return (playerId & CHAR_CLASS_BASE_MASK) ? 0 : playerId;
}

static void HookSetControlledPlayerId (u32 playerId) {
    if (CharCliContext * context = CharCliGetContext())
        context->controlledPlayerId = playerId;
}

static void HookSetControlledChar (CCharCliBase * object) {
    if (CharCliContext * context = CharCliGetContext())
        context->playerControlledChar = object;
}

static u32 HookGetOwnTeamToken () {
    CharCliContext * context = CharCliGetContext();
    return context ? context->playerTeamToken : 0;
}

static void HookResetCachedPosition () {
    if (CharCliContext * context = CharCliGetContext())
        context->mapPosition = CharCliPoint{ (float)HUGE_VAL, (float)HUGE_VAL, 0, 0 };
}

static void HookClearAgentRecord (AgentId agent) {
    CharCliContext * context = CharCliGetContext();
    if (!context || agent >= context->agents.Count())
        return;
    CharCliAgentRecord * record = &context->agents[agent];
    MemFree(record->name);
    *record = CharCliAgentRecord{};
}

static int HookGetControlledSex () {
    CharCliContext * context = CharCliGetContext();
    PlayerId         playerId = HookGetControlledPlayerId();
    if (!context || !playerId || playerId >= context->players.Count())
        return -1;
    return CharDataAppearanceGet(CHAR_APPEARANCE_SEX, context->players[playerId].words[CHAR_CLASS_WORD_PACKED]) ? 1 : 0;
}

static bool HookGetPoolFlags (AgentId agent, u32 * flags) {
    CharCliContext *       context = CharCliGetContext();
    const CharAgentPools * set     = context ? CharAgentPoolTableFind(&context->pools, agent) : nullptr;
    if (!set)
        return false;
    *flags = set->flags;
    return true;
}

static bool HookIsOnGameMap () {
    return MissionCliGetMap() == MISSION_MAP_GAME;
}

// Item ids of props come from the server: one the item client does not
// know has no type.
static u32 HookGetItemType (u32 itemId) {
    return ItemCliExists(itemId) ? ItemCliGetData(itemId)->type : ITEM_TYPES;
}

static void HookClassOverride (uintptr_t object, u32 classId) {
    ((CCharCliBase *)object)->classOverride = classId;
}

void CharCliJoinBaseObjects () {
    CharCliBaseHooks hooks      = {};
    hooks.objectList            = HookObjectList;
    hooks.getControlledPlayerId = HookGetControlledPlayerId;
    hooks.setControlledPlayerId = HookSetControlledPlayerId;
    hooks.getControlledChar     = CharCliControlled;
    hooks.setControlledChar     = HookSetControlledChar;
    hooks.getOwnTeamToken       = HookGetOwnTeamToken;
    hooks.resetCachedPosition   = HookResetCachedPosition;
    hooks.getClassRecord        = CharCliGetClassRecord;
    hooks.isMinion              = CharCliAgentIsListed;
    hooks.clearAgentRecord      = HookClearAgentRecord;
    hooks.getControlledSex      = HookGetControlledSex;
    hooks.getAllegiance         = CharCliAgentGetAllegiance;
    hooks.isOnGameMap           = HookIsOnGameMap;
    hooks.getPoolFlags          = HookGetPoolFlags;
    hooks.getItemType           = HookGetItemType;
    hooks.avCharCreate          = AvCharCreate;
    hooks.avCharCreateForPlayer = AvCharCreateForPlayer;
    hooks.avCharDestroy         = AvCharDestroy;
    hooks.avCharResetPending    = AvCharResetPending;
    hooks.avSetMarkedAgent      = AvSetMarkedAgent;
    hooks.avCharQueueSideAction8 = AvCharQueueSideAction8;
    hooks.avManagerIsOptionBit1 = AvManagerIsOptionBit1;
    CharCliBaseSetHooks(&hooks);
    CharCliSetClassOverrideProc(HookClassOverride);
}

//============================================================================
// Minions
//============================================================================
// The index of the agent's entry, or where it would go.
static unsigned MinionLowerBound (const CharCliContext * context, AgentId agent) {
    unsigned lo = 0;
    unsigned hi = context->minions.Count();
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (context->minions[mid].agent < agent)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

static const CharCliMinion * MinionFind (const CharCliContext * context, AgentId agent) {
    unsigned index = MinionLowerBound(context, agent);
    if (index < context->minions.Count() && context->minions[index].agent == agent)
        return &context->minions[index];
    return nullptr;
}

bool CharCliAgentIsListed (AgentId agent) {
    CharCliContext * context = CharCliGetContext();
    return context && MinionFind(context, agent) != nullptr;
}

const u32 * CharCliMinionGetClassRecord (AgentId agent) {
    CharCliContext *      context = CharCliGetContext();
    unsigned              index   = MinionLowerBound(context, agent);
    const CharCliMinion * display = index < context->minions.Count() ? &context->minions[index] : nullptr;
    ASSERT_TEXT(display, "display");
    ASSERT_TEXT(display->agent == agent, "display->agent == agent");
    ASSERT_TEXT((display->classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE,
                "baseClass == CHAR_CLASS_MONSTER_BASE");
    return CharCliGetClassRecord(display->classId);
}

// Removes the agent's minion entry; false when it had none.
bool CharCliMinionRemove (CharCliContext * context, AgentId agent) {
    unsigned index = MinionLowerBound(context, agent);
    if (index >= context->minions.Count() || context->minions[index].agent != agent)
        return false;
    CharCliMinionTellParties(context->minions[index], false);
    context->minions.DeleteOrdered(index);
    return true;
}

void CharCliMinionTellParties (CharCliMinion minion, bool joined) {
    // The game entries are a game map's: elsewhere there are none to ask.
    if (MissionCliGetMap() != MISSION_MAP_GAME)
        return;
    const CharCliHooks & hooks = CharCliGetHooks();
    void (*tell)(u32, AgentId) = joined ? hooks.partyAddMinion : hooks.partyRemoveMinion;
    if (!tell)
        return;
    // The owner value is the team token whose parties the minion stands with.
    for (unsigned n = 0;; ++n) {
        u32 party = MissionCliFindGameEntry(minion.owner, n);
        if (!party)
            break;
        tell(party, minion.agent);
    }
}

// Removes the agent from the available agents; false when it was not there.
bool CharCliAvailableRemove (CharCliContext * context, AgentId agent) {
    TArray<AgentId> & list = context->availableAgents;
    unsigned          lo   = 0;
    unsigned          hi   = list.Count();
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (list[mid] < agent)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= list.Count() || list[lo] != agent)
        return false;
    list.DeleteOrdered(lo);
    return true;
}

//============================================================================
// Class lookups
//============================================================================
// The agent's base object; the engine must know the agent as a character.
static CCharCliBase * CharObject (AgentId agent) {
    AgentDefId def    = 0;
    uintptr_t  object = 0;
    int        result = AgentGetInfo(agent, &def, &object);
    ASSERT_TEXT(result, "result");
    ASSERT_TEXT(def == VD_AGENTDEF_CHAR, "targetDef == VD_AGENTDEF_CHAR");
    return (CCharCliBase *)object;
}

CCharCliBase * CharCliObjectFind (AgentId agent) {
    AgentDefId def    = 0;
    uintptr_t  object = 0;
    if (!AgentGetInfo(agent, &def, &object) || def != VD_AGENTDEF_CHAR)
        return nullptr;
    return (CCharCliBase *)object;
}

void CharCliAgentFaceAgent (CCharCliBase * object, AgentId agent) {
    ASSERT(object);
    if (!AgentIsVisible(agent) || (object->m_flags & CHAR_BASE_FLAG_NO_TURN))
        return;
    float own[2];
    float other[2];
    AgentGetPosition2d(own, object->m_agent);
    AgentGetPosition2d(other, agent);
    float dx = other[0] - own[0];
    float dy = other[1] - own[1];
    if (dx == 0.0f && dy == 0.0f)
        return;
    AgentRotate(object->m_agent, atan2f(dy, dx), CHAR_BASE_TURN_RATE, 0);
}

static u32 CurrentClass (const CCharCliBase * object) {
    return object->classOverride ? object->classOverride : object->classId;
}

const u32 * CharCliAgentGetClassRecord (AgentId agent) {
    return CharCliGetClassRecord(CurrentClass(CharObject(agent)));
}

const u32 * CharCliAgentGetBaseClassRecord (AgentId agent) {
    return CharCliGetClassRecord(CharObject(agent)->classId);
}

u32 CharCliAgentGetClassWord (AgentId agent) {
    CCharCliBase *     object  = CharObject(agent);
    CharCliContext *   context = CharCliGetContext();
    if (agent < context->agents.Count() && context->agents[agent].levelOverride)
        return context->agents[agent].levelOverride;
    const u32 * words = CharCliGetClassRecord(CurrentClass(object));
    return words ? words[CHAR_CLASS_WORD_LEVEL] : 0;
}

u32 CharCliAgentGetAppearanceWord (AgentId agent) {
    CCharCliBase *   object  = CharObject(agent);
    CharCliContext * context = CharCliGetContext();
    if (agent < context->agents.Count() && (context->agents[agent].appearanceOverride & 0xFF000000u))
        return context->agents[agent].appearanceOverride;
    const u32 * words = CharCliGetClassRecord(object->classId);
    return words ? words[CHAR_CLASS_WORD_APPEARANCE] : 0;
}

bool CharCliCharacterEnumCompositeData (AgentId agent, u32 * cursor, u32 * out) {
    ASSERT(cursor && out);
    CCharCliBase * object  = CharObject(agent);
    u32            classId = CurrentClass(object);
    if ((classId & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE)
        return false;
    CharCliContext * context = CharCliGetContext();
    u32              index   = classId & ~CHAR_CLASS_BASE_MASK;
    if (index >= context->classes.Count())
        return false;
    const CharCliMonsterClass & monsterClass = context->classes[index];
    while (*cursor < monsterClass.compositeCount) {
        u32 position = (*cursor)++;
        if (!(object->compositeMask & (1u << (position & 31)))) {
            *out = monsterClass.composite[position];
            return true;
        }
    }
    return false;
}

//============================================================================
// Names
//============================================================================
const wchar_t * CharCliGetDisplayName (AgentId agent) {
    CharCliContext * context = CharCliGetContext();
    if (context->controlledName && agent && agent == CharCliGetControlledAgentId())
        return context->controlledName;
    if (agent < context->agents.Count() && context->agents[agent].name && context->agents[agent].name[0])
        return context->agents[agent].name;
    if (const CharCliHeroActive * hero = HeroGetByAgent(agent)) {
        const ConstHeroClientData * entry = ConstHeroGetClientData(hero->hero);
        ASSERT_TEXT(entry->heroId, "hero->hero");
        return TextBuild(entry->nameText);
    }
    CCharCliBase * object = CharCliObjectFind(agent);
    if (!object) {
        AgentDefId def    = 0;
        uintptr_t  user   = 0;
        if (!AgentGetInfo(agent, &def, &user))
            return TextBuild(CHAR_TEXT_UNKNOWN);
        ASSERT_TEXT(def == VD_AGENTDEF_CHAR, "targetDef == VD_AGENTDEF_CHAR");
    }
    u32 classId = CurrentClass(object);
    u32 index   = classId & ~CHAR_CLASS_BASE_MASK;
    switch (classId & CHAR_CLASS_BASE_MASK) {
        case CHAR_CLASS_MONSTER_BASE:
            return index < context->classes.Count() ? context->classes[index].name : nullptr;
        case CHAR_CLASS_PLAYER_BASE:
            return index < context->players.Count() ? context->players[index].displayName : nullptr;
    }
    // An unclassed character (its class came from the server) has no name.
    return nullptr;
}

//============================================================================
// Allegiance
//============================================================================
u32 CharCliAgentGetAllegiance (AgentId agent) {
    CharCliContext * context = CharCliGetContext();
    if (!CharCliAgentRecordGrow(context, "CharCliAgentGetAllegiance", agent))
        return 0;
    CCharCliBase * object = CharObject(agent);
    u32            team   = AgentGetTeamToken(agent);
    if (team != context->playerTeamToken) {
        if (team == CHAR_TEAM_ANIMAL)
            return CHAR_ALLEGIANCE_ANIMAL;
        return ConstCharIsNeutralTeam(team) ? CHAR_ALLEGIANCE_NEUTRAL : CHAR_ALLEGIANCE_HOSTILE;
    }
    const u32 * words = CharCliGetClassRecord(object->classId);
    if (!words)
        return CHAR_ALLEGIANCE_NONE;
    u32 flags = words[CHAR_CLASS_WORD_FLAGS];
    if (object->IsPlayer() || (flags & CHAR_CLASS_FLAG_FRIENDLY))
        return CHAR_ALLEGIANCE_ALLY;
    if (flags & CHAR_CLASS_FLAG_NEUTRAL_5)
        return CHAR_ALLEGIANCE_ALLY_5;
    if (flags & CHAR_CLASS_FLAG_NEUTRAL_6)
        return CHAR_ALLEGIANCE_NEUTRAL;
    return CHAR_ALLEGIANCE_ALLY_MONSTER;
}

bool CharCliAllegianceIsFriendly (u32 code) {
    switch (code) {
        case CHAR_ALLEGIANCE_ALLY:
        case CHAR_ALLEGIANCE_ANIMAL:
        case CHAR_ALLEGIANCE_ALLY_MONSTER:
        case CHAR_ALLEGIANCE_ALLY_5:
        case CHAR_ALLEGIANCE_NEUTRAL:
            return true;
    }
    return false;
}

//============================================================================
// Equipment
//============================================================================
u32 CharCliAgentGetEquipProp (AgentId agent, unsigned slot) {
    // The agent view's slots in the order its models are built.
    static const unsigned kProp[AV_EQUIP_SLOTS] = { 0, 1, 2, 4, 6, 3, 5, 7, 8 };
    ASSERT_TEXT(slot < AV_EQUIP_SLOTS, "No valid case for switch variable 'prop'");
    return CharObject(agent)->props[kProp[slot]];
}

static u32 HeldBundle (const CCharCliBase * object) {
    return (object && object->weaponKind == CHAR_WEAPON_KIND_BUNDLE) ? object->props[0] : 0;
}

u32 CharCliAgentGetHeldBundle (AgentId agent) {
    return HeldBundle(CharCliObjectFind(agent));
}

u32 CharCliControlledGetHeldBundle () {
    CharCliContext * context = CharCliGetContext();
    return HeldBundle((const CCharCliBase *)context->playerControlledChar);
}

//============================================================================
// The controlled character
//============================================================================
void CharCliControlledGetVector2 (float out[2]) {
    const CCharCliBase * object = CharCliControlled();
    out[0]                      = object ? object->facing[0] : 0.0f;
    out[1]                      = object ? object->facing[1] : 0.0f;
}

bool CharCliControlledGetMoveFlag () {
    const CCharCliBase * object = CharCliControlled();
    return object && (object->m_flags & CHAR_BASE_FLAG_MOVE_LOCKED);
}

void CharCliControlledSetFacing (const float vector[2]) {
    CCharCliBase * object = CharCliControlled();
    if (!object || (object->status & CHAR_STATUS_DEAD))
        return;
    object->SetFacing(vector);
}

void CharCliControlledSetFlag (bool on) {
    if (CCharCliBase * object = CharCliControlled())
        object->SetAutoFacing(on);
}

u32 CharCliGetControlledAux () {
    return CharCliGetContext()->controlledAux;
}

u32 CharCliGetControlledAux2 () {
    return CharCliGetContext()->controlledAux2;
}

const wchar_t * CharCliGetControlledName () {
    return CharCliGetContext()->controlledName;
}
