// ItemCliFileTest: the archive files items wait for, book texts, the market lists, loot assignment and PvP requirements, with the download's fake underneath.
#include "ItemCliFixture.h"

#include "Base/Rtl/Time.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstItem.h"
#include "Game/Download/DnFake.h"
#include "Game/Item/ItemCliMsg.h"

#include <math.h>
#include <string.h>

namespace {

#define UI_FILES_READY  0x10000107u
#define UI_MARKET_LIST  0x100000F5u

class ItemCliFileTest : public ItemCliFixture {
protected:
    void SetUp () override {
        ItemCliFixture::SetUp();
        TimeContextSet(TIME_EPOCH_2001 + (u64)kItemFileNow * TIME_FILETIME_PER_SECOND, 0);
    }

    // Seconds since 2001 on the context's clock.
    static constexpr u32 kItemFileNow = 800000000;


    // The file client has received and stored everything asked for.
    static void CompleteDownloads () {
        g_dnFake.progress.totalFileCount = 1;
        g_dnFake.progress.downloadIndex  = 1;
        g_dnFake.clientState             = FILECLI_STATE_DONE;
        DownloadPoll(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        u32 bytes = 0;
        DownloadGetStatus(&bytes);
    }

    static void Recv (const void * record) { ASSERT_TRUE(ItemCliMsgHandleForTest(record)); }

    static void File (ItemId item, u32 file) {
        ItemCliRecvMsg315 msg = { 315, item, file };
        Recv(&msg);
    }

    static ItemClient::CFileTable & Files () { return ItemCliGetContext()->fileTable; }

    static std::vector<ItemSeen> Seen (u32 msgId) {
        std::vector<ItemSeen> seen;
        for (const ItemSeen & s : g_itemSeen) {
            if (s.msgId == msgId)
                seen.push_back(s);
        }
        return seen;
    }

    static void Assign (ItemId item, u32 assignee, float seconds) {
        ItemCliRecvMsg309 msg = { 309, item, assignee, 0 };
        memcpy(&msg.f3, &seconds, sizeof(seconds));
        Recv(&msg);
    }

    static void Offer (ItemId item, u32 a) {
        ItemCliRecvMsg343 msg = { 343, item, a, 0, 0 };
        Recv(&msg);
    }

    static void SetList (u32 list, u32 value) {
        ItemCliRecvMsg344 msg = { 344, list, value };
        Recv(&msg);
    }

    static std::vector<ItemId> ListItems (u32 list) {
        std::vector<ItemId> items;
        if (ItemMarketList * record = ItemCliGetContext()->market.lists[list]) {
            for (const ItemMarketEntry & entry : record->entries)
                items.push_back(entry.item);
        }
        return items;
    }
};

u32 FileModWord (u32 id, u32 arg, u32 low) {
    return (id << 20) | (arg << 8) | low;
}

} // namespace

//============================================================================
// Files
//============================================================================
// File id 0 names no file: asked for, it would fail the whole request.
TEST_F(ItemCliFileTest, FileIdZeroIsNeverAskedFor) {
    ItemCliEnableFileNotify();
    File(7, 0);
    EXPECT_TRUE(g_dnFake.requests.empty());
    EXPECT_EQ(0u, Files().pending.Count());
    File(7, 0x5000);
    EXPECT_EQ(1u, g_dnFake.requests.size());
}

TEST_F(ItemCliFileTest, OneFileForTwoItemsIsFetchedOnceAndOnlyTheFirstWaits) {
    ItemCliEnableFileNotify();
    File(7, 0x5000);
    File(8, 0x5000);
    ASSERT_EQ(1u, g_dnFake.requests.size());
    EXPECT_EQ(std::vector<u32>({ 0x5000 }), g_dnFake.requests[0].baseIds);
    EXPECT_EQ(DownloadGetRequestFlags(DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_NO_DEPENDS),
              g_dnFake.requests[0].flags);
    EXPECT_EQ(std::vector<ItemId>({ 7 }), std::vector<ItemId>(Files().pending.begin(), Files().pending.end()));

    CompleteDownloads();
    EXPECT_EQ(std::vector<ItemSeen>({ { UI_FILES_READY, { 7 } } }), Seen(UI_FILES_READY));
    EXPECT_EQ(1u, Files().files.HashFindDword(0x5000)->present);
    EXPECT_EQ(0u, Files().pending.Count());
    EXPECT_EQ(0u, Files().callbackRegistered);

    // Known and present: nothing more is asked for, nobody waits.
    File(9, 0x5000);
    EXPECT_EQ(1u, g_dnFake.requests.size());
    EXPECT_EQ(0u, Files().pending.Count());
}

TEST_F(ItemCliFileTest, ACompletionWithNotificationOffMarksFilesPresentSilently) {
    // Files asked for before the map loaded wait for nobody.
    File(3, 0x4001);
    EXPECT_EQ(1u, g_dnFake.requests.size());
    EXPECT_EQ(0u, Files().pending.Count());
    EXPECT_EQ(0u, Files().callbackRegistered);

    ItemCliEnableFileNotify();
    File(4, 0x4002);
    EXPECT_EQ(1u, Files().callbackRegistered);
    // Notification turned off while the batch runs.
    Files().notifyEnabled = 0;
    CompleteDownloads();
    EXPECT_TRUE(Seen(UI_FILES_READY).empty());
    EXPECT_EQ(1u, Files().files.HashFindDword(0x4001)->present);
    EXPECT_EQ(1u, Files().files.HashFindDword(0x4002)->present);
    EXPECT_EQ(0u, Files().pending.Count());
}

TEST_F(ItemCliFileTest, TheResetForgetsFilesAndNotification) {
    ItemCliEnableFileNotify();
    File(4, 0x4002);
    ItemCliReset();
    EXPECT_EQ(0u, Files().fileCount);
    EXPECT_EQ(0u, Files().notifyEnabled);
    EXPECT_EQ(0u, Files().callbackRegistered);
    // The removed callback tells nobody of the old batch.
    CompleteDownloads();
    EXPECT_TRUE(Seen(UI_FILES_READY).empty());
    // The file is asked for again in the next game.
    File(4, 0x4002);
    EXPECT_EQ(2u, g_dnFake.requests.size());
}

TEST_F(ItemCliFileTest, FilesPastTheTablesCapAreRefusedWholeAndNotTakenIn) {
    std::vector<u32> files(ITEM_FILE_DEFS_MAX - 1);
    for (u32 i = 0; i < files.size(); ++i)
        files[i] = 0x100000 + i;
    ItemCliFileTableAdd(1, (unsigned)files.size(), files.data());
    ASSERT_EQ(1u, g_dnFake.requests.size());
    CTestLogCapture log;
    const u32 two[] = { 0x50, 0x51 };
    ItemCliFileTableAdd(2, 2, two);
    EXPECT_EQ(1, ItemErrors(log, L"ItemCliFileTableAdd"));
    EXPECT_EQ(1u, g_dnFake.requests.size());
    EXPECT_EQ(nullptr, Files().files.HashFindDword(0x50));
    EXPECT_EQ(ITEM_FILE_DEFS_MAX - 1, Files().fileCount);
    ItemCliFileTableAdd(3, 1, two + 1);
    EXPECT_EQ(2u, g_dnFake.requests.size());
    EXPECT_EQ(ITEM_FILE_DEFS_MAX, Files().fileCount);
}

TEST_F(ItemCliFileTest, AFileWordWithTheTopBitAsksForTheModelUnlessComposite) {
    struct Case {
        u32  fileWord;
        u32  flags;
        bool asked;
    };
    const Case cases[] = {
        { 0x80000123, 0, true },
        { 0x00000124, 0, false },
        { 0x80000125, ITEM_FLAG_COMPOSITE, false },
    };
    ItemId id = 20;
    for (const Case & c : cases) {
        g_dnFake.requests.clear();
        EXPECT_TRUE(ItemCliItemDefine(++id, c.fileWord, 0, 0, 0, 0, 0, c.flags, 0, nullptr));
        ASSERT_EQ(c.asked ? 1u : 0u, g_dnFake.requests.size()) << std::hex << c.fileWord;
        if (c.asked) {
            EXPECT_EQ(std::vector<u32>({ c.fileWord & 0x7FFFFFFF }), g_dnFake.requests[0].baseIds);
        }
    }
}

//============================================================================
// Books
//============================================================================
TEST_F(ItemCliFileTest, ABookItemAsksForItsPagesAndItsCover) {
    unsigned book = 0;
    while (book < ITEM_BOOKS && ConstItemGetBook(book)->pageFirst == ConstItemGetBook(book)->pageEnd)
        ++book;
    ASSERT_LT(book, (unsigned)ITEM_BOOKS);
    const ConstItemBook * record = ConstItemGetBook(book);
    std::vector<u32>      files;
    for (const ConstItemBookPage * page = record->pageFirst; page < record->pageEnd; ++page) {
        if (page->fileId)
            files.push_back(page->fileId);
    }
    if (record->fileId)
        files.push_back(record->fileId);

    struct Case {
        u32  type;
        u32  bookValue;
        bool asked;
        int  errors;
    };
    const Case cases[] = {
        { ITEM_TYPE_BOOK, book, true, 0 },
        { 0, book, false, 0 },                      // not a book
        { ITEM_TYPE_BOOK, ITEM_BOOKS, false, 0 },   // the book of none
        { ITEM_TYPE_BOOK, 0x3FFFF, false, 1 },      // -1
        { ITEM_TYPE_BOOK, ITEM_BOOKS + 1, false, 1 },
    };
    const wchar_t name[] = { (wchar_t)(WORD_VALUE_BASE + 1234), 0 };
    for (const Case & c : cases) {
        ItemCliReset();
        g_dnFake.requests.clear();
        CTestLogCapture log;
        const u32 code[] = { FileModWord(647, 0, 0) | c.bookValue };
        ASSERT_TRUE(ItemCliItemDefine(40, 1040, c.type, 0, 0, 0, 0, 0, 0, nullptr));
        ASSERT_TRUE(ItemCliItemSetDetails(40, 1, 1, name, arrsize(code), code));
        ASSERT_EQ(c.asked ? 1u : 0u, g_dnFake.requests.size()) << c.type << " " << c.bookValue;
        if (c.asked) {
            EXPECT_EQ(files, g_dnFake.requests[0].baseIds);
        }
        EXPECT_EQ(c.errors, ItemErrors(log, L"ItemCliItemSetDetails")) << c.bookValue;
    }
}

TEST_F(ItemCliFileTest, BookTextsArriveByBookAndColumnAndFullFieldsAreEnded) {
    ItemCliRecvMsg312 msg = { 312, 5, 2, {}, {}, {}, {} };
    for (unsigned i = 0; i < 8; ++i)
        msg.f3[i] = (wchar_t)(L'a' + i);            // fills its field: no end
    msg.f4[0] = L'x';
    Recv(&msg);

    const wchar_t name[] = { (wchar_t)(WORD_VALUE_BASE + 1234), 0 };
    const u32     code[] = { FileModWord(647, 0, 5) };
    ASSERT_TRUE(ItemCliItemDefine(30, 1030, 0, 0, 0, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(ItemCliItemSetDetails(30, 1, 1, name, arrsize(code), code));
    const wchar_t * texts[4];
    ASSERT_TRUE(ItemCliGetBookPage(30, 2, texts));
    EXPECT_EQ(L"abcdefgh", ItemText(texts[0]));
    EXPECT_EQ(L"x", ItemText(texts[1]));
    EXPECT_EQ(L"", ItemText(texts[2]));
    // A column not sent yet: nothing, and out is zeroed.
    EXPECT_FALSE(ItemCliGetBookPage(30, 3, texts));
    EXPECT_EQ(nullptr, texts[0]);
    // The reset keeps the books.
    ItemCliReset();
    ASSERT_TRUE(ItemCliItemDefine(30, 1030, 0, 0, 0, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(ItemCliItemSetDetails(30, 1, 1, name, arrsize(code), code));
    EXPECT_TRUE(ItemCliGetBookPage(30, 2, texts));
}

TEST_F(ItemCliFileTest, BookPlacesPastTheBooksAreRefusedWithoutGrowingTheTable) {
    struct Case {
        u32 book, column;
    };
    const Case cases[] = { { ITEM_BOOKS, 0 }, { 0xFFFFFFFF, 0 }, { 0, ITEM_BOOK_COLUMNS_MAX }, { 1, 0x7FFFFFFF } };
    for (const Case & c : cases) {
        CTestLogCapture log;
        ItemCliRecvMsg312 msg = { 312, c.book, c.column, {}, {}, {}, {} };
        Recv(&msg);
        EXPECT_EQ(1, ItemErrors(log, L"ItemCliBookSetTexts")) << c.book << " " << c.column;
        // Nothing is made for a refused place.
        EXPECT_EQ(0u, ItemCliGetContext()->books.Count());
    }
}

//============================================================================
// Market
//============================================================================
TEST_F(ItemCliFileTest, AListTakesThePendingEntriesAndAnEmptyOneEmptiesIt) {
    Offer(11, 1);
    Offer(12, 2);
    SetList(2, 40);
    EXPECT_EQ(std::vector<ItemId>({ 11, 12 }), ListItems(2));
    EXPECT_EQ(40u, ItemCliGetContext()->market.lists[2]->value);
    EXPECT_EQ(0u, ItemCliGetContext()->market.pending.Count());

    g_itemSeen.clear();
    SetList(2, 41);
    EXPECT_TRUE(ListItems(2).empty());
    EXPECT_EQ(41u, ItemCliGetContext()->market.lists[2]->value);
    EXPECT_EQ(std::vector<ItemSeen>({ { UI_MARKET_LIST, { 2 } } }), Seen(UI_MARKET_LIST));
}

TEST_F(ItemCliFileTest, AnEntryKeepsTheTimeItWasOffered) {
    ItemCliRecvMsg343 msg = { 343, 12, 0, 0, 600 };
    Recv(&msg);
    SetList(0, 0);
    EXPECT_EQ(kItemFileNow - 600, ItemCliGetContext()->market.lists[0]->entries[0].time);
}

TEST_F(ItemCliFileTest, AListPastTheSixIsRefusedAndThePendingEntriesWait) {
    Offer(11, 1);
    for (u32 list : { 6u, 255u }) {
        CTestLogCapture log;
        SetList(list, 1);
        EXPECT_EQ(1, ItemErrors(log, L"ItemCliMarketSetList")) << list;
    }
    EXPECT_TRUE(Seen(UI_MARKET_LIST).empty());
    SetList(5, 0);
    EXPECT_EQ(std::vector<ItemId>({ 11 }), ListItems(5));
}

TEST_F(ItemCliFileTest, ARedefinitionTakesTheItemsFirstEntryOutOfEveryList) {
    Item(11);
    Offer(11, 1);
    Offer(12, 2);
    Offer(11, 3);
    SetList(0, 0);
    Offer(11, 4);
    SetList(3, 0);
    g_itemSeen.clear();
    ItemCliRecvMsg351 msg = { 351, 11, 1011, 0, 0, 0, 0, 0, 0, 0 };
    Recv(&msg);
    EXPECT_EQ(std::vector<ItemId>({ 12, 11 }), ListItems(0));
    EXPECT_EQ(3u, ItemCliGetContext()->market.lists[0]->entries[1].a);
    EXPECT_TRUE(ListItems(3).empty());
    EXPECT_EQ(std::vector<ItemSeen>({ { UI_MARKET_LIST, { 0 } }, { UI_MARKET_LIST, { 3 } } }), Seen(UI_MARKET_LIST));
    // The plain definition leaves the lists alone.
    g_itemSeen.clear();
    ItemCliRecvMsg350 plain = { 350, 12, 1012, 0, 0, 0, 0, 0, 0, 0 };
    Recv(&plain);
    EXPECT_EQ(std::vector<ItemId>({ 12, 11 }), ListItems(0));
    EXPECT_TRUE(Seen(UI_MARKET_LIST).empty());
}

TEST_F(ItemCliFileTest, TheResetFreesEveryListAndTellsEach) {
    SetList(1, 0);
    SetList(4, 0);
    Offer(11, 1);
    g_itemSeen.clear();
    ItemCliReset();
    EXPECT_EQ(std::vector<ItemSeen>({ { UI_MARKET_LIST, { 1 } }, { UI_MARKET_LIST, { 4 } } }), Seen(UI_MARKET_LIST));
    EXPECT_EQ(0u, ItemCliGetContext()->market.pending.Count());
    for (u32 list = 0; list < ITEM_MARKET_LISTS; ++list)
        EXPECT_EQ(nullptr, ItemCliGetContext()->market.lists[list]);
}

//============================================================================
// Loot assignment
//============================================================================
TEST_F(ItemCliFileTest, AssigningAnAssignedItemAgainCountsFromNow) {
    Item(5);
    Assign(5, 77, 10.0f);
    Advance(6000);
    Assign(5, 78, 10.0f);
    ItemTimer * timer = ItemCliTimerFind(5);
    ASSERT_NE(nullptr, timer);
    EXPECT_EQ(78u, timer->assignee);
    ASSERT_NE(nullptr, timer->m_list.Head());
    EXPECT_EQ(nullptr, timer->m_list.Next(timer->m_list.Head()));
    // The first delay would have ended here.
    Advance(6000);
    EXPECT_TRUE(ItemCliItemFind(5)->IsAssigned());
    Advance(3999);
    EXPECT_TRUE(ItemCliItemFind(5)->IsAssigned());
    Advance(1);
    EXPECT_FALSE(ItemCliItemFind(5)->IsAssigned());
    EXPECT_EQ(nullptr, ItemCliTimerFind(5));
}

TEST_F(ItemCliFileTest, SecondsRoundToTheNearestMillisecond) {
    struct Case {
        float seconds;
        u32   ms;       // 0: free at once
    };
    const Case cases[] = { { 0.0026f, 3 }, { 0.0024f, 2 }, { 0.0006f, 1 }, { 0.0004f, 0 }, { 0.0f, 0 } };
    Item(5);
    for (const Case & c : cases) {
        Assign(5, 1, c.seconds);
        if (c.ms) {
            Advance(c.ms - 1);
            EXPECT_TRUE(ItemCliItemFind(5)->IsAssigned()) << c.seconds;
            Advance(1);
        }
        EXPECT_FALSE(ItemCliItemFind(5)->IsAssigned()) << c.seconds;
        EXPECT_EQ(nullptr, ItemCliTimerFind(5)) << c.seconds;
    }
}

TEST_F(ItemCliFileTest, EndingAnAssignmentFreesTheLootAndItsTimer) {
    Item(5);
    Assign(5, 1, 10.0f);
    ItemCliRecvMsg345 msg = { 345, 5, 0 };
    Recv(&msg);
    EXPECT_FALSE(ItemCliItemFind(5)->IsAssigned());
    EXPECT_EQ(nullptr, ItemCliTimerFind(5));
    // Not assigned: nothing happens.
    ItemCliEndAssignment(5);
    EXPECT_FALSE(ItemCliItemFind(5)->IsAssigned());
}

TEST_F(ItemCliFileTest, LootTimesThatNoTimerCanHoldAreRefused) {
    Item(5);
    const float cases[] = { -1.0f, -0.001f, NAN, INFINITY, -INFINITY, 5.0e6f };
    for (float seconds : cases) {
        CTestLogCapture log;
        Assign(5, 1, seconds);
        EXPECT_EQ(1, ItemErrors(log, L"ItemCliAssign")) << seconds;
        EXPECT_FALSE(ItemCliItemFind(5)->IsAssigned()) << seconds;
        EXPECT_EQ(nullptr, ItemCliTimerFind(5)) << seconds;
    }
}

TEST_F(ItemCliFileTest, LootThatIsUnknownOrWithoutDetailsIsRefused) {
    ASSERT_TRUE(ItemCliItemDefine(6, 1006, 0, 0, 0, 0, 0, 0, 0, nullptr));
    for (ItemId id : { 6u, 99u, 0u }) {
        CTestLogCapture log;
        Assign(id, 1, 5.0f);
        EXPECT_EQ(1, ItemErrors(log, L"ItemCliAssign")) << id;
        EXPECT_EQ(nullptr, ItemCliTimerFind(id));
    }
    EXPECT_FALSE(ItemCliItemFind(6)->IsAssigned());
}

//============================================================================
// PvP requirements
//============================================================================
TEST_F(ItemCliFileTest, TheRequirementIsTheFirstOutrightWordElseTheLastWeakOne) {
    struct Case {
        std::vector<u32> code;
        bool             result;
        u32              attribute, value;
    };
    const Case cases[] = {
        { { FileModWord(1, 7, 3), FileModWord(9, 1, 1), FileModWord(633, 12, 9), FileModWord(633, 13, 10) }, true, 12, 9 },
        { { FileModWord(1, 4, 2), FileModWord(1, 5, 6) }, false, 5, 6 },
        { { FileModWord(633, 20, 11), FileModWord(1, 4, 2) }, true, 20, 11 },
        { { FileModWord(9, 4, 2) }, false, CHAR_ATTRIBS, 0 },
        { {}, false, CHAR_ATTRIBS, 0 },
    };
    for (const Case & c : cases) {
        u32 attribute = 99, value = 99;
        EXPECT_EQ(c.result, ItemCliCodeGetRequirement((unsigned)c.code.size(), c.code.data(), &attribute, &value));
        EXPECT_EQ(c.attribute, attribute);
        EXPECT_EQ(c.value, value);
    }
    // The items' own codes name theirs outright.
    u32 attribute = 0, value = 0;
    EXPECT_TRUE(ItemCliPvpItemGetRequirement(1, &attribute, &value));
    EXPECT_LT(attribute, CHAR_ATTRIBS);
}
