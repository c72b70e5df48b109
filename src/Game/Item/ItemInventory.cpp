// ItemInventory: inventories: their bags, items put, taken and moved, the held item, gold, weapon sets and the equipment list.
#include "Game/Item/ItemCliInt.h"
#include "Game/Item/ItemCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Game/Item/ItemCliMsg.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/Msg/Msg.h"

#include <new>
#include <string.h>

using namespace ItemClient;

// Broadcasts to the windows, each {inventory id, ...}.
#define UI_MSG_BASIC_BAG_ADDED    0x100000E3u   // {inventory, bag slot, bag item}
#define UI_MSG_BAG_COMPACTED      0x100000E4u   // {inventory, bag slot}
#define UI_MSG_BASIC_BAGS_SWAPPED 0x100000E5u   // {inventory, slot a, slot b}
#define UI_MSG_BASIC_BAG_REMOVED  0x100000E6u   // {inventory, bag slot}
#define UI_MSG_BAG_RESIZED        0x100000E7u   // {inventory, bag slot, size}
#define UI_MSG_SET_SELECTED       0x100000E9u   // {inventory, set}
#define UI_MSG_SET_CHANGED        0x100000EBu   // {inventory, set}
#define UI_MSG_GOLD               0x100000ECu   // {inventory, gold}
#define UI_MSG_STORAGE_GOLD       0x100000EDu   // {inventory, gold}
#define UI_MSG_ITEM_PUT           0x100000EEu   // {inventory, item, bag slot, slot}
#define UI_MSG_EQUIP_PUT          0x100000EFu   // {inventory, item, slot, active}
#define UI_MSG_SET_MASK           0x100000F0u   // {inventory, item, set mask}
#define UI_MSG_ITEM_TAKEN         0x100000F1u   // {inventory, item, bag slot, slot}
#define UI_MSG_EQUIP_TAKEN        0x100000F2u   // {inventory, item, slot}
#define UI_MSG_SPEC_ARRIVED       0x100000FAu   // {inventory}

#define ITEM_TYPE_HELD_SHOWN      6             // a held item of this type shows in hand 0
#define ITEM_INVENTORY_ID_MAX     0xFFFFu       // 16 bits on the wire

static ItemCliSendProc s_sendForTest;

void ItemCliSetSendForTest (ItemCliSendProc proc) {
    s_sendForTest = proc;
}

void ItemCliSend (unsigned bytes, const void * record) {
    if (s_sendForTest) {
        s_sendForTest(bytes, record);
        return;
    }
    if (MsgConn * conn = GcGetGameConn())
        MsgConnSend(conn, bytes, record);
}

static u32 InventoryId (const ItemInventory * inventory) {
    return inventory ? inventory->id : 0;
}

static void Broadcast2 (u32 msgId, const ItemInventory * inventory, u32 a) {
    u32 record[] = { InventoryId(inventory), a };
    ItemCliBroadcast(msgId, record, arrsize(record));
}

static void Broadcast3 (u32 msgId, const ItemInventory * inventory, u32 a, u32 b) {
    u32 record[] = { InventoryId(inventory), a, b };
    ItemCliBroadcast(msgId, record, arrsize(record));
}

static void Broadcast4 (u32 msgId, const ItemInventory * inventory, u32 a, u32 b, u32 c) {
    u32 record[] = { InventoryId(inventory), a, b, c };
    ItemCliBroadcast(msgId, record, arrsize(record));
}

static bool IsPlayerSide (const ItemInventory * inventory) {
    return inventory && !inventory->foreign;
}

//============================================================================
// The table
//============================================================================
ItemInventory * ItemInventoryFind (u32 id) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    return context->inventoryTable.HashFindDword(id);
}

ItemInventory * ItemCliPlayerInventory () {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    ASSERT_TEXT(context->playerInventory, "inventory");
    return context->playerInventory;
}

ItemInventory * ItemInventoryCreate (u32 id, bool foreign) {
    ItemCliContext * context = ItemCliGetContext();
    if (id > ITEM_INVENTORY_ID_MAX || ItemInventoryFind(id)) {
        LogPrint(LOG_ERROR, "ItemInventoryCreate (inventory %u): the id is beyond the ids or in use", id);
        return nullptr;
    }
    ItemInventory * inventory = new (MEM_ALLOCZ(sizeof(ItemInventory))) ItemInventory;
    inventory->id             = id;
    inventory->foreign        = foreign ? 1 : 0;
    context->inventoryTable.HashAdd(inventory, HashDword(id));
    if (!foreign)
        context->playerInventory = inventory;
    return inventory;
}

static void InventoryFree (ItemInventory * inventory) {
    ItemCliContext * context = ItemCliGetContext();
    for (CBag *& bag : inventory->m_bag) {
        if (bag)
            ItemCliBagRelease(bag);     // clears the slot through the bag's inventory
        bag = nullptr;
    }
    // The equipment bag outlives its inventory in the bag table; it names none.
    if (inventory->m_bagEquip)
        inventory->m_bagEquip->inventory = nullptr;
    for (auto & set : inventory->sets) {
        if (set.primary)
            set.primary->data.setMask = 0;
        if (set.secondary)
            set.secondary->data.setMask = 0;
    }
    MemFree(inventory->m_equipSpec);
    context->inventoryTable.HashRemove(inventory);
    if (context->playerInventory == inventory)
        context->playerInventory = nullptr;
    inventory->~ItemInventory();
    MemFree(inventory);
}

void ItemInventoryDestroy (u32 id) {
    ItemInventory * inventory = ItemInventoryFind(id);
    if (!inventory) {
        LogPrint(LOG_ERROR, "ItemInventoryDestroy (inventory %u): no such inventory", id);
        return;
    }
    InventoryFree(inventory);
}

void ItemInventoryDestroyAll () {
    ItemCliContext * context = ItemCliGetContext();
    while (ItemInventory * inventory = context->inventoryTable.Head())
        InventoryFree(inventory);
}

//============================================================================
// Weapon sets
//============================================================================
static bool InSet (const ItemInventory * inventory, u32 set, const CItem * item) {
    return inventory->sets[set].primary == item || inventory->sets[set].secondary == item;
}

static void SetPosition (ItemInventory * inventory, u32 set, CItem ** position, CItem * item) {
    CItem * old = *position;
    if (old == item)
        return;
    *position = item;
    if (old) {
        if (!InSet(inventory, set, old))
            old->data.setMask &= (u8) ~(1u << set);
        Broadcast3(UI_MSG_SET_MASK, inventory, old->id, old->data.setMask);
    }
    if (item) {
        item->data.setMask |= (u8)(1u << set);
        Broadcast3(UI_MSG_SET_MASK, inventory, item->id, item->data.setMask);
    }
}

bool ItemInventorySetEquipSet (ItemInventory * inventory, u32 set, CItem * primary, CItem * secondary) {
    if (!IsPlayerSide(inventory))
        return true;
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        LogPrint(LOG_ERROR, "ItemInventorySetEquipSet (inventory %u): set %u is beyond the sets", inventory->id, set);
        return false;
    }
    SetPosition(inventory, set, &inventory->sets[set].primary, primary);
    SetPosition(inventory, set, &inventory->sets[set].secondary, secondary);
    Broadcast2(UI_MSG_SET_CHANGED, inventory, set);
    return true;
}

bool ItemInventorySelectSet (ItemInventory * inventory, u32 set) {
    if (!IsPlayerSide(inventory))
        return true;
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        LogPrint(LOG_ERROR, "ItemInventorySelectSet (inventory %u): set %u is beyond the sets", inventory->id, set);
        return false;
    }
    if (set != inventory->activeSet) {
        inventory->activeSet = set;
        Broadcast2(UI_MSG_SET_SELECTED, inventory, set);
    }
    return true;
}

static void SyncActiveSet (ItemInventory * inventory) {
    if (!IsPlayerSide(inventory) || !inventory->m_bagEquip || inventory->m_bagEquip->Size() < 2)
        return;
    CBag * equip = inventory->m_bagEquip;
    ItemInventorySetEquipSet(inventory, inventory->activeSet, equip->items[0], equip->items[1]);
}

// The item leaves every set that holds it, lowest set first, in the position it holds.
void ItemInventoryLeaveSets (CItem * item) {
    ASSERT_TEXT(!(item->data.setMask & ~ITEM_EQUIP_SET_MASK), "!(setMask & ~ITEM_EQUIP_SET_MASK)");
    ItemCliContext * context = ItemCliGetContext();
    for (ItemInventory * inventory = context->inventoryTable.Head(); inventory;
         inventory = context->inventoryTable.Next(inventory)) {
        if (!IsPlayerSide(inventory))
            continue;
        for (u32 set = 0; set < ITEM_PLAYER_EQUIP_SETS; ++set) {
            auto & entry = inventory->sets[set];
            if (entry.primary == item)
                ItemInventorySetEquipSet(inventory, set, nullptr, entry.secondary);
            if (entry.secondary == item)
                ItemInventorySetEquipSet(inventory, set, entry.primary, nullptr);
        }
    }
    item->data.setMask = 0;
}

//============================================================================
// Hands
//============================================================================
static CItem * EquipItem (const ItemInventory * inventory, u32 slot) {
    return inventory && inventory->m_bagEquip ? inventory->m_bagEquip->GetItem(slot) : nullptr;
}

bool ItemInventoryIsSlotActive (const ItemInventory * inventory, u32 slot) {
    CItem * item = EquipItem(inventory, slot);
    if (!item || !item->IsInInventory())
        return false;
    if (slot == 0)
        return !inventory->heldItem;
    if (slot == 1) {
        if (inventory->heldItem)
            return false;
        CItem * first = EquipItem(inventory, 0);
        return !(first && (first->data.flags & ITEM_FLAG_TWO_HANDED));
    }
    return true;
}

static void NotifyHand (ItemInventory * inventory, u32 hand) {
    if (CItem * item = EquipItem(inventory, hand))
        Broadcast4(UI_MSG_EQUIP_PUT, inventory, item->id, hand, ItemInventoryIsSlotActive(inventory, hand));
    if (hand == 0 && inventory->heldItem && inventory->heldItem->data.type == ITEM_TYPE_HELD_SHOWN)
        Broadcast4(UI_MSG_EQUIP_PUT, inventory, inventory->heldItem->id, 0, 1);
}

void ItemInventorySetHeldItem (ItemInventory * inventory, CItem * item) {
    inventory->heldItem = item;
    NotifyHand(inventory, 0);
    NotifyHand(inventory, 1);
}

//============================================================================
// Bags of an inventory
//============================================================================
static void BroadcastBasicAdded (ItemInventory * inventory, CBag * bag) {
    Broadcast3(UI_MSG_BASIC_BAG_ADDED, inventory, bag->bagSlot, bag->bagItem ? bag->bagItem->id : 0);
    for (unsigned slot = 0; slot < bag->Size(); ++slot) {
        if (CItem * item = bag->items[slot])
            Broadcast4(UI_MSG_ITEM_PUT, inventory, item->id, bag->bagSlot, slot);
    }
}

static void BroadcastBasicRemoved (ItemInventory * inventory, CBag * bag) {
    for (unsigned slot = 0; slot < bag->Size(); ++slot) {
        if (CItem * item = bag->items[slot])
            Broadcast4(UI_MSG_ITEM_TAKEN, inventory, item->id, bag->bagSlot, slot);
    }
    Broadcast2(UI_MSG_BASIC_BAG_REMOVED, inventory, bag->bagSlot);
}

bool ItemInventoryAddBag (ItemInventory * inventory, CBag * bag) {
    if (bag->bagClass == ITEM_BAG_CLASS_EQUIP) {
        if (inventory->m_bagEquip && inventory->m_bagEquip != bag) {
            LogPrint(LOG_ERROR, "ItemInventoryAddBag (bag %u): the inventory has an equipment bag", bag->id);
            return false;
        }
        inventory->m_bagEquip = bag;
    }
    else {
        // A bag of no bag slot is kept but attached nowhere.
        if (bag->bagSlot >= ITEM_BAG_SLOTS)
            return true;
        if (inventory->m_bag[bag->bagSlot] && inventory->m_bag[bag->bagSlot] != bag) {
            LogPrint(LOG_ERROR, "ItemInventoryAddBag (bag %u): bag slot %u is held", bag->id, bag->bagSlot);
            return false;
        }
        inventory->m_bag[bag->bagSlot] = bag;
        if (bag->bagClass == ITEM_BAG_CLASS_STORAGE)
            ++inventory->storageBagCount;
    }
    for (CItem * item : bag->items) {
        if (item)
            item->data.internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    }
    bag->inventory = inventory;
    if (bag->bagClass == ITEM_BAG_CLASS_BASIC)
        BroadcastBasicAdded(inventory, bag);
    return true;
}

bool ItemInventoryRemoveBag (ItemInventory * inventory, CBag * bag) {
    if (bag->bagClass == ITEM_BAG_CLASS_EQUIP ? inventory->m_bagEquip != bag
                                              : bag->bagSlot >= ITEM_BAG_SLOTS || inventory->m_bag[bag->bagSlot] != bag) {
        LogPrint(LOG_ERROR, "ItemInventoryRemoveBag (bag %u): the bag is not attached here", bag->id);
        return false;
    }
    for (CItem * item : bag->items) {
        if (!item)
            continue;
        item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
        if (item->data.setMask)
            ItemInventoryLeaveSets(item);
    }
    if (bag->bagClass == ITEM_BAG_CLASS_EQUIP) {
        inventory->m_bagEquip = nullptr;
    }
    else {
        inventory->m_bag[bag->bagSlot] = nullptr;
        if (bag->bagClass == ITEM_BAG_CLASS_STORAGE && inventory->storageBagCount)
            --inventory->storageBagCount;
    }
    bag->inventory = nullptr;
    if (bag->bagClass == ITEM_BAG_CLASS_BASIC)
        BroadcastBasicRemoved(inventory, bag);
    return true;
}

bool ItemInventoryAttachBasicBag (ItemInventory * inventory, CItem * item, u32 slot, u32 bagId, u32 size) {
    if (slot > ITEM_BAG_SLOT_BASIC_LAST) {
        LogPrint(LOG_ERROR, "ItemInventoryAttachBasicBag (item %u): slot %u is no basic bag's", item->id, slot);
        return false;
    }
    if (!item->container || item->container->inventory != inventory) {
        LogPrint(LOG_ERROR, "ItemInventoryAttachBasicBag (item %u): the item lies in no bag of the inventory", item->id);
        return false;
    }
    if (inventory->m_bag[slot]) {
        LogPrint(LOG_ERROR, "ItemInventoryAttachBasicBag (item %u): bag slot %u is held", item->id, slot);
        return false;
    }
    if (size > ITEM_BAG_SIZE_MAX) {
        LogPrint(LOG_ERROR, "ItemInventoryAttachBasicBag (item %u): size %u is beyond the largest bag", item->id, size);
        return false;
    }
    ItemInventoryRemoveItem(item);
    CBag * bag = ItemCliBagInit(ITEM_BAG_CLASS_BASIC, slot, bagId, size, item);
    if (!bag)
        return false;
    item->container  = nullptr;
    bag->inventory   = inventory;
    inventory->m_bag[slot] = bag;
    BroadcastBasicAdded(inventory, bag);
    return true;
}

bool ItemInventoryDetachBasicBag (ItemInventory * inventory, CItem * item, CBag * target, u32 slot) {
    CBag * bag = item->bag;
    if (!bag || bag->bagSlot > ITEM_BAG_SLOT_BASIC_LAST || inventory->m_bag[bag->bagSlot] != bag) {
        LogPrint(LOG_ERROR, "ItemInventoryDetachBasicBag (item %u): the item provides no basic bag here", item->id);
        return false;
    }
    if (!target || target == bag || slot >= target->Size() || target->items[slot]) {
        LogPrint(LOG_ERROR, "ItemInventoryDetachBasicBag (item %u): no free place %u in the target bag", item->id, slot);
        return false;
    }
    BroadcastBasicRemoved(inventory, bag);
    inventory->m_bag[bag->bagSlot] = nullptr;
    bag->inventory = nullptr;
    item->bag      = nullptr;
    bag->bagItem   = nullptr;
    item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
    return ItemInventoryPutItem(item, target, slot);
}

bool ItemInventorySwapBasicBags (ItemInventory * inventory, u32 slotA, u32 slotB) {
    if (slotA == slotB)
        return true;
    if (slotA > ITEM_BAG_SLOT_BASIC_LAST || slotB > ITEM_BAG_SLOT_BASIC_LAST || !inventory->m_bag[slotA]) {
        LogPrint(LOG_ERROR, "ItemInventorySwapBasicBags (inventory %u): slots %u and %u", inventory->id, slotA, slotB);
        return false;
    }
    CBag * a = inventory->m_bag[slotA];
    CBag * b = inventory->m_bag[slotB];
    inventory->m_bag[slotB] = a;
    inventory->m_bag[slotA] = b;
    a->bagSlot = slotB;
    if (b)
        b->bagSlot = slotA;
    Broadcast3(UI_MSG_BASIC_BAGS_SWAPPED, inventory, slotA, slotB);
    return true;
}

void ItemInventoryCompactBag (CBag * bag) {
    unsigned to = 0;
    for (unsigned from = 0; from < bag->Size(); ++from) {
        CItem * item = bag->items[from];
        if (!item)
            continue;
        bag->items[from]   = nullptr;
        bag->items[to]     = item;
        item->data.slot    = (u8)to;
        ++to;
    }
    if (bag->bagClass == ITEM_BAG_CLASS_BASIC)
        Broadcast2(UI_MSG_BAG_COMPACTED, bag->inventory, bag->bagSlot);
}

bool ItemInventoryResizeBag (CBag * bag, u32 size) {
    if (size > ITEM_BAG_SIZE_MAX) {
        LogPrint(LOG_ERROR, "ItemInventoryResizeBag (bag %u): size %u is beyond the largest bag", bag->id, size);
        return false;
    }
    // Items past the new end would name slots that are gone: they leave the bag.
    for (unsigned slot = size; slot < bag->Size(); ++slot) {
        if (CItem * item = bag->items[slot]) {
            item->container = nullptr;
            item->data.slot = 0;
            item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
            --bag->itemCount;
        }
    }
    if (size < bag->Size())
        bag->items.SetCountExact(size);
    else
        bag->items.GrowZeroed(size);
    Broadcast3(UI_MSG_BAG_RESIZED, bag->inventory, bag->bagSlot, size);
    return true;
}

unsigned ItemInventoryFirstBagWithRoom (const ItemInventory * inventory) {
    for (unsigned slot = ITEM_BAG_SLOT_BASIC_FIRST; slot <= ITEM_BAG_SLOT_BASIC_LAST; ++slot) {
        const CBag * bag = inventory->m_bag[slot];
        if (bag && bag->itemCount < bag->Size())
            return slot;
    }
    return ITEM_BAG_SLOT_NONE;
}

//============================================================================
// Items of an inventory
//============================================================================
bool ItemInventoryPutItem (CItem * item, CBag * bag, u32 slot) {
    if (!bag || slot >= bag->Size() || bag->items[slot] || item->container) {
        LogPrint(LOG_ERROR, "ItemInventoryPutItem (item %u): no free place %u in bag %u", item->id, slot,
                 bag ? bag->id : 0);
        return false;
    }
    bag->items[slot] = item;
    ++bag->itemCount;
    item->data.internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    item->container = bag;
    item->data.slot = (u8)slot;
    ItemInventory * inventory = bag->inventory;
    if (bag->bagClass == ITEM_BAG_CLASS_EQUIP) {
        if (!inventory)
            return true;
        Broadcast4(UI_MSG_EQUIP_PUT, inventory, item->id, slot, ItemInventoryIsSlotActive(inventory, slot));
        if (slot < 2) {
            NotifyHand(inventory, 1 - slot);
            SyncActiveSet(inventory);
        }
    }
    else if (bag->bagClass != ITEM_BAG_CLASS_UNSET && bag->bagClass <= ITEM_BAG_CLASS_SLOT5) {
        Broadcast4(UI_MSG_ITEM_PUT, inventory, item->id, bag->bagSlot, slot);
    }
    return true;
}

bool ItemInventoryTakeItem (CItem * item, CBag * bag, u32 slot) {
    if (!bag || slot >= bag->Size() || bag->items[slot] != item) {
        LogPrint(LOG_ERROR, "ItemInventoryTakeItem (item %u): the item is not at place %u of bag %u", item->id, slot,
                 bag ? bag->id : 0);
        return false;
    }
    bag->items[slot] = nullptr;
    --bag->itemCount;
    item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
    item->container = nullptr;
    item->data.slot = 0;
    ItemInventory * inventory = bag->inventory;
    if (bag->bagClass == ITEM_BAG_CLASS_EQUIP) {
        if (!inventory)
            return true;
        Broadcast3(UI_MSG_EQUIP_TAKEN, inventory, item->id, slot);
        if (slot < 2)
            NotifyHand(inventory, 1 - slot);
        Broadcast4(UI_MSG_ITEM_TAKEN, inventory, item->id, ITEM_BAG_SLOT_NONE, slot);
        if (slot < 2)
            SyncActiveSet(inventory);
    }
    else if (bag->bagClass != ITEM_BAG_CLASS_UNSET && bag->bagClass <= ITEM_BAG_CLASS_SLOT5) {
        Broadcast4(UI_MSG_ITEM_TAKEN, inventory, item->id, bag->bagSlot, slot);
    }
    return true;
}

bool ItemInventoryMoveItem (CItem * item, CBag * bag, u32 slot) {
    if (!bag || slot >= bag->Size() || bag->items[slot]) {
        LogPrint(LOG_ERROR, "ItemInventoryMoveItem (item %u): no free place %u in bag %u", item->id, slot,
                 bag ? bag->id : 0);
        return false;
    }
    if (item->container && !ItemInventoryTakeItem(item, item->container, item->data.slot))
        return false;
    if (!ItemInventoryPutItem(item, bag, slot))
        return false;
    if (bag->bagClass == ITEM_BAG_CLASS_STORAGE && item->data.setMask)
        ItemInventoryLeaveSets(item);
    return true;
}

bool ItemInventoryRemoveItem (CItem * item) {
    if (!item->container) {
        LogPrint(LOG_ERROR, "ItemInventoryRemoveItem (item %u): the item lies in no bag", item->id);
        return false;
    }
    if (!ItemInventoryTakeItem(item, item->container, item->data.slot))
        return false;
    if (item->data.setMask)
        ItemInventoryLeaveSets(item);
    return true;
}

bool ItemInventorySwapItems (CItem * item1, CItem * item2) {
    if (item1 == item2 || !item1->container || !item2->container) {
        LogPrint(LOG_ERROR, "ItemInventorySwapItems (items %u, %u): both must lie in bags", item1->id, item2->id);
        return false;
    }
    CBag * bag1  = item1->container;
    CBag * bag2  = item2->container;
    u32    slot1 = item1->data.slot;
    u32    slot2 = item2->data.slot;
    if (bag1->bagClass == ITEM_BAG_CLASS_STORAGE && item2->data.setMask)
        ItemInventoryLeaveSets(item2);
    if (bag2->bagClass == ITEM_BAG_CLASS_STORAGE && item1->data.setMask)
        ItemInventoryLeaveSets(item1);
    ItemInventoryTakeItem(item1, bag1, slot1);
    ItemInventoryTakeItem(item2, bag2, slot2);
    ItemInventoryPutItem(item1, bag2, slot2);
    ItemInventoryPutItem(item2, bag1, slot1);
    return true;
}

void ItemInventoryForgetItem (CItem * item) {
    if (item->container) {
        CBag * bag = item->container;
        if (item->data.slot < bag->Size() && bag->items[item->data.slot] == item) {
            bag->items[item->data.slot] = nullptr;
            --bag->itemCount;
        }
        item->container = nullptr;
    }
    if (item->bag) {
        if (item->bag->bagItem == item)
            item->bag->bagItem = nullptr;
        item->bag = nullptr;
    }
    ItemCliContext * context = ItemCliGetContext();
    for (ItemInventory * inventory = context->inventoryTable.Head(); inventory;
         inventory = context->inventoryTable.Next(inventory)) {
        for (auto & set : inventory->sets) {
            if (set.primary == item)
                set.primary = nullptr;
            if (set.secondary == item)
                set.secondary = nullptr;
        }
        if (inventory->heldItem == item)
            inventory->heldItem = nullptr;
    }
    item->data.setMask = 0;
    item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
}

//============================================================================
// Gold
//============================================================================
// Totals stop at 0 and at the largest count: the server's sums never wrap here.
static u32 AddClamped (const char * op, ItemInventory * inventory, u32 total, u32 amount, bool subtract) {
    if (subtract && amount > total) {
        LogPrint(LOG_ERROR, "%s (inventory %u): %u taken from %u", op, inventory->id, amount, total);
        return 0;
    }
    if (!subtract && amount > 0xFFFFFFFFu - total) {
        LogPrint(LOG_ERROR, "%s (inventory %u): %u added to %u", op, inventory->id, amount, total);
        return 0xFFFFFFFFu;
    }
    return subtract ? total - amount : total + amount;
}

void ItemInventoryAddGold (ItemInventory * inventory, u32 amount) {
    inventory->gold = AddClamped("ItemInventoryAddGold", inventory, inventory->gold, amount, false);
    Broadcast2(UI_MSG_GOLD, inventory, inventory->gold);
}

void ItemInventorySubtractGold (ItemInventory * inventory, u32 amount) {
    inventory->gold = AddClamped("ItemInventorySubtractGold", inventory, inventory->gold, amount, true);
    Broadcast2(UI_MSG_GOLD, inventory, inventory->gold);
}

void ItemInventoryAddStorageGold (ItemInventory * inventory, u32 amount) {
    inventory->storageGold = AddClamped("ItemInventoryAddStorageGold", inventory, inventory->storageGold, amount, false);
    Broadcast2(UI_MSG_STORAGE_GOLD, inventory, inventory->storageGold);
}

void ItemInventorySubtractStorageGold (ItemInventory * inventory, u32 amount) {
    inventory->storageGold =
        AddClamped("ItemInventorySubtractStorageGold", inventory, inventory->storageGold, amount, true);
    Broadcast2(UI_MSG_STORAGE_GOLD, inventory, inventory->storageGold);
}

//============================================================================
// The equipment list
//============================================================================
bool ItemInventoryFillSpec (u32 inventoryId, const ItemEquipSpecIn * entries, u32 count) {
    ItemInventory * inventory = ItemInventoryFind(inventoryId);
    if (!inventory || !inventory->m_equipSpec) {
        LogPrint(LOG_ERROR, "ItemInventoryFillSpec (inventory %u): no equipment list was asked for", inventoryId);
        return false;
    }
    if (count > ITEM_EQUIP_SPEC_ENTRIES) {
        LogPrint(LOG_ERROR, "ItemInventoryFillSpec (inventory %u): %u entries", inventoryId, count);
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        if (entries[i].unlockCount > ITEM_EQUIP_SPEC_UNLOCKS || entries[i].unlockCount > entries[i].unlockIdCount) {
            LogPrint(LOG_ERROR, "ItemInventoryFillSpec (inventory %u): entry %u has %u unlocks", inventoryId, i,
                     entries[i].unlockCount);
            return false;
        }
    }
    ItemEquipSpec * equip = inventory->m_equipSpec;
    memset(equip->entries, 0, sizeof(equip->entries));
    equip->count = count;
    for (u32 i = 0; i < count; ++i) {
        ItemEquipSpec::Entry & entry = equip->entries[i];
        entry.slot                   = entries[i].slot;
        entry.pvpItemIndex           = entries[i].pvpItemIndex;
        entry.unlockCount            = entries[i].unlockCount;
        for (u32 u = 0; u < entries[i].unlockCount; ++u)
            entry.unlockIds[u] = entries[i].unlockIds[u];
        entry.extra = entries[i].extra;
    }
    equip->state = 1;
    u32 record[] = { inventoryId };
    ItemCliBroadcast(UI_MSG_SPEC_ARRIVED, record, arrsize(record));
    return true;
}

//============================================================================
// Queries of the player's inventory
//============================================================================
bool ItemCliHasInventory () {
    ItemCliContext * context = ItemCliGetContext();
    return context && context->playerInventory;
}

u32 ItemCliGetInventoryId () {
    return ItemCliPlayerInventory()->id;
}

u32 ItemCliGetGold () {
    return ItemCliPlayerInventory()->gold;
}

u32 ItemCliGetGoldStorage () {
    return ItemCliPlayerInventory()->storageGold;
}

unsigned ItemCliGetStorageBagCount () {
    return ItemCliPlayerInventory()->storageBagCount;
}

unsigned ItemCliGetActiveEquipSet () {
    return ItemCliPlayerInventory()->activeSet;
}

static const CBag * PlayerBag (int bagSlot) {
    ASSERT_TEXT(bagSlot >= 0, "bagSlot >= 0");
    ASSERT_TEXT(bagSlot < ITEM_BAG_SLOTS, "bagSlot < ITEM_BAG_SLOTS");
    return ItemCliPlayerInventory()->m_bag[bagSlot];
}

u32 ItemCliGetBagId (int bagSlot) {
    if (bagSlot == -1)
        return 0;
    const CBag * bag = PlayerBag(bagSlot);
    return bag ? bag->id : 0;
}

unsigned ItemCliGetBagItemCount (int bagSlot) {
    const CBag * bag = PlayerBag(bagSlot);
    return bag ? bag->itemCount : 0;
}

ItemId ItemCliGetBagItemId (int bagSlot) {
    const CBag * bag = PlayerBag(bagSlot);
    return bag && bag->bagItem ? bag->bagItem->id : 0;
}

unsigned ItemCliGetBagSize (int bagSlot) {
    const CBag * bag = PlayerBag(bagSlot);
    return bag ? bag->Size() : 0;
}

void ItemCliBagGetItems (int bagSlot, TArray<ItemId> * items) {
    ASSERT(items);
    const CBag * bag = PlayerBag(bagSlot);
    if (!bag)
        return;
    items->SetCount(bag->Size());
    for (unsigned slot = 0; slot < bag->Size(); ++slot)
        (*items)[slot] = bag->items[slot] ? bag->items[slot]->id : 0;
}

void ItemCliGetEquipSet (unsigned set, ItemId out[2]) {
    ASSERT_TEXT(set < ITEM_PLAYER_EQUIP_SETS, "set < ITEM_PLAYER_EQUIP_SETS");
    const ItemInventory * inventory = ItemCliPlayerInventory();
    const CItem *         primary   = inventory->sets[set].primary;
    const CItem *         secondary = inventory->sets[set].secondary;
    out[0] = primary ? primary->id : 0;
    out[1] = secondary && !(primary && (primary->data.flags & ITEM_FLAG_TWO_HANDED)) ? secondary->id : 0;
}

ItemId ItemCliFindNextItem (u32 key, ItemId prevItemId) {
    const ItemInventory * inventory = ItemCliPlayerInventory();
    bool                  passed    = prevItemId == 0;
    if (prevItemId) {
        const CItem * prevItem = ItemCliItemFind(prevItemId);
        ASSERT_TEXT(prevItem, "prevItem");
        ASSERT_TEXT(prevItem->container && prevItem->container->inventory == inventory,
                    "prevItem->GetInventory() == this");
    }
    for (unsigned bagSlot = ITEM_BAG_SLOT_BASIC_FIRST; bagSlot <= ITEM_BAG_SLOT_BASIC_LAST; ++bagSlot) {
        const CBag * bag = inventory->m_bag[bagSlot];
        if (!bag || bag->bagClass != ITEM_BAG_CLASS_BASIC)
            continue;
        for (const CItem * item : bag->items) {
            if (!item)
                continue;
            if (!passed) {
                passed = item->id == prevItemId;
                continue;
            }
            if (item->data.defId == key)
                return item->id;
        }
    }
    return 0;
}

//============================================================================
// Queries of any inventory
//============================================================================
ItemId ItemCliGetEquipped (u32 inventoryId, unsigned slot, bool * outActive) {
    ASSERT_TEXT(slot < ITEM_EQUIP_SLOTS, "slot < ITEM_EQUIP_SLOTS");
    const ItemInventory * inventory = ItemInventoryFind(inventoryId);
    const CItem *         item      = EquipItem(inventory, slot);
    if (outActive)
        *outActive = item ? ItemInventoryIsSlotActive(inventory, slot) : false;
    return item ? item->id : 0;
}

void ItemCliListInventoryItems (u32 inventoryId, unsigned max, ItemId * outIds, unsigned * outCount) {
    const ItemInventory * inventory = ItemInventoryFind(inventoryId);
    ASSERT_TEXT(inventory, "inventory");
    ASSERT(outCount && (outIds || !max));
    unsigned count = 0;
    auto collect = [&](const CBag * bag) {
        if (!bag)
            return;
        for (const CItem * item : bag->items) {
            if (item && count < max)
                outIds[count++] = item->id;
        }
    };
    for (unsigned bagSlot = ITEM_BAG_SLOT_BASIC_FIRST; bagSlot <= ITEM_BAG_SLOT_BASIC_LAST; ++bagSlot) {
        const CBag * bag = inventory->m_bag[bagSlot];
        if (bag && bag->bagClass == ITEM_BAG_CLASS_BASIC)
            collect(bag);
    }
    collect(inventory->m_bagEquip);
    *outCount = count;
}

void ItemCliRequestInventoryList (u32 inventoryId) {
    ItemInventory * inventory = ItemInventoryFind(inventoryId);
    if (!inventory)
        return;
    if (!inventory->m_equipSpec)
        inventory->m_equipSpec = (ItemEquipSpec *)MEM_ALLOCZ(sizeof(ItemEquipSpec));
    inventory->m_equipSpec->state = 0;
    ItemCliSendMsg133 msg = { 133, inventoryId };
    ItemCliSend(sizeof(msg), &msg);
}

bool ItemCliIsInventoryListReady (u32 inventoryId) {
    const ItemInventory * inventory = ItemInventoryFind(inventoryId);
    return inventory && inventory->m_equipSpec && inventory->m_equipSpec->state == 1;
}

bool ItemCliGetInventoryList (u32 inventoryId, ItemEquipSpec * dest) {
    ASSERT(dest);
    if (!ItemCliIsInventoryListReady(inventoryId)) {
        memset(dest, 0, sizeof(*dest));
        return false;
    }
    const ItemEquipSpec * equip = ItemInventoryFind(inventoryId)->m_equipSpec;
    memset(dest, 0, sizeof(*dest));
    dest->count = equip->count;
    memcpy(dest->entries, equip->entries, sizeof(dest->entries));
    return true;
}
