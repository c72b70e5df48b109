// ItemCliInventoryTest: inventories: bags by class, items put, taken and moved, the hands, weapon sets, gold, listings, the equipment list and what the server may get wrong.
#include "ItemCliFixture.h"

#include "Game/Item/ItemCliMsg.h"

#include <string.h>

namespace {

#define INV_ID 1

class ItemCliInventoryTest : public ItemCliFixture {
protected:
    void SetUp () override {
        ItemCliFixture::SetUp();
        m_inventory = ItemInventoryCreate(INV_ID, false);
        ASSERT_NE(m_inventory, nullptr);
    }

    ItemClient::CBag * Bag (u32 bagClass, u32 slot, u32 id, u32 size) {
        return ItemCliBagCreate(m_inventory, bagClass, slot, id, size, 0);
    }

    // Only the broadcasts of the ids given, in order.
    static std::vector<ItemSeen> Seen (std::initializer_list<u32> ids) {
        std::vector<ItemSeen> seen;
        for (const ItemSeen & s : g_itemSeen) {
            for (u32 id : ids) {
                if (s.msgId == id)
                    seen.push_back(s);
            }
        }
        return seen;
    }

    ItemInventory * m_inventory = nullptr;
};

const u32 TWO_HANDED = ITEM_FLAG_TWO_HANDED;

} // namespace

//============================================================================
// Bags
//============================================================================
TEST_F(ItemCliInventoryTest, ABagGoesToTheBagSlotOfItsClass) {
    struct Case {
        u32 bagClass, messageSlot;
        u32 bagSlot;   // ITEM_BAG_SLOT_NONE: the equipment bag
    };
    const Case cases[] = {
        { ITEM_BAG_CLASS_SLOT6, 2, 6 },
        { ITEM_BAG_CLASS_SLOT5, 9, 5 },
        { ITEM_BAG_CLASS_BASIC, 3, 3 },
        { ITEM_BAG_CLASS_STORAGE, 8, 8 },
        { ITEM_BAG_CLASS_EQUIP, 0, ITEM_BAG_SLOT_NONE },
    };
    u32 id = 200;
    for (const Case & c : cases) {
        ItemClient::CBag * bag = Bag(c.bagClass, c.messageSlot, ++id, 4);
        ASSERT_NE(bag, nullptr) << c.bagClass;
        EXPECT_EQ(bag->bagSlot, c.bagSlot) << c.bagClass;
        EXPECT_EQ(bag->inventory, m_inventory) << c.bagClass;
        if (c.bagSlot == ITEM_BAG_SLOT_NONE) {
            EXPECT_EQ(m_inventory->m_bagEquip, bag);
        }
        else {
            EXPECT_EQ(m_inventory->m_bag[c.bagSlot], bag) << c.bagClass;
            EXPECT_EQ(ItemCliGetBagId((int)c.bagSlot), id) << c.bagClass;
            EXPECT_EQ(ItemCliGetBagSize((int)c.bagSlot), 4u) << c.bagClass;
        }
    }
    EXPECT_EQ(ItemCliGetStorageBagCount(), 1u);
    EXPECT_EQ(ItemCliGetBagId(-1), 0u);
    // A class of no bag slot makes a bag that is attached nowhere.
    ItemClient::CBag * loose = Bag(6, 2, 300, 4);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->inventory, nullptr);
    EXPECT_EQ(ItemCliGetBagId(2), 0u);
}

TEST_F(ItemCliInventoryTest, ABasicBagIsAnnouncedWithItsItemsAndItsRemovalToo) {
    Item(50, ITEM_TYPE_BAG);
    ItemClient::CBag * bag = ItemCliBagCreate(m_inventory, ITEM_BAG_CLASS_BASIC, 1, 100, 3, 50);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(ItemCliGetBagItemId(1), 50u);
    unsigned slot = 0, count = 9;
    ItemCliGetBagInfo(50, &slot, &count);
    EXPECT_EQ(slot, 1u);
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(ItemInventoryPutItem(Item(7), bag, 2));
    EXPECT_EQ(ItemCliGetInventoryOfItem(7), (u32)INV_ID);
    EXPECT_EQ(ItemCliGetInventoryOfItem(50), (u32)INV_ID);
    g_itemSeen.clear();
    ASSERT_TRUE(ItemInventoryRemoveBag(m_inventory, bag));
    ASSERT_TRUE(ItemInventoryAddBag(m_inventory, bag));
    EXPECT_EQ(g_itemSeen, (std::vector<ItemSeen>{ { 0x100000F1, { INV_ID, 7, 1, 2 } },
                                                  { 0x100000E6, { INV_ID, 1 } },
                                                  { 0x100000E3, { INV_ID, 1, 50 } },
                                                  { 0x100000EE, { INV_ID, 7, 1, 2 } } }));
}

//============================================================================
// Hands
//============================================================================
TEST_F(ItemCliInventoryTest, TheSecondHandIsInactiveBesideATwoHandedWeaponAndActiveAgainWithoutIt) {
    ItemClient::CBag * equip = Bag(ITEM_BAG_CLASS_EQUIP, 0, 100, ITEM_EQUIP_SLOTS);
    ItemClient::CItem * bow    = Item(7, 5, TWO_HANDED);
    ItemClient::CItem * shield = Item(8, 12);
    ASSERT_TRUE(ItemInventoryPutItem(bow, equip, 0));
    g_itemSeen.clear();
    ASSERT_TRUE(ItemInventoryPutItem(shield, equip, 1));
    EXPECT_EQ(Seen({ 0x100000EF }), (std::vector<ItemSeen>{ { 0x100000EF, { INV_ID, 8, 1, 0 } },
                                                            { 0x100000EF, { INV_ID, 7, 0, 1 } } }));
    g_itemSeen.clear();
    ASSERT_TRUE(ItemInventoryRemoveItem(bow));
    EXPECT_EQ(Seen({ 0x100000EF, 0x100000F2, 0x100000F1 }),
              (std::vector<ItemSeen>{ { 0x100000F2, { INV_ID, 7, 0 } },
                                      { 0x100000EF, { INV_ID, 8, 1, 1 } },
                                      { 0x100000F1, { INV_ID, 7, ITEM_BAG_SLOT_NONE, 0 } } }));
    bool active = false;
    EXPECT_EQ(ItemCliGetEquipped(INV_ID, 1, &active), 8u);
    EXPECT_TRUE(active);
    EXPECT_EQ(ItemCliGetEquipped(INV_ID, 0, &active), 0u);
    EXPECT_FALSE(active);
}

TEST_F(ItemCliInventoryTest, AHeldItemOfType6IsReportedInHand0WheneverHand0Is) {
    ItemClient::CBag * equip = Bag(ITEM_BAG_CLASS_EQUIP, 0, 100, ITEM_EQUIP_SLOTS);
    ASSERT_TRUE(ItemInventoryPutItem(Item(7, 5), equip, 0));
    ASSERT_TRUE(ItemInventoryPutItem(Item(8, 12), equip, 1));
    struct Case {
        u32 heldType;
        std::vector<ItemSeen> seen;
    };
    const Case cases[] = {
        { 6, { { 0x100000EF, { INV_ID, 7, 0, 0 } }, { 0x100000EF, { INV_ID, 9, 0, 1 } },
               { 0x100000EF, { INV_ID, 8, 1, 0 } } } },
        { 2, { { 0x100000EF, { INV_ID, 7, 0, 0 } }, { 0x100000EF, { INV_ID, 8, 1, 0 } } } },
    };
    for (const Case & c : cases) {
        ItemClient::CItem * held = Item(9, c.heldType);
        g_itemSeen.clear();
        ItemInventorySetHeldItem(m_inventory, held);
        EXPECT_EQ(g_itemSeen, c.seen) << c.heldType;
        ItemInventorySetHeldItem(m_inventory, nullptr);
        ItemCliItemDestroy(9);
    }
}

//============================================================================
// Weapon sets
//============================================================================
TEST_F(ItemCliInventoryTest, AWeaponOfSets0And2MovedToStorageLeavesBothWithABroadcastPerChange) {
    ItemClient::CBag *  basic   = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 5);
    ItemClient::CBag *  storage = Bag(ITEM_BAG_CLASS_STORAGE, 8, 101, 5);
    ItemClient::CItem * sword   = Item(7, 5);
    ItemClient::CItem * shield  = Item(8, 12);
    ASSERT_TRUE(ItemInventoryPutItem(sword, basic, 0));
    ASSERT_TRUE(ItemInventorySetEquipSet(m_inventory, 0, sword, shield));
    ASSERT_TRUE(ItemInventorySetEquipSet(m_inventory, 2, sword, nullptr));
    EXPECT_EQ(ItemCliGetWeaponSetMask(7), 5u);
    g_itemSeen.clear();
    ASSERT_TRUE(ItemInventoryMoveItem(sword, storage, 3));
    EXPECT_EQ(Seen({ 0x100000F0, 0x100000EB }), (std::vector<ItemSeen>{ { 0x100000F0, { INV_ID, 7, 4 } },
                                                                        { 0x100000EB, { INV_ID, 0 } },
                                                                        { 0x100000F0, { INV_ID, 7, 0 } },
                                                                        { 0x100000EB, { INV_ID, 2 } } }));
    EXPECT_EQ(ItemCliGetWeaponSetMask(7), 0u);
    ItemId set[2];
    ItemCliGetEquipSet(0, set);
    EXPECT_EQ(set[0], 0u);
    EXPECT_EQ(set[1], 8u);
    EXPECT_EQ(ItemCliGetWeaponSetMask(8), 1u);
    EXPECT_EQ(basic->itemCount, 0u);
    EXPECT_EQ(storage->itemCount, 1u);
    EXPECT_EQ(ItemCliGetBagKind(7), 8u);
}

TEST_F(ItemCliInventoryTest, ASetsSecondaryIsNotReportedBesideATwoHandedPrimary) {
    ASSERT_TRUE(ItemInventorySetEquipSet(m_inventory, 1, Item(7, 5, TWO_HANDED), Item(8, 12)));
    ItemId set[2];
    ItemCliGetEquipSet(1, set);
    EXPECT_EQ(set[0], 7u);
    EXPECT_EQ(set[1], 0u);
    EXPECT_EQ(ItemCliGetWeaponSetMask(8), 2u);
}

// Equipping the hands makes the active set follow them.
TEST_F(ItemCliInventoryTest, TheActiveSetFollowsTheHands) {
    ItemClient::CBag * equip = Bag(ITEM_BAG_CLASS_EQUIP, 0, 100, ITEM_EQUIP_SLOTS);
    ASSERT_TRUE(ItemInventorySelectSet(m_inventory, 3));
    EXPECT_EQ(ItemCliGetActiveEquipSet(), 3u);
    ASSERT_TRUE(ItemInventoryPutItem(Item(7, 5), equip, 0));
    ASSERT_TRUE(ItemInventoryPutItem(Item(8, 12), equip, 1));
    ItemId set[2];
    ItemCliGetEquipSet(3, set);
    EXPECT_EQ(set[0], 7u);
    EXPECT_EQ(set[1], 8u);
    ASSERT_TRUE(ItemInventoryRemoveItem(ItemCliItemFind(8)));
    ItemCliGetEquipSet(3, set);
    EXPECT_EQ(set[1], 0u);
    EXPECT_EQ(ItemCliGetWeaponSetMask(8), 0u);
}

TEST_F(ItemCliInventoryTest, AForeignInventoryIgnoresSetChangesAndSelection) {
    ItemInventory * foreign = ItemInventoryCreate(2, true);
    ASSERT_NE(foreign, nullptr);
    ItemClient::CItem * sword = Item(7, 5);
    g_itemSeen.clear();
    EXPECT_TRUE(ItemInventorySetEquipSet(foreign, 1, sword, nullptr));
    EXPECT_TRUE(ItemInventorySelectSet(foreign, 2));
    EXPECT_TRUE(g_itemSeen.empty());
    EXPECT_EQ(foreign->sets[1].primary, nullptr);
    EXPECT_EQ(foreign->activeSet, 0u);
    EXPECT_EQ(sword->data.setMask, 0u);
    // The player's inventory is still the last one made as the player's.
    EXPECT_EQ(ItemCliGetInventoryId(), (u32)INV_ID);
}

//============================================================================
// Listings
//============================================================================
TEST_F(ItemCliInventoryTest, ListingStopsAtMaxAfterTheBasicBagsItemsAndTheFirstEquippedOnes) {
    ItemClient::CBag * first  = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 5);
    ItemClient::CBag * second = Bag(ITEM_BAG_CLASS_BASIC, 2, 101, 5);
    ItemClient::CBag * slot5  = Bag(ITEM_BAG_CLASS_SLOT5, 0, 102, 5);
    ItemClient::CBag * equip  = Bag(ITEM_BAG_CLASS_EQUIP, 0, 103, ITEM_EQUIP_SLOTS);
    ASSERT_TRUE(ItemInventoryPutItem(Item(11), second, 0));
    ASSERT_TRUE(ItemInventoryPutItem(Item(12), first, 4));
    ASSERT_TRUE(ItemInventoryPutItem(Item(13), first, 1));
    ASSERT_TRUE(ItemInventoryPutItem(Item(14), second, 3));
    ASSERT_TRUE(ItemInventoryPutItem(Item(15), slot5, 0));
    for (u32 slot = 0; slot < ITEM_EQUIP_SLOTS; ++slot)
        ASSERT_TRUE(ItemInventoryPutItem(Item(20 + slot), equip, slot));
    ItemId   ids[12] = {};
    unsigned count   = 0;
    ItemCliListInventoryItems(INV_ID, 10, ids, &count);
    ASSERT_EQ(count, 10u);
    EXPECT_EQ(std::vector<ItemId>(ids, ids + 10), (std::vector<ItemId>{ 13, 12, 11, 14, 20, 21, 22, 23, 24, 25 }));
    EXPECT_EQ(ids[10], 0u);
    EXPECT_EQ(ItemCliFindNextItem(500 + 12, 0), 12u);
    EXPECT_EQ(ItemCliFindNextItem(500 + 12, 12), 0u);
    EXPECT_EQ(ItemCliFindNextItem(500 + 14, 13), 14u);
    TArray<ItemId> items;
    ItemCliBagGetItems(2, &items);
    EXPECT_EQ(std::vector<ItemId>(items.begin(), items.end()), (std::vector<ItemId>{ 11, 0, 0, 14, 0 }));
    EXPECT_EQ(ItemCliGetBagItemCount(2), 2u);
    EXPECT_EQ(ItemInventoryFirstBagWithRoom(m_inventory), 0u);
}

TEST_F(ItemCliInventoryTest, CompactingAndResizingKeepSlotsAndCountsTrue) {
    ItemClient::CBag * bag = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 6);
    ASSERT_TRUE(ItemInventoryPutItem(Item(7), bag, 1));
    ASSERT_TRUE(ItemInventoryPutItem(Item(8), bag, 4));
    ASSERT_TRUE(ItemInventoryPutItem(Item(9), bag, 5));
    ItemInventoryCompactBag(bag);
    EXPECT_EQ(ItemCliGetBagSlot(7), 0u);
    EXPECT_EQ(ItemCliGetBagSlot(8), 1u);
    EXPECT_EQ(ItemCliGetBagSlot(9), 2u);
    // Shrinking past an item lets it go: it lies nowhere, not in a slot that is gone.
    ASSERT_TRUE(ItemInventoryResizeBag(bag, 2));
    EXPECT_EQ(bag->itemCount, 2u);
    EXPECT_EQ(ItemCliItemFind(9)->container, nullptr);
    EXPECT_FALSE(ItemCliIsInInventory(9));
    ASSERT_TRUE(ItemInventoryResizeBag(bag, 4));
    EXPECT_EQ(ItemCliGetBagSize(0), 4u);
    EXPECT_EQ(bag->items[3], nullptr);
}

TEST_F(ItemCliInventoryTest, SwappingItemsPutsEachAtTheOthersPlace) {
    ItemClient::CBag * a = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 3);
    ItemClient::CBag * b = Bag(ITEM_BAG_CLASS_STORAGE, 9, 101, 3);
    ASSERT_TRUE(ItemInventoryPutItem(Item(7, 5), a, 2));
    ASSERT_TRUE(ItemInventoryPutItem(Item(8), b, 0));
    ASSERT_TRUE(ItemInventorySetEquipSet(m_inventory, 1, ItemCliItemFind(7), nullptr));
    ASSERT_TRUE(ItemInventorySwapItems(ItemCliItemFind(7), ItemCliItemFind(8)));
    EXPECT_EQ(a->items[2], ItemCliItemFind(8));
    EXPECT_EQ(b->items[0], ItemCliItemFind(7));
    // Into storage: the weapon leaves its set.
    EXPECT_EQ(ItemCliGetWeaponSetMask(7), 0u);
    EXPECT_EQ(a->itemCount + b->itemCount, 2u);
}

TEST_F(ItemCliInventoryTest, BasicBagsSwapAndABagItemBecomesABagAndBack) {
    ItemClient::CBag * bag = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 4);
    ItemClient::CItem * pack = Item(50, ITEM_TYPE_BAG);
    ASSERT_TRUE(ItemInventoryPutItem(pack, bag, 1));
    ASSERT_TRUE(ItemInventoryAttachBasicBag(m_inventory, pack, 3, 110, 6));
    EXPECT_EQ(bag->itemCount, 0u);
    EXPECT_EQ(pack->container, nullptr);
    ASSERT_NE(pack->bag, nullptr);
    EXPECT_EQ(ItemCliGetBagItemId(3), 50u);
    EXPECT_TRUE(pack->IsInInventory());
    g_itemSeen.clear();
    ASSERT_TRUE(ItemInventorySwapBasicBags(m_inventory, 3, 1));
    EXPECT_EQ(g_itemSeen, (std::vector<ItemSeen>{ { 0x100000E5, { INV_ID, 3, 1 } } }));
    EXPECT_EQ(ItemCliGetBagId(1), 110u);
    EXPECT_EQ(ItemCliGetBagId(3), 0u);
    ASSERT_TRUE(ItemInventoryDetachBasicBag(m_inventory, pack, bag, 2));
    EXPECT_EQ(ItemCliGetBagId(1), 0u);
    EXPECT_EQ(pack->bag, nullptr);
    EXPECT_EQ(pack->container, bag);
    EXPECT_EQ(ItemCliGetBagSlot(50), 2u);
}

//============================================================================
// Gold and the equipment list
//============================================================================
TEST_F(ItemCliInventoryTest, GoldTakenBeyondWhatIsCarriedStopsAtZeroAndIsLogged) {
    ItemInventoryAddGold(m_inventory, 5);
    CTestLogCapture log;
    ItemInventorySubtractGold(m_inventory, 7);
    EXPECT_EQ(ItemCliGetGold(), 0u);
    EXPECT_EQ(ItemErrors(log, L"ItemInventorySubtractGold"), 1);
    ItemInventoryAddStorageGold(m_inventory, 9);
    ItemInventorySubtractStorageGold(m_inventory, 4);
    EXPECT_EQ(ItemCliGetGoldStorage(), 5u);
    EXPECT_EQ(ItemErrors(log, L"Gold"), 0);
    EXPECT_EQ(g_itemSeen, (std::vector<ItemSeen>{ { 0x100000EC, { INV_ID, 5 } },
                                                  { 0x100000EC, { INV_ID, 0 } },
                                                  { 0x100000ED, { INV_ID, 9 } },
                                                  { 0x100000ED, { INV_ID, 5 } } }));
}

TEST_F(ItemCliInventoryTest, TheSpecificationIsAskedForOnceAndArrivesWithAtMostThreeUnlocks) {
    EXPECT_FALSE(ItemCliIsInventoryListReady(INV_ID));
    ItemCliRequestInventoryList(INV_ID);
    ASSERT_EQ(g_itemSent.size(), 1u);
    ItemCliSendMsg133 msg;
    ASSERT_EQ(g_itemSent[0].size(), sizeof(msg));
    memcpy(&msg, g_itemSent[0].data(), sizeof(msg));
    EXPECT_EQ(msg.id, 133u);
    EXPECT_EQ(msg.f1, (u32)INV_ID);
    const u32       unlocks[] = { 31, 32, 33, 34, 35 };
    ItemEquipSpecIn entries[] = {
        { 2, 40, 2, unlocks, 5, 7 },   // more ids than unlocks: the rest are dropped
        { 3, 41, 3, unlocks, 3, 8 },
    };
    CTestLogCapture log;
    ItemEquipSpecIn tooMany   = { 1, 1, 4, unlocks, 5, 0 };
    EXPECT_FALSE(ItemInventoryFillSpec(INV_ID, &tooMany, 1));
    EXPECT_FALSE(ItemInventoryFillSpec(INV_ID, entries, ITEM_EQUIP_SPEC_ENTRIES + 1));
    EXPECT_FALSE(ItemInventoryFillSpec(9, entries, 2));
    EXPECT_EQ(ItemErrors(log, L"ItemInventoryFillSpec"), 3);
    EXPECT_FALSE(ItemCliIsInventoryListReady(INV_ID));
    ItemEquipSpec equip;
    memset(&equip, 0xAB, sizeof(equip));
    EXPECT_FALSE(ItemCliGetInventoryList(INV_ID, &equip));
    EXPECT_EQ(equip.count, 0u);

    g_itemSeen.clear();
    ASSERT_TRUE(ItemInventoryFillSpec(INV_ID, entries, 2));
    EXPECT_EQ(g_itemSeen, (std::vector<ItemSeen>{ { 0x100000FA, { INV_ID } } }));
    ASSERT_TRUE(ItemCliGetInventoryList(INV_ID, &equip));
    EXPECT_EQ(equip.count, 2u);
    EXPECT_EQ(equip.entries[0].slot, 2u);
    EXPECT_EQ(equip.entries[0].unlockCount, 2u);
    EXPECT_EQ(equip.entries[0].unlockIds[1], 32u);
    EXPECT_EQ(equip.entries[0].unlockIds[2], 0u);
    EXPECT_EQ(equip.entries[0].extra, 7u);
    EXPECT_EQ(equip.entries[1].unlockIds[2], 33u);
}

//============================================================================
// What the server may get wrong
//============================================================================
TEST_F(ItemCliInventoryTest, PlacesThatAreHeldOrBeyondTheirBagAreRefusedAndLogged) {
    ItemClient::CBag *  bag   = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 3);
    ItemClient::CItem * a     = Item(7);
    ItemClient::CItem * b     = Item(8);
    ASSERT_TRUE(ItemInventoryPutItem(a, bag, 0));
    struct Case {
        const char *    what;
        const wchar_t * op;
        bool (*run)(ItemInventory *, ItemClient::CBag *, ItemClient::CItem *);
    };
    const Case cases[] = {
        { "slot held", L"ItemInventoryPutItem",
          [](ItemInventory *, ItemClient::CBag * bag, ItemClient::CItem * b) { return ItemInventoryPutItem(b, bag, 0); } },
        { "beyond the bag", L"ItemInventoryPutItem",
          [](ItemInventory *, ItemClient::CBag * bag, ItemClient::CItem * b) { return ItemInventoryPutItem(b, bag, 3); } },
        { "move beyond the bag", L"ItemInventoryMoveItem",
          [](ItemInventory *, ItemClient::CBag * bag, ItemClient::CItem * b) { return ItemInventoryMoveItem(b, bag, 200); } },
        { "no bag", L"ItemInventoryPutItem",
          [](ItemInventory *, ItemClient::CBag *, ItemClient::CItem * b) { return ItemInventoryPutItem(b, nullptr, 0); } },
        { "326 beyond the basic bags", L"ItemInventoryAttachBasicBag",
          [](ItemInventory * inv, ItemClient::CBag *, ItemClient::CItem *) {
              return ItemInventoryAttachBasicBag(inv, ItemCliItemFind(7), 5, 120, 4);
          } },
        { "set 4", L"ItemInventorySetEquipSet",
          [](ItemInventory * inv, ItemClient::CBag *, ItemClient::CItem * b) {
              return ItemInventorySetEquipSet(inv, 4, b, nullptr);
          } },
        { "select set 4", L"ItemInventorySelectSet",
          [](ItemInventory * inv, ItemClient::CBag *, ItemClient::CItem *) { return ItemInventorySelectSet(inv, 4); } },
        { "resize past the largest bag", L"ItemInventoryResizeBag",
          [](ItemInventory *, ItemClient::CBag * bag, ItemClient::CItem *) {
              return ItemInventoryResizeBag(bag, ITEM_BAG_SIZE_MAX + 1);
          } },
        { "basic bag at slot 7", L"ItemCliBagCreate",
          [](ItemInventory * inv, ItemClient::CBag *, ItemClient::CItem *) {
              return ItemCliBagCreate(inv, ITEM_BAG_CLASS_BASIC, 7, 130, 4, 0) != nullptr;
          } },
        { "bag slot held by another bag", L"ItemCliBagCreate",
          [](ItemInventory * inv, ItemClient::CBag *, ItemClient::CItem *) {
              return ItemCliBagCreate(inv, ITEM_BAG_CLASS_BASIC, 0, 131, 4, 0) != nullptr;
          } },
        { "bag past the largest", L"ItemCliBagInit",
          [](ItemInventory * inv, ItemClient::CBag *, ItemClient::CItem *) {
              return ItemCliBagCreate(inv, ITEM_BAG_CLASS_BASIC, 1, 132, 0x7FFFFFFF, 0) != nullptr;
          } },
        { "inventory id in use", L"ItemInventoryCreate",
          [](ItemInventory *, ItemClient::CBag *, ItemClient::CItem *) {
              return ItemInventoryCreate(INV_ID, true) != nullptr;
          } },
    };
    for (const Case & c : cases) {
        CTestLogCapture log;
        g_itemSeen.clear();
        EXPECT_FALSE(c.run(m_inventory, bag, b)) << c.what;
        EXPECT_EQ(ItemErrors(log, c.op), 1) << c.what;
        EXPECT_TRUE(g_itemSeen.empty()) << c.what;
        EXPECT_EQ(bag->items[0], a) << c.what;
        EXPECT_EQ(bag->itemCount, 1u) << c.what;
        EXPECT_EQ(b->container, nullptr) << c.what;
        EXPECT_EQ(b->data.setMask, 0u) << c.what;
        EXPECT_EQ(m_inventory->activeSet, 0u) << c.what;
        EXPECT_EQ(m_inventory->m_bag[0], bag) << c.what;
    }
}

// A bag made again under the id of one that still holds items lets them go.
TEST_F(ItemCliInventoryTest, ABagMadeAgainUnderItsIdLetsItsItemsGo) {
    ItemClient::CBag * bag = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 3);
    ASSERT_TRUE(ItemInventoryPutItem(Item(7), bag, 1));
    ItemClient::CBag * again = Bag(ITEM_BAG_CLASS_BASIC, 0, 100, 3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ItemCliItemFind(7)->container, nullptr);
    EXPECT_FALSE(ItemCliIsInInventory(7));
    EXPECT_EQ(again->itemCount, 0u);
    EXPECT_EQ(ItemCliGetBagId(0), 100u);
    ItemInventoryDestroy(INV_ID);
    EXPECT_FALSE(ItemCliHasInventory());
    EXPECT_EQ(ItemCliBagFind(100), nullptr);
}
