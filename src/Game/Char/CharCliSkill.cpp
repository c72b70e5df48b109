// CharCliSkill: every agent's eight-slot skill bar (adrenaline, recharge, the active and the pending skills) and the controlled character's skill inventory.
#include "Game/Char/CharCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharCliList.h"
#include "Game/Char/CharCliMsg.h"
#include "Game/Const/ConstEffect.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/MissionCli.h"

#include <math.h>
#include <string.h>

// Broadcasts to the windows.
#define UI_MSG_SKILL_ADDED            0x10000051u   // {skill, copy index, 0xFFFFFFFF}
#define UI_MSG_SKILL_REPLACED         0x10000054u   // the target skill as the data word
#define UI_MSG_SKILL_ADRENALINE_GAIN  0x10000058u   // {agent, f32 25.0}
#define UI_MSG_SKILL_ADRENALINE       0x10000059u   // {agent}
#define UI_MSG_SKILL_HOTKEY_FLAG      0x1000005Au   // {agent, hot key, value}
#define UI_MSG_SKILL_PENDING          0x1000005Bu   // {agent, skill, copy, 1 or 0}
#define UI_MSG_SKILL_ACTIVE           0x1000005Cu   // {agent, skill, copy, 1 or 0}
#define UI_MSG_SKILL_RECHARGE         0x1000005Du   // {agent, skill, copy, f32, f32}
#define UI_MSG_SKILL_INVENTORY        0x1000005Fu   // none
#define UI_MSG_SKILL_COPY_REMOVED     0x10000060u   // {skill, copy}

// What a skill spending its adrenaline takes from every other slot.
#define SKILL_ADRENALINE_SPEND 25
// The gain broadcast's fixed value.
#define SKILL_ADRENALINE_GAIN_SHOWN 25.0f
// The first effects of a skill's record play when it is activated.
#define SKILL_ACTIVATION_EFFECTS 2
// A pending skill's key holds the copy number in its low 16 bits.
#define SKILL_PENDING_COPY_LIMIT 0x10000u

#define ASSERT_HOTKEY(hotKey) ASSERT_TEXT((hotKey) < CHAR_SKILL_HOTKEYS, "hotKey < arrsize(hotKeyState->hotKey)")

struct SkillRecharge {
    u32   agent;
    u32   skill;
    u32   copy;
    float a;
    float b;
};

//============================================================================
// Records
//============================================================================
static CharCliHotKeyState * StateFind (CharCliContext * context, AgentId agent) {
    return context->hotKeyStates.FindSorted(agent);
}

// The bar of the agent for the windows' calls, null when it has none.
static CharCliHotKeyState * StateForWindow (AgentId agent, unsigned hotKey) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    ASSERT_HOTKEY(hotKey);
    return StateFind(context, agent);
}

// The same for the reading operations, which take agent 0 only from a synthetic client.
static CharCliHotKeyState * StateForQuery (AgentId agent, unsigned hotKey) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    ASSERT_TEXT(agent || (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH),
                "agent || (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH)");
    ASSERT_HOTKEY(hotKey);
    return StateFind(context, agent);
}

// The first slot holding the skill and copy, null for none.
static CharCliHotKey * SlotFind (CharCliHotKeyState * state, u32 skill, u32 copy) {
    for (CharCliHotKey & slot : state->hotKey) {
        if (slot.skill == skill && slot.copy == copy)
            return &slot;
    }
    return nullptr;
}

static void SlotEmpty (CharCliHotKey * slot) {
    memset(slot, 0, sizeof(*slot));
}

static CharCliPendingSkill * PendingFind (CharCliHotKeyState * state, u32 skill, u32 copy, unsigned * index) {
    if (copy >= SKILL_PENDING_COPY_LIMIT)
        return nullptr;
    return state->pending.FindSorted(skill * SKILL_PENDING_COPY_LIMIT + copy, index);
}

static CharCliSkillCount * CountFind (CharCliContext * context, u32 skill, unsigned * index = nullptr) {
    return context->m_inventoryCountSortArray.FindSorted(skill, index);
}

static void CountDrop (CharCliContext * context, u32 skill) {
    unsigned index;
    if (CountFind(context, skill, &index))
        context->m_inventoryCountSortArray.DeleteOrdered(index);
}

static void CountStore (CharCliContext * context, u32 skill, u32 copies) {
    unsigned index;
    if (CharCliSkillCount * entry = CountFind(context, skill, &index))
        entry->copies = copies;
    else
        context->m_inventoryCountSortArray.Insert(index, CharCliSkillCount{ skill, copies });
}

// The copies of a skill the inventory holds, when its bit is set.
static u32 Copies (CharCliContext * context, u32 skill) {
    const CharCliSkillCount * entry = CountFind(context, skill);
    return entry ? entry->copies : 1;
}

void CharCliSkillReset (CharCliContext * context) {
    context->hotKeyStates.Free();
    context->skillAdrenalineUpdateArray.Free();
    context->skillBits.Free();
    context->skillBits2.Free();
    context->m_inventoryCountSortArray.Free();
}

void CharCliSkillRemoveAgent (CharCliContext * context, AgentId agent) {
    unsigned index;
    if (context->hotKeyStates.FindSorted(agent, &index))
        context->hotKeyStates.DeleteOrdered(index);
}

//============================================================================
// Broadcasts
//============================================================================
static void BroadcastAgent (u32 msgId, AgentId agent) {
    u32 data[1] = { agent };
    CharCliBroadcast(msgId, data);
}

static void BroadcastSkillState (u32 msgId, AgentId agent, u32 skill, u32 copy, u32 on) {
    u32 data[4] = { agent, skill, copy, on };
    CharCliBroadcast(msgId, data);
}

static void BroadcastRecharge (AgentId agent, u32 skill, u32 copy, float a, float b) {
    SkillRecharge data = { agent, skill, copy, a, b };
    CharCliBroadcast(UI_MSG_SKILL_RECHARGE, &data);
}

static void BroadcastCopyRemoved (u32 skill, u32 copy) {
    u32 data[2] = { skill, copy };
    CharCliBroadcast(UI_MSG_SKILL_COPY_REMOVED, data);
}

static void BroadcastAdded (u32 skill, u32 copyIndex) {
    u32 data[3] = { skill, copyIndex, 0xFFFFFFFF };
    CharCliBroadcast(UI_MSG_SKILL_ADDED, data);
}

//============================================================================
// Checks of the server's fields
//
// Each logs one Error naming the operation and refuses the message.
//============================================================================
static bool SkillFits (const char * op, u32 skill) {
    if (skill < SKILLS)
        return true;
    LogPrint(LOG_ERROR, "%s (skill %u): no skill has this id, the message is dropped", op, skill);
    return false;
}

// A skill of the inventory: an id of a real skill, not the empty one.
static bool InventorySkillFits (const char * op, u32 skill) {
    if (!SkillFits(op, skill))
        return false;
    if (skill)
        return true;
    LogPrint(LOG_ERROR, "%s: skill 0 is no skill, the message is dropped", op);
    return false;
}

static bool HotKeyFits (const char * op, AgentId agent, u32 hotKey) {
    if (hotKey < CHAR_SKILL_HOTKEYS)
        return true;
    LogPrint(LOG_ERROR, "%s (agent %u): hot key %u beyond the bar, the message is dropped", op, agent, hotKey);
    return false;
}

static bool CopiesFit (const char * op, u32 skill, u32 copies) {
    if (copies <= CHAR_SKILL_COPIES_MAX)
        return true;
    LogPrint(LOG_ERROR, "%s (skill %u): %u copies, at most %u, the message is dropped", op, skill, copies,
             CHAR_SKILL_COPIES_MAX);
    return false;
}

// The words of a skill bit set: at most CHAR_SKILL_BIT_WORDS_MAX, no bit of
// a skill id the table does not hold.
static bool BitWordsFit (const char * op, u32 count, const u32 * words) {
    if (count > CHAR_SKILL_BIT_WORDS_MAX) {
        LogPrint(LOG_ERROR, "%s: %u words, at most %u, the message is dropped", op, count, CHAR_SKILL_BIT_WORDS_MAX);
        return false;
    }
    for (u32 i = SKILLS / 32; i < count; ++i) {
        u32 beyond = i == SKILLS / 32 ? words[i] >> (SKILLS % 32) : words[i];
        if (beyond) {
            LogPrint(LOG_ERROR, "%s: bits of skills beyond the %u skills, the message is dropped", op, SKILLS);
            return false;
        }
    }
    return true;
}

// Seconds or a remaining time the server gives: negative or not finite
// counts as 0; no recharge outlasts CHAR_SKILL_RECHARGE_MAX_MS.
static u32 RechargeMs (double seconds) {
    if (!(seconds > 0.0) || !isfinite(seconds))
        return 0;
    double ms = floor(seconds * 1000.0 + 0.5);
    return ms >= (double)CHAR_SKILL_RECHARGE_MAX_MS ? CHAR_SKILL_RECHARGE_MAX_MS : (u32)ms;
}

// A recharge end that lasts ms from now; never one of the two reserved values.
static u32 RechargeEnd (u32 ms) {
    u32 end = TimeGetMs() + ms;
    while (!end || end == CHAR_SKILL_RECHARGE_DISABLED)
        ++end;
    return end;
}

// A slot's adrenaline goes; the windows hear when what they showed changes.
static void SlotDrain (AgentId agent, CharCliHotKey * slot) {
    bool shown            = slot->shownAdrenaline != 0;
    slot->adrenaline      = 0;
    slot->shownAdrenaline = 0;
    if (shown)
        BroadcastAgent(UI_MSG_SKILL_ADRENALINE, agent);
}

// The bar a message about one of its skills is for; null (the message
// ignored) for an agent without one, or for a skill no bar can hold (logged).
static CharCliHotKeyState * StateForMessage (const char * op, AgentId agent, u32 skill) {
    CharCliContext * context = CharCliContextFor(op);
    if (!context || !SkillFits(op, skill))
        return nullptr;
    return StateFind(context, agent);
}

// The first slot of the agent's bar holding the skill and copy; null (the
// message ignored) for none, or for a skill no slot can hold (logged).
static CharCliHotKey * SlotForMessage (const char * op, AgentId agent, u32 skill, u32 copy) {
    CharCliHotKeyState * state = StateForMessage(op, agent, skill);
    return state ? SlotFind(state, skill, copy) : nullptr;
}

static bool OnGameMap () {
    return MissionCliGetMap() == MISSION_MAP_GAME;
}

//============================================================================
// The windows' reading operations
//============================================================================
u32 CharCliSkillBarGetShownAdrenaline (AgentId agent, unsigned hotKey) {
    const CharCliHotKeyState * state = StateForQuery(agent, hotKey);
    return state ? state->hotKey[hotKey].shownAdrenaline : 0;
}

bool CharCliSkillBarGetHotKeyFlag (AgentId agent, unsigned hotKey) {
    const CharCliHotKeyState * state = StateForQuery(agent, hotKey);
    return state && (state->flags & (1u << hotKey));
}

bool CharCliSkillBarIsPending (AgentId agent, unsigned hotKey) {
    CharCliHotKeyState * state = StateForQuery(agent, hotKey);
    if (!state)
        return false;
    unsigned index;
    return PendingFind(state, state->hotKey[hotKey].skill, state->hotKey[hotKey].copy, &index) != nullptr;
}

bool CharCliSkillIsHotKeyActive (AgentId agent, unsigned hotKey) {
    const CharCliHotKeyState * state = StateForQuery(agent, hotKey);
    return state && state->activeHotKey == hotKey;
}

u32 CharCliSkillBarCheckUsable (AgentId agent, unsigned hotKey) {
    const CharCliHotKeyState * state = StateForQuery(agent, hotKey);
    if (!state)
        return 0;
    u32 end = state->hotKey[hotKey].rechargeEnd;
    if (!end)
        return 0;
    if (end == CHAR_SKILL_RECHARGE_DISABLED)
        return CHAR_SKILL_UNUSABLE_DISABLED;
    // Until the server says the recharge ended, a passed end still waits.
    i32 left = (i32)(end - TimeGetMs());
    return left < 1 ? 1 : (u32)left;
}

void CharCliSkillGetHotKey (AgentId agent, unsigned hotKey, u32 * skill, u32 * copy) {
    const CharCliHotKeyState * state = StateForQuery(agent, hotKey);
    *skill = state ? state->hotKey[hotKey].skill : 0;
    *copy  = state ? state->hotKey[hotKey].copy : 0;
}

//============================================================================
// Commands
//============================================================================
u32 CharCliSkillUse (AgentId agent, unsigned hotKey, AgentId target) {
    CharCliHotKeyState * state = StateForWindow(agent, hotKey);
    u32                  map   = MissionCliGetMap();
    if (map != MISSION_MAP_GAME)
        return map;
    if (!state)
        return 0;
    const CharCliHotKey & slot = state->hotKey[hotKey];
    CharCliSendMsg28      msg  = { 28, agent, slot.skill, slot.copy, target };
    CharCliSend(sizeof(msg), &msg);
    return map;
}

void CharCliSkillStop (AgentId agent, unsigned hotKey) {
    CharCliHotKeyState * state = StateForWindow(agent, hotKey);
    if (!state || !OnGameMap())
        return;
    const CharCliHotKey & slot = state->hotKey[hotKey];
    CharCliSendMsg29      msg  = { 29, agent, slot.skill, slot.copy };
    CharCliSend(sizeof(msg), &msg);
}

// The bar is set in an outpost; a synthetic client sets it anywhere.
static bool BarMayChange () {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST || (CharCliGetContext()->clientFlags & CHAR_CLIENT_FLAG_SYNTH);
}

void CharCliSkillBarSet (AgentId agent, unsigned hotKey, u32 skill, u32 copy) {
    CharCliHotKeyState * state = StateForWindow(agent, hotKey);
    ASSERT(skill < SKILLS);
    if (!state || !BarMayChange())
        return;
    CharCliSendMsg92 msg = { 92, agent, hotKey, skill, copy };
    CharCliSend(sizeof(msg), &msg);
    CharCliHotKey * slot = &state->hotKey[hotKey];
    SlotEmpty(slot);
    slot->skill = skill;
    slot->copy  = copy;
    state->flags &= ~(1u << hotKey);
    BroadcastAgent(UI_MSG_CHAR_SKILL_BAR, agent);
}

void CharCliSkillBarApply (AgentId agent, unsigned count, const u32 * skills) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    if (count > CHAR_SKILL_HOTKEYS)
        count = CHAR_SKILL_HOTKEYS;
    ASSERT(!count || skills);
    for (unsigned i = 0; i < count; ++i)
        ASSERT(skills[i] < SKILLS);
    CharCliHotKeyState * state = StateFind(context, agent);
    if (!state || !BarMayChange())
        return;
    CharCliSendMsg93 msg = {};
    msg.id               = 93;
    msg.f1               = agent;
    msg.f2               = count;
    for (unsigned i = 0; i < count; ++i)
        msg.f3[i] = skills[i];
    CharCliSend(sizeof(msg), &msg);
    for (unsigned n = 0; n < CHAR_SKILL_HOTKEYS; ++n) {
        CharCliHotKey * slot = &state->hotKey[n];
        SlotEmpty(slot);
        if (n >= count)
            continue;
        slot->skill = skills[n];
        // Equal skills of the list are its copies, numbered in order.
        for (unsigned earlier = 0; earlier < n; ++earlier)
            slot->copy += skills[earlier] == skills[n];
    }
    state->flags = 0;
    BroadcastAgent(UI_MSG_CHAR_SKILL_BAR, agent);
}

void CharCliSkillBarSwap (AgentId agent, unsigned hotKey1, unsigned hotKey2) {
    CharCliHotKeyState * state = StateForWindow(agent, hotKey1);
    ASSERT_HOTKEY(hotKey2);
    if (!state)
        return;
    CharCliHotKey * slot1 = &state->hotKey[hotKey1];
    CharCliHotKey * slot2 = &state->hotKey[hotKey2];
    if (slot1->skill && slot2->skill) {
        CharCliSendMsg94 msg = { 94, agent, slot1->skill, slot1->copy, slot2->skill, slot2->copy };
        CharCliSend(sizeof(msg), &msg);
    }
    else if (slot1->skill) {
        CharCliSendMsg95 msg = { 95, agent, slot1->skill, slot1->copy, hotKey2 };
        CharCliSend(sizeof(msg), &msg);
    }
    else if (slot2->skill) {
        CharCliSendMsg95 msg = { 95, agent, slot2->skill, slot2->copy, hotKey1 };
        CharCliSend(sizeof(msg), &msg);
    }
    CharCliHotKey kept = *slot1;
    *slot1             = *slot2;
    *slot2             = kept;
    u32 bit1           = (state->flags >> hotKey1) & 1;
    u32 bit2           = (state->flags >> hotKey2) & 1;
    state->flags       = (state->flags & ~((1u << hotKey1) | (1u << hotKey2))) | (bit1 << hotKey2) | (bit2 << hotKey1);
    BroadcastAgent(UI_MSG_CHAR_SKILL_BAR, agent);
}

//============================================================================
// The skill inventory
//============================================================================
bool CharCliSkillInventoryEnum (u32 * cursor, u32 * skill, u32 * copies) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context && cursor && skill && copies);
    int found = context->skillBits.FindSet(*cursor / 32, 0xFFFFFFFFu << (*cursor % 32));
    if (found < 0) {
        *skill  = 0;
        *copies = 0;
        return false;
    }
    *skill  = (u32)found;
    *copies = Copies(context, (u32)found);
    *cursor = (u32)found + 1;
    return true;
}

u32 CharCliSkillGetByAgent (u32 skill) {
    CharCliContext * context = CharCliGetContext();
    ASSERT(context);
    return context->skillBits.Test(skill) ? Copies(context, skill) : 0;
}

void CharCliSkillPreload (u32 skill) {
    const ConstSkill * record = ConstSkillGet(skill);
    // LEAST STAND-IN: the skill table names no model files of a skill's own
    // (its files are the icons' images); the models of the effects its
    // activation plays are preloaded.
    for (unsigned i = 0; i < SKILL_ACTIVATION_EFFECTS; ++i) {
        if (record->effects[i] != SKILL_EFFECT_NONE)
            CharCliPreloadModelFile(ConstEffectGet(record->effects[i])->modelFileId);
    }
}

void CharCliOnSkillBits2 (u32 count, const u32 * words) {
    static const char kOp[] = "CharCliOnSkillBits2";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !BitWordsFit(kOp, count, words))
        return;
    context->skillBits2.SetBytes(words, count * sizeof(u32));
}

void CharCliOnSkillAvailable (u32 count, const u32 * words) {
    static const char kOp[] = "CharCliOnSkillAvailable";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !BitWordsFit(kOp, count, words))
        return;
    context->skillBits.SetBytes(words, count * sizeof(u32));
    // Skill 0 is no skill: never available.
    context->skillBits.ClearBit(0);
    CharCliBroadcast(UI_MSG_SKILL_INVENTORY, nullptr);
}

void CharCliOnSkillCopiesAdd (u32 skill, u32 copies) {
    static const char kOp[] = "CharCliOnSkillCopiesAdd";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !InventorySkillFits(kOp, skill) || !CopiesFit(kOp, skill, copies))
        return;
    if (!copies) {
        LogPrint(LOG_ERROR, "%s (skill %u): no copies added, the message is dropped", kOp, skill);
        return;
    }
    context->skillBits.SetBit(skill);
    CountStore(context, skill, copies);
    BroadcastAdded(skill, copies - 1);
}

void CharCliOnSkillCopiesSet (u32 skill, u32 copies) {
    static const char kOp[] = "CharCliOnSkillCopiesSet";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !InventorySkillFits(kOp, skill) || !CopiesFit(kOp, skill, copies))
        return;
    if (!copies)
        context->skillBits.ClearBit(skill);
    else
        context->skillBits.SetBit(skill);
    if (copies > 1)
        CountStore(context, skill, copies);
    else
        CountDrop(context, skill);
}

void CharCliOnSkillRemove (u32 skill) {
    static const char kOp[] = "CharCliOnSkillRemove";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !InventorySkillFits(kOp, skill))
        return;
    u32 copies = Copies(context, skill);
    context->skillBits.ClearBit(skill);
    CountDrop(context, skill);
    for (u32 copy = copies; copy--; )
        BroadcastCopyRemoved(skill, copy);
}

void CharCliOnSkillReplace (u32 targetSkill, u32 sourceSkill, u32 sourceSkillCopy) {
    static const char kOp[] = "CharCliOnSkillReplace";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !InventorySkillFits(kOp, targetSkill) || !InventorySkillFits(kOp, sourceSkill))
        return;
    if (targetSkill == sourceSkill) {
        LogPrint(LOG_ERROR, "%s (skill %u): a skill replaces itself, the message is dropped", kOp, targetSkill);
        return;
    }
    if (CountFind(context, targetSkill)) {
        LogPrint(LOG_ERROR, "%s (skill %u): the new skill is held in copies already, the message is dropped", kOp,
                 targetSkill);
        return;
    }
    u32 copies = Copies(context, sourceSkill);
    if (sourceSkillCopy >= copies) {
        LogPrint(LOG_ERROR, "%s (skill %u): copy %u of %u copies, the message is dropped", kOp, sourceSkill,
                 sourceSkillCopy, copies);
        return;
    }

    context->skillBits.SetBit(targetSkill);
    BroadcastAdded(targetSkill, 0);
    CharCliSkillCount * entry = CountFind(context, sourceSkill);
    if (entry && entry->copies >= 2) {
        --entry->copies;
    }
    else {
        CountDrop(context, sourceSkill);
        context->skillBits.ClearBit(sourceSkill);
    }
    BroadcastCopyRemoved(sourceSkill, sourceSkillCopy);

    AgentId agent = CharCliGetControlledAgentId();
    if (CharCliHotKeyState * state = StateFind(context, agent)) {
        for (CharCliHotKey & slot : state->hotKey) {
            if (slot.skill != sourceSkill)
                continue;
            if (slot.copy == sourceSkillCopy) {
                SlotEmpty(&slot);
                slot.skill = targetSkill;
            }
            else if (slot.copy > sourceSkillCopy) {
                --slot.copy;
            }
        }
        CharCliSkillPreload(targetSkill);
        BroadcastAgent(UI_MSG_CHAR_SKILL_BAR, agent);
    }
    CharCliBroadcast(UI_MSG_SKILL_REPLACED, (void *)(uintptr_t)targetSkill);
}

//============================================================================
// Hot-key flags and the active hot key (100, 101, 104, 105)
//============================================================================
void CharCliOnSkillHotKeyFlag (AgentId agent, u32 hotKey, u32 value) {
    static const char kOp[] = "CharCliOnSkillHotKeyFlag";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !HotKeyFits(kOp, agent, hotKey))
        return;
    CharCliHotKeyState * state = StateFind(context, agent);
    if (!state)
        return;
    if (value)
        state->flags |= 1u << hotKey;
    else
        state->flags &= ~(1u << hotKey);
    u32 data[3] = { agent, hotKey, value };
    CharCliBroadcast(UI_MSG_SKILL_HOTKEY_FLAG, data);
}

void CharCliOnSkillHotKeyFlags (AgentId agent, u32 flags) {
    static const char kOp[] = "CharCliOnSkillHotKeyFlags";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    if (flags >> CHAR_SKILL_HOTKEYS) {
        LogPrint(LOG_ERROR, "%s (agent %u): flags 0x%x beyond the bar, the message is dropped", kOp, agent, flags);
        return;
    }
    CharCliHotKeyState * state = StateFind(context, agent);
    if (!state)
        return;
    u32 changed  = state->flags ^ flags;
    state->flags = flags;
    for (u32 hotKey = 0; hotKey < CHAR_SKILL_HOTKEYS; ++hotKey) {
        if (changed & (1u << hotKey)) {
            u32 data[3] = { agent, hotKey, (flags >> hotKey) & 1 };
            CharCliBroadcast(UI_MSG_SKILL_HOTKEY_FLAG, data);
        }
    }
}

void CharCliOnSkillActivate (AgentId agent, u32 skill, u32 copy) {
    CharCliHotKeyState * state = StateForMessage("CharCliOnSkillActivate", agent, skill);
    CharCliHotKey *      slot  = state ? SlotFind(state, skill, copy) : nullptr;
    if (!slot)
        return;
    u32 hotKey = (u32)(slot - state->hotKey);
    if (state->activeHotKey == hotKey)
        return;
    if (state->activeHotKey != CHAR_SKILL_HOTKEY_NONE) {
        const CharCliHotKey & was = state->hotKey[state->activeHotKey];
        BroadcastSkillState(UI_MSG_SKILL_ACTIVE, agent, was.skill, was.copy, 0);
    }
    state->activeHotKey = hotKey;
    BroadcastSkillState(UI_MSG_SKILL_ACTIVE, agent, skill, copy, 1);
}

void CharCliOnSkillActivateEnd (AgentId agent) {
    CharCliContext *     context = CharCliContextFor("CharCliOnSkillActivateEnd");
    CharCliHotKeyState * state   = context ? StateFind(context, agent) : nullptr;
    if (!state || state->activeHotKey == CHAR_SKILL_HOTKEY_NONE)
        return;
    const CharCliHotKey & was = state->hotKey[state->activeHotKey];
    state->activeHotKey       = CHAR_SKILL_HOTKEY_NONE;
    BroadcastSkillState(UI_MSG_SKILL_ACTIVE, agent, was.skill, was.copy, 0);
}

//============================================================================
// Adrenaline (207, 208, 209, 210)
//============================================================================
// Deferred behind the agent view's queued actions: the oldest waiting agent's
// slots show their adrenaline.
static void AdrenalineShow () {
    CharCliContext * context = CharCliGetContext();
    // The end of a game empties the queue while the agent view may still
    // hold this call for it.
    if (!context || !context->skillAdrenalineUpdateArray.Count())
        return;
    AgentId agent = context->skillAdrenalineUpdateArray[0];
    context->skillAdrenalineUpdateArray.DeleteOrdered(0);
    CharCliHotKeyState * state = StateFind(context, agent);
    if (!state)
        return;
    for (CharCliHotKey & slot : state->hotKey)
        slot.shownAdrenaline = slot.adrenaline;
    BroadcastAgent(UI_MSG_SKILL_ADRENALINE, agent);
}

void CharCliOnSkillAdrenalineGain (AgentId agent, u32 amount) {
    CharCliContext *     context = CharCliContextFor("CharCliOnSkillAdrenalineGain");
    CharCliHotKeyState * state   = context ? StateFind(context, agent) : nullptr;
    if (!state)
        return;
    bool gained = false;
    for (CharCliHotKey & slot : state->hotKey) {
        if (slot.rechargeEnd)
            continue;
        u32 cost = ConstSkillGet(slot.skill)->adrenaline;
        if (!cost)
            continue;
        slot.adrenaline = (u64)slot.adrenaline + amount < cost ? slot.adrenaline + amount : cost;
        gained          = true;
    }
    if (!gained)
        return;
    struct {
        u32   agent;
        float value;
    } data = { agent, SKILL_ADRENALINE_GAIN_SHOWN };
    CharCliBroadcast(UI_MSG_SKILL_ADRENALINE_GAIN, &data);
    context->skillAdrenalineUpdateArray.Add(agent);
    AvDeferCallback(AdrenalineShow);
}

void CharCliOnSkillAdrenalineClear (AgentId agent) {
    CharCliContext *     context = CharCliContextFor("CharCliOnSkillAdrenalineClear");
    CharCliHotKeyState * state   = context ? StateFind(context, agent) : nullptr;
    if (!state)
        return;
    for (CharCliHotKey & slot : state->hotKey) {
        slot.adrenaline      = 0;
        slot.shownAdrenaline = 0;
    }
    BroadcastAgent(UI_MSG_SKILL_ADRENALINE, agent);
}

void CharCliOnSkillAdrenalineSet (AgentId agent, u32 skill, u32 copy, u32 value) {
    CharCliHotKey * slot = SlotForMessage("CharCliOnSkillAdrenalineSet", agent, skill, copy);
    if (!slot)
        return;
    slot->adrenaline      = value;
    slot->shownAdrenaline = value;
    BroadcastAgent(UI_MSG_SKILL_ADRENALINE, agent);
}

static u32 Spend (u32 word) {
    return word <= SKILL_ADRENALINE_SPEND ? 0 : word - SKILL_ADRENALINE_SPEND;
}

void CharCliOnSkillAdrenalineSpent (AgentId agent, u32 skill, u32 copy) {
    CharCliHotKeyState * state = StateForMessage("CharCliOnSkillAdrenalineSpent", agent, skill);
    if (!state)
        return;
    for (CharCliHotKey & slot : state->hotKey) {
        if (!slot.skill)
            continue;
        bool used            = slot.skill == skill && slot.copy == copy;
        slot.adrenaline      = used ? 0 : Spend(slot.adrenaline);
        slot.shownAdrenaline = used ? 0 : Spend(slot.shownAdrenaline);
    }
    BroadcastAgent(UI_MSG_SKILL_ADRENALINE, agent);
}

//============================================================================
// The bar's skills (217, 218)
//============================================================================
void CharCliOnSkillBarSlot (AgentId agent, u32 hotKey, u32 skill, u32 copy) {
    static const char kOp[] = "CharCliOnSkillBarSlot";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context || !HotKeyFits(kOp, agent, hotKey) || !SkillFits(kOp, skill))
        return;
    CharCliHotKeyState * state = StateFind(context, agent);
    if (!state)
        return;
    CharCliHotKey * slot = &state->hotKey[hotKey];
    SlotEmpty(slot);
    slot->skill = skill;
    slot->copy  = copy;
    if (skill && OnGameMap())
        CharCliSkillPreload(skill);
    BroadcastAgent(UI_MSG_CHAR_SKILL_BAR, agent);
}

void CharCliOnSkillBarLoad (AgentId agent, u32 skillCount, const u32 * skills, u32 copyCount, const u32 * copies,
                            u32 fresh) {
    static const char kOp[] = "CharCliOnSkillBarLoad";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    if (skillCount > CHAR_SKILL_HOTKEYS || copyCount > CHAR_SKILL_HOTKEYS) {
        LogPrint(LOG_ERROR, "%s (agent %u): %u skills and %u copies, at most %u, the message is dropped", kOp, agent,
                 skillCount, copyCount, CHAR_SKILL_HOTKEYS);
        return;
    }
    for (u32 i = 0; i < skillCount; ++i) {
        if (!SkillFits(kOp, skills[i]))
            return;
    }
    if (!CharCliAgentIdFits(kOp, agent))
        return;

    unsigned             index;
    CharCliHotKeyState * state   = context->hotKeyStates.FindSorted(agent, &index);
    bool                 keeping = state && !fresh;
    if (!state) {
        if (!fresh)
            return;
        CharCliHotKeyState created;
        created.agent = agent;
        memset(created.hotKey, 0, sizeof(created.hotKey));
        created.flags        = 0;
        created.activeHotKey = CHAR_SKILL_HOTKEY_NONE;
        context->hotKeyStates.Insert(index, created);
        state = &context->hotKeyStates[index];
    }
    CharCliHotKey kept[CHAR_SKILL_HOTKEYS];
    memcpy(kept, state->hotKey, sizeof(kept));

    state->activeHotKey = CHAR_SKILL_HOTKEY_NONE;
    state->flags        = 0;
    memset(state->hotKey, 0, sizeof(state->hotKey));
    bool preload = OnGameMap();
    for (u32 i = 0; i < skillCount; ++i) {
        CharCliHotKey * slot = &state->hotKey[i];
        slot->skill          = skills[i];
        slot->copy           = i < copyCount ? copies[i] : 0;
        // A skill that stays on the bar keeps its adrenaline and recharge,
        // wherever it moves.
        for (const CharCliHotKey & old : kept) {
            if (keeping && old.skill == slot->skill && old.copy == slot->copy) {
                *slot = old;
                break;
            }
        }
        if (preload && slot->skill)
            CharCliSkillPreload(slot->skill);
    }
    BroadcastAgent(UI_MSG_CHAR_SKILL_BAR, agent);
}

//============================================================================
// Pending skills (226, 227, 228)
//============================================================================
void CharCliOnSkillPendingAdd (AgentId agent, u32 skill, u32 copy) {
    static const char    kOp[] = "CharCliOnSkillPendingAdd";
    CharCliHotKeyState * state = StateForMessage(kOp, agent, skill);
    if (!state)
        return;
    if (copy >= SKILL_PENDING_COPY_LIMIT) {
        LogPrint(LOG_ERROR, "%s (agent %u, skill %u): copy %u beyond the copies a skill may have, the message is dropped",
                 kOp, agent, skill, copy);
        return;
    }
    unsigned index;
    if (CharCliPendingSkill * pending = PendingFind(state, skill, copy, &index)) {
        if (pending->refCount == 0xFFFFFFFF) {
            LogPrint(LOG_ERROR, "%s (agent %u, skill %u, copy %u): pending too often, the message is dropped", kOp,
                     agent, skill, copy);
            return;
        }
        ++pending->refCount;
        return;
    }
    if (state->pending.Count() >= CHAR_SKILL_PENDING_MAX) {
        LogPrint(LOG_ERROR, "%s (agent %u, skill %u, copy %u): %u skills pending already, the message is dropped", kOp,
                 agent, skill, copy, state->pending.Count());
        return;
    }
    state->pending.Insert(index, CharCliPendingSkill{ skill * SKILL_PENDING_COPY_LIMIT + copy, 1 });
    BroadcastSkillState(UI_MSG_SKILL_PENDING, agent, skill, copy, 1);
}

void CharCliOnSkillPendingRelease (AgentId agent, u32 skill, u32 copy) {
    static const char    kOp[] = "CharCliOnSkillPendingRelease";
    CharCliHotKeyState * state = StateForMessage(kOp, agent, skill);
    if (!state)
        return;
    unsigned              index;
    CharCliPendingSkill * pending = PendingFind(state, skill, copy, &index);
    if (!pending) {
        LogPrint(LOG_ERROR, "%s (agent %u): Pending skill %u copy %d not found", kOp, agent, skill, (int)copy);
        return;
    }
    if (!pending->refCount) {
        LogPrint(LOG_ERROR, "%s (agent %u, skill %u, copy %u): released more often than used, the message is dropped",
                 kOp, agent, skill, copy);
        return;
    }
    if (--pending->refCount)
        return;
    state->pending.DeleteOrdered(index);
    BroadcastSkillState(UI_MSG_SKILL_PENDING, agent, skill, copy, 0);
}

//============================================================================
// Recharge (229, 230, 231, 232)
//============================================================================

void CharCliOnSkillRechargeStart (AgentId agent, u32 skill, u32 copy, u32 seconds) {
    CharCliHotKey * slot = SlotForMessage("CharCliOnSkillRechargeStart", agent, skill, copy);
    if (!slot)
        return;
    // The seconds are a signed count on the wire's side: below 0 is none.
    double given = (double)(i32)seconds;
    SlotDrain(agent, slot);
    u32 ms            = RechargeMs(given);
    slot->rechargeEnd = ms ? RechargeEnd(ms) : 0;
    float shown       = given > 0.0 ? (float)given : 0.0f;
    BroadcastRecharge(agent, skill, copy, shown, shown);
}

void CharCliOnSkillRechargeEnd (AgentId agent, u32 skill, u32 copy) {
    if (CharCliHotKey * slot = SlotForMessage("CharCliOnSkillRechargeEnd", agent, skill, copy))
        slot->rechargeEnd = 0;
}

void CharCliOnSkillDisabled (AgentId agent, u32 skill, u32 copy) {
    CharCliHotKey * slot = SlotForMessage("CharCliOnSkillDisabled", agent, skill, copy);
    if (!slot)
        return;
    SlotDrain(agent, slot);
    slot->rechargeEnd = CHAR_SKILL_RECHARGE_DISABLED;
    BroadcastRecharge(agent, skill, copy, INFINITY, INFINITY);
}

void CharCliOnSkillRecharge (AgentId agent, u32 skill, u32 copy, u32 total, float remaining) {
    CharCliHotKey * slot = SlotForMessage("CharCliOnSkillRecharge", agent, skill, copy);
    if (!slot)
        return;
    if (!(remaining > 0.0f) || !isfinite(remaining))
        remaining = 0.0f;
    u32 ms            = RechargeMs(remaining);
    slot->rechargeEnd = remaining == 0.0f ? 0 : RechargeEnd(ms);
    BroadcastRecharge(agent, skill, copy, remaining, (float)total);
}
