// ItemBag: the item client's bag table: bags made, found by id and released, and the items they hold.
#include "Game/Item/ItemCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <new>

using namespace ItemClient;

CBag * ItemCliBagFind (u32 id) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    for (CBag * bag : context->m_bagArray) {
        if (bag && bag->id == id)
            return bag;
    }
    return nullptr;
}

// Leaves the bag's inventory without a trace of it.
static void BagDetach (CBag * bag) {
    ItemInventory * inventory = bag->inventory;
    if (!inventory)
        return;
    if (inventory->m_bagEquip == bag) {
        inventory->m_bagEquip = nullptr;
    }
    else if (bag->bagSlot < ITEM_BAG_SLOTS && inventory->m_bag[bag->bagSlot] == bag) {
        inventory->m_bag[bag->bagSlot] = nullptr;
        if (bag->bagClass == ITEM_BAG_CLASS_STORAGE && inventory->storageBagCount)
            --inventory->storageBagCount;
    }
    bag->inventory = nullptr;
}

// The bag's items lie nowhere afterwards.
static void BagEmpty (CBag * bag) {
    for (CItem *& item : bag->items) {
        if (!item)
            continue;
        item->container = nullptr;
        item->data.slot = 0;
        item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
        item = nullptr;
    }
    bag->itemCount = 0;
}

// The server is expected to empty a bag before it goes; one that still
// holds items lets them go, so that nothing names a freed bag.
static void BagRelease (CBag * bag) {
    ItemCliContext * context = ItemCliGetContext();
    BagDetach(bag);
    BagEmpty(bag);
    if (bag->bagItem && bag->bagItem->bag == bag) {
        bag->bagItem->bag = nullptr;
        if (!bag->bagItem->container)
            bag->bagItem->data.internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
    }
    ASSERT(context->m_bagArray[bag->index] == bag);
    context->m_bagArray[bag->index] = nullptr;
    context->freeBagIndices.Add(bag->index);
    bag->~CBag();
    PoolFree(&context->bagPool, bag);
}

void ItemCliBagRelease (CBag * bag) {
    BagRelease(bag);
}

void ItemCliBagReleaseAll () {
    ItemCliContext * context = ItemCliGetContext();
    for (CBag * bag : context->m_bagArray) {
        if (bag)
            BagRelease(bag);
    }
    context->m_bagArray.Free();
    context->freeBagIndices.Free();
}

CBag * ItemCliBagInit (u32 bagClass, u32 bagSlot, u32 id, u32 size, CItem * bagItem) {
    ItemCliContext * context = ItemCliGetContext();
    if (size > ITEM_BAG_SIZE_MAX) {
        LogPrint(LOG_ERROR, "ItemCliBagInit (bag %u): size %u is beyond the largest bag", id, size);
        return nullptr;
    }
    if (CBag * old = ItemCliBagFind(id))
        BagRelease(old);
    if (!context->freeBagIndices.Count() && context->m_bagArray.Count() >= ITEM_BAG_COUNT_MAX) {
        LogPrint(LOG_ERROR, "ItemCliBagInit (bag %u): too many bags", id);
        return nullptr;
    }
    CBag * bag     = new (PoolAlloc(&context->bagPool, sizeof(CBag), __FILE__)) CBag;
    bag->bagClass  = bagClass;
    bag->bagSlot   = bagSlot;
    bag->id        = id;
    bag->bagItem   = bagItem;
    bag->itemCount = 0;
    bag->inventory = nullptr;
    bag->items.GrowZeroed(size);
    if (context->freeBagIndices.Count()) {
        bag->index                      = context->freeBagIndices.Pop();
        context->m_bagArray[bag->index] = bag;
    }
    else {
        bag->index = context->m_bagArray.Add(bag);
    }
    if (bagItem) {
        // An item provides one bag at a time.
        if (bagItem->bag && bagItem->bag->bagItem == bagItem)
            bagItem->bag->bagItem = nullptr;
        bagItem->bag = bag;
        bagItem->data.internalFlags |= ITEM_FLAG_INTERNAL_INVENTORY;
    }
    return bag;
}

CBag * ItemCliBagCreate (ItemInventory * inventory, u32 bagClass, u32 messageSlot, u32 id, u32 size, ItemId bagItem) {
    if (!inventory) {
        LogPrint(LOG_ERROR, "ItemCliBagCreate (bag %u): no inventory", id);
        return nullptr;
    }
    u32 bagSlot;
    switch (bagClass) {
        case ITEM_BAG_CLASS_BASIC:
            bagSlot = messageSlot;
            if (bagSlot > ITEM_BAG_SLOT_BASIC_LAST) {
                LogPrint(LOG_ERROR, "ItemCliBagCreate (bag %u): slot %u is no basic bag's", id, messageSlot);
                return nullptr;
            }
            break;
        case ITEM_BAG_CLASS_STORAGE:
            bagSlot = messageSlot;
            if (bagSlot < 7 || bagSlot >= ITEM_BAG_SLOTS) {
                LogPrint(LOG_ERROR, "ItemCliBagCreate (bag %u): slot %u is no storage bag's", id, messageSlot);
                return nullptr;
            }
            break;
        case ITEM_BAG_CLASS_SLOT6:  bagSlot = 6; break;
        case ITEM_BAG_CLASS_SLOT5:  bagSlot = 5; break;
        default:                    bagSlot = ITEM_BAG_SLOT_NONE; break;
    }
    // A place held by another bag is refused before anything changes.
    CBag * holder = bagClass == ITEM_BAG_CLASS_EQUIP ? inventory->m_bagEquip
                  : bagSlot < ITEM_BAG_SLOTS         ? inventory->m_bag[bagSlot]
                                                     : nullptr;
    if (holder && holder->id != id) {
        LogPrint(LOG_ERROR, "ItemCliBagCreate (bag %u): bag slot %u is held by bag %u", id, bagSlot, holder->id);
        return nullptr;
    }
    CItem * item = ItemCliItemFind(bagItem);
    CBag *  bag  = ItemCliBagInit(bagClass, bagSlot, id, size, item);
    if (!bag)
        return nullptr;
    ItemInventoryAddBag(inventory, bag);
    return bag;
}
