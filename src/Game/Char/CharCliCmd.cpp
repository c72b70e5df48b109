// CharCliCmd: the character client's commands: what the windows and the game view ask the server for, checked against what the client knows, and the readings they make of its feature areas.
#include "Game/Char/CharCliCmd.h"

#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Item/ItemCli.h"
#include "Game/Mission/MissionCli.h"

#include <math.h>
#include <string.h>

// Skill kinds with a meaning of their own to the command.
#define SKILL_KIND_NONE        0
#define SKILL_KIND_PASSIVE     17
#define SKILL_KIND_FIRST_FORM  14   // sent with message 39

//============================================================================
// Helpers
//============================================================================
template <class T>
static void Send (const T & msg) {
    CharCliSend(sizeof(msg), &msg);
}

static bool OnGameMap () {
    return MissionCliGetMap() == MISSION_MAP_GAME;
}

static bool InOutpost () {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST;
}

// The controlled character when it is alive; null otherwise.
static CCharCliBase * ControlledAlive () {
    CCharCliBase * object = CharCliControlled();
    return (object && !(object->status & CHAR_STATUS_DEAD)) ? object : nullptr;
}

// Sends to a target after stopping the controlled character, which must be alive.
static void SendStopping (u32 id, AgentId target, u32 flag, bool withFlag) {
    CCharCliBase * object = ControlledAlive();
    if (!object)
        return;
    object->StopMovement();
    if (withFlag) {
        CharCliSendMsg57 msg = { id, target, flag };
        Send(msg);
    }
    else {
        CharCliSendMsg51 msg = { id, target };
        Send(msg);
    }
}

// Whether the point lies in the map's rectangle, its right and bottom edges
// outside; without a map nothing does.
static bool InsideMap (const CharCliPoint & point) {
    if (!MapIsCreated())
        return false;
    float rect[4];
    MapGetRect(rect);
    return point.x >= rect[0] && point.x < rect[2] && point.y >= rect[1] && point.y < rect[3];
}

// A walk that yielded no path leaves the character standing; one that stands
// off the path map puts every agent back where the server has it. Without a
// map there is no path map to stand off.
static void WalkFailed (CCharCliBase * object) {
    object->StopMovement();
    if (!MapIsCreated())
        return;
    MapPoint position;
    AgentGetPosition(&position, object->m_agent);
    if (!MapPathIsPointValid(position))
        AgentResyncAll();
}

static void AssertHero (u32 hero, bool removal) {
    ASSERT_TEXT(removal ? hero <= CONST_HEROES : hero < CONST_HEROES, removal ? "hero <= HEROES" : "hero < HEROES");
    ASSERT_TEXT(hero != HERO_UNUSED, "hero != HERO_UNUSED");
}

//============================================================================
// Heroes
//============================================================================
void CharCliHeroSetAiMode (AgentId agent, u32 mode) {
    ASSERT_TEXT(mode < CHAR_AI_MODES, "mode < CHAR_AI_MODES");
    Send(CharCliSendMsg21{ 21, agent, mode });
}

void CharCliHeroSetTarget (AgentId agent, AgentId target) {
    Send(CharCliSendMsg22{ 22, agent, target });
}

void CharCliHeroSendCommand23 (AgentId agent) {
    Send(CharCliSendMsg23{ 23, agent });
}

void CharCliHeroAddToParty (u32 hero) {
    AssertHero(hero, false);
    if (InOutpost())
        Send(CharCliSendMsg30{ 30, hero });
}

void CharCliHeroRemoveFromParty (u32 hero) {
    AssertHero(hero, true);
    if (InOutpost())
        Send(CharCliSendMsg31{ 31, hero });
}

static void MercenarySend (u32 hero, u32 value) {
    if (InOutpost())
        Send(CharCliSendMsg31{ 31, hero });
    Send(CharCliSendMsg86{ 86, hero, value });
}

void CharCliMercenaryReset (u32 hero) {
    AssertHero(hero, true);
    HeroSetCustomLook(hero, 0);
    MercenarySend(hero, 0);
}

void CharCliMercenaryAssign (u32 hero, u32 value) {
    AssertHero(hero, true);
    const CharCliHooks & hooks = CharCliGetHooks();
    HeroSetCustomLook(hero, hooks.controlledCompositeSummary ? hooks.controlledCompositeSummary() : 0);
    MercenarySend(hero, value + 1);
}

//============================================================================
// Skills
//============================================================================
void CharCliSkillSendHotKeyAlt (AgentId agent, unsigned hotKey) {
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKey < CHAR_SKILL_HOTKEYS");
    Send(CharCliSendMsg25{ 25, agent, hotKey });
}

// Whether the current map lets the player use skills of the campaign.
static bool CampaignAvailable (u32 campaign) {
    u32 mapId = MissionCliGetMapId();
    if (ConstSealedDeckIsMap(mapId) || ConstMissionIsSkillPresetMap(mapId))
        return true;
    u32 bits = CharCliControlledIsFlag11() ? MissionCliGetAccessBitsC() : MissionCliGetAccessBits();
    return (bits & (1u << (campaign & 31))) != 0;
}

void CharCliSkillUseHotKey (AgentId agent, unsigned hotKey, AgentId target, u32 value) {
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKey < CHAR_SKILL_HOTKEYS");
    if (!OnGameMap())
        return;
    CCharCliBase * object = ControlledAlive();
    if (!object)
        return;
    u32 skill = 0;
    u32 copy  = 0;
    CharCliSkillGetHotKey(agent, hotKey, &skill, &copy);
    if (!skill || CharCliSkillBarCheckUsable(agent, hotKey))
        return;
    // The bar holds only skill ids the skill module let in.
    const ConstSkill * record = ConstSkillGet(skill);
    if (!CampaignAvailable(record->campaign))
        return;
    if (record->kind == SKILL_KIND_NONE || record->kind == SKILL_KIND_PASSIVE)
        return;
    if (!ConstSkillKindTest(record->kind) && !(record->flags & SKILL_FLAG_NO_STOP))
        object->StopMovement();
    CharCliOnSkillPendingAdd(agent, skill, copy);
    // Both forms carry the same four values in the same order.
    if (record->kind == SKILL_KIND_FIRST_FORM)
        Send(CharCliSendMsg39{ 39, skill, copy, target, value });
    else
        Send(CharCliSendMsg70{ 70, skill, copy, target, value });
}

//============================================================================
// On a game map
//============================================================================
void CharCliCompassSendStroke (AgentId stroke, const CharCliPoint & point) {
    if (OnGameMap())
        Send(CharCliSendMsg26{ 26, stroke, { CharCliFloatSlot(point.x), CharCliFloatSlot(point.y) }, point.plane });
}

void CharCliCompassSendPoint (const CharCliPoint & point) {
    if (OnGameMap())
        Send(CharCliSendMsg27{ 27, { CharCliFloatSlot(point.x), CharCliFloatSlot(point.y) }, point.plane });
}

void CharCliDropItemCount (u32 item, u32 count) {
    if (OnGameMap())
        Send(CharCliSendMsg44{ 44, item, count });
}

void CharCliDropItem (u32 item) {
    CharCliDropItemCount(item, 1);
}

//============================================================================
// Sent as they are
//============================================================================
void CharCliSendViewOption (u32 value) {
    Send(CharCliSendMsg32{ 32, value });
}

void CharCliSendCommand33 (AgentId agent, u32 value) {
    Send(CharCliSendMsg33{ 33, agent, value });
}

void CharCliSendCommand34 (AgentId agent, u32 value) {
    Send(CharCliSendMsg34{ 34, agent, value });
}

void CharCliSendCoreAction (u32 kind, AgentId target) {
    Send(CharCliSendMsg35{ 35, kind, target });
}

void CharCliSendCommand36 (AgentId agent, u32 value) {
    Send(CharCliSendMsg36{ 36, agent, value });
}

void CharCliSendEquipSet (AgentId agent, u32 item, u32 value) {
    Send(CharCliSendMsg37{ 37, agent, item, value });
}

void CharCliSendCommand43 (u32 value, unsigned count, const CharCliKnot * knots) {
    CharCliSendMsg43 msg = {};
    ASSERT_TEXT(count <= arrsize(msg.f3), "knotCount <= arrsize(message.knotData)");
    ASSERT(!count || knots);
    msg.id = 43;
    msg.f1 = value;
    msg.f2 = count;
    // The inverse of the unpacking of message 145: x in the low half, y in the high.
    for (unsigned i = 0; i < count; ++i)
        msg.f3[i] = ((u32)knots[i].y << 16) | ((u32)knots[i].x & 0xFFFF);
    Send(msg);
}

void CharCliSendCommand47 (u32 value) {
    Send(CharCliSendMsg47{ 47, value });
}

void CharCliUseItemOnSelf (u32 item) {
    Send(CharCliSendMsg48{ 48, item });
}

void CharCliUseItemOnHero (AgentId agent, u32 item) {
    Send(CharCliSendMsg49{ 49, agent, item });
}

void CharCliSwitchEquipSet (u32 set) {
    Send(CharCliSendMsg50{ 50, set });
}

void CharCliSetSecondaryProfession (AgentId agent, u32 profession) {
    Send(CharCliSendMsg65{ 65, agent, profession });
}

void CharCliSendCommand66 (AgentId agent) {
    Send(CharCliSendMsg66{ 66, agent });
}

void CharCliSendCommand67 (u32 value) {
    Send(CharCliSendMsg67{ 67, value });
}

void CharCliSendCommand68 (u32 value) {
    Send(CharCliSendMsg68{ 68, value });
}

void CharCliEquipItem (u32 item, u32 bag, u32 value) {
    Send(CharCliSendMsg79{ 79, item, bag, value });
}

void CharCliHeroEquipItem (AgentId agent, u32 item, u32 bag, u32 value) {
    Send(CharCliSendMsg80{ 80, agent, item, bag, value });
}

void CharCliSendAppearanceChange (u32 packed) {
    Send(CharCliSendMsg85{ 85, packed });
}

void CharCliSendCommand87 (u32 value1, u32 value2) {
    Send(CharCliSendMsg87{ 87, value1, value2 });
}

void CharCliSetDisplayedTitle (u32 title) {
    Send(CharCliSendMsg88{ 88, title });
}

void CharCliClearDisplayedTitle () {
    Send(CharCliSendMsg89{ 89 });
}

void CharCliSkillCaptureCancel () {
    Send(CharCliSendMsg90{ 90 });
}

void CharCliSkillCapture (u32 skill) {
    Send(CharCliSendMsg91{ 91, skill });
}

void CharCliSendCreateCommand96 (u32 a, u32 b) {
    Send(CharCliSendMsg96{ 96, a, b });
}

void CharCliSendVote (const wchar_t * name, u32 vote) {
    ASSERT_TEXT(vote < CHAR_VOTES, "vote < CHAR_VOTES");
    CharCliSendMsg192 msg = {};
    msg.id                = 192;
    StrCopy(msg.f1, name ? name : L"", arrsize(msg.f1));
    msg.f2 = vote;
    Send(msg);
}

void CharCliSendTarget (AgentId agent, AgentId target) {
    Send(CharCliSendMsg193{ 193, agent, target });
}

//============================================================================
// The controlled character
//============================================================================
void CharCliWorldAction0 (AgentId target, u32 flag) {
    if (!OnGameMap())
        return;
    // Also while dead: the server decides what a dead character may do here.
    CCharCliBase * object = CharCliControlled();
    if (!object)
        return;
    object->StopMovement();
    Send(CharCliSendMsg38{ 38, target, flag });
}

void CharCliSendCommand41 (u32 value) {
    if (CharCliControlled())
        Send(CharCliSendMsg41{ 41, value });
}

void CharCliSendCommand46 () {
    if (CharCliControlled() && CharCliControlledGetHeldBundle())
        Send(CharCliSendMsg46{ 46 });
}

void CharCliSendCommand40 () {
    if (ControlledAlive())
        Send(CharCliSendMsg40{ 40 });
}

void CharCliBuyGuildService (u32 selection, u32 gold, unsigned count, const u32 * items) {
    CharCliSendMsg52 msg = {};
    // The message has room for four items, fewer than a merchant's list.
    ASSERT_TEXT(count <= arrsize(msg.f4), "count <= arrsize(message.items)");
    ASSERT(!count || items);
    if (!ControlledAlive())
        return;
    msg.id = 52;
    msg.f1 = gold;
    msg.f2 = selection;
    msg.f3 = count;
    for (unsigned i = 0; i < count; ++i)
        msg.f4[i] = items[i];
    Send(msg);
}

void CharCliSendGuildFactionAdjust (u32 a, u32 b, u32 c) {
    if (ControlledAlive())
        Send(CharCliSendMsg53{ 53, a, b, c });
}

void CharCliRegisterGuild (u32 value, const wchar_t * name, const wchar_t * tag) {
    if (!ControlledAlive())
        return;
    CharCliSendMsg54 msg = {};
    msg.id               = 54;
    msg.f1               = value;
    StrCopy(msg.f2, name ? name : L"", arrsize(msg.f2));
    StrCopy(msg.f3, tag ? tag : L"", arrsize(msg.f3));
    Send(msg);
}

void CharCliSetGuildTabard (u32 value, const u32 design[CHAR_TABARD_DESIGN_WORDS]) {
    ASSERT(design);
    if (ControlledAlive())
        Send(CharCliSendMsg56{ 56, value, design[0], design[1], design[2], design[3], design[4], design[5], design[6] });
}

void CharCliSendIfAllowed (u32 value) {
    if (ControlledAlive())
        Send(CharCliSendMsg59{ 59, value });
}

void CharCliSendSkillPlace (u32 value) {
    if (ControlledAlive())
        Send(CharCliSendMsg60{ 60, value });
}

void CharCliSendCommand75 (u32 value) {
    if (ControlledAlive())
        Send(CharCliSendMsg75{ 75, value });
}

void CharCliSendNameChange (u32 value, const wchar_t * name) {
    if (!ControlledAlive())
        return;
    CharCliSendMsg78 msg = {};
    msg.id               = 78;
    msg.f1               = value;
    StrCopy(msg.f2, name ? name : L"", arrsize(msg.f2));
    Send(msg);
}

void CharCliSendCommand83 (u32 value) {
    if (ControlledAlive())
        Send(CharCliSendMsg83{ 83, value });
}

void CharCliMapPointSend (const CharCliPoint & point) {
    if (ControlledAlive() && InsideMap(point))
        Send(CharCliSendMsg72{ 72, { CharCliFloatSlot(point.x), CharCliFloatSlot(point.y) }, point.plane });
}

static void AssertTransactCounts (unsigned giveCount, const u32 * giveItems, unsigned receiveCount,
                                  const u32 * receiveItems) {
    ASSERT_TEXT(giveCount <= CHAR_MAX_TRANSACT_ITEM_COUNT, "giveItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    ASSERT_TEXT(receiveCount <= CHAR_MAX_TRANSACT_ITEM_COUNT, "recvItemCount <= CHAR_MAX_TRANSACT_ITEM_COUNT");
    ASSERT(!giveCount || giveItems);
    ASSERT(!receiveCount || receiveItems);
}

// Expected quantities that every give-item still holds need not travel.
static bool QuantitiesHold (unsigned count, const u32 * items, const u32 * expected) {
    for (unsigned i = 0; i < count; ++i)
        if (ItemCliGetQuantity(items[i]) != expected[i])
            return false;
    return true;
}

static void SendTransaction (u32 kind, u32 gold, unsigned giveCount, const u32 * giveItems, const u32 * giveQuantities,
                             u32 receiveGold, unsigned receiveCount, const u32 * receiveItems,
                             const u32 * receiveQuantities) {
    if (!giveQuantities && !receiveQuantities) {
        CharCliSendMsg74 msg = {};
        msg.id               = 74;
        msg.f1               = kind;
        msg.f2               = gold;
        msg.f3               = giveCount;
        memcpy(msg.f4, giveItems, giveCount * sizeof(u32));
        msg.f5 = receiveGold;
        msg.f6 = receiveCount;
        memcpy(msg.f7, receiveItems, receiveCount * sizeof(u32));
        Send(msg);
        return;
    }
    CharCliSendMsg77 msg = {};
    msg.id               = 77;
    msg.f1               = kind;
    msg.f2               = gold;
    msg.f3               = giveCount;
    msg.f5               = giveCount;
    for (unsigned i = 0; i < giveCount; ++i) {
        msg.f4[i] = giveItems[i];
        msg.f6[i] = giveQuantities ? (u8)giveQuantities[i] : 1;
    }
    msg.f7  = receiveGold;
    msg.f8  = receiveCount;
    msg.f10 = receiveCount;
    for (unsigned i = 0; i < receiveCount; ++i) {
        msg.f9[i]  = receiveItems[i];
        msg.f11[i] = receiveQuantities ? (u8)receiveQuantities[i] : 1;
    }
    Send(msg);
}

void CharCliTransact (u32 kind, u32 gold, unsigned giveCount, const u32 * giveItems, const u32 * expected,
                      u32 value, unsigned receiveCount, const u32 * receiveItems, const u32 * receiveQuantities) {
    AssertTransactCounts(giveCount, giveItems, receiveCount, receiveItems);
    if (!ControlledAlive())
        return;
    if (expected && QuantitiesHold(giveCount, giveItems, expected))
        expected = nullptr;
    SendTransaction(kind, gold, giveCount, giveItems, expected, value, receiveCount, receiveItems, receiveQuantities);
}

void CharCliRequestQuote (u32 kind, u32 flag, u32 value, unsigned giveCount, const u32 * giveItems, u32 value2,
                          unsigned receiveCount, const u32 * receiveItems) {
    AssertTransactCounts(giveCount, giveItems, receiveCount, receiveItems);
    if (!ControlledAlive())
        return;
    CharCliSendMsg76 msg = {};
    msg.id               = 76;
    msg.f1               = kind;
    msg.f2               = flag ? 1 : 0;
    msg.f3               = value;
    msg.f4               = giveCount;
    memcpy(msg.f5, giveItems, giveCount * sizeof(u32));
    msg.f6 = value2;
    msg.f7 = receiveCount;
    memcpy(msg.f8, receiveItems, receiveCount * sizeof(u32));
    Send(msg);
}

void CharCliWorldAction1 (AgentId target) {
    SendStopping(51, target, 0, false);
}

void CharCliWorldAction2 (AgentId target, u32 flag) {
    SendStopping(57, target, flag, true);
}

void CharCliWorldAction3 (AgentId target, u32 flag) {
    SendStopping(63, target, flag, true);
}

void CharCliWorldAction5 (AgentId target, u32 flag) {
    SendStopping(81, target, flag, true);
}

void CharCliRequestTrade (AgentId agent) {
    SendStopping(73, agent, 0, false);
}

void CharCliSendCommand82 (AgentId agent, u32 value) {
    SendStopping(82, agent, value, true);
}

//============================================================================
// Movement
//============================================================================
// The movement code of the walking input's signs.
static u32 MovementCode (float forward, float side) {
    static const u32 s_codes[3][3] = {
        // side < 0, = 0, > 0
        { 5, 4, 6 },    // backward
        { 7, 1, 8 },    // neither
        { 2, 1, 3 },    // forward
    };
    unsigned row = forward < 0.0f ? 0 : forward == 0.0f ? 1 : 2;
    unsigned col = side < 0.0f ? 0 : side == 0.0f ? 1 : 2;
    return s_codes[row][col];
}

void CharCliMoveToPoint (const float direction[2], float scale, float forward, float side, bool send) {
    ASSERT(direction);
    CCharCliBase * object = ControlledAlive();
    if (!object)
        return;
    MapPoint position;
    AgentGetPosition(&position, object->m_agent);
    const float movement[2] = { direction[0] * scale, direction[1] * scale };
    const u32   code        = MovementCode(forward, side);
    if (!object->MoveInDirection(position, direction, movement, code))
        WalkFailed(object);
    if (send)
        Send(CharCliSendMsg61{ 61, { CharCliFloatSlot(position.x), CharCliFloatSlot(position.y) }, position.plane,
                               { CharCliFloatSlot(movement[0]), CharCliFloatSlot(movement[1]) }, code });
}

void CharCliMoveToPosition (const CharCliPoint & point) {
    CCharCliBase * object = ControlledAlive();
    if (!object || !InsideMap(point))
        return;
    if (!object->MoveToPosition(MapPoint{ point.x, point.y, point.plane, point.word }))
        WalkFailed(object);
    Send(CharCliSendMsg62{ 62, { CharCliFloatSlot(point.x), CharCliFloatSlot(point.y) }, point.plane });
}

void CharCliCancelAction () {
    CCharCliBase * object = ControlledAlive();
    if (!object)
        return;
    CharCliContext * context = CharCliGetContext();
    MapPoint         position;
    AgentGetPosition(&position, object->m_agent);
    CharCliPoint & last = context->lastReported;
    if (fabsf(position.x - last.x) < 1.0f && fabsf(position.y - last.y) < 1.0f && position.plane == last.plane)
        return;
    last = CharCliPoint{ position.x, position.y, position.plane, position.hint };
    object->CancelMoveData();
    Send(CharCliSendMsg71{ 71, { CharCliFloatSlot(position.x), CharCliFloatSlot(position.y) }, position.plane });
}

void CharCliSetSteerInput (float rotation) {
    ASSERT_TEXT((rotation >= -1.0f) && (rotation <= 1.0f), "(rotation >= -1.0f) && (rotation <= 1.0f)");
    if (CCharCliBase * object = ControlledAlive())
        object->Steer(rotation);
}

//============================================================================
// Readings
//============================================================================
const CharCliHeroActive * CharCliHeroPoolGet (u32 * cursor) {
    return HeroEnumActivated(cursor);
}

const CharCliHeroData * CharCliHeroEnum (u32 * cursor) {
    return HeroEnumData(cursor);
}

unsigned CharCliHeroGetCount () {
    unsigned count  = 0;
    u32      cursor = 0;
    while (HeroEnumActivated(&cursor))
        ++count;
    return count;
}

const CharCliHeroData * CharCliHeroGetData (u32 hero) {
    return HeroGetData(hero);
}

const CharCliHeroActive * CharCliHeroGetByAgent (AgentId agent) {
    return HeroGetByAgent(agent);
}

bool CharCliHeroIsDisabled (u32 hero) {
    return HeroIsDisabled(hero);
}

AgentId CharCliGetRequestToken () {
    return CharCliGetContext()->lastEvent64Agent;
}

bool CharCliSkillFindNext (u32 campaign, u32 profession, u32 * index, u32 * out) {
    ASSERT(index && out);
    for (u32 skill = *index + 1; skill < SKILLS; ++skill) {
        const ConstSkill * record = ConstSkillGet(skill);
        if (record->templateFlag == 1 && record->campaign == campaign && record->profession == profession) {
            *index = skill;
            *out   = skill;
            return true;
        }
    }
    *index = SKILLS;
    return false;
}
