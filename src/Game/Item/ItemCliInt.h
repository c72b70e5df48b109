// ItemCliInt: the item client's context, item and bag records and inventories, shared by its own files and its message handlers.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Game/Item/ItemCli.h"
#include "Game/Item/ItemName.h"
#include "Game/Item/ItemTimer.h"

// Item ids come from the server and size the item table: larger ones are refused.
#define ITEM_ID_LIMIT        0x10000u
// Bag sizes come from the server and size each bag's slot array.
#define ITEM_BAG_SIZE_MAX    256u
// Bags held at once, over all inventories: bag ids come from the server.
#define ITEM_BAG_COUNT_MAX   1024u
// Archive files the file table keeps until the reset: file ids come from the server.
#define ITEM_FILE_DEFS_MAX   0x20000u
// Items waiting at once for their files to arrive.
#define ITEM_FILE_PENDING_MAX ITEM_ID_LIMIT
// Columns of one book: the server's column is a byte.
#define ITEM_BOOK_COLUMNS_MAX 256u
// Market entries collected before a list takes them.
#define ITEM_MARKET_PENDING_MAX 4096u
#define ITEM_MARKET_LISTS    6u

enum {
    ITEM_BAG_CLASS_BASIC   = 1,
    ITEM_BAG_CLASS_EQUIP   = 2,
    ITEM_BAG_CLASS_SLOT6   = 3,
    ITEM_BAG_CLASS_STORAGE = 4,
    ITEM_BAG_CLASS_SLOT5   = 5,
    ITEM_BAG_CLASS_UNSET   = 7,
};

struct ItemInventory;

namespace ItemClient {

struct CBag;

struct CItem {
    ItemId     id;
    AgentId    agent;       // the world agent showing it on the ground, 0 when none
    CBag *     bag;         // the bag it provides while in use
    CBag *     container;   // the bag it lies in
    u32 *      code;        // modifier words ending with ITEM_CODE_TERMINATOR; null until detail-high
    u32        codeCount;   // the terminator included
    wchar_t *  customName;
    ItemData   data;

    bool IsAssigned () const { return (data.internalFlags & ITEM_FLAG_INTERNAL_ASSIGNED) != 0; }
    bool IsDetailHigh () const { return (data.internalFlags & ITEM_FLAG_INTERNAL_DETAIL_HIGH) != 0; }
    bool IsInInventory () const { return (data.internalFlags & ITEM_FLAG_INTERNAL_INVENTORY) != 0; }
    CBag * GetBag () const { return bag; }
};

struct CBag {
    u32             index;          // in m_bagArray
    u32             bagClass;
    u32             bagSlot;        // 0..20, ITEM_BAG_SLOT_NONE for the equipment bag
    u32             id;
    CItem *         bagItem;
    u32             itemCount;
    ItemInventory * inventory;
    TArray<CItem *> items;          // one per slot

    unsigned Size () const { return items.Count(); }
    CItem *  GetItem (unsigned slot) const { return slot < items.Count() ? items[slot] : nullptr; }
};

} // namespace ItemClient

struct ItemInventory {
    u32                 id;
    ItemClient::CBag *  m_bag[ITEM_BAG_SLOTS];
    ItemClient::CBag *  m_bagEquip;
    ItemClient::CItem * heldItem;
    u32                 storageBagCount;
    struct {
        ItemClient::CItem * primary;
        ItemClient::CItem * secondary;
    } sets[ITEM_PLAYER_EQUIP_SETS];
    u32                 activeSet;
    ItemEquipSpec *     m_equipSpec;
    u32                 foreign;
    u32                 gold;
    u32                 storageGold;
    THashLink           hashLink;

    u32 GetValue () const { return id; }
};

namespace ItemClient {

// The archive files items needed, each requested once until the reset.
struct CFileTable {
    // Present once a download batch that followed it completed.
    struct FileDef {
        u32       fileId;
        u32       present;
        THashLink hashLink;

        u32 GetValue () const { return fileId; }
    };

    HASH_DECL(FileDef, hashLink) files;
    u32                          fileCount;
    Pool                         pool;
    TArray<u32>                  scratch;        // composite files on their way to the download
    TArray<ItemId>               pending;        // items told when their files are in
    u32                          callbackRegistered;
    u32                          notifyEnabled;
};

} // namespace ItemClient

#define ITEM_BOOK_TEXTS 4

struct ItemBookColumn {
    wchar_t * texts[ITEM_BOOK_TEXTS];   // owned coded texts; null: empty
};

struct ItemBook {
    TArray<ItemBookColumn> columns;
};

// Books by book index; null: no texts yet.
typedef TArray<ItemBook *> ItemBookTable;

struct ItemMarketEntry {
    ItemId item;
    u32    a;
    u32    b;
    u32    time;        // seconds since 2001 when the entry was offered
};

struct ItemMarketList {
    TArray<ItemMarketEntry> entries;
    u32                     value;
};

struct ItemMarket {
    TArray<ItemMarketEntry> pending;
    ItemMarketList *        lists[ITEM_MARKET_LISTS];   // null until first used
};

struct ItemCliContext {
    HASH_DECL(ItemTimer, hashLink)          timers;         // assignment timers by ItemId
    TArray<ItemClient::CBag *>              m_bagArray;
    TArray<unsigned>                        freeBagIndices; // the last freed is taken first
    Pool                                    bagPool;
    ItemBookTable                           books;
    ItemClient::CFileTable                  fileTable;
    TArray<ItemClient::CItem *>             m_itemArray;    // by ItemId; null: unknown
    Pool                                    itemPool;
    HASH_DECL(ItemInventory, hashLink)      inventoryTable;
    ItemInventory *                         playerInventory;
    ItemNameBuilder                         nameBuilder;
    ItemMarket                              market;
};

ItemCliContext *    ItemCliGetContext ();
// Null when the id is not in the table (no assertion).
ItemClient::CItem * ItemCliItemFind (ItemId id);
// The table's record; a fatal assertion with text when the id is unknown.
ItemClient::CItem * ItemCliItemGet (ItemId id, const char * text = "item");

// Sends a message record on the game connection (nothing without one).
void ItemCliSend (unsigned bytes, const void * record);
// The player's own inventory; a fatal assertion ("inventory") without one.
ItemInventory * ItemCliPlayerInventory ();

// Broadcasts to the windows: the record is 32-bit words living during the call.
void ItemCliBroadcast (u32 msgId, const u32 * words, unsigned count);

//============================================================================
// Timers
//============================================================================
ItemTimer * ItemCliTimerFind (u32 key);
// Finds or makes the assignment timer of the key, then adds the entry.
ItemTimer * ItemCliTimerGet (u32 key, u32 entryKey, u32 delayMs, u32 data);

//============================================================================
// Item records (run by the item messages). Each returns false, after one
// Error line naming the operation, when the server's values are refused.
//============================================================================
ItemClient::CItem * ItemCliItemCreate (ItemId id);
// *existed tells whether the id was known before.
bool ItemCliItemDefine (ItemId id, u32 fileIdWord, u32 type, u32 attrByte, u32 attrWord, u32 formulaWord,
                        u32 formulaCount, u32 flags, u32 amount, bool * existed);
bool ItemCliItemSetDetails (ItemId id, u32 defId, u32 quantity, const wchar_t * encName, u32 codeCount,
                            const u32 * codeWords);
void ItemCliItemRefreshNames (ItemClient::CItem * item);
// After a quantity change: the name and the description only.
void ItemCliItemRefreshQuantityNames (ItemClient::CItem * item);
void ItemCliItemNotifyChanged (ItemClient::CItem * item);
void ItemCliItemReleaseDetails (ItemClient::CItem * item);
void ItemCliItemDestroy (ItemId id);
// Ends the loot assignment of an item (nothing when it is not assigned).
void ItemCliItemEndAssignment (ItemClient::CItem * item);
u32  ItemCliItemGetModArg (const ItemClient::CItem * item, u32 modId, u32 defaultValue);
u32  ItemCliItemGetModValue (const ItemClient::CItem * item, u32 modId, u32 defaultValue);

// The item agents' factory (definition VD_AGENTDEF_ITEM).
void ItemCliAgentRegister ();

//============================================================================
// Bags and inventories (run by the item messages)
//============================================================================
ItemInventory *    ItemInventoryFind (u32 id);
ItemInventory *    ItemInventoryCreate (u32 id, bool foreign);
void               ItemInventoryDestroy (u32 id);
void               ItemInventoryDestroyAll ();
ItemClient::CBag * ItemCliBagFind (u32 id);
// Message 319: makes the bag (the slot computed from the class) and attaches it.
ItemClient::CBag * ItemCliBagCreate (ItemInventory * inventory, u32 bagClass, u32 messageSlot, u32 id, u32 size,
                                     ItemId bagItem);
ItemClient::CBag * ItemCliBagInit (u32 bagClass, u32 bagSlot, u32 id, u32 size, ItemClient::CItem * bagItem);
// Frees the bag; items still in it lie nowhere afterwards.
void               ItemCliBagRelease (ItemClient::CBag * bag);
void               ItemCliBagReleaseAll ();
// Takes a departing item out of every bag, weapon set and hand that names it.
void               ItemInventoryForgetItem (ItemClient::CItem * item);
bool ItemInventoryAddBag (ItemInventory * inventory, ItemClient::CBag * bag);
bool ItemInventoryAttachBasicBag (ItemInventory * inventory, ItemClient::CItem * item, u32 slot, u32 bagId, u32 size);
bool ItemInventoryRemoveBag (ItemInventory * inventory, ItemClient::CBag * bag);
bool ItemInventoryDetachBasicBag (ItemInventory * inventory, ItemClient::CItem * item, ItemClient::CBag * target,
                                  u32 slot);
bool ItemInventorySwapBasicBags (ItemInventory * inventory, u32 slotA, u32 slotB);
void ItemInventoryCompactBag (ItemClient::CBag * bag);
bool ItemInventoryResizeBag (ItemClient::CBag * bag, u32 size);
bool ItemInventoryPutItem (ItemClient::CItem * item, ItemClient::CBag * bag, u32 slot);
bool ItemInventoryTakeItem (ItemClient::CItem * item, ItemClient::CBag * bag, u32 slot);
bool ItemInventoryMoveItem (ItemClient::CItem * item, ItemClient::CBag * bag, u32 slot);
bool ItemInventoryRemoveItem (ItemClient::CItem * item);
bool ItemInventorySwapItems (ItemClient::CItem * item1, ItemClient::CItem * item2);
void ItemInventorySetHeldItem (ItemInventory * inventory, ItemClient::CItem * item);
void ItemInventoryAddGold (ItemInventory * inventory, u32 amount);
void ItemInventorySubtractGold (ItemInventory * inventory, u32 amount);
void ItemInventoryAddStorageGold (ItemInventory * inventory, u32 amount);
void ItemInventorySubtractStorageGold (ItemInventory * inventory, u32 amount);
bool ItemInventorySetEquipSet (ItemInventory * inventory, u32 set, ItemClient::CItem * primary,
                               ItemClient::CItem * secondary);
bool ItemInventorySelectSet (ItemInventory * inventory, u32 set);
void ItemInventoryLeaveSets (ItemClient::CItem * item);
bool ItemInventoryIsSlotActive (const ItemInventory * inventory, u32 slot);
// One entry of message 348 as it arrives.
struct ItemEquipSpecIn {
    u32        slot;
    u32        pvpItemIndex;
    u32        unlockCount;
    const u32 * unlockIds;
    u32        unlockIdCount;  // ids the message carries for the entry
    u32        extra;
};
bool     ItemInventoryFillSpec (u32 inventoryId, const ItemEquipSpecIn * entries, u32 count);
// The first of bag slots 0..4 whose bag has room; ITEM_BAG_SLOT_NONE when none.
unsigned ItemInventoryFirstBagWithRoom (const ItemInventory * inventory);

//============================================================================
// Files, books and the market (run by the item messages and the reset)
//============================================================================
void ItemCliFileTableInit (ItemClient::CFileTable * table);
void ItemCliFileTableClear (ItemClient::CFileTable * table);
void ItemCliFileTableDestroy (ItemClient::CFileTable * table);
// Message 312: false, after one Error line, when the place or a text is refused.
bool ItemCliBookSetTexts (u32 book, u32 column, const wchar_t * const texts[ITEM_BOOK_TEXTS], unsigned textChars);
void ItemCliBookTableDestroy ();
// Message 343.
bool ItemCliMarketAddPending (ItemId item, u32 a, u32 b, u32 age);
// Message 344: a list the client does not have is refused.
bool ItemCliMarketSetList (u32 list, u32 value);
// Redefinition: the item's first entry leaves each list.
void ItemCliMarketForgetItem (ItemId item);
void ItemCliMarketClear ();
// The attribute requirement a modifier code names: the first word of
// modifier 633 decides; words of modifier 1 stand until one comes.
bool ItemCliCodeGetRequirement (unsigned codeCount, const u32 * code, u32 * outAttribute, u32 * outValue);
