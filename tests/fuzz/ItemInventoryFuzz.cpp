// ItemInventoryFuzz: the item client's items, bags, inventories, moves, gold and weapon sets driven by message-like records, with the places of every item checked after each.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Game/Item/ItemCliInt.h"

#include <vector>

using namespace ItemClient;

static const u32 ITEM_IDS = 48;
static const u32 BAG_IDS  = 12;

static u32 Word (const uint8_t * bytes) {
    return (u32)bytes[0] | ((u32)bytes[1] << 8) | ((u32)bytes[2] << 16) | ((u32)bytes[3] << 24);
}

static ItemInventory * Inventory (u32 byte) {
    return ItemInventoryFind(byte % 4);
}

// Every item lies in at most one place, that place names it, and the
// counts and bag slots agree with what is attached where.
static void CheckPlaces () {
    ItemCliContext * context = ItemCliGetContext();
    std::vector<unsigned> seen(context->m_itemArray.Count());
    for (CBag * bag : context->m_bagArray) {
        if (!bag)
            continue;
        unsigned count = 0;
        for (unsigned slot = 0; slot < bag->Size(); ++slot) {
            CItem * item = bag->items[slot];
            if (!item)
                continue;
            ++count;
            FUZZ_CHECK(item->id < seen.size() && context->m_itemArray[item->id] == item);
            FUZZ_CHECK(++seen[item->id] == 1);
            FUZZ_CHECK(item->container == bag && item->data.slot == slot);
        }
        FUZZ_CHECK(bag->itemCount == count);
        FUZZ_CHECK(bag->Size() <= ITEM_BAG_SIZE_MAX);
        if (bag->bagItem)
            FUZZ_CHECK(context->m_itemArray[bag->bagItem->id] == bag->bagItem && bag->bagItem->bag == bag);
    }
    for (unsigned id = 0; id < context->m_itemArray.Count(); ++id) {
        CItem * item = context->m_itemArray[id];
        if (!item)
            continue;
        FUZZ_CHECK(item->id == id);
        FUZZ_CHECK(!(item->data.setMask & ~ITEM_EQUIP_SET_MASK));
        if (item->container)
            FUZZ_CHECK(seen[id] == 1);
        if (item->bag)
            FUZZ_CHECK(context->m_bagArray[item->bag->index] == item->bag);
    }
    for (ItemInventory * inventory = context->inventoryTable.Head(); inventory;
         inventory = context->inventoryTable.Next(inventory)) {
        unsigned storage = 0;
        for (unsigned slot = 0; slot < ITEM_BAG_SLOTS; ++slot) {
            CBag * bag = inventory->m_bag[slot];
            if (!bag)
                continue;
            FUZZ_CHECK(context->m_bagArray[bag->index] == bag);
            FUZZ_CHECK(bag->inventory == inventory && bag->bagSlot == slot);
            storage += bag->bagClass == ITEM_BAG_CLASS_STORAGE;
        }
        FUZZ_CHECK(inventory->storageBagCount == storage);
        if (inventory->m_bagEquip)
            FUZZ_CHECK(inventory->m_bagEquip->inventory == inventory);
        for (auto & set : inventory->sets) {
            for (CItem * item : { set.primary, set.secondary }) {
                if (item)
                    FUZZ_CHECK(context->m_itemArray[item->id] == item);
            }
        }
        if (inventory->heldItem)
            FUZZ_CHECK(context->m_itemArray[inventory->heldItem->id] == inventory->heldItem);
        FUZZ_CHECK(inventory->activeSet < ITEM_PLAYER_EQUIP_SETS);
    }
}

// The input: records of ITEM_INVENTORY_FUZZ_RECORD bytes {operation, a, b,
// c, word}: a and b name items, bags or inventories by small ids, c is a slot,
// set or class, and the word carries sizes, amounts and file ids.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        ItemCliRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);

    FuzzBlock block(data, (unsigned)size);
    for (unsigned at = 0; at + ITEM_INVENTORY_FUZZ_RECORD <= block.bytes; at += ITEM_INVENTORY_FUZZ_RECORD) {
        const uint8_t * r    = block.data + at;
        const u32       a    = r[1];
        const u32       b    = r[2];
        const u32       c    = r[3];
        const u32       word = Word(r + 4);
        CItem *         itemA = ItemCliItemFind(a % ITEM_IDS);
        CItem *         itemB = ItemCliItemFind(b % ITEM_IDS);
        CBag *          bagB  = ItemCliBagFind(b % BAG_IDS);
        ItemInventory * inv   = Inventory(a);
        switch (r[0] % 20) {
            case 0: {
                // Now and then an id past the table's cap.
                u32 id = (c & 0x80) ? word | ITEM_ID_LIMIT : a % ITEM_IDS;
                ItemCliItemDefine(id, word, c % 50, 0, 0, (word >> 8) % 1600, c, word, word, nullptr);
                break;
            }
            case 1:
                if (itemA)
                    ItemCliItemDestroy(itemA->id);
                break;
            case 2: ItemInventoryCreate(a % 4, b & 1); break;
            case 3:
                if (inv)
                    ItemInventoryDestroy(inv->id);
                break;
            case 4:
                if (inv)
                    ItemCliBagCreate(inv, c % 8, b % 24, word % BAG_IDS, (word >> 8) % 300, (word >> 20) % ITEM_IDS);
                break;
            case 5:
                if (itemA && bagB)
                    ItemInventoryPutItem(itemA, bagB, c);
                break;
            case 6:
                if (itemA && bagB)
                    ItemInventoryMoveItem(itemA, bagB, c);
                break;
            case 7:
                if (itemA)
                    ItemInventoryRemoveItem(itemA);
                break;
            case 8:
                if (itemA && itemB)
                    ItemInventorySwapItems(itemA, itemB);
                break;
            case 9:
                if (inv) {
                    switch (c % 4) {
                        case 0: ItemInventoryAddGold(inv, word); break;
                        case 1: ItemInventorySubtractGold(inv, word); break;
                        case 2: ItemInventoryAddStorageGold(inv, word); break;
                        case 3: ItemInventorySubtractStorageGold(inv, word); break;
                    }
                }
                break;
            case 10:
                if (inv)
                    ItemInventorySetEquipSet(inv, c % 6, itemA, itemB);
                break;
            case 11:
                if (inv)
                    ItemInventorySelectSet(inv, c % 6);
                break;
            case 12:
                if (inv && bagB) {
                    if (c & 1)
                        ItemInventoryRemoveBag(inv, bagB);
                    else if (!bagB->inventory)
                        ItemInventoryAddBag(inv, bagB);
                }
                break;
            case 13:
                if (inv && itemB)
                    ItemInventoryAttachBasicBag(inv, itemB, c % 8, word % BAG_IDS, (word >> 8) % 300);
                break;
            case 14:
                if (inv && itemB)
                    ItemInventoryDetachBasicBag(inv, itemB, ItemCliBagFind(word % BAG_IDS), c);
                break;
            case 15:
                if (inv)
                    ItemInventorySwapBasicBags(inv, b % 7, c % 7);
                break;
            case 16:
                if (bagB) {
                    if (c & 1)
                        ItemInventoryCompactBag(bagB);
                    else
                        ItemInventoryResizeBag(bagB, (word >> 8) % 300);
                }
                break;
            case 17:
                if (inv)
                    ItemInventorySetHeldItem(inv, itemB);
                break;
            case 18:
                if (inv) {
                    u32             unlocks[5] = { word, word + 1, word + 2, word + 3, word + 4 };
                    ItemEquipSpecIn entries[ITEM_EQUIP_SPEC_ENTRIES + 2];
                    for (ItemEquipSpecIn & entry : entries)
                        entry = { c, b, word % 6, unlocks, (word >> 8) % 6, a };
                    if (b & 1)
                        ItemCliRequestInventoryList(inv->id);
                    ItemInventoryFillSpec(inv->id, entries, c % arrsize(entries));
                }
                break;
            case 19: ItemCliReset(); break;
        }
        CheckPlaces();
    }

    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
