// ConstItemPvp: the items and upgrade unlocks that PvP characters equip from the account's unlocks.
#include "Game/Const/ConstItemInt.h"

#include "Base/Rtl/Assert.h"

// Game data of the archive's data set (generated source).
static const auto & s_pvpItem   = g_constPvpItems;
static const auto & s_pvpUnlock = g_constPvpUnlocks;

const ConstItemPvpItem * ConstItemPvpGetItem (unsigned index) {
    ASSERT(index < ITEM_PVP_ITEM_COUNT);
    return &s_pvpItem[index];
}

const ConstItemPvpUnlock * ConstItemPvpGetUnlock (unsigned unlockIndex) {
    ASSERT(unlockIndex < ITEM_PVP_UNLOCK_COUNT);
    return &s_pvpUnlock[unlockIndex];
}
