// ItemCliMsgTest: the server's item messages handed to their handlers as decoded records: what each changes and tells, and what the client refuses.
#include "ItemCliFixture.h"

#include "Game/Item/ItemCliMsg.h"

#include <string.h>

namespace {

#define UI_ITEM_CHANGED   0x10000106u
#define UI_WEAPON_BAR     0x100000EAu
#define UI_ITEM_ARRIVED   0x100000F8u
#define UI_ITEM_REPLACED  0x100000F9u
#define UI_ITEM_KEPT      0x100000FBu

class ItemCliMsgTest : public ItemCliFixture {
protected:
    static void Recv (const void * record) { ASSERT_TRUE(ItemCliMsgHandleForTest(record)); }

    // A player inventory with a basic bag 300 of four slots in bag slot 0.
    static ItemClient::CBag * PlayerBag () {
        ItemInventory * inventory = ItemInventoryCreate(1, false);
        EXPECT_NE(nullptr, inventory);
        return ItemCliBagCreate(inventory, ITEM_BAG_CLASS_BASIC, 0, 300, 4, 0);
    }
};

} // namespace

TEST_F(ItemCliMsgTest, OnlyKindThreeOf316ReachesTheWeaponBar) {
    struct Case {
        u32                   kind;
        std::vector<ItemSeen> seen;
    };
    const Case cases[] = {
        { 2, {} },
        { 3, { { UI_WEAPON_BAR, { 0, 55 } } } },
        { 4, {} },
    };
    for (const Case & c : cases) {
        g_itemSeen.clear();
        ItemCliRecvMsg316 msg = { 316, c.kind, 55 };
        Recv(&msg);
        EXPECT_EQ(c.seen, g_itemSeen) << c.kind;
    }
}

TEST_F(ItemCliMsgTest, Message349KeepsReplacesOrAnnouncesItems) {
    struct Case {
        u32                   newItem, oldItem;
        std::vector<ItemSeen> seen;
        bool                  oldGone;
    };
    const Case cases[] = {
        { 0, 0, {}, false },
        { 0, 8, { { UI_ITEM_REPLACED, { 8 } } }, true },
        { 9, 9, { { UI_ITEM_KEPT, { 9 } } }, false },
        { 9, 8, { { UI_ITEM_REPLACED, { 8 } }, { UI_ITEM_ARRIVED, { 9 } } }, true },
        { 9, 0, { { UI_ITEM_ARRIVED, { 9 } } }, false },
    };
    for (const Case & c : cases) {
        Item(8);
        Item(9);
        g_itemSeen.clear();
        ItemCliRecvMsg349 msg = { 349, c.newItem, c.oldItem };
        Recv(&msg);
        EXPECT_EQ(c.seen, g_itemSeen) << c.newItem << " " << c.oldItem;
        EXPECT_EQ(c.oldGone, !ItemCliExists(8)) << c.newItem << " " << c.oldItem;
        EXPECT_TRUE(ItemCliExists(9));
        ItemCliReset();
    }
}

TEST_F(ItemCliMsgTest, Message349TakesTheOldItemOutOfItsBagFirst) {
    ItemClient::CBag * bag = PlayerBag();
    ASSERT_NE(nullptr, bag);
    Item(8);
    ASSERT_TRUE(ItemInventoryPutItem(ItemCliItemFind(8), bag, 2));
    g_itemSeen.clear();
    ItemCliRecvMsg349 msg = { 349, 0, 8 };
    Recv(&msg);
    EXPECT_FALSE(ItemCliExists(8));
    // The inventory window hears it leave its place before it goes.
    EXPECT_EQ(std::vector<ItemSeen>({ { 0x100000F1, { 1, 8, 0, 2 } }, { UI_ITEM_REPLACED, { 8 } } }), g_itemSeen);
    EXPECT_EQ(nullptr, bag->items[2]);
    EXPECT_EQ(0u, bag->itemCount);
}

TEST_F(ItemCliMsgTest, Message349ForAnUnknownOldItemIsLoggedAndDropped) {
    CTestLogCapture log;
    ItemCliRecvMsg349 msg = { 349, 9, 8 };
    Recv(&msg);
    EXPECT_EQ(1, ItemErrors(log, L"ItemCliReplaceItem"));
    EXPECT_TRUE(g_itemSeen.empty());
}

TEST_F(ItemCliMsgTest, AQuantityKeepsItsLow16Bits) {
    Item(5);
    g_itemSeen.clear();
    ItemCliRecvMsg313 msg = { 313, 5, 70000 };
    Recv(&msg);
    EXPECT_EQ(4464u, ItemCliGetQuantity(5));
    EXPECT_EQ(std::vector<ItemSeen>({ { UI_ITEM_CHANGED, { 5 } } }), g_itemSeen);
}

TEST_F(ItemCliMsgTest, ItemMessagesForUnknownOrThinItemsAreLoggedAndDropped) {
    ASSERT_TRUE(ItemCliItemDefine(6, 1006, 0, 0, 0, 0, 0, 0, 0, nullptr));   // no details
    struct Case {
        std::vector<u32> record;
        const wchar_t *  op;
    };
    const Case cases[] = {
        { { 313, 99, 3 }, L"ItemCliSetQuantity" },
        { { 313, 6, 3 }, L"ItemCliSetQuantity" },
        { { 341, 99, 3 }, L"ItemCliSetNameParam" },
        { { 342, 99 }, L"ItemCliClearNameParam" },
        { { 345, 99, 1 }, L"ItemCliDropItem" },
        { { 346, 99, 1 }, L"ItemCliSetProfession" },
        { { 346, 6, 12 }, L"ItemCliSetProfession" },
        { { 318, 1, 99, 300, 0 }, L"ItemCliPutItem" },
        { { 331, 1, 99, 300, 0 }, L"ItemInventoryMoveItem" },
        { { 338, 1, 6, 99 }, L"ItemInventorySwapItems" },
        { { 322, 77 }, L"ItemInventoryDestroy" },
        { { 320, 77, 5 }, L"ItemInventoryAddGold" },
        { { 323, 77, 300 }, L"ItemInventoryCompactBag" },
        { { 329, 1, 301, 8 }, L"ItemInventoryResizeBag" },
    };
    PlayerBag();
    for (const Case & c : cases) {
        std::vector<u32> record(c.record);
        record.resize(600 / sizeof(u32));   // every record fits
        g_itemSeen.clear();
        CTestLogCapture log;
        Recv(record.data());
        EXPECT_EQ(1, ItemErrors(log, c.op)) << c.record[0] << " " << c.record[1];
        EXPECT_TRUE(g_itemSeen.empty()) << c.record[0];
    }
    EXPECT_EQ(ITEM_PROFESSION_NONE, ItemCliItemFind(6)->data.profession);
    EXPECT_EQ(1u, ItemCliItemFind(6)->data.quantity);
}

TEST_F(ItemCliMsgTest, Message333ForAnUnknownItemIsConsumedQuietly) {
    CTestLogCapture log;
    ItemCliRecvMsg333 msg = { 333, 1, 99 };
    Recv(&msg);
    EXPECT_TRUE(g_itemSeen.empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ItemCliMsgTest, Message333TakesAnInventoryItemOutOfItsBag) {
    ItemClient::CBag * bag = PlayerBag();
    Item(8);
    ASSERT_TRUE(ItemInventoryPutItem(ItemCliItemFind(8), bag, 1));
    ItemCliRecvMsg333 msg = { 333, 1, 8 };
    Recv(&msg);
    EXPECT_EQ(nullptr, bag->items[1]);
    EXPECT_EQ(nullptr, ItemCliItemFind(8)->container);
}

TEST_F(ItemCliMsgTest, ASpecificationNobodyAskedForChangesNothing) {
    ItemInventoryCreate(4, true);
    ItemCliRecvMsg348 msg = {};
    msg.id    = 348;
    msg.f1    = 4;
    msg.f2    = 1;
    msg.items[0] = { 2, 7, 0, 0, 0, 0, 0 };
    CTestLogCapture log;
    Recv(&msg);
    EXPECT_TRUE(g_itemSeen.empty());
    EXPECT_EQ(nullptr, ItemInventoryFind(4)->m_equipSpec);
    EXPECT_FALSE(ItemCliIsInventoryListReady(4));
    // For an inventory not there either.
    msg.f1 = 5;
    Recv(&msg);
    EXPECT_TRUE(g_itemSeen.empty());
}

TEST_F(ItemCliMsgTest, TheRedefiningFormsSendNoChangeNotification) {
    struct Case {
        u32  id;
        bool notified;
    };
    const Case cases[] = { { 350, true }, { 351, false }, { 353, true }, { 354, false } };
    for (const Case & c : cases) {
        Item(5)->data.nameParam = 9;
        g_itemSeen.clear();
        ItemCliRecvMsg353 msg = {};
        msg.id  = c.id;
        msg.f1  = 5;
        msg.f2  = 1005;
        msg.f12[0] = (wchar_t)(WORD_VALUE_BASE + 1234);
        Recv(&msg);
        EXPECT_EQ(c.notified, !g_itemSeen.empty()) << c.id;
        // The plain form keeps the name parameter; the second makes a new record.
        EXPECT_EQ(c.notified ? 9u : 0u, ItemCliItemFind(5)->data.nameParam) << c.id;
        ItemCliReset();
    }
}

TEST_F(ItemCliMsgTest, DetailsGiveTheCodeAndTheName) {
    ASSERT_TRUE(ItemCliItemDefine(5, 1005, 0, 0, 0, 0, 0, 0, 0, nullptr));
    ItemCliRecvMsg352 msg = {};
    msg.id = 352;
    msg.f1 = 5;
    msg.f2 = 44;
    msg.f3 = 3;
    msg.f4[0] = (wchar_t)(WORD_VALUE_BASE + 1234);
    msg.f5    = 2;
    msg.items[0].f6 = 0x12345;
    msg.items[1].f6 = 0x23456;
    Recv(&msg);
    ItemClient::CItem * item = ItemCliItemFind(5);
    ASSERT_TRUE(item->IsDetailHigh());
    EXPECT_EQ(44u, item->data.defId);
    EXPECT_EQ(3u, item->data.quantity);
    ASSERT_EQ(3u, item->codeCount);
    EXPECT_EQ(0x23456u, item->code[1]);
    EXPECT_EQ(ITEM_CODE_TERMINATOR, item->code[2]);
    EXPECT_EQ(std::wstring(msg.f4), ItemText(item->data.encName));
    EXPECT_TRUE(g_itemSeen.empty());
}

TEST_F(ItemCliMsgTest, ACustomNameFillingItsFieldIsEnded) {
    Item(5);
    g_itemSeen.clear();
    ItemCliRecvMsg314 msg = { 314, 5, {} };
    for (unsigned i = 0; i < 32; ++i)
        msg.f2[i] = L'n';
    Recv(&msg);
    EXPECT_EQ(std::wstring(32, L'n'), ItemText(ItemCliItemFind(5)->customName));
    EXPECT_EQ(std::vector<ItemSeen>({ { UI_ITEM_CHANGED, { 5 } } }), g_itemSeen);
}

TEST_F(ItemCliMsgTest, PlainBroadcastsCarryTheirFields) {
    struct Case {
        std::vector<u32>      record;
        std::vector<ItemSeen> seen;
    };
    const Case cases[] = {
        { { 310, 4 }, { { 0x100000F3, { 4 } } } },
        { { 311, 4, 5 }, { { 0x100000F4, { 4, 5 } } } },
        { { 340, 4, 5, 6 }, { { 0x10000103, { 4, 5, 6 } } } },
        { { 347, 4, 4 }, { { 0x100000F7, { 4 } } } },
        { { 347, 4, 5 }, {} },
        { { 347, 0, 0 }, {} },
        { { 355, 1, 2, 2, 7, 8, 9 }, { { 0x100000FD, { 1, 2, 7, 8, 0 } } } },
        { { 362, 1, 2, 3, 7, 8, 9 }, { { 0x10000108, { 1, 2, 7, 8, 9 } } } },
        { { 356 }, { { 0x100000FE, {} } } },
        { { 359, 3 }, { { 0x10000101, { 3 } } } },
        { { 361, 3, 4 }, { { 0x10000109, { 3, 4 } } } },
        { { 365, 3 }, { { 0x1000010C, { 3 } } } },
        { { 317, 1, 2, 3 }, {} },
    };
    for (const Case & c : cases) {
        std::vector<u32> record(c.record);
        record.resize(600 / sizeof(u32));
        g_itemSeen.clear();
        Recv(record.data());
        EXPECT_EQ(c.seen, g_itemSeen) << c.record[0];
    }
}

TEST_F(ItemCliMsgTest, AListLongerThanItsThreePlacesIsRefused) {
    CTestLogCapture log;
    const u32 record[] = { 355, 1, 2, 4, 7, 8, 9 };
    Recv(record);
    EXPECT_TRUE(g_itemSeen.empty());
    EXPECT_EQ(1, ItemErrors(log, L"ItemCliRecv355"));
}

TEST_F(ItemCliMsgTest, InventoryMessagesBuildAndFillAnInventory) {
    const std::vector<std::vector<u32>> records = {
        { 324, 1, 0 },                  // the player's
        { 319, 1, ITEM_BAG_CLASS_BASIC, 0, 300, 4, 0 },
        { 320, 1, 500 },
        { 335, 1, 200 },
        { 321, 1, 70 },
    };
    Item(8);
    for (std::vector<u32> record : records) {
        record.resize(600 / sizeof(u32));
        Recv(record.data());
    }
    const u32 put[] = { 318, 1, 8, 300, 3 };
    Recv(put);
    EXPECT_EQ(300u, ItemCliGetGold());
    EXPECT_EQ(70u, ItemCliGetGoldStorage());
    ASSERT_NE(nullptr, ItemCliItemFind(8)->container);
    EXPECT_EQ(300u, ItemCliItemFind(8)->container->id);
    EXPECT_EQ(3u, ItemCliGetBagSlot(8));
    const u32 destroy[] = { 325, 1 };
    Recv(destroy);
    EXPECT_FALSE(ItemCliHasInventory());
}
