// ItemCliMsgFuzz: the game server's item messages decoded by the game channel's tables and applied to the item client's items, bags, books, files, market and loot timers.
#include "FuzzGameConn.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Text/Text.h"
#include "Game/Item/ItemCliInt.h"
#include "Game/Item/ItemCliMsg.h"
#include "Net/Msg/MsgConnInt.h"

void FuzzDownloadComplete ();

using namespace ItemClient;

// What the tables hold after any stream: records where their ids say, bags
// that name their items back, assignments with exactly one timer, and every
// table within its cap.
static void CheckTables () {
    ItemCliContext * context = ItemCliGetContext();
    FUZZ_CHECK(context);
    FUZZ_CHECK(context->m_itemArray.Count() <= ITEM_ID_LIMIT);
    unsigned assigned = 0;
    for (unsigned id = 0; id < context->m_itemArray.Count(); ++id) {
        CItem * item = context->m_itemArray[id];
        if (!item)
            continue;
        FUZZ_CHECK(item->id == id);
        FUZZ_CHECK(item->data.type < ITEM_TYPES);
        FUZZ_CHECK(item->data.profession <= ITEM_PROFESSION_NONE);
        if (item->container)
            FUZZ_CHECK(item->container->GetItem(item->data.slot) == item);
        if (item->IsDetailHigh())
            FUZZ_CHECK(item->code && item->code[item->codeCount - 1] == ITEM_CODE_TERMINATOR);
        if (item->IsAssigned()) {
            ++assigned;
            ItemTimer * timer = context->timers.HashFindDword(id);
            FUZZ_CHECK(timer && timer->m_list.Head() && !timer->m_list.Next(timer->m_list.Head()));
        }
    }
    unsigned timers = 0;
    for (ItemTimer * timer = context->timers.Head(); timer; timer = context->timers.Next(timer))
        ++timers;
    FUZZ_CHECK(timers == assigned);
    FUZZ_CHECK(context->books.Count() <= ITEM_BOOKS);
    for (ItemBook * book : context->books) {
        if (!book)
            continue;
        FUZZ_CHECK(book->columns.Count() <= ITEM_BOOK_COLUMNS_MAX);
        for (const ItemBookColumn & column : book->columns) {
            for (const wchar_t * text : column.texts) {
                unsigned chars = 0;
                while (text && text[chars])
                    FUZZ_CHECK(++chars <= 8);
            }
        }
    }
    FUZZ_CHECK(context->fileTable.fileCount <= ITEM_FILE_DEFS_MAX);
    FUZZ_CHECK(context->fileTable.pending.Count() <= ITEM_FILE_PENDING_MAX);
    FUZZ_CHECK(context->market.pending.Count() <= ITEM_MARKET_PENDING_MAX);
}

// The input: one byte choosing where the stream splits in two (scaled over
// its length), one byte of agent time (x 64 ms) run between the two pieces,
// one byte whose bit 0 turns file notification on and bit 1 completes the
// download after the stream, then the stream as the decoder sees it after
// deciphering.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 3 || size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        ItemCliRegister();
        ItemCliMsgRegister();
        ItemTypeTableInitDefaults();
        ItemTypeTableInitValues();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);
    if (data[2] & 1)
        ItemCliEnableFileNotify();

    MsgConn * conn = FuzzGameConnOpen();
    FuzzGameConnFeed(conn, data + 3, (unsigned)size - 3, data[0], (u32)data[1] * 64, CheckTables);
    FuzzGameConnClose(conn);
    if (data[2] & 2) {
        // Only a waiting item client hears of the completion.
        ItemClient::CFileTable & files      = ItemCliGetContext()->fileTable;
        bool            registered = files.callbackRegistered != 0;
        FUZZ_CHECK(registered || !files.pending.Count());
        FuzzDownloadComplete();
        FUZZ_CHECK(!files.pending.Count() && !files.callbackRegistered);
        for (ItemClient::CFileTable::FileDef * def = files.files.Head(); registered && def; def = files.files.Next(def))
            FUZZ_CHECK(def->present);
    }
    CheckTables();

    // A new game starts from empty tables; the books stay.
    ItemCliReset();
    ItemCliContext * context = ItemCliGetContext();
    FUZZ_CHECK(!context->m_itemArray.Count() && !context->timers.Head() && !context->inventoryTable.Head());
    FUZZ_CHECK(!context->fileTable.files.Head() && !context->market.pending.Count());

    AgentClear(1);
    TextFrameCleanup();
    PropContextSet(nullptr);
    PropContextDestroy(props);
    FuzzDownloadComplete();
    return 0;
}
