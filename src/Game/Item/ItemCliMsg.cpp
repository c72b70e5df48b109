// ItemCliMsg: the game-channel message definitions of the item client and their handlers.
#include "Game/Item/ItemCliMsg.h"

#include "Game/AgentView/AgentView.h"
#include "Game/Item/ItemCliForTest.h"
#include "Game/Item/ItemCliInt.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Net/Msg/Msg.h"

#include <initializer_list>
#include <string.h>

using namespace ItemClient;

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send101[] = { 101, 0x404 };
static const u32 s_send102[] = { 102, 0x404, 0x404, 0x104 };
static const u32 s_send103[] = { 103, 0x404, 0x104, 0x204, 0x104 };
static const u32 s_send104[] = { 104, 0x204 };
static const u32 s_send105[] = { 105, 0x404 };
static const u32 s_send106[] = { 106, 0x404, 0x42b, 0x6 };
static const u32 s_send107[] = { 107, 0x404, 0x104 };
static const u32 s_send108[] = { 108, 0x404, 0x404 };
static const u32 s_send109[] = { 109, 0x404, 0x404 };
static const u32 s_send110[] = { 110, 0x404, 0x404 };
static const u32 s_send111[] = { 111, 0x404, 0x404 };
static const u32 s_send112[] = { 112, 0x404 };
static const u32 s_send113[] = { 113, 0x104, 0x60c, 0x104, 0x404 };
static const u32 s_send114[] = { 114, 0x404, 0x204, 0x104 };
static const u32 s_send115[] = { 115, 0x204 };
static const u32 s_send116[] = { 116, 0x104, 0x104 };
static const u32 s_send117[] = { 117, 0x404, 0x404, 0x204, 0x104 };
static const u32 s_send119[] = { 119, 0x204, 0x404, 0x404 };
static const u32 s_send120[] = { 120 };
static const u32 s_send121[] = { 121 };
static const u32 s_send122[] = { 122 };
static const u32 s_send123[] = { 123, 0x104 };
static const u32 s_send124[] = { 124, 0x404, 0x404 };
static const u32 s_send125[] = { 125, 0x404, 0x204, 0x104 };
static const u32 s_send126[] = { 126, 0x404 };
static const u32 s_send127[] = { 127, 0x104, 0x404 };
static const u32 s_send128[] = { 128, 0x204, 0x404 };
static const u32 s_send129[] = { 129 };
static const u32 s_send130[] = { 130 };
static const u32 s_send131[] = { 131, 0x104 };
static const u32 s_send132[] = { 132, 0x104, 0x104 };
static const u32 s_send133[] = { 133, 0x204 };
static const u32 s_send134[] = { 134, 0x204, 0x204, 0x41b, 0x6, 0x104, 0x104, 0x104 };
static const u32 s_send135[] = { 135, 0x104, 0x104, 0x104 };

static const MsgSendDef s_sendDefs[] = {
    { s_send101, arrsize(s_send101) },
    { s_send102, arrsize(s_send102) },
    { s_send103, arrsize(s_send103) },
    { s_send104, arrsize(s_send104) },
    { s_send105, arrsize(s_send105) },
    { s_send106, arrsize(s_send106) },
    { s_send107, arrsize(s_send107) },
    { s_send108, arrsize(s_send108) },
    { s_send109, arrsize(s_send109) },
    { s_send110, arrsize(s_send110) },
    { s_send111, arrsize(s_send111) },
    { s_send112, arrsize(s_send112) },
    { s_send113, arrsize(s_send113) },
    { s_send114, arrsize(s_send114) },
    { s_send115, arrsize(s_send115) },
    { s_send116, arrsize(s_send116) },
    { s_send117, arrsize(s_send117) },
    { s_send119, arrsize(s_send119) },
    { s_send120, arrsize(s_send120) },
    { s_send121, arrsize(s_send121) },
    { s_send122, arrsize(s_send122) },
    { s_send123, arrsize(s_send123) },
    { s_send124, arrsize(s_send124) },
    { s_send125, arrsize(s_send125) },
    { s_send126, arrsize(s_send126) },
    { s_send127, arrsize(s_send127) },
    { s_send128, arrsize(s_send128) },
    { s_send129, arrsize(s_send129) },
    { s_send130, arrsize(s_send130) },
    { s_send131, arrsize(s_send131) },
    { s_send132, arrsize(s_send132) },
    { s_send133, arrsize(s_send133) },
    { s_send134, arrsize(s_send134) },
    { s_send135, arrsize(s_send135) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv309[] = { 309, 0x404, 0x204, 0x404 };
static const u32 s_recv310[] = { 310, 0x404 };
static const u32 s_recv311[] = { 311, 0x404, 0x404 };
static const u32 s_recv312[] = { 312, 0x404, 0x104, 0x817, 0x817, 0x817, 0x817 };
static const u32 s_recv313[] = { 313, 0x404, 0x404 };
static const u32 s_recv314[] = { 314, 0x404, 0x2017 };
static const u32 s_recv315[] = { 315, 0x404, 0x404 };
static const u32 s_recv316[] = { 316, 0x104, 0x404 };
static const u32 s_recv317[] = { 317, 0x404, 0x204, 0x104 };
static const u32 s_recv318[] = { 318, 0x204, 0x404, 0x204, 0x104 };
static const u32 s_recv319[] = { 319, 0x204, 0x104, 0x104, 0x204, 0x104, 0x404 };
static const u32 s_recv320[] = { 320, 0x204, 0x404 };
static const u32 s_recv321[] = { 321, 0x204, 0x404 };
static const u32 s_recv322[] = { 322, 0x204 };
static const u32 s_recv323[] = { 323, 0x204, 0x204 };
static const u32 s_recv324[] = { 324, 0x204, 0x104 };
static const u32 s_recv325[] = { 325, 0x204 };
static const u32 s_recv326[] = { 326, 0x204, 0x104, 0x204, 0x104, 0x404 };
static const u32 s_recv327[] = { 327, 0x204, 0x104, 0x404, 0x404 };
static const u32 s_recv328[] = { 328, 0x204, 0x104 };
static const u32 s_recv329[] = { 329, 0x204, 0x204, 0x104 };
static const u32 s_recv331[] = { 331, 0x204, 0x404, 0x204, 0x104 };
static const u32 s_recv332[] = { 332, 0x204, 0x104, 0x104 };
static const u32 s_recv333[] = { 333, 0x204, 0x404 };
static const u32 s_recv334[] = { 334, 0x204, 0x204 };
static const u32 s_recv335[] = { 335, 0x204, 0x404 };
static const u32 s_recv336[] = { 336, 0x204, 0x404 };
static const u32 s_recv337[] = { 337, 0x204, 0x404 };
static const u32 s_recv338[] = { 338, 0x204, 0x404, 0x404 };
static const u32 s_recv339[] = { 339, 0x204, 0x404, 0x204, 0x104 };
static const u32 s_recv340[] = { 340, 0x404, 0x104, 0x104 };
static const u32 s_recv341[] = { 341, 0x404, 0x404 };
static const u32 s_recv342[] = { 342, 0x404 };
static const u32 s_recv343[] = { 343, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv344[] = { 344, 0x104, 0x104 };
static const u32 s_recv345[] = { 345, 0x404, 0x204 };
static const u32 s_recv346[] = { 346, 0x404, 0x104 };
static const u32 s_recv347[] = { 347, 0x404, 0x404 };
static const u32 s_recv348[] = { 348, 0x204, 0x70c, 0x104, 0x204, 0x104, 0x204, 0x204, 0x204, 0x204 };
static const u32 s_recv349[] = { 349, 0x404, 0x404 };
static const u32 s_recv350[] = { 350, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404 };
static const u32 s_recv351[] = { 351, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404 };
static const u32 s_recv352[] = { 352, 0x404, 0x404, 0x404, 0x4017, 0x400c, 0x404 };
static const u32 s_recv353[] = {
    353, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404, 0x404, 0x404, 0x4017, 0x400c, 0x404,
};
static const u32 s_recv354[] = {
    354, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404, 0x404, 0x404, 0x4017, 0x400c, 0x404,
};
static const u32 s_recv355[] = { 355, 0x204, 0x404, 0x32b, 0x6 };
static const u32 s_recv356[] = { 356 };
static const u32 s_recv357[] = { 357 };
static const u32 s_recv358[] = { 358 };
static const u32 s_recv359[] = { 359, 0x104 };
static const u32 s_recv360[] = { 360, 0x204, 0x204 };
static const u32 s_recv361[] = { 361, 0x104, 0x404 };
static const u32 s_recv362[] = { 362, 0x204, 0x404, 0x32b, 0x6 };
static const u32 s_recv363[] = { 363 };
static const u32 s_recv364[] = { 364 };
static const u32 s_recv365[] = { 365, 0x104 };

//============================================================================
// Handlers
//
// Each takes the record of its message (ItemCliRecvMsg<id>), calls the item
// client and returns true to keep the connection reading. What the server
// names but the client does not hold is logged and the message dropped.
//============================================================================
#define UI_MSG_BOOK_VALUE      0x100000F3u     // {value}
#define UI_MSG_VIEW_PAIR       0x100000F4u     // {a, b}
#define UI_MSG_WEAPON_BAR      0x100000EAu     // {0, value}
#define UI_MSG_CREATION_ITEM   0x100000F7u     // {item}
#define UI_MSG_ITEM_ARRIVED    0x100000F8u     // {item}
#define UI_MSG_ITEM_REPLACED   0x100000F9u     // {item}
#define UI_MSG_ITEM_KEPT       0x100000FBu     // {item}
#define UI_MSG_VIEW_LIST       0x100000FDu     // {a, b, c0, c1, c2}
#define UI_MSG_ITEM_LIST       0x10000108u     // {a, b, c0, c1, c2}

// The server flag a dropped item loses when its loot assignment ends.
#define ITEM_FLAG_SERVER_DROP  0x2000u
// Message 316's kind that reaches the weapon bar.
#define RECV316_KIND_WEAPON_BAR 3

static void Broadcast (u32 msgId, std::initializer_list<u32> words) {
    ItemCliBroadcast(msgId, words.begin(), (unsigned)words.size());
}

static CItem * FindItem (const char * op, u32 id) {
    CItem * item = ItemCliItemFind(id);
    if (!item)
        LogPrint(LOG_ERROR, "%s (item %u): the item is not known", op, id);
    return item;
}

static CItem * FindDetailed (const char * op, u32 id) {
    CItem * item = FindItem(op, id);
    if (item && !item->IsDetailHigh()) {
        LogPrint(LOG_ERROR, "%s (item %u): the item has no details", op, id);
        return nullptr;
    }
    return item;
}

static ItemInventory * FindInventory (const char * op, u32 id) {
    ItemInventory * inventory = ItemInventoryFind(id);
    if (!inventory)
        LogPrint(LOG_ERROR, "%s (inventory %u): the inventory is not known", op, id);
    return inventory;
}

static CBag * FindBag (const char * op, u32 id) {
    CBag * bag = ItemCliBagFind(id);
    if (!bag)
        LogPrint(LOG_ERROR, "%s (bag %u): the bag is not known", op, id);
    return bag;
}

// A text field of the record, ended within its capacity.
template <unsigned N>
static void CopyText (wchar_t (&dest)[N + 1], const wchar_t (&source)[N]) {
    memcpy(dest, source, sizeof(source));
    dest[N] = 0;
}

// Messages the item client only passes on to the windows: with no record,
// or with their one field as the record.
template <u32 UI_MSG>
static bool RecvBroadcastBare (const void *, void *) {
    ItemCliBroadcast(UI_MSG, nullptr, 0);
    return true;
}

template <u32 UI_MSG>
static bool RecvBroadcastWord (const void * record, void *) {
    u32 word;
    memcpy(&word, (const u8 *)record + sizeof(u32), sizeof(word));
    ItemCliBroadcast(UI_MSG, &word, 1);
    return true;
}

static constexpr MsgDispatchProc Recv310 = RecvBroadcastWord<UI_MSG_BOOK_VALUE>;
static constexpr MsgDispatchProc Recv359 = RecvBroadcastWord<0x10000101u>;
static constexpr MsgDispatchProc Recv365 = RecvBroadcastWord<0x1000010Cu>;
static constexpr MsgDispatchProc Recv356 = RecvBroadcastBare<0x100000FEu>;
static constexpr MsgDispatchProc Recv357 = RecvBroadcastBare<0x100000FFu>;
static constexpr MsgDispatchProc Recv358 = RecvBroadcastBare<0x10000100u>;
static constexpr MsgDispatchProc Recv363 = RecvBroadcastBare<0x1000010Au>;
static constexpr MsgDispatchProc Recv364 = RecvBroadcastBare<0x1000010Bu>;

static bool Recv309 (const void * record, void *) {
    const ItemCliRecvMsg309 * msg = (const ItemCliRecvMsg309 *)record;
    float seconds;
    memcpy(&seconds, &msg->f3, sizeof(seconds));
    ItemCliAssign(msg->f1, msg->f2, seconds);
    return true;
}

static bool Recv311 (const void * record, void *) {
    const ItemCliRecvMsg311 * msg = (const ItemCliRecvMsg311 *)record;
    Broadcast(UI_MSG_VIEW_PAIR, { msg->f1, msg->f2 });
    return true;
}

static bool Recv312 (const void * record, void *) {
    const ItemCliRecvMsg312 * msg = (const ItemCliRecvMsg312 *)record;
    const wchar_t * texts[ITEM_BOOK_TEXTS] = { msg->f3, msg->f4, msg->f5, msg->f6 };
    ItemCliBookSetTexts(msg->f1, msg->f2, texts, arrsize(msg->f3));
    return true;
}

static bool Recv313 (const void * record, void *) {
    const ItemCliRecvMsg313 * msg = (const ItemCliRecvMsg313 *)record;
    if (CItem * item = FindDetailed("ItemCliSetQuantity", msg->f1)) {
        item->data.quantity = (u16)msg->f2;
        ItemCliItemRefreshQuantityNames(item);
        ItemCliItemNotifyChanged(item);
    }
    return true;
}

static bool Recv314 (const void * record, void *) {
    const ItemCliRecvMsg314 * msg = (const ItemCliRecvMsg314 *)record;
    CItem * item = FindItem("ItemCliSetCustomName", msg->f1);
    if (!item)
        return true;
    wchar_t name[arrsize(msg->f2) + 1];
    CopyText<arrsize(msg->f2)>(name, msg->f2);
    MemFree(item->customName);
    item->customName = StrDup(name);
    ItemCliItemNotifyChanged(item);
    return true;
}

static bool Recv315 (const void * record, void *) {
    const ItemCliRecvMsg315 * msg = (const ItemCliRecvMsg315 *)record;
    // File id 0 names no file: asking the file servers for it would fail the whole request.
    if (!msg->f2) {
        LogPrint(LOG_ERROR, "ItemCliRecv315 (item %u): file id 0", msg->f1);
        return true;
    }
    ItemCliFileTableAdd(msg->f1, 1, &msg->f2);
    return true;
}

static bool Recv316 (const void * record, void *) {
    const ItemCliRecvMsg316 * msg = (const ItemCliRecvMsg316 *)record;
    if (msg->f1 == RECV316_KIND_WEAPON_BAR)
        Broadcast(UI_MSG_WEAPON_BAR, { 0, msg->f2 });
    return true;
}

// Accepted and ignored: the client has no use for this message.
static bool Recv317 (const void *, void *) { return true; }

static bool Recv318 (const void * record, void *) {
    static const char op[] = "ItemCliPutItem";
    const ItemCliRecvMsg318 * msg = (const ItemCliRecvMsg318 *)record;
    CItem * item = FindItem(op, msg->f2);
    CBag *  bag  = FindBag(op, msg->f3);
    if (!item || !bag || !FindInventory(op, msg->f1))
        return true;
    if (ItemInventoryPutItem(item, bag, msg->f4) && (item->data.flags & ITEM_FLAG_COMPOSITE))
        ItemCliRequestCompositeFiles(item->data.fileId);
    return true;
}

static bool Recv319 (const void * record, void *) {
    const ItemCliRecvMsg319 * msg = (const ItemCliRecvMsg319 *)record;
    if (ItemInventory * inventory = FindInventory("ItemCliBagCreate", msg->f1))
        ItemCliBagCreate(inventory, msg->f2, msg->f3, msg->f4, msg->f5, msg->f6);
    return true;
}

static bool Recv320 (const void * record, void *) {
    const ItemCliRecvMsg320 * msg = (const ItemCliRecvMsg320 *)record;
    if (ItemInventory * inventory = FindInventory("ItemInventoryAddGold", msg->f1))
        ItemInventoryAddGold(inventory, msg->f2);
    return true;
}

static bool Recv321 (const void * record, void *) {
    const ItemCliRecvMsg321 * msg = (const ItemCliRecvMsg321 *)record;
    if (ItemInventory * inventory = FindInventory("ItemInventoryAddStorageGold", msg->f1))
        ItemInventoryAddStorageGold(inventory, msg->f2);
    return true;
}

static bool DestroyInventory (u32 id) {
    if (FindInventory("ItemInventoryDestroy", id))
        ItemInventoryDestroy(id);
    return true;
}

static bool Recv322 (const void * record, void *) {
    return DestroyInventory(((const ItemCliRecvMsg322 *)record)->f1);
}

static bool Recv323 (const void * record, void *) {
    static const char op[] = "ItemInventoryCompactBag";
    const ItemCliRecvMsg323 * msg = (const ItemCliRecvMsg323 *)record;
    CBag * bag = FindBag(op, msg->f2);
    if (bag && FindInventory(op, msg->f1))
        ItemInventoryCompactBag(bag);
    return true;
}

static bool Recv324 (const void * record, void *) {
    const ItemCliRecvMsg324 * msg = (const ItemCliRecvMsg324 *)record;
    ItemInventoryCreate(msg->f1, msg->f2 != 0);
    return true;
}

static bool Recv325 (const void * record, void *) {
    return DestroyInventory(((const ItemCliRecvMsg325 *)record)->f1);
}

static bool Recv326 (const void * record, void *) {
    static const char op[] = "ItemInventoryAttachBasicBag";
    const ItemCliRecvMsg326 * msg = (const ItemCliRecvMsg326 *)record;
    ItemInventory * inventory = FindInventory(op, msg->f1);
    CItem *         item      = FindItem(op, msg->f5);
    if (inventory && item)
        ItemInventoryAttachBasicBag(inventory, item, msg->f2, msg->f3, msg->f4);
    return true;
}

static bool Recv327 (const void * record, void *) {
    const ItemCliRecvMsg327 * msg = (const ItemCliRecvMsg327 *)record;
    if (ItemInventory * inventory = FindInventory("ItemInventorySetEquipSet", msg->f1))
        ItemInventorySetEquipSet(inventory, msg->f2, ItemCliItemFind(msg->f3), ItemCliItemFind(msg->f4));
    return true;
}

static bool Recv328 (const void * record, void *) {
    const ItemCliRecvMsg328 * msg = (const ItemCliRecvMsg328 *)record;
    if (ItemInventory * inventory = FindInventory("ItemInventorySelectSet", msg->f1))
        ItemInventorySelectSet(inventory, msg->f2);
    return true;
}

static bool Recv329 (const void * record, void *) {
    static const char op[] = "ItemInventoryResizeBag";
    const ItemCliRecvMsg329 * msg = (const ItemCliRecvMsg329 *)record;
    CBag * bag = FindBag(op, msg->f2);
    if (bag && FindInventory(op, msg->f1))
        ItemInventoryResizeBag(bag, msg->f3);
    return true;
}

static bool Recv331 (const void * record, void *) {
    static const char op[] = "ItemInventoryMoveItem";
    const ItemCliRecvMsg331 * msg = (const ItemCliRecvMsg331 *)record;
    CItem * item = FindItem(op, msg->f2);
    CBag *  bag  = FindBag(op, msg->f3);
    if (item && bag && FindInventory(op, msg->f1))
        ItemInventoryMoveItem(item, bag, msg->f4);
    return true;
}

static bool Recv332 (const void * record, void *) {
    const ItemCliRecvMsg332 * msg = (const ItemCliRecvMsg332 *)record;
    ItemInventory * inventory = FindInventory("ItemInventorySwapBasicBags", msg->f1);
    if (inventory && msg->f2 != msg->f3)
        ItemInventorySwapBasicBags(inventory, msg->f2, msg->f3);
    return true;
}

static bool Recv333 (const void * record, void *) {
    const ItemCliRecvMsg333 * msg = (const ItemCliRecvMsg333 *)record;
    // The server may take out an item the client has already let go.
    CItem * item = ItemCliItemFind(msg->f2);
    if (!item)
        return true;
    if (!item->IsInInventory()) {
        LogPrint(LOG_ERROR, "ItemInventoryRemoveItem (item %u): the item lies in no inventory", item->id);
        return true;
    }
    ItemInventoryRemoveItem(item);
    return true;
}

static bool Recv334 (const void * record, void *) {
    static const char op[] = "ItemInventoryRemoveBag";
    const ItemCliRecvMsg334 * msg = (const ItemCliRecvMsg334 *)record;
    ItemInventory * inventory = FindInventory(op, msg->f1);
    CBag *          bag       = FindBag(op, msg->f2);
    if (inventory && bag)
        ItemInventoryRemoveBag(inventory, bag);
    return true;
}

static bool Recv335 (const void * record, void *) {
    const ItemCliRecvMsg335 * msg = (const ItemCliRecvMsg335 *)record;
    if (ItemInventory * inventory = FindInventory("ItemInventorySubtractGold", msg->f1))
        ItemInventorySubtractGold(inventory, msg->f2);
    return true;
}

static bool Recv336 (const void * record, void *) {
    const ItemCliRecvMsg336 * msg = (const ItemCliRecvMsg336 *)record;
    if (ItemInventory * inventory = FindInventory("ItemInventorySubtractStorageGold", msg->f1))
        ItemInventorySubtractStorageGold(inventory, msg->f2);
    return true;
}

static bool Recv337 (const void * record, void *) {
    const ItemCliRecvMsg337 * msg = (const ItemCliRecvMsg337 *)record;
    if (ItemInventory * inventory = FindInventory("ItemInventorySetHeldItem", msg->f1))
        ItemInventorySetHeldItem(inventory, ItemCliItemFind(msg->f2));
    return true;
}

static bool Recv338 (const void * record, void *) {
    static const char op[] = "ItemInventorySwapItems";
    const ItemCliRecvMsg338 * msg = (const ItemCliRecvMsg338 *)record;
    CItem * item1 = FindItem(op, msg->f2);
    CItem * item2 = FindItem(op, msg->f3);
    if (item1 && item2 && FindInventory(op, msg->f1))
        ItemInventorySwapItems(item1, item2);
    return true;
}

static bool Recv339 (const void * record, void *) {
    static const char op[] = "ItemInventoryDetachBasicBag";
    const ItemCliRecvMsg339 * msg = (const ItemCliRecvMsg339 *)record;
    ItemInventory * inventory = FindInventory(op, msg->f1);
    CItem *         item      = FindItem(op, msg->f2);
    CBag *          target    = FindBag(op, msg->f3);
    if (inventory && item && target)
        ItemInventoryDetachBasicBag(inventory, item, target, msg->f4);
    return true;
}

static bool Recv340 (const void * record, void *) {
    const ItemCliRecvMsg340 * msg = (const ItemCliRecvMsg340 *)record;
    Broadcast(0x10000103u, { msg->f1, msg->f2, msg->f3 });
    return true;
}

static void SetNameParam (const char * op, u32 id, u32 value) {
    CItem * item = FindItem(op, id);
    if (!item)
        return;
    item->data.nameParam = value;
    if (item->IsDetailHigh())
        ItemCliItemRefreshNames(item);
    ItemCliItemNotifyChanged(item);
}

static bool Recv341 (const void * record, void *) {
    const ItemCliRecvMsg341 * msg = (const ItemCliRecvMsg341 *)record;
    SetNameParam("ItemCliSetNameParam", msg->f1, msg->f2);
    return true;
}

static bool Recv342 (const void * record, void *) {
    SetNameParam("ItemCliClearNameParam", ((const ItemCliRecvMsg342 *)record)->f1, 0);
    return true;
}

static bool Recv343 (const void * record, void *) {
    const ItemCliRecvMsg343 * msg = (const ItemCliRecvMsg343 *)record;
    ItemCliMarketAddPending(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}

static bool Recv344 (const void * record, void *) {
    const ItemCliRecvMsg344 * msg = (const ItemCliRecvMsg344 *)record;
    ItemCliMarketSetList(msg->f1, msg->f2);
    return true;
}

static bool Recv345 (const void * record, void *) {
    const ItemCliRecvMsg345 * msg = (const ItemCliRecvMsg345 *)record;
    CItem * item = FindItem("ItemCliDropItem", msg->f1);
    if (!item)
        return true;
    ItemCliItemEndAssignment(item);
    item->data.flags &= ~ITEM_FLAG_SERVER_DROP;
    if (item->agent)
        AvItemQueueDropFrom(item->agent, msg->f2);
    return true;
}

static bool Recv346 (const void * record, void *) {
    const ItemCliRecvMsg346 * msg = (const ItemCliRecvMsg346 *)record;
    CItem * item = FindItem("ItemCliSetProfession", msg->f1);
    if (!item)
        return true;
    if (msg->f2 > ITEM_PROFESSION_NONE) {
        LogPrint(LOG_ERROR, "ItemCliSetProfession (item %u): profession %u", msg->f1, msg->f2);
        return true;
    }
    item->data.profession = (u8)msg->f2;
    return true;
}

static bool Recv347 (const void * record, void *) {
    const ItemCliRecvMsg347 * msg = (const ItemCliRecvMsg347 *)record;
    if (msg->f1 && msg->f1 == msg->f2)
        Broadcast(UI_MSG_CREATION_ITEM, { msg->f1 });
    return true;
}

static bool Recv348 (const void * record, void *) {
    const ItemCliRecvMsg348 * msg = (const ItemCliRecvMsg348 *)record;
    ItemInventory * inventory = ItemInventoryFind(msg->f1);
    // An equipment list nobody asked for is not the client's to keep.
    if (!inventory || !inventory->m_equipSpec)
        return true;
    if (msg->f2 > arrsize(msg->items)) {
        LogPrint(LOG_ERROR, "ItemInventoryFillSpec (inventory %u): %u entries", msg->f1, msg->f2);
        return true;
    }
    ItemEquipSpecIn entries[arrsize(msg->items)];
    u32             unlocks[arrsize(msg->items)][ITEM_EQUIP_SPEC_UNLOCKS];
    for (u32 i = 0; i < msg->f2; ++i) {
        const ItemCliRecvMsg348::Item & in = msg->items[i];
        unlocks[i][0] = in.f6;
        unlocks[i][1] = in.f7;
        unlocks[i][2] = in.f8;
        entries[i]    = { in.f3, in.f4, in.f5, unlocks[i], ITEM_EQUIP_SPEC_UNLOCKS, in.f9 };
    }
    ItemInventoryFillSpec(msg->f1, entries, msg->f2);
    return true;
}

static bool Recv349 (const void * record, void *) {
    const ItemCliRecvMsg349 * msg = (const ItemCliRecvMsg349 *)record;
    u32 newItem = msg->f1;
    u32 oldItem = msg->f2;
    if (newItem && newItem == oldItem) {
        Broadcast(UI_MSG_ITEM_KEPT, { newItem });
        return true;
    }
    if (oldItem) {
        CItem * item = FindItem("ItemCliReplaceItem", oldItem);
        if (!item)
            return true;
        if (item->container)
            ItemInventoryRemoveItem(item);
        ItemCliItemDestroy(oldItem);
        Broadcast(UI_MSG_ITEM_REPLACED, { oldItem });
    }
    if (newItem)
        Broadcast(UI_MSG_ITEM_ARRIVED, { newItem });
    return true;
}

// The fields of 350 in the order they arrive.
struct ItemDefineFields { u32 item, fileWord, type, attrByte, attrWord, formulaWord, formulaCount, flags, amount; };
static_assert(sizeof(ItemDefineFields) == 36);

// The second form drops the old record, and its market entries, first.
static bool Define (const u32 * fields, bool redefine, bool * existed) {
    ItemDefineFields in;
    memcpy(&in, fields, sizeof(in));
    if (redefine && ItemCliItemFind(in.item)) {
        ItemCliItemDestroy(in.item);
        ItemCliMarketForgetItem(in.item);
    }
    return ItemCliItemDefine(in.item, in.fileWord, in.type, in.attrByte, in.attrWord, in.formulaWord,
                             in.formulaCount, in.flags, in.amount, existed);
}

static bool Details (u32 id, u32 defId, u32 quantity, const wchar_t (&name)[64], u32 codeCount,
                     const u32 * code) {
    wchar_t text[65];
    CopyText<64>(text, name);
    return ItemCliItemSetDetails(id, defId, quantity, text, codeCount, code);
}

static bool Recv350 (const void * record, void *) {
    const ItemCliRecvMsg350 * msg = (const ItemCliRecvMsg350 *)record;
    bool existed = false;
    if (Define(&msg->f1, false, &existed) && existed)
        ItemCliItemNotifyChanged(ItemCliItemFind(msg->f1));
    return true;
}

static bool Recv351 (const void * record, void *) {
    Define(&((const ItemCliRecvMsg351 *)record)->f1, true, nullptr);
    return true;
}

static bool Recv352 (const void * record, void *) {
    const ItemCliRecvMsg352 * msg = (const ItemCliRecvMsg352 *)record;
    static_assert(sizeof(msg->items[0]) == sizeof(u32));
    Details(msg->f1, msg->f2, msg->f3, msg->f4, msg->f5, &msg->items[0].f6);
    return true;
}

static bool Recv353 (const void * record, void *) {
    const ItemCliRecvMsg353 * msg = (const ItemCliRecvMsg353 *)record;
    bool existed = false;
    if (!Define(&msg->f1, false, &existed))
        return true;
    if (Details(msg->f1, msg->f10, msg->f11, msg->f12, msg->f13, &msg->items[0].f14) && existed)
        ItemCliItemNotifyChanged(ItemCliItemFind(msg->f1));
    return true;
}

static bool Recv354 (const void * record, void *) {
    const ItemCliRecvMsg354 * msg = (const ItemCliRecvMsg354 *)record;
    if (Define(&msg->f1, true, nullptr))
        Details(msg->f1, msg->f10, msg->f11, msg->f12, msg->f13, &msg->items[0].f14);
    return true;
}

// {a, b, c0, c1, c2}: the list's missing places are 0.
static void BroadcastList (const char * op, u32 msgId, u32 a, u32 b, u32 count, const u32 (&list)[3]) {
    if (count > arrsize(list)) {
        LogPrint(LOG_ERROR, "%s: %u values in a list of %u", op, count, (unsigned)arrsize(list));
        return;
    }
    u32 words[5] = { a, b, 0, 0, 0 };
    for (u32 i = 0; i < count; ++i)
        words[2 + i] = list[i];
    ItemCliBroadcast(msgId, words, arrsize(words));
}

static bool Recv355 (const void * record, void *) {
    const ItemCliRecvMsg355 * msg = (const ItemCliRecvMsg355 *)record;
    BroadcastList("ItemCliRecv355", UI_MSG_VIEW_LIST, msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}

static bool Recv360 (const void * record, void *) {
    const ItemCliRecvMsg360 * msg = (const ItemCliRecvMsg360 *)record;
    AvQueueItemPickup(msg->f1, msg->f2);
    return true;
}

static bool Recv361 (const void * record, void *) {
    const ItemCliRecvMsg361 * msg = (const ItemCliRecvMsg361 *)record;
    Broadcast(0x10000109u, { msg->f1, msg->f2 });
    return true;
}

static bool Recv362 (const void * record, void *) {
    const ItemCliRecvMsg362 * msg = (const ItemCliRecvMsg362 *)record;
    BroadcastList("ItemCliRecv362", UI_MSG_ITEM_LIST, msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv309, arrsize(s_recv309), Recv309 },
    { s_recv310, arrsize(s_recv310), Recv310 },
    { s_recv311, arrsize(s_recv311), Recv311 },
    { s_recv312, arrsize(s_recv312), Recv312 },
    { s_recv313, arrsize(s_recv313), Recv313 },
    { s_recv314, arrsize(s_recv314), Recv314 },
    { s_recv315, arrsize(s_recv315), Recv315 },
    { s_recv316, arrsize(s_recv316), Recv316 },
    { s_recv317, arrsize(s_recv317), Recv317 },
    { s_recv318, arrsize(s_recv318), Recv318 },
    { s_recv319, arrsize(s_recv319), Recv319 },
    { s_recv320, arrsize(s_recv320), Recv320 },
    { s_recv321, arrsize(s_recv321), Recv321 },
    { s_recv322, arrsize(s_recv322), Recv322 },
    { s_recv323, arrsize(s_recv323), Recv323 },
    { s_recv324, arrsize(s_recv324), Recv324 },
    { s_recv325, arrsize(s_recv325), Recv325 },
    { s_recv326, arrsize(s_recv326), Recv326 },
    { s_recv327, arrsize(s_recv327), Recv327 },
    { s_recv328, arrsize(s_recv328), Recv328 },
    { s_recv329, arrsize(s_recv329), Recv329 },
    { s_recv331, arrsize(s_recv331), Recv331 },
    { s_recv332, arrsize(s_recv332), Recv332 },
    { s_recv333, arrsize(s_recv333), Recv333 },
    { s_recv334, arrsize(s_recv334), Recv334 },
    { s_recv335, arrsize(s_recv335), Recv335 },
    { s_recv336, arrsize(s_recv336), Recv336 },
    { s_recv337, arrsize(s_recv337), Recv337 },
    { s_recv338, arrsize(s_recv338), Recv338 },
    { s_recv339, arrsize(s_recv339), Recv339 },
    { s_recv340, arrsize(s_recv340), Recv340 },
    { s_recv341, arrsize(s_recv341), Recv341 },
    { s_recv342, arrsize(s_recv342), Recv342 },
    { s_recv343, arrsize(s_recv343), Recv343 },
    { s_recv344, arrsize(s_recv344), Recv344 },
    { s_recv345, arrsize(s_recv345), Recv345 },
    { s_recv346, arrsize(s_recv346), Recv346 },
    { s_recv347, arrsize(s_recv347), Recv347 },
    { s_recv348, arrsize(s_recv348), Recv348 },
    { s_recv349, arrsize(s_recv349), Recv349 },
    { s_recv350, arrsize(s_recv350), Recv350 },
    { s_recv351, arrsize(s_recv351), Recv351 },
    { s_recv352, arrsize(s_recv352), Recv352 },
    { s_recv353, arrsize(s_recv353), Recv353 },
    { s_recv354, arrsize(s_recv354), Recv354 },
    { s_recv355, arrsize(s_recv355), Recv355 },
    { s_recv356, arrsize(s_recv356), Recv356 },
    { s_recv357, arrsize(s_recv357), Recv357 },
    { s_recv358, arrsize(s_recv358), Recv358 },
    { s_recv359, arrsize(s_recv359), Recv359 },
    { s_recv360, arrsize(s_recv360), Recv360 },
    { s_recv361, arrsize(s_recv361), Recv361 },
    { s_recv362, arrsize(s_recv362), Recv362 },
    { s_recv363, arrsize(s_recv363), Recv363 },
    { s_recv364, arrsize(s_recv364), Recv364 },
    { s_recv365, arrsize(s_recv365), Recv365 },
};

//============================================================================
// Registration
//============================================================================
void ItemCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}

bool ItemCliMsgHandleForTest (const void * record) {
    return MsgRecvDispatchForTest(s_recvDefs, arrsize(s_recvDefs), record);
}
