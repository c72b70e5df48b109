// AccountCliUnlock: the account's PvP unlocks with their values, the list being received and its install, and the unlocks' texts.
#include "Game/Account/AccountCliData.h"
#include "Game/Account/AccountCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/ItemCli.h"

#include <string.h>
#include <utility>

static int FindEntry (const AccountUnlockSet * set, u32 unlock) {
    unsigned index = AccountCliLowerBound(set->entries, &AccountUnlockEntry::unlock, unlock);
    return index < set->entries.Count() && set->entries[index].unlock == unlock ? (int)index : -1;
}

// The unlock owned with these values. The same count overwrites its values
// in place; another count appends them and leaves the old ones unused until
// the next install. Entries stay in unlock order whatever order the server
// sends them in, since every look-up searches them by halves.
static bool PutValues (AccountUnlockSet * set, u32 unlock, const u32 * values, unsigned count, const char * op) {
    unsigned index = AccountCliLowerBound(set->entries, &AccountUnlockEntry::unlock, unlock);
    bool     found = index < set->entries.Count() && set->entries[index].unlock == unlock;
    if (found && set->entries[index].count == count) {
        if (count)
            memcpy(set->pool.Data() + set->entries[index].offset, values, count * sizeof(u32));
    }
    else {
        if (set->pool.Count() + count > ACCOUNT_UNLOCK_POOL_MAX) {
            LogPrint(LOG_ERROR, "%s (unlock %u): %u values more would pass the pool's %u, the message is refused", op,
                     unlock, count, ACCOUNT_UNLOCK_POOL_MAX);
            return false;
        }
        u32 offset = set->pool.Count();
        if (count)
            set->pool.Append(values, count);
        if (found) {
            set->entries[index].offset = offset;
            set->entries[index].count  = count;
        }
        else {
            const AccountUnlockEntry entry = { unlock, offset, count };
            set->entries.Insert(index, entry);
        }
    }
    set->bits.SetBit(unlock);
    return true;
}

void AccountCliOnUnlockRemoved (AccountCliContext * context, u32 unlock) {
    ASSERT(unlock < ITEM_PVP_UNLOCK_COUNT);
    AccountUnlockSet * set = &context->unlocks;
    if (!set->bits.Test(unlock))
        return;
    set->bits.ClearBit(unlock);
    int index = FindEntry(set, unlock);
    if (index >= 0)
        set->entries.DeleteOrdered((unsigned)index);
    else
        LogPrint(LOG_ERROR, "AccountCliOnUnlockRemoved (unlock %u): the unlock has no values, its bit alone is cleared",
                 unlock);
    AccountCliBroadcastValue(ACCOUNT_MSG_UNLOCK_REMOVED, unlock);
}

bool AccountCliOnUnlockAdded (AccountCliContext * context, u32 unlock, bool quiet, const u32 * values, unsigned count) {
    ASSERT(unlock < ITEM_PVP_UNLOCK_COUNT);
    ASSERT(count <= ACCOUNT_UNLOCK_VALUES);
    if (!PutValues(&context->unlocks, unlock, values, count, "AccountCliOnUnlockAdded"))
        return false;
    if (quiet)
        return true;
    AccountUnlockRecord record = { unlock, nullptr, nullptr, ConstItemPvpGetUnlock(unlock)->valid };
    AccountCliUnlockGetText(unlock, 1, &record.name, &record.desc);
    AccountCliBroadcast(ACCOUNT_MSG_UNLOCK_ADDED, &record);
    return true;
}

bool AccountCliOnUnlockStaged (AccountCliContext * context, u32 unlock, const u32 * values, unsigned count) {
    ASSERT(unlock < ITEM_PVP_UNLOCK_COUNT);
    ASSERT(count <= ACCOUNT_UNLOCK_VALUES);
    return PutValues(&context->staging, unlock, values, count, "AccountCliOnUnlockStaged");
}

void AccountCliOnUnlocksInstalled (AccountCliContext * context) {
    context->unlocks.bits    = std::move(context->staging.bits);
    context->unlocks.pool    = std::move(context->staging.pool);
    context->unlocks.entries = std::move(context->staging.entries);
    context->unlockFlags |= 1;
    AccountCliBroadcast(ACCOUNT_MSG_UNLOCKS, nullptr);
}

void AccountCliUnlockSetClear (AccountUnlockSet * set) {
    set->bits.Free();
    set->pool.Free();
    set->entries.Free();
}

void AccountCliGetUnlockedPvpItems (const TArray<u32> ** outBits) {
    ASSERT(outBits);
    *outBits = &AccountCliContextGet()->unlocks.bits;
}

bool AccountCliHasFlag1 () {
    return AccountCliContextGet()->unlockFlags & 1;
}

void AccountCliUnlockGetText (unsigned unlock, u32 flags, const wchar_t ** outName, const wchar_t ** outDesc) {
    if (outName)
        *outName = nullptr;
    if (outDesc)
        *outDesc = nullptr;
    ASSERT_TEXT(unlock < ITEM_PVP_UNLOCK_COUNT, "unlock < ITEM_PVP_UNLOCK_COUNT");
    const AccountUnlockSet * set = &AccountCliContextGet()->unlocks;
    unsigned                 count;
    const u32 *              values;
    if (set->bits.Test(unlock)) {
        int index = FindEntry(set, unlock);
        ASSERT_TEXT(index >= 0, "unlock");
        const AccountUnlockEntry & entry = set->entries[(unsigned)index];
        count                            = entry.count;
        values                           = count ? set->pool.Data() + entry.offset : nullptr;
    }
    else {
        const ConstItemPvpUnlock * record = ConstItemPvpGetUnlock(unlock);
        count                             = record->valueCount;
        values                            = record->values;
    }
    ItemCliPvpUnlockGetText(unlock, flags, count, values, outName, outDesc);
}

void AccountCliSetUnlockBitAloneForTest (unsigned unlock) {
    ASSERT(unlock < ITEM_PVP_UNLOCK_COUNT);
    AccountCliContextGet()->unlocks.bits.SetBit(unlock);
}

//============================================================================
// Consistency, for the fuzz target and the tests
//============================================================================
#define UNLOCK_CHECK(cond, what)                                                        \
    if (!(cond)) {                                                                      \
        LogPrint(LOG_ERROR, "AccountCliCheckForTest: %s unlocks: %s", name, what);     \
        return false;                                                                   \
    }

bool AccountCliUnlockSetCheck (const AccountUnlockSet * set, const char * name) {
    UNLOCK_CHECK(set->pool.Count() <= ACCOUNT_UNLOCK_POOL_MAX, "the pool is past its cap");
    UNLOCK_CHECK(!set->bits.Count() || set->bits[set->bits.Count() - 1], "a trailing zero word");
    unsigned owned = 0;
    for (unsigned bit = 0; bit < set->bits.Count() * 32; ++bit) {
        if (!set->bits.Test(bit))
            continue;
        UNLOCK_CHECK(bit < ITEM_PVP_UNLOCK_COUNT, "an unlock past the table");
        ++owned;
    }
    UNLOCK_CHECK(owned == set->entries.Count(), "owned unlocks and value entries differ in number");
    for (unsigned i = 0; i < set->entries.Count(); ++i) {
        const AccountUnlockEntry & entry = set->entries[i];
        UNLOCK_CHECK(!i || set->entries[i - 1].unlock < entry.unlock, "entries out of order");
        UNLOCK_CHECK(set->bits.Test(entry.unlock), "an entry of an unlock not owned");
        UNLOCK_CHECK(entry.count <= ACCOUNT_UNLOCK_VALUES, "an entry of too many values");
        UNLOCK_CHECK((u64)entry.offset + entry.count <= set->pool.Count(), "an entry past the pool");
    }
    return true;
}
