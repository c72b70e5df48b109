// ItemCliCmd: the player's item actions, checked against what the client knows and sent to the game server; nothing changes here until the server answers.
#include "Game/Item/ItemCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/ItemCliMsg.h"

#include <string.h>

using namespace ItemClient;

// Book pages a book reader can turn to.
#define ITEM_BOOK_PAGES        18
// Dyes mixed into one.
#define ITEM_DYE_MIX_MAX       4
// Unlocks a PvP piece takes, and the places of message 134 for them.
#define ITEM_UPGRADE_SLOTS     3
#define ITEM_UPGRADE_SLOTS_MAX 4
// The bag slot of the bag that command 115 names.
#define ITEM_BAG_SLOT_115      6
// The kind of command 115 that names it.
#define ITEM_CMD115_KIND       6

template <class T>
static void Send (const T & msg) {
    ItemCliSend(sizeof(msg), &msg);
}

static void AssertKnown (ItemId id, const char * text) {
    ASSERT_TEXT(ItemCliItemFind(id), text);
}

// The bag in a bag slot of the player's inventory; null when the slot is empty.
static CBag * PlayerBagAt (int bagSlot) {
    ASSERT_TEXT(bagSlot >= 0, "bagSlot >= 0");
    ASSERT_TEXT(bagSlot < ITEM_BAG_SLOTS, "bagSlot < ITEM_BAG_SLOTS");
    return ItemCliPlayerInventory()->m_bag[bagSlot];
}

void ItemCliSendItemCommand101 (ItemId item) {
    AssertKnown(item, "context->itemTable.Get(itemId)");
    Send(ItemCliSendMsg101{ 101, item });
}

void ItemCliSendItemCommand102 (ItemId source, ItemId target, u32 page) {
    AssertKnown(source, "context->itemTable.Get(sourceItemId)");
    AssertKnown(target, "context->itemTable.Get(targetItemId)");
    Send(ItemCliSendMsg102{ 102, source, target, page });
}

void ItemCliMoveItem (ItemId item, u32 page, int bagSlot, u32 slot) {
    AssertKnown(item, "context->itemTable.Get(sourceItemId)");
    ASSERT_TEXT(page < ITEM_BOOK_PAGES, "page < 18");
    ItemCliPlayerInventory();
    u32 bagId = 0;
    // The ground, or no bag at all: the server puts it where it fits.
    if (bagSlot != -1 && bagSlot != ITEM_BAG_SLOT_NONE) {
        CBag * bag = PlayerBagAt(bagSlot);
        if (!bag)
            return;
        bagId = bag->id;
    }
    Send(ItemCliSendMsg103{ 103, item, page, bagId, slot });
}

void ItemCliDestroyItem (ItemId item) {
    AssertKnown(item, "context->itemTable.Get(itemId)");
    Send(ItemCliSendMsg105{ 105, item });
}

void ItemCliDyeItem (ItemId target, unsigned count, const ItemId * dyes) {
    AssertKnown(target, "context->itemTable.Get(dstItemId)");
    ASSERT_TEXT(count > 0, "dyeItemCount > 0");
    ASSERT_TEXT(count <= ITEM_DYE_MIX_MAX, "dyeItemCount <= ITEM_DYE_MIX_MAX");
    ItemCliSendMsg106 msg = { 106, target, count, {} };
    for (unsigned i = 0; i < count; ++i) {
        AssertKnown(dyes[i], "context->itemTable.Get(dyeItemId[index])");
        msg.f3[i] = dyes[i];
    }
    Send(msg);
}

void ItemCliEquipBag (ItemId id, int bagSlot) {
    CItem * item = ItemCliItemFind(id);
    ASSERT_TEXT(item, "item");
    ASSERT_TEXT(item->data.type == ITEM_TYPE_BAG, "item->GetType() == ITEM_TYPE_BAG");
    ASSERT_TEXT(!item->GetBag(), "!item->GetBag()");
    // Any bag slot (-1) travels as 0.
    Send(ItemCliSendMsg107{ 107, id, (u32)(bagSlot + 1) });
}

void ItemCliApplyItemTo (ItemId source, ItemId target) {
    AssertKnown(source, "context->itemTable.Get(srcItemId)");
    AssertKnown(target, "context->itemTable.Get(dstItemId)");
    Send(ItemCliSendMsg108{ 108, source, target });
}

void ItemCliUseSkillTome (ItemId item, u32 skill) {
    AssertKnown(item, "context->itemTable.Get(itemId)");
    Send(ItemCliSendMsg109{ 109, item, skill });
}

void ItemCliUseItem (ItemId item) {
    AssertKnown(item, "context->itemTable.Get(itemId)");
    Send(ItemCliSendMsg112{ 112, item });
}

// The bag a stack goes to: bag slot -1 is the first basic bag with room.
// Null when there is none, or when the move would leave the item in place.
static CBag * StackTarget (ItemId id, int bagSlot, u32 slot, CItem ** outItem) {
    ItemInventory * inventory = ItemCliPlayerInventory();
    if (bagSlot == -1) {
        unsigned first = ItemInventoryFirstBagWithRoom(inventory);
        if (first == ITEM_BAG_SLOT_NONE)
            return nullptr;
        bagSlot = (int)first;
    }
    CBag * bag = PlayerBagAt(bagSlot);
    if (!bag)
        return nullptr;
    CItem * item = ItemCliItemFind(id);
    ASSERT_TEXT(item, "item");
    if (item->container == bag && item->data.slot == slot)
        return nullptr;
    *outItem = item;
    return bag;
}

bool ItemCliSendItemCommand117 (ItemId id, u32 quantity, int bagSlot, u32 slot) {
    CItem * item = nullptr;
    CBag *  bag  = StackTarget(id, bagSlot, slot, &item);
    if (!bag || item->data.quantity < quantity)
        return false;
    Send(ItemCliSendMsg117{ 117, id, quantity, bag->id, slot });
    return true;
}

bool ItemCliSendItemCommand114 (ItemId id, int bagSlot, u32 slot) {
    CItem * item = nullptr;
    CBag *  bag  = StackTarget(id, bagSlot, slot, &item);
    if (!bag)
        return false;
    Send(ItemCliSendMsg114{ 114, id, bag->id, slot });
    return true;
}

bool ItemCliSendItemCommand115 (u32 kind) {
    if (kind != ITEM_CMD115_KIND)
        return false;
    if (CBag * bag = PlayerBagAt(ITEM_BAG_SLOT_115))
        Send(ItemCliSendMsg115{ 115, bag->id });
    return false;
}

void ItemCliSendItemCommand116 (int bagSlot, int value) {
    if (bagSlot < 0 || value < 0)
        return;
    if (PlayerBagAt(bagSlot))
        Send(ItemCliSendMsg116{ 116, (u32)bagSlot, (u32)value });
}

void ItemCliMoveToInventory (u32 inventory, ItemId source, ItemId target) {
    ASSERT_TEXT(inventory, "targetInventoryId");
    ASSERT_TEXT(source, "sourceItemId");
    ASSERT_TEXT(target, "targetItemId");
    ASSERT_TEXT(ItemInventoryFind(inventory), "context->inventoryTable.Get(targetInventoryId)");
    AssertKnown(source, "context->itemTable.Get(sourceItemId)");
    AssertKnown(target, "context->itemTable.Get(targetItemId)");
    Send(ItemCliSendMsg119{ 119, inventory, source, target });
}

void ItemCliSendCommand120 () {
    Send(ItemCliSendMsg120{ 120 });
}

void ItemCliSendCommand121 () {
    Send(ItemCliSendMsg121{ 121 });
}

void ItemCliSendCommand122 () {
    Send(ItemCliSendMsg122{ 122 });
}

void ItemCliSendItemCommand123 (u32 value) {
    Send(ItemCliSendMsg123{ 123, value });
}

void ItemCliTransferGold (u32 gold, u32 storageGold) {
    Send(ItemCliSendMsg124{ 124, gold, storageGold });
}

void ItemCliMoveBag (ItemId id, int bagSlot, u32 value) {
    CItem * item = ItemCliItemFind(id);
    ASSERT_TEXT(item, "item");
    ASSERT_TEXT(item->data.type == ITEM_TYPE_BAG, "item->GetType() == ITEM_TYPE_BAG");
    ASSERT_TEXT(item->GetBag(), "item->GetBag()");
    CBag * bag = PlayerBagAt(bagSlot);
    Send(ItemCliSendMsg125{ 125, id, bag ? bag->id : 0, value + 1 });
}

void ItemCliSendItemCommand126 (ItemId item) {
    ASSERT_TEXT(item, "itemId");
    AssertKnown(item, "context->itemTable.Get(itemId)");
    Send(ItemCliSendMsg126{ 126, item });
}

void ItemCliApplyUpgrade (u32 choice, ItemId upgradeItem) {
    ASSERT_TEXT(upgradeItem, "upgradeItemId");
    AssertKnown(upgradeItem, "context->itemTable.Get(upgradeItemId)");
    Send(ItemCliSendMsg127{ 127, choice, upgradeItem });
}

void ItemCliSendToInventory (u32 inventory, ItemId item) {
    ASSERT_TEXT(inventory, "targetInventoryId");
    ASSERT_TEXT(ItemInventoryFind(inventory), "context->inventoryTable.Get(targetInventoryId)");
    ASSERT_TEXT(item, "targetItemId");
    AssertKnown(item, "context->itemTable.Get(targetItemId)");
    Send(ItemCliSendMsg128{ 128, inventory, item });
}

void ItemCliSendCommand129 () {
    Send(ItemCliSendMsg129{ 129 });
}

void ItemCliSendCommand130 () {
    Send(ItemCliSendMsg130{ 130 });
}

void ItemCliSetEquipColor (u32 equipSlot, u32 color) {
    ASSERT_TEXT(equipSlot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
    ASSERT_TEXT(color < ITEM_COLORS, "color < ITEM_COLORS");
    Send(ItemCliSendMsg132{ 132, equipSlot, color });
}

void ItemCliCreatePvpItem (u32 inventory, u32 pvpItemIndex, unsigned unlockCount, const u32 * unlockIds, u32 extra,
                           u32 equipSlot, u32 value) {
    ASSERT_TEXT(ItemInventoryFind(inventory), "context->inventoryTable.Get(inventoryId)");
    ASSERT_TEXT(unlockCount <= ITEM_UPGRADE_SLOTS, "unlockCount <= ITEM_UPGRADE_SLOTS");
    ASSERT_TEXT(pvpItemIndex < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    // Slot 9 is no slot: the piece goes into the inventory.
    ASSERT_TEXT(equipSlot <= ITEM_EQUIP_SLOTS, "equipSlot <= ITEM_EQUIP_SLOTS");
    ItemCliSendMsg134 msg = { 134, inventory, pvpItemIndex, unlockCount, {}, extra, equipSlot, value };
    for (unsigned i = 0; i < unlockCount; ++i) {
        ASSERT_TEXT(unlockIds[i] < ITEM_PVP_UNLOCK_COUNT, "unlockId[index] < ITEM_PVP_UNLOCK_COUNT");
        msg.f4[i] = (u16)unlockIds[i];
    }
    ASSERT_TEXT(unlockCount < ITEM_UPGRADE_SLOTS_MAX, "unlockCount < ITEM_UPGRADE_SLOTS_MAX");
    Send(msg);
}
