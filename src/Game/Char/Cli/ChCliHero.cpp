// ChCliHero: the hero module: the account's hero pool and the heroes active in the world.
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/ItemCli.h"
#include "Game/Mission/MissionCli.h"

#include <math.h>
#include <new>
#include <string.h>

// Broadcasts to the windows.
#define UI_MSG_HERO_ACTIVATED   0x10000038u     // the active record
#define UI_MSG_HERO_ADDED       0x10000039u     // the pool record
#define UI_MSG_HERO_AI_MODE     0x1000003Au     // the active record
#define UI_MSG_HERO_DEACTIVATED 0x1000003Bu     // a copy of the removed active record
#define UI_MSG_HERO_DISABLED    0x1000003Cu     // the pool record
#define UI_MSG_HERO_ENABLED     0x1000003Du     // the pool record
#define UI_MSG_HERO_APPEARANCE  0x1000003Eu     // the pool record
#define UI_MSG_HERO_TARGET      0x1000003Fu     // the active record
#define UI_MSG_HERO_MOVE        0x100000A0u     // {agent, move point}

// The account's equipment slots the custom look copies, and the costumes'.
#define HERO_LOOK_FIRST_SLOT    2
#define HERO_BODY_COSTUME_SLOT  7
#define HERO_HAT_COSTUME_SLOT   8
// Bits of the character client's visibility word: the costumes are shown.
#define HERO_SHOW_BODY_COSTUME  0x10u
#define HERO_SHOW_HAT_COSTUME   0x40u
// The costume tables are searched in the column of the first profession;
// the parts are those of the wearer's column (profession - 1).
#define HERO_COSTUME_FIND_COLUMN 0
#define HERO_COSTUME_COLUMNS     10
// The body costume's parts, in the order of the look words 0, 1, 3 and 4;
// the headgear fills look word 2.
static const unsigned kBodyPart[4]     = { 3, 1, 0, 2 };
static const unsigned kBodyLookWord[4] = { 0, 1, 3, 4 };
#define HERO_HAT_LOOK_WORD 2

struct CharHeroModule {
    TArray<CharCliHeroData>   pool;     // sorted by hero id
    TArray<CharCliHeroActive> active;   // sorted by agent
};

struct HeroMoveRecord {
    AgentId      agent;
    CharCliPoint point;
};

static const CharCliPoint kNoPoint = { (float)HUGE_VAL, (float)HUGE_VAL, 0, 0 };

//============================================================================
// The module's life in the context
//============================================================================
void CharCliHeroInit (CharCliContext * context) {
    CharCliAreaNew(context->heroes);
}

void CharCliHeroFree (CharCliContext * context) {
    CharCliAreaDelete(context->heroes);
}

void CharCliHeroReset (CharCliContext * context) {
    context->heroes->pool.Free();
    context->heroes->active.Free();
}

//============================================================================
// Records
//============================================================================
static CharHeroModule * ModuleFor (const char * op) {
    CharCliContext * context = CharCliContextFor(op);
    return context ? context->heroes : nullptr;
}

// The windows' readings run with a context.
static CharHeroModule * Module () {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    return context->heroes;
}

static CharCliHeroData * PoolFind (CharHeroModule * module, u32 heroId, unsigned * index = nullptr) {
    return module->pool.FindSorted(heroId, index);
}

// The active hero of the agent, null for none; *index receives its place or
// the place it would take. Sorted by the agent, the record's second word.
static CharCliHeroActive * ActiveFind (CharHeroModule * module, AgentId agent, unsigned * index = nullptr) {
    unsigned low = 0, high = module->active.Count();
    while (low < high) {
        unsigned mid = low + (high - low) / 2;
        if (module->active[mid].agent < agent)
            low = mid + 1;
        else
            high = mid;
    }
    if (index)
        *index = low;
    return low < module->active.Count() && module->active[low].agent == agent ? module->active.Element(low)
                                                                                 : nullptr;
}

// The pool record of an active hero. The pool and the active heroes agree
// by construction; should they not, the message is logged and ignored.
static CharCliHeroData * PoolOfActive (const char * op, CharHeroModule * module, const CharCliHeroActive * active) {
    CharCliHeroData * data = PoolFind(module, active->hero);
    if (!data) {
        LogPrint(LOG_ERROR, "%s (hero %u, agent %u): the active hero is not in the hero pool, ignored", op,
                 active->hero, active->agent);
    }
    return data;
}

// Hero ids name records of the hero table, whose names the display names show.
static bool HeroIdFits (const char * op, u32 heroId) {
    if (heroId != HERO_UNUSED && heroId < CONST_HEROES)
        return true;
    LogPrint(LOG_ERROR, "%s (hero %u): no hero has this id, the message is dropped", op, heroId);
    return false;
}

static bool AiModeFits (const char * op, AgentId agent, u32 aiMode) {
    if (aiMode < CHAR_AI_MODES)
        return true;
    LogPrint(LOG_ERROR, "%s (agent %u): behaviour mode %u, below %u expected, the message is dropped", op, agent, aiMode,
             CHAR_AI_MODES);
    return false;
}

// The active record leaves: its hero is no longer active, and the windows
// hear of it through a copy that outlives the removal.
static void ActiveRemove (const char * op, CharHeroModule * module, unsigned index) {
    CharCliHeroActive removed = module->active[index];
    if (CharCliHeroData * data = PoolOfActive(op, module, &removed))
        data->agentId = 0;
    module->active.DeleteOrdered(index);
    CharCliBroadcast(UI_MSG_HERO_DEACTIVATED, &removed);
}

//============================================================================
// The pool
//============================================================================
void HeroDataAdd (u32 heroId, u32 level, u32 primary, u32 secondary, u32 composite, u32 appearance, u32 value5,
                  u32 disabled, u32 custom, const u32 * look, const u32 * lookValues, const wchar_t * name,
                  unsigned nameChars) {
    static const char kOp[] = "HeroDataAdd";
    CharHeroModule * module = ModuleFor(kOp);
    if (!module || !HeroIdFits(kOp, heroId))
        return;
    // The windows look professions up in the profession table.
    if (primary > CHAR_PROFESSIONS || secondary > CHAR_PROFESSIONS) {
        LogPrint(LOG_ERROR, "%s (hero %u): professions %u and %u, at most %u, the message is dropped", kOp, heroId,
                 primary, secondary, CHAR_PROFESSIONS);
        return;
    }
    unsigned index;
    if (PoolFind(module, heroId, &index)) {
        LogPrint(LOG_ERROR, "HeroDataAdd (hero %d, level %d): Hero already added", (int)heroId, (int)level);
        return;
    }
    CharCliHeroData data = {};
    data.heroId          = heroId;
    data.level           = level;
    data.primary         = primary;
    data.secondary       = secondary;
    data.composite       = composite;
    data.appearance      = appearance;
    data.value5          = value5;
    data.flags           = disabled ? CHAR_HERO_FLAG_DISABLED : 0;
    data.custom          = custom;
    if (look)
        memcpy(data.look, look, sizeof(data.look));
    if (lookValues)
        memcpy(data.lookValues, lookValues, sizeof(data.lookValues));
    if (custom && name) {
        unsigned chars = 0;
        while (chars < nameChars && name[chars])
            ++chars;
        if (chars > CHAR_HERO_NAME_CHARS) {
            LogPrint(LOG_ERROR, "%s (hero %u): a custom name of %u characters, cut to %u", kOp, heroId, chars,
                     CHAR_HERO_NAME_CHARS);
            chars = CHAR_HERO_NAME_CHARS;
        }
        memcpy(data.name, name, chars * sizeof(wchar_t));
    }
    module->pool.Insert(index, data);
    CharCliBroadcast(UI_MSG_HERO_ADDED, module->pool.Element(index));
}

// The pool record of a message's hero, null (logged as the operation's
// own text) when the hero is not in the pool.
static CharCliHeroData * PoolForMessage (const char * op, u32 heroId) {
    CharHeroModule * module = ModuleFor(op);
    if (!module)
        return nullptr;
    CharCliHeroData * data = PoolFind(module, heroId);
    if (!data)
        LogPrint(LOG_ERROR, "%s (hero %d): Hero not in hero pool", op, (int)heroId);
    return data;
}

void HeroDisable (u32 heroId) {
    if (CharCliHeroData * data = PoolForMessage("HeroDisable", heroId)) {
        data->flags |= CHAR_HERO_FLAG_DISABLED;
        CharCliBroadcast(UI_MSG_HERO_DISABLED, data);
    }
}

void HeroEnable (u32 heroId) {
    if (CharCliHeroData * data = PoolForMessage("HeroEnable", heroId)) {
        data->flags &= ~CHAR_HERO_FLAG_DISABLED;
        CharCliBroadcast(UI_MSG_HERO_ENABLED, data);
    }
}

void HeroSetAppearance (u32 heroId, u32 appearance) {
    if (CharCliHeroData * data = PoolForMessage("HeroSetAppearance", heroId)) {
        data->appearance = appearance;
        CharCliBroadcast(UI_MSG_HERO_APPEARANCE, data);
    }
}

//============================================================================
// Active heroes
//============================================================================
void HeroActivate (u32 heroId, AgentId agent, u32 inventoryId, u32 aiMode) {
    static const char kOp[] = "HeroActivate";
    CharHeroModule * module = ModuleFor(kOp);
    if (!module || !AiModeFits(kOp, agent, aiMode))
        return;
    // Agent 0 is "not active" in the pool's records.
    if (!agent) {
        LogPrint(LOG_ERROR, "%s (hero %u): agent 0 is no agent, the message is dropped", kOp, heroId);
        return;
    }
    unsigned index;
    if (ActiveFind(module, agent, &index)) {
        LogPrint(LOG_ERROR, "HeroActivate (hero %d, agent %d, inventoryId %d, aiMode %d): Hero already activated",
                 (int)heroId, (int)agent, (int)inventoryId, (int)aiMode);
        return;
    }
    CharCliHeroData * data = PoolFind(module, heroId);
    if (!data) {
        LogPrint(LOG_ERROR, "%s (hero %u, agent %u): Hero not in hero pool, ignored", kOp, heroId, agent);
        return;
    }
    // One agent per hero: a second would leave the pool naming only one.
    if (data->agentId) {
        LogPrint(LOG_ERROR, "%s (hero %u, agent %u): the hero is active as agent %u already, ignored", kOp, heroId,
                 agent, data->agentId);
        return;
    }
    data->agentId            = agent;
    CharCliHeroActive record = { heroId, agent, inventoryId, aiMode, kNoPoint, 0 };
    module->active.Insert(index, record);
    CharCliBroadcast(UI_MSG_HERO_ACTIVATED, module->active.Element(index));
}

void HeroDeactivate (AgentId agent) {
    static const char kOp[] = "HeroDeactivate";
    CharHeroModule * module = ModuleFor(kOp);
    if (!module)
        return;
    unsigned index;
    if (!ActiveFind(module, agent, &index)) {
        LogPrint(LOG_ERROR, "HeroDeactivate (agent %d): Hero not activated", (int)agent);
        return;
    }
    ActiveRemove(kOp, module, index);
}

void CharCliHeroForget (CharCliContext * context, AgentId agent) {
    unsigned index;
    if (ActiveFind(context->heroes, agent, &index))
        ActiveRemove("HeroForget", context->heroes, index);
}

void HeroForget (AgentId agent) {
    if (CharCliContext * context = CharCliContextFor("HeroForget"))
        CharCliHeroForget(context, agent);
}

void HeroSetAiMode (AgentId agent, u32 aiMode) {
    static const char kOp[] = "HeroSetAiMode";
    CharHeroModule *    module = ModuleFor(kOp);
    CharCliHeroActive * active = module ? ActiveFind(module, agent) : nullptr;
    // The agent may be a pet's: the pets have their own part of the message.
    if (!active || !AiModeFits(kOp, agent, aiMode))
        return;
    active->aiMode = aiMode;
    CharCliBroadcast(UI_MSG_HERO_AI_MODE, active);
}

void HeroSetTarget (AgentId agent, AgentId target) {
    CharHeroModule *    module = ModuleFor("HeroSetTarget");
    CharCliHeroActive * active = module ? ActiveFind(module, agent) : nullptr;
    if (!active)
        return;
    active->target = target;
    CharCliBroadcast(UI_MSG_HERO_TARGET, active);
}

void CommandMoveToPoint (AgentId agent, const CharCliPoint & point) {
    CharHeroModule *    module = ModuleFor("CommandMoveToPoint");
    CharCliHeroActive * active = module ? ActiveFind(module, agent) : nullptr;
    if (!module)
        return;
    if (!active) {
        LogPrint(LOG_ERROR, "CommandMoveToPoint (agent %d, point %f, %f): Hero not activated", (int)agent,
                 (double)point.x, (double)point.y);
        return;
    }
    active->movePoint     = point;
    HeroMoveRecord record = { agent, point };
    CharCliBroadcast(UI_MSG_HERO_MOVE, &record);
}

void HeroSetLevel (AgentId agent, u32 level) {
    static const char kOp[] = "HeroSetLevel";
    CharHeroModule *    module = ModuleFor(kOp);
    CharCliHeroActive * active = module ? ActiveFind(module, agent) : nullptr;
    if (!active)
        return;
    if (CharCliHeroData * data = PoolOfActive(kOp, module, active))
        data->level = level;
}

//============================================================================
// The custom look of the mercenary commands
//============================================================================
// The costumes are shown by the stat-visibility word's costume bits, for the
// controlled character's primary profession.
static u32 CostumeVisibility () {
    return CharCliGetStatVisibility();
}

static u32 ControlledPrimary () {
    return CharCliGetProfessionPrimary(CharCliGetControlledAgentId());
}

static u32 LookWord (const ItemData * item, u32 fileId) {
    return ((u32)item->attrByte << 16) | fileId;
}

// The item of the inventory's slot, null for an empty one.
static const ItemData * Equipped (u32 inventoryId, unsigned slot) {
    ItemId item = ItemCliGetEquipped(inventoryId, slot, nullptr);
    return item ? ItemCliGetData(item) : nullptr;
}

// The costumes replace the armour pieces they cover with their parts for
// the wearer's profession.
static void ApplyCostumes (CharCliHeroData * data, u32 inventoryId) {
    u32 primary = ControlledPrimary();
    if (primary == 0 || primary > HERO_COSTUME_COLUMNS)
        return;
    unsigned        column     = primary - 1;
    u32             visibility = CostumeVisibility();
    const ItemData * body      = (visibility & HERO_SHOW_BODY_COSTUME) ? Equipped(inventoryId, HERO_BODY_COSTUME_SLOT)
                                                                       : nullptr;
    if (unsigned set = body ? ConstCostumeBodyFind(body->fileId, HERO_COSTUME_FIND_COLUMN) : 0) {
        for (unsigned i = 0; i < arrsize(kBodyPart); ++i) {
            data->look[kBodyLookWord[i]]       = LookWord(body, ConstCostumeBodyGetPart(set, kBodyPart[i], column));
            data->lookValues[kBodyLookWord[i]] = body->attrWord;
        }
    }
    const ItemData * hat = (visibility & HERO_SHOW_HAT_COSTUME) ? Equipped(inventoryId, HERO_HAT_COSTUME_SLOT)
                                                                : nullptr;
    if (unsigned set = hat ? ConstCostumeGetForProfession(hat->fileId, HERO_COSTUME_FIND_COLUMN) : 0) {
        data->look[HERO_HAT_LOOK_WORD]       = LookWord(hat, ConstCostumeHatGetPart(set, column));
        data->lookValues[HERO_HAT_LOOK_WORD] = hat->attrWord;
    }
}

// The controlled player's plain name, null for none.
static const wchar_t * ControlledPlayerName () {
    // The mission client's player id came from the server.
    u32 playerId = MissionCliGetPlayerId();
    if (!playerId || (playerId & CHAR_CLASS_BASE_MASK))
        return nullptr;
    return CharCliPlayerGetAccountName(playerId);
}

void HeroSetCustomLook (u32 heroId, u32 custom) {
    CharCliHeroData * data = PoolFind(Module(), heroId);
    if (!data) {
        LogPrint(LOG_ERROR, "HeroSetCustomLook (hero %d): Hero not in hero pool", (int)heroId);
        return;
    }
    data->custom = custom;
    if (!custom) {
        memset(data->look, 0, sizeof(data->look));
        memset(data->lookValues, 0, sizeof(data->lookValues));
        return;
    }
    if (!ItemCliHasInventory())
        return;
    u32 inventoryId = ItemCliGetInventoryId();
    for (unsigned i = 0; i < CHAR_HERO_LOOK_SLOTS; ++i) {
        const ItemData * item = Equipped(inventoryId, HERO_LOOK_FIRST_SLOT + i);
        data->look[i]         = item ? LookWord(item, item->fileId) : 0;
        data->lookValues[i]   = item ? item->attrWord : 0;
    }
    ApplyCostumes(data, inventoryId);
    const wchar_t * name = ControlledPlayerName();
    StrCopy(data->name, name ? name : L"", arrsize(data->name));
}

//============================================================================
// Readings
//============================================================================
const CharCliHeroData * HeroGetData (u32 heroId) {
    return PoolFind(Module(), heroId);
}

const CharCliHeroActive * HeroGetByAgent (AgentId agent) {
    return ActiveFind(Module(), agent);
}

bool HeroIsDisabled (u32 heroId) {
    const CharCliHeroData * data = HeroGetData(heroId);
    return data && (data->flags & CHAR_HERO_FLAG_DISABLED);
}

const CharCliHeroActive * HeroEnumActivated (u32 * cursor) {
    ASSERT(cursor);
    CharHeroModule * module = Module();
    return *cursor < module->active.Count() ? module->active.Element((*cursor)++) : nullptr;
}

const CharCliHeroData * HeroEnumData (u32 * cursor) {
    ASSERT(cursor);
    CharHeroModule * module = Module();
    return *cursor < module->pool.Count() ? module->pool.Element((*cursor)++) : nullptr;
}

void HeroClear () {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    CharCliHeroReset(context);
}

//============================================================================
// The server's messages
//============================================================================
void CharCliOnHeroMoveToPoint (AgentId agent, const CharCliPoint & point) {
    CommandMoveToPoint(agent, point);
}

void CharCliOnHeroActivate (u32 heroId, AgentId agent, u32 inventoryId, u32 aiMode) {
    HeroActivate(heroId, agent, inventoryId, aiMode);
}

void CharCliOnHeroData (u32 heroId, u32 level, u32 primary, u32 secondary, u32 composite, u32 appearance, u32 value5,
                        u32 disabled, u32 custom, const u32 * look, const u32 * lookValues, const wchar_t * name,
                        unsigned nameChars) {
    HeroDataAdd(heroId, level, primary, secondary, composite, appearance, value5, disabled, custom, look, lookValues,
                name, nameChars);
}

void CharCliOnHeroDeactivate (AgentId agent) {
    HeroDeactivate(agent);
}

void CharCliOnHeroDisable (u32 heroId) {
    HeroDisable(heroId);
}

void CharCliOnHeroEnable (u32 heroId) {
    HeroEnable(heroId);
}

void CharCliOnHeroValue (u32 heroId, u32 value) {
    HeroSetAppearance(heroId, value);
}
