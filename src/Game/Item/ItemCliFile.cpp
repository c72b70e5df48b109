// ItemCliFile: the archive files items need, fetched once and told to the items that wait for them, and the book texts.
#include "Game/Item/ItemCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Download/Download.h"

#include <new>
#include <string.h>
#include <wchar.h>

using namespace ItemClient;

#define UI_MSG_ITEM_FILES_READY 0x10000107u    // {item}

// Item models and book pages are fetched ahead of the map's own files.
#define ITEM_FILE_REQUEST_FLAGS (DOWNLOAD_FLAG_HIGH_PRIORITY | DOWNLOAD_FLAG_NO_DEPENDS)
#define ITEM_COMPOSITE_REQUEST_FLAGS DOWNLOAD_FLAG_HIGH_PRIORITY

//============================================================================
// The file table
//============================================================================
void ItemCliFileTableInit (CFileTable * table) {
    table->files.HashSetSlotCount(8);
    PoolInit(&table->pool);
}

static void ItemCliFileCallback () {
    ItemCliContext * context = ItemCliGetContext();
    // The download outlives a context that ended while a batch was running.
    if (!context)
        return;
    CFileTable * table = &context->fileTable;
    if (table->notifyEnabled) {
        for (ItemId item : table->pending) {
            u32 record[] = { item };
            ItemCliBroadcast(UI_MSG_ITEM_FILES_READY, record, arrsize(record));
        }
    }
    for (CFileTable::FileDef * def = table->files.Head(); def; def = table->files.Next(def))
        def->present = 1;
    table->callbackRegistered = 0;
    table->pending.Free();
}

void ItemCliFileTableClear (CFileTable * table) {
    while (CFileTable::FileDef * def = table->files.Head()) {
        table->files.HashRemove(def);
        PoolFree(&table->pool, def);
    }
    table->fileCount = 0;
    table->notifyEnabled = 0;
    if (table->callbackRegistered) {
        DownloadRemoveCallback(ItemCliFileCallback);
        table->callbackRegistered = 0;
    }
    table->pending.Free();
}

void ItemCliFileTableDestroy (CFileTable * table) {
    ItemCliFileTableClear(table);
    table->scratch.Free();
    PoolFreeAll(&table->pool);
}

void ItemCliFileTableAdd (ItemId item, unsigned count, const u32 * fileIds) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    ASSERT(!count || fileIds);
    CFileTable * table = &context->fileTable;
    // Refused whole: a file taken in but not asked for would never be asked for.
    if (count > ITEM_FILE_DEFS_MAX - table->fileCount) {
        LogPrint(LOG_ERROR, "ItemCliFileTableAdd (item %u): %u files would pass the table's %u", item, count,
                 ITEM_FILE_DEFS_MAX);
        return;
    }
    bool anyNew = false;
    for (unsigned i = 0; i < count; ++i) {
        if (table->files.HashFindDword(fileIds[i]))
            continue;
        void *                block = PoolAlloc(&table->pool, sizeof(CFileTable::FileDef), __FILE__);
        CFileTable::FileDef * def   = new (block) CFileTable::FileDef();
        def->fileId                 = fileIds[i];
        table->files.HashAdd(def, HashDword(def->fileId));
        ++table->fileCount;
        anyNew = true;
    }
    if (!anyNew)
        return;
    DownloadRequest(count, fileIds, ITEM_FILE_REQUEST_FLAGS);
    if (!table->notifyEnabled)
        return;
    if (!table->callbackRegistered) {
        table->callbackRegistered = 1;
        DownloadAddCallback(ItemCliFileCallback, true);
    }
    // The callback may have run at once, with nothing active: it then told nobody.
    if (table->callbackRegistered && table->pending.Count() < ITEM_FILE_PENDING_MAX)
        table->pending.Add(item);
}

// LEAST STAND-IN: the composite's own file list is not read yet; its data file is what is fetched.
static unsigned CollectCompositeFiles (u32 compositeId, TArray<u32> * files) {
    (void)compositeId;
    files->Clear();
    return 0;
}

void ItemCliRequestCompositeFiles (u32 compositeId) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    TArray<u32> & files = context->fileTable.scratch;
    if (CollectCompositeFiles(compositeId, &files))
        DownloadRequest(files.Count(), files.Data(), ITEM_COMPOSITE_REQUEST_FLAGS);
}

void ItemCliEnableFileNotify () {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    context->fileTable.notifyEnabled = 1;
}

//============================================================================
// Books
//============================================================================
bool ItemCliBookSetTexts (u32 book, u32 column, const wchar_t * const texts[ITEM_BOOK_TEXTS], unsigned textChars) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    if (book >= ITEM_BOOKS || column >= ITEM_BOOK_COLUMNS_MAX) {
        LogPrint(LOG_ERROR, "ItemCliBookSetTexts (book %u, column %u): no book has this page", book, column);
        return false;
    }
    if (book >= context->books.Count())
        context->books.GrowZeroed(book + 1);
    ItemBook *& record = context->books[book];
    if (!record)
        record = new (MEM_ALLOCZ(sizeof(ItemBook))) ItemBook;
    if (column >= record->columns.Count())
        record->columns.GrowZeroed(column + 1);
    ItemBookColumn & entry = record->columns[column];
    for (unsigned i = 0; i < ITEM_BOOK_TEXTS; ++i) {
        MemFree(entry.texts[i]);
        entry.texts[i] = nullptr;
        // A text filling its field arrives without its end.
        size_t    chars = wcsnlen(texts[i], textChars);
        wchar_t * copy  = (wchar_t *)MEM_ALLOC((chars + 1) * sizeof(wchar_t));
        memcpy(copy, texts[i], chars * sizeof(wchar_t));
        copy[chars]    = 0;
        entry.texts[i] = copy;
    }
    return true;
}

void ItemCliBookTableDestroy () {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    for (ItemBook * book : context->books) {
        if (!book)
            continue;
        for (ItemBookColumn & column : book->columns) {
            for (wchar_t * text : column.texts)
                MemFree(text);
        }
        book->~ItemBook();
        MemFree(book);
    }
    context->books.Free();
}

bool ItemCliGetBookPage (ItemId id, unsigned column, const wchar_t * out[4]) {
    ASSERT(out);
    CItem * item = ItemCliItemGet(id);
    ASSERT_TEXT(item->IsDetailHigh(), "item->IsDetailHigh()");
    ItemCliContext * context = ItemCliGetContext();
    unsigned         book    = ItemCliGetBookIndex(id);
    for (unsigned i = 0; i < ITEM_BOOK_TEXTS; ++i)
        out[i] = nullptr;
    if (book >= context->books.Count() || !context->books[book] || column >= context->books[book]->columns.Count())
        return false;
    for (unsigned i = 0; i < ITEM_BOOK_TEXTS; ++i)
        out[i] = context->books[book]->columns[column].texts[i];
    return true;
}
