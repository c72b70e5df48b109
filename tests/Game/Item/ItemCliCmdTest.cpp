// ItemCliCmdTest: the item commands' own checks: what the windows must never ask is a fatal assertion, and what is refused sends nothing.
#include "ItemCliFixture.h"

#include "Game/Const/ConstItem.h"
#include "Game/Item/ItemCliMsg.h"

#include <functional>
#include <string.h>

namespace {

class ItemCliCmdTest : public ItemCliFixture {
protected:
    void SetUp () override {
        ItemCliFixture::SetUp();
        ASSERT_NE(nullptr, ItemInventoryCreate(1, false));
        Item(5);
        Item(6, ITEM_TYPE_BAG);
    }
};

} // namespace

TEST_F(ItemCliCmdTest, WhatNoWindowMayAskIsAFatalAssertion) {
    struct Case {
        std::function<void()> send;
        const char *          text;
    };
    const ItemId dyes[5] = { 5, 5, 5, 5, 5 };
    const ItemId unknown[1] = { 99 };
    const u32    unlocks[4] = { 1, 2, 3, 390 };
    const Case   cases[] = {
        { [&] { ItemCliDyeItem(5, 0, dyes); }, "dyeItemCount > 0" },
        { [&] { ItemCliDyeItem(5, 5, dyes); }, "dyeItemCount <= ITEM_DYE_MIX_MAX" },
        { [&] { ItemCliDyeItem(5, 1, unknown); }, "context->itemTable.Get(dyeItemId[index])" },
        { [] { ItemCliCreatePvpItem(1, 0, 0, nullptr, 0, 10, 0); }, "equipSlot <= ITEM_EQUIP_SLOTS" },
        { [] { ItemCliCreatePvpItem(1, 340, 0, nullptr, 0, 9, 0); }, "pvpItemIndex < ITEM_PVP_ITEM_COUNT" },
        { [&] { ItemCliCreatePvpItem(1, 0, 4, unlocks, 0, 9, 0); }, "unlockCount <= ITEM_UPGRADE_SLOTS" },
        { [&] { ItemCliCreatePvpItem(1, 0, 1, unlocks + 3, 0, 9, 0); }, "unlockId[index] < ITEM_PVP_UNLOCK_COUNT" },
        { [] { ItemCliCreatePvpItem(2, 0, 0, nullptr, 0, 9, 0); }, "context->inventoryTable.Get(inventoryId)" },
        { [] { ItemCliEquipBag(5, -1); }, "item->GetType() == ITEM_TYPE_BAG" },
        { [] { ItemCliEquipBag(99, -1); }, "item" },
        { [] { ItemCliMoveItem(5, 18, -1, 0); }, "page < 18" },
        { [] { ItemCliSetEquipColor(9, 0); }, "equipSlot < ITEM_EQUIP_SLOTS" },
        { [] { ItemCliSetEquipColor(0, 14); }, "color < ITEM_COLORS" },
        { [] { ItemCliMoveToInventory(1, 0, 5); }, "sourceItemId" },
        { [] { ItemCliSendItemCommand126(0); }, "itemId" },
        { [] { ItemCliMoveBag(6, 0, 0); }, "item->GetBag()" },
    };
    for (const Case & c : cases)
        EXPECT_ASSERTION(c.send(), c.text);
    EXPECT_TRUE(g_itemSent.empty());
}

TEST_F(ItemCliCmdTest, Command115NamesOnlyTheBagOfSlotSixAndAnswersNothing) {
    EXPECT_FALSE(ItemCliSendItemCommand115(6));    // no bag there yet
    EXPECT_TRUE(g_itemSent.empty());
    ASSERT_NE(nullptr, ItemCliBagCreate(ItemInventoryFind(1), ITEM_BAG_CLASS_SLOT6, 0, 310, 4, 0));
    EXPECT_FALSE(ItemCliSendItemCommand115(5));
    EXPECT_TRUE(g_itemSent.empty());
    EXPECT_FALSE(ItemCliSendItemCommand115(6));
    ASSERT_EQ(1u, g_itemSent.size());
    const ItemCliSendMsg115 expected = { 115, 310 };
    ASSERT_EQ(sizeof(expected), g_itemSent[0].size());
    EXPECT_EQ(0, memcmp(&expected, g_itemSent[0].data(), sizeof(expected)));
}

TEST_F(ItemCliCmdTest, Command116WithANegativeValueSendsNothing) {
    ASSERT_NE(nullptr, ItemCliBagCreate(ItemInventoryFind(1), ITEM_BAG_CLASS_BASIC, 1, 301, 4, 0));
    ItemCliSendItemCommand116(-1, 3);
    ItemCliSendItemCommand116(1, -1);
    ItemCliSendItemCommand116(2, 3);               // no bag in slot 2
    EXPECT_TRUE(g_itemSent.empty());
    ItemCliSendItemCommand116(1, 3);
    EXPECT_EQ(1u, g_itemSent.size());
}

TEST_F(ItemCliCmdTest, PvpTextsAndRequirementsAssertOnIndexesPastTheTables) {
    const wchar_t * name = nullptr;
    const wchar_t * desc = nullptr;
    EXPECT_ASSERTION(ItemCliPvpItemGetText(ITEM_PVP_ITEM_COUNT, 0, &name, &desc), "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    EXPECT_ASSERTION(ItemCliPvpUnlockGetText(ITEM_PVP_UNLOCK_COUNT, 0, 0, nullptr, &name, &desc),
                     "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
    ItemCliPvpItemGetText(1, ITEM_NAME_ALL, &name, &desc);
    EXPECT_NE(nullptr, name);
}
