// ItemPeerTest: the item messages of the scripted game peer and the player's item commands as the peer reads them, over a real game connection. The peer runs beside the tests (CTest entry ItemPeerTests); without it they skip.
#include "Engine/Event/EventTestDrive.h"
#include "Game/Item/ItemCli.h"
#include "Game/Item/ItemCliForTest.h"
#include "Game/Item/ItemCliInt.h"
#include "Game/Item/ItemCliMsg.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcGamePeerFixture.h"
#include "ItemCliFixture.h"
#include "Net/Msg/Msg.h"
#include "TestUtil.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

bool g_itemPeerTransferred;

void ItemPeerOnPost (const EventInfo *, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code == GC_KIND_TRANSFER)
        g_itemPeerTransferred = true;
}

// The marker value of message 310 that closes each script: every message
// before it has been handled once its broadcast is seen.
const u32 ITEM_PEER_MARK = 0x4D41524B;

// A game connection to the peer on a driven main context whose property
// context holds the item client.
class ItemPeerTest : public EventDriveTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&peer, "VD_GAME_PEER"))
            GTEST_SKIP() << "VD_GAME_PEER is not set: the game peer runs in ItemPeerTests";
        ASSERT_EQ(PeerCommand(&peer, "RESET"), "OK");
        g_itemPeerTransferred = false;
        g_itemSeen.clear();
        ItemCliRegister();
        GameEnsureReceives(309, ItemCliMsgRegister);
        ItemCliSetBroadcastForTest(ItemRecordBroadcast);
        queue   = GameClientStart(&drive, ExeAddrGetPort(&peer.clientAddr), [] {
            EventSetHandler(EVENT_POST, ItemPeerOnPost, 2);
            EventSetHandler(EVENT_POST, GcSrvCallback, 1);
        });
        started = true;
        std::string connect = GameConnectToPeer(&drive, queue, &peer);
        ASSERT_EQ(connect.rfind("MSG CONNECT x", 0), 0u) << connect;
        ASSERT_TRUE(GameTurnUntil(&drive, queue, [] { return g_itemPeerTransferred; }));
        ASSERT_NE(GcGetGameConn(), nullptr);
    }

    void TearDown () override {
        if (started)
            GameClientStop(&drive, queue);
        EventDriveTest::TearDown();
        ItemCliSetBroadcastForTest(nullptr);
        if (peer.sock != ~(uintptr_t)0)
            PeerCommand(&peer, "RESET");
        PeerControlClose(&peer);
    }

    // The peer sends the messages in order, then the marker; returns once
    // the client has handled them all, with what they broadcast.
    std::vector<ItemSeen> Script (const std::vector<std::string> & lines) {
        InTurn([] { g_itemSeen.clear(); });
        for (const std::string & line : lines)
            EXPECT_EQ(PeerCommand(&peer, "SEND " + line), "OK") << line;
        EXPECT_EQ(PeerCommand(&peer, "SEND 310 " + std::to_string(ITEM_PEER_MARK)), "OK");
        const ItemSeen mark = { 0x100000F3, { ITEM_PEER_MARK } };
        bool           seen = GameTurnUntil(&drive, queue, [&] {
            return !g_itemSeen.empty() && g_itemSeen.back() == mark;
        });
        EXPECT_TRUE(seen) << "the marker never arrived";
        std::vector<ItemSeen> result;
        InTurn([&] { result.assign(g_itemSeen.begin(), g_itemSeen.end() - (seen ? 1 : 0)); });
        return result;
    }

    void InTurn (std::function<void()> fn) { GameInTurn(&drive, queue, std::move(fn)); }

    std::string PeerNextMessage () { return GamePeerNextMessage(&drive, queue, &peer, 2000); }

    // Message 353: an item of the type with details (quantity, no code).
    static std::string Define (ItemId item, u32 type, u32 quantity) {
        const wchar_t name[] = { (wchar_t)(WORD_VALUE_BASE + 1234), 0 };
        return "353 " + std::to_string(item) + " " + std::to_string(1000 + item) + " " + std::to_string(type) +
               " 0 0 0 0 0 0 " + std::to_string(500 + item) + " " + std::to_string(quantity) + " " + PeerText(name) +
               " 0";
    }

    // The player's inventory 1 with basic bags 300 + slot of the sizes given.
    static std::vector<std::string> Bags (std::initializer_list<u32> sizes) {
        std::vector<std::string> lines = { "324 1 0" };
        u32                      slot  = 0;
        for (u32 size : sizes) {
            lines.push_back("319 1 1 " + std::to_string(slot) + " " + std::to_string(300 + slot) + " " +
                            std::to_string(size) + " 0");
            ++slot;
        }
        return lines;
    }

    static std::string Put (ItemId item, u32 bag, u32 slot) {
        return "318 1 " + std::to_string(item) + " " + std::to_string(bag) + " " + std::to_string(slot);
    }

    PeerControl peer;
    MsgQueue *  queue   = nullptr;
    bool        started = false;
};

std::vector<std::string> ItemPeerJoin (std::vector<std::string> a, const std::vector<std::string> & b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

//============================================================================
// Messages received
//============================================================================
TEST_F(ItemPeerTest, Kind2Of316BroadcastsNothingAndKind3ReachesTheWeaponBar) {
    EXPECT_TRUE(Script({ "316 2 9" }).empty());
    EXPECT_EQ(Script({ "316 3 9" }), (std::vector<ItemSeen>{ { 0x100000EA, { 0, 9 } } }));
}

TEST_F(ItemPeerTest, Message349WithBothZeroDoesNothingAndWithNoNewItemOnlyReplaces) {
    Script({ Define(8, 0, 1) });
    EXPECT_TRUE(Script({ "349 0 0" }).empty());
    InTurn([] { EXPECT_TRUE(ItemCliExists(8)); });
    EXPECT_EQ(Script({ "349 0 8" }), (std::vector<ItemSeen>{ { 0x100000F9, { 8 } } }));
    InTurn([] { EXPECT_FALSE(ItemCliExists(8)); });
}

TEST_F(ItemPeerTest, AQuantityOf70000Stores4464) {
    Script({ Define(5, 0, 1) });
    EXPECT_EQ(Script({ "313 5 70000" }), (std::vector<ItemSeen>{ { 0x10000106, { 5 } } }));
    InTurn([] { EXPECT_EQ(4464u, ItemCliGetQuantity(5)); });
}

TEST_F(ItemPeerTest, Message333ForAnUnknownItemIsConsumedAndTheConnectionReadsOn) {
    CTestLogCapture log;
    Script(Bags({ 4 }));
    EXPECT_TRUE(Script({ "333 1 99" }).empty());
    EXPECT_EQ(0, ItemErrors(log, L"Item"));
}

TEST_F(ItemPeerTest, Message348WithoutASpecificationRecordChangesNothing) {
    EXPECT_TRUE(Script({ "324 4 1", "348 4 1 2 7 0 0 0 0 0" }).empty());
    InTurn([] {
        EXPECT_EQ(nullptr, ItemInventoryFind(4)->m_equipSpec);
        EXPECT_FALSE(ItemCliIsInventoryListReady(4));
    });
}

TEST_F(ItemPeerTest, TheTextsOfABookArriveAndThePageShowsThem) {
    Script({ "312 5 2 sone stwo s sfour" });
    InTurn([] {
        ItemCliContext * context = ItemCliGetContext();
        ASSERT_GT(context->books.Count(), 5u);
        ASSERT_NE(nullptr, context->books[5]);
        ASSERT_EQ(3u, context->books[5]->columns.Count());
        EXPECT_EQ(L"one", ItemText(context->books[5]->columns[2].texts[0]));
        EXPECT_EQ(L"four", ItemText(context->books[5]->columns[2].texts[3]));
    });
}

//============================================================================
// Commands sent
//============================================================================
TEST_F(ItemPeerTest, EquipBagSendsTheBagSlotPlusOne) {
    Script({ Define(7, ITEM_TYPE_BAG, 1) });
    InTurn([] { ItemCliEquipBag(7, -1); });
    EXPECT_EQ(PeerNextMessage(), "MSG 107 7 0");
    InTurn([] { ItemCliEquipBag(7, 3); });
    EXPECT_EQ(PeerNextMessage(), "MSG 107 7 4");
}

TEST_F(ItemPeerTest, MoveItemToSlot21SendsBag0AndToAMissingBagNothing) {
    Script(ItemPeerJoin(Bags({ 4 }), { Define(8, 0, 1) }));
    InTurn([] { ItemCliMoveItem(8, 2, ITEM_BAG_SLOT_NONE, 5); });
    EXPECT_EQ(PeerNextMessage(), "MSG 103 8 2 0 5");
    InTurn([] { ItemCliMoveItem(8, 0, 0, 1); });
    EXPECT_EQ(PeerNextMessage(), "MSG 103 8 0 300 1");
    InTurn([] {
        ItemCliMoveItem(8, 0, 3, 1);     // no bag in slot 3
        ItemCliSendCommand120();
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 120");
}

TEST_F(ItemPeerTest, SplittingMoreThanTheStackOrIntoItsOwnSlotSendsNothing) {
    Script(ItemPeerJoin(Bags({ 4, 4 }), { Define(8, 0, 5), Put(8, 300, 1) }));
    InTurn([] {
        EXPECT_FALSE(ItemCliSendItemCommand117(8, 6, 1, 0));
        EXPECT_FALSE(ItemCliSendItemCommand117(8, 5, 0, 1));
        EXPECT_FALSE(ItemCliSendItemCommand117(8, 1, 2, 0));   // no bag in slot 2
        EXPECT_TRUE(ItemCliSendItemCommand117(8, 5, 1, 3));
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 117 8 5 301 3");
}

TEST_F(ItemPeerTest, MovingAStackWithEveryBasicBagFullSendsNothing) {
    std::vector<std::string> lines = Bags({ 1, 1, 1, 1, 1 });
    for (u32 slot = 0; slot < 5; ++slot) {
        lines.push_back(Define(10 + slot, 0, 1));
        lines.push_back(Put(10 + slot, 300 + slot, 0));
    }
    lines.push_back(Define(20, 0, 1));
    Script(lines);
    InTurn([] {
        EXPECT_FALSE(ItemCliSendItemCommand114(20, -1, 0));
        ItemCliSendCommand121();
    });
    EXPECT_EQ(PeerNextMessage(), "MSG 121");
    // Room in the third bag: the first with room takes it.
    Script({ "333 1 12" });
    InTurn([] { EXPECT_TRUE(ItemCliSendItemCommand114(20, -1, 0)); });
    EXPECT_EQ(PeerNextMessage(), "MSG 114 20 302 0");
}

TEST_F(ItemPeerTest, DyeingWithFourDyesSendsTheFourIds) {
    Script({ Define(5, 0, 1), Define(11, 0, 1), Define(12, 0, 1), Define(13, 0, 1), Define(14, 0, 1) });
    InTurn([] {
        const ItemId dyes[] = { 11, 12, 13, 14 };
        ItemCliDyeItem(5, 4, dyes);
    });
    const u32 ids[] = { 11, 12, 13, 14 };
    EXPECT_EQ(PeerNextMessage(), "MSG 106 5 " + PeerBytes(ids, sizeof(ids)));
}

TEST_F(ItemPeerTest, APvpPieceForSlot9IsSentWithItsUnlocksNarrowed) {
    Script({ "324 1 0" });
    InTurn([] {
        const u32 unlocks[] = { 389, 2 };
        ItemCliCreatePvpItem(1, 339, 2, unlocks, 7, ITEM_EQUIP_SLOTS, 255);
    });
    const u16 ids[] = { 389, 2 };
    EXPECT_EQ(PeerNextMessage(), "MSG 134 1 339 " + PeerBytes(ids, sizeof(ids)) + " 7 9 255");
}

TEST_F(ItemPeerTest, PlainCommandsCarryTheirFields) {
    Script(ItemPeerJoin(Bags({ 4 }), { Define(5, 0, 1), Define(6, 0, 1) }));
    struct Case {
        std::function<void()> send;
        std::string           seen;
    };
    const Case cases[] = {
        { [] { ItemCliSendItemCommand101(5); }, "MSG 101 5" },
        { [] { ItemCliSendItemCommand102(5, 6, 17); }, "MSG 102 5 6 17" },
        { [] { ItemCliDestroyItem(6); }, "MSG 105 6" },
        { [] { ItemCliApplyItemTo(5, 6); }, "MSG 108 5 6" },
        { [] { ItemCliUseSkillTome(5, 3400); }, "MSG 109 5 3400" },
        { [] { ItemCliUseItem(6); }, "MSG 112 6" },
        { [] { ItemCliSendItemCommand116(0, 9); }, "MSG 116 0 9" },
        { [] { ItemCliMoveToInventory(1, 5, 6); }, "MSG 119 1 5 6" },
        { [] { ItemCliSendCommand122(); }, "MSG 122" },
        { [] { ItemCliSendItemCommand123(200); }, "MSG 123 200" },
        { [] { ItemCliTransferGold(900, 100); }, "MSG 124 900 100" },
        { [] { ItemCliSendItemCommand126(5); }, "MSG 126 5" },
        { [] { ItemCliApplyUpgrade(2, 6); }, "MSG 127 2 6" },
        { [] { ItemCliSendToInventory(1, 5); }, "MSG 128 1 5" },
        { [] { ItemCliSendCommand129(); }, "MSG 129" },
        { [] { ItemCliSendCommand130(); }, "MSG 130" },
        { [] { ItemCliSetEquipColor(8, 13); }, "MSG 132 8 13" },
        { [] { ItemCliRequestInventoryList(1); }, "MSG 133 1" },
    };
    for (const Case & c : cases) {
        InTurn(c.send);
        EXPECT_EQ(PeerNextMessage(), c.seen);
    }
}
