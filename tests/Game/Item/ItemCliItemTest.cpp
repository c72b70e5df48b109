// ItemCliItemTest: the item records: definition and redefinition, details, modifier lookups, cached and built names and descriptions, item agents and what the server may get wrong.
#include "ItemCliFixture.h"

#include "Engine/Text/Text.h"

#include <string.h>

namespace {

class ItemCliItemTest : public ItemCliFixture {};

// An inventory with a basic bag (id 100, 5 slots) at bag slot 0.
ItemClient::CBag * ItemTestBag (ItemInventory ** outInventory = nullptr) {
    ItemInventory * inventory = ItemInventoryCreate(1, false);
    if (outInventory)
        *outInventory = inventory;
    return ItemCliBagCreate(inventory, ITEM_BAG_CLASS_BASIC, 0, 100, 5, 0);
}

// What a builder of its own gives for the item: text 0 the name, 1 the
// single name, 2 the description.
std::wstring ItemTestBuilt (const ItemClient::CItem * item, u32 flags, u32 quantity, unsigned text) {
    ItemNameBuilder builder;
    ItemNameBuilderInit(&builder);
    const wchar_t * out[3] = {};
    ItemNameBuild(&builder, item->data.encName, quantity, item->data.type, 0, flags, item->data.flags,
                  item->data.amount, item->data.nameParam, item->codeCount, item->code, &out[0], &out[1], &out[2]);
    std::wstring result = ItemText(out[text]);
    ItemNameBuilderDestroy(&builder);
    return result;
}

// An item agent in both worlds, its creation heard, as the server makes one.
void ItemTestAgent (AgentId id, u32 itemId) {
    AgentCreateParams params = {};
    params.id                = id;
    params.def               = VD_AGENTDEF_ITEM;
    params.creationWord      = itemId;
    params.position          = MapPoint{ 100, 100, 0, 0 };
    params.facing[0]         = 1;
    params.maxSpeed          = 300;
    params.moveSpeed         = 1;
    params.boundingRadius    = 10;
    params.targetPoint       = AgentInvalidPoint();
    params.segmentPoint      = AgentInvalidPoint();
    for (unsigned world = 0; world < WORLD_COUNT; ++world) {
        params.world = world;
        ASSERT_TRUE(AgentCreate(params));
    }
    AgNotifyDispatch();
}

u32 ModWord (u32 id, u32 arg, u32 low) {
    return (id << 20) | (arg << 8) | low;
}

} // namespace

//============================================================================
// Definition
//============================================================================
TEST_F(ItemCliItemTest, AnItemKnownOnlyFromItsDefinitionHasQuantityOneAndNoName) {
    bool existed = true;
    EXPECT_TRUE(ItemCliItemDefine(7, 0x80001234, 2, 3, 4, 0, 0, 0x80, 9, &existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(ItemCliExists(7));
    EXPECT_EQ(ItemCliGetQuantity(7), 1u);
    const ItemData * data = ItemCliGetData(7);
    EXPECT_EQ(data->fileId, 0x1234u);
    EXPECT_EQ(data->type, 2u);
    EXPECT_EQ(data->amount, 9u);
    EXPECT_EQ(data->profession, (u8)ITEM_PROFESSION_NONE);
    EXPECT_ASSERTION(ItemCliGetName(7, 3, 0), "item->IsDetailHigh()");
    EXPECT_ASSERTION(ItemCliGetQuantity(8), "ptr");
    EXPECT_FALSE(ItemCliExists(8));
}

TEST_F(ItemCliItemTest, RedefiningKeepsBagSlotAndSetMaskOnlyForAnItemInABag) {
    ItemInventory *    inventory = nullptr;
    ItemClient::CBag * bag       = ItemTestBag(&inventory);
    ItemClient::CItem * inBag    = Item(7, 5);
    ItemClient::CItem * outside  = Item(8, 5);
    ASSERT_TRUE(ItemInventoryPutItem(inBag, bag, 3));
    ASSERT_TRUE(ItemInventorySetEquipSet(inventory, 1, inBag, nullptr));
    ASSERT_TRUE(ItemInventorySetEquipSet(inventory, 2, outside, nullptr));
    outside->data.slot = 4;
    outside->data.nameParam = 66;

    bool existed = false;
    EXPECT_TRUE(ItemCliItemDefine(7, 1, 5, 0, 0, 0, 0, 0, 0, &existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(inBag->container, bag);
    EXPECT_EQ(inBag->data.slot, 3u);
    EXPECT_EQ(inBag->data.setMask, 2u);
    EXPECT_TRUE(inBag->IsInInventory());
    EXPECT_FALSE(inBag->IsDetailHigh());

    EXPECT_TRUE(ItemCliItemDefine(8, 1, 5, 0, 0, 0, 0, 0, 0, &existed));
    EXPECT_EQ(outside->container, nullptr);
    EXPECT_EQ(outside->data.slot, 0u);
    EXPECT_EQ(outside->data.setMask, 0u);
    // The name parameter survives, the details do not.
    EXPECT_EQ(outside->data.nameParam, 66u);
    EXPECT_EQ(outside->data.nameText, nullptr);
}

TEST_F(ItemCliItemTest, AFormulaWordOfZeroMeansNoFormulaWhateverTheCount) {
    struct Case {
        u32 word, count;
        u32 formula, formulaCount;
    };
    const Case cases[] = {
        { 0, 7, ITEM_FORMULAS, 0 },
        { 5, 7, 4, 7 },
        { 1, 0, 0, 0 },
        { ITEM_FORMULAS, 2, ITEM_FORMULAS - 1, 2 },
    };
    for (const Case & c : cases) {
        EXPECT_TRUE(ItemCliItemDefine(7, 1, 0, 0, 0, c.word, c.count, 0, 0, nullptr));
        EXPECT_EQ(ItemCliGetFormula(7), c.formula) << c.word;
        EXPECT_EQ(ItemCliGetFormulaCount(7), c.formulaCount) << c.word;
    }
}

//============================================================================
// Modifier codes
//============================================================================
TEST_F(ItemCliItemTest, TheElementIsTheFirstModifier592sArgumentOr41) {
    struct Case {
        std::vector<u32> code;
        u32              element;
    };
    const Case cases[] = {
        { {}, ITEM_ELEMENTS },
        { { ModWord(10, 3, 0) }, ITEM_ELEMENTS },
        { { ModWord(592, 6, 0xFF) }, 6 },
        { { ModWord(10, 3, 0), ModWord(592, 6, 1), ModWord(592, 9, 2) }, 6 },
    };
    const wchar_t name[] = { (wchar_t)(WORD_VALUE_BASE + 10), 0 };
    for (const Case & c : cases) {
        EXPECT_TRUE(ItemCliItemDefine(7, 1, 0, 0, 0, 0, 0, 0, 0, nullptr));
        EXPECT_TRUE(ItemCliItemSetDetails(7, 1, 1, name, (u32)c.code.size(), c.code.data()));
        EXPECT_EQ(ItemCliGetElement(7), c.element) << c.code.size();
    }
}

TEST_F(ItemCliItemTest, ThePvpIndexIsModifier630sValueOnAPvpItemWhoseRecordExists) {
    unsigned valid = 0;
    unsigned empty = 0;
    for (unsigned i = 1; i < ITEM_PVP_ITEM_COUNT && (!valid || !empty); ++i) {
        if (ConstItemPvpGetItem(i)->valid)
            valid = valid ? valid : i;
        else
            empty = empty ? empty : i;
    }
    ASSERT_NE(valid, 0u);
    struct Case {
        const char *     name;
        u32              flags;
        std::vector<u32> code;
        unsigned         index;
    };
    const Case cases[] = {
        { "a PvP item", ITEM_FLAG_PVP, { ModWord(630, valid >> 8, valid & 0xFF) }, valid },
        { "not a PvP item", 0, { ModWord(630, valid >> 8, valid & 0xFF) }, 0 },
        { "no modifier 630", ITEM_FLAG_PVP, { ModWord(10, 3, 0) }, 0 },
        { "the table's empty record", ITEM_FLAG_PVP, { ModWord(630, 0, 0) }, 0 },
        { "an index past the table", ITEM_FLAG_PVP, { ModWord(630, ITEM_PVP_ITEM_COUNT >> 8, ITEM_PVP_ITEM_COUNT & 0xFF) }, 0 },
        { "the largest value", ITEM_FLAG_PVP, { ModWord(630, 0x3FF, 0xFF) }, 0 },
    };
    const wchar_t name[] = { (wchar_t)(WORD_VALUE_BASE + 10), 0 };
    for (const Case & c : cases) {
        EXPECT_TRUE(ItemCliItemDefine(7, 1, 0, 0, 0, 0, 0, c.flags, 0, nullptr));
        EXPECT_TRUE(ItemCliItemSetDetails(7, 1, 1, name, (u32)c.code.size(), c.code.data()));
        EXPECT_EQ(ItemCliGetPvpItemIndex(7), c.index) << c.name;
    }
    if (empty) {
        const u32 code[] = { ModWord(630, empty >> 8, empty & 0xFF) };
        EXPECT_TRUE(ItemCliItemDefine(7, 1, 0, 0, 0, 0, 0, ITEM_FLAG_PVP, 0, nullptr));
        EXPECT_TRUE(ItemCliItemSetDetails(7, 1, 1, name, arrsize(code), code));
        EXPECT_EQ(ItemCliGetPvpItemIndex(7), 0u) << "an empty record";
    }
}

TEST_F(ItemCliItemTest, TheElementTextIsTheElementsName) {
    EXPECT_STREQ(ItemCliGetElementText(0), TextBuild(2527));
}

TEST_F(ItemCliItemTest, ModifierLookupsTakeTheArgumentOrTheValueOfTheirFirstWord) {
    const u32 code[] = { ModWord(587, 2, 0x11), ModWord(590, 1, 0x22), ModWord(647, 0, 5), ModWord(603, 12, 0) };
    const wchar_t name[] = { (wchar_t)(WORD_VALUE_BASE + 10), 0 };
    EXPECT_TRUE(ItemCliItemDefine(7, 1, ITEM_TYPE_COMPONENT, 0, 0, 0, 0, 0, 0, nullptr));
    EXPECT_TRUE(ItemCliItemSetDetails(7, 1, 1, name, arrsize(code), code));
    ItemClient::CItem * item = ItemCliItemFind(7);
    ASSERT_EQ(item->codeCount, arrsize(code) + 1);
    EXPECT_EQ(item->code[arrsize(code)], ITEM_CODE_TERMINATOR);
    EXPECT_EQ(ItemCliGetMod587(7), 2u);
    u32 components = 0;
    EXPECT_EQ(ItemCliGetComponents(7, &components), 0x122u);
    EXPECT_EQ(components, 0x122u);
    EXPECT_EQ(ItemCliGetBookIndex(7), 5u);
    EXPECT_EQ(ItemCliGetBookValue(7), 0u);
    EXPECT_EQ(ItemCliGetUpgradeValue(7), 10u);
    EXPECT_EQ(ItemCliGetUpgradeTargetType(7), 12u);
    EXPECT_ASSERTION(ItemCliGetComponents(7, nullptr), "components");
}

//============================================================================
// Names
//============================================================================
TEST_F(ItemCliItemTest, OnlyFlags3WithCount0ReturnsTheCachedNameWithoutBuilding) {
    ItemClient::CItem * item   = Item(7);
    const wchar_t *     cached = item->data.nameText;
    ASSERT_NE(cached, nullptr);
    struct Case {
        u32  flags, count;
        bool fromCache;
    };
    const Case cases[] = {
        { 3, 0, true },
        { 0xFF, 0, true },
        { 3, 1, false },
        { 2, 0, false },
        { 1, 0, false },
    };
    for (const Case & c : cases) {
        std::wstring expected = ItemTestBuilt(item, c.fromCache ? ITEM_NAME_ALL : c.flags, c.count ? c.count : 1,
                                              c.fromCache || (c.flags & 2) ? 0 : 1);
        unsigned        builds = ItemCliGetNameBuildsForTest();
        const wchar_t * name   = ItemCliGetName(7, c.flags, c.count);
        EXPECT_EQ(ItemCliGetNameBuildsForTest() - builds, c.fromCache ? 0u : 1u) << c.flags << " " << c.count;
        EXPECT_EQ(name == cached, c.fromCache) << c.flags << " " << c.count;
        EXPECT_EQ(ItemText(name), expected) << c.flags << " " << c.count;
    }
}

// With bit 2 the custom name is added; without one the description is the
// builder's own, from the cache when the flags ask for what the cache holds.
TEST_F(ItemCliItemTest, ADescriptionWithBit2ButNoCustomNameIsThePlainDescription) {
    ItemClient::CItem * item = Item(7);
    for (u32 flags : { 0x04u, 0x0Cu, 0xE5u, 0xFFu }) {
        bool            cached   = (flags & 0xE5) == 0xE5;
        std::wstring    expected = ItemTestBuilt(item, cached ? ITEM_NAME_ALL : flags, 1, 2);
        const wchar_t * desc     = ItemCliBuildDescription(7, flags, 0);
        EXPECT_EQ(ItemText(desc), expected) << flags;
        if (cached) {
            EXPECT_EQ(desc, item->data.descText) << flags;
        }
    }
}

TEST_F(ItemCliItemTest, ACustomNameIsAddedAsText2503WithBit2Only) {
    ItemClient::CItem * item = Item(7);
    item->customName         = StrDup(L"Oathkeeper");
    std::wstring plain       = ItemTestBuilt(item, 0x05, 1, 2);
    std::wstring expected;
    if (plain != L"(null)" && !plain.empty()) {
        expected = TextConcatParams(TextConcat(plain.c_str(), 2), 2503, TEXT_PARAM_STR1, L"Oathkeeper", TEXT_PARAM_END);
    }
    else {
        expected = TextBuildParams(2503, TEXT_PARAM_STR1, L"Oathkeeper", TEXT_PARAM_END);
    }
    EXPECT_EQ(ItemText(ItemCliBuildDescription(7, 0x05, 0)), expected);
    EXPECT_EQ(ItemText(ItemCliBuildDescription(7, 0x01, 0)), ItemTestBuilt(item, 0x01, 1, 2));
    EXPECT_TRUE(ItemCliIsCustomized(7));
    EXPECT_FALSE(ItemCliIsPlain(7));
}

//============================================================================
// Definition ids
//============================================================================
TEST_F(ItemCliItemTest, DefinitionIdsAnswerByTheLootFlagAndOnlyForDetailedItems) {
    Item(7);
    Item(8, 0, ITEM_FLAG_LOOT_DEF);
    EXPECT_TRUE(ItemCliItemDefine(9, 1, 0, 0, 0, 0, 0, 0, 0, nullptr));
    struct Case {
        ItemId id;
        bool   def, loot;
        u32    value;
    };
    const Case cases[] = {
        { 7, true, false, 507 },
        { 8, false, true, 508 },
        { 9, false, false, 0 },
        { 40, false, false, 0 },
    };
    for (const Case & c : cases) {
        u32 out = 99;
        EXPECT_EQ(ItemCliGetDefId(c.id, &out), c.def) << c.id;
        EXPECT_EQ(out, c.def ? c.value : 0u) << c.id;
        out = 99;
        EXPECT_EQ(ItemCliGetLootDefId(c.id, &out), c.loot) << c.id;
        EXPECT_EQ(out, c.loot ? c.value : 0u) << c.id;
    }
}

//============================================================================
// Changes and destruction
//============================================================================
TEST_F(ItemCliItemTest, AChangeIsBroadcastAndRefreshesTheItemsView) {
    ItemClient::CItem * item = Item(7);
    item->agent              = 30;
    AvClearCallsForTest();
    ItemCliItemNotifyChanged(item);
    EXPECT_EQ(g_itemSeen, (std::vector<ItemSeen>{ { 0x10000106, { 7 } } }));
    unsigned       count = 0;
    const AvCall * calls = AvGetCallsForTest(&count);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(calls[0].name, "AvItemRefresh");
    EXPECT_EQ(calls[0].args[0], 30u);
}

// The item agent carries the item's id as its creation word.
TEST_F(ItemCliItemTest, AnItemAgentShowsItsItemAndForgetsItOnDestruction) {
    Item(7);
    ItemTestAgent(30, 7);
    EXPECT_EQ(ItemCliItemFind(7)->agent, 30u);
    EXPECT_EQ(ItemCliAgentGetItemId(30), 7u);
    EXPECT_TRUE(AvAgentIsPresent(30));
    AgentClear(1);
    EXPECT_EQ(ItemCliItemFind(7)->agent, 0u);
    EXPECT_FALSE(AvAgentIsPresent(30));
}

// Nothing names a destroyed item: the bag it lay in, its weapon sets and
// the hand that held it let go of it.
TEST_F(ItemCliItemTest, ADestroyedItemLeavesItsBagSetsAndHand) {
    ItemInventory *    inventory = nullptr;
    ItemClient::CBag * bag       = ItemTestBag(&inventory);
    ItemClient::CItem * item     = Item(7, 5);
    ASSERT_TRUE(ItemInventoryPutItem(item, bag, 1));
    ASSERT_TRUE(ItemInventorySetEquipSet(inventory, 0, item, nullptr));
    ItemInventorySetHeldItem(inventory, item);
    ItemCliItemDestroy(7);
    EXPECT_FALSE(ItemCliExists(7));
    EXPECT_EQ(bag->itemCount, 0u);
    EXPECT_EQ(bag->items[1], nullptr);
    EXPECT_EQ(inventory->sets[0].primary, nullptr);
    EXPECT_EQ(inventory->heldItem, nullptr);
}

TEST_F(ItemCliItemTest, ResetEmptiesTheTableAndTheInventories) {
    ItemTestBag();
    Item(7);
    Item(9);
    ItemCliReset();
    EXPECT_FALSE(ItemCliExists(7));
    EXPECT_FALSE(ItemCliExists(9));
    EXPECT_FALSE(ItemCliHasInventory());
    EXPECT_EQ(ItemCliBagFind(100), nullptr);
    Item(7);
    EXPECT_TRUE(ItemCliExists(7));
}

//============================================================================
// What the server may get wrong
//============================================================================
TEST_F(ItemCliItemTest, IdsBeyondTheCapOrZeroAreRefusedWithoutGrowingTheTable) {
    for (u32 id : { 0u, ITEM_ID_LIMIT, 0xFFFFFFFFu }) {
        CTestLogCapture log;
        EXPECT_FALSE(ItemCliItemDefine(id, 1, 0, 0, 0, 0, 0, 0, 0, nullptr)) << id;
        EXPECT_EQ(ItemErrors(log, L"ItemCliItemCreate"), 1) << id;
        EXPECT_LE(ItemCliGetContext()->m_itemArray.Count(), 1u) << id;
    }
    EXPECT_TRUE(ItemCliItemDefine(ITEM_ID_LIMIT - 1, 1, 0, 0, 0, 0, 0, 0, 0, nullptr));
}

TEST_F(ItemCliItemTest, AFileIdOfZeroIsLoggedAndTheItemHasNoFile) {
    CTestLogCapture log;
    EXPECT_TRUE(ItemCliItemDefine(7, 0x80000000, 4, 0, 0, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(ItemErrors(log, L"FileId=0, type=4"), 1);
    EXPECT_EQ(ItemCliGetData(7)->fileId, 0u);
}

TEST_F(ItemCliItemTest, BadDetailsAndDefinitionsAreRefusedAndLogged) {
    EXPECT_TRUE(ItemCliItemDefine(7, 1, 0, 0, 0, 0, 0, 0, 0, nullptr));
    const wchar_t name[]    = { (wchar_t)(WORD_VALUE_BASE + 10), 0 };
    const wchar_t badName[] = { 5, 0 };
    const u32     ended[]   = { ModWord(1, 1, 1), ITEM_CODE_TERMINATOR };
    std::vector<u32> longCode(65, ModWord(1, 1, 1));
    CTestLogCapture log;
    EXPECT_FALSE(ItemCliItemSetDetails(8, 1, 1, name, 0, nullptr));
    EXPECT_FALSE(ItemCliItemSetDetails(7, 1, 1, name, arrsize(ended), ended));
    EXPECT_FALSE(ItemCliItemSetDetails(7, 1, 1, name, (u32)longCode.size(), longCode.data()));
    EXPECT_FALSE(ItemCliItemSetDetails(7, 1, 1, badName, 0, nullptr));
    EXPECT_EQ(ItemErrors(log, L"ItemCliItemSetDetails"), 4);
    EXPECT_FALSE(ItemCliItemFind(7)->IsDetailHigh());
    EXPECT_FALSE(ItemCliItemDefine(7, 1, ITEM_TYPES, 0, 0, 0, 0, 0, 0, nullptr));
    EXPECT_FALSE(ItemCliItemDefine(7, 1, 0, 0, 0, ITEM_FORMULAS + 1, 0, 0, 0, nullptr));
    EXPECT_EQ(ItemErrors(log, L"ItemCliItemDefine"), 2);
}

TEST_F(ItemCliItemTest, AnItemAgentOfAnUnknownItemIsLoggedAndGetsNoView) {
    CTestLogCapture log;
    ItemTestAgent(31, 4444);
    EXPECT_EQ(ItemErrors(log, L"ItemCliAgentEvent"), 1);
    EXPECT_FALSE(AvAgentIsPresent(31));
}

// The view of assigned loot learns whose it is; the assignment ends with its timer.
TEST_F(ItemCliItemTest, AnAssignedItemsAgentTellsItsViewTheAssigneeUntilTheAssignmentExpires) {
    ItemClient::CItem * item = Item(7);
    item->data.internalFlags |= ITEM_FLAG_INTERNAL_ASSIGNED;
    ItemTimer * timer = ItemCliTimerGet(7, 7, 100, 0);
    ASSERT_NE(timer, nullptr);
    timer->assignee = 42;
    AvClearCallsForTest();
    ItemTestAgent(30, 7);
    unsigned       count    = 0;
    const AvCall * calls    = AvGetCallsForTest(&count);
    bool           assigned = false;
    for (unsigned i = 0; i < count; ++i)
        assigned |= !strcmp(calls[i].name, "AvItemSetAssigned") && calls[i].args[0] == 30 && calls[i].args[1] == 42;
    EXPECT_TRUE(assigned);
    Advance(99);
    EXPECT_TRUE(item->IsAssigned());
    Advance(1);
    EXPECT_FALSE(item->IsAssigned());
    EXPECT_EQ(ItemCliTimerFind(7), nullptr);
}

// A bag taken off its inventory keeps its items: redefining one of them
// leaves it in its place, so that the bag never names an item lying nowhere.
TEST_F(ItemCliItemTest, RedefiningAnItemOfADetachedBagKeepsItInTheBag) {
    ItemInventory *    inventory = nullptr;
    ItemClient::CBag * bag       = ItemTestBag(&inventory);
    ItemClient::CItem * item     = Item(7);
    ASSERT_TRUE(ItemInventoryPutItem(item, bag, 2));
    ASSERT_TRUE(ItemInventoryRemoveBag(inventory, bag));
    EXPECT_FALSE(item->IsInInventory());
    EXPECT_TRUE(ItemCliItemDefine(7, 1, 0, 0, 0, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(item->container, bag);
    EXPECT_EQ(item->data.slot, 2u);
    EXPECT_EQ(bag->items[2], item);
}
