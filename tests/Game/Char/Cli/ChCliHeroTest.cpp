// ChCliHeroTest: the hero pool and the active heroes: activation, deactivation and forgetting, modes, targets, moves and levels, names and custom looks from the account's equipment, and what the server may get wrong.
#include "ChCliHeroFixture.h"

#include "Engine/Text/Text.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliStat.h"
#include "Game/Const/Const.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string>

namespace {

const u32     HR_HERO   = 12;
const u32     HR_HERO_B = 30;
const AgentId HR_AGENT  = 60;
const AgentId HR_AGENT_B = 61;
const u32     HR_INVENTORY = 1;
const u32     HR_PLAYER = 3;

const u32 HR_LOOK[CHAR_HERO_LOOK_SLOTS]   = { 0x20001, 0x20002, 0x20003, 0x20004, 0x20005 };
const u32 HR_VALUES[CHAR_HERO_LOOK_SLOTS] = { 11, 12, 13, 14, 15 };

u32 HrBits (float value) {
    u32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::wstring HrText (const wchar_t * text) {
    return text ? std::wstring(text) : std::wstring(L"(null)");
}

class ChCliHeroTest : public ChCliHeroFixture {
protected:
    // Message 115's hero: no custom look, no name.
    static void Short (u32 heroId, u32 level = 5, u32 disabled = 0) {
        CharCliOnHeroData(heroId, level, 2, 3, 1000, 2000, 9, disabled, 0, nullptr, nullptr, nullptr, 0);
    }

    // Message 116's hero with its look and name.
    static void Full (u32 heroId, const wchar_t * name, unsigned nameChars = 32) {
        CharCliOnHeroData(heroId, 7, 4, 11, 1001, 2001, 8, 0, 1, HR_LOOK, HR_VALUES, name, nameChars);
    }

    static std::vector<u32> ActiveWords (u32 hero, AgentId agent, u32 inventoryId, u32 aiMode, CharCliPoint point,
                                         AgentId target) {
        return BhWords(CharCliHeroActive{ hero, agent, inventoryId, aiMode, point, target });
    }

    static CharCliPoint NoPoint () { return CharCliPoint{ HUGE_VALF, HUGE_VALF, 0, 0 }; }

    // Everything the module holds, to show that a refused message changed nothing.
    static std::vector<u32> Snapshot () {
        std::vector<u32> words;
        u32              cursor = 0;
        while (const CharCliHeroData * data = HeroEnumData(&cursor)) {
            std::vector<u32> record = BhWords(*data);
            words.insert(words.end(), record.begin(), record.end());
        }
        words.push_back(0xEEEEEEEE);
        cursor = 0;
        while (const CharCliHeroActive * active = HeroEnumActivated(&cursor)) {
            std::vector<u32> record = BhWords(*active);
            words.insert(words.end(), record.begin(), record.end());
        }
        return words;
    }

    // The player's own inventory with an equipment bag.
    ItemClient::CBag * Equipment () {
        ItemInventory * inventory = ItemInventoryCreate(HR_INVENTORY, false);
        EXPECT_NE(inventory, nullptr);
        return inventory ? ItemCliBagCreate(inventory, ITEM_BAG_CLASS_EQUIP, 0, 100, ITEM_EQUIP_SLOTS, 0) : nullptr;
    }

    static void Equip (ItemClient::CBag * bag, unsigned slot, ItemId id, u32 fileId, u32 attrByte, u32 attrWord) {
        ASSERT_TRUE(ItemCliItemDefine(id, fileId, 0, attrByte, attrWord, 0, 0, 0, 0, nullptr));
        ASSERT_TRUE(ItemInventoryPutItem(ItemCliItemFind(id), bag, slot));
    }
};

} // namespace

//============================================================================
// The pool
//============================================================================
// Message 116's record keeps every field, the name only with the custom
// flag; the windows hear the record as it lies in the pool.
TEST_F(ChCliHeroTest, AFullHeroKeepsItsLookAndNameAndIsTold) {
    Full(HR_HERO, L"Mira");
    const CharCliHeroData * data = HeroGetData(HR_HERO);
    ASSERT_NE(data, nullptr);
    CharCliHeroData expected = { HR_HERO, 0, 7, 4, 11, 1001, 2001, 8, 0, 1, {}, {}, L"Mira" };
    memcpy(expected.look, HR_LOOK, sizeof(HR_LOOK));
    memcpy(expected.lookValues, HR_VALUES, sizeof(HR_VALUES));
    EXPECT_EQ(BhWords(*data), BhWords(expected));
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x10000039, BhWords(expected) } }));

    // The name is read only with the custom flag.
    CharCliOnHeroData(HR_HERO_B, 1, 1, 1, 0, 0, 0, 0, 0, HR_LOOK, HR_VALUES, L"Ignored", 32);
    EXPECT_EQ(HrText(HeroGetData(HR_HERO_B)->name), L"");
}

// The pool is listed by hero id whatever the order of arrival; the second
// record of a hero is logged and the first kept.
TEST_F(ChCliHeroTest, ThePoolIsSortedAndASecondRecordOfAHeroIsLogged) {
    Short(HR_HERO_B);
    Short(HR_HERO, 5, 1);
    Short(HR_HERO - 1);
    std::vector<u32> ids;
    u32              cursor = 0;
    while (const CharCliHeroData * data = HeroEnumData(&cursor))
        ids.push_back(data->heroId);
    EXPECT_EQ(ids, (std::vector<u32>{ HR_HERO - 1, HR_HERO, HR_HERO_B }));
    EXPECT_TRUE(HeroIsDisabled(HR_HERO));
    EXPECT_FALSE(HeroIsDisabled(HR_HERO_B));
    EXPECT_FALSE(HeroIsDisabled(HR_HERO + 1));

    const std::vector<u32> before = Snapshot();
    Heard();
    m_log.Lines();
    Short(HR_HERO, 20);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"HeroDataAdd (hero 12, level 20): Hero already added"), 1);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
    EXPECT_EQ(Snapshot(), before);
}

// Disabling only sets the flag, enabling clears it, message 121 sets the
// appearance; each tells the windows the record.
TEST_F(ChCliHeroTest, DisableEnableAndAppearanceChangeTheRecordAndTellIt) {
    Short(HR_HERO);
    Heard();
    CharCliOnHeroDisable(HR_HERO);
    EXPECT_TRUE(HeroIsDisabled(HR_HERO));
    std::vector<u32> disabled = BhWords(*HeroGetData(HR_HERO));
    CharCliOnHeroEnable(HR_HERO);
    EXPECT_FALSE(HeroIsDisabled(HR_HERO));
    std::vector<u32> enabled = BhWords(*HeroGetData(HR_HERO));
    CharCliOnHeroValue(HR_HERO, 0xABCD);
    EXPECT_EQ(HeroGetData(HR_HERO)->appearance, 0xABCDu);
    std::vector<BhHeard> heard = Heard();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], (BhHeard{ 0x1000003C, disabled }));
    EXPECT_EQ(heard[1], (BhHeard{ 0x1000003D, enabled }));
    EXPECT_EQ(heard[2], (BhHeard{ 0x1000003E, BhWords(*HeroGetData(HR_HERO)) }));
}

//============================================================================
// Active heroes
//============================================================================
// A second activation of the agent is logged and the first record kept.
TEST_F(ChCliHeroTest, ASecondActivationLogsAndKeepsTheFirst) {
    Short(HR_HERO);
    Short(HR_HERO_B);
    Heard();
    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 1);
    const std::vector<u32> first = ActiveWords(HR_HERO, HR_AGENT, 4, 1, NoPoint(), 0);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x10000038, first } }));
    EXPECT_EQ(HeroGetData(HR_HERO)->agentId, HR_AGENT);

    m_log.Lines();
    CharCliOnHeroActivate(HR_HERO_B, HR_AGENT, 5, 2);
    EXPECT_EQ(BhErrors(m_log.Lines(),
                       L"HeroActivate (hero 30, agent 60, inventoryId 5, aiMode 2): Hero already activated"), 1);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
    ASSERT_NE(HeroGetByAgent(HR_AGENT), nullptr);
    EXPECT_EQ(BhWords(*HeroGetByAgent(HR_AGENT)), first);
    EXPECT_EQ(HeroGetData(HR_HERO_B)->agentId, 0u);
}

// The removed record is gone when the windows hear of it: they get a copy,
// which still names the hero and the agent (the first of two, so that the
// list's own place holds the other hero by then).
TEST_F(ChCliHeroTest, DeactivationBroadcastsACopyOfTheRemovedRecord) {
    Short(HR_HERO);
    Short(HR_HERO_B);
    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 1);
    CharCliOnHeroActivate(HR_HERO_B, HR_AGENT_B, 5, 0);
    Heard();

    CharCliOnHeroDeactivate(HR_AGENT);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x1000003B, ActiveWords(HR_HERO, HR_AGENT, 4, 1, NoPoint(), 0) } }));
    EXPECT_EQ(HeroGetByAgent(HR_AGENT), nullptr);
    EXPECT_EQ(HeroGetData(HR_HERO)->agentId, 0u);
    EXPECT_EQ(HeroGetData(HR_HERO_B)->agentId, HR_AGENT_B);

    // The hero may come back with another agent.
    CharCliOnHeroActivate(HR_HERO, HR_AGENT + 10, 4, 0);
    EXPECT_EQ(HeroGetData(HR_HERO)->agentId, HR_AGENT + 10);
}

// Message 248 deactivates as message 117 does, silently for an agent that
// is no hero; a reset empties the pool and the active heroes.
TEST_F(ChCliHeroTest, ForgettingDeactivatesSilentlyAndAResetEmptiesBoth) {
    Short(HR_HERO);
    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 1);
    Heard();
    m_log.Lines();
    CharCliOnAgentForget(HR_AGENT_B);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
    CharCliOnAgentForget(HR_AGENT);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{ { 0x1000003B, ActiveWords(HR_HERO, HR_AGENT, 4, 1, NoPoint(), 0) } }));
    EXPECT_EQ(BhErrors(m_log.Lines(), L"Hero"), 0);
    EXPECT_EQ(HeroGetData(HR_HERO)->agentId, 0u);

    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 1);
    CharCliContextReset();
    EXPECT_EQ(HeroGetData(HR_HERO), nullptr);
    EXPECT_EQ(HeroGetByAgent(HR_AGENT), nullptr);
}

// Messages 98, 99 (through the pets' handlers) and 102 change the active
// record and tell the windows; for an agent that is no hero 98 and 99 do
// nothing and 102 is logged.
TEST_F(ChCliHeroTest, ModeTargetAndMovePointFollowTheirMessages) {
    Short(HR_HERO);
    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 0);
    Heard();
    HeroSetAiMode(HR_AGENT, 2);
    HeroSetTarget(HR_AGENT, 99);
    const CharCliPoint point = { 10.5f, -3.0f, 2, 7 };
    CharCliOnHeroMoveToPoint(HR_AGENT, point);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{
                           { 0x1000003A, ActiveWords(HR_HERO, HR_AGENT, 4, 2, NoPoint(), 0) },
                           { 0x1000003F, ActiveWords(HR_HERO, HR_AGENT, 4, 2, NoPoint(), 99) },
                           { 0x100000A0, { HR_AGENT, HrBits(10.5f), HrBits(-3.0f), 2, 7 } },
                       }));
    EXPECT_EQ(BhWords(*HeroGetByAgent(HR_AGENT)), ActiveWords(HR_HERO, HR_AGENT, 4, 2, point, 99));

    m_log.Lines();
    HeroSetAiMode(HR_AGENT_B, 1);
    HeroSetTarget(HR_AGENT_B, 98);
    EXPECT_EQ(m_log.Lines().size(), 0u);
    CharCliOnHeroMoveToPoint(HR_AGENT_B, point);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"CommandMoveToPoint (agent 61, point 10.500000, -3.000000): Hero not activated"),
              1);
    EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
}

// Agent event 37 sets the active hero's level; an agent that is no hero
// changes no hero.
TEST_F(ChCliHeroTest, AgentEvent37SetsTheActiveHerosLevel) {
    Short(HR_HERO, 5);
    Short(HR_HERO_B, 6);
    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 0);
    CharCliOnAgentEvent(37, HR_AGENT, 0, 15);
    EXPECT_EQ(HeroGetData(HR_HERO)->level, 15u);
    CharCliOnAgentEvent(37, HR_AGENT_B, 0, 16);
    EXPECT_EQ(HeroGetData(HR_HERO)->level, 15u);
    EXPECT_EQ(HeroGetData(HR_HERO_B)->level, 6u);
}

//============================================================================
// Names
//============================================================================
// An active hero's agent is named by its hero's fixed name, also when the
// hero has a custom name of its own; message 115's heroes have no custom name.
TEST_F(ChCliHeroTest, HeroesShowTheirFixedNames) {
    Short(HR_HERO);
    EXPECT_EQ(HeroGetData(HR_HERO)->name[0], 0);
    Full(HR_HERO_B, L"Mira");
    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 0);
    CharCliOnHeroActivate(HR_HERO_B, HR_AGENT_B, 5, 0);
    const std::wstring fixed  = HrText(TextBuild(ConstHeroGetClientData(HR_HERO)->nameText));
    const std::wstring fixedB = HrText(TextBuild(ConstHeroGetClientData(HR_HERO_B)->nameText));
    ASSERT_NE(fixed, fixedB);
    EXPECT_EQ(HrText(CharCliGetDisplayName(HR_AGENT)), fixed);
    EXPECT_EQ(HrText(CharCliGetDisplayName(HR_AGENT_B)), fixedB);
}

// A custom name holds 19 characters: a longer one from the server is cut,
// and logged; the hero stays.
TEST_F(ChCliHeroTest, ALongCustomNameIsCutTo19Characters) {
    m_log.Lines();
    Full(HR_HERO, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_NE(HeroGetData(HR_HERO), nullptr);
    EXPECT_EQ(HrText(HeroGetData(HR_HERO)->name), L"ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(BhErrors(m_log.Lines(), L"HeroDataAdd (hero 12): a custom name of 26 characters, cut to 19"), 1);
    // A name without its end within the field is cut as well.
    const wchar_t unterminated[4] = { 'a', 'b', 'c', 'd' };
    Full(HR_HERO_B, unterminated, 3);
    EXPECT_EQ(HrText(HeroGetData(HR_HERO_B)->name), L"abc");
}

//============================================================================
// Custom looks
//============================================================================
// With 0 the look goes and the stored name stays.
TEST_F(ChCliHeroTest, CustomLookZeroClearsTheLookAndKeepsTheName) {
    Full(HR_HERO, L"Mira");
    HeroSetCustomLook(HR_HERO, 0);
    const CharCliHeroData * data = HeroGetData(HR_HERO);
    EXPECT_EQ(data->custom, 0u);
    const CharCliHeroData expected = { HR_HERO, 0, 7, 4, 11, 1001, 2001, 8, 0, 0, {}, {}, L"Mira" };
    EXPECT_EQ(BhWords(*data), BhWords(expected));
}

// The look copies the account's equipment slots 2 to 6 (an empty one is
// zeros) and the name the controlled player's, cut to 19 characters.
TEST_F(ChCliHeroTest, CustomLookCopiesTheEquipmentAndTheControlledPlayersName) {
    Short(HR_HERO);
    ItemClient::CBag * bag = Equipment();
    ASSERT_NE(bag, nullptr);
    Equip(bag, 2, 502, 3002, 0x12, 0x1234);
    Equip(bag, 3, 503, 3003, 0x13, 0x2345);
    Equip(bag, 5, 505, 3005, 0x15, 0x4567);
    Equip(bag, 6, 506, 3006, 0x00, 0x0001);
    Equip(bag, 1, 501, 3001, 0x11, 0x1111);     // not a slot of the look
    MissionCliSetPlayerIdForTest(HR_PLAYER);
    CharCliOnPlayerName(HR_PLAYER, L"Twentyone Characters!", 32);

    HeroSetCustomLook(HR_HERO, 5);
    const CharCliHeroData * data = HeroGetData(HR_HERO);
    EXPECT_EQ(data->custom, 5u);
    EXPECT_EQ(std::vector<u32>(data->look, data->look + 5),
              (std::vector<u32>{ 0x120000 | 3002, 0x130000 | 3003, 0, 0x150000 | 3005, 3006 }));
    EXPECT_EQ(std::vector<u32>(data->lookValues, data->lookValues + 5),
              (std::vector<u32>{ 0x1234, 0x2345, 0, 0x4567, 0x0001 }));
    EXPECT_EQ(HrText(data->name), L"Twentyone Character");
    MissionCliSetPlayerIdForTest(0);
}

// Shown costumes replace the pieces they cover with their parts in the
// column of the controlled character's profession (minus 1); unshown ones,
// or no profession, leave the equipment's look.
TEST_F(ChCliHeroTest, ShownCostumesReplaceTheCoveredPiecesForTheProfession) {
    Short(HR_HERO);
    ItemClient::CBag * bag = Equipment();
    ASSERT_NE(bag, nullptr);
    for (unsigned slot = 2; slot <= 6; ++slot)
        Equip(bag, slot, 500 + slot, 3000 + slot, 0, slot);
    // Body set 1 is found by its column-0 part 3, headgear set 1 by its
    // column-0 piece.
    Equip(bag, 7, 507, 2533, 0x21, 0x7777);
    Equip(bag, 8, 508, 2531, 0x22, 0x8888);
    // The controlled character, whose profession the costume parts follow.
    const AgentId wearer                   = HR_AGENT + 9;
    const u32     words[CHAR_CLASS_WORDS] = {};
    MissionCliSetPlayerIdForTest(HR_PLAYER);
    CharCliOnPlayerData(HR_PLAYER, wearer, words, L"Wearer", 7);
    const std::vector<u32> plain      = { 3002, 3003, 3004, 3005, 3006 };
    const std::vector<u32> plainValue = { 2, 3, 4, 5, 6 };

    struct Case {
        u32              visibility;
        u32              primary;
        std::vector<u32> look;
        std::vector<u32> values;
    };
    const Case cases[] = {
        // Profession 2, column 1: body parts {2544, 2547, 2546, 2545}, headgear 2543.
        { 0x50, 2, { 0x210000 | 2545, 0x210000 | 2547, 0x220000 | 2543, 0x210000 | 2544, 0x210000 | 2546 },
          { 0x7777, 0x7777, 0x8888, 0x7777, 0x7777 } },
        { 0x10, 2, { 0x210000 | 2545, 0x210000 | 2547, 3004, 0x210000 | 2544, 0x210000 | 2546 },
          { 0x7777, 0x7777, 4, 0x7777, 0x7777 } },
        { 0x40, 2, { 3002, 3003, 0x220000 | 2543, 3005, 3006 }, { 2, 3, 0x8888, 5, 6 } },
        // Profession 1, column 0: body set 1's own parts {2532, 2535, 2534, 2533}, headgear 2531.
        { 0x50, 1, { 0x210000 | 2533, 0x210000 | 2535, 0x220000 | 2531, 0x210000 | 2532, 0x210000 | 2534 },
          { 0x7777, 0x7777, 0x8888, 0x7777, 0x7777 } },
        { 0x00, 2, plain, plainValue },
        { 0x50, 0, plain, plainValue },
        { 0x50, CHAR_PROFESSIONS, plain, plainValue },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << "visibility 0x" << std::hex << c.visibility << std::dec << ", profession "
                                        << c.primary);
        CharCliOnStatVisibility(c.visibility, 0xFF);
        // Without a profession record the primary profession is none.
        if (c.primary < CHAR_PROFESSIONS)
            CharCliOnProfessionSet(wearer, c.primary, 0, 0);
        else
            CharCliOnAgentForget(wearer);
        HeroSetCustomLook(HR_HERO, 1);
        const CharCliHeroData * data = HeroGetData(HR_HERO);
        EXPECT_EQ(std::vector<u32>(data->look, data->look + 5), c.look);
        EXPECT_EQ(std::vector<u32>(data->lookValues, data->lookValues + 5), c.values);
    }
    MissionCliSetPlayerIdForTest(0);
}

// Without an inventory only the flag changes: the look and the name stay.
TEST_F(ChCliHeroTest, CustomLookWithoutAnInventoryOnlySetsTheFlag) {
    Full(HR_HERO, L"Mira");
    CharCliHeroData expected = *HeroGetData(HR_HERO);
    expected.custom          = 2;
    HeroSetCustomLook(HR_HERO, 2);
    EXPECT_EQ(BhWords(*HeroGetData(HR_HERO)), BhWords(expected));
}

//============================================================================
// What the server may get wrong
//============================================================================
// Heroes out of the pool, agents that are no hero, ids beyond the hero table
// and behaviour modes beyond the three are logged and ignored: the pool and
// the active heroes keep agreeing.
TEST_F(ChCliHeroTest, MessagesOutOfThePoolAndBadValuesAreLoggedAndIgnored) {
    struct Case {
        const char *    what;
        void (*run)();
        const wchar_t * text;
    };
    const Case cases[] = {
        { "activation out of the pool", [] { CharCliOnHeroActivate(HR_HERO + 1, HR_AGENT + 5, 4, 0); },
          L"HeroActivate (hero 13, agent 65): Hero not in hero pool" },
        { "an active hero with a second agent", [] { CharCliOnHeroActivate(HR_HERO, HR_AGENT + 5, 4, 0); },
          L"HeroActivate (hero 12, agent 65): the hero is active as agent 60 already" },
        { "activation of agent 0", [] { CharCliOnHeroActivate(HR_HERO_B, 0, 4, 0); }, L"HeroActivate (hero 30)" },
        { "activation in mode 3", [] { CharCliOnHeroActivate(HR_HERO_B, HR_AGENT + 5, 4, 3); },
          L"HeroActivate (agent 65): behaviour mode 3" },
        { "mode 3", [] { HeroSetAiMode(HR_AGENT, 3); }, L"HeroSetAiMode (agent 60): behaviour mode 3" },
        { "deactivation of no hero", [] { CharCliOnHeroDeactivate(HR_AGENT + 5); },
          L"HeroDeactivate (agent 65): Hero not activated" },
        { "disable out of the pool", [] { CharCliOnHeroDisable(HR_HERO + 1); },
          L"HeroDisable (hero 13): Hero not in hero pool" },
        { "enable out of the pool", [] { CharCliOnHeroEnable(HR_HERO + 1); },
          L"HeroEnable (hero 13): Hero not in hero pool" },
        { "appearance out of the pool", [] { CharCliOnHeroValue(HR_HERO + 1, 5); },
          L"HeroSetAppearance (hero 13): Hero not in hero pool" },
        { "hero 0", [] { Short(HERO_UNUSED); }, L"HeroDataAdd (hero 0): no hero has this id" },
        { "hero beyond the table", [] { Short(CONST_HEROES); }, L"HeroDataAdd (hero 38): no hero has this id" },
        { "profession beyond the table",
          [] { CharCliOnHeroData(HR_HERO + 1, 1, CHAR_PROFESSIONS + 1, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0); },
          L"HeroDataAdd (hero 13): professions 12 and 0" },
    };
    Short(HR_HERO);
    Short(HR_HERO_B);
    CharCliOnHeroActivate(HR_HERO, HR_AGENT, 4, 1);
    const std::vector<u32> before = Snapshot();
    for (const Case & c : cases) {
        SCOPED_TRACE(c.what);
        Heard();
        m_log.Lines();
        c.run();
        std::vector<TestLogLine> lines = m_log.Lines();
        EXPECT_EQ(BhErrors(lines, c.text), 1);
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(Heard(), (std::vector<BhHeard>{}));
        EXPECT_EQ(Snapshot(), before);
    }
    // Level updates of an agent that is no hero change nothing, silently.
    m_log.Lines();
    HeroSetLevel(HR_AGENT + 5, 20);
    EXPECT_EQ(m_log.Lines().size(), 0u);
    EXPECT_EQ(Snapshot(), before);
}

// A window's custom look for a hero out of the pool is logged and ignored.
TEST_F(ChCliHeroTest, CustomLookOfAHeroOutOfThePoolIsLogged) {
    m_log.Lines();
    HeroSetCustomLook(HR_HERO, 1);
    EXPECT_EQ(BhErrors(m_log.Lines(), L"HeroSetCustomLook (hero 12): Hero not in hero pool"), 1);
    EXPECT_EQ(Snapshot(), (std::vector<u32>{ 0xEEEEEEEE }));
}
