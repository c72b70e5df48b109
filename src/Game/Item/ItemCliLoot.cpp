// ItemCliLoot: loot assigned to a player for a while, the market lists, and the texts of PvP items and unlocks.
#include "Game/Item/ItemCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstItem.h"

#include <math.h>
#include <new>

using namespace ItemClient;

#define UI_MSG_MARKET_LIST 0x100000F5u     // {list}

// Modifier words naming a PvP item's attribute requirement.
#define MOD_REQUIREMENT      633
#define MOD_REQUIREMENT_WEAK 1

#define MOD_ID(word)  (((word) >> 20) & 0x3FF)
#define MOD_ARG(word) (((word) >> 8) & 0x3FF)

//============================================================================
// Assignment
//============================================================================
// The timer's entry fell due: the loot is free for everyone.
static void AssignExpire (ItemTimer * timer, u32 key, u32) {
    ItemCliContext * context = ItemCliGetContext();
    CItem *          item    = ItemCliItemGet(timer->key);
    ASSERT_TEXT(item->IsAssigned(), "item->IsAssigned()");
    if (item->agent)
        AvItemSetAssigned(item->agent, 0);
    item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_ASSIGNED;
    ItemTimerCancel(timer, key);
    context->timers.HashRemove(timer);
    ItemTimerDestroy(timer);
}

static const ItemTimerProcs s_assignProcs = { AssignExpire, nullptr };

ItemTimer * ItemCliTimerFind (u32 key) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    return context->timers.HashFindDword(key);
}

ItemTimer * ItemCliTimerGet (u32 key, u32 entryKey, u32 delayMs, u32 data) {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    ItemTimer * timer = context->timers.HashFindDword(key);
    if (!timer) {
        timer = ItemTimerCreate(&s_assignProcs, key);
        context->timers.HashAdd(timer, HashDword(key));
    }
    ItemTimerAdd(timer, entryKey, delayMs, data);
    // A delay of 0 has ended the assignment and its timer with it.
    return context->timers.HashFindDword(key);
}

bool ItemCliAssign (ItemId id, u32 assignee, float seconds) {
    CItem * item = ItemCliItemFind(id);
    if (!item || !item->IsDetailHigh()) {
        LogPrint(LOG_ERROR, "ItemCliAssign (item %u): the item is %s", id, item ? "not detailed" : "not known");
        return false;
    }
    // The nearest whole millisecond must be one the timer can hold.
    double ms = (double)seconds * 1000.0;
    if (!isfinite(ms) || ms <= -0.5 || ms >= 4294967295.5) {
        LogPrint(LOG_ERROR, "ItemCliAssign (item %u): %g seconds is no time to hold the loot", id, (double)seconds);
        return false;
    }
    u32 delay = (u32)floor(ms + 0.5);
    ItemCliItemEndAssignment(item);
    item->data.internalFlags |= ITEM_FLAG_INTERNAL_ASSIGNED;
    if (ItemTimer * timer = ItemCliTimerGet(id, 0, delay, 0))
        timer->assignee = assignee;
    return true;
}

void ItemCliItemEndAssignment (CItem * item) {
    if (!item->IsAssigned())
        return;
    ItemCliContext * context = ItemCliGetContext();
    if (ItemTimer * timer = context->timers.HashFindDword(item->id)) {
        context->timers.HashRemove(timer);
        ItemTimerDestroy(timer);
    }
    if (item->agent)
        AvItemSetAssigned(item->agent, 0);
    item->data.internalFlags &= ~ITEM_FLAG_INTERNAL_ASSIGNED;
}

void ItemCliEndAssignment (ItemId id) {
    ItemCliItemEndAssignment(ItemCliItemGet(id));
}

//============================================================================
// Market
//============================================================================
static void BroadcastList (u32 list) {
    u32 record[] = { list };
    ItemCliBroadcast(UI_MSG_MARKET_LIST, record, arrsize(record));
}

bool ItemCliMarketAddPending (ItemId item, u32 a, u32 b, u32 age) {
    ItemMarket * market = &ItemCliGetContext()->market;
    if (market->pending.Count() >= ITEM_MARKET_PENDING_MAX) {
        LogPrint(LOG_ERROR, "ItemCliMarketAddPending (item %u): %u entries already wait for their list", item,
                 market->pending.Count());
        return false;
    }
    market->pending.Add({ item, a, b, TimeGetRealTimeLocal() - age });
    return true;
}

bool ItemCliMarketSetList (u32 list, u32 value) {
    ItemMarket * market = &ItemCliGetContext()->market;
    if (list >= ITEM_MARKET_LISTS) {
        LogPrint(LOG_ERROR, "ItemCliMarketSetList (list %u): no such market list", list);
        return false;
    }
    ItemMarketList *& record = market->lists[list];
    if (!record)
        record = new (MEM_ALLOCZ(sizeof(ItemMarketList))) ItemMarketList;
    else
        record->entries.Clear();
    if (market->pending.Count()) {
        record->entries.Free();
        record->entries = static_cast<TArray<ItemMarketEntry> &&>(market->pending);
        market->pending = TArray<ItemMarketEntry>();
    }
    record->value = value;
    BroadcastList(list);
    return true;
}

void ItemCliMarketForgetItem (ItemId item) {
    ItemMarket * market = &ItemCliGetContext()->market;
    for (u32 list = 0; list < ITEM_MARKET_LISTS; ++list) {
        ItemMarketList * record = market->lists[list];
        if (!record)
            continue;
        for (unsigned i = 0; i < record->entries.Count(); ++i) {
            if (record->entries[i].item == item) {
                record->entries.DeleteOrdered(i);
                BroadcastList(list);
                break;
            }
        }
    }
}

void ItemCliMarketClear () {
    ItemMarket * market = &ItemCliGetContext()->market;
    for (u32 list = 0; list < ITEM_MARKET_LISTS; ++list) {
        ItemMarketList * record = market->lists[list];
        if (!record)
            continue;
        record->~ItemMarketList();
        MemFree(record);
        market->lists[list] = nullptr;
        BroadcastList(list);
    }
    market->pending.Free();
}

//============================================================================
// PvP items and unlocks
//============================================================================
void ItemCliPvpItemGetText (unsigned index, u32 flags, const wchar_t ** outName, const wchar_t ** outDesc) {
    ASSERT_TEXT(index < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    const ConstItemPvpItem * record = ConstItemPvpGetItem(index);
    const wchar_t *          name   = nullptr;
    const wchar_t *          desc   = nullptr;
    ItemNameBuild(&ItemCliGetContext()->nameBuilder, TextBuild(record->nameText), 1, record->itemType, 0, flags,
                  record->itemFlags & ~1u, 0, 0, record->codeCount, record->code, &name, nullptr, &desc);
    if (outName)
        *outName = name;
    if (outDesc)
        *outDesc = desc;
}

void ItemCliPvpUnlockGetText (unsigned index, u32 flags, unsigned codeCount, const u32 * code,
                              const wchar_t ** outName, const wchar_t ** outDesc) {
    ASSERT_TEXT(index < ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
    const ConstItemPvpUnlock * record = ConstItemPvpGetUnlock(index);
    const wchar_t *            name   = nullptr;
    const wchar_t *            desc   = nullptr;
    ItemNameBuild(&ItemCliGetContext()->nameBuilder, TextBuild(record->nameText), 1, ITEM_TYPE_COMPONENT, 0, flags,
                  record->flags & ~1u, 0, 0, codeCount, code, &name, nullptr, &desc);
    if (outName)
        *outName = name;
    if (outDesc)
        *outDesc = desc;
}

bool ItemCliCodeGetRequirement (unsigned codeCount, const u32 * code, u32 * outAttribute, u32 * outValue) {
    ASSERT(outAttribute && outValue);
    ASSERT(!codeCount || code);
    *outAttribute = CHAR_ATTRIBS;
    *outValue     = 0;
    for (unsigned i = 0; i < codeCount; ++i) {
        u32 word = code[i];
        u32 id   = MOD_ID(word);
        if (id != MOD_REQUIREMENT && id != MOD_REQUIREMENT_WEAK)
            continue;
        *outAttribute = MOD_ARG(word);
        *outValue     = word & 0xFF;
        if (id == MOD_REQUIREMENT)
            return true;
    }
    return false;
}

bool ItemCliPvpItemGetRequirement (unsigned index, u32 * outAttribute, u32 * outValue) {
    const ConstItemPvpItem * record = ConstItemPvpGetItem(index);
    return ItemCliCodeGetRequirement(record->codeCount, record->code, outAttribute, outValue);
}
